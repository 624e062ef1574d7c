// The engine settings read from an INI text: one row per key with its default and a
// non-default value, the thread-count rule, section selection and the helpers the
// endpoints use for client names.
#include "libs/base/src/net/RPCConfig.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using net::RPCClientConfig;
using net::RPCConfig;
using net::RPCServerConfig;

RPCConfig parseText(const std::string& text, int hardware = 8) {
    utils::Configuration c("", true);
    c.parse(text);
    return net::parseRPCConfig(c, hardware);
}

// One key: where it is written, the value written, and a check of the field against the
// expected value (default with `set` false, the written value with `set` true).
struct KeyRow {
    const char* section;
    const char* key;
    const char* value;
    std::function<void(const RPCConfig&, bool set)> check;
};

const RPCServerConfig& server(const RPCConfig& r) {
    static const RPCServerConfig none;
    auto it = r.servers.find("t1");
    if (it == r.servers.end()) {
        it = r.servers.find("");
    }
    return it == r.servers.end() ? none : it->second;
}

const RPCClientConfig& client(const RPCConfig& r) {
    static const RPCClientConfig none;
    auto it = r.clients.find("client_x");
    return it == r.clients.end() ? none : it->second;
}

#define ROW(sec, key, value, expr, def, val)                \
    KeyRow {                                                \
        sec, key, value, [](const RPCConfig& r, bool set) { \
            if (set) {                                      \
                EXPECT_EQ(expr, val) << key;                \
            } else {                                        \
                EXPECT_EQ(expr, def) << key;                \
            }                                               \
        }                                                   \
    }

