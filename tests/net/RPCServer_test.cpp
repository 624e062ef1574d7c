#include "libs/base/src/net/RPCServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCEngine.h"
#include "support/IoRunner.h"
#include "support/TestCert.h"
#include "support/TestRpcServer.h"
#include "utils/Config.h"
#include "utils/QZError.h"
#include "utils/Singleton.h"
#include "utils/commonFunc.h"

namespace {

using boost::asio::ip::tcp;
using net::ByteArray;
using testsupport::IoRunner;
using ConnectionPtr = boost::shared_ptr<net::NetConnection>;

const char* const kLoopback = "127.0.0.1";
// Bound of every wait: generous, since sanitizer builds on a busy machine are slow.
const std::chrono::milliseconds kPatience = testsupport::kPatience;

bool waitFor(const std::function<bool()>& done) {
    return testsupport::waitFor(done, kPatience);
}

// The engine of the process, started once with two processing threads.
net::RPCEngine* engine() {
    static net::RPCEngine* started = [] {
        net::RPCEngine* e = utils::CSingletonT<net::RPCEngine>::instance();
        auto c = boost::make_shared<utils::Configuration>("", true);
        c->parse(
            "[app]\nnetThreadNum = 1\nnetProcessThreadNum = 2\ndispatcherThreadNum = 1\n"
            "logWatch = 0\n");
        e->init(c);
        return e;
    }();
    return started;
}

// One frame as read from the wire: the header, the whole frame and its
// document (decompressed).
struct Frame {
    net::NetPackageHeader header;
    ByteArray bytes;
    bson::BSONObj doc;
};

// A raw loopback client; every read is bounded.
class RawPeer {
  public:
    explicit RawPeer(unsigned short port) : m_socket(m_io) {
        m_socket.connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), port));
    }

    unsigned short localPort() { return m_socket.local_endpoint().port(); }

    void send(const bson::BSONObj& doc, long long id, int type = net::PACKAGE_RPC,
              unsigned char code = 0) {
        ByteArray bytes;
        net::makeBsonPack(doc, id, type, bytes, code, 0);
        boost::asio::write(m_socket, boost::asio::buffer(bytes));
    }
    void request(const std::string& func, const bson::BSONObj& params, long long id) {
        send(BSON("params" << params << "func" << func), id);
    }
    void close() {
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

    // False when no whole frame arrives within `limit`.
    bool read(Frame& frame, std::chrono::milliseconds limit = kPatience) {
        ByteArray head(net::NET_HEADER_SIZE);
        if (!readExact(head.data(), head.size(), limit)) {
            return false;
        }
        frame.header = net::NetPackageHeader();
        if (frame.header.decode(head, 0) != net::NET_HEADER_SIZE || frame.header.length < 12 ||
            frame.header.length > (1U << 24)) {
            return false;
        }
        frame.bytes = head;
        frame.bytes.resize(frame.header.length);
        if (!readExact(frame.bytes.data() + 12, frame.bytes.size() - 12, limit)) {
            return false;
        }
        ByteArray scratch;
        const unsigned char* plain = nullptr;
        size_t plainLength = 0;
        if (net::unpackPayload(frame.header, frame.bytes.data() + 12, frame.bytes.size() - 12,
                               scratch, &plain, &plainLength) != 0) {
            return false;
        }
        frame.doc = bson::BSONObj(reinterpret_cast<const char*>(plain)).getOwned();
        return true;
    }
    Frame read() {
        Frame frame;
        EXPECT_TRUE(read(frame));
        return frame;
    }
    // True when the server closed its side within `limit`.
    bool closedByServer(std::chrono::milliseconds limit = kPatience) {
        pollfd p{m_socket.native_handle(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) {
            return false;
        }
        char c;
        return ::recv(m_socket.native_handle(), &c, 1, MSG_PEEK) == 0;
    }

    // Reads and drops whatever arrives for up to `limit`; true once the server has closed
    // its side.
    bool drainUntilClosed(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{m_socket.native_handle(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t r = ::recv(m_socket.native_handle(), buffer, sizeof(buffer), 0);
            if (r <= 0) {
                return true;
            }
        }
    }

  private:
    bool readExact(unsigned char* out, size_t n, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        size_t got = 0;
        while (got < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{m_socket.native_handle(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            const ssize_t r = ::recv(m_socket.native_handle(), out + got, n - got, 0);
            if (r <= 0) {
                return false;
            }
            got += static_cast<size_t>(r);
        }
        return true;
    }

    boost::asio::io_service m_io;
    tcp::socket m_socket;
};

net::RPCHandler constant(const bson::BSONObj& result) {
    const bson::BSONObj owned = result.getOwned();
    return [owned](const bson::BSONObj&, long long, const ConnectionPtr&) { return owned; };
}

// A server on the loopback address with the given handlers, listening.
boost::shared_ptr<net::RPCServer> makeServer(IoRunner& runner,
                                             const net::RPCServer::FuncTableByName& table,
                                             net::RPCEngine* withEngine = nullptr) {
    auto server = boost::make_shared<net::RPCServer>(runner.io, kLoopback, 0, table);
    server->engine = withEngine;
    server->config.timeoutSecond = 0;
    server->start(false);
    return server;
}

ConnectionPtr connectionOf(net::RPCServer& server, unsigned short peerPort) {
    ConnectionPtr found;
    waitFor([&] {
        for (const ConnectionPtr& c : server.getAllConnections()) {
            if (c->peerPort() == peerPort) {
                found = c;
                return true;
            }
        }
        return false;
    });
    return found;
}

const ByteArray kSumAnswerId5 = {0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0x05, 0x00, 0x03, 0x00,
                                 0x40, 0x27, 0x00, 0x00, 0x00, 0x03, 0x70, 0x61, 0x72, 0x61, 0x6D,
                                 0x73, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x10, 0x73, 0x75, 0x6D, 0x00,
                                 0x02, 0x00, 0x00, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61, 0x74, 0x75,
                                 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// {"params": {"ErrorID": 200005, "ErrorMsg": "未找到处理函数"}, "status": 1}, id 7.
const ByteArray kNoHandlerId7 = {
    0x00, 0x00, 0x00, 0x5B, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0x40, 0x4F, 0x00, 0x00, 0x00,
    0x03, 0x70, 0x61, 0x72, 0x61, 0x6D, 0x73, 0x00, 0x36, 0x00, 0x00, 0x00, 0x10, 0x45, 0x72, 0x72,
    0x6F, 0x72, 0x49, 0x44, 0x00, 0x45, 0x0D, 0x03, 0x00, 0x02, 0x45, 0x72, 0x72, 0x6F, 0x72, 0x4D,
    0x73, 0x67, 0x00, 0x16, 0x00, 0x00, 0x00, 0xE6, 0x9C, 0xAA, 0xE6, 0x89, 0xBE, 0xE5, 0x88, 0xB0,
    0xE5, 0xA4, 0x84, 0xE7, 0x90, 0x86, 0xE5, 0x87, 0xBD, 0xE6, 0x95, 0xB0, 0x00, 0x00, 0x10, 0x73,
    0x74, 0x61, 0x74, 0x75, 0x73, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};

// {"method": "pushMsg", "params": {"msg": "hi"}}
const ByteArray kPushDoc = {0x32, 0x00, 0x00, 0x00, 0x02, 0x6D, 0x65, 0x74, 0x68, 0x6F,
                            0x64, 0x00, 0x08, 0x00, 0x00, 0x00, 0x70, 0x75, 0x73, 0x68,
                            0x4D, 0x73, 0x67, 0x00, 0x03, 0x70, 0x61, 0x72, 0x61, 0x6D,
                            0x73, 0x00, 0x11, 0x00, 0x00, 0x00, 0x02, 0x6D, 0x73, 0x67,
                            0x00, 0x03, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00, 0x00};

ByteArray docBytes(const bson::BSONObj& doc) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(doc.objdata());
    return ByteArray(p, p + doc.objsize());
}

net::RPCHandler sumHandler() {
    return [](const bson::BSONObj& params, long long, const ConnectionPtr&) {
        return BSON("sum" << params["a"].numberInt() + 1);
    };
}

// The connections a handler has seen. A request's task on the engine's processing strand may
// hold the last reference to its connection a moment after the answer went out, and the
// connection's socket needs the test's io_context: a test ends only once all are gone.
struct SeenConnections {
    std::mutex m;
    std::vector<boost::weak_ptr<net::NetConnection>> all;

    void add(const ConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m);
        all.push_back(c);
    }
    bool allGone() {
        std::lock_guard<std::mutex> lock(m);
        for (const auto& c : all) {
            if (!c.expired()) {
                return false;
            }
        }
        return true;
    }
};

// ---------------------------------------------------------------- dispatch

TEST(RPCServerTest, RequestByNameIsAnsweredGolden) {
    IoRunner runner;
    auto server = makeServer(runner, {{"add", sumHandler()}});
    RawPeer peer(server->getPort());
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    server->stop();
}

TEST(RPCServerTest, RequestByNumberReachesItsHandler) {
    IoRunner runner;
    auto server = makeServer(runner, {{"add", sumHandler()}});
    // "ifunc" carries a 32-bit function number, used when "func" is absent.
    server->registerFunc(uint64_t{77}, constant(BSON("by"
                                                     << "number")));
    RawPeer peer(server->getPort());
    peer.send(BSON("params" << BSON("a" << 1) << "ifunc" << 77), 6);
    Frame frame = peer.read();
    EXPECT_EQ(frame.header.packageId, 6U);
    EXPECT_EQ(frame.doc["status"].Int(), 0);
    EXPECT_EQ(frame.doc["params"].Obj()["by"].String(), "number");

    // The CRC-64 of the name reaches the same handler as the name.
    const ConnectionPtr connection = connectionOf(*server, peer.localPort());
    ASSERT_TRUE(connection);
    server->onRequest(utils::hash("add"), BSON("a" << 1), 5, connection);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    server->stop();
}

// The name form goes through the numeric form of the most derived class.
TEST(RPCServerTest, NameDispatchesToNumericFormWithCrc64) {
    class Recording : public net::RPCServer {
      public:
        using net::RPCServer::onRequest;
        using net::RPCServer::RPCServer;
        void onRequest(uint64_t key, const bson::BSONObj&, long long requestId,
                       const ConnectionPtr&) override {
            keys.push_back(key);
            ids.push_back(requestId);
        }
        std::vector<uint64_t> keys;
        std::vector<long long> ids;
    };
    boost::asio::io_service io;
    auto server =
        boost::make_shared<Recording>(io, kLoopback, 0, net::RPCServer::FuncTableByName());
    net::RPCRequestProcessor& processor = *server;
    processor.onRequest(std::string("writeLog"), bson::BSONObj(), 12, ConnectionPtr());
    ASSERT_EQ(server->keys.size(), 1U);
    EXPECT_EQ(server->keys[0], utils::hash("writeLog"));
    EXPECT_EQ(server->ids[0], 12);
}

TEST(RPCServerTest, UnknownFunctionGolden) {
    IoRunner runner;
    auto server = makeServer(runner, {{"add", sumHandler()}});
    RawPeer peer(server->getPort());
    // Request id 0 gets no answer: the next frame is the answer to id 7.
    peer.request("nobody", bson::BSONObj(), 0);
    peer.request("nobody", bson::BSONObj(), 7);
    EXPECT_EQ(peer.read().bytes, kNoHandlerId7);
    server->stop();
}

TEST(RPCServerTest, HandlerFailuresBecomeErrorAnswers) {
    struct Row {
        const char* method;
        net::RPCHandler handler;
        const char* params;  // expected "params" as JSON
    };
    const Row rows[] = {
        {"qzError",
         [](const bson::BSONObj&, long long, const ConnectionPtr&) -> bson::BSONObj {
             throw utils::QZError(200123, "refused");
         },
         R"({ "ErrorID" : 200123, "ErrorMsg" : "refused" })"},
        {"document",
         [](const bson::BSONObj&, long long, const ConnectionPtr&) -> bson::BSONObj {
             throw BSON("why"
                        << "because");
         },
         R"({ "why" : "because" })"},
        {"stdException",
         [](const bson::BSONObj&, long long, const ConnectionPtr&) -> bson::BSONObj {
             throw std::runtime_error("boom");
         },
         R"({ "ErrorID" : 300000, "ErrorMsg" : "未知错误" })"},
        {"integer",
         [](const bson::BSONObj&, long long, const ConnectionPtr&) -> bson::BSONObj { throw 5; },
         R"({ "ErrorID" : 300000, "ErrorMsg" : "未知错误" })"},
        {"emptyHandler", net::RPCHandler(), R"({ "ErrorID" : 300000, "ErrorMsg" : "未知错误" })"},
    };
    net::RPCServer::FuncTableByName table;
    for (const Row& row : rows) {
        table[row.method] = row.handler;
    }
    table["quiet"] = constant(bson::BSONObj());
    table["add"] = sumHandler();
    IoRunner runner;
    auto server = makeServer(runner, table);
    RawPeer peer(server->getPort());
    long long id = 100;
    for (const Row& row : rows) {
        peer.request(row.method, bson::BSONObj(), ++id);
        Frame frame = peer.read();
        EXPECT_EQ(frame.header.packageId, static_cast<unsigned long long>(id)) << row.method;
        EXPECT_EQ(frame.doc["status"].Int(), 1) << row.method;
        EXPECT_EQ(frame.doc["params"].Obj().jsonString(), row.params) << row.method;
    }
    // An empty result sends nothing; the connection stays usable.
    peer.request("quiet", bson::BSONObj(), 200);
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    server->stop();
}

TEST(RPCServerTest, ConnectionEventsReachTheirHandlers) {
    std::mutex m;
    std::vector<std::string> events;
    auto record = [&](const std::string& name) {
        return [&, name](const bson::BSONObj& params, long long id, const ConnectionPtr& c) {
            std::lock_guard<std::mutex> lock(m);
            EXPECT_EQ(id, 0);
            EXPECT_TRUE(c);
            events.push_back(name + (params.hasField("error") ? "+error" : ""));
            return bson::BSONObj();
        };
    };
    IoRunner runner;
    auto server = makeServer(
        runner, {{"onConnected", record("onConnected")}, {"onError", record("onError")}});
    {
        RawPeer peer(server->getPort());
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(m);
            return events.size() == 1;
        }));
        peer.close();
    }
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return events.size() == 2;
    }));
    EXPECT_EQ(events, (std::vector<std::string>{"onConnected", "onError+error"}));
    EXPECT_TRUE(waitFor([&] { return server->getAllConnections().empty(); }));
    server->stop();
}

