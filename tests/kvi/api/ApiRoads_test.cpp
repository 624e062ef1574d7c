// The roads a trading host travels with the API object, driven through the public
// interface against the simulated server: connection and login to onUserLogin, a wrong
// password, a server that does not listen, a server restart in the middle of a session
// (the host logs in again and hears the pushes after it), pushes the library cannot
// decode, the raw-data hook, destroy and join, two objects in one process, and blocking
// calls made from inside the host's callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "kvi/KvTraderApi.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

using testsupport::ApiSession;
using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

constexpr auto kLong = testsupport::kPatience;

// The default settings with `line` added to section [app].
std::string settingsWith(const std::string& line) {
    std::string text = testsupport::defaultApiSettings();
    const std::string app = "[app]\n";
    text.insert(text.find(app) + app.size(), line + "\n");
    return text;
}

// A host that writes down every callback of the roads as one line, and can act inside
// a callback the way a trading program does.
struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
    std::function<void(bool)> whenConnected;
    std::function<void(const kvi::COrderInfo&)> whenOrder;
    std::function<void(int, const kvi::KvError&)> whenLoggedIn;

    void onConnected(bool connected, const char* errorMsg) override {
        note(std::string("connected ") + (connected ? "true" : "false") + " " + errorMsg);
        if (whenConnected) {
            whenConnected(connected);
        }
    }
    void onUserLogin(const char* userName, const char* password, int nRequestId,
                     const kvi::KvError& error) override {
        note("login " + std::string(userName) + " " + password + " " + std::to_string(nRequestId) +
             " " + std::to_string(error.errorID()) + " " + error.errorMsg());
        if (whenLoggedIn) {
            whenLoggedIn(nRequestId, error);
        }
    }
    void onRtnOrder(const kvi::COrderInfo* order) override {
        note("order " + std::to_string(order->m_nID) + " " + std::to_string(order->m_eStatus));
        if (whenOrder) {
            whenOrder(*order);
        }
    }
    void onSubscribQuote(int nRequestId, const kvi::CSubscribData* data,
                         const kvi::KvError& error) override {
        note("subscribed " + std::to_string(nRequestId) + " " +
             (data != nullptr ? std::string(data->m_strInstrumentID) : std::string("null")) + " " +
             std::to_string(error.errorID()));
    }
    void onRtnPriceData(const kvi::CPriceData& price) override {
        note("price " + std::string(price.m_strExchangeID) + "." + price.m_strInstrumentID);
    }
    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus status, int,
                          const char* msg) override {
        note("status " + std::string(accountID) + " " + std::to_string(static_cast<int>(status)) +
             " " + msg);
    }
};

// ---------------------------------------------------------------- server-side records

qzservice::CAccountInfoPtr simAccount() {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_nBrokerType = 2;
    account->m_nPlatformID = 0;
    account->m_strBrokerID = "sim";
    account->m_nAccountType = 0;
    account->m_strAccountID = "880001";
    return account;
}

boost::shared_ptr<qzservice::COrderCommand> command(int id, int status) {
    auto c = boost::make_shared<qzservice::COrderCommand>();
    c->m_nID = id;
    c->m_eStatus = status;
    c->m_strCmdLog = "r" + std::to_string(id);
    qzservice::CCodeOrderParam param;
    param.m_account = simAccount();
    c->m_stockParams.push_back(param);
    return c;
}

bson::BSONObj encoded(const qzservice::IData& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

bson::BSONObj okError() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

// The "pushData" parameters of one record, as the server sends them.
bson::BSONObj dataPush(const qzservice::IData& record) {
    bson::BSONObjBuilder b;
    b.append("accountInfo", encoded(*simAccount()));
    b.append("resp", encoded(record));
    b.append("error", okError());
    return b.obj();
}

// Existing order commands for the login's replay: one page holding `commands`.
sim::SimHandler commandsPage(std::vector<boost::shared_ptr<qzservice::COrderCommand>> commands) {
    return [commands](const sim::SimRequest&) {
        bson::BSONObjBuilder b;
        b.append("error", okError());
        bson::BSONArrayBuilder list(b.subarrayStart("cmds"));
        for (const auto& c : commands) {
            list.append(encoded(*c));
        }
        list.done();
        sim::SimReply reply;
        reply.parts.push_back(b.obj());
        return reply;
    };
}

// Pushes `params` once the server can send on the new connection.
void pushWhenReady(sim::SimServer& server, const std::string& method, const bson::BSONObj& params) {
    ASSERT_TRUE(waitFor([&] { return server.push(method, params) == 1; }));
}

// ---------------------------------------------------------------- raw-data hook

struct HookCall {
    int typeId;
    int id;
    int status;
    kvi::KvTraderApiCallback* callback;
};
std::mutex g_hookMutex;
std::vector<HookCall> g_hookCalls;

void recordHook(int typeId, const char* data, kvi::KvTraderApiCallback* callback) {
    const bson::BSONObj doc(data);
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hookCalls.push_back(
        HookCall{typeId, doc["m_nID"].numberInt(), doc["m_eStatus"].numberInt(), callback});
}

std::vector<HookCall> hookCalls() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hookCalls;
}

