// Pushes of the trading server reaching the host through the API object: login states
// (delivered once per change of an account's status), the market and trade day (every
// push reaches the host; the object's trading day only rises), account funds and order
// commands (held until the command is live, delivered without the order tables locked),
// all on the right push strand; unknown and malformed pushes change nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/IoRunner.h"
#include "utils/QZError.h"

using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

const char* const kSettings =
    "[app]\n"
    "appName = ApiPushTest\n"
    "netThreadNum = 1\n"
    "netProcessThreadNum = 1\n"
    "dispatcherThreadNum = 1\n"
    "logPath =\n"
    // Generous: no test here waits for a time-out, and without keep-alive a connection
    // that hears nothing for timeoutSecond is dropped.
    "timeoutSecond = 60\n"
    "keepAliveCheckSecond = 0\n"
    "requestTimeoutSecond = 30\n"
    "[threadPools]\n"
    "callback = 2\n"
    "pushdata = 1\n"
    "pushquotedata = 1\n"
    "KvTraderApi = 1\n"
    "kvjoin = 1\n";

std::string makeTempDir() {
    const char* base = std::getenv("KV_TEST_TMP");
    std::string dir = base != nullptr ? base : "/tmp";
    fs::create_directories(dir);
    std::string pattern = dir + "/api_push_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

enum class Strand { PushData, PushQuote, Other };

struct Host : kvi::KvTraderApiCallback {
    kvi::KvTraderApiImplement* api = nullptr;
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<Strand> strands;
    std::vector<kvi::COrderInfo> orders;
    std::vector<kvi::CAccountDetail> funds;
    std::vector<kvi::COrderError> orderErrors;
    std::vector<std::string> holders;           // shareholder accounts of order details and deals
    std::vector<std::string> directOrders;      // answers of direct orders, in arrival order
    std::atomic<int> directOrdersElsewhere{0};  // ... not on the callback strand
    std::atomic<int> cancels{0};
    std::atomic<int> lastCancelRequest{0};
    // Set inside onRtnOrder: whether another thread could take the order tables.
    std::atomic<int> orderTablesFree{0};
    std::atomic<int> orderTablesHeld{0};

    Strand where() const {
        if (api->m_pPushDataStrand && api->m_pPushDataStrand->running_in_this_thread()) {
            return Strand::PushData;
        }
        if (api->m_pPushQuoteDataStrand && api->m_pPushQuoteDataStrand->running_in_this_thread()) {
            return Strand::PushQuote;
        }
        return Strand::Other;
    }
    void note(const std::string& text) {
        const Strand s = where();
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(text);
        strands.push_back(s);
    }
    std::vector<std::string> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    bool allOn(Strand s) {
        std::lock_guard<std::mutex> lock(mutex);
        for (Strand t : strands) {
            if (t != s) {
                return false;
            }
        }
        return true;
    }

    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus status, int brokerType,
                          const char* msg) override {
        note("status " + std::string(accountID) + " " + std::to_string(static_cast<int>(status)) +
             " " + std::to_string(brokerType) + " " + msg);
    }
    void onRtnLoginStatusWithActKey(const char* accountID, kvi::EBrokerLoginStatus status, int,
                                    const char* key, const char*) override {
        note("statusKey " + std::string(accountID) + " " +
             std::to_string(static_cast<int>(status)) + " " + (key[0] != '\0' ? "key" : "nokey"));
    }
    void onRtnLoginStatusCustom(const char* accountID, kvi::EBrokerLoginStatus, int, const char*,
                                const char* userName, const char* msg) override {
        note("statusCustom " + std::string(accountID) + " " + userName + " " + msg);
    }
    void onRtnMarketAndTradeDay(const char* market, const char* tradeDay) override {
        note("tradeDay " + std::string(market) + " " + tradeDay);
    }
    void onRtnAccountDetail(const char* accountID, const kvi::CAccountDetail* p) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            funds.push_back(*p);
        }
        note("funds " + std::string(accountID));
    }
    void onRtnPriceData(const kvi::CPriceData& p) override {
        char price[32];
        std::snprintf(price, sizeof(price), "%.2f",
                      p.m_dLastPrice == DBL_MAX ? -1.0 : p.m_dLastPrice);
        note("price " + std::string(p.m_strExchangeID) + "." + p.m_strInstrumentID + " " + price);
    }
    void onRtnAlgoError(int orderID, const char* remark, const kvi::KvError& e) override {
        note("algoError " + std::to_string(orderID) + " " + remark + " " +
             std::to_string(e.errorID()) + " " + e.errorMsg());
    }
    void onRtnRCMsg(const char* accountID, const char* key, const char* msg) override {
        note("rc " + std::string(accountID) + " " + (key[0] != '\0' ? "key" : "nokey") + " " + msg);
    }
    void onDirectOrder(int nRequestId, const char* sysId, const char* remark,
                       const kvi::KvError& e) override {
        if (!api->m_pCallbackStrand || !api->m_pCallbackStrand->running_in_this_thread()) {
            ++directOrdersElsewhere;
        }
        std::lock_guard<std::mutex> lock(mutex);
        directOrders.push_back(std::to_string(nRequestId) + " " + sysId + " " + remark + " " +
                               std::to_string(e.errorID()) + " [" + e.errorMsg() + "]");
    }
    std::vector<std::string> directCopy() {
        std::lock_guard<std::mutex> lock(mutex);
        return directOrders;
    }
    void onCancel(int nRequestId, const kvi::KvError&) override {
        lastCancelRequest = nRequestId;
        ++cancels;
    }
    void onRtnOrderError(const kvi::COrderError* p) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            orderErrors.push_back(*p);
        }
        note("orderError " + std::to_string(p->m_nCommandID) + " " +
             std::to_string(p->m_nRequestId) + " " + p->m_strRemark + " " + p->m_strErrorMsg);
    }
    void onRtnCancelError(const kvi::CCancelError* p) override {
        note("cancelError " + std::to_string(p->m_nCommandID) + " " +
             std::to_string(p->m_nRequestId) + " " + p->m_strRemark + " " + p->m_strErrorMsg);
    }
    void onRtnExchangeStatus(const kvi::CExchangeStatus* p) override {
        note("exchange " + std::string(p->m_strExchangeId) + " " +
             std::to_string(p->m_nInstrumentStatus));
    }
    void onRtnNetValue(const kvi::CNetValue* p) override {
        note("netValue " + std::to_string(p->m_nProductId) + " " +
             std::to_string(static_cast<int>(p->m_dNetValue * 1000)));
    }
    void onRtnCreditDetail(const kvi::CCreditDetail* p) override {
        note("credit " + std::string(p->m_strAccountID) + " " +
             std::to_string(static_cast<int>(p->m_dBalance)));
    }
    void onRtnOrderDetail(const kvi::COrderDetail* p) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holders.push_back(p->m_strStockHolder);
        }
        note("orderDetail " + std::to_string(p->m_nCommandID) + " " + p->m_strRemark + " " +
             p->m_strCmdLog1);
    }
    void onRtnDealDetail(const kvi::CDealDetail* p) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holders.push_back(p->m_strStockHolder);
        }
        note("deal " + std::to_string(p->m_nCommandID) + " " + p->m_strRemark + " " +
             p->m_strCmdLog1);
    }
    void onRtnOrder(const kvi::COrderInfo* p) override {
        // Another thread must be able to take the order tables while the host runs.
        auto other = std::async(std::launch::async, [this] {
            if (api->m_orderMapsMutex.try_lock()) {
                api->m_orderMapsMutex.unlock();
                return true;
            }
            return false;
        });
        (other.get() ? orderTablesFree : orderTablesHeld)++;
        {
            std::lock_guard<std::mutex> lock(mutex);
            orders.push_back(*p);
        }
        note("order " + std::to_string(p->m_nID) + " " + std::to_string(p->m_eStatus) + " " +
             p->m_strCmdLog + " " + p->m_strCmdLog1);
    }
};

