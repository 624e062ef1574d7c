// Logging for the whole library: a thin layer over log4cxx.
//
// Every log statement tests the master switch and the logger's level before it
// formats anything, so a disabled statement costs a flag read and a comparison.
// Log statements use positional placeholders ("{0}", "{1}"):
//
//     QZ_LOG_INFO("connected to {0}:{1}", host, port);
//     QZ_LOGGER_LOG(log4cxx::Logger::getLogger("QZDbgFile"), utils::LL_DEBUG, "id {0}", id);
//
// and the printf-style functions (`qzStdLogNew` ...) format into at most 4095 bytes.
// While asynchronous logging runs, the caller's thread id and the time of day go
// in front of the message in square brackets and the writer thread writes it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/location/locationinfo.h>

#include "utils/Singleton.h"

// The main logger ("QZStdFile", or the root logger when that lookup yields none).
// Empty until logging is configured: statements to an empty logger write nothing.
extern log4cxx::LoggerPtr g_QZStdLogger;

namespace utils {

using ::g_QZStdLogger;

// Index into LOG4CXX_LEVEL_INT.
enum ELogLevel : int {
    LL_TRACE = 0,
    LL_DEBUG = 1,
    LL_INFO = 2,
    LL_WARN = 3,
    LL_ERROR = 4,
    LL_FATAL = 5,
};

// log4cxx level numbers of the ELogLevel values.
static constexpr int LOG4CXX_LEVEL_INT[6] = {5000, 10000, 20000, 30000, 40000, 50000};

// An ELogLevel (0 to 5) becomes its log4cxx level number; any other value is taken
// to be a log4cxx level number already (such as 20000 for INFO).
constexpr int toLog4cxxLevel(int level) {
    return (level >= 0 && level < 6) ? LOG4CXX_LEVEL_INT[level] : level;
}

// `level` is a log4cxx level number.
inline bool isLogLevelEnabled(const log4cxx::LoggerPtr& logger, int level) {
    if (!logger) {
        return false;
    }
    log4cxx::spi::LoggerRepository* repository = logger->getLoggerRepository();
    if (!repository || repository->isDisabled(level)) {
        return false;
    }
    const log4cxx::LevelPtr& effective = logger->getEffectiveLevel();
    return effective && level >= effective->toInt();
}

// A text made only when it is asked for.
class DelayFormat {
  public:
    DelayFormat() = default;
    explicit DelayFormat(std::function<std::string()> maker) : m_maker(std::move(maker)) {}
    // An empty object throws std::bad_function_call.
    std::string format() const { return m_maker(); }

  private:
    std::function<std::string()> m_maker;
};

class CLogCenter {
  public:
    CLogCenter();
    virtual ~CLogCenter();
    CLogCenter(const CLogCenter&) = delete;
    CLogCenter& operator=(const CLogCenter&) = delete;

    // Configures log4cxx from a properties file; `watch` re-reads it when it changes.
    void init(std::string path, bool watch);
    // Starts the writer thread once, when asynchronous logging was asked for.
    void start();
    // Puts the start date into the file names of the appenders "fa1" to "fa7".
    void appendDate();

    void enableLog(bool enable) { m_bLogEnabled.store(enable, std::memory_order_relaxed); }
    bool logEnabled() const { return m_bLogEnabled.load(std::memory_order_relaxed); }

    void setAsyncLog(bool async) { m_bAsyncLog.store(async, std::memory_order_relaxed); }
    bool isAsyncLog() const {
        return m_bAsyncLog.load(std::memory_order_relaxed) &&
               m_bRunning.load(std::memory_order_acquire);
    }

    void setConDbgID(int id) { m_nConDbgID.store(id, std::memory_order_relaxed); }
    bool conLogEnabled(int id) const {
        return logEnabled() && id == m_nConDbgID.load(std::memory_order_relaxed);
    }

    // Ids are only ever added, during start-up.
    void setFileDbgID(int id) { m_setFileDbgID.insert(id); }
    bool fileLogEnabled(int id) const {
        return logEnabled() && m_setFileDbgID.find(id) != m_setFileDbgID.end();
    }

    // Writes `text` unchanged to the named logger, on the caller's thread.
    void doLog(const std::string& loggerName, ELogLevel level, const std::string& text);

    // Queue a finished line for the writer thread (main logger, or the given one).
    void asyncLog(const log4cxx::LevelPtr& level, const std::string& text);
    void asyncLog(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                  const std::string& text);

  private:
    void doAsyncLog(const log4cxx::LevelPtr& level, const std::string& text);
    void doLoggerAsyncLog(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                          const std::string& text);
    void doRunIOService();
    void stopWriter();
    static void stopWriterAtExit();

