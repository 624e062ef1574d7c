// The futures counter module: the regulatory terminal-information record (keyed by
// the client application id), the two password-change requests (key-less, no log
// text, shared account), their descriptors and their place in the start-up order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_FtCommon.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;
using testsupport::logOf;

TEST(FtCommon, RegulateSystemInfoKeyIsTheClientAppId) {
    CRegulateSystemInfo r;
    r.m_strClientAppID = "ef_nia_3.5";
    EXPECT_EQ("ef_nia_3.5", keyOf(r));
    EXPECT_EQ("ef_nia_3.5", CRegulateSystemInfo::genKey("ef_nia_3.5"));
    // CRC-64 of "ef_nia_3.5" from the seeds 0 and 0x123456789.
    EXPECT_EQ(-267483236097821406LL, r.getHashKey(0, false));
    EXPECT_EQ(-267483236097821406LL, r.getHashKey(0, true));
    EXPECT_EQ(-99951317135023669LL, r.getHashKey(0x123456789LL, false));
    EXPECT_EQ(-99951317135023669LL, CRegulateSystemInfo::genHashKey("ef_nia_3.5", 0x123456789LL));

    CRegulateSystemInfo other = r;
    other.m_strAuthCode = "code";
    other.m_strCTPSystemInfo = "AQID";
    other.m_vAccounts.push_back(CAccountInfoPtr(new CAccountInfo()));
    EXPECT_EQ(keyOf(r), keyOf(other));
    EXPECT_EQ(r.getHashKey(3, false), other.getHashKey(3, false));

    CRegulateSystemInfo empty;
    EXPECT_EQ("", keyOf(empty));
    EXPECT_EQ(77, empty.getHashKey(77, false));
    EXPECT_EQ("", logOf(r));
}

struct FieldCase {
    int id;
    const char* member;
    EKV_DATA_TYPE kind;
    const char* type;
    const char* name;
    int nested;
    unsigned mask;
    unsigned props;
};

