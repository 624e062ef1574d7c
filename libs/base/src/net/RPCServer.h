// The server endpoint of the RPC layer: listens (plain TCP or TLS), gives every
// accepted socket an RPC connection, runs the requests of each connection one
// after the other on that connection's processing strand through the handler
// table, answers log requests from the engine's buffered records and sends
// answers, pushes and notifications to one connection or to all.
//
// Must be owned by a boost::shared_ptr: accepting, dispatching to a strand, TLS
// set-up and the handshake take a shared reference (otherwise they throw
// boost::bad_weak_ptr). The handler table is read without a lock by every
// processing strand: fill it through the constructor (or registerFunc) before
// `start` and do not change it while requests run.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/asio/io_service.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/core/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/NetServer.h"
#include "libs/base/src/net/RPCConfig.h"
#include "libs/base/src/net/RPCRequestProcessor.h"
#include "utils/bson.h"

namespace net {

class RPCEngine;

class RPCServer : public NetServer, public RPCRequestProcessor, private boost::noncopyable {
  public:
    typedef std::map<std::string, RPCHandler> FuncTableByName;

    // Binds when started (address reuse on).
    RPCServer(boost::asio::io_service& ioService, const std::string& host, unsigned short port,
              const FuncTableByName& funcTable);
    // With `isAutoBind` the socket is bound at once, on `port` or the first free
    // port after it (port 0: one the system chooses), and the bound port is
    // written back to `port`; `config.address` always names the port in use.
    RPCServer(boost::asio::io_service& ioService, const std::string& host, unsigned short& port,
              bool isAutoBind, const FuncTableByName& funcTable);
    ~RPCServer() override;

    // NetManager / NetServer.
    void onConnectionMade(ConnectionPtr connection) override;
    void onConnectionError(const boost::system::error_code& error,
                           ConnectionPtr connection) override;
    // Requests arrive through the RPC connection; raw frames are ignored here.
    void onPackageReceived(const NetPackageHeader& header, const unsigned char* data,
                           const size_t& length, ConnectionPtr connection) override;
    ConnectionPtr createConnection() override;
    // Sets up TLS on first use (when `config.isUseSSL`), takes host and port
    // from `config.address` and starts listening. TLS set-up errors throw a
    // boost::system::system_error whose text begins with the failed step
    // ("use_certificate_chain_file", "use_private_key_file", "use_tmp_dh_file");
    // a port that cannot be bound throws the C text "端口监听失败" unless `retry`.
    bool start(bool retry) override;
    bool stop() override;
    void onAccept(ConnectionPtr connection) override;

    // RPCRequestProcessor.
    // Dispatches by utils::hash(method) through the numeric form.
    void onRequest(const std::string& method, const bson::BSONObj& params, long long requestId,
                   const boost::shared_ptr<NetConnection>& connection) override;
    // Posts the request to the connection's processing strand (params copied so
    // they outlive the receive buffer), or runs it at once when the connection
    // has none.
    void onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                   const boost::shared_ptr<NetConnection>& connection) override;
    // Answers {"logs": [...]} (type 10, LZMA) with at most 1000 of the engine's
    // buffered log records; nothing without an engine.
    void onLogRequest(const long long& requestId,
                      boost::shared_ptr<NetConnection> connection) override;

    // Completion of the server-side TLS handshake of an accepted connection.
    void onHandleShake(const boost::system::error_code& error, ConnectionPtr connection);
    // Runs the handler of `key` and answers (see RPCRequestProcessor::onRequest).
    // Never throws.
    void doRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                   const ConnectionPtr& connection);

    // {"status", "params"} as type 3 under `requestId`. The connection's own
    // compression code replaces `compressCode` when it has one.
    bool sendData(const bson::BSONObj& result, long long requestId, const ConnectionPtr& connection,
                  int status, unsigned char compressCode = 0);
    // One part of a streamed answer: {"status", "params", "marker"}, marker 1 on
    // the last part, 0 on a part with more to follow.
    bool sendData(const bson::BSONObj& result, long long requestId, const ConnectionPtr& connection,
                  bool marker, int status, unsigned char compressCode);
    // {"status": 0, "params": document} with the given type, package id 0.
    bool sendPushData(const bson::BSONObj& document, int type, const ConnectionPtr& connection,
                      unsigned char compressCode = 0);
    // The document itself, framed once (zlib, no trailer) and queued for every
    // connection before returning.
    void sendPushData(const bson::BSONObj& document, int type);
    // {"method", "params"} as type 4, package id 0.
    bool sendNotification(const bson::BSONObj& document, const std::string& method,
                          const ConnectionPtr& connection, unsigned char compressCode = 0);
    // The same, framed once (zlib, no trailer) and queued for every connection.
    void sendNotification(const bson::BSONObj& document, const std::string& method);

    // The password of the private key (the TLS context's password callback).
    std::string getPassword();

    RPCServerConfig config;
    std::string serviceName;
    boost::shared_ptr<boost::asio::ssl::context> sslContext;
    // The engine that made the server; it gives the processing strands and the
    // log records. Null: requests run on the network thread that decoded them.
    RPCEngine* engine = nullptr;

  private:
    void initSsl();
    void sendToAll(ByteArray& bytes);
};

}  // namespace net
