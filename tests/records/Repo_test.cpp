// Records of repurchase, voting, strategies, option combinations, order routes, lending,
// dispatch, credit quotas, investment advice and operation volumes: key texts and hash
// keys, log texts, defaults that are not the unset markers, derived records, records held
// by value, and the two records whose key operations are written by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"
#include "utils/commonFunc.h"

namespace {

using namespace qzservice;
using testsupport::crcOf;
using testsupport::keyOf;
using testsupport::logOf;
using testsupport::make;

class Repo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { regist_Structs(); }
};

// Key text "2____7____8888____49____acc____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "8888", 49, "acc");
}

// Hash keys from the start value 7, worked out independently of this code: CRC-64
// over the key text in which unsigned enumerations stand as their 32-bit unsigned value and
// doubles as their value truncated toward zero.
TEST_F(Repo, KeyTextsAndHashKeys) {
    const std::string acc = "2____7____8888____49____acc____";
    // clang-format off
    const testsupport::KeyCase cases[] = {
        {"option strategy", make<COptionCombStrategy>(), "-1________", 0xCF6D20E61A4035E0ULL},
        {"option strategy set", make<COptionCombStrategy>([](COptionCombStrategy& r) {
             r.m_ePriceType = 14; r.m_strExchangeID = "SHO"; r.m_strOptCombCode = "KS";
         }), "14____SHO____KS", 0x5B2B279F067BEB42ULL},
        {"comb position", make<CStkOptCombPositionDetail>(), "________", 0x2ED5018B3BD505FBULL},
        {"comb position set", make<CStkOptCombPositionDetail>([](CStkOptCombPositionDetail& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SHO"; r.m_strCombID = "C1";
         }), "2____7____8888____49____acc________SHO____C1", 0x99514916853DD028ULL},
        {"deal performance", make<CAlgoDealPerformance>(), "________", 0x2ED5018B3BD505FBULL},
        {"deal performance set", make<CAlgoDealPerformance>([](CAlgoDealPerformance& r) {
             r.m_accountInfo = account(); r.m_strStrategyName = "VWAP"; r.m_strTradeDate = "20240105";
             r.m_dSectionBalance = 5;
         }), "2____7____8888____49____acc________VWAP____20240105", 0xDAB5B6B681208055ULL},
        {"regulate info", make<RegulateSystemInfo>([](RegulateSystemInfo& r) {
             r.m_strClientAppID = "app1"; r.m_strAuthCode = "x";
         }), "app1", 0x7B083632F5C57823ULL},
        {"bus api limit", make<CBusApiLimit>([](CBusApiLimit& r) { r.m_strAccKey = "acc#1"; }),
         "acc#1", 0x89E9C8E8AC02C448ULL},
        {"transfer stream", make<CTransferStream>(), "________________", 0x1E22BE6598338528ULL},
        {"transfer stream set", make<CTransferStream>([](CTransferStream& r) {
             r.m_strDate = "20240105"; r.m_strTransferNo = "T1"; r.m_strBankNo = "B1";
             r.m_strBankAccount = "6222"; r.m_strAccountID = "F1"; r.m_strTime = "09:30";
         }), "20240105____T1____B1____6222____F1", 0x36B1E6319EEF85ACULL},
        {"meeting", make<CShareholderMeetingInfo>(), "____________", 0x720165AF493378E0ULL},
        {"vote detail", make<CVoteDetail>(), "____________________48____", 0x7EE6ACE56020E1B5ULL},
        // An unsigned enumeration: -1 in the text, 4294967295 in the hash.
        {"vote detail -1", make<CVoteDetail>([](CVoteDetail& r) { r.m_eBillType = -1; }),
         "____________________-1____", 0x893D56B966BC7220ULL},
        {"vote bill", make<CVoteBillInfo>(), "____________48", 0x286B1D3305DD83B5ULL},
        {"repurchase contract", make<CRepurchaseAgreementContractInfo>(),
         "____________49________2147483647", 0x818AD4A8E2CAD671ULL},
        // The direction folds with its sign.
        {"repurchase contract set", make<CRepurchaseAgreementContractInfo>([](CRepurchaseAgreementContractInfo& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SH"; r.m_strPledgeExchangeID = "SH";
             r.m_eBackDirection = -1; r.m_strOrderSysID = "O1"; r.m_nOriginalDate = 20240105;
             r.m_strInstrumentID = "204001";
         }), "2____7____8888____49____acc________SH____SH____-1____O1____20240105", 0xFC27BCE7E4993800ULL},
        {"repurchase param", make<CRepurchaseAgreementParam>(), "________________2147483647____",
         0xEDF553FF870F1320ULL},
        {"pledged bond", make<CPledgedBondInfo>(), "____", 0x603BC5C8BCC30464ULL},
        {"pending order", make<CRepurchasePendingOrder>(),
         "________2147483647____2147483647____2147483647____", 0x69C56F34AB5DA8D2ULL},
        {"intention order", make<CRepurchaseIntentionOrder>(), "________", 0x2ED5018B3BD505FBULL},
        {"auto repurchase", make<CAutoRepurchaseConfig>(), "0____0____0____0____0",
         0x609CC9103A8A8799ULL},
        // Doubles: "%g" in the text, truncated in the hash; the two settings hash alike.
        {"auto repurchase 100.25", make<CAutoRepurchaseConfig>([](CAutoRepurchaseConfig& r) {
             r.m_bEnable = true; r.m_dRemainAmount = 100.25; r.m_nStrategyType = 3;
             r.m_dNumberParam = 1200001; r.m_sUserName = "u1";
         }), "1____100.25____0____3____1.2e+06", 0xF7DED0C179EE9053ULL},
        {"auto repurchase 100.75", make<CAutoRepurchaseConfig>([](CAutoRepurchaseConfig& r) {
             r.m_bEnable = true; r.m_dRemainAmount = 100.75; r.m_nStrategyType = 3;
             r.m_dNumberParam = 1200002; r.m_sUserName = "u2";
         }), "1____100.75____0____3____1.2e+06", 0x78B6419929B00BD8ULL},
        {"auto repurchase unset", make<CAutoRepurchaseConfig>([](CAutoRepurchaseConfig& r) {
             r.m_dRemainAmount = DBL_MAX; r.m_dNumberParam = -0.5;
         }), "0____1.79769e+308____0____0____-0.5", 0x3BD8BAD609E09B36ULL},
        {"valuation", make<CProductValuationInfo>(), "____2147483647________", 0x9268092EF56C0A67ULL},
        {"product unit", make<CProductUnit>(), "2147483647____2147483647", 0x4EB4FA383D13386BULL},
        {"product unit set", make<CProductUnit>([](CProductUnit& r) {
             r.m_nID = -3; r.m_nProductID = 9; r.m_accounts.push_back(account());
         }), "-3____9", 0xECF7EEFEA7F7B2C2ULL},
        {"product unit data", make<CProductUnitData>(), "2147483647", 0xA5C841BD1672D6CAULL},
        {"enquiry request", make<QueryEnquirySubscribInfoReq>(), "____", 0x603BC5C8BCC30464ULL},
        {"NEEQ ask price", make<New3BoardNewStockAskPrice>([](New3BoardNewStockAskPrice& r) {
             r.m_strExchange = "NQ"; r.m_strCode = "830001";
         }), "NQ____830001", 0x8CA4B49A561DDEB9ULL},
        {"order summary", make<COrderSummary>(), "____________48", 0x286B1D3305DD83B5ULL},
        // A signed enumeration: -1 in both.
        {"order summary -1", make<COrderSummary>([](COrderSummary& r) { r.m_eEntrustBs = -1; }),
         "____________-1", 0x7D53930A76076397ULL},
        {"data hash request", make<CQueryDataHashReq>([](CQueryDataHashReq& r) {
             r.m_nMetaType = 5; r.m_nHashKey = 99;
         }), "________", 0x2ED5018B3BD505FBULL},
        {"portfolio basic", make<CPortfolioBasicInfo>([](CPortfolioBasicInfo& r) { r.m_strKey = "pf"; }),
         "pf", 0x0B1B48D1E65E200DULL},
        {"portfolio basic default", make<CPortfolioBasicInfo>(), "", 7},
        {"public stock", make<CPortfolioPublicStock>(), "____________-1", 0x7D53930A76076397ULL},
        {"dispatch rule", make<COrderCommandAutoDispatchRule>(), "2147483647________0____0",
         0x1E864F57730B9F17ULL},
        {"dispatch rule set", make<COrderCommandAutoDispatchRule>([](COrderCommandAutoDispatchRule& r) {
             r.m_nIndex = 1; r.m_strRuleName = "r"; r.m_bEnabled = true; r.m_vTraders.push_back("t");
         }), "1____r____1____0", 0x3E33D8DA2D6C1E1EULL},
        {"dispatch setting", make<COrderCommandAutoDispatchSetting>(), "____0____0____0",
         0x03E5902A58600D9AULL},
        {"condition token", make<CCommandConditionToken>(), "0____-1____0____________2147483647____",
         0xD737B920E45CCF89ULL},
        {"condition token -1", make<CCommandConditionToken>([](CCommandConditionToken& r) {
             r.m_eTokenType = -1;
         }), "-1____-1____0____________2147483647____", 0x65BDDC9C91309371ULL},
        {"LMT command", make<CLMTCommandParam>(), "________________", 0x1E22BE6598338528ULL},
        {"LMT command set", make<CLMTCommandParam>([](CLMTCommandParam& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000";
             r.m_strAppointNum = "AP"; r.m_strContractNum = "CN";
         }), "2____7____8888____49____acc________SH____600000____AP____CN", 0x2BA73D2C0E36AB4EULL},
        {"LMT order", make<CLMTOrderParam>(), "____________", 0x720165AF493378E0ULL},
        {"LMT stock", make<CLMTStockInfo>([](CLMTStockInfo& r) { r.m_account = account(); }),
         "________0", 0x6EB8E17965545421ULL},
        {"LMT status", make<CLMTStatusInfo>(), "________________", 0x1E22BE6598338528ULL},
        {"inter-bank party", make<CIBankPartyInfo>(), "________", 0x2ED5018B3BD505FBULL},
        {"open-day net value", make<COpenDayProductNetValue>([](COpenDayProductNetValue& r) {
             r.m_updateTime = "20240105";
         }), "2147483647", 0xA5C841BD1672D6CAULL},
        {"product statics", make<CProductStatics>(), "2147483647____0", 0x5AAD7289C4EC8643ULL},
        {"product statics set", make<CProductStatics>([](CProductStatics& r) {
             r.m_nProductId = -7; r.m_nTradingDay = 20240105;
         }), "-7____20240105", 0x85312406A103D24BULL},
        {"credit quota request", make<CCreditQuotaAllocationReq>(), "", 7},
        {"credit quota request set", make<CCreditQuotaAllocationReq>([](CCreditQuotaAllocationReq& r) {
             r.m_accountInfo = account();
         }), "2____7____8888____49____acc____", 0xDA7658072DD03983ULL},
        {"non-trade volume", make<CNonTradeStockVolumeInfo>([](CNonTradeStockVolumeInfo& r) {
             r.m_nVolume = 3;
         }), "________", 0x2ED5018B3BD505FBULL},
        {"stock holders", make<CStockHoldersV1>(), "", 7},
        {"pledge bond", make<CAgreePledgeBondInfo>(), "____________48________48", 0xCFF2DA46458BAD20ULL},
        {"pledge bond -1", make<CAgreePledgeBondInfo>([](CAgreePledgeBondInfo& r) {
             r.m_ePledgeSide = -1;
         }), "____________48________-1", 0x07A3CACB960A3C52ULL},
        {"dealer", make<CDealerDetail>(), "____________51", 0x70721EB22E412BD0ULL},
        {"global permission", make<CExGlobalFeaturePermissionInfo>(), "", 7},
        {"global permission set", make<CExGlobalFeaturePermissionInfo>([](CExGlobalFeaturePermissionInfo& r) {
             r.m_strPerformanceWebsite = "http://x"; r.m_nAuthFlag = 7;
         }), "http://x", 0xBE20E4DB24FD4635ULL},
        {"settlement", make<CSettlementInfo>(), "____", 0x603BC5C8BCC30464ULL},
        {"broker connection", make<CAccountBrokerConnectInfo>(), "", 7},
        {"frozen setting", make<CAccountFrozenSetting>([](CAccountFrozenSetting& r) {
             r.m_accountInfo = account(); r.m_dFrozenMoney = 9;
         }), "2____7____8888____49____acc____", 0xDA7658072DD03983ULL},
        {"position setting", make<CAccountPositionSetting>([](CAccountPositionSetting& r) {
             r.m_accountInfo = account();
         }), "2____7____8888____49____acc____", 0xDA7658072DD03983ULL},
        {"raw account", make<CRawAccountDetail>([](CRawAccountDetail& r) { r.m_accountInfo = account(); }),
         "2____7____8888____49____acc____", 0xDA7658072DD03983ULL},
        {"restricted code", make<COtherRightRestrictedCodeDetail>(), "________-1________",
         0x6DA783B0A07011F8ULL},
        {"restricted content", make<COtherRightRestrictedContent>([](COtherRightRestrictedContent& r) {
             r.m_nId = -12;
         }), "-12", 0xB94F572FB863568FULL},
        {"restricted content default", make<COtherRightRestrictedContent>(), "2147483647",
         0xA5C841BD1672D6CAULL},
        // The expression record has no key, so neither has the hedge holding it.
        {"cond hedge", make<CCondHedgeParam>([](CCondHedgeParam& r) {
             r.m_condExpressionPtr = boost::make_shared<CCommandConditionExpression>();
             r.m_condExpressionPtr->m_tokens.push_back(boost::make_shared<CCommandConditionToken>());
         }), "", 7},
        {"hedge strategy", make<CHedgeStrategyData>(), "0____0____0____1.79769e+308____0____1____2____1",
         0x769B5DD205228373ULL},
        {"hedge strategy 1.2", make<CHedgeStrategyData>([](CHedgeStrategyData& r) {
             r.m_dThresholdValue = 1.2;
         }), "0____0____1.2____1.79769e+308____0____1____2____1", 0x7C4D9A094CCD9FF6ULL},
        {"hedge strategy 1.7", make<CHedgeStrategyData>([](CHedgeStrategyData& r) {
             r.m_dThresholdValue = 1.7;
         }), "0____0____1.7____1.79769e+308____0____1____2____1", 0x7C4D9A094CCD9FF6ULL},
        {"hedge strategy -0.5", make<CHedgeStrategyData>([](CHedgeStrategyData& r) {
             r.m_dThresholdValue = -0.5;
         }), "0____0____-0.5____1.79769e+308____0____1____2____1", 0x769B5DD205228373ULL},
        {"advice param", make<CAdviceParam>([](CAdviceParam& r) { r.m_dPrice = 3; }), "________-1____",
         0x7E48E6CB2F1077A4ULL},
        {"invest advice", make<CInvestAdvice>([](CInvestAdvice& r) { r.m_nID = -7; }), "-7",
         0xE7A1FA0606FB68F7ULL},
    };
    // clang-format on
    testsupport::expectKeys(cases);
    EXPECT_EQ(crcOf(7, acc), static_cast<long long>(0xDA7658072DD03983ULL));
}

