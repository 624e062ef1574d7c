// Price queries against the simulated server: the platform chosen from the market code,
// the local refusal of an unknown market, the asynchronous and blocking snapshot, the
// futures change rule's setting, and the instruments of a market record by record.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

struct Call {
    std::string name;
    int requestId = 0;
    bool hasRecord = false;
    double lastPrice = 0;
    double upDown = 0;
    double upDownRate = 0;
    std::string instrument;
    std::string accountID;
    bool keyIsNull = false;
    bool last = false;
    int errorId = 0;
    std::string errorMsg;
};

struct Host : kvi::KvTraderApiCallback, testsupport::Recorder<Call> {
    void onReqPriceData(int req, const kvi::CPriceData* p, const kvi::KvError& e) override {
        Call c;
        c.name = "price";
        c.requestId = req;
        c.hasRecord = p != nullptr;
        if (p) {
            c.lastPrice = p->m_dLastPrice;
            c.upDown = p->m_dUpDown;
            c.upDownRate = p->m_dUpDownRate;
            c.instrument = p->m_strInstrumentID;
        }
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        add(c);
    }
    void onReqCInstrumentDetail(const char* id, int req, const kvi::CInstrumentDetail* r, bool last,
                                const kvi::KvError& e) override {
        record("instrument", id, req, r, last, e, false);
    }
    void onReqCInstrumentDetailWithAccKey(const char* id, int req, const char* key,
                                          const kvi::CInstrumentDetail* r, bool last,
                                          const kvi::KvError& e) override {
        record("instrumentKey", id, req, r, last, e, key == nullptr);
    }
    void record(const char* name, const char* id, int req, const kvi::CInstrumentDetail* r,
                bool last, const kvi::KvError& e, bool keyIsNull) {
        Call c;
        c.name = name;
        c.accountID = id ? id : "(null)";
        c.requestId = req;
        c.hasRecord = r != nullptr;
        if (r) {
            c.instrument = r->InstrumentID;
        }
        c.keyIsNull = keyIsNull;
        c.last = last;
        c.errorId = e.errorID();
        c.errorMsg = e.errorMsg();
        add(c);
    }
};

std::string settings(bool bySettlement, int requestTimeoutSecond) {
    std::string s = testsupport::defaultApiSettings();
    if (bySettlement) {
        s.insert(s.find("[threadPools]"), "calcUpDownRateBySettlePrice = 1\n");
    }
    const std::string from = testsupport::kRequestTimeoutLine;
    s.replace(s.find(from), from.size(),
              "requestTimeoutSecond = " + std::to_string(requestTimeoutSecond));
    return s;
}

