#include "libs/base/src/net/rpc_logcenter_struct.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

namespace net {

namespace logstruct {

void readText(const bson::BSONObj& document, const char* key, std::string& value) {
    const bson::BSONElement e = document.getField(key);
    if (e.type() == bson::String) {
        value = e.String();
    }
}

void readDouble(const bson::BSONObj& document, const char* key, double& value) {
    const bson::BSONElement e = document.getField(key);
    switch (e.type()) {
        case bson::EOO:
            return;
        case bson::NumberDouble:
            value = e.Double();
            return;
        case bson::NumberInt:
            value = e.Int();
            return;
        case bson::NumberLong:
            value = static_cast<double>(e.Long());
            return;
        default:
            value = 0;
    }
}

void readInt(const bson::BSONObj& document, const char* key, int& value) {
    const bson::BSONElement e = document.getField(key);
    switch (e.type()) {
        case bson::EOO:
            return;
        case bson::NumberInt:
            value = e.Int();
            return;
        case bson::NumberLong:
            value = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(e.Long())));
            return;
        case bson::NumberDouble: {
            // A double outside the int range (or NaN) has no int value to truncate to.
            const double d = e.Double();
            if (std::isnan(d)) {
                value = 0;
            } else if (d >= 2147483647.0) {
                value = INT_MAX;
            } else if (d <= -2147483648.0) {
                value = INT_MIN;
            } else {
                value = static_cast<int>(d);
            }
            return;
        }
        default:
            value = 0;
    }
}

void readBool(const bson::BSONObj& document, const char* key, bool& value) {
    const bson::BSONElement e = document.getField(key);
    if (e.eoo()) {
        return;
    }
    value = e.type() == bson::Bool && e.boolean();
}

}  // namespace logstruct

using logstruct::readDouble;
using logstruct::readInt;
using logstruct::readText;

namespace {

template <class T>
bson::BSONObj toDocument(const T& record) {
    bson::BSONObjBuilder builder;
    record.appendElements(builder);
    return builder.obj();
}

}  // namespace

// ------------------------------------------------------------------ CLogInfo

CLogInfo::CLogInfo(std::string typeID_, std::string logLevel_, std::string serviceTag_,
                   std::string content_)
    : typeID(std::move(typeID_)),
      logLevel(std::move(logLevel_)),
      serviceTag(std::move(serviceTag_)),
      content(std::move(content_)) {}

void CLogInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("typeID", typeID);
    builder.append("logLevel", logLevel);
    builder.append("serviceTag", serviceTag);
    builder.append("content", content);
}

void CLogInfo::bsonValueFromObj(bson::BSONObj document) {
    readText(document, "typeID", typeID);
    readText(document, "logLevel", logLevel);
    readText(document, "serviceTag", serviceTag);
    readText(document, "content", content);
}

bson::BSONObj CLogInfo::toBson() const {
    return toDocument(*this);
}

// ------------------------------------------------------------------ CTopoInfo

void CTopoInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("m_strServer", m_strServer);
    builder.append("m_strclient", m_strclient);
    builder.append("m_dDelay", m_dDelay);
    builder.append("m_strStatus", m_strStatus);
    builder.append("m_nTime", m_nTime);
    builder.append("m_strTag", m_strTag);
    builder.append("m_strAddr", m_strAddr);
    builder.append("m_strServerAddr", m_strServerAddr);
    builder.append("m_strClientAddr", m_strClientAddr);
}

void CTopoInfo::bsonValueFromObj(bson::BSONObj document) {
    readText(document, "m_strServer", m_strServer);
    readText(document, "m_strclient", m_strclient);
    readDouble(document, "m_dDelay", m_dDelay);
    readText(document, "m_strStatus", m_strStatus);
    readInt(document, "m_nTime", m_nTime);
    readText(document, "m_strTag", m_strTag);
    readText(document, "m_strAddr", m_strAddr);
    readText(document, "m_strServerAddr", m_strServerAddr);
    readText(document, "m_strClientAddr", m_strClientAddr);
}

bson::BSONObj CTopoInfo::toBson() const {
    return toDocument(*this);
}

// ------------------------------------------------------------------ CReqStatis

