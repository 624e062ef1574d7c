#include "libs/base/src/net/NetSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/make_shared.hpp>

#include "support/RefusedPort.h"
#include "support/TestCert.h"
#include "support/TestEchoServer.h"
#include "support/TestProxy.h"

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

error_code sysError(int value) {
    return error_code(value, boost::system::system_category());
}

const testsupport::TestCert& certs() {
    static testsupport::TestCert material;
    return material;
}

testsupport::EchoOptions tlsEcho(const std::string& cert, const std::string& key) {
    testsupport::EchoOptions options;
    options.tls = true;
    options.certFile = cert;
    options.keyFile = key;
    return options;
}

unsigned short closedPort() {
    return testsupport::refusedPort();
}

class NetSocketTest : public ::testing::Test {
  protected:
    NetSocketTest() : strand(boost::make_shared<boost::asio::io_context::strand>(io)) {}

    // What the client endpoint does for TLS: a general-method context trusting
    // one CA file, the peer verified on the stream.
    boost::shared_ptr<net::SSLSocket> tlsSocket(const std::string& caFile) {
        auto context =
            boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
        context->load_verify_file(caFile);
        auto socket = boost::static_pointer_cast<net::SSLSocket>(
            net::NetSocket::makeSslSocket(strand, context));
        socket->getSslStream().set_verify_mode(boost::asio::ssl::verify_peer);
        return socket;
    }

    // Starts an asynchronous connect and runs the I/O service on this thread.
    error_code asyncConnect(const boost::shared_ptr<net::NetSocket>& socket, net::ProxyInfo& proxy,
                            const std::string& host, int port, bool* calledBeforeReturn = nullptr) {
        bool called = false;
        error_code result = boost::asio::error::would_block;
        socket->async_connect(proxy, host, port, [&](const error_code& ec) {
            called = true;
            result = ec;
        });
        if (calledBeforeReturn != nullptr) {
            *calledBeforeReturn = called;
        }
        io.restart();
        io.run_for(60s);  // returns as soon as nothing is left to run
        EXPECT_TRUE(called);
        return result;
    }

    void expectEcho(net::NetSocket& socket, const std::string& text) {
        socket.write(text.data(), text.size());
        std::string back;
        char buffer[256];
        while (back.size() < text.size()) {
            error_code ec;
            const std::size_t n = socket.read_some(buffer, sizeof(buffer), ec);
            ASSERT_FALSE(ec) << ec.message();
            back.append(buffer, n);
        }
        EXPECT_EQ(text, back);
    }

    boost::asio::io_context io;
    boost::shared_ptr<boost::asio::io_context::strand> strand;
    net::ProxyInfo direct;
};

// ---- plain ----

TEST_F(NetSocketTest, AsyncConnectToNumericAddressAndEcho) {
    testsupport::TestEchoServer server(testsupport::EchoOptions{});
    auto socket = net::NetSocket::makeComonSocket(strand);
    EXPECT_FALSE(asyncConnect(socket, direct, "127.0.0.1", server.port()));
    EXPECT_EQ(server.port(), socket->remote_endpoint().port());
    EXPECT_EQ(socket->local_endpoint().address(), boost::asio::ip::make_address("127.0.0.1"));
    expectEcho(*socket, "plain echo");
}

TEST_F(NetSocketTest, AsyncConnectResolvesHostName) {
    testsupport::TestEchoServer server(testsupport::EchoOptions{});
    auto socket = net::NetSocket::makeComonSocket(strand);
    // Whatever order "localhost" resolves in, the listening 127.0.0.1 is reached.
    EXPECT_FALSE(asyncConnect(socket, direct, "localhost", server.port()));
    expectEcho(*socket, "by name");
}

TEST_F(NetSocketTest, AsyncConnectRefused) {
    auto socket = net::NetSocket::makeComonSocket(strand);
    EXPECT_EQ(boost::asio::error::connection_refused,
              asyncConnect(socket, direct, "127.0.0.1", closedPort()));
}

