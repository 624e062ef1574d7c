#include "libs/base/src/net/RPCCommon.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "utils/TimeTool.h"
#include "utils/convFunc.h"
#include "utils/qzLog.h"

namespace net {

const std::string CONNECT_FUNC = "connect";
const std::string DISCONNECT_FUNC = "disconnect";

int connectionCompressType(const boost::shared_ptr<NetConnection>& connection) {
    return connection ? static_cast<int>(connection->getCompressType()) : 0;
}

int connectionCrcMode(const boost::shared_ptr<NetConnection>& connection) {
    return connection ? static_cast<int>(connection->getCrcMode()) : 0;
}

void makeBsonPack(const bson::BSONObj& document, long long id, int type,
                  std::vector<unsigned char>& out, unsigned char compressCode,
                  unsigned char crcMode) {
    const int size = document.objsize();
    out.resize(NET_HEADER_SIZE + static_cast<size_t>(size));
    std::memcpy(out.data() + NET_HEADER_SIZE, document.objdata(), static_cast<size_t>(size));
    finishPackage(out, static_cast<unsigned short>(type), static_cast<unsigned long long>(id),
                  compressCode, crcMode == 2);
}

bool sendBsonData(const bson::BSONObj& document, long long id,
                  const boost::shared_ptr<NetConnection>& connection, int type,
                  unsigned char compressCode) {
    if (!connection) {
        return false;
    }
    const int own = connectionCompressType(connection);
    if (own != 0) {
        compressCode = static_cast<unsigned char>(own);
    }
    std::vector<unsigned char> bytes;
    makeBsonPack(document, id, type, bytes, compressCode,
                 static_cast<unsigned char>(connectionCrcMode(connection)));
    return connection->sendData(bytes, static_cast<int>(bytes.size()), true);
}

void makeBinaryPack(const char* data, unsigned int length, long long id, int type,
                    std::vector<unsigned char>& out, unsigned char compressCode,
                    unsigned char crcMode) {
    if (data == nullptr) {
        length = 0;
    }
    out.resize(NET_HEADER_SIZE + static_cast<size_t>(length));
    if (length > 0) {
        std::memcpy(out.data() + NET_HEADER_SIZE, data, length);
    }
    finishPackage(out, static_cast<unsigned short>(type), static_cast<unsigned long long>(id),
                  compressCode, crcMode == 2);
}

bool sendBinaryData(const char* data, unsigned int length, long long id,
                    const boost::shared_ptr<NetConnection>& connection, int type,
                    unsigned char compressCode) {
    if (!connection) {
        return false;
    }
    const int own = connectionCompressType(connection);
    if (own == 2 || own == 4) {
        compressCode = static_cast<unsigned char>(own);
    }
    std::vector<unsigned char> bytes;
    makeBinaryPack(data, length, id, type, bytes, compressCode,
                   static_cast<unsigned char>(connectionCrcMode(connection)));
    return connection->sendData(bytes, static_cast<int>(bytes.size()), true);
}

bool sendRPCResponse(const bson::BSONObj& answer, const bson::BSONObj& error, long long id,
                     const boost::shared_ptr<NetConnection>& connection, int type,
                     unsigned char compressCode) {
    bson::BSONObjBuilder b;
    if (error.objsize() > 5) {
        b.append("status", 1);
        b.append("params", error);
    } else {
        b.append("status", 0);
        b.append("params", answer);
    }
    return sendBsonData(b.obj(), id, connection, type, compressCode);
}

bson::BSONObj makeNetErrorObj(const boost::system::error_code& error) {
    std::string text = error.message();
    utils::safeGbk2Utf8(text);
    bson::BSONObjBuilder b;
    b.append("errorID", static_cast<int>(error.value()));
    b.append("error", text);
    b.append("isNetError", true);
    return b.obj();
}

bson::BSONObj makeNetErrorObj(const std::string& text) {
    bson::BSONObjBuilder b;
    b.append("error", text);
    b.append("isNetError", true);
    return b.obj();
}

bool isNetError(const bson::BSONObj& document) {
    return document.hasField("isNetError");
}

int funcToType(const std::string& method) {
    if (method.find("unsubscribe") != std::string::npos) {
        return 0;
    }
    return method.find("subscribe") != std::string::npos ? 1 : 0;
}

bool checkWaitingTime(unsigned int value) {
    return value >= 1 && value <= 500;
}

bool verifyRetryTimes(unsigned int times) {
    return times >= 1 && times <= 100;
}

bool verifyRetryInterval(unsigned int seconds) {
    return seconds >= 1 && seconds <= 100;
}

// ------------------------------------------------------------------ one-shot

namespace {

using boost::asio::ip::tcp;

// Bytes read per step of a reply: a peer that announces a large frame must
// send it before we hold memory for it.
constexpr size_t kReadChunk = 65536;

bson::BSONObj errorText(const char* text) {
    bson::BSONObjBuilder b;
    b.append("error", text);
    return b.obj();
}

bool hasError(const bson::BSONObj& error) {
    return error.objsize() > 5;
}

void setError(bson::BSONObj* out, const bson::BSONObj& error) {
    if (out != nullptr) {
        *out = error.getOwned();
    }
}

bool lengthAcceptable(unsigned int n) {
    return n >= ONE_SHOT_MIN_REPLY_LENGTH && n <= NET_MAX_PACKAGE_LENGTH;
}

unsigned int bigEndian32(const unsigned char* p) {
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
}

ByteArray requestFrame(const std::string& method, const bson::BSONObj& params) {
    bson::BSONObjBuilder b(512);
    b.append("params", params);
    b.append("func", method);
    ByteArray frame;
    makeBsonPack(b.obj(), 0, PACKAGE_RPC, frame, 0, 0);
    return frame;
}

// The answer of a whole reply frame (header included), or an error: a broken
// frame (trailer, compression) is a network error, an unreadable document or
// "params" a plain error.
bson::BSONObj readReply(const ByteArray& frame, bson::BSONObj* error) {
    NetPackageHeader header;
    if (header.decode(frame, 0) < 0) {
        setError(error, makeNetErrorObj("read data error"));
        return bson::BSONObj();
    }
    ByteArray scratch;
    const unsigned char* payload = nullptr;
    size_t length = 0;
    if (unpackPayload(header, frame.data() + NET_HEADER_SIZE, frame.size() - NET_HEADER_SIZE,
                      scratch, &payload, &length) != 0) {
        setError(error, makeNetErrorObj("package data error"));
        return bson::BSONObj();
    }
    int size = 0;
    if (length >= 5) {
        std::memcpy(&size, payload, 4);  // little-endian host
    }
    if (size < 5 || static_cast<size_t>(size) > length) {
        setError(error, errorText("invalid reply document"));
        return bson::BSONObj();
    }
    try {
        bson::BSONObj reply(reinterpret_cast<const char*>(payload));
        if (!reply.valid()) {
            setError(error, errorText("invalid reply document"));
            return bson::BSONObj();
        }
        bson::BSONElement p = reply["params"];
        bson::BSONObj params;
        if (p.type() == bson::Object) {
            params = p.Obj().getOwned();
        } else if (p.type() != bson::jstNULL) {
            setError(error, errorText("invalid reply params"));
            return bson::BSONObj();
        }
        bson::BSONElement st = reply["status"];
        const int status = st.isNumber() ? st.numberInt() : 0;
        if (status != 0) {
            bson::BSONObjBuilder b;
            b.append("error", params);
            setError(error, b.obj());
            return bson::BSONObj();
        }
        return params;
    } catch (const std::exception&) {
        setError(error, errorText("invalid reply document"));
        return bson::BSONObj();
    }
}

// Reads a reply frame with blocking asio reads; `frame` gets the whole frame.
bool readFrameAsio(tcp::socket& socket, ByteArray& frame, bson::BSONObj* error) {
    boost::system::error_code ec;
    unsigned char head[4];
    boost::asio::read(socket, boost::asio::buffer(head, 4), ec);
    if (ec) {
        setError(error, makeNetErrorObj(ec));
        return false;
    }
    const unsigned int n = bigEndian32(head);
    if (!lengthAcceptable(n)) {
        setError(error, makeNetErrorObj("read length error"));
        return false;
    }
    frame.assign(head, head + 4);
    while (frame.size() < n) {
        const size_t old = frame.size();
        const size_t step = std::min(kReadChunk, static_cast<size_t>(n) - old);
        frame.resize(old + step);
        boost::asio::read(socket, boost::asio::buffer(frame.data() + old, step), ec);
        if (ec) {
            setError(error, makeNetErrorObj(ec));
            return false;
        }
    }
    return true;
}

// Plain recv of exactly `length` bytes (the socket's receive time-out applies).
bool recvAll(int fd, unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t r = ::recv(fd, data + done, length - done, 0);
        if (r > 0) {
            done += static_cast<size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool sendAll(int fd, const unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t r = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (r > 0) {
            done += static_cast<size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool readFrameTimed(int fd, ByteArray& frame, bson::BSONObj* error) {
    unsigned char head[4];
    if (!recvAll(fd, head, 4)) {
        setError(error, makeNetErrorObj("read length error"));
        return false;
    }
    const unsigned int n = bigEndian32(head);
    if (!lengthAcceptable(n)) {
        setError(error, makeNetErrorObj("read length error"));
        return false;
    }
    frame.assign(head, head + 4);
    while (frame.size() < n) {
        const size_t old = frame.size();
        const size_t step = std::min(kReadChunk, static_cast<size_t>(n) - old);
        frame.resize(old + step);
        if (!recvAll(fd, frame.data() + old, step)) {
            setError(error, makeNetErrorObj("read data error"));
            return false;
        }
    }
    return true;
}

bool setTimeout(int fd, int option, int seconds) {
    struct timeval tv;
    tv.tv_sec = seconds;
    tv.tv_usec = 0;
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof(tv)) == 0;
}

bson::BSONObj oneShot(const tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds) {
    if (error != nullptr) {
        *error = bson::BSONObj();
    }
    // The socket closes before the I/O service goes, on every path.
    boost::asio::io_service io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect(endpoint, ec);
    if (ec) {
        setError(error, makeNetErrorObj(ec));
        return bson::BSONObj();
    }
    const ByteArray out = requestFrame(method, params);
    ByteArray frame;
    if (timeoutSeconds > 0) {
        const int fd = socket.native_handle();
        if (!setTimeout(fd, SO_SNDTIMEO, timeoutSeconds)) {
            setError(error, makeNetErrorObj("set send timeout error"));
            return bson::BSONObj();
        }
        if (!setTimeout(fd, SO_RCVTIMEO, timeoutSeconds)) {
            setError(error, makeNetErrorObj("set recv timeout error"));
            return bson::BSONObj();
        }
        if (!sendAll(fd, out.data(), out.size())) {
            setError(error, makeNetErrorObj("write data error"));
            return bson::BSONObj();
        }
        if (!readFrameTimed(fd, frame, error)) {
            return bson::BSONObj();
        }
    } else {
        boost::asio::write(socket, boost::asio::buffer(out), ec);
        if (ec) {
            setError(error, makeNetErrorObj(ec));
            return bson::BSONObj();
        }
        if (!readFrameAsio(socket, frame, error)) {
            return bson::BSONObj();
        }
    }
    socket.close(ec);
    return readReply(frame, error);
}

bool hostEndpoint(const std::string& host, unsigned int port, tcp::endpoint& endpoint,
                  boost::system::error_code& ec) {
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, ec);
    if (ec) {
        return false;
    }
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port & 0xFFFFu));
    return true;
}

void throwIfError(const bson::BSONObj& error) {
    if (hasError(error)) {
        throw error;
    }
}

}  // namespace

bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error) {
    return oneShot(endpoint, method, params, error, 0);
}

bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds) {
    return oneShot(endpoint, method, params, error, timeoutSeconds);
}

bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params) {
    bson::BSONObj error;
    bson::BSONObj answer = oneShot(endpoint, method, params, &error, 0);
    throwIfError(error);
    return answer;
}

bson::BSONObj request(const std::string& host, unsigned int port, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds) {
    tcp::endpoint endpoint;
    boost::system::error_code ec;
    if (!hostEndpoint(host, port, endpoint, ec)) {
        setError(error, makeNetErrorObj(ec));
        return bson::BSONObj();
    }
    return oneShot(endpoint, method, params, error, timeoutSeconds);
}

bson::BSONObj request(const std::string& host, unsigned int port, const std::string& method,
                      const bson::BSONObj& params) {
    bson::BSONObj error;
    bson::BSONObj answer = request(host, port, method, params, &error, 0);
    throwIfError(error);
    return answer;
}

bson::BSONObj request(const RPCServerList& servers, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds) {
    if (error != nullptr) {
        *error = bson::BSONObj();
    }
    if (servers.empty()) {
        setError(error, errorText("has no server to request"));
        return bson::BSONObj();
    }
    for (const auto& server : servers) {
        bson::BSONObj one;
        bson::BSONObj answer =
            request(server.first, server.second, method, params, &one, timeoutSeconds);
        if (!hasError(one)) {
            return answer;
        }
    }
    setError(error, errorText("all server request failed"));
    return bson::BSONObj();
}

