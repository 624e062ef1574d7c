#include "support/TestEchoServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include <openssl/ssl.h>

namespace testsupport {

TestEchoServer::TestEchoServer(const EchoOptions& options) : m_options(options) {
    // OpenSSL writes with write(2); a client that hangs up must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    if (options.tls) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (ctx == nullptr ||
            SSL_CTX_use_certificate_chain_file(ctx, options.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(ctx);
            throw std::runtime_error("TestEchoServer: cannot load certificate or key");
        }
        m_ctx = ctx;
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(m_listenFd, 16) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
        }
        SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
        throw std::runtime_error("TestEchoServer: cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TestEchoServer::~TestEchoServer() {
    stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

std::string TestEchoServer::lastServerName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverName;
}

void TestEchoServer::stop() {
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

void TestEchoServer::acceptLoop() {
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        ++m_accepted;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fds.push_back(fd);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void TestEchoServer::serve(int fd) {
    if (m_options.silent) {
        char sink[256];
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, sink, sizeof(sink), 0) <= 0) {
                return;
            }
        }
        return;
    }
    SSL* ssl = nullptr;
    if (m_ctx != nullptr) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        ++m_handshakes;
        const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_serverName = name ? name : "";
    }
    auto writeAll = [&](const char* data, int n) {
        while (n > 0) {
            const int w =
                ssl ? SSL_write(ssl, data, n) : static_cast<int>(::send(fd, data, n, MSG_NOSIGNAL));
            if (w <= 0) {
                return false;
            }
            data += w;
            n -= w;
        }
        return true;
    };
    bool open = writeAll(m_options.banner.data(), static_cast<int>(m_options.banner.size()));
    char buffer[16384];
    while (open && !m_stopping) {
        if (ssl == nullptr || SSL_pending(ssl) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
        }
        const int r = ssl ? SSL_read(ssl, buffer, sizeof(buffer))
                          : static_cast<int>(::recv(fd, buffer, sizeof(buffer), 0));
        open = r > 0 && writeAll(buffer, r);
    }
    if (ssl != nullptr) {
        SSL_free(ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
}

}  // namespace testsupport
