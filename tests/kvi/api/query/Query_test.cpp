// Asynchronous account-data queries against the simulated server: per-record and batch
// delivery with the last flag and the account-key twins, empty and failed answers, the
// login-state gate, streamed answers of 10,000 records and answers that break off, the
// answer table by record type, and the securities-account and remark completion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_ExtraStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Call {
    std::string name;
    std::string accountID;
    int requestId = 0;
    std::string accountKey;
    bool hasRecord = false;
    size_t size = 0;  // records of a list callback
    std::vector<int> ids;
    std::string text;  // remark, securities account ... of the one record
    bool last = false;
    int errorId = 0;
    std::string errorMsg;
    bool onCallbackStrand = false;
};

struct Host : kvi::KvTraderApiCallback, testsupport::Recorder<Call> {
    using testsupport::Recorder<Call>::add;
    kvi::KvTraderApiImplement* api = nullptr;

    void add(Call c, const kvi::KvError& e) {
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        c.onCallbackStrand = api && testsupport::runningIn(api->m_pCallbackStrand);
        add(c);
    }
    static Call make(const char* name, const char* id, int req, const char* key, bool last) {
        Call c;
        c.name = name;
        c.accountID = id ? id : "";
        c.requestId = req;
        c.accountKey = key ? key : "";
        c.last = last;
        return c;
    }
    template <class T>
    void one(const char* name, const char* id, int req, const char* key, const T* r, bool last,
             const kvi::KvError& e, std::string text = std::string(), int recordId = 0) {
        Call c = make(name, id, req, key, last);
        c.hasRecord = r != nullptr;
        c.size = r ? 1 : 0;
        if (r) {
            c.text = text;
            c.ids.push_back(recordId);
        }
        add(c, e);
    }
    template <class T>
    void many(const char* name, const char* id, int req, const char* key, std::vector<T>* v,
              bool last, const kvi::KvError& e) {
        Call c = make(name, id, req, key, last);
        c.size = v ? v->size() : 0;
        add(c, e);
    }
    void manyOrders(const char* name, const char* id, int req, const char* key,
                    std::vector<kvi::COrderDetail>* v, bool last, const kvi::KvError& e) {
        Call c = make(name, id, req, key, last);
        c.size = v->size();
        for (const auto& d : *v) {
            c.ids.push_back(d.m_nCommandID);
        }
        add(c, e);
    }

