#include "libs/base/src/net/PerformWatch.h"

#include <time.h>

#include <fmt/format.h>
#include <boost/make_shared.hpp>

#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace net {

CPerformWatch::CPerformWatch(boost::asio::io_service& ioService, log4cxx::LoggerPtr logger,
                             int interval)
    : m_ioService(ioService),
      m_timer(ioService),
      m_nInterval(interval),
      m_logger(std::move(logger)),
      m_guard(std::make_shared<detail::WatchTimerGuard>()) {
    m_guard->owner = this;
    if (m_nInterval > 0) {
        armTimer();
    }
}

CPerformWatch::~CPerformWatch() {
    {
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        m_guard->owner = nullptr;
    }
    boost::system::error_code ignored;
    m_timer.cancel(ignored);
}

void CPerformWatch::setLogger(log4cxx::LoggerPtr logger) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_logger = std::move(logger);
}

void CPerformWatch::watch(int type, const std::string& name, int id, const double& value) {
    const double now = utils::clockMSec();
    switch (type) {
        case WATCH_POINT_START: {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            auto item = boost::make_shared<PerformWatchItem>();
            item->start = now;
            item->startAgain = now;
            m_open[name][id] = item;
            break;
        }
        case WATCH_POINT_END: {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            auto open = m_open.find(name);
            if (open == m_open.end()) {
                break;
            }
            auto it = open->second.find(id);
            if (it != open->second.end()) {
                addDuration(name, now - it->second->startAgain);
                open->second.erase(it);
            }
            break;
        }
        case WATCH_POINT_SINCE: {
            const double duration = now - value;
            if (duration > 1e-5) {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                addDuration(name, duration);
            }
            break;
        }
        default:
            break;
    }
}

void CPerformWatch::addDuration(const std::string& name, double duration) {
    boost::shared_ptr<PerformWatchStatics>& s = m_statics[name];
    if (!s) {
        s = boost::make_shared<PerformWatchStatics>();
        s->count = 1;
        s->sum = duration;
        s->maximum = duration;
        s->minimum = duration;
    } else {
        s->count += 1;
        s->sum += duration;
        if (duration - s->maximum > 1e-5) {
            s->maximum = duration;
        }
        if (s->minimum - duration > 1e-5) {
            s->minimum = duration;
        }
    }
    s->lastUpdateTime = static_cast<long long>(::time(nullptr));
}

std::string CPerformWatch::formatReport(const std::string& name, const PerformWatchStatics& s,
                                        long long now) {
    // The figures are milliseconds; the unit in the text is what the log readers expect.
    return fmt::format(
        "[performance watch] watch {0} : count {1}, avg {2:.1f} nsec, max {3:.1f} nsec, min "
        "{4:.1f} nsec, since {5} sec from now ",
        name, s.count, s.count > 0 ? s.sum / s.count : 0.0, s.maximum, s.minimum,
        now - s.lastUpdateTime);
}

void CPerformWatch::reportPerform() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const long long now = static_cast<long long>(::time(nullptr));
    const log4cxx::LoggerPtr debugLogger = log4cxx::Logger::getLogger("QZDbgFile");
    for (const auto& kv : m_statics) {
        if (!kv.second || kv.second->count <= 0) {
            continue;
        }
        if (utils::logCenter()->fileLogEnabled(PERFORM_WATCH_DEBUG_ID)) {
            QZ_LOGGER_LOG(debugLogger, utils::LL_DEBUG, "[dbg_id={0}] {1}", PERFORM_WATCH_DEBUG_ID,
                          formatReport(kv.first, *kv.second, now));
        }
    }
    m_statics.clear();
}

void CPerformWatch::report(const boost::system::error_code& ec) {
    if (ec) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    reportPerform();
    if (m_nInterval > 0) {
        armTimer();
    }
}

std::map<std::string, PerformWatchStatics> CPerformWatch::getStatics() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<std::string, PerformWatchStatics> out;
    for (const auto& kv : m_statics) {
        if (kv.second) {
            out[kv.first] = *kv.second;
        }
    }
    return out;
}

size_t CPerformWatch::openMeasurements(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_open.find(name);
    return it == m_open.end() ? 0 : it->second.size();
}

void CPerformWatch::armTimer() {
    boost::system::error_code ignored;
    m_timer.expires_from_now(boost::posix_time::seconds(m_nInterval), ignored);
    std::weak_ptr<detail::WatchTimerGuard> guard = m_guard;
    m_timer.async_wait(
        [guard](const boost::system::error_code& ec) { CPerformWatch::onTimer(guard, ec); });
}

void CPerformWatch::onTimer(const std::weak_ptr<detail::WatchTimerGuard>& weak,
                            const boost::system::error_code& ec) {
    std::shared_ptr<detail::WatchTimerGuard> guard = weak.lock();
    if (!guard) {
        return;
    }
    std::lock_guard<std::mutex> lock(guard->mutex);
    if (guard->owner) {
        static_cast<CPerformWatch*>(guard->owner)->report(ec);
    }
}

}  // namespace net
