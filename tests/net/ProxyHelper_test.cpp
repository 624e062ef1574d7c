#include "libs/base/src/net/ProxyHelper.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "support/TestEchoServer.h"
#include "support/TestProxy.h"

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;
using testsupport::ProxyKind;
using testsupport::ProxyMode;
using testsupport::ProxyOptions;
using Bytes = std::vector<unsigned char>;

error_code sysError(int value) {
    return error_code(value, boost::system::system_category());
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class ProxyHelperTest : public ::testing::Test {
  protected:
    ProxyHelperTest() : target(testsupport::EchoOptions{}), socket(io) {}

    net::ProxyInfo proxyFor(int type, const testsupport::TestProxy& proxy) {
        net::ProxyInfo info;
        info.proxyType = type;
        info.proxyIp = "127.0.0.1";
        info.proxyPort = proxy.port();
        info.stepTimeoutMs = 150;
        return info;
    }
    std::string targetText() const { return "127.0.0.1:" + std::to_string(target.port()); }
    unsigned char portHi() const { return static_cast<unsigned char>(target.port() >> 8); }
    unsigned char portLo() const { return static_cast<unsigned char>(target.port() & 0xFF); }

    // Round trip through whatever the socket is connected to.
    void expectEcho(const std::string& text) {
        boost::asio::write(socket, boost::asio::buffer(text));
        std::string back(text.size(), '\0');
        boost::asio::read(socket, boost::asio::buffer(&back[0], back.size()));
        EXPECT_EQ(text, back);
    }
    std::string readN(std::size_t n) {
        std::string out(n, '\0');
        boost::asio::read(socket, boost::asio::buffer(&out[0], n));
        return out;
    }

    testsupport::TestEchoServer target;
    boost::asio::io_context io;
    tcp::socket socket;
    error_code ec;
};

unsigned short closedPort() {
    boost::asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

TEST_F(ProxyHelperTest, DirectConnectsToTarget) {
    net::ProxyInfo none;
    EXPECT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(none, targetText(), socket, ec));
    EXPECT_FALSE(ec);
    expectEcho("direct");
}

TEST_F(ProxyHelperTest, DirectToClosedPortIsRefusedNotSocketFailure) {
    net::ProxyInfo none;
    const std::string dead = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_EQ(net::ProxyHelper::REFUSED, net::ProxyHelper::passProxy(none, dead, socket, ec));
    EXPECT_EQ(sysError(ECONNREFUSED), ec);
}

TEST_F(ProxyHelperTest, UnknownProxyTypeTouchesNothing) {
    net::ProxyInfo info;
    info.proxyType = 7;
    EXPECT_EQ(net::ProxyHelper::BAD_PROXY_TYPE,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(socket.is_open());
}

TEST_F(ProxyHelperTest, ProxyNotListeningIsSocketFailure) {
    for (int type : {1, 2, 3}) {
        net::ProxyInfo info;
        info.proxyType = type;
        info.proxyIp = "127.0.0.1";
        info.proxyPort = closedPort();
        EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE,
                  net::ProxyHelper::passProxy(info, targetText(), socket, ec))
            << type;
        EXPECT_EQ(sysError(ECONNREFUSED), ec) << type;
        const std::string kinds[] = {"", "HTTP", "SOCKS4", "SOCKS5"};
        EXPECT_EQ("cannot reach the " + kinds[type] +
                      " proxy 127.0.0.1:" + std::to_string(info.proxyPort) + ": Connection refused",
                  ec.message());
    }
}

// ---- SOCKS4 ----

TEST_F(ProxyHelperTest, Socks4GrantSendsGoldenRequestAndRelays) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks4;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(2, proxy);
    info.proxyUserName = "never-sent";
    ASSERT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    EXPECT_FALSE(ec);
    ASSERT_EQ(1u, proxy.requests().size());
    EXPECT_EQ((Bytes{0x04, 0x01, portHi(), portLo(), 0x7F, 0x00, 0x00, 0x01, 0x00}),
              proxy.requests()[0]);
    expectEcho("through socks4");
}

