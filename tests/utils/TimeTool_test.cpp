#include "utils/TimeTool.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

namespace {

// Sets TZ for the scope and restores the previous value after.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const std::string& zone) {
        const char* old = getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld) {
            m_old = old;
        }
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadOld) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool m_hadOld = false;
    std::string m_old;
};

// The zone database name when the machine has it, else the same rule as a POSIX text.
std::string shanghai() {
    return access("/usr/share/zoneinfo/Asia/Shanghai", R_OK) == 0 ? "Asia/Shanghai" : "CST-8";
}
std::string newYork() {
    return access("/usr/share/zoneinfo/America/New_York", R_OK) == 0 ? "America/New_York"
                                                                     : "EST5EDT,M3.2.0,M11.1.0";
}

// True when the text has the shape: each 'd' a decimal digit, every other byte itself.
bool hasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

const long long k20240115_093005 = 1705282205;  // 2024-01-15 09:30:05 UTC+8

// ------------------------------------------------------------ UTC+8 from calendar

TEST(TimeToolTest, TimeToSecondsNumericForms) {
    struct Case {
        int y, mo, d, h, mi, s;
        long long expected;
    } cases[] = {
        {2024, 1, 15, 9, 30, 0, 1705282200}, {1970, 1, 1, 8, 0, 0, 0},
        {2024, 3, 1, 0, 0, 0, 1709222400},   {2024, 2, 29, 23, 59, 59, 1709222399},
        {2100, 1, 1, 8, 0, 0, 4102444800LL},  // beyond 2038
        {1969, 12, 31, 23, 59, 59, -28801},
    };
    for (const Case& c : cases) {
        const int date = c.y * 10000 + c.mo * 100 + c.d;
        const int time = c.h * 10000 + c.mi * 100 + c.s;
        const long long moment = static_cast<long long>(date) * 1000000 + time;
        EXPECT_EQ(utils::timeToSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected) << date;
        EXPECT_EQ(utils::timeToSeconds(date, time), c.expected) << date;
        EXPECT_EQ(utils::timeToSeconds(moment), c.expected) << moment;
        EXPECT_EQ(utils::d8_datetimeToSecond(date, time), c.expected) << date;
        EXPECT_EQ(utils::timeToMilliseconds(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected * 1000);
        EXPECT_EQ(utils::timeToMilliseconds(date, time), c.expected * 1000);
        EXPECT_EQ(utils::timeToMilliseconds(moment), c.expected * 1000);
    }
}

TEST(TimeToolTest, TimeToSecondsIgnoresTimeZone) {
    ScopedTimeZone tz(newYork());
    EXPECT_EQ(utils::timeToSeconds(2024, 1, 15, 9, 30, 0), 1705282200);
}

TEST(TimeToolTest, TimeToSecondsAbsurdFieldsGiveArithmeticResults) {
    // Only must not overflow into undefined behaviour (the sanitizer build checks that).
    utils::timeToSeconds(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    utils::timeToSeconds(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    utils::timeToSeconds(LLONG_MAX);
    utils::timeToSeconds(LLONG_MIN);
    utils::timeToMilliseconds(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    utils::timeToMilliseconds(LLONG_MAX);
    utils::timeToMillisecondsWithDot("9223372036854775807.999");
    utils::timeToMillisecondsWithDot("-9223372036854775808");
    EXPECT_EQ(utils::timeToSeconds(2024, 13, 1, 0, 0, 0),
              utils::timeToSeconds(2025, 1, 1, 0, 0, 0));
}

TEST(TimeToolTest, TextToSeconds) {
    struct Case {
        const char* text;
        long long expected;
    } cases[] = {
        {"2024-01-15 09:30:05", k20240115_093005},
        {"20240115093005", k20240115_093005},
        {"20240115 093005", k20240115_093005},
        {"+20240115093005", k20240115_093005},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::timeToSeconds(std::string(c.text)), c.expected) << c.text;
        EXPECT_EQ(utils::timeToMilliseconds(std::string(c.text)), c.expected * 1000) << c.text;
    }
    const char* bad[] = {"2024/01/15", "--", "20240115T093005", "2024-01-15 09:30:05.250",
                         "99999999999999999999"};
    for (const char* text : bad) {
        EXPECT_THROW(utils::timeToSeconds(std::string(text)), boost::bad_lexical_cast) << text;
    }
}

TEST(TimeToolTest, DateToSeconds) {
    EXPECT_EQ(utils::dateToSeconds("20240115"), 1705248000);
    EXPECT_EQ(utils::dateToSeconds("19700101"), -28800);
    EXPECT_THROW(utils::dateToSeconds(""), boost::bad_lexical_cast);
    EXPECT_THROW(utils::dateToSeconds("2024-01-15"), boost::bad_lexical_cast);
    utils::dateToSeconds("9223372036854775807");  // no overflow trap
}

TEST(TimeToolTest, TimeToMillisecondsWithDot) {
    const long long base = k20240115_093005 * 1000;
    struct Case {
        const char* text;
        long long expected;
    } cases[] = {
        {"2024-01-15 09:30:05.250", base + 250},  // exact, not 248
        {"2024-01-15 09:30:05.999", base + 999},  // stays in its second
        {"2024-01-15 09:30:05.001", base + 1},
        {"2024-01-15 09:30:05.5", base + 500},
        {"2024-01-15 09:30:05.1239", base + 123},
        {"2024-01-15 09:30:05", base},
        {"2024-01-15 09:30:05.", base},
        {"20240115093005.250", base + 250},
        {"2.0240115093005e13", base},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::timeToMillisecondsWithDot(c.text), c.expected) << c.text;
    }
    // Unreadable text counts as the number 0.
    const long long zero = 1000 * utils::timeToSeconds(0LL);
    const char* unreadable[] = {"",   "abc", "2024/01/15", ".",
                                "1e", "nan", "inf",        "99999999999999999999999999"};
    for (const char* text : unreadable) {
        EXPECT_EQ(utils::timeToMillisecondsWithDot(text), zero) << text;
    }
}

// ------------------------------------------------------------ UTC+8 from seconds

TEST(TimeToolTest, Utc8FromSecondsOnEveryZone) {
    for (const std::string& zone : {std::string("UTC"), shanghai(), newYork()}) {
        ScopedTimeZone tz(zone);
        EXPECT_EQ(utils::d8_secondToDate(0), 19700101) << zone;
        EXPECT_EQ(utils::d8_secondToTime(0), 80000) << zone;
        EXPECT_EQ(utils::d8_getSecondFromZero(57600), 0) << zone;
        EXPECT_EQ(utils::d8_getSecondFromZero(k20240115_093005), 34205) << zone;
        int date = 0, time = 0;
        utils::d8_secondToDateTime(k20240115_093005, date, time);
        EXPECT_EQ(date, 20240115);
        EXPECT_EQ(time, 93005);
        int y, mo, d, h, mi, s;
        utils::secondsToDateTime(k20240115_093005, y, mo, d, h, mi, s);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}),
                  (std::vector<int>{2024, 1, 15, 9, 30, 5}));
        EXPECT_EQ(utils::secondsToDateTimeStr(k20240115_093005), "2024-01-15 09:30:05");
        EXPECT_EQ(utils::millisecondsToDateTimeStr(k20240115_093005 * 1000 + 999),
                  "2024-01-15 09:30:05");
        EXPECT_EQ(utils::d8_secondToDateTimeString(k20240115_093005), "2024-01-15 09:30:05");
    }
}

