// Peak resident memory while one high-ratio frame is decoded: a small frame that
// inflates to many MiB must cost about its output once, not the output and a copy.
// The peak is the kernel's high-water mark of this process (VmHWM), reset just
// before each decoding through /proc/self/clear_refs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <LzmaEnc.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include "libs/base/src/net/NetPackage.h"
#include "utils/stream.h"

#if defined(__SANITIZE_ADDRESS__)
// Freed blocks wait in the sanitizer's quarantine while still resident; a small
// quarantine keeps one case's output from weighing on the next one's baseline.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8";
}
#endif

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kMiB = std::size_t(1) << 20;
// Large enough that a second copy of the output stands far above the allowance.
constexpr std::size_t kBombSize = 128 * kMiB;
constexpr std::size_t kLzmaBombSize = 48 * kMiB;

// Kilobytes of a "Vm..." line of /proc/self/status; -1 when it cannot be read.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0) {
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

bool resetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return refs.good();
}

// Bytes by which the resident set rose above its level at the start while
// decode ran; -1 when the kernel offers no resettable high-water mark.
long long peakRise(const std::function<void()>& decode) {
    if (!resetPeak()) {
        return -1;
    }
    const long base = statusKb("VmRSS");
    decode();
    const long peak = statusKb("VmHWM");
    if (base < 0 || peak < 0) {
        return -1;
    }
    return (static_cast<long long>(peak) - base) * 1024;
}

// The output itself, what a sanitizer keeps beside it (an eighth), and a few MiB.
long long allowance(std::size_t output) {
    return static_cast<long long>(output + output / 5 + 24 * kMiB);
}

const Bytes& zeroMiB() {
    static const Bytes zeros(kMiB, 0);
    return zeros;
}

Bytes zlibBomb(std::size_t size) {
    z_stream s{};
    EXPECT_EQ(Z_OK, deflateInit(&s, 9));
    Bytes out(size / 512 + 4096);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    for (std::size_t done = 0; done < size; done += kMiB) {
        s.next_in = const_cast<unsigned char*>(zeroMiB().data());
        s.avail_in = static_cast<uInt>(kMiB);
        EXPECT_EQ(Z_OK, deflate(&s, Z_NO_FLUSH));
        EXPECT_EQ(0u, s.avail_in);
    }
    EXPECT_EQ(Z_STREAM_END, deflate(&s, Z_FINISH));
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zstdBomb(std::size_t size) {
    ZSTD_CCtx* ctx = ZSTD_createCCtx();
    ZSTD_CCtx_setPledgedSrcSize(ctx, size);
    Bytes out(size / 256 + 4096);
    ZSTD_outBuffer ob = {out.data(), out.size(), 0};
    for (std::size_t done = 0; done < size; done += kMiB) {
        ZSTD_inBuffer ib = {zeroMiB().data(), kMiB, 0};
        while (ib.pos < ib.size) {
            EXPECT_FALSE(ZSTD_isError(ZSTD_compressStream2(ctx, &ob, &ib, ZSTD_e_continue)));
        }
    }
    ZSTD_inBuffer none = {nullptr, 0, 0};
    EXPECT_EQ(0u, ZSTD_compressStream2(ctx, &ob, &none, ZSTD_e_end));
    ZSTD_freeCCtx(ctx);
    out.resize(ob.pos);
    return out;
}

Bytes le64(unsigned long long v) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    return out;
}

// The 8-byte plain length, then a Brotli stream.
Bytes brotliBomb(std::size_t size) {
    BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, 1);
    Bytes out = le64(size);
    Bytes piece(64 * 1024);
    std::size_t done = 0;
    for (;;) {
        const bool last = done >= size;
        std::size_t availIn = last ? 0 : kMiB;
        const unsigned char* nextIn = zeroMiB().data();
        do {
            std::size_t availOut = piece.size();
            unsigned char* nextOut = piece.data();
            EXPECT_TRUE(BrotliEncoderCompressStream(
                state, last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS, &availIn, &nextIn,
                &availOut, &nextOut, nullptr));
            out.insert(out.end(), piece.data(), nextOut);
        } while (availIn != 0 || BrotliEncoderHasMoreOutput(state) ||
                 (last && !BrotliEncoderIsFinished(state)));
        if (last) {
            break;
        }
        done += kMiB;
    }
    BrotliEncoderDestroyInstance(state);
    return out;
}

// The LZMA SDK's streaming encoder over `size` zero bytes, framed as the
// library frames it: 5 property bytes, the plain length, the stream.
struct ZeroSource {
    ISeqInStream vt;
    std::size_t left;
};
struct ByteSink {
    ISeqOutStream vt;
    Bytes* out;
};