// A host name goes in the 4a form: address 0.0.0.1, the empty user id, the name.
TEST_F(ProxyHelperTest, Socks4aCarriesTheHostName) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks4;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(2, proxy);
    const std::string byName = "localhost:" + std::to_string(target.port());
    ASSERT_EQ(net::ProxyHelper::CONNECTED, net::ProxyHelper::passProxy(info, byName, socket, ec))
        << ec.message();
    ASSERT_EQ(1u, proxy.requests().size());
    Bytes golden{0x04, 0x01, portHi(), portLo(), 0x00, 0x00, 0x00, 0x01, 0x00};
    for (const char c : std::string("localhost")) {
        golden.push_back(static_cast<unsigned char>(c));
    }
    golden.push_back(0x00);
    EXPECT_EQ(golden, proxy.requests()[0]);
    EXPECT_EQ(std::vector<std::string>{byName}, proxy.targets());
    expectEcho("through socks4a");
}

TEST_F(ProxyHelperTest, Socks4CannotCarryIpv6OrBadNames) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks4;
    testsupport::TestProxy proxy(options);
    for (const std::string& host :
         std::vector<std::string>{"[::1]", "::1", "bad name", std::string(256, 'a')}) {
        SCOPED_TRACE(host);
        tcp::socket fresh(io);
        error_code error;
        EXPECT_EQ(net::ProxyHelper::REFUSED,
                  net::ProxyHelper::passProxy(proxyFor(2, proxy), host + ":80", fresh, error));
        EXPECT_EQ(sysError(EAFNOSUPPORT), error);
        EXPECT_NE(std::string::npos, error.message().find("SOCKS4 cannot carry"))
            << error.message();
    }
    EXPECT_EQ(0, proxy.connections());
}

// Bytes the target sends right behind the proxy's reply belong to the caller.
TEST_F(ProxyHelperTest, ReplyIsReadToItsExactSize) {
    struct Case {
        ProxyKind kind;
        int type;
        unsigned char atyp;
        ProxyMode mode;
    };
    const Case cases[] = {
        {ProxyKind::Socks4, 2, 1, ProxyMode::Grant},
        {ProxyKind::Socks5, 3, 1, ProxyMode::Grant},
        {ProxyKind::Socks5, 3, 3, ProxyMode::Grant},
        {ProxyKind::Socks5, 3, 4, ProxyMode::Grant},
        {ProxyKind::Http, 1, 1, ProxyMode::Grant},
        {ProxyKind::Socks4, 2, 1, ProxyMode::Oversize},
        {ProxyKind::Socks5, 3, 1, ProxyMode::Oversize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.atyp * 10 + static_cast<int>(c.mode));
        ProxyOptions options;
        options.kind = c.kind;
        options.mode = c.mode;
        options.socks5BoundAtyp = c.atyp;
        options.tunnelPreamble = "TUNNEL-FIRST";
        testsupport::TestProxy proxy(options);
        tcp::socket fresh(io);
        error_code error;
        ASSERT_EQ(net::ProxyHelper::CONNECTED,
                  net::ProxyHelper::passProxy(proxyFor(c.type, proxy), targetText(), fresh, error));
        std::string got(12, '\0');
        boost::asio::read(fresh, boost::asio::buffer(&got[0], got.size()));
        EXPECT_EQ("TUNNEL-FIRST", got);
        if (c.mode == ProxyMode::Oversize) {
            unsigned char junk[300];
            boost::asio::read(fresh, boost::asio::buffer(junk));
            EXPECT_EQ(0xEE, junk[299]);
        }
    }
}

// ---- SOCKS5 ----

TEST_F(ProxyHelperTest, Socks5WithoutAuthenticationGoldenBytes) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    testsupport::TestProxy proxy(options);
    ASSERT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(proxyFor(3, proxy), targetText(), socket, ec));
    const auto requests = proxy.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ((Bytes{0x05, 0x01, 0x00}), requests[0]);
    EXPECT_EQ((Bytes{0x05, 0x01, 0x00, 0x01, 0x7F, 0x00, 0x00, 0x01, portHi(), portLo()}),
              requests[1]);
    expectEcho("through socks5");
}

