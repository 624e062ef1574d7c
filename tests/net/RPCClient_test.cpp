// The RPC client end to end on loopback: against the library's own RPC server
// (TestRpcServer) for the normal roads, TLS and restarts, and against a
// scripted raw-frame peer (FramePeer) for stalls, late, unknown and broken
// replies and a peer that closes mid-reply. Every wait is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCEngine.h"
#include "tests/support/FramePeer.h"
#include "tests/support/IoRunner.h"
#include "tests/support/TestCert.h"
#include "tests/support/TestRpcServer.h"
#include "utils/Config.h"
#include "utils/Singleton.h"
#include "utils/bson.h"

using testsupport::FramePeer;
using testsupport::PeerRequest;
using testsupport::RpcCall;
using testsupport::RpcReply;
using testsupport::TestRpcServer;
using testsupport::waitFor;

namespace {

// Every answer a callback received, in order. A client may still answer a
// subscription after the test body has ended (its server goes away before the
// fixture stops the client): the callbacks reach the recorder through a link
// the destructor cuts, and an answer after that is ignored.
struct Answers {
    struct Link {
        std::mutex mutex;
        Answers* owner = nullptr;
    };

    std::mutex mutex;
    std::vector<bson::BSONObj> results;
    std::vector<bson::BSONObj> errors;
    std::vector<bool> firsts;
    std::atomic<int> count{0};
    std::shared_ptr<Link> link = std::make_shared<Link>();

    Answers() { link->owner = this; }
    ~Answers() {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->owner = nullptr;
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    net::CallbackFunc callback() {
        std::shared_ptr<Link> l = link;
        return [l](const bson::BSONObj& r, const bson::BSONObj& e, const bool& first) {
            std::lock_guard<std::mutex> alive(l->mutex);
            Answers* self = l->owner;
            if (self == nullptr) {
                return;
            }
            std::lock_guard<std::mutex> lock(self->mutex);
            self->results.push_back(r.getOwned());
            self->errors.push_back(e.getOwned());
            self->firsts.push_back(first);
            ++self->count;
        };
    }
    bson::BSONObj error(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return i < errors.size() ? errors[i] : bson::BSONObj();
    }
    bson::BSONObj result(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return i < results.size() ? results[i] : bson::BSONObj();
    }
    bool waitCount(int n) {
        return waitFor([&] { return count.load() >= n; });
    }
};

void settle(int ms = 150) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int errorId(const bson::BSONObj& error) {
    return error.hasField("ErrorID") ? error["ErrorID"].numberInt() : -1;
}

// Runs the engine's dispatch service for one test (clients made on an I/O
// service alone, and the name-service answer, use it).
class EngineDispatch {
  public:
    EngineDispatch() : m_engine(utils::CSingletonT<net::RPCEngine>::instance()) {
        m_thread = std::thread([this] { m_engine->dispatchService.run(); });
    }
    ~EngineDispatch() {
        m_engine->dispatchService.stop();
        m_thread.join();
        m_engine->dispatchService.restart();
    }

  private:
    net::RPCEngine* m_engine;
    std::thread m_thread;
};

class RPCClientTest : public ::testing::Test {
  protected:
    // The request time-out is reached only where a test leaves a request unanswered.
    boost::shared_ptr<net::RPCClient> makeClient(const std::string& address,
                                                 int requestTimeout = 60, int reconnect = -1) {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto client = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = address;
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = requestTimeout;
        config.reconnectSecond = reconnect;
        client->setConfig(config);
        clients.push_back(client);
        return client;
    }

    // Connects through the "connect" pseudo-method; true once answered without error.
    bool connect(const boost::shared_ptr<net::RPCClient>& client) {
        Answers a;
        EXPECT_EQ(client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback()), -1);
        return a.waitCount(1) && a.error(0).isEmpty() && client->isConnected();
    }

    // A request answered by the peer after everything it sent before: its answer runs on
    // the dispatch strand after theirs.
    void marker(const boost::shared_ptr<net::RPCClient>& client) {
        Answers m;
        client->emitRequest("marker", bson::BSONObj(), m.callback(), 0, 60);
        ASSERT_TRUE(m.waitCount(1));
        EXPECT_TRUE(m.error(0).isEmpty()) << m.error(0).toString();
    }

    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
            c->stop();
        }
        settle(50);
        clients.clear();
    }

    testsupport::IoRunner runner;
    std::vector<boost::shared_ptr<net::RPCClient>> clients;
};

}  // namespace

