#include "kvi/api/session/NamedTimerCollection.h"

#include <ctime>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include "utils/qzLog.h"

namespace kvi {

using std::chrono::nanoseconds;

NamedTimer::NamedTimer(StrandPtr strand, const std::string& name, nanoseconds period,
                       NamedTimerHandler handler)
    : m_strand(strand),
      m_timer(strand->context()),
      m_name(name),
      m_period(period),
      m_handler(handler) {}

NamedTimer::~NamedTimer() {
    boost::system::error_code ignored;
    m_timer.cancel(ignored);
}

void NamedTimer::start() {
    arm(Clock::now() + std::chrono::milliseconds(1));
}

void NamedTimer::startAt(Clock::time_point expiry) {
    arm(expiry);
}

void NamedTimer::arm(Clock::time_point expiry) {
    boost::system::error_code ignored;
    m_timer.cancel(ignored);
    m_timer.expires_at(expiry);
    m_timer.async_wait(boost::asio::bind_executor(
        *m_strand, boost::bind(&NamedTimer::perform, shared_from_this(), boost::placeholders::_1)));
}

void NamedTimer::cancel() {
    m_stopped = true;
    // The timer object belongs to the strand once armed; cancelling there never races
    // a tick that is re-arming it.
    NamedTimerPtr self = shared_from_this();
    boost::asio::post(*m_strand, [self] {
        boost::system::error_code ignored;
        self->m_timer.cancel(ignored);
    });
}

void NamedTimer::perform(const boost::system::error_code& result) {
    if (!m_handler) {
        return;
    }
    // A wait that completed just before a cancel reached the strand still ends as a
    // cancelled one: a stopped timer never delivers another tick.
    const boost::system::error_code outcome =
        m_stopped ? boost::system::error_code(boost::asio::error::operation_aborted) : result;
    const bool again = m_handler(m_name, outcome);
    if (again && !outcome && !m_stopped) {
        arm(m_timer.expiry() + m_period);
    }
}

namespace {

// Time since the last local midnight, that midnight taken with daylight saving off.
nanoseconds sinceLocalMidnight(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = 0;
    const std::time_t midnight = std::mktime(&local);
    return std::chrono::duration_cast<nanoseconds>(
        now - std::chrono::system_clock::from_time_t(midnight));
}

const nanoseconds kOneDay = std::chrono::hours(24);

}  // namespace

NamedTimerCollection::NamedTimerCollection(StrandPtr strand)
    : NamedTimerCollection(strand, Clock::now(),
                           sinceLocalMidnight(std::chrono::system_clock::now())) {}

NamedTimerCollection::NamedTimerCollection(StrandPtr strand, Clock::time_point base,
                                           nanoseconds sinceMidnight)
    : m_strand(strand),
      m_base(base),
      m_sinceMidnight(sinceMidnight),
      m_toMidnight(kOneDay - sinceMidnight) {}

NamedTimerCollection::~NamedTimerCollection() {
    cancelAll();
}

NamedTimerCollection::Clock::time_point NamedTimerCollection::getSteadyTimePoint(
    int startTime, bool nextDay) const {
    const long long v = startTime;
    const long long hours = v / 10000000;
    const long long minutes = (v % 10000000) / 100000;
    const long long seconds = (v % 100000) / 1000;
    const long long millis = v % 1000;
    const nanoseconds t =
        std::chrono::milliseconds(hours * 3600000 + minutes * 60000 + seconds * 1000 + millis);
    if (nextDay) {
        return m_base + m_toMidnight + t;
    }
    if (m_sinceMidnight > t) {
        return m_base;
    }
    return m_base + (t - m_sinceMidnight);
}

void NamedTimerCollection::start(const std::string& name, int periodMillisec, int startTime,
                                 bool nextDay, const NamedTimerHandler& handler) {
    if (!handler) {
        return;
    }
    if (periodMillisec <= 0) {
        QZ_LOG_ERROR("named timer {0} not started: period {1} ms is not positive", name,
                     periodMillisec);
        return;
    }
    NamedTimerPtr timer(
        new NamedTimer(m_strand, name, std::chrono::milliseconds(periodMillisec), handler));
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_timers.find(name);
    if (found != m_timers.end()) {
        found->second->cancel();
        m_timers.erase(found);
    }
    m_timers[name] = timer;
    if (startTime < 0) {
        timer->start();
    } else {
        timer->startAt(getSteadyTimePoint(startTime, nextDay));
    }
}

void NamedTimerCollection::cancel(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_timers.find(name);
    if (found != m_timers.end()) {
        found->second->cancel();
        m_timers.erase(found);
    }
}

void NamedTimerCollection::cancelAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_timers) {
        entry.second->cancel();
    }
    m_timers.clear();
}

bool NamedTimerCollection::has(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timers.count(name) != 0;
}

void on_timer(boost::shared_ptr<boost::asio::deadline_timer> /*timer*/, WaitHandler fn,
              const boost::system::error_code& result) {
    if (fn) {
        fn(result);
    }
}

void async_wait_seconds(StrandPtr strand, int seconds, const WaitHandler& fn) {
    if (!strand) {
        return;
    }
    boost::shared_ptr<boost::asio::deadline_timer> timer(
        new boost::asio::deadline_timer(strand->context()));
    timer->expires_at(boost::asio::deadline_timer::traits_type::now() +
                      boost::posix_time::seconds(seconds));
    timer->async_wait(boost::asio::bind_executor(
        *strand, boost::bind(&on_timer, timer, fn, boost::placeholders::_1)));
}

}  // namespace kvi
