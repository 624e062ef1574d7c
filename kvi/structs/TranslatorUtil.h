// Copy rules shared by the converters into the public structs.
#pragma once

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qzservice {
class CAccountInfo;
}

namespace kvi {

// A host's fixed-size text up to its NUL or the end of its array, whichever comes first: a
// text that fills its array without a NUL is not read past it.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

namespace detail {

// Copies src up to its first NUL into dst of capacity cap: at most cap - 1 bytes, then a
// NUL. Bytes after the NUL keep their content. The cut counts bytes, so a multi-byte
// character at the limit is cut through.
void copyText(char* dst, std::size_t cap, const std::string& src);
void copyText(char* dst, std::size_t cap, const char* src);

// Date and time texts lose every ':' and '-', then copyText.
void copyDigits(char* dst, std::size_t cap, const std::string& src);

// Plain signed decimal text of value, then copyText.
void copyDecimal(char* dst, std::size_t cap, long long value);

// The account's sub-account when it is not empty, else its account id; then copyText.
void copyAccountId(char* dst, std::size_t cap, const qzservice::CAccountInfo& account);
std::string accountIdOf(const qzservice::CAccountInfo& account);

// Removes every '{' and '}'.
std::string withoutBraces(const std::string& text);

// Numbers into 32-bit members: wider integers keep their low 32 bits; doubles are
// truncated toward zero and saturate at the int range (NaN gives 0).
inline int32_t toInt32(int v) {
    return v;
}
inline int32_t toInt32(unsigned int v) {
    return static_cast<int32_t>(v);
}
inline int32_t toInt32(long v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(v)));
}
inline int32_t toInt32(long long v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}
inline int32_t toInt32(unsigned long v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
inline int32_t toInt32(unsigned long long v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
inline int32_t toInt32(bool v) {
    return v ? 1 : 0;
}
inline int32_t toInt32(char v) {
    return v;
}
int32_t toInt32(double v);

inline int64_t toInt64(long long v) {
    return static_cast<int64_t>(v);
}
inline int64_t toInt64(long v) {
    return static_cast<int64_t>(v);
}
inline int64_t toInt64(int v) {
    return v;
}
inline int64_t toInt64(unsigned int v) {
    return v;
}
inline int64_t toInt64(unsigned long long v) {
    return static_cast<int64_t>(v);
}
inline int64_t toInt64(bool v) {
    return v ? 1 : 0;
}
int64_t toInt64(double v);

// The records' unset markers.
inline bool isUnset(int v) {
    return v == INT_MAX;
}
inline bool isUnset(long long v) {
    return v == LLONG_MAX;
}
inline bool isUnset(long v) {
    return v == LONG_MAX;
}
inline bool isUnset(double v) {
    return v == DBL_MAX;
}

}  // namespace detail
}  // namespace kvi
