#include <gtest/gtest.h>

#include <string>

#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "support/RecordTestSupport.h"
#include "utils/commonFunc.h"

namespace {

using namespace qzservice;
using testsupport::crcOf;
using testsupport::keyOf;

TEST(Portfolio, DefaultKeysAndHashes) {
    struct Case {
        IDataPtr rec;
        const char* key;
        unsigned long long hash;
    };
    const Case cases[] = {
        {boost::make_shared<CPortfolioTagInfo>(), "2147483647", 0x96E7F5676D4CB313ULL},
        {boost::make_shared<CPortfolioStat>(), "-1____", 0x688E88C31F6ADF43ULL},
        {boost::make_shared<CPortfolioValuationInfo>(), "____________2147483647",
         0xB4F31248F8FDA2C0ULL},
        {boost::make_shared<CPortfolioCustomContractInfo>(), "________2147483647",
         0xEB8309EA19E9DF69ULL},
        {boost::make_shared<CNewPortfolioReq>(), "________2147483647____2147483647____1.79769e+308",
         0xABA8B3D60F804455ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec));
        EXPECT_EQ(static_cast<long long>(c.hash), c.rec->getHashKey(0, false)) << c.key;
    }
    EXPECT_EQ(crcOf(0, "________2147483647____2147483647____-9223372036854775808"),
              static_cast<long long>(0xABA8B3D60F804455ULL));
}

TEST(Portfolio, NewPortfolioDoubleKeyPart) {
    struct Case {
        double balance;
        const char* key;
        const char* hashed;
    };
    const Case cases[] = {
        {1234567.89, "a____b____1____2____1.23457e+06", "a____b____1____2____1234567"},
        {1234568.0, "a____b____1____2____1.23457e+06", "a____b____1____2____1234568"},
        {100000, "a____b____1____2____100000", "a____b____1____2____100000"},
        {-0.5, "a____b____1____2____-0.5", "a____b____1____2____0"},
        {-1.5, "a____b____1____2____-1.5", "a____b____1____2____-1"},
        {1e19, "a____b____1____2____1e+19", "a____b____1____2____-9223372036854775808"},
    };
    for (const Case& c : cases) {
        CNewPortfolioReq r;
        r.m_strName = "a";
        r.m_strStrategy = "b";
        r.m_nUserID = 1;
        r.m_nProductID = 2;
        r.m_dRawBalance = c.balance;
        EXPECT_EQ(c.key, keyOf(r));
        EXPECT_EQ(c.key, CNewPortfolioReq::genKey("a", "b", 1, 2, c.balance));
        EXPECT_EQ(crcOf(5, c.hashed), r.getHashKey(5, true));
    }
    CNewPortfolioReq r;
    r.m_strName = "a";
    r.m_strStrategy = "b";
    r.m_nUserID = 1;
    r.m_nProductID = 2;
    r.m_dRawBalance = 1234567.89;
    EXPECT_EQ(static_cast<long long>(0xF42E0E81D84D8D55ULL), r.getHashKey(0, false));
}

TEST(Portfolio, AccountDetailKeyIsTheAccounts) {
    CPortfolioAccountDetail d;
    EXPECT_EQ("", keyOf(d));
    EXPECT_EQ(77, d.getHashKey(77, false));
    CAccountInfoPtr acc = boost::make_shared<CAccountInfo>();
    acc->m_strAccountID = "x";
    d.m_accountInfo = acc;
    EXPECT_EQ(keyOf(*acc), keyOf(d));
    EXPECT_EQ(acc->getHashKey(9, false), d.getHashKey(9, false));
    EXPECT_EQ(keyOf(*acc), CPortfolioAccountDetail::genKey(acc));
}

TEST(Portfolio, KeylessRecordsAndLogs) {
    CPortfolioInfo info;
    info.m_nId = 5;
    info.m_strName = "n";
    EXPECT_EQ("", keyOf(info));
    EXPECT_EQ(3, info.getHashKey(3, true));
    EXPECT_EQ("", CPortfolioInfo::genKey());
    EXPECT_EQ(4, CPortfolioInfo::genHashKey(4));
    bson::StringBuilder sb;
    CPortfolioStat stat;
    stat.toLogStream(sb);
    info.toLogStream(sb);
    EXPECT_EQ("", sb.str());
}

