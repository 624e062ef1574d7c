// Order statistics and cancel tracking inside the API object: the deals each order made
// (counted from pushes and, once per login, from a reload of the running orders' deals),
// and cancelled single-instrument commands shown as cancelling until the counter's order
// agrees. Reports reach the host on the pushdata strand, never under the services' locks.
#include <string>
#include <vector>

#include "kvi/Translator.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int TYPE_ORDER_DETAIL = qzservice::kTypeIdOf<qzservice::COrderDetail>;
constexpr int TYPE_DEAL_DETAIL = qzservice::kTypeIdOf<qzservice::CDealDetail>;
constexpr int COMMAND_RUNNING = 2;
constexpr int CANCEL_TIMER_PERIOD_MS = 3000;

}  // namespace

void KvTraderApiImplement::enableCmdCancelOrder() {
    m_cancelTracking.enable();
    QZ_LOG_INFO("enableCmdCancelOrder");
}

void KvTraderApiImplement::dispatchToPushData(const boost::function<void()>& task) {
    if (m_pPushDataStrand && m_pPushDataStrand->running_in_this_thread()) {
        task();
        return;
    }
    postTo(m_pPushDataStrand, task);
}

void KvTraderApiImplement::reportOrderStat(const COrderStat& stat) {
    if (m_pCallback.load() == nullptr) {
        return;
    }
    dispatchToPushData([this, stat]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onRtnOrderStat(&stat);
        }
    });
}

void KvTraderApiImplement::reportCancelTracking(const COrderInfo& order) {
    if (m_pCallback.load() == nullptr) {
        return;
    }
    dispatchToPushData([this, order]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onRtnOrder(&order);
        }
    });
}

bool KvTraderApiImplement::isAccountKnown(const std::string& accountID, int brokerType) {
    return getKey(accountID.c_str(), brokerType, nullptr);
}

void KvTraderApiImplement::handleOrderStat(CDealDetail* deal, int mode) {
    m_orderStatistics.handleOrderStat(deal, mode);
}

void KvTraderApiImplement::handleCancelOrder(COrderDetail* detail) {
    m_cancelTracking.handleCancelOrder(detail);
}

void KvTraderApiImplement::confirmCancelWithoutDetail(int orderID) {
    m_cancelTracking.confirmWithoutDetail(orderID);
}

void KvTraderApiImplement::statOnReplayedCommand(
    const boost::shared_ptr<qzservice::COrderCommand>& command) {
    if (!command) {
        return;
    }
    const bool running = m_bOrderStat.load() && command->m_eStatus == COMMAND_RUNNING;
    const bool cancelled =
        m_cancelTracking.enabled() && command->m_eStatus == CancelTracking::kStatusCancelled;
    if (!running && !cancelled) {
        return;
    }
    COrderInfo info;
    to_kvi_struct(*command, info);
    if (running) {
        m_orderStatistics.addRunningOrder(info);
    }
    m_cancelTracking.trackReplayed(info, static_cast<int>(command->m_stockParams.size()));
}

void KvTraderApiImplement::statAfterUserInfo() {
    if (m_bOrderStat.load()) {
        reqRunningOrderDealDetail();
    }
    if (m_cancelTracking.enabled() && m_pTimerCollection) {
        m_pTimerCollection->start(CANCEL_ORDER_TIMER_NAME, CANCEL_TIMER_PERIOD_MS, -1, false,
                                  guardTimerHandler(&KvTraderApiImplement::onCancelOrderTimer));
    }
}

bool KvTraderApiImplement::onCancelOrderTimer(const std::string& /*name*/,
                                              const boost::system::error_code& error) {
    if (error) {
        QZ_LOG_ERROR("onCancelOrderTimer error {0}", error.message());
        return false;
    }
    reqCancelOrderDetail();
    QZ_LOG_DEBUG("cancel timer is running!");
    return true;
}

