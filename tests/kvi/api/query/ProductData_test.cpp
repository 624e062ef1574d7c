// Product data against the simulated server: the funds of each product's accounts summed by
// account kind, with the product's name and latest net values; products answered one by one as
// their accounts answer, the last answer flagged; login failures per account and per product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Answer {
    bool batch = false;
    int requestId = 0;
    std::vector<kvi::CProductData> products;  // one for a single answer with a product
    bool last = false;
    int errorId = 0;
    std::string errorMsg;
};

struct Host : kvi::KvTraderApiCallback, testsupport::Recorder<Answer> {
    void onReqProductData(int id, const kvi::CProductData* p, bool last,
                          const kvi::KvError& e) override {
        Answer a;
        a.requestId = id;
        if (p) {
            a.products.push_back(*p);
        }
        a.last = last;
        a.errorId = e.errorID();
        a.errorMsg = e.errorMsg();
        add(a);
    }
    void onBatchReqProductData(int id, std::vector<kvi::CProductData>* v, bool last,
                               const kvi::KvError& e) override {
        Answer a;
        a.batch = true;
        a.requestId = id;
        a.products = *v;
        a.last = last;
        a.errorId = e.errorID();
        a.errorMsg = e.errorMsg();
        add(a);
    }
};

// Accounts: F1 futures and S1 stock in product 1, S2 stock in product 2, X stock in none.
sim::SimData productData() {
    sim::SimData d = sim::defaultSimData();
    d.accounts.clear();
    d.products.clear();
    const std::pair<const char*, int> accounts[] = {{"F1", 1}, {"S1", 2}, {"S2", 2}, {"X", 2}};
    for (const auto& a : accounts) {
        sim::SimAccount s;
        s.accountId = a.first;
        s.brokerType = a.second;
        s.brokerId = "sim";
        d.accounts.push_back(s);
    }
    sim::SimProduct p1;
    p1.id = 1;
    p1.name = "一号产品";
    sim::SimWorkFlow w1;
    w1.id = 11;
    w1.accounts = {"F1", "S1"};
    w1.users = {"demo"};
    p1.workFlows.push_back(w1);
    sim::SimProduct p2;
    p2.id = 2;
    p2.name = "二号产品";
    sim::SimWorkFlow w2;
    w2.id = 21;
    w2.accounts = {"S2"};
    w2.users = {"demo"};
    p2.workFlows.push_back(w2);
    d.products = {p1, p2};
    return d;
}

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

bson::BSONObj resp(const std::vector<qzservice::IDataPtr>& records) {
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
    return b.obj();
}