    // Orders and deals.
    void onReqOrderDetail(const char* id, int req, const kvi::COrderDetail* r, bool last,
                          const kvi::KvError& e) override {
        one("order", id, req, nullptr, r, last, e,
            r ? std::string(r->m_strRemark) + "|" + r->m_strCmdLog1 + "|" + r->m_strSecuAccount
              : "",
            r ? r->m_nCommandID : 0);
    }
    void onReqOrderDetailWithAccKey(const char* id, int req, const char* key,
                                    const kvi::COrderDetail* r, bool last,
                                    const kvi::KvError& e) override {
        one("orderKey", id, req, key, r, last, e, "", r ? r->m_nCommandID : 0);
    }
    void onBatchReqOrderDetail(const char* id, int req, std::vector<kvi::COrderDetail>* v,
                               bool last, const kvi::KvError& e) override {
        manyOrders("orderBatch", id, req, nullptr, v, last, e);
    }
    void onBatchReqOrderDetailWithAccKey(const char* id, int req, const char* key,
                                         std::vector<kvi::COrderDetail>* v, bool last,
                                         const kvi::KvError& e) override {
        manyOrders("orderBatchKey", id, req, key, v, last, e);
    }
    void onReqDealDetail(const char* id, int req, const kvi::CDealDetail* r, bool last,
                         const kvi::KvError& e) override {
        one("deal", id, req, nullptr, r, last, e, r ? r->m_strRemark : "");
    }
    void onReqDealDetailWithAccKey(const char* id, int req, const char* key,
                                   const kvi::CDealDetail* r, bool last,
                                   const kvi::KvError& e) override {
        one("dealKey", id, req, key, r, last, e);
    }
    void onBatchReqDealDetail(const char* id, int req, std::vector<kvi::CDealDetail>* v, bool last,
                              const kvi::KvError& e) override {
        many("dealBatch", id, req, nullptr, v, last, e);
    }
    // Account funds.
    void onReqAccountDetail(const char* id, int req, const kvi::CAccountDetail* r, bool last,
                            const kvi::KvError& e) override {
        one("funds", id, req, nullptr, r, last, e,
            r ? std::to_string(r->m_nProductId) + "|" + r->m_strTradingDate + "|" +
                    std::to_string(static_cast<long long>(r->m_dFetchBalance))
              : "");
    }
    void onReqAccountDetailWithAccKey(const char* id, int req, const char* key,
                                      const kvi::CAccountDetail* r, bool last,
                                      const kvi::KvError& e) override {
        one("fundsKey", id, req, key, r, last, e);
    }
    void onBatchReqAccountDetail(const char* id, int req, std::vector<kvi::CAccountDetail>* v,
                                 bool last, const kvi::KvError& e) override {
        many("fundsBatch", id, req, nullptr, v, last, e);
    }
    void onReqCreditAccountDetail(const char* id, int req, const kvi::CCreditAccountDetail* r,
                                  bool last, const kvi::KvError& e) override {
        one("creditFunds", id, req, nullptr, r, last, e);
    }
    void onBatchReqCreditAccountDetail(const char* id, int req,
                                       std::vector<kvi::CCreditAccountDetail>* v, bool last,
                                       const kvi::KvError& e) override {
        many("creditFundsBatch", id, req, nullptr, v, last, e);
    }
    // Positions.
    void onReqPositionDetail(const char* id, int req, const kvi::CPositionDetail* r, bool last,
                             const kvi::KvError& e) override {
        one("position", id, req, nullptr, r, last, e, r ? r->m_strSecuAccount : "");
    }
    void onReqPositionStatics(const char* id, int req, const kvi::CPositionStatics* r, bool last,
                              const kvi::KvError& e) override {
        one("positionStatics", id, req, nullptr, r, last, e, r ? r->m_strSecuAccount : "");
    }
    void onReqFuturePositionStatics(const char* id, int req, const char* key,
                                    std::vector<kvi::CFuturePositionStatics>* v, bool last,
                                    const kvi::KvError& e) override {
        many("futureStatics", id, req, key, v, last, e);
    }
    void onReqInitialPositionStatics(const char* id, int req, const char* key,
                                     std::vector<kvi::CPositionStatics>* v, bool last,
                                     const kvi::KvError& e) override {
        many("initialStatics", id, req, key, v, last, e);
    }
    void onReqStkcompacts(const char* id, int req, const kvi::CStkCompacts* r, bool last,
                          const kvi::KvError& e) override {
        one("stkcompacts", id, req, nullptr, r, last, e);
    }
    void onReqCoveredStockPosition(const char* id, int req, const kvi::CCoveredStockPosition* r,
                                   bool last, const kvi::KvError& e) override {
        one("covered", id, req, nullptr, r, last, e);
    }
    void onReqCInstrumentDetail(const char* id, int req, const kvi::CInstrumentDetail* r, bool last,
                                const kvi::KvError& e) override {
        one("instrument", id, req, nullptr, r, last, e);
    }
    void onReqStkOptCombPositionDetail(const char* id, int req,
                                       const kvi::CStockOptionCombPositionDetail* r, bool last,
                                       const kvi::KvError& e) override {
        one("optComb", id, req, nullptr, r, last, e);
    }
    void onReqReferenceRate(const char* id, int req, const kvi::CReferenceRate* r, bool last,
                            const kvi::KvError& e) override {
        one("referenceRate", id, req, nullptr, r, last, e,
            r ? std::string(r->m_strAccountID) + "|" + r->m_strMarket + "|" + r->m_strExchangeName
              : "");
    }
    void onReqCreditDetail(const char* id, int req, const kvi::CCreditDetail* r, bool last,
                           const kvi::KvError& e) override {
        one("creditDetail", id, req, nullptr, r, last, e);
    }
    void onReqSubscribeInfo(const char* id, int req, const kvi::CSubscribeInfo* r, bool last,
                            const kvi::KvError& e) override {
        one("subscribeInfo", id, req, nullptr, r, last, e);
    }
    void onReqEnquirySubscribeInfo(const char* id, int req, const char* key,
                                   std::vector<kvi::CEnquirySubscribeInfo>* v,
                                   const kvi::KvError& e) override {
        many("enquiry", id, req, key, v, true, e);
    }
    void onReqCreditSloCode(const char* id, int req, const kvi::CCreditSloCode* r, bool last,
                            const kvi::KvError& e) override {
        one("sloCode", id, req, nullptr, r, last, e);
    }
    void onReqCreditSubjects(const char* id, int req, const kvi::CCreditSubjects* r, bool last,
                             const kvi::KvError& e) override {
        one("creditSubjects", id, req, nullptr, r, last, e);
    }
    void onReqCreditAssure(const char* id, int req, const kvi::CCreditAssure* r, bool last,
                           const kvi::KvError& e) override {
        one("creditAssure", id, req, nullptr, r, last, e);
    }
    void onReqTransferBank(const char* id, int req, const kvi::CQueryBankInfo* r, bool last,
                           const kvi::KvError& e) override {
        one("bank", id, req, nullptr, r, last, e,
            r ? std::string(r->m_strAccountID) + "|" + r->m_strAccountKey : "");
    }
    void onBatchReqTransferBank(const char* id, int req, std::vector<kvi::CQueryBankInfo>* v,
                                bool last, const kvi::KvError& e) override {
        many("bankBatch", id, req, nullptr, v, last, e);
    }
    void onReqComFund(const char* id, int req, const kvi::CStockComFund* r, bool last,
                      const kvi::KvError& e) override {
        one("comFund", id, req, nullptr, r, last, e,
            r ? std::string(r->m_strAccountID) + "|" + r->m_strAccountKey + "|" +
                    std::to_string(static_cast<long long>(r->m_dEnableBalance))
              : "");
    }
    void onReqComPosition(const char* id, int req, const kvi::CStockComPosition* r, bool last,
                          const kvi::KvError& e) override {
        one("comPosition", id, req, nullptr, r, last, e,
            r ? std::string(r->m_strAccountID) + "|" + r->m_strAccountKey : "");
    }
    void onReqSecuAccount(const char* id, int req, const char* key, const kvi::CSecuAccount* r,
                          bool last, const kvi::KvError& e) override {
        one("secuAccount", id, req, key, r, last, e);
    }
    void onBatchReqSecuAccount(const char* id, int req, const char* key,
                               std::vector<kvi::CSecuAccount>* v, bool last,
                               const kvi::KvError& e) override {
        many("secuAccountBatch", id, req, key, v, last, e);
    }
    void onReqExchangeStatus(const char* id, int req, const char* key,
                             std::vector<kvi::CExchangeStatus>* v, const kvi::KvError& e) override {
        many("exchangeStatus", id, req, key, v, true, e);
    }
    // Prices.
    void onReqPriceData(int req, const kvi::CPriceData* r, const kvi::KvError& e) override {
        one("price", "", req, nullptr, r, true, e);
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Call& c : snapshot()) {
            out.push_back(c.name);
        }
        return out;
    }
};

