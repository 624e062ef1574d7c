#include "libs/base/src/net/KvLogCenterClient.h"

#include <algorithm>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/weak_ptr.hpp>

#include "utils/qzLog.h"

namespace net {

CKvLogCenterClient::CKvLogCenterClient(boost::shared_ptr<RPCClient> client)
    : rpc_kvlogcenter_client(std::move(client)) {}

CKvLogCenterClient::~CKvLogCenterClient() = default;

void CKvLogCenterClient::start() {
    // Weak: the RPC client keeps the subscription for its whole life.
    boost::weak_ptr<CKvLogCenterClient> weak = shared_from_this();
    connect_async([weak](bson::BSONObj error) {
        if (boost::shared_ptr<CKvLogCenterClient> self = weak.lock()) {
            self->onConnected(error);
        }
    });
}

void CKvLogCenterClient::onConnected(bson::BSONObj error) {
    if (!isEmptyDocument(error)) {
        QZ_LOG_INFO("[logclient] connect to logcenter error, {0}", error.toString());
        m_bConnected.store(false, std::memory_order_release);
        return;
    }
    QZ_LOG_INFO("[logclient] connect to logcenter success");
    m_bConnected.store(true, std::memory_order_release);
}

void CKvLogCenterClient::writeLog(const std::string& serviceTag, long long seq,
                                  const std::string& connection, bson::BSONObj content) {
    if (!isConnected()) {
        return;
    }
    const bson::BSONObj copy = content.getOwned();
    writeLog_async(
        serviceTag, seq, connection, copy,
        boost::bind(&CKvLogCenterClient::onWriteLog, shared_from_this(), boost::placeholders::_1,
                    boost::placeholders::_2, serviceTag, seq, connection, copy),
        0, 0);
}

void CKvLogCenterClient::writeRespLog(const std::string& serviceTag, long long seq,
                                      const std::string& connection, int size,
                                      bson::BSONObj content) {
    if (!isConnected()) {
        return;
    }
    const bson::BSONObj copy = content.getOwned();
    writeRespLog_async(serviceTag, seq, connection, size, copy,
                       boost::bind(&CKvLogCenterClient::onWriteRespLog, shared_from_this(),
                                   boost::placeholders::_1, boost::placeholders::_2, serviceTag,
                                   seq, connection, copy),
                       0, 0);
}

void CKvLogCenterClient::updateUserInfo(const std::string& userName,
                                        const std::string& connection) {
    if (!isConnected()) {
        return;
    }
    updateUserInfo_async(
        userName, connection,
        boost::bind(&CKvLogCenterClient::onUpdateUserInfo, shared_from_this(),
                    boost::placeholders::_1, boost::placeholders::_2, userName, connection),
        0, 0);
}

void CKvLogCenterClient::onWriteLog(bool, bson::BSONObj error, const std::string&, long long,
                                    const std::string&, bson::BSONObj) {
    if (!isEmptyDocument(error)) {
        QZ_LOG_ERROR("[logclient] write log error, {0}", error.toString());
    }
}

void CKvLogCenterClient::onWriteRespLog(bool, bson::BSONObj error, const std::string&, long long,
                                        const std::string&, bson::BSONObj) {
    if (!isEmptyDocument(error)) {
        QZ_LOG_ERROR("[logclient] write response log error, {0}", error.toString());
    }
}

void CKvLogCenterClient::onUpdateUserInfo(bool, bson::BSONObj error, const std::string&,
                                          const std::string&) {
    if (!isEmptyDocument(error)) {
        QZ_LOG_ERROR("[logclient] update userinfo error, {0}", error.toString());
    }
}

void CKvLogCenterClient::getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& logInfos,
                                     const int& maxCount) {
    if (maxCount <= 0) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const size_t n = std::min(m_logInfos.size(), static_cast<size_t>(maxCount));
    logInfos.insert(logInfos.end(), m_logInfos.begin(), m_logInfos.begin() + n);
    m_logInfos.erase(m_logInfos.begin(), m_logInfos.begin() + n);
}

}  // namespace net
