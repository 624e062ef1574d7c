// Small common functions: the 64-bit CRC behind every record hash key, hex texts,
// password digests, numbers written out in Chinese numerals, number formatting for
// display, narrow/wide text conversion and path helpers.
#pragma once

#include <cstdint>
#include <string>

#include <boost/filesystem/path.hpp>

// CRC-64, reflected polynomial 0x95AC9329AC4BC9B5, no final inversion. The register
// starts at `crc`, so a hash is continued piece by piece:
// crc64(crc64(s, A), B) == crc64(s, A followed by B). A length of 0 returns `crc`.
uint64_t crc64(uint64_t crc, const unsigned char* data, uint64_t length);

// The same over character data, so that texts and literals need no cast.
inline uint64_t crc64(uint64_t crc, const char* data, uint64_t length) {
    return crc64(crc, reinterpret_cast<const unsigned char*>(data), length);
}

// Two hexadecimal digits per byte, high nibble first, then a NUL. `out` holds
// 2 * length + 1 characters. Returns the number of digits written (0 for length <= 0).
int hexlify(char* out, const unsigned char* in, int length);
int hexlify_upper(char* out, const unsigned char* in, int length);

// Pairs of hexadecimal digits (either case) back to bytes. A negative length reads up to
// the first character that is not a hexadecimal digit. Returns the number of bytes written
// when the text was consumed in pairs or ended at a NUL; when decoding stopped at any other
// character, or at a last character without a partner, at index k, returns -k.
int unhexlify(unsigned char* out, const char* in, int length);

namespace utils {

// crc64 from 0 over the text's bytes.
uint64_t hash(const std::string& text);

// crc64 from `start` over the signed decimal text of `number` ("-12", "0", ...).
uint64_t genHash(long long start, long long number);

// Lower-case hexadecimal SHA-1 (40 characters) / SHA-256 (64 characters) of the text's
// bytes; the empty text gives the empty text.
std::string getSha1Pwd(const std::string& text);
std::string getSha256Pwd(const std::string& text);

// getSha256Pwd of first + "*" + second.
std::string getSaltedPwd(std::string first, std::string second);

// Carries a stored SHA-1 form (40 characters) over into the SHA-256 form; a SHA-256 form
// (64 characters) comes back unchanged, and so does any other text, after a warning.
std::string updatePwd2Sha256(const std::string& text);

// A word of bits of the enumeration E.
template <class E>
class CFlags {
  public:
    CFlags() = default;
    CFlags(E flag) : m_word(static_cast<uint32_t>(flag)) {}
    CFlags(uint32_t word) : m_word(word) {}

    uint32_t value() const { return m_word; }
    bool testFlag(E flag) const {
        return (m_word & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
    }
    CFlags operator|(CFlags other) const { return CFlags(m_word | other.m_word); }
    CFlags& operator|=(CFlags other) {
        m_word |= other.m_word;
        return *this;
    }

  private:
    uint32_t m_word = 0;
};

enum ERMBWriteFlag : int {
    RMBWF_NORMAL = 0,  // 一二三 十百千
    RMBWF_UPPER = 1,   // 壹贰叁 拾佰仟 (any non-zero value)
};

enum EUnitNameFlag : int {
    UNF_SHARE = 0,  // 份
    UNF_YUAN = 1,   // 元 (any non-zero value)
};

// The low 16 bits of the word are the number of decimal places.
enum EFormatNumberFlag : int {
    FNF_PERCENT = 0x10000,
    FNF_THOUSANDS = 0x20000,
    FNF_WAN_YI = 0x40000,
    FNF_TRIM_ZEROS = 0x400000,
};

// Numerals of 0 <= n <= 9999 into `out` (0 gives the empty text); true when n >= 1000.
// Any other n gives the empty text and false.
bool numBelowWanToChinese(int n, std::string& out, ERMBWriteFlag flag);

// 0 gives "零"; 1 <= n < 10^12 its numerals; the unset mark, negatives and larger
// numbers the empty text.
std::string trillionToChinese(long long n);

// Numerals of n with as many 万 groups as needed; below 10^4 as trillionToChinese.
std::string overTrillionToChinese(long long n);

// Numerals of any non-negative n (beyond 10^12 in 万亿); the unset mark gives "".
std::string numToChinese(long long n);

// An amount with up to 6 decimals followed by 份 or 元.
std::string doubleToChinese(double value, double decimals, EUnitNameFlag unit);

// Decimal text, zero-padded to `width` (after the sign), optionally with thousands
// separators; the unset mark gives the empty text.
std::string formatIntNumber(int n, int width, CFlags<EFormatNumberFlag> flags);
std::string formatLongLongNumber(long long n, int width, CFlags<EFormatNumberFlag> flags);

// Fixed decimals, percent, 万/亿 units and thousands separators; the unset mark (and any
// magnitude of 10^36 or more) gives the empty text.
std::string formatDoubleNumber(long double x, CFlags<EFormatNumberFlag> flags);
// As formatDoubleNumber, printf-formatted, and with FNF_TRIM_ZEROS for the plain form.
std::string formatDoubleNumber2(long double x, CFlags<EFormatNumberFlag> flags);

// Conversions in the process's current C locale; failures give empty texts.
std::string wsToString(std::wstring text);
std::wstring sToWString(std::string text);

// The text before the last "/" (or, without one, before the last "\"); the whole path
// when it has neither.
std::string getDir(const std::string& path);
std::string dirString(const boost::filesystem::path& path);

}  // namespace utils
