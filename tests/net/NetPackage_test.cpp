#include "libs/base/src/net/NetPackage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net::ByteArray;
using net::NetPackage;
using net::NetPackageHeader;

ByteArray bytesOf(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

ByteArray cat(ByteArray a, const ByteArray& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(NetPackageHeader, PingHeaderGolden) {
    NetPackageHeader h(1, 4294967301ULL, 0, 0, 0);
    h.length = 16;
    const ByteArray expected = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                                0x00, 0x05, 0x00, 0x01, 0x01, 0x40};
    EXPECT_EQ(h.encode(), expected);

    NetPackageHeader d;
    EXPECT_EQ(d.decode(expected, 0), 12);
    EXPECT_EQ(d.packageId, 4294967301ULL);
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.compressType, 0);
    EXPECT_EQ(d.crcFlag, 0);
    EXPECT_EQ(d.length, 16u);
}

TEST(NetPackageHeader, PongWithCrcAppendsTrailer) {
    NetPackageHeader h(8, 7, 0, 0, 1);
    h.length = 16;
    ByteArray frame(16, 0);  // header room and 4 zero payload bytes
    EXPECT_EQ(h.encode(frame, 0), 12);
    const ByteArray expected = {0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x07, 0x00, 0x08,
                                0x20, 0x40, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(h.length, 20u);
}

TEST(NetPackageHeader, ConstructorMasksArguments) {
    NetPackageHeader h(3, 0, 0xFF, 0xFF, 0xFE);
    EXPECT_EQ(h.compressType, 7);
    EXPECT_EQ(h.secondFlag, 7);
    EXPECT_EQ(h.crcFlag, 0);
    EXPECT_EQ(h.length, 12u);
    EXPECT_EQ(h.version, 1);
}

struct FlagCase {
    unsigned short flags;
    unsigned char code, second, version, crc, bit12, bit14, bit15;
    unsigned long long idHigh;
    unsigned short reencoded;
};

TEST(NetPackageHeader, FlagsWordTable) {
    const FlagCase cases[] = {
        {0x0040, 0, 0, 1, 0, 0, 0, 0, 0x0, 0x0040}, {0x0042, 2, 0, 1, 0, 0, 0, 0, 0x0, 0x0042},
        {0x1040, 0, 0, 1, 1, 1, 0, 0, 0x0, 0x3040},  // bit 12 reads as the CRC flag
        {0x2F45, 5, 0, 1, 1, 0, 0, 0, 0xF, 0x2F45}, {0xC03F, 7, 7, 0, 0, 0, 1, 1, 0x0, 0xC03F},
        {0x00C0, 0, 0, 3, 0, 0, 0, 0, 0x0, 0x00C0}, {0x0000, 0, 0, 0, 0, 0, 0, 0, 0x0, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const unsigned char raw[12] = {0,
                                       0,
                                       0,
                                       12,
                                       0x12,
                                       0x34,
                                       0x56,
                                       0x78,
                                       0x00,
                                       0x03,
                                       static_cast<unsigned char>(c.flags >> 8),
                                       static_cast<unsigned char>(c.flags)};
        NetPackageHeader h;
        EXPECT_EQ(h.decode(raw, 0), 12);
        EXPECT_EQ(h.compressType, c.code);
        EXPECT_EQ(h.secondFlag, c.second);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.crcFlag, c.crc);
        EXPECT_EQ(h.flagBit12, c.bit12);
        EXPECT_EQ(h.flagBit14, c.bit14);
        EXPECT_EQ(h.flagBit15, c.bit15);
        EXPECT_EQ(h.packageId, (c.idHigh << 32) | 0x12345678ULL);
        EXPECT_EQ(h.flagsWord(), c.reencoded);
    }
}

TEST(NetPackageHeader, DecodeAtOffsetAndShortVector) {
    ByteArray buf = {0xAA, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x40};
    NetPackageHeader h;
    EXPECT_EQ(h.decode(buf, 1), 13);
    EXPECT_EQ(h.type, 11);
    EXPECT_EQ(h.packageId, 9u);
    NetPackageHeader untouched(4, 99);
    EXPECT_EQ(untouched.decode(buf, 2), -1);
    EXPECT_EQ(untouched.packageId, 99u);
    EXPECT_EQ(untouched.decode(buf, -1), -1);
}

TEST(NetPackage, EncodeDecodeGolden) {
    // {"a": 1}
    const ByteArray doc = {0x0C, 0x00, 0x00, 0x00, 0x10, 0x61, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    NetPackage p;
    p.header = NetPackageHeader(3, 0x300000002ULL, 0, 0, 0);
    p.payload = doc;
    ByteArray out = {0xEE};
    EXPECT_EQ(p.encode(out, 1), 25);
    const ByteArray expected =
        cat({0xEE, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x03, 0x40}, doc);
    EXPECT_EQ(out, expected);

    NetPackage back;
    EXPECT_EQ(back.decode(out, 24, 1), 25);
    EXPECT_EQ(back.payload, doc);
    EXPECT_EQ(back.header.packageId, 0x300000002ULL);
    EXPECT_EQ(back.header.type, 3);
    EXPECT_EQ(back.decode(out, 25, 1), -1);  // would run past the vector
    EXPECT_EQ(back.decode(out, 11, 1), -1);
}

TEST(NetPackage, CrcTrailerGolden) {
    struct Case {
        std::string payload;
        ByteArray trailer;
    } cases[] = {
        {"abc", {0x35, 0x9A, 0x67, 0x2F}},
        {"123456789", {0xD2, 0x02, 0xD2, 0x77}},
        {"", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        NetPackage p;
        p.header = NetPackageHeader(3, 1, 0, 0, 1);
        p.payload = bytesOf(c.payload);
        const ByteArray out = p.encode();
        const unsigned len = 12 + c.payload.size() + 4;
        const ByteArray head = {0x00, 0x00, 0x00, static_cast<unsigned char>(len),
                                0x00, 0x00, 0x00, 0x01,
                                0x00, 0x03, 0x20, 0x40};
        EXPECT_EQ(out, cat(cat(head, bytesOf(c.payload)), c.trailer));
    }
}

// Frames written by hand, one per compression code, and what a receiver gets.
struct GoldenFrame {
    const char* name;
    ByteArray frame;
    std::string plain;
};

TEST(UnpackPayload, GoldenFramesEveryCode) {
    const GoldenFrame cases[] = {
        {"plain", {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x00, 0x40, 'a', 'b', 'c'}, "abc"},
        {"code7", {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x00, 0x47, 'a', 'b', 'c'}, "abc"},
        {"zlib1",
         {0,    0,    0,    23,   0,    0,    0,    1,    0,    3,    0x00, 0x41,
          0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27},
         "abc"},
        {"zlib2+crc",
         {0,    0,    0,    27,   0,    0,    0,    1,    0,    3,    0x20, 0x42, 0x78, 0x9C,
          0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27, 0x1A, 0x04, 0xF5, 0x4E},
         "abc"},
        {"zstd5",
         {0,    0,    0,    24,   0,    0,    0,    1,    0,    3,   0x00, 0x45,
          0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x03, 0x19, 0x00, 0x00, 'a', 'b',  'c'},
         "abc"},
        {"version0 ignores crc flag",
         {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x20, 0x00, 'a', 'b', 'c'},
         "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetPackage p;
        ASSERT_EQ(p.decode(c.frame, static_cast<int>(c.frame.size()), 0),
                  static_cast<int>(c.frame.size()));
        ByteArray scratch;
        const unsigned char* out = nullptr;
        size_t outLen = 0;
        ASSERT_EQ(net::unpackPayload(p.header, p.payload.data(), p.payload.size(), scratch, &out,
                                     &outLen),
                  0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), outLen), c.plain);
    }
}

TEST(FinishPackage, WriterReproducesGoldenFrames) {
    struct Case {
        unsigned char askCode, appliedCode;
        bool crc;
        ByteArray frame;
    } cases[] = {
        {0, 0, false, {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x00, 0x40, 'a', 'b', 'c'}},
        {7, 0, false, {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x00, 0x40, 'a', 'b', 'c'}},
        {9, 0, false, {0, 0, 0, 15, 0, 0, 0, 1, 0, 3, 0x00, 0x40, 'a', 'b', 'c'}},
        {1, 1, false, {0,    0,    0,    23,   0,    0,    0,    1,    0,    3,    0x00, 0x41,
                       0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27}},
        {2, 2, true, {0,    0,    0,    27,   0,    0,    0,    1,    0,
                      3,    0x20, 0x42, 0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06,
                      0x00, 0x02, 0x4D, 0x01, 0x27, 0x1A, 0x04, 0xF5, 0x4E}},
        {5, 5, false, {0,    0,    0,    24,   0,    0,    0,    1,    0,    3,   0x00, 0x45,
                       0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x03, 0x19, 0x00, 0x00, 'a', 'b',  'c'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.askCode));
        ByteArray buf = cat(ByteArray(12, 0), bytesOf("abc"));
        EXPECT_EQ(net::finishPackage(buf, 3, 1, c.askCode, c.crc), c.appliedCode);
        EXPECT_EQ(buf, c.frame);
    }
}

TEST(FinishPackage, LzmaLayoutAndRoundTrip) {
    for (unsigned char code : {3, 4}) {
        const std::string text(300, 'x');
        ByteArray buf = cat(ByteArray(12, 0), bytesOf(text));
        ASSERT_EQ(net::finishPackage(buf, 4, 0, code, false), code);
        // 5 property bytes (lc 3, lp 0, pb 2, 4 MiB dictionary), then 300 as 8 bytes LE.
        const ByteArray prefix = {0x5D, 0x00, 0x00, 0x40, 0x00, 0x2C, 0x01, 0, 0, 0, 0, 0, 0};
        ASSERT_GT(buf.size(), 25u);
        EXPECT_EQ(ByteArray(buf.begin() + 12, buf.begin() + 25), prefix);
        NetPackageHeader h;
        h.decode(buf, 0);
        EXPECT_EQ(h.length, buf.size());
        EXPECT_EQ(h.compressType, code);
        ByteArray scratch;
        const unsigned char* out = nullptr;
        size_t outLen = 0;
        ASSERT_EQ(net::unpackPayload(h, buf.data() + 12, buf.size() - 12, scratch, &out, &outLen),
                  0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), outLen), text);
    }
}

