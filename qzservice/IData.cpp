#include "qzservice/IData.h"

#include <cfloat>
#include <climits>
#include <cstring>

#include "qzservice/FieldParse.h"
#include "qzservice/TypeManager.h"
#include "utils/Codec.h"

namespace qzservice {

const std::string KEY_SPLITTER = "____";
bool IData::s_bJsonEqualAppend = true;

namespace {

typedef boost::lock_guard<boost::recursive_mutex> Guard;

const char* const kExtName = "999999";

// Records nest only a few levels deep; a document nested deeper than this is hostile
// and its inner records are left unread rather than exhausting the stack.
const int kMaxNesting = 100;
thread_local int t_nesting = 0;

class NestingGuard {
  public:
    NestingGuard() { ++t_nesting; }
    ~NestingGuard() { --t_nesting; }
    bool tooDeep() const { return t_nesting > kMaxNesting; }
};

// The section index of an element name: its decimal value, 0 when it is not a number.
long long nameIndex(const char* name) {
    if (*name == '\0') {
        return 0;
    }
    long long v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        if (v < 1000000000LL) {
            v = v * 10 + (*p - '0');
        }
    }
    return v;
}

bool isName(const bson::BSONElement& e, const char* name) {
    return std::strcmp(e.fieldName(), name) == 0;
}

void readExtText(const bson::BSONElement& e, std::string& ext) {
    utils::codec_detail::readText(e, ext);
}

bool maskBit(const std::vector<int>& mask, size_t bit) {
    size_t word = bit / 32;
    // A peer's mask shorter than the field count leaves the remaining bits clear.
    if (word >= mask.size()) {
        return false;
    }
    return (static_cast<unsigned>(mask[word]) >> (bit % 32)) & 1u;
}

std::vector<int> readMask(const bson::BSONObj& doc, size_t fieldCount) {
    bson::BSONElement m = doc.getField("_m");
    std::vector<int> mask;
    if (m.eoo()) {
        mask.assign((fieldCount + 31) / 32, 0);
    } else {
        utils::Codec<std::vector<int> >::instance().bsonValue(m, mask, true, nullptr);
    }
    return mask;
}

}  // namespace

void setVecBit(std::vector<int>& mask, size_t bit, bool value) {
    size_t word = bit / 32;
    if (word >= mask.size()) {
        return;
    }
    unsigned w = static_cast<unsigned>(mask[word]);
    unsigned b = 1u << (bit % 32);
    w = value ? (w | b) : (w & ~b);
    mask[word] = static_cast<int>(w);
}

IData::IData() : cachedHash(0) {}

IData::IData(const IData& other) : extText(other.extText), cachedHash(0) {}

IData::~IData() {}

void IData::toStream(bson::StringBuilder&) const {}

void IData::toLogStream(bson::StringBuilder&) const {}

bson::BSONObj IData::toBsonWithBson() const {
    return toBson();
}

long long IData::getHashKey(long long start, bool) const {
    return start;
}

int IData::getOffset(int fieldId) const {
    FieldDes* fd = getFieldDes(fieldId);
    return fd ? fd->offset : 0;
}

void IData::constructor(int) {}

void IData::destruct(int) {}

FieldDes* IData::getFieldDes(int fieldId) const {
    const StructDes* sd = getStructDes();
    long long p = static_cast<long long>(fieldId) - static_cast<long long>(sd->typeId) * 100 - 1;
    if (p < 0 || p > 99) {
        p = static_cast<long long>(fieldId) - static_cast<long long>(sd->baseId) * 100 - 1 +
            sd->ownCount;
        if (p < 0) {
            return nullptr;
        }
    }
    if (p >= static_cast<long long>(sd->fields.size())) {
        return nullptr;
    }
    return sd->fields[static_cast<size_t>(p)];
}

const std::map<int, FieldDes*>& IData::getFieldDes() const {
    return getStructDes()->fieldsById;
}

int IData::getBaseId() const {
    const StructDes* sd = getStructDes();
    return sd->baseId == -1 ? sd->typeId : sd->baseId;
}

void IData::assign(const IData* other) {
    if (!other || other == this) {
        return;
    }
    Guard lock(recordMutex);
    extText = other->extText;
    for (FieldDes* fd : getStructDes()->fields) {
        if (fd->parser) {
            fd->parser->assign(this, other, *fd);
        }
    }
}

bool IData::isEqual(const IData* other) const {
    if (!other) {
        return false;
    }
    Guard lock(recordMutex);
    const StructDes* sd = getStructDes();
    if (sd->typeId != other->getStructDes()->typeId) {
        return false;
    }
    for (FieldDes* fd : sd->fields) {
        if (fd->parser && !fd->parser->isFieldEqual(this, other, *fd)) {
            return false;
        }
    }
    return true;
}

