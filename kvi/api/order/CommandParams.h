// Named parameters inside the documents an order command carries (its other
// parameters, or the extra data of one code parameter).
#pragma once

#include <string>

#include "qzservice/records_fwd.h"
#include "utils/bson.h"

namespace kvi {

// Replaces every element called `name` in `document` by one element with `value`,
// appended last; the other elements keep their order. False, with the document as it
// was, for a null or empty name or when the document cannot be rebuilt. Instances:
// qzservice::EOrderPriceFlag (an int32 element) and std::string (a string element).
template <class T>
bool fillBsonParam(bson::BSONObj& document, const char* name, const T& value);

extern template bool fillBsonParam<qzservice::EOrderPriceFlag>(bson::BSONObj&, const char*,
                                                               const qzservice::EOrderPriceFlag&);
extern template bool fillBsonParam<std::string>(bson::BSONObj&, const char*, const std::string&);

}  // namespace kvi
