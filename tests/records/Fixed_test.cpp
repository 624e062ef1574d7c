// Bond, deal-statistics, fixed-income, monitoring, settings, exercise, modification and
// product-time records: key texts and hash keys worked out by hand, static key functions,
// log texts, constructor values that are not the unset markers, and the deal statistics'
// hand-written key that folds its enumerations with their sign.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"
#include "utils/commonFunc.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;
using testsupport::logOf;
using testsupport::make;

class Fixed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { regist_Structs(); }
};

// Key text "2____7____8888____49____acc____"; log text
// "m_nBrokerType:2,m_nPlatformID:7,m_strBrokerID:8888,m_strAccountID:acc,".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "8888", 49, "acc");
}

CKvOrderTagPtr tag(const char* session, int requestId) {
    CKvOrderTagPtr t = boost::make_shared<CKvOrderTag>();
    t->m_strSessionTag = session;
    t->m_nRequestId = requestId;
    return t;
}

// Hash keys from the start value 7: CRC-64 over the key text, computed apart from this
// code; where an unsigned enumeration holds -1 the hashed text has 4294967295 in its place.
TEST_F(Fixed, KeyTextsAndHashKeys) {
    const std::string acc = "2____7____8888____49____acc____";
    // clang-format off
    const testsupport::KeyCase cases[] = {
        {"bond info", make<CBondInfo>(), "____", 0x603BC5C8BCC30464ULL},
        // Code first, market second.
        {"bond info set", make<CBondInfo>([](CBondInfo& r) {
             r.m_strInstrumentID = "019547"; r.m_strExchangeID = "SH"; r.m_strInstrumentName = "n";
         }), "019547____SH", 0xC86C1904415B26C3ULL},
        {"bond trade", make<CBondTradeInfo>(), "________2147483647", 0x0702E2EBAC42F2D2ULL},
        {"bond trade set", make<CBondTradeInfo>([](CBondTradeInfo& r) {
             r.m_strExchangeID = "SH"; r.m_strCode = "019547"; r.m_nTradingType = -2;
         }), "SH____019547____-2", 0xA5FD98B55B98A33CULL},
        {"declare quote", make<CBondDeclareQuoteInfo>(),
         "____________-1________________48________________________48", 0xFBE47B55401AB763ULL},
        {"declare quote set", make<CBondDeclareQuoteInfo>([](CBondDeclareQuoteInfo& r) {
             r.m_strExecID = "E1"; r.m_strFundAccount = "F1"; r.m_strExchangeID = "SH";
             r.m_eEntrustPropInt = 3; r.m_strInstrumentID = "019547"; r.m_strOrderID = "O1";
             r.m_strConferNo = "C1"; r.m_eSettleType = 49; r.m_strQuoteReqID = "QR";
             r.m_strQuoteID = "Q1"; r.m_strOrderNo = "N1"; r.m_strBidID = "B1";
             r.m_strTradeID = "T1"; r.m_strBizCancelStatus = 50;
         }), "E1____F1____SH____3____019547____O1____C1____49____QR____Q1____N1____B1____T1____50",
         0x98B521B2533E9004ULL},
        {"deal statics", make<CStockDealStatics>(), "________48____-1____49____1____-1",
         0x9AEE3A0015CC921FULL},
        // The hedge flag and broker type are unsigned enumerations, yet hash with their sign.
        {"deal statics -1", make<CStockDealStatics>([](CStockDealStatics& r) {
             r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000"; r.m_nDirection = 49;
             r.m_nOffsetFlag = 0; r.m_nHedgeFlag = -1; r.m_nBrokerType = -1; r.m_nProductID = 5;
             r.m_dPrice = 9.5;
         }), "SH____600000____49____0____-1____-1____5", 0x4720E79EA5AF2E64ULL},
        {"reduction", make<CPositionReductionDetail>(), "________", 0x2ED5018B3BD505FBULL},
        {"reduction set", make<CPositionReductionDetail>([](CPositionReductionDetail& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000";
         }), "2____7____8888____49____acc________SH____600000", 0x2BD2C9B92F3276CCULL},
        {"asset unit adjust", make<CAssetUnitPositionAdjustRecord>(), "____", 0x603BC5C8BCC30464ULL},
        {"asset unit adjust set", make<CAssetUnitPositionAdjustRecord>([](CAssetUnitPositionAdjustRecord& r) {
             r.m_strExchangeID = "SZ"; r.m_strInstrumentID = "000001";
         }), "SZ____000001", 0xAEC7F18D947C8441ULL},
        {"holder", make<CSingleStockHolderV1>(), "", 7},
        {"holder set", make<CSingleStockHolderV1>([](CSingleStockHolderV1& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SH";
         }), "2____7____8888____49____acc____", 0xDA7658072DD03983ULL},
        {"risk warning", make<CFundRiskWarningInfo>(), "0", 0xC849756751DD9D87ULL},
        {"risk warning -12", make<CFundRiskWarningInfo>([](CFundRiskWarningInfo& r) { r.m_nId = -12; }),
         "-12", 0xB94F572FB863568FULL},
        {"ficc dealer", make<CFiccDealerInfo>(), "0____________", 0xC69662E6DDC03415ULL},
        {"ficc dealer set", make<CFiccDealerInfo>([](CFiccDealerInfo& r) {
             r.m_eType = 3; r.m_strDealerID = "D1"; r.m_strTraderID = "T2"; r.m_strBodyID = "B3";
         }), "3____D1____T2____B3", 0x46D4E1FE42EF691BULL},
        // The dealer kind hashes as an unsigned 32-bit number.
        {"ficc dealer -1", make<CFiccDealerInfo>([](CFiccDealerInfo& r) {
             r.m_eType = -1; r.m_strDealerID = "D1";
         }), "-1____D1________", 0x7C9FDFE957743B79ULL},
        {"white list", make<CNetworkConnectWhite>(), "", 7},
        {"white list set", make<CNetworkConnectWhite>([](CNetworkConnectWhite& r) {
             r.m_strName = "wl1"; r.m_sNetworkAddress = "10.0.0.1";
         }), "wl1", 0xAC6D97B722C2B0E8ULL},
        {"monitor", make<CPythonMoniterInfo>(), "____", 0x603BC5C8BCC30464ULL},
        {"monitor set", make<CPythonMoniterInfo>([](CPythonMoniterInfo& r) {
             r.m_strMoniterTime = "09:30"; r.m_strMoniterInfo = "ok";
         }), "09:30____ok", 0xE1349C84263FF94DULL},
        {"trade risk record", make<CTradeRiskWarningRecord>(), "0____", 0x46875871C61A2776ULL},
        {"trade risk record set", make<CTradeRiskWarningRecord>([](CTradeRiskWarningRecord& r) {
             r.m_nId = -5; r.m_strUserName = "u1"; r.m_strMsg = "m";
         }), "-5____u1", 0x74155711058C6980ULL},
        {"trade setting", make<CTradeSettingInfo>(), "0", 0xC849756751DD9D87ULL},
        {"user default auth", make<CUserDefaultAuth>(), "0", 0xC849756751DD9D87ULL},
        {"user default auth -7", make<CUserDefaultAuth>([](CUserDefaultAuth& r) { r.m_nRoleId = -7; }),
         "-7", 0xE7A1FA0606FB68F7ULL},
        {"dealer new", make<CDealerDetailNew>(), "____________2147483647____0", 0xA9CCFCEC23FB104DULL},
        {"dealer new set", make<CDealerDetailNew>([](CDealerDetailNew& r) {
             r.m_strDealerID = "D"; r.m_strTraderID = "T"; r.m_strBodyID = "B";
             r.m_nInstitution = 12; r.m_bLocalDealer = true;
         }), "D____T____B____12____1", 0xD6A1E22BA3351BB8ULL},
        {"exec order", make<CExecOrderDetail>(), "____2147483647____2147483647____",
         0x535DA63FBEFDE0BCULL},
        {"exec order set", make<CExecOrderDetail>([](CExecOrderDetail& r) {
             r.m_accountInfo = account(); r.m_nSessionID = 3; r.m_nFrontID = -1;
             r.m_strExecOrderRef = "R1"; r.m_strExchangeID = "SHFE";
         }), "2____7____8888____49____acc________3____-1____R1", 0xF7D368F110CD3155ULL},
        {"modify order", make<CModifyOrderReq>(), "", 7},
        {"modify order set", make<CModifyOrderReq>([](CModifyOrderReq& r) { r.m_kvTag = tag("S2", 6); }),
         "S2____6", 0x876674106E6000DDULL},
        {"modify resp", make<CModifyOrderResp>(), "____", 0x603BC5C8BCC30464ULL},
        {"modify resp both", make<CModifyOrderResp>([](CModifyOrderResp& r) {
             r.m_kvPreTag = tag("S1", 5); r.m_kvTag = tag("S2", 6);
         }), "S1____5____S2____6", 0x6524A3173044365CULL},
        {"modify resp new only", make<CModifyOrderResp>([](CModifyOrderResp& r) {
             r.m_kvTag = tag("S2", 6);
         }), "____S2____6", 0x9DBD38CC46DEBA01ULL},
        {"interest pay", make<CBondInterestPayInfo>(), "____", 0x603BC5C8BCC30464ULL},
        {"interest pay set", make<CBondInterestPayInfo>([](CBondInterestPayInfo& r) {
             r.m_strExchangeID = "SH"; r.m_strInstrumentID = "019547";
         }), "SH____019547", 0xC29DBD096097554BULL},
        {"contract extra", make<CRepurchaseAgreementContractExtraInfo>(), "", 7},
        {"contract extra set", make<CRepurchaseAgreementContractExtraInfo>(
             [](CRepurchaseAgreementContractExtraInfo& r) { r.m_contractKey = "C-1"; }),
         "C-1", 0x42FCD8F2BB6168D8ULL},
        {"unit fee", make<CFutureUnitFeeBondInfo>(), "", 7},
        {"unit fee set", make<CFutureUnitFeeBondInfo>([](CFutureUnitFeeBondInfo& r) {
             r.m_strCategoryName = "cat";
         }), "cat", 0x9EBAC906207BBC09ULL},
        // The nested message information is key-less, so every message keys alike.
        {"message", make<CNewMessage>(), "", 7},
        {"message set", make<CNewMessage>([](CNewMessage& r) {
             r.m_ptrMsgInfo = boost::make_shared<CNewMessageInfo>();
             r.m_ptrMsgInfo->m_nTaskId = 4;
         }), "", 7},
        {"ipo lucky", make<CIPOLuckyStatics>(), "________", 0x2ED5018B3BD505FBULL},
        {"ipo lucky set", make<CIPOLuckyStatics>([](CIPOLuckyStatics& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SZ"; r.m_strInstrumentID = "002001";
         }), "2____7____8888____49____acc________SZ____002001", 0x7E913980FFBF4D86ULL},
        {"option cost", make<CFtOptionTradeCost>(), "________49", 0xA75A983DE6179ED2ULL},
        // The hedge flag hashes as an unsigned 32-bit number.
        {"option cost -1", make<CFtOptionTradeCost>([](CFtOptionTradeCost& r) {
             r.m_strExchangeID = "SHFE"; r.m_strInstrumentID = "cu2401"; r.m_nHedgeFlag = -1;
         }), "SHFE____cu2401____-1", 0x49DAEBEDA7E73FDCULL},
        {"product time", make<CProductTimeInfo>(), "____________", 0x720165AF493378E0ULL},
        {"product time set", make<CProductTimeInfo>([](CProductTimeInfo& r) {
             r.ExchangeID = "SHFE"; r.CategoryInfo = "metal"; r.ProductID = "cu";
             r.CodeSegment = "cu2401";
         }), "SHFE____metal____cu____cu2401", 0x91FF646917FCB043ULL},
    };
    // clang-format on
    testsupport::expectKeys(cases);
    for (const testsupport::KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The key text is appended after what the builder holds.
        bson::StringBuilder sb;
        sb << "x";
        c.rec->toStream(sb);
        EXPECT_EQ(std::string("x") + c.key, sb.str());
    }
}

