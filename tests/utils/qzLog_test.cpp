// Synchronous logging against a properties file written into a fresh directory.
// log4cxx is configured once per process; the asynchronous writer and the dated
// file names have test programs of their own.
#include "utils/qzLog.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log4cxx/spi/loggerrepository.h>

namespace {

namespace fs = std::filesystem;
using utils::logCenter;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What one appender file gained since the object was made.
class FileTail {
  public:
    explicit FileTail(fs::path path) : m_path(std::move(path)), m_mark(readFile(m_path).size()) {}
    std::string fresh() const { return readFile(m_path).substr(m_mark); }

  private:
    fs::path m_path;
    size_t m_mark;
};

class QzLogTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qzlog_sync_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        const std::string d = s_dir.string();
        std::ofstream props(s_dir / "log.properties");
        props << "log4j.rootLogger=OFF\n";
        const char* loggers[][3] = {{"QZStdFile", "INFO", "std"},
                                    {"QZDbgFile", "DEBUG", "dbg"},
                                    {"QZConsole", "DEBUG", "con"},
                                    {"Other", "WARN", "other"}};
        for (const auto& l : loggers) {
            props << "log4j.logger." << l[0] << "=" << l[1] << ", " << l[2] << "\n"
                  << "log4j.additivity." << l[0] << "=false\n"
                  << "log4j.appender." << l[2] << "=org.apache.log4j.FileAppender\n"
                  << "log4j.appender." << l[2] << ".File=" << d << "/" << l[2] << ".log\n"
                  << "log4j.appender." << l[2] << ".Encoding=UTF-8\n"
                  << "log4j.appender." << l[2] << ".layout=org.apache.log4j.PatternLayout\n"
                  << "log4j.appender." << l[2] << ".layout.ConversionPattern=%p|%m%n\n";
        }
        props.close();
        logCenter()->init((s_dir / "log.properties").string(), false);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

  protected:
    static fs::path file(const char* name) { return s_dir / (std::string(name) + ".log"); }
    static fs::path s_dir;
};
fs::path QzLogTest::s_dir;

int g_evaluations = 0;
int evaluated() {
    return ++g_evaluations;
}

TEST_F(QzLogTest, InitSetsTheMainLogger) {
    ASSERT_TRUE(g_QZStdLogger);
    EXPECT_EQ(g_QZStdLogger, log4cxx::Logger::getLogger("QZStdFile"));
    EXPECT_EQ(logCenter(), utils::CSingletonT<utils::CLogCenter>::instance());
    EXPECT_TRUE(logCenter()->logEnabled());
    EXPECT_FALSE(logCenter()->isAsyncLog());
}

TEST_F(QzLogTest, LogStatementsFormatPositionally) {
    FileTail std(file("std"));
    QZ_LOG_INFO("a {0} b {1} {0}", 1, "x");
    QZ_LOG_WARN("async_log {0}", true);
    QZ_LOG_ERROR("{1}-{0}", 2.5, std::string("s"));
    QZ_LOG_FATAL("plain");
    QZ_LOG_DEBUG("below the threshold {0}", 1);
    QZ_LOG_TRACE("below the threshold");
    // A pattern that does not fit its arguments is written as it stands.
    QZ_LOG_INFO("{0} {1}", 1);
    QZ_LOG_INFO("json {\"a\": 1}");
    QZ_LOG_INFO("{0} \xe8\xb6\x85\xe6\x97\xb6", 200003);
    EXPECT_EQ(std.fresh(),
              "INFO|a 1 b x 1\n"
              "WARN|async_log true\n"
              "ERROR|s-2.5\n"
              "FATAL|plain\n"
              "INFO|{0} {1}\n"
              "INFO|json {\"a\": 1}\n"
              "INFO|200003 \xe8\xb6\x85\xe6\x97\xb6\n");
}

TEST_F(QzLogTest, DisabledStatementEvaluatesNoArgument) {
    g_evaluations = 0;
    QZ_LOG_DEBUG("{0}", evaluated());
    QZ_LOGGER_LOG(log4cxx::Logger::getLogger("Other"), utils::LL_INFO, "{0}", evaluated());
    EXPECT_EQ(g_evaluations, 0);
    logCenter()->enableLog(false);
    QZ_LOG_ERROR("{0}", evaluated());
    logCenter()->enableLog(true);
    EXPECT_EQ(g_evaluations, 0);
    QZ_LOG_ERROR("{0}", evaluated());
    EXPECT_EQ(g_evaluations, 1);
}

TEST_F(QzLogTest, LoggerStatementTakesLevelIndexOrNumber) {
    FileTail other(file("other"));
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Other");
    QZ_LOGGER_LOG(logger, utils::LL_INFO, "no");
    QZ_LOGGER_LOG(logger, utils::LL_WARN, "index {0}", 3);
    QZ_LOGGER_LOG(logger, 40000, "number {0}", 40000);
    QZ_LOGGER_LOG(log4cxx::LoggerPtr(), utils::LL_FATAL, "empty logger");
    EXPECT_EQ(other.fresh(), "WARN|index 3\nERROR|number 40000\n");
}

