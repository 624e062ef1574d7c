#include "kvi/api/order/OrderStatistics.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include <boost/thread/lock_guard.hpp>

#include "kvi/structs/TranslatorUtil.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

template <size_t N>
void copyText(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- order statistics

OrderStatistics::OrderStatistics(Reporter report) : m_report(std::move(report)) {}

std::string OrderStatistics::statKey(const CDealDetail& deal) {
    return std::to_string(deal.m_nCommandID) + "|" + fieldText(deal.m_strExchangeID) + "|" +
           fieldText(deal.m_strInstrumentID);
}

std::string OrderStatistics::dealKey(const CDealDetail& deal) {
    return statKey(deal) + "|" + fieldText(deal.m_strTradeID);
}

void OrderStatistics::handleOrderStat(const CDealDetail* deal, int mode) {
    if (deal == nullptr || deal->m_nVolume <= 0) {
        return;
    }
    const std::string key = statKey(*deal);
    const std::string tradeKey = key + "|" + fieldText(deal->m_strTradeID);

    std::vector<COrderStat> reports;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
        if (!m_setOrderStatDealKeys.insert(tradeKey).second) {
            return;  // counted before; also no report of the reload's last deal
        }
        auto found = m_mapOrderStat.find(key);
        if (found != m_mapOrderStat.end()) {
            COrderStat& stat = found->second;
            const double v = deal->m_nVolume;
            const double n = stat.m_nTradeVolume;
            stat.m_dAveragePrice = (v * deal->m_dPrice + stat.m_dAveragePrice * n) / (n + v);
            const long long volume = static_cast<long long>(stat.m_nTradeVolume) + deal->m_nVolume;
            stat.m_nTradeVolume = static_cast<int32_t>(volume > INT32_MAX ? INT32_MAX : volume);
            stat.m_nTradeCount += 1;
            if (mode == kPushedDeal) {
                reports.push_back(stat);
            }
        } else {
            COrderStat stat;
            stat.m_nOrderID = deal->m_nCommandID;
            copyText(stat.m_strExchangeID, deal->m_strExchangeID);
            copyText(stat.m_strInstrumentID, deal->m_strInstrumentID);
            stat.m_dAveragePrice = deal->m_dPrice;
            stat.m_nTradeVolume = deal->m_nVolume;
            stat.m_nTradeCount = 1;
            copyText(stat.m_strRemark, deal->m_strRemark);
            m_mapOrderStat[key] = stat;
            if (mode == kPushedDeal) {
                reports.push_back(stat);
            }
        }
        if (mode == kReloadLastDeal) {
            for (const auto& entry : m_mapOrderStat) {
                if (entry.second.m_nOrderID == deal->m_nCommandID) {
                    reports.push_back(entry.second);
                }
            }
        }
    }
    if (m_report) {
        for (const COrderStat& stat : reports) {
            m_report(stat);
        }
    }
}

void OrderStatistics::addRunningOrder(const COrderInfo& order) {
    boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
    m_mapRunningOrders[order.m_nID] = order;
}

std::vector<COrderInfo> OrderStatistics::runningOrders() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
    std::vector<COrderInfo> out;
    out.reserve(m_mapRunningOrders.size());
    for (const auto& entry : m_mapRunningOrders) {
        out.push_back(entry.second);
    }
    return out;
}

bool OrderStatistics::findStat(const std::string& key, COrderStat& out) const {
    boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
    auto found = m_mapOrderStat.find(key);
    if (found == m_mapOrderStat.end()) {
        return false;
    }
    out = found->second;
    return true;
}

size_t OrderStatistics::statCount() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
    return m_mapOrderStat.size();
}

bool OrderStatistics::hasDealKey(const std::string& key) const {
    boost::lock_guard<boost::recursive_mutex> lock(m_orderStatMutex);
    return m_setOrderStatDealKeys.count(key) != 0;
}

// ---------------------------------------------------------------- cancel tracking

CancelTracking::CancelTracking(Reporter report, AccountKnown accountKnown)
    : m_report(std::move(report)),
      m_accountKnown(std::move(accountKnown)),
      m_bCmdCancelOrder(false) {}

