// A port of 127.0.0.1 that refuses every connection for the rest of the process: a socket
// is bound to it and never listens. A port merely given back could be taken meanwhile by
// another test program running in parallel (or become a connection's source port).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace testsupport {

inline unsigned short refusedPort() {
    static std::mutex mutex;
    static std::vector<int> held;  // closed when the process ends
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("refusedPort: no socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("refusedPort: cannot bind");
    }
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(fd);
    return ntohs(address.sin_port);
}

}  // namespace testsupport
