#include "utils/commonFunc.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include <fmt/format.h>

#include "utils/qzLog.h"
#include "utils/sha1.h"
#include "utils/sha256.h"

// ---------------------------------------------------------------------------------------------
// CRC-64

namespace {

constexpr uint64_t kCrc64Poly = 0x95AC9329AC4BC9B5ULL;  // reflected form of 0xAD93D23594C935A9

// crc64_tab is the byte table; the seven further tables let the loop take eight bytes at a
// time with the same result as the byte-wise definition.
struct Crc64Tables {
    uint64_t t[8][256];
};

constexpr Crc64Tables makeCrc64Tables() {
    Crc64Tables tabs{};
    for (int i = 0; i < 256; ++i) {
        uint64_t crc = static_cast<uint64_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ kCrc64Poly : crc >> 1;
        }
        tabs.t[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) {
            const uint64_t prev = tabs.t[k - 1][i];
            tabs.t[k][i] = (prev >> 8) ^ tabs.t[0][prev & 0xFF];
        }
    }
    return tabs;
}

constexpr Crc64Tables kCrc64Tables = makeCrc64Tables();
constexpr const uint64_t (&crc64_tab)[256] = kCrc64Tables.t[0];

inline uint64_t loadLe64(const unsigned char* p) {
    return uint64_t(p[0]) | (uint64_t(p[1]) << 8) | (uint64_t(p[2]) << 16) |
           (uint64_t(p[3]) << 24) | (uint64_t(p[4]) << 32) | (uint64_t(p[5]) << 40) |
           (uint64_t(p[6]) << 48) | (uint64_t(p[7]) << 56);
}

}  // namespace

uint64_t crc64(uint64_t crc, const unsigned char* data, uint64_t length) {
    const auto& t = kCrc64Tables.t;
    while (length >= 8) {
        crc ^= loadLe64(data);
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^
              t[4][(crc >> 24) & 0xFF] ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^
              t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
        data += 8;
        length -= 8;
    }
    while (length-- > 0) {
        crc = (crc >> 8) ^ crc64_tab[(crc ^ *data++) & 0xFF];
    }
    return crc;
}

// ---------------------------------------------------------------------------------------------
// Hex

namespace {

const char _hex[] = "0123456789abcdef";
const char _HEX[] = "0123456789ABCDEF";

struct HexTable {
    signed char v[256];
};

constexpr HexTable makeHexTable() {
    HexTable tab{};
    for (int i = 0; i < 256; ++i) {
        tab.v[i] = -1;
    }
    for (int i = 0; i < 10; ++i) {
        tab.v['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        tab.v['a' + i] = static_cast<signed char>(10 + i);
        tab.v['A' + i] = static_cast<signed char>(10 + i);
    }
    return tab;
}

constexpr HexTable _tab = makeHexTable();

inline int hexValue(char c) {
    return _tab.v[static_cast<unsigned char>(c)];
}

int hexlifyWith(const char* digits, char* out, const unsigned char* in, int length) {
    if (length <= 0) {
        out[0] = '\0';
        return 0;
    }
    for (int i = 0; i < length; ++i) {
        out[2 * i] = digits[in[i] >> 4];
        out[2 * i + 1] = digits[in[i] & 0x0F];
    }
    out[2 * length] = '\0';
    return 2 * length;
}

}  // namespace

int hexlify(char* out, const unsigned char* in, int length) {
    return hexlifyWith(_hex, out, in, length);
}

int hexlify_upper(char* out, const unsigned char* in, int length) {
    return hexlifyWith(_HEX, out, in, length);
}

int unhexlify(unsigned char* out, const char* in, int length) {
    const bool unlimited = length < 0;
    int written = 0;
    int i = 0;
    for (;;) {
        if (!unlimited && i >= length) {
            return written;
        }
        const int hi = hexValue(in[i]);
        if (hi < 0) {
            return in[i] == '\0' ? written : -i;
        }
        if (!unlimited && i + 1 >= length) {
            // A last digit without its partner.
            return -i;
        }
        const int lo = hexValue(in[i + 1]);
        if (lo < 0) {
            return in[i + 1] == '\0' ? written : -(i + 1);
        }
        out[written++] = static_cast<unsigned char>((hi << 4) | lo);
        i += 2;
    }
}

// ---------------------------------------------------------------------------------------------
// Hashes and password digests

namespace utils {

uint64_t hash(const std::string& text) {
    return crc64(0, text.data(), text.size());
}

uint64_t genHash(long long start, long long number) {
    // Built by hand so that no locale or format setting can change the hashed text.
    char buf[24];
    char* end = buf + sizeof(buf);
    char* p = end;
    // The magnitude as unsigned, so that the most negative number keeps all 19 digits.
    unsigned long long magnitude =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : number;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        *--p = '-';
    }
    return crc64(static_cast<uint64_t>(start), p, static_cast<uint64_t>(end - p));
}

std::string getSha1Pwd(const std::string& text) {
    if (text.empty()) {
        return std::string();
    }
    unsigned char digest[20];
    sha1_checksum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[41];
    hexlify(hex, digest, 20);
    return std::string(hex, 40);
}

std::string getSha256Pwd(const std::string& text) {
    if (text.empty()) {
        return std::string();
    }
    unsigned char digest[32];
    sha256_checksum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[65];
    hexlify(hex, digest, 32);
    return std::string(hex, 64);
}

std::string getSaltedPwd(std::string first, std::string second) {
    return getSha256Pwd(first + "*" + second);
}

std::string updatePwd2Sha256(const std::string& text) {
    if (text.size() == 40) {
        return getSha256Pwd(text);
    }
    if (text.size() != 64) {
        // Only the length: the text may be a password in the clear.
        QZ_LOG_WARN(
            "updatePwd2Sha256: a password text of length {0} is neither a SHA-1 nor a "
            "SHA-256 digest, nothing done",
            text.size());
    }
    return text;
}

}  // namespace utils