const std::vector<KeyRow>& rows() {
    using S = std::string;
    static const std::vector<KeyRow> table = {
        ROW("app", "appName", "KvDemoApp", r.appName, S(), S("KvDemoApp")),
        ROW("app", "netThreadNum", "3", r.netThreadNum, 1, 3),
        ROW("app", "dispatcherThreadNum", "4", r.dispatcherThreadNum, 1, 4),
        ROW("app", "netProcessThreadNum", "2", r.netProcessThreadNum, 8, 2),
        ROW("app", "logPath", "conf/log.properties", r.logPath, S(), S("conf/log.properties")),
        ROW("app", "logWatch", "0", r.logWatch, true, false),
        ROW("app", "reportSeconds", "7", r.reportSeconds, 20, 7),
        ROW("app", "serverDeployType", "2", r.serverDeployType, 0, 2),
        ROW("app", "isUseZookeeper", "1", r.isUseZookeeper, false, true),
        ROW("app", "zkRunningDir", "/zk/run", r.zkRunningDir, S(), S("/zk/run")),
        ROW("app", "hostip", "10.1.2.3", r.hostip, S(), S("10.1.2.3")),
        ROW("app", "zkserver", "zk1:2181", r.zkserver, S(), S("zk1:2181")),
        ROW("app", "debugmodel", "1", r.debugmodel, false, true),
        ROW("app", "argvParm", "-x", r.argvParm, S(), S("-x")),
        ROW("app", "clientLatestVersion", "1.2.3.4567", r.clientLatestVersion, S("0.0.0.0000"),
            S("1.2.3.4567")),
        ROW("app", "isReportLogCenter", "1", r.isReportLogCenter, false, true),
        // Each of these also forces isReportLogCenter, checked separately below.
        ROW("app", "isTopology", "1", r.isTopology, false, true),
        ROW("app", "isReqStatis", "1", r.isReqStatis, false, true),
        ROW("app", "isCompressReuse", "1", r.isCompressReuse, false, true),
        ROW("app", "isDecompressReuse", "1", r.isDecompressReuse, false, true),
        ROW("app", "isDisConnectWhenDeCompressError", "1", r.isDisConnectWhenDeCompressError, false,
            true),
        ROW("app", "isDegradeBsonV3", "0", server(r).isDegradeBsonV3 && client(r).isDegradeBsonV3,
            true, false),
        ROW("app", "isRequestReportLogService", "5", server(r).isRequestReportLogService, false,
            true),
        ROW("app", "maxSingleSize", "777", server(r).maxSingleSize, 10000, 777),

        ROW("server_a", "tag", "t1", r.servers.count("t1"), 0u, 1u),
        ROW("server_a", "address", "0.0.0.0:9001", server(r).address, S(), S("0.0.0.0:9001")),
        ROW("server_a", "isGetdAddressFromNameServer", "1", server(r).isGetdAddressFromNameServer,
            false, true),
        ROW("server_a", "timeoutSecond", "30", server(r).timeoutSecond, 600, 30),
        ROW("server_a", "maxConnectionNum", "100", server(r).maxConnectionNum, 2147483647, 100),
        ROW("server_a", "isAutoBind", "1", server(r).isAutoBind, false, true),
        ROW("server_a", "isUseSSL", "1", server(r).isUseSSL, false, true),
        ROW("server_a", "crtPath", "/c/srv.crt", server(r).crtPath, S(), S("/c/srv.crt")),
        ROW("server_a", "serverKeyPath", "/c/srv.key", server(r).serverKeyPath, S(),
            S("/c/srv.key")),
        ROW("server_a", "tempDhPath", "/c/dh.pem", server(r).tempDhPath, S(), S("/c/dh.pem")),
        ROW("server_a", "sslPassword", "Pw", server(r).sslPassword, S(), S("Pw")),
        ROW("server_a", "packageDir", "/tmp/pk", server(r).packageDir, S(), S("/tmp/pk")),

        ROW("client_x", "tagTemplate", "kv.*", client(r).tagTemplate, S(), S("kv.*")),
        ROW("client_x", "address", "h1:1;h2:2", client(r).address, S(), S("h1:1;h2:2")),
        ROW("client_x", "isGetdAddressFromNameServer", "1", client(r).isGetdAddressFromNameServer,
            false, true),
        ROW("client_x", "isUsedAloneIO", "1", client(r).isUsedAloneIO, false, true),
        ROW("client_x", "timeoutSecond", "11", client(r).timeoutSecond, 600, 11),
        ROW("client_x", "keepAliveCheckSecond", "2", client(r).keepAliveCheckSecond, 5, 2),
        ROW("client_x", "reconnectSecond", "3", client(r).reconnectSecond, -1, 3),
        ROW("client_x", "requestTimeoutSecond", "9", client(r).requestTimeoutSecond, 600, 9),
        ROW("client_x", "isUseSSL", "1", client(r).isUseSSL, false, true),
        ROW("client_x", "sslCaPath", "/c/ca.pem", client(r).sslCaPath, S(), S("/c/ca.pem")),
        ROW("client_x", "sslVerifyHost", "0", client(r).sslVerifyHost, 1, 0),
        ROW("client_x", "proxyType", "3", client(r).proxy.proxyType, 0, 3),
        ROW("client_x", "proxyIp", "10.0.0.9", client(r).proxy.proxyIp, S(), S("10.0.0.9")),
        ROW("client_x", "proxyPort", "1080", client(r).proxy.proxyPort, 0, 1080),
        ROW("client_x", "proxyNeedCheck", "1", client(r).proxy.proxyNeedCheck, false, true),
        ROW("client_x", "proxyUserName", "User", client(r).proxy.proxyUserName, S(), S("User")),
        ROW("client_x", "proxyPassword", "Secret", client(r).proxy.proxyPassword, S(), S("Secret")),
        ROW("client_x", "packageDir", "/tmp/ck", client(r).packageDir, S(), S("/tmp/ck")),

        ROW("threadPools", "callback", "4", r.threadPools.count("callback") ? 4 : 0, 0, 4),
    };
    return table;
}

// Every row's section exists (so server and client records are made) but without the key.
std::string skeleton() {
    return "[app]\n[server_a]\ntag=t1\n[client_x]\n[threadPools]\n";
}

TEST(RPCConfigTest, EveryKeyHasItsDefault) {
    const RPCConfig r = parseText(skeleton());
    for (const KeyRow& row : rows()) {
        SCOPED_TRACE(row.key);
        if (std::string(row.key) == "tag") {
            continue;  // the skeleton names the server
        }
        row.check(r, false);
    }
}