// clang-format off
const FieldCase kRegulateFields[] = {
    {823801, "m_strClientAppID", EKV_STRING, "std::string", "appid", -1, 0, 0x2000},
    {823802, "m_strAuthCode", EKV_STRING, "std::string", "授权码", -1, 0, 0},
    {823803, "m_strCTPSystemInfo", EKV_STRING, "std::string", "ctp信息", -1, 0, 0},
    {823804, "m_strHSSystemInfo", EKV_STRING, "std::string", "恒生信息", -1, 0, 0},
    {823805, "m_vAccounts", EKV_VEC_OBJECT, "std::vector< qzservice::CAccountInfoPtr >", "账号信息", -1, 0, 0},
    {823806, "m_strServerAppID", EKV_STRING, "std::string", "", -1, 0, 0},
    {823807, "m_strPublicAddr", EKV_STRING, "std::string", "", -1, 0, 0},
    {823808, "m_strLoginTime", EKV_STRING, "std::string", "", -1, 0, 0},
    {823809, "m_strFEMASSystemInfo", EKV_STRING, "std::string", "飞马信息", -1, 0, 0},
    {823810, "m_strExceptionFlag", EKV_STRING, "std::string", "异常标识", -1, 0, 0},
    {823811, "m_strMacAddr", EKV_STRING, "std::string", "mac", -1, 0, 0},
    {823812, "m_strFCSystemInfo", EKV_STRING, "std::string", "mac", -1, 0, 0},
    {823813, "m_strCipherVer", EKV_STRING, "std::string", "mac", -1, 0, 0},
    {823814, "m_strKSSystemInfo", EKV_STRING, "std::string", "mac", -1, 0, 0},
    {822201, "account", EKV_OBJECT, "qzservice::CAccountInfoPtr", "", 504, 0x7FE, 0},
    {822202, "OldPassword", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
    {822203, "NewPassword", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
    {822301, "account", EKV_OBJECT, "qzservice::CAccountInfoPtr", "", 504, 0x7FE, 0},
    {822302, "AccountID", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
    {822303, "OldPassword", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
    {822304, "NewPassword", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
    {822305, "LocalInfo", EKV_STRING, "std::string", "", -1, 0x7FE, 0},
};
// clang-format on

TEST(FtCommon, DescriptorsFollowTheTables) {
    testsupport::registerAllRecordModules();
    EXPECT_EQ(14u, CRegulateSystemInfo::s_desc.fields.size());
    EXPECT_EQ(3u, UpdateUserPasswordReq::s_desc.fields.size());
    EXPECT_EQ(5u, UpdateTradingAccountPasswordReq::s_desc.fields.size());
    for (const FieldCase& c : kRegulateFields) {
        SCOPED_TRACE(c.id);
        const StructDes* d = TypeManager::instance()->create(c.id / 100)->getStructDes();
        const FieldDes* f = d->fieldsById.at(c.id);
        EXPECT_STREQ(c.member, f->memberName);
        EXPECT_EQ(c.kind, f->dataType);
        EXPECT_STREQ(c.type, f->typeName);
        ASSERT_EQ(1u, f->chsNames.size());
        EXPECT_STREQ(c.name, f->chsNames[0]);
        EXPECT_EQ(c.nested, f->nestedTypeId);
        EXPECT_EQ(c.mask, f->visibleMask);
        EXPECT_EQ(c.props, f->property);
        EXPECT_EQ(1, f->attrByte);
        EXPECT_EQ(0, f->attrInt);
        EXPECT_EQ(0, f->precision);
        EXPECT_EQ(nullptr, f->funcMap);
    }
}

TEST(FtCommon, PasswordRequestsAreKeylessAndLogNothing) {
    UpdateUserPasswordReq u;
    u.account.reset(new CAccountInfo());
    u.OldPassword = "old-secret";
    u.NewPassword = "new-secret";
    EXPECT_EQ("", keyOf(u));
    EXPECT_EQ("", logOf(u));
    EXPECT_EQ(41, u.getHashKey(41, true));
    EXPECT_EQ("", UpdateUserPasswordReq::genKey());
    EXPECT_EQ(41, UpdateUserPasswordReq::genHashKey(41));

    UpdateTradingAccountPasswordReq t;
    t.AccountID = "1001";
    t.NewPassword = "x";
    EXPECT_EQ("", keyOf(t));
    EXPECT_EQ("", logOf(t));
    EXPECT_EQ(-5, t.getHashKey(-5, false));
}

TEST(FtCommon, CopiesShareTheAccountRecord) {
    UpdateUserPasswordReq u;
    u.account.reset(new CAccountInfo());
    IDataPtr c = u.copy();
    UpdateUserPasswordReq* v = dynamic_cast<UpdateUserPasswordReq*>(c.get());
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(u.account.get(), v->account.get());
    u.account->m_strAccountID = "changed";
    EXPECT_EQ("changed", v->account->m_strAccountID);
}

TEST(FtCommon, RegisteredFourthAndDecodesByName) {
    testsupport::registerAllRecordModules();
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_FtCommon", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(4, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, regist_FtCommon());

    CRegulateSystemInfo r;
    r.m_strClientAppID = "app";
    r.m_strAuthCode = "auth";
    r.m_strCTPSystemInfo = "AQID";
    r.m_strPublicAddr = "10.0.0.1:5000";
    bson::BSONObjBuilder b;
    r.appendElements(b);
    bson::BSONObj doc = b.obj();
    EXPECT_EQ(8238, doc.getField("_typeId").numberInt());
    EXPECT_STREQ("app", doc.getStringField("m_strClientAppID"));
    EXPECT_STREQ("auth", doc.getStringField("m_strAuthCode"));
    EXPECT_STREQ("AQID", doc.getStringField("m_strCTPSystemInfo"));
    EXPECT_STREQ("10.0.0.1:5000", doc.getStringField("m_strPublicAddr"));
    IDataPtr back = TypeManager::instance()->parse(doc);
    CRegulateSystemInfo* q = dynamic_cast<CRegulateSystemInfo*>(back.get());
    ASSERT_NE(nullptr, q);
    EXPECT_EQ("app", q->m_strClientAppID);
    EXPECT_EQ("auth", q->m_strAuthCode);
    EXPECT_EQ("AQID", q->m_strCTPSystemInfo);
    EXPECT_EQ("10.0.0.1:5000", q->m_strPublicAddr);
    EXPECT_TRUE(q->m_vAccounts.empty());
}

}  // namespace
