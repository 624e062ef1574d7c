#include "libs/base/src/net/RPCServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetErrorText.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCEngine.h"
#include "utils/commonFunc.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace net {

namespace {

// Records per log answer; the rest stay queued for the next request.
const int kMaxLogRecords = 1000;

std::string addressText(const std::string& host, unsigned short port) {
    return host + ":" + std::to_string(port);
}

}  // namespace

RPCServer::RPCServer(boost::asio::io_service& ioService, const std::string& host,
                     unsigned short port, const FuncTableByName& funcTable)
    : NetServer(ioService, host, port, true, false) {
    config.address = addressText(host, port);
    setFuncTable(funcTable);
}

RPCServer::RPCServer(boost::asio::io_service& ioService, const std::string& host,
                     unsigned short& port, bool isAutoBind, const FuncTableByName& funcTable)
    : NetServer(ioService, host, port, !isAutoBind, isAutoBind) {
    if (isAutoBind) {
        port = getPort();
    }
    config.address = addressText(host, port);
    setFuncTable(funcTable);
}

RPCServer::~RPCServer() = default;

std::string RPCServer::getPassword() {
    return config.sslPassword;
}

void RPCServer::onPackageReceived(const NetPackageHeader&, const unsigned char*, const size_t&,
                                  ConnectionPtr) {}

namespace {

// One loading step of the TLS set-up. A failure throws system_error with the
// step's name as its text's beginning and the file, its setting and the cause
// (missing, unreadable, not PEM, wrong pass phrase...) after it.
template <typename Load>
void loadTlsFile(const char* step, const char* key, const std::string& path, Load load) {
    boost::system::error_code ec;
    load(ec);
    if (!ec) {
        return;
    }
    std::string cause = ec.message();
    if (path.empty()) {
        cause = "no file given";
    } else if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        std::fclose(file);
    } else {
        cause = std::strerror(errno);
    }
    const std::string text = "cannot load \"" + path + "\" (" + key + "): " + cause;
    QZ_LOG_ERROR("[net] {0}: {1}", step, text);
    throw boost::system::system_error(withText(ec, text), step);
}

}  // namespace

void RPCServer::initSsl() {
    if (sslContext) {
        return;
    }
    namespace ssl = boost::asio::ssl;
    boost::shared_ptr<ssl::context> context =
        boost::make_shared<ssl::context>(ssl::context::sslv23);
    context->set_options(ssl::context::default_workarounds | ssl::context::single_dh_use |
                         ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                         ssl::context::no_tlsv1_1);
    boost::weak_ptr<NetServer> weak = shared_from_this();
    context->set_password_callback(
        [weak](std::size_t, ssl::context::password_purpose) -> std::string {
            boost::shared_ptr<NetServer> self = weak.lock();
            return self ? static_cast<RPCServer*>(self.get())->getPassword() : std::string();
        });
    // Throws system_error named after the step, its text naming the file; the
    // context is kept only once it is complete, so a later start tries again
    // with corrected files.
    loadTlsFile("use_certificate_chain_file", "crtPath", config.crtPath,
                [&](boost::system::error_code& ec) {
                    context->use_certificate_chain_file(config.crtPath, ec);
                });
    loadTlsFile("use_private_key_file", "serverKeyPath", config.serverKeyPath,
                [&](boost::system::error_code& ec) {
                    context->use_private_key_file(config.serverKeyPath, ssl::context::pem, ec);
                });
    loadTlsFile(
        "use_tmp_dh_file", "tempDhPath", config.tempDhPath,
        [&](boost::system::error_code& ec) { context->use_tmp_dh_file(config.tempDhPath, ec); });
    sslContext = context;
}