class PriceQueryTest : public ::testing::Test {
  protected:
    void start(bool bySettlement = false,
               int requestTimeoutSecond = testsupport::kRequestTimeoutSecond) {
        session.reset(new testsupport::ApiSession(
            &host, sim::defaultSimData(),
            settings(bySettlement, testsupport::kRequestTimeoutSecond)));
        ASSERT_TRUE(session->start()) << session->why();
        // Answered requests keep the generous time-out.
        testsupport::setRequestTimeout(api(), requestTimeoutSecond);
    }
    void TearDown() override { session.reset(); }
    sim::SimServer& server() { return session->server(); }
    kvi::KvTraderApiImplement& api() { return session->api(); }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

TEST_F(PriceQueryTest, PlatformByMarketCode) {
    start();
    const struct {
        const char* market;
        int platform;
    } rows[] = {
        {"SH", 10001},    {"SZ", 10001},
        {"BJ", 10001},    {"SSE", 10001},
        {"SZSE", 10001},  {"SHO", 60001},
        {"SZO", 60001},   {"IF", 20001},
        {"CFFEX", 20001}, {"SF", 20001},
        {"SHFE", 20001},  {"DF", 20001},
        {"DCE", 20001},   {"ZF", 20001},
        {"CZCE", 20001},  {"INE", 20001},
        {"GF", 20001},    {"GFEX", 20001},
        {"HGT", 50001},   {"SSEHKEX", 50001},
        {"SGT", 110001},  {"SZSEHKEX", 110001},
        {"WP", 41001},    {"NEEQ", 100001},
        {"sh", 0},        {"", 0},
        {"XX", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(api().getPlatFormId(row.market, "600000"), row.platform) << row.market;
        EXPECT_EQ(api().getPlatFormId(row.market, "anything"), row.platform) << row.market;
    }
}

TEST_F(PriceQueryTest, UnknownMarketIsRefusedWithoutSending) {
    start();
    api().reqPriceData("sh", "600000", 4);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    const Call c = host.snapshot()[0];
    EXPECT_EQ(c.requestId, 4);
    EXPECT_FALSE(c.hasRecord);
    EXPECT_EQ(c.errorId, 200006);
    EXPECT_EQ(c.errorMsg, "请求市场 [sh] 不支持");
    EXPECT_EQ(server().requestCount("queryPrice"), 0);

    kvi::KvError error;
    api().reqPriceDataSync("", "600000", error);
    EXPECT_EQ(error.errorID(), 200006);
    EXPECT_STREQ(error.errorMsg(), "请求市场 [] 不支持");
    EXPECT_EQ(server().requestCount("queryPrice"), 0);
}

TEST_F(PriceQueryTest, SnapshotAsynchronousAndBlocking) {
    start();
    api().reqPriceData("SH", "600000", 5);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    Call c = host.snapshot()[0];
    EXPECT_EQ(c.errorId, 0);
    ASSERT_TRUE(c.hasRecord);
    EXPECT_EQ(c.instrument, "600000");
    EXPECT_DOUBLE_EQ(c.lastPrice, 10.0);
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryPrice", r));
    auto req = boost::dynamic_pointer_cast<qzservice::QueryPriceReq>(r.record);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->platformId, 10001);
    EXPECT_EQ(req->exchangeId, "SH");
    EXPECT_EQ(req->instrumentId, "600000");
    ASSERT_TRUE(req->account);

    kvi::KvError error(123, "an earlier failure");
    const kvi::CPriceData price = api().reqPriceDataSync("SH", "600000", error);
    EXPECT_EQ(error.errorID(), 0);
    EXPECT_DOUBLE_EQ(price.m_dLastPrice, 10.0);

    // Unknown instrument: the server's error, unchanged, and a default struct.
    const kvi::CPriceData none = api().reqPriceDataSync("SH", "999999", error);
    EXPECT_EQ(error.errorID(), 300000);
    EXPECT_EQ(none.m_dLastPrice, kvi::CPriceData().m_dLastPrice);
}

TEST_F(PriceQueryTest, BlockingSnapshotEndsWithTheTimeOutWhenNoAnswerComes) {
    start(false, 1);
    server().setHandler("queryPrice", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.answer = false;
        return reply;
    });
    kvi::KvError error(0, "");
    const auto begin = std::chrono::steady_clock::now();
    const kvi::CPriceData price = api().reqPriceDataSync("SH", "600000", error);
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::seconds(api().blockingWaitSeconds()));
    EXPECT_EQ(error.errorID(), 200003);
    EXPECT_STREQ(error.errorMsg(), "超时");
    EXPECT_EQ(price.m_dLastPrice, kvi::CPriceData().m_dLastPrice);
    EXPECT_EQ(server().requestCount("queryPrice"), 1);
    EXPECT_EQ(host.count(), 0u);
}

