// Crossing between JSON texts and BSON documents: JSON to BSON with the repair of the
// largest double (and optional conversion to GBK), BSON to text in three forms, small
// fixed documents, a document from a map of texts and a positional view of an array.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "utils/bson.h"

namespace utils {

// The unset value of every double, as the JSON writer below writes it (16 digits, one
// above the largest double) and as it must be written to read back exactly.
extern const char* const kLargestDouble16;
extern const char* const kLargestDoubleExact;

// {}
bson::BSONObj bsonNull();
// {"success": true}
bson::BSONObj bsonSuccess();

// Repairs the largest double and parses the text; throws what bson::fromjson throws.
bson::BSONObj utf8StringToBson(std::string text);
// As utf8StringToBson, with the strings converted to GBK first (piece by piece when the
// whole text does not convert).
bson::BSONObj utf8StringToBsonForQueryHis(std::string text);
// Line ends and tabs to spaces, the repair, UTF-8 to GBK and '\uXXXX' escapes to GBK.
bson::BSONObj utf8StringToBsonEx(std::string text);

// A copy with CR, LF and tab turned into spaces and the largest double repaired.
std::string getValidDataString(const std::string& text);
// In place: only the 16-digit form of the largest double repaired.
void fixJsonString(std::string& text);

// The BSON library's own text form; any failure gives an empty text.
std::string bsonToString(bson::BSONObj obj);

// The compact text form: { a: 1.0, b: [ true, "x" ], c: { d: null } }.
void tranBoToString(const bson::BSONObj& obj, bson::StringBuilder& out, bool isArray);
void tranBeToString(bson::BSONElement& element, bson::StringBuilder& out, bool withName);
std::string bsonFullToString(bson::BSONObj obj);

// JSON string escaping; bytes of 0x80 and above are kept as they are.
std::string escape(std::string text, bool escapeSlash = false);

// The element's value read as a document. Throws the library's invalid-size exception
// when the value cannot be a document that lies inside the element.
bson::BSONObj embeddedObject(bson::BSONElement element);

// The JSON writer. `pretty` 0 writes one line; a positive value indents by levels. The
// largest double, infinities and NaN are written "1.797693134862316e+308".
std::string bsonToJsonString(bson::BSONElement element, bson::JsonStringFormat format,
                             bool includeFieldNames, int pretty);
std::string bsonToJsonString(bson::BSONObj obj, bson::JsonStringFormat format, int pretty);
// `format` as a number: 0 Strict, 1 TenGen, 2 JS; any other number is taken as Strict.
std::string bsonToJsonString(bson::BSONObj obj, int format, int pretty);
inline std::string bsonToJsonString(bson::BSONObj obj) {
    return bsonToJsonString(obj, bson::JsonStringFormat::Strict, 0);
}

// One string element per entry, in key order. A key is cut at its first zero byte.
bson::BSONObj to_bson(const std::map<std::string, std::string>& values);

// Elements by their decimal names ("0", "1", ...): gaps hold empty (EOO) elements,
// other names are passed over.
std::vector<bson::BSONElement> bsonToArray(const bson::BSONObj& obj);

}  // namespace utils
