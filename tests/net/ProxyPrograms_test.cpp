// The proxy negotiation and the TLS client against real third-party programs
// (Debian's microsocks, dante, tinyproxy and socat), each started on a free
// loopback port for the test. A program that is not installed skips its test
// with a message; scripts/setup.sh installs them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <openssl/x509.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/ProxyHelper.h"
#include "support/ApiTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/TestCert.h"
#include "support/TestEchoServer.h"

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;
using testsupport::ExternalProgram;

std::string text(unsigned short port) {
    return std::to_string(port);
}

class ProxyProgramsTest : public ::testing::Test {
  protected:
    ProxyProgramsTest() : echo(testsupport::EchoOptions{}) {}

    net::ProxyInfo proxyAt(int type, unsigned short port) {
        net::ProxyInfo info;
        info.proxyType = type;
        info.proxyIp = "127.0.0.1";
        info.proxyPort = port;
        info.stepTimeoutMs = 5000;
        return info;
    }

    // Negotiates on a fresh socket; on success checks the tunnel with an echo.
    int pass(const net::ProxyInfo& info, const std::string& target, error_code& ec,
             bool expectEcho = true) {
        tcp::socket socket(io);
        const int result = net::ProxyHelper::passProxy(info, target, socket, ec);
        if (result == net::ProxyHelper::CONNECTED && expectEcho) {
            const std::string sent = "through " + target;
            boost::asio::write(socket, boost::asio::buffer(sent));
            std::string back(sent.size(), '\0');
            boost::asio::read(socket, boost::asio::buffer(&back[0], back.size()));
            EXPECT_EQ(sent, back);
        }
        return result;
    }

    std::string echoByAddress() const { return "127.0.0.1:" + text(echo.port()); }
    std::string echoByName() const { return "localhost:" + text(echo.port()); }

    testsupport::TestEchoServer echo;
    boost::asio::io_context io;
};

// A file in a fresh temporary directory, removed with the object.
class TempFile {
  public:
    TempFile(const std::string& name, const std::string& content) {
        m_dir = testsupport::makeTempDir("prog");
        m_path = m_dir + "/" + name;
        std::ofstream(m_path) << content;
    }
    ~TempFile() {
        ::unlink(m_path.c_str());
        ::rmdir(m_dir.c_str());
    }
    const std::string& path() const { return m_path; }

  private:
    std::string m_dir;
    std::string m_path;
};

// ---- microsocks: SOCKS5 ----

TEST_F(ProxyProgramsTest, MicrosocksByAddressByNameAndRefused) {
    const unsigned short port = testsupport::freeLoopbackPort();
    ExternalProgram socks("microsocks", {"-i", "127.0.0.1", "-p", text(port)});
    if (!socks.available()) {
        GTEST_SKIP() << socks.why();
    }
    ASSERT_TRUE(socks.waitListening(port)) << socks.output();
    const net::ProxyInfo info = proxyAt(net::ProxyInfo::SOCKS5, port);
    error_code ec;
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByAddress(), ec)) << ec.message();
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByName(), ec)) << ec.message();

    const unsigned short closed = testsupport::freeLoopbackPort();
    EXPECT_EQ(net::ProxyHelper::REFUSED, pass(info, "127.0.0.1:" + text(closed), ec));
    EXPECT_EQ(net::ProxyHelper::SOCKS5_CONNECT_REFUSED, ec.value());
    EXPECT_EQ("SOCKS5 proxy refused the connect request: reply 0x05, connection refused",
              ec.message());
}

TEST_F(ProxyProgramsTest, MicrosocksWithPassword) {
    const unsigned short port = testsupport::freeLoopbackPort();
    ExternalProgram socks("microsocks",
                          {"-i", "127.0.0.1", "-p", text(port), "-u", "user", "-P", "secret"});
    if (!socks.available()) {
        GTEST_SKIP() << socks.why();
    }
    ASSERT_TRUE(socks.waitListening(port)) << socks.output();
    net::ProxyInfo info = proxyAt(net::ProxyInfo::SOCKS5, port);
    info.proxyNeedCheck = true;
    info.proxyUserName = "user";
    info.proxyPassword = "secret";
    error_code ec;
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByName(), ec)) << ec.message();

    info.proxyPassword = "guess";
    EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE, pass(info, echoByName(), ec));
    EXPECT_EQ(net::ProxyHelper::SOCKS5_AUTH_REFUSED, ec.value());
    EXPECT_EQ(0u, ec.message().rfind("SOCKS5 proxy refused the user name and password", 0))
        << ec.message();

    // Without credentials the proxy accepts none of the offered methods.
    info.proxyNeedCheck = false;
    EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE, pass(info, echoByName(), ec));
    EXPECT_EQ(EPROTO, ec.value());
    EXPECT_EQ("SOCKS5 proxy accepts none of the offered authentication methods (none); reply 0xFF",
              ec.message());
}