// A connection that sends nothing for timeoutSecond is dropped (checked every few seconds);
// one that keeps sending stays.
TEST(RPCServerTest, SilentClientIsDroppedAfterTimeoutSecond) {
    IoRunner runner;
    auto server = boost::make_shared<net::RPCServer>(
        runner.io, kLoopback, 0, net::RPCServer::FuncTableByName{{"sum", sumHandler()}});
    server->config.timeoutSecond = 2;
    server->start(false);
    RawPeer silent(server->getPort());
    RawPeer talking(server->getPort());
    ASSERT_TRUE(waitFor([&] { return server->getAllConnections().size() == 2; }));
    const auto start = std::chrono::steady_clock::now();
    bool dropped = false;
    long long id = 1;
    while (!dropped && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        talking.request("sum", BSON("a" << 1), id++);
        Frame answer;
        ASSERT_TRUE(talking.read(answer));
        dropped = silent.drainUntilClosed(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(dropped);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_TRUE(waitFor([&] { return server->getAllConnections().size() == 1; }));
    talking.request("sum", BSON("a" << 4), id);
    Frame answer;
    ASSERT_TRUE(talking.read(answer));
    EXPECT_EQ(answer.doc["params"]["sum"].numberInt(), 5);
    talking.close();
    EXPECT_TRUE(waitFor([&] { return server->getAllConnections().empty(); }));
    server->stop();
}

TEST(RPCServerTest, ManyConnectionsAreAnsweredOnTheirOwn) {
    auto seen = std::make_shared<SeenConnections>();
    const net::RPCHandler sum = sumHandler();
    IoRunner runner;
    auto server = makeServer(runner,
                             {{"add",
                               [seen, sum](const bson::BSONObj& params, long long id,
                                           const ConnectionPtr& c) {
                                   seen->add(c);
                                   return sum(params, id, c);
                               }}},
                             engine());
    const int kPeers = 16;
    const int kRequests = 8;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(server->getPort()));
    }
    for (int r = 0; r < kRequests; ++r) {
        for (int i = 0; i < kPeers; ++i) {
            peers[i]->request("add", BSON("a" << i * 100 + r), r + 1);
        }
    }
    for (int i = 0; i < kPeers; ++i) {
        for (int r = 0; r < kRequests; ++r) {
            Frame frame;
            ASSERT_TRUE(peers[i]->read(frame)) << i << "/" << r;
            EXPECT_EQ(frame.header.packageId, static_cast<unsigned long long>(r + 1));
            EXPECT_EQ(frame.doc["params"].Obj()["sum"].Int(), i * 100 + r + 1);
        }
    }
    EXPECT_EQ(server->getAllConnections().size(), static_cast<size_t>(kPeers));
    peers.clear();
    EXPECT_TRUE(waitFor([&] { return server->getAllConnections().empty(); }));
    server->stop();
    EXPECT_TRUE(waitFor([&] { return seen->allGone(); }));
}

