#include "libs/base/src/net/TrafficWatch.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "utils/Threading.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"

#if __has_include("libs/base/src/net/NetConnection.h")
#include "libs/base/src/net/NetConnection.h"
#define KV_TRAFFIC_WATCH_HAS_CONNECTION 1
#endif

namespace net {

namespace {

int nowSeconds() {
    return static_cast<int>(::time(nullptr));
}

// Latency in 10-microsecond units; an answer that seems to precede its request counts 0.
int toSample(double seconds) {
    const double units = seconds * 100000;
    if (!(units > 0)) {
        return 0;
    }
    return units >= 2147483647.0 ? 2147483647 : static_cast<int>(units);
}

}  // namespace

TrafficWatchItem::TrafficWatchItem() : lastReportTime(nowSeconds()) {}

CTrafficWatch::CTrafficWatch(boost::asio::io_service& ioService, log4cxx::LoggerPtr logger,
                             int interval)
    : m_ioService(ioService),
      m_timer(ioService),
      m_logger(std::move(logger)),
      m_nInterval(interval),
      m_guard(std::make_shared<detail::WatchTimerGuard>()) {
    m_guard->owner = this;
    if (m_nInterval > 0) {
        armTimer();
    }
}

CTrafficWatch::~CTrafficWatch() {
    {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        m_guard->owner = nullptr;
    }
    boost::system::error_code ignored;
    m_timer.cancel(ignored);
}

boost::shared_ptr<CTrafficWatch> CTrafficWatch::getWatcher() {
    // Never freed: the detached thread runs the service until the process ends.
    struct Watcher {
        boost::asio::io_service service;
        boost::asio::io_service::work work{service};
        boost::shared_ptr<CTrafficWatch> watch;
    };
    static std::recursive_mutex s_mutex;
    static Watcher* s_watcher = nullptr;
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    if (!s_watcher) {
        auto* watcher = new Watcher();
        watcher->watch = boost::make_shared<CTrafficWatch>(
            watcher->service, log4cxx::Logger::getLogger("QZStdFile"), 30);
        boost::thread thread([watcher] {
            utils::setThreadName(boost::this_thread::get_id(), "trafficwatch");
            watcher->service.run();
        });
        thread.detach();
        s_watcher = watcher;
    }
    return s_watcher->watch;
}

void CTrafficWatch::setLogger(log4cxx::LoggerPtr logger) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_logger = std::move(logger);
}

void CTrafficWatch::setWatchService(const std::vector<std::string>& names) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_setWatched.clear();
    for (const std::string& name : names) {
        m_setWatched.insert(name);
        if (name == "*") {
            m_bWatchAll = true;
        }
    }
}

void CTrafficWatch::setReqStatisConfig(const int& interval, const bool& on, const double& ratio) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A negative period would make negative request rates; it is taken as unset.
    m_nStatisInterval = interval > 0 ? interval : 20;
    m_bReqStatis = on;
    if (1e-5 < ratio && 1 - ratio > 1e-5) {
        m_dExtremumShare = ratio * 0.5;
    }
    QZ_LOG_INFO("{0}set record reqStatis is  {1}, ExtremumRatio for average is: {2} ",
                prefix("setReqStatisConfig"), m_bReqStatis ? "on" : "off", m_dExtremumShare);
}

bool CTrafficWatch::needWatchReq(const std::string& name) const {
    // The switches and the set are written only at start-up.
    return m_bReqStatis && (m_bWatchAll || m_setWatched.count(name) > 0);
}

void CTrafficWatch::watch(const std::string& name, const double& size) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    TrafficWatchItem& item = m_items[name];
    item.currentBytes += size;
    item.totalBytes += size;
    item.currentCount += 1;
    item.totalCount += 1;
}

void CTrafficWatch::watchSync(const std::string& name, const double& size, const double& start,
                              const std::string& errorMsg) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    watch(name, size);
    if (needWatchReq(name)) {
        TrafficWatchItem& item = m_items[name];
        item.latencies.push_back(toSample(utils::clock() - start));
        watchError(item, name, errorMsg);
    }
}

void CTrafficWatch::addSample(TrafficWatchItem& item, std::map<long long, double>& pending,
                              const long long& id, double now, bool nowIsSecond) {
    auto it = pending.find(id);
    if (it == pending.end()) {
        pending[id] = now;
        return;
    }
    const double elapsed = nowIsSecond ? now - it->second : it->second - now;
    item.latencies.push_back(toSample(elapsed));
    pending.erase(it);
}

void CTrafficWatch::watchAsync(const std::string& name, const long long& id, const double& time,
                               const boost::shared_ptr<NetConnection>& connection) {
    if (!needWatchReq(name)) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    TrafficWatchItem& item = m_items[name];
    // The request's own time: when the answer came first, the stored time is the later one.
    addSample(item, item.pending[connection], id, time, false);
}

void CTrafficWatch::watchAsyncCallBack(const std::string& name, const double& size,
                                       const long long& id,
                                       const boost::shared_ptr<NetConnection>& connection,
                                       const std::string& errorMsg) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    watch(name, size);
    if (needWatchReq(name)) {
        TrafficWatchItem& item = m_items[name];
        addSample(item, item.pending[connection], id, utils::clock(), true);
        watchError(item, name, errorMsg);
    }
}

void CTrafficWatch::watchError(const std::string& name, const std::string& errorMsg) {
    if (errorMsg.empty() || !needWatchReq(name)) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    watchError(m_items[name], name, errorMsg);
}

void CTrafficWatch::watchError(TrafficWatchItem& item, const std::string& name,
                               const std::string& errorMsg) {
    if (errorMsg.empty()) {
        return;
    }
    item.errors += 1;
    QZ_LOG_WARN("{0}[{1}] get errorMsg {2}", prefix("watchError"), name, errorMsg);
}

