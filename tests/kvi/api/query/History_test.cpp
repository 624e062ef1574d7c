// History queries against the simulated server: orders, deals and position statistics of one
// account over a date range, asked in pages of 10000 and delivered once (per record or in one
// batch), the blocking forms, the local failures that travel the road of a server answer, and
// the remark and securities-account fills.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

const char* const kDay = "20261217";

// One host callback as it arrived.
struct Call {
    std::string name;  // "order", "orderKey", "orderBatch", "orderBatchKey", "deal"...
    std::string accountID;
    int requestId = 0;
    std::string accountKey;  // twins only
    bool hasRecord = false;
    std::vector<int> orderIds;  // order id of the record, or of each batch record
    std::string remark;
    std::string secuAccount;
    std::string date;
    bool last = false;
    int errorId = 0;
    std::string errorMsg;
    bool onCallbackStrand = false;
};

struct Host : kvi::KvTraderApiCallback, testsupport::Recorder<Call> {
    kvi::KvTraderApiImplement* api = nullptr;

    bool strand() { return api && testsupport::runningIn(api->m_pCallbackStrand); }
    template <class T>
    void single(const char* name, const char* id, int req, const char* key, const T* r, bool last,
                const kvi::KvError& e, const char* date) {
        Call c;
        c.name = name;
        c.accountID = id;
        c.requestId = req;
        c.accountKey = key ? key : "";
        c.hasRecord = r != nullptr;
        if (r) {
            c.orderIds.push_back(r->m_nCommandID);
            c.remark = r->m_strRemark;
            c.secuAccount = r->m_strSecuAccount;
            c.date = date;
        }
        c.last = last;
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        c.onCallbackStrand = strand();
        add(c);
    }
    template <class T>
    void batch(const char* name, const char* id, int req, const char* key, std::vector<T>* v,
               bool last, const kvi::KvError& e) {
        Call c;
        c.name = name;
        c.accountID = id;
        c.requestId = req;
        c.accountKey = key ? key : "";
        for (const T& r : *v) {
            c.orderIds.push_back(r.m_nCommandID);
        }
        c.last = last;
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        c.onCallbackStrand = strand();
        add(c);
    }
    void onReqHistoryOrderDetail(const char* id, int req, const kvi::COrderDetail* r, bool last,
                                 const kvi::KvError& e) override {
        single("order", id, req, nullptr, r, last, e, r ? r->m_strInsertDate : "");
    }
    void onReqHistoryOrderDetailWithAccKey(const char* id, int req, const char* key,
                                           const kvi::COrderDetail* r, bool last,
                                           const kvi::KvError& e) override {
        single("orderKey", id, req, key, r, last, e, r ? r->m_strInsertDate : "");
    }
    void onBatchReqHistoryOrderDetail(const char* id, int req, std::vector<kvi::COrderDetail>* v,
                                      bool last, const kvi::KvError& e) override {
        batch("orderBatch", id, req, nullptr, v, last, e);
    }
    void onBatchReqHistoryOrderDetailWithAccKey(const char* id, int req, const char* key,
                                                std::vector<kvi::COrderDetail>* v, bool last,
                                                const kvi::KvError& e) override {
        batch("orderBatchKey", id, req, key, v, last, e);
    }
    void onReqHistoryDealDetail(const char* id, int req, const kvi::CDealDetail* r, bool last,
                                const kvi::KvError& e) override {
        single("deal", id, req, nullptr, r, last, e, r ? r->m_strTradeDate : "");
    }
    void onReqHistoryDealDetailWithAccKey(const char* id, int req, const char* key,
                                          const kvi::CDealDetail* r, bool last,
                                          const kvi::KvError& e) override {
        single("dealKey", id, req, key, r, last, e, r ? r->m_strTradeDate : "");
    }
    void onBatchReqHistoryDealDetail(const char* id, int req, std::vector<kvi::CDealDetail>* v,
                                     bool last, const kvi::KvError& e) override {
        batch("dealBatch", id, req, nullptr, v, last, e);
    }
    void onReqHistoryPositionStatics(const char* id, int req, const kvi::CPositionStatics* r,
                                     bool last, const kvi::KvError& e) override {
        Call c;
        c.name = "position";
        c.accountID = id;
        c.requestId = req;
        c.hasRecord = r != nullptr;
        if (r) {
            c.secuAccount = r->m_strSecuAccount;
        }
        c.last = last;
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        c.onCallbackStrand = strand();
        add(c);
    }
    void onBatchReqHistoryPositionStaticsWithAccKey(const char* id, int req, const char* key,
                                                    std::vector<kvi::CPositionStatics>* v,
                                                    bool last, const kvi::KvError& e) override {
        Call c;
        c.name = "positionBatchKey";
        c.accountID = id;
        c.requestId = req;
        c.accountKey = key;
        c.orderIds.assign(v->size(), 0);
        c.last = last;
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        add(c);
    }
};

