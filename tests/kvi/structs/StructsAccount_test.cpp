// Converters of the account, order and deal structs.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bson.h"

namespace {

qzservice::CAccountInfoPtr makeAccount(const std::string& id, const std::string& sub,
                                       int brokerType = 2) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = brokerType;
    a->m_nPlatformID = 0;
    a->m_strBrokerID = "B1";
    a->m_strBrokerName = "券商";
    a->m_nAccountType = 0;
    a->m_strAccountID = id;
    a->m_strSubAccount = sub;
    a->m_strAccountName = "name-" + id;
    return a;
}

// ---------------------------------------------------------------- text rule

struct TextCase {
    const char* name;
    std::string source;
    std::string expected;  // bytes before the NUL
};

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

class TextRule : public ::testing::TestWithParam<TextCase> {};

// m_strExchangeId is a text of 32 bytes.
TEST_P(TextRule, CutsToCapacityMinusOneAndEndsWithNul) {
    const TextCase& c = GetParam();
    qzservice::CExchangeStatus rec;
    rec.m_strExchangeId = c.source;
    kvi::CExchangeStatus out;
    std::memset(out.m_strExchangeId, 'x', sizeof(out.m_strExchangeId));
    kvi::to_kvi_struct(rec, out);
    ASSERT_LE(c.expected.size(), 31u);
    EXPECT_EQ(std::string(out.m_strExchangeId), c.expected);
    EXPECT_EQ(out.m_strExchangeId[c.expected.size()], '\0');
    // Bytes after the NUL are not padded.
    for (std::size_t i = c.expected.size() + 1; i < sizeof(out.m_strExchangeId); ++i) {
        EXPECT_EQ(out.m_strExchangeId[i], 'x') << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRule,
    ::testing::Values(TextCase{"empty", "", ""}, TextCase{"short", "SHFE", "SHFE"},
                      TextCase{"exactly31", repeat('a', 31), repeat('a', 31)},
                      TextCase{"exactly32", repeat('b', 32), repeat('b', 31)},
                      TextCase{"long", repeat('c', 100), repeat('c', 31)},
                      // 30 ASCII bytes then a three-byte character: the cut leaves its first byte.
                      TextCase{"multibyteCut", repeat('d', 30) + "\xE6\xB2\xAA",
                               repeat('d', 30) + "\xE6"},
                      // 28 ASCII bytes then the same character fits whole (31 bytes).
                      TextCase{"multibyteFits", repeat('e', 28) + "\xE6\xB2\xAA",
                               repeat('e', 28) + "\xE6\xB2\xAA"},
                      TextCase{"embeddedNul", std::string("ab\0cd", 5), "ab"}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- account detail

TEST(AccountDetail, AccountMembersFromSubAccountOrId) {
    struct Case {
        const char* id;
        const char* sub;
        const char* expectedId;
        const char* expectedKey;
    } cases[] = {
        {"100", "A1", "A1", "2____0____B1____0____100____A1"},
        {"100", "", "100", "2____0____B1____0____100____"},
    };
    for (const auto& c : cases) {
        qzservice::CAccountDetail rec;
        rec.m_accountInfo = makeAccount(c.id, c.sub);
        rec.m_accountInfo->m_iStatus = 0;
        rec.m_dBalance = 1234.5;
        kvi::CAccountDetail out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strAccountID, c.expectedId);
        EXPECT_STREQ(out.m_strAccountKey, c.expectedKey);
        EXPECT_EQ(out.m_nBrokerType, 2);
        EXPECT_STREQ(out.m_strStatus, "登录成功");
        EXPECT_STREQ(out.m_strAccountName, (std::string("name-") + c.id).c_str());
        EXPECT_STREQ(out.m_strBrokerID, "B1");
        EXPECT_STREQ(out.m_strBrokerName, "券商");
        EXPECT_EQ(out.m_dBalance, 1234.5);
    }
}

TEST(AccountDetail, WithoutAccountTheAccountMembersStayAsConstructed) {
    qzservice::CAccountDetail rec;
    rec.m_dBalance = 10.0;
    rec.m_dCredit = 1.0;
    rec.m_dMortgage = 2.0;
    rec.m_strTradingDate = "20240105";
    kvi::CAccountDetail out;
    out.m_nBrokerType = 77;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "");
    EXPECT_STREQ(out.m_strAccountKey, "");
    EXPECT_STREQ(out.m_strStatus, "");
    EXPECT_EQ(out.m_nBrokerType, 77);
    EXPECT_EQ(out.m_dBalance, 10.0);
    // Declared in the opposite order in the record; each takes its own name.
    EXPECT_EQ(out.m_dCredit, 1.0);
    EXPECT_EQ(out.m_dMortgage, 2.0);
    EXPECT_STREQ(out.m_strTradingDate, "20240105");
}

TEST(AccountDetail, LoginStatusTexts) {
    const struct {
        int status;
        const char* text;
    } cases[] = {{-1, "账号未登录"},    {0, "登录成功"},        {1, "连接中"},
                 {2, "登录中"},         {3, "登录失败"},        {4, "初始化中"},
                 {5, "数据刷新校正中"}, {6, "休市中"},          {7, "穿透副链接断开"},
                 {8, "系统停用"},       {9, "用户停用"},        {10, "账号未登录"},
                 {42, "账号未登录"},    {INT_MIN, "账号未登录"}};
    for (const auto& c : cases) {
        qzservice::CAccountDetail rec;
        rec.m_accountInfo = makeAccount("1", "");
        rec.m_accountInfo->m_iStatus = c.status;
        kvi::CAccountDetail out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strStatus, c.text) << c.status;
    }
}