int IData::compareKey(const IData& other) const {
    int mine = getStructDes()->typeId;
    int theirs = other.getStructDes()->typeId;
    if (mine < theirs) {
        return -1;
    }
    if (mine != theirs) {
        return 1;
    }
    for (FieldDes* fd : getStructDes()->fields) {
        if (fd->isKey()) {
            int r = compareField(other, fd, 0, 1e-5);
            if (r != 0) {
                return r;
            }
        }
    }
    return 0;
}

namespace {

template <class T>
T readLocked(const IData& rec, const FieldDes* fd) {
    boost::lock_guard<boost::recursive_mutex> lock(rec.mutex());
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&rec) + fd->offset);
}

// Unset sorts first or last; otherwise `cmp` decides.
template <class T, class F>
int compareUnset(const T& a, const T& b, const T& unset, int unsetFirst, F cmp) {
    bool ua = a == unset;
    bool ub = b == unset;
    if (ua && ub) {
        return 0;
    }
    if (ua != ub) {
        int unsetSide = unsetFirst ? -1 : 1;
        return ua ? unsetSide : -unsetSide;
    }
    return cmp(a, b);
}

int sign(long long d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

int IData::compareField(const IData& other, const FieldDes* fd, int unsetFirst,
                        double epsilon) const {
    if (!fd || fd->offset <= 0) {
        return 0;
    }
    switch (fd->dataType) {
        case EKV_BOOL:
            return static_cast<int>(readLocked<unsigned char>(*this, fd)) -
                   static_cast<int>(readLocked<unsigned char>(other, fd));
        case EKV_INT:
        case EKV_ENUM:
            return compareUnset<int>(readLocked<int>(*this, fd), readLocked<int>(other, fd),
                                     INT_MAX, unsetFirst, [](int a, int b) {
                                         long long d = static_cast<long long>(a) - b;
                                         // The difference of two ints can leave the int range.
                                         if (d > INT_MAX) {
                                             return INT_MAX;
                                         }
                                         if (d < INT_MIN) {
                                             return INT_MIN;
                                         }
                                         return static_cast<int>(d);
                                     });
        case EKV_LONGLONG:
            return compareUnset<long long>(
                readLocked<long long>(*this, fd), readLocked<long long>(other, fd), LLONG_MAX,
                unsetFirst, [](long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); });
        case EKV_DOUBLE:
            return compareUnset<double>(readLocked<double>(*this, fd),
                                        readLocked<double>(other, fd), DBL_MAX, unsetFirst,
                                        [epsilon](double a, double b) {
                                            if (b - a > epsilon) {
                                                return -1;
                                            }
                                            if (a - b > epsilon) {
                                                return 1;
                                            }
                                            return 0;
                                        });
        case EKV_STRING: {
            std::string a = getStringByFieldDes(fd);
            std::string b = other.getStringByFieldDes(fd);
            if (a.size() != b.size()) {
                return a.size() < b.size() ? -1 : 1;
            }
            return sign(std::memcmp(a.data(), b.data(), a.size()));
        }
        case EKV_OBJECT: {
            // Only record pointers compare; other objects are equal.
            if (fd->nestedTypeId < 0) {
                return 0;
            }
            IDataPtr a = readLocked<IDataPtr>(*this, fd);
            IDataPtr b = readLocked<IDataPtr>(other, fd);
            if (a && b) {
                return a->compareKey(*b);
            }
            if (a) {
                return 1;
            }
            if (b) {
                return -1;
            }
            return 0;
        }
        case EKV_BYTE:
            return compareUnset<signed char>(
                readLocked<signed char>(*this, fd), readLocked<signed char>(other, fd), 127,
                unsetFirst,
                [](signed char a, signed char b) { return a < b ? -1 : (a > b ? 1 : 0); });
        default:
            return 0;
    }
}

std::string IData::getStringByFieldDes(const FieldDes* fd) const {
    if (!fd || fd->offset <= 0) {
        return std::string();
    }
    Guard lock(recordMutex);
    return *reinterpret_cast<const std::string*>(reinterpret_cast<const char*>(this) + fd->offset);
}

boost::unordered_map<std::string, int> IData::getCounter() {
    boost::unordered_map<std::string, int> counter(11);
    counter.max_load_factor(1.0f);
    return counter;
}

std::string IData::getKey() const {
    bson::StringBuilder sb;
    toStream(sb);
    return sb.str();
}

bson::BSONObj IData::toBson() const {
    bson::BSONObjBuilder b(8192);
    appendElements_v2(b);
    return b.obj();
}

// ---------------------------------------------------------------- writing

void IData::writeFieldsV1(bson::BSONObjBuilder& b) const {
    const StructDes* sd = getStructDes();
    for (FieldDes* fd : sd->fields) {
        if (fd->parser) {
            fd->parser->appendToBuilder_v1(b, this, sd->prototype, *fd);
        }
    }
}