qzservice::CAccountInfoPtr makeAccount(const std::string& id, const std::string& sub,
                                       int brokerType) {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_strAccountID = id;
    account->m_strSubAccount = sub;
    account->m_nBrokerType = brokerType;
    return account;
}

boost::shared_ptr<qzservice::COrderCommand> makeCommand(int id, int status,
                                                        const std::string& remark) {
    auto command = boost::make_shared<qzservice::COrderCommand>();
    command->m_nID = id;
    command->m_eStatus = status;
    command->m_strCmdLog = remark;
    qzservice::CCodeOrderParam param;
    param.m_account = makeAccount("A42", "", 2);
    command->m_stockParams.push_back(param);
    bson::BSONObjBuilder other;
    other.append("m_strCmdLog1", "second");
    command->m_OtherParam = other.obj();
    return command;
}

class ApiPushTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::registerRecords();
        {
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            kvi::g_bMultiInstanceMode = true;
        }
        root = makeTempDir();
        ASSERT_FALSE(root.empty());
        // The CSV order log goes beside the configuration folder: both inside root.
        config = (fs::path(root) / "config").string();
        fs::create_directories(config);
        std::ofstream(fs::path(config) / "traderApi.ini") << kSettings;
    }
    static void TearDownTestSuite() {
        kvi::CsvOrderLog::instance().close();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void SetUp() override {
        server.reset(new sim::SimServer());
        server->start();
        kvi::KvTraderApi* raw = kvi::KvTraderApi::createKvTraderApi(server->address().c_str());
        api.reset(dynamic_cast<kvi::KvTraderApiImplement*>(raw));
        ASSERT_NE(api, nullptr);
        api->setDestroyGraceSeconds(0);
        host.api = api.get();
        api->setCallback(&host);
        const kvi::KvError result = api->initSync(config.c_str());
        ASSERT_EQ(result.errorID(), 0) << result.errorMsg();
        // Connecting the slots while they are connected changes nothing.
        api->connectPushSlots();
        api->connectPushSlots();
        ASSERT_TRUE(server->waitForConnections(1));
    }
    void TearDown() override {
        if (api) {
            api->destroy();
        }
        api.reset();
        server.reset();
    }

    // A data push as the client's signal fires it after decoding.
    void pushData(const qzservice::CAccountInfoPtr& account, const qzservice::IDataPtr& record,
                  const utils::QZError& error = utils::QZError()) {
        api->m_sigPushData(account, record, error);
    }
    // A funds push that ends a sequence: everything pushed before it has been handled when
    // the host has seen it.
    void fence(const std::string& id) {
        auto funds = boost::make_shared<qzservice::CAccountDetail>();
        funds->m_accountInfo = makeAccount(id, "", 2);
        pushData(funds->m_accountInfo, funds);
        ASSERT_TRUE(waitFor([&] {
            const std::vector<std::string> events = host.copy();
            return !events.empty() && events.back() == "funds " + id;
        }));
    }

    static std::string root;
    static std::string config;
    std::unique_ptr<sim::SimServer> server;
    std::unique_ptr<kvi::KvTraderApiImplement> api;
    Host host;
};

