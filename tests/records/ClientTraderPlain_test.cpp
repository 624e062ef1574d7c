// Plain records of the client-trader service: golden documents, the lenient
// reading rules, the commission rate read under both of its spellings, maps
// read as alternating arrays, and lists of records read against the element
// before.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/records/rpc_ClientTraderCommon_plain.h"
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

class ClientTraderPlain : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_Structs();
        regist_CoreStructs();
        regist_ClientTraderCommon();
        regist_RiskControlBase();
        regist_RiskControlCommon();
    }
};

// Golden bytes written from the BSON format by hand (every key, in table
// order).
TEST_F(ClientTraderPlain, GoldenDocuments) {
    struct Case {
        const char* what;
        bson::BSONObj doc;
        std::string hex;
    };
    CFtConfigAccountGroup group;
    group.m_strName = "g";
    group.m_weights["b"] = 5;
    group.m_weights["a"] = 3;
    // clang-format off
    const Case cases[] = {
        {"notification", written(NotifyMsg()),
         "43000000106D73674C6576656C00FFFFFF7F106D736754696D6500FFFFFF7F02"
         "70726F6A6563744E616D65000100000000026D7367436F6E74656E7400010000"
         "000000"},
        {"trade-configuration update", written(UpdateTradeConfigReq()),
         "5A000000046163636F756E7473000500000000046163636F756E74436F6E6669"
         "67730005000000000467726F7570730005000000000462726F6B657273000500"
         "00000004636F6D6D697373696F6E496E666F7300050000000000"},
        {"deal weighted sum", written(CDealWeightedSumRet()),
         "68000000086D5F7265730001026D5F6D7367000100000000016D5F6C696D6974"
         "52617465000000000000000000106D5F646972656374696F6E0000000000106D"
         "5F72616E67650000000000086D5F76616C6964526174650001106D5F65427265"
         "616B000000000000"},
        {"account group", written(group),
         "63000000026D5F7374724E616D6500020000006700046D5F6163636F756E7473"
         "000500000000046D5F7765696768747300250000000230000200000061001031"
         "00030000000232000200000062001033000500000000086D5F62506173735263"
         "000100"},
        {"margin rate limit", written(CFtMarginRateLimit()),
         "53000000016D5F6442616C616E63655468726573686F6C6400FFFFFFFFFFFFEF"
         "7F106D5F654D617267696E44656E6F6D696E61746F720000000000016D5F644D"
         "617267696E5261746500FFFFFFFFFFFFEF7F00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.hex, hexOf(c.doc));
    }
}

// The rate is written as "m_commissionRate"; older peers write
// "m_commisionRate". Both are read, the older spelling first, so a written
// record reads back unchanged.
TEST_F(ClientTraderPlain, CommissionRateReadUnderBothSpellings) {
    StockCommissionInfo src;
    src.m_commissionRate = 0.003;
    src.m_dMultiplier = 10;
    src.stock.m_strCode = "600000";
    StockCommissionInfo back;
    back.bsonValueFromObj(written(src));
    EXPECT_EQ(0.003, back.m_commissionRate);
    EXPECT_EQ(10, back.m_dMultiplier);
    EXPECT_EQ("600000", back.stock.m_strCode);

    struct Case {
        const char* json;
        double rate;
        int multiplier;
    };
    const Case cases[] = {
        {"{m_commisionRate: 0.002}", 0.002, 100},
        {"{m_commisionRate: 0.002, m_commissionRate: 0.004}", 0.002, 100},
        {"{m_commissionRate: 1}", 1.0, 100},
        {"{m_dMultiplier: 2.9}", 0.005, 2},
        {"{m_dMultiplier: 'x'}", 0.005, 0},
        {"{m_commisionRate: 'x'}", 0.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        StockCommissionInfo r;
        r.bsonValueFromObj(bson::fromjson(c.json));
        EXPECT_EQ(c.rate, r.m_commissionRate);
        EXPECT_EQ(c.multiplier, r.m_dMultiplier);
    }
}

TEST_F(ClientTraderPlain, NullPointersReadBackAsDefaultRecords) {
    UpdateTradeConfigReq req;
    req.commissionInfos.resize(1);
    AccountCommissionInfoPtr info = boost::make_shared<AccountCommissionInfo>();
    info->m_commissions["600000"].m_dMultiplier = 7;
    req.commissionInfos.push_back(info);
    bson::BSONObj doc = written(req);
    UpdateTradeConfigReq back;
    back.bsonValueFromObj(doc);
    ASSERT_EQ(2u, back.commissionInfos.size());
    ASSERT_TRUE(back.commissionInfos[0]);
    // A null entry went out as an empty document and reads back as a default record.
    EXPECT_FALSE(back.commissionInfos[0]->m_account);
    EXPECT_TRUE(back.commissionInfos[0]->m_commissions.empty());
    ASSERT_TRUE(back.commissionInfos[1]);
    EXPECT_EQ(7, back.commissionInfos[1]->m_commissions["600000"].m_dMultiplier);
    // Its null account went out as an empty document and reads back as a default account.
    ASSERT_TRUE(back.commissionInfos[1]->m_account);
    EXPECT_EQ(CAccountInfo().m_nPlatformID, back.commissionInfos[1]->m_account->m_nPlatformID);
    EXPECT_TRUE(written(*info).getField("m_account").embeddedObject().isEmpty());
}

TEST_F(ClientTraderPlain, MapsKeepEntriesTheyHoldAlready) {
    CFtConfigAccountGroup g;
    bson::BSONObj doc = bson::fromjson("{m_weights: ['b', 5, 'a', 3, 'c']}");
    g.bsonValueFromObj(doc);
    ASSERT_EQ(2u, g.m_weights.size());
    EXPECT_EQ("a", g.m_weights.begin()->first);
    g.bsonValueFromObj(bson::fromjson("{m_weights: ['a', 9, 'd', 1.5]}"));
    EXPECT_EQ(3, g.m_weights["a"]);
    EXPECT_EQ(1, g.m_weights["d"]);
    EXPECT_TRUE(g.m_bPassRc);
}

TEST_F(ClientTraderPlain, ListsFollowTheArray) {
    CFtConfigAccountGroup g;
    g.m_accounts.resize(5);
    g.bsonValueFromObj(bson::fromjson("{m_accounts: {a: 1}}"));
    EXPECT_EQ(5u, g.m_accounts.size());
    g.bsonValueFromObj(bson::fromjson("{m_accounts: [{}, {}, {}]}"));
    EXPECT_EQ(3u, g.m_accounts.size());

    CGetWeightedSumRet w;
    w.m_nameDeprecated = {"p", "q", "r", "s"};
    w.bsonValueFromObj(
        bson::fromjson("{m_nameDeprecated: ['a', 1, 'c'], "
                       "m_valueDeprecated: [1, 'x', 2.5], m_vResult: []}"));
    EXPECT_EQ((std::vector<std::string>{"a", "q", "c"}), w.m_nameDeprecated);
    EXPECT_EQ((std::vector<double>{1.0, 0.0, 2.5}), w.m_valueDeprecated);
    EXPECT_TRUE(w.m_vResult.empty());
    EXPECT_EQ(INT_MAX, w.m_type);
}

TEST_F(ClientTraderPlain, ScalarReadingRules) {
    NotifyMsg n;
    n.bsonValueFromObj(bson::fromjson("{msgLevel: 3.9, projectName: 5}"));
    EXPECT_EQ(3, n.msgLevel);
    EXPECT_EQ(INT_MAX, n.msgTime);
    EXPECT_EQ("", n.projectName);
    n.bsonValueFromObj(bson::fromjson("{msgLevel: 'x'}"));
    EXPECT_EQ(0, n.msgLevel);

    CMsgOption o;
    o.isPolling = true;
    o.bsonValueFromObj(bson::fromjson("{isProportion: 1, isPolling: false, key: 'k'}"));
    EXPECT_FALSE(o.isProportion);
    EXPECT_FALSE(o.isPolling);
    EXPECT_EQ("k", o.key);

    CGetLimitRateRet l;
    l.m_limitRange.m_min = 2.0;
    l.bsonValueFromObj(bson::fromjson("{m_limitRange: 5, m_success: true}"));
    EXPECT_EQ(2.0, l.m_limitRange.m_min);
    EXPECT_TRUE(l.m_success);
    CGetLimitRateRet l2;
    l2.m_limitRange.m_min = 4.5;
    l2.bsonValueFromObj(written(l2));
    EXPECT_EQ(4.5, l2.m_limitRange.m_min);
}

}  // namespace
