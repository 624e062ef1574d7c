#include "kvi/api/session/NamedTimerCollection.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/IoRunner.h"

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using Clock = kvi::NamedTimerCollection::Clock;

// Shared with the handlers it makes: a cancelled wait may complete after the test's
// own variables are gone.
struct TickLog {
    std::mutex mutex;
    std::vector<boost::system::error_code> results;
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
};
typedef std::shared_ptr<TickLog> TickLogPtr;

TickLogPtr makeLog() {
    return std::make_shared<TickLog>();
}

kvi::NamedTimerHandler handler(TickLogPtr log, int stopAfter = 1 << 30) {
    return [log, stopAfter](const std::string&, const boost::system::error_code& ec) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->results.push_back(ec);
        if (ec) {
            ++log->failures;
            return false;
        }
        return ++log->successes < stopAfter;
    };
}

class NamedTimerTest : public ::testing::Test {
  protected:
    // A later event than the ticks due so far: a timer started now with a period of 50 ms
    // has ticked twice on the same strand (the first tick comes at once, the second after
    // any tick of a faster timer still running), and the strand has run what was queued.
    void witness(kvi::NamedTimerCollection& timers) {
        auto ticks = std::make_shared<std::atomic<int>>(0);
        timers.start("witness", 50, -1, false,
                     [ticks](const std::string&, const boost::system::error_code& ec) {
                         return !ec && ++*ticks < 2;
                     });
        ASSERT_TRUE(testsupport::waitFor([&] { return ticks->load() >= 2; }));
        timers.cancel("witness");
        ASSERT_TRUE(testsupport::drained(*strand));
    }

    testsupport::IoRunner runner;
    kvi::StrandPtr strand{new kvi::Strand(runner.io)};
};

// Start times against a collection "made" at a fixed time of day: the construction day
// stays today, and a time already past gives the construction instant.
TEST_F(NamedTimerTest, StartTimeConversion) {
    const Clock::time_point base = Clock::now();
    struct Case {
        nanoseconds madeAt;  // construction time since midnight
        int startTime;
        bool nextDay;
        nanoseconds expected;  // from base
    } cases[] = {
        {hours(8), 93000000, false, hours(1) + minutes(30)},
        {hours(10), 93000000, false, nanoseconds(0)},
        {hours(9) + minutes(30), 93000000, false, nanoseconds(0)},
        {hours(8), 93000000, true, hours(16) + hours(9) + minutes(30)},
        {hours(8), 0, true, hours(16)},
        {hours(8), 93000001, false, hours(1) + minutes(30) + milliseconds(1)},
        {hours(8), 235959999, false,
         hours(15) + minutes(59) + std::chrono::seconds(59) + milliseconds(999)},
        // No field is range-checked: 25:00 is an hour past the next midnight.
        {hours(8), 250000000, false, hours(17)},
        {nanoseconds(0), 1000, false, std::chrono::seconds(1)},
    };
    for (const Case& c : cases) {
        kvi::NamedTimerCollection timers(strand, base, c.madeAt);
        EXPECT_EQ(timers.getSteadyTimePoint(c.startTime, c.nextDay) - base, c.expected)
            << c.startTime << " made at " << c.madeAt.count();
    }
}

TEST_F(NamedTimerTest, TicksRepeatUntilTheHandlerDeclines) {
    kvi::NamedTimerCollection timers(strand);
    TickLogPtr log = makeLog();
    timers.start("a", 5, -1, false, handler(log, 3));
    ASSERT_TRUE(testsupport::waitFor([&] { return log->successes == 3; }));
    witness(timers);
    EXPECT_EQ(log->successes, 3);
    EXPECT_EQ(log->failures, 0);
}

// A first expiry in the past catches up period by period: the next expiries are the
// previous ones plus the period, not now plus the period.
TEST_F(NamedTimerTest, LateStartCatchesUpAtAFixedRate) {
    const Clock::time_point base = Clock::now() - milliseconds(60000);
    kvi::NamedTimerCollection timers(strand, base, hours(12));
    TickLogPtr log = makeLog();
    // 11:59:59.000 today is past: the first expiry is the construction instant, a minute
    // ago, and 600 expiries are due at once. Expiries counted from now would take 30 s
    // for 300 ticks; caught up, they take what 300 handlers take.
    timers.start("late", 100, 115959000, false, handler(log));
    ASSERT_TRUE(testsupport::waitFor([&] { return log->successes >= 300; }, milliseconds(25000)));
    timers.cancelAll();
}

