// The core record module registers the records of its list, each exactly once, in the
// list's order, with its class name and base; records that no schema file defines yet
// still exist (without fields), so every nested record type can be created.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_Structs.h"

namespace {

using namespace qzservice;

struct Listed {
    int typeId;
    const char* name;
    int baseId;
};

// Registration order of regist_Structs.
// clang-format off
const Listed kOrder[] = {
    {501, "CStockInfo", -1},
    {502, "CPlatformInfo", -1},
    {503, "CBankInfo", -1},
    {505, "LoginReq", -1},
    {506, "CQueryDataReq", -1},
    {507, "CQueryHistoryDataReq", -1},
    {508, "QueryPriceReq", -1},
    {509, "OrderResp", -1},
    {510, "CancelResp", -1},
    {511, "QueryFundResp", -1},
    {512, "QueryOrderResp", -1},
    {513, "QueryAccountResp", -1},
    {514, "QueryPositionResp", -1},
    {515, "QueryTransferSerialResp", -1},
    {516, "QueryAccountStatementResp", -1},
    {517, "QueryDeliveryResp", -1},
    {518, "QueryStockholderResp", -1},
    {519, "TransferResp", -1},
    {520, "QueryBusinessResp", -1},
    {521, "QueryBankResp", -1},
    {522, "QueryBankAmountResp", -1},
    {523, "QueryExchangeResp", -1},
    {524, "QueryInstrumentResp", -1},
    {525, "QueryInstrumentMarginRateResp", -1},
    {526, "QuerySettlementInfoResp", -1},
    {527, "QueryInvestorResp", -1},
    {528, "QueryInstrumentCommissionRateResp", -1},
    {529, "UpdateUserPasswordResp", -1},
    {530, "UpdateTradingAccountPasswordResp", -1},
    {531, "CAmpProductInfo", -1},
    {532, "CCodeOrderParam", -1},
    {533, "CCodeOrderParamList", -1},
    {534, "COrderSetting", -1},
    {535, "COrderCommand", -1},
    {536, "COrderCommandList", -1},
    {537, "COrderTag", -1},
    {538, "CKvOrderTag", -1},
    {539, "COrderInfo", -1},
    {540, "CTaskOpRecord", -1},
    {541, "CTaskDetail", -1},
    {542, "COrderDetail", -1},
    {543, "CAccountDetail", -1},
    {544, "CDealDetail", -1},
    {545, "CPositionDetail", -1},
    {546, "CDealStatics", -1},
    {547, "CPositionStatics", -1},
    {548, "CPriceData", -1},
    {549, "CNotifyMsg", -1},
    {550, "CInstrumentDetail", -1},
    {551, "CExchangeDetail", -1},
    {552, "CCommissionRateDetail", -1},
    {553, "CMarginRateDetail", -1},
    {554, "CStkExchangeRateLimit", -1},
    {555, "CInstrumentFee", -1},
    {556, "COrderError", -1},
    {557, "CCancelError", -1},
    {558, "CCanOrderRequest", -1},
    {559, "CPrepreInstrumentReq", -1},
    {560, "CGrade", -1},
    {561, "COtherRight", -1},
    {562, "CProductWorkFlowNode", -1},
    {563, "CProductWorkFlow", -1},
    {564, "CProduct", -1},
    {565, "CStopLossSetting", -1},
    {566, "CCreateTaskReq", -1},
    {567, "CCalcInfo", -1},
    {568, "CComPositionValue", -1},
    {569, "CSingleOrderLimit", -1},
    {570, "CExchangeStatus", -1},
    {571, "CTaskDetailList", -1},
    {572, "CTransferAccountDetail", -1},
    {573, "CBankEnable", -1},
    {574, "CBankData", -1},
    {575, "QueryTransferBanksResp", -1},
    {576, "TransferReq", -1},
    {577, "QueryBankInfoReq", -1},
    {578, "QueryBankInfoResp", -1},
    {579, "CFutureHedgeParam", -1},
    {580, "CProductNetValue", -1},
    {581, "SMTQueryFundResp", -1},
    {582, "SMTQueryPositionResp", 514},
    {583, "SMTQueryPositionCompactsResp", -1},
    {584, "SMTQueryHistoryOrderResp", -1},
    {585, "SMTQueryOrderResp", 512},
    {586, "SMTQueryBusinessResp", 520},
    {587, "SMTQueryUnderlyingSecuritiesResp", -1},
    {588, "SMTQuerySellSecutitesResp", -1},
    {589, "SMTQueryInterestRateResp", -1},
    {590, "AccountStaticsData", -1},
    {591, "ProductStaticsData", -1},
    {592, "CMessage", -1},
    {593, "CO32TradingData", -1},
    {594, "CPortfolio", -1},
    {595, "CO32OrderData", -1},
    {596, "CClosePositionRequest", -1},
    {16384, "CHedgeStrategyData", -1},
    {597, "CFutureHedgeParamPair", -1},
    {598, "CHedgePosition", -1},
    {599, "CBasketHedgeParam", -1},
    {600, "CProductInfo", -1},
    {601, "CProductTimeZoneProfit", -1},
    {602, "CCombinePositionDetail", -1},
    {603, "CAssetsRCStatusOld", -1},
    {604, "CSimPriceData", -1},
    {605, "CAccountCalcInfo", -1},
    {606, "CClearDetail", -1},
    {607, "CCustomCommissionRateDetail", -1},
    {608, "CCustomMarginRateDetail", -1},
    {609, "CCustomStkExchangeRateLimit", -1},
    {610, "CCustomStockInstrumentFee", -1},
    {611, "CCustomFutureInstrumentFee", -1},
    {612, "CAssetsRCSingleStatus", -1},
    {613, "CAssetsRCStatus", -1},
    {614, "CCategoryInfo", -1},
    {615, "CRCSingleResult", -1},
    {616, "ClearPositionAdjustItem", -1},
    {617, "ClearAdjustItem", -1},
    {618, "QueryPledgeResp", -1},
    {619, "CPledgeRate", -1},
    {620, "CStructuredFundInfo", -1},
    {621, "CChaiHeRate", -1},
    {622, "QuerySubscribInfoResp", -1},
    {623, "QueryFundFlowResp", -1},
    {624, "CPositionDelta", -1},
    {625, "CAccountGroup", -1},
    {626, "CLoginInfo", -1},
    {627, "CAlgorithmsParamNode", -1},
    {628, "CAlgorithmsParams", -1},
    {629, "CO32DealData", -1},
    {630, "CCostDetail", -1},
    {631, "QueryLockPositionResp", -1},
    {632, "CLockPosition", -1},
    {633, "CStockOptionFeeRate", -1},
    {634, "SMTQueryTodayPositionCompactsResp", -1},
    {635, "CCustomHGTExchangeRateLimit", -1},
    {636, "CExchangeRateInfo", -1},
    {637, "QueryReferenceRateResp", -1},
    {638, "CCustomHGTInstrumentFee", -1},
    {639, "CMarketStatus", -1},
    {640, "CCombinedSettlementDetail", -1},
    {641, "CUnsettledDetail", -1},
    {642, "CSettlementRateInfo", -1},
    {643, "CSettlementRateInfoConfig", -1},
    {644, "CombinedSettlementResp", -1},
    {645, "QueryUnsettledDetailResp", -1},
    {647, "COrderUserParam", -1},
    {649, "QueryContractAccountResp", -1},
    {650, "CContractAccount", -1},
    {651, "CProductGroup", -1},
    {652, "COperateDataReq", -1},
    {653, "CPortfolioIncrement", -1},
    {655, "CPortfolioIncrementPosition", -1},
    {657, "CStructuredFundFeeInfo", -1},
    {658, "CStructuredFundFee", -1},
    {659, "CFlowControlConfigData", -1},
    {660, "CFlowControlConfig", -1},
    {661, "CPositionTradeTable", -1},
    {662, "QueryETFComponentStockResp", -1},
    {663, "CETFComponentStockInfo", -1},
    {664, "CFrozenData", -1},
    {665, "QueryIPOLuckyInfoResp", -1},
    {666, "CIPOLuckyInfo", -1},
    {667, "QueryFeeResp", -1},
    {669, "CMainCommandSplitRecord", -1},
    {670, "CSubCommandRemain", -1},
    {671, "CSubCommandRecord", -1},
    {672, "CNodeSplitCommandRecord", -1},
    {673, "CQueryHistoryDataSubsectionReq", -1},
    {674, "CCustomOutBoardStockExchangeRateLimit", -1},
    {675, "CCustomOutBoardStockInstrumentFee", -1},
    {676, "CGlobalFeaturePermissionInfo", -1},
    {677, "QueryStorageResp", -1},
    {678, "CStructeFundPositiondetail", -1},
    {679, "CKvBasketItem", -1},
    {680, "CKvBasket", -1},
    {681, "CStructVolume", -1},
    {682, "CTradeCtrlInfo", -1},
    {684, "QuerySubscribNumberResp", -1},
    {685, "CProductOtherRights", -1},
    {688, "COrderCommandDetail", -1},
    {689, "CPledgeExpireRemind", -1},
    {690, "CMdlTradeType", -1},
    {691, "CWholeQuotedivision", -1},
    {693, "CCustomSPInstrumentFee", -1},
    {695, "CCustomSPRateDetail", -1},
    {697, "CExchangeRate", -1},
    {698, "CMatcherInfo", -1},
    {699, "CAccountMatcherDetail", -1},
    {700, "CCustomSgtExchangeRateLimit", -1},
    {701, "CCustomSgtInstrumentFee", -1},
    {703, "CPositionStopLossAndProfit", -1},
    {704, "CIBankCodeOrderParam", -1},
    {705, "CQueryDataIncReq", -1},
    {706, "CQueryExerciseDetailReq", -1},
    {707, "QueryExerciseDetailResp", -1},
    {708, "CExerciseDetail", -1},
    {709, "CStockOptionFeeItem", -1},
    {710, "CProductMaxRetrace", -1},
    {711, "CGroupCategorySubInfo", -1},
    {717, "SmtQueryTransferPositionReq", -1},
    {718, "SmtTransferPosition", -1},
    {719, "NeeqShareItem", -1},
    {720, "NeeqShareData", -1},
    {721, "CUserVisualPermissionInfo", -1},
    {722, "CProductTradeType", -1},
    {723, "CSecuAccount", -1},
    {724, "SMTQueryTransferablePledgeResp", -1},
    {725, "CCustomInterBankCommissionRateLimit", -1},
    {726, "CCustomInterBankDeliveryRateLimit", -1},
    {727, "CCustomInterBankInstrumentFee", -1},
    {728, "CIBankPledgeBondInfo", -1},
    {729, "CIBankAccountDetail", -1},
    {730, "CBlockTradeDataItem", -1},
    {731, "CBlockTradeData", -1},
    {732, "CRcMsgPersistence", -1},
    {733, "CAlgoParam", -1},
    {734, "CAlgoTradeType", -1},
    {735, "CShortcutApproval", -1},
    {738, "CHiddenField", -1},
    {745, "CEtfHedgeParam", -1},
    {746, "CAutoPriceParam", -1},
    {747, "QueryDebtInfoResp", -1},
    {750, "SMTQueryCompactChangeResp", -1},
    {751, "CTradeTimeConfig", -1},
    {752, "CRevokeOrder", -1},
    {753, "CIPOLukyDetail", -1},
    {754, "CAutoAcceptOrExecuteOrder", -1},
    {755, "CPFPositionStatics", 547},
    {756, "CStockDividendInfo", -1},
    {757, "CAccountFunds", -1},
    {758, "CPortfolioIncrementFunds", -1},
    {759, "CCommandOtherParam", -1},
    {760, "QueryPositionCompactsResp", -1},
    {761, "CRepurchaseDetail", -1},
    {762, "CMsgStructured", -1},
    {763, "CChangeOrderPrice", -1},
    {764, "CCodeRelation", -1},
    {765, "CPortfolioDividendConfig", -1},
    {766, "CPortfolioNewShareConfig", -1},
    {767, "CLocalInfo", -1},
    {768, "CSuspensionFairValue", -1},
    {769, "CFundOrderCommand", -1},
    {770, "CPortfolioIncreReserveStock", -1},
    {771, "CAccountRCFrozenData", -1},
    {772, "SMTQueryFinCashNoResp", -1},
    {773, "SMTQuerySloCashNoResp", -1},
    {774, "CStopLossSinglePriceSetting", -1},
    {775, "CPluginMonitorSetting", -1},
    {776, "CCPluginMonitorInfo", -1},
    {777, "SMTQueryAssureSecutitesResp", -1},
    {778, "CUserConfig", -1},
    {779, "QueryReservationResp", -1},
    {780, "QueryUndueappointmentResp", -1},
    {781, "QueryProductResp", -1},
    {782, "CFixedIncomeBusiness", -1},
    {783, "CAccountOptionMarginRate", -1},
    {784, "QueryMarginRateResp", -1},
    {785, "QueryReduceVolumeResp", -1},
    {786, "CDorvexLimt", -1},
    {789, "CWatchOrderDeal", -1},
    {790, "CBusLimit", -1},
    {791, "CBusApiLimit", -1},
    {792, "CTransferStream", -1},
    {793, "CProductDueRemindSetting", -1},
    {794, "CRiskBusPollingTime", -1},
    {795, "CTriggerTimeParam", -1},
    {796, "CShareholderMeetingInfo", -1},
    {797, "QueryShareholderMeetingInfoResp", -1},
    {798, "CVoteDetail", -1},
    {799, "QueryVoteResp", -1},
    {800, "CVoteInfo", -1},
    {801, "CVoteBillInfo", -1},
    {802, "QueryVoteBillInfoResp", -1},
    {803, "VoteResp", -1},
    {804, "QueryRepurchaseAgreementContractResp", -1},
    {805, "CRepurchaseAgreementContractInfo", -1},
    {806, "CRepurchaseAgreementParam", -1},
    {807, "CAlgorithmTradeParamSeting", -1},
    {808, "CValueRangeItsm", -1},
    {809, "CPledgedBondInfo", -1},
    {810, "QueryTransactionInCashCanBuyNumResp", -1},
    {811, "CRepurchasePendingOrder", -1},
    {812, "CERCCacheItem", -1},
    {813, "CRepurchaseIntentionOrder", -1},
    {814, "QueryIntentionOrderResp", -1},
    {815, "QueryPendingOrderResp", -1},
    {816, "CAlgoDealPerformance", -1},
    {817, "CAlgorithmStrategy", -1},
    {818, "CAutoRepurchaseConfig", -1},
    {820, "CFairTradeSetting", -1},
    {822, "CFairTradeTypeSetting", -1},
    {824, "CFairTradeFuncSetting", -1},
    {825, "RegulateSystemInfo", -1},
    {826, "COrdinaryOrderParam", -1},
    {827, "CAlgorithmOrderParam", -1},
    {829, "QueryProperJudgmentResp", -1},
    {830, "QueryResultSaveResp", -1},
    {831, "QueryContractConfirmResp", -1},
    {832, "QueryGuideCheckResp", -1},
    {833, "QueryBasicInfoResp", -1},
    {834, "QueryQuestionnaireTopicsResp", -1},
    {835, "QueryProductGeneralInfoResp", -1},
    {836, "QueryProductPositionResp", -1},
    {837, "QueryOsbBizResp", -1},
    {838, "QueryHistoryPositionResp", -1},
    {839, "QueryRiskToleranceResp", -1},
    {840, "QueryOsbOrderResp", -1},
    {841, "QueryAccountInfoResp", -1},
    {842, "QueryCusInforByCusNoResp", -1},
    {843, "CTransactionInCashExtraParam", -1},
    {844, "COptionCombStrategy", -1},
    {845, "COptionCombStrategyComponent", -1},
    {846, "COptionCombExerciseParam", -1},
    {847, "COptionCombStrategyParam", -1},
    {848, "CSpreadLimitExtraParam", -1},
    {849, "QueryCombPositionResp", 514},
    {850, "CStkOptCombPositionDetail", -1},
    {851, "CEmailInfo", -1},
    {853, "CProductValuationInfo", -1},
    {855, "CValuationAutoImport", -1},
    {856, "CSOTCInstrumentDetail", 550},
    {857, "CBrokerFinanic", -1},
    {858, "COsbOrderParam", -1},
    {859, "COrderServiceMarketPriceTypeSetting", -1},
    {860, "CProductUnit", -1},
    {861, "CProductUnitData", -1},
    {862, "QueryEnquirySubscribInfoReq", -1},
    {863, "QueryEnquirySubscribInfoResp", -1},
    {864, "New3BoardNewStockAskPrice", -1},
    {865, "COrderSummary", -1},
    {866, "CQueryDataHashReq", -1},
    {868, "CLMTCommandParam", -1},
    {869, "CLMTOrderParam", -1},
    {870, "LMTUnderlyingSecuritiesResp", -1},
    {871, "CLMTStockInfo", -1},
    {872, "CLMTStatusInfo", -1},
    {873, "LMTLendCompactResp", -1},
    {875, "COrderCommandAutoDispatchRule", -1},
    {877, "COrderCommandAutoDispatchSetting", -1},
    {879, "CIBankPartyInfo", -1},
    {881, "CIBankLendingExtraParam", -1},
    {883, "CIBankDisplaceExtraParam", -1},
    {884, "CTaskReqAlgoRef", -1},
    {885, "CBondInfo", -1},
    {8866, "CFundRiskWarningInfo", -1},
    {16231, "CQueryCompactReqV2", -1},
    {16332, "CPortfolioBasicInfo", -1},
    {16333, "CPortfolioPublicStock", -1},
    {16334, "CRouteUnitData", -1},
    {16335, "COrderRouteInfo", -1},
    {16336, "CStockDealStatics", -1},
    {16337, "CGetLogInfo", -1},
    {16338, "CAlgoTerminalAccessSetting", -1},
    {16339, "CSettlementInfo", -1},
    {16340, "QueryRepayFundFlowResp", -1},
    {16341, "COpenDayProductNetValue", -1},
    {16342, "CSupperPriceSetting", -1},
    {16343, "CCreateTaskResp", -1},
    {16344, "CProductMinuteNetValue", -1},
    {16346, "CAccountCustomFee", -1},
    {16347, "CProductStatics", -1},
    {16348, "CCreditAppointmentInfo", -1},
    {16349, "CCreditQuotaAllocationReq", -1},
    {16350, "CCreditQuotaAllocationResp", -1},
    {16351, "QueryComFundResp", -1},
    {16352, "QueryComPositionResp", -1},
    {16353, "QueryComFundFlowResp", -1},
    {16354, "QueryOnRoadResp", -1},
    {16355, "CSingleStockHolderV1", -1},
    {16356, "CStockHoldersV1", -1},
    {16357, "CAgreePledgeBondInfo", -1},
    {16358, "QueryContractPledgeBondsResp", -1},
    {16359, "QueryNonTradableStockVolResp", -1},
    {16360, "CNonTradeStockVolumeInfo", -1},
    {16361, "CTraderOrderIndependent", -1},
    {16362, "CAssetUnitPositionAdjustRecord", -1},
    {16363, "CAssetUnitFundAdjustRecord", -1},
    {16364, "CAccountBrokerConnectInfo", -1},
    {16365, "QueryOptionFundResp", -1},
    {16366, "CExGlobalFeaturePermissionInfo", -1},
    {16367, "CBlockTradeSetting", -1},
    {16368, "COtherRightRestrictedCodeDetail", -1},
    {16369, "COtherRightRestrictedContent", -1},
    {16370, "CAccountFrozenSetting", -1},
    {16371, "CBondTradeInfo", -1},
    {16372, "CAccountPositionSetting", -1},
    {16373, "CPositionProductStatics", 547},
    {16374, "CManMultiHedgeParam", -1},
    {16375, "COuterFutureExtraParam", -1},
    {16376, "CCommandConditionToken", -1},
    {16377, "CCommandConditionExpression", -1},
    {16378, "CCommandConditionParam", -1},
    {16379, "CRawAccountDetail", -1},
    {16380, "CPositionReductionDetail", -1},
    {16381, "CalcReq", -1},
    {16382, "QueryPositionReductionResp", -1},
    {16383, "CCondHedgeParam", -1},
    {16385, "CategoryItemInfo", -1},
    {16386, "CTagInfo", -1},
    {16387, "CDelayInfo", -1},
    {16388, "CDealerDetail", -1},
    {16389, "QueryBondDeclareQuoteInfoResp", -1},
    {16390, "CBondDeclareQuoteInfo", -1},
    {16391, "CAdviceParam", -1},
    {16392, "CInvestAdvice", -1},
    {16393, "COpVolumeReq", -1},
    {16394, "CFICCCreditDetail", -1},
    {16395, "CFICCMarginRateDetail", -1},
    {16396, "CFICCDeductRelation", -1},
    {16397, "CFICCPEEDeductRate", -1},
    {16398, "CNetworkConnectWhite", -1},
    {16399, "CPythonMoniterInfo", -1},
    {16400, "CFiccAgreeSetting", -1},
    {16402, "CInstrumentFutureExtra", -1},
    {16403, "CAccWaitSettlementDetail", -1},
    {16404, "CTradeRiskWarningRecord", -1},
    {16410, "CHandlingRateDetail", -1},
    {16411, "CFiccDealerInfo", -1},
    {16412, "CHsAccountInfo", -1},
    {16413, "CTradeSettingInfo", -1},
    {16414, "CMsgCollectorInfo", -1},
    {16415, "CRevolveUnitInfo", -1},
    {16416, "CRevolveUnitAccountGroup", -1},
    {16417, "CCustomAllInstrumentFee", -1},
    {16418, "CUserDefaultAuth", -1},
    {16419, "CDealerDetailNew", -1},
    {16420, "CExecOrderDetail", -1},
    {16421, "CFundRiskStockInfo", -1},
    {16422, "CCommissionRateExtra", -1},
    {16423, "CModifyTaskReq", -1},
    {16424, "CModifyTaskResp", -1},
    {16425, "CETFPCFDetail", -1},
    {16426, "CBondInterestPayInfo", -1},
    {16427, "CModifyOrderReq", -1},
    {16428, "CModifyOrderResp", -1},
    {16429, "CCreateTaskQueueReq", -1},
    {16430, "CRepurchaseAgreementContractExtraInfo", -1},
    {16431, "CBondPositionstatic", -1},
    {16432, "QueryClientInfoResp", -1},
    {16433, "CFutureExtraInfo", -1},
    {16434, "CFutureUnitFeeBondInfo", -1},
    {16435, "CCommonQueryResult", -1},
    {16436, "CNewMessageInfo", -1},
    {16437, "CNewMessage", -1},
    {16438, "CIPOLuckyStatics", -1},
    {16439, "CCTPServiceParam", -1},
    {16440, "CFtOptionTradeCost", -1},
    {16441, "CNetValueSetting", -1},
    {16442, "CBondTradeExtraParam", -1},
    {16443, "QueryBondValuationInfoResp", -1},
    {16444, "QueryBondValuationDeviationResp", -1},
    {16445, "CProductTimeInfo", -1},
    {16446, "CAutoDispatchSetting", -1},
    {16447, "CFutureAssetUnitCustomFee", -1},
    {16449, "CQueryBondInfoReq", -1},
    {16450, "CPositionExternalData", -1},
};
// clang-format on
const size_t kOrderCount = sizeof(kOrder) / sizeof(kOrder[0]);

TEST(ModuleOrder, ListIsWhole) {
    EXPECT_EQ(456u, kOrderCount);
    std::set<int> ids;
    for (const Listed& e : kOrder) {
        EXPECT_TRUE(ids.insert(e.typeId).second) << e.typeId;
    }
}

TEST(ModuleOrder, EveryListedRecordIsRegistered) {
    EXPECT_EQ(0, regist_Structs());
    TypeManager* tm = TypeManager::instance();
    std::map<int, int> pos;
    for (size_t i = 0; i < kOrderCount; ++i) {
        pos[kOrder[i].typeId] = static_cast<int>(i);
    }
    for (const Listed& e : kOrder) {
        SCOPED_TRACE(e.typeId);
        const StructDes* d = tm->getStructDes(e.typeId);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(e.typeId, d->typeId);
        EXPECT_EQ(e.name, d->name);
        EXPECT_EQ(e.baseId, d->baseId);
        EXPECT_NE(nullptr, d->prototype);
        IDataPtr r = tm->create(e.typeId);
        ASSERT_TRUE(r);
        EXPECT_EQ(d, r->getStructDes());
        if (e.baseId != -1) {
            // The base comes first, so the derived descriptor lists the base's fields
            // after its own.
            auto b = pos.find(e.baseId);
            ASSERT_NE(pos.end(), b);
            EXPECT_LT(b->second, pos[e.typeId]);
            const StructDes* bd = tm->getStructDes(e.baseId);
            ASSERT_NE(nullptr, bd);
            ASSERT_EQ(bd->fields.size() + d->ownCount, d->fields.size());
            for (size_t i = 0; i < bd->fields.size(); ++i) {
                EXPECT_EQ(bd->fields[i], d->fields[d->ownCount + i]);
            }
        }
    }
}

// The generated id list comes from the same sequence as the module's registration calls:
// the module's records stand in it as one run, in the list's order, and no listed record
// appears anywhere else.
TEST(ModuleOrder, RegistrationFollowsTheList) {
    size_t start = kRecordTypeCount;
    for (size_t i = 0; i < kRecordTypeCount; ++i) {
        if (kRecordTypeIds[i] == kOrder[0].typeId) {
            start = i;
            break;
        }
    }
    ASSERT_LT(start, kRecordTypeCount);
    ASSERT_LE(start + kOrderCount, kRecordTypeCount);
    for (size_t i = 0; i < kOrderCount; ++i) {
        EXPECT_EQ(kOrder[i].typeId, kRecordTypeIds[start + i]) << "at " << i;
    }
    std::set<int> listed;
    for (const Listed& e : kOrder) {
        listed.insert(e.typeId);
    }
    for (size_t i = 0; i < kRecordTypeCount; ++i) {
        if (i < start || i >= start + kOrderCount) {
            EXPECT_EQ(0u, listed.count(kRecordTypeIds[i])) << kRecordTypeIds[i];
        }
    }
}

// A record that no schema file gives fields yet is still a complete type: created,
// encoded and decoded as an empty record of its own type.
TEST(ModuleOrder, FieldlessRecordsRoundTrip) {
    EXPECT_EQ(0, regist_Structs());
    TypeManager* tm = TypeManager::instance();
    for (const Listed& e : kOrder) {
        const StructDes* d = tm->getStructDes(e.typeId);
        ASSERT_NE(nullptr, d);
        if (!d->fields.empty()) {
            continue;
        }
        SCOPED_TRACE(e.typeId);
        IDataPtr r = tm->create(e.typeId);
        ASSERT_TRUE(r);
        bson::BSONObjBuilder b;
        r->appendElements(b);
        IDataPtr back = tm->parse(b.obj());
        ASSERT_TRUE(back);
        EXPECT_EQ(e.typeId, back->getStructDes()->typeId);
        EXPECT_EQ("", back->getKey());
    }
}

// A module whose registration fails part-way reports it: the first call passes the
// failure on, every later call returns -1 instead of claiming success. Run in a child
// process, since the module stays partly registered.
void failPartWay() {
    // The last record of the list is taken before the module runs.
    static StructDes taken(16450, -1, "Taken", nullptr);
    TypeManager::instance()->registerType(&taken, &fCreateInstance<CStockInfo>);
    bool threw = false;
    try {
        regist_Structs();
    } catch (const std::string&) {
        threw = true;
    }
    // The records before the failing one are registered; the taken id keeps its owner.
    bool partly = TypeManager::instance()->getStructDes(16449) == &CQueryBondInfoReq::s_desc &&
                  TypeManager::instance()->getStructDes(16450) == &taken;
    std::exit(threw && partly && regist_Structs() == -1 && regist_Structs() == -1 ? 0 : 1);
}

TEST(ModuleOrderDeathTest, FailedRegistrationIsNotReportedAsSuccess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(failPartWay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
