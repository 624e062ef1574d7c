// Cuts the byte stream of one connection into frames. Each chunk read from the
// socket is fed once; frames are then taken out with nextPackage until it
// returns false. Payloads are handed out as pointers into the parser's buffer,
// valid until the next feed or nextPackage call.
#pragma once

#include <cstddef>

#include "libs/base/src/net/NetPackage.h"

namespace net {

class NetPackageParser {
  public:
    NetPackageParser();

    void feedData(const ByteArray& data, size_t length);
    void feedPack(const ByteArray& data, size_t length);
    // The same for bytes that are not in a vector.
    void feedPack(const unsigned char* data, size_t length);

    // Takes the next whole frame: fills the header, points `data` at the
    // payload (a trailer, when present, is still part of it) and stores its
    // length. False when no whole frame is buffered, or when the announced
    // length is outside 12..2^29: then `error` (when given) is set, the
    // buffered bytes are dropped and the connection should be closed, since
    // the stream can no longer be cut into frames.
    bool nextPackage(NetPackageHeader* header, unsigned char** data, size_t* length,
                     bool* error = nullptr);

    void reset();
    void ajust();
    bool getData(void* dest, size_t length);
    void moveNext(size_t length);
    bool isInitStatus() const;
    ByteArray getRemainData(NetPackageHeader* header, unsigned char** data, size_t* length);

    size_t readPosition() const { return m_readPos; }
    size_t writePosition() const { return m_writePos; }
    size_t bufferSize() const { return m_buffer.size(); }

  private:
    ByteArray m_buffer;
    size_t m_writePos = 0;
    size_t m_readPos = 0;
};

}  // namespace net