TEST_F(QzLogTest, EmptyMainLoggerWritesNothing) {
    FileTail std(file("std"));
    log4cxx::LoggerPtr saved = g_QZStdLogger;
    g_QZStdLogger.reset();
    QZ_LOG_ERROR("lost {0}", 1);
    qzStdLogNew(g_QZStdLogger, utils::LL_ERROR, "lost %d", 2);
    g_QZStdLogger = saved;
    EXPECT_EQ(std.fresh(), "");
}

TEST_F(QzLogTest, LevelTest) {
    const log4cxx::LoggerPtr std = log4cxx::Logger::getLogger("QZStdFile");
    EXPECT_FALSE(isLogLevelEnabled(log4cxx::LoggerPtr(), 50000));
    EXPECT_FALSE(isLogLevelEnabled(std, 10000));
    EXPECT_TRUE(isLogLevelEnabled(std, 20000));
    EXPECT_TRUE(isLogLevelEnabled(std, 50000));
    // A logger without a level of its own inherits the root's OFF.
    EXPECT_FALSE(isLogLevelEnabled(log4cxx::Logger::getLogger("Unconfigured"), 50000));

    log4cxx::spi::LoggerRepository* repository = std->getLoggerRepository();
    repository->setThreshold(log4cxx::Level::getError());
    EXPECT_FALSE(isLogLevelEnabled(std, 30000));
    EXPECT_TRUE(isLogLevelEnabled(std, 40000));
    repository->setThreshold(log4cxx::Level::getAll());
    EXPECT_TRUE(isLogLevelEnabled(std, 30000));

    EXPECT_EQ(utils::toLog4cxxLevel(utils::LL_TRACE), 5000);
    EXPECT_EQ(utils::toLog4cxxLevel(utils::LL_FATAL), 50000);
    EXPECT_EQ(utils::toLog4cxxLevel(30000), 30000);
}

TEST_F(QzLogTest, PrintfFunctions) {
    FileTail std(file("std")), dbg(file("dbg")), con(file("con")), other(file("other"));
    qzStdLog(utils::LL_INFO, "n=%d %s", 5, "five");
    qzStdLog(utils::LL_DEBUG, "below the threshold");
    qzLog("Other", utils::LL_ERROR, "other %03d", 7);
    qzLog("Other", utils::LL_INFO, "below the threshold");
    qzStdLogNew(g_QZStdLogger, log4cxx::Level::getWarn(), "new %s", "warn");
    qzStdLogNew(g_QZStdLogger, utils::LL_ERROR, "by index");
    qzStdLogNew(g_QZStdLogger, 50000, "by number");
    // The direct forms test nothing: the caller did.
    qzStdLogNew(g_QZStdLogger, log4cxx::Level::getDebug(), "untested %d", 1);
    qzDebugNew(g_QZStdLogger, "debug new");
    qzDbgLogNew(g_QZStdLogger, 7, "id %s", "seven");
    EXPECT_EQ(std.fresh(),
              "INFO|n=5 five\n"
              "WARN|new warn\n"
              "ERROR|by index\n"
              "FATAL|by number\n"
              "DEBUG|untested 1\n"
              "DEBUG|debug new\n"
              "DEBUG|[dbg_id=7] id seven\n");
    EXPECT_EQ(other.fresh(), "ERROR|other 007\n");
    EXPECT_EQ(dbg.fresh(), "");
    EXPECT_EQ(con.fresh(), "");
}

TEST_F(QzLogTest, DebugChannels) {
    FileTail dbg(file("dbg")), con(file("con"));
    // The console channel accepts id 0 from the start, and exactly one id.
    qzDebug(0, "console %d", 0);
    qzDebug(1, "not yet");
    logCenter()->setConDbgID(1);
    EXPECT_TRUE(logCenter()->conLogEnabled(1));
    EXPECT_FALSE(logCenter()->conLogEnabled(0));
    qzDebug(1, "console %d", 1);
    qzDebug(0, "no longer");
    logCenter()->setConDbgID(0);

    // The file channel accepts nothing until ids are added.
    EXPECT_FALSE(logCenter()->fileLogEnabled(5));
    qzDbgLog(5, "not yet");
    logCenter()->setFileDbgID(5);
    logCenter()->setFileDbgID(9);
    qzDbgLog(5, "file %s", "five");
    qzDbgLog(9, "file nine");
    qzDbgLog(6, "never");
    EXPECT_EQ(con.fresh(), "DEBUG|console 0\nDEBUG|console 1\n");
    EXPECT_EQ(dbg.fresh(), "DEBUG|[dbg_id=5] file five\nDEBUG|[dbg_id=9] file nine\n");
}

