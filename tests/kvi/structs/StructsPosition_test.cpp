// Converters of the position, compact and credit structs.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kvi/Translator.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"

namespace {

qzservice::CAccountInfoPtr account(int brokerType) {
    auto a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = brokerType;
    a->m_nPlatformID = 0;
    a->m_strBrokerID = "B";
    a->m_nAccountType = 0;
    a->m_strAccountID = "900";
    return a;
}

TEST(PositionStatics, OpenPriceByBrokerType) {
    const struct {
        int brokerType;  // 0: no account
        double openPrice;
    } cases[] = {{2, 1.0},  {3, 1.0},  {7, 1.0},  {10, 1.0},
                 {11, 1.0}, {1, 12.5}, {6, 12.5}, {0, 12.5}};
    for (const auto& c : cases) {
        qzservice::CPositionStatics rec;
        if (c.brokerType != 0) {
            rec.m_accountInfo = account(c.brokerType);
        }
        rec.m_dOpenPrice = 12.5;
        kvi::CPositionStatics out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.m_dOpenPrice, c.openPrice) << c.brokerType;
        EXPECT_EQ(out.m_nBrokerType, c.brokerType);
        EXPECT_STREQ(out.m_strAccountID, c.brokerType != 0 ? "900" : "");
    }
}

TEST(PositionStatics, SideFlagVolumesAndTags) {
    const struct {
        int side;
        int sideEx;
    } cases[] = {{1001, 1001}, {1000, 1000}, {999, 0}, {49, 0}};
    for (const auto& c : cases) {
        qzservice::CPositionStatics rec;
        rec.m_eSideFlag = c.side;
        rec.m_nPosition = 4294967297LL;
        rec.m_nCanCloseVol = LLONG_MAX;
        rec.m_nSecuAccount = 0;
        rec.m_strExpireDate = std::string(40, '9');
        kvi::CPositionStatics out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.m_eSideFlag, c.side);
        EXPECT_EQ(out.m_eSideFlagEx, c.sideEx);
        EXPECT_EQ(out.m_nPosition, 1);
        EXPECT_EQ(out.m_nCanCloseVol, -1);  // low 32 bits of the record's unset marker
        EXPECT_STREQ(out.m_strSecuAccount, "0");
        EXPECT_STREQ(out.m_strStockHolder, "0");
        EXPECT_EQ(std::string(out.m_strExpireDate), std::string(31, '9'));
    }
    qzservice::CPositionStatics rec;
    kvi::CPositionStatics out;
    out.m_tagItems = {5};
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_tagItems, std::vector<int64_t>{5});
    rec.m_pTagInfo = boost::make_shared<qzservice::CTagInfo>();
    rec.m_pTagInfo->m_tagItems = {1, -2, 9000000000LL};
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_tagItems, (std::vector<int64_t>{1, -2, 9000000000LL}));
}

TEST(PositionDetail, TagAndTagItems) {
    qzservice::CPositionDetail rec;
    rec.m_nVolume = 4294967297LL;
    rec.m_nSecuAccount = 0;
    kvi::CPositionDetail out;
    out.m_tagItems = {7};
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nVolume, 1);
    EXPECT_EQ(out.m_nCommandID, INT_MAX);
    EXPECT_STREQ(out.m_strSecuAccount, "0");
    EXPECT_STREQ(out.m_strStockHolder, "0");
    EXPECT_EQ(out.m_tagItems, std::vector<int64_t>{7});

    // A tag without tag information leaves the items as they were.
    rec.m_kvTag = boost::make_shared<qzservice::CKvOrderTag>();
    rec.m_kvTag->m_nCommandID = 21;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nCommandID, 21);
    EXPECT_EQ(out.m_tagItems, std::vector<int64_t>{7});

    rec.m_kvTag->m_pTagInfo = boost::make_shared<qzservice::CTagInfo>();
    kvi::to_kvi_struct(rec, out);
    EXPECT_TRUE(out.m_tagItems.empty());
}

TEST(PositionDetail, SharedFormNullAndUnrelated) {
    kvi::CPositionDetail out;
    out.m_nVolume = 42;
    out.m_tagItems = {3};
    kvi::to_kvi_struct(qzservice::IDataPtr(), out);
    kvi::to_kvi_struct(qzservice::IDataPtr(boost::make_shared<qzservice::CPositionStatics>()), out);
    EXPECT_EQ(out.m_nVolume, 42);
    EXPECT_EQ(out.m_tagItems, std::vector<int64_t>{3});
}

TEST(CoveredAndCombination, CopiedMemberByMember) {
    qzservice::CLockPosition lock;
    lock.m_accountInfo = account(2);
    lock.m_accountInfo->m_strSubAccount = "sub";
    lock.m_strExchangeName = std::string(20, 'e');
    lock.m_totalVol = 10;
    lock.m_coveredVol = 4;
    kvi::CCoveredStockPosition c;
    kvi::to_kvi_struct(lock, c);
    EXPECT_STREQ(c.m_strAccountID, "sub");
    EXPECT_EQ(std::string(c.m_strExchangeName), std::string(15, 'e'));
    EXPECT_EQ(c.m_totalVol, 10);
    EXPECT_EQ(c.m_coveredVol, 4);
    EXPECT_EQ(c.m_lockVol, 0);  // the record's value, not the struct's INT_MAX

    qzservice::CStkOptCombPositionDetail comb;
    comb.m_strCombCode = "CNSJC";
    comb.m_nVolume = 3;
    comb.m_dCombBailBalance = 1.5;
    kvi::CStockOptionCombPositionDetail d;
    kvi::to_kvi_struct(
        qzservice::IDataPtr(boost::make_shared<qzservice::CStkOptCombPositionDetail>(comb)), d);
    EXPECT_STREQ(d.m_strCombCode, "CNSJC");
    EXPECT_EQ(d.m_nVolume, 3);
    EXPECT_EQ(d.m_dCombBailBalance, 1.5);
    EXPECT_STREQ(d.m_strAccountID, "");
}

}  // namespace
