#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/bson_utils.h"

namespace {

bson::BSONObj sample() {
    bson::BSONObjBuilder b;
    b.append("i", 7);
    b.append("neg", -12);
    b.append("big", 4294967297LL);
    b.append("d", 2.9);
    b.append("half", 1.5);
    b.append("s", "text");
    b.append("empty", "");
    b.append("t", true);
    b.append("f", false);
    b.appendDate("when", mongo::Date_t(1000));
    bson::BSONObjBuilder inner(b.subobjStart("a"));
    inner.append("b", 42);
    inner.done();
    bson::BSONArrayBuilder arr(b.subarrayStart("list"));
    arr.append("x");
    arr.append("y");
    arr.done();
    b.append("code", 65);
    b.append("million", 1234567.0);
    return b.obj();
}

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::string& s) {
        return s;
    }
    return "<nothing thrown>";
}

TEST(BsonFieldReaders, NumbersConvertLeniently) {
    const bson::BSONObj doc = sample();
    EXPECT_EQ(utils::getFieldValInt(doc, "i", false, 5), 7);
    EXPECT_EQ(utils::getFieldValInt(doc, "big", false, 5), 1);   // low 32 bits
    EXPECT_EQ(utils::getFieldValInt(doc, "d", false, 5), 2);     // truncated
    EXPECT_EQ(utils::getFieldValInt(doc, "s", false, 5), 0);     // other types give 0
    EXPECT_EQ(utils::getFieldValInt(doc, "a.b", false, 5), 42);  // dotted path
    EXPECT_EQ(utils::getFieldValInt(doc, "x", false, 5), 5);
    EXPECT_EQ(utils::getFieldValInt64(doc, "big", false, 0), 4294967297LL);
    EXPECT_EQ(utils::getFieldValInt64(doc, "d", false, 0), 2);
    EXPECT_EQ(utils::getFieldValInt64(doc, "t", false, 9), 0);
    EXPECT_DOUBLE_EQ(utils::getFieldValDouble(doc, "i", false, 0.5), 7.0);
    EXPECT_DOUBLE_EQ(utils::getFieldValDouble(doc, "s", false, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(utils::getFieldValDouble(doc, "x", false, 0.5), 0.5);
}

TEST(BsonFieldReaders, HugeDoublesDoNotOverflowIntegers) {
    bson::BSONObjBuilder b;
    b.append("huge", 1e300);
    b.append("nan", std::nan(""));
    const bson::BSONObj doc = b.obj();
    EXPECT_EQ(utils::getFieldValInt(doc, "huge", false, 0), std::numeric_limits<int>::min());
    EXPECT_EQ(utils::getFieldValInt64(doc, "nan", false, 0), std::numeric_limits<long long>::min());
}

TEST(BsonFieldReaders, StrictMissingFieldThrowsItsName) {
    const bson::BSONObj doc = sample();
    EXPECT_EQ(thrownText([&] { utils::getFieldValInt(doc, "x", true, 5); }),
              "null value of field [x]");
    EXPECT_EQ(thrownText([&] { utils::getFieldValInt64(doc, "x", true, 5); }),
              "null value of field [x]");
    EXPECT_EQ(thrownText([&] { utils::getFieldValDouble(doc, "x", true, 5); }),
              "null value of field [x]");
    EXPECT_EQ(thrownText([&] { utils::getFieldValBool(doc, "x", true, true); }),
              "null value of field [x]");
    EXPECT_EQ(thrownText([&] { utils::getFieldValStr(doc, "empty", true, "d"); }),
              "null value of field [empty]");
    std::vector<std::string> v{"keep"};
    EXPECT_EQ(thrownText([&] { utils::getFieldValVecStr(v, doc, "x", true); }),
              "null value of field [x]");
}

TEST(BsonFieldReaders, TextAndBool) {
    const bson::BSONObj doc = sample();
    EXPECT_EQ(utils::getFieldValStr(doc, "s", false, "d"), "text");
    EXPECT_EQ(utils::getFieldValStr(doc, "empty", false, "d"), "d");
    EXPECT_EQ(utils::getFieldValStr(doc, "x", false, "d"), "d");
    EXPECT_THROW(utils::getFieldValStr(doc, "i", false, "d"), bson::DBException);
    EXPECT_TRUE(utils::getFieldValBool(doc, "t", false, false));
    EXPECT_FALSE(utils::getFieldValBool(doc, "x", false, false));
    EXPECT_THROW(utils::getFieldValBool(doc, "i", false, false), bson::DBException);
}

TEST(BsonFieldReaders, GetFieldValByTypeCode) {
    const bson::BSONObj doc = sample();
    struct Row {
        const char* field;
        unsigned char code;
        const char* expected;
    } rows[] = {
        {"i", 1, "7"},
        {"big", 1, "1"},
        {"big", 2, "4294967297"},
        {"d", 2, "2"},
        {"million", 3, "1.23457e+06"},
        {"s", 4, "text"},
        {"t", 5, "true"},
        {"f", 5, "false"},
        {"code", 6, "A"},
        {"x", 1, "dflt"},
        {"empty", 4, "dflt"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utils::getFieldVal(doc, r.field, r.code, false, "dflt"), r.expected)
            << r.field << " code " << int(r.code);
    }
    EXPECT_EQ(thrownText([&] { utils::getFieldVal(doc, "x", 7, false, ""); }), "<nothing thrown>");
    EXPECT_EQ(thrownText([&] { utils::getFieldVal(doc, "i", 7, false, ""); }),
              "undefined data type 7, field: i");
    EXPECT_THROW(utils::getFieldVal(doc, "i", 4, false, ""), bson::DBException);
}

TEST(BsonFieldReaders, ListsOfTexts) {
    const bson::BSONObj doc = sample();
    std::vector<std::string> v{"keep"};
    utils::getFieldValVecStr(v, doc, "missing", false);
    EXPECT_EQ(v, std::vector<std::string>{"keep"});
    utils::getFieldValVecStr(v, doc, "list", false);
    EXPECT_EQ(v, (std::vector<std::string>{"x", "y"}));
    std::vector<std::string> w;
    utils::get_be_vec(w, doc, "list");
    EXPECT_EQ(w, (std::vector<std::string>{"x", "y"}));
    try {
        utils::get_be_vec(w, doc, "missing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "field [missing] not found");
    }
}

TEST(BsonFieldReaders, ValueAsTextByOwnType) {
    const bson::BSONObj doc = sample();
    struct Row {
        const char* field;
        const char* expected;
    } rows[] = {
        {"half", "1.5000100000000001"}, {"f", "0"},    {"t", "1"}, {"neg", "-12"},
        {"big", "4294967297"},          {"s", "text"},
    };
    for (const Row& r : rows) {
        std::string out = "old";
        utils::get_be_val<std::string>(out, doc, r.field);
        EXPECT_EQ(out, r.expected) << r.field;
    }
    std::string out = "old";
    try {
        utils::get_be_val<std::string>(out, doc, "when");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "undef value type of field [when]");
    }
    EXPECT_EQ(out, "old");
    EXPECT_EQ(thrownText([&] { utils::get_be_val<std::string>(out, doc, "x"); }),
              "value of field [x] not found");
    EXPECT_EQ(utils::get_be_val_str(doc, "x", false), "");
    EXPECT_EQ(utils::get_be_val_str(doc, "neg", true), "-12");
    EXPECT_EQ(thrownText([&] { utils::get_be_val_str(doc, "x", true); }),
              "value of field [x] is empty");
    EXPECT_THROW(utils::get_be_val_str(doc, "when", false), std::invalid_argument);
}

}  // namespace
