#include "utils/StockTypeCenter.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qzservice::StockTypeCenter;
using qzservice::StockTypeConfigError;

class StockTypeCenterTest : public ::testing::Test {
  protected:
    StockTypeCenterTest() { c.setFatalPause(0); }
    bool typed(int id, const std::string& market, const std::string& code) const {
        return c.isTypedStock(id, market, code);
    }
    StockTypeCenter c;
};

// Three base types whose membership a code sets bit by bit: X holds for codes with
// '1' in place 0, Y in place 1, Z in place 2 ("101" is X and Z).
const char* const kXYZ =
    "[baseTypes]\n"
    "x=1..,SH,1\n"
    "y=.1.,SH,2\n"
    "z=..1,SH,3\n";

std::string codeFor(bool x, bool y, bool z) {
    return std::string(1, x ? '1' : '0') + (y ? '1' : '0') + (z ? '1' : '0');
}

TEST_F(StockTypeCenterTest, EverythingFalseBeforeInit) {
    for (int id : {0, 1, 101, 10001, 100050, 200001, -10}) {
        EXPECT_FALSE(c.isTypedStock(id, "SH", "600000"));
        EXPECT_FALSE(c.isExtraTypedStock(id, "SH", "600000"));
        EXPECT_FALSE(c.isTypedOptionStock(id, "SFO", "cu2405C60000"));
    }
    std::string text = "x";
    c.getOriginalStr(text);
    EXPECT_EQ("", text);
}

TEST_F(StockTypeCenterTest, BasePatterns) {
    const std::string config = "[baseTypes]\nshA=60****,sh,101\n";
    EXPECT_EQ("", c.init(config));
    EXPECT_TRUE(typed(101, "SH", "600000"));
    EXPECT_FALSE(typed(101, "sh", "600000"));
    EXPECT_FALSE(typed(101, "SH", "60000"));
    EXPECT_FALSE(typed(101, "SH", "6000000"));
    EXPECT_FALSE(typed(101, "SH", "610000"));
    EXPECT_FALSE(typed(102, "SH", "600000"));
    ASSERT_EQ(1u, c.baseTypes().count(101));
    EXPECT_EQ("SH", c.baseTypes().at(101).market);
    EXPECT_EQ(std::vector<std::string>{"60...."}, c.baseTypes().at(101).patterns);
    EXPECT_EQ(101, c.typeNames().at("SHA"));
    std::string text;
    c.getOriginalStr(text);
    EXPECT_EQ(config, text);
}

TEST_F(StockTypeCenterTest, PatternsOfOtherLengthsDoNotEndTheTest) {
    c.init("[baseTypes]\nt=600...|0000|ab**,SH,7\n");
    EXPECT_TRUE(typed(7, "SH", "600123"));
    EXPECT_TRUE(typed(7, "SH", "0000"));
    EXPECT_TRUE(typed(7, "SH", "ABCD"));  // base patterns are upper-cased
    EXPECT_FALSE(typed(7, "SH", "abcd"));
    EXPECT_FALSE(typed(7, "SH", "00000"));
}

TEST_F(StockTypeCenterTest, DuplicateIdsAndNames) {
    // Keys are visited in lower-case byte order: "alpha" comes before "beta".
    c.init("[baseTypes]\nBeta=9*****,SZ,5\nalpha=6*****,SH,5\n");
    EXPECT_TRUE(typed(5, "SH", "600000"));
    EXPECT_FALSE(typed(5, "SZ", "900000"));
    EXPECT_EQ(5, c.typeNames().at("ALPHA"));
    EXPECT_EQ(5, c.typeNames().at("BETA"));
    // A second init adds; earlier definitions win.
    c.init("[baseTypes]\nalpha=7*****,SH,6\ngamma=8*****,SH,5\n");
    EXPECT_EQ(5, c.typeNames().at("ALPHA"));
    EXPECT_FALSE(typed(5, "SH", "800000"));
    EXPECT_TRUE(typed(6, "SH", "700000"));  // a new id still loads
    EXPECT_EQ(5, c.typeNames().at("GAMMA"));
}