TEST_F(ProxyHelperTest, Socks5WithAuthenticationGoldenBytes) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    options.user = "user";
    options.password = "secret";
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(3, proxy);
    info.proxyNeedCheck = true;
    info.proxyUserName = "user";
    info.proxyPassword = "secret";
    ASSERT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    const auto requests = proxy.requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ((Bytes{0x05, 0x01, 0x02}), requests[0]);
    EXPECT_EQ((Bytes{0x01, 0x04, 'u', 's', 'e', 'r', 0x06, 's', 'e', 'c', 'r', 'e', 't'}),
              requests[1]);
    EXPECT_EQ((Bytes{0x05, 0x01, 0x00, 0x01, 0x7F, 0x00, 0x00, 0x01, portHi(), portLo()}),
              requests[2]);
    expectEcho("authenticated");
}

TEST_F(ProxyHelperTest, Socks5CarriesHostNamesAndIpv6Addresses) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    testsupport::TestProxy proxy(options);
    const std::string byName = "localhost:" + std::to_string(target.port());
    ASSERT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(proxyFor(3, proxy), byName, socket, ec))
        << ec.message();
    auto requests = proxy.requests();
    ASSERT_EQ(2u, requests.size());
    Bytes golden{0x05, 0x01, 0x00, 0x03, 9};
    for (const char c : std::string("localhost")) {
        golden.push_back(static_cast<unsigned char>(c));
    }
    golden.push_back(portHi());
    golden.push_back(portLo());
    EXPECT_EQ(golden, requests[1]);
    EXPECT_EQ(std::vector<std::string>{byName}, proxy.targets());
    expectEcho("through socks5 by name");

    // An IPv6 literal travels as one (this proxy has no IPv6 and says so).
    tcp::socket fresh(io);
    error_code error;
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(proxyFor(3, proxy), "[::1]:4660", fresh, error));
    EXPECT_EQ(sysError(31826), error);
    EXPECT_EQ("SOCKS5 proxy refused the connect request: reply 0x08, address type not supported",
              error.message());
    requests = proxy.requests();
    ASSERT_EQ(4u, requests.size());
    Bytes v6{0x05, 0x01, 0x00, 0x04};
    v6.insert(v6.end(), 15, 0x00);
    v6.push_back(0x01);
    v6.push_back(0x12);
    v6.push_back(0x34);
    EXPECT_EQ(v6, requests[3]);

    // A name the proxy cannot resolve.
    tcp::socket third(io);
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(proxyFor(3, proxy), "nowhere.invalid:80", third, error));
    EXPECT_EQ("SOCKS5 proxy refused the connect request: reply 0x04, host unreachable",
              error.message());
}

TEST_F(ProxyHelperTest, Socks5CredentialsAreCutTo255Bytes) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    options.user = std::string(255, 'u');
    options.password = std::string(255, 'p');
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(3, proxy);
    info.proxyNeedCheck = true;
    info.proxyUserName = std::string(300, 'u');
    info.proxyPassword = std::string(256, 'p');
    ASSERT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    const auto requests = proxy.requests();
    ASSERT_EQ(3u, requests.size());
    ASSERT_EQ(3u + 255 + 255, requests[1].size());
    EXPECT_EQ(255, requests[1][1]);
    EXPECT_EQ(255, requests[1][2 + 255]);
}

TEST_F(ProxyHelperTest, Socks5WrongPasswordIsAuthenticationRefused) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    options.user = "user";
    options.password = "secret";
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(3, proxy);
    info.proxyNeedCheck = true;
    info.proxyUserName = "user";
    info.proxyPassword = "guess";
    EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    EXPECT_EQ(sysError(27526), ec);
    EXPECT_EQ(27526, ec.value());
    EXPECT_EQ("SOCKS5 proxy refused the user name and password (status 0x01)", ec.message());
}

TEST_F(ProxyHelperTest, Socks5RefusedConnectRequest) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    options.mode = ProxyMode::Refuse;
    testsupport::TestProxy proxy(options);
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(proxyFor(3, proxy), targetText(), socket, ec));
    EXPECT_EQ(sysError(31826), ec);
}

