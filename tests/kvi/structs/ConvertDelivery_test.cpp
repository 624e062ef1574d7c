// Converters of the delivery, fund-flow, margin-contract and subscription structs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_HGTCommon.h"
#include "qzservice/rpc_SgtCommon.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_StockOptionCommon.h"
#if __has_include("qzservice/rpc_ItsmStructs.h")
#include "qzservice/rpc_ItsmStructs.h"
#endif

namespace {

// Key fields of an account: broker type, platform, broker id, account type, account id,
// sub-account, joined by "____".
qzservice::CAccountInfoPtr account() {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = 2;
    a->m_nPlatformID = 7;
    a->m_strBrokerID = "8888";
    a->m_nAccountType = 49;
    a->m_strAccountID = "100";
    a->m_strSubAccount = "A1";
    return a;
}
const char* const kKey = "2____7____8888____49____100____A1";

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

struct CurrencyCase {
    const char* moneyType;
    int expected;
};

const CurrencyCase kCurrencies[] = {
    {"港币", 50},   {"HKD", 50},    {"50", 50},     {"2", 50},    {"USD", 49},
    {"DOLLAR", 49}, {"美元", 49},   {"49", 49},     {"1", 49},    {"usd", 48},
    {"hkd", 48},    {"0", 48},      {"", 48},       {" HKD", 48}, {"USD ", 48},
    {"RMB", 48},    {"人民币", 48}, {"Dollar", 48}, {"3", 48},
};

TEST(ConvertDelivery, FundFlowCurrencyOfEveryCounter) {
    for (const auto& c : kCurrencies) {
        qzservice::StockQueryFundFlowResp stock;
        stock.moneyType = c.moneyType;
        kvi::CFundFlow a;
        a.m_eMoneyType = 7;  // the converter always writes the currency
        kvi::to_kvi_struct(stock, a);
        EXPECT_EQ(a.m_eMoneyType, c.expected) << c.moneyType;

        qzservice::HGTQueryFundFlowResp hgt;
        hgt.moneyType = c.moneyType;
        kvi::CFundFlow b;
        kvi::to_kvi_struct(hgt, b);
        EXPECT_EQ(b.m_eMoneyType, c.expected) << c.moneyType;

        qzservice::SgtQueryFundFlowResp sgt;
        sgt.moneyType = c.moneyType;
        kvi::CFundFlow d;
        kvi::to_kvi_struct(sgt, d);
        EXPECT_EQ(d.m_eMoneyType, c.expected) << c.moneyType;

        qzservice::StockOptionQueryFundFlowResp opt;
        opt.moneyType = c.moneyType;
        kvi::CFundFlow e;
        kvi::to_kvi_struct(opt, e);
        EXPECT_EQ(e.m_eMoneyType, c.expected) << c.moneyType;
    }
}

TEST(ConvertDelivery, FundFlowMembersPerCounter) {
    qzservice::StockQueryFundFlowResp stock;
    stock.m_accountInfo = account();
    stock.bizDate = 20240105;
    stock.bizTime = 93001;
    stock.serialNo = "S1";
    stock.bizName = "buy";
    stock.bizBalance = -100.5;
    stock.balance = 900.0;
    stock.exchangeType = "1";  // copied as the counter sends it
    stock.stockCode = "600000";
    stock.stockName = std::string(64, 'n');
    stock.bizType = "B";
    stock.commission = 5.0;
    stock.notes = std::string(40, 'z');
    kvi::CFundFlow a;
    kvi::to_kvi_struct(stock, a);
    EXPECT_STREQ(a.m_strAccountID, "A1");
    EXPECT_EQ(a.m_nBizDate, 20240105);
    EXPECT_EQ(a.m_nBizTime, 93001);
    EXPECT_STREQ(a.m_strSerialNo, "S1");
    EXPECT_STREQ(a.m_strBizName, "buy");
    EXPECT_EQ(a.m_dBizBalance, -100.5);
    EXPECT_EQ(a.m_dBalance, 900.0);
    EXPECT_STREQ(a.m_strExchangeType, "1");
    EXPECT_STREQ(a.m_strStockCode, "600000");
    EXPECT_EQ(std::string(a.m_strStockName), std::string(63, 'n'));
    EXPECT_STREQ(a.m_strBizType, "B");
    EXPECT_EQ(a.m_dCommission, 5.0);
    EXPECT_EQ(std::string(a.m_strNotes), std::string(31, 'z'));

    // The connect and option counters fill the first ten members only.
    qzservice::HGTQueryFundFlowResp hgt;
    hgt.bizDate = 20240106;
    hgt.stockCode = "00700";
    kvi::CFundFlow b;
    kvi::to_kvi_struct(hgt, b);
    EXPECT_EQ(b.m_nBizDate, 20240106);
    EXPECT_STREQ(b.m_strStockCode, "00700");
    EXPECT_STREQ(b.m_strAccountID, "");  // no account
    EXPECT_STREQ(b.m_strStockName, "");
    EXPECT_EQ(b.m_dCommission, 0.0);
}

TEST(ConvertDelivery, StockDelivery) {
    qzservice::StockQueryDeliveryResp rec;
    rec.m_accountInfo = account();
    rec.bizDate = 20240105;
    rec.exchangeType = "2";
    rec.exchangeName = "SZSE";
    rec.stockCode = "000001";
    rec.stockName = std::string(61, 'x') + "\xe5\x88\xb8";  // 64 bytes: the last byte goes
    rec.bizAmount = 100.0;
    rec.commission = 5.0;
    rec.transFee = 0.1;
    rec.postAmount = 300.0;
    kvi::CDeliveryDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "A1");
    EXPECT_STREQ(out.m_strAccountKey, kKey);
    EXPECT_EQ(out.m_nBrokerType, 2);
    EXPECT_EQ(out.m_nBizDate, 20240105);
    EXPECT_STREQ(out.m_strExchangeType, "2");
    EXPECT_STREQ(out.m_strExchangeName, "SZSE");
    EXPECT_STREQ(out.m_strStockCode, "000001");
    EXPECT_EQ(std::string(out.m_strStockName), std::string(61, 'x') + "\xe5\x88");
    EXPECT_EQ(out.m_dBizAmount, 100.0);
    EXPECT_EQ(out.m_dCommission, 5.0);
    EXPECT_EQ(out.m_dTransFee, 0.1);
    EXPECT_EQ(out.m_dPostAmount, 300.0);
    EXPECT_EQ(out.m_nEntrustDate, 0);  // not a stock field
}

