#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem/path.hpp>

#include "utils/commonFunc.h"

namespace {

using utils::CFlags;
using utils::EFormatNumberFlag;

constexpr uint32_t PCT = utils::FNF_PERCENT;
constexpr uint32_t TH = utils::FNF_THOUSANDS;
constexpr uint32_t WY = utils::FNF_WAN_YI;
constexpr uint32_t TRIM = utils::FNF_TRIM_ZEROS;

// ---------------------------------------------------------------------------------------------
// Chinese numerals

TEST(NumBelowWanToChinese, Table) {
    struct Row {
        int n;
        utils::ERMBWriteFlag flag;
        const char* text;
        bool thousands;
    };
    const Row rows[] = {
        {0, utils::RMBWF_NORMAL, "", false},
        {5, utils::RMBWF_NORMAL, "五", false},
        {10, utils::RMBWF_NORMAL, "一十", false},
        {15, utils::RMBWF_NORMAL, "一十五", false},
        {20, utils::RMBWF_NORMAL, "二十", false},
        {105, utils::RMBWF_NORMAL, "一百零五", false},
        {110, utils::RMBWF_NORMAL, "一百一十", false},
        {999, utils::RMBWF_NORMAL, "九百九十九", false},
        {1000, utils::RMBWF_NORMAL, "一千", true},
        {1001, utils::RMBWF_NORMAL, "一千零一", true},
        {1010, utils::RMBWF_NORMAL, "一千零一十", true},
        {1100, utils::RMBWF_NORMAL, "一千一百", true},
        {2005, utils::RMBWF_NORMAL, "二千零五", true},
        {2050, utils::RMBWF_NORMAL, "二千零五十", true},
        {2501, utils::RMBWF_NORMAL, "二千五百零一", true},
        {1234, utils::RMBWF_NORMAL, "一千二百三十四", true},
        {9999, utils::RMBWF_NORMAL, "九千九百九十九", true},
        {1001, utils::RMBWF_UPPER, "壹仟零壹", true},
        {10, utils::RMBWF_UPPER, "壹拾", false},
        {9999, utils::RMBWF_UPPER, "玖仟玖佰玖拾玖", true},
        {3408, utils::RMBWF_UPPER, "叁仟肆佰零捌", true},
        {5670, utils::RMBWF_UPPER, "伍仟陆佰柒拾", true},
        {2, static_cast<utils::ERMBWriteFlag>(7), "贰", false},  // any non-zero flag is capital
        // Outside 0..9999 there is nothing to write.
        {-1, utils::RMBWF_NORMAL, "", false},
        {10000, utils::RMBWF_NORMAL, "", false},
        {INT_MAX, utils::RMBWF_NORMAL, "", false},
    };
    for (const Row& r : rows) {
        std::string out = "previous";
        EXPECT_EQ(utils::numBelowWanToChinese(r.n, out, r.flag), r.thousands) << r.n;
        EXPECT_EQ(out, r.text) << r.n;
    }
}

TEST(TrillionToChinese, Table) {
    struct Row {
        long long n;
        const char* text;
    };
    const Row rows[] = {
        {0, "零"},
        {LLONG_MAX, ""},
        {-5, ""},
        {7, "七"},
        {10000, "一万"},
        {10001, "一万零一"},
        {10100, "一万零一百"},
        {11000, "一万一千"},
        {100000000, "一亿"},
        {100000001, "一亿零一"},
        {100001000, "一亿零一千"},
        {100010000, "一亿零一万"},
        {110001000, "一亿一千万一千"},
        {123456789, "一亿二千三百四十五万六千七百八十九"},
        {999999999999LL, "九千九百九十九亿九千九百九十九万九千九百九十九"},
        {1000000000000LL, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::trillionToChinese(r.n), r.text) << r.n;
    }
}

TEST(NumToChinese, Table) {
    struct Row {
        long long n;
        const char* text;
    };
    const Row rows[] = {
        {LLONG_MAX, ""},
        {-1, ""},
        {0, "零"},
        {5, "五"},
        {123456789, "一亿二千三百四十五万六千七百八十九"},
        {1000000000000LL, "一万亿"},
        // The part below a 万亿 is written too.
        {1000000000001LL, "一万亿零一"},
        {1200000000000LL, "一万亿二千亿"},
        {1000500000000LL, "一万亿零五亿"},
        {12345000000000000LL, "一万二千三百四十五万亿"},
        {LLONG_MAX - 1, "九百二十二万三千三百七十二万亿零三百六十八亿五千四百七十七万五千八百零六"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::numToChinese(r.n), r.text) << r.n;
    }
}

TEST(OverTrillionToChinese, Table) {
    EXPECT_EQ(utils::overTrillionToChinese(5), "五");
    EXPECT_EQ(utils::overTrillionToChinese(9999), "九千九百九十九");
    EXPECT_EQ(utils::overTrillionToChinese(10000), "一万");
    EXPECT_EQ(utils::overTrillionToChinese(10005), "一万零五");
    EXPECT_EQ(utils::overTrillionToChinese(9223372), "九百二十二万三千三百七十二");
}

TEST(DoubleToChinese, Table) {
    struct Row {
        double value;
        double decimals;
        utils::EUnitNameFlag unit;
        const char* text;
    };
    const Row rows[] = {
        {0, 2, utils::UNF_YUAN, "零"},
        {DBL_MAX, 2, utils::UNF_YUAN, ""},
        {1.5, 7, utils::UNF_YUAN, "最多保留6位小数"},
        {2.006, 3, utils::UNF_YUAN, "二点零零六元"},
        {100, 2, utils::UNF_SHARE, "一百份"},
        {12.5, 2, utils::UNF_YUAN, "一十二点五元"},
        {0.05, 2, utils::UNF_YUAN, "点零五元"},
        {3.104, 3, utils::UNF_YUAN, "三点一零四元"},
        {7, 2, utils::UNF_YUAN, "七元"},
        {1.5, 0, utils::UNF_YUAN, "一元"},
        {1.000001, 6, utils::UNF_YUAN, "一点零零零零零一元"},
        {100000001, 0, utils::UNF_YUAN, "一亿一元"},
        {123456789.12, 2, utils::UNF_YUAN, "一亿二千三百四十五万六千七百八十九点一二元"},
        {3, 2, static_cast<utils::EUnitNameFlag>(5), "三元"},
        // A fraction that rounds up to a whole unit carries into the integer part.
        {0.999, 2, utils::UNF_YUAN, "一元"},
        {99999999.996, 2, utils::UNF_SHARE, "一亿份"},
        // A 亿 count beyond 9999.
        {5e12, 0, utils::UNF_YUAN, "五万亿元"},
        // Nothing sensible to write.
        {-5, 2, utils::UNF_YUAN, ""},
        {1e21, 2, utils::UNF_YUAN, ""},
        {std::nan(""), 2, utils::UNF_YUAN, ""},
        {std::numeric_limits<double>::infinity(), 2, utils::UNF_YUAN, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::doubleToChinese(r.value, r.decimals, r.unit), r.text)
            << r.value << " / " << r.decimals;
    }
}

// ---------------------------------------------------------------------------------------------
// Number formatting

TEST(FormatIntNumber, Table) {
    struct Row {
        long long n;
        int width;
        uint32_t flags;
        const char* text;
    };
    const Row rows[] = {
        {INT_MAX, 0, 0, ""},
        {0, 0, 0, "0"},
        {123, 0, TH, "123"},
        {1000, 0, TH, "1,000"},
        {1234567, 0, TH, "1,234,567"},
        {1234567, 0, 0, "1234567"},
        {5, 3, 0, "005"},
        {12, 1, 0, "12"},
        {-1234, 0, TH, "-1,234"},
        {-123, 0, TH, "-123"},
        // Padding goes between the sign and the digits.
        {-5, 3, 0, "-05"},
        {-5, 6, TH, "-00,005"},
        {INT_MIN, 0, TH, "-2,147,483,648"},
        {42, 0, TH | 2, "42"},  // the decimals count means nothing for integers
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::formatIntNumber(static_cast<int>(r.n), r.width, r.flags), r.text)
            << r.n << " / " << r.width;
    }
}

