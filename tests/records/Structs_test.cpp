// The core record module: registration as a whole, key texts and hash keys worked out
// by hand from the record layouts, log texts, and the defaults of fresh records.
#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;

struct Expected {
    int typeId;
    const char* name;
    int fieldCount;  // own fields; a derived record lists its base's fields instead
    int baseId;
};

// The records that the module's own schema file defines (the others of the module come
// from the family files; ModuleOrder_test checks the whole list), in registration order,
// with each record's own field count.
// clang-format off
const Expected kModule[] = {
    {501, "CStockInfo", 4, -1},
    {502, "CPlatformInfo", 8, -1},
    {503, "CBankInfo", 8, -1},
    {505, "LoginReq", 17, -1},
    {506, "CQueryDataReq", 6, -1},
    {507, "CQueryHistoryDataReq", 8, -1},
    {508, "QueryPriceReq", 4, -1},
    {509, "OrderResp", 7, -1},
    {510, "CancelResp", 2, -1},
    {511, "QueryFundResp", 2, -1},
    {512, "QueryOrderResp", 2, -1},
    {513, "QueryAccountResp", 2, -1},
    {514, "QueryPositionResp", 2, -1},
    {515, "QueryTransferSerialResp", 2, -1},
    {516, "QueryAccountStatementResp", 2, -1},
    {517, "QueryDeliveryResp", 2, -1},
    {518, "QueryStockholderResp", 2, -1},
    {519, "TransferResp", 2, -1},
    {520, "QueryBusinessResp", 2, -1},
    {521, "QueryBankResp", 2, -1},
    {522, "QueryBankAmountResp", 2, -1},
    {523, "QueryExchangeResp", 2, -1},
    {524, "QueryInstrumentResp", 2, -1},
    {525, "QueryInstrumentMarginRateResp", 2, -1},
    {526, "QuerySettlementInfoResp", 2, -1},
    {527, "QueryInvestorResp", 2, -1},
    {528, "QueryInstrumentCommissionRateResp", 2, -1},
    {529, "UpdateUserPasswordResp", 2, -1},
    {530, "UpdateTradingAccountPasswordResp", 2, -1},
    {531, "CAmpProductInfo", 3, -1},
    {532, "CCodeOrderParam", 74, -1},
    {533, "CCodeOrderParamList", 1, -1},
    {534, "COrderSetting", 62, -1},
    {535, "COrderCommand", 64, -1},
    {536, "COrderCommandList", 1, -1},
    {537, "COrderTag", 5, -1},
    {538, "CKvOrderTag", 44, -1},
    {539, "COrderInfo", 58, -1},
    {540, "CTaskOpRecord", 8, -1},
    {541, "CTaskDetail", 20, -1},
    {542, "COrderDetail", 53, -1},
    {543, "CAccountDetail", 73, -1},
    {544, "CDealDetail", 41, -1},
    {545, "CPositionDetail", 59, -1},
    {546, "CDealStatics", 20, -1},
    {547, "CPositionStatics", 62, -1},
    {569, "CSingleOrderLimit", 2, -1},
    {582, "SMTQueryPositionResp", 0, 514},
    {585, "SMTQueryOrderResp", 0, 512},
    {586, "SMTQueryBusinessResp", 0, 520},
    {622, "QuerySubscribInfoResp", 2, -1},
    {682, "CTradeCtrlInfo", 2, -1},
    {767, "CLocalInfo", 1, -1},
    {775, "CPluginMonitorSetting", 2, -1},
    {779, "QueryReservationResp", 2, -1},
    {783, "CAccountOptionMarginRate", 2, -1},
    {799, "QueryVoteResp", 2, -1},
    {814, "QueryIntentionOrderResp", 2, -1},
    {817, "CAlgorithmStrategy", 2, -1},
    {833, "QueryBasicInfoResp", 2, -1},
    {849, "QueryCombPositionResp", 0, 514},
    {857, "CBrokerFinanic", 1, -1},
    {884, "CTaskReqAlgoRef", 2, -1},
    {16358, "QueryContractPledgeBondsResp", 2, -1},
    {16382, "QueryPositionReductionResp", 2, -1},
    {16435, "CCommonQueryResult", 1, -1},
    {16439, "CCTPServiceParam", 1, -1},
    {16442, "CBondTradeExtraParam", 1, -1},
    {16449, "CQueryBondInfoReq", 1, -1}
};
// clang-format on