TEST(FinishPackage, EmptyPayloadGoesPlain) {
    ByteArray buf(12, 0);
    EXPECT_EQ(net::finishPackage(buf, 9, 5, 2, false), 0);
    EXPECT_EQ(buf, (ByteArray{0, 0, 0, 12, 0, 0, 0, 5, 0, 9, 0x00, 0x40}));
}

TEST(UnpackPayload, HostilePayloadsAreRejected) {
    struct Case {
        const char* name;
        unsigned short flags;
        ByteArray payload;
    } cases[] = {
        {"bad crc", 0x2040, {'a', 'b', 'c', 0x35, 0x9A, 0x67, 0x2E}},
        {"crc flag via bit 12, bad crc", 0x1040, {'a', 'b', 'c', 0, 0, 0, 0}},
        {"crc flag, too short for trailer", 0x2040, {0x01, 0x02}},
        {"crc flag, empty", 0x2040, {}},
        {"zlib garbage", 0x0041, {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00}},
        {"zlib truncated", 0x0042, {0x78, 0x9C, 0x4B, 0x4C}},
        {"zlib empty", 0x0041, {}},
        {"lzma short", 0x0043, {0x5D, 0x00, 0x00, 0x40}},
        {"lzma header only", 0x0043, {0x5D, 0x00, 0x00, 0x40, 0x00, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"lzma declares 1 GiB",
         0x0044,
         {0x5D, 0x00, 0x00, 0x40, 0x00, 0, 0, 0, 0x40, 0, 0, 0, 0, 0x00, 0x30, 0x98, 0x88}},
        {"lzma garbage stream",
         0x0043,
         {0x5D, 0x00, 0x00, 0x40, 0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"zstd bad magic", 0x0045, {0x28, 0xB5, 0x2F, 0xFE, 0x20, 0x03, 0x19, 0, 0, 'a', 'b', 'c'}},
        {"zstd truncated", 0x0046, {0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x03, 0x19, 0, 0, 'a'}},
        {"zstd declares 1 GiB",
         0x0045,
         {0x28, 0xB5, 0x2F, 0xFD, 0xE0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0x01, 0x00, 0x00}},
        {"zstd empty content", 0x0045, {0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x00, 0x01, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetPackageHeader h;
        const unsigned char raw[12] = {0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0,
                                       3,
                                       static_cast<unsigned char>(c.flags >> 8),
                                       static_cast<unsigned char>(c.flags)};
        h.decode(raw, 0);
        ByteArray scratch;
        const unsigned char* out = nullptr;
        size_t outLen = 0;
        EXPECT_EQ(net::unpackPayload(h, c.payload.data(), c.payload.size(), scratch, &out, &outLen),
                  net::NET_PACKAGE_DATA_ERROR);
    }
}

}  // namespace