std::string settings(bool batch, int requestTimeoutSecond) {
    std::string s = testsupport::defaultApiSettings();
    if (batch) {
        s.insert(s.find("[threadPools]"), "isBatchCallback = 1\n");
    }
    const std::string from = testsupport::kRequestTimeoutLine;
    s.replace(s.find(from), from.size(),
              "requestTimeoutSecond = " + std::to_string(requestTimeoutSecond));
    return s;
}

// A page of order records in the first record encoding with only the members the tests read,
// so that a page of 10000 stays small; order ids count from `first`.
bson::BSONObj orderPage(int first, int n) {
    bson::BSONObjBuilder b;
    b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                     << ""));
    bson::BSONArrayBuilder list(b.subarrayStart("resp"));
    for (int i = 0; i < n; ++i) {
        list.append(BSON("_typeId"
                         << 542 << "m_strExchangeID"
                         << "SH"
                         << "m_strInsertDate"
                         << "2026-12-16"
                         << "m_kvTag"
                         << BSON("_typeId" << 538 << "m_nCommandID" << first + i << "m_strRemark"
                                           << "r"
                                           << "999999"
                                           << "")
                         << "999999"
                         << ""));
    }
    list.done();
    b.append("dataCount", n);
    return b.obj();
}

bson::BSONObj page(const std::vector<qzservice::IDataPtr>& records) {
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
    b.append("dataCount", static_cast<int>(records.size()));
    return b.obj();
}

class HistoryTest : public ::testing::Test {
  protected:
    void start(bool batch = false, int requestTimeoutSecond = testsupport::kRequestTimeoutSecond) {
        session.reset(new testsupport::ApiSession(
            &host, sim::defaultSimData(), settings(batch, testsupport::kRequestTimeoutSecond)));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = session->apiPtr();
        ASSERT_EQ(session->login().errorID(), 0);
        // Answered requests (the login among them) keep the generous time-out.
        testsupport::setRequestTimeout(api(), requestTimeoutSecond);
        {
            std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
            ASSERT_FALSE(api().m_mapAccountInfo.empty());
            key = api().m_mapAccountInfo.begin()->first;
            account = api().m_mapAccountInfo.begin()->second;
            api().m_strTradeDay = kDay;
        }
        // The account's own login is not awaited by the login: wait for its status push.
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            return api().m_mapAccountLoginStatus.count(key) != 0;
        }));
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }

    // Scripts "queryDataServer": the page sizes in order, then error `failAt` (1-based page).
    void scriptPages(std::vector<int> sizes, int failAt = 0) {
        auto limits = limitsSeen;
        server().setHandler("queryDataServer", [sizes, failAt, limits](const sim::SimRequest& r) {
            auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
            sim::SimReply reply;
            if (!req) {
                reply.parts.push_back(BSON("error" << BSON("ErrorID" << 1 << "ErrorMsg"
                                                                     << "bad")));
                return reply;
            }
            size_t index;
            {
                std::lock_guard<std::mutex> lock(limits->first);
                limits->second.push_back(req->m_startLimit);
                index = limits->second.size();
            }
            if (static_cast<int>(index) == failAt) {
                reply.parts.push_back(BSON("error" << BSON("ErrorID" << 300010 << "ErrorMsg"
                                                                     << "第三页失败")));
                return reply;
            }
            const int n = index <= sizes.size() ? sizes[index - 1] : 0;
            reply.parts.push_back(orderPage(req->m_startLimit, n));
            return reply;
        });
    }
    // "queryDataServer" is received and never answered.
    void silence() {
        server().setHandler("queryDataServer", [](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.answer = false;
            return reply;
        });
    }
    std::vector<int> limits() {
        std::lock_guard<std::mutex> lock(limitsSeen->first);
        return limitsSeen->second;
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
    std::string key;
    qzservice::CAccountInfoPtr account;
    std::shared_ptr<std::pair<std::mutex, std::vector<int>>> limitsSeen =
        std::make_shared<std::pair<std::mutex, std::vector<int>>>();
};