void IData::appendElements(bson::BSONObjBuilder& b) const {
    Guard lock(recordMutex);
    b.append("_typeId", getStructDes()->typeId);
    writeFieldsV1(b);
    b.append(kExtName, extText);
}

void IData::appendElementsWithNoTypeId(bson::BSONObjBuilder& b) const {
    Guard lock(recordMutex);
    writeFieldsV1(b);
}

void IData::writeFieldsV2(bson::BSONObjBuilder& b) const {
    const StructDes* sd = getStructDes();
    bool forceFirst = sd->typeId != -1 || sd->baseId != -1;
    for (size_t i = 0; i < sd->fields.size(); ++i) {
        FieldDes* fd = sd->fields[i];
        if (!fd->parser) {
            continue;
        }
        int m = sd->sectionIndex(i);
        bool force = fd->isForcePack() || (m == 0 && forceFirst);
        fd->parser->appendToBuilder_v2(b, this, force, sd->prototype, *fd, m);
    }
}

void IData::appendElements_v2(bson::BSONObjBuilder& b) const {
    Guard lock(recordMutex);
    b.append("_t", getStructDes()->typeId);
    writeFieldsV2(b);
    b.append(kExtName, extText);
}

void IData::appendElementsWithNoTypeId_v2(bson::BSONObjBuilder& b) const {
    Guard lock(recordMutex);
    writeFieldsV2(b);
}

void IData::writeFieldsV3(bson::BSONObjBuilder& b, bool full, const IData* base) const {
    const StructDes* sd = getStructDes();
    const size_t n = sd->fields.size();
    const size_t own = static_cast<size_t>(sd->ownCount);
    std::vector<int> mask((n + 31) / 32, 0);
    bool first = true;
    bool pending = false;
    bool maskUsed = false;
    const bool delta = !full && base && base->getStructDes()->typeId == sd->typeId;
    for (size_t i = 0; i < n; ++i) {
        FieldDes* fd = sd->fields[i];
        IFieldParse* parser = fd->parser;
        if (!parser) {
            continue;
        }
        const int m = sd->sectionIndex(i);
        const bool narrow = fd->dataType == EKV_LONGLONG;
        const bool scaled = fd->dataType == EKV_DOUBLE;
        const int scale = fd->scale();
        if (full) {
            if (first || i == own || !parser->isFieldEqual(this, sd->prototype, *fd)) {
                parser->appendToBuilder_v3(b, this, narrow, scale, scaled, false, *fd, m, nullptr);
                first = false;
            }
        } else if (!delta) {
            parser->appendToBuilder_v3(b, this, narrow, scale, scaled, false, *fd, m, base);
        } else {
            const bool objectDelta = fd->dataType == EKV_OBJECT;
            bool write = false;
            if (pending && i == own) {
                write = true;
                pending = false;
            } else if (first) {
                write = true;
                pending = true;
                first = false;
            } else if (parser->isFieldEqual(this, base, *fd)) {
                write = false;
            } else if (parser->isFieldEqual(this, sd->prototype, *fd)) {
                setVecBit(mask, i, true);
                maskUsed = true;
            } else {
                write = true;
            }
            if (write) {
                parser->appendToBuilder_v3(b, this, narrow, scale, scaled, objectDelta, *fd, m,
                                           base);
            }
        }
    }
    if (!full && maskUsed) {
        utils::Codec<std::vector<int> >::instance().appendToBuilderV3(b, "_m", mask, true, nullptr);
    }
}

void IData::appendElements_v3(bson::BSONObjBuilder& b, bool full, const IData* base) const {
    Guard lock(recordMutex);
    b.append("_tID", getStructDes()->typeId);
    writeFieldsV3(b, full, base);
    b.append(kExtName, extText);
}

void IData::appendElementsWithNoTypeId_v3(bson::BSONObjBuilder& b, bool full,
                                          const IData* base) const {
    Guard lock(recordMutex);
    writeFieldsV3(b, full, base);
}

// ---------------------------------------------------------------- reading

void IData::bsonValueFromObj(const bson::BSONObj& doc, bool full, const IData* base) {
    if (doc.isEmpty()) {
        return;
    }
    Guard lock(recordMutex);
    bson::BSONObjIterator it(doc);
    bson::BSONElement first = *it;
    if (first.eoo()) {
        return;
    }
    const char* name = first.fieldName();
    if (std::strcmp(name, "_t") == 0) {
        it.next();
        bsonValueFromObj_v2(it);
    } else if (std::strcmp(name, "_typeId") == 0) {
        it.next();
        bsonValueFromObj_v1(it);
    } else if (std::strcmp(name, "_tID") == 0) {
        it.next();
        bsonValueFromObj_v3(it, readMask(doc, getStructDes()->fields.size()), full, base);
    } else {
        bsonValueFromObj_v1(it);
    }
}

