// Ordinary order entry against the simulated trading server: the command that reaches the
// server, the one onOrder per call and where it runs, pushes that overtake the answer,
// failures of the server and of the connection, the blocking form, and the lines of the
// CSV order log and of the request log.
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "libs/base/src/net/RPCClient.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"
#include "utils/qzLog.h"

namespace {

using testsupport::waitFor;

// Everything the host hears, in the order it hears it.
struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
    kvi::KvTraderApiImplement* api = nullptr;
    std::atomic<int> offStrand{0};
    int onOrderSleepMs = 0;
    std::function<void(const kvi::COrderInfo*)> onRtn;

    void onOrder(int nRequestId, int orderId, const char* remark,
                 const kvi::KvError& error) override {
        if (api != nullptr && !testsupport::runningIn(api->callbackStrand())) {
            ++offStrand;
        }
        note("order " + std::to_string(nRequestId) + " " + std::to_string(orderId) + " " +
             (remark != nullptr ? remark : "(null)") + " " + std::to_string(error.errorID()) + " " +
             error.errorMsg());
        if (onOrderSleepMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(onOrderSleepMs));
            note("order done");
        }
    }
    void onRtnOrder(const kvi::COrderInfo* info) override {
        note("rtn " + std::to_string(info->m_nID) + " " + std::to_string(info->m_eStatus));
        if (onRtn) {
            onRtn(info);
        }
    }
};

kvi::COrdinaryOrder stockBuy(const char* remark = "r1") {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.5;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, remark);
    return o;
}

bson::BSONObj okError() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

// The pushData of `command` under `id` with `status`, as the server sends it.
bson::BSONObj commandPush(const qzservice::IDataPtr& record, int id, int status) {
    auto command = boost::static_pointer_cast<qzservice::COrderCommand>(record->copy());
    command->m_nID = id;
    command->m_eStatus = status;
    bson::BSONObjBuilder b;
    {
        bson::BSONObjBuilder sub(b.subobjStart("accountInfo"));
        command->m_stockParams.front().m_account->appendElements(sub);
        sub.done();
    }
    {
        bson::BSONObjBuilder sub(b.subobjStart("resp"));
        command->appendElements(sub);
        sub.done();
    }
    b.append("error", okError());
    return b.obj();
}

