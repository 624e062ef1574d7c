#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>
#include <openssl/evp.h>

#include "utils/commonFunc.h"
#include "utils/qzLog.h"
#include "utils/sha1.h"
#include "utils/sha256.h"

namespace {

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string hex(const unsigned char* data, int length) {
    std::vector<char> out(2 * static_cast<size_t>(length) + 1);
    hexlify(out.data(), data, length);
    return std::string(out.data());
}

std::string sha1Hex(const std::string& s) {
    unsigned char d[20];
    sha1_checksum(d, bytes(s), s.size());
    return hex(d, 20);
}

std::string sha256Hex(const std::string& s) {
    unsigned char d[32];
    sha256_checksum(d, bytes(s), s.size());
    return hex(d, 32);
}

std::string opensslHex(const EVP_MD* md, const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(s.data(), s.size(), d, &n, md, nullptr);
    return hex(d, static_cast<int>(n));
}

// The byte-at-a-time definition, to hold the library's faster loop against.
uint64_t referenceCrc64(uint64_t crc, const std::string& s) {
    for (unsigned char b : s) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 1) ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ULL : crc >> 1;
        }
    }
    return crc;
}

const std::string kTwoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// ---------------------------------------------------------------------------------------------
// CRC-64 and the hashes built on it

TEST(Crc64, CheckValueIsCrc64Redis) {
    EXPECT_EQ(crc64(0, "123456789", 9), 0xE9C6D914C4B8D9CAULL);
    EXPECT_EQ(utils::hash("123456789"), 0xE9C6D914C4B8D9CAULL);
}

TEST(Crc64, MarketCodeHashes) {
    EXPECT_EQ(utils::hash("SH"), 0xebf49dcc0fbe9058ULL);
    EXPECT_EQ(utils::hash("SZ"), 0x634c8367e76bed2bULL);
    EXPECT_EQ(utils::hash(""), 0ULL);
}

TEST(Crc64, ZeroLengthReturnsStartUnchanged) {
    EXPECT_EQ(crc64(0x1234567890abcdefULL, "xyz", 0), 0x1234567890abcdefULL);
    EXPECT_EQ(crc64(0, static_cast<const unsigned char*>(nullptr), 0), 0ULL);
}

TEST(Crc64, ChainingIsPlainContinuation) {
    EXPECT_EQ(crc64(0, "ab", 2), crc64(crc64(0, "a", 1), "b", 1));
    // A record key hashed field by field equals the hash of its joined text.
    const uint64_t seed = 0xfeedULL;
    uint64_t h = crc64(seed, "SH", 2);
    h = crc64(h, "____", 4);
    h = crc64(h, "600000", 6);
    EXPECT_EQ(h, crc64(seed, "SH____600000", 12));
}

TEST(Crc64, MatchesByteWiseDefinitionAtEveryLengthAndAlignment) {
    std::string data;
    for (int i = 0; i < 300; ++i) {
        data.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    }
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t len = 0; len + offset <= 70; ++len) {
            const std::string piece = data.substr(offset, len);
            const uint64_t start = len * 0x9E3779B97F4A7C15ULL;
            ASSERT_EQ(crc64(start, bytes(data) + offset, len), referenceCrc64(start, piece))
                << "offset " << offset << " length " << len;
        }
    }
    EXPECT_EQ(crc64(7, bytes(data), data.size()), referenceCrc64(7, data));
}

TEST(GenHash, HashesTheSignedDecimalText) {
    struct Row {
        long long start;
        long long number;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, "0"},
        {0, 7, "7"},
        {12345, -12, "-12"},
        {-1, 600000, "600000"},
        {99, -1, "-1"},
        {0, LLONG_MAX, "9223372036854775807"},
        {5, LLONG_MIN, "-9223372036854775808"},
        {0, 1000000000000LL, "1000000000000"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::genHash(r.start, r.number),
                  crc64(static_cast<uint64_t>(r.start), r.text, std::strlen(r.text)))
            << r.text;
    }
}

