// The log-service client against a log service of our own on loopback: the requests of
// the six operations (golden), the decoding of answers, errors, time-outs, answers in
// parts; then the connection-following client: queues flushed at every connection,
// failed writes queued again, bounded queues, and a restart of the service.
#include "libs/base/src/net/LogCenterClient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_service_strand.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "libs/base/src/net/TrafficWatch.h"
#include "libs/base/src/net/rpc_logcenter.h"
#include "support/IoRunner.h"
#include "support/TestLogService.h"

namespace {

using testsupport::TestLogService;
using testsupport::waitFor;

int errorId(const bson::BSONObj& error) {
    if (error.hasField("ErrorID")) {
        return error["ErrorID"].numberInt();
    }
    const bson::BSONElement inner = error["error"];
    return inner.type() == bson::Object ? inner.Obj()["ErrorID"].numberInt() : 0;
}

std::string hexOf(const bson::BSONObj& doc) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < doc.objsize(); ++i) {
        const unsigned char c = static_cast<unsigned char>(doc.objdata()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

template <class T>
bson::BSONObj written(const T& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

double traffic(const std::string& name) {
    auto data = utils::CSingletonT<net::RPCEngine>::instance()->trafficWatch->getTrafficData();
    auto it = data.find(name);
    return it == data.end() ? -1 : it->second;
}

// Results of asynchronous calls, shared with the callbacks (which may outlive a test).
struct Results {
    struct Item {
        bool success;
        bson::BSONObj error;
        net::CTopoInfoList topo;
        net::CReqStatisMap reports;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Item> items;

    void add(Item item) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(std::move(item));
        }
        changed.notify_all();
    }
    bool waitCount(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return items.size() >= n; });
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
    Item at(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return items.at(i);
    }
};

net::rpc_logcenter_client::SuccessCallback onSuccess(const std::shared_ptr<Results>& r) {
    return [r](bool success, bson::BSONObj error) {
        r->add(Results::Item{success, error.getOwned(), {}, {}});
    };
}

class LogCenterClientTest : public ::testing::Test {
  protected:
    boost::shared_ptr<net::RPCClient> makeClient(const std::string& address, int requestTimeout = 2,
                                                 int reconnect = 1) {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto client = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = address;
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = requestTimeout;
        config.reconnectSecond = reconnect;
        client->setConfig(config);
        clients.push_back(client);
        return client;
    }

    // A client connected through the blocking "connect".
    boost::shared_ptr<net::RPCClient> connected(TestLogService& service, int requestTimeout = 2) {
        auto client = makeClient(service.address(), requestTimeout);
        net::rpc_logcenter_client lc(client);
        bson::BSONObj error = BSON("x" << 1);
        lc.connect(&error);
        EXPECT_TRUE(error.isEmpty()) << error.toString();
        return client;
    }

    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
            c->stop();
        }
        clients.clear();
    }

    testsupport::IoRunner runner;
    std::vector<boost::shared_ptr<net::RPCClient>> clients;
};

// ------------------------------------------------------------------ no RPC client

TEST_F(LogCenterClientTest, WithoutClientEveryOperationReportsNotConnected) {
    net::rpc_logcenter_client lc;
    const double before = traffic("on_writeLog");
    const double sentBefore = traffic("writeLog");
    auto r = std::make_shared<Results>();
    lc.writeLog_async("s", "c", "t", "l", onSuccess(r), 0);
    ASSERT_EQ(r->count(), 1u);  // before returning
    EXPECT_FALSE(r->at(0).success);
    EXPECT_EQ(r->at(0).error["ErrorID"].Int(), 200000);
    EXPECT_EQ(r->at(0).error["ErrorMsg"].String(), "未建立连接");
    EXPECT_EQ(traffic("on_writeLog"), (before < 0 ? 0 : before) + 5);
    EXPECT_EQ(traffic("writeLog"), sentBefore);

    lc.writeTopoInfo_async(boost::shared_ptr<net::CTopoInfo>(), onSuccess(r), 0);
    lc.writeReqStatis_async("s", net::CReqStatisList(), onSuccess(r), 0);
    lc.writeRCViolationLog_async("t", "l", "s", nullptr, onSuccess(r), 0);
    lc.queryTopoInfo_async(
        [r](const net::CTopoInfoList&, bool s, bson::BSONObj e) {
            r->add(Results::Item{s, e.getOwned(), {}, {}});
        },
        0);
    lc.queryReqStatis_async(
        [r](const net::CReqStatisMap&, bool s, bson::BSONObj e) {
            r->add(Results::Item{s, e.getOwned(), {}, {}});
        },
        0);
    lc.disconnect_async(onSuccess(r));
    ASSERT_EQ(r->count(), 7u);
    for (size_t i = 0; i < r->count(); ++i) {
        EXPECT_EQ(errorId(r->at(i).error), 200000) << i;
    }

    bool success = true;
    bson::BSONObj error;
    lc.writeLog("s", "c", "t", "l", success, &error, 0);
    EXPECT_TRUE(success);  // untouched
    EXPECT_EQ(errorId(error), 200000);
    lc.writeLog("s", "c", "t", "l", success, nullptr, 0);  // no error to write: fine
    error = bson::BSONObj();
    lc.connect(&error);
    EXPECT_EQ(errorId(error), 200000);
    bson::BSONObj connectError;
    lc.connect_async([&connectError](bson::BSONObj e) { connectError = e.getOwned(); });
    EXPECT_EQ(errorId(connectError), 200000);
}

