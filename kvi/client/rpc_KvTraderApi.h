// The client of the trading server's trader service: every trading, query,
// login and account request of the library leaves through one of its
// operations, and the server's fifteen named pushes come back as signals.
//
// Every operation `op` has three virtual members, in this order in the virtual
// table: the blocking call `op`, the asynchronous call `op_async` and its reply
// handler `on_op` (`queryProductTypeNetValues` has no blocking call). They are
// generated from kvi/schema/rpc_ClientTrader.tsv into rpc_ClientTrader_ops.inc;
// what they share is written by hand here and in kvi/rpc_ClientTraderCore.h.
//
// Calls:
//   - blocking: inputs, outputs by reference, `err` (may be null), compression
//     code. Transport failures (no RPC client 200000, not connected 200000,
//     time-out 200003, a reply whose status is not 0) and a reply that cannot be
//     decoded ({"error": "字段解析错误"}) go to `err`, and leave every output as
//     the caller passed it. A streamed reply is collected up to its final part.
//   - asynchronous: inputs, completion callback, compression code, time-out in
//     seconds (0: the RPC client's requestTimeoutSecond); returns the request id
//     (0 when not connected), or -1 without an RPC client, in which case the
//     callback has already run on the calling thread.
//   - reply handlers run on the RPC client's dispatch strand and call the
//     completion callback once per request, with the reply document last: empty
//     for a clean answer, otherwise the failure document.
//
// Lifetime: the handlers bound into pending requests and the notification
// function hold this object as a plain pointer. The owner keeps the object
// alive until its RPC client is destroyed (destroy(), then the RPC client's
// last reference), so that no answer can reach a destroyed object.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>

#include "libs/base/src/net/BaseResult.h"
#include "libs/base/src/net/RPCParamBuilder.h"
#include "qzservice/records_fwd.h"
#include "utils/QZError.h"
#include "utils/bson.h"

namespace net {
class RPCClient;
typedef boost::shared_ptr<IRPCParamBuilder> RPCParamBuilderPtr;
typedef unsigned char r_uint8;
typedef unsigned int r_uint32;
typedef long long r_int64;
}  // namespace net

namespace qzservice {

class IData;
typedef boost::shared_ptr<IData> IDataPtr;
// Plain records (outside the type registry) that operations carry.
class UpdateTradeConfigReq;
class AccountCommissionInfo;

using net::r_int64;
using net::r_uint32;
using net::r_uint8;

namespace client_detail {
struct Access;
}

class rpc_ClientTrader_client {
  public:
    typedef net::CallbackFunc CallbackFunc;
    typedef boost::function<void(const bson::BSONObj&)> PushFunc;

    // Push signals, in the order of the push table.
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, int, std::string)>
        SigPushLoginStatus;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, bool, std::string)>
        SigPushDeliveryStatus;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, const IDataPtr&,
                                         const utils::QZError&)>
        SigPushData;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, const std::vector<IDataPtr>&)>
        SigPushDatas;
    typedef boost::signals2::signal<void(const CProductPtr&)> SigPushProduct;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, std::string)> SigPushRCMsg;
    typedef boost::signals2::signal<void(int, std::string)> SigPushProductRCMsg;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, std::string)> SigPushTraderMsg;
    typedef boost::signals2::signal<void(std::string)> SigPushMsg;
    typedef boost::signals2::signal<void(std::string, std::string)> SigPushMarketAndTradeDay;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, const CAccountSettlementInfoPtr&)>
        SigPushSettlementInfo;
    typedef boost::signals2::signal<void(const CAccountInfoPtr&, const bson::BSONObj&)> SigPushRaw;
    typedef boost::signals2::signal<void(const CPriceDataPtr&)> SigPushPriceData;
    typedef boost::signals2::signal<void(const std::vector<CPriceDataPtr>&)> SigPushPriceDatas;
    typedef boost::signals2::signal<void(int, std::string, int, std::string)> SigPushTaskErrorInfo;

    // No RPC client: the owner sets m_client later and calls init().
    rpc_ClientTrader_client();
    // Stores the RPC client and calls init().
    explicit rpc_ClientTrader_client(boost::shared_ptr<net::RPCClient> client);
    virtual ~rpc_ClientTrader_client();
    rpc_ClientTrader_client(const rpc_ClientTrader_client&) = delete;
    rpc_ClientTrader_client& operator=(const rpc_ClientTrader_client&) = delete;

    virtual std::string getRealFuncName(const std::string& name);
    // A new builder for one request; overridden to write another envelope.
    virtual net::RPCParamBuilderPtr createParamBuilder();

    // Transport: the request is the builder's frame buffer (the default buffer
    // for an empty builder). _request throws the failure document (bson::BSONObj).
    virtual bson::BSONObj _request(const std::string& name, net::RPCParamBuilderPtr builder,
                                   r_uint8 compress, r_uint32 timeout);
    virtual r_int64 _emitRequest(const std::string& name, net::RPCParamBuilderPtr builder,
                                 const CallbackFunc& handler, r_uint8 compress, r_uint32 timeout);
    virtual bson::BSONObj _subscribe(const std::string& name, net::RPCParamBuilderPtr builder,
                                     const CallbackFunc& handler, r_int64& id);
    virtual r_int64 _emitSubscribe(const std::string& name, net::RPCParamBuilderPtr builder,
                                   const CallbackFunc& handler);

    // "connect": `err` receives the answer, or the failure.
    virtual void connect(bson::BSONObj* err);
    // Answered on every connection event, not only the first.
    virtual void connect_async(const boost::function<void(bson::BSONObj)>& done);
    virtual void on_connect(bson::BSONObj reply, bson::BSONObj errorDoc, bool flag,
                            const boost::function<void(bson::BSONObj)>& done);
    virtual void disconnect(bool& success, bson::BSONObj* err);
    virtual void disconnect_async(const boost::function<void(bool, bson::BSONObj)>& done);
    virtual void on_disconnect(bson::BSONObj reply, bson::BSONObj errorDoc, bool flag,
                               const boost::function<void(bool, bson::BSONObj)>& done);
    // `context`: null, or a heap-held boost::function<void(bson::BSONObj,
    // bson::BSONObj)> that this handler owns; it is called with each part and
    // freed after the final one.
    virtual void on_receiveDataWithoutPack(bson::BSONObj reply, bson::BSONObj errorDoc, bool flag,
                                           void* context);

