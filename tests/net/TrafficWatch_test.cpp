// The traffic watch: counting, latency statistics, the statistics feed and the traffic
// report text (read back from a log file configured in a fresh directory).
#include "libs/base/src/net/TrafficWatch.h"

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_service.hpp>

#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace {

namespace fs = std::filesystem;
using net::CTrafficWatch;
using net::TrafficWatchItem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TrafficWatchTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/trafficwatch_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        std::ofstream props(s_dir / "log.properties");
        props << "log4j.rootLogger=OFF\n"
              << "log4j.logger.QZStdFile=DEBUG, std\n"
              << "log4j.additivity.QZStdFile=false\n"
              << "log4j.appender.std=org.apache.log4j.FileAppender\n"
              << "log4j.appender.std.File=" << (s_dir / "std.log").string() << "\n"
              << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
        props.close();
        utils::logCenter()->init((s_dir / "log.properties").string(), false);
        g_QZStdLogger = log4cxx::Logger::getLogger("QZStdFile");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

  protected:
    void SetUp() override { m_mark = readFile(s_dir / "std.log").size(); }
    // What the log file gained since the test started.
    std::string fresh() const { return readFile(s_dir / "std.log").substr(m_mark); }

    boost::asio::io_service m_io;
    static fs::path s_dir;
    size_t m_mark = 0;
};
fs::path TrafficWatchTest::s_dir;

TrafficWatchItem itemWith(std::vector<int> samples) {
    TrafficWatchItem item;
    item.latencies = std::move(samples);
    return item;
}

TEST_F(TrafficWatchTest, CountsCallsAndBytes) {
    CTrafficWatch w(m_io, nullptr, 0);
    w.watch("a", 100);
    w.watch("a", 50);
    w.watch("b", 7);
    const auto items = w.getItems();
    EXPECT_DOUBLE_EQ(items.at("a").currentBytes, 150);
    EXPECT_DOUBLE_EQ(items.at("a").totalBytes, 150);
    EXPECT_DOUBLE_EQ(items.at("a").currentCount, 2);
    EXPECT_DOUBLE_EQ(items.at("a").totalCount, 2);
    const std::map<std::string, double> data = w.getTrafficData();
    EXPECT_EQ(data, (std::map<std::string, double>{{"a", 150}, {"b", 7}}));
    w.cancel("a");
    EXPECT_EQ(w.getTrafficData().count("a"), 0u);
}

TEST_F(TrafficWatchTest, StatisticsSettings) {
    CTrafficWatch w(m_io, nullptr, 0);
    EXPECT_DOUBLE_EQ(w.getExtremumShare(), 0.2);
    struct Row {
        int interval;
        double ratio;
        int expectInterval;
        double expectShare;
    } rows[] = {
        {30, 0.5, 30, 0.25}, {0, 1.0, 20, 0.25},    {-5, 0.0, 20, 0.25},
        {7, 0.2, 7, 0.1},    {7, 0.000001, 7, 0.1}, {7, 0.999995, 7, 0.1},
    };
    for (const Row& r : rows) {
        w.setReqStatisConfig(r.interval, true, r.ratio);
        EXPECT_EQ(w.getStatisInterval(), r.expectInterval) << r.ratio;
        EXPECT_DOUBLE_EQ(w.getExtremumShare(), r.expectShare) << r.ratio;
    }
    w.setReqStatisConfig(5, false, 0.5);
    EXPECT_FALSE(w.isReqStatisOn());
    const std::string log = fresh();
    EXPECT_NE(log.find("INFO|[" + fmt::format("{}", fmt::ptr(&w)) +
                       "] [setReqStatisConfig] set record reqStatis is  on, ExtremumRatio for "
                       "average is: 0.25 \n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("] [setReqStatisConfig] set record reqStatis is  off, ExtremumRatio for "
                       "average is: 0.25 \n"),
              std::string::npos)
        << log;
}

TEST_F(TrafficWatchTest, WatchedNames) {
    CTrafficWatch w(m_io, nullptr, 0);
    w.setWatchService({"login", "query"});
    EXPECT_FALSE(w.needWatchReq("login"));  // statistics off
    w.setReqStatisConfig(20, true, 0);
    EXPECT_TRUE(w.needWatchReq("login"));
    EXPECT_FALSE(w.needWatchReq("order"));
    w.setWatchService({"*"});
    EXPECT_TRUE(w.needWatchReq("order"));
    EXPECT_FALSE(w.needWatchReq("login") && !w.isWatchAll());
    w.setWatchService({"query"});
    EXPECT_TRUE(w.needWatchReq("order"));  // "*" is never undone
}

