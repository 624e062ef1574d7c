// The performance watch: measurements by start/end pairs and against a given start, the
// statistics they build and the report line on the debug log.
#include "libs/base/src/net/PerformWatch.h"

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <boost/asio/io_service.hpp>
#include <boost/regex.hpp>

#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace {

namespace fs = std::filesystem;
using net::CPerformWatch;
using net::PerformWatchStatics;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PerformWatchTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/performwatch_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        std::ofstream props(s_dir / "log.properties");
        props << "log4j.rootLogger=OFF\n"
              << "log4j.logger.QZDbgFile=DEBUG, dbg\n"
              << "log4j.additivity.QZDbgFile=false\n"
              << "log4j.appender.dbg=org.apache.log4j.FileAppender\n"
              << "log4j.appender.dbg.File=" << (s_dir / "dbg.log").string() << "\n"
              << "log4j.appender.dbg.layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender.dbg.layout.ConversionPattern=%p|%m%n\n";
        props.close();
        utils::logCenter()->init((s_dir / "log.properties").string(), false);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }

  protected:
    void SetUp() override { m_mark = readFile(s_dir / "dbg.log").size(); }
    std::string fresh() const { return readFile(s_dir / "dbg.log").substr(m_mark); }

    boost::asio::io_service m_io;
    static fs::path s_dir;
    size_t m_mark = 0;
};
fs::path PerformWatchTest::s_dir;

TEST_F(PerformWatchTest, ReportLineText) {
    PerformWatchStatics s;
    s.count = 3;
    s.sum = 21;
    s.maximum = 9;
    s.minimum = 5;
    s.lastUpdateTime = 1000;
    EXPECT_EQ(CPerformWatch::formatReport("login", s, 1004),
              "[performance watch] watch login : count 3, avg 7.0 nsec, max 9.0 nsec, min 5.0 "
              "nsec, since 4 sec from now ");
}

TEST_F(PerformWatchTest, MeasurementsAndReport) {
    CPerformWatch w(m_io, nullptr, 0);
    // Three durations of about 5, 105 and 205 ms measured against given start times; the
    // watch reads the clock a little later than the test, by as much as the machine's load
    // delays it, so each figure may exceed its nominal value but not fall below it.
    for (double ms : {5.0, 105.0, 205.0}) {
        w.watch(net::WATCH_POINT_SINCE, "since", 0, utils::clockMSec() - ms);
    }
    // A start/end pair, an end without a start, an unknown type.
    w.watch(net::WATCH_POINT_START, "pair", 1, 0);
    w.watch(net::WATCH_POINT_START, "pair", 2, 0);
    w.watch(net::WATCH_POINT_END, "pair", 1, 0);
    w.watch(net::WATCH_POINT_END, "pair", 7, 0);
    w.watch(net::WATCH_POINT_END, "nostart", 1, 0);
    w.watch(9, "other", 1, 0);
    // A start time in the future measures nothing.
    w.watch(net::WATCH_POINT_SINCE, "future", 0, utils::clockMSec() + 1000);

    auto stats = w.getStatics();
    ASSERT_EQ(stats.size(), 2u);
    const PerformWatchStatics& since = stats.at("since");
    EXPECT_EQ(since.count, 3);
    const double slack = 50.0;
    EXPECT_GE(since.sum, 315.0);
    EXPECT_LT(since.sum, 315.0 + 3 * slack);
    EXPECT_GE(since.maximum, 205.0);
    EXPECT_LT(since.maximum, 205.0 + slack);
    EXPECT_GE(since.minimum, 5.0);
    EXPECT_LT(since.minimum, 5.0 + slack);
    EXPECT_NEAR(static_cast<double>(since.lastUpdateTime), static_cast<double>(::time(nullptr)), 2);
    EXPECT_EQ(stats.at("pair").count, 1);
    EXPECT_GE(stats.at("pair").sum, 0);
    // The unmatched end removed nothing else: measurement 2 is still open.
    EXPECT_EQ(w.openMeasurements("pair"), 1u);

    // Debug id 219 not enabled: nothing written, the figures are still cleared.
    w.reportPerform();
    EXPECT_EQ(fresh(), "");
    EXPECT_TRUE(w.getStatics().empty());
    EXPECT_EQ(w.openMeasurements("pair"), 1u);

    utils::logCenter()->setFileDbgID(net::PERFORM_WATCH_DEBUG_ID);
    for (double ms : {5.0, 7.0, 9.0}) {
        w.watch(net::WATCH_POINT_SINCE, "since", 0, utils::clockMSec() - ms);
    }
    w.reportPerform();
    const std::string log = fresh();
    // The figures are one-decimal texts; under load each may exceed its nominal value.
    const boost::regex line(
        "DEBUG\\|\\[dbg_id=219\\] \\[performance watch\\] watch since : count 3, avg "
        "([0-9]+\\.[0-9]) nsec, max ([0-9]+\\.[0-9]) nsec, min ([0-9]+\\.[0-9]) nsec, since [01] "
        "sec from now \n");
    boost::smatch m;
    ASSERT_TRUE(boost::regex_match(log, m, line)) << log;
    const double avg = std::stod(m[1]), max = std::stod(m[2]), min = std::stod(m[3]);
    EXPECT_GE(min, 5.0 - 0.05);
    EXPECT_GE(max, 9.0 - 0.05);
    EXPECT_LE(min, avg);
    EXPECT_LE(avg, max);
    EXPECT_LT(max, 9.0 + 50.0);
}

TEST_F(PerformWatchTest, ReportTimerFiresAndDestroyedWatchIsSafe) {
    utils::logCenter()->setFileDbgID(net::PERFORM_WATCH_DEBUG_ID);
    auto w = std::make_unique<CPerformWatch>(m_io, nullptr, 1);
    w->watch(net::WATCH_POINT_SINCE, "tick", 0, utils::clockMSec() - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!w->getStatics().empty() && std::chrono::steady_clock::now() < deadline) {
        m_io.run_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(w->getStatics().empty());
    EXPECT_NE(fresh().find("watch tick : count 1"), std::string::npos);
    // Re-armed; the completion of the cancelled wait must not touch the destroyed watch.
    w.reset();
    m_io.restart();
    m_io.run_for(std::chrono::seconds(60));  // returns once that completion has run
}

TEST_F(PerformWatchTest, CancelledWaitDoesNothing) {
    CPerformWatch w(m_io, nullptr, 0);
    w.watch(net::WATCH_POINT_SINCE, "x", 0, utils::clockMSec() - 1);
    w.report(boost::asio::error::operation_aborted);
    EXPECT_EQ(w.getStatics().size(), 1u);
}

}  // namespace
