// One-shot requests against a scripted raw-frame peer: answers, error answers,
// server lists, the monitor question, and replies that must not be trusted
// (hostile lengths, broken trailers, unreadable documents).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "tests/support/FramePeer.h"
#include "tests/support/RefusedPort.h"
#include "utils/bson.h"

using testsupport::FramePeer;
using testsupport::PeerRequest;

namespace {

// A port with nothing listening on it, which no other program can take meanwhile.
unsigned short closedPort() {
    return testsupport::refusedPort();
}

net::ByteArray header(unsigned int length) {
    net::ByteArray b(4);
    b[0] = static_cast<unsigned char>(length >> 24);
    b[1] = static_cast<unsigned char>(length >> 16);
    b[2] = static_cast<unsigned char>(length >> 8);
    b[3] = static_cast<unsigned char>(length);
    return b;
}

bson::BSONObj nullParams() {
    bson::BSONObjBuilder b;
    b.append("status", 0);
    b.appendNull("params");
    return b.obj();
}

}  // namespace

TEST(RPCOneShot, AnswerAndRequestFrame) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        p.reply(r, 0, BSON("sum" << r.params["a"].Int() + 1));
    });
    bson::BSONObj error = BSON("stale" << 1);
    const bson::BSONObj answer =
        net::request("127.0.0.1", peer.port(), "add", BSON("a" << 41), &error, 0);
    EXPECT_EQ(answer.toString(), BSON("sum" << 42).toString());
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(peer.waitForRequests(1));
    const PeerRequest r = peer.requests()[0];
    EXPECT_EQ(r.id, 0u);
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.compressType, 0);
    EXPECT_EQ(r.document.toString(), BSON("params" << BSON("a" << 41) << "func"
                                                   << "add")
                                         .toString());
    // The timed form and the throwing form give the same answer.
    EXPECT_EQ(net::request("127.0.0.1", peer.port(), "add", BSON("a" << 1), nullptr, 60).toString(),
              BSON("sum" << 2).toString());
    EXPECT_EQ(net::request("127.0.0.1", peer.port(), "add", BSON("a" << 2)).toString(),
              BSON("sum" << 3).toString());
}

TEST(RPCOneShot, ReplyVariants) {
    struct Case {
        const char* name;
        bson::BSONObj reply;
        std::string answer;
        std::string error;
    } cases[] = {
        {"error answer", BSON("status" << 2 << "params" << BSON("ErrorID" << 9)), "{}",
         BSON("error" << BSON("ErrorID" << 9)).toString()},
        {"null params", nullParams(), "{}", "{}"},
        {"no status", BSON("params" << BSON("x" << 1)), BSON("x" << 1).toString(), "{}"},
        {"params not a document", BSON("status" << 0 << "params" << 5), "{}",
         BSON("error"
              << "invalid reply params")
             .toString()},
        {"params missing", BSON("status" << 0), "{}",
         BSON("error"
              << "invalid reply params")
             .toString()},
    };
    FramePeer peer;
    for (const Case& c : cases) {
        const bson::BSONObj reply = c.reply;
        peer.setScript([reply](FramePeer& p, const PeerRequest& r) {
            p.sendRaw(r.connection, FramePeer::frame(3, r.id, reply));
        });
        for (int timeout : {0, 2}) {
            bson::BSONObj error;
            const bson::BSONObj answer =
                net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, timeout);
            EXPECT_EQ(answer.toString(), c.answer) << c.name;
            EXPECT_EQ(error.toString(), c.error) << c.name;
        }
    }
}

TEST(RPCOneShot, ThrowingFormsThrowTheError) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) { p.reply(r, 1, BSON("e" << 1)); });
    try {
        net::request("127.0.0.1", peer.port(), "m", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(e.toString(), BSON("error" << BSON("e" << 1)).toString());
    }
    // safeRequest throws errors that are not network errors at once.
    EXPECT_THROW(net::safeRequest("127.0.0.1", peer.port(), "m", bson::BSONObj()), bson::BSONObj);
}

