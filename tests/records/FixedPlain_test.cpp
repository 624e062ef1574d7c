// Plain records of the core module: golden documents, the lenient reading rules, the
// volume profile list read slot by slot, the embedded file document, and round trips.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>

#include "qzservice/records/rpc_Structs_fixed_plain.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::hexOf;

template <class P>
bson::BSONObj written(const P& rec) {
    bson::BSONObjBuilder b;
    rec.appendElements(b);
    return b.obj();
}

CHistVolDataPtr vol(int start, int end, int volume, double percent) {
    CHistVolDataPtr v(new CHistVolData());
    v->m_startTime = start;
    v->m_endTime = end;
    v->m_volume = volume;
    v->m_volumePercent = percent;
    return v;
}

// Golden bytes written from the member tables by hand: every key, in table order, with
// empty and unset values included and no type element.
TEST(FixedPlain, GoldenDocuments) {
    struct Case {
        const char* what;
        bson::BSONObj doc;
        std::string hex;
    };
    CFileInfo file;
    file.m_filename = "a.txt";
    file.m_md5 = "d41d";
    file.m_bindata = bson::fromjson("{x: 1}");
    file.m_content = "hi";
    file.m_compress = 2;
    CHistStockData hist;
    hist.m_code = "600000";
    hist.m_exchange = "SH";
    hist.m_volData.push_back(CHistVolDataPtr());
    hist.m_volData.push_back(vol(930, 1000, 5, 0.5));
    // clang-format off
    const Case cases[] = {
        // Nine empty strings, each of length 1 (the closing zero).
        {"version default", written(CVersionInfo()),
         "C7000000026D5F7374724578654E616D654D61696E000100000000026D5F7374"
         "724578654E616D65000100000000026D5F73747250726F647563744E616D6500"
         "0100000000026D5F73747242726F77736572457865000100000000026D5F7374"
         "7242726F777365724E616D65000100000000026D5F737472526567696F6E0001"
         "00000000026D5F737472496E7374616C6C657246696C65000100000000026D5F"
         "73747241646472657373000100000000026D5F73747242726F6B65724E616D65"
         "00010000000000"},
        {"volume interval default", written(CHistVolData()),
         "4C000000106D5F737461727454696D6500FFFFFF7F106D5F656E6454696D6500"
         "FFFFFF7F106D5F766F6C756D650000000000016D5F766F6C756D655065726365"
         "6E7400000000000000000000"},
        // Open price and cost unset (the largest double), account int64 0, open cost 0.
        {"open price default", written(COpenPriceAdjustItem()),
         "D8000000026D5F73747245786368616E67654944000100000000026D5F737472"
         "496E737472756D656E744944000100000000106D5F6E446972656374696F6E00"
         "FFFFFF7F106D5F6E4865646765466C616700FFFFFF7F086D5F624973546F6461"
         "790000016D5F644F70656E507269636500FFFFFFFFFFFFEF7F016D5F64436F73"
         "7400FFFFFFFFFFFFEF7F106D5F6E566F6C756D6500FFFFFF7F106D5F6E536964"
         "65466C616700FFFFFF7F126D5F6E536563754163636F756E7400000000000000"
         "0000016D5F644F70656E436F737400000000000000000000"},
        {"file default", written(CFileInfo()),
         "52000000026D5F66696C656E616D65000100000000026D5F6D64350001000000"
         "00036D5F62696E64617461000500000000026D5F636F6E74656E740001000000"
         "00106D5F636F6D7072657373000000000000"},
        {"file", written(file),
         "64000000026D5F66696C656E616D650006000000612E74787400026D5F6D6435"
         "00050000006434316400036D5F62696E64617461000C00000010780001000000"
         "00026D5F636F6E74656E740003000000686900106D5F636F6D70726573730002"
         "00000000"},
        {"parent statics default", written(ParentStatics()),
         "9E000000026D5F73747245786368616E67654944000100000000026D5F737472"
         "496E737472756D656E744944000100000000106D5F6E446972656374696F6E00"
         "FFFFFF7F106D5F6E4865646765466C616700FFFFFF7F126D5F6E546F64617950"
         "6F736974696F6E000000000000000000126D5F6E486973746F7279506F736974"
         "696F6E000000000000000000106D5F6E53696465466C616700FFFFFF7F00"},
        {"position adjust default", written(PositionAdjustItem()),
         "84000000026D5F73747245786368616E67654944000100000000026D5F737472"
         "496E737472756D656E744944000100000000106D5F6E446972656374696F6E00"
         "FFFFFF7F106D5F6E4865646765466C616700FFFFFF7F086D5F624973546F6461"
         "790000106D5F6E566F6C756D6500FFFFFF7F106D5F6E53696465466C616700FF"
         "FFFF7F00"},
        {"fake assets default", written(CFakeProductAssets()),
         "19000000106D5F6E506C616365486F6C64657200FFFFFF7F00"},
        {"counterparty default", written(CInterBankCounterpartyConfig()),
         "77000000026D5F726174696E675F6C6576656C000100000000026D5F636F756E"
         "7465725F636C6173736669636174696F6E000100000000026D5F627573696E65"
         "73735F74797065000100000000026D5F636F756E7465725F7479706500010000"
         "0000026D5F6865616465725F62616E6B00010000000000"},
        {"bond config default", written(CInterBankBondInfoConfig()),
         "27010000106D5F766F6C756D655F7065725F7061676500FFFFFF7F026D5F766F"
         "6C756D655F7061676573000100000000106D5F766F6C756D655F73656E645F6F"
         "6E636500FFFFFF7F026D5F65786368616E67655F6D61726B6574000100000000"
         "026D5F696E7465726573745F7061796D656E745F74797065000100000000026D"
         "5F696E7465726573745F7061796D656E745F747970655F696400010000000002"
         "6D5F696E7465726573745F726174655F74797065000100000000026D5F696E74"
         "65726573745F726174655F747970655F6964000100000000026D5F696E636F6D"
         "655F726174655F74797065000100000000026D5F696E766573746F725F726967"
         "6874735F74797065000100000000026D5F626F6E645F67726164655F74797065"
         "00010000000000"},
        // The volume profile as an array; its null first entry as an empty document.
        {"historical statistics", written(hist),
         "5D010000026D5F636F6465000700000036303030303000026D5F656E61626C65"
         "466C6167000100000000026D5F65786368616E67650003000000534800016D5F"
         "617667537072656164000000000000000000106D5F61766742696453697A6500"
         "00000000106D5F61766741736B53697A650000000000106D5F61766754726164"
         "6553697A650000000000016D5F617667566F6C6174696C697479000000000000"
         "000000016D5F414456000000000000000000016D5F646570746853697A655261"
         "74696F000000000000000000046D5F766F6C44617461005C0000000330000500"
         "0000000331004C000000106D5F737461727454696D6500A2030000106D5F656E"
         "6454696D6500E8030000106D5F766F6C756D650005000000016D5F766F6C756D"
         "6550657263656E7400000000000000E03F0000016D5F617667566F6C6174696C"
         "69747932000000000000000000026D5F6F746865727300010000000000"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.hex, hexOf(c.doc));
    }
}

