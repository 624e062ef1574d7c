// The connection of the RPC protocol: a NetConnection that speaks BSON documents
// in frames.
//
// Sending: every request takes the next id of this connection, its result object
// is filed in the pending map under that id, and {"params", "func"} goes out as
// a frame of type 3. Receiving (all on the network strand): frames are cut from
// the byte stream, checked, decompressed and dispatched by type: replies to the
// filed results, requests of the peer to the request processor, pushes to
// `notifyHandler` (on the dispatch strand), pings answered, pongs measured, log
// traffic to the processor, raw bytes to `rawDataHandler`, anything else to
// `packageHandler`.
//
// Every filed request is answered exactly once by one of: its reply, its
// time-out (which also lets the entry go), the loss or close of the connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "libs/base/src/net/BaseResult.h"
#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackageAlloc.h"
#include "utils/bson.h"

namespace net {

class RPCRequestProcessor;

// The kind of one reply part.
enum NetResponseType {
    RESPONSE_COMPLETE = 0,  // a whole reply
    RESPONSE_MORE = 1,      // one part of a streamed reply, more to come
    RESPONSE_LAST = 2,      // the last part of a streamed reply
};

// The result of a blocking request that is not a subscription. A streamed answer
// wakes the blocked caller only with its last part (its "last" true) or with the
// failure that ends it; the parts before are kept, in arrival order, and the time-out
// starts again with each of them, so a stream that stops still ends in 200003 and
// none of its parts reaches the caller on its own. An answer without "last" is
// complete in itself.
class StreamResult : public IoserviceResult {
  public:
    StreamResult(StrandPtr strand, int timeoutSecond);

    void giveAnswer(AnswerStatus status, const bson::BSONObj& document) override;
    void expectMore() override;
    // After a successful wait: every part (one for an answer that is not streamed),
    // owned, in arrival order; the stored answer is the last of them.
    std::vector<bson::BSONObj> takeParts();

  private:
    std::mutex m_partsMutex;
    std::vector<bson::BSONObj> m_parts;
    // The last part or a failure has been handed on.
    bool m_bComplete = false;
};

class RPCConnection : public NetConnection {
  public:
    typedef boost::function<void(int, const bson::BSONObj&)> PackageHandler;
    typedef boost::function<void(int, const char*, int)> RawDataHandler;
    typedef boost::function<void(const std::string&, const bson::BSONObj&)> NotifyHandler;
    typedef std::unordered_map<long long, boost::shared_ptr<IResult>> PendingMap;

    // Time-out of the connection's own request forms (emitRequest, blocking request).
    static constexpr int REQUEST_TIMEOUT_SECONDS = 10;

    RPCConnection(StrandPtr netStrand, StrandPtr dispatchStrand,
                  boost::shared_ptr<NetSocket> socket);
    ~RPCConnection() override;

    using NetConnection::sendData;

    // ------------------------------------------------------------ requests
    // The request core: files `result` (when not null) under the next id, starts
    // its timer and sends. A request that cannot be sent is answered on the
    // network strand with 200000 and leaves the map. Returns the id.
    long long request(const std::string& method, const bson::BSONObj& params,
                      boost::shared_ptr<IResult> result, unsigned char code = 0);
    // The same with the request document already built in a frame buffer.
    long long request(const std::string& method, NetPackageAlloc& alloc,
                      boost::shared_ptr<IResult> result, unsigned char code = 0);

    // Asynchronous: an IoserviceResult on the dispatch strand (10 s time-out).
    long long emitRequest(const std::string& method, const bson::BSONObj& params, bool isSub,
                          const CallbackFunc& callback, unsigned char code = 0);
    long long emitRequest(const std::string& method, NetPackageAlloc& alloc, bool isSub,
                          const CallbackFunc& callback, unsigned char code = 0);

    // Blocking (10 s time-out): the answer, or the error document thrown as a
    // bson::BSONObj. The id goes to `*id` when given. Without `isSub` a streamed
    // answer is waited for to its last part, which is returned (see StreamResult).
    bson::BSONObj request(const std::string& method, const bson::BSONObj& params, bool isSub,
                          long long* id = nullptr, unsigned char code = 0);
    bson::BSONObj request(const std::string& method, NetPackageAlloc& alloc, bool isSub,
                          long long* id = nullptr, unsigned char code = 0);

