// Process-wide objects. `CSingletonT` makes its object on the first `instance()`
// and keeps it for the life of the process; `CManualSingletonT` is handed its
// object once by start-up code.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>

namespace utils {

template <class T>
class CSingletonT {
  public:
    static T* instance() {
        T* p = s_pInstance.load(std::memory_order_acquire);
        if (p) {
            return p;
        }
        std::unique_lock<boost::shared_mutex> lock(s_mutex);
        p = s_pInstance.load(std::memory_order_relaxed);
        if (!p) {
            // A constructor that throws leaves the pointer null, so the next call tries again.
            p = new T();
            s_pInstance.store(p, std::memory_order_release);
        }
        return p;
    }

    // Only for start-up and shut-down code: no other thread may be using the object.
    static void release() { delete s_pInstance.exchange(nullptr, std::memory_order_acq_rel); }

  private:
    static std::atomic<T*> s_pInstance;
    static boost::shared_mutex s_mutex;
};

template <class T>
std::atomic<T*> CSingletonT<T>::s_pInstance{nullptr};
template <class T>
boost::shared_mutex CSingletonT<T>::s_mutex;

template <class T>
class CManualSingletonT {
  public:
    static T* instance() { return s_pInstance.load(std::memory_order_acquire); }

    // The first object given wins; a later one stays the caller's.
    static void initInstance(T* object) {
        T* expected = nullptr;
        s_pInstance.compare_exchange_strong(expected, object, std::memory_order_acq_rel);
    }

    static void release() { delete s_pInstance.exchange(nullptr, std::memory_order_acq_rel); }

  private:
    static std::atomic<T*> s_pInstance;
};

template <class T>
std::atomic<T*> CManualSingletonT<T>::s_pInstance{nullptr};

// Erases `key`; true when an entry was there. The caller holds the map's lock.
template <class K, class V>
bool remove(boost::unordered_map<K, V>& map, const K& key) {
    return map.erase(key) > 0;
}

// The values in ascending key order. The caller holds the map's lock.
template <class K, class V>
std::vector<V> values(const std::map<K, V>& map) {
    std::vector<V> out;
    out.reserve(map.size());
    for (const auto& kv : map) {
        out.push_back(kv.second);
    }
    return out;
}

}  // namespace utils
