// Request/reply round trips through the loopback RPC client and the library's
// own RPC server (handler "echo" answers the parameters), for parameter
// documents of about 200 bytes and 20 KiB. BM_RpcRoundTrip: one request in
// flight (blocking request), with the median latency as a counter;
// BM_RpcPipelined: batches of asynchronous requests in flight at once.
// BM_TcpPingPong: the floor, a bare blocking loopback TCP exchange of the same
// number of bytes each way (one message in flight, Nagle off), median as median_us.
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
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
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
        server =
            boost::make_shared<net::RPCServer>(serverRunner.io, "127.0.0.1", port, true, table);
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

void setMedian(benchmark::State& state, std::vector<double>& latencies) {
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2,
                         latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
    }
}

void BM_TcpPingPong(benchmark::State& state) {
    using boost::asio::ip::tcp;
    // The RPC exchange carries the parameters each way: the same count of bytes.
    const size_t size =
        static_cast<size_t>(makeParams(static_cast<size_t>(state.range(0))).objsize());
    boost::asio::io_service io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    std::thread echo([&] {
        tcp::socket peer(io);
        acceptor.accept(peer);
        peer.set_option(tcp::no_delay(true));
        std::vector<unsigned char> buffer(size);
        boost::system::error_code ec;
        for (;;) {
            boost::asio::read(peer, boost::asio::buffer(buffer), ec);
            if (ec) {
                return;
            }
            boost::asio::write(peer, boost::asio::buffer(buffer), ec);
            if (ec) {
                return;
            }
        }
    });
    tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    client.set_option(tcp::no_delay(true));
    std::vector<unsigned char> message(size, 'x');
    std::vector<unsigned char> back(size);
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        boost::asio::write(client, boost::asio::buffer(message));
        boost::asio::read(client, boost::asio::buffer(back));
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.SetItemsProcessed(state.iterations());
    setMedian(state, latencies);
    boost::system::error_code ignored;
    client.shutdown(tcp::socket::shutdown_both, ignored);
    client.close(ignored);
    echo.join();
}

}  // namespace

BENCHMARK(BM_TcpPingPong)->Arg(200)->Arg(20480)->ArgName("size")->UseRealTime();
BENCHMARK(BM_RpcRoundTrip)->Arg(200)->Arg(20480)->ArgName("size")->UseRealTime();
BENCHMARK(BM_RpcPipelined)->Arg(200)->Arg(20480)->ArgName("size")->UseRealTime();
