#include "support/TestProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

bool sendAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

int connectLoopback(const std::string& host, unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TestProxy::TestProxy(const ProxyOptions& options) : m_options(options) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(m_listenFd, 16) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
        }
        throw std::runtime_error("TestProxy: cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TestProxy::~TestProxy() {
    stop();
}

void TestProxy::stop() {
    if (m_stopping.exchange(true)) {
        return;
    }
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    ::close(m_listenFd);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_fds) {
            ::shutdown(fd, SHUT_RDWR);
        }
        workers.swap(m_workers);
    }
    for (std::thread& t : workers) {
        t.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_fds) {
        ::close(fd);
    }
    m_fds.clear();
}

std::vector<std::vector<unsigned char>> TestProxy::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> TestProxy::targets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void TestProxy::noteTarget(const std::string& target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets.push_back(target);
}

std::string TestProxy::lookup(const std::string& name) const {
    for (const auto& entry : m_options.names) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return std::string();
}

void TestProxy::record(const unsigned char* data, std::size_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.emplace_back(data, data + n);
}

void TestProxy::acceptLoop() {
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        ++m_connections;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            break;
        }
        m_fds.push_back(fd);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

bool TestProxy::readExact(int fd, unsigned char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        if (m_stopping) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

void TestProxy::holdSilent(int fd) {
    unsigned char sink[256];
    while (!m_stopping) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, sink, sizeof(sink), 0) <= 0) {
            return;
        }
    }
}

