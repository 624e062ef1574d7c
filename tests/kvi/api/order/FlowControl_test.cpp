// The order flow control: the sliding window on its own (one row per case, moments and
// answers written out by hand), the window of an API object under many threads, and the
// limit that the server's configuration sets at login.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/FlowControl.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

namespace {

using kvi::FlowControl;

struct Step {
    long long now;  // microseconds
    bool admitted;
};

struct WindowCase {
    const char* name;
    long long window;
    long long maxOrders;
    std::vector<Step> steps;
    size_t countedAfter;
};

TEST(FlowControlWindow, TableOfCases) {
    const std::vector<WindowCase> cases = {
        {"three in 1000 us, the fourth refused",
         1000,
         3,
         {{0, true}, {10, true}, {20, true}, {30, false}},
         3},
        {"an entry exactly one window old still counts", 1000, 1, {{0, true}, {1000, false}}, 1},
        {"one microsecond later it is dropped", 1000, 1, {{0, true}, {1001, true}}, 1},
        {"a refusal is not recorded",
         1000,
         1,
         {{0, true}, {500, false}, {1001, true}, {1500, false}},
         1},
        {"limit 0 refuses every order", 1000, 0, {{0, false}, {5000, false}}, 0},
        {"a negative limit admits every order",
         1000,
         -1,
         {{0, true}, {0, true}, {1, true}, {2, true}},
         4},
        {"window 0 counts the same microsecond only", 0, 1, {{7, true}, {7, false}, {8, true}}, 1},
        {"window 0 with two per microsecond",
         0,
         2,
         {{7, true}, {7, true}, {7, false}, {8, true}},
         1},
        {"the oldest leaves first",
         100,
         2,
         {{0, true}, {60, true}, {100, false}, {101, true}, {160, false}, {161, true}},
         2},
        {"default limit of the configuration", 30000000, 100000, {{0, true}}, 1},
    };
    for (const WindowCase& c : cases) {
        FlowControl window;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(window.admitAt(c.steps[i].now, c.window, c.maxOrders), c.steps[i].admitted)
                << c.name << ", step " << i;
        }
        EXPECT_EQ(window.size(), c.countedAfter) << c.name;
    }
}

TEST(FlowControlWindow, HundredThousandInThirtySecondsThenOneMore) {
    FlowControl window;
    const long long w = 30000LL * 1000;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(window.admitAt(i, w, 100000)) << i;
    }
    EXPECT_FALSE(window.admitAt(29999999, w, 100000));
    EXPECT_FALSE(window.admitAt(30000000, w, 100000));  // the first is exactly 30 s old
    EXPECT_TRUE(window.admitAt(30000001, w, 100000));
    EXPECT_EQ(window.size(), 100000u);
}

TEST(FlowControlWindow, WindowsBeyondThirtyTwoBitsOfMicroseconds) {
    // 3000000 ms is 3e9 us: more than a 32-bit window holds.
    FlowControl window;
    const long long w = 3000000LL * 1000;
    EXPECT_TRUE(window.admitAt(0, w, 1));
    EXPECT_FALSE(window.admitAt(2999999999LL, w, 1));
    EXPECT_TRUE(window.admitAt(3000000001LL, w, 1));
}

// Every thread remembers the moment its last admission was given: the clock is read under
// the object's lock, once per call.
thread_local long long t_lastMoment = 0;

