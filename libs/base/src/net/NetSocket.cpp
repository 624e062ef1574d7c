#include "libs/base/src/net/NetSocket.h"

#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetErrorText.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace net {

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

error_code sysError(int value) {
    return error_code(value, boost::system::system_category());
}

std::string targetText(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// "[::1]" as written in addresses is "::1" to the certificate and to SNI.
std::string bareHost(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

// The negotiation's time-out result travels as ETIMEDOUT; every other failure
// keeps the error the negotiation left.
void negotiate(ProxyInfo& proxy, const std::string& host, int port, tcp::socket& socket,
               error_code& ec, int& result) {
    result = ProxyHelper::passProxy(proxy, targetText(host, port), socket, ec);
    // The negotiation's own time-out error already says which proxy kept silent.
    if (result == ProxyHelper::TIMED_OUT && ec != sysError(ETIMEDOUT)) {
        ec = sysError(ETIMEDOUT);
    }
}

// Why a client handshake failed, in words a host can act on: the certificate
// check's own reason (expired, self-signed, unknown issuer, name mismatch), the
// time-out, or the TLS library's error. The code itself is kept.
error_code explainHandshake(SSL* ssl, const error_code& ec, const std::string& peer,
                            const std::string& expectedName, std::chrono::milliseconds timeout) {
    if (!ec) {
        return ec;
    }
    std::string why;
    const long verify = SSL_get_verify_result(ssl);
    if (ec == sysError(ETIMEDOUT)) {
        why = "timed out after " + std::to_string(timeout.count()) + " ms";
    } else if (verify != X509_V_OK) {
        why = std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
        if ((verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH) &&
            !expectedName.empty()) {
            why += " (the certificate does not name \"" + expectedName + "\")";
        }
    } else {
        why = ec.message();
    }
    return withText(ec, "TLS handshake with " + peer + " failed: " + why);
}

bool portInRange(int port) {
    return port > 0 && port <= 65535;
}

// Keeps a handshake and its timer on one private strand so the timer can abort
// the handshake without racing its completion.
struct HandshakeGuard {
    explicit HandshakeGuard(boost::asio::io_context& io) : strand(io), timer(io) {}
    boost::asio::io_context::strand strand;
    boost::asio::steady_timer timer;
    bool finished = false;
    bool expired = false;
    std::vector<unsigned char> prefix;
};

void armGuard(const boost::shared_ptr<HandshakeGuard>& guard,
              const boost::shared_ptr<SSLSocket>& self, std::chrono::milliseconds timeout) {
    guard->timer.expires_after(timeout);
    guard->timer.async_wait(
        boost::asio::bind_executor(guard->strand, [guard, self](const error_code& ec) {
            if (ec || guard->finished) {
                return;
            }
            guard->expired = true;
            error_code ignored;
            self->getSocket().cancel(ignored);
            self->getSocket().shutdown(tcp::socket::shutdown_both, ignored);
        }));
}

// Marks the guard finished and turns an expired handshake into ETIMEDOUT.
error_code finishGuard(HandshakeGuard& guard, const error_code& ec) {
    guard.finished = true;
    error_code ignored;
    guard.timer.cancel(ignored);
    return guard.expired ? sysError(ETIMEDOUT) : ec;
}

}  // namespace

boost::shared_ptr<NetSocket> NetSocket::makeComonSocket(const StrandPtr& strand) {
    return boost::make_shared<CommonSocket>(strand);
}

boost::shared_ptr<NetSocket> NetSocket::makeSslSocket(const StrandPtr& strand,
                                                      const SslContextPtr& context) {
    return boost::make_shared<SSLSocket>(strand, context);
}

// ---- CommonSocket ----

CommonSocket::CommonSocket(const StrandPtr& strand) {
    m_stream = boost::make_shared<tcp::socket>(strand->context());
    m_resolver = boost::make_shared<tcp::resolver>(strand->context());
}

CommonSocket::~CommonSocket() {
    error_code ignored;
    if (m_stream && m_stream->is_open()) {
        m_stream->close(ignored);
    }
}

void CommonSocket::connect(ProxyInfo& proxy, const std::string& host, int port,
                           boost::system::error_code& ec) {
    int result = 0;
    negotiate(proxy, host, port, getSocket(), ec, result);
}

void CommonSocket::async_connect(ProxyInfo& proxy, const std::string& host, int port,
                                 ConnectHandler handler) {
    if (proxy.proxyType != ProxyInfo::NONE) {
        error_code ec;
        int result = 0;
        negotiate(proxy, host, port, getSocket(), ec, result);
        handler(ec);
        return;
    }
    try {
        if (!portInRange(port)) {
            throw boost::system::system_error(sysError(EINVAL));
        }
        boost::shared_ptr<CommonSocket> self =
            boost::static_pointer_cast<CommonSocket>(shared_from_this());
        if (utils::isIpAddress(bareHost(host))) {
            const tcp::endpoint peer(boost::asio::ip::make_address(bareHost(host)),
                                     static_cast<unsigned short>(port));
            m_stream->async_connect(peer, [self, handler](const error_code& ec) { handler(ec); });
            return;
        }
        m_resolver->async_resolve(
            host, std::to_string(port), tcp::resolver::address_configured,
            [self, handler](const error_code& ec, tcp::resolver::results_type results) {
                self->on_resolve_handler(ec, results, handler);
            });
    } catch (const boost::system::system_error& e) {
        handler(e.code());
    } catch (...) {
        handler(sysError(ECANCELED));
    }
}

void CommonSocket::on_resolve_handler(const boost::system::error_code& ec,
                                      boost::asio::ip::tcp::resolver::results_type results,
                                      ConnectHandler handler) {
    if (ec) {
        handler(ec);
        return;
    }
    boost::shared_ptr<NetSocket> keep = shared_from_this();
    boost::asio::async_connect(
        *m_stream, results,
        [keep, handler](const error_code& error, const tcp::endpoint&) { handler(error); });
}

// ---- SSLSocket ----

constexpr std::chrono::milliseconds SSLSocket::kDefaultHandshakeTimeout;

SSLSocket::SSLSocket(const StrandPtr& strand, const SslContextPtr& context) : m_context(context) {
    m_stream = boost::make_shared<SslStream>(strand->context(), *context);
    m_resolver = boost::make_shared<tcp::resolver>(strand->context());
    // Whatever the context allows, nothing older than TLS 1.2 is spoken.
    SSL_set_min_proto_version(m_stream->native_handle(), TLS1_2_VERSION);
}

SSLSocket::~SSLSocket() {
    error_code ignored;
    if (m_stream && m_stream->next_layer().is_open()) {
        m_stream->next_layer().close(ignored);
    }
}

void SSLSocket::setHandshakeTimeout(std::chrono::milliseconds timeout) {
    m_handshakeTimeout = timeout.count() > 0 ? timeout : kDefaultHandshakeTimeout;
}

void SSLSocket::prepareClientHandshake(const std::string& host, int port) {
    SSL* ssl = m_stream->native_handle();
    const std::string name = bareHost(host);
    m_peer = targetText(host, port);
    m_expectedName = m_verifyHostName ? name : std::string();
    const bool numeric = utils::isIpAddress(name);
    // Server name indication is for names only, never for address literals.
    if (!numeric && !name.empty()) {
        SSL_set_tlsext_host_name(ssl, name.c_str());
    }
    if (m_verifyHostName) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (numeric) {
            X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
        } else {
            X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size());
        }
    }
}

