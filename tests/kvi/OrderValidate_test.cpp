// Ordinary order checks: one row per rule with the refusal text written out by hand,
// the order that passes, and the operation types that pass without a check.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "kvi/KvTraderApiImp.h"

namespace {

const char* const kAllRights[] = {"mdl_tradetype_future", "mdl_tradetype_futures_option",
                                  "mdl_tradetype_option", "mdl_auth_stock_option_shenzhen",
                                  "mdl_tradetype_stock",  "mdl_tradetype_etf",
                                  "mdl_tradetype_credit", "mdl_tradetype_ggt",
                                  "mdl_tradetype_sgt"};

// A stock buy that every rule lets through.
kvi::COrdinaryOrder passingOrder() {
    kvi::COrdinaryOrder order;
    std::strcpy(order.m_strMarket, "SH");
    std::strcpy(order.m_strInstrument, "600000");
    order.m_nVolume = 100;
    order.m_ePriceType = 11;
    order.m_dPrice = 10.5;
    order.m_eOperationType = kvi::EOperationType(18);
    return order;
}

struct Case {
    const char* name;
    int broker;
    std::function<void(kvi::COrdinaryOrder&)> change;
    std::set<std::string> missingRights;
    const char* refusal;  // nullptr: the order passes
};

class OrderValidate : public ::testing::Test {
  protected:
    OrderValidate() : api("127.0.0.1:1") {}

    utils::QZError check(const Case& c) {
        api.m_mapModuleAuth.clear();
        for (const char* right : kAllRights) {
            // A right the server answered as not granted reads the same as a missing one.
            api.m_mapModuleAuth[right] = c.missingRights.count(right) == 0;
        }
        kvi::COrdinaryOrder order = passingOrder();
        if (c.change) {
            c.change(order);
        }
        return api.checkCOrderInfo(qzservice::EKVBrokerType(c.broker), order);
    }