TEST_F(RPCClientTest, BlockingAndAsyncRequestsAgainstRpcServer) {
    TestRpcServer server;
    server.on("add", [](const RpcCall& call) {
        return RpcReply::result(BSON("sum" << call.params["a"].Int() + 1));
    });
    server.on("refuse", [](const RpcCall&) { return RpcReply::error(200001, "refused"); });
    server.start();
    auto client = makeClient(server.address());
    ASSERT_TRUE(connect(client));

    EXPECT_EQ(client->request("add", BSON("a" << 1)).toString(), BSON("sum" << 2).toString());
    try {
        client->request("refuse", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(e.toString(), BSON("error" << BSON("ErrorID" << 200001 << "ErrorMsg"
                                                               << "refused"))
                                    .toString());
    }

    Answers a;
    const long long id = client->emitRequest("add", BSON("a" << 10), a.callback());
    EXPECT_GT(id, 0);
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_EQ(a.result(0).toString(), BSON("sum" << 11).toString());
    EXPECT_TRUE(a.error(0).isEmpty());
    EXPECT_TRUE(a.firsts[0]);
    // Compressed requests are answered the same way.
    EXPECT_EQ(client->request("add", BSON("a" << 4), 2).toString(), BSON("sum" << 5).toString());
    EXPECT_EQ(client->safeRequest("add", BSON("a" << 6), 1).toString(),
              BSON("sum" << 7).toString());
    EXPECT_FALSE(client->localAddress().empty());
    EXPECT_EQ(client->remoteAddress(), server.address());
}

TEST_F(RPCClientTest, NotConnectedFailsAtOnce) {
    auto client = makeClient("127.0.0.1:1");
    try {
        client->request("m", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(errorId(e), 200000);
        EXPECT_EQ(e["ErrorMsg"].String(), "未建立连接");
    }
    Answers a;
    EXPECT_EQ(client->emitRequest("m", bson::BSONObj(), a.callback()), 0);
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_EQ(errorId(a.error(0)), 200000);
    ASSERT_TRUE(testsupport::drained(*client->getStrand()));  // a second answer came before
    EXPECT_EQ(a.count.load(), 1);
}

TEST_F(RPCClientTest, StreamedReplyIsCollected) {
    TestRpcServer server;
    server.on("list", [](const RpcCall&) {
        return RpcReply::parts({BSON("n" << 1 << "last" << false),
                                BSON("n" << 2 << "last" << false),
                                BSON("n" << 3 << "last" << true)});
    });
    server.on("marked", [](const RpcCall&) {
        return RpcReply::parts({BSON("n" << 1), BSON("n" << 2)}, true);
    });
    server.start();
    auto client = makeClient(server.address());
    ASSERT_TRUE(connect(client));
    Answers a;
    const long long id = client->emitRequest("list", bson::BSONObj(), a.callback());
    ASSERT_TRUE(a.waitCount(3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.result(i)["n"].Int(), i + 1);
    }
    EXPECT_TRUE(a.firsts[0]);
    EXPECT_FALSE(a.firsts[2]);
    Answers b;
    client->emitRequest("marked", bson::BSONObj(), b.callback());
    ASSERT_TRUE(b.waitCount(2));
    ASSERT_TRUE(testsupport::drained(*client->getStrand()));  // a further answer came before
    EXPECT_EQ(a.count.load(), 3);
    EXPECT_EQ(b.count.load(), 2);
    EXPECT_FALSE(client->getConnection()->isPending(id));
}

// A blocking request is answered once, by the last part of a streamed answer;
// requestParts hands over every part. The connection's own blocking form does the same.
TEST_F(RPCClientTest, BlockingRequestWaitsForTheLastPart) {
    TestRpcServer server;
    server.on("list", [](const RpcCall&) {
        return RpcReply::parts({BSON("n" << 1 << "last" << false),
                                BSON("n" << 2 << "last" << false),
                                BSON("n" << 3 << "last" << true)});
    });
    server.on("marked", [](const RpcCall&) {
        return RpcReply::parts({BSON("n" << 1), BSON("n" << 2)}, true);
    });
    server.on("single", [](const RpcCall&) { return RpcReply::result(BSON("n" << 7)); });
    // "last" of any type but a true boolean means more to come.
    server.on("oddLast", [](const RpcCall&) {
        return RpcReply::parts({BSON("n" << 1 << "last" << 1), BSON("n" << 2 << "last" << true)});
    });
    server.start();
    auto client = makeClient(server.address());
    ASSERT_TRUE(connect(client));

    const struct {
        const char* method;
        std::vector<std::string> parts;
    } cases[] = {
        {"list", {"{ n: 1, last: false }", "{ n: 2, last: false }", "{ n: 3, last: true }"}},
        {"marked", {"{ n: 1, last: false }", "{ n: 2, last: true }"}},
        {"single", {"{ n: 7 }"}},
        {"oddLast", {"{ n: 1, last: 1 }", "{ n: 2, last: true }"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(client->request(c.method, bson::BSONObj()).toString(), c.parts.back());
        std::vector<std::string> got;
        for (const bson::BSONObj& part : client->requestParts(c.method, bson::BSONObj())) {
            got.push_back(part.toString());
        }
        EXPECT_EQ(got, c.parts);
        EXPECT_EQ(client->getConnection()->request(c.method, bson::BSONObj(), false).toString(),
                  c.parts.back());
    }
    EXPECT_EQ(client->getConnection()->pendingCount(), 0u);

    // Made on the dispatch strand, where answers are handed out, the wait still ends
    // with every part (the parts are collected on the network thread).
    auto done = std::make_shared<std::promise<std::vector<bson::BSONObj>>>();
    std::future<std::vector<bson::BSONObj>> onStrand = done->get_future();
    boost::asio::post(*client->getStrand(),
                      [client, done] { done->set_value(client->requestParts("list", {})); });
    ASSERT_EQ(onStrand.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::vector<bson::BSONObj> parts = onStrand.get();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]["n"].Int(), 1);
    EXPECT_EQ(parts[2]["n"].Int(), 3);
}

// A stream that stops ends in the time-out, one that fails part-way in its failure;
// the time-out starts again with every part, so a slow stream that keeps coming is
// waited for.
TEST_F(RPCClientTest, BlockingStreamedRequestEndsOnStallFailureOrLoss) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        if (r.func == "stops") {
            p.reply(r, 0, BSON("n" << 1 << "last" << false));
        } else if (r.func == "fails") {
            p.reply(r, 0, BSON("n" << 1 << "last" << false));
            p.reply(r, 1,
                    BSON("ErrorID" << 300000 << "ErrorMsg"
                                   << "broken"));
        } else if (r.func == "slow") {
            // Each gap is shorter than the 2 s time-out, the whole stream longer.
            for (int n = 1; n <= 3; ++n) {
                p.reply(r, 0, BSON("n" << n << "last" << (n == 3)));
                if (n < 3) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                }
            }
        } else if (r.func == "lost") {
            p.reply(r, 0, BSON("n" << 1 << "last" << false));
            p.closeConnections();
        }
    });
    auto client = makeClient(peer.address(), 2);
    ASSERT_TRUE(connect(client));

    const auto start = std::chrono::steady_clock::now();
    try {
        client->request("stops", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(errorId(e), 200003) << e.toString();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));

    try {
        client->requestParts("fails", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(e.toString(), BSON("error" << BSON("ErrorID" << 300000 << "ErrorMsg"
                                                               << "broken"))
                                    .toString());
    }

    const std::vector<bson::BSONObj> slow = client->requestParts("slow", bson::BSONObj());
    ASSERT_EQ(slow.size(), 3u);
    EXPECT_EQ(slow[2].toString(), BSON("n" << 3 << "last" << true).toString());
    EXPECT_EQ(client->getConnection()->pendingCount(), 0u);

    try {
        client->request("lost", bson::BSONObj());
        FAIL() << "no throw";
    } catch (const bson::BSONObj& e) {
        EXPECT_TRUE(net::isNetError(e)) << e.toString();
    }
}