void CReqStatis::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("m_strRequest", m_strRequest);
    builder.append("m_dMaxTime", m_dMaxTime);
    builder.append("m_dMinTime", m_dMinTime);
    builder.append("m_dAvgTime", m_dAvgTime);
    builder.append("m_dCurrentTime", m_dCurrentTime);
    builder.append("m_dTotalTime", m_dTotalTime);
    builder.append("m_dSpeed", m_dSpeed);
    builder.append("m_dCurrentTraffic", m_dCurrentTraffic);
    builder.append("m_dTotalTraffic", m_dTotalTraffic);
    builder.append("m_nCurrentNum", m_nCurrentNum);
    builder.append("m_nTotalNum", m_nTotalNum);
    builder.append("m_nErrorNum", m_nErrorNum);
    builder.append("m_nTime", m_nTime);
}

void CReqStatis::bsonValueFromObj(bson::BSONObj document) {
    readText(document, "m_strRequest", m_strRequest);
    readDouble(document, "m_dMaxTime", m_dMaxTime);
    readDouble(document, "m_dMinTime", m_dMinTime);
    readDouble(document, "m_dAvgTime", m_dAvgTime);
    readDouble(document, "m_dCurrentTime", m_dCurrentTime);
    readDouble(document, "m_dTotalTime", m_dTotalTime);
    readDouble(document, "m_dSpeed", m_dSpeed);
    readDouble(document, "m_dCurrentTraffic", m_dCurrentTraffic);
    readDouble(document, "m_dTotalTraffic", m_dTotalTraffic);
    readInt(document, "m_nCurrentNum", m_nCurrentNum);
    readInt(document, "m_nTotalNum", m_nTotalNum);
    readInt(document, "m_nErrorNum", m_nErrorNum);
    readInt(document, "m_nTime", m_nTime);
}

bson::BSONObj CReqStatis::toBson() const {
    return toDocument(*this);
}

// ------------------------------------------------------------------ CRCViolationInfo

void CRCViolationInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("m_strDate", m_strDate);
    builder.append("m_strTime", m_strTime);
    builder.append("m_strAccountID", m_strAccountID);
    builder.append("m_strAccountName", m_strAccountName);
    builder.append("m_strRCType", m_strRCType);
    builder.append("m_strRcMsg", m_strRcMsg);
    builder.append("m_strAdditionalMsg", m_strAdditionalMsg);
}

void CRCViolationInfo::bsonValueFromObj(bson::BSONObj document) {
    readText(document, "m_strDate", m_strDate);
    readText(document, "m_strTime", m_strTime);
    readText(document, "m_strAccountID", m_strAccountID);
    readText(document, "m_strAccountName", m_strAccountName);
    readText(document, "m_strRCType", m_strRCType);
    readText(document, "m_strRcMsg", m_strRcMsg);
    readText(document, "m_strAdditionalMsg", m_strAdditionalMsg);
}

bson::BSONObj CRCViolationInfo::toBson() const {
    return toDocument(*this);
}

// ------------------------------------------------------------------ CRCViolationLogInfo

CRCViolationLogInfo::CRCViolationLogInfo(std::string typeID_, std::string logLevel_,
                                         std::string serviceTag_,
                                         boost::shared_ptr<CRCViolationInfo> violationInfo_)
    : typeID(std::move(typeID_)),
      logLevel(std::move(logLevel_)),
      serviceTag(std::move(serviceTag_)),
      violationInfo(std::move(violationInfo_)) {}

void CRCViolationLogInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("typeID", typeID);
    builder.append("logLevel", logLevel);
    builder.append("serviceTag", serviceTag);
    logstruct::appendRecord(builder, "violationInfo", violationInfo);
}

void CRCViolationLogInfo::bsonValueFromObj(bson::BSONObj document) {
    readText(document, "typeID", typeID);
    readText(document, "logLevel", logLevel);
    readText(document, "serviceTag", serviceTag);
    const bson::BSONElement e = document.getField("violationInfo");
    if (e.type() == bson::Object) {
        boost::shared_ptr<CRCViolationInfo> info(new CRCViolationInfo());
        info->bsonValueFromObj(e.embeddedObject());
        violationInfo = info;
    }
}

bson::BSONObj CRCViolationLogInfo::toBson() const {
    return toDocument(*this);
}

int regist_LogStruct() {
    static std::atomic<bool> s_isRegisted{false};
    s_isRegisted.store(true);
    return 0;
}

}  // namespace net