// ------------------------------------------------------------------ requests on the wire

TEST_F(LogCenterClientTest, SixOperationsSendTheirParameters) {
    TestLogService service;
    service.start();
    net::rpc_logcenter_client lc(connected(service));
    auto r = std::make_shared<Results>();

    auto topo = boost::make_shared<net::CTopoInfo>();
    topo->m_strServer = "trade";
    topo->m_dDelay = 0.5;
    topo->m_nTime = 1700000000;
    auto statis = boost::make_shared<net::CReqStatis>();
    statis->m_strRequest = "login";
    statis->m_nErrorNum = 2;
    auto violation = boost::make_shared<net::CRCViolationInfo>();
    violation->m_strAccountID = "A1";
    violation->m_strRcMsg = "too many";

    const double sentBefore = traffic("writeLog");
    lc.writeLog_async("svc", "line", "7", "40000", onSuccess(r), 0);
    lc.writeTopoInfo_async(topo, onSuccess(r), 0);
    lc.writeTopoInfo_async(boost::shared_ptr<net::CTopoInfo>(), onSuccess(r), 0);
    lc.writeReqStatis_async("svc", {statis, nullptr}, onSuccess(r), 0);
    lc.writeReqStatis_async("svc", {}, onSuccess(r), 0);
    lc.writeRCViolationLog_async("rc", "30000", "svc", violation, onSuccess(r), 0);
    ASSERT_TRUE(r->waitCount(6));
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(r->at(i).success) << i;
        EXPECT_TRUE(r->at(i).error.isEmpty()) << i;
    }
    EXPECT_GT(traffic("writeLog"), (sentBefore < 0 ? 0 : sentBefore));

    auto logs = service.received("writeLog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(hexOf(logs[0].params),
              "4d000000027365727669636554616700"
              "040000007376630002636f6e74656e74"
              "00050000006c696e6500027479706549"
              "4400020000003700026c6f674c657665"
              "6c000600000034303030300000");
    auto topos = service.received("writeTopoInfo");
    ASSERT_EQ(topos.size(), 2u);
    EXPECT_TRUE(topos[0].params.binaryEqual(BSON("topoInfoPtr" << written(*topo))))
        << topos[0].params.toString();
    EXPECT_TRUE(topos[1].params.binaryEqual(BSON("topoInfoPtr" << bson::BSONObj())));
    auto statisReports = service.received("writeReqStatis");
    ASSERT_EQ(statisReports.size(), 2u);
    EXPECT_TRUE(statisReports[0].params.binaryEqual(BSON("service"
                                                         << "svc"
                                                         << "reports"
                                                         << BSON_ARRAY(written(*statis)
                                                                       << bson::BSONObj()))))
        << statisReports[0].params.toString();
    EXPECT_TRUE(statisReports[1].params.binaryEqual(BSON("service"
                                                         << "svc"
                                                         << "reports" << bson::BSONArray())));
    auto violations = service.received("writeRCViolationLog");
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_TRUE(violations[0].params.binaryEqual(BSON("typeID"
                                                      << "rc"
                                                      << "logLevel"
                                                      << "30000"
                                                      << "serviceTag"
                                                      << "svc"
                                                      << "rcviolation" << written(*violation))))
        << violations[0].params.toString();
}

