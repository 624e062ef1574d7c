#include "libs/base/src/net/RPCClient.h"

#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetErrorText.h"
#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCEngine.h"
#include "utils/Config.h"
#include "utils/QZError.h"
#include "utils/Singleton.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace net {

namespace {

std::string joinAddress(const std::string& host, unsigned port) {
    return host + ":" + std::to_string(port);
}

std::string joinServers(const std::vector<std::pair<std::string, unsigned short>>& servers) {
    std::string text;
    for (const auto& server : servers) {
        text += server.first + ":" + std::to_string(server.second) + ";";
    }
    return text;
}

// What is wrong with a CA file, in the words of the file system when it has
// any (missing, not readable), else of the TLS library (not a PEM file, ...).
std::string caFileProblem(const std::string& path, const boost::system::error_code& ec) {
    if (path.empty()) {
        return "no file given";
    }
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return ec.message();
}

RPCEngine& engine() {
    return *utils::CSingletonT<RPCEngine>::instance();
}

bool hasDocument(const bson::BSONObj& document) {
    return document.objsize() > 5;
}

}  // namespace

RPCClient::RPCClient(StrandPtr a, StrandPtr b, const std::string& host, unsigned port)
    : RPCRequestProcessor(),
      NetClient(a->context(), host, static_cast<unsigned short>(port)),
      netStrand(a),
      dispatchStrand(b) {
    config.address = joinAddress(host, port);
}

RPCClient::RPCClient(boost::asio::io_service& ioService, std::string servers)
    : RPCRequestProcessor(),
      NetClient(ioService, servers),
      netStrand(boost::make_shared<Strand>(ioService)),
      dispatchStrand(engine().getDispatchStrand()) {
    config.address = servers;
}

RPCClient::RPCClient(boost::asio::io_service& ioService, const std::string& host, unsigned port)
    : RPCRequestProcessor(),
      NetClient(ioService, host, static_cast<unsigned short>(port)),
      netStrand(boost::make_shared<Strand>(ioService)),
      dispatchStrand(engine().getDispatchStrand()) {
    config.address = joinAddress(host, port);
}

RPCClient::RPCClient(boost::asio::io_service& ioService,
                     std::vector<std::pair<std::string, unsigned short>>& servers)
    : RPCRequestProcessor(),
      NetClient(ioService, servers),
      netStrand(boost::make_shared<Strand>(ioService)),
      dispatchStrand(engine().getDispatchStrand()) {
    config.address = joinServers(servers);
}

RPCClient::~RPCClient() {}

boost::shared_ptr<RPCClient> RPCClient::self() {
    return boost::static_pointer_cast<RPCClient>(shared_from_this());
}

// ---------------------------------------------------------------- settings

void RPCClient::setConfig(const RPCClientConfig& value) {
    // One step for every reader: a connection attempt takes its socket kind,
    // proxy and server under the client mutex (see NetClient::startConnect*),
    // so it sees either all of the old settings or all of the new ones.
    std::lock_guard<std::recursive_mutex> attempt(m_mutex);
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        config = value;
        m_sslVerifyHost = value.sslVerifyHost != 0;
    }
    setProxy(value.proxy);
    clearServerList();
    setServerList(value.address);
}

RPCClientConfig RPCClient::getConfig() const {
    std::lock_guard<std::mutex> lock(m_configMutex);
    return config;
}

void RPCClient::setAddress(const std::string& address) {
    std::lock_guard<std::recursive_mutex> attempt(m_mutex);
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        config.address = address;
    }
    clearServerList();
    setServerList(address);
}

void RPCClient::setSslVerifyHost(bool on) {
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_sslVerifyHost = on;
}

bool RPCClient::sslVerifyHost() const {
    std::lock_guard<std::mutex> lock(m_configMutex);
    return m_sslVerifyHost;
}

void RPCClient::setHandshakeTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(m_configMutex);
    m_handshakeTimeout = timeout;
}

std::string RPCClient::localAddress() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connection ? m_connection->localAddress() : std::string();
}

std::string RPCClient::remoteAddress() {
    return getServerIp() + ":" + std::to_string(getServerPort());
}

