// The engine's links to the log service: started from "traderApi.ini" with a client
// section matching "kvlogcenter", it connects, reports topology and request statistics
// every reportSeconds and sends log lines while connected; with the switches off nothing
// connects. A stalled log service never holds up a request to another service.
//
// The engine starts once per process, so each case runs in a child process of its own.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "support/ApiTestSupport.h"
#include "support/IoRunner.h"
#include "support/TestLogService.h"
#include "support/TestRpcServer.h"

namespace {

using net::RPCEngine;
using testsupport::RpcCall;
using testsupport::RpcReply;
using testsupport::TestLogService;
using testsupport::TestRpcServer;
using testsupport::waitFor;

RPCEngine* engine() {
    return utils::CSingletonT<RPCEngine>::instance();
}

// Collects the first failed check of a child process.
struct Checks {
    std::string failed;
    void operator()(bool ok, const std::string& what) {
        if (!ok && failed.empty()) {
            failed = what;
        }
    }
    // Ends the child at once: the peers' threads are still running, so neither their
    // destructors nor the process's exit handlers (which free the logging library's
    // statics those threads use) may run.
    [[noreturn]] void exit() {
        if (!failed.empty()) {
            fprintf(stderr, "failed: %s\n", failed.c_str());
        }
        fflush(stderr);
        std::_Exit(failed.empty() ? 0 : 1);
    }
};

std::string writeIni(const std::string& switches, const std::string& logAddress,
                     const std::string& tradeAddress) {
    const std::string dir = testsupport::makeTempDir("logcenter_engine");
    const std::string path = dir + "/traderApi.ini";
    std::ofstream ini(path);
    ini << "[app]\n"
        << "appName = engineLogTest\n"
        << "netThreadNum = 1\n"
        << "netProcessThreadNum = 1\n"
        << "dispatcherThreadNum = 1\n"
        << "reportSeconds = 1\n"
        << switches << "[client_log]\n"
        << "tagTemplate = kvlogcenter\n"
        << "address = " << logAddress << "\n"
        << "reconnectSecond = 1\n"
        << "requestTimeoutSecond = 1\n"
        << "[client_trade]\n"
        << "tagTemplate = trade\n"
        << "address = " << tradeAddress << "\n"
        << "reconnectSecond = 1\n"
        << "requestTimeoutSecond = 10\n";
    return path;
}

std::vector<std::string> keysOf(const bson::BSONObj& doc) {
    std::vector<std::string> keys;
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        keys.push_back(it.next().fieldName());
    }
    return keys;
}

// Made unstarted by the engine: the "connect" pseudo-method starts it (an error shows in
// the round trip that follows).
void connectClient(const boost::shared_ptr<net::RPCClient>& client) {
    if (!client) {
        return;
    }
    try {
        client->request(net::CONNECT_FUNC, bson::BSONObj());
    } catch (...) {
    }
}

