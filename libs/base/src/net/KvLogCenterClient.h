// The client of the second log service, which records the requests and responses of an
// RPC server whose configuration asks for it ("isRequestReportLogService").
//
// This class is the interface the engine talks to, with a disabled default: `start`
// connects nothing and both writes drop their record, so a server asking for the second
// log service runs unchanged when none is there. A client that really talks to it
// derives from this class and overrides the virtual operations.
#pragma once

#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "utils/bson.h"

namespace net {

class RPCClient;

class CKvLogCenterClient : public boost::enable_shared_from_this<CKvLogCenterClient> {
  public:
    explicit CKvLogCenterClient(boost::shared_ptr<RPCClient> client);
    virtual ~CKvLogCenterClient();
    CKvLogCenterClient(const CKvLogCenterClient&) = delete;
    CKvLogCenterClient& operator=(const CKvLogCenterClient&) = delete;

    // Starts connecting. Disabled here: does nothing.
    virtual void start();

    // Operation "writeLog" with {"serviceTag", "seq", "connection", "content"}.
    virtual void writeLog(const std::string& serviceTag, long long seq,
                          const std::string& connection, bson::BSONObj content);
    // Operation "writeRespLog" with {"serviceTag", "seq", "connection", "size", "content"}.
    virtual void writeRespLog(const std::string& serviceTag, long long seq,
                              const std::string& connection, int size, bson::BSONObj content);

    const boost::shared_ptr<RPCClient>& getClient() const { return m_client; }

  protected:
    boost::shared_ptr<RPCClient> m_client;
};

}  // namespace net
