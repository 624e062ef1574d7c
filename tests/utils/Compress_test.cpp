#include "utils/stream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <LzmaEnc.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes toBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Order-book style rows, the kind of payload the transport carries.
Bytes jsonRows(std::size_t size) {
    std::string text = "[";
    for (int i = 0; text.size() < size; ++i) {
        text += "{\"code\":\"60" + std::to_string(1000 + i % 977) +
                "\",\"market\":\"SH\",\"price\":" + std::to_string(10 + i % 37) + "." +
                std::to_string(i % 100) + ",\"volume\":" + std::to_string(i * 7919 % 100000) +
                ",\"side\":\"" + (i % 2 ? "buy" : "sell") + "\"},";
    }
    text.resize(size);
    return toBytes(text);
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes le64(unsigned long long v) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    return out;
}

Bytes plainZlib(const Bytes& in) {
    uLongf size = compressBound(in.size());
    Bytes out(size);
    EXPECT_EQ(Z_OK, compress2(out.data(), &size, in.data(), in.size(), Z_DEFAULT_COMPRESSION));
    out.resize(size);
    return out;
}

// The raw LZMA stream of the SDK's one-call encoder with the library's
// settings: level 4, 4 MiB dictionary, lc 3, lp 0, pb 2, 32 fast bytes.
Bytes plainLzmaStream(const Bytes& in, Bytes& props) {
    CLzmaEncProps p;
    LzmaEncProps_Init(&p);
    p.level = 4;
    p.dictSize = 1u << 22;
    p.lc = 3;
    p.lp = 0;
    p.pb = 2;
    p.fb = 32;
    p.numThreads = 1;
    ISzAlloc alloc = {[](void*, size_t n) { return n ? malloc(n) : nullptr; },
                      [](void*, void* a) { free(a); }};
    Bytes out(in.size() * 2 + 64);
    SizeT outLen = out.size();
    props.assign(5, 0);
    SizeT propsLen = 5;
    EXPECT_EQ(SZ_OK, LzmaEncode(out.data(), &outLen, in.data(), in.size(), &p, props.data(),
                                &propsLen, 0, nullptr, &alloc, &alloc));
    out.resize(outLen);
    return out;
}

Bytes plainZstd(const Bytes& in, int level = 3) {
    Bytes out(ZSTD_compressBound(in.size()));
    const size_t n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), level);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

Bytes plainBrotli(const Bytes& in) {
    size_t n = BrotliEncoderMaxCompressedSize(in.size());
    Bytes out(n);
    EXPECT_TRUE(
        BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, in.size(), in.data(), &n, out.data()));
    out.resize(n);
    return out;
}

const Bytes kLzmaProps = {0x5D, 0x00, 0x00, 0x40, 0x00};
const Bytes kPrefix = {'Z', 'i', 'P', 'e', 'D', 'i', 'T'};

class ReuseFlag {
  public:
    explicit ReuseFlag(bool on) : m_old(utils::ICompress::m_bCompressResue) {
        utils::ICompress::m_bCompressResue = on;
    }
    ~ReuseFlag() { utils::ICompress::m_bCompressResue = m_old; }

  private:
    bool m_old;
};

// ---------------------------------------------------------------------------
// zlib

TEST(Zlib, HelloStreamIsPinned) {
    const Bytes golden = {0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9,
                          0x07, 0x00, 0x06, 0x2c, 0x02, 0x15};
    Bytes hello = toBytes("hello");
    Bytes out(12, 0xAA);
    ASSERT_TRUE(utils::zlibCompress(hello.data(), hello.size(), out, 12));
    EXPECT_EQ(concat(Bytes(12, 0xAA), golden), out);

    ASSERT_TRUE(utils::zlibCompress(hello, out));
    EXPECT_EQ(concat(kPrefix, golden), out);

    Bytes plain;
    Bytes frame = golden;
    ASSERT_TRUE(utils::zlibDecompress(frame.data(), frame.size(), plain, 0));
    EXPECT_EQ(hello, plain);
}

