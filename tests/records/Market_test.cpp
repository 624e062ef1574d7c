// Market, instrument, product, task, clearing, fee and settlement records (type ids
// 548-684): a quote through the three record encodings, key texts and hash keys worked
// out by hand, log texts, constructor values that are not the unset markers, and the
// descriptor attributes that differ from a record's common ones.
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

namespace {

using namespace qzservice;
using testsupport::keyOf;
using testsupport::logOf;

// Key text "2____1____BRK____3____A1____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 1, "BRK", 3, "A1");
}

template <class R>
IDataPtr make(const std::function<void(R&)>& fill) {
    boost::shared_ptr<R> r(new R());
    fill(*r);
    return r;
}

template <class R>
IDataPtr plain() {
    return IDataPtr(new R());
}

struct KeyCase {
    const char* name;
    std::function<IDataPtr()> build;
    const char* key;
    long long hash;  // seed 7
};

// Hash keys computed by hand from each record's key parts: CRC-64 (reflected Jones
// polynomial, no inversion) over the texts and "____", numbers by their decimal text,
// enumerations without negative values by their unsigned 32-bit digits.
// clang-format off
const KeyCase kKeys[] = {
    {"548 default", plain<CPriceData>, "____", 6934353517218038884LL},
    {"548 SH 600000", [] { return make<CPriceData>([](CPriceData& r) {
        r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000"; r.m_dLastPrice = 9.5; }); },
     "SH____600000", -3954170230920123796LL},
    {"550 default", plain<CInstrumentDetail>, "____", 6934353517218038884LL},
    {"551 default", plain<CExchangeDetail>, "________", 3374605193299953147LL},
    {"554 default", plain<CStkExchangeRateLimit>, "0", -4014548506208526969LL},
    {"554 type 3", [] { return make<CStkExchangeRateLimit>([](CStkExchangeRateLimit& r) {
        r.m_eCreditBusinessType = 3; }); }, "3", 5125628810183771660LL},
    // No negative credit type is registered: -1 is written signed, hashed as 4294967295.
    {"554 type -1", [] { return make<CStkExchangeRateLimit>([](CStkExchangeRateLimit& r) {
        r.m_eCreditBusinessType = -1; }); }, "-1", 5341629615315246443LL},
    {"555 default", plain<CInstrumentFee>, "____", 6934353517218038884LL},
    {"555 set", [] { return make<CInstrumentFee>([](CInstrumentFee& r) {
        r.m_baseInfo.reset(new CInstrumentDetail());
        r.m_baseInfo->ExchangeID = "SHFE"; r.m_baseInfo->InstrumentID = "cu2401";
        r.m_baseInfo->ProductID = "cu"; r.m_accountInfo = account();
        r.m_commissionRate.reset(new CCommissionRateDetail()); }); },
     "SHFE____cu2401____2____1____BRK____3____A1____", 3689001855266619438LL},
    {"555 account only", [] { return make<CInstrumentFee>([](CInstrumentFee& r) {
        r.m_accountInfo = account(); }); },
     "____2____1____BRK____3____A1____", -8671181528863229476LL},
    {"556 default", plain<COrderError>, "____2147483647____2147483647____", 6007140270699569340LL},
    {"556 set", [] { return make<COrderError>([](COrderError& r) {
        r.m_accountInfo = account(); r.SessionID = -3; r.FrontID = 2; r.OrderRef = "r1";
        r.ErrorID = 31; r.ErrorMsg = "x"; }); },
     "2____1____BRK____3____A1________-3____2____r1", 7359938919688638385LL},
    {"557 default", plain<CCancelError>, "____2147483647____2147483647____", 6007140270699569340LL},
    {"564 default", plain<CProduct>, "2147483647", -6500873781728061750LL},
    {"564 id -12", [] { return make<CProduct>([](CProduct& r) { r.m_nId = -12; r.m_strName = "p"; }); },
     "-12", -5093756791064144241LL},
    {"570 default", plain<CExchangeStatus>, "________", 3374605193299953147LL},
    {"570 exchange only", [] { return make<CExchangeStatus>([](CExchangeStatus& r) {
        r.m_strExchangeId = "SHFE"; r.m_nInstrumentStatus = 50; }); },
     "SHFE________", -9004082686683877771LL},
    {"572 default", plain<CTransferAccountDetail>, "", 7},
    {"572 account", [] { return make<CTransferAccountDetail>([](CTransferAccountDetail& r) {
        r.m_accountInfo = account(); }); },
     "2____1____BRK____3____A1____", 6114693748135371654LL},
    {"573 default", plain<CBankEnable>, "________", 3374605193299953147LL},
    {"574 set", [] { return make<CBankData>([](CBankData& r) {
        r.m_accountInfo = account(); r.bankNo = "B01"; r.bankAccount = "6222"; r.bankPwd = "pw"; }); },
     "2____1____BRK____3____A1________B01____6222", 8217533684660265524LL},
    {"576 default", plain<TransferReq>, "", 7},
    {"577 account", [] { return make<QueryBankInfoReq>([](QueryBankInfoReq& r) {
        r.m_accountInfo = account(); }); },
     "2____1____BRK____3____A1____", 6114693748135371654LL},
    {"579 default", plain<CFutureHedgeParam>, "0____0____", 7895572569414876051LL},
    // A condition expression has no key: it changes neither text nor hash.
    {"579 set", [] { return make<CFutureHedgeParam>([](CFutureHedgeParam& r) {
        r.m_bMultiHedge = true; r.m_bOptimalComssion = true;
        r.m_conditionExpressionPtr.reset(new CCommandConditionExpression()); }); },
     "1____1____", -644961498528145343LL},
    {"580 default", plain<CProductNetValue>, "2147483647", -6500873781728061750LL},
    {"580 id -7", [] { return make<CProductNetValue>([](CProductNetValue& r) { r.m_nProductId = -7; }); },
     "-7", -1755847475903895305LL},
    {"591 default", plain<ProductStaticsData>, "2147483647", -6500873781728061750LL},
    {"593 default", plain<CO32TradingData>, "____", 6934353517218038884LL},
    {"594 default", plain<CPortfolio>, "2147483647____", -7486332222871139946LL},
    {"594 set", [] { return make<CPortfolio>([](CPortfolio& r) {
        r.m_nId = 9; r.m_strDate = "20240102"; r.m_unCompletes["k"] = 3; }); },
     "9____20240102", 524914326268095364LL},
    {"595 default", plain<CO32OrderData>,
     "____________2147483647____2147483647____255____2147483647", 7279201573367882699LL},
    {"595 status -1", [] { return make<CO32OrderData>([](CO32OrderData& r) {
        r.m_strId = "7"; r.m_strMarket = "SH"; r.m_strCode = "600000"; r.m_nDirection = 1;
        r.m_nCancelFlag = 0; r.m_nOrderStatus = -1; r.m_nFundId = -2; }); },
     "7____SH____600000____1____0____-1____-2", 1273463977264920747LL},
    {"596 default", plain<CClosePositionRequest>, "____-1________________49", -1533739935309962464LL},
    {"596 account", [] { return make<CClosePositionRequest>([](CClosePositionRequest& r) {
        r.m_account = account(); r.m_operationType = 18; r.m_strExchangeId = "SH";
        r.m_strInstrumentId = "600000"; r.m_strProductId = "P"; r.m_nNum = 5;
        r.m_price.reset(new CPriceData()); }); },
     "2____1____BRK____3____A1________18____SH____600000____P____49", 458097455678020724LL},
    {"597 default", plain<CFutureHedgeParamPair>,
     "2147483647____2147483647____0____0____0____0", 5706788281013667083LL},
    {"597 multi", [] { return make<CFutureHedgeParamPair>([](CFutureHedgeParamPair& r) {
        r.m_bMultiHedge = true; r.m_param1.m_nId = 4; r.m_strRemarkText = "x"; }); },
     "2147483647____2147483647____0____0____0____1", 3885169951884643442LL},
    {"598 default", plain<CHedgePosition>, "____________48____49", 8694047520024882370LL},
    // The direction hashes signed, the hedge flag unsigned.
    {"598 hedge -1", [] { return make<CHedgePosition>([](CHedgePosition& r) {
        r.m_accountInfo = account(); r.m_strExchangeID = "CFFEX"; r.m_strInstrumentID = "IF2401";
        r.m_nDirection = -1; r.m_nHedgeFlag = -1; }); },
     "2____1____BRK____3____A1________CFFEX____IF2401____-1____-1", -4201575577470986088LL},
    {"599 default", plain<CBasketHedgeParam>, "________-1____", 9099776807444445092LL},
    {"599 set", [] { return make<CBasketHedgeParam>([](CBasketHedgeParam& r) {
        r.m_stock.m_strMarket = "SH"; r.m_stock.m_strCode = "600000"; r.m_stock.m_strName = "n";
        r.m_eOperationType = 18; r.m_accountInfo = account(); }); },
     "SH____600000____18____", -8088027832949137773LL},
    {"600 default", plain<CProductInfo>, "2147483647", -6500873781728061750LL},
    {"601 id -7", [] { return make<CProductTimeZoneProfit>([](CProductTimeZoneProfit& r) {
        r.m_nId = -7; }); }, "-7", -1755847475903895305LL},
    {"602 default", plain<CCombinePositionDetail>, "____________0", 4011783450348664867LL},
    {"603 default", plain<CAssetsRCStatusOld>, "2147483647____2147483647____0", 204524475926255196LL},
    {"604 default", plain<CSimPriceData>, "____", 6934353517218038884LL},
    {"606 account", [] { return make<CClearDetail>([](CClearDetail& r) { r.m_accountInfo = account(); }); },
     "2____1____BRK____3____A1____", 6114693748135371654LL},
    {"609 default", plain<CCustomStkExchangeRateLimit>, "0", -4014548506208526969LL},
    {"612 default", plain<CAssetsRCSingleStatus>, "", 7},
    {"613 default", plain<CAssetsRCStatus>,
     "2147483647____2147483647____2147483647____", 7251294905816623445LL},
    {"613 account", [] { return make<CAssetsRCStatus>([](CAssetsRCStatus& r) {
        r.m_productId = 1; r.m_assetsRcId = 2; r.m_nFundType = 3; r.m_accountInfoPtr = account(); }); },
     "1____2____3____2____1____BRK____3____A1____", 7153443459338246491LL},
    {"614 id -5", [] { return make<CCategoryInfo>([](CCategoryInfo& r) { r.m_nId = -5; }); },
     "-5", 1301852100066572805LL},
    {"615 default", plain<CRCSingleResult>, "____", 6934353517218038884LL},
    {"619 default", plain<CPledgeRate>, "____", 6934353517218038884LL},
    {"620 default", plain<CStructuredFundInfo>, "________0", 7978374651394151457LL},
    {"621 set", [] { return make<CChaiHeRate>([](CChaiHeRate& r) {
        r.m_strExchangeID = "SZ"; r.m_strMainFundID = "150001"; r.m_mapSonFundMergeRate["a"] = 0.5; }); },
     "SZ____150001", -6031004201237430669LL},
    {"624 default", plain<CPositionDelta>, "____________49____-1", 3886277997906324075LL},
    {"624 hedge -1", [] { return make<CPositionDelta>([](CPositionDelta& r) {
        r.m_accountInfo = account(); r.m_strExchangeID = "SH"; r.m_strInstrumentID = "600000";
        r.m_nHedgeFlag = -1; r.m_eOperationType = 18; }); },
     "2____1____BRK____3____A1________SH____600000____-1____18", 4676156401315593376LL},
    {"625 default", plain<CAccountGroup>, "2147483647", -6500873781728061750LL},
    {"626 default", plain<CLoginInfo>, "____________", 8214958998822287584LL},
    {"627 default", plain<CAlgorithmsParamNode>, "2147483647", -6500873781728061750LL},
    {"629 default", plain<CO32DealData>, "____________2147483647____2147483647", -8830003710443085602LL},
    {"630 default", plain<CCostDetail>, "________48____0", -2570589625071943508LL},
    {"630 set", [] { return make<CCostDetail>([](CCostDetail& r) {
        r.m_strMarket = "SH"; r.m_strCode = "510050"; r.m_eSideFlag = 50;
        r.m_nSecuAccount = 1234567890123LL; }); },
     "SH____510050____50____1234567890123", 8654233376746389681LL},
    {"632 default", plain<CLockPosition>, "________", 3374605193299953147LL},
    {"636 default", plain<CExchangeRateInfo>, "____________", 8214958998822287584LL},
    {"636 account", [] { return make<CExchangeRateInfo>([](CExchangeRateInfo& r) {
        r.m_strExchangeName = "HK"; r.moneyType = "HKD"; r.m_strRateDate = "20240102";
        r.m_accountInfo = account(); }); },
     "HK____HKD____20240102____2____1____BRK____3____A1____", -4766419459886869014LL},
    {"640 default", plain<CCombinedSettlementDetail>, "____2147483647", 5774094640954032852LL},
    {"641 default", plain<CUnsettledDetail>, "____", 6934353517218038884LL},
    {"642 default", plain<CSettlementRateInfo>, "____-1", -7497144175489444598LL},
    {"643 default", plain<CSettlementRateInfoConfig>, "____", 6934353517218038884LL},
    {"643 set", [] { return make<CSettlementRateInfoConfig>([](CSettlementRateInfoConfig& r) {
        r.m_accountInfo = account();
        r.m_settlementRateInfo.reset(new CSettlementRateInfo());
        r.m_settlementRateInfo->tradeDate = "20240102";
        r.m_settlementRateInfo->m_nOffsetFlag = 49; }); },
     "2____1____BRK____3____A1________20240102____49", 8154472882008296281LL},
    {"650 default", plain<CContractAccount>, "________", 3374605193299953147LL},
    {"651 id -5", [] { return make<CProductGroup>([](CProductGroup& r) { r.m_nId = -5; }); },
     "-5", 1301852100066572805LL},
    {"653 default", plain<CPortfolioIncrement>, "2147483647____", -7486332222871139946LL},
    {"655 default", plain<CPortfolioIncrementPosition>, "2147483647____", -7486332222871139946LL},
    {"657 default", plain<CStructuredFundFeeInfo>, "____", 6934353517218038884LL},
    {"658 default", plain<CStructuredFundFee>, "2147483647", -6500873781728061750LL},
    {"661 default", plain<CPositionTradeTable>, "____", 6934353517218038884LL},
    {"663 default", plain<CETFComponentStockInfo>, "________", 3374605193299953147LL},
    {"664 default", plain<CFrozenData>, "____________", 8214958998822287584LL},
    {"666 account", [] { return make<CIPOLuckyInfo>([](CIPOLuckyInfo& r) {
        r.m_accountInfo = account(); r.m_strExchangeID = "SZ"; r.m_strInstrumentID = "301001";
        r.m_strLuckyNo = "L9"; }); },
     "2____1____BRK____3____A1________SZ____301001____L9", 4345538590152680956LL},
    {"669 default", plain<CMainCommandSplitRecord>, "0", -4014548506208526969LL},
    {"670 default", plain<CSubCommandRemain>, "____2147483647____-1________", 5735763116657527630LL},
    {"671 default", plain<CSubCommandRecord>, "0____0", -1534503686636399819LL},
    {"678 default", plain<CStructeFundPositiondetail>, "____", 6934353517218038884LL},
};
// clang-format on

TEST(Market, KeyTextsAndHashKeys) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        IDataPtr r = c.build();
        EXPECT_EQ(c.key, keyOf(*r));
        EXPECT_EQ(c.key, r->getKey());
        EXPECT_EQ(c.hash, r->getHashKey(7, false));
        EXPECT_EQ(c.hash, r->getHashKey(7, true));
        // A copy keys the same.
        IDataPtr copy = r->copy();
        EXPECT_EQ(c.key, copy->getKey());
        EXPECT_EQ(c.hash, copy->getHashKey(7, false));
    }
}

TEST(Market, StaticKeyFunctionsMatchTheRecords) {
    EXPECT_EQ("SH____600000", CPriceData::genKey("SH", "600000"));
    EXPECT_EQ(-3954170230920123796LL, CPriceData::genHashKey("SH", "600000", 7));
    EXPECT_EQ("2____1____BRK____3____A1________-3____2____r1",
              COrderError::genKey(account(), -3, 2, "r1"));
    EXPECT_EQ(7359938919688638385LL, CCancelError::genHashKey(account(), -3, 2, "r1", 7));
    EXPECT_EQ("-12", CProduct::genKey(-12));
    EXPECT_EQ(5341629615315246443LL, CStkExchangeRateLimit::genHashKey(-1, 7));
    EXPECT_EQ("____2147483647____-1________",
              CSubCommandRemain::genKey(CAccountInfoPtr(), INT_MAX, -1, "", ""));
    EXPECT_EQ("", CProductWorkFlow::genKey());
    EXPECT_EQ(42, CProductWorkFlow::genHashKey(42));
    // Records without a key hand back the seed.
    EXPECT_EQ(99, CProductWorkFlow().getHashKey(99, false));
    EXPECT_EQ(99, CGlobalFeaturePermissionInfo().getHashKey(99, true));
    EXPECT_EQ("", keyOf(CMessage()));
}

TEST(Market, LogTexts) {
    CMessage msg;
    EXPECT_EQ("m_nCommandGroupId:2147483647,m_nTaskId:2147483647,m_nTaskGroupID:2147483647,",
              logOf(msg));
    msg.m_nCommandGroupId = -2;
    msg.m_nTaskId = 0;
    msg.m_nTaskGroupID = 15;
    msg.m_strMsg = "not logged";
    EXPECT_EQ("m_nCommandGroupId:-2,m_nTaskId:0,m_nTaskGroupID:15,", logOf(msg));
    CPositionDelta delta;
    EXPECT_EQ("m_dVolumeUnit:1,", logOf(delta));
    delta.m_dVolumeUnit = 0.5;
    delta.m_nPositionDelta = 7;
    EXPECT_EQ("m_dVolumeUnit:0.5,", logOf(delta));
    // Every other record of the family logs nothing.
    EXPECT_EQ("", logOf(CPriceData()));
    EXPECT_EQ("", logOf(CProduct()));
    EXPECT_EQ("", logOf(COrderError()));
}

// Constructor values that are not the unset markers, the registered prototype included.
TEST(Market, ConstructorValues) {
    testsupport::registerAllRecordModules();
    CPriceData price;
    EXPECT_EQ(0, price.m_pVolume);
    EXPECT_EQ(LLONG_MAX, price.m_nVolume);
    EXPECT_EQ(DBL_MAX, price.m_dLastPrice);
    CInstrumentDetail inst;
    EXPECT_EQ(1, inst.VolumeMultiple);
    EXPECT_EQ(49, inst.MaxMarginSideAlgorithm);
    EXPECT_EQ(0, inst.MinLimitOrderVolume);
    EXPECT_EQ(INT_MAX, inst.MaxLimitOrderVolume);
    EXPECT_EQ(0.0, inst.PrivateBondMarketPrice);
    EXPECT_FALSE(inst.FutureExtra);
    CStkExchangeRateLimit stk;
    EXPECT_EQ(0.00001, stk.m_dCommission);
    EXPECT_EQ(0.001, stk.m_dAskStampTax);
    EXPECT_EQ(100, stk.m_dMultiplier);
    CMarginRateDetail margin;
    EXPECT_EQ(0.2, margin.LongMarginRatioByMoney);
    EXPECT_EQ(INT_MAX, margin.HedgeFlag);
    COrderError oe;
    EXPECT_EQ(48, oe.m_nDirection);
    EXPECT_EQ(-1, oe.m_nOffsetFlag);
    EXPECT_EQ(49, oe.m_nHedgeFlag);
    EXPECT_EQ(0, oe.m_nVolume);
    COtherRight right;
    EXPECT_EQ(1, right.m_nOrigin);
    EXPECT_EQ(365, right.m_nAccruedDays);
    CProductWorkFlow flow;
    EXPECT_EQ(-1, flow.m_nParentFlowId);
    EXPECT_TRUE(flow.m_bAdvisorCancelOrder);
    CProduct product;
    EXPECT_TRUE(product.m_bPassRisk);
    EXPECT_TRUE(product.m_bEnableTrade);
    EXPECT_TRUE(product.m_bEnable);
    EXPECT_EQ(1.0, product.m_dInitUnitNetValue);
    EXPECT_EQ(-1, product.m_nNetValueCalcMethod);
    EXPECT_EQ(1, product.m_eProductFlag);
    EXPECT_EQ(0.0, product.m_dStockCommandTaskInterval);
    EXPECT_EQ(INT_MAX, product.m_nTotalSource);
    CCreateTaskReq task;
    EXPECT_TRUE(task.m_bAutoCreateTask);
    EXPECT_EQ(INT_MAX, task.m_nBatchId);
    CCalcInfo calc;
    EXPECT_EQ((std::vector<int>{51, 49, 48, 0, 52}),
              (std::vector<int>{calc.m_nMarginPriceType, calc.m_nAlgorithm,
                                calc.m_nAvailIncludeCloseProfit, calc.m_nCostAlgorithm,
                                calc.m_nOptionRoyaltyPriceType}));
    EXPECT_EQ(48, CExchangeStatus().m_nInstrumentStatus);
    CFutureHedgeParam hedge;
    EXPECT_EQ(-1, hedge.m_nId);
    EXPECT_EQ(5.0, hedge.m_dHedgeInterval);
    EXPECT_EQ(1, hedge.m_eInst2Prior);
    EXPECT_EQ(49, hedge.m_eHedgeFlag);
    CProductNetValue nav;
    EXPECT_EQ(1.0, nav.m_dPrevNetValue);
    EXPECT_EQ(-1, nav.m_eStatus);
    CPortfolio portfolio;
    EXPECT_EQ(1, portfolio.m_nStaus);
    EXPECT_EQ(DBL_MAX, portfolio.m_dAvailable);
    EXPECT_EQ(255, CO32OrderData().m_nOrderStatus);
    EXPECT_TRUE(CHedgePosition().m_bIsToday);
    EXPECT_EQ(1.0, CBasketHedgeParam().m_dHedgeRatio);
    EXPECT_EQ(0, CAssetsRCStatusOld().m_nScope);
    CCustomMarginRateDetail custom;
    EXPECT_EQ(0.12, custom.OptMarginAdjustRate);
    EXPECT_EQ(0.5, custom.OptMiniGuarantee);
    EXPECT_EQ(1000.0, CCustomStkExchangeRateLimit().m_dMinTransFee);
    EXPECT_EQ(-1, CCategoryInfo().m_eTradeType);
    EXPECT_EQ(0.0000015, CCustomHGTExchangeRateLimit().m_dAskTransactionLevyFinance);
    EXPECT_EQ(1.0, CCustomOutBoardStockExchangeRateLimit().m_dMaxSettlementFee);
    EXPECT_EQ(1, CCustomOutBoardStockExchangeRateLimit().m_dMultiplier);
    CGlobalFeaturePermissionInfo global;
    EXPECT_EQ(-1, global.m_nOrderBeforeHint);
    EXPECT_EQ(24, global.m_nIbConfirmDeal);
    EXPECT_EQ(5.0, global.m_dNetValueThreshold);
    EXPECT_FALSE(global.m_bAccountUnitPositionCanOverSet);
    EXPECT_TRUE(global.m_bTraderCancelCommand);
    CKvBasketItem item;
    EXPECT_EQ(18, item.m_optType);
    EXPECT_EQ(-1, item.m_nOffsetFlag);
    EXPECT_EQ(2, CKvBasket().m_nBrokerType);
    EXPECT_EQ(1, CFlowControlConfig().m_eMode);
    EXPECT_EQ(0, CTradeCtrlInfo().m_nApproveRevokeCmd);

    // The prototypes that the registrations keep hold the same values.
    TypeManager* tm = TypeManager::instance();
    auto proto = [tm](int id) { return tm->getStructDes(id)->prototype; };
    EXPECT_TRUE(static_cast<const CAccountCalcInfo*>(proto(605))->m_bCalcCommissionNeedInterest);
    EXPECT_EQ(0.003, static_cast<const CCustomHGTExchangeRateLimit*>(proto(635))->m_dCommission);
    EXPECT_EQ(60,
              static_cast<const CGlobalFeaturePermissionInfo*>(proto(676))->m_nNetValueInterval);
    EXPECT_EQ(5, static_cast<const CFlowControlConfigData*>(proto(659))->m_nCounts);
}

const FieldDes* field(int id) {
    return TypeManager::instance()->getStructDes((id - 1) / 100)->fieldsById.at(id);
}

TEST(Market, DescriptorAttributes) {
    testsupport::registerAllRecordModules();
    typedef std::vector<std::vector<int> > Lists;
    const FieldDes* last = field(54807);
    EXPECT_EQ(0x840u, last->property);
    EXPECT_EQ(0x5DEFFEu, last->visibleMask);
    EXPECT_EQ(3, last->attrByte);
    EXPECT_EQ(5, last->precision);
    ASSERT_NE(nullptr, last->funcMap);
    EXPECT_EQ((Lists{{54803}, {54804}, {54804}}), last->funcMap->at(3));
    EXPECT_EQ((Lists{{54813}}), last->funcMap->at(5));
    const FieldDes* rate = field(54809);
    EXPECT_EQ(0x10000, rate->attrInt);
    EXPECT_EQ(4, rate->precision);
    EXPECT_TRUE(rate->funcMap->at(4).empty());
    EXPECT_EQ(0x2000u, field(54803)->property);
    // Levels 6 to 10 are invisible and carry no map.
    for (int id = 54852; id <= 54871; ++id) {
        EXPECT_EQ(0u, field(id)->visibleMask) << id;
        EXPECT_EQ(nullptr, field(id)->funcMap) << id;
    }
    EXPECT_EQ(16402, field(55080)->nestedTypeId);
    EXPECT_STREQ("qzservice::CInstrumentFutureExtraPtr", field(55080)->typeName);
    const FieldDes* avail = field(57202);
    EXPECT_EQ(4u, avail->chsNames.size());
    EXPECT_STREQ("可用资金", avail->chsNames[1]);
    EXPECT_EQ((Lists{{54301, 50401}}), avail->funcMap->at(14));
    EXPECT_EQ((Lists{{62402}}), field(62406)->funcMap->at(2));
    for (int id : {63501, 63516, 67401, 67423}) {
        ASSERT_NE(nullptr, field(id)->funcMap) << id;
        EXPECT_EQ(1u, field(id)->funcMap->size()) << id;
        EXPECT_TRUE(field(id)->funcMap->at(18).empty()) << id;
    }
    EXPECT_EQ(0x2002u, field(59508)->property);
    EXPECT_EQ(11u, field(63601)->chsNames.size());
    EXPECT_EQ(12u, field(63602)->chsNames.size());
    EXPECT_STREQ("报价货币", field(63602)->chsNames[9]);
    EXPECT_STREQ(" 止损工作流为主工作流id", field(56307)->chsNames[1]);
    EXPECT_STREQ("|认沽期权空头标的市值*δ|", field(59046)->chsNames[0]);
    EXPECT_EQ(2u, field(60906)->chsNames.size());
    EXPECT_EQ(5u, field(64108)->chsNames.size());
    EXPECT_STREQ("按位处理", field(67689)->chsNames[1]);
    // The hundredth field lies 100 away from typeId x 100, so the descriptor counts it as
    // a base field; the by-id lookup still finds it.
    EXPECT_EQ(99, TypeManager::instance()->getStructDes(676)->ownCount);
    EXPECT_EQ(67700, field(67700)->fieldId);
    // Records held by value register no nested id.
    EXPECT_EQ(-1, field(59704)->nestedTypeId);
    EXPECT_EQ(-1, field(59908)->nestedTypeId);
}

TEST(Market, DerivedAnswersListTheirBaseFields) {
    testsupport::registerAllRecordModules();
    TypeManager* tm = TypeManager::instance();
    const int pairs[][2] = {{582, 514}, {585, 512}, {586, 520}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        const StructDes* d = tm->getStructDes(p[0]);
        const StructDes* base = tm->getStructDes(p[1]);
        EXPECT_EQ(p[1], d->baseId);
        EXPECT_EQ(0, d->ownCount);
        ASSERT_EQ(base->fields.size(), d->fields.size());
        for (size_t i = 0; i < d->fields.size(); ++i) {
            EXPECT_EQ(base->fields[i], d->fields[i]);
        }
        EXPECT_EQ(p[1] * 100 + 1, d->fields[0]->fieldId);
    }
}

TEST(Market, CopiesShareRecordsHeldByPointerOnly) {
    CFutureHedgeParamPair pair;
    pair.m_param1.m_nId = 3;
    pair.m_hedgeStrategyDataPtr.reset(new CHedgeStrategyData());
    IDataPtr copied = pair.copy();
    CFutureHedgeParamPair& copy = static_cast<CFutureHedgeParamPair&>(*copied);
    copy.m_param1.m_nId = 4;
    EXPECT_EQ(3, pair.m_param1.m_nId);
    EXPECT_EQ(pair.m_hedgeStrategyDataPtr, copy.m_hedgeStrategyDataPtr);
    CKvBasket basket;
    basket.m_items.resize(1);
    CKvBasket other(basket);
    other.m_items[0].m_nQuantity = 9;
    EXPECT_EQ(0, basket.m_items[0].m_nQuantity);
}

bson::BSONObj enc(const IData& r, int version) {
    bson::BSONObjBuilder b;
    if (version == 1) {
        r.appendElements(b);
    } else if (version == 2) {
        r.appendElements_v2(b);
    } else {
        r.appendElements_v3(b, true, nullptr);
    }
    return b.obj();
}

TEST(Market, PriceDataThroughEveryEncoding) {
    testsupport::registerAllRecordModules();
    CPriceData q;
    q.m_nPlatformId = 1;
    q.m_strTradingDay = "20240102";
    q.m_strExchangeID = "SH";
    q.m_strInstrumentID = "600000";
    q.m_strInstrumentName = "浦发银行";
    q.m_dLastPrice = 10.125;
    q.m_dUpDownRate = 1.25;
    q.m_nVolume = 5000000000LL;
    q.m_dTurnover = 123456789.5;
    q.m_dPreOpenInterest = 12345.0;
    q.m_dBidPrice1 = 10.12;
    q.m_nBidVolume1 = 300;
    q.m_dAskPrice10 = 10.25;
    q.m_nAskVolume10 = 7;
    q.m_pVolume = -4;
    q.m_strUpdateTime = "09:30:01";
    q.m_nExchangeTime = 93001000;
    q.setExtText("ext");
    TypeManager* tm = TypeManager::instance();
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        bson::BSONObj doc = enc(q, version);
        IDataPtr back = tm->parse(doc);
        ASSERT_TRUE(back);
        ASSERT_EQ(548, back->getStructDes()->typeId);
        const CPriceData& p = static_cast<const CPriceData&>(*back);
        EXPECT_EQ(1, p.m_nPlatformId);
        EXPECT_EQ("20240102", p.m_strTradingDay);
        EXPECT_EQ("浦发银行", p.m_strInstrumentName);
        EXPECT_EQ(10.125, p.m_dLastPrice);
        EXPECT_EQ(1.25, p.m_dUpDownRate);
        EXPECT_EQ(5000000000LL, p.m_nVolume);
        EXPECT_EQ(123456789.5, p.m_dTurnover);
        EXPECT_EQ(12345.0, p.m_dPreOpenInterest);
        EXPECT_EQ(10.12, p.m_dBidPrice1);
        EXPECT_EQ(300, p.m_nBidVolume1);
        EXPECT_EQ(10.25, p.m_dAskPrice10);
        EXPECT_EQ(7, p.m_nAskVolume10);
        EXPECT_EQ(-4, p.m_pVolume);
        EXPECT_EQ(93001000, p.m_nExchangeTime);
        // Members left unset come back unset.
        EXPECT_EQ(DBL_MAX, p.m_dHighestPrice);
        EXPECT_EQ(INT_MAX, p.m_nAskVolume5);
        EXPECT_EQ("ext", p.getExtText());
        EXPECT_EQ("SH____600000", p.getKey());
        EXPECT_EQ(q.getHashKey(7, false), p.getHashKey(7, false));
        EXPECT_EQ(0, enc(q, 1).woCompare(enc(p, 1)));
    }
    // The third encoding carries a price of precision 5 as an int scaled by 10^6.
    bson::BSONObj v3 = enc(q, 3);
    EXPECT_EQ(548, v3.getField("_tID").numberInt());
    bson::BSONElement last = v3.getField("6");
    EXPECT_EQ(bson::NumberInt, last.type());
    EXPECT_EQ(10125000, last.numberInt());
    EXPECT_EQ(bson::String, v3.getField("2").type());
    EXPECT_EQ("SH", v3.getField("2").str());
}

}  // namespace
