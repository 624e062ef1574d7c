#include "utils/StockType.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/Singleton.h"
#include "utils/StockTypeCache.h"
#include "utils/StockTypeCenter.h"
#include "utils/commonFunc.h"

namespace {

qzservice::StockTypeCenter* center() {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance();
}

// Each test starts from fresh process-wide objects: no configuration, empty cache.
class StockTypeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        utils::CSingletonT<qzservice::StockTypeCenter>::release();
        utils::CSingletonT<qzservice::StockTypeCacheCenter>::release();
        center()->setFatalPause(0);
    }
    void TearDown() override {
        utils::CSingletonT<qzservice::StockTypeCenter>::release();
        utils::CSingletonT<qzservice::StockTypeCacheCenter>::release();
    }
};

struct MarketRow {
    const char* text;
    int value;
    const char* name;
};

// The market table: text, number, display name ("" where it has none).
const MarketRow kMarkets[] = {
    {"SH", 0, "上证所"},
    {"SZ", 1, "深交所"},
    {"IF", 2, "中金所"},
    {"SF", 3, "上期所"},
    {"DF", 4, "大商所"},
    {"ZF", 5, "郑商所"},
    {"GF", 6, "广期所"},
    {"SHO", 8, "上证股票期权"},
    {"HGT", 9, "沪港通"},
    {"NEEQ", 10, "全国股转"},
    {"SHGE", 11, "上海黄金交易所"},
    {"SGT", 12, "深港通"},
    {"IFO", 13, "中金所"},
    {"SFO", 14, "上期所"},
    {"DFO", 15, "大商所"},
    {"ZFO", 16, "郑商所"},
    {"GFO", 18, "广期所"},
    {"SOTC", 19, "场外市场"},
    {"HK", 20, "港交所"},
    {"FU", 22, ""},
    {"OF", 23, ""},
    {"XX", 24, ""},
    {"YHJ", 25, ""},
    {"CFFEX", 26, "中金所"},
    {"SHFE", 27, "上期所"},
    {"DCE", 28, "大商所"},
    {"CZCE", 29, "郑商所"},
    {"INE", 30, "能源中心"},
    {"GFEX", 31, "广期所"},
    {"WP", 33, ""},
    {"HKIF", 34, "香港交易所"},
    {"LME", 35, "伦敦金属交易所"},
    {"NYMEX", 36, "纽约商业交易所"},
    {"CBOT", 37, "芝加哥期货交易所"},
    {"NYBOT", 38, "纽约期货交易所"},
    {"TOCOM", 39, "东京工业品交易所"},
    {"MYX", 40, "马来西亚交易所"},
    {"IPE", 42, "伦敦国际石油交易所"},
    {"SGX", 43, "新加坡交易所"},
    {"COMEX", 44, ""},
    {"YSWP", 45, ""},
    {"CME", 46, ""},
    {"ASX", 47, "澳大利亚交易所"},
    {"DGCX", 48, "迪拜黄金与商品交易所"},
    {"EUREX", 49, "欧洲期权与期货交易所"},
    {"EURONEXT", 50, "EURONEXT"},
    {"HKFE", 51, "HKFE"},
    {"HKMEX", 52, "HKMEX"},
    {"KCBT", 53, "KCBT"},
    {"KRX", 54, "KRX"},
    {"LIFFE", 55, "伦敦金融期货交易所"},
    {"LIFFE-US", 56, "伦敦金融期货交易所"},
    {"MDEX", 57, "MDEX"},
    {"MGEX", 58, "明尼阿波利斯谷交易所"},
    {"MX", 59, "蒙特利尔交易所"},
    {"NYBOT-OS", 60, "纽约期货交易所"},
    {"OSE", 61, "大阪证券交易所"},
    {"OSE-OS", 62, "大阪证券交易所"},
    {"SGX-A", 63, "新加坡交易所"},
    {"SGX-B", 64, "新加坡交易所"},
    {"TSE", 65, "东京证券交易所"},
    {"WCE", 66, "加拿大期货交易所"},
    {"GLOBEX", 67, "芝加哥期货交易所"},
    {"NYSE", 68, "纽交所"},
    {"NASDAQ", 69, "纳斯达克"},
    {"BANK", 70, "银行间市场"},
    {"SZO", 71, "深圳股票期权"},
    {"SHFI", 72, ""},
    {"BJ", 74, "北交所"},
    {"BAN", 84, ""},
    {"Huobi", 85, ""},
    {"OKX", 86, ""},
};

TEST_F(StockTypeTest, EveryMarketTextMapsToItsValueAndName) {
    for (const MarketRow& row : kMarkets) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.value, center()->getMarketEnumFromString(row.text));
        EXPECT_EQ(row.name, getMarketName(row.text));
    }
    EXPECT_EQ(72u, sizeof(kMarkets) / sizeof(kMarkets[0]));
}

TEST_F(StockTypeTest, LookupIsExact) {
    const char* const absent[] = {"",      "sh",  "Sh",  "HUOBI", "huobi", "SSE", "SZSE",
                                  "CFETS", "SH ", " SH", "SGE",   "OTC",   "NYB", "ICE"};
    for (const char* text : absent) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MARKET_UNKNOWN, center()->getMarketEnumFromString(text));
        EXPECT_EQ("", getMarketName(text));
    }
    EXPECT_EQ(std::string("SH\0", 3).size(), 3u);
    EXPECT_EQ(MARKET_UNKNOWN, center()->getMarketEnumFromString(std::string("SH\0", 3)));
}

TEST_F(StockTypeTest, ValuesWithoutText) {
    std::set<int> values;
    for (const MarketRow& row : kMarkets) {
        values.insert(row.value);
    }
    for (int value : {7, 17, 21, 32, 41, 73, 75, 76, 83}) {
        EXPECT_EQ(0u, values.count(value)) << value;
    }
    EXPECT_EQ(MARKET_WP, center()->getMarketEnumFromString("WP"));
    EXPECT_EQ(MARKET_CME, center()->getMarketEnumFromString("CME"));
}

TEST_F(StockTypeTest, DisplayNamesOfSharedExchanges) {
    EXPECT_EQ("上期所", getMarketName("SHFE"));
    EXPECT_EQ("上期所", getMarketName("SF"));
    EXPECT_EQ("能源中心", getMarketName("INE"));
    EXPECT_EQ("芝加哥期货交易所", getMarketName("GLOBEX"));
    EXPECT_EQ(getMarketName("CBOT"), getMarketName("GLOBEX"));
    for (const char* text : {"CME", "WP", "COMEX", "SHFI", "FU", "OKX", "Huobi", "BAN"}) {
        EXPECT_EQ("", getMarketName(text)) << text;
    }
}

// ---- market predicates ----

using TextFn = bool (*)(const std::string&);
using HashFn = bool (*)(const unsigned long long&);
using EnumFn = bool (*)(MarketEnum);

struct PredicateRow {
    const char* name;
    TextFn text;
    HashFn hash;   // nullptr: no hash form
    EnumFn value;  // nullptr: no enumeration form
    std::vector<std::string> texts;
    std::vector<int> values;
};

#define KV_FORMS(fn)                                               \
#fn, [](const std::string&                                     \
                m) { return fn(m); }, [](const unsigned long long& \
                                             h) { return fn(h); }, \
                                                                [](MarketEnum v) { return fn(v); }
#define KV_FORMS_NO_ENUM(fn)                                                      \
#fn, [](const std::string& m) { return fn(m); }, [](const unsigned long long& \
                                                            h) { return fn(h); }, nullptr

const std::vector<PredicateRow>& predicateRows() {
    static const std::vector<PredicateRow> rows = {
        {KV_FORMS(isShanghaiMarket), {"SH"}, {0}},
        {KV_FORMS(isShenzhenMarket), {"SZ"}, {1}},
        {KV_FORMS(isBJMarket), {"BJ"}, {74, 75}},
        {KV_FORMS(isStockMarket), {"SH", "SZ", "BJ", "SSE", "SZSE"}, {0, 1, 74, 75}},
        {KV_FORMS(isZhongjinFuture), {"IF", "CFFEX"}, {2}},
        {KV_FORMS(isShanghaiFuture), {"SF", "SHFE"}, {3}},
        {KV_FORMS(isDalianFuture), {"DF", "DCE"}, {4}},
        {KV_FORMS(isZhengzhouFuture), {"ZF", "CZCE"}, {5}},
        {KV_FORMS(isGuangzhouFuture), {"GF", "GFEX"}, {6}},
        {KV_FORMS(isIntlEnergyFuture), {"INE"}, {7}},
        {KV_FORMS(isYuanYouFuture), {"INE"}, {7}},
        {KV_FORMS(isCommodityFuture),
         {"DF", "DCE", "ZF", "CZCE", "SF", "SHFE", "GF", "GFEX"},
         {3, 4, 5, 6}},
        {KV_FORMS(isFutureMarket),
         {"DF", "DCE", "ZF", "CZCE", "SF", "SHFE", "GF", "GFEX", "IF", "CFFEX", "INE"},
         {2, 3, 4, 5, 6, 7}},
        {KV_FORMS(isStockOptionMarket), {"SHO", "SZO"}, {8, 71}},
        {KV_FORMS(isShanghaiStockOption), {"SHO"}, {8}},
        {KV_FORMS(isShenzhenStockOption), {"SZO"}, {71}},
        {KV_FORMS(isNew3BoardMarket), {"NEEQ"}, {10}},
        {KV_FORMS(isHGTMarket), {"HGT", "SSEHKEX"}, {9}},
        {KV_FORMS(isSGTMarket), {"SGT", "SZSEHKEX"}, {12}},
        {KV_FORMS(isGoldMarket), {"SHGE", "SGE"}, {11}},
        {KV_FORMS(isDigicoinMarket), {"BAN", "Huobi", "OKX"}, {84, 85, 86}},
        {KV_FORMS_NO_ENUM(isOpenFund), {"OF"}, {}},
        {KV_FORMS_NO_ENUM(isBankMarket), {"BANK", "YHJ", "CFETS"}, {}},
        {KV_FORMS_NO_ENUM(isOtcMarket), {"OTC"}, {}},
        {KV_FORMS_NO_ENUM(isSEHKMarket), {"SEHK"}, {}},
        {KV_FORMS_NO_ENUM(isShFiMarket), {"SHFI"}, {}},
        {KV_FORMS_NO_ENUM(isSotcMarket), {"SOTC"}, {}},
        {KV_FORMS_NO_ENUM(isHKMarket), {"HK"}, {}},
        {KV_FORMS_NO_ENUM(isForeignFuture), {"WP"}, {}},
        {"isIBStockMarket",
         [](const std::string& m) { return isIBStockMarket(m); },
         nullptr,
         nullptr,
         {"NASDAQ", "NYSE"},
         {}},
        {"isIBFutureMarket",
         [](const std::string& m) { return isIBFutureMarket(m); },
         nullptr,
         nullptr,
         {"SGX", "GLOBEX"},
         {}},
        {"isForeignMarket",
         [](const std::string& m) { return isForeignMarket(m); },
         nullptr,
         nullptr,
         {"WP",       "HKIF",  "LME",    "NYMEX", "CBOT",     "NYBOT", "TOCOM",    "MYX",
          "IPE",      "COMEX", "YSWP",   "ASX",   "DGCX",     "EUREX", "EURONEXT", "HKFE",
          "HKMEX",    "KCBT",  "KRX",    "LIFFE", "LIFFE-US", "MDEX",  "MGEX",     "MX",
          "NYBOT-OS", "OSE",   "OSE-OS", "SGX-A", "SGX-B",    "TSE",   "WCE"},
         {}},
        {"isForeignIBMarket",
         [](const std::string& m) { return isForeignIBMarket(m); },
         nullptr,
         nullptr,
         {"WP", "SGX", "GLOBEX", "NYSE", "NASDAQ"},
         {}},
        {"isAbroadFutureMarket",
         [](const std::string& m) { return isAbroadFutureMarket(m); },
         nullptr,
         nullptr,
         {"OSE", "LPPM", "CBF", "LBMA", "NYB", "EUREX", "COMEX", "CME", "ICE", "CBOT", "SGX", "LME",
          "NYMEX", "MX", "LIFFE", "ASX", "HKFE"},
         {}},
    };
    return rows;
}

// Every text of the table, the texts that only predicates know, their lower-case
// forms and a few strangers.
std::vector<std::string> probeTexts() {
    std::vector<std::string> texts;
    for (const MarketRow& row : kMarkets) {
        texts.push_back(row.text);
    }
    for (const char* t : {"SSE", "SZSE", "SSEHKEX", "SZSEHKEX", "SGE", "CFETS", "OTC", "SEHK",
                          "LPPM", "CBF", "LBMA", "NYB", "ICE", "", " ", "S", "SHH", "XSHG"}) {
        texts.push_back(t);
    }
    const size_t n = texts.size();
    for (size_t i = 0; i < n; ++i) {
        std::string lower = texts[i];
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower != texts[i]) {
            texts.push_back(lower);
        }
    }
    return texts;
}

TEST_F(StockTypeTest, TextFormsAcceptExactlyTheirTexts) {
    const std::vector<std::string> texts = probeTexts();
    for (const PredicateRow& row : predicateRows()) {
        const std::set<std::string> accepted(row.texts.begin(), row.texts.end());
        for (const std::string& text : texts) {
            EXPECT_EQ(accepted.count(text) != 0, row.text(text))
                << row.name << "(\"" << text << "\")";
        }
    }
}

TEST_F(StockTypeTest, HashFormsAcceptTheHashesOfTheirTexts) {
    EXPECT_EQ(0xebf49dcc0fbe9058ULL, utils::hash("SH"));
    EXPECT_EQ(0x634c8367e76bed2bULL, utils::hash("SZ"));
    const std::vector<std::string> texts = probeTexts();
    for (const PredicateRow& row : predicateRows()) {
        if (!row.hash) {
            continue;
        }
        const std::set<std::string> accepted(row.texts.begin(), row.texts.end());
        for (const std::string& text : texts) {
            const unsigned long long h = utils::hash(text);
            EXPECT_EQ(accepted.count(text) != 0, row.hash(h))
                << row.name << "(hash \"" << text << "\")";
        }
        EXPECT_FALSE(row.hash(0ULL)) << row.name;
    }
}

