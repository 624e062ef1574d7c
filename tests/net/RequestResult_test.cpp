#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "support/IoRunner.h"
#include "utils/bson.h"

namespace {

using namespace std::chrono_literals;
using testsupport::waitFor;

struct Call {
    std::string result;
    std::string error;
    bool first;
    bool onStrand;
};

// Records every callback, and whether it ran on the result's strand.
class Recorder {
  public:
    void setStrand(net::IoserviceResult::StrandPtr strand) { m_strand = std::move(strand); }

    net::CallbackFunc callback() {
        return [this](const bson::BSONObj& result, const bson::BSONObj& error, const bool& first) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back({result.jsonString(), error.jsonString(), first,
                               m_strand->running_in_this_thread()});
        };
    }
    std::vector<Call> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    size_t count() { return calls().size(); }

  private:
    net::IoserviceResult::StrandPtr m_strand;
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

bson::BSONObj doc(const char* json) {
    return bson::fromjson(json);
}

class RequestResultTest : public ::testing::Test {
  protected:
    void SetUp() override { recorder.setStrand(strand); }

    // Outlives the I/O threads: callbacks still queued at the end write here.
    Recorder recorder;
    testsupport::IoRunner runner;
    net::IoserviceResult::StrandPtr strand =
        boost::make_shared<net::IoserviceResult::Strand>(runner.io);

    boost::shared_ptr<net::IoserviceResult> make(bool isSub, int timeout, bool isSync,
                                                 bool withCallback = true) {
        return boost::make_shared<net::IoserviceResult>(
            strand, isSub, timeout, isSync,
            withCallback ? recorder.callback() : net::CallbackFunc());
    }
};

const char* const kTimeoutError = "{ \"ErrorID\" : 200003, \"ErrorMsg\" : \"超时\" }";

TEST_F(RequestResultTest, SuccessGoesToTheResultSideOnTheStrand) {
    auto result = make(false, 0, false);
    EXPECT_FALSE(result->isAnswered());
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{a: 1}"));
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 1; }));
    const Call call = recorder.calls()[0];
    EXPECT_EQ(call.result, "{ \"a\" : 1 }");
    EXPECT_EQ(call.error, "{}");
    EXPECT_TRUE(call.first);
    EXPECT_TRUE(call.onStrand);
    EXPECT_TRUE(result->isAnswered());
    bson::BSONObj error;
    EXPECT_EQ(result->takeAnswer(&error).jsonString(), "{ \"a\" : 1 }");
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(RequestResultTest, AnyNonZeroStatusIsAnError) {
    for (int status : {1, 7, -3}) {
        auto result = make(true, 0, false);
        result->giveAnswer(static_cast<net::AnswerStatus>(status), doc("{e: 2}"));
        bson::BSONObj error;
        EXPECT_TRUE(result->takeAnswer(&error).isEmpty()) << status;
        EXPECT_EQ(error.jsonString(), "{ \"e\" : 2 }") << status;
        EXPECT_TRUE(result->takeAnswer(nullptr).isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 3; }));
    for (const Call& call : recorder.calls()) {
        EXPECT_EQ(call.result, "{}");
        EXPECT_EQ(call.error, "{ \"e\" : 2 }");
        EXPECT_TRUE(call.first);
    }
}

TEST_F(RequestResultTest, SecondSingleReplyReplacesTheAnswerButCallsNobody) {
    auto result = make(false, 0, false);
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{n: 1}"));
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{n: 2}"));
    ASSERT_TRUE(waitFor([&] { return recorder.count() >= 1; }));
    ASSERT_TRUE(testsupport::drained(*strand));  // a second call would be queued before
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_EQ(result->takeAnswer(nullptr).jsonString(), "{ \"n\" : 2 }");
}

TEST_F(RequestResultTest, StreamedPartsReachTheCallbackInOrderFirstOnlyOnce) {
    auto result = make(false, 0, false);
    result->setMultiResponse(true);
    for (int i = 1; i <= 3; ++i) {
        bson::BSONObjBuilder b;
        b.append("part", i);
        result->giveAnswer(net::ANSWER_SUCCESS, b.obj());
    }
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 3; }));
    const std::vector<Call> calls = recorder.calls();
    const char* const parts[] = {"{ \"part\" : 1 }", "{ \"part\" : 2 }", "{ \"part\" : 3 }"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].result, parts[i]);
        EXPECT_EQ(calls[i].first, i == 0);
    }
}

TEST_F(RequestResultTest, SubscriptionTakesEveryAnswer) {
    auto result = make(true, 0, false);
    EXPECT_TRUE(result->isSub());
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{k: 1}"));
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{k: 2}"));
    result->giveAnswer(net::ANSWER_ERROR, doc("{k: 3}"));
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 3; }));
    const std::vector<Call> calls = recorder.calls();
    EXPECT_TRUE(calls[0].first);
    EXPECT_FALSE(calls[1].first);
    EXPECT_FALSE(calls[2].first);
    EXPECT_EQ(calls[2].error, "{ \"k\" : 3 }");
}

