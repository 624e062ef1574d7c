// The simulated trading server driven by the library's own RPC client on
// loopback: the login envelope, the login chain, the order road with its
// pushes, cancels, streamed queries, quotes, the scripted behaviours and the
// data-file loader. Expected documents and values are written out by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimData.h"
#include "sim/SimServer.h"
#include "support/IoRunner.h"
#include "utils/bson.h"

using testsupport::waitFor;

namespace {

// The request time-out of the test clients: only a server that never answers reaches it.
constexpr int kRequestSeconds = 60;

// The data set of these tests, as a data file would hold it.
const char* const kData = R"({
  "user": {"name": "trader1", "password": "secret", "type": 200,
           "moduleAuth": {"mdl_tradetype_stock": 1, "mdl_tradetype_future": 0}},
  "tradeDay": "20261217",
  "markets": ["SH", "SZ"],
  "serverConfig": {"maxNum": 50, "stockDurationMilliSec": 1000},
  "firstOrderId": 1001,
  "accounts": [{"accountId": "880001", "brokerType": 2, "brokerId": "9999",
                "brokerName": "模拟券商", "accountName": "测试", "shAccount": "A1",
                "szAccount": "01", "balance": 1000000}],
  "products": [{"id": 7, "name": "产品七",
                "workFlows": [{"id": 71, "accounts": ["880001"], "users": ["trader1"]}],
                "portfolios": [{"id": 701, "name": "组合一"}]}],
  "instruments": [{"market": "SH", "code": "600000", "name": "浦发银行", "lastPrice": 10.5},
                  {"market": "SZ", "code": "000001", "name": "平安银行", "lastPrice": 12.0,
                   "fill": "reject"}],
  "positions": [{"accountId": "880001", "market": "SH", "code": "600000", "volume": 1000,
                 "price": 9.8}]
})";

// SHA-1 of "secret", lower-case hexadecimal.
const char* const kSecretHash = "e5e9fa1ba31ecd1ae84f75caaa474f3a663f05f4";

sim::SimData testData() {
    sim::SimData d;
    std::string error;
    EXPECT_TRUE(sim::parseSimData(kData, d, error)) << error;
    return d;
}

struct Push {
    std::string method;
    bson::BSONObj params;
};

// Every answer of one request, in order.
struct Answers {
    std::mutex mutex;
    std::vector<bson::BSONObj> results;
    std::vector<bson::BSONObj> errors;
    std::atomic<int> count{0};

    net::CallbackFunc callback() {
        return [this](const bson::BSONObj& r, const bson::BSONObj& e, const bool&) {
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(r.getOwned());
            errors.push_back(e.getOwned());
            ++count;
        };
    }
    bool waitCount(int n) {
        return waitFor([&] { return count.load() >= n; });
    }
};

class SimServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::registerRecords();
        server.reset(new sim::SimServer(testData()));
        server->start();
    }

    void TearDown() override {
        for (auto& c : clients) {
            c->destroy();
            c->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        clients.clear();
        server.reset();
    }

    boost::shared_ptr<net::RPCClient> connect() {
        auto netStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto dispatchStrand = boost::make_shared<boost::asio::io_service::strand>(runner.io);
        auto client = boost::make_shared<net::RPCClient>(netStrand, dispatchStrand, "127.0.0.1", 1);
        net::RPCClientConfig config;
        config.address = server->address();
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = kRequestSeconds;
        config.reconnectSecond = -1;
        client->setConfig(config);
        client->notifyHandler = [this](const std::string& method, const bson::BSONObj& params) {
            std::lock_guard<std::mutex> lock(pushMutex);
            pushes.push_back(Push{method, params.getOwned()});
            events.push_back(method);
        };
        clients.push_back(client);
        Answers a;
        client->emitRequest(net::CONNECT_FUNC, bson::BSONObj(), a.callback());
        EXPECT_TRUE(a.waitCount(1));
        EXPECT_TRUE(client->isConnected());
        return client;
    }

    // {"function", "client_id", "process_id", "user", "param"}: what the API sends.
    static bson::BSONObj envelope(const std::string& op, const bson::BSONObj& param) {
        return BSON("function" << op << "client_id" << 6 << "process_id"
                               << static_cast<int>(::getpid()) << "user"
                               << "trader1"
                               << "param" << param);
    }

    static bson::BSONObj loginEnvelope(const std::string& user, const std::string& pass) {
        return BSON("function"
                    << "login"
                    << "client_id" << 6 << "process_id" << static_cast<int>(::getpid()) << "user"
                    << user << "version"
                    << "1.0.1.000"
                    << "mac"
                    << "01-02-03-04-05-06"
                    << "param"
                    << BSON("user" << user << "pass" << pass << "cmd" << 0 << "client_id" << 6)
                    << "param1"
                    << BSON("user" << user << "pass" << pass << "cmd" << 0 << "client_id" << 6));
    }

    // One operation on "future_trade", blocking; the answer or the thrown error.
    // A round trip after everything the server has sent so far: pushes and parts read
    // before its answer are handed to the dispatch strand before its callback.
    void marker(const boost::shared_ptr<net::RPCClient>& client) {
        Answers a;
        client->emitRequest("future_trade", envelope("queryServerConfig", bson::BSONObj()),
                            a.callback());
        ASSERT_TRUE(a.waitCount(1));
    }

    bson::BSONObj call(const boost::shared_ptr<net::RPCClient>& client, const std::string& op,
                       const bson::BSONObj& param) {
        try {
            return client->request("future_trade", envelope(op, param), kRequestSeconds);
        } catch (const bson::BSONObj& error) {
            return BSON("thrown" << error);
        }
    }

    static bson::BSONObj withRecord(const char* key, const qzservice::IData& record,
                                    const bson::BSONObj& more = bson::BSONObj()) {
        bson::BSONObjBuilder b;
        bson::BSONObjBuilder sub(b.subobjStart(key));
        record.appendElements_v2(sub);  // the client's encoding
        sub.done();
        b.appendElements(more);
        return b.obj();
    }

    boost::shared_ptr<qzservice::CAccountInfo> account() {
        auto a = boost::make_shared<qzservice::CAccountInfo>();
        a->m_nBrokerType = 2;
        a->m_nPlatformID = 0;
        a->m_strBrokerID = "9999";
        a->m_nAccountType = 0;
        a->m_strAccountID = "880001";
        return a;
    }

    boost::shared_ptr<qzservice::COrderCommand> orderCommand(const std::string& market,
                                                             const std::string& code, int operation,
                                                             double price, long long volume,
                                                             const std::string& remark) {
        auto cmd = boost::make_shared<qzservice::COrderCommand>();
        cmd->m_nProductID = 7;
        cmd->m_nWorkFlowID = 71;
        cmd->m_vUsers = {"trader1"};
        cmd->m_strCmdLog = remark;
        qzservice::CCodeOrderParam p;
        p.m_account = account();
        p.m_eOperationType = operation;
        p.m_stock.m_strMarket = market;
        p.m_stock.m_strCode = code;
        p.m_ePriceType = 11;
        p.m_dFixPrice = price;
        p.m_nNum = volume;
        cmd->m_stockParams.push_back(p);
        return cmd;
    }

    int createCommand(const boost::shared_ptr<net::RPCClient>& client,
                      const qzservice::COrderCommand& cmd) {
        const bson::BSONObj reply =
            call(client, "createCommand", withRecord("cmd", cmd, BSON("bStrategy" << false)));
        EXPECT_EQ(reply["error"].toString(false), BSON("ErrorID" << 0 << "ErrorMsg"
                                                                 << "")
                                                      .toString())
            << reply.toString();
        return reply["id"].numberInt();
    }

    std::vector<Push> takePushes() {
        std::lock_guard<std::mutex> lock(pushMutex);
        std::vector<Push> out;
        out.swap(pushes);
        return out;
    }

    size_t pushCount() {
        std::lock_guard<std::mutex> lock(pushMutex);
        return pushes.size();
    }

    bool waitPushes(size_t n) {
        return waitFor([&] { return pushCount() >= n; });
    }

    // "pushData 535 2": method, record type, and the status that matters for it
    // (command status of 535, exchange status of 542, volume of 544).
    static std::string describe(const Push& p) {
        if (p.method != "pushData") {
            return p.method;
        }
        qzservice::IDataPtr r = qzservice::TypeManager::instance()->parse(p.params["resp"].Obj());
        if (!r) {
            return "pushData ?";
        }
        const int type = r->getStructDes()->typeId;
        std::string detail;
        if (auto c = boost::dynamic_pointer_cast<qzservice::COrderCommand>(r)) {
            detail = std::to_string(c->m_eStatus);
        } else if (auto o = boost::dynamic_pointer_cast<qzservice::COrderDetail>(r)) {
            detail = std::string(1, static_cast<char>(o->m_nOrderStatus)) + "/" +
                     std::to_string(o->m_nVolumeTraded);
        } else if (auto d = boost::dynamic_pointer_cast<qzservice::CDealDetail>(r)) {
            detail = std::to_string(d->m_nVolume);
        } else if (auto a = boost::dynamic_pointer_cast<qzservice::CAccountDetail>(r)) {
            detail = a->m_accountInfo ? a->m_accountInfo->m_strAccountID : "-";
        }
        return "pushData " + std::to_string(type) + " " + detail;
    }

    static bson::BSONObj firstEncoding(const qzservice::IData& record) {
        bson::BSONObjBuilder b;
        record.appendElements(b);
        return b.obj();
    }

    std::vector<std::string> describeAll(const std::vector<Push>& list) {
        std::vector<std::string> out;
        for (const Push& p : list) {
            out.push_back(describe(p));
        }
        return out;
    }

    testsupport::IoRunner runner;
    std::unique_ptr<sim::SimServer> server;
    std::vector<boost::shared_ptr<net::RPCClient>> clients;
    std::mutex pushMutex;
    std::vector<Push> pushes;
    // Methods of the pushes and "reply" for answers, in the order they arrived.
    std::vector<std::string> events;
};

// The account record as the server sends it (first encoding), written out.
const char* const kAccountGolden =
    R"({ "_typeId": 504, "m_nBrokerType": 2, "m_nPlatformID": 0, "m_strApiType": "CTP", )"
    R"("m_strBrokerID": "9999", "m_strBrokerName": "模拟券商", "m_nAccountType": 0, )"
    R"("m_strAccountID": "880001", "m_strPassword": "", "m_strAccountName": "测试", )"
    R"("m_strSubAccount": "", "m_strBankNo": "", "m_strSHAccount": "A1", "m_strSZAccount": "01", )"
    R"("m_addresses": [], "m_iStatus": 1, "m_strCTPPassword": "", "m_strNEEQSecuAccount": "", )"
    R"("m_strHGTAccount": "", "m_strIpAddress4IB": "", "m_strSgtAccount": "", )"
    R"("m_strChinaClearAccount": "", "m_strShangHaiClearAccount": "", "m_nExternalId": 0, )"
    R"("m_bUseCustomName": false, "m_bUseCounterData": false, "m_bCustomFee": false, )"
    R"("m_strMachineInfo": "", "m_strBranchId": "", "999999": "" })";

}  // namespace

TEST_F(SimServerTest, LoginEnvelopeGetsItsReply) {
    auto client = connect();
    const int before = static_cast<int>(std::time(nullptr));
    const bson::BSONObj reply =
        client->request("proxy", loginEnvelope("trader1", kSecretHash), kRequestSeconds);
    const int after = static_cast<int>(std::time(nullptr));
    ASSERT_TRUE(reply["currenttime"].isNumber()) << reply.toString();
    EXPECT_GE(reply["currenttime"].numberInt(), before);
    EXPECT_LE(reply["currenttime"].numberInt(), after);
    // Golden reply with the clock value put in.
    const bson::BSONObj golden = bson::fromjson(
        R"({"currenttime": )" + std::to_string(reply["currenttime"].numberInt()) +
        R"(, "result": 0, "sessionTag": "sim", )"
        R"("module_auth": "{\"mdl_tradetype\":{\"mdl_tradetype_stock\":1,\"mdl_tradetype_future\":0}}"})");
    EXPECT_TRUE(reply.binaryEqual(golden)) << reply.toString() << "\n" << golden.toString();
    EXPECT_EQ(server->requestCount("proxy.login"), 1);
}

