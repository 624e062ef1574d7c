// Frames and documents of the RPC layer: golden bytes of the answer and the two
// network-error documents, the frame writers' code and trailer choices, and the
// small validity tests.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "support/CaptureConnection.h"
#include "utils/bson.h"

namespace {

std::vector<unsigned char> hexBytes(const std::string& text) {
    std::vector<unsigned char> out;
    unsigned int v = 0;
    int n = 0;
    for (char c : text) {
        if (c == ' ') {
            continue;
        }
        v = v * 16 + static_cast<unsigned int>(
                         std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
        if (++n == 2) {
            out.push_back(static_cast<unsigned char>(v));
            v = 0;
            n = 0;
        }
    }
    return out;
}

std::vector<unsigned char> docBytes(const bson::BSONObj& doc) {
    return std::vector<unsigned char>(doc.objdata(), doc.objdata() + doc.objsize());
}

// Captures what the frame writers queue on a connection whose codes the cases set.
class CaptureFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        connection = testsupport::CaptureConnection::make(io);
        connection->setCrcMode(1);
    }
    void TearDown() override { connection.reset(); }

    // The frame queued last.
    const std::vector<unsigned char>& sent() const {
        static const std::vector<unsigned char> none;
        return connection->sent.empty() ? none : connection->sent.back();
    }

    boost::asio::io_service io;
    boost::shared_ptr<testsupport::CaptureConnection> connection;
};

}  // namespace