class ProductDataTest : public ::testing::Test {
  protected:
    void start(bool batch = false, int requestTimeoutSecond = testsupport::kRequestTimeoutSecond) {
        session.reset(new testsupport::ApiSession(
            &host, productData(), settings(batch, testsupport::kRequestTimeoutSecond)));
        ASSERT_TRUE(session->start()) << session->why();
        ASSERT_EQ(session->login().errorID(), 0);
        // Answered requests (the login among them) keep the generous time-out.
        testsupport::setRequestTimeout(api(), requestTimeoutSecond);
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
            return api().m_mapAccountLoginStatus.size() == 4;
        }));
        {
            std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
            for (const auto& entry : api().m_mapAccountInfo) {
                keys[entry.second->m_strAccountID] = entry.first;
            }
        }
        // Funds by account id, as the hand-made table below says; "empty" accounts answer
        // without any record.
        auto failing = failingAccount;
        server().setHandler("queryData", [failing](const sim::SimRequest& r) {
            auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(r.record);
            sim::SimReply reply;
            const std::string id = req && req->account ? req->account->m_strAccountID : "";
            if (*failing == id) {
                reply.parts.push_back(BSON("error" << BSON("ErrorID" << 300020 << "ErrorMsg"
                                                                     << "资金查询失败")));
                return reply;
            }
            auto d = boost::make_shared<qzservice::CAccountDetail>();
            d->m_accountInfo = req->account;
            if (id == "F1") {
                d->m_dBalance = 100;
                d->m_dPreBalance = 90;
                d->m_dAvailable = 80;
                d->m_dCurrMargin = 20;
                d->m_dStockValue = 999;  // not summed for a futures account
            } else if (id == "S1") {
                d->m_dAvailable = 50;
                d->m_dStockValue = 1000;
                d->m_dLoanValue = 10;
                d->m_dFundValue = 20;
                d->m_dRepurchaseValue = 5;
                d->m_dTotalDebit = 3;
                d->m_dBalance = 777;  // not summed for a stock account
            } else if (id == "S2") {
                d->m_dAvailable = 7;
            } else {
                d->m_dAvailable = 1;
            }
            reply.parts.push_back(resp({d}));
            return reply;
        });
        // Net values for product 1 only.
        server().setHandler("queryProductTypeNetValues", [](const sim::SimRequest&) {
            auto v = boost::make_shared<qzservice::CProductNetValue>();
            v->m_nProductId = 1;
            v->m_dTotalNetValue = 5000;
            v->m_dShare = 4000;
            v->m_dTotalIncome = 11;
            v->m_dAccumulateIncome = 12;
            v->m_dCloseTotalIncome = 13;
            v->m_dPrevTotalNetValue = 4900;
            v->m_dPrevNetValue = 1.2;
            v->m_dAccumulateNetAssetValue = 1.3;
            v->m_dAccumulateNetValue = 1.4;
            bson::BSONObjBuilder b;
            b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                             << ""));
            // A map travels as one array of alternating keys and values: [1, [580...]].
            bson::BSONArrayBuilder map(b.subarrayStart("resp"));
            map.append(1);
            bson::BSONArrayBuilder list(map.subarrayStart());
            bson::BSONObjBuilder item(list.subobjStart());
            v->appendElements(item);
            item.done();
            list.done();
            map.done();
            sim::SimReply reply;
            reply.parts.push_back(b.obj());
            return reply;
        });
        api().reqProductNetValue();
        ASSERT_TRUE(waitFor([&] { return api().getTotalNetValue(1) == 5000; }));
    }
    void setStatus(const char* accountId, int status) {
        std::lock_guard<std::mutex> lock(api().m_loginStatusMutex);
        api().m_mapAccountLoginStatus[keys[accountId]] = status;
    }
    // Entries the asynchronous form keeps while a request is open.
    size_t openEntries() {
        std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
        return api().m_requestId2ProductIDs.size() + api().m_requestId2LooseAccounts.size() +
               api().m_productIDandRequestId2AccountKey.size() +
               api().m_productID2AccountDetails.size() +
               api().m_productIDandRequestId2Answered.size() +
               api().m_productIDandRequestId2Expected.size();
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
    std::map<std::string, std::string> keys;
    std::shared_ptr<std::string> failingAccount = std::make_shared<std::string>();
};

void expectProductOne(const kvi::CProductData& p) {
    EXPECT_EQ(p.m_nProductId, 1);
    EXPECT_STREQ(p.m_strProductName, "一号产品");
    EXPECT_DOUBLE_EQ(p.m_dTotalNetValue, 5000);
    EXPECT_DOUBLE_EQ(p.m_dBalance, 150);     // futures balance 100 + stock available 50
    EXPECT_DOUBLE_EQ(p.m_dPreBalance, 140);  // 90 + 50
    EXPECT_DOUBLE_EQ(p.m_dAvailable, 80);
    EXPECT_DOUBLE_EQ(p.m_dCurrMargin, 20);
    EXPECT_DOUBLE_EQ(p.m_dFtBalance, 100);
    EXPECT_DOUBLE_EQ(p.m_dStockValue, 1000);
    EXPECT_DOUBLE_EQ(p.m_dLoanValue, 10);
    EXPECT_DOUBLE_EQ(p.m_dFundValue, 20);
    EXPECT_DOUBLE_EQ(p.m_dRepurchaseValue, 5);
    EXPECT_DOUBLE_EQ(p.m_dTotalDebit, 3);
    EXPECT_DOUBLE_EQ(p.m_dShare, 4000);
    EXPECT_DOUBLE_EQ(p.m_dTotalIncome, 11);
    EXPECT_DOUBLE_EQ(p.m_dAccumulateIncome, 12);
    EXPECT_DOUBLE_EQ(p.m_dCloseTotalIncome, 13);
    EXPECT_DOUBLE_EQ(p.m_dPrevTotalNetValue, 4900);
    EXPECT_DOUBLE_EQ(p.m_dPrevNetValue, 1.2);
    EXPECT_DOUBLE_EQ(p.m_dAccumulateNetAssetValue, 1.3);
    EXPECT_DOUBLE_EQ(p.m_dAccumulateNetValue, 1.4);
}

