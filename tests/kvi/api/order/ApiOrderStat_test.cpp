// Order statistics and cancel tracking inside the API object: pushed deals counted once
// per trade with their volume-weighted price, the reload of the running orders' deals at
// login reported per instrument after its last deal, and cancelled single-instrument
// commands shown as cancelling until the counter's order agrees (queries answered by the
// simulated server through scripted "queryDataByCmdId" answers). Every report reaches the
// host on the pushdata strand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

const char* const kAccount = "880001";  // the simulator's stock account

struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
    kvi::KvTraderApiImplement* api = nullptr;
    std::atomic<int> offPushStrand{0};

    void note(const std::string& text) {
        if (!testsupport::runningIn(api->m_pPushDataStrand)) {
            ++offPushStrand;
        }
        EventLog::note(text);
    }
    void onRtnDealDetail(const kvi::CDealDetail* p) override {
        note("deal " + std::to_string(p->m_nCommandID) + " " + p->m_strTradeID);
    }
    void onRtnOrderStat(const kvi::COrderStat* p) override {
        char line[200];
        std::snprintf(line, sizeof line, "stat %d %s %s %.4f %d %d %s", p->m_nOrderID,
                      p->m_strExchangeID, p->m_strInstrumentID, p->m_dAveragePrice,
                      p->m_nTradeVolume, p->m_nTradeCount, p->m_strRemark);
        note(line);
    }
    void onRtnOrder(const kvi::COrderInfo* p) override {
        note("order " + std::to_string(p->m_nID) + " " + std::to_string(p->m_eStatus));
    }
    void onRtnAccountDetail(const char* accountID, const kvi::CAccountDetail*) override {
        note(std::string("funds ") + accountID);
    }
};

qzservice::CAccountInfoPtr makeAccount(const std::string& id, int brokerType) {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_strAccountID = id;
    account->m_nBrokerType = brokerType;
    return account;
}

qzservice::CKvOrderTagPtr makeTag(int orderID, const std::string& remark) {
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = orderID;
    tag->m_strRemark = remark;
    return tag;
}

boost::shared_ptr<qzservice::CDealDetail> makeDeal(int orderID, const std::string& exchange,
                                                   const std::string& code,
                                                   const std::string& tradeID, double price,
                                                   int volume, const std::string& remark = "r") {
    auto deal = boost::make_shared<qzservice::CDealDetail>();
    deal->m_accountInfo = makeAccount(kAccount, 2);
    deal->m_kvTag = makeTag(orderID, remark);
    deal->m_strExchangeID = exchange;
    deal->m_strInstrumentID = code;
    deal->m_strTradeID = tradeID;
    deal->m_dPrice = price;
    deal->m_nVolume = volume;
    return deal;
}

boost::shared_ptr<qzservice::COrderCommand> makeCommand(int id, int status,
                                                        const std::string& canceler, double traded,
                                                        int params = 1,
                                                        const std::string& account = kAccount) {
    auto command = boost::make_shared<qzservice::COrderCommand>();
    command->m_nID = id;
    command->m_eStatus = status;
    command->m_canceler = canceler;
    command->m_dDeltNum = traded;
    for (int i = 0; i < params; ++i) {
        qzservice::CCodeOrderParam param;
        param.m_account = makeAccount(account, 2);
        command->m_stockParams.push_back(param);
    }
    return command;
}

boost::shared_ptr<qzservice::COrderDetail> makeOrderDetail(int orderID, char status, int traded) {
    auto detail = boost::make_shared<qzservice::COrderDetail>();
    detail->m_accountInfo = makeAccount(kAccount, 2);
    detail->m_kvTag = makeTag(orderID, "");
    detail->m_nOrderStatus = static_cast<qzservice::EEntrustStatus>(status);
    detail->m_nVolumeTraded = traded;
    return detail;
}