TEST(Portfolio, Defaults) {
    CPortfolioInfo info;
    EXPECT_EQ(-1, info.m_nId);
    EXPECT_EQ(-1, info.m_nProductId);
    EXPECT_EQ(-1, info.m_nUserId);
    EXPECT_EQ(1, info.m_nStatus);
    CPortfolioStat stat;
    EXPECT_EQ(0.0, stat.m_dInitBalance);
    EXPECT_EQ(0.0, stat.m_dRoyaltyIncome);
    EXPECT_TRUE(stat.m_stats.isEmpty());
    CPortfolioSetting set;
    EXPECT_EQ(-1, set.m_nType);
    EXPECT_EQ(-1, set.m_nDailyStatCacheSize);
    EXPECT_EQ(-1, set.m_nSyncAdjustType);
    CPortfolioStrategyInfo strat;
    EXPECT_TRUE(strat.m_bAutoCreateNewStrategy);
    EXPECT_EQ(0, strat.m_eStrategySource);
    CActInfo act;
    EXPECT_EQ(300, act.m_nOrderSize);
    CNewPortfolioReq req;
    EXPECT_EQ(DBL_MAX, req.m_dRawBalance);
    EXPECT_EQ(0, req.m_nType);
    CPortfolioValuationInfo val;
    EXPECT_EQ(DBL_MAX, val.m_dValuationPrice);
}

TEST(Portfolio, RegistrationAndDescriptors) {
    EXPECT_EQ(0, regist_Portfolio());
    EXPECT_EQ(0, regist_Portfolio());
    TypeManager* tm = TypeManager::instance();
    const int ids[] = {16401, 24201, 24202, 24203, 24204, 24205, 24206, 24207,
                       24208, 24209, 24210, 24211, 24212, 24213, 24214, 24215};
    const size_t counts[] = {9, 14, 33, 2, 19, 9, 9, 11, 10, 5, 11, 6, 10, 4, 3, 3};
    for (size_t i = 0; i < 16; ++i) {
        const StructDes* sd = tm->getStructDes(ids[i]);
        ASSERT_NE(nullptr, sd) << ids[i];
        EXPECT_EQ(counts[i], sd->fields.size()) << ids[i];
        EXPECT_EQ(-1, sd->baseId);
    }
    const StructDes* detail = tm->getStructDes(24206);
    const FieldDes* acc = detail->fieldsById.at(2420601);
    EXPECT_EQ(504, acc->nestedTypeId);
    EXPECT_EQ(0x51EFFEu, acc->visibleMask);
    EXPECT_TRUE(acc->isKey());
    const FieldDes* value = detail->fieldsById.at(2420602);
    EXPECT_EQ(2, value->attrByte);
    EXPECT_EQ(4, value->precision);
    EXPECT_EQ(20u, value->chsNames.size());
    EXPECT_STREQ("总市值[人民币]", value->chsNames[18]);
    const FieldDes* profit = detail->fieldsById.at(2420604);
    ASSERT_NE(nullptr, profit->funcMap);
    EXPECT_TRUE(profit->funcMap->at(4).empty());
    EXPECT_EQ(3138u, profit->property);
    const FieldDes* src = tm->getStructDes(24205)->fieldsById.at(2420508);
    EXPECT_EQ(EKV_ENUM, src->dataType);
    EXPECT_EQ(0x1102u, src->visibleMask);
    const FieldDes* stat = tm->getStructDes(24202)->fieldsById.at(2420230);
    EXPECT_STREQ("bson::bo", stat->typeName);
    EXPECT_EQ(0u, stat->visibleMask);
}

TEST(Portfolio, NestedListsRoundTrip) {
    regist_Portfolio();
    regist_CoreStructs();
    CPortfolioTagDateProfit p;
    p.m_accountInfo = boost::make_shared<CAccountInfo>();
    p.m_accountInfo->m_strAccountID = "acc";
    p.m_tagItems = {1LL << 40, 2};
    CPortfolioBaseProfitPtr bp = boost::make_shared<CPortfolioBaseProfit>();
    bp->m_strCode = "600000";
    bp->m_profits[1] = 2.5;
    p.m_profits[20240102].push_back(bp);
    bson::BSONObjBuilder b;
    p.appendElements_v3(b, true, nullptr);
    IDataPtr back = TypeManager::instance()->parse(b.obj());
    ASSERT_TRUE(back);
    CPortfolioTagDateProfit* q = dynamic_cast<CPortfolioTagDateProfit*>(back.get());
    ASSERT_NE(nullptr, q);
    ASSERT_TRUE(q->m_accountInfo);
    EXPECT_EQ("acc", q->m_accountInfo->m_strAccountID);
    EXPECT_EQ(p.m_tagItems, q->m_tagItems);
    ASSERT_EQ(1u, q->m_profits.count(20240102));
    ASSERT_EQ(1u, q->m_profits[20240102].size());
    EXPECT_EQ("600000", q->m_profits[20240102][0]->m_strCode);
    EXPECT_EQ(2.5, q->m_profits[20240102][0]->m_profits[1]);
}

}  // namespace