TEST_F(Fixed, StaticKeyFunctions) {
    CAccountInfoPtr a = account();
    const std::string acc = "2____7____8888____49____acc____";
    EXPECT_EQ("019547____SH", CBondInfo::genKey("019547", "SH"));
    EXPECT_EQ(static_cast<long long>(0xC86C1904415B26C3ULL),
              CBondInfo::genHashKey("019547", "SH", 7));
    EXPECT_EQ("SH____019547____-2", CBondTradeInfo::genKey("SH", "019547", -2));
    EXPECT_EQ("3____D1____T2____B3", CFiccDealerInfo::genKey(3, "D1", "T2", "B3"));
    EXPECT_EQ(static_cast<long long>(0x7C9FDFE957743B79ULL),
              CFiccDealerInfo::genHashKey(-1, "D1", "", "", 7));
    EXPECT_EQ("SH____019547", CBondInterestPayInfo::genKey("SH", "019547"));
    EXPECT_EQ("-7", CUserDefaultAuth::genKey(-7));
    EXPECT_EQ(static_cast<long long>(0xE7A1FA0606FB68F7ULL), CUserDefaultAuth::genHashKey(-7, 7));
    EXPECT_EQ("-12", CFundRiskWarningInfo::genKey(-12));
    EXPECT_EQ("D____T____B____12____1", CDealerDetailNew::genKey("D", "T", "B", 12, true));
    EXPECT_EQ(acc + "____3____-1____R1", CExecOrderDetail::genKey(a, 3, -1, "R1"));
    EXPECT_EQ("____2147483647____2147483647____",
              CExecOrderDetail::genKey(CAccountInfoPtr(), INT_MAX, INT_MAX, ""));
    EXPECT_EQ(acc, CSingleStockHolderV1::genKey(a));
    EXPECT_EQ("", CSingleStockHolderV1::genKey(CAccountInfoPtr()));
    EXPECT_EQ(7, CSingleStockHolderV1::genHashKey(CAccountInfoPtr(), 7));
    EXPECT_EQ("____S2____6", CModifyOrderResp::genKey(CKvOrderTagPtr(), tag("S2", 6)));
    EXPECT_EQ(static_cast<long long>(0x603BC5C8BCC30464ULL),
              CModifyOrderResp::genHashKey(CKvOrderTagPtr(), CKvOrderTagPtr(), 7));
    EXPECT_EQ("", CModifyOrderReq::genKey(CKvOrderTagPtr()));
    EXPECT_EQ(7, CModifyOrderReq::genHashKey(CKvOrderTagPtr(), 7));
    EXPECT_EQ("", CNewMessage::genKey(boost::make_shared<CNewMessageInfo>()));
    EXPECT_EQ("________49", CFtOptionTradeCost::genKey("", "", 49));
    EXPECT_EQ("SHFE____metal____cu____cu2401",
              CProductTimeInfo::genKey("SHFE", "metal", "cu", "cu2401"));
    // Key-less records of the family.
    EXPECT_EQ("", CFICCCreditDetail::genKey());
    EXPECT_EQ(7, CFICCCreditDetail::genHashKey(7));
    EXPECT_EQ(7, CNewMessageInfo().getHashKey(7, true));
    EXPECT_EQ(7, CPositionExternalData().getHashKey(7, false));
    EXPECT_EQ("", keyOf(CCommandConditionParam()));
}

