#include "qzservice/FieldParse.h"

#include <cmath>
#include <cstring>

#include "qzservice/TypeManager.h"

namespace qzservice {

const char* StringIndexCache::instance() {
    static const char* block = [] {
        char* b = new char[400];
        for (int i = 0; i < 100; ++i) {
            std::snprintf(b + 4 * i, 4, "%d", i);
        }
        return b;
    }();
    return block;
}

namespace {

using parse_detail::member;
using parse_detail::sameType;

// Texts longer than this never compare equal, so long texts are always written.
const size_t kMaxComparedText = 300;

template <class T>
bool valueEqual(const T& a, const T& b) {
    return a == b;
}
template <>
bool valueEqual<double>(const double& a, const double& b) {
    return std::fabs(a - b) < 1e-10;
}
template <>
bool valueEqual<std::string>(const std::string& a, const std::string& b) {
    return a.size() == b.size() && a.size() <= kMaxComparedText &&
           std::memcmp(a.data(), b.data(), a.size()) == 0;
}
template <>
bool valueEqual<bson::BSONObj>(const bson::BSONObj& a, const bson::BSONObj& b) {
    return a.woCompare(b) == 0;
}

template <class T>
void readValue(const bson::BSONElement& e, T& m, int, bool) {
    utils::codec_detail::Scalar<T>::read(e, m);
}
template <>
void readValue<double>(const bson::BSONElement& e, double& m, int scale, bool scaled) {
    m = utils::codec_detail::toDouble(e);
    if (scaled && std::fabs(m) < 1e300 && scale > 0) {
        m /= scale;
    }
}

bool isDecimalScale(int scale) {
    return scale == 10 || scale == 100 || scale == 1000 || scale == 10000 || scale == 100000 ||
           scale == 1000000;
}

}  // namespace

void appendScaledDouble(bson::BSONObjBuilder& b, const char* name, double v, int scale) {
    if (std::fabs(v) >= 1e300) {
        b.append(name, v);
        return;
    }
    double s = v * scale;
    if (isDecimalScale(scale) && std::fabs(v) - 2147483647.0 / scale < -0.00001) {
        // Rounded, not truncated: 1.13 x 100 is 112.99999999999999 in binary.
        b.append(name, static_cast<int>(std::llround(s)));
    } else {
        b.append(name, s);
    }
}

template <class T>
ValueParse<T>* ValueParse<T>::instance() {
    static ValueParse* p = new ValueParse();
    return p;
}

template <class T>
void ValueParse<T>::parseField(void* record, const bson::BSONElement& e, const FieldDes& des,
                               const int& scale, const bool& scaled, const bool&,
                               const IData*) const {
    if (e.eoo()) {
        return;
    }
    readValue<T>(e, *reinterpret_cast<T*>(static_cast<char*>(record) + des.offset), scale, scaled);
}

template <class T>
void ValueParse<T>::appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                                       const FieldDes& des) const {
    if (!IData::s_bJsonEqualAppend && isFieldEqual(rec, cmp, des)) {
        return;
    }
    utils::codec_detail::Scalar<T>::write(b, des.memberName, member<T>(rec, des));
}

template <class T>
void ValueParse<T>::appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                                       const IData* cmp, const FieldDes& des, int index) const {
    if (!force && isFieldEqual(rec, cmp, des)) {
        return;
    }
    utils::codec_detail::Scalar<T>::write(b, IndexName(index).c_str(), member<T>(rec, des));
}

template <class T>
void ValueParse<T>::appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec,
                                       const bool& narrow, const int& scale, const bool& scaled,
                                       bool, const FieldDes& des, int index, const IData*) const {
    IndexName name(index);
    int small = 0;
    if (narrow && isFieldLessInvalid(rec, small, des)) {
        b.append(name.c_str(), small);
        return;
    }
    if (scaled) {
        if constexpr (std::is_same<T, double>::value) {
            appendScaledDouble(b, name.c_str(), member<T>(rec, des), scale);
        } else {
            b.append(name.c_str(), 0.0);
        }
        return;
    }
    utils::codec_detail::Scalar<T>::write3(b, name.c_str(), member<T>(rec, des));
}

template <class T>
bool ValueParse<T>::isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const {
    return sameType(a, b) && valueEqual<T>(member<T>(a, des), member<T>(b, des));
}

template <class T>
bool ValueParse<T>::isFieldLessInvalid(const IData* rec, int& out, const FieldDes& des) const {
    if constexpr (std::is_same<T, long long>::value) {
        long long v = member<T>(rec, des);
        if (utils::codec_detail::fitsInt32(v)) {
            out = static_cast<int>(v);
            return true;
        }
    } else {
        (void)rec;
        (void)out;
        (void)des;
    }
    return false;
}

template <class T>
void ValueParse<T>::assign(const IData* dst, const IData* src, const FieldDes& des) const {
    member<T>(dst, des) = member<T>(src, des);
}

