#include "utils/qzLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <log4cxx/file.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/loggerrepository.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "utils/TimeTool.h"
#include "utils/commonFunc.h"
#include "utils/strings.h"
#include "utils/sysutils.h"

log4cxx::LoggerPtr g_QZStdLogger;

namespace utils {

namespace {

constexpr size_t kBufferSize = 4096;
constexpr size_t kMaxMessage = kBufferSize - 1;

// The queue of asynchronous writes. It is never destroyed: the writer thread may
// still be running it while the process exits.
boost::asio::io_context& ioService() {
    static boost::asio::io_context* service = new boost::asio::io_context(1);
    return *service;
}

// The length of the longest prefix of s[0..len) that does not end inside a
// multi-byte UTF-8 character.
size_t wholeCharacters(const char* s, size_t len) {
    for (size_t back = 1; back <= 4 && back <= len; ++back) {
        const unsigned char c = static_cast<unsigned char>(s[len - back]);
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? len - back : len;
    }
    return len;
}

// Formats into the caller's buffer and returns the length of the message. A message
// that does not fit keeps its first 4095 bytes, cut back to a whole character: a
// long line loses its tail rather than vanishing.
size_t formatMessage(char (&buffer)[kBufferSize], const char* fmt, va_list args) {
    std::memset(buffer, 0, sizeof(buffer));
    if (!fmt) {
        return 0;
    }
    const int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    if (n < 0) {
        buffer[kMaxMessage] = '\0';
        return std::strlen(buffer);
    }
    if (static_cast<size_t>(n) > kMaxMessage) {
        return wholeCharacters(buffer, kMaxMessage);
    }
    return static_cast<size_t>(n);
}

// "[thread] [time] ", the debug id group, then the message; thread, time and message
// together keep within 4095 bytes, the message giving way.
std::string withThreadAndTime(const std::string& dbgPrefix, const char* message, size_t length) {
    const std::string thread = getThreadName();
    const std::string time = getFormatedCurrentMilliseconds();
    const size_t prefix = thread.size() + time.size();
    if (prefix >= kMaxMessage) {
        length = 0;
    } else if (length + prefix > kMaxMessage) {
        length = wholeCharacters(message, kMaxMessage - prefix);
    }
    std::string text;
    text.reserve(prefix + 6 + dbgPrefix.size() + length);
    text.append("[").append(thread).append("] [").append(time).append("] ");
    text.append(dbgPrefix).append(message, length);
    return text;
}

std::string dbgIdPrefix(int dbgId) {
    return "[dbg_id=" + std::to_string(dbgId) + "] ";
}

// Messages are UTF-8 and go to log4cxx as they are: its own conversion from the
// process locale would turn every non-ASCII byte into "?" under the C locale.
void forced(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
            const std::string& text, const log4cxx::spi::LocationInfo& location) {
#if LOG4CXX_LOGCHAR_IS_UTF8
    logger->forcedLogLS(level, text, location);
#else
    logger->forcedLog(level, text, location);
#endif
}

void writeNow(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
              const std::string& text) {
    if (logger && level) {
        forced(logger, level, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
    }
}

// The level handle of an ELogLevel or a log4cxx level number.
log4cxx::LevelPtr levelOf(int level) {
    return log4cxx::Level::toLevel(toLog4cxxLevel(level));
}

// The printf-style functions that have an asynchronous form.
void writeFormatted(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                    const std::string& dbgPrefix, const char* fmt, va_list args) {
    if (!logger || !level) {
        return;
    }
    char buffer[kBufferSize];
    const size_t length = formatMessage(buffer, fmt, args);
    CLogCenter* center = logCenter();
    if (center->isAsyncLog()) {
        center->asyncLog(logger, level, withThreadAndTime(dbgPrefix, buffer, length));
        return;
    }
    writeNow(logger, level, dbgPrefix + std::string(buffer, length));
}

}  // namespace

struct CLogCenter::Writer {
    explicit Writer(boost::asio::io_context& service) : guard(service.get_executor()) {}
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard;
};

CLogCenter::CLogCenter() = default;

CLogCenter::~CLogCenter() {
    // The writer thread is neither stopped nor joined here; only the exit handler
    // registered by start() does that.
    if (m_pThread && m_pThread->joinable()) {
        m_pThread->detach();
    }
    delete m_pThread;
}

void CLogCenter::init(std::string path, bool watch) {
    const std::wstring widePath = sToWString(path);
    // A path the current locale cannot convert is handed over as it stands.
    const log4cxx::File file =
        widePath.empty() && !path.empty() ? log4cxx::File(path) : log4cxx::File(widePath);
    if (watch) {
        log4cxx::PropertyConfigurator::configureAndWatch(file);
    } else {
        log4cxx::PropertyConfigurator::configure(file);
    }
    g_QZStdLogger = log4cxx::Logger::getLogger("QZStdFile");
}

void CLogCenter::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAsyncLog.load(std::memory_order_relaxed) || !m_bNotStarted) {
        return;
    }
    m_bNotStarted = false;
    m_work = std::make_shared<Writer>(ioService());
    // Registered before the thread exists, after log4cxx's own objects: at exit the
    // queue is written out before log4cxx is torn down.
    std::atexit(&CLogCenter::stopWriterAtExit);
    m_pThread = new std::thread([this] { doRunIOService(); });
}

