#include "libs/base/src/net/NetConnection.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetManager.h"
#include "libs/base/src/net/RPCCommon.h"
#include "utils/TimeTool.h"
#include "utils/convFunc.h"
#include "utils/qzLog.h"

namespace net {

namespace {

constexpr size_t kGrowUnit = 65536;
constexpr size_t kShrinkAbove = 131072;
constexpr unsigned long long kIdMask = (1ULL << 36) - 1;

long long nowSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

boost::system::error_code systemError(int code) {
    return boost::system::error_code(code, boost::system::system_category());
}

std::string errorText(const boost::system::error_code& error) {
    std::string text = error.message();
    utils::safeGbk2Utf8(text);
    return text;
}

}  // namespace

NetConnection::NetConnection(StrandPtr netStrand_, StrandPtr dispatchStrand_,
                             boost::shared_ptr<NetSocket> socket_)
    : socket(std::move(socket_)),
      netStrand(std::move(netStrand_)),
      dispatchStrand(std::move(dispatchStrand_)),
      keepAliveTimer(netStrand->context()),
      timeoutTimer(netStrand->context()) {
    sslSocket = dynamic_cast<SSLSocket*>(socket.get());
    init();
}

NetConnection::~NetConnection() {
    if (socket) {
        try {
            boost::system::error_code ignored;
            socket->shutdown(boost::asio::socket_base::shutdown_both, ignored);
            socket->close(ignored);
        } catch (...) {
        }
    }
}

void NetConnection::init() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    recvBuffer.assign(RECV_BUFFER_SIZE, 0);
    connected.store(false);
    waiting = SendBuffer();
    sending = SendBuffer();
    sentCount = 0;
    smoothedSize = 0;
    sendInProgress = false;
    timeoutSeconds.store(600);
    keepAliveSeconds.store(5);
    lastSend.store(2147483647);
    lastRecv.store(2147483647);
    lastKeepAliveTick.store(2147483647);
}

void NetConnection::start() {
    connected.store(true);
    const long long now = nowSeconds();
    lastSend.store(now);
    lastRecv.store(now);
    onConnectionMade();
    boost::shared_ptr<NetConnection> self = shared_from_this();
    netStrand->post([self] { self->recvData(); });
}

void NetConnection::close() {
    boost::shared_ptr<NetConnection> self = shared_from_this();
    netStrand->post([self] { self->doClose(true); });
}

void NetConnection::doClose(bool /*byPeer*/) {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    connected.store(false);
    crcMode.store(0);
    if (socket) {
        try {
            boost::system::error_code ignored;
            socket->shutdown(boost::asio::socket_base::shutdown_both, ignored);
            socket->close(ignored);
        } catch (...) {
        }
    }
    try {
        keepAliveTimer.cancel();
        timeoutTimer.cancel();
    } catch (...) {
    }
    waiting.length = 0;
    sending.length = 0;
    sentCount = 0;
    sendInProgress = false;
    // What was queued but not written is gone: a blocking sender still waiting
    // for it sees its bytes unwritten.
    queuedTotal = writtenTotal;
    sendDone.notify_all();
}

void NetConnection::safeClose() {
    QZ_LOG_INFO("[{0}] [safeClose] net work safeClose, local addr: {1}, remote addr: {2}",
                static_cast<const void*>(this), localAddress(), peerAddress());
    postError(103);
}

void NetConnection::closeWithError(int code) {
    postError(code);
}

void NetConnection::postError(int code) {
    boost::shared_ptr<NetConnection> self = shared_from_this();
    const boost::system::error_code error = systemError(code);
    netStrand->post([self, error] { self->handleConnectionError(error); });
}

// ---------------------------------------------------------------- sending

bool NetConnection::sendData(ByteArray& bytes, int length, bool async) {
    unsigned char undecided = 0;
    crcMode.compare_exchange_strong(undecided, 1);
    // Never more than the vector holds.
    const size_t n = length <= 0 ? 0 : std::min(static_cast<size_t>(length), bytes.size());
    return async ? sendDataAsync(bytes, n) : sendDataSync(bytes, n);
}

bool NetConnection::sendDataAsync(ByteArray& bytes, size_t length) {
    if (!connected.load() || bytes.empty() || length == 0) {
        return connected.load();
    }
    return queueBytes(bytes.data(), std::min(length, bytes.size()), 4);
}