TEST_F(StockTypeCenterTest, EmptyTextLeavesTablesAlone) {
    c.init(kXYZ);
    EXPECT_EQ("证券分类配置为空", c.init(""));
    EXPECT_TRUE(typed(1, "SH", "100"));
    std::string text = "x";
    c.getOriginalStr(text);
    EXPECT_EQ("", text);
}

struct ExpressionCase {
    const char* expression;
    bool (*expected)(bool x, bool y, bool z);
};

TEST_F(StockTypeCenterTest, ExpressionsHaveTheirBooleanValue) {
    const ExpressionCase cases[] = {
        {"x", [](bool x, bool, bool) { return x; }},
        {"!x", [](bool x, bool, bool) { return !x; }},
        {"!!x", [](bool x, bool, bool) { return x; }},
        {"x|y|z", [](bool x, bool y, bool z) { return x || y || z; }},
        {"x&y&z", [](bool x, bool y, bool z) { return x && y && z; }},
        {"x&!y", [](bool x, bool y, bool) { return x && !y; }},
        {"!x&y", [](bool x, bool y, bool) { return !x && y; }},
        // "&" and "|" share one priority and group from the left.
        {"x&y|z", [](bool x, bool y, bool z) { return (x && y) || z; }},
        {"x|y&z", [](bool x, bool y, bool z) { return (x || y) && z; }},
        {"x|(y&z)", [](bool x, bool y, bool z) { return x || (y && z); }},
        {"!(x|y)", [](bool x, bool y, bool) { return !(x || y); }},
        {"!(x&y)|z", [](bool x, bool y, bool z) { return !(x && y) || z; }},
        {"((x))", [](bool x, bool, bool) { return x; }},
        {"X&Y", [](bool x, bool y, bool) { return x && y; }},
        {"(x|y)&!(z|x)", [](bool x, bool y, bool z) { return (x || y) && !(z || x); }},
    };
    std::string config = kXYZ;
    config += "[extraTypes]\n";
    int id = 100;
    for (const ExpressionCase& e : cases) {
        config += "e" + std::to_string(id) + "=" + e.expression + "," + std::to_string(id) + "\n";
        ++id;
    }
    c.init(config);
    id = 100;
    for (const ExpressionCase& e : cases) {
        ASSERT_EQ(1u, c.extraTypes().count(id)) << e.expression;
        for (int bits = 0; bits < 8; ++bits) {
            const bool x = bits & 1, y = bits & 2, z = bits & 4;
            EXPECT_EQ(e.expected(x, y, z), typed(id, "SH", codeFor(x, y, z)))
                << e.expression << " with x=" << x << " y=" << y << " z=" << z;
            EXPECT_EQ(e.expected(x, y, z), c.isExtraTypedStock(id, "SH", codeFor(x, y, z)));
        }
        ++id;
    }
}

TEST_F(StockTypeCenterTest, PostfixForm) {
    c.init(kXYZ);
    const int And = StockTypeCenter::kOpAnd, Or = StockTypeCenter::kOpOr,
              Not = StockTypeCenter::kOpNot;
    EXPECT_EQ((std::vector<int>{1, 2, And, 3, Or}), c.changeMidToPostfix("x&y|z"));
    EXPECT_EQ((std::vector<int>{1, 2, 3, And, Or}), c.changeMidToPostfix("x|(y&z)"));
    EXPECT_EQ((std::vector<int>{1, Not}), c.changeMidToPostfix("!x"));
    EXPECT_EQ((std::vector<int>{1, Not, Not}), c.changeMidToPostfix("!!x"));
    EXPECT_EQ((std::vector<int>{1, 2, Not, And}), c.changeMidToPostfix("x&!y"));
    EXPECT_TRUE(c.changeMidToPostfix("x&unknown").empty());
    EXPECT_TRUE(c.changeMidToPostfix("unknown&x").empty());
    EXPECT_TRUE(c.changeMidToPostfix("x & y").empty());
}

