// Request/reply round trips through the loopback RPC client and the library's
// own RPC server (handler "echo" answers the parameters), for parameter
// documents of about 200 bytes and 20 KiB. BM_RpcRoundTrip: one request in
// flight (blocking request), with the median latency as a counter;
// BM_RpcPipelined: batches of asynchronous requests in flight at once.
// Compare with BM_Transport (plain, 200 bytes) of transport_bench, the bare
// frame round trip.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/RPCClient.h"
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

bson::BSONObj makeParams(size_t size) {
    // "blob" element overhead: 4 (doc) + 1 + 5 + 4 + 1 (string) + 1 (end) = 16.
    return BSON("blob" << std::string(size > 16 ? size - 16 : 0, 'x'));
}

struct Pair {
    Runner serverRunner;
    Runner clientRunner;
    boost::shared_ptr<net::RPCServer> server;
    boost::shared_ptr<net::RPCClient> client;

    bool open() {
        net::RPCServer::FuncTableByName table;
        table["echo"] = [](const bson::BSONObj& params, long long,
                           const boost::shared_ptr<net::NetConnection>&) { return params; };
        unsigned short port = 0;
        server = boost::make_shared<net::RPCServer>(serverRunner.io, "127.0.0.1", port, true,
                                                    table);
        server->start(false);
        auto a = boost::make_shared<boost::asio::io_service::strand>(clientRunner.io);
        auto b = boost::make_shared<boost::asio::io_service::strand>(clientRunner.io);
        client = boost::make_shared<net::RPCClient>(a, b, "127.0.0.1", port);
        net::RPCClientConfig config;
        config.address = "127.0.0.1:" + std::to_string(port);
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = 10;
        client->setConfig(config);
        client->start(false);
        return client->isConnected();
    }
    ~Pair() {
        if (client) {
            client->destroy();
            client->stop();
        }
        if (server) {
            server->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

void BM_RpcRoundTrip(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const bson::BSONObj params = makeParams(static_cast<size_t>(state.range(0)));
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bson::BSONObj answer = pair.client->request("echo", params);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(answer);
        latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * params.objsize());
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2,
                         latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
    }
}

void BM_RpcPipelined(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const bson::BSONObj params = makeParams(static_cast<size_t>(state.range(0)));
    const int batch = 64;
    std::mutex m;
    std::condition_variable cv;
    long long done = 0;
    net::CallbackFunc callback = [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
        std::lock_guard<std::mutex> lock(m);
        ++done;
        cv.notify_all();
    };
    long long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            pair.client->emitRequest("echo", params, callback);
        }
        sent += batch;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done >= sent; });
    }
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * params.objsize());
}

}  // namespace

BENCHMARK(BM_RpcRoundTrip)->Arg(200)->Arg(20480)->ArgName("size")->UseRealTime();
BENCHMARK(BM_RpcPipelined)->Arg(200)->Arg(20480)->ArgName("size")->UseRealTime();
