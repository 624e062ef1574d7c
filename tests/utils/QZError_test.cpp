#include "utils/QZError.h"

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/QZErrorDefines.h"

namespace {

using utils::QZError;
using utils::QZErrorManager;

std::string hexOf(const bson::BSONObj& doc) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(doc.objdata());
    for (int i = 0; i < doc.objsize(); ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// The message table, byte for byte (UTF-8).
const std::map<unsigned int, std::string> kBaseTable = {
    {0, "\xe6\x88\x90\xe5\x8a\x9f"},
    {200000, "\xe6\x9c\xaa\xe5\xbb\xba\xe7\xab\x8b\xe8\xbf\x9e\xe6\x8e\xa5"},
    {200001, "\xe6\x9c\xaa\xe7\x99\xbb\xe5\xbd\x95"},
    {200002, "\xe5\x88\x9d\xe5\xa7\x8b\xe5\x8c\x96\xe6\x9c\xaa\xe5\xae\x8c\xe6\x88\x90"},
    {200003, "\xe8\xb6\x85\xe6\x97\xb6"},
    {200004, "\xe6\x9c\xaa\xe6\x89\xbe\xe5\x88\xb0\xe8\xb4\xa6\xe5\x8f\xb7"},
    {200005,
     "\xe6\x9c\xaa\xe6\x89\xbe\xe5\x88\xb0\xe5\xa4\x84\xe7\x90\x86\xe5\x87\xbd\xe6\x95\xb0"},
    {200006,
     "\xe6\x97\xa0\xe6\x95\x88\xe7\x9a\x84\xe8\xaf\xb7\xe6\xb1\x82\xe5\x8f\x82\xe6\x95\xb0"},
};

TEST(QZErrorDefines, BaseTableIsExactlyTheEightEntries) {
    EXPECT_EQ(utils::genBaseErrorMap(), kBaseTable);
}

TEST(QZErrorManager, ProcessTableHoldsTheBaseEntries) {
    const QZErrorManager* table = utils::CSingletonT<QZErrorManager>::instance();
    for (const auto& entry : kBaseTable) {
        EXPECT_EQ(table->getError(entry.first), entry.second) << entry.first;
    }
    EXPECT_EQ(table->getError(300000), "");
    EXPECT_EQ(table->getError(200007), "");
    EXPECT_EQ(table->getError(static_cast<unsigned>(-1)), "");
}

TEST(QZErrorManager, AddErrorsMergesAndReplaces) {
    QZErrorManager table;
    table.addErrors({});
    EXPECT_EQ(table.getError(200003), kBaseTable.at(200003));
    table.addErrors({{200003, "late"}, {7, "seven"}});
    EXPECT_EQ(table.getError(200003), "late");
    EXPECT_EQ(table.getError(7), "seven");
    EXPECT_EQ(table.getError(200004), kBaseTable.at(200004));
}

TEST(QZErrorManager, ReplaceInsertsOrAssigns) {
    std::map<unsigned int, std::string> m;
    utils::replace(m, 1u, std::string("a"));
    utils::replace(m, 1u, std::string("b"));
    utils::replace(m, 2u, std::string("c"));
    EXPECT_EQ(m, (std::map<unsigned int, std::string>{{1, "b"}, {2, "c"}}));
}

TEST(QZError, ValueBasics) {
    QZError none;
    EXPECT_EQ(none.errorID(), 0);
    EXPECT_TRUE(none.isSuccess());
    EXPECT_EQ(none.errorMsg(), "");

    EXPECT_EQ(QZError(0).errorMsg(), kBaseTable.at(0));
    EXPECT_EQ(QZError(200001).errorMsg(), kBaseTable.at(200001));
    EXPECT_EQ(QZError(123456).errorMsg(), "");
    EXPECT_EQ(QZError(-200000).errorMsg(), "");

    QZError e(5, "five");
    EXPECT_FALSE(e.isSuccess());
    e.setErrorId(0);
    e.setErrorMsg(std::string("a\0b", 3));
    EXPECT_TRUE(e.isSuccess());
    EXPECT_EQ(e.errorMsg(), std::string("a\0b", 3));
}

struct GoldenCase {
    const char* name;
    bson::BSONObj doc;
    const char* hex;
};

TEST(QZError, DocumentsAreGolden) {
    const std::vector<GoldenCase> cases = {
        {"timeout by code", QZError::makeErrorBson(200003),
         "27000000"
         "104572726f72494400430d0300"
         "024572726f724d73670007000000e8b685e697b600"
         "00"},
        {"no connection by code", QZError::makeErrorBson(200000),
         "30000000"
         "104572726f724944"
         "00400d0300"
         "024572726f724d73670010000000e69caae5bbbae7ab8be8bf9ee68ea500"
         "00"},
        {"code without entry", QZError::makeErrorBson(123456),
         "21000000"
         "104572726f72494400"
         "40e20100"
         "024572726f724d7367000100000000"
         "00"},
        {"text only", QZError::makeErrorBson(std::string("x")),
         "22000000"
         "104572726f72494400e0930400"
         "024572726f724d736700020000007800"
         "00"},
        {"success value keeps its empty message", QZError().toBson(),
         "21000000"
         "104572726f7249440000000000"
         "024572726f724d7367000100000000"
         "00"},
        {"negative id, stored message", QZError(-1, "e").toBson(),
         "22000000"
         "104572726f72494400ffffffff"
         "024572726f724d736700020000006500"
         "00"},
        {"code and text", QZError::makeErrorBson(0, "ok"),
         "23000000"
         "104572726f7249440000000000"
         "024572726f724d73670003000000"
         "6f6b00"
         "00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(c.doc), c.hex) << c.name;
    }
}

TEST(QZError, ToBsonDoesNotConsultTheTable) {
    QZError e(200003, "own text");
    bson::BSONObj doc = e.toBson();
    EXPECT_EQ(doc["ErrorID"].Int(), 200003);
    EXPECT_EQ(doc["ErrorMsg"].String(), "own text");
}

struct ParseCase {
    const char* name;
    bson::BSONObj doc;
    int id;
    std::string msg;
};

TEST(QZError, ParseReadingRule) {
    bson::BSONObjBuilder big;
    big.append("ErrorID", (1LL << 32) + 7);
    big.append("ErrorMsg", "a");
    const std::vector<ParseCase> cases = {
        {"empty document is success", bson::BSONObj(), 0, ""},
        {"int32 id", bson::fromjson("{ErrorID: 200004, ErrorMsg: 'm'}"), 200004, "m"},
        {"id given as a string reads as success", bson::fromjson("{ErrorID: '12', ErrorMsg: 'a'}"),
         0, "a"},
        {"double truncated", bson::fromjson("{ErrorID: 1.9, ErrorMsg: 'a'}"), 1, "a"},
        {"negative double truncated", bson::fromjson("{ErrorID: -2.5, ErrorMsg: 'a'}"), -2, "a"},
        {"int64 keeps its low 32 bits", big.obj(), 7, "a"},
        {"huge double held to the int range", bson::fromjson("{ErrorID: 1e20, ErrorMsg: 'a'}"),
         INT_MAX, "a"},
        {"huge negative double", bson::fromjson("{ErrorID: -1e20, ErrorMsg: 'a'}"), INT_MIN, "a"},
        {"boolean id", bson::fromjson("{ErrorID: true, ErrorMsg: 'a'}"), 0, "a"},
        {"no ErrorID: text form", bson::fromjson("{a: 1}"), 300000, "{ a: 1 }"},
        {"no ErrorID, ErrorMsg ignored", bson::fromjson("{ErrorMsg: 'm', x: 'y'}"), 300000,
         "{ ErrorMsg: \"m\", x: \"y\" }"},
        {"round trip of a table code", QZError::makeErrorBson(200005), 200005,
         kBaseTable.at(200005)},
    };
    for (const auto& c : cases) {
        QZError e = QZError::parse(c.doc);
        EXPECT_EQ(e.errorID(), c.id) << c.name;
        EXPECT_EQ(e.errorMsg(), c.msg) << c.name;
    }
}

TEST(QZError, ParseOfNaNIdIsAnError) {
    bson::BSONObjBuilder b;
    b.append("ErrorID", std::numeric_limits<double>::quiet_NaN());
    b.append("ErrorMsg", "a");
    EXPECT_FALSE(QZError::parse(b.obj()).isSuccess());
}

TEST(QZError, ParseWithoutStringMessageThrowsTypeCheck) {
    const std::vector<bson::BSONObj> docs = {
        bson::fromjson("{ErrorID: 5}"),
        bson::fromjson("{ErrorID: 5, ErrorMsg: 7}"),
        bson::fromjson("{ErrorID: 5, ErrorMsg: null}"),
    };
    for (const auto& doc : docs) {
        try {
            QZError::parse(doc);
            ADD_FAILURE() << doc.toString();
        } catch (const bson::DBException& e) {
            EXPECT_EQ(e.getCode(), 13111) << doc.toString();
        }
    }
}

}  // namespace
