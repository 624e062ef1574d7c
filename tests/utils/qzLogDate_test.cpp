// Dated log file names and the removal of older files beside them, against a
// properties file whose appenders "fa1" to "fa7" write into a fresh directory.
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace {

namespace fs = std::filesystem;
using utils::logCenter;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void touch(const fs::path& path, const std::string& content = "") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    }
    return names;
}

std::string today() {
    char text[16];
    std::snprintf(text, sizeof(text), "%08d",
                  utils::d8_secondToDate(static_cast<long long>(std::time(nullptr))));
    return text;
}

struct NameCase {
    const char* file;
    const char* dated;
};

TEST(DatedLogName, DateGoesBeforeTheExtensionOfTheFileName) {
    const std::vector<NameCase> cases = {
        {"log/api.log", "log/api_20240102.log"},
        {"/var/log/x.tar.gz", "/var/log/x.tar_20240102.gz"},
        {"api.log", "api_20240102.log"},
        {"api", "api_20240102"},
        {"log/api", "log/api_20240102"},
        // A "." in a directory name is not an extension.
        {"./logs/api", "./logs/api_20240102"},
        {"a.b/c", "a.b/c_20240102"},
        {"a.b/c.log", "a.b/c_20240102.log"},
        {"C:\\a.b\\c", "C:\\a.b\\c_20240102"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::_getNewLogFileName(c.file, "20240102"), c.dated) << c.file;
    }
}

TEST(DatedLogName, NoLoggerNoFile) {
    EXPECT_EQ(utils::_getLogFileName(log4cxx::LoggerPtr(), "fa1"), "");
    utils::_resetLogFileNameImpl(log4cxx::LoggerPtr(), "fa1", "/nowhere/x.log");
}

class QzLogDateTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qzlog_date_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        s_today = today();
        const fs::path logs = s_dir / "logs";
        // Older files, and look-alikes that are not older files of these logs.
        for (int day = 1; day <= 6; ++day) {
            touch(logs / ("std_2024010" + std::to_string(day) + ".log"));
        }
        touch(logs / ("std_" + s_today + ".log"), "earlier\n");
        for (const char* name :
             {"std_2024010x.log", "std.log.1", "std_20240101.txt", "stdx20240101.log",
              "std_202401011.log", "std_2024010.log", "sub/std_20230101.log"}) {
            touch(logs / name);
        }
        fs::create_directories(logs / "std_20230101.log");
        for (int day = 1; day <= 3; ++day) {
            touch(logs / ("dbg_2024010" + std::to_string(day) + ".log"));
        }
        for (int day = 1; day <= 5; ++day) {
            touch(logs / ("order_2024010" + std::to_string(day)));
            touch(s_dir / "logs.d" / ("cmd_2024010" + std::to_string(day)));
        }
        for (int day = 1; day <= 4; ++day) {
            touch(logs / ("quote_2023120" + std::to_string(day) + ".log"));
        }
        touch(logs / "sub" / "quote_20200101.log");

        std::ofstream props(s_dir / "log.properties");
        props << "log4j.rootLogger=OFF, rootfa\n";
        struct Entry {
            const char* logger;
            const char* appender;
            const char* file;  // empty: a console appender
        };
        const std::string d = s_dir.string();
        const std::vector<Entry> entries = {
            {"QZStdFile", "fa1", "/logs/std.log"},
            {"QZDbgFile", "fa2", "/logs/dbg.log"},
            {"QZFormulaFile", "fa3", ""},
            {"QZOrderServiceFile", "fa4", "/logs/order"},
            {"QZCommandFile", "fa5", "/logs.d/cmd"},
            {"QZPerformanceFile", "perf", "/logs/perf.log"},
            {"QZQuoterFile", "fa7", "/logs/quote.log"},
        };
        for (const auto& e : entries) {
            props << "log4j.logger." << e.logger << "=INFO, " << e.appender << "\n"
                  << "log4j.additivity." << e.logger << "=false\n";
        }
        for (const auto& e : entries) {
            const std::string a = std::string("log4j.appender.") + e.appender;
            if (*e.file) {
                props << a << "=org.apache.log4j.FileAppender\n"
                      << a << ".File=" << d << e.file << "\n";
            } else {
                props << a << "=org.apache.log4j.ConsoleAppender\n";
            }
            props << a << ".layout=org.apache.log4j.PatternLayout\n"
                  << a << ".layout.ConversionPattern=%p|%m%n\n";
        }
        props << "log4j.appender.rootfa=org.apache.log4j.FileAppender\n"
              << "log4j.appender.rootfa.File=" << d << "/logs/root.log\n"
              << "log4j.appender.rootfa.layout=org.apache.log4j.PatternLayout\n";
        props.close();

        logCenter()->init((s_dir / "log.properties").string(), false);
        // Configuration opened the undated files.
        ASSERT_TRUE(fs::exists(logs / "std.log"));
        ASSERT_TRUE(fs::exists(logs / "quote.log"));
        logCenter()->appendDate();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

  protected:
    static fs::path s_dir;
    static std::string s_today;
};
fs::path QzLogDateTest::s_dir;
std::string QzLogDateTest::s_today;