#include "kvi/rpc_ClientTrader_ops.inc"

  public:
    // Installs onNotification on the RPC client and copies its isDegradeBsonV3.
    void init();
    // Destroys the RPC client's connection and handlers; m_client stays set. Reply
    // handlers of requests made before it are not run any more (the answers the closing
    // connection still produces may arrive after the owner is gone); init() opens a new
    // gate for later requests.
    void destroy();
    // Runs the push handler of `name`; other names are ignored.
    void onNotification(const std::string& name, bson::BSONObj params);
    void genFuncMap();

    // Push handlers: decode the push's parameters and fire the signal. A push
    // that cannot be decoded is logged and dropped.
    void on_pushLoginStatus(const bson::BSONObj& params);
    void on_pushDeliveryStatus(const bson::BSONObj& params);
    void on_pushData(const bson::BSONObj& params);
    void on_pushDatas(const bson::BSONObj& params);
    void on_pushProduct(const bson::BSONObj& params);
    void on_pushRCMsg(const bson::BSONObj& params);
    void on_pushProductRCMsg(const bson::BSONObj& params);
    void on_pushTraderMsg(const bson::BSONObj& params);
    void on_pushMsg(const bson::BSONObj& params);
    void on_pushMarketAndTradeDay(const bson::BSONObj& params);
    void on_pushSettlementInfo(const bson::BSONObj& params);
    void on_pushRaw(const bson::BSONObj& params);
    void on_pushPriceData(const bson::BSONObj& params);
    void on_pushPriceDatas(const bson::BSONObj& params);
    void on_pushTaskErrorInfo(const bson::BSONObj& params);

    // Copy of the isDegradeBsonV3 setting of the RPC client of the last init();
    // nothing reads it: parameters always go in the second record encoding.
    static std::atomic<bool> m_bDegradeBsonV3;

    boost::shared_ptr<net::RPCClient> m_client;
    // Open while reply handlers may run; each request holds the gate of its time.
    std::shared_ptr<std::atomic<bool>> m_pRepliesOpen = std::make_shared<std::atomic<bool>>(true);
    SigPushLoginStatus m_sigPushLoginStatus;
    SigPushDeliveryStatus m_sigPushDeliveryStatus;
    SigPushData m_sigPushData;
    SigPushDatas m_sigPushDatas;
    SigPushProduct m_sigPushProduct;
    SigPushRCMsg m_sigPushRCMsg;
    SigPushProductRCMsg m_sigPushProductRCMsg;
    SigPushTraderMsg m_sigPushTraderMsg;
    SigPushMsg m_sigPushMsg;
    SigPushMarketAndTradeDay m_sigPushMarketAndTradeDay;
    SigPushSettlementInfo m_sigPushSettlementInfo;
    SigPushRaw m_sigPushRaw;
    SigPushPriceData m_sigPushPriceData;
    SigPushPriceDatas m_sigPushPriceDatas;
    SigPushTaskErrorInfo m_sigPushTaskErrorInfo;

  protected:
    std::atomic<int> m_nRequestSeq;
    boost::shared_mutex m_mtxPartialReplies;
    std::map<int, std::vector<bson::BSONObj>> m_mapPartialReplies;
    boost::unordered_map<std::string, PushFunc> m_mapPushFuncs;

  private:
    friend struct client_detail::Access;

    // Shared steps of the generated members.
    net::RPCParamBuilderPtr beginParams(const char* name);
    int nextSequence();
    static bson::BSONObj noClientDocument();
    static void noClient(bson::BSONObj* err);

    // Partial replies of streamed answers, by request sequence.
    void storePart(int seq, const bson::BSONObj& reply);
    std::vector<bson::BSONObj> takeParts(int seq);
    void dropParts(int seq);
    void clearParts();

    // Sends a finished request and waits for every part of its answer, up to the
    // final one. False with `failure` set when the request failed.
    bool requestParts(const char* name, const net::RPCParamBuilderPtr& builder, r_uint8 compress,
                      std::vector<bson::BSONObj>& parts, bson::BSONObj& failure);
};

typedef boost::shared_ptr<rpc_ClientTrader_client> rpc_ClientTrader_clientPtr;

}  // namespace qzservice
