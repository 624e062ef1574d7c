// Ordinary order translation: the command of representative orders checked field by
// field against values written out by hand; account resolution, portfolios, the extra
// parameters, the named-parameter writers, the command's log texts and remarks.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CommandParams.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "support/ApiTestSupport.h"
#include "utils/SysInfo.h"

namespace {

// Record copies and encodings go through the registered descriptors.
void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

const char* const kStockKey = "2____10001____8888____2____S001____";
const char* const kFuturesKey = "1____20001____9999____1____F001____";
const char* const kOptionKey = "6____10001____8888____6____O001____";
const char* const kCreditKey = "3____10001____8888____3____C001____";
const char* const kOverseasKey = "16____30001____7777____16____W001____";
const char* const kSwapKey = "8____10001____8888____8____R001____";

qzservice::CAccountInfoPtr account(int broker, int platform, const char* brokerId,
                                   const char* accountId) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = broker;
    a->m_nPlatformID = platform;
    a->m_strBrokerID = brokerId;
    a->m_nAccountType = broker;
    a->m_strAccountID = accountId;
    return a;
}

qzservice::CProductWorkFlowPtr workFlow(int id, int productId, bool withUsers = true) {
    auto flow = boost::make_shared<qzservice::CProductWorkFlow>();
    flow->m_nId = id;
    flow->m_nProductId = productId;
    auto node = boost::make_shared<qzservice::CProductWorkFlowNode>();
    if (withUsers) {
        node->m_users.push_back("demo");
    }
    flow->m_nodes.push_back(node);
    return flow;
}

qzservice::CPortfolioInfoPtr portfolio(int id, const char* name, const char* strategy, int status,
                                       bool closed) {
    auto p = boost::make_shared<qzservice::CPortfolioInfo>();
    p->m_nId = id;
    p->m_strName = name;
    p->m_strStrategy = strategy;
    p->m_nStatus = status;
    p->m_bClosed = closed;
    p->m_nProductId = 5;
    return p;
}

kvi::COrdinaryOrder stockBuy() {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "S001");
    std::strcpy(o.m_strMarket, "sh");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 300;
    o.m_ePriceType = 11;
    o.m_dPrice = 10.5;
    o.m_eOperationType = kvi::EOperationType(18);
    return o;
}

class OrderTranslate : public ::testing::Test {
  protected:
    OrderTranslate() : api("127.0.0.1:1") {
        registerRecords();
        add(kStockKey, account(2, 10001, "8888", "S001"), workFlow(77, 5), "S001");
        add(kFuturesKey, account(1, 20001, "9999", "F001"), workFlow(78, 6), "F001");
        add(kOptionKey, account(6, 10001, "8888", "O001"), workFlow(79, 5), "O001");
        add(kCreditKey, account(3, 10001, "8888", "C001"), workFlow(80, 5), "C001");
        add(kOverseasKey, account(16, 30001, "7777", "W001"), workFlow(81, 6), "W001");
        add(kSwapKey, account(8, 10001, "8888", "R001"), workFlow(82, 5), "R001");
        auto local = boost::make_shared<qzservice::CProduct>();
        local->m_nId = 5;
        local->m_nExternalId = 0;
        api.m_mapProduct[5] = local;
        auto cascaded = boost::make_shared<qzservice::CProduct>();
        cascaded->m_nId = 6;
        cascaded->m_nExternalId = 3;
        api.m_mapProduct[6] = cascaded;
        for (const auto& p :
             {portfolio(2, "Base", "Hedge", 1, false), portfolio(5, "Closed", "Old", 1, true),
              portfolio(7, "Idle", "Idle", 0, false),
              portfolio(9, "Alpha", "Momentum", 1, false)}) {
            api.m_mapPortfolio[p->m_nId] = p;
            api.m_mapProductPortfolioIds[5].insert(p->m_nId);
        }
        api.m_strUserName = "demo";
        api.m_strSessionTag = "tag-1";
        api.m_strTradeDay = "20241217";
        for (const char* right :
             {"mdl_tradetype_future", "mdl_tradetype_option", "mdl_auth_stock_option_shenzhen",
              "mdl_tradetype_stock", "mdl_tradetype_etf", "mdl_tradetype_credit"}) {
            api.m_mapModuleAuth[right] = true;
        }
    }

    void add(const std::string& key, const qzservice::CAccountInfoPtr& a,
             const qzservice::CProductWorkFlowPtr& flow, const std::string& alias) {
        api.m_mapAccountInfo[key] = a;
        api.m_mapWorkFlow[key] = flow;
        api.m_mapAccountAlias[key] = alias;
    }

    utils::QZError translate(const kvi::COrdinaryOrder& order, const char* key,
                             bool strategy = false) {
        command = boost::make_shared<qzservice::COrderCommand>();
        before = static_cast<int>(std::time(nullptr));
        utils::QZError result = api.orderInfo2COrderCommand(order, command, key, strategy);
        after = static_cast<int>(std::time(nullptr));
        return result;
    }

    const qzservice::CCodeOrderParam& param() const { return command->m_stockParams.at(0); }

    kvi::KvTraderApiImplement api;
    qzservice::COrderCommandPtr command;
    int before = 0;
    int after = 0;
};

