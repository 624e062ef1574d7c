// Blocking account-data queries against the simulated server: records by value, the
// error value filled on failure and reset on success, refusals before sending, the
// request time-out, and a callback object cleared while a caller waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Host : kvi::KvTraderApiCallback {};

std::string settings(int requestTimeoutSecond) {
    std::string s = testsupport::defaultApiSettings();
    const std::string from = testsupport::kRequestTimeoutLine;
    s.replace(s.find(from), from.size(),
              "requestTimeoutSecond = " + std::to_string(requestTimeoutSecond));
    return s;
}

bson::BSONObj part(const std::vector<qzservice::IDataPtr>& records, int last = -1) {
    bson::BSONObjBuilder b;
    b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                     << ""));
    bson::BSONArrayBuilder list(b.subarrayStart("resp"));
    for (const auto& r : records) {
        bson::BSONObjBuilder item(list.subobjStart());
        r->appendElements(item);
        item.done();
    }
    list.done();
    if (last >= 0) {
        b.append("last", last == 1);
    }
    return b.obj();
}

qzservice::IDataPtr order(const qzservice::CAccountInfoPtr& account, int id) {
    auto d = boost::make_shared<qzservice::COrderDetail>();
    d->m_accountInfo = account;
    d->m_strExchangeID = "SH";
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = id;
    d->m_kvTag = tag;
    return d;
}

qzservice::IDataPtr position(const qzservice::CAccountInfoPtr& account, int volume) {
    auto p = boost::make_shared<qzservice::CPositionDetail>();
    p->m_accountInfo = account;
    p->m_strExchangeID = "SH";
    p->m_strInstrumentID = "600000";
    p->m_nSecuAccount = 12345;  // not a recorded key: the market's only account answers
    p->m_nVolume = volume;
    return p;
}

class QuerySyncTest : public ::testing::Test {
  protected:
    void start(int requestTimeoutSecond = testsupport::kRequestTimeoutSecond) {
        session.reset(new testsupport::ApiSession(&host, sim::defaultSimData(),
                                                  settings(testsupport::kRequestTimeoutSecond)));
        ASSERT_TRUE(session->start()) << session->why();
        ASSERT_EQ(session->login().errorID(), 0);
        // Answered requests (the login among them) keep the generous time-out.
        testsupport::setRequestTimeout(api(), requestTimeoutSecond);
        {
            std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
            key = api().m_mapAccountInfo.begin()->first;
            account = api().m_mapAccountInfo.begin()->second;
        }
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            return api().m_mapAccountLoginStatus.count(account->getKey()) != 0;
        }));
        ASSERT_TRUE(waitFor([&] { return !api().getSecuAccount(key, std::string("SH")).empty(); }));
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }
    void script(std::vector<bson::BSONObj> parts) {
        server().setHandler("queryData", [parts](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.parts = parts;
            return reply;
        });
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
    std::string key;
    qzservice::CAccountInfoPtr account;
};

TEST_F(QuerySyncTest, OrderAndDealDetailsComeBackInOrderAndReportSuccess) {
    start();
    script({part({order(account, 3), order(account, 1), order(account, 2)})});
    kvi::KvError error(777, "an earlier failure");
    const std::vector<kvi::COrderDetail> orders = api().reqOrderDetailSync("880001", error, "");
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].m_nCommandID, 3);
    EXPECT_EQ(orders[1].m_nCommandID, 1);
    EXPECT_EQ(orders[2].m_nCommandID, 2);
    EXPECT_STREQ(orders[0].m_strSecuAccount, "A000000001");
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryData", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 542);

    script({part({})});
    error = kvi::KvError(1, "x");
    EXPECT_TRUE(api().reqDealDetailSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 0);
}

TEST_F(QuerySyncTest, PositionsThroughTheBlockingCallWithSecuritiesAccount) {
    start();
    script({part({position(account, 100), position(account, 200)})});
    kvi::KvError error(555, "stale");
    const std::vector<kvi::CPositionDetail> positions =
        api().reqPositionDetailSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0);  // a stale failure is not reported again
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_STREQ(positions[0].m_strSecuAccount, "A000000001");
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryData", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 545);
}

TEST_F(QuerySyncTest, TenThousandStreamedRecordsThroughTheBlockingCall) {
    start(30);  // generous: a part can take seconds under a sanitizer on a loaded machine
    std::vector<bson::BSONObj> parts;
    for (int p = 0; p < 100; ++p) {
        std::vector<qzservice::IDataPtr> records;
        for (int i = 0; i < 100; ++i) {
            records.push_back(position(account, p * 100 + i));
        }
        parts.push_back(part(records, p == 99 ? 1 : 0));
    }
    script(parts);
    kvi::KvError error;
    const std::vector<kvi::CPositionStatics> statics =
        api().reqPositionStaticsSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0);
    // Records of another type than the row's: constructed structs, one per record.
    EXPECT_EQ(statics.size(), 10000u);

    const std::vector<kvi::CPositionDetail> details =
        api().reqPositionDetailSync("880001", error, key.c_str());
    ASSERT_EQ(details.size(), 10000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(details[i].m_nVolume, i);
    }
}

