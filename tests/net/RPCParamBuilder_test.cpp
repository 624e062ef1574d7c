#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCCommonParamBuilder.h"
#include "libs/base/src/net/RPCParamBuilder.h"
#include "support/CaptureConnection.h"

namespace {

using net::ByteArray;

// {"func": "login", "params" (type 4): {"req": {"a": 1}}}
const ByteArray kLoginDoc = {0x33, 0x00, 0x00, 0x00, 0x02, 0x66, 0x75, 0x6E, 0x63, 0x00, 0x06,
                             0x00, 0x00, 0x00, 0x6C, 0x6F, 0x67, 0x69, 0x6E, 0x00, 0x04, 0x70,
                             0x61, 0x72, 0x61, 0x6D, 0x73, 0x00, 0x16, 0x00, 0x00, 0x00, 0x03,
                             0x72, 0x65, 0x71, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x10, 0x61, 0x00,
                             0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

boost::shared_ptr<net::IRPCParamBuilder> buildLogin() {
    auto b = net::IRPCParamBuilder::createCommonBuilder();
    b->init("login");
    bson::BSONObjBuilder* p = b->getParamBuilder();
    EXPECT_EQ(p, b->getParamBuilder());
    p->append("req", BSON("a" << 1));
    p->doneFast();  // callers may finish it themselves
    b->done();
    return b;
}

class ConnectionHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        holder = testsupport::CaptureConnection::make(io);
        connection = holder;
    }

    boost::asio::io_service io;
    boost::shared_ptr<testsupport::CaptureConnection> holder;
    boost::shared_ptr<net::NetConnection> connection;
};

TEST(RPCCommonParamBuilder, RequestLayoutGolden) {
    auto b = buildLogin();
    ByteArray expected(12, 0);
    expected.insert(expected.end(), kLoginDoc.begin(), kLoginDoc.end());
    EXPECT_EQ(b->getAlloc()->bytes(), expected);
    const bson::BSONObj obj = b->getObj();
    EXPECT_EQ(obj.firstElementFieldName(), std::string("func"));
    EXPECT_EQ(obj["params"].type(), bson::Array);
    EXPECT_EQ(obj["params"].embeddedObject()["req"]["a"].Int(), 1);
}

TEST(RPCCommonParamBuilder, WithoutParamsAndDoneTwice) {
    net::RPCCommonParamBuilder b;
    b.init("ping");
    b.done();
    b.done();
    // {"func": "ping"}
    ByteArray expected(12, 0);
    const ByteArray doc = {0x14, 0x00, 0x00, 0x00, 0x02, 0x66, 0x75, 0x6E, 0x63, 0x00,
                           0x05, 0x00, 0x00, 0x00, 0x70, 0x69, 0x6E, 0x67, 0x00, 0x00};
    expected.insert(expected.end(), doc.begin(), doc.end());
    EXPECT_EQ(b.getAlloc()->bytes(), expected);
}

TEST(NetPackageAlloc, MakeRequestPlainGolden) {
    auto b = buildLogin();
    ByteArray& frame =
        b->getAlloc()->makeRequest(5, 3, boost::shared_ptr<net::NetConnection>(), 7, true);
    ByteArray expected = {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x05, 0x00, 0x03, 0x00, 0x40};
    expected.insert(expected.end(), kLoginDoc.begin(), kLoginDoc.end());
    EXPECT_EQ(frame, expected);
    // The finished request stays readable after the buffer became a frame.
    EXPECT_EQ(b->getObj()["func"].String(), "login");
}