// The deal-statistics queries group by this hash from seed 0: every number folds as its
// signed decimal text, also for the two unsigned enumerations of the key.
TEST_F(Fixed, DealStaticsHashFoldsNumbersWithTheirSign) {
    struct Case {
        const char* exchange;
        const char* instrument;
        int direction, offsetFlag, hedgeFlag, brokerType, productId;
        const char* key;
        unsigned long long hash;  // from seed 7
    };
    const Case cases[] = {
        {"", "", 48, -1, 49, 1, -1, "________48____-1____49____1____-1", 0x9AEE3A0015CC921FULL},
        {"SH", "600000", 49, 0, -1, -1, 5, "SH____600000____49____0____-1____-1____5",
         0x4720E79EA5AF2E64ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.key,
                  CStockDealStatics::genKey(c.exchange, c.instrument, c.direction, c.offsetFlag,
                                            c.hedgeFlag, c.brokerType, c.productId));
        EXPECT_EQ(static_cast<long long>(c.hash),
                  CStockDealStatics::genHashKey(c.exchange, c.instrument, c.direction, c.offsetFlag,
                                                c.hedgeFlag, c.brokerType, c.productId, 7));
    }
    // The queries hash from seed 0: over "-1", never over "4294967295".
    const std::string signedText = "SH____600000____49____0____-1____-1____5";
    const std::string unsignedText = "SH____600000____49____0____4294967295____4294967295____5";
    long long h = CStockDealStatics::genHashKey("SH", "600000", 49, 0, -1, -1, 5, 0);
    EXPECT_EQ(static_cast<long long>(crc64(0, signedText.data(), signedText.size())), h);
    EXPECT_NE(static_cast<long long>(crc64(0, unsignedText.data(), unsignedText.size())), h);
}

