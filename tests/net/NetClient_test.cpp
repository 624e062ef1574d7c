#include "libs/base/src/net/NetClient.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/NetServer.h"
#include "libs/base/src/net/NetSocket.h"
#include "support/IoRunner.h"
#include "support/RefusedPort.h"
#include "support/TestCert.h"
#include "support/TestProxy.h"

namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

const char* const kLoopback = "127.0.0.1";

using testsupport::IoRunner;
using testsupport::waitFor;

// A port with nothing listening on it, which no other program can take meanwhile.
unsigned short closedPort() {
    return testsupport::refusedPort();
}

// A port free to bind (given back, so another program could take it meanwhile).
unsigned short givenBackPort() {
    boost::asio::io_service io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    return acceptor.local_endpoint().port();
}

const testsupport::TestCert& certs() {
    static testsupport::TestCert material;
    return material;
}

net::ByteArray rawFrame(const std::string& text) {
    net::NetPackage package;
    package.header.type = net::PACKAGE_RAW;
    package.header.packageId = 7;
    package.payload.assign(text.begin(), text.end());
    return package.encode();
}

// Records what reaches the two endpoints.
struct Log {
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(event);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(m);
        return events;
    }
    size_t count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m);
        size_t n = 0;
        for (const std::string& e : events) {
            n += e.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return n;
    }
    std::mutex m;
    std::vector<std::string> events;
};

class EchoServer : public net::NetServer {
  public:
    EchoServer(boost::asio::io_service& io, unsigned short port,
               boost::shared_ptr<boost::asio::ssl::context> tls = nullptr)
        : net::NetServer(io, kLoopback, port, true, false), m_tls(tls) {}

    // Echoes every frame with its payload prefixed by "echo:".
    void onPackageReceived(const net::NetPackageHeader&, const unsigned char* payload,
                           const size_t& length, ConnectionPtr connection) override {
        const std::string text(reinterpret_cast<const char*>(payload), length);
        log.add("got:" + text);
        net::ByteArray reply = rawFrame("echo:" + text);
        connection->sendData(reply, static_cast<int>(reply.size()), true);
    }
    ConnectionPtr createConnection() override {
        if (!m_tls) {
            return net::NetServer::createConnection();
        }
        auto strand = boost::make_shared<Strand>(m_ioService);
        return boost::make_shared<net::NetConnection>(strand,
                                                      boost::make_shared<Strand>(m_ioService),
                                                      net::NetSocket::makeSslSocket(strand, m_tls));
    }
    void onConnectionError(const boost::system::error_code& ec, ConnectionPtr) override {
        log.add("error:" + ec.message());
    }
    void onAccept(ConnectionPtr connection) override {
        if (!m_tls) {
            net::NetServer::onAccept(connection);
            return;
        }
        auto socket = boost::static_pointer_cast<net::SSLSocket>(connection->getSocketPtr());
        boost::shared_ptr<EchoServer> self =
            boost::static_pointer_cast<EchoServer>(shared_from_this());
        socket->serviceDoAfterConnect([self, connection](const boost::system::error_code& ec) {
            if (ec) {
                self->log.add("handshake:" + ec.message());
                return;
            }
            self->net::NetServer::onAccept(connection);
        });
    }
    Log log;

  private:
    boost::shared_ptr<boost::asio::ssl::context> m_tls;
};

class TestClient : public net::NetClient {
  public:
    using net::NetClient::NetClient;

