// Pending direct orders of futures and futures-option accounts. The answer of such an order
// carries only the order reference; the counter's entrust number arrives later with the pushed
// order detail, which answers the host's direct order and ends the entry.
#include <map>
#include <mutex>
#include <string>

#include "kvi/KvError.h"
#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "utils/qzLog.h"

namespace kvi {

bool KvTraderApiImplement::addDirectOrder(const std::string& accountKey,
                                          const std::string& orderRef, int nRequestId,
                                          const std::string& remark) {
    ftOrderData entry;
    entry.m_nRequestId = nRequestId;
    entry.m_strRemark = remark;
    entry.m_strOrderRef = orderRef;
    std::lock_guard<std::recursive_mutex> lock(m_directOrderMutex);
    return m_mapDirectOrders[accountKey].emplace(orderRef, std::move(entry)).second;
}

bool KvTraderApiImplement::completeDirectOrder(KvTraderApiCallback* callback,
                                               const std::string& accountKey,
                                               const std::string& orderRef,
                                               const std::string& orderSysID) {
    std::lock_guard<std::recursive_mutex> lock(m_directOrderMutex);
    auto account = m_mapDirectOrders.find(accountKey);
    if (account == m_mapDirectOrders.end()) {
        return false;
    }
    auto found = account->second.find(orderRef);
    if (found == account->second.end()) {
        return false;
    }
    const ftOrderData& entry = found->second;
    postDeliveryTask(m_pCallbackStrand, "onDirectOrderWrapper", &onDirectOrderWrapper, callback,
                     entry.m_nRequestId, orderSysID, entry.m_strRemark, KvError(0, ""));
    utils::qzStdLog(utils::LL_INFO,
                    "[onDirectOrder] success. nRequestID: %d, remark: %s, sysid: %s",
                    entry.m_nRequestId, entry.m_strRemark.c_str(), orderSysID.c_str());
    account->second.erase(found);
    if (account->second.empty()) {
        m_mapDirectOrders.erase(account);
    }
    return true;
}

}  // namespace kvi
