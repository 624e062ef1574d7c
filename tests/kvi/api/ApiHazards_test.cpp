// Hazards of a trading host's use of the API object, driven through the public interface
// against the simulated server: blocking orders and queries made from inside the push
// callbacks, order statistics started by the login itself, the client id and code of the
// settings in the login envelope but not in the log, and host threads reading the account
// tables while logins rewrite them (the last ones are meant for ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/KvTraderApi.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/HostRecorder.h"
#include "tests/support/IoRunner.h"
#include "utils/qzLog.h"

using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

const char* const kAccount = "880001";  // the simulator's stock account
constexpr auto kLong = testsupport::kPatience;

// The default settings with the request time-out replaced and `appLines` added to [app].
std::string settings(int requestTimeoutSecond, const std::string& appLines = "") {
    std::string text = testsupport::defaultApiSettings();
    const std::string timeout = testsupport::kRequestTimeoutLine;
    text.replace(text.find(timeout), timeout.size(),
                 "requestTimeoutSecond = " + std::to_string(requestTimeoutSecond));
    const std::string app = "[app]\n";
    text.insert(text.find(app) + app.size(), appLines);
    return text;
}

// A host that writes down the callbacks these tests look at, one line each, and that can
// act once inside the next onRtnOrder or onRtnDealDetail the way a trading program does.
struct Host : kvi::KvTraderApiCallback, testsupport::EventLog {
    std::mutex armMutex;
    std::string armedFor;  // "onRtnOrder" or "onRtnDealDetail"
    std::function<void()> armed;

    void arm(const std::string& callback, std::function<void()> action) {
        std::lock_guard<std::mutex> lock(armMutex);
        armedFor = callback;
        armed = std::move(action);
    }
    // Taken under the lock, run outside it: the action blocks.
    void runArmed(const std::string& callback) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(armMutex);
            if (armedFor != callback || !armed) {
                return;
            }
            action.swap(armed);
            armedFor.clear();
        }
        action();
    }

    void onUserLogin(const char* userName, const char*, int nRequestId,
                     const kvi::KvError& error) override {
        note("login " + std::string(userName) + " " + std::to_string(nRequestId) + " " +
             std::to_string(error.errorID()));
    }
    void onOrder(int nRequestId, int nOrderID, const char*, const kvi::KvError& error) override {
        note("answer " + std::to_string(nRequestId) + " " + std::to_string(error.errorID()) + " " +
             std::to_string(nOrderID));
    }
    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus status, int,
                          const char*) override {
        note("status " + std::string(accountID) + " " + std::to_string(static_cast<int>(status)));
    }
    void onRtnOrder(const kvi::COrderInfo* order) override {
        note("order " + std::to_string(order->m_nID) + " " + std::to_string(order->m_eStatus));
        runArmed("onRtnOrder");
    }
    void onRtnDealDetail(const kvi::CDealDetail* deal) override {
        note("deal " + std::to_string(deal->m_nCommandID));
        runArmed("onRtnDealDetail");
    }
    void onRtnOrderStat(const kvi::COrderStat* p) override {
        char line[240];
        std::snprintf(line, sizeof line, "stat %d %s %s %.4f %d %d %s", p->m_nOrderID,
                      p->m_strExchangeID, p->m_strInstrumentID, p->m_dAveragePrice,
                      p->m_nTradeVolume, p->m_nTradeCount, p->m_strRemark);
        note(line);
    }
    void onRtnAccountDetail(const char* accountID, const kvi::CAccountDetail*) override {
        note(std::string("funds ") + accountID);
    }
};

// ---------------------------------------------------------------- server-side records

qzservice::CAccountInfoPtr simAccount(const std::string& id = kAccount) {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_nBrokerType = 2;
    account->m_nPlatformID = 0;
    account->m_strBrokerID = "sim";
    account->m_nAccountType = 0;
    account->m_strAccountID = id;
    return account;
}

boost::shared_ptr<qzservice::COrderCommand> command(int id, int status, const std::string& remark,
                                                    const std::string& account = kAccount) {
    auto c = boost::make_shared<qzservice::COrderCommand>();
    c->m_nID = id;
    c->m_eStatus = status;
    c->m_strCmdLog = remark;
    qzservice::CCodeOrderParam param;
    param.m_account = simAccount(account);
    c->m_stockParams.push_back(param);
    return c;
}