void CLogCenter::doRunIOService() {
    m_bRunning.store(true, std::memory_order_release);
    for (;;) {
        try {
            ioService().run();
            return;
        } catch (...) {
            // A failing write must not end the writer: the next queued line still goes out.
        }
    }
}

void CLogCenter::stopWriterAtExit() {
    logCenter()->stopWriter();
}

void CLogCenter::stopWriter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Callers that come after this write on their own thread.
    m_bRunning.store(false, std::memory_order_release);
    m_work.reset();
    if (m_pThread && m_pThread->joinable() && m_pThread->get_id() != std::this_thread::get_id()) {
        m_pThread->join();
    }
    m_bRunning.store(false, std::memory_order_release);
}

void CLogCenter::doLog(const std::string& loggerName, ELogLevel level, const std::string& text) {
    if (!logEnabled()) {
        return;
    }
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(loggerName);
    const int number = toLog4cxxLevel(level);
    if (isLogLevelEnabled(logger, number)) {
        writeNow(logger, log4cxx::Level::toLevel(number), text);
    }
}

void CLogCenter::asyncLog(const log4cxx::LevelPtr& level, const std::string& text) {
    boost::asio::post(ioService(), [this, level, text] { doAsyncLog(level, text); });
}

void CLogCenter::asyncLog(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                          const std::string& text) {
    boost::asio::post(ioService(),
                      [this, logger, level, text] { doLoggerAsyncLog(logger, level, text); });
}

void CLogCenter::doAsyncLog(const log4cxx::LevelPtr& level, const std::string& text) {
    writeNow(g_QZStdLogger, level, text);
}

void CLogCenter::doLoggerAsyncLog(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                                  const std::string& text) {
    writeNow(logger, level, text);
}

namespace detail {

void writeStatement(const log4cxx::LoggerPtr& logger, int level, std::string&& message,
                    const log4cxx::spi::LocationInfo& location) {
    log4cxx::LevelPtr levelPtr = log4cxx::Level::toLevel(level);
    if (!logger || !levelPtr) {
        return;
    }
    CLogCenter* center = logCenter();
    if (center->isAsyncLog()) {
        center->asyncLog(logger, levelPtr,
                         fmt::format("[{0}] [{1}] {2}", getThreadName(),
                                     getFormatedCurrentMilliseconds(), message));
        return;
    }
    forced(logger, levelPtr, message, location);
}

}  // namespace detail

void qzLog(const char* loggerName, ELogLevel level, const char* fmt, ...) {
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(loggerName ? loggerName : "");
    const int number = toLog4cxxLevel(level);
    if (!isLogLevelEnabled(logger, number)) {
        return;
    }
    char buffer[kBufferSize];
    va_list args;
    va_start(args, fmt);
    const size_t length = formatMessage(buffer, fmt, args);
    va_end(args);
    writeNow(logger, log4cxx::Level::toLevel(number), std::string(buffer, length));
}

void qzStdLog(ELogLevel level, const char* fmt, ...) {
    if (!logCenter()->logEnabled()) {
        return;
    }
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QZStdFile");
    const int number = toLog4cxxLevel(level);
    if (!isLogLevelEnabled(logger, number)) {
        return;
    }
    char buffer[kBufferSize];
    va_list args;
    va_start(args, fmt);
    const size_t length = formatMessage(buffer, fmt, args);
    va_end(args);
    writeNow(logger, log4cxx::Level::toLevel(number), std::string(buffer, length));
}

void qzDebug(int dbgId, const char* fmt, ...) {
    if (!logCenter()->conLogEnabled(dbgId)) {
        return;
    }
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QZConsole");
    if (!isLogLevelEnabled(logger, log4cxx::Level::DEBUG_INT)) {
        return;
    }
    char buffer[kBufferSize];
    va_list args;
    va_start(args, fmt);
    const size_t length = formatMessage(buffer, fmt, args);
    va_end(args);
    writeNow(logger, log4cxx::Level::getDebug(), std::string(buffer, length));
}

void qzDbgLog(int dbgId, const char* fmt, ...) {
    if (!logCenter()->fileLogEnabled(dbgId)) {
        return;
    }
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("QZDbgFile");
    if (!isLogLevelEnabled(logger, log4cxx::Level::DEBUG_INT)) {
        return;
    }
    char buffer[kBufferSize];
    va_list args;
    va_start(args, fmt);
    const size_t length = formatMessage(buffer, fmt, args);
    va_end(args);
    writeNow(logger, log4cxx::Level::getDebug(), dbgIdPrefix(dbgId) + std::string(buffer, length));
}

void qzStdLogNew(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level, const char* fmt,
                 ...) {
    va_list args;
    va_start(args, fmt);
    writeFormatted(logger, level, std::string(), fmt, args);
    va_end(args);
}

void qzStdLogNew(const log4cxx::LoggerPtr& logger, int level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeFormatted(logger, levelOf(level), std::string(), fmt, args);
    va_end(args);
}

