#pragma once
// A scripted proxy on 127.0.0.1 for tests: SOCKS4, SOCKS5 (with or without user
// name and password) or HTTP CONNECT. It records every negotiation message it
// receives byte for byte, answers as its mode says and, when it grants, relays
// bytes between the client and the requested target until either side closes.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

enum class ProxyKind { Socks4, Socks5, Http };

enum class ProxyMode {
    Grant,     // connect to the target and relay
    Refuse,    // SOCKS4 0x5B, SOCKS5 reply 0x05 (refused), HTTP 403 (see refuseCode)
    Silent,    // read the first message, then say nothing
    Oversize,  // SOCKS: grant followed by 300 junk bytes in one write;
               // HTTP: a status line and 20 KiB of header without the blank line
};

struct ProxyOptions {
    ProxyKind kind = ProxyKind::Socks5;
    ProxyMode mode = ProxyMode::Grant;
    // SOCKS5: non-empty means method 0x02 is required and checked against these;
    // a mismatch is answered 01 01 and the connection closed.
    std::string user;
    std::string password;
    // SOCKS5: the method to select; -1 selects the first one offered.
    int socks5Method = -1;
    // SOCKS5: address type of the bound address in the connect reply (1, 3 or 4).
    unsigned char socks5BoundAtyp = 1;
    // HTTP grant: the reply header sent in place of the default one.
    std::string httpReply = "HTTP/1.1 200 Connection established\r\n\r\n";
    // Sent in the same write as the grant reply, ahead of the target's bytes.
    std::string tunnelPreamble;
    // Refuse: the SOCKS reply code in place of the default (0 keeps 0x5B / 0x05);
    // HTTP: the whole reply header in place of the 403.
    unsigned char refuseCode = 0;
    std::string httpRefusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
    // Host names a SOCKS4a or SOCKS5 domain-name request may ask for, and the
    // IPv4 address each stands for; any other name is refused (SOCKS4 0x5B,
    // SOCKS5 0x04 host unreachable). The proxy never asks the system resolver.
    std::vector<std::pair<std::string, std::string>> names = {{"localhost", "127.0.0.1"}};
};

class TestProxy {
  public:
    explicit TestProxy(const ProxyOptions& options);
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    unsigned short port() const { return m_port; }
    // Every negotiation message received so far, in order of arrival.
    std::vector<std::vector<unsigned char>> requests() const;
    // The targets of granted requests, "host:port" as the client named them
    // (a name stays a name).
    std::vector<std::string> targets() const;
    int connections() const { return m_connections.load(); }
    void stop();

  private:
    void acceptLoop();
    void serve(int fd);
    bool socks4(int fd, std::string& host, unsigned short& port);
    bool socks5(int fd, std::string& host, unsigned short& port);
    bool http(int fd, std::string& host, unsigned short& port);
    bool readExact(int fd, unsigned char* out, std::size_t n);
    // The address a requested name stands for; empty when it is not known.
    std::string lookup(const std::string& name) const;
    void noteTarget(const std::string& target);
    void record(const unsigned char* data, std::size_t n);
    void holdSilent(int fd);
    void relay(int client, int target);

    ProxyOptions m_options;
    int m_listenFd = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_requests;
    std::vector<std::string> m_targets;
    std::vector<int> m_fds;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

// Connects to 127.0.0.1:port (or the given IPv4 text); -1 on failure.
int connectLoopback(const std::string& host, unsigned short port);

}  // namespace testsupport
