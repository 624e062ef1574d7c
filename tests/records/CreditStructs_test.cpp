// The margin-credit module: key texts and hash keys of the compact, assurance,
// subject and lendable-code records (account parts, unsigned enumeration parts),
// the credit account derived from the account funds record, and the defaults that
// differ from the unset markers (they decide what encoding 2 leaves out).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "support/RecordTestSupport.h"

namespace {

using namespace qzservice;
using testsupport::keyOf;

// Broker type 2, platform 7, broker "8888", account type 49, account "1001", no
// sub-account: key text "2____7____8888____49____1001____".
CAccountInfoPtr account() {
    return testsupport::accountKey(2, 7, "8888", 49, "1001");
}

struct KeyCase {
    const char* what;
    std::function<IDataPtr()> make;
    const char* key;
    long long hashFrom0;
    long long hashFromSeed;  // seed 0x123456789
};

// Hash keys: CRC-64 of the key text (enumeration parts of unsigned enumerations as
// their 32-bit unsigned text), computed independently of the library.
const KeyCase kKeys[] = {
    {"default closed compact", [] { return IDataPtr(new CStkClosedCompacts()); },
     "____________0____", 8822578800753668190LL, 4852899334366793366LL},
    {"open compact with account",
     [] {
         boost::shared_ptr<CStkUnClosedCompacts> r(new CStkUnClosedCompacts());
         r->m_accountInfo = account();
         r->m_strExchangeID = "SH";
         r->m_strInstrumentID = "600000";
         r->m_nOpenDate = 20240105;
         r->m_strCompactId = "C1";
         r->m_strEntrustNo = "not a key part";
         r->m_nRepayPriority = 3;
         return IDataPtr(r);
     },
     "2____7____8888____49____1001________SH____600000____20240105____C1", -6976913113490072842LL,
     7240291413298570546LL},
    {"default compact", [] { return IDataPtr(new CStkCompacts()); }, "____________2147483647____",
     -6943543018761962534LL, 7128700582935783457LL},
    {"assurance without account",
     [] {
         boost::shared_ptr<CCreditAssure> r(new CCreditAssure());
         r->m_strExchangeID = "SH";
         r->m_strInstrumentID = "600000";
         r->m_dAssureRatio = 0.5;
         return IDataPtr(r);
     },
     "____SH____600000", -96727066565977930LL, -9027850262940440529LL},
    {"lendable code with negative position kind",
     [] {
         boost::shared_ptr<CCreditSloCode> r(new CCreditSloCode());
         r->m_strExchangeID = "SZ";
         r->m_strInstrumentID = "000001";
         r->m_eCashgroupProp = static_cast<EKVSloTypeQueryMode>(-1);
         return IDataPtr(r);
     },
     "____SZ____000001____-1", -4980347170967498542LL, 3431884955524526945LL},
    {"default subjects", [] { return IDataPtr(new CCreditSubjects()); }, "________",
     -8753306754401839065LL, -3240070731413274437LL},
    {"credit account detail: the account's key",
     [] {
         boost::shared_ptr<CCreditAccountDetail> r(new CCreditAccountDetail());
         r->m_accountInfo = account();
         r->m_dEnableBailBalance = 10;
         return IDataPtr(r);
     },
     "2____7____8888____49____1001____", -5877348887610048007LL, 5573813111588067269LL},
};

TEST(CreditStructs, KeyTextsAndHashKeys) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.what);
        IDataPtr r = c.make();
        EXPECT_EQ(c.key, keyOf(*r));
        EXPECT_EQ(c.hashFrom0, r->getHashKey(0, false));
        EXPECT_EQ(c.hashFrom0, r->getHashKey(0, true));
        EXPECT_EQ(c.hashFromSeed, r->getHashKey(0x123456789LL, false));
    }
}

