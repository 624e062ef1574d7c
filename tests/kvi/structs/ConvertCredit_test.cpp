// Converters of the credit, bank, transfer, fee-rate and securities-account structs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#if __has_include("qzservice/rpc_SwapCommon.h")
#include "qzservice/rpc_SwapCommon.h"
#endif

namespace {

qzservice::CAccountInfoPtr account(const char* id, const char* sub) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = 3;
    a->m_nPlatformID = 7;
    a->m_strBrokerID = "8888";
    a->m_nAccountType = 49;
    a->m_strAccountID = id;
    a->m_strSubAccount = sub;
    return a;
}

// Fills every byte of a struct with a pattern, so "unchanged" covers every byte.
template <class T>
void poison(T& s) {
    static_assert(std::is_trivially_copyable<T>::value, "byte pattern needs a plain struct");
    std::memset(static_cast<void*>(&s), 0xA5, sizeof(T));
}
template <class T>
bool untouched(const T& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if (p[i] != 0xA5) {
            return false;
        }
    }
    return true;
}

TEST(ConvertCredit, ShortSellCode) {
    qzservice::CCreditSloCode rec;
    rec.m_accountInfo = account("100", "A1");
    rec.m_strExchangeID = "SH";
    rec.m_strInstrumentID = std::string(40, '7');  // 31 bytes fit
    rec.m_nEnableAmount = 1200;
    rec.m_eCashgroupProp = static_cast<decltype(rec.m_eCashgroupProp)>('1');
    rec.m_dStkTotal = 5;
    kvi::CCreditSloCode out;
    EXPECT_EQ(out.m_eCashgroupProp, 32);
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "A1");
    EXPECT_STREQ(out.m_strExchangeID, "SH");
    EXPECT_EQ(std::string(out.m_strInstrumentID), std::string(31, '7'));
    EXPECT_EQ(out.m_nEnableAmount, 1200);
    EXPECT_EQ(out.m_eCashgroupProp, 49);
}

TEST(ConvertCredit, SubjectsAndAssureWithoutAccount) {
    qzservice::CCreditSubjects subj;
    subj.m_strExchangeID = "SZ";
    subj.m_strInstrumentID = "000001";
    subj.m_dSloRatio = 0.5;
    subj.m_dFinRatio = 1.25;
    subj.m_eSloStatus = static_cast<decltype(subj.m_eSloStatus)>('0');
    subj.m_eFinStatus = static_cast<decltype(subj.m_eFinStatus)>('1');
    kvi::CCreditSubjects s;
    EXPECT_EQ(s.m_eSloStatus, '2');
    kvi::to_kvi_struct(subj, s);
    EXPECT_STREQ(s.m_strAccountID, "");  // no account: left as constructed
    EXPECT_STREQ(s.m_strInstrumentID, "000001");
    EXPECT_EQ(s.m_dSloRatio, 0.5);
    EXPECT_EQ(s.m_dFinRatio, 1.25);
    EXPECT_EQ(s.m_eSloStatus, 48);
    EXPECT_EQ(s.m_eFinStatus, 49);

    qzservice::CCreditAssure as;
    as.m_accountInfo = account("200", "");
    as.m_strInstrumentID = "600000";
    as.m_dAssureRatio = 0.7;
    as.m_strStockGroup = "G";
    kvi::CCreditAssure a;
    kvi::to_kvi_struct(as, a);
    EXPECT_STREQ(a.m_strAccountID, "200");
    EXPECT_STREQ(a.m_strInstrumentID, "600000");
    EXPECT_EQ(a.m_dAssureRatio, 0.7);
}

TEST(ConvertCredit, SharedFormNullAndForeignRecordsChangeNothing) {
    kvi::CCreditSloCode out;
    poison(out);
    kvi::to_kvi_struct(qzservice::IDataPtr(), out);
    EXPECT_TRUE(untouched(out));
    kvi::to_kvi_struct(qzservice::IDataPtr(new qzservice::CCreditAssure()), out);
    EXPECT_TRUE(untouched(out));

    auto rec = boost::make_shared<qzservice::CCreditSloCode>();
    rec->m_strInstrumentID = "X";
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_STREQ(out.m_strInstrumentID, "X");

    kvi::CQueryBankInfo bank;
    poison(bank);
    kvi::to_kvi_struct(qzservice::IDataPtr(new qzservice::StockQueryBankAmountResp()), bank);
    EXPECT_TRUE(untouched(bank));
}

struct MoneyCase {
    const char* moneyType;
    int expected;
};