std::string ApiPushTest::root;
std::string ApiPushTest::config;

TEST_F(ApiPushTest, LoginStatusReachesTheHostOncePerChange) {
    ASSERT_EQ(server->pushLoginStatus("880001", 0, "ok"), 1);
    ASSERT_EQ(server->pushLoginStatus("880001", 0, "again"), 1);
    ASSERT_EQ(server->pushLoginStatus("880001", 6, "down"), 1);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 4; }));
    fence("F1");
    const std::vector<std::string> expected = {"status 880001 0 2 ok", "statusKey 880001 0 key",
                                               "status 880001 6 2 down", "statusKey 880001 6 key",
                                               "funds F1"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));

    // An emptied table delivers the next status of every account again.
    {
        std::lock_guard<std::mutex> lock(api->m_loginStatusMutex);
        api->m_mapAccountLoginStatus.clear();
    }
    ASSERT_EQ(server->pushLoginStatus("880001", 6, "down"), 1);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 7; }));
    EXPECT_EQ(host.copy()[5], "status 880001 6 2 down");
}

TEST_F(ApiPushTest, CustomLoginStatusCarriesThePlatformUser) {
    api->m_bPushCusData = true;
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_accountMapMutex);
        api->m_strUserName = "demo";
    }
    api->m_sigPushLoginStatus(makeAccount("A1", "S1", 1), 0, "m");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 3; }));
    const std::vector<std::string> expected = {"status S1 0 1 m", "statusKey S1 0 key",
                                               "statusCustom S1 demo m"};
    EXPECT_EQ(host.copy(), expected);
}

TEST_F(ApiPushTest, NullAccountLoginStatusIsIgnored) {
    api->m_sigPushLoginStatus(qzservice::CAccountInfoPtr(), 0, "m");
    fence("F1");
    EXPECT_EQ(host.copy(), std::vector<std::string>{"funds F1"});
}

TEST_F(ApiPushTest, TradeDayOnlyRisesButEveryPushReachesTheHost) {
    bson::BSONObjBuilder first;
    first.append("market", "SH");
    first.append("tradeDay", "29990108");
    ASSERT_EQ(server->push("pushMarketAndTradeDay", first.obj()), 1);
    bson::BSONObjBuilder second;
    second.append("market", "SZ");
    second.append("tradeDay", "29990105");
    ASSERT_EQ(server->push("pushMarketAndTradeDay", second.obj()), 1);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<std::string> expected = {"tradeDay SH 29990108", "tradeDay SZ 29990105"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushQuote));
    EXPECT_EQ(api->tradeDay(), "29990108");
}

TEST_F(ApiPushTest, AccountFundsArriveConverted) {
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_accountMapMutex);
        api->m_mapAccountProductId[makeAccount("FT1", "", 1)->getKey()] = 77;
    }
    auto futures = boost::make_shared<qzservice::CFtAccountDetail>();
    futures->m_accountInfo = makeAccount("FT1", "", 1);
    futures->m_dBalance = 1000.5;
    futures->m_dWithdrawQuota = 250.25;
    pushData(futures->m_accountInfo, futures);

    auto stock = boost::make_shared<qzservice::CAccountDetail>();
    stock->m_accountInfo = makeAccount("ST1", "SUB1", 2);
    stock->m_dAvailable = 12.0;
    pushData(stock->m_accountInfo, stock);

    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    EXPECT_EQ(host.copy(), (std::vector<std::string>{"funds FT1", "funds SUB1"}));
    EXPECT_TRUE(host.allOn(Strand::PushData));
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_DOUBLE_EQ(host.funds[0].m_dBalance, 1000.5);
    EXPECT_DOUBLE_EQ(host.funds[0].m_dFetchBalance, 250.25);
    EXPECT_EQ(host.funds[0].m_nProductId, 77);
    EXPECT_DOUBLE_EQ(host.funds[1].m_dAvailable, 12.0);
    EXPECT_EQ(host.funds[1].m_nProductId, 0);
}

