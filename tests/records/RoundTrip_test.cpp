// Every generated record type, filled with values that differ from its defaults, must
// come back unchanged through each of the three record encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qzservice/FieldParse.h"
#include "qzservice/RecordModules.h"
#include "qzservice/TypeManager.h"
#include "support/RecordTestSupport.h"

namespace {

using qzservice::FieldDes;
using qzservice::IData;
using qzservice::IDataPtr;
using testsupport::v1;
using testsupport::v2;
using testsupport::v3;

template <class T>
T& at(const IDataPtr& r, const FieldDes* f) {
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(r.get()) + f->offset);
}

// Writes a value derived from the field id into every plain member.
void fill(const IDataPtr& r) {
    for (const FieldDes* f : r->getStructDes()->fields) {
        int n = f->fieldId % 1000 + 3;
        switch (f->dataType) {
            case qzservice::EKV_BOOL:
                at<bool>(r, f) = true;
                break;
            case qzservice::EKV_INT:
            case qzservice::EKV_ENUM:
                at<int>(r, f) = -n;
                break;
            case qzservice::EKV_LONGLONG:
                at<long long>(r, f) = 5000000000LL + n;
                break;
            case qzservice::EKV_DOUBLE:
                at<double>(r, f) = n + 0.25;
                break;
            case qzservice::EKV_STRING:
                at<std::string>(r, f) = "v" + std::to_string(n);
                break;
            case qzservice::EKV_VEC_INT:
                at<std::vector<int> >(r, f) = {n, -n};
                break;
            case qzservice::EKV_VEC_LONGLONG:
                at<std::vector<long long> >(r, f) = {n, 1LL << 40};
                break;
            case qzservice::EKV_VEC_DOUBLE:
                at<std::vector<double> >(r, f) = {0.5, n + 0.5};
                break;
            case qzservice::EKV_VEC_STRING:
                at<std::vector<std::string> >(r, f) = {"a", "", "是"};
                break;
            default:
                break;
        }
    }
}

// A key part held through a record pointer changes the key text once decoding has
// given the absent record a default one.
bool hasNestedKey(const IDataPtr& r) {
    for (const FieldDes* f : r->getStructDes()->fields) {
        if ((f->property & 0x2000) && f->dataType == qzservice::EKV_OBJECT) {
            return true;
        }
    }
    return false;
}

TEST(RecordRoundTrip, EveryTypeThroughEveryEncoding) {
    testsupport::registerAllRecordModules();
    qzservice::TypeManager* tm = qzservice::TypeManager::instance();
    ASSERT_GT(qzservice::kRecordTypeCount, 0u);
    for (size_t i = 0; i < qzservice::kRecordTypeCount; ++i) {
        int id = qzservice::kRecordTypeIds[i];
        SCOPED_TRACE(id);
        IDataPtr filled = tm->create(id);
        ASSERT_TRUE(filled);
        ASSERT_EQ(id, filled->getStructDes()->typeId);
        fill(filled);
        filled->setExtText("ext");
        // Decoding gives absent nested records a default one, so compare from a record
        // that has been through the decoder once.
        IDataPtr r = tm->parse(v1(filled));
        ASSERT_TRUE(r);
        if (!filled->getKey().empty() && !hasNestedKey(filled)) {
            EXPECT_EQ(filled->getKey(), r->getKey());
        }
        // Each pass fills one more level of absent nested records; stop once stable.
        for (int depth = 0; depth < 8; ++depth) {
            IDataPtr next = tm->parse(v1(r));
            ASSERT_TRUE(next);
            bool stable = v1(next).woCompare(v1(r)) == 0;
            r = next;
            if (stable) {
                break;
            }
        }
        EXPECT_EQ("ext", r->getExtText());
        const bson::BSONObj expect = v1(r);
        bson::BSONObj (*encoders[])(const IDataPtr&) = {&v1, &v2, &v3};
        for (auto enc : encoders) {
            bson::BSONObj doc = enc(r);
            IDataPtr back = tm->parse(doc);
            ASSERT_TRUE(back) << doc.toString();
            EXPECT_EQ(0, expect.woCompare(v1(back))) << doc.toString() << "\n"
                                                     << v1(back).toString();
            EXPECT_EQ(r->getKey(), back->getKey());
            EXPECT_EQ(r->getHashKey(7, false), back->getHashKey(7, false));
            EXPECT_EQ("ext", back->getExtText());
        }
        // A copy is equal in content and has the same key.
        IDataPtr c = r->copy();
        EXPECT_EQ(0, expect.woCompare(v1(c)));
        EXPECT_EQ(r->getKey(), c->getKey());
    }
}

// Encodings 2 and 3 always write the first field of a section; a null record pointer
// there is written as an empty document, which reads back as a new default record of the
// declared class. Finds such a field anywhere in an encoded record.
bool leadsWithNullPointer(const bson::BSONObj& doc) {
    if (doc.hasField("_t") || doc.hasField("_tID")) {
        bson::BSONElement first = doc["0"];
        if (first.type() == bson::Object && first.Obj().isEmpty()) {
            return true;
        }
    }
    for (bson::BSONObjIterator it(doc); it.more();) {
        bson::BSONElement e = it.next();
        if ((e.type() == bson::Object || e.type() == bson::Array) &&
            leadsWithNullPointer(e.Obj())) {
            return true;
        }
    }
    return false;
}

TEST(RecordRoundTrip, DefaultsSurviveTheEncodings) {
    testsupport::registerAllRecordModules();
    qzservice::TypeManager* tm = qzservice::TypeManager::instance();
    for (size_t i = 0; i < qzservice::kRecordTypeCount; ++i) {
        int id = qzservice::kRecordTypeIds[i];
        SCOPED_TRACE(id);
        IDataPtr r = tm->parse(v1(tm->create(id)));
        ASSERT_TRUE(r);
        const bson::BSONObj expect = v1(r);
        for (int encoding : {2, 3}) {
            SCOPED_TRACE(encoding);
            const bson::BSONObj encoded = encoding == 2 ? v2(r) : v3(r);
            IDataPtr back = tm->parse(encoded);
            ASSERT_TRUE(back);
            if (!leadsWithNullPointer(encoded)) {
                EXPECT_EQ(0, expect.woCompare(v1(back)));
                continue;
            }
            // The null pointer came back as a default record; from there on the record
            // must be stable.
            const bson::BSONObj once = v1(back);
            IDataPtr again = tm->parse(encoding == 2 ? v2(back) : v3(back));
            ASSERT_TRUE(again);
            EXPECT_EQ(0, once.woCompare(v1(again)));
        }
    }
}

TEST(RecordRoundTrip, ModuleRegistrationIsOnce) {
    testsupport::registerAllRecordModules();
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        EXPECT_EQ(0, qzservice::kRecordModules[i].regist());
    }
}

}  // namespace