TEST_F(SimServerTest, LoginRefusals) {
    struct Case {
        const char* user;
        const char* pass;
        int scripted;
        const char* scriptedReason;
        int result;
        const char* reason;  // nullptr: no "reason"
    };
    const Case cases[] = {
        {"trader1", "0000000000000000000000000000000000000000", 0, "", 8, "密码输入错误"},
        {"nobody", kSecretHash, 0, "", 9, "用户不存在"},
        {"trader1", kSecretHash, 4, "用户已到期", 4, "用户已到期"},
        {"trader1", kSecretHash, 3, "", 3, nullptr},
    };
    auto client = connect();
    for (const Case& c : cases) {
        server->setLoginResult(c.scripted, c.scriptedReason);
        const bson::BSONObj reply =
            client->request("proxy", loginEnvelope(c.user, c.pass), kRequestSeconds);
        EXPECT_EQ(reply["result"].numberInt(), c.result) << c.user;
        EXPECT_FALSE(reply.hasField("sessionTag"));
        if (c.reason) {
            EXPECT_EQ(reply["reason"].String(), c.reason);
        } else {
            EXPECT_FALSE(reply.hasField("reason")) << reply.toString();
        }
    }
    // A failed login request (not a refused login) on the envelope's own name.
    server->setLoginResult(0);
    server->setError("proxy.login", 300005, "无权限", true);
    try {
        client->request("proxy", loginEnvelope("trader1", kSecretHash), kRequestSeconds);
        ADD_FAILURE() << "no error";
    } catch (const bson::BSONObj& e) {
        EXPECT_EQ(e.toString(), R"({ error: { ErrorID: 300005, ErrorMsg: "无权限" } })");
    }
    EXPECT_EQ(server->requestCount("proxy.login"), 5);
}

TEST_F(SimServerTest, LoginChainAnswersDecode) {
    auto client = connect();
    client->request("proxy", loginEnvelope("trader1", kSecretHash), kRequestSeconds);

    const bson::BSONObj days = call(client, "getMarketAndTradeDay", bson::BSONObj());
    EXPECT_EQ(days["markets"].toString(false), R"([ "SH", "SZ" ])");
    EXPECT_EQ(days["tradeDays"].toString(false), R"([ "20261217", "20261217" ])");

    const bson::BSONObj config = call(client, "queryServerConfig", bson::BSONObj());
    EXPECT_EQ(config["maxNum"].numberInt(), 50);
    EXPECT_EQ(config["stockDurationMilliSec"].numberInt(), 1000);

    const bson::BSONObj cmds =
        call(client, "queryCommands", BSON("nStartId" << 0 << "nLimit" << 10000));
    EXPECT_EQ(cmds["cmds"].toString(false), "[]");

    const bson::BSONObj info = call(client, "getUserInfo", bson::BSONObj());
    EXPECT_EQ(info["error"]["ErrorID"].numberInt(), 0);
    auto resp = boost::dynamic_pointer_cast<qzservice::CGetUserInfoResp>(
        qzservice::TypeManager::instance()->parse(info["response"].Obj()));
    ASSERT_TRUE(resp) << info.toString();
    ASSERT_TRUE(resp->m_userInfo);
    EXPECT_EQ(resp->m_userInfo->m_strUserName, "trader1");
    EXPECT_EQ(resp->m_userInfo->m_eKvUserType, 200);
    ASSERT_EQ(resp->m_accounts.size(), 1u);
    EXPECT_EQ(resp->m_accounts[0]->getKey(), "2____0____9999____0____880001____");
    ASSERT_EQ(resp->m_products.size(), 1u);
    const auto& product = resp->m_products[0];
    EXPECT_EQ(product->m_nId, 7);
    ASSERT_EQ(product->m_workFlows.size(), 1u);
    const auto& flow = product->m_workFlows[0];
    EXPECT_EQ(flow->m_nId, 71);
    EXPECT_EQ(flow->m_nProductId, 7);
    EXPECT_EQ(flow->m_nParentFlowId, -1);
    EXPECT_EQ(flow->m_eWorkFlowType, 0);
    EXPECT_FALSE(flow->m_bIsNonstandard);
    ASSERT_EQ(flow->m_accounts.size(), 1u);
    EXPECT_EQ(flow->m_accounts[0]->m_strAccountID, "880001");
    ASSERT_EQ(flow->m_nodes.size(), 1u);
    EXPECT_EQ(flow->m_nodes[0]->m_users, std::vector<std::string>{"trader1"});

    // Account login: answer, then the login-status push with the account record.
    const bson::BSONObj login = call(client, "login", withRecord("req", *account()));
    EXPECT_EQ(login["error"]["ErrorID"].numberInt(), 0) << login.toString();
    ASSERT_TRUE(waitPushes(1));
    const std::vector<Push> got = takePushes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "pushLoginStatus");
    const bson::BSONObj goldenPush = bson::fromjson(
        std::string(R"({"accountInfo": )") + kAccountGolden + R"(, "status": 0, "errorMsg": ""})");
    EXPECT_TRUE(got[0].params.binaryEqual(goldenPush)) << got[0].params.toString();
    sim::SimRequest last;
    ASSERT_TRUE(server->lastRequest("login", last));
    ASSERT_TRUE(last.record);
    EXPECT_EQ(last.record->getStructDes()->typeId, 504);

    // An account the server does not know.
    auto stranger = account();
    stranger->m_strAccountID = "999999";
    const bson::BSONObj refused = call(client, "login", withRecord("req", *stranger));
    EXPECT_EQ(refused["error"].toString(false), BSON("ErrorID" << 200004 << "ErrorMsg"
                                                               << "未找到账号")
                                                    .toString());

    const bson::BSONObj portfolios = call(client, "queryProductPortfolios", BSON("nId" << 7));
    ASSERT_EQ(portfolios["infos"].Array().size(), 1u);
    auto pinfo = boost::dynamic_pointer_cast<qzservice::CPortfolioInfo>(
        qzservice::TypeManager::instance()->parse(portfolios["infos"].Array()[0].Obj()));
    ASSERT_TRUE(pinfo);
    EXPECT_EQ(pinfo->m_nId, 701);
    EXPECT_EQ(pinfo->m_nProductId, 7);
    EXPECT_EQ(pinfo->m_strName, "组合一");
    ASSERT_EQ(portfolios["stats"].Array().size(), 1u);
    const bson::BSONObj none = call(client, "queryProductPortfolios", BSON("nId" << 8));
    EXPECT_EQ(none["infos"].toString(false), "[]");
    EXPECT_EQ(none["error"]["ErrorID"].numberInt(), 0);
}

