// The swap counter's strategy answer: keyed by its 64-bit strategy id, no log text,
// and its place in the start-up order.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_SwapCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;

struct StrategyCase {
    long long id;
    const char* key;
    long long hashFrom0;
    long long hashFromSeed;  // seed 0x123456789
};

TEST(SwapCommon, StrategyAnswerKey) {
    // CRC-64 of the decimal text from the seed.
    const StrategyCase cases[] = {
        {LLONG_MAX, "9223372036854775807", 7436551647171957877LL, -4649858237677737855LL},
        {-42, "-42", -2630382581758468232LL, 2252849925879621410LL},
    };
    for (const StrategyCase& c : cases) {
        SCOPED_TRACE(c.key);
        SwapQueryStrategyResp r;
        r.strategyId = c.id;
        r.strategyName = "ignored";
        r.success = true;
        EXPECT_EQ(c.key, keyOf(r));
        EXPECT_EQ(c.key, SwapQueryStrategyResp::genKey(c.id));
        EXPECT_EQ(c.hashFrom0, r.getHashKey(0, false));
        EXPECT_EQ(c.hashFromSeed, r.getHashKey(0x123456789LL, true));
        EXPECT_EQ(c.hashFromSeed, SwapQueryStrategyResp::genHashKey(c.id, 0x123456789LL));
        bson::StringBuilder log;
        r.toLogStream(log);
        EXPECT_EQ("", log.str());
    }
}

TEST(SwapCommon, StrategyAnswerDefaultsAndDocument) {
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        kRecordModules[i].regist();
    }
    SwapQueryStrategyResp r;
    EXPECT_FALSE(r.success);
    EXPECT_EQ(LLONG_MAX, r.strategyId);
    r.strategyId = 7;
    r.strategyName = "网格";
    bson::BSONObjBuilder b;
    r.appendElements(b);
    bson::BSONObj doc = b.obj();
    EXPECT_EQ(6616, doc.getField("_typeId").numberInt());
    EXPECT_EQ(bson::NumberLong, doc.getField("strategyId").type());
    EXPECT_EQ(7, doc.getField("strategyId").numberLong());
    EXPECT_STREQ("网格", doc.getStringField("strategyName"));
    IDataPtr back = TypeManager::instance()->parse(doc);
    SwapQueryStrategyResp* q = dynamic_cast<SwapQueryStrategyResp*>(back.get());
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(7, q->strategyId);
    EXPECT_EQ("网格", q->strategyName);
    const FieldDes* f = SwapQueryStrategyResp::s_desc.fieldsById.at(661604);
    EXPECT_EQ(0x2000u, f->property);
    EXPECT_STREQ("策略ID", f->chsNames[0]);
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_SwapCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(28, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
}

}  // namespace
