// Value codecs: the BSON form of one value of one type, in the three record
// encodings, and the lenient conversion of any BSON element back into a value.
//
// Every codec is a stateless object reached through `instance()`. The encoding-3
// operations take a flag `full` (the value stands alone) and a `base` (the value to
// write or read a difference against); only records react to them.
//
// Scalars, texts, objects and errors are compiled once in Codec.cpp, records beside the
// record base (qzservice/RecordCodec.cpp); the container templates loop over elements.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "utils/bson.h"

namespace qzservice {
class IData;
typedef boost::shared_ptr<IData> IDataPtr;
}  // namespace qzservice

namespace utils {

class QZError;

namespace codec_detail {

// The lenient conversions shared by codecs and field parsers.
bool toBool(const bson::BSONElement& e);
int toInt(const bson::BSONElement& e);
long long toLongLong(const bson::BSONElement& e);
double toDouble(const bson::BSONElement& e);
// Only a string element changes `out`.
void readText(const bson::BSONElement& e, std::string& out);
// Only a document or an array changes `out` (to an owned copy).
void readObject(const bson::BSONElement& e, bson::BSONObj& out);

// The elements of an array placed at the positions their names give; positions that
// no name gives are end markers (holes). Names that are not decimal numbers, and
// positions of 1,000,000 or more, are passed over. False when `e` is not an array.
bool arrayPositions(const bson::BSONElement& e, std::vector<bson::BSONElement>& out);

inline bool fitsInt32(long long v) {
    return v >= -2147483648LL && v <= 2147483647LL;
}
void appendCompactLong(bson::BSONObjBuilder& b, const char* name, long long v);
void appendCompactLong(bson::BSONArrayBuilder& a, long long v);

// Record values (defined where the record base is known).
void appendRecord(bson::BSONObjBuilder& b, const char* name, const qzservice::IData* rec,
                  int encoding);
void appendRecordV3(bson::BSONObjBuilder& b, const char* name, const qzservice::IData* rec,
                    bool full, const qzservice::IData* base);
void appendRecord(bson::BSONArrayBuilder& a, const qzservice::IData* rec, int encoding);
void appendRecordV3(bson::BSONArrayBuilder& a, const qzservice::IData* rec, bool full,
                    const qzservice::IData* base);
void readRecordInPlace(const bson::BSONElement& e, qzservice::IData& rec, bool full,
                       const qzservice::IData* base);
void readRecordPtr(const bson::BSONElement& e, qzservice::IDataPtr& p, bool full,
                   const qzservice::IDataPtr* base);
// Fills a freshly made record of a known class from a document element; the caller
// has already stored it in its target.
void readNewRecord(const bson::BSONObj& doc, qzservice::IData& rec, bool full,
                   const qzservice::IData* base);

template <class T>
struct IsRecord : std::is_base_of<qzservice::IData, T> {};

// True for values whose reading or writing depends on the previous value of a chain.
template <class T, class = void>
struct UsesBase : std::false_type {};

// True for values that refuse an absent element (a hole) instead of skipping it.
template <class T>
struct HoleRaises : std::false_type {};
template <>
struct HoleRaises<qzservice::IDataPtr> : std::true_type {};

template <class T>
struct IsUnorderedMap : std::false_type {};
template <class K, class V, class H, class P, class A>
struct IsUnorderedMap<boost::unordered_map<K, V, H, P, A> > : std::true_type {};

template <class T, class = void>
struct HasPlainReader : std::false_type {};
template <class T>
struct HasPlainReader<T, decltype(void(std::declval<T&>().bsonValueFromObj(
                             std::declval<bson::BSONObj>())))> : std::true_type {};

}  // namespace codec_detail

template <class T, class Enable = void>
class Codec;

// ---------------------------------------------------------------- scalars

namespace codec_detail {

template <class T>
struct Scalar;

template <>
struct Scalar<bool> {
    static void read(const bson::BSONElement& e, bool& out) { out = toBool(e); }
    static void write(bson::BSONObjBuilder& b, const char* n, bool v) { b.appendBool(n, v); }
    static void write(bson::BSONArrayBuilder& a, bool v) { a.appendBool(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, bool v) { b.appendBool(n, v); }
    static void write3(bson::BSONArrayBuilder& a, bool v) { a.appendBool(v); }
};
template <>
struct Scalar<int> {
    static void read(const bson::BSONElement& e, int& out) { out = toInt(e); }
    static void write(bson::BSONObjBuilder& b, const char* n, int v) { b.append(n, v); }
    static void write(bson::BSONArrayBuilder& a, int v) { a.append(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, int v) { b.append(n, v); }
    static void write3(bson::BSONArrayBuilder& a, int v) { a.append(v); }
};
template <>
struct Scalar<long long> {
    static void read(const bson::BSONElement& e, long long& out) { out = toLongLong(e); }
    static void write(bson::BSONObjBuilder& b, const char* n, long long v) { b.append(n, v); }
    static void write(bson::BSONArrayBuilder& a, long long v) { a.append(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, long long v) {
        appendCompactLong(b, n, v);
    }
    static void write3(bson::BSONArrayBuilder& a, long long v) { appendCompactLong(a, v); }
};
template <>
struct Scalar<unsigned long long> {
    static void read(const bson::BSONElement& e, unsigned long long& out) {
        out = static_cast<unsigned long long>(toLongLong(e));
    }
    static void write(bson::BSONObjBuilder& b, const char* n, unsigned long long v) {
        b.append(n, static_cast<long long>(v));
    }
    static void write(bson::BSONArrayBuilder& a, unsigned long long v) {
        a.append(static_cast<long long>(v));
    }
    static void write3(bson::BSONObjBuilder& b, const char* n, unsigned long long v) {
        write(b, n, v);
    }
    static void write3(bson::BSONArrayBuilder& a, unsigned long long v) { write(a, v); }
};
template <>
struct Scalar<double> {
    static void read(const bson::BSONElement& e, double& out) { out = toDouble(e); }
    static void write(bson::BSONObjBuilder& b, const char* n, double v) { b.append(n, v); }
    static void write(bson::BSONArrayBuilder& a, double v) { a.append(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, double v) { b.append(n, v); }
    static void write3(bson::BSONArrayBuilder& a, double v) { a.append(v); }
};
template <>
struct Scalar<std::string> {
    static void read(const bson::BSONElement& e, std::string& out) { readText(e, out); }
    static void write(bson::BSONObjBuilder& b, const char* n, const std::string& v) {
        b.append(n, v);
    }
    static void write(bson::BSONArrayBuilder& a, const std::string& v) { a.append(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, const std::string& v) {
        b.append(n, v);
    }
    static void write3(bson::BSONArrayBuilder& a, const std::string& v) { a.append(v); }
};
template <>
struct Scalar<bson::BSONObj> {
    static void read(const bson::BSONElement& e, bson::BSONObj& out) { readObject(e, out); }
    // An array held in an object goes out as a document.
    static void write(bson::BSONObjBuilder& b, const char* n, const bson::BSONObj& v) {
        b.append(n, v);
    }
    static void write(bson::BSONArrayBuilder& a, const bson::BSONObj& v) { a.append(v); }
    static void write3(bson::BSONObjBuilder& b, const char* n, const bson::BSONObj& v) {
        b.append(n, v);
    }
    static void write3(bson::BSONArrayBuilder& a, const bson::BSONObj& v) { a.append(v); }
};

template <class T>
struct IsScalar
    : std::integral_constant<
          bool, std::is_same<T, bool>::value || std::is_same<T, int>::value ||
                    std::is_same<T, long long>::value ||
                    std::is_same<T, unsigned long long>::value || std::is_same<T, double>::value ||
                    std::is_same<T, std::string>::value || std::is_same<T, bson::BSONObj>::value> {
};

}  // namespace codec_detail

template <class T>
class Codec<T, typename std::enable_if<codec_detail::IsScalar<T>::value>::type> {
    typedef codec_detail::Scalar<T> S;

  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, T& out, bool = true, const T* = nullptr) const {
        S::read(e, out);
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const T& v) const {
        S::write(b, name, v);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const T& v) const {
        S::write(b, name, v);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const T& v, bool = true,
                           const T* = nullptr) const {
        S::write3(b, name, v);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const T& v) const { S::write(a, v); }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const T& v) const { S::write(a, v); }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const T& v, bool, const T&) const {
        S::write3(a, v);
    }
};

// Enumerations travel as int32 and read with the int conversion.
template <class E>
class Codec<E, typename std::enable_if<std::is_enum<E>::value>::type> {
  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, E& out, bool = true, const E* = nullptr) const {
        out = static_cast<E>(codec_detail::toInt(e));
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const E& v) const {
        b.append(name, static_cast<int>(v));
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const E& v) const {
        appendToBuilder(b, name, v);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const E& v, bool = true,
                           const E* = nullptr) const {
        appendToBuilder(b, name, v);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const E& v) const {
        a.append(static_cast<int>(v));
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const E& v) const {
        appendToArrayBuilder(a, v);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const E& v, bool, const E&) const {
        appendToArrayBuilder(a, v);
    }
};

// ---------------------------------------------------------------- records

// A record by reference (also every concrete record class held by value).
template <class D>
class Codec<D, typename std::enable_if<codec_detail::IsRecord<D>::value>::type> {
  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, D& rec, bool full, const D* base) const {
        codec_detail::readRecordInPlace(e, rec, full, base);
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const D& rec) const {
        codec_detail::appendRecord(b, name, &rec, 1);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const D& rec) const {
        codec_detail::appendRecord(b, name, &rec, 2);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const D& rec, bool full,
                           const D* base) const {
        codec_detail::appendRecordV3(b, name, &rec, full, base);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const D& rec) const {
        codec_detail::appendRecord(a, &rec, 1);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const D& rec) const {
        codec_detail::appendRecord(a, &rec, 2);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const D& rec, bool full,
                                const D& base) const {
        codec_detail::appendRecordV3(a, &rec, full, &base);
    }
};

namespace codec_detail {
template <class D>
struct UsesBase<D, typename std::enable_if<IsRecord<D>::value>::type> : std::true_type {};
}  // namespace codec_detail

// A record through a shared pointer, of any class (the type comes from the document)
// or of one concrete class D (a new D is read from the document).
template <class D>
class Codec<boost::shared_ptr<D>, typename std::enable_if<codec_detail::IsRecord<D>::value>::type> {
    typedef boost::shared_ptr<D> P;

  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, P& out, bool full, const P* base) const {
        read(e, out, full, base);
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const P& p) const {
        codec_detail::appendRecord(b, name, p.get(), 1);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const P& p) const {
        codec_detail::appendRecord(b, name, p.get(), 2);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const P& p, bool full,
                           const P* base) const {
        const qzservice::IData* br = base ? base->get() : nullptr;
        codec_detail::appendRecordV3(b, name, p.get(), full || !br, br);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const P& p) const {
        codec_detail::appendRecord(a, p.get(), 1);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const P& p) const {
        codec_detail::appendRecord(a, p.get(), 2);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const P& p, bool full,
                                const P& base) const {
        codec_detail::appendRecordV3(a, p.get(), base ? full : true, base.get());
    }

