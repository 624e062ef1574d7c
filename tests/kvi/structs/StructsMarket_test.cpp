// Converters of the market, instrument and product structs.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "qzservice/rpc_Structs.h"

namespace {

// ---------------------------------------------------------------- price data

qzservice::CPriceData quote(const char* exchange) {
    qzservice::CPriceData rec;
    rec.m_strExchangeID = exchange;
    rec.m_dLastPrice = 105.0;
    rec.m_dPreClosePrice = 100.0;
    rec.m_dPreSettlementPrice = 104.0;
    rec.m_dUpDown = 1.25;
    rec.m_dUpDownRate = 0.5;
    rec.m_dClosePrice = 99.0;
    return rec;
}

TEST(PriceData, ChangeFields) {
    const struct {
        const char* name;
        const char* exchange;
        bool bySettlement;
        double preClose;
        double upDown;
        double upDownRate;
    } cases[] = {
        // Futures: against the previous close, or the previous settlement with the flag;
        // the rate always divides by the previous close.
        {"futuresByClose", "SF", false, 100.0, 5.0, 0.05},
        {"futuresBySettlement", "SF", true, 100.0, 1.0, 0.01},
        {"futuresZeroPreClose", "SF", false, 0.0, 105.0, 0.0},
        {"futuresTinyPreClose", "SF", false, 5e-7, 105.0 - 5e-7, 0.0},
        // Other markets copy the record's members whatever the flag.
        {"stock", "SH", false, 100.0, 1.25, 0.5},
        {"stockFlag", "SH", true, 100.0, 1.25, 0.5},
    };
    for (const auto& c : cases) {
        qzservice::CPriceData rec = quote(c.exchange);
        rec.m_dPreClosePrice = c.preClose;
        kvi::CPriceData out;
        kvi::to_kvi_struct(rec, out, c.bySettlement);
        EXPECT_DOUBLE_EQ(out.m_dUpDown, c.upDown) << c.name;
        EXPECT_DOUBLE_EQ(out.m_dUpDownRate, c.upDownRate) << c.name;
        EXPECT_EQ(out.m_dClosePrice, 105.0) << c.name;  // the last price, not the record's close
    }
}

TEST(PriceData, VolumesLevelsAndStatus) {
    qzservice::CPriceData rec = quote("SH");
    rec.m_nVolume = 4294967297LL;
    rec.m_dBidPrice5 = 9.5;
    rec.m_nBidVolume5 = 55;
    rec.m_dAskPrice3 = 10.3;
    rec.m_nAskVolume3 = 33;
    rec.m_stockStatus = 7;
    rec.m_strInstrumentName = std::string(70, 'n');
    rec.m_strUpdateTime = "09:30:00";
    kvi::CPriceData out;
    kvi::to_kvi_struct(rec, out, false);
    EXPECT_EQ(out.m_nVolume, 1);
    EXPECT_EQ(out.m_dBidPrice5, 9.5);
    EXPECT_EQ(out.m_nBidVolume5, 55);
    EXPECT_EQ(out.m_dAskPrice3, 10.3);
    EXPECT_EQ(out.m_nAskVolume3, 33);
    EXPECT_EQ(out.m_nStockStatus, 7);
    EXPECT_EQ(std::string(out.m_strInstrumentName), std::string(63, 'n'));
    // Update time is copied as it is (not reduced to digits).
    EXPECT_STREQ(out.m_strUpdateTime, "09:30:00");
}

TEST(PriceData, SharedFormTestsTheType) {
    kvi::CPriceData out;
    kvi::to_kvi_struct(qzservice::IDataPtr(), out, true);
    EXPECT_EQ(out.m_dLastPrice, DBL_MAX);
    kvi::to_kvi_struct(boost::make_shared<qzservice::CInstrumentDetail>(), out, true);
    EXPECT_EQ(out.m_dLastPrice, DBL_MAX);
    auto rec = boost::make_shared<qzservice::CPriceData>(quote("SF"));
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out, true);
    EXPECT_EQ(out.m_dLastPrice, 105.0);
    EXPECT_DOUBLE_EQ(out.m_dUpDown, 1.0);
}

// ---------------------------------------------------------------- instruments

qzservice::CInstrumentDetail instrument(const char* exchange, int productClass) {
    qzservice::CInstrumentDetail rec;
    rec.ExchangeID = exchange;
    rec.InstrumentID = "X1";
    rec.ProductClass = productClass;
    rec.InstLifePhase = 1;
    return rec;
}

TEST(InstrumentInfo, ProductAndSubClass) {
    const struct {
        const char* exchange;
        int recordClass;
        int ggUnderly;
        int productClass;
        int subClass;
    } cases[] = {
        {"SF", 1, 5, 1, 0},
        {"SF", 2, 0, 2, 0},
        {"SF", 6, 1, 2, 1},
        {"SF", 3, 2, 0, 0},
        // Stock options: the record's class goes to SubClass, ProductClass keeps its value.
        {"SH", 6, 1, 0, 0},
        {"SHO", 6, 1, 0, 6},
        {"SHO", 3, 0, 0, 3},
    };
    for (const auto& c : cases) {
        qzservice::CInstrumentDetail rec = instrument(c.exchange, c.recordClass);
        rec.GgUnderlyCode = c.ggUnderly;
        kvi::CInstrumentInfo out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.ProductClass, c.productClass) << c.exchange << " " << c.recordClass;
        EXPECT_EQ(out.SubClass, c.subClass) << c.exchange << " " << c.recordClass;
    }
}