boost::shared_ptr<RPCConnection> RPCClient::getConnection() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return boost::dynamic_pointer_cast<RPCConnection>(m_connection);
}

// ---------------------------------------------------------------- connection

boost::shared_ptr<NetConnection> RPCClient::createConnection() {
    // One snapshot of the settings for the whole attempt; setConfig cannot run
    // between it and the choice of server and proxy (both under m_mutex).
    std::lock_guard<std::recursive_mutex> attempt(m_mutex);
    RPCClientConfig settings;
    bool verifyHost = true;
    std::chrono::milliseconds handshake{0};
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        settings = config;
        verifyHost = m_sslVerifyHost;
        handshake = m_handshakeTimeout;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        utils::getIpPort(settings.address, m_serverIp, m_serverPort);
        if (m_serverPort == 0) {
            // A list ("a:1;b:2;") ends with a separator; any entry with a port
            // makes the address usable.
            utils::IpPortList list;
            utils::getIpPortList(settings.address, list);
            for (const auto& entry : list) {
                if (entry.second != 0) {
                    m_serverIp = entry.first;
                    m_serverPort = entry.second;
                    break;
                }
            }
        }
        if (m_serverPort == 0) {
            return boost::shared_ptr<NetConnection>();
        }
    }
    boost::shared_ptr<NetSocket> socket;
    if (settings.isUseSSL) {
        NetSocket::SslContextPtr context =
            boost::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::sslv23_client);
        // Old protocol versions stay off; the peer negotiates TLS 1.2 or later.
        context->set_options(
            boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
            boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
            boost::asio::ssl::context::no_tlsv1_1);
        boost::system::error_code ec;
        context->load_verify_file(settings.sslCaPath, ec);
        if (ec) {
            // The attempt reports this as value 0 of the TLS category; the text is
            // what tells the host which file to mend.
            const std::string text = "cannot load the CA file \"" + settings.sslCaPath +
                                     "\" (sslCaPath): " + caFileProblem(settings.sslCaPath, ec);
            QZ_LOG_ERROR("[net] {0}", text);
            throw withText(boost::system::error_code(0, boost::asio::error::get_ssl_category()),
                           text);
        }
        boost::shared_ptr<SSLSocket> ssl = boost::make_shared<SSLSocket>(netStrand, context);
        ssl->getSslStream().set_verify_mode(boost::asio::ssl::verify_peer, ec);
        if (!ec) {
            boost::weak_ptr<RPCClient> weak = self();
            ssl->getSslStream().set_verify_callback(
                [weak](bool preverified, boost::asio::ssl::verify_context& ctx) {
                    boost::shared_ptr<RPCClient> client = weak.lock();
                    return client ? client->verify_certificate(preverified, ctx) : false;
                },
                ec);
        }
        if (ec) {
            throw boost::system::system_error(ec, "set_verify_callback");
        }
        ssl->setVerifyHostName(verifyHost);
        if (handshake.count() > 0) {
            ssl->setHandshakeTimeout(handshake);
        } else if (settings.timeoutSecond > 0) {
            ssl->setHandshakeTimeout(std::chrono::seconds(settings.timeoutSecond));
        }
        socket = ssl;
    } else {
        socket = NetSocket::makeComonSocket(netStrand);
    }
    boost::shared_ptr<RPCConnection> conn =
        boost::make_shared<RPCConnection>(netStrand, dispatchStrand, socket);
    boost::shared_ptr<RPCClient> me = self();
    conn->setNetManager(me);
    conn->setRequestProcessor(boost::weak_ptr<RPCRequestProcessor>(me));
    {
        // destroy() may clear the handlers while a reconnect timer makes a
        // connection on another thread.
        std::lock_guard<std::mutex> lock(m_configMutex);
        conn->packageHandler = packageHandler;
        conn->rawDataHandler = rawDataHandler;
        conn->notifyHandler = notifyHandler;
    }
    conn->setKeepAliveInterval(settings.keepAliveCheckSecond);
    conn->setTimeout(settings.timeoutSecond);
    conn->setPackageDir(settings.packageDir);
    conn->setDumpPackage(!settings.packageDir.empty());
    conn->setIsRecordKeepaliveTime(engine().config.isTopology, false);
    conn->setCrcMode(initialCrcMode());
    return conn;
}