TEST(FlowControlApi, ManyThreadsNeverExceedTheLimitInAnyWindow) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    const long long window = 50;  // microseconds of the fake clock
    const int limit = 7;
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
        api.m_nMaxOrderNum = limit;
        api.m_nFlowWindowMicroSec = window;
    }
    std::atomic<long long> ticks{0};
    api.setFlowControlClock([&ticks]() {
        t_lastMoment = ticks.fetch_add(1);
        return t_lastMoment;
    });
    const int threads = 8;
    const int calls = 2000;
    std::mutex mutex;
    std::vector<long long> admitted;
    std::vector<long long> refused;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&]() {
            std::vector<long long> mine;
            std::vector<long long> no;
            for (int i = 0; i < calls; ++i) {
                if (api.checkFlowControl(false)) {
                    mine.push_back(t_lastMoment);
                } else {
                    no.push_back(t_lastMoment);
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            admitted.insert(admitted.end(), mine.begin(), mine.end());
            refused.insert(refused.end(), no.begin(), no.end());
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    ASSERT_EQ(admitted.size() + refused.size(), static_cast<size_t>(threads * calls));
    std::sort(admitted.begin(), admitted.end());
    // No limit + 1 admissions within one window...
    for (size_t i = 0; i + limit < admitted.size(); ++i) {
        ASSERT_GT(admitted[i + limit] - admitted[i], window) << "at " << admitted[i];
    }
    // ... and every refusal had the window full.
    for (long long moment : refused) {
        const auto from = std::lower_bound(admitted.begin(), admitted.end(), moment - window);
        const auto to = std::lower_bound(admitted.begin(), admitted.end(), moment);
        ASSERT_EQ(to - from, limit) << "refused at " << moment;
    }
    // 16000 calls, one per tick: 7 per 51 ticks.
    EXPECT_GT(admitted.size(), 2000u);
}

TEST(FlowControlApi, StrategyQueueIsSeparate) {
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
        api.m_nMaxOrderNum = 1;
        api.m_nFlowWindowMicroSec = 1000000000LL;
    }
    EXPECT_TRUE(api.checkFlowControl(false));
    EXPECT_FALSE(api.checkFlowControl(false));
    EXPECT_TRUE(api.checkFlowControl(true));
    EXPECT_FALSE(api.checkFlowControl(true));
}

// ------------------------------------------------------------------ through order()

struct OrderHost : kvi::KvTraderApiCallback {
    std::mutex mutex;
    std::vector<int> requestIds;
    std::vector<int> orderIds;
    std::vector<int> errorIds;
    std::vector<std::string> errorTexts;
    void onOrder(int nRequestId, int orderId, const char*, const kvi::KvError& error) override {
        std::lock_guard<std::mutex> lock(mutex);
        requestIds.push_back(nRequestId);
        orderIds.push_back(orderId);
        errorIds.push_back(error.errorID());
        errorTexts.push_back(error.errorMsg());
    }
    size_t answers() {
        std::lock_guard<std::mutex> lock(mutex);
        return orderIds.size();
    }
};

kvi::COrdinaryOrder stockBuy() {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.0;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    return o;
}

std::string settingsWithFlowControl(const std::string& section) {
    return testsupport::defaultApiSettings() + section;
}

TEST(FlowControlApi, ConcurrentValidOrdersBeyondTheLimitNeverReachTheServer) {
    OrderHost host;
    // With flow control on in the file the login asks the server for no settings, so the
    // limit set below stays as it is.
    testsupport::ApiSession session(&host, sim::defaultSimData(),
                                    settingsWithFlowControl("[flowControl]\nuseFlowControl = 1\n"));
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    EXPECT_EQ(session.server().requestCount("queryServerConfig"), 0);
    const int limit = 5;
    // Far longer than the calls take, even slowed down by a sanitizer: every call falls
    // inside one window, and nothing waits for it to pass.
    const std::chrono::seconds window(20);
    {
        std::lock_guard<std::recursive_mutex> lock(session.api().m_orderMapsMutex);
        session.api().m_nMaxOrderNum = limit;
        session.api().m_nFlowWindowMicroSec =
            std::chrono::duration_cast<std::chrono::microseconds>(window).count();
    }
    const int threads = 8;
    const int perThread = 5;
    const kvi::COrdinaryOrder order = stockBuy();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t]() {
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < perThread; ++i) {
                session.api().order(&order, t * 100 + i, "");
            }
        });
    }
    while (ready.load() < threads) {
        std::this_thread::yield();
    }
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& t : pool) {
        t.join();
    }
    ASSERT_LT(std::chrono::steady_clock::now() - start, window);

    const size_t calls = static_cast<size_t>(threads * perThread);
    ASSERT_TRUE(testsupport::waitFor([&host, calls]() { return host.answers() == calls; }));
    EXPECT_EQ(session.server().requestCount("createCommand"), limit);
    std::lock_guard<std::mutex> lock(host.mutex);
    std::set<int> requests(host.requestIds.begin(), host.requestIds.end());
    EXPECT_EQ(requests.size(), calls);  // one answer per call
    std::set<int> placed;
    for (size_t i = 0; i < host.errorIds.size(); ++i) {
        if (host.errorIds[i] == 0) {
            placed.insert(host.orderIds[i]);
        } else {
            EXPECT_EQ(host.errorIds[i], 300000) << host.requestIds[i];
            EXPECT_EQ(host.errorTexts[i], "下单频率过高超过流速限制") << host.requestIds[i];
            EXPECT_EQ(host.orderIds[i], -1) << host.requestIds[i];
        }
    }
    EXPECT_EQ(placed, (std::set<int>{1001, 1002, 1003, 1004, 1005}));
}

TEST(FlowControlApi, ServerConfigurationReplacesTheFileValues) {
    OrderHost host;
    sim::SimData data = sim::defaultSimData();
    data.maxNum = 2;
    data.stockDurationMilliSec = 60000;
    testsupport::ApiSession session(&host, data);  // the file leaves flow control off
    ASSERT_TRUE(session.start()) << session.why();
    EXPECT_FALSE(session.api().useFlowControl());
    ASSERT_EQ(session.login().errorID(), 0);
    ASSERT_TRUE(testsupport::waitFor([&session]() { return session.api().useFlowControl(); }));
    EXPECT_EQ(session.api().maxOrderNum(), 2);
    EXPECT_EQ(session.api().flowWindowMicroSec(), 60000000LL);
    const kvi::COrdinaryOrder order = stockBuy();
    for (int i = 0; i < 3; ++i) {
        session.api().order(&order, i + 1, "");
    }
    ASSERT_TRUE(testsupport::waitFor([&host]() { return host.answers() == 3; }));
    EXPECT_EQ(session.server().requestCount("createCommand"), 2);
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(std::count(host.errorIds.begin(), host.errorIds.end(), 300000), 1);
    EXPECT_EQ(std::count(host.errorIds.begin(), host.errorIds.end(), 0), 2);
}

TEST(FlowControlApi, ServerWindowOfZeroLeavesTheSwitchAlone) {
    OrderHost host;
    sim::SimData data = sim::defaultSimData();
    data.maxNum = 9;
    data.stockDurationMilliSec = 0;
    testsupport::ApiSession session(&host, data);
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    ASSERT_TRUE(testsupport::waitFor([&session]() { return session.api().maxOrderNum() == 9; }));
    EXPECT_FALSE(session.api().useFlowControl());
    EXPECT_EQ(session.api().flowWindowMicroSec(), 0);
}

}  // namespace
