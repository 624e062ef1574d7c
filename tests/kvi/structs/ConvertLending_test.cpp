// Converters of the securities-lending platform structs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockCommon.h"

namespace {

qzservice::CAccountInfoPtr account(const char* id, const char* sub) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_strAccountID = id;
    a->m_strSubAccount = sub;
    return a;
}

TEST(ConvertLending, RateTexts) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.0325", 0.0325}, {"", 0.0},       {"abc", 0.0},  {"  1.5abc", 1.5}, {"\t-2e-3", -0.002},
        {"+7", 7.0},        {"3.", 3.0},     {".25", 0.25}, {"1e", 1.0},       {"1e+", 1.0},
        {"2E2x", 200.0},    {"-", 0.0},      {".", 0.0},    {"0x10", 0.0},     {"1,5", 1.0},
        {"1e-400", 0.0},    {"12 34", 12.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvi::detail::parseRateText(c.text), c.value) << "'" << c.text << "'";
    }
    EXPECT_EQ(kvi::detail::parseRateText("1e400"), HUGE_VAL);
    EXPECT_EQ(kvi::detail::parseRateText("-0.5e400"), -HUGE_VAL);
    EXPECT_EQ(kvi::detail::parseRateText(std::string("5\0"
                                                     "9",
                                                     3)),
              5.0);
}

TEST(ConvertLending, PlatformQuote) {
    qzservice::SmtSvrFsmpslpHqQryResp rec;
    rec.initDate = 20240105;
    rec.serialNo = 7;
    rec.slphqType = "1";
    rec.slphqNo = std::string(200, 'q');
    rec.reflenderCode = "L";
    rec.fundAccount = "F1";
    rec.exchangeType = "2";
    rec.code = "000001";
    rec.entrustTerm = 14;
    rec.issueAmount = 1000;
    rec.businessAmount = 2147483647;  // an int widened exactly
    rec.entrustRate = 0.05;
    rec.enableAmount = 900;
    rec.fyrRefborrRate = "0.0325";
    rec.fyrFineRate = "";
    rec.fyrRefpreeneRate = " 1.5%";
    kvi::CSvrFsmpslpHqQryResp out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nInitDate, 20240105);
    EXPECT_EQ(out.m_nSerialNo, 7);
    EXPECT_EQ(std::string(out.m_strSlphqNo), std::string(127, 'q'));
    EXPECT_STREQ(out.m_strFundAccount, "F1");
    EXPECT_STREQ(out.m_strExchangeType, "SZ");
    EXPECT_STREQ(out.m_strCode, "000001");
    EXPECT_EQ(out.m_nEntrustTerm, 14);
    EXPECT_EQ(out.m_dBusinessAmount, 2147483647.0);
    EXPECT_EQ(out.m_dEntrustRate, 0.05);
    EXPECT_EQ(out.m_nEnableAmount, 900);
    EXPECT_EQ(out.m_dFyrRefborrRate, 0.0325);
    EXPECT_EQ(out.m_dFyrFineRate, 0.0);
    EXPECT_EQ(out.m_dFyrRefpreeneRate, 1.5);
}

TEST(ConvertLending, AgentQuote) {
    auto rec = boost::make_shared<qzservice::SmtAgentSvrFsmpslpHqQryResp>();
    rec->exchangeType = "1";
    rec->oppoEntrustRate = 0.07;
    rec->businessAmount = -5;
    kvi::CtAgentSvrFsmpslpHqQryResp out;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_STREQ(out.m_strExchangeType, "SH");
    EXPECT_EQ(out.m_dOppoEntrustRate, 0.07);
    EXPECT_EQ(out.m_dBusinessAmount, -5.0);

    // The agent converter does not take the direct quote record, nor the other way round.
    kvi::CtAgentSvrFsmpslpHqQryResp other;
    kvi::to_kvi_struct(qzservice::IDataPtr(new qzservice::SmtSvrFsmpslpHqQryResp()), other);
    EXPECT_EQ(other.m_nInitDate, 0);
    EXPECT_STREQ(other.m_strExchangeType, "");
}

struct MarketCase {
    const char* exchangeType;
    const char* market;
};