// ---------------------------------------------------------------- the roads

// init, onConnected, userLogin through the whole chain: the running command is replayed,
// the finished one is not, the stock account's securities accounts are asked for, and
// onUserLogin comes once with the host's own arguments.
TEST(ApiRoadsTest, AsynchronousRoadFromInitToLogin) {
    sim::registerRecords();
    Host host;
    sim::SimServer server;
    server.start();
    server.setHandler("queryCommands", commandsPage({command(9001, 2), command(9002, 4)}));
    const std::string root = testsupport::makeTempDir("api_roads");
    ASSERT_FALSE(root.empty());
    const std::string config = (fs::path(root) / "config").string();
    fs::create_directories(config);
    std::ofstream(fs::path(config) / "traderApi.ini") << testsupport::defaultApiSettings();
    {
        boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
        kvi::g_bMultiInstanceMode = true;
    }
    std::unique_ptr<kvi::KvTraderApi> api(
        kvi::KvTraderApi::createKvTraderApi(server.address().c_str()));
    dynamic_cast<kvi::KvTraderApiImplement&>(*api).setDestroyGraceSeconds(0);
    api->setCallback(&host);
    host.whenConnected = [&](bool connected) {
        if (connected) {
            api->userLogin("demo", "demo", 77, "", "", "");
        }
    };
    ASSERT_TRUE(api->init(config.c_str()));
    ASSERT_TRUE(host.waitPrefix("login ", 1, kLong));
    ASSERT_TRUE(host.waitCount("order 9001 2", 1));
    EXPECT_EQ(host.countExact("connected true "), 1u);
    EXPECT_EQ(host.countExact("login demo demo 77 0 "), 1u);
    EXPECT_EQ(host.count("order 9002"), 0u);
    EXPECT_STREQ(api->getUserName(), "demo");
    EXPECT_TRUE(server.waitForRequests("queryData", 1));
    sim::SimRequest request;
    ASSERT_TRUE(server.lastRequest("queryData", request));
    auto query = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(request.record);
    ASSERT_TRUE(query) << request.param.toString();
    EXPECT_EQ(query->metaType, 723);
    ASSERT_TRUE(query->account);
    EXPECT_EQ(query->account->m_strAccountID, "880001");
    kvi::CAccountKey keys[2];
    EXPECT_EQ(api->getKey("880001", keys, 2).errorID(), 0);
    EXPECT_STREQ(keys[0].m_strAccountKey, "2____0____sim____0____880001____");

    api->destroy();
    api.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

TEST(ApiRoadsTest, WrongPasswordReachesOnUserLogin) {
    Host host;
    sim::SimData data = sim::defaultSimData();
    data.password = "secret";
    ApiSession session(&host, data);
    ASSERT_TRUE(session.start()) << session.why();
    kvi::KvTraderApi& api = session.api();

    api.userLogin("demo", "wrong", 5, "", "", "");
    ASSERT_TRUE(host.waitPrefix("login ", 1));
    // A second answer would be queued on the callback strand before this marker.
    ASSERT_TRUE(testsupport::drained(*session.api().callbackStrand()));
    EXPECT_EQ(host.copy(), std::vector<std::string>{"login demo wrong 5 8 密码输入错误"});

    const kvi::KvError blocking = api.userLoginSync("demo", "wrong", "", "", "");
    EXPECT_EQ(blocking.errorID(), 8);
    EXPECT_STREQ(blocking.errorMsg(), "密码输入错误");
    // The right password after a wrong one is accepted: nothing of the failure sticks.
    EXPECT_EQ(api.userLoginSync("demo", "secret", "", "", "").errorID(), 0);
    EXPECT_EQ(host.count("login "), 1u);
}

// Nobody listens: onConnected(false) with the socket's reason, a login is refused with
// "未建立连接", and the object keeps trying, so a server that comes up later is reached.
TEST(ApiRoadsTest, ServerNotListening) {
    sim::registerRecords();
    Host host;
    sim::SimServer server;
    server.start();
    server.stop();  // the port stays reserved for the later start
    const std::string root = testsupport::makeTempDir("api_roads");
    const std::string config = (fs::path(root) / "config").string();
    fs::create_directories(config);
    std::ofstream(fs::path(config) / "traderApi.ini") << settingsWith("reconnectSecond = 1");
    {
        boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
        kvi::g_bMultiInstanceMode = true;
    }
    std::unique_ptr<kvi::KvTraderApi> api(
        kvi::KvTraderApi::createKvTraderApi(server.address().c_str()));
    dynamic_cast<kvi::KvTraderApiImplement&>(*api).setDestroyGraceSeconds(0);
    api->setCallback(&host);
    ASSERT_TRUE(api->init(config.c_str()));
    ASSERT_TRUE(host.waitPrefix("connected ", 1));
    EXPECT_EQ(host.copy().front(), "connected false Connection refused");

    api->userLogin("demo", "demo", 3, "", "", "");
    ASSERT_TRUE(host.waitPrefix("login ", 1));
    EXPECT_EQ(host.countExact("login demo demo 3 200000 未建立连接"), 1u);
    const kvi::KvError blocking = api->userLoginSync("demo", "demo", "", "", "");
    EXPECT_EQ(blocking.errorID(), 200000);
    EXPECT_STREQ(blocking.errorMsg(), "未建立连接");

    server.start();
    ASSERT_TRUE(host.waitCount("connected true ", 1, kLong));
    EXPECT_EQ(api->userLoginSync("demo", "demo", "", "", "").errorID(), 0);

    api->destroy();
    api.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// The server restarts under a logged-in session: the host hears the connection go and
// come back (after initSync, whose promise is not fulfilled a second time), logs in again
// from inside onConnected, and every push after that reaches it.
TEST(ApiRoadsTest, ServerRestartDuringASession) {
    Host host;
    ApiSession session(&host, sim::defaultSimData(), settingsWith("reconnectSecond = 1"));
    ASSERT_TRUE(session.start()) << session.why();
    kvi::KvTraderApi& api = session.api();
    session.server().setHandler("queryCommands", commandsPage({command(9100, 2)}));
    ASSERT_EQ(session.login().errorID(), 0);
    // The account login makes the server push the account's status.
    ASSERT_TRUE(host.waitCount("status 880001 0 ", 1));
    pushWhenReady(session.server(), "pushData", dataPush(*command(9100, 3)));
    ASSERT_TRUE(host.waitCount("order 9100 3", 1));

    std::atomic<int> relogins{0};
    host.whenConnected = [&](bool connected) {
        if (connected) {
            ++relogins;
            api.userLogin("demo", "demo", 500 + relogins.load(), "", "", "");
        }
    };
    session.server().restart();
    ASSERT_TRUE(host.waitCount("connected true ", 1, kLong));
    ASSERT_TRUE(host.waitCount("login demo demo 501 0 ", 1, kLong));
    const std::vector<std::string> events = host.copy();
    // The drop is reported before the reconnection.
    bool dropFirst = false;
    for (const std::string& e : events) {
        if (e.rfind("connected ", 0) == 0) {
            dropFirst = e.rfind("connected false ", 0) == 0 && e.size() > 16;
            break;
        }
    }
    EXPECT_TRUE(dropFirst) << events.front();
    EXPECT_EQ(relogins.load(), 1);

    // The second login forgot the first one's account statuses: the new status arrives.
    ASSERT_TRUE(host.waitCount("status 880001 0 ", 2));
    // Pushes after the restart: an order the new login replayed, a login status change.
    pushWhenReady(session.server(), "pushData", dataPush(*command(9100, 5)));
    ASSERT_TRUE(host.waitCount("order 9100 5", 1));
    ASSERT_EQ(session.server().pushLoginStatus("880001", 6, "closed"), 1);
    ASSERT_TRUE(host.waitCount("status 880001 6 closed", 1));
}

// Subscriptions die with the connection on the server's side: after the restart the host
// subscribes again, the request goes out, and prices flow again.
TEST(ApiRoadsTest, QuotesAreSubscribedAgainAfterARestart) {
    Host host;
    ApiSession session(&host, sim::defaultSimData(), settingsWith("reconnectSecond = 1"));
    ASSERT_TRUE(session.start()) << session.why();
    kvi::KvTraderApi& api = session.api();
    ASSERT_EQ(session.login().errorID(), 0);
    kvi::CSubscribData quote;
    std::strcpy(quote.m_strExchangeID, "SH");
    std::strcpy(quote.m_strInstrumentID, "600000");
    api.subscribQuote(&quote, 1);
    ASSERT_TRUE(host.waitCount("subscribed 1 600000 0", 1));
    ASSERT_TRUE(host.waitCount("price SH.600000", 1));

    session.server().restart();
    ASSERT_TRUE(host.waitCount("connected true ", 1, kLong));
    ASSERT_EQ(session.login().errorID(), 0);
    api.subscribQuote(&quote, 2);
    ASSERT_TRUE(host.waitCount("subscribed 2 600000 0", 1));
    EXPECT_EQ(session.server().requestCount("subscribQuote"), 2);
    ASSERT_TRUE(host.waitCount("price SH.600000", 2));
}

// A login whose chain the restart cuts ends with an error value instead of waiting.
TEST(ApiRoadsTest, LoginCutByARestartEndsWithAnError) {
    Host host;
    ApiSession session(&host, sim::defaultSimData(), settingsWith("reconnectSecond = 1"));
    ASSERT_TRUE(session.start()) << session.why();
    session.server().setDelay("getUserInfo", 3000);
    auto login = std::async(std::launch::async, [&] { return session.login(); });
    ASSERT_TRUE(session.server().waitForRequests("getUserInfo", 1));
    session.server().restart();
    // Well before the blocking login's own bound (the request time-out and 5 s more).
    ASSERT_TRUE(
        testsupport::ready(login, std::chrono::seconds(testsupport::kRequestTimeoutSecond)));
    const kvi::KvError result = login.get();
    EXPECT_NE(result.errorID(), 0);
    EXPECT_STRNE(result.errorMsg(), "");
}

// Pushes that cannot be decoded are dropped: no host callback, no uncaught exception on a
// library thread (it would end the test program), and the session carries on.
TEST(ApiRoadsTest, UndecodablePushesAreDropped) {
    Host host;
    ApiSession session(&host);
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    ASSERT_TRUE(host.waitCount("status 880001 0 ", 1));

    bson::BSONObjBuilder wrongField;
    const bson::BSONObj sound = encoded(*command(9200, 2));
    for (bson::BSONObjIterator it(sound); it.more();) {
        const bson::BSONElement e = it.next();
        if (std::string(e.fieldName()) == "m_nID") {
            wrongField.append("m_nID", "not a number");
        } else {
            wrongField.append(e);
        }
    }
    bson::BSONObjBuilder unknownType;
    unknownType.append("_typeId", 987654);
    unknownType.append("m_nID", 1);
    const bson::BSONObj account = encoded(*simAccount());
    struct Case {
        const char* name;
        const char* method;
        bson::BSONObj params;
    };
    const std::vector<Case> cases = {
        {"record field of the wrong type", "pushData",
         BSON("accountInfo" << account << "resp" << wrongField.obj() << "error" << okError())},
        {"unknown record type", "pushData",
         BSON("accountInfo" << account << "resp" << unknownType.obj() << "error" << okError())},
        {"record as a number", "pushData",
         BSON("accountInfo" << account << "resp" << 42 << "error" << okError())},
        {"no account", "pushData", BSON("resp" << encoded(*command(9201, 2)))},
        {"list that is no list", "pushDatas",
         BSON("accountInfo" << account << "resp"
                            << "x")},
        {"status as text", "pushLoginStatus",
         BSON("accountInfo" << account << "status"
                            << "zero"
                            << "errorMsg" << 5)},
        {"unknown push", "pushSomethingElse", BSON("a" << 1)},
        {"empty parameters", "pushTaskErrorInfo", bson::BSONObj()},
    };
    for (const Case& c : cases) {
        pushWhenReady(session.server(), c.method, c.params);
    }
    // A sound push after them is still heard, and it is the only new callback.
    ASSERT_EQ(session.server().pushLoginStatus("880001", 6, "after"), 1);
    ASSERT_TRUE(host.waitCount("status 880001 6 after", 1));
    EXPECT_EQ(host.count("order "), 0u);
    EXPECT_EQ(host.copy().size(), 2u) << ::testing::PrintToString(host.copy());
    EXPECT_EQ(session.api().userLoginSync("demo", "demo", "", "", "").errorID(), 0);
}

// The raw-data hook hears every order command the object receives, in order: those the
// login replays and each one pushed, with the host's callback object; other records not.
TEST(ApiRoadsTest, RawDataHookReceivesEachOrderCommand) {
    Host host;
    ApiSession session(&host);
    ASSERT_TRUE(session.start()) << session.why();
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        g_hookCalls.clear();
    }
    kvi::OnRawBsonDataFunc* stored = registerOnRawBsonDataFunc(&recordHook);
    ASSERT_NE(stored, nullptr);
    session.server().setHandler("queryCommands", commandsPage({command(9300, 2)}));
    ASSERT_EQ(session.login().errorID(), 0);
    ASSERT_TRUE(host.waitCount("status 880001 0 ", 1));
    pushWhenReady(session.server(), "pushData", dataPush(*command(9300, 3)));
    auto funds = boost::make_shared<qzservice::CAccountDetail>();
    funds->m_accountInfo = simAccount();
    pushWhenReady(session.server(), "pushData", dataPush(*funds));
    pushWhenReady(session.server(), "pushData", dataPush(*command(9300, 5)));
    ASSERT_TRUE(host.waitCount("order 9300 5", 1));
    *stored = nullptr;

    const int typeId = command(1, 0)->getStructDes()->typeId;
    const std::vector<HookCall> calls = hookCalls();
    ASSERT_EQ(calls.size(), 3u);
    const int statuses[] = {2, 3, 5};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].typeId, typeId) << i;
        EXPECT_EQ(calls[i].id, 9300) << i;
        EXPECT_EQ(calls[i].status, statuses[i]) << i;
        EXPECT_EQ(calls[i].callback, &host) << i;
    }
    // Switched off through the stored address: nothing more.
    pushWhenReady(session.server(), "pushData", dataPush(*command(9300, 5)));
    ASSERT_TRUE(testsupport::settled(session.api()));
    EXPECT_EQ(hookCalls().size(), 3u);
}

