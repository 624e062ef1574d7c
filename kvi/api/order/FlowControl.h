// The sliding window in front of the order entries: at most `maxOrders` orders are
// admitted within any window of `windowMicros` microseconds. The admission test and the
// recording of the admitted order are one step, so concurrent entries never exceed the
// limit; a refused order leaves no trace and makes no later order wait longer.
//
// Not locked itself: the API object calls it under the lock that also guards the limit
// and the window it passes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace kvi {

class FlowControl {
  public:
    // Microseconds on a clock that never steps back.
    typedef std::function<long long()> MicrosClock;

    FlowControl();
    explicit FlowControl(MicrosClock clock);

    // Drops the entries older than `windowMicros` (an entry exactly one window old still
    // counts), then admits and records the order when fewer than `maxOrders` remain.
    // A negative limit admits every order, 0 refuses every order.
    bool admit(long long windowMicros, long long maxOrders);
    // The same at a given moment (moments must not go back between calls).
    bool admitAt(long long nowMicros, long long windowMicros, long long maxOrders);

    // Orders counted in the window as of the last call.
    std::size_t size() const { return m_sendTimes.size(); }
    void setClock(MicrosClock clock);

    static long long steadyMicros();

  private:
    MicrosClock m_clock;
    std::deque<long long> m_sendTimes;  // oldest first
};

}  // namespace kvi
