// Constructor defaults and layouts of the order request and answer structs. Offsets are
// worked out by hand from the declared members (texts of N bytes, 4-byte ints and codes,
// 8-byte doubles aligned to 8).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>

#include "kvi/KvStructs.h"
#include "kvi/Translator.h"

namespace {

TEST(ConvertDefaults, OrdinaryOrder) {
    kvi::COrdinaryOrder o;
    EXPECT_EQ(o.m_dPrice, DBL_MAX);
    EXPECT_EQ(o.m_nVolume, INT_MAX);
    EXPECT_EQ(o.m_ePriceType, -1);
    EXPECT_EQ(o.m_eOperationType, -1);
    EXPECT_EQ(o.m_eHedgeFlag, '1');
    EXPECT_EQ(o.m_eTimeCondition, '3');
    EXPECT_EQ(o.m_eVolumeCondition, '1');
    EXPECT_EQ(o.m_eFirstSideFlag, '0');
    EXPECT_EQ(o.m_eSecondSideFlag, '0');
    EXPECT_EQ(o.m_nPortfolioID, -1);
    EXPECT_EQ(o.m_nStrategyID, INT_MAX);
    EXPECT_EQ(o.m_dSecondPrice, DBL_MAX);
    EXPECT_EQ(o.m_eAbroadDurationType, '0');
    EXPECT_EQ(o.m_nCmdEndTimeFlag, 0);
    EXPECT_EQ(o.m_dSuperPriceRate, 0.0);
    for (const char* t :
         {o.m_strAccountID, o.m_strMarket, o.m_strInstrument, o.m_strSecondInstrument,
          o.m_strCombID, o.m_strCmdRemark, o.m_strStrategyName, o.m_strPortfolioName,
          o.m_strSwapStrategyID, o.m_strSecuAccount, o.m_strOtherParam, o.m_strCmdRemark1}) {
        EXPECT_EQ(t[0], '\0');
    }
}

TEST(ConvertDefaults, AlgorithmOrders) {
    kvi::CAlgorithmOrder a;
    EXPECT_EQ(a.m_nSuperPriceStart, 1);
    EXPECT_EQ(a.m_dSingleVolumeRate, 1.0);
    EXPECT_EQ(a.m_dPlaceOrderInterval, 0.5);
    EXPECT_EQ(a.m_dWithdrawOrderInterval, 0.5);
    EXPECT_EQ(a.m_nMaxOrderCount, 1);
    EXPECT_EQ(a.m_eSingleVolumeType, 10);
    EXPECT_EQ(a.m_dExtraValue, DBL_MAX);
    EXPECT_EQ(a.m_eUndealtEntrustRule, -1);

    kvi::CIntelligentAlgorithmOrder i;
    EXPECT_EQ(i.m_dMaxPartRate, 1.0);
    EXPECT_EQ(i.m_dOrderRateInOpenAcution, 0.2);
    EXPECT_EQ(i.m_nPriceOffsetBpsForAuction, 100);
    EXPECT_TRUE(i.m_bOnlySellAmountUsed);
    EXPECT_EQ(i.m_dBuySellAmountDeltaPct, DBL_MAX);
    EXPECT_EQ(i.m_nTimeValue, 60);
    EXPECT_EQ(i.m_dCancelRateThreshold, 1.0);
    EXPECT_EQ(i.m_eStrategyType, -1);

    kvi::CPeltranAlgorithmOrder p;
    EXPECT_EQ(p.m_nAlgoParam6065, 2);
    EXPECT_EQ(p.m_nAlgoParam6087, 1);
    EXPECT_EQ(p.m_ePriceType, 12);
    EXPECT_EQ(p.m_strAlgoExtraParam[0], '\0');

    kvi::CBrovikAlgorithmOrder b;
    EXPECT_STREQ(b.m_strOrderType, "TWAP");
    EXPECT_EQ(b.m_ePriceType, 12);
    EXPECT_EQ(b.m_eOperationType, 18);
    EXPECT_EQ(b.m_nVolume, 0);
    EXPECT_EQ(b.m_dPrice, 0.0);
    EXPECT_EQ(b.m_nReserved1, 48);
    EXPECT_EQ(b.m_nAlgoParam6305, 5);

    kvi::CRandomOrder r;
    EXPECT_EQ(r.m_nReserved1, 0);
    EXPECT_EQ(r.m_nReserved2, INT_MAX);
    EXPECT_EQ(r.m_nValidTimeElapse, INT_MAX);
}

TEST(ConvertDefaults, GroupOrderListsCoverAllThousandEntries) {
    std::unique_ptr<kvi::CAlgGroupOrder> g(new kvi::CAlgGroupOrder);
    EXPECT_EQ(g->m_dMaxPartRate, 1.0);  // inherited
    EXPECT_EQ(g->m_nTimeValue, 60);
    EXPECT_EQ(g->m_nOrderNum, 0);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(g->m_dMaxPartRateList[k], 1.0) << k;
        ASSERT_EQ(g->m_eOperationTypeList[k], -1) << k;
        ASSERT_EQ(g->m_nVolumeList[k], 0) << k;
        ASSERT_EQ(g->m_strAccountKeyList[k][0], '\0') << k;
        ASSERT_EQ(g->m_strMarketList[k][0], '\0') << k;
    }
    std::unique_ptr<kvi::COrdinaryGroupOrder> o(new kvi::COrdinaryGroupOrder);
    EXPECT_EQ(o->m_eHedgeFlag, '1');
    EXPECT_EQ(o->m_eTimeCondition, '3');
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(o->m_dPriceList[k], 0.0) << k;
        ASSERT_EQ(o->m_eOperationTypeList[k], -1) << k;
    }
    std::unique_ptr<kvi::CPeltranAlgoGroupOrder> p(new kvi::CPeltranAlgoGroupOrder);
    EXPECT_EQ(p->m_nAlgoParam6065, 2);
    EXPECT_EQ(p->m_eOperationTypeList[999], -1);
    EXPECT_EQ(p->m_dPriceList[999], 0.0);
}