TEST_F(SimServerTest, OrderCommandsComeInPages) {
    server->addHistoricalCommands(25);
    auto client = connect();
    struct Case {
        int start;
        size_t count;
        int firstId;
    };
    const Case cases[] = {{0, 10, 1001}, {10, 10, 1011}, {20, 5, 1021}, {30, 0, 0}};
    for (const Case& c : cases) {
        const bson::BSONObj page =
            call(client, "queryCommands", BSON("nStartId" << c.start << "nLimit" << 10));
        const std::vector<bson::BSONElement> cmds = page["cmds"].Array();
        ASSERT_EQ(cmds.size(), c.count) << c.start;
        if (c.count > 0) {
            auto cmd = boost::dynamic_pointer_cast<qzservice::COrderCommand>(
                qzservice::TypeManager::instance()->parse(cmds[0].Obj()));
            ASSERT_TRUE(cmd);
            EXPECT_EQ(cmd->m_nID, c.firstId);
            EXPECT_EQ(cmd->m_eStatus, 4);
        }
    }
}

TEST_F(SimServerTest, OrderIsAnsweredThenPushedInOrder) {
    auto client = connect();
    auto cmd = orderCommand("SH", "600000", 18, 10.5, 200, "r1");
    const int id = createCommand(client, *cmd);
    EXPECT_EQ(id, 1001);
    ASSERT_TRUE(waitPushes(6));
    const std::vector<Push> got = takePushes();
    const std::vector<std::string> expected = {"pushData 535 2",      "pushData 542 2/0",
                                               "pushData 542 8/200",  "pushData 544 200",
                                               "pushData 543 880001", "pushData 535 4"};
    EXPECT_EQ(describeAll(got), expected);

    // One order push, field by field: the envelope keys in order, the error
    // pair, and what the host reads of the filled order.
    const Push& filled = got[2];
    std::vector<std::string> keys;
    for (bson::BSONObjIterator it(filled.params); it.more();) {
        keys.push_back(it.next().fieldName());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"accountInfo", "resp", "error"}));
    EXPECT_TRUE(filled.params["accountInfo"].Obj().binaryEqual(bson::fromjson(kAccountGolden)))
        << filled.params["accountInfo"].Obj().toString();
    EXPECT_EQ(filled.params["error"].Obj().toString(), R"({ ErrorID: 0, ErrorMsg: "" })");
    const bson::BSONObj resp = filled.params["resp"].Obj();
    EXPECT_STREQ(resp.firstElementFieldName(), "_typeId");
    EXPECT_EQ(resp["_typeId"].numberInt(), 542);
    const std::pair<const char*, std::string> fields[] = {
        {"m_strExchangeID", R"(m_strExchangeID: "SH")"},
        {"m_strInstrumentID", R"(m_strInstrumentID: "600000")"},
        {"m_strInstrumentName", R"(m_strInstrumentName: "浦发银行")"},
        {"m_strOrderSysID", R"(m_strOrderSysID: "101001")"},
        {"m_nDirection", "m_nDirection: 48"},
        {"m_dLimitPrice", "m_dLimitPrice: 10.5"},
        {"m_nVolumeTotalOriginal", "m_nVolumeTotalOriginal: 200"},
        {"m_nOrderStatus", "m_nOrderStatus: 56"},
        {"m_nVolumeTraded", "m_nVolumeTraded: 200"},
        {"m_nVolumeTotal", "m_nVolumeTotal: 0"},
        {"m_strInsertDate", R"(m_strInsertDate: "20261217")"},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(resp[f.first].toString(), f.second);
    }
    const bson::BSONObj tag = resp["m_kvTag"].Obj();
    EXPECT_EQ(tag["_typeId"].numberInt(), 538);
    EXPECT_EQ(tag["m_nCommandID"].toString(), "m_nCommandID: 1001");
    EXPECT_EQ(tag["m_strRemark"].toString(), R"(m_strRemark: "r1")");
    // The pushed command carries the order id and the host's command fields.
    auto pushed = boost::dynamic_pointer_cast<qzservice::COrderCommand>(
        qzservice::TypeManager::instance()->parse(got[0].params["resp"].Obj()));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->m_nID, 1001);
    EXPECT_EQ(pushed->m_strCmdLog, "r1");
    ASSERT_EQ(pushed->m_stockParams.size(), 1u);
    EXPECT_EQ(pushed->m_stockParams[0].m_nNum, 200);

    // What the server decoded is the command that was sent.
    sim::SimRequest last;
    ASSERT_TRUE(server->lastRequest("createCommand", last));
    auto received = boost::dynamic_pointer_cast<qzservice::COrderCommand>(last.record);
    ASSERT_TRUE(received);
    EXPECT_EQ(firstEncoding(*received).toString(), firstEncoding(*cmd).toString());
    EXPECT_TRUE(firstEncoding(*received).binaryEqual(firstEncoding(*cmd)));
    EXPECT_EQ(last.param["bStrategy"].toString(), "bStrategy: false");
    EXPECT_EQ(last.envelope["user"].String(), "trader1");

    // The book.
    EXPECT_EQ(server->positionVolume("880001", "SH", "600000"), 1200);
    EXPECT_DOUBLE_EQ(server->available("880001"), 1000000.0 - 2100.0);
    sim::SimOrder o;
    ASSERT_TRUE(server->order(1001, o));
    EXPECT_EQ(o.commandStatus, 4);
    EXPECT_EQ(o.traded, 200);
    EXPECT_FALSE(o.buy == false);
}