TEST(Zlib, FramesMatchThePlainLibraryCall) {
    const Bytes data = jsonRows(20000);
    const Bytes stream = plainZlib(data);
    for (bool reuse : {false, true}) {
        ReuseFlag flag(reuse);
        Bytes out(12, 0x11);
        Bytes in = data;
        ASSERT_TRUE(utils::zlibCompress(in.data(), in.size(), out, 12)) << reuse;
        EXPECT_EQ(concat(Bytes(12, 0x11), stream), out) << reuse;

        ASSERT_TRUE(utils::zlibCompress(in.data(), in.size(), out, -1)) << reuse;
        EXPECT_EQ(concat(kPrefix, stream), out) << reuse;
    }
    Bytes out;
    ASSERT_TRUE(utils::zlibCompress(data, out));
    EXPECT_EQ(concat(kPrefix, stream), out);

    Bytes two(3, 0x22);
    ASSERT_TRUE(utils::zlibCompress2(two, data, 3));
    EXPECT_EQ(concat(Bytes(3, 0x22), stream), two);
}

TEST(Zlib, DecodesPlainLibraryFrames) {
    const Bytes data = jsonRows(50000);
    const Bytes stream = plainZlib(data);
    Bytes out;

    Bytes prefixed = concat(kPrefix, stream);
    ASSERT_TRUE(utils::zlibDecompress(prefixed, out));
    EXPECT_EQ(data, out);
    ASSERT_TRUE(utils::zlibDecompress(prefixed.data(), prefixed.size(), out, -1));
    EXPECT_EQ(data, out);

    Bytes bare = stream;
    ASSERT_TRUE(utils::zlibDecompress(bare.data(), bare.size(), out, 0));
    EXPECT_EQ(data, out);

    // The bytes before the offset are carried to the front of the result.
    Bytes framed = concat(toBytes("HDR"), stream);
    ASSERT_TRUE(utils::zlibDecompress2(out, framed, 3));
    EXPECT_EQ(concat(toBytes("HDR"), data), out);
    ASSERT_TRUE(utils::zlibDecompress(framed.data(), framed.size(), out, 3));
    EXPECT_EQ(concat(toBytes("HDR"), data), out);
}

TEST(Zlib, HighRatioStreamsGrowTheirRoom) {
    const Bytes zeros(3 * 1024 * 1024, 0);
    Bytes stream = plainZlib(zeros);
    ASSERT_GT(zeros.size(), 100 * stream.size());
    Bytes out;
    ASSERT_TRUE(utils::zlibDecompress(stream.data(), stream.size(), out, 0));
    EXPECT_EQ(zeros, out);

    utils::DecompressZlib inflater;
    ASSERT_TRUE(inflater.decompress(stream.data(), stream.size(), out));
    EXPECT_EQ(zeros, out);
}

Bytes deflatePiece(z_stream& s, const Bytes& in) {
    Bytes out(in.size() + 1024);
    s.next_in = const_cast<unsigned char*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_OK, deflate(&s, Z_FULL_FLUSH));
    out.resize(out.size() - s.avail_out);
    return out;
}

// A stream of 520 MiB of zeros, cut before its end: a full flush makes every
// MiB after the first encode to the same bytes, so they are repeated.
Bytes zlibBomb() {
    const Bytes zeros(1 << 20, 0);
    z_stream s{};
    EXPECT_EQ(Z_OK, deflateInit(&s, 1));
    const Bytes first = deflatePiece(s, zeros);
    const Bytes next = deflatePiece(s, zeros);
    EXPECT_EQ(next, deflatePiece(s, zeros));
    deflateEnd(&s);
    Bytes bomb = first;
    for (int i = 1; i < 520; ++i) {
        bomb.insert(bomb.end(), next.begin(), next.end());
    }
    return bomb;
}

TEST(Zlib, OutputAboveTheCeilingIsRefused) {
    Bytes bomb = zlibBomb();
    Bytes out;
    EXPECT_FALSE(utils::zlibDecompress(bomb.data(), bomb.size(), out, 0));
    EXPECT_EQ(bomb.size(), out.size());

    utils::DecompressZlib inflater;
    EXPECT_FALSE(inflater.decompress(bomb.data(), bomb.size(), out));
    EXPECT_TRUE(out.empty());
}

TEST(Zlib, EmptyInputLeavesOutputAlone) {
    Bytes out = toBytes("kept");
    Bytes empty;
    EXPECT_FALSE(utils::zlibCompress(empty, out));
    EXPECT_FALSE(utils::zlibCompress(empty.data(), 0, out, 12));
    EXPECT_FALSE(utils::zlibCompress2(out, empty, 0));
    EXPECT_FALSE(utils::zlibDecompress(empty, out));
    EXPECT_FALSE(utils::zlibDecompress(empty.data(), 0, out, 0));
    EXPECT_FALSE(utils::zlibDecompress(empty.data(), 0, out, -1));
    EXPECT_EQ(toBytes("kept"), out);
}