// ---------------------------------------------------------------------------------------------
// Chinese numerals

namespace utils {

namespace {

const long long kUnsetLongLong = LLONG_MAX;
const int kUnsetInt = INT_MAX;

const char* const kZero = "零";
const char* const kWan = "万";
const char* const kYi = "亿";
const char* const kWanYi = "万亿";

}  // namespace

bool numBelowWanToChinese(int n, std::string& out, ERMBWriteFlag flag) {
    static const std::string s_nomalUnit[11] = {"零", "一", "二", "三", "四", "五",
                                                "六", "七", "八", "九", "十"};
    static const std::string s_upperUnit[11] = {"零", "壹", "贰", "叁", "肆", "伍",
                                                "陆", "柒", "捌", "玖", "拾"};
    out.clear();
    if (n < 0 || n > 9999) {
        return false;
    }
    const bool upper = flag != RMBWF_NORMAL;
    const std::string* table = upper ? s_upperUnit : s_nomalUnit;
    const char* shi = upper ? "拾" : "十";
    const char* bai = upper ? "佰" : "百";
    const char* qian = upper ? "仟" : "千";

    const int d = n / 1000;
    const int h = n / 100 % 10;
    const int t = n / 10 % 10;
    const int o = n % 10;

    bool onesAfterZero = false;  // the ones digit follows a gap: 零 and the digit
    if (d > 0) {
        out += table[d];
        out += qian;
        if (h == 0) {
            if (t > 0) {
                out += kZero;
            } else {
                onesAfterZero = true;
            }
        }
    }
    if (!onesAfterZero && h > 0) {
        out += table[h];
        out += bai;
        onesAfterZero = t == 0;
    }
    if (onesAfterZero) {
        if (o != 0) {
            out += kZero;
            out += table[o];
        }
        return d > 0;
    }
    if (t > 0) {
        out += table[t];
        out += shi;
    }
    if (o != 0) {
        out += table[o];
    }
    return d > 0;
}

std::string trillionToChinese(long long n) {
    if (n == kUnsetLongLong || n < 0 || n >= 1000000000000LL) {
        return std::string();
    }
    if (n == 0) {
        return kZero;
    }
    const int y = static_cast<int>(n / 100000000);
    const int w = static_cast<int>(n % 100000000 / 10000);
    const int l = static_cast<int>(n % 10000);
    std::string out;
    std::string group;
    if (y > 0) {
        numBelowWanToChinese(y, group, RMBWF_NORMAL);
        out += group;
        out += kYi;
    }
    if (w > 0) {
        if (y > 0 && w < 1000) {
            out += kZero;
        }
        numBelowWanToChinese(w, group, RMBWF_NORMAL);
        out += group;
        out += kWan;
    }
    if (l > 0) {
        if ((!out.empty() && l < 1000) || (y > 0 && w == 0)) {
            out += kZero;
        }
        numBelowWanToChinese(l, group, RMBWF_NORMAL);
        out += group;
    }
    return out;
}

std::string overTrillionToChinese(long long n) {
    if (n < 10000) {
        return trillionToChinese(n);
    }
    std::string out = overTrillionToChinese(n / 10000) + kWan;
    const int rest = static_cast<int>(n % 10000);
    if (rest > 0) {
        if (rest < 1000) {
            out += kZero;
        }
        std::string group;
        numBelowWanToChinese(rest, group, RMBWF_NORMAL);
        out += group;
    }
    return out;
}

std::string numToChinese(long long n) {
    const long long kTrillion = 1000000000000LL;
    if (n == kUnsetLongLong) {
        return std::string();
    }
    if (n < kTrillion) {
        return trillionToChinese(n);
    }
    std::string out = overTrillionToChinese(n / kTrillion) + kWanYi;
    const long long rest = n % kTrillion;
    if (rest > 0) {
        // A gap below the highest digit of the 亿 group is read as 零.
        if (rest < kTrillion / 10) {
            out += kZero;
        }
        out += trillionToChinese(rest);
    }
    return out;
}

std::string doubleToChinese(double value, double decimals, EUnitNameFlag unit) {
    if (value == DBL_MAX) {
        return std::string();
    }
    if (value == 0) {
        return kZero;
    }
    if (!(decimals < 7)) {  // also NaN
        return "最多保留6位小数";
    }
    // Negative amounts, amounts beyond what the numerals cover, NaN: nothing to write.
    if (!(value > 0 && value < 1e20)) {
        return std::string();
    }
    const int p = decimals > 0 ? static_cast<int>(decimals) : 0;

    long long y = static_cast<long long>(value / 1e8);
    const double r = value - static_cast<double>(y) * 1e8;
    long long k = static_cast<long long>(r);
    long long pow10 = 1;
    for (int i = 0; i < p; ++i) {
        pow10 *= 10;
    }
    long long f = 0;
    if (p > 0) {
        f = static_cast<long long>(static_cast<double>(pow10) * (r - static_cast<double>(k)) + 0.5);
        if (f >= pow10) {
            // The fraction rounded up to a whole unit.
            f -= pow10;
            if (++k >= 100000000) {
                k -= 100000000;
                ++y;
            }
        }
    }

    std::string out;
    if (y >= 1) {
        if (y < 10000) {
            std::string group;
            numBelowWanToChinese(static_cast<int>(y), group, RMBWF_NORMAL);
            out += group;
        } else {
            out += trillionToChinese(y);
        }
        out += kYi;
    }
    if (k >= 1) {
        out += numToChinese(k);
    }
    if (p > 0 && f > 0) {
        static const std::string s_nomalUnit[10] = {"零", "一", "二", "三", "四",
                                                    "五", "六", "七", "八", "九"};
        bool first = true;
        int zeros = 0;
        long long rest = f;
        long long div = pow10 / 10;
        for (int i = 0; i < p; ++i, div /= 10) {
            const int digit = static_cast<int>(rest / div);
            rest %= div;
            if (digit == 0) {
                ++zeros;
                continue;
            }
            if (first) {
                out += "点";
                first = false;
            }
            for (; zeros > 0; --zeros) {
                out += kZero;
            }
            out += s_nomalUnit[digit];
        }
    }
    out += unit == UNF_SHARE ? "份" : "元";
    return out;
}

// ---------------------------------------------------------------------------------------------
// Number formatting

namespace {

// Zeros after the sign up to `width` characters, then "," before every third digit from the
// right when asked for.
std::string formatInteger(long long n, int width, uint32_t word) {
    std::string text = std::to_string(n);
    const size_t signLength = n < 0 ? 1 : 0;
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        text.insert(signLength, static_cast<size_t>(width) - text.size(), '0');
    }
    if ((word & FNF_THOUSANDS) && text.size() >= 4) {
        for (long pos = static_cast<long>(text.size()) - 3; pos >= 1; pos -= 3) {
            const char before = text[pos - 1];
            if (before < '0' || before > '9') {
                break;
            }
            text.insert(static_cast<size_t>(pos), 1, ',');
        }
    }
    return text;
}

void insertThousands(std::string& text) {
    const size_t point = text.find('.');
    if (point == std::string::npos) {
        return;
    }
    for (long i = static_cast<long>(point) - 3; i > 0; i -= 3) {
        const char before = text[i - 1];
        if (before < '0' || before > '9') {
            break;
        }
        text.insert(static_cast<size_t>(i), 1, ',');
    }
}

enum class DoubleForm { kPlain, kPercent, kWan, kYi, kNone };

// Which form x takes and the number written in it.
DoubleForm chooseForm(long double& x, uint32_t word, long double zeroLimit) {
    if (std::fabs(x) <= zeroLimit) {
        x = 0;
    }
    const long double mag = std::fabs(x);
    if (!(mag - 1e36L < -0.00001L)) {  // the unset mark, huge values, NaN
        return DoubleForm::kNone;
    }
    if (word & FNF_PERCENT) {
        x *= 100;
        return DoubleForm::kPercent;
    }
    if (mag - 10000 < -0.00001L || !(word & FNF_WAN_YI)) {
        return DoubleForm::kPlain;
    }
    if (mag - 1e8L < -0.00001L) {
        x /= 10000;
        return DoubleForm::kWan;
    }
    x /= 1e8L;
    return DoubleForm::kYi;
}

const char* formSuffix(DoubleForm form) {
    switch (form) {
        case DoubleForm::kPercent:
            return "%";
        case DoubleForm::kWan:
            return "万";
        case DoubleForm::kYi:
            return "亿";
        default:
            return "";
    }
}

std::string printFixed(long double x, int precision) {
    char small[64];
    const int n = std::snprintf(small, sizeof(small), "%.*Lf", precision, x);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof(small)) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), "%.*Lf", precision, x);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

