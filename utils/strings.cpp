#include "utils/strings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <fmt/format.h>

#include "utils/commonFunc.h"

namespace utils {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The C library's case functions are only defined for unsigned char values.
int upperByte(int c) {
    return std::toupper(static_cast<unsigned char>(c));
}
int lowerByte(int c) {
    return std::tolower(static_cast<unsigned char>(c));
}

// A port is a decimal number of 1 to 65535, optionally with white space around it.
// Anything else, a sign or trailing junk included, is no port at all: a wrapped or
// partly read number would send the connection somewhere else.
unsigned short parsePort(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    if (begin == end) {
        return 0;
    }
    unsigned long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!isDigit(text[i])) {
            return 0;
        }
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value > 65535) {
            return 0;
        }
    }
    return static_cast<unsigned short>(value);
}

// The markets whose securities are keyed by their code alone, by CRC-64 of the market text.
bool isCodeOnlyMarket(const std::string& market) {
    static const std::vector<uint64_t> hashes = [] {
        std::vector<uint64_t> v;
        for (const char* m : {"CFFEX", "SHFE", "DCE", "CZCE", "INE", "GFEX", "IF", "SF", "DF", "ZF",
                              "GF", "SHO", "SZO", "WP", "BANK", "YHJ"}) {
            v.push_back(hash(m));
        }
        v.push_back(0xC0E69357C870C8AEULL);
        return v;
    }();
    const uint64_t h = hash(market);
    return std::find(hashes.begin(), hashes.end(), h) != hashes.end();
}

std::string todayLocalDate() {
    std::time_t now = std::time(nullptr);
    std::tm tmNow{};
    if (!localtime_r(&now, &tmNow)) {
        return "19700101";
    }
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y%m%d", &tmNow);
    return buf;
}

}  // namespace

std::string transformString(const std::string& text, int (*function)(int)) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(function(static_cast<int>(c)));
    }
    return out;
}

std::string toUpper(const std::string& text) {
    return transformString(text, &upperByte);
}

std::string toLower(const std::string& text) {
    return transformString(text, &lowerByte);
}

void string_replace(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t pos = text.find(find); pos != std::string::npos; pos = text.find(find, from)) {
        out.append(text, from, pos - from);
        out.append(replacement);
        from = pos + find.size();
    }
    if (from == 0) {
        return;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

void string_replace(std::string& text, char find, const std::string& replacement) {
    string_replace(text, std::string(1, find), replacement);
}

std::string fixSqlString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

std::string escapeString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\0') {
            break;
        }
        switch (c) {
            case ',':
            case ':':
            case ';':
            case '@':
            case '\\':
            case '|':
                out.push_back('\\');
                break;
            default:
                break;
        }
        out.push_back(c);
    }
    return out;
}

std::string trimQuotation(const std::string& text) {
    size_t begin = (!text.empty() && text.front() == '"') ? 1 : 0;
    size_t end = text.size();
    if (end > begin && text[end - 1] == '"') {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string trimWhiteSpaces(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return std::string();
    }
    const size_t end = text.find_last_not_of(' ');
    return text.substr(begin, end - begin + 1);
}

std::string trimmedSpace(const std::string& text) {
    std::string out;
    bool pendingSpace = false;
    for (char c : text) {
        if (c == '\0') {
            break;
        }
        if (c == ' ') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) {
            out.push_back(' ');
            pendingSpace = false;
        }
        out.push_back(c);
    }
    return out;
}

std::string fixedString(const int& n, const std::string& text) {
    const long long length = static_cast<long long>(text.size());
    const long long limit = n;
    if (length <= limit) {
        return text;
    }
    if (length > 2 * limit) {
        if (limit < 0) {
            throw std::out_of_range("fixedString: negative length");
        }
        return text.substr(static_cast<size_t>(length - limit));
    }
    return text.substr(0, static_cast<size_t>(limit));
}

