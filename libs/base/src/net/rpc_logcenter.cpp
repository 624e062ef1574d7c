#include "libs/base/src/net/rpc_logcenter.h"

#include <atomic>
#include <utility>

#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "libs/base/src/net/TrafficWatch.h"
#include "utils/QZError.h"

namespace net {

bson::BSONObj parseError() {
    bson::BSONObjBuilder b;
    b.append("error", "字段解析错误");
    return b.obj();
}

namespace {

void watchTraffic(const std::string& name, int size) {
    const boost::shared_ptr<CTrafficWatch> watch =
        utils::CSingletonT<RPCEngine>::instance()->trafficWatch;
    if (watch) {
        watch->watch(name, static_cast<double>(size));
    }
}

// The caller's callback, owned by the answer callback that the RPC layer holds, so it
// lives as long as any answer of its request can arrive. It is handed out once: the
// parts of an answer that come after it find nothing to call.
template <class F>
class CallbackSlot {
  public:
    explicit CallbackSlot(const F& f) : m_fn(f) {}
    void* take() { return m_taken.exchange(true) ? nullptr : &m_fn; }

  private:
    F m_fn;
    std::atomic<bool> m_taken{false};
};

// A part of an answer that has more to follow ("last" present and not true).
bool isEarlierPart(const bson::BSONObj& answer, const bson::BSONObj& error) {
    if (!isEmptyDocument(error)) {
        return false;
    }
    const bson::BSONElement last = answer.getField("last");
    return !last.eoo() && !(last.type() == bson::Bool && last.boolean());
}

template <class F, class... Args>
void callSafely(void* callback, Args&&... args) {
    if (!callback) {
        return;
    }
    try {
        (*static_cast<F*>(callback))(std::forward<Args>(args)...);
    } catch (...) {
        // The callback's failure is its own; it must not end the dispatch thread.
    }
}

// Reads "success" (after `read`) from an answer whose error document is empty; a
// decoding failure becomes the parse error.
template <class Read>
bool readAnswer(const bson::BSONObj& answer, bson::BSONObj& error, Read read) {
    bool success = false;
    if (!isEmptyDocument(error)) {
        return success;
    }
    try {
        read(answer);
        logstruct::readBool(answer, "success", success);
    } catch (...) {
        error = parseError();
    }
    return success;
}

void noRead(const bson::BSONObj&) {}

}  // namespace

rpc_logcenter_client::rpc_logcenter_client() = default;

rpc_logcenter_client::rpc_logcenter_client(boost::shared_ptr<RPCClient> client)
    : m_client(std::move(client)) {
    init();
}

rpc_logcenter_client::~rpc_logcenter_client() = default;

void rpc_logcenter_client::init() {
    if (m_client) {
        // The handler must not keep this object alive: the RPC client may outlive it.
        m_client->setNotifyHandler([](const std::string&, const bson::BSONObj&) {});
    }
}

void rpc_logcenter_client::destroy() {
    if (m_client) {
        m_client->destroy();
    }
}

void rpc_logcenter_client::onNotification(std::string, bson::BSONObj) {}

// ------------------------------------------------------------------ transport

std::string rpc_logcenter_client::getRealFuncName(const std::string& name) {
    return name;
}

RPCParamBuilderPtr rpc_logcenter_client::createParamBuilder() {
    return IRPCParamBuilder::createCommonBuilder();
}

NetPackageAlloc& allocOf(const RPCParamBuilderPtr& builder) {
    return builder ? *builder->getAlloc() : NetPackageAlloc::defaultInstance();
}

bson::BSONObj rpc_logcenter_client::_request(std::string method, RPCParamBuilderPtr builder,
                                             unsigned char compressType) {
    return m_client->requestByAlloc(method, allocOf(builder), compressType, 0);
}

void rpc_logcenter_client::_emitRequest(std::string method, RPCParamBuilderPtr builder,
                                        const CallbackFunc& callback, unsigned char compressType) {
    m_client->emitRequestByAlloc(method, allocOf(builder), callback, compressType, 0);
}

bson::BSONObj rpc_logcenter_client::_subscribe(std::string method, RPCParamBuilderPtr builder,
                                               const CallbackFunc& callback, long long& requestId) {
    return m_client->subscribeByAlloc(method, allocOf(builder), callback, requestId);
}

long long rpc_logcenter_client::_emitSubscribe(std::string method, RPCParamBuilderPtr builder,
                                               const CallbackFunc& callback) {
    return m_client->emitSubscribeByAlloc(method, allocOf(builder), callback);
}

template <class F>
void rpc_logcenter_client::emit(const char* name, const RPCParamBuilderPtr& builder,
                                Handler handler, const F& callback, unsigned char compressType) {
    watchTraffic(name, builder->getObj().objsize());
    boost::shared_ptr<CallbackSlot<F>> slot;
    if (callback) {
        slot.reset(new CallbackSlot<F>(callback));
    }
    _emitRequest(
        name, builder,
        [this, handler, slot](const bson::BSONObj& answer, const bson::BSONObj& error,
                              const bool& flag) {
            // Parts before the last are counted by the handler but reach no callback:
            // the caller hears once, of the whole answer.
            void* target = nullptr;
            if (slot && !isEarlierPart(answer, error)) {
                target = slot->take();
            }
            (this->*handler)(answer, error, flag, target);
        },
        compressType);
}

template <class Read>
void rpc_logcenter_client::block(const char* name, const RPCParamBuilderPtr& builder, bool& success,
                                 bson::BSONObj* error, unsigned char compressType, Read read) {
    try {
        const bson::BSONObj answer = _request(name, builder, compressType).getOwned();
        read(answer);
        logstruct::readBool(answer, "success", success);
    } catch (const bson::BSONObj& thrown) {
        if (error) {
            *error = thrown.getOwned();
        }
    }
}

namespace {

RPCParamBuilderPtr begin(rpc_logcenter_client& self, const char* name,
                         bson::BSONObjBuilder*& params) {
    RPCParamBuilderPtr builder = self.createParamBuilder();
    builder->init(name);
    params = builder->getParamBuilder();
    return builder;
}

RPCParamBuilderPtr writeLogParams(rpc_logcenter_client& self, const std::string& serviceTag,
                                  const std::string& content, const std::string& typeID,
                                  const std::string& logLevel) {
    bson::BSONObjBuilder* p = nullptr;
    RPCParamBuilderPtr b = begin(self, "writeLog", p);
    p->append("serviceTag", serviceTag);
    p->append("content", content);
    p->append("typeID", typeID);
    p->append("logLevel", logLevel);
    b->done();
    return b;
}

RPCParamBuilderPtr writeTopoInfoParams(rpc_logcenter_client& self,
                                       const boost::shared_ptr<CTopoInfo>& topoInfo) {
    bson::BSONObjBuilder* p = nullptr;
    RPCParamBuilderPtr b = begin(self, "writeTopoInfo", p);
    logstruct::appendRecord(*p, "topoInfoPtr", topoInfo);
    b->done();
    return b;
}

RPCParamBuilderPtr emptyParams(rpc_logcenter_client& self, const char* name) {
    bson::BSONObjBuilder* p = nullptr;
    RPCParamBuilderPtr b = begin(self, name, p);
    b->done();
    return b;
}

RPCParamBuilderPtr writeReqStatisParams(rpc_logcenter_client& self, const std::string& service,
                                        const CReqStatisList& reports) {
    bson::BSONObjBuilder* p = nullptr;
    RPCParamBuilderPtr b = begin(self, "writeReqStatis", p);
    p->append("service", service);
    logstruct::appendList(*p, "reports", reports);
    b->done();
    return b;
}

RPCParamBuilderPtr writeRCViolationLogParams(rpc_logcenter_client& self, const std::string& typeID,
                                             const std::string& logLevel,
                                             const std::string& serviceTag,
                                             const boost::shared_ptr<CRCViolationInfo>& info) {
    bson::BSONObjBuilder* p = nullptr;
    RPCParamBuilderPtr b = begin(self, "writeRCViolationLog", p);
    p->append("typeID", typeID);
    p->append("logLevel", logLevel);
    p->append("serviceTag", serviceTag);
    logstruct::appendRecord(*p, "rcviolation", info);
    b->done();
    return b;
}

}  // namespace

// ------------------------------------------------------------------ connect, disconnect

void rpc_logcenter_client::connect(bson::BSONObj* error) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    try {
        const bson::BSONObj answer = _request("connect", RPCParamBuilderPtr(), 0);
        if (error) {
            *error = answer.getOwned();
        }
    } catch (const bson::BSONObj& thrown) {
        if (error) {
            *error = thrown.getOwned();
        }
    }
}