class OrderEntry : public ::testing::Test {
  protected:
    void SetUp() override { begin(testsupport::defaultApiSettings()); }
    void begin(const std::string& settings, bool login = true) {
        session.reset(new testsupport::ApiSession(&host, sim::defaultSimData(), settings));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = session->apiPtr();
        if (login) {
            ASSERT_EQ(session->login().errorID(), 0);
        }
    }
    void TearDown() override {
        session.reset();
        EXPECT_EQ(host.offStrand.load(), 0);
    }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }
    // A local refusal under `requestId`, waited for: onOrder runs on one strand in the order
    // the answers were given, so an answer given before this call is heard before it.
    void answerMarker(int requestId) {
        api().order(static_cast<const kvi::COrdinaryOrder*>(nullptr), requestId, "");
        const std::string prefix = "order " + std::to_string(requestId) + " -1 ";
        ASSERT_TRUE(waitFor([&] { return host.count(prefix) == 1; }));
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

// Every path ("m_stockParams.0.m_nNum") at which `a` and `b` differ; a field only one of
// them has differs too.
void diffDocuments(const bson::BSONObj& a, const bson::BSONObj& b, const std::string& prefix,
                   std::set<std::string>& out) {
    for (bson::BSONObjIterator it(a); it.more();) {
        const bson::BSONElement x = it.next();
        const bson::BSONElement y = b.getField(x.fieldName());
        const std::string path = prefix + x.fieldName();
        if (x.type() != y.type()) {
            out.insert(path);
        } else if (x.isABSONObj()) {
            diffDocuments(x.embeddedObject(), y.embeddedObject(), path + ".", out);
        } else if (x.woCompare(y, false) != 0) {
            out.insert(path);
        }
    }
    for (bson::BSONObjIterator it(b); it.more();) {
        const bson::BSONElement y = it.next();
        if (!a.hasField(y.fieldName())) {
            out.insert(prefix + y.fieldName());
        }
    }
}

bson::BSONObj encode(const qzservice::IData& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

TEST_F(OrderEntry, TheServerReceivesTheTranslatedCommand) {
    // Most of the host's fields set away from their defaults, so that each one is seen.
    kvi::COrdinaryOrder order = stockBuy("my remark");
    std::strcpy(order.m_strCmdRemark1, "second");
    std::strcpy(order.m_strOtherParam, "{\"algoTag\": \"x1\", \"n\": 3}");
    order.m_dSuperPriceRate = 0.01;
    order.m_dSuperPriceValue = 0.02;
    order.m_eTimeCondition = '1';
    order.m_eVolumeCondition = '2';
    order.m_eTriggerType = 1;
    order.m_dTriggerPrice = 10.2;
    order.m_eCmdDateLimit = 1;
    order.m_nLimitedPriceType = 1;
    order.m_nForbidAdjustOrderNum = 1;
    order.m_eLimitOrderPriceType = 2;
    order.m_nCmdEndTimeFlag = 1;
    const int before = static_cast<int>(std::time(nullptr));
    api().order(&order, 7, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 7 ") == 1; }));
    const int after = static_cast<int>(std::time(nullptr));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("createCommand", r));
    EXPECT_EQ(r.envelope.getStringField("function"), std::string("createCommand"));
    ASSERT_TRUE(r.param.hasField("bStrategy"));
    EXPECT_FALSE(r.param["bStrategy"].trueValue());
    auto sent = boost::dynamic_pointer_cast<qzservice::COrderCommand>(r.records["cmd"]);
    ASSERT_TRUE(sent);

    // The same order translated here, by the same logged-in object.
    qzservice::COrderCommandPtr local;
    ASSERT_EQ(api().orderInfo2COrderCommand(order, local, "", false).errorID(), 0);
    ASSERT_TRUE(local);
    std::set<std::string> differing;
    diffDocuments(encode(*sent), encode(*local), "", differing);
    // Only the validity times may differ, each checked on its own below: the command's and
    // its code's are the clock's second at translation, and the command's start time is its
    // validity start. Everything else, the ids and the local information included, is
    // the same for the same order.
    for (const char* path :
         {"m_nValidTimeStart", "m_nValidTimeEnd", "m_startTime",
          "m_stockParams.0.m_nValidTimeStart", "m_stockParams.0.m_nValidTimeEnd"}) {
        differing.erase(path);
    }
    EXPECT_TRUE(differing.empty())
        << ::testing::PrintToString(differing) << "\nsent:  " << encode(*sent).jsonString()
        << "\nlocal: " << encode(*local).jsonString();
    EXPECT_GE(sent->m_nValidTimeStart, before);
    EXPECT_LE(sent->m_nValidTimeStart, after);
    EXPECT_EQ(sent->m_nValidTimeEnd, sent->m_nValidTimeStart + 25200);
    EXPECT_EQ(sent->m_startTime, sent->m_nValidTimeStart);
    ASSERT_EQ(sent->m_stockParams.size(), 1u);
    const qzservice::CCodeOrderParam& p = sent->m_stockParams.front();
    EXPECT_GE(p.m_nValidTimeStart, before);
    EXPECT_LE(p.m_nValidTimeStart, after);
    EXPECT_EQ(p.m_nValidTimeEnd, p.m_nValidTimeStart + 1800);

    // A few values written out, so that a fault shared by both sides still shows.
    ASSERT_TRUE(p.m_account);
    EXPECT_EQ(p.m_account->m_strAccountID, "880001");
    EXPECT_EQ(p.m_stock.m_strMarket, "SH");
    EXPECT_EQ(p.m_stock.m_strCode, "600000");
    EXPECT_EQ(p.m_nNum, 100);
    EXPECT_EQ(p.m_dFixPrice, 10.5);
    EXPECT_EQ(p.m_ePriceType, 11);
    EXPECT_EQ(p.m_eOperationType, 18);
    EXPECT_EQ(p.m_strSource, "demo");
    EXPECT_EQ(sent->m_strCmdLog, "my remark");
    EXPECT_EQ(sent->m_strCommandUser, "demo");
    EXPECT_EQ(sent->m_strSessionTag, "sim");
    EXPECT_EQ(sent->m_OtherParam.getStringField("m_strCmdLog1"), std::string("second"));
    EXPECT_EQ(sent->m_OtherParam.getStringField("algoTag"), std::string("x1"));
    // The answer: the server's id, the remark, no error; remarks and request id recorded.
    EXPECT_EQ(host.copy().front(), "order 7 1001 my remark 0 ");
    EXPECT_EQ(api().getRemark(1001), "my remark");
    EXPECT_EQ(api().getRemark1(1001), "second");
    EXPECT_EQ(api().getReqId(1001), 7);
}

TEST_F(OrderEntry, PushesOfTheOrderFollowItsAnswer) {
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 1, "");
    // The simulated fill: command 2 ... command 4; only pushes after onOrder.
    ASSERT_TRUE(waitFor([&] { return host.count("rtn 1001 4") == 1; }));
    const std::vector<std::string> events = host.copy();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "order 1 1001 r1 0 ");
    EXPECT_EQ(host.count("order "), 1u);
}