// A deal of a command; its own remark is empty, so the command's is the one reported.
boost::shared_ptr<qzservice::CDealDetail> deal(int orderID, const std::string& exchange,
                                               const std::string& code, const std::string& tradeID,
                                               double price, int volume) {
    auto d = boost::make_shared<qzservice::CDealDetail>();
    d->m_accountInfo = simAccount();
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_nCommandID = orderID;
    d->m_kvTag = tag;
    d->m_strExchangeID = exchange;
    d->m_strInstrumentID = code;
    d->m_strTradeID = tradeID;
    d->m_dPrice = price;
    d->m_nVolume = volume;
    return d;
}

bson::BSONObj encoded(const qzservice::IData& record) {
    bson::BSONObjBuilder b;
    record.appendElements(b);
    return b.obj();
}

bson::BSONObj okError() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

// The login's replay of existing order commands: one page holding `commands`.
sim::SimHandler commandsPage(std::vector<boost::shared_ptr<qzservice::COrderCommand>> commands) {
    return [commands](const sim::SimRequest&) {
        bson::BSONObjBuilder b;
        b.append("error", okError());
        bson::BSONArrayBuilder list(b.subarrayStart("cmds"));
        for (const auto& c : commands) {
            list.append(encoded(*c));
        }
        list.done();
        sim::SimReply reply;
        reply.parts.push_back(b.obj());
        return reply;
    };
}

// A "queryDataByCmdId" answer holding `records`.
sim::SimReply answerWith(const std::vector<qzservice::IDataPtr>& records) {
    bson::BSONObjBuilder b;
    b.append("error", okError());
    bson::BSONArrayBuilder list(b.subarrayStart("content"));
    for (const auto& record : records) {
        list.append(encoded(*record));
    }
    list.done();
    sim::SimReply reply;
    reply.parts.push_back(b.obj());
    return reply;
}

// The "pushData" parameters of a funds record of account `id`.
bson::BSONObj fundsPush(const std::string& id) {
    auto funds = boost::make_shared<qzservice::CAccountDetail>();
    funds->m_accountInfo = simAccount(id);
    bson::BSONObjBuilder b;
    b.append("accountInfo", encoded(*simAccount()));
    b.append("resp", encoded(*funds));
    b.append("error", okError());
    return b.obj();
}

kvi::COrdinaryOrder stockBuy(const char* remark) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, kAccount);
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.0;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, remark);
    return o;
}

class ApiHazards : public ::testing::Test {
  protected:
    void start(const std::string& text = testsupport::defaultApiSettings()) {
        session.reset(new testsupport::ApiSession(&host, sim::defaultSimData(), text));
        ASSERT_TRUE(session->start()) << session->why();
    }
    void TearDown() override { session.reset(); }

    kvi::KvTraderApi& api() { return session->api(); }
    sim::SimServer& server() { return session->server(); }
    // Queries pass once the account's login status has come.
    void loginAndWaitForTheAccount() {
        ASSERT_EQ(session->login().errorID(), 0);
        ASSERT_TRUE(host.waitFor("status " + std::string(kAccount) + " 0"));
    }
    // Everything the server answered or pushed before has reached the host once it has
    // seen this funds push: answers and pushes share the connection and its strand.
    void fence(const std::string& id) {
        ASSERT_TRUE(waitFor([&] { return server().push("pushData", fundsPush(id)) == 1; }));
        ASSERT_TRUE(host.waitFor("funds " + id));
    }

    Host host;
    std::unique_ptr<testsupport::ApiSession> session;
};

// ---------------------------------------------------------------- blocking calls in pushes

// The library's own wait is short, so a call stalled behind the push strand comes back
// with a time-out instead of hanging the test; a call that returns must also have done so
// well before that time-out. The blocking queries add 5 s of their own to the time-out
// when their answer cannot even time out, so the host's action may last that long twice.
constexpr int kShortTimeoutSeconds = 20;
constexpr long long kPromptMs = 10000;  // half the time-out, whatever the load
constexpr auto kActionLimit = std::chrono::seconds(2 * (kShortTimeoutSeconds + 5) + 4);

// What one blocking call made inside a callback gave back.
struct Outcome {
    int errorID = -12345;
    long long elapsedMs = 0;
    std::vector<int> ids;  // the order id, or the order ids / volumes of the records
};

