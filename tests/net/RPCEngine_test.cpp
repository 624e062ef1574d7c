// The engine: built without threads, started once from an INI file (logging, compression
// switch, watches, threads, pools, strands, report timer), stopped and joined. The tests
// run in file order: construction first, then start-up, then the stop, which is last.
// A second configuration (no network thread, a report period of 0) runs in a child
// process of its own, since start-up happens once per process.
#include "libs/base/src/net/RPCEngine.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <float.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCServer.h"
#include "support/IoRunner.h"
#include "utils/qzLog.h"
#include "utils/stream.h"
#include "utils/strings.h"

namespace {

namespace fs = std::filesystem;
using net::RPCEngine;

RPCEngine* engine() {
    return utils::CSingletonT<RPCEngine>::instance();
}

int threadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') {
                ++n;
            }
        }
        closedir(dir);
    }
    return n;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

rlim_t softOpenFiles() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    return r.rlim_cur;
}

// Runs a task on the service and waits for it (false only when it never runs).
bool runsOn(boost::asio::io_service& service) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    service.post([done] { done->set_value(); });
    return testsupport::ready(f);
}

bool runsOn(net::RPCEngine::Strand& strand) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    strand.post([done] { done->set_value(); });
    return testsupport::ready(f);
}

fs::path g_dir;
rlim_t g_softBefore = 0;
int g_threadsBefore = 0;

boost::shared_ptr<utils::Configuration> mainConfiguration() {
    char pattern[] = "/tmp/rpcengine_XXXXXX";
    if (!mkdtemp(pattern)) {
        return nullptr;
    }
    g_dir = pattern;
    std::ofstream props(g_dir / "log.properties");
    props << "log4j.rootLogger=OFF\n"
          << "log4j.logger.QZStdFile=INFO, std\n"
          << "log4j.additivity.QZStdFile=false\n"
          << "log4j.appender.std=org.apache.log4j.FileAppender\n"
          << "log4j.appender.std.File=" << (g_dir / "std.log").string() << "\n"
          << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
          << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
    props.close();
    std::ofstream ini(g_dir / "traderApi.ini");
    ini << "[app]\n"
        << "appName = engineTest\n"
        << "logPath = " << (g_dir / "log.properties").string() << "\n"
        << "logWatch = 0\n"
        << "netThreadNum = 2\n"
        << "netProcessThreadNum = 1\n"
        << "dispatcherThreadNum = 2\n"
        << "isCompressReuse = 1\n"
        << "isReqStatis = 1\n"
        << "isTopology = 1\n"
        << "hostip = 127.0.0.1\n"
        << "reportSeconds = 30\n"
        << "extremumRatioForAVG = 0.5\n"
        << "watchedRequest = login, query\n"
        << "debugId = 219, 7,x, 12abc\n"
        << "async_log = 0\n"
        << "[threadPools]\n"
        << "Callback = 2\n"
        << "KvTraderApi = 1\n"
        << "[server_main]\n"
        << "tag = main\n"
        << "address = 127.0.0.1:0\n"
        << "[server_pool]\n"
        << "tag = callback\n"
        << "address = 127.0.0.1:0\n"
        // A faulty pattern first: it must not keep the later sections from matching.
        << "[client_0bad]\n"
        << "tagTemplate = (bad\n"
        << "[client_a]\n"
        << "tagTemplate = log.*\n"
        << "address = 127.0.0.1:1\n"
        << "[client_b]\n"
        << "tagTemplate = kvlog.*\n"
        << "address = 127.0.0.1:2\n"
        << "reconnectSecond = 4\n"
        << "[client_c]\n"
        << "tagTemplate = .*svc\n"
        << "address = 127.0.0.1:3\n";
    ini.close();
    auto c = boost::make_shared<utils::Configuration>((g_dir / "traderApi.ini").string(), true);
    c->load();
    return c;
}

TEST(RPCEngineTest, BuiltWithoutThreads) {
    const int before = threadCount();
    RPCEngine* e = engine();
    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(e, engine());
    EXPECT_FALSE(e->isInited());
    EXPECT_EQ(e->config.netThreadNum, 1);
    EXPECT_EQ(e->config.reportSeconds, 60);
    ASSERT_TRUE(e->trafficWatch);
    ASSERT_TRUE(e->performWatch);
    EXPECT_FALSE(e->reportTimer);
    EXPECT_TRUE(e->netServices.empty());
    EXPECT_TRUE(e->processServices.empty());
}

