// BSON helpers: everything of bsonFunc.h (JSON <-> BSON, the JSON writer, small fixed
// documents, to_bson, bsonToArray), and readers of one named field of a document.
#pragma once

#include <string>
#include <vector>

#include "utils/bson.h"
#include "utils/bsonFunc.h"

namespace utils {

// Field readers. `name` is a dotted path ("a.b" reaches "b" inside the document "a").
// A missing field gives the default, or with `strict` set a thrown std::string naming
// the field; which exception a wrong type raises is fixed per reader and part of the
// interface, so callers can tell a missing field from a malformed one.
int getFieldValInt(const bson::BSONObj& doc, const std::string& name, bool strict, int def);
long long getFieldValInt64(const bson::BSONObj& doc, const std::string& name, bool strict,
                           const long long& def);
double getFieldValDouble(const bson::BSONObj& doc, const std::string& name, bool strict,
                         const double& def);
std::string getFieldValStr(const bson::BSONObj& doc, const std::string& name, bool strict,
                           const std::string& def);
bool getFieldValBool(const bson::BSONObj& doc, const std::string& name, bool strict, bool def);
// The field as text by the caller's type code: 1 int, 2 long long, 3 double, 4 string,
// 5 bool, 6 one character.
std::string getFieldVal(const bson::BSONObj& doc, const std::string& name, unsigned char type,
                        bool strict, const std::string& def);
void getFieldValVecStr(std::vector<std::string>& out, const bson::BSONObj& doc,
                       const std::string& name, bool strict);
void get_be_vec(std::vector<std::string>& out, const bson::BSONObj& doc, const std::string& name);

// The field as text by its own type; throws std::string when it is missing and
// std::invalid_argument for a type it cannot write. `out` changes only on success.
template <class T>
void get_be_val(T& out, const bson::BSONObj& doc, const char* name);
template <>
void get_be_val<std::string>(std::string& out, const bson::BSONObj& doc, const char* name);

std::string get_be_val_str(const bson::BSONObj& doc, const std::string& name, bool strict);

}  // namespace utils
