#include "libs/base/src/net/NetServer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/RPCEngine.h"
#include "utils/Singleton.h"
#include "utils/qzLog.h"

namespace net {

namespace {

const int kBacklog = 128;
const int kRetrySeconds = 3;
const unsigned short kSearchFloor = 10000;
// Every port the search can reach (10000..65534), plus a start port outside
// that ring: one full cycle.
const unsigned int kSearchTries = (65534U - kSearchFloor + 1U) + 1U;

}  // namespace

NetServer::NetServer(boost::asio::io_service& ioService, const std::string& address,
                     unsigned short port, bool reuseAddress, bool findFreePort)
    : m_ioService(ioService),
      m_address(address),
      m_port(port),
      m_strand(boost::make_shared<Strand>(ioService)),
      m_acceptor(ioService),
      m_acceptTimer(ioService),
      m_listenTimer(ioService),
      m_freePort(findFreePort),
      m_reuseAddress(reuseAddress) {
    if (m_freePort) {
        searchFreePort();
    }
}

NetServer::~NetServer() {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
}

void NetServer::onConnectionMade(ConnectionPtr) {}

void NetServer::onConnectionError(const boost::system::error_code&, ConnectionPtr) {}

void NetServer::onPackageReceived(const NetPackageHeader&, const unsigned char*, const size_t&,
                                  ConnectionPtr) {}

void NetServer::onDataSend(size_t, ConnectionPtr) {}

NetServer::ConnectionPtr NetServer::createConnection() {
    boost::shared_ptr<Strand> netStrand = boost::make_shared<Strand>(m_ioService);
    boost::asio::io_service& process =
        utils::CSingletonT<RPCEngine>::instance()->getNextProcessService();
    boost::shared_ptr<Strand> processStrand = boost::make_shared<Strand>(process);
    boost::shared_ptr<NetSocket> socket = NetSocket::makeComonSocket(netStrand);
    return boost::make_shared<NetConnection>(netStrand, processStrand, socket);
}

unsigned short NetServer::nextSearchPort(unsigned short port) {
    if (port < kSearchFloor) {
        return kSearchFloor + 1;
    }
    if (port >= 65534) {
        return kSearchFloor;
    }
    return static_cast<unsigned short>(port + 1);
}

std::string NetServer::peerAddressText(const boost::asio::ip::address& address) {
    if (address.is_v6()) {
        const boost::asio::ip::address_v6 v6 = address.to_v6();
        if (v6.is_v4_mapped()) {
            return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
        }
        const boost::asio::ip::address_v6::bytes_type b = v6.to_bytes();
        const bool high96Zero =
            std::all_of(b.begin(), b.begin() + 12, [](unsigned char c) { return c == 0; });
        // ::a.b.c.d, but not the unspecified (::) and loopback (::1) addresses.
        if (high96Zero && (b[12] != 0 || b[13] != 0 || b[14] != 0 || b[15] > 1)) {
            const boost::asio::ip::address_v4::bytes_type v4 = {{b[12], b[13], b[14], b[15]}};
            return boost::asio::ip::address_v4(v4).to_string();
        }
        return v6.to_string();
    }
    return address.to_string();
}

bool NetServer::isListening() {
    std::lock_guard<std::mutex> lock(m_acceptorMutex);
    return m_acceptor.is_open();
}

void NetServer::openAndBind(bool withOptions, boost::system::error_code& ec) {
    const boost::asio::ip::address address = boost::asio::ip::make_address(m_address);
    const boost::asio::ip::tcp::endpoint endpoint(address, m_port);
    m_acceptor.open(endpoint.protocol());
    if (withOptions) {
        if (m_reuseAddress) {
            m_acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
        }
        m_acceptor.set_option(boost::asio::socket_base::keep_alive(true));
    }
    m_acceptor.bind(endpoint, ec);
    if (!ec && m_port == 0) {
        // Port 0 lets the system choose; keep what it chose so callers can tell.
        boost::system::error_code ignored;
        const boost::asio::ip::tcp::endpoint bound = m_acceptor.local_endpoint(ignored);
        if (!ignored) {
            m_port = bound.port();
        }
    }
}

void NetServer::searchFreePort() {
    std::lock_guard<std::mutex> lock(m_acceptorMutex);
    const unsigned short first = m_port;
    try {
        // One cycle over every reachable port, not for ever: a host where no
        // port can be bound leaves the acceptor closed, and `start` reports it.
        for (unsigned int tries = 0; tries < kSearchTries; ++tries) {
            boost::system::error_code ec;
            openAndBind(true, ec);
            if (!ec) {
                m_acceptor.listen(kBacklog);
                return;
            }
            m_acceptor.close();
            m_port = nextSearchPort(m_port);
        }
        QZ_LOG_ERROR("[net] search free port from {0} error, no port could be bound", first);
        m_port = first;
    } catch (...) {
        boost::system::error_code ignored;
        m_acceptor.cancel(ignored);
    }
}

bool NetServer::start(bool retry) {
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(m_acceptorMutex);
        if (!m_freePort) {
            boost::system::error_code ec;
            openAndBind(true, ec);
            if (ec) {
                boost::system::error_code ignored;
                m_acceptor.close(ignored);
                QZ_LOG_ERROR("[net] {0} listen port {1} error {2}", "start", m_port, ec.message());
            } else {
                m_acceptor.listen(kBacklog);
            }
        }
        open = m_acceptor.is_open();
    }
    if (!open) {
        if (!retry) {
            throw "端口监听失败";
        }
        armListenTimer();
        return false;
    }
    boost::shared_ptr<NetServer> self = shared_from_this();
    boost::asio::post(*m_strand, [self]() { self->startAccept(); });
    return false;
}

