#include "libs/base/src/net/NetClient.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/RPCEngine.h"
#include "utils/Singleton.h"
#include "utils/strings.h"

namespace net {

namespace {

const char* const kNoServerHost = "0.0.0.0";

void parseServers(const std::string& text, NetClient::ServerList& list) {
    list.clear();
    utils::getIpPortList(text, list);
    if (list.empty()) {
        list.emplace_back(kNoServerHost, 0);
    }
}

void fixEmpty(NetClient::ServerList& list) {
    if (list.empty()) {
        list.emplace_back(kNoServerHost, 0);
    }
}

// Same family, same address bytes (and scope for IPv6) and same port.
bool sameEndpoint(const boost::asio::ip::tcp::endpoint& a,
                  const boost::asio::ip::tcp::endpoint& b) {
    if (a.port() != b.port()) {
        return false;
    }
    const boost::asio::ip::address x = a.address();
    const boost::asio::ip::address y = b.address();
    if (x.is_v4() && y.is_v4()) {
        return x.to_v4() == y.to_v4();
    }
    if (x.is_v6() && y.is_v6()) {
        return x.to_v6().to_bytes() == y.to_v6().to_bytes() &&
               x.to_v6().scope_id() == y.to_v6().scope_id();
    }
    return false;
}

}  // namespace

NetClient::NetClient(boost::asio::io_service& ioService, const std::string& host,
                     unsigned short port)
    : m_ioService(ioService), m_serverIp(host), m_serverPort(port), m_reconnectTimer(ioService) {
    m_serverList.emplace_back(host, port);
}

NetClient::NetClient(boost::asio::io_service& ioService, const std::string& servers)
    : m_ioService(ioService), m_reconnectTimer(ioService) {
    parseServers(servers, m_serverList);
    m_serverIp = m_serverList.front().first;
    m_serverPort = m_serverList.front().second;
}

NetClient::NetClient(boost::asio::io_service& ioService, ServerList& servers)
    : m_ioService(ioService), m_reconnectTimer(ioService), m_serverList(servers) {
    fixEmpty(m_serverList);
    m_serverIp = m_serverList.front().first;
    m_serverPort = m_serverList.front().second;
}

NetClient::~NetClient() {}

void NetClient::onConnectionMade(boost::shared_ptr<NetConnection>) {}

void NetClient::onConnectionError(const boost::system::error_code&,
                                  boost::shared_ptr<NetConnection>) {
    reconnect(3);
}

void NetClient::onPackageReceived(const NetPackageHeader&, const unsigned char*, const size_t&,
                                  boost::shared_ptr<NetConnection>) {}

void NetClient::onDataSend(size_t, boost::shared_ptr<NetConnection>) {}

boost::shared_ptr<NetConnection> NetClient::createConnection() {
    NetSocket::StrandPtr netStrand =
        boost::make_shared<boost::asio::io_service::strand>(m_ioService);
    NetSocket::StrandPtr dispatchStrand =
        utils::CSingletonT<RPCEngine>::instance()->getDispatchStrand();
    boost::shared_ptr<NetSocket> socket = NetSocket::makeComonSocket(netStrand);
    boost::shared_ptr<NetConnection> conn =
        boost::make_shared<NetConnection>(netStrand, dispatchStrand, socket);
    conn->setCrcMode(m_initialCrcMode);
    return conn;
}

bool NetClient::start(bool async) {
    if (async) {
        boost::asio::post(m_ioService,
                          boost::bind(&NetClient::startConnectAsync, shared_from_this()));
    } else {
        startConnectSync();
    }
    return true;
}

bool NetClient::stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        boost::system::error_code ignored;
        m_reconnectTimer.cancel(ignored);
    }
    boost::shared_ptr<NetConnection> conn = getConnection();
    if (conn) {
        conn->setConnected(false);
    }
    boost::shared_ptr<NetManager> self = shared_from_this();
    boost::asio::post(m_ioService, [self]() { self->removeAllConnections(); });
    return true;
}

bool NetClient::isConnected() {
    boost::shared_ptr<NetConnection> conn = getConnection();
    return conn && conn->isConnected();
}

void NetClient::setServerList(const std::string& servers) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    parseServers(servers, m_serverList);
    m_serverIndex = 0;
    m_serverIp = m_serverList.front().first;
    m_serverPort = m_serverList.front().second;
}

void NetClient::setServerList(ServerList& servers) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_serverList = servers;
    fixEmpty(m_serverList);
    m_serverIndex = 0;
    m_serverIp = m_serverList.front().first;
    m_serverPort = m_serverList.front().second;
}

NetClient::ServerList NetClient::getServerList() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_serverList;
}

void NetClient::clearServerList() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_serverList.clear();
    m_serverIp = kNoServerHost;
    m_serverPort = 0;
    m_serverIndex = 0;
}

void NetClient::setProxy(const ProxyInfo& proxy) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_proxyInfo = proxy;
}

std::string NetClient::getServerIp() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_serverIp;
}

boost::shared_ptr<NetConnection> NetClient::getConnection() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connection;
}

bool NetClient::sendData(const unsigned char* data, int length, bool async) {
    boost::shared_ptr<NetConnection> conn = getConnection();
    if (!conn) {
        return false;
    }
    return conn->sendData(data, length, async);
}

bool NetClient::sendData(std::vector<unsigned char>& bytes, int length, bool async) {
    boost::shared_ptr<NetConnection> conn = getConnection();
    if (!conn) {
        return false;
    }
    return conn->sendData(bytes, length, async);
}

