// The trader-service client end to end on loopback: the parameter documents its
// operations send (written out by hand from the operation catalogue), the reply
// handlers (single results, streamed lists and maps, failures, decoding
// failures), the blocking calls and the order of the virtual table.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/client/rpc_KvTraderApi.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "tests/support/IoRunner.h"
#include "tests/support/TestRpcServer.h"
#include "utils/QZError.h"
#include "utils/bson.h"

using qzservice::rpc_ClientTrader_client;
using testsupport::RpcCall;
using testsupport::RpcReply;
using testsupport::TestRpcServer;
using testsupport::waitFor;

namespace {

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

bson::BSONObj err(int id, const std::string& msg) {
    return BSON("ErrorID" << id << "ErrorMsg" << msg);
}

const bson::BSONObj kNoClient = BSON("ErrorID" << 200000 << "ErrorMsg"
                                               << "未建立连接");
const bson::BSONObj kTimeout = BSON("ErrorID" << 200003 << "ErrorMsg"
                                              << "超时");
const bson::BSONObj kDecodeFailure = BSON("error"
                                          << "字段解析错误");

// Same elements, same types, same order.
::testing::AssertionResult sameDoc(const bson::BSONObj& got, const bson::BSONObj& want) {
    if (got.objsize() == want.objsize() &&
        std::memcmp(got.objdata(), want.objdata(), static_cast<size_t>(got.objsize())) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got  " << got.toString() << "\nwant " << want.toString();
}

qzservice::CAccountInfoPtr account(const std::string& id) {
    qzservice::CAccountInfoPtr a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = 2;
    a->m_strAccountID = id;
    return a;
}

// The account above in the second encoding, by position: the first field is
// always written, other fields only when they differ from the defaults.
bson::BSONObj accountV2(const std::string& id) {
    return BSON("_t" << 504 << "0" << 2 << "6" << id << "999999"
                     << "");
}

// A record in the first encoding, as a server may send it.
bson::BSONObj accountV1(const std::string& id) {
    return BSON("_typeId" << 504 << "m_nBrokerType" << 2 << "m_strAccountID" << id);
}

// The parameter documents the server saw, by operation.
class Recorder {
  public:
    testsupport::RpcHandlerFn answer(RpcReply reply) {
        return [this, reply](const RpcCall& call) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_params[call.method].push_back(call.params.getOwned());
            return reply;
        };
    }
    bson::BSONObj last(const std::string& method) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_params.find(method);
        return it == m_params.end() || it->second.empty() ? bson::BSONObj() : it->second.back();
    }
    size_t count(const std::string& method) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_params[method].size();
    }

  private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<bson::BSONObj>> m_params;
};

// A client that notes the sequence its handler of createCommand was bound with.
class SeqClient : public rpc_ClientTrader_client {
  public:
    using rpc_ClientTrader_client::rpc_ClientTrader_client;
    void on_createCommand(bson::BSONObj reply, bson::BSONObj errorDoc, bool flag,
                          const createCommand_Callback& done, int seq) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seqs.push_back(seq);
        }
        rpc_ClientTrader_client::on_createCommand(reply, errorDoc, flag, done, seq);
    }
    std::vector<int> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return seqs;
    }
    std::mutex mutex;
    std::vector<int> seqs;
};

// One callback's arguments, kept until the test reads them.
template <class T>
struct Got {
    std::mutex mutex;
    std::vector<T> items;
    void add(T t) {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(std::move(t));
    }
    bool wait(size_t n = 1) {
        return waitFor([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return items.size() >= n;
        });
    }
    T at(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return items.at(i);
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
};

// A round trip after the answers so far: its callback runs on the dispatch strand after
// theirs, so a further answer to any of them would already have come.
void roundTrip(rpc_ClientTrader_client& c) {
    auto done = std::make_shared<std::atomic<int>>(0);
    c.getUserInfo_async(
        [done](const utils::QZError&, const qzservice::IDataPtr&, bson::BSONObj) { ++*done; });
    ASSERT_TRUE(waitFor([&] { return done->load() == 1; }));
}

struct ErrRec {
    int id;
    std::string msg;
    qzservice::IDataPtr rec;
    bson::BSONObj doc;
};

struct ErrList {
    int id;
    std::vector<qzservice::IDataPtr> recs;
    bson::BSONObj doc;
};

std::string accountIdOf(const qzservice::IDataPtr& p) {
    auto a = boost::dynamic_pointer_cast<qzservice::CAccountInfo>(p);
    return a ? a->m_strAccountID : std::string("<not an account>");
}

class ClientTraderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { registerRecords(); }

    // The request time-out is reached only where a test leaves a request unanswered.
    boost::shared_ptr<net::RPCClient> makeRpc(const std::string& address, int requestTimeout = 60) {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto rpc = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = address;
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = requestTimeout;
        config.reconnectSecond = -1;
        rpc->setConfig(config);
        rpcs.push_back(rpc);
        return rpc;
    }

    // The client under test over a connected RPC client.
    rpc_ClientTrader_client& connected(const std::string& address, int requestTimeout = 60) {
        auto rpc = makeRpc(address, requestTimeout);
        clients.push_back(std::make_unique<rpc_ClientTrader_client>(rpc));
        bson::BSONObj answer = BSON("x" << 1);
        clients.back()->connect(&answer);
        EXPECT_TRUE(answer.isEmpty()) << answer.toString();
        EXPECT_TRUE(rpc->isConnected());
        return *clients.back();
    }

    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
        }
        for (auto& r : rpcs) {
            r->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clients.clear();
        rpcs.clear();
    }

    testsupport::IoRunner runner;
    std::vector<boost::shared_ptr<net::RPCClient>> rpcs;
    std::vector<std::unique_ptr<rpc_ClientTrader_client>> clients;
};