bool RPCClient::verify_certificate(bool preverified, boost::asio::ssl::verify_context& context) {
    if (preverified) {
        return true;
    }
    X509_STORE_CTX* store = context.native_handle();
    const int depth = X509_STORE_CTX_get_error_depth(store);
    const int error = X509_STORE_CTX_get_error(store);
    char issuer[256] = {0};
    char subject[256] = {0};
    X509* certificate = X509_STORE_CTX_get_current_cert(store);
    if (certificate != nullptr) {
        X509_NAME_oneline(X509_get_issuer_name(certificate), issuer, sizeof(issuer));
        X509_NAME_oneline(X509_get_subject_name(certificate), subject, sizeof(subject));
    }
    // The handshake's error text carries the reason too (SSLSocket); the log
    // also names the certificate.
    QZ_LOG_WARN("[net] certificate not accepted at depth {0}: {1} ({2}); subject {3}, issuer {4}",
                depth, X509_verify_cert_error_string(error), error, subject, issuer);
    return false;
}

bool RPCClient::start(bool async) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        boost::system::error_code ignored;
        m_reconnectTimer.cancel(ignored);
    }
    if (getConfig().isGetdAddressFromNameServer) {
        // Without a name-service connection the engine answers with an error
        // document, so the attempt fails instead of waiting for ever.
        boost::weak_ptr<RPCClient> weak = self();
        engine().requestServer_async(
            serviceName, [weak](const std::string& address, const bson::BSONObj& error) {
                boost::shared_ptr<RPCClient> client = weak.lock();
                if (client) {
                    client->onAddressCallback(address, error);
                }
            });
        return true;
    }
    return NetClient::start(async);
}

void RPCClient::onAddressCallback(const std::string& address, const bson::BSONObj& error) {
    if (!hasDocument(error)) {
        setAddress(address);
        NetClient::start(true);
    } else {
        dispatherError(error);
    }
}

void RPCClient::takeConnectResult(boost::shared_ptr<IResult>& out) {
    std::lock_guard<std::recursive_mutex> lock(resultMutex);
    out = connectResult;
    if (connectResult && !connectResult->isSub()) {
        connectResult.reset();
    }
}

void RPCClient::onConnectionMade(boost::shared_ptr<NetConnection> conn) {
    onRequest("onConnected", bson::BSONObj(), 0, conn);
    const RPCClientConfig settings = getConfig();
    if (conn) {
        if (settings.timeoutSecond > 0) {
            conn->timeoutCheck(boost::system::error_code());
        }
        if (settings.keepAliveCheckSecond > 0) {
            conn->sendKeepAlive(boost::system::error_code());
        }
    }
    boost::shared_ptr<IResult> result;
    takeConnectResult(result);
    if (result) {
        result->giveAnswer(ANSWER_SUCCESS, bson::BSONObj());
    }
}

void RPCClient::onConnectionError(const boost::system::error_code& ec,
                                  boost::shared_ptr<NetConnection> conn) {
    const bson::BSONObj error = makeNetErrorObj(ec);
    onRequest("onError", error, 0, conn);
    dispatherError(error);
}

void RPCClient::dispatherError(const bson::BSONObj& error) {
    boost::shared_ptr<IResult> result;
    takeConnectResult(result);
    if (result) {
        result->giveAnswer(ANSWER_ERROR, error);
    }
    const int seconds = getConfig().reconnectSecond;
    if (seconds > 0) {
        armReconnect(seconds);
    }
}

void RPCClient::armReconnect(int seconds) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    boost::system::error_code ignored;
    m_reconnectTimer.cancel(ignored);
    m_reconnectTimer.expires_at(boost::posix_time::microsec_clock::universal_time() +
                                boost::posix_time::seconds(seconds));
    // Weak: a client its owner has let go stops retrying.
    boost::weak_ptr<RPCClient> weak = self();
    m_reconnectTimer.async_wait([weak](const boost::system::error_code& ec) {
        boost::shared_ptr<RPCClient> client = weak.lock();
        if (client) {
            client->onReconnectTimer(ec);
        }
    });
}

