// Quote subscription against the simulated server: the registry of codes keeps a code from
// being subscribed twice or unsubscribed before it is confirmed, local refusals come back
// through the callback like server answers, price pushes arrive on the quote strand and stop
// after the unsubscription.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/structs/TranslatorUtil.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

const char* const kRefuseSub = "forbid reSub, Please wait for the subscrib result or  unsubscrib";
const char* const kRefuseUnsub = "code not subed, can not unsubscrib";

struct Answer {
    bool subscribe;
    int requestId;
    std::string exchange;
    std::string instrument;
    int platform;
    int offerStatus;
    int errorId;
    std::string errorMsg;
    bool onCallbackStrand;
};

struct Host : kvi::KvTraderApiCallback {
    kvi::KvTraderApiImplement* api = nullptr;
    std::mutex mutex;
    std::vector<Answer> answers;
    std::vector<std::string> prices;  // exchange.instrument of each price push
    int pricesOffQuoteStrand = 0;

    void record(bool subscribe, int id, const kvi::CSubscribData* d, const kvi::KvError& e) {
        std::lock_guard<std::mutex> lock(mutex);
        Answer a{subscribe,
                 id,
                 d ? kvi::fieldText(d->m_strExchangeID) : "<null>",
                 d ? kvi::fieldText(d->m_strInstrumentID) : "",
                 d ? d->m_nPlatformID : -99,
                 d ? d->m_eOfferStatus : -99,
                 e.errorID(),
                 e.errorMsg(),
                 api && api->m_pCallbackStrand && api->m_pCallbackStrand->running_in_this_thread()};
        answers.push_back(a);
    }
    void onSubscribQuote(int id, const kvi::CSubscribData* d, const kvi::KvError& e) override {
        record(true, id, d, e);
    }
    void onUnSubscribQuote(int id, const kvi::CSubscribData* d, const kvi::KvError& e) override {
        record(false, id, d, e);
    }
    void onRtnPriceData(const kvi::CPriceData& p) override {
        std::lock_guard<std::mutex> lock(mutex);
        prices.push_back(std::string(p.m_strExchangeID) + "." + p.m_strInstrumentID);
        if (!(api && api->m_pPushQuoteDataStrand &&
              api->m_pPushQuoteDataStrand->running_in_this_thread())) {
            ++pricesOffQuoteStrand;
        }
    }
    size_t answerCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers.size();
    }
    size_t priceCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return prices.size();
    }
    std::vector<Answer> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }
};

kvi::CSubscribData instrument(const char* exchange, const char* code, int platform = 0,
                              int offer = 48) {
    kvi::CSubscribData d;
    std::strncpy(d.m_strExchangeID, exchange, sizeof(d.m_strExchangeID) - 1);
    std::strncpy(d.m_strInstrumentID, code, sizeof(d.m_strInstrumentID) - 1);
    d.m_nPlatformID = platform;
    d.m_eOfferStatus = offer;
    return d;
}

class QuoteSubscribeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.reset(new testsupport::ApiSession(&host));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = session->apiPtr();
        ASSERT_EQ(session->login().errorID(), 0);
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }
    bool waitAnswers(size_t n) {
        return waitFor([&] { return host.answerCount() >= n; });
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

TEST_F(QuoteSubscribeTest, SubscribeSendsTheFourValuesAndConfirmsTheCode) {
    const kvi::CSubscribData d = instrument("SH", "600000", 10001, 49);
    api().subscribQuote(&d, 7);
    ASSERT_TRUE(waitAnswers(1));
    const Answer a = host.snapshot()[0];
    EXPECT_TRUE(a.subscribe);
    EXPECT_EQ(a.requestId, 7);
    EXPECT_EQ(a.exchange, "SH");
    EXPECT_EQ(a.instrument, "600000");
    EXPECT_EQ(a.platform, 10001);  // the host's struct comes back unchanged
    EXPECT_EQ(a.offerStatus, 49);
    EXPECT_EQ(a.errorId, 0);
    EXPECT_EQ(a.errorMsg, "");
    EXPECT_TRUE(a.onCallbackStrand);

    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("subscribQuote", r));
    EXPECT_EQ(r.param["platform"].numberInt(), 10001);
    EXPECT_EQ(r.param["market"].str(), "SH");
    EXPECT_EQ(r.param["code"].str(), "600000");
    EXPECT_EQ(r.param["offerStatus"].numberInt(), 49);

    EXPECT_TRUE(api().getSubScribCode("SH600000"));
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));
}