// Requests of one connection run one after the other, in order, on a
// processing thread; two connections do not wait for each other.
TEST(RPCServerTest, ProcessingStrandKeepsOrderPerConnection) {
    struct Seen {
        std::mutex m;
        std::map<unsigned short, std::vector<int>> order;
        std::map<unsigned short, int> inFlight;
        bool overlap = false;
        std::set<std::thread::id> threads;
    };
    auto seen = std::make_shared<Seen>();
    auto connections = std::make_shared<SeenConnections>();
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    net::RPCServer::FuncTableByName table;
    table["seq"] = [seen, connections](const bson::BSONObj& params, long long,
                                       const ConnectionPtr& c) {
        connections->add(c);
        const unsigned short port = c->peerPort();
        {
            std::lock_guard<std::mutex> lock(seen->m);
            if (++seen->inFlight[port] > 1) {
                seen->overlap = true;
            }
            seen->order[port].push_back(params["n"].Int());
            seen->threads.insert(std::this_thread::get_id());
        }
        if (params["n"].Int() % 7 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(seen->m);
        --seen->inFlight[port];
        return BSON("n" << params["n"].Int());
    };
    table["wait"] = [release](const bson::BSONObj&, long long, const ConnectionPtr&) {
        const bool ok = release.wait_for(kPatience) == std::future_status::ready;
        return BSON("released" << ok);
    };
    table["release"] = [&released](const bson::BSONObj&, long long, const ConnectionPtr&) {
        released.set_value();
        return BSON("ok" << true);
    };
    IoRunner runner;
    auto server = makeServer(runner, table, engine());
    RawPeer a(server->getPort());
    RawPeer b(server->getPort());
    const int kCount = 60;
    for (int n = 0; n < kCount; ++n) {
        a.request("seq", BSON("n" << n), n + 1);
        b.request("seq", BSON("n" << n), n + 1);
    }
    for (RawPeer* peer : {&a, &b}) {
        for (int n = 0; n < kCount; ++n) {
            Frame frame;
            ASSERT_TRUE(peer->read(frame));
            EXPECT_EQ(frame.header.packageId, static_cast<unsigned long long>(n + 1));
            EXPECT_EQ(frame.doc["params"].Obj()["n"].Int(), n);
        }
    }
    {
        std::lock_guard<std::mutex> lock(seen->m);
        EXPECT_FALSE(seen->overlap);
        std::vector<int> expected;
        for (int n = 0; n < kCount; ++n) {
            expected.push_back(n);
        }
        EXPECT_EQ(seen->order[a.localPort()], expected);
        EXPECT_EQ(seen->order[b.localPort()], expected);
    }
    // A holds its strand until B's request lets it go: B must not be queued
    // behind A (consecutive connections get different processing threads).
    a.request("wait", bson::BSONObj(), 500);
    b.request("release", bson::BSONObj(), 501);
    Frame fromB = b.read();
    EXPECT_TRUE(fromB.doc["params"].Obj()["ok"].Bool());
    Frame fromA = a.read();
    EXPECT_TRUE(fromA.doc["params"].Obj()["released"].Bool());
    a.close();
    b.close();
    EXPECT_TRUE(waitFor([&] { return server->getAllConnections().empty(); }));
    server->stop();
    EXPECT_TRUE(waitFor([&] { return connections->allGone(); }));
}

TEST(RPCServerTest, ClientLeavingMidRequestLeaksNothing) {
    std::promise<void> entered;
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    std::mutex m;
    boost::weak_ptr<net::NetConnection> seenConnection;
    std::atomic<bool> finished{false};
    net::RPCServer::FuncTableByName table;
    table["slow"] = [&](const bson::BSONObj&, long long, const ConnectionPtr& c) {
        {
            std::lock_guard<std::mutex> lock(m);
            seenConnection = c;
        }
        entered.set_value();
        release.wait_for(kPatience);
        finished = true;
        return BSON("late" << true);
    };
    IoRunner runner;
    auto server = makeServer(runner, table, engine());
    {
        RawPeer peer(server->getPort());
        peer.request("slow", bson::BSONObj(), 1);
        ASSERT_EQ(entered.get_future().wait_for(kPatience), std::future_status::ready);
        peer.close();
    }
    ASSERT_TRUE(waitFor([&] { return server->getAllConnections().empty(); }));
    released.set_value();
    ASSERT_TRUE(waitFor([&] { return finished.load(); }));
    // The answer to nobody was dropped and the connection is gone.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return seenConnection.expired();
    }));
    // The server goes on serving.
    RawPeer next(server->getPort());
    next.request("nobody", bson::BSONObj(), 7);
    EXPECT_EQ(next.read().bytes, kNoHandlerId7);
    server->stop();
}

