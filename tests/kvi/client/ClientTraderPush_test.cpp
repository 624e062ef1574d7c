// Server pushes reaching the trader-service client over loopback: each of the
// fifteen push names fires its signal with the decoded arguments; unknown names
// are ignored; a push that cannot be decoded is dropped without harm.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/client/rpc_KvTraderApi.h"
#include "libs/base/src/net/RPCClient.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "tests/support/IoRunner.h"
#include "tests/support/TestRpcServer.h"
#include "utils/QZError.h"
#include "utils/bson.h"

using qzservice::rpc_ClientTrader_client;
using testsupport::TestRpcServer;
using testsupport::waitFor;

namespace {

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

bson::BSONObj accountV1(const std::string& id) {
    return BSON("_typeId" << 504 << "m_nBrokerType" << 2 << "m_strAccountID" << id);
}

std::string idOf(const qzservice::CAccountInfoPtr& a) {
    return a ? a->m_strAccountID : std::string("<null>");
}

// Every signal firing as one line of text, in order.
class Fired {
  public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool wait(size_t n) {
        return waitFor([&] { return lines().size() >= n; });
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

void connectAll(rpc_ClientTrader_client& c, Fired& f) {
    typedef qzservice::CAccountInfoPtr A;
    c.m_sigPushLoginStatus.connect([&f](const A& a, int s, std::string m) {
        f.add("loginStatus " + idOf(a) + " " + std::to_string(s) + " " + m);
    });
    c.m_sigPushDeliveryStatus.connect([&f](const A& a, bool s, std::string m) {
        f.add("deliveryStatus " + idOf(a) + " " + (s ? "true" : "false") + " " + m);
    });
    c.m_sigPushData.connect(
        [&f](const A& a, const qzservice::IDataPtr& r, const utils::QZError& e) {
            auto acc = boost::dynamic_pointer_cast<qzservice::CAccountInfo>(r);
            f.add("data " + idOf(a) + " " + idOf(acc) + " " + std::to_string(e.errorID()) + " " +
                  e.errorMsg());
        });
    c.m_sigPushDatas.connect([&f](const A& a, const std::vector<qzservice::IDataPtr>& v) {
        f.add("datas " + idOf(a) + " " + std::to_string(v.size()));
    });
    c.m_sigPushProduct.connect([&f](const qzservice::CProductPtr& p) {
        f.add("product " +
              (p ? std::to_string(p->m_nId) + " " + p->m_strName : std::string("<null>")));
    });
    c.m_sigPushRCMsg.connect(
        [&f](const A& a, std::string m) { f.add("rcMsg " + idOf(a) + " " + m); });
    c.m_sigPushProductRCMsg.connect(
        [&f](int id, std::string m) { f.add("productRcMsg " + std::to_string(id) + " " + m); });
    c.m_sigPushTraderMsg.connect(
        [&f](const A& a, std::string m) { f.add("traderMsg " + idOf(a) + " " + m); });
    c.m_sigPushMsg.connect([&f](std::string m) { f.add("msg " + m); });
    c.m_sigPushMarketAndTradeDay.connect(
        [&f](std::string m, std::string d) { f.add("marketAndTradeDay " + m + " " + d); });
    c.m_sigPushSettlementInfo.connect(
        [&f](const A& a, const qzservice::CAccountSettlementInfoPtr& s) {
            f.add("settlement " + idOf(a) + " " + (s ? s->m_tradingDate : std::string("<null>")));
        });
    c.m_sigPushRaw.connect(
        [&f](const A& a, const bson::BSONObj& d) { f.add("raw " + idOf(a) + " " + d.toString()); });
    c.m_sigPushPriceData.connect([&f](const qzservice::CPriceDataPtr& p) {
        f.add("price " + (p ? p->m_strInstrumentID : std::string("<null>")));
    });
    c.m_sigPushPriceDatas.connect([&f](const std::vector<qzservice::CPriceDataPtr>& v) {
        std::string line = "prices";
        for (const auto& p : v) {
            line += p ? " " + p->m_strInstrumentID : std::string(" <null>");
        }
        f.add(line);
    });
    c.m_sigPushTaskErrorInfo.connect([&f](int cmd, std::string acc, int id, std::string m) {
        f.add("taskError " + std::to_string(cmd) + " " + acc + " " + std::to_string(id) + " " + m);
    });
}

class ClientTraderPushTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { registerRecords(); }

    void SetUp() override {
        server.start();
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        rpc = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = server.address();
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = 60;  // no request here is left unanswered
        rpc->setConfig(config);
        client.reset(new rpc_ClientTrader_client(rpc));
        connectAll(*client, fired);
        bson::BSONObj answer = BSON("x" << 1);
        client->connect(&answer);
        ASSERT_TRUE(answer.isEmpty());
        ASSERT_TRUE(server.waitForConnections(1));
    }
    void TearDown() override {
        client->destroy();
        rpc->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    testsupport::IoRunner runner;
    TestRpcServer server;
    boost::shared_ptr<net::RPCClient> rpc;
    std::unique_ptr<rpc_ClientTrader_client> client;
    Fired fired;
};

struct PushCase {
    const char* method;
    bson::BSONObj params;
    const char* expected;
};

}  // namespace

TEST_F(ClientTraderPushTest, EachPushFiresItsSignalWithDecodedArguments) {
    const bson::BSONObj product = BSON("_typeId" << 564 << "m_nId" << 12 << "m_strName"
                                                 << "fund");
    const bson::BSONObj price = BSON("_typeId" << 548 << "m_strInstrumentID"
                                               << "600000");
    const bson::BSONObj settlement = BSON("_typeId" << 7117 << "m_tradingDate"
                                                    << "20240102");
    const std::vector<PushCase> cases = {
        {"pushLoginStatus",
         BSON("accountInfo" << accountV1("A1") << "status" << 0 << "errorMsg"
                            << "ok"),
         "loginStatus A1 0 ok"},
        {"pushLoginStatus", BSON("status" << 0), "loginStatus <null> 0 "},
        {"pushLoginStatus", bson::BSONObj(), "loginStatus <null> 2147483647 "},
        {"pushDeliveryStatus",
         BSON("account" << accountV1("A2") << "status" << true << "msg"
                        << "m"),
         "deliveryStatus A2 true m"},
        {"pushDeliveryStatus", BSON("status" << 1), "deliveryStatus <null> false "},
        {"pushData",
         BSON("accountInfo" << accountV1("A3") << "resp" << accountV1("R3") << "error"
                            << BSON("ErrorID" << 0 << "ErrorMsg"
                                              << "")),
         "data A3 R3 0 "},
        {"pushData",
         BSON("resp" << accountV1("R4") << "error"
                     << BSON("reason"
                             << "x")),
         "data <null> R4 300000 { reason: \"x\" }"},
        {"pushDatas",
         BSON("accountInfo" << accountV1("A5") << "resp"
                            << BSON_ARRAY(accountV1("a") << accountV1("b"))),
         "datas A5 2"},
        {"pushProduct", BSON("product" << product), "product 12 fund"},
        {"pushProduct",
         BSON("product"
              << "text"),
         "product <null>"},
        {"pushRCMsg",
         BSON("account" << accountV1("A6") << "msg"
                        << "risk"),
         "rcMsg A6 risk"},
        {"pushProductRCMsg",
         BSON("productId" << 42 << "msg"
                          << "p"),
         "productRcMsg 42 p"},
        {"pushProductRCMsg",
         BSON("msg"
              << "q"),
         "productRcMsg 2147483647 q"},
        {"pushTraderMsg",
         BSON("account" << accountV1("A7") << "msg"
                        << "t"),
         "traderMsg A7 t"},
        {"pushMsg",
         BSON("msg"
              << "x"),
         "msg x"},
        {"pushMarketAndTradeDay",
         BSON("market"
              << "SH"
              << "tradeDay"
              << "20240102"),
         "marketAndTradeDay SH 20240102"},
        {"pushSettlementInfo", BSON("account" << accountV1("A8") << "settlement" << settlement),
         "settlement A8 20240102"},
        {"pushRaw", BSON("account" << accountV1("A9") << "param" << BSON_ARRAY(1 << 2)),
         "raw A9 { 0: 1, 1: 2 }"},
        {"pushPriceData", BSON("data" << price), "price 600000"},
        {"pushPriceDatas", BSON("resp" << BSON_ARRAY(price << 5 << price)),
         "prices 600000 <null> 600000"},
        {"pushPriceDatas", BSON("resp" << price), "prices"},
        {"pushTaskErrorInfo",
         BSON("cmdId" << 42.9 << "strAccId"
                      << "acc"
                      << "errorId" << 7 << "strMsg"
                      << "bad"),
         "taskError 42 acc 7 bad"},
    };
    for (const PushCase& c : cases) {
        server.notify(c.method, c.params);
        // A name that differs only in letter case is not a push of the table.
        server.notify("pushmsg", BSON("msg"
                                      << "lower"));
        server.notify("noSuchPush", BSON("msg"
                                         << "y"));
    }
    ASSERT_TRUE(fired.wait(cases.size()));
    // A round trip after the pushes: its answer runs on the dispatch strand after them, so
    // a push wrongly taken would have been heard before it.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    client->getUserInfo_async([answered](const utils::QZError&, const qzservice::IDataPtr&,
                                         bson::BSONObj) { *answered = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered->load(); }));
    const std::vector<std::string> lines = fired.lines();
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[i], cases[i].expected) << cases[i].method;
    }
}

