// What one frame costs the frame writer, beside the floor for the same work:
//   BM_FrameCompress: finishPackage with a compression code (1 zlib, 3 LZMA, 5 zstd)
//     on a fresh frame of 200 bytes or 1 MiB, with the process-wide reuse switch off
//     (the default, and what samples/traderApi.ini ships) or on.
//   BM_BrotliFront: the Brotli front-end (not used by the frame writer).
//   BM_LibraryReused: the same library's compression of the same bytes on a context
//     kept from the previous call (zlib deflateReset, zstd ZSTD_compressCCtx, the LZMA
//     SDK's encoder handle; Brotli has no reusable one-shot context, so its floor is
//     BrotliEncoderCompress itself).
//   BM_FrameCrc: finishPackage without compression, with and without the CRC-32
//     trailer, plus the receiver's check of it.
//   BM_Crc32: the checksum alone, in bytes per second.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <LzmaEnc.h>
#include <benchmark/benchmark.h>
#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include "libs/base/src/net/NetPackage.h"
#include "utils/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Rows like those the transport carries: repeated keys, varying numbers.
Bytes jsonRows(std::size_t size) {
    std::string text = "[";
    std::uint32_t x = 2463534242u;
    for (int i = 0; text.size() < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        text += "{\"code\":\"60" + std::to_string(1000 + x % 3000) +
                "\",\"market\":\"SH\",\"price\":" + std::to_string(5 + x % 90) + "." +
                std::to_string(x % 100) + ",\"volume\":" + std::to_string(x % 1000000) +
                ",\"side\":\"" + (x & 1 ? "buy" : "sell") + "\"},";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

void setBytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

// Args: code, payload size, reuse switch.
void BM_FrameCompress(benchmark::State& state) {
    const auto code = static_cast<unsigned char>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    const bool old = utils::ICompress::m_bCompressResue;
    utils::ICompress::m_bCompressResue = state.range(2) != 0;
    const Bytes payload = jsonRows(size);
    Bytes frame;
    for (auto _ : state) {
        frame.resize(net::NET_HEADER_SIZE + size);
        std::memcpy(frame.data() + net::NET_HEADER_SIZE, payload.data(), size);
        if (net::finishPackage(frame, net::PACKAGE_RPC, 1, code, false) != code) {
            state.SkipWithError("the frame went out uncompressed");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    utils::ICompress::m_bCompressResue = old;
    setBytes(state, size);
}

void BM_BrotliFront(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const Bytes payload = jsonRows(size);
    Bytes in = payload;
    Bytes out;
    for (auto _ : state) {
        if (!utils::BrotliComp(in.data(), in.size(), out, net::NET_HEADER_SIZE)) {
            state.SkipWithError("compression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, size);
}

ISzAlloc g_alloc = {[](void*, size_t n) { return n ? std::malloc(n) : nullptr; },
                    [](void*, void* a) { std::free(a); }};

// Args: code (1 zlib, 3 LZMA, 5 zstd, 8 Brotli), payload size.
void BM_LibraryReused(benchmark::State& state) {
    const auto code = state.range(0);
    const auto size = static_cast<std::size_t>(state.range(1));
    const Bytes in = jsonRows(size);
    Bytes out(2 * size + 1024);
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    ZSTD_CCtx* zctx = ZSTD_createCCtx();
    CLzmaEncHandle lzma = LzmaEnc_Create(&g_alloc);
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 4;
    props.dictSize = 1u << 22;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.fb = 32;
    props.numThreads = 1;
    bool ok = true;
    for (auto _ : state) {
        if (code == 1) {
            deflateReset(&zs);
            zs.next_in = const_cast<unsigned char*>(in.data());
            zs.avail_in = static_cast<uInt>(size);
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            ok = deflate(&zs, Z_FINISH) == Z_STREAM_END;
        } else if (code == 3) {
            unsigned char header[5];
            SizeT headerSize = sizeof(header);
            SizeT outLen = out.size();
            ok = LzmaEnc_SetProps(lzma, &props) == SZ_OK &&
                 LzmaEnc_WriteProperties(lzma, header, &headerSize) == SZ_OK &&
                 LzmaEnc_MemEncode(lzma, out.data(), &outLen, in.data(), size, 0, nullptr, &g_alloc,
                                   &g_alloc) == SZ_OK;
        } else if (code == 5) {
            ok = !ZSTD_isError(ZSTD_compressCCtx(zctx, out.data(), out.size(), in.data(), size, 3));
        } else {
            std::size_t outLen = out.size();
            ok = BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, size, in.data(), &outLen,
                                       out.data()) != 0;
        }
        if (!ok) {
            state.SkipWithError("compression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&zs);
    ZSTD_freeCCtx(zctx);
    LzmaEnc_Destroy(lzma, &g_alloc, &g_alloc);
    setBytes(state, size);
}

// Args: payload size, trailer. The receiver's check is counted with the writer:
// a trailer costs both ends.
void BM_FrameCrc(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const bool crc = state.range(1) != 0;
    const Bytes payload = jsonRows(size);
    Bytes frame;
    Bytes scratch;
    for (auto _ : state) {
        frame.resize(net::NET_HEADER_SIZE + size);
        std::memcpy(frame.data() + net::NET_HEADER_SIZE, payload.data(), size);
        net::finishPackage(frame, net::PACKAGE_RPC, 1, 0, crc);
        net::NetPackageHeader header;
        header.decode(frame.data(), 0);
        const unsigned char* plain = nullptr;
        size_t length = 0;
        if (net::unpackPayload(header, frame.data() + net::NET_HEADER_SIZE,
                               frame.size() - net::NET_HEADER_SIZE, scratch, &plain,
                               &length) != 0) {
            state.SkipWithError("the frame does not read back");
            break;
        }
        benchmark::DoNotOptimize(plain);
    }
    setBytes(state, size);
}

void BM_Crc32(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const Bytes in = jsonRows(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(utils::generateCRC(in.data(), static_cast<int>(in.size())));
    }
    setBytes(state, size);
}

constexpr std::int64_t kSmall = 200;
constexpr std::int64_t kLarge = 1 << 20;

void frameArgs(benchmark::internal::Benchmark* b) {
    for (std::int64_t code : {1, 3, 5}) {
        for (std::int64_t size : {kSmall, kLarge}) {
            for (std::int64_t reuse : {0, 1}) {
                b->Args({code, size, reuse});
            }
        }
    }
    b->ArgNames({"code", "size", "reuse"});
}

void libraryArgs(benchmark::internal::Benchmark* b) {
    for (std::int64_t code : {1, 3, 5}) {
        for (std::int64_t size : {kSmall, kLarge}) {
            b->Args({code, size});
        }
    }
    b->ArgNames({"code", "size"});
}

BENCHMARK(BM_FrameCompress)->Apply(frameArgs);
BENCHMARK(BM_LibraryReused)->Apply(libraryArgs);
// Quality 11 over 1 MiB takes seconds per call: a few calls are enough.
BENCHMARK(BM_BrotliFront)->Arg(kSmall)->ArgName("size");
BENCHMARK(BM_BrotliFront)
    ->Arg(kLarge)
    ->ArgName("size")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryReused)->Args({8, kSmall})->ArgNames({"code", "size"});
BENCHMARK(BM_LibraryReused)
    ->Args({8, kLarge})
    ->ArgNames({"code", "size"})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrc)->Args({kSmall, 0})->Args({kSmall, 1})->ArgNames({"size", "crc"});
BENCHMARK(BM_Crc32)->Arg(kSmall)->Arg(kLarge)->ArgName("size");

}  // namespace
