// Operation types and their codes: every lookup against tables written out by hand,
// including the values outside each table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kvi/api/KvTraderApiImp.h"

namespace {

using Api = kvi::KvTraderApiImplement;
using kvi::EOperationType;

EOperationType op(int code) {
    return EOperationType(code);
}

// Every code a set-valued lookup is checked over: the tables' codes, their neighbours
// and values far outside.
std::vector<int> probeCodes() {
    std::vector<int> codes;
    for (int c = -3; c <= 60; ++c) {
        codes.push_back(c);
    }
    for (int c : {1000, 1003, 1004, 1005, 1006, 1009, 1010, 1011, 1012,       1013,
                  1021, 1022, 1023, 1024, 1025, 1042, 1043, 1044, 1045,       1088,
                  1089, 1090, 1091, 1092, 1153, 1154, 1155, 1156, 2147483647, -2147483647 - 1}) {
        codes.push_back(c);
    }
    return codes;
}

void expectExactly(const char* what, bool (*lookup)(EOperationType), const std::set<int>& yes) {
    for (int code : probeCodes()) {
        EXPECT_EQ(lookup(op(code)), yes.count(code) == 1) << what << "(" << code << ")";
    }
}

TEST(OrderCodeMapping, buyAndSellSets) {
    const std::set<int> buy = {0,  4,  5,  8,  9,  12, 13, 15,   17,   18,   20,   22,   26,
                               28, 32, 35, 37, 38, 40, 55, 1004, 1011, 1022, 1043, 1091, 1154};
    const std::set<int> sell = {1,  2,    3,    6,    7,    10,   11,   19,   21,  23, 24,
                                25, 27,   29,   30,   33,   34,   36,   39,   41,  50, 52,
                                56, 1005, 1010, 1012, 1023, 1024, 1044, 1089, 1090};
    expectExactly("isBuy", &Api::isBuy, buy);
    expectExactly("isSell", &Api::isSell, sell);
    for (int code : {14, 16, 31, 1155}) {
        EXPECT_FALSE(Api::isBuy(op(code)));
        EXPECT_FALSE(Api::isSell(op(code)));
    }
}

TEST(OrderCodeMapping, directionAndOrderType) {
    struct Row {
        int op;
        int direction;
        int orderType;
    };
    const Row rows[] = {
        {0, '0', 1},    {1, '1', 2},    {14, -1, 2},    {15, '0', 1},  {16, -1, 2},
        {17, '0', 1},   {18, '0', 1},   {19, '1', 2},   {31, -1, 2},   {-1, -1, 2},
        {1089, '1', 2}, {1091, '0', 1}, {1154, '0', 1}, {1155, -1, 2}, {999, -1, 2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getDirectionByOperation(op(r.op)), r.direction) << r.op;
        EXPECT_EQ(Api::getOrderType(op(r.op)), r.orderType) << r.op;
    }
}

TEST(OrderCodeMapping, offsetFlag) {
    const std::set<int> open = {0,  4,  5,  8,  9,  18,   20,   22,   26,   28,
                                32, 34, 36, 38, 55, 1004, 1011, 1022, 1043, 1091};
    const std::set<int> close = {1,  2,  3,  6,  7,    19,   21,   23,   24,   25,   27,   29,  33,
                                 35, 37, 39, 56, 1005, 1010, 1012, 1023, 1024, 1044, 1089, 1090};
    for (int code : probeCodes()) {
        int expected = -1;
        if (open.count(code)) {
            expected = '0';
        } else if (close.count(code)) {
            expected = '1';
        } else if (code == 30) {
            expected = 'Q';
        } else if (code == 31) {
            expected = 'B';
        } else if (code == 40) {
            expected = 'E';
        } else if (code == 41) {
            expected = 'F';
        } else if (code == 50) {
            expected = 'D';
        }
        EXPECT_EQ(Api::getOffsetFlagByOperation(op(code)), expected) << code;
    }
    // Direction for futures, opening/closing for options.
    EXPECT_EQ(Api::getOffsetFlagByOperation(op(3)), '1');
    EXPECT_EQ(Api::getOffsetFlagByOperation(op(4)), '0');
    EXPECT_EQ(Api::getOffsetFlagByOperation(op(34)), '0');
    EXPECT_EQ(Api::getOffsetFlagByOperation(op(35)), '1');
    for (int code = 10; code <= 17; ++code) {
        EXPECT_EQ(Api::getOffsetFlagByOperation(op(code)), -1) << code;
    }
}

TEST(OrderCodeMapping, openFlagAndAlgoOpenFlag) {
    struct Row {
        int flag;
        const char* text;
    };
    const Row rows[] = {{'0', "0"}, {'1', "1"},       {'2', "0"}, {'9', "0"}, {'A', "0"},
                        {'B', "0"}, {'C', "0"},       {'D', "X"}, {'E', "Y"}, {'F', "Z"},
                        {'G', "0"}, {'Q', "0"},       {-1, "0"},  {0, "0"},   {'0' - 1, "0"},
                        {255, "0"}, {2147483647, "0"}};
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getOpenFlag(kvi::EOffsetFlagType(r.flag)), r.text) << r.flag;
    }
    struct AlgoRow {
        int op;
        int flag;
    };
    const AlgoRow algo[] = {{0, 0},  {1, 1},  {3, 1},    {50, 0},   {40, 0},  {41, 0},
                            {30, 0}, {31, 0}, {1090, 1}, {1091, 0}, {999, 0}, {-1, 0}};
    for (const AlgoRow& r : algo) {
        EXPECT_EQ(Api::getAlgoOpenFlag(op(r.op)), r.flag) << r.op;
    }
}