TEST(Zlib, UnprefixedInputIsTakenAsPlain) {
    Bytes out;
    EXPECT_TRUE(utils::zlibDecompress(toBytes("hello"), out));
    EXPECT_EQ(toBytes("hello"), out);
    Bytes almost = toBytes("ZiPeDi");
    EXPECT_TRUE(utils::zlibDecompress(almost.data(), almost.size(), out, -1));
    EXPECT_EQ(toBytes("ZiPeDi"), out);
}

TEST(Zlib, PrefixAloneFailsWithEmptyOutput) {
    Bytes out = toBytes("old");
    EXPECT_FALSE(utils::zlibDecompress(kPrefix, out));
    EXPECT_TRUE(out.empty());
}

TEST(Zlib, BadStreamsHandBackTheInput) {
    const Bytes stream = plainZlib(jsonRows(4000));
    Bytes corrupt = stream;
    corrupt[stream.size() / 2] ^= 0x55;
    corrupt[stream.size() - 1] ^= 0x01;  // adler-32 too
    Bytes truncated(stream.begin(), stream.end() - 9);
    Bytes badHeader = stream;
    badHeader[0] = 0x79;
    const Bytes garbage = toBytes("\x01\x02\x03 definitely not zlib");

    for (const Bytes* bad :
         std::initializer_list<const Bytes*>{&corrupt, &truncated, &badHeader, &garbage}) {
        Bytes in = *bad;
        Bytes out;
        EXPECT_FALSE(utils::zlibDecompress(in.data(), in.size(), out, 0));
        EXPECT_EQ(*bad, out);

        Bytes prefixed = concat(kPrefix, *bad);
        EXPECT_FALSE(utils::zlibDecompress(prefixed, out));
        EXPECT_EQ(*bad, out);

        utils::DecompressZlib inflater;
        EXPECT_FALSE(inflater.decompress(in.data(), in.size(), out));
    }
}

TEST(Zlib, OffsetAtOrBeyondTheInputIsRefused) {
    Bytes in = plainZlib(toBytes("hello"));
    Bytes out = toBytes("kept");
    EXPECT_FALSE(utils::zlibDecompress2(in.data(), in.size(), out, static_cast<int>(in.size())));
    EXPECT_FALSE(utils::zlibDecompress2(out, in, 1000));
    EXPECT_EQ(toBytes("kept"), out);
}

TEST(Zlib, FailedCompressionSendsTheInput) {
    // Random bytes do not fit into n + 16.
    Bytes noise(4096);
    std::uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    Bytes out(4, 0x33);
    Bytes small = noise;
    small.resize(100);
    // 2n + 16 always fits deflate's stored blocks; n + 16 does not for 4 KiB of noise.
    EXPECT_TRUE(utils::zlibCompress2(out, small, 4));
    Bytes plain;
    EXPECT_TRUE(utils::zlibDecompress2(plain, out, 4));
    EXPECT_EQ(concat(Bytes(4, 0x33), small), plain);

    out.assign(4, 0x33);
    Bytes big(40000);
    for (auto& b : big) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    // zlib's stored blocks add 5 bytes per 16 KiB plus 6: 40000 bytes need 40021.
    EXPECT_FALSE(utils::zlibCompress2(out, big, 4));
    EXPECT_EQ(concat(Bytes(4, 0x33), big), out);
}

TEST(CompressZlib, TooLittleRoomFails) {
    utils::CompressZlib deflater;
    const Bytes data = jsonRows(1000);
    Bytes room(10);
    unsigned long len = room.size();
    EXPECT_FALSE(deflater.compress(room.data(), len, data.data(), data.size()));

    // The stream is reset before each use.
    room.resize(2000);
    len = room.size();
    ASSERT_TRUE(deflater.compress(room.data(), len, data.data(), data.size()));
    room.resize(len);
    EXPECT_EQ(plainZlib(data), room);
}

TEST(DecompressZlib, ServesManyCallsAfterFailures) {
    utils::DecompressZlib inflater;
    Bytes out;
    for (int i = 0; i < 3; ++i) {
        const Bytes data = jsonRows(1000 + 3000 * i);
        Bytes stream = plainZlib(data);
        ASSERT_TRUE(inflater.decompress(stream.data(), stream.size(), out));
        EXPECT_EQ(data, out);
        stream.resize(stream.size() / 2);
        EXPECT_FALSE(inflater.decompress(stream.data(), stream.size(), out));
    }
    EXPECT_FALSE(inflater.decompress(nullptr, 0, out));
}

