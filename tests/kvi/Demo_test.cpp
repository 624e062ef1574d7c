// The sample host's sequence against the simulated trading server in this process: a
// clean run, the failures it must name (no connection, login refused, unusable settings
// file) and how it finds the server address in "traderApi.ini".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/thread/shared_mutex.hpp>

#include "kvi/CsvOrderLog.h"
#include "kvi/KvTraderApiImp.h"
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
    "timeoutSecond = 10\n"
    "keepAliveCheckSecond = 0\n"
    "requestTimeoutSecond = 5\n"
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

bool hasLineStarting(const std::vector<std::string>& all, const std::string& prefix) {
    for (const std::string& line : all) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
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
        o.pushWaitMs = 50;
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

TEST_F(DemoTest, RunsTheWholeSequenceAgainstTheSimulator) {
    sim::SimServer server;
    server.start();
    const int rc = kvdemo::runDemo(options(server.address()), out, err);
    EXPECT_EQ(rc, kvdemo::DEMO_OK) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> all = lines(out.str());
    EXPECT_TRUE(hasLineStarting(all, "connected")) << out.str();
    EXPECT_TRUE(hasLineStarting(all, "logged in as demo")) << out.str();
    EXPECT_TRUE(hasLineStarting(all, "reqAccountKeysSync: ")) << out.str();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().compare(0, 6, "done: "), 0) << all.back();
    EXPECT_EQ(server.requestCount("proxy.login"), 1);
    // The password never appears in what the demo prints.
    EXPECT_EQ(out.str().find("demo demo"), std::string::npos);
}

TEST_F(DemoTest, AsksAboutTheAccountGiven) {
    sim::SimServer server;
    server.start();
    kvdemo::DemoOptions o = options(server.address());
    o.accountId = "880001";
    ASSERT_EQ(kvdemo::runDemo(o, out, err), kvdemo::DEMO_OK) << err.str();
    const std::vector<std::string> all = lines(out.str());
    EXPECT_TRUE(hasLineStarting(all, "reqAccountDetailSync 880001: ")) << out.str();
    // The asynchronous form answers through the callback before the object is destroyed.
    EXPECT_TRUE(hasLineStarting(all, "onReqAccountDetail 880001 request 1")) << out.str();
}

TEST_F(DemoTest, NoServerIsANamedFailure) {
    sim::SimServer closed;
    const unsigned short port = closed.start();
    closed.stop();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(kvdemo::runDemo(options(address), out, err), kvdemo::DEMO_NO_CONNECTION);
    EXPECT_EQ(err.str().rfind("kv_demo: no connection to " + address + ": -1 ", 0), 0u)
        << err.str();
}

TEST_F(DemoTest, RefusedLoginIsANamedFailure) {
    sim::SimServer server;
    server.start();
    server.setLoginResult(8, "密码输入错误");
    EXPECT_EQ(kvdemo::runDemo(options(server.address()), out, err), kvdemo::DEMO_LOGIN_REFUSED);
    EXPECT_EQ(err.str(), "kv_demo: login of demo refused: 8 密码输入错误\n");
    EXPECT_EQ(out.str().find("logged in"), std::string::npos);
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
    };
    EXPECT_EQ(lines(out.str()), want);
    EXPECT_EQ(printer.count(), 10);
    EXPECT_EQ(out.str().find("secret"), std::string::npos);
}

}  // namespace
