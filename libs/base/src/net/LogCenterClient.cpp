#include "libs/base/src/net/LogCenterClient.h"

#include <algorithm>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/weak_ptr.hpp>

#include "utils/qzLog.h"

namespace net {

CLogCenterClient::CLogCenterClient(boost::shared_ptr<RPCClient> client)
    : rpc_logcenter_client(std::move(client)) {}

CLogCenterClient::~CLogCenterClient() = default;

void CLogCenterClient::start() {
    // The subscription stays with the RPC client for its whole life; a weak reference
    // keeps it from holding this object (and so the RPC client itself) for ever.
    boost::weak_ptr<CLogCenterClient> weak = shared_from_this();
    connect_async([weak](bson::BSONObj error) {
        if (boost::shared_ptr<CLogCenterClient> self = weak.lock()) {
            self->onConnected(error);
        }
    });
}

void CLogCenterClient::writeLog(const std::string& typeID, const std::string& logLevel,
                                const std::string& serviceTag, const std::string& content) {
    boost::shared_ptr<CLogInfo> info(new CLogInfo(typeID, logLevel, serviceTag, content));
    if (isConnected()) {
        sendLog(info);
    } else {
        queueLog(info);
    }
}

void CLogCenterClient::writeRCViolationLog(const std::string& typeID, const std::string& logLevel,
                                           const std::string& serviceTag,
                                           const boost::shared_ptr<CRCViolationInfo>& info) {
    boost::shared_ptr<CRCViolationLogInfo> log(
        new CRCViolationLogInfo(typeID, logLevel, serviceTag, info));
    if (isConnected()) {
        sendRCViolationLog(log);
    } else {
        queueRCViolationLog(log);
    }
}

void CLogCenterClient::getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& logInfos,
                                   const int& maxCount) {
    if (maxCount <= 0) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t n = std::min(m_logInfos.size(), static_cast<size_t>(maxCount));
    logInfos.reserve(logInfos.size() + n);
    while (n-- > 0) {
        logInfos.push_back(std::move(m_logInfos.front()));
        m_logInfos.pop_front();
    }
}

void CLogCenterClient::onConnected(bson::BSONObj error) {
    if (!isEmptyDocument(error)) {
        m_bConnected.store(false, std::memory_order_release);
        QZ_LOG_TRACE("[net] connect logCenter is error, errorMsg: {0}", error.toString());
        return;
    }
    std::deque<boost::shared_ptr<CLogInfo>> logs;
    std::deque<boost::shared_ptr<CRCViolationLogInfo>> violations;
    {
        // Taken and marked connected in one step: a writer either queued before (and its
        // record is in this flush) or sees the flag and sends itself.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        logs.swap(m_logInfos);
        violations.swap(m_rcViolationLogInfos);
        m_bConnected.store(true, std::memory_order_release);
    }
    // Sent outside the lock: a write that fails at once re-queues without meeting it.
    for (const auto& log : logs) {
        sendLog(log);
    }
    for (const auto& violation : violations) {
        sendRCViolationLog(violation);
    }
}

void CLogCenterClient::onWriteLog(bool, bson::BSONObj error, const std::string& typeID,
                                  const std::string& logLevel, const std::string& serviceTag,
                                  const std::string& content) {
    if (isEmptyDocument(error)) {
        return;
    }
    QZ_LOG_ERROR("[net] writeLog error, errorMsg: {0}", error.toString());
    queueLog(boost::shared_ptr<CLogInfo>(new CLogInfo(typeID, logLevel, serviceTag, content)));
}

void CLogCenterClient::onWriteRCViolationLog(bool, bson::BSONObj error, const std::string& typeID,
                                             const std::string& logLevel,
                                             const std::string& serviceTag,
                                             const boost::shared_ptr<CRCViolationInfo>& info) {
    if (isEmptyDocument(error)) {
        QZ_LOG_DEBUG("WriteRCViolationLog success!");
        return;
    }
    const std::string text = error.toString();
    utils::qzStdLog(utils::LL_ERROR, "writeLog error, errorMsg: %s", text.c_str());
    queueRCViolationLog(boost::shared_ptr<CRCViolationLogInfo>(
        new CRCViolationLogInfo(typeID, logLevel, serviceTag, info)));
}

void CLogCenterClient::setQueueLimit(size_t limit) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queueLimit = std::max<size_t>(limit, 1);
}

size_t CLogCenterClient::queuedLogCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_logInfos.size();
}

size_t CLogCenterClient::queuedViolationCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_rcViolationLogInfos.size();
}

void CLogCenterClient::sendLog(const boost::shared_ptr<CLogInfo>& info) {
    writeLog_async(info->serviceTag, info->content, info->typeID, info->logLevel,
                   boost::bind(&CLogCenterClient::onWriteLog, shared_from_this(),
                               boost::placeholders::_1, boost::placeholders::_2, info->typeID,
                               info->logLevel, info->serviceTag, info->content),
                   0);
}

void CLogCenterClient::sendRCViolationLog(const boost::shared_ptr<CRCViolationLogInfo>& log) {
    writeRCViolationLog_async(
        log->typeID, log->logLevel, log->serviceTag, log->violationInfo,
        boost::bind(&CLogCenterClient::onWriteRCViolationLog, shared_from_this(),
                    boost::placeholders::_1, boost::placeholders::_2, log->typeID, log->logLevel,
                    log->serviceTag, log->violationInfo),
        0);
}

void CLogCenterClient::queueLog(const boost::shared_ptr<CLogInfo>& info) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    while (m_logInfos.size() >= m_queueLimit) {
        m_logInfos.pop_front();
        m_droppedLogs.fetch_add(1);
    }
    m_logInfos.push_back(info);
}

void CLogCenterClient::queueRCViolationLog(const boost::shared_ptr<CRCViolationLogInfo>& log) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    while (m_rcViolationLogInfos.size() >= m_queueLimit) {
        m_rcViolationLogInfos.pop_front();
        m_droppedViolations.fetch_add(1);
    }
    m_rcViolationLogInfos.push_back(log);
}

}  // namespace net