// The static key functions take the key members in key order and the start value last.
TEST_F(Repo, StaticKeyFunctions) {
    CAccountInfoPtr a = account();
    const std::string acc = "2____7____8888____49____acc____";
    EXPECT_EQ("14____SHO____KS", COptionCombStrategy::genKey(14, "SHO", "KS"));
    EXPECT_EQ(static_cast<long long>(0x5B2B279F067BEB42ULL),
              COptionCombStrategy::genHashKey(14, "SHO", "KS", 7));
    EXPECT_EQ(acc + "____SHO____C1", CStkOptCombPositionDetail::genKey(a, "SHO", "C1"));
    EXPECT_EQ(static_cast<long long>(0x99514916853DD028ULL),
              CStkOptCombPositionDetail::genHashKey(a, "SHO", "C1", 7));
    EXPECT_EQ("________", CStkOptCombPositionDetail::genKey(CAccountInfoPtr(), "", ""));
    EXPECT_EQ(crcOf(crcOf(5, "____"), "____"),
              CStkOptCombPositionDetail::genHashKey(CAccountInfoPtr(), "", "", 5));
    EXPECT_EQ("1____100.25____0____3____1.2e+06",
              CAutoRepurchaseConfig::genKey(true, 100.25, false, 3, 1200001));
    EXPECT_EQ(static_cast<long long>(0xF7DED0C179EE9053ULL),
              CAutoRepurchaseConfig::genHashKey(true, 100.25, false, 3, 1200001, 7));
    EXPECT_EQ("-7____20240105", CProductStatics::genKey(-7, 20240105));
    EXPECT_EQ(crcOf(7, "-7____20240105"), CProductStatics::genHashKey(-7, 20240105, 7));
    EXPECT_EQ(acc, CCreditQuotaAllocationReq::genKey(a));
    EXPECT_EQ(9, CCreditQuotaAllocationReq::genHashKey(CAccountInfoPtr(), 9));
    EXPECT_EQ(
        "________SH____49____O1____2147483647",
        CRepurchaseAgreementContractInfo::genKey(CAccountInfoPtr(), "", "SH", 49, "O1", INT_MAX));
    EXPECT_EQ(crcOf(7, acc + "____SH____SH____-1____O1____20240105"),
              CRepurchaseAgreementContractInfo::genHashKey(a, "SH", "SH", -1, "O1", 20240105, 7));
    EXPECT_EQ("app1", RegulateSystemInfo::genKey("app1"));
    EXPECT_EQ(crcOf(7, "app1"), RegulateSystemInfo::genHashKey("app1", 7));
    // Records without a key.
    EXPECT_EQ("", COpVolumeReq::genKey());
    EXPECT_EQ(7, COpVolumeReq::genHashKey(7));
    EXPECT_EQ("", CCommandConditionExpression::genKey());
}

