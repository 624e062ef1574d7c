// The API object's start-up and shutdown against the simulated trading server on loopback:
// init and initSync, the connection outcome on the callback strand, refusals (twice, no
// callback, no or incomplete configuration) that never end the process, the settings of
// "traderApi.ini", destroy that leaves no callback running or to come, and the answers of
// operations this version does not offer.
//
// The engine is one per process: the tests run in multi-instance mode so that destroy()
// leaves it running; what destroy() does outside that mode runs in child processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/make_shared.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/IoRunner.h"
#include "utils/Config.h"
#include "utils/QZError.h"

using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

constexpr int COMMANDS = 10000;

const char* const kEngineSettings =
    "[app]\n"
    "appName = ApiStartupTest\n"
    "netThreadNum = 1\n"
    "netProcessThreadNum = 1\n"
    "dispatcherThreadNum = 1\n"
    "logPath =\n"
    "timeoutSecond = 60\n"  // without keep-alive, the silence that drops a connection
    "keepAliveCheckSecond = 0\n"
    // Generous: a login page of 10000 commands under a sanitizer on a loaded machine takes
    // seconds, and no test here waits for a time-out.
    "requestTimeoutSecond = 30\n";

const char* const kAllPools =
    "[threadPools]\n"
    "callback = 2\n"
    "pushdata = 1\n"
    "pushquotedata = 1\n"
    "KvTraderApi = 1\n"
    "kvjoin = 1\n";

std::string tempRoot() {
    const char* base = std::getenv("KV_TEST_TMP");
    std::string dir = base != nullptr ? base : "/tmp";
    fs::create_directories(dir);
    std::string pattern = dir + "/api_startup_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

// A configuration directory "<root>/<name>" holding traderApi.ini with `text`.
std::string writeConfig(const std::string& root, const std::string& name, const std::string& text) {
    const fs::path dir = fs::path(root) / name;
    fs::create_directories(dir);
    std::ofstream(dir / "traderApi.ini") << text;
    return dir.string();
}

void setMultiInstance(bool on) {
    boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
    kvi::g_bMultiInstanceMode = on;
}

struct Recorder : kvi::KvTraderApiCallback {
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> connected{0};
    std::atomic<int> callbacks{0};
    std::atomic<bool> inCallback{false};
    std::atomic<bool> allOnCallbackStrand{true};
    kvi::KvTraderApiImplement* api = nullptr;
    int callbackSleepMs = 0;
    std::function<void()> firstCallbackHold;  // runs inside the first callback

    void note(const std::string& text) {
        inCallback = true;
        if (api != nullptr &&
            !(api->callbackStrand() && api->callbackStrand()->running_in_this_thread())) {
            allOnCallbackStrand = false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(text);
        }
        if (callbackSleepMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(callbackSleepMs));
        }
        if (firstCallbackHold && callbacks.load() == 0) {
            firstCallbackHold();
        }
        ++callbacks;
        inCallback = false;
    }
    std::vector<std::string> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    void onConnected(bool ok, const char* msg) override {
        note(std::string("onConnected ") + (ok ? "true" : "false") + " " + msg);
        ++connected;
    }
    void onReqAccountDetail(const char* accountID, int nRequestId, const kvi::CAccountDetail* p,
                            bool isLast, const kvi::KvError& e) override {
        note("onReqAccountDetail " + std::string(accountID) + " " + std::to_string(nRequestId) +
             (p == nullptr ? " null" : " record") + (isLast ? " last " : " more ") +
             std::to_string(e.errorID()) + " " + e.errorMsg());
    }
    void onReqAccountDetailWithAccKey(const char* accountID, int nRequestId, const char* key,
                                      const kvi::CAccountDetail*, bool,
                                      const kvi::KvError& e) override {
        note("onReqAccountDetailWithAccKey " + std::string(accountID) + " " +
             std::to_string(nRequestId) + " " + key + " " + std::to_string(e.errorID()));
    }
    void onOrder(int nRequestId, int nOrderID, const char* remark, const kvi::KvError& e) override {
        note("onOrder " + std::to_string(nRequestId) + " " + std::to_string(nOrderID) + " " +
             remark + " " + std::to_string(e.errorID()) + " " + e.errorMsg());
    }
    void onUserLogin(const char* userName, const char* password, int nRequestId,
                     const kvi::KvError& e) override {
        note("onUserLogin " + std::string(userName) + " " + password + " " +
             std::to_string(nRequestId) + " " + std::to_string(e.errorID()) + " " + e.errorMsg());
    }
    void onReqPositionDetail(const char*, int nRequestId, const kvi::CPositionDetail*, bool,
                             const kvi::KvError& e) override {
        note("onReqPositionDetail " + std::to_string(nRequestId) + " " +
             std::to_string(e.errorID()));
    }
};

class ApiStartupTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::registerRecords();
        setMultiInstance(true);
        root = tempRoot();
        ASSERT_FALSE(root.empty());
        config = writeConfig(root, "config", std::string(kEngineSettings) + kAllPools);
    }
    static void TearDownTestSuite() {
        kvi::CsvOrderLog::instance().close();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void SetUp() override {
        server.reset(new sim::SimServer());
        server->start();
    }
    void TearDown() override {
        for (auto& api : apis) {
            api->destroy();
        }
        apis.clear();
        server.reset();
    }

    // A recorder lives until the fixture goes, after TearDown's destroy: pushes may reach
    // the host until destroy returns.
    Recorder& newRecorder() {
        recorders.emplace_back(new Recorder);
        return *recorders.back();
    }

    kvi::KvTraderApiImplement* make(Recorder* recorder, const std::string& address = "") {
        kvi::KvTraderApi* raw = kvi::KvTraderApi::createKvTraderApi(
            address.empty() ? server->address().c_str() : address.c_str());
        auto* impl = dynamic_cast<kvi::KvTraderApiImplement*>(raw);
        EXPECT_NE(impl, nullptr);
        impl->setDestroyGraceSeconds(0);
        if (recorder != nullptr) {
            recorder->api = impl;
            impl->setCallback(recorder);
        }
        apis.emplace_back(impl);
        return impl;
    }

    static std::string root;
    static std::string config;
    std::unique_ptr<sim::SimServer> server;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<kvi::KvTraderApiImplement>> apis;
};

std::string ApiStartupTest::root;
std::string ApiStartupTest::config;

TEST_F(ApiStartupTest, InitSyncConnectsToTheSimulator) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    const kvi::KvError result = api->initSync(config.c_str());
    EXPECT_EQ(result.errorID(), 0) << result.errorMsg();
    EXPECT_STREQ(result.errorMsg(), "");
    EXPECT_TRUE(server->waitForConnections(1));
    // The outcome went to the promise, not to the host as well: a callback for it would
    // have been queued on the callback strand before initSync returned.
    ASSERT_TRUE(testsupport::drained(*api->callbackStrand()));
    EXPECT_EQ(recorder.connected.load(), 0);
    EXPECT_STREQ(api->getVersion(), "1.1.0");
    EXPECT_STREQ(api->getUserName(), "");
    EXPECT_EQ(api->tradeDay().size(), 8u);
    EXPECT_EQ(api->macAddress().size(), 17u);
}

TEST_F(ApiStartupTest, InitReportsTheConnectionOnTheCallbackStrand) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_TRUE(api->init(config.c_str()));
    ASSERT_TRUE(waitFor([&] { return recorder.connected.load() >= 1; }));
    EXPECT_EQ(recorder.copy().front(), "onConnected true ");
    EXPECT_TRUE(recorder.allOnCallbackStrand.load());
}

TEST_F(ApiStartupTest, SecondInitIsRefusedUntilDestroy) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_TRUE(api->init(config.c_str()));
    EXPECT_FALSE(api->init(config.c_str()));
    const kvi::KvError again = api->initSync(config.c_str());
    EXPECT_EQ(again.errorID(), -1);
    EXPECT_STREQ(again.errorMsg(), "KvTraderApi is already initialized.");
    ASSERT_TRUE(waitFor([&] { return recorder.connected.load() >= 1; }));

    // After destroy the object starts again (the engine runs on in multi-instance mode).
    api->destroy();
    EXPECT_FALSE(api->isInited());
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
    const kvi::KvError restarted = api->initSync(config.c_str());
    EXPECT_EQ(restarted.errorID(), 0) << restarted.errorMsg();
    EXPECT_TRUE(server->waitForConnections(1));
}

TEST_F(ApiStartupTest, NoCallbackFailsAndStaysInitialisedUntilDestroy) {
    auto* api = make(nullptr);
    EXPECT_FALSE(api->init(config.c_str()));
    const kvi::KvError second = api->initSync(config.c_str());
    EXPECT_EQ(second.errorID(), -1);
    EXPECT_STREQ(second.errorMsg(), "KvTraderApi is already initialized.");
    api->destroy();
    Recorder& recorder = newRecorder();
    recorder.api = api;
    api->setCallback(&recorder);
    EXPECT_EQ(api->initSync(config.c_str()).errorID(), 0);
}

TEST_F(ApiStartupTest, NoCallbackFromInitSyncNamesTheReason) {
    auto* api = make(nullptr);
    const kvi::KvError result = api->initSync(config.c_str());
    EXPECT_EQ(result.errorID(), -1);
    EXPECT_STREQ(result.errorMsg(), "Callback is null.");
}

TEST_F(ApiStartupTest, MissingConfigurationFailsWithoutEndingTheProcess) {
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"no such directory", root + "/does-not-exist"},
        {"directory without the file", root},
        {"a file as directory", config + "/traderApi.ini"},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        auto* api = make(&recorder);
        const kvi::KvError result = api->initSync(c.path.c_str());
        EXPECT_EQ(result.errorID(), -1) << c.name;
        EXPECT_NE(std::string(result.errorMsg()).find("No traderApi.ini under \""),
                  std::string::npos)
            << c.name << ": " << result.errorMsg();
        EXPECT_NE(std::string(result.errorMsg())
                      .find("Please check the parameter of init() or initSync()."),
                  std::string::npos)
            << c.name;
        Recorder other;
        auto* second = make(&other);
        EXPECT_FALSE(second->init(c.path.c_str())) << c.name;
    }
}

TEST_F(ApiStartupTest, FailedConnectionIsReportedByInitSync) {
    sim::SimServer closed;
    const unsigned short port = closed.start();
    closed.stop();
    const std::string dir = writeConfig(
        root, "noreconnect", std::string(kEngineSettings) + "reconnectSecond = 0\n" + kAllPools);
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder, "127.0.0.1:" + std::to_string(port));
    const kvi::KvError result = api->initSync(dir.c_str());
    EXPECT_EQ(result.errorID(), -1);
    EXPECT_STRNE(result.errorMsg(), "");
}