TEST_F(OrderTranslate, stockBuyWithRemarksPortfolioOtherParametersAndRoute) {
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strCmdRemark, "first order");
    std::strcpy(o.m_strCmdRemark1, "second text");
    std::strcpy(o.m_strPortfolioName, "Alpha");
    std::strcpy(o.m_strOtherParam, "{\"algoTag\": \"x1\", \"m_strCmdLog1\": \"old\", \"n\": 3}");
    o.m_eCmdDateLimit = 1;
    o.m_nLimitedPriceType = 1;
    o.m_dSuperPriceValue = 0.02;
    api.m_bRoute = true;
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    const qzservice::COrderCommand& c = *command;

    EXPECT_EQ(c.m_eTradeType, 1);
    EXPECT_EQ(c.m_eKvHedgeType, 0);
    EXPECT_EQ(c.m_nID, INT_MAX);
    EXPECT_EQ(c.m_nProductID, 5);
    EXPECT_EQ(c.m_nWorkFlowID, 77);
    EXPECT_GE(c.m_nValidTimeStart, before);
    EXPECT_LE(c.m_nValidTimeStart, after);
    EXPECT_EQ(c.m_nValidTimeEnd, c.m_nValidTimeStart + 25200);
    EXPECT_EQ(c.m_startTime, c.m_nValidTimeStart);
    EXPECT_EQ(c.m_endTime, 0);
    EXPECT_EQ(c.m_eStatus, -1);
    EXPECT_EQ(c.m_dDeltNum, 0.0);
    EXPECT_EQ(c.m_dDeltAmount, 0.0);
    ASSERT_EQ(c.m_vUsers.size(), 1u);
    EXPECT_EQ(c.m_vUsers[0], "demo");
    EXPECT_EQ(c.m_strCommandUser, "demo");
    EXPECT_EQ(c.m_eStopLossType, 0);
    ASSERT_EQ(c.m_stockParams.size(), 1u);
    EXPECT_EQ(c.m_nPortfolioId, 9);
    EXPECT_EQ(c.m_eBtnBarType, 0);
    ASSERT_EQ(c.m_weights.size(), 1u);
    EXPECT_EQ(c.m_weights.begin()->first, kStockKey);
    EXPECT_EQ(c.m_weights.begin()->second, 1.0);
    EXPECT_EQ(c.m_strSessionTag, "tag-1");
    EXPECT_TRUE(c.m_bServerRun);
    EXPECT_EQ(c.m_strMsg, "0");
    EXPECT_EQ(c.m_strTradingDay, "20241217");
    EXPECT_EQ(c.m_strCmdLog, "first order");
    const std::string localPrefix = utils::getLocalIpTool("") + "|" + api.macAddress() + "|";
    EXPECT_EQ(c.m_strCommandLocalInfo.compare(0, localPrefix.size(), localPrefix), 0)
        << c.m_strCommandLocalInfo;
    EXPECT_EQ(c.m_eFrozenCheckOption, 2);
    EXPECT_EQ(c.m_nExternalId, 0);
    EXPECT_EQ(c.m_eCascadeType, 0);
    ASSERT_TRUE(c.m_pRouteInfo);
    ASSERT_EQ(c.m_pRouteInfo->m_routeUnits.size(), 1u);
    EXPECT_EQ(c.m_pRouteInfo->m_routeUnits[0].m_unitType, 32768);
    EXPECT_GE(c.m_pRouteInfo->m_routeUnits[0].m_dTimetag, before - 1.0);
    EXPECT_LE(c.m_pRouteInfo->m_routeUnits[0].m_dTimetag, after + 1.0);
    EXPECT_EQ(c.m_eLimitedPriceType, 1);
    EXPECT_EQ(c.m_eCmdDateLimit, 1);
    // The host's parameters, the second remark replacing the one it carried, last.
    EXPECT_EQ(c.m_OtherParam.toString(),
              "{ algoTag: \"x1\", n: 3, m_strCmdLog1: \"second text\" }");

    const qzservice::CCodeOrderParam& p = param();
    EXPECT_EQ(p.m_account, api.m_mapAccountInfo[kStockKey]);
    EXPECT_EQ(p.m_nHedgeFlag, '1');
    EXPECT_EQ(p.m_eOperationType, 18);
    EXPECT_EQ(p.m_eOrderType, 0);
    EXPECT_EQ(p.m_stock.m_strMarket, "SH");
    EXPECT_EQ(p.m_stock.m_strCode, "600000");
    EXPECT_EQ(p.m_stock.m_strProduct, "");
    EXPECT_EQ(p.m_ePriceType, 11);
    EXPECT_EQ(p.m_dFixPrice, 10.5);
    ASSERT_TRUE(p.m_superPriceSetting);
    EXPECT_EQ(p.m_superPriceSetting->m_eSuperPriceType, 1);
    EXPECT_EQ(p.m_superPriceSetting->m_dSuperPriceRate, 0.0);
    EXPECT_EQ(p.m_superPriceSetting->m_dSuperPriceValue, 0.02);
    EXPECT_EQ(p.m_nNum, 300);
    EXPECT_EQ(p.m_dTimeTotal, 0.02);
    EXPECT_GE(p.m_nValidTimeStart, before);
    EXPECT_LE(p.m_nValidTimeStart, after);
    EXPECT_EQ(p.m_nValidTimeEnd, p.m_nValidTimeStart + 1800);
    EXPECT_EQ(p.m_strSource, "demo");
    EXPECT_EQ(p.m_eEntrustType, 48);
    EXPECT_EQ(p.m_ePayType, 48);
    EXPECT_EQ(p.m_dOccurBalance, DBL_MAX);
    EXPECT_EQ(p.m_nPortfolioID, 9);
    EXPECT_EQ(p.m_iTimeCondition, '3');
    EXPECT_EQ(p.m_iVolumeCondition, '1');
    EXPECT_EQ(p.m_eTriggerType, 0);
    EXPECT_EQ(p.m_dTriggerPrice, 0.0);
    EXPECT_EQ(p.m_eExtraParamType, 0);
    EXPECT_TRUE(p.m_extraData.isEmpty());
    EXPECT_EQ(p.m_nSecuAccount, 0);
    EXPECT_EQ(p.m_strTargetStockAccount, "");
    EXPECT_EQ(p.m_strCompactId, "");
}