std::string formatIntNumber(int n, int width, CFlags<EFormatNumberFlag> flags) {
    if (n == kUnsetInt) {
        return std::string();
    }
    return formatInteger(n, width, flags.value());
}

std::string formatLongLongNumber(long long n, int width, CFlags<EFormatNumberFlag> flags) {
    if (n == kUnsetLongLong) {
        return std::string();
    }
    return formatInteger(n, width, flags.value());
}

std::string formatDoubleNumber(long double x, CFlags<EFormatNumberFlag> flags) {
    const uint32_t word = flags.value();
    const int precision = static_cast<int>(word & 0xFFFF);
    const DoubleForm form = chooseForm(x, word, 0.000001L);
    if (form == DoubleForm::kNone) {
        return std::string();
    }
    std::string text = fmt::format("{:.{}f}", x, precision) + formSuffix(form);
    if (word & FNF_THOUSANDS) {
        insertThousands(text);
    }
    return text;
}

std::string formatDoubleNumber2(long double x, CFlags<EFormatNumberFlag> flags) {
    const uint32_t word = flags.value();
    const int precision = static_cast<int>(word & 0xFFFF);
    const DoubleForm form = chooseForm(x, word, 1e-15L);
    if (form == DoubleForm::kNone) {
        return std::string();
    }
    std::string text = printFixed(x, precision);
    if (form == DoubleForm::kPlain && (word & FNF_TRIM_ZEROS) &&
        text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    text += formSuffix(form);
    if (word & FNF_THOUSANDS) {
        insertThousands(text);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Narrow and wide texts, paths

std::string wsToString(std::wstring text) {
    if (text.empty()) {
        return std::string();
    }
    std::mbstate_t state{};
    const wchar_t* src = text.c_str();
    const size_t length = std::wcsrtombs(nullptr, &src, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return std::string();
    }
    std::string out(length, '\0');
    state = std::mbstate_t{};
    src = text.c_str();
    std::wcsrtombs(&out[0], &src, length, &state);
    return out;
}

std::wstring sToWString(std::string text) {
    if (text.empty()) {
        return std::wstring();
    }
    std::mbstate_t state{};
    const char* src = text.c_str();
    const size_t length = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return std::wstring();
    }
    std::wstring out(length, L'\0');
    state = std::mbstate_t{};
    src = text.c_str();
    std::mbsrtowcs(&out[0], &src, length, &state);
    if (!out.empty() && out[0] == L'\uFEFF') {
        out.erase(0, 1);
    }
    return out;
}

std::string getDir(const std::string& path) {
    size_t pos = path.rfind('/');
    if (pos == std::string::npos) {
        pos = path.rfind('\\');
    }
    if (pos == std::string::npos) {
        return path;
    }
    return path.substr(0, pos);
}

std::string dirString(const boost::filesystem::path& path) {
    return path.string();
}

}  // namespace utils
