#include "libs/base/src/net/rpc_kvlogcenter.h"

#include <utility>

#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/RPCClient.h"
#include "utils/QZError.h"

namespace net {

namespace {

typedef boost::function<void(bson::BSONObj, bson::BSONObj)> RawCallback;

}  // namespace

rpc_kvlogcenter_client::rpc_kvlogcenter_client() {
    genFuncMap();
}

rpc_kvlogcenter_client::rpc_kvlogcenter_client(boost::shared_ptr<RPCClient> client)
    : m_client(std::move(client)) {
    genFuncMap();
    init();
}

rpc_kvlogcenter_client::~rpc_kvlogcenter_client() = default;

void rpc_kvlogcenter_client::genFuncMap() {
    // The second log service pushes nothing.
}

void rpc_kvlogcenter_client::init() {
    if (!m_client) {
        return;
    }
    // The RPC client may outlive this object: its handler keeps its own copy of the
    // table instead of a pointer back here.
    const std::unordered_map<std::string, PushHandler> table = m_funcMap;
    m_client->setNotifyHandler([table](const std::string& method, const bson::BSONObj& params) {
        auto it = table.find(method);
        if (it != table.end() && it->second) {
            try {
                it->second(params);
            } catch (...) {
            }
        }
    });
}

void rpc_kvlogcenter_client::onNotification(const std::string& method, bson::BSONObj params) {
    auto it = m_funcMap.find(method);
    // An entry without a callable is skipped rather than thrown from the dispatch strand.
    if (it == m_funcMap.end() || !it->second) {
        return;
    }
    try {
        it->second(params);
    } catch (...) {
    }
}

void rpc_kvlogcenter_client::destroy() {
    if (m_client) {
        m_client->destroy();
    }
}

size_t rpc_kvlogcenter_client::pendingAnswerCount() {
    std::lock_guard<std::mutex> lock(m_respMutex);
    return m_mapRespParts.size();
}

// ------------------------------------------------------------------ transport

std::string rpc_kvlogcenter_client::getRealFuncName(const std::string& name) {
    return name;
}

RPCParamBuilderPtr rpc_kvlogcenter_client::createParamBuilder() {
    return IRPCParamBuilder::createCommonBuilder();
}

bson::BSONObj rpc_kvlogcenter_client::_request(const std::string& method,
                                               RPCParamBuilderPtr builder,
                                               unsigned char compressType,
                                               unsigned int requestTimeout) {
    return m_client->requestByAlloc(method, allocOf(builder), compressType, requestTimeout);
}

long long rpc_kvlogcenter_client::_emitRequest(const std::string& method,
                                               RPCParamBuilderPtr builder,
                                               const CallbackFunc& callback,
                                               unsigned char compressType,
                                               unsigned int requestTimeout) {
    return m_client->emitRequestByAlloc(method, allocOf(builder), callback, compressType,
                                        requestTimeout);
}

bson::BSONObj rpc_kvlogcenter_client::_subscribe(const std::string& method,
                                                 RPCParamBuilderPtr builder,
                                                 const CallbackFunc& callback,
                                                 long long& requestId) {
    return m_client->subscribeByAlloc(method, allocOf(builder), callback, requestId);
}

long long rpc_kvlogcenter_client::_emitSubscribe(const std::string& method,
                                                 RPCParamBuilderPtr builder,
                                                 const CallbackFunc& callback) {
    return m_client->emitSubscribeByAlloc(method, allocOf(builder), callback);
}

// ------------------------------------------------------------------ connect, disconnect

void rpc_kvlogcenter_client::connect(bson::BSONObj* error) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    try {
        const bson::BSONObj answer = _request("connect", RPCParamBuilderPtr(), 0, 0);
        if (error) {
            *error = answer.getOwned();
        }
    } catch (const bson::BSONObj& thrown) {
        if (error) {
            *error = thrown.getOwned();
        }
    }
}

void rpc_kvlogcenter_client::connect_async(const ConnectCallback& callback) {
    if (!m_client) {
        on_connect(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback);
        return;
    }
    _emitSubscribe(
        "connect", RPCParamBuilderPtr(),
        [this, callback](const bson::BSONObj& answer, const bson::BSONObj& error,
                         const bool& flag) { on_connect(answer, error, flag, callback); });
}

void rpc_kvlogcenter_client::on_connect(bson::BSONObj, bson::BSONObj error, bool,
                                        const ConnectCallback& callback) {
    {
        // Parts of answers cut off by the event will not be completed.
        std::lock_guard<std::mutex> lock(m_respMutex);
        m_mapRespParts.clear();
    }
    if (callback) {
        try {
            callback(error);
        } catch (...) {
        }
    }
}

void rpc_kvlogcenter_client::disconnect(bool& success, bson::BSONObj* error) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    try {
        const bson::BSONObj answer = _request("disconnect", RPCParamBuilderPtr(), 0, 0);
        logstruct::readBool(answer, "success", success);
    } catch (const bson::BSONObj& thrown) {
        if (error) {
            *error = thrown.getOwned();
        }
    }
}

void rpc_kvlogcenter_client::disconnect_async(const SuccessCallback& callback) {
    if (!m_client) {
        on_disconnect(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback);
        return;
    }
    _emitRequest(
        "disconnect", RPCParamBuilderPtr(),
        [this, callback](const bson::BSONObj& answer, const bson::BSONObj& error,
                         const bool& flag) { on_disconnect(answer, error, flag, callback); },
        0, 0);
}

void rpc_kvlogcenter_client::on_disconnect(bson::BSONObj answer, bson::BSONObj error, bool,
                                           const SuccessCallback& callback) {
    {
        std::lock_guard<std::mutex> lock(m_respMutex);
        m_mapRespParts.clear();
    }
    bool success = false;
    if (isEmptyDocument(error)) {
        try {
            logstruct::readBool(answer, "success", success);
        } catch (...) {
            error = parseError();
        }
    }
    if (callback) {
        try {
            callback(success, error);
        } catch (...) {
        }
    }
}

