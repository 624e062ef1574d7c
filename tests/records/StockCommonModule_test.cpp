// The stock module as one registration: every record of its declaration order, each once,
// with its class name, base and field count; the ids between its blocks left free; derived
// records carrying their base's fields after their own; key texts and hash keys of records
// the older tests do not reach (expected hashes computed independently of the library);
// and descriptor details of each field family the module uses.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"

namespace {

using namespace qzservice;

struct Listed {
    int typeId;
    const char* name;
    int baseId;
    size_t ownFields;
};

// Registration order of regist_StockCommon: seven id blocks.
// clang-format off
const Listed kOrder[] = {
    {16701, "StockLoginResp", -1, 9},
    {16702, "StockQueryFundReq", -1, 6},
    {16703, "StockQueryFundResp", -1, 21},
    {16704, "StockQueryAccountReq", -1, 5},
    {16705, "StockQueryAccountResp", -1, 10},
    {16706, "StockQueryStockholderReq", -1, 5},
    {16707, "StockQueryStockholderResp", -1, 13},
    {16708, "StockQueryPositionReq", -1, 10},
    {16709, "StockQueryPositionResp", -1, 22},
    {16710, "StockQueryOrderReq", -1, 13},
    {16711, "StockQueryOrderResp", -1, 56},
    {16712, "StockQueryBusinessReq", -1, 13},
    {16713, "StockQueryBusinessResp", -1, 43},
    {16714, "StockQueryDeliveryReq", -1, 10},
    {16715, "StockQueryDeliveryResp", -1, 26},
    {16716, "StockQueryAccountStatementReq", -1, 8},
    {16717, "StockQueryAccountStatementResp", -1, 17},
    {16718, "StockQueryTransferBanksReq", -1, 5},
    {16719, "StockQueryTransferBanksResp", -1, 6},
    {16720, "StockTransferReq", -1, 11},
    {16721, "StockTransferResp", -1, 3},
    {16722, "StockQueryTransferSerialReq", -1, 10},
    {16723, "StockQueryTransferSerialResp", -1, 18},
    {16724, "StockQueryHistoryTransferSerialReq", -1, 6},
    {16725, "StockQueryHistoryTransferSerialResp", -1, 11},
    {16726, "StockOrderReq", -1, 59},
    {16727, "StockOrderResp", -1, 6},
    {16728, "StockCancelReq", -1, 15},
    {16729, "StockCancelResp", -1, 5},
    {16730, "StockBatchOrderReq", -1, 5},
    {16731, "StockBatchOrderResp", -1, 4},
    {16732, "StockBatchCancelReq", -1, 3},
    {16733, "StockBatchCancelResp", -1, 2},
    {16734, "StockQueryBizIncReq", -1, 8},
    {16735, "StockQueryBankAmountReq", -1, 7},
    {16736, "StockQueryBankAmountResp", -1, 7},
    {16737, "StockQueryBankInfoReq", -1, 1},
    {16738, "StockQueryBankInfoResp", -1, 4},
    {16739, "StockUpdateTradingAccountPasswordReq", -1, 5},
    {16740, "StockUpdateTradingAccountPasswordResp", -1, 2},
    {16741, "StockSMTOrderReq", -1, 21},
    {16742, "StockSMTOrderResp", -1, 6},
    {16743, "StockSMTCashRepayReq", -1, 12},
    {16744, "StockSMTCashRepayResp", -1, 3},
    {16745, "StockSMTSecuRepayReq", -1, 14},
    {16746, "StockSMTSecuRepayResp", -1, 4},
    {16747, "StockSMTCancelReq", 16728, 0},
    {16748, "StockSMTCancelResp", 16729, 0},
    {16749, "StockSMTQueryFundReq", -1, 3},
    {16750, "StockSMTQueryFundResp", -1, 36},
    {16751, "StockSMTQueryPositionReq", -1, 7},
    {16752, "StockSMTQueryPositionResp", 16709, 11},
    {16753, "StockSMTQueryPositionCompactsReq", -1, 14},
    {16754, "StockSMTQueryPositionCompactsResp", -1, 41},
    {16755, "StockSMTQueryOrderReq", -1, 9},
    {16756, "StockSMTQueryOrderResp", 16711, 7},
    {16757, "StockSMTQueryHistoryOrderReq", -1, 13},
    {16758, "StockSMTQueryHistoryOrderResp", -1, 28},
    {16759, "StockSMTQueryBusinessReq", -1, 8},
    {16760, "StockSMTQueryBusinessResp", 16713, 6},
    {16761, "StockSMTQueryUnderlyingSecuritiesReq", -1, 7},
    {16762, "StockSMTQueryUnderlyingSecuritiesResp", -1, 13},
    {16763, "StockSMTQuerySellSecutitesReq", -1, 7},
    {16764, "StockSMTQuerySellSecutitesResp", -1, 13},
    {16765, "StockSMTQueryInterestRateReq", -1, 3},
    {16766, "StockSMTQueryInterestRateResp", -1, 6},
    {16767, "StockQueryPledgeReq", -1, 2},
    {16768, "StockQueryPledgeResp", -1, 8},
    {16769, "StockQuerySubscribInfoReq", -1, 8},
    {16770, "StockQuerySubscribInfoResp", -1, 9},
    {16771, "StockQueryFundFlowReq", -1, 8},
    {16772, "StockQueryFundFlowResp", -1, 31},
    {16773, "StockPushOrderResp", 16711, 5},
    {16774, "StockPushBusinessResp", 16713, 1},
    {16775, "StockPushCancelResp", -1, 6},
    {16777, "StockSMTQueryTodayPositionCompactsReq", -1, 5},
    {16778, "StockSMTQueryTodayPositionCompactsResp", -1, 17},
    {16779, "New3BoardOrderReq", -1, 19},
    {16780, "New3BoardOrderResp", -1, 3},
    {16781, "StockSMTCollateralTransferReq", -1, 12},
    {16782, "StockSMTCollateralTransferResp", -1, 4},
    {16783, "StockQueryETFComponentStockReq", -1, 8},
    {16784, "StockQueryETFComponentStockResp", -1, 14},
    {16785, "StockQueryIPOLuckyInfoReq", -1, 4},
    {16786, "StockQueryIPOLuckyInfoResp", -1, 13},
    {16787, "StockIPOCancelReq", -1, 11},
    {16788, "StockIPOCancelResp", -1, 6},
    {16789, "LoginRecordReq", -1, 5},
    {16790, "StockQuerySubscribNumberReq", -1, 4},
    {16791, "StockQuerySubscribNumberResp", -1, 11},
    {16792, "StockSMTSetRepayPriorityReq", -1, 6},
    {16793, "StockSMTSetRepayPriorityResp", -1, 7},
    {16794, "StockSMTQueryTransferablePledgeReq", -1, 9},
    {16795, "StockSMTQueryTransferablePledgeResp", -1, 18},
    {16796, "StockQuerySubscribNewStock", -1, 10},
    {16797, "StockSMTQueryCompactChangeReq", -1, 9},
    {16798, "StockSMTQueryCompactChangeResp", -1, 19},
    {16799, "StockFundTransferReq", -1, 9},
    {16800, "StockSecuTransferReq", -1, 10},
    {16801, "StockSMTCompactRenewalApplyReq", -1, 13},
    {16802, "StockSMTCompactRenewalApplyResp", -1, 5},
    {16803, "StockSMTQueryFinCashNoReq", -1, 2},
    {16804, "StockSMTQueryFinCashNoResp", -1, 20},
    {16805, "StockSMTQuerySloCashNoReq", -1, 5},
    {16806, "StockSMTQuerySloCashNoResp", -1, 23},
    {16807, "StockSMTQueryAssureSecutitesReq", -1, 6},
    {16808, "StockSMTQueryAssureSecutitesResp", -1, 10},
    {16809, "StockQuotationReq", -1, 13},
    {16810, "StockQuotationResp", -1, 3},
    {16811, "StockQueryReservationReq", -1, 7},
    {16812, "StockQueryReservationResp", -1, 14},
    {16813, "StockQueryUndueappointmentReq", -1, 7},
    {16814, "StockQueryUndueappointmentResp", -1, 17},
    {16815, "StockPurchaseReq", -1, 10},
    {16816, "StockPurchaseResp", -1, 3},
    {16817, "StockQueryProductReq", -1, 5},
    {16818, "StockQueryProductResp", -1, 13},
    {16819, "StockQueryReduceVolumeReq", -1, 2},
    {16820, "StockQueryReduceVolumeResp", -1, 7},
    {16821, "StockQueryShareholderMeetingInfoReq", -1, 2},
    {16822, "StockQueryShareholderMeetingInfoResp", -1, 14},
    {16823, "StockQueryVoteBillInfoReq", -1, 6},
    {16824, "StockQueryVoteBillInfoResp", -1, 18},
    {16825, "StockQueryVoteReq", -1, 7},
    {16826, "StockQueryVoteResp", -1, 21},
    {16827, "StockVoteReq", -1, 10},
    {16828, "StockVoteResp", -1, 3},
    {16829, "StockQueryRepurchaseAgreementContractReq", -1, 8},
    {16830, "StockQueryRepurchaseAgreementContractResp", -1, 34},
    {16831, "StockQueryTransactionInCashCanBuyNumReq", -1, 7},
    {16832, "StockQueryTransactionInCashCanBuyNumResp", -1, 3},
    {16833, "StockQueryIntentionOrderReq", -1, 7},
    {16834, "StockQueryIntentionOrderResp", -1, 19},
    {16835, "StockQueryPendingOrderReq", -1, 9},
    {16836, "StockQueryPendingOrderResp", -1, 51},
    {16837, "StockQueryOpVolumeReq", -1, 17},
    {16838, "StockQueryOpVolumeResp", -1, 5},
    {16839, "QueryOpVolumeReq", -1, 2},
    {16840, "New3BoardQueryEnquirySubscribInfoReq", -1, 8},
    {16841, "New3BoardQueryEnquirySubscribInfoResp", -1, 20},
    {16842, "CCreditDetail", -1, 35},
    {16843, "StockSMTQueryCreditDetailResp", -1, 38},
    {16844, "StockQuerySettlementInfoReq", -1, 7},
    {16845, "StockQuerySettlementInfoResp", -1, 9},
    {16846, "StockQueryRepayFundFlowReq", -1, 7},
    {16847, "StockQueryRepayFundFlowResp", -1, 14},
    {16848, "StockLMTUnderlyingSecuritiesReq", -1, 6},
    {16849, "StockLMTUnderlyingSecuritiesResp", -1, 13},
    {16850, "StockLMTLendCompactReq", -1, 6},
    {16851, "StockLMTLendCompactResp", -1, 34},
    {16852, "StockSMTAppointmentReq", -1, 13},
    {16853, "StockSMTAppointmentResp", -1, 3},
    {16854, "StockSmtQuotaAllocationReq", -1, 4},
    {16855, "StockSmtQuotaAllocationResp", -1, 3},
    {16856, "StockQueryComFundReq", -1, 8},
    {16857, "StockQueryComFundResp", -1, 11},
    {16858, "StockQueryComPositionReq", -1, 10},
    {16859, "StockQueryComPositionResp", -1, 19},
    {16860, "StockQueryComFundFlowReq", -1, 8},
    {16861, "StockQueryComFundFlowResp", -1, 17},
    {16862, "StockQueryContractPledgeBondsReq", -1, 7},
    {16863, "StockQueryContractPledgeBondsResp", -1, 13},
    {16864, "StockQueryNonTradableStockVolReq", -1, 7},
    {16865, "StockQueryNonTradableStockVolResp", -1, 11},
    {16866, "StockQueryPendingOrderBondsReq", -1, 6},
    {16867, "StockQueryPendingOrderBondsResp", -1, 9},
    {16868, "StockQueryOrderBondsReq", -1, 7},
    {16869, "StockQueryOrderBondsResp", -1, 10},
    {16870, "StockQueryOnRoadReq", -1, 10},
    {16871, "StockQueryOnRoadResp", -1, 28},
    {16872, "StockQueryBranchNoReq", -1, 2},
    {16873, "StockQueryBranchNoResp", -1, 8},
    {16874, "StockQueryPositionReductionReq", -1, 10},
    {16875, "StockQueryPositionReductionResp", -1, 17},
    {16876, "QueryLatencyReq", -1, 2},
    {16877, "QueryLatencyResp", -1, 4},
    {16878, "StockBondTradeReq", -1, 46},
    {16879, "StockQueryBondDeclareQuoteInfoReq", -1, 19},
    {16880, "StockQueryBondDeclareQuoteInfoResp", -1, 56},
    {16881, "StockSMTBlockOrderReq", -1, 26},
    {16882, "StockQueryFundPosReq", -1, 1},
    {16883, "StockQueryFundPosResp", -1, 14},
    {16884, "StockPELMARTokenResp", -1, 4},
    {16885, "StockSMTQueryAppointmentInfoReq", -1, 9},
    {16886, "StockSMTQueryAppointmentInfoResp", -1, 16},
    {8001, "SmtAppointOrderReq", -1, 11},
    {8002, "SmtAppointOrderResp", -1, 3},
    {8003, "SmtAppointCancelReq", -1, 6},
    {8004, "SmtNegotiateOrderReq", -1, 12},
    {8005, "SmtQueryQuoterReq", -1, 6},
    {8006, "SmtQueryQuoterResp", -1, 23},
    {8007, "SmtQueryCashcompactReq", -1, 3},
    {8008, "SmtQueryCashcompactResp", -1, 49},
    {8009, "SmtQueryApplyResp", -1, 28},
    {8010, "SmtReturnApplyReq", -1, 10},
    {8011, "SmtReturnApplyResp", -1, 5},
    {8012, "SmtQueryStockSourceReq", -1, 3},
    {8013, "SmtQueryStockSourceResp", -1, 11},
    {8014, "SmtSvrFsmpslpHqIssueReq", -1, 17},
    {8015, "SmtFsmpslpHqCancelReq", -1, 4},
    {8016, "SmtSvrFsmpslpHqQryReq", -1, 11},
    {8017, "SmtSvrFsmpslpHqQryResp", -1, 35},
    {8018, "SmtExtFsmpslpApplyReq", -1, 8},
    {8019, "SmtSvrFsmpslpHqComfirmReq", -1, 6},
    {8020, "SmtSvrFsmpslpRefbreportQryReq", -1, 7},
    {8021, "SmtSvrFsmpslpRefbreportQryResp", -1, 12},
    {8022, "SmtExtFsmpslphqIssueReq", -1, 14},
    {8023, "SmtSvrFsmpslqLendacctQryReq", -1, 2},
    {8024, "SmtSvrFsmpslqLendacctQryResp", -1, 6},
    {8025, "SmtExtFsmpslpCancelReq", -1, 4},
    {8028, "SmtQueryQuotaAllocationReq", -1, 4},
    {8029, "SmtQueryQuotaAllocationResp", -1, 12},
    {8030, "SmtExtFsmpslpOpphqRateReq", -1, 5},
    {8031, "SmtExtFsmpslpOpphqRateResp", -1, 4},
    {8032, "SmtAppointTransferReq", -1, 6},
    {8033, "SmtAppointTransferResp", -1, 3},
    {8034, "SmtAgentSvrFsmpslpHqQryResp", -1, 31},
    {8037, "SmtBidOrderReq", -1, 12},
    {8038, "StockSMTMarginTransBetweenNodesReq", -1, 6},
    {8039, "StockSMTContractlimitTransBetweenNodesReq", -1, 8},
    {8040, "StockSMTQueryBlockOrderReq", -1, 11},
    {8041, "StockSMTQueryBlockOrderResp", -1, 21},
    {8042, "StockSMTQueryAgreementSerialReq", -1, 3},
    {8043, "StockSMTQueryAgreementSerialResp", -1, 4},
    {8044, "StockSMTQueryAgreementConfigReq", -1, 14},
    {8045, "StockSMTQueryAgreementConfigResp", -1, 20},
    {8046, "StockSMTQueryAgreementTemplateReq", -1, 9},
    {8047, "StockSMTQueryAgreementTemplateResp", -1, 5},
    {8048, "StockSendVertificateCodeReq", -1, 12},
    {8049, "StockSendVertificateCodeResp", -1, 6},
    {8050, "StockAgreementSignReq", -1, 9},
    {8051, "StockAgreementSignResp", -1, 4},
    {8052, "SmtQueryApplyReq", -1, 2},
    {8053, "SmtAgentSvrFsmpslpHqQryReq", -1, 11},
    {8054, "StockSMTQueryAccountInfoReq", -1, 3},
    {8055, "StockSMTQueryAccountInfoResp", -1, 18},
    {8056, "StockSMTQueryWhitelistReq", -1, 4},
    {8057, "StockSMTQueryWhitelistResp", -1, 4},
    {8058, "StockSMTQueryHisBlockOrderReq", -1, 11},
    {8059, "StockSMTQueryHisBlockOrderResp", -1, 24},
    {16887, "StockQueryETFInfoReq", -1, 4},
    {16888, "StockQueryETFInfoResp", -1, 14},
    {16889, "StockQueryETFContractAuthReq", -1, 4},
    {16890, "StockQueryETFContractAuthResp", -1, 5},
    {16891, "StockQueryETFSignContractInfoReq", -1, 4},
    {16892, "StockQueryETFSignContractInfoResp", -1, 12},
    {16893, "StockQueryDueDateReq", -1, 2},
    {16894, "StockQueryDueDateResp", -1, 7},
    {16895, "StockQueryDMAWhitelistDateReq", -1, 2},
    {16896, "StockQueryDMAWhitelistDateResp", -1, 7},
    {16897, "StockQuerySecuritiesInfoReq", -1, 9},
    {16898, "StockQuerySecuritiesInfoResp", -1, 10},
    {16899, "COrderDataReq", -1, 4},
    {16900, "CUserLendingCodeInfo", -1, 3},
    {16901, "RTGSClearInfoReq", -1, 6},
    {16902, "RTGSClearInfoResp", -1, 77},
    {16905, "StockQueryNodeInfoReq", -1, 3},
    {16906, "StockQueryNodeInfoResp", -1, 5},
    {16907, "StockTransBetweenNodesReq", -1, 8},
    {16908, "StockTransBetweenNodesResp", -1, 4},
    {16909, "StockQueryETFCodeReq", -1, 5},
    {16910, "StockQueryETFCodeResp", -1, 17},
    {16911, "StockQueryClientInfoReq", -1, 2},
    {16912, "StockQueryClientInfoResp", -1, 4},
    {16913, "StockPushStatusResp", -1, 5},
    {16914, "QuerySingleOrderReq", -1, 13},
    {16915, "QuerySingleOrderResp", 16711, 10},
    {16916, "StockQueryBondValuationInfoReq", -1, 7},
    {16917, "StockQueryBondValuationInfoResp", -1, 7},
    {16918, "StockQueryBondValuationDeviationReq", -1, 7},
    {16919, "StockQueryBondValuationDeviationResp", -1, 4},
    {16920, "StockQueryNoticeInfoReq", -1, 11},
    {16921, "StockQueryNoticeInfoResp", -1, 8},
    {16922, "StockPelmarFundApproverReq", -1, 6},
    {16923, "StockPelmarFundApproverDetail", -1, 16},
    {16924, "StockPelmarFundApproverResp", -1, 10},
    {16925, "StockPelmarFundApproverSignReq", -1, 13},
};
// clang-format on
const size_t kOrderCount = sizeof(kOrder) / sizeof(kOrder[0]);

class StockModule : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_Structs();
        regist_CoreStructs();
        regist_StockCommon();
    }
};