TEST_F(StockTypeTest, EnumerationFormsAcceptTheirValues) {
    for (const PredicateRow& row : predicateRows()) {
        if (!row.value) {
            continue;
        }
        const std::set<int> accepted(row.values.begin(), row.values.end());
        for (int v = -2; v <= 90; ++v) {
            EXPECT_EQ(accepted.count(v) != 0, row.value(static_cast<MarketEnum>(v)))
                << row.name << "(" << v << ")";
        }
    }
}

TEST_F(StockTypeTest, EnumerationFormsKnowOnlyShortCodes) {
    EXPECT_TRUE(isFutureMarket("SHFE"));
    EXPECT_FALSE(isFutureMarket(MARKET_SHFE));
    EXPECT_FALSE(isShanghaiFuture(MARKET_SHFE));
    EXPECT_FALSE(isFutureMarket("IFO"));
    EXPECT_FALSE(isFutureMarket("SHO"));
    EXPECT_FALSE(isFutureMarket("WP"));
}

TEST_F(StockTypeTest, FutureOptionMarket) {
    // The enumeration form holds for every value; callers rely on it.
    for (int v = -1; v <= 90; ++v) {
        EXPECT_TRUE(isFutureOptionMarket(static_cast<MarketEnum>(v))) << v;
    }
    EXPECT_FALSE(isFutureOptionMarket("SFO"));
    EXPECT_TRUE(isFutureOptionMarket("SHFE"));
    EXPECT_TRUE(isFutureOptionMarket(utils::hash("INE")));
    EXPECT_FALSE(isFutureOptionMarket(utils::hash("ine")));
}

TEST_F(StockTypeTest, AbroadMarketsFromConfiguration) {
    EXPECT_FALSE(isAbroadFutureMarket("KRX"));
    EXPECT_FALSE(isAbroadFutureMarket("NYBOT"));
    EXPECT_FALSE(isAbroadFutureMarket("HKIF"));
    center()->init("[abroadMarkets]\nm1=krx,Tocom\nm2=,A,\n");
    EXPECT_TRUE(isAbroadFutureMarket("KRX"));
    EXPECT_TRUE(isAbroadFutureMarket("TOCOM"));
    EXPECT_TRUE(isAbroadFutureMarket("A"));
    EXPECT_FALSE(isAbroadFutureMarket("krx"));
    // Empty pieces of the list name no market.
    EXPECT_FALSE(isAbroadFutureMarket(""));
}

// ---- security-type predicates ----

using CodeFn = bool (*)(const std::string&);
using MarketCodeFn = bool (*)(const std::string&, const std::string&);

struct TypedRow {
    const char* name;
    int codeId;              // id of the code-only form, 0 when it has none
    const char* codeMarket;  // the market that form asks
    CodeFn code;
    int marketId;  // id of the market-and-code form, 0 when it has none
    MarketCodeFn market;
};

