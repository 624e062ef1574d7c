#include "libs/base/src/net/ProxyHelper.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <boost/asio/write.hpp>

#include "libs/base/src/net/NetErrorText.h"
#include "utils/qzLog.h"
#include "utils/stream.h"
#include "utils/strings.h"

namespace net {

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// An HTTP proxy that never ends its header must not make us buffer without end.
const std::size_t kMaxHttpReplyHeader = 16 * 1024;

error_code sysError(int value) {
    return error_code(value, boost::system::system_category());
}

// Every endpoint the name resolves to is tried once, in the resolver's order.
bool connectSocket(const std::string& host, unsigned short port, tcp::socket& socket,
                   error_code& ec) {
    tcp::resolver resolver(socket.get_executor());
    tcp::resolver::results_type endpoints =
        resolver.resolve(host, std::to_string(port), tcp::resolver::address_configured, ec);
    if (ec) {
        return false;
    }
    if (endpoints.empty()) {
        ec = boost::asio::error::host_not_found;
        return false;
    }
    for (const auto& entry : endpoints) {
        error_code ignored;
        socket.close(ignored);
        socket.open(entry.endpoint().protocol(), ec);
        if (ec) {
            continue;
        }
        socket.connect(entry.endpoint(), ec);
        if (!ec) {
            return true;
        }
    }
    return false;
}

enum WaitResult { READY, WAIT_TIMEOUT, WAIT_ERROR };

// poll() rather than select(): the descriptor number may exceed FD_SETSIZE.
WaitResult waitReadable(tcp::socket& socket, std::chrono::steady_clock::time_point deadline,
                        error_code& ec) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fd;
        fd.fd = socket.native_handle();
        fd.events = POLLIN;
        fd.revents = 0;
        const int rc = ::poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (rc > 0) {
            return READY;
        }
        if (rc == 0) {
            return WAIT_TIMEOUT;
        }
        if (errno != EINTR) {
            ec = sysError(errno);
            return WAIT_ERROR;
        }
    }
}

// Reads exactly `length` bytes, none more, within `timeoutMs` in all.
WaitResult readExact(tcp::socket& socket, unsigned char* out, std::size_t length, int timeoutMs,
                     error_code& ec) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    std::size_t got = 0;
    while (got < length) {
        const WaitResult waited = waitReadable(socket, deadline, ec);
        if (waited != READY) {
            return waited;
        }
        const std::size_t n = socket.read_some(boost::asio::buffer(out + got, length - got), ec);
        if (ec) {
            return WAIT_ERROR;
        }
        got += n;
    }
    return READY;
}

bool sendAll(tcp::socket& socket, const void* data, std::size_t length, error_code& ec) {
    boost::asio::write(socket, boost::asio::buffer(data, length), ec);
    return !ec;
}

// The target's host as the SOCKS request carries it.
struct TargetHost {
    enum Kind { IPV4, IPV6, NAME } kind = NAME;
    unsigned char address[16] = {0};
    std::string name;
};

// Dotted IPv4 text in any form inet_aton takes, an IPv6 literal (with or
// without brackets), or else a name the proxy is asked to resolve.
TargetHost classifyHost(const std::string& host) {
    TargetHost target;
    in_addr v4;
    if (::inet_aton(host.c_str(), &v4) != 0) {
        target.kind = TargetHost::IPV4;
        std::memcpy(target.address, &v4, 4);
        return target;
    }
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    in6_addr v6;
    if (::inet_pton(AF_INET6, bare.c_str(), &v6) == 1) {
        target.kind = TargetHost::IPV6;
        std::memcpy(target.address, &v6, 16);
        return target;
    }
    target.name = host;
    return target;
}

