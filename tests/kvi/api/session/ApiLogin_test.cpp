// The login as the host meets it against the simulated server: the accounts a successful
// login reports are queryable at once, one login has one outcome whatever shape the
// server's answer takes, and a login whose connection is lost on the way is tried again
// once, silently, when the connection is back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvi/api/KvTraderApiImp.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

using testsupport::waitFor;

namespace {

struct LoginAnswer {
    int requestId;
    int errorId;
    std::string message;
};

struct Host : kvi::KvTraderApiCallback {
    std::mutex mutex;
    std::vector<LoginAnswer> logins;
    std::vector<std::string> statuses;  // account ids in the order their status was heard
    // Set: the first login-status notification waits for it (it holds the pushdata strand).
    std::shared_future<void> holdFirstStatus;

    void onUserLogin(const char*, const char*, int requestId, const kvi::KvError& e) override {
        std::lock_guard<std::mutex> lock(mutex);
        logins.push_back(LoginAnswer{requestId, e.errorID(), e.errorMsg()});
    }
    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus, int,
                          const char*) override {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            first = statuses.empty();
            statuses.push_back(accountID);
        }
        if (first && holdFirstStatus.valid()) {
            holdFirstStatus.wait_for(std::chrono::seconds(20));
        }
    }
    std::vector<LoginAnswer> loginAnswers() {
        std::lock_guard<std::mutex> lock(mutex);
        return logins;
    }
};

// The default book with a second stock account in the same work flow.
sim::SimData twoAccounts() {
    sim::SimData data = sim::defaultSimData();
    sim::SimAccount second = data.accounts.front();
    second.accountId = "880002";
    second.shAccount = "A000000002";
    second.szAccount = "0000000002";
    data.accounts.push_back(second);
    data.products.front().workFlows.front().accounts.push_back("880002");
    return data;
}

std::string settingsWith(const std::string& line) {
    std::string text = testsupport::defaultApiSettings();
    const std::string app = "[app]\n";
    text.insert(text.find(app) + app.size(), line + "\n");
    return text;
}

// The server pushes the accounts' login status just before the last answer of the login
// chain; the host hears the status on the pushdata strand, which is kept busy here by
// its own first notification. The login that returned success must have the accounts
// queryable all the same.
TEST(ApiLogin, AccountsAreQueryableWhenTheLoginReturns) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Host host;
        std::promise<void> release;
        host.holdFirstStatus = release.get_future().share();
        testsupport::ApiSession session(&host, twoAccounts());
        session.server().setLoginStatusBefore("queryProductPortfolios");
        ASSERT_TRUE(session.start()) << session.why();
        ASSERT_EQ(session.login().errorID(), 0);
        for (const char* account : {"880001", "880002"}) {
            kvi::KvError error;
            kvi::CAccountDetail detail = session.api().reqAccountDetailSync(account, error, "");
            EXPECT_EQ(error.errorID(), 0) << account << ": " << error.errorMsg();
            EXPECT_STREQ(detail.m_strAccountID, account);
        }
        release.set_value();
        // Both statuses still reach the host, once each.
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(host.mutex);
            return host.statuses.size() == 2;
        }));
    }
}