auto errRecCallback(Got<ErrRec>& got) {
    return [&got](const utils::QZError& e, const qzservice::IDataPtr& r, bson::BSONObj doc) {
        got.add(ErrRec{e.errorID(), e.errorMsg(), r, doc.getOwned()});
    };
}

auto errListCallback(Got<ErrList>& got) {
    return [&got](const utils::QZError& e, const std::vector<qzservice::IDataPtr>& r,
                  bson::BSONObj doc) {
        got.add(ErrList{e.errorID(), r, doc.getOwned()});
    };
}

}  // namespace

// ------------------------------------------------------------ parameter documents

TEST_F(ClientTraderTest, ParameterDocumentsAreWrittenAsTheCatalogueSays) {
    Recorder rec;
    TestRpcServer server;
    const char* ops[] = {"createCommand",
                         "queryRawCtp",
                         "updateKvUserPassword",
                         "getCanOrderNum",
                         "login",
                         "updateCommandStatus",
                         "orderModification",
                         "getUserInfo",
                         "queryTasks",
                         "queryProductTypeNetValues",
                         "updateCommission",
                         "queryDataByCmdId",
                         "testParams",
                         "subscribQuote",
                         "unSubscribQuote"};
    for (const char* op : ops) {
        server.on(op, rec.answer(RpcReply::result(BSON("error" << err(0, "")))));
    }
    server.start();
    rpc_ClientTrader_client& c = connected(server.address());

    // An order command with the strategy flag false.
    auto cmd = boost::make_shared<qzservice::COrderCommand>();
    cmd->m_nID = 77;
    Got<int> ids;
    c.createCommand_async(cmd, false,
                          [&](const utils::QZError&, int id, bson::BSONObj) { ids.add(id); });
    ASSERT_TRUE(ids.wait());
    bson::BSONObjBuilder want;
    {
        bson::BSONObjBuilder sub(want.subobjStart("cmd"));
        cmd->appendElements_v2(sub);
        sub.done();
    }
    want.appendBool("bStrategy", false);
    const bson::BSONObj sent = rec.last("createCommand");
    EXPECT_TRUE(sameDoc(sent, want.obj()));
    EXPECT_EQ(sent.firstElement().fieldNameStringData().toString(), "cmd");
    EXPECT_EQ(sent["cmd"]["_t"].numberInt(), 535);

    // The account first, then the caller's document byte for byte.
    const bson::BSONObj raw = BSON("q" << 1LL << "s"
                                       << "x"
                                       << "arr" << BSON_ARRAY(1 << "two"));
    bool success = true;
    bson::BSONObj failure;
    c.queryRawCtp(account("A1"), raw, success, &failure);
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_TRUE(success);  // the answer has no "success": the caller's flag stays
    EXPECT_TRUE(
        sameDoc(rec.last("queryRawCtp"), BSON("account" << accountV2("A1") << "req" << raw)));

    // Empty texts still go out.
    utils::QZError e;
    qzservice::IDataPtr r;
    c.updateKvUserPassword("", "", "", e, r);
    EXPECT_TRUE(sameDoc(rec.last("updateKvUserPassword"), BSON("user"
                                                               << ""
                                                               << "oldPass"
                                                               << ""
                                                               << "newPass"
                                                               << "")));

    // "accounts" array first (a null entry keeps its position), then "param".
    std::vector<qzservice::CAccountInfoPtr> accounts{account("A1"), nullptr, account("A3")};
    std::vector<double> volumes;
    c.getCanOrderNum(accounts, qzservice::CCodeOrderParamPtr(), volumes, e);
    EXPECT_TRUE(
        sameDoc(rec.last("getCanOrderNum"),
                BSON("accounts" << BSON_ARRAY(accountV2("A1") << bson::BSONObj() << accountV2("A3"))
                                << "param" << bson::BSONObj())));

    // A null record is an empty embedded document.
    c.login(qzservice::CAccountInfoPtr(), e, r);
    EXPECT_TRUE(sameDoc(rec.last("login"), BSON("req" << bson::BSONObj())));
    EXPECT_EQ(rec.last("login")["req"].type(), bson::Object);

    // Enumeration as int32 between "id" and "user", the flag last as a boolean.
    c.updateCommandStatus(17, static_cast<qzservice::EOrderCommandStatus>(5), "u1", true, e);
    EXPECT_TRUE(sameDoc(rec.last("updateCommandStatus"), BSON("id" << 17 << "status" << 5 << "user"
                                                                   << "u1"
                                                                   << "bStrategy" << true)));

    bson::BSONObj resp;
    c.orderModification(static_cast<qzservice::EKVOrderOperationType>(3), bson::BSONObj(), e, resp);
    EXPECT_TRUE(
        sameDoc(rec.last("orderModification"), BSON("op" << 3 << "req" << bson::BSONObj())));

    // Operations without parameters send an empty document.
    c.getUserInfo(e, r);
    EXPECT_TRUE(sameDoc(rec.last("getUserInfo"), bson::BSONObj()));
    EXPECT_EQ(rec.count("getUserInfo"), 1u);
    std::vector<qzservice::IDataPtr> tasks;
    c.queryTasks(tasks);
    EXPECT_TRUE(sameDoc(rec.last("queryTasks"), bson::BSONObj()));

    Got<int> nv;
    c.queryProductTypeNetValues_async(
        {3, 7}, -1, "20240101", "20240131",
        [&](const utils::QZError&,
            const std::map<int, std::vector<qzservice::CProductNetValuePtr>>&,
            bson::BSONObj) { nv.add(1); });
    ASSERT_TRUE(nv.wait());
    EXPECT_TRUE(sameDoc(rec.last("queryProductTypeNetValues"),
                        BSON("ids" << BSON_ARRAY(3 << 7) << "type" << -1 << "strStartDate"
                                   << "20240101"
                                   << "strEndDate"
                                   << "20240131")));

    c.updateCommission(boost::shared_ptr<qzservice::AccountCommissionInfo>(), e, r);
    EXPECT_TRUE(sameDoc(rec.last("updateCommission"), BSON("req" << bson::BSONObj())));

    std::vector<qzservice::IDataPtr> content;
    c.queryDataByCmdId(account("A1"), 542, 17, e, content);
    EXPECT_TRUE(sameDoc(rec.last("queryDataByCmdId"),
                        BSON("account" << accountV2("A1") << "typeId" << 542 << "cmdId" << 17)));

    std::vector<qzservice::COrderCommandTestInfoPtr> results;
    c.testParams({}, results);
    EXPECT_TRUE(sameDoc(rec.last("testParams"), BSON("cmds" << bson::BSONArray())));

    std::string subResults;
    c.subscribQuote(10001, "SH", "600000", 1, e, subResults);
    c.unSubscribQuote(10001, "SH", "600000", 1, e, subResults);
    const bson::BSONObj quote = BSON("platform" << 10001 << "market"
                                                << "SH"
                                                << "code"
                                                << "600000"
                                                << "offerStatus" << 1);
    EXPECT_TRUE(sameDoc(rec.last("subscribQuote"), quote));
    EXPECT_TRUE(sameDoc(rec.last("unSubscribQuote"), quote));
}