template <class R>
std::string keyOf(const R& r) {
    bson::StringBuilder sb;
    r.toStream(sb);
    return sb.str();
}

template <class R>
std::string logOf(const R& r) {
    bson::StringBuilder sb;
    r.toLogStream(sb);
    return sb.str();
}

CAccountInfoPtr account() {
    return testsupport::accountKey(2, 1, "BRK", 3, "A1");
}

TEST(Structs, DescriptorsExistBeforeRegistration) {
    // Nothing has registered yet in this test's process if it runs first; the descriptor
    // is static either way.
    EXPECT_EQ(535, COrderCommand::s_desc.typeId);
    EXPECT_EQ(-1, COrderCommand::s_desc.baseId);
    EXPECT_EQ("COrderCommand", COrderCommand::s_desc.name);
    EXPECT_EQ(514, SMTQueryPositionResp::s_desc.baseId);
}

TEST(Structs, RegistryHoldsTheModuleInOrder) {
    EXPECT_EQ(0, regist_Structs());
    EXPECT_EQ(0, regist_Structs());
    testsupport::registerAllRecordModules();
    EXPECT_STREQ("regist_Structs", kRecordModules[0].name);
    EXPECT_EQ(1, kRecordModules[0].place);
    TypeManager* tm = TypeManager::instance();
    std::set<int> seen;
    int lastPos = -1;
    for (const Expected& e : kModule) {
        SCOPED_TRACE(e.typeId);
        EXPECT_TRUE(seen.insert(e.typeId).second) << "duplicate type id";
        const StructDes* d = tm->getStructDes(e.typeId);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(e.name, d->name);
        EXPECT_EQ(e.baseId, d->baseId);
        EXPECT_NE(nullptr, d->prototype);
        IDataPtr r = tm->create(e.typeId);
        ASSERT_TRUE(r);
        EXPECT_EQ(d, r->getStructDes());
        EXPECT_EQ(e.fieldCount, d->ownCount);
        // Own field ids run from type id x 100 + 1 without gaps; no id twice.
        std::set<int> ids;
        for (int i = 0; i < d->ownCount; ++i) {
            EXPECT_EQ(e.typeId * 100 + 1 + i, d->fields[i]->fieldId);
            EXPECT_TRUE(ids.insert(d->fields[i]->fieldId).second);
        }
        // The generated id list keeps the module's registration order.
        int pos = -1;
        for (size_t i = 0; i < kRecordTypeCount; ++i) {
            if (kRecordTypeIds[i] == e.typeId) {
                pos = static_cast<int>(i);
            }
        }
        EXPECT_GT(pos, lastPos);
        lastPos = pos;
    }
    EXPECT_EQ(69u, seen.size());
}

TEST(Structs, DerivedAnswersShareTheBaseFields) {
    testsupport::registerAllRecordModules();
    const StructDes* base = TypeManager::instance()->getStructDes(514);
    for (int id : {582, 849}) {
        const StructDes* d = TypeManager::instance()->getStructDes(id);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(0, d->ownCount);
        EXPECT_EQ(2, d->baseCount);
        ASSERT_EQ(2u, d->fields.size());
        EXPECT_EQ(base->fields[0], d->fields[0]);
        EXPECT_EQ(51402, d->fields[1]->fieldId);
    }
    EXPECT_EQ(51201, TypeManager::instance()->getStructDes(585)->fields[0]->fieldId);
    EXPECT_EQ(52001, TypeManager::instance()->getStructDes(586)->fields[0]->fieldId);
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<SMTQueryPositionResp>(TypeManager::instance()->create(582)));
}