bson::BSONObj request(const RPCServerList& servers, const std::string& method,
                      const bson::BSONObj& params) {
    bson::BSONObj error;
    bson::BSONObj answer = request(servers, method, params, &error, 0);
    throwIfError(error);
    return answer;
}

bson::BSONObj safeRequest(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                          const bson::BSONObj& params) {
    for (;;) {
        bson::BSONObj error;
        bson::BSONObj answer = oneShot(endpoint, method, params, &error, 0);
        if (!hasError(error)) {
            return answer;
        }
        if (!isNetError(error)) {
            throw error;
        }
        utils::sleep(1);
    }
}

bson::BSONObj safeRequest(const std::string& host, unsigned int port, const std::string& method,
                          const bson::BSONObj& params) {
    for (;;) {
        bson::BSONObj error;
        bson::BSONObj answer = request(host, port, method, params, &error, 0);
        if (!hasError(error)) {
            return answer;
        }
        if (!isNetError(error)) {
            throw error;
        }
        utils::sleep(1);
    }
}

bson::BSONObj safeRequest(const RPCServerList& servers, const std::string& method,
                          const bson::BSONObj& params, int timeoutSeconds) {
    if (servers.empty()) {
        throw errorText("has no server to request");
    }
    size_t i = 0;
    for (;;) {
        const auto& server = servers[i];
        bson::BSONObj error;
        bson::BSONObj answer =
            request(server.first, server.second, method, params, &error, timeoutSeconds);
        if (!hasError(error)) {
            return answer;
        }
        if (isNetError(error)) {
            utils::sleep(1);
        }
        i = (i + 1) % servers.size();
    }
}