TEST_F(OrderTranslate, stockSellAtMarketPriceWithPortfolioIdAndFlags) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_eOperationType = kvi::EOperationType(19);
    o.m_ePriceType = 12;
    o.m_dPrice = DBL_MAX;
    o.m_nPortfolioID = 2;
    o.m_dSuperPriceRate = 0.01;
    o.m_dSuperPriceValue = 0.5;
    o.m_nForbidAdjustOrderNum = 1;
    o.m_eLimitOrderPriceType = 2;
    o.m_nCmdEndTimeFlag = 5;
    o.m_eTriggerType = 1;
    o.m_dTriggerPrice = 9.9;
    o.m_eTimeCondition = '1';
    api.setCmdFrzCheckOption(1);
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    const qzservice::COrderCommand& c = *command;
    EXPECT_EQ(c.m_nPortfolioId, 2);
    EXPECT_EQ(c.m_endTime, INT_MAX);
    EXPECT_EQ(c.m_eFrozenCheckOption, 1);
    EXPECT_FALSE(c.m_pRouteInfo);
    EXPECT_TRUE(c.m_OtherParam.isEmpty());
    EXPECT_EQ(c.m_strCmdLog, "");
    const qzservice::CCodeOrderParam& p = param();
    EXPECT_EQ(p.m_eOperationType, 19);
    EXPECT_EQ(p.m_ePriceType, 12);
    EXPECT_EQ(p.m_dFixPrice, DBL_MAX);
    EXPECT_EQ(p.m_superPriceSetting->m_eSuperPriceType, 0);
    EXPECT_EQ(p.m_superPriceSetting->m_dSuperPriceRate, 0.01);
    EXPECT_EQ(p.m_superPriceSetting->m_dSuperPriceValue, 0.5);
    EXPECT_EQ(p.m_nPortfolioID, 2);
    EXPECT_EQ(p.m_eTriggerType, 1);
    EXPECT_EQ(p.m_dTriggerPrice, 9.9);
    EXPECT_EQ(p.m_iTimeCondition, '1');
    // Text and int32 elements, in the order written.
    EXPECT_EQ(p.m_extraData.toString(), "{ forbidAdjustOrderNum: \"1\", price_flag: 2 }");
    EXPECT_EQ(p.m_extraData["price_flag"].type(), bson::NumberInt);
}

TEST_F(OrderTranslate, futuresOpenAndClose) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "F001");
    std::strcpy(o.m_strMarket, "sf");
    std::strcpy(o.m_strInstrument, "rb2405");
    o.m_nVolume = 2;
    o.m_ePriceType = 11;
    o.m_dPrice = 3650;
    o.m_eOperationType = kvi::EOperationType(0);
    o.m_eHedgeFlag = kvi::EHedgeFlagType('3');
    ASSERT_EQ(translate(o, kFuturesKey).errorID(), 0);
    EXPECT_EQ(command->m_eTradeType, 2);
    EXPECT_EQ(command->m_eBtnBarType, 1);
    EXPECT_EQ(command->m_nProductID, 6);
    EXPECT_EQ(command->m_nWorkFlowID, 78);
    EXPECT_EQ(command->m_nExternalId, 3);
    EXPECT_EQ(command->m_eCascadeType, 2);
    EXPECT_EQ(command->m_weights.begin()->first, kFuturesKey);
    EXPECT_EQ(param().m_stock.m_strMarket, "SF");
    EXPECT_EQ(param().m_stock.m_strCode, "rb2405");
    EXPECT_EQ(param().m_stock.m_strProduct, "rb");
    EXPECT_EQ(param().m_nHedgeFlag, '3');
    EXPECT_EQ(param().m_eOperationType, 0);

    // Close today's short; an invalid hedge flag falls back to speculation.
    o.m_eOperationType = kvi::EOperationType(5);
    o.m_eHedgeFlag = kvi::EHedgeFlagType('7');
    ASSERT_EQ(translate(o, kFuturesKey).errorID(), 0);
    EXPECT_EQ(param().m_eOperationType, 5);
    EXPECT_EQ(param().m_nHedgeFlag, '1');

    // The algorithm-order futures codes become plain sells and buys with a flag bit.
    struct Row {
        int op;
        int sent;
        int bits;
    };
    const Row rows[] = {{14, 11, 8192}, {15, 13, 8192}, {16, 11, 4096}, {17, 13, 4096}};
    for (const Row& r : rows) {
        o.m_eOperationType = kvi::EOperationType(r.op);
        ASSERT_EQ(translate(o, kFuturesKey).errorID(), 0) << r.op;
        EXPECT_EQ(param().m_eOperationType, r.sent) << r.op;
        EXPECT_EQ(param().m_eExtraParamType, r.bits) << r.op;
        EXPECT_TRUE(param().m_extraData.isEmpty()) << r.op;
    }
}

TEST_F(OrderTranslate, hedgeFlagOnlyForFuturesMarkets) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_eHedgeFlag = kvi::EHedgeFlagType('2');
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(param().m_nHedgeFlag, '1');
}

TEST_F(OrderTranslate, strategyFlag) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_nLimitedPriceType = 1;
    ASSERT_EQ(translate(o, kStockKey, true).errorID(), 0);
    EXPECT_EQ(param().m_eOrderType, 100);
    EXPECT_EQ(command->m_eLimitedPriceType, 65537);
}

