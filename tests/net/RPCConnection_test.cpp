#include "libs/base/src/net/RPCConnection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/NetManager.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCRequestProcessor.h"
#include "support/IoRunner.h"
#include "utils/bson.h"
#include "utils/stream.h"

namespace {

using boost::asio::ip::tcp;
using net::ByteArray;
using namespace std::chrono_literals;
using testsupport::waitFor;

ByteArray hex(const std::string& text) {
    ByteArray out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

ByteArray frame(const bson::BSONObj& document, long long id, int type, unsigned char code = 0) {
    ByteArray bytes;
    net::makeBsonPack(document, id, type, bytes, code, 0);
    return bytes;
}

ByteArray rawFrame(unsigned short type, unsigned long long id, const ByteArray& payload) {
    ByteArray bytes(net::NET_HEADER_SIZE);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    net::finishPackage(bytes, type, id, 0, false);
    return bytes;
}

ByteArray join(std::initializer_list<ByteArray> parts) {
    ByteArray out;
    for (const ByteArray& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Records the connection events its connections report.
class Owner : public net::NetManager {
  public:
    void onConnectionMade(ConnectionPtr) override {}
    void onDataSend(size_t, ConnectionPtr) override {}
    void onConnectionError(const boost::system::error_code& error, ConnectionPtr) override {
        std::lock_guard<std::mutex> lock(m);
        errors.push_back(error.value());
    }
    ConnectionPtr createConnection() override { return ConnectionPtr(); }
    bool start(bool) override { return true; }
    bool stop() override { return true; }
    std::vector<int> errorsCopy() {
        std::lock_guard<std::mutex> lock(m);
        return errors;
    }

  private:
    std::mutex m;
    std::vector<int> errors;
};

struct Answer {
    std::string result;
    std::string error;
    bool first;
};

// Collects the answers of the requests it made callbacks for.
class Answers {
  public:
    net::CallbackFunc callback(int key) {
        return [this, key](const bson::BSONObj& result, const bson::BSONObj& error,
                           const bool& first) {
            std::lock_guard<std::mutex> lock(m);
            byKey[key].push_back({result.jsonString(), error.jsonString(), first});
            if (!error.isEmpty()) {
                errors[key] = error.getOwned();
            }
        };
    }
    std::vector<Answer> of(int key) {
        std::lock_guard<std::mutex> lock(m);
        return byKey[key];
    }
    size_t count(int key) { return of(key).size(); }
    bson::BSONObj errorOf(int key) {
        std::lock_guard<std::mutex> lock(m);
        return errors[key];
    }

  private:
    std::mutex m;
    std::map<int, std::vector<Answer>> byKey;
    std::map<int, bson::BSONObj> errors;
};

class TestProcessor : public net::RPCRequestProcessor {
  public:
    void onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                   const boost::shared_ptr<net::NetConnection>& connection) override {
        {
            std::lock_guard<std::mutex> lock(m);
            keys.push_back(key);
            ids.push_back(requestId);
        }
        net::RPCRequestProcessor::onRequest(key, params, requestId, connection);
    }
    std::mutex m;
    std::vector<uint64_t> keys;
    std::vector<long long> ids;
};

class RPCConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        acceptor.open(tcp::v4());
        acceptor.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        acceptor.listen();
        owner = boost::make_shared<Owner>();
    }
    void TearDown() override {
        if (connection) {
            connection->close();
            waitFor([this] { return !connection->isConnected(); });
        }
        connection.reset();
    }

    void connect(const std::function<void(net::RPCConnection&)>& configure = nullptr) {
        netStrand = boost::make_shared<net::NetConnection::Strand>(runner.io);
        dispatchStrand = boost::make_shared<net::NetConnection::Strand>(runner.io);
        connection = boost::make_shared<net::RPCConnection>(
            netStrand, dispatchStrand, net::NetSocket::makeComonSocket(netStrand));
        connection->setNetManager(owner);
        if (configure) {
            configure(*connection);
        }
        boost::system::error_code ec;
        connection->connect(net::ProxyInfo(), "127.0.0.1", acceptor.local_endpoint().port(), ec);
        ASSERT_FALSE(ec) << ec.message();
        acceptor.accept(peer);
        const tcp::endpoint remote = connection->getSocket().remote_endpoint();
        connection->setPeerAddress(remote.address().to_string(), remote.port());
        owner->addConnection(connection);
        connection->start();
    }

    // Exactly n bytes from the peer side, or fewer when nothing more comes
    // within the limit.
    ByteArray peerRead(size_t n, int limitMs = 3000) {
        ByteArray bytes(n);
        size_t got = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (got < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd p{peer.native_handle(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            const ssize_t r = ::recv(peer.native_handle(), bytes.data() + got, n - got, 0);
            if (r <= 0) {
                break;
            }
            got += static_cast<size_t>(r);
        }
        bytes.resize(got);
        return bytes;
    }
    // One whole frame: header and payload.
    ByteArray peerReadFrame() {
        ByteArray header = peerRead(12);
        if (header.size() < 12) {
            return header;
        }
        const size_t total = (size_t(header[0]) << 24) | (size_t(header[1]) << 16) |
                             (size_t(header[2]) << 8) | size_t(header[3]);
        ByteArray rest = peerRead(total - 12);
        header.insert(header.end(), rest.begin(), rest.end());
        return header;
    }
    static bson::BSONObj documentOf(const ByteArray& frameBytes) {
        return bson::BSONObj(reinterpret_cast<const char*>(frameBytes.data() + 12)).getOwned();
    }
    void peerWrite(const ByteArray& bytes) { boost::asio::write(peer, boost::asio::buffer(bytes)); }

    boost::shared_ptr<net::IoserviceResult> asyncResult(int key, bool isSub = false,
                                                        int timeout = 0) {
        return boost::make_shared<net::IoserviceResult>(dispatchStrand, isSub, timeout, false,
                                                        answers.callback(key));
    }

    // Outlives the I/O threads: callbacks still queued at the end write here.
    Answers answers;
    testsupport::IoRunner runner;
    boost::asio::io_context peerIo;
    tcp::acceptor acceptor{peerIo};
    tcp::socket peer{peerIo};
    boost::shared_ptr<Owner> owner;
    net::NetConnection::StrandPtr netStrand;
    net::NetConnection::StrandPtr dispatchStrand;
    boost::shared_ptr<net::RPCConnection> connection;
};

TEST_F(RPCConnectionTest, RequestFrameGoldenBytes) {
    connect();
    EXPECT_EQ(connection->request("echo", bson::fromjson("{a: 1}"), asyncResult(1)), 1);
    EXPECT_EQ(connection->request("echo", bson::fromjson("{a: 1}"), asyncResult(2)), 2);
    const ByteArray expected =
        hex("00000034 00000001 0003 0040"
            "28000000 03 706172616d7300 0c000000 10 6100 01000000 00"
            "02 66756e6300 05000000 6563686f00 00");
    EXPECT_EQ(peerReadFrame(), expected);
    ByteArray second = expected;
    second[7] = 2;
    EXPECT_EQ(peerReadFrame(), second);
    EXPECT_EQ(connection->pendingCount(), 2u);
}

TEST_F(RPCConnectionTest, ConnectPseudoRequestIsNeverSent) {
    connect();
    EXPECT_EQ(connection->request("connect", bson::BSONObj(), asyncResult(1)), -1);
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.of(1)[0].error, "{ \"ErrorID\" : 200000, \"ErrorMsg\" : \"未建立连接\" }");
    EXPECT_EQ(connection->pendingCount(), 0u);
    // The next real request still gets id 1 and is the first frame out.
    EXPECT_EQ(connection->request("m", bson::BSONObj(), asyncResult(2)), 1);
    EXPECT_EQ(peerReadFrame()[7], 1);
}

TEST_F(RPCConnectionTest, RequestWhileNotConnectedIsAnswered200000) {
    netStrand = boost::make_shared<net::NetConnection::Strand>(runner.io);
    dispatchStrand = boost::make_shared<net::NetConnection::Strand>(runner.io);
    connection = boost::make_shared<net::RPCConnection>(netStrand, dispatchStrand,
                                                        net::NetSocket::makeComonSocket(netStrand));
    EXPECT_EQ(connection->request("m", bson::BSONObj(), asyncResult(1, false, 5)), 1);
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    const Answer a = answers.of(1)[0];
    EXPECT_EQ(a.result, "{}");
    EXPECT_EQ(a.error, "{ \"ErrorID\" : 200000, \"ErrorMsg\" : \"未建立连接\" }");
    EXPECT_TRUE(a.first);
    EXPECT_EQ(connection->pendingCount(), 0u);
    EXPECT_THROW(connection->request("m", bson::BSONObj(), false), bson::BSONObj);
    connection.reset();
}

TEST_F(RPCConnectionTest, PushFrameGoldenBytesReachTheNotifyHandler) {
    std::mutex m;
    std::vector<std::string> pushes;
    std::atomic<bool> onDispatch{true};
    connect([&](net::RPCConnection& c) {
        c.notifyHandler = [&](const std::string& method, const bson::BSONObj& params) {
            if (!dispatchStrand->running_in_this_thread()) {
                onDispatch = false;
            }
            std::lock_guard<std::mutex> lock(m);
            pushes.push_back(method + " " + params.jsonString());
        };
    });
    const ByteArray push =
        hex("0000003e 00000000 0004 0040"
            "32000000 02 6d6574686f6400 08000000 707573684d736700"
            "03 706172616d7300 11000000 02 6d736700 03000000 686900 00 00");
    EXPECT_EQ(push, frame(bson::fromjson("{method: 'pushMsg', params: {msg: 'hi'}}"), 0, 4));
    // A null "params" reaches the handler as the empty document.
    peerWrite(join({push, frame(bson::fromjson("{method: 'pushRaw', params: null}"), 0, 4)}));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return pushes.size() == 2;
    }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(pushes[0], "pushMsg { \"msg\" : \"hi\" }");
    EXPECT_EQ(pushes[1], "pushRaw {}");
    EXPECT_TRUE(onDispatch.load());
}

TEST_F(RPCConnectionTest, RepliesAreMatchedById) {
    connect();
    connection->request("a", bson::BSONObj(), asyncResult(1));
    connection->request("b", bson::BSONObj(), asyncResult(2));
    connection->request("c", bson::BSONObj(), asyncResult(3));
    peerWrite(join({frame(bson::fromjson("{status: 0, params: {v: 'two'}}"), 2, 3),
                    frame(bson::fromjson("{status: 5, params: {ErrorID: 9}}"), 3, 3),
                    frame(bson::fromjson("{status: 0, params: {v: 'one'}}"), 1, 3)}));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1 && answers.count(3) == 1; }));
    ASSERT_EQ(answers.count(2), 1u);
    EXPECT_EQ(answers.of(1)[0].result, "{ \"v\" : \"one\" }");
    EXPECT_EQ(answers.of(2)[0].result, "{ \"v\" : \"two\" }");
    EXPECT_EQ(answers.of(3)[0].result, "{}");
    EXPECT_EQ(answers.of(3)[0].error, "{ \"error\" : { \"ErrorID\" : 9 } }");
    EXPECT_EQ(connection->pendingCount(), 0u);
}

