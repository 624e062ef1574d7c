// Performance watch: times named code points (a start and an end, or an end against a
// start time the caller gives) and writes a periodic performance report to the debug
// log (file debug id 219, logger "QZDbgFile"). Durations are in milliseconds.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <log4cxx/logger.h>
#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/TrafficWatch.h"

namespace net {

enum EWatchPointType {
    WATCH_POINT_START = 1,
    WATCH_POINT_END = 2,
    // The end of a measurement whose start time (clockMSec) the caller passes.
    WATCH_POINT_SINCE = 3,
};

struct PerformWatchStatics {
    long long lastUpdateTime = 0;  // seconds since the epoch
    int count = 0;
    double sum = 0;
    double maximum = 0;
    double minimum = 0;
};

struct PerformWatchItem {
    double start = 0;
    double startAgain = 0;  // the start time the duration is taken against
    double reserved1 = 0;
    double reserved2 = 0;
};

// The file debug id that switches the performance report on.
constexpr int PERFORM_WATCH_DEBUG_ID = 219;

class CPerformWatch {
  public:
    // A positive interval arms the report timer for that many seconds.
    CPerformWatch(boost::asio::io_service& ioService, log4cxx::LoggerPtr logger, int interval);
    // Cancels the pending timer wait; its completion then touches nothing of this object.
    ~CPerformWatch();
    CPerformWatch(const CPerformWatch&) = delete;
    CPerformWatch& operator=(const CPerformWatch&) = delete;

    void setLogger(log4cxx::LoggerPtr logger);
    void watch(int type, const std::string& name, int id, const double& value);
    // Logs every name measured since the last report, then forgets the figures.
    void reportPerform();
    void report(const boost::system::error_code& ec);

    // The report line of one name, without the debug-id prefix.
    static std::string formatReport(const std::string& name, const PerformWatchStatics& s,
                                    long long now);
    // Copies for inspection.
    std::map<std::string, PerformWatchStatics> getStatics();
    size_t openMeasurements(const std::string& name);

  private:
    void addDuration(const std::string& name, double duration);
    void armTimer();
    static void onTimer(const std::weak_ptr<detail::WatchTimerGuard>& guard,
                        const boost::system::error_code& ec);

    boost::asio::io_service& m_ioService;
    boost::asio::deadline_timer m_timer;
    int m_nInterval;
    log4cxx::LoggerPtr m_logger;
    std::recursive_mutex m_mutex;
    std::map<std::string, boost::shared_ptr<PerformWatchStatics>> m_statics;
    std::map<std::string, std::map<int, boost::shared_ptr<PerformWatchItem>>> m_open;
    std::shared_ptr<detail::WatchTimerGuard> m_guard;
};

}  // namespace net
