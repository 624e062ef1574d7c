#include "libs/base/src/net/RPCRequestProcessor.h"

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "utils/QZError.h"
#include "utils/commonFunc.h"

namespace net {

namespace {

constexpr int kNoHandlerError = 200005;

void reply(const bson::BSONObj& params, int status, long long requestId,
           const boost::shared_ptr<NetConnection>& connection) {
    bson::BSONObjBuilder b;
    b.append("params", params);
    b.append("status", status);
    sendBsonData(b.obj(), requestId, connection, PACKAGE_RPC, 0);
}

}  // namespace

RPCRequestProcessor::RPCRequestProcessor() = default;

RPCRequestProcessor::~RPCRequestProcessor() = default;

void RPCRequestProcessor::onRequest(const std::string& method, const bson::BSONObj& params,
                                    long long requestId,
                                    const boost::shared_ptr<NetConnection>& connection) {
    onRequest(utils::hash(method), params, requestId, connection);
}

void RPCRequestProcessor::onRequest(uint64_t key, const bson::BSONObj& params, long long requestId,
                                    const boost::shared_ptr<NetConnection>& connection) {
    const auto it = m_funcTable.find(key);
    if (it == m_funcTable.end()) {
        if (requestId != 0) {
            reply(utils::QZError::makeErrorBson(kNoHandlerError), 1, requestId, connection);
        }
        return;
    }
    bson::BSONObj result;
    try {
        if (!it->second) {
            throw std::bad_function_call();
        }
        result = it->second(params, requestId, connection);
    } catch (const utils::QZError& e) {
        reply(e.toBson(), 1, requestId, connection);
        return;
    } catch (const bson::BSONObj& e) {
        reply(e, 1, requestId, connection);
        return;
    } catch (...) {
        reply(utils::QZError::makeErrorBson(std::string("未知错误")), 1, requestId, connection);
        return;
    }
    if (result.objsize() > 5) {
        reply(result, 0, requestId, connection);
    }
}

void RPCRequestProcessor::onLogRequest(const long long& /*requestId*/,
                                       boost::shared_ptr<NetConnection> /*connection*/) {}

void RPCRequestProcessor::registerFunc(const std::string& method, const RPCHandler& handler) {
    registerFunc(utils::hash(method), handler);
}

void RPCRequestProcessor::registerFunc(uint64_t key, const RPCHandler& handler) {
    if (m_inited) {
        return;
    }
    m_funcTable[key] = handler;
}

void RPCRequestProcessor::setFuncTable(const std::map<std::string, RPCHandler>& table) {
    if (m_inited) {
        return;
    }
    for (const auto& entry : table) {
        m_funcTable[utils::hash(entry.first)] = entry.second;
    }
}

void RPCRequestProcessor::setFuncTable(const RPCFuncTable& table) {
    if (m_inited || &table == &m_funcTable) {
        return;
    }
    m_funcTable = table;
    m_funcTable.max_load_factor(table.max_load_factor());
}

}  // namespace net