TEST_F(NetSocketTest, AsyncConnectWithProxyCompletesBeforeReturning) {
    testsupport::TestEchoServer server(testsupport::EchoOptions{});
    testsupport::ProxyOptions options;
    options.kind = testsupport::ProxyKind::Socks5;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info;
    info.proxyType = net::ProxyInfo::SOCKS5;
    info.proxyIp = "127.0.0.1";
    info.proxyPort = proxy.port();
    auto socket = net::NetSocket::makeComonSocket(strand);
    bool early = false;
    EXPECT_FALSE(asyncConnect(socket, info, "127.0.0.1", server.port(), &early));
    EXPECT_TRUE(early);
    expectEcho(*socket, "tunnelled");
}

TEST_F(NetSocketTest, SilentProxyGivesTimedOutInBothForms) {
    testsupport::ProxyOptions options;
    options.kind = testsupport::ProxyKind::Socks4;
    options.mode = testsupport::ProxyMode::Silent;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info;
    info.proxyType = net::ProxyInfo::SOCKS4;
    info.proxyIp = "127.0.0.1";
    info.proxyPort = proxy.port();
    info.stepTimeoutMs = 100;

    auto socket = net::NetSocket::makeComonSocket(strand);
    bool early = false;
    EXPECT_EQ(sysError(ETIMEDOUT), asyncConnect(socket, info, "127.0.0.1", 9, &early));
    EXPECT_TRUE(early);

    auto blocking = net::NetSocket::makeComonSocket(strand);
    error_code ec;
    blocking->connect(info, "127.0.0.1", 9, ec);
    EXPECT_EQ(sysError(ETIMEDOUT), ec);
}

TEST_F(NetSocketTest, SyncConnectAndUnknownProxyType) {
    testsupport::TestEchoServer server(testsupport::EchoOptions{});
    auto socket = net::NetSocket::makeComonSocket(strand);
    error_code ec;
    socket->connect(direct, "127.0.0.1", server.port(), ec);
    ASSERT_FALSE(ec);
    expectEcho(*socket, "blocking");

    net::ProxyInfo bad;
    bad.proxyType = 7;
    auto other = net::NetSocket::makeComonSocket(strand);
    other->connect(bad, "127.0.0.1", server.port(), ec);
    EXPECT_TRUE(ec);
    EXPECT_FALSE(other->getSocket().is_open());
}

TEST_F(NetSocketTest, OperationsOnAnUnopenedSocketReportErrorsWithoutThrowing) {
    auto context = boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
    for (auto socket : {net::NetSocket::makeComonSocket(strand),
                        net::NetSocket::makeSslSocket(strand, context)}) {
        error_code ec;
        socket->cancel(ec);
        EXPECT_EQ(boost::asio::error::bad_descriptor, ec);
        socket->shutdown(tcp::socket::shutdown_both, ec);
        EXPECT_EQ(boost::asio::error::bad_descriptor, ec);
        socket->close(ec);
        EXPECT_FALSE(ec);
        EXPECT_THROW(socket->remote_endpoint(), boost::system::system_error);
        EXPECT_THROW(socket->local_endpoint(), boost::system::system_error);
        socket->write("", 0);
    }
}

TEST_F(NetSocketTest, PeerCloseIsEndOfFileAndFailedWritesThrow) {
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    auto socket = net::NetSocket::makeComonSocket(strand);
    error_code ec;
    socket->connect(direct, "127.0.0.1", acceptor.local_endpoint().port(), ec);
    ASSERT_FALSE(ec);
    tcp::socket peer(io);
    acceptor.accept(peer);
    peer.close();

    char buffer[16];
    EXPECT_EQ(0u, socket->read_some(buffer, 0, ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(0u, socket->read_some(buffer, sizeof(buffer), ec));
    EXPECT_EQ(boost::asio::error::eof, ec);

    const std::string block(64 * 1024, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) {
                socket->write(block.data(), block.size());
            }
        },
        boost::system::system_error);
    socket->close(ec);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(socket->getSocket().is_open());
}

