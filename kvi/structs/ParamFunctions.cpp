#include "kvi/structs/ParamFunctions.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "qzservice/rpc_CoreStructs.h"

namespace kvi {

namespace {

bool inList(unsigned s, std::initializer_list<unsigned> list) {
    for (unsigned v : list) {
        if (v == s) {
            return true;
        }
    }
    return false;
}

int shanghaiType(unsigned c, unsigned s) {
    // Subtype 3 is a Shanghai type only for categories 1 and 2; other categories go on
    // to the later rules.
    if (s >= 1 && s <= 7 && c != 4 && (s != 3 || c == 1 || c == 2)) {
        return static_cast<int>(s) + 11;
    }
    if (inList(s, {8,  9,  10, 11, 13, 14, 15, 16, 17, 19, 23,
                   24, 25, 26, 27, 28, 64, 65, 66, 67, 68})) {
        return static_cast<int>(s) + 11;
    }
    if (c == 10 && inList(s, {30, 31, 32, 33, 34, 35, 37, 40})) {
        return static_cast<int>(s) + 11;
    }
    if (c == 4 && s >= 1 && s <= 7) {
        return static_cast<int>(s) + 134;
    }
    if (c == 4) {
        return 22;
    }
    return 0;
}

int shenzhenType(unsigned c, unsigned s) {
    if (s >= 1 && s <= 7 && c != 4) {
        return static_cast<int>(s) + 79;
    }
    if (s >= 8 && s <= 26) {
        return static_cast<int>(s) + 79;
    }
    switch (s) {
        case 28:
            return 106;
        case 29:
            return 107;
        case 30:
            return 108;
        default:
            break;
    }
    if (s >= 33 && s <= 39) {
        return static_cast<int>(s) + 76;
    }
    if (c == 10) {
        switch (s) {
            case 200:
                return 116;
            case 201:
                return 117;
            case 202:
                return 118;
            case 204:
                return 120;
            case 205:
                return 121;
            case 206:
                return 122;
            default:
                break;
        }
    }
    if (c == 4) {
        return 22;
    }
    return 0;
}

int neeqType(unsigned c, unsigned s) {
    if (s >= 1 && s <= 7 && c != 4) {
        return static_cast<int>(s) + 122;
    }
    switch (s) {
        case 8:
            return 130;
        case 10:
            return 132;
        case 11:
            return 133;
        case 12:
            return 134;
        default:
            break;
    }
    if (c == 10 && s == 9) {
        return 131;
    }
    if (c == 4) {
        return 22;
    }
    return 0;
}

const char kSoh = '\x01';

// A tagged field: 0x01 <tag> "=" <value> up to the next 0x01. With `toEndOfText`, a
// value without a following 0x01 runs to the end of the text and counts when not empty.
void addTagged(const std::string& text, const char* tag, const char* key, bool toEndOfText,
               std::map<std::string, std::string>& values) {
    const std::string start = std::string(1, kSoh) + tag + "=";
    const std::string::size_type at = text.find(start);
    if (at == std::string::npos) {
        return;
    }
    const std::string::size_type from = at + start.size();
    const std::string::size_type end = text.find(kSoh, from);
    std::string value;
    if (end != std::string::npos) {
        value = text.substr(from, end - from);
    } else if (toEndOfText && from < text.size()) {
        value = text.substr(from);
    } else {
        return;
    }
    if (std::string(key) == "m_strMarket" && value == "SS") {
        value = "SH";
    }
    values.emplace(key, value);
}

// A named field: <name> "&&" <value> up to the next "||".
void addNamed(const std::string& text, const char* name, const char* key,
              std::map<std::string, std::string>& values) {
    const std::string start = std::string(name) + "&&";
    const std::string::size_type at = text.find(start);
    if (at == std::string::npos) {
        return;
    }
    const std::string::size_type from = at + start.size();
    const std::string::size_type end = text.find("||", from);
    if (end == std::string::npos) {
        return;
    }
    values.emplace(key, text.substr(from, end - from));
}

}  // namespace

int getStockType(unsigned long long code, const std::string& market) {
    const unsigned c = static_cast<unsigned>((code >> 52) & 0x3F);
    const unsigned s = static_cast<unsigned>((code >> 44) & 0xFF);
    if (market == "SH") {
        return shanghaiType(c, s);
    }
    if (market == "SZ") {
        return shenzhenType(c, s);
    }
    if (market == "NEEQ") {
        return neeqType(c, s);
    }
    switch (c) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            return static_cast<int>(c);
        default:
            return 0;
    }
}

std::string getExchangeType(const std::string& exchangeType) {
    if (exchangeType.size() != 1) {
        return std::string();
    }
    switch (exchangeType[0]) {
        case 'D':
        case '1':
            return "SH";
        case '2':
        case '8':
        case 'H':
            return "SZ";
        default:
            return exchangeType;
    }
}

std::string getAccountID(qzservice::CAccountInfoPtr account) {
    if (!account) {
        return std::string();
    }
    return account->m_strSubAccount.empty() ? account->m_strAccountID : account->m_strSubAccount;
}

void get3rdPartyTradeParamValues(const std::string& text,
                                 std::map<std::string, std::string>& values) {
    if (text.empty()) {
        return;
    }
    addTagged(text, "6061", "m_strOrderType", false, values);
    addTagged(text, "100", "m_strMarket", false, values);
    addTagged(text, "55", "m_strInstrument", false, values);
    addTagged(text, "44", "m_dPrice", false, values);
    addTagged(text, "38", "m_nVolume", false, values);
    addTagged(text, "7056", "m_eOperationType", true, values);
    addNamed(text, "m_dLimitOverRate", "m_dMaxPartRate", values);
    addNamed(text, "m_dMinAmountPerOrder", "m_dMinAmountPerOrder", values);
    addNamed(text, "m_nValidTimeStart", "m_nValidTimeStart", values);
    addNamed(text, "m_nValidTimeEnd", "m_nValidTimeEnd", values);
    addNamed(text, "m_nStopTradeForOwnHiLow", "m_nStopTradeForOwnHiLow", values);
}

namespace detail {

double parseRateText(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;
    // Decimal exponent of the first significant digit, for numbers beyond a double.
    long magnitude = 0;
    bool significant = false;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        significant = significant || text[i] != '0';
        if (significant) {
            ++magnitude;
        }
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (!significant) {
                significant = text[i] != '0';
                --magnitude;
            }
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExp = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            negativeExp = text[j] == '-';
            ++j;
        }
        if (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
            long exp = 0;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
                if (exp < 100000) {
                    exp = exp * 10 + (text[j] - '0');
                }
                ++j;
            }
            magnitude += negativeExp ? -exp : exp;
            i = j;
        }
    }
    double value = 0.0;
    const auto res = std::from_chars(text.data() + numberStart, text.data() + i, value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    } else if (res.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace detail

}  // namespace kvi