template <class Call>
Outcome timed(Call call) {
    Outcome out;
    const auto begin = std::chrono::steady_clock::now();
    call(out);
    out.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin)
                        .count();
    return out;
}

TEST_F(ApiHazards, BlockingOrderAndQueryInsideOrderAndDealPushesReturnTheirAnswers) {
    start(settings(kShortTimeoutSeconds));
    loginAndWaitForTheAccount();

    struct Row {
        const char* callback;
        const char* query;
    };
    const Row rows[] = {
        {"onRtnOrder", "reqOrderDetailSync"},
        {"onRtnOrder", "reqPositionDetailSync"},
        {"onRtnDealDetail", "reqOrderDetailSync"},
        {"onRtnDealDetail", "reqPositionDetailSync"},
    };
    int row = 0;
    for (const Row& r : rows) {
        ++row;
        SCOPED_TRACE(std::string(r.callback) + " / " + r.query);
        const std::string remark = "inside " + std::to_string(row);
        const std::string query = r.query;
        // Shared with the action, which runs on the push strand and may outlive a failed
        // wait.
        struct Done {
            Outcome placed;
            Outcome asked;
            std::atomic<bool> done{false};
        };
        auto state = std::make_shared<Done>();
        const int requestId = 100 + row;
        host.arm(r.callback, [this, state, remark, query, requestId] {
            kvi::KvTraderApi& a = api();
            // An order whose answer handler needs the order tables, queued on the answer
            // strand ahead of the blocking calls' answers: a callback made with those tables
            // held would stall all of them.
            const kvi::COrdinaryOrder queued = stockBuy("queued");
            a.order(&queued, requestId, "");
            state->placed = timed([&](Outcome& o) {
                const kvi::COrdinaryOrder inner = stockBuy(remark.c_str());
                kvi::KvError error(777, "unset");
                o.ids.push_back(a.orderSync(&inner, error, ""));
                o.errorID = error.errorID();
            });
            state->asked = timed([&](Outcome& o) {
                kvi::KvError error(777, "unset");
                if (query == "reqOrderDetailSync") {
                    for (const kvi::COrderDetail& d : a.reqOrderDetailSync(kAccount, error, "")) {
                        o.ids.push_back(d.m_nCommandID);
                    }
                } else {
                    for (const kvi::CPositionDetail& p :
                         a.reqPositionDetailSync(kAccount, error, "")) {
                        o.ids.push_back(p.m_nVolume);
                    }
                }
                o.errorID = error.errorID();
            });
            state->done = true;
        });

        // An order filled at once: its command and deal pushes set the action off.
        const kvi::COrdinaryOrder outer = stockBuy(("outer " + std::to_string(row)).c_str());
        kvi::KvError error;
        const int outerID = api().orderSync(&outer, error, "");
        ASSERT_EQ(error.errorID(), 0) << error.errorMsg();
        ASSERT_TRUE(waitFor([&] { return state->done.load(); }, kActionLimit));
        const Outcome& placed = state->placed;
        const Outcome& asked = state->asked;

        EXPECT_EQ(placed.errorID, 0);
        EXPECT_LT(placed.elapsedMs, kPromptMs);
        ASSERT_EQ(placed.ids.size(), 1u);
        const int innerID = placed.ids.front();
        sim::SimOrder booked;
        ASSERT_TRUE(server().order(innerID, booked)) << innerID;
        EXPECT_EQ(booked.remark, remark);
        EXPECT_NE(innerID, outerID);

        EXPECT_EQ(asked.errorID, 0);
        EXPECT_LT(asked.elapsedMs, kPromptMs);
        if (query == "reqOrderDetailSync") {
            // Orders of the book, the two placed around this query among them, each once.
            std::set<int> book;
            for (const sim::SimOrder& o : server().orders()) {
                book.insert(o.id);
            }
            const std::set<int> seen(asked.ids.begin(), asked.ids.end());
            EXPECT_EQ(seen.size(), asked.ids.size());
            EXPECT_TRUE(std::includes(book.begin(), book.end(), seen.begin(), seen.end()));
            EXPECT_EQ(seen.count(outerID), 1u);
            EXPECT_EQ(seen.count(innerID), 1u);
        } else {
            // One position of SH 600000, bought 100 at a time, at least the outer order's.
            ASSERT_EQ(asked.ids.size(), 1u);
            EXPECT_GE(asked.ids.front(), 100 * row);
        }

        // The push strand went on: both orders end, the inner one after the callback.
        EXPECT_TRUE(host.waitFor("order " + std::to_string(outerID) + " 4"));
        EXPECT_TRUE(host.waitFor("order " + std::to_string(innerID) + " 4"));
        EXPECT_TRUE(host.waitFor("deal " + std::to_string(innerID)));
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                return host.withPrefix("answer " + std::to_string(requestId) + " 0 ").size() == 1;
            },
            kLong));
    }
}