TEST(TimeToolTest, Utc8TableOfMoments) {
    struct Case {
        long long seconds;
        int date;
        int time;
        const char* text;
    } cases[] = {
        {0, 19700101, 80000, "1970-01-01 08:00:00"},
        {57599, 19700101, 235959, "1970-01-01 23:59:59"},
        {57600, 19700102, 0, "1970-01-02 00:00:00"},
        {-28800, 19700101, 0, "1970-01-01 00:00:00"},
        {-28801, 19691231, 235959, "1969-12-31 23:59:59"},
        {2147483647, 20380119, 111407, "2038-01-19 11:14:07"},
        {2147483648LL, 20380119, 111408, "2038-01-19 11:14:08"},  // past 32 bits
        {4102444800LL, 21000101, 80000, "2100-01-01 08:00:00"},
        {253402271999LL, 99991231, 235959, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::d8_secondToDate(c.seconds), c.date) << c.seconds;
        EXPECT_EQ(utils::d8_secondToTime(c.seconds), c.time) << c.seconds;
        EXPECT_EQ(utils::secondsToDateTimeStr(c.seconds), c.text) << c.seconds;
    }
    const long long leapEnd = utils::timeToSeconds(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(utils::d8_secondToDate(leapEnd), 20240229);
    EXPECT_EQ(utils::d8_secondToDate(leapEnd + 1), 20240301);
    EXPECT_EQ(utils::d8_getSecondFromZero(-1), 28799);
    // Extreme inputs give some result, never a trap.
    utils::d8_secondToDate(LLONG_MAX);
    utils::d8_secondToDate(LLONG_MIN);
    utils::secondsToDateTimeStr(LLONG_MAX);
    utils::d8_getSecondFromZero(LLONG_MAX);
}

TEST(TimeToolTest, RoundTripUtc8) {
    for (long long s = -100000; s < 5000000000LL; s += 987654321) {
        int date = 0, time = 0;
        utils::d8_secondToDateTime(s, date, time);
        EXPECT_EQ(utils::timeToSeconds(date, time), s) << s;
    }
}

TEST(TimeToolTest, MillisecondsToFormatString) {
    const long long ms = 1705282205250;
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"YYYY-MM-DD HH:mm:ss.zzz", "2024-01-15 09:30:05.250"},
        {"yyyyMMdd", "20240115"},
        {"Y", "2024"},
        {"H", "9"},
        {"HHH", "009"},
        {"h:m:s", "9:30:5"},
        {"M/d", "1/15"},
        {"ZZZZ", "0250"},
        {"z", "250"},
        {"YYYY--MM", "2024-01"},  // other characters once per run
        {"[SS]", "[05]"},
        {"", ""},
        {"abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::millisecondsToFormatString(ms, c.pattern), c.expected) << c.pattern;
    }
    EXPECT_EQ(utils::millisecondsToFormatString(0, "YYYY-MM-DD HH:mm:ss.zzz"),
              "1970-01-01 08:00:00.000");
    std::string wide(1000, 'M');
    EXPECT_FALSE(utils::millisecondsToFormatString(ms, wide).empty());
}