// ---------------------------------------------------------------------------
// LZMA

TEST(Lzma, FrameIsPropsLengthThenTheSdkStream) {
    const Bytes data = jsonRows(6000);
    Bytes props;
    const Bytes stream = plainLzmaStream(data, props);
    ASSERT_EQ(kLzmaProps, props);
    // 6000 = 0x1770.
    const Bytes header = {0x5D, 0x00, 0x00, 0x40, 0x00, 0x70, 0x17, 0, 0, 0, 0, 0, 0};
    const Bytes frame = concat(header, stream);

    Bytes out;
    ASSERT_TRUE(utils::LzmaComp(data, out));
    EXPECT_EQ(frame, out);

    Bytes in = data;
    out.assign(12, 0x44);
    ASSERT_TRUE(utils::LzmaComp(in.data(), in.size(), out, 12));
    EXPECT_EQ(concat(Bytes(12, 0x44), frame), out);

    ASSERT_TRUE(utils::LzmaDecomp(frame, out));
    EXPECT_EQ(data, out);
    Bytes framed = concat(Bytes(5, 0x00), frame);
    ASSERT_TRUE(utils::LzmaDecomp(framed.data(), framed.size(), out, 5));
    EXPECT_EQ(data, out);
}

TEST(Lzma, TooShortOrOversizedHeadersAreRefused) {
    Bytes out = toBytes("kept");
    Bytes header13 = concat(kLzmaProps, le64(0));
    EXPECT_FALSE(utils::LzmaDecomp(header13, out));
    EXPECT_FALSE(utils::LzmaDecomp(header13.data(), header13.size(), out, 0));
    EXPECT_FALSE(utils::LzmaDecomp(header13.data(), header13.size(), out, 20));
    Bytes empty;
    EXPECT_FALSE(utils::LzmaDecomp(empty, out));
    EXPECT_EQ(toBytes("kept"), out);

    // A declared size one past 512 MiB, and the "unknown size" marker.
    for (unsigned long long declared : {536870913ULL, ~0ULL}) {
        Bytes frame = concat(concat(kLzmaProps, le64(declared)), Bytes(64, 0));
        EXPECT_FALSE(utils::LzmaDecomp(frame.data(), frame.size(), out, 0)) << declared;
        EXPECT_FALSE(utils::LzmaDecomp(frame, out)) << declared;
        EXPECT_EQ(toBytes("kept"), out);
    }
}

TEST(Lzma, BadStreamsHandBackTheInput) {
    const Bytes data = jsonRows(3000);
    Bytes frame;
    ASSERT_TRUE(utils::LzmaComp(data, frame));

    Bytes truncated(frame.begin(), frame.end() - 20);
    Bytes badProps = frame;
    badProps[0] = 0xFF;  // lc/lp/pb beyond 9 * 5 * 5
    Bytes longer = frame;
    longer[5] += 1;  // declares one byte more than the stream holds
    Bytes corrupt = frame;
    for (std::size_t i = 20; i < corrupt.size(); i += 7) {
        corrupt[i] ^= 0xA5;
    }
    for (const Bytes* bad : {&truncated, &badProps, &longer, &corrupt}) {
        Bytes out;
        Bytes in = *bad;
        EXPECT_FALSE(utils::LzmaDecomp(in.data(), in.size(), out, 0));
        EXPECT_EQ(*bad, out);
        EXPECT_FALSE(utils::LzmaDecomp(*bad, out));
        EXPECT_EQ(*bad, out);
    }
}

TEST(Lzma, InputTooSmallForItsRoomGoesOutPlain) {
    // Two bytes of room per input byte cannot hold the coder's flush.
    Bytes out;
    EXPECT_FALSE(utils::LzmaComp(toBytes("a"), out));
    EXPECT_EQ(toBytes("a"), out);
    Bytes in = toBytes("ab");
    out.assign(3, 0x55);
    EXPECT_FALSE(utils::LzmaComp(in.data(), in.size(), out, 3));
    EXPECT_EQ(concat(Bytes(3, 0x55), in), out);
    Bytes empty;
    EXPECT_FALSE(utils::LzmaComp(empty, out));
    EXPECT_FALSE(utils::LzmaComp(empty.data(), 0, out, 3));
    EXPECT_EQ(concat(Bytes(3, 0x55), in), out);
}

