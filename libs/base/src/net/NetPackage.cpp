#include "libs/base/src/net/NetPackage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "utils/stream.h"

namespace net {

namespace {

void putU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

void putU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

std::uint32_t getU32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint16_t getU16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

NetPackageHeader::NetPackageHeader(unsigned short type_, unsigned long long packageId_,
                                   unsigned char compressType_, unsigned char secondFlag_,
                                   unsigned char crcFlag_)
    : length(NET_HEADER_SIZE),
      packageId(packageId_),
      type(type_),
      crcFlag(crcFlag_ & 1),
      version(1),
      compressType(compressType_ & 7),
      secondFlag(secondFlag_ & 7) {}

unsigned short NetPackageHeader::flagsWord() const {
    unsigned int w = (compressType & 7u) | ((secondFlag & 7u) << 3) | ((version & 3u) << 6) |
                     (static_cast<unsigned int>((packageId >> 32) & 0xFu) << 8) |
                     ((flagBit12 & 1u) << 12) | ((crcFlag & 1u) << 13) | ((flagBit14 & 1u) << 14) |
                     ((flagBit15 & 1u) << 15);
    return static_cast<unsigned short>(w);
}

int NetPackageHeader::decode(const unsigned char* data, int offset) {
    const unsigned char* p = data + offset;
    length = getU32(p);
    const std::uint32_t idLow = getU32(p + 4);
    type = getU16(p + 8);
    const unsigned int flags = getU16(p + 10);
    compressType = flags & 7u;
    secondFlag = (flags >> 3) & 7u;
    version = (flags >> 6) & 3u;
    packageId = (static_cast<unsigned long long>((flags >> 8) & 0xFu) << 32) | idLow;
    flagBit12 = (flags >> 12) & 1u;
    crcFlag = ((flags >> 13) & 1u) | flagBit12;
    flagBit14 = (flags >> 14) & 1u;
    flagBit15 = (flags >> 15) & 1u;
    return offset + NET_HEADER_SIZE;
}

int NetPackageHeader::decode(const ByteArray& data, int offset) {
    if (offset < 0 || data.size() < static_cast<size_t>(offset) + NET_HEADER_SIZE) {
        return -1;
    }
    return decode(data.data(), offset);
}

int NetPackageHeader::encode(ByteArray& data, int offset) {
    if (offset < 0) {
        offset = 0;
    }
    const size_t headerEnd = static_cast<size_t>(offset) + NET_HEADER_SIZE;
    if (crcFlag) {
        data.resize(std::max(data.size(), headerEnd) + NET_CRC_SIZE, 0);
        length += NET_CRC_SIZE;
    } else if (data.size() < headerEnd) {
        data.resize(headerEnd, 0);
    }
    unsigned char* p = data.data() + offset;
    putU32(p, length);
    putU32(p + 4, static_cast<std::uint32_t>(packageId & 0xFFFFFFFFull));
    putU16(p + 8, type);
    putU16(p + 10, flagsWord());
    if (crcFlag) {
        const size_t payloadLength = data.size() - NET_CRC_SIZE - headerEnd;
        const std::uint32_t crc =
            utils::generateCRC(data.data() + headerEnd, static_cast<int>(payloadLength));
        putU32(data.data() + data.size() - NET_CRC_SIZE, crc);
    }
    return offset + NET_HEADER_SIZE;
}

ByteArray NetPackageHeader::encode() {
    ByteArray out;
    encode(out, 0);
    return out;
}

int NetPackage::encode(ByteArray& data, int offset) {
    if (offset < 0) {
        offset = 0;
    }
    header.length = static_cast<unsigned int>(NET_HEADER_SIZE + payload.size());
    const size_t end = static_cast<size_t>(offset) + NET_HEADER_SIZE + payload.size();
    // The trailer goes at the very end of the vector, so the frame must end there.
    if (data.size() < end || header.crcFlag) {
        data.resize(end, 0);
    }
    if (!payload.empty()) {
        std::memcpy(data.data() + offset + NET_HEADER_SIZE, payload.data(), payload.size());
    }
    header.encode(data, offset);
    return offset + static_cast<int>(header.length);
}

ByteArray NetPackage::encode() {
    ByteArray out;
    encode(out, 0);
    return out;
}

int NetPackage::decode(const unsigned char* data, int totalLength, int offset) {
    if (totalLength < NET_HEADER_SIZE || offset < 0) {
        return -1;
    }
    header.decode(data, offset);
    const unsigned char* body = data + offset + NET_HEADER_SIZE;
    payload.assign(body, body + (totalLength - NET_HEADER_SIZE));
    return offset + totalLength;
}

int NetPackage::decode(const ByteArray& data, int totalLength, int offset) {
    if (totalLength < NET_HEADER_SIZE || offset < 0 ||
        data.size() < static_cast<size_t>(offset) + static_cast<size_t>(totalLength)) {
        return -1;
    }
    return decode(data.data(), totalLength, offset);
}

unsigned char finishPackage(ByteArray& bytes, unsigned short type, unsigned long long packageId,
                            unsigned char compressType, bool crc) {
    if (bytes.size() < static_cast<size_t>(NET_HEADER_SIZE)) {
        bytes.resize(NET_HEADER_SIZE, 0);
    }
    unsigned char code = compressType;
    if (code >= COMPRESS_ZLIB && code <= COMPRESS_ZSTD_REPLY) {
        // The compressors write behind the header, over the plain bytes, so
        // they read from a copy.
        ByteArray plain(bytes.begin() + NET_HEADER_SIZE, bytes.end());
        bool ok = false;
        if (!plain.empty()) {
            if (code <= COMPRESS_ZLIB_REPLY) {
                ok = utils::zlibCompress(plain.data(), plain.size(), bytes, NET_HEADER_SIZE);
            } else if (code <= COMPRESS_LZMA_REPLY) {
                ok = utils::LzmaComp(plain.data(), plain.size(), bytes, NET_HEADER_SIZE);
            } else {
                ok = utils::zstdComp(plain.data(), plain.size(), bytes, NET_HEADER_SIZE);
            }
        }
        if (!ok) {
            // Whatever the compressor left behind, the frame goes out plain.
            bytes.resize(NET_HEADER_SIZE);
            bytes.insert(bytes.end(), plain.begin(), plain.end());
            code = COMPRESS_NONE;
        }
    } else {
        code = COMPRESS_NONE;
    }
    NetPackageHeader header(type, packageId, code, 0, crc ? 1 : 0);
    header.length = static_cast<unsigned int>(bytes.size());
    header.encode(bytes, 0);
    return code;
}

int unpackPayload(const NetPackageHeader& header, const unsigned char* data, size_t length,
                  ByteArray& scratch, const unsigned char** out, size_t* outLength) {
    if (header.version != 0 && header.crcFlag) {
        if (length < static_cast<size_t>(NET_CRC_SIZE)) {
            return NET_PACKAGE_DATA_ERROR;
        }
        length -= NET_CRC_SIZE;
        const std::uint32_t expected = getU32(data + length);
        if (utils::generateCRC(data, static_cast<int>(length)) != expected) {
            return NET_PACKAGE_DATA_ERROR;
        }
    }
    const unsigned char code = header.compressType & 7u;
    if (code == COMPRESS_NONE || code == COMPRESS_PLAIN) {
        *out = data;
        *outLength = length;
        return 0;
    }
    scratch.clear();
    if (length == 0) {
        return NET_PACKAGE_DATA_ERROR;
    }
    // The decompressors take a mutable pointer but only read from it.
    unsigned char* in = const_cast<unsigned char*>(data);
    bool ok = false;
    if (code <= COMPRESS_ZLIB_REPLY) {
        ok = utils::zlibDecompress(in, length, scratch, 0);
    } else if (code <= COMPRESS_LZMA_REPLY) {
        ok = utils::LzmaDecomp(in, length, scratch, 0);
    } else {
        std::string error;
        ok = utils::zstdDecomp(in, length, scratch, error, 0);
    }
    if (!ok || scratch.empty()) {
        scratch.clear();
        return NET_PACKAGE_DATA_ERROR;
    }
    *out = scratch.data();
    *outLength = scratch.size();
    return 0;
}

}  // namespace net