std::string keyOf(const IData& r) {
    bson::StringBuilder sb;
    r.toStream(sb);
    return sb.str();
}

// Account whose key text is "2____7____9999____48____10086____".
CAccountInfoPtr account() {
    CAccountInfoPtr a = boost::make_shared<CAccountInfo>();
    a->m_nBrokerType = 2;
    a->m_nPlatformID = 7;
    a->m_strBrokerID = "9999";
    a->m_nAccountType = 48;
    a->m_strAccountID = "10086";
    return a;
}

const FieldDes* field(int typeId, int fieldId) {
    const StructDes* d = TypeManager::instance()->getStructDes(typeId);
    if (!d) {
        return nullptr;
    }
    auto it = d->fieldsById.find(fieldId);
    return it == d->fieldsById.end() ? nullptr : it->second;
}

TEST_F(StockModule, ListIsWhole) {
    ASSERT_EQ(277u, kOrderCount);
    std::set<int> ids;
    size_t derived = 0;
    for (const Listed& e : kOrder) {
        EXPECT_TRUE(ids.insert(e.typeId).second) << e.typeId;
        derived += e.baseId != -1;
    }
    EXPECT_EQ(8u, derived);
    // Seven blocks, each rising by one.
    const int blocks[][2] = {{16701, 75}, {16777, 110}, {8001, 25}, {8028, 7},
                             {8037, 23},  {16887, 16},  {16905, 21}};
    size_t i = 0;
    for (const auto& b : blocks) {
        for (int n = 0; n < b[1]; ++n, ++i) {
            ASSERT_LT(i, kOrderCount);
            EXPECT_EQ(b[0] + n, kOrder[i].typeId) << i;
        }
    }
    EXPECT_EQ(kOrderCount, i);
}