TEST(ConvertCredit, BankMoneyTypeIsTheFirstByte) {
    const MoneyCase cases[] = {
        {"2", 50},
        {"", 48},  // empty: the constructor's '0' stays
        {"1", 49},
        {"USD", 85},
        {"\xe6\xb8\xaf", -26},  // first byte of a multi-byte character, as a signed char
    };
    for (const auto& c : cases) {
        qzservice::StockQueryTransferBanksResp rec;
        rec.moneyType = c.moneyType;
        rec.bankNo = "0102";
        rec.bankAccount = "6222000011112222";
        rec.bankName = "bank";
        kvi::CQueryBankInfo info;
        kvi::to_kvi_struct(rec, info);
        EXPECT_EQ(info.m_eMoneyType, c.expected) << c.moneyType;
        EXPECT_STREQ(info.m_strBankNo, "0102");
        EXPECT_STREQ(info.m_strBankAccount, "6222000011112222");
        EXPECT_STREQ(info.m_strAccountID, "");  // filled by the answering operation
        EXPECT_STREQ(info.m_strAccountKey, "");

        qzservice::StockQueryBankAmountResp am;
        am.moneyType = c.moneyType;
        am.balance = 10.5;
        am.enableBalance = 3.25;
        kvi::CQueryBankAmount amount;
        kvi::to_kvi_struct(qzservice::IDataPtr(new qzservice::StockQueryBankAmountResp(am)),
                           amount);
        EXPECT_EQ(amount.m_eMoneyType, c.expected) << c.moneyType;
        EXPECT_EQ(amount.m_dBalance, 10.5);
        EXPECT_EQ(amount.m_dEnableBalance, 3.25);
    }
}

TEST(ConvertCredit, BankNameCutThroughAMultiByteCharacter) {
    qzservice::StockQueryTransferBanksResp rec;
    // 30 ASCII bytes and a 3-byte character: the 32-byte array keeps 31 bytes, so the
    // character loses its last two bytes.
    rec.bankName = std::string(30, 'b') + "\xe9\x93\xb6";
    kvi::CQueryBankInfo info;
    kvi::to_kvi_struct(rec, info);
    EXPECT_EQ(std::string(info.m_strBankName), std::string(30, 'b') + "\xe9");
    EXPECT_EQ(info.m_strBankName[31], '\0');
}

struct PositionCase {
    const char* exchangeType;
    double totalAmt;
    double enableAmount;
    const char* market;
    int total;
    int enable;
};

TEST(ConvertCredit, CounterPosition) {
    const PositionCase cases[] = {
        {"1", 1500.9, 100.0, "SH", 1500, 100},
        {"H", -2.7, 0.999, "SZ", -2, 0},
        {"D", 0.0, 1e12, "SH", 0, 2147483647},  // beyond an int: the largest int
        {"SH", 5.0, -1e12, "", 5, -2147483647 - 1},
        {"X", 7.5, 8.5, "X", 7, 8},
        {"", 1.0, 2.0, "", 1, 2},
    };
    for (const auto& c : cases) {
        qzservice::StockQueryComPositionResp rec;
        rec.exchangeType = c.exchangeType;
        rec.totalAmt = c.totalAmt;
        rec.enableAmount = c.enableAmount;
        rec.stockCode = "600000";
        rec.stockName = std::string(70, 'n');
        rec.handFlag = "ABCDE";
        rec.stockAccount = "A123456789012345678";
        rec.lastPrice = 9.87;
        rec.bsOnTheWayVol = 300;
        rec.prEnableVol = -4;
        rec.isutfInterface = true;
        rec.positionStr = "p";
        kvi::CStockComPosition out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strExchangeType, c.market) << c.exchangeType;
        EXPECT_EQ(out.m_nTotalAmt, c.total) << c.totalAmt;
        EXPECT_EQ(out.m_nEnableAmount, c.enable) << c.enableAmount;
        EXPECT_STREQ(out.m_strStockCode, "600000");
        EXPECT_EQ(std::string(out.m_strStockName), std::string(63, 'n'));
        EXPECT_STREQ(out.m_strHandFlag, "ABC");
        EXPECT_STREQ(out.m_strStockAccount, "A12345678901234");
        EXPECT_EQ(out.m_dLastPrice, 9.87);
        EXPECT_EQ(out.m_nBsOnTheWayVol, 300);
        EXPECT_EQ(out.m_nPrEnableVol, -4);
        EXPECT_EQ(out.m_bIsutfInterface, true);
        EXPECT_STREQ(out.m_strAccountID, "");
    }
}

