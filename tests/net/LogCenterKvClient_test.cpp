// The second log-service client: its three operations on the wire, sequence numbers,
// answers in parts (with the bound on answers whose last part never comes), and the
// connection-following client that sends only while connected.
#include "libs/base/src/net/KvLogCenterClient.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_service_strand.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/rpc_kvlogcenter.h"
#include "support/IoRunner.h"
#include "support/TestLogService.h"

namespace {

using testsupport::TestLogService;
using testsupport::waitFor;

int errorId(const bson::BSONObj& error) {
    if (error.hasField("ErrorID")) {
        return error["ErrorID"].numberInt();
    }
    const bson::BSONElement inner = error["error"];
    return inner.type() == bson::Object ? inner.Obj()["ErrorID"].numberInt() : 0;
}

struct Results {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<bool, bson::BSONObj>> items;

    net::rpc_kvlogcenter_client::SuccessCallback callback(const std::shared_ptr<Results>& self) {
        return [self](bool success, bson::BSONObj error) {
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->items.emplace_back(success, error.getOwned());
            }
            self->changed.notify_all();
        };
    }
    bool waitCount(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return items.size() >= n; });
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
    std::pair<bool, bson::BSONObj> at(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return items.at(i);
    }
};

// Records the sequence number each answer is filed under, and reaches the protected parts.
class SeqRecorder : public net::rpc_kvlogcenter_client {
  public:
    using net::rpc_kvlogcenter_client::rpc_kvlogcenter_client;
    void on_writeLog(bson::BSONObj answer, bson::BSONObj error, bool flag,
                     const SuccessCallback& callback, int seq) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seqs.push_back(seq);
        }
        net::rpc_kvlogcenter_client::on_writeLog(answer, error, flag, callback, seq);
    }
    void addEmptyPushHandler(const std::string& name) { m_funcMap[name] = PushHandler(); }
    std::mutex mutex;
    std::vector<int> seqs;
};

class LogCenterKvClientTest : public ::testing::Test {
  protected:
    boost::shared_ptr<net::RPCClient> makeClient(const std::string& address,
                                                 int requestTimeout = 2) {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto client = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = address;
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = requestTimeout;
        config.reconnectSecond = 1;
        client->setConfig(config);
        clients.push_back(client);
        return client;
    }
    boost::shared_ptr<net::RPCClient> connected(TestLogService& service, int requestTimeout = 2) {
        auto client = makeClient(service.address(), requestTimeout);
        net::rpc_kvlogcenter_client c(client);
        bson::BSONObj error = BSON("x" << 1);
        c.connect(&error);
        EXPECT_TRUE(error.isEmpty()) << error.toString();
        return client;
    }
    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
            c->stop();
        }
        clients.clear();
    }

    testsupport::IoRunner runner;
    std::vector<boost::shared_ptr<net::RPCClient>> clients;
};

TEST_F(LogCenterKvClientTest, WithoutClientAnswersAtOnce) {
    net::rpc_kvlogcenter_client c;
    auto r = std::make_shared<Results>();
    EXPECT_EQ(c.writeLog_async("s", 1, "h:1", BSON("a" << 1), r->callback(r), 0, 0), -1);
    ASSERT_EQ(r->count(), 1u);
    EXPECT_FALSE(r->at(0).first);
    EXPECT_EQ(r->at(0).second["ErrorID"].Int(), 200000);
    EXPECT_EQ(r->at(0).second["ErrorMsg"].String(), "未建立连接");
    EXPECT_EQ(c.writeRespLog_async("s", 1, "h:1", 3, BSON("a" << 1), r->callback(r), 0, 0), -1);
    EXPECT_EQ(c.updateUserInfo_async("u", "h:1", r->callback(r), 0, 0), -1);
    EXPECT_EQ(r->count(), 3u);
    bson::BSONObj error;
    c.connect(&error);
    EXPECT_EQ(errorId(error), 200000);
}

