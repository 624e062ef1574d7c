// Small definitions shared by the RPC layer: how a finished document becomes a
// frame on a connection, the reply document of a request, and the error
// documents of a lost connection.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <functional>
#include <string>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "utils/bson.h"

namespace net {

class NetConnection;

// The two pseudo-method names the RPC client answers itself; never sent.
extern const std::string CONNECT_FUNC;     // "connect"
extern const std::string DISCONNECT_FUNC;  // "disconnect"

// What the frame writers need of a connection. The connection layer installs
// these once at start-up, before any connection exists; until then a send
// through a connection fails and a connection's codes read as 0.
struct ConnectionAccess {
    // The connection's own sending code (set by an even code received), 0 none.
    std::function<int(const NetConnection&)> compressType;
    // 0 undecided, 1 frames without trailer, 2 frames with trailer.
    std::function<int(const NetConnection&)> crcMode;
    // Queues (async) or writes the first `length` bytes; non-zero when accepted.
    std::function<int(NetConnection&, std::vector<unsigned char>&, int, bool)> sendData;
};

void setConnectionAccess(const ConnectionAccess& access);
const ConnectionAccess& connectionAccess();
// The connection's own code and CRC mode through the installed access; 0 for a
// null connection or when nothing is installed.
int connectionCompressType(const boost::shared_ptr<NetConnection>& connection);
int connectionCrcMode(const boost::shared_ptr<NetConnection>& connection);

// One frame holding the document: compressed by codes 1-6 (plain with code 0
// when that fails or for any other code), with the trailer when crcMode is 2.
void makeBsonPack(const bson::BSONObj& document, long long id, int type,
                  std::vector<unsigned char>& out, unsigned char compressCode,
                  unsigned char crcMode);

// Frames the document for the connection (its own code wins over the given one
// when set) and queues it. False for a null connection or a refused send.
bool sendBsonData(const bson::BSONObj& document, long long id,
                  const boost::shared_ptr<NetConnection>& connection, int type,
                  unsigned char compressCode);

// {"status": 1, "params": error} when the error is not empty, else
// {"status": 0, "params": answer}.
bool sendRPCResponse(const bson::BSONObj& answer, const bson::BSONObj& error, long long id,
                     const boost::shared_ptr<NetConnection>& connection, int type,
                     unsigned char compressCode);

// {"errorID", "error" (UTF-8), "isNetError": true} / {"error", "isNetError": true}.
bson::BSONObj makeNetErrorObj(const boost::system::error_code& error);
bson::BSONObj makeNetErrorObj(const std::string& text);
bool isNetError(const bson::BSONObj& document);

}  // namespace net
