// Timers of the host through the API object: the custom timer and named timers tick on the
// object's timer strand (not the callback strand), stop for good when stopped, a named
// timer started again under its name replaces the running one, and what cannot tick
// sensibly (a period of 0 or less, no name, no initialisation) is refused without harm.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Host : kvi::KvTraderApiCallback {
    kvi::KvTraderApiImplement* api = nullptr;
    std::mutex mutex;
    std::map<std::string, int> ticks;  // "" for the custom timer
    std::atomic<int> offStrand{0};
    std::atomic<int> onCallbackStrand{0};

    void note(const std::string& name) {
        kvi::StrandPtr timerStrand = api->m_pTimerCollection->getStrand();
        if (!timerStrand->running_in_this_thread()) {
            ++offStrand;
        }
        if (api->m_pCallbackStrand->running_in_this_thread()) {
            ++onCallbackStrand;
        }
        std::lock_guard<std::mutex> lock(mutex);
        ++ticks[name];
    }
    int count(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = ticks.find(name);
        return it != ticks.end() ? it->second : 0;
    }
    void onCustomTimer() override { note(""); }
    void onNamedTimer(const char* name) override { note(name); }
};

class ApiTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.reset(new testsupport::ApiSession(&host));
        ASSERT_TRUE(session->start()) << session->why();
        host.api = &session->api();
    }
    void TearDown() override { session.reset(); }

    // Every tick already queued on the timer strand has been delivered (a stopped timer
    // delivers none after its stop).
    void drainTimers() {
        ASSERT_TRUE(testsupport::drained(*session->api().m_pTimerCollection->getStrand()));
    }
    // A later event than the ticks due so far: a timer of the test's own, started now with
    // a period of 50 ms, has ticked twice on the same strand (the first tick comes at once,
    // the second 50 ms later, after any tick of a 5 ms timer still running).
    void witness() {
        auto ticks = std::make_shared<std::atomic<int>>(0);
        session->api().m_pTimerCollection->start(
            "witness", 50, -1, false,
            [ticks](const std::string&, const boost::system::error_code& error) {
                return !error && ++*ticks < 2;
            });
        ASSERT_TRUE(waitFor([&] { return ticks->load() >= 2; }));
        session->api().m_pTimerCollection->cancel("witness");
        drainTimers();
    }
    // Whether the count of `name` is still `expected` once a later tick has come.
    bool staysAt(const std::string& name, int expected) {
        witness();
        return host.count(name) == expected;
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

TEST_F(ApiTimerTest, CustomTimerTicksOnTheTimerStrandUntilStopped) {
    session->api().startTimer(5);
    ASSERT_TRUE(waitFor([&] { return host.count("") >= 3; }));
    EXPECT_TRUE(session->api().m_pTimerCollection->has("kvi_api_custom_timer"));
    session->api().stopTimer();
    EXPECT_FALSE(session->api().m_pTimerCollection->has("kvi_api_custom_timer"));
    // A tick already under way may still land; after that nothing more comes.
    drainTimers();
    const int stopped = host.count("");
    EXPECT_TRUE(staysAt("", stopped));
    EXPECT_EQ(host.offStrand.load(), 0);
    EXPECT_EQ(host.onCallbackStrand.load(), 0);
}

TEST_F(ApiTimerTest, NamedTimersTickUnderTheirNamesAndStopOneByOne) {
    session->api().startNamedTimer("a", 5, -1, false);
    session->api().startNamedTimer("b", 5, -1, false);
    ASSERT_TRUE(waitFor([&] { return host.count("a") >= 2 && host.count("b") >= 2; }));
    session->api().stopNamedTimer("a");
    drainTimers();
    const int a = host.count("a");
    const int b = host.count("b");
    EXPECT_TRUE(staysAt("a", a));
    EXPECT_TRUE(waitFor([&] { return host.count("b") > b; }));  // the other one runs on
    // Stopping a name no timer has changes nothing.
    session->api().stopNamedTimer("nobody");
    EXPECT_TRUE(session->api().m_pTimerCollection->has("b"));
    EXPECT_EQ(host.offStrand.load(), 0);
    EXPECT_EQ(host.onCallbackStrand.load(), 0);
}

TEST_F(ApiTimerTest, StartingANamedTimerAgainReplacesIt) {
    session->api().startNamedTimer("r", 5, -1, false);
    ASSERT_TRUE(waitFor([&] { return host.count("r") >= 2; }));
    // The new timer ticks once, 1 ms after its start, then only after its long period.
    session->api().startNamedTimer("r", 3600000, -1, false);
    witness();  // the new timer's first tick was due before
    const int after = host.count("r");
    EXPECT_TRUE(staysAt("r", after));
    EXPECT_TRUE(session->api().m_pTimerCollection->has("r"));
    // The host's timer of the custom timer's name is the custom timer.
    session->api().startNamedTimer("kvi_api_custom_timer", 5, -1, false);
    ASSERT_TRUE(waitFor([&] { return host.count("kvi_api_custom_timer") >= 1; }));
    session->api().stopTimer();
    EXPECT_FALSE(session->api().m_pTimerCollection->has("kvi_api_custom_timer"));
}

TEST_F(ApiTimerTest, AStartTimeOnTheNextDayDoesNotTickNow) {
    session->api().startNamedTimer("tomorrow", 5, 0, true);
    EXPECT_TRUE(session->api().m_pTimerCollection->has("tomorrow"));
    EXPECT_TRUE(staysAt("tomorrow", 0));
}

TEST_F(ApiTimerTest, PeriodsOfZeroOrLessAndNullNamesAreRefused) {
    session->api().startTimer(0);
    session->api().startTimer(-10);
    session->api().startNamedTimer("z", 0, -1, false);
    session->api().startNamedTimer("n", -1, -1, false);
    session->api().startNamedTimer(nullptr, 5, -1, false);
    session->api().stopNamedTimer(nullptr);
    EXPECT_FALSE(session->api().m_pTimerCollection->has("kvi_api_custom_timer"));
    EXPECT_FALSE(session->api().m_pTimerCollection->has("z"));
    EXPECT_FALSE(session->api().m_pTimerCollection->has("n"));
    EXPECT_TRUE(staysAt("", 0));
    EXPECT_EQ(host.count("z"), 0);
}

TEST_F(ApiTimerTest, WithoutACallbackTheTimerStopsAtItsFirstTick) {
    session->api().setCallback(nullptr);
    session->api().startNamedTimer("q", 5, -1, false);
    witness();  // the first tick of "q" was due before, and found no callback
    session->api().setCallback(&host);
    EXPECT_TRUE(staysAt("q", 0));
}

TEST_F(ApiTimerTest, DestroyEndsTheTimers) {
    session->api().startTimer(2);
    ASSERT_TRUE(waitFor([&] { return host.count("") >= 1; }));
    session->destroy();
    const int ended = host.count("");
    // destroy drained the timer strand; the server seeing the connection go comes later.
    EXPECT_TRUE(waitFor([&] { return session->server().connectionCount() == 0; }));
    EXPECT_EQ(host.count(""), ended);
}

TEST(ApiTimerBeforeInit, TimerCallsBeforeInitialisationAreRefused) {
    Host host;
    std::unique_ptr<kvi::KvTraderApiImplement> api(dynamic_cast<kvi::KvTraderApiImplement*>(
        kvi::KvTraderApi::createKvTraderApi("127.0.0.1:1")));
    ASSERT_NE(api, nullptr);
    api->setCallback(&host);
    api->startTimer(5);
    api->startNamedTimer("x", 5, -1, false);
    api->stopNamedTimer("x");
    api->stopTimer();
    EXPECT_EQ(api->m_pTimerCollection, nullptr);
    EXPECT_EQ(host.count(""), 0);
}

}  // namespace
