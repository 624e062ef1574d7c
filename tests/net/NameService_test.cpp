// The name-service client: what goes on the wire for each operation, how replies are
// decoded (leniently), that nothing happens without an RPC client, and, through the
// engine, that a client asking for its address fails in bounded time when there is no
// name service and connects to the address the name service gives when there is one.
//
// The engine tests start the engine of this process once (first engine test) and stop
// it at the end of the program.
#include "libs/base/src/net/rpc_Name.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "libs/base/src/net/RPCServer.h"
#include "support/IoRunner.h"
#include "support/TestRpcServer.h"

namespace {

using net::rpc_NameService_client;
using testsupport::waitFor;

bson::BSONObj json(const char* text) {
    return bson::fromjson(text);
}

// Replaces the transport with a script: records every call and answers from `answer`
// (or throws `thrown`). The public operations still test for an RPC client first.
class ScriptedNameService : public rpc_NameService_client {
  public:
    struct Call {
        std::string transport;
        std::string method;
        bson::BSONObj params;
    };

    bson::BSONObj _request(const std::string& method, const bson::BSONObj& params) override {
        calls.push_back({"request", method, params.getOwned()});
        if (throwDocument) {
            throw thrown;
        }
        if (throwOther) {
            throw std::runtime_error("transport broke");
        }
        return answer;
    }
    void _emitRequest(const std::string& method, const bson::BSONObj& params,
                      const net::CallbackFunc& callback) override {
        calls.push_back({"emitRequest", method, params.getOwned()});
        callbacks.push_back(callback);
    }
    bson::BSONObj _subscribe(const std::string& method, const bson::BSONObj& params,
                             const net::CallbackFunc& callback, net::r_int64& id) override {
        calls.push_back({"subscribe", method, params.getOwned()});
        callbacks.push_back(callback);
        id = 7;
        return answer;
    }
    net::r_int64 _emitSubscribe(const std::string& method, const bson::BSONObj& params,
                                const net::CallbackFunc& callback) override {
        calls.push_back({"emitSubscribe", method, params.getOwned()});
        callbacks.push_back(callback);
        return 7;
    }