void RPCClient::onReconnectTimer(const boost::system::error_code& ec) {
    if (ec) {
        return;
    }
    start(true);
}

void RPCClient::onRequest(const std::string& method, const bson::BSONObj& params,
                          long long requestId, const boost::shared_ptr<NetConnection>& connection) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (connection != m_connection) {
            return;
        }
    }
    RPCRequestProcessor::onRequest(method, params, requestId, connection);
}

void RPCClient::onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                          const boost::shared_ptr<NetConnection>& connection) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (connection != m_connection) {
            return;
        }
    }
    RPCRequestProcessor::onRequest(key, params, requestId, connection);
}

void RPCClient::onPackageReceived(const NetPackageHeader&, const unsigned char*, const size_t&,
                                  boost::shared_ptr<NetConnection>) {}

void RPCClient::onDataSend(size_t, boost::shared_ptr<NetConnection>) {}

bool RPCClient::stop() {
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        config.reconnectSecond = 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        boost::system::error_code ignored;
        m_reconnectTimer.cancel(ignored);
    }
    return NetClient::stop();
}

void RPCClient::setNotifyHandler(const NotifyHandler& handler) {
    std::lock_guard<std::mutex> lock(m_configMutex);
    notifyHandler = handler;
}

bool RPCClient::destroy() {
    {
        std::lock_guard<std::mutex> lock(m_configMutex);
        packageHandler = PackageHandler();
        rawDataHandler = RawDataHandler();
        notifyHandler = NotifyHandler();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(resultMutex);
        connectResult.reset();
    }
    const bool wasConnected = isConnected();
    // Also when not connected: a reconnection timer still armed would start a new
    // connection for an owner that has gone.
    stop();
    {
        // The closing connection then lives only as long as its own pending steps, so an
        // owner can tell when the last of them has ended.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_connection.reset();
    }
    return wasConnected;
}

// ---------------------------------------------------------------- requests

void RPCClient::postAnswer(const boost::shared_ptr<IResult>& result, int status,
                           const bson::BSONObj& document) {
    if (!result) {
        return;
    }
    const bson::BSONObj owned = document.getOwned();
    boost::asio::post(*netStrand, [result, status, owned]() {
        result->giveAnswer(static_cast<AnswerStatus>(status), owned);
    });
}

bool RPCClient::requestLocal(const std::string& method, const boost::shared_ptr<IResult>& result,
                             long long* requestId, bool byAlloc) {
    if (method == CONNECT_FUNC) {
        if (requestId != nullptr) {
            *requestId = -1;
        }
        const bool connected = isConnected();
        {
            std::lock_guard<std::recursive_mutex> lock(resultMutex);
            // A one-off "connect" answered at once has nothing left to wait for.
            if (!connected || !result || result->isSub()) {
                connectResult = result;
            }
        }
        if (connected) {
            postAnswer(result, ANSWER_SUCCESS, bson::BSONObj());
        } else {
            start(true);
        }
        return true;
    }
    if (method == DISCONNECT_FUNC) {
        if (requestId != nullptr) {
            *requestId = 0;
        }
        if (!byAlloc || isConnected()) {
            stop();
        }
        postAnswer(result, ANSWER_SUCCESS, bson::BSONObj());
        return true;
    }
    return false;
}

void RPCClient::request(const std::string& method, const bson::BSONObj& params,
                        const boost::shared_ptr<IResult>& result, long long* requestId,
                        unsigned char compressType) {
    if (requestLocal(method, result, requestId, false)) {
        return;
    }
    boost::shared_ptr<RPCConnection> conn = getConnection();
    if (!conn) {
        postAnswer(result, ANSWER_ERROR, utils::QZError::makeErrorBson(200000));
        return;
    }
    const long long id = conn->request(method, params, result, compressType);
    if (requestId != nullptr) {
        *requestId = id;
    }
}

