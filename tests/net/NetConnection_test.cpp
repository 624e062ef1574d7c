#include "libs/base/src/net/NetConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetManager.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "support/TestCert.h"
#include "support/TestEchoServer.h"
#include "support/Wait.h"
#include "utils/bson.h"
#include "utils/stream.h"

namespace {

using boost::asio::ip::tcp;
using net::ByteArray;
using namespace std::chrono_literals;

struct Frame {
    unsigned short type;
    unsigned long long id;
    unsigned char code;
    std::string payload;
};

// Records what connections report; answers nothing unless told to.
class TestConnManager : public net::NetManager {
  public:
    void onConnectionMade(ConnectionPtr) override {
        notify([this] { ++made; });
    }
    void onConnectionError(const boost::system::error_code& error, ConnectionPtr) override {
        notify([&] { errors.push_back(error.value()); });
    }
    void onPackageReceived(const net::NetPackageHeader& header, const unsigned char* payload,
                           const size_t& length, ConnectionPtr connection) override {
        std::string text(reinterpret_cast<const char*>(payload), length);
        if (text == "throw") {
            throw std::runtime_error("unreadable document");
        }
        if (header.type == net::PACKAGE_PONG && connection) {
            connection->doDelayCheck(header.packageId);
        }
        notify([&] {
            frames.push_back({header.type, header.packageId, header.compressType, text});
        });
    }
    void onDataSend(size_t length, ConnectionPtr) override {
        notify([&] { sent += length; });
    }
    ConnectionPtr createConnection() override { return ConnectionPtr(); }
    bool start(bool) override { return true; }
    bool stop() override { return true; }

    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = testsupport::kPatience) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, limit, done);
    }
    std::vector<Frame> framesCopy() {
        std::lock_guard<std::mutex> lock(m);
        return frames;
    }
    std::vector<int> errorsCopy() {
        std::lock_guard<std::mutex> lock(m);
        return errors;
    }

    std::mutex m;
    std::condition_variable cv;
    int made = 0;
    size_t sent = 0;
    std::vector<int> errors;
    std::vector<Frame> frames;

  private:
    template <typename F>
    void notify(F f) {
        {
            std::lock_guard<std::mutex> lock(m);
            f();
        }
        cv.notify_all();
    }
};

ByteArray frameBytes(unsigned short type, unsigned long long id, const std::string& payload,
                     unsigned char code = 0) {
    ByteArray bytes(net::NET_HEADER_SIZE);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    net::finishPackage(bytes, type, id, code, false);
    return bytes;
}

// For conditions that no manager event announces.
bool eventually(const std::function<bool()>& done) {
    return testsupport::waitFor(done);
}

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

// One I/O thread for the connection, a blocking loopback peer for the test.
class NetConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        guard.reset(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(
            io.get_executor()));
        runner = std::thread([this] { io.run(); });
        acceptor.open(tcp::v4());
        acceptor.bind(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        acceptor.listen();
        manager = boost::make_shared<TestConnManager>();
    }
    void TearDown() override {
        if (connection) {
            connection->close();
        }
        manager.reset();
        connection.reset();
        guard.reset();
        io.stop();
        runner.join();
    }

    // Connects a plain connection to the acceptor and starts it.
    void connectPlain() {
        auto strand = boost::make_shared<net::NetConnection::Strand>(io);
        auto dispatch = boost::make_shared<net::NetConnection::Strand>(io);
        connection = boost::make_shared<net::NetConnection>(
            strand, dispatch, net::NetSocket::makeComonSocket(strand));
        connection->setNetManager(manager);
        boost::system::error_code ec;
        connection->connect(net::ProxyInfo(), "127.0.0.1", acceptor.local_endpoint().port(), ec);
        ASSERT_FALSE(ec) << ec.message();
        acceptor.accept(peer);
        const tcp::endpoint remote = connection->getSocket().remote_endpoint();
        connection->setPeerAddress(remote.address().to_string(), remote.port());
        manager->addConnection(connection);
        connection->start();
        ASSERT_TRUE(manager->waitFor([this] { return manager->made == 1; }));
    }

    // Reads exactly n bytes from the peer socket.
    ByteArray peerRead(size_t n) {
        ByteArray bytes(n);
        boost::asio::read(peer, boost::asio::buffer(bytes));
        return bytes;
    }
    void peerWrite(const ByteArray& bytes) { boost::asio::write(peer, boost::asio::buffer(bytes)); }

    // Runs `f` on the connection's network strand while the strand is held, so
    // that nothing queued meanwhile is written before release().
    std::promise<void> holdStrand() {
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        std::promise<void> entered;
        std::future<void> inside = entered.get_future();
        connection->getNetStrand()->post([gate, &entered] {
            entered.set_value();
            gate.wait();
        });
        inside.wait();
        return release;
    }

    bool peerSeesEof() {
        peer.non_blocking(false);
        char c;
        boost::system::error_code ec;
        for (int i = 0; i < 1000; ++i) {
            peer.read_some(boost::asio::buffer(&c, 1), ec);
            if (ec) {
                return true;
            }
        }
        return false;
    }

    boost::asio::io_context io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
    std::thread runner;
    boost::asio::io_context peerIo;
    tcp::acceptor acceptor{peerIo};
    tcp::socket peer{peerIo};
    boost::shared_ptr<TestConnManager> manager;
    boost::shared_ptr<net::NetConnection> connection;
};