// ---- dante: SOCKS4 and SOCKS5 with a rule set ----

TEST_F(ProxyProgramsTest, DanteRefusalsNameTheReplyAndDifferFromADownProxy) {
    const unsigned short port = testsupport::freeLoopbackPort();
    const unsigned short blocked = testsupport::freeLoopbackPort();
    // As root dante wants users to switch to; otherwise it stays the user it
    // was started as.
    const std::string users =
        ::geteuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "";
    const TempFile config("sockd.conf",
                          "logoutput: stderr\n"
                          "internal: 127.0.0.1 port = " +
                              text(port) +
                              "\n"
                              "external: 127.0.0.1\n"
                              "clientmethod: none\n"
                              "socksmethod: none\n" +
                              users +
                              "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                              "socks block {\n  from: 0.0.0.0/0 to: 127.0.0.1/32 "
                              "port = " +
                              text(blocked) +
                              "\n}\n"
                              "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n"
                              "  command: connect\n}\n");
    ExternalProgram dante("danted", {"-f", config.path(), "-N", "1"});
    if (!dante.available()) {
        GTEST_SKIP() << dante.why();
    }
    ASSERT_TRUE(dante.waitListening(port)) << dante.output();
    const net::ProxyInfo socks4 = proxyAt(net::ProxyInfo::SOCKS4, port);
    const net::ProxyInfo socks5 = proxyAt(net::ProxyInfo::SOCKS5, port);
    const std::string toBlocked = "127.0.0.1:" + text(blocked);
    error_code ec;
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(socks4, echoByAddress(), ec)) << ec.message();
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(socks5, echoByAddress(), ec)) << ec.message();
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(socks5, echoByName(), ec)) << ec.message();

    EXPECT_EQ(net::ProxyHelper::REFUSED, pass(socks5, toBlocked, ec));
    EXPECT_EQ(net::ProxyHelper::SOCKS5_CONNECT_REFUSED, ec.value());
    EXPECT_EQ(
        "SOCKS5 proxy refused the connect request: reply 0x02, connection not allowed by "
        "ruleset",
        ec.message());

    error_code refused;
    EXPECT_EQ(net::ProxyHelper::REFUSED, pass(socks4, toBlocked, refused));
    EXPECT_EQ(net::ProxyHelper::SOCKS4_REQUEST_REJECTED, refused.value());
    EXPECT_EQ("SOCKS4 proxy refused the connect request: reply 0x5B, request rejected or failed",
              refused.message());

    // Dante does not take the 4a form: the name is sent, and its refusal is reported.
    EXPECT_EQ(net::ProxyHelper::REFUSED, pass(socks4, echoByName(), ec));
    EXPECT_EQ(net::ProxyHelper::SOCKS4_REQUEST_REJECTED, ec.value());

    dante.stop();
    error_code down;
    EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE, pass(socks4, echoByAddress(), down));
    EXPECT_EQ(ECONNREFUSED, down.value());
    EXPECT_EQ("cannot reach the SOCKS4 proxy 127.0.0.1:" + text(port) + ": Connection refused",
              down.message());
}

// ---- tinyproxy: HTTP CONNECT ----

