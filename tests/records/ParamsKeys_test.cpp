// Order-parameter, exercise, securities-account, permission and portfolio records: key
// texts and hash keys against values worked out by hand (CRC-64 chains computed apart
// from the code), the defaults that differ from the unset markers, the derived position
// statistic and a few registration details.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;

const FieldDes* fieldOf(int typeId, int fieldId) {
    const StructDes* d = TypeManager::instance()->getStructDes(typeId);
    if (d == nullptr) {
        return nullptr;
    }
    auto it = d->fieldsById.find(fieldId);
    return it == d->fieldsById.end() ? nullptr : it->second;
}

// Its key text is "2____1____BRK____3____A1____S".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 1, "BRK", 3, "A1", "S");
}

template <class R, class F>
IDataPtr make(F fill) {
    boost::shared_ptr<R> r(new R());
    fill(*r);
    return r;
}

template <class R>
IDataPtr fresh() {
    return IDataPtr(new R());
}

struct KeyCase {
    const char* name;
    std::function<IDataPtr()> build;
    std::string text;
    long long hash0;
    long long hash7;
};

// clang-format off
const KeyCase kKeys[] = {
    {"ibank order param, new", fresh<CIBankCodeOrderParam>, "____________-1",
     -3120885971569149101LL, 9030723350947128215LL},
    {"ibank order param, account",
     [] { return make<CIBankCodeOrderParam>([](CIBankCodeOrderParam& r) {
          r.m_accountInfo = account(); r.m_strTrader = "T1"; r.m_strBondCode = "110001";
          r.m_eOperationType = 3; r.m_strBondName = "not a key part"; }); },
     "2____1____BRK____3____A1____S____T1____110001____3", 776685828280562317LL, -2274890767581827959LL},
    {"pledged bond, new", fresh<CIBankPledgeBondInfo>, "________", -8753306754401839065LL, 3374605193299953147LL},
    {"pledged bond",
     [] { return make<CIBankPledgeBondInfo>([](CIBankPledgeBondInfo& r) {
          r.m_strPledgeBondCode = "220205"; r.m_strPledgeTradeID = "D1"; r.m_strPledgeTradingDay = "20240102"; }); },
     "220205____D1____20240102", 8818843255709824156LL, -6817380166919386508LL},
    {"command detail, new", fresh<COrderCommandDetail>, "2147483647", -7572814423836019949LL, -6500873781728061750LL},
    {"command detail -5",
     [] { return make<COrderCommandDetail>([](COrderCommandDetail& r) { r.m_nID = -5; }); },
     "-5", -3285746936751467609LL, 1301852100066572805LL},
    {"code relation",
     [] { return make<CCodeRelation>([](CCodeRelation& r) {
          r.m_strExchangeID = "SH"; r.m_strPledgeCodeID = "204001"; r.m_strBondCodeID = "x"; }); },
     "SH____204001", 6278215563131507333LL, 2697460545627173174LL},
    {"category group, new", fresh<CGroupCategorySubInfo>, "1", -161723297007453702LL, -5579672212515318530LL},
    {"category group 0",
     [] { return make<CGroupCategorySubInfo>([](CGroupCategorySubInfo& r) { r.m_nId = 0; }); },
     "0", -8711930575662698365LL, -4014548506208526969LL},
    // The text keeps the sign; the hash reads the category as unsigned: "4294967294".
    {"category group -2",
     [] { return make<CGroupCategorySubInfo>([](CGroupCategorySubInfo& r) {
          r.m_nId = -2; r.m_vCatalogIDs = {1, 2}; }); },
     "-2", 276553318750859723LL, 3528912382034695186LL},
    {"user config, new", fresh<CUserConfig>, "0________0", 8795709225092501081LL, 5277961658994371456LL},
    {"user config -5",
     [] { return make<CUserConfig>([](CUserConfig& r) {
          r.m_nId = -5; r.m_strUser = "u1"; r.m_nMetaId = 3; r.m_strContent = "c"; }); },
     "-5____u1____3", -847881908506546123LL, 7607981810151401451LL},
    {"product other rights -42",
     [] { return make<CProductOtherRights>([](CProductOtherRights& r) { r.m_nProductId = -42; }); },
     "-42", -2630382581758468232LL, 4734122692809511572LL},
    {"product other rights, new", fresh<CProductOtherRights>, "2147483647", -7572814423836019949LL, -6500873781728061750LL},
    {"pledge expiry, new", fresh<CPledgeExpireRemind>, "____________", 22122684368690003LL, 8214958998822287584LL},
    {"stop loss setting",
     [] { return make<CPositionStopLossAndProfit>([](CPositionStopLossAndProfit& r) {
          r.m_strPositionKey = "PK"; r.m_strAccountKey = "other"; }); },
     "PK", -3026547864853415677LL, 1551560196100739233LL},
    {"block trade item, new", fresh<CBlockTradeDataItem>, "____2147483647", -449720254007551472LL, 5774094640954032852LL},
    {"risk message",
     [] { return make<CRcMsgPersistence>([](CRcMsgPersistence& r) { r.m_strPrikey = "P"; r.m_strTime = "T"; }); },
     "P____T", 2818639614419355686LL, -2630973193445009828LL},
    {"suspension fair value",
     [] { return make<CSuspensionFairValue>([](CSuspensionFairValue& r) {
          r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000"; }); },
     "SH____600000", -4949443923318568481LL, -3954170230920123796LL},
    {"frozen data, new", fresh<CAccountRCFrozenData>, "____0____", 1617828353112509262LL, 5338245741626475570LL},
    {"frozen data, account",
     [] { return make<CAccountRCFrozenData>([](CAccountRCFrozenData& r) {
          r.m_account = account(); r.m_nFrozenType = 2; r.m_strPosKey = "PK"; }); },
     "2____1____BRK____3____A1____S____2____PK", 5206279878365644097LL, 182177877189080578LL},
    {"exercise query",
     [] { return make<CQueryExerciseDetailReq>([](CQueryExerciseDetailReq& r) {
          r.market = "SH"; r.code = "10000001"; r.undlCode = "510050"; r.account = account(); }); },
     "SH____10000001____510050", -8412439928112357808LL, 5782654464093069496LL},
    {"exercise detail, no account",
     [] { return make<CExerciseDetail>([](CExerciseDetail& r) {
          r.m_market = "SH"; r.m_marketName = "上海"; r.m_code = "C"; r.m_undlCode = "U"; r.m_positionStr = "POS"; }); },
     "____SH____上海____C____U____POS", -4390320700856022160LL, 4533475641182440953LL},
    {"exercise detail, account",
     [] { return make<CExerciseDetail>([](CExerciseDetail& r) {
          r.m_accountInfo = account(); r.m_market = "SH"; r.m_marketName = "上海"; r.m_code = "C";
          r.m_undlCode = "U"; r.m_positionStr = "POS"; }); },
     "2____1____BRK____3____A1____S____SH____上海____C____U____POS", 5465752401428957878LL, 909637602024898181LL},
    // The trading API files securities accounts under this seed-0 number.
    {"securities account",
     [] { return make<CSecuAccount>([](CSecuAccount& r) {
          r.m_market = "SH"; r.m_secuAccount = "A123456789"; r.m_accountInfo = account(); r.m_mainFlag = 49; }); },
     "SH____A123456789", -5770613247197151845LL, -828981158131191159LL},
    {"securities account, empty", fresh<CSecuAccount>, "____", -4938559727436719925LL, 6934353517218038884LL},
    {"transfer position, no account",
     [] { return make<SmtTransferPosition>([](SmtTransferPosition& r) {
          r.m_strBrokerName = "B"; r.m_strExchangeID = "SZ"; r.m_strStockCode = "000001"; r.m_strAccountID = "x"; }); },
     "____B____SZ____000001", 7251768434616624364LL, 6772733985038472358LL},
    {"IPO detail, new", fresh<CIPOLukyDetail>, "____", -4938559727436719925LL, 6934353517218038884LL},
    {"repurchase detail, new", fresh<CRepurchaseDetail>, "________________", 5023424198984124986LL, 2171507313900487976LL},
    {"repurchase detail, account",
     [] { return make<CRepurchaseDetail>([](CRepurchaseDetail& r) {
          r.m_accountInfo = account(); r.m_strExchangeID = "SH"; r.m_strInstrumentID = "204001";
          r.m_strTradeDate = "20240102"; r.m_strTradeID = "D9"; }); },
     "2____1____BRK____3____A1____S____SH____204001____20240102____D9", 2320772995203548857LL, 2883393672735558853LL},
    {"portfolio funds increment, new", fresh<CPortfolioIncrementFunds>, "2147483647____", 3600844737787793746LL, -7486332222871139946LL},
    {"portfolio reserve increment -3",
     [] { return make<CPortfolioIncreReserveStock>([](CPortfolioIncreReserveStock& r) {
          r.m_nId = -3; r.m_strDate = "20240102"; }); },
     "-3____20240102", 7941540582754337385LL, -4047059715875513683LL},
    {"dividend config, new", fresh<CPortfolioDividendConfig>, "____", -4938559727436719925LL, 6934353517218038884LL},
    {"dividend config, account",
     [] { return make<CPortfolioDividendConfig>([](CPortfolioDividendConfig& r) {
          r.m_strOddAssignKey = "ODD"; r.m_accountInfo = account(); r.m_strCentralAssignKey = "x"; }); },
     "ODD____2____1____BRK____3____A1____S", -3456330766237774916LL, -6940512137421973855LL},
    {"new share config, new", fresh<CPortfolioNewShareConfig>, "____________", 22122684368690003LL, 8214958998822287584LL},
};
// clang-format on

TEST(ParamsKeys, TextAndHashOfKeyedRecords) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        IDataPtr r = c.build();
        EXPECT_EQ(c.text, r->getKey());
        EXPECT_EQ(c.hash0, r->getHashKey(0, false));
        EXPECT_EQ(c.hash7, r->getHashKey(7, false));
        // Nothing is cached: the forced and unforced calls agree.
        EXPECT_EQ(c.hash7, r->getHashKey(7, true));
        // A copy keeps key text and hash.
        IDataPtr copy = r->copy();
        EXPECT_EQ(c.text, copy->getKey());
        EXPECT_EQ(c.hash0, copy->getHashKey(0, false));
    }
}

TEST(ParamsKeys, StaticKeyFunctionsMatchTheRecords) {
    EXPECT_EQ(-5770613247197151845LL, CSecuAccount::genHashKey("SH", "A123456789", 0));
    EXPECT_EQ("SH____A123456789", CSecuAccount::genKey("SH", "A123456789"));
    EXPECT_EQ(276553318750859723LL, CGroupCategorySubInfo::genHashKey(-2, 0));
    EXPECT_EQ("-2", CGroupCategorySubInfo::genKey(-2));
    EXPECT_EQ(-3120885971569149101LL,
              CIBankCodeOrderParam::genHashKey(CAccountInfoPtr(), "", "", -1, 0));
    EXPECT_EQ("2____1____BRK____3____A1____S____T1____110001____3",
              CIBankCodeOrderParam::genKey(account(), "T1", "110001", 3));
    EXPECT_EQ(-847881908506546123LL, CUserConfig::genHashKey(-5, "u1", 3, 0));
    EXPECT_EQ("ODD____", CPortfolioDividendConfig::genKey("ODD", CAccountInfoPtr()));
    // Keyless records: empty key, the seed as hash.
    EXPECT_EQ("", CIBankAccountDetail::genKey());
    EXPECT_EQ(99, CIBankAccountDetail::genHashKey(99));
    EXPECT_EQ("", CPFPositionStatics::genKey());
    EXPECT_EQ(-4, CPFPositionStatics::genHashKey(-4));
}

TEST(ParamsKeys, KeyMembersChangeTheHashAtOnce) {
    CSecuAccount s;
    s.m_market = "SH";
    s.m_secuAccount = "A123456789";
    const long long before = s.getHashKey(0, false);
    s.m_secuAccount = "A123456780";
    EXPECT_NE(before, s.getHashKey(0, false));
    s.m_secuAccount = "A123456789";
    s.m_secuAcctType = 49;
    s.m_seatNo = "seat";
    EXPECT_EQ(before, s.getHashKey(0, false));
}

TEST(ParamsKeys, KeylessRecordsReturnTheSeed) {
    testsupport::registerAllRecordModules();
    for (int id : {693, 705, 707, 719, 720, 724, 729, 733, 745, 746, 759, 762, 769, 784, 786}) {
        IDataPtr r = TypeManager::instance()->create(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ("", r->getKey()) << id;
        EXPECT_EQ(123456789LL, r->getHashKey(123456789LL, true)) << id;
    }
}

// The allocated position statistic is keyed, hashed and logged as its base record.
TEST(ParamsKeys, DerivedPositionStatisticUsesTheBaseKeyAndLog) {
    testsupport::registerAllRecordModules();
    CPFPositionStatics pf;
    CPositionStatics base;
    EXPECT_EQ(base.getKey(), pf.getKey());
    EXPECT_EQ(base.getHashKey(5, false), pf.getHashKey(5, true));
    for (CPositionStatics* r : {static_cast<CPositionStatics*>(&pf), &base}) {
        r->m_accountInfo = account();
        r->m_strExchangeID = "SZ";
        r->m_strInstrumentID = "000001";
        r->m_nSecuAccount = -7;
        r->m_dVolumeUnit = 0.5;
    }
    pf.m_nNetVolume = 99;
    pf.m_strTradeDate = "20240102";
    EXPECT_EQ("2____1____BRK____3____A1____S____SZ____000001____48____49____1________48____-7",
              pf.getKey());
    EXPECT_EQ(base.getKey(), pf.getKey());
    EXPECT_EQ(base.getHashKey(0, false), pf.getHashKey(0, false));
    bson::StringBuilder a, b;
    pf.toLogStream(a);
    base.toLogStream(b);
    EXPECT_EQ("m_nSecuAccount:-7,m_dVolumeUnit:0.5,", a.str());
    EXPECT_EQ(b.str(), a.str());

    const StructDes* d = TypeManager::instance()->getStructDes(755);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(547, d->baseId);
    EXPECT_EQ(23, d->ownCount);
    ASSERT_EQ(85u, d->fields.size());
    EXPECT_EQ(75501, d->fields[0]->fieldId);
    EXPECT_EQ(54701, d->fields[23]->fieldId);
    EXPECT_EQ(TypeManager::instance()->getStructDes(547)->fields[0], d->fields[23]);
    EXPECT_EQ(755, TypeManager::instance()->create(755)->getStructDes()->typeId);
}

std::string valueText(const IData& r, int fieldId) {
    const FieldDes* f = r.getFieldDes(fieldId);
    if (f == nullptr) {
        return "<no field>";
    }
    const char* p = reinterpret_cast<const char*>(&r) + f->offset;
    char buf[64];
    switch (f->dataType) {
        case EKV_BOOL:
            return *reinterpret_cast<const bool*>(p) ? "true" : "false";
        case EKV_INT:
        case EKV_ENUM:
            return std::to_string(*reinterpret_cast<const int*>(p));
        case EKV_LONGLONG:
            return std::to_string(*reinterpret_cast<const long long*>(p));
        case EKV_DOUBLE:
            std::snprintf(buf, sizeof buf, "%.10g", *reinterpret_cast<const double*>(p));
            return buf;
        case EKV_STRING:
            return "\"" + *reinterpret_cast<const std::string*>(p) + "\"";
        default:
            return "<kind>";
    }
}

struct DefaultCase {
    int typeId;
    int fieldId;
    const char* value;
};

// Fresh records made by the registry's factory, as decoding makes them.
// clang-format off
const DefaultCase kDefaults[] = {
    {704, 70405, "0"}, {704, 70406, "0"}, {704, 70417, "-1"}, {704, 70420, "2147483647"},
    {704, 70421, "1.797693135e+308"}, {704, 70424, "2147483647"}, {704, 70453, "0"}, {704, 70428, "0"},
    {728, 72805, "2147483647"}, {728, 72813, "0"}, {728, 72816, "0"}, {729, 72914, "0"},
    {688, 68802, "-1"}, {688, 68803, "-1"}, {688, 68804, "0"}, {688, 68801, "2147483647"},
    {745, 74501, "-1"}, {745, 74504, "5"}, {745, 74509, "0"}, {745, 74513, "2"},
    {746, 74601, "0.6"}, {746, 74604, "0.6"}, {746, 74605, "0.8"}, {746, 74610, "1"},
    {759, 75901, "0"}, {759, 75902, "0"}, {759, 75903, "-1"}, {763, 76303, "1"}, {763, 76304, "1.797693135e+308"},
    {695, 69503, "0"}, {700, 70002, "0.003"}, {700, 70006, "2.7e-05"}, {700, 70015, "100"},
    {700, 70016, "100"}, {700, 70018, "1.5e-06"}, {725, 72501, "0"}, {725, 72504, "0"},
    {725, 72505, "1.797693135e+308"}, {726, 72602, "0"},
    {709, 70906, "48"}, {709, 70908, "48"}, {709, 70901, "0"}, {711, 71101, "1"},
    {690, 69001, "1"}, {690, 69029, "1"}, {691, 69118, "30"}, {691, 69120, "30"}, {691, 69146, "120"},
    {691, 69145, "0"}, {691, 69147, "1"}, {721, 72104, "1"}, {721, 72101, "0"}, {722, 72219, "2147483647"},
    {734, 73401, "-1"}, {734, 73408, "0"}, {738, 73804, "0"},
    {735, 73501, "1073741823"}, {735, 73520, "1073741823"}, {735, 73517, "30"}, {735, 73518, "false"},
    {752, 75206, "true"}, {754, 75401, "true"}, {776, 77601, "2147483647"}, {778, 77801, "0"},
    {778, 77808, "0"}, {782, 78210, "true"}, {782, 78201, "false"}, {786, 78604, "2147483647"},
    {689, 68903, "0"}, {703, 70306, "2147483647"}, {703, 70311, "0"}, {703, 70304, "1.797693135e+308"},
    {774, 77401, "0"}, {774, 77402, "0"}, {774, 77408, "2147483647"},
    {732, 73202, "-1"}, {732, 73203, "0"}, {732, 73206, "0"}, {762, 76202, "-1"}, {762, 76205, "-1"},
    {762, 76208, "2147483647"}, {768, 76803, "1"}, {768, 76804, "0"}, {768, 76806, "0"},
    {771, 77102, "0"}, {771, 77103, "0"},
    {706, 70603, "48"}, {706, 70604, "0"}, {706, 70608, "48"}, {706, 70609, "66"},
    {708, 70810, "0"}, {708, 70812, "0"}, {708, 70814, "66"}, {708, 70816, "2147483647"},
    {719, 71905, "1.797693135e+308"}, {720, 72001, "2147483647"},
    {723, 72303, "48"}, {723, 72304, "48"}, {723, 72305, "48"}, {723, 72308, "48"},
    {718, 71809, "9223372036854775807"},
    {705, 70507, "-1"}, {705, 70501, "2147483647"}, {753, 75306, "2147483647"},
    {755, 75502, "1.797693135e+308"}, {755, 75503, "2147483647"}, {755, 75506, "0"}, {755, 75523, "0"},
    {755, 54707, "48"}, {755, 54708, "49"},
    {756, 75603, "0"}, {757, 75721, "0"}, {761, 76110, "0"}, {761, 76111, "0"}, {761, 76113, "1.797693135e+308"},
    {761, 76116, "48"}, {758, 75806, "0"}, {758, 75807, "0"}, {758, 75801, "2147483647"},
    {765, 76502, "0"}, {766, 76602, "0"}, {770, 77005, "6"},
};
// clang-format on

TEST(ParamsDefaults, FactoryRecordsHoldTheTableDefaults) {
    testsupport::registerAllRecordModules();
    for (const DefaultCase& c : kDefaults) {
        SCOPED_TRACE(c.fieldId);
        IDataPtr r = TypeManager::instance()->create(c.typeId);
        ASSERT_TRUE(r);
        EXPECT_EQ(c.value, valueText(*r, c.fieldId));
    }
    CMsgStructured m;
    EXPECT_EQ(0, m.m_eMsgLevel);
    EXPECT_TRUE(m.m_param.isEmpty());
}

TEST(ParamsRegistration, DescriptorDetails) {
    testsupport::registerAllRecordModules();
    TypeManager* tm = TypeManager::instance();
    // The function map {18: empty} sits on two fields of the connect fee row only.
    for (int id : {70001, 70016, 70002}) {
        const FieldDes* f = fieldOf(700, id);
        ASSERT_NE(nullptr, f);
        FieldFuncMap::const_iterator it;
        EXPECT_EQ(id != 70002, f->findFunc(18, it)) << id;
        if (id != 70002) {
            EXPECT_TRUE(it->second.empty());
        }
    }
    const FieldDes* frozen = fieldOf(771, 77102);
    ASSERT_NE(nullptr, frozen);
    EXPECT_EQ(11u, frozen->chsNames.size());
    EXPECT_EQ(0xC42u, frozen->property);
    EXPECT_EQ(0x5072FEu, frozen->visibleMask);
    // Kind 7, held as int.
    const FieldDes* level = fieldOf(762, 76203);
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(EKV_OBJECT, level->dataType);
    EXPECT_STREQ("qzservice::MsgLevel", level->typeName);
    // Two labels, in registration order.
    const FieldDes* mode = fieldOf(745, 74513);
    ASSERT_NE(nullptr, mode);
    ASSERT_EQ(2u, mode->chsNames.size());
    EXPECT_STREQ("ETF套利模式", mode->chsNames[0]);
    EXPECT_STREQ("细分折价和溢价里面只做两步的：买+申和赎+卖", mode->chsNames[1]);
    EXPECT_EQ("ETF套利模式", tm->getFieldChsNameByType(mode, 0));
    const FieldDes* ibank = fieldOf(535, 53553);
    ASSERT_NE(nullptr, ibank);
    EXPECT_EQ(704, ibank->nestedTypeId);
}

}  // namespace
