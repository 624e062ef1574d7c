// The result object every request of the engine uses: answers go to a callback
// posted on a strand (or wake a blocked caller), and a deadline timer on the
// same strand answers 200003 when nothing came in time.
#pragma once

#include <mutex>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/BaseResult.h"

namespace net {

class IoserviceResult : public BaseResult, public boost::enable_shared_from_this<IoserviceResult> {
  public:
    typedef boost::asio::io_service::strand Strand;
    typedef boost::shared_ptr<Strand> StrandPtr;

    // The timer exists only when `timeoutSecond` > 0 and a strand is given.
    IoserviceResult(StrandPtr strand, bool isSub, int timeoutSecond, bool isSync,
                    const CallbackFunc& callback);
    ~IoserviceResult() override;

    // Posts callback(result, error, first) on the strand, with owned copies of
    // both documents; nothing without a callback.
    void notify(bson::BSONObj result, bson::BSONObj error, bool first) override;
    // Arms the time-out (no-op without timer, once answered, or once killed).
    void startTimer() override;
    // Cancels the time-out (until a streamed answer's next part is expected).
    void killTimer() override;

    // The time-out's completion, run on the strand.
    void onTimer(const boost::system::error_code& error);

    StrandPtr getStrand() const { return m_strand; }

  protected:
    void restartTimer() override;

    StrandPtr m_strand;
    CallbackFunc m_callback;
    boost::shared_ptr<boost::asio::deadline_timer> m_timer;

  private:
    void arm();

    // asio timers are not safe for concurrent use: arming (caller's thread) and
    // cancelling (the thread that delivers the answer) meet under this lock.
    std::mutex m_timerMutex;
    bool m_timerKilled = false;
};

}  // namespace net