TEST_F(StockModule, EveryListedRecordIsRegisteredWithItsFields) {
    TypeManager* tm = TypeManager::instance();
    std::map<int, size_t> pos;
    for (size_t i = 0; i < kOrderCount; ++i) {
        pos[kOrder[i].typeId] = i;
    }
    for (const Listed& e : kOrder) {
        SCOPED_TRACE(e.typeId);
        const StructDes* d = tm->getStructDes(e.typeId);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(e.typeId, d->typeId);
        EXPECT_EQ(e.name, d->name);
        EXPECT_EQ(e.baseId, d->baseId);
        EXPECT_NE(nullptr, d->prototype);
        ASSERT_EQ(e.ownFields, static_cast<size_t>(d->ownCount));
        for (size_t i = 0; i < e.ownFields; ++i) {
            // Own field ids run from type id x 100 + 1 without gaps.
            EXPECT_EQ(e.typeId * 100 + static_cast<int>(i) + 1, d->fields[i]->fieldId);
        }
        IDataPtr r = tm->create(e.typeId);
        ASSERT_TRUE(r);
        EXPECT_EQ(d, r->getStructDes());
        if (e.baseId == -1) {
            EXPECT_EQ(e.ownFields, d->fields.size());
            continue;
        }
        // The base is registered first; its descriptors follow the record's own ones.
        ASSERT_EQ(1u, pos.count(e.baseId));
        EXPECT_LT(pos[e.baseId], pos[e.typeId]);
        const StructDes* bd = tm->getStructDes(e.baseId);
        ASSERT_NE(nullptr, bd);
        EXPECT_EQ(-1, bd->baseId);
        ASSERT_EQ(bd->fields.size() + e.ownFields, d->fields.size());
        for (size_t i = 0; i < bd->fields.size(); ++i) {
            EXPECT_EQ(bd->fields[i], d->fields[e.ownFields + i]);
        }
    }
}

