// System information a host registers: one "sendRegulateSystemInfo" request whose record
// carries the application id, the authentication code, the terminal data in Base64 without
// padding and the public address; the library's own id and code (settings of
// "traderApi.ini" with built-in defaults) stand in for null texts, empty texts are sent as
// they are; the log names the request but never the authentication code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "qzservice/rpc_FtCommon.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"
#include "utils/Config.h"
#include "utils/qzLog.h"

using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

struct Host : kvi::KvTraderApiCallback {};

// What the server received, decoded.
struct Sent {
    std::string function;
    std::string appId;
    std::string authCode;
    std::string ctp;
    std::string publicAddr;
    std::string hs;
    std::string serverAppId;
};

class SysInfoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = testsupport::makeTempDir("sysinfo_log");
        ASSERT_FALSE(s_dir.empty());
        std::ofstream props(s_dir + "/log.properties");
        props << "log4j.rootLogger=OFF\n"
              << "log4j.logger.QZStdFile=INFO, std\n"
              << "log4j.additivity.QZStdFile=false\n"
              << "log4j.appender.std=org.apache.log4j.FileAppender\n"
              << "log4j.appender.std.File=" << s_dir << "/std.log\n"
              << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
        props.close();
        utils::logCenter()->init(s_dir + "/log.properties", false);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(s_dir, ignored);
    }
    static std::string logText() {
        std::ifstream in(s_dir + "/std.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void SetUp() override {
        session.reset(new testsupport::ApiSession(&host));
        session->server().setHandler("sendRegulateSystemInfo", [this](const sim::SimRequest& r) {
            Sent s;
            s.function = r.envelope.getStringField("function");
            auto record = boost::dynamic_pointer_cast<qzservice::CRegulateSystemInfo>(r.record);
            if (record) {
                s.appId = record->m_strClientAppID;
                s.authCode = record->m_strAuthCode;
                s.ctp = record->m_strCTPSystemInfo;
                s.publicAddr = record->m_strPublicAddr;
                s.hs = record->m_strHSSystemInfo;
                s.serverAppId = record->m_strServerAppID;
            } else {
                s.function += " (no record)";
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                sent.push_back(s);
            }
            sim::SimReply reply;
            reply.parts.push_back(BSON("success" << true));
            return reply;
        });
        ASSERT_TRUE(session->start()) << session->why();
    }
    void TearDown() override { session.reset(); }

    Sent waitForSent(size_t n) {
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return sent.size() >= n;
        }));
        std::lock_guard<std::mutex> lock(mutex);
        return sent.size() >= n ? sent[n - 1] : Sent();
    }

    static std::string s_dir;
    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
    std::mutex mutex;
    std::vector<Sent> sent;
};

std::string SysInfoTest::s_dir;

struct Case {
    const char* appId;
    const char* authCode;
    const char* publicAddr;
    int length;
    const char* data;
    // Expected record fields.
    const char* wantAppId;
    const char* wantAuthCode;
    const char* wantCtp;
    const char* wantPublicAddr;
};