void expectProductTwo(const kvi::CProductData& p) {
    EXPECT_EQ(p.m_nProductId, 2);
    EXPECT_STREQ(p.m_strProductName, "二号产品");
    EXPECT_DOUBLE_EQ(p.m_dBalance, 7);
    EXPECT_DOUBLE_EQ(p.m_dPreBalance, 7);
    // No net-value record: zeros, and the two accumulated values unset.
    EXPECT_DOUBLE_EQ(p.m_dTotalNetValue, 0);
    EXPECT_DOUBLE_EQ(p.m_dPrevNetValue, 0);
    EXPECT_EQ(p.m_dAccumulateNetAssetValue, DBL_MAX);
    EXPECT_EQ(p.m_dAccumulateNetValue, DBL_MAX);
}

TEST_F(ProductDataTest, EveryProductOnceTheLastFlaggedAndTheAccountWithoutProductAtOnce) {
    start();
    const int before = server().requestCount("queryData");
    api().reqProductData(40);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    EXPECT_EQ(server().requestCount("queryData") - before, 4);
    const std::vector<Answer> answers = host.snapshot();
    ASSERT_EQ(answers.size(), 3u);
    int lasts = 0;
    std::map<int, Answer> byProduct;
    for (const Answer& a : answers) {
        EXPECT_EQ(a.requestId, 40);
        EXPECT_EQ(a.errorId, 0);
        EXPECT_FALSE(a.batch);
        lasts += a.last ? 1 : 0;
        byProduct[a.products.empty() ? 0 : a.products[0].m_nProductId] = a;
    }
    EXPECT_EQ(lasts, 1);
    EXPECT_TRUE(answers.back().last);
    ASSERT_EQ(byProduct.count(1), 1u);
    ASSERT_EQ(byProduct.count(2), 1u);
    ASSERT_EQ(byProduct.count(0), 1u);  // X: answered without product
    expectProductOne(byProduct[1].products[0]);
    expectProductTwo(byProduct[2].products[0]);
}

// A second login must not list the product's accounts twice: the product would wait for
// answers that never come.
TEST_F(ProductDataTest, ASecondLoginLeavesEveryProductAnsweredOnce) {
    start();
    ASSERT_EQ(session->login().errorID(), 0);
    api().reqProductData(43);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers.back().last);
    std::map<int, Answer> byProduct;
    for (const Answer& a : answers) {
        byProduct[a.products.empty() ? 0 : a.products[0].m_nProductId] = a;
    }
    ASSERT_EQ(byProduct.count(1), 1u);
    expectProductOne(byProduct[1].products[0]);
    EXPECT_TRUE(waitFor([&] { return openEntries() == 0; }));
}