TEST_F(RPCConnectionTest, BlockingRequestReturnsTheReply) {
    connect();
    std::thread server([this] {
        const ByteArray request = peerReadFrame();
        const long long id = request.size() > 8 ? request[7] : 0;
        peerWrite(frame(bson::fromjson("{status: 0, params: {ok: 1}}"), id, 3));
    });
    long long id = 0;
    const bson::BSONObj answer = connection->request("q", bson::BSONObj(), false, &id);
    server.join();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(answer.jsonString(), "{ \"ok\" : 1 }");
}

TEST_F(RPCConnectionTest, StreamedRepliesArriveInOrderWithFirstOnce) {
    connect();
    connection->request("s", bson::BSONObj(), asyncResult(1));
    connection->request("t", bson::BSONObj(), asyncResult(2));
    peerWrite(join({frame(bson::fromjson("{status: 0, params: {p: 1}, marker: 2}"), 1, 3),
                    frame(bson::fromjson("{status: 0, params: {p: 2}, marker: 4}"), 1, 3)}));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 2; }));
    EXPECT_TRUE(connection->isPending(1));
    peerWrite(frame(bson::fromjson("{status: 0, params: {p: 3}, marker: 3}"), 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 3; }));
    EXPECT_FALSE(connection->isPending(1));
    // The marker's verdict travels on as "last", so the layer above, which sees
    // only the params, takes none of the parts for a complete answer.
    const std::vector<Answer> parts = answers.of(1);
    const char* const expected[] = {"{ \"p\" : 1, \"last\" : false }",
                                    "{ \"p\" : 2, \"last\" : false }",
                                    "{ \"p\" : 3, \"last\" : true }"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].result, expected[i]);
        EXPECT_EQ(parts[i].first, i == 0);
    }

    peerWrite(frame(bson::fromjson("{status: 0, params: {last: false, n: 1}}"), 2, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(2) == 1; }));
    EXPECT_TRUE(connection->isPending(2));
    peerWrite(frame(bson::fromjson("{status: 0, params: {last: true, n: 2}}"), 2, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(2) == 2; }));
    EXPECT_FALSE(connection->isPending(2));
    EXPECT_TRUE(answers.of(2)[0].first);
    EXPECT_FALSE(answers.of(2)[1].first);
}

