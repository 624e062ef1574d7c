// Layout and constructor defaults of the public structs, and the converters that wait
// for their records. Sizes and offsets are worked out by hand from the declared members
// (x86-64: int 4, double 8 and aligned to 8).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

#include "kvi/KvStructs.h"
#include "kvi/Translator.h"

namespace {

TEST(Layout, SizesAndOffsets) {
    // 4 x char[32], char[128], two ints.
    EXPECT_EQ(sizeof(kvi::CExchangeStatus), 264u);
    EXPECT_EQ(offsetof(kvi::CExchangeStatus, m_strEnterReason), 128u);
    EXPECT_EQ(offsetof(kvi::CExchangeStatus, m_nExchangeTimeDelta), 260u);
    // int, int, char[512].
    EXPECT_EQ(sizeof(kvi::CTaskOpRecord), 520u);
    EXPECT_EQ(offsetof(kvi::CTaskOpRecord, m_strReason), 8u);
    // int, char[16], char[32], pad, double, int, int, char[128].
    EXPECT_EQ(offsetof(kvi::COrderStat, m_dAveragePrice), 56u);
    EXPECT_EQ(offsetof(kvi::COrderStat, m_strRemark), 72u);
    EXPECT_EQ(sizeof(kvi::COrderStat), 200u);
    // int, char[16] "SH", char[32], int.
    EXPECT_EQ(sizeof(kvi::CSubscribData), 56u);
    EXPECT_EQ(offsetof(kvi::CSubscribData, m_eOfferStatus), 52u);
    // int, int, 3 doubles, int, pad, 8 doubles.
    EXPECT_EQ(offsetof(kvi::CNetValue, m_nUpdateTime), 32u);
    EXPECT_EQ(offsetof(kvi::CNetValue, m_dShare), 40u);
    EXPECT_EQ(sizeof(kvi::CNetValue), 104u);
    // 3 ints, char[64], char[32], char[256], char[64], char[64].
    EXPECT_EQ(offsetof(kvi::CAccountKey, m_strAccountKey), 108u);
    EXPECT_EQ(sizeof(kvi::CAccountKey), 492u);
    // char[64], int, char[32], char[16], pad to 120, 30 doubles, int, pad, 2 doubles,
    // char[128], int, pad, 2 doubles, char[64], double, char[64], char[16], char[64], 3 doubles.
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_dFrozenMargin), 120u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_nAvailableMarkets), 360u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_dAvailableSH), 368u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_strAccountKey), 384u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_dUsedMargin), 520u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_dDaysProfit), 600u);
    EXPECT_EQ(offsetof(kvi::CAccountDetail, m_strBrokerName), 688u);
    EXPECT_EQ(sizeof(kvi::CAccountDetail), 776u);
    // 31 doubles.
    EXPECT_EQ(sizeof(kvi::CCreditAccountDetail), 248u);
    // char[64] then 32 doubles.
    EXPECT_EQ(sizeof(kvi::CCreditDetail), 320u);
    // char[64], char[16], char[16], char[32], char[64], four ints.
    EXPECT_EQ(sizeof(kvi::CCoveredStockPosition), 208u);
}

