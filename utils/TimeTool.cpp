#include "utils/TimeTool.h"

#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/lexical_cast.hpp>

#include "utils/StockType.h"

namespace utils {

namespace {

const long long kUtc8Offset = 28800;
const long long kSecondsPerDay = 86400;

// Broken-down calendar fields; the year is wide so that no seconds value overflows it.
struct Fields {
    long long year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekDay = 0;  // 0 Sunday .. 6 Saturday
};

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

long long addClamped(long long a, long long b) {
    long long r = 0;
    if (__builtin_add_overflow(a, b, &r)) {
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    }
    return r;
}

// Proleptic Gregorian calendar from days since 1970-01-01; valid for every input the
// seconds range can produce, and independent of the time-zone database.
Fields utcFields(long long seconds) {
    Fields f;
    long long days = floorDiv(seconds, kSecondsPerDay);
    long long rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
    }
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest % 3600 / 60);
    f.second = static_cast<int>(rest % 60);
    long long wd = (days + 4) % 7;  // 1970-01-01 was a Thursday
    f.weekDay = static_cast<int>(wd < 0 ? wd + 7 : wd);

    long long z = days + 719468;
    long long era = floorDiv(z, 146097);
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f.year = yoe + era * 400 + (f.month <= 2 ? 1 : 0);
    return f;
}

Fields utc8Fields(long long seconds) {
    return utcFields(addClamped(seconds, kUtc8Offset));
}

// Local calendar fields through the reentrant C conversion; all zero when the C library
// cannot represent the moment.
Fields localFields(long long seconds) {
    Fields f;
    time_t t = static_cast<time_t>(seconds);
    struct tm tmv;
    std::memset(&tmv, 0, sizeof(tmv));
    if (localtime_r(&t, &tmv) == nullptr) {
        return f;
    }
    f.year = static_cast<long long>(tmv.tm_year) + 1900;
    f.month = tmv.tm_mon + 1;
    f.day = tmv.tm_mday;
    f.hour = tmv.tm_hour;
    f.minute = tmv.tm_min;
    f.second = tmv.tm_sec;
    f.weekDay = tmv.tm_wday;
    return f;
}

int dateOf(const Fields& f) {
    return static_cast<int>(f.year * 10000 + f.month * 100 + f.day);
}
int timeOf(const Fields& f) {
    return f.hour * 10000 + f.minute * 100 + f.second;
}

// printf into a string of whatever length the result needs.
std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char* fmt, ...) {
    char small[64];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof(small), fmt, ap);
    va_end(ap);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof(small)) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(&out[0], out.size(), fmt, ap);
    va_end(ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

void currentTimeval(long long& sec, long long& usec) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    sec = tv.tv_sec;
    usec = tv.tv_usec;
}

long long nowSeconds() {
    long long s = 0, u = 0;
    currentTimeval(s, u);
    return s;
}

std::string removeDateSeparators(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '-' && c != ' ' && c != ':') {
            out.push_back(c);
        }
    }
    return out;
}

// Seconds to milliseconds; absurd inputs wrap instead of overflowing.
long long times1000(long long seconds) {
    return static_cast<long long>(static_cast<unsigned long long>(seconds) * 1000ULL);
}

// Double to whole seconds without undefined behaviour for NaN or huge values.
long long truncToLongLong(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 9.2e18) {
        return LLONG_MAX;
    }
    if (v <= -9.2e18) {
        return LLONG_MIN;
    }
    return static_cast<long long>(v);
}

}  // namespace

// ---------------------------------------------------------------- local time

long long secondsToTime(long long seconds) {
    Fields f = localFields(seconds);
    return static_cast<long long>(dateOf(f)) * 1000000 + timeOf(f);
}

long long millisecondsToTime(long long ms) {
    return secondsToTime(ms / 1000);
}