TEST(OrderCodeMapping, counterTexts) {
    EXPECT_EQ(Api::getStkOptEntrustBS(kvi::EEntrustBS('1')), "1");
    EXPECT_EQ(Api::getStkOptEntrustBS(kvi::EEntrustBS('0')), "0");
    EXPECT_EQ(Api::getStkOptEntrustBS(kvi::EEntrustBS(7)), "0");

    struct Row {
        int op;
        const char* covered;
        const char* entrustType;
        const char* creditEntrust;
        const char* cashgroup;
        const char* fixMargin;
    };
    const Row rows[] = {
        {18, "0", "0", "9", "1", "1"},   {19, "0", "0", "9", "1", "2"},
        {20, "0", "0", "6", "1", "3"},   {21, "0", "0", "7", "1", "4"},
        {22, "0", "0", "7", "1", "5"},   {23, "0", "0", "7", "1", ""},
        {24, "0", "0", "6", "1", "6"},   {25, "0", "0", "6", "1", ""},
        {36, "1", "0", "9", "1", ""},    {37, "1", "0", "9", "1", ""},
        {38, "0", "1", "9", "1", ""},    {39, "0", "1", "9", "1", ""},
        {40, "0", "2", "9", "1", ""},    {41, "0", "3", "9", "1", ""},
        {1010, "0", "0", "7", "2", "4"}, {1011, "0", "0", "7", "2", "5"},
        {1012, "0", "0", "7", "2", ""},  {1022, "0", "0", "6", "2", "3"},
        {1023, "0", "0", "6", "2", "6"}, {1024, "0", "0", "6", "2", ""},
        {1089, "0", "4", "9", "1", ""},  {1090, "0", "5", "9", "1", ""},
        {1091, "0", "6", "9", "1", ""},  {0, "0", "0", "9", "1", ""},
        {-1, "0", "0", "9", "1", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getCoveredFlag(op(r.op)), r.covered) << r.op;
        EXPECT_EQ(Api::getEntrustTypeByOperationType(op(r.op)), r.entrustType) << r.op;
        EXPECT_EQ(Api::getEntrustTypeByOperation(op(r.op)), r.creditEntrust) << r.op;
        EXPECT_EQ(Api::getCashgroupByOperation(op(r.op)), r.cashgroup) << r.op;
        EXPECT_EQ(Api::getFixMarginTradeType(op(r.op)), r.fixMargin) << r.op;
    }

    struct BsRow {
        int flag;
        const char* text;
    };
    const BsRow bs[] = {{'0', "1"}, {'1', "2"}, {'B', "C"}, {'C', "3"},
                        {'Q', "R"}, {'D', "1"}, {-1, "1"},  {'E', "1"}};
    for (const BsRow& r : bs) {
        EXPECT_EQ(Api::getEntrustBS(kvi::EOffsetFlagType(r.flag)), r.text) << r.flag;
    }
}

TEST(OrderCodeMapping, entrustTypesOfTheCodeParameter) {
    struct Row {
        int op;
        int credit;
        int stockOption;
    };
    const Row rows[] = {
        {20, 54, 48},   {24, 54, 48},   {25, 54, 48},   {1022, 54, 48}, {1023, 54, 48},
        {1024, 54, 48}, {21, 55, 48},   {22, 55, 48},   {23, 55, 48},   {1010, 55, 48},
        {1011, 55, 48}, {1012, 55, 48}, {18, 57, 48},   {0, 57, 48},    {-1, 57, 48},
        {1089, 57, 65}, {1090, 57, 66}, {1091, 57, 67}, {1154, 57, 48},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getCreditOperationType(qzservice::EOperationType(r.op)), r.credit) << r.op;
        EXPECT_EQ(Api::getStkOptOperationType(qzservice::EOperationType(r.op)), r.stockOption)
            << r.op;
    }
}

