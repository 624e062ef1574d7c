#include "utils/convFunc.h"

#include <iconv.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/StringConvertControl.h"
#include "utils/strings.h"

namespace {

bool iconvHas(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

// A slim C library may come without the GBK tables; then there is nothing to test here.
class Conversion : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!iconvHas("UTF-8", "GBK") || !iconvHas("GBK", "UTF-8") || !iconvHas("GBK", "UCS-2BE")) {
            GTEST_SKIP() << "iconv of this machine has no GBK conversion";
        }
        utils::StringConvertControl::instance()->init();
    }
    void TearDown() override { utils::StringConvertControl::instance()->init(); }
};

struct Golden {
    const char* utf8;
    const char* gbk;
};

// Each text with its exact bytes in both encodings.
const Golden kGolden[] = {
    {"\xE6\x88\x90\xE5\x8A\x9F", "\xB3\xC9\xB9\xA6"},  // 成功
    {"\xE4\xB8\xAD", "\xD6\xD0"},                      // 中
    {"\xE8\xAF\x81\xE5\x88\xB8", "\xD6\xA4\xC8\xAF"},  // 证券
    {"\xE8\xB4\xA6\xE6\x88\xB7", "\xD5\xCB\xBB\xA7"},  // 账户
    {"\xE6\xB5\x8B\xE8\xAF\x95"
     "abc",
     "\xB2\xE2\xCA\xD4"
     "abc"},                   // 测试abc
    {"\xC2\xB7", "\xA1\xA4"},  // ·
    {"plain ascii 123", "plain ascii 123"},
};

TEST_F(Conversion, GoldenTextsBothWays) {
    for (const auto& g : kGolden) {
        std::string text = g.gbk;
        EXPECT_EQ(utils::safeGbk2Utf8(text), 0);
        EXPECT_EQ(text, g.utf8);
        EXPECT_EQ(utils::safeUtf82Gbk(text), 0);
        EXPECT_EQ(text, g.gbk);

        text = g.gbk;
        EXPECT_EQ(utils::safeGbk2Utf8Origin(text), 0);
        EXPECT_EQ(text, g.utf8);
        EXPECT_EQ(utils::safeUtf82GbkOrigin(text), 0);
        EXPECT_EQ(text, g.gbk);
        EXPECT_EQ(utils::gbk2utf8(g.gbk), g.utf8);
    }
}

TEST_F(Conversion, TextThatGrowsMoreThanTwiceStillConverts) {
    // GBK 0x80 is the euro sign, three bytes in UTF-8.
    std::string text = "\x80\x80";
    EXPECT_EQ(utils::safeGbk2Utf8(text), 0);
    EXPECT_EQ(text, "\xE2\x82\xAC\xE2\x82\xAC");
}

TEST_F(Conversion, BadInputFailsAndLeavesTheTextAlone) {
    const std::vector<std::string> badGbk = {"\xD6", "ab\xD6", "\xFF\xFF", std::string("\x81\x30")};
    for (const auto& bad : badGbk) {
        std::string text = bad;
        EXPECT_EQ(utils::safeGbk2Utf8(text), -1);
        EXPECT_EQ(text, bad);
        EXPECT_EQ(utils::gbk2utf8(bad), bad);
    }
    const std::vector<std::string> badUtf8 = {"\xE4\xB8", "a\xC0\xAF", "\xFF", "ok\xE4",
                                              "\xF0\x9F\x98\x80" /* no GBK form */};
    for (const auto& bad : badUtf8) {
        std::string text = bad;
        EXPECT_EQ(utils::safeUtf82Gbk(text), -1);
        EXPECT_EQ(text, bad);
    }
    std::string empty;
    EXPECT_EQ(utils::safeGbk2Utf8(empty), 0);
    EXPECT_EQ(utils::safeUtf82Gbk(empty), 0);
    EXPECT_TRUE(empty.empty());
}