  private:
    static void read(const bson::BSONElement& e, qzservice::IDataPtr& out, bool full,
                     const qzservice::IDataPtr* base) {
        codec_detail::readRecordPtr(e, out, full, base);
    }
    template <class X>
    static void read(const bson::BSONElement& e, boost::shared_ptr<X>& out, bool full,
                     const boost::shared_ptr<X>* base) {
        if (e.type() != bson::Object) {
            return;
        }
        const qzservice::IData* br = (!full && base && *base) ? base->get() : nullptr;
        out = boost::make_shared<X>();
        codec_detail::readNewRecord(e.embeddedObject(), *out, br == nullptr, br);
    }
};

namespace codec_detail {
template <class D>
struct UsesBase<boost::shared_ptr<D>, void> : IsRecord<D> {};
}  // namespace codec_detail

// Plain records outside the registry (they read themselves from a document); read only.
template <class T>
class Codec<boost::shared_ptr<T>,
            typename std::enable_if<!codec_detail::IsRecord<T>::value &&
                                    codec_detail::HasPlainReader<T>::value>::type> {
  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, boost::shared_ptr<T>& out, bool = true,
                   const boost::shared_ptr<T>* = nullptr) const {
        if (e.type() != bson::Object) {
            return;
        }
        out = boost::make_shared<T>();
        out->bsonValueFromObj(e.embeddedObject());
    }
};