    void onConnectionMade(ConnectionPtr) override { log.add("made:" + target()); }
    void onConnectionError(const boost::system::error_code& ec, ConnectionPtr conn) override {
        // A connection that was made is still filed when its loss is reported.
        const bool lost = conn && getAllConnections().count(conn) == 1;
        log.add(std::string(lost ? "lost:" : "error:") + target() + (ec ? "" : ":zero"));
        if (retry.load()) {
            // Immediately, so that tests need not wait the default 3 seconds.
            reconnect(0);
        }
    }
    void onPackageReceived(const net::NetPackageHeader&, const unsigned char* payload,
                           const size_t& length, ConnectionPtr) override {
        log.add("pkg:" + std::string(reinterpret_cast<const char*>(payload), length));
    }
    ConnectionPtr createConnection() override {
        if (bindTo != 0) {
            // Bound in advance to the very port it will connect to.
            ConnectionPtr conn = net::NetClient::createConnection();
            tcp::socket& socket = conn->getSocket();
            socket.open(tcp::v4());
            socket.bind(tcp::endpoint(boost::asio::ip::make_address(kLoopback), bindTo));
            return conn;
        }
        if (tls) {
            auto strand = boost::make_shared<boost::asio::io_service::strand>(m_ioService);
            auto socket = boost::static_pointer_cast<net::SSLSocket>(
                net::NetSocket::makeSslSocket(strand, tls));
            socket->getSslStream().set_verify_mode(boost::asio::ssl::verify_peer);
            return boost::make_shared<net::NetConnection>(strand, strand, socket);
        }
        return net::NetClient::createConnection();
    }
    std::string target() { return std::to_string(getServerPort()); }

    Log log;
    std::atomic<bool> retry{false};
    unsigned short bindTo = 0;
    boost::shared_ptr<boost::asio::ssl::context> tls;
};

std::string port(unsigned short p) {
    return std::to_string(p);
}

TEST(NetClientTest, ServerListConstruction) {
    boost::asio::io_service io;
    struct Row {
        const char* text;
        net::NetClient::ServerList list;
    };
    const Row rows[] = {
        {"", {{"0.0.0.0", 0}}},
        {"10.0.0.1:9000", {{"10.0.0.1", 9000}}},
        {"a:1;b:2,c:3", {{"a", 1}, {"b", 2}, {"c", 3}}},
    };
    for (const Row& row : rows) {
        auto client = boost::make_shared<net::NetClient>(io, std::string(row.text));
        EXPECT_EQ(client->getServerList(), row.list) << row.text;
        EXPECT_EQ(client->getServerIp(), row.list.front().first);
        EXPECT_EQ(client->getServerPort(), row.list.front().second);
    }
    net::NetClient::ServerList empty;
    auto fromList = boost::make_shared<net::NetClient>(io, empty);
    EXPECT_EQ(fromList->getServerList(), (net::NetClient::ServerList{{"0.0.0.0", 0}}));
    fromList->setServerList(std::string("x:5;y:6"));
    EXPECT_EQ(fromList->getServerIp(), "x");
    EXPECT_EQ(fromList->getServerPort(), 5);
    fromList->clearServerList();
    EXPECT_TRUE(fromList->getServerList().empty());
    EXPECT_EQ(fromList->getServerIp(), "0.0.0.0");
    EXPECT_EQ(fromList->getServerPort(), 0);
}

TEST(NetClientTest, NeverConnectedSendsNothing) {
    boost::asio::io_service io;
    auto client = boost::make_shared<net::NetClient>(io, kLoopback, closedPort());
    net::ByteArray bytes = rawFrame("x");
    EXPECT_FALSE(client->sendData(bytes, static_cast<int>(bytes.size()), true));
    EXPECT_FALSE(client->sendData(bytes.data(), static_cast<int>(bytes.size()), false));
    EXPECT_FALSE(client->sendData("abc", 3, true));
    EXPECT_FALSE(client->isConnected());
    char buffer[4];
    EXPECT_EQ(client->recvDataSync(buffer, sizeof buffer), 0U);
}