TEST_F(ApiPushTest, OrderCommandsAreHeldUntilLiveAndDeliveredWithoutTheTablesLocked) {
    const auto account = makeAccount("A42", "", 2);
    pushData(account, makeCommand(42, 2, "early-1"));
    pushData(account, makeCommand(42, 2, "early-2"));
    fence("F1");
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
        ASSERT_EQ(api->m_mapEarlyOrderPush.count(42), 1u);
        EXPECT_STREQ(api->m_mapEarlyOrderPush[42].m_strCmdLog, "early-2");
        EXPECT_EQ(api->m_mapOrderAccountId[42], "A42");
        EXPECT_EQ(api->m_mapOrderStatus[42].first, 2);
        api->m_mapLiveOrderIds[42] = 1;
    }
    EXPECT_EQ(api->getRemark(42), "early-2");
    EXPECT_EQ(api->getRemark1(42), "second");

    pushData(account, makeCommand(42, 2, "live"));
    // The command's own remark wins, even "-" (the table holds what the command carries).
    pushData(account, makeCommand(42, 5, "-"));
    pushData(account, makeCommand(42, 5, "after"));
    fence("F2");
    const std::vector<std::string> expected = {"funds F1", "order 42 2 live second",
                                               "order 42 5 - second", "funds F2"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));
    EXPECT_EQ(host.orderTablesFree.load(), 2);
    EXPECT_EQ(host.orderTablesHeld.load(), 0);
    std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
    EXPECT_EQ(api->m_mapLiveOrderIds.count(42), 0u);
    EXPECT_STREQ(api->m_mapEarlyOrderPush[42].m_strCmdLog, "after");
}

TEST_F(ApiPushTest, FilteredCommandsGoStraightToTheHost) {
    api->m_bFilterCommand = true;
    pushData(makeAccount("A42", "", 2), makeCommand(7, 4, "r7"));
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    EXPECT_EQ(host.copy(), std::vector<std::string>{"order 7 4 r7 second"});
    std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
    EXPECT_EQ(api->m_mapEarlyOrderPush.count(7), 0u);
}

TEST_F(ApiPushTest, UnknownAndInvalidDataPushesChangeNothing) {
    const auto account = makeAccount("A1", "", 2);
    // A record type the dispatch does not handle.
    pushData(account, account);
    // Null account, null record, an error.
    pushData(qzservice::CAccountInfoPtr(), makeCommand(1, 2, "x"));
    pushData(account, qzservice::IDataPtr());
    pushData(account, makeCommand(2, 2, "x"), utils::QZError(5, "bad"));
    // Lists: null entries are skipped, an empty list or a null account is nothing.
    auto funds = boost::make_shared<qzservice::CAccountDetail>();
    funds->m_accountInfo = makeAccount("L1", "", 2);
    api->m_sigPushDatas(account, {qzservice::IDataPtr(), funds, qzservice::IDataPtr()});
    api->m_sigPushDatas(account, {});
    api->m_sigPushDatas(qzservice::CAccountInfoPtr(), {funds});
    fence("F1");
    EXPECT_EQ(host.copy(), (std::vector<std::string>{"funds L1", "funds F1"}));
    std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
    EXPECT_TRUE(api->m_mapOrderCommand.empty());
}

TEST_F(ApiPushTest, MalformedPushesFromTheServerDoNotCrash) {
    bson::BSONObjBuilder garbage;
    garbage.append("accountInfo", "not a record");
    garbage.append("resp", 12345);
    garbage.append("error", "nonsense");
    // The server may list a new connection a moment before it can send on it.
    const bson::BSONObj first = garbage.obj();
    EXPECT_TRUE(waitFor([&] { return server->push("pushData", first) == 1; }));
    EXPECT_EQ(server->push("pushData", bson::BSONObj()), 1);
    EXPECT_EQ(server->push("pushLoginStatus", bson::BSONObj()), 1);
    bson::BSONObjBuilder badDay;
    badDay.append("market", 1);
    EXPECT_EQ(server->push("pushMarketAndTradeDay", badDay.obj()), 1);
    // The connection lives on: a sound push after them still arrives.
    ASSERT_EQ(server->pushLoginStatus("880001", 0, "ok"), 1);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& e : host.copy()) {
            if (e == "status 880001 0 2 ok") {
                return true;
            }
        }
        return false;
    }));
    for (const auto& e : host.copy()) {
        EXPECT_TRUE(e.rfind("status", 0) == 0 || e.rfind("tradeDay", 0) == 0) << e;
    }
}

}  // namespace