TEST(ConvertDelivery, ConnectDeliveryUsesTheFeeNames) {
    qzservice::HGTQueryDeliveryResp rec;
    rec.m_accountInfo = account();
    rec.stkCode = "00700";
    rec.stkName = "T";
    rec.fee_sxf = 12.5;
    rec.fee_yhs = 1.25;
    rec.bizAmount = 400;
    rec.postAmount = -7;
    rec.clearDate = 20240108;
    rec.fee_zgf = 0.5;
    rec.settRate = 0.9;
    kvi::CDeliveryDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strStockCode, "00700");
    EXPECT_STREQ(out.m_strStockName, "T");
    EXPECT_EQ(out.m_dCommission, 12.5);
    EXPECT_EQ(out.m_dStampTax, 1.25);
    EXPECT_EQ(out.m_dBizAmount, 400.0);
    EXPECT_EQ(out.m_dPostAmount, -7.0);
    EXPECT_EQ(out.m_nClearDate, 20240108);
    EXPECT_EQ(out.m_dFeeZgf, 0.5);
    EXPECT_EQ(out.m_dSettRate, 0.9);
    EXPECT_STREQ(out.m_strExchangeName, "");
    EXPECT_EQ(out.m_dTransFee, 0.0);

    qzservice::SgtQueryDeliveryResp sgt;
    sgt.fee_sxf = 3.0;
    kvi::CDeliveryDetail s;
    kvi::to_kvi_struct(sgt, s);
    EXPECT_EQ(s.m_dCommission, 3.0);
    EXPECT_STREQ(s.m_strAccountID, "");
    EXPECT_EQ(s.m_nBrokerType, 0);
}