TEST_F(QuoteSubscribeTest, PricesArriveOnTheQuoteStrandAndStopAfterUnsubscription) {
    const kvi::CSubscribData d = instrument("SH", "600000");
    api().subscribQuote(&d, 1);
    ASSERT_TRUE(waitAnswers(1));
    // The server pushes one price right after a subscription, then one per pushPrice.
    ASSERT_TRUE(waitFor([&] { return host.priceCount() >= 1; }));
    EXPECT_EQ(server().pushPrice("SH", "600000", 10.5), 1);
    ASSERT_TRUE(waitFor([&] { return host.priceCount() >= 2; }));

    api().unSubscribQuote(&d, 2);
    ASSERT_TRUE(waitAnswers(2));
    const Answer a = host.snapshot()[1];
    EXPECT_FALSE(a.subscribe);
    EXPECT_EQ(a.requestId, 2);
    EXPECT_EQ(a.errorId, 0);
    EXPECT_FALSE(api().getSubScribCode("SH600000"));
    EXPECT_EQ(server().pushPrice("SH", "600000", 10.6), 0);
    const size_t before = host.priceCount();
    EXPECT_EQ(before, 2u);
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.prices[0], "SH.600000");
        EXPECT_EQ(host.pricesOffQuoteStrand, 0);
    }
}

TEST_F(QuoteSubscribeTest, SecondSubscriptionBeforeTheAnswerIsRefusedLocally) {
    server().setDelay("subscribQuote", 150);
    const kvi::CSubscribData d = instrument("SH", "600000");
    api().subscribQuote(&d, 1);
    api().subscribQuote(&d, 2);
    ASSERT_TRUE(waitAnswers(2));
    // The refusal travels through the dispatch strand and arrives before the server's answer.
    std::vector<Answer> answers = host.snapshot();
    EXPECT_EQ(answers[0].requestId, 2);
    EXPECT_EQ(answers[0].errorId, -1);
    EXPECT_EQ(answers[0].errorMsg, kRefuseSub);
    EXPECT_TRUE(answers[0].onCallbackStrand);
    EXPECT_EQ(answers[1].requestId, 1);
    EXPECT_EQ(answers[1].errorId, 0);
    EXPECT_EQ(server().requestCount("subscribQuote"), 1);

    // Confirmed: a third subscription is refused the same way and sends nothing.
    api().subscribQuote(&d, 3);
    ASSERT_TRUE(waitAnswers(3));
    answers = host.snapshot();
    EXPECT_EQ(answers[2].errorId, -1);
    EXPECT_EQ(answers[2].errorMsg, kRefuseSub);
    EXPECT_EQ(server().requestCount("subscribQuote"), 1);
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));  // a refusal changes nothing
}

TEST_F(QuoteSubscribeTest, UnsubscribingAnUnknownOrOutstandingCodeIsRefused) {
    const kvi::CSubscribData d = instrument("SH", "600000");
    api().unSubscribQuote(&d, 1);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(host.snapshot()[0].errorId, -1);
    EXPECT_EQ(host.snapshot()[0].errorMsg, kRefuseUnsub);
    EXPECT_FALSE(host.snapshot()[0].subscribe);

    server().setDelay("subscribQuote", 150);
    api().subscribQuote(&d, 2);
    api().unSubscribQuote(&d, 3);  // the subscription is still outstanding
    ASSERT_TRUE(waitAnswers(3));
    const std::vector<Answer> answers = host.snapshot();
    EXPECT_EQ(answers[1].requestId, 3);
    EXPECT_EQ(answers[1].errorMsg, kRefuseUnsub);
    EXPECT_EQ(answers[2].requestId, 2);
    EXPECT_EQ(answers[2].errorId, 0);
    EXPECT_EQ(server().requestCount("unSubscribQuote"), 0);
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));
}

