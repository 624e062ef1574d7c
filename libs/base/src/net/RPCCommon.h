// Small definitions shared by the RPC layer: how a finished document becomes a
// frame on a connection, the reply document of a request, and the error
// documents of a lost connection.
#pragma once

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "utils/bson.h"

namespace utils {
class Configuration;
}

namespace net {

// An empty BSON document is 5 bytes long: an answer or error document without keys.
inline bool isEmptyDocument(const bson::BSONObj& document) {
    return document.objsize() <= 5;
}

class NetConnection;
class RPCClient;

// The callback of every asynchronous request and subscription: (answer,
// error, first answer). Exactly one of the two documents is non-empty.
typedef boost::function<void(const bson::BSONObj&, const bson::BSONObj&, const bool&)> CallbackFunc;
// The callback of the counted reconnection functions; same form.
typedef CallbackFunc TimesCallbackFunc;

// The two pseudo-method names the RPC client answers itself; never sent.
extern const std::string CONNECT_FUNC;     // "connect"
extern const std::string DISCONNECT_FUNC;  // "disconnect"

// The connection's own sending code (set by an even code received; 0 none) and its
// CRC mode (0 undecided, 1 frames without trailer, 2 frames with trailer); 0 for a
// null connection.
int connectionCompressType(const boost::shared_ptr<NetConnection>& connection);
int connectionCrcMode(const boost::shared_ptr<NetConnection>& connection);

// One frame holding the document: compressed by codes 1-6 (plain with code 0
// when that fails or for any other code), with the trailer when crcMode is 2.
void makeBsonPack(const bson::BSONObj& document, long long id, int type,
                  std::vector<unsigned char>& out, unsigned char compressCode,
                  unsigned char crcMode);

// The same for a block of bytes; a block of length 0 gives a bare header.
void makeBinaryPack(const char* data, unsigned int length, long long id, int type,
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

// Frames the bytes for the connection and queues them; the connection's own
// code replaces the given one only when it is 2 or 4.
bool sendBinaryData(const char* data, unsigned int length, long long id,
                    const boost::shared_ptr<NetConnection>& connection, int type,
                    unsigned char compressCode);

// Sends a request over a bare connection: nothing happens unless it is an
// RPCConnection, whose own pending map then holds the result (10 seconds,
// callback on its dispatch strand). Always -1; the id is not handed back.
long long emitRequest(boost::shared_ptr<NetConnection> connection, const std::string& method,
                      const bson::BSONObj& params, bool isSub, const CallbackFunc& callback);

// {"errorID", "error" (UTF-8), "isNetError": true} / {"error", "isNetError": true}.
bson::BSONObj makeNetErrorObj(const boost::system::error_code& error);
bson::BSONObj makeNetErrorObj(const std::string& text);
bool isNetError(const bson::BSONObj& document);

// 0 for a name containing "unsubscribe", 1 for another containing "subscribe",
// else 0.
int funcToType(const std::string& method);
// 1 to 500.
bool checkWaitingTime(unsigned int value);
// 1 to 100.
bool verifyRetryTimes(unsigned int times);
// 1 to 100 seconds.
bool verifyRetryInterval(unsigned int seconds);

// ---------------------------------------------------------------------------
// One-shot requests: a private blocking TCP connection, one request
// {"params", "func"} as frame type 3 under id 0, one answer, close. The answer
// is the reply's "params" ({} for none); a reply with a non-zero "status"
// gives the error {"error": params}. Transport failures give a network-error
// document (isNetError). A reply frame is checked before it is trusted: its
// length must hold a header and a document (17 bytes) and stay within the
// frame limit, its trailer must match and its payload must decompress to one
// whole document; anything else is a network error, never a long read.

typedef std::vector<std::pair<std::string, unsigned short>> RPCServerList;

// Shortest reply frame the one-shot forms accept: a header and an empty document.
constexpr unsigned int ONE_SHOT_MIN_REPLY_LENGTH = 17;

bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error);
// With a send and receive time-out of `timeoutSeconds` (none when <= 0).
bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds);
// Throws the error document.
bson::BSONObj request(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                      const bson::BSONObj& params);
// `host` must be a numeric IPv4/IPv6 address; no name is resolved. The low 16
// bits of `port` are used.
bson::BSONObj request(const std::string& host, unsigned int port, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds);
bson::BSONObj request(const std::string& host, unsigned int port, const std::string& method,
                      const bson::BSONObj& params);