TEST(RPCEngineTest, UnconfiguredPool) {
    RPCEngine* e = engine();
    EXPECT_FALSE(e->getThreadPool("callback"));
    EXPECT_FALSE(e->getThreadPool("callback"));
    EXPECT_FALSE(e->getStrand("callback"));
    try {
        e->getIO("callback");
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "not found");
    }
}

TEST(RPCEngineTest, DispatchStrandsAreNewEveryCall) {
    auto a = engine()->getDispatchStrand();
    auto b = engine()->getDispatchStrand();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(&a->context(), &b->context());
    EXPECT_EQ(&a->context(), &engine()->dispatchService);
}

TEST(RPCEngineTest, ParseIsPure) {
    auto c = boost::make_shared<utils::Configuration>("", true);
    c->parse("[app]\nnetThreadNum=3\n[threadPools]\nx=2\n");
    const net::RPCConfig r = RPCEngine::parse(c);
    EXPECT_EQ(r.netThreadNum, 3);
    EXPECT_EQ(r.threadPools.at("x"), 2);
    EXPECT_EQ(engine()->config.netThreadNum, 1);  // the engine is untouched
    EXPECT_EQ(RPCEngine::parse(nullptr).netThreadNum, 1);
}

// A child process starts an engine with no network or process thread and a report period
// of 0: work meant for them goes to the dispatch service and the timer waits 20 seconds.
TEST(RPCEngineTest, NoNetworkThreadsAndZeroReportPeriod) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto c = boost::make_shared<utils::Configuration>("", true);
            c->parse(
                "[app]\nnetThreadNum=0\nnetProcessThreadNum=-1\ndispatcherThreadNum=1\n"
                "isTopology=1\nreportSeconds=0\n");
            RPCEngine* e = engine();
            e->init(c);
            bool ok = e->isInited() && e->netServices.empty() && e->processServices.empty();
            ok = ok && &e->getNextNetService() == &e->dispatchService;
            ok = ok && &e->getNextProcessService() == &e->dispatchService;
            ok = ok && runsOn(e->getNextNetService());
            ok = ok && e->reportTimer && e->reportPeriodSeconds() == 20;
            const auto left = e->reportTimer->expires_from_now();
            ok = ok && left.total_seconds() >= 18 && left.total_seconds() <= 20;
            e->destroy();
            e->join();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Waits (bounded) for the first answer of a client's "connect" subscription.
struct ConnectWatch {
    struct State {
        std::mutex mutex;
        std::vector<bson::BSONObj> errors;
    };
    // Subscribing to "connect" also starts the client.
    void attach(const boost::shared_ptr<net::RPCClient>& client) {
        auto s = state;
        client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(),
                              [s](const bson::BSONObj&, const bson::BSONObj& error, const bool&) {
                                  std::lock_guard<std::mutex> lock(s->mutex);
                                  s->errors.push_back(error.getOwned());
                              });
    }
    // True when the first answer came and carried no error.
    bool connected(std::chrono::milliseconds limit = testsupport::kPatience) {
        auto s = state;
        const bool answered = testsupport::waitFor(
            [s] {
                std::lock_guard<std::mutex> lock(s->mutex);
                return !s->errors.empty();
            },
            limit);
        std::lock_guard<std::mutex> lock(s->mutex);
        return answered && s->errors.front().objsize() == 5;
    }
    std::shared_ptr<State> state = std::make_shared<State>();
};

fs::path sampleIni() {
    return fs::path(KV_SOURCE_DIR) / "samples" / "traderApi.ini";
}