const TypedRow kTypedRows[] = {
    {"isShanghaiStockA", 101, "SH", [](const std::string& c) { return isShanghaiStockA(c); }, 101,
     [](const std::string& m, const std::string& c) { return isShanghaiStockA(m, c); }},
    {"isShanghaiStockB", 102, "SH", [](const std::string& c) { return isShanghaiStockB(c); }, 102,
     [](const std::string& m, const std::string& c) { return isShanghaiStockB(m, c); }},
    {"isShanghaiFund", 103, "SH", [](const std::string& c) { return isShanghaiFund(c); }, 103,
     [](const std::string& m, const std::string& c) { return isShanghaiFund(m, c); }},
    {"isShanghaiIndex", 104, "SH", [](const std::string& c) { return isShanghaiIndex(c); }, 104,
     [](const std::string& m, const std::string& c) { return isShanghaiIndex(m, c); }},
    {"isShanghaiETF", 105, "SH", [](const std::string& c) { return isShanghaiETF(c); }, 105,
     [](const std::string& m, const std::string& c) { return isShanghaiETF(m, c); }},
    {"isShanghaiWarrant", 106, "SH", [](const std::string& c) { return isShanghaiWarrant(c); }, 106,
     [](const std::string& m, const std::string& c) { return isShanghaiWarrant(m, c); }},
    {"isShanghaiSubscribe", 107, "SH", [](const std::string& c) { return isShanghaiSubscribe(c); },
     100025, [](const std::string& m, const std::string& c) { return isShanghaiSubscribe(m, c); }},
    {"isShanghaiExchangeableLoan", 108, "SH",
     [](const std::string& c) { return isShanghaiExchangeableLoan(c); }, 108,
     [](const std::string& m, const std::string& c) { return isShanghaiExchangeableLoan(m, c); }},
    {"isShanghaiExchangeableLoanPledge", 109, "SH",
     [](const std::string& c) { return isShanghaiExchangeableLoanPledge(c); }, 109,
     [](const std::string& m, const std::string& c) {
         return isShanghaiExchangeableLoanPledge(m, c);
     }},
    {"isShanghaiExchangeableLoanSwap", 110, "SH",
     [](const std::string& c) { return isShanghaiExchangeableLoanSwap(c); }, 110,
     [](const std::string& m, const std::string& c) {
         return isShanghaiExchangeableLoanSwap(m, c);
     }},
    {"isShanghaiPrivatelyLoanTransfer", 111, "SH",
     [](const std::string& c) { return isShanghaiPrivatelyLoanTransfer(c); }, 111,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPrivatelyLoanTransfer(m, c);
     }},
    {"isShanghaiShorttermCorporateLoanTransfer", 112, "SH",
     [](const std::string& c) { return isShanghaiShorttermCorporateLoanTransfer(c); }, 112,
     [](const std::string& m, const std::string& c) {
         return isShanghaiShorttermCorporateLoanTransfer(m, c);
     }},
    {"isShanghaiABS", 0, "", nullptr, 113,
     [](const std::string& m, const std::string& c) { return isShanghaiABS(m, c); }},
    {"isShanghaiCorporateLoanPledge", 114, "SH",
     [](const std::string& c) { return isShanghaiCorporateLoanPledge(c); }, 114,
     [](const std::string& m, const std::string& c) {
         return isShanghaiCorporateLoanPledge(m, c);
     }},
    {"isShanghaiCorporateBond", 115, "SH",
     [](const std::string& c) { return isShanghaiCorporateBond(c); }, 115,
     [](const std::string& m, const std::string& c) { return isShanghaiCorporateBond(m, c); }},
    {"isShanghaiPublicPreferredShares", 0, "", nullptr, 116,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicPreferredShares(m, c);
     }},
    {"isShanghaiNonPublicPreferredSharesTransfer", 0, "", nullptr, 117,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonPublicPreferredSharesTransfer(m, c);
     }},
    {"isShanghaiPublicPreferredSharesSubscribe", 0, "", nullptr, 118,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicPreferredSharesSubscribe(m, c);
     }},
    {"isShanghaiPublicPreferredSharesPlacements", 0, "", nullptr, 119,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicPreferredSharesPlacements(m, c);
     }},
    {"isShanghaiPublicPreferredSharesSubscribePrice", 0, "", nullptr, 120,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicPreferredSharesSubscribePrice(m, c);
     }},
    {"isShanghaiPublicPreferredSharesSubscribeDistribution", 0, "", nullptr, 121,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicPreferredSharesSubscribeDistribution(m, c);
     }},
    {"isShanghaiGovernmentLoanRepurchaseTrusteeShip", 122, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanRepurchaseTrusteeShip(c); }, 122,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanRepurchaseTrusteeShip(m, c);
     }},
    {"isShanghaiGovernmentLoanRepurchaseEnterprise", 123, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanRepurchaseEnterprise(c); }, 123,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanRepurchaseEnterprise(m, c);
     }},
    {"isLoanRepurchaseBuyout", 0, "", nullptr, 124,
     [](const std::string& m, const std::string& c) { return isLoanRepurchaseBuyout(m, c); }},
    {"isShanghaiGovernmentLoanRepurchaseBuyout", 124, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanRepurchaseBuyout(c); }, 124,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanRepurchaseBuyout(m, c);
     }},
    {"isShanghaiGovernmentLoanRepurchaseImpawn", 125, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanRepurchaseImpawn(c); }, 125,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanRepurchaseImpawn(m, c);
     }},
    {"isShanghaiGovernmentLoanRepurchase", 126, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanRepurchase(c); }, 0, nullptr},
    {"isShanghaiGovernmentLoanInterestBearing", 127, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanInterestBearing(c); }, 127,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanInterestBearing(m, c);
     }},
    {"isShanghaiFinancialBonds", 128, "SH",
     [](const std::string& c) { return isShanghaiFinancialBonds(c); }, 0, nullptr},
    {"isShanghaiGovernmentLoanDiscount", 129, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanDiscount(c); }, 129,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanDiscount(m, c);
     }},
    {"isShanghaiCentralGovernmentLoan", 130, "SH",
     [](const std::string& c) { return isShanghaiCentralGovernmentLoan(c); }, 130,
     [](const std::string& m, const std::string& c) {
         return isShanghaiCentralGovernmentLoan(m, c);
     }},
    {"isShanghaiSeperationBond", 131, "SH",
     [](const std::string& c) { return isShanghaiSeperationBond(c); }, 149,
     [](const std::string& m, const std::string& c) { return isShanghaiSeperationBond(m, c); }},
    {"isShanghaiAssetSecuritization", 132, "SH",
     [](const std::string& c) { return isShanghaiAssetSecuritization(c); }, 132,
     [](const std::string& m, const std::string& c) {
         return isShanghaiAssetSecuritization(m, c);
     }},
    {"isShanghaiCreditAssetSupported", 133, "SH",
     [](const std::string& c) { return isShanghaiCreditAssetSupported(c); }, 0, nullptr},
    {"isShanghaiEnterpriseBond", 134, "SH",
     [](const std::string& c) { return isShanghaiEnterpriseBond(c); }, 134,
     [](const std::string& m, const std::string& c) { return isShanghaiEnterpriseBond(m, c); }},
    {"isShanghaiConvertibleBond", 135, "SH",
     [](const std::string& c) { return isShanghaiConvertibleBond(c); }, 135,
     [](const std::string& m, const std::string& c) { return isShanghaiConvertibleBond(m, c); }},
    {"isShanghaiLocalGovernmentLoan", 136, "SH",
     [](const std::string& c) { return isShanghaiLocalGovernmentLoan(c); }, 136,
     [](const std::string& m, const std::string& c) {
         return isShanghaiLocalGovernmentLoan(m, c);
     }},
    {"isShanghaiGovernmentLoan", 137, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoan(c); }, 137,
     [](const std::string& m, const std::string& c) { return isShanghaiGovernmentLoan(m, c); }},
    {"isShanghaiConvertiblePrivateBond", 138, "SH",
     [](const std::string& c) { return isShanghaiConvertiblePrivateBond(c); }, 138,
     [](const std::string& m, const std::string& c) {
         return isShanghaiConvertiblePrivateBond(m, c);
     }},
    {"isShanghaiStandardBond", 139, "SH",
     [](const std::string& c) { return isShanghaiStandardBond(c); }, 139,
     [](const std::string& m, const std::string& c) { return isShanghaiStandardBond(m, c); }},
    {"isShanghaiClosedEndedFunds", 140, "SH",
     [](const std::string& c) { return isShanghaiClosedEndedFunds(c); }, 140,
     [](const std::string& m, const std::string& c) { return isShanghaiClosedEndedFunds(m, c); }},
    {"isShanghaiPolicyJRZ", 141, "SH", [](const std::string& c) { return isShanghaiPolicyJRZ(c); },
     0, nullptr},
    {"isShanghaiPledge", 0, "", nullptr, 142,
     [](const std::string& m, const std::string& c) { return isShanghaiPledge(m, c); }},
    {"isShanghaiOldGovernmentLoan", 143, "SH",
     [](const std::string& c) { return isShanghaiOldGovernmentLoan(c); }, 0, nullptr},
    {"isShanghaiGovernmentLoanDiscountRepurchase", 144, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanDiscountRepurchase(c); }, 144,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanDiscountRepurchase(m, c);
     }},
    {"isShanghaiCorporateBondRepurchase", 145, "SH",
     [](const std::string& c) { return isShanghaiCorporateBondRepurchase(c); }, 145,
     [](const std::string& m, const std::string& c) {
         return isShanghaiCorporateBondRepurchase(m, c);
     }},
    {"isShanghaiGovernmentLoanDistributeSale", 146, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanDistributeSale(c); }, 146,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanDistributeSale(m, c);
     }},
    {"isShanghaiLocalGovernmentLoanRepurchase", 147, "SH",
     [](const std::string& c) { return isShanghaiLocalGovernmentLoanRepurchase(c); }, 147,
     [](const std::string& m, const std::string& c) {
         return isShanghaiLocalGovernmentLoanRepurchase(m, c);
     }},
    {"isShanghaiLocalGovernmentLoanDistributeSale", 148, "SH",
     [](const std::string& c) { return isShanghaiLocalGovernmentLoanDistributeSale(c); }, 148,
     [](const std::string& m, const std::string& c) {
         return isShanghaiLocalGovernmentLoanDistributeSale(m, c);
     }},
    {"isShanghaiSeperationBondRepurchase", 149, "SH",
     [](const std::string& c) { return isShanghaiSeperationBondRepurchase(c); }, 149,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSeperationBondRepurchase(m, c);
     }},
    {"isShanghaiBondOfferRepurchase", 150, "SH",
     [](const std::string& c) { return isShanghaiBondOfferRepurchase(c); }, 150,
     [](const std::string& m, const std::string& c) {
         return isShanghaiBondOfferRepurchase(m, c);
     }},
    {"isShanghaiQuotationRepurchase", 0, "", nullptr, 150,
     [](const std::string& m, const std::string& c) {
         return isShanghaiQuotationRepurchase(m, c);
     }},
    {"isShanghaiMSPrivatePlacementBond", 151, "SH",
     [](const std::string& c) { return isShanghaiMSPrivatePlacementBond(c); }, 151,
     [](const std::string& m, const std::string& c) {
         return isShanghaiMSPrivatePlacementBond(m, c);
     }},
    {"isShanghaiCrossBorderETF", 152, "SH",
     [](const std::string& c) { return isShanghaiCrossBorderETF(c); }, 152,
     [](const std::string& m, const std::string& c) { return isShanghaiCrossBorderETF(m, c); }},
    {"isShanghaiCrossBorderLOF", 0, "", nullptr, 153,
     [](const std::string& m, const std::string& c) { return isShanghaiCrossBorderLOF(m, c); }},
    {"isShanghaiInnovationClosedEndedFunds", 154, "SH",
     [](const std::string& c) { return isShanghaiInnovationClosedEndedFunds(c); }, 154,
     [](const std::string& m, const std::string& c) {
         return isShanghaiInnovationClosedEndedFunds(m, c);
     }},
    {"isFixedIncomeETF", 0, "", nullptr, 155,
     [](const std::string& m, const std::string& c) { return isFixedIncomeETF(m, c); }},
    {"isShanghaiFixedIncomeETF", 155, "SH",
     [](const std::string& c) { return isShanghaiFixedIncomeETF(c); }, 0, nullptr},
    {"isRealTimeMonetaryFund", 0, "", nullptr, 157,
     [](const std::string& m, const std::string& c) { return isRealTimeMonetaryFund(m, c); }},
    {"isShanghaiStockIPO", 159, "SH", [](const std::string& c) { return isShanghaiStockIPO(c); },
     159, [](const std::string& m, const std::string& c) { return isShanghaiStockIPO(m, c); }},
    {"isShanghaiLoanIPO", 0, "", nullptr, 160,
     [](const std::string& m, const std::string& c) { return isShanghaiLoanIPO(m, c); }},
    {"isShanghaiFundIPO", 0, "", nullptr, 161,
     [](const std::string& m, const std::string& c) { return isShanghaiFundIPO(m, c); }},
    {"isShanghaiNewSharesDistribution", 162, "SH",
     [](const std::string& c) { return isShanghaiNewSharesDistribution(c); }, 162,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNewSharesDistribution(m, c);
     }},
    {"isShanghaiPlacingFirstDistribution", 163, "SH",
     [](const std::string& c) { return isShanghaiPlacingFirstDistribution(c); }, 163,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPlacingFirstDistribution(m, c);
     }},
    {"isShanghaiConvertibleBondDistribution", 164, "SH",
     [](const std::string& c) { return isShanghaiConvertibleBondDistribution(c); }, 164,
     [](const std::string& m, const std::string& c) {
         return isShanghaiConvertibleBondDistribution(m, c);
     }},
    {"isShanghaiSubscriptionPrice", 165, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionPrice(c); }, 165,
     [](const std::string& m, const std::string& c) { return isShanghaiSubscriptionPrice(m, c); }},
    {"isShanghaiBondsFunds", 166, "SH",
     [](const std::string& c) { return isShanghaiBondsFunds(c); }, 166,
     [](const std::string& m, const std::string& c) { return isShanghaiBondsFunds(m, c); }},
    {"isShanghaiSharesAllotmen", 167, "SH",
     [](const std::string& c) { return isShanghaiSharesAllotmen(c); }, 167,
     [](const std::string& m, const std::string& c) { return isShanghaiSharesAllotmen(m, c); }},
    {"isShanghaiSharesConvertibleBond", 168, "SH",
     [](const std::string& c) { return isShanghaiSharesConvertibleBond(c); }, 168,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSharesConvertibleBond(m, c);
     }},
    {"isShanghaiLOF", 169, "SH", [](const std::string& c) { return isShanghaiLOF(c); }, 169,
     [](const std::string& m, const std::string& c) { return isShanghaiLOF(m, c); }},
    {"isShanghaiGradedFund", 170, "SH",
     [](const std::string& c) { return isShanghaiGradedFund(c); }, 170,
     [](const std::string& m, const std::string& c) { return isShanghaiGradedFund(m, c); }},
    {"isShanghaiShxged", 171, "SH", [](const std::string& c) { return isShanghaiShxged(c); }, 0,
     nullptr},
    {"isShanghaiSEO", 172, "SH", [](const std::string& c) { return isShanghaiSEO(c); }, 172,
     [](const std::string& m, const std::string& c) { return isShanghaiSEO(m, c); }},
    {"isShanghaiPRCrossBorderETF", 173, "SH",
     [](const std::string& c) { return isShanghaiPRCrossBorderETF(c); }, 0, nullptr},
    {"isShanghaiLoanETF", 174, "SH", [](const std::string& c) { return isShanghaiLoanETF(c); }, 174,
     [](const std::string& m, const std::string& c) { return isShanghaiLoanETF(m, c); }},
    {"isShanghaiEnterpriseBondTransfer", 175, "SH",
     [](const std::string& c) { return isShanghaiEnterpriseBondTransfer(c); }, 175,
     [](const std::string& m, const std::string& c) {
         return isShanghaiEnterpriseBondTransfer(m, c);
     }},
    {"isShanghaiGradedSubFund", 185, "SH",
     [](const std::string& c) { return isShanghaiGradedSubFund(c); }, 185,
     [](const std::string& m, const std::string& c) { return isShanghaiGradedSubFund(m, c); }},
    {"isShanghaiAssetsSupportedSecurities", 186, "SH",
     [](const std::string& c) { return isShanghaiAssetsSupportedSecurities(c); }, 0, nullptr},
    {"isShanghaiLoanCbbScbIPO", 187, "SH",
     [](const std::string& c) { return isShanghaiLoanCbbScbIPO(c); }, 187,
     [](const std::string& m, const std::string& c) { return isShanghaiLoanCbbScbIPO(m, c); }},
    {"isShanghaiExchangeablBond", 188, "SH",
     [](const std::string& c) { return isShanghaiExchangeablBond(c); }, 0, nullptr},
    {"isShanghaiEnterproseSupportBond", 0, "", nullptr, 191,
     [](const std::string& m, const std::string& c) {
         return isShanghaiEnterproseSupportBond(m, c);
     }},
    {"isShanghaiInnovate", 192, "SH", [](const std::string& c) { return isShanghaiInnovate(c); },
     192, [](const std::string& m, const std::string& c) { return isShanghaiInnovate(m, c); }},
    {"isShanghaiInnovateDistribution", 193, "SH",
     [](const std::string& c) { return isShanghaiInnovateDistribution(c); }, 193,
     [](const std::string& m, const std::string& c) {
         return isShanghaiInnovateDistribution(m, c);
     }},
    {"isShanghaiInnovateSubscribe", 194, "SH",
     [](const std::string& c) { return isShanghaiInnovateSubscribe(c); }, 194,
     [](const std::string& m, const std::string& c) { return isShanghaiInnovateSubscribe(m, c); }},
    {"isShanghaiInnovateAllotmen", 195, "SH",
     [](const std::string& c) { return isShanghaiInnovateAllotmen(c); }, 195,
     [](const std::string& m, const std::string& c) { return isShanghaiInnovateAllotmen(m, c); }},
    {"isShanghaiCDR", 196, "SH", [](const std::string& c) { return isShanghaiCDR(c); }, 196,
     [](const std::string& m, const std::string& c) { return isShanghaiCDR(m, c); }},
    {"isShanghaiCDRDistribution", 197, "SH",
     [](const std::string& c) { return isShanghaiCDRDistribution(c); }, 197,
     [](const std::string& m, const std::string& c) { return isShanghaiCDRDistribution(m, c); }},
    {"isShanghaiCDRSubscribe", 198, "SH",
     [](const std::string& c) { return isShanghaiCDRSubscribe(c); }, 198,
     [](const std::string& m, const std::string& c) { return isShanghaiCDRSubscribe(m, c); }},
    {"isShanghaiCDRAllotmen", 199, "SH",
     [](const std::string& c) { return isShanghaiCDRAllotmen(c); }, 199,
     [](const std::string& m, const std::string& c) { return isShanghaiCDRAllotmen(m, c); }},
    {"isShanghaiLoanCrETF", 200, "SH", [](const std::string& c) { return isShanghaiLoanCrETF(c); },
     200, [](const std::string& m, const std::string& c) { return isShanghaiLoanCrETF(m, c); }},
    {"isQuotationRepurchaseDay1", 0, "", nullptr, 201,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay1(m, c); }},
    {"isQuotationRepurchaseDay7", 0, "", nullptr, 202,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay7(m, c); }},
    {"isQuotationRepurchaseDay14", 0, "", nullptr, 203,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay14(m, c); }},
    {"isQuotationRepurchaseDay28", 0, "", nullptr, 204,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay28(m, c); }},
    {"isQuotationRepurchaseDay42", 0, "", nullptr, 205,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay42(m, c); }},
    {"isQuotationRepurchaseDay63", 0, "", nullptr, 206,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay63(m, c); }},
    {"isQuotationRepurchaseDay91", 0, "", nullptr, 207,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay91(m, c); }},
    {"isQuotationRepurchaseDay119", 0, "", nullptr, 208,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay119(m, c); }},
    {"isQuotationRepurchaseDay154", 0, "", nullptr, 209,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay154(m, c); }},
    {"isQuotationRepurchaseDay182", 0, "", nullptr, 210,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay182(m, c); }},
    {"isQuotationRepurchaseDay273", 0, "", nullptr, 211,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay273(m, c); }},
    {"isShanghaiPublicLoanPledge", 212, "SH",
     [](const std::string& c) { return isShanghaiPublicLoanPledge(c); }, 212,
     [](const std::string& m, const std::string& c) { return isShanghaiPublicLoanPledge(m, c); }},
    {"isSHconvertableBondStock", 0, "", nullptr, 213,
     [](const std::string& m, const std::string& c) { return isSHconvertableBondStock(m, c); }},
    {"isShanghaiConvertibleBondStock", 213, "SH",
     [](const std::string& c) { return isShanghaiConvertibleBondStock(c); }, 213,
     [](const std::string& m, const std::string& c) {
         return isShanghaiConvertibleBondStock(m, c);
     }},
    {"isShanghaiBondResale", 214, "SH",
     [](const std::string& c) { return isShanghaiBondResale(c); }, 214,
     [](const std::string& m, const std::string& c) { return isShanghaiBondResale(m, c); }},
    {"isShanghaiBondProtocolRepurchase", 215, "SH",
     [](const std::string& c) { return isShanghaiBondProtocolRepurchase(c); }, 215,
     [](const std::string& m, const std::string& c) {
         return isShanghaiBondProtocolRepurchase(m, c);
     }},
    {"isShanghaiBondTripartiteRepurchase", 216, "SH",
     [](const std::string& c) { return isShanghaiBondTripartiteRepurchase(c); }, 216,
     [](const std::string& m, const std::string& c) {
         return isShanghaiBondTripartiteRepurchase(m, c);
     }},
    {"isShanghaiGovernmentLoanFutures", 217, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanFutures(c); }, 217,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanFutures(m, c);
     }},
    {"isShanghaiOpenGFLOF", 218, "SH", [](const std::string& c) { return isShanghaiOpenGFLOF(c); },
     218, [](const std::string& m, const std::string& c) { return isShanghaiOpenGFLOF(m, c); }},
    {"isShanghaiOpenEndFundSubscription", 219, "SH",
     [](const std::string& c) { return isShanghaiOpenEndFundSubscription(c); }, 219,
     [](const std::string& m, const std::string& c) {
         return isShanghaiOpenEndFundSubscription(m, c);
     }},
    {"isShanghaiOpenEndFundCrossMarket", 220, "SH",
     [](const std::string& c) { return isShanghaiOpenEndFundCrossMarket(c); }, 220,
     [](const std::string& m, const std::string& c) {
         return isShanghaiOpenEndFundCrossMarket(m, c);
     }},
    {"isShanghaiOpenEndFundDividend", 221, "SH",
     [](const std::string& c) { return isShanghaiOpenEndFundDividend(c); }, 221,
     [](const std::string& m, const std::string& c) {
         return isShanghaiOpenEndFundDividend(m, c);
     }},
    {"isShanghaiOpenEndFundConversion", 222, "SH",
     [](const std::string& c) { return isShanghaiOpenEndFundConversion(c); }, 222,
     [](const std::string& m, const std::string& c) {
         return isShanghaiOpenEndFundConversion(m, c);
     }},
    {"isShanghaiFundRaising", 223, "SH",
     [](const std::string& c) { return isShanghaiFundRaising(c); }, 223,
     [](const std::string& m, const std::string& c) { return isShanghaiFundRaising(m, c); }},
    {"isShanghaiTenderOffer", 224, "SH",
     [](const std::string& c) { return isShanghaiTenderOffer(c); }, 224,
     [](const std::string& m, const std::string& c) { return isShanghaiTenderOffer(m, c); }},
    {"isShanghaiOnlineVoting", 225, "SH",
     [](const std::string& c) { return isShanghaiOnlineVoting(c); }, 225,
     [](const std::string& m, const std::string& c) { return isShanghaiOnlineVoting(m, c); }},
    {"isShanghaiOnlineVotingB", 226, "SH",
     [](const std::string& c) { return isShanghaiOnlineVotingB(c); }, 226,
     [](const std::string& m, const std::string& c) { return isShanghaiOnlineVotingB(m, c); }},
    {"isShanghaiFundSubscription", 227, "SH",
     [](const std::string& c) { return isShanghaiFundSubscription(c); }, 227,
     [](const std::string& m, const std::string& c) { return isShanghaiFundSubscription(m, c); }},
    {"isShanghaiFundSubscriptionDistribution", 228, "SH",
     [](const std::string& c) { return isShanghaiFundSubscriptionDistribution(c); }, 228,
     [](const std::string& m, const std::string& c) {
         return isShanghaiFundSubscriptionDistribution(m, c);
     }},
    {"isShanghaiInterestRateGovernmentLoan", 229, "SH",
     [](const std::string& c) { return isShanghaiInterestRateGovernmentLoan(c); }, 229,
     [](const std::string& m, const std::string& c) {
         return isShanghaiInterestRateGovernmentLoan(m, c);
     }},
    {"isShanghaiPriceGovernmentLoan", 230, "SH",
     [](const std::string& c) { return isShanghaiPriceGovernmentLoan(c); }, 230,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPriceGovernmentLoan(m, c);
     }},
    {"isShanghaiPublicLoanDistributeSale", 231, "SH",
     [](const std::string& c) { return isShanghaiPublicLoanDistributeSale(c); }, 231,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicLoanDistributeSale(m, c);
     }},
    {"isShanghaiLoanIssuanceDistributeSale", 232, "SH",
     [](const std::string& c) { return isShanghaiLoanIssuanceDistributeSale(c); }, 232,
     [](const std::string& m, const std::string& c) {
         return isShanghaiLoanIssuanceDistributeSale(m, c);
     }},
    {"isShanghaiExchangeablBondDistribution", 233, "SH",
     [](const std::string& c) { return isShanghaiExchangeablBondDistribution(c); }, 233,
     [](const std::string& m, const std::string& c) {
         return isShanghaiExchangeablBondDistribution(m, c);
     }},
    {"isShanghaiDesignatedTransaction", 234, "SH",
     [](const std::string& c) { return isShanghaiDesignatedTransaction(c); }, 234,
     [](const std::string& m, const std::string& c) {
         return isShanghaiDesignatedTransaction(m, c);
     }},
    {"isShanghaiNonPublicConvertibleBondStock", 235, "SH",
     [](const std::string& c) { return isShanghaiNonPublicConvertibleBondStock(c); }, 235,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonPublicConvertibleBondStock(m, c);
     }},
    {"isShanghaiOnlineVotingPasswordServiceB", 236, "SH",
     [](const std::string& c) { return isShanghaiOnlineVotingPasswordServiceB(c); }, 236,
     [](const std::string& m, const std::string& c) {
         return isShanghaiOnlineVotingPasswordServiceB(m, c);
     }},
    {"isShanghaiGovernmentLoanPledge", 237, "SH",
     [](const std::string& c) { return isShanghaiGovernmentLoanPledge(c); }, 237,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentLoanPledge(m, c);
     }},
    {"isShanghaiCouponGovernmentLoanPledge", 238, "SH",
     [](const std::string& c) { return isShanghaiCouponGovernmentLoanPledge(c); }, 238,
     [](const std::string& m, const std::string& c) {
         return isShanghaiCouponGovernmentLoanPledge(m, c);
     }},
    {"isSHconvertableBondResale", 0, "", nullptr, 239,
     [](const std::string& m, const std::string& c) { return isSHconvertableBondResale(m, c); }},
    {"isShanghaiConvertibaleBondResale", 239, "SH",
     [](const std::string& c) { return isShanghaiConvertibaleBondResale(c); }, 239,
     [](const std::string& m, const std::string& c) {
         return isShanghaiConvertibaleBondResale(m, c);
     }},
    {"isShanghaiEnterpriseLoanPledge", 240, "SH",
     [](const std::string& c) { return isShanghaiEnterpriseLoanPledge(c); }, 240,
     [](const std::string& m, const std::string& c) {
         return isShanghaiEnterpriseLoanPledge(m, c);
     }},
    {"isShanghaiLowCorporateBond", 241, "SH",
     [](const std::string& c) { return isShanghaiLowCorporateBond(c); }, 241,
     [](const std::string& m, const std::string& c) { return isShanghaiLowCorporateBond(m, c); }},
    {"isShanghaiAssetBackedSecurities", 242, "SH",
     [](const std::string& c) { return isShanghaiAssetBackedSecurities(c); }, 242,
     [](const std::string& m, const std::string& c) {
         return isShanghaiAssetBackedSecurities(m, c);
     }},
    {"isShanghaiTransactionETF", 243, "SH",
     [](const std::string& c) { return isShanghaiTransactionETF(c); }, 243,
     [](const std::string& m, const std::string& c) { return isShanghaiTransactionETF(m, c); }},
    {"isShanghaiCrETF", 244, "SH", [](const std::string& c) { return isShanghaiCrETF(c); }, 244,
     [](const std::string& m, const std::string& c) { return isShanghaiCrETF(m, c); }},
    {"isShanghaiFundETF", 245, "SH", [](const std::string& c) { return isShanghaiFundETF(c); }, 245,
     [](const std::string& m, const std::string& c) { return isShanghaiFundETF(m, c); }},
    {"isShanghaiSubscriptionETF", 246, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETF(c); }, 246,
     [](const std::string& m, const std::string& c) { return isShanghaiSubscriptionETF(m, c); }},
    {"isShanghaiSubscriptionRepaymentETF", 247, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETF(c); }, 247,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETF(m, c);
     }},
    {"isShanghaiNonFundETF", 248, "SH",
     [](const std::string& c) { return isShanghaiNonFundETF(c); }, 248,
     [](const std::string& m, const std::string& c) { return isShanghaiNonFundETF(m, c); }},
    {"isShanghaiTransactionETFCrossMarket", 249, "SH",
     [](const std::string& c) { return isShanghaiTransactionETFCrossMarket(c); }, 249,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTransactionETFCrossMarket(m, c);
     }},
    {"isShanghaiCrETFCrossMarket", 250, "SH",
     [](const std::string& c) { return isShanghaiCrETFCrossMarket(c); }, 250,
     [](const std::string& m, const std::string& c) { return isShanghaiCrETFCrossMarket(m, c); }},
    {"isShanghaiCrossCityETF", 250, "SH",
     [](const std::string& c) { return isShanghaiCrossCityETF(c); }, 0, nullptr},
    {"isShanghaiFundETFCrossMarket", 251, "SH",
     [](const std::string& c) { return isShanghaiFundETFCrossMarket(c); }, 251,
     [](const std::string& m, const std::string& c) { return isShanghaiFundETFCrossMarket(m, c); }},
    {"isShanghaiSubscriptionETFCrossMarket", 252, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFCrossMarket(c); }, 252,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFCrossMarket(m, c);
     }},
    {"isShanghaiSubscriptionRepaymentETFCrossMarket", 253, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETFCrossMarket(c); }, 253,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETFCrossMarket(m, c);
     }},
    {"isShanghaiNonFundETFCrossMarket", 254, "SH",
     [](const std::string& c) { return isShanghaiNonFundETFCrossMarket(c); }, 254,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonFundETFCrossMarket(m, c);
     }},
    {"isShanghaiFundETFCrossBorder", 255, "SH",
     [](const std::string& c) { return isShanghaiFundETFCrossBorder(c); }, 255,
     [](const std::string& m, const std::string& c) { return isShanghaiFundETFCrossBorder(m, c); }},
    {"isShanghaiSubscriptionETFCrossBorder", 256, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFCrossBorder(c); }, 256,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFCrossBorder(m, c);
     }},
    {"isShanghaiSubscriptionRepaymentETFCrossBorder", 257, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETFCrossBorder(c); }, 257,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETFCrossBorder(m, c);
     }},
    {"isShanghaiNonFundETFCrossBorder", 258, "SH",
     [](const std::string& c) { return isShanghaiNonFundETFCrossBorder(c); }, 258,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonFundETFCrossBorder(m, c);
     }},
    {"isShanghaiTransactionETFLoan", 259, "SH",
     [](const std::string& c) { return isShanghaiTransactionETFLoan(c); }, 259,
     [](const std::string& m, const std::string& c) { return isShanghaiTransactionETFLoan(m, c); }},
    {"isShanghaiSubscriptionETFLoan", 260, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFLoan(c); }, 260,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFLoan(m, c);
     }},
    {"isShanghaiSubscriptionRepaymentETFLoan", 261, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETFLoan(c); }, 261,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETFLoan(m, c);
     }},
    {"isShanghaiNonFundETFLoan", 262, "SH",
     [](const std::string& c) { return isShanghaiNonFundETFLoan(c); }, 262,
     [](const std::string& m, const std::string& c) { return isShanghaiNonFundETFLoan(m, c); }},
    {"isShanghaiTransactionETFCrLoan", 263, "SH",
     [](const std::string& c) { return isShanghaiTransactionETFCrLoan(c); }, 263,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTransactionETFCrLoan(m, c);
     }},
    {"isShanghaiFundETFCrLoan", 264, "SH",
     [](const std::string& c) { return isShanghaiFundETFCrLoan(c); }, 264,
     [](const std::string& m, const std::string& c) { return isShanghaiFundETFCrLoan(m, c); }},
    {"isShanghaiSubscriptionETFCrLoan", 265, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFCrLoan(c); }, 265,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFCrLoan(m, c);
     }},
    {"isShanghaiSubscriptionRepaymentETFCrLoan", 266, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETFCrLoan(c); }, 266,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETFCrLoan(m, c);
     }},
    {"isShanghaiNonFundETFCrLoan", 267, "SH",
     [](const std::string& c) { return isShanghaiNonFundETFCrLoan(c); }, 267,
     [](const std::string& m, const std::string& c) { return isShanghaiNonFundETFCrLoan(m, c); }},
    {"isShanghaiTransactionETFMonetaryFund", 268, "SH",
     [](const std::string& c) { return isShanghaiTransactionETFMonetaryFund(c); }, 268,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTransactionETFMonetaryFund(m, c);
     }},
    {"isShanghaiSubscriptionETFMonetaryFund", 269, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFMonetaryFund(c); }, 269,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFMonetaryFund(m, c);
     }},
    {"isShanghaiSubscriptionRepaymentETFMonetaryFund", 270, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionRepaymentETFMonetaryFund(c); }, 270,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionRepaymentETFMonetaryFund(m, c);
     }},
    {"isShanghaiNonFundETFMonetaryFund", 271, "SH",
     [](const std::string& c) { return isShanghaiNonFundETFMonetaryFund(c); }, 271,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonFundETFMonetaryFund(m, c);
     }},
    {"isShanghaiSubscriptionETFGold", 272, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionETFGold(c); }, 272,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionETFGold(m, c);
     }},
    {"isShanghaiSubscriptionFundETFGold", 273, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionFundETFGold(c); }, 273,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionFundETFGold(m, c);
     }},
    {"isShanghaiCrFundETFGold", 274, "SH",
     [](const std::string& c) { return isShanghaiCrFundETFGold(c); }, 274,
     [](const std::string& m, const std::string& c) { return isShanghaiCrFundETFGold(m, c); }},
    {"isShanghaiMonetaryFundSubscription", 275, "SH",
     [](const std::string& c) { return isShanghaiMonetaryFundSubscription(c); }, 275,
     [](const std::string& m, const std::string& c) {
         return isShanghaiMonetaryFundSubscription(m, c);
     }},
    {"isShanghaiWarrantCreationCancel", 276, "SH",
     [](const std::string& c) { return isShanghaiWarrantCreationCancel(c); }, 276,
     [](const std::string& m, const std::string& c) {
         return isShanghaiWarrantCreationCancel(m, c);
     }},
    {"isShanghaiTechBoard", 277, "SH", [](const std::string& c) { return isShanghaiTechBoard(c); },
     277, [](const std::string& m, const std::string& c) { return isShanghaiTechBoard(m, c); }},
    {"isShanghaiSubscriptionTechBoard", 278, "SH",
     [](const std::string& c) { return isShanghaiSubscriptionTechBoard(c); }, 278,
     [](const std::string& m, const std::string& c) {
         return isShanghaiSubscriptionTechBoard(m, c);
     }},
    {"isSHPledgeRepurchaseDay1", 0, "", nullptr, 279,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay1(m, c); }},
    {"isSHPledgeRepurchaseDay7", 0, "", nullptr, 280,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay7(m, c); }},
    {"isSHPledgeRepurchaseDay14", 0, "", nullptr, 281,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay14(m, c); }},
    {"isSHPledgeRepurchaseDay21", 0, "", nullptr, 282,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay21(m, c); }},
    {"isSHPledgeRepurchaseDay30", 0, "", nullptr, 283,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay30(m, c); }},
    {"isSHPledgeRepurchaseDay90", 0, "", nullptr, 284,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay90(m, c); }},
    {"isSHPledgeRepurchaseDay180", 0, "", nullptr, 285,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay180(m, c); }},
    {"isSHPledgeRepurchaseDay270", 0, "", nullptr, 286,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay270(m, c); }},
    {"isSHPledgeRepurchaseDay365", 0, "", nullptr, 287,
     [](const std::string& m, const std::string& c) { return isSHPledgeRepurchaseDay365(m, c); }},
    {"isShanghaiTechBoardCDR", 288, "SH",
     [](const std::string& c) { return isShanghaiTechBoardCDR(c); }, 288,
     [](const std::string& m, const std::string& c) { return isShanghaiTechBoardCDR(m, c); }},
    {"isShanghaiTechBoardCDRDistribution", 289, "SH",
     [](const std::string& c) { return isShanghaiTechBoardCDRDistribution(c); }, 289,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTechBoardCDRDistribution(m, c);
     }},
    {"isShanghaiTechBoardCDRSubscribe", 290, "SH",
     [](const std::string& c) { return isShanghaiTechBoardCDRSubscribe(c); }, 290,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTechBoardCDRSubscribe(m, c);
     }},
    {"isShanghaiTechBoardCDRAllotmen", 291, "SH",
     [](const std::string& c) { return isShanghaiTechBoardCDRAllotmen(c); }, 291,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTechBoardCDRAllotmen(m, c);
     }},
    {"isQuotationRepurchaseDay21", 0, "", nullptr, 292,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay21(m, c); }},
    {"isQuotationRepurchaseDay35", 0, "", nullptr, 293,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay35(m, c); }},
    {"isQuotationRepurchaseDay210", 0, "", nullptr, 294,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay210(m, c); }},
    {"isQuotationRepurchaseDay245", 0, "", nullptr, 295,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay245(m, c); }},
    {"isQuotationRepurchaseDay301", 0, "", nullptr, 296,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay301(m, c); }},
    {"isQuotationRepurchaseDay357", 0, "", nullptr, 297,
     [](const std::string& m, const std::string& c) { return isQuotationRepurchaseDay357(m, c); }},
    {"isShanghaiNonPublicCorporateLoan", 298, "SH",
     [](const std::string& c) { return isShanghaiNonPublicCorporateLoan(c); }, 298,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonPublicCorporateLoan(m, c);
     }},
    {"isShanghaiEnterproseSupportBondInAuction", 0, "", nullptr, 299,
     [](const std::string& m, const std::string& c) {
         return isShanghaiEnterproseSupportBondInAuction(m, c);
     }},
    {"isTransactionMonetaryFundRedemption", 0, "", nullptr, 301,
     [](const std::string& m, const std::string& c) {
         return isTransactionMonetaryFundRedemption(m, c);
     }},
    {"isShanghaiPublicInfrastructureFund", 302, "SH",
     [](const std::string& c) { return isShanghaiPublicInfrastructureFund(c); }, 302,
     [](const std::string& m, const std::string& c) {
         return isShanghaiPublicInfrastructureFund(m, c);
     }},
    {"isShanghaiDirectionalConvertibleBond", 303, "SH",
     [](const std::string& c) { return isShanghaiDirectionalConvertibleBond(c); }, 303,
     [](const std::string& m, const std::string& c) {
         return isShanghaiDirectionalConvertibleBond(m, c);
     }},
    {"isShanghaiPublicTradeLoan", 0, "", nullptr, 352,
     [](const std::string& m, const std::string& c) { return isShanghaiPublicTradeLoan(m, c); }},
    {"isShanghaiTechETF", 353, "SH", [](const std::string& c) { return isShanghaiTechETF(c); }, 353,
     [](const std::string& m, const std::string& c) { return isShanghaiTechETF(m, c); }},
    {"isShanghaiNonPublicConvertibleCorporateLoan", 354, "SH",
     [](const std::string& c) { return isShanghaiNonPublicConvertibleCorporateLoan(c); }, 354,
     [](const std::string& m, const std::string& c) {
         return isShanghaiNonPublicConvertibleCorporateLoan(m, c);
     }},
    {"isShanghaiTechBoardConvertibleBond", 0, "", nullptr, 355,
     [](const std::string& m, const std::string& c) {
         return isShanghaiTechBoardConvertibleBond(m, c);
     }},
    {"isShanghaiTechCoverBond", 356, "SH",
     [](const std::string& c) { return isShanghaiTechCoverBond(c); }, 0, nullptr},
    {"isShanghaiConvertiblePrivateBondSwap", 360, "SH",
     [](const std::string& c) { return isShanghaiConvertiblePrivateBondSwap(c); }, 360,
     [](const std::string& m, const std::string& c) {
         return isShanghaiConvertiblePrivateBondSwap(m, c);
     }},
    {"isShanghaiGovernmentBankFinanceLoanDistributeSale", 361, "SH",
     [](const std::string& c) { return isShanghaiGovernmentBankFinanceLoanDistributeSale(c); }, 361,
     [](const std::string& m, const std::string& c) {
         return isShanghaiGovernmentBankFinanceLoanDistributeSale(m, c);
     }},
    {"isShanghaiLocalGovernmentLoanOnlineDistributeSale", 362, "SH",
     [](const std::string& c) { return isShanghaiLocalGovernmentLoanOnlineDistributeSale(c); }, 362,
     [](const std::string& m, const std::string& c) {
         return isShanghaiLocalGovernmentLoanOnlineDistributeSale(m, c);
     }},
    {"isShanghaiPlacing", 363, "SH", [](const std::string& c) { return isShanghaiPlacing(c); }, 363,
     [](const std::string& m, const std::string& c) { return isShanghaiPlacing(m, c); }},
    {"isShanghaiTechETFETFCode", 364, "SH",
     [](const std::string& c) { return isShanghaiTechETFETFCode(c); }, 364,
     [](const std::string& m, const std::string& c) { return isShanghaiTechETFETFCode(m, c); }},
    {"isShanghaiGovernmentAllow", 369, "SH",
     [](const std::string& c) { return isShanghaiGovernmentAllow(c); }, 369,
     [](const std::string& m, const std::string& c) { return isShanghaiGovernmentAllow(m, c); }},
    {"isShenzhenStockA", 10001, "SZ", [](const std::string& c) { return isShenzhenStockA(c); },
     10001, [](const std::string& m, const std::string& c) { return isShenzhenStockA(m, c); }},
    {"isShenzhenStockB", 10002, "SZ", [](const std::string& c) { return isShenzhenStockB(c); },
     10002, [](const std::string& m, const std::string& c) { return isShenzhenStockB(m, c); }},
    {"isShenzhenFund", 10003, "SZ", [](const std::string& c) { return isShenzhenFund(c); }, 10003,
     [](const std::string& m, const std::string& c) { return isShenzhenFund(m, c); }},
    {"isShenzhenMainBoard", 10004, "SZ",
     [](const std::string& c) { return isShenzhenMainBoard(c); }, 10004,
     [](const std::string& m, const std::string& c) { return isShenzhenMainBoard(m, c); }},
    {"isShenzhenSmeBoard", 10005, "SZ", [](const std::string& c) { return isShenzhenSmeBoard(c); },
     10005, [](const std::string& m, const std::string& c) { return isShenzhenSmeBoard(m, c); }},
    {"isShenzhenGemBoard", 10006, "SZ", [](const std::string& c) { return isShenzhenGemBoard(c); },
     10006, [](const std::string& m, const std::string& c) { return isShenzhenGemBoard(m, c); }},
    {"isShenzhenStartup", 10006, "SZ", [](const std::string& c) { return isShenzhenStartup(c); }, 0,
     nullptr},
    {"isShenzhenIndex", 10007, "SZ", [](const std::string& c) { return isShenzhenIndex(c); }, 10007,
     [](const std::string& m, const std::string& c) { return isShenzhenIndex(m, c); }},
    {"isShenzhenETF", 10008, "SZ", [](const std::string& c) { return isShenzhenETF(c); }, 10008,
     [](const std::string& m, const std::string& c) { return isShenzhenETF(m, c); }},
    {"isShenzhenWarrant", 10009, "SZ", [](const std::string& c) { return isShenzhenWarrant(c); },
     10009, [](const std::string& m, const std::string& c) { return isShenzhenWarrant(m, c); }},
    {"isShenzhenGovernmentLoanInterestBearing", 10011, "SZ",
     [](const std::string& c) { return isShenzhenGovernmentLoanInterestBearing(c); }, 10011,
     [](const std::string& m, const std::string& c) {
         return isShenzhenGovernmentLoanInterestBearing(m, c);
     }},
    {"isShenzhenInterestGovernmentLoan", 10011, "SZ",
     [](const std::string& c) { return isShenzhenInterestGovernmentLoan(c); }, 10011,
     [](const std::string& m, const std::string& c) {
         return isShenzhenInterestGovernmentLoan(m, c);
     }},
    {"isShenzhenDiscountGovernmentLoan", 10012, "SZ",
     [](const std::string& c) { return isShenzhenDiscountGovernmentLoan(c); }, 10012,
     [](const std::string& m, const std::string& c) {
         return isShenzhenDiscountGovernmentLoan(m, c);
     }},
    {"isShenzhenGovernmentLoanDiscount", 10012, "SZ",
     [](const std::string& c) { return isShenzhenGovernmentLoanDiscount(c); }, 10012,
     [](const std::string& m, const std::string& c) {
         return isShenzhenGovernmentLoanDiscount(m, c);
     }},
    {"isShenzhenCorporateBond", 10013, "SZ",
     [](const std::string& c) { return isShenzhenCorporateBond(c); }, 10013,
     [](const std::string& m, const std::string& c) { return isShenzhenCorporateBond(m, c); }},
    {"isShenzhenEnterpriseBond", 10014, "SZ",
     [](const std::string& c) { return isShenzhenEnterpriseBond(c); }, 10014,
     [](const std::string& m, const std::string& c) { return isShenzhenEnterpriseBond(m, c); }},
    {"isShenzhenSeperationBond", 10015, "SZ",
     [](const std::string& c) { return isShenzhenSeperationBond(c); }, 10015,
     [](const std::string& m, const std::string& c) { return isShenzhenSeperationBond(m, c); }},
    {"isShenzhenMSPrivatePlacementBond", 10016, "SZ",
     [](const std::string& c) { return isShenzhenMSPrivatePlacementBond(c); }, 10016,
     [](const std::string& m, const std::string& c) {
         return isShenzhenMSPrivatePlacementBond(m, c);
     }},
    {"isShenzhenSpecialFundsManagerPlan", 10017, "SZ",
     [](const std::string& c) { return isShenzhenSpecialFundsManagerPlan(c); }, 10017,
     [](const std::string& m, const std::string& c) {
         return isShenzhenSpecialFundsManagerPlan(m, c);
     }},
    {"isShenzhenLocalGovernmentLoan", 10018, "SZ",
     [](const std::string& c) { return isShenzhenLocalGovernmentLoan(c); }, 10018,
     [](const std::string& m, const std::string& c) {
         return isShenzhenLocalGovernmentLoan(m, c);
     }},
    {"isShenzhenConvertibleBond", 10019, "SZ",
     [](const std::string& c) { return isShenzhenConvertibleBond(c); }, 10019,
     [](const std::string& m, const std::string& c) { return isShenzhenConvertibleBond(m, c); }},
    {"isShenzhenConvertibleCorporateBond", 10019, "SZ",
     [](const std::string& c) { return isShenzhenConvertibleCorporateBond(c); }, 10019,
     [](const std::string& m, const std::string& c) {
         return isShenzhenConvertibleCorporateBond(m, c);
     }},
    {"isShenzhenStandardBond", 10020, "SZ",
     [](const std::string& c) { return isShenzhenStandardBond(c); }, 10020,
     [](const std::string& m, const std::string& c) { return isShenzhenStandardBond(m, c); }},
    {"isShenzhenClosedEndedFunds", 10021, "SZ",
     [](const std::string& c) { return isShenzhenClosedEndedFunds(c); }, 10021,
     [](const std::string& m, const std::string& c) { return isShenzhenClosedEndedFunds(m, c); }},
    {"isShenzhenLOF", 10022, "SZ", [](const std::string& c) { return isShenzhenLOF(c); }, 10022,
     [](const std::string& m, const std::string& c) { return isShenzhenLOF(m, c); }},
    {"isShenzhenGradedFunds", 10023, "SZ",
     [](const std::string& c) { return isShenzhenGradedFunds(c); }, 10023,
     [](const std::string& m, const std::string& c) { return isShenzhenGradedFunds(m, c); }},
    {"isShenzhenSmeConvertiblePrivateBond", 10024, "SZ",
     [](const std::string& c) { return isShenzhenSmeConvertiblePrivateBond(c); }, 10024,
     [](const std::string& m, const std::string& c) {
         return isShenzhenSmeConvertiblePrivateBond(m, c);
     }},
    {"isShenzhenSecuCompanySubordinatedBond", 10025, "SZ",
     [](const std::string& c) { return isShenzhenSecuCompanySubordinatedBond(c); }, 10025,
     [](const std::string& m, const std::string& c) {
         return isShenzhenSecuCompanySubordinatedBond(m, c);
     }},
    {"isShenzhenSmePrivateBond", 10026, "SZ",
     [](const std::string& c) { return isShenzhenSmePrivateBond(c); }, 10026,
     [](const std::string& m, const std::string& c) { return isShenzhenSmePrivateBond(m, c); }},
    {"isShenzhenAssetsSupportedSecurities", 10027, "SZ",
     [](const std::string& c) { return isShenzhenAssetsSupportedSecurities(c); }, 10027,
     [](const std::string& m, const std::string& c) {
         return isShenzhenAssetsSupportedSecurities(m, c);
     }},
    {"isShenzhenGradedSubFund", 10028, "SZ",
     [](const std::string& c) { return isShenzhenGradedSubFund(c); }, 10028,
     [](const std::string& m, const std::string& c) { return isShenzhenGradedSubFund(m, c); }},
    {"isShenzhenCrossBorderLOF", 10030, "SZ",
     [](const std::string& c) { return isShenzhenCrossBorderLOF(c); }, 10030,
     [](const std::string& m, const std::string& c) { return isShenzhenCrossBorderLOF(m, c); }},
    {"isShenzhenInnovationClosedEndedFunds", 10031, "SZ",
     [](const std::string& c) { return isShenzhenInnovationClosedEndedFunds(c); }, 10031,
     [](const std::string& m, const std::string& c) {
         return isShenzhenInnovationClosedEndedFunds(m, c);
     }},
    {"isShenzhenZBConvertibleCorporateBond", 10032, "SZ",
     [](const std::string& c) { return isShenzhenZBConvertibleCorporateBond(c); }, 10032,
     [](const std::string& m, const std::string& c) {
         return isShenzhenZBConvertibleCorporateBond(m, c);
     }},
    {"isShenzhenCYBConvertibleCorporateBond", 10033, "SZ",
     [](const std::string& c) { return isShenzhenCYBConvertibleCorporateBond(c); }, 10033,
     [](const std::string& m, const std::string& c) {
         return isShenzhenCYBConvertibleCorporateBond(m, c);
     }},
    {"isShenzhenZXBConvertibleCorporateBond", 10034, "SZ",
     [](const std::string& c) { return isShenzhenZXBConvertibleCorporateBond(c); }, 10034,
     [](const std::string& m, const std::string& c) {
         return isShenzhenZXBConvertibleCorporateBond(m, c);
     }},
    {"isTransactionAndRedemptionMonetaryFund", 0, "", nullptr, 10037,
     [](const std::string& m, const std::string& c) {
         return isTransactionAndRedemptionMonetaryFund(m, c);
     }},
    {"isShenzhenSzxged", 10038, "SZ", [](const std::string& c) { return isShenzhenSzxged(c); }, 0,
     nullptr},
    {"isShenzhenSEO", 10039, "SZ", [](const std::string& c) { return isShenzhenSEO(c); }, 10039,
     [](const std::string& m, const std::string& c) { return isShenzhenSEO(m, c); }},
    {"isShenzhenSharesAllotmen", 10040, "SZ",
     [](const std::string& c) { return isShenzhenSharesAllotmen(c); }, 10040,
     [](const std::string& m, const std::string& c) { return isShenzhenSharesAllotmen(m, c); }},
    {"isShenzhenLoanETF", 10041, "SZ", [](const std::string& c) { return isShenzhenLoanETF(c); },
     10041, [](const std::string& m, const std::string& c) { return isShenzhenLoanETF(m, c); }},
    {"isShenzhenPublicCompanyBond", 10050, "SZ",
     [](const std::string& c) { return isShenzhenPublicCompanyBond(c); }, 10050,
     [](const std::string& m, const std::string& c) { return isShenzhenPublicCompanyBond(m, c); }},
    {"isShenzhenPolicyJRZ", 10051, "SZ",
     [](const std::string& c) { return isShenzhenPolicyJRZ(c); }, 0, nullptr},
    {"isShenzhenGovernmentAllow", 0, "", nullptr, 10052,
     [](const std::string& m, const std::string& c) { return isShenzhenGovernmentAllow(m, c); }},
    {"isShenzhenInnovateEntrepreneurshipKzz", 0, "", nullptr, 10053,
     [](const std::string& m, const std::string& c) {
         return isShenzhenInnovateEntrepreneurshipKzz(m, c);
     }},
    {"isShenzhenLoanCbbScbIPO", 0, "", nullptr, 10054,
     [](const std::string& m, const std::string& c) { return isShenzhenLoanCbbScbIPO(m, c); }},
    {"isShenzhenEnterproseSupportBond", 0, "", nullptr, 10055,
     [](const std::string& m, const std::string& c) {
         return isShenzhenEnterproseSupportBond(m, c);
     }},
    {"isSZPledgeRepurchaseDay1", 0, "", nullptr, 10057,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay1(m, c); }},
    {"isSZPledgeRepurchaseDay7", 0, "", nullptr, 10058,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay7(m, c); }},
    {"isSZPledgeRepurchaseDay14", 0, "", nullptr, 10059,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay14(m, c); }},
    {"isSZPledgeRepurchaseDay21", 0, "", nullptr, 10060,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay21(m, c); }},
    {"isSZPledgeRepurchaseDay30", 0, "", nullptr, 10061,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay30(m, c); }},
    {"isSZPledgeRepurchaseDay90", 0, "", nullptr, 10062,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay90(m, c); }},
    {"isSZPledgeRepurchaseDay180", 0, "", nullptr, 10063,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay180(m, c); }},
    {"isSZPledgeRepurchaseDay270", 0, "", nullptr, 10064,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay270(m, c); }},
    {"isSZPledgeRepurchaseDay365", 0, "", nullptr, 10065,
     [](const std::string& m, const std::string& c) { return isSZPledgeRepurchaseDay365(m, c); }},
    {"isShenZhenNonPublicPreferredSharesTransfer", 0, "", nullptr, 10066,
     [](const std::string& m, const std::string& c) {
         return isShenZhenNonPublicPreferredSharesTransfer(m, c);
     }},
    {"isShenzhenOldSharesPreferredConvertibleBond", 10072, "SZ",
     [](const std::string& c) { return isShenzhenOldSharesPreferredConvertibleBond(c); }, 10072,
     [](const std::string& m, const std::string& c) {
         return isShenzhenOldSharesPreferredConvertibleBond(m, c);
     }},
    {"isShenzhenGEMBoardDR", 10073, "SZ",
     [](const std::string& c) { return isShenzhenGEMBoardDR(c); }, 0, nullptr},
    {"isShenzhenMainSmeBoardDR", 10074, "SZ",
     [](const std::string& c) { return isShenzhenMainSmeBoardDR(c); }, 0, nullptr},
    {"isShenzhenSharesConvertibleBond", 10075, "SZ",
     [](const std::string& c) { return isShenzhenSharesConvertibleBond(c); }, 10075,
     [](const std::string& m, const std::string& c) {
         return isShenzhenSharesConvertibleBond(m, c);
     }},
    {"isShenzhenPublicInfrastructureFund", 10076, "SZ",
     [](const std::string& c) { return isShenzhenPublicInfrastructureFund(c); }, 10076,
     [](const std::string& m, const std::string& c) {
         return isShenzhenPublicInfrastructureFund(m, c);
     }},
    {"isShenzhenDirectionalConvertibleBond", 10077, "SZ",
     [](const std::string& c) { return isShenzhenDirectionalConvertibleBond(c); }, 10077,
     [](const std::string& m, const std::string& c) {
         return isShenzhenDirectionalConvertibleBond(m, c);
     }},
    {"isShenzhenExchangeableLoan", 0, "", nullptr, 10078,
     [](const std::string& m, const std::string& c) { return isShenzhenExchangeableLoan(m, c); }},
    {"isShenZhenCrossCityETF", 10079, "SZ",
     [](const std::string& c) { return isShenZhenCrossCityETF(c); }, 10079,
     [](const std::string& m, const std::string& c) { return isShenZhenCrossCityETF(m, c); }},
    {"isShenZhenCrLoanETF", 0, "", nullptr, 10084,
     [](const std::string& m, const std::string& c) { return isShenZhenCrLoanETF(m, c); }},
    {"isShenZhenCommodityETF", 0, "", nullptr, 10085,
     [](const std::string& m, const std::string& c) { return isShenZhenCommodityETF(m, c); }},
    {"isBeiJingStock", 20002, "BJ", [](const std::string& c) { return isBeiJingStock(c); }, 20002,
     [](const std::string& m, const std::string& c) { return isBeiJingStock(m, c); }},
    {"isBeiJingStockIPO", 20003, "BJ", [](const std::string& c) { return isBeiJingStockIPO(c); },
     20003, [](const std::string& m, const std::string& c) { return isBeiJingStockIPO(m, c); }},
    {"isStockA", 0, "", nullptr, 100001,
     [](const std::string& m, const std::string& c) { return isStockA(m, c); }},
    {"isStockB", 0, "", nullptr, 100002,
     [](const std::string& m, const std::string& c) { return isStockB(m, c); }},
    {"isStock", 0, "", nullptr, 100003,
     [](const std::string& m, const std::string& c) { return isStock(m, c); }},
    {"isFund", 0, "", nullptr, 100004,
     [](const std::string& m, const std::string& c) { return isFund(m, c); }},
    {"isIndex", 0, "", nullptr, 100005,
     [](const std::string& m, const std::string& c) { return isIndex(m, c); }},
    {"isShenzhenCentralGovernmentLoan", 100009, "SZ",
     [](const std::string& c) { return isShenzhenCentralGovernmentLoan(c); }, 100009,
     [](const std::string& m, const std::string& c) {
         return isShenzhenCentralGovernmentLoan(m, c);
     }},
    {"isShenzhenGovernmentLoan", 100010, "SZ",
     [](const std::string& c) { return isShenzhenGovernmentLoan(c); }, 100010,
     [](const std::string& m, const std::string& c) { return isShenzhenGovernmentLoan(m, c); }},
    {"isShenzhenLoan", 100011, "SZ", [](const std::string& c) { return isShenzhenLoan(c); }, 100011,
     [](const std::string& m, const std::string& c) { return isShenzhenLoan(m, c); }},
    {"isStockEx", 0, "", nullptr, 100012,
     [](const std::string& m, const std::string& c) { return isStockEx(m, c); }},
    {"isETF", 0, "", nullptr, 100013,
     [](const std::string& m, const std::string& c) { return isETF(m, c); }},
    {"isClosedEndedFunds", 0, "", nullptr, 100014,
     [](const std::string& m, const std::string& c) { return isClosedEndedFunds(m, c); }},
    {"isWarrant", 0, "", nullptr, 100015,
     [](const std::string& m, const std::string& c) { return isWarrant(m, c); }},
    {"isShenzhenGovernmentLoanRepurchase", 100017, "SZ",
     [](const std::string& c) { return isShenzhenGovernmentLoanRepurchase(c); }, 0, nullptr},
    {"isStandardBond", 0, "", nullptr, 100018,
     [](const std::string& m, const std::string& c) { return isStandardBond(m, c); }},
    {"isPolicyJRZ", 0, "", nullptr, 100019,
     [](const std::string& m, const std::string& c) { return isPolicyJRZ(m, c); }},
    {"isLoanRepurchaseImpawn", 0, "", nullptr, 100021,
     [](const std::string& m, const std::string& c) { return isLoanRepurchaseImpawn(m, c); }},
    {"isGoldETF", 0, "", nullptr, 100022,
     [](const std::string& m, const std::string& c) { return isGoldETF(m, c); }},
    {"isMonetaryFund", 0, "", nullptr, 100024,
     [](const std::string& m, const std::string& c) { return isMonetaryFund(m, c); }},
    {"isShanghaiIPO", 0, "", nullptr, 100025,
     [](const std::string& m, const std::string& c) { return isShanghaiIPO(m, c); }},
    {"isCrossBorderETF", 0, "", nullptr, 100026,
     [](const std::string& m, const std::string& c) { return isCrossBorderETF(m, c); }},
    {"isCrossBorderLOF", 0, "", nullptr, 100027,
     [](const std::string& m, const std::string& c) { return isCrossBorderLOF(m, c); }},
    {"isShanghaiDistribution", 100031, "SH",
     [](const std::string& c) { return isShanghaiDistribution(c); }, 100031,
     [](const std::string& m, const std::string& c) { return isShanghaiDistribution(m, c); }},
    {"isAlltomen", 0, "", nullptr, 100033,
     [](const std::string& m, const std::string& c) { return isAlltomen(m, c); }},
    {"isGradedFund", 0, "", nullptr, 100036,
     [](const std::string& m, const std::string& c) { return isGradedFund(m, c); }},
    {"isLOF", 0, "", nullptr, 100037,
     [](const std::string& m, const std::string& c) { return isLOF(m, c); }},
    {"isLoanETF", 0, "", nullptr, 100038,
     [](const std::string& m, const std::string& c) { return isLoanETF(m, c); }},
    {"isShanghaiLoan", 100039, "SH", [](const std::string& c) { return isShanghaiLoan(c); }, 100039,
     [](const std::string& m, const std::string& c) { return isShanghaiLoan(m, c); }},
    {"isRepurchaseDay1", 0, "", nullptr, 100040,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay1(m, c); }},
    {"isRepurchaseDay2", 0, "", nullptr, 100041,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay2(m, c); }},
    {"isRepurchaseDay3", 0, "", nullptr, 100042,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay3(m, c); }},
    {"isRepurchaseDay4", 0, "", nullptr, 100043,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay4(m, c); }},
    {"isRepurchaseDay7", 0, "", nullptr, 100044,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay7(m, c); }},
    {"isRepurchaseDay14", 0, "", nullptr, 100045,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay14(m, c); }},
    {"isRepurchaseDay28", 0, "", nullptr, 100046,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay28(m, c); }},
    {"isRepurchaseDay28Upper", 0, "", nullptr, 100047,
     [](const std::string& m, const std::string& c) { return isRepurchaseDay28Upper(m, c); }},
    {"isRateBond", 0, "", nullptr, 100080,
     [](const std::string& m, const std::string& c) { return isRateBond(m, c); }},
    {"isBlockTradingStock", 0, "", nullptr, 100102,
     [](const std::string& m, const std::string& c) { return isBlockTradingStock(m, c); }},
    {"isPublicInfrastructureFund", 0, "", nullptr, 100103,
     [](const std::string& m, const std::string& c) { return isPublicInfrastructureFund(m, c); }},
    {"isDirectionalConvertibleBond", 0, "", nullptr, 100104,
     [](const std::string& m, const std::string& c) { return isDirectionalConvertibleBond(m, c); }},
    {"isAllowPledgeBond", 0, "", nullptr, 100105,
     [](const std::string& m, const std::string& c) { return isAllowPledgeBond(m, c); }},
    {"isShanghaiCorporateLoan", 0, "", nullptr, 100106,
     [](const std::string& m, const std::string& c) { return isShanghaiCorporateLoan(m, c); }},
    {"isShenzhenCorporateLoan", 0, "", nullptr, 100107,
     [](const std::string& m, const std::string& c) { return isShenzhenCorporateLoan(m, c); }},
    {"isBeiJingLoan", 100111, "BJ", [](const std::string& c) { return isBeiJingLoan(c); }, 100111,
     [](const std::string& m, const std::string& c) { return isBeiJingLoan(m, c); }},
    {"isBearerLoanETF", 0, "", nullptr, 100112,
     [](const std::string& m, const std::string& c) { return isBearerLoanETF(m, c); }},
    {"isBondDistribution", 0, "", nullptr, 100200,
     [](const std::string& m, const std::string& c) { return isBondDistribution(m, c); }},
};

