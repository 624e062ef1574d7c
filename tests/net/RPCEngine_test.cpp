// The engine: built without threads, started once from an INI file (logging, compression
// switch, watches, threads, pools, strands, report timer), stopped and joined. The tests
// run in file order: construction first, then start-up, then the stop, which is last.
// A second configuration (no network thread, a report period of 0) runs in a child
// process of its own, since start-up happens once per process.
#include "libs/base/src/net/RPCEngine.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "utils/qzLog.h"
#include "utils/stream.h"

namespace {

namespace fs = std::filesystem;
using net::RPCEngine;

RPCEngine* engine() {
    return utils::CSingletonT<RPCEngine>::instance();
}

int threadCount() {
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

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

rlim_t softOpenFiles() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    return r.rlim_cur;
}

// Runs `task` on the service and waits for it (false after two seconds without).
bool runsOn(boost::asio::io_service& service) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    service.post([done] { done->set_value(); });
    return f.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

bool runsOn(net::RPCEngine::Strand& strand) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    strand.post([done] { done->set_value(); });
    return f.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

fs::path g_dir;
rlim_t g_softBefore = 0;
int g_threadsBefore = 0;

boost::shared_ptr<utils::Configuration> mainConfiguration() {
    char pattern[] = "/tmp/rpcengine_XXXXXX";
    if (!mkdtemp(pattern)) {
        return nullptr;
    }
    g_dir = pattern;
    std::ofstream props(g_dir / "log.properties");
    props << "log4j.rootLogger=OFF\n"
          << "log4j.logger.QZStdFile=INFO, std\n"
          << "log4j.additivity.QZStdFile=false\n"
          << "log4j.appender.std=org.apache.log4j.FileAppender\n"
          << "log4j.appender.std.File=" << (g_dir / "std.log").string() << "\n"
          << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
          << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
    props.close();
    std::ofstream ini(g_dir / "traderApi.ini");
    ini << "[app]\n"
        << "appName = engineTest\n"
        << "logPath = " << (g_dir / "log.properties").string() << "\n"
        << "logWatch = 0\n"
        << "netThreadNum = 2\n"
        << "netProcessThreadNum = 1\n"
        << "dispatcherThreadNum = 2\n"
        << "isCompressReuse = 1\n"
        << "isReqStatis = 1\n"
        << "reportSeconds = 5\n"
        << "extremumRatioForAVG = 0.5\n"
        << "watchedRequest = login, query\n"
        << "debugId = 219, 7,x, 12abc\n"
        << "async_log = 0\n"
        << "[threadPools]\n"
        << "Callback = 2\n"
        << "KvTraderApi = 1\n"
        << "[server_main]\n"
        << "tag = main\n"
        << "address = 127.0.0.1:0\n";
    ini.close();
    auto c = boost::make_shared<utils::Configuration>((g_dir / "traderApi.ini").string(), true);
    c->load();
    return c;
}

TEST(RPCEngineTest, BuiltWithoutThreads) {
    const int before = threadCount();
    RPCEngine* e = engine();
    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(e, engine());
    EXPECT_FALSE(e->isInited());
    EXPECT_EQ(e->config.netThreadNum, 1);
    EXPECT_EQ(e->config.reportSeconds, 60);
    ASSERT_TRUE(e->trafficWatch);
    ASSERT_TRUE(e->performWatch);
    EXPECT_FALSE(e->reportTimer);
    EXPECT_TRUE(e->netServices.empty());
    EXPECT_TRUE(e->processServices.empty());
}

TEST(RPCEngineTest, UnconfiguredPool) {
    RPCEngine* e = engine();
    EXPECT_FALSE(e->getThreadPool("callback"));
    EXPECT_FALSE(e->getThreadPool("callback"));
    EXPECT_FALSE(e->getStrand("callback"));
    try {
        e->getIO("callback");
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "not found");
    }
}

TEST(RPCEngineTest, DispatchStrandsAreNewEveryCall) {
    auto a = engine()->getDispatchStrand();
    auto b = engine()->getDispatchStrand();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(&a->context(), &b->context());
    EXPECT_EQ(&a->context(), &engine()->dispatchService);
}

