#include "libs/base/src/net/NetServer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackage.h"
#include "support/IoRunner.h"

namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

const char* const kLoopback = "127.0.0.1";

using testsupport::IoRunner;
using testsupport::waitFor;

class RecordingServer : public net::NetServer {
  public:
    using net::NetServer::NetServer;
    void onPackageReceived(const net::NetPackageHeader& header, const unsigned char* payload,
                           const size_t& payloadLength, ConnectionPtr connection) override {
        std::lock_guard<std::mutex> lock(m);
        types.push_back(header.type);
        payloads.emplace_back(reinterpret_cast<const char*>(payload), payloadLength);
        peers.push_back(connection->peerAddress());
    }
    size_t received() {
        std::lock_guard<std::mutex> lock(m);
        return payloads.size();
    }
    std::mutex m;
    std::vector<unsigned short> types;
    std::vector<std::string> payloads;
    std::vector<std::string> peers;
};

net::ByteArray rawFrame(const std::string& text) {
    net::NetPackage package;
    package.header.type = net::PACKAGE_RAW;
    package.header.packageId = 42;
    package.payload.assign(text.begin(), text.end());
    return package.encode();
}

TEST(NetServerTest, NextSearchPort) {
    struct Row {
        unsigned short from;
        unsigned short next;
    };
    const Row rows[] = {
        {0, 10001},     {80, 10001},    {9999, 10001},  {10000, 10001},
        {10001, 10002}, {65533, 65534}, {65534, 10000}, {65535, 10000},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(net::NetServer::nextSearchPort(row.from), row.next) << row.from;
    }
}

TEST(NetServerTest, PeerAddressText) {
    struct Row {
        const char* address;
        const char* text;
    };
    const Row rows[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:10.1.2.3", "10.1.2.3"},
        {"::ffff:127.0.0.1", "127.0.0.1"},
        {"::10.1.2.3", "10.1.2.3"},
        {"::1", "::1"},
        {"::", "::"},
        {"fe80::1", "fe80::1"},
        {"2001:db8::5", "2001:db8::5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(net::NetServer::peerAddressText(boost::asio::ip::make_address(row.address)),
                  row.text)
            << row.address;
    }
}

TEST(NetServerTest, AcceptsFilesAndReceivesFrames) {
    IoRunner runner;
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, 0, true, false);
    EXPECT_FALSE(server->start(false));
    ASSERT_NE(server->getPort(), 0);

    boost::asio::io_service io;
    tcp::socket peer(io);
    peer.connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), server->getPort()));
    const std::string local =
        std::string(kLoopback) + ":" + std::to_string(peer.local_endpoint().port());
    // Two frames in one write, the second split over two writes.
    net::ByteArray bytes = rawFrame("first");
    const net::ByteArray second = rawFrame("second");
    bytes.insert(bytes.end(), second.begin(), second.begin() + 5);
    boost::asio::write(peer, boost::asio::buffer(bytes));
    ASSERT_TRUE(waitFor([&] { return server->received() == 1; }));
    boost::asio::write(peer, boost::asio::buffer(second.data() + 5, second.size() - 5));
    ASSERT_TRUE(waitFor([&] { return server->received() == 2; }));

    {
        std::lock_guard<std::mutex> lock(server->m);
        EXPECT_EQ(server->payloads, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(server->types, (std::vector<unsigned short>{11, 11}));
        EXPECT_EQ(server->peers, (std::vector<std::string>{local, local}));
    }
    const auto connections = server->getAllConnections();
    ASSERT_EQ(connections.size(), 1U);
    EXPECT_TRUE((*connections.begin())->isConnected());
    EXPECT_EQ((*connections.begin())->peerIp(), kLoopback);

    EXPECT_FALSE(server->stop());
    EXPECT_TRUE(server->isStopped());
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(server->getAllConnections().empty());
    // The server closed its side: the peer reads end of file.
    char buffer[16];
    boost::system::error_code ec;
    boost::asio::read(peer, boost::asio::buffer(buffer), ec);
    EXPECT_EQ(ec, boost::asio::error::eof);
}

TEST(NetServerTest, SendToAllClients) {
    IoRunner runner;
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, 0, true, false);
    server->start(false);
    // Nobody connected: nothing to do, no failure.
    EXPECT_EQ(server->sendDataToClients(rawFrame("nobody"), 17, true), 0);

    boost::asio::io_service io;
    std::vector<std::unique_ptr<tcp::socket>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<tcp::socket>(io));
        peers.back()->connect(
            tcp::endpoint(boost::asio::ip::make_address(kLoopback), server->getPort()));
    }
    ASSERT_TRUE(waitFor([&] { return server->getAllConnections().size() == 3; }));
    net::ByteArray frame = rawFrame("to everybody");
    // A length beyond the buffer is cut to the buffer.
    EXPECT_EQ(server->sendDataToClients(frame, 1000, true), 0);
    frame[0] = 0xEE;  // the server sends its own copy
    const net::ByteArray expected = rawFrame("to everybody");
    for (auto& peer : peers) {
        net::ByteArray got(expected.size());
        boost::asio::read(*peer, boost::asio::buffer(got));
        EXPECT_EQ(got, expected);
    }
    server->stop();
}