TEST(FormatLongLongNumber, Table) {
    EXPECT_EQ(utils::formatLongLongNumber(LLONG_MAX, 0, TH), "");
    EXPECT_EQ(utils::formatLongLongNumber(INT_MAX, 0, TH), "2,147,483,647");
    EXPECT_EQ(utils::formatLongLongNumber(LLONG_MIN, 0, TH), "-9,223,372,036,854,775,808");
    EXPECT_EQ(utils::formatLongLongNumber(1234567890123LL, 0, TH), "1,234,567,890,123");
    EXPECT_EQ(utils::formatLongLongNumber(-7, 4, 0), "-007");
    EXPECT_EQ(utils::formatLongLongNumber(20240102, 0, 0), "20240102");
}

struct DoubleRow {
    long double x;
    uint32_t flags;
    const char* text;
};

const DoubleRow kSharedDoubleRows[] = {
    {12345, 0 | TH, "12345"},  // no point: no separators
    {12345, 1 | TH, "12,345.0"},
    {0.0000001L, 2, "0.00"},
    {DBL_MAX, 2, ""},
    {1e36L, 2, ""},
    {-1e37L, 2, ""},
    {9999, 2 | WY, "9999.00"},
    {10000, 2 | WY, "1.00万"},
    {250000000, 2 | WY, "2.50亿"},
    {-250000000, 1 | WY, "-2.5亿"},
    {123456.789L, 2 | WY, "12.35万"},
    {123456.789L, 2 | TH, "123,456.79"},
    {123456.789L, 2, "123456.79"},
    {123456789012.0L, 2 | WY | TH, "1,234.57亿"},
    {0.1234L, 2 | PCT, "12.34%"},
    {12345678.9L, 2 | PCT | TH, "1,234,567,890.00%"},
    {-2, 2, "-2.00"},
    {-1234567.5L, 1 | TH, "-1,234,567.5"},
    {-123.5L, 1 | TH, "-123.5"},
};