// The sample configuration starts the engine as shipped: threads, pool, a server on a
// port of the system's choice and a client that reaches it.
TEST(RPCEngineTest, SampleConfigurationStartsTheEngine) {
    ASSERT_TRUE(fs::exists(sampleIni())) << sampleIni();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failed;
            auto check = [&failed](bool ok, const char* what) {
                if (!ok && failed.empty()) {
                    failed = what;
                }
            };
            RPCEngine* e = engine();
            e->init("\"" + sampleIni().string() + "\"");
            check(e->isInited(), "inited");
            check(e->configuration && e->config.appName == "KvTraderApiSample", "appName");
            check(e->netServices.size() == 1 && e->processServices.size() == 2, "threads");
            check(e->threadGroup.size() == 4, "thread group");
            check(!e->reportTimer && !e->logCenterClient, "no reporting");
            auto pool = e->getThreadPool("Callback");
            check(pool && pool->getThreadNum() == 2, "pool");

            auto server = e->createRPCServer("local");
            check(static_cast<bool>(server), "server");
            if (server) {
                std::string host;
                unsigned short port = 0;
                utils::getIpPort(server->config.address, host, port);
                check(host == "127.0.0.1" && port != 0, "real port");
                check(e->config.servers.at("local").address == server->config.address,
                      "record learns port");
                // start answers false even when listening; the client below proves it listens.
                server->start(false);
                auto client = e->createClient(server->config.address);
                check(client && client->getConfig().reconnectSecond == 1, "address client");
                if (client) {
                    ConnectWatch watch;
                    watch.attach(client);
                    check(watch.connected(), "client connects");
                    client->destroy();
                }
                server->stop();
            }
            auto trade = e->createClient("tradeBackup");
            check(trade && trade->getConfig().address == "127.0.0.1:7001" &&
                      trade->getConfig().reconnectSecond == 3 &&
                      trade->getConfig().requestTimeoutSecond == 600,
                  "trade client");
            check(!e->createClient("quote"), "no quote section");
            e->destroy();
            e->join();
            if (!failed.empty()) {
                fprintf(stderr, "failed: %s\n", failed.c_str());
            }
            std::exit(failed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A log service client that is connected and records what it is given.
class RecordingLogCenter : public net::CLogCenterClient {
  public:
    RecordingLogCenter() : net::CLogCenterClient(boost::shared_ptr<net::RPCClient>()) {}
    // An empty connection event: what the RPC client reports once connected.
    void connectNow() { onConnected(bson::BSONObj()); }
    void writeTopoInfo_async(const boost::shared_ptr<net::CTopoInfo>& info,
                             const SuccessCallback& handler, unsigned char) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            topo.push_back(info);
        }
        handler(topoSuccess, bson::BSONObj());
    }
    void writeReqStatis_async(std::string service, const net::CReqStatisList&,
                              const SuccessCallback& handler, unsigned char) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            statisServices.push_back(service);
        }
        handler(true, bson::BSONObj());
    }
    void writeLog_async(std::string serviceTag, std::string content, std::string typeID,
                        std::string logLevel, const SuccessCallback&, unsigned char) override {
        std::lock_guard<std::mutex> lock(mutex);
        logs.push_back(boost::make_shared<net::CLogInfo>(typeID, logLevel, serviceTag, content));
    }
    void writeRCViolationLog_async(std::string typeID, std::string logLevel, std::string serviceTag,
                                   const boost::shared_ptr<net::CRCViolationInfo>& info,
                                   const SuccessCallback&, unsigned char) override {
        std::lock_guard<std::mutex> lock(mutex);
        violations.push_back(
            boost::make_shared<net::CRCViolationLogInfo>(typeID, logLevel, serviceTag, info));
    }
    std::mutex mutex;
    bool topoSuccess = false;
    std::vector<boost::shared_ptr<net::CTopoInfo>> topo;
    std::vector<std::string> statisServices;
    std::vector<boost::shared_ptr<net::CLogInfo>> logs;
    std::vector<boost::shared_ptr<net::CRCViolationLogInfo>> violations;
};