TEST_F(OrderTranslate, etfOperation) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_eOperationType = kvi::EOperationType(1004);
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(command->m_eTradeType, 4096);
    EXPECT_EQ(command->m_eKvHedgeType, 1);
    EXPECT_EQ(command->m_eBtnBarType, 0);
}

TEST_F(OrderTranslate, optionCombinations) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "O001");
    std::strcpy(o.m_strMarket, "sho");
    std::strcpy(o.m_strInstrument, "10005001");
    std::strcpy(o.m_strSecondInstrument, "10005002");
    o.m_nVolume = 4;
    o.m_eOperationType = kvi::EOperationType(1090);
    o.m_eFirstSideFlag = '1';
    o.m_eSecondSideFlag = '0';
    ASSERT_EQ(translate(o, kOptionKey).errorID(), 0);
    EXPECT_EQ(command->m_eTradeType, 32);
    EXPECT_EQ(param().m_stock.m_strCode, "10005001/10005002");
    EXPECT_EQ(param().m_stock.m_strMarket, "SHO");
    EXPECT_EQ(param().m_eEntrustType, 'B');
    EXPECT_EQ(param().m_eExtraParamType, 64);
    EXPECT_EQ(param().m_strCompactId, "");
    bson::BSONObj leg = param().m_extraData["64"].Obj();
    EXPECT_EQ(leg["m_strExchangeID"].String(), "SHO");
    EXPECT_EQ(leg["m_strFirstCode"].String(), "10005001");
    EXPECT_EQ(leg["m_eFirstSideFlag"].numberInt(), '1');
    EXPECT_EQ(leg["m_nFirstOrderNum"].numberInt(), 4);
    EXPECT_EQ(leg["m_strSecondCode"].String(), "10005002");
    EXPECT_EQ(leg["m_eSecondSideFlag"].numberInt(), '0');
    EXPECT_EQ(leg["m_nSecondOrderNum"].numberInt(), 4);
    EXPECT_EQ(leg["m_nThirdOrderNum"].numberInt(), INT_MAX);

    o.m_eOperationType = kvi::EOperationType(1091);
    std::strcpy(o.m_strCombID, "COMB-17");
    ASSERT_EQ(translate(o, kOptionKey).errorID(), 0);
    EXPECT_EQ(param().m_eEntrustType, 'C');
    EXPECT_EQ(param().m_strCompactId, "COMB-17");

    o.m_eOperationType = kvi::EOperationType(1089);
    o.m_dPrice = 0.25;
    o.m_dSecondPrice = 0.5;
    o.m_eFirstSideFlag = '0';
    o.m_eSecondSideFlag = '1';
    ASSERT_EQ(translate(o, kOptionKey).errorID(), 0);
    EXPECT_EQ(param().m_eEntrustType, 'A');
    EXPECT_EQ(param().m_eExtraParamType, 32);
    bson::BSONObj exercise = param().m_extraData["32"].Obj();
    EXPECT_EQ(exercise["m_strFirstCodeName"].String(), "购");
    EXPECT_EQ(exercise["m_strSecondCodeName"].String(), "沽");
    EXPECT_EQ(exercise["m_dFirstPrice"].Number(), 0.25);
    EXPECT_EQ(exercise["m_dSecondPrice"].Number(), 0.5);
    EXPECT_FALSE(param().m_extraData.hasField("64"));
}

TEST_F(OrderTranslate, creditRepaymentByAmount) {
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strAccountID, "C001");
    o.m_eOperationType = kvi::EOperationType(25);
    o.m_dOccurBalance = 1234.99;
    ASSERT_EQ(translate(o, kCreditKey).errorID(), 0);
    EXPECT_EQ(command->m_eTradeType, 8);
    EXPECT_EQ(param().m_eEntrustType, 54);
    EXPECT_EQ(param().m_ePayType, '0');
    EXPECT_EQ(param().m_dOccurBalance, 1234.99);
    EXPECT_EQ(param().m_nNum, 1234);

    // Amounts beyond the 64-bit range saturate; one that is not a number gives 0.
    struct Row {
        double amount;
        long long num;
    };
    const Row rows[] = {
        {DBL_MAX, LLONG_MAX}, {-DBL_MAX, LLONG_MIN}, {std::nan(""), 0}, {-2.7, -2}, {0.99, 0}};
    for (const Row& r : rows) {
        o.m_dOccurBalance = r.amount;
        ASSERT_EQ(translate(o, kCreditKey).errorID(), 0);
        EXPECT_EQ(param().m_nNum, r.num) << r.amount;
    }

    o.m_eOperationType = kvi::EOperationType(21);
    ASSERT_EQ(translate(o, kCreditKey).errorID(), 0);
    EXPECT_EQ(param().m_eEntrustType, 55);
    EXPECT_EQ(param().m_nNum, 300);
}

TEST_F(OrderTranslate, accountTypeParameters) {
    // Overseas futures: the duration's service code as text under "fk_2030".
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strMarket, "WP");
    std::strcpy(o.m_strInstrument, "CL2501");
    o.m_nVolume = 1;
    o.m_ePriceType = 11;
    o.m_dPrice = 70.1;
    o.m_eOperationType = kvi::EOperationType(0);
    o.m_eAbroadDurationType = kvi::EAbroadDurationType('1');
    ASSERT_EQ(translate(o, kOverseasKey).errorID(), 0);
    EXPECT_EQ(param().m_extraData.toString(), "{ fk_2030: \"96\" }");
    EXPECT_EQ(command->m_eTradeType, 1072955391);

    // Return swap: the swap strategy id as a number.
    kvi::COrdinaryOrder s = stockBuy();
    std::strcpy(s.m_strSwapStrategyID, "12345abc");
    ASSERT_EQ(translate(s, kSwapKey).errorID(), 0);
    EXPECT_EQ(param().m_nSecuAccount, 12345);
    std::strcpy(s.m_strSwapStrategyID, "x9");
    ASSERT_EQ(translate(s, kSwapKey).errorID(), 0);
    EXPECT_EQ(param().m_nSecuAccount, 0);
}