// ---------------------------------------------------------------- sending

TEST(RPCServerTest, AnswerFormsGolden) {
    IoRunner runner;
    auto server = makeServer(runner, {});
    RawPeer peer(server->getPort());
    const ConnectionPtr c = connectionOf(*server, peer.localPort());
    ASSERT_TRUE(c);
    // {"status": 0, "params": {"x": 1}} under id 9.
    const ByteArray plain = {0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x09, 0x00, 0x03,
                             0x00, 0x40, 0x25, 0x00, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61,
                             0x74, 0x75, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x70,
                             0x61, 0x72, 0x61, 0x6D, 0x73, 0x00, 0x0C, 0x00, 0x00, 0x00,
                             0x10, 0x78, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The same with "marker": 1 (the last part).
    const ByteArray marked = {0x00, 0x00, 0x00, 0x3D, 0x00, 0x00, 0x00, 0x09, 0x00, 0x03, 0x00,
                              0x40, 0x31, 0x00, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61, 0x74, 0x75,
                              0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x70, 0x61, 0x72, 0x61,
                              0x6D, 0x73, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x10, 0x78, 0x00, 0x01,
                              0x00, 0x00, 0x00, 0x00, 0x10, 0x6D, 0x61, 0x72, 0x6B, 0x65, 0x72,
                              0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    // {"status": 0, "params": {"msg": "hi"}} as type 4, id 0.
    const ByteArray pushOne = {0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                               0x40, 0x2A, 0x00, 0x00, 0x00, 0x10, 0x73, 0x74, 0x61, 0x74, 0x75,
                               0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x70, 0x61, 0x72, 0x61,
                               0x6D, 0x73, 0x00, 0x11, 0x00, 0x00, 0x00, 0x02, 0x6D, 0x73, 0x67,
                               0x00, 0x03, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00, 0x00};
    ByteArray notifyOne = {0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x40};
    notifyOne.insert(notifyOne.end(), kPushDoc.begin(), kPushDoc.end());

    EXPECT_TRUE(server->sendData(BSON("x" << 1), 9, c, net::ANSWER_SUCCESS));
    EXPECT_EQ(peer.read().bytes, plain);
    EXPECT_TRUE(server->sendData(BSON("x" << 1), 9, c, true, net::ANSWER_SUCCESS, 0));
    EXPECT_EQ(peer.read().bytes, marked);
    EXPECT_TRUE(server->sendData(BSON("x" << 1), 9, c, false, net::ANSWER_ERROR, 0));
    Frame more = peer.read();
    EXPECT_EQ(more.doc.jsonString(), R"({ "status" : 1, "params" : { "x" : 1 }, "marker" : 0 })");
    EXPECT_TRUE(server->sendPushData(BSON("msg"
                                          << "hi"),
                                     net::PACKAGE_PUSH, c));
    EXPECT_EQ(peer.read().bytes, pushOne);
    EXPECT_TRUE(server->sendNotification(BSON("msg"
                                              << "hi"),
                                         "pushMsg", c));
    EXPECT_EQ(peer.read().bytes, notifyOne);
    // A null connection sends nothing.
    EXPECT_FALSE(server->sendNotification(BSON("msg"
                                               << "hi"),
                                          "pushMsg", ConnectionPtr()));
    server->stop();
}

TEST(RPCServerTest, PushToAllAndToOne) {
    IoRunner runner;
    auto server = makeServer(runner, {});
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>(server->getPort()));
    }
    ASSERT_TRUE(waitFor([&] { return server->getAllConnections().size() == 3; }));

    // To everybody: framed once, zlib (code 1), no trailer.
    server->sendNotification(BSON("msg"
                                  << "hi"),
                             "pushMsg");
    for (auto& peer : peers) {
        Frame frame = peer->read();
        EXPECT_EQ(frame.header.type, net::PACKAGE_PUSH);
        EXPECT_EQ(frame.header.packageId, 0U);
        EXPECT_EQ(frame.header.flagsWord(), 0x0041);
        EXPECT_EQ(docBytes(frame.doc), kPushDoc);
    }
    // The broadcast push form sends the document itself.
    server->sendPushData(BSON("raw" << 1), 7);
    for (auto& peer : peers) {
        Frame frame = peer->read();
        EXPECT_EQ(frame.header.type, 7);
        EXPECT_EQ(frame.doc.jsonString(), R"({ "raw" : 1 })");
    }
    // To one: only the second peer gets it; the next broadcast is the next
    // frame everybody else sees.
    const ConnectionPtr second = connectionOf(*server, peers[1]->localPort());
    ASSERT_TRUE(second);
    EXPECT_TRUE(server->sendNotification(BSON("only" << 2), "pushOne", second));
    server->sendNotification(BSON("all" << 3), "pushAll");
    for (size_t i = 0; i < peers.size(); ++i) {
        Frame frame = peers[i]->read();
        if (i == 1) {
            EXPECT_EQ(frame.doc["method"].String(), "pushOne");
            EXPECT_EQ(frame.header.flagsWord(), 0x0040);
            frame = peers[i]->read();
        }
        EXPECT_EQ(frame.doc["method"].String(), "pushAll") << i;
        EXPECT_EQ(frame.doc["params"].Obj()["all"].Int(), 3);
    }
    server->stop();
}

