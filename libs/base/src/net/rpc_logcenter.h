// Client of the remote log service: six operations, each in a blocking form, an
// asynchronous form `_async` and a reply handler `on_`, plus the RPC client's
// pseudo-methods "connect" and "disconnect".
//
//   operation            parameters                                   answer
//   writeLog             serviceTag, content, typeID, logLevel        success
//   writeTopoInfo        topoInfoPtr (document)                       success
//   queryTopoInfo        -                                            topoInfoPtrs, success
//   writeReqStatis       service, reports (list)                      success
//   queryReqStatis       -                                            reports (map), success
//   writeRCViolationLog  typeID, logLevel, serviceTag, rcviolation    success
//
// Without an RPC client every operation reports {"ErrorID": 200000, "ErrorMsg":
// "未建立连接"}: blocking forms into `*error`, asynchronous forms through the handler,
// at once on the caller's thread. Failures of the request itself (not sent, time-out
// 200003, connection lost, an error status) come as the RPC layer's error document.
// "success" is true only as a boolean true; a decoding failure in a handler gives
// {"error": "字段解析错误"}.
//
// The asynchronous forms count the request's size under the operation's name in the
// engine's traffic watch, and each answer's size under the handler's name.
//
// A caller's callback is called once per request: with the answer or, for an answer in
// parts ("last" false until the final part), with the final part; the parts before it
// are counted and dropped. The RPC layer's request time-out still ends a stream whose
// final part never comes.
// Handlers run on the RPC client's dispatch strand. The class keeps no state besides
// the client, so operations may be called from any thread. The object must outlive its
// pending requests (CLogCenterClient binds a shared pointer to itself into each).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCParamBuilder.h"
#include "libs/base/src/net/rpc_logcenter_struct.h"
#include "utils/bson.h"

namespace net {

class RPCClient;
class NetPackageAlloc;

typedef boost::shared_ptr<IRPCParamBuilder> RPCParamBuilderPtr;

// Shared by both log-service clients: the document a handler's decoding failure gives,
// and the frame buffer a parameter builder wrote into (the default one without builder).
bson::BSONObj parseError();
NetPackageAlloc& allocOf(const RPCParamBuilderPtr& builder);

class rpc_logcenter_client {
  public:
    typedef boost::function<void(bson::BSONObj)> ConnectCallback;
    typedef boost::function<void(bool, bson::BSONObj)> SuccessCallback;
    typedef boost::function<void(const CTopoInfoList&, bool, bson::BSONObj)> TopoInfosCallback;
    typedef boost::function<void(const CReqStatisMap&, bool, bson::BSONObj)> ReqStatisCallback;

    rpc_logcenter_client();
    explicit rpc_logcenter_client(boost::shared_ptr<RPCClient> client);
    virtual ~rpc_logcenter_client();
    rpc_logcenter_client(const rpc_logcenter_client&) = delete;
    rpc_logcenter_client& operator=(const rpc_logcenter_client&) = delete;

    // Transport; they need a client, which every operation tests for first.
    virtual std::string getRealFuncName(const std::string& name);
    virtual RPCParamBuilderPtr createParamBuilder();
    // Throws the error document of a failed request.
    virtual bson::BSONObj _request(std::string method, RPCParamBuilderPtr builder,
                                   unsigned char compressType);
    virtual void _emitRequest(std::string method, RPCParamBuilderPtr builder,
                              const CallbackFunc& callback, unsigned char compressType);
    virtual bson::BSONObj _subscribe(std::string method, RPCParamBuilderPtr builder,
                                     const CallbackFunc& callback, long long& requestId);
    virtual long long _emitSubscribe(std::string method, RPCParamBuilderPtr builder,
                                     const CallbackFunc& callback);

    // "connect": `*error` gets the answer, an empty document once connected.
    virtual void connect(bson::BSONObj* error);
    // A standing subscription: the callback gets an empty document each time the
    // connection is made (at once when it stands) and an error each time it fails or is lost.
    virtual void connect_async(const ConnectCallback& callback);
    virtual void on_connect(bson::BSONObj answer, bson::BSONObj error, bool flag,
                            const ConnectCallback& callback);