// ---------------------------------------------------------------- statistics from the login

TEST_F(ApiHazards, LoginReloadsTheRunningCommandsDealsAndReportsTheirStatistics) {
    struct Row {
        const char* login;
        bool blocking;
    };
    const Row rows[] = {{"userLoginSync", true}, {"userLogin", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.login);
        session.reset();
        host.clear();
        start();
        // Held at login: a running command (reloaded), a finished one and a running one of
        // an account the user does not have (neither reloaded).
        server().setHandler("queryCommands",
                            commandsPage({command(42, 2, "held at login"), command(43, 4, "done"),
                                          command(44, 2, "foreign", "999")}));
        // Owned with the handler: the server may still run it after this body has ended.
        struct Seen {
            std::mutex mutex;
            std::vector<std::string> requests;
        };
        auto seen = std::make_shared<Seen>();
        server().setHandler("queryDataByCmdId", [seen](const sim::SimRequest& q) {
            auto found = q.records.find("account");
            auto account = found != q.records.end()
                               ? boost::dynamic_pointer_cast<qzservice::CAccountInfo>(found->second)
                               : qzservice::CAccountInfoPtr();
            {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->requests.push_back(std::to_string(q.param.getIntField("typeId")) + " " +
                                         std::to_string(q.param.getIntField("cmdId")) + " " +
                                         (account ? account->m_strAccountID : "(none)"));
            }
            return answerWith({deal(42, "SH", "600000", "T1", 10.0, 100),
                               deal(42, "SZ", "000001", "T2", 20.0, 200),
                               deal(42, "SH", "600000", "T3", 12.0, 100)});
        });
        api().enableOrderStat(true);
        if (r.blocking) {
            ASSERT_EQ(session->login().errorID(), 0);
        } else {
            api().userLogin("demo", "demo", 7, "", "", "");
            ASSERT_TRUE(host.waitFor("login demo 7 0"));
        }
        ASSERT_TRUE(waitFor([&] { return host.withPrefix("stat ").size() >= 2; }, kLong));
        fence("F1");
        const std::vector<std::string> expected = {"stat 42 SH 600000 11.0000 200 2 held at login",
                                                   "stat 42 SZ 000001 20.0000 200 1 held at login"};
        EXPECT_EQ(host.withPrefix("stat "), expected);
        std::lock_guard<std::mutex> lock(seen->mutex);
        EXPECT_EQ(seen->requests, std::vector<std::string>{"544 42 880001"});
    }
}

// ---------------------------------------------------------------- login envelope and log