// Where a reply carries both, "last" decides and the params stay as sent.
TEST_F(RPCConnectionTest, LastDecidesOverMarker) {
    connect();
    connection->request("s", bson::BSONObj(), asyncResult(1));
    peerWrite(frame(bson::fromjson("{status: 0, params: {last: false, n: 1}, marker: 1}"), 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_TRUE(connection->isPending(1));
    peerWrite(frame(bson::fromjson("{status: 0, params: {last: true, n: 2}, marker: 0}"), 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 2; }));
    EXPECT_FALSE(connection->isPending(1));
    EXPECT_EQ(answers.of(1)[1].result, "{ \"last\" : true, \"n\" : 2 }");
}

// A stream that stops after a part is answered by the time-out like any request:
// the time-out starts again with every part.
TEST_F(RPCConnectionTest, StreamThatStopsTimesOut) {
    connect();
    const long long id = connection->request("slow", bson::BSONObj(), asyncResult(1, false, 1));
    peerWrite(frame(bson::fromjson("{status: 0, params: {last: false, n: 1}}"), id, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 2; }));
    EXPECT_EQ(answers.of(1)[1].error, "{ \"ErrorID\" : 200003, \"ErrorMsg\" : \"超时\" }");
    EXPECT_TRUE(waitFor([&] { return !connection->isPending(id); }));
    peerWrite(frame(bson::fromjson("{status: 0, params: {last: true, n: 2}}"), id, 3));
    connection->request("next", bson::BSONObj(), asyncResult(2));
    peerWrite(frame(bson::fromjson("{status: 0, params: {}}"), id + 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(2) == 1; }));
    // Answers run on the dispatch strand in the order the frames were read.
    EXPECT_EQ(answers.count(1), 2u);
}