void NetServer::armListenTimer() {
    std::lock_guard<std::mutex> lock(m_acceptorMutex);
    if (m_stopped.load()) {
        return;
    }
    boost::weak_ptr<NetServer> weak = shared_from_this();
    m_listenTimer.expires_from_now(boost::posix_time::seconds(kRetrySeconds));
    m_listenTimer.async_wait(
        boost::asio::bind_executor(*m_strand, [weak](const boost::system::error_code& ec) {
            if (boost::shared_ptr<NetServer> self = weak.lock()) {
                self->onListenTimer(ec);
            }
        }));
}

void NetServer::onListenTimer(const boost::system::error_code& error) {
    if (error || m_stopped.load()) {
        return;
    }
    bool listening = false;
    {
        std::lock_guard<std::mutex> lock(m_acceptorMutex);
        if (m_acceptor.is_open()) {
            return;
        }
        try {
            boost::system::error_code ec;
            openAndBind(false, ec);
            if (!ec) {
                m_acceptor.listen(kBacklog, ec);
            }
            if (ec) {
                boost::system::error_code ignored;
                m_acceptor.close(ignored);
            } else {
                listening = true;
            }
        } catch (...) {
            boost::system::error_code ignored;
            m_acceptor.close(ignored);
        }
    }
    if (listening) {
        startAccept();
    } else {
        armListenTimer();
    }
}

void NetServer::startAccept() {
    if (m_stopped.load()) {
        return;
    }
    ConnectionPtr connection = createConnection();
    if (!connection) {
        return;
    }
    boost::shared_ptr<NetServer> self = shared_from_this();
    connection->setNetManager(self);
    std::lock_guard<std::mutex> lock(m_acceptorMutex);
    if (!m_acceptor.is_open()) {
        return;
    }
    m_acceptor.async_accept(connection->getSocket(),
                            boost::asio::bind_executor(
                                *m_strand, [self, connection](const boost::system::error_code& ec) {
                                    self->handleAccept(ec, connection);
                                }));
}

void NetServer::handleAccept(const boost::system::error_code& error, ConnectionPtr connection) {
    if (error) {
        if (m_stopped.load() || !isListening()) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_acceptorMutex);
        boost::weak_ptr<NetServer> weak = shared_from_this();
        m_acceptTimer.expires_from_now(boost::posix_time::seconds(kRetrySeconds));
        m_acceptTimer.async_wait(
            boost::asio::bind_executor(*m_strand, [weak](const boost::system::error_code& ec) {
                if (boost::shared_ptr<NetServer> self = weak.lock()) {
                    self->onAcceptTimer(ec);
                }
            }));
        return;
    }
    try {
        const boost::asio::ip::tcp::endpoint peer = connection->getSocket().remote_endpoint();
        connection->setPeerAddress(peerAddressText(peer.address()), peer.port());
    } catch (...) {
    }
    onAccept(connection);
    startAccept();
}

void NetServer::onAcceptTimer(const boost::system::error_code& error) {
    if (error) {
        return;
    }
    startAccept();
}

void NetServer::onAccept(ConnectionPtr connection) {
    addConnection(connection);
    connection->start();
}

bool NetServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_acceptorMutex);
        m_stopped.store(true);
        boost::system::error_code ignored;
        m_acceptTimer.cancel(ignored);
        m_acceptor.cancel(ignored);
        m_acceptor.close(ignored);
        m_listenTimer.cancel(ignored);
    }
    removeAllConnections();
    return false;
}

r_int32 NetServer::sendDataToClients(const ByteArray& bytes, int length, bool async) {
    const size_t n = length <= 0 ? 0 : std::min(bytes.size(), static_cast<size_t>(length));
    boost::shared_ptr<ByteArray> copy =
        boost::make_shared<ByteArray>(bytes.begin(), bytes.begin() + n);
    boost::shared_ptr<NetServer> self = shared_from_this();
    const int count = static_cast<int>(n);
    boost::asio::post(
        *m_strand, [self, copy, count, async]() { self->doSendDataToClients(copy, count, async); });
    return 0;
}

void NetServer::doSendDataToClients(boost::shared_ptr<ByteArray> bytes, int length, bool async) {
    if (!bytes || length <= 0) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (const ConnectionPtr& connection : connections) {
        if (connection) {
            connection->sendData(*bytes, length, async);
        }
    }
}

}  // namespace net