// ------------------------------------------------------------ single results

TEST_F(ClientTraderTest, SingleResultRepliesDecodeTheirKeys) {
    TestRpcServer server;
    server.on("login", [](const RpcCall&) {
        return RpcReply::result(BSON("error" << err(0, "") << "response" << accountV1("L1")));
    });
    server.on("cancel", [](const RpcCall&) {
        // The record under the other key of the two gives no record.
        return RpcReply::result(BSON("error" << err(4, "no") << "response" << accountV1("L1")));
    });
    server.on("createCommand", [](const RpcCall& call) {
        if (call.params["bStrategy"].boolean()) {
            return RpcReply::result(BSON("error" << err(0, "") << "id" << 12.7));
        }
        return RpcReply::result(BSON("error" << err(0, "")));
    });
    server.on("getOpVolume", [](const RpcCall&) {
        return RpcReply::result(BSON("dataKey"
                                     << "k"
                                     << "opVolume" << -5));
    });
    server.on("correct", [](const RpcCall&) { return RpcReply::result(BSON("success" << 1)); });
    server.on("queryServerConfig",
              [](const RpcCall&) { return RpcReply::result(BSON("maxNum" << 500)); });
    server.on("strategyOrder",
              [](const RpcCall&) { return RpcReply::result(BSON("id" << 9 << "sysId" << 5)); });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address());

    Got<ErrRec> login;
    c.login_async(account("A1"), errRecCallback(login));
    ASSERT_TRUE(login.wait());
    EXPECT_EQ(login.at(0).id, 0);
    EXPECT_EQ(accountIdOf(login.at(0).rec), "L1");
    EXPECT_TRUE(login.at(0).doc.isEmpty());

    Got<ErrRec> cancel;
    c.cancel_async(qzservice::COrderInfoPtr(), false, errRecCallback(cancel));
    ASSERT_TRUE(cancel.wait());
    EXPECT_EQ(cancel.at(0).id, 4);
    EXPECT_EQ(cancel.at(0).msg, "no");
    EXPECT_FALSE(cancel.at(0).rec);

    struct IdRow {
        bool flag;
        int expected;
    };
    for (const IdRow& row : {IdRow{false, 2147483647}, IdRow{true, 12}}) {
        Got<int> id;
        c.createCommand_async(qzservice::COrderCommandPtr(), row.flag,
                              [&](const utils::QZError&, int v, bson::BSONObj) { id.add(v); });
        ASSERT_TRUE(id.wait());
        EXPECT_EQ(id.at(0), row.expected) << row.flag;
    }

    Got<long long> vol;
    c.getOpVolume_async(qzservice::COpVolumeReqPtr(),
                        [&](const utils::QZError&, std::string key, long long v, bson::BSONObj) {
                            EXPECT_EQ(key, "k");
                            vol.add(v);
                        });
    ASSERT_TRUE(vol.wait());
    EXPECT_EQ(vol.at(0), -5);

    Got<bool> ok;
    c.correct_async(account("A1"), [&](bool v, bson::BSONObj) { ok.add(v); });
    ASSERT_TRUE(ok.wait());
    EXPECT_FALSE(ok.at(0));  // an integer is not a flag

    Got<std::pair<int, int>> limits;
    c.queryServerConfig_async([&](int a, int b, bson::BSONObj) { limits.add({a, b}); });
    ASSERT_TRUE(limits.wait());
    EXPECT_EQ(limits.at(0), std::make_pair(500, 2147483647));

    // Blocking forms: a key the answer lacks leaves the caller's value.
    int maxNum = 1;
    int window = 2;
    c.queryServerConfig(maxNum, window);
    EXPECT_EQ(maxNum, 500);
    EXPECT_EQ(window, 2);
    utils::QZError e(33, "kept");
    int orderId = 5;
    c.createCommand(qzservice::COrderCommandPtr(), false, e, orderId);
    EXPECT_EQ(e.errorID(), 0);
    EXPECT_EQ(orderId, 5);
    std::string sysId = "before";
    c.strategyOrder(qzservice::COrderInfoPtr(), e, orderId, sysId);
    EXPECT_EQ(orderId, 9);
    EXPECT_EQ(sysId, "before");  // a number is not a text
}