TEST_F(StockModule, RegistrationFollowsTheList) {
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
    // The ids between the blocks belong to no record.
    for (int id : {16776, 8026, 8027, 8035, 8036, 16903, 16904}) {
        EXPECT_EQ(nullptr, TypeManager::instance()->getStructDes(id)) << id;
        EXPECT_FALSE(TypeManager::instance()->create(id)) << id;
    }
}

TEST_F(StockModule, SecondCallRegistersNothing) {
    const StructDes* d = TypeManager::instance()->getStructDes(16915);
    ASSERT_NE(nullptr, d);
    const size_t fields = d->fields.size();
    EXPECT_EQ(0, regist_StockCommon());
    EXPECT_EQ(fields, d->fields.size());
    EXPECT_EQ(d, TypeManager::instance()->getStructDes(16915));
}

// The derived records have no key of their own and their bases have none: the key text
// is empty and the hash key is the seed; the base's members are members of the record.
TEST_F(StockModule, DerivedRecordsUseTheirBase) {
    StockSMTCancelReq cancel;
    cancel.entrustNo = "E1";
    EXPECT_EQ("", keyOf(cancel));
    EXPECT_EQ(77, cancel.getHashKey(77, true));
    EXPECT_EQ(StockCancelReq::s_desc.fields, StockSMTCancelReq::s_desc.fields);
    EXPECT_EQ(StockCancelResp::s_desc.fields.size(), StockSMTCancelResp::s_desc.fields.size());

    QuerySingleOrderResp single;
    EXPECT_EQ("", keyOf(single));
    EXPECT_EQ(-5, single.getHashKey(-5, false));
    EXPECT_EQ("", QuerySingleOrderResp::genKey());
    EXPECT_EQ(12, QuerySingleOrderResp::genHashKey(12));
    const FieldDes* own = field(16915, 1691501);
    const FieldDes* base = field(16915, 1671101);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(base, field(16711, 1671101));
    EXPECT_STREQ("positionStr", base->memberName);

    StockPushOrderResp push;
    EXPECT_EQ(0, push.errorNo);
    push.entrustNo = "E9";
    IDataPtr copy = push.copy();
    EXPECT_EQ("E9", static_cast<StockPushOrderResp&>(*copy).entrustNo);
}