TEST(OrderCodeMapping, operationClasses) {
    std::set<int> future;
    for (int c = 0; c <= 17; ++c) {
        future.insert(c);
    }
    expectExactly("isFutureOpType", &Api::isFutureOpType, future);
    expectExactly("isFutureOptionOpType", &Api::isFutureOptionOpType, {0, 1, 2, 3, 4, 5, 50});
    expectExactly("isCreditOpType", &Api::isCreditOpType, {20, 21, 22, 23, 24, 25});
    expectExactly("isSpecialCreditOpType", &Api::isSpecialCreditOpType,
                  {1010, 1011, 1012, 1022, 1023, 1024});
    expectExactly("isStockOpType", &Api::isStockOpType, {18, 19, 26, 27, 28, 29, 30, 31});
    expectExactly("isGGTOpType", &Api::isGGTOpType, {18, 19});
    expectExactly("isStockOptionOpType", &Api::isStockOptionOpType,
                  {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 1089, 1090, 1091, 1154, 1155});
    expectExactly("isETFOpType", &Api::isETFOpType, {1004, 1005});
}

TEST(OrderCodeMapping, priceLevelsHedgeFlagsAndStatuses) {
    for (int p = -2; p <= 15; ++p) {
        EXPECT_EQ(Api::isSellPriceFor2345(qzservice::EPriceType(p)), p >= 0 && p <= 3) << p;
        EXPECT_EQ(Api::isBuyPriceFor2345(qzservice::EPriceType(p)), p >= 7 && p <= 10) << p;
    }
    struct Row {
        int code;
        bool hedge;
        bool complete;
    };
    const Row rows[] = {{'0', false, false}, {'1', true, false},  {'2', true, false},
                        {'3', true, false},  {'4', false, false}, {'5', false, true},
                        {'6', false, true},  {'7', false, false}, {'8', false, true},
                        {'9', false, true},  {'a', false, false}, {-1, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(Api::isAvailableEHedgeFlag(kvi::EHedgeFlagType(r.code)), r.hedge) << r.code;
        EXPECT_EQ(Api::isStkComplete(kvi::EEntrustStatus(r.code)), r.complete) << r.code;
    }
}

TEST(OrderCodeMapping, instrumentProduct) {
    struct Row {
        const char* code;
        const char* product;
    };
    const Row rows[] = {
        {"", ""},       {"600000", ""},        {"rb2405", "rb"},         {"IF2412", "IF"},
        {"a1b2", "ab"}, {"SR501C6000", "SRC"}, {"m2409-C-3000", "m-C-"}, {"10005001", ""},
        {"AU", "AU"}};
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getInstrumentTypeByInstrumentId(r.code), r.product) << r.code;
    }
}

TEST(OrderCodeMapping, availableMarkets) {
    for (const char* m :
         {"SH",  "SZ",      "BJ",  "SSE",      "SZSE", "SF",    "SHFE", "DF",  "DCE",
          "ZF",  "CZCE",    "GF",  "GFEX",     "IF",   "CFFEX", "INE",  "SHO", "SZO",
          "HGT", "SSEHKEX", "SGT", "SZSEHKEX", "NEEQ", "WP",    "LME"}) {
        EXPECT_TRUE(Api::isAvailableMarket(m)) << m;
    }
    for (const char* m : {"", "sh", "XX", "SGX", "CME", "HK"}) {
        EXPECT_FALSE(Api::isAvailableMarket(m)) << m;
    }
}

TEST(OrderCodeMapping, tradeTypeOfBrokerType) {
    const int mask = 1072955391;
    struct Row {
        int broker;
        int tradeType;
    };
    const Row rows[] = {{1, 2},      {2, 1},     {3, 8},     {4, mask},  {5, 1024},
                        {6, 32},     {7, 128},   {8, mask},  {9, mask},  {10, 256},
                        {11, 16384}, {12, mask}, {13, mask}, {14, 2048}, {15, 2048},
                        {16, mask},  {0, mask},  {-1, mask}, {100, mask}};
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getCommandTradeTypeByBrokerType(qzservice::EKVBrokerType(r.broker)),
                  r.tradeType)
            << r.broker;
    }
}

TEST(OrderCodeMapping, traderTypeFilter) {
    const int mask = 0x3FF3FFFF;
    for (int v = -2; v <= 20; ++v) {
        const bool kept = v == 1 || v == 2 || v == 4 || v == 8 || v == 16;
        EXPECT_EQ(Api::getTraderType(v), kept ? v : mask) << v;
    }
    EXPECT_EQ(Api::getTraderType(2147483647), mask);
}

TEST(OrderCodeMapping, overseasDuration) {
    struct Row {
        int duration;
        int code;
    };
    const Row rows[] = {{'0', 49},       {'1', 96},        {'2', 95}, {'3', 92},
                        {'4', 93},       {'5', 97},        {'6', 94}, {'7', 2147483647},
                        {0, 2147483647}, {-1, 2147483647}, {49, 96}};
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getDurationType(kvi::EAbroadDurationType(r.duration)), r.code) << r.duration;
    }
}

TEST(OrderCodeMapping, utcDateText) {
    struct Row {
        int seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, "19700101-00:00:00"},          {86399, "19700101-23:59:59"},
        {951782400, "20000229-00:00:00"},  {1734393600, "20241217-00:00:00"},
        {1734422399, "20241217-07:59:59"}, {2147483647, "20380119-03:14:07"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Api::getDateBySecondsSubEightH(r.seconds), r.text) << r.seconds;
    }
}

}  // namespace