TEST_F(LogCenterClientTest, QueriesDecodeTheirAnswers) {
    TestLogService service;
    service.setAnswer("queryTopoInfo",
                      BSON("topoInfoPtrs" << BSON_ARRAY(BSON("m_strServer"
                                                             << "a"
                                                             << "m_nTime" << 4.7))));
    service.setAnswer(
        "queryReqStatis",
        BSON("reports" << BSON_ARRAY("a" << BSON_ARRAY(BSON("m_nErrorNum" << 1)) << "a"
                                         << BSON_ARRAY(BSON("m_nErrorNum" << 2)))));
    service.start();
    net::rpc_logcenter_client lc(connected(service));

    net::CTopoInfoList topo;
    bool success = false;
    bson::BSONObj error;
    lc.queryTopoInfo(topo, success, &error, 0);
    EXPECT_TRUE(success);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(topo.size(), 1u);
    EXPECT_EQ(topo[0]->m_strServer, "a");
    EXPECT_EQ(topo[0]->m_nTime, 4);
    EXPECT_TRUE(service.received("queryTopoInfo")[0].params.isEmpty());

    net::CReqStatisMap reports;
    success = false;
    lc.queryReqStatis(reports, success, &error, 0);
    EXPECT_TRUE(success);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports["a"].size(), 1u);
    EXPECT_EQ(reports["a"][0]->m_nErrorNum, 1);

    auto r = std::make_shared<Results>();
    lc.queryTopoInfo_async(
        [r](const net::CTopoInfoList& l, bool s, bson::BSONObj e) {
            r->add(Results::Item{s, e.getOwned(), l, {}});
        },
        0);
    lc.queryReqStatis_async(
        [r](const net::CReqStatisMap& m, bool s, bson::BSONObj e) {
            r->add(Results::Item{s, e.getOwned(), {}, m});
        },
        0);
    ASSERT_TRUE(r->waitCount(2));
    EXPECT_TRUE(r->at(0).success);
    ASSERT_EQ(r->at(0).topo.size(), 1u);
    EXPECT_EQ(r->at(0).topo[0]->m_strServer, "a");
    EXPECT_TRUE(r->at(1).success);
    ASSERT_EQ(r->at(1).reports.count("a"), 1u);
    EXPECT_EQ(r->at(1).reports.at("a")[0]->m_nErrorNum, 1);
}