bool NetConnection::sendDataSync(ByteArray& bytes, size_t length) {
    if (bytes.empty() || length == 0) {
        return connected.load();
    }
    return sendDataSync(bytes.data(), std::min(length, bytes.size()));
}

bool NetConnection::sendData(const unsigned char* data, int length, bool async) {
    if (data == nullptr || length <= 0) {
        return connected.load();
    }
    unsigned char undecided = 0;
    crcMode.compare_exchange_strong(undecided, 1);
    return async ? sendDataAsync(data, static_cast<size_t>(length))
                 : sendDataSync(data, static_cast<size_t>(length));
}

bool NetConnection::sendDataAsync(const unsigned char* data, size_t length) {
    if (data == nullptr || length == 0 || !connected.load()) {
        return connected.load();
    }
    return queueBytes(data, length, 0);
}

bool NetConnection::sendDataSync(const unsigned char* data, size_t length) {
    if (data == nullptr || length == 0) {
        return connected.load();
    }
    if (!connected.load()) {
        return false;
    }
    // The socket may only be used from the network strand: a write from here
    // would run beside the pending read (and any write in flight) on the same
    // socket, and could cut into a frame the queue is still writing. So the
    // bytes join the queue behind everything sent before them, and the caller
    // waits until the writer has put them on the socket.
    std::unique_lock<std::recursive_mutex> lock(sendMutex);
    if (!queueBytes(data, length, 0)) {
        return false;
    }
    if (netStrand->running_in_this_thread()) {
        // The writer needs this very strand: waiting here would never end.
        return true;
    }
    const unsigned long long target = queuedTotal;
    ++syncWaiters;
    sendDone.wait(lock, [&] { return writtenTotal >= target || !connected.load(); });
    --syncWaiters;
    return writtenTotal >= target;
}

bool NetConnection::sendData(NetPackage& package, bool async) {
    ByteArray bytes = package.encode();
    return sendData(bytes, static_cast<int>(bytes.size()), async);
}

bool NetConnection::queueBytes(const unsigned char* data, size_t length, size_t reserve) {
    try {
        std::lock_guard<std::recursive_mutex> lock(sendMutex);
        if (!connected.load()) {
            return false;
        }
        const size_t need = waiting.length + length + reserve;
        if (need > MAX_QUEUED_BYTES || length > MAX_QUEUED_BYTES) {
            waiting.length = 0;
            postError(125);
            return false;
        }
        if (waiting.capacity < need) {
            size_t capacity = kGrowUnit;
            while (capacity < need) {
                capacity *= 2;
            }
            std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);
            if (waiting.length > 0) {
                std::memcpy(grown.get(), waiting.data.get(), waiting.length);
            }
            waiting.data = std::move(grown);
            waiting.capacity = capacity;
        }
        std::memcpy(waiting.data.get() + waiting.length, data, length);
        waiting.length += length;
        queuedTotal += length;
        if (!sendInProgress) {
            sendInProgress = true;
            boost::shared_ptr<NetConnection> self = shared_from_this();
            netStrand->post([self] { self->doSendData(); });
        }
        return true;
    } catch (...) {
        postError(100);
        return false;
    }
}

bool NetConnection::moveWaitingToSending() {
    if (waiting.length == 0) {
        sendInProgress = false;
        return false;
    }
    std::swap(waiting, sending);
    return true;
}