TEST_F(NetSocketTest, CancelEndsPendingOperationWithOperationAborted) {
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    auto socket = net::NetSocket::makeComonSocket(strand);
    error_code ec;
    socket->connect(direct, "127.0.0.1", acceptor.local_endpoint().port(), ec);
    ASSERT_FALSE(ec);
    char buffer[8];
    error_code readResult;
    socket->getSocket().async_read_some(boost::asio::buffer(buffer),
                                        [&](const error_code& e, std::size_t) { readResult = e; });
    socket->cancel(ec);
    EXPECT_FALSE(ec);
    io.run_for(60s);
    EXPECT_EQ(boost::asio::error::operation_aborted, readResult);
}

// ---- TLS ----

TEST_F(NetSocketTest, TlsConnectVerifiesTheServerAndEchoes) {
    testsupport::TestEchoServer server(tlsEcho(certs().certFile(), certs().keyFile()));
    struct Case {
        const char* host;
        const char* serverName;  // what the server saw as SNI
    };
    for (const Case& c : {Case{"127.0.0.1", ""}, Case{"localhost", "localhost"}}) {
        SCOPED_TRACE(c.host);
        auto socket = tlsSocket(certs().caFile());
        EXPECT_EQ(TLS1_2_VERSION,
                  SSL_get_min_proto_version(socket->getSslStream().native_handle()));
        EXPECT_FALSE(asyncConnect(socket, direct, c.host, server.port()));
        expectEcho(*socket, "secret payload");
        EXPECT_EQ(c.serverName, server.lastServerName());
    }
}

TEST_F(NetSocketTest, TlsUntrustedCertificateFailsAndClosesTheSocket) {
    testsupport::TestEchoServer server(tlsEcho(certs().certFile(), certs().keyFile()));
    for (const std::string& ca : {certs().otherCaFile(), certs().caFile()}) {
        // The second server certificate is self-signed and not issued by ca.pem.
        testsupport::TestEchoServer self(
            tlsEcho(certs().selfSignedCertFile(), certs().selfSignedKeyFile()));
        const unsigned short port = ca == certs().caFile() ? self.port() : server.port();
        auto socket = tlsSocket(ca);
        const error_code ec = asyncConnect(socket, direct, "127.0.0.1", port);
        EXPECT_TRUE(ec);
        // A TLS error (the code keeps its TLS value; the message gains the reason).
        EXPECT_STREQ(boost::asio::error::get_ssl_category().name(), ec.category().name())
            << ec.message();
        EXPECT_NE(std::string::npos, ec.message().find("certificate verify failed"))
            << ec.message();
        EXPECT_FALSE(socket->getSocket().is_open());
    }
}

TEST_F(NetSocketTest, TlsHostNameMustMatchUnlessTheCheckIsOff) {
    testsupport::TestEchoServer server(
        tlsEcho(certs().wrongHostCertFile(), certs().wrongHostKeyFile()));
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto checked = tlsSocket(certs().caFile());
        ASSERT_TRUE(checked->verifyHostName());
        EXPECT_TRUE(asyncConnect(checked, direct, host, server.port()));
        EXPECT_FALSE(checked->getSocket().is_open());

        // Chain only, as before the host-name check existed.
        auto chainOnly = tlsSocket(certs().caFile());
        chainOnly->setVerifyHostName(false);
        EXPECT_FALSE(asyncConnect(chainOnly, direct, host, server.port()));
        expectEcho(*chainOnly, "chain only");
    }
}

