#include "utils/ThreadPool.h"

#include <dirent.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <boost/asio/io_service_strand.hpp>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/exceptions.hpp>

#include "tests/support/Wait.h"
#include "utils/Threading.h"
#include "utils/qzLog.h"

namespace {

int threadCount() {
    // Tools such as ThreadSanitizer start a helper thread with the first thread of the
    // process; start one here so that counts taken later compare like with like.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') {
                ++n;
            }
        }
        closedir(dir);
    }
    return n;
}

// The thread count once joined threads are gone. A joined thread can still be listed for
// a moment while the kernel finishes its exit, so wait (briefly) for the count to settle.
int threadCountAfterJoin(int expected) {
    int n = threadCount();
    testsupport::waitFor([&] {
        n = threadCount();
        return n == expected;
    });
    return n;
}

// Lets `n` tasks meet: each waits until all have arrived (or a generous time has passed).
class Meeting {
  public:
    explicit Meeting(int n) : m_left(n) {}
    bool arriveAndWait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (--m_left == 0) {
            m_cv.notify_all();
            return true;
        }
        return m_cv.wait_for(lock, testsupport::kPatience, [this] { return m_left <= 0; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_left;
};

// Sends the main logger into a file of bare messages for the test's lifetime.
class CapturedLog {
  public:
    CapturedLog() {
        char tmpl[] = "/tmp/kv_threadpool_test_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        EXPECT_NE(dir, nullptr);
        m_dir = dir ? dir : "/tmp";
        m_file = m_dir + "/pool.log";
        m_logger = log4cxx::Logger::getLogger("ThreadPoolTest");
        m_logger->setAdditivity(false);
        m_logger->setLevel(log4cxx::Level::getInfo());
        auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n"));
        m_appender = std::make_shared<log4cxx::FileAppender>(layout, m_file, false);
        m_appender->setBufferedIO(false);
        m_logger->addAppender(m_appender);
        m_saved = g_QZStdLogger;
        g_QZStdLogger = m_logger;
    }
    ~CapturedLog() {
        g_QZStdLogger = m_saved;
        m_logger->removeAppender(m_appender);
        m_appender->close();
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_dir, ec);
    }
    std::string text() const {
        std::ifstream in(m_file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    std::string m_dir;
    std::string m_file;
    log4cxx::LoggerPtr m_logger;
    log4cxx::LoggerPtr m_saved;
    std::shared_ptr<log4cxx::FileAppender> m_appender;
};

TEST(ThreadPoolTest, ThreeThreadsRunWorkConcurrently) {
    CapturedLog log;
    const int before = threadCount();
    auto pool = boost::make_shared<utils::ThreadPool>(3);
    pool->setPoolName("W");
    EXPECT_FALSE(pool->isInited());
    EXPECT_EQ(threadCount(), before);  // nothing starts before init
    pool->init();
    EXPECT_TRUE(pool->isInited());
    EXPECT_EQ(threadCount(), before + 3);

    Meeting meeting(3);
    std::mutex mutex;
    std::set<std::thread::id> ids;
    std::atomic<int> met{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i) {
        pool->m_ioService.post([&] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ids.insert(std::this_thread::get_id());
            }
            if (meeting.arriveAndWait()) {
                ++met;
            }
            ++finished;
        });
    }
    testsupport::waitFor([&] { return finished.load() >= 3; });
    pool->stop();
    EXPECT_EQ(met.load(), 3);  // all three ran at the same time, so on three threads
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(threadCountAfterJoin(before), before);

    const std::string text = log.text();
    std::istringstream lines(text);
    std::string line;
    int idLines = 0;
    const std::string prefix = "[threadpool|W] threadId ";
    while (std::getline(lines, line)) {
        const std::string id = line.substr(std::min(prefix.size(), line.size()));
        if (line.compare(0, prefix.size(), prefix) == 0 && !id.empty() &&
            id.find_first_not_of("0123456789abcdef") == std::string::npos) {
            ++idLines;
        }
    }
    EXPECT_EQ(idLines, 3) << text;
    EXPECT_EQ(text.find("is alive"), std::string::npos);
}

TEST(ThreadPoolTest, AliveReportLogsUntilCancelled) {
    CapturedLog log;
    // No thread runs the service, so the report can be driven from here alone.
    auto pool = boost::make_shared<utils::ThreadPool>(0);
    pool->setPoolName("Z");
    pool->init();
    pool->report(boost::system::error_code());
    pool->report(boost::asio::error::operation_aborted);
    EXPECT_EQ(log.text(), "[threadpool|Z] is alive\n");
}

TEST(ThreadPoolTest, SecondInitStartsNothing) {
    const int before = threadCount();
    auto pool = boost::make_shared<utils::ThreadPool>(2);
    pool->init();
    pool->init();
    EXPECT_EQ(threadCount(), before + 2);
    pool.reset();  // the destructor ends and joins the threads
    EXPECT_EQ(threadCountAfterJoin(before), before);
}

TEST(ThreadPoolTest, ZeroOrNegativeThreadsStartNothing) {
    for (int n : {0, -5}) {
        const int before = threadCount();
        auto pool = boost::make_shared<utils::ThreadPool>(n);
        pool->init();
        EXPECT_TRUE(pool->isInited());
        EXPECT_EQ(threadCount(), before);
        std::atomic<bool> ran{false};
        pool->m_ioService.post([&] { ran = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(ran.load());
    }
}

TEST(ThreadPoolTest, WorkThroughStrandIsSerialised) {
    auto pool = boost::make_shared<utils::ThreadPool>(4);
    pool->init();
    boost::asio::io_service::strand strand(pool->m_ioService);
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 200; ++i) {
        strand.post([&] {
            if (++inside > 1) {
                ++overlap;
            }
            --inside;
            ++done;
        });
    }
    testsupport::waitFor([&] { return done.load() >= 200; });
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(overlap.load(), 0);
}

TEST(ThreadPoolTest, JoinFromOwnThreadThrows) {
    auto pool = boost::make_shared<utils::ThreadPool>(2);
    pool->init();
    std::promise<int> outcome;
    utils::ThreadPool* raw = pool.get();
    pool->m_ioService.post([&outcome, raw] {
        try {
            raw->join();
            outcome.set_value(0);
        } catch (const boost::thread_resource_error&) {
            outcome.set_value(1);
        } catch (...) {
            outcome.set_value(2);
        }
    });
    auto f = outcome.get_future();
    ASSERT_TRUE(testsupport::ready(f));
    EXPECT_EQ(f.get(), 1);
}

TEST(ThreadPoolTest, JoinReturnsAfterStopAndStopIsRepeatable) {
    const int before = threadCount();
    auto pool = boost::make_shared<utils::ThreadPool>(2);
    pool->init();
    pool->stop();
    pool->join();
    pool->stop();
    EXPECT_EQ(threadCountAfterJoin(before), before);
}

TEST(ThreadPoolTest, DestroyWhileWorkIsQueued) {
    const int before = threadCount();
    std::atomic<int> ran{0};
    {
        auto pool = boost::make_shared<utils::ThreadPool>(2);
        pool->init();
        for (int i = 0; i < 1000; ++i) {
            pool->m_ioService.post([&ran] { ++ran; });
        }
    }
    EXPECT_EQ(threadCountAfterJoin(before), before);
    EXPECT_LE(ran.load(), 1000);
}

TEST(ThreadPoolTest, SetThreadNameAcceptsAnyThread) {
    utils::setThreadName(boost::this_thread::get_id(), "main0");
    utils::setThreadName(boost::thread::id(), "");
}

}  // namespace