Bytes lzmaBomb(std::size_t size) {
    ISzAlloc alloc = {[](void*, size_t n) { return n ? std::malloc(n) : nullptr; },
                      [](void*, void* a) { std::free(a); }};
    CLzmaEncHandle enc = LzmaEnc_Create(&alloc);
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 1u << 20;
    EXPECT_EQ(SZ_OK, LzmaEnc_SetProps(enc, &props));
    Bytes out(5);
    SizeT propsSize = 5;
    EXPECT_EQ(SZ_OK, LzmaEnc_WriteProperties(enc, out.data(), &propsSize));
    const Bytes length = le64(size);
    out.insert(out.end(), length.begin(), length.end());
    ZeroSource source;
    source.vt.Read = [](void* p, void* buf, size_t* n) -> SRes {
        auto* self = static_cast<ZeroSource*>(p);
        *n = std::min(*n, self->left);
        std::memset(buf, 0, *n);
        self->left -= *n;
        return SZ_OK;
    };
    source.left = size;
    ByteSink sink;
    sink.vt.Write = [](void* p, const void* buf, size_t n) -> size_t {
        auto* self = static_cast<ByteSink*>(p);
        const auto* at = static_cast<const unsigned char*>(buf);
        self->out->insert(self->out->end(), at, at + n);
        return n;
    };
    sink.out = &out;
    EXPECT_EQ(SZ_OK, LzmaEnc_Encode(enc, &sink.vt, &source.vt, nullptr, &alloc, &alloc));
    LzmaEnc_Destroy(enc, &alloc, &alloc);
    return out;
}

struct BombCase {
    std::string name;
    std::size_t size;
    std::function<bool(Bytes& frame, Bytes& out)> decode;
};

TEST(DecodeMemory, OneHighRatioFrameCostsItsOutputOnce) {
    if (!resetPeak() || statusKb("VmHWM") < 0) {
        GTEST_SKIP() << "no resettable peak resident size on this kernel";
    }
    utils::DecompressZlib zlibReader;
    utils::DecompressZstd zstdReader;
    const std::vector<BombCase> cases = {
        {"zlib", kBombSize,
         [](Bytes& f, Bytes& out) { return utils::zlibDecompress(f.data(), f.size(), out, 0); }},
        {"zlib reusable", kBombSize,
         [&](Bytes& f, Bytes& out) { return zlibReader.decompress(f.data(), f.size(), out); }},
        {"zlib frame", kBombSize,
         [](Bytes& f, Bytes& out) {
             net::NetPackageHeader header(net::PACKAGE_RPC, 1, net::COMPRESS_ZLIB);
             const unsigned char* plain = nullptr;
             size_t length = 0;
             return net::unpackPayload(header, f.data(), f.size(), out, &plain, &length) == 0 &&
                    plain == out.data() && length == out.size();
         }},
        {"zstd", kBombSize,
         [](Bytes& f, Bytes& out) {
             std::string error;
             return utils::zstdDecomp(f.data(), f.size(), out, error, 0);
         }},
        {"zstd reusable", kBombSize,
         [&](Bytes& f, Bytes& out) { return zstdReader.decompress(f.data(), f.size(), out); }},
        {"brotli", kBombSize,
         [](Bytes& f, Bytes& out) { return utils::BrotliDecomp(f.data(), f.size(), out, 0); }},
        {"lzma", kLzmaBombSize,
         [](Bytes& f, Bytes& out) { return utils::LzmaDecomp(f.data(), f.size(), out, 0); }},
    };
    std::map<std::string, Bytes> bombs;
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string family = c.name.substr(0, c.name.find(' '));
        if (bombs.count(family) == 0) {
            bombs[family] = family == "zlib"     ? zlibBomb(c.size)
                            : family == "zstd"   ? zstdBomb(c.size)
                            : family == "brotli" ? brotliBomb(c.size)
                                                 : lzmaBomb(c.size);
        }
        Bytes frame = bombs[family];
        ASSERT_LT(frame.size() * 100, c.size);
        Bytes out;
        bool ok = false;
        const long long rise = peakRise([&] { ok = c.decode(frame, out); });
        ASSERT_TRUE(ok);
        ASSERT_EQ(c.size, out.size());
        EXPECT_EQ(0, out.front());
        EXPECT_EQ(0, out.back());
        EXPECT_LE(rise, allowance(c.size))
            << "peak rose by " << (rise >> 20) << " MiB for " << (c.size >> 20) << " MiB of output";
    }
}

}  // namespace