TEST(AccountDetail, AvailableMarketsFromExerciseLockMargin) {
    const struct {
        double lockMargin;
        int markets;
        double sh;
        double sz;
    } cases[] = {
        {3.7, 3, 11.0, 22.0},    {3.0, 3, 11.0, 22.0}, {1.0, 1, 11.0, 0.0}, {1.99, 1, 11.0, 0.0},
        {2.5, 2, 0.0, 22.0},     {0.0, -1, 0.0, 0.0},  {4.0, -1, 0.0, 0.0}, {-1.5, -1, 0.0, 0.0},
        {DBL_MAX, -1, 0.0, 0.0}, {-3.2, -1, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        qzservice::CAccountDetail rec;
        rec.m_dExerciseLockMargin = c.lockMargin;
        rec.m_dFundBalance = 11.0;
        rec.m_dInterestRate = 22.0;
        kvi::CAccountDetail out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.m_nAvailableMarkets, c.markets) << c.lockMargin;
        EXPECT_EQ(out.m_dAvailableSH, c.sh) << c.lockMargin;
        EXPECT_EQ(out.m_dAvailableSZ, c.sz) << c.lockMargin;
    }
}

// ---------------------------------------------------------------- shared-pointer forms

template <class S>
void expectUntouched(const qzservice::IDataPtr& rec) {
    S out;
    std::memset(static_cast<void*>(&out), 0x5A, sizeof(out));
    unsigned char before[sizeof(S)];
    std::memcpy(before, static_cast<const void*>(&out), sizeof(S));
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&out), sizeof(S)), 0);
}

TEST(SharedForm, NullOrUnrelatedRecordChangesNoByte) {
    expectUntouched<kvi::CAccountDetail>(qzservice::IDataPtr());
    expectUntouched<kvi::CAccountDetail>(boost::make_shared<qzservice::CPriceData>());
    expectUntouched<kvi::COrderDetail>(qzservice::IDataPtr());
    expectUntouched<kvi::COrderDetail>(boost::make_shared<qzservice::CDealDetail>());
    expectUntouched<kvi::CDealDetail>(boost::make_shared<qzservice::COrderDetail>());
    expectUntouched<kvi::COrderError>(boost::make_shared<qzservice::CCancelError>());
    expectUntouched<kvi::CCancelError>(boost::make_shared<qzservice::COrderError>());
    expectUntouched<kvi::COrderInfo>(boost::make_shared<qzservice::CAccountDetail>());
}

TEST(SharedForm, MatchingRecordIsConverted) {
    auto rec = boost::make_shared<qzservice::COrderDetail>();
    rec->m_strInstrumentID = "600000";
    qzservice::IDataPtr data = rec;
    kvi::COrderDetail out;
    kvi::to_kvi_struct(data, out);
    EXPECT_STREQ(out.m_strInstrumentID, "600000");
}

