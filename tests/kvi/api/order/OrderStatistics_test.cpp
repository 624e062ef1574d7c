#include "kvi/api/order/OrderStatistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"

namespace {

using kvi::CancelTracking;
using kvi::OrderStatistics;

kvi::CDealDetail deal(int order, const char* exchange, const char* instrument, const char* tradeId,
                      double price, int volume, const char* remark = "") {
    kvi::CDealDetail d;
    d.m_nCommandID = order;
    std::strcpy(d.m_strExchangeID, exchange);
    std::strcpy(d.m_strInstrumentID, instrument);
    std::strcpy(d.m_strTradeID, tradeId);
    d.m_dPrice = price;
    d.m_nVolume = volume;
    std::strcpy(d.m_strRemark, remark);
    return d;
}

struct StatReport {
    int order;
    std::string exchange;
    std::string instrument;
    double average;
    int volume;
    int count;
    std::string remark;
};

class OrderStatisticsTest : public ::testing::Test {
  protected:
    OrderStatisticsTest()
        : stats([this](const kvi::COrderStat& s) {
              reports.push_back(StatReport{s.m_nOrderID, s.m_strExchangeID, s.m_strInstrumentID,
                                           s.m_dAveragePrice, s.m_nTradeVolume, s.m_nTradeCount,
                                           s.m_strRemark});
          }) {}

    void count(const kvi::CDealDetail& d, int mode) { stats.handleOrderStat(&d, mode); }

