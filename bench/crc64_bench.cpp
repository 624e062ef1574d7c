// CRC-64 throughput over buffers of the sizes the library meets: short key texts, typical
// frames and large payloads.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "utils/commonFunc.h"

namespace {

void BM_Crc64(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    uint64_t crc = 0;
    for (auto _ : state) {
        crc = crc64(crc, data.data(), data.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

BENCHMARK(BM_Crc64)->Arg(16)->Arg(256)->Arg(64 * 1024);

}  // namespace
