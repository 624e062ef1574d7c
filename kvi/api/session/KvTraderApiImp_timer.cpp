// Timers of the host: one unnamed custom timer and any number of named ones, all on the
// API object's timer strand (a strand of the pool "callback" other than the callback
// strand). Their ticks call the host there; the library's own periodic work (the
// cancel-order timer) shares the same name space.
#include <string>

#include "kvi/api/KvTraderApiImp.h"
#include "utils/qzLog.h"

namespace kvi {

const char* const KvTraderApiImplement::CUSTOM_TIMER_NAME = "kvi_api_custom_timer";
const char* const KvTraderApiImplement::CANCEL_ORDER_TIMER_NAME = "kvi_api_cancel_order";

NamedTimerHandler KvTraderApiImplement::guardTimerHandler(
    bool (KvTraderApiImplement::*tick)(const std::string&, const boost::system::error_code&)) {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    // A tick that completes after destroy began must not reach this object: it may be
    // gone by then.
    return [this, alive, tick](const std::string& name, const boost::system::error_code& error) {
        if (!alive || !alive->load()) {
            return false;
        }
        return (this->*tick)(name, error);
    };
}

void KvTraderApiImplement::startTimer(int millisec) {
    QZ_LOG_INFO("start custom timer!  {0}", millisec);
    if (!m_pTimerCollection) {
        QZ_LOG_ERROR("startTimer refused: the API object is not initialised");
        return;
    }
    if (millisec <= 0) {
        QZ_LOG_ERROR("startTimer refused: period {0} ms is not positive", millisec);
        return;
    }
    m_pTimerCollection->start(CUSTOM_TIMER_NAME, millisec, -1, false,
                              guardTimerHandler(&KvTraderApiImplement::onCustomTimer));
}

void KvTraderApiImplement::stopTimer() {
    QZ_LOG_INFO("stop custom timer!");
    if (m_pTimerCollection) {
        m_pTimerCollection->cancel(CUSTOM_TIMER_NAME);
    }
}

void KvTraderApiImplement::startNamedTimer(const char* name, int millisec, int startTime,
                                           bool nextDay) {
    if (name == nullptr) {
        QZ_LOG_ERROR("startNamedTimer refused: no timer name");
        return;
    }
    QZ_LOG_INFO("start named timer {0}, {1}, ms at {2}, (next day: {3}", name, millisec, startTime,
                nextDay);
    if (!m_pTimerCollection) {
        QZ_LOG_ERROR("startNamedTimer refused: the API object is not initialised");
        return;
    }
    if (millisec <= 0) {
        QZ_LOG_ERROR("startNamedTimer refused: period {0} ms is not positive", millisec);
        return;
    }
    m_pTimerCollection->start(name, millisec, startTime, nextDay,
                              guardTimerHandler(&KvTraderApiImplement::onNamedTimer));
}

void KvTraderApiImplement::stopNamedTimer(const char* name) {
    if (name == nullptr) {
        QZ_LOG_ERROR("stopNamedTimer refused: no timer name");
        return;
    }
    QZ_LOG_INFO("stop named timer : {0}", name);
    if (m_pTimerCollection) {
        m_pTimerCollection->cancel(name);
    }
}

bool KvTraderApiImplement::onCustomTimer(const std::string& /*name*/,
                                         const boost::system::error_code& error) {
    if (error) {
        QZ_LOG_ERROR("onCustomTimer error {0}", error.message());
        return false;
    }
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return false;
    }
    QZ_LOG_DEBUG("custom timer is running!");
    callback->onCustomTimer();
    return true;
}

bool KvTraderApiImplement::onNamedTimer(const std::string& name,
                                        const boost::system::error_code& error) {
    if (error) {
        QZ_LOG_ERROR("onNamedTimer error {0}", error.message());
        return false;
    }
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return false;
    }
    QZ_LOG_DEBUG("named timer {0} is running!", name);
    callback->onNamedTimer(name.c_str());
    return true;
}

}  // namespace kvi