// Answers of 10000 records get a generous request time-out: under a sanitizer on a loaded
// machine a part can take seconds.
std::string settings(bool batch, int requestTimeoutSecond = testsupport::kRequestTimeoutSecond) {
    std::string s = testsupport::defaultApiSettings();
    const std::string from = testsupport::kRequestTimeoutLine;
    s.replace(s.find(from), from.size(),
              "requestTimeoutSecond = " + std::to_string(requestTimeoutSecond));
    if (batch) {
        s.insert(s.find("[threadPools]"), "isBatchCallback = 1\n");
    }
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

qzservice::IDataPtr order(const qzservice::CAccountInfoPtr& account, int id,
                          const std::string& remark) {
    auto d = boost::make_shared<qzservice::COrderDetail>();
    d->m_accountInfo = account;
    d->m_strExchangeID = "SH";
    d->m_strInstrumentID = "600000";
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = id;
    tag->m_strRemark = remark;
    d->m_kvTag = tag;
    return d;
}

std::vector<qzservice::IDataPtr> orders(const qzservice::CAccountInfoPtr& account, int first,
                                        int n) {
    std::vector<qzservice::IDataPtr> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        out.push_back(order(account, first + i, "r"));
    }
    return out;
}

class QueryTest : public ::testing::Test {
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
        }
        // The login-status push after the account login makes the account queryable.
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            return api().m_mapAccountLoginStatus.count(account->getKey()) != 0;
        }));
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }
    void setLoginStatus(int status) {
        std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
        api().m_mapAccountLoginStatus[account->getKey()] = status;
    }
    void scriptQueryData(std::vector<bson::BSONObj> parts) {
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

TEST_F(QueryTest, ThreeOrdersPerRecordThenTwinWithLastOnTheThirdAndTheResolvedKey) {
    start();
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_orderMapsMutex);
        api().m_mapCmdLog[12] = "recorded remark";
        api().m_mapCmdLog1[12] = "recorded second";
    }
    scriptQueryData(
        {part({order(account, 11, "own"), order(account, 12, "-"), order(account, 13, "--")})});
    // No key: the account id finds the account, the twins carry the key found.
    api().reqOrderDetail("880001", 7, "");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 6; }));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryData", r));
    auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->metaType, 542);
    ASSERT_TRUE(req->account);
    EXPECT_EQ(req->account->m_strAccountID, "880001");

    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 6u);
    const char* names[] = {"order", "orderKey", "order", "orderKey", "order", "orderKey"};
    const bool lasts[] = {false, false, false, false, true, true};
    const int ids[] = {11, 11, 12, 12, 13, 13};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].name, names[i]) << i;
        EXPECT_EQ(calls[i].last, lasts[i]) << i;
        ASSERT_TRUE(calls[i].hasRecord) << i;
        EXPECT_EQ(calls[i].ids[0], ids[i]) << i;
        EXPECT_EQ(calls[i].requestId, 7);
        EXPECT_EQ(calls[i].accountID, "880001");
        EXPECT_EQ(calls[i].errorId, 0);
        EXPECT_EQ(calls[i].errorMsg, "");
        EXPECT_TRUE(calls[i].onCallbackStrand);
        if (i % 2 == 1) {
            EXPECT_EQ(calls[i].accountKey, key) << i;
        }
    }
    // Own remark kept, "-" replaced by the recorded one, "--" kept; the stock account's
    // securities account is the holder account of the market.
    EXPECT_EQ(calls[0].text, "own||A000000001");
    EXPECT_EQ(calls[2].text, "recorded remark|recorded second|A000000001");
    EXPECT_EQ(calls[4].text, "--||A000000001");
}

