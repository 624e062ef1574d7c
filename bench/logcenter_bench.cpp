// A trading request's round trip while the engine feeds a log service that has stopped
// answering. The engine is started with its log client connected to a service whose
// operations never answer (requests pile up until their time-out, then wait in the
// client's bounded queue). BM_RoundTripWithStalledLogService/writer:0 measures the echo
// round trip through an engine-made client with the log client idle; writer:1 with a
// thread writing about 1000 log lines a second through the engine meanwhile. Compare the
// two, and with BM_RpcRoundTrip (size 200) of rpc_bench.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCEngine.h"
#include "libs/base/src/net/RPCServer.h"
#include "utils/bson.h"

namespace {

class Runner {
  public:
    Runner() : m_work(boost::asio::make_work_guard(io)) {
        for (int i = 0; i < 2; ++i) {
            m_threads.emplace_back([this] { io.run(); });
        }
    }
    ~Runner() {
        m_work.reset();
        io.stop();
        for (std::thread& t : m_threads) {
            t.join();
        }
    }
    boost::asio::io_service io;

  private:
    boost::asio::executor_work_guard<boost::asio::io_service::executor_type> m_work;
    std::vector<std::thread> m_threads;
};

boost::shared_ptr<net::RPCServer> listen(boost::asio::io_service& io,
                                         const net::RPCServer::FuncTableByName& table) {
    unsigned short port = 0;
    auto server = boost::make_shared<net::RPCServer>(io, "127.0.0.1", port, true, table);
    server->start(false);
    return server;
}

// Process-wide: the engine starts once.
struct Setup {
    Runner runner;
    boost::shared_ptr<net::RPCServer> logService;
    boost::shared_ptr<net::RPCServer> tradeService;
    boost::shared_ptr<net::RPCClient> trade;
    boost::shared_ptr<net::CLogCenterClient> logClient;

    Setup() {
        net::RPCServer::FuncTableByName stall;
        // An empty answer sends nothing: every log operation stalls.
        for (const char* name : {"writeLog", "writeTopoInfo", "writeReqStatis"}) {
            stall[name] = [](const bson::BSONObj&, long long,
                             const boost::shared_ptr<net::NetConnection>&) {
                return bson::BSONObj();
            };
        }
        logService = listen(runner.io, stall);
        net::RPCServer::FuncTableByName echo;
        echo["echo"] = [](const bson::BSONObj& params, long long,
                          const boost::shared_ptr<net::NetConnection>&) { return params; };
        tradeService = listen(runner.io, echo);

        char pattern[] = "/tmp/logcenter_bench_XXXXXX";
        const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string path = dir + "/traderApi.ini";
        std::ofstream(path) << "[app]\nappName = logBench\nnetThreadNum = 2\n"
                            << "netProcessThreadNum = 1\ndispatcherThreadNum = 2\n"
                            << "isTopology = 1\nisReqStatis = 1\nreportSeconds = 1\n"
                            << "[client_log]\ntagTemplate = kvlogcenter\naddress = "
                            << logService->config.address
                            << "\nreconnectSecond = 1\nrequestTimeoutSecond = 2\n"
                            << "[client_trade]\ntagTemplate = trade\naddress = "
                            << tradeService->config.address
                            << "\nreconnectSecond = 1\nrequestTimeoutSecond = 10\n";
        net::RPCEngine* e = utils::CSingletonT<net::RPCEngine>::instance();
        e->init(path);
        logClient = boost::atomic_load(&e->logCenterClient);
        trade = e->createClient("trade");
        try {
            trade->request(net::CONNECT_FUNC, bson::BSONObj());
        } catch (...) {
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (logClient && !logClient->isConnected() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

void BM_RoundTripWithStalledLogService(benchmark::State& state) {
    Setup& s = setup();
    if (!s.trade || !s.trade->isConnected() || !s.logClient || !s.logClient->isConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<long long> lines{0};
    std::thread writer;
    if (state.range(0) == 1) {
        writer = std::thread([&] {
            net::RPCEngine* e = utils::CSingletonT<net::RPCEngine>::instance();
            // About 1000 lines a second, a busy host's logging.
            while (!stop.load()) {
                e->writeLog("bench", utils::LL_INFO, "log line %lld", lines.load());
                lines.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    const bson::BSONObj params = BSON("blob" << std::string(184, 'x'));
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.trade->request("echo", params));
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    stop.store(true);
    if (writer.joinable()) {
        writer.join();
    }
    state.SetItemsProcessed(state.iterations());
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }
    state.counters["log_lines"] = static_cast<double>(lines.load());
}

BENCHMARK(BM_RoundTripWithStalledLogService)->Arg(0)->Arg(1)->ArgName("writer")->UseRealTime();

}  // namespace