void bsonAddQuota(std::string& text) {
    size_t p = text.find(' ');
    if (p == std::string::npos) {
        return;
    }
    unsigned quotes = 0;
    while (true) {
        const size_t nextSpace = text.find(' ', p + 1);
        const size_t colon = text.find(':', p + 1);
        size_t scanFrom = p + 1;
        if (colon != std::string::npos && colon > p + 1 && text[p + 1] != '"' &&
            text[colon - 1] != '"' && (nextSpace == std::string::npos || nextSpace > colon) &&
            quotes % 2 == 0) {
            text.insert(colon, 1, '"');
            text.insert(p + 1, 1, '"');
            scanFrom = colon + 2;
        }
        size_t i = scanFrom;
        for (; i < text.size() && text[i] != ' '; ++i) {
            if (text[i] == '"' || text[i] == '\'') {
                ++quotes;
            }
        }
        if (i >= text.size()) {
            return;
        }
        p = i;
    }
}

std::string convKeyword(const std::string& text, char c) {
    // A byte of 0x80 or more is written as that byte's value, not as a sign-extended int.
    const std::string code = fmt::format("{:X}", static_cast<unsigned char>(c));
    std::string out;
    for (char ch : text) {
        if (ch == c) {
            out += code;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

bool is_digit_string(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

void del_but_number(std::string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !isDigit(c); }),
               text.end());
}

std::string getStringDefOne(std::string text) {
    bool borrow = false;
    for (size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (!isDigit(c)) {
            continue;
        }
        if (c != '0') {
            --c;
            return text;
        }
        c = '9';
        borrow = true;
    }
    return borrow ? std::string() : text;
}

void getIpPort(const std::string& address, std::string& host, unsigned short& port) {
    // "[v6]" and "[v6]:port": the colons inside the brackets belong to the address.
    if (!address.empty() && address.front() == '[') {
        const size_t close = address.find(']');
        if (close != std::string::npos && address.find(':') < close &&
            (close + 1 == address.size() || address[close + 1] == ':')) {
            host = address.substr(1, close - 1);
            port = close + 1 == address.size() ? 0 : parsePort(address.substr(close + 2));
            return;
        }
    }
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos) {
        host = "0.0.0.0";
        port = 0;
        return;
    }
    host = address.substr(0, colon);
    port = parsePort(address.substr(colon + 1));
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
}

void getIpPort(const char* address, std::string& host, unsigned short& port) {
    getIpPort(std::string(address ? address : ""), host, port);
}

std::string getAddrFromIpPort(const std::string& ip, const std::string& port) {
    if (isIpAddressV6(ip)) {
        return "[" + ip + "]:" + port;
    }
    return ip + ":" + port;
}

void getIpPortList(const std::string& text, IpPortList& list) {
    auto isSeparator = [](char c) { return c == ';' || c == ','; };
    size_t pos = 0;
    while (true) {
        size_t end = pos;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        IpPort entry;
        getIpPort(text.substr(pos, end - pos), entry.first, entry.second);
        list.push_back(std::move(entry));
        if (end >= text.size()) {
            return;
        }
        // A run of separators ends one entry only.
        while (end < text.size() && isSeparator(text[end])) {
            ++end;
        }
        pos = end;
    }
}

void getIpPortList(const char* text, IpPortList& list) {
    getIpPortList(std::string(text ? text : ""), list);
}

void getIpPortList(const std::string& text, IpPortList& list, const std::string& host, int port) {
    getIpPortList(text, list);
    if (!host.empty() && port > 0 && port <= 65535) {
        list.emplace_back(host, static_cast<unsigned short>(port));
    }
}

void getIpPortFromServerList(const std::string& text, int mode, std::string& host, int& port) {
    IpPortList list;
    getIpPortList(text, list);
    if (list.empty()) {
        return;
    }
    size_t index = 0;
    if (mode == 0) {
        index = static_cast<size_t>(std::rand()) % list.size();
    } else if (mode == 2) {
        index = list.size() - 1;
    }
    host = list[index].first;
    port = list[index].second;
}

void getIpPortFromServerList(const std::string& text, std::string& host, int& port,
                             const std::string& defaultHost, int defaultPort) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    IpPortList list;
    getIpPortList(text, list);
    if (list.empty()) {
        host = defaultHost;
        port = defaultPort;
        return;
    }
    const IpPort& chosen = list[static_cast<size_t>(std::rand()) % list.size()];
    host = chosen.first;
    port = chosen.second;
}

