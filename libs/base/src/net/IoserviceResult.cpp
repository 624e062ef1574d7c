#include "libs/base/src/net/IoserviceResult.h"

#include <exception>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "utils/QZError.h"
#include "utils/qzLog.h"

namespace net {

namespace {

constexpr int kTimeoutError = 200003;

// A callback that throws must not take the dispatch thread down with it.
void runCallback(const CallbackFunc& callback, const bson::BSONObj& result,
                 const bson::BSONObj& error, bool first) {
    try {
        callback(result, error, first);
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] request callback error: {0}", e.what());
    } catch (...) {
        QZ_LOG_ERROR("[net] request callback error: unknown exception");
    }
}

}  // namespace

IoserviceResult::IoserviceResult(StrandPtr strand, bool isSub, int timeoutSecond, bool isSync,
                                 const CallbackFunc& callback)
    : BaseResult(isSub, timeoutSecond, isSync), m_strand(std::move(strand)), m_callback(callback) {
    if (timeoutSecond > 0 && m_strand) {
        m_timer = boost::shared_ptr<boost::asio::deadline_timer>(
            new boost::asio::deadline_timer(m_strand->context()));
    }
}

IoserviceResult::~IoserviceResult() = default;

void IoserviceResult::notify(bson::BSONObj result, bson::BSONObj error, bool first) {
    if (!m_callback) {
        return;
    }
    const bson::BSONObj resultCopy = result.getOwned();
    const bson::BSONObj errorCopy = error.getOwned();
    if (!m_strand) {
        runCallback(m_callback, resultCopy, errorCopy, first);
        return;
    }
    const CallbackFunc callback = m_callback;
    boost::asio::post(*m_strand, [callback, resultCopy, errorCopy, first] {
        runCallback(callback, resultCopy, errorCopy, first);
    });
}

void IoserviceResult::startTimer() {
    if (isAnswered()) {
        return;
    }
    arm();
}

void IoserviceResult::restartTimer() {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerKilled = false;
    }
    arm();
}

void IoserviceResult::arm() {
    if (!m_strand || !m_timer) {
        return;
    }
    boost::shared_ptr<IoserviceResult> self;
    try {
        self = shared_from_this();
    } catch (const std::exception&) {
        // Not owned by a shared pointer: nothing could keep it alive for the timer.
        return;
    }
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timerKilled) {
        return;
    }
    try {
        m_timer->expires_from_now(boost::posix_time::seconds(m_nTimeoutSecond));
        m_timer->async_wait(boost::asio::bind_executor(
            *m_strand, [self](const boost::system::error_code& error) { self->onTimer(error); }));
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] request timer error: {0}", e.what());
    }
}

void IoserviceResult::killTimer() {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_timerKilled = true;
    if (m_timer) {
        boost::system::error_code ignored;
        m_timer->cancel(ignored);
    }
}

void IoserviceResult::onTimer(const boost::system::error_code& error) {
    if (error) {
        return;
    }
    if (!giveExpiredAnswer(utils::QZError::makeErrorBson(kTimeoutError))) {
        return;
    }
    const boost::function<void()> handler = takeExpireHandler();
    if (handler) {
        try {
            handler();
        } catch (...) {
        }
    }
}

}  // namespace net