TEST_F(QueryTest, BatchModeGivesOneBatchAndItsTwinFlaggedLast) {
    start(true);
    scriptQueryData({part(orders(account, 1, 3))});
    api().reqOrderDetail("880001", 8, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "orderBatch");
    EXPECT_EQ(calls[1].name, "orderBatchKey");
    EXPECT_EQ(calls[0].ids, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(calls[0].last);
    EXPECT_TRUE(calls[1].last);
    EXPECT_EQ(calls[1].accountKey, key);
}

TEST_F(QueryTest, EmptyAnswerEndsWithOneCallbackPerRecordAndBatchMode) {
    start();
    scriptQueryData({part({})});
    api().reqDealDetail("880001", 9, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "deal");
    EXPECT_EQ(calls[1].name, "dealKey");
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_TRUE(calls[0].last);
    EXPECT_EQ(calls[0].errorId, 0);

    session.reset();
    host.clear();
    start(true);
    scriptQueryData({part({})});
    api().reqPositionDetail("880001", 10, key.c_str());
    api().reqDealDetail("880001", 11, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    calls = host.snapshot();
    // Positions: no batch callback overridden here, so nothing is recorded for them;
    // deals: one empty batch flagged last.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "dealBatch");
    EXPECT_EQ(calls[0].size, 0u);
    EXPECT_TRUE(calls[0].last);
}

TEST_F(QueryTest, ServerErrorInBatchModeArrivesThroughTheSingleRecordCallback) {
    start(true);
    server().setHandler("queryData", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << BSON("ErrorID" << 300123 << "ErrorMsg"
                                                             << "柜台忙")));
        return reply;
    });
    api().reqOrderDetail("880001", 12, key.c_str());
    api().reqPositionStatics("880001", 13, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "order");
    EXPECT_EQ(calls[1].name, "orderKey");
    EXPECT_EQ(calls[2].name, "positionStatics");
    for (const Call& c : calls) {
        EXPECT_FALSE(c.hasRecord);
        EXPECT_TRUE(c.last);
        EXPECT_EQ(c.errorId, 300123);
        EXPECT_EQ(c.errorMsg, "柜台忙");
    }
}

// Login states and the login-sync flag, one row per case.
TEST_F(QueryTest, LoginStateGate) {
    start();
    struct Row {
        int status;  // -1: no status recorded
        bool syncFlag;
        int errorId;
        const char* text;
    };
    const Row rows[] = {
        {-1, false, 300000, "查询账号未登录"},
        {2, false, 300000, "查询账号未登录成功并且不处于休市状态"},
        {1, false, 300000, "查询账号未登录成功并且不处于休市状态"},
        {6, false, 0, ""},
        {0, false, 0, ""},
        {-1, true, 0, ""},
    };
    int requestId = 100;
    for (const Row& row : rows) {
        host.clear();
        {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            api().m_mapAccountLoginStatus.erase(account->getKey());
        }
        if (row.status >= 0) {
            setLoginStatus(row.status);
        }
        {
            boost::unique_lock<boost::shared_mutex> lock(api().m_loginSyncMutex);
            api().m_bLoginSyncStatus = row.syncFlag;
        }
        const int before = server().requestCount("queryData");
        api().reqAccountDetail("880001", ++requestId, "caller-key-ignored");
        ASSERT_TRUE(waitFor([&] { return host.count() >= 2; })) << row.status;
        const std::vector<Call> calls = host.snapshot();
        EXPECT_EQ(calls[0].name, "funds");
        EXPECT_EQ(calls[0].errorId, row.errorId) << row.status << row.syncFlag;
        EXPECT_EQ(calls[0].errorMsg, row.text);
        EXPECT_EQ(calls[0].requestId, requestId);
        if (row.errorId != 0) {
            EXPECT_FALSE(calls[0].hasRecord);
            EXPECT_TRUE(calls[0].last);
            // A refusal sends nothing and the twin carries the caller's own key text.
            EXPECT_EQ(server().requestCount("queryData"), before);
            EXPECT_EQ(calls[1].accountKey, "caller-key-ignored");
        } else {
            EXPECT_TRUE(calls[0].hasRecord);
        }
    }
}

