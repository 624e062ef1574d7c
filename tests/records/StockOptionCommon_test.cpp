// Stock-option answers that the public API converts (delivery detail, fund flow):
// key texts and CRC-64 hash keys computed independently of the library, start
// values and descriptor details.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockOptionCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::field;
using testsupport::keyOf;

// Account whose key text is "2____7____9999____48____10086____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "9999", 48, "10086");
}

class StockOptionCommon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_CoreStructs();
        regist_StockOptionCommon();
    }
};

TEST_F(StockOptionCommon, KeyTextsAndHashKeys) {
    boost::shared_ptr<StockOptionQueryDeliveryResp> del =
        boost::make_shared<StockOptionQueryDeliveryResp>();
    del->m_accountInfo = account();
    del->contractAccount = "CA";
    del->exchangeType = "1";
    del->contractCode = "10000001";
    del->entrustBSName = "买";
    del->openFlagName = "开";
    del->coveredFlagName = "备";
    del->entrustNo = "E1";
    del->entrustDate = 20240105;
    del->entrustTime = 93000;
    del->bizNo = "B1";
    del->bizDate = 20240106;
    del->bizTime = -5;
    del->contractName = "not a key part";

    struct Case {
        const char* what;
        IDataPtr rec;
        const char* key;
        unsigned long long hash0;
        unsigned long long hash5;
    };
    // clang-format off
    const Case cases[] = {
        {"delivery", del,
         "2____7____9999____48____10086________CA____1____10000001____买____开____备____E1____20240105____93000"
         "____B1____20240106____-5",
         0x1A03C5ED61A2845AULL, 0x9B55BC958002219BULL},
        {"default fund flow", boost::make_shared<StockOptionQueryFundFlowResp>(), "____2147483647________________",
         0xA7F5DDEAFFB5F88BULL, 0x94E33736531D2221ULL},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, true)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash5), c.rec->getHashKey(5, false)) << c.what;
        bson::StringBuilder sb;
        c.rec->toLogStream(sb);
        EXPECT_EQ("", sb.str()) << c.what;
    }
}

TEST_F(StockOptionCommon, StartValuesAndDescriptors) {
    StockOptionQueryFundFlowResp flow;
    EXPECT_EQ("0", flow.moneyType);
    EXPECT_EQ(DBL_MAX, flow.balance);
    EXPECT_EQ(2147483647, flow.bizDate);
    StockOptionQueryDeliveryResp del;
    EXPECT_FALSE(del.m_accountInfo);
    EXPECT_EQ(DBL_MAX, del.bizPrice);

    struct Case {
        int typeId;
        int fieldId;
        const char* member;
        int attrByte;
        unsigned mask;
        unsigned props;
        int precision;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {2721, 272101, "m_accountInfo", 1, 2042, 0x2000, 0, "资金账号"},
        {2721, 272111, "entrustBS", 1, 0, 0, 0, ""},
        {2721, 272117, "bizAmount", 0, 2046, 0, 2, "成交数量"},
        {2721, 272118, "bizPrice", 3, 2046, 0, 5, "成交价格"},
        {2721, 272119, "bizBalance", 2, 2046, 2, 4, "成交金额"},
        {2721, 272125, "bizTime", 1, 2044, 0x2000, 0, "成交时间"},
        {2721, 272132, "positionStr", 1, 2046, 0, 0, "记录序列号"},
        {2746, 274601, "success", 1, 0, 0, 0, ""},
        {2746, 274603, "m_accountInfo", 1, 2040, 0x2000, 0, ""},
        {2746, 274608, "bizBalance", 3, 2046, 2, 5, "发生金额"},
        {2746, 274614, "positionStr", 1, 0, 0x2000, 0, "定位串"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FieldDes* f = field(c.typeId, c.fieldId);
        ASSERT_NE(nullptr, f) << c.fieldId;
        EXPECT_STREQ(c.member, f->memberName) << c.fieldId;
        EXPECT_EQ(c.attrByte, f->attrByte) << c.fieldId;
        EXPECT_EQ(c.mask, f->visibleMask) << c.fieldId;
        EXPECT_EQ(c.props, f->property) << c.fieldId;
        EXPECT_EQ(c.precision, f->precision) << c.fieldId;
        ASSERT_EQ(1u, f->chsNames.size()) << c.fieldId;
        EXPECT_STREQ(c.name, f->chsNames[0]) << c.fieldId;
    }
    EXPECT_EQ(32u, TypeManager::instance()->getStructDes(2721)->fields.size());
    EXPECT_EQ(14u, TypeManager::instance()->getStructDes(2746)->fields.size());
    EXPECT_EQ(504, field(2721, 272101)->nestedTypeId);
}

TEST_F(StockOptionCommon, RegisteredSeventeenth) {
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_StockOptionCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(17, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, regist_StockOptionCommon());
    EXPECT_NE(nullptr, dynamic_cast<StockOptionQueryDeliveryResp*>(
                           TypeManager::instance()->create(2721).get()));
}

}  // namespace