TEST_F(PriceQueryTest, ForeignFuturesGoWithoutPlatformOthersWithTheirs) {
    start();
    const struct {
        const char* market;
        int sent;
    } rows[] = {{"WP", 0}, {"NEEQ", 100001}, {"SHO", 60001}, {"SHFE", 20001}};
    for (const auto& row : rows) {
        kvi::KvError error;
        api().reqPriceDataSync(row.market, "X1", error);
        sim::SimRequest r;
        ASSERT_TRUE(server().lastRequest("queryPrice", r));
        auto req = boost::dynamic_pointer_cast<qzservice::QueryPriceReq>(r.record);
        ASSERT_TRUE(req);
        EXPECT_EQ(req->platformId, row.sent) << row.market;
        EXPECT_EQ(req->exchangeId, row.market);
    }
}

TEST_F(PriceQueryTest, FuturesChangeBySettlementWhenConfigured) {
    for (const bool bySettlement : {false, true}) {
        start(bySettlement);
        server().setHandler("queryPrice", [](const sim::SimRequest&) {
            qzservice::CPriceData p;
            p.m_strExchangeID = "SHFE";
            p.m_strInstrumentID = "cu2701";
            p.m_dLastPrice = 105;
            p.m_dPreSettlementPrice = 100;
            p.m_dPreClosePrice = 104;
            bson::BSONObjBuilder b;
            b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                             << ""));
            bson::BSONObjBuilder item(b.subobjStart("resp"));
            p.appendElements(item);
            item.done();
            sim::SimReply reply;
            reply.parts.push_back(b.obj());
            return reply;
        });
        kvi::KvError error;
        const kvi::CPriceData price = api().reqPriceDataSync("SHFE", "cu2701", error);
        ASSERT_EQ(error.errorID(), 0);
        EXPECT_DOUBLE_EQ(price.m_dUpDown, bySettlement ? 5.0 : 1.0);
        EXPECT_DOUBLE_EQ(price.m_dUpDownRate, bySettlement ? 5.0 / 104 : 1.0 / 104);
        session.reset();
    }
}

bson::BSONObj instruments(int n) {
    bson::BSONObjBuilder b;
    b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                     << ""));
    bson::BSONArrayBuilder list(b.subarrayStart("resp"));
    for (int i = 0; i < n; ++i) {
        qzservice::CInstrumentDetail d;
        d.ExchangeID = "SH";
        d.InstrumentID = "60000" + std::to_string(i);
        bson::BSONObjBuilder item(list.subobjStart());
        d.appendElements(item);
        item.done();
    }
    list.done();
    return b.obj();
}

TEST_F(PriceQueryTest, InstrumentsOfAMarketRecordByRecordThenTheEmptyAnswer) {
    start();
    int answer = 3;
    server().setHandler("queryDataByMarket", [&answer](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(instruments(answer));
        return reply;
    });
    api().reqPriceDataByMarket("SH", 6, 1);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 6; }));
    sim::SimRequest r;
    ASSERT_TRUE(server().lastRequest("queryDataByMarket", r));
    EXPECT_EQ(r.param.getStringField("market"), std::string("SH"));
    EXPECT_EQ(r.param.getIntField("tradable"), 1);
    std::vector<Call> calls = host.snapshot();
    ASSERT_EQ(calls.size(), 6u);
    const char* names[] = {"instrument",    "instrumentKey", "instrument",
                           "instrumentKey", "instrument",    "instrumentKey"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[i].name, names[i]);
        EXPECT_EQ(calls[i].accountID, "");
        EXPECT_EQ(calls[i].instrument, "60000" + std::to_string(i / 2));
        EXPECT_EQ(calls[i].last, i >= 4);
        if (i % 2 == 1) {
            EXPECT_TRUE(calls[i].keyIsNull);
        }
    }

    answer = 0;
    host.clear();
    api().reqPriceDataByMarket("XX", 7, 0);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    // Further callbacks of these answers would be queued before this marker.
    ASSERT_TRUE(testsupport::drained(*api().callbackStrand()));
    calls = host.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_TRUE(calls[0].last);
    EXPECT_EQ(calls[0].errorId, 0);
}

}  // namespace