// ------------------------------------------------------------ streamed replies

TEST_F(ClientTraderTest, StreamedListIsCollectedOnceInArrivalOrder) {
    TestRpcServer server;
    server.on("queryData", [](const RpcCall&) {
        return RpcReply::parts({BSON("resp" << BSON_ARRAY(accountV1("r1")) << "last" << false),
                                BSON("resp" << BSON_ARRAY(accountV1("r2") << accountV1("r3"))
                                            << "error" << err(5, "early") << "last" << false),
                                BSON("resp" << BSON_ARRAY(accountV1("r4")) << "error" << err(7, "x")
                                            << "last" << true)});
    });
    server.on("queryOpVolume", [](const RpcCall&) {
        return RpcReply::parts({BSON("resp" << BSON_ARRAY("a" << 1 << "b" << 2) << "account"
                                            << "first"
                                            << "last" << false),
                                BSON("resp" << BSON_ARRAY("a" << 9 << "c" << 3LL) << "account"
                                            << "final"
                                            << "last" << true)});
    });
    server.on("createCommand", [](const RpcCall&) {
        return RpcReply::parts({BSON("id" << 1 << "last" << false),
                                BSON("id" << 2 << "last" << false),
                                BSON("id" << 3 << "last" << true)});
    });
    server.on("getMarketAndTradeDay", [](const RpcCall&) {
        return RpcReply::parts({BSON("markets" << BSON_ARRAY("A"
                                                             << "B")
                                               << "tradeDays"
                                               << BSON_ARRAY("d1"
                                                             << "d2")
                                               << "last" << false),
                                BSON("markets" << BSON_ARRAY("C") << "tradeDays" << BSON_ARRAY("d3")
                                               << "last" << true)});
    });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address());

    Got<ErrList> list;
    c.queryData_async(qzservice::CQueryDataReqPtr(), errListCallback(list));
    ASSERT_TRUE(list.wait());
    roundTrip(c);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list.at(0).recs.size(), 4u);
    const char* order[] = {"r1", "r2", "r3", "r4"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(accountIdOf(list.at(0).recs[i]), order[i]);
    }
    EXPECT_EQ(list.at(0).id, 7);  // the final part's error only

    Got<std::map<std::string, long long>> vols;
    c.queryOpVolume_async(qzservice::QueryOpVolumeReqPtr(),
                          [&](const utils::QZError&, std::string acc,
                              const std::map<std::string, long long>& m, bson::BSONObj) {
                              EXPECT_EQ(acc, "final");
                              vols.add(m);
                          });
    ASSERT_TRUE(vols.wait());
    const std::map<std::string, long long> wantVols{{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(vols.at(0), wantVols);

    Got<int> id;
    c.createCommand_async(qzservice::COrderCommandPtr(), false,
                          [&](const utils::QZError&, int v, bson::BSONObj) { id.add(v); });
    ASSERT_TRUE(id.wait());
    roundTrip(c);
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(id.at(0), 3);

    // The blocking forms collect the whole stream too.
    utils::QZError e;
    std::vector<qzservice::IDataPtr> recs{account("caller")};
    bson::BSONObj failure;
    c.queryData(qzservice::CQueryDataReqPtr(), e, recs, &failure);
    EXPECT_TRUE(failure.isEmpty()) << failure.toString();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(accountIdOf(recs[3]), "r4");
    EXPECT_EQ(e.errorID(), 7);
    std::vector<std::string> markets;
    std::vector<std::string> days;
    c.getMarketAndTradeDay(markets, days);
    EXPECT_EQ(markets, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(days, (std::vector<std::string>{"d1", "d2", "d3"}));
    std::map<std::string, long long> mine{{"a", 100}};
    std::string acc;
    c.queryOpVolume(qzservice::QueryOpVolumeReqPtr(), e, acc, mine);
    EXPECT_EQ(mine, (std::map<std::string, long long>{{"a", 100}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(acc, "final");
    int orderId = 0;
    c.createCommand(qzservice::COrderCommandPtr(), false, e, orderId);
    EXPECT_EQ(orderId, 3);
}

// A server that marks its parts with "marker" and no "last" gets the same
// treatment: one callback per request, with every part's items.
TEST_F(ClientTraderTest, MarkedStreamIsOneAnswer) {
    TestRpcServer server;
    server.on("queryData", [](const RpcCall&) {
        return RpcReply::parts(
            {BSON("resp" << BSON_ARRAY(accountV1("m1"))),
             BSON("resp" << BSON_ARRAY(accountV1("m2")) << "error" << err(4, "final"))},
            true);
    });
    server.on("createCommand", [](const RpcCall&) {
        return RpcReply::parts({BSON("id" << 11), BSON("id" << 12)}, true);
    });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address());

    Got<ErrList> list;
    c.queryData_async(qzservice::CQueryDataReqPtr(), errListCallback(list));
    ASSERT_TRUE(list.wait());
    Got<int> id;
    c.createCommand_async(qzservice::COrderCommandPtr(), false,
                          [&](const utils::QZError&, int v, bson::BSONObj) { id.add(v); });
    ASSERT_TRUE(id.wait());
    roundTrip(c);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list.at(0).recs.size(), 2u);
    EXPECT_EQ(accountIdOf(list.at(0).recs[1]), "m2");
    EXPECT_EQ(list.at(0).id, 4);
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(id.at(0), 12);
}

TEST(ClientTraderHandlers, InterleavedStreamsAndConnectionEvents) {
    registerRecords();
    rpc_ClientTrader_client c;
    Got<ErrList> got;
    auto done = errListCallback(got);
    auto part = [](const char* id, bson::BSONObj lastValue) {
        bson::BSONObjBuilder b;
        b.append("resp", BSON_ARRAY(accountV1(id)));
        b.appendElements(lastValue);
        return b.obj();
    };
    const bson::BSONObj more = BSON("last" << false);
    const bson::BSONObj fin = BSON("last" << true);
    c.on_queryData(part("a1", more), bson::BSONObj(), true, done, 0);
    c.on_queryData(part("b1", more), bson::BSONObj(), true, done, 1);
    // A "last" that is not a boolean is a part with more to come.
    c.on_queryData(part("a2", BSON("last" << 1)), bson::BSONObj(), true, done, 0);
    c.on_queryData(part("b2", fin), bson::BSONObj(), true, done, 1);
    c.on_queryData(part("a3", fin), bson::BSONObj(), true, done, 0);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got.at(0).recs.size(), 2u);
    EXPECT_EQ(accountIdOf(got.at(0).recs[0]), "b1");
    EXPECT_EQ(accountIdOf(got.at(0).recs[1]), "b2");
    ASSERT_EQ(got.at(1).recs.size(), 3u);
    EXPECT_EQ(accountIdOf(got.at(1).recs[2]), "a3");

    // A connection event in the middle of a stream drops its stored parts.
    c.on_queryData(part("c1", more), bson::BSONObj(), true, done, 2);
    c.on_connect(bson::BSONObj(), bson::BSONObj(), true, boost::function<void(bson::BSONObj)>());
    c.on_queryData(part("c2", fin), bson::BSONObj(), true, done, 2);
    ASSERT_EQ(got.size(), 3u);
    ASSERT_EQ(got.at(2).recs.size(), 1u);
    EXPECT_EQ(accountIdOf(got.at(2).recs[0]), "c2");

    // A failure document skips decoding even with a reply.
    c.on_queryData(part("d1", fin), kTimeout, true, done, 3);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got.at(3).recs.empty());
    EXPECT_TRUE(sameDoc(got.at(3).doc, kTimeout));

    // A failure ends the stream: the parts stored before it are gone.
    c.on_queryData(part("f1", more), bson::BSONObj(), true, done, 7);
    c.on_queryData(bson::BSONObj(), kTimeout, true, done, 7);
    c.on_queryData(part("f2", fin), bson::BSONObj(), true, done, 7);
    ASSERT_EQ(got.size(), 6u);
    ASSERT_EQ(got.at(5).recs.size(), 1u);
    EXPECT_EQ(accountIdOf(got.at(5).recs[0]), "f2");

    // With an empty callback the parts are still stored, and removed at the end.
    const rpc_ClientTrader_client::queryData_Callback none;
    c.on_queryData(part("e1", more), bson::BSONObj(), true, none, 4);
    c.on_queryData(part("e2", fin), bson::BSONObj(), true, none, 4);
    c.on_queryData(part("e3", fin), bson::BSONObj(), true, done, 4);
    ASSERT_EQ(got.size(), 7u);
    ASSERT_EQ(got.at(6).recs.size(), 1u);
    EXPECT_EQ(accountIdOf(got.at(6).recs[0]), "e3");

    // Single-result handlers report the final part alone.
    Got<int> ids;
    auto idDone = [&](const utils::QZError&, int v, bson::BSONObj) { ids.add(v); };
    c.on_createCommand(BSON("id" << 1 << "last" << false), bson::BSONObj(), true, idDone, 5);
    c.on_createCommand(BSON("id" << 2 << "last" << true), bson::BSONObj(), true, idDone, 5);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.at(0), 2);

    // Maps: a key keeps the value of its first part.
    Got<std::map<int, qzservice::CPortfolioStatPtr>> stats;
    auto statDone = [&](const utils::QZError&, const std::map<int, qzservice::CPortfolioStatPtr>& m,
                        bson::BSONObj) { stats.add(m); };
    c.on_queryPortfolioStats(
        BSON("resp" << BSON_ARRAY(7 << BSON("_typeId" << 24202) << 8 << BSON("_typeId" << 24202))
                    << "last" << false),
        bson::BSONObj(), true, statDone, 6);
    c.on_queryPortfolioStats(
        BSON("resp" << BSON_ARRAY(7 << 3 << 9 << BSON("_typeId" << 24202)) << "last" << true),
        bson::BSONObj(), true, statDone, 6);
    ASSERT_EQ(stats.size(), 1u);
    const auto m = stats.at(0);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m.at(7));  // the second part's 3 (not a record) is dropped
    EXPECT_TRUE(m.at(8));
    EXPECT_TRUE(m.at(9));
}

