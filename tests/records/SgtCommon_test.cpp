// Shenzhen-Hong Kong connect answers: twins of the Shanghai records with their own
// type ids, field ids and (for the delivery answer) visibility; equal key members
// give equal keys in both modules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_HGTCommon.h"
#include "qzservice/rpc_SgtCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;

class SgtCommon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        regist_CoreStructs();
        regist_HGTCommon();
        regist_SgtCommon();
    }
};

TEST_F(SgtCommon, TwinsHaveTheSameFieldsButTheirOwnIdsAndMasks) {
    struct Case {
        int sgt;
        int hgt;
        size_t fields;
    };
    const Case cases[] = {{19013, 11334, 43}, {19027, 11356, 14}};
    TypeManager* tm = TypeManager::instance();
    for (const Case& c : cases) {
        const StructDes* s = tm->getStructDes(c.sgt);
        const StructDes* h = tm->getStructDes(c.hgt);
        ASSERT_NE(nullptr, s);
        ASSERT_NE(nullptr, h);
        ASSERT_EQ(c.fields, s->fields.size());
        ASSERT_EQ(c.fields, h->fields.size());
        for (size_t i = 0; i < c.fields; ++i) {
            const FieldDes* a = s->fields[i];
            const FieldDes* b = h->fields[i];
            EXPECT_EQ(c.sgt * 100 + static_cast<int>(i) + 1, a->fieldId);
            EXPECT_EQ(a->fieldId % 100, b->fieldId % 100);
            EXPECT_STREQ(b->memberName, a->memberName);
            EXPECT_EQ(b->dataType, a->dataType);
            EXPECT_STREQ(b->typeName, a->typeName);
            EXPECT_EQ(b->property, a->property);
            EXPECT_EQ(b->attrByte, a->attrByte);
            EXPECT_EQ(b->precision, a->precision);
            ASSERT_EQ(1u, a->chsNames.size());
            EXPECT_STREQ(b->chsNames[0], a->chsNames[0]);
            if (c.sgt == 19013) {
                // 2046 for the outcome fields, 2046 plus trader type 16384 for the rest.
                EXPECT_EQ(i < 2 ? 2046u : 10238u, a->visibleMask) << a->memberName;
            } else {
                EXPECT_EQ(b->visibleMask, a->visibleMask) << a->memberName;
            }
        }
    }
    EXPECT_EQ(1982u, tm->getStructDes(11334)->fields[3]->visibleMask);
}

TEST_F(SgtCommon, KeysEqualTheTwins) {
    CAccountInfoPtr acc = boost::make_shared<CAccountInfo>();
    acc->m_strAccountID = "10086";
    SgtQueryFundFlowResp s;
    HGTQueryFundFlowResp h;
    s.m_accountInfo = h.m_accountInfo = acc;
    s.bizDate = h.bizDate = -20240105;
    s.serialNo = h.serialNo = "S";
    s.stockCode = h.stockCode = "00700";
    EXPECT_EQ(keyOf(h), keyOf(s));
    EXPECT_EQ(h.getHashKey(11, false), s.getHashKey(11, true));
    EXPECT_EQ("2147483647____0________2147483647____10086________-20240105____S________00700____",
              keyOf(s));
    EXPECT_EQ("0", s.moneyType);

    SgtQueryDeliveryResp sd;
    HGTQueryDeliveryResp hd;
    EXPECT_EQ("2147483647____2147483647________________________", keyOf(sd));
    EXPECT_EQ(static_cast<long long>(0xF126811B4EBCE492ULL), sd.getHashKey(0, false));
    sd.m_accountInfo = hd.m_accountInfo = acc;
    sd.bizNo = hd.bizNo = "B";
    EXPECT_EQ(keyOf(hd), keyOf(sd));
    EXPECT_EQ(hd.getHashKey(0, false), sd.getHashKey(0, false));
}

TEST_F(SgtCommon, RegisteredNineteenth) {
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_SgtCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(19, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, regist_SgtCommon());
    EXPECT_NE(nullptr,
              dynamic_cast<SgtQueryFundFlowResp*>(TypeManager::instance()->create(19027).get()));
}

}  // namespace