TEST(ConvertLending, MarketCodesAndTheStockSourceException) {
    const MarketCase cases[] = {{"1", "SH"}, {"D", "SH"}, {"2", "SZ"}, {"8", "SZ"},
                                {"H", "SZ"}, {"9", "9"},  {"22", ""},  {"", ""}};
    for (const auto& c : cases) {
        qzservice::SmtQueryCashcompactResp cash;
        cash.exchangeType = c.exchangeType;
        kvi::CCashcompact cc;
        kvi::to_kvi_struct(cash, cc);
        EXPECT_STREQ(cc.m_strExchangeType, c.market) << c.exchangeType;

        qzservice::SmtSvrFsmpslqLendacctQryResp lend;
        lend.exchangeType = c.exchangeType;
        kvi::CSvrFsmpslqLendacct la;
        kvi::to_kvi_struct(lend, la);
        EXPECT_STREQ(la.m_strExchangeType, c.market) << c.exchangeType;

        qzservice::SmtSvrFsmpslpRefbreportQryResp rep;
        rep.exchangeType = c.exchangeType;
        kvi::CSvrFsmpslpRefbreportQryResp rr;
        kvi::to_kvi_struct(rep, rr);
        EXPECT_STREQ(rr.m_strExchangeType, c.market) << c.exchangeType;

        qzservice::SmtQueryQuoterResp quote;
        quote.exchangeType = c.exchangeType;
        kvi::CNegotiateQuoterDetailResp qd;
        kvi::to_kvi_struct(quote, qd);
        EXPECT_STREQ(qd.m_strExchangeType, c.market) << c.exchangeType;

        // lendable securities keep the counter's text
        qzservice::SmtQueryStockSourceResp src;
        src.exchangeType = c.exchangeType;
        kvi::CStockSource ss;
        kvi::to_kvi_struct(src, ss);
        EXPECT_STREQ(ss.m_strExchangeType, c.exchangeType) << c.exchangeType;
    }
}

TEST(ConvertLending, ContractAndQuoteCarryTheAccount) {
    qzservice::SmtQueryCashcompactResp cash;
    cash.m_accountInfo = account("100", "S9");
    cash.cashcompactId = "C1";
    cash.codeName = std::string(61, 'x') + "\xe5\x88\xb8";  // 64 bytes: the last one goes
    cash.compacAmount = 100.0;
    cash.postponeTimes = 2;
    cash.applyMode = "ABCD";
    kvi::CCashcompact cc;
    kvi::to_kvi_struct(cash, cc);
    EXPECT_STREQ(cc.m_strAccountID, "S9");
    EXPECT_STREQ(cc.m_strCashcompactId, "C1");
    EXPECT_EQ(std::string(cc.m_strCodeName), std::string(61, 'x') + "\xe5\x88");
    EXPECT_EQ(cc.m_dCompacAmount, 100.0);
    EXPECT_EQ(cc.m_nPostponeTimes, 2);
    EXPECT_STREQ(cc.m_strApplyMode, "ABC");

    qzservice::SmtQueryQuoterResp quote;
    quote.code = "600000";
    quote.fsmpOccupedRate = 0.1;
    kvi::CNegotiateQuoterDetailResp qd;
    kvi::to_kvi_struct(quote, qd);  // no account: the id stays empty
    EXPECT_STREQ(qd.m_strAccountID, "");
    EXPECT_STREQ(qd.m_strCode, "600000");
    EXPECT_EQ(qd.m_dFsmpOccupedRate, 0.1);

    qzservice::SmtQueryStockSourceResp src;
    src.m_accountInfo = account("300", "");
    src.ruleNote = std::string(2000, 'r');
    src.enableLendAmount = 12.0;
    kvi::CStockSource ss;
    kvi::to_kvi_struct(src, ss);
    EXPECT_STREQ(ss.m_strAccountID, "300");
    EXPECT_EQ(std::string(ss.m_strRuleNote), std::string(1023, 'r'));
    EXPECT_EQ(ss.m_dEnableLendAmount, 12.0);
}

TEST(ConvertLending, OppositeQuoteRateIsTruncated) {
    const struct {
        double rate;
        int expected;
    } cases[] = {{3.99, 3}, {-3.99, -3}, {0.5, 0}, {1e300, 2147483647}, {-1e300, -2147483647 - 1}};
    for (const auto& c : cases) {
        qzservice::SmtExtFsmpslpOpphqRateResp rec;
        rec.rate = c.rate;
        rec.slphqNo = "N1";
        kvi::CExtFsmpslpOpphqRateResp out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.m_nRate, c.expected) << c.rate;
        EXPECT_STREQ(out.m_strSlphqNo, "N1");
        EXPECT_STREQ(out.m_strAccountID, "");
    }
}

TEST(ConvertLending, ReturnResult) {
    auto rec = boost::make_shared<qzservice::SmtReturnApplyResp>();
    rec->cashcompactId = "C1,C2";
    rec->occurAmount = 100.0;
    rec->occurBalance = 1000.5;
    kvi::CReturnApplyResp out;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_STREQ(out.m_strCashcompactId, "C1,C2");
    EXPECT_EQ(out.m_dOccurAmount, 100.0);
    EXPECT_EQ(out.m_dOccurBalance, 1000.5);
}

TEST(ConvertLending, ConstructorsZeroEverything) {
    kvi::CAppointOrder a;
    EXPECT_STREQ(a.m_strAccountID, "");
    EXPECT_EQ(a.m_nEntrustAmount, 0);
    EXPECT_EQ(a.m_dUnusedRate, 0.0);
    kvi::CSvrFsmpslpHqQryResp q;
    EXPECT_EQ(q.m_dFyrRefpreeneRate, 0.0);
    EXPECT_EQ(q.m_nEnableAmount, 0);
    kvi::CApplyDetail d;
    EXPECT_EQ(d.m_dUnUsedRate, 0.0);
    EXPECT_STREQ(d.m_strComGroupId, "");
}

}  // namespace