TEST(SharedForm, FuturesDealAddsItsMembers) {
    auto rec = boost::make_shared<qzservice::CFtDealDetail>();
    rec->m_strInstrumentID = "rb2405";
    rec->m_strOrderLocalID = std::string(40, 'L');
    rec->m_strTraderID = "T9";
    rec->m_nTradeType = 2;
    qzservice::IDataPtr data = rec;
    kvi::CDealDetail out;
    kvi::to_kvi_struct(data, out);
    EXPECT_STREQ(out.m_strInstrumentID, "rb2405");
    EXPECT_EQ(std::string(out.m_strOrderLocalID), std::string(31, 'L'));
    EXPECT_STREQ(out.m_strTraderID, "T9");
    EXPECT_EQ(out.m_nTradeType, 2);

    // The typed deal converter does not know the futures members.
    kvi::CDealDetail plain;
    kvi::to_kvi_struct(static_cast<const qzservice::CDealDetail&>(*rec), plain);
    EXPECT_STREQ(plain.m_strOrderLocalID, "");
    EXPECT_EQ(plain.m_nTradeType, 0);
}

TEST(SharedForm, FuturesDealWithUnsetTradeTypeKeepsZero) {
    auto rec = boost::make_shared<qzservice::CFtDealDetail>();
    rec->m_nTradeType = INT_MAX;
    kvi::CDealDetail out;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_EQ(out.m_nTradeType, 0);
}

// ---------------------------------------------------------------- order detail / deal

TEST(OrderDetail, DigitsDecimalIfSetAndTag) {
    qzservice::COrderDetail rec;
    rec.m_accountInfo = makeAccount("100", "");
    rec.m_strInsertDate = "2024-01-05";
    rec.m_strInsertTime = "09:30:05";
    rec.m_nSecuAccount = -12;
    rec.m_nErrorID = INT_MAX;
    rec.m_nVolumeTraded = 5;
    kvi::COrderDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strInsertDate, "20240105");
    EXPECT_STREQ(out.m_strInsertTime, "093005");
    EXPECT_STREQ(out.m_strSecuAccount, "-12");
    EXPECT_STREQ(out.m_strStockHolder, "-12");
    EXPECT_EQ(out.m_nErrorID, 0);
    EXPECT_EQ(out.m_nVolumeTraded, 5);
    EXPECT_EQ(out.m_nCommandID, INT_MAX);  // no tag
    EXPECT_STREQ(out.m_strAccountID, "100");
    EXPECT_EQ(out.m_nBrokerType, 2);

    rec.m_nErrorID = 17;
    rec.m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
    rec.m_kvTag->m_nCommandID = 4711;
    rec.m_kvTag->m_strRemark = "r1";
    rec.m_nSecuAccount = 1234567890123LL;
    kvi::COrderDetail tagged;
    kvi::to_kvi_struct(rec, tagged);
    EXPECT_EQ(tagged.m_nErrorID, 17);
    EXPECT_EQ(tagged.m_nCommandID, 4711);
    EXPECT_STREQ(tagged.m_strRemark, "r1");
    EXPECT_STREQ(tagged.m_strSecuAccount, "1234567890123");
}

TEST(DealDetail, DigitsOnlyLoseColonsAndDashes) {
    const struct {
        const char* date;
        const char* time;
        const char* expectedDate;
        const char* expectedTime;
    } cases[] = {
        {"2024-01-05", "09:30:01", "20240105", "093001"},
        {"20240105", "93001", "20240105", "93001"},
        {"", "", "", ""},
        {"2024/01/05", "09.30.01 ", "2024/01/05", "09.30.01 "},
        {"----", "::", "", ""},
    };
    for (const auto& c : cases) {
        qzservice::CDealDetail rec;
        rec.m_strTradeDate = c.date;
        rec.m_strTradeTime = c.time;
        kvi::CDealDetail out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_STREQ(out.m_strTradeDate, c.expectedDate);
        EXPECT_STREQ(out.m_strTradeTime, c.expectedTime);
    }
}

TEST(DealDetail, TagMembersOnlyWithTag) {
    qzservice::CDealDetail rec;
    rec.m_nSecuAccount = 0;
    kvi::CDealDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nCommandID, INT_MAX);
    EXPECT_EQ(out.m_nFundProductID, 0);
    EXPECT_STREQ(out.m_strSecuAccount, "0");
    EXPECT_STREQ(out.m_strStockHolder, "0");

    rec.m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
    rec.m_kvTag->m_nCommandID = 9;
    rec.m_kvTag->m_nFundProductID = 33;
    rec.m_kvTag->m_strFundProductName = "fund";
    kvi::CDealDetail tagged;
    kvi::to_kvi_struct(rec, tagged);
    EXPECT_EQ(tagged.m_nCommandID, 9);
    EXPECT_EQ(tagged.m_nFundProductID, 33);
    EXPECT_STREQ(tagged.m_strFundProductName, "fund");
}