    std::vector<StatReport> reports;
    OrderStatistics stats;
};

void expectReport(const StatReport& r, int order, const char* exchange, const char* instrument,
                  double average, int volume, int count) {
    EXPECT_EQ(r.order, order);
    EXPECT_EQ(r.exchange, exchange);
    EXPECT_EQ(r.instrument, instrument);
    EXPECT_DOUBLE_EQ(r.average, average);
    EXPECT_EQ(r.volume, volume);
    EXPECT_EQ(r.count, count);
}

TEST(OrderStatisticsKeys, KeysAreOrderExchangeInstrumentAndTradeId) {
    struct Case {
        int order;
        const char* exchange;
        const char* instrument;
        const char* trade;
        const char* statKey;
        const char* dealKey;
    } cases[] = {
        {42, "SH", "600000", "T1", "42|SH|600000", "42|SH|600000|T1"},
        {-5, "", "", "", "-5||", "-5|||"},
        {2147483647, "CFFEX", "IF2401", "0009", "2147483647|CFFEX|IF2401",
         "2147483647|CFFEX|IF2401|0009"},
    };
    for (const Case& c : cases) {
        kvi::CDealDetail d = deal(c.order, c.exchange, c.instrument, c.trade, 1.0, 1);
        EXPECT_EQ(OrderStatistics::statKey(d), c.statKey);
        EXPECT_EQ(OrderStatistics::dealKey(d), c.dealKey);
    }
}

TEST_F(OrderStatisticsTest, PushedDealsReportTheRunningAverage) {
    count(deal(42, "SH", "600000", "T1", 10.0, 100, "first"), OrderStatistics::kPushedDeal);
    count(deal(42, "SH", "600000", "T2", 11.0, 300, "second"), OrderStatistics::kPushedDeal);
    ASSERT_EQ(reports.size(), 2u);
    expectReport(reports[0], 42, "SH", "600000", 10.0, 100, 1);
    expectReport(reports[1], 42, "SH", "600000", 10.75, 400, 2);
    EXPECT_EQ(reports[1].remark, "first");  // the remark of the first deal stays

    kvi::COrderStat stored;
    ASSERT_TRUE(stats.findStat("42|SH|600000", stored));
    EXPECT_DOUBLE_EQ(stored.m_dAveragePrice, 10.75);
}

TEST_F(OrderStatisticsTest, TheSameDealAgainChangesNothing) {
    count(deal(42, "SH", "600000", "T1", 10.0, 100), OrderStatistics::kPushedDeal);
    count(deal(42, "SH", "600000", "T1", 12.0, 500), OrderStatistics::kPushedDeal);
    ASSERT_EQ(reports.size(), 1u);
    kvi::COrderStat stored;
    ASSERT_TRUE(stats.findStat("42|SH|600000", stored));
    EXPECT_EQ(stored.m_nTradeVolume, 100);
    EXPECT_EQ(stored.m_nTradeCount, 1);
    // The same trade id on another instrument is another deal.
    count(deal(42, "SH", "600036", "T1", 12.0, 500), OrderStatistics::kPushedDeal);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(OrderStatisticsTest, DealWithoutVolumeIsNotRemembered) {
    struct Case {
        int volume;
    } ignored[] = {{0}, {-1}, {-2147483647 - 1}};
    for (const Case& c : ignored) {
        count(deal(42, "SH", "600000", "T1", 10.0, c.volume), OrderStatistics::kPushedDeal);
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(stats.statCount(), 0u);
    EXPECT_FALSE(stats.hasDealKey("42|SH|600000|T1"));

    count(deal(42, "SH", "600000", "T1", 10.0, 100), OrderStatistics::kPushedDeal);
    ASSERT_EQ(reports.size(), 1u);
    expectReport(reports[0], 42, "SH", "600000", 10.0, 100, 1);
}

TEST_F(OrderStatisticsTest, NullDealIsIgnored) {
    stats.handleOrderStat(nullptr, OrderStatistics::kPushedDeal);
    EXPECT_TRUE(reports.empty());
}

TEST_F(OrderStatisticsTest, ReloadReportsEveryEntryOfTheOrderAfterItsLastDeal) {
    count(deal(7, "SH", "600000", "X1", 5.0, 10), OrderStatistics::kPushedDeal);  // another order
    reports.clear();

    count(deal(42, "SH", "600036", "T1", 20.0, 100), OrderStatistics::kReloadDeal);
    count(deal(42, "SH", "600036", "T2", 22.0, 100), OrderStatistics::kReloadDeal);
    EXPECT_TRUE(reports.empty());
    count(deal(42, "SH", "600000", "T3", 10.0, 50), OrderStatistics::kReloadLastDeal);
    ASSERT_EQ(reports.size(), 2u);
    // Key order: 42|SH|600000 before 42|SH|600036.
    expectReport(reports[0], 42, "SH", "600000", 10.0, 50, 1);
    expectReport(reports[1], 42, "SH", "600036", 21.0, 200, 2);
}

TEST_F(OrderStatisticsTest, ReloadWhoseLastDealWasPushedReportsNothing) {
    count(deal(42, "SH", "600000", "T3", 10.0, 50), OrderStatistics::kPushedDeal);
    reports.clear();
    count(deal(42, "SH", "600000", "T1", 9.0, 100), OrderStatistics::kReloadDeal);
    count(deal(42, "SH", "600000", "T3", 10.0, 50), OrderStatistics::kReloadLastDeal);
    EXPECT_TRUE(reports.empty());
    // The new deal was counted all the same.
    kvi::COrderStat stored;
    ASSERT_TRUE(stats.findStat("42|SH|600000", stored));
    EXPECT_EQ(stored.m_nTradeVolume, 150);
    EXPECT_EQ(stored.m_nTradeCount, 2);
}

// Starts `probe` on another thread from inside a report and tells whether it finished within
// a few seconds, i.e. whether it did not have to wait for the reporting thread's locks. The
// thread is joined by the caller after the report returned, so a held lock shows as a failure,
// not as a hang.
class LockProbe {
  public:
    bool runFromReport(std::function<void()> probe) {
        m_threads.emplace_back([probe, this]() {
            probe();
            m_done = true;
        });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_done && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bool finished = m_done;
        m_done = false;
        return finished;
    }
    ~LockProbe() { join(); }
    void join() {
        for (auto& t : m_threads) {
            t.join();
        }
        m_threads.clear();
    }

  private:
    std::atomic<bool> m_done{false};
    std::vector<std::thread> m_threads;
};

TEST_F(OrderStatisticsTest, ReportRunsWithoutTheStatisticsLockHeld) {
    // The host may call back into the object from its report; another thread asking the
    // statistics at that moment must not wait for the reporting thread.
    LockProbe probe;
    std::vector<bool> answered;
    OrderStatistics* self = nullptr;
    OrderStatistics probing([&](const kvi::COrderStat&) {
        answered.push_back(probe.runFromReport([&] { self->statCount(); }));
    });
    self = &probing;
    kvi::CDealDetail d = deal(1, "SZ", "000001", "A", 1.0, 1);
    probing.handleOrderStat(&d, OrderStatistics::kPushedDeal);
    kvi::CDealDetail last = deal(1, "SZ", "000001", "B", 1.0, 1);
    probing.handleOrderStat(&last, OrderStatistics::kReloadLastDeal);
    probe.join();
    EXPECT_EQ(answered, std::vector<bool>({true, true}));
}

TEST(OrderStatisticsRunning, RunningOrdersAreKeptByIdAndReplaced) {
    OrderStatistics stats;
    kvi::COrderInfo a;
    a.m_nID = 9;
    a.m_eStatus = 2;
    kvi::COrderInfo b;
    b.m_nID = 3;
    kvi::COrderInfo c;
    c.m_nID = 9;
    c.m_dDeltNum = 50;
    stats.addRunningOrder(a);
    stats.addRunningOrder(b);
    stats.addRunningOrder(c);
    std::vector<kvi::COrderInfo> running = stats.runningOrders();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].m_nID, 3);
    EXPECT_EQ(running[1].m_nID, 9);
    EXPECT_EQ(running[1].m_dDeltNum, 50);

    // Counting without a reporter goes on.
    kvi::CDealDetail d = deal(9, "SH", "600000", "T", 1.0, 1);
    stats.handleOrderStat(&d, OrderStatistics::kPushedDeal);
    EXPECT_EQ(stats.statCount(), 1u);
}

// ---------------------------------------------------------------- cancel tracking

kvi::COrderInfo command(int id, int status, const char* canceler, double traded,
                        const char* account = "880001") {
    kvi::COrderInfo o;
    o.m_nID = id;
    o.m_eStatus = status;
    std::strcpy(o.m_canceler, canceler);
    o.m_dDeltNum = traded;
    std::strcpy(o.m_strAccountID, account);
    o.m_nBrokerType = 2;
    std::strcpy(o.m_strCmdLog, "remark");
    return o;
}

kvi::COrderDetail orderDetail(int command, int status, int traded) {
    kvi::COrderDetail d;
    d.m_nCommandID = command;
    d.m_nOrderStatus = status;
    d.m_nVolumeTraded = traded;
    return d;
}

class CancelTrackingTest : public ::testing::Test {
  protected:
    CancelTrackingTest()
        : tracking([this](const kvi::COrderInfo& o) { reports.push_back(o); },
                   [this](const std::string& account, int brokerType) {
                       return brokerType == 2 && knownAccounts.count(account) != 0;
                   }) {}