// The servers in order; the first answer without error. Errors:
// {"error": "has no server to request"}, {"error": "all server request failed"}.
bson::BSONObj request(const RPCServerList& servers, const std::string& method,
                      const bson::BSONObj& params, bson::BSONObj* error, int timeoutSeconds);
bson::BSONObj request(const RPCServerList& servers, const std::string& method,
                      const bson::BSONObj& params);

// Retry network errors every second, without limit; other errors are thrown.
bson::BSONObj safeRequest(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& method,
                          const bson::BSONObj& params);
bson::BSONObj safeRequest(const std::string& host, unsigned int port, const std::string& method,
                          const bson::BSONObj& params);
// Round the list without end; throws only for an empty list.
bson::BSONObj safeRequest(const RPCServerList& servers, const std::string& method,
                          const bson::BSONObj& params, int timeoutSeconds);

// Asks the monitor ("get", {"path": "server/" + name}) and picks one of the
// addresses of its "data" document at random: (host, port). An empty "data"
// gives ("", 0).
std::pair<std::string, unsigned int> getAddressFromMonitor(
    const boost::asio::ip::tcp::endpoint& monitor, const std::string& serverName);
std::pair<std::string, unsigned int> getAddressFromMonitor(const std::string& monitorHost,
                                                           unsigned int monitorPort,
                                                           const std::string& serverName);
bson::BSONObj safeRequestByMonitor(const boost::asio::ip::tcp::endpoint& monitor,
                                   const std::string& serverName, const std::string& method,
                                   const bson::BSONObj& params);
bson::BSONObj safeRequestByMonitor(const std::string& monitorHost, unsigned int monitorPort,
                                   const std::string& serverName, const std::string& method,
                                   const bson::BSONObj& params);

// ---------------------------------------------------------------------------
// Reconnection: keep an RPC client connected through its "connect"
// subscription; after each connection error the user's callback hears of it
// and a timer on the client's strand subscribes again `interval` seconds later.

typedef boost::shared_ptr<boost::asio::deadline_timer> DeadlineTimerPtr;

// From section `section`: "use_local" 1 takes "ip"/"port" (default 60000) of
// the section, otherwise the monitor of section "monitor" is asked for the
// section's server. Empty when there is no "ip".
boost::shared_ptr<RPCClient> async_start_client(
    const std::string& section, const boost::shared_ptr<utils::Configuration>& configuration,
    boost::asio::io_service& ioService, const CallbackFunc& callback, int interval);

void async_reconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                     const bson::BSONObj& result, const bson::BSONObj& error, const bool& first,
                     const CallbackFunc& callback, int interval);
void doReconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                 DeadlineTimerPtr timer, const CallbackFunc& callback, int interval,
                 const boost::system::error_code& ec);

// At most `budget` further attempts (budget and interval 1 to 100, otherwise
// nothing is subscribed).
void test_with_reconnect(boost::shared_ptr<RPCClient> client, const std::string& name,
                         const TimesCallbackFunc& callback, unsigned int interval,
                         unsigned int& budget);
bool async_reconnect_with_times(boost::shared_ptr<RPCClient> client, const std::string& name,
                                const bson::BSONObj& result, const bson::BSONObj& error,
                                const bool& first, const TimesCallbackFunc& callback,
                                unsigned int interval, unsigned int& budget);
void doReconnect_with_times(boost::shared_ptr<RPCClient> client, const std::string& name,
                            DeadlineTimerPtr timer, const TimesCallbackFunc& callback,
                            unsigned int interval, unsigned int& budget,
                            const boost::system::error_code& ec);

// Before each new attempt the monitor is asked for a fresh address.
void async_reconnect_by_monitor(boost::shared_ptr<RPCClient> client, const std::string& name,
                                const boost::asio::ip::tcp::endpoint& monitor,
                                const bson::BSONObj& result, const bson::BSONObj& error,
                                const bool& first, const CallbackFunc& callback, int interval);
void doReconnectByMonitor(boost::shared_ptr<RPCClient> client, const std::string& name,
                          const CallbackFunc& callback, int interval,
                          const boost::asio::ip::tcp::endpoint& monitor, DeadlineTimerPtr timer,
                          const boost::system::error_code& ec);

}  // namespace net