void NetConnection::doSendData() {
    if (!connected.load()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    if (!connected.load()) {
        return;
    }
    if (!socket) {
        postError(100);
        return;
    }
    if (sentCount >= sending.length) {
        sentCount = 0;
        sending.length = 0;
        if (!moveWaitingToSending()) {
            return;
        }
        const int batch = static_cast<int>(std::min<size_t>(sending.length, 0x7fffffff));
        if (smoothedSize == 0) {
            smoothedSize = batch;
        } else {
            smoothedSize = static_cast<int>(0.98 * smoothedSize + 0.02 * batch);
        }
        if (waiting.capacity > kShrinkAbove &&
            static_cast<size_t>(smoothedSize) < waiting.capacity / 4) {
            try {
                const size_t capacity = waiting.capacity / 2;
                waiting.data.reset(new unsigned char[capacity]);
                waiting.capacity = capacity;
            } catch (const std::bad_alloc&) {
                // Keep nothing rather than fail: the next queueing grows it again.
                waiting.data.reset();
                waiting.capacity = 0;
            }
        }
    }
    // Bound, not wrapped: a TLS write is several steps on the TCP socket, and
    // only a bound executor keeps every step (not just the last) on the strand,
    // away from the read running beside it on the same TLS session.
    try {
        boost::shared_ptr<NetConnection> self = shared_from_this();
        auto buffer =
            boost::asio::buffer(sending.data.get() + sentCount, sending.length - sentCount);
        auto handler = boost::asio::bind_executor(
            *netStrand, [self](const boost::system::error_code& error, size_t written) {
                self->handleSendData(error, written);
            });
        if (sslSocket != nullptr) {
            sslSocket->getSslStream().async_write_some(buffer, handler);
        } else {
            socket->getSocket().async_write_some(buffer, handler);
        }
    } catch (...) {
        postError(100);
    }
}

void NetConnection::handleSendData(const boost::system::error_code& error, size_t written) {
    if (error) {
        bool blockedSender = false;
        {
            std::lock_guard<std::recursive_mutex> lock(sendMutex);
            blockedSender = syncWaiters > 0;
        }
        // A failed blocking send has always ended the connection with 100.
        handleConnectionError(blockedSender ? systemError(100) : error);
        return;
    }
    try {
        {
            std::lock_guard<std::recursive_mutex> lock(sendMutex);
            sentCount += written;
            writtenTotal += written;
        }
        sendDone.notify_all();
        onDataSend(written);
        doSendData();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- receiving

void NetConnection::recvData() {
    if (!connected.load()) {
        return;
    }
    if (!socket) {
        postError(100);
        return;
    }
    try {
        boost::shared_ptr<NetConnection> self = shared_from_this();
        auto buffer = boost::asio::buffer(recvBuffer.data(), recvBuffer.size());
        auto handler = boost::asio::bind_executor(
            *netStrand, [self](const boost::system::error_code& error, size_t length) {
                self->handleRecvData(error, length);
            });
        if (sslSocket != nullptr) {
            sslSocket->getSslStream().async_read_some(buffer, handler);
        } else {
            socket->getSocket().async_read_some(buffer, handler);
        }
    } catch (...) {
        postError(100);
    }
}

void NetConnection::handleRecvData(const boost::system::error_code& error, size_t length) {
    if (error) {
        handleConnectionError(error);
        return;
    }
    lastRecv.store(nowSeconds());
    try {
        onDataReceived(recvBuffer, std::min(length, recvBuffer.size()));
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net][recv] {0}", e.what());
    } catch (...) {
        QZ_LOG_ERROR("[net][recv]unknown error");
    }
    recvData();
}

size_t NetConnection::recvDataSync(char* buffer, size_t length) {
    if (buffer == nullptr || length == 0 || !socket) {
        return 0;
    }
    boost::system::error_code error;
    const size_t n = socket->read_some(buffer, length, error);
    if (error) {
        onConnectionError(error);
    }
    return n;
}

// ---------------------------------------------------------------- timers

void NetConnection::setCheckPeriods(std::chrono::milliseconds keepAliveTick,
                                    std::chrono::milliseconds timeoutTick) {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    keepAlivePeriod = keepAliveTick.count() > 0 ? keepAliveTick : std::chrono::milliseconds(1000);
    timeoutPeriod = timeoutTick.count() > 0 ? timeoutTick : std::chrono::milliseconds(3000);
}

void NetConnection::sendKeepAlive(const boost::system::error_code& error) {
    boost::shared_ptr<NetConnection> self = shared_from_this();
    netStrand->post([self, error] { self->doSendKeepAlive(error); });
}

void NetConnection::timeoutCheck(const boost::system::error_code& error) {
    boost::shared_ptr<NetConnection> self = shared_from_this();
    netStrand->post([self, error] { self->doTimeoutCheck(error); });
}

void NetConnection::doSendKeepAlive(const boost::system::error_code& error) {
    if (!connected.load()) {
        return;
    }
    if (error) {
        QZ_LOG_WARN(
            "[net] send keep alive error, remote addr: {0}, error code: {1}, error msg: {2}",
            peerAddress(), error.value(), errorText(error));
        return;
    }
    const long long now = nowSeconds();
    if (now - lastSend.load() > keepAliveSeconds.load() || now - lastKeepAliveTick.load() > 30) {
        ByteArray ping = makePing(clockId(), static_cast<unsigned int>(now), crcMode.load() == 2);
        sendData(ping, static_cast<int>(ping.size()), true);
    }
    lastKeepAliveTick.store(now);
    armKeepAlive();
}

void NetConnection::armKeepAlive() {
    std::chrono::milliseconds period;
    {
        std::lock_guard<std::recursive_mutex> lock(sendMutex);
        period = keepAlivePeriod;
    }
    boost::shared_ptr<NetConnection> self = shared_from_this();
    keepAliveTimer.expires_after(period);
    keepAliveTimer.async_wait(boost::asio::bind_executor(
        *netStrand,
        [self](const boost::system::error_code& error) { self->doSendKeepAlive(error); }));
}

void NetConnection::doTimeoutCheck(const boost::system::error_code& error) {
    if (!connected.load() || error) {
        return;
    }
    const long long now = nowSeconds();
    if (now - lastRecv.load() < timeoutSeconds.load()) {
        armTimeoutCheck();
        return;
    }
    QZ_LOG_WARN(
        "[net] net work error, time out, local addr: {0}, remote addr: {1}, now: {2}, last "
        "receive: {3}, last send: {4}, interval: {5}, last keepalive: {6}",
        localAddress(), peerAddress(), now, lastRecv.load(), lastSend.load(), timeoutSeconds.load(),
        lastKeepAliveTick.load());
    handleConnectionError(systemError(110));
}

void NetConnection::armTimeoutCheck() {
    std::chrono::milliseconds period;
    {
        std::lock_guard<std::recursive_mutex> lock(sendMutex);
        period = timeoutPeriod;
    }
    boost::shared_ptr<NetConnection> self = shared_from_this();
    timeoutTimer.expires_after(period);
    timeoutTimer.async_wait(boost::asio::bind_executor(
        *netStrand,
        [self](const boost::system::error_code& error) { self->doTimeoutCheck(error); }));
}

// ---------------------------------------------------------------- errors, reports

void NetConnection::handleConnectionError(const boost::system::error_code& error) {
    QZ_LOG_INFO(
        "[net] net work error, error code: {0}, error msg: {1}, remote addr: {2}, local addr: "
        "{3}, now: {4}, last receive: {5}, last send: {6}, interval: {7}",
        error.value(), errorText(error), peerAddress(), localAddress(), nowSeconds(),
        lastRecv.load(), lastSend.load(), timeoutSeconds.load());
    if (!connected.load()) {
        return;
    }
    doClose(false);
    onConnectionError(error);
    boost::shared_ptr<NetManager> manager = owner.lock();
    if (manager) {
        manager->removeConnection(shared_from_this());
    }
}

void NetConnection::onConnectionError(const boost::system::error_code& error) {
    boost::shared_ptr<NetManager> manager = owner.lock();
    if (manager) {
        manager->onConnectionError(error, shared_from_this());
    }
}

void NetConnection::onDataReceived(const ByteArray& bytes, size_t length) {
    boost::shared_ptr<NetManager> manager = owner.lock();
    if (manager) {
        manager->onDataReceived(bytes, length, shared_from_this());
    }
}

void NetConnection::onDataSend(size_t length) {
    lastSend.store(nowSeconds());
    boost::shared_ptr<NetManager> manager = owner.lock();
    if (manager) {
        manager->onDataSend(length, shared_from_this());
    }
}

void NetConnection::onConnectionMade() {
    try {
        boost::asio::ip::tcp::socket& tcp = getSocket();
        boost::system::error_code ignored;
        tcp.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
        const boost::asio::ip::tcp::endpoint local = tcp.local_endpoint();
        const std::string text = local.address().to_string() + ":" + std::to_string(local.port());
        {
            std::lock_guard<std::recursive_mutex> lock(sendMutex);
            localAddressText = text;
        }
        QZ_LOG_INFO("[net] onConnectionMade, local addr: {0} peer addr: {1}", text, peerAddress());
    } catch (...) {
    }
    boost::shared_ptr<NetManager> manager = owner.lock();
    if (manager) {
        manager->onConnectionMade(shared_from_this());
    }
}

// ---------------------------------------------------------------- attributes

void NetConnection::setCompressType(signed char code) {
    const signed char old = sendCode.load();
    if (old == code) {
        return;
    }
    QZ_LOG_INFO("[net] connection {0} set compress type {1} => {2}", peerAddress(),
                static_cast<int>(old), static_cast<int>(code));
    sendCode.store(code);
}

void NetConnection::setIsRecordKeepaliveTime(const bool& measure, bool record) {
    measureDelay.store(measure);
    recordDelay.store(record);
}

void NetConnection::doDelayCheck(const unsigned long long& packageId) {
    if (!measureDelay.load()) {
        return;
    }
    const unsigned long long id = packageId & kIdMask;
    unsigned long long now36 = clockId();
    if (now36 < id) {
        now36 += kIdMask + 1;
    }
    const double measured = static_cast<double>(now36 - id) / 100000.0 * 0.5;
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    delay = measured;
    if (recordDelay.load()) {
        recentDelays.push_back(measured);
        while (recentDelays.size() > 10) {
            recentDelays.pop_front();
        }
    }
}

double NetConnection::getDelay() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return delay;
}

void NetConnection::getDelay(std::list<double>& delays) {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    recentDelays.swap(delays);
}

std::string NetConnection::localAddress() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return localAddressText;
}