TEST_F(OrderEntry, AnEarlyPushIsDeliveredOnceAfterOnOrder) {
    host.onOrderSleepMs = 20;  // a slow host must still hear onOrder first
    server().setHandler("createCommand", [this](const sim::SimRequest& request) {
        server().push("pushData", commandPush(request.record, 5001, 2));
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << okError() << "id" << 5001));
        return reply;
    });
    const kvi::COrdinaryOrder order = stockBuy("early");
    api().order(&order, 3, "");
    ASSERT_TRUE(waitFor([&] { return host.count("rtn 5001 2") == 1; }));
    // A later push of the still open order goes straight through.
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("createCommand", r));
    server().push("pushData", commandPush(r.record, 5001, 4));
    ASSERT_TRUE(waitFor([&] { return host.count("rtn 5001 4") == 1; }));
    const std::vector<std::string> expected = {"order 3 5001 early 0 ", "order done", "rtn 5001 2",
                                               "rtn 5001 4"};
    EXPECT_EQ(host.copy(), expected);
}

TEST_F(OrderEntry, AFinalEarlyPushEndsTheOrdersPassage) {
    server().setHandler("createCommand", [this](const sim::SimRequest& request) {
        server().push("pushData", commandPush(request.record, 5002, 5));
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << okError() << "id" << 5002));
        return reply;
    });
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 4, "");
    ASSERT_TRUE(waitFor([&] { return host.count("rtn 5002 5") == 1; }));
    // After a final status the order is no longer live: a further push is held.
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("createCommand", r));
    server().push("pushData", commandPush(r.record, 5002, 2));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::recursive_mutex> lock(api().m_orderMapsMutex);
        return api().m_mapEarlyOrderPush.count(5002) == 1;
    }));
    EXPECT_EQ(host.count("rtn "), 1u);
}

struct AnswerCase {
    const char* name;
    bson::BSONObj answer;
    int orderId;
    int errorId;
    const char* errorText;
};