// ------------------------------------------------------------ failures

TEST_F(ClientTraderTest, FailuresReachCallbacksAndFailureOutputs) {
    TestRpcServer server;
    server.on("queryData", [](const RpcCall&) { return RpcReply::error(200001, "refused"); });
    server.on("queryPrice", [](const RpcCall&) { return RpcReply::none(); });
    server.on("login", [](const RpcCall&) {
        return RpcReply::result(BSON("error" << BSON("ErrorID" << 5 << "ErrorMsg" << 7)
                                             << "response" << accountV1("L1")));
    });
    server.on("queryCommands", [](const RpcCall&) {
        return RpcReply::result(BSON("cmds" << BSON_ARRAY(accountV1("c1") << "not a record")));
    });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address());
    // Only the request left unanswered meets a short time-out; the others are answered.
    rpc_ClientTrader_client& impatient = connected(server.address(), 1);
    const bson::BSONObj refused = BSON("error" << err(200001, "refused"));

    // A reply whose status is not 0.
    Got<ErrList> list;
    c.queryData_async(qzservice::CQueryDataReqPtr(), errListCallback(list));
    ASSERT_TRUE(list.wait());
    EXPECT_EQ(list.at(0).id, 0);
    EXPECT_TRUE(list.at(0).recs.empty());
    EXPECT_TRUE(sameDoc(list.at(0).doc, refused));
    utils::QZError e(9, "mine");
    std::vector<qzservice::IDataPtr> recs{account("kept")};
    bson::BSONObj failure;
    c.queryData(qzservice::CQueryDataReqPtr(), e, recs, &failure);
    EXPECT_TRUE(sameDoc(failure, refused));
    EXPECT_EQ(e.errorID(), 9);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(accountIdOf(recs[0]), "kept");

    // No answer within the request time-out.
    Got<ErrRec> price;
    impatient.queryPrice_async(qzservice::QueryPriceReqPtr(), errRecCallback(price));
    qzservice::IDataPtr r = account("kept");
    failure = bson::BSONObj();
    impatient.queryPrice(qzservice::QueryPriceReqPtr(), e, r, &failure);
    EXPECT_TRUE(sameDoc(failure, kTimeout));
    EXPECT_EQ(accountIdOf(r), "kept");
    ASSERT_TRUE(price.wait());
    EXPECT_TRUE(sameDoc(price.at(0).doc, kTimeout));
    EXPECT_FALSE(price.at(0).rec);

    // A reply that cannot be decoded: the values decoded before the failure
    // reach the callback; the blocking form reports it and changes nothing.
    Got<ErrRec> login;
    c.login_async(account("A1"), errRecCallback(login));
    ASSERT_TRUE(login.wait());
    EXPECT_EQ(login.at(0).id, 5);
    EXPECT_EQ(login.at(0).msg, "");
    EXPECT_FALSE(login.at(0).rec);
    EXPECT_TRUE(sameDoc(login.at(0).doc, kDecodeFailure));
    failure = bson::BSONObj();
    e = utils::QZError(1, "before");
    r.reset();
    c.login(account("A1"), e, r, &failure);
    EXPECT_TRUE(sameDoc(failure, kDecodeFailure));
    EXPECT_EQ(e.errorID(), 1);
    EXPECT_EQ(e.errorMsg(), "before");
    EXPECT_FALSE(r);

    Got<size_t> cmds;
    c.queryCommands_async(0, 10000,
                          [&](const std::vector<qzservice::IDataPtr>& v, bson::BSONObj doc) {
                              EXPECT_TRUE(sameDoc(doc, kDecodeFailure));
                              cmds.add(v.size());
                          });
    ASSERT_TRUE(cmds.wait());
    recs.clear();
    failure = bson::BSONObj();
    c.queryCommands(0, 10000, recs, &failure);
    EXPECT_TRUE(sameDoc(failure, kDecodeFailure));
    EXPECT_TRUE(recs.empty());
}