// With an empty application name the report timer runs on but sends nothing.
TEST(RPCEngineTest, NoReportWithoutApplicationName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto c = boost::make_shared<utils::Configuration>("", true);
            c->parse(
                "[app]\nnetThreadNum=1\nnetProcessThreadNum=0\nisTopology=1\n"
                "isReqStatis=1\nreportSeconds=30\n");
            RPCEngine* e = engine();
            e->init(c);
            auto fake = boost::make_shared<RecordingLogCenter>();
            fake->connectNow();
            boost::atomic_store(&e->logCenterClient,
                                boost::shared_ptr<net::CLogCenterClient>(fake));
            e->testWrite2Logcenter(boost::system::error_code());
            bool ok = fake->topo.empty() && fake->statisServices.empty();
            ok = ok && e->reportTimer && e->reportTimer->expires_from_now().total_seconds() >= 28;
            // Cancelled: the handler stops without re-arming.
            e->reportTimer->cancel();
            e->testWrite2Logcenter(boost::asio::error::operation_aborted);
            ok = ok && fake->topo.empty();
            e->destroy();
            e->join();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RPCEngineTest, InitStartsEverything) {
    g_softBefore = softOpenFiles();
    // ThreadSanitizer starts a helper thread of its own with the first thread a process
    // creates; let that happen before counting, so only the engine's threads are counted.
    std::thread([] {}).join();
    g_threadsBefore = threadCount();
    utils::ICompress::m_bCompressResue = false;
    auto c = mainConfiguration();
    ASSERT_TRUE(c);
    RPCEngine* e = engine();
    e->init(c);
    ASSERT_TRUE(e->isInited());
    EXPECT_EQ(e->configuration, c);
    EXPECT_EQ(e->config.appName, "engineTest");
    EXPECT_EQ(e->config.netThreadNum, 2);
    EXPECT_TRUE(e->config.isReportLogCenter);  // forced by isReqStatis

    // 2 network + 1 process + 2 dispatch threads.
    EXPECT_EQ(threadCount(), g_threadsBefore + 5);
    EXPECT_EQ(e->netServices.size(), 2u);
    EXPECT_EQ(e->netWorks.size(), 2u);
    EXPECT_EQ(e->processServices.size(), 1u);
    EXPECT_EQ(e->threadGroup.size(), 5u);

    // Logging: the main logger, the start-up lines, the debug ids that are numbers.
    ASSERT_TRUE(g_QZStdLogger);
    EXPECT_EQ(g_QZStdLogger->getName(), "QZStdFile");
    const std::string log = readFile(g_dir / "std.log");
    EXPECT_NE(log.find("INFO|async_log false\nINFO|compress reuse true\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("set record reqStatis is  on, ExtremumRatio for average is: 0.25 "),
              std::string::npos)
        << log;
    EXPECT_TRUE(utils::logCenter()->fileLogEnabled(219));
    EXPECT_TRUE(utils::logCenter()->fileLogEnabled(7));
    EXPECT_FALSE(utils::logCenter()->fileLogEnabled(12));
    EXPECT_FALSE(utils::logCenter()->isAsyncLog());

    EXPECT_TRUE(utils::ICompress::m_bCompressResue);

    // Traffic watch settings.
    EXPECT_TRUE(e->trafficWatch->isReqStatisOn());
    EXPECT_EQ(e->trafficWatch->getStatisInterval(), 30);
    EXPECT_DOUBLE_EQ(e->trafficWatch->getExtremumShare(), 0.25);
    EXPECT_TRUE(e->trafficWatch->needWatchReq("login"));
    EXPECT_TRUE(e->trafficWatch->needWatchReq("query"));
    EXPECT_FALSE(e->trafficWatch->needWatchReq("order"));

    // A server section raises the open-file limit, never lowers it.
    EXPECT_GE(softOpenFiles(), g_softBefore);

    // The report timer waits for the report period.
    ASSERT_TRUE(e->reportTimer);
    const auto left = e->reportTimer->expires_from_now();
    EXPECT_GE(left.total_seconds(), 28);
    EXPECT_LE(left.total_seconds(), 30);
}

TEST(RPCEngineTest, SecondInitChangesNothing) {
    auto c = boost::make_shared<utils::Configuration>("", true);
    c->parse("[app]\nnetThreadNum=6\n");
    const int before = threadCount();
    engine()->init(c);
    EXPECT_EQ(engine()->config.netThreadNum, 2);
    EXPECT_NE(engine()->configuration, c);
    EXPECT_EQ(threadCount(), before);
}

TEST(RPCEngineTest, ServicesRunOnEngineThreads) {
    RPCEngine* e = engine();
    EXPECT_TRUE(runsOn(e->dispatchService));
    auto strand = e->getDispatchStrand();
    EXPECT_TRUE(runsOn(*strand));
    // Round robin over the two network services, wrapping after the last.
    boost::asio::io_service* first = &e->getNextNetService();
    boost::asio::io_service* second = &e->getNextNetService();
    boost::asio::io_service* third = &e->getNextNetService();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, third);
    EXPECT_TRUE(runsOn(*first));
    EXPECT_TRUE(runsOn(*second));
    EXPECT_EQ(&e->getNextProcessService(), &e->getNextProcessService());
    EXPECT_TRUE(runsOn(e->getNextProcessService()));
}

