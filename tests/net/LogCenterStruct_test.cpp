// The records exchanged with the log service: keys and element types on the wire, the
// lenient readers (a table over the element types), and the list and map forms.
#include "libs/base/src/net/rpc_logcenter_struct.h"

#include <float.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

namespace {

using net::CLogInfo;
using net::CRCViolationInfo;
using net::CRCViolationLogInfo;
using net::CReqStatis;
using net::CTopoInfo;

std::string hexOf(const bson::BSONObj& doc) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < doc.objsize(); ++i) {
        const unsigned char c = static_cast<unsigned char>(doc.objdata()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

template <class T>
bson::BSONObj written(const T& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

TEST(LogCenterStructTest, DefaultLogInfoGoldenBytes) {
    EXPECT_EQ(hexOf(written(CLogInfo())),
              "40000000027479706549440001000000"
              "00026c6f674c6576656c000100000000"
              "02736572766963655461670001000000"
              "0002636f6e74656e7400010000000000");
}

TEST(LogCenterStructTest, DefaultViolationLogWritesAnEmptyViolation) {
    EXPECT_EQ(hexOf(written(CRCViolationLogInfo())),
              "46000000027479706549440001000000"
              "00026c6f674c6576656c000100000000"
              "02736572766963655461670001000000"
              "000376696f6c6174696f6e496e666f00"
              "050000000000");
}

TEST(LogCenterStructTest, TopologyDefaultsAndKeys) {
    const bson::BSONObj doc = written(CTopoInfo());
    EXPECT_TRUE(doc.binaryEqual(BSON("m_strServer"
                                     << ""
                                     << "m_strclient"
                                     << ""
                                     << "m_dDelay" << DBL_MAX << "m_strStatus"
                                     << ""
                                     << "m_nTime" << 2147483647 << "m_strTag"
                                     << ""
                                     << "m_strAddr"
                                     << ""
                                     << "m_strServerAddr"
                                     << ""
                                     << "m_strClientAddr"
                                     << "")))
        << doc.toString();
    EXPECT_EQ(doc["m_dDelay"].type(), bson::NumberDouble);
    EXPECT_EQ(doc["m_nTime"].type(), bson::NumberInt);
}

TEST(LogCenterStructTest, RequestStatisticsKeysAndTypes) {
    CReqStatis r;
    r.m_strRequest = "login";
    r.m_dMaxTime = 1.5;
    r.m_nErrorNum = 3;
    r.m_nTime = 100;
    const bson::BSONObj doc = written(r);
    EXPECT_TRUE(
        doc.binaryEqual(BSON("m_strRequest"
                             << "login"
                             << "m_dMaxTime" << 1.5 << "m_dMinTime" << 0.0 << "m_dAvgTime" << 0.0
                             << "m_dCurrentTime" << 0.0 << "m_dTotalTime" << 0.0 << "m_dSpeed"
                             << 0.0 << "m_dCurrentTraffic" << 0.0 << "m_dTotalTraffic" << 0.0
                             << "m_nCurrentNum" << 0 << "m_nTotalNum" << 0 << "m_nErrorNum" << 3
                             << "m_nTime" << 100)))
        << doc.toString();
}

TEST(LogCenterStructTest, ViolationKeys) {
    CRCViolationInfo v;
    v.m_strDate = "20260101";
    v.m_strRCType = "t";
    v.m_strRcMsg = "m";
    const bson::BSONObj doc = written(v);
    EXPECT_TRUE(doc.binaryEqual(BSON("m_strDate"
                                     << "20260101"
                                     << "m_strTime"
                                     << ""
                                     << "m_strAccountID"
                                     << ""
                                     << "m_strAccountName"
                                     << ""
                                     << "m_strRCType"
                                     << "t"
                                     << "m_strRcMsg"
                                     << "m"
                                     << "m_strAdditionalMsg"
                                     << "")))
        << doc.toString();
}

// Each element type against a text, a double and an int field (of the statistics
// record, whose int key is "m_nErrorNum"), each starting from a known value.
TEST(LogCenterStructTest, ReadersByElementType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(bson::BSONObjBuilder&, const char*)> element;  // null: key absent
        const char* text;
        double dbl;
        int integer;
    } cases[] = {
        {"int32", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 7); }, "keep", 7.0, 7},
        {"int64", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 4294967297LL); }, "keep",
         4294967297.0, 1},
        {"double", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 12.9); }, "keep", 12.9,
         12},
        {"negative double", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, -12.9); },
         "keep", -12.9, -12},
        {"huge double", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, 1e300); }, "keep",
         1e300, INT_MAX},
        {"text", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, "x"); }, "x", 0.0, 0},
        {"boolean", [](bson::BSONObjBuilder& b, const char* k) { b.append(k, true); }, "keep", 0.0,
         0},
        {"missing", nullptr, "keep", 5.5, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bson::BSONObjBuilder b;
        if (c.element) {
            c.element(b, "m_strRequest");
            c.element(b, "m_dMaxTime");
            c.element(b, "m_nErrorNum");
        }
        CReqStatis r;
        r.m_strRequest = "keep";
        r.m_dMaxTime = 5.5;
        r.m_nErrorNum = 55;
        r.bsonValueFromObj(b.obj());
        EXPECT_EQ(r.m_strRequest, c.text);
        EXPECT_EQ(r.m_dMaxTime, c.dbl);
        EXPECT_EQ(r.m_nErrorNum, c.integer);
    }
    CReqStatis r;
    r.m_nTime = 9;
    r.bsonValueFromObj(BSON("m_nTime" << nan));
    EXPECT_EQ(r.m_nTime, 0);
    r.bsonValueFromObj(BSON("m_nTime" << -1e300));
    EXPECT_EQ(r.m_nTime, INT_MIN);
}

