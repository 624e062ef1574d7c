// The host's ordinary order through the whole API object, into a loopback RPC server that
// answers every "createCommand" at once with a new order id.
//   BM_OrderCall: the cost of one order() call on the host's thread (flow control,
//     validation, translation, the request document and its frame handed to the
//     connection), 64 calls per timed batch, answers waited for outside the timing.
//   BM_OrderPipelined: orders per second from one thread with 64 in flight, each
//     counted when its onOrder has run.
//   BM_OrderRoundTrip: one order in flight, order() to onOrder; the median is the
//     counter median_us.
//   BM_CreateCommandCompression: the translated command alone, 64 in flight, with the
//     frame compression 0 or 2 (the order entries send with 2, zlib).
//   BM_OrderByHand: the floor for BM_OrderCall: the same translated command encoded
//     into its request document by hand, framed (zlib, as the order entries send it)
//     and written to a loopback socket, 64 per timed batch.
//   BM_PushDispatch: order-detail pushes through the push strand to a host callback
//     that only counts them, in pushes per second.
// KV_BENCH_COMPRESS_REUSE=1 sets isCompressReuse (the figures should not move).
// Compare with client_trader_bench (createCommand_async alone) and rpc_bench (the bare
// RPC exchange) run on the same machine.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include "kvi/api/KvTraderApiImp.h"

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCServer.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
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

// Answers counted under a lock, waited for by the ordering thread.
struct Host : kvi::KvTraderApiCallback {
    std::mutex m;
    std::condition_variable cv;
    long long done = 0;
    long long failed = 0;
    void onOrder(int, int, const char*, const kvi::KvError& error) override {
        std::lock_guard<std::mutex> lock(m);
        ++done;
        failed += error.errorID() != 0 ? 1 : 0;
        cv.notify_all();
    }
    void waitFor(long long n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done >= n; });
    }
    std::atomic<long long> details{0};
    void onRtnOrderDetail(const kvi::COrderDetail*) override {
        details.fetch_add(1, std::memory_order_relaxed);
    }
};

const char* const kSettings =
    "[app]\n"
    "appName = OrderBench\n"
    "netThreadNum = 1\n"
    "netProcessThreadNum = 1\n"
    "dispatcherThreadNum = 1\n"
    "logPath =\n"
    "timeoutSecond = 10\n"
    "keepAliveCheckSecond = 0\n"
    "requestTimeoutSecond = 10\n"
    "[threadPools]\n"
    "callback = 1\n"
    "pushdata = 1\n"
    "pushquotedata = 1\n"
    "KvTraderApi = 1\n"
    "kvjoin = 1\n";

struct Setup {
    Runner serverRunner;
    boost::shared_ptr<net::RPCServer> server;
    std::unique_ptr<kvi::KvTraderApiImplement> api;
    Host host;
    std::string root;
    std::atomic<int> nextId{1001};

    bool open() {
        net::RPCServer::FuncTableByName table;
        table["future_trade"] = [this](const bson::BSONObj&, long long,
                                       const boost::shared_ptr<net::NetConnection>&) {
            return BSON("error" << BSON("ErrorID" << 0 << "ErrorMsg"
                                                  << "")
                                << "id" << nextId++);
        };
        unsigned short port = 0;
        server =
            boost::make_shared<net::RPCServer>(serverRunner.io, "127.0.0.1", port, true, table);
        server->start(false);
        char pattern[] = "/tmp/order_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return false;
        }
        root = pattern;
        std::filesystem::create_directories(root + "/config");
        // KV_BENCH_COMPRESS_REUSE=1 keeps one compressor per thread (isCompressReuse).
        const char* reuse = std::getenv("KV_BENCH_COMPRESS_REUSE");
        std::ofstream(root + "/config/traderApi.ini")
            << kSettings
            << (reuse != nullptr && std::string(reuse) == "1" ? "[app]\nisCompressReuse = 1\n"
                                                              : "");
        {
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            kvi::g_bMultiInstanceMode = true;
        }
        const std::string address = "127.0.0.1:" + std::to_string(port);
        api.reset(dynamic_cast<kvi::KvTraderApiImplement*>(
            kvi::KvTraderApi::createKvTraderApi(address.c_str())));
        if (!api) {
            return false;
        }
        api->setDestroyGraceSeconds(0);
        api->setCallback(&host);
        if (api->initSync((root + "/config").c_str()).errorID() != 0) {
            return false;
        }
        loadAccount();
        return true;
    }

    // The state a login leaves for one stock account: account, work flow, trading right.
    void loadAccount() {
        auto account = boost::make_shared<qzservice::CAccountInfo>();
        account->m_strAccountID = "880001";
        account->m_nBrokerType = 2;
        auto node = boost::make_shared<qzservice::CProductWorkFlowNode>();
        node->m_users.push_back("demo");
        auto flow = boost::make_shared<qzservice::CProductWorkFlow>();
        flow->m_nId = 11;
        flow->m_nProductId = 1;
        flow->m_nodes.push_back(node);
        const std::string key = account->getKey();
        std::lock_guard<std::recursive_mutex> lock(api->m_accountMapMutex);
        api->m_mapAccountInfo[key] = account;
        api->m_mapWorkFlow[key] = flow;
        api->m_mapAccountAlias[key] = "880001";
        api->m_mapModuleAuth["mdl_tradetype_stock"] = true;
    }

    ~Setup() {
        if (api) {
            api->destroy();
            api.reset();
        }
        if (server) {
            server->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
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
    std::strcpy(o.m_strCmdRemark, "bench");
    return o;
}

const int kBatch = 64;

bool prepare(benchmark::State& state, Setup& s) {
    if (!s.open()) {
        state.SkipWithError("no API object against the loopback server");
        return false;
    }
    // One order first: the account is known and the answer arrives.
    const kvi::COrdinaryOrder order = stockBuy();
    s.api->order(&order, 0, "");
    s.host.waitFor(1);
    if (s.host.failed != 0) {
        state.SkipWithError("the first order was refused");
        return false;
    }
    return true;
}

void BM_OrderCall(benchmark::State& state) {
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    const kvi::COrdinaryOrder order = stockBuy();
    long long sent = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            s.api->order(&order, static_cast<int>(sent + i), "");
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        sent += kBatch;
        s.host.waitFor(sent);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["failed"] = static_cast<double>(s.host.failed);
}

void BM_OrderPipelined(benchmark::State& state) {
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    const kvi::COrdinaryOrder order = stockBuy();
    long long sent = 1;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            s.api->order(&order, static_cast<int>(sent + i), "");
        }
        sent += kBatch;
        s.host.waitFor(sent);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["failed"] = static_cast<double>(s.host.failed);
}