TEST(CreditStructs, StaticKeyFunctionsMatchTheRecords) {
    EXPECT_EQ("____________0____", CStkClosedCompacts::genKey(CAccountInfoPtr(), "", "", 0, ""));
    EXPECT_EQ(8822578800753668190LL,
              CStkClosedCompacts::genHashKey(CAccountInfoPtr(), "", "", 0, "", 0));
    EXPECT_EQ("____SZ____000001____-1",
              CCreditSloCode::genKey(CAccountInfoPtr(), "SZ", "000001",
                                     static_cast<EKVSloTypeQueryMode>(-1)));
    EXPECT_EQ(3431884955524526945LL,
              CCreditSloCode::genHashKey(CAccountInfoPtr(), "SZ", "000001",
                                         static_cast<EKVSloTypeQueryMode>(-1), 0x123456789LL));
    // The derived credit account has no key parts of its own.
    EXPECT_EQ("", CCreditAccountDetail::genKey());
    EXPECT_EQ(99, CCreditAccountDetail::genHashKey(99));
    CCreditAccountDetail noAccount;
    EXPECT_EQ("", keyOf(noAccount));
    EXPECT_EQ(99, noAccount.getHashKey(99, false));
}

TEST(CreditStructs, KeyIgnoresNonKeyFields) {
    CStkClosedCompacts a, b;
    b.m_strEntrustNo = "E1";
    b.m_dBusinessBalance = 12.5;
    b.m_eCompactType = static_cast<EKVCompactType>(50);
    EXPECT_EQ(keyOf(a), keyOf(b));
    EXPECT_EQ(a.getHashKey(5, false), b.getHashKey(5, false));
    b.m_strCompactId = "C9";
    EXPECT_NE(a.getHashKey(5, false), b.getHashKey(5, false));
}

TEST(CreditStructs, DefaultsThatAreNotUnsetMarkers) {
    CStkCompacts c;
    EXPECT_EQ(32, static_cast<int>(c.m_eCompactType));
    EXPECT_EQ(32, static_cast<int>(c.m_eCompactStatus));
    EXPECT_EQ(32, static_cast<int>(c.m_eCashgroupProp));
    EXPECT_EQ(49, static_cast<int>(c.m_nOrderPriceType));
    EXPECT_EQ(-1, static_cast<int>(c.m_nOffsetFlag));
    EXPECT_EQ(48, static_cast<int>(c.m_eCompactRenewalStatus));
    EXPECT_EQ(0, c.m_nCancelVol);
    EXPECT_EQ(0, c.m_nDeferTimes);
    EXPECT_EQ(0.0, c.m_dRealDefaultInterest);
    EXPECT_EQ(0.0, c.m_dEquityCompensation);
    EXPECT_EQ(INT_MAX, c.m_nEntrustVol);
    EXPECT_EQ(DBL_MAX, c.m_dEntrustPrice);

    CCreditAccountDetail d;
    EXPECT_EQ(0.0, d.m_dOtherFare);
    EXPECT_EQ(0.0, d.m_dDiffFinEnrepaidBalance);
    EXPECT_EQ(DBL_MAX, d.m_dPerAssurescaleValue);
    EXPECT_EQ(INT_MAX, d.m_nContractEndDate);

    CCreditAssure a;
    EXPECT_EQ(48, static_cast<int>(a.m_eAssureStatus));
    EXPECT_EQ(1.0, a.m_dAssureRatio);
    CCreditSubjects s;
    EXPECT_EQ(1.0, s.m_dSloRatio);
    EXPECT_EQ(1.0, s.m_dFinRatio);
    CCreditSloCode l;
    EXPECT_EQ(48, static_cast<int>(l.m_eCashgroupProp));
    EXPECT_EQ(0, l.m_nEnableAmount);

    CStkClosedCompacts closed;
    EXPECT_EQ(49, static_cast<int>(closed.m_eCompactType));
    EXPECT_EQ(48, static_cast<int>(closed.m_eCashgroupProp));
    EXPECT_EQ(0, closed.m_nDateClear);
    EXPECT_EQ(0.0, closed.m_dRepaidFare);
    CStkUnClosedCompacts open;
    EXPECT_EQ(0, open.m_nRealCompactVol);
    EXPECT_EQ(INT_MAX, open.m_nRepayPriority);
    EXPECT_EQ(48, static_cast<int>(open.m_eCompactRenewalStatus));
}

