// Converters of the credit account, compact, futures position statistics and credit
// detail structs.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_ExtraStructs.h"
#include "qzservice/rpc_StockCommon.h"

namespace {

qzservice::CAccountInfoPtr account() {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = 3;
    a->m_nPlatformID = 0;
    a->m_strBrokerID = "B";
    a->m_nAccountType = 0;
    a->m_strAccountID = "C100";
    a->m_strSubAccount = "CS1";
    a->m_iStatus = 3;
    return a;
}

TEST(CreditAccountDetail, DerivedRecordFillsBothStructs) {
    auto rec = boost::make_shared<qzservice::CCreditAccountDetail>();
    rec->m_accountInfo = account();
    rec->m_dBalance = 500.0;
    rec->m_dPerAssurescaleValue = 1.7;
    rec->m_dBuySecuRepayFrozenCommission = 3.5;
    qzservice::IDataPtr data = rec;

    // The account detail converter takes the derived record.
    kvi::CAccountDetail detail;
    kvi::to_kvi_struct(data, detail);
    EXPECT_EQ(detail.m_dBalance, 500.0);
    EXPECT_STREQ(detail.m_strAccountID, "CS1");
    EXPECT_STREQ(detail.m_strStatus, "登录失败");

    kvi::CCreditAccountDetail credit;
    kvi::to_kvi_struct(data, credit);
    EXPECT_EQ(credit.m_dPerAssurescaleValue, 1.7);
    EXPECT_EQ(credit.m_dBuySecuRepayFrozenCommission, 3.5);

    // A plain account detail is not a credit account detail.
    kvi::CCreditAccountDetail untouched;
    kvi::to_kvi_struct(qzservice::IDataPtr(boost::make_shared<qzservice::CAccountDetail>()),
                       untouched);
    EXPECT_EQ(untouched.m_dPerAssurescaleValue, DBL_MAX);
}

TEST(StkCompacts, CopiedWithAccount) {
    qzservice::CStkCompacts rec;
    rec.m_accountInfo = account();
    rec.m_strCompactId = std::string(33, '7');
    rec.m_nEntrustVol = 1200;
    rec.m_eCompactType = static_cast<decltype(rec.m_eCompactType)>('1');
    rec.m_nOpenDate = 20240105;
    kvi::CStkCompacts out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_STREQ(out.m_strAccountID, "CS1");
    EXPECT_EQ(std::string(out.m_strCompactId), std::string(31, '7'));
    EXPECT_EQ(out.m_nEntrustVol, 1200);
    EXPECT_EQ(out.m_eCompactType, '1');
    EXPECT_EQ(out.m_nOpenDate, 20240105);
}

TEST(FuturePositionStatics, LowBitsAndTexts) {
    qzservice::CFuturePositionStatics rec;
    rec.m_nPosition = 4294967297LL;
    rec.m_nYestodayInitPosition = -4294967297LL;
    rec.m_strFtProductName = "螺纹钢";
    rec.m_strProductName = std::string(300, 'p');
    kvi::CFuturePositionStatics out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nPosition, 1);
    EXPECT_EQ(out.m_nYestodayInitPosition, -1);
    EXPECT_STREQ(out.m_strFtProductName, "螺纹钢");
    EXPECT_EQ(std::string(out.m_strProductName), std::string(255, 'p'));
    EXPECT_STREQ(out.m_strAccountID, "");
}

TEST(CreditDetail, AccountAndDoubles) {
    auto rec = boost::make_shared<qzservice::CCreditDetail>();
    rec->m_accountInfo = account();
    rec->m_accountInfo->m_strSubAccount.clear();
    rec->m_dPerAssurescaleValue = 2.0;
    rec->m_dEnableQuota = 9.0;
    kvi::CCreditDetail out;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_STREQ(out.m_strAccountID, "C100");
    EXPECT_EQ(out.m_dPerAssurescaleValue, 2.0);
    EXPECT_EQ(out.m_dEnableQuota, 9.0);
}

}  // namespace
