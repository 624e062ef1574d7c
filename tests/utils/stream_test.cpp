#include "utils/stream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

const unsigned char* bytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// ---------------------------------------------------------------------------
// CRC-32 (register starting at 0)

struct CrcCase {
    std::string data;
    std::uint32_t crc;
};

TEST(GenerateCRC, GoldenValues) {
    const std::vector<CrcCase> cases = {
        {"123456789", 0xD202D277u},
        {"abc", 0x359A672Fu},
        {"a", 0xC54AAE31u},
        {std::string(1, '\0'), 0xFFFFFFFFu},
        {std::string(4, '\xFF'), 0x2144DF1Cu},
        {"The quick brown fox jumps over the lazy dog", 0x4639F7F7u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.crc, utils::generateCRC(bytesOf(c.data), static_cast<int>(c.data.size())))
            << c.data;
    }
}

// The checksum byte by byte from its definition, to hold any faster form to it.
std::uint32_t bytewiseCrc(const unsigned char* data, std::size_t len) {
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < len; ++i) {
        r ^= data[i];
        for (int k = 0; k < 8; ++k) {
            r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1u)));
        }
    }
    return ~r;
}

TEST(GenerateCRC, MatchesTheDefinitionAtEveryLengthAndAlignment) {
    Bytes data(1 << 20);
    std::uint32_t seed = 7;
    for (auto& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    for (std::size_t offset = 0; offset < 9; ++offset) {
        for (std::size_t len = 1; len < 300; ++len) {
            ASSERT_EQ(bytewiseCrc(data.data() + offset, len),
                      utils::generateCRC(data.data() + offset, static_cast<int>(len)))
                << offset << " " << len;
        }
    }
    EXPECT_EQ(bytewiseCrc(data.data(), data.size()),
              utils::generateCRC(data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(bytewiseCrc(data.data() + 3, 100000), utils::generateCRC(data.data() + 3, 100000));
}

TEST(GenerateCRC, NonPositiveLengthGivesAllOnes) {
    const std::string text = "123456789";
    EXPECT_EQ(0xFFFFFFFFu, utils::generateCRC(bytesOf(text), 0));
    EXPECT_EQ(0xFFFFFFFFu, utils::generateCRC(bytesOf(text), -5));
    EXPECT_EQ(0xFFFFFFFFu, utils::generateCRC(nullptr, 0));
}

TEST(GenerateCRC, TableIsTheReflectedCrc32Table) {
    EXPECT_EQ(0x00000000u, utils::crcTable[0]);
    EXPECT_EQ(0x77073096u, utils::crcTable[1]);
    EXPECT_EQ(0xEDB88320u, utils::crcTable[128]);
    EXPECT_EQ(0x2D02EF8Du, utils::crcTable[255]);
}

// ---------------------------------------------------------------------------
// Base64 (no "=" padding)

struct Base64Case {
    std::string data;
    std::string text;
};

const std::vector<Base64Case>& base64Cases() {
    static const std::vector<Base64Case> cases = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        {"user:pass word", "dXNlcjpwYXNzIHdvcmQ"},
        {std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
                     "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                     "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                     48),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    return cases;
}

TEST(Base64, EncodesWithoutPadding) {
    for (const auto& c : base64Cases()) {
        std::string out = "previous";
        utils::encodeBase64(bytesOf(c.data), c.data.size(), out);
        EXPECT_EQ(c.text, out) << c.data;
    }
}

TEST(Base64, LengthsOfTheLastGroup) {
    const unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<std::string> expected = {"", "/w", "//8", "////", "/////w"};
    for (unsigned long n = 0; n <= 4; ++n) {
        std::string out;
        utils::encodeBase64(bytes, n, out);
        EXPECT_EQ(expected[n], out) << n;
    }
}

TEST(Base64, DecodesPaddedAndUnpadded) {
    for (const auto& c : base64Cases()) {
        Bytes out = {1, 2, 3};
        std::string text = c.text;
        utils::decodeBase64(text, out);
        EXPECT_EQ(Bytes(c.data.begin(), c.data.end()), out) << c.text;
    }
    Bytes out;
    std::string padded = "Zm9vYg==";
    utils::decodeBase64(padded, out);
    EXPECT_EQ((Bytes{'f', 'o', 'o', 'b'}), out);
    padded = "Zm8=";
    utils::decodeBase64(padded, out);
    EXPECT_EQ((Bytes{'f', 'o'}), out);
}

TEST(Base64, InvalidTextLeavesTheOutputAlone) {
    for (std::string text : {"Z", "Zm9vY", "Zm 9v", "Zm9v-A", "Zg===", "Zm9=v", "Zg="}) {
        Bytes out = {7, 7};
        utils::decodeBase64(text, out);
        EXPECT_EQ((Bytes{7, 7}), out) << text;
    }
}

// ---------------------------------------------------------------------------
// Cursor encoders

TEST(CursorEncoders, GoldenBytes) {
    char buffer[64] = {};
    char* cursor = buffer;
    utils::encodeInt(&cursor, 1, true);
    utils::encodeInt(&cursor, 1, false);
    utils::encodeString(&cursor, "ab", true);
    utils::encodeString(&cursor, "ab", false);
    utils::encodeBool(&cursor, true);
    utils::encodeBool(&cursor, false);
    utils::encodeShort(&cursor, static_cast<short>(0x0102), true);
    utils::encodeShort(&cursor, static_cast<short>(0x0102), false);
    utils::encodeUint(&cursor, 0xA1B2C3D4u, true);
    utils::encodeUint(&cursor, 0xA1B2C3D4u, false);
    utils::encodeFloat(&cursor, 1.0f);
    utils::encodeDouble(&cursor, -2.0);
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x01,                          // int, swapped
        0x01, 0x00, 0x00, 0x00,                          // int, machine order
        0x00, 0x00, 0x00, 0x02, 'a',  'b',               // string, swapped length
        0x02, 0x00, 0x00, 0x00, 'a',  'b',               // string
        '1',  '0',                                       // bools
        0x01, 0x02, 0x02, 0x01,                          // shorts
        0xA1, 0xB2, 0xC3, 0xD4, 0xD4, 0xC3, 0xB2, 0xA1,  // unsigned ints
        0x00, 0x00, 0x80, 0x3F,                          // 1.0f
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2.0
    };
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(cursor - buffer));
    EXPECT_EQ(0, std::memcmp(expected.data(), buffer, expected.size()));
}

TEST(CursorEncoders, RoundTrip) {
    char buffer[128] = {};
    char* cursor = buffer;
    const std::string text("with\0zero", 9);
    for (bool swap : {true, false}) {
        utils::encodeShort(&cursor, static_cast<short>(-12345), swap);
        utils::encodeInt(&cursor, -2000000000, swap);
        utils::encodeUint(&cursor, 4000000000u, swap);
        utils::encodeString(&cursor, text, swap);
        utils::encodeString(&cursor, "", swap);
    }
    utils::encodeBool(&cursor, true);
    utils::encodeFloat(&cursor, 3.25f);
    utils::encodeDouble(&cursor, 1e300);
    const char* end = cursor;

    cursor = buffer;
    for (bool swap : {true, false}) {
        short s = 0;
        int i = 0;
        unsigned int u = 0;
        std::string t;
        std::string empty = "x";
        utils::decodeShort(&cursor, s, swap);
        utils::decodeInt(&cursor, i, swap);
        utils::decodeUint(&cursor, u, swap);
        utils::decodeString(&cursor, t, swap);
        utils::decodeString(&cursor, empty, swap);
        EXPECT_EQ(-12345, s);
        EXPECT_EQ(-2000000000, i);
        EXPECT_EQ(4000000000u, u);
        EXPECT_EQ(text, t);
        EXPECT_EQ("", empty);
    }
    bool b = false;
    float f = 0;
    double d = 0;
    utils::decodeBool(&cursor, b);
    utils::decodeFloat(&cursor, f);
    utils::decodeDouble(&cursor, d);
    EXPECT_TRUE(b);
    EXPECT_EQ(3.25f, f);
    EXPECT_EQ(1e300, d);
    EXPECT_EQ(end, cursor);
}

TEST(CursorEncoders, OnlyTheCharacterOneIsTrue) {
    char buffer[] = {'1', '0', 'Y', '\x01'};
    char* cursor = buffer;
    const bool expected[] = {true, false, false, false};
    for (bool e : expected) {
        bool value = !e;
        utils::decodeBool(&cursor, value);
        EXPECT_EQ(e, value);
    }
}

}  // namespace
