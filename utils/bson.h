// The BSON library is the legacy MongoDB C++ driver. The code base speaks of its
// types through the short `bson::` names below, so that no file outside this
// header needs to know where they come from.
#pragma once

#include <mongo/bson/bson.h>
#include <mongo/db/json.h>

namespace bson {

using mongo::BSONArray;
using mongo::BSONArrayBuilder;
using mongo::BSONElement;
using mongo::BSONObj;
using mongo::BSONObjBuilder;
using mongo::BSONObjIterator;
using mongo::BSONType;
using mongo::fromjson;
using mongo::JsonStringFormat;
using mongo::msgasserted;
using mongo::StringBuilder;
using mongo::StringData;
using mongo::TrivialAllocator;

using bo = mongo::BSONObj;
using be = mongo::BSONElement;
using bob = mongo::BSONObjBuilder;
using bab = mongo::BSONArrayBuilder;

// The BSON library's exceptions (user assertions carry their code in getCode()).
using mongo::DBException;

}  // namespace bson

// BSON element type codes, for code that dispatches on an element's type.
namespace bson {
using mongo::Array;
using mongo::Bool;
using mongo::EOO;
using mongo::jstNULL;
using mongo::NumberDouble;
using mongo::NumberInt;
using mongo::NumberLong;
using mongo::Object;
using mongo::String;
}  // namespace bson