TEST_F(QueryTest, UnknownAccountIsRefusedLocallyWith200004) {
    start();
    api().reqPositionDetail("nobody", 21, "no-such-key");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    const Call c = host.snapshot()[0];
    EXPECT_EQ(c.name, "position");
    EXPECT_EQ(c.errorId, 200004);
    EXPECT_EQ(c.errorMsg, "未找到账号 ");
    EXPECT_TRUE(c.last);
    EXPECT_FALSE(c.hasRecord);
}

TEST_F(QueryTest, TenThousandStreamedRecordsArriveCompleteAndInOrder) {
    start(false, 30);
    std::vector<bson::BSONObj> parts;
    for (int p = 0; p < 100; ++p) {
        parts.push_back(part(orders(account, p * 100, 100), p == 99 ? 1 : 0));
    }
    scriptQueryData(parts);
    api().reqOrderDetail("880001", 30, key.c_str());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 20000; }, std::chrono::seconds(60)));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 20000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(calls[2 * i].ids[0], i);
        ASSERT_EQ(calls[2 * i].last, i == 9999) << i;
    }
}

TEST_F(QueryTest, AnswerBrokenOffMidStreamEndsWithOneErrorAndNoRecords) {
    start(true);
    // Two parts that announce more to come, then the connection goes; the message pushed
    // behind the parts tells that both have reached the client.
    const std::vector<bson::BSONObj> parts = {part(orders(account, 0, 100), 0),
                                              part(orders(account, 100, 100), 0)};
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
    api().reqOrderDetail("880001", 31, key.c_str());
    ASSERT_TRUE(waitFor([&] { return partsArrived->load(); }));
    server().stop();
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "order");
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_TRUE(calls[0].last);
    EXPECT_NE(calls[0].errorId, 0);
}

// Before init there is no strand: every query is answered at once, on the caller's thread,
// once, with the reason it cannot be served. One row per operation.
TEST(QueryBeforeInit, EveryQueryIsAnsweredOnceWithAnError) {
    Host host;
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    api.setCallback(&host);
    // An account the object knows and takes as logged in reaches the missing client.
    auto known = boost::make_shared<qzservice::CAccountInfo>();
    known->m_strAccountID = "880001";
    known->m_nBrokerType = 2;
    const std::string knownKey = known->getKey();
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_accountMapMutex);
        api.m_mapAccountInfo[knownKey] = known;
        api.m_mapAccountAlias[knownKey] = "880001";
    }
    {
        std::lock_guard<std::mutex> lock(api.m_loginStatusMutex);
        api.m_mapAccountLoginStatus[knownKey] = 0;
    }
    struct Row {
        const char* what;
        std::function<void(int)> call;
        std::vector<std::string> names;
        int errorId;
    };
    auto& a = api;
    const char* k = knownKey.c_str();
    const std::vector<Row> rows = {
        {"orders",
         [&](int r) { a.reqOrderDetail("nobody", r, ""); },
         {"order", "orderKey"},
         200004},
        {"deals", [&](int r) { a.reqDealDetail("nobody", r, ""); }, {"deal", "dealKey"}, 200004},
        {"funds",
         [&](int r) { a.reqAccountDetail("nobody", r, ""); },
         {"funds", "fundsKey"},
         200004},
        {"positions", [&](int r) { a.reqPositionDetail("nobody", r, ""); }, {"position"}, 200004},
        {"statistics",
         [&](int r) { a.reqPositionStatics("nobody", r, ""); },
         {"positionStatics"},
         200004},
        {"futures",
         [&](int r) { a.reqFuturePositionStatics("nobody", r, ""); },
         {"futureStatics"},
         200004},
        {"banks", [&](int r) { a.reqTransferBank("nobody", r, ""); }, {"bank"}, 200004},
        {"holders", [&](int r) { a.reqSecuAccount("nobody", r, ""); }, {"secuAccount"}, 200004},
        {"known orders",
         [&](int r) { a.reqOrderDetail("880001", r, k); },
         {"order", "orderKey"},
         200000},
        {"known funds",
         [&](int r) { a.reqAccountDetail("880001", r, k); },
         {"funds", "fundsKey"},
         200000},
        {"known positions",
         [&](int r) { a.reqPositionDetail("880001", r, k); },
         {"position"},
         200000},
        {"price", [&](int r) { a.reqPriceData("SH", "600000", r); }, {"price"}, 200000},
        {"price, unknown market",
         [&](int r) { a.reqPriceData("XX", "600000", r); },
         {"price"},
         200006},
        {"instruments of a market",
         [&](int r) { a.reqPriceDataByMarket("SH", r, 1); },
         {"instrument"},
         200000},
    };
    int requestId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host.clear();
        row.call(++requestId);
        // Answered before the call returned: nothing can come later.
        const std::vector<Call> calls = host.snapshot();
        ASSERT_EQ(calls.size(), row.names.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].name, row.names[i]);
            EXPECT_EQ(calls[i].requestId, requestId);
            EXPECT_FALSE(calls[i].hasRecord);
            EXPECT_TRUE(calls[i].last);
            EXPECT_EQ(calls[i].errorId, row.errorId);
            EXPECT_FALSE(calls[i].errorMsg.empty());
        }
    }
    api.setCallback(nullptr);
}