// Every line any logger writes goes to one file while these tests run.
class ApiLoginEnvelope : public ApiHazards {
  protected:
    static void SetUpTestSuite() {
        s_dir = testsupport::makeTempDir("api_hazards_log");
        ASSERT_FALSE(s_dir.empty());
        configure(
            "log4j.rootLogger=ALL, all\n"
            "log4j.appender.all=org.apache.log4j.FileAppender\n"
            "log4j.appender.all.File=" +
            s_dir +
            "/all.log\n"
            "log4j.appender.all.layout=org.apache.log4j.PatternLayout\n"
            "log4j.appender.all.layout.ConversionPattern=%c|%p|%m%n\n");
    }
    static void TearDownTestSuite() {
        configure("log4j.rootLogger=OFF\n");
        std::error_code ignored;
        fs::remove_all(s_dir, ignored);
    }
    static void configure(const std::string& properties) {
        const std::string path = s_dir + "/log.properties";
        std::ofstream(path) << properties;
        utils::logCenter()->init(path, false);
    }
    static std::string logText() {
        std::ifstream in(s_dir + "/all.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string s_dir;
};

std::string ApiLoginEnvelope::s_dir;

TEST_F(ApiLoginEnvelope, ClientIdAndCodeOfTheSettingsReachTheEnvelopeButNotTheLog) {
    struct Row {
        const char* name;
        const char* appLines;
        const char* hostAppId;
        const char* hostAuthCode;
        const char* wantAppId;
        const char* wantAuthCode;
    };
    const Row rows[] = {
        {"settings", "clientAppId = desk_2.1\nclientAuthCode = 0f1e2d3c4b5a6978\n", "", "",
         "desk_2.1", "0f1e2d3c4b5a6978"},
        // The host's pair counts only for a relay.
        {"host pair without relay", "clientAppId = desk_2.2\nclientAuthCode = 1a2b3c4d5e6f7081\n",
         "host_app", "00112233aabbccdd", "desk_2.2", "1a2b3c4d5e6f7081"},
        {"host pair through a relay",
         "isRelay = 1\nclientAppId = desk_2.3\nclientAuthCode = 99aa88bb77cc66dd\n", "relay_app",
         "ffeeddccbbaa9988", "relay_app", "ffeeddccbbaa9988"},
        {"defaults", "", "", "", "ef_nia_3.5", "a1d5b08e3c6f2947"},
    };
    std::vector<std::string> secrets;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        session.reset();
        start(settings(testsupport::kRequestTimeoutSecond, r.appLines));
        const kvi::KvError result =
            api().userLoginSync("demo", "demo", "", r.hostAppId, r.hostAuthCode);
        ASSERT_EQ(result.errorID(), 0) << result.errorMsg();

        sim::SimRequest login;
        ASSERT_TRUE(server().lastRequest("proxy.login", login));
        for (const char* part : {"param", "param1"}) {
            SCOPED_TRACE(part);
            const bson::BSONObj sent = login.envelope.getObjectField(part);
            EXPECT_EQ(std::string(sent.getStringField("clientappid")), r.wantAppId);
            EXPECT_EQ(std::string(sent.getStringField("clientauthcode")), r.wantAuthCode);
        }

        // The envelope was logged with its id, and no code of this or an earlier login
        // is in any line.
        secrets.push_back(r.wantAuthCode);
        if (r.hostAuthCode[0] != '\0') {
            secrets.push_back(r.hostAuthCode);
        }
        const std::string text = logText();
        EXPECT_NE(text.find("userLogin userName: demo"), std::string::npos);
        EXPECT_NE(text.find(r.wantAppId), std::string::npos);
        for (const std::string& secret : secrets) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        }
    }
}

// ---------------------------------------------------------------- host reads during logins

// Reader threads that run `read` in a loop from before the first login until after the
// second; `read` checks one result and returns whether it found the logged-in state.
class Readers {
  public:
    Readers(int count, std::function<bool()> read) : m_read(std::move(read)), m_counts(count) {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, i] {
                while (!m_stop.load()) {
                    if (m_read()) {
                        m_counts[i].filled.fetch_add(1);
                    }
                    m_counts[i].loops.fetch_add(1);
                    std::this_thread::yield();
                }
            });
        }
    }
    ~Readers() { stop(); }
    // Each thread has read at least `loops` times.
    bool running(long loops) {
        return waitFor([&] {
            for (const Count& c : m_counts) {
                if (c.loops.load() < loops) {
                    return false;
                }
            }
            return true;
        });
    }
    void stop() {
        m_stop = true;
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }
    // Every thread saw the logged-in state at least once.
    bool allSawTheLogin() const {
        for (const Count& c : m_counts) {
            if (c.filled.load() == 0) {
                return false;
            }
        }
        return true;
    }

  private:
    struct Count {
        std::atomic<long> loops{0};
        std::atomic<long> filled{0};
    };
    std::function<bool()> m_read;
    std::vector<Count> m_counts;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Two asynchronous logins in a row, each waited for.
void loginTwice(kvi::KvTraderApi& api, Host& host) {
    api.userLogin("demo", "demo", 1, "", "", "");
    ASSERT_TRUE(host.waitFor("login demo 1 0"));
    api.userLogin("demo", "demo", 2, "", "", "");
    ASSERT_TRUE(host.waitFor("login demo 2 0"));
}