    kvi::KvTraderApiImplement api;
};

void market(kvi::COrdinaryOrder& o, const char* m) {
    std::strcpy(o.m_strMarket, m);
}

void op(kvi::COrdinaryOrder& o, int code) {
    o.m_eOperationType = kvi::EOperationType(code);
}

TEST_F(OrderValidate, everyRuleRefusesWithItsOwnText) {
    const Case cases[] = {
        {"passing stock buy", 2, nullptr, {}, nullptr},
        {"lower-case market is upper-cased", 2, [](auto& o) { market(o, "sh"); }, {}, nullptr},
        // rule 2
        {"unknown market",
         2,
         [](auto& o) { market(o, "XX"); },
         {},
         "普通单下单失败，市场为非法值或者合约代码值为空"},
        {"empty market",
         2,
         [](auto& o) { market(o, ""); },
         {},
         "普通单下单失败，市场为非法值或者合约代码值为空"},
        {"empty instrument",
         2,
         [](auto& o) { o.m_strInstrument[0] = '\0'; },
         {},
         "普通单下单失败，市场为非法值或者合约代码值为空"},
        // rule 3
        {"volume 0",
         2,
         [](auto& o) { o.m_nVolume = 0; },
         {},
         "普通单下单失败，委托数量不符合交易单位"},
        {"volume negative",
         2,
         [](auto& o) { o.m_nVolume = -5; },
         {},
         "普通单下单失败，委托数量不符合交易单位"},
        {"volume unset",
         2,
         [](auto& o) { o.m_nVolume = INT_MAX; },
         {},
         "普通单下单失败，委托数量不符合交易单位"},
        {"volume just below unset", 2, [](auto& o) { o.m_nVolume = 2147483646; }, {}, nullptr},
        // rule 4
        {"fixed price near zero",
         2,
         [](auto& o) { o.m_dPrice = 0.000001; },
         {},
         "普通单下单失败，报单价格类型为指令价时，m_dPrice不可为0或者无效值"},
        {"fixed price unset",
         2,
         [](auto& o) { o.m_dPrice = DBL_MAX; },
         {},
         "普通单下单失败，报单价格类型为指令价时，m_dPrice不可为0或者无效值"},
        {"market price without price",
         2,
         [](auto& o) {
             o.m_ePriceType = 12;
             o.m_dPrice = DBL_MAX;
         },
         {},
         nullptr},
        // rule 5
        {"price type unset",
         2,
         [](auto& o) { o.m_ePriceType = -1; },
         {},
         "普通单下单失败，报单价格类型或报单委托类型无效"},
        {"operation unset",
         2,
         [](auto& o) { op(o, -1); },
         {},
         "普通单下单失败，报单价格类型或报单委托类型无效"},
        // futures markets
        {"futures market, stock account",
         2,
         [](auto& o) {
             market(o, "SF");
             op(o, 0);
         },
         {},
         "普通单下单失败，市场和资金账号类型不一致"},
        {"futures market, stock operation",
         1,
         [](auto& o) { market(o, "SF"); },
         {},
         "普通单下单失败，市场和报单委托类型不一致"},
        {"futures account without the futures right",
         1,
         [](auto& o) {
             market(o, "CFFEX");
             op(o, 3);
         },
         {"mdl_tradetype_future"},
         "普通单下单失败，期货：该用户无期货业务授权"},
        {"futures-option account without its right",
         5,
         [](auto& o) {
             market(o, "DF");
             op(o, 50);
         },
         {"mdl_tradetype_futures_option"},
         "普通单下单失败，期货期权：该用户无期货期权业务授权"},
        {"futures-option account needs no futures right",
         5,
         [](auto& o) {
             market(o, "DF");
             op(o, 1);
         },
         {"mdl_tradetype_future"},
         nullptr},
        {"return-swap account on futures",
         8,
         [](auto& o) {
             market(o, "INE");
             op(o, 17);
         },
         {"mdl_tradetype_future", "mdl_tradetype_futures_option"},
         nullptr},
        // stock-option markets
        {"stock-option market, stock account",
         2,
         [](auto& o) {
             market(o, "SHO");
             op(o, 32);
         },
         {},
         "普通单下单失败，股票期权：市场和资金账号类型不一致"},
        {"stock-option market, stock operation",
         6,
         [](auto& o) { market(o, "SHO"); },
         {},
         "普通单下单失败，股票期权：市场和报单委托类型不一致"},
        {"stock-option account without the option right",
         6,
         [](auto& o) {
             market(o, "SHO");
             op(o, 32);
         },
         {"mdl_tradetype_option"},
         "普通单下单失败，股票期权：该用户无股票期权业务授权"},
        {"Shenzhen options without the Shenzhen right",
         6,
         [](auto& o) {
             market(o, "SZO");
             op(o, 35);
         },
         {"mdl_auth_stock_option_shenzhen"},
         "普通单下单失败，股票期权：该用户无股票期权业务授权"},
        {"Shanghai options need no Shenzhen right",
         6,
         [](auto& o) {
             market(o, "SHO");
             op(o, 35);
         },
         {"mdl_auth_stock_option_shenzhen"},
         nullptr},
        // stock markets
        {"stock account without the stock right",
         2,
         nullptr,
         {"mdl_tradetype_stock"},
         "普通单下单失败，股票或etf：该用户无股票或etf业务授权或者市场、资金账号类型与报单委托类型"
         "不一致"},
        {"stock account, ETF without the ETF right",
         2,
         [](auto& o) { op(o, 1004); },
         {"mdl_tradetype_etf"},
         "普通单下单失败，股票或etf：该用户无股票或etf业务授权或者市场、资金账号类型与报单委托类型"
         "不一致"},
        {"stock account, credit operation passes",
         2,
         [](auto& o) { op(o, 20); },
         {"mdl_tradetype_stock", "mdl_tradetype_etf"},
         nullptr},
        {"credit account without the credit right",
         3,
         [](auto& o) { op(o, 21); },
         {"mdl_tradetype_credit"},
         "普通单下单失败，信用：该用户无股票业务授权或者市场、资金账号类型与报单委托类型不一致"},
        {"credit account, special credit operation",
         3,
         [](auto& o) { op(o, 1022); },
         {"mdl_tradetype_credit"},
         nullptr},
        {"stock-option account on a stock market",
         6,
         nullptr,
         {},
         "普通单下单失败，股票期权：市场和报单委托类型不一致"},
        {"return-swap account on a stock market", 8, nullptr, {"mdl_tradetype_stock"}, nullptr},
        {"share-transfer account on a stock market", 10, nullptr, {}, nullptr},
        {"futures account on a stock market",
         1,
         nullptr,
         {},
         "普通单下单失败，市场、资金账号类型与报单委托类型不一致"},
        // Hong Kong connects
        {"Shanghai connect with its right", 1, [](auto& o) { market(o, "HGT"); }, {}, nullptr},
        {"Shanghai connect without its right",
         7,
         [](auto& o) { market(o, "SSEHKEX"); },
         {"mdl_tradetype_ggt"},
         "普通单下单失败，沪港通：该用户无沪港通业务授权"},
        {"Shanghai connect, other operation",
         7,
         [](auto& o) {
             market(o, "HGT");
             op(o, 20);
         },
         {},
         "普通单下单失败，沪港通：市场、资金账号类型与报单委托类型不一致"},
        {"Shenzhen connect without its right",
         11,
         [](auto& o) { market(o, "SGT"); },
         {"mdl_tradetype_sgt"},
         "普通单下单失败，沪港通：该用户无深港通业务授权"},
        {"Shenzhen connect, other operation",
         11,
         [](auto& o) {
             market(o, "SZSEHKEX");
             op(o, 0);
         },
         {},
         "普通单下单失败，沪港通：市场、资金账号类型与报单委托类型不一致"},
        // markets of no class
        {"share-transfer market", 1, [](auto& o) { market(o, "NEEQ"); }, {}, nullptr},
        {"overseas market",
         16,
         [](auto& o) {
             market(o, "WP");
             op(o, 999);
         },
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        const utils::QZError result = check(c);
        if (c.refusal == nullptr) {
            EXPECT_EQ(result.errorID(), 0) << c.name << ": " << result.errorMsg();
            EXPECT_EQ(result.errorMsg(), "") << c.name;
        } else {
            EXPECT_EQ(result.errorID(), 200006) << c.name;
            EXPECT_EQ(result.errorMsg(), c.refusal) << c.name;
        }
    }
}

TEST_F(OrderValidate, rulesApplyInOrder) {
    // A bad market and a bad volume: the market rule speaks.
    Case c{"two faults",
           2,
           [](auto& o) {
               market(o, "XX");
               o.m_nVolume = 0;
               o.m_ePriceType = -1;
           },
           {},
           nullptr};
    EXPECT_EQ(check(c).errorMsg(), "普通单下单失败，市场为非法值或者合约代码值为空");
    // A futures market with a stock account is refused before the operation is looked at.
    Case d{"account before operation", 2, [](auto& o) { market(o, "SF"); }, {}, nullptr};
    EXPECT_EQ(check(d).errorMsg(), "普通单下单失败，市场和资金账号类型不一致");
}

TEST_F(OrderValidate, someOperationsPassWithoutAnyCheck) {
    for (int code : {23, 25, 30, 31, 38, 39, 40, 41, 55, 56, 1012, 1024, 1089, 1090, 1091}) {
        Case c{"unchecked",
               1,
               [code](auto& o) {
                   market(o, "");
                   o.m_strInstrument[0] = '\0';
                   o.m_nVolume = 0;
                   o.m_ePriceType = -1;
                   op(o, code);
               },
               {kAllRights[0], kAllRights[1], kAllRights[2], kAllRights[3], kAllRights[4],
                kAllRights[5], kAllRights[6], kAllRights[7], kAllRights[8]},
               nullptr};
        EXPECT_EQ(check(c).errorID(), 0) << code;
    }
}

TEST_F(OrderValidate, marketWithoutTerminatorIsReadWithinItsArray) {
    Case c{"full market array",
           2,
           [](auto& o) { std::memset(o.m_strMarket, 'S', sizeof(o.m_strMarket)); },
           {},
           "普通单下单失败，市场为非法值或者合约代码值为空"};
    EXPECT_EQ(check(c).errorMsg(), c.refusal);
}

TEST_F(OrderValidate, rightsAreReadFromTheLoginTable) {
    api.m_mapModuleAuth.clear();
    EXPECT_FALSE(api.hasAuth4OperationType("mdl_tradetype_stock"));
    api.m_mapModuleAuth["mdl_tradetype_stock"] = false;
    EXPECT_FALSE(api.hasAuth4OperationType("mdl_tradetype_stock"));
    api.m_mapModuleAuth["mdl_tradetype_stock"] = true;
    EXPECT_TRUE(api.hasAuth4OperationType("mdl_tradetype_stock"));
    EXPECT_FALSE(api.hasAuth4OperationType("mdl_tradetype_etf"));
}

}  // namespace