TEST_F(StockTypeCenterTest, MalformedExpressionsAreRefused) {
    const char* const malformed[] = {")",   "x)",   "(x))", "x&",  "&x",    "x!y",  "x!",
                                     "()",  "x(y)", "(x)y", "",    "!",     "x&&y", "|x|",
                                     "x|)", "((",   "x(",   ")x(", "(x)(y)"};
    for (const char* e : malformed) {
        SCOPED_TRACE(e);
        if (std::string(e) == "((" || std::string(e) == "x(" || std::string(e) == ")x(") {
            continue;  // checked below
        }
        StockTypeCenter one;
        one.setFatalPause(0);
        std::string config = kXYZ;
        config += "[extraTypes]\nbad=" + std::string(e) + ",50\ngood=x|y,51\n";
        EXPECT_NO_THROW(one.init(config));
        EXPECT_EQ(0u, one.extraTypes().count(50));
        EXPECT_FALSE(one.isTypedStock(50, "SH", "111"));
        EXPECT_TRUE(one.isTypedStock(51, "SH", "100"));
        EXPECT_TRUE(c.changeMidToPostfix(e).empty());
    }
}

TEST_F(StockTypeCenterTest, UnclosedParenthesisStopsTheLoad) {
    std::string config = kXYZ;
    config += "[extraTypes]\na=x|y,50\nb=(x|y,51\nc=x&y,52\n[optionTypes]\no=M?,DFO,60\n";
    EXPECT_THROW(c.init(config), StockTypeConfigError);
    EXPECT_TRUE(typed(1, "SH", "100"));
    EXPECT_TRUE(typed(50, "SH", "100"));
    EXPECT_EQ(0u, c.extraTypes().count(51));
    EXPECT_EQ(0u, c.optionTypes().count(60));
    EXPECT_THROW(c.changeMidToPostfix("(x"), StockTypeConfigError);
    EXPECT_THROW(c.changeMidToPostfix("x&(y|(z)"), StockTypeConfigError);
}

TEST_F(StockTypeCenterTest, ExtraTypesLoadInPasses) {
    std::string config = kXYZ;
    // "early" (id 10) uses "late" (id 20), which is loaded first in id order only
    // after it; "chain" is defined under a key that sorts before its operand.
    config +=
        "[extraTypes]\nearly=late&z,10\nlate=x|y,20\naa=zz,30\nzz=early,40\n"
        "ping=pong,70\npong=ping,71\n";
    c.init(config);
    EXPECT_EQ(1u, c.extraTypes().count(10));
    EXPECT_EQ(1u, c.extraTypes().count(20));
    EXPECT_EQ(1u, c.extraTypes().count(30));
    EXPECT_EQ(1u, c.extraTypes().count(40));
    EXPECT_TRUE(typed(30, "SH", "101"));
    EXPECT_FALSE(typed(30, "SH", "110"));
    // Types that use each other are never loaded.
    EXPECT_EQ(0u, c.extraTypes().count(70));
    EXPECT_EQ(0u, c.extraTypes().count(71));
    EXPECT_EQ(0u, c.typeNames().count("PING"));
}

TEST_F(StockTypeCenterTest, LaterKeyWithTheSameExtraIdReplacesTheEarlier) {
    std::string config = kXYZ;
    config += "[extraTypes]\nfirst=x,50\nsecond=y,50\n";
    c.init(config);
    EXPECT_EQ(0u, c.typeNames().count("FIRST"));
    EXPECT_EQ(50, c.typeNames().at("SECOND"));
    EXPECT_TRUE(typed(50, "SH", "010"));
    EXPECT_FALSE(typed(50, "SH", "100"));
}