TEST_F(RPCClientTest, SubscriptionAndPushReachTheirHandlers) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        if (r.func == "subscribeQuote") {
            p.reply(r, 0, BSON("q" << 1));
            p.reply(r, 0, BSON("q" << 2));
        } else if (r.func == "marker") {
            p.reply(r, 0, BSON("m" << 1));
        }
    });
    auto client = makeClient(peer.address());
    std::mutex mutex;
    std::vector<std::string> pushes;
    client->notifyHandler = [&](const std::string& method, const bson::BSONObj& params) {
        std::lock_guard<std::mutex> lock(mutex);
        pushes.push_back(method + " " + params.toString());
    };
    ASSERT_TRUE(connect(client));
    ASSERT_TRUE(peer.waitForConnections(1));

    Answers a;
    const long long id = client->emitSubscribe("subscribeQuote",
                                               BSON("code"
                                                    << "600000"),
                                               a.callback());
    ASSERT_TRUE(a.waitCount(2));
    EXPECT_EQ(a.result(1)["q"].Int(), 2);
    EXPECT_TRUE(client->getConnection()->isPending(id));

    EXPECT_EQ(peer.push("pushMsg", BSON("msg"
                                        << "hi")),
              1);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !pushes.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(pushes[0], "pushMsg " + BSON("msg"
                                               << "hi")
                                              .toString());
    }

    client->unsubscribe("unsubscribeQuote", id);
    ASSERT_TRUE(peer.waitForRequests(2));
    const PeerRequest u = peer.requests()[1];
    EXPECT_EQ(u.func, "unsubscribeQuote");
    EXPECT_EQ(u.params.toString(), BSON("seq" << static_cast<int>(id)).toString());
    EXPECT_FALSE(client->getConnection()->isPending(id));
    // A reply still arriving for the ended subscription goes nowhere.
    peer.sendRaw(-1, FramePeer::replyFrame(static_cast<unsigned long long>(id), 0, BSON("q" << 3)));
    marker(client);
    EXPECT_EQ(a.count.load(), 2);
}

