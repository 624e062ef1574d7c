#include "libs/base/src/net/NetErrorText.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace net {

namespace {

// Categories compare by their identity number when they have one. Sharing the
// number of the system or generic category keeps `withText(sysError(x), ..)
// == sysError(x)` true; other categories (TLS) are only told apart by address.
const boost::ulong_long_type kSystemId = 0x8FAFD21E25C5E09BULL;
const boost::ulong_long_type kGenericId = 0xB2AB117A257EDF0DULL;

boost::ulong_long_type identityOf(const boost::system::error_category& base) {
    if (base == boost::system::system_category()) {
        return kSystemId;
    }
    if (base == boost::system::generic_category()) {
        return kGenericId;
    }
    return 0;
}

class TextCategory : public boost::system::error_category {
  public:
    TextCategory(const boost::system::error_category& base, std::string text)
        : boost::system::error_category(identityOf(base)), m_base(base), m_text(std::move(text)) {}

    const char* name() const BOOST_NOEXCEPT override { return m_base.name(); }
    std::string message(int) const override { return m_text; }
    boost::system::error_condition default_error_condition(int ev) const BOOST_NOEXCEPT override {
        return m_base.default_error_condition(ev);
    }
    bool equivalent(int code,
                    const boost::system::error_condition& condition) const BOOST_NOEXCEPT override {
        return m_base.equivalent(code, condition);
    }
    bool equivalent(const boost::system::error_code& code,
                    int condition) const BOOST_NOEXCEPT override {
        return m_base.equivalent(code, condition) ||
               (code.category() == *this && code.value() == condition);
    }
    bool failed(int ev) const BOOST_NOEXCEPT override { return m_base.failed(ev); }

  private:
    const boost::system::error_category& m_base;
    const std::string m_text;
};

// Error codes point at their category for as long as they live, so categories
// are never freed. Equal texts share one; the count is bounded because texts may
// quote a peer.
const std::size_t kMaxCategories = 4096;

struct Registry {
    std::mutex mutex;
    std::map<std::pair<const boost::system::error_category*, std::string>, const TextCategory*>
        categories;
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

boost::system::error_code withText(const boost::system::error_code& ec, const std::string& text) {
    if (text.empty()) {
        return ec;
    }
    const boost::system::error_category* base = &ec.category();
    if (const TextCategory* own = dynamic_cast<const TextCategory*>(base)) {
        (void)own;
        // Already explained: the first explanation is the closest to the cause.
        return ec;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto key = std::make_pair(base, text);
    auto found = r.categories.find(key);
    if (found == r.categories.end()) {
        if (r.categories.size() >= kMaxCategories) {
            return ec;
        }
        found = r.categories.emplace(key, new TextCategory(*base, text)).first;
    }
    return boost::system::error_code(ec.value(), *found->second);
}

std::string printableText(const std::string& bytes, std::size_t limit) {
    std::string out;
    for (const char c : bytes) {
        if (out.size() >= limit) {
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7F ? c : '?');
    }
    return out;
}

}  // namespace net
