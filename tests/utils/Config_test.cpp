#include "utils/Config.h"

#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections contentOf(utils::Configuration& cfg) {
    Sections out;
    for (const std::string& s : cfg.getSections()) {
        out[s] = cfg.getPropertiesMapRef(s);
    }
    return out;
}

Sections parsed(const std::string& text, bool caseInsensitive = true) {
    utils::Configuration cfg("", caseInsensitive);
    EXPECT_TRUE(cfg.parse(text));
    return contentOf(cfg);
}

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/kv_config_test_XXXXXX";
        const char* p = mkdtemp(tmpl);
        EXPECT_NE(p, nullptr);
        m_path = p ? p : "";
    }
    ~TempDir() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct ParseCase {
    const char* name;
    const char* text;
    Sections expected;
};

TEST(ConfigurationTest, ParseRules) {
    const ParseCase cases[] = {
        {"later key replaces, names lowered", "[App]\na=1\nA = 2\n", {{"app", {{"a", "2"}}}}},
        {"repeated header empties the section",
         "[s]\na=1\nb=2\n[t]\nx=9\n[s]\nc=3\n",
         {{"s", {{"c", "3"}}}, {"t", {{"x", "9"}}}}},
        {"key with = alone is an empty value", "[s]\nk=\n", {{"s", {{"k", ""}}}}},
        {"line starting with = is skipped", "[s]\n=v\nk=1\n", {{"s", {{"k", "1"}}}}},
        {"line without = is skipped", "[s]\njustakey\nk=1\n", {{"s", {{"k", "1"}}}}},
        {"value keeps further =", "[s]\nurl=a=b\n", {{"s", {{"url", "a=b"}}}}},
        {"comment after value", "[s]\nx=1 # note\n", {{"s", {{"x", "1"}}}}},
        {"# inside a value cuts it", "[s]\nx=ab#cd\n", {{"s", {{"x", "ab"}}}}},
        {"whole-line comment", "# [s]\n#k=v\n", {}},
        {"blanks inside brackets trimmed", "[  My Sec  ]\nk=v\n", {{"my sec", {{"k", "v"}}}}},
        {"unclosed header without = skipped", "[s]\n[broken\nk=v\n", {{"s", {{"k", "v"}}}}},
        {"unclosed header with = is a key", "[s]\n[a=b\n", {{"s", {{"[a", "b"}}}}},
        {"one-character line skipped", "[s]\nx\nk=v\n", {{"s", {{"k", "v"}}}}},
        {"[] opens the empty-named section",
         "k=1\n[s]\na=2\n[]\nm=3\n",
         {{"", {{"m", "3"}}}, {"s", {{"a", "2"}}}}},
        {"keys before any header",
         "top=1\n[s]\nk=2\n",
         {{"", {{"top", "1"}}}, {"s", {{"k", "2"}}}}},
        {"CR, LF and CRLF all end lines",
         "[s]\r\na=1\rb=2\nc=3",
         {{"s", {{"a", "1"}, {"b", "2"}, {"c", "3"}}}}},
        {"tabs and blanks trimmed, value case kept",
         "\t[S]\t\n\t Key \t=\t Value X \t\n",
         {{"s", {{"key", "Value X"}}}}},
        {"empty text", "", {}},
        {"only separators and junk", "\n\n=\n==\n[\n]\n#\n", {}},
        {"header with comment", "[s] # c\nk=v\n", {{"s", {{"k", "v"}}}}},
        {"value with embedded NUL-free binary",
         "[s]\nk=\xe4\xb8\xad\n",
         {{"s", {{"k", "\xe4\xb8\xad"}}}}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parsed(c.text), c.expected) << c.name;
    }
}

TEST(ConfigurationTest, CaseSensitiveModeKeepsNames) {
    Sections expected = {{"App", {{"A", "2"}, {"a", "1"}}}};
    EXPECT_EQ(parsed("[App]\na=1\nA=2\n", false), expected);
    utils::Configuration cfg("", false);
    cfg.parse("[App]\nKey=v\n");
    EXPECT_EQ(cfg.read("App", "Key"), "v");
    EXPECT_EQ(cfg.read("app", "key"), "");
}