// ---------------------------------------------------------------- error values

template <>
class Codec<QZError> {
  public:
    static Codec& instance();
    void bsonValue(const bson::BSONElement& e, QZError& err, bool full = true,
                   const QZError* base = nullptr) const;
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const QZError& err) const;
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const QZError& err) const {
        appendToBuilder(b, name, err);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const QZError& err,
                           bool = true, const QZError* = nullptr) const {
        appendToBuilder(b, name, err);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const QZError& err) const;
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const QZError& err) const {
        appendToArrayBuilder(a, err);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const QZError& err, bool,
                                const QZError&) const {
        appendToArrayBuilder(a, err);
    }
};

template <>
class Codec<boost::shared_ptr<QZError> > {
    typedef boost::shared_ptr<QZError> P;

  public:
    static Codec& instance();
    void bsonValue(const bson::BSONElement& e, P& p, bool full = true,
                   const P* base = nullptr) const;
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const P& p) const;
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const P& p) const {
        appendToBuilder(b, name, p);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const P& p, bool = true,
                           const P* = nullptr) const {
        appendToBuilder(b, name, p);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& a, const P& p) const;
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& a, const P& p) const {
        appendToArrayBuilder(a, p);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& a, const P& p, bool, const P&) const {
        appendToArrayBuilder(a, p);
    }
};

