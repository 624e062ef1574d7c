#include "utils/Singleton.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Counted {
    static std::atomic<int> constructed;
    Counted() {
        ++constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};
std::atomic<int> Counted::constructed{0};

struct FailsOnce {
    static int attempts;
    FailsOnce() {
        if (attempts++ == 0) {
            throw std::runtime_error("first construction fails");
        }
    }
};
int FailsOnce::attempts = 0;

struct Manual {
    int id;
};

TEST(CSingletonT, ConcurrentFirstCallsShareOneObject) {
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&seen, i] { seen[i] = utils::CSingletonT<Counted>::instance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(Counted::constructed.load(), 1);
    for (auto* p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
}

TEST(CSingletonT, ThrowingConstructorIsRetriedByNextCall) {
    EXPECT_THROW(utils::CSingletonT<FailsOnce>::instance(), std::runtime_error);
    FailsOnce* p = utils::CSingletonT<FailsOnce>::instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, utils::CSingletonT<FailsOnce>::instance());
    utils::CSingletonT<FailsOnce>::release();
    utils::CSingletonT<FailsOnce>::release();  // nothing left: no effect
}

TEST(CManualSingletonT, FirstObjectWins) {
    EXPECT_EQ(utils::CManualSingletonT<Manual>::instance(), nullptr);
    auto* first = new Manual{1};
    Manual second{2};
    utils::CManualSingletonT<Manual>::initInstance(first);
    utils::CManualSingletonT<Manual>::initInstance(&second);
    EXPECT_EQ(utils::CManualSingletonT<Manual>::instance(), first);
    utils::CManualSingletonT<Manual>::release();
    EXPECT_EQ(utils::CManualSingletonT<Manual>::instance(), nullptr);
}

TEST(MapFunctions, RemoveTellsWhetherTheKeyWasThere) {
    boost::unordered_map<long long, std::string> m{{1, "a"}, {2, "b"}};
    EXPECT_FALSE(utils::remove(m, 3LL));
    EXPECT_EQ(m.size(), 2u);
    EXPECT_TRUE(utils::remove(m, 1LL));
    EXPECT_FALSE(utils::remove(m, 1LL));
    EXPECT_EQ(m.size(), 1u);
}

TEST(MapFunctions, ValuesComeInKeyOrder) {
    std::map<int, std::string> m{{3, "c"}, {-1, "a"}, {2, "b"}};
    EXPECT_EQ(utils::values(m), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(utils::values(std::map<int, int>{}).empty());
}

}  // namespace
