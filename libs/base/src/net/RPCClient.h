// The client endpoint of the RPC protocol: at most one RPC connection at a
// time, plain or TLS, direct or through a proxy, optionally after asking the
// name service for the address; reconnects after a loss when configured to;
// blocking and asynchronous requests and subscriptions. The pseudo-methods
// "connect" and "disconnect" are answered by the client itself.
//
// Always owned by a boost::shared_ptr (self()). Set the three handlers before
// the client starts: each connection takes a copy when it is made.
//
// Threads: socket work and the local answers ("not connected", "connect",
// "disconnect") run on netStrand; answers, pushes and request time-outs run on
// dispatchStrand. A blocking request made from a task on dispatchStrand cannot
// time out (the time-out needs that strand) and waits for the answer or the
// loss of the connection.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/asio/ssl/verify_context.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/NetClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCConfig.h"
#include "libs/base/src/net/RPCRequestProcessor.h"
#include "utils/bson.h"

namespace net {

class IResult;
class RPCConnection;
class NetPackageAlloc;

class RPCClient : public RPCRequestProcessor, public NetClient {
  public:
    typedef boost::asio::io_service::strand Strand;
    typedef boost::shared_ptr<Strand> StrandPtr;
    typedef boost::function<void(int, const bson::BSONObj&)> PackageHandler;
    typedef boost::function<void(int, const char*, int)> RawDataHandler;
    typedef boost::function<void(const std::string&, const bson::BSONObj&)> NotifyHandler;

    // Host and port on the I/O service of `netStrand`.
    RPCClient(StrandPtr netStrand, StrandPtr dispatchStrand, const std::string& host,
              unsigned port);
    // "host:port" entries separated by ";" or ",".
    RPCClient(boost::asio::io_service& ioService, std::string servers);
    RPCClient(boost::asio::io_service& ioService, const std::string& host, unsigned port);
    RPCClient(boost::asio::io_service& ioService,
              std::vector<std::pair<std::string, unsigned short>>& servers);
    ~RPCClient() override;
    RPCClient(const RPCClient&) = delete;
    RPCClient& operator=(const RPCClient&) = delete;

    // Requests and events from the peer; only those of the current connection
    // reach the handler table.
    void onRequest(const std::string& method, const bson::BSONObj& params, long long requestId,
                   const boost::shared_ptr<NetConnection>& connection) override;
    void onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                   const boost::shared_ptr<NetConnection>& connection) override;
    void onPackageReceived(const NetPackageHeader& header, const unsigned char* payload,
                           const size_t& payloadLength,
                           boost::shared_ptr<NetConnection> conn) override;
    void onConnectionError(const boost::system::error_code& ec,
                           boost::shared_ptr<NetConnection> conn) override;
    void onConnectionMade(boost::shared_ptr<NetConnection> conn) override;
    void onDataSend(size_t length, boost::shared_ptr<NetConnection> conn) override;
    boost::shared_ptr<NetConnection> createConnection() override;
    bool start(bool async) override;
    // Ends automatic reconnection (reconnectSecond becomes 0) and closes.
    bool stop() override;
    // Drops the handlers and the "connect" subscription, stops (no reconnection either)
    // and lets go of the connection, which ends once its pending steps have run; true
    // when it was connected.
    bool destroy();

    bool verify_certificate(bool preverified, boost::asio::ssl::verify_context& context);
    void dispatherError(const bson::BSONObj& error);
    void onReconnectTimer(const boost::system::error_code& ec);
    void onAddressCallback(const std::string& address, const bson::BSONObj& error);

    // Copies every field, hands the proxy to the endpoint and rebuilds the
    // server list from `address`.
    void setConfig(const RPCClientConfig& config);
    RPCClientConfig getConfig() const;
    void setAddress(const std::string& address);
    StrandPtr getStrand() const { return dispatchStrand; }
    StrandPtr getNetStrand() const { return netStrand; }
    std::string localAddress();
    // "ip:port" of the current or last attempt.
    std::string remoteAddress();
    boost::shared_ptr<RPCConnection> getConnection();
    boost::shared_ptr<RPCClient> self();

    // TLS: whether the server certificate must name the host connected to
    // (default on), and the bound on the TLS handshake (default: timeoutSecond
    // when above 0, else the socket's own default).
    void setSslVerifyHost(bool on);
    bool sslVerifyHost() const;
    void setHandshakeTimeout(std::chrono::milliseconds timeout);