TEST(Structs, RegistrationValuesFromTheTables) {
    testsupport::registerAllRecordModules();
    const StructDes* cmd = TypeManager::instance()->getStructDes(535);
    const FieldDes* local = cmd->fieldsById.at(53549);
    EXPECT_EQ(0x200u, local->property);
    EXPECT_EQ(2u, local->chsNames.size());
    const FieldDes* ibank = cmd->fieldsById.at(53553);
    EXPECT_EQ(704, ibank->nestedTypeId);
    EXPECT_EQ(0x1000u, ibank->visibleMask);
    EXPECT_STREQ("qzservice::CIBankCodeOrderParamPtr", ibank->typeName);
    const StructDes* pos = TypeManager::instance()->getStructDes(545);
    int profitRate = 0;
    for (const FieldDes* f : pos->fields) {
        if (std::string(f->memberName) == "m_dProfitRate") {
            profitRate = f->attrInt;
            ASSERT_NE(nullptr, f->funcMap);
            EXPECT_EQ(2u, f->funcMap->size());
            EXPECT_TRUE(f->funcMap->at(4).empty());
            EXPECT_EQ((std::vector<std::vector<int> >{{54501, 50401}}), f->funcMap->at(14));
        }
    }
    EXPECT_EQ(65536, profitRate);
    const FieldDes* dir = TypeManager::instance()->getStructDes(542)->fieldsById.at(54212);
    ASSERT_NE(nullptr, dir->funcMap);
    EXPECT_EQ(5u, dir->funcMap->size());
    EXPECT_TRUE(dir->funcMap->at(17).empty());
    const FieldDes* price = TypeManager::instance()->getStructDes(546)->fieldsById.at(54609);
    ASSERT_NE(nullptr, price->funcMap);
    EXPECT_EQ((std::vector<std::vector<int> >{{54602}, {54602}, {54604}}), price->funcMap->at(3));
    const FieldDes* market = TypeManager::instance()->getStructDes(501)->fieldsById.at(50101);
    EXPECT_EQ(2, market->attrByte);
    EXPECT_EQ(0x2000u, market->property);
}

struct KeyCase {
    const char* what;
    std::string key;
    long long hash;  // from start value 7
};

