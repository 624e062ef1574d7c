// Asynchronous logging: the writer thread, the thread and time prefix, ordering and
// the flush at process exit. A process of its own, since the writer cannot be
// stopped and started again.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "utils/qzLog.h"
#include "utils/sysutils.h"

namespace {

namespace fs = std::filesystem;
using utils::logCenter;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Complete lines only: the writer may be half-way through a long line when the file is
// read, and that fragment is not a line yet.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text.substr(0, text.rfind('\n') + 1));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void writeProperties(const fs::path& dir) {
    std::ofstream props(dir / "log.properties");
    props << "log4j.rootLogger=OFF\n";
    const char* loggers[][3] = {{"QZStdFile", "INFO", "std"}, {"QZDbgFile", "DEBUG", "dbg"}};
    for (const auto& l : loggers) {
        props << "log4j.logger." << l[0] << "=" << l[1] << ", " << l[2] << "\n"
              << "log4j.additivity." << l[0] << "=false\n"
              << "log4j.appender." << l[2] << "=org.apache.log4j.FileAppender\n"
              << "log4j.appender." << l[2] << ".File=" << dir.string() << "/" << l[2] << ".log\n"
              << "log4j.appender." << l[2] << ".Encoding=UTF-8\n"
              << "log4j.appender." << l[2] << ".layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender." << l[2] << ".layout.ConversionPattern=%p|%m%n\n";
    }
}

bool waitForRunning() {
    return testsupport::waitFor([] { return logCenter()->isAsyncLog(); });
}

// What one appender file gained since the object was made; waits for the writer.
class FileTail {
  public:
    explicit FileTail(fs::path path) : m_path(std::move(path)), m_mark(readFile(m_path).size()) {}
    std::vector<std::string> waitLines(size_t count) const {
        std::vector<std::string> lines;
        testsupport::waitFor([&] {
            lines = linesOf(readFile(m_path).substr(m_mark));
            return lines.size() >= count;
        });
        return lines;
    }

  private:
    fs::path m_path;
    size_t m_mark;
};

const std::string kTime = "\\[[0-2][0-9]:[0-5][0-9]:[0-5][0-9],[0-9]{3}\\]";

class QzLogAsyncTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qzlog_async_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        writeProperties(s_dir);
        logCenter()->init((s_dir / "log.properties").string(), false);
        logCenter()->setAsyncLog(true);
        logCenter()->start();
        ASSERT_TRUE(waitForRunning());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

  protected:
    static fs::path file(const char* name) { return s_dir / (std::string(name) + ".log"); }
    // The caller's thread id goes into the line, not the writer's.
    static std::string prefix() { return "\\[" + utils::getThreadName() + "\\] " + kTime + " "; }
    static fs::path s_dir;
};
fs::path QzLogAsyncTest::s_dir;

TEST_F(QzLogAsyncTest, StatementsCarryThreadAndTime) {
    FileTail std(file("std"));
    QZ_LOG_INFO("hello {0}", "\xe8\xb6\x85");
    QZ_LOG_DEBUG("below the threshold");
    const auto lines = std.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("INFO\\|" + prefix() + "hello \xe8\xb6\x85")))
        << lines[0];
}

TEST_F(QzLogAsyncTest, PrintfForms) {
    FileTail std(file("std")), dbg(file("dbg"));
    qzStdLogNew(g_QZStdLogger, utils::LL_WARN, "new %d", 1);
    qzDebugNew(g_QZStdLogger, "debug new");
    qzDbgLogNew(log4cxx::Logger::getLogger("QZDbgFile"), 7, "id %s", "seven");
    logCenter()->asyncLog(log4cxx::Level::getError(), "[direct] text");
    auto lines = std.waitLines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("WARN\\|" + prefix() + "new 1"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("DEBUG\\|" + prefix() + "debug new")))
        << lines[1];
    EXPECT_EQ(lines[2], "ERROR|[direct] text");
    lines = dbg.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex("DEBUG\\|" + prefix() + "\\[dbg_id=7\\] id seven")))
        << lines[0];
}