TEST_F(ClientTraderTest, NoConnectionAndNoRpcClient) {
    // An RPC client that never connected: the engine refuses at once.
    auto rpc = makeRpc("127.0.0.1:1");
    SeqClient unconnected(rpc);
    Got<ErrRec> order;
    EXPECT_EQ(unconnected.order_async(qzservice::COrderInfoPtr(), errRecCallback(order)), 0);
    ASSERT_TRUE(order.wait());
    EXPECT_TRUE(sameDoc(order.at(0).doc, kNoClient));
    bson::BSONObj failure;
    utils::QZError e(3, "x");
    qzservice::IDataPtr r;
    unconnected.order(qzservice::COrderInfoPtr(), e, r, &failure);
    EXPECT_TRUE(sameDoc(failure, kNoClient));
    EXPECT_EQ(e.errorID(), 3);

    // No RPC client at all: the callback has run before the call returns.
    SeqClient bare;
    std::vector<double> volumes{1.0};
    bool called = false;
    const long long id = bare.getCanOrderNum_async(
        {}, qzservice::CCodeOrderParamPtr(),
        [&](const std::vector<double>& v, const utils::QZError& error, bson::BSONObj doc) {
            called = true;
            EXPECT_TRUE(v.empty());
            EXPECT_EQ(error.errorID(), 0);
            EXPECT_TRUE(sameDoc(doc, kNoClient));
        });
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(called);
    bool cmdCalled = false;
    EXPECT_EQ(bare.createCommand_async(qzservice::COrderCommandPtr(), false,
                                       [&](const utils::QZError&, int v, bson::BSONObj doc) {
                                           cmdCalled = true;
                                           EXPECT_EQ(v, 2147483647);
                                           EXPECT_TRUE(sameDoc(doc, kNoClient));
                                       }),
              -1);
    EXPECT_TRUE(cmdCalled);
    EXPECT_EQ(bare.taken(), std::vector<int>{-1});
    // Blocking: nothing is touched, with or without a failure output.
    e = utils::QZError(3, "x");
    failure = bson::BSONObj();
    bare.getCanOrderNum({}, qzservice::CCodeOrderParamPtr(), volumes, e, &failure);
    EXPECT_TRUE(sameDoc(failure, kNoClient));
    bare.getCanOrderNum({}, qzservice::CCodeOrderParamPtr(), volumes, e);
    EXPECT_EQ(volumes, std::vector<double>{1.0});
    EXPECT_EQ(e.errorID(), 3);

    // The sequence was not advanced: the first request sent binds 0, then 1.
    TestRpcServer server;
    server.on("createCommand", [](const RpcCall&) { return RpcReply::result(BSON("id" << 1)); });
    server.start();
    bare.m_client = makeRpc(server.address());
    bare.init();
    bson::BSONObj answer = BSON("x" << 1);
    bare.connect(&answer);
    EXPECT_TRUE(answer.isEmpty());
    Got<int> ids;
    for (int i = 0; i < 2; ++i) {
        bare.createCommand_async(qzservice::COrderCommandPtr(), false,
                                 [&](const utils::QZError&, int v, bson::BSONObj) { ids.add(v); });
    }
    ASSERT_TRUE(ids.wait(2));
    EXPECT_EQ(bare.taken(), (std::vector<int>{-1, 0, 1}));
    bare.destroy();
    bare.m_client->stop();
    unconnected.destroy();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// ------------------------------------------------------------ virtual table

namespace {

// The slot of a virtual member in the Itanium ABI: the pointer to member holds
// 1 + the byte offset of its entry.
template <class M>
long slotOf(M member) {
    struct Raw {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } raw;
    static_assert(sizeof(member) == sizeof(raw), "Itanium pointer to member");
    std::memcpy(&raw, &member, sizeof(raw));
    return (raw.ptr & 1) ? static_cast<long>((raw.ptr - 1) / sizeof(void*)) : -1;
}

}  // namespace

TEST(ClientTraderSlots, VirtualTableFollowsTheOperationOrder) {
    typedef rpc_ClientTrader_client C;
    EXPECT_EQ(slotOf(&C::getRealFuncName), 2);
    EXPECT_EQ(slotOf(&C::createParamBuilder), 3);
    EXPECT_EQ(slotOf(&C::_request), 4);
    EXPECT_EQ(slotOf(&C::_emitRequest), 5);
    EXPECT_EQ(slotOf(&C::_subscribe), 6);
    EXPECT_EQ(slotOf(&C::_emitSubscribe), 7);
    EXPECT_EQ(slotOf(&C::connect), 8);
    EXPECT_EQ(slotOf(&C::on_connect), 10);
    EXPECT_EQ(slotOf(&C::disconnect), 11);
    EXPECT_EQ(slotOf(&C::on_disconnect), 13);
    EXPECT_EQ(slotOf(&C::on_receiveDataWithoutPack), 14);

    struct Row {
        const char* name;
        long blocking, async, handler;
    };
#define ROW(op)                                                          \
    Row {                                                                \
#op, slotOf(&C::op), slotOf(&C::op##_async), slotOf(&C::on_##op) \
    }
    // The 74 operations in the order of the service's interface.
    const Row rows[] = {
        ROW(login),
        ROW(logintest),
        ROW(queryData),
        ROW(queryRawData),
        ROW(queryHistoryData),
        ROW(queryPrice),
        ROW(queryPeriodData),
        ROW(prepareInstrument),
        ROW(queryCommands),
        ROW(queryTasks),
        ROW(queryUnExcueteTasks),
        ROW(order),
        ROW(orderImmediate),
        ROW(cancel),
        ROW(cancelAll),
        ROW(queryOrderInfo),
        ROW(updateTradeConfig),
        ROW(getUserInfo),
        ROW(updateUserPassword),
        ROW(updateKvUserPassword),
        ROW(updateTradingAccountPassword),
        ROW(updateCommission),
        ROW(createTask),
        ROW(operateTask),
        ROW(createStopLossCmd),
        ROW(querySettlementInfo),
        ROW(uploadData),
        ROW(queryTransferSerial),
        ROW(queryBankAmount),
        ROW(transfer),
        ROW(refreshStockList),
        ROW(correct),
        ROW(refreshAccount),
        ROW(createCommand),
        ROW(strategyOrder),
        ROW(createCommands),
        ROW(updateCommandStatus),
        ROW(queryRawCtp),
        ROW(getMarketAndTradeDay),
        ROW(getProductNetValue),
        Row{"queryProductTypeNetValues", -2, slotOf(&C::queryProductTypeNetValues_async),
            slotOf(&C::on_queryProductTypeNetValues)},
        ROW(queryDataByCmdId),
        ROW(testParams),
        ROW(queryDataByMarket),
        ROW(subscribQuote),
        ROW(unSubscribQuote),
        ROW(unsubscribeMetas),
        ROW(sendRegulateSystemInfo),
        ROW(orderModification),
        ROW(queryClosedCompacts),
        ROW(queryUnClosedCompacts),
        ROW(queryDataWithPos),
        ROW(queryDataBySysId),
        ROW(queryDataServer),
        ROW(querySingleInstrumentInfo),
        ROW(queryOpVolume),
        ROW(getOpVolume),
        ROW(getCanOrderNum),
        ROW(uftclientFundTransfer),
        ROW(uftclientSecuTransfer),
        ROW(createPortfolio),
        ROW(queryProductPortfolios),
        ROW(queryPortfolioPositions),
        ROW(queryPortfolioOrders),
        ROW(queryPortfolioMultiOrders),
        ROW(queryPortfolioDeals),
        ROW(queryPortfolioMultiDeals),
        ROW(queryPortfolioStats),
        ROW(operateCredit),
        ROW(queryEtfDetails),
        ROW(queryETFComponentStockInfo),
        ROW(queryCloudData),
        ROW(updateCommandCondition),
        ROW(queryServerConfig),
    };
#undef ROW
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 74u);
    long next = 15;
    for (const Row& row : rows) {
        if (row.blocking != -2) {
            EXPECT_EQ(row.blocking, next++) << row.name;
        }
        EXPECT_EQ(row.async, next++) << row.name;
        EXPECT_EQ(row.handler, next++) << row.name;
    }
    EXPECT_EQ(next, 236);
}

