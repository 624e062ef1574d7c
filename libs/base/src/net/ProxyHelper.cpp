#include "libs/base/src/net/ProxyHelper.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <boost/asio/write.hpp>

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

// Dotted IPv4 text with the conventions of inet_addr: anything else gives 255.255.255.255.
void putIpv4(const std::string& host, std::vector<unsigned char>& out) {
    const in_addr_t address = ::inet_addr(host.c_str());
    unsigned char bytes[4];
    std::memcpy(bytes, &address, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void putPort(unsigned short port, std::vector<unsigned char>& out) {
    out.push_back(static_cast<unsigned char>(port >> 8));
    out.push_back(static_cast<unsigned char>(port & 0xFF));
}

int timedOut(error_code& ec) {
    ec = sysError(ETIMEDOUT);
    return ProxyHelper::TIMED_OUT;
}

int sock4Proxy(const ProxyInfo& proxy, const std::string& target, tcp::socket& socket,
               error_code& ec) {
    if (!connectSocket(proxy.proxyIp, proxy.proxyPort, socket, ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(target, host, port);

    std::vector<unsigned char> request{0x04, 0x01};
    putPort(port, request);
    putIpv4(host, request);
    request.push_back(0x00);  // empty user id
    if (!sendAll(socket, request.data(), request.size(), ec)) {
        return ProxyHelper::SOCKET_FAILURE;
    }

    // The reply is 8 bytes; the first two decide, the rest is the bound address.
    unsigned char reply[8];
    WaitResult waited = readExact(socket, reply, 2, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    if (reply[0] != 0x00 || reply[1] != 0x5A) {
        ec = sysError(ECONNREFUSED);
        return ProxyHelper::REFUSED;
    }
    waited = readExact(socket, reply + 2, 6, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    return ProxyHelper::CONNECTED;
}

int sock5Proxy(const ProxyInfo& proxy, const std::string& target, tcp::socket& socket,
               error_code& ec) {
    if (!connectSocket(proxy.proxyIp, proxy.proxyPort, socket, ec)) {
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
        return timedOut(ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::SOCKET_FAILURE;
    }
    // A proxy that picks a method we did not offer is not speaking SOCKS5 with us.
    if (reply[0] != 0x05 || reply[1] != method) {
        ec = sysError(EPROTO);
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
            return timedOut(ec);
        }
        if (waited == WAIT_ERROR) {
            return ProxyHelper::SOCKET_FAILURE;
        }
        if (reply[0] != 0x01 || reply[1] != 0x00) {
            ec = sysError(ProxyHelper::SOCKS5_AUTH_REFUSED);
            return ProxyHelper::SOCKET_FAILURE;
        }
    }

    std::string host;
    unsigned short port = 0;
    utils::getIpPort(target, host, port);
    std::vector<unsigned char> request{0x05, 0x01, 0x00, 0x01};
    putIpv4(host, request);
    putPort(port, request);
    if (!sendAll(socket, request.data(), request.size(), ec)) {
        return ProxyHelper::REFUSED;
    }

    // VER REP RSV ATYP, then the bound address (by type) and port: all of it is
    // the proxy's, whatever follows belongs to the tunnel.
    unsigned char head[4];
    waited = readExact(socket, head, 2, proxy.stepTimeoutMs, ec);
    if (waited == WAIT_TIMEOUT) {
        return timedOut(ec);
    }
    if (waited == WAIT_ERROR) {
        return ProxyHelper::REFUSED;
    }
    if (head[0] != 0x05 || head[1] != 0x00) {
        ec = sysError(ProxyHelper::SOCKS5_CONNECT_REFUSED);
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
                ec = sysError(EPROTO);
                return ProxyHelper::REFUSED;
        }
    }
    unsigned char bound[257];
    if (waited == READY) {
        waited = readExact(socket, bound, rest, proxy.stepTimeoutMs, ec);
    }
    if (waited == WAIT_TIMEOUT) {
        return timedOut(ec);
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
            ec = sysError(EINVAL);
            return ProxyHelper::REFUSED;
        }
    }
    if (!connectSocket(proxy.proxyIp, proxy.proxyPort, socket, ec)) {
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
            ec = sysError(EMSGSIZE);
            return ProxyHelper::REFUSED;
        }
        const WaitResult waited = waitReadable(socket, deadline, ec);
        if (waited == WAIT_TIMEOUT) {
            return timedOut(ec);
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
        ec = sysError(ProxyHelper::HTTP_NOT_200);
        return ProxyHelper::REFUSED;
    }
    return ProxyHelper::CONNECTED;
}

const char* proxyName(int type) {
    switch (type) {
        case ProxyInfo::HTTP:
            return "http";
        case ProxyInfo::SOCKS4:
            return "socks4";
        case ProxyInfo::SOCKS5:
            return "socks5";
        default:
            return "none";
    }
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
            ec = sysError(EOPNOTSUPP);
            QZ_LOG_ERROR("[net] unknown proxy type {0}", proxy.proxyType);
            return BAD_PROXY_TYPE;
    }
    if (result != CONNECTED) {
        if (!ec) {
            ec = sysError(ECONNABORTED);
        }
        QZ_LOG_INFO("[net] connect {0} via {1} proxy {2}:{3} failed, result {4}, error {5}:{6}",
                    target, proxyName(proxy.proxyType), proxy.proxyIp, proxy.proxyPort, result,
                    ec.value(), ec.message());
    }
    return result;
}

}  // namespace net