// A login running while the request is made can list a product account that the account
// table does not hold (yet): the request waits only for the accounts it asked.
TEST_F(ProductDataTest, AnAccountListedButNotAskedDoesNotHoldTheProduct) {
    start();
    {
        std::lock_guard<std::recursive_mutex> lock(api().m_accountMapMutex);
        api().m_mapProductAccountKeys[1].push_back("key of an account still logging in");
    }
    api().reqProductData(44);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers.back().last);
    std::map<int, Answer> byProduct;
    for (const Answer& a : answers) {
        byProduct[a.products.empty() ? 0 : a.products[0].m_nProductId] = a;
    }
    ASSERT_EQ(byProduct.count(1), 1u);
    expectProductOne(byProduct[1].products[0]);
    EXPECT_TRUE(waitFor([&] { return openEntries() == 0; }));
}

TEST_F(ProductDataTest, BatchFormGivesOneListPerProduct) {
    start(true);
    api().reqProductData(41);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    int lists = 0;
    for (const Answer& a : answers) {
        EXPECT_TRUE(a.batch);
        EXPECT_LE(a.products.size(), 1u);
        lists += a.products.size() == 1 ? 1 : 0;
    }
    EXPECT_EQ(lists, 2);
    EXPECT_TRUE(answers.back().last);
}

TEST_F(ProductDataTest, ProductWithOneLoggedOutAccountHoldsTheOtherOnly) {
    start();
    setStatus("F1", 1);
    const int before = server().requestCount("queryData");
    api().reqProductData(42);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    EXPECT_EQ(server().requestCount("queryData") - before, 3);
    for (const Answer& a : host.snapshot()) {
        if (!a.products.empty() && a.products[0].m_nProductId == 1) {
            EXPECT_DOUBLE_EQ(a.products[0].m_dBalance, 50);
            EXPECT_DOUBLE_EQ(a.products[0].m_dPreBalance, 50);
            EXPECT_DOUBLE_EQ(a.products[0].m_dFtBalance, 0);
        }
    }
}

TEST_F(ProductDataTest, AllAccountsOfAProductLoggedOut) {
    start();
    setStatus("S2", 3);
    api().reqProductData(43);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].errorId, -2);  // answered before any query goes out
    EXPECT_EQ(answers[0].errorMsg, "产品所有账号登录异常,产品ID: 2");
    EXPECT_FALSE(answers[0].last);
    EXPECT_TRUE(answers[0].products.empty());
    EXPECT_TRUE(answers.back().last);
}

TEST_F(ProductDataTest, NoAccountLoggedIn) {
    start(true);
    for (const char* id : {"F1", "S1", "S2", "X"}) {
        setStatus(id, 1);
    }
    const int before = server().requestCount("queryData");
    api().reqProductData(44);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    const Answer a = host.snapshot()[0];
    EXPECT_FALSE(a.batch);  // the request's own answers use the single callback
    EXPECT_TRUE(a.last);
    EXPECT_EQ(a.errorId, -1);
    EXPECT_EQ(a.errorMsg, "用户所有账号登录异常");
    EXPECT_EQ(server().requestCount("queryData"), before);

    kvi::KvError error;
    EXPECT_TRUE(api().reqProductDataSync(error).empty());
    EXPECT_EQ(error.errorID(), -1);
    EXPECT_STREQ(error.errorMsg(), "用户所有产品对应账号登录异常");
}

TEST_F(ProductDataTest, AccountAnswerWithoutDetailStillCompletesItsProduct) {
    start();
    server().setHandler("queryData", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(resp({}));
        return reply;
    });
    api().reqProductData(45);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    EXPECT_TRUE(host.snapshot().back().last);
}

