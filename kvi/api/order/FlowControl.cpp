#include "kvi/api/order/FlowControl.h"

#include <chrono>
#include <utility>

namespace kvi {

FlowControl::FlowControl() : m_clock(&FlowControl::steadyMicros) {}

FlowControl::FlowControl(MicrosClock clock)
    : m_clock(clock ? std::move(clock) : MicrosClock(&FlowControl::steadyMicros)) {}

void FlowControl::setClock(MicrosClock clock) {
    m_clock = clock ? std::move(clock) : MicrosClock(&FlowControl::steadyMicros);
}

long long FlowControl::steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FlowControl::admit(long long windowMicros, long long maxOrders) {
    return admitAt(m_clock(), windowMicros, maxOrders);
}

bool FlowControl::admitAt(long long nowMicros, long long windowMicros, long long maxOrders) {
    while (!m_sendTimes.empty() && nowMicros - m_sendTimes.front() > windowMicros) {
        m_sendTimes.pop_front();
    }
    // A negative limit, widened and compared unsigned, is larger than any count.
    if (static_cast<unsigned long long>(m_sendTimes.size()) <
        static_cast<unsigned long long>(maxOrders)) {
        m_sendTimes.push_back(nowMicros);
        return true;
    }
    return false;
}

}  // namespace kvi
