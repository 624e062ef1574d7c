// A frame buffer: a request document is placed behind 12 reserved header bytes
// and then turned into a complete frame in place, without another copy.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "utils/bson.h"

namespace net {

class NetConnection;

class NetPackageAlloc : public bson::TrivialAllocator {
  public:
    // Refers to `bytes`, which the caller owns and keeps alive.
    explicit NetPackageAlloc(std::vector<uint8_t>& bytes);

    // Resize the vector to size + 12 and return the address of byte 12.
    void* Malloc(size_t size);
    void* Realloc(void* pointer, size_t size);
    // Empties the vector (capacity kept).
    void Free(void* pointer);

    // A buffer of the calling thread, for calls made without a parameter
    // builder. Each thread has its own, so concurrent senders never write
    // into one another's frame; one thread reuses it from call to call.
    static NetPackageAlloc& defaultInstance();

    // Turns the document at byte 12 into a complete frame (compressed by the
    // code, or the connection's own code when `useConnectionCode`; with the
    // trailer when the connection's CRC mode is 2) and returns the bytes.
    // Throws the BSON library's assertion when byte 12 holds no document of
    // 1 to 134,348,800 bytes that fits in the buffer.
    std::vector<uint8_t>& makeRequest(long long packageId, int frameType,
                                      const boost::shared_ptr<NetConnection>& connection,
                                      uint8_t compressType, bool useConnectionCode);
    // The same with the document's JSON text as the payload.
    std::vector<uint8_t>& makeJsonRequest(long long packageId, int frameType,
                                          const boost::shared_ptr<NetConnection>& connection,
                                          uint8_t compressType, bool useConnectionCode);

    std::vector<uint8_t>& bytes() { return m_bytes; }

  private:
    // Size of the checked document at byte 12.
    size_t documentSize() const;
    unsigned char frameCode(const boost::shared_ptr<NetConnection>& connection,
                            uint8_t compressType, bool useConnectionCode) const;

    std::vector<uint8_t>& m_bytes;
};

}  // namespace net
