#include "kvi/structs/ParamFunctions.h"

#include <gtest/gtest.h>

#include "qzservice/rpc_CoreStructs.h"

namespace {

// Type code with category c (bits 52-57) and subtype s (bits 44-51).
unsigned long long typeCode(unsigned long long c, unsigned long long s) {
    return (c << 52) | (s << 44);
}

struct StockTypeCase {
    const char* market;
    unsigned category;
    unsigned subtype;
    int expected;
};

TEST(GetStockType, RulesPerMarket) {
    const StockTypeCase cases[] = {
        // Shanghai
        {"SH", 0, 1, 12},
        {"SH", 1, 3, 14},
        {"SH", 2, 3, 14},
        {"SH", 0, 3, 0},  // subtype 3 belongs to categories 1 and 2 only
        {"SH", 5, 3, 0},
        {"SH", 4, 3, 137},
        {"SH", 4, 1, 135},
        {"SH", 4, 7, 141},
        {"SH", 0, 7, 18},
        {"SH", 4, 8, 19},
        {"SH", 4, 12, 22},
        {"SH", 0, 11, 22},
        {"SH", 0, 12, 0},
        {"SH", 9, 28, 39},
        {"SH", 0, 64, 75},
        {"SH", 0, 68, 79},
        {"SH", 0, 69, 0},
        {"SH", 10, 30, 41},
        {"SH", 10, 37, 48},
        {"SH", 10, 40, 51},
        {"SH", 10, 36, 0},
        {"SH", 9, 30, 0},  // category 10 only
        {"SH", 0, 0, 0},
        // Shenzhen
        {"SZ", 0, 1, 80},
        {"SZ", 3, 7, 86},
        {"SZ", 4, 2, 22},
        {"SZ", 4, 8, 87},
        {"SZ", 0, 26, 105},
        {"SZ", 0, 27, 0},
        {"SZ", 4, 27, 22},
        {"SZ", 0, 28, 106},
        {"SZ", 0, 29, 107},
        {"SZ", 0, 30, 108},
        {"SZ", 0, 31, 0},
        {"SZ", 0, 32, 0},
        {"SZ", 0, 33, 109},
        {"SZ", 0, 39, 115},
        {"SZ", 0, 40, 0},
        {"SZ", 10, 200, 116},
        {"SZ", 10, 202, 118},
        {"SZ", 10, 203, 0},
        {"SZ", 10, 204, 120},
        {"SZ", 10, 206, 122},
        {"SZ", 0, 200, 0},
        // National equities exchange
        {"NEEQ", 0, 1, 123},
        {"NEEQ", 0, 7, 129},
        {"NEEQ", 4, 7, 22},
        {"NEEQ", 0, 8, 130},
        {"NEEQ", 10, 9, 131},
        {"NEEQ", 0, 9, 0},
        {"NEEQ", 4, 9, 22},
        {"NEEQ", 0, 10, 132},
        {"NEEQ", 0, 11, 133},
        {"NEEQ", 0, 12, 134},
        {"NEEQ", 0, 13, 0},
        // Any other market: the category alone
        {"sh", 5, 3, 0},
        {"sh", 11, 3, 11},
        {"HK", 12, 0, 0},
        {"HK", 1, 200, 1},
        {"HK", 4, 8, 4},
        {"HK", 10, 1, 10},
        {"", 6, 0, 6},
        {"", 0, 0, 0},
        {"", 63, 0, 0},
        {"NEEQ ", 7, 1, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvi::getStockType(typeCode(c.category, c.subtype), c.market), c.expected)
            << c.market << " category " << c.category << " subtype " << c.subtype;
    }
}

TEST(GetStockType, BitsOutsideCategoryAndSubtypeAreIgnored) {
    const unsigned long long noise = ~((0x3FULL << 52) | (0xFFULL << 44));
    EXPECT_EQ(noise & typeCode(63, 255), 0u);
    EXPECT_EQ(kvi::getStockType(typeCode(1, 3) | noise, "SH"), 14);
    EXPECT_EQ(kvi::getStockType(typeCode(10, 204) | noise, "SZ"), 120);
    EXPECT_EQ(kvi::getStockType(typeCode(5, 0) | noise, "XX"), 0);
    EXPECT_EQ(kvi::getStockType(noise, "XX"), 0);
    // category 0x3F with bit 58 set above it: still category 63
    EXPECT_EQ(kvi::getStockType(typeCode(63, 0) | (1ULL << 58), "XX"), 0);
    EXPECT_EQ(kvi::getStockType(0x0030000000000000ULL, "XX"), 3);   // category 3
    EXPECT_EQ(kvi::getStockType(0x0010300000000000ULL, "SH"), 14);  // category 1, subtype 3
}

TEST(GetExchangeType, OneByteCodes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"D", "SH"}, {"1", "SH"}, {"2", "SZ"}, {"8", "SZ"}, {"H", "SZ"}, {"X", "X"},
        {"d", "d"},  {"0", "0"},  {"SH", ""},  {"", ""},    {"11", ""},  {"H ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvi::getExchangeType(c.in), c.out) << "'" << c.in << "'";
    }
}

