#pragma once
// A small RPC peer for tests: the library's own net::RPCServer on 127.0.0.1,
// with handlers for named functions given as lambdas, pushes to the connected
// clients, a connection count, and stop/restart on the same port.
//
//   testsupport::TestRpcServer server;                 // plain TCP, port chosen by the system
//   server.on("add", [](const testsupport::RpcCall& call) {
//       return testsupport::RpcReply::result(BSON("sum" << call.params["a"].Int() + 1));
//   });
//   server.on("fail", [](const testsupport::RpcCall&) {
//       return testsupport::RpcReply::error(200001, "refused");
//   });
//   server.start();                                    // returns the bound port
//   ... a client connects to server.address() ...
//   server.notify("pushMsg", BSON("msg" << "hi"));    // {"method", "params"}, type 4, to all
//   server.restart();                                  // same port, connections dropped
//
// What a handler may answer (RpcReply):
//   result(doc)          {"status": 0, "params": doc}; an empty doc sends nothing
//   error(doc)           {"status": 1, "params": doc} (e.g. {"ErrorID", "ErrorMsg"})
//   parts(docs, marker)  one {"status": 0, "params": part} frame per document, in
//                        order; with `marker` each frame also carries "marker"
//                        (0, ..., 0, 1). Without it put "last" into the parts yourself.
//   none()               no answer at all (a stalling server)
//   .after(ms)           the same answer, sent later from a timer; the handler
//                        returns at once, so later requests are not held up
//
// Handlers run on the server's own two I/O threads (or, when an engine is
// given, on each connection's processing strand), one request of a connection
// after the other. Register handlers before start(); a handler of a registered
// name may be replaced at any time. A request for a name without a handler is
// answered {"ErrorID": 200005, "ErrorMsg": "未找到处理函数"}; a handler that throws
// a bson::BSONObj answers it as error, any other exception as 300000.
//
// Every wait in the class is bounded; the destructor stops the server.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/RPCServer.h"
#include "tests/support/Wait.h"
#include "utils/bson.h"

namespace testsupport {

class IoRunner;

struct RpcCall {
    std::string method;
    bson::BSONObj params;  // owned
    long long requestId = 0;
    boost::shared_ptr<net::NetConnection> connection;
};

class RpcReply {
  public:
    enum Kind { kResult, kError, kParts, kNone };

    static RpcReply result(const bson::BSONObj& document);
    static RpcReply error(const bson::BSONObj& document);
    // {"ErrorID": code, "ErrorMsg": message}
    static RpcReply error(int code, const std::string& message);
    static RpcReply parts(const std::vector<bson::BSONObj>& documents, bool marker = false);
    static RpcReply none();
    // Sends the answer `delay` later instead of at once.
    RpcReply& after(std::chrono::milliseconds delay);

    Kind kind = kNone;
    std::vector<bson::BSONObj> documents;
    bool marker = false;
    std::chrono::milliseconds delay{0};
};

typedef std::function<RpcReply(const RpcCall&)> RpcHandlerFn;

struct RpcServerOptions {
    // 0: the system chooses; start() reports it and restart() keeps it.
    unsigned short port = 0;
    // TLS with the given files (e.g. from testsupport::TestCert).
    bool tls = false;
    std::string certFile;
    std::string keyFile;
    std::string dhFile;
    // Seconds without receiving after which the server drops a connection; 0 never.
    int timeoutSecond = 0;
    // Requests run on per-connection processing strands of this engine when set.
    net::RPCEngine* engine = nullptr;
};

class TestRpcServer {
  public:
    typedef boost::shared_ptr<net::NetConnection> ConnectionPtr;

    explicit TestRpcServer(const RpcServerOptions& options = RpcServerOptions());
    ~TestRpcServer();
    TestRpcServer(const TestRpcServer&) = delete;
    TestRpcServer& operator=(const TestRpcServer&) = delete;

    // Before start(); replacing the handler of a known name works at any time.
    // Throws std::logic_error for a new name while running.
    void on(const std::string& method, RpcHandlerFn handler);

    // Listens and returns the bound port; throws when it cannot listen.
    unsigned short start();
    // Closes the listener and every connection. Safe to call twice.
    void stop();
    // stop() then start() on the same port.
    unsigned short restart();

    unsigned short port() const { return m_port.load(); }
    // "127.0.0.1:<port>"
    std::string address() const;
    bool running() const;

    // Connections currently open (accepted, TLS handshake done).
    int connectionCount();
    std::vector<ConnectionPtr> connections();
    // Connections accepted since construction (over restarts too).
    int acceptedCount() const { return m_accepted.load(); }
    // Requests seen for `method` (answered or not).
    int calls(const std::string& method);
    // Waits (bounded) until the count reaches `count`; false on time-out.
    bool waitForConnections(int count, std::chrono::milliseconds limit = kPatience);

    // {"method", "params"} as a frame of type 4 to every client, or to one.
    void notify(const std::string& method, const bson::BSONObj& params);
    bool notify(const ConnectionPtr& connection, const std::string& method,
                const bson::BSONObj& params);

    // The server of the current run (null while stopped), for what the wrapper
    // does not cover.
    boost::shared_ptr<net::RPCServer> server();

  private:
    bson::BSONObj dispatch(const std::string& method, const bson::BSONObj& params,
                           long long requestId, const ConnectionPtr& connection);
    static void send(const boost::shared_ptr<net::RPCServer>& server, const RpcReply& reply,
                     long long requestId, const ConnectionPtr& connection);

    RpcServerOptions m_options;
    std::unique_ptr<IoRunner> m_runner;
    mutable std::mutex m_mutex;
    std::map<std::string, RpcHandlerFn> m_handlers;
    std::map<std::string, int> m_calls;
    boost::shared_ptr<net::RPCServer> m_server;
    std::atomic<unsigned short> m_port{0};
    std::atomic<int> m_accepted{0};
};

}  // namespace testsupport
