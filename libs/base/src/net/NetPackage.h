// The wire frame: a 12-byte big-endian header, the payload and, when the header
// says so, a 4-byte checksum trailer of the payload.
//
//   bytes 0-3   total length (header + payload + trailer)
//   bytes 4-7   bits 0-31 of the 36-bit package id
//   bytes 8-9   package type
//   bytes 10-11 flags: 0-2 compression code, 3-5 spare field, 6-7 version,
//               8-11 id bits 32-35, 12 second CRC flag, 13 CRC flag, 14-15 spare
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

using ByteArray = std::vector<unsigned char>;

constexpr int NET_HEADER_SIZE = 12;
constexpr int NET_CRC_SIZE = 4;
// Largest total frame length a receiver accepts (2^29).
constexpr unsigned int NET_MAX_PACKAGE_LENGTH = 536870912U;
// The transport error code for a frame whose checksum or compression is broken.
constexpr int NET_PACKAGE_DATA_ERROR = 108;

enum NetPackageType : unsigned short {
    PACKAGE_PING = 1,
    PACKAGE_RPC = 3,
    PACKAGE_PUSH = 4,
    PACKAGE_PONG = 8,
    PACKAGE_LOG_REQUEST = 9,
    PACKAGE_LOG_RECORDS = 10,
    PACKAGE_RAW = 11,
};

enum NetCompressType : unsigned char {
    COMPRESS_NONE = 0,
    COMPRESS_ZLIB = 1,
    COMPRESS_ZLIB_REPLY = 2,
    COMPRESS_LZMA = 3,
    COMPRESS_LZMA_REPLY = 4,
    COMPRESS_ZSTD = 5,
    COMPRESS_ZSTD_REPLY = 6,
    COMPRESS_PLAIN = 7,
};

class NetPackageHeader {
  public:
    // Length 12, version 1; only the low 3 bits of the code and the low bit of
    // the CRC flag are kept.
    NetPackageHeader(unsigned short type = 0, unsigned long long packageId = 0,
                     unsigned char compressType = 0, unsigned char secondFlag = 0,
                     unsigned char crcFlag = 0);

    // Reads the 12 header bytes at the offset; returns offset + 12. The pointer
    // form trusts the caller to hold 12 bytes there; the vector form returns -1
    // and leaves the record alone when it does not.
    int decode(const unsigned char* data, int offset);
    int decode(const ByteArray& data, int offset);

    // Writes the header at the offset; the payload must already stand behind it
    // and the vector must end where the frame ends. With the CRC flag the vector
    // grows by the trailer, which is filled in, and `length` counts it. Encode a
    // record once: a second encoding with the CRC flag adds the trailer again.
    int encode(ByteArray& data, int offset);
    ByteArray encode();

    // The 16-bit flags word as it goes on the wire.
    unsigned short flagsWord() const;

    unsigned int length = NET_HEADER_SIZE;
    unsigned long long packageId = 0;  // only the low 36 bits travel
    unsigned short type = 0;
    unsigned char crcFlag = 0;    // wire bit 13 (or 12 on receipt)
    unsigned char flagBit14 = 0;  // spare flag bits, kept as they arrived
    unsigned char flagBit15 = 0;
    unsigned char flagBit12 = 0;
    unsigned char version = 1;       // 0..3; 0 is the older format without trailer
    unsigned char compressType = 0;  // 0..7
    unsigned char secondFlag = 0;    // wire bits 3-5
};

class NetPackage {
  public:
    NetPackage() = default;

    // Sets the header's length from the payload, writes header and payload at
    // the offset (and the trailer when the header asks for it); returns the
    // offset just behind the frame.
    int encode(ByteArray& data, int offset);
    ByteArray encode();

    // Takes the header at the offset and the next totalLength - 12 bytes as the
    // payload (a trailer stays in it). Returns offset + totalLength, or -1 when
    // the length is below 12 or, for the vector form, the bytes are not there.
    int decode(const unsigned char* data, int totalLength, int offset);
    int decode(const ByteArray& data, int totalLength, int offset);

    NetPackageHeader header;
    ByteArray payload;
};

// Finishes a frame whose plain payload stands at byte 12 of `bytes`: compresses
// it in place by the code (1-2 zlib, 3-4 LZMA, 5-6 zstd; any other code, or a
// compressor failure, leaves it plain with code 0), writes the header with the
// type, the id and the CRC flag, and the trailer when `crc` is set. The vector
// must hold at least 12 bytes. Returns the code actually applied.
unsigned char finishPackage(ByteArray& bytes, unsigned short type, unsigned long long packageId,
                            unsigned char compressType, bool crc);

// What a receiver does with one frame's payload before reading it: a frame of
// version 1-3 with the CRC flag loses its trailer, which must match the
// checksum of the rest; then the payload is decompressed by its code. On
// success returns 0 and points `out`/`outLength` either into `data` (plain
// codes) or into `scratch`. Returns NET_PACKAGE_DATA_ERROR when the trailer is
// missing or wrong, or the payload does not decompress to at least one byte.
int unpackPayload(const NetPackageHeader& header, const unsigned char* data, size_t length,
                  ByteArray& scratch, const unsigned char** out, size_t* outLength);

}  // namespace net
