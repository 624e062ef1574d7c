#include "utils/bson_utils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale>
#include <sstream>

namespace utils {

namespace {

const int kMaxDepth = 200;
const char* const kLargestDoubleText = "1.797693134862316e+308";

[[noreturn]] void badSize(const char* what) {
    bson::msgasserted(10334, std::string("Invalid BSON: ") + what);
}

// Calls f for each element of obj in stored order. The library checks field names;
// lengths stored inside a value are checked here, so that no element reaches past the
// end of its document.
template <class F>
void forEachElement(const bson::BSONObj& obj, F&& f) {
    if (obj.objsize() <= 5) {
        return;
    }
    const char* const end = obj.objdata() + obj.objsize() - 1;
    bson::BSONObjIterator it(obj);
    while (it.more()) {
        const bson::BSONElement e = it.next(true);
        if (e.eoo()) {
            break;
        }
        const int size = e.size();
        if (size <= 0 || size > end - e.rawdata()) {
            badSize("element reaches past the end of its document");
        }
        f(e);
    }
}

void checkDepth(int depth) {
    if (depth > kMaxDepth) {
        bson::msgasserted(10312, "Cannot write a document nested deeper than 200 levels");
    }
}

// ---- compact text form ----

void compactObject(const bson::BSONObj& obj, bson::StringBuilder& out, bool isArray, int depth);

void compactElement(const bson::BSONElement& e, bson::StringBuilder& out, bool withName,
                    int depth) {
    if (e.eoo()) {
        out << "EOO";
        return;
    }
    if (withName) {
        out << e.fieldName() << ": ";
    }
    switch (e.type()) {
        case mongo::NumberDouble:
            out.appendDoubleNice(e._numberDouble());
            break;
        case mongo::String: {
            const int size = e.valuestrsize();
            const size_t length =
                size > 0 ? strnlen(e.valuestr(), static_cast<size_t>(size - 1)) : 0;
            out << '"' << bson::StringData(e.valuestr(), length) << '"';
            break;
        }
        case mongo::Object:
        case mongo::Array:
            compactObject(e.embeddedObject(), out, e.type() == mongo::Array, depth + 1);
            break;
        case mongo::Bool:
            out << (e.boolean() ? "true" : "false");
            break;
        case mongo::jstNULL:
            out << "null";
            break;
        case mongo::NumberInt:
            out << e._numberInt();
            break;
        case mongo::NumberLong:
            out << e._numberLong();
            break;
        default:
            out << "?type=" << static_cast<int>(e.type());
            break;
    }
}

void compactObject(const bson::BSONObj& obj, bson::StringBuilder& out, bool isArray, int depth) {
    if (obj.objsize() <= 5) {
        out << "{}";
        return;
    }
    checkDepth(depth);
    out << (isArray ? "[ " : "{ ");
    bool first = true;
    forEachElement(obj, [&](const bson::BSONElement& e) {
        if (!first) {
            out << ", ";
        }
        first = false;
        compactElement(e, out, !isArray, depth);
    });
    out << (isArray ? " ]" : " }");
}

// ---- JSON writer ----

std::string base64(const unsigned char* data, size_t length) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    if (i < length) {
        const unsigned v = (data[i] << 16) | (i + 1 < length ? data[i + 1] << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string quoted(const std::string& text, bool escapeSlash) {
    return "\"" + escape(text, escapeSlash) + "\"";
}

// A text value of the element, bounded by its stored size.
std::string stringValue(const bson::BSONElement& e) {
    const int size = e.valuestrsize();
    return size > 0 ? std::string(e.valuestr(), static_cast<size_t>(size - 1)) : std::string();
}

std::string cString(const char* text, size_t limit) {
    return std::string(text, strnlen(text, limit));
}

std::string numberText(double v) {
    if (!(v >= -DBL_MAX && v <= DBL_MAX)) {
        return kLargestDoubleText;
    }
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.16g", v);
    return buf;
}

std::string dateText(unsigned long long millis, int pretty) {
    if (pretty == 0) {
        return std::to_string(millis);
    }
    if (millis == 0) {
        return "0";
    }
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    char buf[64] = {0};
    if (!ctime_r(&seconds, buf) || std::strlen(buf) < 24) {
        // A time the C library cannot write: the number itself.
        return std::to_string(millis);
    }
    return "\"" + std::string(buf, 24) + "\"";
}

void writeObject(std::ostringstream& s, const bson::BSONObj& obj, bson::JsonStringFormat format,
                 int pretty, int depth);

void writeElement(std::ostringstream& s, const bson::BSONElement& e, bson::JsonStringFormat format,
                  bool includeFieldNames, int pretty, int depth) {
    using namespace mongo;
    if (e.type() == Undefined) {
        return;
    }
    checkDepth(depth);
    if (includeFieldNames) {
        s << quoted(e.fieldName(), false) << " : ";
    }
    const int inner = pretty != 0 ? pretty + 1 : 0;
    switch (e.type()) {
        case NumberDouble:
            s << numberText(e._numberDouble());
            break;
        case NumberInt:
            s << numberText(e._numberInt());
            break;
        case NumberLong:
            s << e._numberLong();
            break;
        case String:
        case Symbol:
            s << quoted(stringValue(e), false);
            break;
        case Object:
            writeObject(s, e.embeddedObject(), format, pretty, depth + 1);
            break;
        case Array: {
            bool first = true;
            forEachElement(e.embeddedObject(), [&](const bson::BSONElement& item) {
                if (item.type() == Undefined) {
                    return;
                }
                s << (first ? "[ " : ", ");
                first = false;
                if (pretty != 0) {
                    s << '\n' << std::string(pretty > 0 ? pretty * 2 : 0, ' ');
                }
                writeElement(s, item, format, false, inner, depth + 1);
            });
            s << (first ? "[]" : " ]");
            break;
        }
        case BinData: {
            int length = 0;
            const char* data = e.binData(length);
            if (length < 0 || length > e.valuesize() - 5) {
                length = 0;
            }
            char type[16];
            std::snprintf(type, sizeof(type), "%02x",
                          static_cast<unsigned>(static_cast<int>(static_cast<signed char>(
                              static_cast<unsigned char>(e.binDataType())))));
            s << "{ \"$binary\" : \""
              << base64(reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(length))
              << "\", \"$type\" : \"" << type << "\" }";
            break;
        }
        case jstOID:
            if (format == TenGen) {
                s << "ObjectId( \"" << e.__oid().toString() << "\" )";
            } else {
                s << "{ \"$oid\" : \"" << e.__oid().toString() << "\" }";
            }
            break;
        case Bool:
            s << (e.boolean() ? "true" : "false");
            break;
        case Date: {
            const std::string d = dateText(e.date().millis, pretty);
            if (format == Strict) {
                s << "{ \"$date\" : " << d << " }";
            } else {
                s << "Date( " << d << " )";
            }
            break;
        }
        case jstNULL:
            s << "null";
            break;
        case RegEx: {
            const size_t room = static_cast<size_t>(std::max(0, e.valuesize()));
            const std::string pattern = cString(e.regex(), room);
            const std::string flags =
                pattern.size() < room
                    ? cString(e.regex() + pattern.size() + 1, room - pattern.size() - 1)
                    : std::string();
            if (format == Strict) {
                s << "{ \"$regex\" : " << quoted(pattern, false) << ", \"$options\" : \"" << flags
                  << "\" }";
            } else {
                s << '/' << escape(pattern, true) << '/';
                for (char f : flags) {
                    if (f == 'g' || f == 'i' || f == 'm') {
                        s << f;
                    }
                }
            }
            break;
        }
        case DBRef: {
            const std::string collection = stringValue(e);
            const std::string id = e.dbrefOID().toString();
            if (format == TenGen) {
                s << "Dbref( \"" << collection << "\", \"" << id << "\" )";
            } else {
                s << "{ \"$ref\" : \"" << collection << "\", \"$id\" : \"" << id << "\" }";
            }
            break;
        }
        case Code:
            s << stringValue(e);
            break;
        case CodeWScope: {
            // <total int32> <code length int32> <code> <scope document>, all inside the value.
            const int room = e.valuesize();
            const int codeLength = room >= 8 ? e.codeWScopeCodeLen() : 0;
            if (codeLength < 1 || codeLength > room - 8 - 5) {
                badSize("code with scope");
            }
            const char* scopeData = e.codeWScopeCode() + codeLength;
            int scopeSize = 0;
            std::memcpy(&scopeSize, scopeData, 4);
            if (scopeSize < 5 || scopeSize > room - 8 - codeLength ||
                scopeData[scopeSize - 1] != '\0') {
                badSize("code with scope");
            }
            const std::string code =
                cString(e.codeWScopeCode(), static_cast<size_t>(codeLength - 1));
            const bson::BSONObj scope(scopeData);
            if (scope.isEmpty()) {
                s << code;
            } else {
                s << "{ \"$code\" : " << code << " ,  \"$scope\" : " << scope.jsonString(Strict, 0)
                  << " }";
            }
            break;
        }
        case Timestamp: {
            const Timestamp_t ts = e.timestamp();
            s << "{ \"t\" : " << static_cast<unsigned long long>(ts.seconds()) * 1000ULL
              << " , \"i\" : " << ts.increment() << " }";
            break;
        }
        case MaxKey:
            s << "{ \"$maxKey\" : 1 }";
            break;
        case MinKey:
            s << "{ \"$minKey\" : 1 }";
            break;
        default: {
            std::ostringstream message;
            message << "Cannot create a properly formatted JSON string with "
                    << "element: " << e.toString() << " of type: " << static_cast<int>(e.type());
            bson::msgasserted(10312, message.str());
        }
    }
}

void writeObject(std::ostringstream& s, const bson::BSONObj& obj, bson::JsonStringFormat format,
                 int pretty, int depth) {
    bool first = true;
    forEachElement(obj, [&](const bson::BSONElement& e) {
        // An undefined value has no JSON form; leaving the member out keeps the text valid.
        if (e.type() == mongo::Undefined) {
            return;
        }
        if (first) {
            s << "{ ";
            if (pretty != 0) {
                s << '\n';
            }
        } else {
            s << ',';
            if (pretty != 0) {
                s << '\n';
            }
        }
        first = false;
        if (pretty == 0) {
            s << ' ';
        } else if (pretty > 0) {
            s << std::string(static_cast<size_t>(pretty) * 4, ' ');
        }
        writeElement(s, e, format, true, pretty != 0 ? pretty + 1 : 0, depth + 1);
    });
    if (first) {
        s << "{}";
        return;
    }
    if (pretty != 0) {
        s << '\n' << std::string(pretty > 1 ? static_cast<size_t>(pretty - 1) * 4 : 0, ' ');
    }
    s << " }";
}

std::ostringstream newStream() {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    return s;
}

}  // namespace

std::string escape(std::string text, bool escapeSlash) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += escapeSlash ? "\\/" : "/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u00%02x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

bson::BSONObj embeddedObject(bson::BSONElement element) {
    // The value must be a whole document inside the element: a size read from any other
    // kind of value could point far beyond it.
    const int room = element.eoo() ? 0 : element.valuesize();
    const char* value = element.eoo() ? nullptr : element.value();
    unsigned size = 0;
    if (room >= 5) {
        std::memcpy(&size, value, 4);
    }
    if (room < 5 || size < 5 || size > static_cast<unsigned>(room) || value[size - 1] != '\0') {
        bson::msgasserted(10334, "BSONObj size: " + std::to_string(size) +
                                     " is invalid for the value of element \"" +
                                     std::string(element.eoo() ? "" : element.fieldName()) + "\"");
    }
    return bson::BSONObj(value);
}

void tranBoToString(const bson::BSONObj& obj, bson::StringBuilder& out, bool isArray) {
    compactObject(obj, out, isArray, 0);
}

void tranBeToString(bson::BSONElement& element, bson::StringBuilder& out, bool withName) {
    compactElement(element, out, withName, 0);
}

std::string bsonFullToString(bson::BSONObj obj) {
    if (obj.isEmpty()) {
        return "{}";
    }
    bson::StringBuilder out;
    compactObject(obj, out, false, 0);
    return out.str();
}

std::string bsonToJsonString(bson::BSONElement element, bson::JsonStringFormat format,
                             bool includeFieldNames, int pretty) {
    std::ostringstream s = newStream();
    writeElement(s, element, format, includeFieldNames, pretty, 0);
    return s.str();
}

std::string bsonToJsonString(bson::BSONObj obj, bson::JsonStringFormat format, int pretty) {
    std::ostringstream s = newStream();
    writeObject(s, obj, format, pretty, 0);
    return s.str();
}

std::string bsonToJsonString(bson::BSONObj obj, int format, int pretty) {
    const bson::JsonStringFormat f = (format == mongo::TenGen || format == mongo::JS)
                                         ? static_cast<bson::JsonStringFormat>(format)
                                         : mongo::Strict;
    return bsonToJsonString(obj, f, pretty);
}

bson::BSONObj to_bson(const std::map<std::string, std::string>& values) {
    bson::BSONObjBuilder b;
    for (const auto& kv : values) {
        b.append(bson::StringData(kv.first.c_str()), kv.second);
    }
    return b.obj();
}

std::vector<bson::BSONElement> bsonToArray(const bson::BSONObj& obj) {
    std::vector<bson::BSONElement> out;
    // No real array has an index at or beyond its size in bytes; such a name would only
    // make the vector huge.
    const size_t limit = static_cast<size_t>(obj.objsize());
    forEachElement(obj, [&](const bson::BSONElement& e) {
        const char* name = e.fieldName();
        size_t index = 0;
        size_t digits = 0;
        for (; name[digits] != '\0'; ++digits) {
            if (name[digits] < '0' || name[digits] > '9' || index >= limit) {
                break;
            }
            index = index * 10 + static_cast<size_t>(name[digits] - '0');
        }
        if (digits == 0 || name[digits] != '\0' || index >= limit) {
            return;
        }
        if (index >= out.size()) {
            out.resize(index + 1);
        }
        out[index] = e;
    });
    return out;
}

}  // namespace utils