TEST(ConvertCredit, TransferSerial) {
    qzservice::CTransferStream rec;
    rec.m_strDate = "2024-01-05";  // copied as it stands
    rec.m_strTime = "09:30:01.123456789";
    rec.m_strTransferNo = "T1";
    rec.m_eTransferDirection = static_cast<decltype(rec.m_eTransferDirection)>('2');
    rec.m_eMoneyType = static_cast<decltype(rec.m_eMoneyType)>('1');
    rec.m_dBalance = 1000.0;
    rec.m_strBankAccount = "BA";
    rec.m_strBankName = "BN";
    rec.m_strBankNo = "NO";
    rec.m_strRemark = "r";
    rec.m_nTransferResult = -3;
    rec.m_strAccountID = "not carried";
    kvi::CTransferSerial out;
    EXPECT_EQ(out.m_eTransferDirection, '5');
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strDate, "2024-01-05");
    EXPECT_STREQ(out.m_strTime, "09:30:01.123456");  // 15 bytes
    EXPECT_STREQ(out.m_strTransferNo, "T1");
    EXPECT_EQ(out.m_eTransferDirection, 50);
    EXPECT_EQ(out.m_eMoneyType, 49);
    EXPECT_EQ(out.m_dBalance, 1000.0);
    EXPECT_STREQ(out.m_strBankAccount, "BA");
    EXPECT_STREQ(out.m_strBankName, "BN");
    EXPECT_STREQ(out.m_strBankNo, "NO");
    EXPECT_STREQ(out.m_strRemark, "r");
    EXPECT_EQ(out.m_nTransferResult, -3);
    EXPECT_STREQ(out.m_strAccountID, "");
}

TEST(ConvertCredit, FeeRatesLeaveTheRequestTexts) {
    qzservice::CCommissionRateDetail c;
    c.InstrumentID = "IF2401-longer-than-16";
    c.OpenRatioByMoney = 0.1;
    c.OpenRatioByVolume = 0.2;
    c.CloseRatioByMoney = 0.3;
    c.CloseRatioByVolume = 0.4;
    c.CloseTodayRatioByMoney = 0.5;
    c.CloseTodayRatioByVolume = 0.6;
    c.StrikeRatioByMoney = 9;
    kvi::CCommissionRateDetail cd;
    std::strcpy(cd.m_strMarket, "CFFEX");
    kvi::to_kvi_struct(c, cd);
    EXPECT_STREQ(cd.m_strMarket, "CFFEX");
    EXPECT_STREQ(cd.m_strInstrument, "");
    EXPECT_STREQ(cd.m_strInstrumentID, "IF2401-longer-t");
    EXPECT_EQ(cd.m_dOpenRatioByMoney, 0.1);
    EXPECT_EQ(cd.m_dOpenRatioByVolume, 0.2);
    EXPECT_EQ(cd.m_dCloseRatioByMoney, 0.3);
    EXPECT_EQ(cd.m_dCloseRatioByVolume, 0.4);
    EXPECT_EQ(cd.m_dCloseTodayRatioByMoney, 0.5);
    EXPECT_EQ(cd.m_dCloseTodayRatioByVolume, 0.6);

    qzservice::CMarginRateDetail m;
    m.InstrumentID = "IF2401";
    m.HedgeFlag = 49;
    m.IsRelative = 1;
    m.LongMarginRatioByMoney = 0.12;
    m.ShortMarginRatioByVolume = 3.0;
    kvi::CMarginRateDetail md;
    kvi::to_kvi_struct(m, md);
    EXPECT_EQ(md.m_nHedgeFlag, 49);
    EXPECT_EQ(md.m_nIsRelative, 1);
    EXPECT_EQ(md.m_dLongMarginRatioByMoney, 0.12);
    EXPECT_EQ(md.m_dLongMarginRatioByVolume, 0.0);
    EXPECT_EQ(md.m_dShortMarginRatioByMoney, 0.2);
    EXPECT_EQ(md.m_dShortMarginRatioByVolume, 3.0);
    EXPECT_STREQ(md.m_strInstrumentID, "IF2401");
}

TEST(ConvertCredit, SecuritiesAccount) {
    auto rec = boost::make_shared<qzservice::CSecuAccount>();
    rec->m_market = "SH";
    rec->m_secuAccount = "A000000001";
    rec->m_mainFlag = static_cast<decltype(rec->m_mainFlag)>('0');
    kvi::CSecuAccount out;
    EXPECT_EQ(out.m_eMainFlag, '1');
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_STREQ(out.m_strMarket, "SH");
    EXPECT_STREQ(out.m_strSecuAccount, "A000000001");
    EXPECT_EQ(out.m_eMainFlag, 48);
}

#ifdef KVI_HAVE_SwapQueryStrategyResp
TEST(ConvertCredit, SwapStrategyIdAsDecimalText) {
    const struct {
        long long id;
        const char* text;
    } cases[] = {
        {12345, "12345"},
        {-42, "-42"},
        {0, "0"},
        {9223372036854775807LL, "9223372036854775807"},
        {-9223372036854775807LL - 1, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        qzservice::SwapQueryStrategyResp rec;
        rec.strategyId = c.id;
        rec.strategyName = "s";
        kvi::CStrategyInfo out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strStrategyID, c.text);
        EXPECT_STREQ(out.m_strStrategyName, "s");
        EXPECT_STREQ(out.m_strAccountKey, "");
    }
}
#endif

}  // namespace
