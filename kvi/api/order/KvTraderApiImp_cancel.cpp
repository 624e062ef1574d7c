// Cancels: a command cancel asks the server to set an order command's status to
// cancelled (updateCommandStatus), an order cancel withdraws one exchange order of an
// account (cancel). The strategy forms send the same with the strategy flag set.
#include <string>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int COMMAND_STATUS_CANCELLED = 5;
constexpr int PADDED_PLATFORM_A = 20001;
constexpr int PADDED_PLATFORM_B = 21001;
constexpr int PADDED_BROKER_TYPE = 1;
constexpr size_t PADDED_SYS_ID_WIDTH = 12;
constexpr int MAX_LOCAL_ORDER_ID = 100000000;
const char* const ACCOUNT_NOT_FOUND = "未找到账号 ";

}  // namespace

// ------------------------------------------------------------------ lookups

utils::QZError KvTraderApiImplement::checkCCancelInfo(int orderID, int& traderType) {
    if (orderID <= MAX_LOCAL_ORDER_ID) {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        auto it = m_mapOrderStatus.find(orderID);
        if (it != m_mapOrderStatus.end()) {
            traderType = it->second.second;
        }
    }
    return utils::QZError(0, std::string());
}

std::string KvTraderApiImplement::padOrderSysId(const std::string& orderSysID, int platformId,
                                                int brokerType) {
    if ((platformId == PADDED_PLATFORM_A || platformId == PADDED_PLATFORM_B) &&
        brokerType == PADDED_BROKER_TYPE && orderSysID.size() < PADDED_SYS_ID_WIDTH) {
        return std::string(PADDED_SYS_ID_WIDTH - orderSysID.size(), ' ') + orderSysID;
    }
    return orderSysID;
}

boost::shared_ptr<qzservice::COrderInfo> KvTraderApiImplement::makeCancelOrderRecord(
    const char* accountID, const char* orderSysID, const char* exchangeID, const char* instrumentID,
    const char* accountKey, bool withOrderTag) {
    std::string key = text(accountKey);
    const qzservice::CAccountInfoPtr account = lookupQueryAccount(text(accountID), key);
    if (!account) {
        return boost::shared_ptr<qzservice::COrderInfo>();
    }
    auto record = boost::make_shared<qzservice::COrderInfo>();
    record->m_accountInfo = account;
    const std::string sysId =
        padOrderSysId(text(orderSysID), account->m_nPlatformID, account->m_nBrokerType);
    record->m_tag = boost::make_shared<qzservice::COrderTag>();
    record->m_tag->orderSysId = sysId;
    record->m_tag->orderRef = sysId;
    record->m_strExchangeId = text(exchangeID);
    record->m_strInstrumentId = text(instrumentID);
    if (withOrderTag) {
        boost::shared_lock<boost::shared_mutex> lock(m_sysIDOrderTagMutex);
        auto it = m_mapSysIDOrderTag.find(sysId);
        if (it != m_mapSysIDOrderTag.end()) {
            record->m_kvTag = it->second;
        }
    }
    return record;
}

// ------------------------------------------------------------------ command cancels

boost::shared_ptr<std::atomic<bool>> KvTraderApiImplement::cancelAliveFlag() {
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    return m_pAlive;
}

void KvTraderApiImplement::cancel(int nOrderID, int nRequestId) {
    sendCommandCancel(nOrderID, nRequestId, false);
}

void KvTraderApiImplement::cancelStrategy(int nOrderID, int nRequestId) {
    sendCommandCancel(nOrderID, nRequestId, true);
}

void KvTraderApiImplement::sendCommandCancel(int nOrderID, int nRequestId, bool strategy) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string remark = getRemark(nOrderID);
    const boost::shared_ptr<std::atomic<bool>> alive = cancelAliveFlag();
    const r_int64 seq = updateCommandStatus_async(
        nOrderID, static_cast<qzservice::EOrderCommandStatus>(COMMAND_STATUS_CANCELLED),
        currentUserName(), strategy,
        [this, alive, nRequestId, remark, strategy](const utils::QZError& result,
                                                    bson::BSONObj error) {
            // Never inited: there is no connection, and the refusal comes back at once on
            // this thread while the object is certainly there.
            if (!alive || alive->load()) {
                if (strategy) {
                    onCancelStrategy(nRequestId, remark, result, error);
                } else {
                    onCancel(nRequestId, remark, result, error);
                }
            }
        },
        2, 0);
    QZ_LOG_INFO("[REQ] seq: {0} [cancel] orderID: {1}, nRequestId: {2}, remark: {3}", seq, nOrderID,
                nRequestId, remark);
}

