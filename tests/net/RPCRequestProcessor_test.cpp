#include "libs/base/src/net/RPCRequestProcessor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "support/CaptureConnection.h"
#include "utils/QZError.h"
#include "utils/commonFunc.h"

namespace {

using net::ByteArray;

class ProcessorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        holder = testsupport::CaptureConnection::make(io);
        connection = holder;
    }

    // The single reply's document, after checking the frame around it.
    bson::BSONObj onlyReply(unsigned long long expectedId) {
        EXPECT_EQ(holder->sent.size(), 1u);
        if (holder->sent.empty()) {
            return bson::BSONObj();
        }
        const ByteArray& f = holder->sent[0];
        net::NetPackageHeader h;
        EXPECT_EQ(h.decode(f, 0), 12);
        EXPECT_EQ(h.type, 3);
        EXPECT_EQ(h.packageId, expectedId);
        EXPECT_EQ(h.length, f.size());
        payload.assign(f.begin() + 12, f.end());
        return bson::BSONObj(reinterpret_cast<const char*>(payload.data())).getOwned();
    }

    boost::asio::io_service io;
    boost::shared_ptr<testsupport::CaptureConnection> holder;
    boost::shared_ptr<net::NetConnection> connection;
    ByteArray payload;
    net::RPCRequestProcessor processor;
};

