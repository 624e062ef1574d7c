#include "utils/Codec.h"

#include <cmath>
#include <limits>

namespace utils {
namespace codec_detail {

bool toBool(const bson::BSONElement& e) {
    return e.type() == bson::Bool && e.boolean();
}

// Out-of-range and not-a-number doubles give the smallest value, as the hardware
// conversion of the peers does, but without relying on undefined behaviour.
int toInt(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return static_cast<int>(static_cast<unsigned long long>(e._numberLong()) &
                                    0xFFFFFFFFULL);
        case bson::NumberDouble: {
            double d = e._numberDouble();
            if (!(d > -2147483649.0 && d < 2147483648.0)) {
                return std::numeric_limits<int>::min();
            }
            return static_cast<int>(d);
        }
        default:
            return 0;
    }
}

long long toLongLong(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return e._numberLong();
        case bson::NumberDouble: {
            double d = e._numberDouble();
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
                return std::numeric_limits<long long>::min();
            }
            return static_cast<long long>(d);
        }
        default:
            return 0;
    }
}

double toDouble(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return static_cast<double>(e._numberLong());
        case bson::NumberDouble:
            return e._numberDouble();
        default:
            return 0.0;
    }
}

void readText(const bson::BSONElement& e, std::string& out) {
    if (e.type() != bson::String) {
        return;
    }
    int size = e.valuestrsize();
    out.assign(e.valuestr(), size > 0 ? static_cast<size_t>(size - 1) : 0);
}

void readObject(const bson::BSONElement& e, bson::BSONObj& out) {
    if (e.type() == bson::Object || e.type() == bson::Array) {
        out = e.embeddedObject().getOwned();
    }
}

namespace {

// The library's own accessor stops the process at a position of 1,000,000 or more.
const unsigned kMaxArrayPosition = 1000000;

bool parsePosition(const char* name, unsigned& out) {
    if (*name == '\0') {
        return false;
    }
    unsigned v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v >= kMaxArrayPosition) {
            return false;
        }
    }
    out = v;
    return true;
}

}  // namespace

bool arrayPositions(const bson::BSONElement& e, std::vector<bson::BSONElement>& out) {
    out.clear();
    if (e.type() != bson::Array) {
        return false;
    }
    bson::BSONObjIterator it(e.embeddedObject());
    unsigned expected = 0;
    while (it.more()) {
        bson::BSONElement item = it.next();
        unsigned pos;
        if (!parsePosition(item.fieldName(), pos)) {
            continue;
        }
        if (pos == expected && pos == out.size()) {
            // The usual case: names "0", "1", ... in order.
            out.push_back(item);
        } else {
            if (pos >= out.size()) {
                out.resize(pos + 1);
            }
            out[pos] = item;
        }
        expected = pos + 1;
    }
    return true;
}

void appendCompactLong(bson::BSONObjBuilder& b, const char* name, long long v) {
    if (fitsInt32(v)) {
        b.append(name, static_cast<int>(v));
    } else {
        b.append(name, v);
    }
}

void appendCompactLong(bson::BSONArrayBuilder& a, long long v) {
    if (fitsInt32(v)) {
        a.append(static_cast<int>(v));
    } else {
        a.append(v);
    }
}

}  // namespace codec_detail
}  // namespace utils

#include "utils/QZError.h"

namespace utils {

Codec<QZError>& Codec<QZError>::instance() {
    static Codec acodec;
    return acodec;
}

void Codec<QZError>::bsonValue(const bson::BSONElement& e, QZError& err, bool,
                               const QZError*) const {
    if (e.type() != bson::Object) {
        return;
    }
    bson::BSONObj doc = e.embeddedObject();
    if (doc.objsize() <= 5) {
        return;
    }
    bson::BSONElement id = doc.getField("ErrorID");
    if (id.eoo()) {
        // An error known only by its text.
        err.setErrorId(300000);
        err.setErrorMsg(doc.toString());
        return;
    }
    err.setErrorId(codec_detail::toInt(id));
    // The typed access raises the library's assertion 13111 for a missing or non-text message.
    err.setErrorMsg(doc.getField("ErrorMsg").String());
}

void Codec<QZError>::appendToBuilder(bson::BSONObjBuilder& b, const char* name,
                                     const QZError& err) const {
    bson::BSONObjBuilder sub(b.subobjStart(name));
    sub.append("ErrorID", err.errorID());
    sub.append("ErrorMsg", err.errorMsg());
    sub.done();
}

void Codec<QZError>::appendToArrayBuilder(bson::BSONArrayBuilder& a, const QZError& err) const {
    bson::BSONObjBuilder sub(a.subobjStart());
    sub.append("ErrorID", err.errorID());
    sub.append("ErrorMsg", err.errorMsg());
    sub.done();
}

Codec<boost::shared_ptr<QZError> >& Codec<boost::shared_ptr<QZError> >::instance() {
    static Codec acodec;
    return acodec;
}

void Codec<boost::shared_ptr<QZError> >::bsonValue(const bson::BSONElement& e, P& p, bool,
                                                   const P*) const {
    if (e.type() != bson::Object) {
        return;
    }
    p = boost::make_shared<QZError>();
    Codec<QZError>::instance().bsonValue(e, *p, true, nullptr);
}

void Codec<boost::shared_ptr<QZError> >::appendToBuilder(bson::BSONObjBuilder& b, const char* name,
                                                         const P& p) const {
    if (p) {
        Codec<QZError>::instance().appendToBuilder(b, name, *p);
    } else {
        b.append(name, bson::BSONObj());
    }
}

void Codec<boost::shared_ptr<QZError> >::appendToArrayBuilder(bson::BSONArrayBuilder& a,
                                                              const P& p) const {
    if (p) {
        Codec<QZError>::instance().appendToArrayBuilder(a, *p);
    } else {
        a.append(bson::BSONObj());
    }
}

}  // namespace utils
