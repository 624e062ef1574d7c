// A named set of worker threads that all run one I/O service. Work posted to
// `m_ioService` (directly or through strands made on it) runs on one of the pool's
// threads. Pools are made with boost::make_shared and held by shared pointers.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/thread.hpp>

namespace utils {

class ThreadPool : public boost::enable_shared_from_this<ThreadPool> {
  public:
    explicit ThreadPool(int threadNum);
    // Stops the service and joins the threads (see stop()).
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Called before init(); the name goes into thread names and log lines.
    void setPoolName(const std::string& name);
    const std::string& getPoolName() const { return m_strPoolName; }
    int getThreadNum() const { return m_nThreadNum; }
    bool isInited() const { return m_bInited; }

    // Starts the threads and the once-a-minute alive report; a second call does nothing.
    void init();
    // The alive report's timer handler.
    void report(const boost::system::error_code& error);
    // Waits for every joinable thread. From one of the pool's own threads it throws
    // boost::thread_resource_error (resource_deadlock_would_occur).
    void join();
    // Ends the pool: cancels the report, lets the threads leave the service and joins
    // them (all but the calling thread, when that is one of the pool's). Queued work
    // that has not started is dropped. Safe to call more than once.
    void stop();

    boost::asio::io_service m_ioService;

  private:
    std::unique_ptr<boost::asio::io_service::work> m_work;
    boost::thread_group m_threads;
    boost::asio::deadline_timer m_timer;
    int m_nThreadNum;
    bool m_bInited;
    std::string m_strPoolName;
};

}  // namespace utils