// ------------------------------------------------------------ frame operations

TEST_F(ClientTraderTest, ConnectionOperationsAndRawParts) {
    // Without an RPC client.
    rpc_ClientTrader_client bare;
    bson::BSONObj failure;
    bare.connect(&failure);
    EXPECT_TRUE(sameDoc(failure, kNoClient));
    bool success = true;
    failure = bson::BSONObj();
    bare.disconnect(success, &failure);
    EXPECT_TRUE(sameDoc(failure, kNoClient));
    EXPECT_TRUE(success);
    bare.connect(nullptr);
    std::vector<std::pair<bool, bson::BSONObj>> offs;
    bare.disconnect_async(
        [&](bool ok, bson::BSONObj doc) { offs.emplace_back(ok, doc.getOwned()); });
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_FALSE(offs[0].first);
    EXPECT_TRUE(sameDoc(offs[0].second, kNoClient));
    std::vector<bson::BSONObj> ons;
    bare.connect_async([&](bson::BSONObj doc) { ons.push_back(doc.getOwned()); });
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_TRUE(sameDoc(ons[0], kNoClient));

    // With one: connect_async hears of the connection, disconnect reads only
    // "success" (the engine's own answer has none, so the flag stays).
    TestRpcServer server;
    server.start();
    auto rpc = makeRpc(server.address());
    clients.push_back(std::make_unique<rpc_ClientTrader_client>(rpc));
    rpc_ClientTrader_client& c = *clients.back();
    Got<bson::BSONObj> events;
    c.connect_async([&](bson::BSONObj doc) { events.add(doc.getOwned()); });
    ASSERT_TRUE(events.wait());
    EXPECT_TRUE(events.at(0).isEmpty());
    ASSERT_TRUE(waitFor([&] { return rpc->isConnected(); }));
    success = true;
    failure = BSON("untouched" << 1);
    c.disconnect(success, &failure);
    EXPECT_TRUE(success);
    EXPECT_TRUE(sameDoc(failure, BSON("untouched" << 1)));
    EXPECT_TRUE(waitFor([&] { return !rpc->isConnected(); }));

    // Raw parts: the heap-held function is called with each part and freed after
    // the final one (AddressSanitizer reports a leak or a second free).
    typedef boost::function<void(bson::BSONObj, bson::BSONObj)> PartFunc;
    c.on_receiveDataWithoutPack(BSON("last" << true), bson::BSONObj(), true, nullptr);
    std::vector<std::string> seen;
    PartFunc* fn =
        new PartFunc([&](bson::BSONObj r, bson::BSONObj) { seen.push_back(r.toString()); });
    c.on_receiveDataWithoutPack(BSON("n" << 1 << "last" << false), bson::BSONObj(), true, fn);
    c.on_receiveDataWithoutPack(BSON("n" << 2 << "last" << true), bson::BSONObj(), true, fn);
    fn = new PartFunc([&](bson::BSONObj r, bson::BSONObj) { seen.push_back(r.toString()); });
    c.on_receiveDataWithoutPack(BSON("n" << 3), bson::BSONObj(), true, fn);
    c.on_receiveDataWithoutPack(bson::BSONObj(), bson::BSONObj(), true, new PartFunc());
    EXPECT_EQ(seen, (std::vector<std::string>{"{ n: 1, last: false }", "{ n: 2, last: true }",
                                              "{ n: 3 }"}));
}