TEST_F(SimServerTest, ScriptedFillRules) {
    struct Case {
        sim::FillRule rule;
        const char* code;
        const char* market;
        int operation;
        long long volume;
        std::vector<std::string> pushes;
        int commandStatus;
    };
    const std::vector<Case> cases = {
        {sim::FillRule::Partial,
         "600000",
         "SH",
         18,
         300,
         {"pushData 535 2", "pushData 542 2/0", "pushData 542 7/150", "pushData 544 150",
          "pushData 543 880001"},
         2},
        {sim::FillRule::None, "600000", "SH", 18, 100, {"pushData 535 2", "pushData 542 2/0"}, 2},
        {sim::FillRule::Reject,
         "600000",
         "SH",
         18,
         100,
         {"pushData 535 2", "pushData 542 2/0", "pushData 542 9/0", "pushData 535 4"},
         4},
        // The instrument's own rule wins over the server's.
        {sim::FillRule::Instant,
         "000001",
         "SZ",
         18,
         100,
         {"pushData 535 2", "pushData 542 2/0", "pushData 542 9/0", "pushData 535 4"},
         4},
        // Selling more than is held is refused.
        {sim::FillRule::Instant,
         "600000",
         "SH",
         19,
         5000,
         {"pushData 535 2", "pushData 542 2/0", "pushData 542 9/0", "pushData 535 4"},
         4},
    };
    auto client = connect();
    for (const Case& c : cases) {
        server->setFillRule(c.rule);
        const int id = createCommand(
            client, *orderCommand(c.market, c.code, c.operation, 10.0, c.volume, "x"));
        ASSERT_TRUE(waitPushes(c.pushes.size())) << sim::fillRuleName(c.rule);
        marker(client);
        const std::vector<Push> got = takePushes();
        EXPECT_EQ(describeAll(got), c.pushes) << sim::fillRuleName(c.rule) << " " << c.code;
        sim::SimOrder o;
        ASSERT_TRUE(server->order(id, o));
        EXPECT_EQ(o.commandStatus, c.commandStatus);
    }
    // The rejection carries its reason in the order push.
    server->setFillRule(sim::FillRule::Reject);
    createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 100, "x"));
    ASSERT_TRUE(waitPushes(4));
    const std::vector<Push> got = takePushes();
    auto detail = boost::dynamic_pointer_cast<qzservice::COrderDetail>(
        qzservice::TypeManager::instance()->parse(got[2].params["resp"].Obj()));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->m_nOrderStatus, '9');
    EXPECT_EQ(detail->m_nErrorID, 1);
    EXPECT_EQ(detail->m_strErrorMsg, "资金不足");
}

TEST_F(SimServerTest, CancelOfOrderCommandAndOfOrder) {
    auto client = connect();
    server->setFillRule(sim::FillRule::None);
    const int id = createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 100, "c1"));
    ASSERT_TRUE(waitPushes(2));
    takePushes();

    const bson::BSONObj reply = call(client, "updateCommandStatus",
                                     BSON("id" << id << "status" << 5 << "user"
                                               << "trader1"
                                               << "bStrategy" << false));
    EXPECT_EQ(reply.toString(), R"({ error: { ErrorID: 0, ErrorMsg: "" } })");
    ASSERT_TRUE(waitPushes(3));
    EXPECT_EQ(describeAll(takePushes()),
              (std::vector<std::string>{"pushData 535 3", "pushData 542 6/0", "pushData 535 5"}));

    // Twice, and an unknown id: refused inside the answer.
    struct Case {
        int id;
        int status;
        const char* text;
    };
    const Case refusals[] = {
        {id, 5, "指令已结束，不能撤销"}, {4242, 5, "指令不存在"}, {id, 14, "不支持的指令状态 14"}};
    for (const Case& c : refusals) {
        const bson::BSONObj r = call(client, "updateCommandStatus",
                                     BSON("id" << c.id << "status" << c.status << "user"
                                               << "trader1"
                                               << "bStrategy" << false));
        EXPECT_EQ(r["error"]["ErrorID"].numberInt(), 300000);
        EXPECT_EQ(r["error"]["ErrorMsg"].String(), c.text);
    }

    // Cancel of an order (539) of a part-filled command.
    server->setFillRule(sim::FillRule::Partial);
    const int part = createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 200, "c2"));
    ASSERT_TRUE(waitPushes(5));
    takePushes();
    qzservice::COrderInfo info;
    info.m_accountInfo = account();
    info.m_strInstrumentId = "600000";
    info.m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
    info.m_kvTag->m_nCommandID = part;
    const bson::BSONObj c =
        call(client, "cancel", withRecord("req", info, BSON("bStrategy" << false)));
    EXPECT_EQ(c["error"]["ErrorID"].numberInt(), 0) << c.toString();
    ASSERT_TRUE(c["resp"].isABSONObj());
    EXPECT_EQ(c["resp"]["_typeId"].numberInt(), 539);
    ASSERT_TRUE(waitPushes(3));
    EXPECT_EQ(describeAll(takePushes()),
              (std::vector<std::string>{"pushData 535 3", "pushData 542 5/100", "pushData 535 5"}));

    // By exchange order id alone (no tag), padded the way futures ids are; an
    // id the server does not know is refused.
    server->setFillRule(sim::FillRule::None);
    const int third = createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 100, "c3"));
    ASSERT_TRUE(waitPushes(2));
    takePushes();
    struct SysIdCase {
        const char* sysId;
        int errorId;
        const char* text;
    };
    const SysIdCase bySysId[] = {{"      101003", 0, ""},
                                 {"101003", 300000, "指令已结束，不能撤销"},
                                 {"999", 300000, "指令不存在"}};
    EXPECT_EQ(third, 1003);
    for (const SysIdCase& k : bySysId) {
        qzservice::COrderInfo plain;
        plain.m_accountInfo = account();
        plain.m_strExchangeId = "SH";
        plain.m_strInstrumentId = "600000";
        plain.m_tag = boost::make_shared<qzservice::COrderTag>();
        plain.m_tag->orderSysId = k.sysId;
        plain.m_tag->orderRef = k.sysId;
        const bson::BSONObj r =
            call(client, "cancel", withRecord("req", plain, BSON("bStrategy" << false)));
        EXPECT_EQ(r["error"]["ErrorID"].numberInt(), k.errorId) << k.sysId;
        EXPECT_EQ(r["error"]["ErrorMsg"].String(), k.text) << k.sysId;
    }
    ASSERT_TRUE(waitPushes(3));
    EXPECT_EQ(describeAll(takePushes()),
              (std::vector<std::string>{"pushData 535 3", "pushData 542 6/0", "pushData 535 5"}));
}

