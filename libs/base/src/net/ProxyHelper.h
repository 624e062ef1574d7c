#pragma once
// Opens the TCP connection of a socket, directly or through a SOCKS4, SOCKS5 or
// HTTP CONNECT proxy, and leaves the socket connected to the target so that the
// caller can go on with the TLS handshake or the frame exchange.
//
// Everything here blocks the calling thread. Every wait for a proxy reply is
// bounded by ProxyInfo::stepTimeoutMs; replies are read to their exact size, so
// bytes the target sends through a fresh tunnel stay in the socket for the caller.

#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace net {

struct ProxyInfo {
    enum { NONE = 0, HTTP = 1, SOCKS4 = 2, SOCKS5 = 3 };

    int proxyType = NONE;
    std::string proxyIp;
    unsigned short proxyPort = 0;
    // SOCKS5: offer and perform user name/password authentication.
    bool proxyNeedCheck = false;
    std::string proxyUserName;
    std::string proxyPassword;
    // Longest wait for each reply of the proxy, in milliseconds.
    int stepTimeoutMs = 10000;
};

class ProxyHelper {
  public:
    enum Result {
        CONNECTED = 0,
        SOCKET_FAILURE = 1,
        REFUSED = 2,
        TIMED_OUT = 3,
        BAD_PROXY_TYPE = 4,
    };

    // Error values of the negotiation itself (system category). Their message()
    // says what the proxy answered: the SOCKS reply code and its meaning, or the
    // HTTP status line.
    enum {
        SOCKS5_AUTH_REFUSED = 27526,
        SOCKS5_CONNECT_REFUSED = 31826,
        HTTP_NOT_200 = 11130,
        // A SOCKS4 proxy that answered and refused; a proxy that cannot be
        // reached gives the socket's own error (ECONNREFUSED, ...) instead.
        SOCKS4_REQUEST_REJECTED = 31825,
    };

    // `target` is "host:port"; the host may be a name: SOCKS5 sends it as a
    // domain name, SOCKS4 in the 4a form, HTTP in the request line, so the
    // proxy resolves it. On results 1, 2 and 4 `ec` holds a non-zero value, on
    // result 3 the time-out error; every failure's message() explains itself.
    // Nothing is closed here: after a failure the socket may still be connected
    // to the proxy.
    static int passProxy(const ProxyInfo& proxy, const std::string& target,
                         boost::asio::ip::tcp::socket& socket, boost::system::error_code& ec);
};

}  // namespace net