// ---------------------------------------------------------------------------
// zstd

TEST(Zstd, FrameIsThePlainLibraryFrame) {
    const Bytes data = jsonRows(30000);
    const Bytes frame = plainZstd(data);
    // Magic number, then a frame header that records the content size.
    ASSERT_EQ((Bytes{0x28, 0xB5, 0x2F, 0xFD}), Bytes(frame.begin(), frame.begin() + 4));
    ASSERT_EQ(data.size(), ZSTD_getFrameContentSize(frame.data(), frame.size()));

    Bytes out;
    ASSERT_TRUE(utils::zstdComp(data, out));
    EXPECT_EQ(frame, out);
    ASSERT_TRUE(utils::zstdComp(data, out, 1));
    EXPECT_EQ(plainZstd(data, 1), out);

    for (bool reuse : {false, true}) {
        ReuseFlag flag(reuse);
        Bytes in = data;
        out.assign(12, 0x66);
        ASSERT_TRUE(utils::zstdComp(in.data(), in.size(), out, 12));
        EXPECT_EQ(concat(Bytes(12, 0x66), frame), out);
    }

    std::string error;
    ASSERT_TRUE(utils::zstdDecomp(frame, out, error));
    EXPECT_EQ(data, out);
    Bytes framed = concat(Bytes(12, 0), frame);
    ASSERT_TRUE(utils::zstdDecomp(framed.data(), framed.size(), out, error, 12));
    EXPECT_EQ(data, out);
    EXPECT_EQ("", error);

    utils::DecompressZstd reusable;
    ASSERT_TRUE(reusable.decompress(frame.data(), frame.size(), out));
    EXPECT_EQ(data, out);
}

TEST(Zstd, ReusableCompressorWorksAtLevelThree) {
    ReuseFlag flag(true);
    const Bytes data = jsonRows(30000);
    Bytes in = data;
    Bytes out;
    ASSERT_TRUE(utils::zstdComp2(in.data(), in.size(), out, 0, 19));
    EXPECT_EQ(plainZstd(data, 3), out);
}

TEST(Zstd, ErrorTexts) {
    EXPECT_EQ("18446744073709551614-Unspecified error code", utils::getZstdError(~0UL - 1));
    EXPECT_EQ("18446744073709551615-Error (generic)", utils::getZstdError(~0UL));

    Bytes out = toBytes("kept");
    std::string error;
    const Bytes noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FALSE(utils::zstdDecomp(noise, out, error));
    EXPECT_EQ("18446744073709551614-Unspecified error code", error);
    EXPECT_EQ(toBytes("kept"), out);

    // A frame header without a content size.
    const Bytes unknown = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x00, 0x01, 0x00, 0x00};
    error.clear();
    EXPECT_FALSE(utils::zstdDecomp(unknown, out, error));
    EXPECT_EQ("18446744073709551615-Error (generic)", error);

    // Single-segment header declaring 536870913 bytes.
    Bytes huge = concat({0x28, 0xB5, 0x2F, 0xFD, 0xE0}, le64(536870913ULL));
    huge.insert(huge.end(), {0x01, 0x00, 0x00});
    error.clear();
    EXPECT_FALSE(utils::zstdDecomp(huge, out, error));
    EXPECT_EQ("ZSTD_CONTENTSIZE is too big", error);
    error.clear();
    EXPECT_FALSE(utils::zstdDecomp(huge.data(), huge.size(), out, error, 0));
    EXPECT_EQ("ZSTD_CONTENTSIZE is too big", error);
    EXPECT_EQ(toBytes("kept"), out);

    utils::DecompressZstd reusable;
    EXPECT_FALSE(reusable.decompress(unknown.data(), unknown.size(), out));
    EXPECT_FALSE(reusable.decompress(huge.data(), huge.size(), out));
    EXPECT_FALSE(reusable.decompress(noise.data(), noise.size(), out));
    EXPECT_EQ(toBytes("kept"), out);
}