TEST(RPCConfigTest, EveryKeyIsReadInAnyCase) {
    for (const KeyRow& row : rows()) {
        SCOPED_TRACE(row.key);
        // Server and client sections are always present so that their records exist.
        std::string text = "[app]\n";
        std::string serverText = "[server_a]\n";
        std::string clientText = "[client_x]\n";
        std::string poolText = "[threadPools]\n";
        // Keys written in upper case: the reader lower-cases them.
        std::string key = row.key;
        for (char& ch : key) {
            ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        }
        const std::string line = key + " = " + row.value + "\n";
        const std::string section = row.section;
        if (section == "app") {
            text += line;
        } else if (section == "server_a") {
            serverText += line;
        } else if (section == "client_x") {
            clientText += line;
        } else {
            poolText += line;
        }
        if (section != "server_a" || std::string(row.key) != "tag") {
            serverText += "tag=t1\n";
        }
        row.check(parseText(text + serverText + clientText + poolText), true);
    }
}

TEST(RPCConfigTest, EmptyFile) {
    const RPCConfig r = parseText("");
    EXPECT_EQ(r.netThreadNum, 1);
    EXPECT_EQ(r.dispatcherThreadNum, 1);
    EXPECT_EQ(r.netProcessThreadNum, 8);
    EXPECT_TRUE(r.logWatch);
    EXPECT_EQ(r.reportSeconds, 20);
    EXPECT_EQ(r.clientLatestVersion, "0.0.0.0000");
    EXPECT_FALSE(r.isReportLogCenter || r.isTopology || r.isReqStatis || r.isCompressReuse ||
                 r.isDecompressReuse || r.isDisConnectWhenDeCompressError || r.debugmodel ||
                 r.isUseZookeeper);
    EXPECT_TRUE(r.servers.empty());
    EXPECT_TRUE(r.clients.empty());
    EXPECT_TRUE(r.threadPools.empty());
}

TEST(RPCConfigTest, DefaultConstructedRecordsDifferFromParsedOnes) {
    const RPCConfig c;
    EXPECT_EQ(c.reportSeconds, 60);
    const RPCServerConfig s;
    EXPECT_EQ(s.maxSingleSize, 20000);
    EXPECT_FALSE(s.isDegradeBsonV3);
    const RPCClientConfig k;
    EXPECT_EQ(k.reconnectSecond, -1);
}

TEST(RPCConfigTest, HardwareThreadRule) {
    const std::string text =
        "[app]\nnetThreadNum=1024\ndispatcherThreadNum=1023\nnetProcessThreadNum=0\n"
        "[threadPools]\nkvjoin=1024\nneg=-2\n";
    RPCConfig r = parseText(text, 8);
    EXPECT_EQ(r.netThreadNum, 8);
    EXPECT_EQ(r.dispatcherThreadNum, 1023);
    EXPECT_EQ(r.netProcessThreadNum, 0);
    EXPECT_EQ(r.threadPools.at("kvjoin"), 8);
    EXPECT_EQ(r.threadPools.at("neg"), -2);
    // A platform that reports no hardware threads: one thread, never zero.
    r = parseText(text, 0);
    EXPECT_EQ(r.netThreadNum, 1);
    EXPECT_EQ(r.threadPools.at("kvjoin"), 1);
    EXPECT_GE(net::hardwareThreads(), 1);
}

TEST(RPCConfigTest, FlagsOneOnlyOrNonZero) {
    RPCConfig r = parseText("[app]\nisTopology=2\nlogWatch=2\n");
    EXPECT_FALSE(r.isTopology);
    EXPECT_FALSE(r.isReportLogCenter);
    EXPECT_TRUE(r.logWatch);
    r = parseText("[app]\nisTopology=1\n");
    EXPECT_TRUE(r.isReportLogCenter);
    r = parseText("[app]\nisReqStatis=1\nisReportLogCenter=0\n");
    EXPECT_TRUE(r.isReportLogCenter);
    r = parseText("[app]\nlogWatch=abc\nreportSeconds=1.5\n");
    EXPECT_TRUE(r.logWatch);
    EXPECT_EQ(r.reportSeconds, 20);
}

TEST(RPCConfigTest, SectionSelectionAndFiling) {
    const RPCConfig r = parseText(
        "[Server_Trade]\ntag=trade\naddress=a:1\n"
        "[server_b1]\ntag=dup\naddress=first\n"
        "[server_b2]\ntag=dup\naddress=second\n"
        "[myserver]\ntag=no\n"
        "[server]\n"
        "[client_log]\naddress=l:2\n"
        "[Client]\n"
        "[myclient]\n"
        "[flowControl]\nx=1\n");
    EXPECT_EQ(r.servers.size(), 3u);  // "trade", "dup" and "" (section "server")
    EXPECT_EQ(r.servers.at("trade").address, "a:1");
    EXPECT_EQ(r.servers.at("dup").address, "second");
    EXPECT_EQ(r.servers.at("").tag, "");
    EXPECT_EQ(r.servers.count("no"), 0u);
    EXPECT_EQ(r.clients.size(), 2u);
    EXPECT_EQ(r.clients.at("client_log").address, "l:2");
    EXPECT_EQ(r.clients.count("client"), 1u);
    EXPECT_EQ(r.clients.at("client_log").reconnectSecond, -1);
}