// The members go into the document the caller opened, after what it holds already.
TEST(FixedPlain, WritesIntoTheCallersDocument) {
    bson::BSONObjBuilder b;
    b.append("first", 1);
    CFakeProductAssets f;
    f.m_nPlaceHolder = 3;
    f.appendElements(b);
    b.append("last", true);
    EXPECT_EQ(hexOf(bson::fromjson("{first: 1, m_nPlaceHolder: 3, last: true}")), hexOf(b.obj()));
}

// The global configuration's document, key by key in table order with the BSON type of
// each member (strings, bools, int32 and the one double).
TEST(FixedPlain, GlobalInfoDefaultDocument) {
    const char* json =
        "{m_strSeviceAddress: '', m_strIndexServiceAddress: '', m_strModelServiceAddress: '',"
        " m_strBrokerServiceAddress: '', m_strDaemonAddress: '', m_strQuoterAddress: '',"
        " m_strLog4cxxCfgFile: '', m_strDaemonConfigAddr: '', m_strUpdateUrl: '',"
        " m_strPortalUrl: '', m_bOrderRelyOnExchange: true, m_nTradeThreadMaxParam: 200,"
        " m_nCompressType: 0, m_dMinExportInterval: 3.0, m_nQueryHistoryDays: 7,"
        " m_nCalcCmdInterval: 500, m_bRevertCloseDirection: true,"
        " m_bUseStockLongShortInFutures: false, m_strRestartTime: '085000',"
        " m_strFeedBackManager: '', m_strFeedBackPhone: '', m_strFeedBackCall: '',"
        " m_strFeedBackMail: '', m_strFeedBackQQ: '', m_strFeedBackSenderAccount: '',"
        " m_strFeedBackSenderPass: '', m_strFeedBackSenderUserName: '',"
        " m_strFeedBackMailServer: '', m_strProxyAddress: '', m_strProtalUrl: '',"
        " m_bUseSqlite: false, m_bRunTaskByCpp: true, m_bServiceOnlineVisible: false,"
        " m_strServiceOnlineUrl: '', m_strIncQueryBlacklist: '', m_bAsynInitAccount: true,"
        " m_nGlobalMessageNum: 1, m_nOrderServiceSleepTime: 500, m_bRestartEnable: true,"
        " m_nQueryRepurchaseDays: 365, m_strGetMacAddrPriority: '',"
        " m_bUseCustomizedPanel: false, m_bOrderServiceLog: false, m_bCommandLog: false,"
        " m_bBackUpOrderFile: false, m_bUseSPGetCTPSysInfo: true,"
        " m_bUseSPGetFemasSysInfo: true, m_bUseSPGetFeicSysInfo: true, m_nPersistMode: 1,"
        " m_nDealAvgPricePrecision: -1, m_bSynchronizeServerTimeOnce: false,"
        " m_bSuperPriceAllowMinus: false, m_nStyleLoginDialog: 0, m_strGmSeviceAddress: '',"
        " m_strGmProxyAddress: '', m_strPublicMessageName: '', m_strPublicMessageText: '',"
        " m_bPublicMessageType: false}";
    bson::BSONObj want = bson::fromjson(json);
    ASSERT_EQ(58, want.nFields());
    bson::BSONObj doc = written(CGlobalInfo());
    EXPECT_EQ(hexOf(want), hexOf(doc));
    // The double is written as a double even when its value is whole.
    EXPECT_EQ(bson::NumberDouble, doc.getField("m_dMinExportInterval").type());
}