TEST_F(QuerySyncTest, AccountFundsTakeTheFirstRecordWithProductIdAndName) {
    start();
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
        api().m_mapAccountProductId[key] = 9;
        auto product = boost::make_shared<qzservice::CProduct>();
        product->m_strName = "产品九";
        api().m_mapProduct[9] = product;
    }
    auto first = boost::make_shared<qzservice::CFtAccountDetail>();
    first->m_accountInfo = account;
    first->m_dBalance = 100.0;
    first->m_dWithdrawQuota = 42.0;
    first->m_strTradingDay = "20261217";
    auto second = boost::make_shared<qzservice::CAccountDetail>();
    second->m_accountInfo = account;
    second->m_dBalance = 200.0;
    script({part({first, second})});
    kvi::KvError error;
    kvi::CAccountDetail funds = api().reqAccountDetailSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_DOUBLE_EQ(funds.m_dBalance, 100.0);
    EXPECT_EQ(funds.m_nProductId, 9);
    EXPECT_STREQ(funds.m_strProductName, "产品九");
    EXPECT_STREQ(funds.m_strTradingDate, "20261217");
    EXPECT_NE(funds.m_dFetchBalance, 42.0);  // a stock account keeps its fetchable balance

    // Found through the account id: the product lookup uses the caller's (empty) key.
    funds = api().reqAccountDetailSync("880001", error, "");
    EXPECT_EQ(funds.m_nProductId, 0);
    EXPECT_STREQ(funds.m_strProductName, "");

    script({part({})});
    funds = api().reqAccountDetailSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(funds.m_strAccountID, "");
}

// Refusals before anything is sent, one row per operation and case.
TEST_F(QuerySyncTest, RefusalsFillTheErrorAndSendNothing) {
    start();
    struct Row {
        const char* name;
        std::function<size_t(kvi::KvError&)> call;
        int notFoundId;
        const char* notFoundText;
    };
    auto& a = api();
    const char* nobody = "nobody";
    const std::vector<Row> rows = {
        {"funds",
         [&](kvi::KvError& e) {
             return a.reqAccountDetailSync(nobody, e, nobody).m_strAccountID[0] ? 1u : 0u;
         },
         -1, "queryData accountDetail failure, 未找到账号 "},
        {"orders", [&](kvi::KvError& e) { return a.reqOrderDetailSync(nobody, e, nobody).size(); },
         200004, "未找到账号 "},
        {"deals", [&](kvi::KvError& e) { return a.reqDealDetailSync(nobody, e, nobody).size(); },
         200004, "未找到账号 "},
        {"positions",
         [&](kvi::KvError& e) { return a.reqPositionDetailSync(nobody, e, nobody).size(); }, -1,
         "reqPositionDetailSync failure,未找到账号 "},
        {"statics",
         [&](kvi::KvError& e) { return a.reqPositionStaticsSync(nobody, e, nobody).size(); }, -1,
         "reqPositionStaticsSync failure,未找到账号 "},
        {"initial",
         [&](kvi::KvError& e) { return a.reqInitialPositionStaticsSync(nobody, e, nobody).size(); },
         -1, "queryData accountDetail failure,未找到账号 "},
        {"futures",
         [&](kvi::KvError& e) { return a.reqFuturePositionStaticsSync(nobody, e, nobody).size(); },
         -1, "queryData accountDetail failure,未找到账号 "},
        {"credit",
         [&](kvi::KvError& e) {
             return a.reqCreditDetailSync(nobody, e, nobody).m_strAccountID[0] ? 1u : 0u;
         },
         -1, "reqCreditDetailSync failure, 未找到账号 "},
    };
    const int before = server().requestCount("queryData");
    for (const Row& row : rows) {
        kvi::KvError error;
        EXPECT_EQ(row.call(error), 0u) << row.name;
        EXPECT_EQ(error.errorID(), row.notFoundId) << row.name;
        EXPECT_STREQ(error.errorMsg(), row.notFoundText) << row.name;
    }
    // Not logged in (status 2): 300000 from every one, nothing sent.
    {
        std::lock_guard<std::mutex> lock(a.m_loginStatusMutex);
        a.m_mapAccountLoginStatus[account->getKey()] = 2;
        a.m_mapAccountLoginStatus[key] = 2;
    }
    kvi::KvError error;
    EXPECT_TRUE(a.reqOrderDetailSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_STREQ(error.errorMsg(), "查询账号未登录成功并且不处于休市状态");
    error = kvi::KvError();
    EXPECT_TRUE(a.reqPositionDetailSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_EQ(server().requestCount("queryData"), before);

    // Without a callback object: -1 "callback is null", except the initial statistics.
    a.setCallback(nullptr);
    {
        std::lock_guard<std::mutex> lock(a.m_loginStatusMutex);
        a.m_mapAccountLoginStatus[account->getKey()] = 0;
        a.m_mapAccountLoginStatus[key] = 0;
    }
    error = kvi::KvError();
    a.reqDealDetailSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), -1);
    EXPECT_STREQ(error.errorMsg(), "callback is null");
    error = kvi::KvError();
    a.reqInitialPositionStaticsSync("880001", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0);
    a.setCallback(&host);
}

