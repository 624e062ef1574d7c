// The operations-management module: its place in the start-up registration, the data
// query request's descriptor, defaults and key-less keys, and its map and document
// members through the three encodings.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;

struct FieldRowCase {
    int id;
    const char* member;
    EKV_DATA_TYPE kind;
    const char* type;
    const char* name;
    int nested;
    unsigned mask;
};

// clang-format off
const FieldRowCase kFields[] = {
    {1220101, "metaType", EKV_INT, "int", "IData类型ID", -1, 0x7FE},
    {1220102, "key", EKV_STRING, "std::string", "主键，用于排重", -1, 0x7FE},
    {1220103, "account", EKV_OBJECT, "qzservice::CAccountInfoPtr", "账号信息", 504, 0x7FE},
    {1220104, "m_startDate", EKV_STRING, "std::string", "起始日期", -1, 0x7FE},
    {1220105, "m_endDate", EKV_STRING, "std::string", "终止日期", -1, 0x7FE},
    {1220106, "m_strTag", EKV_STRING, "std::string", "附加信息", -1, 0x7FE},
    {1220107, "m_startLimit", EKV_INT, "int", "起始限制", -1, 0x7FE},
    {1220108, "m_nCount", EKV_INT, "int", "条数", -1, 0x7FE},
    {1220109, "m_vProductIds", EKV_VEC_INT, "std::vector< int >", "产品id", -1, 0},
    {1220110, "m_vProductGroupIds", EKV_VEC_INT, "std::vector< int >", "产品组id", -1, 0},
    {1220111, "m_vAccountGroupIds", EKV_VEC_INT, "std::vector< int >", "账号组id", -1, 0},
    {1220112, "m_bIsGlobalRc", EKV_BOOL, "bool", "是否包含全局", -1, 0},
    {1220113, "m_strErdsKey", EKV_STRING, "std::string", "reds主键，用于排重", -1, 0x7FE},
    {1220114, "m_queryCond", EKV_OBJECT, "std::map< int, std::string >", "查询条件", -1, 0x7FE},
    {1220115, "m_bIsFixCost", EKV_BOOL, "bool", "是否修正成本", -1, 0x7FE},
    {1220116, "m_bIsConfirmFix", EKV_BOOL, "bool", "管理端是否需要确认", -1, 0x7FE},
    {1220117, "extraParam", EKV_STRING, "std::string", "额外参数", -1, 0x7FE},
    {1220118, "extraBosnParam", EKV_OBJECT, "bson::bo", "额外信息", -1, 0x1007FE},
};
// clang-format on

TEST(ItsmStructs, RegisteredTwelfthAndOnce) {
    EXPECT_EQ(12201, CItsmQueryDataReq::s_desc.typeId);
    EXPECT_EQ(-1, CItsmQueryDataReq::s_desc.baseId);
    EXPECT_EQ("CItsmQueryDataReq", CItsmQueryDataReq::s_desc.name);
    EXPECT_EQ(0, regist_ItsmStructs());
    EXPECT_EQ(0, regist_ItsmStructs());
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_ItsmStructs", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(12, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    int listed = 0;
    for (size_t i = 0; i < kRecordTypeCount; ++i) {
        listed += kRecordTypeIds[i] == 12201 ? 1 : 0;
    }
    EXPECT_EQ(1, listed);
}

TEST(ItsmStructs, DescriptorFollowsTheTable) {
    testsupport::registerAllRecordModules();
    const StructDes* d = TypeManager::instance()->getStructDes(12201);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(&CItsmQueryDataReq::s_desc, d);
    const size_t n = sizeof(kFields) / sizeof(kFields[0]);
    ASSERT_EQ(n, d->fields.size());
    EXPECT_EQ(18, d->ownCount);
    EXPECT_EQ(0, d->baseCount);
    for (size_t i = 0; i < n; ++i) {
        const FieldRowCase& e = kFields[i];
        const FieldDes* f = d->fields[i];
        SCOPED_TRACE(e.member);
        EXPECT_EQ(e.id, f->fieldId);
        EXPECT_STREQ(e.member, f->memberName);
        EXPECT_EQ(e.kind, f->dataType);
        EXPECT_STREQ(e.type, f->typeName);
        ASSERT_EQ(1u, f->chsNames.size());
        EXPECT_STREQ(e.name, f->chsNames[0]);
        EXPECT_EQ(1, f->attrByte);
        EXPECT_EQ(0, f->attrInt);
        EXPECT_EQ(e.nested, f->nestedTypeId);
        EXPECT_EQ(e.mask, f->visibleMask);
        EXPECT_EQ(0u, f->property);
        EXPECT_EQ(0, f->precision);
        EXPECT_EQ(nullptr, f->funcMap);
        EXPECT_NE(nullptr, f->parser);
        EXPECT_EQ(e.id, d->fieldsById.at(e.id)->fieldId);
    }
}

