#pragma once
// The CSV order log: one append-only text file for the whole process, in which every API
// object writes a line per order request and per pushed order detail and deal. Each line
// starts with the date and time of day of UTC+8 written together (2024010893015 for
// 2024-01-08 09:30:15), a comma and the milliseconds, then the caller's text unchanged.
//
// The file is "apiData_<local yyyymmdd of its opening>.csv" in "userdata/csv" beside the
// configuration directory of the first object that opened it; later objects write to the
// same file whatever their own directory or the date has become. Writes and the close take
// one process-wide lock, so lines of objects writing at the same time never interleave and
// a close never cuts a line.

#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "kvi/KvStructs.h"

namespace kvi {

class CsvOrderLog {
  public:
    // Wall-clock time in microseconds since 1970-01-01 00:00:00 UTC.
    typedef std::function<long long()> MicrosClock;

    // A log on the system clock; `clock` replaces it (tests fix the time with it).
    CsvOrderLog();
    explicit CsvOrderLog(MicrosClock clock);
    ~CsvOrderLog();
    CsvOrderLog(const CsvOrderLog&) = delete;
    CsvOrderLog& operator=(const CsvOrderLog&) = delete;

    // The process's log, shared by all API objects.
    static CsvOrderLog& instance();

    // Start-up: unless the log is open already, creates the directory for `configPath` with
    // all missing parents and opens the file of today's local date in it for appending.
    // Returns whether the log is open afterwards; a directory or file that cannot be made is
    // logged as an error and leaves the log closed (lines are then dropped).
    bool openIfClosed(const std::string& configPath);
    bool isOpen() const;
    // The file the log writes to; empty while closed.
    std::string path() const;
    // Shutdown: closes the file when open. A later openIfClosed opens the file again, under
    // the date of that moment.
    void close();

    // Appends one line: time stamp, then `text` as it stands (callers end it with a line
    // break), written in one piece and flushed. Dropped without a report while closed.
    void write(const std::string& text);

    // "<parent of configPath>/userdata/csv". A path with a trailing separator has itself as
    // parent; a path without any parent (a bare name, ".") gives "userdata/csv" relative
    // to the working directory.
    static std::string directoryFor(const std::string& configPath);
    // "apiData_<yyyymmdd>.csv" with the local date of `seconds`.
    static std::string fileNameFor(long long seconds);
    // The line prefix for a moment in microseconds since 1970: UTC+8 date and time of day
    // without separators or leading zeros of the time, ",", milliseconds.
    static std::string timeStamp(long long micros);

    // The text of the line of a pushed order detail and of a pushed deal (two blanks, the
    // callback name, labelled values separated by a comma and two blanks, a line break).
    static std::string orderDetailLine(const COrderDetail& detail);
    static std::string dealLine(const CDealDetail& deal);

  private:
    static long long systemMicros();

    MicrosClock m_clock;
    mutable std::mutex m_mutex;
    std::ofstream m_stream;
    std::string m_path;
};

}  // namespace kvi
