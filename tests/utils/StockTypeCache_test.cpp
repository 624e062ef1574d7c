#include "utils/StockTypeCache.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "utils/Singleton.h"
#include "utils/StockType.h"
#include "utils/StockTypeCenter.h"

namespace {

using qzservice::StockTypeCache;
using qzservice::StockTypeCacheCenter;
using Info = StockTypeCacheCenter::StockInfo;

qzservice::StockTypeCenter* center() {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance();
}

const char* const kConfig =
    "[baseTypes]\n"
    "shA=60****,SH,101\n"
    "stockA=60****|00****,SH,100001\n"
    "szA=00****,SZ,10001\n"
    "ipo=73****,SH,100025\n"
    "sub=73****,SH,107\n"
    "fixed=511***,SH,155\n"
    "mf=511***,SH,158\n"
    "szmf=159***,SZ,10037\n"
    "startup=300***,SZ,10006\n"
    "repo=204***,SH,126\n"
    "repo2=204***,SH,100020\n"
    "tran=6*****,SH,100028\n"
    "notran=600001,SH,300\n"
    "split=00000,SH6,100003\n";

bool waitReady(const StockTypeCacheCenter& cache) {
    return testsupport::waitFor([&] { return cache.isReady(); });
}

class StockTypeCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        utils::CSingletonT<qzservice::StockTypeCenter>::release();
        center()->setFatalPause(0);
        center()->init(kConfig);
    }
    void TearDown() override { utils::CSingletonT<qzservice::StockTypeCenter>::release(); }
};

TEST_F(StockTypeCacheTest, ViewsBeforeReadinessAskTheClassifier) {
    StockTypeCacheCenter cache;
    StockTypeCache view = cache.getTypeStockCache("SH", "600000");
    EXPECT_FALSE(view.isCached());
    EXPECT_TRUE(view.isShanghaiStockA());
    EXPECT_TRUE(view.isStockA());
    EXPECT_FALSE(view.isShenzhenStockA());
    EXPECT_TRUE(StockTypeCache("SZ", "000001").isShenzhenStockA());
    EXPECT_FALSE(StockTypeCache("sz", "000001").isShenzhenStockA());
}

TEST_F(StockTypeCacheTest, ReadyCacheAnswersFromItsTable) {
    StockTypeCacheCenter cache;
    StockTypeCache early = cache.getTypeStockCache("SH", "600000");
    cache.init({Info("SH", "600000", ""), Info("SZ", "000001", "x"), Info("SH", "730001", ""),
                Info("SH", "511990", ""), Info("SZ", "159001", ""), Info("SH", "300001", ""),
                Info("SH", "600001", ""), Info("SH", "204001", "")});
    ASSERT_TRUE(waitReady(cache));

    StockTypeCache view = cache.getTypeStockCache("SH", "600000");
    EXPECT_TRUE(view.isCached());
    EXPECT_TRUE(view.isShanghaiStockA());
    EXPECT_TRUE(view.isStockA());
    EXPECT_FALSE(view.isShenzhenStockA());
    EXPECT_TRUE(view.isTranableStock());
    EXPECT_FALSE(cache.getTypeStockCache("SH", "600001").isTranableStock());
    EXPECT_TRUE(cache.getTypeStockCache("SZ", "000001").isShenzhenStockA());

    // A view made before readiness keeps asking the classifier.
    EXPECT_FALSE(early.isCached());
    EXPECT_TRUE(early.isShanghaiStockA());

    // An instrument outside the list answers false, even where the classifier would not.
    StockTypeCache stranger = cache.getTypeStockCache("SH", "600002");
    EXPECT_TRUE(center()->isTypedStock(101, "SH", "600002"));
    EXPECT_FALSE(stranger.isShanghaiStockA());
    EXPECT_FALSE(stranger.isStockA());
    EXPECT_FALSE(view.isTypedStock(123456));
}

TEST_F(StockTypeCacheTest, StoredAnswersAreThoseOfThePredicates) {
    StockTypeCacheCenter cache;
    cache.init({Info("SH", "730001", ""), Info("SH", "511990", ""), Info("SZ", "159001", ""),
                Info("SH", "300001", ""), Info("SH", "204001", "")});
    ASSERT_TRUE(waitReady(cache));
    // 100025 is asked by both isShanghaiSubscribe and isShanghaiIPO.
    StockTypeCache ipo = cache.getTypeStockCache("SH", "730001");
    EXPECT_TRUE(ipo.isShanghaiIPO());
    EXPECT_EQ(ipo.isShanghaiIPO(), ipo.isShanghaiSubscribe());
    StockTypeCache fixed = cache.getTypeStockCache("SH", "511990");
    EXPECT_TRUE(fixed.isFixedIncomeETF());
    EXPECT_EQ(fixed.isFixedIncomeETF(), fixed.isShanghaiFixedIncomeETF());
    EXPECT_TRUE(fixed.isTransactionMonetaryFund());
    // isTransactionMonetaryFund asks 158 or 10037; its answer is stored under 158.
    EXPECT_FALSE(center()->isTypedStock(158, "SZ", "159001"));
    EXPECT_TRUE(cache.getTypeStockCache("SZ", "159001").isTransactionMonetaryFund());
    // isShenzhenStartup ignores the market it is given.
    EXPECT_TRUE(cache.getTypeStockCache("SH", "300001").isShenzhenStartup());
    EXPECT_TRUE(cache.getTypeStockCache("SH", "204001").isShanghaiGovernmentLoanRepurchase());
}