// A "queryDataByCmdId" answer holding `records`.
sim::SimReply answerWith(const std::vector<qzservice::IDataPtr>& records) {
    bson::BSONObjBuilder b;
    b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                     << ""));
    bson::BSONArrayBuilder list(b.subarrayStart("content"));
    for (const auto& record : records) {
        bson::BSONObjBuilder item(list.subobjStart());
        record->appendElements(item);
        item.done();
    }
    list.done();
    sim::SimReply reply;
    reply.parts.push_back(b.obj());
    return reply;
}

class ApiOrderStatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.reset(new testsupport::ApiSession(&host));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = &session->api();
    }
    void TearDown() override { session.reset(); }

    kvi::KvTraderApiImplement& api() { return session->api(); }
    void push(const qzservice::IDataPtr& record) {
        api().m_sigPushData(makeAccount(kAccount, 2), record, utils::QZError());
    }
    // Everything pushed before has been handled once the host has seen this funds push.
    void fence(const std::string& id) {
        auto funds = boost::make_shared<qzservice::CAccountDetail>();
        funds->m_accountInfo = makeAccount(id, 2);
        push(funds);
        ASSERT_TRUE(waitFor([&] {
            const std::vector<std::string> events = host.copy();
            return !events.empty() && events.back() == "funds " + id;
        }));
    }
    void markLive(int id) {
        std::lock_guard<std::recursive_mutex> lock(api().m_orderMapsMutex);
        api().m_mapLiveOrderIds[id] = 1;
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

TEST_F(ApiOrderStatTest, PushedDealsAreCountedOncePerTradeRightAfterTheirDeal) {
    api().enableOrderStat(true);
    push(makeDeal(42, "SH", "600000", "T1", 10.0, 100, "first"));
    push(makeDeal(42, "SH", "600000", "T2", 11.0, 300, "second"));
    push(makeDeal(42, "SH", "600000", "T1", 10.0, 100));  // the same trade again
    push(makeDeal(42, "SH", "600000", "T3", 99.0, 0));    // no volume: not remembered
    push(makeDeal(42, "SH", "600000", "T3", 12.0, 50));
    push(makeDeal(43, "SZ", "000001", "T1", 5.5, 10, "other"));
    fence("F1");
    const std::vector<std::string> expected = {
        "deal 42 T1", "stat 42 SH 600000 10.0000 100 1 first",
        "deal 42 T2", "stat 42 SH 600000 10.7500 400 2 first",
        "deal 42 T1", "deal 42 T3",
        "deal 42 T3", "stat 42 SH 600000 10.8889 450 3 first",
        "deal 43 T1", "stat 43 SZ 000001 5.5000 10 1 other",
        "funds F1"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_EQ(host.offPushStrand.load(), 0);
}

TEST_F(ApiOrderStatTest, WithoutStatisticsDealsAreOnlyDelivered) {
    push(makeDeal(42, "SH", "600000", "T1", 10.0, 100));
    fence("F1");
    EXPECT_EQ(host.copy(), (std::vector<std::string>{"deal 42 T1", "funds F1"}));
}

TEST_F(ApiOrderStatTest, ReloadOfRunningOrdersReportsEachInstrumentAfterTheLastDeal) {
    ASSERT_EQ(session->login().errorID(), 0);
    // Owned with the handler: the server may still run it after this body has ended.
    struct Seen {
        std::mutex mutex;
        std::vector<std::string> requests;
    };
    auto seen = std::make_shared<Seen>();
    session->server().setHandler("queryDataByCmdId", [seen](const sim::SimRequest& r) {
        const int typeId = r.param.getIntField("typeId");
        const int cmdId = r.param.getIntField("cmdId");
        {
            std::lock_guard<std::mutex> lock(seen->mutex);
            auto found = r.records.find("account");
            auto account = found != r.records.end()
                               ? boost::dynamic_pointer_cast<qzservice::CAccountInfo>(found->second)
                               : qzservice::CAccountInfoPtr();
            seen->requests.push_back(std::to_string(typeId) + " " + std::to_string(cmdId) + " " +
                                     (account ? account->m_strAccountID : std::string("(none)")));
        }
        return answerWith({makeDeal(42, "SH", "600000", "T1", 10.0, 100, "rl"),
                           makeDeal(42, "SZ", "000001", "T2", 20.0, 200, "rl"),
                           makeDeal(42, "SH", "600000", "T3", 12.0, 100, "rl")});
    });
    api().enableOrderStat(true);
    api().statOnReplayedCommand(makeCommand(42, 2, "", 0));
    api().statOnReplayedCommand(makeCommand(43, 4, "", 0));            // finished: not reloaded
    api().statOnReplayedCommand(makeCommand(44, 2, "", 0, 1, "999"));  // unknown account
    api().statAfterUserInfo();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    fence("F1");
    const std::vector<std::string> expected = {"stat 42 SH 600000 11.0000 200 2 rl",
                                               "stat 42 SZ 000001 20.0000 200 1 rl", "funds F1"};
    EXPECT_EQ(host.copy(), expected);
    {
        std::lock_guard<std::mutex> lock(seen->mutex);
        EXPECT_EQ(seen->requests, std::vector<std::string>{"544 42 880001"});
    }

    // A second reload counts nothing new, and its last deal was seen: no report.
    api().statAfterUserInfo();
    ASSERT_TRUE(session->server().waitForRequests("queryDataByCmdId", 2));
    push(makeDeal(42, "SH", "600000", "T1", 10.0, 100));  // seen in the reload already
    fence("F2");
    EXPECT_EQ(host.copy().size(), 5u);
    EXPECT_EQ(host.copy()[3], "deal 42 T1");
    EXPECT_EQ(host.offPushStrand.load(), 0);
}

TEST_F(ApiOrderStatTest, ReloadCountsWithoutACallbackAndAnotherOrdersDealCannotEndIt) {
    ASSERT_EQ(session->login().errorID(), 0);
    // Each command's answer ends with a deal of another order.
    session->server().setHandler("queryDataByCmdId", [](const sim::SimRequest& r) {
        const int cmdId = r.param.getIntField("cmdId");
        const std::string n = std::to_string(cmdId);
        return answerWith({makeDeal(cmdId, "SH", "600000", "A" + n, 10.0, 100, "rl"),
                           makeDeal(cmdId, "SH", "600000", "B" + n, 12.0, 100, "rl"),
                           makeDeal(77, "SZ", "000001", "C" + n, 5.0, 100, "rl")});
    });
    api().enableOrderStat(true);
    api().statOnReplayedCommand(makeCommand(42, 2, "", 0));
    api().statAfterUserInfo();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    fence("F1");
    EXPECT_EQ(host.copy(),
              (std::vector<std::string>{"stat 42 SH 600000 11.0000 200 2 rl", "funds F1"}));
    EXPECT_EQ(api().m_orderStatistics.statCount(), 1u);

    // Without a callback object the reload is still counted; the host hears of it with the
    // next deal of the order.
    api().setCallback(nullptr);
    api().statOnReplayedCommand(makeCommand(45, 2, "", 0));
    api().statAfterUserInfo();
    ASSERT_TRUE(waitFor([&] { return api().m_orderStatistics.statCount() == 2; }));
    api().setCallback(&host);
    push(makeDeal(45, "SH", "600000", "D45", 14.0, 200, "rl"));
    fence("F2");
    const std::vector<std::string> events = host.copy();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2], "deal 45 D45");
    EXPECT_EQ(events[3], "stat 45 SH 600000 12.5000 400 3 rl");
}