TEST_F(ClientTraderPushTest, UndecodablePushesAreDroppedAndLaterPushesStillArrive) {
    // Values that the decoding refuses: each push is dropped without its signal.
    const std::vector<PushCase> bad = {
        {"pushData",
         BSON("accountInfo" << accountV1("A1") << "resp"
                            << "text"),
         ""},
        {"pushData", BSON("resp" << bson::BSONObj() << "error" << BSON("ErrorID" << 1)), ""},
        {"pushData", BSON("error" << BSON("ErrorID" << 1 << "ErrorMsg" << 2)), ""},
        {"pushDatas", BSON("resp" << BSON_ARRAY(accountV1("a") << "text")), ""},
    };
    for (const PushCase& c : bad) {
        server.notify(c.method, c.params);
    }
    // Every push name with every key of the wrong kind: numbers where texts and
    // records stand, texts where numbers stand. None may end the client.
    const char* names[] = {"pushLoginStatus",
                           "pushDeliveryStatus",
                           "pushData",
                           "pushDatas",
                           "pushProduct",
                           "pushRCMsg",
                           "pushProductRCMsg",
                           "pushTraderMsg",
                           "pushMsg",
                           "pushMarketAndTradeDay",
                           "pushSettlementInfo",
                           "pushRaw",
                           "pushPriceData",
                           "pushPriceDatas",
                           "pushTaskErrorInfo"};
    const char* keys[] = {"accountInfo", "account",    "status",  "errorMsg",  "msg",
                          "resp",        "error",      "product", "productId", "market",
                          "tradeDay",    "settlement", "param",   "data",      "cmdId",
                          "strAccId",    "errorId",    "strMsg"};
    for (const char* name : names) {
        bson::BSONObjBuilder numbers;
        bson::BSONObjBuilder texts;
        for (const char* key : keys) {
            numbers.append(key, 3.5);
            texts.append(key, "x");
        }
        server.notify(name, numbers.obj());
        server.notify(name, texts.obj());
    }
    server.notify("pushMsg", BSON("msg"
                                  << "after"));
    ASSERT_TRUE(waitFor([&] {
        const auto lines = fired.lines();
        return !lines.empty() && lines.back() == "msg after";
    }));
    // pushData always had a record that cannot be read; pushDatas fired only for
    // the two sweeps, whose "resp" is not an array (an empty list).
    int datas = 0;
    for (const std::string& line : fired.lines()) {
        EXPECT_NE(line.rfind("data ", 0), 0u) << line;
        if (line.rfind("datas ", 0) == 0) {
            EXPECT_EQ(line, "datas <null> 0");
            ++datas;
        }
    }
    EXPECT_EQ(datas, 2);
}
