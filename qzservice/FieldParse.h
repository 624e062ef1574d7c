// Field parsers: one stateless object per member type that moves that member of any
// record between the record and BSON, compares it and copies it. The record-level
// encodings walk a type's descriptors and call the parser of each field.
//
// Scalars, texts, objects and records are compiled once in FieldParse.cpp. Containers
// get one small template instance per container type; a record class costs at most a
// three-function subclass when it is held by pointer or by value.
#pragma once

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "qzservice/DataDesc.h"
#include "qzservice/IData.h"
#include "utils/Codec.h"

namespace qzservice {

class IFieldParse {
  public:
    virtual void parseField(void* record, const bson::BSONElement& e, const FieldDes& des,
                            const int& scale, const bool& scaled, const bool& useBase,
                            const IData* base) const = 0;
    virtual void appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                                    const FieldDes& des) const = 0;
    virtual void appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                                    const IData* cmp, const FieldDes& des, int index) const = 0;
    virtual void appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool& narrow,
                                    const int& scale, const bool& scaled, bool withBase,
                                    const FieldDes& des, int index, const IData* base) const = 0;
    virtual bool isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const = 0;
    virtual bool isFieldLessInvalid(const IData* rec, int& out, const FieldDes& des) const = 0;
    virtual void assign(const IData* dst, const IData* src, const FieldDes& des) const = 0;

  protected:
    // Parsers live for the whole process and are never deleted through this interface.
    ~IFieldParse() = default;
};

// The element names "0" .. "99" of encodings 2 and 3: slot i (4 bytes) holds the
// decimal text of i.
class StringIndexCache {
  public:
    static const char* instance();
};

// The element name of section index `index`. Indexes past 99 have no ready text and
// are formatted into the object's own buffer, so a reader still finds them.
class IndexName {
  public:
    explicit IndexName(int index) {
        if (index >= 0 && index < 100) {
            m_text = StringIndexCache::instance() + 4 * index;
        } else {
            std::snprintf(m_buf, sizeof(m_buf), "%d", index);
            m_text = m_buf;
        }
    }
    const char* c_str() const { return m_text; }

  private:
    const char* m_text;
    char m_buf[12];
};

namespace parse_detail {

inline char* memberAddress(const IData* rec, const FieldDes& des) {
    return reinterpret_cast<char*>(const_cast<IData*>(rec)) + des.offset;
}
template <class S>
S& member(const IData* rec, const FieldDes& des) {
    return *reinterpret_cast<S*>(memberAddress(rec, des));
}
inline bool sameType(const IData* a, const IData* b) {
    return a && b && a->getStructDes()->typeId == b->getStructDes()->typeId;
}

template <class T>
struct IsEmptyComparable {
    template <class U>
    static auto test(int) -> decltype(std::declval<const U&>().empty(), std::true_type());
    template <class U>
    static std::false_type test(...);
    static const bool value = decltype(test<T>(0))::value;
};

}  // namespace parse_detail

// Members of the scalar, text and object kinds; instantiated in FieldParse.cpp only.
template <class T>
class ValueParse : public IFieldParse {
  public:
    static ValueParse* instance();
    void parseField(void* record, const bson::BSONElement& e, const FieldDes& des, const int& scale,
                    const bool& scaled, const bool& useBase, const IData* base) const override;
    void appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                            const FieldDes& des) const override;
    void appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                            const IData* cmp, const FieldDes& des, int index) const override;
    void appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool& narrow,
                            const int& scale, const bool& scaled, bool withBase,
                            const FieldDes& des, int index, const IData* base) const override;
    bool isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const override;
    bool isFieldLessInvalid(const IData* rec, int& out, const FieldDes& des) const override;
    void assign(const IData* dst, const IData* src, const FieldDes& des) const override;
};

extern template class ValueParse<bool>;
extern template class ValueParse<int>;
extern template class ValueParse<long long>;
extern template class ValueParse<double>;
extern template class ValueParse<std::string>;
extern template class ValueParse<bson::BSONObj>;

