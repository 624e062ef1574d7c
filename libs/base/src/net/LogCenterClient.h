// The client of the remote log service and the records it carries.
//
// The engine feeds the log service through `net::CLogCenterClient`: log records and
// risk-control violation records on request, topology records and request statistics
// on the report timer, and the buffered log records an RPC server hands out when asked.
//
// This class is the interface the engine talks to, with a disabled default: it never
// connects and sends nothing, so every engine operation that would feed the log service
// runs and does nothing. Records written while not connected are queued (and can be
// drained with `getLogInfos`). A client that really talks to the log service derives
// from it and overrides `start` and the sending operations.
#pragma once

#include <float.h>
#include <atomic>
#include <climits>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/TrafficWatch.h"
#include "utils/bson.h"

namespace net {

class RPCClient;

// One log record: the element type of the "logs" array of a log-records answer.
struct CLogInfo {
    std::string typeID;
    std::string logLevel;
    std::string serviceTag;
    std::string content;

    // Members whose string element is absent (or not a string) keep their value.
    void bsonValueFromObj(const bson::BSONObj& obj);
    // Appends "typeID", "logLevel", "serviceTag" and "content".
    void appendElements(bson::BSONObjBuilder& builder) const;
    bson::BSONObj toBson() const;
};

// One topology record: a service this process talks to, as seen from here.
struct CTopoInfo {
    std::string m_strServer;
    std::string m_strclient;
    double m_dDelay = DBL_MAX;
    std::string m_strStatus;
    int m_nTime = INT_MAX;
    std::string m_strTag;
    std::string m_strAddr;
    std::string m_strServerAddr;
    std::string m_strClientAddr;

    // Members whose element is absent (or of another type) keep their value; the delay
    // is taken from any numeric element.
    void bsonValueFromObj(const bson::BSONObj& obj);
    void appendElements(bson::BSONObjBuilder& builder) const;
    bson::BSONObj toBson() const;
};

// The request statistics of one request name, as the traffic watch produces them.
typedef ReqStatisReport CReqStatis;

// A risk-control violation record, passed through to the log service unchanged.
struct CRCViolationInfo {
    bson::BSONObj detail;
};

// A violation record waiting for the connection.
struct CRCViolationLog {
    std::string typeID;
    std::string logLevel;
    std::string serviceTag;
    boost::shared_ptr<CRCViolationInfo> info;
};

class CLogCenterClient : public boost::enable_shared_from_this<CLogCenterClient> {
  public:
    // Completion of a write: the service's "success" flag and the error document (empty
    // on success).
    typedef boost::function<void(bool success, const bson::BSONObj& error)> WriteHandler;

    explicit CLogCenterClient(boost::shared_ptr<RPCClient> client);
    virtual ~CLogCenterClient();
    CLogCenterClient(const CLogCenterClient&) = delete;
    CLogCenterClient& operator=(const CLogCenterClient&) = delete;

    // Starts connecting to the log service. Disabled here: stays not connected.
    virtual void start();

    bool isConnected() const { return m_bConnected.load(std::memory_order_acquire); }

    // Sends the record when connected, else queues it.
    void writeLog(const std::string& typeID, const std::string& logLevel,
                  const std::string& serviceTag, const std::string& content);
    void writeRCViolationLog(const std::string& typeID, const std::string& logLevel,
                             const std::string& serviceTag,
                             const boost::shared_ptr<CRCViolationInfo>& info);

    // Moves the oldest queued log records, at most `max` of them and in queue order, to
    // the end of `out` (callers pass an empty list). A `max` of 0 or less moves nothing.
    void getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& out, const int& max);

    // Records waiting for the connection.
    size_t queuedLogCount();
    size_t queuedViolationCount();

    // Operations "writeTopoInfo" and "writeReqStatis". Disabled here: nothing is sent and
    // the handler is not called.
    virtual void writeTopoInfo_async(const boost::shared_ptr<CTopoInfo>& info,
                                     const WriteHandler& handler, unsigned char priority = 0);
    virtual void writeReqStatis_async(const std::string& service,
                                      const std::vector<boost::shared_ptr<CReqStatis>>& reports,
                                      const WriteHandler& handler, unsigned char priority = 0);

    const boost::shared_ptr<RPCClient>& getClient() const { return m_client; }

  protected:
    // Sending of one record on a live connection. Disabled here: the record is dropped.
    virtual void sendLog(const boost::shared_ptr<CLogInfo>& info);
    virtual void sendRCViolationLog(const boost::shared_ptr<CRCViolationLog>& log);

    // For a connecting implementation: marks the connection made (and sends what was
    // queued meanwhile) or lost.
    void setConnected(bool connected);

    boost::shared_ptr<RPCClient> m_client;
    std::atomic<bool> m_bConnected{false};
    std::recursive_mutex m_mutex;
    std::deque<boost::shared_ptr<CLogInfo>> m_logInfos;
    std::deque<boost::shared_ptr<CRCViolationLog>> m_violationLogs;
};

}  // namespace net