TEST(Structs, KeyTextsAndHashes) {
    CStockInfo stock;
    stock.m_strMarket = "SH";
    stock.m_strCode = "600000";
    stock.m_strName = "ignored";
    CBankInfo bank;
    bank.m_nId = -5;
    CKvOrderTag tag;
    tag.m_strSessionTag = "S1";
    tag.m_nRequestId = -7;
    CDealStatics hedgeNeg;
    hedgeNeg.m_nHedgeFlag = -1;
    CPositionStatics ps;
    ps.m_strExchangeID = "SH";
    ps.m_strInstrumentID = "600000";
    CPositionStatics psNeg;
    psNeg.m_nHedgeFlag = -1;
    psNeg.m_eSideFlag = -1;
    CPositionDetail pd;
    pd.m_strExchangeID = "SZ";
    pd.m_strInstrumentID = "000001";
    pd.m_strOpenDate = "D1";
    pd.m_strTradeID = "T9";
    pd.m_nSecuAccount = 12;
    CCodeOrderParam withAccount;
    withAccount.m_account = account();
    const KeyCase cases[] = {
        {"stock", keyOf(stock), stock.getHashKey(7, false)},
        {"default stock", keyOf(CStockInfo()), CStockInfo().getHashKey(7, true)},
        {"bank", keyOf(bank), bank.getHashKey(7, false)},
        {"order command", keyOf(COrderCommand()), COrderCommand().getHashKey(7, false)},
        {"order tag", keyOf(tag), tag.getHashKey(7, false)},
        {"task", keyOf(CTaskDetail()), CTaskDetail().getHashKey(7, false)},
        {"deal statics", keyOf(CDealStatics()), CDealStatics().getHashKey(7, false)},
        {"deal statics hedge -1", keyOf(hedgeNeg), hedgeNeg.getHashKey(7, false)},
        {"code param", keyOf(CCodeOrderParam()), CCodeOrderParam().getHashKey(7, false)},
        {"position statics", keyOf(ps), ps.getHashKey(7, false)},
        {"default position statics", keyOf(CPositionStatics()),
         CPositionStatics().getHashKey(7, false)},
        {"position statics -1", keyOf(psNeg), psNeg.getHashKey(7, false)},
        {"position detail", keyOf(pd), pd.getHashKey(7, false)},
    };
    const KeyCase expect[] = {
        {"stock", "SH____600000", -3954170230920123796LL},
        {"default stock", "____", 6934353517218038884LL},
        {"bank", "-5", 1301852100066572805LL},
        {"order command", "2147483647________0", -5541082333388076241LL},
        {"order tag", "S1____-7", -765276085539029538LL},
        {"task", "2147483647____0", 6534004570424378947LL},
        {"deal statics", "____________48____-1____49____", -2544899228606296358LL},
        // The hedge flag hashes as an unsigned 32-bit number.
        {"deal statics hedge -1", "____________48____-1____-1____", -8951954655234132732LL},
        {"code param", "____2147483647____-1________", 5735763116657527630LL},
        {"position statics", "____SH____600000____48____49____1________48____0",
         -6594666842400522061LL},
        {"default position statics", "____________48____49____1________48____0",
         6958970176405179539LL},
        {"position statics -1", "____________48____-1____1________-1____0", 8788557928981579370LL},
        {"position detail", "____SZ____000001____49____48____D1____T9________48____12",
         1123910961004750762LL},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(expect[i].what);
        EXPECT_EQ(expect[i].key, cases[i].key);
        EXPECT_EQ(expect[i].hash, cases[i].hash);
    }
    // Static key functions agree with the record's own.
    EXPECT_EQ("SH____600000", CStockInfo::genKey("SH", "600000"));
    EXPECT_EQ("12____20240102____3", COrderCommand::genKey(12, "20240102", 3));
    EXPECT_EQ(6701723247389491802LL, COrderCommand::genHashKey(12, "20240102", 3, 0));
    // The account's key text leads, then the separator.
    EXPECT_EQ("2____1____BRK____3____A1________2147483647____-1________", keyOf(withAccount));
    EXPECT_EQ(-8493637462821413904LL, withAccount.getHashKey(0, false));
}

TEST(Structs, KeysTakenFromANestedRecord) {
    COrderInfo order;
    EXPECT_EQ("", keyOf(order));
    EXPECT_EQ(99, order.getHashKey(99, true));
    order.m_kvTag.reset(new CKvOrderTag());
    order.m_kvTag->m_strSessionTag = "S1";
    order.m_kvTag->m_nRequestId = -7;
    EXPECT_EQ("S1____-7", keyOf(order));
    EXPECT_EQ(-765276085539029538LL, order.getHashKey(7, false));
    EXPECT_EQ(order.m_kvTag->getHashKey(8, false), order.getHashKey(8, false));
    CAccountDetail detail;
    EXPECT_EQ("", keyOf(detail));
    EXPECT_EQ(5, detail.getHashKey(5, false));
    detail.m_accountInfo = account();
    EXPECT_EQ("2____1____BRK____3____A1____", keyOf(detail));
    EXPECT_EQ(-1526372457471398922LL, detail.getHashKey(0, false));
    // Key-less records hand back the start value.
    EXPECT_EQ(-3, CPlatformInfo().getHashKey(-3, true));
    EXPECT_EQ(0, COrderSetting().getHashKey(0, false));
    EXPECT_EQ("", keyOf(OrderResp()));
    EXPECT_EQ(42, QueryPositionResp().getHashKey(42, false));
}