std::string NetConnection::peerAddress() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return peerAddressText;
}

std::string NetConnection::peerIp() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return peerIpText;
}

unsigned short NetConnection::peerPort() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return peerPortValue;
}

void NetConnection::setPeerAddress(const std::string& ip, unsigned short port) {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    peerIpText = ip;
    peerPortValue = port;
    peerAddressText = ip + ":" + std::to_string(port);
}

boost::asio::ip::tcp::socket& NetConnection::getSocket() {
    if (!socket) {
        throw boost::system::system_error(systemError(9));  // bad file descriptor
    }
    return socket->getSocket();
}

void NetConnection::async_connect(const ProxyInfo& proxy, std::string host, int port,
                                  ConnectHandler handler) {
    if (!socket) {
        onConnectionError(systemError(125));
        return;
    }
    ProxyInfo copy = proxy;
    socket->async_connect(copy, host, port, handler);
}

void NetConnection::connect(const ProxyInfo& proxy, std::string host, int port,
                            boost::system::error_code& error) {
    if (!socket) {
        error = systemError(125);
        return;
    }
    ProxyInfo copy = proxy;
    socket->connect(copy, host, port, error);
}

void NetConnection::setNetManager(boost::shared_ptr<NetManager> manager) {
    owner = manager;
}

size_t NetConnection::waitingCapacity() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return waiting.capacity;
}