void CancelTracking::enable() {
    m_bCmdCancelOrder = true;
}

bool CancelTracking::enabled() const {
    return m_bCmdCancelOrder;
}

bool CancelTracking::isFinalOrderStatus(int status) {
    return status == '5' || status == '6' || status == '8' || status == '9';
}

bool CancelTracking::trackReplayed(const COrderInfo& order, int stockParamCount) {
    if (!m_bCmdCancelOrder || order.m_eStatus != kStatusCancelled || order.m_canceler[0] == '\0' ||
        stockParamCount != 1) {
        return false;
    }
    boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
    COrderInfo& stored = m_mapCancelingOrders[order.m_nID];
    stored = order;
    stored.m_eStatus = kStatusCancelling;
    return true;
}

bool CancelTracking::trackPushed(COrderInfo& order, const std::string& cancelApprover,
                                 int stockParamCount) {
    boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
    const bool tracked = m_mapCancelingOrders.count(order.m_nID) != 0;
    const bool cancelledByCanceller = m_bCmdCancelOrder && order.m_eStatus == kStatusCancelled &&
                                      (order.m_canceler[0] != '\0' || !cancelApprover.empty()) &&
                                      stockParamCount == 1;
    if (!tracked && !cancelledByCanceller) {
        return false;
    }
    order.m_eStatus = kStatusCancelling;
    m_mapCancelingOrders[order.m_nID] = order;
    return true;
}

void CancelTracking::handleCancelOrder(const COrderDetail* detail) {
    if (detail == nullptr) {
        return;
    }
    COrderInfo copy;
    bool report = false;
    bool reportWhenAccountKnown = false;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
        auto found = m_mapCancelingOrders.find(detail->m_nCommandID);
        if (found == m_mapCancelingOrders.end()) {
            return;
        }
        copy = found->second;
        if (!isFinalOrderStatus(detail->m_nOrderStatus)) {
            // Still live at the counter: the entry stays; status 3 is shown again.
            reportWhenAccountKnown = true;
        } else {
            const bool volumesAgree =
                std::fabs(copy.m_dDeltNum - static_cast<double>(detail->m_nVolumeTraded)) < 0.01;
            if (volumesAgree) {
                copy.m_eStatus = kStatusCancelled;
                m_mapCancelingOrders.erase(found);
            }
            report = true;
            QZ_LOG_INFO(
                "onRtnOrder by handleCancelOrder, accountID: {0}, orderID: {1}, status: {2}, "
                "remark: {3}",
                fieldText(copy.m_strAccountID), copy.m_nID, copy.m_eStatus,
                fieldText(copy.m_strCmdLog));
        }
    }
    // The owner's account check may take its own locks: ask it outside ours.
    if (reportWhenAccountKnown && m_accountKnown &&
        m_accountKnown(fieldText(copy.m_strAccountID), copy.m_nBrokerType)) {
        report = true;
        QZ_LOG_INFO(
            "onRtnOrder by handleCancelOrder, accountID: {0}, orderID: {1}, status: {2}, "
            "remark: {3}, canceler: {4}",
            fieldText(copy.m_strAccountID), copy.m_nID, copy.m_eStatus, fieldText(copy.m_strCmdLog),
            fieldText(copy.m_canceler));
    }
    if (report && m_report) {
        m_report(copy);
    }
}

void CancelTracking::confirmWithoutDetail(int orderId) {
    COrderInfo copy;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
        auto found = m_mapCancelingOrders.find(orderId);
        if (found == m_mapCancelingOrders.end() || found->second.m_eStatus != kStatusCancelling) {
            return;
        }
        copy = found->second;
        copy.m_eStatus = kStatusCancelled;
        m_mapCancelingOrders.erase(found);
        QZ_LOG_INFO(
            "onRtnOrder by onReqDatasByCmdId, accountID: {0}, orderID: {1}, status: {2}, "
            "remark: {3}, canceler: {4}",
            fieldText(copy.m_strAccountID), copy.m_nID, copy.m_eStatus, fieldText(copy.m_strCmdLog),
            fieldText(copy.m_canceler));
    }
    if (m_report) {
        m_report(copy);
    }
}