TEST_F(ApiOrderStatTest, CancelledCommandIsCancellingUntilTheCounterAgrees) {
    ASSERT_EQ(session->login().errorID(), 0);
    session->server().setHandler("queryDataByCmdId", [](const sim::SimRequest& r) {
        EXPECT_EQ(r.param.getIntField("typeId"), 542);
        EXPECT_EQ(r.param.getIntField("cmdId"), 7);
        // The order is final ('6') with 100 traded.
        return answerWith({makeOrderDetail(7, '6', 100)});
    });
    api().enableCmdCancelOrder();
    markLive(7);
    // The command's traded volume (0) differs from the order's (100).
    push(makeCommand(7, 5, "boss", 0));
    fence("F1");
    EXPECT_EQ(host.copy(), (std::vector<std::string>{"order 7 3", "funds F1"}));
    EXPECT_TRUE(api().m_cancelTracking.isTracked(7));

    // The login starts the cancel timer; its first tick comes at once.
    api().statAfterUserInfo();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    EXPECT_EQ(host.copy()[2], "order 7 3");
    EXPECT_TRUE(api().m_pTimerCollection->has("kvi_api_cancel_order"));

    // A push brings the traded volume to 100: still shown as cancelling.
    push(makeCommand(7, 2, "boss", 100));
    fence("F2");
    EXPECT_EQ(host.copy()[3], "order 7 3");
    api().reqCancelOrderDetail();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 6; }));
    EXPECT_EQ(host.copy()[5], "order 7 5");
    EXPECT_FALSE(api().m_cancelTracking.isTracked(7));

    // Untracked now: another query round sends nothing for it.
    const int before = session->server().requestCount("queryDataByCmdId");
    api().reqCancelOrderDetail();
    fence("F3");
    EXPECT_EQ(session->server().requestCount("queryDataByCmdId"), before);
    EXPECT_EQ(host.count(), 7u);
    EXPECT_EQ(host.offPushStrand.load(), 0);
}

