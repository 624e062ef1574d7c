// Cancels against the simulated trading server: command cancels (asynchronous, strategy
// and blocking forms) and order cancels, the parameters that reach the server, the
// answers and their failures; and every form on an object that was never inited.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

namespace {

using testsupport::waitFor;

struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
    kvi::KvTraderApiImplement* api = nullptr;
    testsupport::Recorder<std::thread::id> threads;
    std::atomic<int> offStrand{0};

    void note(const std::string& e) {
        if (api != nullptr && !testsupport::runningIn(api->callbackStrand())) {
            ++offStrand;
        }
        threads.add(std::this_thread::get_id());
        EventLog::note(e);
    }
    static std::string err(const kvi::KvError& e) {
        return std::to_string(e.errorID()) + " " + e.errorMsg();
    }
    void onOrder(int r, int id, const char*, const kvi::KvError& e) override {
        note("order " + std::to_string(r) + " " + std::to_string(id) + " " + err(e));
    }
    void onCancel(int r, const kvi::KvError& e) override {
        note("cancel " + std::to_string(r) + " " + err(e));
    }
    void onCancelWithRemark(int r, const char* remark, const kvi::KvError& e) override {
        note("cancelWithRemark " + std::to_string(r) + " [" + remark + "] " + err(e));
    }
    void onCancelStrategy(int r, const char* remark, const kvi::KvError& e) override {
        note("cancelStrategy " + std::to_string(r) + " [" + remark + "] " + err(e));
    }
    void onCancelOrder(int r, const kvi::KvError& e) override {
        note("cancelOrder " + std::to_string(r) + " " + err(e));
    }
    void onCancelStrategyOrder(int r, const kvi::KvError& e) override {
        note("cancelStrategyOrder " + std::to_string(r) + " " + err(e));
    }
};

sim::SimData dataWithFuturesAccount() {
    sim::SimData data = sim::defaultSimData();
    sim::SimAccount futures;
    futures.accountId = "990001";
    futures.brokerType = 1;
    futures.platformId = 21001;
    data.accounts.push_back(futures);
    data.products.front().workFlows.front().accounts.push_back("990001");
    return data;
}

kvi::COrdinaryOrder stockBuy(const char* remark) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.0;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, remark);
    return o;
}

class Cancel : public ::testing::Test {
  protected:
    void SetUp() override {
        session.reset(new testsupport::ApiSession(&host, dataWithFuturesAccount()));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = session->apiPtr();
        ASSERT_EQ(session->login().errorID(), 0);
        server().setFillRule(sim::FillRule::None);
    }
    void TearDown() override {
        session.reset();
        EXPECT_EQ(host.offStrand.load(), 0);
    }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }
    // Places a working order and returns its id.
    int placeOrder(const char* remark) {
        const kvi::COrdinaryOrder order = stockBuy(remark);
        kvi::KvError error;
        return api().orderSync(&order, error, "");
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

TEST_F(Cancel, CommandCancelSendsTheStatusAndAnswersTwice) {
    const int id = placeOrder("to cancel");
    ASSERT_EQ(id, 1001);
    api().cancel(id, 41);
    ASSERT_TRUE(waitFor([&] { return host.count("cancelWithRemark 41 ") == 1; }));
    const std::vector<std::string> expected = {"cancel 41 0 ",
                                               "cancelWithRemark 41 [to cancel] 0 "};
    EXPECT_EQ(host.copy(), expected);
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("updateCommandStatus", r));
    const bson::BSONObj golden = BSON("id" << 1001 << "status" << 5 << "user"
                                           << "demo"
                                           << "bStrategy" << false);
    EXPECT_TRUE(r.param.binaryEqual(golden)) << r.param.jsonString();
    sim::SimOrder o;
    ASSERT_TRUE(server().order(id, o));
    EXPECT_EQ(o.commandStatus, 5);
}