void rpc_kvlogcenter_client::on_receiveDataWithoutPack(bson::BSONObj answer, bson::BSONObj error,
                                                       bool, void* box) {
    RawCallback* callable = static_cast<RawCallback*>(box);
    if (!callable || !*callable) {
        return;
    }
    try {
        (*callable)(answer, error);
    } catch (...) {
    }
    const bson::BSONElement last = answer.getField("last");
    if (last.eoo() || (last.type() == bson::Bool && last.boolean())) {
        delete callable;
    }
}

// ------------------------------------------------------------------ service operations

long long rpc_kvlogcenter_client::emit(const char* name, const RPCParamBuilderPtr& builder,
                                       Handler handler, const SuccessCallback& callback,
                                       unsigned char compressType, unsigned int requestTimeout) {
    const int seq = m_nRequestSeq.fetch_add(1);
    // The callback's copy belongs to the answer callback, which the RPC layer keeps for
    // every part of the answer.
    return _emitRequest(
        name, builder,
        [this, handler, callback, seq](const bson::BSONObj& answer, const bson::BSONObj& error,
                                       const bool& flag) {
            (this->*handler)(answer, error, flag, callback, seq);
        },
        compressType, requestTimeout);
}

void rpc_kvlogcenter_client::reply(bson::BSONObj answer, bson::BSONObj error,
                                   const SuccessCallback& callback, int seq) {
    bool success = false;
    if (isEmptyDocument(error)) {
        try {
            const bson::BSONElement last = answer.getField("last");
            if (!last.eoo()) {
                if (last.type() != bson::Bool || !last.boolean()) {
                    std::lock_guard<std::mutex> lock(m_respMutex);
                    auto it = m_mapRespParts.find(seq);
                    if (it == m_mapRespParts.end()) {
                        while (m_mapRespParts.size() >= MAX_PENDING_ANSWERS) {
                            m_mapRespParts.erase(m_mapRespParts.begin());
                        }
                        m_mapRespParts[seq] = 1;
                    } else {
                        ++it->second;
                    }
                    return;
                }
                std::lock_guard<std::mutex> lock(m_respMutex);
                m_mapRespParts.erase(seq);
            }
            logstruct::readBool(answer, "success", success);
        } catch (...) {
            error = parseError();
        }
    } else {
        // The request is over: no later part will end it.
        std::lock_guard<std::mutex> lock(m_respMutex);
        m_mapRespParts.erase(seq);
    }
    if (callback) {
        try {
            callback(success, error);
        } catch (...) {
        }
    }
}

long long rpc_kvlogcenter_client::writeLog_async(
    std::string serviceTag, long long seq, std::string connection, const bson::BSONObj& content,
    const SuccessCallback& callback, unsigned char compressType, unsigned int requestTimeout) {
    if (!m_client) {
        on_writeLog(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback, -1);
        return -1;
    }
    RPCParamBuilderPtr b = createParamBuilder();
    b->init("writeLog");
    bson::BSONObjBuilder* p = b->getParamBuilder();
    p->append("serviceTag", serviceTag);
    p->append("seq", seq);
    p->append("connection", connection);
    p->append("content", content);
    b->done();
    return emit("writeLog", b, &rpc_kvlogcenter_client::on_writeLog, callback, compressType,
                requestTimeout);
}

void rpc_kvlogcenter_client::on_writeLog(bson::BSONObj answer, bson::BSONObj error, bool,
                                         const SuccessCallback& callback, int seq) {
    reply(answer, error, callback, seq);
}

long long rpc_kvlogcenter_client::writeRespLog_async(std::string serviceTag, long long seq,
                                                     std::string connection, int size,
                                                     const bson::BSONObj& content,
                                                     const SuccessCallback& callback,
                                                     unsigned char compressType,
                                                     unsigned int requestTimeout) {
    if (!m_client) {
        on_writeRespLog(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback, -1);
        return -1;
    }
    RPCParamBuilderPtr b = createParamBuilder();
    b->init("writeRespLog");
    bson::BSONObjBuilder* p = b->getParamBuilder();
    p->append("serviceTag", serviceTag);
    p->append("seq", seq);
    p->append("connection", connection);
    p->append("size", size);
    p->append("content", content);
    b->done();
    return emit("writeRespLog", b, &rpc_kvlogcenter_client::on_writeRespLog, callback, compressType,
                requestTimeout);
}

void rpc_kvlogcenter_client::on_writeRespLog(bson::BSONObj answer, bson::BSONObj error, bool,
                                             const SuccessCallback& callback, int seq) {
    reply(answer, error, callback, seq);
}

long long rpc_kvlogcenter_client::updateUserInfo_async(std::string userName, std::string connection,
                                                       const SuccessCallback& callback,
                                                       unsigned char compressType,
                                                       unsigned int requestTimeout) {
    if (!m_client) {
        on_updateUserInfo(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback,
                          -1);
        return -1;
    }
    RPCParamBuilderPtr b = createParamBuilder();
    b->init("updateUserInfo");
    bson::BSONObjBuilder* p = b->getParamBuilder();
    p->append("userName", userName);
    p->append("connection", connection);
    b->done();
    return emit("updateUserInfo", b, &rpc_kvlogcenter_client::on_updateUserInfo, callback,
                compressType, requestTimeout);
}

void rpc_kvlogcenter_client::on_updateUserInfo(bson::BSONObj answer, bson::BSONObj error, bool,
                                               const SuccessCallback& callback, int seq) {
    reply(answer, error, callback, seq);
}

}  // namespace net