// ---------------------------------------------------------------- log requests

TEST(RPCServerTest, LogRequestWithoutLogClientGivesEmptyLogs) {
    net::RPCEngine* e = engine();
    boost::shared_ptr<net::CLogCenterClient> saved = e->logCenterClient;
    e->logCenterClient.reset();
    IoRunner runner;
    auto server = makeServer(runner, {}, e);
    RawPeer peer(server->getPort());
    peer.send(bson::BSONObj(), 33, net::PACKAGE_LOG_REQUEST);
    Frame frame = peer.read();
    EXPECT_EQ(frame.header.type, net::PACKAGE_LOG_RECORDS);
    EXPECT_EQ(frame.header.packageId, 33U);
    EXPECT_EQ(frame.header.compressType, net::COMPRESS_LZMA);
    // {"logs": []}
    const ByteArray empty = {0x10, 0x00, 0x00, 0x00, 0x04, 0x6C, 0x6F, 0x67,
                             0x73, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(docBytes(frame.doc), empty);
    server->stop();
    e->logCenterClient = saved;
}

TEST(RPCServerTest, LogRequestDrainsAtMostThousandRecords) {
    net::RPCEngine* e = engine();
    boost::shared_ptr<net::CLogCenterClient> saved = e->logCenterClient;
    auto logs = boost::make_shared<net::CLogCenterClient>(boost::shared_ptr<net::RPCClient>());
    for (int i = 0; i < 1500; ++i) {
        logs->writeLog("7", "INFO", "svc", "line " + std::to_string(i));
    }
    e->logCenterClient = logs;
    IoRunner runner;
    auto server = makeServer(runner, {}, e);
    RawPeer peer(server->getPort());
    const size_t expected[] = {1000, 500, 0};
    int first = 0;
    for (size_t count : expected) {
        peer.send(bson::BSONObj(), 40, net::PACKAGE_LOG_REQUEST);
        Frame frame = peer.read();
        ASSERT_EQ(frame.header.type, net::PACKAGE_LOG_RECORDS);
        std::vector<bson::BSONElement> items = frame.doc["logs"].Array();
        ASSERT_EQ(items.size(), count);
        for (size_t i = 0; i < items.size(); ++i) {
            const bson::BSONObj record = items[i].Obj();
            EXPECT_EQ(record["content"].String(), "line " + std::to_string(first + i));
            EXPECT_EQ(record["serviceTag"].String(), "svc");
        }
        first += static_cast<int>(count);
    }
    server->stop();
    e->logCenterClient = saved;
}

TEST(RPCServerTest, LogRequestWithoutEngineIsNotAnswered) {
    IoRunner runner;
    auto server = makeServer(runner, {{"add", sumHandler()}});
    RawPeer peer(server->getPort());
    peer.send(bson::BSONObj(), 41, net::PACKAGE_LOG_REQUEST);
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    server->stop();
}

// ---------------------------------------------------------------- set-up

TEST(RPCServerTest, AutoBindSearchesFromTenThousandOne) {
    boost::asio::io_service io;
    // Hold a port below 10000.
    tcp::acceptor holder(io);
    unsigned short held = 0;
    for (unsigned short p = 9990; p > 9000 && held == 0; --p) {
        boost::system::error_code ec;
        holder.open(tcp::v4());
        holder.bind(tcp::endpoint(boost::asio::ip::make_address(kLoopback), p), ec);
        if (!ec) {
            held = p;
        } else {
            holder.close();
        }
    }
    ASSERT_NE(held, 0);
    holder.listen();
    unsigned short port = held;
    auto server = boost::make_shared<net::RPCServer>(io, kLoopback, port, true,
                                                     net::RPCServer::FuncTableByName());
    EXPECT_GE(port, 10001);
    EXPECT_EQ(port, server->getPort());
    EXPECT_EQ(server->config.address, std::string(kLoopback) + ":" + std::to_string(port));
    EXPECT_TRUE(server->isListening());

    // The plain form binds only when started.
    unsigned short asked = held;
    auto later = boost::make_shared<net::RPCServer>(io, kLoopback, asked, false,
                                                    net::RPCServer::FuncTableByName());
    EXPECT_EQ(asked, held);
    EXPECT_FALSE(later->isListening());
    EXPECT_EQ(later->config.address, std::string(kLoopback) + ":" + std::to_string(held));
    server->stop();
}

TEST(RPCServerTest, RestartOfTheSameServerListensAgain) {
    IoRunner runner;
    auto server = makeServer(runner, {{"add", sumHandler()}});
    const unsigned short port = server->getPort();
    server->stop();
    EXPECT_FALSE(server->isListening());
    server->start(false);
    EXPECT_EQ(server->getPort(), port);
    RawPeer peer(port);
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    server->stop();
}

TEST(RPCServerTest, NotOwnedBySharedPointerCannotMakeConnections) {
    boost::asio::io_service io;
    net::RPCServer server(io, kLoopback, 0, net::RPCServer::FuncTableByName());
    EXPECT_THROW(server.createConnection(), boost::bad_weak_ptr);
}

testsupport::TestCert& certs() {
    static testsupport::TestCert c;
    return c;
}

TEST(RPCServerTest, MissingCertificateThrowsAndNothingListens) {
    struct Row {
        bool cert, key, dh;
        const char* step;
    };
    const Row rows[] = {
        {false, true, true, "use_certificate_chain_file"},
        {true, false, true, "use_private_key_file"},
        {true, true, false, "use_tmp_dh_file"},
    };
    for (const Row& row : rows) {
        boost::asio::io_service io;
        auto server =
            boost::make_shared<net::RPCServer>(io, kLoopback, 0, net::RPCServer::FuncTableByName());
        server->config.isUseSSL = true;
        server->config.crtPath = row.cert ? certs().certFile() : certs().dir() + "/missing.pem";
        server->config.serverKeyPath = row.key ? certs().keyFile() : certs().dir() + "/none.key";
        server->config.tempDhPath = row.dh ? certs().dhFile() : certs().dir() + "/none_dh.pem";
        try {
            server->start(false);
            ADD_FAILURE() << "no exception for " << row.step;
        } catch (const boost::system::system_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(row.step, 0), 0U) << e.what();
        }
        EXPECT_FALSE(server->isListening());
        EXPECT_FALSE(server->sslContext);
    }
}

