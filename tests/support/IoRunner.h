// Test helpers for asynchronous code: an I/O service run by two threads for the
// duration of a test; the bounded waits of Wait.h come with it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>

#include "tests/support/Wait.h"

namespace testsupport {

class IoRunner {
  public:
    IoRunner() : m_work(boost::asio::make_work_guard(io)) {
        for (int i = 0; i < 2; ++i) {
            m_threads.emplace_back([this] { io.run(); });
        }
    }
    // Lets the handlers still queued (closes, cancelled waits) run before the
    // service goes, so no connection dies inside the service's own teardown.
    ~IoRunner() {
        m_work.reset();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!io.stopped() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        io.stop();
        for (std::thread& t : m_threads) {
            t.join();
        }
    }
    IoRunner(const IoRunner&) = delete;
    IoRunner& operator=(const IoRunner&) = delete;

    boost::asio::io_service io;

  private:
    boost::asio::executor_work_guard<boost::asio::io_service::executor_type> m_work;
    std::vector<std::thread> m_threads;
};

}  // namespace testsupport