void CTrafficWatch::cancel(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_items.erase(name);
}

void CTrafficWatch::checkConnection(TrafficWatchItem& item) {
#ifdef KV_TRAFFIC_WATCH_HAS_CONNECTION
    for (auto it = item.pending.begin(); it != item.pending.end();) {
        if (!it->first || !it->first->isConnected()) {
            it = item.pending.erase(it);
        } else {
            ++it;
        }
    }
#else
    // Without connection objects in the build only the null connection is known closed.
    item.pending.erase(boost::shared_ptr<NetConnection>());
#endif
}

std::map<std::string, double> CTrafficWatch::getTrafficData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<std::string, double> out;
    for (const auto& kv : m_items) {
        out[kv.first] = kv.second.totalBytes;
    }
    return out;
}

boost::shared_ptr<ReqStatisReport> CTrafficWatch::genReport(const std::string& name,
                                                            TrafficWatchItem& item, int time) {
    auto report = boost::make_shared<ReqStatisReport>();
    report->m_strRequest = name;
    report->m_nTime = time;
    std::vector<int>& samples = item.latencies;
    if (samples.empty()) {
        return report;
    }
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    size_t cut = 0;
    if (n > 20) {
        cut = static_cast<size_t>(static_cast<double>(n) * m_dExtremumShare);
    } else if (static_cast<double>(samples.back()) >= 10.0 * samples.front()) {
        cut = 1;
    }
    double all = 0;
    double kept = 0;
    size_t keptCount = 0;
    for (size_t i = 0; i < n; ++i) {
        all += samples[i];
        if (i >= cut && i + cut < n) {
            kept += samples[i];
            ++keptCount;
        }
    }
    report->m_dAvgTime =
        keptCount > 0 ? kept / keptCount / 100000 : all / static_cast<double>(n) / 100000;
    report->m_dMaxTime = samples.back() / 100000.0;
    report->m_dMinTime = samples.front() / 100000.0;
    report->m_dCurrentTime = all / 100000;
    report->m_nCurrentNum = static_cast<int>(n);
    report->m_dSpeed = static_cast<double>(n) / m_nStatisInterval;
    report->m_dCurrentTraffic = item.currentBytes;
    report->m_nErrorNum = item.errors;
    return report;
}

std::vector<boost::shared_ptr<ReqStatisReport>> CTrafficWatch::genReports() {
    std::vector<boost::shared_ptr<ReqStatisReport>> out;
    if (!m_bReqStatis) {
        return out;
    }
    const int time = nowSeconds();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& kv : m_items) {
        if (!needWatchReq(kv.first)) {
            continue;
        }
        out.push_back(genReport(kv.first, kv.second, time));
        checkConnection(kv.second);
        kv.second.latencies.clear();
        kv.second.errors = 0;
    }
    reportTraffic(m_items);
    return out;
}

void CTrafficWatch::reportTraffic(Items& items) {
    reportTraffic(items, nowSeconds());
}

void CTrafficWatch::reportTraffic(Items& items, int now) {
    const log4cxx::LoggerPtr logger = m_logger;
    QZ_LOGGER_LOG(logger, utils::LL_DEBUG, "--------------- traffic report ---------------");
    for (auto& kv : items) {
        TrafficWatchItem& item = kv.second;
        const double elapsed = static_cast<double>(now) - item.lastReportTime;
        double rate = 0;
        double packageRate = 0;
        if (elapsed > 1e-5) {
            rate = item.currentBytes / elapsed / 1024;
            packageRate = item.currentCount / elapsed;
        }
        item.lastReportTime = now;
        item.currentBytes = 0;
        item.currentCount = 0;
        if (std::fabs(item.totalCount) > 1e-5) {
            QZ_LOGGER_LOG(logger, utils::LL_DEBUG,
                          "{}: {:.2f} K/s[{:.2f}M], {:.2f} pkg/s[{:.2f} Mpkg], {:.2f} B/pkg",
                          kv.first, rate, item.totalBytes / 1048576, packageRate,
                          item.totalCount / 1048576, item.totalBytes / item.totalCount);
        }
    }
    QZ_LOGGER_LOG(logger, utils::LL_DEBUG, "");
}

void CTrafficWatch::report(const boost::system::error_code& ec) {
    if (m_bReqStatis) {
        // The statistics feed drives the traffic report from now on.
        return;
    }
    if (ec) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    reportTraffic(m_items);
    if (m_nInterval > 0) {
        armTimer();
    }
}

CTrafficWatch::Items CTrafficWatch::getItems() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_items;
}

double CTrafficWatch::getExtremumShare() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_dExtremumShare;
}

int CTrafficWatch::getStatisInterval() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nStatisInterval;
}

void CTrafficWatch::armTimer() {
    boost::system::error_code ignored;
    m_timer.expires_from_now(boost::posix_time::seconds(m_nInterval), ignored);
    std::weak_ptr<detail::WatchTimerGuard> guard = m_guard;
    m_timer.async_wait(
        [guard](const boost::system::error_code& ec) { CTrafficWatch::onTimer(guard, ec); });
}

void CTrafficWatch::onTimer(const std::weak_ptr<detail::WatchTimerGuard>& weak,
                            const boost::system::error_code& ec) {
    std::shared_ptr<detail::WatchTimerGuard> guard = weak.lock();
    if (!guard) {
        return;
    }
    std::lock_guard<std::mutex> lock(guard->mutex);
    if (guard->owner) {
        static_cast<CTrafficWatch*>(guard->owner)->report(ec);
    }
}

std::string CTrafficWatch::prefix(const char* operation) const {
    return fmt::format("[{}] [{}] ", fmt::ptr(this), operation);
}

}  // namespace net
