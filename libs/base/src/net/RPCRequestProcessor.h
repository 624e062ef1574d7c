// The request handlers of an endpoint, keyed by a 64-bit function key: a
// method name by its CRC-64 hash, a numeric function id by itself. Fill the
// table before the endpoint starts and freeze it with setInited(true); it is
// not locked.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "utils/bson.h"

namespace net {

class NetConnection;
class CLogInfo;

using RPCHandler = std::function<bson::BSONObj(const bson::BSONObj& params, long long requestId,
                                               const boost::shared_ptr<NetConnection>& connection)>;

using RPCFuncTable = std::unordered_map<uint64_t, RPCHandler>;

class RPCRequestProcessor {
  public:
    RPCRequestProcessor();
    RPCRequestProcessor(const RPCRequestProcessor&) = delete;
    RPCRequestProcessor& operator=(const RPCRequestProcessor&) = delete;
    virtual ~RPCRequestProcessor();

    // Dispatches by utils::hash(method).
    virtual void onRequest(const std::string& method, const bson::BSONObj& params,
                           long long requestId, const boost::shared_ptr<NetConnection>& connection);
    // Runs the handler and answers on the connection with {"params", "status"}:
    // status 0 with a non-empty result (an empty result sends nothing), status 1
    // with the error of a throwing handler, and 200005 for an unknown key
    // unless the request id is 0 (a local event).
    virtual void onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                           const boost::shared_ptr<NetConnection>& connection);
    virtual void onLogRequest(const long long& requestId,
                              boost::shared_ptr<NetConnection> connection);

    void setInited(bool inited) { m_inited = inited; }
    bool isInited() const { return m_inited; }

    void registerFunc(const std::string& method, const RPCHandler& handler);
    void registerFunc(uint64_t key, const RPCHandler& handler);
    // Adds the entries under the hashes of their names; other entries stay.
    void setFuncTable(const std::map<std::string, RPCHandler>& table);
    // Replaces the whole table.
    void setFuncTable(const RPCFuncTable& table);

    const RPCFuncTable& getFuncTable() const { return m_funcTable; }

    // Fired with the records of every log-records frame that holds any.
    boost::signals2::signal<void(const std::vector<boost::shared_ptr<CLogInfo>>&)> logRecordsSignal;

  protected:
    RPCFuncTable m_funcTable;
    bool m_inited = false;
};

}  // namespace net