std::string codeOf(int id) {
    return "C" + std::to_string(id);
}

// A configuration that gives every id of the table one base type: code "C<id>" on
// the market of its block ("SH" where the table names none).
std::map<int, std::string> typeMarkets() {
    std::map<int, std::string> markets;
    for (const TypedRow& row : kTypedRows) {
        if (row.codeId) {
            markets[row.codeId] = row.codeMarket;
        }
    }
    for (const TypedRow& row : kTypedRows) {
        if (row.marketId && !markets.count(row.marketId)) {
            markets[row.marketId] = "SH";
        }
    }
    return markets;
}

std::string typeConfiguration(const std::map<int, std::string>& markets,
                              const std::map<int, std::string>& extra = {}) {
    std::string text = "[baseTypes]\n";
    for (const auto& entry : markets) {
        text += "T" + std::to_string(entry.first) + "=" + codeOf(entry.first) + "," + entry.second +
                "," + std::to_string(entry.first) + "\n";
    }
    for (const auto& entry : extra) {
        text += "X" + std::to_string(entry.first) + "=" + entry.second + "," +
                std::to_string(entry.first) + "\n";
    }
    return text;
}

TEST_F(StockTypeTest, ConfiguredPredicatesAnswerFalseBeforeConfiguration) {
    for (const TypedRow& row : kTypedRows) {
        if (row.code) {
            EXPECT_FALSE(row.code(codeOf(row.codeId))) << row.name;
        }
        if (row.market) {
            EXPECT_FALSE(row.market("SH", codeOf(row.marketId))) << row.name;
        }
    }
}