TEST(NetClientTest, PlainRoundTripAsyncAndSync) {
    IoRunner runner;
    auto server = boost::make_shared<EchoServer>(runner.io, 0);
    server->start(false);
    for (bool async : {true, false}) {
        auto client = boost::make_shared<TestClient>(runner.io, kLoopback, server->getPort());
        client->start(async);
        ASSERT_TRUE(waitFor([&] { return client->isConnected(); })) << async;
        EXPECT_EQ(client->getAllConnections().size(), 1U);
        if (async) {
            // Only the asynchronous completion fills in the peer address.
            EXPECT_EQ(client->getConnection()->peerAddress(),
                      std::string(kLoopback) + ":" + port(server->getPort()));
        }
        net::ByteArray frame = rawFrame("hello");
        EXPECT_TRUE(client->sendData(frame, static_cast<int>(frame.size()), async));
        ASSERT_TRUE(waitFor([&] { return client->log.count("pkg:") == 1; }));
        EXPECT_EQ(client->log.get(),
                  (std::vector<std::string>{"made:" + port(server->getPort()), "pkg:echo:hello"}));
        // start while connected does nothing.
        client->startConnectAsync();
        client->stop();
        EXPECT_FALSE(client->isConnected());
        ASSERT_TRUE(waitFor([&] { return client->getAllConnections().empty(); }));
    }
    server->stop();
}

TEST(NetClientTest, TlsRoundTrip) {
    IoRunner runner;
    auto serverTls =
        boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
    serverTls->use_certificate_chain_file(certs().certFile());
    serverTls->use_private_key_file(certs().keyFile(), boost::asio::ssl::context::pem);
    auto server = boost::make_shared<EchoServer>(runner.io, 0, serverTls);
    server->start(false);

    auto clientTls =
        boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
    clientTls->load_verify_file(certs().caFile());
    auto client = boost::make_shared<TestClient>(runner.io, kLoopback, server->getPort());
    client->tls = clientTls;
    client->start(true);
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    ASSERT_TRUE(waitFor([&] { return server->getAllConnections().size() == 1; }));
    // Straight after the handshake, while the session tickets of TLS 1.3 may
    // still be in flight toward the client's first read.
    net::ByteArray frame = rawFrame("secret");
    client->sendData(frame, static_cast<int>(frame.size()), true);
    ASSERT_TRUE(waitFor([&] { return client->log.count("pkg:") == 1; }))
        << ::testing::PrintToString(client->log.get()) << " server "
        << ::testing::PrintToString(server->log.get()) << " conns "
        << server->getAllConnections().size();
    EXPECT_EQ(client->log.get().back(), "pkg:echo:secret");
    EXPECT_EQ(server->log.get(), (std::vector<std::string>{"got:secret"}));
    // A blocking send on TLS goes out in order behind an asynchronous one.
    net::ByteArray first = rawFrame("one");
    net::ByteArray second = rawFrame("two");
    EXPECT_TRUE(client->sendData(first, static_cast<int>(first.size()), true));
    EXPECT_TRUE(client->sendData(second, static_cast<int>(second.size()), false));
    ASSERT_TRUE(waitFor([&] { return client->log.count("pkg:") == 3; }))
        << ::testing::PrintToString(client->log.get());
    EXPECT_EQ(server->log.get(), (std::vector<std::string>{"got:secret", "got:one", "got:two"}));

    // A client that trusts another CA refuses the server.
    auto otherTls =
        boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
    otherTls->load_verify_file(certs().otherCaFile());
    auto refusing = boost::make_shared<TestClient>(runner.io, kLoopback, server->getPort());
    refusing->tls = otherTls;
    refusing->start(true);
    ASSERT_TRUE(waitFor([&] { return refusing->log.count("error:") == 1; }));
    EXPECT_FALSE(refusing->isConnected());
    client->stop();
    refusing->stop();
    server->stop();
}

struct ProxyRow {
    const char* name;
    testsupport::ProxyKind kind;
    int type;
    bool auth;
};

class NetClientProxyTest : public ::testing::TestWithParam<ProxyRow> {};