bool RPCServer::start(bool retry) {
    if (config.isUseSSL) {
        initSsl();
    }
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(config.address, host, port);
    {
        std::lock_guard<std::mutex> lock(m_acceptorMutex);
        m_address = host;
        m_port = port;
        // A server bound at construction and stopped since binds again on start.
        if (m_freePort && !m_acceptor.is_open()) {
            m_freePort = false;
        }
    }
    m_stopped.store(false);
    const bool result = NetServer::start(retry);
    if (port == 0 && getPort() != 0) {
        // The system chose the port: say which.
        config.address = addressText(host, getPort());
    }
    return result;
}

bool RPCServer::stop() {
    return NetServer::stop();
}

NetServer::ConnectionPtr RPCServer::createConnection() {
    if (config.isUseSSL && !sslContext) {
        // TLS switched on after start: no context to hand-shake with.
        QZ_LOG_ERROR("[net] rpc server {0} has no TLS context, not accepting", config.address);
        return ConnectionPtr();
    }
    boost::shared_ptr<Strand> netStrand = boost::make_shared<Strand>(m_ioService);
    boost::shared_ptr<NetSocket> socket;
    if (config.isUseSSL) {
        socket = NetSocket::makeSslSocket(netStrand, sslContext);
    } else {
        socket = NetSocket::makeComonSocket(netStrand);
    }
    boost::shared_ptr<Strand> processStrand;
    if (engine) {
        processStrand = boost::make_shared<Strand>(engine->getNextProcessService());
    }
    boost::shared_ptr<RPCConnection> connection =
        boost::make_shared<RPCConnection>(netStrand, processStrand, socket);
    connection->setTimeout(config.timeoutSecond);
    connection->setPackageDir(config.packageDir);
    connection->setDumpPackage(!config.packageDir.empty());
    // The connection holds the server weakly, through its processor base.
    boost::shared_ptr<NetServer> self = shared_from_this();
    connection->setRequestProcessor(boost::shared_ptr<RPCRequestProcessor>(
        self, static_cast<RPCRequestProcessor*>(static_cast<RPCServer*>(self.get()))));
    return connection;
}

void RPCServer::onAccept(ConnectionPtr connection) {
    if (!config.isUseSSL) {
        NetServer::onAccept(connection);
        return;
    }
    SSLSocket* tls = dynamic_cast<SSLSocket*>(connection->getSocketPtr().get());
    if (!tls) {
        return;
    }
    if (config.timeoutSecond > 0) {
        tls->setHandshakeTimeout(std::chrono::seconds(config.timeoutSecond));
    }
    boost::shared_ptr<RPCServer> self = boost::static_pointer_cast<RPCServer>(shared_from_this());
    tls->serviceDoAfterConnect([self, connection](const boost::system::error_code& error) {
        self->onHandleShake(error, connection);
    });
}

void RPCServer::onHandleShake(const boost::system::error_code& error, ConnectionPtr connection) {
    if (error || isStopped()) {
        connection->close();
        return;
    }
    addConnection(connection);
    connection->start();
}

void RPCServer::onConnectionMade(ConnectionPtr connection) {
    onRequest(std::string("onConnected"), bson::BSONObj(), 0, connection);
    if (config.timeoutSecond > 0) {
        connection->timeoutCheck(boost::system::error_code());
    }
}

void RPCServer::onConnectionError(const boost::system::error_code& error,
                                  ConnectionPtr connection) {
    bson::BSONObjBuilder b;
    b.append("error", error.message());
    onRequest(std::string("onError"), b.obj(), 0, connection);
}

void RPCServer::onRequest(const std::string& method, const bson::BSONObj& params,
                          long long requestId, const boost::shared_ptr<NetConnection>& connection) {
    onRequest(utils::hash(method), params, requestId, connection);
}

void RPCServer::onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                          const boost::shared_ptr<NetConnection>& connection) {
    boost::shared_ptr<Strand> strand = connection ? connection->getDispatchStrand() : nullptr;
    if (!strand) {
        doRequest(key, params, requestId, connection);
        return;
    }
    boost::shared_ptr<RPCServer> self = boost::static_pointer_cast<RPCServer>(shared_from_this());
    bson::BSONObj owned = params.getOwned();
    boost::asio::post(*strand, [self, key, owned, requestId, connection]() {
        self->doRequest(key, owned, requestId, connection);
    });
}