// ---------------------------------------------------------------- errors

TEST(OrderAndCancelError, BracesAndMissingTag) {
    qzservice::COrderError orderRec;
    orderRec.ErrorID = 5;
    orderRec.ErrorMsg = "{busy} {{x}}";
    kvi::COrderError orderOut;
    std::strcpy(orderOut.m_strRemark, "kept");
    kvi::to_kvi_struct(orderRec, orderOut);
    EXPECT_STREQ(orderOut.m_strErrorMsg, "busy x");
    EXPECT_EQ(orderOut.m_nErrorID, 5);
    EXPECT_EQ(orderOut.m_nCommandID, INT_MAX);
    EXPECT_EQ(orderOut.m_nRequestId, INT_MAX);
    EXPECT_STREQ(orderOut.m_strRemark, "kept");

    qzservice::CCancelError cancelRec;
    cancelRec.ErrorMsg = "{busy}";
    cancelRec.m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
    cancelRec.m_kvTag->m_nCommandID = 3;
    cancelRec.m_kvTag->m_nRequestId = 4;
    cancelRec.m_kvTag->m_strRemark = "tag";
    kvi::CCancelError cancelOut;
    kvi::to_kvi_struct(cancelRec, cancelOut);
    EXPECT_STREQ(cancelOut.m_strErrorMsg, "{busy}");
    EXPECT_EQ(cancelOut.m_nCommandID, 3);
    EXPECT_EQ(cancelOut.m_nRequestId, 4);
    EXPECT_STREQ(cancelOut.m_strRemark, "tag");
}

// ---------------------------------------------------------------- account key

TEST(AccountKey, FromAccountAndText) {
    kvi::CAccountKey out;
    kvi::to_kvi_struct(qzservice::CAccountInfoPtr(), out, "ignored");
    EXPECT_STREQ(out.m_strAccountKey, "");
    EXPECT_EQ(out.m_nBrokerType, 1);

    auto acc = makeAccount("100", "S7", 3);
    acc->m_nPlatformID = 6;
    acc->m_nAccountType = 2;
    kvi::to_kvi_struct(acc, out, std::string(300, 'k'));
    EXPECT_EQ(out.m_nPlatformID, 6);
    EXPECT_EQ(out.m_nBrokerType, 3);
    EXPECT_EQ(out.m_nAccountType, 2);
    EXPECT_STREQ(out.m_strAccountID, "S7");
    EXPECT_STREQ(out.m_strSubAccount, "S7");
    EXPECT_EQ(std::string(out.m_strAccountKey), std::string(255, 'k'));
    EXPECT_STREQ(out.m_strAccountName, "name-100");
    EXPECT_STREQ(out.m_strBrokerName, "券商");
}

// ---------------------------------------------------------------- order command

qzservice::CCodeOrderParam param(const qzservice::CAccountInfoPtr& account, double dealAmount,
                                 long long num, const char* code = "600000",
                                 const char* market = "SH") {
    qzservice::CCodeOrderParam p;
    p.m_account = account;
    p.m_dDealAmount = dealAmount;
    p.m_nNum = num;
    p.m_stock.m_strCode = code;
    p.m_stock.m_strMarket = market;
    p.m_dFixPrice = 10.5;
    p.m_eOperationType = 18;
    return p;
}

TEST(OrderInfo, ThreeParametersTwoAccounts) {
    qzservice::COrderCommand rec;
    rec.m_nID = 12;
    rec.m_stockParams.push_back(param(makeAccount("A", ""), 1.0, 100));
    rec.m_stockParams.push_back(param(makeAccount("x", "B", 3), 2.0, 200));
    rec.m_stockParams.push_back(param(qzservice::CAccountInfoPtr(), 4.0, 4294967297LL));
    rec.m_dDeltNum = 2.0;
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nID, 12);
    EXPECT_STREQ(out.m_strAccountID, "A,B");
    EXPECT_STREQ(out.m_strAccountKey, "2____0____B1____0____A____,3____0____B1____0____x____B");
    EXPECT_EQ(out.m_dDealAmount, 7.0);
    EXPECT_EQ(out.m_dTradedPrice, 3.5);
    EXPECT_EQ(out.m_nBrokerType, 2);
    EXPECT_EQ(out.m_nAccountType, 0);
    // Ordinary command: instrument, market, price and operation of the first parameter,
    // volumes summed by their low 32 bits (4294967297 counts 1).
    EXPECT_STREQ(out.m_strInstrument, "600000");
    EXPECT_STREQ(out.m_strMarket, "SH");
    EXPECT_EQ(out.m_dPrice, 10.5);
    EXPECT_EQ(out.m_eOperationType, 18);
    EXPECT_EQ(out.m_nVolume, 301);
}