// ---------------------------------------------------------------- sequences

template <class E, class A>
class Codec<std::vector<E, A> > {
    typedef std::vector<E, A> V;

  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, V& out, bool = true, const V* = nullptr) const {
        std::vector<bson::BSONElement> elems;
        if (!codec_detail::arrayPositions(e, elems)) {
            return;
        }
        out.resize(elems.size());
        const Codec<E>& c = Codec<E>::instance();
        for (size_t i = 0; i < elems.size(); ++i) {
            if (elems[i].eoo() && !codec_detail::HoleRaises<E>::value) {
                continue;
            }
            c.bsonValue(elems[i], out[i], i == 0, i == 0 ? nullptr : &out[i - 1]);
        }
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const V& v) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 1);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const V& v) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 2);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const V& v, bool = true,
                           const V* = nullptr) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 3);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& outer, const V& v) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 1);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& outer, const V& v) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 2);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& outer, const V& v, bool, const V&) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 3);
    }

  private:
    static void fill(bson::BSONArrayBuilder& a, const V& v, int encoding) {
        const Codec<E>& c = Codec<E>::instance();
        for (size_t i = 0; i < v.size(); ++i) {
            if (encoding == 1) {
                c.appendToArrayBuilder(a, v[i]);
            } else if (encoding == 2) {
                c.appendToArrayBuilderV2(a, v[i]);
            } else {
                // Each member after the first is written against the one before it.
                c.appendToArrayBuilderV3(a, v[i], i == 0, v[i == 0 ? 0 : i - 1]);
            }
        }
    }
};

template <class E, class C, class A>
class Codec<std::set<E, C, A> > {
    typedef std::set<E, C, A> S;

  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, S& out, bool = true, const S* = nullptr) const {
        out.clear();
        std::vector<bson::BSONElement> elems;
        if (!codec_detail::arrayPositions(e, elems)) {
            return;
        }
        const Codec<E>& c = Codec<E>::instance();
        for (size_t i = 0; i < elems.size(); ++i) {
            if (elems[i].eoo() && !std::is_same<E, std::string>::value) {
                continue;
            }
            E item{};
            c.bsonValue(elems[i], item, true, nullptr);
            out.insert(item);
        }
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const S& v) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const S& v) const {
        appendToBuilder(b, name, v);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const S& v, bool = true,
                           const S* = nullptr) const {
        appendToBuilder(b, name, v);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& outer, const S& v) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& outer, const S& v) const {
        appendToArrayBuilder(outer, v);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& outer, const S& v, bool, const S&) const {
        appendToArrayBuilder(outer, v);
    }

  private:
    static void fill(bson::BSONArrayBuilder& a, const S& v) {
        const Codec<E>& c = Codec<E>::instance();
        for (const E& item : v) {
            c.appendToArrayBuilder(a, item);
        }
    }
};