// Two objects of one process in multi-instance mode, each with its own server: each hears
// only its own pushes, and destroying one leaves the other working.
TEST(ApiRoadsTest, SecondObjectInMultiInstanceMode) {
    Host hostA;
    Host hostB;
    ApiSession a(&hostA);
    ApiSession b(&hostB);
    ASSERT_TRUE(a.start()) << a.why();
    ASSERT_TRUE(b.start()) << b.why();
    auto loginA = std::async(std::launch::async, [&] { return a.login(); });
    auto loginB = std::async(std::launch::async, [&] { return b.login(); });
    ASSERT_EQ(loginA.get().errorID(), 0);
    ASSERT_EQ(loginB.get().errorID(), 0);
    ASSERT_TRUE(hostA.waitCount("status 880001 0 ", 1));
    ASSERT_TRUE(hostB.waitCount("status 880001 0 ", 1));

    ASSERT_EQ(b.server().pushLoginStatus("880001", 6, "only B"), 1);
    ASSERT_TRUE(hostB.waitCount("status 880001 6 only B", 1));
    ASSERT_EQ(a.server().pushLoginStatus("880001", 6, "only A"), 1);
    ASSERT_TRUE(hostA.waitCount("status 880001 6 only A", 1));
    EXPECT_EQ(hostA.count("status 880001 6 only B"), 0u);
    EXPECT_EQ(hostB.count("status 880001 6 only A"), 0u);

    a.destroy();
    ASSERT_TRUE(waitFor([&] { return a.server().connectionCount() == 0; }));
    EXPECT_EQ(b.api().userLoginSync("demo", "demo", "", "", "").errorID(), 0);
    ASSERT_EQ(b.server().pushLoginStatus("880001", 6, "still B"), 1);
    ASSERT_TRUE(hostB.waitCount("status 880001 6 still B", 1));
}

