// The hand-written frame of the trader-service client: construction, the
// transport primitives, the connection pseudo-operations, the store of partial
// replies, the blocking wait for a whole streamed answer and the server pushes.
#include "kvi/client/rpc_KvTraderApi.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "kvi/client/rpc_ClientTraderCore.h"
#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "qzservice/IData.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/Codec.h"
#include "utils/qzLog.h"

namespace qzservice {

namespace client_detail {

bson::BSONObj decodeFailure() {
    bson::BSONObjBuilder b;
    b.append("error", "字段解析错误");
    return b.obj();
}

PartKind partKind(const bson::BSONObj& reply) {
    const bson::BSONElement last = reply.getField("last");
    if (last.eoo()) {
        return PartKind::kComplete;
    }
    return last.type() == bson::Bool && last.boolean() ? PartKind::kFinal : PartKind::kMore;
}

namespace {

// The answer of one blocking call, filled on the dispatch strand and read by the
// waiting thread. Shared with the bound handler, so a part arriving after the
// waiter gave up finds it still alive.
struct BlockingAnswer {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<bson::BSONObj> parts;
    bson::BSONObj failure;
    bool finished = false;
    bool failed = false;
    // Moves the inactivity deadline forward whenever a part arrives.
    unsigned long long received = 0;

    void take(const bson::BSONObj& reply, const bson::BSONObj& errorDoc) {
        std::lock_guard<std::mutex> lock(mutex);
        if (finished) {
            return;
        }
        ++received;
        if (!isEmptyDocument(errorDoc)) {
            failure = errorDoc.getOwned();
            failed = true;
            finished = true;
        } else {
            parts.push_back(reply.getOwned());
            finished = partKind(reply) != PartKind::kMore;
        }
        cond.notify_all();
    }
};

}  // namespace
}  // namespace client_detail

std::atomic<bool> rpc_ClientTrader_client::m_bDegradeBsonV3(true);

rpc_ClientTrader_client::rpc_ClientTrader_client() : m_nRequestSeq(0) {
    genFuncMap();
}

rpc_ClientTrader_client::rpc_ClientTrader_client(boost::shared_ptr<net::RPCClient> client)
    : m_client(std::move(client)), m_nRequestSeq(0) {
    genFuncMap();
    init();
}

rpc_ClientTrader_client::~rpc_ClientTrader_client() = default;

std::string rpc_ClientTrader_client::getRealFuncName(const std::string& name) {
    return name;
}

net::RPCParamBuilderPtr rpc_ClientTrader_client::createParamBuilder() {
    return net::IRPCParamBuilder::createCommonBuilder();
}

namespace {

net::NetPackageAlloc& packageOf(const net::RPCParamBuilderPtr& builder) {
    net::NetPackageAlloc* alloc = builder ? builder->getAlloc() : nullptr;
    return alloc != nullptr ? *alloc : net::NetPackageAlloc::defaultInstance();
}

}  // namespace

bson::BSONObj rpc_ClientTrader_client::_request(const std::string& name,
                                                net::RPCParamBuilderPtr builder, r_uint8 compress,
                                                r_uint32 timeout) {
    if (!m_client) {
        throw noClientDocument();
    }
    return m_client->requestByAlloc(name, packageOf(builder), compress, timeout);
}

namespace {

// The handler runs only while the gate the request was made under is open.
net::CallbackFunc gated(const std::shared_ptr<std::atomic<bool>>& gate,
                        const net::CallbackFunc& handler) {
    if (!handler) {
        return handler;
    }
    return
        [gate, handler](const bson::BSONObj& reply, const bson::BSONObj& error, const bool& first) {
            if (gate->load()) {
                handler(reply, error, first);
            }
        };
}

}  // namespace

r_int64 rpc_ClientTrader_client::_emitRequest(const std::string& name,
                                              net::RPCParamBuilderPtr builder,
                                              const CallbackFunc& handler, r_uint8 compress,
                                              r_uint32 timeout) {
    if (!m_client) {
        if (handler) {
            handler(bson::BSONObj(), noClientDocument(), true);
        }
        return -1;
    }
    return m_client->emitRequestByAlloc(name, packageOf(builder),
                                        gated(std::atomic_load(&m_pRepliesOpen), handler), compress,
                                        timeout);
}

bson::BSONObj rpc_ClientTrader_client::_subscribe(const std::string& name,
                                                  net::RPCParamBuilderPtr builder,
                                                  const CallbackFunc& handler, r_int64& id) {
    if (!m_client) {
        throw noClientDocument();
    }
    long long requestId = 0;
    bson::BSONObj first = m_client->subscribeByAlloc(
        name, packageOf(builder), gated(std::atomic_load(&m_pRepliesOpen), handler), requestId);
    id = requestId;
    return first;
}

r_int64 rpc_ClientTrader_client::_emitSubscribe(const std::string& name,
                                                net::RPCParamBuilderPtr builder,
                                                const CallbackFunc& handler) {
    if (!m_client) {
        if (handler) {
            handler(bson::BSONObj(), noClientDocument(), true);
        }
        return -1;
    }
    return m_client->emitSubscribeByAlloc(name, packageOf(builder),
                                          gated(std::atomic_load(&m_pRepliesOpen), handler));
}

// ------------------------------------------------------------ connection events

void rpc_ClientTrader_client::connect(bson::BSONObj* err) {
    if (!m_client) {
        noClient(err);
        return;
    }
    try {
        bson::BSONObj answer = _request(net::CONNECT_FUNC, net::RPCParamBuilderPtr(), 0, 0);
        if (err != nullptr) {
            *err = answer.getOwned();
        }
    } catch (const bson::BSONObj& failure) {
        if (err != nullptr) {
            *err = failure.getOwned();
        }
    }
}

void rpc_ClientTrader_client::connect_async(const boost::function<void(bson::BSONObj)>& done) {
    if (!m_client) {
        on_connect(bson::BSONObj(), noClientDocument(), true, done);
        return;
    }
    _emitSubscribe(net::CONNECT_FUNC, net::RPCParamBuilderPtr(),
                   [this, done](const bson::BSONObj& r, const bson::BSONObj& e, const bool& f) {
                       on_connect(r, e, f, done);
                   });
}

void rpc_ClientTrader_client::on_connect(bson::BSONObj, bson::BSONObj errorDoc, bool,
                                         const boost::function<void(bson::BSONObj)>& done) {
    clearParts();
    if (done) {
        done(errorDoc);
    }
}

void rpc_ClientTrader_client::disconnect(bool& success, bson::BSONObj* err) {
    if (!m_client) {
        noClient(err);
        return;
    }
    try {
        bson::BSONObj answer = _request(net::DISCONNECT_FUNC, net::RPCParamBuilderPtr(), 0, 0);
        utils::safeParseBson(answer, "success", success);
    } catch (const bson::BSONObj& failure) {
        if (err != nullptr) {
            *err = failure.getOwned();
        }
    }
}

void rpc_ClientTrader_client::disconnect_async(
    const boost::function<void(bool, bson::BSONObj)>& done) {
    if (!m_client) {
        on_disconnect(bson::BSONObj(), noClientDocument(), true, done);
        return;
    }
    _emitRequest(
        net::DISCONNECT_FUNC, net::RPCParamBuilderPtr(),
        [this, done](const bson::BSONObj& r, const bson::BSONObj& e, const bool& f) {
            on_disconnect(r, e, f, done);
        },
        0, 0);
}

void rpc_ClientTrader_client::on_disconnect(
    bson::BSONObj reply, bson::BSONObj errorDoc, bool,
    const boost::function<void(bool, bson::BSONObj)>& done) {
    clearParts();
    bool success = false;
    if (client_detail::isEmptyDocument(errorDoc)) {
        utils::safeParseBson(reply, "success", success);
    }
    if (done) {
        done(success, errorDoc);
    }
}

void rpc_ClientTrader_client::on_receiveDataWithoutPack(bson::BSONObj reply, bson::BSONObj errorDoc,
                                                        bool, void* context) {
    typedef boost::function<void(bson::BSONObj, bson::BSONObj)> PartFunc;
    if (context == nullptr) {
        return;
    }
    PartFunc* fn = static_cast<PartFunc*>(context);
    if (*fn) {
        (*fn)(reply, errorDoc);
    }
    // The function is ours: freed with the final part, whether set or not.
    if (client_detail::partKind(reply) != client_detail::PartKind::kMore) {
        delete fn;
    }
}

// ------------------------------------------------------------------ set-up

void rpc_ClientTrader_client::init() {
    if (!m_client) {
        return;
    }
    if (!std::atomic_load(&m_pRepliesOpen)->load()) {
        std::atomic_store(&m_pRepliesOpen, std::make_shared<std::atomic<bool>>(true));
    }
    // Pushes pass the same gate as answers: a push read before destroy() but handed out
    // after it must not reach this object, which may be gone by then. destroy() closes the
    // gate and then waits for the dispatch strand, so none is half-way through either.
    const std::shared_ptr<std::atomic<bool>> open = std::atomic_load(&m_pRepliesOpen);
    m_client->setNotifyHandler([this, open](const std::string& name, const bson::BSONObj& params) {
        if (open->load()) {
            onNotification(name, params);
        }
    });
    m_bDegradeBsonV3.store(m_client->getConfig().isDegradeBsonV3);
}

void rpc_ClientTrader_client::destroy() {
    std::atomic_load(&m_pRepliesOpen)->store(false);
    if (m_client) {
        m_client->destroy();
    }
}

void rpc_ClientTrader_client::onNotification(const std::string& name, bson::BSONObj params) {
    const auto it = m_mapPushFuncs.find(name);
    if (it == m_mapPushFuncs.end() || !it->second) {
        return;
    }
    it->second(params);
}

void rpc_ClientTrader_client::genFuncMap() {
    typedef void (rpc_ClientTrader_client::*Handler)(const bson::BSONObj&);
    static const std::pair<const char*, Handler> kPushes[] = {
        {"pushLoginStatus", &rpc_ClientTrader_client::on_pushLoginStatus},
        {"pushDeliveryStatus", &rpc_ClientTrader_client::on_pushDeliveryStatus},
        {"pushData", &rpc_ClientTrader_client::on_pushData},
        {"pushDatas", &rpc_ClientTrader_client::on_pushDatas},
        {"pushProduct", &rpc_ClientTrader_client::on_pushProduct},
        {"pushRCMsg", &rpc_ClientTrader_client::on_pushRCMsg},
        {"pushProductRCMsg", &rpc_ClientTrader_client::on_pushProductRCMsg},
        {"pushTraderMsg", &rpc_ClientTrader_client::on_pushTraderMsg},
        {"pushMsg", &rpc_ClientTrader_client::on_pushMsg},
        {"pushMarketAndTradeDay", &rpc_ClientTrader_client::on_pushMarketAndTradeDay},
        {"pushSettlementInfo", &rpc_ClientTrader_client::on_pushSettlementInfo},
        {"pushRaw", &rpc_ClientTrader_client::on_pushRaw},
        {"pushPriceData", &rpc_ClientTrader_client::on_pushPriceData},
        {"pushPriceDatas", &rpc_ClientTrader_client::on_pushPriceDatas},
        {"pushTaskErrorInfo", &rpc_ClientTrader_client::on_pushTaskErrorInfo},
    };
    for (const auto& entry : kPushes) {
        const Handler handler = entry.second;
        m_mapPushFuncs.emplace(entry.first, [this, handler](const bson::BSONObj& params) {
            (this->*handler)(params);
        });
    }
}

// ------------------------------------------------------------ shared steps

net::RPCParamBuilderPtr rpc_ClientTrader_client::beginParams(const char* name) {
    net::RPCParamBuilderPtr builder = createParamBuilder();
    builder->init(name);
    return builder;
}

int rpc_ClientTrader_client::nextSequence() {
    return m_nRequestSeq.fetch_add(1);
}

bson::BSONObj rpc_ClientTrader_client::noClientDocument() {
    return utils::QZError::makeErrorBson(200000);
}

void rpc_ClientTrader_client::noClient(bson::BSONObj* err) {
    if (err != nullptr) {
        *err = noClientDocument();
    }
}

void rpc_ClientTrader_client::storePart(int seq, const bson::BSONObj& reply) {
    bson::BSONObj owned = reply.getOwned();
    boost::unique_lock<boost::shared_mutex> lock(m_mtxPartialReplies);
    m_mapPartialReplies[seq].push_back(std::move(owned));
}

std::vector<bson::BSONObj> rpc_ClientTrader_client::takeParts(int seq) {
    std::vector<bson::BSONObj> parts;
    boost::unique_lock<boost::shared_mutex> lock(m_mtxPartialReplies);
    const auto it = m_mapPartialReplies.find(seq);
    if (it != m_mapPartialReplies.end()) {
        parts.swap(it->second);
        m_mapPartialReplies.erase(it);
    }
    return parts;
}

void rpc_ClientTrader_client::dropParts(int seq) {
    std::vector<bson::BSONObj> dropped = takeParts(seq);
    (void)dropped;
}

void rpc_ClientTrader_client::clearParts() {
    std::map<int, std::vector<bson::BSONObj>> dropped;
    boost::unique_lock<boost::shared_mutex> lock(m_mtxPartialReplies);
    dropped.swap(m_mapPartialReplies);
}

bool rpc_ClientTrader_client::requestParts(const char* name, const net::RPCParamBuilderPtr& builder,
                                           r_uint8 compress, std::vector<bson::BSONObj>& parts,
                                           bson::BSONObj& failure) {
    const boost::shared_ptr<net::RPCClient> client = m_client;
    const net::RPCClient::StrandPtr strand = client->getStrand();
    if (strand && strand->running_in_this_thread()) {
        // Answers are handed out on this very strand, so waiting here for a
        // handler to run would never end: take the engine's own blocking form,
        // which collects the parts on the network thread.
        try {
            parts = client->requestPartsByAlloc(name, packageOf(builder), compress, 0);
            return true;
        } catch (const bson::BSONObj& e) {
            failure = e.getOwned();
        } catch (const std::exception& e) {
            failure = utils::QZError::makeErrorBson(std::string(e.what()));
        }
        return false;
    }
    const boost::shared_ptr<client_detail::BlockingAnswer> answer =
        boost::make_shared<client_detail::BlockingAnswer>();
    try {
        _emitRequest(
            name, builder,
            [answer](const bson::BSONObj& r, const bson::BSONObj& e, const bool&) {
                answer->take(r, e);
            },
            compress, 0);
    } catch (const std::exception& e) {
        failure = utils::QZError::makeErrorBson(std::string(e.what()));
        return false;
    }
    // The engine's time-out covers the wait for the first answer; between the
    // parts of a stream nothing else would, so the same limit applies again
    // after each part.
    const int seconds = client->getConfig().requestTimeoutSecond;
    std::unique_lock<std::mutex> lock(answer->mutex);
    while (!answer->finished) {
        if (seconds <= 0) {
            answer->cond.wait(lock);
            continue;
        }
        const unsigned long long seen = answer->received;
        const bool woke = answer->cond.wait_for(lock, std::chrono::seconds(seconds), [&] {
            return answer->finished || answer->received != seen;
        });
        if (!woke) {
            answer->finished = true;
            answer->failed = true;
            answer->failure = utils::QZError::makeErrorBson(200003);
        }
    }
    if (answer->failed) {
        failure = answer->failure;
        return false;
    }
    parts.swap(answer->parts);
    return true;
}

// ------------------------------------------------------------------ pushes

namespace {

template <class F>
void runPush(const char* name, const F& body) {
    try {
        body();
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[ClientTrader] push {0} dropped: {1}", name, e.what());
    } catch (const bson::BSONObj& e) {
        QZ_LOG_ERROR("[ClientTrader] push {0} dropped: {1}", name, e.toString());
    } catch (...) {
        QZ_LOG_ERROR("[ClientTrader] push {0} dropped", name);
    }
}

}  // namespace

void rpc_ClientTrader_client::on_pushLoginStatus(const bson::BSONObj& params) {
    runPush("pushLoginStatus", [&] {
        CAccountInfoPtr account;
        int status = 2147483647;
        std::string message;
        utils::safeParseBson(params, "accountInfo", account);
        utils::safeParseBson(params, "status", status);
        utils::safeParseBson(params, "errorMsg", message);
        m_sigPushLoginStatus(account, status, message);
    });
}

void rpc_ClientTrader_client::on_pushDeliveryStatus(const bson::BSONObj& params) {
    runPush("pushDeliveryStatus", [&] {
        CAccountInfoPtr account;
        bool status = false;
        std::string message;
        utils::safeParseBson(params, "account", account);
        utils::safeParseBson(params, "status", status);
        utils::safeParseBson(params, "msg", message);
        m_sigPushDeliveryStatus(account, status, message);
    });
}

void rpc_ClientTrader_client::on_pushData(const bson::BSONObj& params) {
    runPush("pushData", [&] {
        CAccountInfoPtr account;
        IDataPtr record;
        utils::QZError error;
        utils::safeParseBson(params, "accountInfo", account);
        utils::safeParseBson(params, "resp", record);
        utils::safeParseBson(params, "error", error);
        m_sigPushData(account, record, error);
    });
}

void rpc_ClientTrader_client::on_pushDatas(const bson::BSONObj& params) {
    runPush("pushDatas", [&] {
        CAccountInfoPtr account;
        std::vector<IDataPtr> records;
        utils::safeParseBson(params, "accountInfo", account);
        utils::safeParseBson(params, "resp", records);
        m_sigPushDatas(account, records);
    });
}

void rpc_ClientTrader_client::on_pushProduct(const bson::BSONObj& params) {
    runPush("pushProduct", [&] {
        CProductPtr product;
        utils::safeParseBson(params, "product", product);
        m_sigPushProduct(product);
    });
}

void rpc_ClientTrader_client::on_pushRCMsg(const bson::BSONObj& params) {
    runPush("pushRCMsg", [&] {
        CAccountInfoPtr account;
        std::string message;
        utils::safeParseBson(params, "account", account);
        utils::safeParseBson(params, "msg", message);
        m_sigPushRCMsg(account, message);
    });
}

void rpc_ClientTrader_client::on_pushProductRCMsg(const bson::BSONObj& params) {
    runPush("pushProductRCMsg", [&] {
        int productId = 2147483647;
        std::string message;
        utils::safeParseBson(params, "productId", productId);
        utils::safeParseBson(params, "msg", message);
        m_sigPushProductRCMsg(productId, message);
    });
}

void rpc_ClientTrader_client::on_pushTraderMsg(const bson::BSONObj& params) {
    runPush("pushTraderMsg", [&] {
        CAccountInfoPtr account;
        std::string message;
        utils::safeParseBson(params, "account", account);
        utils::safeParseBson(params, "msg", message);
        m_sigPushTraderMsg(account, message);
    });
}

void rpc_ClientTrader_client::on_pushMsg(const bson::BSONObj& params) {
    runPush("pushMsg", [&] {
        std::string message;
        utils::safeParseBson(params, "msg", message);
        m_sigPushMsg(message);
    });
}

void rpc_ClientTrader_client::on_pushMarketAndTradeDay(const bson::BSONObj& params) {
    runPush("pushMarketAndTradeDay", [&] {
        std::string market;
        std::string tradeDay;
        utils::safeParseBson(params, "market", market);
        utils::safeParseBson(params, "tradeDay", tradeDay);
        m_sigPushMarketAndTradeDay(market, tradeDay);
    });
}

void rpc_ClientTrader_client::on_pushSettlementInfo(const bson::BSONObj& params) {
    runPush("pushSettlementInfo", [&] {
        CAccountInfoPtr account;
        CAccountSettlementInfoPtr settlement;
        utils::safeParseBson(params, "account", account);
        utils::safeParseBson(params, "settlement", settlement);
        m_sigPushSettlementInfo(account, settlement);
    });
}

void rpc_ClientTrader_client::on_pushRaw(const bson::BSONObj& params) {
    runPush("pushRaw", [&] {
        CAccountInfoPtr account;
        bson::BSONObj document;
        utils::safeParseBson(params, "account", account);
        utils::safeParseBson(params, "param", document);
        m_sigPushRaw(account, document);
    });
}

void rpc_ClientTrader_client::on_pushPriceData(const bson::BSONObj& params) {
    runPush("pushPriceData", [&] {
        CPriceDataPtr price;
        utils::safeParseBson(params, "data", price);
        m_sigPushPriceData(price);
    });
}

void rpc_ClientTrader_client::on_pushPriceDatas(const bson::BSONObj& params) {
    runPush("pushPriceDatas", [&] {
        std::vector<CPriceDataPtr> prices;
        utils::safeParseBson(params, "resp", prices);
        m_sigPushPriceDatas(prices);
    });
}

void rpc_ClientTrader_client::on_pushTaskErrorInfo(const bson::BSONObj& params) {
    runPush("pushTaskErrorInfo", [&] {
        int commandId = 2147483647;
        std::string accountId;
        int errorId = 2147483647;
        std::string message;
        utils::safeParseBson(params, "cmdId", commandId);
        utils::safeParseBson(params, "strAccId", accountId);
        utils::safeParseBson(params, "errorId", errorId);
        utils::safeParseBson(params, "strMsg", message);
        m_sigPushTaskErrorInfo(commandId, accountId, errorId, message);
    });
}

}  // namespace qzservice