TEST_F(StockTypeCacheTest, KeysOfDifferentInstrumentsNeverMeet) {
    EXPECT_NE(StockTypeCacheCenter::makeKey("SH", "600000"),
              StockTypeCacheCenter::makeKey("SH6", "00000"));
    StockTypeCacheCenter cache;
    cache.init({Info("SH", "600000", ""), Info("SH6", "00000", "")});
    ASSERT_TRUE(waitReady(cache));
    EXPECT_TRUE(cache.getTypeStockCache("SH", "600000").isShanghaiStockA());
    EXPECT_FALSE(cache.getTypeStockCache("SH", "600000").isStock());
    EXPECT_FALSE(cache.getTypeStockCache("SH6", "00000").isShanghaiStockA());
    EXPECT_TRUE(cache.getTypeStockCache("SH6", "00000").isStock());
}

TEST_F(StockTypeCacheTest, SecondInitIsRefused) {
    StockTypeCacheCenter cache;
    cache.init({Info("SH", "600000", "")});
    cache.init({Info("SZ", "000001", "")});
    ASSERT_TRUE(waitReady(cache));
    EXPECT_TRUE(cache.getTypeStockCache("SH", "600000").isStockA());
    EXPECT_FALSE(cache.getTypeStockCache("SZ", "000001").isShenzhenStockA());
}

TEST_F(StockTypeCacheTest, MemoryUsage) {
    StockTypeCacheCenter cache;
    const long long empty = cache.memoryUsage();
    EXPECT_EQ(0, empty % 16);
    EXPECT_GE(empty, 16 * 16);
    cache.init({Info("SH", "600000", ""), Info("SZ", "000001", "")});
    ASSERT_TRUE(waitReady(cache));
    const long long used = cache.memoryUsage();
    // Two instruments of 40 bytes, each counted at the size of a 120-entry type map.
    EXPECT_GE(used, empty + 2 * (40 + 24 * 120 + 16 * 120));
}

TEST_F(StockTypeCacheTest, ReadersWhileTheWorkerBuilds) {
    StockTypeCacheCenter cache;
    std::vector<Info> list;
    for (int i = 0; i < 300; ++i) {
        list.emplace_back("SH", std::to_string(600000 + i), "");
    }
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&cache, &stop, &wrong, t] {
            int i = 0;
            while (!stop.load()) {
                const std::string code = std::to_string(600000 + (i++ * 7 + t) % 300);
                if (!cache.getTypeStockCache("SH", code).isShanghaiStockA()) {
                    ++wrong;
                }
                if (cache.getTypeStockCache("SZ", code).isShanghaiStockA()) {
                    ++wrong;
                }
            }
        });
    }
    cache.init(list);
    const bool ready = waitReady(cache);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    for (auto& r : readers) {
        r.join();
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(0, wrong.load());
}

TEST_F(StockTypeCacheTest, DestroyingWaitsForTheWorker) {
    std::vector<Info> list;
    for (int i = 0; i < 200; ++i) {
        list.emplace_back("SZ", std::to_string(i), "");
    }
    {
        StockTypeCacheCenter cache;
        cache.init(list);
    }
    SUCCEED();
}

TEST_F(StockTypeCacheTest, PriceTickUsesTheProcessCache) {
    utils::CSingletonT<StockTypeCacheCenter>::release();
    StockTypeCacheCenter* cache = utils::CSingletonT<StockTypeCacheCenter>::instance();
    EXPECT_DOUBLE_EQ(0.005, getPricePrecision("SH", "204001"));
    cache->init({Info("SH", "600000", "")});
    ASSERT_TRUE(waitReady(*cache));
    // 204001 is not in the cache now: nothing marks it as a repurchase.
    EXPECT_DOUBLE_EQ(0.01, getPricePrecision("SH", "204001"));
    utils::CSingletonT<StockTypeCacheCenter>::release();
}

}  // namespace