TEST_F(StockTypeTest, ConfiguredPredicatesAskTheirIdAndMarket) {
    const std::map<int, std::string> markets = typeMarkets();
    ASSERT_EQ("", center()->init(typeConfiguration(markets)));
    for (const TypedRow& row : kTypedRows) {
        SCOPED_TRACE(row.name);
        if (row.code) {
            EXPECT_TRUE(row.code(codeOf(row.codeId))) << "code form, id " << row.codeId;
            EXPECT_FALSE(row.code("C0"));
            EXPECT_FALSE(row.code(codeOf(row.codeId) + "0"));
        }
        if (row.market) {
            const std::string& market = markets.at(row.marketId);
            EXPECT_TRUE(row.market(market, codeOf(row.marketId)))
                << "market form, id " << row.marketId;
            EXPECT_FALSE(row.market("XX", codeOf(row.marketId)));
            EXPECT_FALSE(row.market(market, "C0"));
        }
    }
}

TEST_F(StockTypeTest, FormsWithDifferentIds) {
    std::map<int, std::string> markets = typeMarkets();
    center()->init(typeConfiguration(markets));
    EXPECT_TRUE(isShanghaiSubscribe("C107"));
    EXPECT_FALSE(isShanghaiSubscribe("SH", "C107"));
    EXPECT_TRUE(isShanghaiSubscribe("SH", "C100025"));
    EXPECT_TRUE(isShanghaiSeperationBond("C131"));
    EXPECT_FALSE(isShanghaiSeperationBond("SH", "C131"));
    EXPECT_TRUE(isShanghaiSeperationBond("SH", "C149"));
    EXPECT_FALSE(isShanghaiCrossBorderLOF("C153"));
    EXPECT_TRUE(isShanghaiCrossBorderLOF("SH", "C153"));
}