TEST_F(RPCClientTest, TimeOutOnceAndLateReplyDropped) {
    FramePeer peer;
    peer.setScript([](FramePeer&, const PeerRequest&) {});  // never answers
    auto client = makeClient(peer.address());
    ASSERT_TRUE(connect(client));
    Answers a;
    const auto start = std::chrono::steady_clock::now();
    const long long id = client->emitRequest("slow", bson::BSONObj(), a.callback(), 0, 1);
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(errorId(a.error(0)), 200003);
    EXPECT_EQ(a.error(0)["ErrorMsg"].String(), "超时");
    EXPECT_FALSE(client->getConnection()->isPending(id));

    peer.sendRaw(-1, FramePeer::replyFrame(static_cast<unsigned long long>(id), 0, BSON("x" << 1)));
    peer.setScript([](FramePeer& p, const PeerRequest& r) { p.reply(r, 0, BSON("m" << 1)); });
    marker(client);
    EXPECT_EQ(a.count.load(), 1);
    EXPECT_TRUE(client->isConnected());
}

TEST_F(RPCClientTest, StallingRpcServerTimesOutBlockingRequest) {
    TestRpcServer server;
    server.on("stall", [](const RpcCall&) { return RpcReply::none(); });
    // Answers only once the client has given up on it, however slow the machine.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    server.on("late", [released](const RpcCall&) {
        testsupport::ready(released);
        return RpcReply::result(BSON("ok" << 1));
    });
    server.on("after", [](const RpcCall&) { return RpcReply::result(BSON("ok" << 2)); });
    server.start();
    auto client = makeClient(server.address(), 1);
    ASSERT_TRUE(connect(client));
    for (const char* method : {"stall", "late"}) {
        try {
            client->request(method, bson::BSONObj());
            FAIL() << "no throw";
        } catch (const bson::BSONObj& e) {
            EXPECT_EQ(errorId(e), 200003) << method;
        }
    }
    release->set_value();
    // Requests of a connection are answered one after the other: this one's answer comes
    // after the late one, which has then been dropped.
    Answers after;
    client->emitRequest("after", bson::BSONObj(), after.callback(), 0, 60);
    ASSERT_TRUE(after.waitCount(1));
    EXPECT_TRUE(after.error(0).isEmpty()) << after.error(0).toString();
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->getConnection()->pendingCount(), 0u);
}