    // ------------------------------------------------------------ requests
    // compressType: frame code 0-7 (the connection's own code wins when set);
    // timeoutSeconds 0 stands for requestTimeoutSecond.
    void request(const std::string& method, const bson::BSONObj& params,
                 const boost::shared_ptr<IResult>& result, long long* requestId,
                 unsigned char compressType);
    long long emitRequest(const std::string& method, const bson::BSONObj& params,
                          const CallbackFunc& callback, unsigned char compressType = 0,
                          unsigned timeoutSeconds = 0);
    // Blocks for the first answer; later answers go to the callback.
    bson::BSONObj subscribe(const std::string& method, const bson::BSONObj& params,
                            const CallbackFunc& callback, long long& requestId);
    long long emitSubscribe(const std::string& method, const bson::BSONObj& params,
                            const CallbackFunc& callback);
    // Blocking; throws the error document (bson::BSONObj). A streamed answer is
    // waited for to its last part, which is returned (the parts before it are
    // superseded, as for every single-result caller); the time-out applies afresh
    // after each part.
    bson::BSONObj request(const std::string& method, const bson::BSONObj& params,
                          unsigned char compressType = 0, unsigned timeoutSeconds = 0);
    // The same, returning every part of a streamed answer in arrival order (one
    // document for an answer that is not streamed), for callers that merge lists.
    std::vector<bson::BSONObj> requestParts(const std::string& method, const bson::BSONObj& params,
                                            unsigned char compressType = 0,
                                            unsigned timeoutSeconds = 0);
    // Retries network errors every retrySeconds, without limit.
    bson::BSONObj safeRequest(const std::string& method, const bson::BSONObj& params,
                              int retrySeconds, unsigned char compressType = 0);
    void unsubscribe(const std::string& method, long long requestId);
    void unsubscribe(long long requestId);

    // The same with the request document already built in a frame buffer.
    void requestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                        const boost::shared_ptr<IResult>& result, long long* requestId,
                        unsigned char compressType);
    long long emitRequestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                 const CallbackFunc& callback, unsigned char compressType = 0,
                                 unsigned timeoutSeconds = 0);
    bson::BSONObj subscribeByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                   const CallbackFunc& callback, long long& requestId);
    long long emitSubscribeByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                   const CallbackFunc& callback);
    bson::BSONObj requestByAlloc(const std::string& method, NetPackageAlloc& alloc,
                                 unsigned char compressType = 0, unsigned timeoutSeconds = 0);
    std::vector<bson::BSONObj> requestPartsByAlloc(const std::string& method,
                                                   NetPackageAlloc& alloc,
                                                   unsigned char compressType = 0,
                                                   unsigned timeoutSeconds = 0);

    // Set before start; copied into each new connection.
    PackageHandler packageHandler;
    RawDataHandler rawDataHandler;
    NotifyHandler notifyHandler;
    // notifyHandler, set under the lock that connection set-up copies it under,
    // so it may be called while a reconnection is being made on another thread.
    void setNotifyHandler(const NotifyHandler& handler);

  protected:
    // The pseudo-methods and the "not connected" path shared by both forms.
    // Returns true when handled here.
    bool requestLocal(const std::string& method, const boost::shared_ptr<IResult>& result,
                      long long* requestId, bool byAlloc);
    void postAnswer(const boost::shared_ptr<IResult>& result, int status,
                    const bson::BSONObj& document);
    boost::shared_ptr<IResult> makeResult(bool isSub, unsigned timeoutSeconds, bool isSync,
                                          const CallbackFunc& callback);
    bson::BSONObj waitAnswer(const boost::shared_ptr<IResult>& result);
    void armReconnect(int seconds);
    void takeConnectResult(boost::shared_ptr<IResult>& out);

    StrandPtr netStrand;
    StrandPtr dispatchStrand;
    RPCClientConfig config;
    boost::shared_ptr<IResult> connectResult;

  public:
    std::string serviceName;

  protected:
    std::recursive_mutex resultMutex;
    mutable std::mutex m_configMutex;
    bool m_sslVerifyHost = true;
    std::chrono::milliseconds m_handshakeTimeout{0};
};

}  // namespace net