TEST_F(RPCConnectionTest, SubscriptionStaysUntilStatusOneOrUnsubscribe) {
    connect();
    connection->request("sub", bson::BSONObj(), asyncResult(1, true));
    connection->request("sub2", bson::BSONObj(), asyncResult(2, true));
    peerWrite(join({frame(bson::fromjson("{status: 0, params: {k: 1}}"), 1, 3),
                    frame(bson::fromjson("{status: 0, params: {k: 2}}"), 1, 3),
                    frame(bson::fromjson("{status: 7, params: {k: 3}}"), 1, 3)}));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 3; }));
    EXPECT_TRUE(connection->isPending(1));
    peerWrite(frame(bson::fromjson("{status: 1, params: {k: 4}}"), 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 4; }));
    EXPECT_FALSE(connection->isPending(1));

    peerReadFrame();
    peerReadFrame();
    connection->unsubscribe("unsub", 2);
    EXPECT_FALSE(connection->isPending(2));
    const ByteArray request = peerReadFrame();
    ASSERT_GE(request.size(), 12u);
    EXPECT_EQ(request[7], 3);  // a fresh id
    EXPECT_EQ(documentOf(request).jsonString(),
              "{ \"params\" : { \"seq\" : 2 }, \"func\" : \"unsub\" }");
}