TEST_F(QuoteSubscribeTest, BatchWithOneCodeAlreadySubscribed) {
    const kvi::CSubscribData second = instrument("SZ", "000001");
    api().subscribQuote(&second, 1);
    ASSERT_TRUE(waitAnswers(1));
    const std::vector<kvi::CSubscribData> batch = {instrument("SH", "600000"), second,
                                                   instrument("SH", "600001")};
    api().batchSubscribQuote(&batch, 9);
    ASSERT_TRUE(waitAnswers(4));
    ASSERT_TRUE(waitFor([&] { return server().requestCount("subscribQuote") >= 3; }));
    const std::vector<Answer> answers = host.snapshot();
    int refused = 0;
    int sz = 0;
    for (size_t i = 1; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].requestId, 9);
        if (answers[i].errorMsg == kRefuseSub) {
            ++refused;
            EXPECT_EQ(answers[i].instrument, "000001");
        }
        sz += answers[i].instrument == "000001" ? 1 : 0;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(sz, 1);
    EXPECT_EQ(server().requestCount("subscribQuote"), 3);  // 1 + two of the batch
    // The simulator knows no SH600001: the server's error removes that code again.
    EXPECT_FALSE(api().getSubScribCode("SH600001"));
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));

    // The batch unsubscription: confirmed codes go out, the unknown one is refused.
    api().batchUnSubscribQuote(&batch, 10);
    ASSERT_TRUE(waitAnswers(7));
    EXPECT_EQ(server().requestCount("unSubscribQuote"), 2);
    EXPECT_FALSE(api().getSubScribCode("SH600000"));
    EXPECT_FALSE(api().getSubScribCode("SZ000001"));
}

TEST_F(QuoteSubscribeTest, EmptyOrNullBatchSendsAndAnswersNothing) {
    const std::vector<kvi::CSubscribData> none;
    api().batchSubscribQuote(&none, 1);
    api().batchUnSubscribQuote(&none, 2);
    api().batchSubscribQuote(nullptr, 3);
    // A single subscription afterwards is the only answer.
    const kvi::CSubscribData d = instrument("SH", "600000");
    api().subscribQuote(&d, 4);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(host.snapshot()[0].requestId, 4);
    EXPECT_EQ(server().requestCount("subscribQuote"), 1);
    EXPECT_EQ(host.answerCount(), 1u);
}

TEST_F(QuoteSubscribeTest, KeyIsExchangeAndInstrumentOnly) {
    const kvi::CSubscribData sh = instrument("SH", "000001");
    const kvi::CSubscribData sz = instrument("SZ", "000001");
    server().setHandler("subscribQuote", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(BSON("error" << BSON("ErrorID" << 0 << "ErrorMsg"
                                                             << "")
                                           << "subResults"
                                           << "ok"));
        return reply;
    });
    api().subscribQuote(&sh, 1);
    api().subscribQuote(&sz, 2);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(server().requestCount("subscribQuote"), 2);
    EXPECT_TRUE(api().getSubScribCodeStatus("SH000001"));
    EXPECT_TRUE(api().getSubScribCodeStatus("SZ000001"));
    const kvi::CSubscribData other = instrument("SZ", "000001", 20001, 50);
    api().subscribQuote(&other, 3);
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(host.snapshot()[2].errorMsg, kRefuseSub);
    EXPECT_EQ(host.snapshot()[2].platform, 20001);
    EXPECT_EQ(server().requestCount("subscribQuote"), 2);
}

TEST_F(QuoteSubscribeTest, FailedAnswersUndoTheRegistryStep) {
    const kvi::CSubscribData d = instrument("SH", "600000");
    server().setError("subscribQuote", 300001, "订阅失败");
    api().subscribQuote(&d, 1);
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(host.snapshot()[0].errorId, 300001);
    EXPECT_EQ(host.snapshot()[0].errorMsg, "订阅失败");
    EXPECT_FALSE(api().getSubScribCode("SH600000"));  // may subscribe again at once

    server().clearError("subscribQuote");
    api().subscribQuote(&d, 2);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(host.snapshot()[1].errorId, 0);
    EXPECT_EQ(server().requestCount("subscribQuote"), 2);

    // A transport failure (status 1) of an unsubscription puts the code back as confirmed.
    server().setError("unSubscribQuote", 300002, "退订失败", true);
    api().unSubscribQuote(&d, 3);
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(host.snapshot()[2].errorId, 300002);
    EXPECT_EQ(host.snapshot()[2].errorMsg, "退订失败");
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));
    server().clearError("unSubscribQuote");
    api().unSubscribQuote(&d, 4);
    ASSERT_TRUE(waitAnswers(4));
    EXPECT_EQ(host.snapshot()[3].errorId, 0);
    EXPECT_EQ(server().requestCount("unSubscribQuote"), 2);
}