void qzDebugNew(const log4cxx::LoggerPtr& logger, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeFormatted(logger, log4cxx::Level::getDebug(), std::string(), fmt, args);
    va_end(args);
}

void qzDbgLogNew(const log4cxx::LoggerPtr& logger, int dbgId, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeFormatted(logger, log4cxx::Level::getDebug(), dbgIdPrefix(dbgId), fmt, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Dated log files

namespace {

const char* const kDatedPairs[7][2] = {
    {"QZStdFile", "fa1"},          {"QZDbgFile", "fa2"},     {"QZFormulaFile", "fa3"},
    {"QZOrderServiceFile", "fa4"}, {"QZCommandFile", "fa5"}, {"QZPerformanceFile", "fa6"},
    {"QZQuoterFile", "fa7"},
};

log4cxx::LoggerPtr loggerNamed(const std::string& name) {
    return name.empty() ? log4cxx::Logger::getRootLogger() : log4cxx::Logger::getLogger(name);
}

log4cxx::FileAppenderPtr fileAppenderOf(const log4cxx::LoggerPtr& logger,
                                        const std::string& appenderName) {
    if (!logger) {
        return log4cxx::FileAppenderPtr();
    }
    LOG4CXX_DECODE_CHAR(name, appenderName);
    return log4cxx::cast<log4cxx::FileAppender>(logger->getAppender(name));
}

// Where the file name begins: after the last directory separator.
size_t fileNameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

bool isDatedName(const std::string& name, const std::string& stem, const std::string& ext) {
    if (name.size() != stem.size() + 9 + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '_' || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) {
        return false;
    }
    for (size_t i = stem.size() + 1; i < stem.size() + 9; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string _getLogFileName(const log4cxx::LoggerPtr& logger, const std::string& appenderName) {
    log4cxx::FileAppenderPtr appender = fileAppenderOf(logger, appenderName);
    if (!appender) {
        return std::string();
    }
    LOG4CXX_ENCODE_CHAR(file, appender->getFile());
    return file;
}

// The date goes before the extension of the file name; a "." in a directory name
// is never taken for one.
std::string _getNewLogFileName(const std::string& fileName, const std::string& date) {
    const size_t start = fileNameStart(fileName);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < start) {
        return fileName + "_" + date;
    }
    return fileName.substr(0, dot) + "_" + date + fileName.substr(dot);
}

void _resetLogFileNameImpl(log4cxx::LoggerPtr logger, const std::string& appenderName,
                           const std::string& newFile) {
    log4cxx::FileAppenderPtr appender = fileAppenderOf(logger, appenderName);
    if (!appender) {
        return;
    }
    LOG4CXX_DECODE_CHAR(file, newFile);
    appender->setFile(file);
    log4cxx::helpers::Pool pool;
    appender->activateOptions(pool);
}

void appendLogFileName(const std::string& loggerName, const std::string& appenderName,
                       const std::string& date) {
    log4cxx::LoggerPtr logger = loggerNamed(loggerName);
    const std::string file = _getLogFileName(logger, appenderName);
    if (file.empty()) {
        return;
    }
    _resetLogFileNameImpl(logger, appenderName, _getNewLogFileName(file, date));
}

// Keeps the four newest of the older files beside the log file: the undated file and
// "<stem>_<8 digits><ext>" in the same directory, and nothing else.
void removeOldAppendedFiles(const std::string& loggerName, const std::string& appenderName,
                            const std::string& date) {
    namespace fs = std::filesystem;
    std::string file = _getLogFileName(loggerNamed(loggerName), appenderName);
    string_replace(file, "\\", "/");
    const size_t start = fileNameStart(file);
    if (start == 0) {
        return;  // no directory part
    }
    const std::string name = file.substr(start);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return;  // without an extension no older name can be told apart
    }
    const std::string stem = name.substr(0, dot);
    const std::string ext = name.substr(dot);
    const std::string current = stem + "_" + date + ext;
    const fs::path dir(start == 1 ? std::string("/") : file.substr(0, start - 1));

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return;
    }
    std::vector<std::string> candidates;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return;
        }
        const std::string entry = it->path().filename().string();
        if (entry == current || (entry != name && !isDatedName(entry, stem, ext))) {
            continue;
        }
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) {
            continue;
        }
        candidates.push_back(entry);
    }
    if (ec) {
        return;
    }
    if (candidates.size() < 5) {
        return;
    }
    std::sort(candidates.begin(), candidates.end());
    for (size_t i = 0; i + 4 < candidates.size(); ++i) {
        std::error_code removeError;
        fs::remove(dir / candidates[i], removeError);
    }
}

void CLogCenter::appendDate() {
    char date[16] = {0};
    std::snprintf(date, sizeof(date), "%08d",
                  d8_secondToDate(static_cast<long long>(std::time(nullptr))));
    for (const auto& pair : kDatedPairs) {
        removeOldAppendedFiles(pair[0], pair[1], date);
    }
    for (const auto& pair : kDatedPairs) {
        appendLogFileName(pair[0], pair[1], date);
    }
}

}  // namespace utils