TEST_F(NetSocketTest, TlsSilentPeerIsBoundedByTheHandshakeTimeout) {
    testsupport::EchoOptions silent;
    silent.silent = true;
    testsupport::TestEchoServer server(silent);

    auto socket = tlsSocket(certs().caFile());
    socket->setHandshakeTimeout(150ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sysError(ETIMEDOUT), asyncConnect(socket, direct, "127.0.0.1", server.port()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);  // half the default time-out
    EXPECT_FALSE(socket->getSocket().is_open());

    // The blocking form reports the same and leaves the socket to the caller.
    auto blocking = tlsSocket(certs().caFile());
    blocking->setHandshakeTimeout(150ms);
    error_code ec;
    const auto again = std::chrono::steady_clock::now();
    blocking->connect(direct, "127.0.0.1", server.port(), ec);
    EXPECT_EQ(sysError(ETIMEDOUT), ec);
    EXPECT_LT(std::chrono::steady_clock::now() - again, 15s);
    EXPECT_TRUE(blocking->getSocket().is_open());
}

TEST_F(NetSocketTest, TlsBlockingConnect) {
    testsupport::TestEchoServer server(tlsEcho(certs().certFile(), certs().keyFile()));
    auto socket = tlsSocket(certs().caFile());
    error_code ec;
    socket->connect(direct, "localhost", server.port(), ec);
    ASSERT_FALSE(ec) << ec.message();
    expectEcho(*socket, "blocking tls");

    auto untrusted = tlsSocket(certs().otherCaFile());
    untrusted->connect(direct, "localhost", server.port(), ec);
    EXPECT_TRUE(ec);
    EXPECT_TRUE(untrusted->getSocket().is_open());
}

// A failed certificate check says why, in both connect forms.
TEST_F(NetSocketTest, TlsFailureSaysWhy) {
    struct Case {
        std::string cert, key, ca, host;
        std::string reason;
    };
    const Case cases[] = {
        {certs().expiredCertFile(), certs().expiredKeyFile(), certs().caFile(), "localhost",
         "certificate verify failed: certificate has expired"},
        {certs().selfSignedCertFile(), certs().selfSignedKeyFile(), certs().caFile(), "localhost",
         std::string("certificate verify failed: ") +
             X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        {certs().certFile(), certs().keyFile(), certs().otherCaFile(), "localhost",
         std::string("certificate verify failed: ") +
             X509_verify_cert_error_string(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)},
        {certs().wrongHostCertFile(), certs().wrongHostKeyFile(), certs().caFile(), "localhost",
         "certificate verify failed: hostname mismatch (the certificate does not name "
         "\"localhost\")"},
        {certs().wrongHostCertFile(), certs().wrongHostKeyFile(), certs().caFile(), "127.0.0.1",
         "certificate verify failed: IP address mismatch (the certificate does not name "
         "\"127.0.0.1\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        testsupport::TestEchoServer server(tlsEcho(c.cert, c.key));
        const std::string expected = "TLS handshake with " + c.host + ":" +
                                     std::to_string(server.port()) + " failed: " + c.reason;
        auto socket = tlsSocket(c.ca);
        const error_code ec = asyncConnect(socket, direct, c.host, server.port());
        EXPECT_TRUE(ec);
        EXPECT_EQ(expected, ec.message());

        auto blocking = tlsSocket(c.ca);
        error_code sync;
        blocking->connect(direct, c.host, server.port(), sync);
        EXPECT_EQ(ec.value(), sync.value());
        EXPECT_EQ(expected, sync.message());
    }
}

TEST_F(NetSocketTest, TlsThroughProxiesNegotiatesInTheClearFirst) {
    testsupport::TestEchoServer server(tlsEcho(certs().certFile(), certs().keyFile()));
    const std::pair<testsupport::ProxyKind, int> kinds[] = {
        {testsupport::ProxyKind::Socks4, net::ProxyInfo::SOCKS4},
        {testsupport::ProxyKind::Socks5, net::ProxyInfo::SOCKS5},
        {testsupport::ProxyKind::Http, net::ProxyInfo::HTTP}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.second);
        testsupport::ProxyOptions options;
        options.kind = kind.first;
        testsupport::TestProxy proxy(options);
        net::ProxyInfo info;
        info.proxyType = kind.second;
        info.proxyIp = "127.0.0.1";
        info.proxyPort = proxy.port();
        auto socket = tlsSocket(certs().caFile());
        EXPECT_FALSE(asyncConnect(socket, info, "127.0.0.1", server.port()));
        EXPECT_FALSE(proxy.requests().empty());
        expectEcho(*socket, "tls in tunnel");
    }
}

// ---- TLS server role ----

class TlsServerRoleTest : public NetSocketTest {
  protected:
    boost::shared_ptr<net::SSLSocket> serverSocket() {
        auto context =
            boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
        context->use_certificate_chain_file(certs().certFile());
        context->use_private_key_file(certs().keyFile(), boost::asio::ssl::context::pem);
        return boost::static_pointer_cast<net::SSLSocket>(
            net::NetSocket::makeSslSocket(strand, context));
    }
};

TEST_F(TlsServerRoleTest, HandshakeWithAndWithoutBytesAlreadyRead) {
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered);
        tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        auto server = serverSocket();
        auto client = tlsSocket(certs().caFile());
        error_code serverResult = boost::asio::error::would_block;
        error_code clientResult = boost::asio::error::would_block;
        std::size_t used = 0;
        std::vector<unsigned char> first(5);
        acceptor.async_accept(server->getSocket(), [&](const error_code& ec) {
            ASSERT_FALSE(ec);
            if (!buffered) {
                server->serviceDoAfterConnect([&](const error_code& e) { serverResult = e; });
                return;
            }
            // The record header of the ClientHello is read before TLS takes over.
            error_code readError;
            boost::asio::read(server->getSocket(), boost::asio::buffer(first), readError);
            ASSERT_FALSE(readError);
            server->serviceDoAfterConnect(first.data(), first.size(),
                                          [&](const error_code& e, std::size_t n) {
                                              serverResult = e;
                                              used = n;
                                          });
        });
        client->async_connect(direct, "localhost", acceptor.local_endpoint().port(),
                              [&](const error_code& ec) { clientResult = ec; });
        io.restart();
        io.run_for(60s);  // returns as soon as nothing is left to run
        EXPECT_FALSE(serverResult) << serverResult.message();
        EXPECT_FALSE(clientResult) << clientResult.message();
        if (buffered) {
            EXPECT_EQ(first.size(), used);
        }
        const std::string text = "from client";
        client->write(text.data(), text.size());
        char buffer[64];
        std::size_t got = 0;
        error_code ec;
        while (got < text.size() && !ec) {
            got += server->read_some(buffer + got, sizeof(buffer) - got, ec);
        }
        EXPECT_EQ(text, std::string(buffer, got));
    }
}

TEST_F(TlsServerRoleTest, SilentClientIsBoundedByTheHandshakeTimeout) {
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const int client = testsupport::connectLoopback("127.0.0.1", acceptor.local_endpoint().port());
    ASSERT_GE(client, 0);
    auto server = serverSocket();
    acceptor.accept(server->getSocket());
    server->setHandshakeTimeout(100ms);
    error_code result = boost::asio::error::would_block;
    server->serviceDoAfterConnect([&](const error_code& e) { result = e; });
    io.restart();
    io.run_for(60s);
    EXPECT_EQ(sysError(ETIMEDOUT), result);
    ::close(client);
}

TEST_F(NetSocketTest, HandshakeOnASocketNotOwnedBySharedPointerThrows) {
    auto context = boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
    net::SSLSocket loose(strand, context);
    EXPECT_THROW(loose.doAfterConnect([](const error_code&) {}), boost::bad_weak_ptr);
}

}  // namespace