TEST(FixedPlain, GlobalInfoReadingRules) {
    struct Case {
        const char* json;
        std::function<bool(const CGlobalInfo&)> check;
    };
    // Each case reads into a record whose update address is "u".
    const Case cases[] = {
        // An empty document leaves every default in place.
        {"{}",
         [](const CGlobalInfo& g) {
             return g.m_nQueryRepurchaseDays == 365 && g.m_nDealAvgPricePrecision == -1 &&
                    g.m_strUpdateUrl == "u" && g.m_bOrderRelyOnExchange;
         }},
        // Not a BSON boolean: false.
        {"{m_bOrderRelyOnExchange: 1}",
         [](const CGlobalInfo& g) { return !g.m_bOrderRelyOnExchange; }},
        {"{m_bOrderRelyOnExchange: 'true'}",
         [](const CGlobalInfo& g) { return !g.m_bOrderRelyOnExchange; }},
        {"{m_bUseSqlite: true}", [](const CGlobalInfo& g) { return g.m_bUseSqlite; }},
        // A double truncates toward zero.
        {"{m_nTradeThreadMaxParam: 12.9}",
         [](const CGlobalInfo& g) { return g.m_nTradeThreadMaxParam == 12; }},
        {"{m_nTradeThreadMaxParam: -12.9}",
         [](const CGlobalInfo& g) { return g.m_nTradeThreadMaxParam == -12; }},
        // A text for an int: 0.
        {"{m_nCompressType: 'x', m_nQueryHistoryDays: null}",
         [](const CGlobalInfo& g) { return g.m_nCompressType == 0 && g.m_nQueryHistoryDays == 0; }},
        // A non-string for a text leaves it.
        {"{m_strUpdateUrl: 5}", [](const CGlobalInfo& g) { return g.m_strUpdateUrl == "u"; }},
        {"{m_strUpdateUrl: 'http://h/'}",
         [](const CGlobalInfo& g) { return g.m_strUpdateUrl == "http://h/"; }},
        // Ints read into the double; a text gives 0.
        {"{m_dMinExportInterval: 5}",
         [](const CGlobalInfo& g) { return g.m_dMinExportInterval == 5.0; }},
        {"{m_dMinExportInterval: 'x'}",
         [](const CGlobalInfo& g) { return g.m_dMinExportInterval == 0.0; }},
        // The two portal keys are two members.
        {"{m_strProtalUrl: 'p'}",
         [](const CGlobalInfo& g) { return g.m_strProtalUrl == "p" && g.m_strPortalUrl.empty(); }},
        // Keys that name no member are ignored.
        {"{m_strUnknown: 'x', m_nPersistMode: 3}",
         [](const CGlobalInfo& g) { return g.m_nPersistMode == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        CGlobalInfo g;
        g.m_strUpdateUrl = "u";
        g.bsonValueFromObj(bson::fromjson(c.json));
        EXPECT_TRUE(c.check(g));
    }

    // An int64 gives its low 32 bits to an int, all of its value to a long long.
    {
        bson::BSONObjBuilder b;
        b.append("m_nTradeThreadMaxParam", 4294967297LL);
        b.append("m_nQueryHistoryDays", -4294967296LL - 5);
        CGlobalInfo g;
        g.bsonValueFromObj(b.obj());
        EXPECT_EQ(1, g.m_nTradeThreadMaxParam);
        EXPECT_EQ(-5, g.m_nQueryHistoryDays);
        bson::BSONObjBuilder b2;
        b2.append("m_nSecuAccount", 123456789012LL);
        COpenPriceAdjustItem o;
        o.bsonValueFromObj(b2.obj());
        EXPECT_EQ(123456789012LL, o.m_nSecuAccount);
    }

    // A document holding only the restart time changes that member alone.
    CGlobalInfo only;
    only.bsonValueFromObj(bson::fromjson("{m_strRestartTime: '093000'}"));
    CGlobalInfo expected;
    expected.m_strRestartTime = "093000";
    EXPECT_EQ(hexOf(written(expected)), hexOf(written(only)));
}

TEST(FixedPlain, RoundTripsKeepEveryMember) {
    CGlobalInfo g;
    g.m_strSeviceAddress = "10.0.0.1:5000";
    g.m_bOrderRelyOnExchange = false;
    g.m_nTradeThreadMaxParam = -3;
    g.m_dMinExportInterval = 0.25;
    g.m_strFeedBackSenderPass = "configured";
    g.m_bPublicMessageType = true;
    g.m_strPublicMessageText = "\xe6\xb6\x88\xe6\x81\xaf";
    CGlobalInfo g2;
    g2.bsonValueFromObj(written(g));
    EXPECT_EQ(hexOf(written(g)), hexOf(written(g2)));

    CVersionInfo v;
    v.m_strExeNameMain = "main.exe";
    v.m_strBrokerName = "b";
    CVersionInfo v2;
    v2.bsonValueFromObj(written(v));
    EXPECT_EQ(hexOf(written(v)), hexOf(written(v2)));

    COpenPriceAdjustItem o;
    o.m_strExchangeID = "SH";
    o.m_nDirection = 48;
    o.m_bIsToday = true;
    o.m_dOpenPrice = 10.5;
    o.m_nSecuAccount = 1234567890123LL;
    o.m_dOpenCost = -2;
    COpenPriceAdjustItem o2;
    o2.bsonValueFromObj(written(o));
    EXPECT_EQ(hexOf(written(o)), hexOf(written(o2)));
    EXPECT_EQ(1234567890123LL, o2.m_nSecuAccount);

    ParentStatics p;
    p.m_nTodayPosition = -5;
    p.m_nHistoryPosition = 1LL << 40;
    ParentStatics p2;
    p2.bsonValueFromObj(written(p));
    EXPECT_EQ(hexOf(written(p)), hexOf(written(p2)));

    CInterBankBondInfoConfig c;
    c.m_volume_per_page = 20;
    c.m_bond_grade_type = "AAA";
    CInterBankBondInfoConfig c2;
    c2.bsonValueFromObj(written(c));
    EXPECT_EQ(hexOf(written(c)), hexOf(written(c2)));

    CHistStockData h;
    h.m_code = "600000";
    h.m_avgSpread = 0.01;
    h.m_avgBidSize = 300;
    h.m_volData.push_back(vol(930, 1000, 5, 0.5));
    h.m_volData.push_back(vol(1000, 1030, 7, 0.25));
    h.m_others = "o";
    CHistStockData h2;
    h2.bsonValueFromObj(written(h));
    EXPECT_EQ(hexOf(written(h)), hexOf(written(h2)));
    ASSERT_EQ(2u, h2.m_volData.size());
    EXPECT_NE(h.m_volData[0].get(), h2.m_volData[0].get());
}

TEST(FixedPlain, LongLongAndObjectMembers) {
    struct LongCase {
        const char* json;
        long long want;
    };
    const LongCase longs[] = {
        {"{m_nSecuAccount: 7}", 7},   {"{m_nSecuAccount: 7.9}", 7},  {"{m_nSecuAccount: -7.9}", -7},
        {"{m_nSecuAccount: 'x'}", 0}, {"{m_nSecuAccount: true}", 0}, {"{}", 99},
    };
    for (const LongCase& c : longs) {
        SCOPED_TRACE(c.json);
        COpenPriceAdjustItem o;
        o.m_nSecuAccount = 99;
        o.bsonValueFromObj(bson::fromjson(c.json));
        EXPECT_EQ(c.want, o.m_nSecuAccount);
    }

    // An embedded document or an array replaces the object; other types leave it.
    struct ObjCase {
        const char* json;
        const char* want;
    };
    const ObjCase objs[] = {
        {"{m_bindata: {a: 1, b: 'x'}}", "{a: 1, b: 'x'}"},
        {"{m_bindata: [5, 'y']}", "{'0': 5, '1': 'y'}"},
        {"{m_bindata: 'text'}", "{old: 1}"},
        {"{m_bindata: 3}", "{old: 1}"},
        {"{}", "{old: 1}"},
    };
    for (const ObjCase& c : objs) {
        SCOPED_TRACE(c.json);
        CFileInfo f;
        f.m_bindata = bson::fromjson("{old: 1}");
        f.bsonValueFromObj(bson::fromjson(c.json));
        EXPECT_EQ(hexOf(bson::fromjson(c.want)), hexOf(f.m_bindata));
    }
    // The object is an owned copy: it outlives the document it was read from.
    CFileInfo f;
    {
        bson::BSONObj src = bson::fromjson("{m_bindata: {k: 'v'}, m_compress: 3}");
        f.bsonValueFromObj(src);
    }
    EXPECT_EQ(std::string("v"), f.m_bindata.getStringField("k"));
    EXPECT_EQ(3, f.m_compress);
    // An array held in the object goes out as an embedded document.
    CFileInfo fromArray;
    fromArray.bsonValueFromObj(bson::fromjson("{m_bindata: [1]}"));
    EXPECT_EQ(bson::Object, written(fromArray).getField("m_bindata").type());
}

TEST(FixedPlain, VolumeProfileIsReadSlotBySlot) {
    // A null entry goes out as an empty document and reads back as a default interval.
    {
        CHistStockData h;
        h.m_volData.push_back(CHistVolDataPtr());
        CHistStockData back;
        back.bsonValueFromObj(written(h));
        ASSERT_EQ(1u, back.m_volData.size());
        ASSERT_TRUE(back.m_volData[0]);
        EXPECT_EQ(INT_MAX, back.m_volData[0]->m_startTime);
        EXPECT_EQ(INT_MAX, back.m_volData[0]->m_endTime);
        EXPECT_EQ(0, back.m_volData[0]->m_volume);
        EXPECT_EQ(0.0, back.m_volData[0]->m_volumePercent);
    }
    // Two documents into five entries: exactly two entries, both new records.
    {
        CHistStockData h;
        for (int i = 0; i < 5; ++i) {
            h.m_volData.push_back(vol(i, i, i, i));
        }
        CHistVolDataPtr first = h.m_volData[0];
        h.bsonValueFromObj(bson::fromjson("{m_volData: [{m_volume: 10}, {m_endTime: 1130}]}"));
        ASSERT_EQ(2u, h.m_volData.size());
        EXPECT_NE(first.get(), h.m_volData[0].get());
        EXPECT_EQ(0, first->m_volume);
        EXPECT_EQ(10, h.m_volData[0]->m_volume);
        EXPECT_EQ(INT_MAX, h.m_volData[0]->m_startTime);
        EXPECT_EQ(1130, h.m_volData[1]->m_endTime);
        EXPECT_EQ(0, h.m_volData[1]->m_volume);
    }
    // A number in a new slot leaves it empty; in a kept slot, the previous record stays.
    {
        CHistStockData h;
        h.bsonValueFromObj(bson::fromjson("{m_volData: [{m_volume: 1}, 5]}"));
        ASSERT_EQ(2u, h.m_volData.size());
        ASSERT_TRUE(h.m_volData[0]);
        EXPECT_FALSE(h.m_volData[1]);

        CHistVolDataPtr kept = vol(1, 2, 3, 0.5);
        h.m_volData = {vol(0, 0, 0, 0), kept, vol(9, 9, 9, 9)};
        h.bsonValueFromObj(bson::fromjson("{m_volData: [{}, 'x']}"));
        ASSERT_EQ(2u, h.m_volData.size());
        EXPECT_EQ(kept.get(), h.m_volData[1].get());
        EXPECT_EQ(3, kept->m_volume);
    }
    // Not an array, or absent: the list stays as it was.
    for (const char* json : {"{m_volData: {'0': {m_volume: 1}}}", "{m_volData: 'x'}", "{}"}) {
        SCOPED_TRACE(json);
        CHistStockData h;
        CHistVolDataPtr a = vol(1, 2, 3, 0.5);
        h.m_volData = {a, CHistVolDataPtr()};
        h.bsonValueFromObj(bson::fromjson(json));
        ASSERT_EQ(2u, h.m_volData.size());
        EXPECT_EQ(a.get(), h.m_volData[0].get());
        EXPECT_FALSE(h.m_volData[1]);
    }
    // An empty array empties the list.
    CHistStockData h;
    h.m_volData = {vol(1, 2, 3, 0.5)};
    h.bsonValueFromObj(bson::fromjson("{m_volData: []}"));
    EXPECT_TRUE(h.m_volData.empty());
}

TEST(FixedPlain, ScalarReadingRulesOfTheOtherRecords) {
    CHistVolData v;
    v.bsonValueFromObj(bson::fromjson("{m_startTime: 930.7, m_volume: 'x', m_volumePercent: 1}"));
    EXPECT_EQ(930, v.m_startTime);
    EXPECT_EQ(INT_MAX, v.m_endTime);
    EXPECT_EQ(0, v.m_volume);
    EXPECT_EQ(1.0, v.m_volumePercent);

    PositionAdjustItem p;
    p.bsonValueFromObj(bson::fromjson("{m_bIsToday: true, m_nVolume: 5, m_strInstrumentID: 6}"));
    EXPECT_TRUE(p.m_bIsToday);
    EXPECT_EQ(5, p.m_nVolume);
    EXPECT_EQ("", p.m_strInstrumentID);
    EXPECT_EQ(INT_MAX, p.m_nSideFlag);
    p.bsonValueFromObj(bson::fromjson("{m_bIsToday: 1}"));
    EXPECT_FALSE(p.m_bIsToday);

    ParentStatics s;
    s.bsonValueFromObj(bson::fromjson("{m_nTodayPosition: 'x', m_nHistoryPosition: 12.5}"));
    EXPECT_EQ(0, s.m_nTodayPosition);
    EXPECT_EQ(12, s.m_nHistoryPosition);

    CFakeProductAssets f;
    f.bsonValueFromObj(bson::fromjson("{m_nPlaceHolder: -4}"));
    EXPECT_EQ(-4, f.m_nPlaceHolder);

    CInterBankCounterpartyConfig c;
    c.bsonValueFromObj(bson::fromjson("{m_rating_level: 'AA', m_header_bank: 1, extra: 'e'}"));
    EXPECT_EQ("AA", c.m_rating_level);
    EXPECT_EQ("", c.m_header_bank);

    // Texts keep embedded zero bytes and non-ASCII bytes as they are.
    CVersionInfo ver;
    ver.m_strRegion = std::string("a\0b", 3);
    CVersionInfo back;
    back.bsonValueFromObj(written(ver));
    EXPECT_EQ(std::string("a\0b", 3), back.m_strRegion);
}

}  // namespace