TEST(ItsmStructs, CreatedByTypeIdWithDefaults) {
    testsupport::registerAllRecordModules();
    IDataPtr p = TypeManager::instance()->create(12201);
    ASSERT_TRUE(p);
    CItsmQueryDataReq* r = dynamic_cast<CItsmQueryDataReq*>(p.get());
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(2147483647, r->metaType);
    EXPECT_EQ("", r->key);
    EXPECT_FALSE(r->account);
    EXPECT_EQ("", r->m_startDate);
    EXPECT_EQ("", r->m_endDate);
    EXPECT_EQ("", r->m_strTag);
    EXPECT_EQ(2147483647, r->m_startLimit);
    EXPECT_EQ(2147483647, r->m_nCount);
    EXPECT_TRUE(r->m_vProductIds.empty());
    EXPECT_TRUE(r->m_vProductGroupIds.empty());
    EXPECT_TRUE(r->m_vAccountGroupIds.empty());
    EXPECT_FALSE(r->m_bIsGlobalRc);
    EXPECT_EQ("", r->m_strErdsKey);
    EXPECT_TRUE(r->m_queryCond.empty());
    EXPECT_FALSE(r->m_bIsFixCost);
    EXPECT_FALSE(r->m_bIsConfirmFix);
    EXPECT_EQ("", r->extraParam);
    EXPECT_TRUE(r->extraBosnParam.isEmpty());
}

TEST(ItsmStructs, KeylessWhateverTheFieldsHold) {
    CItsmQueryDataReq a;
    CItsmQueryDataReq b;
    a.metaType = 542;
    b.metaType = 24212;
    b.key = "k";
    b.account.reset(new CAccountInfo());
    EXPECT_EQ("", CItsmQueryDataReq::genKey());
    EXPECT_EQ(-9, CItsmQueryDataReq::genHashKey(-9));
    for (const CItsmQueryDataReq* r : {&a, &b}) {
        bson::StringBuilder key;
        r->toStream(key);
        EXPECT_EQ("", key.str());
        bson::StringBuilder log;
        r->toLogStream(log);
        EXPECT_EQ("", log.str());
        EXPECT_EQ(7, r->getHashKey(7, false));
        EXPECT_EQ(7, r->getHashKey(7, true));
        EXPECT_EQ(0, r->getHashKey(0, true));
    }
}

// The generic round trip fills plain members only; the map and the document go through
// here, with a copy sharing the document's buffer.
TEST(ItsmStructs, MapAndDocumentRoundTrip) {
    testsupport::registerAllRecordModules();
    boost::shared_ptr<CItsmQueryDataReq> r(new CItsmQueryDataReq());
    r->metaType = 24212;
    r->m_startDate = "20240101";
    r->m_endDate = "20240131";
    r->m_strTag = "tag";
    r->m_strErdsKey = "erds";
    r->m_queryCond[3] = "x";
    r->m_queryCond[-1] = "是";
    bson::BSONObjBuilder extra;
    extra.append("portfolioId", 7);
    extra.append("name", "p");
    r->extraBosnParam = extra.obj();
    r->m_vProductIds = {1, 2};
    r->m_bIsFixCost = true;
    TypeManager* tm = TypeManager::instance();
    bson::BSONObjBuilder b1, b2, b3;
    r->appendElements(b1);
    r->appendElements_v2(b2);
    r->appendElements_v3(b3, true, nullptr);
    const bson::BSONObj docs[] = {b1.obj(), b2.obj(), b3.obj()};
    for (const bson::BSONObj& doc : docs) {
        SCOPED_TRACE(doc.toString());
        IDataPtr back = tm->parse(doc);
        ASSERT_TRUE(back);
        CItsmQueryDataReq* q = dynamic_cast<CItsmQueryDataReq*>(back.get());
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(24212, q->metaType);
        EXPECT_EQ("20240101", q->m_startDate);
        EXPECT_EQ("20240131", q->m_endDate);
        EXPECT_EQ("tag", q->m_strTag);
        EXPECT_EQ("erds", q->m_strErdsKey);
        EXPECT_EQ(r->m_queryCond, q->m_queryCond);
        EXPECT_EQ(0, r->extraBosnParam.woCompare(q->extraBosnParam));
        EXPECT_EQ(r->m_vProductIds, q->m_vProductIds);
        EXPECT_TRUE(q->m_bIsFixCost);
        EXPECT_FALSE(q->m_bIsConfirmFix);
        EXPECT_EQ(2147483647, q->m_nCount);
    }
    CItsmQueryDataReq copy(*r);
    EXPECT_EQ(r->extraBosnParam.objdata(), copy.extraBosnParam.objdata());
    EXPECT_EQ(r->m_queryCond, copy.m_queryCond);
}

}  // namespace
