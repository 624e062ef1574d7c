// Risk-control rule module: registration, key texts and hash keys (enumeration parts
// hashed through their underlying type), defaults that are not the unset markers, records
// derived from the compliance base, and the account configuration that the login's
// user-information answer carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_RiskControlCommon.h"
#include "support/RecordTestSupport.h"
#include "utils/commonFunc.h"

namespace {

using namespace qzservice;
using testsupport::crcOf;
using testsupport::keyOf;

CAccountInfoPtr account() {
    return testsupport::accountKey(2, 1, "b", 0, "acc");
}

template <class T>
boost::shared_ptr<T> make() {
    return boost::make_shared<T>();
}

TEST(RiskControlCommon, ModuleRegistersEveryRecordOnce) {
    testsupport::registerAllRecordModules();
    int place = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp(kRecordModules[i].name, "regist_RiskControlCommon") == 0) {
            place = kRecordModules[i].place;
        }
    }
    EXPECT_EQ(6, place);
    EXPECT_EQ(0, regist_RiskControlCommon());

    TypeManager* tm = TypeManager::instance();
    struct Case {
        int typeId;
        const char* name;
        int baseId;
    };
    const Case cases[] = {
        {23401, "CStkBasicRC", -1},
        {7122, "CRatProofSetting", -1},
        {23413, "CFtConfigAccount", -1},
        {23425, "CStopLossRC", -1},
        {23499, "CENumericCompliance", 4741},
        {23533, "CIEFakeOrderItemConfig", 4741},
        {23573, "CExchangeAbnormalExtraSingleRC", 4741},
        {23589, "CProductNetAssetsVaRLimit", -1},
    };
    for (const Case& c : cases) {
        IDataPtr r = tm->create(c.typeId);
        ASSERT_TRUE(r) << c.typeId;
        EXPECT_EQ(c.name, r->getStructDes()->name);
        EXPECT_EQ(c.baseId, r->getStructDes()->baseId) << c.name;
    }
    EXPECT_FALSE(tm->create(23474));
    EXPECT_FALSE(tm->create(23497));

    try {
        tm->registerType(&CStopLossRC::s_desc, &fCreateInstance<CStopLossRC>);
        ADD_FAILURE() << "a second registration of 23425 was accepted";
    } catch (const std::string& e) {
        EXPECT_EQ("type duplicate", e);
    }
}

TEST(RiskControlCommon, CombinationDirectionLabelsAreEmpty) {
    testsupport::registerAllRecordModules();
    TypeManager* tm = TypeManager::instance();
    for (int v : {0, 1}) {
        EXPECT_EQ("", tm->getEnumItemName("qzservice::EFtCombProductDirection", v, 0));
        const std::string probe = "\x01probe";
        tm->setEnumItemName("qzservice::EFtCombProductDirection", v, 0, probe);
        EXPECT_EQ(probe, tm->getEnumItemName("qzservice::EFtCombProductDirection", v, 0))
            << "value " << v << " is not registered";
        tm->setEnumItemName("qzservice::EFtCombProductDirection", v, 0, "");
    }
}

