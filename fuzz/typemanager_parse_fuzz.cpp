// Feeds arbitrary bytes, once they form a valid BSON document, to the type registry
// with the test record types registered, in each reading mode.
#include <cstddef>
#include <cstdint>

#include "tests/qzservice/TestRecords.h"
// After the record headers: the validator relies on the library's assertion macros.
#include <mongo/bson/bson_validate.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        testrec::registerTestRecords();
        return true;
    }();
    (void)registered;
    if (size < 5 || !mongo::validateBSON(reinterpret_cast<const char*>(data), size).isOK()) {
        return 0;
    }
    bson::BSONObj doc(reinterpret_cast<const char*>(data));
    static testrec::CTestRecord base;
    try {
        qzservice::TypeManager::instance()->parse(doc, true, nullptr);
        qzservice::IDataPtr r = qzservice::TypeManager::instance()->parse(doc, false, &base);
        if (r) {
            // Whatever was read must write again in every encoding.
            r->toBson();
            bson::BSONObjBuilder b;
            r->appendElements(b);
            r->appendElements_v3(b, false, &base);
        }
    } catch (const bson::DBException& e) {
        // Only the library's user assertions for wrong element types may leave the decoder.
        if (e.getCode() != 10065 && e.getCode() != 13111) {
            __builtin_trap();
        }
    }
    return 0;
}
