// Every member of every registered record has a start value: a record built in memory
// that holds leftover bytes encodes exactly like one built in zeroed memory and like one
// the registry makes. A member without one would make encodings 2 and 3 (which leave out
// values equal to the prototype's) and the key texts differ from run to run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"

namespace {

// Byte written over every block this thread's `operator new` hands out; -1: none.
thread_local int t_fillByte = -1;

void* allocate(std::size_t size, bool fill) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr && fill && t_fillByte >= 0) {
        std::memset(p, t_fillByte, size);
    }
    return p;
}

}  // namespace

// The registry builds records with make_shared, i.e. through the global operator new: the
// replacement below lets the test choose the bytes a record is constructed over (a
// placement construction over a prepared buffer, for every type at once). Every form goes
// through malloc and free so that allocation and release always match.
void* operator new(std::size_t size) {
    void* p = allocate(size, true);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size) {
    void* p = allocate(size, false);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using qzservice::IDataPtr;
using qzservice::TypeManager;

struct Encodings {
    bson::BSONObj v1, v2, v3;
    std::string key;
    long long hash = 0;
};

Encodings encode(const IDataPtr& r) {
    Encodings e;
    bson::BSONObjBuilder b1, b2, b3;
    r->appendElements(b1);
    r->appendElements_v2(b2);
    r->appendElements_v3(b3, true, nullptr);
    e.v1 = b1.obj();
    e.v2 = b2.obj();
    e.v3 = b3.obj();
    e.key = r->getKey();
    e.hash = r->getHashKey(7, false);
    return e;
}

IDataPtr buildOver(int fillByte, int typeId) {
    t_fillByte = fillByte;
    IDataPtr r = TypeManager::instance()->create(typeId);
    t_fillByte = -1;
    return r;
}

TEST(RecordStartValues, EveryMemberStartsDefined) {
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        qzservice::kRecordModules[i].regist();
    }
    ASSERT_GT(qzservice::kRecordTypeCount, 0u);
    // The replacement is in force: a block asked for with a fill byte holds it.
    t_fillByte = 0xA5;
    auto* probe = new long long;
    t_fillByte = -1;
    ASSERT_EQ(static_cast<long long>(0xA5A5A5A5A5A5A5A5ULL), *probe);
    delete probe;

    const int fills[] = {0x00, 0xA5, 0x5A, 0xFF};
    for (size_t i = 0; i < qzservice::kRecordTypeCount; ++i) {
        const int id = qzservice::kRecordTypeIds[i];
        SCOPED_TRACE(id);
        IDataPtr normal = TypeManager::instance()->create(id);
        ASSERT_TRUE(normal);
        const Encodings want = encode(normal);
        for (int fill : fills) {
            SCOPED_TRACE(fill);
            IDataPtr r = buildOver(fill, id);
            ASSERT_TRUE(r);
            const Encodings got = encode(r);
            EXPECT_EQ(0, want.v1.woCompare(got.v1)) << want.v1.toString() << "\n"
                                                    << got.v1.toString();
            EXPECT_EQ(0, want.v2.woCompare(got.v2)) << want.v2.toString() << "\n"
                                                    << got.v2.toString();
            EXPECT_EQ(0, want.v3.woCompare(got.v3)) << want.v3.toString() << "\n"
                                                    << got.v3.toString();
            EXPECT_EQ(want.key, got.key);
            EXPECT_EQ(want.hash, got.hash);
        }
    }
}

// The two switches of the automatic-dispatch settings are not shown to any trader type;
// only the trader map is.
TEST(RecordStartValues, AutoDispatchSwitchesAreHidden) {
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        qzservice::kRecordModules[i].regist();
    }
    const qzservice::StructDes* d = TypeManager::instance()->getStructDes(16446);
    ASSERT_NE(nullptr, d);
    const struct {
        int fieldId;
        unsigned mask;
    } cases[] = {{1644601, 1050622u}, {1644602, 0u}, {1644603, 0u}};
    for (const auto& c : cases) {
        ASSERT_EQ(1u, d->fieldsById.count(c.fieldId)) << c.fieldId;
        EXPECT_EQ(c.mask, d->fieldsById.at(c.fieldId)->visibleMask) << c.fieldId;
    }
}

// The risk error's enumerations start unset, like every other enumeration member.
TEST(RecordStartValues, RiskErrorEnumerationsStartUnset) {
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        qzservice::kRecordModules[i].regist();
    }
    IDataPtr r = TypeManager::instance()->create(23579);
    ASSERT_TRUE(r);
    bson::BSONObjBuilder b;
    r->appendElements(b);
    const bson::BSONObj doc = b.obj();
    for (const char* member : {"m_eErrorType", "m_eMarket", "m_nRiskType"}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(doc.hasField(member)) << doc.toString();
        EXPECT_EQ(2147483647, doc[member].numberInt()) << doc.toString();
    }
}

}  // namespace