void SSLSocket::syncClientHandshake(boost::system::error_code& ec) {
    // The blocking handshake cannot take a deadline itself; a watchdog shuts the
    // descriptor down when it runs too long, which ends the pending read.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool fired = false;
    const int fd = getSocket().native_handle();
    const std::chrono::milliseconds timeout = m_handshakeTimeout;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!cv.wait_for(lock, timeout, [&] { return done; })) {
            fired = true;
            ::shutdown(fd, SHUT_RDWR);
        }
    });
    m_stream->handshake(boost::asio::ssl::stream_base::client, ec);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    if (fired) {
        ec = sysError(ETIMEDOUT);
    }
}

void SSLSocket::connect(ProxyInfo& proxy, const std::string& host, int port,
                        boost::system::error_code& ec) {
    int result = 0;
    negotiate(proxy, host, port, getSocket(), ec, result);
    if (result != ProxyHelper::CONNECTED) {
        return;
    }
    prepareClientHandshake(host, port);
    syncClientHandshake(ec);
    if (ec) {
        ec = explainHandshake(m_stream->native_handle(), ec, m_peer, m_expectedName,
                              m_handshakeTimeout);
        QZ_LOG_WARN("[net] {0}", ec.message());
    }
}

void SSLSocket::async_connect(ProxyInfo& proxy, const std::string& host, int port,
                              ConnectHandler handler) {
    if (proxy.proxyType != ProxyInfo::NONE) {
        error_code ec;
        int result = 0;
        negotiate(proxy, host, port, getSocket(), ec, result);
        if (result != ProxyHelper::CONNECTED) {
            handler(ec);
            return;
        }
        prepareClientHandshake(host, port);
        doAfterConnect(handler);
        return;
    }
    try {
        if (!portInRange(port)) {
            throw boost::system::system_error(sysError(EINVAL));
        }
        boost::shared_ptr<SSLSocket> self =
            boost::static_pointer_cast<SSLSocket>(shared_from_this());
        prepareClientHandshake(host, port);
        if (utils::isIpAddress(bareHost(host))) {
            const tcp::endpoint peer(boost::asio::ip::make_address(bareHost(host)),
                                     static_cast<unsigned short>(port));
            getSocket().async_connect(
                peer, [self, handler](const error_code& ec) { self->handleConnect(ec, handler); });
            return;
        }
        m_resolver->async_resolve(
            host, std::to_string(port), tcp::resolver::address_configured,
            [self, handler](const error_code& ec, tcp::resolver::results_type results) {
                self->on_resolve_handler(ec, results, handler);
            });
    } catch (const boost::system::system_error& e) {
        handler(e.code());
    } catch (...) {
        handler(sysError(ECANCELED));
    }
}

