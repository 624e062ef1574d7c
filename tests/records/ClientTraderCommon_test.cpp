// Client-trader records: registration, the futures details that extend the core
// details, the user information of the login, key texts and hash keys of the
// keyed records, and defaults that are not the unset markers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;
using testsupport::make;

class ClientTraderCommon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_Structs();
        regist_CoreStructs();
        regist_ClientTraderCommon();
        regist_RiskControlBase();
        regist_RiskControlCommon();
    }
};

// Key text "2____7____8888____49____acc____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "8888", 49, "acc");
}

std::vector<int> fieldIds(const StructDes& d) {
    std::vector<int> ids;
    for (const FieldDes* f : d.fields) {
        ids.push_back(f->fieldId);
    }
    return ids;
}

TEST_F(ClientTraderCommon, RegistersEveryRecordOnce) {
    EXPECT_EQ(0, regist_ClientTraderCommon());
    TypeManager* tm = TypeManager::instance();
    for (int id : {7101, 7115, 7121, 7123, 7142, 7145, 7146}) {
        SCOPED_TRACE(id);
        ASSERT_NE(nullptr, tm->getStructDes(id));
        EXPECT_TRUE(tm->create(id));
    }
    EXPECT_EQ(nullptr, tm->getStructDes(7143));
    EXPECT_EQ(nullptr, tm->getStructDes(7144));
}

// Each futures detail lists its own fields first, then every field of its base
// in the base's order.
TEST_F(ClientTraderCommon, FuturesDetailsListTheirBaseFieldsAfterTheirOwn) {
    struct Case {
        const StructDes& derived;
        const StructDes& base;
        int baseId;
        size_t own;
        int firstOwn;
    };
    const Case cases[] = {
        {CFtOrderDetail::s_desc, COrderDetail::s_desc, 542, 34, 710101},
        {CFtAccountDetail::s_desc, CAccountDetail::s_desc, 543, 11, 710201},
        {CFtDealDetail::s_desc, CDealDetail::s_desc, 544, 15, 710301},
        {CFtPositionDetail::s_desc, CPositionDetail::s_desc, 545, 10, 710401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseId);
        EXPECT_EQ(c.baseId, c.derived.baseId);
        std::vector<int> ids = fieldIds(c.derived);
        std::vector<int> base = fieldIds(c.base);
        ASSERT_FALSE(base.empty());
        ASSERT_EQ(c.own + base.size(), ids.size());
        for (size_t i = 0; i < c.own; ++i) {
            EXPECT_EQ(c.firstOwn + static_cast<int>(i), ids[i]);
        }
        EXPECT_EQ(base, std::vector<int>(ids.begin() + c.own, ids.end()));
    }
}

// A decoded futures order detail carries the core order detail's members, and
// keys and hashes as a core order detail with the same key members.
TEST_F(ClientTraderCommon, DecodedFuturesOrderDetailCarriesItsBaseFields) {
    CFtOrderDetail src;
    src.m_accountInfo = account();
    src.m_strExchangeID = "SHFE";
    src.m_strInstrumentID = "cu2401";
    src.m_nSessionID = 11;
    src.m_nFrontID = 3;
    src.m_strOrderRef = "R1";
    src.m_strOrderLocalID = "L9";
    src.m_nTimeCondition = 4;
    bson::BSONObjBuilder b;
    src.appendElements(b);
    IDataPtr back = TypeManager::instance()->parse(b.obj());
    ASSERT_TRUE(back);
    ASSERT_EQ(7101, back->getStructDes()->typeId);
    const CFtOrderDetail& d = *boost::static_pointer_cast<CFtOrderDetail>(back);
    EXPECT_EQ("SHFE", d.m_strExchangeID);
    EXPECT_EQ("cu2401", d.m_strInstrumentID);
    EXPECT_EQ(11, d.m_nSessionID);
    EXPECT_EQ(3, d.m_nFrontID);
    EXPECT_EQ("R1", d.m_strOrderRef);
    ASSERT_TRUE(d.m_accountInfo);
    EXPECT_EQ("acc", d.m_accountInfo->m_strAccountID);
    EXPECT_EQ("L9", d.m_strOrderLocalID);
    EXPECT_EQ(4, d.m_nTimeCondition);

    COrderDetail core;
    core.m_accountInfo = src.m_accountInfo;
    core.m_nSessionID = 11;
    core.m_nFrontID = 3;
    core.m_strOrderRef = "R1";
    EXPECT_EQ(keyOf(core), keyOf(d));
    EXPECT_EQ(core.getHashKey(7, true), d.getHashKey(7, true));
    EXPECT_EQ("", CFtOrderDetail::genKey());
    EXPECT_EQ(7, CFtOrderDetail::genHashKey(7));
}