void KvTraderApiImplement::onCancel(int nRequestId, const std::string& remark,
                                    const utils::QZError& result, bson::BSONObj error) {
    answerCommandCancel("onCancel", &onCancelWrapper, nRequestId, remark, result, error);
}

void KvTraderApiImplement::onCancelStrategy(int nRequestId, const std::string& remark,
                                            const utils::QZError& result, bson::BSONObj error) {
    answerCommandCancel("onCancelStrategy", &onCancelStrategyWrapper, nRequestId, remark, result,
                        error);
}

void KvTraderApiImplement::answerCommandCancel(const char* handler, CommandCancelWrapper wrapper,
                                               int nRequestId, const std::string& remark,
                                               const utils::QZError& result, bson::BSONObj error) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError answer;
    if (error.objsize() > 5) {
        parseErrorBson(error, answer);
    } else if (result.errorID() == 0) {
        QZ_LOG_INFO("[{0}] cancel success. nRequestID: {1}, remark: {2}", handler, nRequestId,
                    remark);
        postToCallbackStrand(makeTask(wrapper, callback, nRequestId, remark, answer));
        return;
    } else {
        answer = makeKvErrorMsg(result.errorID(), result.errorMsg());
    }
    QZ_LOG_INFO("[{0}] cancel failure. nRequestID: {1}, remark: {2}, errorMsg: {3}", handler,
                nRequestId, remark, error.isEmpty() ? std::string("{}") : error.jsonString());
    postToCallbackStrand(makeTask(wrapper, callback, nRequestId, remark, answer));
}

void KvTraderApiImplement::cancelSync(int nOrderID, KvError& error, const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = makeKvErrorMsg(-1, "callback is null");
        return;
    }
    const std::string remark = getRemark(nOrderID);
    // A blocking cancel is a plain command cancel, like cancel(): strategy commands have
    // cancelStrategy.
    utils::QZError result;
    bson::BSONObj document;
    updateCommandStatus(nOrderID,
                        static_cast<qzservice::EOrderCommandStatus>(COMMAND_STATUS_CANCELLED),
                        currentUserName(), false, result, &document, 0);
    QZ_LOG_INFO("[REQ] [cancel] orderID: {0}, remark: {1}", nOrderID, remark);
    if (document.objsize() > 5) {
        parseErrorBson(document, error);
    } else if (result.errorID() != 0) {
        error = makeKvErrorMsg(result.errorID(), result.errorMsg());
    } else {
        error = KvError(0, std::string());
        QZ_LOG_INFO("[RSP]  cancelSync. actKey: {0}, m_nOrderID: {1}", text(accountKey), nOrderID);
    }
}

// ------------------------------------------------------------------ order cancels

void KvTraderApiImplement::cancelOrder(const char* accountID, const char* orderSysID,
                                       const char* exchangeID, const char* instrumentID,
                                       int nRequestId, const char* accountKey) {
    sendOrderCancel(accountID, orderSysID, exchangeID, instrumentID, nRequestId, accountKey, false);
}

void KvTraderApiImplement::cancelStrategyOrder(const char* accountID, const char* orderSysID,
                                               const char* exchangeID, const char* instrumentID,
                                               int nRequestId, const char* accountKey) {
    sendOrderCancel(accountID, orderSysID, exchangeID, instrumentID, nRequestId, accountKey, true);
}

void KvTraderApiImplement::postOrderCancelAnswer(int nRequestId, const KvError& answer,
                                                 bool strategy) {
    postToCallbackStrand([this, nRequestId, answer, strategy]() {
        KvTraderApiCallback* cb = m_pCallback.load();
        if (cb == nullptr) {
            return;
        }
        if (strategy) {
            cb->onCancelStrategyOrder(nRequestId, answer);
        } else {
            cb->onCancelOrder(nRequestId, answer);
        }
    });
}