// A method we did not offer means the two sides do not agree on the protocol.
TEST_F(ProxyHelperTest, Socks5MethodNotOfferedIsRejected) {
    struct Case {
        bool needCheck;
        int selected;
    };
    for (const Case& c : {Case{false, 0x02}, Case{true, 0x00}, Case{false, 0xFF}}) {
        SCOPED_TRACE(c.selected);
        ProxyOptions options;
        options.kind = ProxyKind::Socks5;
        options.socks5Method = c.selected;
        testsupport::TestProxy proxy(options);
        net::ProxyInfo info = proxyFor(3, proxy);
        info.proxyNeedCheck = c.needCheck;
        tcp::socket fresh(io);
        error_code error;
        EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE,
                  net::ProxyHelper::passProxy(info, targetText(), fresh, error));
        EXPECT_EQ(sysError(EPROTO), error);
        EXPECT_EQ(c.selected == 0xFF
                      ? std::string("SOCKS5 proxy accepts none of the offered authentication "
                                    "methods (") +
                            (c.needCheck ? "user name/password" : "none") + "); reply 0xFF"
                      : "SOCKS5 proxy chose authentication method 0x0" +
                            std::to_string(c.selected) + ", which was not offered (0x0" +
                            std::to_string(c.needCheck ? 2 : 0) + ")",
                  error.message());
        EXPECT_EQ(1u, proxy.requests().size());  // nothing after the greeting
    }
}