// Blocking calls from inside the host's callbacks (the answer strand, the push strand,
// a reconnection's onConnected) come back: the library holds none of its locks, and needs
// none of the strand the host is on, while it calls the host.
TEST(ApiRoadsTest, BlockingCallsInsideCallbacksDoNotDeadlock) {
    Host host;
    ApiSession session(&host, sim::defaultSimData(), settingsWith("reconnectSecond = 1"));
    ASSERT_TRUE(session.start()) << session.why();
    kvi::KvTraderApi& api = session.api();
    session.server().setHandler("queryCommands", commandsPage({command(9400, 2)}));

    std::mutex resultsMutex;
    std::vector<std::string> results;
    auto record = [&](const std::string& where, const kvi::KvError& e) {
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.push_back(where + " " + std::to_string(e.errorID()));
    };
    auto resultCount = [&] {
        std::lock_guard<std::mutex> lock(resultsMutex);
        return results.size();
    };

    // onUserLogin of an asynchronous login, on the answer strand.
    host.whenLoggedIn = [&](int requestId, const kvi::KvError&) {
        if (requestId == 1) {
            record("onUserLogin", api.userLoginSync("demo", "demo", "", "", ""));
        }
    };
    // onRtnOrder of a push, on the push strand.
    host.whenOrder = [&](const kvi::COrderInfo& order) {
        if (order.m_eStatus == 3) {
            record("onRtnOrder", api.userLoginSync("demo", "demo", "", "", ""));
        }
    };
    api.userLogin("demo", "demo", 1, "", "", "");
    ASSERT_TRUE(waitFor([&] { return resultCount() >= 1; }, kLong));
    pushWhenReady(session.server(), "pushData", dataPush(*command(9400, 3)));
    ASSERT_TRUE(waitFor([&] { return resultCount() >= 2; }, kLong));

    // onConnected of a reconnection, on the answer strand.
    host.whenConnected = [&](bool connected) {
        if (connected) {
            record("onConnected", api.userLoginSync("demo", "demo", "", "", ""));
        }
    };
    session.server().restart();
    ASSERT_TRUE(waitFor([&] { return resultCount() >= 3; }, kLong));
    std::lock_guard<std::mutex> lock(resultsMutex);
    EXPECT_EQ(results,
              (std::vector<std::string>{"onUserLogin 0", "onRtnOrder 0", "onConnected 0"}));
}