// A name for the proxy to resolve: 1 to 255 bytes, no control characters or
// spaces (SOCKS4a ends it with a NUL, SOCKS5 prefixes its length).
bool usableName(const std::string& name) {
    if (name.empty() || name.size() > 255) {
        return false;
    }
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string hexByte(unsigned char value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text.push_back(digits[value >> 4]);
    text.push_back(digits[value & 0x0F]);
    return text;
}

const char* socks4Meaning(unsigned char code) {
    switch (code) {
        case 0x5A:
            return "request granted";
        case 0x5B:
            return "request rejected or failed";
        case 0x5C:
            return "request rejected: the proxy cannot reach the client's identd";
        case 0x5D:
            return "request rejected: identd reports a different user id";
        default:
            return "unknown reply code";
    }
}

const char* socks5Meaning(unsigned char code) {
    switch (code) {
        case 0x00:
            return "succeeded";
        case 0x01:
            return "general SOCKS server failure";
        case 0x02:
            return "connection not allowed by ruleset";
        case 0x03:
            return "network unreachable";
        case 0x04:
            return "host unreachable";
        case 0x05:
            return "connection refused";
        case 0x06:
            return "TTL expired";
        case 0x07:
            return "command not supported";
        case 0x08:
            return "address type not supported";
        default:
            return "unassigned reply code";
    }
}

void putPort(unsigned short port, std::vector<unsigned char>& out) {
    out.push_back(static_cast<unsigned char>(port >> 8));
    out.push_back(static_cast<unsigned char>(port & 0xFF));
}

const char* proxyName(int type) {
    switch (type) {
        case ProxyInfo::HTTP:
            return "HTTP";
        case ProxyInfo::SOCKS4:
            return "SOCKS4";
        case ProxyInfo::SOCKS5:
            return "SOCKS5";
        default:
            return "no";
    }
}

std::string proxyAddress(const ProxyInfo& proxy) {
    return printableText(proxy.proxyIp, 255) + ":" + std::to_string(proxy.proxyPort);
}

int timedOut(const ProxyInfo& proxy, error_code& ec) {
    ec = withText(sysError(ETIMEDOUT), std::string(proxyName(proxy.proxyType)) + " proxy " +
                                           proxyAddress(proxy) + " sent no reply within " +
                                           std::to_string(proxy.stepTimeoutMs) + " ms");
    return ProxyHelper::TIMED_OUT;
}

// A proxy that cannot be reached is told apart from one that refuses: the
// error keeps the socket's code and names the proxy.
bool reachProxy(const ProxyInfo& proxy, tcp::socket& socket, error_code& ec) {
    if (connectSocket(proxy.proxyIp, proxy.proxyPort, socket, ec)) {
        return true;
    }
    ec = withText(ec, "cannot reach the " + std::string(proxyName(proxy.proxyType)) + " proxy " +
                          proxyAddress(proxy) + ": " + ec.message());
    return false;
}

int sock4Proxy(const ProxyInfo& proxy, const std::string& target, tcp::socket& socket,
               error_code& ec) {
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(target, host, port);
    const TargetHost where = classifyHost(host);
    // SOCKS4 has no room for an IPv6 address; a name goes in the 4a form.
    if (where.kind == TargetHost::IPV6 ||
        (where.kind == TargetHost::NAME && !usableName(where.name))) {
        ec = withText(sysError(EAFNOSUPPORT),
                      "SOCKS4 cannot carry the target host \"" + printableText(host) + "\"");
        return ProxyHelper::REFUSED;
    }
    if (!reachProxy(proxy, socket, ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }

    std::vector<unsigned char> request{0x04, 0x01};
    putPort(port, request);
    if (where.kind == TargetHost::IPV4) {
        request.insert(request.end(), where.address, where.address + 4);
        request.push_back(0x00);  // empty user id
    } else {
        // 0.0.0.x (x not 0) tells a SOCKS4a proxy that the name follows the user id.
        const unsigned char marker[4] = {0x00, 0x00, 0x00, 0x01};
        request.insert(request.end(), marker, marker + 4);
        request.push_back(0x00);  // empty user id
        request.insert(request.end(), where.name.begin(), where.name.end());
        request.push_back(0x00);
    }
    if (!sendAll(socket, request.data(), request.size(), ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }

    // The reply is 8 bytes; the first two decide, the rest is the bound address.
    unsigned char reply[8];
    WaitResult waited = readExact(socket, reply, 2, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(proxy, ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    if (reply[0] != 0x00) {
        ec = withText(sysError(EPROTO),
                      "not a SOCKS4 reply (version byte " + hexByte(reply[0]) + ", expected 0x00)");
        return ProxyHelper::REFUSED;
    }
    if (reply[1] != 0x5A) {
        ec = withText(sysError(ProxyHelper::SOCKS4_REQUEST_REJECTED),
                      std::string("SOCKS4 proxy refused the connect request: reply ") +
                          hexByte(reply[1]) + ", " + socks4Meaning(reply[1]));
        return ProxyHelper::REFUSED;
    }
    waited = readExact(socket, reply + 2, 6, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(proxy, ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    return ProxyHelper::CONNECTED;
}

int sock5Proxy(const ProxyInfo& proxy, const std::string& target, tcp::socket& socket,
               error_code& ec) {
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(target, host, port);
    const TargetHost where = classifyHost(host);
    if (where.kind == TargetHost::NAME && !usableName(where.name)) {
        ec = withText(sysError(EINVAL),
                      "SOCKS5 cannot carry the target host \"" + printableText(host) + "\"");
        return ProxyHelper::REFUSED;
    }
    if (!reachProxy(proxy, socket, ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    const unsigned char method = proxy.proxyNeedCheck ? 0x02 : 0x00;
    const unsigned char greeting[3] = {0x05, 0x01, method};
    if (!sendAll(socket, greeting, sizeof(greeting), ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    unsigned char reply[2];
    WaitResult waited = readExact(socket, reply, 2, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(proxy, ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    // A proxy that picks a method we did not offer is not speaking SOCKS5 with us.
    if (reply[0] != 0x05) {
        ec = withText(sysError(EPROTO),
                      "not a SOCKS5 reply (version byte " + hexByte(reply[0]) + ", expected 0x05)");
        return ProxyHelper::SOCKET_FAILURE;
    }
    if (reply[1] != method) {
        ec = withText(sysError(EPROTO),
                      reply[1] == 0xFF
                          ? "SOCKS5 proxy accepts none of the offered authentication methods (" +
                                std::string(method == 0x02 ? "user name/password" : "none") +
                                "); reply 0xFF"
                          : "SOCKS5 proxy chose authentication method " + hexByte(reply[1]) +
                                ", which was not offered (" + hexByte(method) + ")");
        return ProxyHelper::SOCKET_FAILURE;
    }

    if (proxy.proxyNeedCheck) {
        const std::size_t ulen = std::min<std::size_t>(proxy.proxyUserName.size(), 255);
        const std::size_t plen = std::min<std::size_t>(proxy.proxyPassword.size(), 255);
        std::vector<unsigned char> auth;
        auth.reserve(3 + ulen + plen);
        auth.push_back(0x01);
        auth.push_back(static_cast<unsigned char>(ulen));
        auth.insert(auth.end(), proxy.proxyUserName.begin(), proxy.proxyUserName.begin() + ulen);
        auth.push_back(static_cast<unsigned char>(plen));
        auth.insert(auth.end(), proxy.proxyPassword.begin(), proxy.proxyPassword.begin() + plen);
        const bool sent = sendAll(socket, auth.data(), auth.size(), ec);
        std::fill(auth.begin(), auth.end(), 0);
        if (!sent) {
            return ProxyHelper::SOCKET_FAILURE;
        }
        waited = readExact(socket, reply, 2, proxy.stepTimeoutMs, ec);
        if (waited == WAIT_TIMEOUT) {
            return timedOut(proxy, ec);
        }
        if (waited == WAIT_ERROR) {
            return ProxyHelper::SOCKET_FAILURE;
        }
        if (reply[0] != 0x01 || reply[1] != 0x00) {
            ec = withText(sysError(ProxyHelper::SOCKS5_AUTH_REFUSED),
                          "SOCKS5 proxy refused the user name and password (status " +
                              hexByte(reply[1]) + ")");
            return ProxyHelper::SOCKET_FAILURE;
        }
    }

    std::vector<unsigned char> request{0x05, 0x01, 0x00};
    switch (where.kind) {
        case TargetHost::IPV4:
            request.push_back(0x01);
            request.insert(request.end(), where.address, where.address + 4);
            break;
        case TargetHost::IPV6:
            request.push_back(0x04);
            request.insert(request.end(), where.address, where.address + 16);
            break;
        case TargetHost::NAME:
            // The proxy resolves the name: the client may not even see its DNS.
            request.push_back(0x03);
            request.push_back(static_cast<unsigned char>(where.name.size()));
            request.insert(request.end(), where.name.begin(), where.name.end());
            break;
    }
    putPort(port, request);
    if (!sendAll(socket, request.data(), request.size(), ec)) {
        return ProxyHelper::REFUSED;
    }

    // VER REP RSV ATYP, then the bound address (by type) and port: all of it is
    // the proxy's, whatever follows belongs to the tunnel.
    unsigned char head[4];
    waited = readExact(socket, head, 2, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(proxy, ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::REFUSED;
    }
    if (head[0] != 0x05 || head[1] != 0x00) {
        ec = withText(sysError(ProxyHelper::SOCKS5_CONNECT_REFUSED),
                      head[0] != 0x05 ? "not a SOCKS5 reply (version byte " + hexByte(head[0]) +
                                            ", expected 0x05)"
                                      : std::string("SOCKS5 proxy refused the connect request: "
                                                    "reply ") +
                                            hexByte(head[1]) + ", " + socks5Meaning(head[1]));
        return ProxyHelper::REFUSED;
    }
    waited = readExact(socket, head + 2, 2, proxy.stepTimeoutMs, ec);
    std::size_t rest = 0;
    if (waited == READY) {
        switch (head[3]) {
            case 0x01:
                rest = 4 + 2;
                break;
            case 0x04:
                rest = 16 + 2;
                break;
            case 0x03: {
                unsigned char len = 0;
                waited = readExact(socket, &len, 1, proxy.stepTimeoutMs, ec);
                rest = static_cast<std::size_t>(len) + 2;
                break;
            }
            default:
                ec = withText(
                    sysError(EPROTO),
                    "SOCKS5 proxy's reply has the unknown address type " + hexByte(head[3]));
                return ProxyHelper::REFUSED;
        }
    }
    unsigned char bound[257];
    if (waited == READY) {
        waited = readExact(socket, bound, rest, proxy.stepTimeoutMs, ec);
    }
    if (waited == WAIT_TIMEOUT) {
        return timedOut(proxy, ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::REFUSED;
    }
    return ProxyHelper::CONNECTED;
}

// "HTTP/x.y 200 ..." with the code as its own token.
bool isStatus200(const std::string& header) {
    const std::size_t eol = header.find_first_of("\r\n");
    const std::string line = header.substr(0, eol);
    if (line.compare(0, 5, "HTTP/") != 0) {
        return false;
    }
    std::size_t pos = line.find(' ');
    if (pos == std::string::npos) {
        return false;
    }
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    if (line.compare(pos, 3, "200") != 0) {
        return false;
    }
    return pos + 3 == line.size() || line[pos + 3] == ' ';
}

int httpProxy(const ProxyInfo& proxy, const std::string& target, tcp::socket& socket,
              error_code& ec) {
    // The target goes into the request line; it must not be able to add lines.
    for (const char c : target) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            ec = withText(sysError(EINVAL), "the target \"" + printableText(target) +
                                                "\" cannot go into an HTTP CONNECT request");
            return ProxyHelper::REFUSED;
        }
    }
    if (!reachProxy(proxy, socket, ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    std::string request = "CONNECT " + target + " HTTP/1.1\r\n";
    if (!proxy.proxyUserName.empty()) {
        const std::string plain = proxy.proxyUserName + ":" + proxy.proxyPassword;
        std::string credentials;
        utils::encodeBase64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                            credentials);
        while (credentials.size() % 4 != 0) {
            credentials.push_back('=');
        }
        request += "Proxy-Authorization: Basic " + credentials + "\r\n";
    }
    request += "\r\n";
    const bool sent = sendAll(socket, request.data(), request.size(), ec);
    std::fill(request.begin(), request.end(), '\0');
    if (!sent) {
        return ProxyHelper::REFUSED;
    }

    // Byte by byte up to the blank line, so the tunnel's first bytes stay unread.
    std::string header;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(proxy.stepTimeoutMs);
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
        if (header.size() >= kMaxHttpReplyHeader) {
            ec = withText(sysError(EMSGSIZE), "HTTP proxy's reply header exceeds " +
                                                  std::to_string(kMaxHttpReplyHeader) + " bytes");
            return ProxyHelper::REFUSED;
        }
        const WaitResult waited = waitReadable(socket, deadline, ec);
        if (waited == WAIT_TIMEOUT) {
            return timedOut(proxy, ec);
        }
        if (waited == WAIT_ERROR) {
            return ProxyHelper::REFUSED;
        }
        char c = 0;
        socket.read_some(boost::asio::buffer(&c, 1), ec);
        if (ec) {
            return ProxyHelper::REFUSED;
        }
        header.push_back(c);
    }
    if (!isStatus200(header)) {
        const std::string line = header.substr(0, header.find_first_of("\r\n"));
        ec = withText(sysError(ProxyHelper::HTTP_NOT_200),
                      line.empty() ? std::string("HTTP proxy refused CONNECT: empty status line")
                                   : "HTTP proxy refused CONNECT: " + printableText(line));
        return ProxyHelper::REFUSED;
    }
    return ProxyHelper::CONNECTED;
}

}  // namespace

int ProxyHelper::passProxy(const ProxyInfo& proxy, const std::string& target,
                           boost::asio::ip::tcp::socket& socket, boost::system::error_code& ec) {
    ec.clear();
    int result = BAD_PROXY_TYPE;
    switch (proxy.proxyType) {
        case ProxyInfo::NONE: {
            std::string host;
            unsigned short port = 0;
            utils::getIpPort(target, host, port);
            result = connectSocket(host, port, socket, ec) ? CONNECTED : REFUSED;
            break;
        }
        case ProxyInfo::HTTP:
            result = httpProxy(proxy, target, socket, ec);
            break;
        case ProxyInfo::SOCKS4:
            result = sock4Proxy(proxy, target, socket, ec);
            break;
        case ProxyInfo::SOCKS5:
            result = sock5Proxy(proxy, target, socket, ec);
            break;
        default:
            ec = withText(sysError(EOPNOTSUPP), "unknown proxy type " +
                                                    std::to_string(proxy.proxyType) +
                                                    " (0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS5)");
            QZ_LOG_ERROR("[net] unknown proxy type {0}", proxy.proxyType);
            return BAD_PROXY_TYPE;
    }
    if (result != CONNECTED) {
        if (!ec) {
            ec = sysError(ECONNABORTED);
        }
        if (proxy.proxyType != ProxyInfo::NONE) {
            // Errors not explained above (a proxy that hangs up instead of
            // replying, a failed send) at least say which proxy it was.
            ec = withText(ec, std::string(proxyName(proxy.proxyType)) + " proxy " +
                                  proxyAddress(proxy) + ": " + ec.message());
        }
        // At warning level: the text is what the proxy said and what the host sees.
        QZ_LOG_WARN("[net] connect {0} via {1} proxy {2}:{3} failed, result {4}, error {5}: {6}",
                    target, proxyName(proxy.proxyType), proxy.proxyIp, proxy.proxyPort, result,
                    ec.value(), ec.message());
    }
    return result;
}

}  // namespace net