TEST_F(Conversion, SwitchesMakeTheConversionsNoOps) {
    auto* control = utils::StringConvertControl::instance();
    control->setGbkToUTF8(true);
    std::string text = "\xD6\xD0";
    EXPECT_EQ(utils::safeGbk2Utf8(text), 0);
    EXPECT_EQ(text, "\xD6\xD0");
    EXPECT_EQ(utils::gbk2utf8(text), "\xE4\xB8\xAD");
    EXPECT_EQ(utils::safeGbk2Utf8Origin(text), 0);
    EXPECT_EQ(text, "\xE4\xB8\xAD");

    control->setUTF8ToGbk(true);
    std::string u = "\xE4\xB8\xAD";
    EXPECT_EQ(utils::safeUtf82Gbk(u), 0);
    EXPECT_EQ(utils::safeUtf82GbkByPiece(u), 0);
    EXPECT_EQ(utils::safeGbkToUFormat(u), 0);
    EXPECT_EQ(u, "\xE4\xB8\xAD");
    std::string esc = "a\\u4e2d";
    EXPECT_EQ(utils::safeUFormatToString(esc), 0);
    EXPECT_EQ(esc, "a\\u4e2d");

    control->init();
    EXPECT_FALSE(control->getGbkToUTF8());
    EXPECT_FALSE(control->getUTF8ToGbk());
}