// ---------------------------------------------------------------- the test peer

TEST(TestRpcServerTest, AnswerKindsPushesAndRestart) {
    testsupport::TestRpcServer peerServer;
    peerServer.on("add", [](const testsupport::RpcCall& call) {
        return testsupport::RpcReply::result(BSON("sum" << call.params["a"].Int() + 1));
    });
    peerServer.on("fail", [](const testsupport::RpcCall&) {
        return testsupport::RpcReply::error(200001, "refused");
    });
    peerServer.on("stream", [](const testsupport::RpcCall&) {
        return testsupport::RpcReply::parts({BSON("i" << 0), BSON("i" << 1)}, true);
    });
    peerServer.on("later", [](const testsupport::RpcCall&) {
        return testsupport::RpcReply::result(BSON("late" << true))
            .after(std::chrono::milliseconds(200));
    });
    peerServer.on("stall",
                  [](const testsupport::RpcCall&) { return testsupport::RpcReply::none(); });
    const unsigned short port = peerServer.start();
    ASSERT_NE(port, 0);
    EXPECT_EQ(peerServer.address(), "127.0.0.1:" + std::to_string(port));
    EXPECT_THROW(peerServer.on("new", nullptr), std::logic_error);

    RawPeer peer(port);
    ASSERT_TRUE(peerServer.waitForConnections(1, kPatience));
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    peer.request("fail", bson::BSONObj(), 6);
    EXPECT_EQ(peer.read().doc.jsonString(),
              R"({ "params" : { "ErrorID" : 200001, "ErrorMsg" : "refused" }, "status" : 1 })");
    peer.request("stream", bson::BSONObj(), 7);
    EXPECT_EQ(peer.read().doc.jsonString(),
              R"({ "status" : 0, "params" : { "i" : 0 }, "marker" : 0 })");
    EXPECT_EQ(peer.read().doc.jsonString(),
              R"({ "status" : 0, "params" : { "i" : 1 }, "marker" : 1 })");
    // The stalled request is never answered; the delayed one comes after the
    // immediate one behind it.
    peer.request("stall", bson::BSONObj(), 8);
    peer.request("later", bson::BSONObj(), 9);
    peer.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(peer.read().bytes, kSumAnswerId5);
    Frame late = peer.read();
    EXPECT_EQ(late.header.packageId, 9U);
    EXPECT_EQ(late.doc.jsonString(), R"({ "status" : 0, "params" : { "late" : true } })");
    peer.request("missing", bson::BSONObj(), 7);
    EXPECT_EQ(peer.read().bytes, kNoHandlerId7);
    EXPECT_EQ(peerServer.calls("stall"), 1);
    EXPECT_EQ(peerServer.calls("add"), 2);

    peerServer.notify("pushMsg", BSON("msg"
                                      << "hi"));
    EXPECT_EQ(docBytes(peer.read().doc), kPushDoc);
    const auto connections = peerServer.connections();
    ASSERT_EQ(connections.size(), 1U);
    EXPECT_TRUE(peerServer.notify(connections[0], "pushMsg",
                                  BSON("msg"
                                       << "hi")));
    EXPECT_EQ(docBytes(peer.read().doc), kPushDoc);

    // Restart: connections dropped, same port, handlers kept.
    EXPECT_EQ(peerServer.restart(), port);
    EXPECT_TRUE(peer.closedByServer());
    RawPeer again(port);
    ASSERT_TRUE(peerServer.waitForConnections(1, kPatience));
    EXPECT_EQ(peerServer.acceptedCount(), 2);
    again.request("add", BSON("a" << 1), 5);
    EXPECT_EQ(again.read().bytes, kSumAnswerId5);
    peerServer.stop();
    EXPECT_FALSE(peerServer.running());
    EXPECT_EQ(peerServer.connectionCount(), 0);
}