TEST_F(ApiStartupTest, TraderOperationsTravelInTheEnvelope) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    int maxNum = -1;
    int duration = -1;
    bson::BSONObj err;
    api->queryServerConfig(maxNum, duration, &err);
    EXPECT_TRUE(err.isEmpty()) << err.toString();
    sim::SimRequest request;
    ASSERT_TRUE(server->lastRequest("queryServerConfig", request));
    EXPECT_EQ(request.envelope["function"].String(), "queryServerConfig");
    EXPECT_EQ(request.envelope["client_id"].type(), mongo::NumberInt);
    EXPECT_EQ(request.envelope["client_id"].numberInt(), 6);
    EXPECT_EQ(request.envelope["process_id"].numberInt(), static_cast<int>(getpid()));
    EXPECT_EQ(request.envelope["user"].String(), "");
    EXPECT_FALSE(request.envelope.hasField("param"));
}

TEST_F(ApiStartupTest, LoginSyncAgainstTheSimulator) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    const kvi::KvError result = api->userLoginSync("demo", "pw", "10.0.0.1|AA", "", "");
    EXPECT_EQ(result.errorID(), 0) << result.errorMsg();
    EXPECT_STREQ(api->getUserName(), "demo");
    sim::SimRequest request;
    ASSERT_TRUE(server->lastRequest("proxy.login", request));
    EXPECT_EQ(request.envelope["user"].String(), "demo");
    EXPECT_EQ(request.envelope["param"]["pass"].String(),
              "1a91d62f7ca67399625a4368a6ab5d4a3baa6073");  // SHA-1 of "pw"
    EXPECT_EQ(request.envelope["param1"]["localip"].String(), "10.0.0.1");
    // Nothing sets the login-sync status: queries go by the pushed account statuses.
    EXPECT_FALSE(api->getLoginSyncStatus());
    // The chain: existing commands, user information, account logins, portfolios.
    EXPECT_EQ(server->requestCount("queryCommands"), 1);
    EXPECT_EQ(server->requestCount("getUserInfo"), 1);
    EXPECT_EQ(server->requestCount("queryProductPortfolios"), 1);
    EXPECT_TRUE(server->waitForRequests("login", 1));
    kvi::CAccountKey keys[4];
    ASSERT_EQ(api->getKey("880001", keys, 4).errorID(), 0);
    EXPECT_STREQ(keys[0].m_strAccountID, "880001");
    EXPECT_STREQ(keys[1].m_strAccountID, "");
    EXPECT_EQ(api->reqProductIdByAccountKey(keys[0].m_strAccountKey), 1);
    EXPECT_TRUE(api->hasAuth4OperationType("mdl_tradetype_future"));
    EXPECT_TRUE(api->hasAuth4OperationType("mdl_tradetype_stock"));
    EXPECT_FALSE(api->hasAuth4OperationType("mdl_tradetype_credit"));
    EXPECT_FALSE(api->hasAuth4OperationType("mdl_auth_stock_option_shenzhen"));
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_portfolioMutex);
        EXPECT_EQ(api->m_mapPortfolio.count(101), 1u);
        EXPECT_EQ(api->m_mapProductPortfolioIds[1], (std::set<int>{101}));
    }
    // Later operations carry the user name.
    int maxNum = -1;
    int duration = -1;
    api->queryServerConfig(maxNum, duration, nullptr);
    ASSERT_TRUE(server->lastRequest("queryServerConfig", request));
    EXPECT_EQ(request.envelope["user"].String(), "demo");
    EXPECT_EQ(recorder.callbacks.load(), 0);
}

TEST_F(ApiStartupTest, RefusedLoginIsReportedOnceWithoutRepeatingTheSameCredentials) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    server->setLoginResult(8, "密码输入错误");
    api->userLogin("demo", "bad", 21, "", "", "");
    ASSERT_TRUE(waitFor([&] { return recorder.callbacks.load() >= 1; }));
    ASSERT_TRUE(testsupport::drained(*api->callbackStrand()));  // a second answer came before
    const std::vector<std::string> want = {"onUserLogin demo bad 21 8 密码输入错误"};
    EXPECT_EQ(recorder.copy(), want);
    EXPECT_EQ(server->requestCount("proxy.login"), 1);
    EXPECT_TRUE(recorder.allOnCallbackStrand.load());
}

TEST_F(ApiStartupTest, LoginWithoutApiRightIsRepeatedOnceByTheBlockingForm) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    server->setError("proxy.login", 300005, "no right", true);
    const kvi::KvError result = api->userLoginSync("demo", "pw", "", "", "");
    EXPECT_EQ(result.errorID(), 300005);
    EXPECT_NE(std::string(result.errorMsg()).find("程序化接口权限"), std::string::npos);
    EXPECT_EQ(server->requestCount("proxy.login"), 2);

    server->clearError("proxy.login");
    server->setLoginResult(7, "");
    const kvi::KvError other = api->userLoginSync("demo", "pw", "", "", "");
    EXPECT_EQ(other.errorID(), 300001);
    EXPECT_EQ(server->requestCount("proxy.login"), 3);
}

TEST_F(ApiStartupTest, LoginWithoutConnection) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    const kvi::KvError before = api->userLoginSync("demo", "pw", "", "", "");
    EXPECT_EQ(before.errorID(), 200004);
    EXPECT_STREQ(before.errorMsg(), "未找到账号 ");
    api->userLogin("demo", "pw", 5, "", "", "");
    ASSERT_EQ(recorder.copy().size(), 1u);
    EXPECT_EQ(recorder.copy().back(), "onUserLogin demo pw 5 200004 未找到账号 ");

    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    server->stop();
    ASSERT_TRUE(waitFor([&] { return recorder.connected.load() >= 1; }));
    api->userLogin("demo", "pw", 6, "", "", "");
    ASSERT_TRUE(waitFor([&] { return recorder.copy().size() >= 3; }));
    EXPECT_EQ(recorder.copy().back(), "onUserLogin demo pw 6 200000 未建立连接");
}

