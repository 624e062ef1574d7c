#include "support/TestRpcServer.h"

#include <stdexcept>
#include <utility>

#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>

#include "support/IoRunner.h"

namespace testsupport {

namespace {

const char* const kHost = "127.0.0.1";
const char* const kOnConnected = "onConnected";

}  // namespace

RpcReply RpcReply::result(const bson::BSONObj& document) {
    RpcReply reply;
    reply.kind = kResult;
    reply.documents.push_back(document.getOwned());
    return reply;
}

RpcReply RpcReply::error(const bson::BSONObj& document) {
    RpcReply reply;
    reply.kind = kError;
    reply.documents.push_back(document.getOwned());
    return reply;
}

RpcReply RpcReply::error(int code, const std::string& message) {
    return error(BSON("ErrorID" << code << "ErrorMsg" << message));
}

RpcReply RpcReply::parts(const std::vector<bson::BSONObj>& documents, bool marker) {
    RpcReply reply;
    reply.kind = kParts;
    for (const bson::BSONObj& document : documents) {
        reply.documents.push_back(document.getOwned());
    }
    reply.marker = marker;
    return reply;
}

RpcReply RpcReply::none() {
    return RpcReply();
}

RpcReply& RpcReply::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

TestRpcServer::TestRpcServer(const RpcServerOptions& options)
    : m_options(options), m_runner(new IoRunner), m_port(options.port) {}

TestRpcServer::~TestRpcServer() {
    stop();
    // The handler thunks point at this object: let the threads end first.
    m_runner.reset();
}

void TestRpcServer::on(const std::string& method, RpcHandlerFn handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_server && m_handlers.count(method) == 0 && method != kOnConnected) {
        throw std::logic_error("TestRpcServer: register " + method + " before start()");
    }
    m_handlers[method] = std::move(handler);
}

unsigned short TestRpcServer::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_server) {
        return m_port.load();
    }
    net::RPCServer::FuncTableByName table;
    for (const auto& entry : m_handlers) {
        const std::string name = entry.first;
        table[name] = [this, name](const bson::BSONObj& params, long long requestId,
                                   const ConnectionPtr& connection) {
            return dispatch(name, params, requestId, connection);
        };
    }
    // Always there, so that connections are counted.
    table[kOnConnected] = [this](const bson::BSONObj& params, long long requestId,
                                 const ConnectionPtr& connection) {
        ++m_accepted;
        return dispatch(kOnConnected, params, requestId, connection);
    };
    boost::shared_ptr<net::RPCServer> server =
        boost::make_shared<net::RPCServer>(m_runner->io, kHost, m_port.load(), table);
    server->config.timeoutSecond = m_options.timeoutSecond;
    server->config.isUseSSL = m_options.tls;
    server->config.crtPath = m_options.certFile;
    server->config.serverKeyPath = m_options.keyFile;
    server->config.tempDhPath = m_options.dhFile;
    server->engine = m_options.engine;
    server->start(false);
    m_port.store(server->getPort());
    m_server = server;
    return m_port.load();
}

void TestRpcServer::stop() {
    boost::shared_ptr<net::RPCServer> server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        server.swap(m_server);
    }
    if (server) {
        server->stop();
    }
}

unsigned short TestRpcServer::restart() {
    stop();
    return start();
}

std::string TestRpcServer::address() const {
    return std::string(kHost) + ":" + std::to_string(m_port.load());
}

bool TestRpcServer::running() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_server != nullptr;
}

boost::shared_ptr<net::RPCServer> TestRpcServer::server() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_server;
}

std::vector<TestRpcServer::ConnectionPtr> TestRpcServer::connections() {
    boost::shared_ptr<net::RPCServer> current = server();
    std::vector<ConnectionPtr> result;
    if (current) {
        for (const ConnectionPtr& connection : current->getAllConnections()) {
            result.push_back(connection);
        }
    }
    return result;
}

int TestRpcServer::connectionCount() {
    return static_cast<int>(connections().size());
}

bool TestRpcServer::waitForConnections(int count, std::chrono::milliseconds limit) {
    return waitFor([this, count] { return connectionCount() == count; }, limit);
}

int TestRpcServer::calls(const std::string& method) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_calls.find(method);
    return it == m_calls.end() ? 0 : it->second;
}

void TestRpcServer::notify(const std::string& method, const bson::BSONObj& params) {
    if (boost::shared_ptr<net::RPCServer> current = server()) {
        current->sendNotification(params, method);
    }
}

bool TestRpcServer::notify(const ConnectionPtr& connection, const std::string& method,
                           const bson::BSONObj& params) {
    boost::shared_ptr<net::RPCServer> current = server();
    return current && current->sendNotification(params, method, connection);
}

bson::BSONObj TestRpcServer::dispatch(const std::string& method, const bson::BSONObj& params,
                                      long long requestId, const ConnectionPtr& connection) {
    RpcHandlerFn handler;
    boost::shared_ptr<net::RPCServer> current;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls[method];
        const auto it = m_handlers.find(method);
        if (it != m_handlers.end()) {
            handler = it->second;
        }
        current = m_server;
    }
    if (!handler) {
        return bson::BSONObj();
    }
    RpcCall call;
    call.method = method;
    call.params = params.getOwned();
    call.requestId = requestId;
    call.connection = connection;
    // Exceptions go on to the server, which answers them as errors.
    RpcReply reply = handler(call);
    if (reply.delay.count() <= 0) {
        // Results and errors take the server's own answer path.
        if (reply.kind == RpcReply::kResult) {
            return reply.documents.front();
        }
        if (reply.kind == RpcReply::kError) {
            throw reply.documents.front();
        }
        send(current, reply, requestId, connection);
        return bson::BSONObj();
    }
    if (reply.kind == RpcReply::kNone || !current) {
        return bson::BSONObj();
    }
    auto timer = std::make_shared<boost::asio::steady_timer>(m_runner->io, reply.delay);
    timer->async_wait(
        [timer, current, reply, requestId, connection](const boost::system::error_code& error) {
            if (!error) {
                send(current, reply, requestId, connection);
            }
        });
    return bson::BSONObj();
}

void TestRpcServer::send(const boost::shared_ptr<net::RPCServer>& server, const RpcReply& reply,
                         long long requestId, const ConnectionPtr& connection) {
    if (!server || !connection) {
        return;
    }
    switch (reply.kind) {
        case RpcReply::kResult:
            if (reply.documents.front().objsize() > 5) {
                server->sendData(reply.documents.front(), requestId, connection, 0);
            }
            break;
        case RpcReply::kError:
            server->sendData(reply.documents.front(), requestId, connection, 1);
            break;
        case RpcReply::kParts:
            for (size_t i = 0; i < reply.documents.size(); ++i) {
                if (reply.marker) {
                    const bool last = i + 1 == reply.documents.size();
                    server->sendData(reply.documents[i], requestId, connection, last, 0, 0);
                } else {
                    server->sendData(reply.documents[i], requestId, connection, 0);
                }
            }
            break;
        case RpcReply::kNone:
            break;
    }
}

}  // namespace testsupport