size_t NetConnection::waitingLength() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return waiting.length;
}

size_t NetConnection::sendingLength() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return sending.length;
}

int NetConnection::smoothedBatchSize() {
    std::lock_guard<std::recursive_mutex> lock(sendMutex);
    return smoothedSize;
}

ByteArray NetConnection::makePing(unsigned long long id, unsigned int seconds, bool crc) {
    ByteArray bytes(16, 0);
    bytes[12] = static_cast<unsigned char>(seconds >> 24);
    bytes[13] = static_cast<unsigned char>(seconds >> 16);
    bytes[14] = static_cast<unsigned char>(seconds >> 8);
    bytes[15] = static_cast<unsigned char>(seconds);
    NetPackageHeader header(PACKAGE_PING, id & kIdMask, 0, 0, crc ? 1 : 0);
    header.length = 16;
    header.encode(bytes, 0);
    return bytes;
}

ByteArray NetConnection::makePong(unsigned long long id, bool crc) {
    ByteArray bytes(16, 0);
    NetPackageHeader header(PACKAGE_PONG, id & kIdMask, 0, 0, crc ? 1 : 0);
    header.length = 16;
    header.encode(bytes, 0);
    return bytes;
}

unsigned long long NetConnection::clockId() {
    const double ticks = utils::clock() * 100000.0;
    return static_cast<unsigned long long>(ticks < 0 ? 0 : ticks) & kIdMask;
}

std::string peerAddress(const boost::shared_ptr<NetConnection>& connection) {
    return connection ? connection->peerAddress() : std::string();
}

}  // namespace net