void IData::bsonValueFromObj_v1(bson::BSONObjIterator& it) {
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        return;
    }
    Guard lock(recordMutex);
    const StructDes* sd = getStructDes();
    const size_t n = sd->fields.size();
    const int one = 1;
    const bool no = false;
    size_t pos = 0;
    // Documents in field order need no name lookups.
    while (it.more()) {
        bson::BSONElement e = *it;
        const char* name = e.fieldName();
        if (pos < n && sd->fields[pos]->memberName &&
            std::strcmp(name, sd->fields[pos]->memberName) == 0) {
            if (sd->fields[pos]->parser) {
                sd->fields[pos]->parser->parseField(this, e, *sd->fields[pos], one, no, no,
                                                    nullptr);
            }
        } else if (std::strcmp(name, kExtName) == 0) {
            readExtText(e, extText);
        } else {
            break;
        }
        ++pos;
        it.next();
    }
    while (it.more()) {
        bson::BSONElement e = it.next();
        const char* name = e.fieldName();
        if (std::strcmp(name, kExtName) == 0) {
            readExtText(e, extText);
            continue;
        }
        std::map<const char*, int, CharPtrLess>::const_iterator found = sd->idsByName.find(name);
        if (found == sd->idsByName.end()) {
            continue;
        }
        FieldDes* fd = getFieldDes(found->second);
        if (fd && fd->parser) {
            fd->parser->parseField(this, e, *fd, one, no, no, nullptr);
        }
    }
}

void IData::bsonValueFromObj_v2(bson::BSONObjIterator& it) {
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        return;
    }
    Guard lock(recordMutex);
    const StructDes* sd = getStructDes();
    const long long n = static_cast<long long>(sd->fields.size());
    const int one = 1;
    const bool no = false;
    long long offset = 0;
    long long prev = -1;
    while (it.more()) {
        bson::BSONElement e = it.next();
        if (e.type() == bson::jstNULL) {
            break;
        }
        const char* name = e.fieldName();
        if (std::strcmp(name, "_t") == 0) {
            offset = sd->ownCount;
            continue;
        }
        long long k = nameIndex(name);
        if (k == 999999 && std::strcmp(name, kExtName) == 0) {
            readExtText(e, extText);
            continue;
        }
        if (prev < n) {
            if (prev >= k) {
                offset = sd->ownCount;
            }
            if (offset + k < n) {
                FieldDes* fd = sd->fields[static_cast<size_t>(offset + k)];
                if (fd->parser) {
                    fd->parser->parseField(this, e, *fd, one, no, no, nullptr);
                }
            }
            prev = k;
        }
    }
}

void IData::bsonValueFromObj_v3(bson::BSONObjIterator& it, std::vector<int> mask, bool full,
                                const IData* base) {
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        return;
    }
    Guard lock(recordMutex);
    const StructDes* sd = getStructDes();
    const size_t n = sd->fields.size();
    const long long own = sd->ownCount;
    const bool delta = !full && base;
    const bool baseSameType = base && base->getStructDes()->typeId == sd->typeId;
    long long c = 0;
    long long prev = -1;
    for (size_t i = 0; i < n; ++i) {
        FieldDes* fd = sd->fields[i];
        bool consumed = false;
        if (it.more()) {
            bson::BSONElement e = *it;
            const bool isMask = isName(e, "_m");
            const long long k = nameIndex(e.fieldName());
            if (!isMask && prev >= k && c == own) {
                c = 0;
            }
            if (!isMask && c == k) {
                if (fd->parser) {
                    const int scale = fd->scale();
                    const bool scaled = fd->dataType == EKV_DOUBLE;
                    const bool objectWithBase = delta && fd->dataType == EKV_OBJECT && baseSameType;
                    fd->parser->parseField(this, e, *fd, scale, scaled, objectWithBase,
                                           delta ? base : nullptr);
                }
                it.next();
                consumed = true;
            }
        }
        if (!consumed && delta && !maskBit(mask, i) && baseSameType && fd->parser) {
            fd->parser->assign(this, base, *fd);
        }
        prev = c;
        ++c;
    }
    if (it.more() && isName(*it, "_m")) {
        it.next();
    }
    if (it.more()) {
        bson::BSONElement e = *it;
        if (isName(e, kExtName)) {
            readExtText(e, extText);
        }
    }
}

// ---------------------------------------------------------------- lock

IData::Lock::Lock(const IDataPtr& record) : m_record(record) {
    if (m_record) {
        m_record->mutex().lock();
    }
}

IData::Lock::~Lock() {
    if (m_record) {
        m_record->mutex().unlock();
    }
}

}  // namespace qzservice
