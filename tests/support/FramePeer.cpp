#include "tests/support/FramePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/RPCCommon.h"

namespace testsupport {

struct FramePeer::Conn {
    int fd = -1;
    int index = 0;
    std::mutex writeMutex;
    std::atomic<bool> open{true};
};

FramePeer::FramePeer(unsigned short port) {
    if (!listenOn(port)) {
        throw std::runtime_error("FramePeer: cannot listen");
    }
}

FramePeer::~FramePeer() {
    stop();
}

bool FramePeer::listenOn(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_listenFd = fd;
    m_running = true;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void FramePeer::acceptLoop() {
    while (m_running) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto conn = std::make_shared<Conn>();
        conn->fd = fd;
        std::lock_guard<std::mutex> lock(m_mutex);
        conn->index = m_accepted++;
        m_conns.push_back(conn);
        m_readers.emplace_back([this, conn] { readLoop(conn); });
    }
}

void FramePeer::readLoop(std::shared_ptr<Conn> conn) {
    net::ByteArray buffer;
    unsigned char chunk[65536];
    while (conn->open) {
        pollfd p{conn->fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready == 0) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        const ssize_t n = ::recv(conn->fd, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            break;
        }
        buffer.insert(buffer.end(), chunk, chunk + n);
        while (buffer.size() >= static_cast<size_t>(net::NET_HEADER_SIZE)) {
            net::NetPackageHeader header;
            header.decode(buffer.data(), 0);
            if (header.length < static_cast<unsigned int>(net::NET_HEADER_SIZE) ||
                header.length > net::NET_MAX_PACKAGE_LENGTH) {
                conn->open = false;
                break;
            }
            if (buffer.size() < header.length) {
                break;
            }
            handleFrame(conn, header, buffer.data() + net::NET_HEADER_SIZE,
                        header.length - net::NET_HEADER_SIZE);
            buffer.erase(buffer.begin(), buffer.begin() + header.length);
        }
    }
    conn->open = false;
    ::shutdown(conn->fd, SHUT_RDWR);
}

void FramePeer::handleFrame(const std::shared_ptr<Conn>& conn, const net::NetPackageHeader& header,
                            const unsigned char* payload, size_t length) {
    if (header.type == net::PACKAGE_PING) {
        const net::ByteArray pong = net::NetConnection::makePong(header.packageId, false);
        sendRaw(conn->index, pong);
        return;
    }
    if (header.type != net::PACKAGE_RPC) {
        return;
    }
    net::ByteArray scratch;
    const unsigned char* plain = nullptr;
    size_t plainLength = 0;
    if (net::unpackPayload(header, payload, length, scratch, &plain, &plainLength) != 0 ||
        plainLength < 5) {
        return;
    }
    PeerRequest request;
    request.connection = conn->index;
    request.id = header.packageId;
    request.type = header.type;
    request.compressType = header.compressType;
    try {
        request.document = bson::BSONObj(reinterpret_cast<const char*>(plain)).getOwned();
        if (request.document["func"].type() == bson::String) {
            request.func = request.document["func"].String();
        }
        if (request.document["params"].isABSONObj()) {
            request.params = request.document["params"].Obj().getOwned();
        }
    } catch (...) {
        return;
    }
    Script script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        script = m_script;
    }
    if (script) {
        script(*this, request);
    } else {
        reply(request, 0, request.params);
    }
}

void FramePeer::setScript(Script script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

void FramePeer::stop() {
    if (m_running.exchange(false)) {
        if (m_acceptThread.joinable()) {
            m_acceptThread.join();
        }
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    closeConnections();
    std::vector<std::thread> readers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        readers.swap(m_readers);
    }
    for (std::thread& t : readers) {
        t.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& conn : m_conns) {
        if (conn->fd >= 0) {
            ::close(conn->fd);
            conn->fd = -1;
        }
    }
    m_conns.clear();
}

bool FramePeer::restart() {
    stop();
    return listenOn(m_port);
}

void FramePeer::closeConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& conn : m_conns) {
        conn->open = false;
        if (conn->fd >= 0) {
            ::shutdown(conn->fd, SHUT_RDWR);
        }
    }
}

std::shared_ptr<FramePeer::Conn> FramePeer::find(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_conns.empty()) {
        return nullptr;
    }
    if (index < 0) {
        return m_conns.back();
    }
    for (auto& conn : m_conns) {
        if (conn->index == index) {
            return conn;
        }
    }
    return nullptr;
}

bool FramePeer::sendRaw(int index, const unsigned char* data, size_t length) {
    std::shared_ptr<Conn> conn = find(index);
    if (!conn || !conn->open) {
        return false;
    }
    std::lock_guard<std::mutex> lock(conn->writeMutex);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::send(conn->fd, data + done, length - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FramePeer::reply(const PeerRequest& request, int status, const bson::BSONObj& params) {
    return sendRaw(request.connection, replyFrame(request.id, status, params));
}

int FramePeer::push(const std::string& method, const bson::BSONObj& params) {
    bson::BSONObjBuilder b;
    b.append("method", method);
    b.append("params", params);
    const net::ByteArray bytes = frame(net::PACKAGE_PUSH, 0, b.obj());
    std::vector<int> indexes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& conn : m_conns) {
            if (conn->open) {
                indexes.push_back(conn->index);
            }
        }
    }
    int sent = 0;
    for (int index : indexes) {
        sent += sendRaw(index, bytes) ? 1 : 0;
    }
    return sent;
}

int FramePeer::openConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto& conn : m_conns) {
        n += conn->open ? 1 : 0;
    }
    return n;
}

std::vector<PeerRequest> FramePeer::requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

namespace {

template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

bool FramePeer::waitForRequests(size_t count, std::chrono::milliseconds limit) {
    return waitUntil([&] { return requests().size() >= count; }, limit);
}

bool FramePeer::waitForConnections(int count, std::chrono::milliseconds limit) {
    return waitUntil([&] { return openConnections() >= count; }, limit);
}

net::ByteArray FramePeer::frame(unsigned short type, unsigned long long id,
                                const bson::BSONObj& document) {
    net::ByteArray out;
    net::makeBsonPack(document, static_cast<long long>(id), type, out, 0, 0);
    return out;
}

net::ByteArray FramePeer::replyFrame(unsigned long long id, int status,
                                     const bson::BSONObj& params) {
    bson::BSONObjBuilder b;
    b.append("status", status);
    b.append("params", params);
    return frame(net::PACKAGE_RPC, id, b.obj());
}

}  // namespace testsupport
