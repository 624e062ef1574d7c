#include <atomic>
#include <cfloat>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/qzservice/TestRecords.h"
#include "utils/Codec.h"

using namespace qzservice;
using testrec::CTestDerived;
using testrec::CTestInner;
using testrec::CTestRecord;

#if defined(__SANITIZE_THREAD__)
#define KV_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_UNDER_TSAN 1
#endif
#endif
#ifndef KV_UNDER_TSAN
#define KV_UNDER_TSAN 0
#endif

namespace {

class DataModel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testrec::registerTestRecords(); }
};

std::string hex(const bson::BSONObj& o) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < o.objsize(); ++i) {
        unsigned char c = static_cast<unsigned char>(o.objdata()[i]);
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bson::BSONObj enc1(const IData& r) {
    bson::BSONObjBuilder b;
    r.appendElements(b);
    return b.obj();
}
bson::BSONObj enc2(const IData& r) {
    bson::BSONObjBuilder b;
    r.appendElements_v2(b);
    return b.obj();
}
bson::BSONObj enc3(const IData& r, bool full = true, const IData* base = nullptr) {
    bson::BSONObjBuilder b;
    r.appendElements_v3(b, full, base);
    return b.obj();
}

CTestInner inner(int a, const std::string& b, long long c, double d) {
    CTestInner r;
    r.m_nA = a;
    r.m_strB = b;
    r.m_llC = c;
    r.m_dD = d;
    return r;
}

void expectInnerEq(const CTestInner& a, const CTestInner& b) {
    EXPECT_EQ(a.m_nA, b.m_nA);
    EXPECT_EQ(a.m_strB, b.m_strB);
    EXPECT_EQ(a.m_llC, b.m_llC);
    EXPECT_EQ(a.m_dD, b.m_dD);
}

boost::shared_ptr<CTestRecord> fullRecord() {
    auto r = boost::make_shared<CTestRecord>();
    r->m_bFlag = true;
    r->m_nCount = -12;
    r->m_llVolume = 4294967296LL;
    r->m_dPrice = 12.345;
    r->m_strName = "600000";
    r->m_eSide = testrec::SIDE_SELL;
    r->m_pInner = boost::make_shared<CTestInner>(inner(1, "p", 2, 3.5));
    r->m_inner = inner(4, "e", 5, 6.25);
    r->m_vInts = {1, -2, 3};
    r->m_vStrs = {"a", "", "c"};
    r->m_vRecs = {boost::make_shared<CTestInner>(inner(7, "v", 8, 9.5)), IDataPtr(),
                  boost::make_shared<CTestInner>(inner(7, "v", 9, 9.5)),
                  boost::make_shared<CTestDerived>()};
    r->m_mIntStr = {{3, "three"}, {-1, "minus"}};
    r->m_mStrRec = {{"x", boost::make_shared<CTestInner>(inner(1, "x", 1, 1.0))},
                    {"y", boost::make_shared<CTestInner>(inner(1, "x", 2, 1.0))}};
    r->m_pair = {7, "a"};
    r->m_obj = BSON("k" << 1 << "s"
                        << "t");
    auto err = boost::make_shared<utils::QZError>();
    err->setErrorId(5);
    err->setErrorMsg("bad");
    r->m_vErrors = {err};
    r->m_vLongs = {5, 4294967296LL};
    r->m_vDoubles = {0.125};
    r->m_vInner = {inner(1, "a", 1, 1.5), inner(1, "a", 2, 1.5)};
    r->m_mLongVec = {{2147483648LL, {1}}, {-5, {}}};
    r->setExtText("ext");
    return r;
}

void expectRecordEq(const CTestRecord& a, const CTestRecord& b) {
    EXPECT_EQ(a.m_bFlag, b.m_bFlag);
    EXPECT_EQ(a.m_nCount, b.m_nCount);
    EXPECT_EQ(a.m_llVolume, b.m_llVolume);
    EXPECT_NEAR(a.m_dPrice, b.m_dPrice, 1e-9);
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_eSide, b.m_eSide);
    ASSERT_EQ(!a.m_pInner, !b.m_pInner);
    if (a.m_pInner) {
        expectInnerEq(static_cast<CTestInner&>(*a.m_pInner), static_cast<CTestInner&>(*b.m_pInner));
    }
    expectInnerEq(a.m_inner, b.m_inner);
    EXPECT_EQ(a.m_vInts, b.m_vInts);
    EXPECT_EQ(a.m_vStrs, b.m_vStrs);
    ASSERT_EQ(a.m_vRecs.size(), b.m_vRecs.size());
    for (size_t i = 0; i < a.m_vRecs.size(); ++i) {
        ASSERT_EQ(!a.m_vRecs[i], !b.m_vRecs[i]) << i;
        if (a.m_vRecs[i]) {
            EXPECT_EQ(a.m_vRecs[i]->getStructDes()->typeId, b.m_vRecs[i]->getStructDes()->typeId);
            expectInnerEq(static_cast<CTestInner&>(*a.m_vRecs[i]),
                          static_cast<CTestInner&>(*b.m_vRecs[i]));
        }
    }
    EXPECT_EQ(a.m_mIntStr, b.m_mIntStr);
    ASSERT_EQ(a.m_mStrRec.size(), b.m_mStrRec.size());
    for (const auto& kv : a.m_mStrRec) {
        ASSERT_TRUE(b.m_mStrRec.count(kv.first));
        expectInnerEq(static_cast<CTestInner&>(*kv.second),
                      static_cast<CTestInner&>(*b.m_mStrRec.at(kv.first)));
    }
    EXPECT_EQ(a.m_pair, b.m_pair);
    EXPECT_TRUE(a.m_obj.woCompare(b.m_obj) == 0);
    ASSERT_EQ(a.m_vErrors.size(), b.m_vErrors.size());
    for (size_t i = 0; i < a.m_vErrors.size(); ++i) {
        EXPECT_EQ(a.m_vErrors[i]->errorID(), b.m_vErrors[i]->errorID());
        EXPECT_EQ(a.m_vErrors[i]->errorMsg(), b.m_vErrors[i]->errorMsg());
    }
    EXPECT_EQ(a.m_vLongs, b.m_vLongs);
    EXPECT_EQ(a.m_vDoubles, b.m_vDoubles);
    ASSERT_EQ(a.m_vInner.size(), b.m_vInner.size());
    for (size_t i = 0; i < a.m_vInner.size(); ++i) {
        expectInnerEq(a.m_vInner[i], b.m_vInner[i]);
    }
    EXPECT_EQ(a.m_mLongVec, b.m_mLongVec);
    EXPECT_EQ(a.getExtText(), b.getExtText());
}