TEST_F(RPCConnectionTest, HostileFramesAreDroppedAndTheConnectionGoesOn) {
    connect();
    connection->request("m", bson::BSONObj(), asyncResult(1));
    ByteArray truncated = frame(bson::fromjson("{status: 0, params: {x: 1}}"), 1, 3);
    truncated[12] = 0x7f;  // the document claims more bytes than the frame holds
    ByteArray garbage = rawFrame(3, 1, hex("0a000000 02 7800 ff ff ff 7f 00"));
    peerWrite(join({
        frame(bson::fromjson("{status: 0, params: {v: 1}}"), 999, 3),    // unknown id
        truncated,                                                       // malformed
        garbage,                                                         // malformed
        frame(bson::fromjson("{status: 0, params: 'text'}"), 1, 3),      // params no document
        frame(bson::fromjson("{method: 'pushMsg', params: {}}"), 0, 4),  // no push handler
        frame(bson::fromjson("{method: 1, params: {}}"), 0, 4),          // method no text
        rawFrame(30, 5, hex("01 02 03")),                                // unknown type
        rawFrame(11, 6, hex("01 02 03")),                                // raw, no handler
        rawFrame(10, 7, hex("05000000 00")),                             // log records, no logs
        frame(bson::fromjson("{status: 0, params: {ok: true}}"), 1, 3),  // the real reply
    }));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.of(1)[0].result, "{ \"ok\" : true }");
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(owner->errorsCopy().empty());
}

TEST_F(RPCConnectionTest, TimeOutGives200003OnceAndTheLateReplyIsDropped) {
    connect();
    const long long id = connection->request("slow", bson::BSONObj(), asyncResult(1, false, 1));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.of(1)[0].error, "{ \"ErrorID\" : 200003, \"ErrorMsg\" : \"超时\" }");
    EXPECT_TRUE(answers.of(1)[0].first);
    // The timed-out request does not stay filed for ever.
    EXPECT_TRUE(waitFor([&] { return !connection->isPending(id); }));
    peerWrite(join({frame(bson::fromjson("{status: 0, params: {late: 1}}"), id, 3),
                    frame(bson::fromjson("{status: 0, params: {late: 2}, marker: 2}"), id, 3)}));
    // A later request proves the late frames have been read.
    connection->request("next", bson::BSONObj(), asyncResult(2));
    peerWrite(frame(bson::fromjson("{status: 0, params: {}}"), id + 1, 3));
    ASSERT_TRUE(waitFor([&] { return answers.count(2) == 1; }));
    // Answers run on the dispatch strand in the order the frames were read.
    EXPECT_EQ(answers.count(1), 1u);
}

TEST_F(RPCConnectionTest, DropWithPendingFailsEachExactlyOnce) {
    connect();
    constexpr int kPending = 5;
    for (int i = 1; i <= kPending; ++i) {
        connection->request("m", bson::BSONObj(), asyncResult(i, i == 1, 5));
    }
    for (int i = 1; i <= kPending; ++i) {
        ASSERT_EQ(peerReadFrame().size(), 42u);
    }
    peer.close();
    ASSERT_TRUE(waitFor([&] {
        for (int i = 1; i <= kPending; ++i) {
            if (answers.count(i) == 0) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_TRUE(waitFor([&] { return !connection->isConnected(); }));
    ASSERT_TRUE(testsupport::drained(*dispatchStrand));  // a second failure came before
    for (int i = 1; i <= kPending; ++i) {
        ASSERT_EQ(answers.count(i), 1u) << i;
        EXPECT_TRUE(net::isNetError(answers.errorOf(i))) << answers.of(i)[0].error;
        EXPECT_TRUE(answers.of(i)[0].first);
    }
    EXPECT_EQ(connection->pendingCount(), 0u);
    EXPECT_EQ(owner->errorsCopy().size(), 1u);
}

TEST_F(RPCConnectionTest, LocalCloseFailsPendingRequestsOnce) {
    connect();
    connection->request("a", bson::BSONObj(), asyncResult(1));
    connection->request("b", bson::BSONObj(), asyncResult(2, true));
    connection->close();
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1 && answers.count(2) == 1; }));
    ASSERT_TRUE(testsupport::drained(*dispatchStrand));  // a second failure came before
    EXPECT_EQ(answers.count(1), 1u);
    EXPECT_EQ(answers.count(2), 1u);
    EXPECT_EQ(answers.errorOf(1)["errorID"].numberInt(), 103);
    EXPECT_TRUE(net::isNetError(answers.errorOf(2)));
    EXPECT_EQ(connection->pendingCount(), 0u);
}

TEST_F(RPCConnectionTest, ChecksumMismatchClosesAndFailsPending) {
    connect();
    connection->request("a", bson::BSONObj(), asyncResult(1));
    ByteArray bytes;
    net::makeBsonPack(bson::fromjson("{status: 0, params: {}}"), 1, 3, bytes, 0, 2);
    bytes.back() ^= 0xff;
    peerWrite(bytes);
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.errorOf(1)["errorID"].numberInt(), 108);
    EXPECT_TRUE(waitFor([&] { return owner->errorsCopy() == std::vector<int>{108}; }));
}