TEST_F(RequestResultTest, TimeOutAnswersOnceAndLateAnswersAreDropped) {
    auto result = make(false, 1, false);
    std::atomic<int> expired{0};
    result->setExpireHandler([&] { ++expired; });
    const auto start = std::chrono::steady_clock::now();
    result->startTimer();
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    const Call call = recorder.calls()[0];
    EXPECT_EQ(call.result, "{}");
    EXPECT_EQ(call.error, kTimeoutError);
    EXPECT_TRUE(call.first);
    EXPECT_TRUE(call.onStrand);
    EXPECT_TRUE(waitFor([&] { return expired.load() == 1; }));
    EXPECT_TRUE(result->isExpired());

    // A late reply, single or streamed, changes nothing.
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{late: 1}"));
    result->setMultiResponse(true);
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{late: 2}"));
    ASSERT_TRUE(testsupport::drained(*strand));
    EXPECT_EQ(recorder.count(), 1u);
    bson::BSONObj error;
    EXPECT_TRUE(result->takeAnswer(&error).isEmpty());
    EXPECT_EQ(error.jsonString(), kTimeoutError);
    EXPECT_EQ(expired.load(), 1);
}

TEST_F(RequestResultTest, AnswerBeforeTheTimeOutStopsIt) {
    auto result = make(false, 1, false);
    std::atomic<int> expired{0};
    result->setExpireHandler([&] { ++expired; });
    result->startTimer();
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{ok: true}"));
    // A timer armed after the answer stays quiet as well.
    result->startTimer();
    ASSERT_TRUE(waitFor([&] { return recorder.count() == 1; }));
    EXPECT_EQ(expired.load(), 0);
    EXPECT_FALSE(result->isExpired());
    EXPECT_EQ(result->takeAnswer(nullptr).jsonString(), "{ \"ok\" : true }");
}

TEST_F(RequestResultTest, TimeOutRacingAnAnswerNeverOverwritesIt) {
    // The timer handler may already be queued when the reply arrives: run the
    // expiry by hand after the answer.
    auto result = make(false, 5, true, false);
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{first: 1}"));
    result->onTimer(boost::system::error_code());
    bson::BSONObj error;
    EXPECT_EQ(result->takeAnswer(&error).jsonString(), "{ \"first\" : 1 }");
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(result->isExpired());
}

TEST_F(RequestResultTest, BlockingWaitEndsWithTheTimeOut) {
    auto result = make(false, 1, true, false);
    result->startTimer();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(result->waitForComplete(3000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    bson::BSONObj error;
    EXPECT_TRUE(result->takeAnswer(&error).isEmpty());
    EXPECT_EQ(error.jsonString(), kTimeoutError);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(RequestResultTest, BlockingWaitWakesOnAnswerFromAnotherThread) {
    auto result = make(false, 0, true, false);
    EXPECT_FALSE(result->waitForComplete(10));
    std::thread giver([&] {
        bson::BSONObjBuilder b;
        b.append("text", std::string(100, 'x'));
        bson::BSONObj temporary = b.obj();
        result->giveAnswer(net::ANSWER_SUCCESS, temporary);
    });
    result->waitForComplete();
    giver.join();
    // The stored answer outlives the giver's document.
    EXPECT_EQ(result->takeAnswer(nullptr)["text"].String(), std::string(100, 'x'));
    // Answered: returns at once.
    result->waitForComplete();
    EXPECT_TRUE(result->waitForComplete(0));
}

TEST_F(RequestResultTest, NoTimerWithoutTimeOut) {
    auto result = make(false, 0, false);
    result->startTimer();
    // A one-second time-out started afterwards runs out: a timer of the first would have.
    auto later = make(false, 1, false, false);
    later->startTimer();
    ASSERT_TRUE(waitFor([&] { return later->isExpired(); }));
    ASSERT_TRUE(testsupport::drained(*strand));
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_FALSE(result->isAnswered());
    result->killTimer();
}

TEST_F(RequestResultTest, ThrowingCallbackLeavesTheStrandWorking) {
    std::atomic<int> calls{0};
    auto result = boost::make_shared<net::IoserviceResult>(
        strand, true, 0, false, [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
            ++calls;
            throw std::runtime_error("callback failed");
        });
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{a: 1}"));
    result->giveAnswer(net::ANSWER_SUCCESS, doc("{a: 2}"));
    ASSERT_TRUE(waitFor([&] { return calls.load() == 2; }));
    std::atomic<bool> ran{false};
    boost::asio::post(*strand, [&] { ran = true; });
    EXPECT_TRUE(waitFor([&] { return ran.load(); }));
}

TEST_F(RequestResultTest, ConcurrentAnswersGiveExactlyOneFirst) {
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> firsts{0};
        std::atomic<int> calls{0};
        auto result = boost::make_shared<net::IoserviceResult>(
            strand, true, 1, false, [&](const bson::BSONObj&, const bson::BSONObj&, const bool& f) {
                firsts += f ? 1 : 0;
                ++calls;
            });
        result->startTimer();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(
                [&] { result->giveAnswer(net::ANSWER_SUCCESS, bson::fromjson("{x: 1}")); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        ASSERT_TRUE(waitFor([&] { return calls.load() == 4; }));
        EXPECT_EQ(firsts.load(), 1);
    }
}

}  // namespace