    std::vector<Call> calls;
    std::vector<net::CallbackFunc> callbacks;
    bson::BSONObj answer;
    bool throwDocument = false;
    bool throwOther = false;
    bson::BSONObj thrown;
};

// An RPC client that is never started: it only makes the operations go to the script.
boost::shared_ptr<net::RPCClient> idleClient() {
    static boost::asio::io_service io;
    return boost::make_shared<net::RPCClient>(io, std::string("127.0.0.1"), 1u);
}

TEST(NameServiceTest, WithoutClientEveryOperationReturnsAtOnce) {
    ScriptedNameService ns;
    EXPECT_FALSE(ns.hasClient());
    bool success = true;
    bson::BSONObj error = json("{keep: 1}");
    std::string address = "old";
    std::vector<std::string> servers = {"s"};
    std::map<std::string, std::string> tags = {{"k", "v"}};
    bson::BSONObj reply = json("{keep: 2}");

    ns.connect(&reply);
    ns.disconnect(success, &error);
    ns.registerServer("t", "127.0.0.1:1", success, &error);
    ns.unregisterServer("t", "127.0.0.1:1", success, &error);
    ns.requestServer("t", address, &error);
    ns.getTagInfo("t", servers, tags, &error);
    EXPECT_TRUE(success);
    EXPECT_EQ(address, "old");
    EXPECT_EQ(servers, std::vector<std::string>{"s"});
    EXPECT_EQ(tags.size(), 1u);
    EXPECT_EQ(error.toString(), json("{keep: 1}").toString());
    EXPECT_EQ(reply.toString(), json("{keep: 2}").toString());

    int handlerCalls = 0;
    ns.connect_async([&](const bson::BSONObj&) { ++handlerCalls; });
    ns.disconnect_async([&](bool, const bson::BSONObj&) { ++handlerCalls; });
    ns.registerServer_async("t", "a:1", [&](bool, const bson::BSONObj&) { ++handlerCalls; });
    ns.unregisterServer_async("t", "a:1", [&](bool, const bson::BSONObj&) { ++handlerCalls; });
    ns.requestServer_async("t", [&](const std::string&, const bson::BSONObj&) { ++handlerCalls; });
    ns.getTagInfo_async(
        "t", [&](const std::vector<std::string>&, const std::map<std::string, std::string>&,
                 const bson::BSONObj&) { ++handlerCalls; });
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(ns.calls.empty());  // the transport was never reached
}

// Method, transport and parameter document of every operation.
TEST(NameServiceTest, WhatEachOperationSends) {
    ScriptedNameService ns;
    ns.setClient(idleClient());
    ASSERT_TRUE(ns.hasClient());
    bool success = false;
    std::string address;
    std::vector<std::string> servers;
    std::map<std::string, std::string> tags;
    bson::BSONObj reply;
    ns.connect(&reply);
    ns.connect_async(rpc_NameService_client::ConnectHandler());
    ns.disconnect(success, nullptr);
    ns.disconnect_async(rpc_NameService_client::SuccessHandler());
    ns.registerServer("trade", "127.0.0.1:7001", success, nullptr);
    ns.registerServer_async("trade", "127.0.0.1:7001", rpc_NameService_client::SuccessHandler());
    ns.unregisterServer("trade", "127.0.0.1:7001", success, nullptr);
    ns.unregisterServer_async("trade", "127.0.0.1:7001", rpc_NameService_client::SuccessHandler());
    ns.requestServer("trade", address, nullptr);
    ns.requestServer_async("trade", rpc_NameService_client::AddressHandler());
    ns.getTagInfo("trade", servers, tags, nullptr);
    ns.getTagInfo_async("trade", rpc_NameService_client::TagInfoHandler());

    const struct {
        const char* transport;
        const char* method;
        const char* params;
    } expected[] = {
        {"request", "connect", "{}"},
        {"emitSubscribe", "connect", "{}"},
        {"request", "disconnect", "{}"},
        {"emitRequest", "disconnect", "{}"},
        {"request", "registerServer", "{tag: 'trade', address: '127.0.0.1:7001'}"},
        {"emitRequest", "registerServer", "{tag: 'trade', address: '127.0.0.1:7001'}"},
        {"request", "unregisterServer", "{tag: 'trade', address: '127.0.0.1:7001'}"},
        {"emitRequest", "unregisterServer", "{tag: 'trade', address: '127.0.0.1:7001'}"},
        {"request", "requestServer", "{tag: 'trade'}"},
        {"emitRequest", "requestServer", "{tag: 'trade'}"},
        {"request", "getTagInfo", "{tag: 'trade'}"},
        {"emitRequest", "getTagInfo", "{tag: 'trade'}"},
    };
    ASSERT_EQ(ns.calls.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < ns.calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ns.calls[i].transport, expected[i].transport);
        EXPECT_EQ(ns.calls[i].method, expected[i].method);
        EXPECT_TRUE(ns.calls[i].params.binaryEqual(json(expected[i].params)))
            << ns.calls[i].params.toString();
    }
}

