// Ordinary order checks: one row per rule with the refusal text written out by hand,
// the order that passes, and the operation types that pass without a check; and a few
// rules met through order() on a logged-in session.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"
#include "utils/qzLog.h"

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

// ------------------------------------------------------------------ through order()

struct OrderHost : kvi::KvTraderApiCallback {
    std::mutex mutex;
    std::vector<std::string> answers;
    void onOrder(int nRequestId, int orderId, const char* remark,
                 const kvi::KvError& error) override {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(std::to_string(nRequestId) + " " + std::to_string(orderId) + " " +
                          remark + " " + std::to_string(error.errorID()) + " " + error.errorMsg());
    }
    std::vector<std::string> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }
};

std::vector<std::string> linesOf(const std::string& path, const std::string& part) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(part) != std::string::npos) {
            lines.push_back(line.substr(line.find(part)));
        }
    }
    return lines;
}

// The library's log goes to a file of the test while it lives.
class LogCapture {
  public:
    explicit LogCapture(const std::string& file)
        : m_saved(g_QZStdLogger), m_logger(log4cxx::Logger::getLogger("OrderValidateCapture")) {
        m_logger->removeAllAppenders();
        m_logger->setAdditivity(false);
        m_logger->setLevel(log4cxx::Level::getInfo());
        m_logger->addAppender(std::make_shared<log4cxx::FileAppender>(
            std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n")), file, false));
        g_QZStdLogger = m_logger;
    }
    ~LogCapture() {
        g_QZStdLogger = m_saved;
        m_logger->removeAllAppenders();
    }

  private:
    log4cxx::LoggerPtr m_saved;
    log4cxx::LoggerPtr m_logger;
};

struct OrderRuleCase {
    const char* remark;
    std::function<void(kvi::COrdinaryOrder&)> change;
    const char* refusal;
    const char* csvText;
};

TEST(OrderValidateThroughOrder, RefusedOrdersAreAnsweredAndLoggedButNeverSent) {
    const std::vector<OrderRuleCase> cases = {
        {"market", [](kvi::COrdinaryOrder& o) { market(o, "XX"); },
         "普通单下单失败，市场为非法值或者合约代码值为空",
         "  order(ordinaryOrder)  account: 880001,  market: XX,  instrument: 600000,  "
         "volume:100,  price:10.5,  operationType:18,  priceType:11,  portfolioID:-1"},
        {"volume", [](kvi::COrdinaryOrder& o) { o.m_nVolume = 0; },
         "普通单下单失败，委托数量不符合交易单位",
         "  order(ordinaryOrder)  account: 880001,  market: SH,  instrument: 600000,  "
         "volume:0,  price:10.5,  operationType:18,  priceType:11,  portfolioID:-1"},
        {"price", [](kvi::COrdinaryOrder& o) { o.m_dPrice = 0.0; },
         "普通单下单失败，报单价格类型为指令价时，m_dPrice不可为0或者无效值",
         "  order(ordinaryOrder)  account: 880001,  market: SH,  instrument: 600000,  "
         "volume:100,  price:0,  operationType:18,  priceType:11,  portfolioID:-1"},
    };
    const std::string dir = testsupport::makeTempDir("order_validate_log");
    ASSERT_FALSE(dir.empty());
    const std::string logFile = dir + "/api.log";
    OrderHost host;
    {
        // Declared first, so the process's logger is put back only after the session's
        // threads, which read it, have ended.
        std::unique_ptr<LogCapture> capture;
        testsupport::ApiSession session(&host);
        ASSERT_TRUE(session.start()) << session.why();
        // After start-up, which sets the process's logger.
        capture.reset(new LogCapture(logFile));
        ASSERT_EQ(session.login().errorID(), 0);
        for (size_t i = 0; i < cases.size(); ++i) {
            kvi::COrdinaryOrder order = passingOrder();
            std::strcpy(order.m_strAccountID, "880001");
            std::strcpy(order.m_strCmdRemark, cases[i].remark);
            cases[i].change(order);
            session.api().order(&order, static_cast<int>(i) + 1, "");
        }
        ASSERT_TRUE(testsupport::waitFor([&] { return host.copy().size() == cases.size(); }));
        const std::string csvPath = kvi::CsvOrderLog::instance().path();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return linesOf(csvPath, "  order(ordinaryOrder)").size() >= cases.size(); }));
        const std::vector<std::string> csv = linesOf(csvPath, "  order(ordinaryOrder)");
        ASSERT_EQ(csv.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(host.copy()[i], std::to_string(i + 1) + " -1 " + cases[i].remark +
                                          " 200006 " + cases[i].refusal);
            EXPECT_EQ(csv[i], cases[i].csvText) << cases[i].remark;
        }
        EXPECT_EQ(session.server().requestCount("createCommand"), 0);
    }
    // One refusal line per order. Its Chinese text is not compared: the log writes it through
    // the process's C locale, which other threads of the library switch to the environment's
    // at moments of their own, and before that it comes out as '?'.
    EXPECT_EQ(linesOf(logFile, "createCommand ordinaryOrder error. errorMsg: ").size(),
              cases.size());
    EXPECT_EQ(linesOf(logFile, "[COrdinaryOrder] orderInfo").size(), cases.size());
    EXPECT_TRUE(linesOf(logFile, "[COrdinaryOrder] nRequestId").empty());  // no request line
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
