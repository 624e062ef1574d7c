// Throughput of the compression front-ends on JSON-like payloads of 4 KiB and
// 1 MiB, in plain bytes per second for both directions, and of the frame
// checksum.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "utils/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Quote rows like the ones the transport carries: repeated keys, varying numbers.
Bytes jsonRows(std::size_t size) {
    std::string text = "[";
    std::uint32_t x = 2463534242u;
    for (int i = 0; text.size() < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        text += "{\"code\":\"60" + std::to_string(1000 + x % 3000) +
                "\",\"market\":\"SH\",\"name\":\"stock" + std::to_string(x % 500) +
                "\",\"price\":" + std::to_string(5 + x % 90) + "." + std::to_string(x % 100) +
                ",\"volume\":" + std::to_string(x % 1000000) +
                ",\"time\":" + std::to_string(93000000 + i * 37) + ",\"side\":\"" +
                (x & 1 ? "buy" : "sell") + "\"},";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

enum Codec { Zlib, ZlibReuse, Lzma, Zstd, ZstdReuse, Brotli };

bool compressWith(Codec codec, Bytes& in, Bytes& out) {
    utils::ICompress::m_bCompressResue = codec == ZlibReuse || codec == ZstdReuse;
    switch (codec) {
        case Zlib:
        case ZlibReuse:
            return utils::zlibCompress(in.data(), in.size(), out, 12);
        case Lzma:
            return utils::LzmaComp(in.data(), in.size(), out, 12);
        case Zstd:
        case ZstdReuse:
            return utils::zstdComp(in.data(), in.size(), out, 12);
        case Brotli:
            return utils::BrotliComp(in.data(), in.size(), out, 12);
    }
    return false;
}

void BM_Compress(benchmark::State& state, Codec codec) {
    Bytes in = jsonRows(static_cast<std::size_t>(state.range(0)));
    Bytes out;
    for (auto _ : state) {
        if (!compressWith(codec, in, out)) {
            state.SkipWithError("compression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    utils::ICompress::m_bCompressResue = false;
    state.counters["ratio"] = static_cast<double>(in.size()) / static_cast<double>(out.size() - 12);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.size()));
}

void BM_Decompress(benchmark::State& state, Codec codec) {
    Bytes in = jsonRows(static_cast<std::size_t>(state.range(0)));
    Bytes packed;
    if (!compressWith(codec, in, packed)) {
        state.SkipWithError("compression failed");
        return;
    }
    utils::ICompress::m_bCompressResue = false;
    // The transport decompresses a payload that starts at offset 0.
    Bytes frame(packed.begin() + 12, packed.end());
    utils::DecompressZlib zlibReader;
    utils::DecompressZstd zstdReader;
    Bytes out;
    std::string error;
    for (auto _ : state) {
        bool ok = false;
        switch (codec) {
            case Zlib:
                ok = utils::zlibDecompress(frame.data(), frame.size(), out, 0);
                break;
            case ZlibReuse:
                ok = zlibReader.decompress(frame.data(), frame.size(), out);
                break;
            case Lzma:
                ok = utils::LzmaDecomp(frame.data(), frame.size(), out, 0);
                break;
            case Zstd:
                ok = utils::zstdDecomp(frame.data(), frame.size(), out, error, 0);
                break;
            case ZstdReuse:
                ok = zstdReader.decompress(frame.data(), frame.size(), out);
                break;
            case Brotli:
                ok = utils::BrotliDecomp(frame.data(), frame.size(), out, 0);
                break;
        }
        if (!ok || out.size() != in.size()) {
            state.SkipWithError("decompression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.size()));
}

void BM_GenerateCRC(benchmark::State& state) {
    Bytes in = jsonRows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(utils::generateCRC(in.data(), static_cast<int>(in.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.size()));
}

void BM_EncodeBase64(benchmark::State& state) {
    Bytes in = jsonRows(static_cast<std::size_t>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        utils::encodeBase64(in.data(), in.size(), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(in.size()));
}

constexpr std::int64_t kSmall = 4 << 10;
constexpr std::int64_t kLarge = 1 << 20;

BENCHMARK_CAPTURE(BM_Compress, zlib, Zlib)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Compress, zlib_reuse, ZlibReuse)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Compress, lzma, Lzma)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, zstd, Zstd)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Compress, zstd_reuse, ZstdReuse)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Compress, brotli, Brotli)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, zlib, Zlib)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Decompress, zlib_reuse, ZlibReuse)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Decompress, lzma, Lzma)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Decompress, zstd, Zstd)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Decompress, zstd_reuse, ZstdReuse)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(BM_Decompress, brotli, Brotli)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_GenerateCRC)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_EncodeBase64)->Arg(kSmall)->Arg(kLarge);

}  // namespace