TEST_F(ClientTraderCommon, FuturesAccountDetailWithoutAccountHashesToTheSeed) {
    CFtAccountDetail d;
    EXPECT_EQ(7, d.getHashKey(7, true));
    d.m_accountInfo = account();
    EXPECT_EQ(static_cast<long long>(0xDA7658072DD03983ULL), d.getHashKey(7, false));
}

// The user information of the login: a decoded answer holds the user, the
// accounts and the account configurations.
TEST_F(ClientTraderCommon, DecodesTheUserInformationOfTheLogin) {
    CGetUserInfoResp src;
    CUserInfoPtr user = boost::make_shared<CUserInfo>();
    user->m_nId = 42;
    user->m_strUserName = "trader1";
    user->m_eKvUserType = 300;
    src.m_userInfo = user;
    src.m_accounts.push_back(account());
    src.m_accountConfig.resize(2);
    src.m_nOrderServerNum = 5;
    bson::BSONObjBuilder b;
    src.appendElements(b);
    IDataPtr back = TypeManager::instance()->parse(b.obj());
    ASSERT_TRUE(back);
    ASSERT_EQ(7115, back->getStructDes()->typeId);
    const CGetUserInfoResp& r = *boost::static_pointer_cast<CGetUserInfoResp>(back);
    ASSERT_TRUE(r.m_userInfo);
    const CUserInfo& u = *boost::static_pointer_cast<CUserInfo>(r.m_userInfo);
    EXPECT_EQ(42, u.m_nId);
    EXPECT_EQ("trader1", u.m_strUserName);
    EXPECT_EQ(300, static_cast<int>(u.m_eKvUserType));
    ASSERT_EQ(1u, r.m_accounts.size());
    EXPECT_EQ("2____7____8888____49____acc____", keyOf(*r.m_accounts[0]));
    EXPECT_EQ(2u, r.m_accountConfig.size());
    EXPECT_EQ(5, r.m_nOrderServerNum);
    EXPECT_EQ(0, r.m_nOrderServerNumSocket);
}