TEST(RPCEngineTest, NamedPoolsMadeOnceInAnyCase) {
    RPCEngine* e = engine();
    const int before = threadCount();
    auto a = e->getThreadPool("Callback");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPoolName(), "callback");
    EXPECT_EQ(a->getThreadNum(), 2);
    EXPECT_TRUE(a->isInited());
    EXPECT_EQ(threadCount(), before + 2);
    EXPECT_EQ(e->getThreadPool("callback"), a);
    EXPECT_EQ(e->getThreadPool("CALLBACK"), a);
    EXPECT_EQ(&e->getIO("callBack"), &a->m_ioService);
    auto s1 = e->getStrand("callback");
    auto s2 = e->getStrand("callback");
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1.get(), s2.get());
    EXPECT_TRUE(runsOn(*s1));
    EXPECT_EQ(threadCount(), before + 2);
    EXPECT_FALSE(e->getThreadPool("pushdata"));
    EXPECT_FALSE(e->getStrand("pushdata"));
}

TEST(RPCEngineTest, ConcurrentFirstUseMakesOnePool) {
    RPCEngine* e = engine();
    std::vector<std::future<boost::shared_ptr<utils::ThreadPool>>> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(std::async(std::launch::async, [e, i] {
            return e->getThreadPool(i % 2 ? "kvtraderapi" : "KvTraderApi");
        }));
    }
    std::set<utils::ThreadPool*> pools;
    for (auto& r : results) {
        pools.insert(r.get().get());
    }
    EXPECT_EQ(pools.size(), 1u);
    EXPECT_NE(*pools.begin(), nullptr);
}

TEST(RPCEngineTest, LogServiceClientMadeAtStartUp) {
    RPCEngine* e = engine();
    // isReqStatis forced the log service on; "kvlogcenter" matches client_b only.
    auto client = boost::atomic_load(&e->logCenterClient);
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->isConnected());  // nothing listens at its address
    ASSERT_TRUE(client->getClient());
    EXPECT_EQ(client->getClient()->getConfig().address, "127.0.0.1:2");
    EXPECT_EQ(client->getClient()->getConfig().reconnectSecond, 4);
    EXPECT_EQ(client->getClient()->serviceName, "kvlogcenter");
    ASSERT_EQ(e->topologyClients.count("kvlogcenter"), 1u);
    EXPECT_EQ(e->topologyClients["kvlogcenter"].front(), client->getClient());
    const std::string log = readFile(g_dir / "std.log");
    EXPECT_NE(log.find("WARN|[net] tagTemplate of client_0bad is no regular expression"),
              std::string::npos)
        << log;
}

