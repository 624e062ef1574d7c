// Security-type questions: answered from the warm cache, and by the classifier.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "utils/Singleton.h"
#include "utils/StockType.h"
#include "utils/StockTypeCache.h"
#include "utils/StockTypeCenter.h"

namespace {

using qzservice::StockTypeCacheCenter;

const char* const kConfig =
    "[baseTypes]\n"
    "shA=60****|68****|90****,SH,101\n"
    "shB=900***,SH,100002\n"
    "etf=51****|56****|58****,SH,100013\n"
    "fund=50****|51****|52****,SH,100004\n"
    "cb=11****|13****,SH,135\n"
    "repo=204***,SH,100020\n"
    "[extraTypes]\n"
    "stock=shA|shB|(etf&!fund),100003\n";

// One centre and one warm cache for every benchmark.
StockTypeCacheCenter* warmCache() {
    static StockTypeCacheCenter* cache = [] {
        auto* center = utils::CSingletonT<qzservice::StockTypeCenter>::instance();
        center->init(kConfig);
        std::vector<StockTypeCacheCenter::StockInfo> list;
        for (int i = 0; i < 2000; ++i) {
            list.emplace_back("SH", std::to_string(600000 + i), "");
        }
        auto* c = utils::CSingletonT<StockTypeCacheCenter>::instance();
        c->init(list);
        while (!c->isReady()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return c;
    }();
    return cache;
}

void BM_CachedIsStockB(benchmark::State& state) {
    StockTypeCacheCenter* cache = warmCache();
    const std::string market = "SH";
    const std::string code = "600123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache->getTypeStockCache(market, code).isStockB());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedIsStockB)->ThreadRange(1, 8);

void BM_ClassifierIsStockB(benchmark::State& state) {
    warmCache();
    const std::string code = "600123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(isStockB("SH", code));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifierIsStockB)->ThreadRange(1, 8);

void BM_ClassifierExtraType(benchmark::State& state) {
    warmCache();
    const std::string code = "600123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(isStock("SH", code));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifierExtraType);

void BM_PricePrecisionWarmCache(benchmark::State& state) {
    warmCache();
    const std::string market = "SH";
    const std::string code = "600123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(getPricePrecision(market, code));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PricePrecisionWarmCache);

void BM_IsStockMarketText(benchmark::State& state) {
    const std::string market = "SZ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(isStockMarket(market));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsStockMarketText);

}  // namespace
