// Traffic watch: counts calls and bytes per request name, gathers request latencies and
// errors for the names it is told to watch, writes a periodic traffic report to its
// logger and builds the request-statistics records sent to the remote log service.
//
// Times handed in are utils::clock() values (seconds). Latency samples are kept in
// units of 10 microseconds.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <log4cxx/logger.h>
#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/rpc_logcenter_struct.h"

namespace net {

class NetConnection;

struct TrafficWatchItem {
    TrafficWatchItem();

    int lastReportTime;  // seconds since the epoch: start of the current report period
    double currentBytes = 0;
    double totalBytes = 0;
    double currentCount = 0;
    double totalCount = 0;
    int errors = 0;              // since the last statistics report
    std::vector<int> latencies;  // since the last statistics report, 10 us units
    // First event of an asynchronous request, waiting for the second one.
    std::map<boost::shared_ptr<NetConnection>, std::map<long long, double>> pending;
};

// The figures of one request name for one statistics period (times in seconds). Field
// names are those of the log service's request-statistics record.
typedef CReqStatis ReqStatisReport;

namespace detail {
// Lets a timer completion find out whether its watch still exists: the completion holds
// the guard weakly, the watch clears it (under the mutex) before it goes away.
struct WatchTimerGuard {
    std::mutex mutex;
    void* owner = nullptr;
};
}  // namespace detail

class CTrafficWatch {
  public:
    typedef std::map<std::string, TrafficWatchItem> Items;

    // A positive interval arms the report timer for that many seconds.
    CTrafficWatch(boost::asio::io_service& ioService, log4cxx::LoggerPtr logger, int interval);
    // Cancels the pending timer wait; its completion then touches nothing of this object.
    ~CTrafficWatch();
    CTrafficWatch(const CTrafficWatch&) = delete;
    CTrafficWatch& operator=(const CTrafficWatch&) = delete;

    // The process-wide watch with its own I/O thread, logger "QZStdFile", 30 s reports.
    static boost::shared_ptr<CTrafficWatch> getWatcher();

    void setLogger(log4cxx::LoggerPtr logger);
    // The watched names become exactly `names`; "*" watches every name from then on.
    void setWatchService(const std::vector<std::string>& names);
    // Interval 0 (or less) means 20 s; a ratio inside (1e-5, 1 - 1e-5) sets the share cut
    // from each end of the sorted latencies to half of it.
    void setReqStatisConfig(const int& interval, const bool& on, const double& ratio);
    bool needWatchReq(const std::string& name) const;

    void watch(const std::string& name, const double& size);
    void watchSync(const std::string& name, const double& size, const double& start,
                   const std::string& errorMsg);
    void watchAsync(const std::string& name, const long long& id, const double& time,
                    const boost::shared_ptr<NetConnection>& connection);
    void watchAsyncCallBack(const std::string& name, const double& size, const long long& id,
                            const boost::shared_ptr<NetConnection>& connection,
                            const std::string& errorMsg);
    void watchError(const std::string& name, const std::string& errorMsg);
    void watchError(TrafficWatchItem& item, const std::string& name, const std::string& errorMsg);
    void cancel(const std::string& name);
    // Drops the pending ids of connections that are no longer connected.
    void checkConnection(TrafficWatchItem& item);

    // Request name to total bytes.
    std::map<std::string, double> getTrafficData();
    boost::shared_ptr<ReqStatisReport> genReport(const std::string& name, TrafficWatchItem& item,
                                                 int time);
    // The statistics feed: one record per watched name, then a traffic report. Empty
    // (and no report) while request statistics are off.
    std::vector<boost::shared_ptr<ReqStatisReport>> genReports();
    // Writes the traffic report and starts a new report period. Lock held by the caller.
    void reportTraffic(Items& items);
    void reportTraffic(Items& items, int now);
    void report(const boost::system::error_code& ec);

    // Copies for inspection.
    Items getItems();
    double getExtremumShare();
    int getStatisInterval();
    bool isReqStatisOn() const { return m_bReqStatis; }
    bool isWatchAll() const { return m_bWatchAll; }

  private:
    void armTimer();
    static void onTimer(const std::weak_ptr<detail::WatchTimerGuard>& guard,
                        const boost::system::error_code& ec);
    void addSample(TrafficWatchItem& item, std::map<long long, double>& pending,
                   const long long& id, double now, bool nowIsSecond);
    std::string prefix(const char* operation) const;

    boost::asio::io_service& m_ioService;
    boost::asio::deadline_timer m_timer;
    log4cxx::LoggerPtr m_logger;
    int m_nInterval;
    double m_dExtremumShare = 0.2;
    bool m_bReqStatis = false;
    int m_nStatisInterval = 20;
    bool m_bWatchAll = false;
    std::set<std::string> m_setWatched;
    std::recursive_mutex m_mutex;
    Items m_items;
    std::shared_ptr<detail::WatchTimerGuard> m_guard;
};

}  // namespace net