TEST_F(OrderEntry, AnswersOfTheServer) {
    const std::vector<AnswerCase> cases = {
        {"refused",
         BSON("error" << BSON("ErrorID" << 200006 << "ErrorMsg"
                                        << "委托数量有误")),
         INT_MAX, 200006, "委托数量有误"},
        {"refused with an id",
         BSON("error" << BSON("ErrorID" << 12 << "ErrorMsg"
                                        << "x")
                      << "id" << 77),
         77, 12, "x"},
        {"success without an id", BSON("error" << okError()), INT_MAX, 300000,
         "createCommand answer without an order id"},
        {"frozen check failed, option 2",
         BSON("error" << BSON("ErrorID" << 100017 << "ErrorMsg"
                                        << "冻结")
                      << "id" << 78),
         78, 0, ""},
    };
    int request = 100;
    for (const AnswerCase& c : cases) {
        const bson::BSONObj answer = c.answer.getOwned();
        server().setHandler("createCommand", [answer](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.parts.push_back(answer);
            return reply;
        });
        const kvi::COrdinaryOrder order = stockBuy(c.name);
        api().order(&order, ++request, "");
        const std::string prefix = "order " + std::to_string(request) + " ";
        ASSERT_TRUE(waitFor([&] { return host.count(prefix) == 1; })) << c.name;
        const std::string expected = prefix + std::to_string(c.orderId) + " " + c.name + " " +
                                     std::to_string(c.errorId) + " " + c.errorText;
        EXPECT_EQ(host.copy().back(), expected);
    }
    // Only the success recorded its id; nothing under INT_MAX.
    EXPECT_EQ(api().getRemark(INT_MAX), "");
    EXPECT_EQ(api().getRemark(77), "");
    EXPECT_EQ(api().getRemark(78), "frozen check failed, option 2");
}

TEST_F(OrderEntry, FrozenCheckFailureWithOptionOneIsAFailure) {
    api().setCmdFrzCheckOption(1);
    server().setHandler("createCommand", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << BSON("ErrorID" << 100017 << "ErrorMsg"
                                                             << "冻结")
                                           << "id" << 79));
        return reply;
    });
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 9, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 9 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "order 9 79 r1 100017 冻结");
}

TEST_F(OrderEntry, ADroppedConnectionAnswersThePendingOrderOnce) {
    server().setHandler("createCommand", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.answer = false;
        return reply;
    });
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 11, "");
    ASSERT_TRUE(server().waitForRequests("createCommand", 1));
    server().stop();
    ASSERT_TRUE(waitFor([&] { return host.count("order 11 ") == 1; }));
    // A second answer would have been queued to the host before a later local refusal's.
    answerMarker(91);
    std::vector<std::string> events = host.copy();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.front().rfind("order 11 2147483647 r1 ", 0), 0u) << events.front();
    EXPECT_EQ(events.front().find(" 0 "), std::string::npos) << events.front();
    // While the server is away an order is still answered, once.
    api().order(&order, 13, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 13 ") == 1; }));
    answerMarker(92);
    events = host.copy();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].rfind("order 13 ", 0), 0u) << events[2];
    EXPECT_EQ(events[2].find(" 0 "), std::string::npos) << events[2];
}

TEST_F(OrderEntry, ATimedOutOrderIsAnsweredOnceWith200003) {
    // A one-second time-out for the order only: the login before it keeps the default,
    // which an answered request does not reach however loaded the machine is.
    net::RPCClientConfig config = api().m_client->getConfig();
    config.requestTimeoutSecond = 1;
    api().m_client->setConfig(config);
    server().setHandler("createCommand", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.answer = false;
        return reply;
    });
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 12, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 12 ") == 1; }));
    const std::vector<std::string> events = host.copy();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().rfind("order 12 2147483647 r1 200003 ", 0), 0u) << events.front();
}

