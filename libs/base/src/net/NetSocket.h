#pragma once
// The socket a connection talks through: plain TCP (CommonSocket) or TLS over
// TCP (SSLSocket), both opened directly or through a proxy (ProxyHelper).
//
// The socket layer owns no thread and no lock; asynchronous operations run on the
// I/O service of the strand the socket was made with, and their handlers are not
// wrapped in that strand. The TLS context is made and configured by the creator.

#include <chrono>
#include <cstddef>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/ProxyHelper.h"

namespace net {

class NetSocket : public boost::enable_shared_from_this<NetSocket> {
  public:
    typedef boost::function<void(const boost::system::error_code&)> ConnectHandler;
    typedef boost::shared_ptr<boost::asio::io_context::strand> StrandPtr;
    typedef boost::shared_ptr<boost::asio::ssl::context> SslContextPtr;

    virtual ~NetSocket() {}

    // Pending operations of the TCP socket end with operation_aborted.
    virtual void cancel(boost::system::error_code& ec) = 0;
    virtual void close(boost::system::error_code& ec) = 0;
    virtual void shutdown(boost::asio::socket_base::shutdown_type what,
                          boost::system::error_code& ec) = 0;
    // With a proxy the negotiation blocks the calling thread and the handler runs
    // before this returns; without one the handler runs on the I/O service.
    virtual void async_connect(ProxyInfo& proxy, const std::string& host, int port,
                               ConnectHandler handler) = 0;
    // Failures carry their explanation in message(): what a proxy answered, why a
    // certificate was not accepted. The codes are those of the socket, the proxy
    // negotiation or the TLS library.
    virtual void connect(ProxyInfo& proxy, const std::string& host, int port,
                         boost::system::error_code& ec) = 0;
    // Writes every byte or throws boost::system::system_error.
    virtual void write(const void* data, std::size_t length) = 0;
    // Throw boost::system::system_error when the socket is not connected.
    virtual boost::asio::ip::tcp::endpoint local_endpoint() = 0;
    virtual boost::asio::ip::tcp::endpoint remote_endpoint() = 0;
    // The TCP socket; for TLS the one below the TLS layer.
    virtual boost::asio::ip::tcp::socket& getSocket() = 0;
    // One blocking read; 0 with `ec` set on failure (end of file included).
    virtual std::size_t read_some(void* buffer, std::size_t capacity,
                                  boost::system::error_code& ec) = 0;

    static boost::shared_ptr<NetSocket> makeComonSocket(const StrandPtr& strand);
    static boost::shared_ptr<NetSocket> makeSslSocket(const StrandPtr& strand,
                                                      const SslContextPtr& context);
};

template <typename Stream>
class TSocket : public NetSocket {
  public:
    void cancel(boost::system::error_code& ec) override { getSocket().cancel(ec); }
    void close(boost::system::error_code& ec) override {
        boost::asio::ip::tcp::socket& socket = getSocket();
        ec.clear();
        if (socket.is_open()) {
            socket.close(ec);
        }
    }
    void shutdown(boost::asio::socket_base::shutdown_type what,
                  boost::system::error_code& ec) override {
        getSocket().shutdown(what, ec);
    }
    void write(const void* data, std::size_t length) override {
        if (length == 0) {
            return;
        }
        boost::asio::write(*m_stream, boost::asio::buffer(data, length));
    }
    boost::asio::ip::tcp::endpoint local_endpoint() override {
        return getSocket().local_endpoint();
    }
    boost::asio::ip::tcp::endpoint remote_endpoint() override {
        return getSocket().remote_endpoint();
    }
    std::size_t read_some(void* buffer, std::size_t capacity,
                          boost::system::error_code& ec) override {
        ec.clear();
        if (capacity == 0) {
            return 0;
        }
        return m_stream->read_some(boost::asio::buffer(buffer, capacity), ec);
    }

  protected:
    boost::shared_ptr<Stream> m_stream;
    boost::shared_ptr<boost::asio::ip::tcp::resolver> m_resolver;
};

class CommonSocket : public TSocket<boost::asio::ip::tcp::socket> {
  public:
    explicit CommonSocket(const StrandPtr& strand);
    ~CommonSocket() override;

    void async_connect(ProxyInfo& proxy, const std::string& host, int port,
                       ConnectHandler handler) override;
    void connect(ProxyInfo& proxy, const std::string& host, int port,
                 boost::system::error_code& ec) override;
    boost::asio::ip::tcp::socket& getSocket() override { return *m_stream; }

    void on_resolve_handler(const boost::system::error_code& ec,
                            boost::asio::ip::tcp::resolver::results_type results,
                            ConnectHandler handler);
};

typedef boost::asio::ssl::stream<boost::asio::ip::tcp::socket> SslStream;

class SSLSocket : public TSocket<SslStream> {
  public:
    typedef boost::function<void(const boost::system::error_code&, std::size_t)>
        BufferedHandshakeHandler;

    // Longest a TLS handshake may take unless setHandshakeTimeout says otherwise.
    static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{30000};

    SSLSocket(const StrandPtr& strand, const SslContextPtr& context);
    ~SSLSocket() override;

    void async_connect(ProxyInfo& proxy, const std::string& host, int port,
                       ConnectHandler handler) override;
    void connect(ProxyInfo& proxy, const std::string& host, int port,
                 boost::system::error_code& ec) override;
    boost::asio::ip::tcp::socket& getSocket() override { return m_stream->next_layer(); }

    // The TLS stream, for the creator to set the verify mode and callback.
    SslStream& getSslStream() { return *m_stream; }

    // When the stream verifies the peer, the server certificate must also name the
    // host that was connected to (DNS name, or IP address for a numeric host).
    // Off: only the chain is checked.
    void setVerifyHostName(bool on) { m_verifyHostName = on; }
    bool verifyHostName() const { return m_verifyHostName; }
    // Bounds every handshake, client or server role; a value <= 0 means the default.
    void setHandshakeTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds handshakeTimeout() const { return m_handshakeTimeout; }

    void on_resolve_handler(const boost::system::error_code& ec,
                            boost::asio::ip::tcp::resolver::results_type results,
                            ConnectHandler handler);
    void handleConnect(const boost::system::error_code& ec, ConnectHandler handler);
    void doAfterConnect(ConnectHandler handler);
    // A failure is handed on with its reason in message() (see explainHandshake).
    void handleShake(const boost::system::error_code& ec, ConnectHandler handler);
    // Server role. The buffered form hands bytes already read from the peer to
    // the TLS layer as the start of the handshake.
    void serviceDoAfterConnect(ConnectHandler handler);
    void serviceDoAfterConnect(const void* data, std::size_t length,
                               BufferedHandshakeHandler handler);

  private:
    // SNI and the host name the certificate must match, before a client handshake.
    void prepareClientHandshake(const std::string& host, int port);
    void syncClientHandshake(boost::system::error_code& ec);

    SslContextPtr m_context;
    bool m_verifyHostName = true;
    // For the error text of a failed client handshake.
    std::string m_peer;
    std::string m_expectedName;
    std::chrono::milliseconds m_handshakeTimeout = kDefaultHandshakeTimeout;
};

}  // namespace net