TEST_F(ProcessorTest, UnknownNameRepliesNoHandlerGolden) {
    processor.onRequest("nobody", bson::BSONObj(), 7, connection);
    ASSERT_EQ(holder->sent.size(), 1u);
    const ByteArray doc = {0x4F, 0x00, 0x00, 0x00, 0x03, 0x70, 0x61, 0x72, 0x61, 0x6D, 0x73, 0x00,
                           0x36, 0x00, 0x00, 0x00, 0x10, 0x45, 0x72, 0x72, 0x6F, 0x72, 0x49, 0x44,
                           0x00, 0x45, 0x0D, 0x03, 0x00, 0x02, 0x45, 0x72, 0x72, 0x6F, 0x72, 0x4D,
                           0x73, 0x67, 0x00, 0x16, 0x00, 0x00, 0x00, 0xE6, 0x9C, 0xAA, 0xE6, 0x89,
                           0xBE, 0xE5, 0x88, 0xB0, 0xE5, 0xA4, 0x84, 0xE7, 0x90, 0x86, 0xE5, 0x87,
                           0xBD, 0xE6, 0x95, 0xB0, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61, 0x74, 0x75,
                           0x73, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    ByteArray frame = {0x00, 0x00, 0x00, 0x5B, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0x40};
    frame.insert(frame.end(), doc.begin(), doc.end());
    EXPECT_EQ(holder->sent[0], frame);
}

TEST_F(ProcessorTest, UnknownKeyWithIdZeroIsSilent) {
    processor.onRequest("onConnected", bson::BSONObj(), 0, connection);
    EXPECT_TRUE(holder->sent.empty());
}

TEST_F(ProcessorTest, HandlerResultIsSentParamsFirstGolden) {
    processor.registerFunc("get", [](const bson::BSONObj& params, long long id,
                                     const boost::shared_ptr<net::NetConnection>&) {
        EXPECT_EQ(params["q"].Int(), 9);
        EXPECT_EQ(id, 0x123456789LL);
        return BSON("x" << 2);
    });
    processor.onRequest("get", BSON("q" << 9), 0x123456789LL, connection);
    ASSERT_EQ(holder->sent.size(), 1u);
    const ByteArray expected = {0x00, 0x00, 0x00, 0x31, 0x23, 0x45, 0x67, 0x89, 0x00, 0x03,
                                0x01, 0x40, 0x25, 0x00, 0x00, 0x00, 0x03, 0x70, 0x61, 0x72,
                                0x61, 0x6D, 0x73, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x10, 0x78,
                                0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61,
                                0x74, 0x75, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(holder->sent[0], expected);
}

TEST_F(ProcessorTest, EmptyResultSendsNothingAndIdZeroStillReplies) {
    int calls = 0;
    processor.registerFunc("quiet", [&](const bson::BSONObj&, long long,
                                        const boost::shared_ptr<net::NetConnection>&) {
        ++calls;
        return bson::BSONObj();
    });
    processor.registerFunc("onConnected", [](const bson::BSONObj& params, long long id,
                                             const boost::shared_ptr<net::NetConnection>&) {
        EXPECT_TRUE(params.isEmpty());
        EXPECT_EQ(id, 0);
        return BSON("hello" << 1);
    });
    processor.onRequest("quiet", bson::BSONObj(), 3, connection);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(holder->sent.empty());
    processor.onRequest("onConnected", bson::BSONObj(), 0, connection);
    const bson::BSONObj r = onlyReply(0);
    EXPECT_EQ(r["status"].Int(), 0);
    EXPECT_EQ(r["params"]["hello"].Int(), 1);
}

TEST_F(ProcessorTest, ThrowingHandlersBecomeStatusOne) {
    struct Case {
        const char* name;
        net::RPCHandler handler;
        int errorId;
        const char* message;
    } cases[] = {
        {"qzerror",
         [](const bson::BSONObj&, long long, const boost::shared_ptr<net::NetConnection>&)
             -> bson::BSONObj { throw utils::QZError(4711, "bad thing"); },
         4711, "bad thing"},
        {"document",
         [](const bson::BSONObj&, long long,
            const boost::shared_ptr<net::NetConnection>&) -> bson::BSONObj {
             throw BSON("ErrorID" << 12 << "ErrorMsg"
                                  << "doc");
         },
         12, "doc"},
        {"runtime_error",
         [](const bson::BSONObj&, long long, const boost::shared_ptr<net::NetConnection>&)
             -> bson::BSONObj { throw std::runtime_error("boom"); },
         300000, "未知错误"},
        {"int",
         [](const bson::BSONObj&, long long,
            const boost::shared_ptr<net::NetConnection>&) -> bson::BSONObj { throw 5; },
         300000, "未知错误"},
        {"empty function", net::RPCHandler(), 300000, "未知错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holder->sent.clear();
        processor.registerFunc(c.name, c.handler);
        processor.onRequest(c.name, bson::BSONObj(), 11, connection);
        const bson::BSONObj r = onlyReply(11);
        EXPECT_EQ(r.firstElementFieldName(), std::string("params"));
        EXPECT_EQ(r["status"].Int(), 1);
        EXPECT_EQ(r["params"]["ErrorID"].Int(), c.errorId);
        EXPECT_EQ(r["params"]["ErrorMsg"].String(), c.message);
    }
}

TEST_F(ProcessorTest, NumericKeysDispatchSignExtended) {
    int seen = 0;
    processor.registerFunc(
        static_cast<uint64_t>(static_cast<int64_t>(-5)),
        [&](const bson::BSONObj&, long long, const boost::shared_ptr<net::NetConnection>&) {
            seen = -5;
            return bson::BSONObj();
        });
    processor.registerFunc(uint64_t{42}, [&](const bson::BSONObj&, long long,
                                             const boost::shared_ptr<net::NetConnection>&) {
        seen = 42;
        return bson::BSONObj();
    });
    processor.onRequest(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(-5))),
                        bson::BSONObj(), 1, connection);
    EXPECT_EQ(seen, -5);
    processor.onRequest(uint64_t{42}, bson::BSONObj(), 1, connection);
    EXPECT_EQ(seen, 42);
    EXPECT_TRUE(holder->sent.empty());
    // A name reaches the handler registered under its CRC-64.
    processor.onRequest(utils::hash("x"), bson::BSONObj(), 2, connection);
    EXPECT_EQ(onlyReply(2)["params"]["ErrorID"].Int(), 200005);
}

TEST_F(ProcessorTest, ReplyUsesConnectionCodeAndCrc) {
    holder->setCompressType(2);
    holder->setCrcMode(2);
    processor.onRequest("nobody", bson::BSONObj(), 9, connection);
    ASSERT_EQ(holder->sent.size(), 1u);
    const ByteArray& f = holder->sent[0];
    net::NetPackageHeader h;
    h.decode(f, 0);
    EXPECT_EQ(h.flagsWord(), 0x2042);
    EXPECT_EQ(h.length, f.size());
    ByteArray scratch;
    const unsigned char* out = nullptr;
    size_t len = 0;
    ASSERT_EQ(net::unpackPayload(h, f.data() + 12, f.size() - 12, scratch, &out, &len), 0);
    const bson::BSONObj r(reinterpret_cast<const char*>(out));
    EXPECT_EQ(r["params"]["ErrorID"].Int(), 200005);
}

TEST_F(ProcessorTest, NullConnectionDoesNotCrash) {
    processor.onRequest("nobody", bson::BSONObj(), 9, boost::shared_ptr<net::NetConnection>());
    EXPECT_TRUE(holder->sent.empty());
}

net::RPCHandler returning(int v) {
    return [v](const bson::BSONObj&, long long, const boost::shared_ptr<net::NetConnection>&) {
        return BSON("v" << v);
    };
}

int valueOf(const net::RPCHandler& h) {
    return h(bson::BSONObj(), 0, boost::shared_ptr<net::NetConnection>())["v"].Int();
}

TEST(RPCRequestProcessorTable, RegistrationRules) {
    net::RPCRequestProcessor p;
    p.registerFunc("a", returning(1));
    p.registerFunc("a", returning(2));  // replaces
    ASSERT_EQ(p.getFuncTable().count(utils::hash("a")), 1u);
    EXPECT_EQ(valueOf(p.getFuncTable().at(utils::hash("a"))), 2);

    p.setFuncTable(std::map<std::string, net::RPCHandler>{{"b", returning(3)}});
    EXPECT_EQ(p.getFuncTable().size(), 2u);  // map form keeps earlier entries

    net::RPCFuncTable replacement;
    replacement[7] = returning(7);
    replacement.max_load_factor(0.5f);
    p.setFuncTable(replacement);  // hash-map form drops them
    EXPECT_EQ(p.getFuncTable().size(), 1u);
    EXPECT_EQ(p.getFuncTable().max_load_factor(), 0.5f);
    p.setFuncTable(p.getFuncTable());
    EXPECT_EQ(p.getFuncTable().size(), 1u);

    p.setInited(true);
    p.registerFunc("c", returning(4));
    p.registerFunc(uint64_t{8}, returning(8));
    p.setFuncTable(std::map<std::string, net::RPCHandler>{{"d", returning(5)}});
    p.setFuncTable(net::RPCFuncTable());
    EXPECT_EQ(p.getFuncTable().size(), 1u);
    EXPECT_EQ(p.getFuncTable().count(7), 1u);
}

TEST(RPCCommon, NetErrorDocuments) {
    const bson::BSONObj e = net::makeNetErrorObj(
        boost::system::errc::make_error_code(boost::system::errc::connection_refused));
    EXPECT_EQ(e["errorID"].Int(), ECONNREFUSED);
    EXPECT_FALSE(e["error"].String().empty());
    EXPECT_TRUE(e["isNetError"].Bool());
    EXPECT_TRUE(net::isNetError(e));
    const bson::BSONObj t = net::makeNetErrorObj(std::string("gone"));
    EXPECT_EQ(t.toString(), "{ error: \"gone\", isNetError: true }");
    EXPECT_TRUE(net::isNetError(BSON("isNetError" << 0)));
    EXPECT_FALSE(net::isNetError(BSON("error"
                                      << "x")));
}

TEST_F(ProcessorTest, SendRpcResponseChoosesStatus) {
    EXPECT_TRUE(net::sendRPCResponse(BSON("a" << 1), bson::BSONObj(), 4, connection, 3, 0));
    EXPECT_EQ(onlyReply(4).toString(), "{ status: 0, params: { a: 1 } }");
    holder->sent.clear();
    holder->accept = false;
    EXPECT_FALSE(net::sendRPCResponse(BSON("a" << 1), BSON("ErrorID" << 1), 4, connection, 3, 0));
    EXPECT_EQ(onlyReply(4).toString(), "{ status: 1, params: { ErrorID: 1 } }");
    EXPECT_FALSE(
        net::sendBsonData(BSON("a" << 1), 1, boost::shared_ptr<net::NetConnection>(), 3, 0));
}

}  // namespace