// Static key functions of the repurchase/dispatch/statistics records, with values the key
// tables give; hashes computed apart from this code.
TEST_F(Fixed, KeyTablesOfOtherRecords) {
    EXPECT_EQ("____________", CLMTOrderParam::genKey("", "", "", ""));
    EXPECT_EQ(static_cast<long long>(0x004E9876D7461B53ULL),
              CLMTOrderParam::genHashKey("", "", "", "", 0));
    EXPECT_EQ("____", CSettlementInfo::genKey("", ""));
    EXPECT_EQ(static_cast<long long>(0xBB76B617F01598CBULL),
              CSettlementInfo::genHashKey("", "", 0));
    EXPECT_EQ("3____R1____1____0", COrderCommandAutoDispatchRule::genKey(3, "R1", true, false));
    EXPECT_EQ(static_cast<long long>(0xC2A9A6359195FE41ULL),
              COrderCommandAutoDispatchRule::genHashKey(3, "R1", true, false, 7));
    EXPECT_EQ("-3____R1____0____1", COrderCommandAutoDispatchRule::genKey(-3, "R1", false, true));
    EXPECT_EQ(static_cast<long long>(0x5A39D2BE240478D5ULL),
              COrderCommandAutoDispatchRule::genHashKey(-3, "R1", false, true, 7));
    EXPECT_EQ("-7", COtherRightRestrictedContent::genKey(-7));
    EXPECT_EQ(static_cast<long long>(0xE7A1FA0606FB68F7ULL),
              COtherRightRestrictedContent::genHashKey(-7, 7));
    EXPECT_EQ("12____20240105", CProductStatics::genKey(12, 20240105));
    EXPECT_EQ(static_cast<long long>(0xEF79B0F699B452A2ULL),
              CProductStatics::genHashKey(12, 20240105, 7));
    EXPECT_EQ("2147483647____2147483647", CProductStatics::genKey(INT_MAX, INT_MAX));
    EXPECT_EQ("SH____600000____-1____20241231____20240105",
              COtherRightRestrictedCodeDetail::genKey("SH", "600000", -1, "20241231", "20240105"));
    EXPECT_EQ(
        static_cast<long long>(0x9AEB40B6A7B2D773ULL),
        COtherRightRestrictedCodeDetail::genHashKey("SH", "600000", -1, "20241231", "20240105", 7));
    // Doubles: "%g" in the text, truncated toward zero in the hash (DBL_MAX as the most
    // negative 64-bit number).
    EXPECT_EQ("0____0____0.5____12.75____0____1____2____-3.9",
              CHedgeStrategyData::genKey(0, 0, 0.5, 12.75, 0, true, 2, -3.9));
    EXPECT_EQ(static_cast<long long>(0x6F917530089F83C4ULL),
              CHedgeStrategyData::genHashKey(0, 0, 0.5, 12.75, 0, true, 2, -3.9, 7));
    EXPECT_EQ("0____0____1e+06____1.79769e+308____0____0____0____0",
              CHedgeStrategyData::genKey(0, 0, 1000000.0, DBL_MAX, 0, false, 0, 0.0));
    EXPECT_EQ(static_cast<long long>(0x36F29ED9784B74EBULL),
              CHedgeStrategyData::genHashKey(0, 0, 1000000.0, DBL_MAX, 0, false, 0, 0.0, 7));
}

