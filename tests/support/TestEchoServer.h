#pragma once
// A loopback peer on 127.0.0.1 for socket tests: echoes what it receives, over
// plain TCP or TLS (OpenSSL server role with a certificate and key from files).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct EchoOptions {
    bool tls = false;
    std::string certFile;
    std::string keyFile;
    // Sent to every client right after the TCP accept (plain) or the handshake (TLS).
    std::string banner;
    // Accept the TCP connection and never answer (no handshake, no echo).
    bool silent = false;
};

class TestEchoServer {
  public:
    explicit TestEchoServer(const EchoOptions& options);
    ~TestEchoServer();
    TestEchoServer(const TestEchoServer&) = delete;
    TestEchoServer& operator=(const TestEchoServer&) = delete;

    unsigned short port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    int handshakes() const { return m_handshakes.load(); }
    // Server name the last TLS client asked for ("" when none).
    std::string lastServerName() const;
    void stop();

  private:
    void acceptLoop();
    void serve(int fd);

    EchoOptions m_options;
    void* m_ctx = nullptr;  // SSL_CTX
    int m_listenFd = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_handshakes{0};
    mutable std::mutex m_mutex;
    std::string m_serverName;
    std::vector<int> m_fds;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

}  // namespace testsupport