bool NetClient::sendData(const char* data, int length, bool async) {
    if (data == nullptr || length <= 0) {
        std::vector<unsigned char> empty;
        return sendData(empty, 0, async);
    }
    std::vector<unsigned char> bytes(data, data + length);
    return sendData(bytes, length, async);
}

size_t NetClient::recvDataSync(char* buffer, size_t length) {
    boost::shared_ptr<NetConnection> conn = getConnection();
    if (!conn || buffer == nullptr || length == 0) {
        return 0;
    }
    return conn->recvDataSync(buffer, length);
}

void NetClient::chooseServer(const boost::shared_ptr<NetConnection>& conn, std::string& host,
                             unsigned short& port) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_connection = conn;
    const size_t n = m_serverList.size();
    if (n >= 1) {
        const size_t index = static_cast<unsigned int>(m_serverIndex) % n;
        host = m_serverList[index].first;
        port = m_serverList[index].second;
        m_serverIndex = static_cast<int>((index + 1) % n);
    } else {
        host.clear();
        port = 1;
    }
    m_serverIp = host;
    m_serverPort = port;
}

boost::system::error_code NetClient::exceptionCode() {
    return boost::system::error_code(0, boost::asio::error::get_ssl_category());
}

boost::system::error_code NetClient::noConnectionCode() {
    return boost::asio::error::make_error_code(boost::asio::error::service_not_found);
}

void NetClient::startConnectAsync() {
    if (isConnected()) {
        return;
    }
    boost::shared_ptr<NetClient> self = shared_from_this();
    boost::system::error_code code;
    try {
        // The socket kind (createConnection), the server and the proxy of one
        // attempt come from one set of settings: a concurrent setConfig takes
        // this mutex for all of its changes.
        std::unique_lock<std::recursive_mutex> settings(m_mutex);
        boost::shared_ptr<NetConnection> conn = createConnection();
        std::string host;
        unsigned short port = 0;
        chooseServer(conn, host, port);
        if (!conn) {
            const boost::system::error_code ec = noConnectionCode();
            boost::asio::post(m_ioService, [self, ec]() {
                self->onConnectionError(ec, boost::shared_ptr<NetConnection>());
            });
            return;
        }
        const ProxyInfo proxy = m_proxyInfo;
        settings.unlock();
        conn->setNetManager(self);
        conn->async_connect(proxy, host, port, [self, conn](const boost::system::error_code& ec) {
            self->handleConnect(ec, conn);
        });
        return;
    } catch (const boost::system::error_code& e) {
        code = e;
    } catch (...) {
        code = exceptionCode();
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::shared_ptr<NetConnection> current = m_connection;
    boost::asio::post(m_ioService,
                      [self, code, current]() { self->onConnectionError(code, current); });
}

void NetClient::startConnectSync() {
    if (isConnected()) {
        return;
    }
    boost::shared_ptr<NetClient> self = shared_from_this();
    boost::system::error_code code;
    try {
        // The socket kind (createConnection), the server and the proxy of one
        // attempt come from one set of settings: a concurrent setConfig takes
        // this mutex for all of its changes.
        std::unique_lock<std::recursive_mutex> settings(m_mutex);
        boost::shared_ptr<NetConnection> conn = createConnection();
        std::string host;
        unsigned short port = 0;
        chooseServer(conn, host, port);
        if (!conn) {
            const boost::system::error_code ec = noConnectionCode();
            boost::asio::post(m_ioService, [self, ec]() {
                self->onConnectionError(ec, boost::shared_ptr<NetConnection>());
            });
            return;
        }
        const ProxyInfo proxy = m_proxyInfo;
        settings.unlock();
        conn->setNetManager(self);
        boost::system::error_code ec;
        conn->connect(proxy, host, port, ec);
        if (ec) {
            onConnectionError(ec, conn);
            return;
        }
        addConnection(conn);
        conn->start();
        return;
    } catch (const boost::system::error_code& e) {
        code = e;
    } catch (...) {
        code = exceptionCode();
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    onConnectionError(code, m_connection);
}

void NetClient::handleConnect(const boost::system::error_code& ec,
                              boost::shared_ptr<NetConnection> conn) {
    if (ec) {
        onConnectionError(ec, conn);
        return;
    }
    if (!conn) {
        return;
    }
    try {
        const boost::asio::ip::tcp::endpoint peer = conn->getSocket().remote_endpoint();
        const std::string ip = peer.address().to_string();
        conn->setPeerAddress(ip, peer.port());
        const boost::asio::ip::tcp::endpoint local = conn->getSocket().local_endpoint();
        if (sameEndpoint(local, peer)) {
            // A connect to a free loopback port can meet itself (simultaneous
            // open); such a socket talks to nobody.
            conn->close();
            onConnectionError(ec, conn);
            return;
        }
    } catch (...) {
    }
    addConnection(conn);
    conn->start();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_selectMode == 1) {
        m_serverIndex = 0;
    }
}

void NetClient::reconnect(int seconds) {
    // The timer is not safe for concurrent use; errors arrive from any thread.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::system::error_code ignored;
    m_reconnectTimer.cancel(ignored);
    m_reconnectTimer.expires_at(boost::posix_time::microsec_clock::universal_time() +
                                boost::posix_time::seconds(seconds));
    boost::weak_ptr<NetClient> weak = shared_from_this();
    m_reconnectTimer.async_wait([weak](const boost::system::error_code& ec) {
        boost::shared_ptr<NetClient> self = weak.lock();
        if (self) {
            self->onReconnectTimer(ec);
        }
    });
}

void NetClient::onReconnectTimer(const boost::system::error_code& ec) {
    if (ec) {
        return;
    }
    startConnectAsync();
}

}  // namespace net
