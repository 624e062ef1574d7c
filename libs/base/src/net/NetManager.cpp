#include "libs/base/src/net/NetManager.h"

#include <exception>

#include "libs/base/src/net/NetConnection.h"
#include "utils/qzLog.h"

namespace net {

namespace {

bool isKnownType(unsigned short type) {
    switch (type) {
        case PACKAGE_PING:
        case PACKAGE_RPC:
        case PACKAGE_PUSH:
        case PACKAGE_PONG:
        case PACKAGE_LOG_REQUEST:
        case PACKAGE_LOG_RECORDS:
        case PACKAGE_RAW:
            return true;
        default:
            return false;
    }
}

}  // namespace

NetManager::NetManager() {}

NetManager::~NetManager() {
    removeAllConnections();
}

void NetManager::onDataReceived(const std::vector<unsigned char>& bytes, size_t length,
                                ConnectionPtr connection) {
    if (!connection) {
        return;
    }
    if (length > bytes.size()) {
        length = bytes.size();
    }
    NetPackageParser& parser = connection->getParser();
    parser.feedData(bytes, length);
    ByteArray scratch;
    for (;;) {
        NetPackageHeader header;
        unsigned char* data = nullptr;
        size_t dataLength = 0;
        bool lengthError = false;
        if (!parser.nextPackage(&header, &data, &dataLength, &lengthError)) {
            if (lengthError) {
                // Nothing behind a bad length can be cut into frames any more.
                QZ_LOG_ERROR("[net] connection ({0}, {1}) package len error",
                             connection->localAddress(), connection->peerAddress());
                connection->closeWithError(NET_PACKAGE_DATA_ERROR);
            }
            return;
        }
        if (!isKnownType(header.type)) {
            QZ_LOG_ERROR("[net] connection ({0}, {1}) unknown package type {2}",
                         connection->localAddress(), connection->peerAddress(),
                         static_cast<int>(header.type));
            connection->closeWithError(NET_PACKAGE_DATA_ERROR);
            return;
        }
        const unsigned char* payload = nullptr;
        size_t payloadLength = 0;
        if (unpackPayload(header, data, dataLength, scratch, &payload, &payloadLength) != 0) {
            QZ_LOG_ERROR("[net] connection ({0}, {1}) crc check or decompress error",
                         connection->localAddress(), connection->peerAddress());
            connection->closeWithError(NET_PACKAGE_DATA_ERROR);
            return;
        }
        try {
            onPackageReceived(header, payload, payloadLength, connection);
        } catch (const std::exception& e) {
            QZ_LOG_ERROR("[net][recv] {0}", e.what());
        } catch (...) {
            QZ_LOG_ERROR("[net][recv]unknown error");
        }
    }
}

void NetManager::onPackageReceived(const NetPackageHeader& /*header*/,
                                   const unsigned char* /*payload*/,
                                   const size_t& /*payloadLength*/, ConnectionPtr /*connection*/) {}

void NetManager::addConnection(ConnectionPtr connection) {
    if (!connection) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    connections.insert(connection);
}

void NetManager::removeConnection(ConnectionPtr connection) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (connection) {
        connection->close();
    }
    connections.erase(connection);
}

void NetManager::removeAllConnections() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (const ConnectionPtr& connection : connections) {
        if (connection) {
            connection->close();
        }
    }
    connections.clear();
}

std::set<NetManager::ConnectionPtr> NetManager::getAllConnections() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return connections;
}

}  // namespace net
