// Risk-control base records: registration and its enumerations, key texts and hash keys
// of the keyed records, defaults that are not the unset markers, and a registration
// that fails part-way.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_RiskControlBase.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;
using testsupport::logOf;
using testsupport::make;

class RiskControlBase : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_Structs();
        regist_RiskControlBase();
    }
};

// Key text "2____7____8888____49____acc____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "8888", 49, "acc");
}

TEST_F(RiskControlBase, RegistersOnceWithItsEnumerations) {
    EXPECT_EQ(0, regist_RiskControlBase());
    TypeManager* tm = TypeManager::instance();
    IDataPtr start = tm->create(4701);
    ASSERT_TRUE(start);
    EXPECT_EQ(0, boost::static_pointer_cast<CRiskControlBaseStart>(start)->m_nStart);
    EXPECT_EQ(&CRCUpDownLimitRule::s_desc, tm->getStructDes(4755));
    EXPECT_EQ(&CTriggerCondition::s_desc, tm->getStructDes(23419));
    EXPECT_EQ("限制涨停价买入", tm->getEnumItemName("qzservice::EUpDownPriceLimit", 1, 0));
    EXPECT_EQ("限制跌停价卖出", tm->getEnumItemName("qzservice::EUpDownPriceLimit", 8, 0));
    EXPECT_EQ("不限制", tm->getEnumItemName("qzservice::EUpDownPriceLimit", 0, 0));
    EXPECT_EQ("", tm->getEnumItemName("qzservice::EPriceMonitorType", 3, 0));
}

// Hash keys from the start value 7, worked out independently (CRC-64 over the key text;
// the unsigned enumeration part -1 stands as 4294967295 in the hashed text).
TEST_F(RiskControlBase, KeyTextsAndHashKeys) {
    const std::string acc = "2____7____8888____49____acc____";
    // clang-format off
    const testsupport::KeyCase cases[] = {
        {"futures compliance default", make<CFtProductCompliance>(), "____", 0x603BC5C8BCC30464ULL},
        {"futures compliance", make<CFtProductCompliance>([](CFtProductCompliance& r) {
             r.m_strProductID = "ab"; r.m_strExchangeId = "cd"; }), "ab____cd", 0xA3703CB66C3322D8ULL},
        {"monitor stock", make<CMonitorStock>([](CMonitorStock& r) {
             r.m_strMarket = "SH"; r.m_strCode = "600000"; }), "SH____600000", 0xC91FF7200494EA6CULL},
        {"price monitor stock", make<CPriceMonitorStock>([](CPriceMonitorStock& r) {
             r.m_strMarket = "SH"; r.m_strCode = "600000"; }), "SH____600000", 0xC91FF7200494EA6CULL},
        {"position monitor data", make<CPositionMonitorRCData>([](CPositionMonitorRCData& r) {
             r.m_strKey = "k"; r.m_strAccountID = "a"; }), "k____a", 0xDAFD2285FBA7347FULL},
        {"price monitor data default", make<CPriceMonitorRCData>(), "____________0", 0x37ACB7CAF1D2B823ULL},
        {"price monitor data -1", make<CPriceMonitorRCData>([](CPriceMonitorRCData& r) {
             r.m_strKey = "k"; r.m_strMarket = "SZ"; r.m_strCode = "000001";
             r.m_eType = -1; }),
         "k____SZ____000001____-1", 0xB1DD0BC05785845CULL},
        {"stock detail default", make<CStockDetail>(), "____________", 0x720165AF493378E0ULL},
        {"fund statistic default", make<CProductGroupFundStatistic>(), "2147483647____2147483647",
         0x4EB4FA383D13386BULL},
        {"fund ratio", make<CProductGroupFundRatio>([](CProductGroupFundRatio& r) {
             r.m_nGroupId = 3; r.m_nProductId = -4; r.m_strUpdateDate = "2024-01-02"; }),
         "3____-4____2024-01-02", 0xF36690BD8DE02743ULL},
        {"redemption default", make<CProductGroupRedemptionDetail>(),
         "____2147483647____2147483647____2147483647", 0xB4C7B6B9F13D5E09ULL},
        {"compliance base", make<CIEComplianceConfig>([](CIEComplianceConfig& r) {
             r.m_nId = -5; r.m_tag = "x"; }), "-5____x", 0x56A9611836DA5BFAULL},
        {"option rule with account", make<CTarnelOptionRC>([](CTarnelOptionRC& r) {
             r.m_accountInfo = account(); }), acc.c_str(), 0xDA7658072DD03983ULL},
        {"option rule without account", make<CTarnelOptionRC>(), "", 7},
        {"prepare info", make<CRCPrepareInfo>([](CRCPrepareInfo& r) {
             r.m_eScope = -1; r.m_strKey = "k"; }),
         "-1____k", 0x57562BA84BEC571DULL},
        {"OTC asset item", make<COTCFundAssetInfoItem>([](COTCFundAssetInfoItem& r) {
             r.m_strStrategyId = "s"; r.m_strReportDate = "2024"; r.m_nRuleType = 3; }),
         "s____2024____3", 0xCCE2EAC6F8CF1FF0ULL},
        {"cancel limit", make<CReportCancelLimit>([](CReportCancelLimit& r) {
             r.m_nTemplateId = 9; }), "9", 0x19B9E91B09FCEA8BULL},
        {"prepare weight", make<CRCPrepareAssetWeight>([](CRCPrepareAssetWeight& r) {
             r.m_nIndexID = 9; }), "9", 0x19B9E91B09FCEA8BULL},
        {"up/down rule", make<CRCUpDownLimitRule>([](CRCUpDownLimitRule& r) {
             r.m_nCategory = 9; }), "9", 0x19B9E91B09FCEA8BULL},
        {"key-less value range", make<CValueRange>(), "", 7},
        {"key-less trigger", make<CTriggerCondition>(), "", 7},
        {"key-less order list", make<COrderInfoVector>(), "", 7},
    };
    // clang-format on
    // Nothing is cached: force makes no difference.
    testsupport::expectKeys(cases);
    for (const testsupport::KeyCase& c : cases) {
        EXPECT_EQ("", logOf(*c.rec)) << c.what;
    }
}