TEST_F(Cancel, CommandCancelOfAnUnknownOrder) {
    api().cancel(4242, 42);
    ASSERT_TRUE(waitFor([&] { return host.count("cancelWithRemark 42 ") == 1; }));
    const std::vector<std::string> expected = {"cancel 42 300000 指令不存在",
                                               "cancelWithRemark 42 [] 300000 指令不存在"};
    EXPECT_EQ(host.copy(), expected);
}

TEST_F(Cancel, AFailedRequestIsAFailureWhateverTheServiceError) {
    server().setHandler("updateCommandStatus", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.status = 1;
        reply.parts.push_back(BSON("ErrorID" << 200001 << "ErrorMsg"
                                             << "busy"));
        return reply;
    });
    api().cancel(1, 43);
    ASSERT_TRUE(waitFor([&] { return host.count("cancelWithRemark 43 ") == 1; }));
    for (const std::string& e : host.copy()) {
        EXPECT_EQ(e.find(" 0 "), std::string::npos) << e;
    }
}

TEST_F(Cancel, StrategyCommandCancel) {
    const int id = placeOrder("strat");
    api().cancelStrategy(id, 44);
    ASSERT_TRUE(waitFor([&] { return host.count("cancelStrategy 44 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "cancelStrategy 44 [strat] 0 ");
    EXPECT_EQ(host.count("cancel "), 0u);
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("updateCommandStatus", r));
    const bson::BSONObj golden = BSON("id" << id << "status" << 5 << "user"
                                           << "demo"
                                           << "bStrategy" << true);
    EXPECT_TRUE(r.param.binaryEqual(golden)) << r.param.jsonString();
}

TEST_F(Cancel, BlockingCommandCancel) {
    const int id = placeOrder("sync");
    kvi::KvError error(7, "stale");
    api().cancelSync(id, error, "key");
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("updateCommandStatus", r));
    EXPECT_FALSE(r.param["bStrategy"].trueValue());
    api().cancelSync(id, error, "key");  // already cancelled
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_STREQ(error.errorMsg(), "指令已结束，不能撤销");
    api().setCallback(nullptr);
    const int before = server().requestCount("updateCommandStatus");
    api().cancelSync(id, error, "key");
    EXPECT_EQ(error.errorID(), -1);
    EXPECT_STREQ(error.errorMsg(), "callback is null");
    EXPECT_EQ(server().requestCount("updateCommandStatus"), before);
    api().setCallback(&host);
}

TEST_F(Cancel, OrderCancelCarriesTheOrdersTag) {
    const int id = placeOrder("ord");
    // The working order's detail push files its tag under the exchange order id.
    ASSERT_TRUE(waitFor([&] {
        boost::shared_lock<boost::shared_mutex> lock(api().m_sysIDOrderTagMutex);
        return api().m_mapSysIDOrderTag.count("101001") == 1;
    }));
    api().cancelOrder("880001", "101001", "SH", "600000", 45, "");
    ASSERT_TRUE(waitFor([&] { return host.count("cancelOrder 45 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "cancelOrder 45 0 ");
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("cancel", r));
    EXPECT_FALSE(r.param["bStrategy"].trueValue());
    auto info = boost::dynamic_pointer_cast<qzservice::COrderInfo>(r.records["req"]);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->m_accountInfo);
    EXPECT_EQ(info->m_accountInfo->m_strAccountID, "880001");
    ASSERT_TRUE(info->m_tag);
    EXPECT_EQ(info->m_tag->orderSysId, "101001");
    EXPECT_EQ(info->m_tag->orderRef, "101001");
    EXPECT_EQ(info->m_strExchangeId, "SH");
    EXPECT_EQ(info->m_strInstrumentId, "600000");
    ASSERT_TRUE(info->m_kvTag);
    EXPECT_EQ(info->m_kvTag->m_nCommandID, id);
    sim::SimOrder o;
    ASSERT_TRUE(server().order(id, o));
    EXPECT_EQ(o.commandStatus, 5);
}

struct PadCase {
    const char* sysId;
    int platform;
    int broker;
    const char* sent;
};

TEST(CancelPadding, OrderSystemIds) {
    const std::vector<PadCase> cases = {
        {"12345", 21001, 1, "       12345"},
        {"12345", 20001, 1, "       12345"},
        {"", 20001, 1, "            "},
        {"12345678901", 21001, 1, " 12345678901"},
        {"123456789012", 21001, 1, "123456789012"},
        {"1234567890123", 21001, 1, "1234567890123"},
        {"12345", 21001, 2, "12345"},
        {"12345", 10001, 1, "12345"},
        {"12345", 0, 1, "12345"},
    };
    for (const PadCase& c : cases) {
        EXPECT_EQ(kvi::KvTraderApiImplement::padOrderSysId(c.sysId, c.platform, c.broker), c.sent)
            << c.sysId << " " << c.platform << " " << c.broker;
    }
}

TEST_F(Cancel, FuturesOrderIdsArePaddedOnTheWire) {
    api().cancelOrder("990001", "12345", "CFFEX", "IF2601", 46, "no such key");
    ASSERT_TRUE(waitFor([&] { return host.count("cancelOrder 46 ") == 1; }));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("cancel", r));
    auto info = boost::dynamic_pointer_cast<qzservice::COrderInfo>(r.records["req"]);
    ASSERT_TRUE(info && info->m_tag && info->m_accountInfo);
    EXPECT_EQ(info->m_accountInfo->m_strAccountID, "990001");
    EXPECT_EQ(info->m_tag->orderSysId, "       12345");
    EXPECT_EQ(info->m_tag->orderRef, "       12345");
    EXPECT_FALSE(info->m_kvTag);
    EXPECT_EQ(host.copy().back(), "cancelOrder 46 300000 指令不存在");
}

TEST_F(Cancel, OrderCancelOfAnUnknownAccountSendsNothing) {
    api().cancelOrder("777", "1", "SH", "600000", 47, "nokey");
    api().cancelStrategyOrder("777", "1", "SH", "600000", 48, "nokey");
    ASSERT_TRUE(waitFor([&] { return host.count("cancelStrategyOrder 48 ") == 1; }));
    const std::vector<std::string> expected = {"cancelOrder 47 200004 未找到账号 ",
                                               "cancelStrategyOrder 48 200004 未找到账号 "};
    EXPECT_EQ(host.copy(), expected);
    kvi::KvError error;
    api().cancelOrderSync("777", "1", "SH", "600000", error, "nokey");
    EXPECT_EQ(error.errorID(), 200004);
    EXPECT_STREQ(error.errorMsg(), "未找到账号 ");
    EXPECT_EQ(server().requestCount("cancel"), 0);
}

TEST_F(Cancel, CancelTrackingAnswersNeverReachTheHost) {
    api().cancelOrder("880001", "1", "SH", "600000", -988888888, "");
    api().cancelOrder("880001", "1", "SH", "600000", 49, "");
    ASSERT_TRUE(waitFor([&] { return host.count("cancelOrder 49 ") == 1; }));
    EXPECT_EQ(server().requestCount("cancel"), 2);
    EXPECT_EQ(host.copy().size(), 1u);
}

TEST_F(Cancel, StrategyOrderCancel) {
    placeOrder("so");
    ASSERT_TRUE(waitFor([&] {
        boost::shared_lock<boost::shared_mutex> lock(api().m_sysIDOrderTagMutex);
        return api().m_mapSysIDOrderTag.count("101001") == 1;
    }));
    api().cancelStrategyOrder("880001", "101001", "SH", "600000", 50, "");
    ASSERT_TRUE(waitFor([&] { return host.count("cancelStrategyOrder 50 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "cancelStrategyOrder 50 0 ");
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("cancel", r));
    EXPECT_TRUE(r.param["bStrategy"].trueValue());
    auto info = boost::dynamic_pointer_cast<qzservice::COrderInfo>(r.records["req"]);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->m_kvTag);  // the strategy form sends no order tag
}

TEST_F(Cancel, BlockingOrderCancel) {
    placeOrder("bo");
    ASSERT_TRUE(waitFor([&] {
        boost::shared_lock<boost::shared_mutex> lock(api().m_sysIDOrderTagMutex);
        return api().m_mapSysIDOrderTag.count("101001") == 1;
    }));
    kvi::KvError error(9, "from before");
    api().cancelOrderSync("880001", "101001", "SH", "600000", error, "");
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    api().cancelOrderSync("880001", "101001", "SH", "600000", error, "");
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_STREQ(error.errorMsg(), "指令已结束，不能撤销");
}

// Before init there is neither a connection nor a callback strand: every form still answers
// its caller once, with an error, through its own callback and on the caller's thread.
TEST(CancelBeforeInit, EveryFormAnswersOnceWithAnError) {
    Host host;  // no api: there is no strand to be on
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.setCallback(&host);
    ASSERT_FALSE(api.isInited());
    const std::string noConnection = "200000 未建立连接";
    const std::string noAccount = "200004 未找到账号 ";
    struct Row {
        const char* form;
        std::function<void()> call;
        std::vector<std::string> answers;
    };
    const std::vector<Row> rows = {
        {"cancel",
         [&] { api.cancel(1001, 51); },
         {"cancel 51 " + noConnection, "cancelWithRemark 51 [] " + noConnection}},
        {"cancelStrategy",
         [&] { api.cancelStrategy(1001, 52); },
         {"cancelStrategy 52 [] " + noConnection}},
        // Before a login no account is known.
        {"cancelOrder",
         [&] { api.cancelOrder("880001", "1", "SH", "600000", 53, ""); },
         {"cancelOrder 53 " + noAccount}},
        {"cancelStrategyOrder",
         [&] { api.cancelStrategyOrder("880001", "1", "SH", "600000", 54, ""); },
         {"cancelStrategyOrder 54 " + noAccount}},
    };
    for (const Row& row : rows) {
        host.clear();
        host.threads.clear();
        row.call();
        // Answered before the call returns: nothing is left to come later.
        EXPECT_EQ(host.copy(), row.answers) << row.form;
        for (const std::thread::id& id : host.threads.snapshot()) {
            EXPECT_EQ(id, std::this_thread::get_id()) << row.form;
        }
    }

    struct SyncRow {
        const char* form;
        std::function<void(kvi::KvError&)> call;
        std::string error;
    };
    const std::vector<SyncRow> syncRows = {
        {"cancelSync", [&](kvi::KvError& e) { api.cancelSync(1001, e, ""); }, noConnection},
        {"cancelOrderSync",
         [&](kvi::KvError& e) { api.cancelOrderSync("880001", "1", "SH", "600000", e, ""); },
         noAccount},
    };
    host.clear();
    for (const SyncRow& row : syncRows) {
        kvi::KvError error(0, "left from before");
        row.call(error);
        EXPECT_EQ(Host::err(error), row.error) << row.form;
    }
    EXPECT_TRUE(host.copy().empty());  // the blocking forms answer through their argument only
}

TEST(CancelInfo, TraderTypeOfKnownLocalOrders) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
        api.m_mapOrderStatus[7] = std::make_pair(2, 16);
        api.m_mapOrderStatus[100000001] = std::make_pair(2, 8);
    }
    struct Row {
        int id;
        int expected;
    };
    for (const Row& row : {Row{7, 16}, Row{8, -3}, Row{100000001, -3}}) {
        int traderType = -3;
        const utils::QZError result = api.checkCCancelInfo(row.id, traderType);
        EXPECT_EQ(result.errorID(), 0);
        EXPECT_EQ(traderType, row.expected) << row.id;
    }
}

}  // namespace