TEST_F(StockTypeTest, MarketIgnoringForms) {
    center()->init(
        "[baseTypes]\nstartup=300***,SZ,10006\ndelisted=400***,NEEQ,20000\nhk=0****,HK,200001\n");
    EXPECT_TRUE(isShenzhenStartup("300001"));
    EXPECT_TRUE(isShenzhenStartup("SH", "300001"));
    EXPECT_TRUE(isNew3boardDelisted("SH", "400001"));
    EXPECT_TRUE(isNew3boardDelisted("", "400001"));
    EXPECT_TRUE(isSGTHStock("HK", "00700"));
    EXPECT_FALSE(isSGTHStock("SGT", "00700"));
}

TEST_F(StockTypeTest, PredicatesWithTwoIds) {
    center()->init(
        "[baseTypes]\nrepo=204***,SH,126\nszrepo=131***,SZ,100017\nmf=511***,SH,158\n"
        "mf2=159***,SZ,10037\nno=600001,SH,300\ntran=600***,SH,100028\n");
    EXPECT_TRUE(isGovernmentLoanRepurchase("SH", "204001"));
    EXPECT_TRUE(isGovernmentLoanRepurchase("SZ", "131810"));
    EXPECT_FALSE(isGovernmentLoanRepurchase("SZ", "204001"));
    EXPECT_TRUE(isTransactionMonetaryFund("SH", "511990"));
    EXPECT_TRUE(isTransactionMonetaryFund("SZ", "159001"));
    EXPECT_TRUE(isTranableStock("SH", "600000"));
    EXPECT_FALSE(isTranableStock("SH", "600001"));
}

