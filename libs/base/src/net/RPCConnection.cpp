#include "libs/base/src/net/RPCConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <exception>
#include <memory>
#include <thread>

#include <mongo/bson/bson_validate.h>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCEngine.h"
#include "libs/base/src/net/RPCRequestProcessor.h"
#include "utils/QZError.h"
#include "utils/commonFunc.h"
#include "utils/qzLog.h"
#include "utils/stream.h"

namespace net {

namespace {

constexpr int kNotConnectedError = 200000;
constexpr long long kConnectId = -1;
constexpr long long kDisconnectId = -2;
// "seq" of an unsubscription is an int32 up to this magnitude.
constexpr long long kSeqInt32Limit = 1073741822;
// Highest package type an LZMA frame may carry.
constexpr unsigned short kLzmaMaxType = 23;
// Answer of requests still pending when the connection is closed locally.
constexpr int kClosedError = 103;  // ECONNABORTED

boost::system::error_code systemError(int code) {
    return boost::system::error_code(code, boost::system::system_category());
}

// The payload as a document: the whole payload must be exactly one valid
// document, so nothing is ever read past the frame.
bson::BSONObj readDocument(const unsigned char* data, size_t length) {
    const char* p = reinterpret_cast<const char*>(data);
    if (data == nullptr || length < 5) {
        throw std::runtime_error("document too short");
    }
    if (!mongo::validateBSON(p, length).isOK()) {
        throw std::runtime_error("malformed document");
    }
    bson::BSONObj document(p);
    if (static_cast<size_t>(document.objsize()) != length) {
        throw std::runtime_error("document size does not match the frame");
    }
    return document;
}

// "params" of a reply or request: the empty document when absent.
bson::BSONObj paramsOf(const bson::BSONObj& document) {
    const bson::BSONElement params = document["params"];
    if (params.eoo()) {
        return bson::BSONObj();
    }
    return params.Obj();
}

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool decompressErrorClosesConnection() {
    RPCEngine* engine = utils::CSingletonT<RPCEngine>::instance();
    return engine != nullptr && engine->config.isDisConnectWhenDeCompressError;
}

bool decompressReuse() {
    RPCEngine* engine = utils::CSingletonT<RPCEngine>::instance();
    return engine != nullptr && engine->config.isDecompressReuse;
}

// One reusable decompressor per thread, so two network threads never share one.
utils::DecompressZlib& threadZlib() {
    thread_local std::unique_ptr<utils::DecompressZlib> inflater;
    if (!inflater) {
        inflater.reset(new utils::DecompressZlib());
    }
    return *inflater;
}

utils::DecompressZstd& threadZstd() {
    thread_local std::unique_ptr<utils::DecompressZstd> decoder;
    if (!decoder) {
        decoder.reset(new utils::DecompressZstd());
    }
    return *decoder;
}

}  // namespace

RPCConnection::RPCConnection(StrandPtr netStrand_, StrandPtr dispatchStrand_,
                             boost::shared_ptr<NetSocket> socket_)
    : NetConnection(std::move(netStrand_), std::move(dispatchStrand_), std::move(socket_)),
      m_connectHash(utils::hash(CONNECT_FUNC)),
      m_disconnectHash(utils::hash(DISCONNECT_FUNC)) {
    m_pending.max_load_factor(1.0f);
    m_pending.rehash(11);
    setTimeout(600);
    setKeepAliveInterval(5);
}

RPCConnection::~RPCConnection() {
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    if (m_dumpFd >= 0) {
        ::close(m_dumpFd);
        m_dumpFd = -1;
    }
}

// ---------------------------------------------------------------- requests

long long RPCConnection::nextId(const std::string& method) {
    const uint64_t h = utils::hash(method);
    if (h == m_connectHash) {
        return kConnectId;
    }
    if (h == m_disconnectHash) {
        return kDisconnectId;
    }
    return ++m_requestId;
}

void RPCConnection::file(long long id, const boost::shared_ptr<IResult>& result) {
    boost::weak_ptr<RPCConnection> weakSelf;
    try {
        weakSelf = boost::static_pointer_cast<RPCConnection>(shared_from_this());
    } catch (const std::exception&) {
        // Not owned by a shared pointer: the time-out cannot reach back here.
    }
    const IResult* identity = result.get();
    result->setExpireHandler([weakSelf, id, identity] {
        boost::shared_ptr<RPCConnection> self = weakSelf.lock();
        if (self) {
            self->expire(id, identity);
        }
    });
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending[id] = result;
    result->startTimer();
}

void RPCConnection::expire(long long id, const IResult* result) {
    boost::shared_ptr<IResult> removed;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        const auto it = m_pending.find(id);
        // A subscription stays: its later pushes still belong to the caller.
        if (it == m_pending.end() || it->second.get() != result || !it->second ||
            it->second->isSub()) {
            return;
        }
        removed = it->second;
        m_pending.erase(it);
    }
    QZ_LOG_WARN("[net] connection ({0}, {1}) request {2} timed out", localAddress(), peerAddress(),
                id);
}