TEST_F(RPCClientTest, UnknownIdAndMalformedReplyAreSkipped) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        p.sendRaw(r.connection, FramePeer::replyFrame(r.id + 1000, 0, BSON("wrong" << 1)));
        net::ByteArray bad = FramePeer::replyFrame(r.id, 0, BSON("x" << 1));
        bad[12] = 0xF0;  // the document's size no longer fits the frame
        p.sendRaw(r.connection, bad);
        p.reply(r, 0, BSON("right" << 1));
    });
    auto client = makeClient(peer.address());
    ASSERT_TRUE(connect(client));
    Answers a;
    client->emitRequest("m", bson::BSONObj(), a.callback());
    ASSERT_TRUE(a.waitCount(1));
    // The right reply was the last frame sent; its answer ran last on the dispatch strand.
    ASSERT_TRUE(testsupport::drained(*client->getStrand()));
    EXPECT_EQ(a.count.load(), 1);
    EXPECT_EQ(a.result(0).toString(), BSON("right" << 1).toString());
    EXPECT_TRUE(client->isConnected());
}

TEST_F(RPCClientTest, PeerClosingMidReplyFailsEveryPendingRequestOnce) {
    FramePeer peer;
    peer.setScript([](FramePeer& p, const PeerRequest& r) {
        if (r.func == "third") {
            const net::ByteArray f = FramePeer::replyFrame(r.id, 0, BSON("x" << 1));
            p.sendRaw(r.connection, f.data(), 20);
            p.closeConnections();
        }
    });
    auto client = makeClient(peer.address(), 5);
    ASSERT_TRUE(connect(client));
    Answers connectEvents;
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), connectEvents.callback());
    ASSERT_TRUE(connectEvents.waitCount(1));  // answered at once: connected

    Answers a, b, c;
    client->emitRequest("first", bson::BSONObj(), a.callback());
    client->emitRequest("second", bson::BSONObj(), b.callback());
    client->emitRequest("third", bson::BSONObj(), c.callback());
    ASSERT_TRUE(a.waitCount(1) && b.waitCount(1) && c.waitCount(1));
    for (Answers* x : {&a, &b, &c}) {
        EXPECT_TRUE(net::isNetError(x->error(0))) << x->error(0).toString();
    }
    ASSERT_TRUE(connectEvents.waitCount(2));
    EXPECT_TRUE(net::isNetError(connectEvents.error(1)));
    ASSERT_TRUE(testsupport::drained(*client->getStrand()));  // a second failure came before
    EXPECT_EQ(a.count.load() + b.count.load() + c.count.load(), 3);
    EXPECT_FALSE(client->isConnected());
    // reconnectSecond -1: the connection stays lost.
    EXPECT_EQ(peer.acceptedCount(), 1);
}

TEST_F(RPCClientTest, RestartedServerIsReconnected) {
    TestRpcServer server;
    server.on("echo", [](const RpcCall& call) { return RpcReply::result(call.params); });
    server.on("subscribeTicks", [](const RpcCall&) { return RpcReply::result(BSON("t" << 1)); });
    server.start();
    auto client = makeClient(server.address(), 60, 1);
    Answers connects;
    client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), connects.callback());
    ASSERT_TRUE(connects.waitCount(1));
    ASSERT_TRUE(connects.error(0).isEmpty());
    Answers ticks;
    client->emitSubscribe("subscribeTicks", bson::BSONObj(), ticks.callback());
    ASSERT_TRUE(ticks.waitCount(1));

    server.restart();
    // The loss fails the data subscription once; the connect subscription hears
    // of the loss and then of the new connection.
    ASSERT_TRUE(ticks.waitCount(2));
    EXPECT_TRUE(net::isNetError(ticks.error(1)));
    ASSERT_TRUE(waitFor([&] { return connects.count.load() >= 3 && client->isConnected(); }));
    EXPECT_TRUE(net::isNetError(connects.error(1)));
    EXPECT_TRUE(connects.error(2).isEmpty());
    EXPECT_EQ(client->request("echo", BSON("v" << 1)).toString(), BSON("v" << 1).toString());
    // Nothing is sent again after the reconnection.
    EXPECT_EQ(server.calls("subscribeTicks"), 1);
    EXPECT_EQ(ticks.count.load(), 2);
}