TEST(ConvertDefaults, AnswerAndRequestStructs) {
    kvi::CTransferReq t;
    EXPECT_EQ(t.m_eMoneyType, '0');
    EXPECT_EQ(t.m_eTransferDirection, '5');
    kvi::CSecuFundTransferReq s;
    EXPECT_EQ(s.m_eTransferDirection, 0);
    kvi::CCreditSubjects c;
    EXPECT_EQ(c.m_eSloStatus, '2');
    EXPECT_EQ(c.m_eFinStatus, '2');
    kvi::CFundFlow f;
    EXPECT_EQ(f.m_eMoneyType, '0');
    kvi::CStkClosedCompacts k;
    EXPECT_EQ(k.m_eCompactType, ' ');
    EXPECT_EQ(k.m_eCashgroupProp, '0');
    kvi::CPortfolioStat ps;
    EXPECT_EQ(ps.m_nId, -1);
    kvi::COpVolumeReq v;
    EXPECT_EQ(v.m_eOperationType, -1);
    EXPECT_EQ(v.m_dPrice, 0.0);
    kvi::CPortfolioTagProfit tp;
    EXPECT_EQ(tp.m_nHedgeFlag, 0);
    EXPECT_TRUE(tp.m_tagItems.empty());
}

TEST(ConvertDefaults, Layouts) {
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_dPrice), 64u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_nVolume), 80u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_strMarket), 84u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_eHedgeFlag), 156u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_dOccurBalance), 160u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_dTriggerPrice), 392u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_strOtherParam), 616u);
    EXPECT_EQ(offsetof(kvi::COrdinaryOrder, m_nCmdEndTimeFlag), 8948u);
    EXPECT_EQ(sizeof(kvi::COrdinaryOrder), 8952u);

    EXPECT_EQ(sizeof(kvi::CAlgorithmOrder), 600u);
    EXPECT_EQ(offsetof(kvi::CGroupOrder, m_strMarketList), 600u);
    EXPECT_EQ(offsetof(kvi::CGroupOrder, m_nVolumeList), 64600u);
    EXPECT_EQ(offsetof(kvi::CGroupOrder, m_nOrderNum), 72600u);
    EXPECT_EQ(offsetof(kvi::CGroupOrder, m_strGroupRemark), 72604u);
    EXPECT_EQ(sizeof(kvi::CGroupOrder), 72736u);

    EXPECT_EQ(offsetof(kvi::CCreditSloCode, m_strExchangeID), 64u);
    EXPECT_EQ(offsetof(kvi::CCreditSloCode, m_nEnableAmount), 128u);
    EXPECT_EQ(offsetof(kvi::CCreditSloCode, m_eCashgroupProp), 132u);
    EXPECT_EQ(sizeof(kvi::CCreditSloCode), 136u);

    EXPECT_EQ(offsetof(kvi::COpVolumeReq, m_dPrice), 128u);
    EXPECT_EQ(offsetof(kvi::COpVolumeReq, m_eOperationType), 136u);
    EXPECT_EQ(sizeof(kvi::COpVolumeReq), 144u);

    EXPECT_EQ(offsetof(kvi::CReturnApplyResp, m_dOccurAmount), 256u);
    EXPECT_EQ(sizeof(kvi::CReturnApplyResp), 272u);

    EXPECT_EQ(offsetof(kvi::CTagInfo, m_strTypeName), 8u);
    EXPECT_EQ(offsetof(kvi::CTagInfo, m_strAccountKeyList), 72u);
    EXPECT_EQ(sizeof(kvi::CTagInfo), 128072u);

    EXPECT_EQ(offsetof(kvi::CBrovikAlgorithmOrder, m_strInstrument), 64u);
    EXPECT_EQ(offsetof(kvi::CBrovikAlgorithmOrder, m_strMarket), 96u);

    EXPECT_EQ(offsetof(kvi::CDeliveryDetail, m_strSettlementInfo) + 104448u,
              sizeof(kvi::CDeliveryDetail));
}

}  // namespace