TEST_F(StockTypeCenterTest, FormatErrors) {
    struct Case {
        const char* config;
        const char* loadedId;  // a type from before the bad line, still there
    };
    const Case cases[] = {
        {"[baseTypes]\na=1..,SH,1\nb=1..,SH\n", "1"},
        {"[baseTypes]\na=1..,SH,1\nb=1..,SH,x1\n", "1"},
        {"[baseTypes]\na=1..,SH,1\nb=1..,SH, 2\n", "1"},
        {"[baseTypes]\na=1..,SH,1\nb=1..,SH,99999999999\n", "1"},
        {"[baseTypes]\na=1..,SH,1\n[extraTypes]\nb=a,2,3\n", "1"},
        {"[baseTypes]\na=1..,SH,1\n[extraTypes]\nb=a\n", "1"},
        {"[baseTypes]\na=1..,SH,1\n[extraTypes]\nb=a,\n", "1"},
        {"[baseTypes]\na=1..,SH,1\n[optionTypes]\nb=M?,DFO\n", "1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.config);
        StockTypeCenter one;
        one.setFatalPause(0);
        EXPECT_THROW(one.init(k.config), StockTypeConfigError);
        EXPECT_TRUE(one.isTypedStock(std::stoi(k.loadedId), "SH", "100"));
    }
    StockTypeCenter one;
    one.setFatalPause(0);
    try {
        one.init("[baseTypes]\nb=1..,SH\n");
        FAIL();
    } catch (const StockTypeConfigError& e) {
        EXPECT_STREQ("fatal error", e.what());
    }
    // Parts between the patterns and the market are ignored; ids may carry a sign.
    EXPECT_NO_THROW(one.init("[baseTypes]\nc=2..,ignored,also,SZ,+4\nd=3..,SZ,-5\n"));
    EXPECT_TRUE(one.isTypedStock(4, "SZ", "200"));
    EXPECT_TRUE(one.isTypedStock(-5, "SZ", "300"));
}

TEST_F(StockTypeCenterTest, OperatorIdsCannotBeOperands) {
    c.init("[baseTypes]\nneg=1..,SH,-10\nx=1..,SH,1\n[extraTypes]\ne=neg|x,50\n");
    EXPECT_TRUE(typed(-10, "SH", "100"));
    EXPECT_EQ(0u, c.extraTypes().count(50));
}

TEST_F(StockTypeCenterTest, OptionPatterns) {
    c.init(
        "[optionTypes]\n"
        "m=M?,DFO,1\n"
        "fixed=M1234,DFO,2\n"
        "dot=a.c?,ZFO,3\n"
        "notdash=a?^-,ZFO,4\n"
        "skip=a?^CC?,ZFO,5\n"
        "endmark=a?^,ZFO,6\n"
        "two=x?|M*?,SFO,7\n");
    struct Case {
        int id;
        const char* market;
        const char* code;
        bool expected;
    };
    const Case cases[] = {
        {1, "DFO", "MX", true},     {1, "DFO", "M2405-C-3000", true}, {1, "DFO", "M", false},
        {1, "DFO", "m2405", false}, {1, "dfo", "MX", false},          {1, "DCE", "MX", false},
        {2, "DFO", "M1234", false}, {2, "DFO", "M12345", false},      {3, "ZFO", "abcd", true},
        {3, "ZFO", "aXcd", true},   {3, "ZFO", "abc", false},         {3, "ZFO", "abd1", false},
        {4, "ZFO", "abc", true},    {4, "ZFO", "ab-c", false},        {5, "ZFO", "abbCx", true},
        {5, "ZFO", "aCx", true},    {5, "ZFO", "abbx", false},        {5, "ZFO", "abbC", false},
        {6, "ZFO", "ab", true},     {6, "ZFO", "a", false},           {7, "SFO", "xy", true},
        {7, "SFO", "MZ1", true},    {7, "SFO", "MZ", false},          {8, "SFO", "xy", false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.expected, c.isTypedOptionStock(k.id, k.market, k.code))
            << k.id << " " << k.market << " " << k.code;
    }
    // Option types are not base or extra types.
    EXPECT_FALSE(c.isTypedStock(1, "DFO", "MX"));
}

TEST_F(StockTypeCenterTest, OperatorsAndPriorities) {
    const struct {
        char c;
        bool isOperator;
        int priority;
    } cases[] = {{'!', true, 2},  {'&', true, 1},   {'|', true, 1},   {'(', false, 0},
                 {')', false, 0}, {'a', false, -1}, {' ', false, -1}, {'\0', false, -1}};
    for (const auto& k : cases) {
        EXPECT_EQ(k.isOperator, StockTypeCenter::isOperator(k.c)) << k.c;
        EXPECT_EQ(k.priority, StockTypeCenter::getOpPriority(k.c)) << k.c;
    }
}

TEST_F(StockTypeCenterTest, EmptyConfigurationPointerDoesNothing) {
    boost::shared_ptr<utils::Configuration> none;
    c.initBaseExpression(none);
    c.initExtraExpression(none);
    c.initOptionExpression(none);
    c.initAbroadMarkets(none);
    std::vector<std::string> keys{"left"};
    c.makeSequence(keys, none);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(c.baseTypes().empty());
}

TEST_F(StockTypeCenterTest, TypeUsingItselfThroughAnOptionNameEnds) {
    // An option name may later be used by an extra type with the same id.
    c.init("[optionTypes]\nopt=M?,DFO,40\nopt2=N?,DFO,41\n");
    c.init("[extraTypes]\nself=opt,40\nother=opt2|opt,41\n");
    EXPECT_FALSE(typed(40, "DFO", "MX"));
    EXPECT_FALSE(typed(41, "DFO", "MX"));
}

TEST_F(StockTypeCenterTest, SharedSubexpressionsAreEvaluatedOnce) {
    // 60 levels, each using the level below twice: 2^60 evaluations without reuse.
    std::string config = kXYZ;
    config += "[extraTypes]\nl0=x,1000\n";
    for (int i = 1; i <= 60; ++i) {
        config += "l" + std::to_string(i) + "=l" + std::to_string(i - 1) + "&l" +
                  std::to_string(i - 1) + ",";
        config += std::to_string(1000 + i) + "\n";
    }
    c.init(config);
    ASSERT_EQ(1u, c.extraTypes().count(1060));
    EXPECT_TRUE(typed(1060, "SH", "100"));
    EXPECT_FALSE(typed(1060, "SH", "000"));
}

TEST_F(StockTypeCenterTest, DeepExpressions) {
    std::string deep(20000, '(');
    deep += "x";
    deep += std::string(20000, ')');
    std::string nots(20001, '!');
    nots += "x";
    std::string config = kXYZ;
    config += "[extraTypes]\ndeep=" + deep + ",50\nnots=" + nots + ",51\n";
    c.init(config);
    EXPECT_TRUE(typed(50, "SH", "100"));
    EXPECT_FALSE(typed(51, "SH", "100"));
    EXPECT_TRUE(typed(51, "SH", "000"));
}

TEST_F(StockTypeCenterTest, AbroadMarkets) {
    EXPECT_TRUE(c.isAbroadFutureMarket("NYB"));
    EXPECT_TRUE(c.isAbroadFutureMarket("ICE"));
    EXPECT_FALSE(c.isAbroadFutureMarket("NYBOT"));
    EXPECT_FALSE(c.isAbroadFutureMarket("HKIF"));
    EXPECT_FALSE(c.isAbroadFutureMarket("ice"));
    c.init("[abroadMarkets]\nlist=krx,sgx-a\n");
    EXPECT_TRUE(c.isAbroadFutureMarket("KRX"));
    EXPECT_TRUE(c.isAbroadFutureMarket("SGX-A"));
}

TEST_F(StockTypeCenterTest, ConcurrentQuestionsAfterInit) {
    std::string config = kXYZ;
    config += "[extraTypes]\ne=x&y|!z,50\n";
    c.init(config);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, &wrong, t] {
            for (int i = 0; i < 2000; ++i) {
                const int bits = (i + t) & 7;
                const bool x = bits & 1, y = bits & 2, z = bits & 4;
                if (typed(50, "SH", codeFor(x, y, z)) != ((x && y) || !z)) {
                    ++wrong;
                }
                if (i % 100 == 0) {
                    std::string text;
                    c.getOriginalStr(text);
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
