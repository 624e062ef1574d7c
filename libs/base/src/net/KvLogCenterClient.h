// The client of the second log service, which records the requests and responses of an
// RPC server whose configuration asks for it ("isRequestReportLogService").
//
// It follows its connection and sends its three operations only while connected; a
// failed request is logged at ERROR and dropped: nothing is queued or retried. The engine
// holds it by a shared pointer; `start` needs that.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/rpc_kvlogcenter.h"
#include "libs/base/src/net/rpc_logcenter_struct.h"
#include "utils/bson.h"

namespace net {

class RPCClient;

class CKvLogCenterClient : public rpc_kvlogcenter_client,
                           public boost::enable_shared_from_this<CKvLogCenterClient> {
  public:
    explicit CKvLogCenterClient(boost::shared_ptr<RPCClient> client);
    ~CKvLogCenterClient() override;

    // Subscribes to the connection's events (throws boost::bad_weak_ptr when not owned
    // by a shared pointer).
    void start();
    bool isConnected() const { return m_bConnected.load(std::memory_order_acquire); }
    void onConnected(bson::BSONObj error);

    // Operation "writeLog" with {"serviceTag", "seq", "connection", "content"}.
    void writeLog(const std::string& serviceTag, long long seq, const std::string& connection,
                  bson::BSONObj content);
    // Operation "writeRespLog" with {"serviceTag", "seq", "connection", "size", "content"}.
    void writeRespLog(const std::string& serviceTag, long long seq, const std::string& connection,
                      int size, bson::BSONObj content);
    // Operation "updateUserInfo" with {"userName", "connection"}.
    void updateUserInfo(const std::string& userName, const std::string& connection);

    void onWriteLog(bool success, bson::BSONObj error, const std::string& serviceTag, long long seq,
                    const std::string& connection, bson::BSONObj content);
    void onWriteRespLog(bool success, bson::BSONObj error, const std::string& serviceTag,
                        long long seq, const std::string& connection, bson::BSONObj content);
    void onUpdateUserInfo(bool success, bson::BSONObj error, const std::string& userName,
                          const std::string& connection);

    // Nothing fills this list; it hands back at most `maxCount` of what it holds.
    void getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& logInfos, const int& maxCount);

  private:
    std::atomic<bool> m_bConnected{false};
    std::recursive_mutex m_mutex;
    std::vector<boost::shared_ptr<CLogInfo>> m_logInfos;
};

}  // namespace net