TEST_F(QzLogAsyncTest, QzStdLogAndQzLogStaySynchronous) {
    const size_t before = readFile(file("std")).size();
    qzStdLog(utils::LL_INFO, "std %d", 1);
    qzLog("QZStdFile", utils::LL_INFO, "named %d", 2);
    // Already there: no wait for the writer.
    EXPECT_EQ(readFile(file("std")).substr(before), "INFO|std 1\nINFO|named 2\n");
}

TEST_F(QzLogAsyncTest, OneThreadsLinesKeepTheirOrder) {
    FileTail std(file("std"));
    for (int i = 0; i < 500; ++i) {
        QZ_LOG_INFO("n {0}", i);
    }
    const auto lines = std.waitLines(500);
    ASSERT_EQ(lines.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        const std::string tail = " n " + std::to_string(i);
        ASSERT_EQ(lines[i].substr(lines[i].size() - tail.size()), tail) << lines[i];
    }
}

TEST_F(QzLogAsyncTest, ManyThreadsLinesStayWhole) {
    FileTail std(file("std"));
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    std::vector<std::string> names(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &names] {
            names[t] = utils::getThreadName();
            for (int i = 0; i < kLines; ++i) {
                QZ_LOG_INFO("t{0} {1}", t, i);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const auto lines = std.waitLines(kThreads * kLines);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    const std::regex line("INFO\\|\\[(0x[0-9a-f]+)\\] " + kTime + " t([0-9]) ([0-9]+)");
    for (const auto& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        const int t = std::stoi(m[2]);
        EXPECT_EQ(m[1].str(), names[t]);
        EXPECT_EQ(std::stoi(m[3]), next[t]++);
    }
}

TEST_F(QzLogAsyncTest, LimitCountsThreadAndTime) {
    const size_t room = 4095 - utils::getThreadName().size() - 12;
    struct Case {
        size_t length;
        size_t written;
    };
    for (const Case& c : {Case{room, room}, Case{room + 1, room}, Case{5000, room}}) {
        FileTail std(file("std"));
        const std::string message(c.length, 'm');
        qzStdLogNew(g_QZStdLogger, utils::LL_INFO, "%s", message.c_str());
        const auto lines = std.waitLines(1);
        ASSERT_EQ(lines.size(), 1u);
        const size_t at = lines[0].rfind(' ') + 1;
        EXPECT_EQ(lines[0].size() - at, c.written) << c.length;
        EXPECT_EQ(lines[0].size() - 5, c.written + utils::getThreadName().size() + 12 + 6);
    }
}

TEST_F(QzLogAsyncTest, SwitchingBackToSynchronous) {
    logCenter()->start();  // a second start does nothing
    logCenter()->setAsyncLog(false);
    EXPECT_FALSE(logCenter()->isAsyncLog());
    {
        FileTail std(file("std"));
        QZ_LOG_INFO("sync");
        EXPECT_EQ(std.waitLines(1), std::vector<std::string>{"INFO|sync"});
    }
    logCenter()->setAsyncLog(true);
    EXPECT_TRUE(logCenter()->isAsyncLog());
    FileTail std(file("std"));
    QZ_LOG_INFO("async again");
    const auto lines = std.waitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("INFO\\|" + prefix() + "async again")));
}

// Lines still queued when the process exits are written out first.
TEST(QzLogAsyncExitDeathTest, QueuedLinesAreWrittenAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this body again: it finds the directory in the environment.
    const char* given = getenv("QZLOG_EXIT_DIR");
    std::string dir;
    if (given) {
        dir = given;
    } else {
        char pattern[] = "/tmp/qzlog_exit_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("QZLOG_EXIT_DIR", pattern, 1);
        writeProperties(dir);
    }
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            unsetenv("QZLOG_EXIT_DIR");
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    constexpr int kLines = 3000;
    EXPECT_EXIT(
        {
            logCenter()->init(dir + "/log.properties", false);
            logCenter()->setAsyncLog(true);
            logCenter()->start();
            if (!waitForRunning()) {
                std::exit(2);
            }
            for (int i = 0; i < kLines; ++i) {
                QZ_LOG_INFO("exit {0}", i);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto lines = linesOf(readFile(fs::path(dir) / "std.log"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    EXPECT_NE(lines.back().find("exit 2999"), std::string::npos);
}

}  // namespace