TEST_F(Fixed, LogTexts) {
    struct Case {
        const char* what;
        IDataPtr rec;
        const char* log;
    };
    // clang-format off
    const Case cases[] = {
        {"deal statics", make<CStockDealStatics>(), "m_dTradeAmountRMB:1.79769e+308,m_dCloseProfit:0,"},
        {"deal statics set", make<CStockDealStatics>([](CStockDealStatics& r) {
             r.m_dTradeAmountRMB = 1234.5; r.m_dCloseProfit = -0.25; r.m_dTradeAmount = 3;
         }), "m_dTradeAmountRMB:1234.5,m_dCloseProfit:-0.25,"},
        {"holder", make<CSingleStockHolderV1>(), "m_strExchangeID:,"},
        {"holder set", make<CSingleStockHolderV1>([](CSingleStockHolderV1& r) {
             r.m_strExchangeID = "SH"; r.m_accountInfo = account();
         }), "m_strExchangeID:SH,"},
        {"user default auth", make<CUserDefaultAuth>(),
         "m_nRoleId:0,m_nOrderNum:10,m_nOrderSocketNum:10,m_nProgramApi:1,m_nIsTradingApi:1,"
         "m_bUseApiDirect:1,m_nProxy:1,m_nMobileEnable:1,m_nModelfunction:1,m_nDbfOrder:1,"},
        {"user default auth set", make<CUserDefaultAuth>([](CUserDefaultAuth& r) {
             r.m_nRoleId = -3; r.m_bUseApiDirect = false; r.m_nDbfOrder = 0;
         }), "m_nRoleId:-3,m_nOrderNum:10,m_nOrderSocketNum:10,m_nProgramApi:1,m_nIsTradingApi:1,"
             "m_bUseApiDirect:0,m_nProxy:1,m_nMobileEnable:1,m_nModelfunction:1,m_nDbfOrder:0,"},
        {"exec order", make<CExecOrderDetail>(),
         "m_strExchangeID:,m_strInstrumentID:,m_nOffsetFlag:-1,m_nHedgeFlag:49,m_nActionType:0,"
         "m_nVolume:2147483647,m_nPosiDirection:49,m_nCloseFlag:0,m_nOrderSubmitStatus:48,"
         "m_nExecResult:110,m_strStatusMsg:,"},
        {"exec order set", make<CExecOrderDetail>([](CExecOrderDetail& r) {
             r.m_accountInfo = account(); r.m_strExchangeID = "SHFE"; r.m_strInstrumentID = "cu";
             r.m_nVolume = 3; r.m_strStatusMsg = "ok"; r.m_nSessionID = 9; r.m_strExchangeName = "x";
         }), "m_nBrokerType:2,m_nPlatformID:7,m_strBrokerID:8888,m_strAccountID:acc,"
             "m_strExchangeID:SHFE,m_strInstrumentID:cu,m_nOffsetFlag:-1,m_nHedgeFlag:49,"
             "m_nActionType:0,m_nVolume:3,m_nPosiDirection:49,m_nCloseFlag:0,"
             "m_nOrderSubmitStatus:48,m_nExecResult:110,m_strStatusMsg:ok,"},
        {"message info", make<CNewMessageInfo>(),
         "m_nCommandGroupId:2147483647,m_nTaskId:2147483647,m_nTaskGroupID:2147483647,"},
        {"message info set", make<CNewMessageInfo>([](CNewMessageInfo& r) {
             r.m_nCommandGroupId = 1; r.m_nTaskId = -2; r.m_nTaskGroupID = 3; r.m_nCommandID = 99;
         }), "m_nCommandGroupId:1,m_nTaskId:-2,m_nTaskGroupID:3,"},
        {"auto dispatch", make<CAutoDispatchSetting>(),
         "m_nToStockLastTrader:1,m_nWorkloadWeightedAverage:1,"},
        {"auto dispatch set", make<CAutoDispatchSetting>([](CAutoDispatchSetting& r) {
             r.m_nToStockLastTrader = 0; r.m_nWorkloadWeightedAverage = 5;
         }), "m_nToStockLastTrader:0,m_nWorkloadWeightedAverage:5,"},
        // Records without a log text.
        {"bond info", make<CBondInfo>(), ""},
        {"message", make<CNewMessage>([](CNewMessage& r) {
             r.m_ptrMsgInfo = boost::make_shared<CNewMessageInfo>();
         }), ""},
        {"dealer new", make<CDealerDetailNew>(), ""},
        {"risk warning", make<CFundRiskWarningInfo>(), ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.log, logOf(*c.rec));
    }
}