template class ValueParse<bool>;
template class ValueParse<int>;
template class ValueParse<long long>;
template class ValueParse<double>;
template class ValueParse<std::string>;
template class ValueParse<bson::BSONObj>;

// ---------------------------------------------------------------- record pointers

void RecordPtrParse::parseField(void* record, const bson::BSONElement& e, const FieldDes& des,
                                const int&, const bool&, const bool& useBase,
                                const IData* base) const {
    if (e.type() != bson::Object) {
        return;
    }
    void* m = static_cast<char*>(record) + des.offset;
    const IData* br = (useBase && base) ? pointee(parse_detail::memberAddress(base, des)) : nullptr;
    bson::BSONObj doc = e.embeddedObject();
    IData* fresh = renew(m);
    if (fresh) {
        fresh->bsonValueFromObj(doc, br == nullptr, br);
    } else {
        store(m, TypeManager::instance()->parse(doc, br == nullptr, br));
    }
}

void RecordPtrParse::appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                                        const FieldDes& des) const {
    if (!IData::s_bJsonEqualAppend && isFieldEqual(rec, cmp, des)) {
        return;
    }
    utils::codec_detail::appendRecord(b, des.memberName,
                                      pointee(parse_detail::memberAddress(rec, des)), 1);
}

void RecordPtrParse::appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec,
                                        const bool& force, const IData* cmp, const FieldDes& des,
                                        int index) const {
    if (!force && isFieldEqual(rec, cmp, des)) {
        return;
    }
    utils::codec_detail::appendRecord(b, IndexName(index).c_str(),
                                      pointee(parse_detail::memberAddress(rec, des)), 2);
}

void RecordPtrParse::appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool&,
                                        const int&, const bool& scaled, bool withBase,
                                        const FieldDes& des, int index, const IData* base) const {
    IndexName name(index);
    if (scaled) {
        b.append(name.c_str(), 0.0);
        return;
    }
    const IData* br =
        (withBase && base) ? pointee(parse_detail::memberAddress(base, des)) : nullptr;
    utils::codec_detail::appendRecordV3(
        b, name.c_str(), pointee(parse_detail::memberAddress(rec, des)), br == nullptr, br);
}

bool RecordPtrParse::isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const {
    return sameType(a, b) && pointee(parse_detail::memberAddress(a, des)) ==
                                 pointee(parse_detail::memberAddress(b, des));
}

bool RecordPtrParse::isFieldLessInvalid(const IData*, int&, const FieldDes&) const {
    return false;
}

void RecordPtrParse::assign(const IData* dst, const IData* src, const FieldDes& des) const {
    share(parse_detail::memberAddress(dst, des), parse_detail::memberAddress(src, des));
}

// ---------------------------------------------------------------- embedded records

void EmbeddedParse::parseField(void* record, const bson::BSONElement& e, const FieldDes& des,
                               const int&, const bool&, const bool& useBase,
                               const IData* base) const {
    if (e.type() != bson::Object) {
        return;
    }
    IData* m = at(static_cast<char*>(record) + des.offset);
    const IData* br = (useBase && base) ? at(parse_detail::memberAddress(base, des)) : nullptr;
    m->bsonValueFromObj(e.embeddedObject(), br == nullptr, br);
}

void EmbeddedParse::appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData*,
                                       const FieldDes& des) const {
    // Written whatever the equality switch says.
    utils::codec_detail::appendRecord(b, des.memberName, at(parse_detail::memberAddress(rec, des)),
                                      1);
}

void EmbeddedParse::appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                                       const IData* cmp, const FieldDes& des, int index) const {
    if (!force && isFieldEqual(rec, cmp, des)) {
        return;
    }
    utils::codec_detail::appendRecord(b, IndexName(index).c_str(),
                                      at(parse_detail::memberAddress(rec, des)), 2);
}

void EmbeddedParse::appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool&,
                                       const int&, const bool& scaled, bool withBase,
                                       const FieldDes& des, int index, const IData* base) const {
    IndexName name(index);
    if (scaled) {
        b.append(name.c_str(), 0.0);
        return;
    }
    const IData* br = (withBase && base) ? at(parse_detail::memberAddress(base, des)) : nullptr;
    utils::codec_detail::appendRecordV3(b, name.c_str(), at(parse_detail::memberAddress(rec, des)),
                                        br == nullptr, br);
}

bool EmbeddedParse::isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const {
    return sameType(a, b) && at(parse_detail::memberAddress(a, des))
                                 ->isEqual(at(parse_detail::memberAddress(b, des)));
}

bool EmbeddedParse::isFieldLessInvalid(const IData*, int&, const FieldDes&) const {
    return false;
}

void EmbeddedParse::assign(const IData* dst, const IData* src, const FieldDes& des) const {
    IData* d = at(parse_detail::memberAddress(dst, des));
    const IData* s = at(parse_detail::memberAddress(src, des));
    if (d != s) {
        d->assign(s);
    }
}

}  // namespace qzservice
