// The listening endpoint: binds a TCP acceptor, accepts connections one after
// the other, files each in the connection set and starts it. Keeps trying while
// the port cannot be bound, can search for a free port when constructed, pauses
// accepting for a few seconds after an accept error, and can send one buffer to
// every connected client.
//
// Must be owned by a boost::shared_ptr before `start`. The accept loop holds the
// server strongly; the retry timers hold it weakly only.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/NetManager.h"

namespace net {

typedef int r_int32;

class NetServer : public NetManager, public boost::enable_shared_from_this<NetServer> {
  public:
    typedef boost::asio::io_service::strand Strand;

    // `address` is a numeric IPv4 or IPv6 address. With `findFreePort` the
    // constructor binds and listens already, on `port` or the first free port
    // after it (see nextSearchPort); getPort() tells which.
    NetServer(boost::asio::io_service& ioService, const std::string& address, unsigned short port,
              bool reuseAddress, bool findFreePort);
    ~NetServer() override;

    void onConnectionMade(ConnectionPtr connection) override;
    void onConnectionError(const boost::system::error_code& error,
                           ConnectionPtr connection) override;
    void onPackageReceived(const NetPackageHeader& header, const unsigned char* payload,
                           const size_t& payloadLength, ConnectionPtr connection) override;
    void onDataSend(size_t length, ConnectionPtr connection) override;
    ConnectionPtr createConnection() override;
    // Opens the acceptor and starts accepting. Returns 0 (false); throws the C
    // text "端口监听失败" when the port cannot be bound and `retry` is false.
    // With `retry` a bind is tried again every 3 seconds until it succeeds or
    // `stop` is called.
    bool start(bool retry) override;
    // Stops accepting and closes every connection; returns 0 (false). There is
    // no restart afterwards.
    bool stop() override;
    virtual void onAccept(ConnectionPtr connection);

    void startAccept();
    void handleAccept(const boost::system::error_code& error, ConnectionPtr connection);
    void onAcceptTimer(const boost::system::error_code& error);
    void onListenTimer(const boost::system::error_code& error);

    // Queues a copy of the first `length` bytes for every connected client.
    r_int32 sendDataToClients(const ByteArray& bytes, int length, bool async);
    void doSendDataToClients(boost::shared_ptr<ByteArray> bytes, int length, bool async);

    unsigned short getPort() const { return m_port; }
    const std::string& getAddress() const { return m_address; }
    bool isStopped() const { return m_stopped.load(); }
    bool isListening();

    // The port the free-port search tries after `port`: up to 9999 it jumps to
    // 10001, from 10000 to 65533 it grows by one, 65534 and 65535 wrap to 10000.
    static unsigned short nextSearchPort(unsigned short port);
    // The text an accepted peer's address is filed under: IPv4-mapped and
    // IPv4-compatible IPv6 addresses in their dotted IPv4 form.
    static std::string peerAddressText(const boost::asio::ip::address& address);

  protected:
    // Open for the address family and set the options; then bind. Throws for an
    // address that is not numeric; a bind failure is returned in `ec`.
    void openAndBind(bool withOptions, boost::system::error_code& ec);
    void searchFreePort();
    void armListenTimer();

    boost::asio::io_service& m_ioService;
    std::string m_address;
    unsigned short m_port;
    boost::shared_ptr<Strand> m_strand;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::deadline_timer m_acceptTimer;
    boost::asio::deadline_timer m_listenTimer;
    // The acceptor and the two timers are used from the caller's thread (start,
    // stop) and from the strand; asio objects are not safe for concurrent use.
    std::mutex m_acceptorMutex;
    std::atomic<bool> m_stopped{false};
    bool m_freePort;
    bool m_reuseAddress;
};

}  // namespace net