TEST_F(SysInfoTest, RecordFieldsFollowTheHostsArguments) {
    const Case cases[] = {
        // Null id and code: the library's own.
        {nullptr, nullptr, "1.2.3.4", 3, "abc", "ef_nia_3.5", "a1d5b08e3c6f2947", "YWJj",
         "1.2.3.4"},
        // Empty texts stay empty; two bytes give three characters and no padding.
        {"", "", "", 2, "ab", "", "", "YWI", ""},
        // The host's own pair; one byte gives two characters.
        {"host_app", "00112233aabbccdd", "10.0.0.1", 1, "a", "host_app", "00112233aabbccdd", "YQ",
         "10.0.0.1"},
        // Length 0: no terminal data.
        {"x", nullptr, "h", 0, "abc", "x", "a1d5b08e3c6f2947", "", "h"},
        // Bytes that are not text, a NUL among them.
        {nullptr, "y", "h", 4, "\xff\x00\x10z", "ef_nia_3.5", "y", "/wAQeg", "h"},
        // No terminal data to read from, or a negative length: sent empty, nothing read.
        {nullptr, nullptr, "h", 16, nullptr, "ef_nia_3.5", "a1d5b08e3c6f2947", "", "h"},
        {nullptr, nullptr, "h", -3, "abc", "ef_nia_3.5", "a1d5b08e3c6f2947", "", "h"},
        // A null public address is sent as an empty text.
        {nullptr, nullptr, nullptr, 3, "abc", "ef_nia_3.5", "a1d5b08e3c6f2947", "YWJj", ""},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE("case " + std::to_string(n));
        session->api().registerUserSystemInfo("K1", c.publicAddr, c.length, c.data, 7, nullptr,
                                              c.appId, c.authCode);
        const Sent s = waitForSent(n);
        EXPECT_EQ(s.function, "sendRegulateSystemInfo");
        EXPECT_EQ(s.appId, c.wantAppId);
        EXPECT_EQ(s.authCode, c.wantAuthCode);
        EXPECT_EQ(s.ctp, c.wantCtp);
        EXPECT_EQ(s.publicAddr, c.wantPublicAddr);
        // The other fields keep their empty start values.
        EXPECT_EQ(s.hs, "");
        EXPECT_EQ(s.serverAppId, "");
    }
}

TEST_F(SysInfoTest, IdAndCodeComeFromTheSettingsWithTheirDefaults) {
    const std::string ini = session->configDir() + "/own.ini";
    std::ofstream(ini) << "[app]\nclientAppId = desk_2.1\nclientAuthCode = 0f1e2d3c4b5a6978\n";
    utils::Configuration own(ini, true);
    own.load();
    session->api().readSysInfoSettings(own);
    session->api().registerUserSystemInfo("K", "h", 0, nullptr, 1, nullptr, nullptr, nullptr);
    Sent s = waitForSent(1);
    EXPECT_EQ(s.appId, "desk_2.1");
    EXPECT_EQ(s.authCode, "0f1e2d3c4b5a6978");
    EXPECT_EQ(session->api().clientAppIdSetting(), "desk_2.1");
    EXPECT_EQ(session->api().clientAuthCodeSetting(), "0f1e2d3c4b5a6978");

    // Keys that are missing or empty take the defaults.
    std::ofstream(ini) << "[app]\nclientAppId =\n";
    own.load();
    session->api().readSysInfoSettings(own);
    session->api().registerUserSystemInfo("K", "h", 0, nullptr, 2, nullptr, nullptr, nullptr);
    s = waitForSent(2);
    EXPECT_EQ(s.appId, "ef_nia_3.5");
    EXPECT_EQ(s.authCode, "a1d5b08e3c6f2947");
    // The host's texts still win over the settings.
    session->api().registerUserSystemInfo("K", "h", 0, nullptr, 3, nullptr, "mine", "");
    s = waitForSent(3);
    EXPECT_EQ(s.appId, "mine");
    EXPECT_EQ(s.authCode, "");
}

TEST_F(SysInfoTest, LogNamesTheRequestButNotTheAuthenticationCode) {
    session->api().registerUserSystemInfo("ACC-9", "8.8.4.4", 3, "abc", 42, nullptr, "app-z",
                                          "c0ffee00c0ffee00");
    waitForSent(1);
    ASSERT_TRUE(waitFor([&] {
        return logText().find("onRegisterUserSystemInfo: ACC-9,  42, true") != std::string::npos;
    }));
    const std::string text = logText();
    EXPECT_NE(text.find(", registerUserSystemInfo: ACC-9, 42, 8.8.4.4, 3, YWJj\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("INFO|[REQ] seq: "), std::string::npos) << text;
    EXPECT_EQ(text.find("c0ffee00c0ffee00"), std::string::npos) << text;
    EXPECT_EQ(text.find("a1d5b08e3c6f2947"), std::string::npos) << text;
}

}  // namespace