TEST(RPCOneShot, HostileReplyLengths) {
    // Each reply is written and the peer then keeps the connection open: a
    // client that trusted the length would wait for bytes that never come.
    struct Case {
        const char* name;
        net::ByteArray bytes;
    } cases[] = {
        {"length below a header", header(8)},
        {"length of a bare header", header(12)},
        {"length 16", header(16)},
        {"length above the frame limit", header(0x20000001u)},
        {"length 0xffffffff", header(0xffffffffu)},
    };
    FramePeer peer;
    for (const Case& c : cases) {
        net::ByteArray bytes = c.bytes;
        bytes.resize(bytes.size() + 8, 0);
        peer.setScript(
            [bytes](FramePeer& p, const PeerRequest& r) { p.sendRaw(r.connection, bytes); });
        // Bad bytes end the call at once, not after the time-out of the second form.
        for (int timeout : {0, 120}) {
            const auto start = std::chrono::steady_clock::now();
            bson::BSONObj error;
            const bson::BSONObj answer =
                net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, timeout);
            EXPECT_TRUE(answer.isEmpty()) << c.name;
            EXPECT_TRUE(net::isNetError(error)) << c.name << " " << error.toString();
            EXPECT_EQ(error["error"].String(), "read length error") << c.name;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.name;
        }
    }
}

TEST(RPCOneShot, BrokenFramesAreNetworkErrors) {
    FramePeer peer;
    const bson::BSONObj reply = BSON("status" << 0 << "params" << BSON("x" << 1));
    struct Case {
        const char* name;
        net::ByteArray bytes;
        std::string error;
    };
    std::vector<Case> cases;
    {
        net::ByteArray f;
        net::makeBsonPack(reply, 0, 3, f, 0, 2);
        f.back() ^= 0xFF;  // trailer no longer matches
        cases.push_back({"bad trailer", f, "package data error"});
    }
    {
        net::ByteArray f = FramePeer::frame(3, 0, reply);
        f[11] = static_cast<unsigned char>((f[11] & ~7) | 1);  // claims zlib
        cases.push_back({"not compressed as claimed", f, "package data error"});
    }
    {
        net::ByteArray f = FramePeer::frame(3, 0, reply);
        f[12] = 0xFF;  // document size beyond the frame
        f[13] = 0x00;
        cases.push_back({"document longer than the frame", f, "invalid reply document"});
    }
    {
        net::ByteArray f;
        net::makeBsonPack(reply, 0, 3, f, 2, 2);  // compressed and with trailer: accepted
        cases.push_back({"compressed with trailer", f, ""});
    }
    for (const Case& c : cases) {
        net::ByteArray bytes = c.bytes;
        peer.setScript(
            [bytes](FramePeer& p, const PeerRequest& r) { p.sendRaw(r.connection, bytes); });
        bson::BSONObj error;
        const bson::BSONObj answer =
            net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, 60);
        if (c.error.empty()) {
            EXPECT_EQ(answer.toString(), BSON("x" << 1).toString()) << c.name;
            EXPECT_TRUE(error.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(answer.isEmpty()) << c.name;
            EXPECT_EQ(error["error"].str(), c.error) << c.name;
        }
    }
}

TEST(RPCOneShot, PeerClosesMidReplyAndTimedStall) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        const net::ByteArray f = FramePeer::replyFrame(r.id, 0, BSON("x" << 1));
        p.sendRaw(r.connection, f.data(), 10);
        p.closeConnections();
    });
    bson::BSONObj error;
    net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, 0);
    EXPECT_TRUE(net::isNetError(error)) << error.toString();
    EXPECT_TRUE(error.hasField("errorID"));  // system-error form
    net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, 60);
    EXPECT_EQ(error.toString(), net::makeNetErrorObj(std::string("read data error")).toString());

    // A peer that never answers: the timed form gives up after its time-out.
    peer.setScript([](FramePeer&, const PeerRequest&) {});
    const auto start = std::chrono::steady_clock::now();
    net::request("127.0.0.1", peer.port(), "m", bson::BSONObj(), &error, 1);
    EXPECT_EQ(error.toString(), net::makeNetErrorObj(std::string("read length error")).toString());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(RPCOneShot, ConnectFailureAndBadHost) {
    const unsigned short port = closedPort();
    bson::BSONObj error;
    net::request("127.0.0.1", port, "m", bson::BSONObj(), &error, 0);
    EXPECT_TRUE(net::isNetError(error));
    EXPECT_EQ(error["errorID"].Int(), 111);
    net::request("localhost", port, "m", bson::BSONObj(), &error, 0);  // names are not resolved
    EXPECT_TRUE(net::isNetError(error));
    EXPECT_TRUE(error.hasField("errorID"));
    EXPECT_THROW(net::request("not an address", port, "m", bson::BSONObj()), bson::BSONObj);
}

