// A simulated trading server for tests and the demo: the library's own RPC
// server on 127.0.0.1 answering the login envelope on "proxy" and the trading
// operations on "future_trade" (login chain, orders, cancels, queries, quotes),
// with a small in-memory book of accounts, order commands, orders, deals and
// positions, and the pushes a trading server sends after a login or an order.
//
//   sim::SimServer server(sim::defaultSimData());
//   unsigned short port = server.start();        // port chosen by the system
//   ... a client logs in and orders against server.address() ...
//   sim::SimRequest r;
//   server.lastRequest("createCommand", r);      // the decoded order command
//   server.setFillRule(sim::FillRule::Reject);   // behaviour at run time
//   server.restart();                            // same port, connections dropped
//
// Records go out in the first record encoding; record parameters received are
// decoded through the record registry (a parameter that does not decode is
// answered with an error and counted). Every wait is bounded; the destructor
// stops the server.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qzservice/IData.h"
#include "sim/SimData.h"
#include "utils/bson.h"

namespace net {
class NetConnection;
class RPCServer;
}  // namespace net

namespace sim {

// The last request of an operation, as received.
struct SimRequest {
    std::string operation;
    bson::BSONObj envelope;  // the "params" of the frame ("function", "user", "param" ...)
    bson::BSONObj param;     // the operation's parameters ("param" of the envelope)
    // Every record parameter decoded, by key ("cmd", "req" ...).
    std::map<std::string, qzservice::IDataPtr> records;
    // The record under "cmd" or, failing that, "req" (null when none).
    qzservice::IDataPtr record;
};

// One order command of the book with what the exchange side made of it.
struct SimOrder {
    int id = 0;
    std::string accountId;
    std::string market;
    std::string code;
    bool buy = true;
    double price = 0.0;
    long long volume = 0;
    long long traded = 0;
    int commandStatus = 2;   // order-command status
    int entrustStatus = 50;  // exchange order status ('2' reported ...)
    std::string orderSysId;
    std::string remark;
};

// A push sent after an answer: method and its parameters.
struct SimPush {
    std::string method;
    bson::BSONObj params;
};

// What a scripted operation sends: the answer's parts (one frame each, with
// `status` 1 for an error frame), or none when `answer` is false, then the pushes,
// in order, to the connection that asked.
struct SimReply {
    bool answer = true;
    int status = 0;
    std::vector<bson::BSONObj> parts;
    std::vector<SimPush> pushes;
};

class SimServer;

// Answers one operation in place of the built-in answer. Runs on a server
// thread without the server's lock held, so it may call the server's observers;
// an exception it throws is answered as {"ErrorID": 300000, "ErrorMsg": what()}.
typedef std::function<SimReply(const SimRequest&)> SimHandler;

// Installs the operations that live outside SimServer.cpp; every server calls it
// once when it is made.
void installExtraOperations(SimServer& server);

class SimServer {
  public:
    typedef boost::shared_ptr<net::NetConnection> ConnectionPtr;

    explicit SimServer(const SimData& data = defaultSimData());
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Listens on 127.0.0.1 (`port` 0: the system chooses; after a first start
    // the port in use is kept) and returns the bound port; throws
    // std::runtime_error when it cannot listen.
    unsigned short start(unsigned short port = 0);
    // Closes the listener and every connection; the book is kept.
    void stop();
    unsigned short restart();
    bool running() const;
    unsigned short port() const { return m_port.load(); }
    std::string address() const;  // "127.0.0.1:<port>"

    // Behaviour at run time.
    void setFillRule(FillRule rule);
    void setDelay(const std::string& operation, int milliseconds);
    void setError(const std::string& operation, int errorId, const std::string& message,
                  bool asStatus = false);
    void clearError(const std::string& operation);
    void setDropAfterRequests(int requests);
    void setDropOnOperation(const std::string& operation);
    void setLoginResult(int result, const std::string& reason = std::string());
    // The login-status pushes of account logins go out just ahead of the next answer of
    // `operation` (empty: right after the login's answer, the default).
    void setLoginStatusBefore(const std::string& operation);
    // createCommand answers success without the order id (the order is made and pushed).
    void setAnswerWithoutOrderId(bool on);
    void setPageSize(int records);
    // Scripts `operation` (future_trade functions by name, the login envelope as
    // "proxy.login"); an empty handler restores the built-in answer. Delays, drops
    // and scripted errors still apply first.
    void setHandler(const std::string& operation, SimHandler handler);
    SimBehaviour behaviour() const;

    // Observations.
    int requestCount(const std::string& operation) const;
    int totalRequests() const;
    int decodeFailures() const { return m_decodeFailures.load(); }
    bool lastRequest(const std::string& operation, SimRequest& out) const;
    // Waits (bounded) until `operation` has been received `count` times. The bounds are
    // generous: they only end a test that has gone wrong, on however loaded a machine.
    bool waitForRequests(const std::string& operation, int count,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) const;
    int connectionCount();
    bool waitForConnections(int count,
                            std::chrono::milliseconds limit = std::chrono::milliseconds(60000));

    // The book.
    std::vector<SimOrder> orders() const;
    bool order(int id, SimOrder& out) const;
    long long positionVolume(const std::string& accountId, const std::string& market,
                             const std::string& code) const;
    double available(const std::string& accountId) const;
    // Records as the server sends them (first encoding), for tests to compare.
    bson::BSONObj accountRecord(const std::string& accountId) const;
    // Adds `count` finished order commands (for paging tests).
    void addHistoricalCommands(int count);

    // Pushes to every connection; the number of connections reached.
    int pushLoginStatus(const std::string& accountId, int status, const std::string& message);
    int pushPrice(const std::string& market, const std::string& code, double lastPrice);
    int pushMessage(const std::string& message);
    int push(const std::string& method, const bson::BSONObj& params);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::atomic<unsigned short> m_port{0};
    std::atomic<int> m_decodeFailures{0};
};

// Registers every record module of the library once per process (the
// simulator decodes and encodes records through the registry).
void registerRecords();

}  // namespace sim