// "success" counts only as a boolean; a missing one reads false in the asynchronous
// form and leaves the caller's value in the blocking form.
TEST_F(LogCenterClientTest, SuccessIsReadOnlyAsBoolean) {
    TestLogService service;
    service.setAnswer("writeLog", BSON("success" << 1));
    service.setMode("writeTopoInfo", TestLogService::kParts);
    service.setParts("writeTopoInfo", {BSON("other" << 1)});
    service.setMode("writeReqStatis", TestLogService::kFail);
    service.start();
    net::rpc_logcenter_client lc(connected(service));

    const struct {
        const char* what;
        std::function<void(bool&, bson::BSONObj*)> blocking;
        bool expected;  // starting from true
    } cases[] = {
        {"integer success",
         [&](bool& s, bson::BSONObj* e) { lc.writeLog("s", "c", "t", "l", s, e, 0); }, false},
        {"missing success", [&](bool& s, bson::BSONObj* e) { lc.writeTopoInfo(nullptr, s, e, 0); },
         true},
        {"false", [&](bool& s, bson::BSONObj* e) { lc.writeReqStatis("s", {}, s, e, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool success = true;
        bson::BSONObj error;
        c.blocking(success, &error);
        EXPECT_EQ(success, c.expected);
        EXPECT_TRUE(error.isEmpty()) << error.toString();
    }
    auto r = std::make_shared<Results>();
    lc.writeLog_async("s", "c", "t", "l", onSuccess(r), 0);
    lc.writeTopoInfo_async(nullptr, onSuccess(r), 0);
    lc.writeReqStatis_async("s", {}, onSuccess(r), 0);
    ASSERT_TRUE(r->waitCount(3));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(r->at(i).success) << i;
        EXPECT_TRUE(r->at(i).error.isEmpty()) << i;
    }
}

TEST_F(LogCenterClientTest, ErrorStatusReachesTheCaller) {
    TestLogService service;
    service.setMode(TestLogService::kErrorStatus);
    service.start();
    net::rpc_logcenter_client lc(connected(service));
    bool success = true;
    bson::BSONObj error;
    lc.writeLog("s", "c", "t", "l", success, &error, 0);
    EXPECT_TRUE(success);
    EXPECT_EQ(errorId(error), 200100) << error.toString();

    auto r = std::make_shared<Results>();
    lc.writeRCViolationLog_async("t", "l", "s", nullptr, onSuccess(r), 0);
    ASSERT_TRUE(r->waitCount(1));
    EXPECT_FALSE(r->at(0).success);
    EXPECT_EQ(errorId(r->at(0).error), 200100) << r->at(0).error.toString();
}

// A stalled service: each request ends once, with the time-out, and only once.
TEST_F(LogCenterClientTest, StallGivesTimeOutOncePerRequest) {
    TestLogService service;
    service.setMode(TestLogService::kStall);
    service.start();
    net::rpc_logcenter_client lc(connected(service, 1));
    auto r = std::make_shared<Results>();
    for (int i = 0; i < 3; ++i) {
        lc.writeLog_async("s", std::to_string(i), "t", "l", onSuccess(r), 0);
    }
    ASSERT_TRUE(r->waitCount(3));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(r->at(i).success);
        EXPECT_EQ(errorId(r->at(i).error), 200003) << r->at(i).error.toString();
    }
    bool success = true;
    bson::BSONObj error;
    lc.writeLog("s", "blocking", "t", "l", success, &error, 0);
    EXPECT_TRUE(success);
    EXPECT_EQ(errorId(error), 200003);

    // A request answered after them ends the wait for anything late.
    service.setMode(TestLogService::kSuccess);
    lc.writeLog_async("s", "after", "t", "l", onSuccess(r), 0);
    ASSERT_TRUE(r->waitCount(4));
    EXPECT_TRUE(r->at(3).success);
    EXPECT_EQ(r->count(), 4u);
    EXPECT_EQ(service.calls("writeLog"), 5);
}

// An answer in parts reaches the callback once, with its final part; the copy of the
// callback lives until then (the address sanitizer watches it).
TEST_F(LogCenterClientTest, AnswerInPartsCallsTheCallbackOnce) {
    TestLogService service;
    service.setMode(TestLogService::kParts);
    service.setParts("queryTopoInfo", {BSON("last" << false << "topoInfoPtrs"
                                                   << BSON_ARRAY(BSON("m_strServer"
                                                                      << "first"))),
                                       BSON("last" << false),
                                       BSON("last" << true << "success" << true << "topoInfoPtrs"
                                                   << BSON_ARRAY(BSON("m_strServer"
                                                                      << "final")))});
    service.start();
    net::rpc_logcenter_client lc(connected(service));
    const double answersBefore = traffic("on_writeLog");
    auto r = std::make_shared<Results>();
    lc.writeLog_async("s", "c", "t", "l", onSuccess(r), 0);
    lc.queryTopoInfo_async(
        [r](const net::CTopoInfoList& l, bool s, bson::BSONObj e) {
            r->add(Results::Item{s, e.getOwned(), l, {}});
        },
        0);
    // With no callback the request still goes out and its answers are counted.
    lc.writeLog_async("s", "no callback", "t", "l", net::rpc_logcenter_client::SuccessCallback(),
                      0);
    ASSERT_TRUE(r->waitCount(2));
    ASSERT_TRUE(service.waitForCalls("writeLog", 2));
    service.setMode(TestLogService::kSuccess);
    lc.writeLog_async("s", "last", "t", "l", onSuccess(r), 0);
    ASSERT_TRUE(r->waitCount(3));
    EXPECT_EQ(r->count(), 3u);
    EXPECT_TRUE(r->at(0).success);
    EXPECT_TRUE(r->at(1).success);
    ASSERT_EQ(r->at(1).topo.size(), 1u);
    EXPECT_EQ(r->at(1).topo[0]->m_strServer, "final");
    EXPECT_TRUE(waitFor([&] { return traffic("on_writeLog") > answersBefore; }));
}

// ------------------------------------------------------------------ CLogCenterClient

TEST_F(LogCenterClientTest, WritesQueuedWhileDisconnectedGoOutAtConnect) {
    TestLogService service;
    service.start();
    service.stop();  // the port is known, nothing listens yet
    auto client = boost::make_shared<net::CLogCenterClient>(makeClient(service.address()));
    client->start();
    EXPECT_FALSE(client->isConnected());
    auto info = boost::make_shared<net::CRCViolationInfo>();
    info->m_strRcMsg = "before";
    for (int i = 0; i < 3; ++i) {
        client->writeLog("t", "20000", "svc", "line " + std::to_string(i));
    }
    client->writeRCViolationLog("rc", "30000", "svc", info);
    EXPECT_EQ(client->queuedLogCount(), 3u);
    EXPECT_EQ(client->queuedViolationCount(), 1u);
    // The queued violation shares the caller's record: what goes out is its state then.
    info->m_strRcMsg = "changed";

    service.start();
    ASSERT_TRUE(service.waitForCalls("writeLog", 3));
    ASSERT_TRUE(service.waitForCalls("writeRCViolationLog", 1));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->queuedLogCount(), 0u);
    EXPECT_EQ(client->queuedViolationCount(), 0u);
    auto logs = service.received("writeLog");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(logs[i].params.binaryEqual(BSON("serviceTag"
                                                    << "svc"
                                                    << "content"
                                                    << "line " + std::to_string(i) << "typeID"
                                                    << "t"
                                                    << "logLevel"
                                                    << "20000")))
            << logs[i].params.toString();
    }
    EXPECT_EQ(service.received("writeRCViolationLog")[0]
                  .params["rcviolation"]
                  .Obj()["m_strRcMsg"]
                  .String(),
              "changed");

    // Connected: a write goes out at once.
    client->writeLog("t", "20000", "svc", "now");
    ASSERT_TRUE(service.waitForCalls("writeLog", 4));
    EXPECT_EQ(client->queuedLogCount(), 0u);
    client->destroy();
}