void RPCConnection::notSent(long long id, const boost::shared_ptr<IResult>& result) {
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        const auto it = m_pending.find(id);
        if (it != m_pending.end() && it->second == result) {
            m_pending.erase(it);
        }
    }
    boost::asio::post(*netStrand, [result] {
        result->giveAnswer(ANSWER_ERROR, utils::QZError::makeErrorBson(kNotConnectedError));
    });
}

long long RPCConnection::fileAndSend(const std::string& method,
                                     const boost::shared_ptr<IResult>& result,
                                     const std::function<bool(long long id)>& send) {
    const long long id = nextId(method);
    if (result) {
        file(id, result);
    }
    bool sent = false;
    try {
        sent = send(id);
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] connection ({0}, {1}) request {2} not sent: {3}", localAddress(),
                     peerAddress(), method, e.what());
    }
    if (!sent && result) {
        notSent(id, result);
    }
    return id;
}

long long RPCConnection::request(const std::string& method, const bson::BSONObj& params,
                                 boost::shared_ptr<IResult> result, unsigned char code) {
    return fileAndSend(method, result,
                       [&](long long id) { return dispatchRequest(method, params, id, code); });
}

long long RPCConnection::request(const std::string& method, NetPackageAlloc& alloc,
                                 boost::shared_ptr<IResult> result, unsigned char code) {
    return fileAndSend(method, result,
                       [&](long long id) { return dispatchRequest(method, alloc, id, code); });
}

long long RPCConnection::emitRequest(const std::string& method, const bson::BSONObj& params,
                                     bool isSub, const CallbackFunc& callback, unsigned char code) {
    boost::shared_ptr<IResult> result = boost::make_shared<IoserviceResult>(
        dispatchStrand, isSub, REQUEST_TIMEOUT_SECONDS, false, callback);
    return request(method, params, result, code);
}

long long RPCConnection::emitRequest(const std::string& method, NetPackageAlloc& alloc, bool isSub,
                                     const CallbackFunc& callback, unsigned char code) {
    boost::shared_ptr<IResult> result = boost::make_shared<IoserviceResult>(
        dispatchStrand, isSub, REQUEST_TIMEOUT_SECONDS, false, callback);
    return request(method, alloc, result, code);
}

// ---------------------------------------------------------------- StreamResult

StreamResult::StreamResult(StrandPtr strand, int timeoutSecond)
    : IoserviceResult(std::move(strand), false, timeoutSecond, true, CallbackFunc()) {}

void StreamResult::giveAnswer(AnswerStatus status, const bson::BSONObj& document) {
    {
        std::lock_guard<std::mutex> lock(m_partsMutex);
        if (!m_bComplete) {
            bool more = false;
            if (status == ANSWER_SUCCESS) {
                // The connection has written a marker's verdict into "last" already.
                const bson::BSONElement last = document["last"];
                more = !last.eoo() && !(last.type() == bson::Bool && last.boolean());
                m_parts.push_back(document.getOwned());
            }
            if (more) {
                // The caller sleeps on; the connection restarts the time-out.
                return;
            }
            m_bComplete = true;
        }
    }
    IoserviceResult::giveAnswer(status, document);
}

void StreamResult::expectMore() {
    {
        std::lock_guard<std::mutex> lock(m_partsMutex);
        if (m_bComplete) {
            // A failure marked as a part ended the request: nothing more to wait for.
            return;
        }
    }
    IoserviceResult::expectMore();
}