TEST_P(NetClientProxyTest, RoundTripThroughProxy) {
    const ProxyRow& row = GetParam();
    IoRunner runner;
    auto server = boost::make_shared<EchoServer>(runner.io, 0);
    server->start(false);
    testsupport::ProxyOptions options;
    options.kind = row.kind;
    if (row.auth) {
        options.user = "bob";
        options.password = "pw";
    }
    testsupport::TestProxy proxy(options);

    net::ProxyInfo info;
    info.proxyType = row.type;
    info.proxyIp = kLoopback;
    info.proxyPort = proxy.port();
    info.proxyNeedCheck = row.auth;
    info.proxyUserName = row.auth ? "bob" : "";
    info.proxyPassword = row.auth ? "pw" : "";
    for (bool async : {true, false}) {
        auto client = boost::make_shared<TestClient>(runner.io, kLoopback, server->getPort());
        client->setProxy(info);
        client->start(async);
        ASSERT_TRUE(waitFor([&] { return client->isConnected(); })) << row.name << async;
        net::ByteArray frame = rawFrame(row.name);
        client->sendData(frame, static_cast<int>(frame.size()), true);
        ASSERT_TRUE(waitFor([&] { return client->log.count("pkg:") == 1; }));
        EXPECT_EQ(client->log.get().back(), std::string("pkg:echo:") + row.name);
        // The peer the client sees is the proxy's end of the tunnel.
        if (async) {
            EXPECT_EQ(client->getConnection()->peerPort(), proxy.port());
        }
        client->stop();
    }
    EXPECT_EQ(proxy.connections(), 2);
    server->stop();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NetClientProxyTest,
    ::testing::Values(
        ProxyRow{"socks4", testsupport::ProxyKind::Socks4, net::ProxyInfo::SOCKS4, false},
        ProxyRow{"socks5", testsupport::ProxyKind::Socks5, net::ProxyInfo::SOCKS5, false},
        ProxyRow{"socks5auth", testsupport::ProxyKind::Socks5, net::ProxyInfo::SOCKS5, true},
        ProxyRow{"http", testsupport::ProxyKind::Http, net::ProxyInfo::HTTP, false}),
    [](const ::testing::TestParamInfo<ProxyRow>& info) { return std::string(info.param.name); });

TEST(NetClientTest, RefusingProxyReportsError) {
    IoRunner runner;
    testsupport::ProxyOptions options;
    options.kind = testsupport::ProxyKind::Socks5;
    options.mode = testsupport::ProxyMode::Refuse;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info;
    info.proxyType = net::ProxyInfo::SOCKS5;
    info.proxyIp = kLoopback;
    info.proxyPort = proxy.port();
    auto client = boost::make_shared<TestClient>(runner.io, kLoopback, closedPort());
    client->setProxy(info);
    client->start(true);
    ASSERT_TRUE(waitFor([&] { return client->log.count("error:") == 1; }));
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(client->getAllConnections().empty());
}

// A socket bound to the port it connects to meets itself on loopback.
TEST(NetClientTest, ConnectionToItselfIsRefused) {
    IoRunner runner;
    const unsigned short self = givenBackPort();
    auto client = boost::make_shared<TestClient>(runner.io, kLoopback, self);
    client->bindTo = self;
    client->start(true);
    ASSERT_TRUE(waitFor([&] { return client->log.count("error:") == 1; }));
    EXPECT_EQ(client->log.get(), (std::vector<std::string>{"error:" + port(self) + ":zero"}));
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(client->getAllConnections().empty());
    // Closed, never started.
    ASSERT_TRUE(waitFor([&] { return !client->getConnection()->getSocket().is_open(); }));
}

// The synchronous attempt reports its failure before start returns.
TEST(NetClientTest, SyncFailureReportedInCallerThread) {
    boost::asio::io_service io;
    const unsigned short closed = closedPort();
    auto client = boost::make_shared<TestClient>(io, kLoopback, closed);
    EXPECT_TRUE(client->start(false));
    EXPECT_EQ(client->log.get(), (std::vector<std::string>{"error:" + port(closed)}));
    EXPECT_FALSE(client->isConnected());
}

TEST(NetClientTest, EmptyServerListTargetsPortOne) {
    IoRunner runner;
    auto client = boost::make_shared<TestClient>(runner.io, kLoopback, closedPort());
    client->clearServerList();
    client->start(true);
    ASSERT_TRUE(waitFor([&] { return client->log.count("error:") == 1; }));
    EXPECT_EQ(client->getServerIp(), "");
    EXPECT_EQ(client->getServerPort(), 1);
}