TEST_F(StockTypeTest, ClassificationWords) {
    center()->init(
        "[baseTypes]\nloan=01****,SH,100016\nficc=02****,SH,100090\n"
        "cb=159***,SZ,10029\ncm=158***,SZ,10079\nintra=511***,SH,100030\n"
        "rate=010***,SH,100080\n");
    const unsigned long long main4 = 4ULL << 52;
    const unsigned long long main3 = 3ULL << 52;
    EXPECT_TRUE(isLoan("XX", "anything", main4));
    EXPECT_FALSE(isLoan("SH", "010001", main3));
    EXPECT_TRUE(isLoan("SH", "010001", 0));
    for (unsigned long long third : {2ULL, 3ULL, 4ULL}) {
        EXPECT_TRUE(isLoan("", "", main3 | (third << 36))) << third;
    }
    EXPECT_FALSE(isLoan("", "", main3 | (5ULL << 36)));
    EXPECT_TRUE(isFiccBondStock("", "", 9ULL << 52));
    EXPECT_TRUE(isFiccBondStock("SH", "020000", 0));
    EXPECT_FALSE(isFiccBondStock("SH", "030000", 0));

    EXPECT_TRUE(isShenzhenCrossBorderETF("000000", 0x10000, 0));
    EXPECT_FALSE(isShenzhenCrossBorderETF("159001", 0, 1));
    EXPECT_TRUE(isShenzhenCrossBorderETF("159001", 0, 0));
    EXPECT_FALSE(isShenzhenCrossBorderETF("SH", "159001", 0, 0));
    EXPECT_TRUE(isShenzhenCrossBorderETF("SZ", "159001", 0, 0));
    EXPECT_TRUE(isShenZhenCrossMarketETF("000000", 0xF000, 0));
    EXPECT_FALSE(isShenZhenCrossMarketETF("158001", 0x10000, 0));
    EXPECT_TRUE(isShenZhenCrossMarketETF("SZ", "158001", 0, 0));

    EXPECT_TRUE(isIntraDay("XX", "", 0, 0x100));
    EXPECT_FALSE(isIntraDay("XX", "", 1, 0));
    EXPECT_TRUE(isIntraDay("SH", "511001", 0, 0));
    EXPECT_TRUE(isIntraDay("SGT", "whatever", 0, 0));
    EXPECT_TRUE(isIntraDay("HGT", "whatever", 1, 0));
    EXPECT_FALSE(isIntraDay("SH", "600000", 0, 0));

    EXPECT_TRUE(isSTLoan("SH", "01ST00", 0));
    EXPECT_FALSE(isSTLoan("SH", "010000", 0));
    EXPECT_TRUE(isSTLoan("X", "ST", main4));
    EXPECT_FALSE(isSTLoan("X", "S", main4));
    EXPECT_TRUE(isDebentureBond("SH", "011000", 0));
    EXPECT_FALSE(isDebentureBond("SH", "010001", 0));  // a rate bond
}

TEST_F(StockTypeTest, MarketGuardedForms) {
    center()->init("[baseTypes]\nabs=1*****,SH,186\n");
    EXPECT_TRUE(isShanghaiAssetsSupportedSecurities("100000"));
    EXPECT_TRUE(isShanghaiAssetsSupportedSecurities("SH", "100000"));
    EXPECT_FALSE(isShanghaiAssetsSupportedSecurities("SZ", "100000"));
    const char* const markets[] = {"SH", "SZ", "BJ", ""};
    for (const char* m : markets) {
        EXPECT_FALSE(isShanghaiSecuCompanySubordinatedBond(m, "100000"));
        EXPECT_FALSE(isShanghaiConvertibleCorporateBond(m, "100000"));
        EXPECT_FALSE(isShenzhenGovernmentLoanDiscountRepurchase(m, "100000"));
        EXPECT_FALSE(isShenzhenCorporateBondRepurchase(m, "100000"));
        EXPECT_FALSE(isShenzhenGovernmentLoanDistributeSale(m, "100000"));
        EXPECT_FALSE(isShenzhenLocalGovernmentLoanRepurchase(m, "100000"));
        EXPECT_FALSE(isShenzhenLocalGovernmentLoanDistributeSale(m, "100000"));
        EXPECT_FALSE(isShenzhenSeperationBondRepurchase(m, "100000"));
        EXPECT_FALSE(isShenzhenBondOfferRepurchase(m, "100000"));
        EXPECT_FALSE(isShenzhenQuotationRepurchase(m, "100000"));
    }
}

TEST_F(StockTypeTest, PredicatesWithoutConfiguration) {
    EXPECT_TRUE(isNameSTStock("ST康美"));
    EXPECT_TRUE(isRepurchaseDay91("SH", "204091"));
    EXPECT_TRUE(isRepurchaseDay91("SZ", "131805"));
    EXPECT_FALSE(isRepurchaseDay91("SZ", "204091"));
    EXPECT_TRUE(isRepurchaseDay182("SH", "204182"));
    EXPECT_TRUE(isRepurchaseDay182("SZ", "131806"));
    EXPECT_TRUE(isShenzhenETFCashCode("159900"));
    EXPECT_TRUE(isShenzhenETFCashCode("SH", "159900"));
    EXPECT_FALSE(isShenzhenETFCashCode("1599001"));
    EXPECT_FALSE(isFutureOptionInstrument("m2401-C-3000"));
    EXPECT_FALSE(isShanghaiStockA("600000"));
    EXPECT_FALSE(isStockA("SH", "600000"));
}