TEST_F(TrafficWatchTest, LatencyStatistics) {
    CTrafficWatch w(m_io, nullptr, 0);
    w.setReqStatisConfig(4, true, 0);

    // 200 >= 10 x 1: one sample cut at each end.
    TrafficWatchItem twelve = itemWith({200, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    twelve.currentBytes = 333;
    twelve.errors = 2;
    auto r = w.genReport("q", twelve, 1700000000);
    EXPECT_EQ(r->m_strRequest, "q");
    EXPECT_EQ(r->m_nTime, 1700000000);
    EXPECT_DOUBLE_EQ(r->m_dAvgTime, 6.5 / 100000);
    EXPECT_DOUBLE_EQ(r->m_dMaxTime, 0.002);
    EXPECT_DOUBLE_EQ(r->m_dMinTime, 0.00001);
    EXPECT_DOUBLE_EQ(r->m_dCurrentTime, 266.0 / 100000);
    EXPECT_EQ(r->m_nCurrentNum, 12);
    EXPECT_DOUBLE_EQ(r->m_dSpeed, 3.0);
    EXPECT_DOUBLE_EQ(r->m_dCurrentTraffic, 333);
    EXPECT_EQ(r->m_nErrorNum, 2);
    EXPECT_EQ(r->m_dTotalTime, 0);
    EXPECT_EQ(r->m_dTotalTraffic, 0);
    EXPECT_EQ(r->m_nTotalNum, 0);

    // Largest below 10 x smallest: nothing cut.
    TrafficWatchItem flat = itemWith({10, 20, 90});
    r = w.genReport("q", flat, 0);
    EXPECT_DOUBLE_EQ(r->m_dAvgTime, 40.0 / 100000);

    // Thirty samples, share 0.2: six cut at each end, average over 7..24.
    std::vector<int> thirty;
    for (int i = 30; i >= 1; --i) {
        thirty.push_back(i);
    }
    TrafficWatchItem many = itemWith(thirty);
    r = w.genReport("q", many, 0);
    EXPECT_DOUBLE_EQ(r->m_dAvgTime, 15.5 / 100000);
    EXPECT_EQ(r->m_nCurrentNum, 30);

    // Two samples both cut: the average falls back to all of them.
    TrafficWatchItem two = itemWith({1, 100});
    r = w.genReport("q", two, 0);
    EXPECT_DOUBLE_EQ(r->m_dAvgTime, 50.5 / 100000);

    TrafficWatchItem none;
    r = w.genReport("q", none, 5);
    EXPECT_EQ(r->m_nCurrentNum, 0);
    EXPECT_EQ(r->m_dAvgTime, 0);
    EXPECT_EQ(r->m_nTime, 5);
}

TEST_F(TrafficWatchTest, AsyncPairsGiveOneSampleEitherOrder) {
    CTrafficWatch w(m_io, nullptr, 0);
    w.setReqStatisConfig(20, true, 0);
    w.setWatchService({"q"});
    const boost::shared_ptr<net::NetConnection> conn;
    const double t0 = utils::clock();
    // Request first, answer second.
    w.watchAsync("q", 1, t0 - 0.5, conn);
    w.watchAsyncCallBack("q", 10, 1, conn, "");
    // Answer first, request second.
    w.watchAsyncCallBack("q", 10, 2, conn, "");
    w.watchAsync("q", 2, t0 - 0.25, conn);
    // A name that is not watched: counted, never sampled.
    w.watchAsync("other", 3, t0, conn);
    w.watchAsyncCallBack("other", 10, 3, conn, "boom");
    auto items = w.getItems();
    const TrafficWatchItem& q = items.at("q");
    ASSERT_EQ(q.latencies.size(), 2u);
    EXPECT_GE(q.latencies[0], 50000);
    EXPECT_LT(q.latencies[0], 50000 + 500000);
    EXPECT_GE(q.latencies[1], 25000);
    EXPECT_DOUBLE_EQ(q.totalCount, 2);
    EXPECT_TRUE(q.pending.at(conn).empty());
    EXPECT_TRUE(items.at("other").latencies.empty());
    EXPECT_EQ(items.at("other").errors, 0);
    EXPECT_DOUBLE_EQ(items.at("other").totalCount, 1);

    // An answer before its request (clock set back): sample 0, never negative.
    w.watchAsync("q", 4, utils::clock() + 100, conn);
    w.watchAsyncCallBack("q", 1, 4, conn, "");
    EXPECT_EQ(w.getItems().at("q").latencies.back(), 0);
}

TEST_F(TrafficWatchTest, SyncCallsAndErrors) {
    CTrafficWatch w(m_io, nullptr, 0);
    w.setReqStatisConfig(20, true, 0);
    w.setWatchService({"q"});
    w.watchSync("q", 64, utils::clock() - 0.01, "");
    w.watchSync("q", 64, utils::clock(), "bad thing");
    w.watchError("q", "");
    w.watchError("q", "again");
    w.watchError("unwatched", "ignored");
    auto items = w.getItems();
    EXPECT_EQ(items.at("q").latencies.size(), 2u);
    EXPECT_GE(items.at("q").latencies[0], 1000);
    EXPECT_EQ(items.at("q").errors, 2);
    EXPECT_EQ(items.count("unwatched"), 0u);
    const std::string log = fresh();
    EXPECT_NE(log.find("WARN|[" + fmt::format("{}", fmt::ptr(&w)) +
                       "] [watchError] [q] get errorMsg bad thing\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("] [watchError] [q] get errorMsg again\n"), std::string::npos);
    EXPECT_EQ(log.find("ignored"), std::string::npos);
}

TEST_F(TrafficWatchTest, TrafficReportText) {
    CTrafficWatch w(m_io, g_QZStdLogger, 0);
    const int now = static_cast<int>(::time(nullptr));
    CTrafficWatch::Items items;
    TrafficWatchItem& alpha = items["alpha"];
    alpha.currentBytes = 2048;
    alpha.totalBytes = 3145728;
    alpha.currentCount = 4;
    alpha.totalCount = 8;
    alpha.lastReportTime = now - 2;
    TrafficWatchItem& beta = items["beta"];  // nothing since the last report
    beta.totalBytes = 1000;
    beta.totalCount = 3;
    beta.lastReportTime = now - 10;
    items["gamma"].lastReportTime = now - 1;  // never called: no line
    w.reportTraffic(items, now);
    EXPECT_EQ(fresh(),
              "DEBUG|--------------- traffic report ---------------\n"
              "DEBUG|alpha: 1.00 K/s[3.00M], 2.00 pkg/s[0.00 Mpkg], 393216.00 B/pkg\n"
              "DEBUG|beta: 0.00 K/s[0.00M], 0.00 pkg/s[0.00 Mpkg], 333.33 B/pkg\n"
              "DEBUG|\n");
    EXPECT_EQ(items["alpha"].lastReportTime, now);
    EXPECT_EQ(items["alpha"].currentBytes, 0);
    EXPECT_EQ(items["alpha"].currentCount, 0);
    EXPECT_EQ(items["alpha"].totalCount, 8);

    // Without a logger nothing is written, but the period still restarts.
    CTrafficWatch silent(m_io, nullptr, 0);
    items["alpha"].currentBytes = 5;
    items["alpha"].lastReportTime = now - 3;
    const size_t before = fresh().size();
    silent.reportTraffic(items, now + 1);
    EXPECT_EQ(fresh().size(), before);
    EXPECT_EQ(items["alpha"].currentBytes, 0);
    EXPECT_EQ(items["alpha"].lastReportTime, now + 1);
}

TEST_F(TrafficWatchTest, StatisticsFeed) {
    CTrafficWatch w(m_io, g_QZStdLogger, 0);
    w.watch("q", 10);
    EXPECT_TRUE(w.genReports().empty());  // statistics off: no records, no report
    EXPECT_EQ(fresh(), "");

    w.setReqStatisConfig(10, true, 0);
    w.setWatchService({"q"});
    const boost::shared_ptr<net::NetConnection> closed;
    w.watchSync("q", 10, utils::clock(), "err");
    w.watchAsync("q", 9, utils::clock(), closed);  // no answer before the report
    w.watch("plain", 1);
    const auto reports = w.genReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->m_strRequest, "q");
    EXPECT_EQ(reports[0]->m_nCurrentNum, 1);
    EXPECT_EQ(reports[0]->m_nErrorNum, 1);
    EXPECT_NEAR(reports[0]->m_nTime, static_cast<double>(::time(nullptr)), 2);
    const auto items = w.getItems();
    EXPECT_TRUE(items.at("q").latencies.empty());
    EXPECT_EQ(items.at("q").errors, 0);
    EXPECT_TRUE(items.at("q").pending.empty());  // the closed connection's ids are gone
    EXPECT_EQ(items.at("q").currentCount, 0);    // the traffic report ran
    EXPECT_NE(fresh().find("DEBUG|--------------- traffic report ---------------\n"),
              std::string::npos);
}

TEST_F(TrafficWatchTest, ReportTimerFiresAndRearms) {
    auto w = std::make_unique<CTrafficWatch>(m_io, g_QZStdLogger, 1);
    w->watch("tick", 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fresh().find("DEBUG|tick: ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        m_io.run_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(fresh().find("DEBUG|tick: "), std::string::npos);
    // The timer is armed again; destroying the watch leaves a completion that must not
    // touch it (AddressSanitizer reports it if it does).
    w.reset();
    m_io.restart();
    m_io.run_for(std::chrono::seconds(60));  // returns once that completion has run
}

TEST_F(TrafficWatchTest, StatisticsStopTheTimerCycle) {
    CTrafficWatch w(m_io, g_QZStdLogger, 1);
    w.setReqStatisConfig(20, true, 0);
    w.watch("x", 1);
    w.report(boost::system::error_code());
    EXPECT_EQ(fresh().find("traffic report"), std::string::npos);
}

TEST_F(TrafficWatchTest, ProcessWideWatcher) {
    auto a = CTrafficWatch::getWatcher();
    auto b = CTrafficWatch::getWatcher();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    a->watch("w", 2);
    EXPECT_EQ(b->getTrafficData().at("w"), 2);
}

}  // namespace