// ---------------------------------------------------------------------------------------
// The answer table by record type: which callbacks a record of the row's type reaches,
// and where an error goes. Driven through the reply handler itself.

struct TableRow {
    int typeId;
    qzservice::IDataPtr (*make)();
    std::vector<std::string> onData;   // one record, per-record mode
    std::vector<std::string> onError;  // an error answer
};

template <class T>
qzservice::IDataPtr made() {
    return boost::make_shared<T>();
}

qzservice::IDataPtr bankList() {
    auto banks = boost::make_shared<qzservice::QueryTransferBanksResp>();
    banks->value.push_back(boost::make_shared<qzservice::StockQueryTransferBanksResp>());
    return banks;
}

TEST_F(QueryTest, AnswerTableByRecordType) {
    start();
    const std::vector<TableRow> rows = {
        {542, &made<qzservice::COrderDetail>, {"order", "orderKey"}, {"order", "orderKey"}},
        {543, &made<qzservice::CAccountDetail>, {"funds", "fundsKey"}, {"funds", "fundsKey"}},
        {544, &made<qzservice::CDealDetail>, {"deal", "dealKey"}, {"deal", "dealKey"}},
        {545, &made<qzservice::CPositionDetail>, {"position"}, {"position"}},
        {547, &made<qzservice::CPositionStatics>, {"positionStatics"}, {"positionStatics"}},
        {550, &made<qzservice::CInstrumentDetail>, {"instrument"}, {"instrument"}},
        {570, &made<qzservice::CExchangeStatus>, {"exchangeStatus"}, {"exchangeStatus"}},
        {574, &bankList, {"bank"}, {"bank"}},
        {632, &made<qzservice::CLockPosition>, {"covered"}, {"covered"}},
        {636, &made<qzservice::CExchangeRateInfo>, {"referenceRate"}, {"referenceRate"}},
        {723, &made<qzservice::CSecuAccount>, {"secuAccount"}, {"secuAccount"}},
        {850, &made<qzservice::CStkOptCombPositionDetail>, {"optComb"}, {"optComb"}},
        {876, &made<qzservice::CFuturePositionStatics>, {"futureStatics"}, {"futureStatics"}},
        {13901, &made<qzservice::CStkCompacts>, {}, {}},
        {13902, &made<qzservice::CStkCompacts>, {"stkcompacts"}, {"stkcompacts"}},
        {13912, &made<qzservice::CCreditAssure>, {"creditAssure"}, {"creditAssure"}},
        {13913, &made<qzservice::CCreditSubjects>, {"creditSubjects"}, {"creditSubjects"}},
        {13914, &made<qzservice::CCreditSloCode>, {"sloCode"}, {"sloCode"}},
        {16770, &made<qzservice::StockQuerySubscribInfoResp>, {"subscribeInfo"}, {"subscribeInfo"}},
        {16841, &made<qzservice::New3BoardQueryEnquirySubscribInfoResp>, {"enquiry"}, {}},
        {16842, &made<qzservice::CCreditDetail>, {"creditDetail"}, {"creditDetail"}},
        {16857, &made<qzservice::StockQueryComFundResp>, {"comFund"}, {"comFund"}},
        {16859, &made<qzservice::StockQueryComPositionResp>, {"comPosition"}, {"comPosition"}},
        {999999, &made<qzservice::CPositionStatics>, {"initialStatics"}, {"initialStatics"}},
        {4242, &made<qzservice::CPositionStatics>, {}, {}},
    };
    for (const TableRow& row : rows) {
        host.clear();
        api().onReqDatas("880001", row.typeId, row.typeId, key, utils::QZError(0, ""), {row.make()},
                         bson::BSONObj());
        api().onReqDatas("880001", -row.typeId, row.typeId, key, utils::QZError(0, ""),
                         {row.make()},
                         BSON("ErrorID" << 200003 << "ErrorMsg"
                                        << "超时"));
        // A marker call that every row answers, so the two above have run.
        api().onReqDatas("880001", 1, 723, key, utils::QZError(0, ""), {}, bson::BSONObj());
        // Known by its request id: row 723 answers with the marker's own callback.
        ASSERT_TRUE(waitFor([&] {
            for (const Call& c : host.snapshot()) {
                if (c.requestId == 1) {
                    return true;
                }
            }
            return false;
        })) << row.typeId;
        std::vector<std::string> data, error;
        for (const Call& c : host.snapshot()) {
            if (c.requestId == row.typeId) {
                data.push_back(c.name);
                EXPECT_EQ(c.errorId, 0) << row.typeId;
                EXPECT_TRUE(c.last) << row.typeId;
                if (c.name != "exchangeStatus" && c.name != "futureStatics" &&
                    c.name != "initialStatics" && c.name != "enquiry") {
                    EXPECT_TRUE(c.hasRecord) << row.typeId << " " << c.name;
                } else {
                    EXPECT_EQ(c.size, 1u) << row.typeId;
                }
            } else if (c.requestId == -row.typeId) {
                error.push_back(c.name);
                EXPECT_EQ(c.errorId, 200003) << row.typeId;
                EXPECT_EQ(c.errorMsg, "超时") << row.typeId;
                EXPECT_FALSE(c.hasRecord) << row.typeId;
                EXPECT_EQ(c.size, 0u) << row.typeId;
                EXPECT_TRUE(c.last) << row.typeId;
            }
        }
        EXPECT_EQ(data, row.onData) << row.typeId;
        EXPECT_EQ(error, row.onError) << row.typeId;
    }
}