TEST_F(ClientTraderTest, BlockingCallsEndOnAStalledStreamAndOnTheDispatchStrand) {
    TestRpcServer server;
    // One part with more to come, then nothing.
    server.on("queryData", [](const RpcCall&) {
        return RpcReply::parts({BSON("resp" << BSON_ARRAY(accountV1("r1")) << "last" << false)});
    });
    server.on("createCommand", [](const RpcCall&) { return RpcReply::result(BSON("id" << 8)); });
    server.on("getUserInfo", [](const RpcCall&) { return RpcReply::result(BSON("x" << 1)); });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address(), 1);

    utils::QZError e;
    std::vector<qzservice::IDataPtr> recs;
    bson::BSONObj failure;
    const auto start = std::chrono::steady_clock::now();
    c.queryData(qzservice::CQueryDataReqPtr(), e, recs, &failure);
    EXPECT_TRUE(sameDoc(failure, kTimeout));
    EXPECT_TRUE(recs.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

    // A blocking call made inside a reply handler (on the dispatch strand)
    // still comes back with its answer (on a client whose time-out it cannot meet).
    rpc_ClientTrader_client& patient = connected(server.address());
    Got<int> inner;
    patient.getUserInfo_async(
        [&](const utils::QZError&, const qzservice::IDataPtr&, bson::BSONObj) {
            utils::QZError e2;
            int id = 0;
            patient.createCommand(qzservice::COrderCommandPtr(), false, e2, id);
            inner.add(id);
        });
    ASSERT_TRUE(inner.wait());
    EXPECT_EQ(inner.at(0), 8);
}

// A blocking list call made inside a reply handler (on the dispatch strand, where the
// engine's own blocking form serves it) still gets the records of every part.
TEST_F(ClientTraderTest, BlockingListCallOnTheDispatchStrandCollectsEveryPart) {
    TestRpcServer server;
    server.on("queryData", [](const RpcCall&) {
        return RpcReply::parts({BSON("resp" << BSON_ARRAY(accountV1("r1")) << "last" << false),
                                BSON("resp" << BSON_ARRAY(accountV1("r2")) << "last" << true)});
    });
    server.on("getUserInfo", [](const RpcCall&) { return RpcReply::result(BSON("x" << 1)); });
    server.start();
    rpc_ClientTrader_client& c = connected(server.address(), 5);

    Got<size_t> inner;
    c.getUserInfo_async([&](const utils::QZError&, const qzservice::IDataPtr&, bson::BSONObj) {
        utils::QZError e;
        std::vector<qzservice::IDataPtr> recs;
        bson::BSONObj failure;
        c.queryData(qzservice::CQueryDataReqPtr(), e, recs, &failure);
        inner.add(failure.isEmpty() ? recs.size() : 999);
    });
    ASSERT_TRUE(inner.wait());
    EXPECT_EQ(inner.at(0), 2u);
}