void BM_OrderRoundTrip(benchmark::State& state) {
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    const kvi::COrdinaryOrder order = stockBuy();
    long long sent = 1;
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.api->order(&order, static_cast<int>(sent), "");
        ++sent;
        s.host.waitFor(sent);
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2,
                         latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
    }
    state.counters["failed"] = static_cast<double>(s.host.failed);
}

// The translated command alone through the object's trader-service client, with the
// frame compression given as the argument (2: zlib, what the order entries use; 0: none).
void BM_CreateCommandCompression(benchmark::State& state) {
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    const kvi::COrdinaryOrder order = stockBuy();
    qzservice::COrderCommandPtr command = boost::make_shared<qzservice::COrderCommand>();
    if (s.api->orderInfo2COrderCommand(order, command, "", false).errorID() != 0) {
        state.SkipWithError("the order does not translate");
        return;
    }
    const auto compress = static_cast<net::r_uint8>(state.range(0));
    std::mutex m;
    std::condition_variable cv;
    long long done = 0;
    long long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            s.api->createCommand_async(
                command, false,
                [&](const utils::QZError&, int, bson::BSONObj) {
                    std::lock_guard<std::mutex> lock(m);
                    ++done;
                    cv.notify_all();
                },
                compress, 0);
        }
        sent += kBatch;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done >= sent; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The floor for BM_OrderCall: what order() must at least do with a command once it
// is translated: its request document, the zlib frame, the bytes written.
void BM_OrderByHand(benchmark::State& state) {
    using boost::asio::ip::tcp;
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    const kvi::COrdinaryOrder order = stockBuy();
    qzservice::COrderCommandPtr command = boost::make_shared<qzservice::COrderCommand>();
    if (s.api->orderInfo2COrderCommand(order, command, "", false).errorID() != 0) {
        state.SkipWithError("the order does not translate");
        return;
    }
    boost::asio::io_service io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    std::thread drain([&] {
        tcp::socket peer(io);
        acceptor.accept(peer);
        std::vector<unsigned char> buffer(1 << 16);
        boost::system::error_code ec;
        while (!ec) {
            peer.read_some(boost::asio::buffer(buffer), ec);
        }
    });
    tcp::socket socket(io);
    socket.connect(acceptor.local_endpoint());
    socket.set_option(tcp::no_delay(true));
    long long id = 1;
    size_t frameBytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            bson::BSONObjBuilder b;
            b.append("method", "createCommand");
            {
                bson::BSONObjBuilder params(b.subobjStart("params"));
                {
                    bson::BSONObjBuilder sub(params.subobjStart("cmd"));
                    command->appendElements_v2(sub);
                    sub.done();
                }
                params.appendBool("bStrategy", false);
                params.done();
            }
            const bson::BSONObj request = b.obj();
            std::vector<unsigned char> bytes;
            net::makeBsonPack(request, id++, net::PACKAGE_RPC, bytes, net::COMPRESS_ZLIB_REPLY, 0);
            frameBytes = bytes.size();
            boost::asio::write(socket, boost::asio::buffer(bytes));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_bytes"] = static_cast<double>(frameBytes);
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    drain.join();
}

// Order-detail pushes as the trader client's dispatch strand hands them over.
void BM_PushDispatch(benchmark::State& state) {
    Setup s;
    if (!prepare(state, s)) {
        return;
    }
    qzservice::CAccountInfoPtr account;
    {
        std::lock_guard<std::recursive_mutex> lock(s.api->m_accountMapMutex);
        account = s.api->m_mapAccountInfo.begin()->second;
    }
    auto detail = boost::make_shared<qzservice::COrderDetail>();
    detail->m_accountInfo = account;
    detail->m_strInstrumentID = "600000";
    detail->m_strOrderSysID = "S1";
    detail->m_nVolumeTotalOriginal = 100;
    const qzservice::IDataPtr record = detail;
    const utils::QZError success;
    const long long batch = 1000;
    long long sent = 0;
    for (auto _ : state) {
        for (long long i = 0; i < batch; ++i) {
            s.api->onPushData(account, record, success);
        }
        sent += batch;
        while (s.host.details.load(std::memory_order_relaxed) < sent) {
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(sent);
}

}  // namespace

BENCHMARK(BM_OrderByHand)->UseRealTime();
BENCHMARK(BM_PushDispatch)->UseRealTime();
BENCHMARK(BM_CreateCommandCompression)->Arg(0)->Arg(2)->ArgName("compress")->UseRealTime();
BENCHMARK(BM_OrderCall)->UseManualTime();
BENCHMARK(BM_OrderPipelined)->UseRealTime();
BENCHMARK(BM_OrderRoundTrip)->UseRealTime();