    std::vector<int> statuses() const {
        std::vector<int> out;
        for (const auto& r : reports) {
            out.push_back(r.m_eStatus);
        }
        return out;
    }

    std::set<std::string> knownAccounts{"880001"};
    std::vector<kvi::COrderInfo> reports;
    CancelTracking tracking;
};

TEST(CancelTrackingStatus, FinalOrderStatuses) {
    struct Case {
        int status;
        bool final;
    } cases[] = {
        {'5', true},  {'6', true},  {'8', true},  {'9', true},  {'0', false},
        {'1', false}, {'2', false}, {'3', false}, {'4', false}, {'7', false},
        {'a', false}, {5, false},   {255, false}, {-1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CancelTracking::isFinalOrderStatus(c.status), c.final) << c.status;
    }
}

TEST_F(CancelTrackingTest, OffUntilEnabled) {
    kvi::COrderInfo pushed = command(7, 5, "ops", 100);
    EXPECT_FALSE(tracking.trackPushed(pushed, "", 1));
    EXPECT_EQ(pushed.m_eStatus, 5);
    EXPECT_FALSE(tracking.trackReplayed(command(7, 5, "ops", 100), 1));
    EXPECT_EQ(tracking.trackedCount(), 0u);
    EXPECT_FALSE(tracking.enabled());
}

TEST_F(CancelTrackingTest, WhichPushesAreTracked) {
    tracking.enable();
    struct Case {
        int id;
        int status;
        const char* canceler;
        const char* approver;
        int params;
        bool tracked;
    } cases[] = {
        {1, 5, "ops", "", 1, true},  {2, 5, "", "boss", 1, true},
        {3, 5, "", "", 1, false},                                  // cancelled by nobody named
        {4, 5, "ops", "", 2, false},                               // two instruments
        {5, 5, "ops", "", 0, false}, {6, 4, "ops", "", 1, false},  // finished, not cancelled
        {8, 3, "ops", "", 1, false},
    };
    for (const Case& c : cases) {
        kvi::COrderInfo pushed = command(c.id, c.status, c.canceler, 0);
        EXPECT_EQ(tracking.trackPushed(pushed, c.approver, c.params), c.tracked) << c.id;
        EXPECT_EQ(pushed.m_eStatus, c.tracked ? 3 : c.status) << c.id;
        EXPECT_EQ(tracking.isTracked(c.id), c.tracked) << c.id;
    }
}

TEST_F(CancelTrackingTest, ReplayNeedsACanceller) {
    tracking.enable();
    EXPECT_TRUE(tracking.trackReplayed(command(1, 5, "ops", 0), 1));
    EXPECT_FALSE(tracking.trackReplayed(command(2, 5, "", 0), 1));
    EXPECT_FALSE(tracking.trackReplayed(command(3, 5, "ops", 0), 2));
    EXPECT_FALSE(tracking.trackReplayed(command(4, 2, "ops", 0), 1));
    kvi::COrderInfo stored;
    ASSERT_TRUE(tracking.find(1, stored));
    EXPECT_EQ(stored.m_eStatus, 3);
    EXPECT_EQ(tracking.trackedCount(), 1u);
}

TEST_F(CancelTrackingTest, FinalOrderWithEqualVolumesConfirmsOnce) {
    tracking.enable();
    kvi::COrderInfo pushed = command(7, 5, "ops", 100);
    ASSERT_TRUE(tracking.trackPushed(pushed, "", 1));
    EXPECT_EQ(pushed.m_eStatus, 3);

    kvi::COrderDetail detail = orderDetail(7, '6', 100);
    tracking.handleCancelOrder(&detail);
    EXPECT_EQ(statuses(), std::vector<int>({5}));
    EXPECT_EQ(reports[0].m_nID, 7);
    EXPECT_FALSE(tracking.isTracked(7));

    tracking.handleCancelOrder(&detail);  // no longer tracked
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(CancelTrackingTest, DifferentVolumesKeepCancellingUntilAPushBringsThemTogether) {
    tracking.enable();
    kvi::COrderInfo pushed = command(7, 5, "ops", 0);
    ASSERT_TRUE(tracking.trackPushed(pushed, "", 1));

    kvi::COrderDetail detail = orderDetail(7, '6', 100);
    tracking.handleCancelOrder(&detail);
    tracking.handleCancelOrder(&detail);
    EXPECT_EQ(statuses(), std::vector<int>({3, 3}));
    EXPECT_TRUE(tracking.isTracked(7));

    // A later push of the tracked id, whatever its own status, is shown as cancelling.
    kvi::COrderInfo later = command(7, 2, "", 100);
    EXPECT_TRUE(tracking.trackPushed(later, "", 3));
    EXPECT_EQ(later.m_eStatus, 3);

    tracking.handleCancelOrder(&detail);
    EXPECT_EQ(statuses(), std::vector<int>({3, 3, 5}));
    EXPECT_EQ(reports.back().m_dDeltNum, 100);
    EXPECT_FALSE(tracking.isTracked(7));
}

TEST_F(CancelTrackingTest, VolumesAgreeWithinOneHundredth) {
    tracking.enable();
    struct Case {
        double traded;
        int orderTraded;
        int status;
    } cases[] = {{100.0, 100, 5},
                 {100.009, 100, 5},
                 {99.995, 100, 5},
                 {100.02, 100, 3},
                 {0.0, 2147483647, 3}};
    int id = 100;
    for (const Case& c : cases) {
        reports.clear();
        kvi::COrderInfo pushed = command(++id, 5, "ops", c.traded);
        ASSERT_TRUE(tracking.trackPushed(pushed, "", 1));
        kvi::COrderDetail detail = orderDetail(id, '5', c.orderTraded);
        tracking.handleCancelOrder(&detail);
        EXPECT_EQ(statuses(), std::vector<int>({c.status})) << c.traded;
    }
}

TEST_F(CancelTrackingTest, LiveOrderIsReportedOnlyForAKnownAccount) {
    tracking.enable();
    kvi::COrderInfo known = command(7, 5, "ops", 0);
    kvi::COrderInfo unknown = command(8, 5, "ops", 0, "990009");
    ASSERT_TRUE(tracking.trackPushed(known, "", 1));
    ASSERT_TRUE(tracking.trackPushed(unknown, "", 1));

    kvi::COrderDetail live7 = orderDetail(7, '2', 0);
    kvi::COrderDetail live8 = orderDetail(8, '2', 0);
    tracking.handleCancelOrder(&live7);
    tracking.handleCancelOrder(&live8);
    ASSERT_EQ(statuses(), std::vector<int>({3}));
    EXPECT_EQ(reports[0].m_nID, 7);
    EXPECT_TRUE(tracking.isTracked(7));
    EXPECT_TRUE(tracking.isTracked(8));

    // The timer asks only about known accounts, in order-id order.
    kvi::COrderInfo other = command(3, 5, "ops", 0);
    ASSERT_TRUE(tracking.trackPushed(other, "", 1));
    std::vector<kvi::COrderInfo> query = tracking.ordersToQuery();
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query[0].m_nID, 3);
    EXPECT_EQ(query[1].m_nID, 7);

    // A final order of an unknown account is still settled.
    kvi::COrderDetail done8 = orderDetail(8, '8', 0);
    tracking.handleCancelOrder(&done8);
    EXPECT_EQ(reports.back().m_nID, 8);
    EXPECT_EQ(reports.back().m_eStatus, 5);
    EXPECT_FALSE(tracking.isTracked(8));
}

TEST_F(CancelTrackingTest, UntrackedDetailsAndNullAreIgnored) {
    tracking.enable();
    kvi::COrderDetail detail = orderDetail(99, '6', 0);
    tracking.handleCancelOrder(&detail);
    tracking.handleCancelOrder(nullptr);
    tracking.confirmWithoutDetail(99);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CancelTrackingTest, AnswerWithoutOrderDetailConfirmsOnce) {
    tracking.enable();
    kvi::COrderInfo pushed = command(7, 5, "ops", 0);
    ASSERT_TRUE(tracking.trackPushed(pushed, "", 1));
    tracking.confirmWithoutDetail(7);
    tracking.confirmWithoutDetail(7);
    EXPECT_EQ(statuses(), std::vector<int>({5}));
    EXPECT_FALSE(tracking.isTracked(7));

    // Tracked again only by a new cancelled push with a canceller.
    kvi::COrderInfo running = command(7, 2, "", 0);
    EXPECT_FALSE(tracking.trackPushed(running, "", 1));
    kvi::COrderInfo again = command(7, 5, "ops", 0);
    EXPECT_TRUE(tracking.trackPushed(again, "", 1));
}

TEST_F(CancelTrackingTest, WithoutReporterTrackingGoesOn) {
    CancelTracking silent{CancelTracking::Reporter(), CancelTracking::AccountKnown()};
    silent.enable();
    kvi::COrderInfo pushed = command(7, 5, "ops", 10);
    ASSERT_TRUE(silent.trackPushed(pushed, "", 1));
    kvi::COrderDetail detail = orderDetail(7, '6', 10);
    silent.handleCancelOrder(&detail);
    EXPECT_FALSE(silent.isTracked(7));
    EXPECT_TRUE(silent.ordersToQuery().empty());
}

TEST_F(CancelTrackingTest, ReportRunsWithoutTheTrackingLockHeld) {
    LockProbe probe;
    std::vector<bool> answered;
    CancelTracking* self = nullptr;
    CancelTracking probing(
        [&](const kvi::COrderInfo&) {
            answered.push_back(probe.runFromReport([&] { self->trackedCount(); }));
        },
        [](const std::string&, int) { return true; });
    self = &probing;
    probing.enable();
    kvi::COrderInfo pushed = command(7, 5, "ops", 0);
    ASSERT_TRUE(probing.trackPushed(pushed, "", 1));
    kvi::COrderDetail live = orderDetail(7, '2', 0);
    probing.handleCancelOrder(&live);
    kvi::COrderDetail done = orderDetail(7, '6', 0);
    probing.handleCancelOrder(&done);
    kvi::COrderInfo again = command(7, 5, "ops", 0);
    ASSERT_TRUE(probing.trackPushed(again, "", 1));
    probing.confirmWithoutDetail(7);
    probe.join();
    EXPECT_EQ(answered, std::vector<bool>({true, true, true}));
}

// ---------------------------------------------------------------- credit detail

TEST(CreditDetailTranslate, FetchBalanceIsCopiedOnlyWhenSetAndNotTiny) {
    struct Case {
        double fetch;
        double expected;
    } cases[] = {{0.000001, 7.0},  {-0.000001, 7.0}, {0.0, 7.0},        {DBL_MAX, 7.0},
                 {1000.0, 1000.0}, {-20.5, -20.5},   {0.00002, 0.00002}};
    for (const Case& c : cases) {
        auto credit = boost::make_shared<qzservice::CCreditDetail>();
        credit->m_dFetchBalance = 7.0;
        auto account = boost::make_shared<qzservice::CAccountDetail>();
        account->m_dFetchBalance = c.fetch;
        kvi::creditDetailTranslate(credit, account);
        EXPECT_EQ(credit->m_dFetchBalance, c.expected) << c.fetch;
    }
}

TEST(CreditDetailTranslate, PlainAccountFundsCopyOnlyTheFundsFigures) {
    auto credit = boost::make_shared<qzservice::CCreditDetail>();
    credit->m_dFinDebt = 7.0;
    credit->m_dMaxQuota = 8.0;
    credit->m_dPerAssurescaleValue = 9.0;
    auto account = boost::make_shared<qzservice::CAccountDetail>();
    account->m_accountInfo = boost::make_shared<qzservice::CAccountInfo>();
    account->m_dBalance = 1.0;
    account->m_dAvailable = 2.0;
    account->m_dAssureAsset = 3.0;
    account->m_dTotalDebit = 4.0;
    account->m_dInstrumentValue = 5.0;
    account->m_dStockValue = 6.0;
    account->m_dFundValue = 6.5;
    kvi::creditDetailTranslate(credit, account);
    EXPECT_EQ(credit->m_accountInfo, account->m_accountInfo);  // the same shared record
    EXPECT_EQ(credit->m_dBalance, 1.0);
    EXPECT_EQ(credit->m_dAvailable, 2.0);
    EXPECT_EQ(credit->m_dAssureAsset, 3.0);
    EXPECT_EQ(credit->m_dTotalDebt, 4.0);
    EXPECT_EQ(credit->m_dMarketValue, 5.0);
    EXPECT_EQ(credit->m_dStockValue, 6.0);
    EXPECT_EQ(credit->m_dFundValue, 6.5);
    EXPECT_EQ(credit->m_dFinDebt, 7.0);
    EXPECT_EQ(credit->m_dMaxQuota, 8.0);
    EXPECT_EQ(credit->m_dPerAssurescaleValue, 9.0);
}

TEST(CreditDetailTranslate, CreditAccountFundsCopyTheCreditFigures) {
    auto credit = boost::make_shared<qzservice::CCreditDetail>();
    credit->success = true;
    credit->error = "kept";
    credit->m_dFinUsedQuota = 11.0;
    credit->m_dSloUsedQuota = 12.0;
    credit->m_dSpecialNetRatio = 13.0;
    credit->m_dStibGemNetRatio = 14.0;
    auto a = boost::make_shared<qzservice::CCreditAccountDetail>();
    a->m_dBalance = 1.0;
    a->m_dPerAssurescaleValue = 101;
    a->m_dEnableBailBalance = 102;
    a->m_dFinDebt = 103;
    a->m_dSloDebt = 104;
    a->m_dSloMarketValue = 105;
    a->m_dFinMaxQuota = 106;
    a->m_dFinEnableQuota = 107;
    a->m_dSloMaxQuota = 108;
    a->m_dSloEnableQuota = 109;
    a->m_dSloCompactBalance = 110;
    a->m_dUsedSloSellBalance = 111;
    a->m_dSloSellBalance = 112;
    a->m_dFinCompactBalance = 113;
    a->m_dOtherFare = 114;
    a->m_dFinCompactFare = 115;
    a->m_dSloCompactFare = 116;
    a->m_dAssureEnbuyBalance = 117;
    a->m_dDiffEnableBailBalance = 118;
    a->m_dTotalEnableQuota = 119;
    a->m_dTotalUsedQuota = 1000;
    boost::shared_ptr<qzservice::CAccountDetail> asFunds = a;
    kvi::creditDetailTranslate(credit, asFunds);

    const qzservice::CCreditDetail& c = *credit;
    struct Case {
        const char* member;
        double got;
        double expected;
    } cases[] = {
        {"m_dBalance", c.m_dBalance, 1.0},
        {"m_dPerAssurescaleValue", c.m_dPerAssurescaleValue, 101},
        {"m_dEnableBailBalance", c.m_dEnableBailBalance, 102},
        {"m_dFinDebt", c.m_dFinDebt, 103},
        {"m_dSloDebt", c.m_dSloDebt, 104},
        {"m_dSloMarketValue", c.m_dSloMarketValue, 105},
        {"m_dFinMaxQuota", c.m_dFinMaxQuota, 106},
        {"m_dFinEnableQuota", c.m_dFinEnableQuota, 107},
        {"m_dSloMaxQuota", c.m_dSloMaxQuota, 108},
        {"m_dSloEnableQuota", c.m_dSloEnableQuota, 109},
        {"m_dSloSellBalance", c.m_dSloSellBalance, 110},
        {"m_dUsedSloSellBalance", c.m_dUsedSloSellBalance, 111},
        {"m_dSurplusSloSellBalance", c.m_dSurplusSloSellBalance, 112},
        {"m_dFinDealAvl", c.m_dFinDealAvl, 113},
        {"m_dOtherFare", c.m_dOtherFare, 114},
        {"m_dFinFee", c.m_dFinFee, 115},
        {"m_dSloFee", c.m_dSloFee, 116},
        {"m_dAssureEnbuyBalance", c.m_dAssureEnbuyBalance, 117},
        {"m_dEquityCompensation", c.m_dEquityCompensation, 118},
        {"m_dEnableQuota", c.m_dEnableQuota, 119},
        {"m_dMaxQuota", c.m_dMaxQuota, 1119},
        // Not touched.
        {"m_dFinUsedQuota", c.m_dFinUsedQuota, 11.0},
        {"m_dSloUsedQuota", c.m_dSloUsedQuota, 12.0},
        {"m_dSpecialNetRatio", c.m_dSpecialNetRatio, 13.0},
        {"m_dStibGemNetRatio", c.m_dStibGemNetRatio, 14.0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.got, k.expected) << k.member;
    }
    EXPECT_TRUE(c.success);
    EXPECT_EQ(c.error, "kept");
}

TEST(CreditDetailTranslate, WithoutAccountRecordNothingChanges) {
    auto credit = boost::make_shared<qzservice::CCreditDetail>();
    credit->m_dBalance = 5.0;
    kvi::creditDetailTranslate(credit, boost::shared_ptr<qzservice::CAccountDetail>());
    EXPECT_EQ(credit->m_dBalance, 5.0);
    kvi::creditDetailTranslate(boost::shared_ptr<qzservice::CCreditDetail>(),
                               boost::make_shared<qzservice::CAccountDetail>());
}

}  // namespace