TEST_F(ApiStartupTest, AcceptedLoginAsksForTradeDayAndFlowControl) {
    sim::SimData data = sim::defaultSimData();
    data.tradeDay = "20991231";
    data.maxNum = 50;
    data.stockDurationMilliSec = 700;
    server.reset(new sim::SimServer(data));
    server->start();
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    EXPECT_FALSE(api->useFlowControl());
    ASSERT_EQ(api->userLoginSync("demo", "pw", "", "", "").errorID(), 0);
    EXPECT_TRUE(waitFor([&] { return api->tradeDay() == "20991231"; }));
    EXPECT_TRUE(waitFor([&] { return api->useFlowControl(); }));
    EXPECT_EQ(api->maxOrderNum(), 50);
    EXPECT_EQ(api->flowWindowMicroSec(), 700000);
    EXPECT_EQ(server->requestCount("getMarketAndTradeDay"), 1);
    EXPECT_EQ(server->requestCount("queryServerConfig"), 1);
    // With flow control on, a second login does not ask for the settings again.
    ASSERT_EQ(api->userLoginSync("demo", "pw", "", "", "").errorID(), 0);
    EXPECT_TRUE(server->waitForRequests("getMarketAndTradeDay", 2));
    EXPECT_EQ(server->requestCount("queryServerConfig"), 1);
}

TEST_F(ApiStartupTest, AsynchronousLoginAnswersAtTheEndOfTheChain) {
    server->addHistoricalCommands(COMMANDS);
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    api->userLogin("demo", "pw", 31, "", "", "");
    ASSERT_TRUE(waitFor([&] { return recorder.callbacks.load() >= 1; }));
    ASSERT_TRUE(testsupport::drained(*api->callbackStrand()));  // a second answer came before
    const std::vector<std::string> want = {"onUserLogin demo pw 31 0 "};
    EXPECT_EQ(recorder.copy(), want);
    EXPECT_TRUE(recorder.allOnCallbackStrand.load());
    // A page of exactly 10000 asks for the next one, which is empty.
    EXPECT_EQ(server->requestCount("queryCommands"), 2);
    std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
    EXPECT_EQ(api->m_mapOrderCommand.size(), static_cast<size_t>(COMMANDS));
    EXPECT_TRUE(api->m_mapLiveOrderIds.empty());  // finished commands are not replayed
    EXPECT_EQ(api->m_mapCmdLog.size(), static_cast<size_t>(COMMANDS));
}

TEST_F(ApiStartupTest, FailedStepEndsTheLoginWithItsError) {
    struct Case {
        const char* operation;
        int id;
    };
    for (const Case& c : {Case{"getUserInfo", 300101}, Case{"queryProductPortfolios", 300102},
                          Case{"queryCommands", 300103}}) {
        server->setError(c.operation, c.id, std::string("refused ") + c.operation, true);
        Recorder recorder;
        auto* api = make(&recorder);
        ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
        const kvi::KvError result = api->userLoginSync("demo", "pw", "", "", "");
        EXPECT_EQ(result.errorID(), c.id) << c.operation;
        EXPECT_EQ(std::string(result.errorMsg()), std::string("refused ") + c.operation);
        server->clearError(c.operation);
        api->destroy();
    }
}

// What an operation this version does not offer answers: once, through the callback the
// operation names, on the callback strand (on the caller's thread before init).
TEST_F(ApiStartupTest, PendingOperationAnswersOnceOnTheCallbackStrand) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    api->postPending(
        "someOperation", [](kvi::KvTraderApiCallback* callback, const kvi::KvError& error) {
            callback->onReqAccountDetail("acc1", 7, nullptr, true, error);
            callback->onReqAccountDetailWithAccKey("acc1", 7, "key1", nullptr, true, error);
        });
    ASSERT_TRUE(waitFor([&] { return recorder.callbacks.load() >= 2; }));
    ASSERT_TRUE(testsupport::drained(*api->callbackStrand()));  // a third answer came before
    const std::vector<std::string> want = {
        "onReqAccountDetail acc1 7 null last 300000 not available in this version: "
        "someOperation",
        "onReqAccountDetailWithAccKey acc1 7 key1 300000",
    };
    EXPECT_EQ(recorder.copy(), want);
    EXPECT_TRUE(recorder.allOnCallbackStrand.load());
    const kvi::KvError error = kvi::KvTraderApiImplement::pendingError("otherOperation");
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_STREQ(error.errorMsg(), "not available in this version: otherOperation");
}

TEST_F(ApiStartupTest, PendingOperationBeforeInitAnswersOnTheCallersThread) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    api->postPending("someOperation",
                     [](kvi::KvTraderApiCallback* callback, const kvi::KvError& error) {
                         callback->onOrder(11, -1, "", error);
                     });
    const std::vector<std::string> want = {
        "onOrder 11 -1  300000 not available in this version: someOperation"};
    EXPECT_EQ(recorder.copy(), want);
    EXPECT_EQ(createRawCommand(api, "", "r1", 12), 1);
    EXPECT_EQ(recorder.copy().back(),
              "onOrder 12 -1 r1 300000 not available in this version: "
              "createRawCommand");
    EXPECT_EQ(createRawCommand(nullptr, "", "r", 1), 0);
}

