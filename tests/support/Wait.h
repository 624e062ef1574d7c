// Bounded waits for asynchronous tests. A test waits for the event it expects (a
// condition, a count, a future), never for a fixed time followed by a count; the bound
// only ends a test that has really gone wrong, so it is generous: a sanitizer build on a
// machine loaded by parallel builds and tests may run a hundred times slower than alone.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace testsupport {

// The bound of every wait for something that must happen.
constexpr std::chrono::milliseconds kPatience{60000};

// Polls `done` every 2 ms; false when it is still not true after `limit`.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = kPatience) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// True when `future` has its value (or exception) within `limit`.
template <typename T>
bool ready(const std::future<T>& future, std::chrono::milliseconds limit = kPatience) {
    return future.wait_for(limit) == std::future_status::ready;
}
template <typename T>
bool ready(const std::shared_future<T>& future, std::chrono::milliseconds limit = kPatience) {
    return future.wait_for(limit) == std::future_status::ready;
}

// Waits until every task posted to `strand` before this call has run: the later event
// that shows an answer already on its way to the host has been given (or was never sent).
template <typename Strand>
bool drained(Strand& strand, std::chrono::milliseconds limit = kPatience) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> future = done->get_future();
    strand.post([done] { done->set_value(); });
    return ready(future, limit);
}

}  // namespace testsupport
