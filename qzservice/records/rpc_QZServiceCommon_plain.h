// The client identity that services exchange: a plain record outside the type
// registry. It writes its two members under fixed keys into a document the
// caller opened and reads them back key by key; a missing key leaves its member
// as it was.
#pragma once

#include <climits>
#include <string>

#include "utils/bson.h"

namespace qzservice {

class CClientInfo {
  public:
    // "m_nClientID" as an int32, then "m_strUserName" as a string.
    void appendElements(bson::BSONObjBuilder& builder) const;
    // "m_nClientID" of any type is read as a 32-bit number (doubles truncated,
    // 64-bit numbers cut to their low 32 bits, other types 0); "m_strUserName" is
    // taken only when it is a string.
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nClientID = INT_MAX;
    std::string m_strUserName;
};

}  // namespace qzservice