TEST(RPCEngineTest, ParseIsPure) {
    auto c = boost::make_shared<utils::Configuration>("", true);
    c->parse("[app]\nnetThreadNum=3\n[threadPools]\nx=2\n");
    const net::RPCConfig r = RPCEngine::parse(c);
    EXPECT_EQ(r.netThreadNum, 3);
    EXPECT_EQ(r.threadPools.at("x"), 2);
    EXPECT_EQ(engine()->config.netThreadNum, 1);  // the engine is untouched
    EXPECT_EQ(RPCEngine::parse(nullptr).netThreadNum, 1);
}

// A child process starts an engine with no network or process thread and a report period
// of 0: work meant for them goes to the dispatch service and the timer waits 20 seconds.
TEST(RPCEngineTest, NoNetworkThreadsAndZeroReportPeriod) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto c = boost::make_shared<utils::Configuration>("", true);
            c->parse(
                "[app]\nnetThreadNum=0\nnetProcessThreadNum=-1\ndispatcherThreadNum=1\n"
                "isTopology=1\nreportSeconds=0\n");
            RPCEngine* e = engine();
            e->init(c);
            bool ok = e->isInited() && e->netServices.empty() && e->processServices.empty();
            ok = ok && &e->getNextNetService() == &e->dispatchService;
            ok = ok && &e->getNextProcessService() == &e->dispatchService;
            ok = ok && runsOn(e->getNextNetService());
            ok = ok && e->reportTimer && e->reportPeriodSeconds() == 20;
            const auto left = e->reportTimer->expires_from_now();
            ok = ok && left.total_seconds() >= 18 && left.total_seconds() <= 20;
            e->destroy();
            e->join();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RPCEngineTest, InitStartsEverything) {
    g_softBefore = softOpenFiles();
    // ThreadSanitizer starts a helper thread of its own with the first thread a process
    // creates; let that happen before counting, so only the engine's threads are counted.
    std::thread([] {}).join();
    g_threadsBefore = threadCount();
    utils::ICompress::m_bCompressResue = false;
    auto c = mainConfiguration();
    ASSERT_TRUE(c);
    RPCEngine* e = engine();
    e->init(c);
    ASSERT_TRUE(e->isInited());
    EXPECT_EQ(e->configuration, c);
    EXPECT_EQ(e->config.appName, "engineTest");
    EXPECT_EQ(e->config.netThreadNum, 2);
    EXPECT_TRUE(e->config.isReportLogCenter);  // forced by isReqStatis

    // 2 network + 1 process + 2 dispatch threads.
    EXPECT_EQ(threadCount(), g_threadsBefore + 5);
    EXPECT_EQ(e->netServices.size(), 2u);
    EXPECT_EQ(e->netWorks.size(), 2u);
    EXPECT_EQ(e->processServices.size(), 1u);
    EXPECT_EQ(e->threadGroup.size(), 5u);

    // Logging: the main logger, the start-up lines, the debug ids that are numbers.
    ASSERT_TRUE(g_QZStdLogger);
    EXPECT_EQ(g_QZStdLogger->getName(), "QZStdFile");
    const std::string log = readFile(g_dir / "std.log");
    EXPECT_NE(log.find("INFO|async_log false\nINFO|compress reuse true\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("set record reqStatis is  on, ExtremumRatio for average is: 0.25 "),
              std::string::npos)
        << log;
    EXPECT_TRUE(utils::logCenter()->fileLogEnabled(219));
    EXPECT_TRUE(utils::logCenter()->fileLogEnabled(7));
    EXPECT_FALSE(utils::logCenter()->fileLogEnabled(12));
    EXPECT_FALSE(utils::logCenter()->isAsyncLog());

    EXPECT_TRUE(utils::ICompress::m_bCompressResue);

    // Traffic watch settings.
    EXPECT_TRUE(e->trafficWatch->isReqStatisOn());
    EXPECT_EQ(e->trafficWatch->getStatisInterval(), 5);
    EXPECT_DOUBLE_EQ(e->trafficWatch->getExtremumShare(), 0.25);
    EXPECT_TRUE(e->trafficWatch->needWatchReq("login"));
    EXPECT_TRUE(e->trafficWatch->needWatchReq("query"));
    EXPECT_FALSE(e->trafficWatch->needWatchReq("order"));

    // A server section raises the open-file limit, never lowers it.
    EXPECT_GE(softOpenFiles(), g_softBefore);

    // The report timer waits for the report period.
    ASSERT_TRUE(e->reportTimer);
    const auto left = e->reportTimer->expires_from_now();
    EXPECT_GE(left.total_seconds(), 3);
    EXPECT_LE(left.total_seconds(), 5);
}

TEST(RPCEngineTest, SecondInitChangesNothing) {
    auto c = boost::make_shared<utils::Configuration>("", true);
    c->parse("[app]\nnetThreadNum=6\n");
    const int before = threadCount();
    engine()->init(c);
    EXPECT_EQ(engine()->config.netThreadNum, 2);
    EXPECT_NE(engine()->configuration, c);
    EXPECT_EQ(threadCount(), before);
}

TEST(RPCEngineTest, ServicesRunOnEngineThreads) {
    RPCEngine* e = engine();
    EXPECT_TRUE(runsOn(e->dispatchService));
    auto strand = e->getDispatchStrand();
    EXPECT_TRUE(runsOn(*strand));
    // Round robin over the two network services, wrapping after the last.
    boost::asio::io_service* first = &e->getNextNetService();
    boost::asio::io_service* second = &e->getNextNetService();
    boost::asio::io_service* third = &e->getNextNetService();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, third);
    EXPECT_TRUE(runsOn(*first));
    EXPECT_TRUE(runsOn(*second));
    EXPECT_EQ(&e->getNextProcessService(), &e->getNextProcessService());
    EXPECT_TRUE(runsOn(e->getNextProcessService()));
}