// Constructor values that differ from the kind's unset value, read back from the record
// that the registry creates by type id and writes by member name.
TEST_F(Fixed, ConstructorValuesOfRegisteredRecords) {
    struct Case {
        int typeId;
        const char* member;
        // The expected element as JSON, its BSON type included; "L<n>" is the int64 n.
        const char* json;
    };
    // clang-format off
    const Case cases[] = {
        {16336, "m_nDirection", "48"}, {16336, "m_nOffsetFlag", "-1"}, {16336, "m_nHedgeFlag", "49"},
        {16336, "m_nBrokerType", "1"}, {16336, "m_nProductID", "-1"}, {16336, "m_dComssion", "0.0"},
        {16336, "m_dTradeAmountRMB", "1.7976931348623157e308"}, {16336, "m_nCloseTodayVolume", "0"},
        {16390, "m_eEntrustPropInt", "-1"}, {16390, "m_nDirection", "48"},
        {16390, "m_eTraderMainType", "49"}, {16390, "m_eBidDealWay", "49"},
        {16390, "m_strBizCancelStatus", "48"}, {16390, "m_eAnonymousFlag", "0"},
        {885, "m_nType", "0"}, {885, "m_nPaymentDuedate", "2147483647"},
        {16380, "m_nVolume", "L0"}, {16380, "m_dRealQuota", "0.0"},
        {16375, "m_eDurationType", "1"}, {16375, "m_ePriceType", "50"}, {16375, "m_dMetalRate", "1.0"},
        {16378, "m_eStatus", "-1"}, {16378, "m_bMonitoringOnServer", "true"},
        {16378, "m_nFlag", "L0"}, {16378, "m_nVersion", "0"},
        {8866, "m_nId", "0"}, {8866, "m_eRiskSource", "1"}, {8866, "m_nCategoryId", "-1"},
        {8866, "m_eDisplayMode", "1"},
        {16394, "m_dIMMaxQuota", "0.2"},
        {16400, "m_bPledgeStock", "true"}, {16400, "m_bTargetCustomerName", "true"},
        {16400, "m_bAccountId", "false"},
        {16411, "m_eBodyType", "49"}, {16404, "m_nTime", "L9223372036854775807"},
        {16402, "m_ndeliveryMonthTradeUnit", "0"}, {16403, "m_dT1SellWaitSum", "0.0"},
        {16415, "m_nEnableBlancePosition", "1"}, {16415, "m_nSingleMaxOrderVolume", "0"},
        {16418, "m_nOrderNum", "10"}, {16418, "m_bUseApiDirect", "true"}, {16418, "m_nDbfOrder", "1"},
        {16419, "m_eBodyType", "49"}, {16419, "m_bLocalDealer", "false"},
        {16420, "m_nExecResult", "110"}, {16420, "m_nOrderSubmitStatus", "48"},
        {16423, "m_eModifyType", "-1"}, {16423, "m_ePriceType", "14"},
        {16429, "m_nTaskQueueId", "L-1"}, {16429, "m_nSecond", "0"},
        {16431, "m_dLastNetPrice", "0.0"}, {16434, "m_dBondBearFeeRatio", "0.0"},
        {16434, "m_nType", "2147483647"},
        {16438, "m_dLuckyAmount", "0.0"}, {16440, "m_nHedgeFlag", "49"},
        {16441, "m_dCashInOutCheckPercent", "0.01"}, {16441, "m_dCashInOutCheckValue", "100000.0"},
        {16446, "m_nToStockLastTrader", "1"},
        {16447, "m_dCommissionRatio", "1.0"}, {16447, "m_dMarginRatio", "0.0"},
        {16450, "m_nTotalSellDealVolume", "L0"}, {16450, "m_dExternalProfitRate", "0.0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typeId) + " " + c.member);
        IDataPtr rec = TypeManager::instance()->create(c.typeId);
        ASSERT_TRUE(rec);
        bson::BSONObjBuilder b;
        rec->appendElements(b);
        bson::BSONObj doc = b.obj();
        bson::BSONObj want;
        if (c.json[0] == 'L') {
            bson::BSONObjBuilder w;
            w.append("v", std::stoll(c.json + 1));
            want = w.obj();
        } else {
            want = bson::fromjson(std::string("{v: ") + c.json + "}");
        }
        bson::BSONElement got = doc.getField(c.member);
        ASSERT_FALSE(got.eoo());
        EXPECT_EQ(want.firstElement().type(), got.type());
        EXPECT_EQ(0, got.woCompare(want.firstElement(), false)) << got.toString();
    }
    // A kind-7 enumeration member, held as the enumeration itself.
    EXPECT_EQ(48, static_cast<int>(CFutureExtraInfo().m_eOptSelfCloseFlag));
}

// The two bond valuation answers carry the same two fields under their own ids; the
// message collector is named only by the module's order and has no fields.
TEST_F(Fixed, RegisteredFieldLists) {
    struct Case {
        int typeId;
        int fieldId;
        const char* member;
    };
    const Case cases[] = {
        {16443, 1644301, "success"},
        {16443, 1644302, "value"},
        {16444, 1644401, "success"},
        {16444, 1644402, "value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldId);
        IDataPtr rec = TypeManager::instance()->create(c.typeId);
        ASSERT_TRUE(rec);
        EXPECT_EQ(2u, rec->getFieldDes().size());
        FieldDes* fd = rec->getFieldDes(c.fieldId);
        ASSERT_NE(nullptr, fd);
    }
    IDataPtr collector = TypeManager::instance()->create(16414);
    ASSERT_TRUE(collector);
    EXPECT_TRUE(collector->getFieldDes().empty());
    EXPECT_EQ("", collector->getKey());
}

}  // namespace