// Expected hashes: CRC-64 (reflected Jones polynomial, no inversions) of the hashed text
// from the seed, computed apart from the library.
TEST(RiskControlCommon, KeyTextsAndHashKeys) {
    struct Case {
        const char* what;
        IDataPtr rec;
        long long seed;
        const char* key;
        unsigned long long hash;
    };
    boost::shared_ptr<CProductGroupStaticsData> group = make<CProductGroupStaticsData>();
    group->m_nId = -3;
    boost::shared_ptr<CFtCombProductPair> pairSigned = make<CFtCombProductPair>();
    pairSigned->m_strCode1 = "rb";
    pairSigned->m_strCode2 = "hc";
    pairSigned->m_eRestriction = static_cast<EFtCombProductDirection>(1);
    boost::shared_ptr<CFtCombProductPair> pairMinus = make<CFtCombProductPair>();
    pairMinus->m_strCode1 = "rb";
    pairMinus->m_strCode2 = "hc";
    pairMinus->m_eRestriction = static_cast<EFtCombProductDirection>(-1);
    boost::shared_ptr<CRCTypeKey> typeKey = make<CRCTypeKey>();
    typeKey->m_eRCType = static_cast<EKVRCStatusType>(-1);
    typeKey->m_strObjectId = "obj";
    typeKey->m_nRuleId = 12;
    boost::shared_ptr<CHistoryViolationRiskData> history = make<CHistoryViolationRiskData>();
    history->m_nLocalId = 12;
    history->m_eRCType = static_cast<EKVRCStatusType>(-1);
    boost::shared_ptr<CVlProductPosition> position = make<CVlProductPosition>();
    position->m_nProductID = 9;
    position->m_strExchangeID = "SHFE";
    position->m_strInstrumentID = "rb2405";
    position->m_strInstrumentName = "螺纹";
    position->m_nDirection = static_cast<EEntrustBS>(-1);
    boost::shared_ptr<CStkConfigAccount> stock = make<CStkConfigAccount>();
    stock->m_accountInfo = account();
    boost::shared_ptr<CFtDealAmountCount> deal = make<CFtDealAmountCount>();
    deal->m_accountInfo = account();
    deal->m_strProductID = "rb";
    deal->m_strTradeDate = "20240102";
    boost::shared_ptr<COptionTradePriceLimitRC> option = make<COptionTradePriceLimitRC>();
    option->m_strCategoryName = "cat";
    option->m_strRiskMarkInfo = "mark";
    boost::shared_ptr<CENumericCompliance> numeric = make<CENumericCompliance>();
    numeric->m_nId = 5;
    numeric->m_tag = "t";
    numeric->m_nAccountMaxOrderTimes = 100;  // own members are no key parts
    boost::shared_ptr<CIEFakeOrderItemConfig> fake = make<CIEFakeOrderItemConfig>();
    fake->m_nId = -7;
    boost::shared_ptr<CUserChangeSharesHoldingConfig> holding =
        make<CUserChangeSharesHoldingConfig>();
    holding->m_nUserId = 8;
    holding->m_strMarket = "SH";
    holding->m_strCode = "600000";
    holding->m_eChangeSharesHoldingType = static_cast<EKvChangeSharesHoldingType>(-1);
    holding->m_strStartDate = "20240101";
    holding->m_strEndDate = "20241231";

    // clang-format off
    const Case cases[] = {
        {"group id -3", group, 0, "-3", 0xE7EEAA722D3377DAULL},
        {"group default", make<CProductGroupStaticsData>(), 0, "2147483647", 0x96E7F5676D4CB313ULL},
        {"pair default", make<CFtCombProductPair>(), 0, "________0", 0x32DE0D11A2E49B5DULL},
        {"pair 1", pairSigned, 7, "rb____hc____1", 0x8210B47D9C460151ULL},
        // -1 in an enumeration without negative values hashes as 4294967295.
        {"pair -1", pairMinus, 7, "rb____hc____-1", 0x87EB5D87F05CFFFBULL},
        {"rc type key default", make<CRCTypeKey>(), 0, "-1____0________2147483647", 0x00430E6BEBEC0F09ULL},
        {"rc type key -1", typeKey, 3, "-1____-1____obj____12", 0xAFFE6119D0442A48ULL},
        {"history", history, 0, "12____-1", 0xC19E010DD044FA77ULL},
        // EEntrustBS has -1 among its values: signed.
        {"valuation position", position, 0, "9____SHFE____rb2405____螺纹____-1", 0x75FE6BBA02CB19AEULL},
        {"stock account", stock, 11, "2____1____b____0____acc____", 0xFE7DB2B8345ACCBBULL},
        {"stock account null", make<CStkConfigAccount>(), 11, "", 11},
        {"deal amount", deal, 0, "2____1____b____0____acc________rb____20240102", 0x8FA02FA6F592E455ULL},
        {"option price", option, 0, "cat____mark", 0x291A11C39EAA4BB8ULL},
        {"assets rc default", make<CAssetsRC>(), 0, "2147483647____2147483647", 0x95B5E5D40C87C683ULL},
        {"position limit", make<CFtPosLimit>(), 0, "0____2147483647", 0xE5BE469CCC4EAED2ULL},
        {"numeric compliance", numeric, 0, "5____t", 0x199567886F0DBD16ULL},
        {"numeric default", make<CENumericCompliance>(), 0, "2147483647____", 0x31F8C535FF2D1152ULL},
        {"fake item config", fake, 99, "-7____", 0x0DF1B85D44F4761BULL},
        {"holding -1", holding, 0, "8____SH____600000____-1____20240101____20241231", 0xD9E284406CDACD54ULL},
        {"stop loss", make<CStopLossRC>(), 42, "", 42},
        {"sub fund", make<CSubFundRCConfig>(), 5, "", 5},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash), c.rec->getHashKey(c.seed, false)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash), c.rec->getHashKey(c.seed, true)) << c.what;
    }
    EXPECT_EQ(crcOf(0, "8____SH____600000____4294967295____20240101____20241231"),
              static_cast<long long>(0xD9E284406CDACD54ULL));

    // The static key functions agree with the members' key.
    EXPECT_EQ("rb____hc____-1", CFtCombProductPair::genKey("rb", "hc", -1));
    EXPECT_EQ(static_cast<long long>(0x87EB5D87F05CFFFBULL),
              CFtCombProductPair::genHashKey("rb", "hc", -1, 7));
    EXPECT_EQ("2____1____b____0____acc____", CStkConfigAccount::genKey(account()));
    EXPECT_EQ(std::string(), CStopLossRC::genKey());
    EXPECT_EQ(9, CStopLossRC::genHashKey(9));

    // Nothing is cached: a changed key member shows at once.
    group->m_nId = 7;
    EXPECT_EQ(crcOf(0, "7"), group->getHashKey(0, false));
}