TEST_F(ProxyProgramsTest, TinyproxyStatusLineReachesTheCaller) {
    const unsigned short port = testsupport::freeLoopbackPort();
    const TempFile open("tinyproxy.conf", "Port " + text(port) +
                                              "\nListen 127.0.0.1\nTimeout 30\n"
                                              "Allow 127.0.0.1\nConnectPort " +
                                              text(echo.port()) + "\n");
    ExternalProgram proxy("tinyproxy", {"-d", "-c", open.path()});
    if (!proxy.available()) {
        GTEST_SKIP() << proxy.why();
    }
    ASSERT_TRUE(proxy.waitListening(port)) << proxy.output();
    net::ProxyInfo info = proxyAt(net::ProxyInfo::HTTP, port);
    error_code ec;
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByAddress(), ec)) << ec.message();
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByName(), ec)) << ec.message();
    // Only the echo port may be tunnelled to.
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              pass(info, "127.0.0.1:" + text(testsupport::freeLoopbackPort()), ec));
    EXPECT_EQ(net::ProxyHelper::HTTP_NOT_200, ec.value());
    EXPECT_EQ("HTTP proxy refused CONNECT: HTTP/1.1 403 Access violation", ec.message());
    proxy.stop();

    const unsigned short authPort = testsupport::freeLoopbackPort();
    const TempFile guarded("tinyproxy.conf", "Port " + text(authPort) +
                                                 "\nListen 127.0.0.1\nTimeout 30\n"
                                                 "Allow 127.0.0.1\nBasicAuth user secret\n");
    ExternalProgram authProxy("tinyproxy", {"-d", "-c", guarded.path()});
    ASSERT_TRUE(authProxy.waitListening(authPort)) << authProxy.output();
    info = proxyAt(net::ProxyInfo::HTTP, authPort);
    EXPECT_EQ(net::ProxyHelper::REFUSED, pass(info, echoByAddress(), ec));
    EXPECT_EQ(net::ProxyHelper::HTTP_NOT_200, ec.value());
    EXPECT_EQ("HTTP proxy refused CONNECT: HTTP/1.0 407 Proxy Authentication Required",
              ec.message());
    info.proxyUserName = "user";
    info.proxyPassword = "secret";
    EXPECT_EQ(net::ProxyHelper::CONNECTED, pass(info, echoByAddress(), ec)) << ec.message();
}

// ---- socat as a TLS terminator in front of the echo server ----

TEST_F(ProxyProgramsTest, SocatTlsTerminatorCertificateProblemsAreNamed) {
    testsupport::TestCert certs;
    struct Case {
        std::string cert, key, host;
        std::string reason;  // empty: the handshake succeeds
    };
    const Case cases[] = {
        {certs.certFile(), certs.keyFile(), "localhost", ""},
        {certs.expiredCertFile(), certs.expiredKeyFile(), "127.0.0.1", "certificate has expired"},
        {certs.selfSignedCertFile(), certs.selfSignedKeyFile(), "localhost",
         X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        {certs.wrongHostCertFile(), certs.wrongHostKeyFile(), "localhost",
         "hostname mismatch (the certificate does not name \"localhost\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cert);
        const unsigned short port = testsupport::freeLoopbackPort();
        ExternalProgram socat("socat", {"OPENSSL-LISTEN:" + text(port) +
                                            ",bind=127.0.0.1,reuseaddr,fork,verify=0,cert=" +
                                            c.cert + ",key=" + c.key,
                                        "TCP:127.0.0.1:" + text(echo.port())});
        if (!socat.available()) {
            GTEST_SKIP() << socat.why();
        }
        ASSERT_TRUE(socat.waitListening(port)) << socat.output();
        auto strand = boost::make_shared<boost::asio::io_context::strand>(io);
        auto context =
            boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23);
        context->load_verify_file(certs.caFile());
        auto socket = boost::static_pointer_cast<net::SSLSocket>(
            net::NetSocket::makeSslSocket(strand, context));
        socket->getSslStream().set_verify_mode(boost::asio::ssl::verify_peer);
        net::ProxyInfo direct;
        error_code ec;
        socket->connect(direct, c.host, port, ec);
        if (c.reason.empty()) {
            ASSERT_FALSE(ec) << ec.message();
            const std::string sent = "over socat";
            socket->write(sent.data(), sent.size());
            std::string back;
            char buffer[64];
            while (back.size() < sent.size() && !ec) {
                back.append(buffer, socket->read_some(buffer, sizeof(buffer), ec));
            }
            EXPECT_EQ(sent, back);
        } else {
            EXPECT_EQ("TLS handshake with " + c.host + ":" + text(port) +
                          " failed: certificate verify failed: " + c.reason,
                      ec.message());
        }
    }
}

}  // namespace
