#include "utils/ThreadPool.h"

#include <cstdio>
#include <list>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/exceptions.hpp>

#include "utils/Threading.h"
#include "utils/qzLog.h"

namespace utils {

namespace {

const long kReportSeconds = 60;

// The thread's id as the log prefixes show it: its handle in hexadecimal, no prefix.
std::string threadIdText(boost::thread& thread) {
    if (thread.get_id() == boost::thread::id()) {
        return "{Not-any-thread}";
    }
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%lx", static_cast<unsigned long>(thread.native_handle()));
    return buf;
}

}  // namespace

ThreadPool::ThreadPool(int threadNum)
    : m_ioService(),
      m_work(new boost::asio::io_service::work(m_ioService)),
      m_threads(),
      m_timer(m_ioService),
      m_nThreadNum(threadNum),
      m_bInited(false) {}

ThreadPool::~ThreadPool() {
    m_threads.interrupt_all();
    stop();
    // A pool dropped by one of its own threads cannot wait for that thread; the thread
    // group then lets it go without joining.
}

void ThreadPool::setPoolName(const std::string& name) {
    m_strPoolName = name;
}

void ThreadPool::init() {
    if (m_bInited) {
        return;
    }
    for (int i = 0; i < m_nThreadNum; ++i) {
        boost::asio::io_service* service = &m_ioService;
        boost::thread* thread = m_threads.create_thread([service]() { service->run(); });
        const std::string name = m_strPoolName + std::to_string(i);
        setThreadName(thread->get_id(), name.c_str());
        QZ_LOG_INFO("[threadpool|{0}] threadId {1}", m_strPoolName, threadIdText(*thread));
    }
    m_bInited = true;
    m_timer.expires_from_now(boost::posix_time::seconds(kReportSeconds));
    m_timer.async_wait([this](const boost::system::error_code& ec) { report(ec); });
}

void ThreadPool::report(const boost::system::error_code& error) {
    if (error) {
        return;
    }
    QZ_LOG_INFO("[threadpool|{0}] is alive", m_strPoolName);
    m_timer.expires_from_now(boost::posix_time::seconds(kReportSeconds));
    m_timer.async_wait([this](const boost::system::error_code& ec) { report(ec); });
}

void ThreadPool::join() {
    if (m_threads.is_this_thread_in()) {
        boost::throw_exception(boost::thread_resource_error(
            static_cast<int>(boost::system::errc::resource_deadlock_would_occur),
            "boost::thread_group: trying joining itself"));
    }
    m_threads.join_all();
}

void ThreadPool::stop() {
    // Without the work guard and with the service stopped, every run loop returns after
    // its current handler; queued handlers are destroyed with the service, never run.
    m_work.reset();
    m_ioService.stop();
    if (m_threads.is_this_thread_in()) {
        return;
    }
    m_threads.join_all();
    // No thread runs the service any more, so the timer may be touched here.
    boost::system::error_code ignored;
    m_timer.cancel(ignored);
}

}  // namespace utils
