// Converters of the portfolio, ETF, tag and configuration structs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bson.h"

namespace {

template <class T>
void poison(T& s) {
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

TEST(ConvertPortfolio, PortfolioInfo) {
    qzservice::CPortfolioInfo rec;
    rec.m_nId = 12;
    rec.m_strName = "组合";  // copied as it stands (no code-page change)
    rec.m_strStrategy = std::string(300, 's');
    rec.m_strAccKey = "2____7____8888____49____100____";
    rec.m_nProductId = 5;
    rec.m_nCreateDate = 20240105;
    rec.m_nUserId = 9;
    rec.m_nStatus = 1;
    rec.m_dInitBalance = 1e6;
    rec.m_nType = 2;
    rec.m_bClosed = true;
    kvi::CPortfolioInfo out;
    EXPECT_EQ(out.m_nId, -1);
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nId, 12);
    EXPECT_STREQ(out.m_strName, "组合");
    EXPECT_EQ(std::string(out.m_strStrategy), std::string(255, 's'));
    EXPECT_STREQ(out.m_strAccKey, "2____7____8888____49____100____");
    EXPECT_EQ(out.m_nProductId, 5);
    EXPECT_EQ(out.m_nCreateDate, 20240105);
    EXPECT_EQ(out.m_nUserId, 9);
    EXPECT_EQ(out.m_nStatus, 1);
    EXPECT_EQ(out.m_dInitBalance, 1e6);
    EXPECT_EQ(out.m_nType, 2);
}

TEST(ConvertPortfolio, TotalProfit) {
    const struct {
        double close, position, revenue, expenditure, royalty, total;
    } cases[] = {
        {100, 50, 20, 5, 1000, 165},
        {0, 0, 0, 0, 0, 0},
        {-10, 2.5, 0, 2.5, 0, -10},
        // evaluated as ((close + position) + revenue) - expenditure
        {0.1, 0.2, 0.3, 0, 0, 0.6000000000000001},
        {1e16, 1, 1, 0, 0, 1e16},
    };
    for (const auto& c : cases) {
        qzservice::CPortfolioStat rec;
        rec.m_dCloseProfit = c.close;
        rec.m_dPositionProfit = c.position;
        rec.m_dRevenue = c.revenue;
        rec.m_dExpenditure = c.expenditure;
        rec.m_dUsedRoyalty = c.royalty;
        kvi::CPortfolioStat out;
        kvi::to_kvi_struct(rec, out);
        EXPECT_EQ(out.m_dTotalProfit, c.total) << c.close << " " << c.position << " " << c.revenue;
    }
}

TEST(ConvertPortfolio, PortfolioStatMembersAndSharedForm) {
    auto rec = boost::make_shared<qzservice::CPortfolioStat>();
    rec->m_nId = 3;
    rec->m_dWithdraw = 1.0;
    rec->m_dUsedRoyalty = 2.0;  // lies between withdraw and revenue in the record
    rec->m_dRevenue = 3.0;
    rec->m_dExpenditure = 4.0;
    rec->m_strTradeDate = "20240105";
    rec->m_dFundBalance = 5.0;
    kvi::CPortfolioStat out;
    kvi::to_kvi_struct(qzservice::IDataPtr(rec), out);
    EXPECT_EQ(out.m_nId, 3);
    EXPECT_EQ(out.m_dWithdraw, 1.0);
    EXPECT_EQ(out.m_dRevenue, 3.0);
    EXPECT_EQ(out.m_dExpenditure, 4.0);
    EXPECT_STREQ(out.m_strTradeDate, "20240105");
    EXPECT_EQ(out.m_dFundBalance, 5.0);
    EXPECT_EQ(out.m_dTotalProfit, -1.0);

    kvi::CPortfolioStat other;
    poison(other);
    kvi::to_kvi_struct(qzservice::IDataPtr(new qzservice::CPortfolioInfo()), other);
    EXPECT_TRUE(untouched(other));
    kvi::to_kvi_struct(qzservice::IDataPtr(), other);
    EXPECT_TRUE(untouched(other));
}

TEST(ConvertPortfolio, EtfListAndComponents) {
    auto etf = boost::make_shared<qzservice::CETFPCFDetail>();
    etf->m_nType = 1;
    etf->m_strEtfExchID = "SH";
    etf->m_strEtfCode = "510050";
    etf->m_strName = std::string(256, 'e');
    etf->m_dCashBalance = 12.5;
    etf->m_nReportUnit = 900000;
    etf->m_strTradingDay = "20240105";
    auto comp = boost::make_shared<qzservice::CETFComponentStockInfo>();
    comp->m_componentCode = "600000";
    comp->m_componentVolume = 100;
    comp->m_eReplaceFlag = static_cast<decltype(comp->m_eReplaceFlag)>('2');
    comp->m_dReplaceRatio = 0.1;
    etf->m_mapStocks["600000"] = comp;
    etf->m_mapStocks["600001"] = qzservice::CETFComponentStockInfoPtr();  // an empty entry

    kvi::CETFPCFDetail out;
    kvi::to_kvi_struct(qzservice::IDataPtr(etf), out);
    EXPECT_EQ(out.m_nType, 1);
    EXPECT_STREQ(out.m_strEtfExchID, "SH");
    EXPECT_STREQ(out.m_strEtfCode, "510050");
    EXPECT_EQ(std::string(out.m_strName), std::string(255, 'e'));
    EXPECT_EQ(out.m_dCashBalance, 12.5);
    EXPECT_EQ(out.m_nReportUnit, 900000);
    EXPECT_STREQ(out.m_strTradingDay, "20240105");

    int filled = 0;
    for (const auto& entry : etf->m_mapStocks) {
        kvi::CETFComponentStockInfo c;
        EXPECT_EQ(c.m_eReplaceFlag, '1');
        kvi::to_kvi_struct(entry.second, c);
        if (entry.second) {
            ++filled;
            EXPECT_STREQ(c.m_componentCode, "600000");
            EXPECT_EQ(c.m_componentVolume, 100);
            EXPECT_EQ(c.m_eReplaceFlag, 50);
            EXPECT_EQ(c.m_dReplaceRatio, 0.1);
        } else {
            EXPECT_STREQ(c.m_componentCode, "");
            EXPECT_EQ(c.m_eReplaceFlag, '1');
        }
    }
    EXPECT_EQ(filled, 1);
}

TEST(ConvertPortfolio, UserConfigDocumentAsJson) {
    qzservice::CUserConfig rec;
    rec.m_nId = 4;
    rec.m_strUser = "u";
    rec.m_strUpdateTime = "2024-01-05 09:30:01";  // 19 bytes into 16
    rec.m_nMetaId = 8;
    rec.m_nPermission = 1;
    rec.m_bsonContent = BSON("a" << 1 << "b"
                                 << "x");
    kvi::CUserConfig out;
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_nId, 4);
    EXPECT_STREQ(out.m_strUser, "u");
    EXPECT_STREQ(out.m_strUpdateTime, "2024-01-05 09:3");  // 15 bytes
    EXPECT_EQ(out.m_nMetaId, 8);
    EXPECT_EQ(out.m_nPermission, 1);
    EXPECT_STREQ(out.m_strBsonContent, "{  \"a\" : 1, \"b\" : \"x\" }");