std::vector<bson::BSONObj> StreamResult::takeParts() {
    std::vector<bson::BSONObj> parts;
    std::lock_guard<std::mutex> lock(m_partsMutex);
    parts.swap(m_parts);
    return parts;
}

namespace {

boost::shared_ptr<IResult> blockingResult(const RPCConnection::StrandPtr& strand, bool isSub) {
    if (isSub) {
        return boost::make_shared<IoserviceResult>(
            strand, true, RPCConnection::REQUEST_TIMEOUT_SECONDS, true, CallbackFunc());
    }
    return boost::make_shared<StreamResult>(strand, RPCConnection::REQUEST_TIMEOUT_SECONDS);
}

bson::BSONObj waitAndTake(const boost::shared_ptr<IResult>& result) {
    result->waitForComplete();
    bson::BSONObj error;
    bson::BSONObj answer = result->takeAnswer(&error);
    if (error.objsize() > 5) {
        throw error;
    }
    return answer;
}

}  // namespace

bson::BSONObj RPCConnection::request(const std::string& method, const bson::BSONObj& params,
                                     bool isSub, long long* id, unsigned char code) {
    boost::shared_ptr<IResult> result = blockingResult(dispatchStrand, isSub);
    const long long requestId = request(method, params, result, code);
    if (id != nullptr) {
        *id = requestId;
    }
    return waitAndTake(result);
}

bson::BSONObj RPCConnection::request(const std::string& method, NetPackageAlloc& alloc, bool isSub,
                                     long long* id, unsigned char code) {
    boost::shared_ptr<IResult> result = blockingResult(dispatchStrand, isSub);
    const long long requestId = request(method, alloc, result, code);
    if (id != nullptr) {
        *id = requestId;
    }
    return waitAndTake(result);
}