std::pair<std::string, unsigned int> getAddressFromMonitor(
    const boost::asio::ip::tcp::endpoint& monitor, const std::string& serverName) {
    bson::BSONObjBuilder q;
    q.append("path", "server/" + serverName);
    const bson::BSONObj answer = safeRequest(monitor, "get", q.obj());
    bson::BSONElement data = answer["data"];
    if (data.type() != bson::Object) {
        throw errorText("monitor answer without data");
    }
    const bson::BSONObj servers = data.Obj();
    std::pair<std::string, unsigned int> result("", 0);
    const int count = servers.nFields();
    if (count <= 0) {
        return result;
    }
    const int chosen = std::rand() % count;
    bson::BSONObjIterator it(servers);
    for (int i = 0; i < chosen && it.more(); ++i) {
        it.next();
    }
    const std::string text = it.more() ? std::string(it.next().fieldName()) : std::string();
    const size_t colon = text.rfind(':');
    std::string digits;
    if (colon == std::string::npos) {
        result.first = text;
        digits = text;
    } else {
        result.first = text.substr(0, colon);
        digits = text.substr(colon + 1);
    }
    unsigned long port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || port > 0xFFFFFFFFul / 10) {
            break;
        }
        port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    result.second = static_cast<unsigned int>(port);
    return result;
}

std::pair<std::string, unsigned int> getAddressFromMonitor(const std::string& monitorHost,
                                                           unsigned int monitorPort,
                                                           const std::string& serverName) {
    tcp::endpoint endpoint;
    boost::system::error_code ec;
    if (!hostEndpoint(monitorHost, monitorPort, endpoint, ec)) {
        throw boost::system::system_error(ec);
    }
    return getAddressFromMonitor(endpoint, serverName);
}

bson::BSONObj safeRequestByMonitor(const boost::asio::ip::tcp::endpoint& monitor,
                                   const std::string& serverName, const std::string& method,
                                   const bson::BSONObj& params) {
    const std::pair<std::string, unsigned int> address = getAddressFromMonitor(monitor, serverName);
    return safeRequest(address.first, address.second, method, params);
}

bson::BSONObj safeRequestByMonitor(const std::string& monitorHost, unsigned int monitorPort,
                                   const std::string& serverName, const std::string& method,
                                   const bson::BSONObj& params) {
    const std::pair<std::string, unsigned int> address =
        getAddressFromMonitor(monitorHost, monitorPort, serverName);
    return safeRequest(address.first, address.second, method, params);
}

}  // namespace net
