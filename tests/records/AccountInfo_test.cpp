#include <gtest/gtest.h>

#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "support/RecordTestSupport.h"
#include "utils/commonFunc.h"

namespace {

using qzservice::CAccountInfo;
using testsupport::crcOf;

std::string keyOf(const CAccountInfo& a) {
    bson::StringBuilder sb;
    a.toStream(sb);
    return sb.str();
}

std::string logOf(const CAccountInfo& a) {
    bson::StringBuilder sb;
    a.toLogStream(sb);
    return sb.str();
}

TEST(AccountInfo, DefaultKeyHashAndLog) {
    CAccountInfo a;
    EXPECT_EQ("2147483647____0________2147483647________", keyOf(a));
    EXPECT_EQ("m_nBrokerType:2147483647,m_nPlatformID:0,m_strBrokerID:,m_strAccountID:,", logOf(a));
    EXPECT_EQ(static_cast<long long>(0x6B5669401829547AULL), a.getHashKey(0, false));
    EXPECT_EQ(7734485134059590778LL, a.getHashKey(0, true));
    EXPECT_EQ(a.getKey(), keyOf(a));
}

TEST(AccountInfo, Defaults) {
    CAccountInfo a;
    EXPECT_EQ(2147483647, a.m_nBrokerType);
    EXPECT_EQ(0, a.m_nPlatformID);
    EXPECT_EQ("CTP", a.m_strApiType);
    EXPECT_EQ(2147483647, a.m_nAccountType);
    EXPECT_EQ(1, a.m_iStatus);
    EXPECT_EQ(0, a.m_nExternalId);
    EXPECT_FALSE(a.m_bUseCustomName || a.m_bUseCounterData || a.m_bCustomFee);
    EXPECT_TRUE(a.m_addresses.empty());
}

struct KeyCase {
    int brokerType, platform;
    const char* brokerId;
    int accountType;
    const char* accountId;
    const char* sub;
    const char* key;
};

TEST(AccountInfo, KeyTextAndHashTable) {
    const KeyCase cases[] = {
        {-1, 0, "", 0, "", "", "-1____0________0________"},
        {2, 7, "8888", 49, "a____b", "", "2____7____8888____49____a____b____"},
        {2, 7, "8888", 49, "a", "b____", "2____7____8888____49____a____b____"},
        {1, -2147483647 - 1, "B", -5, "acc", "sub", "1____-2147483648____B____-5____acc____sub"},
    };
    for (const KeyCase& c : cases) {
        CAccountInfo a;
        a.m_nBrokerType = c.brokerType;
        a.m_nPlatformID = c.platform;
        a.m_strBrokerID = c.brokerId;
        a.m_nAccountType = c.accountType;
        a.m_strAccountID = c.accountId;
        a.m_strSubAccount = c.sub;
        EXPECT_EQ(c.key, keyOf(a));
        EXPECT_EQ(c.key, CAccountInfo::genKey(c.brokerType, c.platform, c.brokerId, c.accountType,
                                              c.accountId, c.sub));
        for (long long start : {0LL, 1LL, -1LL, 0x123456789LL}) {
            EXPECT_EQ(crcOf(start, c.key), a.getHashKey(start, false)) << c.key;
            EXPECT_EQ(crcOf(start, c.key),
                      CAccountInfo::genHashKey(c.brokerType, c.platform, c.brokerId, c.accountType,
                                               c.accountId, c.sub, start));
        }
    }
}

TEST(AccountInfo, LogLeavesOutTypeSubAccountAndPasswords) {
    CAccountInfo a, b;
    a.m_nAccountType = 1;
    a.m_strSubAccount = "x";
    a.m_strPassword = "secret";
    b.m_nAccountType = 2;
    b.m_strSubAccount = "y";
    EXPECT_EQ(logOf(a), logOf(b));
    EXPECT_EQ(std::string::npos, logOf(a).find("secret"));
}

TEST(AccountInfo, HashFollowsChanges) {
    CAccountInfo a;
    long long before = a.getHashKey(0, false);
    a.m_strAccountID = "1001";
    EXPECT_NE(before, a.getHashKey(0, false));
    EXPECT_EQ(crcOf(0, "2147483647____0________2147483647____1001____"), a.getHashKey(0, false));
}

TEST(AccountInfo, CopyAndAssign) {
    // Assignment copies through the descriptor, which registration fills.
    qzservice::regist_CoreStructs();
    CAccountInfo a;
    a.m_strAccountID = "acc";
    a.m_addresses = {"1.2.3.4:5"};
    a.m_bCustomFee = true;
    a.setExtText("ext");
    CAccountInfo b;
    b = a;
    EXPECT_EQ("acc", b.m_strAccountID);
    EXPECT_EQ(a.m_addresses, b.m_addresses);
    EXPECT_TRUE(b.m_bCustomFee);
    EXPECT_EQ("ext", b.getExtText());
    qzservice::IDataPtr c = a.copy();
    EXPECT_EQ(keyOf(a), c->getKey());
    EXPECT_EQ("ext", c->getExtText());
}

// Hand-written code names type ids through the generated constants; they must be the
// ids the descriptors register (a derived record has its own, not its base's).
TEST(AccountInfo, TypeIdConstantsMatchTheDescriptors) {
    static_assert(qzservice::kTypeIdOf<CAccountInfo> == 504, "the account key's id is on the wire");
    EXPECT_EQ(qzservice::kTypeIdOf<CAccountInfo>, CAccountInfo::s_desc.typeId);
    static_assert(qzservice::kTypeIdOf<qzservice::CFtOrderDetail> == 7101,
                  "derived records keep their own id");
    EXPECT_EQ(qzservice::kTypeIdOf<qzservice::CFtOrderDetail>,
              qzservice::CFtOrderDetail::s_desc.typeId);
    EXPECT_EQ(qzservice::kTypeIdOf<qzservice::COrderDetail>,
              qzservice::CFtOrderDetail::s_desc.baseId);
}

TEST(AccountInfo, RegistrationAndDescriptor) {
    EXPECT_EQ(0, qzservice::regist_CoreStructs());
    EXPECT_EQ(0, qzservice::regist_CoreStructs());
    const qzservice::StructDes* sd = qzservice::TypeManager::instance()->getStructDes(504);
    ASSERT_NE(nullptr, sd);
    EXPECT_EQ(&CAccountInfo::s_desc, sd);
    EXPECT_EQ("CAccountInfo", sd->name);
    EXPECT_EQ(-1, sd->baseId);
    ASSERT_EQ(28u, sd->fields.size());
    ASSERT_NE(nullptr, sd->prototype);
    const qzservice::FieldDes* acc = sd->fieldsById.at(50407);
    EXPECT_STREQ("m_strAccountID", acc->memberName);
    EXPECT_EQ(0x2800u, acc->property);
    EXPECT_EQ(0xDFFFFEu, acc->visibleMask);
    ASSERT_NE(nullptr, acc->funcMap);
    EXPECT_EQ(50410, acc->funcMap->at(7).at(0).at(0));
    const qzservice::FieldDes* sub = sd->fieldsById.at(50410);
    ASSERT_NE(nullptr, sub->funcMap);
    EXPECT_EQ(2u, sub->funcMap->size());
    EXPECT_TRUE(sub->funcMap->at(6).empty());
    const qzservice::FieldDes* broker = sd->fieldsById.at(50405);
    EXPECT_EQ(16u, broker->chsNames.size());
    EXPECT_STREQ("期货期权公司", broker->chsNames[13]);
    EXPECT_EQ(0x59EFFEu, broker->visibleMask);
    const qzservice::FieldDes* bt = sd->fieldsById.at(50401);
    EXPECT_EQ(2, bt->attrByte);
    EXPECT_EQ(4u, bt->chsNames.size());
    const qzservice::FieldDes* status = sd->fieldsById.at(50415);
    EXPECT_EQ(qzservice::EKV_ENUM, status->dataType);
    EXPECT_STREQ("qzservice::EBROKER_LOGIN_STATUS", status->typeName);
    int keys = 0;
    for (const qzservice::FieldDes* f : sd->fields) {
        keys += f->isKey() ? 1 : 0;
        EXPECT_EQ(-1, f->nestedTypeId);
        EXPECT_EQ(0, f->precision);
    }
    EXPECT_EQ(6, keys);
    qzservice::IDataPtr made = qzservice::TypeManager::instance()->create(504);
    ASSERT_TRUE(made);
    EXPECT_EQ("2147483647____0________2147483647________", made->getKey());
}

}  // namespace