TEST(OrderInfo, SingleParameterAndZeroTradedVolume) {
    qzservice::COrderCommand rec;
    rec.m_stockParams.push_back(param(makeAccount("100", ""), 5.0, 4294967297LL));
    rec.m_dDeltNum = 0.0;
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "100");
    EXPECT_EQ(out.m_dDealAmount, 5.0);
    EXPECT_EQ(out.m_dTradedPrice, 0.0);
    EXPECT_EQ(out.m_nVolume, 1);
}

TEST(OrderInfo, GroupCommandNeverSetsTradedPrice) {
    qzservice::COrderCommand rec;
    rec.m_eTradeType = 4;
    rec.m_stockParams.push_back(param(makeAccount("G", ""), 1.5, 10));
    rec.m_stockParams.push_back(param(makeAccount("H", ""), 2.5, 20));
    rec.m_dDeltNum = 10.0;
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "G");
    EXPECT_EQ(out.m_dDealAmount, 4.0);
    EXPECT_EQ(out.m_dTradedPrice, 0.0);
    // Step 7 is for ordinary commands only.
    EXPECT_STREQ(out.m_strInstrument, "");
    EXPECT_EQ(out.m_nVolume, 0);
}

TEST(OrderInfo, FirstParameterWithoutAccountKeepsTypes) {
    qzservice::COrderCommand rec;
    rec.m_stockParams.push_back(param(qzservice::CAccountInfoPtr(), 1.0, 1));
    rec.m_stockParams.push_back(param(makeAccount("B", ""), 1.0, 1));
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "B");
    EXPECT_EQ(out.m_nBrokerType, 0);  // constructor value
}

TEST(OrderInfo, VendorParameters) {
    qzservice::COrderCommand rec;
    rec.m_eTradePlatform = 11;
    rec.m_3rdPartyTradeParam =
        std::string("\x01") + "55=000001\x01" + "100=SS\x01" + "44=10.25\x01" + "38=300\x01" +
        "m_dLimitOverRate&&0.2||m_nValidTimeStart&&93000||m_nValidTimeEnd&&abc||" + "\x01" +
        "7056=19";
    rec.m_stockParams.push_back(param(makeAccount("100", ""), 1.0, 999));
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strInstrument, "000001");
    EXPECT_STREQ(out.m_strMarket, "SH");
    EXPECT_EQ(out.m_dPrice, 10.25);
    EXPECT_EQ(out.m_nVolume, 300);
    EXPECT_EQ(out.m_dMaxPartRate, 0.2);
    EXPECT_EQ(out.m_nValidTimeStart, 93000);
    EXPECT_EQ(out.m_nValidTimeEnd, 0);  // unreadable
    EXPECT_EQ(out.m_eOperationType, 19);
    EXPECT_STREQ(out.m_strOrderType, "");

    // Without "m_nVolume" the volume keeps its constructor value.
    qzservice::COrderCommand noVolume;
    noVolume.m_eTradePlatform = 15;
    noVolume.m_3rdPartyTradeParam = std::string("\x01") + "55=600000\x01";
    noVolume.m_stockParams.push_back(param(makeAccount("100", ""), 1.0, 999));
    kvi::COrderInfo out2;
    kvi::to_kvi_struct(noVolume, out2);
    EXPECT_EQ(out2.m_nVolume, 0);
    EXPECT_STREQ(out2.m_strInstrument, "600000");
}

TEST(OrderInfo, WeightsKeyAndOtherParam) {
    qzservice::COrderCommand rec;
    rec.m_weights["zz"] = 1.0;
    rec.m_weights["aa"] = 2.0;
    rec.m_OtherParam = BSON("a" << 1 << "b"
                                << "x");
    kvi::COrderInfo out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountKey, "aa");
    EXPECT_STREQ(out.m_strOtherParam, "{  \"a\" : 1, \"b\" : \"x\" }");
}

}  // namespace