// ------------------------------------------------------------ local time

TEST(TimeToolTest, LocalTimeFollowsTimeZone) {
    struct Case {
        std::string zone;
        long long moment;  // of k20240115_093005
        int weekFromMs;    // 0 Sunday
    } cases[] = {
        {"UTC", 20240115013005LL, 1},
        {shanghai(), 20240115093005LL, 1},
        {newYork(), 20240114203005LL, 0},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        EXPECT_EQ(utils::secondsToTime(k20240115_093005), c.moment) << c.zone;
        EXPECT_EQ(utils::millisecondsToTime(k20240115_093005 * 1000 + 999), c.moment) << c.zone;
        int date = 0, time = 0;
        utils::secondsToTime(k20240115_093005, date, time);
        EXPECT_EQ(date, c.moment / 1000000) << c.zone;
        EXPECT_EQ(time, c.moment % 1000000) << c.zone;
        utils::millisecondsToTime(k20240115_093005 * 1000, date, time);
        EXPECT_EQ(date, c.moment / 1000000) << c.zone;
        EXPECT_EQ(utils::secondsToDate(k20240115_093005), c.moment / 1000000) << c.zone;
        EXPECT_EQ(utils::millisecondsToDate(k20240115_093005 * 1000), c.moment / 1000000);
        EXPECT_EQ(utils::millisecondsToWeek(k20240115_093005 * 1000), c.weekFromMs) << c.zone;
        EXPECT_EQ(utils::timeToWeekDay(k20240115_093005), c.weekFromMs == 0 ? 7 : c.weekFromMs);
    }
}

TEST(TimeToolTest, LocalTimeBeyond2038AndBefore1970) {
    ScopedTimeZone tz("UTC");
    EXPECT_EQ(utils::secondsToTime(4102444800LL), 21000101000000LL);
    EXPECT_EQ(utils::secondsToTime(-1), 19691231235959LL);
    utils::secondsToTime(LLONG_MAX);  // the C library refuses: some value, no trap
}

TEST(TimeToolTest, FullTextTimeByTime) {
    ScopedTimeZone tz(shanghai());
    EXPECT_EQ(utils::getFullTextTimeByTime(k20240115_093005 + 0.9, true, ""), "09:30:05");
    EXPECT_EQ(
        utils::getFullTextTimeByTime(k20240115_093005, false, "%04d-%02d-%02d %02d:%02d:%02d"),
        "2024-01-15 09:30:05");
    // Longer than 29 characters is written in full.
    EXPECT_EQ(utils::getFullTextTimeByTime(k20240115_093005, false,
                                           "year %d month %d day %d hour %d minute %d second %d"),
              "year 2024 month 1 day 15 hour 9 minute 30 second 5");
    EXPECT_EQ(utils::getFullTextTimeByTime(4102444800.0, false, "%d%02d%02d"), "21000101");
    utils::getFullTextTimeByTime(NAN, true, "");
    utils::getFullTextTimeByTime(1e300, false, "%d");
}