TEST_F(QueryTest, CompletionsOfSingleTypes) {
    start();
    // Reference rate: market code from the name as received, the name itself in GBK.
    auto rate = boost::make_shared<qzservice::CExchangeRateInfo>();
    rate->m_strExchangeName = "沪港通";
    api().onReqDatas("880001", 1, 636, key, utils::QZError(0, ""), {rate}, bson::BSONObj());
    // Fund balance: no converter; the balance and the account texts.
    auto fund = boost::make_shared<qzservice::StockQueryComFundResp>();
    fund->enableBalance = 1234.0;
    api().onReqDatas("880001", 2, 16857, key, utils::QZError(0, ""),
                     {fund, boost::make_shared<qzservice::CPositionStatics>()}, bson::BSONObj());
    // Bank lists: two lists, of two and of no entries; the last entry delivered is last.
    auto two = boost::make_shared<qzservice::QueryTransferBanksResp>();
    two->value.push_back(boost::make_shared<qzservice::StockQueryTransferBanksResp>());
    two->value.push_back(boost::make_shared<qzservice::StockQueryTransferBanksResp>());
    auto none = boost::make_shared<qzservice::QueryTransferBanksResp>();
    api().onReqDatas("880001", 3, 574, key, utils::QZError(0, ""), {two, none}, bson::BSONObj());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 5; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    const std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "referenceRate");
    EXPECT_EQ(calls[0].text, "880001|HGT|\xBB\xA6\xB8\xDB\xCD\xA8");
    EXPECT_EQ(calls[1].text, "880001|" + key + "|1234");
    EXPECT_FALSE(calls[1].last);
    EXPECT_EQ(calls[2].text, "880001|" + key + "|0");  // a record of another type
    EXPECT_TRUE(calls[2].last);
    EXPECT_EQ(calls[3].name, "bank");
    EXPECT_EQ(calls[3].text, "880001|" + key);
    EXPECT_FALSE(calls[3].last);
    EXPECT_TRUE(calls[4].last);
}

TEST_F(QueryTest, AccountFundsOfAFuturesAccountAndUnknownKey) {
    start();
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
        api().m_mapAccountProductId[key] = 77;
    }
    const int brokerType = account->m_nBrokerType;
    account->m_nBrokerType = 1;
    auto ft = boost::make_shared<qzservice::CFtAccountDetail>();
    ft->m_dWithdrawQuota = 4321.0;
    ft->m_strTradingDay = "20261217";
    api().onReqDatas("880001", 1, 543, key, utils::QZError(0, ""), {ft}, bson::BSONObj());
    api().onReqDatas("880001", 2, 543, "unknown-key", utils::QZError(0, ""), {ft}, bson::BSONObj());
    ASSERT_TRUE(waitFor([&] { return host.count() >= 4; }));
    account->m_nBrokerType = brokerType;
    const std::vector<Call> calls = host.snapshot();
    EXPECT_EQ(calls[0].text, "77|20261217|4321");
    EXPECT_TRUE(calls[0].last);
    // An answer for a key the object does not know is the empty answer.
    EXPECT_EQ(calls[2].name, "funds");
    EXPECT_FALSE(calls[2].hasRecord);
    EXPECT_EQ(calls[2].errorId, 0);
    EXPECT_TRUE(calls[2].last);
}

