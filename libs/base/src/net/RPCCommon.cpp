#include "libs/base/src/net/RPCCommon.h"

#include <cstring>

#include "utils/convFunc.h"
#include "utils/qzLog.h"

namespace net {

const std::string CONNECT_FUNC = "connect";
const std::string DISCONNECT_FUNC = "disconnect";

namespace {

ConnectionAccess& accessSlot() {
    static ConnectionAccess access;
    return access;
}

}  // namespace

void setConnectionAccess(const ConnectionAccess& access) {
    accessSlot() = access;
}

const ConnectionAccess& connectionAccess() {
    return accessSlot();
}

int connectionCompressType(const boost::shared_ptr<NetConnection>& connection) {
    const ConnectionAccess& access = accessSlot();
    if (!connection || !access.compressType) {
        return 0;
    }
    return access.compressType(*connection);
}

int connectionCrcMode(const boost::shared_ptr<NetConnection>& connection) {
    const ConnectionAccess& access = accessSlot();
    if (!connection || !access.crcMode) {
        return 0;
    }
    return access.crcMode(*connection);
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
    const ConnectionAccess& access = accessSlot();
    if (!access.sendData) {
        QZ_LOG_ERROR("[net] no connection sender installed, frame {0} dropped", id);
        return false;
    }
    const int own = connectionCompressType(connection);
    if (own != 0) {
        compressCode = static_cast<unsigned char>(own);
    }
    std::vector<unsigned char> bytes;
    makeBsonPack(document, id, type, bytes, compressCode,
                 static_cast<unsigned char>(connectionCrcMode(connection)));
    return access.sendData(*connection, bytes, static_cast<int>(bytes.size()), true) != 0;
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

}  // namespace net