TEST(RPCConfigTest, ServerKeysOfAppInsideServerSectionHaveNoEffect) {
    const RPCConfig r = parseText(
        "[server_a]\ntag=t\nisDegradeBsonV3=0\nmaxSingleSize=5\nisRequestReportLogService=1\n");
    EXPECT_TRUE(r.servers.at("t").isDegradeBsonV3);
    EXPECT_EQ(r.servers.at("t").maxSingleSize, 10000);
    EXPECT_FALSE(r.servers.at("t").isRequestReportLogService);
}

TEST(RPCConfigTest, ThreadPoolsLowerCasedAndNonNumbersZero) {
    const RPCConfig r = parseText("[threadPools]\nCallback=4\nKvTraderApi=2\npushdata=x\n");
    EXPECT_EQ(r.threadPools.at("callback"), 4);
    EXPECT_EQ(r.threadPools.at("kvtraderapi"), 2);
    EXPECT_EQ(r.threadPools.at("pushdata"), 0);
    EXPECT_EQ(r.threadPools.size(), 3u);
}

TEST(RPCConfigTest, TagTemplateMatchesWholeName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"kvlog.*", "kvlogcenter", true},     {"log.*", "kvlogcenter", false},
        {"kvlogcenter", "kvlogcenter", true}, {"kvlog", "kvlogcenter", false},
        {"", "kvlogcenter", false},           {"", "", true},
        {"(unclosed", "unclosed", false},     {"[z-a]", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::matchTagTemplate(c.pattern, c.name), c.match) << c.pattern;
    }
    std::string error;
    EXPECT_FALSE(net::matchTagTemplate("(unclosed", "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST(RPCConfigTest, AgentTopologyName) {
    EXPECT_EQ(net::agentTopologyName("123456789abc"), "kvagent_abc");
    EXPECT_EQ(net::agentTopologyName("123456789"), "kvagent_");
    EXPECT_EQ(net::agentTopologyName("12345678"), "kvagent_");
    EXPECT_EQ(net::agentTopologyName("a"), "kvagent_");
    EXPECT_EQ(net::agentTopologyName(""), "kvagent_");
}

// The two boolean rules: most switches are on only for 1, a few for anything but 0.
TEST(RPCConfigTest, BooleanRuleOfEverySwitch) {
    struct Case {
        const char* section;
        const char* key;
        bool nonZeroRule;
        std::function<bool(const RPCConfig&)> get;
    };
    const std::vector<Case> cases = {
        {"app", "logWatch", true, [](const RPCConfig& r) { return r.logWatch; }},
        {"app", "isDegradeBsonV3", true,
         [](const RPCConfig& r) { return server(r).isDegradeBsonV3; }},
        {"app", "isRequestReportLogService", true,
         [](const RPCConfig& r) { return server(r).isRequestReportLogService; }},
        {"app", "isReportLogCenter", false, [](const RPCConfig& r) { return r.isReportLogCenter; }},
        {"app", "isTopology", false, [](const RPCConfig& r) { return r.isTopology; }},
        {"app", "isReqStatis", false, [](const RPCConfig& r) { return r.isReqStatis; }},
        {"app", "isUseZookeeper", false, [](const RPCConfig& r) { return r.isUseZookeeper; }},
        {"app", "debugmodel", false, [](const RPCConfig& r) { return r.debugmodel; }},
        {"app", "isCompressReuse", false, [](const RPCConfig& r) { return r.isCompressReuse; }},
        {"app", "isDecompressReuse", false, [](const RPCConfig& r) { return r.isDecompressReuse; }},
        {"app", "isDisConnectWhenDeCompressError", false,
         [](const RPCConfig& r) { return r.isDisConnectWhenDeCompressError; }},
        {"server_a", "isGetdAddressFromNameServer", false,
         [](const RPCConfig& r) { return server(r).isGetdAddressFromNameServer; }},
        {"server_a", "isAutoBind", false, [](const RPCConfig& r) { return server(r).isAutoBind; }},
        {"server_a", "isUseSSL", false, [](const RPCConfig& r) { return server(r).isUseSSL; }},
        {"client_x", "isGetdAddressFromNameServer", false,
         [](const RPCConfig& r) { return client(r).isGetdAddressFromNameServer; }},
        {"client_x", "isUsedAloneIO", false,
         [](const RPCConfig& r) { return client(r).isUsedAloneIO; }},
        {"client_x", "isUseSSL", false, [](const RPCConfig& r) { return client(r).isUseSSL; }},
        {"client_x", "proxyNeedCheck", false,
         [](const RPCConfig& r) { return client(r).proxy.proxyNeedCheck; }},
    };
    // value written -> on under "== 1", on under "!= 0"
    const struct {
        const char* value;
        bool one;
        bool nonZero;
    } values[] = {{"1", true, true},   {"2", false, true}, {"-1", false, true},
                  {"0", false, false}, {"01", true, true}, {"yes", false, true}};
    for (const Case& c : cases) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(c.key) + "=" + v.value);
            std::string text = "[server_a]\ntag=t1\n[client_x]\n";
            text += std::string("[") + c.section + "]\n" + c.key + "=" + v.value + "\n";
            const RPCConfig r = parseText(text);
            if (std::string(v.value) == "yes") {
                // No number: the default applies, on only for logWatch and isDegradeBsonV3.
                const std::string key = c.key;
                EXPECT_EQ(c.get(r), key == "logWatch" || key == "isDegradeBsonV3");
            } else {
                EXPECT_EQ(c.get(r), c.nonZeroRule ? v.nonZero : v.one);
            }
        }
    }
}