TEST(TestRpcServerTest, TlsPeer) {
    testsupport::RpcServerOptions options;
    options.tls = true;
    options.certFile = certs().certFile();
    options.keyFile = certs().keyFile();
    options.dhFile = certs().dhFile();
    testsupport::TestRpcServer peerServer(options);
    peerServer.on("add", [](const testsupport::RpcCall& call) {
        return testsupport::RpcReply::result(BSON("sum" << call.params["a"].Int() + 1));
    });
    const unsigned short port = peerServer.start();

    boost::asio::io_service io;
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    context.load_verify_file(certs().caFile());
    boost::asio::ssl::stream<tcp::socket> stream(io, context);
    stream.set_verify_mode(boost::asio::ssl::verify_peer);
    stream.lowest_layer().connect(tcp::endpoint(boost::asio::ip::make_address(kLoopback), port));

    ByteArray bytes;
    net::makeBsonPack(BSON("params" << BSON("a" << 1) << "func"
                                    << "add"),
                      5, net::PACKAGE_RPC, bytes, 0, 0);
    ByteArray got(kSumAnswerId5.size());
    boost::system::error_code result = boost::asio::error::timed_out;
    using boost::system::error_code;
    stream.async_handshake(boost::asio::ssl::stream_base::client, [&](const error_code& ec) {
        if (ec) {
            result = ec;
            return;
        }
        boost::asio::async_write(
            stream, boost::asio::buffer(bytes), [&](const error_code& written, size_t) {
                if (written) {
                    result = written;
                    return;
                }
                boost::asio::async_read(stream, boost::asio::buffer(got),
                                        [&](const error_code& read, size_t) { result = read; });
            });
    });
    // Bounded: a handshake or answer that never comes fails the test.
    io.run_for(std::chrono::seconds(60));
    EXPECT_FALSE(result) << result.message();
    EXPECT_EQ(got, kSumAnswerId5);
    EXPECT_EQ(peerServer.connectionCount(), 1);
    peerServer.stop();
}