// Sets bit 0 of the order command descriptor's option word for one scope; the
// descriptor is process-wide, so it is put back whatever the test does.
class FirstKeyPartOnly {
  public:
    FirstKeyPartOnly() : saved_(COrderCommand::s_desc.options) {
        COrderCommand::s_desc.options |= 1u;
    }
    ~FirstKeyPartOnly() { COrderCommand::s_desc.options = saved_; }
    FirstKeyPartOnly(const FirstKeyPartOnly&) = delete;
    FirstKeyPartOnly& operator=(const FirstKeyPartOnly&) = delete;

  private:
    unsigned saved_;
};

TEST(Structs, OrderCommandOptionBitLimitsTheKeyToItsId) {
    COrderCommand cmd;
    cmd.m_nID = 12;
    cmd.m_strTradingDay = "20240102";
    cmd.m_nExternalId = 3;
    ASSERT_EQ(0u, COrderCommand::s_desc.options & 1u);
    EXPECT_EQ("12____20240102____3", keyOf(cmd));
    {
        FirstKeyPartOnly only;
        // The hash is utils::genHash(seed, 12) alone: crc64 of "12" from the seed.
        EXPECT_EQ("12", keyOf(cmd));
        EXPECT_EQ(-2232830690207404650LL, COrderCommand::genHashKey(12, "20240102", 3, 0));
        EXPECT_EQ(2410781870147060788LL, cmd.getHashKey(7, true));
        // Trading day and external id no longer take part.
        EXPECT_EQ(2410781870147060788LL, COrderCommand::genHashKey(12, "", 0, 7));
        EXPECT_EQ(-6500873781728061750LL, COrderCommand().getHashKey(7, false));
        // Other bits of the option word do not cut the key.
        COrderCommand::s_desc.options = 2u;
        EXPECT_EQ("12____20240102____3", keyOf(cmd));
        EXPECT_EQ(6701723247389491802LL, COrderCommand::genHashKey(12, "20240102", 3, 0));
    }
    // Restored: the full three-part key again.
    EXPECT_EQ("12____20240102____3", keyOf(cmd));
    EXPECT_EQ(6701723247389491802LL, COrderCommand::genHashKey(12, "20240102", 3, 0));
    EXPECT_EQ(7716957180118070719LL, cmd.getHashKey(7, true));
}

TEST(Structs, CachedHashKeys) {
    COrderCommand cmd;
    long long h0 = cmd.getHashKey(7, false);
    EXPECT_EQ(-5541082333388076241LL, h0);
    EXPECT_EQ(h0, cmd.getHashKey(11, false));
    EXPECT_EQ(912245194925778913LL, cmd.getHashKey(11, true));
    cmd.m_nID = 12;
    EXPECT_EQ(912245194925778913LL, cmd.getHashKey(7, false));
    COrderCommand other;
    other.m_nID = 12;
    other.m_strTradingDay = "20240102";
    other.m_nExternalId = 3;
    cmd = other;
    EXPECT_EQ(7716957180118070719LL, cmd.getHashKey(7, false));
    COrderCommand copied(other);
    EXPECT_EQ(7716957180118070719LL, copied.getHashKey(7, false));

    CDealStatics ds;
    long long d0 = ds.getHashKey(7, false);
    ds.m_strExchangeID = "SH";
    EXPECT_EQ(d0, ds.getHashKey(7, false));
    EXPECT_NE(d0, ds.getHashKey(7, true));
    COrderDetail od;
    long long o0 = od.getHashKey(1, false);
    EXPECT_EQ(o0, od.getHashKey(2, false));
    EXPECT_NE(o0, od.getHashKey(2, true));
    CDealDetail dd;
    long long e0 = dd.getHashKey(1, false);
    EXPECT_EQ(e0, dd.getHashKey(2, false));
    // Records without a cache recompute every time.
    CPositionDetail pd;
    EXPECT_NE(pd.getHashKey(1, false), pd.getHashKey(2, false));
}