TEST(FormatDoubleNumber, Table) {
    for (const DoubleRow& r : kSharedDoubleRows) {
        EXPECT_EQ(utils::formatDoubleNumber(r.x, r.flags), r.text) << static_cast<double>(r.x);
    }
    EXPECT_EQ(utils::formatDoubleNumber(std::nanl(""), 2), "");
    // Within a millionth of zero the number is zero, sign and all.
    EXPECT_EQ(utils::formatDoubleNumber(-0.0000001L, 2), "0.00");
    EXPECT_EQ(utils::formatDoubleNumber(-0.0000001L, 2 | PCT), "0.00%");
}

TEST(FormatDoubleNumber2, Table) {
    for (const DoubleRow& r : kSharedDoubleRows) {
        EXPECT_EQ(utils::formatDoubleNumber2(r.x, r.flags), r.text) << static_cast<double>(r.x);
    }
    const DoubleRow rows[] = {
        {2.5L, 2 | TRIM, "2.5"},
        {3, 2 | TRIM, "3"},
        {0, 2 | TRIM, "0"},
        {100, 0 | TRIM, "100"},  // no point: no zeros to trim
        {1234.5L, 3 | TRIM | TH, "1,234.5"},
        {10000, 2 | WY | TRIM, "1.00万"},  // trimming is for the plain form only
        {0.25L, 2 | PCT | TRIM, "25.00%"},
        {1e-16L, 2, "0.00"},
        {-1e-16L, 2, "0.00"},
        // Only within 10^-15 of zero is the number zero; printf keeps the sign beyond that.
        {-0.0000001L, 2, "-0.00"},
    };
    for (const DoubleRow& r : rows) {
        EXPECT_EQ(utils::formatDoubleNumber2(r.x, r.flags), r.text) << static_cast<double>(r.x);
    }
}

TEST(CFlags, HoldsTheWord) {
    CFlags<EFormatNumberFlag> none;
    EXPECT_EQ(none.value(), 0u);
    CFlags<EFormatNumberFlag> f = utils::FNF_THOUSANDS;
    f |= CFlags<EFormatNumberFlag>(3);
    EXPECT_EQ(f.value(), 0x20003u);
    EXPECT_TRUE(f.testFlag(utils::FNF_THOUSANDS));
    EXPECT_FALSE(f.testFlag(utils::FNF_PERCENT));
    EXPECT_EQ((f | utils::FNF_PERCENT).value(), 0x30003u);
}

// ---------------------------------------------------------------------------------------------
// Narrow and wide texts

class LocaleTest : public ::testing::Test {
  protected:
    void SetUp() override { m_saved = std::setlocale(LC_ALL, nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }
    std::string m_saved;
};

TEST_F(LocaleTest, Utf8Locale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_EQ(utils::sToWString("abc\xE4\xB8\xAD"), L"abc\u4E2D");
    EXPECT_EQ(utils::sToWString("\xEF\xBB\xBF"
                                "abc"),
              L"abc");
    EXPECT_EQ(utils::sToWString("\xEF\xBB\xBF"), L"");
    EXPECT_EQ(utils::sToWString(""), L"");
    EXPECT_EQ(utils::sToWString("ok\xFF\xFE"), L"");  // not UTF-8
    EXPECT_EQ(utils::sToWString("\xE4\xB8"), L"");    // cut inside a character
    EXPECT_EQ(utils::wsToString(L"abc\u4E2D"), "abc\xE4\xB8\xAD");
    EXPECT_EQ(utils::wsToString(L""), "");
    EXPECT_EQ(utils::wsToString(utils::sToWString("traderApi.ini")), "traderApi.ini");
}

TEST_F(LocaleTest, ClassicLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(utils::sToWString("log4cxx.properties"), L"log4cxx.properties");
    EXPECT_EQ(utils::wsToString(L"plain"), "plain");
    EXPECT_EQ(utils::wsToString(L"a\u4E2D"), "");  // not representable
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(GetDir, Table) {
    struct Row {
        const char* path;
        const char* dir;
    };
    const Row rows[] = {
        {"a/b/c.txt", "a/b"},
        {"a\\b\\c", "a\\b"},
        {"c.txt", "c.txt"},
        {"/a", ""},
        {"a/b\\c", "a"},
        {"", ""},
        {"/", ""},
        {"dir/", "dir"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::getDir(r.path), r.dir) << r.path;
    }
    EXPECT_EQ(utils::dirString(boost::filesystem::path("x/y z")), "x/y z");
}

}  // namespace