bool isIpAddressV4(const std::string& text) {
    int parts = 0;
    size_t pos = 0;
    while (true) {
        size_t dot = text.find('.', pos);
        const size_t end = dot == std::string::npos ? text.size() : dot;
        if (++parts > 4) {
            return false;
        }
        size_t i = pos;
        bool negative = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == end) {
            return false;
        }
        long long value = 0;
        for (; i < end; ++i) {
            if (!isDigit(text[i])) {
                return false;
            }
            value = value * 10 + (text[i] - '0');
            if (value > static_cast<long long>(INT_MAX) + 1) {
                return false;
            }
        }
        if (negative) {
            value = -value;
        }
        if (value < 0 || value > 255) {
            return false;
        }
        if (dot == std::string::npos) {
            break;
        }
        pos = dot + 1;
    }
    return parts == 4;
}

bool isIpAddressV6(const std::string& text) {
    if (text.empty() || text[0] == '%') {
        return false;
    }
    int digits = 0;
    int colons = 0;
    bool doubleColon = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            break;
        }
        if (isHexDigit(c)) {
            ++digits;
            continue;
        }
        if (c != ':') {
            return false;
        }
        if (digits > 4) {
            return false;
        }
        if (i >= 1 && text[i - 1] == ':') {
            if (i >= 2 && text[i - 2] == ':') {
                return false;
            }
            if (doubleColon) {
                return false;
            }
            doubleColon = true;
        }
        ++colons;
        digits = 0;
    }
    return digits <= 4 && colons >= 2 && colons <= 7;
}

bool isIpAddress(const std::string& text) {
    return isIpAddressV4(text) || isIpAddressV6(text);
}

std::string kvStockKey(const std::string& market, const std::string& code) {
    if (isCodeOnlyMarket(market)) {
        return code;
    }
    return fmt::format("{0}{1}", market, code);
}

std::uint64_t getStockKey(const std::string& market, const std::string& code) {
    const uint64_t start = isCodeOnlyMarket(market) ? 0 : hash(market);
    return crc64(start, code.data(), code.size());
}

void splitKvStockKey(const std::string& key, std::string& market, std::string& code) {
    static const char* const kPrefixes[] = {"SH", "SZ", "BJ", "NEEQ", "HK", "SGT", "HGT"};
    for (const char* prefix : kPrefixes) {
        const std::string p(prefix);
        if (key.compare(0, p.size(), p) == 0) {
            market = p;
            code = key.substr(p.size());
            return;
        }
    }
    code = key;
}

void string_replace_date_pattern(std::string& text, const std::string& date) {
    const std::string d = (date.size() == 8 && is_digit_string(date)) ? date : todayLocalDate();
    const std::string yyyy = d.substr(0, 4);
    const std::string mm = d.substr(4, 2);
    const std::string dd = d.substr(6, 2);
    const std::pair<const char*, std::string> patterns[] = {
        {"{YYYYMMDD}", d},   {"{YYYYMM}", yyyy + mm},
        {"{MMDD}", mm + dd}, {"{YYYY}", yyyy},
        {"{MM}", mm},        {"{DD}", dd},
    };
    size_t pos = text.find('{');
    while (pos != std::string::npos) {
        size_t next = pos + 1;
        for (const auto& pattern : patterns) {
            const std::string name(pattern.first);
            if (text.compare(pos, name.size(), name) == 0) {
                text.replace(pos, name.size(), pattern.second);
                next = pos + pattern.second.size();
                break;
            }
        }
        pos = text.find('{', next);
    }
}

void split(std::vector<std::string>& out, const std::string& text, const std::string& separator,
           bool skipEmpty) {
    if (separator.empty()) {
        if (!text.empty()) {
            out.push_back(text);
        }
        return;
    }
    size_t from = 0;
    for (size_t pos = text.find(separator); pos != std::string::npos;
         pos = text.find(separator, from)) {
        if (!(skipEmpty && pos == from)) {
            out.push_back(text.substr(from, pos - from));
        }
        from = pos + separator.size();
    }
    if (from < text.size()) {
        out.push_back(text.substr(from));
    }
}

}  // namespace utils