TEST(Zstd, BadFramesHandBackTheInput) {
    const Bytes data = jsonRows(20000);
    const Bytes frame = plainZstd(data);
    Bytes truncated(frame.begin(), frame.end() - 5);
    Bytes corrupt = frame;
    for (std::size_t i = 12; i < corrupt.size(); i += 5) {
        corrupt[i] ^= 0x5A;
    }
    for (const Bytes* bad : {&truncated, &corrupt}) {
        Bytes out;
        std::string error;
        EXPECT_FALSE(utils::zstdDecomp(*bad, out, error));
        EXPECT_EQ(*bad, out);
        EXPECT_NE(std::string::npos, error.find('-')) << error;

        Bytes framed = concat(toBytes("AB"), *bad);
        error.clear();
        EXPECT_FALSE(utils::zstdDecomp(framed.data(), framed.size(), out, error, 2));
        EXPECT_EQ(*bad, out);
        EXPECT_FALSE(error.empty());

        utils::DecompressZstd reusable;
        EXPECT_FALSE(reusable.decompress(bad->data(), bad->size(), out));
        ASSERT_TRUE(reusable.decompress(frame.data(), frame.size(), out));
        EXPECT_EQ(data, out);
    }
}

TEST(Zstd, OffsetBeyondTheInputIsRefused) {
    Bytes frame = plainZstd(toBytes("hello"));
    Bytes out = toBytes("kept");
    std::string error;
    EXPECT_FALSE(utils::zstdDecomp(frame.data(), frame.size(), out, error, 1000));
    EXPECT_EQ("18446744073709551544-Src size is incorrect", error);
    EXPECT_EQ(toBytes("kept"), out);
    error.clear();
    EXPECT_FALSE(utils::zstdDecomp(frame.data(), 0, out, error, 0));
    EXPECT_EQ("", error);
}

TEST(Zstd, EmptyInputLeavesOutputAlone) {
    Bytes out = toBytes("kept");
    Bytes empty;
    std::string error;
    EXPECT_FALSE(utils::zstdComp(empty, out));
    EXPECT_FALSE(utils::zstdComp(empty.data(), 0, out, 12));
    EXPECT_FALSE(utils::zstdDecomp(empty, out, error));
    EXPECT_EQ(toBytes("kept"), out);
    EXPECT_EQ("", error);
}

TEST(Zstd, OptimalLevel) {
    EXPECT_EQ(3, utils::zstdOptimalCompressionLevel(0));
    EXPECT_EQ(3, utils::zstdOptimalCompressionLevel(10240));
    EXPECT_EQ(1, utils::zstdOptimalCompressionLevel(10241));
}

// ---------------------------------------------------------------------------
// Brotli

TEST(Brotli, FrameIsLengthThenThePlainLibraryStream) {
    const Bytes data = jsonRows(5000);
    // 5000 = 0x1388.
    const Bytes frame = concat({0x88, 0x13, 0, 0, 0, 0, 0, 0}, plainBrotli(data));

    Bytes out;
    ASSERT_TRUE(utils::BrotliComp(data, out));
    EXPECT_EQ(frame, out);
    Bytes in = data;
    out.assign(12, 0x77);
    ASSERT_TRUE(utils::BrotliComp(in.data(), in.size(), out, 12));
    EXPECT_EQ(concat(Bytes(12, 0x77), frame), out);

    ASSERT_TRUE(utils::BrotliDecomp(frame, out));
    EXPECT_EQ(data, out);
    Bytes framed = concat(Bytes(12, 0x77), frame);
    ASSERT_TRUE(utils::BrotliDecomp(framed.data(), framed.size(), out, 12));
    EXPECT_EQ(data, out);
}

TEST(Brotli, BadFramesHandBackTheInput) {
    const Bytes data = jsonRows(5000);
    const Bytes stream = plainBrotli(data);
    const Bytes good = concat(le64(data.size()), stream);
    const Bytes longer = concat(le64(data.size() + 1), stream);
    const Bytes shorter = concat(le64(data.size() - 1), stream);
    const Bytes huge = concat(le64(536870913ULL), stream);
    const Bytes truncated(good.begin(), good.end() - 10);
    const Bytes headerOnly = le64(5);
    const Bytes tiny = {1, 2, 3};
    for (const Bytes* bad : {&longer, &shorter, &huge, &truncated, &headerOnly, &tiny}) {
        Bytes out;
        EXPECT_FALSE(utils::BrotliDecomp(*bad, out));
        EXPECT_EQ(*bad, out);
        Bytes framed = concat(toBytes("xy"), *bad);
        EXPECT_FALSE(utils::BrotliDecomp(framed.data(), framed.size(), out, 2));
        EXPECT_EQ(framed, out);
    }
    Bytes out;
    Bytes in = tiny;
    EXPECT_FALSE(utils::BrotliDecomp(in.data(), in.size(), out, 10));
    EXPECT_EQ(tiny, out);
}