TEST_F(OrderTranslate, securitiesAccountOfAStockAccount) {
    // CRC-64 of "SH", "____", "A123456789" from 0, as a signed number.
    const long long key = -5770613247197151845LL;
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strSecuAccount, "A123456789");
    // Not known for the account: nothing is set.
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(param().m_nSecuAccount, 0);
    EXPECT_EQ(param().m_strTargetStockAccount, "");
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_mutexData);
        api.m_mapSecuAccountByKey[kStockKey][key] = "A123456789";
    }
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(param().m_nSecuAccount, key);
    EXPECT_EQ(param().m_strTargetStockAccount, "A123456789");
}

TEST_F(OrderTranslate, accountResolution) {
    kvi::COrdinaryOrder o = stockBuy();
    // Unknown key, unknown account ID.
    std::strcpy(o.m_strAccountID, "NOPE");
    utils::QZError result = translate(o, "no-such-key");
    EXPECT_EQ(result.errorID(), 200004);
    EXPECT_EQ(result.errorMsg(), "未找到账号或者工作流为空");
    result = translate(o, nullptr);
    EXPECT_EQ(result.errorID(), 200004);

    // Unknown key, known account ID: the order goes to that ID's account.
    std::strcpy(o.m_strAccountID, "S001");
    ASSERT_EQ(translate(o, "").errorID(), 0);
    EXPECT_EQ(command->m_weights.begin()->first, kStockKey);

    // Two keys with the same account ID: the larger key wins.
    const std::string larger = std::string(kStockKey) + "9";
    add(larger, account(2, 10001, "8888", "S001"), workFlow(90, 5), "S001");
    api.m_mapAccountInfo[larger]->m_strSubAccount = "9";
    ASSERT_EQ(translate(o, "").errorID(), 0);
    EXPECT_EQ(command->m_nWorkFlowID, 90);
    EXPECT_EQ(command->m_weights.begin()->first, larger);

    // An exact key wins over the account ID.
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(command->m_nWorkFlowID, 77);
}

TEST_F(OrderTranslate, workFlowWithoutUsersOrNodes) {
    kvi::COrdinaryOrder o = stockBuy();
    api.m_mapWorkFlow[kStockKey] = workFlow(77, 5, false);
    utils::QZError result = translate(o, kStockKey);
    EXPECT_EQ(result.errorID(), 200004);
    EXPECT_EQ(result.errorMsg(), "未找到账号或者工作流为空");
    api.m_mapWorkFlow[kStockKey]->m_nodes.clear();
    EXPECT_EQ(translate(o, kStockKey).errorID(), 200004);
    api.m_mapWorkFlow[kStockKey]->m_nodes.push_back(qzservice::CProductWorkFlowNodePtr());
    EXPECT_EQ(translate(o, kStockKey).errorID(), 200004);
    api.m_mapWorkFlow.erase(kStockKey);
    EXPECT_EQ(translate(o, kStockKey).errorID(), 200004);
}

TEST_F(OrderTranslate, validationRefusalComesThrough) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_nVolume = 0;
    utils::QZError result = translate(o, kStockKey);
    EXPECT_EQ(result.errorID(), 200006);
    EXPECT_EQ(result.errorMsg(), "普通单下单失败，委托数量不符合交易单位");
}

TEST_F(OrderTranslate, portfolios) {
    struct Row {
        int id;
        const char* strategy;
        const char* name;
        int code;
        const char* text;
        int portfolio;
    };
    const Row rows[] = {
        {9, "", "", 0, "", 9},
        {5, "", "", 300000, "投资组合ID错误", -1},   // closed
        {7, "", "", 300000, "投资组合ID错误", -1},   // not active
        {42, "", "", 300000, "投资组合ID错误", -1},  // unknown
        {0, "Hedge", "", 0, "", 2},
        {-1, "Hedge", "Alpha", 0, "", 2},                    // strategy before name
        {0, "Old", "", 300000, "投资组合策略名称错误", -1},  // only a closed one has it
        {0, "", "Alpha", 0, "", 9},
        {0, "", "Idle", 300000, "投资组合名称错误", -1},
        {0, "", "", 0, "", -1},
    };
    for (const Row& r : rows) {
        kvi::COrdinaryOrder o = stockBuy();
        o.m_nPortfolioID = r.id;
        std::strcpy(o.m_strStrategyName, r.strategy);
        std::strcpy(o.m_strPortfolioName, r.name);
        utils::QZError result = translate(o, kStockKey);
        EXPECT_EQ(result.errorID(), r.code) << r.id << r.strategy << r.name;
        EXPECT_EQ(result.errorMsg(), r.text) << r.id << r.strategy << r.name;
        if (r.code == 0) {
            EXPECT_EQ(param().m_nPortfolioID, r.portfolio);
            EXPECT_EQ(command->m_nPortfolioId, r.portfolio);
        }
    }
    // A product without portfolios.
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strAccountID, "F001");
    std::strcpy(o.m_strMarket, "SF");
    std::strcpy(o.m_strInstrument, "rb2405");
    o.m_eOperationType = kvi::EOperationType(0);
    o.m_nPortfolioID = 2;
    EXPECT_EQ(translate(o, kFuturesKey).errorMsg(), "投资组合ID错误");
}