// Every keyless record of the family: no key text, the start value as hash key.
TEST_F(Repo, KeylessRecords) {
    const int ids[] = {789,   790,   793,   794,   795,   797,   799,   800,   802,   803,   804,
                       807,   808,   810,   812,   814,   815,   817,   820,   822,   824,   826,
                       827,   829,   830,   831,   832,   833,   834,   835,   836,   837,   838,
                       839,   840,   841,   842,   843,   845,   846,   847,   848,   849,   851,
                       855,   857,   858,   859,   863,   870,   873,   881,   883,   884,   16231,
                       16334, 16335, 16337, 16338, 16340, 16342, 16343, 16344, 16350, 16351, 16352,
                       16353, 16354, 16358, 16359, 16361, 16363, 16365, 16367, 16374, 16377, 16381,
                       16382, 16385, 16386, 16387, 16389, 16393};
    for (int id : ids) {
        IDataPtr r = TypeManager::instance()->create(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(id, r->getStructDes()->typeId);
        EXPECT_EQ("", keyOf(*r)) << id;
        EXPECT_EQ(-5, r->getHashKey(-5, true)) << id;
        for (const FieldDes* f : r->getStructDes()->fields) {
            EXPECT_FALSE(f->isKey()) << id << " " << f->memberName;
        }
    }
    // Holding an account does not make these keyed.
    CVoteInfo vote;
    vote.m_accountInfo = account();
    vote.m_strMeetingId = "M";
    EXPECT_EQ("", keyOf(vote));
    CAssetUnitFundAdjustRecord adjust;
    adjust.m_accountInfo = account();
    EXPECT_EQ(3, adjust.getHashKey(3, false));
}

TEST_F(Repo, LogTexts) {
    struct Case {
        const char* what;
        IDataPtr rec;
        const char* log;
    };
    // clang-format off
    const Case cases[] = {
        {"contract", make<CRepurchaseAgreementContractInfo>(), "m_strOrderSysID:,"},
        {"contract set", make<CRepurchaseAgreementContractInfo>([](CRepurchaseAgreementContractInfo& r) {
             r.m_strOrderSysID = "C9"; r.m_strInstrumentID = "204001";
         }), "m_strOrderSysID:C9,"},
        {"order summary", make<COrderSummary>(), "m_dVolumeUnit:1,"},
        {"order summary 0.5", make<COrderSummary>([](COrderSummary& r) { r.m_dVolumeUnit = 0.5; }),
         "m_dVolumeUnit:0.5,"},
        {"order summary 1e6", make<COrderSummary>([](COrderSummary& r) { r.m_dVolumeUnit = 1e6; }),
         "m_dVolumeUnit:1e+06,"},
        {"data hash request", make<CQueryDataHashReq>(), "m_strExchangeID:,"},
        {"data hash request set", make<CQueryDataHashReq>([](CQueryDataHashReq& r) {
             r.m_strExchangeID = "SZ"; r.m_strInstrumentID = "000001";
         }), "m_strExchangeID:SZ,"},
        {"create task answer", make<CCreateTaskResp>(),
         "m_nCommandID:2147483647,m_nGroupID:2147483647,m_nTaskId:2147483647,"},
        {"create task answer set", make<CCreateTaskResp>([](CCreateTaskResp& r) {
             r.m_nCommandID = 1; r.m_nGroupID = -2; r.m_nTaskId = 3;
             r.m_pRouteInfo = boost::make_shared<COrderRouteInfo>();
         }), "m_nCommandID:1,m_nGroupID:-2,m_nTaskId:3,"},
        {"global permission", make<CExGlobalFeaturePermissionInfo>(), "m_nREITsProceduralTrade:1,"},
        {"global permission -5", make<CExGlobalFeaturePermissionInfo>([](CExGlobalFeaturePermissionInfo& r) {
             r.m_nREITsProceduralTrade = -5;
         }), "m_nREITsProceduralTrade:-5,"},
        {"deal performance", make<CAlgoDealPerformance>(), ""},
        {"pending order", make<CRepurchasePendingOrder>(), ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.log, logOf(*c.rec)) << c.what;
    }
    // The order tag's own log text comes first.
    COrderSummary s;
    s.m_kvTag = boost::make_shared<CKvOrderTag>();
    s.m_kvTag->m_strUser = "trader";
    const std::string tagLog = logOf(*s.m_kvTag);
    EXPECT_NE(std::string::npos, tagLog.find("trader"));
    EXPECT_EQ(tagLog + "m_dVolumeUnit:1,", logOf(s));
}

// Defaults that are not the unset markers of their kind.
TEST_F(Repo, Defaults) {
    CWatchOrderDeal w;
    EXPECT_EQ(-1, w.m_eOperationType);
    EXPECT_EQ(LLONG_MAX, w.m_nNum);
    EXPECT_EQ(0.0, w.m_dFixPrice);
    CBusLimit bl;
    EXPECT_TRUE(bl.m_bAllowed);
    EXPECT_FALSE(bl.m_bLimited);
    EXPECT_EQ(INT_MAX, bl.m_nLimitTimes);
    CProductDueRemindSetting due;
    EXPECT_EQ(15, due.m_nRemindProductDueDays);
    CTransferStream ts;
    EXPECT_EQ(49, ts.m_eTransferDirection);
    EXPECT_EQ(48, ts.m_eMoneyType);
    EXPECT_EQ(DBL_MAX, ts.m_dPostBalance);
    EXPECT_EQ(0, ts.m_nTransferResult);
    CFairTradeTypeSetting fair;
    EXPECT_EQ(-1, fair.m_nIsCancle);
    EXPECT_EQ(-1, fair.m_nIsCancleAuto);
    CValueRangeItsm range;
    EXPECT_EQ(-1, range.m_compMinType);
    EXPECT_EQ(-1, range.m_compMaxType);
    CRepurchaseAgreementParam rp;
    EXPECT_EQ(0.0, rp.m_dUpPrice);
    EXPECT_EQ(DBL_MAX, rp.m_dYearRate);
    CPledgedBondInfo pb;
    EXPECT_EQ(1.0, pb.m_dConversionRatio);
    CAutoRepurchaseConfig ar;
    EXPECT_EQ(54300, ar.m_nStartTime);
    CTransactionInCashExtraParam cash;
    EXPECT_EQ(1, cash.m_nIsAnonymous);
    EXPECT_EQ(50, cash.m_eTradeReportType);
    EXPECT_EQ(DBL_MAX, cash.m_dNetPrice);
    COsbOrderParam osb;
    EXPECT_EQ(1, osb.m_nCouponMode);
    EXPECT_EQ(1, osb.m_nInvestKind);
    EXPECT_EQ(INT_MAX, osb.m_nPayMode);
    CProductValuationInfo val;
    EXPECT_EQ(-1, val.m_eType);
    EXPECT_EQ(DBL_MAX, val.m_dMarketValue);
    EXPECT_EQ(0.0, val.m_dUnitCost);
    COrderSummary sum;
    EXPECT_EQ(1, sum.m_eTradeType);
    EXPECT_EQ(1.0, sum.m_dVolumeUnit);
    EXPECT_EQ(0, sum.m_nTotalOrderNum);
    CPortfolioBasicInfo basic;
    EXPECT_EQ(1, basic.m_nEnableBlancePosition);
    CRouteUnitData unit;
    EXPECT_EQ(-1, unit.m_unitType);
    EXPECT_EQ(0.0, unit.m_dTimetag);
    CCommandConditionToken tok;
    EXPECT_EQ(-1, tok.m_ePriceType);
    CPositionProductStatics pps;
    EXPECT_EQ(INT_MIN, pps.m_nId);
    CQueryCompactReqV2 compact;
    EXPECT_EQ(49, compact.m_eCompactType);
    CExGlobalFeaturePermissionInfo ex;
    EXPECT_EQ(1.0, ex.m_dInstructionProgress);
    EXPECT_EQ(-1, ex.m_nFutureSettleTime);
    EXPECT_EQ(1, ex.m_eOverFreqOrder);
    EXPECT_TRUE(ex.m_bAcceptorShowOfflineTrader && ex.m_bShowReconcManager &&
                ex.m_bGlobalFutureDataCollection && ex.m_bShowCombinDetail);
    CBlockTradeSetting block;
    EXPECT_TRUE(block.m_bStockTrading && block.m_bBondTrading && block.m_bFundTrading);
    CSupperPriceSetting sup;
    EXPECT_EQ(1, sup.m_eSuperPriceType);
    EXPECT_EQ(DBL_MAX, sup.m_dSuperPriceValue);
    EXPECT_EQ(0.0, sup.m_dSuperPriceRate);
    CHedgeStrategyData hedge;
    EXPECT_TRUE(hedge.m_bPursueSupper);
    EXPECT_EQ(2, hedge.m_nPursueSupperTick);
    CCondHedgeParam cond;
    EXPECT_EQ(1.0, cond.m_dNumRateCompete);
    CInvestAdvice adv;
    EXPECT_EQ(1, adv.m_eTradeType);
}

const std::vector<FieldDes*>& fieldsOf(int typeId) {
    return TypeManager::instance()->getStructDes(typeId)->fields;
}

// A derived record lists its own fields, then its base's in the base's order.
TEST_F(Repo, DerivedRecordsListTheirBasesFields) {
    struct Case {
        int id, base;
        std::vector<int> own;
    };
    std::vector<int> sotc;
    for (int n = 1; n <= 17; ++n) {
        sotc.push_back(85600 + n);
    }
    const Case cases[] = {
        {849, 514, {}},
        {856, 550, sotc},
        {16373, 547, {1637301, 1637302, 1637303, 1637304, 1637305}},
    };
    for (const Case& c : cases) {
        const std::vector<FieldDes*>& all = fieldsOf(c.id);
        const std::vector<FieldDes*>& base = fieldsOf(c.base);
        ASSERT_EQ(c.own.size() + base.size(), all.size()) << c.id;
        for (size_t i = 0; i < c.own.size(); ++i) {
            EXPECT_EQ(c.own[i], all[i]->fieldId) << c.id;
        }
        for (size_t i = 0; i < base.size(); ++i) {
            EXPECT_EQ(base[i]->fieldId, all[c.own.size() + i]->fieldId) << c.id;
        }
        EXPECT_EQ(c.base, TypeManager::instance()->getStructDes(c.id)->baseId);
    }
    ASSERT_EQ(2u, fieldsOf(849).size());
    EXPECT_EQ(51401, fieldsOf(849)[0]->fieldId);
    EXPECT_EQ(51402, fieldsOf(849)[1]->fieldId);
    QueryCombPositionResp q;
    EXPECT_FALSE(q.success);
    EXPECT_TRUE(q.value.empty());
    EXPECT_EQ(4, q.getHashKey(4, true));
}

// The two derived records whose key operations are written by hand.
TEST_F(Repo, PositionProductStaticsKeepsThePositionHash) {
    CPositionProductStatics p;
    CPositionStatics base;
    EXPECT_EQ(keyOf(base), keyOf(p));
    EXPECT_EQ(base.getHashKey(7, false), p.getHashKey(7, false));
    p.m_strKey = "K1";
    p.m_nId = 3;
    EXPECT_EQ(keyOf(base) + "K1", keyOf(p));
    EXPECT_EQ(base.getHashKey(7, false), p.getHashKey(7, true));
    p.m_strInstrumentID = "600000";
    base.m_strInstrumentID = "600000";
    EXPECT_EQ(keyOf(base) + "K1", keyOf(p));
    EXPECT_EQ(base.getHashKey(7, false), p.getHashKey(7, false));
    EXPECT_EQ(logOf(base), logOf(p));
    EXPECT_EQ("K1", CPositionProductStatics::genKey("K1"));
    EXPECT_EQ(crcOf(7, "K1"), CPositionProductStatics::genHashKey("K1", 7));
}

TEST_F(Repo, OtcInstrumentTakesTheInstrumentKey) {
    CSOTCInstrumentDetail d;
    CInstrumentDetail base;
    EXPECT_EQ(keyOf(base), keyOf(d));
    EXPECT_EQ(base.getHashKey(7, false), d.getHashKey(7, true));
    EXPECT_EQ("", logOf(d));
    EXPECT_EQ("", CSOTCInstrumentDetail::genKey());
    EXPECT_EQ(7, CSOTCInstrumentDetail::genHashKey(7));
    d.NetVal = 1.5;
    d.IssueOrgNo = "X";
    EXPECT_EQ(keyOf(base), keyOf(d));
    EXPECT_EQ(base.getHashKey(7, false), d.getHashKey(7, false));
}

// Records held by value are copied, records held by pointer shared.
TEST_F(Repo, CopiesOwnRecordsHeldByValue) {
    COrderRouteInfo route;
    CRouteUnitData u;
    u.m_unitType = 0x8000;
    u.m_dTimetag = 1704422400.125;
    route.m_routeUnits.push_back(u);
    IDataPtr copied = route.copy();
    COrderRouteInfo& c = static_cast<COrderRouteInfo&>(*copied);
    route.m_routeUnits[0].m_unitType = 1;
    route.m_routeUnits.clear();
    ASSERT_EQ(1u, c.m_routeUnits.size());
    EXPECT_EQ(0x8000, c.m_routeUnits[0].m_unitType);

    COrderCommandAutoDispatchSetting s;
    s.m_vDispachRules.resize(2);
    s.m_vDispachRules[0].m_strRuleName = "a";
    COrderCommandAutoDispatchSetting t(s);
    t.m_vDispachRules[0].m_strRuleName = "b";
    EXPECT_EQ("a", s.m_vDispachRules[0].m_strRuleName);
    COrderCommandAutoDispatchSetting v;
    v = s;
    ASSERT_EQ(2u, v.m_vDispachRules.size());
    EXPECT_EQ("a", v.m_vDispachRules[0].m_strRuleName);

    CInvestAdvice adv;
    adv.m_vParams.resize(1);
    adv.m_vParams[0].m_dPrice = 1;
    IDataPtr advCopy = adv.copy();
    static_cast<CInvestAdvice&>(*advCopy).m_vParams[0].m_dPrice = 2;
    EXPECT_EQ(1.0, adv.m_vParams[0].m_dPrice);

    CFairTradeSetting fair;
    fair.m_tradeTypeSetting[1] = boost::make_shared<CFairTradeTypeSetting>();
    fair.m_pFuncSetting = boost::make_shared<CFairTradeFuncSetting>();
    CFairTradeSetting fairCopy(fair);
    fairCopy.m_tradeTypeSetting[1]->m_nIsEnable = 1;
    fairCopy.m_tradeTypeSetting[2] = boost::make_shared<CFairTradeTypeSetting>();
    EXPECT_EQ(1, fair.m_tradeTypeSetting[1]->m_nIsEnable);
    EXPECT_EQ(1u, fair.m_tradeTypeSetting.size());
    EXPECT_EQ(fair.m_pFuncSetting, fairCopy.m_pFuncSetting);
}

// Decoding a list of records held by value resizes it to the array it reads.
TEST_F(Repo, DecodingRecordsHeldByValueResizes) {
    COrderCommandAutoDispatchSetting src;
    src.m_strUserName = "u";
    src.m_vDispachRules.resize(1);
    src.m_vDispachRules[0].m_nIndex = 4;
    const bson::BSONObj doc = src.toBson();
    COrderCommandAutoDispatchSetting dst;
    dst.m_vDispachRules.resize(3);
    dst.bsonValueFromObj(doc);
    EXPECT_EQ("u", dst.m_strUserName);
    ASSERT_EQ(1u, dst.m_vDispachRules.size());
    EXPECT_EQ(4, dst.m_vDispachRules[0].m_nIndex);
}

}  // namespace