TEST(RPCEngineTest, NamedPoolsMadeOnceInAnyCase) {
    RPCEngine* e = engine();
    const int before = threadCount();
    auto a = e->getThreadPool("Callback");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPoolName(), "callback");
    EXPECT_EQ(a->getThreadNum(), 2);
    EXPECT_TRUE(a->isInited());
    EXPECT_EQ(threadCount(), before + 2);
    EXPECT_EQ(e->getThreadPool("callback"), a);
    EXPECT_EQ(e->getThreadPool("CALLBACK"), a);
    EXPECT_EQ(&e->getIO("callBack"), &a->m_ioService);
    auto s1 = e->getStrand("callback");
    auto s2 = e->getStrand("callback");
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1.get(), s2.get());
    EXPECT_TRUE(runsOn(*s1));
    EXPECT_EQ(threadCount(), before + 2);
    EXPECT_FALSE(e->getThreadPool("pushdata"));
    EXPECT_FALSE(e->getStrand("pushdata"));
}

TEST(RPCEngineTest, ConcurrentFirstUseMakesOnePool) {
    RPCEngine* e = engine();
    std::vector<std::future<boost::shared_ptr<utils::ThreadPool>>> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(std::async(std::launch::async, [e, i] {
            return e->getThreadPool(i % 2 ? "kvtraderapi" : "KvTraderApi");
        }));
    }
    std::set<utils::ThreadPool*> pools;
    for (auto& r : results) {
        pools.insert(r.get().get());
    }
    EXPECT_EQ(pools.size(), 1u);
    EXPECT_NE(*pools.begin(), nullptr);
}

// Last: the engine stays stopped afterwards.
TEST(RPCEngineTest, JoinWaitsForDestroy) {
    RPCEngine* e = engine();
    std::atomic<bool> joined{false};
    std::thread waiter([&] {
        e->join();
        joined = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(joined);
    e->destroy();
    waiter.join();
    EXPECT_TRUE(joined);
    EXPECT_TRUE(e->dispatchService.stopped());
    for (const auto& s : e->netServices) {
        EXPECT_TRUE(s->stopped());
    }
    EXPECT_TRUE(e->processServices[0]->stopped());
    e->join();  // nothing left to wait for
    std::error_code ec;
    fs::remove_all(g_dir, ec);
}

}  // namespace