TEST(InstrumentInfo, LifePhaseTradingFlagAndQuotas) {
    const struct {
        int phase;
        int expected;
    } phases[] = {{0, 0}, {3, 3}, {7, 0}, {-1, 0}, {INT_MAX, 0}};
    for (const auto& p : phases) {
        qzservice::CInstrumentDetail rec = instrument("SH", 0);
        rec.InstLifePhase = p.phase;
        kvi::CInstrumentInfo out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.InstLifePhase, p.expected) << p.phase;
    }
    qzservice::CInstrumentDetail rec = instrument("SF", 1);
    rec.IsTrading = true;
    rec.FutureExtra = boost::make_shared<qzservice::CInstrumentFutureExtra>();
    rec.FutureExtra->m_nContractTradeQuota = 11;
    rec.FutureExtra->m_nContractOpenInterestQuota = 22;
    kvi::CInstrumentInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.IsTrading, 1);
    EXPECT_EQ(out.m_nContractTradeQuota, 11);
    EXPECT_EQ(out.m_nContractOpenInterestQuota, 22);

    // Quotas are for futures markets only.
    rec.ExchangeID = "SH";
    kvi::CInstrumentInfo stock;
    kvi::to_kvi_struct(rec, stock);
    EXPECT_EQ(stock.m_nContractTradeQuota, 0);
}

TEST(InstrumentInfo, StockTypeFromLotSizeAndMainContract) {
    // Category in bits 52-57 and subtype in bits 44-51 of the 64-bit code, whose high half
    // is OptLotSize: category 1 is bit 20 of OptLotSize, subtype 3 is 3 << 12.
    const struct {
        const char* exchange;
        int lotSize;
        int mainContract;
        int stockType;
    } cases[] = {
        {"SH", (1 << 20) | (3 << 12), 0, 14},
        {"SH", (1 << 20) | (3 << 12), -1, 14},  // the low half plays no part
        {"SH", (5 << 20) | (3 << 12), 0, 0},
        {"SZ", (0 << 20) | (28 << 12), 0, 106},
        {"SF", (11 << 20), 0, 11},
    };
    for (const auto& c : cases) {
        qzservice::CInstrumentDetail rec = instrument(c.exchange, 0);
        rec.OptLotSize = c.lotSize;
        rec.PositionMainContract = c.mainContract;
        kvi::CInstrumentInfo out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.StockType, c.stockType) << c.exchange << " " << c.lotSize;
    }
}

TEST(InstrumentDetail, OptUnitTruncatedTowardZero) {
    const struct {
        double unit;
        int expected;
    } cases[] = {{3.9, 3}, {-3.9, -3}, {0.0, 0}, {DBL_MAX, INT_MAX}, {-DBL_MAX, INT_MIN}};
    for (const auto& c : cases) {
        qzservice::CInstrumentDetail rec = instrument("SH", 0);
        rec.OptUnit = c.unit;
        rec.InstrumentName = "浦发银行";
        kvi::CInstrumentDetail out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.OptUnit, c.expected) << c.unit;
        EXPECT_STREQ(out.InstrumentName, "浦发银行");
        EXPECT_EQ(out.ProductClass, 0);
    }
}

// ---------------------------------------------------------------- rates, status, net value

TEST(ReferenceRate, MarketAndMoneyType) {
    const struct {
        const char* exchangeName;
        const char* moneyType;
        const char* market;
        int money;
    } cases[] = {
        {"沪港通", "HKD", "HGT", '2'},       {"深港通", "USD", "SGT", '0'},
        {"港股通", "HKD", "INVALUED", '2'},  {"", "", "INVALUED", '0'},
        {"沪港通 ", "hkd", "INVALUED", '0'},
    };
    for (const auto& c : cases) {
        qzservice::CExchangeRateInfo rec;
        rec.m_strExchangeName = c.exchangeName;
        rec.moneyType = c.moneyType;
        rec.m_bBidReferenceRate = 0.91;
        rec.m_bMidReferenceRate = 0.92;
        kvi::CReferenceRate out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strMarket, c.market) << c.exchangeName;
        EXPECT_EQ(out.m_eMoneyType, c.money) << c.exchangeName;
        EXPECT_STREQ(out.m_strAccountID, "");
        EXPECT_EQ(out.m_bBidReferenceRate, 0.91);
        EXPECT_EQ(out.m_bMidReferenceRate, 0.92);
    }
}

TEST(ExchangeStatusAndNetValue, CopiedAsTheyAre) {
    qzservice::CExchangeStatus status;
    status.m_strExchangeId = "SHFE";
    status.m_strEnterReason = std::string(200, 'r');
    status.m_nInstrumentStatus = static_cast<decltype(status.m_nInstrumentStatus)>(50);
    status.m_nExchangeTimeDelta = -3;
    kvi::CExchangeStatus s;
    kvi::to_kvi_struct(qzservice::IDataPtr(boost::make_shared<qzservice::CExchangeStatus>(status)),
                       s);
    EXPECT_STREQ(s.m_strExchangeId, "SHFE");
    EXPECT_EQ(std::string(s.m_strEnterReason), std::string(127, 'r'));
    EXPECT_EQ(s.m_nInstrumentStatus, 50);
    EXPECT_EQ(s.m_nExchangeTimeDelta, -3);

    qzservice::CProductNetValue nv;
    nv.m_nProductId = 8;
    nv.m_dNetValue = 1.0123;
    nv.m_dAccumulateNetValue = 2.5;
    kvi::CNetValue n;
    kvi::to_kvi_struct(nv, n);
    EXPECT_EQ(n.m_nProductId, 8);
    EXPECT_EQ(n.m_dNetValue, 1.0123);
    EXPECT_EQ(n.m_dAccumulateNetValue, 2.5);
}

}  // namespace