// destroy and join return: outside multi-instance mode a host thread blocked in join()
// comes back once destroy() has stopped the engine (in a child process: the engine is one
// per process and does not start again).
TEST(ApiRoadsDeathTest, DestroyEndsJoin) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            sim::registerRecords();
            {
                boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
                kvi::g_bMultiInstanceMode = false;
            }
            const std::string root = testsupport::makeTempDir("api_roads_join");
            const std::string config = (fs::path(root) / "config").string();
            fs::create_directories(config);
            std::ofstream(fs::path(config) / "traderApi.ini") << testsupport::defaultApiSettings();
            sim::SimServer server;
            server.start();
            Host host;
            int failures = 0;
            {
                std::unique_ptr<kvi::KvTraderApi> api(
                    kvi::KvTraderApi::createKvTraderApi(server.address().c_str()));
                dynamic_cast<kvi::KvTraderApiImplement&>(*api).setDestroyGraceSeconds(0);
                api->setCallback(&host);
                failures += api->initSync(config.c_str()).errorID() != 0;
                failures += api->userLoginSync("demo", "demo", "", "", "").errorID() != 0;
                std::atomic<bool> joined{false};
                std::thread joiner([&] {
                    api->join();
                    joined = true;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                failures += joined.load() ? 1 : 0;  // join waits while the engine runs
                const auto before = std::chrono::steady_clock::now();
                api->destroy();
                failures += std::chrono::steady_clock::now() - before > std::chrono::seconds(3);
                failures += !waitFor([&] { return joined.load(); });
                if (joined.load()) {
                    joiner.join();
                } else {
                    joiner.detach();
                }
            }
            std::error_code ignored;
            fs::remove_all(root, ignored);
            std::_Exit(failures == 0 ? 0 : 10 + failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
