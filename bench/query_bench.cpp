// An account-data query of 10,000 order details end to end: the API object's
// reqOrderDetail into a loopback trading server that answers in 100 streamed parts
// of 100 records, the answer joined, converted, completed and delivered to the host
// record by record on the callback strand, up to the callback flagged last.
//   BM_OrderDetailQuery10k: records delivered per second (items_per_second), one
//     query in flight; the median query time is the counter median_ms.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/RPCServer.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bson.h"

namespace fs = std::filesystem;

namespace {

const int kRecords = 10000;
const int kPerPart = 100;
const char* const kAccountId = "880001";

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

qzservice::CAccountInfoPtr makeAccount() {
    auto account = boost::make_shared<qzservice::CAccountInfo>();
    account->m_strAccountID = kAccountId;
    account->m_nBrokerType = 2;
    account->m_strBrokerID = "bench";
    return account;
}

// The answer's parts, encoded once.
std::vector<bson::BSONObj> answerParts(const qzservice::CAccountInfoPtr& account) {
    std::vector<bson::BSONObj> parts;
    for (int first = 0; first < kRecords; first += kPerPart) {
        bson::BSONObjBuilder b;
        b.append("error", BSON("ErrorID" << 0 << "ErrorMsg"
                                         << ""));
        bson::BSONArrayBuilder list(b.subarrayStart("resp"));
        for (int i = first; i < first + kPerPart; ++i) {
            qzservice::COrderDetail d;
            d.m_accountInfo = account;
            d.m_strExchangeID = "SH";
            d.m_strInstrumentID = "600000";
            d.m_strOrderSysID = std::to_string(100000 + i);
            auto tag = boost::make_shared<qzservice::CKvOrderTag>();
            tag->m_nCommandID = i;
            tag->m_strRemark = "bench";
            d.m_kvTag = tag;
            bson::BSONObjBuilder item(list.subobjStart());
            d.appendElements(item);
            item.done();
        }
        list.done();
        b.append("last", first + kPerPart >= kRecords);
        parts.push_back(b.obj());
    }
    return parts;
}

struct Host : kvi::KvTraderApiCallback {
    std::mutex m;
    std::condition_variable cv;
    long long records = 0;
    int answers = 0;
    void onReqOrderDetail(const char*, int, const kvi::COrderDetail* detail, bool isLast,
                          const kvi::KvError&) override {
        std::lock_guard<std::mutex> lock(m);
        if (detail != nullptr) {
            ++records;
        }
        if (isLast) {
            ++answers;
            cv.notify_all();
        }
    }
    bool waitAnswers(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return answers >= n; });
    }
};

struct Bench {
    boost::asio::io_service io;
    boost::asio::executor_work_guard<boost::asio::io_service::executor_type> work{
        boost::asio::make_work_guard(io)};
    std::vector<std::thread> threads;
    boost::shared_ptr<net::RPCServer> server;
    std::string root;
    kvi::KvTraderApiImplement* api = nullptr;
    std::string key;

    bool open(Host& host, std::string& why) {
        registerRecords();
        {
            boost::unique_lock<boost::shared_mutex> lock(kvi::g_globalMutex);
            kvi::g_bMultiInstanceMode = true;
        }
        const qzservice::CAccountInfoPtr account = makeAccount();
        const std::vector<bson::BSONObj> parts = answerParts(account);
        net::RPCServer::FuncTableByName table;
        auto* self = this;
        table["future_trade"] = [self, parts](const bson::BSONObj& params, long long requestId,
                                              const boost::shared_ptr<net::NetConnection>& c) {
            const bson::BSONElement function = params["function"];
            if (function.type() == bson::String && function.str() == "queryData") {
                for (const bson::BSONObj& part : parts) {
                    self->server->sendData(part, requestId, c, 0);
                }
                return bson::BSONObj();
            }
            return BSON("error" << BSON("ErrorID" << 0 << "ErrorMsg"
                                                  << ""));
        };
        server = boost::make_shared<net::RPCServer>(io, "127.0.0.1", 0, table);
        server->config.timeoutSecond = 0;
        server->start(false);
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([this] { io.run(); });
        }
        char pattern[] = "/tmp/query_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            why = "no temporary directory";
            return false;
        }
        root = made;
        fs::create_directories(fs::path(root) / "config");
        std::ofstream(fs::path(root) / "config" / "traderApi.ini")
            << "[app]\nappName = QueryBench\nnetThreadNum = 1\nnetProcessThreadNum = 1\n"
               "dispatcherThreadNum = 1\nlogPath =\ntimeoutSecond = 10\n"
               "keepAliveCheckSecond = 0\nrequestTimeoutSecond = 30\n"
               "[threadPools]\ncallback = 1\npushdata = 1\npushquotedata = 1\n"
               "KvTraderApi = 1\nkvjoin = 1\n";
        const std::string address = "127.0.0.1:" + std::to_string(server->getPort());
        api = dynamic_cast<kvi::KvTraderApiImplement*>(
            kvi::KvTraderApi::createKvTraderApi(address.c_str()));
        if (api == nullptr) {
            why = "no API object";
            return false;
        }
        api->setDestroyGraceSeconds(0);
        api->setCallback(&host);
        const kvi::KvError init = api->initSync((fs::path(root) / "config").string().c_str());
        if (init.errorID() != 0) {
            why = std::string("initSync: ") + init.errorMsg();
            return false;
        }
        // The account as a login would have left it; no login round trip is measured.
        key = account->getKey();
        {
            std::lock_guard<std::recursive_mutex> lock(api->m_accountMapMutex);
            api->m_mapAccountInfo[key] = account;
            api->m_mapAccountAlias[key] = kAccountId;
        }
        api->setLoginSyncStatus(true);
        return true;
    }
    ~Bench() {
        if (api != nullptr) {
            api->destroy();
            delete api;
        }
        if (server) {
            server->stop();
        }
        work.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        io.stop();
        for (std::thread& t : threads) {
            t.join();
        }
        if (!root.empty()) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    }
};

void BM_OrderDetailQuery10k(benchmark::State& state) {
    Host host;
    Bench bench;
    std::string why;
    if (!bench.open(host, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> times;
    int asked = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.api->reqOrderDetail(kAccountId, ++asked, bench.key.c_str());
        if (!host.waitAnswers(asked)) {
            state.SkipWithError("no answer");
            return;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    {
        std::lock_guard<std::mutex> lock(host.m);
        if (host.records != static_cast<long long>(asked) * kRecords) {
            state.SkipWithError("records missing");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<long long>(asked) * kRecords);
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        state.counters["median_ms"] = times[times.size() / 2];
    }
}

BENCHMARK(BM_OrderDetailQuery10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