void secondsToTime(long long seconds, int& date, int& time) {
    Fields f = localFields(seconds);
    date = dateOf(f);
    time = timeOf(f);
}

void millisecondsToTime(long long ms, int& date, int& time) {
    secondsToTime(ms / 1000, date, time);
}

int secondsToDate(long long seconds) {
    return dateOf(localFields(seconds));
}

int millisecondsToDate(long long ms) {
    return secondsToDate(ms / 1000);
}

int millisecondsToWeek(long long ms) {
    return localFields(ms / 1000).weekDay;
}

int timeToWeekDay(long long seconds) {
    return dateToWeekDay(secondsToDate(seconds));
}

// ---------------------------------------------------------------- UTC+8

long long d8_getSecondFromZero(long long seconds) {
    long long r = addClamped(seconds, kUtc8Offset) % kSecondsPerDay;
    return r < 0 ? r + kSecondsPerDay : r;
}

long long d8_getSecondFromTodayZero() {
    return d8_getSecondFromZero(nowSeconds());
}

int d8_getHourNow() {
    return utc8Fields(nowSeconds()).hour;
}

int d8_secondToDate(const long long& seconds) {
    return dateOf(utc8Fields(seconds));
}

int d8_secondToTime(const long long& seconds) {
    return timeOf(utc8Fields(seconds));
}

void d8_secondToDateTime(const long long& seconds, int& date, int& time) {
    Fields f = utc8Fields(seconds);
    date = dateOf(f);
    time = timeOf(f);
}

void secondsToDateTime(long long seconds, int& year, int& month, int& day, int& hour, int& minute,
                       int& second) {
    int date = 0, time = 0;
    d8_secondToDateTime(seconds, date, time);
    year = date / 10000;
    month = date % 10000 / 100;
    day = date % 100;
    hour = time / 10000;
    minute = time % 10000 / 100;
    second = time % 100;
}

// ---------------------------------------------------------------- seconds from calendar

long long timeToSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Gauss-style day count (as the kernel's mktime), shifted to UTC+8. Carried in 64 bits so
    // that absurd fields give an arithmetic result instead of an overflow.
    long long y = year;
    long long m = static_cast<long long>(month) - 2;
    if (m <= 0) {
        m += 12;
        y -= 1;
    }
    long long days = y / 4 - y / 100 + y / 400 + 367 * m / 12 + day + 365 * y - 719499;
    long long hours = 24 * days + hour - 8;
    return (60 * hours + minute) * 60 + second;
}

long long timeToSeconds(int date, int time) {
    return timeToSeconds(date / 10000, date % 10000 / 100, date % 100, time / 10000,
                         time % 10000 / 100, time % 100);
}

long long timeToSeconds(long long moment) {
    return timeToSeconds(static_cast<int>(moment / 1000000), static_cast<int>(moment % 1000000));
}

long long d8_datetimeToSecond(const int& date, const int& time) {
    return timeToSeconds(date, time);
}

long long timeToMilliseconds(int year, int month, int day, int hour, int minute, int second) {
    return times1000(timeToSeconds(year, month, day, hour, minute, second));
}

long long timeToMilliseconds(int date, int time) {
    return times1000(timeToSeconds(date, time));
}

long long timeToMilliseconds(long long moment) {
    return times1000(timeToSeconds(moment));
}

long long timeToSeconds(std::string text) {
    if (text.empty()) {
        return 0;
    }
    return timeToSeconds(boost::lexical_cast<long long>(removeDateSeparators(text)));
}

long long timeToMilliseconds(std::string text) {
    return times1000(timeToSeconds(std::string(text)));
}

long long dateToSeconds(std::string text) {
    long long date = boost::lexical_cast<long long>(text);
    // Wrapping multiplication: a number far outside a date still gives an arithmetic result.
    unsigned long long moment = static_cast<unsigned long long>(date) * 1000000ULL;
    return timeToSeconds(static_cast<long long>(moment));
}