std::vector<COrderInfo> CancelTracking::ordersToQuery() const {
    std::vector<COrderInfo> tracked;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
        for (const auto& entry : m_mapCancelingOrders) {
            tracked.push_back(entry.second);
        }
    }
    // The owner's account check may take its own locks: ask it outside ours.
    std::vector<COrderInfo> out;
    for (const COrderInfo& order : tracked) {
        if (m_accountKnown &&
            m_accountKnown(fieldText(order.m_strAccountID), order.m_nBrokerType)) {
            out.push_back(order);
        }
    }
    return out;
}

bool CancelTracking::isTracked(int orderId) const {
    boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
    return m_mapCancelingOrders.count(orderId) != 0;
}

bool CancelTracking::find(int orderId, COrderInfo& out) const {
    boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
    auto found = m_mapCancelingOrders.find(orderId);
    if (found == m_mapCancelingOrders.end()) {
        return false;
    }
    out = found->second;
    return true;
}

size_t CancelTracking::trackedCount() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_cancelOrderMutex);
    return m_mapCancelingOrders.size();
}

// ---------------------------------------------------------------- credit detail

void creditDetailTranslate(const boost::shared_ptr<qzservice::CCreditDetail>& credit,
                           const boost::shared_ptr<qzservice::CAccountDetail>& account) {
    if (!credit || !account) {
        return;
    }
    qzservice::CCreditDetail& c = *credit;
    const qzservice::CAccountDetail& a = *account;
    c.m_accountInfo = a.m_accountInfo;
    c.m_dBalance = a.m_dBalance;
    c.m_dAvailable = a.m_dAvailable;
    c.m_dAssureAsset = a.m_dAssureAsset;
    c.m_dTotalDebt = a.m_dTotalDebit;
    c.m_dMarketValue = a.m_dInstrumentValue;
    c.m_dStockValue = a.m_dStockValue;
    c.m_dFundValue = a.m_dFundValue;
    if (std::fabs(a.m_dFetchBalance) > 1e-5 && a.m_dFetchBalance != DBL_MAX) {
        c.m_dFetchBalance = a.m_dFetchBalance;
    }

    const qzservice::CCreditAccountDetail* ca =
        dynamic_cast<const qzservice::CCreditAccountDetail*>(&a);
    if (ca == nullptr) {
        return;
    }
    c.m_dPerAssurescaleValue = ca->m_dPerAssurescaleValue;
    c.m_dEnableBailBalance = ca->m_dEnableBailBalance;
    c.m_dFinDebt = ca->m_dFinDebt;
    c.m_dSloDebt = ca->m_dSloDebt;
    c.m_dSloMarketValue = ca->m_dSloMarketValue;
    c.m_dFinMaxQuota = ca->m_dFinMaxQuota;
    c.m_dFinEnableQuota = ca->m_dFinEnableQuota;
    c.m_dSloMaxQuota = ca->m_dSloMaxQuota;
    c.m_dSloEnableQuota = ca->m_dSloEnableQuota;
    c.m_dSloSellBalance = ca->m_dSloCompactBalance;
    c.m_dUsedSloSellBalance = ca->m_dUsedSloSellBalance;
    c.m_dSurplusSloSellBalance = ca->m_dSloSellBalance;
    c.m_dFinDealAvl = ca->m_dFinCompactBalance;
    c.m_dOtherFare = ca->m_dOtherFare;
    c.m_dFinFee = ca->m_dFinCompactFare;
    c.m_dSloFee = ca->m_dSloCompactFare;
    c.m_dAssureEnbuyBalance = ca->m_dAssureEnbuyBalance;
    c.m_dEquityCompensation = ca->m_dDiffEnableBailBalance;
    c.m_dEnableQuota = ca->m_dTotalEnableQuota;
    c.m_dMaxQuota = ca->m_dTotalEnableQuota + ca->m_dTotalUsedQuota;
}

}  // namespace kvi