TEST_F(SimServerTest, QueryDataStreamsLargeAnswersInParts) {
    auto client = connect();
    server->setFillRule(sim::FillRule::None);
    for (int i = 0; i < 7; ++i) {
        createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 100, "q"));
    }
    server->setPageSize(3);
    qzservice::CQueryDataReq req;
    req.metaType = 542;
    req.account = account();
    Answers a;
    client->emitRequest("future_trade", envelope("queryData", withRecord("req", req)), a.callback(),
                        2, kRequestSeconds);
    ASSERT_TRUE(a.waitCount(3));
    marker(client);
    ASSERT_EQ(a.count.load(), 3);
    const size_t sizes[] = {3, 3, 1};
    const char* lasts[] = {"last: false", "last: false", "last: true"};
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(a.errors[i].isEmpty());
        EXPECT_EQ(a.results[i]["last"].toString(), lasts[i]);
        const std::vector<bson::BSONElement> items = a.results[i]["resp"].Array();
        ASSERT_EQ(items.size(), sizes[i]);
        for (const bson::BSONElement& item : items) {
            auto detail = boost::dynamic_pointer_cast<qzservice::COrderDetail>(
                qzservice::TypeManager::instance()->parse(item.Obj()));
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->m_kvTag->m_nCommandID, 1001 + n);
            ++n;
        }
    }

    // Small answers come whole; each kind answers with its own record type.
    server->setPageSize(100);
    struct Case {
        int metaType;
        size_t count;
        int typeId;
    };
    const Case cases[] = {{543, 1, 543}, {545, 1, 545}, {547, 1, 547}, {723, 2, 723},
                          {544, 0, 0},   {542, 7, 542}, {999, 0, 0}};
    for (const Case& c : cases) {
        req.metaType = c.metaType;
        const bson::BSONObj r = call(client, "queryData", withRecord("req", req));
        EXPECT_FALSE(r.hasField("last"));
        const std::vector<bson::BSONElement> items = r["resp"].Array();
        ASSERT_EQ(items.size(), c.count) << c.metaType;
        if (c.count > 0) {
            EXPECT_EQ(items[0].Obj()["_typeId"].numberInt(), c.typeId);
        }
    }
    // The securities accounts come from the account's two holder numbers.
    req.metaType = 723;
    const bson::BSONObj secu = call(client, "queryData", withRecord("req", req));
    const std::vector<bson::BSONElement> holders = secu["resp"].Array();
    ASSERT_EQ(holders.size(), 2u);
    const std::pair<const char*, const char*> expected[] = {{"SH", "A1"}, {"SZ", "01"}};
    for (size_t i = 0; i < 2; ++i) {
        auto s = boost::dynamic_pointer_cast<qzservice::CSecuAccount>(
            qzservice::TypeManager::instance()->parse(holders[i].Obj()));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->m_market, expected[i].first);
        EXPECT_EQ(s->m_secuAccount, expected[i].second);
    }
    // An account the server does not know.
    auto stranger = account();
    stranger->m_strAccountID = "1";
    req.account = stranger;
    EXPECT_EQ(call(client, "queryData", withRecord("req", req))["error"]["ErrorID"].numberInt(),
              200004);
    req.account = account();

    // Paged form.
    req.metaType = 542;
    server->setPageSize(4);
    const bson::BSONObj first =
        call(client, "queryDataWithPos", withRecord("req", req, BSON("reqPos" << 0)));
    EXPECT_EQ(first["resp"].Array().size(), 4u);
    EXPECT_EQ(first["isLast"].toString(), "isLast: false");
    const bson::BSONObj second =
        call(client, "queryDataWithPos", withRecord("req", req, BSON("reqPos" << 4)));
    EXPECT_EQ(second["resp"].Array().size(), 3u);
    EXPECT_EQ(second["isLast"].toString(), "isLast: true");
}

TEST_F(SimServerTest, PricesAndQuoteSubscriptions) {
    auto client = connect();
    qzservice::QueryPriceReq req;
    req.account = account();
    req.platformId = 10001;
    req.exchangeId = "SH";
    req.instrumentId = "600000";
    const bson::BSONObj r = call(client, "queryPrice", withRecord("req", req));
    auto price = boost::dynamic_pointer_cast<qzservice::CPriceData>(
        qzservice::TypeManager::instance()->parse(r["resp"].Obj()));
    ASSERT_TRUE(price) << r.toString();
    EXPECT_EQ(price->m_nPlatformId, 10001);
    EXPECT_EQ(price->m_strInstrumentID, "600000");
    EXPECT_DOUBLE_EQ(price->m_dLastPrice, 10.5);
    EXPECT_DOUBLE_EQ(price->m_dUpperLimitPrice, 11.55);
    EXPECT_DOUBLE_EQ(price->m_dLowerLimitPrice, 9.45);
    req.instrumentId = "600001";
    EXPECT_EQ(call(client, "queryPrice", withRecord("req", req))["error"]["ErrorMsg"].String(),
              "未找到行情 SH.600001");

    const bson::BSONObj sub = call(client, "subscribQuote",
                                   BSON("platform" << 10001 << "market"
                                                   << "SH"
                                                   << "code"
                                                   << "600000"
                                                   << "offerStatus" << 0));
    EXPECT_EQ(sub.toString(),
              R"({ error: { ErrorID: 0, ErrorMsg: "" }, subResults: "SH.600000" })");
    ASSERT_TRUE(waitPushes(1));
    EXPECT_EQ(server->pushPrice("SH", "600000", 10.8), 1);
    ASSERT_TRUE(waitPushes(2));
    std::vector<Push> got = takePushes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "pushPriceData");
    auto pushed = boost::dynamic_pointer_cast<qzservice::CPriceData>(
        qzservice::TypeManager::instance()->parse(got[1].params["data"].Obj()));
    ASSERT_TRUE(pushed);
    EXPECT_DOUBLE_EQ(pushed->m_dLastPrice, 10.8);

    call(client, "unSubscribQuote",
         BSON("platform" << 10001 << "market"
                         << "SH"
                         << "code"
                         << "600000"
                         << "offerStatus" << 0));
    EXPECT_EQ(server->pushPrice("SH", "600000", 10.9), 0);
}

TEST_F(SimServerTest, ScriptedErrorAnswers) {
    auto client = connect();
    server->setError("getUserInfo", 300005, "没有权限");
    EXPECT_EQ(call(client, "getUserInfo", bson::BSONObj()).toString(),
              R"({ error: { ErrorID: 300005, ErrorMsg: "没有权限" } })");
    server->setError("queryServerConfig", 200001, "拒绝", true);
    EXPECT_EQ(call(client, "queryServerConfig", bson::BSONObj()).toString(),
              R"({ thrown: { error: { ErrorID: 200001, ErrorMsg: "拒绝" } } })");
    server->clearError("getUserInfo");
    EXPECT_EQ(call(client, "getUserInfo", bson::BSONObj())["error"]["ErrorID"].numberInt(), 0);
    // Unknown operations are refused like an unknown RPC method.
    EXPECT_EQ(call(client, "noSuchOperation", bson::BSONObj()).toString(),
              R"({ thrown: { error: { ErrorID: 200005, ErrorMsg: "未找到处理函数" } } })");
}