TEST_F(RPCConnectionTest, GoodChecksumAndVersionZero) {
    connect();
    connection->request("a", bson::BSONObj(), asyncResult(1));
    connection->request("b", bson::BSONObj(), asyncResult(2));
    ByteArray crc;
    net::makeBsonPack(bson::fromjson("{status: 0, params: {c: 1}}"), 1, 3, crc, 0, 2);
    // Version 0 (flag bits 6-7 cleared) with the CRC flag: no trailer is expected.
    ByteArray old = frame(bson::fromjson("{status: 0, params: {c: 2}}"), 2, 3);
    old[11] = static_cast<unsigned char>((old[11] & 0x3f));
    old[10] |= 0x20;
    peerWrite(join({crc, old}));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1 && answers.count(2) == 1; }));
    EXPECT_EQ(answers.of(1)[0].result, "{ \"c\" : 1 }");
    EXPECT_EQ(answers.of(2)[0].result, "{ \"c\" : 2 }");
    EXPECT_EQ(connection->getCrcMode(), 1);
}

TEST_F(RPCConnectionTest, BadLengthClosesTheConnection) {
    connect();
    connection->request("a", bson::BSONObj(), asyncResult(1));
    peerWrite(hex("00000004 00000001 0003 0040"));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.errorOf(1)["errorID"].numberInt(), 108);
}

TEST_F(RPCConnectionTest, PingIsAnsweredWithPong) {
    connect();
    peerWrite(net::NetConnection::makePing(12345, 7, false));
    EXPECT_EQ(peerRead(16), hex("00000010 00003039 0008 0040 00000000"));
}

TEST_F(RPCConnectionTest, CompressedReplySwitchesTheSendingCode) {
    connect();
    connection->request("z", bson::BSONObj(), asyncResult(1));
    peerWrite(frame(bson::fromjson("{status: 0, params: {z: 'zlib'}}"), 1, 3, 2));
    ASSERT_TRUE(waitFor([&] { return answers.count(1) == 1; }));
    EXPECT_EQ(answers.of(1)[0].result, "{ \"z\" : \"zlib\" }");
    EXPECT_EQ(connection->getCompressType(), 2);
}

TEST_F(RPCConnectionTest, RequestsOfThePeerReachTheProcessor) {
    auto processor = boost::make_shared<TestProcessor>();
    processor->registerFunc("add", [](const bson::BSONObj& params, long long,
                                      const boost::shared_ptr<net::NetConnection>&) {
        bson::BSONObjBuilder b;
        b.append("sum", params["a"].numberInt() + params["b"].numberInt());
        return b.obj();
    });
    connect([&](net::RPCConnection& c) { c.setRequestProcessor(processor); });
    peerWrite(join({frame(bson::fromjson("{params: {a: 1, b: 2}, func: 'add'}"), 41, 3),
                    frame(bson::fromjson("{params: {}, ifunc: -5}"), 42, 3)}));
    const ByteArray reply = peerReadFrame();
    ASSERT_GE(reply.size(), 12u);
    EXPECT_EQ(reply[7], 41);
    EXPECT_EQ(documentOf(reply).jsonString(), "{ \"params\" : { \"sum\" : 3 }, \"status\" : 0 }");
    const ByteArray noHandler = peerReadFrame();
    ASSERT_GE(noHandler.size(), 12u);
    EXPECT_EQ(noHandler[7], 42);
    std::lock_guard<std::mutex> lock(processor->m);
    ASSERT_EQ(processor->keys.size(), 2u);
    EXPECT_EQ(processor->keys[1], static_cast<uint64_t>(-5LL));
}