bson::BSONObj RPCConnection::safeRequest(const std::string& method, const bson::BSONObj& params,
                                         bool isSub, int sleepSeconds, long long* id,
                                         unsigned char code) {
    for (;;) {
        try {
            return request(method, params, isSub, id, code);
        } catch (const bson::BSONObj& error) {
            if (!isNetError(error)) {
                throw;
            }
        }
        // Never spin on a dead connection, even when asked for no pause.
        if (sleepSeconds > 0) {
            std::this_thread::sleep_for(std::chrono::seconds(sleepSeconds));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

bool RPCConnection::dispatchRequest(const std::string& method, const bson::BSONObj& params,
                                    const long long& id, unsigned char code) {
    if (id == kConnectId) {
        return false;
    }
    if (id == kDisconnectId) {
        boost::shared_ptr<RPCConnection> self =
            boost::static_pointer_cast<RPCConnection>(shared_from_this());
        boost::asio::post(*netStrand, [self] {
            self->doRPCPack(0, kDisconnectId, bson::BSONObj(), RESPONSE_COMPLETE);
        });
        return false;
    }
    return sendData(method, params, id, code);
}

bool RPCConnection::dispatchRequest(const std::string& method, NetPackageAlloc& alloc,
                                    const long long& id, unsigned char code) {
    if (id == kConnectId || id == kDisconnectId) {
        return dispatchRequest(method, bson::BSONObj(), id, code);
    }
    boost::shared_ptr<NetConnection> self = shared_from_this();
    ByteArray& bytes = alloc.makeRequest(id, PACKAGE_RPC, self, code, true);
    return NetConnection::sendData(bytes, static_cast<int>(bytes.size()), true);
}

bool RPCConnection::sendData(const std::string& method, const bson::BSONObj& params, long long id,
                             unsigned char code) {
    bson::BSONObjBuilder builder;
    builder.append("params", params);
    builder.append("func", method);
    boost::shared_ptr<NetConnection> self;
    try {
        self = shared_from_this();
    } catch (const std::exception&) {
        return false;
    }
    return sendBsonData(builder.obj(), id, self, PACKAGE_RPC, code);
}

void RPCConnection::unsubscribe(long long id) {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return;
    }
    if (it->second) {
        it->second->killTimer();
    }
    m_pending.erase(it);
}

void RPCConnection::unsubscribe(const std::string& method, long long id) {
    const long long fresh = ++m_requestId;
    unsubscribe(id);
    bson::BSONObjBuilder params;
    if (id >= -kSeqInt32Limit && id <= kSeqInt32Limit) {
        params.append("seq", static_cast<int>(id));
    } else {
        params.append("seq", id);
    }
    sendData(method, params.obj(), fresh, 0);
}

// ---------------------------------------------------------------- receiving

void RPCConnection::onDataReceived(const ByteArray& bytes, size_t length) {
    length = std::min(length, bytes.size());
    if (length > 0 && m_bDump.load()) {
        dumpChunk(bytes, length);
    }
    NetPackageParser& parser = getParser();
    parser.feedData(bytes, length);
    for (;;) {
        NetPackageHeader header;
        unsigned char* data = nullptr;
        size_t dataLength = 0;
        bool lengthError = false;
        if (!parser.nextPackage(&header, &data, &dataLength, &lengthError)) {
            if (lengthError) {
                QZ_LOG_ERROR("[net] connection ({0}, {1}) package len error", localAddress(),
                             peerAddress());
                // Nothing behind a bad length can be cut into frames any more.
                closeForBadData("package len error");
            }
            return;
        }
        if (header.version == 0) {
            setCrcMode(1);
        } else if (header.crcFlag) {
            if (dataLength < static_cast<size_t>(NET_CRC_SIZE)) {
                QZ_LOG_ERROR("[net] connection ({0}, {1}) crc check error, crc not equal",
                             localAddress(), peerAddress());
                closeForBadData("short crc");
                return;
            }
            dataLength -= NET_CRC_SIZE;
            const uint32_t expected = bigEndian32(data + dataLength);
            if (utils::generateCRC(data, static_cast<int>(dataLength)) != expected) {
                QZ_LOG_ERROR("[net] connection ({0}, {1}) crc check error, crc not equal",
                             localAddress(), peerAddress());
                closeForBadData("crc");
                return;
            }
        }
        bool decompressError = false;
        // One unreadable frame must not hold up the frames buffered behind it.
        try {
            onPackageReceived(header, data, dataLength, decompressError);
        } catch (const std::exception& e) {
            QZ_LOG_ERROR("[net][recv] {0}", e.what());
        } catch (...) {
            QZ_LOG_ERROR("[net][recv]unknown error");
        }
        if (decompressError && decompressErrorClosesConnection()) {
            QZ_LOG_ERROR("[net] connection ({0}, {1}) decompress error close connection",
                         localAddress(), peerAddress());
            closeForBadData("decompress");
            return;
        }
    }
}

void RPCConnection::closeForBadData(const char* /*what*/) {
    // The rest of the stream cannot be trusted: drop it, fail the pending
    // requests and tell the owner, as for a lost connection.
    getParser().reset();
    try {
        closeWithError(NET_PACKAGE_DATA_ERROR);
    } catch (const std::exception&) {
        // Not owned by a shared pointer (a bare receive path): fail the
        // pending requests here.
        onConnectionError(systemError(NET_PACKAGE_DATA_ERROR));
    }
}

void RPCConnection::onPackageReceived(const NetPackageHeader& header, const unsigned char* data,
                                      const size_t& length, bool& decompressError) {
    ByteArray plain;
    const unsigned char* payload = data;
    size_t payloadLength = length;
    const unsigned char code = header.compressType & 7u;
    unsigned char* in = const_cast<unsigned char*>(data);
    switch (code) {
        case COMPRESS_ZLIB:
        case COMPRESS_ZLIB_REPLY: {
            if (code == COMPRESS_ZLIB_REPLY && getCompressType() != COMPRESS_ZLIB_REPLY) {
                setCompressType(COMPRESS_ZLIB_REPLY);
            }
            bool ok = length > 0;
            if (ok) {
                ok = decompressReuse() ? threadZlib().decompress(data, length, plain)
                                       : utils::zlibDecompress(in, length, plain, 0);
            }
            if (!ok || plain.empty()) {
                QZ_LOG_ERROR("[net] connection ({0}, {1}) onPackageReceived decompress error",
                             localAddress(), peerAddress());
                decompressError = true;
                return;
            }
            payload = plain.data();
            payloadLength = plain.size();
            break;
        }
        case COMPRESS_LZMA:
        case COMPRESS_LZMA_REPLY: {
            if (header.type > kLzmaMaxType) {
                qzStdLog(utils::LL_WARN,
                         "connection (%s, %s:%d) onPackageReceived net cmd error: %d",
                         localAddress().c_str(), peerIp().c_str(), static_cast<int>(peerPort()),
                         static_cast<int>(header.type));
                return;
            }
            if (code == COMPRESS_LZMA_REPLY && getCompressType() != COMPRESS_LZMA_REPLY) {
                setCompressType(COMPRESS_LZMA_REPLY);
            }
            const bool ok = length > 0 && utils::LzmaDecomp(in, length, plain, 0);
            if (!ok || plain.empty()) {
                QZ_LOG_ERROR("[net] connection ({0}, {1}) onPackageReceived decompress error",
                             localAddress(), peerAddress());
                decompressError = true;
                return;
            }
            payload = plain.data();
            payloadLength = plain.size();
            break;
        }
        case COMPRESS_ZSTD:
        case COMPRESS_ZSTD_REPLY: {
            if (code == COMPRESS_ZSTD_REPLY && getCompressType() != COMPRESS_ZSTD_REPLY) {
                setCompressType(COMPRESS_ZSTD_REPLY);
            }
            std::string error;
            bool ok = length > 0;
            if (ok) {
                if (decompressReuse()) {
                    ok = threadZstd().decompress(data, length, plain);
                    if (!ok) {
                        error = "reusable decoder failed";
                    }
                } else {
                    ok = utils::zstdDecomp(in, length, plain, error, 0);
                }
            } else {
                error = "empty frame";
            }
            if (!ok || plain.empty()) {
                QZ_LOG_ERROR(
                    "[net] connection ({0}, {1}) onPackageReceived zstd decompress error {2}",
                    localAddress(), peerAddress(), error);
                decompressError = true;
                return;
            }
            payload = plain.data();
            payloadLength = plain.size();
            break;
        }
        default:
            break;
    }

    switch (header.type) {
        case PACKAGE_PING: {
            ByteArray pong = makePong(header.packageId, getCrcMode() == 2);
            NetConnection::sendData(pong, static_cast<int>(pong.size()), true);
            return;
        }
        case PACKAGE_RPC: {
            const bson::BSONObj document = readDocument(payload, payloadLength);
            if (document.hasField("status")) {
                handleReply(header, document);
            } else {
                handlePeerRequest(header, document);
            }
            return;
        }
        case PACKAGE_PUSH:
            handlePush(readDocument(payload, payloadLength));
            return;
        case PACKAGE_PONG:
            doDelayCheck(header.packageId);
            return;
        case PACKAGE_LOG_REQUEST: {
            boost::shared_ptr<RPCRequestProcessor> processor = getRequestProcessor();
            if (processor) {
                processor->onLogRequest(static_cast<long long>(header.packageId),
                                        shared_from_this());
            }
            return;
        }
        case PACKAGE_LOG_RECORDS:
            handleLogRecords(readDocument(payload, payloadLength));
            return;
        case PACKAGE_RAW: {
            RawDataHandler handler = rawDataHandler;
            if (handler) {
                const int n = static_cast<int>(std::min<size_t>(payloadLength, INT_MAX));
                handler(PACKAGE_RAW, reinterpret_cast<const char*>(payload), n);
            }
            return;
        }
        default: {
            PackageHandler handler = packageHandler;
            if (handler) {
                handler(header.type, readDocument(payload, payloadLength));
            } else {
                QZ_LOG_DEBUG("[net] connection ({0}, {1}) package type {2} dropped", localAddress(),
                             peerAddress(), static_cast<int>(header.type));
            }
            return;
        }
    }
}

void RPCConnection::handleReply(const NetPackageHeader& header, const bson::BSONObj& document) {
    const int status = document["status"].numberInt();
    bson::BSONObj params = paramsOf(document);
    if (status != 0) {
        bson::BSONObjBuilder error;
        error.append("error", params);
        params = error.obj();
    }
    // One rule for this layer and the clients above it, which see only "params":
    // "last" decides when the answer carries it (true ends the stream, any other
    // value does not); otherwise "marker" decides, and its verdict is written into
    // the delivered params as "last", so that no part of a marked stream reaches a
    // client as a complete answer of its own.
    NetResponseType kind = RESPONSE_COMPLETE;
    const bson::BSONElement marker = document["marker"];
    const bson::BSONElement last = status == 0 ? params["last"] : bson::BSONElement();
    if (!last.eoo()) {
        kind = last.type() == bson::Bool && last.boolean() ? RESPONSE_LAST : RESPONSE_MORE;
    } else if (!marker.eoo()) {
        const bool final = (marker.numberInt() & 1) != 0;
        kind = final ? RESPONSE_LAST : RESPONSE_MORE;
        if (status == 0) {
            bson::BSONObjBuilder marked;
            marked.appendElements(params);
            marked.append("last", final);
            params = marked.obj();
        }
    }
    doRPCPack(static_cast<unsigned int>(status), static_cast<long long>(header.packageId), params,
              kind);
}

void RPCConnection::handlePeerRequest(const NetPackageHeader& header,
                                      const bson::BSONObj& document) {
    boost::shared_ptr<RPCRequestProcessor> processor = getRequestProcessor();
    if (!processor) {
        return;
    }
    // Owned: the processor may run the request on another strand, after the
    // receive buffer has moved on.
    const bson::BSONObj params = paramsOf(document).getOwned();
    const long long id = static_cast<long long>(header.packageId);
    const bson::BSONElement func = document["func"];
    if (!func.eoo()) {
        processor->onRequest(func.String(), params, id, shared_from_this());
        return;
    }
    const bson::BSONElement ifunc = document["ifunc"];
    const int number = ifunc.isNumber() ? ifunc.numberInt() : INT_MIN;
    processor->onRequest(static_cast<uint64_t>(static_cast<int64_t>(number)), params, id,
                         shared_from_this());
}

void RPCConnection::handlePush(const bson::BSONObj& document) {
    NotifyHandler handler = notifyHandler;
    if (!handler) {
        QZ_LOG_DEBUG("[net] connection ({0}, {1}) push without handler dropped", localAddress(),
                     peerAddress());
        return;
    }
    const std::string method = document["method"].String();
    const bson::BSONElement element = document["params"];
    bson::BSONObj params;
    if (!element.eoo() && !element.isNull()) {
        params = element.Obj().getOwned();
    }
    boost::shared_ptr<RPCConnection> self =
        boost::static_pointer_cast<RPCConnection>(shared_from_this());
    boost::asio::post(*dispatchStrand,
                      [self, method, params] { self->doPushNotification(method, params); });
}

void RPCConnection::handleLogRecords(const bson::BSONObj& document) {
    const bson::BSONElement logs = document["logs"];
    if (logs.eoo() || !logs.isABSONObj()) {
        return;
    }
    std::vector<boost::shared_ptr<CLogInfo>> records;
    bson::BSONObjIterator it(logs.Obj());
    while (it.more()) {
        const bson::BSONElement item = it.next();
        if (!item.isABSONObj()) {
            continue;
        }
        boost::shared_ptr<CLogInfo> record = boost::make_shared<CLogInfo>();
        record->bsonValueFromObj(item.Obj());
        records.push_back(record);
    }
    boost::shared_ptr<RPCRequestProcessor> processor = getRequestProcessor();
    if (!records.empty() && processor) {
        processor->logRecordsSignal(records);
    }
}

void RPCConnection::doRPCPack(const unsigned int& status, long long id, const bson::BSONObj& params,
                              NetResponseType kind) {
    boost::shared_ptr<IResult> result;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        const auto it = m_pending.find(id);
        if (it != m_pending.end()) {
            result = it->second;
            if (!result || status == 1 || (!result->isSub() && kind != RESPONSE_MORE)) {
                m_pending.erase(it);
            }
        }
    }
    if (!result) {
        // Late (after a time-out or a close) or never asked for.
        QZ_LOG_WARN("[net] connection ({0}, {1}) reply for unknown request {2} dropped",
                    localAddress(), peerAddress(), id);
        return;
    }
    result->setMultiResponse(kind == RESPONSE_MORE || kind == RESPONSE_LAST);
    result->giveAnswer(static_cast<AnswerStatus>(static_cast<int>(status)), params);
    if (kind == RESPONSE_MORE && status != 1) {
        result->expectMore();
    }
}

void RPCConnection::doPushNotification(const std::string& method, const bson::BSONObj& params) {
    NotifyHandler handler = notifyHandler;
    if (!handler) {
        return;
    }
    // A push the handler cannot digest must not end the dispatch thread.
    try {
        handler(method, params);
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] push {0} handler error: {1}", method, e.what());
    } catch (const bson::BSONObj& e) {
        QZ_LOG_ERROR("[net] push {0} handler error: {1}", method, e.toString());
    } catch (...) {
        QZ_LOG_ERROR("[net] push {0} handler error: unknown exception", method);
    }
}