TEST_F(ApiStartupTest, OperationsThatDoNothing) {
    Recorder& recorder = newRecorder();
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    api->userLogout("u", "p", 1);
    api->reqTagDealDetail({1, 2}, 2, 0);
    kvi::KvError error;
    EXPECT_TRUE(api->reqTagDealDetailSync({1}, error, 0).empty());
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    ASSERT_TRUE(testsupport::drained(*api->callbackStrand()));  // any answer was queued before
    EXPECT_EQ(recorder.callbacks.load(), 0);
}

TEST_F(ApiStartupTest, DestroyLeavesNoCallbackRunningOrToCome) {
    Recorder& recorder = newRecorder();
    recorder.callbackSleepMs = 1;
    auto* api = make(&recorder);
    ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
    // The first callback lasts until destroy has begun, however slow the machine: the
    // other 399 are then still queued.
    recorder.firstCallbackHold = [api] { waitFor([api] { return !api->isInited(); }); };
    for (int i = 0; i < 200; ++i) {
        api->reqAccountDetail("a", i, "k");
    }
    ASSERT_TRUE(waitFor([&] { return recorder.inCallback.load(); }));
    api->destroy();
    const int atReturn = recorder.callbacks.load();
    EXPECT_FALSE(recorder.inCallback.load());
    EXPECT_LT(atReturn, 400);  // the rest were cut off, not delivered late
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
    EXPECT_EQ(recorder.callbacks.load(), atReturn);
}

TEST_F(ApiStartupTest, DeletingWithoutDestroyIsSafe) {
    Recorder& recorder = newRecorder();
    {
        std::unique_ptr<kvi::KvTraderApiImplement> api(
            new kvi::KvTraderApiImplement(server->address().c_str()));
        api->setCallback(&recorder);
        ASSERT_EQ(api->initSync(config.c_str()).errorID(), 0);
        for (int i = 0; i < 50; ++i) {
            api->reqAccountDetail("a", i, "k");
        }
    }
    const int atDelete = recorder.callbacks.load();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
    EXPECT_EQ(recorder.callbacks.load(), atDelete);
}

TEST_F(ApiStartupTest, OrderStatisticsSwitch) {
    auto* api = make(nullptr);
    EXPECT_FALSE(api->orderStatEnabled());
    api->enableOrderStat(false);
    EXPECT_FALSE(api->orderStatEnabled());
    api->enableOrderStat(true);
    EXPECT_TRUE(api->orderStatEnabled());
    api->enableOrderStat(false);
    EXPECT_TRUE(api->orderStatEnabled());
}

TEST(ApiSettingsTest, SettingsOfTheConfigurationFile) {
    struct Case {
        const char* name;
        const char* text;
        int reconnect;
        bool ssl;
        int timeout;
        int requestTimeout;
        bool flow;
        int maxOrders;
        long long windowMicros;
        bool route;
        bool returnKey;
    };
    const std::vector<Case> cases = {
        {"defaults", "", 3, false, 20, 600, false, 100000, 30000000LL, false, false},
        {"any number but 0 is on", "[app]\nisUseSSL = 2\nisRoute = -1\n", 3, true, 20, 600, false,
         100000, 30000000LL, true, false},
        {"not an integer keeps the default", "[app]\nisUseSSL = yes\ntimeoutSecond = 1.5\n", 3,
         false, 20, 600, false, 100000, 30000000LL, false, false},
        {"window in milliseconds",
         "[flowControl]\nuseFlowControl = 1\nstockDurationMilliSec = 500\n"
         "maxOrderNum = 7\n",
         3, false, 20, 600, true, 7, 500000LL, false, false},
        {"window beyond 32 bits of microseconds",
         "[flowControl]\nstockDurationMilliSec = 3000000\n", 3, false, 20, 600, false, 100000,
         3000000000LL, false, false},
        {"names in any case, key with three c",
         "[APP]\nRECONNECTSECOND = 9\nisReturnAcccountKey = 1\n"
         "RequestTimeoutSecond = 4\n",
         9, false, 20, 4, false, 100000, 30000000LL, false, true},
        {"two c is another key", "[app]\nisReturnAccountKey = 1\n", 3, false, 20, 600, false,
         100000, 30000000LL, false, false},
    };
    for (const Case& c : cases) {
        utils::Configuration configuration("", true);
        configuration.parse(c.text);
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.readSettings(configuration);
        EXPECT_EQ(api.settings().reconnectSecond, c.reconnect) << c.name;
        EXPECT_EQ(api.settings().isUseSSL, c.ssl) << c.name;
        EXPECT_EQ(api.settings().timeoutSecond, c.timeout) << c.name;
        EXPECT_EQ(api.settings().requestTimeoutSecond, c.requestTimeout) << c.name;
        EXPECT_EQ(api.useFlowControl(), c.flow) << c.name;
        EXPECT_EQ(api.maxOrderNum(), c.maxOrders) << c.name;
        EXPECT_EQ(api.flowWindowMicroSec(), c.windowMicros) << c.name;
        EXPECT_EQ(api.m_bRoute, c.route) << c.name;
        EXPECT_EQ(api.m_bReturnAccountKey, c.returnKey) << c.name;
    }
}