TEST(LogCenterStructTest, TextWithZeroByteRoundTrips) {
    CLogInfo info;
    info.content = std::string("a\0b", 3);
    CLogInfo back;
    back.bsonValueFromObj(written(info));
    EXPECT_EQ(back.content, std::string("a\0b", 3));
    EXPECT_EQ(back.content.size(), 3u);
}

TEST(LogCenterStructTest, ViolationLogReaderReplacesOnlyForADocument) {
    auto old = boost::make_shared<CRCViolationInfo>();
    old->m_strRcMsg = "old";
    CRCViolationLogInfo log("t", "l", "s", old);
    log.bsonValueFromObj(BSON("typeID"
                              << "t2"));
    EXPECT_EQ(log.typeID, "t2");
    EXPECT_EQ(log.violationInfo, old);
    log.bsonValueFromObj(BSON("violationInfo"
                              << "text"));
    EXPECT_EQ(log.violationInfo, old);
    log.bsonValueFromObj(BSON("violationInfo" << bson::BSONObj()));
    ASSERT_TRUE(log.violationInfo);
    EXPECT_NE(log.violationInfo, old);
    EXPECT_EQ(log.violationInfo->m_strRcMsg, "");
    log.bsonValueFromObj(BSON("violationInfo" << BSON("m_strRcMsg"
                                                      << "new")));
    EXPECT_EQ(log.violationInfo->m_strRcMsg, "new");
}

TEST(LogCenterStructTest, ListFormWritesNullAsEmptyDocument) {
    net::CReqStatisList list;
    list.push_back(boost::make_shared<CReqStatis>());
    list.back()->m_strRequest = "a";
    list.push_back(boost::shared_ptr<CReqStatis>());
    bson::BSONObjBuilder b;
    net::logstruct::appendList(b, "reports", list);
    const bson::BSONObj doc = b.obj();
    ASSERT_EQ(doc["reports"].type(), bson::Array);
    const std::vector<bson::BSONElement> items = doc["reports"].Array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].fieldName(), "0");
    EXPECT_STREQ(items[1].fieldName(), "1");
    EXPECT_TRUE(items[0].Obj().binaryEqual(written(*list[0])));
    EXPECT_TRUE(items[1].Obj().isEmpty());

    bson::BSONObjBuilder e;
    net::logstruct::appendList(e, "reports", net::CReqStatisList());
    EXPECT_TRUE(e.obj().binaryEqual(BSON("reports" << bson::BSONArray())));
}