// ---------------------------------------------------------------- closing

std::vector<boost::shared_ptr<IResult>> RPCConnection::takePending(bool keepNegative) {
    std::vector<boost::shared_ptr<IResult>> taken;
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    taken.reserve(m_pending.size());
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second) {
            taken.push_back(it->second);
        }
        if (keepNegative && it->first < 0) {
            ++it;
        } else {
            it = m_pending.erase(it);
        }
    }
    return taken;
}

void RPCConnection::onConnectionError(const boost::system::error_code& error) {
    const std::vector<boost::shared_ptr<IResult>> pending = takePending(true);
    if (!pending.empty()) {
        const bson::BSONObj document = makeNetErrorObj(error);
        for (const boost::shared_ptr<IResult>& result : pending) {
            result->giveAnswer(ANSWER_ERROR, document);
        }
    }
    NetConnection::onConnectionError(error);
}

void RPCConnection::onDataSend(size_t /*length*/) {
    lastSend.store(static_cast<long long>(std::time(nullptr)));
}

void RPCConnection::doClose(bool byPeer) {
    if (byPeer) {
        // Closed from here: nobody else will answer what is still waiting. The
        // negative (pseudo-request) entries a lost connection keeps have been
        // answered then already and only leave.
        std::vector<boost::shared_ptr<IResult>> pending;
        {
            std::lock_guard<std::mutex> lock(m_pendingMutex);
            for (const auto& entry : m_pending) {
                if (entry.first >= 0 && entry.second) {
                    pending.push_back(entry.second);
                }
            }
            m_pending.clear();
        }
        if (!pending.empty()) {
            const bson::BSONObj document = makeNetErrorObj(systemError(kClosedError));
            for (const boost::shared_ptr<IResult>& result : pending) {
                result->giveAnswer(ANSWER_ERROR, document);
            }
        }
        packageHandler = PackageHandler();
        rawDataHandler = RawDataHandler();
    }
    NetConnection::doClose(byPeer);
}