TEST(GetAccountId, SubAccountWins) {
    auto acc = boost::make_shared<qzservice::CAccountInfo>();
    acc->m_strAccountID = "100";
    acc->m_strSubAccount = "A1";
    EXPECT_EQ(kvi::getAccountID(acc), "A1");
    acc->m_strSubAccount.clear();
    EXPECT_EQ(kvi::getAccountID(acc), "100");
    EXPECT_EQ(kvi::getAccountID(qzservice::CAccountInfoPtr()), "");
}

using Values = std::map<std::string, std::string>;

struct ParamCase {
    const char* name;
    std::string text;
    Values expected;
};

TEST(Get3rdPartyTradeParamValues, Fields) {
    const std::string S("\x01");
    const ParamCase cases[] = {
        {"all tagged fields",
         S + "6061=VWAP" + S + "100=SZ" + S + "55=000001" + S + "44=10.5" + S + "38=1000" + S +
             "7056=18" + S,
         {{"m_strOrderType", "VWAP"},
          {"m_strMarket", "SZ"},
          {"m_strInstrument", "000001"},
          {"m_dPrice", "10.5"},
          {"m_nVolume", "1000"},
          {"m_eOperationType", "18"}}},
        {"SS becomes SH", S + "100=SS" + S, {{"m_strMarket", "SH"}}},
        {"SSE stays", S + "100=SSE" + S, {{"m_strMarket", "SSE"}}},
        {"named fields",
         "m_dLimitOverRate&&0.2||m_dMinAmountPerOrder&&5000||m_nValidTimeStart&&93000||m_"
         "nValidTimeEnd&&"
         "150000||m_nStopTradeForOwnHiLow&&1||",
         {{"m_dMaxPartRate", "0.2"},
          {"m_dMinAmountPerOrder", "5000"},
          {"m_nValidTimeStart", "93000"},
          {"m_nValidTimeEnd", "150000"},
          {"m_nStopTradeForOwnHiLow", "1"}}},
        {"operation at the end without 0x01",
         S + "55=600000" + S + "7056=3",
         {{"m_strInstrument", "600000"}, {"m_eOperationType", "3"}}},
        {"empty operation at the end adds nothing", S + "7056=", {}},
        {"empty operation before 0x01 is stored", S + "7056=" + S, {{"m_eOperationType", ""}}},
        {"tagged value without following 0x01", S + "55=600000", {}},
        {"named value without ||", "m_nValidTimeEnd&&150000", {}},
        {"empty named value", "m_nValidTimeStart&&||", {{"m_nValidTimeStart", ""}}},
        {"empty tagged value", S + "44=" + S, {{"m_dPrice", ""}}},
        {"first occurrence wins", S + "38=100" + S + "38=200" + S, {{"m_nVolume", "100"}}},
        {"tag needs its leading 0x01", "55=600000" + S, {}},
        {"tag 551 is not tag 55", S + "551=X" + S, {}},
        {"no order type", S + "55=1" + S, {{"m_strInstrument", "1"}}},
        {"mixed, vendor text in between",
         S + "6061=TWAP" + S + "m_dLimitOverRate&&0.3||m_strCmdRemark&&x||" + S + "7056=19",
         {{"m_strOrderType", "TWAP"}, {"m_dMaxPartRate", "0.3"}, {"m_eOperationType", "19"}}},
        {"named value ends at the first || after it",
         "m_nValidTimeEnd&&1||2||",
         {{"m_nValidTimeEnd", "1"}}},
    };
    for (const auto& c : cases) {
        Values v;
        kvi::get3rdPartyTradeParamValues(c.text, v);
        EXPECT_EQ(v, c.expected) << c.name;
    }
}

TEST(Get3rdPartyTradeParamValues, KeepsExistingEntries) {
    Values v{{"m_nVolume", "7"}, {"other", "x"}};
    kvi::get3rdPartyTradeParamValues(std::string("\x01"
                                                 "38=100\x01"
                                                 "55=A\x01"),
                                     v);
    EXPECT_EQ(v, (Values{{"m_nVolume", "7"}, {"other", "x"}, {"m_strInstrument", "A"}}));

    Values before{{"m_strMarket", "SZ"}};
    Values w = before;
    kvi::get3rdPartyTradeParamValues("", w);
    EXPECT_EQ(w, before);
}

}  // namespace
