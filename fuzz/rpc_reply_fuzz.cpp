// Feeds arbitrary bytes through the receive path of an RPC connection (frame
// parser, checksum, decompression, document, dispatch) while a few requests
// wait for their replies, then lets everything posted run and the connection go.
#include <cstddef>
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/IoserviceResult.h"
#include "libs/base/src/net/NetSocket.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCRequestProcessor.h"
#include "utils/bson.h"

namespace {

struct Context {
    boost::asio::io_context io;
    boost::shared_ptr<net::RPCRequestProcessor> processor =
        boost::make_shared<net::RPCRequestProcessor>();
    Context() {
        processor->registerFunc(
            "echo", [](const bson::BSONObj& params, long long,
                       const boost::shared_ptr<net::NetConnection>&) { return params.getOwned(); });
    }
};

Context& context() {
    static Context* c = new Context();
    return *c;
}

void drain(boost::asio::io_context& io) {
    io.restart();
    io.poll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    Context& c = context();
    {
        auto netStrand = boost::make_shared<net::NetConnection::Strand>(c.io);
        auto dispatchStrand = boost::make_shared<net::NetConnection::Strand>(c.io);
        auto connection = boost::make_shared<net::RPCConnection>(
            netStrand, dispatchStrand, net::NetSocket::makeComonSocket(netStrand));
        connection->setRequestProcessor(c.processor);
        connection->notifyHandler = [](const std::string& method, const bson::BSONObj& params) {
            (void)method.size();
            (void)params.objsize();
        };
        connection->packageHandler = [](int, const bson::BSONObj& document) {
            (void)document.jsonString();
        };
        connection->rawDataHandler = [](int, const char* bytes, int length) {
            if (length > 0) {
                (void)bytes[length - 1];
            }
        };
        // Looks connected, so the requests are filed and stay pending.
        connection->setConnected(true);
        const net::CallbackFunc callback = [](const bson::BSONObj& result,
                                              const bson::BSONObj& error, const bool&) {
            (void)result.jsonString();
            (void)error.jsonString();
        };
        connection->request(
            "a", bson::BSONObj(),
            boost::make_shared<net::IoserviceResult>(dispatchStrand, false, 0, false, callback));
        connection->request(
            "b", bson::BSONObj(),
            boost::make_shared<net::IoserviceResult>(dispatchStrand, true, 0, false, callback));
        connection->request("c", bson::BSONObj(),
                            boost::make_shared<net::IoserviceResult>(dispatchStrand, false, 0, true,
                                                                     net::CallbackFunc()));

        // The first byte sets the chunk size, so splits at every boundary are reached.
        const size_t chunk = static_cast<size_t>(data[0]) * 4 + 1;
        size_t pos = 1;
        while (pos < size) {
            const size_t n = (size - pos < chunk) ? size - pos : chunk;
            const net::ByteArray bytes(data + pos, data + pos + n);
            connection->onDataReceived(bytes, n);
            pos += n;
        }
        drain(c.io);
        connection->close();
        drain(c.io);
    }
    drain(c.io);
    return 0;
}
