#include "utils/bsonFunc.h"

#include <iconv.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "utils/bson_utils.h"

namespace {

const char* const kMax16 = "1.797693134862316e+308";
const char* const kMaxDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368";
const char* const kOid = "0123456789abcdef01234567";

bool hasGbk() {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

std::string json(const bson::BSONObj& obj, bson::JsonStringFormat format = mongo::Strict,
                 int pretty = 0) {
    return utils::bsonToJsonString(obj, format, pretty);
}

// The JSON text of the first element of obj, without its name.
std::string value(const bson::BSONObj& obj, bson::JsonStringFormat format = mongo::Strict,
                  int pretty = 0) {
    return utils::bsonToJsonString(obj.firstElement(), format, false, pretty);
}

TEST(FixedDocuments, NullAndSuccess) {
    EXPECT_TRUE(utils::bsonNull().isEmpty());
    EXPECT_EQ(utils::bsonNull().objsize(), 5);
    const bson::BSONObj s = utils::bsonSuccess();
    EXPECT_EQ(s.nFields(), 1);
    EXPECT_EQ(s.firstElement().fieldNameStringData(), "success");
    EXPECT_EQ(s.firstElement().type(), mongo::Bool);
    EXPECT_TRUE(s.firstElement().boolean());
}

TEST(LargestDouble, RepairedOnTheWayIn) {
    const std::string forms[] = {
        std::string("{\"p\": ") + kMax16 + "}",
        std::string("{\"p\": ") + kMaxDigits + "}",
        "{\"p\": 1.7976931348623157e+308}",
    };
    for (const auto& text : forms) {
        const bson::BSONObj doc = utils::utf8StringToBson(text);
        EXPECT_EQ(doc["p"].Double(), DBL_MAX) << text;
    }
    EXPECT_EQ(utils::utf8StringToBson(std::string("{\"p\": -") + kMax16 + "}")["p"].Double(),
              -DBL_MAX);
    EXPECT_THROW(utils::utf8StringToBson("{\"p\": "), std::exception);
}

TEST(LargestDouble, WrittenSoThatItReadsBack) {
    bson::BSONObjBuilder b;
    b.append("max", DBL_MAX);
    b.append("inf", std::numeric_limits<double>::infinity());
    b.append("ninf", -std::numeric_limits<double>::infinity());
    b.append("nan", std::numeric_limits<double>::quiet_NaN());
    b.append("nmax", -DBL_MAX);
    const std::string text = json(b.obj());
    EXPECT_EQ(text,
              "{  \"max\" : 1.797693134862316e+308, \"inf\" : 1.797693134862316e+308, "
              "\"ninf\" : 1.797693134862316e+308, \"nan\" : 1.797693134862316e+308, "
              "\"nmax\" : -1.797693134862316e+308 }");
    const bson::BSONObj back = utils::utf8StringToBson(text);
    EXPECT_EQ(back["max"].Double(), DBL_MAX);
    EXPECT_EQ(back["nan"].Double(), DBL_MAX);
    EXPECT_EQ(back["nmax"].Double(), -DBL_MAX);
}

TEST(TextCleaning, ValidDataStringAndFixJson) {
    EXPECT_EQ(utils::getValidDataString(std::string("a\r\nb\tc ") + kMax16 + " " + kMaxDigits),
              "a  b c 1.7976931348623157e+308 1.7976931348623157e+308");
    std::string t = std::string(kMax16) + " " + kMaxDigits + "\n";
    utils::fixJsonString(t);
    EXPECT_EQ(t, std::string("1.7976931348623157e+308 ") + kMaxDigits + "\n");
}

TEST(JsonToBson, GbkVariants) {
    if (!hasGbk()) {
        GTEST_SKIP() << "iconv of this machine has no GBK conversion";
    }
    // 中 in UTF-8 becomes D6 D0 in the document.
    bson::BSONObj doc = utils::utf8StringToBsonForQueryHis("{\"n\": \"\xE4\xB8\xAD\"}");
    EXPECT_EQ(doc["n"].str(), "\xD6\xD0");
    // A bad byte is dropped, the rest of the text and its structure survive.
    doc = utils::utf8StringToBsonForQueryHis("{\"n\": \"\xFFok\xE4\xB8\xAD\", \"m\": 1}");
    EXPECT_EQ(doc["n"].str(), "ok\xD6\xD0");
    EXPECT_EQ(doc["m"].numberInt(), 1);

    doc = utils::utf8StringToBsonEx(
        "{\"n\":\r\n\t\"\\u4e2d\xE4\xB8\xAD\", \"p\": " + std::string(kMax16) + "}");
    EXPECT_EQ(doc["n"].str(), "\xD6\xD0\xD6\xD0");
    EXPECT_EQ(doc["p"].Double(), DBL_MAX);
}

TEST(CompactText, Forms) {
    bson::BSONObjBuilder b;
    b.append("a", 1.0);
    {
        bson::BSONArrayBuilder arr(b.subarrayStart("b"));
        arr.append(true);
        arr.append("x");
    }
    {
        bson::BSONObjBuilder c(b.subobjStart("c"));
        c.appendNull("d");
    }
    const bson::BSONObj doc = b.obj();
    EXPECT_EQ(utils::bsonFullToString(doc), "{ a: 1.0, b: [ true, \"x\" ], c: { d: null } }");
    EXPECT_EQ(utils::bsonFullToString(utils::bsonNull()), "{}");

    bson::BSONObjBuilder d;
    d.appendDate("d", mongo::Date_t(5));
    EXPECT_EQ(utils::bsonFullToString(d.obj()), "{ d: ?type=9 }");

    // The library's double form looks for a capital "E" only, hence "1e+20.0".
    bson::BSONObjBuilder e;
    e.append("i", -5);
    e.append("l", 1234567890123LL);
    e.append("s", std::string("x\0y", 3));
    e.append("f", 0.5);
    e.appendArray("empty", bson::BSONObj());
    e.append("big", 1e20);
    EXPECT_EQ(utils::bsonFullToString(e.obj()),
              "{ i: -5, l: 1234567890123, s: \"x\", f: 0.5, empty: {}, big: 1e+20.0 }");

    bson::StringBuilder sb;
    bson::BSONObj arrayDoc = BSON("0" << 1 << "1"
                                      << "z");
    utils::tranBoToString(arrayDoc, sb, true);
    bson::BSONElement first = arrayDoc.firstElement();
    sb << " | ";
    utils::tranBeToString(first, sb, true);
    bson::BSONElement end;
    sb << " | ";
    utils::tranBeToString(end, sb, true);
    EXPECT_EQ(sb.str(), "[ 1, \"z\" ] | 0: 1 | EOO");
}

TEST(LibraryText, NeverThrows) {
    EXPECT_EQ(utils::bsonToString(BSON("a" << 1 << "b"
                                           << "x")),
              "{ a: 1, b: \"x\" }");
    EXPECT_EQ(utils::bsonToString(bson::BSONObj()), "{}");
}

TEST(Escape, JsonStrings) {
    const struct {
        std::string in;
        bool slash;
        std::string out;
    } cases[] = {
        {"a/b", false, "a/b"},
        {"a/b", true, "a\\/b"},
        {"\x01", false, "\\u0001"},
        {std::string("\0", 1), false, "\\u0000"},
        {"\x1f\x7f", false, "\\u001f\x7f"},
        {"\"\\\b\f\n\r\t", false, "\\\"\\\\\\b\\f\\n\\r\\t"},
        {"\xE4\xB8\xAD", false, "\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::escape(c.in, c.slash), c.out);
    }
}

TEST(JsonWriter, DocumentLayout) {
    const bson::BSONObj doc = BSON("a" << 1 << "b"
                                       << "x");
    EXPECT_EQ(json(doc), "{  \"a\" : 1, \"b\" : \"x\" }");
    EXPECT_EQ(json(doc, mongo::Strict, 1), "{ \n    \"a\" : 1,\n    \"b\" : \"x\"\n }");
    EXPECT_EQ(utils::bsonToJsonString(doc, 0, 0), "{  \"a\" : 1, \"b\" : \"x\" }");
    EXPECT_EQ(utils::bsonToJsonString(doc), "{  \"a\" : 1, \"b\" : \"x\" }");
    EXPECT_EQ(json(bson::BSONObj()), "{}");
    EXPECT_EQ(json(BSON("arr" << BSON_ARRAY(1 << 2)), mongo::Strict, 1),
              "{ \n    \"arr\" : [ \n    1, \n    2 ]\n }");
    EXPECT_EQ(json(BSON("o" << BSON("p" << true)), mongo::Strict, 1),
              "{ \n    \"o\" : { \n        \"p\" : true\n     }\n }");
    EXPECT_EQ(json(BSON("a\"b" << 1)), "{  \"a\\\"b\" : 1 }");
}

TEST(JsonWriter, ValuesByType) {
    const mongo::OID oid(kOid);
    const unsigned char bytes[] = {'a', 'b', 'c'};
    const unsigned char high[] = {0xff};
    struct Case {
        bson::BSONObj doc;
        bson::JsonStringFormat format;
        std::string expected;
    };
    auto one = [](const std::function<void(bson::BSONObjBuilder&)>& fill) {
        bson::BSONObjBuilder b;
        fill(b);
        return b.obj();
    };
    const Case cases[] = {
        {BSON("v" << 42.0), mongo::Strict, "42"},
        {BSON("v" << 0.1), mongo::Strict, "0.1"},
        {BSON("v" << 1234567), mongo::Strict, "1234567"},
        {BSON("v" << -9000000000LL), mongo::Strict, "-9000000000"},
        {one([](auto& b) { b.append("v", std::string("a\0\"b", 4)); }), mongo::Strict,
         "\"a\\u0000\\\"b\""},
        {one([](auto& b) { b.appendSymbol("v", "sym"); }), mongo::Strict, "\"sym\""},
        {BSON("v" << bson::BSONArray()), mongo::Strict, "[]"},
        {BSON("v" << BSON_ARRAY(1 << "x" << BSON("k" << 2))), mongo::Strict,
         "[ 1, \"x\", {  \"k\" : 2 } ]"},
        {one([&](auto& b) { b.appendBinData("v", 3, mongo::BinDataGeneral, bytes); }),
         mongo::Strict, "{ \"$binary\" : \"YWJj\", \"$type\" : \"00\" }"},
        {one([&](auto& b) {
             b.appendBinData("v", 1, static_cast<mongo::BinDataType>(0x80), high);
         }),
         mongo::Strict, "{ \"$binary\" : \"/w==\", \"$type\" : \"ffffff80\" }"},
        {one([&](auto& b) { b.append("v", oid); }), mongo::Strict,
         std::string("{ \"$oid\" : \"") + kOid + "\" }"},
        {one([&](auto& b) { b.append("v", oid); }), mongo::TenGen,
         std::string("ObjectId( \"") + kOid + "\" )"},
        {one([&](auto& b) { b.append("v", oid); }), mongo::JS,
         std::string("{ \"$oid\" : \"") + kOid + "\" }"},
        {BSON("v" << false), mongo::Strict, "false"},
        {one([](auto& b) { b.appendDate("v", mongo::Date_t(1700000000123ULL)); }), mongo::Strict,
         "{ \"$date\" : 1700000000123 }"},
        {one([](auto& b) { b.appendDate("v", mongo::Date_t(1700000000123ULL)); }), mongo::JS,
         "Date( 1700000000123 )"},
        {one([](auto& b) { b.appendNull("v"); }), mongo::Strict, "null"},
        {one([](auto& b) { b.appendRegex("v", "a/b\"", "gixm"); }), mongo::Strict,
         "{ \"$regex\" : \"a/b\\\"\", \"$options\" : \"gixm\" }"},
        {one([](auto& b) { b.appendRegex("v", "a/b", "gixm"); }), mongo::JS, "/a\\/b/gim"},
        {one([&](auto& b) { b.appendDBRef("v", "coll", oid); }), mongo::TenGen,
         std::string("Dbref( \"coll\", \"") + kOid + "\" )"},
        {one([&](auto& b) { b.appendDBRef("v", "coll", oid); }), mongo::Strict,
         std::string("{ \"$ref\" : \"coll\", \"$id\" : \"") + kOid + "\" }"},
        {one([](auto& b) { b.appendCode("v", "function(){ return 1; }"); }), mongo::Strict,
         "function(){ return 1; }"},
        {one([](auto& b) { b.appendCodeWScope("v", "f()", BSON("x" << 1)); }), mongo::Strict,
         "{ \"$code\" : f() ,  \"$scope\" : { \"x\" : 1 } }"},
        {one([](auto& b) { b.appendCodeWScope("v", "f()", bson::BSONObj()); }), mongo::Strict,
         "f()"},
        {one([](auto& b) { b.appendTimestamp("v", mongo::Timestamp_t(5, 3)); }), mongo::Strict,
         "{ \"t\" : 5000 , \"i\" : 3 }"},
        {one([](auto& b) { b.appendMaxKey("v"); }), mongo::Strict, "{ \"$maxKey\" : 1 }"},
        {one([](auto& b) { b.appendMinKey("v"); }), mongo::Strict, "{ \"$minKey\" : 1 }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.doc, c.format), c.expected);
    }
    // With field names.
    EXPECT_EQ(utils::bsonToJsonString(BSON("n" << 1).firstElement(), mongo::Strict, true, 0),
              "\"n\" : 1");
}

TEST(JsonWriter, DatesWithPrettyUseLocalTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    bson::BSONObjBuilder b;
    b.appendDate("v", mongo::Date_t(1700000000123ULL));
    b.appendDate("z", mongo::Date_t(0));
    const bson::BSONObj doc = b.obj();
    EXPECT_EQ(value(doc, mongo::Strict, 1), "{ \"$date\" : \"Tue Nov 14 22:13:20 2023\" }");
    EXPECT_EQ(value(doc, mongo::TenGen, 1), "Date( \"Tue Nov 14 22:13:20 2023\" )");
    EXPECT_EQ(utils::bsonToJsonString(doc["z"], mongo::Strict, false, 1), "{ \"$date\" : 0 }");
}

TEST(JsonWriter, UndefinedIsLeftOutAndUnwritableTypesThrow) {
    bson::BSONObjBuilder b;
    b.appendUndefined("u");
    b.append("a", 1);
    b.appendUndefined("w");
    const bson::BSONObj doc = b.obj();
    EXPECT_EQ(json(doc), "{  \"a\" : 1 }");
    EXPECT_EQ(value(doc), "");
    bson::BSONObjBuilder only;
    only.appendUndefined("u");
    EXPECT_EQ(json(only.obj()), "{}");
    bson::BSONArrayBuilder arr;
    arr.appendUndefined();
    arr.append(2);
    EXPECT_EQ(value(BSON("v" << arr.arr())), "[ 2 ]");

    EXPECT_THROW(utils::bsonToJsonString(bson::BSONElement(), mongo::Strict, true, 0),
                 std::exception);
}

TEST(JsonWriter, DeepNestingIsRefusedNotOverflowed) {
    bson::BSONObj doc = BSON("a" << 1);
    for (int i = 0; i < 300; ++i) {
        doc = BSON("a" << doc);
    }
    EXPECT_THROW(json(doc), std::exception);
    EXPECT_THROW(utils::bsonFullToString(doc), std::exception);
}

TEST(MalformedDocuments, RefusedWithoutReadingPastTheBuffer) {
    // A field name that runs into the end of the document.
    const char badName[] = {12, 0, 0, 0, 0x10, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    // A string whose length points far beyond the document.
    const char badString[] = {16, 0, 0, 0,   0x02, 'a', 0, static_cast<char>(0xe8),
                              3,  0, 0, 'x', 'y',  'z', 0, 0};
    for (const char* bytes : {badName, badString}) {
        const bson::BSONObj doc(bytes);
        EXPECT_THROW(utils::bsonFullToString(doc), std::exception);
        EXPECT_THROW(json(doc), std::exception);
        EXPECT_THROW(utils::bsonToArray(doc), std::exception);
    }
}

TEST(MalformedDocuments, CodeWithScopeLengthsAreChecked) {
    bson::BSONObjBuilder b;
    b.appendCodeWScope("v", "f()", BSON("x" << 1));
    const bson::BSONObj good = b.obj();
    // Layout: size, type, "v\0", total size, code length (offset 11), code, scope.
    for (int offset : {11, 11 + 4 + 4}) {
        std::string bytes(good.objdata(), good.objsize());
        bytes[offset] = static_cast<char>(0x70);
        const bson::BSONObj bad(bytes.data());
        EXPECT_THROW(json(bad), std::exception) << offset;
    }
}

TEST(EmbeddedObject, OnlyWholeDocumentsInsideTheElement) {
    const bson::BSONObj doc = BSON("o" << BSON("x" << 1) << "i" << 7 << "s"
                                       << "abcdefgh");
    EXPECT_EQ(utils::embeddedObject(doc["o"]).getIntField("x"), 1);
    EXPECT_THROW(utils::embeddedObject(doc["i"]), std::exception);
    EXPECT_THROW(utils::embeddedObject(doc["s"]), std::exception);
    EXPECT_THROW(utils::embeddedObject(bson::BSONElement()), std::exception);
    // A string whose length field claims more than the element holds.
    const bson::BSONObj big = BSON("s" << std::string(200, 'z'));
    EXPECT_THROW(utils::embeddedObject(big["s"]), std::exception);
}

TEST(ToBson, KeyOrderAndFullValues) {
    const std::map<std::string, std::string> m{
        {"b", "2"}, {"a", "1"}, {"z", std::string("x\0y", 3)}, {std::string("k\0q", 3), "v"}};
    const bson::BSONObj doc = utils::to_bson(m);
    bson::BSONObjIterator it(doc);
    EXPECT_EQ(it.next().fieldNameStringData(), "a");
    EXPECT_EQ(it.next().fieldNameStringData(), "b");
    const bson::BSONElement k = it.next();
    EXPECT_EQ(k.fieldNameStringData(), "k");
    EXPECT_EQ(k.str(), "v");
    const bson::BSONElement z = it.next();
    EXPECT_EQ(z.fieldNameStringData(), "z");
    EXPECT_EQ(z.str(), std::string("x\0y", 3));
    EXPECT_FALSE(it.more());
}

TEST(BsonToArray, PositionalView) {
    const bson::BSONObj doc = BSON("0"
                                   << "first"
                                   << "2"
                                   << "second"
                                   << "k" << 3);
    const auto v = utils::bsonToArray(doc);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].str(), "first");
    EXPECT_TRUE(v[1].eoo());
    EXPECT_EQ(v[2].str(), "second");

    const bson::BSONObj array = BSON_ARRAY(1 << 2 << 3);  // the view points into it
    const auto arr = utils::bsonToArray(array);
    ASSERT_EQ(arr.size(), 3u);
    EXPECT_EQ(arr[2].numberInt(), 3);

    const bson::BSONObj odd = BSON("1" << 1 << "1" << 2 << "-1" << 3 << "1a" << 4
                                       << "99999999999999999999999" << 5 << "4000000000" << 6);
    const auto o = utils::bsonToArray(odd);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_TRUE(o[0].eoo());
    EXPECT_EQ(o[1].numberInt(), 2);  // a later element replaces an earlier one
    EXPECT_TRUE(utils::bsonToArray(bson::BSONObj()).empty());
}

}  // namespace