TEST(NetServerTest, SendToClientsNeedsSharedOwner) {
    boost::asio::io_service io;
    RecordingServer server(io, kLoopback, 0, true, false);
    EXPECT_THROW(server.sendDataToClients(rawFrame("x"), 13, true), boost::bad_weak_ptr);
}

TEST(NetServerTest, BusyPortWithoutRetryThrows) {
    IoRunner runner;
    boost::asio::io_service io;
    tcp::acceptor holder(io, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    const unsigned short port = holder.local_endpoint().port();
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, port, false, false);
    try {
        server->start(false);
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "端口监听失败");
    }
    EXPECT_FALSE(server->isListening());
}

TEST(NetServerTest, NotNumericAddressThrowsFromStart) {
    boost::asio::io_service io;
    auto server = boost::make_shared<RecordingServer>(io, "localhost", 0, true, false);
    EXPECT_ANY_THROW(server->start(false));
    // The search in the constructor ends at once; start then finds no acceptor.
    auto searching = boost::make_shared<RecordingServer>(io, "localhost", 80, false, true);
    EXPECT_FALSE(searching->isListening());
    EXPECT_THROW(searching->start(false), const char*);
}

// Binding again every 3 seconds until the port is free, then accepting.
TEST(NetServerTest, BusyPortWithRetryListensOnceFree) {
    IoRunner runner;
    auto holder = std::make_unique<boost::asio::io_service>();
    auto held = std::make_unique<tcp::acceptor>(
        *holder, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    const unsigned short port = held->local_endpoint().port();
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, port, true, false);
    EXPECT_FALSE(server->start(true));
    EXPECT_FALSE(server->isListening());
    held.reset();
    ASSERT_TRUE(waitFor([&] { return server->isListening(); }));

    boost::asio::io_service io;
    tcp::socket peer(io);
    peer.connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), port));
    boost::asio::write(peer, boost::asio::buffer(rawFrame("late")));
    ASSERT_TRUE(waitFor([&] { return server->received() == 1; }));
    server->stop();
}

TEST(NetServerTest, StopEndsListenRetries) {
    IoRunner runner;
    boost::asio::io_service io;
    tcp::acceptor holder(io, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    const unsigned short port = holder.local_endpoint().port();
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, port, true, false);
    server->start(true);
    server->stop();
    holder.close();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(server->isListening());
    // The retry timer only holds the server weakly: it can go.
    boost::weak_ptr<RecordingServer> weak = server;
    server.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(NetServerTest, FreePortSearchSkipsBusyPort) {
    IoRunner runner;
    boost::asio::io_service io;
    tcp::acceptor holder(io, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    const unsigned short busy = holder.local_endpoint().port();
    ASSERT_GE(busy, 10000);
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, busy, false, true);
    ASSERT_TRUE(server->isListening());
    EXPECT_GT(server->getPort(), busy);
    EXPECT_LT(server->getPort(), busy + 100);
    // Already listening: start only begins accepting.
    EXPECT_FALSE(server->start(false));
    tcp::socket peer(io);
    peer.connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), server->getPort()));
    boost::asio::write(peer, boost::asio::buffer(rawFrame("found")));
    ASSERT_TRUE(waitFor([&] { return server->received() == 1; }));
    server->stop();
}

// An address no port of which can be bound: the search ends after one cycle.
TEST(NetServerTest, FreePortSearchEndsAfterOneCycle) {
    boost::asio::io_service io;
    // TEST-NET-1, never a local address (the bind fails without any traffic).
    auto server = boost::make_shared<RecordingServer>(io, "192.0.2.1", 20000, false, true);
    if (server->isListening()) {
        GTEST_SKIP() << "host allows binding non-local addresses";
    }
    EXPECT_EQ(server->getPort(), 20000);
    EXPECT_THROW(server->start(false), const char*);
}

TEST(NetServerTest, StopWhileAcceptPending) {
    IoRunner runner;
    auto server = boost::make_shared<RecordingServer>(runner.io, kLoopback, 0, true, false);
    server->start(false);
    const unsigned short port = server->getPort();
    std::this_thread::sleep_for(20ms);
    server->stop();
    boost::asio::io_service io;
    tcp::socket peer(io);
    boost::system::error_code ec;
    peer.connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), port), ec);
    EXPECT_TRUE(ec);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(server->getAllConnections().empty());
}

}  // namespace