void RPCServer::doRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                          const ConnectionPtr& connection) {
    try {
        RPCRequestProcessor::onRequest(key, params, requestId, connection);
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] request {0} of {1} failed: {2}", requestId, peerAddress(connection),
                     e.what());
    } catch (...) {
        QZ_LOG_ERROR("[net] request {0} of {1} failed", requestId, peerAddress(connection));
    }
}

void RPCServer::onLogRequest(const long long& requestId,
                             boost::shared_ptr<NetConnection> connection) {
    if (!engine) {
        return;
    }
    std::vector<boost::shared_ptr<CLogInfo>> infos;
    engine->getLogInfos(infos, kMaxLogRecords);
    bson::BSONObjBuilder b;
    bson::BSONArrayBuilder logs(b.subarrayStart("logs"));
    for (const boost::shared_ptr<CLogInfo>& info : infos) {
        if (!info) {
            continue;
        }
        bson::BSONObjBuilder record(logs.subobjStart());
        info->appendElements(record);
        record.done();
    }
    logs.done();
    sendBsonData(b.obj(), requestId, connection, PACKAGE_LOG_RECORDS, COMPRESS_LZMA);
}

bool RPCServer::sendData(const bson::BSONObj& result, long long requestId,
                         const ConnectionPtr& connection, int status, unsigned char compressCode) {
    bson::BSONObjBuilder b;
    b.append("status", status);
    b.append("params", result);
    return sendBsonData(b.obj(), requestId, connection, PACKAGE_RPC, compressCode);
}

bool RPCServer::sendData(const bson::BSONObj& result, long long requestId,
                         const ConnectionPtr& connection, bool marker, int status,
                         unsigned char compressCode) {
    bson::BSONObjBuilder b;
    b.append("status", status);
    b.append("params", result);
    b.append("marker", marker ? 1 : 0);
    return sendBsonData(b.obj(), requestId, connection, PACKAGE_RPC, compressCode);
}

bool RPCServer::sendPushData(const bson::BSONObj& document, int type,
                             const ConnectionPtr& connection, unsigned char compressCode) {
    bson::BSONObjBuilder b;
    b.append("status", 0);
    b.append("params", document);
    return sendBsonData(b.obj(), 0, connection, type, compressCode);
}

void RPCServer::sendPushData(const bson::BSONObj& document, int type) {
    std::vector<unsigned char> bytes;
    makeBsonPack(document, 0, type, bytes, COMPRESS_ZLIB, 0);
    sendToAll(bytes);
}

bool RPCServer::sendNotification(const bson::BSONObj& document, const std::string& method,
                                 const ConnectionPtr& connection, unsigned char compressCode) {
    bson::BSONObjBuilder b;
    b.append("method", method);
    b.append("params", document);
    return sendBsonData(b.obj(), 0, connection, PACKAGE_PUSH, compressCode);
}

void RPCServer::sendNotification(const bson::BSONObj& document, const std::string& method) {
    bson::BSONObjBuilder b;
    b.append("method", method);
    b.append("params", document);
    std::vector<unsigned char> bytes;
    makeBsonPack(b.obj(), 0, PACKAGE_PUSH, bytes, COMPRESS_ZLIB, 0);
    sendToAll(bytes);
}

void RPCServer::sendToAll(ByteArray& bytes) {
    // Queued from the caller's thread, like the single-connection forms, so a
    // message for all and one for a single connection keep the caller's order.
    const int length = static_cast<int>(bytes.size());
    for (const ConnectionPtr& connection : getAllConnections()) {
        if (connection) {
            connection->sendData(bytes, length, true);
        }
    }
}

}  // namespace net
