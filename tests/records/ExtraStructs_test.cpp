// Position statistics and cloud-data records: the futures position statistics key
// (a signed direction and an unsigned hedge flag), its display flags and function
// maps, defaults that differ from the unset markers, and the cloud-data query that
// the user-configuration queries send.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ExtraStructs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;

struct PositionKeyCase {
    int direction;
    int hedge;
    const char* key;
    long long hashFrom0;
    long long hashFromSeed;  // seed 0x123456789
};

TEST(ExtraStructs, FuturePositionStaticsKey) {
    // Hash keys: CRC-64 over the key text, the hedge flag (an enumeration without
    // negative values) as its unsigned 32-bit text: -1 hashes as "4294967295".
    const PositionKeyCase cases[] = {
        {48, 49, "____________48____49", 8265878957435625051LL, 9194568298564005937LL},
        {-1, -1, "____________-1____-1", 328135527265609702LL, 689924121501104140LL},
    };
    for (const PositionKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        CFuturePositionStatics p;
        p.m_nDirection = static_cast<EEntrustBS>(c.direction);
        p.m_nHedgeFlag = static_cast<EHedge_Flag_Type>(c.hedge);
        p.m_strProductID = "not a key part";
        EXPECT_EQ(c.key, keyOf(p));
        EXPECT_EQ(c.hashFrom0, p.getHashKey(0, false));
        EXPECT_EQ(c.hashFromSeed, p.getHashKey(0x123456789LL, true));
    }
}

TEST(ExtraStructs, FuturePositionStaticsDefaults) {
    CFuturePositionStatics p;
    EXPECT_EQ(48, static_cast<int>(p.m_nDirection));
    EXPECT_EQ(49, static_cast<int>(p.m_nHedgeFlag));
    EXPECT_EQ(0, p.m_nPosition);
    EXPECT_EQ(LLONG_MAX, p.m_nCanCloseVol);
    EXPECT_EQ(0, p.m_nOpenTimes);
    EXPECT_EQ(0.0, p.m_dPositionCost);
    EXPECT_EQ(0.0, p.m_dEstimateInstrumentValue);
    EXPECT_EQ(DBL_MAX, p.m_dAvgPrice);
    EXPECT_EQ(DBL_MAX, p.m_dOpenPrice);
    EXPECT_EQ(DBL_MAX, p.m_dLastPrice);
    EXPECT_EQ(DBL_MAX, p.m_dRiseRatio);
    EXPECT_EQ(DBL_MAX, p.m_dSettlementPrice);
    EXPECT_EQ(DBL_MAX, p.m_dStockLastPrice);
    EXPECT_FALSE(p.m_accountInfo);
}

TEST(ExtraStructs, FuturePositionStaticsDescriptor) {
    testsupport::registerAllRecordModules();
    const StructDes& d = CFuturePositionStatics::s_desc;
    ASSERT_EQ(47u, d.fields.size());
    EXPECT_EQ(87601, d.fields[0]->fieldId);
    EXPECT_EQ(87647, d.fields[46]->fieldId);
    // Key mark on the instrument together with another property bit.
    EXPECT_EQ(0x2004u, d.fieldsById.at(87605)->property);
    EXPECT_EQ(4u, d.fieldsById.at(87645)->visibleMask);
    const int flagged[] = {87627, 87631, 87632, 87633, 87634, 87635};
    for (int id : flagged) {
        EXPECT_EQ(65536, d.fieldsById.at(id)->attrInt) << id;
    }
    EXPECT_EQ(0, d.fieldsById.at(87626)->attrInt);
    const int maps[][2] = {{87607, 11}, {87615, 4}, {87616, 4}, {87634, 4}, {87635, 4},
                           {87636, 4},  {87639, 4}, {87640, 4}, {87643, 4}};
    int withMap = 0;
    for (const FieldDes* f : d.fields) {
        withMap += f->funcMap ? 1 : 0;
    }
    EXPECT_EQ(9, withMap);
    for (const auto& m : maps) {
        const FieldDes* f = d.fieldsById.at(m[0]);
        ASSERT_NE(nullptr, f->funcMap) << m[0];
        ASSERT_EQ(1u, f->funcMap->size());
        EXPECT_EQ(m[1], f->funcMap->begin()->first);
    }
}

TEST(ExtraStructs, CloudQueryDataRequest) {
    testsupport::registerAllRecordModules();
    CCloudQueryDataReq r;
    EXPECT_EQ(-1, static_cast<int>(r.m_nMetaId));
    EXPECT_EQ("", keyOf(r));
    EXPECT_EQ(12, r.getHashKey(12, false));
    r.m_nMetaId = static_cast<EKvCloudDataType>(3);
    r.m_startDate = "20240101";
    r.m_endDate = "20240131";
    r.m_strTag = "layout";
    bson::BSONObjBuilder b;
    r.appendElements(b);
    bson::BSONObj doc = b.obj();
    EXPECT_EQ(16501, doc.getField("_typeId").numberInt());
    EXPECT_EQ(bson::NumberInt, doc.getField("m_nMetaId").type());
    EXPECT_EQ(3, doc.getField("m_nMetaId").numberInt());
    EXPECT_STREQ("20240101", doc.getStringField("m_startDate"));
    EXPECT_STREQ("20240131", doc.getStringField("m_endDate"));
    EXPECT_STREQ("layout", doc.getStringField("m_strTag"));
    IDataPtr back = TypeManager::instance()->parse(doc);
    CCloudQueryDataReq* q = dynamic_cast<CCloudQueryDataReq*>(back.get());
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(3, static_cast<int>(q->m_nMetaId));
    EXPECT_EQ("layout", q->m_strTag);
}

TEST(ExtraStructs, RegisteredSecond) {
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_ExtraStructs", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(2, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
}

}  // namespace