TEST_F(HistoryTest, RequestRecordCarriesTypeDatesAndPage) {
    start();
    scriptPages({2});
    api().reqHistoryOrderDetail("880001", "20261201", "20261216", 5, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 4; }));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryDataServer", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 542);
    EXPECT_EQ(req->m_startDate, "20261201");
    EXPECT_EQ(req->m_endDate, "20261216");
    EXPECT_EQ(req->m_startLimit, 0);
    EXPECT_EQ(req->m_nCount, 10000);
    ASSERT_TRUE(req->account);
    EXPECT_EQ(req->account->m_strAccountID, "880001");

    // Plain callback then its twin, per record; only the second record flagged last.
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 4u);
    const char* names[] = {"order", "orderKey", "order", "orderKey"};
    const bool lasts[] = {false, false, true, true};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].name, names[i]) << i;
        EXPECT_EQ(calls[i].last, lasts[i]) << i;
        EXPECT_EQ(calls[i].requestId, 5);
        EXPECT_EQ(calls[i].accountID, "880001");
        EXPECT_TRUE(calls[i].onCallbackStrand);
        EXPECT_EQ(calls[i].date, "20261216");  // "2026-12-16" without its dashes
    }
    EXPECT_EQ(calls[1].accountKey, key);
    EXPECT_EQ(calls[0].orderIds, std::vector<int>{0});
    EXPECT_EQ(calls[2].orderIds, std::vector<int>{1});

    api().reqHistoryDealDetail("880001", "20261201", "20261216", 6, key.c_str());
    ASSERT_TRUE(waitFor([&] { return server().requestCount("queryDataServer") >= 2; }));
    ASSERT_TRUE(server().lastRequest("queryDataServer", r));
    req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 544);
}

TEST_F(HistoryTest, PagesOf10000AreCollectedAndDeliveredOnceInOrder) {
    start(true, 30);  // generous: a page can take seconds under a sanitizer on a loaded machine
    scriptPages({10000, 10000, 3});
    api().reqHistoryOrderDetail("880001", kDay, kDay, 8, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(limits(), (std::vector<int>{0, 10000, 20000}));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "orderBatch");
    EXPECT_EQ(calls[1].name, "orderBatchKey");
    EXPECT_TRUE(calls[0].last);
    ASSERT_EQ(calls[0].orderIds.size(), 20003u);
    for (int i = 0; i < 20003; ++i) {
        ASSERT_EQ(calls[0].orderIds[i], i);
    }
}