TEST(NetConnectionFrames, PingAndPongGoldenBytes) {
    EXPECT_EQ(net::NetConnection::makePing((1ULL << 32) + 5, 0x01020304, false),
              hex("00000010 00000005 0001 0140 01020304"));
    EXPECT_EQ(net::NetConnection::makePong(7, false), hex("00000010 00000007 0008 0040 00000000"));
    // With the trailer: 4 more bytes, flag bit 13, the checksum of the 4 zero bytes.
    EXPECT_EQ(net::NetConnection::makePong(7, true),
              hex("00000014 00000007 0008 2040 00000000 FFFFFFFF"));
    // Only 36 bits of the id travel.
    EXPECT_EQ(net::NetConnection::makePong((1ULL << 36) + 9, false),
              hex("00000010 00000009 0008 0040 00000000"));
}

TEST_F(NetConnectionTest, StartsConnectedWithLoopbackAddresses) {
    connectPlain();
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(connection->localAddress().rfind("127.0.0.1:", 0), 0u);
    EXPECT_EQ(connection->peerAddress(),
              "127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
    EXPECT_EQ(net::peerAddress(connection), connection->peerAddress());
    EXPECT_EQ(net::peerAddress(boost::shared_ptr<net::NetConnection>()), "");
    EXPECT_EQ(manager->getAllConnections().size(), 1u);
    EXPECT_EQ(connection->getCrcMode(), 0);
}

TEST_F(NetConnectionTest, QueuedFramesLeaveInOrder) {
    connectPlain();
    ByteArray a = frameBytes(net::PACKAGE_RPC, 1, "first");
    ByteArray b = frameBytes(net::PACKAGE_PUSH, 0, "second");
    EXPECT_TRUE(connection->sendData(a, static_cast<int>(a.size()), true));
    EXPECT_EQ(connection->getCrcMode(), 1);  // the first send settles it
    EXPECT_TRUE(connection->sendData(b, static_cast<int>(b.size()), true));
    ByteArray expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(peerRead(expected.size()), expected);
    EXPECT_TRUE(manager->waitFor([&] { return manager->sent == a.size() + b.size(); }));
    EXPECT_GE(connection->lastSendTime(), static_cast<long long>(std::time(nullptr)) - 1);
}

TEST_F(NetConnectionTest, WaitingBufferGrowsInPowersOfTwoAndPiecesLeaveTogether) {
    connectPlain();
    ByteArray small(10, 'a');
    ByteArray second(69986, 'b');  // 10 + 69986 + 4 = 70,000
    ByteArray third(230000, 'c');  // 69996 + 230000 + 4 = 300,000
    {
        std::promise<void> release = holdStrand();
        EXPECT_TRUE(connection->sendDataAsync(small, small.size()));
        EXPECT_EQ(connection->waitingCapacity(), 65536u);
        EXPECT_TRUE(connection->sendDataAsync(second, second.size()));
        EXPECT_EQ(connection->waitingCapacity(), 131072u);
        EXPECT_TRUE(connection->sendDataAsync(third, third.size()));
        EXPECT_EQ(connection->waitingCapacity(), 524288u);
        EXPECT_EQ(connection->waitingLength(), 299996u);
        release.set_value();
    }
    ByteArray got = peerRead(299996);
    ByteArray expected = small;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_TRUE(got == expected);
    // All three went out as one batch.
    EXPECT_TRUE(manager->waitFor([this] { return manager->sent == 299996u; }));
    EXPECT_EQ(connection->smoothedBatchSize(), 299996);
}

TEST_F(NetConnectionTest, QueueOverOneGibibyteIsRefusedAndEndsTheConnection) {
    connectPlain();
    unsigned char byte = 0;
    // The limit is checked before a single byte is read from the caller.
    EXPECT_FALSE(connection->sendDataAsync(&byte, net::NetConnection::MAX_QUEUED_BYTES + 1));
    ASSERT_TRUE(manager->waitFor([this] { return !manager->errors.empty(); }));
    EXPECT_EQ(manager->errorsCopy(), std::vector<int>{125});
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(eventually([this] { return manager->getAllConnections().empty(); }));
    EXPECT_TRUE(peerSeesEof());
}

TEST_F(NetConnectionTest, ReceivesFramesSplitAtEveryByteAndManyInOneRead) {
    connectPlain();
    ByteArray one = frameBytes(net::PACKAGE_RPC, 0x900000001ULL, "split across reads");
    for (unsigned char b : one) {
        peerWrite(ByteArray{b});
        std::this_thread::sleep_for(1ms);
    }
    ByteArray many;
    for (int i = 0; i < 200; ++i) {
        ByteArray f = frameBytes(net::PACKAGE_PUSH, static_cast<unsigned long long>(i),
                                 "frame " + std::to_string(i));
        many.insert(many.end(), f.begin(), f.end());
    }
    peerWrite(many);
    ASSERT_TRUE(manager->waitFor([this] { return manager->frames.size() == 201; }));
    std::vector<Frame> frames = manager->framesCopy();
    EXPECT_EQ(frames[0].payload, "split across reads");
    EXPECT_EQ(frames[0].id, 0x900000001ULL);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(frames[i + 1].payload, "frame " + std::to_string(i));
        EXPECT_EQ(frames[i + 1].type, net::PACKAGE_PUSH);
    }
    EXPECT_TRUE(connection->isConnected());
}