void TestProxy::serve(int fd) {
    std::string host;
    unsigned short port = 0;
    bool granted = false;
    switch (m_options.kind) {
        case ProxyKind::Socks4:
            granted = socks4(fd, host, port);
            break;
        case ProxyKind::Socks5:
            granted = socks5(fd, host, port);
            break;
        case ProxyKind::Http:
            granted = http(fd, host, port);
            break;
    }
    if (!granted) {
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    // The caller connected the target already; relay owns both descriptors now.
}

// Reply helpers write the grant, the preamble and (Oversize) the junk in one send.
namespace {

std::vector<unsigned char> withTail(std::vector<unsigned char> reply, const ProxyOptions& o) {
    reply.insert(reply.end(), o.tunnelPreamble.begin(), o.tunnelPreamble.end());
    if (o.mode == ProxyMode::Oversize) {
        reply.insert(reply.end(), 300, 0xEE);
    }
    return reply;
}

}  // namespace

bool TestProxy::socks4(int fd, std::string& host, unsigned short& port) {
    std::vector<unsigned char> request(8);
    if (!readExact(fd, request.data(), 8)) {
        return false;
    }
    // The user id, then (SOCKS4a: address 0.0.0.x with x not 0) the host name,
    // each ended by a NUL.
    auto readText = [&](std::size_t& start) {
        start = request.size();
        unsigned char c = 1;
        while (c != 0) {
            if (!readExact(fd, &c, 1) || request.size() > 512) {
                return false;
            }
            request.push_back(c);
        }
        return true;
    };
    std::size_t userStart = 0;
    if (!readText(userStart)) {
        return false;
    }
    const bool named = request[4] == 0 && request[5] == 0 && request[6] == 0 && request[7] != 0;
    std::string name;
    if (named) {
        std::size_t nameStart = 0;
        if (!readText(nameStart)) {
            return false;
        }
        name.assign(request.begin() + nameStart, request.end() - 1);
    }
    record(request.data(), request.size());
    if (m_options.mode == ProxyMode::Silent) {
        holdSilent(fd);
        return false;
    }
    port = static_cast<unsigned short>(request[2] << 8 | request[3]);
    if (named) {
        host = lookup(name);
    } else {
        char text[INET_ADDRSTRLEN] = {0};
        ::inet_ntop(AF_INET, &request[4], text, sizeof(text));
        host = text;
    }
    const int target =
        (m_options.mode == ProxyMode::Refuse || request[0] != 4 || request[1] != 1 || host.empty())
            ? -1
            : connectLoopback(host, port);
    if (target < 0) {
        const unsigned char code = m_options.mode == ProxyMode::Refuse && m_options.refuseCode != 0
                                       ? m_options.refuseCode
                                       : 0x5B;
        const unsigned char refused[8] = {0x00, code, 0, 0, 0, 0, 0, 0};
        sendAll(fd, refused, sizeof(refused));
        return false;
    }
    noteTarget((named ? name : host) + ":" + std::to_string(port));
    const std::vector<unsigned char> reply = withTail(
        {0x00, 0x5A, request[2], request[3], request[4], request[5], request[6], request[7]},
        m_options);
    sendAll(fd, reply.data(), reply.size());
    relay(fd, target);
    return true;
}

bool TestProxy::socks5(int fd, std::string& host, unsigned short& port) {
    unsigned char head[2];
    if (!readExact(fd, head, 2)) {
        return false;
    }
    std::vector<unsigned char> greeting(head, head + 2);
    greeting.resize(2 + head[1]);
    if (!readExact(fd, greeting.data() + 2, head[1])) {
        return false;
    }
    record(greeting.data(), greeting.size());
    if (m_options.mode == ProxyMode::Silent) {
        holdSilent(fd);
        return false;
    }
    unsigned char method = head[1] > 0 ? greeting[2] : 0xFF;
    if (m_options.socks5Method >= 0) {
        method = static_cast<unsigned char>(m_options.socks5Method);
    }
    const unsigned char choice[2] = {0x05, method};
    if (!sendAll(fd, choice, 2)) {
        return false;
    }
    if (method == 0xFF) {
        return false;
    }
    if (method == 0x02) {
        std::vector<unsigned char> auth(2);
        if (!readExact(fd, auth.data(), 2)) {
            return false;
        }
        const std::size_t ulen = auth[1];
        auth.resize(2 + ulen + 1);
        if (!readExact(fd, auth.data() + 2, ulen + 1)) {
            return false;
        }
        const std::size_t plen = auth.back();
        auth.resize(3 + ulen + plen);
        if (!readExact(fd, auth.data() + 3 + ulen, plen)) {
            return false;
        }
        record(auth.data(), auth.size());
        const std::string user(auth.begin() + 2, auth.begin() + 2 + ulen);
        const std::string pass(auth.begin() + 3 + ulen, auth.end());
        const bool ok = auth[0] == 0x01 && user == m_options.user && pass == m_options.password;
        const unsigned char status[2] = {0x01, static_cast<unsigned char>(ok ? 0x00 : 0x01)};
        sendAll(fd, status, 2);
        if (!ok) {
            return false;
        }
    }
    std::vector<unsigned char> request(4);
    if (!readExact(fd, request.data(), 4)) {
        return false;
    }
    std::size_t rest = request[3] == 0x01 ? 6 : request[3] == 0x04 ? 18 : 0;
    if (request[3] == 0x03) {
        unsigned char len = 0;
        if (!readExact(fd, &len, 1)) {
            return false;
        }
        request.push_back(len);
        rest = len + 2u;
    }
    const std::size_t start = request.size();
    request.resize(start + rest);
    if (!readExact(fd, request.data() + start, rest)) {
        return false;
    }
    record(request.data(), request.size());
    int target = -1;
    unsigned char code = 0x05;
    std::string named;
    if (m_options.mode == ProxyMode::Refuse) {
        code = m_options.refuseCode != 0 ? m_options.refuseCode : 0x05;
    } else if (request[1] != 0x01) {
        code = 0x07;  // command not supported
    } else if (request[3] == 0x01 || request[3] == 0x03) {
        port = static_cast<unsigned short>(request[request.size() - 2] << 8 | request.back());
        if (request[3] == 0x01) {
            char text[INET_ADDRSTRLEN] = {0};
            ::inet_ntop(AF_INET, &request[4], text, sizeof(text));
            host = text;
        } else {
            named.assign(request.begin() + 5, request.end() - 2);
            host = lookup(named);
        }
        target = host.empty() ? -1 : connectLoopback(host, port);
        code = host.empty() ? 0x04 : 0x05;
    } else {
        code = 0x08;  // address type not supported (this proxy has no IPv6)
    }
    if (target < 0) {
        const unsigned char refused[10] = {0x05, code, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
        sendAll(fd, refused, sizeof(refused));
        return false;
    }
    noteTarget((named.empty() ? host : named) + ":" + std::to_string(port));
    std::vector<unsigned char> reply{0x05, 0x00, 0x00, m_options.socks5BoundAtyp};
    if (m_options.socks5BoundAtyp == 0x03) {
        const std::string name = "bound.proxy.test";
        reply.push_back(static_cast<unsigned char>(name.size()));
        reply.insert(reply.end(), name.begin(), name.end());
    } else {
        reply.insert(reply.end(), m_options.socks5BoundAtyp == 0x04 ? 16 : 4, 0x7F);
    }
    reply.push_back(0x12);
    reply.push_back(0x34);
    reply = withTail(reply, m_options);
    sendAll(fd, reply.data(), reply.size());
    relay(fd, target);
    return true;
}

bool TestProxy::http(int fd, std::string& host, unsigned short& port) {
    std::string header;
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
        unsigned char c = 0;
        if (header.size() > 16384 || !readExact(fd, &c, 1)) {
            return false;
        }
        header.push_back(static_cast<char>(c));
    }
    record(reinterpret_cast<const unsigned char*>(header.data()), header.size());
    if (m_options.mode == ProxyMode::Silent) {
        holdSilent(fd);
        return false;
    }
    if (m_options.mode == ProxyMode::Oversize) {
        std::string junk = "HTTP/1.1 200 OK\r\n";
        while (junk.size() < 20 * 1024) {
            junk += "X-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
        }
        sendAll(fd, junk.data(), junk.size());
        holdSilent(fd);
        return false;
    }
    int target = -1;
    if (m_options.mode == ProxyMode::Grant && header.compare(0, 8, "CONNECT ") == 0) {
        const std::size_t end = header.find(' ', 8);
        const std::string authority = header.substr(8, end - 8);
        const std::size_t colon = authority.rfind(':');
        if (end != std::string::npos && colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = static_cast<unsigned short>(std::atoi(authority.c_str() + colon + 1));
            const std::string known = lookup(host);
            target = connectLoopback(known.empty() ? host : known, port);
        }
    }
    if (target < 0) {
        const std::string& refused = m_options.httpRefusal;
        sendAll(fd, refused.data(), refused.size());
        return false;
    }
    noteTarget(host + ":" + std::to_string(port));
    const std::string& head = m_options.httpReply;
    std::vector<unsigned char> reply =
        withTail(std::vector<unsigned char>(head.begin(), head.end()), m_options);
    sendAll(fd, reply.data(), reply.size());
    relay(fd, target);
    return true;
}

void TestProxy::relay(int client, int target) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fds.push_back(target);
    }
    unsigned char buffer[16384];
    bool open = true;
    while (open && !m_stopping) {
        pollfd p[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) {
            continue;
        }
        for (int i = 0; i < 2 && open; ++i) {
            if (p[i].revents == 0) {
                continue;
            }
            const ssize_t r = ::recv(p[i].fd, buffer, sizeof(buffer), 0);
            open = r > 0 && sendAll(p[1 - i].fd, buffer, static_cast<std::size_t>(r));
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(target, SHUT_RDWR);
}

}  // namespace testsupport