// Hash keys from the start value 7, worked out independently (CRC-64 over the
// key text).
TEST_F(ClientTraderCommon, KeyTextsAndHashKeys) {
    // clang-format off
    const testsupport::KeyCase cases[] = {
        {"broker", make<CBrokerInfo>([](CBrokerInfo& r) {
             r.m_nPlatformId = 2; r.m_strBrokerId = "8888"; }), "2____8888", 0x9FDABE3B10225A9CULL},
        {"broker trade times", make<CBrokerTradeTimeInfo>([](CBrokerTradeTimeInfo& r) {
             r.m_nPlatformId = 2; r.m_strBrokerId = "8888"; }), "2____8888", 0x9FDABE3B10225A9CULL},
        {"time range", make<CBrokerTradeTimeInfoRange>([](CBrokerTradeTimeInfoRange& r) {
             r.from = "09:00"; r.to = "11:30"; }), "09:00____11:30", 0x11388E10D99E8E28ULL},
        {"user", make<CUserInfo>([](CUserInfo& r) { r.m_nId = 42; }), "42", 0xD9897DF88574C02FULL},
        {"trade date", make<CMarketTradeDateInfo>([](CMarketTradeDateInfo& r) {
             r.id = "d"; r.value = -3; }), "d____-3", 0x88E68F03F9FFB69EULL},
        {"single asset rule", make<CAssetsRCSingleMsg>([](CAssetsRCSingleMsg& r) {
             r.m_productId = 12; r.m_assetsRcId = -3; }), "12____-3", 0xBCB10756F3453117ULL},
        {"single asset rule default", make<CAssetsRCSingleMsg>(), "2147483647____2147483647",
         0x4EB4FA383D13386BULL},
        {"conditional category", make<CConditionalCategory>([](CConditionalCategory& r) {
             r.m_nId = 7; r.m_nType = 1; r.m_nBaseCategoryId = 3; r.m_nIndexId = 12;
             r.m_valueRange.m_min = 5; }), "7____1____3____12____", 0x4E9682049AC29A2EULL},
        {"remaining trades", make<CTradeRemainResp>([](CTradeRemainResp& r) {
             r.m_nCommandId = 1; r.m_nGroupId = 2; r.m_nTaskId = 3; r.m_strAccount = "acc";
             r.m_strMarket = "SH"; r.m_strCode = "600000"; r.m_strProduct = "not a key"; }),
         "1____2____3____acc____SH____600000____-1", 0x3C47470C21561A56ULL},
        {"risk test", make<CRiskTestInfo>(), "-1", 0xD229FEE5FED1CC8AULL},
        {"order statistics without account", make<CAccountOrderStaticsData>([](CAccountOrderStaticsData& r) {
             r.m_strMarket = "SH"; r.m_strCode = "600000"; }), "____SH____600000", 0xA53C2CEAD59417A4ULL},
        {"order statistics", make<CAccountOrderStaticsData>([](CAccountOrderStaticsData& r) {
             r.m_accountInfo = account(); r.m_strMarket = "SH"; r.m_strCode = "600000"; }),
         "2____7____8888____49____acc________SH____600000", 0x2BD2C9B92F3276CCULL},
        {"order test", make<COrderTestInfo>([](COrderTestInfo& r) {
             r.m_nID = 5; r.m_strOrderID = "ord"; }), "5____ord", 0xACA76CAF0181A862ULL},
        {"bond tender", make<CBondTenderTestInfo>([](CBondTenderTestInfo& r) {
             r.m_strBondCode = "BOND1"; }), "BOND1", 0x40D2FDC74375C904ULL},
        {"key-less answer", make<CGetUserInfoResp>(), "", 7},
        {"key-less rule set", make<CAccountGroupRCRule>(), "", 7},
        {"key-less bank account", make<CFtBankAccount>(), "", 7},
    };
    // clang-format on
    testsupport::expectKeys(cases);
    EXPECT_EQ("12____-3", CAssetsRCSingleMsg::genKey(12, -3));
    EXPECT_EQ(static_cast<long long>(0xBCB10756F3453117ULL),
              CAssetsRCSingleMsg::genHashKey(12, -3, 7));
}

TEST_F(ClientTraderCommon, DefaultsThatAreNotTheUnsetMarkers) {
    CUserInfo u;
    EXPECT_EQ(-1, static_cast<int>(u.m_eKvUserType));
    EXPECT_EQ(1, static_cast<int>(u.m_ePortfolioType));
    EXPECT_EQ(0, static_cast<int>(u.m_eExternUserType));
    EXPECT_EQ(1, static_cast<int>(u.m_ePfTradeTypeSet));
    EXPECT_EQ(0, u.m_nOrderServiceNumSocket);
    EXPECT_EQ(0, u.m_nScanInterval);
    EXPECT_EQ(INT_MAX, u.m_nId);

    CProductGroupRCConfig g;
    EXPECT_EQ(60, g.m_Rule.m_stopLossPollingInterval);
    EXPECT_TRUE(g.m_Rule.m_bDefaultEnableSell);
    EXPECT_EQ(-1, g.m_Rule.m_operationPollingInterval);

    CFundAssetsInfo f;
    EXPECT_EQ(0.0, f.m_dCash);
    EXPECT_EQ(DBL_MAX, f.m_dShare);

    CTradeRemainReq q;
    EXPECT_EQ(1, static_cast<int>(q.m_eReqType));
    EXPECT_EQ(-1, q.m_nCommandId);

    CAccountOrderStaticsData s;
    EXPECT_EQ(0, s.m_nTradedVolume);
    EXPECT_EQ(0.0, s.m_dOrderedMoney);

    CAccountSettlementInfo st;
    EXPECT_EQ(0.0, st.m_dDeposit);
    EXPECT_EQ(DBL_MAX, st.m_dBalance);

    CTaskOrderParam t;
    EXPECT_EQ(-1, static_cast<int>(t.positionType));

    CConditionalCategory c;
    EXPECT_EQ(0LL, c.m_nIssueId);
    EXPECT_EQ(1.0, CAssetsRCSingleMsg().m_dMutiple);
}

}  // namespace