// ---------------------------------------------------------------- settings

void RPCConnection::setRequestProcessor(const boost::weak_ptr<RPCRequestProcessor>& processor) {
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    m_processor = processor;
}

boost::shared_ptr<RPCRequestProcessor> RPCConnection::getRequestProcessor() const {
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    return m_processor.lock();
}

void RPCConnection::setPackageDir(const std::string& dir) {
    {
        std::lock_guard<std::mutex> lock(m_dumpMutex);
        m_packageDir = dir;
    }
    m_bDump.store(!dir.empty());
}

void RPCConnection::setDumpPackage(bool on) {
    m_bDump.store(on);
}

std::string RPCConnection::getPackageDir() const {
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    return m_packageDir;
}

std::string RPCConnection::getDumpFileName() const {
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    return m_dumpFileName;
}

void RPCConnection::dumpChunk(const ByteArray& bytes, size_t length) {
    const std::string local = localAddress();
    const std::string peer = peerAddress();
    std::lock_guard<std::mutex> lock(m_dumpMutex);
    if (!m_dumpOpened) {
        m_dumpOpened = true;
        // The dump holds every received byte (passwords included): keep it to
        // the owner of the process.
        if (::mkdir(m_packageDir.c_str(), 0700) != 0 && errno != EEXIST) {
            // Ignored: the open below fails and nothing is written.
        }
        std::string name = m_packageDir + "/_" + peer + "_" + local;
        std::replace(name.begin(), name.end(), ':', '_');
        m_dumpFileName = name;
        m_dumpFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QZ_LOG_WARN("[net] connection ({0}, {1}) dumps every received byte to {2}", local, peer,
                    name);
    }
    if (m_dumpFd < 0) {
        return;
    }
    const unsigned char* p = bytes.data();
    size_t left = length;
    while (left > 0) {
        const ssize_t n = ::write(m_dumpFd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------- inspection

size_t RPCConnection::pendingCount() {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending.size();
}

bool RPCConnection::isPending(long long id) {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending.find(id) != m_pending.end();
}

}  // namespace net
