// One established TCP or TLS connection: a two-buffer send queue, a read loop
// that hands received bytes to its owner (or to a subclass), keep-alive pings,
// a receive time-out and the round-trip delay measured from pongs.
//
// Always owned by shared pointers; every asynchronous step holds one, so the
// object lives until its last pending operation has finished. Socket work,
// timers, closing and error handling run on the network strand; the dispatch
// strand is only kept for the RPC layer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/NetPackageParser.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/ProxyHelper.h"

namespace net {

class NetManager;

class NetConnection : public boost::enable_shared_from_this<NetConnection> {
  public:
    typedef boost::asio::io_service::strand Strand;
    typedef boost::shared_ptr<Strand> StrandPtr;
    typedef boost::function<void(const boost::system::error_code&)> ConnectHandler;

    // Receive buffer size, and the unit in which the waiting buffer grows.
    static constexpr size_t RECV_BUFFER_SIZE = 65536;
    // Queued bytes beyond this end the connection (error 125).
    static constexpr size_t MAX_QUEUED_BYTES = 1073741824;

    NetConnection(StrandPtr netStrand, StrandPtr dispatchStrand,
                  boost::shared_ptr<NetSocket> socket);
    virtual ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Queues (async) or writes the first `length` bytes; false when not connected
    // or the bytes could not be queued or written.
    virtual bool sendData(ByteArray& bytes, int length, bool async);
    virtual void onConnectionMade();
    virtual void onConnectionError(const boost::system::error_code& error);
    virtual void onDataReceived(const ByteArray& bytes, size_t length);
    virtual void onDataSend(size_t length);
    virtual void doClose(bool byPeer);

    void init();
    // Marks the connection connected, reports it made and starts reading.
    void start();
    // Closes on the network strand; returns at once.
    void close();
    void safeClose();
    bool stop() { return false; }
    // Posts the error handling of `code` (system category) on the network strand:
    // the connection closes and its owner is told.
    void closeWithError(int code);

    bool sendDataAsync(ByteArray& bytes, size_t length);
    bool sendDataSync(ByteArray& bytes, size_t length);
    bool sendData(const unsigned char* data, int length, bool async);
    bool sendDataAsync(const unsigned char* data, size_t length);
    bool sendDataSync(const unsigned char* data, size_t length);
    bool sendData(NetPackage& package, bool async);
    void doSendData();
    void handleSendData(const boost::system::error_code& error, size_t written);
    bool moveWaitingToSending();

    void recvData();
    void handleRecvData(const boost::system::error_code& error, size_t length);
    size_t recvDataSync(char* buffer, size_t length);

    // Start the keep-alive and receive time-out loops (call with no error).
    void sendKeepAlive(const boost::system::error_code& error);
    void timeoutCheck(const boost::system::error_code& error);
    void doSendKeepAlive(const boost::system::error_code& error);
    void doTimeoutCheck(const boost::system::error_code& error);

    void handleConnectionError(const boost::system::error_code& error);

    void setCompressType(signed char code);
    signed char getCompressType() const { return sendCode.load(); }
    void setIsRecordKeepaliveTime(const bool& measure, bool record);
    // Called for each pong with the echoed package id.
    void doDelayCheck(const unsigned long long& packageId);
    double getDelay();
    void getDelay(std::list<double>& delays);

    std::string localAddress();
    std::string peerAddress();
    std::string peerIp();
    unsigned short peerPort();
    // Filled by the endpoint that connects or accepts: the IP text and port;
    // the address text becomes "ip:port".
    void setPeerAddress(const std::string& ip, unsigned short port);

    boost::asio::ip::tcp::socket& getSocket();
    boost::shared_ptr<NetSocket> getSocketPtr() { return socket; }
    void async_connect(const ProxyInfo& proxy, std::string host, int port, ConnectHandler handler);
    void connect(const ProxyInfo& proxy, std::string host, int port,
                 boost::system::error_code& error);

    void setNetManager(boost::shared_ptr<NetManager> manager);
    boost::shared_ptr<NetManager> getNetManager() { return owner.lock(); }