TEST_F(QuerySyncTest, ServerErrorIsReportedWithItsIdAndText) {
    start();
    server().setHandler("queryData", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << BSON("ErrorID" << 300077 << "ErrorMsg"
                                                             << "查询失败")));
        return reply;
    });
    kvi::KvError error;
    EXPECT_TRUE(api().reqDealDetailSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 300077);
    EXPECT_STREQ(error.errorMsg(), "查询失败");
    error = kvi::KvError();
    EXPECT_TRUE(api().reqFuturePositionStaticsSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 300077);
}

TEST_F(QuerySyncTest, NoAnswerEndsWithTheTimeOutInBothForms) {
    start(1);
    server().setHandler("queryData", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.answer = false;
        return reply;
    });
    const auto begin = std::chrono::steady_clock::now();
    kvi::KvError error;
    EXPECT_TRUE(api().reqOrderDetailSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 200003);
    EXPECT_STREQ(error.errorMsg(), "超时");
    error = kvi::KvError();
    EXPECT_TRUE(api().reqPositionStaticsSync("880001", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 200003);
    // Both ended by the request time-out, long before the callers' own bound.
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::seconds(api().blockingWaitSeconds()));
}

TEST_F(QuerySyncTest, CallbackClearedWhileWaitingStillReturnsTheAnswer) {
    start();
    script({part({order(account, 5)})});
    server().setDelay("queryData", 300);
    const int before = server().requestCount("queryData");
    auto waiting = std::async(std::launch::async, [&] {
        kvi::KvError error;
        auto orders = api().reqOrderDetailSync("880001", error, key.c_str());
        return std::make_pair(error.errorID(), orders.size());
    });
    ASSERT_TRUE(server().waitForRequests("queryData", before + 1));
    api().setCallback(nullptr);
    ASSERT_TRUE(testsupport::ready(waiting));
    const auto result = waiting.get();
    EXPECT_EQ(result.first, 0);
    EXPECT_EQ(result.second, 1u);
    api().setCallback(&host);
}

// Two parts that announce more to come, then either nothing more (the time-out between parts
// ends the wait) or the connection goes; one row per blocking road and break.
TEST_F(QuerySyncTest, AnswerBrokenOffMidStreamEndsWithAnErrorAndNoRecords) {
    struct Row {
        const char* what;
        bool connectionLost;
        int requestTimeoutSecond;
        std::function<size_t(kvi::KvTraderApiImplement&, const std::string&, kvi::KvError&)> call;
    };
    const auto positions = [](kvi::KvTraderApiImplement& a, const std::string& k, kvi::KvError& e) {
        return a.reqPositionDetailSync("880001", e, k.c_str()).size();
    };
    const auto orders = [](kvi::KvTraderApiImplement& a, const std::string& k, kvi::KvError& e) {
        return a.reqOrderDetailSync("880001", e, k.c_str()).size();
    };
    const std::vector<Row> rows = {
        {"blocking call, stream stops", false, 1, positions},
        {"blocking call, connection lost", true, 5, positions},
        {"promised answer, stream stops", false, 1, orders},
        {"promised answer, connection lost", true, 5, orders},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start(row.requestTimeoutSecond);
        std::vector<qzservice::IDataPtr> first;
        std::vector<qzservice::IDataPtr> second;
        for (int i = 0; i < 100; ++i) {
            first.push_back(position(account, i));
            second.push_back(position(account, 100 + i));
        }
        const std::vector<bson::BSONObj> parts = {part(first, 0), part(second, 0)};
        // The message pushed behind the parts tells that both have reached the client.
        server().setHandler("queryData", [parts](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.parts = parts;
            reply.pushes.push_back(sim::SimPush{"pushMsg", BSON("msg"
                                                                << "parts sent")});
            return reply;
        });
        auto partsArrived = std::make_shared<std::atomic<bool>>(false);
        boost::signals2::scoped_connection watch =
            api().m_sigPushMsg.connect([partsArrived](std::string) { *partsArrived = true; });
        const auto begin = std::chrono::steady_clock::now();
        auto waiting = std::async(std::launch::async, [&] {
            kvi::KvError error(0, "");
            const size_t n = row.call(api(), key, error);
            return std::make_pair(error, n);
        });
        ASSERT_TRUE(waitFor([&] { return partsArrived->load(); }));
        if (row.connectionLost) {
            server().stop();
        }
        ASSERT_TRUE(testsupport::ready(
            waiting, std::chrono::seconds(api().blockingWaitSeconds()) + testsupport::kPatience));
        const std::pair<kvi::KvError, size_t> result = waiting.get();
        EXPECT_NE(result.first.errorID(), 0);
        if (!row.connectionLost) {
            EXPECT_EQ(result.first.errorID(), 200003);
        }
        EXPECT_EQ(result.second, 0u);
        // Ended by the time-out between parts or the lost connection, not the caller's bound.
        EXPECT_LT(std::chrono::steady_clock::now() - begin,
                  std::chrono::seconds(api().blockingWaitSeconds()));
        watch.disconnect();
        session.reset();
    }
}

}  // namespace