void rpc_logcenter_client::connect_async(const ConnectCallback& callback) {
    if (!m_client) {
        on_connect(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback);
        return;
    }
    _emitSubscribe(
        "connect", RPCParamBuilderPtr(),
        [this, callback](const bson::BSONObj& answer, const bson::BSONObj& error,
                         const bool& flag) { on_connect(answer, error, flag, callback); });
}

void rpc_logcenter_client::on_connect(bson::BSONObj, bson::BSONObj error, bool,
                                      const ConnectCallback& callback) {
    if (callback) {
        try {
            callback(error);
        } catch (...) {
        }
    }
}

void rpc_logcenter_client::disconnect(bool& success, bson::BSONObj* error) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("disconnect", RPCParamBuilderPtr(), success, error, 0, noRead);
}

void rpc_logcenter_client::disconnect_async(const SuccessCallback& callback) {
    if (!m_client) {
        on_disconnect(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true, callback);
        return;
    }
    _emitRequest(
        "disconnect", RPCParamBuilderPtr(),
        [this, callback](const bson::BSONObj& answer, const bson::BSONObj& error,
                         const bool& flag) { on_disconnect(answer, error, flag, callback); },
        0);
}

void rpc_logcenter_client::on_disconnect(bson::BSONObj answer, bson::BSONObj error, bool,
                                         const SuccessCallback& callback) {
    const bool success = readAnswer(answer, error, noRead);
    if (callback) {
        try {
            callback(success, error);
        } catch (...) {
        }
    }
}

