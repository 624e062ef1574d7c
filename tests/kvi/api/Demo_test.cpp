// The sample host's sequence against the simulated trading server in this process: a
// clean run (an order that fills, one that is cancelled), the failures it must name (no
// connection, login refused, order or cancel refused, unusable settings file) and how it
// finds the server address in "traderApi.ini".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/thread/shared_mutex.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "samples/kv_demo.h"
#include "sim/SimServer.h"

namespace {

namespace fs = std::filesystem;

const char* const kSettings =
    "[app]\n"
    "appName = DemoTest\n"
    "netThreadNum = 1\n"
    "netProcessThreadNum = 1\n"
    "dispatcherThreadNum = 1\n"
    "logPath =\n"
    // Generous: no test here waits for a time-out, and without keep-alive a connection
    // that hears nothing for timeoutSecond is dropped.
    "timeoutSecond = 60\n"
    "keepAliveCheckSecond = 0\n"
    "requestTimeoutSecond = 30\n"
    "reconnectSecond = 0\n"
    "[threadPools]\n"
    "callback = 2\n"
    "pushdata = 1\n"
    "pushquotedata = 1\n"
    "KvTraderApi = 1\n"
    "kvjoin = 1\n";

std::string tempRoot() {
    const char* base = std::getenv("KV_TEST_TMP");
    std::string dir = base != nullptr ? base : "/tmp";
    fs::create_directories(dir);
    std::string pattern = dir + "/demo_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

class DemoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::registerRecords();
        {
            // One engine for every run of this process: destroy() must leave it running.
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            kvi::g_bMultiInstanceMode = true;
        }
        root = tempRoot();
        ASSERT_FALSE(root.empty());
        // The CSV order log goes beside the settings directory, so inside `root`.
        config = (fs::path(root) / "config").string();
        fs::create_directories(config);
        std::ofstream(fs::path(config) / "traderApi.ini") << kSettings;
    }
    static void TearDownTestSuite() {
        kvi::CsvOrderLog::instance().close();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    kvdemo::DemoOptions options(const std::string& address) const {
        kvdemo::DemoOptions o;
        o.address = address;
        o.configDir = config;
        o.waitMs = 5000;
        o.onCreated = [](kvi::KvTraderApi* api) {
            auto* impl = dynamic_cast<kvi::KvTraderApiImplement*>(api);
            ASSERT_NE(impl, nullptr);
            impl->setDestroyGraceSeconds(0);
        };
        return o;
    }

    static std::string root;
    static std::string config;
    std::ostringstream out;
    std::ostringstream err;
};

std::string DemoTest::root;
std::string DemoTest::config;

// The shipped simulator data: the demo's second order relies on its unfilled instrument.
sim::SimData shippedData() {
    sim::SimData data;
    std::string error;
    if (!sim::loadSimData(std::string(KV_SOURCE_DIR) + "/samples/sim_default.json", data, error)) {
        ADD_FAILURE() << error;
    }
    return data;
}

// True when `want` appears in `all` in this order (other lines may come between).
::testing::AssertionResult inOrder(const std::vector<std::string>& all,
                                   const std::vector<std::string>& want) {
    size_t next = 0;
    for (const std::string& line : all) {
        if (next < want.size() && line == want[next]) {
            ++next;
        }
    }
    if (next == want.size()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "missing or out of order: \"" << want[next] << "\"";
}

size_t countStarting(const std::vector<std::string>& all, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : all) {
        n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return n;
}

TEST_F(DemoTest, OrdersFillsAndCancelsAgainstTheShippedData) {
    sim::SimServer server(shippedData());
    server.start();
    const int rc = kvdemo::runDemo(options(server.address()), out, err);
    ASSERT_EQ(rc, kvdemo::DEMO_OK) << err.str() << out.str();
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> all = lines(out.str());
    ASSERT_FALSE(all.empty());

    // The order that fills: its answer first, then the pushes in the server's order. The
    // command pushes travel apart from the order pushes; each stream keeps its own order.
    EXPECT_TRUE(inOrder(all,
                        {
                            "connected",
                            "logged in as demo",
                            "onOrder request 1 order 1001 remark kv_demo fill: 0 ",
                            "onRtnOrder command 1001 account 880001 status 4 SH.600000 "
                            "volume 100 0",
                        }))
        << out.str();
    EXPECT_TRUE(
        inOrder(all,
                {
                    "logged in as demo",
                    "onRtnOrderDetail command 1001 account 880001 600000 order 101001 status 2 "
                    "traded 0/100",
                    "onRtnOrderDetail command 1001 account 880001 600000 order 101001 status 8 "
                    "traded 100/100",
                    "onRtnDealDetail command 1001 account 880001 600000 100 at 10.00",
                    // 100 shares at 10.00 leave 1000000 - 1000 of cash; the balance counts the
                    // 1100 shares held at 10.00.
                    "onRtnAccountDetail 880001 balance 1010000.00 available 999000.00",
                    // The second order goes out only once the fill and the funds are in.
                    "onOrder request 2 order 1002 remark kv_demo cancel: 0 ",
                    "onCancel request 3: 0 ",
                    "onCancelWithRemark request 3 remark kv_demo cancel: 0 ",
                }))
        << out.str();
    // The unfilled order is reported before the demo cancels it; the cancel's pushes travel
    // apart from its answer, so only their own order is fixed.
    EXPECT_TRUE(inOrder(all,
                        {
                            "onRtnOrderDetail command 1002 account 880001 601398 order "
                            "101002 status 2 traded 0/100",
                            "onCancel request 3: 0 ",
                        }))
        << out.str();
    EXPECT_TRUE(inOrder(all,
                        {
                            "onRtnOrderDetail command 1002 account 880001 601398 order "
                            "101002 status 2 traded 0/100",
                            "onRtnOrderDetail command 1002 account 880001 601398 order "
                            "101002 status 6 traded 0/100",
                            "onRtnOrder command 1002 account 880001 status 5 SH.601398 "
                            "volume 100 0",
                        }))
        << out.str();
    EXPECT_EQ(countStarting(all, "onRtnDealDetail"), 1u) << out.str();
    EXPECT_EQ(countStarting(all, "onCancel request"), 1u) << out.str();
    EXPECT_EQ(all.back().compare(0, 6, "done: "), 0) << all.back();

    // What the server booked: one filled buy, one cancelled one, the position grown.
    sim::SimOrder filled;
    ASSERT_TRUE(server.order(1001, filled));
    EXPECT_EQ(filled.traded, 100);
    EXPECT_EQ(filled.remark, "kv_demo fill");
    sim::SimOrder cancelled;
    ASSERT_TRUE(server.order(1002, cancelled));
    EXPECT_EQ(cancelled.traded, 0);
    EXPECT_EQ(cancelled.commandStatus, 5);
    EXPECT_EQ(server.positionVolume("880001", "SH", "600000"), 1100);
    EXPECT_EQ(server.requestCount("createCommand"), 2);
    EXPECT_EQ(server.requestCount("updateCommandStatus"), 1);
    // The password never appears in what the demo prints.
    EXPECT_EQ(out.str().find("demo demo"), std::string::npos);
}

// A part fill never finishes its command: the deal and the funds it moved are enough to go on.
TEST_F(DemoTest, APartFillIsEnoughToGoOn) {
    sim::SimServer server(shippedData());
    server.start();
    server.setFillRule(sim::FillRule::Partial);
    ASSERT_EQ(kvdemo::runDemo(options(server.address()), out, err), kvdemo::DEMO_OK)
        << err.str() << out.str();
    const std::vector<std::string> all = lines(out.str());
    // Half of 100 filled at 10.00: 500 of cash spent, 1050 shares held at 10.00.
    EXPECT_TRUE(inOrder(all,
                        {
                            "onRtnDealDetail command 1001 account 880001 600000 50 at 10.00",
                            "onRtnAccountDetail 880001 balance 1010000.00 available 999500.00",
                            "onOrder request 2 order 1002 remark kv_demo cancel: 0 ",
                            "onRtnOrder command 1002 account 880001 status 5 SH.601398 "
                            "volume 100 0",
                        }))
        << out.str();
    sim::SimOrder part;
    ASSERT_TRUE(server.order(1001, part));
    EXPECT_EQ(part.traded, 50);
    EXPECT_EQ(part.commandStatus, 2);
}

TEST_F(DemoTest, NoServerIsANamedFailure) {
    sim::SimServer closed;
    const unsigned short port = closed.start();
    closed.stop();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(kvdemo::runDemo(options(address), out, err), kvdemo::DEMO_NO_CONNECTION);
    EXPECT_EQ(err.str().rfind("kv_demo: no connection to " + address + ": -1 ", 0), 0u)
        << err.str();
    EXPECT_EQ(out.str().find("onOrder"), std::string::npos);
}

TEST_F(DemoTest, WrongPasswordIsARefusedLogin) {
    sim::SimServer server(shippedData());
    server.start();
    kvdemo::DemoOptions o = options(server.address());
    o.password = "not-the-password";
    EXPECT_EQ(kvdemo::runDemo(o, out, err), kvdemo::DEMO_LOGIN_REFUSED);
    EXPECT_EQ(err.str(), "kv_demo: login of demo refused: 8 密码输入错误\n");
    EXPECT_EQ(out.str().find("logged in"), std::string::npos);
    EXPECT_EQ(server.requestCount("createCommand"), 0);
}

TEST_F(DemoTest, ScriptedLoginRefusalIsNamed) {
    sim::SimServer server;
    server.start();
    server.setLoginResult(8, "密码输入错误");
    EXPECT_EQ(kvdemo::runDemo(options(server.address()), out, err), kvdemo::DEMO_LOGIN_REFUSED);
    EXPECT_EQ(err.str(), "kv_demo: login of demo refused: 8 密码输入错误\n");
}

// Orders and cancels the server refuses: exit 4 with the server's error, and nothing
// ordered after the refusal.
TEST_F(DemoTest, RefusedOrdersAndCancelsAreNamed) {
    struct Case {
        const char* name;
        std::function<void(sim::SimServer&, kvdemo::DemoOptions&)> script;
        const char* err;
        int orders;  // createCommand requests the server saw
    };
    const Case cases[] = {
        {"order answered with an error",
         [](sim::SimServer& s, kvdemo::DemoOptions&) {
             s.setError("createCommand", 300001, "下单被拒绝");
         },
         "kv_demo: order of 100 SH.600000 refused: 300001 下单被拒绝\n", 1},
        {"order rejected by the exchange",
         [](sim::SimServer& s, kvdemo::DemoOptions&) { s.setFillRule(sim::FillRule::Reject); },
         "kv_demo: order of 100 SH.600000 (command 1001) refused: 资金不足\n", 1},
        {"buy larger than the cash",
         [](sim::SimServer&, kvdemo::DemoOptions& o) { o.filled.volume = 1000000; },
         "kv_demo: order of 1000000 SH.600000 (command 1001) refused: 可用资金不足\n", 1},
        {"second order answered with an error",
         [](sim::SimServer&, kvdemo::DemoOptions& o) { o.working.code = "000000"; },
         "kv_demo: order of 100 SH.000000 refused: 200006 未找到合约 SH.000000\n", 2},
        {"order never answered",
         [](sim::SimServer& s, kvdemo::DemoOptions& o) {
             s.setDelay("createCommand", 300);
             o.waitMs = 100;
             // The late answer arrives after the object is gone and must not reach it.
             o.onCreated = [](kvi::KvTraderApi* api) {
                 auto* impl = dynamic_cast<kvi::KvTraderApiImplement*>(api);
                 ASSERT_NE(impl, nullptr);
                 impl->setDestroyGraceSeconds(0);
             };
         },
         "kv_demo: order of 100 SH.600000 refused: no answer within 100 ms\n", 1},
        {"cancel answered with an error",
         [](sim::SimServer& s, kvdemo::DemoOptions&) {
             s.setError("updateCommandStatus", 300002, "撤单被拒绝");
         },
         "kv_demo: cancel of command 1002 refused: 300002 撤单被拒绝\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimServer server(shippedData());
        server.start();
        kvdemo::DemoOptions o = options(server.address());
        c.script(server, o);
        std::ostringstream caseOut;
        std::ostringstream caseErr;
        EXPECT_EQ(kvdemo::runDemo(o, caseOut, caseErr), kvdemo::DEMO_ORDER_REFUSED)
            << caseOut.str();
        EXPECT_EQ(caseErr.str(), c.err) << caseOut.str();
        EXPECT_EQ(server.requestCount("createCommand"), c.orders);
        EXPECT_EQ(caseOut.str().find("done: "), std::string::npos);
    }
}

TEST(DemoSettings, AddressFromIni) {
    struct Case {
        const char* name;
        const char* text;
        const char* address;
    };
    const Case cases[] = {
        {"plain", "[client_trade]\naddress = 127.0.0.1:7001\n", "127.0.0.1:7001"},
        {"any case, comment", "[Client_Trade]\nADDRESS=127.0.0.1:9 # sim\n", "127.0.0.1:9"},
        {"first of a list", "[client_trade]\naddress = 10.0.0.1:1;10.0.0.2:2\n", "10.0.0.1:1"},
        {"comma list", "[client_trade]\naddress = 10.0.0.3:3, 10.0.0.4:4\n", "10.0.0.3:3"},
        {"other section only", "[server_local]\naddress = 127.0.0.1:0\n", ""},
        {"after another section",
         "[server_local]\naddress = 127.0.0.1:0\n[client_trade]\naddress = 127.0.0.1:5\n",
         "127.0.0.1:5"},
        {"commented out", "[client_trade]\n# address = 127.0.0.1:7001\n", ""},
        {"unclosed header", "[client_trade\naddress = 127.0.0.1:7001\n", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvdemo::addressFromIni(c.text), c.address) << c.name;
    }
}

TEST(DemoSettings, IniPathGivesDirectoryAndAddress) {
    const std::string dir = tempRoot();
    ASSERT_FALSE(dir.empty());
    const std::string ini = dir + "/traderApi.ini";
    std::ofstream(ini) << "[client_trade]\naddress = 127.0.0.1:7001\n";
    std::ofstream(dir + "/other.ini") << "[client_trade]\naddress = 127.0.0.1:7001\n";
    fs::create_directories(dir + "/noaddr");
    std::ofstream(dir + "/noaddr/traderApi.ini") << "[app]\nappName = x\n";

    kvdemo::DemoOptions o;
    std::string error;
    ASSERT_TRUE(kvdemo::optionsFromIniPath(ini, o, error)) << error;
    EXPECT_EQ(o.address, "127.0.0.1:7001");
    EXPECT_EQ(o.configDir, dir);

    EXPECT_FALSE(kvdemo::optionsFromIniPath(dir + "/other.ini", o, error));
    EXPECT_EQ(error, "the settings file must be named traderApi.ini: " + dir + "/other.ini");
    EXPECT_FALSE(kvdemo::optionsFromIniPath(dir + "/missing/traderApi.ini", o, error));
    EXPECT_EQ(error, "cannot read " + dir + "/missing/traderApi.ini");
    EXPECT_FALSE(kvdemo::optionsFromIniPath(dir + "/noaddr/traderApi.ini", o, error));
    EXPECT_EQ(error, "no server address (key \"address\" of section [client_trade]) in " + dir +
                         "/noaddr/traderApi.ini");

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

namespace {

TEST(DemoPrinting, CallbacksPrintOneLineEachAndSurviveMissingRecords) {
    std::ostringstream out;
    kvdemo::PrintingCallback printer(out);
    printer.onConnected(false, nullptr);
    printer.onUserLogin("demo", "secret", 7, kvi::KvError(8, "密码输入错误"));
    printer.onRtnLoginStatus("880001", static_cast<kvi::EBrokerLoginStatus>(0), 2, "");
    printer.onRtnMarketAndTradeDay("SH", "20261217");
    printer.onRtnOrder(nullptr);
    printer.onRtnOrderDetail(nullptr);
    printer.onRtnDealDetail(nullptr);
    printer.onRtnAccountDetail(nullptr, nullptr);
    printer.onReqAccountDetail("880001", 3, nullptr, true, kvi::KvError(0, ""));
    kvi::COrderInfo order;
    order.m_nID = 1001;
    std::snprintf(order.m_strAccountID, sizeof(order.m_strAccountID), "880001");
    order.m_eStatus = 2;
    std::snprintf(order.m_strMarket, sizeof(order.m_strMarket), "SH");
    std::snprintf(order.m_strInstrument, sizeof(order.m_strInstrument), "600000");
    order.m_nVolume = 100;
    printer.onRtnOrder(&order);
    printer.onOrder(1, 1001, "r", kvi::KvError(0, ""));
    printer.onCancel(3, kvi::KvError(200005, "未找到处理函数"));
    printer.onRtnOrderError(nullptr);
    printer.onRtnCancelError(nullptr);
    kvi::COrderDetail detail;
    detail.m_nCommandID = 1001;
    std::snprintf(detail.m_strAccountID, sizeof(detail.m_strAccountID), "880001");
    std::snprintf(detail.m_strInstrumentID, sizeof(detail.m_strInstrumentID), "600000");
    std::snprintf(detail.m_strOrderSysID, sizeof(detail.m_strOrderSysID), "101001");
    std::snprintf(detail.m_strErrorMsg, sizeof(detail.m_strErrorMsg), "资金不足");
    detail.m_nOrderStatus = '9';
    detail.m_nVolumeTotalOriginal = 100;
    detail.m_nVolumeTraded = 0;
    printer.onRtnOrderDetail(&detail);
    detail.m_nOrderStatus = 255;  // not a status character: printed as a number
    detail.m_strErrorMsg[0] = '\0';
    printer.onRtnOrderDetail(&detail);
    kvi::CDealDetail deal;
    deal.m_nCommandID = 1001;
    deal.m_nVolume = 100;
    deal.m_dPrice = 10.5;
    printer.onRtnDealDetail(&deal);
    const std::vector<std::string> want = {
        "onConnected false ",
        "onUserLogin demo request 7: 8 密码输入错误",
        "onRtnLoginStatus account 880001 status 0 broker type 2 ",
        "onRtnMarketAndTradeDay SH 20261217",
        "onRtnOrder (none)",
        "onRtnOrderDetail (none)",
        "onRtnDealDetail (none)",
        "onRtnAccountDetail  (none)",
        "onReqAccountDetail 880001 request 3 (no record) last: 0 ",
        "onRtnOrder command 1001 account 880001 status 2 SH.600000 volume 100 ",
        "onOrder request 1 order 1001 remark r: 0 ",
        "onCancel request 3: 200005 未找到处理函数",
        "onRtnOrderError (none)",
        "onRtnCancelError (none)",
        "onRtnOrderDetail command 1001 account 880001 600000 order 101001 status 9 traded "
        "0/100 资金不足",
        "onRtnOrderDetail command 1001 account 880001 600000 order 101001 status 255 traded "
        "0/100",
        "onRtnDealDetail command 1001 account   100 at 10.50",
    };
    EXPECT_EQ(lines(out.str()), want);
    EXPECT_EQ(printer.count(), 17);
    EXPECT_EQ(out.str().find("secret"), std::string::npos);
}

}  // namespace