TEST_F(ApiOrderStatTest, ACounterWithoutTheOrderConfirmsTheCancelOnce) {
    ASSERT_EQ(session->login().errorID(), 0);
    session->server().setHandler("queryDataByCmdId",
                                 [](const sim::SimRequest&) { return answerWith({}); });
    api().enableCmdCancelOrder();
    markLive(8);
    push(makeCommand(8, 5, "boss", 0));
    fence("F1");
    api().reqCancelOrderDetail();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    api().reqCancelOrderDetail();  // nothing tracked any more
    fence("F2");
    EXPECT_EQ(host.copy(),
              (std::vector<std::string>{"order 8 3", "funds F1", "order 8 5", "funds F2"}));
}

TEST_F(ApiOrderStatTest, OnlyCancelledSingleInstrumentCommandsWithACancellerAreTracked) {
    markLive(9);
    markLive(10);
    markLive(11);
    push(makeCommand(9, 5, "boss", 0));  // tracking not switched on
    fence("F1");
    api().enableCmdCancelOrder();
    push(makeCommand(10, 5, "boss", 0, 2));  // two instruments
    push(makeCommand(11, 5, "", 0));         // no canceller
    fence("F2");
    const std::vector<std::string> expected = {"order 9 5", "funds F1", "order 10 5", "order 11 5",
                                               "funds F2"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_EQ(api().m_cancelTracking.trackedCount(), 0u);

    // A cancel approver counts as a canceller.
    auto approved = makeCommand(12, 5, "", 0);
    approved->m_cancelApprover = "chief";
    markLive(12);
    push(approved);
    fence("F3");
    EXPECT_EQ(host.copy()[5], "order 12 3");
    EXPECT_TRUE(api().m_cancelTracking.isTracked(12));
}

TEST_F(ApiOrderStatTest, LoginReplayTracksCancelledCommands) {
    api().enableCmdCancelOrder();
    api().statOnReplayedCommand(makeCommand(21, 5, "boss", 0));
    api().statOnReplayedCommand(makeCommand(22, 5, "", 0));
    api().statOnReplayedCommand(makeCommand(23, 5, "boss", 0, 2));
    kvi::COrderInfo stored;
    ASSERT_TRUE(api().m_cancelTracking.find(21, stored));
    EXPECT_EQ(stored.m_eStatus, 3);
    EXPECT_EQ(api().m_cancelTracking.trackedCount(), 1u);
}

}  // namespace
