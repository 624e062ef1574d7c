#include "libs/base/src/net/LogCenterClient.h"

#include <algorithm>
#include <utility>

namespace net {

namespace {

void readText(const bson::BSONObj& obj, const char* name, std::string& out) {
    const bson::BSONElement e = obj.getField(name);
    if (e.type() == bson::String) {
        out = e.String();
    }
}

void readInt(const bson::BSONObj& obj, const char* name, int& out) {
    const bson::BSONElement e = obj.getField(name);
    if (e.type() == bson::NumberInt) {
        out = e.Int();
    }
}

void readDouble(const bson::BSONObj& obj, const char* name, double& out) {
    const bson::BSONElement e = obj.getField(name);
    if (e.isNumber()) {
        out = e.numberDouble();
    }
}

}  // namespace

void CLogInfo::bsonValueFromObj(const bson::BSONObj& obj) {
    readText(obj, "typeID", typeID);
    readText(obj, "logLevel", logLevel);
    readText(obj, "serviceTag", serviceTag);
    readText(obj, "content", content);
}

void CLogInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("typeID", typeID);
    builder.append("logLevel", logLevel);
    builder.append("serviceTag", serviceTag);
    builder.append("content", content);
}

bson::BSONObj CLogInfo::toBson() const {
    bson::BSONObjBuilder builder;
    appendElements(builder);
    return builder.obj();
}

void CTopoInfo::bsonValueFromObj(const bson::BSONObj& obj) {
    readText(obj, "m_strServer", m_strServer);
    readText(obj, "m_strclient", m_strclient);
    readDouble(obj, "m_dDelay", m_dDelay);
    readText(obj, "m_strStatus", m_strStatus);
    readInt(obj, "m_nTime", m_nTime);
    readText(obj, "m_strTag", m_strTag);
    readText(obj, "m_strAddr", m_strAddr);
    readText(obj, "m_strServerAddr", m_strServerAddr);
    readText(obj, "m_strClientAddr", m_strClientAddr);
}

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

bson::BSONObj CTopoInfo::toBson() const {
    bson::BSONObjBuilder builder;
    appendElements(builder);
    return builder.obj();
}

CLogCenterClient::CLogCenterClient(boost::shared_ptr<RPCClient> client)
    : m_client(std::move(client)) {}

CLogCenterClient::~CLogCenterClient() = default;

void CLogCenterClient::start() {}

void CLogCenterClient::writeLog(const std::string& typeID, const std::string& logLevel,
                                const std::string& serviceTag, const std::string& content) {
    auto info = boost::shared_ptr<CLogInfo>(new CLogInfo{typeID, logLevel, serviceTag, content});
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!isConnected()) {
            m_logInfos.push_back(info);
            return;
        }
    }
    sendLog(info);
}

void CLogCenterClient::writeRCViolationLog(const std::string& typeID, const std::string& logLevel,
                                           const std::string& serviceTag,
                                           const boost::shared_ptr<CRCViolationInfo>& info) {
    auto log =
        boost::shared_ptr<CRCViolationLog>(new CRCViolationLog{typeID, logLevel, serviceTag, info});
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!isConnected()) {
            m_violationLogs.push_back(log);
            return;
        }
    }
    sendRCViolationLog(log);
}

void CLogCenterClient::getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& out, const int& max) {
    if (max <= 0) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t n = std::min(m_logInfos.size(), static_cast<size_t>(max));
    out.reserve(out.size() + n);
    while (n-- > 0) {
        out.push_back(std::move(m_logInfos.front()));
        m_logInfos.pop_front();
    }
}

size_t CLogCenterClient::queuedLogCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_logInfos.size();
}

size_t CLogCenterClient::queuedViolationCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_violationLogs.size();
}

void CLogCenterClient::writeTopoInfo_async(const boost::shared_ptr<CTopoInfo>&, const WriteHandler&,
                                           unsigned char) {}

void CLogCenterClient::writeReqStatis_async(const std::string&,
                                            const std::vector<boost::shared_ptr<CReqStatis>>&,
                                            const WriteHandler&, unsigned char) {}

void CLogCenterClient::sendLog(const boost::shared_ptr<CLogInfo>&) {}

void CLogCenterClient::sendRCViolationLog(const boost::shared_ptr<CRCViolationLog>&) {}

void CLogCenterClient::setConnected(bool connected) {
    std::deque<boost::shared_ptr<CLogInfo>> logs;
    std::deque<boost::shared_ptr<CRCViolationLog>> violations;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_bConnected.store(connected, std::memory_order_release);
        if (!connected) {
            return;
        }
        logs.swap(m_logInfos);
        violations.swap(m_violationLogs);
    }
    for (const auto& log : logs) {
        sendLog(log);
    }
    for (const auto& violation : violations) {
        sendRCViolationLog(violation);
    }
}

}  // namespace net