TEST_F(NetConnectionTest, CompressedAndCheckedFramesArriveAsPlainPayload) {
    connectPlain();
    const std::string text(3000, 'z');
    for (unsigned char code : {1, 2, 3, 4, 5, 6}) {
        peerWrite(frameBytes(net::PACKAGE_RPC, code, text, code));
    }
    ByteArray checked(net::NET_HEADER_SIZE);
    checked.insert(checked.end(), text.begin(), text.end());
    net::finishPackage(checked, net::PACKAGE_RPC, 7, 0, true);
    peerWrite(checked);
    ASSERT_TRUE(manager->waitFor([this] { return manager->frames.size() == 7; }));
    for (const Frame& f : manager->framesCopy()) {
        EXPECT_EQ(f.payload, text) << "frame " << f.id;
        EXPECT_EQ(f.code, f.id == 7 ? 0 : f.id);
    }
}

TEST_F(NetConnectionTest, HandlerFailureForOneFrameDoesNotStallLaterFrames) {
    connectPlain();
    ByteArray bytes = frameBytes(net::PACKAGE_RPC, 1, "throw");
    ByteArray after = frameBytes(net::PACKAGE_RPC, 2, "after");
    bytes.insert(bytes.end(), after.begin(), after.end());
    peerWrite(bytes);
    ASSERT_TRUE(manager->waitFor([this] { return manager->frames.size() == 1; }));
    EXPECT_EQ(manager->framesCopy()[0].payload, "after");
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(manager->errorsCopy().empty());
}

struct HostileCase {
    const char* name;
    ByteArray bytes;
};

class NetConnectionHostileTest : public NetConnectionTest,
                                 public ::testing::WithParamInterface<int> {};

std::vector<HostileCase> hostileCases() {
    ByteArray badCrc(net::NET_HEADER_SIZE);
    const std::string doc = "payload";
    badCrc.insert(badCrc.end(), doc.begin(), doc.end());
    net::finishPackage(badCrc, net::PACKAGE_RPC, 3, 0, true);
    badCrc.back() ^= 0x01;
    ByteArray badZlib = hex("00000014 00000004 0003 0041 78 9C 01 02 03 04 05 06");
    return {
        {"length below the header", hex("00000005 00000001 0003 0040")},
        {"length above 2^29", hex("20000001 00000001 0003 0040 00000000")},
        {"bad checksum", badCrc},
        {"unknown type", hex("00000010 00000001 001E 0040 41424344")},
        {"corrupted zlib payload", badZlib},
        {"checksum flag without trailer", hex("0000000E 00000001 0003 2040 4142")},
    };
}

TEST_P(NetConnectionHostileTest, ClosesWithDataErrorAndKeepsEarlierFrames) {
    const HostileCase c = hostileCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    connectPlain();
    ByteArray bytes = frameBytes(net::PACKAGE_RPC, 1, "good");
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    ByteArray later = frameBytes(net::PACKAGE_RPC, 2, "never");
    bytes.insert(bytes.end(), later.begin(), later.end());
    peerWrite(bytes);
    ASSERT_TRUE(manager->waitFor([this] { return !manager->errors.empty(); }));
    EXPECT_EQ(manager->errorsCopy(), std::vector<int>{net::NET_PACKAGE_DATA_ERROR});
    std::vector<Frame> frames = manager->framesCopy();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, "good");
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(eventually([this] { return manager->getAllConnections().empty(); }));
    EXPECT_TRUE(peerSeesEof());
}