TEST(RPCOneShot, ServerLists) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) { p.reply(r, 0, BSON("ok" << 3)); });
    const unsigned short dead = closedPort();
    net::RPCServerList list = {
        {"127.0.0.1", dead}, {"127.0.0.1", dead}, {"127.0.0.1", peer.port()}};
    bson::BSONObj error = BSON("stale" << 1);
    // Time-outs that only a peer that never answers reaches.
    EXPECT_EQ(net::request(list, "m", bson::BSONObj(), &error, 60).toString(),
              BSON("ok" << 3).toString());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(net::safeRequest(list, "m", bson::BSONObj(), 60).toString(),
              BSON("ok" << 3).toString());

    net::RPCServerList empty;
    net::request(empty, "m", bson::BSONObj(), &error, 1);
    EXPECT_EQ(error.toString(), BSON("error"
                                     << "has no server to request")
                                    .toString());
    EXPECT_THROW(net::request(empty, "m", bson::BSONObj()), bson::BSONObj);
    EXPECT_THROW(net::safeRequest(empty, "m", bson::BSONObj(), 1), bson::BSONObj);

    net::RPCServerList deadOnly = {{"127.0.0.1", dead}};
    net::request(deadOnly, "m", bson::BSONObj(), &error, 1);
    EXPECT_EQ(error.toString(), BSON("error"
                                     << "all server request failed")
                                    .toString());
}

TEST(RPCOneShot, MonitorAddress) {
    FramePeer monitor;
    std::mutex mutex;
    bson::BSONObj data = BSON("10.0.0.1:9000" << 1);
    auto setData = [&](const bson::BSONObj& d) {
        std::lock_guard<std::mutex> lock(mutex);
        data = d;
    };
    monitor.setScript([&](FramePeer& p, const PeerRequest& r) {
        bson::BSONObj d;
        {
            std::lock_guard<std::mutex> lock(mutex);
            d = data;
        }
        p.reply(r, 0, BSON("data" << d));
    });
    auto address = net::getAddressFromMonitor("127.0.0.1", monitor.port(), "trade");
    EXPECT_EQ(address.first, "10.0.0.1");
    EXPECT_EQ(address.second, 9000u);
    ASSERT_TRUE(monitor.waitForRequests(1));
    EXPECT_EQ(monitor.requests()[0].document.toString(), BSON("params" << BSON("path"
                                                                               << "server/trade")
                                                                       << "func"
                                                                       << "get")
                                                             .toString());

    setData(bson::BSONObj());  // empty "data": no server, no division by zero
    address = net::getAddressFromMonitor("127.0.0.1", monitor.port(), "trade");
    EXPECT_EQ(address.first, "");
    EXPECT_EQ(address.second, 0u);

    setData(BSON("8080abc" << 1));  // no colon: the whole text, the number at its start
    address = net::getAddressFromMonitor("127.0.0.1", monitor.port(), "trade");
    EXPECT_EQ(address.first, "8080abc");
    EXPECT_EQ(address.second, 8080u);

    // The monitor names the peer itself; the request then goes there.
    FramePeer server;
    setData(BSON(("127.0.0.1:" + std::to_string(server.port())) << 1));
    EXPECT_EQ(
        net::safeRequestByMonitor("127.0.0.1", monitor.port(), "trade", "echo", BSON("v" << 5))
            .toString(),
        BSON("v" << 5).toString());
}
