#pragma once
// Two services that follow orders after they were placed, both keyed by the order id (the
// command id), and the credit-detail translation of the account push.
//
// - OrderStatistics: per order, exchange and instrument, the number of deals, their summed
//   volume and volume-weighted average price; every deal is counted once, whether it came by
//   push or by the reload of the running orders' deals at login.
// - CancelTracking: a single-instrument command that the server reports cancelled by a
//   canceller is shown to the host as cancelling (status 3) until the counter's order is
//   final and the command's traded volume agrees with the order's; only then as cancelled
//   (status 5).
//
// Both own their tables and their lock. Reports go out through a function the owner gives
// (it posts to the owner's pushdata strand); it is called after the lock is released, so a
// host reached from it may call back into the owner without meeting a held lock.

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "kvi/KvStructs.h"

namespace qzservice {
class CCreditDetail;
class CAccountDetail;
}  // namespace qzservice

namespace kvi {

class OrderStatistics {
  public:
    // How handleOrderStat counts a deal.
    enum Mode {
        kPushedDeal = 0,      // report the entry the deal changed
        kReloadDeal = 1,      // a reload answer's deal before its last: no report
        kReloadLastDeal = 2,  // a reload answer's last deal: report every entry of the order
    };
    typedef std::function<void(const COrderStat&)> Reporter;

    // `report` may be empty: counting goes on, nothing is reported.
    explicit OrderStatistics(Reporter report = Reporter());
    OrderStatistics(const OrderStatistics&) = delete;
    OrderStatistics& operator=(const OrderStatistics&) = delete;

    // Counts one deal. A deal with volume 0 or less, or one counted before (same order id,
    // exchange, instrument and trade id), changes nothing and reports nothing.
    void handleOrderStat(const CDealDetail* deal, int mode);

    // "42|SH|600000": order id, exchange, instrument.
    static std::string statKey(const CDealDetail& deal);
    // The statistics key, "|", the trade id.
    static std::string dealKey(const CDealDetail& deal);

    // The login replay keeps the commands that were running, for the reload of their deals;
    // a command of the same id replaces the earlier one. Entries are never removed.
    void addRunningOrder(const COrderInfo& order);
    // Copies of the running commands in ascending order id.
    std::vector<COrderInfo> runningOrders() const;

    // Inspection.
    bool findStat(const std::string& key, COrderStat& out) const;
    size_t statCount() const;
    bool hasDealKey(const std::string& key) const;

  private:
    Reporter m_report;
    mutable boost::recursive_mutex m_orderStatMutex;
    std::map<int, COrderInfo> m_mapRunningOrders;
    std::map<std::string, COrderStat> m_mapOrderStat;
    std::set<std::string> m_setOrderStatDealKeys;
};

class CancelTracking {
  public:
    // Reports a command to the host as onRtnOrder (a copy; the owner posts it).
    typedef std::function<void(const COrderInfo&)> Reporter;
    // Whether the owner knows the account (id and broker type) among its accounts.
    typedef std::function<bool(const std::string& accountId, int brokerType)> AccountKnown;

    // Command status codes.
    static const int kStatusRunning = 2;
    static const int kStatusCancelling = 3;
    static const int kStatusCancelled = 5;

    CancelTracking(Reporter report, AccountKnown accountKnown);
    CancelTracking(const CancelTracking&) = delete;
    CancelTracking& operator=(const CancelTracking&) = delete;

    // Switched on for good.
    void enable();
    bool enabled() const;

    // An order's status code is final: '5', '6', '8' or '9'.
    static bool isFinalOrderStatus(int status);

    // Login replay of one command: with tracking on, a cancelled command (status 5) with a
    // canceller and exactly one per-instrument parameter is tracked with status 3.
    // Returns whether the command was taken.
    bool trackReplayed(const COrderInfo& order, int stockParamCount);

    // Order-command push: a command already tracked, or (with tracking on) a cancelled one
    // with a canceller or a cancel approver and exactly one per-instrument parameter, gets
    // status 3 in `order` (what the host is then shown) and replaces the stored record.
    // Returns whether the command is tracked.
    bool trackPushed(COrderInfo& order, const std::string& cancelApprover, int stockParamCount);

    // Checks one order detail of a tracking answer against the tracked command: a non-final
    // order reports status 3 again (when the account is known); a final one reports status 5
    // and ends the tracking when the traded volumes agree, status 3 otherwise.
    void handleCancelOrder(const COrderDetail* detail);

    // A tracking answer without any order detail: the counter holds no order for the command,
    // so the cancel is confirmed (status 5 reported) and the tracking ends.
    void confirmWithoutDetail(int orderId);

    // The tracked commands whose account is known, in ascending order id: what the timer asks
    // the counter about.
    std::vector<COrderInfo> ordersToQuery() const;

    // Inspection.
    bool isTracked(int orderId) const;
    bool find(int orderId, COrderInfo& out) const;
    size_t trackedCount() const;

  private:
    Reporter m_report;
    AccountKnown m_accountKnown;
    std::atomic<bool> m_bCmdCancelOrder;
    mutable boost::recursive_mutex m_cancelOrderMutex;
    std::map<int, COrderInfo> m_mapCancelingOrders;
};

// Fills `credit` from an account-funds record: the shared account record and the funds
// figures always, the credit figures too when `account` is a credit account-funds record.
// Null records leave everything as it was.
void creditDetailTranslate(const boost::shared_ptr<qzservice::CCreditDetail>& credit,
                           const boost::shared_ptr<qzservice::CAccountDetail>& account);

}  // namespace kvi