// ---------------------------------------------------------------------------------------
// Securities accounts and the completion of details.

TEST_F(QueryTest, SecuritiesAccountLookupsAndCompletion) {
    start();
    auto secu = [](const char* market, const char* account) {
        auto s = boost::make_shared<qzservice::CSecuAccount>();
        s->m_market = market;
        s->m_secuAccount = account;
        return qzservice::IDataPtr(s);
    };
    const std::string k = "stock-key";
    // Two accounts on SZ, one on SH; a record of another type is skipped.
    api().onReqSecuAccount(k, utils::QZError(0, ""),
                           {secu("SH", "A111"), secu("SZ", "0222"), secu("SZ", "0333"),
                            boost::make_shared<qzservice::CPositionStatics>()},
                           bson::BSONObj());
    // An answer with an error stores nothing.
    api().onReqSecuAccount("failed-key", utils::QZError(300000, "x"), {secu("SH", "A999")},
                           bson::BSONObj());
    EXPECT_EQ(api().getSecuAccount(k, std::string("SH")), "A111");
    EXPECT_EQ(api().getSecuAccount(k, std::string("SZ")), "");  // two: no answer
    EXPECT_EQ(api().getSecuAccount(k, std::string("BJ")), "");
    EXPECT_EQ(api().getSecuAccount("failed-key", std::string("SH")), "");
    const long long key333 = qzservice::CSecuAccount::genHashKey("SZ", "0333", 0);
    EXPECT_EQ(api().getSecuAccount(k, key333), "0333");
    EXPECT_EQ(api().getSecuAccount(k, key333 + 1), "");

    struct Row {
        int brokerType;
        std::string secu;  // as the converter wrote it
        const char* exchange;
        const char* expected;
    };
    const Row rows[] = {
        {2, std::to_string(key333), "SZ", "0333"},  // the number finds it
        {2, "12345", "SH", "A111"},                 // not recorded: the market's only one
        {2, "12345", "SZ", ""},                     // two on the market: nothing
        {2, "", "SH", "A111"},                      // no digits: 0, then the market
        {1, "12345", "SH", "12345"},                // not a stock account: untouched
    };
    for (const Row& row : rows) {
        kvi::CPositionDetail p;
        p.m_nBrokerType = row.brokerType;
        std::snprintf(p.m_strSecuAccount, sizeof(p.m_strSecuAccount), "%s", row.secu.c_str());
        std::snprintf(p.m_strExchangeID, sizeof(p.m_strExchangeID), "%s", row.exchange);
        std::snprintf(p.m_strAccountKey, sizeof(p.m_strAccountKey), "%s", k.c_str());
        api().completeSecuAccount(p);
        EXPECT_STREQ(p.m_strSecuAccount, row.expected) << row.secu << " " << row.exchange;
    }

    // Remarks recorded longer than the field arrive cut to 127 characters.
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_orderMapsMutex);
        api().m_mapCmdLog[55] = std::string(200, 'x');
    }
    kvi::CDealDetail d;
    d.m_nCommandID = 55;
    std::snprintf(d.m_strRemark, sizeof(d.m_strRemark), "-");
    api().completeDetail(d);
    EXPECT_EQ(std::string(d.m_strRemark), std::string(127, 'x'));
    kvi::COrderDetail kept;
    kept.m_nCommandID = 55;
    std::snprintf(kept.m_strRemark, sizeof(kept.m_strRemark), "- ");
    api().completeDetail(kept);
    EXPECT_STREQ(kept.m_strRemark, "- ");
}

TEST_F(QueryTest, SecondAnswerOfTheSameAccountKeepsTheMarketLookup) {
    start();
    auto s = boost::make_shared<qzservice::CSecuAccount>();
    s->m_market = "SH";
    s->m_secuAccount = "A111";
    api().onReqSecuAccount("k2", utils::QZError(0, ""), {s}, bson::BSONObj());
    api().onReqSecuAccount("k2", utils::QZError(0, ""), {s}, bson::BSONObj());
    EXPECT_EQ(api().getSecuAccount("k2", std::string("SH")), "A111");
}

}  // namespace
