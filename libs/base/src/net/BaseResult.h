// The object in which a pending request waits for its answer(s).
//
// `IResult` is what the pending map of a connection holds; `BaseResult` keeps the
// answer, the answered flag and the blocking wait; `IoserviceResult`
// (IoserviceResult.h) adds the callback posted on a strand and the time-out.
// Results are always held by shared pointers and shared between the pending map
// of the connection and the caller.
#pragma once

#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "utils/bson.h"

namespace net {

// Status handed with every answer: 0 success, anything else failure. The engine's
// own failures (time-out, not sent, connection lost) use 1; an answer from the
// wire carries the reply's "status" unchanged, so any int value may arrive.
enum AnswerStatus : int {
    ANSWER_SUCCESS = 0,
    ANSWER_ERROR = 1,
};

// Callback of asynchronous requests and subscriptions: (result, error, first).
// Exactly one of the two documents carries the answer; `first` is true for the
// first answer a request delivers.
typedef boost::function<void(const bson::BSONObj&, const bson::BSONObj&, const bool&)> CallbackFunc;

class IResult {
  public:
    virtual ~IResult() {}

    // The stored answer; on failure the empty document, with the error document
    // written into `*error` (when not null).
    virtual bson::BSONObj takeAnswer(bson::BSONObj* error) = 0;
    virtual void giveAnswer(AnswerStatus status, const bson::BSONObj& document) = 0;
    // Blocks until the first answer.
    virtual void waitForComplete() = 0;
    virtual void notify(bson::BSONObj answer, bson::BSONObj error, bool first) = 0;
    virtual void startTimer() = 0;
    virtual void killTimer() = 0;
    virtual bool isSub() = 0;
    virtual bool isAnswered() = 0;
    virtual void setMultiResponse(bool multi) = 0;
    // A part of a streamed answer has been given and more are to come: the
    // time-out starts again, so a stream that stops is still answered (200003).
    virtual void expectMore() = 0;
    // Run once after the time-out answered the request, so the owner of the
    // pending map can let the request go. Empty by default.
    virtual void setExpireHandler(const boost::function<void()>& handler) = 0;
};

class BaseResult : public IResult {
  public:
    BaseResult(bool isSub, int timeoutSecond, bool isSync);
    ~BaseResult() override;
    BaseResult(const BaseResult&) = delete;
    BaseResult& operator=(const BaseResult&) = delete;

    bson::BSONObj takeAnswer(bson::BSONObj* error) override;
    void giveAnswer(AnswerStatus status, const bson::BSONObj& document) override;
    void waitForComplete() override;
    bool isSub() override;
    bool isAnswered() override;
    void setMultiResponse(bool multi) override;
    void expectMore() override;
    void setExpireHandler(const boost::function<void()>& handler) override;

    // waitForComplete with a limit: false when still unanswered after
    // `milliseconds` (a negative limit waits without one).
    bool waitForComplete(long long milliseconds);
    // True once the time-out has answered this request.
    bool isExpired();
    int getTimeoutSecond() const { return m_nTimeoutSecond; }

  protected:
    // Arms the time-out again after an answer (for the next part of a stream).
    virtual void restartTimer() = 0;
    // giveAnswer for the time-out: gives nothing when an answer came first, so a
    // reply racing the timer is never overwritten by the time-out. True when it
    // answered.
    bool giveExpiredAnswer(const bson::BSONObj& document);
    boost::function<void()> takeExpireHandler();

    bool m_bSub;
    bool m_bWaiting = true;
    bool m_bMultiResponse = false;
    bool m_bSync;
    bool m_bError = false;
    bson::BSONObj m_answer;
    boost::mutex m_mutex;
    boost::condition_variable_any m_cond;
    int m_nTimeoutSecond;

  private:
    void answer(AnswerStatus status, const bson::BSONObj& document, bool expiry);

    bool m_bExpired = false;
    // Between a non-final part of a streamed answer and the next part.
    bool m_bAwaitingPart = false;
    boost::function<void()> m_expireHandler;
};

}  // namespace net