TEST(Structs, LogTexts) {
    EXPECT_EQ("m_nSecuAccount:0,m_dVolumeUnit:1,", logOf(CCodeOrderParam()));
    CCodeOrderParam p;
    p.m_dVolumeUnit = 1234567;
    EXPECT_EQ("m_nSecuAccount:0,m_dVolumeUnit:1.23457e+06,", logOf(p));
    EXPECT_EQ(
        "m_strUser:,m_nCommandID:2147483647,m_nGroupID:2147483647,m_eTraderType:1,m_strDate:,"
        "m_strInterfaceId:,m_strSource:,m_strSessionTag:,m_nRequestId:0,m_eOrderType:-1,"
        "m_strServerTag:,m_nTaskId:2147483647,m_dStopProfitValue:1.79769e+308,"
        "m_dStopLossValue:1.79769e+308,m_strDealId:,m_nPortfolioId:-1,m_dOrderTime:0,"
        "m_eStopLossType:0,m_nSubCommandId:0,m_nAdviceID:2147483647,m_nCommandGroupId:2147483647,",
        logOf(CKvOrderTag()));
    COrderInfo order;
    EXPECT_EQ("m_nSecuAccount:0,", logOf(order));
    order.m_nSecuAccount = -5;
    order.m_kvTag.reset(new CKvOrderTag());
    EXPECT_EQ("m_nSecuAccount:-5,", logOf(order));
    EXPECT_EQ("m_dTradeAmountRMB:1.79769e+308,m_dCloseProfit:0,", logOf(CDealStatics()));
    EXPECT_EQ("m_nSecuAccount:0,m_dVolumeUnit:1,", logOf(CPositionStatics()));
    EXPECT_EQ("m_nSecuAccount:0,m_dVolumeUnit:1,", logOf(CPositionDetail()));
    EXPECT_EQ("", logOf(COrderCommand()));
    EXPECT_EQ("", logOf(CAccountDetail()));
    // The order detail puts the tag's own log text between its two runs of pairs.
    COrderDetail od;
    od.m_kvTag.reset(new CKvOrderTag());
    std::string text = logOf(od);
    EXPECT_EQ(0u, text.find("m_strExchangeID:,m_strProductID:,"));
    size_t tagAt = text.find("m_strInsertTime:,m_strUser:,");
    EXPECT_NE(std::string::npos, tagAt);
    EXPECT_NE(std::string::npos, text.find("m_nCommandGroupId:2147483647,m_dTradedPrice:"));
    EXPECT_EQ(text.size() - std::string("m_dVolumeUnit:1,").size(), text.rfind("m_dVolumeUnit:1,"));
    CDealDetail dd;
    std::string deal = logOf(dd);
    EXPECT_EQ(0u, deal.find("m_strExchangeID:,"));
    EXPECT_EQ(deal.size() - std::string("m_dVolumeUnit:1,").size(), deal.rfind("m_dVolumeUnit:1,"));
}

