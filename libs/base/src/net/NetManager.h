// The abstract owner of connections: keeps the live connections of one endpoint
// and receives what they report. Endpoints (client, server, RPC client) derive
// from it and supply the connection factory and start/stop.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "libs/base/src/net/NetPackage.h"

namespace net {

class NetConnection;

class NetManager {
  public:
    typedef boost::shared_ptr<NetConnection> ConnectionPtr;

    NetManager();
    // Closes every connection still registered.
    virtual ~NetManager();

    virtual void onConnectionMade(ConnectionPtr connection) = 0;
    virtual void onConnectionError(const boost::system::error_code& error,
                                   ConnectionPtr connection) = 0;
    // Cuts the bytes into frames with the connection's parser and hands each
    // frame, checked and decompressed, to onPackageReceived. A stream that can
    // no longer be cut into frames, a wrong checksum or a payload that does not
    // decompress closes the connection (error 108); a handler that throws for
    // one frame does not hold up the frames behind it.
    virtual void onDataReceived(const std::vector<unsigned char>& bytes, size_t length,
                                ConnectionPtr connection);
    // `payload` is the plain payload (trailer removed, decompressed);
    // header.compressType still tells the code the peer used.
    virtual void onPackageReceived(const NetPackageHeader& header, const unsigned char* payload,
                                   const size_t& payloadLength, ConnectionPtr connection);
    virtual void onDataSend(size_t length, ConnectionPtr connection) = 0;
    virtual ConnectionPtr createConnection() = 0;
    virtual bool start(bool async) = 0;
    virtual bool stop() = 0;

    void addConnection(ConnectionPtr connection);
    // Closes the connection (also when it is not registered) and forgets it.
    void removeConnection(ConnectionPtr connection);
    void removeAllConnections();
    std::set<ConnectionPtr> getAllConnections();

  protected:
    std::recursive_mutex mutex;
    std::set<ConnectionPtr> connections;
};

}  // namespace net