    bool isConnected() const { return connected.load(); }
    void setConnected(bool value) { connected.store(value); }

    // 0 not yet known, 1 frames without trailer, 2 frames with trailer.
    unsigned char getCrcMode() const { return crcMode.load(); }
    void setCrcMode(unsigned char mode) { crcMode.store(mode); }

    NetPackageParser& getParser() { return parser; }
    StrandPtr getNetStrand() const { return netStrand; }
    StrandPtr getDispatchStrand() const { return dispatchStrand; }

    // Seconds without receiving before the connection closes (default 600),
    // and seconds without sending before a ping goes out (default 5).
    void setTimeout(int seconds) { timeoutSeconds.store(seconds); }
    int getTimeout() const { return timeoutSeconds.load(); }
    void setKeepAliveInterval(int seconds) { keepAliveSeconds.store(seconds); }
    int getKeepAliveInterval() const { return keepAliveSeconds.load(); }
    // How often the two loops look (default 1 s and 3 s); shorter periods make
    // the reactions come sooner, the thresholds above stay in whole seconds.
    void setCheckPeriods(std::chrono::milliseconds keepAliveTick,
                         std::chrono::milliseconds timeoutTick);

    // Whole seconds since the epoch.
    long long lastSendTime() const { return lastSend.load(); }
    long long lastRecvTime() const { return lastRecv.load(); }

    // Send queue state, for the owner's diagnostics.
    size_t waitingCapacity();
    size_t waitingLength();
    size_t sendingLength();
    int smoothedBatchSize();

    // Builds a keep-alive ping (type 1, 16 bytes) or the pong answering `id`.
    static ByteArray makePing(unsigned long long id, unsigned int seconds, bool crc);
    static ByteArray makePong(unsigned long long id, bool crc);
    // The library clock in units of 10 microseconds, reduced to 36 bits.
    static unsigned long long clockId();

  protected:
    struct SendBuffer {
        std::unique_ptr<unsigned char[]> data;
        size_t capacity = 0;
        size_t length = 0;
    };

    void postError(int code);
    bool queueBytes(const unsigned char* data, size_t length, size_t reserve);
    void armKeepAlive();
    void armTimeoutCheck();
    bool isTls() const { return sslSocket != nullptr; }

    std::atomic<signed char> sendCode{0};
    boost::weak_ptr<NetManager> owner;
    boost::shared_ptr<NetSocket> socket;
    std::string peerIpText;
    unsigned short peerPortValue = 0;
    std::string peerAddressText;
    StrandPtr netStrand;
    StrandPtr dispatchStrand;
    std::recursive_mutex sendMutex;
    std::atomic<bool> connected{false};
    NetPackageParser parser;
    ByteArray recvBuffer;
    SendBuffer waiting;
    SendBuffer sending;
    size_t sentCount = 0;
    bool sendInProgress = false;
    // Bytes ever queued and ever written; a blocking send waits on `sendDone`
    // until the written count reaches its own bytes (or the connection ends).
    unsigned long long queuedTotal = 0;
    unsigned long long writtenTotal = 0;
    int syncWaiters = 0;
    std::condition_variable_any sendDone;
    int smoothedSize = 0;
    std::atomic<long long> lastSend{2147483647};
    std::atomic<long long> lastRecv{2147483647};
    boost::asio::steady_timer keepAliveTimer;
    boost::asio::steady_timer timeoutTimer;
    std::atomic<long long> lastKeepAliveTick{2147483647};
    std::atomic<int> timeoutSeconds{600};
    std::atomic<int> keepAliveSeconds{5};
    std::chrono::milliseconds keepAlivePeriod{1000};
    std::chrono::milliseconds timeoutPeriod{3000};
    std::atomic<bool> measureDelay{false};
    std::atomic<bool> recordDelay{false};
    double delay = 0;
    std::list<double> recentDelays;
    std::string localAddressText;
    std::atomic<unsigned char> crcMode{0};
    SSLSocket* sslSocket = nullptr;  // the socket itself when it is a TLS one
};

// The peer address text, or "" for a null pointer.
std::string peerAddress(const boost::shared_ptr<NetConnection>& connection);

}  // namespace net