TEST_F(ProxyHelperTest, RefusalsOfEveryKind) {
    struct Case {
        ProxyKind kind;
        int type;
        int result;
        int error;  // 0: any non-zero value
    };
    const Case cases[] = {
        {ProxyKind::Socks4, 2, net::ProxyHelper::REFUSED, 31825},
        {ProxyKind::Socks5, 3, net::ProxyHelper::REFUSED, 31826},
        {ProxyKind::Http, 1, net::ProxyHelper::REFUSED, 11130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ProxyOptions options;
        options.kind = c.kind;
        options.mode = ProxyMode::Refuse;
        testsupport::TestProxy proxy(options);
        tcp::socket fresh(io);
        error_code error;
        EXPECT_EQ(c.result,
                  net::ProxyHelper::passProxy(proxyFor(c.type, proxy), targetText(), fresh, error));
        EXPECT_TRUE(error);
        if (c.error != 0) {
            EXPECT_EQ(sysError(c.error), error);
        }
    }
}

// What the proxy said reaches the caller: the reply code and its meaning, or
// the HTTP status line. The numeric codes stay.
TEST_F(ProxyHelperTest, RefusalTextNamesWhatTheProxySaid) {
    struct Case {
        ProxyKind kind;
        int type;
        unsigned char code;
        std::string httpReply;
        int value;
        std::string text;
    };
    const std::string socks5 = "SOCKS5 proxy refused the connect request: reply ";
    const std::string socks4 = "SOCKS4 proxy refused the connect request: reply ";
    const Case cases[] = {
        {ProxyKind::Socks5, 3, 0x01, "", 31826, socks5 + "0x01, general SOCKS server failure"},
        {ProxyKind::Socks5, 3, 0x02, "", 31826, socks5 + "0x02, connection not allowed by ruleset"},
        {ProxyKind::Socks5, 3, 0x03, "", 31826, socks5 + "0x03, network unreachable"},
        {ProxyKind::Socks5, 3, 0x04, "", 31826, socks5 + "0x04, host unreachable"},
        {ProxyKind::Socks5, 3, 0x05, "", 31826, socks5 + "0x05, connection refused"},
        {ProxyKind::Socks5, 3, 0x06, "", 31826, socks5 + "0x06, TTL expired"},
        {ProxyKind::Socks5, 3, 0x07, "", 31826, socks5 + "0x07, command not supported"},
        {ProxyKind::Socks5, 3, 0x08, "", 31826, socks5 + "0x08, address type not supported"},
        {ProxyKind::Socks5, 3, 0x42, "", 31826, socks5 + "0x42, unassigned reply code"},
        {ProxyKind::Socks4, 2, 0x5B, "", 31825, socks4 + "0x5B, request rejected or failed"},
        {ProxyKind::Socks4, 2, 0x5C, "", 31825,
         socks4 + "0x5C, request rejected: the proxy cannot reach the client's identd"},
        {ProxyKind::Socks4, 2, 0x5D, "", 31825,
         socks4 + "0x5D, request rejected: identd reports a different user id"},
        {ProxyKind::Http, 1, 0, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", 11130,
         "HTTP proxy refused CONNECT: HTTP/1.1 407 Proxy Authentication Required"},
        {ProxyKind::Http, 1, 0, "HTTP/1.0 502 Bad\x01Gateway\r\nVia: x\r\n\r\n", 11130,
         "HTTP proxy refused CONNECT: HTTP/1.0 502 Bad?Gateway"},
        {ProxyKind::Http, 1, 0, "\r\n\r\n", 11130, "HTTP proxy refused CONNECT: empty status line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProxyOptions options;
        options.kind = c.kind;
        options.mode = ProxyMode::Refuse;
        options.refuseCode = c.code;
        if (!c.httpReply.empty()) {
            options.httpRefusal = c.httpReply;
        }
        testsupport::TestProxy proxy(options);
        tcp::socket fresh(io);
        error_code error;
        EXPECT_EQ(net::ProxyHelper::REFUSED,
                  net::ProxyHelper::passProxy(proxyFor(c.type, proxy), targetText(), fresh, error));
        EXPECT_EQ(sysError(c.value), error);
        EXPECT_EQ(c.value, error.value());
        EXPECT_EQ(c.text, error.message());
    }
}

// A SOCKS4 proxy that answers "no" is not a proxy that is down.
TEST_F(ProxyHelperTest, Socks4RefusalIsToldApartFromAProxyThatIsDown) {
    ProxyOptions options;
    options.kind = ProxyKind::Socks4;
    options.mode = ProxyMode::Refuse;
    testsupport::TestProxy proxy(options);
    error_code refused;
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(proxyFor(2, proxy), targetText(), socket, refused));
    net::ProxyInfo down = proxyFor(2, proxy);
    down.proxyPort = closedPort();
    tcp::socket other(io);
    error_code unreachable;
    EXPECT_EQ(net::ProxyHelper::SOCKET_FAILURE,
              net::ProxyHelper::passProxy(down, targetText(), other, unreachable));
    EXPECT_EQ(net::ProxyHelper::SOCKS4_REQUEST_REJECTED, refused.value());
    EXPECT_EQ(ECONNREFUSED, unreachable.value());
    EXPECT_NE(refused.message(), unreachable.message());
}

TEST_F(ProxyHelperTest, SilentProxyTimesOutWithinTheStepLimit) {
    const std::pair<ProxyKind, int> kinds[] = {
        {ProxyKind::Socks4, 2}, {ProxyKind::Socks5, 3}, {ProxyKind::Http, 1}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.second);
        ProxyOptions options;
        options.kind = kind.first;
        options.mode = ProxyMode::Silent;
        testsupport::TestProxy proxy(options);
        tcp::socket fresh(io);
        error_code error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            net::ProxyHelper::TIMED_OUT,
            net::ProxyHelper::passProxy(proxyFor(kind.second, proxy), targetText(), fresh, error));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(sysError(ETIMEDOUT), error);
        EXPECT_NE(std::string::npos, error.message().find("sent no reply within 150 ms"))
            << error.message();
        EXPECT_GE(took, std::chrono::milliseconds(140));
        EXPECT_LT(took, std::chrono::milliseconds(5000));  // half the default step limit
    }
}

// The socket of a busy process may have a descriptor number beyond what select()
// can watch; the waits must still work there.
TEST_F(ProxyHelperTest, WaitsWorkForDescriptorsAbove1024) {
    rlimit limit;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    const rlim_t wanted = 1400;
    if (limit.rlim_cur < wanted) {
        if (limit.rlim_max < wanted) {
            GTEST_SKIP() << "open-file limit too low";
        }
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &raised));
    }
    std::vector<int> fillers;
    const int devNull = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    for (int fd = ::dup(devNull); fd >= 0 && fd < 1100; fd = ::dup(devNull)) {
        fillers.push_back(fd);
    }
    ProxyOptions options;
    options.kind = ProxyKind::Socks5;
    options.mode = ProxyMode::Silent;
    testsupport::TestProxy silent(options);
    options.mode = ProxyMode::Grant;
    options.tunnelPreamble = "HIGH";
    testsupport::TestProxy granting(options);

    EXPECT_EQ(net::ProxyHelper::TIMED_OUT,
              net::ProxyHelper::passProxy(proxyFor(3, silent), targetText(), socket, ec));
    EXPECT_GT(socket.native_handle(), 1024);
    tcp::socket other(io);
    EXPECT_EQ(net::ProxyHelper::CONNECTED,
              net::ProxyHelper::passProxy(proxyFor(3, granting), targetText(), other, ec));
    EXPECT_GT(other.native_handle(), 1024);
    std::string got(4, '\0');
    boost::asio::read(other, boost::asio::buffer(&got[0], got.size()));
    EXPECT_EQ("HIGH", got);

    socket.close();
    other.close();
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(devNull);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- HTTP CONNECT ----

