// The end of an API object: once destroy() has returned nothing of the object runs any
// more. Its connection has ended with every pending network step, no library thread
// logs for it, and outside multi-instance mode the engine's threads (the named pools
// included) are gone, so that a host may return from main and let the process tear
// down its static objects (log4cxx among them) at once.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>
#include <boost/weak_ptr.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCConnection.h"
#include "sim/SimServer.h"
#include "tests/support/ApiTestSupport.h"
#include "tests/support/IoRunner.h"

namespace {

namespace fs = std::filesystem;

// Threads that work for an API object: its pools and the engine's dispatch threads.
// The simulated server runs on threads of its own and on the engine's process threads.
bool isApiThread(const std::string& name) {
    static const char* const kPrefixes[] = {"kvtraderapi", "callback", "pushdata", "pushquotedata",
                                            "dispatchThread"};
    for (const char* prefix : kPrefixes) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string currentThreadName() {
    char name[32] = {0};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// Records every log line written on a thread of an API object while `watching` is set.
class LateLogAppender : public log4cxx::AppenderSkeleton {
  public:
    std::atomic<bool> watching{false};

    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        if (!watching.load()) {
            return;
        }
        const std::string thread = currentThreadName();
        if (!isApiThread(thread)) {
            return;
        }
        std::string text;
        log4cxx::helpers::Transcoder::encode(event->getMessage(), text);
        // The pools' own once-a-minute heartbeat belongs to the engine, not to an object.
        if (text.rfind("[threadpool|", 0) == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(thread + ": " + text);
    }
    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct Host : kvi::KvTraderApiCallback {};

// Installs the appender on the root logger at DEBUG (the level at which the most lines
// are written) for the life of the object.
class LogWatch {
  public:
    LogWatch() : m_appender(std::make_shared<LateLogAppender>()) {
        m_root = log4cxx::Logger::getRootLogger();
        m_level = m_root->getLevel();
        m_root->setLevel(log4cxx::Level::getDebug());
        m_root->addAppender(m_appender);
    }
    ~LogWatch() {
        m_root->removeAppender(m_appender);
        m_root->setLevel(m_level);
    }
    LateLogAppender& appender() { return *m_appender; }

  private:
    std::shared_ptr<LateLogAppender> m_appender;
    log4cxx::LoggerPtr m_root;
    log4cxx::LevelPtr m_level;
};

kvi::COrdinaryOrder stockBuy(const char* remark) {
    kvi::COrdinaryOrder o;
    std::strcpy(o.m_strAccountID, "880001");
    std::strcpy(o.m_strMarket, "SH");
    std::strcpy(o.m_strInstrument, "600000");
    o.m_nVolume = 100;
    o.m_dPrice = 10.5;
    o.m_ePriceType = 11;
    o.m_eOperationType = static_cast<kvi::EOperationType>(18);
    std::strcpy(o.m_strCmdRemark, remark);
    return o;
}

// create -> init -> login -> destroy, many times: after each destroy() the connection has
// ended (no network step of it is pending) and no thread of the object writes a line.
TEST(ApiExit, NothingOfTheObjectRunsAfterDestroyReturned) {
    Host host;
    LogWatch watch;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::ApiSession session(&host);
        ASSERT_TRUE(session.start()) << session.why();
        ASSERT_EQ(session.login().errorID(), 0);
        if (round % 2 == 1) {
            // Traffic in flight at the end: an order whose answer and pushes may still
            // be on their way when destroy begins.
            const kvi::COrdinaryOrder order = stockBuy("at exit");
            session.api().order(&order, round, "");
        }
        boost::weak_ptr<net::RPCClient> client = session.api().m_client;
        boost::weak_ptr<net::RPCConnection> connection = session.api().m_client->getConnection();
        ASSERT_FALSE(connection.expired());
        session.destroy();  // destroy() and delete, as a host does before returning
        watch.appender().watching.store(true);
        EXPECT_TRUE(connection.expired()) << "a network step of the connection is still pending";
        EXPECT_TRUE(client.expired()) << "the RPC client is still held by pending work";
        // The server sees the connection end; a thread of the object that was still
        // closing it would log about then.
        EXPECT_TRUE(testsupport::waitFor([&] { return session.server().connectionCount() == 0; }));
        watch.appender().watching.store(false);
    }
    const std::vector<std::string> late = watch.appender().lines();
    EXPECT_TRUE(late.empty()) << late.size() << " line(s) after destroy, first: " << late.front();
}

// A host outside multi-instance mode: destroy() stops the engine and, when it returns, no
// engine or pool thread is left; returning from main then tears down log4cxx safely.
TEST(ApiExitDeathTest, SingleInstanceDestroyLeavesNoLibraryThread) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            sim::registerRecords();
            const std::string root = testsupport::makeTempDir("api_exit");
            const std::string config = root + "/config";
            fs::create_directories(config);
            std::ofstream(config + "/traderApi.ini") << testsupport::defaultApiSettings();
            sim::SimServer server;
            server.start();
            Host host;
            LogWatch watch;
            int failures = 0;
            auto* api = dynamic_cast<kvi::KvTraderApiImplement*>(
                kvi::KvTraderApi::createKvTraderApi(server.address().c_str()));
            api->setDestroyGraceSeconds(0);
            api->setCallback(&host);
            failures += api->initSync(config.c_str()).errorID() != 0;
            failures += api->userLoginSync("demo", "demo", "", "", "").errorID() != 0;
            const kvi::COrdinaryOrder order = stockBuy("exit");
            api->order(&order, 1, "");
            api->destroy();
            delete api;
            watch.appender().watching.store(true);
            std::vector<std::string> left;
            for (const auto& task : fs::directory_iterator("/proc/self/task")) {
                std::ifstream comm(task.path() / "comm");
                std::string name;
                std::getline(comm, name);
                if (isApiThread(name) || name.rfind("net", 0) == 0) {
                    left.push_back(name);
                }
            }
            failures += !left.empty();
            server.stop();
            watch.appender().watching.store(false);
            failures += !watch.appender().lines().empty();
            std::error_code ignored;
            fs::remove_all(root, ignored);
            // exit(), not _Exit(): the static objects are torn down as at a host's return.
            std::exit(failures == 0 ? 0 : 10 + failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
