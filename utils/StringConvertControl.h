// The two process-wide switches that turn the GBK/UTF-8 conversions into no-ops.
// Both start cleared, so every conversion runs; nothing in the library sets them.
#pragma once

#include <atomic>

#include "utils/Singleton.h"

namespace utils {

class StringConvertControl {
  public:
    StringConvertControl() = default;
    ~StringConvertControl() = default;
    StringConvertControl(const StringConvertControl&) = delete;
    StringConvertControl& operator=(const StringConvertControl&) = delete;

    // Clears both switches.
    void init();

    // Set: UTF-8 to GBK and the escape-form conversions do nothing.
    void setUTF8ToGbk(bool value) { m_bUTF8ToGbk.store(value, std::memory_order_relaxed); }
    bool getUTF8ToGbk() const { return m_bUTF8ToGbk.load(std::memory_order_relaxed); }

    // Set: GBK to UTF-8 does nothing.
    void setGbkToUTF8(bool value) { m_bGbkToUTF8.store(value, std::memory_order_relaxed); }
    bool getGbkToUTF8() const { return m_bGbkToUTF8.load(std::memory_order_relaxed); }

    static StringConvertControl* instance() {
        return CSingletonT<StringConvertControl>::instance();
    }

  private:
    std::atomic<bool> m_bUTF8ToGbk{false};
    std::atomic<bool> m_bGbkToUTF8{false};
};

}  // namespace utils