TEST_F(SimServerTest, UndecodableRecordIsRefusedAndCounted) {
    auto client = connect();
    const bson::BSONObj bad = BSON("cmd" << BSON("_t" << 987654 << "999999"
                                                      << ""));
    EXPECT_EQ(call(client, "createCommand", bad).toString(),
              R"({ error: { ErrorID: 300000, ErrorMsg: "字段解析错误" } })");
    EXPECT_EQ(server->decodeFailures(), 1);
    EXPECT_TRUE(server->orders().empty());
}

TEST_F(SimServerTest, SlowAnswer) {
    auto client = connect();
    server->setDelay("queryServerConfig", 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(client, "queryServerConfig", bson::BSONObj())["maxNum"].numberInt(), 50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    // A delay of two minutes taken back: the answer comes without it (the bound is far
    // below the delay and far above any answer, however loaded the machine).
    server->setDelay("queryServerConfig", 120000);
    server->setDelay("queryServerConfig", 0);
    const auto again = std::chrono::steady_clock::now();
    call(client, "queryServerConfig", bson::BSONObj());
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(60));

    // A server that goes away with an answer still waiting drops it quickly, and
    // the client hears of the lost connection.
    server->setDelay("getUserInfo", 120000);
    Answers pending;
    client->emitRequest("future_trade", envelope("getUserInfo", bson::BSONObj()),
                        pending.callback(), 2);
    ASSERT_TRUE(server->waitForRequests("getUserInfo", 1));
    const auto before = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
    ASSERT_TRUE(pending.waitCount(1));
    std::lock_guard<std::mutex> lock(pending.mutex);
    EXPECT_FALSE(pending.errors[0].isEmpty());
}

TEST_F(SimServerTest, DroppedConnections) {
    server->setDropAfterRequests(2);
    auto client = connect();
    EXPECT_TRUE(call(client, "queryServerConfig", bson::BSONObj()).hasField("maxNum"));
    EXPECT_TRUE(call(client, "queryServerConfig", bson::BSONObj()).hasField("maxNum"));
    const bson::BSONObj third = call(client, "queryServerConfig", bson::BSONObj());
    EXPECT_TRUE(third.hasField("thrown")) << third.toString();
    EXPECT_TRUE(waitFor([&] { return !client->isConnected(); }));
    EXPECT_EQ(server->requestCount("queryServerConfig"), 3);

    server->setDropAfterRequests(0);
    server->setDropOnOperation("getUserInfo");
    auto second = connect();
    EXPECT_TRUE(call(second, "queryServerConfig", bson::BSONObj()).hasField("maxNum"));
    EXPECT_TRUE(call(second, "getUserInfo", bson::BSONObj()).hasField("thrown"));
    EXPECT_TRUE(waitFor([&] { return !second->isConnected(); }));
}

TEST_F(SimServerTest, RestartKeepsPortAndBook) {
    auto client = connect();
    createCommand(client, *orderCommand("SH", "600000", 18, 10.0, 100, "k"));
    const unsigned short port = server->port();
    EXPECT_EQ(server->restart(), port);
    EXPECT_TRUE(waitFor([&] { return !client->isConnected(); }));
    auto again = connect();
    const bson::BSONObj cmds =
        call(again, "queryCommands", BSON("nStartId" << 0 << "nLimit" << 10000));
    EXPECT_EQ(cmds["cmds"].Array().size(), 1u);
}

TEST_F(SimServerTest, AnswerGoesOutBeforeTheOrderPushesEvenWhenSlow) {
    auto client = connect();
    for (int delay : {0, 150}) {
        server->setDelay("createCommand", delay);
        {
            std::lock_guard<std::mutex> lock(pushMutex);
            events.clear();
            pushes.clear();
        }
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> replies{0};
        client->emitRequest(
            "future_trade",
            envelope("createCommand",
                     withRecord("cmd", *orderCommand("SH", "600000", 18, 10.0, 100, "e"),
                                BSON("bStrategy" << false))),
            [this, &replies](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
                std::lock_guard<std::mutex> lock(pushMutex);
                events.push_back("reply");
                ++replies;
            },
            2);
        ASSERT_TRUE(waitPushes(6)) << delay;
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(delay));
        std::lock_guard<std::mutex> lock(pushMutex);
        EXPECT_EQ(events, (std::vector<std::string>{"reply", "pushData", "pushData", "pushData",
                                                    "pushData", "pushData", "pushData"}))
            << delay;
        EXPECT_EQ(replies.load(), 1);
    }
}

