#pragma once
// Repeating timers of one API object, keyed by name, all ticking on one strand, and a
// one-shot delay on a given strand.
//
// A named timer may start at a time of day (HHMMSSmmm, e.g. 93000000 for 09:30:00.000),
// today or tomorrow, and then repeats with a fixed period. Times of day are converted
// against the instant the collection was made: that day stays "today" for the life of
// the collection, and a start time already past fires at once and then catches up
// period by period, so the ticks keep a fixed rate.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

namespace kvi {

typedef boost::asio::io_service::strand Strand;
typedef boost::shared_ptr<Strand> StrandPtr;

// Called with the timer's name and the outcome of each wait (a cancelled wait
// included); returning true asks for the next tick.
typedef boost::function<bool(const std::string&, const boost::system::error_code&)>
    NamedTimerHandler;

class NamedTimer : public boost::enable_shared_from_this<NamedTimer> {
  public:
    typedef std::chrono::steady_clock Clock;

    NamedTimer(StrandPtr strand, const std::string& name, std::chrono::nanoseconds period,
               NamedTimerHandler handler);
    ~NamedTimer();
    NamedTimer(const NamedTimer&) = delete;
    NamedTimer& operator=(const NamedTimer&) = delete;

    // First tick 1 ms from now.
    void start();
    // First tick at `expiry`; a point in the past ticks at once.
    void startAt(Clock::time_point expiry);
    // Ends the timer for good: a pending wait completes as aborted, and a tick that is
    // running or already queued does not re-arm and never reaches the handler as a
    // success. May be called from any thread.
    void cancel();
    // One completed wait, on the timer's strand.
    void perform(const boost::system::error_code& result);

    const std::string& name() const { return m_name; }

  private:
    void arm(Clock::time_point expiry);

    StrandPtr m_strand;
    boost::asio::steady_timer m_timer;
    std::string m_name;
    std::chrono::nanoseconds m_period;
    NamedTimerHandler m_handler;
    std::atomic<bool> m_stopped{false};
};

typedef boost::shared_ptr<NamedTimer> NamedTimerPtr;

class NamedTimerCollection {
  public:
    typedef NamedTimer::Clock Clock;

    explicit NamedTimerCollection(StrandPtr strand);
    // The same with the construction instant given: `base` on the steady clock and the
    // time it had gone past local midnight (tests use this to fix "today").
    NamedTimerCollection(StrandPtr strand, Clock::time_point base,
                         std::chrono::nanoseconds sinceMidnight);
    ~NamedTimerCollection();
    NamedTimerCollection(const NamedTimerCollection&) = delete;
    NamedTimerCollection& operator=(const NamedTimerCollection&) = delete;

    // Starts (or restarts, replacing a timer of the same name) a timer with the period
    // in milliseconds; a negative start time starts at once (first tick 1 ms later).
    // An empty handler does nothing; a period of 0 or less is refused with an error
    // line, since the timer would tick without pause.
    void start(const std::string& name, int periodMillisec, int startTime, bool nextDay,
               const NamedTimerHandler& handler);
    // Ends and forgets the timer of that name; an unknown name does nothing.
    void cancel(const std::string& name);
    // Ends and forgets every timer.
    void cancelAll();
    bool has(const std::string& name) const;

    // Steady-clock instant of a time of day HHMMSSmmm: on the construction day, or on
    // the day after it with `nextDay`; a time already past on the construction day
    // gives the construction instant.
    Clock::time_point getSteadyTimePoint(int startTime, bool nextDay) const;

    StrandPtr getStrand() const { return m_strand; }

  private:
    StrandPtr m_strand;
    Clock::time_point m_base;
    std::chrono::nanoseconds m_sinceMidnight;
    std::chrono::nanoseconds m_toMidnight;
    mutable std::mutex m_mutex;
    std::map<std::string, NamedTimerPtr> m_timers;
};

typedef boost::function<void(const boost::system::error_code&)> WaitHandler;

// Runs `fn` once, `seconds` from now, through `strand`; without a strand nothing happens.
void async_wait_seconds(StrandPtr strand, int seconds, const WaitHandler& fn);

// Completion of async_wait_seconds: keeps the timer alive until it runs.
void on_timer(boost::shared_ptr<boost::asio::deadline_timer> timer, WaitHandler fn,
              const boost::system::error_code& result);

}  // namespace kvi