TEST(ConfigurationTest, ParseReplacesContent) {
    utils::Configuration cfg("", true);
    cfg.parse("[a]\nx=1\n");
    cfg.parse("[b]\ny=2\n");
    EXPECT_EQ(contentOf(cfg), (Sections{{"b", {{"y", "2"}}}}));
}

TEST(ConfigurationTest, ReadLooksUpLowerCasedTrimmedNames) {
    utils::Configuration cfg("", true);
    cfg.parse("[App]\nLogPath = /var/log/x.properties\n");
    EXPECT_EQ(cfg.read("APP", "logpath"), "/var/log/x.properties");
    EXPECT_EQ(cfg.read(" app ", " LOGPATH "), "/var/log/x.properties");
    EXPECT_EQ(cfg.read("app", "missing"), "");
    EXPECT_EQ(cfg.read("nosection", "logpath"), "");
}

TEST(ConfigurationTest, ReadInt) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"2147483648", -1},  // beyond int: default
        {"-2147483649", -1},
        {"12abc", -1},
        {"0x10", -1},
        {"1.5", -1},
        {"", -1},
        {"- 3", -1},
        {"1 2", -1},
        {"007", 7},
    };
    for (const Case& c : cases) {
        utils::Configuration cfg("", true);
        cfg.parse(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(cfg.readInt("s", "k", -1), c.expected) << "value '" << c.value << "'";
    }
    utils::Configuration cfg("", true);
    EXPECT_EQ(cfg.readInt("s", "absent", 99), 99);
}