TEST(RiskControlCommon, DefaultsThatAreNotUnsetMarkers) {
    CStkConfigAccount stock;
    EXPECT_EQ(1, stock.m_nOnlyBlackLimitControl);
    EXPECT_EQ(0, stock.m_nNoLimit);
    EXPECT_EQ(2147483647, stock.m_pollingInterval);

    CProductGroupStaticsData group;
    EXPECT_EQ(1.0, group.m_dPreNet);
    EXPECT_EQ(0.0, group.m_dShare);
    EXPECT_EQ(DBL_MAX, group.m_dTotalNetValue);

    CSubFundRCConfig fund;
    EXPECT_EQ(60, fund.m_stopLossPollingInterval);
    EXPECT_EQ(-1, fund.m_operationPollingInterval);
    EXPECT_TRUE(fund.m_bDefaultEnableSell);
    EXPECT_TRUE(fund.m_netValueStoploss.m_bEnable);
    EXPECT_EQ(-1, fund.m_monthRetraceStopLoss.m_nTimeout);
    EXPECT_EQ(-1, fund.m_netValueStoploss.m_nTemplateId);
    EXPECT_EQ(0, fund.m_netValueStoploss.m_nUpdateTime);

    CBreakCountRCData breaks;
    EXPECT_EQ(-1, breaks.m_nBreakCount);

    CFtConfigAccount config;
    EXPECT_EQ(1, config.m_eAuthType);
    EXPECT_TRUE(config.m_bEnable);
    EXPECT_EQ(8, config.m_eTradeKind);
    EXPECT_EQ(-1, config.m_nPosCorrectInterval);
    EXPECT_EQ(-1, config.m_eMoneyRate);
    EXPECT_EQ(0.0, config.m_dFinMaxQuota);

    CUserChangeSharesHoldingConfig holding;
    EXPECT_TRUE(holding.m_bTradeEnable);
    EXPECT_EQ(0LL, holding.m_nBlockTotal);
    EXPECT_EQ(0.0, holding.m_dPriceHighLimit);
    EXPECT_EQ(2147483647, holding.m_eTraderWay);

    CFtOrderLimit orders;
    EXPECT_EQ(0, orders.m_nMinOpenNum);
    EXPECT_EQ(0.0, orders.m_dMaxMargin);

    CEParticipationCompliance participation;
    EXPECT_EQ(0, participation.m_eType);
    EXPECT_TRUE(participation.m_bEnable);  // from the compliance base
}

// A derived record lists its own fields, then the three fields of the compliance base.
TEST(RiskControlCommon, DerivedRecordsCarryTheBaseFields) {
    testsupport::registerAllRecordModules();
    for (int typeId : {23499, 23501, 23503, 23505, 23507, 23509, 23517, 23521, 23525, 23529, 23531,
                       23533, 23535, 23543, 23547, 23549, 23573}) {
        const StructDes* d = TypeManager::instance()->getStructDes(typeId);
        ASSERT_TRUE(d) << typeId;
        ASSERT_GE(d->fields.size(), 4u) << typeId;
        const size_t n = d->fields.size();
        EXPECT_EQ(typeId * 100 + 1, d->fields[0]->fieldId) << typeId;
        EXPECT_EQ(474101, d->fields[n - 3]->fieldId) << typeId;
        EXPECT_EQ(474102, d->fields[n - 2]->fieldId) << typeId;
        EXPECT_EQ(474103, d->fields[n - 1]->fieldId) << typeId;
        EXPECT_EQ(typeId * 100 + static_cast<int>(n) - 3, d->fields[n - 4]->fieldId) << typeId;
    }

    CENumericCompliance src;
    src.m_nId = 31;
    src.m_bEnable = false;
    src.m_tag = "sz";
    src.m_nAccountMaxOrderTimes = 500;
    for (int encoding = 1; encoding <= 3; ++encoding) {
        bson::BSONObjBuilder b;
        if (encoding == 1) {
            src.appendElements(b);
        } else if (encoding == 2) {
            src.appendElements_v2(b);
        } else {
            src.appendElements_v3(b, true, nullptr);
        }
        IDataPtr back = TypeManager::instance()->parse(b.obj());
        boost::shared_ptr<CENumericCompliance> r =
            boost::dynamic_pointer_cast<CENumericCompliance>(back);
        ASSERT_TRUE(r) << "encoding " << encoding;
        EXPECT_EQ(31, r->m_nId) << "encoding " << encoding;
        EXPECT_FALSE(r->m_bEnable) << "encoding " << encoding;
        EXPECT_EQ("sz", r->m_tag) << "encoding " << encoding;
        EXPECT_EQ(500, r->m_nAccountMaxOrderTimes) << "encoding " << encoding;
        EXPECT_EQ("31____sz", keyOf(*r));
    }
}