// ------------------------------------------------------------------ writeLog

void rpc_logcenter_client::writeLog(std::string serviceTag, std::string content, std::string typeID,
                                    std::string logLevel, bool& success, bson::BSONObj* error,
                                    unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("writeLog", writeLogParams(*this, serviceTag, content, typeID, logLevel), success, error,
          compressType, noRead);
}

void rpc_logcenter_client::writeLog_async(std::string serviceTag, std::string content,
                                          std::string typeID, std::string logLevel,
                                          const SuccessCallback& callback,
                                          unsigned char compressType) {
    if (!m_client) {
        SuccessCallback copy = callback;
        on_writeLog(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                    callback ? &copy : nullptr);
        return;
    }
    emit("writeLog", writeLogParams(*this, serviceTag, content, typeID, logLevel),
         &rpc_logcenter_client::on_writeLog, callback, compressType);
}

void rpc_logcenter_client::on_writeLog(bson::BSONObj answer, bson::BSONObj error, bool,
                                       void* callback) {
    const bool success = readAnswer(answer, error, noRead);
    callSafely<SuccessCallback>(callback, success, error);
    watchTraffic("on_writeLog", answer.objsize());
}

// ------------------------------------------------------------------ writeTopoInfo

void rpc_logcenter_client::writeTopoInfo(const boost::shared_ptr<CTopoInfo>& topoInfo,
                                         bool& success, bson::BSONObj* error,
                                         unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("writeTopoInfo", writeTopoInfoParams(*this, topoInfo), success, error, compressType,
          noRead);
}

void rpc_logcenter_client::writeTopoInfo_async(const boost::shared_ptr<CTopoInfo>& topoInfo,
                                               const SuccessCallback& callback,
                                               unsigned char compressType) {
    if (!m_client) {
        SuccessCallback copy = callback;
        on_writeTopoInfo(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                         callback ? &copy : nullptr);
        return;
    }
    emit("writeTopoInfo", writeTopoInfoParams(*this, topoInfo),
         &rpc_logcenter_client::on_writeTopoInfo, callback, compressType);
}

void rpc_logcenter_client::on_writeTopoInfo(bson::BSONObj answer, bson::BSONObj error, bool,
                                            void* callback) {
    const bool success = readAnswer(answer, error, noRead);
    callSafely<SuccessCallback>(callback, success, error);
    watchTraffic("on_writeTopoInfo", answer.objsize());
}

// ------------------------------------------------------------------ queryTopoInfo

void rpc_logcenter_client::queryTopoInfo(CTopoInfoList& topoInfos, bool& success,
                                         bson::BSONObj* error, unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("queryTopoInfo", emptyParams(*this, "queryTopoInfo"), success, error, compressType,
          [&topoInfos](const bson::BSONObj& answer) {
              logstruct::readList(answer, "topoInfoPtrs", topoInfos);
          });
}

void rpc_logcenter_client::queryTopoInfo_async(const TopoInfosCallback& callback,
                                               unsigned char compressType) {
    if (!m_client) {
        TopoInfosCallback copy = callback;
        on_queryTopoInfo(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                         callback ? &copy : nullptr);
        return;
    }
    emit("queryTopoInfo", emptyParams(*this, "queryTopoInfo"),
         &rpc_logcenter_client::on_queryTopoInfo, callback, compressType);
}

