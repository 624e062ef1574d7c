// The codecs of record values: the part of utils::Codec that needs the record base,
// compiled here beside it so that utils/ stays below qzservice/ (utils/Codec.h only
// declares these).
#include "utils/Codec.h"

#include "qzservice/IData.h"
#include "qzservice/TypeManager.h"

namespace utils {
namespace codec_detail {

namespace {

void writeRecord(bson::BSONObjBuilder& sub, const qzservice::IData* rec, int encoding) {
    if (!rec) {
        return;
    }
    if (encoding == 1) {
        rec->appendElements(sub);
    } else {
        rec->appendElements_v2(sub);
    }
}

}  // namespace

void appendRecord(bson::BSONObjBuilder& b, const char* name, const qzservice::IData* rec,
                  int encoding) {
    bson::BSONObjBuilder sub(b.subobjStart(name));
    writeRecord(sub, rec, encoding);
    sub.done();
}

void appendRecord(bson::BSONArrayBuilder& a, const qzservice::IData* rec, int encoding) {
    bson::BSONObjBuilder sub(a.subobjStart());
    writeRecord(sub, rec, encoding);
    sub.done();
}

void appendRecordV3(bson::BSONObjBuilder& b, const char* name, const qzservice::IData* rec,
                    bool full, const qzservice::IData* base) {
    bson::BSONObjBuilder sub(b.subobjStart(name));
    if (rec) {
        if (!full && base) {
            rec->appendElements_v3(sub, false, base);
        } else {
            rec->appendElements_v3(sub, true, nullptr);
        }
    }
    sub.done();
}

void appendRecordV3(bson::BSONArrayBuilder& a, const qzservice::IData* rec, bool full,
                    const qzservice::IData* base) {
    bson::BSONObjBuilder sub(a.subobjStart());
    if (rec) {
        if (base) {
            rec->appendElements_v3(sub, full, base);
        } else {
            rec->appendElements_v3(sub, true, nullptr);
        }
    }
    sub.done();
}

void readRecordInPlace(const bson::BSONElement& e, qzservice::IData& rec, bool full,
                       const qzservice::IData* base) {
    if (e.type() != bson::Object) {
        return;
    }
    rec.bsonValueFromObj(e.embeddedObject(), full, full ? nullptr : base);
}

void readRecordPtr(const bson::BSONElement& e, qzservice::IDataPtr& p, bool full,
                   const qzservice::IDataPtr* base) {
    // Raises the library's user assertion 10065 for anything but a document or array.
    bson::BSONObj doc = e.embeddedObjectUserCheck();
    const qzservice::IData* br = (!full && base && *base) ? base->get() : nullptr;
    p = qzservice::TypeManager::instance()->parse(doc, br == nullptr, br);
}

void readNewRecord(const bson::BSONObj& doc, qzservice::IData& rec, bool full,
                   const qzservice::IData* base) {
    rec.bsonValueFromObj(doc, full, base);
}

}  // namespace codec_detail
}  // namespace utils