void KvTraderApiImplement::sendOrderCancel(const char* accountID, const char* orderSysID,
                                           const char* exchangeID, const char* instrumentID,
                                           int nRequestId, const char* accountKey, bool strategy) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    // Only the ordinary form carries the order's tag.
    auto record = makeCancelOrderRecord(accountID, orderSysID, exchangeID, instrumentID, accountKey,
                                        !strategy);
    if (!record) {
        const KvError error = makeKvErrorMsg(200004, ACCOUNT_NOT_FOUND);
        QZ_LOG_INFO("[{0}] cancelOrder failure. nRequestID: {1}, errorMsg: {2}",
                    strategy ? "onCancelStrategyOrder" : "onCancelOrder", nRequestId,
                    error.errorMsg());
        postOrderCancelAnswer(nRequestId, error, strategy);
        return;
    }
    const boost::shared_ptr<std::atomic<bool>> alive = cancelAliveFlag();
    const r_int64 seq = cancel_async(
        record, strategy,
        [this, alive, nRequestId, strategy](const utils::QZError& result,
                                            const qzservice::IDataPtr& response,
                                            bson::BSONObj error) {
            if (alive && alive->load()) {
                if (strategy) {
                    onCancelStrategyOrder(result, response, error, nRequestId);
                } else {
                    onCancelOrder(result, response, error, nRequestId);
                }
            }
        },
        2, 0);
    QZ_LOG_INFO(
        "[REQ] seq: {0} [{1}] orderSyeId: {2}, exchangeId: {3}, instrumentId: {4}, "
        "nRequestId: {5}",
        seq, strategy ? "cancelStrategyOrder" : "cancelOrder", text(orderSysID), text(exchangeID),
        text(instrumentID), nRequestId);
}

void KvTraderApiImplement::onCancelOrder(const utils::QZError& result,
                                         const qzservice::IDataPtr& /*response*/,
                                         bson::BSONObj error, int nRequestId) {
    if (nRequestId == CANCEL_TRACKING_REQUEST_ID) {
        return;
    }
    answerOrderCancel(result, error, nRequestId, false);
}

void KvTraderApiImplement::onCancelStrategyOrder(const utils::QZError& result,
                                                 const qzservice::IDataPtr& /*response*/,
                                                 bson::BSONObj error, int nRequestId) {
    answerOrderCancel(result, error, nRequestId, true);
}

void KvTraderApiImplement::answerOrderCancel(const utils::QZError& result, bson::BSONObj error,
                                             int nRequestId, bool strategy) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const char* const handler = strategy ? "onCancelStrategyOrder" : "onCancelOrder";
    KvError answer;
    if (error.objsize() > 5) {
        parseErrorBson(error, answer);
    } else if (result.errorID() == 0) {
        QZ_LOG_INFO("[{0}] cancelOrder success. nRequestID: {1}", handler, nRequestId);
    } else {
        answer = makeKvErrorMsg(result.errorID(), result.errorMsg());
    }
    if (answer.errorID() != 0 || error.objsize() > 5) {
        QZ_LOG_INFO("[{0}] cancelOrder failure. nRequestID: {1}, errorMsg: {2}", handler,
                    nRequestId, answer.errorMsg());
    }
    postOrderCancelAnswer(nRequestId, answer, strategy);
}

void KvTraderApiImplement::cancelOrderSync(const char* accountID, const char* orderSysID,
                                           const char* exchangeID, const char* instrumentID,
                                           KvError& error, const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = makeKvErrorMsg(-1, "callback is null");
        return;
    }
    // A reused error value must not report an earlier failure after a success.
    error = KvError(0, std::string());
    auto record =
        makeCancelOrderRecord(accountID, orderSysID, exchangeID, instrumentID, accountKey, true);
    if (!record) {
        error = makeKvErrorMsg(200004, ACCOUNT_NOT_FOUND);
        QZ_LOG_INFO("[cancelOrderSync] cancelOrder failure. errorMsg: {0}", error.errorMsg());
        return;
    }
    utils::QZError result;
    qzservice::IDataPtr response;
    bson::BSONObj document;
    rpc_ClientTrader_client::cancel(record, false, result, response, &document, 0);
    if (document.objsize() > 5) {
        parseErrorBson(document, error);
        QZ_LOG_INFO("[cancelOrderSync] cancelOrder failure. orderSyeId: {0}, errorMsg: {1}",
                    text(orderSysID), error.errorMsg());
    } else if (result.errorID() == 0) {
        QZ_LOG_INFO("[cancelOrderSync] cancelOrder success. orderSyeId: {0}", text(orderSysID));
    } else {
        error = makeKvErrorMsg(result.errorID(), result.errorMsg());
        QZ_LOG_INFO(
            "[cancelOrderSync] cancelOrder failure. orderSyeId: {0}, errno:{1}, errorMsg: {2}",
            text(orderSysID), result.errorID(), result.errorMsg());
    }
}

}  // namespace kvi