TEST(CreditStructs, CreditAccountDetailListsItsOwnFieldsThenTheBase) {
    testsupport::registerAllRecordModules();
    const StructDes& d = CCreditAccountDetail::s_desc;
    EXPECT_EQ(13903, d.typeId);
    EXPECT_EQ(543, d.baseId);
    ASSERT_EQ(125u, d.fields.size());
    EXPECT_EQ(1390301, d.fields[0]->fieldId);
    EXPECT_EQ(1390352, d.fields[51]->fieldId);
    EXPECT_EQ(54301, d.fields[52]->fieldId);
    EXPECT_EQ(54373, d.fields[124]->fieldId);
    EXPECT_STREQ("m_accountInfo", d.fields[52]->memberName);
    EXPECT_EQ(65536, d.fieldsById.at(1390301)->attrInt);
    EXPECT_EQ(0, d.fieldsById.at(1390302)->attrInt);
    const int withMaps[][2] = {{1390316, 4}, {1390323, 19}, {1390325, 4}};
    for (const auto& m : withMaps) {
        const FieldDes* f = d.fieldsById.at(m[0]);
        ASSERT_NE(nullptr, f->funcMap) << m[0];
        ASSERT_EQ(1u, f->funcMap->size());
        EXPECT_EQ(m[1], f->funcMap->begin()->first);
        EXPECT_TRUE(f->funcMap->begin()->second.empty());
    }
    EXPECT_EQ(nullptr, d.fieldsById.at(1390317)->funcMap);
}

TEST(CreditStructs, RegisteredNinthWithTheirTypeIds) {
    testsupport::registerAllRecordModules();
    int found = 0;
    for (size_t i = 0; i < kRecordModuleCount; ++i) {
        if (std::strcmp("regist_CreditStructs", kRecordModules[i].name) == 0) {
            ++found;
            EXPECT_EQ(9, kRecordModules[i].place);
        }
    }
    EXPECT_EQ(1, found);
    const int ids[] = {13902, 13903, 13912, 13913, 13914, 13915, 13916};
    for (int id : ids) {
        IDataPtr r = TypeManager::instance()->create(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(id, r->getStructDes()->typeId);
    }
    IDataPtr closed = TypeManager::instance()->create(13915);
    EXPECT_NE(nullptr, dynamic_cast<CStkClosedCompacts*>(closed.get()));
    EXPECT_EQ(19u, closed->getStructDes()->fields.size());
    EXPECT_EQ(21u, CStkUnClosedCompacts::s_desc.fields.size());
}

// Encoding 2 leaves out what equals the prototype, so a default that differs from
// the unset marker must also be what the prototype holds.
TEST(CreditStructs, EncodingTwoLeavesOutTheDefaults) {
    testsupport::registerAllRecordModules();
    auto count = [](const CStkClosedCompacts& r) {
        bson::BSONObjBuilder b;
        r.appendElements_v2(b);
        return b.obj().nFields();
    };
    CStkClosedCompacts plain;
    int base = count(plain);
    CStkClosedCompacts same;
    same.m_nOpenDate = 0;
    same.m_eCompactType = static_cast<EKVCompactType>(49);
    EXPECT_EQ(base, count(same));
    CStkClosedCompacts unset;
    unset.m_nOpenDate = INT_MAX;
    EXPECT_EQ(base + 1, count(unset));
}

TEST(CreditStructs, CopiesShareTheAccount) {
    CStkUnClosedCompacts a;
    a.m_accountInfo = account();
    a.m_strCompactId = "C1";
    IDataPtr c = a.copy();
    CStkUnClosedCompacts* b = dynamic_cast<CStkUnClosedCompacts*>(c.get());
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a.m_accountInfo.get(), b->m_accountInfo.get());
    a.m_strCompactId = "C2";
    EXPECT_EQ("C1", b->m_strCompactId);
}

}  // namespace
