// The trader-service client's order road against the engine underneath it:
// createCommand_async into a loopback RPC server whose "createCommand" answers
// at once, beside the same exchange made with the RPC client alone.
//   BM_CreateCommandPipelined / BM_RawPipelined: calls per second from one
//     thread, 64 requests in flight at a time (items_per_second).
//   BM_CreateCommandRoundTrip / BM_RawRoundTrip: one request in flight; the
//     median round trip is the counter median_us.
// The client's share is the difference: building the parameter document with
// the record in the second encoding, the bound handler, decoding the answer.
#include <algorithm>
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

#include "kvi/client/rpc_KvTraderApi.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCServer.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_Structs.h"
#include "utils/QZError.h"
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

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

qzservice::COrderCommandPtr makeCommand() {
    auto cmd = boost::make_shared<qzservice::COrderCommand>();
    cmd->m_nID = 1;
    return cmd;
}

struct Pair {
    Runner serverRunner;
    Runner clientRunner;
    boost::shared_ptr<net::RPCServer> server;
    boost::shared_ptr<net::RPCClient> rpc;
    std::unique_ptr<qzservice::rpc_ClientTrader_client> client;

    bool open() {
        registerRecords();
        net::RPCServer::FuncTableByName table;
        table["createCommand"] = [](const bson::BSONObj&, long long,
                                    const boost::shared_ptr<net::NetConnection>&) {
            return BSON("error" << BSON("ErrorID" << 0 << "ErrorMsg"
                                                  << "")
                                << "id" << 1001);
        };
        unsigned short port = 0;
        server =
            boost::make_shared<net::RPCServer>(serverRunner.io, "127.0.0.1", port, true, table);
        server->start(false);
        auto a = boost::make_shared<boost::asio::io_service::strand>(clientRunner.io);
        auto b = boost::make_shared<boost::asio::io_service::strand>(clientRunner.io);
        rpc = boost::make_shared<net::RPCClient>(a, b, "127.0.0.1", port);
        net::RPCClientConfig config;
        config.address = "127.0.0.1:" + std::to_string(port);
        config.timeoutSecond = 0;
        config.keepAliveCheckSecond = 0;
        config.requestTimeoutSecond = 10;
        rpc->setConfig(config);
        client.reset(new qzservice::rpc_ClientTrader_client(rpc));
        rpc->start(false);
        return rpc->isConnected();
    }
    ~Pair() {
        if (client) {
            client->destroy();
        }
        if (rpc) {
            rpc->stop();
        }
        if (server) {
            server->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

// Completions counted under a lock, waited for by the sending thread.
struct Counter {
    std::mutex m;
    std::condition_variable cv;
    long long done = 0;
    void one() {
        std::lock_guard<std::mutex> lock(m);
        ++done;
        cv.notify_all();
    }
    void waitFor(long long n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done >= n; });
    }
};

// The parameter document that createCommand_async sends, for the raw road.
bson::BSONObj rawParams(const qzservice::COrderCommandPtr& cmd) {
    bson::BSONObjBuilder b;
    {
        bson::BSONObjBuilder sub(b.subobjStart("cmd"));
        cmd->appendElements_v2(sub);
        sub.done();
    }
    b.appendBool("bStrategy", false);
    return b.obj();
}

void setMedian(benchmark::State& state, std::vector<double>& latencies) {
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2,
                         latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
    }
}

const int kBatch = 64;

void BM_CreateCommandPipelined(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const qzservice::COrderCommandPtr cmd = makeCommand();
    Counter counter;
    const qzservice::rpc_ClientTrader_client::createCommand_Callback done =
        [&](const utils::QZError&, int id, bson::BSONObj) {
            benchmark::DoNotOptimize(id);
            counter.one();
        };
    long long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            pair.client->createCommand_async(cmd, false, done, 0, 0);
        }
        sent += kBatch;
        counter.waitFor(sent);
    }
    state.SetItemsProcessed(sent);
}

void BM_RawPipelined(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const bson::BSONObj params = rawParams(makeCommand());
    Counter counter;
    const net::CallbackFunc done = [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
        counter.one();
    };
    long long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            pair.rpc->emitRequest("createCommand", params, done, 0, 0);
        }
        sent += kBatch;
        counter.waitFor(sent);
    }
    state.SetItemsProcessed(sent);
}

void BM_CreateCommandRoundTrip(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const qzservice::COrderCommandPtr cmd = makeCommand();
    Counter counter;
    const qzservice::rpc_ClientTrader_client::createCommand_Callback done =
        [&](const utils::QZError&, int, bson::BSONObj) { counter.one(); };
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    long long sent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pair.client->createCommand_async(cmd, false, done, 0, 0);
        counter.waitFor(++sent);
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.SetItemsProcessed(sent);
    setMedian(state, latencies);
}

void BM_RawRoundTrip(benchmark::State& state) {
    Pair pair;
    if (!pair.open()) {
        state.SkipWithError("no connection");
        return;
    }
    const bson::BSONObj params = rawParams(makeCommand());
    Counter counter;
    const net::CallbackFunc done = [&](const bson::BSONObj&, const bson::BSONObj&, const bool&) {
        counter.one();
    };
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    long long sent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pair.rpc->emitRequest("createCommand", params, done, 0, 0);
        counter.waitFor(++sent);
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.SetItemsProcessed(sent);
    setMedian(state, latencies);
}

}  // namespace

BENCHMARK(BM_CreateCommandPipelined)->UseRealTime();
BENCHMARK(BM_RawPipelined)->UseRealTime();
BENCHMARK(BM_CreateCommandRoundTrip)->UseRealTime();
BENCHMARK(BM_RawRoundTrip)->UseRealTime();