TEST_F(ApiHazards, AccountTablesReadByHostThreadsWhileTwoLoginsRewriteThem) {
    start();
    std::mutex faultsMutex;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(faultsMutex);
        if (faults.size() < 20) {
            faults.push_back(text);
        }
    };
    // The account's keys, then its product by key: nothing, or the one account of
    // product 1 (its product may lag behind its key while the login fills the tables).
    auto readKeys = [&]() -> bool {
        kvi::CAccountKey keys[4];
        for (kvi::CAccountKey& k : keys) {
            std::strcpy(k.m_strAccountKey, "untouched");
        }
        const kvi::KvError error = api().getKey(kAccount, keys, 4);
        if (error.errorID() == 200004) {
            if (std::strcmp(keys[0].m_strAccountKey, "untouched") != 0) {
                fault("a key written with 200004");
            }
            return false;
        }
        if (error.errorID() != 0 || std::strcmp(keys[0].m_strAccountID, kAccount) != 0 ||
            std::strcmp(keys[1].m_strAccountKey, "untouched") != 0) {
            fault("getKey " + std::to_string(error.errorID()) + " " + keys[0].m_strAccountID +
                  " / " + keys[1].m_strAccountKey);
            return false;
        }
        const int product = api().reqProductIdByAccountKey(keys[0].m_strAccountKey);
        if (product != 0 && product != 1) {
            fault("product " + std::to_string(product));
        }
        return product == 1;
    };
    // A blocking query, which looks the account up by its id: not found, not logged in
    // (yet, or again after the second login cleared the statuses), or answered.
    auto readPositions = [&]() -> bool {
        kvi::KvError error(777, "unset");
        const std::vector<kvi::CPositionDetail> positions =
            api().reqPositionDetailSync(kAccount, error, "");
        const int id = error.errorID();
        if (id != 0 && id != -1 && id != 300000) {
            fault("reqPositionDetailSync " + std::to_string(id) + " " + error.errorMsg());
        }
        return id == 0;
    };

    {
        Readers keyReaders(3, readKeys);
        Readers queryReaders(1, readPositions);
        ASSERT_TRUE(keyReaders.running(5));
        ASSERT_TRUE(queryReaders.running(5));
        ASSERT_NO_FATAL_FAILURE(loginTwice(api(), host));
        ASSERT_TRUE(host.waitFor("status " + std::string(kAccount) + " 0"));
        ASSERT_TRUE(waitFor([&] { return keyReaders.allSawTheLogin(); }, kLong));
        ASSERT_TRUE(waitFor([&] { return queryReaders.allSawTheLogin(); }, kLong));
    }
    {
        std::lock_guard<std::mutex> lock(faultsMutex);
        EXPECT_EQ(faults, std::vector<std::string>());
    }

    // After both logins: one key for the account, in product 1.
    kvi::CAccountKey keys[4];
    ASSERT_EQ(api().getKey(kAccount, keys, 4).errorID(), 0);
    EXPECT_STREQ(keys[0].m_strAccountID, kAccount);
    EXPECT_EQ(keys[0].m_nBrokerType, 2);
    EXPECT_STREQ(keys[1].m_strAccountKey, "");
    EXPECT_EQ(api().reqProductIdByAccountKey(keys[0].m_strAccountKey), 1);
    EXPECT_EQ(api().reqProductIdByAccountKey(kAccount), 0);  // by exact key only
    // The statuses the second login cleared come back, and queries pass again.
    EXPECT_TRUE(waitFor([&] { return readPositions(); }, kLong));
}

// Every login assigns the user name on the host's thread while other threads read the text
// getUserName handed them (a race for ThreadSanitizer if the text were the assigned string
// itself), and a login under a longer name must not free a text already handed out.
TEST_F(ApiHazards, UserNameReadByHostThreadsWhileTwoLoginsSetIt) {
    start();
    std::atomic<int> faults{0};
    {
        Readers readers(3, [&]() -> bool {
            const std::string name = api().getUserName();
            if (name != "" && name != "demo") {
                ++faults;
            }
            return name == "demo";
        });
        ASSERT_TRUE(readers.running(5));
        ASSERT_NO_FATAL_FAILURE(loginTwice(api(), host));
        ASSERT_TRUE(waitFor([&] { return readers.allSawTheLogin(); }, kLong));
    }
    EXPECT_EQ(faults.load(), 0);
    const char* handedOut = api().getUserName();
    EXPECT_STREQ(handedOut, "demo");

    const std::string longer(90, 'u');
    EXPECT_NE(api().userLoginSync(longer.c_str(), "pw", "", "", "").errorID(), 0);
    EXPECT_EQ(api().getUserName(), longer);
    EXPECT_STREQ(handedOut, "demo");
}

}  // namespace