    // The blocking request repeated after `sleepSeconds` for as long as it fails
    // with a network error; any other error is thrown on.
    bson::BSONObj safeRequest(const std::string& method, const bson::BSONObj& params, bool isSub,
                              int sleepSeconds, long long* id = nullptr, unsigned char code = 0);

    // Sends one request under a given id; true when the frame was queued.
    bool dispatchRequest(const std::string& method, const bson::BSONObj& params,
                         const long long& id, unsigned char code);
    bool dispatchRequest(const std::string& method, NetPackageAlloc& alloc, const long long& id,
                         unsigned char code);
    // {"params", "func"} framed as type 3 under `id` and queued.
    bool sendData(const std::string& method, const bson::BSONObj& params, long long id,
                  unsigned char code);

    // Lets a subscription go (timer stopped); nothing is sent.
    void unsubscribe(long long id);
    // The same, then {"params": {"seq": id}, "func": method} under a fresh id.
    void unsubscribe(const std::string& method, long long id);

    // ------------------------------------------------------------ receiving
    void onDataReceived(const ByteArray& bytes, size_t length) override;
    // One frame whose trailer is already checked; `decompressError` is set when
    // the payload does not decompress.
    void onPackageReceived(const NetPackageHeader& header, const unsigned char* data,
                           const size_t& length, bool& decompressError);
    // Hands one reply part to the result filed under `id`.
    void doRPCPack(const unsigned int& status, long long id, const bson::BSONObj& params,
                   NetResponseType kind);
    void doPushNotification(const std::string& method, const bson::BSONObj& params);

    void onConnectionError(const boost::system::error_code& error) override;
    void onDataSend(size_t length) override;
    void doClose(bool byPeer) override;

    // ------------------------------------------------------------ settings
    // Set these before start(); the connection reads them on its strands.
    void setRequestProcessor(const boost::weak_ptr<RPCRequestProcessor>& processor);
    boost::shared_ptr<RPCRequestProcessor> getRequestProcessor() const;
    // Every received chunk is also written to <dir>/_<peer>_<local> while on.
    void setPackageDir(const std::string& dir);
    void setDumpPackage(bool on);
    bool isDumpPackage() const { return m_bDump.load(); }
    std::string getPackageDir() const;
    // The dump file of this connection ("" before the first dumped chunk).
    std::string getDumpFileName() const;

    // ------------------------------------------------------------ inspection
    size_t pendingCount();
    bool isPending(long long id);
    long long lastRequestId() const { return m_requestId.load(); }

    // Frames of types this class does not handle.
    PackageHandler packageHandler;
    // Raw-byte frames (type 11).
    RawDataHandler rawDataHandler;
    // Server pushes (type 4), run on the dispatch strand.
    NotifyHandler notifyHandler;

  private:
    long long nextId(const std::string& method);
    void file(long long id, const boost::shared_ptr<IResult>& result);
    void notSent(long long id, const boost::shared_ptr<IResult>& result);
    // Numbers the request, files its result and sends it; a request that cannot be sent is
    // answered at once with an error.
    long long fileAndSend(const std::string& method, const boost::shared_ptr<IResult>& result,
                          const std::function<bool(long long id)>& send);
    // The time-out of the result filed under `id` lets the entry go.
    void expire(long long id, const IResult* result);
    // Takes every filed result out (negative ids stay when `keepNegative`).
    std::vector<boost::shared_ptr<IResult>> takePending(bool keepNegative);
    void dumpChunk(const ByteArray& bytes, size_t length);
    void closeForBadData(const char* what);
    void handleReply(const NetPackageHeader& header, const bson::BSONObj& document);
    void handlePeerRequest(const NetPackageHeader& header, const bson::BSONObj& document);
    void handlePush(const bson::BSONObj& document);
    void handleLogRecords(const bson::BSONObj& document);

    std::mutex m_pendingMutex;
    std::atomic<long long> m_requestId{0};
    PendingMap m_pending;
    boost::weak_ptr<RPCRequestProcessor> m_processor;
    std::atomic<bool> m_bDump{false};
    mutable std::mutex m_dumpMutex;
    std::string m_packageDir;
    std::string m_dumpFileName;
    int m_dumpFd = -1;
    bool m_dumpOpened = false;
    uint64_t m_connectHash;
    uint64_t m_disconnectHash;
};

}  // namespace net