TEST_F(QzLogDateTest, OlderFilesBeyondTheNewestFourAreRemoved) {
    const std::string t = s_today;
    const std::set<std::string> expected = {
        // std: the undated file and the two oldest dated ones went; look-alikes stay.
        "std_20240103.log", "std_20240104.log", "std_20240105.log", "std_20240106.log",
        "std_" + t + ".log", "std_2024010x.log", "std.log.1", "std_20240101.txt",
        "stdx20240101.log", "std_202401011.log", "std_2024010.log", "std_20230101.log/", "sub/",
        // dbg: four candidates only, nothing removed.
        "dbg.log", "dbg_20240101.log", "dbg_20240102.log", "dbg_20240103.log", "dbg_" + t + ".log",
        // order: no extension, so no older file can be told apart.
        "order", "order_20240101", "order_20240102", "order_20240103", "order_20240104",
        "order_20240105", "order_" + t,
        // perf: its appender is not "fa6".
        "perf.log",
        // quote: five candidates, the smallest (the undated file) went.
        "quote_20231201.log", "quote_20231202.log", "quote_20231203.log", "quote_20231204.log",
        "quote_" + t + ".log",
        // the root logger is not among the seven.
        "root.log"};
    EXPECT_EQ(namesIn(s_dir / "logs"), expected);
    EXPECT_EQ(namesIn(s_dir / "logs" / "sub"),
              (std::set<std::string>{"std_20230101.log", "quote_20200101.log"}));
    EXPECT_EQ(namesIn(s_dir / "logs.d"),
              (std::set<std::string>{"cmd", "cmd_20240101", "cmd_20240102", "cmd_20240103",
                                     "cmd_20240104", "cmd_20240105", "cmd_" + t}));
    EXPECT_EQ(namesIn(s_dir), (std::set<std::string>{"logs/", "logs.d/", "log.properties"}));
}

TEST_F(QzLogDateTest, AppendersWriteToTheDatedNames) {
    const std::string d = s_dir.string();
    const std::string t = s_today;
    auto fileOf = [](const char* logger, const char* appender) {
        return utils::_getLogFileName(log4cxx::Logger::getLogger(logger), appender);
    };
    EXPECT_EQ(fileOf("QZStdFile", "fa1"), d + "/logs/std_" + t + ".log");
    EXPECT_EQ(fileOf("QZDbgFile", "fa2"), d + "/logs/dbg_" + t + ".log");
    EXPECT_EQ(fileOf("QZFormulaFile", "fa3"), "");
    EXPECT_EQ(fileOf("QZOrderServiceFile", "fa4"), d + "/logs/order_" + t);
    EXPECT_EQ(fileOf("QZCommandFile", "fa5"), d + "/logs.d/cmd_" + t);
    EXPECT_EQ(fileOf("QZPerformanceFile", "fa6"), "");
    EXPECT_EQ(fileOf("QZPerformanceFile", "perf"), d + "/logs/perf.log");
    EXPECT_EQ(fileOf("QZQuoterFile", "fa7"), d + "/logs/quote_" + t + ".log");

    QZ_LOG_INFO("after {0}", 1);
    logCenter()->doLog("QZQuoterFile", utils::LL_WARN, "quote");
    logCenter()->doLog("QZOrderServiceFile", utils::LL_INFO, "order");
    // Today's file from an earlier start is continued, not replaced.
    EXPECT_EQ(readFile(s_dir / "logs" / ("std_" + t + ".log")), "earlier\nINFO|after 1\n");
    EXPECT_EQ(readFile(s_dir / "logs" / ("quote_" + t + ".log")), "WARN|quote\n");
    EXPECT_EQ(readFile(s_dir / "logs" / ("order_" + t)), "INFO|order\n");
}

TEST_F(QzLogDateTest, RootLoggerByEmptyName) {
    const std::string d = s_dir.string();
    utils::appendLogFileName("", "rootfa", "20000101");
    EXPECT_EQ(utils::_getLogFileName(log4cxx::Logger::getRootLogger(), "rootfa"),
              d + "/logs/root_20000101.log");
    EXPECT_TRUE(fs::exists(s_dir / "logs" / "root_20000101.log"));
    // Unknown pairs are skipped without a trace.
    utils::appendLogFileName("NoSuchLogger", "fa1", "20000101");
    utils::removeOldAppendedFiles("NoSuchLogger", "fa1", "20000101");
    utils::removeOldAppendedFiles("QZFormulaFile", "fa3", "20000101");
}

}  // namespace
