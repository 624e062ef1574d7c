#include "tests/support/ApiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include <boost/thread/locks.hpp>

#include <gtest/gtest.h>

#include "kvi/api/order/CsvOrderLog.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "tests/support/Wait.h"
#include "utils/Singleton.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The sessions run in multi-instance mode, so destroy() leaves the process's engine up for
// the next test. Once every test has run it is stopped here, which joins its threads
// (the API objects' pools among them): none is left running, and logging, while the
// process destroys its static objects (log4cxx's among them) after main.
class EngineStop : public ::testing::Environment {
  public:
    void TearDown() override {
        net::RPCEngine* engine = utils::CSingletonT<net::RPCEngine>::instance();
        bool stop = false;
        {
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            stop = engine->isInited() && !kvi::g_bEngineStopped;
            kvi::g_bEngineStopped = kvi::g_bEngineStopped || stop;
        }
        // Not under the mutex: a handler still running on an engine thread may wait for it.
        if (stop) {
            engine->destroy();
        }
    }
};

[[maybe_unused]] ::testing::Environment* const g_engineStop =
    ::testing::AddGlobalTestEnvironment(new EngineStop);

}  // namespace

std::string defaultApiSettings() {
    return "[app]\n"
           "appName = ApiTest\n"
           "netThreadNum = 1\n"
           "netProcessThreadNum = 1\n"
           "dispatcherThreadNum = 1\n"
           "logPath =\n"
           // Without keep-alive, a connection that hears nothing for this long is dropped:
           // a slow test must not idle it away.
           "timeoutSecond = 60\n"
           "keepAliveCheckSecond = 0\n"
           "requestTimeoutSecond = " +
           std::to_string(kRequestTimeoutSecond) +
           "\n"
           "[threadPools]\n"
           "callback = 2\n"
           "pushdata = 1\n"
           "pushquotedata = 1\n"
           "KvTraderApi = 1\n"
           "kvjoin = 1\n";
}

void setRequestTimeout(kvi::KvTraderApiImplement& api, int seconds) {
    net::RPCClientConfig config = api.m_client->getConfig();
    config.requestTimeoutSecond = seconds;
    api.m_client->setConfig(config);
}

bool settled(kvi::KvTraderApiImplement& api) {
    int maxNum = 0;
    int duration = 0;
    bson::BSONObj failure;
    api.queryServerConfig(maxNum, duration, &failure);
    if (!failure.isEmpty()) {
        return false;
    }
    for (const kvi::KvTraderApiImplement::StrandPtr& strand :
         {api.m_pDispatchStrand, api.m_pPushDataStrand, api.callbackStrand()}) {
        if (!strand || !drained(*strand)) {
            return false;
        }
    }
    return true;
}

std::string makeTempDir(const std::string& prefix) {
    const char* base = std::getenv("KV_TEST_TMP");
    const std::string dir = base != nullptr ? base : "/tmp";
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    const std::string pattern = dir + "/" + prefix + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

ApiSession::ApiSession(kvi::KvTraderApiCallback* host, const sim::SimData& data,
                       const std::string& settings)
    : m_host(host), m_settings(settings), m_server(new sim::SimServer(data)) {
    sim::registerRecords();
    boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
    kvi::g_bMultiInstanceMode = true;
}

ApiSession::~ApiSession() {
    destroy();
    m_server.reset();
    kvi::CsvOrderLog::instance().close();
    if (!m_root.empty()) {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
}

bool ApiSession::start() {
    m_root = makeTempDir("api_session");
    if (m_root.empty()) {
        m_why = "no temporary directory";
        return false;
    }
    m_config = (fs::path(m_root) / "config").string();
    fs::create_directories(m_config);
    std::ofstream(fs::path(m_config) / "traderApi.ini") << m_settings;
    try {
        m_server->start();
    } catch (const std::exception& e) {
        m_why = std::string("server: ") + e.what();
        return false;
    }
    kvi::KvTraderApi* raw = kvi::KvTraderApi::createKvTraderApi(m_server->address().c_str());
    m_api.reset(dynamic_cast<kvi::KvTraderApiImplement*>(raw));
    if (!m_api) {
        m_why = "createKvTraderApi gave no implementation object";
        return false;
    }
    m_api->setDestroyGraceSeconds(0);
    m_api->setCallback(m_host);
    const kvi::KvError result = m_api->initSync(m_config.c_str());
    if (result.errorID() != 0) {
        m_why = "initSync: " + std::to_string(result.errorID()) + " " + result.errorMsg();
        return false;
    }
    if (!m_server->waitForConnections(1)) {
        m_why = "the server saw no connection";
        return false;
    }
    return true;
}

kvi::KvError ApiSession::login(const char* user, const char* password) {
    return m_api->userLoginSync(user, password, "", "", "");
}

void ApiSession::destroy() {
    if (m_api) {
        m_api->destroy();
        m_api.reset();
    }
}

}  // namespace testsupport