TEST(RPCEngineTest, CreateClientBySectionOrAddress) {
    RPCEngine* e = engine();
    auto byAddress = e->createClient("127.0.0.1:9");
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(byAddress->getConfig().address, "127.0.0.1:9");
    EXPECT_EQ(byAddress->getConfig().reconnectSecond, 1);
    EXPECT_EQ(byAddress->getConfig().tagTemplate, "");
    EXPECT_EQ(e->topologyClients["127.0.0.1:9"].back(), byAddress);

    const struct {
        const char* name;
        const char* address;  // nullptr: no client
    } cases[] = {
        {"kvlogcenter", "127.0.0.1:2"},
        {"kvlog", "127.0.0.1:2"},
        {"logx", "127.0.0.1:1"},
        {"quotesvc", "127.0.0.1:3"},
        {"svcx", nullptr},
        {"nomatch", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto client = e->createClient(c.name, std::string("topo_") + c.name);
        if (!c.address) {
            EXPECT_FALSE(client) << c.name;
            EXPECT_EQ(e->topologyClients.count(std::string("topo_") + c.name), 0u);
            continue;
        }
        ASSERT_TRUE(client) << c.name;
        EXPECT_EQ(client->getConfig().address, c.address) << c.name;
        EXPECT_EQ(client->serviceName, c.name);
        EXPECT_EQ(e->topologyClients[std::string("topo_") + c.name].back(), client);
    }
    const std::string log = readFile(g_dir / "std.log");
    EXPECT_NE(log.find("ERROR|[net] create client nomatch error\n"), std::string::npos) << log;

    // Clients take the network services in turn.
    auto a = e->createClient("logx");
    auto b = e->createClient("logx");
    auto c = e->createClient("logx");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(&a->getNetStrand()->context(), &b->getNetStrand()->context());
    EXPECT_EQ(&a->getNetStrand()->context(), &c->getNetStrand()->context());
    bool onNetService = false;
    for (const auto& service : e->netServices) {
        onNetService = onNetService || &a->getNetStrand()->context() == service.get();
    }
    EXPECT_TRUE(onNetService);
}

TEST(RPCEngineTest, AgentTopologyClient) {
    RPCEngine* e = engine();
    auto client = e->createClient("127.0.0.1:10");
    e->registTopologyAgentClient(client);
    // "engineTest" without its first nine characters.
    ASSERT_EQ(e->topologyClients.count("kvagent_t"), 1u);
    EXPECT_EQ(e->topologyClients["kvagent_t"].back(), client);
    e->registTopologyClient("kvagent_t", boost::shared_ptr<net::RPCClient>());
    EXPECT_EQ(e->topologyClients["kvagent_t"].size(), 1u);
}

boost::shared_ptr<net::RPCServer> g_server;

TEST(RPCEngineTest, ServerOnPortZeroAdvertisesItsRealPort) {
    RPCEngine* e = engine();
    g_server = e->createRPCServer("main");
    ASSERT_TRUE(g_server);
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(g_server->config.address, host, port);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_NE(port, 0);
    EXPECT_EQ(e->config.servers.at("main").address, g_server->config.address);
    EXPECT_EQ(g_server->config.tag, "main");
    EXPECT_EQ(g_server->config.maxSingleSize, 10000);
    EXPECT_EQ(g_server->serviceName, "main");
    EXPECT_EQ(g_server->engine, e);
    EXPECT_EQ(e->serverName, "main");
    EXPECT_EQ(e->rpcServers.count(g_server), 1u);
    // No name service: the registration goes nowhere, and no second log service is made.
    EXPECT_FALSE(e->hasClient());
    EXPECT_FALSE(boost::atomic_load(&e->kvLogCenterClient));

    // The server whose tag names a thread pool runs there.
    auto pooled = e->createRPCServer("callback");
    ASSERT_TRUE(pooled);
    EXPECT_NE(pooled->config.address, "127.0.0.1:0");
    EXPECT_EQ(e->rpcServers.size(), 2u);

    g_server->start(false);  // false even when listening: the connection proves it
    auto client = e->createClient(g_server->config.address);
    ASSERT_TRUE(client);
    ConnectWatch watch;
    watch.attach(client);
    EXPECT_TRUE(watch.connected());
}

TEST(RPCEngineTest, ListenAddress) {
    RPCEngine* e = engine();
    const auto saved = e->configuration;
    EXPECT_EQ(e->getListenAddress(), "127.0.0.1:0");  // section server_main, as written
    const struct {
        const char* ini;
        const char* expected;
    } cases[] = {
        {"[app]\nhostip=192.168.1.5\n[server1]\naddress=0.0.0.0:7001\n", "192.168.1.5:7001"},
        {"[app]\nhostip=h\n[aserver]\naddress=a:1\n[server]\naddress=s:2\n", "h:2"},
        {"[app]\nhostip=h\n[aserver]\naddress=a:1\n[server]\n", "h:1"},
        {"[app]\nhostip=h\n[myServer]\naddress=nocolon\n", "h"},
        {"[app]\nhostip=h\n", "h"},
        {"[server]\naddress=:5\n", ":5"},
    };
    for (const auto& c : cases) {
        auto conf = boost::make_shared<utils::Configuration>("", true);
        conf->parse(c.ini);
        e->configuration = conf;
        EXPECT_EQ(e->getListenAddress(), c.expected) << c.ini;
    }
    e->configuration = saved;
}

TEST(RPCEngineTest, StartBanner) {
    engine()->report();
    const std::string log = readFile(g_dir / "std.log");
    EXPECT_NE(log.find("INFO|\n"
                       "INFO|************************************\n"
                       "INFO|********** engineTest started **********\n"
                       "INFO|************************************\n"
                       "INFO|\n"),
              std::string::npos)
        << log;
}

// The log service made at start-up never connects (nothing listens at its address): every
// feed runs and does nothing.
TEST(RPCEngineTest, DisabledLogServiceFeedsNothing) {
    RPCEngine* e = engine();
    auto client = boost::atomic_load(&e->logCenterClient);
    ASSERT_TRUE(client);
    e->writeLog("t", utils::LL_INFO, "%s", "text");
    e->writeLogFormat("t", utils::LL_INFO, boost::format("%1%") % 1);
    e->writeLogFormat("t", utils::LL_INFO, "tag", boost::format("%1%") % 1);
    e->writeRCViolationMsg("t", utils::LL_WARN, boost::make_shared<net::CRCViolationInfo>());
    EXPECT_EQ(client->queuedLogCount(), 0u);
    EXPECT_EQ(client->queuedViolationCount(), 0u);
    // Called directly, the report builders send; the client is not connected, so each
    // write fails and the failure is logged.
    e->writeTopo2Logcenter();
    e->writeReqStatis2Logcenter();
    EXPECT_TRUE(testsupport::waitFor([] {
        return readFile(g_dir / "std.log").find("WARN|[net] write req statis error") !=
               std::string::npos;
    }));
    e->testWrite2Logcenter(boost::system::error_code());
    ASSERT_TRUE(e->reportTimer);
    EXPECT_GE(e->reportTimer->expires_from_now().total_seconds(), 28);
    // No second log service: both writes are dropped.
    e->writeLogToKvLogCenter("svc", BSON("a" << 1), 1, boost::shared_ptr<net::NetConnection>());
    e->sendRespToKvLogCenterService("svc", 1, "127.0.0.1", 9, 10, BSON("a" << 1));

    // Records the client buffered leave it oldest first, at most `maximum` at a time.
    client->writeLog("1", "2", "s", "first");
    client->writeLog("1", "2", "s", "second");
    client->writeLog("1", "2", "s", "third");
    std::vector<boost::shared_ptr<net::CLogInfo>> out;
    e->getLogInfos(out, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->content, "first");
    EXPECT_EQ(out[1]->content, "second");
    EXPECT_TRUE(out[0]->toBson().binaryEqual(BSON("typeID"
                                                  << "1"
                                                  << "logLevel"
                                                  << "2"
                                                  << "serviceTag"
                                                  << "s"
                                                  << "content"
                                                  << "first")));
    out.clear();
    e->getLogInfos(out, 0);
    EXPECT_TRUE(out.empty());
    e->getLogInfos(out, 1000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->content, "third");
    EXPECT_EQ(client->queuedLogCount(), 0u);
}

TEST(RPCEngineTest, ConnectedLogServiceReceivesRecordsAndReports) {
    RPCEngine* e = engine();
    const auto saved = boost::atomic_load(&e->logCenterClient);
    auto fake = boost::make_shared<RecordingLogCenter>();
    boost::atomic_store(&e->logCenterClient, boost::shared_ptr<net::CLogCenterClient>(fake));
    const size_t logStart = readFile(g_dir / "std.log").size();

    // Not connected yet: the engine drops the record, the client queues nothing.
    e->writeLog("t", utils::LL_INFO, "%d", 1);
    EXPECT_TRUE(fake->logs.empty());
    fake->connectNow();

    e->writeLog("typeA", utils::LL_WARN, "%s-%d", "a", 5);
    e->writeLog("typeA", utils::LL_INFO, "%s", std::string(4095, 'x').c_str());
    e->writeLog("typeA", utils::LL_INFO, "%s", std::string(4096, 'y').c_str());
    e->writeLogFormat("typeB", utils::LL_ERROR, boost::format("%1%+%2%") % 1 % 2);
    e->writeLogFormat("typeB", utils::LL_DEBUG, "tagX", boost::format("%1%") % "z");
    boost::format missing("%1% %2%");
    missing % 1;
    e->writeLogFormat("typeB", utils::LL_INFO, missing);  // too few arguments: dropped
    ASSERT_EQ(fake->logs.size(), 5u);
    const struct {
        const char* typeID;
        const char* level;
        const char* tag;
        std::string content;
    } expected[] = {
        {"typeA", "3", "engineTest", "a-5"},
        {"typeA", "2", "engineTest", std::string(4095, 'x')},
        {"typeA", "2", "engineTest", std::string(4095, 'y')},
        {"typeB", "4", "engineTest", "1+2"},
        {"typeB", "1", "tagX", "z"},
    };
    for (size_t i = 0; i < fake->logs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fake->logs[i]->typeID, expected[i].typeID);
        EXPECT_EQ(fake->logs[i]->logLevel, expected[i].level);
        EXPECT_EQ(fake->logs[i]->serviceTag, expected[i].tag);
        EXPECT_EQ(fake->logs[i]->content, expected[i].content);
    }
    auto info = boost::make_shared<net::CRCViolationInfo>();
    e->writeRCViolationMsg("rc", utils::LL_WARN, info);
    ASSERT_EQ(fake->violations.size(), 1u);
    EXPECT_EQ(fake->violations[0]->violationInfo, info);
    EXPECT_EQ(fake->violations[0]->serviceTag, "engineTest");

    // The report: one topology record per name, in name order, then the statistics.
    const long long now = time(nullptr);
    e->testWrite2Logcenter(boost::system::error_code());
    std::vector<std::string> names;
    for (const auto& entry : e->topologyClients) {
        names.push_back(entry.first);
    }
    ASSERT_EQ(fake->topo.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const net::CTopoInfo& t = *fake->topo[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(t.m_strServer, names[i]);
        EXPECT_EQ(t.m_strclient, "engineTest");
        EXPECT_NEAR(t.m_nTime, now, 2);
        EXPECT_EQ(t.m_strServerAddr, e->topologyClients[names[i]].back()->remoteAddress());
        EXPECT_EQ(t.m_strTag, "");
        EXPECT_EQ(t.m_strAddr, "");
        // Only the client of the running server is connected.
        if (names[i] == g_server->config.address) {
            EXPECT_EQ(t.m_strStatus, "");
            EXPECT_GE(t.m_dDelay, 0);
        } else {
            EXPECT_EQ(t.m_strStatus, "断开");
            EXPECT_EQ(t.m_dDelay, 0);
        }
    }
    EXPECT_EQ(fake->statisServices, std::vector<std::string>{"engineTest"});
    const std::string log = readFile(g_dir / "std.log").substr(logStart);
    EXPECT_NE(log.find("WARN|[net] write topo info error {}\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("write req statis error"), std::string::npos);

    boost::atomic_store(&e->logCenterClient, saved);
}

TEST(RPCEngineTest, TopologyRecordRoundTrip) {
    net::CTopoInfo t;
    EXPECT_EQ(t.m_nTime, 2147483647);
    EXPECT_EQ(t.m_dDelay, DBL_MAX);
    t.m_strServer = "s";
    t.m_dDelay = 3;
    t.m_strStatus = "断开";
    t.m_nTime = 100;
    const bson::BSONObj doc = t.toBson();
    EXPECT_TRUE(doc.binaryEqual(BSON("m_strServer"
                                     << "s"
                                     << "m_strclient"
                                     << ""
                                     << "m_dDelay" << 3.0 << "m_strStatus"
                                     << "断开"
                                     << "m_nTime" << 100 << "m_strTag"
                                     << ""
                                     << "m_strAddr"
                                     << ""
                                     << "m_strServerAddr"
                                     << ""
                                     << "m_strClientAddr"
                                     << "")))
        << doc.toString();
    net::CTopoInfo back;
    back.bsonValueFromObj(BSON("m_strServer"
                               << "s"
                               << "m_dDelay" << 2 << "m_nTime"
                               << "x"));
    EXPECT_EQ(back.m_strServer, "s");
    EXPECT_EQ(back.m_dDelay, 2.0);
    // A number field of another element type reads as 0 (a text field would keep its value).
    EXPECT_EQ(back.m_nTime, 0);
}

TEST(RPCEngineTest, InitFromPathWhileRunningOnlyReplacesTheConfiguration) {
    RPCEngine* e = engine();
    const auto before = e->configuration;
    e->init((g_dir / "missing.ini").string());
    EXPECT_NE(e->configuration, before);
    EXPECT_TRUE(e->configuration->getSections().empty());
    EXPECT_EQ(e->config.appName, "engineTest");
    EXPECT_EQ(e->netServices.size(), 2u);
    if (g_server) {
        g_server->stop();
    }
}

// Last: the engine stays stopped afterwards.
TEST(RPCEngineTest, JoinWaitsForDestroy) {
    RPCEngine* e = engine();
    std::atomic<bool> joined{false};
    std::thread waiter([&] {
        e->join();
        joined = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(joined);
    e->destroy();
    waiter.join();
    EXPECT_TRUE(joined);
    EXPECT_TRUE(e->dispatchService.stopped());
    for (const auto& s : e->netServices) {
        EXPECT_TRUE(s->stopped());
    }
    EXPECT_TRUE(e->processServices[0]->stopped());
    e->join();  // nothing left to wait for
    std::error_code ec;
    fs::remove_all(g_dir, ec);
}

}  // namespace