TEST_F(RPCConnectionTest, UnhandledTypesGoToThePackageHandler) {
    std::mutex m;
    std::vector<std::string> seen;
    connect([&](net::RPCConnection& c) {
        c.packageHandler = [&](int type, const bson::BSONObj& document) {
            std::lock_guard<std::mutex> lock(m);
            seen.push_back(std::to_string(type) + " " + document.jsonString());
        };
        c.rawDataHandler = [&](int type, const char* data, int length) {
            std::lock_guard<std::mutex> lock(m);
            seen.push_back(std::to_string(type) + " raw " + std::string(data, length));
        };
    });
    peerWrite(join({frame(bson::fromjson("{x: 1}"), 0, 30), rawFrame(11, 0, hex("41 42"))}));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return seen.size() == 2;
    }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(seen[0], "30 { \"x\" : 1 }");
    EXPECT_EQ(seen[1], "11 raw AB");
}

TEST_F(RPCConnectionTest, DumpFileHoldsEveryReceivedByte) {
    char pattern[] = "/tmp/rpca-dump-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/pk";
    connect([&](net::RPCConnection& c) { c.setPackageDir(dir); });
    peerWrite(rawFrame(11, 1, ByteArray(88, 'a')));
    peerWrite(rawFrame(11, 2, ByteArray(38, 'b')));
    const std::string expectedName =
        dir + "/_127.0.0.1_" + std::to_string(connection->peerPort()) + "_127.0.0.1_" +
        std::to_string(connection->getSocket().local_endpoint().port());
    struct stat st {};
    EXPECT_TRUE(waitFor([&] {
        return ::stat(expectedName.c_str(), &st) == 0 && st.st_size == 150;
    })) << expectedName;
    EXPECT_EQ(connection->getDumpFileName(), expectedName);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    connection->close();
    waitFor([this] { return !connection->isConnected(); });
    connection.reset();
    std::remove(expectedName.c_str());
    ::rmdir(dir.c_str());
    ::rmdir(pattern);
}

// A blocking send from many threads while the connection reads: every frame
// arrives whole and each thread's frames in order.
TEST_F(RPCConnectionTest, BlockingSendsFromManyThreadsKeepFramesWhole) {
    connect();
    constexpr int kThreads = 4;
    constexpr int kFrames = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                ByteArray payload(1000 + t * 10, static_cast<unsigned char>('a' + t));
                payload[0] = static_cast<unsigned char>(i);
                ByteArray bytes = rawFrame(11, static_cast<unsigned long long>(t), payload);
                if (!connection->sendDataSync(bytes, bytes.size())) {
                    ++failures;
                }
            }
        });
    }
    std::vector<int> next(kThreads, 0);
    int bad = 0;
    for (int n = 0; n < kThreads * kFrames; ++n) {
        const ByteArray f = peerReadFrame();
        if (f.size() < 13) {
            ++bad;
            break;
        }
        const int t = f[7];
        if (t >= kThreads || f.size() != 12u + 1000 + t * 10 || f[12] != next[t] ||
            f.back() != 'a' + t) {
            ++bad;
            break;
        }
        ++next[t];
    }
    for (std::thread& s : senders) {
        s.join();
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(RPCConnectionTest, BlockingSendFailsOnceTheConnectionIsGone) {
    connect();
    connection->close();
    ASSERT_TRUE(waitFor([&] { return !connection->isConnected(); }));
    ByteArray bytes = rawFrame(11, 1, hex("00"));
    EXPECT_FALSE(connection->sendDataSync(bytes, bytes.size()));
}

}  // namespace
