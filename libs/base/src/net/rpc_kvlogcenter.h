// Client of the second log service, which records the requests an RPC server received
// ("writeLog"), the responses it sent ("writeRespLog") and the user behind a connection
// ("updateUserInfo").
//
//   operation        parameters
//   writeLog         serviceTag, seq (int64), connection, content (document)
//   writeRespLog     serviceTag, seq (int64), connection, size (int32), content (document)
//   updateUserInfo   userName, connection
//
// Each asynchronous operation returns the RPC request id (-1 without an RPC client, the
// handler then being called at once with {"ErrorID": 200000, ...}). An answer may come
// in parts: a part with "last" false (or not a boolean) is counted and waits; the part
// with "last" true, or an answer without "last", ends the request and its "success"
// reaches the callback, once. The count of parts is kept per request sequence number;
// it is dropped at the end of the request, at an error, at every connection event and
// at "disconnect", and no more than MAX_PENDING_ANSWERS requests are tracked at once
// (the oldest is forgotten), so a service that never sends "last" grows nothing.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/rpc_logcenter.h"
#include "utils/bson.h"

namespace net {

class RPCClient;

class rpc_kvlogcenter_client {
  public:
    typedef boost::function<void(bson::BSONObj)> ConnectCallback;
    typedef boost::function<void(bool, bson::BSONObj)> SuccessCallback;
    typedef boost::function<void(bson::BSONObj)> PushHandler;
    static constexpr size_t MAX_PENDING_ANSWERS = 1024;

    rpc_kvlogcenter_client();
    explicit rpc_kvlogcenter_client(boost::shared_ptr<RPCClient> client);
    virtual ~rpc_kvlogcenter_client();
    rpc_kvlogcenter_client(const rpc_kvlogcenter_client&) = delete;
    rpc_kvlogcenter_client& operator=(const rpc_kvlogcenter_client&) = delete;

    virtual std::string getRealFuncName(const std::string& name);
    virtual RPCParamBuilderPtr createParamBuilder();
    virtual bson::BSONObj _request(const std::string& method, RPCParamBuilderPtr builder,
                                   unsigned char compressType, unsigned int requestTimeout);
    virtual long long _emitRequest(const std::string& method, RPCParamBuilderPtr builder,
                                   const CallbackFunc& callback, unsigned char compressType,
                                   unsigned int requestTimeout);
    virtual bson::BSONObj _subscribe(const std::string& method, RPCParamBuilderPtr builder,
                                     const CallbackFunc& callback, long long& requestId);
    virtual long long _emitSubscribe(const std::string& method, RPCParamBuilderPtr builder,
                                     const CallbackFunc& callback);

    virtual void connect(bson::BSONObj* error);
    virtual void connect_async(const ConnectCallback& callback);
    virtual void on_connect(bson::BSONObj answer, bson::BSONObj error, bool flag,
                            const ConnectCallback& callback);
    virtual void disconnect(bool& success, bson::BSONObj* error);
    virtual void disconnect_async(const SuccessCallback& callback);
    virtual void on_disconnect(bson::BSONObj answer, bson::BSONObj error, bool flag,
                               const SuccessCallback& callback);
    // An answer handed on raw: `box` is a heap boost::function<void(bson::BSONObj,
    // bson::BSONObj)>, freed after the last part.
    virtual void on_receiveDataWithoutPack(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                           void* box);

    virtual long long writeLog_async(std::string serviceTag, long long seq, std::string connection,
                                     const bson::BSONObj& content, const SuccessCallback& callback,
                                     unsigned char compressType, unsigned int requestTimeout);
    virtual void on_writeLog(bson::BSONObj answer, bson::BSONObj error, bool flag,
                             const SuccessCallback& callback, int seq);
    virtual long long updateUserInfo_async(std::string userName, std::string connection,
                                           const SuccessCallback& callback,
                                           unsigned char compressType, unsigned int requestTimeout);
    virtual void on_updateUserInfo(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                   const SuccessCallback& callback, int seq);
    virtual long long writeRespLog_async(std::string serviceTag, long long seq,
                                         std::string connection, int size,
                                         const bson::BSONObj& content,
                                         const SuccessCallback& callback,
                                         unsigned char compressType, unsigned int requestTimeout);
    virtual void on_writeRespLog(bson::BSONObj answer, bson::BSONObj error, bool flag,
                                 const SuccessCallback& callback, int seq);

    void init();
    void genFuncMap();
    // Calls the push handler filed under `method`, if any; other pushes are dropped.
    void onNotification(const std::string& method, bson::BSONObj params);
    void destroy();

    const boost::shared_ptr<RPCClient>& getClient() const { return m_client; }
    // Requests whose answer has begun and not yet ended.
    size_t pendingAnswerCount();

  protected:
    typedef void (rpc_kvlogcenter_client::*Handler)(bson::BSONObj, bson::BSONObj, bool,
                                                    const SuccessCallback&, int);
    long long emit(const char* name, const RPCParamBuilderPtr& builder, Handler handler,
                   const SuccessCallback& callback, unsigned char compressType,
                   unsigned int requestTimeout);
    // Shared by the three reply handlers.
    void reply(bson::BSONObj answer, bson::BSONObj error, const SuccessCallback& callback, int seq);

    boost::shared_ptr<RPCClient> m_client;
    std::atomic<int> m_nRequestSeq{0};
    std::mutex m_respMutex;
    // Sequence number to the number of parts received so far.
    std::map<int, int> m_mapRespParts;
    std::unordered_map<std::string, PushHandler> m_funcMap;
};

}  // namespace net
