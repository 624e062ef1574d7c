// Free text functions shared by the whole library: case, replacement, trimming,
// escaping, decimal digits, server addresses, stock keys, date placeholders and
// splitting. Texts are byte strings; nothing here knows about encodings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace utils {

using IpPort = std::pair<std::string, unsigned short>;
using IpPortList = std::vector<IpPort>;

// ---- case, replacement, trimming and escaping ----

// Every byte passed through `function` (sign-extended, as a char converts to int).
std::string transformString(const std::string& text, int (*function)(int));
std::string toUpper(const std::string& text);
std::string toLower(const std::string& text);

// Replaces every occurrence left to right; a replacement is never searched again.
// An empty find text leaves the text alone.
void string_replace(std::string& text, const std::string& find, const std::string& replacement);
void string_replace(std::string& text, char find, const std::string& replacement);

// Puts a backslash before every '"' and '\'. The single quotation mark is NOT
// escaped: the result is not safe to paste into SQL.
std::string fixSqlString(const std::string& text);
// Up to the first zero byte; a backslash before each of , : ; @ \ |
std::string escapeString(const std::string& text);
// One leading and then one trailing '"' removed.
std::string trimQuotation(const std::string& text);
// Leading and trailing spaces (0x20 only) removed.
std::string trimWhiteSpaces(const std::string& text);
// Up to the first zero byte; spaces trimmed and inner runs of spaces reduced to one.
std::string trimmedSpace(const std::string& text);
// The text when it fits in n bytes; else its last n bytes when longer than 2n,
// else its first n bytes. A negative n throws std::out_of_range.
std::string fixedString(const int& n, const std::string& text);
// Quotes the bare keys of an object text whose keys follow a space and precede a colon.
void bsonAddQuota(std::string& text);
// Every occurrence of c replaced by its code in upper-case hexadecimal ('|' gives "7C").
std::string convKeyword(const std::string& text, char c);

// ---- decimal digits ----

bool is_digit_string(const std::string& text);
void del_but_number(std::string& text);
// The decimal number in the text decreased by one ("100" gives "099"); empty on underflow.
std::string getStringDefOne(std::string text);

// ---- server addresses ----

// Splits 'host:port' at its last colon; '[v6]:port' and '[v6]' lose the brackets.
// The port is the decimal text after the colon when it is 1 to 65535, else 0.
// A text without a colon gives "0.0.0.0" and 0. A null pointer counts as an empty text.
void getIpPort(const std::string& address, std::string& host, unsigned short& port);
void getIpPort(const char* address, std::string& host, unsigned short& port);
// "[ip]:port" for an IPv6 address, else "ip:port".
std::string getAddrFromIpPort(const std::string& ip, const std::string& port);
// Appends one entry per piece between ';' and ','. A run of separators counts as
// one; a leading or trailing separator, or an empty text, gives one empty piece,
// which becomes ("0.0.0.0", 0). The list is not cleared first.
void getIpPortList(const std::string& text, IpPortList& list);
void getIpPortList(const char* text, IpPortList& list);
// As above, then (host, port) when host is not empty and port is 1 to 65535.
void getIpPortList(const std::string& text, IpPortList& list, const std::string& host, int port);
// Mode 0 a random entry (rand(), not seeded here), mode 2 the last, else the first.
void getIpPortFromServerList(const std::string& text, int mode, std::string& host, int& port);
// Seeds rand() with the time and picks a random entry; the defaults only for an empty list.
void getIpPortFromServerList(const std::string& text, std::string& host, int& port,
                             const std::string& defaultHost, int defaultPort);
bool isIpAddressV4(const std::string& text);
bool isIpAddressV6(const std::string& text);
bool isIpAddress(const std::string& text);

// ---- stock keys ----

// The code alone for the code-only (futures, options, bank ...) markets, else market + code.
std::string kvStockKey(const std::string& market, const std::string& code);
// CRC-64 of kvStockKey(market, code), without building that text.
std::uint64_t getStockKey(const std::string& market, const std::string& code);
// Splits at the first known market prefix; without one, code is the key and market stays.
void splitKvStockKey(const std::string& key, std::string& market, std::string& code);

// ---- dates and splitting ----

// Replaces {YYYYMMDD} {YYYYMM} {MMDD} {YYYY} {MM} {DD} with parts of `date`
// (eight digits) or, for any other date text, of today's local date.
void string_replace_date_pattern(std::string& text, const std::string& date);
// Appends the pieces between separators; a trailing piece only when not empty.
// out is not cleared first. An empty separator appends the whole text (when not empty).
void split(std::vector<std::string>& out, const std::string& text, const std::string& separator,
           bool skipEmpty);

// ---- encoding ----

// GBK to UTF-8; on any failure a copy of the input.
std::string gbk2utf8(const std::string& text);

}  // namespace utils