// Writes the compact encoding-3 form of a double: an int32 of value x scale when it
// fits, else the scaled double; unset values (1e300 and up) as they are.
void appendScaledDouble(bson::BSONObjBuilder& b, const char* name, double v, int scale);

// A record held through a shared pointer. Subclasses say how the member is stored and
// which class a document makes.
class RecordPtrParse : public IFieldParse {
  public:
    void parseField(void* record, const bson::BSONElement& e, const FieldDes& des, const int& scale,
                    const bool& scaled, const bool& useBase, const IData* base) const override;
    void appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                            const FieldDes& des) const override;
    void appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                            const IData* cmp, const FieldDes& des, int index) const override;
    void appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool& narrow,
                            const int& scale, const bool& scaled, bool withBase,
                            const FieldDes& des, int index, const IData* base) const override;
    bool isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const override;
    bool isFieldLessInvalid(const IData* rec, int& out, const FieldDes& des) const override;
    void assign(const IData* dst, const IData* src, const FieldDes& des) const override;

  protected:
    ~RecordPtrParse() = default;
    virtual IData* pointee(const void* m) const = 0;
    // Stores a new default record of the declared class; null when the declared class
    // is the abstract base (the document's type element decides then).
    virtual IData* renew(void* m) const = 0;
    virtual void store(void* m, const IDataPtr& p) const = 0;
    virtual void share(void* dst, const void* src) const = 0;
};

template <class S, class D>
class RecordPtrParseT final : public RecordPtrParse {
    typedef typename S::element_type X;

  public:
    static RecordPtrParseT* instance() {
        static RecordPtrParseT* p = new RecordPtrParseT();
        return p;
    }

  protected:
    IData* pointee(const void* m) const override { return static_cast<const S*>(m)->get(); }
    IData* renew(void* m) const override { return renewImpl(m, std::is_abstract<D>()); }
    void store(void* m, const IDataPtr& p) const override {
        *static_cast<S*>(m) = boost::dynamic_pointer_cast<X>(p);
    }
    void share(void* dst, const void* src) const override {
        *static_cast<S*>(dst) = *static_cast<const S*>(src);
    }

  private:
    static IData* renewImpl(void*, std::true_type) { return nullptr; }
    static IData* renewImpl(void* m, std::false_type) {
        boost::shared_ptr<D> rec = boost::make_shared<D>();
        *static_cast<S*>(m) = rec;
        return rec.get();
    }
};

// A record embedded by value.
class EmbeddedParse : public IFieldParse {
  public:
    void parseField(void* record, const bson::BSONElement& e, const FieldDes& des, const int& scale,
                    const bool& scaled, const bool& useBase, const IData* base) const override;
    void appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                            const FieldDes& des) const override;
    void appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                            const IData* cmp, const FieldDes& des, int index) const override;
    void appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool& narrow,
                            const int& scale, const bool& scaled, bool withBase,
                            const FieldDes& des, int index, const IData* base) const override;
    bool isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const override;
    bool isFieldLessInvalid(const IData* rec, int& out, const FieldDes& des) const override;
    void assign(const IData* dst, const IData* src, const FieldDes& des) const override;

  protected:
    ~EmbeddedParse() = default;
    virtual IData* at(void* m) const = 0;
};

template <class D>
class EmbeddedParseT final : public EmbeddedParse {
  public:
    static EmbeddedParseT* instance() {
        static EmbeddedParseT* p = new EmbeddedParseT();
        return p;
    }

  protected:
    IData* at(void* m) const override { return static_cast<D*>(m); }
};

// Sequences, sets, pairs and maps: always read and written whole through their codec.
template <class S>
class ContainerParse final : public IFieldParse {
    typedef utils::Codec<S> C;