TEST_F(RiskControlBase, StaticKeysMatchTheRecords) {
    EXPECT_EQ("ab____cd", CFtProductCompliance::genKey("ab", "cd"));
    EXPECT_EQ(static_cast<long long>(0xA3703CB66C3322D8ULL),
              CFtProductCompliance::genHashKey("ab", "cd", 7));
    EXPECT_EQ("-5____x", CIEComplianceConfig::genKey(-5, "x"));
    EXPECT_EQ(static_cast<long long>(0x56E99D30C1E3C78FULL), CReportCancelLimit::genHashKey(9, 0));
    EXPECT_EQ(static_cast<long long>(0xB5E7E2475469E2CBULL), CBwCodeRC::genHashKey("600000", -1));
    EXPECT_EQ("", CValueRange::genKey());
    EXPECT_EQ(-1, CValueRange::genHashKey(-1));
    // A changed key member changes the next hash at once.
    CFtProductCompliance r;
    r.m_strProductID = "ab";
    r.m_strExchangeId = "zz";
    long long before = r.getHashKey(7, false);
    r.m_strExchangeId = "cd";
    EXPECT_NE(before, r.getHashKey(7, false));
    EXPECT_EQ(static_cast<long long>(0xA3703CB66C3322D8ULL), r.getHashKey(7, false));
}

TEST_F(RiskControlBase, DefaultsThatAreNotTheUnsetMarkers) {
    CNetValueRate rate;
    EXPECT_EQ(0, rate.m_nCondIndex);
    EXPECT_EQ(-1, static_cast<int>(rate.m_eOp));
    EXPECT_EQ(-1, rate.m_nApproveGroupId);
    EXPECT_EQ(INT_MAX, rate.m_valueRange.m_valueType);
    EXPECT_EQ(-1, static_cast<int>(rate.m_limitRange.m_compMinType));
    EXPECT_EQ(DBL_MAX, rate.m_limitRange.m_max);

    CAssetsWeightInfo w;
    EXPECT_TRUE(w.m_bEnabled);
    EXPECT_EQ(1.0, w.m_dWeight);
    EXPECT_EQ(0, static_cast<int>(w.m_nScope));
    EXPECT_EQ(-1, w.m_nFactorGroupId);
    EXPECT_EQ(LLONG_MAX, w.m_llHashKey);

    CStkProductCompliance s;
    EXPECT_EQ(-1, s.m_nOrderFloor);
    EXPECT_EQ(-1.0, s.m_dCancelAmount);
    EXPECT_EQ(1, static_cast<int>(s.m_eLimitType));
    EXPECT_TRUE(s.m_bEnable);

    CNetValueRCConfig n;
    EXPECT_EQ(0.0, n.m_dWarn);
}

// Copies hold their own lists of records held by value.
TEST_F(RiskControlBase, CopiesDuplicateRecordsHeldByValue) {
    CTriggerCondition src;
    src.m_value.resize(1);
    src.m_value[0].m_nID = 5;
    IDataPtr copied = src.copy();
    CTriggerCondition& c = *boost::static_pointer_cast<CTriggerCondition>(copied);
    c.m_value[0].m_nID = 6;
    EXPECT_EQ(5, src.m_value[0].m_nID);
    CTriggerCondition assigned;
    assigned = src;
    ASSERT_EQ(1u, assigned.m_value.size());
    EXPECT_EQ(5, assigned.m_value[0].m_nID);
}

// A module whose registration fails part-way does not claim success later. Run in a
// child process, since the module stays partly registered.
void failPartWay() {
    static StructDes taken(4755, -1, "Taken", nullptr);
    TypeManager::instance()->registerType(&taken, &fCreateInstance<CStockInfo>);
    bool threw = false;
    try {
        regist_RiskControlBase();
    } catch (const std::string&) {
        threw = true;
    }
    bool partly = TypeManager::instance()->getStructDes(4754) == &CRCBlackWhiteRule::s_desc &&
                  TypeManager::instance()->getStructDes(4755) == &taken;
    std::exit(threw && partly && regist_RiskControlBase() == -1 ? 0 : 1);
}

TEST(RiskControlBaseDeathTest, FailedRegistrationIsNotReportedAsSuccess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(failPartWay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