    virtual void disconnect(bool& success, bson::BSONObj* error);
    virtual void disconnect_async(const SuccessCallback& callback);
    virtual void on_disconnect(bson::BSONObj answer, bson::BSONObj error, bool flag,
                               const SuccessCallback& callback);

    virtual void writeLog(std::string serviceTag, std::string content, std::string typeID,
                          std::string logLevel, bool& success, bson::BSONObj* error,
                          unsigned char compressType);
    virtual void writeLog_async(std::string serviceTag, std::string content, std::string typeID,
                                std::string logLevel, const SuccessCallback& callback,
                                unsigned char compressType);
    virtual void on_writeLog(bson::BSONObj answer, bson::BSONObj error, bool flag, void* callback);

    virtual void writeTopoInfo(const boost::shared_ptr<CTopoInfo>& topoInfo, bool& success,
                               bson::BSONObj* error, unsigned char compressType);
    virtual void writeTopoInfo_async(const boost::shared_ptr<CTopoInfo>& topoInfo,
                                     const SuccessCallback& callback, unsigned char compressType);
    virtual void on_writeTopoInfo(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                  void* callback);

    virtual void queryTopoInfo(CTopoInfoList& topoInfos, bool& success, bson::BSONObj* error,
                               unsigned char compressType);
    virtual void queryTopoInfo_async(const TopoInfosCallback& callback, unsigned char compressType);
    virtual void on_queryTopoInfo(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                  void* callback);

    virtual void writeReqStatis(std::string service, const CReqStatisList& reports, bool& success,
                                bson::BSONObj* error, unsigned char compressType);
    virtual void writeReqStatis_async(std::string service, const CReqStatisList& reports,
                                      const SuccessCallback& callback, unsigned char compressType);
    virtual void on_writeReqStatis(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                   void* callback);

    virtual void queryReqStatis(CReqStatisMap& reports, bool& success, bson::BSONObj* error,
                                unsigned char compressType);
    virtual void queryReqStatis_async(const ReqStatisCallback& callback,
                                      unsigned char compressType);
    virtual void on_queryReqStatis(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                   void* callback);

    virtual void writeRCViolationLog(std::string typeID, std::string logLevel,
                                     std::string serviceTag,
                                     const boost::shared_ptr<CRCViolationInfo>& info, bool& success,
                                     bson::BSONObj* error, unsigned char compressType);
    virtual void writeRCViolationLog_async(std::string typeID, std::string logLevel,
                                           std::string serviceTag,
                                           const boost::shared_ptr<CRCViolationInfo>& info,
                                           const SuccessCallback& callback,
                                           unsigned char compressType);
    virtual void on_writeRCViolationLog(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                        void* callback);

    // Installs onNotification as the RPC client's push handler.
    void init();
    // Stops the RPC client.
    void destroy();
    // The log service pushes nothing this client uses: every push is dropped.
    void onNotification(std::string method, bson::BSONObj params);

    const boost::shared_ptr<RPCClient>& getClient() const { return m_client; }

  protected:
    typedef void (rpc_logcenter_client::*Handler)(bson::BSONObj, bson::BSONObj, bool, void*);

    // Sends a built request whose answers go to `handler` with the caller's callback.
    // `callback` points at the caller's function object, or is null for an empty one.
    template <class F>
    void emit(const char* name, const RPCParamBuilderPtr& builder, Handler handler,
              const F& callback, unsigned char compressType);
    // Runs the request and reads "success" (and whatever `read` takes) from the answer.
    template <class Read>
    void block(const char* name, const RPCParamBuilderPtr& builder, bool& success,
               bson::BSONObj* error, unsigned char compressType, Read read);

    boost::shared_ptr<RPCClient> m_client;
};

}  // namespace net