TEST_F(OrderTranslate, otherParameterTextThatIsNotJson) {
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strOtherParam, "{not json");
    utils::QZError result;
    EXPECT_NO_THROW(result = translate(o, kStockKey));
    EXPECT_EQ(result.errorID(), 200006);
    EXPECT_EQ(result.errorMsg(), "普通单下单失败，m_strOtherParam不是有效的JSON文本");
    // Filling the whole array without a terminator is read within the array.
    std::memset(o.m_strOtherParam, '{', sizeof(o.m_strOtherParam));
    EXPECT_NO_THROW(result = translate(o, kStockKey));
    EXPECT_EQ(result.errorID(), 200006);
}

TEST_F(OrderTranslate, secondRemarkWithoutOtherParameters) {
    kvi::COrdinaryOrder o = stockBuy();
    std::strcpy(o.m_strCmdRemark1, "only the second");
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    EXPECT_EQ(command->m_OtherParam.toString(), "{ m_strCmdLog1: \"only the second\" }");
}

TEST_F(OrderTranslate, priceFlagOnlyForOneAndTwo) {
    for (int flag : {0, 1, 2, 3}) {
        kvi::COrdinaryOrder o = stockBuy();
        o.m_eLimitOrderPriceType = flag;
        ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
        EXPECT_EQ(param().m_extraData.hasField("price_flag"), flag == 1 || flag == 2) << flag;
    }
}

TEST_F(OrderTranslate, fillExtraParam) {
    bson::BSONObj doc = BSON("a" << 1 << "32"
                                 << "old"
                                 << "b" << 2);
    auto exercise = boost::make_shared<qzservice::COptionCombExerciseParam>();
    exercise->m_strFirstCode = "X";
    EXPECT_EQ(api.fillExtraParam(doc, qzservice::EKvExtraOrderParamType(32), exercise).errorID(),
              0);
    EXPECT_EQ(doc.nFields(), 3);
    EXPECT_EQ(std::string(doc.firstElementFieldName()), "a");
    bson::BSONObjIterator it(doc);
    it.next();
    EXPECT_EQ(std::string(it.next().fieldName()), "b");
    bson::BSONElement last = it.next();
    EXPECT_EQ(std::string(last.fieldName()), "32");
    EXPECT_EQ(last.Obj()["m_strFirstCode"].String(), "X");
    // A null record is an empty document.
    EXPECT_EQ(api.fillExtraParam(doc, qzservice::EKvExtraOrderParamType(64), qzservice::IDataPtr())
                  .errorID(),
              0);
    EXPECT_TRUE(doc["64"].Obj().isEmpty());
    // The unset mark has no key text.
    utils::QZError result =
        api.fillExtraParam(doc, qzservice::EKvExtraOrderParamType(INT_MAX), exercise);
    EXPECT_EQ(result.errorID(), 200006);
    EXPECT_EQ(result.errorMsg(), "普通单下单失败，组合策略参数填充失败");
}

TEST_F(OrderTranslate, productExternalIdAndPortfolioList) {
    EXPECT_EQ(api.getProductExternalId(5), 0);
    EXPECT_EQ(api.getProductExternalId(6), 3);
    EXPECT_EQ(api.getProductExternalId(404), 0);
    std::vector<qzservice::CPortfolioInfoPtr> list;
    EXPECT_FALSE(api.getProductPortfolios(6, list));
    EXPECT_TRUE(list.empty());
    api.m_mapProductPortfolioIds[5].insert(11);  // an id without a record is skipped
    EXPECT_TRUE(api.getProductPortfolios(5, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->m_nId, 2);
    EXPECT_EQ(list[1]->m_nId, 5);
    EXPECT_EQ(list[2]->m_nId, 7);
    EXPECT_EQ(list[3]->m_nId, 9);
}

TEST_F(OrderTranslate, extraDataBytes) {
    kvi::COrdinaryOrder o = stockBuy();
    o.m_nForbidAdjustOrderNum = 1;
    o.m_eLimitOrderPriceType = 2;
    ASSERT_EQ(translate(o, kStockKey).errorID(), 0);
    const unsigned char expected[] = {0x31, 0x00, 0x00, 0x00,  // length 49
                                      0x02, 'f',  'o',  'r',  'b',  'i',  'd', 'A',  'd', 'j',
                                      'u',  's',  't',  'O',  'r',  'd',  'e', 'r',  'N', 'u',
                                      'm',  0x00, 0x02, 0x00, 0x00, 0x00, '1', 0x00,  // text "1"
                                      0x10, 'p',  'r',  'i',  'c',  'e',  '_', 'f',  'l', 'a',
                                      'g',  0x00, 0x02, 0x00, 0x00, 0x00, 0x00};
    const bson::BSONObj& extra = param().m_extraData;
    ASSERT_EQ(extra.objsize(), static_cast<int>(sizeof(expected)));
    EXPECT_EQ(std::memcmp(extra.objdata(), expected, sizeof(expected)), 0);
}

TEST_F(OrderTranslate, sharedCompletionForOtherOrderKinds) {
    kvi::KvTraderApiImplement::OrderAccount target;
    utils::QZError result = api.resolveOrderAccount("", "F001", target);
    ASSERT_EQ(result.errorID(), 0);
    EXPECT_EQ(target.accountKey, kFuturesKey);
    EXPECT_EQ(target.workFlow->m_nId, 78);
    result = api.resolveOrderAccount("unknown", "unknown", target);
    EXPECT_EQ(result.errorID(), 200004);
    EXPECT_EQ(result.errorMsg(), "未找到账号或者工作流为空");

    ASSERT_EQ(api.resolveOrderAccount(kFuturesKey, "", target).errorID(), 0);
    kvi::KvTraderApiImplement::CommandCompletion completion;
    completion.remark = "algo";
    completion.remark1 = "algo 2";
    completion.cmdDateLimit = 1;
    completion.limitedPriceType = 1;
    qzservice::CCodeOrderParam p;
    p.m_nNum = 10;
    qzservice::COrderCommand c;
    api.completeOrderCommand(c, p, target, completion);
    EXPECT_EQ(c.m_strMsg, "1");
    EXPECT_EQ(c.m_eTradeType, 2);
    EXPECT_EQ(c.m_eBtnBarType, 1);
    EXPECT_EQ(c.m_nProductID, 6);
    EXPECT_EQ(c.m_nWorkFlowID, 78);
    EXPECT_EQ(c.m_nValidTimeEnd - c.m_nValidTimeStart, 25200);
    EXPECT_EQ(c.m_startTime, INT_MAX);  // only the ordinary order sets it
    EXPECT_EQ(c.m_endTime, INT_MAX);
    EXPECT_EQ(c.m_strCmdLog, "algo");
    EXPECT_EQ(c.m_OtherParam.toString(), "{ m_strCmdLog1: \"algo 2\" }");
    EXPECT_EQ(c.m_eCmdDateLimit, 1);
    EXPECT_EQ(c.m_eLimitedPriceType, 1);
    EXPECT_EQ(c.m_eCascadeType, 2);
    ASSERT_EQ(c.m_stockParams.size(), 1u);
    EXPECT_EQ(c.m_stockParams[0].m_nNum, 10);
}

// A new login rewrites the tables while orders are translated on host threads: every
// translation sees either the old or the new state, never a half-changed map.
TEST_F(OrderTranslate, translationsWhileTheLoginRewritesTheTables) {
    std::atomic<bool> stop{false};
    std::thread login([&] {
        int flow = 1000;
        while (!stop.load()) {
            std::lock_guard<std::recursive_mutex> lock(api.m_accountMapMutex);
            api.m_mapWorkFlow[kStockKey] = workFlow(++flow, 5);
            api.m_mapAccountAlias.erase(kSwapKey);
            api.m_mapAccountAlias[kSwapKey] = "R001";
            api.m_mapModuleAuth["mdl_tradetype_stock"] = true;
        }
    });
    std::vector<std::thread> hosts;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        hosts.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                kvi::COrdinaryOrder o = stockBuy();
                auto c = boost::make_shared<qzservice::COrderCommand>();
                if (api.orderInfo2COrderCommand(o, c, "", false).errorID() != 0 ||
                    c->m_nProductID != 5) {
                    ++failures;
                }
            }
        });
    }
    for (auto& h : hosts) {
        h.join();
    }
    stop = true;
    login.join();
    EXPECT_EQ(failures.load(), 0);
}