// A refused write waits in the queue; a restart of the service brings the connection
// back, and the flush delivers it.
TEST_F(LogCenterClientTest, RestartReconnectsAndFlushesFailedWrites) {
    TestLogService service;
    service.setMode("writeLog", TestLogService::kErrorStatus);
    service.start();
    auto client = boost::make_shared<net::CLogCenterClient>(makeClient(service.address()));
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    client->writeLog("t", "40000", "svc", "refused once");
    ASSERT_TRUE(waitFor([&] { return client->queuedLogCount() == 1; }));
    EXPECT_EQ(service.calls("writeLog"), 1);

    service.setMode(TestLogService::kSuccess);
    service.restart();
    ASSERT_TRUE(service.waitForCalls("writeLog", 2));
    auto logs = service.received("writeLog");
    EXPECT_EQ(logs[1].params["content"].String(), "refused once");
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    EXPECT_EQ(client->queuedLogCount(), 0u);
    EXPECT_GE(service.acceptedCount(), 2);
    client->destroy();
}

// A dropped connection fails the write (queued again) and the client reconnects by
// itself, flushing it.
TEST_F(LogCenterClientTest, DroppedConnectionRequeuesAndReconnects) {
    TestLogService service;
    service.setMode("writeLog", TestLogService::kDrop);
    service.start();
    auto client = boost::make_shared<net::CLogCenterClient>(makeClient(service.address()));
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    client->writeLog("t", "40000", "svc", "dropped");
    ASSERT_TRUE(service.waitForCalls("writeLog", 1));
    service.setMode(TestLogService::kSuccess);
    ASSERT_TRUE(service.waitForCalls("writeLog", 2));
    EXPECT_EQ(service.received("writeLog")[1].params["content"].String(), "dropped");
    ASSERT_TRUE(waitFor([&] { return client->isConnected() && client->queuedLogCount() == 0; }));
    client->destroy();
}