TEST_F(RPCClientTest, ConnectAndDisconnectPseudoMethods) {
    TestRpcServer server;
    server.on("echo", [](const RpcCall& call) { return RpcReply::result(call.params); });
    server.start();
    auto client = makeClient(server.address(), 60, 5);
    Answers first;
    long long id = 99;
    client->request(net::CONNECT_FUNC, bson::BSONObj(),
                    boost::shared_ptr<net::IResult>(boost::make_shared<net::IoserviceResult>(
                        client->getStrand(), false, 0, false, first.callback())),
                    &id, 0);
    EXPECT_EQ(id, -1);
    ASSERT_TRUE(first.waitCount(1));
    EXPECT_TRUE(first.error(0).isEmpty());
    ASSERT_TRUE(server.waitForConnections(1));

    Answers again;  // already connected: answered at once
    EXPECT_EQ(client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), again.callback()), -1);
    ASSERT_TRUE(again.waitCount(1));
    EXPECT_TRUE(again.error(0).isEmpty());
    EXPECT_EQ(server.acceptedCount(), 1);

    Answers bye;
    EXPECT_EQ(client->emitRequest(net::DISCONNECT_FUNC, bson::BSONObj(), bye.callback()), 0);
    ASSERT_TRUE(bye.waitCount(1));
    EXPECT_TRUE(bye.error(0).isEmpty());
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    EXPECT_EQ(client->getConfig().reconnectSecond, 0);
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 0; }));
    settle(300);
    EXPECT_EQ(server.acceptedCount(), 1);  // no automatic new attempt after stop

    // The "onConnected" event reaches a registered handler; none sends no frame.
    std::atomic<int> events{0};
    client->registerFunc("onConnected", [&](const bson::BSONObj&, long long requestId,
                                            const boost::shared_ptr<net::NetConnection>&) {
        EXPECT_EQ(requestId, 0);
        ++events;
        return bson::BSONObj();
    });
    ASSERT_TRUE(connect(client));
    EXPECT_TRUE(waitFor([&] { return events.load() == 1; }));
    EXPECT_EQ(client->request("echo", BSON("v" << 2)).toString(), BSON("v" << 2).toString());

    client->unsubscribe(-1);  // the "connect" subscription: stops the client
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
}

TEST_F(RPCClientTest, FailedConnectAnswersConnectWithNetworkError) {
    const unsigned short port = [] {
        FramePeer p;
        const unsigned short x = p.port();
        p.stop();
        return x;
    }();
    auto client = makeClient("127.0.0.1:" + std::to_string(port));
    Answers a;
    client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_TRUE(net::isNetError(a.error(0)));
    EXPECT_EQ(a.error(0)["errorID"].Int(), 111);

    // An address without a port makes no connection at all.
    auto noPort = makeClient("127.0.0.1");
    Answers b;
    noPort->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), b.callback());
    ASSERT_TRUE(b.waitCount(1));
    EXPECT_TRUE(net::isNetError(b.error(0)));
}

TEST_F(RPCClientTest, NameServiceWithoutConnectionFailsTheAttempt) {
    EngineDispatch dispatch;
    auto client = makeClient("127.0.0.1:1");
    net::RPCClientConfig config = client->getConfig();
    config.isGetdAddressFromNameServer = true;
    client->setConfig(config);
    client->serviceName = "trade";
    Answers a;
    client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_FALSE(a.error(0).isEmpty());
    EXPECT_FALSE(client->isConnected());
}

TEST_F(RPCClientTest, Tls) {
    testsupport::TestCert cert;
    struct Case {
        const char* name;
        std::string serverCert, serverKey, ca;
        bool verifyHost;
        bool ok;
    } cases[] = {
        {"trusted", cert.certFile(), cert.keyFile(), cert.caFile(), true, true},
        {"unknown authority", cert.certFile(), cert.keyFile(), cert.otherCaFile(), true, false},
        {"wrong host checked", cert.wrongHostCertFile(), cert.wrongHostKeyFile(), cert.caFile(),
         true, false},
        {"wrong host unchecked", cert.wrongHostCertFile(), cert.wrongHostKeyFile(), cert.caFile(),
         false, true},
    };
    for (const Case& c : cases) {
        testsupport::RpcServerOptions options;
        options.tls = true;
        options.certFile = c.serverCert;
        options.keyFile = c.serverKey;
        options.dhFile = cert.dhFile();
        TestRpcServer server(options);
        server.on("echo", [](const RpcCall& call) { return RpcReply::result(call.params); });
        server.start();
        auto client = makeClient(server.address());
        net::RPCClientConfig config = client->getConfig();
        config.isUseSSL = true;
        config.sslCaPath = c.ca;
        config.timeoutSecond = 30;  // also bounds the handshake
        config.sslVerifyHost = c.verifyHost ? 1 : 0;
        client->setConfig(config);
        EXPECT_EQ(client->sslVerifyHost(), c.verifyHost) << c.name;
        Answers a;
        client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
        ASSERT_TRUE(a.waitCount(1)) << c.name;
        EXPECT_EQ(a.error(0).isEmpty(), c.ok) << c.name << " " << a.error(0).toString();
        if (c.ok) {
            EXPECT_EQ(client->request("echo", BSON("s" << 1)).toString(),
                      BSON("s" << 1).toString());
        }
        client->stop();
    }
    // A CA file that cannot be loaded fails the attempt.
    auto client = makeClient("127.0.0.1:1");
    net::RPCClientConfig config = client->getConfig();
    config.isUseSSL = true;
    config.sslCaPath = cert.dir() + "/missing.pem";
    client->setConfig(config);
    Answers a;
    client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_FALSE(a.error(0).isEmpty());
}

