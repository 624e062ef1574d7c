#pragma once
// A connection that is never connected and keeps every frame the frame writers
// queue on it, for tests of what goes on the wire without a socket. Its sending
// code and CRC mode are the connection's own (setCompressType, setCrcMode).
//
//   boost::asio::io_service io;
//   auto c = testsupport::CaptureConnection::make(io);
//   c->setCrcMode(2);
//   net::sendBsonData(doc, 1, c, 3, 0);   // c->sent.back() is the frame

#include <vector>

#include <boost/asio/io_service.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/NetSocket.h"

namespace testsupport {

class CaptureConnection : public net::NetConnection {
  public:
    static boost::shared_ptr<CaptureConnection> make(boost::asio::io_service& io) {
        auto strand = boost::make_shared<Strand>(io);
        return boost::make_shared<CaptureConnection>(strand);
    }

    explicit CaptureConnection(const StrandPtr& strand)
        : net::NetConnection(strand, strand, net::NetSocket::makeComonSocket(strand)) {}

    using net::NetConnection::sendData;
    // Keeps the first `length` bytes; answers `accept`.
    bool sendData(net::ByteArray& bytes, int length, bool async) override {
        sent.emplace_back(bytes.begin(), bytes.begin() + length);
        lastAsync = async;
        return accept;
    }

    std::vector<net::ByteArray> sent;  // every frame queued, oldest first
    bool lastAsync = false;            // how the last one was asked to go
    bool accept = true;
};

}  // namespace testsupport