    struct Writer;

    std::mutex m_mutex;
    bool m_bNotStarted = true;
    // Switches are atomic so that a change while other threads log is still defined.
    std::atomic<bool> m_bLogEnabled{true};
    std::atomic<bool> m_bAsyncLog{false};
    std::atomic<bool> m_bRunning{false};
    std::shared_ptr<Writer> m_work;
    std::thread* m_pThread = nullptr;
    std::atomic<int> m_nConDbgID{0};
    std::set<int> m_setFileDbgID;
};

inline CLogCenter* logCenter() {
    return CSingletonT<CLogCenter>::instance();
}

// printf-style functions. A message is formatted into a 4096-byte buffer; a longer
// one keeps its first 4095 bytes (cut back to a whole UTF-8 character).
void qzLog(const char* loggerName, ELogLevel level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void qzStdLog(ELogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void qzDebug(int dbgId, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void qzDbgLog(int dbgId, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// These test nothing: the caller tests the switch and the level first.
void qzStdLogNew(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level, const char* fmt,
                 ...) __attribute__((format(printf, 3, 4)));
// `level` is an ELogLevel or a log4cxx level number.
void qzStdLogNew(const log4cxx::LoggerPtr& logger, int level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void qzDebugNew(const log4cxx::LoggerPtr& logger, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));
void qzDbgLogNew(const log4cxx::LoggerPtr& logger, int dbgId, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Dated log files.
std::string _getLogFileName(const log4cxx::LoggerPtr& logger, const std::string& appenderName);
std::string _getNewLogFileName(const std::string& fileName, const std::string& date);
void _resetLogFileNameImpl(log4cxx::LoggerPtr logger, const std::string& appenderName,
                           const std::string& newFile);
void appendLogFileName(const std::string& loggerName, const std::string& appenderName,
                       const std::string& date);
void removeOldAppendedFiles(const std::string& loggerName, const std::string& appenderName,
                            const std::string& date);

namespace detail {

// Positional formatting that never throws: a malformed pattern, or one that asks
// for more arguments than given, is written as it stands.
template <typename... Args>
std::string formatPositional(fmt::string_view pattern, const Args&... args) {
    try {
        return fmt::vformat(pattern, fmt::make_format_args(args...));
    } catch (const std::exception&) {
        return std::string(pattern.data(), pattern.size());
    }
}

// Writes a finished message: queued with the thread and time prefix while the
// writer thread runs, otherwise at once with the statement's location.
void writeStatement(const log4cxx::LoggerPtr& logger, int level, std::string&& message,
                    const log4cxx::spi::LocationInfo& location);

}  // namespace detail
}  // namespace utils

using utils::ELogLevel;
using utils::isLogLevelEnabled;
using utils::qzDbgLog;
using utils::qzDbgLogNew;
using utils::qzDebug;
using utils::qzDebugNew;
using utils::qzLog;
using utils::qzStdLog;
using utils::qzStdLogNew;

// `level` is a utils::ELogLevel or a log4cxx level number.
#define QZ_LOGGER_LOG(loggerPtr, level, fmtText, ...)                                           \
    do {                                                                                        \
        const ::log4cxx::LoggerPtr& qzLogLogger_ = (loggerPtr);                                 \
        const int qzLogLevel_ = ::utils::toLog4cxxLevel(level);                                 \
        if (::utils::logCenter()->logEnabled() &&                                               \
            ::utils::isLogLevelEnabled(qzLogLogger_, qzLogLevel_)) {                            \
            ::utils::detail::writeStatement(                                                    \
                qzLogLogger_, qzLogLevel_,                                                      \
                ::utils::detail::formatPositional((fmtText), ##__VA_ARGS__), LOG4CXX_LOCATION); \
        }                                                                                       \
    } while (0)

#define QZ_LOG_TRACE(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_TRACE, fmtText, ##__VA_ARGS__)
#define QZ_LOG_DEBUG(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_DEBUG, fmtText, ##__VA_ARGS__)
#define QZ_LOG_INFO(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_INFO, fmtText, ##__VA_ARGS__)
#define QZ_LOG_WARN(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_WARN, fmtText, ##__VA_ARGS__)
#define QZ_LOG_ERROR(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_ERROR, fmtText, ##__VA_ARGS__)
#define QZ_LOG_FATAL(fmtText, ...) \
    QZ_LOGGER_LOG(g_QZStdLogger, ::utils::LL_FATAL, fmtText, ##__VA_ARGS__)
