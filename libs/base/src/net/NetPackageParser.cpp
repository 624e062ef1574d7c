#include "libs/base/src/net/NetPackageParser.h"

#include <cstring>

#include "utils/qzLog.h"

namespace net {

namespace {

constexpr size_t kInitialBufferSize = 65536;
// A buffer grown past this by one large frame is given back once it is empty,
// so a single big frame does not pin its memory for the connection's life.
constexpr size_t kShrinkThreshold = 4 * 1024 * 1024;

}  // namespace

NetPackageParser::NetPackageParser() : m_buffer(kInitialBufferSize, 0) {}

void NetPackageParser::feedData(const ByteArray& data, size_t length) {
    feedPack(data, length);
}

void NetPackageParser::feedPack(const ByteArray& data, size_t length) {
    if (length > data.size()) {
        length = data.size();
    }
    feedPack(data.data(), length);
}

void NetPackageParser::feedPack(const unsigned char* data, size_t length) {
    if (length == 0 || data == nullptr) {
        return;
    }
    if (m_buffer.size() < m_writePos + length) {
        m_buffer.resize(m_buffer.size() + length, 0);
    }
    std::memcpy(m_buffer.data() + m_writePos, data, length);
    m_writePos += length;
}

bool NetPackageParser::nextPackage(NetPackageHeader* header, unsigned char** data, size_t* length,
                                   bool* error) {
    const size_t available = m_writePos - m_readPos;
    if (available >= static_cast<size_t>(NET_HEADER_SIZE)) {
        const unsigned char* p = m_buffer.data() + m_readPos;
        const std::uint32_t total = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                    (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
        if (total - static_cast<std::uint32_t>(NET_HEADER_SIZE) >
            NET_MAX_PACKAGE_LENGTH - static_cast<std::uint32_t>(NET_HEADER_SIZE)) {
            QZ_LOG_ERROR("[net] package length is not normal {0}", total);
            if (error != nullptr) {
                *error = true;
            }
            reset();
            return false;
        }
        if (available >= total) {
            if (header != nullptr) {
                header->decode(m_buffer.data(), static_cast<int>(m_readPos));
            }
            if (data != nullptr) {
                *data = m_buffer.data() + m_readPos + NET_HEADER_SIZE;
            }
            if (length != nullptr) {
                *length = total - NET_HEADER_SIZE;
            }
            m_readPos += total;
            return true;
        }
    }
    if (m_readPos != 0) {
        ajust();
    }
    if (m_writePos == 0 && m_buffer.size() > kShrinkThreshold) {
        ByteArray(kInitialBufferSize, 0).swap(m_buffer);
    }
    return false;
}

void NetPackageParser::reset() {
    m_readPos = 0;
    m_writePos = 0;
    if (m_buffer.size() > kShrinkThreshold) {
        ByteArray(kInitialBufferSize, 0).swap(m_buffer);
    }
}

void NetPackageParser::ajust() {
    const size_t remain = m_writePos - m_readPos;
    if (remain != 0 && m_readPos != 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_readPos, remain);
    }
    m_writePos = remain;
    m_readPos = 0;
}

bool NetPackageParser::getData(void* dest, size_t length) {
    if (m_writePos - m_readPos < length) {
        return false;
    }
    if (length != 0) {
        std::memcpy(dest, m_buffer.data() + m_readPos, length);
    }
    return true;
}

void NetPackageParser::moveNext(size_t length) {
    if (m_writePos - m_readPos >= length) {
        m_readPos += length;
    }
}

bool NetPackageParser::isInitStatus() const {
    return m_readPos == 0 && m_writePos == 0;
}

ByteArray NetPackageParser::getRemainData(NetPackageHeader* /*header*/, unsigned char** data,
                                          size_t* length) {
    if (m_writePos <= m_readPos) {
        return ByteArray();
    }
    unsigned char* begin = m_buffer.data() + m_readPos;
    const size_t count = m_writePos - m_readPos;
    if (data != nullptr) {
        *data = begin;
    }
    if (length != nullptr) {
        *length = count;
    }
    return ByteArray(begin, begin + count);
}

}  // namespace net