TEST_F(CaptureFrames, AnswerDocumentsGolden) {
    struct Case {
        bson::BSONObj answer;
        bson::BSONObj error;
        long long id;
        const char* hex;
    } cases[] = {
        {BSON("a" << 1), bson::BSONObj(), 5,
         "00 00 00 31 00 00 00 05 00 03 00 40 25 00 00 00 10 73 74 61 74 75 73 00 00 00 00 00 "
         "03 70 61 72 61 6d 73 00 0c 00 00 00 10 61 00 01 00 00 00 00 00"},
        // A non-empty error wins whatever the answer holds.
        {BSON("a" << 1), BSON("ErrorID" << 7), 6,
         "00 00 00 37 00 00 00 06 00 03 00 40 2b 00 00 00 10 73 74 61 74 75 73 00 01 00 00 00 "
         "03 70 61 72 61 6d 73 00 12 00 00 00 10 45 72 72 6f 72 49 44 00 07 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        connection->sent.clear();
        ASSERT_TRUE(net::sendRPCResponse(c.answer, c.error, c.id, connection, 3, 0));
        EXPECT_EQ(connection->sent.size(), 1u);
        EXPECT_EQ(sent(), hexBytes(c.hex)) << c.id;
        EXPECT_TRUE(connection->lastAsync);
    }
}

TEST(RPCCommon, NetworkErrorDocumentsGolden) {
    EXPECT_EQ(docBytes(net::makeNetErrorObj(std::string("read data error"))),
              hexBytes("2d 00 00 00 02 65 72 72 6f 72 00 10 00 00 00 72 65 61 64 20 64 61 74 "
                       "61 20 65 72 72 6f 72 00 08 69 73 4e 65 74 45 72 72 6f 72 00 01 00"));
    const boost::system::error_code refused(111, boost::system::system_category());
    EXPECT_EQ(docBytes(net::makeNetErrorObj(refused)),
              hexBytes("3d 00 00 00 10 65 72 72 6f 72 49 44 00 6f 00 00 00 02 65 72 72 6f 72 "
                       "00 13 00 00 00 43 6f 6e 6e 65 63 74 69 6f 6e 20 72 65 66 75 73 65 64 "
                       "00 08 69 73 4e 65 74 45 72 72 6f 72 00 01 00"));
    EXPECT_EQ(net::makeNetErrorObj(refused).nFields(), 3);
    EXPECT_EQ(std::string(net::makeNetErrorObj(refused).firstElementFieldName()), "errorID");
    EXPECT_EQ(net::makeNetErrorObj(std::string("x")).nFields(), 2);
}

TEST(RPCCommon, RequestFrameGolden) {
    std::vector<unsigned char> out(3, 0xAA);  // former contents replaced
    net::makeBsonPack(BSON("params" << BSON("a" << 1) << "func"
                                    << "echo"),
                      0, 3, out, 0, 0);
    EXPECT_EQ(out, hexBytes("00 00 00 34 00 00 00 00 00 03 00 40 28 00 00 00 03 70 61 72 61 6d "
                            "73 00 0c 00 00 00 10 61 00 01 00 00 00 00 02 66 75 6e 63 00 05 00 "
                            "00 00 65 63 68 6f 00 00"));
}

TEST(RPCCommon, CodesAboveSixAndZeroGoPlain) {
    const bson::BSONObj doc = BSON("k" << std::string(300, 'x'));
    for (unsigned char code : {0, 7, 9, 200}) {
        std::vector<unsigned char> out;
        net::makeBsonPack(doc, 1, 3, out, code, 1);
        net::NetPackageHeader h;
        h.decode(out, 0);
        EXPECT_EQ(h.compressType, 0) << int(code);
        EXPECT_EQ(out.size(), 12u + doc.objsize());
        EXPECT_EQ(0, std::memcmp(out.data() + 12, doc.objdata(), doc.objsize()));
    }
}

TEST(RPCCommon, CompressedFramesDecodeBack) {
    const bson::BSONObj doc = BSON("k" << std::string(3000, 'y'));
    for (unsigned char code : {1, 2, 3, 4, 5, 6}) {
        std::vector<unsigned char> out;
        net::makeBsonPack(doc, 77, 3, out, code, 2);
        net::NetPackageHeader h;
        h.decode(out, 0);
        EXPECT_EQ(h.compressType, code);
        EXPECT_EQ(h.crcFlag, 1);
        EXPECT_EQ(h.length, out.size());
        EXPECT_LT(out.size(), 1000u);
        net::ByteArray scratch;
        const unsigned char* plain = nullptr;
        size_t n = 0;
        ASSERT_EQ(net::unpackPayload(h, out.data() + 12, out.size() - 12, scratch, &plain, &n), 0);
        ASSERT_EQ(n, static_cast<size_t>(doc.objsize()));
        EXPECT_EQ(0, std::memcmp(plain, doc.objdata(), n));
    }
}

TEST(RPCCommon, BinaryPack) {
    std::vector<unsigned char> out;
    net::makeBinaryPack("abc", 3, 9, 11, out, 0, 1);
    EXPECT_EQ(out, hexBytes("00 00 00 0f 00 00 00 09 00 0b 00 40 61 62 63"));
    net::makeBinaryPack(nullptr, 0, 9, 11, out, 0, 1);
    EXPECT_EQ(out.size(), 12u);
    net::makeBinaryPack("abc", 3, 9, 11, out, 0, 2);
    EXPECT_EQ(out.size(), 19u);  // trailer counted in the length
    EXPECT_EQ(out[3], 19);
}

TEST_F(CaptureFrames, ConnectionCodeAndCrcMode) {
    const bson::BSONObj doc = BSON("k" << std::string(2000, 'z'));
    struct Case {
        int own;
        int crc;
        unsigned char asked;
        unsigned char bsonCode;    // code written by sendBsonData
        unsigned char binaryCode;  // code written by sendBinaryData
        bool trailer;
    } cases[] = {
        {0, 1, 1, 1, 1, false}, {6, 1, 1, 6, 1, false}, {2, 0, 0, 2, 2, false},
        {4, 2, 0, 4, 4, true},  {0, 2, 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        connection->setCompressType(static_cast<signed char>(c.own));
        connection->setCrcMode(static_cast<unsigned char>(c.crc));
        ASSERT_TRUE(net::sendBsonData(doc, 3, connection, 3, c.asked));
        net::NetPackageHeader h;
        h.decode(sent(), 0);
        EXPECT_EQ(h.compressType, c.bsonCode) << c.own << "/" << int(c.asked);
        EXPECT_EQ(h.crcFlag != 0, c.trailer);
        EXPECT_EQ(h.length, sent().size());
        ASSERT_TRUE(net::sendBinaryData(reinterpret_cast<const char*>(doc.objdata()),
                                        static_cast<unsigned>(doc.objsize()), 3, connection, 11,
                                        c.asked));
        h.decode(sent(), 0);
        EXPECT_EQ(h.compressType, c.binaryCode) << c.own << "/" << int(c.asked);
    }
    EXPECT_FALSE(net::sendBsonData(doc, 1, boost::shared_ptr<net::NetConnection>(), 3, 0));
    EXPECT_FALSE(net::sendBinaryData("a", 1, 1, boost::shared_ptr<net::NetConnection>(), 11, 0));
    EXPECT_FALSE(net::sendRPCResponse(doc, bson::BSONObj(), 1,
                                      boost::shared_ptr<net::NetConnection>(), 3, 0));
}

TEST(RPCCommon, EmitRequestWithoutRpcConnection) {
    int called = 0;
    net::CallbackFunc cb = [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
        ++called;
    };
    EXPECT_EQ(
        net::emitRequest(boost::shared_ptr<net::NetConnection>(), "m", bson::BSONObj(), false, cb),
        -1);
    EXPECT_EQ(called, 0);
}

TEST(RPCCommon, SmallTests) {
    EXPECT_TRUE(net::isNetError(BSON("isNetError" << false)));
    EXPECT_FALSE(net::isNetError(BSON("error"
                                      << "x")));
    struct {
        const char* name;
        int type;
    } funcs[] = {{"unsubscribe", 0}, {"unsubscribeOrders", 0},
                 {"subscribe", 1},   {"subscribeQuote", 1},
                 {"query", 0},       {"", 0}};
    for (const auto& f : funcs) {
        EXPECT_EQ(net::funcToType(f.name), f.type) << f.name;
    }
    EXPECT_FALSE(net::checkWaitingTime(0));
    EXPECT_TRUE(net::checkWaitingTime(1));
    EXPECT_TRUE(net::checkWaitingTime(500));
    EXPECT_FALSE(net::checkWaitingTime(501));
    EXPECT_FALSE(net::verifyRetryTimes(0));
    EXPECT_TRUE(net::verifyRetryTimes(100));
    EXPECT_FALSE(net::verifyRetryTimes(101));
    EXPECT_FALSE(net::verifyRetryInterval(0));
    EXPECT_TRUE(net::verifyRetryInterval(1));
    EXPECT_TRUE(net::verifyRetryInterval(100));
    EXPECT_FALSE(net::verifyRetryInterval(101));
}
