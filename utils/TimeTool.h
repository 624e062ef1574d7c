// Conversions between seconds since 1970-01-01 00:00:00 UTC and calendar values.
//
// Two kinds of calendar time are used:
//  - local time: the process's time zone (TZ), through the C library;
//  - UTC+8: a fixed offset of 28800 seconds whatever the machine's zone. The
//    functions named d8_*, secondsToDateTime and everything built on it, the
//    text-to-seconds parsers and the log time stamp use this kind.
// Dates are carried as YYYYMMDD, times of day as HHMMSS, moments as YYYYMMDDHHMMSS.
#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace utils {

// ---- calendar values from seconds, local time ----
long long secondsToTime(long long seconds);  // YYYYMMDDHHMMSS
long long millisecondsToTime(long long ms);
void secondsToTime(long long seconds, int& date, int& time);
void millisecondsToTime(long long ms, int& date, int& time);
int secondsToDate(long long seconds);  // YYYYMMDD
int millisecondsToDate(long long ms);
int millisecondsToWeek(long long ms);  // 0 Sunday .. 6 Saturday
int timeToWeekDay(long long seconds);  // 1 Monday .. 7 Sunday

// ---- calendar values from seconds, UTC+8 ----
long long d8_getSecondFromZero(long long seconds);  // seconds since UTC+8 midnight
long long d8_getSecondFromTodayZero();
int d8_getHourNow();
int d8_secondToDate(const long long& seconds);
int d8_secondToTime(const long long& seconds);
void d8_secondToDateTime(const long long& seconds, int& date, int& time);
void secondsToDateTime(long long seconds, int& year, int& month, int& day, int& hour, int& minute,
                       int& second);

// ---- seconds from calendar values, UTC+8 (fields are not range-checked) ----
long long timeToSeconds(int year, int month, int day, int hour, int minute, int second);
long long timeToSeconds(int date, int time);
long long timeToSeconds(long long moment);
long long d8_datetimeToSecond(const int& date, const int& time);
long long timeToMilliseconds(int year, int month, int day, int hour, int minute, int second);
long long timeToMilliseconds(int date, int time);
long long timeToMilliseconds(long long moment);
// "2024-01-15 09:30:05" -> as 20240115093005; "" -> 0. Throws boost::bad_lexical_cast when
// the text without "-", " " and ":" is not a whole number.
long long timeToSeconds(std::string text);
long long timeToMilliseconds(std::string text);
// "20240115" -> midnight (UTC+8) at the start of that day; throws boost::bad_lexical_cast.
long long dateToSeconds(std::string text);
// "2024-01-15 09:30:05.250" -> milliseconds; never throws, unreadable text counts as 0.
long long timeToMillisecondsWithDot(std::string text);

// ---- texts ----
std::string getStrTimeByTime(int time);  // 93005 -> "09:30:05"
// Local time; `format` is a printf pattern taking year, month, day, hour, minute, second.
std::string getFullTextTimeByTime(double seconds, bool timeOnly, std::string format);
std::string getFormatedCurrentMilliseconds();  // "HH:MM:SS,mmm", UTC+8
std::string getFormatedCurrentDateTime();      // "YYYY-MM-DD HH:MM:SS", local
std::string getFormatedCurrentDate();          // "YYYYMMDD", local
bool isToday(const std::string& date);
std::string secondsToDateTimeStr(long long seconds);  // "YYYY-MM-DD HH:MM:SS", UTC+8
std::string millisecondsToDateTimeStr(long long ms);
std::string d8_secondToDateTimeString(const long long& seconds);
// Pattern letters: Y/y year, M month, D/d day, H/h hour, m minute, S/s second, Z/z
// milliseconds; a run of n equal letters zero-fills to n digits (the year always in full).
std::string millisecondsToFormatString(long long ms, const std::string& pattern);

// ---- weekdays and dates ----
int dateToWeekDay(int date);  // 1 Monday .. 7 Sunday
// Days from the earlier to the later date; -1 when either is not a valid YYYYMMDD date.
int getDaysBetweenTwoDates(int date1, int date2);

// ---- clocks and waiting ----
double floattime();  // wall clock, seconds since 1970 with microseconds
// Seconds since the first call of clock() in the process. Monotonic: differences of two
// calls are elapsed times even when the wall clock is set back or forward.
double clock();
double clockMSec();
double clockNanoSec();                             // CLOCK_REALTIME as nanoseconds
double getTime();                                  // UTC seconds since 1970, whole milliseconds
boost::posix_time::ptime fromNow(double seconds);  // UTC time point, microseconds
void sleep(double seconds);

// ---- market hours ----
bool isInCallAuction(const std::string& market, int time);
bool isInTradingTime(const std::string& market);
// The same decision for a given local time of day (HHMMSS) and weekday (0 Sunday .. 6 Saturday).
bool isInTradingTime(const std::string& market, int time, int weekDay);

}  // namespace utils