TEST(ConvertDelivery, OptionDelivery) {
    qzservice::StockOptionQueryDeliveryResp rec;
    rec.contractCode = "10005000";
    rec.contractName = "C";
    rec.contractAccount = "CA";
    rec.openFlag = "O";
    rec.remark = "r";
    rec.entrustDate = 20240105;
    kvi::CDeliveryDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strStockCode, "10005000");
    EXPECT_STREQ(out.m_strStockName, "C");
    EXPECT_STREQ(out.m_strContractAccount, "CA");
    EXPECT_STREQ(out.m_strOpenFlag, "O");
    EXPECT_STREQ(out.m_strRemark, "r");
    EXPECT_EQ(out.m_nEntrustDate, 20240105);
}

TEST(ConvertDelivery, StructIdPicksTheRecordType) {
    auto stock = boost::make_shared<qzservice::StockQueryDeliveryResp>();
    stock->stockCode = "600000";
    auto option = boost::make_shared<qzservice::StockOptionQueryDeliveryResp>();
    option->contractCode = "10005000";
    auto hgt = boost::make_shared<qzservice::HGTQueryDeliveryResp>();
    hgt->stkCode = "00700";
    auto sgt = boost::make_shared<qzservice::SgtQueryDeliveryResp>();
    sgt->stkCode = "00005";
    const struct {
        qzservice::IDataPtr rec;
        int id;
        const char* code;  // nullptr: nothing changes
    } cases[] = {
        {stock, 16715, "600000"}, {option, 2721, "10005000"},
        {hgt, 11334, "00700"},    {sgt, 19013, "00005"},
        {option, 16715, nullptr}, {stock, 2721, nullptr},
        {sgt, 11334, nullptr},    {hgt, 19013, nullptr},
        {stock, 12265, nullptr},  {stock, 0, nullptr},
        {stock, -1, nullptr},     {qzservice::IDataPtr(), 16715, nullptr},
        {hgt, 12345, nullptr},
    };
    for (const auto& c : cases) {
        kvi::CDeliveryDetail* out = new kvi::CDeliveryDetail;  // about 103 KB: not on the stack
        poison(*out);
        kvi::to_kvi_struct(c.rec, *out, c.id);
        if (c.code == nullptr) {
            EXPECT_TRUE(untouched(*out)) << c.id;
        } else {
            EXPECT_STREQ(out->m_strStockCode, c.code) << c.id;
        }
        delete out;
    }
}

#ifdef KVI_HAVE_CItsmSettlementInfo
TEST(ConvertDelivery, SettlementStatementIsCut) {
    auto rec = boost::make_shared<qzservice::CItsmSettlementInfo>();
    rec->m_accountInfo = account();
    rec->m_strDate = "20240105";
    rec->m_textSettlementInfo = std::string(200000, 's');
    std::unique_ptr<kvi::CDeliveryDetail> out(new kvi::CDeliveryDetail);
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), *out, 12265);
    EXPECT_EQ(std::strlen(out->m_strSettlementInfo), 104447u);
    EXPECT_STREQ(out->m_strAccountID, "A1");
    EXPECT_STREQ(out->m_strAccountKey, kKey);
    EXPECT_EQ(out->m_nBrokerType, 2);
    EXPECT_STREQ(out->m_strDate, "20240105");
}
#endif