    // {  "k" : "vvv...v" } with a 2000-byte value: the text is cut to 1023 bytes.
    rec.m_bsonContent = BSON("k" << std::string(2000, 'v'));
    kvi::CUserConfig big;
    kvi::to_kvi_struct(rec, big);
    EXPECT_EQ(std::string(big.m_strBsonContent), "{  \"k\" : \"" + std::string(1023 - 10, 'v'));

    rec.m_bsonContent = bson::BSONObj();
    kvi::CUserConfig empty;
    kvi::to_kvi_struct(rec, empty);
    EXPECT_STREQ(empty.m_strBsonContent, "{}");
}

TEST(ConvertPortfolio, TagInfo) {
    const struct {
        int id;
        long long expected;
    } cases[] = {
        {-5, -5}, {-1, -1}, {7, 7}, {2147483647, 2147483647LL}, {-2147483647 - 1, -2147483648LL}};
    for (const auto& c : cases) {
        auto rec = boost::make_shared<qzservice::CPortfolioTagInfo>();
        rec->m_nId = c.id;
        rec->m_strTypeName = std::string(70, 't');
        std::unique_ptr<kvi::CTagInfo> out(new kvi::CTagInfo);
        kvi::to_kvi_struct(qzservice::IDataPtr(rec), *out);
        EXPECT_EQ(out->m_nId, c.expected);
        EXPECT_EQ(std::string(out->m_strTypeName), std::string(63, 't'));
        EXPECT_STREQ(out->m_strAccountKeyList[0], "");
        EXPECT_STREQ(out->m_strAccountKeyList[999], "");
    }
}

TEST(ConvertPortfolio, TagProfitConverterChangesNothing) {
    qzservice::CPortfolioTagProfit rec;
    rec.m_accountInfo = boost::make_shared<qzservice::CAccountInfo>();
    rec.m_accountInfo->m_strAccountID = "100";
    rec.m_tagItems = {1, 2, 3};
    kvi::CPortfolioTagProfit out;
    out.m_tagItems = {9};
    out.m_nHedgeFlag = 5;
    std::strcpy(out.m_strMarket, "M");
    kvi::to_kvi_struct(rec, out);
    EXPECT_EQ(out.m_tagItems, std::vector<int64_t>{9});
    EXPECT_EQ(out.m_nHedgeFlag, 5);
    EXPECT_STREQ(out.m_strMarket, "M");
    EXPECT_STREQ(out.m_strAccountID, "");
    EXPECT_EQ(out.m_dProfit6, 0.0);
}

TEST(ConvertPortfolio, CheckDataDefaultsAndCopies) {
    kvi::CCheckData d;
    EXPECT_EQ(d.m_testResult.errorID(), 0);
    EXPECT_STREQ(d.m_testResult.errorMsg(), "");
    EXPECT_EQ(d.m_overallResult.errorID(), 0);
    EXPECT_TRUE(d.m_testResults.empty());
    EXPECT_TRUE(d.m_overallResults.empty());
    d.m_testResults.emplace_back(5, "x");
    d.m_overallResult = kvi::KvError(6, "y");
    kvi::CCheckData copy = d;
    copy.m_testResults[0].setErrorMsg("changed");
    EXPECT_STREQ(d.m_testResults[0].errorMsg(), "x");
    EXPECT_EQ(copy.m_overallResult.errorID(), 6);
    EXPECT_STREQ(copy.m_overallResult.errorMsg(), "y");
}

}  // namespace