TEST_F(StockModule, KeyTextsAndHashKeys) {
    auto statement = boost::make_shared<StockQueryAccountStatementResp>();
    statement->date = 20240105;
    statement->serialNo = -3;
    statement->exchangeType = "1";
    statement->stockAccount = "A1";
    statement->stockCode = "600000";
    statement->bizName = "not a key part";

    auto serial = boost::make_shared<StockQueryTransferSerialResp>();
    serial->m_accountInfo = account();
    serial->transferDate = 20240105;
    serial->serialNo = "S9";
    serial->bankAccount = "6222";
    serial->bankNo = "B1";
    auto serialNoAccount = boost::make_shared<StockQueryTransferSerialResp>(*serial);
    serialNoAccount->m_accountInfo.reset();

    auto his = boost::make_shared<StockSMTQueryHisBlockOrderResp>();
    his->id = -5000000000LL;
    his->fundAccount = "F";
    his->custCode = "C";
    his->busiSerialNo = "B";
    his->isWithdrawn = "0";

    // The account is the last key part here.
    auto appoint = boost::make_shared<StockSMTQueryAppointmentInfoResp>();
    appoint->fundAccount = "F1";
    appoint->compactId = "K1";
    appoint->m_accountInfo = account();
    auto appointNoAccount = boost::make_shared<StockSMTQueryAppointmentInfoResp>(*appoint);
    appointNoAccount->m_accountInfo.reset();

    auto deviation = boost::make_shared<StockQueryBondValuationDeviationResp>();
    deviation->errorNo = -1;
    deviation->errorMsg = "超限";

    auto lending = boost::make_shared<CUserLendingCodeInfo>();
    lending->m_nUserId = 42;
    lending->m_strLendingCode = "L";

    auto rtgs = boost::make_shared<RTGSClearInfoResp>();
    rtgs->market = "1";
    rtgs->stockCode = "600000";
    rtgs->contractId = "C";

    auto today = boost::make_shared<StockSMTQueryTodayPositionCompactsResp>();
    today->m_accountInfo = account();
    today->exchangeType = "1";
    today->stockCode = "600000";
    today->openDate = -20240105;
    today->entrustNo = "E1";

    auto quota = boost::make_shared<SmtQueryQuotaAllocationResp>();
    quota->index = -7;

    struct Case {
        const char* what;
        IDataPtr rec;
        const char* key;
        unsigned long long hash0;  // from seed 0
        unsigned long long hash5;  // from seed 5
    };
    // clang-format off
    const Case cases[] = {
        {"statement", statement, "20240105____-3____1____A1____600000",
         0x155B34DD7FF1696CULL, 0xACD4EEB850FA1669ULL},
        {"transfer serial", serial, "2____7____9999____48____10086________20240105____S9____6222____B1",
         0xF9C02B929D690DA1ULL, 0xC9893DD3A913BF43ULL},
        {"transfer serial, no account", serialNoAccount, "____20240105____S9____6222____B1",
         0x6EABF1D08D42C6BCULL, 0x80C55D61D20DF5B1ULL},
        {"history block order", his, "-5000000000____F____C____B____0____",
         0x35F9A25401947DF2ULL, 0x8C7678312E9F02F7ULL},
        {"appointment", appoint, "F1____K1____2____7____9999____48____10086____",
         0xC63C1168953A372CULL, 0xE7B1C9DEFB6959BDULL},
        {"appointment, no account", appointNoAccount, "F1____K1____",
         0x6D8B5DFCA9201A18ULL, 0x3E4033C35376E3D1ULL},
        {"valuation deviation", deviation, "-1____超限", 0x32C82F8BE0B31EDEULL, 0x610341B41AE5E717ULL},
        {"lending code", lending, "42____L", 0x30A5D77F7F5D2EBCULL, 0xF3F0DB5148C3EDEDULL},
        {"clearing, unset date", rtgs, "____1____2147483647____600000________C",
         0x32F3F7279B4CBC98ULL, 0xB6D3FB57B8F2134BULL},
        {"today's compacts", today, "2____7____9999____48____10086________1____600000____-20240105____E1",
         0x0B136C4B756F39EDULL, 0x48DAABF25C6867FFULL},
        {"quota allocation", quota, "-7", 0x27D64F01B572C155ULL, 0xDF2BE3AFB917454EULL},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, false)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, true)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash5), c.rec->getHashKey(5, false)) << c.what;
    }
    EXPECT_EQ("-5000000000____F____C____B____0____",
              StockSMTQueryHisBlockOrderResp::genKey(-5000000000LL, "F", "C", "B", "0", ""));
    EXPECT_EQ(static_cast<long long>(0x30A5D77F7F5D2EBCULL),
              CUserLendingCodeInfo::genHashKey(42, "L", 0));
    EXPECT_EQ("F1____K1____",
              StockSMTQueryAppointmentInfoResp::genKey("F1", "K1", CAccountInfoPtr()));
}

