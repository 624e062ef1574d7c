// The records the process exchanges with the remote log service: log entries, topology
// entries, request statistics and risk-control violations.
//
// They are plain value classes, not registered records: no type id, no factory. Each has
// a writer that appends its fields (keys are the member names) to a builder without
// opening a document, and a lenient reader:
// - a text field takes a string element; any other type leaves it unchanged;
// - a double field takes a double, converts an int32 or int64; any other type gives 0;
// - an int field takes an int32, the low 32 bits of an int64, a double truncated toward
//   zero (out-of-range doubles clamp, NaN gives 0); any other type gives 0;
// - a field whose key is absent keeps its value.
//
// Lists travel as a BSON array of embedded documents ("0", "1", ...; a null entry is an
// empty document). A map from text to a list travels as one array alternating a string
// key and the key's list.
#pragma once

#include <float.h>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "utils/bson.h"

namespace net {

// "system": the user name of records the process makes itself.
static const std::string SYSTEM_USER = "系统";

class CLogInfo {
  public:
    CLogInfo() = default;
    CLogInfo(std::string typeID, std::string logLevel, std::string serviceTag, std::string content);

    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj document);
    // The fields as a document of their own.
    bson::BSONObj toBson() const;

    std::string typeID;
    std::string logLevel;
    std::string serviceTag;
    std::string content;
};

class CTopoInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj document);
    bson::BSONObj toBson() const;

    std::string m_strServer;
    // Lower-case "c" on the wire, beside "m_strClientAddr" with a capital one.
    std::string m_strclient;
    double m_dDelay = DBL_MAX;
    std::string m_strStatus;
    int m_nTime = INT_MAX;
    std::string m_strTag;
    std::string m_strAddr;
    std::string m_strServerAddr;
    std::string m_strClientAddr;
};

// The running statistics of one request name, as the traffic watch produces them.
class CReqStatis {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj document);
    bson::BSONObj toBson() const;

    std::string m_strRequest;
    double m_dMaxTime = 0;
    double m_dMinTime = 0;
    double m_dAvgTime = 0;
    double m_dCurrentTime = 0;
    double m_dTotalTime = 0;
    double m_dSpeed = 0;
    double m_dCurrentTraffic = 0;
    double m_dTotalTraffic = 0;
    int m_nCurrentNum = 0;
    int m_nTotalNum = 0;
    int m_nErrorNum = 0;
    int m_nTime = 0;
};

class CRCViolationInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj document);
    bson::BSONObj toBson() const;

    std::string m_strDate;
    std::string m_strTime;
    std::string m_strAccountID;
    std::string m_strAccountName;
    std::string m_strRCType;
    std::string m_strRcMsg;
    std::string m_strAdditionalMsg;
};

// A violation with its log header. The violation is shared with whoever made it.
class CRCViolationLogInfo {
  public:
    CRCViolationLogInfo() = default;
    CRCViolationLogInfo(std::string typeID, std::string logLevel, std::string serviceTag,
                        boost::shared_ptr<CRCViolationInfo> violationInfo);

    // Always writes "violationInfo", as an empty document when there is none.
    void appendElements(bson::BSONObjBuilder& builder) const;
    // Replaces the violation only when "violationInfo" is an embedded document.
    void bsonValueFromObj(bson::BSONObj document);
    bson::BSONObj toBson() const;

    std::string typeID;
    std::string logLevel;
    std::string serviceTag;
    boost::shared_ptr<CRCViolationInfo> violationInfo;
};

typedef std::vector<boost::shared_ptr<CLogInfo>> CLogInfoList;
typedef std::vector<boost::shared_ptr<CTopoInfo>> CTopoInfoList;
typedef std::vector<boost::shared_ptr<CReqStatis>> CReqStatisList;
typedef std::map<std::string, CReqStatisList> CReqStatisMap;

// Nothing to register (the records have no registry entry); kept for the module set.
int regist_LogStruct();

namespace logstruct {

// Field readers shared by the records and the clients.
void readText(const bson::BSONObj& document, const char* key, std::string& value);
void readDouble(const bson::BSONObj& document, const char* key, double& value);
void readInt(const bson::BSONObj& document, const char* key, int& value);
// "success": a boolean gives its value, another type false, an absent key no change.
void readBool(const bson::BSONObj& document, const char* key, bool& value);

// Appends one record as an embedded document under `key` (empty for a null pointer).
template <class T>
void appendRecord(bson::BSONObjBuilder& builder, const char* key, const boost::shared_ptr<T>& p) {
    bson::BSONObjBuilder sub(builder.subobjStart(key));
    if (p) {
        p->appendElements(sub);
    }
    sub.done();
}

template <class T>
void appendListElements(bson::BSONArrayBuilder& array,
                        const std::vector<boost::shared_ptr<T>>& list) {
    for (const auto& p : list) {
        bson::BSONObjBuilder sub(array.subobjStart());
        if (p) {
            p->appendElements(sub);
        }
        sub.done();
    }
}

template <class T>
void appendList(bson::BSONObjBuilder& builder, const char* key,
                const std::vector<boost::shared_ptr<T>>& list) {
    bson::BSONArrayBuilder array(builder.subarrayStart(key));
    appendListElements(array, list);
    array.done();
}

// Resizes `list` to the array's length and fills each slot whose element is a document;
// an absent or non-array element leaves the list unchanged.
template <class T>
void readListElement(const bson::BSONElement& element, std::vector<boost::shared_ptr<T>>& list) {
    if (element.type() != bson::Array) {
        return;
    }
    std::vector<bson::BSONElement> items;
    bson::BSONObjIterator it(element.embeddedObject());
    while (it.more()) {
        items.push_back(it.next());
    }
    list.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].type() == bson::Object) {
            boost::shared_ptr<T> record(new T());
            record->bsonValueFromObj(items[i].embeddedObject());
            list[i] = record;
        }
    }
}

template <class T>
void readList(const bson::BSONObj& document, const char* key,
              std::vector<boost::shared_ptr<T>>& list) {
    readListElement(document.getField(key), list);
}

template <class T>
void appendMap(bson::BSONObjBuilder& builder, const char* key,
               const std::map<std::string, std::vector<boost::shared_ptr<T>>>& map) {
    bson::BSONArrayBuilder array(builder.subarrayStart(key));
    for (const auto& entry : map) {
        array.append(entry.first);
        bson::BSONArrayBuilder list(array.subarrayStart());
        appendListElements(list, entry.second);
        list.done();
    }
    array.done();
}

// Pairs (key, list) from the start of the array; a pair whose key is already in the map
// is skipped, a trailing key without a list is ignored.
template <class T>
void readMap(const bson::BSONObj& document, const char* key,
             std::map<std::string, std::vector<boost::shared_ptr<T>>>& map) {
    const bson::BSONElement element = document.getField(key);
    if (element.type() != bson::Array) {
        return;
    }
    std::vector<bson::BSONElement> items;
    bson::BSONObjIterator it(element.embeddedObject());
    while (it.more()) {
        items.push_back(it.next());
    }
    std::string name;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].type() == bson::String) {
            name = items[i].String();
        }
        if (map.count(name)) {
            continue;
        }
        std::vector<boost::shared_ptr<T>> list;
        readListElement(items[i + 1], list);
        map.emplace(name, std::move(list));
    }
}

}  // namespace logstruct

}  // namespace net
