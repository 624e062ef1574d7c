// Shanghai-Hong Kong connect answers that the public API converts (delivery,
// fund flow): key texts and CRC-64 hash keys computed independently of the
// library, start values and descriptor details.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_HGTCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::field;
using testsupport::keyOf;

// Account whose key text is "2____7____9999____48____10086____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "9999", 48, "10086");
}

class HGTCommon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_CoreStructs();
        regist_HGTCommon();
    }
};

TEST_F(HGTCommon, KeyTextsAndHashKeys) {
    boost::shared_ptr<HGTQueryDeliveryResp> del = boost::make_shared<HGTQueryDeliveryResp>();
    del->bizDate = 20240105;
    del->bizTime = 93000;
    del->fundAccount = "F1";
    del->stkCode = "00700";
    del->entrustBSName = "买入";
    del->entrustNo = "E7";
    del->bizNo = "B9";
    del->m_accountInfo = account();
    del->stockAccount = "not a key part";

    boost::shared_ptr<HGTQueryFundFlowResp> flow = boost::make_shared<HGTQueryFundFlowResp>();
    flow->m_accountInfo = account();
    flow->bizDate = 20240105;
    flow->serialNo = "S1";
    flow->exchangeType = "G";
    flow->stockCode = "00700";
    flow->positionStr = "P9";
    flow->bizName = "not a key part";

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
         "20240105____93000____F1____00700____买入____E7____B9____2____7____9999____48____10086____",
         0x14C52B224965E736ULL, 0xAD0339B0FD3AE28CULL},
        {"default delivery (48 characters)", boost::make_shared<HGTQueryDeliveryResp>(),
         "2147483647____2147483647________________________", 0xF126811B4EBCE492ULL, 0x867CB74A176C0FD7ULL},
        {"fund flow", flow, "2____7____9999____48____10086________20240105____S1____G____00700____P9",
         0x8C4E7D51BBA7C799ULL, 0xE93D56332165C57CULL},
        {"default fund flow (30 characters)", boost::make_shared<HGTQueryFundFlowResp>(),
         "____2147483647________________", 0xA7F5DDEAFFB5F88BULL, 0x94E33736531D2221ULL},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, keyOf(*c.rec)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, false)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash0), c.rec->getHashKey(0, true)) << c.what;
        EXPECT_EQ(static_cast<long long>(c.hash5), c.rec->getHashKey(5, false)) << c.what;
        bson::StringBuilder sb;
        c.rec->toLogStream(sb);
        EXPECT_EQ("", sb.str()) << c.what;
    }
    EXPECT_EQ(keyOf(*del), HGTQueryDeliveryResp::genKey(20240105, 93000, "F1", "00700", "买入",
                                                        "E7", "B9", account()));
    EXPECT_EQ(keyOf(*flow),
              HGTQueryFundFlowResp::genKey(account(), 20240105, "S1", "G", "00700", "P9"));
    // A change in the account record shows at once: nothing is cached.
    flow->m_accountInfo->m_strAccountID = "2";
    EXPECT_EQ("2____7____9999____48____2________20240105____S1____G____00700____P9", keyOf(*flow));
}

TEST_F(HGTCommon, StartValuesAndDescriptors) {
    HGTQueryFundFlowResp flow;
    EXPECT_EQ("0", flow.moneyType);
    EXPECT_EQ(DBL_MAX, flow.bizBalance);
    HGTQueryDeliveryResp del;
    EXPECT_EQ(2147483647, del.postAmount);
    EXPECT_EQ(DBL_MAX, del.settRate);
    EXPECT_FALSE(del.m_accountInfo);

    struct Case {
        int typeId;
        int fieldId;
        const char* member;
        int attrByte;
        unsigned mask;
        unsigned props;
        int precision;
    };
    // clang-format off
    const Case cases[] = {
        {11334, 1133401, "success", 1, 1982, 0, 0},
        {11334, 1133403, "positionStr", 1, 2046, 0, 0},
        {11334, 1133411, "fundAccount", 1, 1982, 0x2000, 0},
        {11334, 1133443, "m_accountInfo", 1, 2046, 0x2000, 0},
        {11356, 1135601, "success", 1, 0, 0, 0},
        {11356, 1135603, "m_accountInfo", 1, 2040, 0x2000, 0},
        {11356, 1135608, "bizBalance", 3, 2046, 2, 5},
        {11356, 1135610, "moneyType", 1, 0, 0, 0},
        {11356, 1135614, "positionStr", 1, 0, 0x2000, 0},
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
        EXPECT_EQ(1u, f->chsNames.size()) << c.fieldId;
    }
    EXPECT_STREQ("返回信息", field(11356, 1135602)->chsNames[0]);
    EXPECT_STREQ("资金账号", field(11356, 1135612)->chsNames[0]);
    EXPECT_STREQ("", field(11334, 1133401)->chsNames[0]);
    EXPECT_EQ(43u, TypeManager::instance()->getStructDes(11334)->fields.size());
    EXPECT_EQ(14u, TypeManager::instance()->getStructDes(11356)->fields.size());
}

TEST_F(HGTCommon, RegisteredEighteenth) {
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_HGTCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(18, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, regist_HGTCommon());
    EXPECT_NE(nullptr,
              dynamic_cast<HGTQueryDeliveryResp*>(TypeManager::instance()->create(11334).get()));
}

}  // namespace