void RPCClient::requestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                               const boost::shared_ptr<IResult>& result, long long* requestId,
                               unsigned char compressType) {
    if (requestLocal(method, result, requestId, true)) {
        return;
    }
    boost::shared_ptr<RPCConnection> conn = getConnection();
    if (!conn) {
        postAnswer(result, ANSWER_ERROR, utils::QZError::makeErrorBson(200000));
        return;
    }
    const long long id = conn->request(method, alloc, result, compressType);
    if (requestId != nullptr) {
        *requestId = id;
    }
}

boost::shared_ptr<IResult> RPCClient::makeResult(bool isSub, unsigned timeoutSeconds, bool isSync,
                                                 const CallbackFunc& callback) {
    int seconds = static_cast<int>(timeoutSeconds);
    if (timeoutSeconds == 0) {
        seconds = getConfig().requestTimeoutSecond;
    }
    if (isSync && !isSub) {
        // A blocking caller hears of a streamed answer once, at its last part.
        return boost::make_shared<StreamResult>(dispatchStrand, seconds);
    }
    return boost::make_shared<IoserviceResult>(dispatchStrand, isSub, seconds, isSync, callback);
}

bson::BSONObj RPCClient::waitAnswer(const boost::shared_ptr<IResult>& result) {
    result->waitForComplete();
    bson::BSONObj error;
    bson::BSONObj answer = result->takeAnswer(&error);
    if (hasDocument(error)) {
        throw error;
    }
    return answer;
}

long long RPCClient::emitRequest(const std::string& method, const bson::BSONObj& params,
                                 const CallbackFunc& callback, unsigned char compressType,
                                 unsigned timeoutSeconds) {
    long long id = 0;
    request(method, params, makeResult(false, timeoutSeconds, false, callback), &id, compressType);
    return id;
}

long long RPCClient::emitRequestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                        const CallbackFunc& callback, unsigned char compressType,
                                        unsigned timeoutSeconds) {
    long long id = 0;
    requestByAlloc(method, alloc, makeResult(false, timeoutSeconds, false, callback), &id,
                   compressType);
    return id;
}

long long RPCClient::emitSubscribe(const std::string& method, const bson::BSONObj& params,
                                   const CallbackFunc& callback) {
    long long id = 0;
    request(method, params, makeResult(true, 0, false, callback), &id, 0);
    return id;
}

long long RPCClient::emitSubscribeByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                          const CallbackFunc& callback) {
    long long id = 0;
    requestByAlloc(method, alloc, makeResult(true, 0, false, callback), &id, 0);
    return id;
}

bson::BSONObj RPCClient::subscribe(const std::string& method, const bson::BSONObj& params,
                                   const CallbackFunc& callback, long long& requestId) {
    boost::shared_ptr<IResult> result = makeResult(true, 0, true, callback);
    request(method, params, result, &requestId, 0);
    return waitAnswer(result);
}

bson::BSONObj RPCClient::subscribeByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                          const CallbackFunc& callback, long long& requestId) {
    boost::shared_ptr<IResult> result = makeResult(true, 0, true, callback);
    requestByAlloc(method, alloc, result, &requestId, 0);
    return waitAnswer(result);
}

bson::BSONObj RPCClient::request(const std::string& method, const bson::BSONObj& params,
                                 unsigned char compressType, unsigned timeoutSeconds) {
    boost::shared_ptr<IResult> result = makeResult(false, timeoutSeconds, true, CallbackFunc());
    request(method, params, result, nullptr, compressType);
    return waitAnswer(result);
}

bson::BSONObj RPCClient::requestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                        unsigned char compressType, unsigned timeoutSeconds) {
    boost::shared_ptr<IResult> result = makeResult(false, timeoutSeconds, true, CallbackFunc());
    requestByAlloc(method, alloc, result, nullptr, compressType);
    return waitAnswer(result);
}