namespace {

TEST_F(ApiPushTest, PricesArriveOnTheQuoteStrandNullEntriesAsDefaults) {
    qzservice::CPriceData wire;
    wire.m_strExchangeID = "SH";
    wire.m_strInstrumentID = "600000";
    wire.m_dLastPrice = 10.5;
    bson::BSONObjBuilder params;
    {
        bson::BSONObjBuilder data(params.subobjStart("data"));
        wire.appendElements(data);
        data.done();
    }
    ASSERT_EQ(server->push("pushPriceData", params.obj()), 1);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    auto first = boost::make_shared<qzservice::CPriceData>();
    first->m_strExchangeID = "SZ";
    first->m_strInstrumentID = "000001";
    first->m_dLastPrice = 9.25;
    auto second = boost::make_shared<qzservice::CPriceData>();
    second->m_strExchangeID = "SH";
    second->m_strInstrumentID = "600036";
    second->m_dLastPrice = 30.0;
    api->m_sigPushPriceDatas({first, qzservice::CPriceDataPtr(), second});
    ASSERT_TRUE(waitFor([&] { return host.count() >= 4; }));
    const std::vector<std::string> expected = {"price SH.600000 10.50", "price SZ.000001 9.25",
                                               "price . -1.00", "price SH.600036 30.00"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushQuote));
}

TEST_F(ApiPushTest, TaskErrorsNameTheCommandsRemark) {
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
        api->m_mapOrderAccountId[9] = "A9";
        api->m_mapCmdLog[9] = "r9";
    }
    api->m_sigPushTaskErrorInfo(9, "", 123, "boom");
    api->m_sigPushTaskErrorInfo(10, "A10", 5, "other");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<std::string> expected = {"algoError 9 r9 123 boom", "algoError 10  5 other"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));
}

TEST_F(ApiPushTest, RiskControlMessagesReachTheHost) {
    api->onPushRCMsg(qzservice::CAccountInfoPtr(), "ignored");
    api->onPushRCMsg(makeAccount("A1", "S1", 2), "limit reached");
    ASSERT_TRUE(waitFor([&] { return host.count() >= 1; }));
    fence("F1");
    EXPECT_EQ(host.copy(), (std::vector<std::string>{"rc S1 key limit reached", "funds F1"}));
}

TEST_F(ApiPushTest, OrderAndCancelErrorsCarryTheRequestAndRemark) {
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
        api->m_mapOrderReqId[42] = 7;
        api->m_mapCmdLog[42] = "r42";
    }
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = 42;
    auto orderError = boost::make_shared<qzservice::COrderError>();
    orderError->m_accountInfo = makeAccount("A42", "", 2);
    orderError->m_kvTag = tag;
    orderError->ErrorMsg = "no money";
    auto cancelError = boost::make_shared<qzservice::CCancelError>();
    cancelError->m_accountInfo = makeAccount("A42", "", 2);
    cancelError->m_kvTag = tag;
    cancelError->ErrorMsg = "too late";
    pushData(orderError->m_accountInfo, orderError);
    pushData(cancelError->m_accountInfo, cancelError);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<std::string> expected = {"orderError 42 7 r42 no money",
                                               "cancelError 42 7 r42 too late"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));
}

TEST_F(ApiPushTest, ExchangeStatesNetValuesAndCreditDetailsReachTheHost) {
    const auto account = makeAccount("C1", "", 3);
    auto exchange = boost::make_shared<qzservice::CExchangeStatus>();
    exchange->m_strExchangeId = "SHFE";
    exchange->m_nInstrumentStatus = 50;
    auto value = boost::make_shared<qzservice::CProductNetValue>();
    value->m_nProductId = 8;
    value->m_dNetValue = 1.234;
    auto credit = boost::make_shared<qzservice::CCreditDetail>();
    credit->m_accountInfo = account;
    credit->m_dBalance = 500.0;
    // Funds of a credit account also report its credit figures.
    auto funds = boost::make_shared<qzservice::CAccountDetail>();
    funds->m_accountInfo = account;
    funds->m_dBalance = 700.0;
    pushData(account, exchange);
    pushData(account, value);
    pushData(account, credit);
    pushData(account, funds);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 5; }));
    const std::vector<std::string> expected = {"exchange SHFE 50", "netValue 8 1234",
                                               "credit C1 500", "funds C1", "credit C1 700"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));
}

