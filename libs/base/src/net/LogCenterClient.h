// The process's standing connection to the remote log service.
//
// A log-service client (rpc_logcenter.h) that follows its connection: the connected flag
// is set by every successful connection event and cleared by every failed or lost one.
// Log records and violation logs written while connected go out at once; written while
// not connected they wait in a queue, and both queues are sent, oldest first, each time
// the connection is made. A write the service answers with an error (time-out and lost
// connection included) is logged and queued again, to go out with the next flush.
//
// The queues are bounded (10000 records each by default): a log service that stays away
// must not grow the host's memory without limit. When a queue is full its oldest record
// is dropped and counted.
//
// The engine holds the object by a shared pointer; `start` needs that.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/rpc_logcenter.h"
#include "libs/base/src/net/rpc_logcenter_struct.h"
#include "utils/bson.h"

namespace net {

class RPCClient;

class CLogCenterClient : public rpc_logcenter_client,
                         public boost::enable_shared_from_this<CLogCenterClient> {
  public:
    static constexpr size_t DEFAULT_QUEUE_LIMIT = 10000;

    explicit CLogCenterClient(boost::shared_ptr<RPCClient> client);
    ~CLogCenterClient() override;

    // Subscribes to the connection's events. Throws boost::bad_weak_ptr when the object
    // is not owned by a shared pointer.
    void start();

    bool isConnected() const { return m_bConnected.load(std::memory_order_acquire); }

    // Sends the record when connected, else queues it.
    void writeLog(const std::string& typeID, const std::string& logLevel,
                  const std::string& serviceTag, const std::string& content);
    // The same for a violation; the queued record shares `info` with the caller.
    void writeRCViolationLog(const std::string& typeID, const std::string& logLevel,
                             const std::string& serviceTag,
                             const boost::shared_ptr<CRCViolationInfo>& info);

    // Moves the oldest queued log records, at most `maxCount` of them and in queue order,
    // to the end of `logInfos` (callers pass an empty list). 0 or less moves nothing.
    void getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& logInfos, const int& maxCount);

    // Handlers: connection events and the completions of single writes.
    void onConnected(bson::BSONObj error);
    void onWriteLog(bool success, bson::BSONObj error, const std::string& typeID,
                    const std::string& logLevel, const std::string& serviceTag,
                    const std::string& content);
    void onWriteRCViolationLog(bool success, bson::BSONObj error, const std::string& typeID,
                               const std::string& logLevel, const std::string& serviceTag,
                               const boost::shared_ptr<CRCViolationInfo>& info);

    // Queue bounds (at least 1) and what they cost.
    void setQueueLimit(size_t limit);
    size_t queuedLogCount();
    size_t queuedViolationCount();
    unsigned long long droppedLogCount() const { return m_droppedLogs.load(); }
    unsigned long long droppedViolationCount() const { return m_droppedViolations.load(); }

  private:
    void sendLog(const boost::shared_ptr<CLogInfo>& info);
    void sendRCViolationLog(const boost::shared_ptr<CRCViolationLogInfo>& log);
    void queueLog(const boost::shared_ptr<CLogInfo>& info);
    void queueRCViolationLog(const boost::shared_ptr<CRCViolationLogInfo>& log);

    std::atomic<bool> m_bConnected{false};
    std::recursive_mutex m_mutex;
    std::deque<boost::shared_ptr<CLogInfo>> m_logInfos;
    std::deque<boost::shared_ptr<CRCViolationLogInfo>> m_rcViolationLogInfos;
    size_t m_queueLimit = DEFAULT_QUEUE_LIMIT;
    std::atomic<unsigned long long> m_droppedLogs{0};
    std::atomic<unsigned long long> m_droppedViolations{0};
};

}  // namespace net
