#include "qzservice/gen/RecordSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "utils/commonFunc.h"
#include "utils/qzLog.h"

namespace qzservice {
namespace rec {

FieldFuncMap parseFuncMap(const char* text) {
    FieldFuncMap out;
    const char* p = text;
    while (p && *p) {
        char* end = nullptr;
        long key = std::strtol(p, &end, 10);
        if (end == p || *end != ':') {
            break;
        }
        std::vector<std::vector<int> >& lists = out[static_cast<int>(key)];
        p = end + 1;
        while (*p == '[') {
            ++p;
            std::vector<int> list;
            while (*p && *p != ']') {
                long v = std::strtol(p, &end, 10);
                if (end == p) {
                    break;
                }
                list.push_back(static_cast<int>(v));
                p = end;
                if (*p == ',') {
                    ++p;
                }
            }
            if (*p != ']') {
                return out;
            }
            ++p;
            lists.push_back(list);
        }
        if (*p == ';') {
            ++p;
        }
    }
    return out;
}

void registerRecord(StructDes& desc, const IData* prototype, const FieldRow* rows, size_t count,
                    const StructDes* base, FCreateInstance create) {
    desc.prototype = prototype;
    std::vector<const char*> names;
    for (size_t i = 0; i < count; ++i) {
        const FieldRow& r = rows[i];
        names.clear();
        const char* n = r.names;
        for (int k = 0; n && k < r.nameCount; ++k) {
            names.push_back(n);
            n += std::char_traits<char>::length(n) + 1;
        }
        FieldFuncMap fmap;
        if (r.funcMap) {
            fmap = parseFuncMap(r.funcMap);
        }
        desc.insertField(r.id, r.kind, r.nameCount, names.empty() ? nullptr : names.data(),
                         r.attrByte, r.attrInt, r.nested, r.mask, r.type, r.props,
                         r.funcMap ? &fmap : nullptr, r.member, r.parser(), r.offset, r.precision);
    }
    if (base) {
        desc.insertFields(base->fields);
    }
    TypeManager::instance()->registerType(&desc, create);
}

int runModule(const char* module, const ModuleStep* steps, size_t count, int& state) {
    size_t i = 0;
    try {
        for (; i < count; ++i) {
            steps[i].regist();
        }
    } catch (...) {
        state = -1;
        std::string why = "unknown exception";
        try {
            throw;
        } catch (const std::string& s) {
            why = s;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        if (steps[i].enumName) {
            QZ_LOG_ERROR(
                "{0}: registering enumeration {1} failed ({2}); the module stays "
                "partly registered",
                module, steps[i].enumName, why);
        } else {
            QZ_LOG_ERROR(
                "{0}: registering type {1} failed ({2}); the module stays partly "
                "registered",
                module, steps[i].typeId, why);
        }
        throw;
    }
    return 0;
}

void registerEnumRows(const char* name, const EnumRow* rows, size_t count) {
    TypeManager* tm = TypeManager::instance();
    for (size_t i = 0; i < count; ++i) {
        tm->registerEnum(name, rows[i].value, rows[i].label);
    }
}

namespace {

// Signed decimal without locale influence; returns the length written at `buf`.
int formatInt(char (&buf)[24], long long v) {
    return std::snprintf(buf, sizeof(buf), "%lld", v);
}

}  // namespace

void kInt(bson::StringBuilder& sb, long long v) {
    char buf[24];
    int n = formatInt(buf, v);
    sb << bson::StringData(buf, static_cast<size_t>(n));
}

void kDouble(bson::StringBuilder& sb, double v) {
    char buf[32];
    int n = std::snprintf(buf, sizeof(buf), "%g", v);
    sb << bson::StringData(buf, static_cast<size_t>(n));
}

void kText(bson::StringBuilder& sb, const std::string& v) {
    sb << bson::StringData(v.data(), v.size());
}

void kSep(bson::StringBuilder& sb) {
    kText(sb, KEY_SPLITTER);
}

void kRecord(bson::StringBuilder& sb, const IData* r) {
    if (r) {
        r->toStream(sb);
    }
}

long long hInt(long long h, long long v) {
    return static_cast<long long>(utils::genHash(h, v));
}

long long hUInt(long long h, unsigned v) {
    return static_cast<long long>(utils::genHash(h, static_cast<long long>(v)));
}

long long hDouble(long long h, double v) {
    // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
    const double limit = 9223372036854775808.0;
    long long t = (v > -limit - 1.0 && v < limit && !std::isnan(v))
                      ? static_cast<long long>(v)
                      : static_cast<long long>(0x8000000000000000ULL);
    return hInt(h, t);
}

long long hText(long long h, const std::string& v) {
    return static_cast<long long>(crc64(static_cast<uint64_t>(h), v.data(), v.size()));
}

long long hSep(long long h) {
    return static_cast<long long>(crc64(static_cast<uint64_t>(h), "____", 4));
}

long long hRecord(long long h, const IData* r) {
    return r ? r->getHashKey(h, false) : h;
}

void logInt(bson::StringBuilder& sb, const char* name, long long v) {
    sb << name << ":";
    kInt(sb, v);
    sb << ",";
}

void logDouble(bson::StringBuilder& sb, const char* name, double v) {
    sb << name << ":";
    kDouble(sb, v);
    sb << ",";
}

void logText(bson::StringBuilder& sb, const char* name, const std::string& v) {
    sb << name << ":";
    kText(sb, v);
    sb << ",";
}

}  // namespace rec
}  // namespace qzservice
