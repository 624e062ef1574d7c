#include "libs/base/src/net/NetPackageParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::ByteArray;
using net::NetPackageHeader;
using net::NetPackageParser;

struct Frame {
    unsigned short type;
    unsigned long long id;
    std::string payload;
};

// Everything the parser found, in order; stops at the first false.
std::vector<Frame> drain(NetPackageParser& parser, bool* error = nullptr) {
    std::vector<Frame> out;
    NetPackageHeader h;
    unsigned char* data = nullptr;
    size_t len = 0;
    while (parser.nextPackage(&h, &data, &len, error)) {
        out.push_back({h.type, h.packageId, std::string(reinterpret_cast<char*>(data), len)});
    }
    return out;
}

ByteArray raw(unsigned int length, unsigned int idLow, unsigned short type, unsigned short flags,
              const std::string& payload) {
    ByteArray b = {
        static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
        static_cast<unsigned char>(length >> 8),  static_cast<unsigned char>(length),
        static_cast<unsigned char>(idLow >> 24),  static_cast<unsigned char>(idLow >> 16),
        static_cast<unsigned char>(idLow >> 8),   static_cast<unsigned char>(idLow),
        static_cast<unsigned char>(type >> 8),    static_cast<unsigned char>(type),
        static_cast<unsigned char>(flags >> 8),   static_cast<unsigned char>(flags)};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Three frames back to back: an empty one, a ping with a high id, an RPC frame.
ByteArray threeFrames() {
    ByteArray s = raw(12, 1, 3, 0x0040, "");
    ByteArray ping = raw(16, 5, 1, 0x0140, std::string("\x00\x00\x00\x2A", 4));
    ByteArray rpc = raw(12 + 26, 77, 3, 0x0040, "abcdefghijklmnopqrstuvwxyz");
    s.insert(s.end(), ping.begin(), ping.end());
    s.insert(s.end(), rpc.begin(), rpc.end());
    return s;
}

void expectThree(const std::vector<Frame>& got) {
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, 3);
    EXPECT_EQ(got[0].payload, "");
    EXPECT_EQ(got[1].type, 1);
    EXPECT_EQ(got[1].id, 4294967301ULL);
    EXPECT_EQ(got[1].payload, std::string("\x00\x00\x00\x2A", 4));
    EXPECT_EQ(got[2].id, 77u);
    EXPECT_EQ(got[2].payload, "abcdefghijklmnopqrstuvwxyz");
}

TEST(NetPackageParser, StartsEmpty) {
    NetPackageParser p;
    EXPECT_TRUE(p.isInitStatus());
    EXPECT_EQ(p.bufferSize(), 65536u);
    EXPECT_TRUE(drain(p).empty());
}

