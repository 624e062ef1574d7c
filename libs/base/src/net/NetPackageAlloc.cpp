#include "libs/base/src/net/NetPackageAlloc.h"

#include <cstring>
#include <string>

#include "libs/base/src/net/NetPackage.h"
#include "libs/base/src/net/RPCCommon.h"
#include "utils/bsonFunc.h"

namespace net {

namespace {

constexpr int kMaxDocumentSize = 134348800;

}  // namespace

NetPackageAlloc::NetPackageAlloc(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

void* NetPackageAlloc::Malloc(size_t size) {
    m_bytes.resize(size + NET_HEADER_SIZE, 0);
    return m_bytes.data() + NET_HEADER_SIZE;
}

void* NetPackageAlloc::Realloc(void* /*pointer*/, size_t size) {
    return Malloc(size);
}

void NetPackageAlloc::Free(void* /*pointer*/) {
    m_bytes.clear();
}

NetPackageAlloc& NetPackageAlloc::defaultInstance() {
    thread_local std::vector<uint8_t> bytes;
    thread_local NetPackageAlloc alloc(bytes);
    return alloc;
}

size_t NetPackageAlloc::documentSize() const {
    int size = 0;
    if (m_bytes.size() >= static_cast<size_t>(NET_HEADER_SIZE) + 4) {
        std::memcpy(&size, m_bytes.data() + NET_HEADER_SIZE, 4);  // little-endian host
    }
    if (size < 1 || size > kMaxDocumentSize ||
        static_cast<size_t>(size) > m_bytes.size() - NET_HEADER_SIZE) {
        bson::msgasserted(10334, "BSONObj size: " + std::to_string(size) +
                                     " is invalid. Size must be between 0 and " +
                                     std::to_string(kMaxDocumentSize) +
                                     " and fit in the frame buffer");
    }
    return static_cast<size_t>(size);
}

unsigned char NetPackageAlloc::frameCode(const boost::shared_ptr<NetConnection>& connection,
                                         uint8_t compressType, bool useConnectionCode) const {
    if (useConnectionCode) {
        const int own = connectionCompressType(connection);
        if (own != 0) {
            return static_cast<unsigned char>(own);
        }
    }
    return compressType;
}

std::vector<uint8_t>& NetPackageAlloc::makeRequest(
    long long packageId, int frameType, const boost::shared_ptr<NetConnection>& connection,
    uint8_t compressType, bool useConnectionCode) {
    const bool crc = connectionCrcMode(connection) == 2;
    const unsigned char code = frameCode(connection, compressType, useConnectionCode);
    const size_t size = documentSize();
    m_bytes.resize(NET_HEADER_SIZE + size);
    finishPackage(m_bytes, static_cast<unsigned short>(frameType),
                  static_cast<unsigned long long>(packageId), code, crc);
    return m_bytes;
}

std::vector<uint8_t>& NetPackageAlloc::makeJsonRequest(
    long long packageId, int frameType, const boost::shared_ptr<NetConnection>& connection,
    uint8_t compressType, bool useConnectionCode) {
    const bool crc = connectionCrcMode(connection) == 2;
    const unsigned char code = frameCode(connection, compressType, useConnectionCode);
    documentSize();
    const std::string json = utils::bsonToJsonString(
        bson::BSONObj(reinterpret_cast<const char*>(m_bytes.data() + NET_HEADER_SIZE)), 0, 0);
    m_bytes.resize(NET_HEADER_SIZE + json.size());
    if (!json.empty()) {
        std::memcpy(m_bytes.data() + NET_HEADER_SIZE, json.data(), json.size());
    }
    finishPackage(m_bytes, static_cast<unsigned short>(frameType),
                  static_cast<unsigned long long>(packageId), code, crc);
    return m_bytes;
}

}  // namespace net