TEST_F(QuoteSubscribeTest, ForgottenCodesAreSentAgainAndAFailedUnsubscriptionRestoresThem) {
    const kvi::CSubscribData d = instrument("SH", "600000");
    api().subscribQuote(&d, 1);
    ASSERT_TRUE(waitAnswers(1));
    api().clearSubScribCode();  // what a connection error does
    api().subscribQuote(&d, 2);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(host.snapshot()[1].errorId, 0);
    EXPECT_EQ(server().requestCount("subscribQuote"), 2);

    server().setDelay("unSubscribQuote", 100);
    server().setError("unSubscribQuote", 300003, "x");
    api().unSubscribQuote(&d, 3);
    api().clearSubScribCode();
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_TRUE(api().getSubScribCodeStatus("SH600000"));
}

// Texts that fill their arrays without a NUL, in a struct whose last member has no zero byte
// either, so that reading on past an array would leave the struct's memory.
TEST_F(QuoteSubscribeTest, FullSizeTextsWithoutNulAreReadWithinTheirArrays) {
    const std::string exchange(sizeof(kvi::CSubscribData::m_strExchangeID), 'E');
    const std::string code(sizeof(kvi::CSubscribData::m_strInstrumentID), '6');
    const int offer = 0x41414141;
    for (const char* op : {"subscribQuote", "unSubscribQuote"}) {
        server().setHandler(op, [](const sim::SimRequest& r) {
            sim::SimReply reply;
            reply.parts.push_back(BSON(
                "error" << BSON("ErrorID" << 0 << "ErrorMsg"
                                          << "")
                        << "subResults" << r.param["market"].str() + "." + r.param["code"].str()));
            return reply;
        });
    }
    struct Row {
        const char* what;
        bool batch;
    };
    const Row rows[] = {{"single", false}, {"batch", true}};
    int requestId = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Alone in its allocation: the end of the struct is the end of readable memory.
        std::vector<kvi::CSubscribData> data(1);
        data.shrink_to_fit();
        std::memcpy(data[0].m_strExchangeID, exchange.data(), exchange.size());
        std::memcpy(data[0].m_strInstrumentID, code.data(), code.size());
        data[0].m_nPlatformID = 10001;
        data[0].m_eOfferStatus = offer;
        const size_t before = host.answerCount();
        for (const bool subscribe : {true, false}) {
            const std::string op = subscribe ? "subscribQuote" : "unSubscribQuote";
            ++requestId;
            if (row.batch && subscribe) {
                api().batchSubscribQuote(&data, requestId);
            } else if (row.batch) {
                api().batchUnSubscribQuote(&data, requestId);
            } else if (subscribe) {
                api().subscribQuote(&data[0], requestId);
            } else {
                api().unSubscribQuote(&data[0], requestId);
            }
            ASSERT_TRUE(waitAnswers(before + (subscribe ? 1 : 2)));
            const Answer a = host.snapshot().back();
            EXPECT_EQ(a.requestId, requestId);
            EXPECT_EQ(a.errorId, 0) << a.errorMsg;
            EXPECT_EQ(a.exchange, exchange);
            EXPECT_EQ(a.instrument, code);
            sim::SimRequest r;
            ASSERT_TRUE(server().lastRequest(op, r));
            EXPECT_EQ(r.param["market"].str(), exchange);
            EXPECT_EQ(r.param["code"].str(), code);
            EXPECT_EQ(r.param["offerStatus"].numberInt(), offer);
            EXPECT_EQ(api().getSubScribCodeStatus(exchange + code), subscribe);
        }
    }
}

TEST(QuoteSubscribeNoClient, AnsweredWith200000AndTheCodeStaysAbsent) {
    Host host;
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    host.api = &api;
    api.setCallback(&host);
    const kvi::CSubscribData d = instrument("SH", "600000");
    api.subscribQuote(&d, 5);
    ASSERT_EQ(host.answerCount(), 1u);  // no strand yet: answered on this thread
    EXPECT_EQ(host.snapshot()[0].errorId, 200000);
    EXPECT_FALSE(api.getSubScribCode("SH600000"));
    api.setCallback(nullptr);
}

TEST(QuoteSubscribeNoCallback, NothingIsSentOrMarked) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    const kvi::CSubscribData d = instrument("SH", "600000");
    api.subscribQuote(&d, 5);
    const std::vector<kvi::CSubscribData> batch = {d};
    api.batchSubscribQuote(&batch, 6);
    EXPECT_FALSE(api.getSubScribCode("SH600000"));
}

}  // namespace