template <class F, class S>
class Codec<std::pair<F, S> > {
    typedef std::pair<F, S> P;

  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, P& out, bool = true, const P* = nullptr) const {
        std::vector<bson::BSONElement> elems;
        if (!codec_detail::arrayPositions(e, elems) || elems.size() != 2) {
            return;
        }
        Codec<F>::instance().bsonValue(elems[0], out.first, true, nullptr);
        Codec<S>::instance().bsonValue(elems[1], out.second, true, nullptr);
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const P& v) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 1);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const P& v) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 2);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const P& v, bool = true,
                           const P* = nullptr) const {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        fill(a, v, 3);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& outer, const P& v) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 1);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& outer, const P& v) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 2);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& outer, const P& v, bool, const P&) const {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        fill(a, v, 3);
    }

  private:
    static void fill(bson::BSONArrayBuilder& a, const P& v, int encoding) {
        const Codec<F>& cf = Codec<F>::instance();
        const Codec<S>& cs = Codec<S>::instance();
        if (encoding == 1) {
            cf.appendToArrayBuilder(a, v.first);
            cs.appendToArrayBuilder(a, v.second);
        } else if (encoding == 2) {
            cf.appendToArrayBuilderV2(a, v.first);
            cs.appendToArrayBuilderV2(a, v.second);
        } else {
            cf.appendToArrayBuilderV3(a, v.first, true, v.first);
            cs.appendToArrayBuilderV3(a, v.second, true, v.second);
        }
    }
};

// ---------------------------------------------------------------- maps

namespace codec_detail {

// Every map travels as one array of alternating keys and values, whatever its
// encoding; only records inside it chain from one entry to the next in encoding 3.
template <class M>
class MapCodec {
    typedef typename M::key_type K;
    typedef typename M::mapped_type V;

  public:
    void bsonValue(const bson::BSONElement& e, M& out, bool = true, const M* = nullptr) const {
        std::vector<bson::BSONElement> elems;
        if (!arrayPositions(e, elems)) {
            return;
        }
        const Codec<K>& ck = Codec<K>::instance();
        const Codec<V>& cv = Codec<V>::instance();
        K key{};
        K prevKey{};
        V prevValue{};
        for (size_t i = 0; i + 1 < elems.size(); i += 2) {
            const bson::BSONElement& ke = elems[i];
            if (!ke.eoo() || HoleRaises<K>::value) {
                if (UsesBase<K>::value && i > 0) {
                    ck.bsonValue(ke, key, false, &prevKey);
                } else {
                    ck.bsonValue(ke, key, true, nullptr);
                }
                if (UsesBase<K>::value) {
                    prevKey = key;
                }
            }
            const bson::BSONElement& ve = elems[i + 1];
            V value{};
            if (!ve.eoo() || HoleRaises<V>::value) {
                if (UsesBase<V>::value && i > 0) {
                    cv.bsonValue(ve, value, false, &prevValue);
                } else {
                    cv.bsonValue(ve, value, true, nullptr);
                }
            }
            if (UsesBase<V>::value) {
                prevValue = value;
            }
            out.insert(std::make_pair(key, std::move(value)));
        }
    }
    void write(bson::BSONArrayBuilder& a, const M& m, int encoding) const {
        const Codec<K>& ck = Codec<K>::instance();
        const Codec<V>& cv = Codec<V>::instance();
        const typename M::value_type* prev = nullptr;
        for (const typename M::value_type& kv : m) {
            if (encoding == 1) {
                ck.appendToArrayBuilder(a, kv.first);
                cv.appendToArrayBuilder(a, kv.second);
            } else if (encoding == 2) {
                ck.appendToArrayBuilderV2(a, kv.first);
                cv.appendToArrayBuilderV2(a, kv.second);
            } else {
                const typename M::value_type& base = prev ? *prev : kv;
                ck.appendToArrayBuilderV3(a, kv.first, prev == nullptr, base.first);
                cv.appendToArrayBuilderV3(a, kv.second, prev == nullptr, base.second);
            }
            prev = &kv;
        }
    }
};

}  // namespace codec_detail