void rpc_logcenter_client::on_queryTopoInfo(bson::BSONObj answer, bson::BSONObj error, bool,
                                            void* callback) {
    CTopoInfoList topoInfos;
    const bool success = readAnswer(answer, error, [&topoInfos](const bson::BSONObj& a) {
        logstruct::readList(a, "topoInfoPtrs", topoInfos);
    });
    callSafely<TopoInfosCallback>(callback, topoInfos, success, error);
    watchTraffic("on_queryTopoInfo", answer.objsize());
}

// ------------------------------------------------------------------ writeReqStatis

void rpc_logcenter_client::writeReqStatis(std::string service, const CReqStatisList& reports,
                                          bool& success, bson::BSONObj* error,
                                          unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("writeReqStatis", writeReqStatisParams(*this, service, reports), success, error,
          compressType, noRead);
}

void rpc_logcenter_client::writeReqStatis_async(std::string service, const CReqStatisList& reports,
                                                const SuccessCallback& callback,
                                                unsigned char compressType) {
    if (!m_client) {
        SuccessCallback copy = callback;
        on_writeReqStatis(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                          callback ? &copy : nullptr);
        return;
    }
    emit("writeReqStatis", writeReqStatisParams(*this, service, reports),
         &rpc_logcenter_client::on_writeReqStatis, callback, compressType);
}

void rpc_logcenter_client::on_writeReqStatis(bson::BSONObj answer, bson::BSONObj error, bool,
                                             void* callback) {
    const bool success = readAnswer(answer, error, noRead);
    callSafely<SuccessCallback>(callback, success, error);
    watchTraffic("on_writeReqStatis", answer.objsize());
}

// ------------------------------------------------------------------ queryReqStatis

void rpc_logcenter_client::queryReqStatis(CReqStatisMap& reports, bool& success,
                                          bson::BSONObj* error, unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("queryReqStatis", emptyParams(*this, "queryReqStatis"), success, error, compressType,
          [&reports](const bson::BSONObj& answer) {
              logstruct::readMap(answer, "reports", reports);
          });
}

void rpc_logcenter_client::queryReqStatis_async(const ReqStatisCallback& callback,
                                                unsigned char compressType) {
    if (!m_client) {
        ReqStatisCallback copy = callback;
        on_queryReqStatis(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                          callback ? &copy : nullptr);
        return;
    }
    emit("queryReqStatis", emptyParams(*this, "queryReqStatis"),
         &rpc_logcenter_client::on_queryReqStatis, callback, compressType);
}

void rpc_logcenter_client::on_queryReqStatis(bson::BSONObj answer, bson::BSONObj error, bool,
                                             void* callback) {
    CReqStatisMap reports;
    const bool success = readAnswer(answer, error, [&reports](const bson::BSONObj& a) {
        logstruct::readMap(a, "reports", reports);
    });
    callSafely<ReqStatisCallback>(callback, reports, success, error);
    watchTraffic("on_queryReqStatis", answer.objsize());
}

// ------------------------------------------------------------------ writeRCViolationLog

void rpc_logcenter_client::writeRCViolationLog(std::string typeID, std::string logLevel,
                                               std::string serviceTag,
                                               const boost::shared_ptr<CRCViolationInfo>& info,
                                               bool& success, bson::BSONObj* error,
                                               unsigned char compressType) {
    if (!m_client) {
        if (error) {
            *error = utils::QZError::makeErrorBson(200000);
        }
        return;
    }
    block("writeRCViolationLog",
          writeRCViolationLogParams(*this, typeID, logLevel, serviceTag, info), success, error,
          compressType, noRead);
}

void rpc_logcenter_client::writeRCViolationLog_async(
    std::string typeID, std::string logLevel, std::string serviceTag,
    const boost::shared_ptr<CRCViolationInfo>& info, const SuccessCallback& callback,
    unsigned char compressType) {
    if (!m_client) {
        SuccessCallback copy = callback;
        on_writeRCViolationLog(bson::BSONObj(), utils::QZError::makeErrorBson(200000), true,
                               callback ? &copy : nullptr);
        return;
    }
    emit("writeRCViolationLog",
         writeRCViolationLogParams(*this, typeID, logLevel, serviceTag, info),
         &rpc_logcenter_client::on_writeRCViolationLog, callback, compressType);
}

void rpc_logcenter_client::on_writeRCViolationLog(bson::BSONObj answer, bson::BSONObj error, bool,
                                                  void* callback) {
    const bool success = readAnswer(answer, error, noRead);
    callSafely<SuccessCallback>(callback, success, error);
    watchTraffic("on_writeRCViolationLog", answer.objsize());
}

}  // namespace net
