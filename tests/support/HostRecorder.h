#pragma once
// What a test host records of the callbacks it receives. Callbacks arrive on the
// library's threads and strands; the test reads from its own thread, so every access
// takes the recorder's lock and readers get copies.
//
//   struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
//       void onRtnOrder(const kvi::COrderInfo* o) override { note("rtn " +
//       std::to_string(o->m_nID)); }
//   };
//   ASSERT_TRUE(host.waitPrefix("rtn ", 2));
//
// Recorder<T> keeps items of any type (a struct per callback); EventLog keeps one text
// line per event and answers the usual questions about them.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/IoRunner.h"

namespace testsupport {

// True when the calling thread runs inside the strand (false for a null strand).
template <class StrandPtr>
bool runningIn(const StrandPtr& strand) {
    return strand && strand->running_in_this_thread();
}

template <class T>
class Recorder {
  public:
    void add(T item) {
        std::lock_guard<std::mutex> lock(m_recorderMutex);
        m_items.push_back(std::move(item));
    }
    std::vector<T> snapshot() const {
        std::lock_guard<std::mutex> lock(m_recorderMutex);
        return m_items;
    }
    size_t count() const {
        std::lock_guard<std::mutex> lock(m_recorderMutex);
        return m_items.size();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_recorderMutex);
        m_items.clear();
    }
    // Waits until at least `n` items have arrived.
    bool waitCount(size_t n, std::chrono::milliseconds limit = testsupport::kPatience) {
        return waitFor([&] { return count() >= n; }, limit);
    }

  private:
    mutable std::mutex m_recorderMutex;
    std::vector<T> m_items;
};

class EventLog : public Recorder<std::string> {
  public:
    using Recorder<std::string>::count;
    using Recorder<std::string>::waitCount;

    void note(const std::string& line) { add(line); }
    std::vector<std::string> copy() const { return snapshot(); }

    // Lines that start with `prefix`.
    std::vector<std::string> withPrefix(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : snapshot()) {
            if (e.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    size_t count(const std::string& prefix) const { return withPrefix(prefix).size(); }
    size_t countExact(const std::string& line) const {
        const std::vector<std::string> seen = snapshot();
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), line));
    }

    bool waitFor(const std::string& line,
                 std::chrono::milliseconds limit = testsupport::kPatience) const {
        return testsupport::waitFor([&] { return countExact(line) > 0; }, limit);
    }
    bool waitCount(const std::string& line, size_t n,
                   std::chrono::milliseconds limit = testsupport::kPatience) const {
        return testsupport::waitFor([&] { return countExact(line) >= n; }, limit);
    }
    bool waitPrefix(const std::string& prefix, size_t n,
                    std::chrono::milliseconds limit = testsupport::kPatience) const {
        return testsupport::waitFor([&] { return count(prefix) >= n; }, limit);
    }
};

}  // namespace testsupport