TEST_F(QzLogTest, MasterSwitch) {
    FileTail std(file("std")), dbg(file("dbg")), con(file("con")), other(file("other"));
    logCenter()->setFileDbgID(3);
    logCenter()->enableLog(false);
    EXPECT_FALSE(logCenter()->logEnabled());
    EXPECT_FALSE(logCenter()->fileLogEnabled(3));
    EXPECT_FALSE(logCenter()->conLogEnabled(0));
    qzStdLog(utils::LL_ERROR, "silent");
    qzDebug(0, "silent");
    qzDbgLog(3, "silent");
    logCenter()->doLog("QZStdFile", utils::LL_ERROR, "silent");
    QZ_LOG_ERROR("silent");
    // Called directly, these do not look at the switch.
    qzLog("Other", utils::LL_WARN, "qzLog");
    qzStdLogNew(g_QZStdLogger, utils::LL_INFO, "qzStdLogNew");
    qzDebugNew(log4cxx::Logger::getLogger("QZConsole"), "qzDebugNew");
    qzDbgLogNew(log4cxx::Logger::getLogger("QZDbgFile"), 3, "qzDbgLogNew");
    logCenter()->enableLog(true);
    EXPECT_EQ(std.fresh(), "INFO|qzStdLogNew\n");
    EXPECT_EQ(other.fresh(), "WARN|qzLog\n");
    EXPECT_EQ(con.fresh(), "DEBUG|qzDebugNew\n");
    EXPECT_EQ(dbg.fresh(), "DEBUG|[dbg_id=3] qzDbgLogNew\n");
}

TEST_F(QzLogTest, DoLogWritesTheTextUnchanged) {
    FileTail std(file("std"));
    const std::string longText(5000, 'L');
    logCenter()->doLog("QZStdFile", utils::LL_WARN, "100% {0} %d");
    logCenter()->doLog("QZStdFile", utils::LL_DEBUG, "below the threshold");
    logCenter()->doLog("QZStdFile", utils::LL_INFO, longText);
    EXPECT_EQ(std.fresh(), "WARN|100% {0} %d\nINFO|" + longText + "\n");
}

struct LengthCase {
    const char* name;
    std::string message;
    std::string written;
};

TEST_F(QzLogTest, PrintfMessagesKeepAtMost4095Bytes) {
    const std::string a4095(4095, 'a');
    const std::string chao = "\xe8\xb6\x85";  // a three-byte character
    const std::vector<LengthCase> cases = {
        {"exactly 4095 bytes", a4095, a4095},
        {"4096 bytes keep the first 4095", a4095 + "b", a4095},
        {"far longer", std::string(10000, 'c'), std::string(4095, 'c')},
        {"a character across the limit is left out", std::string(4094, 'a') + chao,
         std::string(4094, 'a')},
        {"a character ending at the limit stays", std::string(4092, 'a') + chao,
         std::string(4092, 'a') + chao},
        {"a character just past the limit", std::string(4095, 'a') + chao, a4095},
    };
    for (const auto& c : cases) {
        FileTail std(file("std"));
        qzStdLog(utils::LL_INFO, "%s", c.message.c_str());
        EXPECT_EQ(std.fresh(), "INFO|" + c.written + "\n") << c.name;
        FileTail dbg(file("dbg"));
        qzDbgLogNew(log4cxx::Logger::getLogger("QZDbgFile"), 1, "%s", c.message.c_str());
        EXPECT_EQ(dbg.fresh(), "DEBUG|[dbg_id=1] " + c.written + "\n") << c.name;
    }
}

TEST_F(QzLogTest, PositionalStatementsHaveNoLengthLimit) {
    FileTail std(file("std"));
    const std::string text(6000, 'p');
    QZ_LOG_INFO("{0}", text);
    EXPECT_EQ(std.fresh(), "INFO|" + text + "\n");
}

TEST_F(QzLogTest, AsyncRequestedButNotStartedWritesSynchronously) {
    FileTail std(file("std"));
    logCenter()->setAsyncLog(true);
    EXPECT_FALSE(logCenter()->isAsyncLog());
    QZ_LOG_INFO("sync {0}", 1);
    qzStdLogNew(g_QZStdLogger, utils::LL_INFO, "sync %d", 2);
    logCenter()->setAsyncLog(false);
    EXPECT_EQ(std.fresh(), "INFO|sync 1\nINFO|sync 2\n");
}

TEST_F(QzLogTest, StartWithoutAsyncDoesNothing) {
    logCenter()->start();
    EXPECT_FALSE(logCenter()->isAsyncLog());
    FileTail std(file("std"));
    QZ_LOG_INFO("still sync");
    EXPECT_EQ(std.fresh(), "INFO|still sync\n");
}

TEST(DelayFormat, MakesTheTextWhenAsked) {
    int calls = 0;
    utils::DelayFormat later([&calls] {
        ++calls;
        return std::string("made");
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(later.format(), "made");
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(utils::DelayFormat().format(), std::bad_function_call);
}

}  // namespace