std::vector<bson::BSONObj> RPCClient::requestParts(const std::string& method,
                                                   const bson::BSONObj& params,
                                                   unsigned char compressType,
                                                   unsigned timeoutSeconds) {
    boost::shared_ptr<IResult> result = makeResult(false, timeoutSeconds, true, CallbackFunc());
    request(method, params, result, nullptr, compressType);
    waitAnswer(result);
    return boost::static_pointer_cast<StreamResult>(result)->takeParts();
}

std::vector<bson::BSONObj> RPCClient::requestPartsByAlloc(const std::string& method,
                                                          NetPackageAlloc& alloc,
                                                          unsigned char compressType,
                                                          unsigned timeoutSeconds) {
    boost::shared_ptr<IResult> result = makeResult(false, timeoutSeconds, true, CallbackFunc());
    requestByAlloc(method, alloc, result, nullptr, compressType);
    waitAnswer(result);
    return boost::static_pointer_cast<StreamResult>(result)->takeParts();
}

bson::BSONObj RPCClient::safeRequest(const std::string& method, const bson::BSONObj& params,
                                     int retrySeconds, unsigned char compressType) {
    for (;;) {
        try {
            return request(method, params, compressType, 0);
        } catch (const bson::BSONObj& error) {
            if (!isNetError(error)) {
                throw;
            }
        }
        utils::sleep(retrySeconds);
    }
}

void RPCClient::unsubscribe(const std::string& method, long long requestId) {
    if (requestId == -1) {
        unsubscribe(requestId);
        return;
    }
    boost::shared_ptr<RPCConnection> conn = getConnection();
    if (conn) {
        conn->unsubscribe(method, requestId);
    }
}

void RPCClient::unsubscribe(long long requestId) {
    if (requestId == -1) {
        stop();
        std::lock_guard<std::recursive_mutex> lock(resultMutex);
        connectResult.reset();
        return;
    }
    boost::shared_ptr<RPCConnection> conn = getConnection();
    if (conn) {
        conn->unsubscribe(requestId);
    }
}

// ------------------------------------------------------- connection requests

long long emitRequest(boost::shared_ptr<NetConnection> connection, const std::string& method,
                      const bson::BSONObj& params, bool isSub, const CallbackFunc& callback) {
    boost::shared_ptr<RPCConnection> rpc = boost::dynamic_pointer_cast<RPCConnection>(connection);
    if (rpc) {
        rpc->emitRequest(method, params, isSub, callback, 0);
    }
    return -1;
}

// -------------------------------------------------------------- reconnection
//
// The subscriptions and timers hold the client weakly: a client its owner has
// let go ends its reconnection chain instead of keeping itself alive.

namespace {

using boost::asio::ip::tcp;
typedef boost::weak_ptr<RPCClient> WeakClient;

bool hostEndpoint(const std::string& host, unsigned int port, tcp::endpoint& endpoint,
                  boost::system::error_code& ec) {
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, ec);
    if (ec) {
        return false;
    }
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port & 0xFFFFu));
    return true;
}

bson::BSONObj connectParams() {
    bson::BSONObjBuilder b;
    b.append("success", true);
    return b.obj();
}

std::string errorJson(const bson::BSONObj& error) {
    return error.jsonString();
}

template <typename Handler>
DeadlineTimerPtr armTimer(const boost::shared_ptr<RPCClient>& client, int seconds,
                          Handler handler) {
    RPCClient::StrandPtr strand = client->getStrand();
    DeadlineTimerPtr timer = boost::make_shared<boost::asio::deadline_timer>(strand->context());
    timer->expires_from_now(boost::posix_time::seconds(seconds));
    timer->async_wait(boost::asio::bind_executor(
        *strand, [timer, handler](const boost::system::error_code& ec) { handler(timer, ec); }));
    return timer;
}

}  // namespace

void async_reconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                     const bson::BSONObj& result, const bson::BSONObj& error, const bool& first,
                     const CallbackFunc& callback, int interval) {
    if (!client) {
        return;
    }
    const bool failed = hasDocument(error);
    if (failed) {
        QZ_LOG_INFO("[net] {0} {1} connect error {2}", name, client->remoteAddress(),
                    errorJson(error));
    } else {
        QZ_LOG_INFO("[net] {0} {1} connected", name, client->remoteAddress());
    }
    if (callback) {
        callback(result, error, first);
    }
    if (!failed) {
        return;
    }
    WeakClient weak = client;
    armTimer(client, interval,
             [weak, name, callback, interval](DeadlineTimerPtr timer,
                                              const boost::system::error_code& ec) {
                 boost::shared_ptr<RPCClient> c = weak.lock();
                 if (c) {
                     doReconnect(c, name, timer, callback, interval, ec);
                 }
             });
}

void doReconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                 DeadlineTimerPtr /*timer*/, const CallbackFunc& callback, int interval,
                 const boost::system::error_code& ec) {
    if (ec || !client) {
        return;
    }
    WeakClient weak = client;
    client->emitSubscribe(CONNECT_FUNC, connectParams(),
                          [weak, name, callback, interval](const bson::BSONObj& r,
                                                           const bson::BSONObj& e, const bool& f) {
                              boost::shared_ptr<RPCClient> c = weak.lock();
                              if (c) {
                                  async_reconnect(c, name, r, e, f, callback, interval);
                              }
                          });
}

void test_with_reconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                         const TimesCallbackFunc& callback, unsigned int interval,
                         unsigned int& budget) {
    if (!client || !verifyRetryTimes(budget) || !verifyRetryInterval(interval)) {
        return;
    }
    WeakClient weak = client;
    // The budget of this subscription; only its callback touches it, on the
    // client's strand.
    boost::shared_ptr<unsigned int> left = boost::make_shared<unsigned int>(budget);
    client->emitSubscribe(CONNECT_FUNC, connectParams(),
                          [weak, name, callback, interval, left](
                              const bson::BSONObj& r, const bson::BSONObj& e, const bool& f) {
                              boost::shared_ptr<RPCClient> c = weak.lock();
                              if (c) {
                                  async_reconnect_with_times(c, name, r, e, f, callback, interval,
                                                             *left);
                              }
                          });
}

bool async_reconnect_with_times(boost::shared_ptr<RPCClient> client, const std::string& name,
                                const bson::BSONObj& result, const bson::BSONObj& error,
                                const bool& first, const TimesCallbackFunc& callback,
                                unsigned int interval, unsigned int& budget) {
    if (!client) {
        return true;
    }
    const bool failed = hasDocument(error);
    if (failed) {
        QZ_LOG_INFO("[net] {0}({1}) connect error {2}", name, client->remoteAddress(),
                    errorJson(error));
    } else {
        QZ_LOG_INFO("[net] {0}({1}) connected", name, client->remoteAddress());
    }
    if (callback) {
        callback(result, error, first);
    }
    if (failed && verifyRetryTimes(budget) && verifyRetryInterval(interval)) {
        --budget;
        const unsigned int next = budget;
        WeakClient weak = client;
        armTimer(client, static_cast<int>(interval),
                 [weak, name, callback, interval, next](DeadlineTimerPtr timer,
                                                        const boost::system::error_code& ec) {
                     boost::shared_ptr<RPCClient> c = weak.lock();
                     if (c) {
                         unsigned int left = next;
                         doReconnect_with_times(c, name, timer, callback, interval, left, ec);
                     }
                 });
    }
    return true;
}

void doReconnect_with_times(boost::shared_ptr<RPCClient> client, const std::string& name,
                            DeadlineTimerPtr /*timer*/, const TimesCallbackFunc& callback,
                            unsigned int interval, unsigned int& budget,
                            const boost::system::error_code& ec) {
    if (ec) {
        return;
    }
    test_with_reconnect(client, name, callback, interval, budget);
}