// The library's client against the library's server, requests on the
// engine's processing strands.
TEST(TestRpcServerTest, ClientAndServerEndToEnd) {
    testsupport::RpcServerOptions options;
    options.engine = engine();
    testsupport::TestRpcServer peerServer(options);
    peerServer.on("add", [](const testsupport::RpcCall& call) {
        return testsupport::RpcReply::result(BSON("sum" << call.params["a"].Int() + 1));
    });
    peerServer.on("fail", [](const testsupport::RpcCall&) {
        return testsupport::RpcReply::error(200001, "refused");
    });
    peerServer.on("stream", [](const testsupport::RpcCall&) {
        return testsupport::RpcReply::parts(
            {BSON("i" << 0 << "last" << false), BSON("i" << 1 << "last" << true)});
    });
    peerServer.start();

    IoRunner runner;
    auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
    auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
    auto client = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, kLoopback, 1);
    net::RPCClientConfig config;
    config.address = peerServer.address();
    config.timeoutSecond = 0;
    config.keepAliveCheckSecond = 0;
    config.requestTimeoutSecond = 60;  // every request here is answered
    client->setConfig(config);
    std::mutex m;
    std::vector<std::string> pushes;
    client->notifyHandler = [&](const std::string& method, const bson::BSONObj& params) {
        std::lock_guard<std::mutex> lock(m);
        pushes.push_back(method + params.jsonString());
    };
    client->start(true);
    ASSERT_TRUE(peerServer.waitForConnections(1, kPatience));
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));

    EXPECT_EQ(client->request("add", BSON("a" << 41))["sum"].Int(), 42);
    try {
        client->request("fail", bson::BSONObj());
        ADD_FAILURE() << "no error";
    } catch (const bson::BSONObj& error) {
        EXPECT_EQ(error.jsonString(),
                  R"({ "error" : { "ErrorID" : 200001, "ErrorMsg" : "refused" } })");
    }
    std::atomic<int> parts{0};
    std::atomic<bool> sawLast{false};
    client->emitRequest("stream", bson::BSONObj(),
                        [&](const bson::BSONObj& result, const bson::BSONObj&, const bool&) {
                            if (result["last"].trueValue()) {
                                sawLast = true;
                            }
                            ++parts;
                        });
    EXPECT_TRUE(waitFor([&] { return parts.load() == 2 && sawLast.load(); }));

    peerServer.notify("pushMsg", BSON("msg"
                                      << "all"));
    peerServer.notify(peerServer.connections().at(0), "pushMsg",
                      BSON("msg"
                           << "one"));
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return pushes.size() == 2;
    }));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(pushes, (std::vector<std::string>{R"(pushMsg{ "msg" : "all" })",
                                                    R"(pushMsg{ "msg" : "one" })"}));
    }
    client->destroy();
    client->stop();
    peerServer.stop();
}

}  // namespace