TEST_F(Conversion, PieceWiseKeepsTheStructureAndDropsOnlyBadBytes) {
    struct Case {
        std::string in;
        std::string out;
        int result;
    };
    const Case cases[] = {
        {"\"ok\":\"\xE4\xB8\xAD\"", "\"ok\":\"\xD6\xD0\"", 0},
        {"\"ok\":\"\xFFx\"", "\"ok\":\"x\"", 1},
        {"\"a\xE4\xB8\":\"\xE4\xB8\xAD\xC0z\"", "\"a\":\"\xD6\xD0z\"", 1},
        {"\"\"\"", "\"\"\"", 0},
        {"\xE4", "", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(utils::safeUtf82GbkByPiece(text), c.result);
        EXPECT_EQ(text, c.out);
        text = c.in;
        EXPECT_EQ(utils::safeUtf82GbkByPieceOrigin(text), c.result);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(Conversion, EscapeFormBothWays) {
    struct Case {
        std::string gbk;
        std::string escaped;
    };
    const Case cases[] = {
        {"a\xD6\xD0", "a\\u4e2d"},
        {"\xA1\xA4", "\\u00b7"},
        {"\xB3\xC9\xB9\xA6!", "\\u6210\\u529f!"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        std::string text = c.gbk;
        EXPECT_EQ(utils::safeGbkToUFormat(text), 0);
        EXPECT_EQ(text, c.escaped);
        EXPECT_EQ(utils::safeUFormatToString(text), 0);
        EXPECT_EQ(text, c.gbk);
        text = c.gbk;
        EXPECT_EQ(utils::safeGbkToUFormatOrigin(text), 0);
        EXPECT_EQ(utils::safeUFormatToStringOrigin(text), 0);
        EXPECT_EQ(text, c.gbk);
    }
    // Upper-case digits are read too.
    std::string upper = "\\u4E2D";
    utils::safeUFormatToString(upper);
    EXPECT_EQ(upper, "\xD6\xD0");
    // A pair that is no GBK character is written from its raw bytes.
    std::string raw = "\x81\x30";
    utils::safeGbkToUFormat(raw);
    EXPECT_EQ(raw, "\\u8130");
}

TEST_F(Conversion, EscapeFormEdgesNeverReadPastTheText) {
    const std::pair<std::string, std::string> toGbk[] = {
        {"a\\u", "a\\u"},       {"a\\u4", "a\\u4"},
        {"a\\u4e2", "a\\u4e2"}, {"\\uzzzz\\u4e2d", "\\uzzzz\xD6\xD0"},
        {"\\\\u0041", "\\A"},   {"x\\", "x\\"},
    };
    for (const auto& c : toGbk) {
        std::string text = c.first;
        EXPECT_EQ(utils::safeUFormatToString(text), 0) << c.first;
        EXPECT_EQ(text, c.second) << c.first;
    }
    std::string lone = "ab\xD6";  // a lead byte at the very end is kept as it is
    EXPECT_EQ(utils::safeGbkToUFormat(lone), 0);
    EXPECT_EQ(lone, "ab\xD6");
}

TEST_F(Conversion, FormatConvertAppendsOrPassesThrough) {
    std::stringstream out;
    EXPECT_EQ(utils::safeFormatConvert(out, "\xD6\xD0", "GBK", "UTF-8"), 0);
    EXPECT_EQ(utils::safeFormatConvert(out, "\xD6\xD0", "GBK", "UCS-2"), 0);
    EXPECT_EQ(utils::safeFormatConvert(out, "", "GBK", "UTF-8"), 0);
    EXPECT_EQ(utils::safeFormatConvert(out, "\xD6", "GBK", "UTF-8"), -1);
    EXPECT_EQ(utils::safeFormatConvert(out, "x", "NO-SUCH-CODE", "UTF-8"), -1);
    EXPECT_EQ(out.str(), std::string("\xE4\xB8\xAD"
                                     "\x4E\x2D"
                                     "\xD6"
                                     "x"));
}

TEST(IsGBKCode, ScanOfUtf8Validity) {
    const std::pair<std::string, bool> cases[] = {
        {"abc", false},     {"\xE4\xB8\xAD", false},    {"\xC2\xB7", false},
        {"\xD6\xD0", true}, {"ab\xE4", false},          {"\xE4\xB8", false},
        {"\x80", true},     {"\xF0\x9F\x98\x80", true}, {"\xE4\x41\x41", true},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::isGBKCode(c.first), c.second);
    }
}

TEST(SplitJson, RowsFromColumns) {
    EXPECT_EQ(utils::splitJson(R"({"a": [1, 2], "b": ["x", "y"]})", {"a", "b"}),
              (std::vector<std::string>{R"({"a":1,"b":"x"})", R"({"a":2,"b":"y"})"}));
    EXPECT_EQ(utils::splitJson(R"({"a": [1], "b": ["x"], "c": [true]})", {"b", "a"}),
              (std::vector<std::string>{R"({"b":"x","a":1})"}));
    EXPECT_TRUE(utils::splitJson(R"({"a": [], "b": []})", {"a", "b"}).empty());
    // Line ends inside the text and the largest double are cleaned first.
    EXPECT_EQ(utils::splitJson("{\"a\":\n[1.797693134862316e+308]}", {"a"}),
              (std::vector<std::string>{R"({"a":1.7976931348623157e308})"}));
    // Longer arrays beyond the first key's length are ignored.
    EXPECT_EQ(utils::splitJson(R"({"a": [1], "b": [2, 3]})", {"a", "b"}),
              (std::vector<std::string>{R"({"a":1,"b":2})"}));
}

TEST(SplitJson, MalformedInputGivesNoRows) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"not json", {"a"}},
        {R"([1, 2])", {"a"}},
        {R"({"a": 1})", {"a"}},
        {R"({"a": [1, 2]})", {"a", "b"}},
        {R"({"a": [1, 2], "b": [1]})", {"a", "b"}},
        {R"({"a": [1, 2]})", {}},
        {R"({"a": [1, 2)", {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(utils::splitJson(c.first, c.second).empty()) << c.first;
    }
}

TEST(SplitJson, RowsAsDocuments) {
    const auto docs = utils::splitJsonAndConv2Bson(R"({"a": [1, 2], "b": ["x", "y"]})", {"a", "b"});
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].getIntField("a"), 1);
    EXPECT_EQ(docs[1].getStringField("b"), std::string("y"));
}

}  // namespace