TEST_F(SimServerTest, PushHelpersReachEveryConnection) {
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(server->waitForConnections(2));
    EXPECT_EQ(server->pushLoginStatus("880001", 6, "休市"), 2);
    EXPECT_EQ(server->pushLoginStatus("nobody", 0, ""), 0);
    EXPECT_EQ(server->pushMessage("hello"), 2);
    ASSERT_TRUE(waitPushes(4));
    const std::vector<Push> got = takePushes();
    int status = 0;
    int messages = 0;
    for (const Push& p : got) {
        if (p.method == "pushLoginStatus") {
            EXPECT_EQ(p.params["status"].numberInt(), 6);
            EXPECT_EQ(p.params["errorMsg"].String(), "休市");
            EXPECT_EQ(p.params["accountInfo"]["m_strAccountID"].String(), "880001");
            ++status;
        } else if (p.method == "pushMsg") {
            EXPECT_EQ(p.params.toString(), R"({ msg: "hello" })");
            ++messages;
        }
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(messages, 2);
}

TEST_F(SimServerTest, ParametersWrittenAsArrayAreRead) {
    // A builder may write "param" with the array type around named fields.
    auto client = connect();
    bson::BSONObjBuilder b;
    b.append("function", "queryCommands");
    b.append("client_id", 6);
    b.append("user", "trader1");
    b.appendArray("param", BSON("nStartId" << 0 << "nLimit" << 1));
    server->addHistoricalCommands(3);
    const bson::BSONObj r = client->request("future_trade", b.obj(), kRequestSeconds);
    EXPECT_EQ(r["cmds"].Array().size(), 1u);
    // No "param" at all.
    const bson::BSONObj none = client->request("future_trade",
                                               BSON("function"
                                                    << "getMarketAndTradeDay"
                                                    << "client_id" << 6),
                                               2);
    EXPECT_EQ(none["markets"].Array().size(), 2u);
}

TEST(SimBehaviourTest, BehaviourFromTheDataFile) {
    sim::SimData d;
    std::string error;
    ASSERT_TRUE(sim::parseSimData(
        R"({"behaviour": {"fill": "partial", "partialRatio": 0.25, "rejectMessage": "超出涨跌停",
             "rejectErrorId": 7, "delays": {"getUserInfo": 40, "login": 0},
             "errors": {"queryData": {"ErrorID": 300000, "ErrorMsg": "查询失败"},
                        "cancel": {"ErrorID": 200001, "ErrorMsg": "x", "asStatus": true}},
             "dropAfterRequests": 9, "dropOnOperation": "queryPrice",
             "loginResult": 12, "loginReason": "db", "pageSize": 3}})",
        d, error))
        << error;
    const sim::SimBehaviour& b = d.behaviour;
    EXPECT_EQ(b.fill, sim::FillRule::Partial);
    EXPECT_DOUBLE_EQ(b.partialRatio, 0.25);
    EXPECT_EQ(b.rejectMessage, "超出涨跌停");
    EXPECT_EQ(b.rejectErrorId, 7);
    EXPECT_EQ(b.delays, (std::map<std::string, int>{{"getUserInfo", 40}, {"login", 0}}));
    ASSERT_EQ(b.errors.size(), 2u);
    EXPECT_EQ(b.errors.at("queryData").id, 300000);
    EXPECT_EQ(b.errors.at("queryData").message, "查询失败");
    EXPECT_FALSE(b.errors.at("queryData").asStatus);
    EXPECT_TRUE(b.errors.at("cancel").asStatus);
    EXPECT_EQ(b.dropAfterRequests, 9);
    EXPECT_EQ(b.dropOnOperation, "queryPrice");
    EXPECT_EQ(b.loginResult, 12);
    EXPECT_EQ(b.loginReason, "db");
    EXPECT_EQ(b.pageSize, 3);

    // The server starts with it.
    sim::SimServer server(d);
    EXPECT_EQ(server.behaviour().fill, sim::FillRule::Partial);
    EXPECT_EQ(server.behaviour().errors.size(), 2u);
}

TEST(SimDataTest, BadFilesGiveClearErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"{", "data: JSON error at offset 1: Missing a name for object member."},
        {"[]", "data: expected an object"},
        {R"({"accounts": {}})", "accounts: expected an array"},
        {R"({"accounts": [{"brokerType": 2}]})", "accounts[0]: missing \"accountId\""},
        {R"({"accounts": [{"accountId": 5}]})", "accounts[0].accountId: expected a string"},
        {R"({"accounts": [{"accountId": "a"}, {"accountId": "a"}]})",
         "accounts: account id \"a\" is listed twice"},
        {R"({"products": [{"id": 1, "workFlows": [{"id": 2, "accounts": ["x"]}]}]})",
         "products: work flow 2 names unknown account \"x\""},
        {R"({"instruments": [{"market": "SH", "code": "1", "lastPrice": 0}]})",
         "instruments[0].lastPrice: must be positive"},
        {R"({"behaviour": {"fill": "sometimes"}})",
         "behaviour.fill: expected \"instant\", \"partial\", \"reject\" or \"none\""},
        {R"({"behaviour": {"delays": {"login": -1}}})",
         "behaviour.delays.login: must not be negative"},
        {R"({"behaviour": {"partialRatio": 1.5}})",
         "behaviour: partialRatio must lie between 0 and 1"},
        {R"({"behaviour": {"pageSize": 0}})", "behaviour.pageSize: must be at least 1"},
        {R"({"positions": [{"accountId": "q", "market": "SH", "code": "1"}]})",
         "positions: unknown account \"q\""},
        {R"({"user": {"type": "200"}})", "user.type: expected a 32-bit integer"},
    };
    for (const Case& c : cases) {
        sim::SimData d;
        d.userName = "unchanged";
        std::string error;
        EXPECT_FALSE(sim::parseSimData(c.json, d, error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_EQ(d.userName, "unchanged");
    }
    sim::SimData d;
    std::string error;
    EXPECT_FALSE(sim::loadSimData("/nonexistent/sim.json", d, error));
    EXPECT_EQ(error, "cannot read /nonexistent/sim.json");
}

TEST(SimDataTest, FileValuesAreRead) {
    char dir[] = "/tmp/simdataXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/data.json";
    {
        std::ofstream out(path);
        out << kData;
    }
    sim::SimData d;
    std::string error;
    ASSERT_TRUE(sim::loadSimData(path, d, error)) << error;
    std::remove(path.c_str());
    rmdir(dir);
    EXPECT_EQ(d.userName, "trader1");
    EXPECT_EQ(d.password, "secret");
    EXPECT_EQ(d.moduleAuth,
              R"({"mdl_tradetype":{"mdl_tradetype_stock":1,"mdl_tradetype_future":0}})");
    EXPECT_EQ(d.maxNum, 50);
    ASSERT_EQ(d.accounts.size(), 1u);
    EXPECT_EQ(d.accounts[0].brokerName, "模拟券商");
    EXPECT_DOUBLE_EQ(d.accounts[0].balance, 1000000.0);
    ASSERT_EQ(d.instruments.size(), 2u);
    EXPECT_TRUE(d.instruments[1].hasFill);
    EXPECT_EQ(d.instruments[1].fill, sim::FillRule::Reject);
    EXPECT_EQ(d.positions[0].volume, 1000);

    // A right of the second block goes under "mdl_auth".
    sim::SimData e;
    ASSERT_TRUE(sim::parseSimData(
        R"({"user": {"moduleAuth": {"mdl_tradetype_future": 1, "mdl_auth_stock_option_shenzhen": 1}}})",
        e, error));
    EXPECT_EQ(
        e.moduleAuth,
        R"({"mdl_tradetype":{"mdl_tradetype_future":1},"mdl_auth":{"mdl_auth_stock_option_shenzhen":1}})");
}

TEST(SimDataTest, ShippedSampleLoads) {
    sim::SimData d;
    std::string error;
    ASSERT_TRUE(
        sim::loadSimData(std::string(KV_SOURCE_DIR) + "/samples/sim_default.json", d, error))
        << error;
    EXPECT_FALSE(d.accounts.empty());
    EXPECT_FALSE(d.instruments.empty());
}