TEST_F(LogCenterKvClientTest, OperationsSendTheirParameters) {
    TestLogService service;
    service.start();
    SeqRecorder c(connected(service));
    auto r = std::make_shared<Results>();
    const bson::BSONObj content = BSON("func"
                                       << "login"
                                       << "n" << 1);
    EXPECT_GE(c.writeLog_async("svc", 9, "10.0.0.1:5000", content, r->callback(r), 0, 0), 0);
    EXPECT_GE(c.writeLog_async("svc", 10, "10.0.0.1:5000", content, r->callback(r), 0, 0), 0);
    c.writeRespLog_async("svc", 9, "10.0.0.1:5000", 70000, content, r->callback(r), 0, 0);
    c.updateUserInfo_async("user1", "10.0.0.1:5000", r->callback(r), 0, 0);
    ASSERT_TRUE(r->waitCount(4));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(r->at(i).first) << i;
    }
    auto logs = service.received("writeLog");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_TRUE(logs[0].params.binaryEqual(BSON("serviceTag"
                                                << "svc"
                                                << "seq" << 9LL << "connection"
                                                << "10.0.0.1:5000"
                                                << "content" << content)))
        << logs[0].params.toString();
    EXPECT_EQ(logs[0].params["seq"].type(), bson::NumberLong);
    auto resp = service.received("writeRespLog");
    ASSERT_EQ(resp.size(), 1u);
    EXPECT_TRUE(resp[0].params.binaryEqual(BSON("serviceTag"
                                                << "svc"
                                                << "seq" << 9LL << "connection"
                                                << "10.0.0.1:5000"
                                                << "size" << 70000 << "content" << content)))
        << resp[0].params.toString();
    EXPECT_EQ(resp[0].params["size"].type(), bson::NumberInt);
    auto users = service.received("updateUserInfo");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_TRUE(users[0].params.binaryEqual(BSON("userName"
                                                 << "user1"
                                                 << "connection"
                                                 << "10.0.0.1:5000")));
    // Two requests in a row carry consecutive sequence numbers.
    std::lock_guard<std::mutex> lock(c.mutex);
    ASSERT_EQ(c.seqs.size(), 2u);
    EXPECT_EQ(c.seqs[1], c.seqs[0] + 1);
}

TEST_F(LogCenterKvClientTest, AnswerInPartsEndsWithItsLastPart) {
    TestLogService service;
    service.setMode("writeLog", TestLogService::kParts);
    service.setMode("writeRespLog", TestLogService::kParts);
    service.setParts("writeRespLog", {BSON("last" << false), BSON("last" << false)});
    service.start();
    SeqRecorder c(connected(service, 1));
    auto r = std::make_shared<Results>();
    c.writeLog_async("svc", 1, "h:1", BSON("a" << 1), r->callback(r), 0, 0);
    ASSERT_TRUE(r->waitCount(1));
    EXPECT_TRUE(r->at(0).first);
    EXPECT_EQ(c.pendingAnswerCount(), 0u);

    // No last part: the request's time-out ends it, once, and nothing stays filed.
    c.writeRespLog_async("svc", 2, "h:1", 1, BSON("a" << 1), r->callback(r), 0, 0);
    ASSERT_TRUE(r->waitCount(2));
    EXPECT_EQ(errorId(r->at(1).second), 200003) << r->at(1).second.toString();
    EXPECT_EQ(c.pendingAnswerCount(), 0u);
    service.setMode(TestLogService::kSuccess);
    c.updateUserInfo_async("u", "h:1", r->callback(r), 0, 0);
    ASSERT_TRUE(r->waitCount(3));
    EXPECT_EQ(r->count(), 3u);
}