// Against the state a real login builds (simulated server, default data).
TEST(OrderTranslateAfterLogin, accountsWorkFlowsAndPortfoliosFromTheLogin) {
    struct Host : kvi::KvTraderApiCallback {
    } host;
    testsupport::ApiSession session(&host);
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    kvi::KvTraderApiImplement& api = session.api();

    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_ePriceType = 11;
    o.m_dPrice = 10.0;
    o.m_eOperationType = kvi::EOperationType(18);
    std::strcpy(o.m_strPortfolioName, "默认组合");
    std::strcpy(o.m_strCmdRemark, "整单");
    auto command = boost::make_shared<qzservice::COrderCommand>();
    utils::QZError result = api.orderInfo2COrderCommand(o, command, "", false);
    ASSERT_EQ(result.errorID(), 0) << result.errorMsg();
    EXPECT_EQ(command->m_nProductID, 1);
    EXPECT_EQ(command->m_nWorkFlowID, 11);
    EXPECT_EQ(command->m_nPortfolioId, 101);
    EXPECT_EQ(command->m_strSessionTag, "sim");
    EXPECT_EQ(command->m_strTradingDay, api.tradeDay());
    EXPECT_EQ(command->m_strCommandUser, "demo");
    EXPECT_EQ(command->m_strCmdLog, "整单");
    ASSERT_EQ(command->m_weights.size(), 1u);
    EXPECT_EQ(command->m_weights.begin()->first, "2____0____sim____0____880001____");
    EXPECT_EQ(command->m_eTradeType, 1);

    command = boost::make_shared<qzservice::COrderCommand>();
    result = api.orderInfo2COrderCommand(o, command, "2____0____sim____0____999999____", false);
    EXPECT_EQ(result.errorID(), 0);  // falls back to the account ID
    std::strcpy(o.m_strAccountID, "999999");
    result = api.orderInfo2COrderCommand(o, command, "2____0____sim____0____999999____", false);
    EXPECT_EQ(result.errorID(), 200004);
    EXPECT_EQ(result.errorMsg(), "未找到账号或者工作流为空");
}

// ------------------------------------------------------------ named parameters

TEST(CommandParams, fillReplacesAndAppendsLast) {
    registerRecords();
    bson::BSONObj doc = BSON("a" << 1 << "price_flag" << 2 << "b"
                                 << "x");
    EXPECT_TRUE(kvi::fillBsonParam(doc, "price_flag", qzservice::EOrderPriceFlag(1)));
    EXPECT_EQ(doc.toString(), "{ a: 1, b: \"x\", price_flag: 1 }");
    EXPECT_EQ(doc["price_flag"].type(), bson::NumberInt);

    bson::BSONObj twice = BSON("m_strCmdLog1"
                               << "a"
                               << "k" << 1 << "m_strCmdLog1"
                               << "b");
    EXPECT_TRUE(kvi::fillBsonParam(twice, "m_strCmdLog1", std::string("c")));
    EXPECT_EQ(twice.toString(), "{ k: 1, m_strCmdLog1: \"c\" }");

    bson::BSONObj empty;
    EXPECT_TRUE(kvi::fillBsonParam(empty, "m_strCmdLog1", std::string("r")));
    EXPECT_EQ(empty.toString(), "{ m_strCmdLog1: \"r\" }");
}