void KvTraderApiImplement::reqRunningOrderDealDetail() {
    queryByCommandId(m_orderStatistics.runningOrders(), TYPE_DEAL_DETAIL, STAT_RELOAD_REQUEST_ID);
}

void KvTraderApiImplement::reqCancelOrderDetail() {
    queryByCommandId(m_cancelTracking.ordersToQuery(), TYPE_ORDER_DETAIL,
                     CANCEL_TRACKING_REQUEST_ID);
}

void KvTraderApiImplement::queryByCommandId(const std::vector<COrderInfo>& orders, int typeId,
                                            int requestId) {
    const boost::shared_ptr<std::atomic<bool>> alive = cancelAliveFlag();
    for (const COrderInfo& order : orders) {
        CAccountKey key;
        if (!getKey(order.m_strAccountID, order.m_nBrokerType, &key)) {
            continue;
        }
        qzservice::CAccountInfoPtr account = findAccount(key.m_strAccountKey);
        if (!account) {
            continue;
        }
        const int orderID = order.m_nID;
        const r_int64 seq = queryDataByCmdId_async(
            account, typeId, orderID,
            [this, alive, orderID, typeId, requestId](
                const utils::QZError& error, const std::vector<qzservice::IDataPtr>& records,
                bson::BSONObj errorDocument) {
                if (alive && alive->load()) {
                    onStatDatasByCmdId(requestId, typeId, orderID, error, records, errorDocument);
                }
            },
            2, 0);
        utils::qzStdLog(utils::LL_INFO,
                        "[REQ] seq: %lld reqid: %d reqData. accountID: %s, actKey: %s, typeId: "
                        "%d, nOrderID: %d",
                        static_cast<long long>(seq), requestId, order.m_strAccountID,
                        key.m_strAccountKey, typeId, orderID);
    }
}

void KvTraderApiImplement::onStatDatasByCmdId(int nRequestId, int typeId, int nOrderID,
                                              const utils::QZError& error,
                                              const std::vector<qzservice::IDataPtr>& records,
                                              bson::BSONObj errorDocument) {
    // Without a callback object counting and tracking still go on; only the reports are
    // left out (they check the callback themselves).
    // A failed answer reports nothing: a cancel is asked again at the next tick, a reload
    // is not repeated.
    if (!errorDocument.isEmpty() || error.errorID() != 0) {
        QZ_LOG_INFO("onStatDatasByCmdId failure. reqid: {0}, typeId: {1}, nOrderID: {2}",
                    nRequestId, typeId, nOrderID);
        return;
    }
    if (typeId == TYPE_ORDER_DETAIL && nRequestId == CANCEL_TRACKING_REQUEST_ID) {
        if (records.empty()) {
            confirmCancelWithoutDetail(nOrderID);
            return;
        }
        for (const qzservice::IDataPtr& record : records) {
            COrderDetail detail;
            to_kvi_struct(record, detail);
            if (detail.m_nCommandID != nOrderID) {
                continue;
            }
            completeDetail(detail);
            handleCancelOrder(&detail);
        }
        return;
    }
    if (typeId == TYPE_DEAL_DETAIL && nRequestId == STAT_RELOAD_REQUEST_ID) {
        // The last deal of the order decides when its report is made, so a foreign record
        // at the end of the answer must not take that place.
        std::vector<CDealDetail> deals;
        deals.reserve(records.size());
        for (const qzservice::IDataPtr& record : records) {
            CDealDetail deal;
            to_kvi_struct(record, deal);
            if (deal.m_nCommandID == nOrderID) {
                completeDetail(deal);
                deals.push_back(deal);
            }
        }
        for (size_t i = 0; i < deals.size(); ++i) {
            handleOrderStat(&deals[i], i + 1 == deals.size() ? OrderStatistics::kReloadLastDeal
                                                             : OrderStatistics::kReloadDeal);
        }
    }
}

}  // namespace kvi