long long timeToMillisecondsWithDot(std::string text) {
    const std::string s = removeDateSeparators(text);
    // Plain decimal text: whole part and fraction read separately, so "05.250" is exactly
    // 250 milliseconds rather than what a double happens to hold.
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    size_t intBegin = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
    }
    size_t intEnd = i;
    size_t fracBegin = i, fracEnd = i;
    if (i < s.size() && s[i] == '.') {
        fracBegin = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
        }
        fracEnd = i;
    }
    bool anyDigit = intEnd > intBegin || fracEnd > fracBegin;
    if (i == s.size() && anyDigit) {
        long long whole = 0;
        if (intEnd > intBegin) {
            try {
                whole = boost::lexical_cast<long long>(s.substr(intBegin, intEnd - intBegin));
            } catch (const boost::bad_lexical_cast&) {
                return times1000(timeToSeconds(0LL));  // beyond 64 bits: unreadable
            }
        }
        int ms = 0;
        for (size_t k = 0; k < 3; ++k) {
            ms *= 10;
            if (fracBegin + k < fracEnd) {
                ms += s[fracBegin + k] - '0';
            }
        }
        if (negative) {
            whole = -whole;
            ms = -ms;
        }
        return times1000(timeToSeconds(whole)) + ms;
    }
    // Other number forms (exponents and the like) go through a double.
    double x = 0;
    if (!s.empty()) {
        char* end = nullptr;
        x = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size() || !std::isfinite(x) || std::fabs(x) > 9.2e15) {
            x = 0;
        }
    }
    long long whole = static_cast<long long>(x);
    long long ms = static_cast<long long>(1000 * x) % 1000;
    return times1000(timeToSeconds(whole)) + ms;
}

// ---------------------------------------------------------------- texts

std::string getStrTimeByTime(int time) {
    return formatText("%02d:%02d:%02d", time / 10000, time % 10000 / 100, time % 100);
}