TEST(Structs, DefaultsOfFreshRecords) {
    CCodeOrderParam p;
    EXPECT_EQ(-1, p.m_eOperationType);
    EXPECT_EQ(14, p.m_ePriceType);
    EXPECT_EQ(60.0, p.m_dPlaceOrderInterval);
    EXPECT_EQ(20, p.m_nMaxOrderCount);
    EXPECT_EQ(9223372036854775807LL, p.m_nNum);
    EXPECT_EQ(1.0, p.m_dVolumeUnit);
    EXPECT_EQ(48, p.m_eEntrustType);
    EXPECT_FALSE(p.m_account);
    EXPECT_TRUE(p.m_extraData.isEmpty());
    COrderCommand c;
    EXPECT_EQ(1, c.m_eTradeType);
    EXPECT_EQ(-1, c.m_eStatus);
    EXPECT_EQ(0.0, c.m_dDeltNum);
    EXPECT_EQ(1, c.m_eFrozenCheckOption);
    EXPECT_EQ(0, c.m_nExternalId);
    COrderSetting s;
    EXPECT_EQ(14, s.m_ePriceType);
    EXPECT_EQ(2.0, s.m_dPriceRangeValue);
    EXPECT_EQ(0.02, s.m_dPriceRangeRate);
    EXPECT_EQ(10000, s.m_nSingleNumMax);
    EXPECT_EQ(1800, s.m_nValidTimeElapse);
    EXPECT_EQ(-1, s.m_eUndealtEntrustRule);
    EXPECT_EQ(2, s.m_eSuperPriceLimitType);
    COrderInfo o;
    EXPECT_EQ(50, o.m_eBrokerPriceType);
    EXPECT_EQ(48, o.m_nDirection);
    EXPECT_EQ(0.0, o.m_dCompleteTime);
    EXPECT_EQ(DBL_MAX, o.m_dOrderTime);
    COrderDetail od;
    EXPECT_EQ(255, od.m_nOrderStatus);
    EXPECT_EQ(32, od.m_eCashgroupProp);
    EXPECT_EQ(47, od.m_eSettleType);
    EXPECT_EQ(-1, od.m_nTaskId);
    CAccountDetail ad;
    EXPECT_EQ(0.0, ad.m_dNav);
    EXPECT_EQ(DBL_MAX, ad.m_dBalance);
    EXPECT_EQ(0, ad.m_nStatus);
    CPositionStatics ps;
    EXPECT_EQ(9223372036854775807LL, ps.m_nCanCloseVol);
    EXPECT_EQ(0, ps.m_nPosition);
    EXPECT_EQ(DBL_MAX, ps.m_dAvgPrice);
    EXPECT_EQ(0.0, ps.m_dPositionCost);
    CBankInfo b;
    EXPECT_EQ(0, b.m_nIsTrust);
    EXPECT_EQ(2147483647, b.m_nInstitutionId);
    OrderResp r;
    EXPECT_FALSE(r.success);
    EXPECT_EQ(2147483647, r.FrontID);
    EXPECT_FALSE(r.m_pDelayInfo);
    CTaskDetail t;
    EXPECT_EQ(0, t.m_nGroupId);
    EXPECT_EQ(2147483647, t.m_nTaskId);
}

// Records that the module registers itself take their constructor defaults from their
// own records' descriptions, not the kind's unset value.
TEST(Structs, DefaultsOfRecordsRegisteredHere) {
    EXPECT_EQ(0, CTradeCtrlInfo().m_nApproveRevokeCmd);
    EXPECT_EQ(2147483647, CTradeCtrlInfo().m_nInstitutionId);
    EXPECT_EQ(0, CPluginMonitorSetting().m_nPluginMonitor);
    EXPECT_EQ(0.001, CAccountOptionMarginRate().m_dVirMarginRate);
    EXPECT_EQ(0.001, CAccountOptionMarginRate().m_dMarginRate);
    EXPECT_TRUE(CBrokerFinanic().m_bFinancingProduct);
    EXPECT_FALSE(QueryReservationResp().success);
}

// A derived record without key fields of its own has key-less statics that hide the
// base's; its key through the record stays the base's.
TEST(Structs, DerivedRecordsHaveKeylessStatics) {
    EXPECT_EQ("", SMTQueryPositionResp::genKey());
    EXPECT_EQ(77, SMTQueryPositionResp::genHashKey(77));
    EXPECT_EQ("", QueryCombPositionResp::genKey());
    EXPECT_EQ(-5, SMTQueryOrderResp::genHashKey(-5));
    SMTQueryBusinessResp r;
    QueryBusinessResp b;
    EXPECT_EQ(keyOf(b), keyOf(r));
    EXPECT_EQ(b.getHashKey(9, true), r.getHashKey(9, true));
}

TEST(Structs, CopiesShareNestedPointersAndCopyValues) {
    COrderCommand c;
    c.m_algoParam.reset(new CAlgoParam());
    c.m_stockParams.resize(1);
    COrderCommand copy(c);
    EXPECT_EQ(c.m_algoParam, copy.m_algoParam);
    copy.m_stockParams[0].m_stock.m_strCode = "X";
    EXPECT_EQ("", c.m_stockParams[0].m_stock.m_strCode);
}

}  // namespace