// A login answer in parts: "last" false on the first part, the result on the final one.
// The host hears one outcome, the one the library acts on.
TEST(ApiLogin, AnswerInPartsIsDecidedOnceOnTheWholeAnswer) {
    struct Case {
        const char* name;
        int result;  // "result" of the final part
        int expected;
        bool loggedIn;
    };
    const Case cases[] = {
        {"accepted", 0, 0, true},
        {"refused", 8, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        testsupport::ApiSession session(&host);
        const sim::SimData data = sim::defaultSimData();
        session.server().setHandler("proxy.login", [c, data](const sim::SimRequest&) {
            sim::SimReply reply;
            reply.parts.push_back(
                BSON("currenttime" << static_cast<int>(std::time(nullptr)) << "last" << false));
            bson::BSONObjBuilder last;
            last.append("result", c.result);
            if (c.result == 0) {
                last.append("sessionTag", data.sessionTag);
                last.append("module_auth", data.moduleAuth);
            } else {
                last.append("reason", "密码输入错误");
            }
            last.append("last", true);
            reply.parts.push_back(last.obj());
            return reply;
        });
        ASSERT_TRUE(session.start()) << session.why();
        // Blocking form.
        const kvi::KvError sync = session.login();
        EXPECT_EQ(sync.errorID(), c.expected) << sync.errorMsg();
        EXPECT_EQ(session.api().getKey("880001", 2, nullptr), c.loggedIn);
        // Asynchronous form: exactly one onUserLogin, after the chain when accepted.
        session.api().userLogin("demo", "demo", 77, "", "", "");
        ASSERT_TRUE(waitFor([&] { return !host.loginAnswers().empty(); }));
        if (c.loggedIn) {
            ASSERT_TRUE(session.server().waitForRequests("queryProductPortfolios", 2));
        }
        // Whatever else was coming has come: the chain's last request was answered, or a
        // refused login asked for nothing more.
        ASSERT_TRUE(session.server().waitForRequests("proxy.login", 2));
        const std::vector<LoginAnswer> answers = host.loginAnswers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].requestId, 77);
        EXPECT_EQ(answers[0].errorId, c.expected) << answers[0].message;
        EXPECT_EQ(session.server().requestCount("getUserInfo"), c.loggedIn ? 2 : 0);
    }
}

// A login answer without "result": a failure for the host, and nothing of the login chain
// runs (no account becomes known).
TEST(ApiLogin, AnswerWithoutResultIsAFailureAndLogsNothingIn) {
    Host host;
    testsupport::ApiSession session(&host);
    session.server().setHandler("proxy.login", [](const sim::SimRequest&) {
        sim::SimReply reply;
        reply.parts.push_back(BSON("currenttime" << static_cast<int>(std::time(nullptr))));
        return reply;
    });
    ASSERT_TRUE(session.start()) << session.why();
    const kvi::KvError result = session.login();
    EXPECT_EQ(result.errorID(), 300001);
    EXPECT_FALSE(session.api().getKey("880001", 2, nullptr));
    EXPECT_EQ(session.server().requestCount("queryCommands"), 0);
    EXPECT_EQ(session.server().requestCount("getUserInfo"), 0);
}

// The connection drops while the login is on its way ("End of file" on the client): the
// asynchronous login is sent once more when the connection is back, and the host hears
// only that second outcome.
TEST(ApiLogin, LoginLostWithTheConnectionIsRetriedOnceWhenItIsBack) {
    Host host;
    testsupport::ApiSession session(&host, sim::defaultSimData(),
                                    settingsWith("reconnectSecond = 1"));
    ASSERT_TRUE(session.start()) << session.why();
    session.server().setDropOnOperation("proxy.login");
    session.api().userLogin("demo", "demo", 5, "", "", "");
    ASSERT_TRUE(session.server().waitForRequests("proxy.login", 1));
    session.server().setDropOnOperation("");
    ASSERT_TRUE(waitFor([&] { return !host.loginAnswers().empty(); }, std::chrono::seconds(30)));
    const std::vector<LoginAnswer> answers = host.loginAnswers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId, 5);
    EXPECT_EQ(answers[0].errorId, 0) << answers[0].message;
    EXPECT_EQ(session.server().requestCount("proxy.login"), 2);
    EXPECT_TRUE(session.api().getKey("880001", 2, nullptr));
}

// A refusal by the server is not sent again: the same credentials twice would only count
// twice toward a lock-out.
TEST(ApiLogin, RefusedLoginIsNotRepeated) {
    Host host;
    testsupport::ApiSession session(&host);
    session.server().setLoginResult(8, "密码输入错误");
    ASSERT_TRUE(session.start()) << session.why();
    session.api().userLogin("demo", "demo", 6, "", "", "");
    ASSERT_TRUE(waitFor([&] { return !host.loginAnswers().empty(); }));
    const std::vector<LoginAnswer> answers = host.loginAnswers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].errorId, 8);
    EXPECT_EQ(session.server().requestCount("proxy.login"), 1);
}

}  // namespace