TEST_F(HistoryTest, ExactlyFullLastPageAsksOnceMoreAndTheEmptyPageEnds) {
    start(true);
    scriptPages({10000, 0});
    api().reqHistoryOrderDetail("880001", kDay, kDay, 8, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(limits(), (std::vector<int>{0, 10000}));
    EXPECT_EQ(host.snapshot()[0].orderIds.size(), 10000u);
    EXPECT_TRUE(host.snapshot()[0].last);
    EXPECT_EQ(server().requestCount("queryDataServer"), 2);
}

TEST_F(HistoryTest, DealsInOneBatchWithTheirTwin) {
    start(true);
    scriptPages({10000, 0});
    api().reqHistoryDealDetail("880001", kDay, kDay, 12, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(limits(), (std::vector<int>{0, 10000}));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 1u);  // the twin is not recorded by this host
    EXPECT_EQ(calls[0].name, "dealBatch");
    EXPECT_EQ(calls[0].orderIds.size(), 10000u);
    EXPECT_TRUE(calls[0].last);
}

TEST_F(HistoryTest, ShortFirstPageEndsAfterOneRequest) {
    start();
    scriptPages({9999});
    api().reqHistoryOrderDetail("880001", kDay, kDay, 3, key.c_str());
    ASSERT_TRUE(
        waitFor([&] { return host.count() >= 2 * 9999; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(server().requestCount("queryDataServer"), 1);
    const std::vector<Call> calls = host.snapshot();
    int lasts = 0;
    for (const Call& c : calls) {
        lasts += c.last ? 1 : 0;
    }
    EXPECT_EQ(lasts, 2);  // the last record, plain and twin
    EXPECT_TRUE(calls.back().last);
    EXPECT_EQ(calls.back().orderIds, std::vector<int>{9998});
}

TEST_F(HistoryTest, EmptyAnswerGivesOneCallbackPerForm) {
    start();
    scriptPages({0});
    api().reqHistoryOrderDetail("880001", kDay, kDay, 4, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_TRUE(calls[0].last);
    EXPECT_EQ(calls[0].errorId, 0);
    EXPECT_EQ(calls[1].name, "orderKey");
}

TEST_F(HistoryTest, ErrorOnTheThirdPageDeliversOnlyTheError) {
    start(true);
    scriptPages({10000, 10000}, 3);
    api().reqHistoryOrderDetail("880001", kDay, kDay, 11, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }, std::chrono::milliseconds(20000)));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].orderIds.empty());
    EXPECT_TRUE(calls[0].last);
    EXPECT_EQ(calls[0].errorId, 300010);
    EXPECT_EQ(calls[0].errorMsg, "第三页失败");
}

struct LocalFailure {
    const char* what;
    const char* accountID;
    bool badKey;
    int loginStatus;  // -1: no entry; -2: leave as logged in
    const char* start;
    const char* end;
    int asyncId;
    const char* asyncText;
    int orderSyncId;
    const char* orderSyncText;
    const char* dealSyncText;
};

TEST_F(HistoryTest, LocalFailuresTravelTheAnswerRoad) {
    start();
    scriptPages({1, 1});
    const LocalFailure table[] = {
        {"unknown account", "999", true, -2, kDay, kDay, 200004, "未找到账号 ", -1,
         "queryData accountDetail failure,未找到账号 ",
         "queryData accountDetail failure,未找到账号 "},
        {"no login entry", "880001", false, -1, kDay, kDay, 300000, "查询账号未登录", 300000,
         "查询账号未登录", "查询账号未登录"},
        {"logged out", "880001", false, 1, kDay, kDay, 300000,
         "查询账号未登录成功并且不处于休市状态", 300000, "查询账号未登录成功并且不处于休市状态",
         "查询账号未登录成功并且不处于休市状态"},
        {"empty end date", "880001", false, -2, kDay, "", 200006, "起始日期为空", 200006,
         "起始日期为空", "起始日期/结束日期为空"},
        {"null start date", "880001", false, -2, nullptr, kDay, 200006, "起始日期为空", 200006,
         "起始日期为空", "起始日期/结束日期为空"},
    };
    int request = 100;
    for (const LocalFailure& row : table) {
        SCOPED_TRACE(row.what);
        {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            if (row.loginStatus == -1) {
                api().m_mapAccountLoginStatus.erase(key);
            } else if (row.loginStatus >= 0) {
                api().m_mapAccountLoginStatus[key] = row.loginStatus;
            } else {
                api().m_mapAccountLoginStatus[key] = 0;
            }
        }
        const std::string k = row.badKey ? "nokey" : key;
        const size_t before = host.count();
        api().reqHistoryOrderDetail(row.accountID, row.start, row.end, ++request, k.c_str());
        ASSERT_TRUE(waitFor([&] { return host.count() >= before + 2; }));
        const Call c = host.snapshot()[before];
        EXPECT_EQ(c.requestId, request);
        EXPECT_FALSE(c.hasRecord);
        EXPECT_TRUE(c.last);
        EXPECT_EQ(c.errorId, row.asyncId);
        EXPECT_EQ(c.errorMsg, row.asyncText);
        EXPECT_TRUE(c.onCallbackStrand);

        kvi::KvError error;
        EXPECT_TRUE(
            api()
                .reqHistoryOrderDetailSync(row.accountID, row.start, row.end, error, k.c_str())
                .empty());
        EXPECT_EQ(error.errorID(), row.orderSyncId);
        EXPECT_STREQ(error.errorMsg(), row.orderSyncText);
        kvi::KvError dealError;
        EXPECT_TRUE(
            api()
                .reqHistoryDealDetailSync(row.accountID, row.start, row.end, dealError, k.c_str())
                .empty());
        EXPECT_STREQ(dealError.errorMsg(), row.dealSyncText);
    }
    EXPECT_EQ(server().requestCount("queryDataServer"), 0);

    // Market closed (6) passes, and so does anything while the login-sync flag is set.
    {
        std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
        api().m_mapAccountLoginStatus[key] = 6;
    }
    kvi::KvError error;
    EXPECT_EQ(api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str()).size(), 1u)
        << error.errorMsg();
    EXPECT_EQ(error.errorID(), 0);
    {
        std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
        api().m_mapAccountLoginStatus[key] = 1;
    }
    {
        boost::unique_lock<boost::shared_mutex> lock(api().m_loginSyncMutex);
        api().m_bLoginSyncStatus = true;
    }
    EXPECT_EQ(api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str()).size(), 1u);
}