// A request to the trading peer, by the engine's own client, answered within the bound.
bool tradeRoundTrip(const boost::shared_ptr<net::RPCClient>& trade, int value) {
    try {
        const bson::BSONObj answer = trade->request("echo", BSON("v" << value));
        return answer["v"].numberInt() == value;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void runSwitchesOnConnectReportAndSendLogLines() {
    Checks check;
    TestLogService service;
    service.start();
    TestRpcServer tradePeer;
    tradePeer.on("echo", [](const RpcCall& call) { return RpcReply::result(call.params); });
    tradePeer.start();
    RPCEngine* e = engine();
    e->init(writeIni("isTopology = 1\nisReqStatis = 1\n", service.address(), tradePeer.address()));
    auto client = boost::atomic_load(&e->logCenterClient);
    check(client && e->reportTimer, "log client and report timer made");
    if (!client) {
        check.exit();
    }
    check(waitFor([&] { return client->isConnected(); }), "connects");

    // Two rounds of reports, one second apart.
    const long long now = time(nullptr);
    check(service.waitForCalls("writeTopoInfo", 2), "topology reports");
    check(service.waitForCalls("writeReqStatis", 2), "statistics reports");
    const auto topo = service.received("writeTopoInfo");
    const bson::BSONObj first = topo[0].params["topoInfoPtr"].Obj();
    const std::vector<std::string> keys = {"m_strServer", "m_strclient",     "m_dDelay",
                                           "m_strStatus", "m_nTime",         "m_strTag",
                                           "m_strAddr",   "m_strServerAddr", "m_strClientAddr"};
    check(keysOf(first) == keys, "topology keys " + first.toString());
    check(first["m_strServer"].String() == "kvlogcenter", "topology name");
    check(first["m_strclient"].String() == "engineLogTest", "topology client");
    check(first["m_dDelay"].type() == bson::NumberDouble, "delay a double");
    check(first["m_strStatus"].String() == "", "connected status");
    check(
        first["m_nTime"].type() == bson::NumberInt && std::llabs(first["m_nTime"].Int() - now) <= 5,
        "topology time");
    check(first["m_strServerAddr"].String() == service.address(), "server address");
    const auto statis = service.received("writeReqStatis");
    check(statis[0].params["service"].String() == "engineLogTest", "statistics service");
    check(statis[0].params["reports"].type() == bson::Array, "statistics list");

    // Log lines go out while connected.
    e->writeLog("typeA", utils::LL_WARN, "%s-%d", "line", 1);
    check(service.waitForCalls("writeLog", 1), "log line sent");
    const auto logs = service.received("writeLog");
    check(!logs.empty() && logs[0].params.binaryEqual(BSON("serviceTag"
                                                           << "engineLogTest"
                                                           << "content"
                                                           << "line-1"
                                                           << "typeID"
                                                           << "typeA"
                                                           << "logLevel"
                                                           << "3")),
          "log line document");

    // The log service stalls: log lines and reports pile up against it, and a
    // request to the trading peer still goes through at once.
    auto trade = e->createClient("trade");
    check(static_cast<bool>(trade), "trade client");
    connectClient(trade);
    check(trade && tradeRoundTrip(trade, 0), "trade round trip before");
    service.setMode(TestLogService::kStall);
    const int before = service.calls("writeLog");
    for (int i = 0; i < 200; ++i) {
        e->writeLog("typeA", utils::LL_INFO, "stalled %d", i);
    }
    check(service.waitForCalls("writeLog", before + 200), "stalled lines reached");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 20; ++i) {
        check(trade && tradeRoundTrip(trade, i), "trade round trip while stalled");
    }
    check(std::chrono::steady_clock::now() - start < std::chrono::seconds(5),
          "trade round trips bounded");
    // The stalled writes time out and wait in the client's bounded queue.
    check(waitFor([&] { return client->queuedLogCount() > 0; }), "stalled writes queued");
    check(client->queuedLogCount() <= net::CLogCenterClient::DEFAULT_QUEUE_LIMIT, "queue bounded");
    if (trade) {
        trade->destroy();
        trade->stop();
    }
    e->destroy();
    e->join();
    check.exit();
}

TEST(LogCenterEngineTest, SwitchesOnConnectReportAndSendLogLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runSwitchesOnConnectReportAndSendLogLines(), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void runSwitchesOffNothingConnects() {
    Checks check;
    TestLogService service;
    service.start();
    TestRpcServer tradePeer;
    tradePeer.on("echo", [](const RpcCall& call) { return RpcReply::result(call.params); });
    tradePeer.start();
    RPCEngine* e = engine();
    e->init(writeIni("isTopology = 0\nisReqStatis = 0\nisReportLogCenter = 0\n", service.address(),
                     tradePeer.address()));
    check(!e->logCenterClient && !e->reportTimer, "no log client, no timer");
    e->writeLog("typeA", utils::LL_WARN, "%s", "dropped");
    // The engine works: a trading request goes through.
    auto trade = e->createClient("trade");
    connectClient(trade);
    check(trade && tradeRoundTrip(trade, 7), "trade round trip");
    check(service.acceptedCount() == 0, "nothing connected to the log service");
    check(service.received().empty(), "nothing sent to the log service");
    if (trade) {
        trade->destroy();
        trade->stop();
    }
    e->destroy();
    e->join();
    check.exit();
}

TEST(LogCenterEngineTest, SwitchesOffNothingConnects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runSwitchesOffNothingConnects(), ::testing::ExitedWithCode(0), "");
}

// isReportLogCenter alone: the client connects and carries log lines, no timer runs.
[[noreturn]] void runLogClientWithoutReports() {
    Checks check;
    TestLogService service;
    service.start();
    RPCEngine* e = engine();
    e->init(writeIni("isReportLogCenter = 1\n", service.address(), "127.0.0.1:1"));
    auto client = boost::atomic_load(&e->logCenterClient);
    check(client && !e->reportTimer, "log client without timer");
    check(client && waitFor([&] { return client->isConnected(); }), "connects");
    e->writeLog("typeB", utils::LL_ERROR, "%s", "only line");
    check(service.waitForCalls("writeLog", 1), "log line sent");
    check(service.calls("writeTopoInfo") == 0 && service.calls("writeReqStatis") == 0,
          "no reports");
    e->destroy();
    e->join();
    check.exit();
}

TEST(LogCenterEngineTest, LogClientWithoutReports) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runLogClientWithoutReports(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