// ----------------------------------------------------------- reconnection

TEST_F(RPCClientTest, ReconnectAfterErrorUntilServerAppears) {
    FramePeer probe;
    const unsigned short port = probe.port();
    probe.stop();
    auto client = makeClient("127.0.0.1:" + std::to_string(port));
    Answers a;
    net::doReconnect(client, "trade", net::DeadlineTimerPtr(), a.callback(), 1,
                     boost::system::error_code());
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_TRUE(net::isNetError(a.error(0)));
    FramePeer peer(port);  // the server comes up on the same port
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(a.mutex);
        return !a.errors.empty() && a.errors.back().isEmpty();
    }));
    peer.setScript([](FramePeer& p, const PeerRequest& r) { p.reply(r, 0, BSON("ok" << 1)); });
    EXPECT_EQ(client->request("m", bson::BSONObj()).toString(), BSON("ok" << 1).toString());
}

TEST_F(RPCClientTest, CountedReconnectionStopsAtItsBudget) {
    FramePeer probe;
    const unsigned short port = probe.port();
    probe.stop();
    auto client = makeClient("127.0.0.1:" + std::to_string(port));

    // Out-of-range budget or interval: nothing is subscribed, nothing happens.
    struct {
        unsigned int budget, interval;
    } refused[] = {{0, 1}, {101, 1}, {1, 0}, {1, 101}};
    Answers none;
    for (auto r : refused) {
        unsigned int budget = r.budget;
        net::test_with_reconnect(client, "trade", none.callback(), r.interval, budget);
    }

    Answers a;
    unsigned int budget = 2;
    net::test_with_reconnect(client, "trade", a.callback(), 1, budget);
    ASSERT_TRUE(a.waitCount(2));  // the first attempt and one retry
    EXPECT_EQ(budget, 2u);        // the caller's budget is only copied
    // The same again, started after: its retry comes a second after its first attempt,
    // later than a third attempt of the first would have come.
    Answers later;
    unsigned int again = 2;
    net::test_with_reconnect(client, "trade", later.callback(), 1, again);
    ASSERT_TRUE(later.waitCount(2));
    ASSERT_TRUE(testsupport::drained(*client->getStrand()));
    EXPECT_EQ(a.count.load(), 2);
    EXPECT_EQ(none.count.load(), 0);  // the refused ones never started
}

TEST_F(RPCClientTest, StartClientFromConfiguration) {
    EngineDispatch dispatch;
    auto config = boost::make_shared<utils::Configuration>("", false);
    config->parse("[quote]\nuse_local=1\n");
    EXPECT_FALSE(net::async_start_client("quote", config, runner.io, net::CallbackFunc(), 1));

    FramePeer peer;
    config->parse("[quote]\nuse_local=1\nip=127.0.0.1\nport=" + std::to_string(peer.port()) + "\n");
    Answers a;
    auto client = net::async_start_client("quote", config, runner.io, a.callback(), 1);
    ASSERT_TRUE(client);
    clients.push_back(client);
    ASSERT_TRUE(a.waitCount(1));
    EXPECT_TRUE(a.error(0).isEmpty());
    EXPECT_TRUE(client->isConnected());

    config->parse("[quote]\n");  // no monitor "ip": no client
    EXPECT_FALSE(net::async_start_client("quote", config, runner.io, net::CallbackFunc(), 1));
}