TEST_F(HistoryTest, AccountIdResolvesTheKeyAndCallbacksCarryIt) {
    start();
    scriptPages({1});
    api().reqHistoryDealDetail("880001", kDay, kDay, 21, "");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<Call> calls = host.snapshot();
    EXPECT_EQ(calls[1].name, "dealKey");
    EXPECT_EQ(calls[1].accountKey, key);
    EXPECT_EQ(calls[0].errorId, 0);
}

TEST_F(HistoryTest, BlockingFormsReturnRecordsAndAlwaysWriteTheError) {
    start();
    scriptPages({10000, 2});
    kvi::KvError error(77, "old");
    const std::vector<kvi::COrderDetail> records =
        api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str());
    ASSERT_EQ(records.size(), 10002u);
    EXPECT_EQ(records.front().m_nCommandID, 0);
    EXPECT_EQ(records.back().m_nCommandID, 10001);
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_STREQ(error.errorMsg(), "");
    EXPECT_EQ(host.count(), 0u);  // no callback for a blocking call

    server().setError("queryDataServer", 200003, "请求超时", true);
    const std::vector<kvi::CDealDetail> deals =
        api().reqHistoryDealDetailSync("880001", kDay, kDay, error, key.c_str());
    EXPECT_TRUE(deals.empty());
    EXPECT_EQ(error.errorID(), 200003);
    EXPECT_STREQ(error.errorMsg(), "请求超时");
}

