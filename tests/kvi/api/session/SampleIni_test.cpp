// The shipped samples/traderApi.ini configures what it says it does: the API object takes
// its connection settings from [app] (not from the engine's [client_trade]), and logs at
// start-up which TLS mode its connection uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <boost/thread/shared_mutex.hpp>

#include "kvi/api/order/CsvOrderLog.h"
#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/RPCClient.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/TestCert.h"
#include "tests/support/TestRpcServer.h"
#include "utils/Config.h"
#include "utils/qzLog.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(KV_SOURCE_DIR) / "samples" / "traderApi.ini";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Quiet : kvi::KvTraderApiCallback {};

class SampleIniTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::registerRecords();
        {
            // destroy() must leave the engine running for the next object.
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            kvi::g_bMultiInstanceMode = true;
        }
        s_dir = testsupport::makeTempDir("sample_ini");
        ASSERT_FALSE(s_dir.empty());
        // Every line any logger writes goes to one file ("logPath =" of the sample
        // leaves logging as the program set it up).
        const std::string properties = s_dir + "/log.properties";
        std::ofstream(properties) << "log4j.rootLogger=ALL, all\n"
                                     "log4j.appender.all=org.apache.log4j.FileAppender\n"
                                     "log4j.appender.all.File="
                                  << s_dir
                                  << "/all.log\n"
                                     "log4j.appender.all.layout=org.apache.log4j.PatternLayout\n"
                                     "log4j.appender.all.layout.ConversionPattern=%p|%m%n\n";
        utils::logCenter()->init(properties, false);
    }
    static void TearDownTestSuite() {
        kvi::CsvOrderLog::instance().close();
        std::error_code ignored;
        fs::remove_all(s_dir, ignored);
    }

    // A configuration directory holding the sample, changed by `edit`.
    static std::string configDir(const std::string& name,
                                 const std::function<void(std::string&)>& edit) {
        const fs::path dir = fs::path(s_dir) / name;
        fs::create_directories(dir);
        std::string text = readFile(kSample);
        edit(text);
        std::ofstream(dir / "traderApi.ini") << text;
        return dir.string();
    }

    static std::string s_dir;
};

std::string SampleIniTest::s_dir;

TEST_F(SampleIniTest, ApiObjectReadsItsConnectionSettingsFromApp) {
    ASSERT_TRUE(fs::is_regular_file(kSample)) << kSample;
    utils::Configuration configuration(kSample.string(), true);
    configuration.load();
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.readSettings(configuration);
    const struct {
        const char* key;
        int got;
        int want;
    } rows[] = {
        {"timeoutSecond", api.settings().timeoutSecond, 20},
        {"keepAliveCheckSecond", api.settings().keepAliveCheckSecond, 3},
        {"reconnectSecond", api.settings().reconnectSecond, 3},
        {"requestTimeoutSecond", api.settings().requestTimeoutSecond, 30},
        {"isUseSSL", api.settings().isUseSSL ? 1 : 0, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.got, r.want) << r.key;
    }
}

// The values reach the connection the object makes, and the start-up log names the mode.
TEST_F(SampleIniTest, ShippedSampleConfiguresTheConnection) {
    sim::SimServer plain;
    plain.start();
    testsupport::TestCert cert;
    testsupport::RpcServerOptions options;
    options.tls = true;
    options.certFile = cert.certFile();
    options.keyFile = cert.keyFile();
    options.dhFile = cert.dhFile();
    testsupport::TestRpcServer tls(options);
    tls.start();
    Quiet quiet;

    // Switches a key of the first ([app]) or the last ([client_trade]) section holding it.
    const auto set = [](std::string& text, bool first, const std::string& from,
                        const std::string& to) {
        const size_t at = first ? text.find("\n" + from + "\n") : text.rfind("\n" + from + "\n");
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at + 1, from.size(), to);
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
        bool tls;
    };
    // The TLS and proxy keys of [client_trade] do not reach the API object; the TLS
    // switch of [app] does.
    const Case cases[] = {
        {"as shipped", [](std::string&) {}, false},
        {"client section TLS and proxy",
         [&](std::string& text) {
             set(text, false, "isUseSSL = 0", "isUseSSL = 1");
             set(text, false, "proxyType = 0", "proxyType = 3\nproxyIp = 127.0.0.1\nproxyPort = 1");
             ASSERT_LT(text.find("[client_trade]"), text.rfind("isUseSSL = 1"));
         },
         false},
        {"app TLS",
         [&](std::string& text) {
             set(text, true, "isUseSSL = 0", "isUseSSL = 1");
             ASSERT_GT(text.find("[server_local]"), text.find("isUseSSL = 1"));
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = configDir("c" + std::to_string(n++), c.edit);
        if (c.tls) {
            fs::copy_file(cert.caFile(), fs::path(dir) / "server.crt");
        }
        const std::string address = c.tls ? tls.address() : plain.address();
        const size_t logBefore = readFile(fs::path(s_dir) / "all.log").size();
        std::unique_ptr<kvi::KvTraderApiImplement> api(dynamic_cast<kvi::KvTraderApiImplement*>(
            kvi::KvTraderApi::createKvTraderApi(address.c_str())));
        ASSERT_TRUE(api);
        api->setDestroyGraceSeconds(0);
        api->setCallback(&quiet);
        const kvi::KvError result = api->initSync(dir.c_str());
        EXPECT_EQ(result.errorID(), 0) << result.errorMsg();
        ASSERT_TRUE(api->m_client);
        EXPECT_TRUE(api->m_client->isConnected());
        const net::RPCClientConfig config = api->m_client->getConfig();
        EXPECT_EQ(config.timeoutSecond, 20);
        EXPECT_EQ(config.keepAliveCheckSecond, 3);
        EXPECT_EQ(config.reconnectSecond, 3);
        EXPECT_EQ(config.requestTimeoutSecond, 30);
        EXPECT_EQ(config.isUseSSL, c.tls);
        EXPECT_EQ(config.proxy.proxyType, 0);
        EXPECT_EQ(config.address, address);
        api->destroy();

        const std::string log = readFile(fs::path(s_dir) / "all.log");
        const std::string line =
            "INFO|KvTraderApiImplement::init, connection to " + address + ": " +
            (c.tls ? "TLS, server checked against " + (fs::path(dir) / "server.crt").string()
                   : std::string("plain TCP, no TLS")) +
            ", no proxy ([app] of traderApi.ini)\n";
        EXPECT_NE(log.find(line, logBefore), std::string::npos) << line << "in\n"
                                                                << log.substr(logBefore);
    }
}

}  // namespace