// Blocking forms: which answers change the outputs.
TEST(NameServiceTest, BlockingRepliesDecodedLeniently) {
    ScriptedNameService ns;
    ns.setClient(idleClient());
    const struct {
        const char* answer;
        bool before;
        bool after;
    } successCases[] = {
        {"{success: true}", false, true}, {"{success: false}", true, false},
        {"{success: 1}", true, false},    {"{success: 'true'}", true, false},
        {"{other: true}", true, true},    {"{other: true}", false, false},
    };
    for (const auto& c : successCases) {
        SCOPED_TRACE(c.answer);
        ns.answer = json(c.answer);
        bool success = c.before;
        ns.registerServer("t", "a:1", success, nullptr);
        EXPECT_EQ(success, c.after);
        success = c.before;
        ns.unregisterServer("t", "a:1", success, nullptr);
        EXPECT_EQ(success, c.after);
        success = c.before;
        ns.disconnect(success, nullptr);
        EXPECT_EQ(success, c.after);
    }

    const struct {
        const char* answer;
        const char* address;
    } addressCases[] = {
        {"{address: '127.0.0.1:7001'}", "127.0.0.1:7001"},
        {"{}", "old"},
        {"{address: 7001}", "old"},
        {"{address: ''}", ""},
    };
    for (const auto& c : addressCases) {
        ns.answer = json(c.answer);
        std::string address = "old";
        ns.requestServer("t", address, nullptr);
        EXPECT_EQ(address, c.address) << c.answer;
    }

    ns.answer = json("{servers: ['a:1', 5, 'b:2'], tags: {x: '1', y: 2}}");
    std::vector<std::string> servers = {"old"};
    std::map<std::string, std::string> tags = {{"old", "1"}};
    ns.getTagInfo("t", servers, tags, nullptr);
    EXPECT_EQ(servers, (std::vector<std::string>{"a:1", "b:2"}));
    EXPECT_EQ(tags, (std::map<std::string, std::string>{{"x", "1"}}));
    ns.answer = json("{servers: 'a:1', tags: ['x']}");
    ns.getTagInfo("t", servers, tags, nullptr);
    EXPECT_EQ(servers.size(), 2u);
    EXPECT_EQ(tags.size(), 1u);

    ns.answer = json("{status: 'up'}");
    bson::BSONObj reply;
    ns.connect(&reply);
    EXPECT_EQ(reply.toString(), ns.answer.toString());
}

TEST(NameServiceTest, ErrorAnswerGoesToErrorAndLeavesOutputs) {
    ScriptedNameService ns;
    ns.setClient(idleClient());
    ns.throwDocument = true;
    ns.thrown = json("{ErrorID: 200003, ErrorMsg: '超时'}");
    bool success = true;
    bson::BSONObj error;
    ns.registerServer("t", "a:1", success, &error);
    EXPECT_TRUE(success);
    EXPECT_EQ(error["ErrorID"].numberInt(), 200003);
    std::string address = "old";
    error = bson::BSONObj();
    ns.requestServer("t", address, &error);
    EXPECT_EQ(address, "old");
    EXPECT_EQ(error["ErrorID"].numberInt(), 200003);
    // No error out-parameter: the error is dropped, nothing breaks.
    ns.requestServer("t", address, nullptr);
    bson::BSONObj reply;
    ns.connect(&reply);
    EXPECT_EQ(reply["ErrorID"].numberInt(), 200003);
    // Anything but an error document passes through.
    ns.throwDocument = false;
    ns.throwOther = true;
    EXPECT_THROW(ns.requestServer("t", address, &error), std::runtime_error);
}