// ---------------------------------------------------------------------------------------------
// SHA-1 and SHA-256

TEST(Sha, FipsVectors) {
    struct Row {
        std::string input;
        const char* sha1;
        const char* sha256;
    };
    const Row rows[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {kTwoBlock, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(sha1Hex(r.input), r.sha1) << '"' << r.input << '"';
        EXPECT_EQ(sha256Hex(r.input), r.sha256) << '"' << r.input << '"';
    }
}

TEST(Sha, MillionAThroughTheStreamingInterface) {
    const std::string chunk(1000, 'a');
    sha1_context c1;
    sha256_context c256;
    sha1_start(&c1);
    sha256_start(&c256);
    for (int i = 0; i < 1000; ++i) {
        sha1_update(&c1, bytes(chunk), chunk.size());
        sha256_update(&c256, bytes(chunk), chunk.size());
    }
    EXPECT_EQ(c1.total[0], 1000000u);
    EXPECT_EQ(c1.total[1], 0u);
    unsigned char d1[20], d256[32];
    sha1_finish(&c1, d1);
    sha256_finish(&c256, d256);
    EXPECT_EQ(hex(d1, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(hex(d256, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha, PiecewiseUpdatesGiveTheOneCallDigest) {
    std::string data(200, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7 + 1);
    }
    const std::vector<std::vector<size_t>> splits = {{200}, {1, 63, 136}, {0, 64, 0, 64, 72}};
    for (const auto& split : splits) {
        sha1_context c1;
        sha256_context c256;
        sha1_start(&c1);
        sha256_start(&c256);
        size_t at = 0;
        for (size_t n : split) {
            sha1_update(&c1, bytes(data) + at, n);
            sha256_update(&c256, bytes(data) + at, n);
            at += n;
        }
        ASSERT_EQ(at, data.size());
        unsigned char d1[20], d256[32];
        sha1_finish(&c1, d1);
        sha256_finish(&c256, d256);
        EXPECT_EQ(hex(d1, 20), sha1Hex(data));
        EXPECT_EQ(hex(d256, 32), sha256Hex(data));
    }
}

TEST(Sha, EveryPaddingLengthAgreesWithOpenssl) {
    std::string data;
    for (size_t len = 0; len <= 200; ++len) {
        ASSERT_EQ(sha1Hex(data), opensslHex(EVP_sha1(), data)) << "length " << len;
        ASSERT_EQ(sha256Hex(data), opensslHex(EVP_sha256(), data)) << "length " << len;
        data.push_back(static_cast<char>(len * 37 + 11));
    }
}

TEST(Sha, GetAfterFinishIsTheDigestAndStartStateIsFips) {
    sha1_context c1;
    sha1_start(&c1);
    unsigned char d1[20];
    sha1_get(&c1, d1);
    EXPECT_EQ(hex(d1, 20), "67452301efcdab8998badcfe10325476c3d2e1f0");
    sha1_update(&c1, bytes("abc"), 3);
    sha1_finish(&c1, d1);
    unsigned char again[20];
    sha1_get(&c1, again);
    EXPECT_EQ(hex(again, 20), hex(d1, 20));

    sha256_context c256;
    sha256_start(&c256);
    unsigned char d256[32];
    sha256_get(&c256, d256);
    EXPECT_EQ(hex(d256, 32), "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19");
}

TEST(Sha, ProcessIsOneCompressionStep) {
    // One block of "abc" with its padding, compressed directly, is the digest of "abc".
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;  // length in bits
    sha1_context c1;
    sha1_start(&c1);
    sha1_process(&c1, block);
    unsigned char d1[20];
    sha1_get(&c1, d1);
    EXPECT_EQ(hex(d1, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");

    sha256_context c256;
    sha256_start(&c256);
    sha256_process(&c256, block);
    unsigned char d256[32];
    sha256_get(&c256, d256);
    EXPECT_EQ(hex(d256, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha, CountCarriesIntoTheHighWord) {
    // A count just below 2^32 bytes, continued across the word boundary; the high word must
    // take the carry, and the bit length written by finish must use it.
    sha1_context c;
    sha1_start(&c);
    c.total[0] = 0xFFFFFFC0u;  // a whole number of blocks, so nothing is buffered
    const std::string data(72, 'q');
    sha1_update(&c, bytes(data), data.size());
    EXPECT_EQ(c.total[0], 8u);
    EXPECT_EQ(c.total[1], 1u);
}

// ---------------------------------------------------------------------------------------------
// Hex

TEST(Hex, Hexlify) {
    const unsigned char in[] = {0x00, 0xAB, 0x7F, 0xF0};
    char out[9];
    EXPECT_EQ(hexlify(out, in, 2), 4);
    EXPECT_STREQ(out, "00ab");
    EXPECT_EQ(hexlify_upper(out, in, 4), 8);
    EXPECT_STREQ(out, "00AB7FF0");
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(hexlify(out, in, 0), 0);
    EXPECT_EQ(out[0], '\0');
    out[0] = 'x';
    EXPECT_EQ(hexlify_upper(out, in, -3), 0);
    EXPECT_EQ(out[0], '\0');
}

TEST(Hex, Unhexlify) {
    struct Row {
        const char* in;
        int length;
        int result;
        std::vector<unsigned char> written;
    };
    const Row rows[] = {
        {"00ab", 4, 2, {0x00, 0xAB}},
        {"00AbFf", 6, 3, {0x00, 0xAB, 0xFF}},
        {"00ab", 2, 1, {0x00}},             // the length, not the NUL, ends the text
        {"0g00", 4, -1, {}},                // a bad digit inside the first pair
        {"zz00", 4, 0, {}},                 // a bad character at index 0
        {"0011x233", 8, -4, {0x00, 0x11}},  // bad character at index 4
        {"00112x33", 8, -5, {0x00, 0x11}},  // bad character at index 5
        {"abcd", -1, 2, {0xAB, 0xCD}},      // no limit: the NUL ends the text
        {"ab", 4, 1, {0xAB}},               // a NUL within the length ends the text
        {"abc", -1, 1, {0xAB}},             // the NUL that stops decoding is the partner
        {"abc", 3, -2, {0xAB}},             // a last digit without its partner
        {"a", 1, 0, {}},
        {"", 0, 0, {}},
        {"", -1, 0, {}},
    };
    for (const Row& r : rows) {
        unsigned char out[8];
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(unhexlify(out, r.in, r.length), r.result) << r.in << " / " << r.length;
        for (size_t i = 0; i < r.written.size(); ++i) {
            EXPECT_EQ(out[i], r.written[i]) << r.in << " byte " << i;
        }
        EXPECT_EQ(out[r.written.size()], 0xEE) << r.in << ": wrote past the decoded bytes";
    }
}

TEST(Hex, RoundTripOfEveryByte) {
    unsigned char in[256];
    for (int i = 0; i < 256; ++i) {
        in[i] = static_cast<unsigned char>(i);
    }
    char text[513];
    ASSERT_EQ(hexlify(text, in, 256), 512);
    unsigned char back[256];
    ASSERT_EQ(unhexlify(back, text, 512), 256);
    EXPECT_EQ(std::memcmp(in, back, 256), 0);
    ASSERT_EQ(hexlify_upper(text, in, 256), 512);
    ASSERT_EQ(unhexlify(back, text, -1), 256);
    EXPECT_EQ(std::memcmp(in, back, 256), 0);
}

// ---------------------------------------------------------------------------------------------
// Password digests

// Collects what is written to the main logger while a test runs.
class CaptureAppender : public log4cxx::AppenderSkeleton {
  public:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        log4cxx::helpers::Transcoder::encode(event->getMessage(), text);
        m_lines.push_back(text);
        m_levels.push_back(event->getLevel()->toInt());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<int> levels() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<int> m_levels;
};

class PasswordDigest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = g_QZStdLogger;
        m_appender = std::make_shared<CaptureAppender>();
        log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("DigestTestCapture");
        logger->removeAllAppenders();
        logger->setAdditivity(false);
        logger->setLevel(log4cxx::Level::getDebug());
        logger->addAppender(m_appender);
        g_QZStdLogger = logger;
    }
    void TearDown() override {
        g_QZStdLogger->removeAllAppenders();
        g_QZStdLogger = m_saved;
    }

    log4cxx::LoggerPtr m_saved;
    std::shared_ptr<CaptureAppender> m_appender;
};

TEST_F(PasswordDigest, Sha1AndSha256Texts) {
    EXPECT_EQ(utils::getSha1Pwd(""), "");
    EXPECT_EQ(utils::getSha256Pwd(""), "");
    EXPECT_EQ(utils::getSha1Pwd("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(utils::getSha256Pwd("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Bytes, not characters: three UTF-8 encoded 中.
    EXPECT_EQ(utils::getSha1Pwd("中中中"), "deffa2d9dd0be07e39d4cb4e4ef70116dbc31047");
}

TEST_F(PasswordDigest, TextsOfDigestLengthAreHashedToo) {
    // A password of 40 (or 64) characters is a password like any other.
    EXPECT_EQ(utils::getSha1Pwd(std::string(40, 'a')), "a56559418dc7908ce5f0b24b05c78e055cb863dc");
    EXPECT_EQ(utils::getSha256Pwd(std::string(64, 'b')),
              "a0fab1377f49a759b57f63318262ebe89fabfc990e8e93ceac2984561482b9d4");
}

TEST_F(PasswordDigest, LoginFormIsFortyLowerCaseHexDigits) {
    const std::string password = "Secret#2024";
    unsigned char d[20];
    sha1_checksum(d, bytes(password), password.size());
    char text[41];
    ASSERT_EQ(hexlify(text, d, 20), 40);
    EXPECT_EQ(std::string(text), utils::getSha1Pwd(password));
    EXPECT_EQ(std::string(text).find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(PasswordDigest, SaltedJoinsWithAStar) {
    EXPECT_EQ(utils::getSaltedPwd("a", "b"), utils::getSha256Pwd("a*b"));
    EXPECT_EQ(utils::getSaltedPwd("a", "b"),
              "15eb0a792505b1914ccd7f8d39a6b0f1985d86b37566faf73a589ea9e8454d8b");
    EXPECT_EQ(utils::getSaltedPwd("", ""), utils::getSha256Pwd("*"));
}

TEST_F(PasswordDigest, UpdateCarriesSha1FormsOver) {
    const std::string sha1Form(40, 'a');
    EXPECT_EQ(utils::updatePwd2Sha256(sha1Form),
              "e33cdf9c7f7120b98e8c78408953e07f2ecd183006b5606df349b4c212acf43e");
    const std::string sha256Form = utils::getSha256Pwd("x");
    EXPECT_EQ(utils::updatePwd2Sha256(sha256Form), sha256Form);
    EXPECT_TRUE(m_appender->lines().empty());
}

TEST_F(PasswordDigest, UpdateWarnsWithTheLengthOnlyForOtherTexts) {
    EXPECT_EQ(utils::updatePwd2Sha256("hunter2secret"), "hunter2secret");
    const auto lines = m_appender->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(m_appender->levels()[0], log4cxx::Level::WARN_INT);
    EXPECT_NE(lines[0].find("13"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("hunter2"), std::string::npos) << lines[0];
    EXPECT_EQ(utils::updatePwd2Sha256(""), "");
    EXPECT_EQ(m_appender->lines().size(), 2u);
}

}  // namespace