TEST_F(ProxyHelperTest, HttpRequestTextIsExact) {
    struct Case {
        std::string user;
        std::string password;
        std::string header;  // between the request line and the blank line
    };
    const Case cases[] = {
        {"", "", ""},
        {"", "ignored", ""},
        {"user", "pw", "Proxy-Authorization: Basic dXNlcjpwdw==\r\n"},
        {"user", "", "Proxy-Authorization: Basic dXNlcjo=\r\n"},
        {"ab", "cd", "Proxy-Authorization: Basic YWI6Y2Q=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + ":" + c.password);
        ProxyOptions options;
        options.kind = ProxyKind::Http;
        testsupport::TestProxy proxy(options);
        net::ProxyInfo info = proxyFor(1, proxy);
        info.proxyUserName = c.user;
        info.proxyPassword = c.password;
        tcp::socket fresh(io);
        error_code error;
        ASSERT_EQ(net::ProxyHelper::CONNECTED,
                  net::ProxyHelper::passProxy(info, targetText(), fresh, error));
        ASSERT_EQ(1u, proxy.requests().size());
        EXPECT_EQ(bytesOf("CONNECT " + targetText() + " HTTP/1.1\r\n" + c.header + "\r\n"),
                  proxy.requests()[0]);
    }
}

TEST_F(ProxyHelperTest, HttpStatusCodeMustBe200) {
    struct Case {
        std::string reply;
        int result;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", 0},
        {"HTTP/1.0 200 OK\r\nVia: test\r\n\r\n", 0},
        {"HTTP/1.1 200\r\n\r\n", 0},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", 2},
        {"HTTP/1.1 403 Forbidden 200\r\n\r\n", 2},
        {"HTTP/1.1 502 Bad Gateway\r\nX-Code: 200\r\n\r\n", 2},
        {"HTTP/1.1 2000 OK\r\n\r\n", 2},
        {"HTTP/1.1 201 Created\r\n\r\n", 2},
        {"XHTTP/1.1 200 OK\r\n\r\n", 2},
        {"\r\n\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ProxyOptions options;
        options.kind = ProxyKind::Http;
        options.httpReply = c.reply;
        testsupport::TestProxy proxy(options);
        tcp::socket fresh(io);
        error_code error;
        EXPECT_EQ(c.result,
                  net::ProxyHelper::passProxy(proxyFor(1, proxy), targetText(), fresh, error));
        if (c.result == 0) {
            EXPECT_FALSE(error);
        } else {
            EXPECT_EQ(sysError(11130), error);
        }
    }
}

TEST_F(ProxyHelperTest, HttpEndlessHeaderIsCut) {
    ProxyOptions options;
    options.kind = ProxyKind::Http;
    options.mode = ProxyMode::Oversize;
    testsupport::TestProxy proxy(options);
    net::ProxyInfo info = proxyFor(1, proxy);
    info.stepTimeoutMs = 1000;
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(info, targetText(), socket, ec));
    EXPECT_EQ(sysError(EMSGSIZE), ec);
}

TEST_F(ProxyHelperTest, HttpTargetCannotAddHeaderLines) {
    ProxyOptions options;
    options.kind = ProxyKind::Http;
    testsupport::TestProxy proxy(options);
    const std::string evil = "127.0.0.1:80 HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET / HTTP/1.1\r\n:80";
    EXPECT_EQ(net::ProxyHelper::REFUSED,
              net::ProxyHelper::passProxy(proxyFor(1, proxy), evil, socket, ec));
    EXPECT_EQ(sysError(EINVAL), ec);
    EXPECT_EQ(0, proxy.connections());
}

}  // namespace