// Asynchronous forms: the handler receives the decoded reply (start values on an error).
TEST(NameServiceTest, ReplyHandlers) {
    ScriptedNameService ns;
    ns.setClient(idleClient());
    const bson::BSONObj none;
    const bson::BSONObj failure = json("{ErrorID: 200000, ErrorMsg: 'x'}");

    std::vector<std::string> addresses;
    std::vector<std::string> errors;
    ns.requestServer_async("t", [&](const std::string& a, const bson::BSONObj& e) {
        addresses.push_back(a);
        errors.push_back(e.toString());
    });
    ASSERT_EQ(ns.callbacks.size(), 1u);
    ns.callbacks[0](json("{address: 'h:1'}"), none, true);
    ns.callbacks[0](json("{}"), none, false);
    ns.callbacks[0](json("{address: 'h:1'}"), failure, false);
    EXPECT_EQ(addresses, (std::vector<std::string>{"h:1", "", ""}));
    EXPECT_EQ(errors[2], failure.toString());

    std::vector<bool> results;
    ns.registerServer_async("t", "a:1",
                            [&](bool s, const bson::BSONObj&) { results.push_back(s); });
    ns.callbacks[1](json("{success: true}"), none, true);
    ns.callbacks[1](json("{success: 1}"), none, true);
    ns.callbacks[1](json("{success: true}"), failure, true);
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));

    std::vector<std::string> servers;
    std::map<std::string, std::string> tags;
    ns.getTagInfo_async(
        "t", [&](const std::vector<std::string>& s, const std::map<std::string, std::string>& t,
                 const bson::BSONObj&) {
            servers = s;
            tags = t;
        });
    ns.callbacks[2](json("{servers: ['a'], tags: {k: 'v'}}"), none, true);
    EXPECT_EQ(servers, std::vector<std::string>{"a"});
    EXPECT_EQ(tags.at("k"), "v");
    ns.callbacks[2](json("{servers: {}, tags: 3}"), none, false);
    EXPECT_TRUE(servers.empty());
    EXPECT_TRUE(tags.empty());

    std::vector<std::string> connectErrors;
    ns.connect_async([&](const bson::BSONObj& e) { connectErrors.push_back(e.toString()); });
    ns.callbacks[3](json("{ignored: 1}"), none, true);
    ns.callbacks[3](none, failure, false);
    EXPECT_EQ(connectErrors, (std::vector<std::string>{none.toString(), failure.toString()}));

    // A handler that throws does not take the client's strand down.
    ns.disconnect_async([](bool, const bson::BSONObj&) { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(ns.callbacks[4](json("{success: true}"), none, true));
}

// ------------------------------------------------------------------ through the engine

net::RPCEngine* engine() {
    return utils::CSingletonT<net::RPCEngine>::instance();
}

class EngineStop : public ::testing::Environment {
  public:
    void TearDown() override {
        if (engine()->isInited()) {
            engine()->setNameServiceClient(boost::shared_ptr<net::RPCClient>());
            engine()->destroy();
            engine()->join();
        }
    }
};

const auto* const g_engineStop = ::testing::AddGlobalTestEnvironment(new EngineStop);

// A name service that knows one tag and records registrations.
struct NameServer {
    explicit NameServer(const std::string& targetAddress) {
        server.on("requestServer", [targetAddress](const testsupport::RpcCall& call) {
            if (call.params["tag"].str() == "trade") {
                return testsupport::RpcReply::result(BSON("address" << targetAddress));
            }
            return testsupport::RpcReply::error(200006, "unknown tag");
        });
        server.on("registerServer", [this](const testsupport::RpcCall& call) {
            std::lock_guard<std::mutex> lock(mutex);
            registered.push_back(call.params.getOwned());
            return testsupport::RpcReply::result(BSON("success" << true));
        });
        server.start();
    }
    std::vector<bson::BSONObj> registrations() {
        std::lock_guard<std::mutex> lock(mutex);
        return registered;
    }
    testsupport::TestRpcServer server;
    std::mutex mutex;
    std::vector<bson::BSONObj> registered;
};

// Connect result of a client: waits (bounded) for the first answer of "connect".
struct ConnectWatch {
    // Subscribing to "connect" also starts the client.
    void attach(const boost::shared_ptr<net::RPCClient>& client) {
        auto state = this->state;
        client->emitSubscribe(
            net::CONNECT_FUNC, bson::BSONObj(),
            [state](const bson::BSONObj&, const bson::BSONObj& error, const bool&) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->errors.push_back(error.getOwned());
            });
    }
    bool waitFirst(bson::BSONObj& error, std::chrono::milliseconds limit) {
        auto state = this->state;
        if (!waitFor(
                [state] {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    return !state->errors.empty();
                },
                limit)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        error = state->errors.front();
        return true;
    }
    struct State {
        std::mutex mutex;
        std::vector<bson::BSONObj> errors;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

void startEngineOnce(const std::string& nameServiceAddress) {
    if (engine()->isInited()) {
        return;
    }
    auto c = boost::make_shared<utils::Configuration>("", true);
    c->parse(
        "[app]\nappName=nameServiceTest\nnetThreadNum=1\nnetProcessThreadNum=1\n"
        "dispatcherThreadNum=1\n"
        "[client_ns]\ntagTemplate=nameservice\nreconnectSecond=1\naddress=" +
        nameServiceAddress +
        "\n"
        "[client_trade]\ntagTemplate=trade.*\nisGetdAddressFromNameServer=1\n"
        "[server_local]\ntag=local\naddress=127.0.0.1:0\n");
    engine()->init(c);
}

TEST(NameServiceEngineTest, AskingWithoutNameServiceFailsInBoundedTime) {
    testsupport::TestRpcServer target;
    target.start();
    NameServer names(target.address());
    startEngineOnce(names.server.address());
    ASSERT_TRUE(engine()->isInited());
    ASSERT_FALSE(engine()->hasClient());

    // The engine's own answer, on its dispatch thread.
    std::atomic<int> answered{0};
    std::string address = "old";
    bson::BSONObj error;
    std::mutex mutex;
    engine()->requestServer_async("trade", [&](const std::string& a, const bson::BSONObj& e) {
        std::lock_guard<std::mutex> lock(mutex);
        address = a;
        error = e.getOwned();
        ++answered;
    });
    ASSERT_TRUE(waitFor([&] { return answered.load() == 1; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(address, "");
        EXPECT_EQ(error["ErrorID"].numberInt(), 200000);
    }

    // A client configured to ask fails its connection attempt instead of waiting.
    boost::shared_ptr<net::RPCClient> client = engine()->createClient("trade");
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->getConfig().isGetdAddressFromNameServer);
    ConnectWatch watch;
    watch.attach(client);
    bson::BSONObj connectError;
    ASSERT_TRUE(watch.waitFirst(connectError, testsupport::kPatience));
    EXPECT_GT(connectError.objsize(), 5) << connectError.toString();
    EXPECT_EQ(target.acceptedCount(), 0);
    EXPECT_EQ(names.server.calls("requestServer"), 0);
    client->destroy();
}

TEST(NameServiceEngineTest, ClientConnectsToTheAddressTheNameServiceGives) {
    testsupport::TestRpcServer target;
    target.start();
    NameServer names(target.address());
    startEngineOnce(names.server.address());

    // The name service's own client: an address, so no name service is asked for it.
    boost::shared_ptr<net::RPCClient> nsClient = engine()->createClient(names.server.address());
    ASSERT_TRUE(nsClient);
    ConnectWatch nsWatch;
    nsWatch.attach(nsClient);
    bson::BSONObj nsError;
    ASSERT_TRUE(nsWatch.waitFirst(nsError, testsupport::kPatience));
    ASSERT_EQ(nsError.objsize(), 5) << nsError.toString();
    engine()->setNameServiceClient(nsClient);

    bool success = false;
    bson::BSONObj error;
    engine()->registerServer("trade", "127.0.0.1:9", success, &error);
    EXPECT_TRUE(success) << error.toString();

    boost::shared_ptr<net::RPCClient> client = engine()->createClient("tradeMain");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->serviceName, "tradeMain");
    // The name service knows "trade" only: the client asks under its own name and fails.
    ConnectWatch unknown;
    unknown.attach(client);
    bson::BSONObj connectError;
    ASSERT_TRUE(unknown.waitFirst(connectError, testsupport::kPatience));
    EXPECT_GT(connectError.objsize(), 5);
    client->destroy();

    client = engine()->createClient("trade");
    ConnectWatch known;
    known.attach(client);
    ASSERT_TRUE(known.waitFirst(connectError, testsupport::kPatience));
    EXPECT_EQ(connectError.objsize(), 5) << connectError.toString();
    EXPECT_TRUE(target.waitForConnections(1))
        << "accepted " << target.acceptedCount() << " remote " << client->remoteAddress()
        << " names " << names.server.connectionCount();
    EXPECT_GE(names.server.calls("requestServer"), 2);

    // A server made by the engine registers the port it really listens on.
    boost::shared_ptr<net::RPCServer> server = engine()->createRPCServer("local");
    ASSERT_TRUE(server);
    EXPECT_NE(server->config.address, "127.0.0.1:0");
    ASSERT_TRUE(waitFor([&] { return names.registrations().size() >= 2; }));
    const bson::BSONObj last = names.registrations().back();
    EXPECT_EQ(last["tag"].str(), "local");
    EXPECT_EQ(last["address"].str(), server->config.address);

    client->destroy();
    engine()->setNameServiceClient(boost::shared_ptr<net::RPCClient>());
    nsClient->destroy();
    server->stop();
}

}  // namespace