TEST_F(ProductDataTest, AFailedAccountQueryTravelsWithItsProduct) {
    start();
    *failingAccount = "S2";
    api().reqProductData(46);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    bool seen = false;
    for (const Answer& a : host.snapshot()) {
        if (a.errorId == 300020) {
            seen = true;
            EXPECT_EQ(a.errorMsg, "资金查询失败");
            EXPECT_TRUE(a.products.empty());
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(ProductDataTest, BlockingFormListsProductsInIdOrder) {
    start();
    kvi::KvError error(9, "stale");
    const std::vector<kvi::CProductData> products = api().reqProductDataSync(error);
    EXPECT_EQ(error.errorID(), 0);
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(products[0].m_nProductId, 0);  // X, without product
    EXPECT_STREQ(products[0].m_strProductName, "");
    EXPECT_DOUBLE_EQ(products[0].m_dBalance, 1);
    expectProductOne(products[1]);
    expectProductTwo(products[2]);
}

TEST_F(ProductDataTest, BlockingFormReportsAProductWhoseAccountsAllFailed) {
    start();
    setStatus("F1", 1);
    *failingAccount = "S1";
    kvi::KvError error;
    const std::vector<kvi::CProductData> products = api().reqProductDataSync(error);
    EXPECT_EQ(error.errorID(), -3);
    EXPECT_STREQ(error.errorMsg(), "资金查询失败;产品所有账号登录异常,产品ID: 1;");
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].m_nProductId, 0);
    EXPECT_EQ(products[1].m_nProductId, 2);
}

TEST_F(ProductDataTest, BlockingFormNamesTheFailedAccountsOfAPartlyFailedProduct) {
    start();
    setStatus("F1", 1);
    kvi::KvError error;
    const std::vector<kvi::CProductData> products = api().reqProductDataSync(error);
    EXPECT_EQ(error.errorID(), -4);
    EXPECT_EQ(std::string(error.errorMsg()), "产品ID: 1账号: " + keys["F1"] + "登录异常;");
    ASSERT_EQ(products.size(), 3u);
    EXPECT_DOUBLE_EQ(products[1].m_dBalance, 50);
}

TEST_F(ProductDataTest, AnswersAfterTheCallbackIsClearedStillCloseTheirRequest) {
    start();
    // Every account's funds are held back until the callback object is gone.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    server().setHandler("queryData", [released](const sim::SimRequest& r) {
        released.wait();
        auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(r.record);
        auto d = boost::make_shared<qzservice::CAccountDetail>();
        d->m_accountInfo = req ? req->account : qzservice::CAccountInfoPtr();
        d->m_dAvailable = 1;
        sim::SimReply reply;
        reply.parts.push_back(resp({d}));
        return reply;
    });
    api().reqProductData(50);
    EXPECT_GT(openEntries(), 0u);
    api().setCallback(nullptr);
    release->set_value();
    ASSERT_TRUE(waitFor([&] { return openEntries() == 0; }));
    api().setCallback(&host);
    EXPECT_EQ(host.count(), 0u);

    api().reqProductData(51);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    ASSERT_EQ(answers.size(), 3u);
    int lasts = 0;
    std::vector<int> products;
    for (const Answer& a : answers) {
        EXPECT_EQ(a.requestId, 51);
        EXPECT_EQ(a.errorId, 0);
        for (const kvi::CProductData& p : a.products) {
            products.push_back(p.m_nProductId);
        }
        lasts += a.last ? 1 : 0;
    }
    std::sort(products.begin(), products.end());
    EXPECT_EQ(products, (std::vector<int>{1, 2}));  // X answers without a product
    EXPECT_EQ(lasts, 1);
    EXPECT_TRUE(answers.back().last);
    EXPECT_EQ(openEntries(), 0u);
}

TEST_F(ProductDataTest, BlockingFormEndsWithTheTimeOutWhenNoAccountAnswers) {
    start(false, 1);
    server().setHandler("queryData", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.answer = false;
        return reply;
    });
    const int before = server().requestCount("queryData");
    kvi::KvError error(0, "");
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<kvi::CProductData> products = api().reqProductDataSync(error);
    // The accounts are asked one after the other, each ended by the request time-out long
    // before the caller's own bound.
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::seconds(api().blockingWaitSeconds()));
    EXPECT_EQ(server().requestCount("queryData") - before, 4);
    EXPECT_TRUE(products.empty());
    EXPECT_EQ(error.errorID(), -3);
    EXPECT_STREQ(
        error.errorMsg(),
        "超时;超时;超时;超时;产品所有账号登录异常,产品ID: 1;产品所有账号登录异常,产品ID: 2;");
}

}  // namespace
