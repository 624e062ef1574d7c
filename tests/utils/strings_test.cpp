#include "utils/strings.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/commonFunc.h"

namespace {

using utils::IpPort;
using utils::IpPortList;

struct AddressCase {
    const char* text;
    const char* host;
    unsigned short port;
};

TEST(GetIpPort, SplitsHostAndPort) {
    const AddressCase cases[] = {
        {"10.0.0.1:9000", "10.0.0.1", 9000},
        {"host", "0.0.0.0", 0},
        {"", "0.0.0.0", 0},
        {"host:", "host", 0},
        {"[fe80::1]:443", "fe80::1", 443},
        {"[::1]:8080", "::1", 8080},
        {"[::1]", "::1", 0},  // bracketed address without a port
        {"::1", ":", 1},      // unbracketed: the last colon still splits
        {"[abc]:80", "abc", 80},
        {"[abc]", "0.0.0.0", 0},
        {"h:65535", "h", 65535},
        {"h:1", "h", 1},
        {"h:0", "h", 0},
        {"h:70000", "h", 0},  // out of range: no port, never a wrapped one
        {"h:65536", "h", 0},
        {"h:99999999999999999999", "h", 0},
        {"h:-1", "h", 0},
        {"h:+80", "h", 0},
        {"h:80x", "h", 0},
        {"h:8 0", "h", 0},
        {"h: 80 ", "h", 80},
        {"a:b:c:123", "a:b:c", 123},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        unsigned short port = 7;
        utils::getIpPort(std::string(c.text), host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(GetIpPort, CharPointerForm) {
    std::string host;
    unsigned short port = 1;
    char text[] = "127.0.0.1:80";
    utils::getIpPort(text, host, port);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 80);
    utils::getIpPort(static_cast<const char*>(nullptr), host, port);
    EXPECT_EQ(host, "0.0.0.0");
    EXPECT_EQ(port, 0);
}

TEST(GetIpPortList, EntriesInOrderWithSeparatorRunsMerged) {
    struct Case {
        const char* text;
        IpPortList expected;
    };
    const Case cases[] = {
        {"a:1;b:2,c:3", {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"a:1;", {{"a", 1}, {"0.0.0.0", 0}}},
        {";a:1", {{"0.0.0.0", 0}, {"a", 1}}},
        {"", {{"0.0.0.0", 0}}},
        {"a:1;;b:2", {{"a", 1}, {"b", 2}}},
        {"a:1;,;b:2,,", {{"a", 1}, {"b", 2}, {"0.0.0.0", 0}}},
        {";;", {{"0.0.0.0", 0}, {"0.0.0.0", 0}}},
        {"a:1; b:2", {{"a", 1}, {" b", 2}}},
        {"[::1]:80,h:70000", {{"::1", 80}, {"h", 0}}},
    };
    for (const auto& c : cases) {
        IpPortList list;
        utils::getIpPortList(std::string(c.text), list);
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

TEST(GetIpPortList, AppendsAndAddsTheExtraEntryOnlyWhenUsable) {
    IpPortList list{{"keep", 1}};
    utils::getIpPortList("a:2", list);
    EXPECT_EQ(list, (IpPortList{{"keep", 1}, {"a", 2}}));

    IpPortList withExtra;
    utils::getIpPortList("a:2", withExtra, "b", 3);
    EXPECT_EQ(withExtra, (IpPortList{{"a", 2}, {"b", 3}}));

    for (int port : {0, -1, 65536, 70000}) {
        IpPortList l;
        utils::getIpPortList("a:2", l, "b", port);
        EXPECT_EQ(l.size(), 1u) << port;
    }
    IpPortList noHost;
    utils::getIpPortList("a:2", noHost, "", 3);
    EXPECT_EQ(noHost.size(), 1u);

    IpPortList fromNull;
    utils::getIpPortList(static_cast<const char*>(nullptr), fromNull);
    EXPECT_EQ(fromNull, (IpPortList{{"0.0.0.0", 0}}));
}

TEST(GetIpPortFromServerList, PicksByMode) {
    std::string host;
    int port = 0;
    utils::getIpPortFromServerList("a:1;b:2;c:3", 1, host, port);
    EXPECT_EQ(host, "a");
    EXPECT_EQ(port, 1);
    utils::getIpPortFromServerList("a:1;b:2;c:3", 2, host, port);
    EXPECT_EQ(host, "c");
    EXPECT_EQ(port, 3);
    utils::getIpPortFromServerList("a:1;b:2;c:3", 0, host, port);
    EXPECT_TRUE(host == "a" || host == "b" || host == "c");

    utils::getIpPortFromServerList("", host, port, "def", 9);
    EXPECT_EQ(host, "0.0.0.0");  // the list is never empty, so the defaults are unused
    EXPECT_EQ(port, 0);
    utils::getIpPortFromServerList("x:5", host, port, "def", 9);
    EXPECT_EQ(host, "x");
    EXPECT_EQ(port, 5);
}

TEST(IpAddress, V4) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..2.3", false},
        {"+1.2.3.4", true},
        {"-0.1.2.3", true},
        {"-1.2.3.4", false},
        {"1.2.3.a", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"", false},
        {"1.2.3.99999999999", false},
        {"1.2.3.", false},
        {"+.1.2.3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::isIpAddressV4(c.first), c.second) << c.first;
    }
}

TEST(IpAddress, V6Scanner) {
    const std::pair<const char*, bool> cases[] = {
        {"::", true},
        {"::1", true},
        {"1::", true},
        {"1:2:3", true},
        {"fe80::1%eth0", true},
        {"FE80::ABCD", true},
        {"1:2:3:4:5:6:7:8", true},
        {"1:2:3:4:5:6:7:8:9", false},
        {"1:2", false},
        {"::ffff:1.2.3.4", false},
        {"12345::1", false},
        {":::", false},
        {"1::2::3", false},
        {"", false},
        {"%eth0", false},
        {"g::1", false},
        {"1::12345", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::isIpAddressV6(c.first), c.second) << c.first;
    }
    EXPECT_TRUE(utils::isIpAddress("10.1.2.3"));
    EXPECT_TRUE(utils::isIpAddress("fe80::1%eth0"));
    EXPECT_FALSE(utils::isIpAddress("localhost"));
    EXPECT_EQ(utils::getAddrFromIpPort("::1", "80"), "[::1]:80");
    EXPECT_EQ(utils::getAddrFromIpPort("10.0.0.1", "80"), "10.0.0.1:80");
}

TEST(StockKey, CodeOnlyMarketsAndSplitting) {
    EXPECT_EQ(utils::kvStockKey("SH", "600000"), "SH600000");
    for (const char* m : {"CFFEX", "SHFE", "DCE", "CZCE", "INE", "GFEX", "IF", "SF", "DF", "ZF",
                          "GF", "SHO", "SZO", "WP", "BANK", "YHJ"}) {
        EXPECT_EQ(utils::kvStockKey(m, "IF2406"), "IF2406") << m;
        EXPECT_EQ(utils::getStockKey(m, "IF2406"), utils::hash("IF2406")) << m;
    }
    EXPECT_EQ(utils::kvStockKey("cffex", "IF2406"), "cffexIF2406");  // texts are case-exact
    EXPECT_EQ(utils::getStockKey("SH", "600000"), utils::hash("SH600000"));
    EXPECT_EQ(utils::getStockKey("", ""), 0u);

    std::string market = "old";
    std::string code;
    utils::splitKvStockKey("SZ000001", market, code);
    EXPECT_EQ(market, "SZ");
    EXPECT_EQ(code, "000001");
    utils::splitKvStockKey("NEEQ430001", market, code);
    EXPECT_EQ(market, "NEEQ");
    EXPECT_EQ(code, "430001");
    utils::splitKvStockKey("HGT00700", market, code);
    EXPECT_EQ(market, "HGT");
    market = "old";
    utils::splitKvStockKey("XX1", market, code);
    EXPECT_EQ(market, "old");
    EXPECT_EQ(code, "XX1");
}

TEST(Replace, NeverSearchesAReplacementAgain) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"abab", "ab", "xab", "xabxab"}, {"aaa", "aa", "b", "ba"},  {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},         {"a.b.c", ".", "", "abc"}, {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        utils::string_replace(t, c.find, c.replacement);
        EXPECT_EQ(t, c.expected) << c.text << " / " << c.find;
    }
    std::string t = "a|b|";
    utils::string_replace(t, '|', "||");
    EXPECT_EQ(t, "a||b||");
}

TEST(Trim, QuotationSpacesAndFixedLength) {
    EXPECT_EQ(utils::trimQuotation("\"a\""), "a");
    EXPECT_EQ(utils::trimQuotation("\""), "");
    EXPECT_EQ(utils::trimQuotation("a\""), "a");
    EXPECT_EQ(utils::trimQuotation("\"\"\""), "\"");
    EXPECT_EQ(utils::trimQuotation(""), "");
    EXPECT_EQ(utils::trimmedSpace("  a   b  "), "a b");
    EXPECT_EQ(utils::trimmedSpace(std::string("a  b\0  c", 8)), "a b");
    EXPECT_EQ(utils::trimmedSpace("   "), "");
    EXPECT_EQ(utils::trimWhiteSpaces(" \ta "), "\ta");
    EXPECT_EQ(utils::trimWhiteSpaces("   "), "");
    EXPECT_EQ(utils::fixedString(3, "abcd"), "abc");
    EXPECT_EQ(utils::fixedString(3, "abcdef"), "abc");
    EXPECT_EQ(utils::fixedString(3, "abcdefg"), "efg");
    EXPECT_EQ(utils::fixedString(3, "ab"), "ab");
    EXPECT_EQ(utils::fixedString(0, "ab"), "");
    EXPECT_THROW(utils::fixedString(-1, ""), std::out_of_range);
    EXPECT_THROW(utils::fixedString(-1, "ab"), std::out_of_range);
}

TEST(Escape, KeywordsSqlAndSeparators) {
    EXPECT_EQ(utils::convKeyword("a|b|", '|'), "a7Cb7C");
    EXPECT_EQ(utils::convKeyword("a\nb", '\n'), "aAb");
    EXPECT_EQ(utils::convKeyword("x\x80y", '\x80'), "x80y");
    EXPECT_EQ(utils::escapeString(std::string("a,b:c;d@e\\f|g\0h", 16)),
              "a\\,b\\:c\\;d\\@e\\\\f\\|g");
    // The single quotation mark is left alone: the result is no SQL literal.
    EXPECT_EQ(utils::fixSqlString(std::string("a\"b\\c'd\0e", 9)),
              std::string("a\\\"b\\\\c'd\0e", 11));
}

TEST(Case, OnlyAsciiLettersChange) {
    EXPECT_EQ(utils::toUpper("abc_Z9\xe4\xb8\xad"), "ABC_Z9\xe4\xb8\xad");
    EXPECT_EQ(utils::toLower("ABC_z9\xd6\xd0"), "abc_z9\xd6\xd0");
    auto plusOne = [](int c) { return c + 1; };
    EXPECT_EQ(utils::transformString("ab", +plusOne), "bc");
    int (*sign)(int) = [](int c) -> int { return c < 0 ? '-' : '+'; };
    EXPECT_EQ(utils::transformString("a\xff", sign), "+-");  // bytes arrive sign-extended
}

TEST(Digits, DecreaseAndFilter) {
    const std::pair<const char*, const char*> cases[] = {
        {"20240101", "20240100"},
        {"20240100", "20240099"},
        {"100", "099"},
        {"a1b0", "a0b9"},
        {"000", ""},
        {"a0", ""},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::getStringDefOne(c.first), c.second) << c.first;
    }
    EXPECT_TRUE(utils::is_digit_string("0123"));
    EXPECT_FALSE(utils::is_digit_string(""));
    EXPECT_FALSE(utils::is_digit_string("12a"));
    std::string t = "a1-2 3x";
    utils::del_but_number(t);
    EXPECT_EQ(t, "123");
}

TEST(DatePattern, ReplacesEachPlaceholderOnce) {
    std::string t = "log_{YYYYMMDD}_{MM}{X}";
    utils::string_replace_date_pattern(t, "20240315");
    EXPECT_EQ(t, "log_20240315_03{X}");
    t = "{YYYY}-{MM}-{DD} {YYYYMM} {MMDD} {{DD}";
    utils::string_replace_date_pattern(t, "20240315");
    EXPECT_EQ(t, "2024-03-15 202403 0315 {15");

    setenv("TZ", "UTC", 1);
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    char today[16];
    std::strftime(today, sizeof(today), "%Y%m%d", &tmNow);
    t = "{YYYYMMDD}";
    utils::string_replace_date_pattern(t, "2024");
    EXPECT_EQ(t, today);
    t = "{YYYYMMDD}";
    utils::string_replace_date_pattern(t, "2024031a");
    EXPECT_EQ(t, today);
}

TEST(Split, PiecesAndTheTrailingRest) {
    struct Case {
        const char* text;
        const char* separator;
        bool skipEmpty;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,,b,", ",", false, {"a", "", "b"}},
        {"a,,b,", ",", true, {"a", "b"}},
        {",a", ",", false, {"", "a"}},
        {"a<>b<>c", "<>", false, {"a", "b", "c"}},
        {"", ",", false, {}},
        {"abc", "", false, {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        utils::split(out, c.text, c.separator, c.skipEmpty);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    std::vector<std::string> out{"keep"};
    utils::split(out, "x", ",", false);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "x"}));
}

TEST(BsonAddQuota, QuotesBareKeysOutsideStrings) {
    const std::pair<const char*, const char*> cases[] = {
        {"{ a: 1, b: 'x y' }", "{ \"a\": 1, \"b\": 'x y' }"},
        {"{ \"a\": 1 }", "{ \"a\": 1 }"},
        {"{ a: \"k: v\", b: 2 }", "{ \"a\": \"k: v\", \"b\": 2 }"},
        {"{a:1}", "{a:1}"},
        {"", ""},
        {" ", " "},
        {"{ :1 }", "{ :1 }"},
    };
    for (const auto& c : cases) {
        std::string t = c.first;
        utils::bsonAddQuota(t);
        EXPECT_EQ(t, c.second) << c.first;
    }
}

}  // namespace
