#include "libs/base/src/net/BaseResult.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/lock_types.hpp>

#include "utils/qzLog.h"

namespace net {

BaseResult::BaseResult(bool isSub, int timeoutSecond, bool isSync)
    : m_bSub(isSub), m_bSync(isSync), m_nTimeoutSecond(timeoutSecond) {}

BaseResult::~BaseResult() = default;

bson::BSONObj BaseResult::takeAnswer(bson::BSONObj* error) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    if (!m_bError) {
        return m_answer;
    }
    if (error != nullptr) {
        *error = m_answer;
    }
    return bson::BSONObj();
}

void BaseResult::giveAnswer(AnswerStatus status, const bson::BSONObj& document) {
    answer(status, document, false);
}

bool BaseResult::giveExpiredAnswer(const bson::BSONObj& document) {
    {
        boost::unique_lock<boost::mutex> lock(m_mutex);
        if (!m_bWaiting && !m_bAwaitingPart) {
            return false;
        }
    }
    answer(ANSWER_ERROR, document, true);
    return isExpired();
}

void BaseResult::answer(AnswerStatus status, const bson::BSONObj& document, bool expiry) {
    bson::BSONObj result;
    bson::BSONObj error;
    bool first = false;
    {
        boost::unique_lock<boost::mutex> lock(m_mutex);
        if (expiry && !m_bWaiting && !m_bAwaitingPart) {
            // The answer came first; the time-out has nothing left to say.
            return;
        }
        m_bAwaitingPart = false;
        if (m_bExpired && !m_bSub) {
            // The caller has been told of the time-out already; a second,
            // different outcome for the same request would only mislead it.
            QZ_LOG_WARN("[net] answer after time-out dropped, status {0}",
                        static_cast<int>(status));
            return;
        }
        first = m_bWaiting;
        killTimer();
        m_bError = status != ANSWER_SUCCESS;
        m_answer = document;
        if (m_bSync && !m_answer.isOwned()) {
            // The blocked thread reads it after the sender's buffer is gone.
            m_answer = m_answer.getOwned();
        }
        if (expiry) {
            m_bExpired = true;
        }
        if (m_bWaiting) {
            m_bWaiting = false;
            if (m_bSync) {
                m_cond.notify_all();
            }
        } else if (!m_bSub && !m_bMultiResponse) {
            return;
        }
        if (m_bError) {
            error = m_answer;
        } else {
            result = m_answer;
        }
    }
    notify(result, error, first);
}

void BaseResult::waitForComplete() {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    while (m_bWaiting) {
        m_cond.wait(lock);
    }
}

bool BaseResult::waitForComplete(long long milliseconds) {
    if (milliseconds < 0) {
        waitForComplete();
        return true;
    }
    boost::unique_lock<boost::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, boost::chrono::milliseconds(milliseconds),
                           [this] { return !m_bWaiting; });
}

bool BaseResult::isSub() {
    return m_bSub;
}

bool BaseResult::isAnswered() {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    return !m_bWaiting;
}

bool BaseResult::isExpired() {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    return m_bExpired;
}

void BaseResult::expectMore() {
    {
        boost::unique_lock<boost::mutex> lock(m_mutex);
        if (m_bSub || m_bExpired) {
            return;
        }
        m_bAwaitingPart = true;
    }
    restartTimer();
}

void BaseResult::setMultiResponse(bool multi) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    m_bMultiResponse = multi;
}

void BaseResult::setExpireHandler(const boost::function<void()>& handler) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    m_expireHandler = handler;
}

boost::function<void()> BaseResult::takeExpireHandler() {
    boost::function<void()> handler;
    boost::unique_lock<boost::mutex> lock(m_mutex);
    handler.swap(m_expireHandler);
    return handler;
}

}  // namespace net