TEST(Defaults, AsTheStructTablesGiveThem) {
    kvi::CAccountDetail a;
    EXPECT_EQ(a.m_strAccountID[0], '\0');
    EXPECT_EQ(a.m_dFrozenMargin, DBL_MAX);
    EXPECT_EQ(a.m_dPreBalance, 0.0);
    EXPECT_EQ(a.m_dInstrumentValue, 0.0);
    EXPECT_EQ(a.m_dFetchBalance, DBL_MAX);
    EXPECT_EQ(a.m_nAvailableMarkets, -1);
    EXPECT_EQ(a.m_dAvailableSH, 0.0);
    EXPECT_EQ(a.m_nProductId, 0);
    EXPECT_EQ(a.m_dInitCloseMoney, 0.0);

    kvi::CCreditAccountDetail c;
    EXPECT_EQ(c.m_dPerAssurescaleValue, DBL_MAX);       // 1st
    EXPECT_EQ(c.m_dAssureEnbuyBalance, DBL_MAX);        // 4th
    EXPECT_EQ(c.m_dFinEnbuyBalance, 0.0);               // 5th
    EXPECT_EQ(c.m_dSloEnrepaidBalance, DBL_MAX);        // 6th
    EXPECT_EQ(c.m_dFinUsedBail, DBL_MAX);               // 11th
    EXPECT_EQ(c.m_dFinCompactBalance, 0.0);             // 12th
    EXPECT_EQ(c.m_dSloMaxQuota, 0.0);                   // 17th
    EXPECT_EQ(c.m_dSloEnableQuota, DBL_MAX);            // 18th
    EXPECT_EQ(c.m_dSloCompactBalance, DBL_MAX);         // 21st
    EXPECT_EQ(c.m_dSloCompactFare, 0.0);                // 22nd
    EXPECT_EQ(c.m_dBuySecuRepayFrozenCommission, 0.0);  // 31st

    kvi::CAccountKey k;
    EXPECT_EQ(k.m_nBrokerType, 1);
    EXPECT_EQ(k.m_nPlatformID, 0);

    kvi::COrderInfo o;
    EXPECT_EQ(o.m_nID, -1);
    EXPECT_EQ(o.m_startTime, INT_MAX);
    EXPECT_EQ(o.m_eStatus, -1);
    EXPECT_EQ(o.m_eOperationType, -1);
    EXPECT_EQ(o.m_eLimitedPriceType, 0);
    EXPECT_EQ(o.m_strOtherParam[0], '\0');

    kvi::COrderDetail d;
    EXPECT_EQ(d.m_dLimitPrice, DBL_MAX);
    EXPECT_EQ(d.m_nCommandID, -1);
    EXPECT_EQ(d.m_nOrderStatus, 255);
    EXPECT_EQ(d.m_eEntrustType, 48);

    kvi::CDealDetail deal;
    EXPECT_EQ(deal.m_nCommandID, INT_MAX);
    EXPECT_EQ(deal.m_nVolume, INT_MAX);

    kvi::COrderError e;
    EXPECT_EQ(e.m_nRequestId, -1);

    kvi::CTaskOpRecord t;
    EXPECT_EQ(t.m_eOperator, 6);

    kvi::CPriceData p;
    EXPECT_EQ(p.m_nVolume, INT_MAX);
    EXPECT_EQ(p.m_nAskVolume5, INT_MAX);
    EXPECT_EQ(p.m_dPrePrice, DBL_MAX);

    kvi::CInstrumentDetail i;
    EXPECT_EQ(i.UpStopPrice, 2147483647.0);
    EXPECT_EQ(i.DownStopPrice, 0.0);
    kvi::CInstrumentInfo ii;
    EXPECT_EQ(ii.MaxMarginSideAlgorithm, 48);
    EXPECT_EQ(ii.UpStopPrice, 0.0);

    kvi::CReferenceRate r;
    EXPECT_EQ(r.m_eMoneyType, '0');

    kvi::CSubscribData s;
    EXPECT_STREQ(s.m_strExchangeID, "SH");
    EXPECT_EQ(s.m_eOfferStatus, 48);

    kvi::CProductData pd;
    EXPECT_EQ(pd.m_dAccumulateNetValue, DBL_MAX);
    EXPECT_EQ(pd.m_dShare, 0.0);

    kvi::CPositionDetail pos;
    EXPECT_TRUE(pos.m_bIsToday);
    EXPECT_EQ(pos.m_nCommandID, INT_MAX);
    EXPECT_EQ(pos.m_dMargin, DBL_MAX);

    kvi::CPositionStatics st;
    EXPECT_EQ(st.m_nCanCloseVol, INT_MAX);
    EXPECT_EQ(st.m_dProfitRate, DBL_MAX);
    EXPECT_EQ(st.m_eSideFlag, 48);

    kvi::CStkCompacts sc;
    EXPECT_EQ(sc.m_eCompactType, 32);
    EXPECT_EQ(sc.m_nOrderPriceType, 50);
    EXPECT_EQ(sc.m_nOffsetFlag, -1);

    kvi::CCoveredStockPosition cov;
    EXPECT_EQ(cov.m_totalVol, INT_MAX);

    kvi::CStockOptionCombPositionDetail comb;
    EXPECT_EQ(comb.m_eFirstCodeType, 48);
}

}  // namespace