TEST_F(LogCenterKvClientTest, ReplyHandlerTable) {
    SeqRecorder c;
    const struct {
        const char* what;
        bson::BSONObj answer;
        bson::BSONObj error;
        bool called;
        bool success;
    } cases[] = {
        {"complete", BSON("success" << true), bson::BSONObj(), true, true},
        {"integer success", BSON("success" << 1), bson::BSONObj(), true, false},
        {"no success", BSON("x" << 1), bson::BSONObj(), true, false},
        {"more", BSON("last" << false), bson::BSONObj(), false, false},
        {"last not boolean", BSON("last" << 1), bson::BSONObj(), false, false},
        {"last", BSON("last" << true << "success" << true), bson::BSONObj(), true, true},
        {"error", BSON("success" << true), BSON("ErrorID" << 200003), true, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        auto r = std::make_shared<Results>();
        c.on_writeLog(cs.answer, cs.error, true, r->callback(r), 7);
        ASSERT_EQ(r->count(), cs.called ? 1u : 0u);
        if (cs.called) {
            EXPECT_EQ(r->at(0).first, cs.success);
        }
    }
    EXPECT_EQ(c.pendingAnswerCount(), 0u);  // the error ended request 7
}

// A service that never sends "last" cannot grow the table of answers in parts.
TEST_F(LogCenterKvClientTest, AnswersInPartsAreBounded) {
    SeqRecorder c;
    auto r = std::make_shared<Results>();
    for (int seq = 0; seq < 3000; ++seq) {
        c.on_writeLog(BSON("last" << false), bson::BSONObj(), true, r->callback(r), seq);
        c.on_writeLog(BSON("last" << false), bson::BSONObj(), false, r->callback(r), seq);
    }
    EXPECT_EQ(c.pendingAnswerCount(), net::rpc_kvlogcenter_client::MAX_PENDING_ANSWERS);
    EXPECT_EQ(r->count(), 0u);
    // A connection event forgets them all.
    c.on_connect(bson::BSONObj(), bson::BSONObj(), true,
                 net::rpc_kvlogcenter_client::ConnectCallback());
    EXPECT_EQ(c.pendingAnswerCount(), 0u);
    c.on_writeLog(BSON("last" << false), bson::BSONObj(), true, r->callback(r), 1);
    c.on_disconnect(bson::BSONObj(), bson::BSONObj(), true,
                    net::rpc_kvlogcenter_client::SuccessCallback());
    EXPECT_EQ(c.pendingAnswerCount(), 0u);
}

TEST_F(LogCenterKvClientTest, PushWithoutHandlerIsDropped) {
    SeqRecorder c;
    c.addEmptyPushHandler("x");
    EXPECT_NO_THROW(c.onNotification("x", BSON("a" << 1)));
    EXPECT_NO_THROW(c.onNotification("unknown", BSON("a" << 1)));
}

TEST_F(LogCenterKvClientTest, ClientSendsOnlyWhileConnected) {
    TestLogService service;
    service.setMode("writeRespLog", TestLogService::kErrorStatus);
    service.start();
    auto client = boost::make_shared<net::CKvLogCenterClient>(makeClient(service.address()));
    // Not connected yet: nothing is sent.
    client->writeLog("svc", 1, "h:1", BSON("a" << 1));
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    client->writeLog("svc", 2, "h:1", BSON("a" << 2));
    client->writeRespLog("svc", 2, "h:1", 70000, BSON("r" << 1));
    client->updateUserInfo("user1", "h:1");
    ASSERT_TRUE(service.waitForCalls("writeLog", 1));
    ASSERT_TRUE(service.waitForCalls("writeRespLog", 1));
    ASSERT_TRUE(service.waitForCalls("updateUserInfo", 1));
    // A write after them shows nothing was sent again (the refused response included).
    client->writeLog("svc", 3, "h:1", BSON("a" << 3));
    ASSERT_TRUE(service.waitForCalls("writeLog", 2));
    auto logs = service.received("writeLog");
    EXPECT_EQ(logs[0].params["seq"].Long(), 2);
    EXPECT_EQ(logs[1].params["seq"].Long(), 3);
    EXPECT_EQ(service.calls("writeRespLog"), 1);

    service.stop();
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    client->destroy();
}

}  // namespace
