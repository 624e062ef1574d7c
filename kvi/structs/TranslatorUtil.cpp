#include "kvi/structs/TranslatorUtil.h"

#include <cmath>
#include <cstring>

#include "qzservice/rpc_CoreStructs.h"

namespace kvi {
namespace detail {

namespace {

void copyBytes(char* dst, std::size_t cap, const char* src, std::size_t len) {
    if (dst == nullptr || cap == 0) {
        return;
    }
    if (len > cap - 1) {
        len = cap - 1;
    }
    if (len > 0) {
        std::memcpy(dst, src, len);
    }
    dst[len] = '\0';
}

}  // namespace

void copyText(char* dst, std::size_t cap, const std::string& src) {
    std::size_t len = src.find('\0');
    if (len == std::string::npos) {
        len = src.size();
    }
    copyBytes(dst, cap, src.data(), len);
}

void copyText(char* dst, std::size_t cap, const char* src) {
    if (src == nullptr) {
        copyBytes(dst, cap, "", 0);
        return;
    }
    // Never reads more than the bytes that can land in dst.
    std::size_t len = cap == 0 ? 0 : strnlen(src, cap - 1);
    copyBytes(dst, cap, src, len);
}

void copyDigits(char* dst, std::size_t cap, const std::string& src) {
    std::string digits;
    digits.reserve(src.size());
    for (char c : src) {
        if (c == '\0') {
            break;
        }
        if (c != ':' && c != '-') {
            digits.push_back(c);
        }
    }
    copyText(dst, cap, digits);
}

void copyDecimal(char* dst, std::size_t cap, long long value) {
    copyText(dst, cap, std::to_string(value));
}

std::string accountIdOf(const qzservice::CAccountInfo& account) {
    return account.m_strSubAccount.empty() ? account.m_strAccountID : account.m_strSubAccount;
}

void copyAccountId(char* dst, std::size_t cap, const qzservice::CAccountInfo& account) {
    copyText(dst, cap,
             account.m_strSubAccount.empty() ? account.m_strAccountID : account.m_strSubAccount);
}

std::string withoutBraces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '{' && c != '}') {
            out.push_back(c);
        }
    }
    return out;
}

int32_t toInt32(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

int64_t toInt64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (v <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

}  // namespace detail
}  // namespace kvi