bool userAssertion(int code, const std::function<void()>& f) {
    try {
        f();
    } catch (const bson::DBException& e) {
        return e.getCode() == code;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- golden bytes

TEST_F(DataModel, GoldenEncoding1) {
    // {"_typeId": 9001, "m_nA": 5, "m_strB": "x", "m_llC": int64 7, "m_dD": 1.25, "999999": ""}
    EXPECT_EQ(hex(enc1(inner(5, "x", 7, 1.25))),
              "54 00 00 00 "
              "10 5F 74 79 70 65 49 64 00 29 23 00 00 "
              "10 6D 5F 6E 41 00 05 00 00 00 "
              "02 6D 5F 73 74 72 42 00 02 00 00 00 78 00 "
              "12 6D 5F 6C 6C 43 00 07 00 00 00 00 00 00 00 "
              "01 6D 5F 64 44 00 00 00 00 00 00 00 F4 3F "
              "02 39 39 39 39 39 39 00 01 00 00 00 00 "
              "00");
}

TEST_F(DataModel, GoldenEncoding2LeavesDefaultsOut) {
    // The empty text equals the prototype's and is left out; field "0" is always written.
    EXPECT_EQ(hex(enc2(inner(5, "", 7, 1.25))),
              "37 00 00 00 "
              "10 5F 74 00 29 23 00 00 "
              "10 30 00 05 00 00 00 "
              "12 32 00 07 00 00 00 00 00 00 00 "
              "01 33 00 00 00 00 00 00 00 F4 3F "
              "02 39 39 39 39 39 39 00 01 00 00 00 00 "
              "00");
    // All defaults: only the first field of the section.
    EXPECT_EQ(hex(enc2(CTestInner())),
              "21 00 00 00 "
              "10 5F 74 00 29 23 00 00 "
              "10 30 00 FF FF FF 7F "
              "02 39 39 39 39 39 39 00 01 00 00 00 00 "
              "00");
}

TEST_F(DataModel, GoldenEncoding3StandAlone) {
    // long long 7 narrowed to int32; 1.25 at precision 2 is int32 1250.
    EXPECT_EQ(hex(enc3(inner(5, "", 7, 1.25))),
              "31 00 00 00 "
              "10 5F 74 49 44 00 29 23 00 00 "
              "10 30 00 05 00 00 00 "
              "10 32 00 07 00 00 00 "
              "10 33 00 E2 04 00 00 "
              "02 39 39 39 39 39 39 00 01 00 00 00 00 "
              "00");
}

TEST_F(DataModel, GoldenEncoding3Delta) {
    CTestInner base = inner(5, "q", 7, 1.25);
    CTestInner rec = inner(5, "", 8, 1.25);
    // Field 0 always; field 1 reset to its default (mask bit 1); field 2 changed; field 3 as the
    // base.
    bson::BSONObj doc = enc3(rec, false, &base);
    EXPECT_EQ(hex(doc),
              "3A 00 00 00 "
              "10 5F 74 49 44 00 29 23 00 00 "
              "10 30 00 05 00 00 00 "
              "10 32 00 08 00 00 00 "
              "04 5F 6D 00 0C 00 00 00 10 30 00 02 00 00 00 00 "
              "02 39 39 39 39 39 39 00 01 00 00 00 00 "
              "00");
    IDataPtr back = TypeManager::instance()->parse(doc, false, &base);
    ASSERT_TRUE(back);
    expectInnerEq(static_cast<CTestInner&>(*back), rec);
    // Without the base the document reads only what it carries.
    IDataPtr alone = TypeManager::instance()->parse(doc, true, nullptr);
    EXPECT_EQ(static_cast<CTestInner&>(*alone).m_llC, 8);
    EXPECT_EQ(static_cast<CTestInner&>(*alone).m_dD, DBL_MAX);
}

TEST_F(DataModel, GoldenMapsAndSequences) {
    struct Row {
        std::function<bson::BSONObj()> build;
        const char* expected;
    };
    const Row rows[] = {
        // {3: 1.5, -1: 2.0} -> [-1, 2.0, 3, 1.5]
        {[] {
             bson::BSONObjBuilder b;
             utils::Codec<std::map<int, double> >::instance().appendToBuilderV2(
                 b, "m", {{3, 1.5}, {-1, 2.0}});
             return b.obj();
         },
         "31 00 00 00 04 6D 00 29 00 00 00 10 30 00 FF FF FF FF 01 31 00 00 00 00 00 00 00 00 40 "
         "10 32 00 03 00 00 00 01 33 00 00 00 00 00 00 00 F8 3F 00 00"},
        // long long keys: int64 in encoding 2, int32 where they fit in encoding 3.
        {[] {
             bson::BSONObjBuilder b;
             utils::Codec<std::map<long long, bool> >::instance().appendToBuilderV3(
                 b, "m", {{2147483648LL, true}, {-2147483648LL, false}}, true, nullptr);
             return b.obj();
         },
         "27 00 00 00 04 6D 00 1F 00 00 00 10 30 00 00 00 00 80 08 31 00 00 "
         "12 32 00 00 00 00 80 00 00 00 00 08 33 00 01 00 00"},
        {[] {
             bson::BSONObjBuilder b;
             utils::Codec<std::vector<long long> >::instance().appendToBuilderV3(
                 b, "v", {5, 4294967296LL}, true, nullptr);
             return b.obj();
         },
         "1F 00 00 00 04 76 00 17 00 00 00 10 30 00 05 00 00 00 12 31 00 00 00 00 00 01 00 00 00 "
         "00 00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hex(row.build()), row.expected);
    }
}

TEST_F(DataModel, GoldenErrorDocument) {
    bson::BSONArrayBuilder a;
    auto err = boost::make_shared<utils::QZError>();
    err->setErrorId(7);
    err->setErrorMsg("x");
    utils::Codec<boost::shared_ptr<utils::QZError> >::instance().appendToArrayBuilder(a, err);
    utils::Codec<boost::shared_ptr<utils::QZError> >::instance().appendToArrayBuilder(a, nullptr);
    EXPECT_EQ(hex(a.arr()),
              "32 00 00 00 03 30 00 22 00 00 00 10 45 72 72 6F 72 49 44 00 07 00 00 00 "
              "02 45 72 72 6F 72 4D 73 67 00 02 00 00 00 78 00 00 03 31 00 05 00 00 00 00 00");
}

// ---------------------------------------------------------------- round trips

TEST_F(DataModel, FullRecordRoundTripsInEveryEncoding) {
    auto r = fullRecord();
    for (int encoding = 1; encoding <= 3; ++encoding) {
        bson::BSONObj doc = encoding == 1 ? enc1(*r) : encoding == 2 ? enc2(*r) : enc3(*r);
        IDataPtr back = TypeManager::instance()->parse(doc);
        ASSERT_TRUE(back) << encoding;
        ASSERT_EQ(back->getStructDes()->typeId, 9002);
        SCOPED_TRACE(encoding);
        expectRecordEq(*r, static_cast<CTestRecord&>(*back));
    }
}

TEST_F(DataModel, DefaultRecordRoundTrips) {
    CTestRecord r;
    for (int encoding = 1; encoding <= 3; ++encoding) {
        bson::BSONObj doc = encoding == 1 ? enc1(r) : encoding == 2 ? enc2(r) : enc3(r);
        IDataPtr back = TypeManager::instance()->parse(doc);
        ASSERT_TRUE(back);
        // An empty document under a pointer member reads back as a new default record.
        auto& b = static_cast<CTestRecord&>(*back);
        EXPECT_EQ(b.m_pInner != nullptr, encoding == 1) << encoding;
        b.m_pInner.reset();
        EXPECT_TRUE(r.isEqual(back.get())) << encoding << " " << doc.toString();
    }
}

TEST_F(DataModel, Encoding3DeltaAgainstBaseRecord) {
    auto base = fullRecord();
    auto rec = fullRecord();
    rec->m_nCount = INT_MAX;  // back to default: mask bit
    rec->m_dPrice = 99.001;   // changed
    rec->m_inner.m_llC = 50;  // nested record: delta against the base's member
    rec->m_pInner = boost::make_shared<CTestInner>(inner(1, "p", 3, 3.5));
    bson::BSONObj doc = enc3(*rec, false, base.get());
    ASSERT_TRUE(doc.hasField("_m"));
    IDataPtr back = TypeManager::instance()->parse(doc, false, base.get());
    ASSERT_TRUE(back);
    expectRecordEq(*rec, static_cast<CTestRecord&>(*back));
    EXPECT_EQ(static_cast<CTestRecord&>(*back).m_nCount, INT_MAX);

    // A record equal to its base carries only the first field and "999999".
    CTestInner small = inner(1, "a", 2, 3.0);
    bson::BSONObj same = enc3(small, false, &small);
    EXPECT_EQ(same.nFields(), 3) << same.toString();
}

TEST_F(DataModel, DerivedRecordSections) {
    CTestDerived d;
    d.m_nExtra = 3;
    d.m_nA = 4;
    d.m_llC = 6;
    const StructDes* sd = d.getStructDes();
    EXPECT_EQ(sd->ownCount, 1);
    EXPECT_EQ(sd->baseCount, 4);
    EXPECT_EQ(d.getFieldDes(900301)->memberName, std::string("m_nExtra"));
    EXPECT_EQ(d.getFieldDes(900103)->memberName, std::string("m_llC"));
    EXPECT_EQ(d.getBaseId(), 9001);
    // Own section "0", then the base section from "0" again.
    bson::BSONObj doc = enc2(d);
    EXPECT_EQ(doc.toString(), "{ _t: 9003, 0: 3, 0: 4, 2: 6, 999999: \"\" }");
    for (int encoding = 1; encoding <= 3; ++encoding) {
        bson::BSONObj e = encoding == 1 ? enc1(d) : encoding == 2 ? enc2(d) : enc3(d);
        IDataPtr back = TypeManager::instance()->parse(e);
        ASSERT_TRUE(back);
        auto& b = static_cast<CTestDerived&>(*back);
        EXPECT_EQ(b.m_nExtra, 3);
        expectInnerEq(b, d);
    }
}

TEST_F(DataModel, ScaledDoublesPrecisionOneToFive) {
    struct Row {
        int precision;
        double value;
        bool asInt;
        double wire;
    };
    const Row rows[] = {
        {1, 1.13, true, 113},  // rounded, not truncated to 112
        {1, 21474836.0, true, 2147483600.0},
        {2, 21474836.48, false, 21474836480.0},
        {3, 214748.36, true, 2147483600.0},
        {4, 214748.3647, false, 21474836470.0},
        {5, 1.5, true, 1500000},
        {5, 3000.5, false, 3000500000.0},
        {5, DBL_MAX, false, DBL_MAX},
        {0, 0.1, false, 0.1},
    };
    for (const Row& row : rows) {
        FieldDes fd;
        fd.precision = static_cast<signed char>(row.precision);
        bson::BSONObjBuilder b;
        appendScaledDouble(b, "v", row.value, fd.scale());
        bson::BSONObj o = b.obj();
        bson::BSONElement e = o["v"];
        SCOPED_TRACE(row.value);
        EXPECT_EQ(e.type() == bson::NumberInt, row.asInt);
        EXPECT_NEAR(e.numberDouble(), row.wire, std::fabs(row.wire) * 1e-12);
        CTestInner r;
        const FieldDes* dd = CTestInner::s_desc.fields[3];
        int scale = fd.scale();
        bool scaled = true;
        bool no = false;
        dd->parser->parseField(&r, e, *dd, scale, scaled, no, nullptr);
        EXPECT_NEAR(r.m_dD, row.value, std::fabs(row.value) * 1e-12);
    }
}

// ---------------------------------------------------------------- lenient decoding

TEST_F(DataModel, LenientScalarConversions) {
    bson::BSONObj doc = BSON("i64" << 4294967297LL << "d" << 2.9 << "nd" << -2.9 << "s"
                                   << "5"
                                   << "b" << true << "i" << 1 << "big" << 3e9);
    struct Row {
        const char* name;
        int asInt;
        bool asBool;
    };
    const Row rows[] = {{"i64", 1, false}, {"d", 2, false}, {"nd", -2, false},      {"s", 0, false},
                        {"b", 0, true},    {"i", 1, false}, {"big", INT_MIN, false}};
    for (const Row& row : rows) {
        int v = 99;
        bool f = true;
        utils::Codec2<int>::instance().bsonValue(doc[row.name], v);
        utils::Codec2<bool>::instance().bsonValue(doc[row.name], f);
        EXPECT_EQ(v, row.asInt) << row.name;
        EXPECT_EQ(f, row.asBool) << row.name;
    }
    int untouched = 42;
    utils::Codec2<int>::instance().bsonValue(doc["absent"], untouched);
    EXPECT_EQ(untouched, 42);
    std::string text = "keep";
    EXPECT_TRUE(utils::safeParseBson(doc, "i", text));
    EXPECT_EQ(text, "keep");
    unsigned long long u = 0;
    utils::Codec2<unsigned long long>::instance().bsonValue(BSON("x" << -1)["x"], u);
    EXPECT_EQ(u, 18446744073709551615ULL);
    int nested = 0;
    EXPECT_TRUE(utils::safeParseBson(BSON("a" << BSON("b" << 3)), "a.b", nested));
    EXPECT_EQ(nested, 3);
    EXPECT_FALSE(utils::safeParseBson(BSON("a" << 3), "a.b", nested));
}

TEST_F(DataModel, LenientContainers) {
    std::vector<int> v = {1, 2, 3, 4};
    utils::Codec<std::vector<int> >::instance().bsonValue(
        BSON("a" << BSON_ARRAY(7 << "x" << 2.9))["a"], v);
    EXPECT_EQ(v, (std::vector<int>{7, 0, 2}));
    std::vector<int> holes;
    utils::Codec<std::vector<int> >::instance().bsonValue(
        BSON("a" << BSON("0" << 1 << "2" << 3))["a"], holes);
    EXPECT_TRUE(holes.empty());  // a document is not an array
    bson::BSONObjBuilder ab;
    {
        bson::BSONObjBuilder arr(ab.subarrayStart("a"));
        arr.append("0", 1);
        arr.append("2", 3);
        arr.append("1000000", 9);  // past the accessor's limit: passed over
        arr.append("x", 4);
    }
    bson::BSONObj holeDoc = ab.obj();
    utils::Codec<std::vector<int> >::instance().bsonValue(holeDoc["a"], holes);
    EXPECT_EQ(holes, (std::vector<int>{1, 0, 3}));

    std::map<int, int> m = {{1, 5}, {3, 7}};
    utils::Codec<std::map<int, int> >::instance().bsonValue(
        BSON("a" << BSON_ARRAY(1 << 10 << 2 << 20 << 9))["a"], m);
    EXPECT_EQ(m, (std::map<int, int>{{1, 5}, {2, 20}, {3, 7}}));
    std::map<std::string, int> sm;
    utils::Codec<std::map<std::string, int> >::instance().bsonValue(
        BSON("a" << BSON_ARRAY("a" << 1 << 5 << 2))["a"], sm);
    EXPECT_EQ(sm, (std::map<std::string, int>{{"a", 1}}));
    std::set<std::string> ss;
    utils::Codec<std::set<std::string> >::instance().bsonValue(
        BSON("a" << BSON_ARRAY("b" << 1 << "a"))["a"], ss);
    EXPECT_EQ(ss, (std::set<std::string>{"", "a", "b"}));
    std::pair<int, std::string> p(1, "z");
    utils::Codec<std::pair<int, std::string> >::instance().bsonValue(
        BSON("a" << BSON_ARRAY(1 << "x" << 2))["a"], p);
    EXPECT_EQ(p, (std::pair<int, std::string>(1, "z")));
}

TEST_F(DataModel, OnlyTheLibraryAssertionsReachTheCaller) {
    // A record list holding a number at position 1.
    CTestInner a = inner(1, "a", 1, 1.0);
    bson::BSONObjBuilder b;
    b.append("_t", 9002);
    {
        bson::BSONArrayBuilder arr(b.subarrayStart("10"));
        utils::Codec<CTestInner>::instance().appendToArrayBuilderV2(arr, a);
        arr.append(5);
    }
    bson::BSONObj doc = b.obj();
    EXPECT_TRUE(userAssertion(10065, [&] { TypeManager::instance()->parse(doc); }));

    IDataPtr keep = boost::make_shared<CTestInner>();
    EXPECT_TRUE(userAssertion(10065, [&] {
        utils::safeParseBson<IData>(BSON("r"
                                         << "s"),
                                    "r", keep);
    }));
    EXPECT_TRUE(keep);

    utils::QZError err;
    EXPECT_TRUE(userAssertion(13111, [&] {
        utils::Codec<utils::QZError>::instance().bsonValue(BSON("e" << BSON("ErrorID" << 5))["e"],
                                                           err);
    }));
    EXPECT_EQ(err.errorID(), 5);
    utils::Codec<utils::QZError>::instance().bsonValue(BSON("e" << BSON("code" << 5))["e"], err);
    EXPECT_EQ(err.errorID(), 300000);
    EXPECT_EQ(err.errorMsg(), "{ code: 5 }");
}

TEST_F(DataModel, RegistryParseCases) {
    TypeManager* tm = TypeManager::instance();
    EXPECT_FALSE(tm->parse(bson::BSONObj()));
    EXPECT_FALSE(tm->parse(BSON("_t" << -1)));
    EXPECT_FALSE(tm->parse(BSON("_t" << 123456)));
    EXPECT_FALSE(tm->parse(BSON("a" << 1)));
    IDataPtr r = tm->parse(BSON("m_nA" << 3 << "_typeId" << 9001));
    ASSERT_TRUE(r);
    EXPECT_EQ(static_cast<CTestInner&>(*r).m_nA, 3);
    // A short peer mask: the missing words count as clear.
    CTestInner base = inner(1, "b", 2, 3.0);
    IDataPtr d =
        tm->parse(BSON("_tID" << 9001 << "0" << 9 << "_m" << bson::BSONArray()), false, &base);
    ASSERT_TRUE(d);
    EXPECT_EQ(static_cast<CTestInner&>(*d).m_strB, "b");
    EXPECT_THROW(tm->registerType(&CTestInner::s_desc, &fCreateInstance<CTestInner>), std::string);
}

TEST_F(DataModel, DeepNestingIsRefusedNotFatal) {
#if KV_UNDER_TSAN
    // Each nesting level holds its record's lock while it reads the level below, and
    // ThreadSanitizer's deadlock detector aborts once a thread holds 64 locks.
    GTEST_SKIP() << "holds more locks at once than ThreadSanitizer can track";
#endif
    std::string nested = "{}";
    bson::BSONObj doc = BSON("_t" << 9002);
    for (int i = 0; i < 300; ++i) {
        bson::BSONObjBuilder b;
        b.append("_t", 9002);
        bson::BSONArrayBuilder arr(b.subarrayStart("10"));
        arr.append(doc);
        arr.done();
        doc = b.obj();
    }
    IDataPtr r = TypeManager::instance()->parse(doc);
    EXPECT_TRUE(r);
}

// ---------------------------------------------------------------- record operations

TEST_F(DataModel, CreateCopyAssignCompareHashPrint) {
    IDataPtr made = TypeManager::instance()->create(9002);
    ASSERT_TRUE(made);
    EXPECT_FALSE(TypeManager::instance()->create(4242));
    auto r = fullRecord();
    IDataPtr c = r->copy();
    EXPECT_EQ(static_cast<CTestRecord&>(*c).m_pInner, r->m_pInner);  // pointers are shared
    expectRecordEq(*r, static_cast<CTestRecord&>(*c));
    CTestRecord assigned;
    assigned = *r;
    expectRecordEq(*r, assigned);

    CTestInner x = inner(5, "A", 1, 1.0);
    CTestInner y = inner(5, "A", 2, 1.0);
    EXPECT_FALSE(x.isEqual(&y));
    y.m_llC = 1;
    y.setExtText("other");
    EXPECT_TRUE(x.isEqual(&y));
    EXPECT_FALSE(x.isEqual(nullptr));
    EXPECT_FALSE(x.isEqual(r.get()));
    EXPECT_EQ(x.getKey(), "5____A");
    EXPECT_EQ(CTestRecord().getKey(), "");
    EXPECT_EQ(x.compareKey(y), 0);
    y.m_nA = 3;
    EXPECT_EQ(x.compareField(y, CTestInner::s_desc.fields[0], 0, 1e-5), 2);
    y.m_nA = INT_MAX;
    EXPECT_EQ(x.compareField(y, CTestInner::s_desc.fields[0], 0, 1e-5), -1);
    EXPECT_EQ(y.compareField(x, CTestInner::s_desc.fields[0], 0, 1e-5), 1);
    EXPECT_NE(x.getHashKey(0, false), 0);
    EXPECT_EQ(x.getHashKey(0, false), inner(5, "A", 9, 9.0).getHashKey(0, false));

    std::string long301(301, 'z');
    CTestInner t1 = inner(1, long301, 1, 1), t2 = inner(1, long301, 1, 1);
    EXPECT_FALSE(t1.isEqual(&t2));
    t1.m_strB.resize(300);
    t2.m_strB.resize(300);
    EXPECT_TRUE(t1.isEqual(&t2));
    bson::BSONObj asBson = r->toBson();
    EXPECT_STREQ(asBson.firstElementFieldName(), "_t");
}

TEST_F(DataModel, DescriptorsAndLabels) {
    EXPECT_TRUE(CharPtrLess()(nullptr, "a"));
    EXPECT_FALSE(CharPtrLess()("a", nullptr));
    EXPECT_FALSE(CharPtrLess()(nullptr, nullptr));
    const FieldDes* key = CTestInner::s_desc.fields[0];
    EXPECT_TRUE(key->getProperty(13));
    EXPECT_FALSE(key->getProperty(40));
    EXPECT_EQ(std::string(StringIndexCache::instance() + 4 * 42), "42");
    TypeManager* tm = TypeManager::instance();
    tm->registerEnum("qzservice::ETestEnum", 3, "a,b,,d");
    EXPECT_EQ(tm->getEnumItemName("qzservice::ETestEnum", 3, 8), "d");
    EXPECT_EQ(tm->getEnumItemName("qzservice::ETestEnum", 3, 1), "a");
    EXPECT_EQ(tm->getEnumItemName("qzservice::ETestEnum", 3, 4), "");
    EXPECT_EQ(tm->getEnumItemName("qzservice::ETestEnum", 4, 2), "");
    EXPECT_TRUE(tm->getFieldVisibleByType(key, 2));
    EXPECT_FALSE(tm->getFieldVisibleByType(key, 64));
    EXPECT_EQ(tm->getAllFields({9001, 9003}, 2).size(), 5u);
}

// ---------------------------------------------------------------- threads

namespace {

// Which of the two states a record holds: 'a', 'b', or '?' for a mix of both (or neither).
// The fields checked sit at the start, middle and end of the record and in its extension.
char stateOf(const CTestRecord& r) {
    bool a = r.m_vInts.size() == 3 && r.m_strName == "600000" && r.m_inner.m_llC == 5 &&
             r.m_pair == std::make_pair(7, std::string("a")) && r.m_vLongs.size() == 2 &&
             r.getExtText() == "ext";
    bool b = r.m_vInts.size() == 50 && r.m_strName == std::string(100, 'n') &&
             r.m_inner.m_llC == 77 && r.m_pair == std::make_pair(8, std::string("b")) &&
             r.m_vLongs.empty() && r.getExtText() == "ext-b";
    return a ? 'a' : b ? 'b' : '?';
}

}  // namespace

// Several threads encode (every encoding), decode and copy one record while two threads
// assign whole records to it and another decodes whole documents into it. Every reader
// must see one whole state, never a mix; run under ThreadSanitizer this also proves the
// record lock covers every member each path touches.
TEST_F(DataModel, EncodeDecodeWhileOtherThreadsAssign) {
    auto shared = fullRecord();
    auto a = fullRecord();
    auto b = fullRecord();
    b->m_vInts.assign(50, 9);
    b->m_strName = std::string(100, 'n');
    b->m_inner.m_llC = 77;
    b->m_pair = {8, "b"};
    b->m_vLongs.clear();
    b->setExtText("ext-b");
    ASSERT_EQ(stateOf(*a), 'a');
    ASSERT_EQ(stateOf(*b), 'b');
    const bson::BSONObj docA = enc1(*a);
    const bson::BSONObj docB = enc1(*b);
    {
        // Decoding an encoding-1 document replaces the whole state.
        CTestRecord probe(*b);
        probe.bsonValueFromObj(docA);
        ASSERT_EQ(stateOf(probe), 'a');
        probe.bsonValueFromObj(docB);
        ASSERT_EQ(stateOf(probe), 'b');
    }

    const int kReaders = 4;
    const int kRounds = 40;
    std::atomic<int> ready{0};
    std::atomic<int> readersDone{0};
    std::atomic<int> assigns{0};
    std::atomic<int> decodes{0};
    auto waitForAll = [&] {
        ++ready;
        while (ready < kReaders + 3) {
            std::this_thread::yield();
        }
    };
    // The writers keep going until every reader has finished, so they overlap throughout.
    // Two threads assign, so assignments also race each other.
    auto assign = [&](int offset) {
        waitForAll();
        for (int i = offset; readersDone < kReaders; ++i) {
            if (i % 3 == 2) {
                shared->assign(i % 2 ? a.get() : b.get());
            } else {
                *shared = (i % 2) ? *a : *b;
            }
            ++assigns;
        }
    };
    std::thread assigner1(assign, 0);
    std::thread assigner2(assign, 1);
    std::thread decoder([&] {
        waitForAll();
        for (int i = 0; readersDone < kReaders; ++i) {
            shared->bsonValueFromObj(i % 2 ? docA : docB);
            ++decodes;
        }
    });
    std::vector<std::thread> readers;
    std::vector<std::string> failures(kReaders);
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&, t] {
            waitForAll();
            for (int i = 0; i < kRounds && failures[t].empty(); ++i) {
                const int kind = (i + t) % 6;
                IDataPtr back;
                bson::BSONObj doc;
                switch (kind) {
                    case 0:
                        doc = enc1(*shared);
                        break;
                    case 1:
                        doc = enc2(*shared);
                        break;
                    case 2:
                        doc = enc3(*shared);
                        break;
                    case 3:
                        doc = enc3(*shared, false, a.get());
                        break;
                    case 4:
                        doc = shared->toBson();
                        break;
                    default:
                        back = shared->copy();
                        break;
                }
                if (!back) {
                    back = TypeManager::instance()->parse(doc, kind != 3, a.get());
                }
                if (!back || back->getStructDes()->typeId != 9002) {
                    failures[t] = "no record from kind " + std::to_string(kind);
                } else if (stateOf(static_cast<CTestRecord&>(*back)) == '?') {
                    failures[t] =
                        "mixed state from kind " + std::to_string(kind) + ": " + doc.toString();
                }
            }
            // Both writers have run at least once before the last reader lets them stop.
            while (assigns == 0 || decodes == 0) {
                std::this_thread::yield();
            }
            ++readersDone;
        });
    }
    for (auto& t : readers) {
        t.join();
    }
    assigner1.join();
    assigner2.join();
    decoder.join();
    for (int t = 0; t < kReaders; ++t) {
        EXPECT_EQ(failures[t], "") << "reader " << t;
    }
    EXPECT_GT(assigns.load(), 0);
    EXPECT_GT(decodes.load(), 0);
    EXPECT_NE(stateOf(*shared), '?');
}