TEST(ConvertDelivery, MarginContracts) {
    qzservice::CStkUnClosedCompacts open;
    open.m_accountInfo = account();
    open.m_strExchangeID = "SH";
    open.m_strInstrumentID = "600000";
    open.m_eCompactType = static_cast<decltype(open.m_eCompactType)>('1');
    open.m_nRealCompactVol = 300;
    open.m_dRealCompactFare = 1.5;
    open.m_nRepayPriority = 4;
    open.m_strPositionStr = std::string(40, 'p');
    kvi::CStkUnClosedCompacts o;
    EXPECT_EQ(o.m_eCompactType, 32);
    kvi::to_kvi_struct(open, o);
    EXPECT_STREQ(o.m_strAccountID, "A1");
    EXPECT_STREQ(o.m_strAccountKey, kKey);
    EXPECT_STREQ(o.m_strExchangeID, "SH");
    EXPECT_EQ(o.m_eCompactType, 49);
    EXPECT_EQ(o.m_nRealCompactVol, 300);
    EXPECT_EQ(o.m_dRealCompactFare, 1.5);
    EXPECT_EQ(o.m_nRepayPriority, 4);
    EXPECT_EQ(std::string(o.m_strPositionStr), std::string(31, 'p'));

    qzservice::CStkClosedCompacts closed;
    closed.m_nDateClear = 20240110;
    closed.m_dEntrustBalance = 2.5;
    kvi::CStkClosedCompacts c;
    kvi::to_kvi_struct(closed, c);
    EXPECT_STREQ(c.m_strAccountID, "");
    EXPECT_STREQ(c.m_strAccountKey, "");
    EXPECT_EQ(c.m_nDateClear, 20240110);
    EXPECT_EQ(c.m_dEntrustBalance, 2.5);
}

TEST(ConvertDelivery, Subscriptions) {
    auto rec = boost::make_shared<qzservice::StockQuerySubscribInfoResp>();
    rec->m_accountInfo = account();
    rec->exchangeType = "1";
    rec->stockCode = "732001";
    rec->purchaseAmount = 5000;
    rec->techPurchaseAmount = -1;
    kvi::CSubscribeInfo s;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), s);
    EXPECT_STREQ(s.m_strAccountID, "A1");
    EXPECT_STREQ(s.m_strAccountKey, kKey);
    EXPECT_STREQ(s.m_strExchangeType, "1");
    EXPECT_EQ(s.m_nPurchaseAmount, 5000);
    EXPECT_EQ(s.m_nTechPurchaseAmount, -1);

    const struct {
        const char* returnType;
        int expected;
    } cases[] = {{"", 50}, {"1", 49}, {"3", 51}, {"AB", 65}, {"\xff", -1}};
    for (const auto& c : cases) {
        qzservice::New3BoardQueryEnquirySubscribInfoResp e;
        e.returnType = c.returnType;
        e.bizDate = "2024-01-05";  // a text member, copied as it stands
        e.bizAmount = 10;
        e.cancelInfo = std::string(300, 'c');
        kvi::CEnquirySubscribeInfo out;
        EXPECT_EQ(out.m_eReturnType, '1');
        kvi::to_kvi_struct(e, out);
        EXPECT_EQ(out.m_eReturnType, c.expected) << c.returnType;
        EXPECT_STREQ(out.m_strBizDate, "2024-01-05");
        EXPECT_EQ(out.m_nBizAmount, 10);
        EXPECT_EQ(std::string(out.m_strCancelInfo), std::string(255, 'c'));
    }
}

// No member of these structs is copied conditionally: a record's unset markers arrive as
// they are (an int marker widened into a double member stays 2147483647).
TEST(ConvertDelivery, UnsetRecordValuesAreCarriedAsTheyAre) {
    qzservice::HGTQueryDeliveryResp rec;
    kvi::CDeliveryDetail out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nBizDate, 2147483647);
    EXPECT_EQ(out.m_dBizAmount, 2147483647.0);
    EXPECT_EQ(out.m_dBizPrice, DBL_MAX);
    EXPECT_EQ(out.m_dPostAmount, 2147483647.0);
    EXPECT_STREQ(out.m_strStockCode, "");

    qzservice::StockQueryFundFlowResp flow;
    kvi::CFundFlow f;
    kvi::to_kvi_struct(flow, f);
    EXPECT_EQ(f.m_dBalance, DBL_MAX);
    EXPECT_EQ(f.m_nBizDate, 2147483647);
    EXPECT_EQ(f.m_eMoneyType, 48);  // the record's own default text "0"
}

}  // namespace