TEST_F(ApiPushTest, OrderDetailsAndDealsTakeTheCommandsRemarks) {
    const auto account = makeAccount("A42", "", 1);
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
        api->m_mapCmdLog[42] = "r42";
        api->m_mapCmdLog1[42] = "second";
    }
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = 42;
    auto order = boost::make_shared<qzservice::COrderDetail>();
    order->m_accountInfo = account;
    order->m_kvTag = tag;
    order->m_strOrderSysID = "SYS1";
    auto deal = boost::make_shared<qzservice::CDealDetail>();
    deal->m_accountInfo = account;
    deal->m_kvTag = tag;
    pushData(account, order);
    pushData(account, deal);
    ASSERT_TRUE(waitFor([&] { return host.count() >= 2; }));
    const std::vector<std::string> expected = {"orderDetail 42 r42 second", "deal 42 r42 second"};
    EXPECT_EQ(host.copy(), expected);
    EXPECT_TRUE(host.allOn(Strand::PushData));
    boost::shared_lock<boost::shared_mutex> lock(api->m_sysIDOrderTagMutex);
    ASSERT_EQ(api->m_mapSysIDOrderTag.count("SYS1"), 1u);
    EXPECT_EQ(api->m_mapSysIDOrderTag["SYS1"], tag);
    lock.unlock();
    // Both reach the CSV order log beside the configuration folder.
    const std::string csv = kvi::CsvOrderLog::instance().path();
    ASSERT_EQ(csv.rfind(root, 0), 0u) << csv;
    auto logged = [&csv] {
        std::ifstream in(csv);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        return text.find("  onRtnOrderDetail  accountID:A42,") != std::string::npos &&
               text.find("  onRtnDealDetail  accountID:A42,") != std::string::npos;
    };
    EXPECT_TRUE(waitFor(logged));
}

// Task details: only failures (status above 8) of tasks with an order tag are reported, as
// order errors with the task's status and message; failures naming the user or a stopped
// task are not; an abnormally ended task (10) has its command cancelled with request id -1.
TEST_F(ApiPushTest, FailedTasksBecomeOrderErrorsAndAbnormalEndsCancelTheCommand) {
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_orderMapsMutex);
        api->m_mapOrderReqId[12] = 7;
        api->m_mapCmdLog[12] = "r12";
        api->m_mapOrderAccountId[12] = "MAPPED";
    }
    struct Case {
        int status;
        const char* message;
        bool withOrder;  // the task names its first order's account
        bool withTag;
        const char* error;  // expected order error ("" for none)
        bool cancels;
    };
    const Case cases[] = {
        {10, "x", true, true, "12 7 ACC1 r12 10 x", true},
        {12, "y", false, true, "12 7 MAPPED r12 12 y", false},
        {9, "sent back", true, true, "12 7 ACC1 r12 9 sent back", false},
        {9, "终止任务 by desk", true, true, "", false},
        {11, "用户 stopped it", true, true, "", false},
        {10, "用户 abort", true, true, "", true},
        {8, "cancelled", true, true, "", false},
        {3, "running", true, true, "", false},
        {10, "no tag", true, false, "", false},
    };
    int expectedCancels = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        auto task = boost::make_shared<qzservice::CTaskDetail>();
        task->m_eStatus = static_cast<qzservice::ETaskStatus>(c.status);
        task->m_strMsg = c.message;
        if (c.withTag) {
            task->m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
            task->m_kvTag->m_nCommandID = 12;
        }
        if (c.withOrder) {
            auto order = boost::make_shared<qzservice::COrderInfo>();
            order->m_accountInfo = makeAccount("ACC1", "", 2);
            task->m_orders.push_back(order);
        }
        {
            std::lock_guard<std::mutex> lock(host.mutex);
            host.orderErrors.clear();
        }
        pushData(makeAccount("ACC1", "", 2), task);
        fence("F" + std::to_string(n));
        std::string got;
        {
            std::lock_guard<std::mutex> lock(host.mutex);
            ASSERT_LE(host.orderErrors.size(), 1u);
            if (!host.orderErrors.empty()) {
                const kvi::COrderError& e = host.orderErrors.front();
                got = std::to_string(e.m_nCommandID) + " " + std::to_string(e.m_nRequestId) + " " +
                      e.m_strAccountID + " " + e.m_strRemark + " " + std::to_string(e.m_nErrorID) +
                      " " + e.m_strErrorMsg;
            }
        }
        EXPECT_EQ(got, c.error);
        if (c.cancels) {
            ++expectedCancels;
            ASSERT_TRUE(waitFor([&] { return host.cancels.load() >= expectedCancels; }));
            EXPECT_EQ(host.lastCancelRequest.load(), -1);
        }
    }
    EXPECT_EQ(host.cancels.load(), expectedCancels);
    // Each automatic cancel asked the server to stop the command.
    EXPECT_EQ(server->requestCount("updateCommandStatus"), expectedCancels);
    EXPECT_TRUE(host.allOn(Strand::PushData));
}

