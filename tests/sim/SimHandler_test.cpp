// Scripted answers of the simulated server reach the API object as the built-in
// ones do: a handler replaces an operation's answer (and may read the server's
// own observers while it runs), a throwing handler is answered with an error,
// and an empty handler restores the built-in answer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"
#include "utils/bson.h"

using testsupport::waitFor;

namespace {

struct Host : kvi::KvTraderApiCallback {};

bson::BSONObj ok() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

// The flow-control settings the object holds, read under the lock that guards them.
std::pair<int, long long> flowSettings(kvi::KvTraderApiImplement& api) {
    std::lock_guard<std::recursive_mutex> lock(api.m_orderMapsMutex);
    return {api.m_nMaxOrderNum, api.m_nFlowWindowMicroSec};
}

TEST(SimHandler, ScriptedAnswerReplacesTheBuiltInOneAndMayReadTheServer) {
    Host host;
    testsupport::ApiSession session(&host);
    std::atomic<int> seenBefore{-1};
    sim::SimServer* server = &session.server();
    session.server().setHandler("queryServerConfig", [&, server](const sim::SimRequest& r) {
        EXPECT_EQ(r.operation, "queryServerConfig");
        seenBefore = server->requestCount("getMarketAndTradeDay");  // no self-deadlock
        sim::SimReply reply;
        reply.parts.push_back(
            BSON("error" << ok() << "maxNum" << 7 << "stockDurationMilliSec" << 2500));
        return reply;
    });
    ASSERT_TRUE(session.start()) << session.why();
    ASSERT_EQ(session.login().errorID(), 0);
    ASSERT_TRUE(waitFor([&] { return flowSettings(session.api()).first == 7; }));
    EXPECT_EQ(flowSettings(session.api()).second, 2500000);
    EXPECT_GE(seenBefore.load(), 0);
}

TEST(SimHandler, ThrowingHandlerIsAnsweredWithAnErrorAndEmptyHandlerRestores) {
    Host host;
    testsupport::ApiSession session(&host);
    session.server().setHandler("getUserInfo", [](const sim::SimRequest&) -> sim::SimReply {
        throw std::runtime_error("scripted failure");
    });
    ASSERT_TRUE(session.start()) << session.why();
    const kvi::KvError failed = session.login();
    EXPECT_EQ(failed.errorID(), 300000);
    EXPECT_EQ(std::string(failed.errorMsg()), "scripted failure");

    session.server().setHandler("getUserInfo", sim::SimHandler());
    const kvi::KvError again = session.login();
    EXPECT_EQ(again.errorID(), 0) << again.errorMsg();
    EXPECT_EQ(session.server().requestCount("getUserInfo"), 2);
}

}  // namespace