TEST_F(OrderEntry, LocalRefusalsAnswerWithMinusOne) {
    kvi::COrdinaryOrder unknown = stockBuy("");
    std::strcpy(unknown.m_strAccountID, "999999");
    api().order(&unknown, 21, "nokey");
    ASSERT_TRUE(waitFor([&] { return host.count("order 21 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "order 21 -1  200004 未找到账号或者工作流为空");
    api().order(static_cast<const kvi::COrdinaryOrder*>(nullptr), 22, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 22 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "order 22 -1  200006 order is null");
    EXPECT_EQ(server().requestCount("createCommand"), 0);
}

TEST_F(OrderEntry, WithoutACallbackNothingHappens) {
    api().setCallback(nullptr);
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 1, "");
    kvi::KvError error;
    EXPECT_EQ(api().orderSync(&order, error, ""), -1);
    EXPECT_EQ(error.errorID(), -1);
    EXPECT_STREQ(error.errorMsg(), "callback is null");
    // Requests leave one after the other: an order sent once the host is back reaches the
    // server after anything the first call could have sent.
    api().setCallback(&host);
    EXPECT_TRUE(host.copy().empty());
    api().order(&order, 2, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 2 ") == 1; }));
    EXPECT_EQ(server().requestCount("createCommand"), 1);
    EXPECT_EQ(host.count("order "), 1u);
}

TEST_F(OrderEntry, OrderSyncReturnsTheIdAndItsPushesAreNotHeld) {
    server().setHandler("createCommand", [this](const sim::SimRequest& request) {
        server().push("pushData", commandPush(request.record, 6001, 2));
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << okError() << "id" << 6001));
        return reply;
    });
    kvi::COrdinaryOrder order = stockBuy("sync");
    std::strcpy(order.m_strCmdRemark1, "sync1");
    kvi::KvError error(5, "stale");
    EXPECT_EQ(api().orderSync(&order, error, "k"), 6001);
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    EXPECT_EQ(api().getRemark(6001), "sync");
    EXPECT_EQ(api().getRemark1(6001), "sync1");
    ASSERT_TRUE(waitFor([&] { return host.count("rtn 6001 2") == 1; }));
    EXPECT_EQ(host.count("order "), 0u);
}

TEST_F(OrderEntry, OrderSyncFailures) {
    struct Row {
        bson::BSONObj answer;
        int errorId;
        const char* text;
    };
    const std::vector<Row> rows = {
        {BSON("error" << BSON("ErrorID" << 200006 << "ErrorMsg"
                                        << "委托数量有误")),
         200006, "委托数量有误"},
        {BSON("error" << okError()), 300000, "createCommand answer without an order id"},
    };
    for (const Row& row : rows) {
        const bson::BSONObj answer = row.answer.getOwned();
        server().setHandler("createCommand", [answer](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.parts.push_back(answer);
            return reply;
        });
        const kvi::COrdinaryOrder order = stockBuy();
        kvi::KvError error;
        EXPECT_EQ(api().orderSync(&order, error, ""), -1);
        EXPECT_EQ(error.errorID(), row.errorId);
        EXPECT_STREQ(error.errorMsg(), row.text);
    }
}

TEST_F(OrderEntry, ABlockingCallInsideOnRtnOrderDoesNotDeadlock) {
    std::atomic<int> inner{0};
    std::atomic<bool> once{false};
    std::atomic<bool> done{false};
    kvi::KvError cancelError;
    kvi::KvTraderApiImplement& a = api();
    host.onRtn = [&](const kvi::COrderInfo*) {
        if (!once.exchange(true)) {
            const kvi::COrdinaryOrder order = stockBuy("inner");
            kvi::KvError error;
            inner = a.orderSync(&order, error, "");
            a.cancelSync(999, cancelError, "");
            done = true;
        }
    };
    const kvi::COrdinaryOrder order = stockBuy();
    api().order(&order, 1, "");
    // Both blocking calls come back. Waiting for the whole callback also keeps the object
    // and this test's variables alive until it has ended: a test that ended at the first
    // answer left the cancel to be cut off by destroy, and the callback to wake from its
    // time-out after the object was gone.
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(inner.load(), 1002);
    EXPECT_EQ(cancelError.errorID(), 300000) << cancelError.errorMsg();
    EXPECT_STREQ(cancelError.errorMsg(), "指令不存在");
}

TEST_F(OrderEntry, BatchAnswersGiveOneOnOrderPerCommand) {
    std::vector<qzservice::COrderCommandPtr> commands;
    for (int i = 0; i < 3; ++i) {
        commands.push_back(boost::make_shared<qzservice::COrderCommand>());
    }
    commands.insert(commands.begin() + 1, qzservice::COrderCommandPtr());  // skipped
    // Two answers for three commands: the third has no id and is not taken for order 0.
    api().onCreateCommands(61, "batch",
                           {utils::QZError(), utils::QZError(), utils::QZError(7, "no")},
                           {7001, 0, 7003}, bson::BSONObj(), commands);
    ASSERT_TRUE(waitFor([&] { return host.count("order 61 ") == 3; }));
    const std::vector<std::string> expected = {
        "order 61 7001 batch 0 ", "order 61 7003 batch 7 no",
        "order 61 2147483647 batch 300000 createCommand answer without an order id"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_EQ(api().getReqId(7001), 61);
    EXPECT_EQ(api().getReqId(0), 0);
}

TEST_F(OrderEntry, DirectRepaymentSendsOneRequestPerCode) {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_strAccountID = "880001";
    account->m_nBrokerType = 3;
    auto command = boost::make_shared<qzservice::COrderCommand>();
    command->m_nProductID = 1;
    command->m_strSessionTag = "sim";
    qzservice::CCodeOrderParam param;
    param.m_account = account;
    param.m_eOrderType = 0;
    param.m_dWithdrawOrderInterval = 30.0;
    param.m_eEntrustType = 51;
    param.m_ePayType = '0';
    param.m_dOccurBalance = 5000.0;
    command->m_stockParams.push_back(param);
    api().onCreateCommand(62, "repay", utils::QZError(), 8001, bson::BSONObj(), command, 25);
    ASSERT_TRUE(waitFor([&] { return host.count("order 62 ") == 1; }));
    EXPECT_EQ(host.copy().back(), "order 62 8001 repay 0 ");
    ASSERT_TRUE(server().waitForRequests("order", 1));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("order", r));
    auto info = boost::dynamic_pointer_cast<qzservice::COrderInfo>(r.records["req"]);
    ASSERT_TRUE(info && info->m_accountInfo && info->m_kvTag && info->m_tag);
    EXPECT_EQ(info->m_accountInfo->m_strAccountID, "880001");
    EXPECT_EQ(info->m_eOperationType, 25);
    EXPECT_EQ(info->m_nDirection, '1');
    EXPECT_EQ(info->m_nOffsetFlag, '1');
    EXPECT_EQ(info->m_nHedgeFlag, '1');
    EXPECT_EQ(info->m_dCancelInterval, 30.0);
    EXPECT_EQ(info->m_eEntrustType, 51);
    EXPECT_EQ(info->m_ePayType, '0');
    EXPECT_EQ(info->m_dOccurBalance, 5000.0);
    EXPECT_EQ(info->m_kvTag->m_strUser, "demo");
    EXPECT_EQ(info->m_kvTag->m_eTraderType, 8);
    EXPECT_EQ(info->m_kvTag->m_nFundProductID, 1);
    EXPECT_EQ(info->m_kvTag->m_nGroupID, INT_MAX);
    EXPECT_EQ(info->m_kvTag->m_nRequestId, 62);
    EXPECT_EQ(info->m_kvTag->m_strSessionTag, "sim");
    // The repayment records nothing under the new id.
    EXPECT_EQ(api().getReqId(8001), 0);
}

TEST(OrderImmediateReq, CountsFromOne) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    EXPECT_EQ(api.getOrderImmediateReq(), 1);
    EXPECT_EQ(api.getOrderImmediateReq(), 2);
}

// ------------------------------------------------------------------ log lines

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

struct FullArrayCase {
    const char* field;
    std::function<void(kvi::COrdinaryOrder&)> fill;
    std::string text;
};

TEST(OrderEntryLogs, CsvTextReadsEachArrayOnlyWithinItsSize) {
    // The bytes after each of the three arrays are not zero (a price of 10.1, the market
    // before the instrument, a price type of 11): a read past the end would show in the text.
    kvi::COrdinaryOrder base = stockBuy();
    base.m_dPrice = 10.1;
    const std::string tail =
        ",  volume:100,  price:10.1,  operationType:18,  priceType:11,  portfolioID:-1\n";
    const std::vector<FullArrayCase> cases = {
        {"account",
         [](kvi::COrdinaryOrder& o) {
             std::memset(o.m_strAccountID, 'A', sizeof o.m_strAccountID);
         },
         "  order(ordinaryOrder)  account: " + std::string(64, 'A') +
             ",  market: SH,  instrument: 600000" + tail},
        {"market",
         [](kvi::COrdinaryOrder& o) { std::memset(o.m_strMarket, 'M', sizeof o.m_strMarket); },
         "  order(ordinaryOrder)  account: 880001,  market: " + std::string(32, 'M') +
             ",  instrument: 600000" + tail},
        {"instrument",
         [](kvi::COrdinaryOrder& o) {
             std::memset(o.m_strInstrument, 'I', sizeof o.m_strInstrument);
         },
         "  order(ordinaryOrder)  account: 880001,  market: SH,  instrument: " +
             std::string(32, 'I') + tail},
    };
    for (const FullArrayCase& c : cases) {
        kvi::COrdinaryOrder order = base;
        c.fill(order);
        EXPECT_EQ(kvi::KvTraderApiImplement::ordinaryOrderCsvText(order), c.text) << c.field;
    }
}

TEST_F(OrderEntry, AnOrderWithoutAnyTerminatorIsRefusedAndLoggedWithinItsArrays) {
    // Not one zero byte in the whole object, which lies alone on the heap: a text read past
    // its array runs off the object's end, where the address checker stops it.
    auto order = std::make_unique<kvi::COrdinaryOrder>();
    std::memset(static_cast<void*>(order.get()), 'x', sizeof(kvi::COrdinaryOrder));
    api().order(order.get(), 23, "");
    ASSERT_TRUE(waitFor([&] { return host.count("order 23 ") == 1; }));
    EXPECT_EQ(host.copy().back(),
              "order 23 -1 " + std::string(128, 'x') + " 200004 未找到账号或者工作流为空");
    EXPECT_EQ(server().requestCount("createCommand"), 0);
    const std::string expected = "  order(ordinaryOrder)  account: " + std::string(64, 'x') +
                                 ",  market: " + std::string(32, 'x') +
                                 ",  instrument: " + std::string(32, 'x') +
                                 ",  volume:" + std::to_string(0x78787878) + ",  ";
    const std::string csvPath = kvi::CsvOrderLog::instance().path();
    std::vector<std::string> lines;
    ASSERT_TRUE(waitFor([&] {
        lines.clear();
        for (const std::string& line : readLines(csvPath)) {
            if (line.find("  order(ordinaryOrder)") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return !lines.empty();
    }));
    ASSERT_EQ(lines.size(), 1u);
    const size_t at = lines[0].find("  order(");
    EXPECT_EQ(lines[0].compare(at, expected.size(), expected), 0) << lines[0];
}

TEST(OrderEntryLogs, CsvLinesAndRequestLine) {
    Host host;
    const log4cxx::LoggerPtr saved = g_QZStdLogger;
    const std::string dir = testsupport::makeTempDir("order_log");
    ASSERT_FALSE(dir.empty());
    const std::string logFile = dir + "/api.log";
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("OrderEntryLogCapture");
    logger->removeAllAppenders();
    logger->setAdditivity(false);
    logger->setLevel(log4cxx::Level::getInfo());
    auto appender = std::make_shared<log4cxx::FileAppender>(
        std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n")), logFile, false);
    logger->addAppender(appender);
    std::string csvPath;
    {
        testsupport::ApiSession session(&host);
        ASSERT_TRUE(session.start()) << session.why();
        host.api = session.apiPtr();
        // After start-up, which sets the process's logger.
        g_QZStdLogger = logger;
        ASSERT_EQ(session.login().errorID(), 0);
        const kvi::COrdinaryOrder order = stockBuy("csv");
        session.api().order(&order, 31, "");
        kvi::COrdinaryOrder unknown;  // refused: unknown account, price left unset
        std::strcpy(unknown.m_strAccountID, "999999");
        std::strcpy(unknown.m_strMarket, "sz");
        std::strcpy(unknown.m_strInstrument, "000001");
        unknown.m_nVolume = 300;
        unknown.m_ePriceType = 5;
        unknown.m_eOperationType = static_cast<kvi::EOperationType>(19);
        unknown.m_nPortfolioID = 12;
        session.api().order(&unknown, 32, "nokey");
        ASSERT_TRUE(waitFor([&] { return host.count("order ") == 2; }));
        csvPath = kvi::CsvOrderLog::instance().path();
        // Pushed order details and deals write their own lines; these are the orders'.
        const auto orderLines = [&csvPath]() {
            std::vector<std::string> out;
            for (const std::string& line : readLines(csvPath)) {
                if (line.find("  order(ordinaryOrder)") != std::string::npos) {
                    out.push_back(line);
                }
            }
            return out;
        };
        ASSERT_TRUE(waitFor([&] { return orderLines().size() >= 2; }));
        const std::vector<std::string> csv = orderLines();
        ASSERT_EQ(csv.size(), 2u);
        const std::regex stamp("^[0-9]+,[0-9]+$");
        const std::vector<std::string> texts = {
            "  order(ordinaryOrder)  account: 880001,  market: SH,  instrument: 600000,  "
            "volume:100,  price:10.5,  operationType:18,  priceType:11,  portfolioID:-1",
            "  order(ordinaryOrder)  account: 999999,  market: sz,  instrument: 000001,  "
            "volume:300,  price:1.79769e+308,  operationType:19,  priceType:5,  portfolioID:12"};
        for (size_t i = 0; i < 2; ++i) {
            const size_t at = csv[i].find("  order(");
            ASSERT_NE(at, std::string::npos) << csv[i];
            EXPECT_TRUE(std::regex_match(csv[i].substr(0, at), stamp)) << csv[i];
            EXPECT_EQ(csv[i].substr(at), texts[i]);
        }
    }
    g_QZStdLogger = saved;
    logger->removeAllAppenders();
    const std::vector<std::string> lines = readLines(logFile);
    const std::regex request(
        "^\\[REQ\\] seq: [0-9]+ \\[COrdinaryOrder\\] nRequestId: 31, remark: csv$");
    int requests = 0;
    bool info = false;
    for (const std::string& line : lines) {
        requests += std::regex_match(line, request) ? 1 : 0;
        info = info ||
               line ==
                   "[COrdinaryOrder] orderInfo, account: 880001, market: SH, instrument: 600000, "
                   "secondnstrument: , amount: 100, priceType: 11, operationType: 18, tCondition: "
                   "51, vCondition: 49, combId: , remark: csv, nPortfolioID: -1, m_strSecuAccount: "
                   ", TriggerType: 0, TriggerPrice: 0.000000, HedgeFlag: 49, Price: 10.500000, "
                   "m_dOccurBalance: 0.000000, m_eFirstSideFlag: 48, m_eSecondSideFlag: 48, "
                   "m_dSuperPriceRate: 0.000000, m_nLimitedPriceType: 0, m_eCmdDateLimit: 0 ";
    }
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(info);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