TEST(Brotli, InputTooSmallForItsRoomGoesOutPlain) {
    Bytes out;
    EXPECT_FALSE(utils::BrotliComp(toBytes("a"), out));
    EXPECT_EQ(toBytes("a"), out);
    Bytes in = toBytes("abc");
    out.assign(12, 0x55);
    EXPECT_FALSE(utils::BrotliComp(in.data(), in.size(), out, 12));
    EXPECT_EQ(in, out);
    Bytes empty;
    out = toBytes("kept");
    EXPECT_FALSE(utils::BrotliComp(empty, out));
    EXPECT_FALSE(utils::BrotliComp(empty.data(), 0, out, 0));
    EXPECT_EQ(toBytes("kept"), out);
}

// ---------------------------------------------------------------------------
// Dispatchers

struct DispatchCase {
    int code;
    int offset;
    Bytes head;        // what the compressed output starts with, after the free bytes
    std::size_t free;  // free bytes kept at the front of the compressed output
    bool frontKept;    // whether decompression hands the free bytes back too
};

TEST(Dispatch, RoundTripForEveryCode) {
    const Bytes data = jsonRows(4096);
    const Bytes zlibHead = {0x78, 0x9C};
    const Bytes lzmaHead = concat(kLzmaProps, le64(4096));
    const Bytes brotliHead = le64(4096);
    const Bytes prefixed = concat(kPrefix, zlibHead);
    const Bytes plainHead(data.begin(), data.begin() + 8);
    const std::vector<DispatchCase> cases = {
        {-7, 12, zlibHead, 12, true},  {-1, -1, prefixed, 0, false}, {0, 12, zlibHead, 12, true},
        {1, 0, zlibHead, 0, true},     {2, 12, zlibHead, 12, true},  {2, -1, prefixed, 0, false},
        {3, 12, lzmaHead, 12, false},  {3, -1, lzmaHead, 0, false},  {4, 12, brotliHead, 12, false},
        {5, 0, brotliHead, 0, false},  {6, 12, lzmaHead, 12, false}, {7, 12, zlibHead, 12, true},
        {8, 12, zlibHead, 12, true},   {9, 12, plainHead, 0, false}, {10, 12, zlibHead, 12, true},
        {100, -1, prefixed, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " offset " + std::to_string(c.offset));
        Bytes in = data;
        Bytes packed(12, 0xEE);
        ASSERT_TRUE(utils::compressData(in.data(), in.size(), packed, c.offset, c.code));
        ASSERT_GE(packed.size(), c.free + c.head.size());
        EXPECT_EQ(Bytes(c.free, 0xEE), Bytes(packed.begin(), packed.begin() + c.free));
        EXPECT_EQ(c.head, Bytes(packed.begin() + c.free, packed.begin() + c.free + c.head.size()));
        if (c.code == 9) {
            EXPECT_EQ(data, packed);
        } else {
            EXPECT_LT(packed.size(), data.size());
        }

        Bytes plain;
        ASSERT_TRUE(utils::decompressData(packed.data(), packed.size(), plain, c.offset, c.code));
        EXPECT_EQ(c.frontKept ? concat(Bytes(c.free, 0xEE), data) : data, plain);
    }
}

TEST(Dispatch, BadInputFailsForEveryDecoder) {
    Bytes garbage = toBytes("ZiPeDiT this is not a compressed frame at all");
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, -3}) {
        Bytes out;
        EXPECT_FALSE(utils::decompressData(garbage.data(), garbage.size(), out, -1, code)) << code;
    }
}

// ---------------------------------------------------------------------------
// Per-thread reuse

TEST(Reuse, EachThreadCompressesThroughItsOwnObjects) {
    ReuseFlag flag(true);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            utils::DecompressZlib inflater;
            utils::DecompressZstd zstd;
            for (int i = 0; i < 20; ++i) {
                Bytes data = jsonRows(500 + 97 * (t * 20 + i));
                Bytes zl;
                Bytes zs;
                Bytes back;
                if (!utils::zlibCompress(data.data(), data.size(), zl, 0) ||
                    !inflater.decompress(zl.data(), zl.size(), back) || back != data) {
                    ++failures[t];
                }
                if (!utils::zstdComp(data.data(), data.size(), zs, 0) ||
                    !zstd.decompress(zs.data(), zs.size(), back) || back != data) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), failures);
}