TEST_F(NamedTimerTest, CancelEndsTheTimerWithOneAbortedCall) {
    kvi::NamedTimerCollection timers(strand);
    TickLogPtr log = makeLog();
    timers.start("b", 10000, -1, false, handler(log));
    ASSERT_TRUE(testsupport::waitFor([&] { return log->successes == 1; }));
    EXPECT_TRUE(timers.has("b"));
    timers.cancel("b");
    EXPECT_FALSE(timers.has("b"));
    ASSERT_TRUE(testsupport::waitFor([&] { return log->failures == 1; }));
    std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_EQ(log->results.back(), boost::asio::error::operation_aborted);
    EXPECT_EQ(log->successes, 1);
    timers.cancel("unknown");  // nothing happens
}

TEST_F(NamedTimerTest, RestartUnderTheSameNameReplacesTheTimer) {
    kvi::NamedTimerCollection timers(strand);
    TickLogPtr first = makeLog(), second = makeLog();
    timers.start("c", 60000, 235959999, true, handler(first));  // far away
    timers.start("c", 5, -1, false, handler(second, 2));
    ASSERT_TRUE(testsupport::waitFor([&] { return first->failures == 1; }));
    ASSERT_TRUE(testsupport::waitFor([&] { return second->successes == 2; }));
    EXPECT_EQ(first->successes, 0);
}

// A stop that meets a running tick must still end the timer: the tick sees the stop
// and does not re-arm, and no later success reaches the handler.
TEST_F(NamedTimerTest, CancelDuringATickStopsIt) {
    kvi::NamedTimerCollection timers(strand);
    std::atomic<int> ticks{0};
    timers.start("d", 1, -1, false,
                 [&](const std::string& name, const boost::system::error_code& ec) {
                     if (ec) {
                         return false;
                     }
                     if (++ticks == 3) {
                         timers.cancel(name);  // from inside the tick, on the strand
                     }
                     return true;
                 });
    ASSERT_TRUE(testsupport::waitFor([&] { return ticks == 3; }));
    witness(timers);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timers.has("d"));
}

TEST_F(NamedTimerTest, RefusesWhatWouldSpinOrHasNoHandler) {
    kvi::NamedTimerCollection timers(strand);
    TickLogPtr log = makeLog();
    timers.start("zero", 0, -1, false, handler(log));
    timers.start("negative", -5, -1, false, handler(log));
    timers.start("empty", 5, -1, false, kvi::NamedTimerHandler());
    EXPECT_FALSE(timers.has("zero"));
    EXPECT_FALSE(timers.has("negative"));
    EXPECT_FALSE(timers.has("empty"));
    witness(timers);
    std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_TRUE(log->results.empty());
}

TEST_F(NamedTimerTest, CancelAllEndsEveryTimer) {
    TickLogPtr log = makeLog();
    {
        kvi::NamedTimerCollection timers(strand);
        timers.start("x", 10000, -1, false, handler(log));
        timers.start("y", 10000, -1, false, handler(log));
        ASSERT_TRUE(testsupport::waitFor([&] { return log->successes == 2; }));
        timers.cancelAll();
        EXPECT_FALSE(timers.has("x"));
        ASSERT_TRUE(testsupport::waitFor([&] { return log->failures == 2; }));
    }
}

TEST_F(NamedTimerTest, OneShotDelay) {
    std::atomic<int> calls{0};
    boost::system::error_code seen = boost::asio::error::operation_aborted;
    kvi::async_wait_seconds(strand, 0, [&](const boost::system::error_code& ec) {
        seen = ec;
        ++calls;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return calls == 1; }));
    EXPECT_FALSE(seen);
    kvi::async_wait_seconds(kvi::StrandPtr(), 0,
                            [&](const boost::system::error_code&) { ++calls; });
    // A later delay of no time on a real strand: the refused one would have come first.
    std::atomic<bool> later{false};
    kvi::async_wait_seconds(strand, 0, [&](const boost::system::error_code&) { later = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return later.load(); }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