// Outside multi-instance mode destroy stops the process's engine; an object started after
// that fails with a clear error instead of waiting for ever on a dead engine.
TEST(ApiStartupDeathTest, SingleInstanceDestroyStopsTheEngine) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            sim::registerRecords();
            setMultiInstance(false);
            const std::string dir = tempRoot();
            const std::string conf =
                writeConfig(dir, "config", std::string(kEngineSettings) + kAllPools);
            sim::SimServer server;
            server.start();
            Recorder recorder;
            kvi::KvTraderApiImplement first(server.address().c_str());
            first.setDestroyGraceSeconds(0);
            first.setCallback(&recorder);
            const bool started = first.initSync(conf.c_str()).errorID() == 0;
            first.destroy();
            kvi::KvTraderApiImplement second(server.address().c_str());
            second.setDestroyGraceSeconds(0);
            second.setCallback(&recorder);
            const kvi::KvError later = second.initSync(conf.c_str());
            const bool refused = later.errorID() == -1 &&
                                 std::string(later.errorMsg()).find("stopped") != std::string::npos;
            std::error_code ignored;
            fs::remove_all(dir, ignored);
            std::_Exit(started && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A configuration without the pools the object needs fails init with the pool's name.
TEST(ApiStartupDeathTest, MissingPoolFailsInit) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            sim::registerRecords();
            setMultiInstance(true);
            const std::string dir = tempRoot();
            const std::string conf = writeConfig(dir, "config",
                                                 std::string(kEngineSettings) +
                                                     "[threadPools]\ncallback = 1\npushdata = 1\n"
                                                     "pushquotedata = 1\n");
            Recorder recorder;
            kvi::KvTraderApiImplement api("127.0.0.1:1");
            api.setDestroyGraceSeconds(0);
            api.setCallback(&recorder);
            const kvi::KvError result = api.initSync(conf.c_str());
            const bool named =
                result.errorID() == -1 &&
                std::string(result.errorMsg()).find("\"KvTraderApi\"") != std::string::npos;
            kvi::KvTraderApiImplement other("127.0.0.1:1");
            other.setCallback(&recorder);
            const std::string noPush =
                writeConfig(dir, "nopush", std::string(kEngineSettings) + kAllPools);
            // The engine keeps the pools of the first configuration: still no "KvTraderApi".
            const bool again = !other.init(noPush.c_str());
            std::error_code ignored;
            fs::remove_all(dir, ignored);
            std::_Exit(named && again ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// joinAll_async switches the process into multi-instance mode: destroy of one object leaves
// the engine to the others, destroyAll stops it once, and the join returns then.
TEST(ApiStartupDeathTest, MultiInstanceModeAndDestroyAll) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            sim::registerRecords();
            setMultiInstance(false);
            const std::string dir = tempRoot();
            const std::string conf =
                writeConfig(dir, "config", std::string(kEngineSettings) + kAllPools);
            sim::SimServer server;
            server.start();
            Recorder recorder;
            int failures = 0;
            // destroyAll before multi-instance mode does nothing.
            kvi::KvTraderApi::destroyAll();
            kvi::KvTraderApiImplement first(server.address().c_str());
            first.setDestroyGraceSeconds(0);
            first.setCallback(&recorder);
            failures += first.initSync(conf.c_str()).errorID() != 0;
            first.joinAll_async();
            const bool multi = waitFor([] {
                boost::shared_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
                return kvi::g_bMultiInstanceMode;
            });
            failures += !multi;
            first.destroy();
            kvi::KvTraderApiImplement second(server.address().c_str());
            second.setDestroyGraceSeconds(0);
            second.setCallback(&recorder);
            failures += second.initSync(conf.c_str()).errorID() != 0;
            kvi::KvTraderApi::destroyAll();
            kvi::KvTraderApi::destroyAll();
            {
                boost::shared_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
                failures += !kvi::g_bGlobalDestroyed;
            }
            second.destroy();
            kvi::KvTraderApiImplement third(server.address().c_str());
            third.setDestroyGraceSeconds(0);
            third.setCallback(&recorder);
            failures += third.initSync(conf.c_str()).errorID() != -1;
            std::error_code ignored;
            fs::remove_all(dir, ignored);
            std::_Exit(failures == 0 ? 0 : 10 + failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST(ApiLoginSideAnswersTest, TradeDayRisesToTheGreatest) {
    struct Case {
        const char* name;
        std::vector<std::string> markets;
        std::vector<std::string> days;
        bool failed;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"two greater days", {"SH", "SZ"}, {"20240105", "20240108"}, false, "20240108"},
        {"greater first", {"SH", "SZ"}, {"20240108", "20240105"}, false, "20240108"},
        {"older day keeps", {"SH"}, {"20231229"}, false, "20240102"},
        {"lists differ in length", {"SH", "SZ"}, {"20240108"}, false, "20240102"},
        {"error answer", {"SH"}, {"20240108"}, true, "20240102"},
        {"no markets", {}, {}, false, "20240102"},
    };
    for (const Case& c : cases) {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.m_strTradeDay = "20240102";
        api.onGetMarketAndTradeDay(
            c.markets, c.days,
            c.failed ? utils::QZError::makeErrorBson(200003, "超时") : bson::BSONObj());
        EXPECT_EQ(api.tradeDay(), c.want) << c.name;
    }
}

TEST(ApiLoginSideAnswersTest, ServerFlowControlSettings) {
    struct Case {
        const char* name;
        int maxNum;
        int duration;
        bool failed;
        bool flow;
        int wantMax;
        long long wantWindow;
    };
    const std::vector<Case> cases = {
        {"window given", 20, 1000, false, true, 20, 1000000LL},
        {"zero window leaves flow control off", 20, 0, false, false, 20, 0LL},
        {"keys missing", 2147483647, 2147483647, false, true, 2147483647, 2147483647000LL},
        {"error changes nothing", 20, 1000, true, false, 100000, 30000000LL},
    };
    for (const Case& c : cases) {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.onQueryServerConfig(
            c.maxNum, c.duration,
            c.failed ? utils::QZError::makeErrorBson(200000, "未建立连接") : bson::BSONObj());
        EXPECT_EQ(api.useFlowControl(), c.flow) << c.name;
        EXPECT_EQ(api.maxOrderNum(), c.wantMax) << c.name;
        EXPECT_EQ(api.flowWindowMicroSec(), c.wantWindow) << c.name;
    }
}

}  // namespace

namespace {

TEST(ApiAccountStateTest, ModuleRightsFromTheLoginReply) {
    struct Case {
        const char* name;
        bson::BSONObj reply;
        std::vector<std::pair<std::string, bool>> rights;
    };
    const std::string both =
        "{\"mdl_tradetype\": {\"mdl_tradetype_future\": 1, \"mdl_tradetype_stock\": 0}, "
        "\"mdl_auth\": {\"mdl_auth_stock_option_shenzhen\": 1}}";
    const std::vector<Case>
        cases =
            {
                {"granted and refused",
                 BSON("module_auth" << both),
                 {{"mdl_tradetype_future", true},
                  {"mdl_tradetype_stock", false},
                  {"mdl_tradetype_credit", false},
                  {"mdl_tradetype_sgt", false},
                  {"mdl_auth_stock_option_shenzhen", true}}},
                {"shorter name read inside the longer one",
                 BSON("module_auth"
                      << "{\"mdl_tradetype\":{\"mdl_tradetype_futures_option\":1,"
                         "\"mdl_tradetype_future\":1}}"),
                 {{"mdl_tradetype_future", false}, {"mdl_tradetype_futures_option", true}}},
                {"block never closed",
                 BSON("module_auth"
                      << "{\"mdl_tradetype\": {\"mdl_tradetype_future\": 1"),
                 {{"mdl_tradetype_future", false}}},
                {"closing brace before the opening one",
                 BSON("module_auth"
                      << "\"mdl_tradetype\" } {\"mdl_tradetype_future\": 1}"),
                 {{"mdl_tradetype_future", false}}},
                {"rights only without trading kinds",
                 BSON("module_auth"
                      << "{\"mdl_auth\": {\"mdl_auth_stock_option_shenzhen\": 1}}"),
                 {{"mdl_auth_stock_option_shenzhen", false}}},
                {"not a text",
                 BSON("module_auth" << BSON("mdl_tradetype" << 1)),
                 {{"mdl_tradetype_future", false}}},
                {"missing", bson::BSONObj(), {{"mdl_tradetype_future", false}}},
            };
    for (const Case& c : cases) {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        int code = 0;
        api.setModuleAuth4User(c.reply, code);
        for (const auto& right : c.rights) {
            EXPECT_EQ(api.hasAuth4OperationType(right.first), right.second)
                << c.name << ": " << right.first;
        }
    }
    // A right once recorded keeps its first value.
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    int code = 0;
    api.setModuleAuth4User(BSON("module_auth" << both), code);
    api.setModuleDetailAuthLinux("mdl_tradetype_future:0", "mdl_tradetype_future");
    EXPECT_TRUE(api.hasAuth4OperationType("mdl_tradetype_future"));
    EXPECT_EQ(kvi::KvTraderApiImplement::trimString("\" a b \"c\" "), "abc");
}

qzservice::CAccountInfoPtr account(const std::string& id, const std::string& sub,
                                   int brokerType = 2) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = brokerType;
    a->m_nPlatformID = 0;
    a->m_strBrokerID = "B1";
    a->m_nAccountType = 1;
    a->m_strAccountID = id;
    a->m_strSubAccount = sub;
    return a;
}

qzservice::CProductWorkFlowPtr flow(int id, int productId,
                                    const std::vector<qzservice::CAccountInfoPtr>& accounts,
                                    const std::vector<std::vector<std::string>>& nodes) {
    auto f = boost::make_shared<qzservice::CProductWorkFlow>();
    f->m_nId = id;
    f->m_nProductId = productId;
    f->m_accounts = accounts;
    for (const auto& users : nodes) {
        auto n = boost::make_shared<qzservice::CProductWorkFlowNode>();
        n->m_users = users;
        f->m_nodes.push_back(n);
    }
    f->m_nodes.push_back(qzservice::CProductWorkFlowNodePtr());  // holes are skipped
    return f;
}

qzservice::CGetUserInfoRespPtr userInfo(int userType) {
    auto r = boost::make_shared<qzservice::CGetUserInfoResp>();
    r->m_userInfo = boost::make_shared<qzservice::CUserInfo>();
    r->m_userInfo->m_eKvUserType = userType;
    auto p1 = boost::make_shared<qzservice::CProduct>();
    p1->m_nId = 11;
    p1->m_workFlows.push_back(
        flow(1, 11, {account("A1", "S1"), account("A2", "")}, {{"alice"}, {"bob"}}));
    auto nonstandard = flow(2, 11, {account("A3", "")}, {{"alice"}});
    nonstandard->m_bIsNonstandard = true;
    p1->m_workFlows.push_back(nonstandard);
    auto child = flow(3, 11, {account("A4", "")}, {{"alice"}});
    child->m_nParentFlowId = 1;
    p1->m_workFlows.push_back(child);
    auto p2 = boost::make_shared<qzservice::CProduct>();
    p2->m_nId = 12;
    p2->m_workFlows.push_back(flow(4, 12, {account("A1", "S1")}, {{"alice"}}));
    r->m_products = {p1, qzservice::CProductPtr(), p2};
    r->m_accounts = {account("A1", "S1"), qzservice::CAccountInfoPtr(), account("A2", "")};
    return r;
}

TEST(ApiAccountStateTest, AccountKeyText) {
    EXPECT_EQ(kvi::KvTraderApiImplement::accountKeyOf(*account("A1", "S1")),
              "2____0____B1____1____A1____S1");
    EXPECT_EQ(kvi::KvTraderApiImplement::accountKeyOf(*account("A2", "")),
              "2____0____B1____1____A2____");
}

TEST(ApiAccountStateTest, WorkFlowsAdmitTheUser) {
    const std::string k1 = "2____0____B1____1____A1____S1";
    const std::string k2 = "2____0____B1____1____A2____";
    {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.m_strUserName = "alice";
        api.genAccountID2WorkFlow(userInfo(200));
        EXPECT_EQ(api.m_setProductIds, (std::set<int>{11, 12}));
        EXPECT_EQ(api.m_mapWorkFlow.size(), 2u);
        EXPECT_EQ(api.m_mapWorkFlow[k1]->m_nId, 1);  // the first product's flow is kept
        EXPECT_EQ(api.m_mapAccountProductId[k1], 11);
        EXPECT_EQ(api.m_mapAccountAlias[k1], "S1");
        EXPECT_EQ(api.m_mapAccountAlias[k2], "A2");
        EXPECT_EQ(api.m_mapProductAccountKeys[11], (std::vector<std::string>{k1, k2}));
        EXPECT_EQ(api.m_mapProductAccountKeys[12], (std::vector<std::string>{k1}));
        EXPECT_EQ(api.reqProductIdByAccountKey(k2.c_str()), 11);
        EXPECT_EQ(api.reqProductIdByAccountKey("A2"), 0);
        EXPECT_EQ(api.reqProductIdByAccountKey(nullptr), 0);
        ASSERT_TRUE(api.findWorkFlow("S1"));
        EXPECT_EQ(api.findWorkFlow("S1")->m_nId, 1);
        EXPECT_FALSE(api.findWorkFlow("A3"));
    }
    {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.m_strUserName = "carol";  // in no node
        api.genAccountID2WorkFlow(userInfo(200));
        EXPECT_TRUE(api.m_mapWorkFlow.empty());
        EXPECT_TRUE(api.m_mapProductAccountKeys.empty());
        EXPECT_EQ(api.m_mapProduct.size(), 2u);
    }
    {
        kvi::KvTraderApiImplement api("127.0.0.1:1");
        api.m_strUserName = "carol";
        api.genAccountID2WorkFlow(userInfo(500));
        EXPECT_EQ(api.m_mapAccountAlias[k1], "A1");  // risk controllers see account ids
        // Two nodes of the flow admit the user, and a second login runs the association
        // again: each key is still listed once (product-wide queries count the list).
        EXPECT_EQ(api.m_mapProductAccountKeys[11], (std::vector<std::string>{k1, k2}));
        api.genAccountID2WorkFlow(userInfo(500));
        EXPECT_EQ(api.m_mapProductAccountKeys[11], (std::vector<std::string>{k1, k2}));
    }
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.genAccountID2WorkFlow(qzservice::CGetUserInfoRespPtr());
    api.genAccountID2WorkFlow(boost::make_shared<qzservice::CGetUserInfoResp>());
    EXPECT_TRUE(api.m_mapProduct.empty());
}

TEST(ApiAccountStateTest, KeysOfAnAccountId) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.m_mapAccountInfo["k3"] = account("A1", "X", 3);
    api.m_mapAccountInfo["k1"] = account("A1", "Y", 2);
    api.m_mapAccountInfo["k2"] = account("A1", "Z", 2);
    api.m_mapAccountInfo["k9"] = account("B9", "", 2);
    kvi::CAccountKey keys[3];
    kvi::KvError e = api.getKey("A1", keys, 2);
    EXPECT_EQ(e.errorID(), 0);
    EXPECT_STREQ(keys[0].m_strAccountKey, "k1");
    EXPECT_STREQ(keys[1].m_strAccountKey, "k2");
    EXPECT_STREQ(keys[2].m_strAccountKey, "");
    e = api.getKey("A1", keys, 0);
    EXPECT_EQ(e.errorID(), 300001);
    EXPECT_STREQ(e.errorMsg(), "下标为非法值");
    e = api.getKey("nobody", keys, 3);
    EXPECT_EQ(e.errorID(), 200004);
    EXPECT_STREQ(e.errorMsg(), "未找到账号 ");
    e = api.getKey("A1", nullptr, 3);
    EXPECT_EQ(e.errorID(), 200004);
    kvi::CAccountKey one;
    EXPECT_TRUE(api.getKey("A1", 3, &one));
    EXPECT_STREQ(one.m_strAccountKey, "k3");
    EXPECT_FALSE(api.getKey("A1", 4, &one));
    // Lookups by alias: the last alias match in key order decides.
    api.m_mapAccountAlias["k1"] = "SUB";
    api.m_mapAccountAlias["k2"] = "SUB";
    ASSERT_TRUE(api.findAccount("SUB"));
    EXPECT_EQ(api.findAccount("SUB")->m_strSubAccount, "Z");
    EXPECT_EQ(api.findAccount("k9")->m_strAccountID, "B9");
    EXPECT_FALSE(api.findAccount("none"));
}

}  // namespace