TEST_F(HistoryTest, RemarkAndSecuritiesAccountFills) {
    start();
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_orderMapsMutex);
        api().m_mapCmdLog[1] = "本地备注";
        api().m_mapCmdLog[2] = "本地备注";
        api().m_mapCmdLog[3] = "本地备注";
        api().m_mapCmdLog[4] = std::string(200, 'x');
        api().m_mapCmdLog[5] = "本地备注";
    }
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_mutexData);
        api().m_mapSecuAccountByKey[key][12345] = "B000000001";
        api().m_mapSecuAccountByMarket[key]["SH"] = {"A000000001"};
        api().m_mapSecuAccountByMarket[key]["SZ"] = {"0000000001", "0000000002"};
    }
    struct Row {
        const char* date;
        const char* remark;
        int orderId;
        const char* exchange;
        long long secu;
        std::string wantRemark;
        std::string wantSecu;
    };
    const std::vector<Row> rows = {
        {"2026-12-17", "-", 1, "SH", 0, "本地备注", "A000000001"},
        {"20261217", "", 2, "SH", 12345, "本地备注", "B000000001"},
        {"20261217", "--", 3, "SZ", 0, "--", ""},
        {"20261217", "", 4, "SZ", 12345, std::string(127, 'x'), "B000000001"},
        {"20261216", "-", 5, "SH", 0, "-", "A000000001"},
        {"20261217", "", 6, "SH", 0, "", "A000000001"},
    };
    auto acc = account;
    server().setHandler("queryDataServer", [rows, acc](const sim::SimRequest&) {
        std::vector<qzservice::IDataPtr> records;
        for (const Row& row : rows) {
            auto d = boost::make_shared<qzservice::COrderDetail>();
            d->m_accountInfo = acc;
            d->m_strExchangeID = row.exchange;
            d->m_strInsertDate = row.date;
            d->m_nSecuAccount = row.secu;
            auto tag = boost::make_shared<qzservice::CKvOrderTag>();
            tag->m_nCommandID = row.orderId;
            tag->m_strRemark = row.remark;
            d->m_kvTag = tag;
            records.push_back(d);
        }
        sim::SimReply reply;
        reply.parts.push_back(page(records));
        return reply;
    });
    kvi::KvError error;
    const std::vector<kvi::COrderDetail> out =
        api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str());
    ASSERT_EQ(out.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].m_strRemark, rows[i].wantRemark);
        EXPECT_EQ(out[i].m_strSecuAccount, rows[i].wantSecu);
    }
}