  public:
    static ContainerParse* instance() {
        static ContainerParse* p = new ContainerParse();
        return p;
    }
    void parseField(void* record, const bson::BSONElement& e, const FieldDes& des, const int&,
                    const bool&, const bool& useBase, const IData* base) const override {
        if (e.eoo()) {
            return;
        }
        S& m = *reinterpret_cast<S*>(static_cast<char*>(record) + des.offset);
        const S* b = (useBase && base) ? &parse_detail::member<S>(base, des) : nullptr;
        C::instance().bsonValue(e, m, b == nullptr, b);
    }
    void appendToBuilder_v1(bson::BSONObjBuilder& b, const IData* rec, const IData* cmp,
                            const FieldDes& des) const override {
        if (!IData::s_bJsonEqualAppend && isFieldEqual(rec, cmp, des)) {
            return;
        }
        C::instance().appendToBuilder(b, des.memberName, parse_detail::member<S>(rec, des));
    }
    void appendToBuilder_v2(bson::BSONObjBuilder& b, const IData* rec, const bool& force,
                            const IData* cmp, const FieldDes& des, int index) const override {
        if (!force && isFieldEqual(rec, cmp, des)) {
            return;
        }
        C::instance().appendToBuilderV2(b, IndexName(index).c_str(),
                                        parse_detail::member<S>(rec, des));
    }
    void appendToBuilder_v3(bson::BSONObjBuilder& b, const IData* rec, const bool&, const int&,
                            const bool& scaled, bool withBase, const FieldDes& des, int index,
                            const IData* base) const override {
        IndexName name(index);
        if (scaled) {
            b.append(name.c_str(), 0.0);
            return;
        }
        const S* bm = (withBase && base) ? &parse_detail::member<S>(base, des) : nullptr;
        C::instance().appendToBuilderV3(b, name.c_str(), parse_detail::member<S>(rec, des),
                                        bm == nullptr, bm);
    }
    bool isFieldEqual(const IData* a, const IData* b, const FieldDes& des) const override {
        if (!parse_detail::sameType(a, b)) {
            return false;
        }
        return equal(parse_detail::member<S>(a, des), parse_detail::member<S>(b, des));
    }
    bool isFieldLessInvalid(const IData*, int&, const FieldDes&) const override { return false; }
    void assign(const IData* dst, const IData* src, const FieldDes& des) const override {
        if (dst != src) {
            parse_detail::member<S>(dst, des) = parse_detail::member<S>(src, des);
        }
    }

  private:
    // Ordered containers count as equal only when both are empty (contents are not
    // compared); unordered maps compare their entries; pairs their members.
    template <class U>
    static bool equal(const U& a, const U& b) {
        if constexpr (utils::codec_detail::IsUnorderedMap<U>::value) {
            return a == b;
        } else if constexpr (parse_detail::IsEmptyComparable<U>::value) {
            return a.empty() && b.empty();
        } else {
            return a == b;
        }
    }
};

namespace parse_detail {

template <class S, class D, class = void>
struct Select {
    // Containers.
    typedef ContainerParse<S> type;
};
template <class T>
struct Select<T, T, typename std::enable_if<utils::codec_detail::IsScalar<T>::value>::type> {
    typedef ValueParse<T> type;
};
// An enumeration held as int, or as itself (4 bytes, read and written as int).
template <class E>
struct Select<int, E, typename std::enable_if<std::is_enum<E>::value>::type> {
    typedef ValueParse<int> type;
};
template <class E>
struct Select<E, E, typename std::enable_if<std::is_enum<E>::value>::type> {
    static_assert(sizeof(E) == sizeof(int), "enumerations are stored in 32 bits");
    typedef ValueParse<int> type;
};
template <class X, class D>
struct Select<boost::shared_ptr<X>, boost::shared_ptr<D>,
              typename std::enable_if<utils::codec_detail::IsRecord<X>::value>::type> {
    typedef RecordPtrParseT<boost::shared_ptr<X>, D> type;
};
template <class D>
struct Select<IData, D, typename std::enable_if<!std::is_same<D, IData>::value>::type> {
    typedef EmbeddedParseT<D> type;
};

}  // namespace parse_detail

// The parser of a member held as S and declared as D.
template <class S, class D = S>
class CFieldParse {
  public:
    static IFieldParse* instance() { return parse_detail::Select<S, D>::type::instance(); }
};

// Asked for by the registrations before each field; holds nothing.
template <class S, class D = S>
class ParseFactory {
  public:
    static ParseFactory* instance() {
        static ParseFactory* p = new ParseFactory();
        return p;
    }
};

}  // namespace qzservice
