// Plain records of the risk-control rule module: written and read key by key, outside
// the type registry (no type element, no extension text).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "utils/bson.h"

namespace qzservice {

// One basic-rule rate as four texts.
class CStkBasicRate {
  public:
    CStkBasicRate() = default;

    void appendElements(bson::BSONObjBuilder& builder) const;
    // A key that is missing, or not a string, leaves its member as it was.
    void bsonValueFromObj(bson::BSONObj obj);

    std::string warn_value;
    std::string stop_value;
    std::string key;
    std::string desc;
};

// Global reverse-trade and knock-trade groups, exemptions and switches.
class CGlobalReverseBucketRC {
  public:
    CGlobalReverseBucketRC() = default;

    void appendElements(bson::BSONObjBuilder& builder) const;
    // A missing key leaves its member as it was; a switch reads true only from a BSON
    // boolean holding true.
    void bsonValueFromObj(bson::BSONObj obj);

    bool m_bReverseEnabled = true;
    std::map<std::string, std::vector<std::string> > m_reverseGroups;
    bool m_bBucketEnabled = true;
    std::map<std::string, std::vector<std::string> > m_bucketGroups;
    bool m_bIgnoreCanceldOrder = false;
    std::map<std::string, std::vector<int> > m_reverseExemptCategorys;
    std::map<std::string, std::vector<int> > m_bucketExemptCategorys;
    bool m_reverseCheckProduct = false;
    bool m_bReverseCheckWarning = false;
    bool m_bReverseRCApprove = false;
    std::vector<int> m_bucketExemptCategorys2;
    std::vector<std::string> m_bucketExemptCode2;
};

}  // namespace qzservice