// Writes that time out go back to the queue once each; the queue does not grow with
// repeats.
TEST_F(LogCenterClientTest, StalledWritesAreQueuedAgainOnce) {
    TestLogService service;
    service.setMode(TestLogService::kStall);
    service.start();
    auto client = boost::make_shared<net::CLogCenterClient>(makeClient(service.address(), 1));
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    client->writeLog("t", "40000", "svc", "a");
    client->writeLog("t", "40000", "svc", "b");
    ASSERT_TRUE(waitFor([&] { return client->queuedLogCount() == 2; }));
    // A request answered after them shows nothing more came back.
    service.setMode(TestLogService::kSuccess);
    bool success = false;
    client->rpc_logcenter_client::writeLog("s", "probe", "t", "l", success, nullptr, 0);
    EXPECT_TRUE(success);
    EXPECT_EQ(client->queuedLogCount(), 2u);
    std::vector<boost::shared_ptr<net::CLogInfo>> out;
    client->getLogInfos(out, 10);
    ASSERT_EQ(out.size(), 2u);
    // The two time-outs fall due together and may end in either order.
    std::set<std::string> contents = {out[0]->content, out[1]->content};
    EXPECT_EQ(contents, (std::set<std::string>{"a", "b"}));
    client->destroy();
}

TEST_F(LogCenterClientTest, QueuesAreBoundedAndCountWhatTheyDrop) {
    auto client = boost::make_shared<net::CLogCenterClient>(boost::shared_ptr<net::RPCClient>());
    client->setQueueLimit(3);
    for (int i = 0; i < 5; ++i) {
        client->writeLog("t", "l", "s", std::to_string(i));
        client->writeRCViolationLog("t", "l", "s", boost::make_shared<net::CRCViolationInfo>());
    }
    EXPECT_EQ(client->queuedLogCount(), 3u);
    EXPECT_EQ(client->droppedLogCount(), 2u);
    EXPECT_EQ(client->queuedViolationCount(), 3u);
    EXPECT_EQ(client->droppedViolationCount(), 2u);
    std::vector<boost::shared_ptr<net::CLogInfo>> out;
    client->getLogInfos(out, 1000);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->content, "2");  // the oldest went first
    EXPECT_EQ(out[2]->content, "4");

    // A failed write queued again obeys the same bound.
    for (int i = 0; i < 4; ++i) {
        client->onWriteLog(false, BSON("ErrorID" << 200003), "t", "l", "s", "retry");
    }
    EXPECT_EQ(client->queuedLogCount(), 3u);
    EXPECT_EQ(client->droppedLogCount(), 3u);
}

TEST_F(LogCenterClientTest, TakingQueuedLogRecords) {
    auto client = boost::make_shared<net::CLogCenterClient>(boost::shared_ptr<net::RPCClient>());
    const struct {
        int queued;
        int maxCount;
        size_t taken;
        size_t left;
    } cases[] = {{1500, 1000, 1000, 500}, {3, 1000, 3, 0}, {2, 0, 0, 2}, {0, 5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        std::vector<boost::shared_ptr<net::CLogInfo>> drain;
        client->getLogInfos(drain, 1 << 30);
        for (int i = 0; i < c.queued; ++i) {
            client->writeLog("t", "l", "s", std::to_string(i));
        }
        std::vector<boost::shared_ptr<net::CLogInfo>> out;
        client->getLogInfos(out, c.maxCount);
        ASSERT_EQ(out.size(), c.taken);
        if (!out.empty()) {
            EXPECT_EQ(out.front()->content, "0");
            EXPECT_EQ(out.back()->content, std::to_string(c.taken - 1));
        }
        EXPECT_EQ(client->queuedLogCount(), c.left);
    }
}

// An error event clears the flag and keeps the queues; an empty one flushes them.
TEST_F(LogCenterClientTest, ConnectionEventsFollowTheFlag) {
    auto client = boost::make_shared<net::CLogCenterClient>(boost::shared_ptr<net::RPCClient>());
    client->writeLog("t", "l", "s", "kept");
    client->onConnected(BSON("ErrorID" << 200001 << "ErrorMsg"
                                       << "lost"));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->queuedLogCount(), 1u);
    // Flushed without an RPC client: each write fails at once and is queued again.
    client->onConnected(bson::BSONObj());
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->queuedLogCount(), 1u);
    client->onConnected(BSON("ErrorID" << 200001));
    EXPECT_FALSE(client->isConnected());
}

TEST_F(LogCenterClientTest, StartNeedsASharedOwner) {
    net::CLogCenterClient client{boost::shared_ptr<net::RPCClient>()};
    EXPECT_THROW(client.start(), boost::bad_weak_ptr);
}

}  // namespace