TEST(LogCenterStructTest, ListReaderResizesAndFillsDocumentsOnly) {
    auto kept = boost::make_shared<CTopoInfo>();
    kept->m_strServer = "kept";
    net::CTopoInfoList list = {boost::make_shared<CTopoInfo>(), kept,
                               boost::make_shared<CTopoInfo>(), boost::make_shared<CTopoInfo>()};
    const bson::BSONObj doc = BSON("l" << BSON_ARRAY(BSON("m_strServer"
                                                          << "a")
                                                     << 5 << BSON("m_nTime" << 3)));
    net::logstruct::readList(doc, "l", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->m_strServer, "a");
    EXPECT_EQ(list[1], kept);  // not a document: the slot stays
    EXPECT_EQ(list[2]->m_nTime, 3);
    EXPECT_EQ(list[2]->m_dDelay, DBL_MAX);

    net::logstruct::readList(BSON("l"
                                  << "x"),
                             "l", list);
    EXPECT_EQ(list.size(), 3u);
    net::logstruct::readList(bson::BSONObj(), "l", list);
    EXPECT_EQ(list.size(), 3u);

    net::CTopoInfoList grown;
    net::logstruct::readList(BSON("l" << BSON_ARRAY(1 << 2)), "l", grown);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_FALSE(grown[0]);
}

TEST(LogCenterStructTest, MapFormAlternatesKeysAndLists) {
    net::CReqStatisMap map;
    map["a"].push_back(boost::make_shared<CReqStatis>());
    map["a"].back()->m_strRequest = "x";
    map["b"];
    bson::BSONObjBuilder b;
    net::logstruct::appendMap(b, "reports", map);
    const bson::BSONObj doc = b.obj();
    const std::vector<bson::BSONElement> items = doc["reports"].Array();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].String(), "a");
    ASSERT_EQ(items[1].Array().size(), 1u);
    EXPECT_EQ(items[1].Array()[0].Obj()["m_strRequest"].String(), "x");
    EXPECT_EQ(items[2].String(), "b");
    EXPECT_TRUE(items[3].Array().empty());

    net::CReqStatisMap back;
    net::logstruct::readMap(doc, "reports", back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back["a"][0]->m_strRequest, "x");
}

TEST(LogCenterStructTest, MapReaderKeepsFirstEntryAndIgnoresTrailingKey) {
    const bson::BSONObj x = BSON("m_strRequest"
                                 << "x");
    const bson::BSONObj y = BSON("m_strRequest"
                                 << "y");
    const bson::BSONObj z = BSON("m_strRequest"
                                 << "z");
    // "a" twice: the first wins; 7 is not a key, so the pair keeps the key before ("a",
    // already there); "old" is in the map already; "t" has no list.
    const bson::BSONObj doc =
        BSON("r" << BSON_ARRAY("a" << BSON_ARRAY(x) << "a" << BSON_ARRAY(y) << 7 << BSON_ARRAY(z)
                                   << "old" << BSON_ARRAY(z) << "t"));
    net::CReqStatisMap map;
    map["old"];
    net::logstruct::readMap(doc, "r", map);
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map["a"].size(), 1u);
    EXPECT_EQ(map["a"][0]->m_strRequest, "x");
    EXPECT_TRUE(map["old"].empty());
    EXPECT_EQ(map.count("t"), 0u);

    // A first pair without a string key is filed under the empty text.
    net::CReqStatisMap empty;
    net::logstruct::readMap(BSON("r" << BSON_ARRAY(1 << BSON_ARRAY(x))), "r", empty);
    ASSERT_EQ(empty.count(""), 1u);
}

TEST(LogCenterStructTest, ModuleConstants) {
    EXPECT_EQ(net::SYSTEM_USER, "系统");
    EXPECT_EQ(net::regist_LogStruct(), 0);
    EXPECT_EQ(net::regist_LogStruct(), 0);
}

}  // namespace
