// Requests still open when the host destroys the API object: the answers the closing
// connection produces for them arrive on the engine's threads after destroy has
// returned and the object is gone (multi-instance mode keeps the engine running), and
// must never reach the object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct Host : kvi::KvTraderApiCallback {
    std::atomic<int> answers{0};
    void onOrder(int, int, const char*, const kvi::KvError&) override { ++answers; }
};

kvi::COrdinaryOrder stockBuy() {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.5;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, "open at destroy");
    return o;
}

TEST(ApiDestroy, AnswerOfARequestLeftOpenNeverReachesTheDestroyedObject) {
    Host host;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        testsupport::ApiSession session(&host);
        // The server holds the order until the object is gone, then answers nothing.
        session.server().setHandler("createCommand", [released](const sim::SimRequest&) {
            released.wait_for(std::chrono::seconds(3));
            sim::SimReply reply;
            reply.answer = false;
            return reply;
        });
        ASSERT_TRUE(session.start()) << session.why();
        ASSERT_EQ(session.login().errorID(), 0);
        const kvi::COrdinaryOrder order = stockBuy();
        session.api().order(&order, 5, "");
        ASSERT_TRUE(session.server().waitForRequests("createCommand", 1));
        session.destroy();  // destroys and deletes the object with the order open
        release.set_value();
    }
    // The closing connection answers the open order with a network error on the engine's
    // threads; give it the time to do so while this process and its sanitizers watch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host.answers.load(), 0);
}

TEST(ApiDestroy, LateAnswerOfADelayedRequestNeverReachesTheDestroyedObject) {
    Host host;
    {
        testsupport::ApiSession session(&host);
        ASSERT_TRUE(session.start()) << session.why();
        ASSERT_EQ(session.login().errorID(), 0);
        session.server().setDelay("createCommand", 300);
        const kvi::COrdinaryOrder order = stockBuy();
        session.api().order(&order, 6, "");
        ASSERT_TRUE(session.server().waitForRequests("createCommand", 1));
        session.destroy();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(host.answers.load(), 0);
}

}  // namespace
