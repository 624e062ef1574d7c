// Operations-management records the API reads: the settlement statement (keyed by
// its account alone) and the former-password record that a user record lists.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;

TEST(ItsmSettlement, KeyIsTheAccountAlone) {
    CItsmSettlementInfo s;
    EXPECT_EQ("", keyOf(s));
    EXPECT_EQ(9, s.getHashKey(9, false));
    s.m_accountInfo.reset(new CAccountInfo());
    s.m_accountInfo->m_nBrokerType = 2;
    s.m_accountInfo->m_nPlatformID = 7;
    s.m_accountInfo->m_strBrokerID = "8888";
    s.m_accountInfo->m_nAccountType = 49;
    s.m_accountInfo->m_strAccountID = "1001";
    s.m_strDate = "20240105";
    s.m_textSettlementInfo = "statement";
    EXPECT_EQ("2____7____8888____49____1001____", keyOf(s));
    // CRC-64 of that text from the seeds 0 and 0x123456789.
    EXPECT_EQ(-5877348887610048007LL, s.getHashKey(0, false));
    EXPECT_EQ(5573813111588067269LL, s.getHashKey(0x123456789LL, true));
}

TEST(ItsmSettlement, FormerPasswordKeyIsTheUserId) {
    struct Case {
        int user;
        const char* key;
        long long hashFrom0;
        long long hashFromSeed;
    };
    const Case cases[] = {
        {INT_MAX, "2147483647", -7572814423836019949LL, -7767963059752179718LL},
        {1001, "1001", -8383543398495744319LL, 8613626505615513616LL},
    };
    for (const Case& c : cases) {
        CItsmUserFormerpasswordInfo p;
        p.m_nUserId = c.user;
        p.m_strformerPwd = "encrypted";
        EXPECT_EQ(c.key, keyOf(p));
        EXPECT_EQ(c.hashFrom0, p.getHashKey(0, false));
        EXPECT_EQ(c.hashFromSeed, CItsmUserFormerpasswordInfo::genHashKey(c.user, 0x123456789LL));
    }
}

TEST(ItsmSettlement, DescriptorsAndMasks) {
    testsupport::registerAllRecordModules();
    const StructDes& s = CItsmSettlementInfo::s_desc;
    ASSERT_EQ(3u, s.fields.size());
    for (const FieldDes* f : s.fields) {
        EXPECT_EQ(1067006u, f->visibleMask) << f->fieldId;
    }
    EXPECT_EQ(504, s.fieldsById.at(1226501)->nestedTypeId);
    EXPECT_EQ(0x2000u, s.fieldsById.at(1226501)->property);
    EXPECT_STREQ("结算单表", s.fieldsById.at(1226503)->chsNames[0]);
    const StructDes& p = CItsmUserFormerpasswordInfo::s_desc;
    ASSERT_EQ(3u, p.fields.size());
    EXPECT_EQ(1050622u, p.fields[1]->visibleMask);
    EXPECT_STREQ("加密后的旧密码", p.fields[1]->chsNames[0]);
    EXPECT_TRUE(TypeManager::instance()->create(12265));
    EXPECT_TRUE(TypeManager::instance()->create(12365));
}

// A user record's former passwords decode into their own record type and are
// shared by copies of the user record.
TEST(ItsmSettlement, UserInfoHoldsFormerPasswords) {
    testsupport::registerAllRecordModules();
    CUserInfo u;
    CItsmUserFormerpasswordInfoPtr p(new CItsmUserFormerpasswordInfo());
    p->m_nUserId = 5;
    p->m_strformerPwd = "x1";
    p->m_strModifyTime = "2024-01-05 10:00:00";
    u.m_vecFormerpwdInfos.push_back(p);
    for (int encoding = 1; encoding <= 3; ++encoding) {
        SCOPED_TRACE(encoding);
        bson::BSONObjBuilder b;
        if (encoding == 1) {
            u.appendElements(b);
        } else if (encoding == 2) {
            u.appendElements_v2(b);
        } else {
            u.appendElements_v3(b, true, nullptr);
        }
        IDataPtr back = TypeManager::instance()->parse(b.obj());
        CUserInfo* v = dynamic_cast<CUserInfo*>(back.get());
        ASSERT_NE(nullptr, v);
        ASSERT_EQ(1u, v->m_vecFormerpwdInfos.size());
        ASSERT_TRUE(v->m_vecFormerpwdInfos[0]);
        EXPECT_EQ(5, v->m_vecFormerpwdInfos[0]->m_nUserId);
        EXPECT_EQ("x1", v->m_vecFormerpwdInfos[0]->m_strformerPwd);
        EXPECT_EQ("2024-01-05 10:00:00", v->m_vecFormerpwdInfos[0]->m_strModifyTime);
    }
    CUserInfo copy(u);
    EXPECT_EQ(p.get(), copy.m_vecFormerpwdInfos[0].get());
}

}  // namespace