INSTANTIATE_TEST_SUITE_P(Cases, NetConnectionHostileTest, ::testing::Range(0, 6));

TEST_F(NetConnectionTest, KeepAlivePingsWhenIdleAndPongsMeasureTheDelay) {
    connectPlain();
    connection->setKeepAliveInterval(0);
    connection->setCheckPeriods(20ms, 20ms);
    connection->setIsRecordKeepaliveTime(true, true);
    connection->sendKeepAlive(boost::system::error_code());
    // The first ping goes out once the clock has moved past the start second.
    ByteArray ping = peerRead(16);
    net::NetPackageHeader header;
    ASSERT_EQ(header.decode(ping, 0), 12);
    EXPECT_EQ(header.type, net::PACKAGE_PING);
    EXPECT_EQ(header.length, 16u);
    EXPECT_EQ(header.compressType, 0);
    const long long sent =
        (static_cast<long long>(ping[12]) << 24) | (ping[13] << 16) | (ping[14] << 8) | ping[15];
    EXPECT_LE(std::llabs(sent - static_cast<long long>(std::time(nullptr))), 2);
    peerWrite(net::NetConnection::makePong(header.packageId, false));
    ASSERT_TRUE(manager->waitFor([this] {
        for (const Frame& f : manager->frames) {
            if (f.type == net::PACKAGE_PONG) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_GE(connection->getDelay(), 0.0);
    EXPECT_LT(connection->getDelay(), 1.0);
    std::list<double> delays;
    connection->getDelay(delays);
    EXPECT_EQ(delays.size(), 1u);
    EXPECT_TRUE(connection->isConnected());
}

TEST_F(NetConnectionTest, NoPingWhileSendsAreRecent) {
    connectPlain();
    connection->setKeepAliveInterval(5);
    connection->setCheckPeriods(20ms, 20ms);
    connection->sendKeepAlive(boost::system::error_code());
    std::this_thread::sleep_for(150ms);
    peer.non_blocking(true);
    unsigned char c;
    boost::system::error_code ec;
    peer.read_some(boost::asio::buffer(&c, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::would_block);
    peer.non_blocking(false);
}

TEST_F(NetConnectionTest, ReceiveTimeoutClosesWithError110) {
    connectPlain();
    connection->setTimeout(1);
    connection->setCheckPeriods(1000ms, 20ms);
    connection->timeoutCheck(boost::system::error_code());
    ASSERT_TRUE(manager->waitFor([this] { return !manager->errors.empty(); }));
    EXPECT_EQ(manager->errorsCopy(), std::vector<int>{110});
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(eventually([this] { return manager->getAllConnections().empty(); }));
    EXPECT_TRUE(peerSeesEof());
}

TEST_F(NetConnectionTest, DelayMeasurement) {
    connectPlain();
    const unsigned long long now = net::NetConnection::clockId();
    connection->doDelayCheck(now);
    EXPECT_EQ(connection->getDelay(), 0.0);  // measuring is off
    connection->setIsRecordKeepaliveTime(true, true);
    for (int i = 0; i < 15; ++i) {
        connection->doDelayCheck(net::NetConnection::clockId());
    }
    std::list<double> delays{42.0};
    connection->getDelay(delays);
    EXPECT_EQ(delays.size(), 10u);
    std::list<double> left;
    connection->getDelay(left);
    EXPECT_EQ(left, std::list<double>{42.0});
    for (double d : delays) {
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 0.5);
    }
}

TEST_F(NetConnectionTest, SyncSendReportsWriteFailure) {
    connectPlain();
    ByteArray bytes = frameBytes(net::PACKAGE_RPC, 1, "sync");
    EXPECT_TRUE(connection->sendData(bytes, static_cast<int>(bytes.size()), false));
    EXPECT_EQ(peerRead(bytes.size()), bytes);
    connection->getSocket().shutdown(tcp::socket::shutdown_send);
    EXPECT_FALSE(connection->sendDataSync(bytes, bytes.size()));
    ASSERT_TRUE(manager->waitFor([this] { return !manager->errors.empty(); }));
    EXPECT_EQ(manager->errorsCopy(), std::vector<int>{100});
    EXPECT_FALSE(connection->sendDataSync(bytes, bytes.size()));
    EXPECT_FALSE(connection->sendDataAsync(bytes, bytes.size()));
}

TEST_F(NetConnectionTest, OrderlyCloseAndLateErrorsOnlyLog) {
    connectPlain();
    connection->close();
    EXPECT_TRUE(peerSeesEof());
    EXPECT_TRUE(eventually([this] { return !connection->isConnected(); }));
    connection->closeWithError(103);
    connection->safeClose();
    ByteArray bytes = frameBytes(net::PACKAGE_RPC, 1, "x");
    EXPECT_FALSE(connection->sendData(bytes, static_cast<int>(bytes.size()), true));
    std::this_thread::sleep_for(50ms);
    // The owner hears of errors only while the connection was connected.
    EXPECT_TRUE(manager->errorsCopy().empty());
}

TEST_F(NetConnectionTest, PeerCloseIsReportedAndTheConnectionForgotten) {
    connectPlain();
    peer.close();
    ASSERT_TRUE(manager->waitFor([this] { return !manager->errors.empty(); }));
    EXPECT_EQ(manager->errorsCopy()[0], static_cast<int>(boost::asio::error::eof));
    EXPECT_TRUE(eventually([this] { return manager->getAllConnections().empty(); }));
    EXPECT_FALSE(connection->isConnected());
}

TEST_F(NetConnectionTest, RemoveConnectionClosesEvenWhenNotRegistered) {
    connectPlain();
    manager->removeConnection(connection);
    manager->removeConnection(connection);
    EXPECT_TRUE(peerSeesEof());
    EXPECT_TRUE(eventually([this] { return manager->getAllConnections().empty(); }));
}

TEST_F(NetConnectionTest, FrameWritersSendThroughTheConnection) {
    connectPlain();
    connection->setCompressType(2);
    connection->setCompressType(2);
    EXPECT_EQ(net::connectionCompressType(connection), 2);
    bson::BSONObj doc = BSON("func"
                             << "ping"
                             << "params" << bson::BSONObj());
    ASSERT_TRUE(net::sendBsonData(doc, 5, connection, net::PACKAGE_RPC, 0));
    EXPECT_EQ(net::connectionCrcMode(connection), 1);
    ByteArray head = peerRead(12);
    net::NetPackageHeader header;
    header.decode(head, 0);
    EXPECT_EQ(header.compressType, 2);  // the connection's own code wins
    EXPECT_EQ(header.packageId, 5u);
    ByteArray body = peerRead(header.length - 12);
    ByteArray scratch;
    const unsigned char* plain = nullptr;
    size_t plainLength = 0;
    ASSERT_EQ(net::unpackPayload(header, body.data(), body.size(), scratch, &plain, &plainLength),
              0);
    EXPECT_EQ(bson::BSONObj(reinterpret_cast<const char*>(plain)).toString(), doc.toString());
}

TEST_F(NetConnectionTest, TlsConnectionExchangesFrames) {
    testsupport::TestCert certs;
    testsupport::EchoOptions options;
    options.tls = true;
    options.certFile = certs.certFile();
    options.keyFile = certs.keyFile();
    testsupport::TestEchoServer echo(options);

    auto strand = boost::make_shared<net::NetConnection::Strand>(io);
    auto context = boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
    context->load_verify_file(certs.caFile());
    auto socket =
        boost::dynamic_pointer_cast<net::SSLSocket>(net::NetSocket::makeSslSocket(strand, context));
    socket->getSslStream().set_verify_mode(boost::asio::ssl::verify_peer);
    connection = boost::make_shared<net::NetConnection>(strand, strand, socket);
    connection->setNetManager(manager);
    boost::system::error_code ec;
    connection->connect(net::ProxyInfo(), "127.0.0.1", echo.port(), ec);
    ASSERT_FALSE(ec) << ec.message();
    manager->addConnection(connection);
    connection->start();
    ByteArray bytes;
    for (int i = 0; i < 50; ++i) {
        ByteArray f = frameBytes(net::PACKAGE_RPC, static_cast<unsigned long long>(i),
                                 std::string(1000 + i, 'x'));
        ASSERT_TRUE(connection->sendData(f, static_cast<int>(f.size()), true));
    }
    ASSERT_TRUE(manager->waitFor([this] { return manager->frames.size() == 50; }));
    std::vector<Frame> frames = manager->framesCopy();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(frames[i].id, static_cast<unsigned long long>(i));
        EXPECT_EQ(frames[i].payload.size(), 1000u + i);
    }
    connection->close();
    EXPECT_TRUE(eventually([this] { return !connection->isConnected(); }));
}

}  // namespace