TEST_F(StockTypeTest, FutureOptions) {
    center()->init(
        "[optionTypes]\nsfo=cu?,SFO,100050\nzfo=SR?,zfo,100051\ndfo=m?,DFO,100052\n"
        "ifo=IO?,IFO,100053\nine=sc?,INE,100058\ngfo=si?,GFO,100060\n");
    const struct {
        CodeFn fn;
        const char* code;
    } cases[] = {{isSFFtOption, "cu2401C60000"}, {isZFFtOption, "SR401C5000"},
                 {isDFFtOPtion, "m2401-C-3000"}, {isIfOption, "IO2401-C-3000"},
                 {isIntlOption, "sc2401C500"},   {isGFFtOption, "si2401-C-15000"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(c.fn(c.code)) << c.code;
        EXPECT_TRUE(isFutureOptionInstrument(c.code)) << c.code;
    }
    EXPECT_FALSE(isSFFtOption("CU2401C60000"));  // option patterns keep their case
    EXPECT_FALSE(isFutureOptionInstrument("zz2401"));
}

TEST_F(StockTypeTest, Composites) {
    center()->init(
        "[baseTypes]\n"
        "a=60****|68****,SH,101\ntech=68****,SH,277\nstocka=60****|68****|00****,SH,100001\n"
        "etf=51****,SH,105\nszetf=15****,SZ,10008\nfix=600001,SH,100035\npledge=600002,SH,142\n"
        "monetary=511***,SH,100024\nfund=5*****,SH,100004\nshcb=11****,SH,135\n"
        "conv1=190***,SH,168\nconv2=127***,SZ,10075\n");
    EXPECT_TRUE(isShanghaiMainBoard("SH", "600000"));
    EXPECT_FALSE(isShanghaiMainBoard("SH", "688001"));
    EXPECT_TRUE(isSecuritiesFix("SH", "600001"));
    EXPECT_FALSE(isSecuritiesFix("XX", "600001"));
    EXPECT_TRUE(isSecuritiesRights("SH", "600000"));
    EXPECT_FALSE(isSecuritiesRights("SH", "600001"));
    EXPECT_FALSE(isSecuritiesRights("SH", "600002"));
    EXPECT_TRUE(isSecuritiesRights("SGT", "x"));
    EXPECT_TRUE(isSecuritiesRights("SSE", "x"));
    EXPECT_FALSE(isSecuritiesRights("HK", "x"));

    EXPECT_TRUE(isShanghaiETFCashCode("SH", "510052"));
    EXPECT_FALSE(isShanghaiETFCashCode("SH", "51005"));
    EXPECT_TRUE(isShanghaiETFPRCode("SH", "510051"));
    EXPECT_TRUE(isSHETFPurchaseOrRedemptionCode("SH", "510051"));
    EXPECT_FALSE(isShanghaiETFPRCode("SH", "51005"));
    EXPECT_TRUE(isShanghaiETFStockCode("SH", "510050"));
    EXPECT_FALSE(isShanghaiETFStockCode("SH", "510051"));
    EXPECT_TRUE(isShenzhenETFStockCode("SZ", "159901"));
    EXPECT_FALSE(isShenzhenETFStockCode("SZ", "159900"));
    EXPECT_TRUE(isETFCashCode("SZ", "159900"));
    EXPECT_TRUE(isETFStockCode("SH", "510050"));

    // Monetary funds are refused unless something earlier admits the code.
    EXPECT_FALSE(isRightTypeCode("SH", "511990"));
    EXPECT_TRUE(isRightTypeCode("SH", "512000"));
    EXPECT_TRUE(isRightTypeCode("HGT", "511990"));
    EXPECT_TRUE(isRightTypeCode("SH", "600000"));
    EXPECT_TRUE(isRightTypeCode("SH", "110001"));
    EXPECT_TRUE(isSharesConvertible("SH", "190001"));
    EXPECT_TRUE(isSharesConvertible("SZ", "127001"));
    EXPECT_TRUE(isAllotMentOfShares("SZ", "127001"));
    EXPECT_TRUE(isRealFund("SH", "511990"));
}

TEST_F(StockTypeTest, PledgeRepurchaseAndSubscriptions) {
    center()->init(
        "[baseTypes]\nd365=SH365,SH,287\nsz1=SZ1,SZ,10057\nreits=508***,SH,302\n"
        "szreits=180***,SZ,10076\nlof=501***,SH,169\ngflof=502***,SH,218\nszlof=16****,SZ,10022\n");
    EXPECT_TRUE(isSHPledgeRepurchase("SH", "SH365"));
    EXPECT_FALSE(isSHPledgeRepurchase("SZ", "SH365"));
    EXPECT_TRUE(isSZPledgeRepurchase("SZ", "SZ1"));
    EXPECT_TRUE(isReitsSubscribe("SH", "508001"));
    EXPECT_FALSE(isReitsSubscribe("SZ", "508001"));
    EXPECT_TRUE(isReitsSubscribe("SZ", "180101"));
    EXPECT_TRUE(isLOFSubscribe("SH", "501001"));
    EXPECT_TRUE(isLOFSubscribe("SH", "502001"));
    EXPECT_TRUE(isLOFSubscribe("SZ", "160001"));
    EXPECT_FALSE(isLOFSubscribe("BJ", "160001"));
    EXPECT_TRUE(isSubscribe("SZ", "160001"));
    EXPECT_TRUE(isSubscribe("SH", "508001"));
}

TEST_F(StockTypeTest, ShanghaiFixedIncomeOfCashTransaction) {
    center()->init("[baseTypes]\nold=0*****,SH,143\ntri=3*****,SH,216\n");
    EXPECT_TRUE(isSHFixedIncomneOfCashTransaction("SH", "010001"));
    EXPECT_TRUE(isSHFixedIncomneOfCashTransaction("SH", "300001"));
    EXPECT_FALSE(isSHFixedIncomneOfCashTransaction("SZ", "010001"));
    EXPECT_FALSE(isSHFixedIncomneOfCashTransaction("SH", "900001"));
}

TEST_F(StockTypeTest, LiteralCodePredicates) {
    struct Case {
        MarketCodeFn fn;
        const char* name;
        const char* market;
        const char* code;
        bool expected;
    };
    const Case cases[] = {
        {isHedgeSP, "isHedgeSP", "DCE", "SP m2401&m2405", true},
        {isHedgeSP, "isHedgeSP", "DCE", "SP m2401", false},
        {isHedgeSP, "isHedgeSP", "dce", "SP m2401&m2405", false},
        {isHedgeSP, "isHedgeSP", "DCE", "SPm2401&m2405", false},
        {isHedgeSPC, "isHedgeSPC", "DCE", "SPC a2401&m2401", true},
        {isHedgeSPC, "isHedgeSPC", "CZCE", "SPC a2401&m2401", false},
        {isHedgeSPD, "isHedgeSPD", "CZCE", "SPD SR401&SR405", true},
        {isHedgeIPS, "isHedgeIPS", "CZCE", "IPS SF401&SM401", true},
        {isHedgeIPS, "isHedgeIPS", "CZCE", "IP", false},
        {isHedgeFuture, "isHedgeFuture", "CZCE", "IPS SF401&SM401", true},
        {isHedgeFuture, "isHedgeFuture", "SHFE", "IPS SF401&SM401", false},
        {isGoldActuals, "isGoldActuals", "SHGE", "Au99.99", true},
        {isGoldActuals, "isGoldActuals", "SGE", "Au(T+D)", false},
        {isGoldDelays, "isGoldDelays", "SGE", "Au(T+D)", true},
        {isGoldDelays, "isGoldDelays", "SH", "Au(T+D)", false},
        {isBankStock, "isBankStock", "CFETS", "", true},
        {isBankStock, "isBankStock", "SH", "", false},
        {isBankBondStock, "isBankBondStock", "BANK", "190", true},
        {isBankBondStock, "isBankBondStock", "BANK", "19", false},
        {isBankBondStock, "isBankBondStock", "BANK", "A90", false},
        {isBankRepurchaseStock, "isBankRepurchaseStock", "YHJ", "R01", true},
        {isBankRepurchaseStock, "isBankRepurchaseStock", "YHJ", "DR1", true},
        {isBankRepurchaseStock, "isBankRepurchaseStock", "YHJ", "OR1", true},
        {isBankRepurchaseStock, "isBankRepurchaseStock", "YHJ", "OR", false},
        {isBankRepurchaseStock, "isBankRepurchaseStock", "YHJ", "DX1", false},
        {isBankLoanOrBorrowStock, "isBankLoanOrBorrowStock", "BANK", "IBO001", true},
        {isBankLoanOrBorrowStock, "isBankLoanOrBorrowStock", "BANK", "IB", false},
        {isBankBondLendingStock, "isBankBondLendingStock", "BANK", "L1", true},
        {isBankBondLendingStock, "isBankBondLendingStock", "BANK", "L", false},
        {isIncomeCertificate, "isIncomeCertificate", "", "YH0001", true},
        {isIncomeCertificate, "isIncomeCertificate", "", "Y", false},
        {isCollectionPlan, "isCollectionPlan", "", "AA0111", true},
        {isCollectionPlan, "isCollectionPlan", "", "AA0038", false},
        {isPrivateProduct, "isPrivateProduct", "", "AA0038", true},
        {isPrivateProduct, "isPrivateProduct", "", "GS0601", true},
        {isPrivateProduct, "isPrivateProduct", "", "SX0612", true},
        {isPrivateProduct, "isPrivateProduct", "", "AA0041", false},
        {isBanking, "isBanking", "", "HS6D37", true},
        {isBanking, "isBanking", "", "SA", true},
        {isBanking, "isBanking", "", "S", false},
        {isBanking, "isBanking", "", "SH0137", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.fn(c.market, c.code))
            << c.name << "(" << c.market << ", " << c.code << ")";
    }
    EXPECT_TRUE(isContinueEx("IF05"));
    EXPECT_FALSE(isContinueEx("IF0505"));
    EXPECT_FALSE(isContinueEx("IF"));
    EXPECT_FALSE(isContinueEx(""));
}

TEST_F(StockTypeTest, ShortNames) {
    struct Case {
        CodeFn fn;
        const char* name;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {isNameSTStock, "isNameSTStock", "ST", true},
        {isNameSTStock, "isNameSTStock", "S", false},
        {isName7STStock, "isName7STStock", "*ST康美", true},
        {isName7STStock, "isName7STStock", "*S", false},
        {isNameSSTStock, "isNameSSTStock", "SST", true},
        {isNameS7STStock, "isNameS7STStock", "S*ST", true},
        {isNameS7STStock, "isNameS7STStock", "S*S", false},
        {isNameSStock, "isNameSStock", "S", true},
        {isNameSStock, "isNameSStock", "S上", true},
        {isNameSStock, "isNameSStock", "SST", false},
        {isNameSStock, "isNameSStock", "S*ST", false},
        {isNameSStock, "isNameSStock", "ST", false},
        {isName7Stock, "isName7Stock", "*S", true},
        {isName7Stock, "isName7Stock", "*ST", false},
        {isName7Stock, "isName7Stock", "", false},
        {isNewStock, "isNewStock", "N新股", true},
        {isNewStock, "isNewStock", "", false},
        {isSTStock, "isSTStock", "*ST", true},
        {isSTStock, "isSTStock", "S", false},
        {isSOrSTStock, "isSOrSTStock", "AS", false},
        {isSOrSTStock, "isSOrSTStock", "AST", true},
        {isSOrSTStock, "isSOrSTStock", "S", true},
        {isCallStockOption, "isCallStockOption", "50ETF购3月", true},
        {isCallStockOption, "isCallStockOption", "C", true},
        {isCallStockOption, "isCallStockOption", "50ETF沽3月", false},
        {[](const std::string& n) { return isPutStockOption(n); }, "isPutStockOption", "50ETF沽3月",
         true},
        {[](const std::string& n) { return isPutStockOption(n); }, "isPutStockOption", "P", true},
        {[](const std::string& n) { return isPutStockOption(n); }, "isPutStockOption", "c", false},
        {isAdjustStockOption, "isAdjustStockOption", "50ETF购3月2800A", true},
        {isAdjustStockOption, "isAdjustStockOption", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.fn(c.text)) << c.name << "(" << c.text << ")";
    }
    EXPECT_FALSE(isStockOption("50ETF购3月", "1000001"));
    EXPECT_TRUE(isStockOption("50ETF购3月", "10000001"));
    EXPECT_TRUE(isStockOption("P", "10000001"));
    EXPECT_FALSE(isStockOption("X", "10000001"));
    EXPECT_TRUE(isInnovate(1));
    EXPECT_FALSE(isInnovate(2));
    EXPECT_TRUE(isBasics(2));
    EXPECT_TRUE(isSelection(3));
    EXPECT_TRUE(isSuetransaction(1));
    EXPECT_FALSE(isSuetransaction(0));
}

// ---- price ticks and markets of codes ----

TEST_F(StockTypeTest, PriceTicksWithoutConfiguration) {
    struct Case {
        const char* market;
        const char* code;
        double tick;
    };
    const Case cases[] = {
        {"SH", "600000", 0.01},
        {"SZ", "000001", 0.01},
        {"IF", "IF2401", 0.2},
        {"CFFEX", "IF2401", 0.2},
        {"CFFEX", "TF2403", 0.002},
        {"IF", "TF2403", 0.002},
        {"SF", "au2406", 0.05},
        {"SHFE", "au2406", 0.05},
        {"SHFE", "ru2405", 5},
        {"SHFE", "al2405", 5},
        {"SHFE", "pb2405", 5},
        {"SHFE", "zn2405", 5},
        {"SHFE", "cu2405", 10},
        {"SHFE", "ag2406", 1},
        {"SHFE", "a", 1},
        {"DF", "m2405", 1},
        {"ZF", "SR405", 1},
        {"GFO", "si2405-C-1", 1},
        {"DCE", "m2405", 1},
        {"CZCE", "SR405", 1},
        {"GF", "ci2405", 0.05},
        {"GFEX", "si2405", 5},
        {"GFEX", "lc2405", 1},
        {"SHO", "10006000", 0.0001},
        {"YSWP", "x", 2.5},
        {"SZO", "90000001", 0.0001},
        {"SZO", "91000001", 0.0001},
        {"SZO", "92000001", 0.001},
        {"SZO", "9", 0.001},
        {"SHFI", "x", 0.001},
        {"INE", "sc2405", 0.01},
        {"sh", "600000", 0.01},
        {"shfe", "cu2405", 0.01},
        {"XYZ", "x", 0.01},
        {"", "", 0.01},
        {"IFO", "IO2401-C-3000", 0.01},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.tick, getPricePrecision(c.market, c.code)) << c.market << " " << c.code;
    }
}

TEST_F(StockTypeTest, PriceTicksFromSecurityTypes) {
    center()->init(
        "[baseTypes]\nb=900***,SH,100002\netf=51****,SH,100013\ncb=11****,SH,135\n"
        "repo=204***,SH,100020\nszfund=16****,SZ,100004\nszgold=159934,SZ,100022\n");
    EXPECT_DOUBLE_EQ(0.001, getPricePrecision("SH", "900901"));
    EXPECT_DOUBLE_EQ(0.001, getPricePrecision("SH", "510050"));
    EXPECT_DOUBLE_EQ(0.001, getPricePrecision("SH", "110001"));
    EXPECT_DOUBLE_EQ(0.005, getPricePrecision("SH", "204001"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecision("SH", "600000"));
    EXPECT_DOUBLE_EQ(0.001, getPricePrecision("SZ", "160001"));
    EXPECT_DOUBLE_EQ(0.001, getPricePrecision("SZ", "159934"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecision("SZ", "000001"));
}

TEST_F(StockTypeTest, PriceTicksByRealMarket) {
    center()->init(
        "[optionTypes]\nifo=IO....-C-?,IFO,100053\nsfo=cu....C?,SFO,100050\ndfo=m....-C-?,DFO,"
        "100052\n"
        "zfo=SR...C?,ZFO,100051\nine=sc....C?,INE,100058\ngfo=si....-C-?,GFO,100060\n");
    EXPECT_DOUBLE_EQ(getPricePrecision("IF", "sc2405"),
                     getPricePrecisionByRealMarket("INE", "sc2405"));
    EXPECT_DOUBLE_EQ(0.2, getPricePrecisionByRealMarket("INE", "sc2405"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecisionByRealMarket("INE", "sc2405C500"));
    EXPECT_DOUBLE_EQ(1, getPricePrecisionByRealMarket("DCE", "c2405"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecisionByRealMarket("DCE", "m2405-C-3000"));
    EXPECT_DOUBLE_EQ(10, getPricePrecisionByRealMarket("SHFE", "cu2405"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecisionByRealMarket("SHFE", "cu2405C60000"));
    EXPECT_DOUBLE_EQ(1, getPricePrecisionByRealMarket("CZCE", "CF405"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecisionByRealMarket("CZCE", "SR405C5000"));
    EXPECT_DOUBLE_EQ(0.002, getPricePrecisionByRealMarket("CFFEX", "TF2403"));
    EXPECT_DOUBLE_EQ(0.01, getPricePrecisionByRealMarket("CFFEX", "IO2401-C-3000"));
    EXPECT_DOUBLE_EQ(5, getPricePrecisionByRealMarket("GFEX", "si2405"));
    EXPECT_DOUBLE_EQ(1, getPricePrecisionByRealMarket("GFEX", "si2405-C-15000"));
    EXPECT_DOUBLE_EQ(0.0001, getPricePrecisionByRealMarket("SHO", "10006000"));
}

TEST_F(StockTypeTest, IndexCodes) {
    EXPECT_EQ("000001", getMarketIndexCode("SH"));
    EXPECT_EQ("399001", getMarketIndexCode("SZ"));
    EXPECT_EQ("", getMarketIndexCode("BJ"));
    EXPECT_EQ("", getMarketIndexCode("sh"));
}

TEST_F(StockTypeTest, MarketsOfCodes) {
    EXPECT_EQ("", getMarketByStockCode("600000"));
    EXPECT_EQ((std::list<std::string>{"SH", "SZ"}), getMultiMarketByStockCode("600000"));
    center()->init(
        "[baseTypes]\nsha=60****,SH,101\nszb=20****,SZ,10002\nbj=83****,BJ,20002\n"
        "ipo=73****,SH,159\nszfund=5*****,SZ,10003\nshfund=5*****,SH,103\n"
        "shrepo=204***,SH,126\n");
    EXPECT_EQ("SH", getMarketByStockCode("600000"));
    EXPECT_EQ("SZ", getMarketByStockCode("200001"));
    EXPECT_EQ("BJ", getMarketByStockCode("830001"));
    EXPECT_EQ("SH", getMarketByStockCode("730001"));
    EXPECT_EQ("SH", getMarketByStockCode("510001"));
    EXPECT_EQ("", getMarketByStockCode("999999"));
    EXPECT_EQ((std::list<std::string>{"SH", "SZ"}), getMultiMarketByStockCode("510001"));
    EXPECT_EQ((std::list<std::string>{"BJ"}), getMultiMarketByStockCode("830001"));
    // The IPO test is not part of the list.
    EXPECT_EQ((std::list<std::string>{"SH", "SZ"}), getMultiMarketByStockCode("730001"));

    EXPECT_EQ(70, convertZhangToNum(7, "204001"));
    EXPECT_EQ(7, convertNumToZhang(75, "204001"));
    EXPECT_EQ(-7, convertNumToZhang(-75, "204001"));
    EXPECT_EQ(7, convertZhangToNum(7, "600000"));
    EXPECT_EQ(75, convertNumToZhang(75, "600000"));
}

}  // namespace