// The account configuration of the login's user-information answer, with its embedded
// risk-control configuration and records of the base module inside it.
TEST(RiskControlCommon, AccountConfigurationRoundTrip) {
    testsupport::registerAllRecordModules();
    CFtConfigAccount src;
    src.m_accountInfo = account();
    src.m_strIdcName = "idc";
    src.m_dInitMoney = 1000000.5;
    src.m_eTradeKind = 3;
    src.m_riskControl.m_accountInfo = src.m_accountInfo;
    src.m_riskControl.m_fakeOrderRiskConfig = boost::make_shared<CEFakeOrderRiskConfig>();
    src.m_riskControl.m_fakeOrderRiskConfig->m_nId = 4;
    src.m_riskControl.m_fakeOrderRiskConfig->m_tag = "x";
    COrderPriceLimitRule rule;
    rule.m_bEnable = false;
    src.m_riskControl.m_orderLimit.push_back(rule);
    CEmailRC mail;
    src.m_emailRCs.push_back(mail);

    for (int encoding = 1; encoding <= 3; ++encoding) {
        bson::BSONObjBuilder b;
        if (encoding == 1) {
            src.appendElements(b);
        } else if (encoding == 2) {
            src.appendElements_v2(b);
        } else {
            src.appendElements_v3(b, true, nullptr);
        }
        boost::shared_ptr<CFtConfigAccount> r =
            boost::dynamic_pointer_cast<CFtConfigAccount>(TypeManager::instance()->parse(b.obj()));
        ASSERT_TRUE(r) << "encoding " << encoding;
        EXPECT_EQ("2____1____b____0____acc____", keyOf(*r)) << "encoding " << encoding;
        EXPECT_EQ("idc", r->m_strIdcName);
        EXPECT_EQ(1000000.5, r->m_dInitMoney);
        EXPECT_EQ(3, r->m_eTradeKind);
        ASSERT_TRUE(r->m_riskControl.m_fakeOrderRiskConfig) << "encoding " << encoding;
        EXPECT_EQ("4____x", keyOf(*r->m_riskControl.m_fakeOrderRiskConfig));
        ASSERT_EQ(1u, r->m_riskControl.m_orderLimit.size());
        EXPECT_FALSE(r->m_riskControl.m_orderLimit[0].m_bEnable);
        EXPECT_EQ(1u, r->m_emailRCs.size());
        EXPECT_EQ(src.m_riskControl.m_participationRC.size(),
                  r->m_riskControl.m_participationRC.size());
    }

    // Copies share the records behind pointers and copy everything held by value.
    CFtConfigAccount copy(src);
    src.m_accountInfo->m_strAccountID = "changed";
    src.m_riskControl.m_orderLimit[0].m_bEnable = true;
    EXPECT_EQ("changed", copy.m_accountInfo->m_strAccountID);
    EXPECT_FALSE(copy.m_riskControl.m_orderLimit[0].m_bEnable);
}

// A registration that fails part-way leaves the module partly registered and says so on
// every later call. Run in a child process, since the registry keeps what it got.
void failPartWay() {
    static StructDes taken(23473, -1, "Taken", nullptr);
    TypeManager::instance()->registerType(&taken, &fCreateInstance<CStopLossRC>);
    bool threw = false;
    try {
        regist_RiskControlCommon();
    } catch (const std::string& e) {
        threw = e == "type duplicate";
    }
    bool partly = TypeManager::instance()->getStructDes(23472) == &CFtAmountsCompliance::s_desc &&
                  TypeManager::instance()->getStructDes(23473) == &taken &&
                  TypeManager::instance()->getStructDes(23481) == nullptr;
    std::exit(threw && partly && regist_RiskControlCommon() == -1 &&
                      regist_RiskControlCommon() == -1
                  ? 0
                  : 1);
}

TEST(RiskControlCommonDeathTest, FailedRegistrationIsNotReportedAsSuccess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(failPartWay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