TEST_F(ConnectionHooks, MakeRequestCodeChoice) {
    struct Case {
        int ownCode, crcMode;
        unsigned char asked;
        bool useConnectionCode;
        unsigned short flags;
    } cases[] = {
        {1, 0, 5, true, 0x0041}, {1, 0, 5, false, 0x0045}, {0, 0, 2, true, 0x0042},
        {0, 2, 0, true, 0x2040}, {0, 1, 4, true, 0x0044},  {6, 2, 0, true, 0x2046},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        holder->setCompressType(static_cast<signed char>(c.ownCode));
        holder->setCrcMode(static_cast<unsigned char>(c.crcMode));
        auto b = buildLogin();
        ByteArray& frame =
            b->getAlloc()->makeRequest(1, 3, connection, c.asked, c.useConnectionCode);
        net::NetPackageHeader h;
        h.decode(frame, 0);
        EXPECT_EQ(h.flagsWord(), c.flags);
        EXPECT_EQ(h.length, frame.size());
        ByteArray scratch;
        const unsigned char* out = nullptr;
        size_t len = 0;
        ASSERT_EQ(net::unpackPayload(h, frame.data() + 12, frame.size() - 12, scratch, &out, &len),
                  0);
        EXPECT_EQ(ByteArray(out, out + len), kLoginDoc);
    }
}

TEST(NetPackageAlloc, MakeJsonRequest) {
    auto b = net::IRPCParamBuilder::createCommonBuilder();
    b->init("f");
    b->done();
    ByteArray& frame =
        b->getAlloc()->makeJsonRequest(2, 3, boost::shared_ptr<net::NetConnection>(), 0, true);
    const std::string json(frame.begin() + 12, frame.end());
    EXPECT_EQ(bson::fromjson(json)["func"].String(), "f");
    EXPECT_EQ(frame[3], 12 + json.size());
}

TEST(NetPackageAlloc, MallocReallocFree) {
    std::vector<uint8_t> bytes(3, 9);
    net::NetPackageAlloc a(bytes);
    void* p = a.Malloc(0);
    EXPECT_EQ(bytes.size(), 12u);
    EXPECT_EQ(p, bytes.data() + 12);
    uint8_t* q = static_cast<uint8_t*>(a.Malloc(4));
    q[0] = 0xAB;
    q = static_cast<uint8_t*>(a.Realloc(q, 100));
    EXPECT_EQ(bytes.size(), 112u);
    EXPECT_EQ(q[0], 0xAB);
    a.Realloc(q, 2);
    EXPECT_EQ(bytes.size(), 14u);
    a.Free(q);
    EXPECT_TRUE(bytes.empty());
}

TEST(NetPackageAlloc, InvalidDocumentThrows) {
    struct Case {
        const char* name;
        ByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", ByteArray(12, 0)},
        {"size zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative size", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"past the buffer", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}},
        {"above the limit", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x02, 0x08}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        net::NetPackageAlloc a(bytes);
        EXPECT_THROW(a.makeRequest(1, 3, boost::shared_ptr<net::NetConnection>(), 0, true),
                     bson::DBException);
    }
}

TEST(NetPackageAlloc, DefaultInstanceIsPerThread) {
    net::NetPackageAlloc* mine = &net::NetPackageAlloc::defaultInstance();
    EXPECT_EQ(mine, &net::NetPackageAlloc::defaultInstance());
    net::NetPackageAlloc* other = nullptr;
    std::vector<uint8_t>* otherBytes = nullptr;
    std::thread t([&] {
        other = &net::NetPackageAlloc::defaultInstance();
        otherBytes = &other->bytes();
    });
    t.join();
    EXPECT_NE(mine, other);
    EXPECT_NE(&mine->bytes(), otherBytes);
}

TEST(RPCCommon, MakeBsonPackGolden) {
    std::vector<unsigned char> out = {1, 2, 3};
    net::makeBsonPack(BSON("a" << 1), 0x500000001LL, 4, out, 9, 2);
    // {"a": 1} plain (code 9 is no compression), CRC trailer of the document.
    const ByteArray expected = {0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04,
                                0x25, 0x40, 0x0C, 0x00, 0x00, 0x00, 0x10, 0x61, 0x00, 0x01,
                                0x00, 0x00, 0x00, 0x00, 0x96, 0xEF, 0xED, 0xB4};
    EXPECT_EQ(out, expected);
}

}  // namespace
