#include "support/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "utils/commonFunc.h"

namespace testsupport {

void registerAllRecordModules() {
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        qzservice::kRecordModules[i].regist();
    }
}

std::string keyOf(const qzservice::IData& r) {
    bson::StringBuilder sb;
    r.toStream(sb);
    return sb.str();
}

std::string logOf(const qzservice::IData& r) {
    bson::StringBuilder sb;
    r.toLogStream(sb);
    return sb.str();
}

bson::BSONObj v1(const qzservice::IDataPtr& r) {
    bson::BSONObjBuilder b;
    r->appendElements(b);
    return b.obj();
}

bson::BSONObj v2(const qzservice::IDataPtr& r) {
    bson::BSONObjBuilder b;
    r->appendElements_v2(b);
    return b.obj();
}

bson::BSONObj v3(const qzservice::IDataPtr& r) {
    bson::BSONObjBuilder b;
    r->appendElements_v3(b, true, nullptr);
    return b.obj();
}

long long crcOf(long long start, const std::string& text) {
    return static_cast<long long>(crc64(static_cast<uint64_t>(start), text.data(), text.size()));
}

std::string hexOf(const bson::BSONObj& o) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(o.objdata());
    for (int i = 0; i < o.objsize(); ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string label(const char* name, int value, int traderType) {
    return qzservice::TypeManager::instance()->getEnumItemName(name, value, traderType);
}

const qzservice::FieldDes* field(int typeId, int fieldId) {
    const qzservice::StructDes* d = qzservice::TypeManager::instance()->getStructDes(typeId);
    if (!d) {
        return nullptr;
    }
    auto it = d->fieldsById.find(fieldId);
    return it == d->fieldsById.end() ? nullptr : it->second;
}

qzservice::CAccountInfoPtr accountKey(int brokerType, int platform, const char* broker,
                                      int accountType, const char* account,
                                      const char* subAccount) {
    qzservice::CAccountInfoPtr a = boost::make_shared<qzservice::CAccountInfo>();
    a->m_nBrokerType = brokerType;
    a->m_nPlatformID = platform;
    a->m_strBrokerID = broker;
    a->m_nAccountType = accountType;
    a->m_strAccountID = account;
    a->m_strSubAccount = subAccount;
    return a;
}

void expectKeys(const KeyCase* cases, size_t count, long long start) {
    for (size_t i = 0; i < count; ++i) {
        const KeyCase& c = cases[i];
        SCOPED_TRACE(c.what != nullptr ? c.what : c.key);
        EXPECT_EQ(c.key, keyOf(*c.rec));
        EXPECT_EQ(c.key, c.rec->getKey());
        EXPECT_EQ(static_cast<long long>(c.hash), c.rec->getHashKey(start, false));
        EXPECT_EQ(static_cast<long long>(c.hash), c.rec->getHashKey(start, true));
    }
}

}  // namespace testsupport