// Bytes that compress poorly: a reused context must also clear what a hard
// input left in its tables.
Bytes noise(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    for (auto& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return out;
}

// Every front-end compresses through contexts kept from earlier calls (of any
// size, by any thread); each frame must still be the one-call function's.
TEST(Reuse, KeptContextsGiveTheOneCallBytes) {
    std::vector<Bytes> inputs;
    for (std::size_t size : {200u, 70000u, 1u, 2u, 5000u, 150000u, 200u, 31u}) {
        inputs.push_back(jsonRows(size));
        inputs.push_back(noise(size, static_cast<std::uint32_t>(size)));
    }
    for (bool reuse : {false, true}) {
        ReuseFlag flag(reuse);
        for (const Bytes& data : inputs) {
            SCOPED_TRACE("size " + std::to_string(data.size()) + " reuse " + std::to_string(reuse));
            Bytes in = data;
            Bytes out(12, 0x11);
            ASSERT_TRUE(utils::zlibCompress(in.data(), in.size(), out, 12));
            EXPECT_EQ(concat(Bytes(12, 0x11), plainZlib(data)), out);
            ASSERT_TRUE(utils::zlibCompress(data, out));
            EXPECT_EQ(concat(kPrefix, plainZlib(data)), out);

            out.assign(12, 0x22);
            ASSERT_TRUE(utils::zstdComp(in.data(), in.size(), out, 12));
            EXPECT_EQ(concat(Bytes(12, 0x22), plainZstd(data)), out);
            for (int level : {1, 3, 9}) {
                ASSERT_TRUE(utils::zstdComp(data, out, level));
                EXPECT_EQ(plainZstd(data, level), out) << level;
                ASSERT_TRUE(utils::zstdComp2(in.data(), in.size(), out, 0, level));
                EXPECT_EQ(plainZstd(data, reuse ? 3 : level), out) << level;
            }

            if (reuse) {
                continue;  // the switch does not touch LZMA
            }
            Bytes props;
            const Bytes stream = plainLzmaStream(data, props);
            const Bytes frame = concat(concat(props, le64(data.size())), stream);
            out.assign(12, 0x33);
            if (utils::LzmaComp(in.data(), in.size(), out, 12)) {
                EXPECT_EQ(concat(Bytes(12, 0x33), frame), out);
            } else {
                // Too small for its room: goes out plain, as with a fresh encoder.
                EXPECT_LE(data.size(), 2u);
                EXPECT_EQ(concat(Bytes(12, 0x33), data), out);
            }
        }
    }
}

// Many threads at once share the kept contexts without mixing their frames.
TEST(Reuse, ThreadsAtOnceGetTheirOwnFrames) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 8; ++i) {
                const Bytes data = (i % 2) ? jsonRows(300 + 1000 * t + i) : noise(4000 + t, i);
                Bytes in = data;
                Bytes out;
                if (!utils::zlibCompress(in.data(), in.size(), out, 0) || out != plainZlib(data)) {
                    ++failures[t];
                }
                if (!utils::zstdComp(in.data(), in.size(), out, 0) || out != plainZstd(data)) {
                    ++failures[t];
                }
                if (i % 4 != t % 4) {
                    continue;
                }
                Bytes props;
                const Bytes stream = plainLzmaStream(data, props);
                if (!utils::LzmaComp(in.data(), in.size(), out, 0) ||
                    out != concat(concat(props, le64(data.size())), stream)) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ((std::vector<int>(4, 0)), failures);
}

TEST(Reuse, InputInsideTheOutputVector) {
    // The transport compresses a buffer's own bytes back into it.
    const Bytes data = jsonRows(3000);
    for (int code : {2, 3, 5, 9}) {
        Bytes buffer = concat(Bytes(12, 0), data);
        buffer.reserve(buffer.size() * 8);
        ASSERT_TRUE(utils::compressData(buffer.data() + 12, data.size(), buffer, 12, code)) << code;
        Bytes plain;
        ASSERT_TRUE(
            utils::decompressData(buffer.data(), buffer.size(), plain, code == 9 ? 0 : 12, code))
            << code;
        Bytes tail(plain.end() - data.size(), plain.end());
        EXPECT_EQ(data, tail) << code;
    }
}

}  // namespace