template <class M>
class MapCodecFront {
  public:
    static MapCodecFront& instance() {
        static MapCodecFront acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, M& out, bool full = true,
                   const M* base = nullptr) const {
        codec_detail::MapCodec<M>().bsonValue(e, out, full, base);
    }
    void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const M& m) const {
        named(b, name, m, 1);
    }
    void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const M& m) const {
        named(b, name, m, 2);
    }
    void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const M& m, bool = true,
                           const M* = nullptr) const {
        named(b, name, m, 3);
    }
    void appendToArrayBuilder(bson::BSONArrayBuilder& outer, const M& m) const {
        nested(outer, m, 1);
    }
    void appendToArrayBuilderV2(bson::BSONArrayBuilder& outer, const M& m) const {
        nested(outer, m, 2);
    }
    void appendToArrayBuilderV3(bson::BSONArrayBuilder& outer, const M& m, bool, const M&) const {
        nested(outer, m, 3);
    }

  private:
    static void named(bson::BSONObjBuilder& b, const char* name, const M& m, int encoding) {
        bson::BSONArrayBuilder a(b.subarrayStart(name));
        codec_detail::MapCodec<M>().write(a, m, encoding);
    }
    static void nested(bson::BSONArrayBuilder& outer, const M& m, int encoding) {
        bson::BSONArrayBuilder a(outer.subarrayStart());
        codec_detail::MapCodec<M>().write(a, m, encoding);
    }
};

template <class K, class V, class C, class A>
class Codec<std::map<K, V, C, A> > : public MapCodecFront<std::map<K, V, C, A> > {
  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
};

template <class K, class V, class H, class P, class A>
class Codec<boost::unordered_map<K, V, H, P, A> >
    : public MapCodecFront<boost::unordered_map<K, V, H, P, A> > {
  public:
    static Codec& instance() {
        static Codec acodec;
        return acodec;
    }
};

// ---------------------------------------------------------------- reading entry

// A reading entry of value type A for a member declared as B: an absent element
// leaves the value unchanged. Enumerations read as int; typed record pointers read
// a new record of the declared class.
template <class A, class B = A>
class Codec2 {
  public:
    static Codec2& instance() {
        static Codec2 acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, A& out, bool full = true, A* base = nullptr) const {
        if (e.eoo()) {
            return;
        }
        Codec<A>::instance().bsonValue(e, out, full, full ? nullptr : base);
    }
};

// The untyped record pointer refuses an absent element as it refuses any non-document.
template <>
class Codec2<qzservice::IDataPtr, qzservice::IDataPtr> {
  public:
    static Codec2& instance() {
        static Codec2 acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, qzservice::IDataPtr& out, bool full = true,
                   qzservice::IDataPtr* base = nullptr) const {
        codec_detail::readRecordPtr(e, out, full, base);
    }
};

template <class D>
class Codec2<qzservice::IDataPtr, boost::shared_ptr<D> > {
  public:
    static Codec2& instance() {
        static Codec2 acodec;
        return acodec;
    }
    void bsonValue(const bson::BSONElement& e, qzservice::IDataPtr& out, bool full = true,
                   qzservice::IDataPtr* base = nullptr) const {
        if (e.type() != bson::Object) {
            return;
        }
        const qzservice::IData* br = (!full && base && *base) ? base->get() : nullptr;
        boost::shared_ptr<D> rec = boost::make_shared<D>();
        out = rec;
        codec_detail::readNewRecord(e.embeddedObject(), *rec, br == nullptr, br);
    }
};

// ---------------------------------------------------------------- free functions

template <class T>
bool safeParseBson(const bson::BSONObj& doc, const char* path, T& out) {
    bson::BSONElement e = doc.getFieldDotted(path);
    if (e.eoo()) {
        return false;
    }
    Codec<T>::instance().bsonValue(e, out, true, nullptr);
    return true;
}

// A record named by its base class is read into a record pointer.
template <class T>
typename std::enable_if<std::is_same<T, qzservice::IData>::value, bool>::type safeParseBson(
    const bson::BSONObj& doc, const char* path, qzservice::IDataPtr& out) {
    return safeParseBson<qzservice::IDataPtr>(doc, path, out);
}

template <class T>
void bsonValue(const bson::BSONElement& e, T& out, bool full = true, const T* base = nullptr) {
    if (e.eoo()) {
        return;
    }
    Codec<T>::instance().bsonValue(e, out, full, base);
}

template <class T>
void appendToBuilder(bson::BSONObjBuilder& b, const char* name, const T& v) {
    Codec<T>::instance().appendToBuilder(b, name, v);
}

template <class T>
void appendToBuilderV2(bson::BSONObjBuilder& b, const char* name, const T& v) {
    Codec<T>::instance().appendToBuilderV2(b, name, v);
}

template <class T>
void appendToBuilderV3(bson::BSONObjBuilder& b, const char* name, const T& v, bool full,
                       const T* base) {
    Codec<T>::instance().appendToBuilderV3(b, name, v, full, base);
}

}  // namespace utils