TEST(RPCConfigTest, SectionNamesAnyCaseAndPrefixOnly) {
    const RPCConfig r = parseText(
        "[Server1]\ntag=s1\n[Client_A]\ntagTemplate=a\n[serv]\ntag=no\n[clien]\n[SERVERX]\ntag="
        "x\n");
    EXPECT_EQ(r.servers.size(), 2u);
    EXPECT_EQ(r.servers.count("s1"), 1u);
    EXPECT_EQ(r.servers.count("x"), 1u);
    EXPECT_EQ(r.clients.size(), 1u);
    EXPECT_EQ(r.clients.at("client_a").tagTemplate, "a");
}

TEST(RPCConfigTest, ProxyPortOutsideThePortRangeGivesNoPort) {
    const struct {
        const char* value;
        unsigned short port;
    } cases[] = {{"1080", 1080}, {"65535", 65535}, {"65536", 0}, {"70000", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& c : cases) {
        const RPCConfig r = parseText(std::string("[client_x]\nproxyPort=") + c.value + "\n");
        EXPECT_EQ(r.clients.at("client_x").proxy.proxyPort, c.port) << c.value;
    }
}

TEST(RPCConfigTest, CopiesShareNothing) {
    RPCConfig a = parseText("[server_a]\ntag=t1\naddress=h:1\n[client_x]\nproxyIp=p\n");
    RPCConfig b = a;
    b.servers.at("t1").address = "changed";
    b.clients.at("client_x").proxy.proxyIp = "changed";
    EXPECT_EQ(a.servers.at("t1").address, "h:1");
    EXPECT_EQ(a.clients.at("client_x").proxy.proxyIp, "p");
}

TEST(RPCConfigTest, ServerLookupFallsBackToOneSharedDefault) {
    const RPCConfig r = parseText("[server_a]\ntag=t1\naddress=127.0.0.1:9\n");
    const RPCServerConfig& found = utils::getMapValueRef(r.servers, std::string("t1"));
    EXPECT_EQ(&found, &r.servers.at("t1"));
    EXPECT_EQ(found.maxSingleSize, 10000);
    const RPCServerConfig& none = utils::getMapValueRef(r.servers, std::string("other"));
    EXPECT_EQ(none.maxSingleSize, 20000);
    EXPECT_EQ(none.timeoutSecond, 600);
    EXPECT_EQ(none.address, "");
    EXPECT_EQ(r.servers.count("other"), 0u);
    EXPECT_EQ(&none, &utils::getMapValueRef(RPCConfig().servers, std::string("x")));
}

}  // namespace