// Order details and deals of stock accounts carry the shareholder account recorded for the
// number the server sent, else the only one recorded for their exchange, else nothing;
// other accounts keep the number.
TEST_F(ApiPushTest, StockAccountsDetailsCarryTheirShareholderAccount) {
    const auto stock = makeAccount("S1", "", 2);
    const std::string key = stock->getKey();
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_mutexData);
        api->m_mapSecuAccountByKey[key][123] = "A123";
        api->m_mapSecuAccountByKey[key][-77] = "NEG77";
        api->m_mapSecuAccountByMarket[key]["SH"] = {"B1"};
        api->m_mapSecuAccountByMarket[key]["SZ"] = {"C1", "C2"};
    }
    struct Case {
        int brokerType;
        long long number;
        const char* exchange;
        const char* holder;
    };
    const Case cases[] = {
        {2, 123, "SZ", "A123"},   // recorded under its number
        {2, -77, "SZ", "NEG77"},  // numbers are signed
        {2, 5, "SH", "B1"},       // the exchange's only one
        {2, 5, "SZ", ""},         // two on the exchange: none
        {2, 0, "HK", ""},         // nothing recorded
        {1, 123, "SH", "123"},    // not a stock account: the number stays
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        auto account = makeAccount("S1", "", c.brokerType);
        auto tag = boost::make_shared<qzservice::CKvOrderTag>();
        tag->m_nCommandID = 77;
        auto deal = boost::make_shared<qzservice::CDealDetail>();
        deal->m_accountInfo = account;
        deal->m_kvTag = tag;
        deal->m_strExchangeID = c.exchange;
        deal->m_nSecuAccount = c.number;
        auto order = boost::make_shared<qzservice::COrderDetail>();
        order->m_accountInfo = account;
        order->m_kvTag = tag;
        order->m_strExchangeID = c.exchange;
        order->m_nSecuAccount = c.number;
        pushData(account, deal);
        pushData(account, order);
        expected.push_back(c.holder);
        expected.push_back(c.holder);
    }
    fence("F1");
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.holders, expected);
}

// Delivery states have no host operation: taking one changes nothing and calls nobody.
TEST_F(ApiPushTest, DeliveryStatusReachesNobody) {
    api->onPushDeliveryStatus(makeAccount("D1", "", 1), true, "delivered");
    api->onPushDeliveryStatus(qzservice::CAccountInfoPtr(), false, "");
    fence("F1");
    EXPECT_EQ(host.copy(), std::vector<std::string>{"funds F1"});
}

// A pushed order detail of the futures account's direct order: its exchange order id.
boost::shared_ptr<qzservice::COrderDetail> directDetail(const qzservice::CAccountInfoPtr& account,
                                                        const std::string& orderRef,
                                                        const std::string& sysID) {
    auto detail = boost::make_shared<qzservice::COrderDetail>();
    detail->m_accountInfo = account;
    detail->m_strOrderRef = orderRef;
    detail->m_strOrderSysID = sysID;
    return detail;
}

// Returns once every task posted to the callback strand before the call has run.
void drainCallbackStrand(kvi::KvTraderApiImplement& api) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    boost::asio::post(*api.m_pCallbackStrand, [done] { *done = true; });
    ASSERT_TRUE(waitFor([&] { return done->load(); }));
}

size_t pendingDirectOrders(kvi::KvTraderApiImplement& api, const std::string& accountKey) {
    std::lock_guard<std::recursive_mutex> lock(api.m_directOrderMutex);
    auto it = api.m_mapDirectOrders.find(accountKey);
    return it == api.m_mapDirectOrders.end() ? 0 : it->second.size();
}