TEST(NetPackageParser, ManyFramesInOneRead) {
    NetPackageParser p;
    const ByteArray s = threeFrames();
    p.feedData(s, s.size());
    bool error = false;
    expectThree(drain(p, &error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(p.isInitStatus());
}

TEST(NetPackageParser, SplitAtEveryByteBoundary) {
    const ByteArray s = threeFrames();
    for (size_t cut = 0; cut <= s.size(); ++cut) {
        SCOPED_TRACE(cut);
        NetPackageParser p;
        std::vector<Frame> got;
        ByteArray first(s.begin(), s.begin() + cut);
        ByteArray second(s.begin() + cut, s.end());
        p.feedPack(first, first.size());
        for (auto& f : drain(p))
            got.push_back(f);
        p.feedPack(second, second.size());
        for (auto& f : drain(p))
            got.push_back(f);
        expectThree(got);
        EXPECT_TRUE(p.isInitStatus());
    }
}

TEST(NetPackageParser, OneByteAtATime) {
    const ByteArray s = threeFrames();
    NetPackageParser p;
    std::vector<Frame> got;
    for (unsigned char b : s) {
        p.feedData(ByteArray{b}, 1);
        for (auto& f : drain(p))
            got.push_back(f);
    }
    expectThree(got);
}

TEST(NetPackageParser, ThreeChunksFirstShorterThanHeader) {
    const ByteArray f = raw(12 + 26, 77, 3, 0x0040, "abcdefghijklmnopqrstuvwxyz");
    NetPackageParser p;
    p.feedData(ByteArray(f.begin(), f.begin() + 7), 7);
    EXPECT_TRUE(drain(p).empty());
    p.feedData(ByteArray(f.begin() + 7, f.begin() + 20), 13);
    EXPECT_TRUE(drain(p).empty());
    p.feedData(ByteArray(f.begin() + 20, f.end()), f.size() - 20);
    auto got = drain(p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "abcdefghijklmnopqrstuvwxyz");
}

TEST(NetPackageParser, PartialTailMovesToFront) {
    ByteArray s = raw(15, 1, 3, 0x0040, "xyz");
    const ByteArray next = raw(20, 2, 3, 0x0040, "12345678");
    s.insert(s.end(), next.begin(), next.begin() + 5);
    NetPackageParser p;
    p.feedData(s, s.size());
    NetPackageHeader h;
    unsigned char* data = nullptr;
    size_t len = 0;
    ASSERT_TRUE(p.nextPackage(&h, &data, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), len), "xyz");
    EXPECT_FALSE(p.nextPackage(&h, &data, &len));
    EXPECT_EQ(p.readPosition(), 0u);
    EXPECT_EQ(p.writePosition(), 5u);
    unsigned char front[5];
    ASSERT_TRUE(p.getData(front, 5));
    EXPECT_EQ(ByteArray(front, front + 5), ByteArray(next.begin(), next.begin() + 5));
    EXPECT_FALSE(p.getData(front, 6));
    p.feedData(ByteArray(next.begin() + 5, next.end()), next.size() - 5);
    auto got = drain(p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "12345678");
}

TEST(NetPackageParser, LargeFrameInChunks) {
    const size_t total = 200000;
    std::string payload(total - 12, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 31);
    const ByteArray f = raw(total, 9, 11, 0x0040, payload);
    NetPackageParser p;
    std::vector<Frame> got;
    for (size_t off = 0; off < f.size(); off += 65536) {
        const size_t n = std::min<size_t>(65536, f.size() - off);
        p.feedData(ByteArray(f.begin() + off, f.begin() + off + n), n);
        for (auto& fr : drain(p))
            got.push_back(fr);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 11);
    EXPECT_EQ(got[0].payload, payload);
}

TEST(NetPackageParser, LengthLimits) {
    struct Case {
        unsigned int length;
        bool error;
    } cases[] = {
        {0, true},           {11, true},         {12, false},
        {536870912U, false}, {536870913U, true}, {0xFFFFFFFFU, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        NetPackageParser p;
        const ByteArray h = raw(c.length, 1, 3, 0x0040, "");
        p.feedData(h, h.size());
        bool error = false;
        NetPackageHeader hd;
        unsigned char* data = nullptr;
        size_t len = 0;
        const bool got = p.nextPackage(&hd, &data, &len, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(got, c.length == 12);
        if (c.error) {
            EXPECT_TRUE(p.isInitStatus());
        }
    }
}

TEST(NetPackageParser, LengthErrorDropsBufferedFrames) {
    ByteArray s = raw(11, 1, 3, 0x0040, "");
    const ByteArray good = raw(12, 2, 3, 0x0040, "");
    s.insert(s.end(), good.begin(), good.end());
    NetPackageParser p;
    p.feedData(s, s.size());
    EXPECT_FALSE(p.nextPackage(nullptr, nullptr, nullptr, nullptr));  // no error flag given
    EXPECT_TRUE(p.isInitStatus());
    // Bytes fed afterwards are read as the start of a new frame.
    p.feedData(good, good.size());
    EXPECT_EQ(drain(p).size(), 1u);
}

TEST(NetPackageParser, FeedLengthBeyondVectorIsClamped) {
    const ByteArray f = raw(12, 1, 3, 0x0040, "");
    NetPackageParser p;
    p.feedData(f, 1000);
    EXPECT_EQ(p.writePosition(), 12u);
    EXPECT_EQ(drain(p).size(), 1u);
}

TEST(NetPackageParser, MoveNextAndRemainData) {
    NetPackageParser p;
    const ByteArray bytes = {1, 2, 3, 4, 5};
    NetPackageHeader h;
    unsigned char* data = nullptr;
    size_t len = 0;
    EXPECT_TRUE(p.getRemainData(&h, &data, &len).empty());
    EXPECT_EQ(data, nullptr);
    p.feedPack(bytes, bytes.size());
    p.moveNext(2);
    p.moveNext(4);  // more than held: nothing
    EXPECT_EQ(p.readPosition(), 2u);
    EXPECT_EQ(p.getRemainData(&h, &data, &len), (ByteArray{3, 4, 5}));
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(data[0], 3);
    p.ajust();
    EXPECT_EQ(p.readPosition(), 0u);
    EXPECT_EQ(p.writePosition(), 3u);
    p.reset();
    EXPECT_TRUE(p.isInitStatus());
}

TEST(NetPackageParser, BigBufferIsReleasedWhenEmpty) {
    const size_t total = 5 * 1024 * 1024;
    const ByteArray f = raw(total, 1, 11, 0x0040, std::string(total - 12, 'q'));
    NetPackageParser p;
    p.feedData(f, f.size());
    EXPECT_GE(p.bufferSize(), total);
    EXPECT_EQ(drain(p).size(), 1u);
    EXPECT_EQ(p.bufferSize(), 65536u);
}

}  // namespace