void SSLSocket::on_resolve_handler(const boost::system::error_code& ec,
                                   boost::asio::ip::tcp::resolver::results_type results,
                                   ConnectHandler handler) {
    if (ec) {
        handler(ec);
        return;
    }
    boost::shared_ptr<SSLSocket> self = boost::static_pointer_cast<SSLSocket>(shared_from_this());
    boost::asio::async_connect(getSocket(), results,
                               [self, handler](const error_code& error, const tcp::endpoint&) {
                                   self->handleConnect(error, handler);
                               });
}

void SSLSocket::handleConnect(const boost::system::error_code& ec, ConnectHandler handler) {
    if (ec) {
        handler(ec);
        return;
    }
    doAfterConnect(handler);
}

void SSLSocket::doAfterConnect(ConnectHandler handler) {
    boost::shared_ptr<SSLSocket> self = boost::static_pointer_cast<SSLSocket>(shared_from_this());
    boost::shared_ptr<HandshakeGuard> guard = boost::make_shared<HandshakeGuard>(
        static_cast<boost::asio::io_context&>(getSocket().get_executor().context()));
    armGuard(guard, self, m_handshakeTimeout);
    m_stream->async_handshake(
        boost::asio::ssl::stream_base::client,
        boost::asio::bind_executor(guard->strand, [self, guard, handler](const error_code& ec) {
            self->handleShake(finishGuard(*guard, ec), handler);
        }));
}

void SSLSocket::handleShake(const boost::system::error_code& ec, ConnectHandler handler) {
    if (!ec) {
        handler(ec);
        return;
    }
    const error_code explained =
        explainHandshake(m_stream->native_handle(), ec, m_peer, m_expectedName, m_handshakeTimeout);
    QZ_LOG_WARN("[net] {0}", explained.message());
    error_code ignored;
    getSocket().close(ignored);
    handler(explained);
}

void SSLSocket::serviceDoAfterConnect(ConnectHandler handler) {
    boost::shared_ptr<SSLSocket> self = boost::static_pointer_cast<SSLSocket>(shared_from_this());
    boost::shared_ptr<HandshakeGuard> guard = boost::make_shared<HandshakeGuard>(
        static_cast<boost::asio::io_context&>(getSocket().get_executor().context()));
    armGuard(guard, self, m_handshakeTimeout);
    m_stream->async_handshake(
        boost::asio::ssl::stream_base::server,
        boost::asio::bind_executor(guard->strand, [guard, handler](const error_code& ec) {
            handler(finishGuard(*guard, ec));
        }));
}

void SSLSocket::serviceDoAfterConnect(const void* data, std::size_t length,
                                      BufferedHandshakeHandler handler) {
    boost::shared_ptr<SSLSocket> self = boost::static_pointer_cast<SSLSocket>(shared_from_this());
    boost::shared_ptr<HandshakeGuard> guard = boost::make_shared<HandshakeGuard>(
        static_cast<boost::asio::io_context&>(getSocket().get_executor().context()));
    // The TLS layer may take the bytes later than this call; keep our own copy.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (length > 0) {
        guard->prefix.assign(bytes, bytes + length);
    }
    armGuard(guard, self, m_handshakeTimeout);
    m_stream->async_handshake(
        boost::asio::ssl::stream_base::server, boost::asio::buffer(guard->prefix),
        boost::asio::bind_executor(guard->strand,
                                   [guard, handler](const error_code& ec, std::size_t used) {
                                       handler(finishGuard(*guard, ec), used);
                                   }));
}

}  // namespace net