TEST(ConfigurationTest, ReadDouble) {
    struct Case {
        const char* value;
        double expected;
    } cases[] = {
        {"1e5", 100000.0}, {"2.5", 2.5}, {"-0.25", -0.25},   {"+3", 3.0},
        {"1e", -1.0},      {"1E", -1.0}, {"1e+", -1.0},      {"2.5x", -1.0},
        {"abc", -1.0},     {"", -1.0},   {"1.5e-3", 0.0015}, {"7.", 7.0},
    };
    for (const Case& c : cases) {
        utils::Configuration cfg("", true);
        cfg.parse(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_DOUBLE_EQ(cfg.readDouble("s", "k", -1.0), c.expected) << "value '" << c.value << "'";
    }
    const char* infinite[] = {"inf", "INF", "-Infinity", "+infinity"};
    for (const char* v : infinite) {
        utils::Configuration cfg("", true);
        cfg.parse(std::string("[s]\nk=") + v + "\n");
        double d = cfg.readDouble("s", "k", -1.0);
        EXPECT_TRUE(std::isinf(d)) << v;
        EXPECT_EQ(d < 0, v[0] == '-') << v;
    }
    const char* notANumber[] = {"nan", "NaN", "nan(123)", "-nan"};
    for (const char* v : notANumber) {
        utils::Configuration cfg("", true);
        cfg.parse(std::string("[s]\nk=") + v + "\n");
        EXPECT_TRUE(std::isnan(cfg.readDouble("s", "k", -1.0))) << v;
    }
}

TEST(ConfigurationTest, ReadVector) {
    using V = std::vector<std::string>;
    struct Case {
        const char* value;
        const char* separators;
        V expected;
    } cases[] = {
        // A run of separators ends one item only.
        {"a, b,,c,", ",", V{"a", "b", "c"}},
        {"a;b,c", ";,", V{"a", "b", "c"}},
        {"a ; b ;", ";", V{"a", "b"}},
        {"a,,", ",", V{"a"}},
        {",a", ",", V{"", "a"}},
        {"a, ,b", ",", V{"a", "", "b"}},
        {"single", ",", V{"single"}},
        {"a,b", "", V{"a,b"}},
        {"a,b,", ",", V{"a", "b"}},
    };
    for (const Case& c : cases) {
        utils::Configuration cfg("", true);
        cfg.parse(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(cfg.readVector("s", "k", c.separators), c.expected)
            << "value '" << c.value << "'";
    }
    utils::Configuration cfg("", true);
    cfg.parse("[s]\nempty=\n");
    EXPECT_TRUE(cfg.readVector("s", "empty", ",").empty());
    EXPECT_TRUE(cfg.readVector("s", "absent", ",").empty());
}

TEST(ConfigurationTest, WriteVectorReadsBack) {
    utils::Configuration cfg("", true);
    std::string section = "Lists";
    std::vector<std::string> items = {"alpha", "beta", "gamma"};
    cfg.write(section, "names", items, ",");
    EXPECT_EQ(cfg.read("lists", "names"), "alpha,beta,gamma,");
    EXPECT_EQ(cfg.readVector("lists", "names", ","), items);
}

TEST(ConfigurationTest, ReadMap) {
    utils::Configuration cfg("", true);
    cfg.parse("[s]\nm=1:10; 2 : 20 ;x:3;4:y;5;6:60:7; -1:-2 ;9::8\n");
    std::map<int, int> out = {{100, 1}, {2, 0}};
    cfg.readMap(out, "s", "m", ";", ":");
    std::map<int, int> expected = {{100, 1}, {1, 10}, {2, 20}, {6, 60}, {-1, -2}};
    EXPECT_EQ(out, expected);
    std::map<int, int> none;
    cfg.readMap(none, "s", "absent", ";", ":");
    EXPECT_TRUE(none.empty());
}

TEST(ConfigurationTest, WriteTypedValues) {
    utils::Configuration cfg("", true);
    cfg.write(" App ", " Key ", "  text value  ");
    cfg.write("app", "int", -15);
    cfg.write("app", "dbl", 0.1);
    cfg.write("app", "big", 1234567.0);
    cfg.write("app", "tiny", 1e-7);
    cfg.write("app", "three", 3.0);
    EXPECT_EQ(cfg.read("app", "key"), "text value");
    EXPECT_EQ(cfg.read("app", "int"), "-15");
    EXPECT_EQ(cfg.read("app", "dbl"), "0.1");
    EXPECT_EQ(cfg.read("app", "big"), "1.23457e+06");
    EXPECT_EQ(cfg.read("app", "tiny"), "1e-07");
    EXPECT_EQ(cfg.read("app", "three"), "3");
    EXPECT_EQ(cfg.readInt("app", "int", 0), -15);
    cfg.write("app", "int", 7);
    EXPECT_EQ(cfg.readInt("app", "int", 0), 7);
}

TEST(ConfigurationTest, SectionsAndPropertiesInByteOrder) {
    utils::Configuration cfg("", true);
    cfg.parse("[zeta]\nb=1\na=2\n[Alpha]\nz=1\nB=2\n[_x]\n");
    EXPECT_EQ(cfg.getSections(), (std::vector<std::string>{"_x", "alpha", "zeta"}));
    EXPECT_EQ(cfg.getProperties("ZETA"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cfg.getProperties("alpha"), (std::vector<std::string>{"b", "z"}));
    EXPECT_TRUE(cfg.getProperties("missing").empty());
    EXPECT_TRUE(cfg.getPropertiesMapRef("missing").empty());
    EXPECT_EQ(cfg.getPropertiesMapRef("Alpha").size(), 2u);
}

TEST(ConfigurationTest, DumpGoldenText) {
    utils::Configuration cfg("", true);
    cfg.parse("top=0\n[b]\ny=2\nx=1\n[a]\nk=v=w\n");
    EXPECT_EQ(cfg.dump(), "[]\ntop=0\n\n[a]\nk=v=w\n\n[b]\nx=1\ny=2\n\n");
    utils::Configuration again("", true);
    again.parse(cfg.dump());
    EXPECT_EQ(contentOf(again), contentOf(cfg));
}

TEST(ConfigurationTest, LoadAndSaveFile) {
    TempDir dir;
    const std::string path = dir.file("traderApi.ini");
    writeFile(path,
              "# settings\r\n[App]\r\nlogPath = log4cxx.properties # the file\r\n"
              "async_log=1\r\n[Server]\r\nAddr=127.0.0.1:9000\r\n");
    utils::Configuration cfg("\"" + path + "\"", true);
    ASSERT_TRUE(cfg.load(""));
    EXPECT_EQ(cfg.read("app", "logpath"), "log4cxx.properties");
    EXPECT_EQ(cfg.readInt("app", "async_log", 0), 1);
    ASSERT_TRUE(cfg.save());
    EXPECT_EQ(
        readFile(path),
        "[app]\nasync_log=1\nlogpath=log4cxx.properties\n\n[server]\naddr=127.0.0.1:9000\n\n");

    // load with a path replaces the stored one; save goes there too.
    const std::string other = dir.file("other.ini");
    writeFile(other, "[x]\ny=z\n");
    ASSERT_TRUE(cfg.load(other));
    EXPECT_EQ(cfg.read("x", "y"), "z");
    EXPECT_EQ(cfg.read("app", "logpath"), "");
    ASSERT_TRUE(cfg.save("raw bytes"));
    EXPECT_EQ(readFile(other), "raw bytes");
}

TEST(ConfigurationTest, MissingOrUnreadableFileIsEmptyContent) {
    TempDir dir;
    utils::Configuration missing(dir.file("nope.ini"), true);
    EXPECT_TRUE(missing.load(""));
    EXPECT_TRUE(missing.getSections().empty());
    utils::Configuration directory(dir.file(""), true);
    EXPECT_TRUE(directory.load(""));
    EXPECT_TRUE(directory.getSections().empty());
}

TEST(ConfigurationTest, SaveToUnwritablePathFails) {
    TempDir dir;
    utils::Configuration cfg(dir.file("no/such/dir/x.ini"), true);
    cfg.parse("[a]\nb=c\n");
    EXPECT_FALSE(cfg.save());
    utils::Configuration toDir(dir.file(""), true);
    EXPECT_FALSE(toDir.save("x"));
}

TEST(ConfigurationTest, ByteOrderMarkStaysWithoutConversion) {
    TempDir dir;
    const std::string path = dir.file("bom.ini");
    writeFile(path, "\xEF\xBB\xBFk=1\n[s]\nq=2\n");
    utils::Configuration cfg(path, true);
    ASSERT_TRUE(cfg.load(""));
    EXPECT_EQ(cfg.read("", "\xEF\xBB\xBFk"), "1");
    EXPECT_EQ(cfg.read("s", "q"), "2");
}

TEST(ConfigurationTest, Utf8FileConvertedToGbk) {
    if (iconv_t cd = iconv_open("GBK", "UTF-8"); cd == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "no GBK conversion on this machine";
    } else {
        iconv_close(cd);
    }
    TempDir dir;
    const std::string path = dir.file("utf8.ini");
    writeFile(path, "\xEF\xBB\xBF[s]\nname=\xE4\xB8\xAD\xE6\x96\x87\n");
    utils::Configuration cfg(path, true);
    cfg.enableUtf8ToGbk(true);
    ASSERT_TRUE(cfg.load(""));
    EXPECT_EQ(cfg.getSections(), std::vector<std::string>{"s"});  // the mark is gone
    EXPECT_EQ(cfg.read("s", "name"), "\xD6\xD0\xCE\xC4");         // GBK bytes
}

TEST(ConfigurationTest, MalformedTextNeverCrashes) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        junk.push_back(static_cast<char>((i * 131 + 7) % 256));
        if (i % 37 == 0)
            junk += "\n[";
        if (i % 41 == 0)
            junk += "=]#";
    }
    utils::Configuration cfg("", true);
    EXPECT_TRUE(cfg.parse(junk));
    for (const std::string& s : cfg.getSections()) {
        for (const std::string& k : cfg.getProperties(s)) {
            cfg.readInt(s, k, 0);
            cfg.readDouble(s, k, 0);
            cfg.readVector(s, k, ",;");
        }
    }
    static const char withNul[] = "[a\0b]\nk\0=v\0w\n";
    EXPECT_TRUE(cfg.parse(std::string(withNul, sizeof(withNul) - 1)));
    EXPECT_EQ(cfg.read(std::string("a\0b", 3), std::string("k\0", 2)), std::string("v\0w", 3));
}

}  // namespace