// Mode 1 walks the list from the top after every success; other modes go on.
TEST(NetClientTest, ServerRotation) {
    for (int mode : {1, 0}) {
        IoRunner runner;
        const unsigned short a = closedPort();
        auto b = boost::make_shared<EchoServer>(runner.io, 0);
        b->start(false);
        auto c = boost::make_shared<EchoServer>(runner.io, 0);
        c->start(false);
        net::NetClient::ServerList list = {
            {kLoopback, a}, {kLoopback, b->getPort()}, {kLoopback, c->getPort()}};
        auto client = boost::make_shared<TestClient>(runner.io, list);
        client->setServerListSelectMode(mode);
        client->retry = true;
        client->start(true);
        ASSERT_TRUE(waitFor([&] { return client->log.count("made:") == 1; }));
        b->stop();
        ASSERT_TRUE(waitFor([&] { return client->log.count("made:") == 2; }));
        client->retry = false;
        client->stop();
        std::vector<std::string> expected;
        if (mode == 1) {
            expected = {
                "error:" + port(a), "made:" + port(b->getPort()),  "lost:" + port(b->getPort()),
                "error:" + port(a), "error:" + port(b->getPort()), "made:" + port(c->getPort())};
        } else {
            expected = {"error:" + port(a), "made:" + port(b->getPort()),
                        "lost:" + port(b->getPort()), "made:" + port(c->getPort())};
        }
        EXPECT_EQ(client->log.get(), expected) << mode;
        c->stop();
    }
}

TEST(NetClientTest, ReconnectsWhenServerComesBack) {
    IoRunner runner;
    auto server = boost::make_shared<EchoServer>(runner.io, 0);
    server->start(false);
    const unsigned short p = server->getPort();
    auto client = boost::make_shared<TestClient>(runner.io, kLoopback, p);
    client->retry = true;
    client->start(true);
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    server->stop();
    ASSERT_TRUE(waitFor([&] { return client->log.count("lost:") == 1; }));
    ASSERT_TRUE(waitFor([&] { return client->log.count("error:") >= 1; }));
    EXPECT_FALSE(client->isConnected());

    auto again = boost::make_shared<EchoServer>(runner.io, p);
    again->start(false);
    ASSERT_TRUE(waitFor([&] { return client->log.count("made:") == 2; }));
    net::ByteArray frame = rawFrame("back");
    client->sendData(frame, static_cast<int>(frame.size()), true);
    ASSERT_TRUE(waitFor([&] { return client->log.count("pkg:") == 1; }));
    client->retry = false;
    client->stop();
    again->stop();
}

// The plain client retries after 3 seconds; a negative delay fires at once.
TEST(NetClientTest, ReconnectTimer) {
    IoRunner runner;
    auto server = boost::make_shared<EchoServer>(runner.io, 0);
    server->start(false);
    auto client = boost::make_shared<net::NetClient>(runner.io, kLoopback, server->getPort());
    const auto asked = std::chrono::steady_clock::now();
    client->reconnect(-1);
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    // Well before the 3 seconds of the default delay.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2900ms);
    client->stop();

    // A pending wait is cancelled by stop.
    auto waiting = boost::make_shared<net::NetClient>(runner.io, kLoopback, server->getPort());
    waiting->reconnect(1);
    waiting->stop();
    std::this_thread::sleep_for(1200ms);
    EXPECT_FALSE(waiting->isConnected());
    server->stop();
}

// The reconnection timer holds the client weakly: a client its owner lets go
// without stop is destroyed instead of retrying for ever.
TEST(NetClientTest, TimerDoesNotKeepClientAlive) {
    IoRunner runner;
    auto client = boost::make_shared<net::NetClient>(runner.io, kLoopback, closedPort());
    boost::weak_ptr<net::NetClient> weak = client;
    client->reconnect(60);
    client.reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