TEST_F(HistoryTest, PositionStatisticsAskForOneDay) {
    start(true);
    api().reqHistoryPositionStatics("880001", "20261216", "20261217", 31, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    Call c = host.snapshot()[0];
    EXPECT_EQ(c.name, "positionBatchKey");
    EXPECT_EQ(c.errorId, 200006);
    EXPECT_EQ(c.errorMsg, "起始日期为空或不等");
    EXPECT_TRUE(c.last);
    EXPECT_EQ(server().requestCount("queryDataServer"), 0);

    // Empty key: the account id finds the account, the twin carries its own key.
    server().setHandler("queryDataServer", [](const sim::SimRequest& r) {
        auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
        std::vector<qzservice::IDataPtr> records;
        if (req && req->metaType == 547 && req->m_startLimit == 0) {
            for (int i = 0; i < 3; ++i) {
                auto p = boost::make_shared<qzservice::CPositionStatics>();
                p->m_accountInfo = req->account;
                records.push_back(p);
            }
        }
        sim::SimReply reply;
        reply.parts.push_back(page(records));
        return reply;
    });
    api().reqHistoryPositionStatics("880001", kDay, kDay, 32, "");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    c = host.snapshot()[1];
    EXPECT_EQ(c.requestId, 32);
    EXPECT_EQ(c.accountKey, key);
    EXPECT_EQ(c.orderIds.size(), 3u);
    EXPECT_EQ(c.errorId, 0);

    kvi::KvError error(5, "stale");
    EXPECT_EQ(api().reqHistoryPositionStaticsSync("880001", kDay, kDay, error, key.c_str()).size(),
              3u);
    EXPECT_EQ(error.errorID(), 0);  // a success never reports an earlier failure
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryDataServer", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->m_nCount, 50000);
    EXPECT_TRUE(
        api().reqHistoryPositionStaticsSync("880001", kDay, "x", error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 200006);
    EXPECT_STREQ(error.errorMsg(), "起始日期为空");

    const std::vector<kvi::CPositionStatics> byProduct =
        api().reqHistoryPositionStaticsSyncWithProductId(kDay, kDay, error, 1);
    EXPECT_EQ(byProduct.size(), 3u);
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_TRUE(api().reqHistoryPositionStaticsSyncWithProductId(kDay, kDay, error, 99).empty());
    EXPECT_EQ(error.errorID(), -1);
    EXPECT_STREQ(error.errorMsg(),
                 "reqHistoryPositionStaticsSyncWithProductId failure, 未找到产品所属账号");
    EXPECT_TRUE(api().reqHistoryPositionStaticsSyncWithProductId(kDay, "", error, 1).empty());
    EXPECT_EQ(error.errorID(), 200006);
    EXPECT_STREQ(error.errorMsg(), "开始日期或者结束日期为空, 或者开始日期结束日期不相等");
}

TEST_F(HistoryTest, AccountDetailsOverARangeFromTheSimulator) {
    start();
    kvi::KvError error;
    const std::vector<kvi::CAccountDetail> details =
        api().reqHistoryAccountDetailSync("880001", "20261201", "20261217", error, key.c_str());
    EXPECT_EQ(error.errorID(), 0) << error.errorMsg();
    ASSERT_EQ(details.size(), 1u);
    EXPECT_DOUBLE_EQ(details[0].m_dAvailable, server().available("880001"));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryDataServer", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 543);
    EXPECT_EQ(req->m_startDate, "20261201");
    EXPECT_EQ(req->m_endDate, "20261217");
}

TEST_F(HistoryTest, BlockingCallerIsAnsweredWhenTheCallbackObjectIsCleared) {
    start();
    // The page is held back until the callback object is gone.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    server().setHandler("queryDataServer", [released](const sim::SimRequest& r) {
        released.wait();
        auto req = boost::dynamic_pointer_cast<qzservice::CItsmQueryDataReq>(r.record);
        sim::SimReply reply;
        reply.parts.push_back(orderPage(req ? req->m_startLimit : 0, 1));
        return reply;
    });
    const int before = server().requestCount("queryDataServer");
    auto waiting = std::async(std::launch::async, [&] {
        kvi::KvError error(0, "");
        const size_t n =
            api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str()).size();
        return std::make_pair(error.errorID(), n);
    });
    const bool asked = server().waitForRequests("queryDataServer", before + 1);
    api().setCallback(nullptr);
    release->set_value();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(testsupport::ready(waiting));
    EXPECT_EQ(waiting.get(), std::make_pair(0, size_t{1}));
    api().setCallback(&host);
}

TEST_F(HistoryTest, BlockingFormsEndWithTheTimeOutWhenNoPageComes) {
    start(false, 1);
    silence();
    const auto bound = std::chrono::seconds(api().blockingWaitSeconds());
    kvi::KvError error(0, "");
    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 200003);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, bound);
    error = kvi::KvError(0, "");
    begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(api().reqHistoryDealDetailSync("880001", kDay, kDay, error, key.c_str()).empty());
    EXPECT_EQ(error.errorID(), 200003);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, bound);
    EXPECT_EQ(host.count(), 0u);
}

// destroy() closes the road of every reply, the engine's time-out answer included: only the
// caller's own bound ends the wait.
TEST_F(HistoryTest, BlockingCallerWaitingAcrossDestroyReturnsWithTheTimeOut) {
    start(false, 2);
    silence();
    const int before = server().requestCount("queryDataServer");
    auto waiting = std::async(std::launch::async, [&] {
        kvi::KvError error(0, "");
        const size_t n =
            api().reqHistoryOrderDetailSync("880001", kDay, kDay, error, key.c_str()).size();
        return std::make_pair(error, n);
    });
    ASSERT_TRUE(server().waitForRequests("queryDataServer", before + 1));
    api().destroy();
    ASSERT_TRUE(testsupport::ready(
        waiting, std::chrono::seconds(api().blockingWaitSeconds()) + testsupport::kPatience));
    const std::pair<kvi::KvError, size_t> result = waiting.get();
    EXPECT_EQ(result.first.errorID(), 200003);
    EXPECT_STREQ(result.first.errorMsg(), "超时");
    EXPECT_EQ(result.second, 0u);
    EXPECT_EQ(host.count(), 0u);
}

}  // namespace