void async_reconnect_by_monitor(boost::shared_ptr<RPCClient> client, const std::string& name,
                                const boost::asio::ip::tcp::endpoint& monitor,
                                const bson::BSONObj& result, const bson::BSONObj& error,
                                const bool& first, const CallbackFunc& callback, int interval) {
    if (!client) {
        return;
    }
    const bool failed = hasDocument(error);
    if (failed) {
        QZ_LOG_INFO("[net] {0}({1}) connect error {2}", name, client->remoteAddress(),
                    errorJson(error));
    } else {
        QZ_LOG_INFO("[net] {0}({1}) connected", name, client->remoteAddress());
    }
    if (callback) {
        callback(result, error, first);
    }
    if (!failed) {
        return;
    }
    WeakClient weak = client;
    armTimer(client, interval,
             [weak, name, callback, interval, monitor](DeadlineTimerPtr timer,
                                                       const boost::system::error_code& ec) {
                 boost::shared_ptr<RPCClient> c = weak.lock();
                 if (c) {
                     doReconnectByMonitor(c, name, callback, interval, monitor, timer, ec);
                 }
             });
}

namespace {

void subscribeByMonitor(const boost::shared_ptr<RPCClient>& client, const std::string& name,
                        const tcp::endpoint& monitor, const CallbackFunc& callback, int interval) {
    WeakClient weak = client;
    client->emitSubscribe(CONNECT_FUNC, connectParams(),
                          [weak, name, monitor, callback, interval](
                              const bson::BSONObj& r, const bson::BSONObj& e, const bool& f) {
                              boost::shared_ptr<RPCClient> c = weak.lock();
                              if (c) {
                                  async_reconnect_by_monitor(c, name, monitor, r, e, f, callback,
                                                             interval);
                              }
                          });
}

std::string addressText(const boost::asio::ip::address& address) {
    // to_string writes an IPv6 scope as "%scope".
    return address.to_string();
}

}  // namespace

void doReconnectByMonitor(boost::shared_ptr<RPCClient> client, const std::string& name,
                          const CallbackFunc& callback, int interval,
                          const boost::asio::ip::tcp::endpoint& monitor, DeadlineTimerPtr /*timer*/,
                          const boost::system::error_code& ec) {
    if (ec || !client) {
        return;
    }
    try {
        const std::pair<std::string, unsigned int> address =
            getAddressFromMonitor(addressText(monitor.address()), monitor.port(), name);
        client->setAddress(address.first + ":" + std::to_string(address.second));
    } catch (const bson::BSONObj& error) {
        QZ_LOG_ERROR("[net] {0} monitor error {1}", name, errorJson(error));
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] {0} monitor error {1}", name, e.what());
    }
    subscribeByMonitor(client, name, monitor, callback, interval);
}

boost::shared_ptr<RPCClient> async_start_client(
    const std::string& section, const boost::shared_ptr<utils::Configuration>& configuration,
    boost::asio::io_service& ioService, const CallbackFunc& callback, int interval) {
    boost::shared_ptr<RPCClient> client;
    if (!configuration) {
        return client;
    }
    if (configuration->readInt(section, "use_local", 0) == 1) {
        const std::string ip = configuration->read(section, "ip");
        const int port = configuration->readInt(section, "port", 60000);
        if (ip.empty()) {
            return client;
        }
        client = boost::make_shared<RPCClient>(ioService, ip, static_cast<unsigned>(port));
        WeakClient weak = client;
        client->emitSubscribe(CONNECT_FUNC, connectParams(),
                              [weak, section, callback, interval](
                                  const bson::BSONObj& r, const bson::BSONObj& e, const bool& f) {
                                  boost::shared_ptr<RPCClient> c = weak.lock();
                                  if (c) {
                                      async_reconnect(c, section, r, e, f, callback, interval);
                                  }
                              });
        return client;
    }
    const std::string monitorIp = configuration->read("monitor", "ip");
    const int monitorPort = configuration->readInt("monitor", "port", 60000);
    if (monitorIp.empty()) {
        return client;
    }
    tcp::endpoint monitor;
    boost::system::error_code ec;
    if (!hostEndpoint(monitorIp, static_cast<unsigned int>(monitorPort), monitor, ec)) {
        throw boost::system::system_error(ec);
    }
    const std::pair<std::string, unsigned int> address =
        getAddressFromMonitor(monitorIp, static_cast<unsigned int>(monitorPort), section);
    client = boost::make_shared<RPCClient>(ioService, address.first, address.second);
    subscribeByMonitor(client, section, monitor, callback, interval);
    return client;
}

}  // namespace net