// Futures (1) and futures-option (5) accounts: the order detail that brings the exchange order
// id of a recorded reference answers the direct order once, on the callback strand, with the
// recorded request id and remark; the entry (and then the account's table) is gone.
TEST_F(ApiPushTest, FuturesOrderDetailAnswersItsDirectOrderOnce) {
    const auto futures = makeAccount("F1", "", 1);
    const auto option = makeAccount("O5", "", 5);
    ASSERT_TRUE(api->addDirectOrder(futures->getKey(), "R1", 11, "dir-one"));
    ASSERT_TRUE(api->addDirectOrder(futures->getKey(), "R2", 12, "dir-two"));
    ASSERT_TRUE(api->addDirectOrder(option->getKey(), "R1", 51, "opt-one"));
    // A second answer for a reference already held leaves the first entry as it is.
    EXPECT_FALSE(api->addDirectOrder(futures->getKey(), "R1", 99, "late"));

    pushData(futures, directDetail(futures, "R1", "SYS-A"));
    pushData(futures, directDetail(futures, "R1", "SYS-A"));  // the same push again
    pushData(option, directDetail(option, "R1", "SYS-O"));
    ASSERT_TRUE(waitFor([&] { return host.directCopy().size() >= 2; }));
    // The futures account still waits for R2; the option account's table is gone.
    EXPECT_EQ(pendingDirectOrders(*api, futures->getKey()), 1u);
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_directOrderMutex);
        EXPECT_EQ(api->m_mapDirectOrders.count(option->getKey()), 0u);
    }
    pushData(futures, directDetail(futures, "R2", "SYS-B"));
    ASSERT_TRUE(waitFor([&] { return host.directCopy().size() >= 3; }));
    fence("F9");
    drainCallbackStrand(*api);
    const std::vector<std::string> expected = {"11 SYS-A dir-one 0 []", "51 SYS-O opt-one 0 []",
                                               "12 SYS-B dir-two 0 []"};
    EXPECT_EQ(host.directCopy(), expected);
    EXPECT_EQ(host.directOrdersElsewhere.load(), 0);
    {
        std::lock_guard<std::recursive_mutex> lock(api->m_directOrderMutex);
        EXPECT_TRUE(api->m_mapDirectOrders.empty());
    }
    // Every order detail still reached the host as usual, on the pushdata strand.
    size_t details = 0;
    for (const std::string& event : host.copy()) {
        details += event.rfind("orderDetail ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(details, 4u);
}

// Order details that must not answer a direct order: the entry stays and nobody is called.
TEST_F(ApiPushTest, OtherOrderDetailsLeaveDirectOrdersPending) {
    struct Case {
        const char* what;
        int brokerType;     // of the pushed detail's account (and of the recorded entry)
        const char* id;     // account id of the pushed detail
        const char* ref;    // order reference of the pushed detail
        const char* sysID;  // exchange order id of the pushed detail
    };
    const Case cases[] = {
        {"no exchange order id", 1, "F1", "R1", ""},
        {"unknown reference", 1, "F1", "R9", "SYS"},
        {"reference of another account", 1, "F2", "R1", "SYS"},
        {"stock account", 2, "F1", "R1", "SYS"},
        {"credit account", 3, "F1", "R1", "SYS"},
        {"stock-option account", 6, "F1", "R1", "SYS"},
    };
    int requestId = 100;
    for (const Case& c : cases) {
        // Recorded under the key of an account with the pushed broker type, so only the rule
        // under test can keep it from matching.
        const auto recorded = makeAccount("F1", "", c.brokerType);
        api->addDirectOrder(recorded->getKey(), "R1", ++requestId, c.what);
        const auto pushed = makeAccount(c.id, "", c.brokerType);
        pushData(pushed, directDetail(pushed, c.ref, c.sysID));
    }
    fence("F9");
    for (const Case& c : cases) {
        EXPECT_EQ(pendingDirectOrders(*api, makeAccount("F1", "", c.brokerType)->getKey()), 1u)
            << c.what;
    }
    // A matching push afterwards is the first answer the callback strand carries.
    const auto futures = makeAccount("F1", "", 1);
    pushData(futures, directDetail(futures, "R1", "SYS-LAST"));
    ASSERT_TRUE(waitFor([&] { return !host.directCopy().empty(); }));
    drainCallbackStrand(*api);
    EXPECT_EQ(host.directCopy(),
              std::vector<std::string>{"101 SYS-LAST no exchange order id 0 []"});
}

// Direct orders recorded by other threads while the pushdata strand completes them: every one
// is answered exactly once and the table ends empty.
TEST_F(ApiPushTest, DirectOrdersRecordedAndCompletedConcurrently) {
    const auto futures = makeAccount("F1", "", 1);
    const std::string key = futures->getKey();
    constexpr int kPerThread = 150;
    auto producer = [&](int first) {
        for (int i = first; i < first + kPerThread; ++i) {
            const std::string ref = "R" + std::to_string(i);
            api->addDirectOrder(key, ref, i, "c");
            pushData(futures, directDetail(futures, ref, "S" + std::to_string(i)));
        }
    };
    std::thread a(producer, 1000);
    std::thread b(producer, 2000);
    a.join();
    b.join();
    ASSERT_TRUE(waitFor([&] { return host.directCopy().size() >= 2 * kPerThread; }));
    fence("F9");
    drainCallbackStrand(*api);
    std::vector<std::string> answers = host.directCopy();
    ASSERT_EQ(answers.size(), 2u * kPerThread);
    std::set<std::string> distinct(answers.begin(), answers.end());
    EXPECT_EQ(distinct.size(), answers.size());
    EXPECT_EQ(distinct.count("1000 S1000 c 0 []"), 1u);
    EXPECT_EQ(distinct.count("2149 S2149 c 0 []"), 1u);
    std::lock_guard<std::recursive_mutex> lock(api->m_directOrderMutex);
    EXPECT_TRUE(api->m_mapDirectOrders.empty());
}

}  // namespace