std::string getFullTextTimeByTime(double seconds, bool timeOnly, std::string format) {
    long long moment = secondsToTime(truncToLongLong(seconds));
    int date = static_cast<int>(moment / 1000000);
    int time = static_cast<int>(moment % 1000000);
    int hour = time / 10000, minute = time % 10000 / 100, second = time % 100;
    if (timeOnly) {
        return formatText("%02d:%02d:%02d", hour, minute, second);
    }
    int year = date / 10000, month = date % 10000 / 100, day = date % 100;
    // The pattern comes from the calling code, never from outside input.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int n = std::snprintf(nullptr, 0, format.c_str(), year, month, day, hour, minute, second);
    if (n < 0) {
        return std::string();
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format.c_str(), year, month, day, hour, minute, second);
#pragma GCC diagnostic pop
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string getFormatedCurrentMilliseconds() {
    long long s = 0, u = 0;
    currentTimeval(s, u);
    Fields f = utc8Fields(s);
    char buf[32];
    int n = std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d,%03d", f.hour, f.minute, f.second,
                          static_cast<int>(u / 1000));
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

namespace {
Fields currentLocalFields() {
    time_t t = ::time(nullptr);
    struct tm tmv;
    if (localtime_r(&t, &tmv) == nullptr) {
        throw std::runtime_error("could not convert calendar time to local time");
    }
    Fields f;
    f.year = static_cast<long long>(tmv.tm_year) + 1900;
    f.month = tmv.tm_mon + 1;
    f.day = tmv.tm_mday;
    f.hour = tmv.tm_hour;
    f.minute = tmv.tm_min;
    f.second = tmv.tm_sec;
    f.weekDay = tmv.tm_wday;
    return f;
}
}  // namespace

std::string getFormatedCurrentDateTime() {
    Fields f = currentLocalFields();
    return formatText("%04lld-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                      f.second);
}

std::string getFormatedCurrentDate() {
    Fields f = currentLocalFields();
    return formatText("%04lld%02d%02d", f.year, f.month, f.day);
}

bool isToday(const std::string& date) {
    return date == getFormatedCurrentDate();
}

std::string secondsToDateTimeStr(long long seconds) {
    int year, month, day, hour, minute, second;
    secondsToDateTime(seconds, year, month, day, hour, minute, second);
    return formatText("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

std::string millisecondsToDateTimeStr(long long ms) {
    return secondsToDateTimeStr(ms / 1000);
}

std::string d8_secondToDateTimeString(const long long& seconds) {
    int year, month, day, hour, minute, second;
    secondsToDateTime(seconds, year, month, day, hour, minute, second);
    return formatText("%02d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

std::string millisecondsToFormatString(long long ms, const std::string& pattern) {
    int year, month, day, hour, minute, second;
    secondsToDateTime(ms / 1000, year, month, day, hour, minute, second);
    const int millis = static_cast<int>(ms % 1000);
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        size_t w = 1;
        while (i + w < pattern.size() && pattern[i + w] == c) {
            ++w;
        }
        // Runs wider than any sensible field are capped so the width fits printf's int.
        const int width = w > 64 ? 64 : static_cast<int>(w);
        int value = 0;
        bool numeric = true;
        switch (c) {
            case 'Y':
            case 'y':
                out += formatText("%d", year);
                numeric = false;
                break;
            case 'M':
                value = month;
                break;
            case 'D':
            case 'd':
                value = day;
                break;
            case 'H':
            case 'h':
                value = hour;
                break;
            case 'm':
                value = minute;
                break;
            case 'S':
            case 's':
                value = second;
                break;
            case 'Z':
            case 'z':
                value = millis;
                break;
            default:
                out.push_back(c);
                numeric = false;
                break;
        }
        if (numeric) {
            out += formatText("%0*d", width, value);
        }
        i += w;
    }
    return out;
}

// ---------------------------------------------------------------- weekdays and dates

int dateToWeekDay(int date) {
    long long y = date / 10000;
    long long m = date % 10000 / 100;
    long long d = date % 100;
    if (m == 1 || m == 2) {
        m += 12;
        y -= 1;
    }
    long long w = (d + 2 * m + (3 * m + 3) / 5 + y + y / 4 - y / 100 + y / 400 + 1) % 7;
    return w == 0 ? 7 : static_cast<int>(w);
}

int getDaysBetweenTwoDates(int date1, int date2) {
    try {
        int lo = date1 < date2 ? date1 : date2;
        int hi = date1 < date2 ? date2 : date1;
        boost::gregorian::date a = boost::gregorian::from_undelimited_string(std::to_string(lo));
        boost::gregorian::date b = boost::gregorian::from_undelimited_string(std::to_string(hi));
        if (a.is_special() || b.is_special()) {
            return -1;
        }
        return static_cast<int>((b - a).days());
    } catch (...) {
        return -1;
    }
}

// ---------------------------------------------------------------- clocks and waiting

double floattime() {
    long long s = 0, u = 0;
    currentTimeval(s, u);
    return static_cast<double>(s) + static_cast<double>(u) * 0.000001;
}

double clock() {
    // Steady clock: the users take differences of two readings as elapsed times, which a
    // wall clock set back or forward would falsify.
    static const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    return static_cast<double>(us) * 0.000001;
}

double clockMSec() {
    return clock() * 1000;
}

double clockNanoSec() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) * 1000000000.0 + static_cast<double>(ts.tv_nsec);
}

double getTime() {
    long long s = 0, u = 0;
    currentTimeval(s, u);
    return static_cast<double>(s * 1000 + u / 1000) / 1000.0;
}

boost::posix_time::ptime fromNow(double seconds) {
    // Bounded so that the result stays inside the calendar library's years.
    const double kLimit = 1e10;
    if (std::isnan(seconds)) {
        seconds = 0;
    } else if (seconds > kLimit) {
        seconds = kLimit;
    } else if (seconds < -kLimit) {
        seconds = -kLimit;
    }
    long long s = 0, u = 0;
    currentTimeval(s, u);
    double intPart = std::trunc(seconds);
    long long whole = static_cast<long long>(intPart) + s;
    long long fracNs = static_cast<long long>((seconds - intPart) * 1e9);
    long long fracUs = (fracNs + 1000 * u + 500) / 1000;
    static const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return epoch + boost::posix_time::seconds(static_cast<long>(whole)) +
           boost::posix_time::microseconds(fracUs);
}

void sleep(double seconds) {
    if (!(seconds > 0)) {
        return;
    }
    const boost::posix_time::ptime until = fromNow(seconds);
    for (;;) {
        boost::posix_time::ptime now = boost::posix_time::microsec_clock::universal_time();
        if (now >= until) {
            return;
        }
        long long left = (until - now).total_microseconds();
        std::this_thread::sleep_for(std::chrono::microseconds(left));
    }
}

// ---------------------------------------------------------------- market hours

bool isInCallAuction(const std::string& market, int time) {
    if (!isStockMarket(market)) {
        return false;
    }
    if (time >= 91500 && time <= 92499) {
        return true;
    }
    return market == "SZ" && time >= 145700 && time <= 150000;
}

namespace {

struct Window {
    int from;
    int to;
};

template <size_t N>
bool inWindows(int t, const Window (&windows)[N]) {
    for (const Window& w : windows) {
        if (t >= w.from && t <= w.to) {
            return true;
        }
    }
    return false;
}

bool mondayToFriday(int weekDay) {
    return weekDay >= 1 && weekDay <= 5;
}
bool tuesdayToSaturday(int weekDay) {
    return weekDay >= 2 && weekDay <= 6;
}

const Window kNight[] = {{1, 22999}};

}  // namespace

bool isInTradingTime(const std::string& market, int t, int weekDay) {
    if (isShanghaiFuture(market) || isIntlEnergyFuture(market)) {
        static const Window day[] = {
            {90001, 101499}, {103001, 112999}, {133001, 149999}, {210001, 239999}};
        return (mondayToFriday(weekDay) && inWindows(t, day)) ||
               (tuesdayToSaturday(weekDay) && inWindows(t, kNight));
    }
    if (isDalianFuture(market) || isZhengzhouFuture(market)) {
        static const Window day[] = {
            {90001, 101499}, {103001, 112999}, {133001, 149999}, {210001, 232999}};
        return mondayToFriday(weekDay) && inWindows(t, day);
    }
    if (isZhongjinFuture(market)) {
        static const Window day[] = {{92501, 112999}, {130001, 149999}};
        return mondayToFriday(weekDay) && inWindows(t, day);
    }
    if (isHGTMarket(market) || isSGTMarket(market)) {
        static const Window day[] = {{90001, 119999}, {130001, 161099}};
        return mondayToFriday(weekDay) && inWindows(t, day);
    }
    if (isShanghaiMarket(market) || isShenzhenMarket(market)) {
        static const Window day[] = {{91501, 92499}, {93001, 112999}, {130001, 159999}};
        return mondayToFriday(weekDay) && inWindows(t, day);
    }
    if (isGoldMarket(market)) {
        static const Window day[] = {{90001, 112999}, {133001, 153999}, {195001, 239999}};
        return (mondayToFriday(weekDay) && inWindows(t, day)) ||
               (tuesdayToSaturday(weekDay) && inWindows(t, kNight));
    }
    static const Window day[] = {{91501, 112999}, {130001, 149999}};
    return mondayToFriday(weekDay) && inWindows(t, day);
}

bool isInTradingTime(const std::string& market) {
    Fields f = localFields(nowSeconds());
    return isInTradingTime(market, timeOf(f), f.weekDay);
}

}  // namespace utils