TEST_F(StockModule, DescriptorDetails) {
    struct Case {
        int typeId;
        int fieldId;
        const char* member;
        int kind;
        const char* typeName;
        int attrByte;
        int attrInt;
        int nested;
        unsigned mask;
        unsigned props;
        int precision;
        size_t names;
        const char* firstName;
    };
    // clang-format off
    const Case cases[] = {
        {16701, 1670106, "exchangeType", 2, "int", 1, 0, -1, 2046, 0, 0, 1, ""},
        {16701, 1670109, "organProp", 5, "std::string", 1, 0, -1, 2046, 0, 0, 1, "机构标志"},
        {16709, 1670922, "m_pPositionExternl", 7, "qzservice::CPositionExternalDataPtr", 1, 0, 16450, 0, 0, 0, 1, "持仓额外数据"},
        {16710, 1671012, "locateEntrustNo", 5, "std::string", 1, 0, -1, 2046, 0, 0, 2, "委托号"},
        {16710, 1671013, "queryType", 6, "qzservice::EQueryBizMod", 1, 0, -1, 2046, 0, 0, 1, "查询模式"},
        {16726, 1672651, "extraParam", 7, "bson::bo", 1, 0, -1, 2046, 0, 0, 1, "其他参数"},
        {16727, 1672705, "OrderRouteInfo", 7, "qzservice::COrderRouteInfoPtr", 1, 0, 16335, 2046, 0, 0, 1, "路由信息"},
        {16734, 1673405, "exchangeType", 5, "std::string", 1, 0, -1, 2046, 0, 0, 2, nullptr},
        {16760, 1676003, "realStatus", 6, "qzservice::EKVRealStatus", 1, 0, -1, 2046, 0, 0, 1, "成交状态"},
        {16801, 1680111, "renewType", 6, "qzservice::ECreditRenewType", 1, 0, -1, 100350, 0, 0, 1, "展期类型"},
        {16843, 1684303, "perAssurescaleValue", 4, "double", 2, 0x10000, -1, 67582, 0, 4, 1, "维持担保比例"},
        {16843, 1684304, "balance", 4, "double", 2, 0, -1, 32766, 0xc42, 0, 1, "总资产"},
        {16902, 1690201, "m_accountInfo", 7, "qzservice::CAccountInfoPtr", 1, 0, 504, 264190, 0x2000, 0, 1, nullptr},
        {16902, 1690212, "businessPrice", 4, "double", 4, 0, -1, 264190, 0, 5, 1, "成交价格"},
        {16902, 1690213, "clearBalance", 4, "double", 2, 0, -1, 264190, 0, 4, 1, "清算金额"},
        {8059, 805903, "id", 3, "long long", 1, 0, -1, 2046, 0x2000, 0, 1, "序号"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldId);
        const FieldDes* f = field(c.typeId, c.fieldId);
        ASSERT_NE(nullptr, f);
        EXPECT_STREQ(c.member, f->memberName);
        EXPECT_EQ(c.kind, static_cast<int>(f->dataType));
        EXPECT_STREQ(c.typeName, f->typeName);
        EXPECT_EQ(c.attrByte, f->attrByte);
        EXPECT_EQ(c.attrInt, f->attrInt);
        EXPECT_EQ(c.nested, f->nestedTypeId);
        EXPECT_EQ(c.mask, f->visibleMask);
        EXPECT_EQ(c.props, f->property);
        EXPECT_EQ(c.precision, f->precision);
        ASSERT_EQ(c.names, f->chsNames.size());
        if (c.firstName) {
            EXPECT_STREQ(c.firstName, f->chsNames[0]);
        }
        EXPECT_EQ(nullptr, f->funcMap);
    }
    EXPECT_STREQ("如果要请求单条委托，需要requestNum设置为1，stockCode和exchangeType为空",
                 field(16710, 1671012)->chsNames[1]);
    EXPECT_STREQ("不需要的可以填写空", field(16734, 1673405)->chsNames[1]);

    // The margin credit-detail answer carries the credit detail's function map.
    const FieldDes* avail = field(16843, 1684309);
    ASSERT_NE(nullptr, avail);
    ASSERT_NE(nullptr, avail->funcMap);
    const std::vector<std::vector<int> > path = {{54301, 50401}};
    EXPECT_EQ(path, avail->funcMap->at(14));

    // Every double of the clearing answer is scaled in the third encoding; nothing else
    // of the later records is.
    size_t scaled = 0;
    for (const FieldDes* f : RTGSClearInfoResp::s_desc.fields) {
        scaled += f->precision != 0;
        EXPECT_EQ(f->dataType == EKV_DOUBLE, f->precision != 0) << f->memberName;
    }
    EXPECT_EQ(18u, scaled);

    // Vectors of records: element type in the type text, no nested id.
    const FieldDes* approvers = nullptr;
    for (const FieldDes* f : StockPelmarFundApproverResp::s_desc.fields) {
        if (f->dataType == EKV_VEC_OBJECT) {
            approvers = f;
        }
    }
    ASSERT_NE(nullptr, approvers);
    EXPECT_STREQ("std::vector< qzservice::StockPelmarFundApproverDetailPtr >", approvers->typeName);
    EXPECT_EQ(-1, approvers->nestedTypeId);
}

TEST_F(StockModule, StartValues) {
    StockQueryOrderReq order;
    EXPECT_EQ(1, order.queryType);
    StockQueryBusinessReq business;
    EXPECT_EQ(0, business.queryType);
    StockSMTCompactRenewalApplyReq renewal;
    EXPECT_EQ(32, renewal.compactType);
    EXPECT_EQ(0, renewal.renewType);
    StockSMTQueryCreditDetailResp credit;
    EXPECT_EQ(1.0, credit.perAssurescaleValue);
    EXPECT_EQ(0.0, credit.balance);
    RTGSClearInfoResp rtgs;
    EXPECT_EQ(INT_MAX, rtgs.initDate);
    EXPECT_EQ(DBL_MAX, rtgs.businessPrice);
    StockSMTQueryHisBlockOrderResp his;
    EXPECT_EQ(LLONG_MAX, his.id);
    StockQueryFundResp fund;
    EXPECT_EQ("0", fund.moneyType);
    EXPECT_EQ(DBL_MAX, fund.marketValue);
    EXPECT_EQ(0.0, fund.debt);
}

}  // namespace
