// Frames through a loopback client/server pair of the transport, beside a bare
// asio loopback echo of the same bytes (the floor on this machine). Each
// iteration sends a batch of frames and waits until all of them came back.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <boost/asio/io_service.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetClient.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/NetServer.h"

namespace {

using boost::asio::ip::tcp;

const char* const kLoopback = "127.0.0.1";

// Text-like bytes that compress about as well as the documents on the wire:
// fixed keys, pseudo-random digits.
net::ByteArray makePayload(size_t size) {
    net::ByteArray bytes(size);
    const std::string pattern = "{\"code\":\"600000\",\"price\":12.34,\"volume\":";
    unsigned int state = 12345;
    for (size_t i = 0; i < size; ++i) {
        const size_t at = i % 64;
        if (at < pattern.size()) {
            bytes[i] = static_cast<unsigned char>(pattern[at]);
        } else {
            state = state * 1103515245U + 12345U;
            bytes[i] = static_cast<unsigned char>('0' + (state >> 16) % 10);
        }
    }
    return bytes;
}

net::ByteArray makeFrame(const net::ByteArray& payload, unsigned char code, bool crc) {
    net::ByteArray bytes(net::NET_HEADER_SIZE + payload.size());
    std::copy(payload.begin(), payload.end(), bytes.begin() + net::NET_HEADER_SIZE);
    net::finishPackage(bytes, net::PACKAGE_RAW, 1, code, crc);
    return bytes;
}

class Runner {
  public:
    Runner() : m_work(boost::asio::make_work_guard(io)) {
        for (int i = 0; i < 2; ++i) {
            m_threads.emplace_back([this] { io.run(); });
        }
    }
    ~Runner() {
        m_work.reset();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!io.stopped() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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

// Frames every payload again with the code and trailer it came with.
class EchoServer : public net::NetServer {
  public:
    EchoServer(boost::asio::io_service& io, bool crc)
        : net::NetServer(io, kLoopback, 0, true, false), m_crc(crc) {}
    void onPackageReceived(const net::NetPackageHeader& header, const unsigned char* payload,
                           const size_t& length, ConnectionPtr connection) override {
        net::ByteArray bytes(net::NET_HEADER_SIZE + length);
        std::copy(payload, payload + length, bytes.begin() + net::NET_HEADER_SIZE);
        net::finishPackage(bytes, header.type, header.packageId, header.compressType, m_crc);
        connection->sendData(bytes, static_cast<int>(bytes.size()), true);
    }

  private:
    bool m_crc;
};

class CountingClient : public net::NetClient {
  public:
    using net::NetClient::NetClient;
    void onConnectionError(const boost::system::error_code&, ConnectionPtr) override {}
    void onPackageReceived(const net::NetPackageHeader&, const unsigned char*, const size_t&,
                           ConnectionPtr) override {
        std::lock_guard<std::mutex> lock(m);
        ++received;
        cv.notify_all();
    }
    void waitFor(long long count) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return received >= count; });
    }
    std::mutex m;
    std::condition_variable cv;
    long long received = 0;
};

int batchFor(size_t size) {
    return size >= 65536 ? 4 : 256;
}

// Args: payload size, compression code, CRC trailer.
void BM_Transport(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const unsigned char code = static_cast<unsigned char>(state.range(1));
    const bool crc = state.range(2) != 0;
    Runner runner;
    auto server = boost::make_shared<EchoServer>(runner.io, crc);
    server->start(false);
    auto client = boost::make_shared<CountingClient>(runner.io, kLoopback, server->getPort());
    client->start(false);
    if (!client->isConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    const net::ByteArray payload = makePayload(size);
    const int batch = batchFor(size);
    long long sent = 0;
    size_t wireBytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            // Framed (and compressed) per send, as a caller would.
            net::ByteArray frame = makeFrame(payload, code, crc);
            wireBytes = frame.size();
            client->sendData(frame, static_cast<int>(frame.size()), true);
        }
        sent += batch;
        client->waitFor(sent);
    }
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * static_cast<long long>(size));
    state.counters["wire_bytes"] = static_cast<double>(wireBytes);
    client->stop();
    server->stop();
}

// The same bytes through a bare asio echo: one thread echoes, the caller writes
// a batch and reads it back.
void BM_AsioEchoFloor(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const net::ByteArray frame = makeFrame(makePayload(size), 0, false);
    boost::asio::io_service io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address(kLoopback), 0));
    std::thread echo([&] {
        tcp::socket peer(io);
        acceptor.accept(peer);
        peer.set_option(tcp::no_delay(true));
        std::vector<unsigned char> buffer(65536);
        boost::system::error_code ec;
        for (;;) {
            const size_t n = peer.read_some(boost::asio::buffer(buffer), ec);
            if (ec) {
                return;
            }
            boost::asio::write(peer, boost::asio::buffer(buffer.data(), n), ec);
            if (ec) {
                return;
            }
        }
    });
    tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    client.set_option(tcp::no_delay(true));
    const int batch = batchFor(size);
    std::vector<unsigned char> back(frame.size() * batch);
    long long sent = 0;
    // The whole batch in one write, as the transport's send queue would send
    // it; reading back runs beside it so a large batch cannot stall.
    std::vector<unsigned char> all;
    for (int i = 0; i < batch; ++i) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    for (auto _ : state) {
        std::thread writer([&] { boost::asio::write(client, boost::asio::buffer(all)); });
        boost::asio::read(client, boost::asio::buffer(back));
        writer.join();
        sent += batch;
    }
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * static_cast<long long>(size));
    boost::system::error_code ignored;
    client.shutdown(tcp::socket::shutdown_both, ignored);
    client.close(ignored);
    echo.join();
}

void transportArgs(benchmark::internal::Benchmark* b) {
    for (long long size : {200LL, 1LL << 20}) {
        b->Args({size, 0, 0});  // plain
        b->Args({size, 0, 1});  // CRC trailer
        b->Args({size, 1, 1});  // zlib + CRC
        b->Args({size, 5, 1});  // zstd + CRC
    }
    b->ArgNames({"size", "code", "crc"});
    b->UseRealTime();
}

BENCHMARK(BM_Transport)->Apply(transportArgs);
BENCHMARK(BM_AsioEchoFloor)->Arg(200)->Arg(1 << 20)->ArgName("size")->UseRealTime();

}  // namespace