TEST(CommandParams, emptyNamesAreRefused) {
    registerRecords();
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    bson::BSONObj doc = BSON("a" << 1);
    EXPECT_FALSE(kvi::fillBsonParam(doc, "", std::string("v")));
    EXPECT_FALSE(kvi::fillBsonParam(doc, nullptr, std::string("v")));
    EXPECT_FALSE(api.appendBsonStringParam(doc, "", "v"));
    EXPECT_EQ(doc.toString(), "{ a: 1 }");
    EXPECT_TRUE(api.appendBsonStringParam(doc, "fk_2030", "49"));
    EXPECT_TRUE(api.appendBsonParam(doc, std::string("a"), std::string("z")));
    EXPECT_EQ(doc.toString(), "{ fk_2030: \"49\", a: \"z\" }");
}

TEST(CommandParams, defaultOtherParameters) {
    registerRecords();
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    auto command = boost::make_shared<qzservice::COrderCommand>();
    command->m_OtherParam = BSON("m_strCmdLog1"
                                 << "x");
    api.getOtherParam(command);
    EXPECT_EQ(command->m_OtherParam.nFields(), 1);
    bson::BSONObj inner = command->m_OtherParam["otherParam"].Obj();
    // First record encoding: type id, fields, then the extension text.
    EXPECT_EQ(inner.toString(),
              "{ _typeId: 759, m_eOrderRate: 0, m_dRate: 0.0, m_nOrderStrategyType: 6, "
              "999999: \"\" }");
}

TEST(CommandLog, logString) {
    registerRecords();
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    EXPECT_EQ(api.getLogString(qzservice::COrderCommandPtr()), "[ ]");

    auto c = boost::make_shared<qzservice::COrderCommand>();
    c->m_nID = 12;
    c->m_nProductID = 5;
    c->m_nWorkFlowID = 77;
    c->m_eTradeType = 1;
    c->m_nValidTimeStart = 1700000000;
    c->m_nValidTimeEnd = 1700025200;
    c->m_startTime = 1700000000;
    c->m_endTime = 0;
    c->m_dDeltAmount = 1234.5;
    c->m_strTradingDay = "20241217";
    c->m_vUsers = {"demo", "ops"};
    c->m_hedgeParam = BSON("a" << 1);
    const std::string head =
        "[ m_nID=12, m_nProductID=5, m_nWorkFlowID=77, m_eTradeType=1, m_eKvHedgeType=0, "
        "m_nValidTimeStart=1700000000, m_nValidTimeEnd=1700025200, m_startTime=1700000000, "
        "m_endTime=0, m_eStatus=-1, m_dDeltNum=0, m_dDeltAmount=1234.5, m_eStopLossType=0, "
        "m_canceler=, m_strTradingDay=20241217, m_vUsers=demo|ops|, m_hedgeParam={ a: 1 }, "
        "m_stockParams=";
    EXPECT_EQ(api.getLogString(c), head + ", ]");

    qzservice::CCodeOrderParam p;
    p.m_account = account(2, 10001, "8888", "S001");
    p.m_stock.m_strMarket = "SH";
    p.m_stock.m_strCode = "600000";
    p.m_eOperationType = 18;
    p.m_nNum = 100;
    p.m_ePriceType = 11;
    p.m_dFixPrice = 10.5;
    p.m_nHedgeFlag = '1';
    c->m_stockParams.push_back(p);
    const std::string one =
        "(account=2____10001____8888____2____S001____|stock=SH600000|op=18|num=100|ordertype=0|"
        "pricetype=11|price=10.5|triggertype=0|triggerprice=0|hedgeflag=49|deltnum=0)|";
    EXPECT_EQ(api.getLogString(c), head + one + ", ]");

    // A parameter without account; unset doubles in the stream's default form.
    qzservice::CCodeOrderParam bare;
    bare.m_dFixPrice = DBL_MAX;
    c->m_stockParams.assign(1, bare);
    EXPECT_EQ(api.getLogString(c),
              head +
                  "(account=|stock=|op=-1|num=9223372036854775807|ordertype=0|pricetype=14|"
                  "price=1.79769e+308|triggertype=0|triggerprice=0|hedgeflag=2147483647|"
                  "deltnum=0)|, ]");

    c->m_stockParams.assign(10, p);
    std::string ten;
    for (int i = 0; i < 10; ++i) {
        ten += one;
    }
    EXPECT_EQ(api.getLogString(c), head + ten + ", ]");
    c->m_stockParams.assign(11, p);
    EXPECT_EQ(api.getLogString(c), head + "(larger than 10 ...), ]");
}

TEST(CommandLog, remarksByOrderId) {
    registerRecords();
    kvi::KvTraderApiImplement api("127.0.0.1:1");
    EXPECT_EQ(api.getRemark(31), "");
    EXPECT_EQ(api.getRemark1(31), "");
    EXPECT_EQ(api.m_mapCmdLog.count(31), 0u);
    EXPECT_EQ(api.m_mapCmdLog1.count(31), 0u);
    {
        std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
        api.m_mapCmdLog[31] = "first order";
        api.m_mapCmdLog1[31] = "second text";
    }
    EXPECT_EQ(api.getRemark(31), "first order");
    EXPECT_EQ(api.getRemark1(31), "second text");
    EXPECT_EQ(api.getRemark(32), "");
}

}  // namespace