TEST(TimeToolTest, StrTimeByTime) {
    struct Case {
        int time;
        const char* expected;
    } cases[] = {
        {93005, "09:30:05"},          {0, "00:00:00"},  {235959, "23:59:59"}, {5, "00:00:05"},
        {2147483647, "214748:36:47"}, {-1, "00:00:-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::getStrTimeByTime(c.time), c.expected) << c.time;
    }
}

TEST(TimeToolTest, CurrentTimeTexts) {
    ScopedTimeZone tz(shanghai());
    const std::string ms = utils::getFormatedCurrentMilliseconds();
    EXPECT_TRUE(hasShape(ms, "dd:dd:dd,ddd")) << ms;
    const int hourBefore = utils::d8_getHourNow();
    const int hour = std::stoi(utils::getFormatedCurrentMilliseconds().substr(0, 2));
    const int hourAfter = utils::d8_getHourNow();
    EXPECT_TRUE(hour == hourBefore || hour == hourAfter);

    const std::string dt = utils::getFormatedCurrentDateTime();
    EXPECT_TRUE(hasShape(dt, "dddd-dd-dd dd:dd:dd")) << dt;
    const std::string before = utils::getFormatedCurrentDate();
    const bool today = utils::isToday(before);
    const std::string after = utils::getFormatedCurrentDate();
    EXPECT_TRUE(today || before != after);
    EXPECT_TRUE(hasShape(before, "dddddddd")) << before;
    EXPECT_EQ(std::to_string(utils::secondsToDate(time(nullptr))).size(), 8u);
    EXPECT_FALSE(utils::isToday("19700101"));
    EXPECT_FALSE(utils::isToday(""));
    EXPECT_LT(utils::d8_getSecondFromTodayZero(), 86400);
    EXPECT_GE(utils::d8_getSecondFromTodayZero(), 0);
}

// ------------------------------------------------------------ weekdays and dates

TEST(TimeToolTest, DateToWeekDay) {
    struct Case {
        int date;
        int expected;
    } cases[] = {
        {20240101, 1}, {20240107, 7}, {20240229, 4}, {20000101, 6},
        {19700101, 4}, {20240301, 5}, {21000101, 5}, {20231231, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::dateToWeekDay(c.date), c.expected) << c.date;
    }
}

TEST(TimeToolTest, DaysBetweenTwoDates) {
    struct Case {
        int a, b, expected;
    } cases[] = {
        {20240301, 20240201, 29}, {20240201, 20240301, 29}, {20230301, 20230201, 28},
        {20240115, 20240115, 0},  {20241301, 20240101, -1}, {20240230, 20240101, -1},
        {20240101, 20241301, -1}, {0, 20240101, -1},        {-20240101, 20240101, -1},
        {14000101, 14000102, 1},  {13991231, 14000101, -1}, {99991231, 99991230, 1},
        {20231231, 20240101, 1},  {20240100, 20240101, -1}, {202401, 20240101, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::getDaysBetweenTwoDates(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

// ------------------------------------------------------------ clocks and waiting

TEST(TimeToolTest, ClocksAdvance) {
    const double c1 = utils::clock();
    const double m1 = utils::clockMSec();
    const double c2 = utils::clock();
    EXPECT_GE(c1, 0.0);
    EXPECT_LE(c1, c2);
    EXPECT_LE(c1 * 1000, m1);
    EXPECT_LE(m1, c2 * 1000 + 1e-6);

    const double wall = utils::floattime();
    EXPECT_NEAR(wall, static_cast<double>(time(nullptr)), 2.0);
    EXPECT_NEAR(utils::clockNanoSec() / 1e9, wall, 2.0);
    const double t = utils::getTime();
    EXPECT_NEAR(t, wall, 2.0);
    const double millis = t * 1000;
    EXPECT_NEAR(millis, std::round(millis), 1e-3);  // whole milliseconds
}

TEST(TimeToolTest, FromNow) {
    using namespace boost::posix_time;
    const ptime now = microsec_clock::universal_time();
    EXPECT_NEAR((utils::fromNow(1.5) - now).total_milliseconds(), 1500, 200);
    EXPECT_NEAR((utils::fromNow(-2.25) - now).total_milliseconds(), -2250, 200);
    EXPECT_NEAR((utils::fromNow(0) - now).total_milliseconds(), 0, 200);
    EXPECT_NEAR((utils::fromNow(NAN) - now).total_milliseconds(), 0, 200);
    EXPECT_NO_THROW(utils::fromNow(1e300));
    EXPECT_NO_THROW(utils::fromNow(-1e300));
    EXPECT_GT(utils::fromNow(4e9), now + hours(24 * 365 * 100));  // past 2038
}

TEST(TimeToolTest, SleepHonoursFractions) {
    auto start = std::chrono::steady_clock::now();
    utils::sleep(0.02);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count(), 19900);

    start = std::chrono::steady_clock::now();
    utils::sleep(-1);
    utils::sleep(0);
    utils::sleep(NAN);
    elapsed = std::chrono::steady_clock::now() - start;
    // No wait at all: a bound far above what a loaded machine adds, far below a second.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 900);
}

// ------------------------------------------------------------ market hours

TEST(TimeToolTest, CallAuction) {
    struct Case {
        const char* market;
        int time;
        bool expected;
    } cases[] = {
        {"SZ", 145700, true},  {"SH", 145700, false}, {"SH", 92499, true},   {"SH", 91500, true},
        {"SH", 91459, false},  {"SH", 92500, false},  {"IF", 92000, false},  {"SZ", 150000, true},
        {"SZ", 150001, false}, {"BJ", 92000, true},   {"BJ", 145800, false}, {"sz", 92000, false},
        {"", 92000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::isInCallAuction(c.market, c.time), c.expected)
            << c.market << " " << c.time;
    }
}

TEST(TimeToolTest, TradingTimeTable) {
    enum { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
    struct Case {
        const char* market;
        int time;
        int weekDay;
        bool expected;
    } cases[] = {
        {"SHFE", 10000, Sat, true},     {"SHFE", 93000, Sat, false},
        {"SHFE", 10000, Mon, false},    {"SHFE", 90000, Mon, false},
        {"SHFE", 90001, Mon, true},     {"SHFE", 101500, Tue, false},
        {"SHFE", 235959, Fri, true},    {"SF", 22999, Tue, true},
        {"SF", 23000, Tue, false},      {"INE", 213000, Wed, true},
        {"INE", 10000, Sun, false},     {"DCE", 232999, Fri, true},
        {"DCE", 233000, Fri, false},    {"DF", 10000, Sat, false},
        {"CZCE", 140000, Thu, true},    {"ZF", 150000, Thu, false},
        {"IF", 92500, Mon, false},      {"IF", 92501, Mon, true},
        {"CFFEX", 145959, Fri, true},   {"CFFEX", 150000, Fri, false},
        {"HGT", 161099, Tue, true},     {"HGT", 161100, Tue, false},
        {"SGT", 120000, Tue, false},    {"SZSEHKEX", 95000, Wed, true},
        {"SSEHKEX", 95000, Sat, false}, {"SH", 92500, Wed, false},
        {"SH", 92000, Wed, true},       {"SZ", 150000, Wed, true},
        {"SZ", 160000, Wed, false},     {"SH", 100000, Sun, false},
        {"SGE", 20000, Sat, true},      {"SHGE", 195001, Tue, true},
        {"SHGE", 195000, Tue, false},   {"SGE", 10000, Mon, false},
        {"XX", 91501, Mon, true},       {"XX", 150000, Mon, false},
        {"", 100000, Thu, true},        {"SZSE", 91500, Thu, false},
        {"BJ", 145000, Fri, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::isInTradingTime(c.market, c.time, c.weekDay), c.expected)
            << c.market << " " << c.time << " day " << c.weekDay;
    }
}

TEST(TimeToolTest, TradingTimeUsesLocalClock) {
    for (const std::string& zone : {std::string("UTC"), shanghai()}) {
        ScopedTimeZone tz(zone);
        for (const char* market : {"SH", "SHFE", "SGE", "IF"}) {
            time_t t0 = time(nullptr);
            struct tm a;
            localtime_r(&t0, &a);
            const bool now = utils::isInTradingTime(market);
            time_t t1 = time(nullptr);
            struct tm b;
            localtime_r(&t1, &b);
            const bool x = utils::isInTradingTime(
                market, a.tm_hour * 10000 + a.tm_min * 100 + a.tm_sec, a.tm_wday);
            const bool y = utils::isInTradingTime(
                market, b.tm_hour * 10000 + b.tm_min * 100 + b.tm_sec, b.tm_wday);
            EXPECT_TRUE(now == x || now == y) << zone << " " << market;
        }
    }
}

}  // namespace
