// Readers of one named field of a BSON document (declared in bson_utils.h).
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "utils/Codec.h"
#include "utils/bson_utils.h"

namespace utils {

namespace {

[[noreturn]] void throwNull(const std::string& name) {
    throw fmt::format("null value of field [{}]", name);
}

bson::BSONElement lookup(const bson::BSONObj& doc, const std::string& name) {
    return doc.getFieldDotted(name);
}

// The field, or end-of-object when it is missing and the reader may fall back to its
// default; a missing field under `strict` throws.
bson::BSONElement required(const bson::BSONObj& doc, const std::string& name, bool strict) {
    bson::BSONElement e = lookup(doc, name);
    if (e.eoo() && strict) {
        throwNull(name);
    }
    return e;
}

// Double to integer without undefined behaviour: out-of-range values and NaN give the
// type's smallest value, as the common hardware conversion does.
template <class I>
I truncate(double d) {
    if (std::isnan(d) || d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0 ||
        d < static_cast<double>(std::numeric_limits<I>::min())) {
        return std::numeric_limits<I>::min();
    }
    return static_cast<I>(d);
}

// Text of a string element up to its first zero byte.
std::string cString(const bson::BSONElement& e) {
    return std::string(e.String().c_str());
}

}  // namespace

int getFieldValInt(const bson::BSONObj& doc, const std::string& name, bool strict, int def) {
    bson::BSONElement e = required(doc, name, strict);
    if (e.eoo()) {
        return def;
    }
    switch (e.type()) {
        case bson::NumberDouble:
            return truncate<int>(e._numberDouble());
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return static_cast<int>(static_cast<unsigned long long>(e._numberLong()) &
                                    0xFFFFFFFFULL);
        default:
            return 0;
    }
}

long long getFieldValInt64(const bson::BSONObj& doc, const std::string& name, bool strict,
                           const long long& def) {
    bson::BSONElement e = required(doc, name, strict);
    if (e.eoo()) {
        return def;
    }
    switch (e.type()) {
        case bson::NumberDouble:
            return truncate<long long>(e._numberDouble());
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return e._numberLong();
        default:
            return 0;
    }
}

double getFieldValDouble(const bson::BSONObj& doc, const std::string& name, bool strict,
                         const double& def) {
    bson::BSONElement e = required(doc, name, strict);
    if (e.eoo()) {
        return def;
    }
    return e.numberDouble();
}

std::string getFieldValStr(const bson::BSONObj& doc, const std::string& name, bool strict,
                           const std::string& def) {
    std::string text;
    bson::BSONElement e = lookup(doc, name);
    if (!e.eoo()) {
        text = cString(e);
    }
    if (text.empty()) {
        if (strict) {
            throwNull(name);
        }
        return def;
    }
    return text;
}

bool getFieldValBool(const bson::BSONObj& doc, const std::string& name, bool strict, bool def) {
    bson::BSONElement e = required(doc, name, strict);
    if (e.eoo()) {
        return def;
    }
    return e.Bool();
}

std::string getFieldVal(const bson::BSONObj& doc, const std::string& name, unsigned char type,
                        bool strict, const std::string& def) {
    std::string text;
    bson::BSONElement e = lookup(doc, name);
    if (!e.eoo()) {
        switch (type) {
            case 1:
                text = fmt::format("{}", e.numberInt());
                break;
            case 2:
                text = fmt::format("{}", e.numberLong());
                break;
            case 3:
                text = fmt::format("{:g}", e.numberDouble());
                break;
            case 4:
                text = cString(e);
                break;
            case 5:
                text = e.Bool() ? "true" : "false";
                break;
            case 6:
                text = std::string(1, static_cast<char>(e.numberInt()));
                break;
            default:
                throw fmt::format("undefined data type {}, field: {}", static_cast<unsigned>(type),
                                  name);
        }
    }
    if (text.empty()) {
        if (strict) {
            throwNull(name);
        }
        return def;
    }
    return text;
}

void getFieldValVecStr(std::vector<std::string>& out, const bson::BSONObj& doc,
                       const std::string& name, bool strict) {
    bson::BSONElement e = required(doc, name, strict);
    if (e.eoo()) {
        return;
    }
    Codec<std::vector<std::string> >::instance().bsonValue(e, out, true, nullptr);
}

void get_be_vec(std::vector<std::string>& out, const bson::BSONObj& doc, const std::string& name) {
    bson::BSONElement e = lookup(doc, name);
    if (e.eoo()) {
        throw std::runtime_error(fmt::format("field [{}] not found", name));
    }
    Codec<std::vector<std::string> >::instance().bsonValue(e, out, true, nullptr);
}

template <>
void get_be_val<std::string>(std::string& out, const bson::BSONObj& doc, const char* name) {
    bson::BSONElement e = doc.getFieldDotted(name);
    if (e.eoo()) {
        throw fmt::format("value of field [{}] not found", name);
    }
    switch (e.type()) {
        case bson::NumberDouble: {
            double d = e._numberDouble();
            if (std::isnan(d)) {
                out = std::signbit(d) ? "-nan" : "nan";
            } else if (std::isinf(d)) {
                out = d < 0 ? "-inf" : "inf";
            } else {
                char buf[64];
                std::snprintf(buf, sizeof(buf), "%.*g", 17, d + 0.00001);
                out = buf;
            }
            return;
        }
        case bson::String:
            out = cString(e);
            return;
        case bson::Bool:
            out = e.boolean() ? "1" : "0";
            return;
        case bson::NumberInt:
        case bson::NumberLong: {
            // Integers follow the process's global locale, as stream output does.
            std::ostringstream os;
            os.imbue(std::locale());
            if (e.type() == bson::NumberInt) {
                os << e._numberInt();
            } else {
                os << e._numberLong();
            }
            out = os.str();
            return;
        }
        default:
            throw std::invalid_argument(fmt::format("undef value type of field [{}]", name));
    }
}

std::string get_be_val_str(const bson::BSONObj& doc, const std::string& name, bool strict) {
    std::string text;
    try {
        get_be_val<std::string>(text, doc, name.c_str());
    } catch (const std::string&) {
        // A missing field reads as empty here; the strict test below decides.
    }
    if (strict && text.empty()) {
        throw fmt::format("value of field [{}] is empty", name);
    }
    return text;
}

}  // namespace utils
