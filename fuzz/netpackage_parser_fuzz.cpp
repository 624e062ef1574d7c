// Feeds arbitrary bytes to the frame parser in chunks chosen by the input, and
// runs the receiver's checks (trailer, decompression) on every frame found.
#include <cstddef>
#include <cstdint>

#include "libs/base/src/net/NetPackageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    net::NetPackageParser parser;
    net::ByteArray scratch;
    // The first byte sets the chunk size, so splits at every boundary are reached.
    const size_t chunk = static_cast<size_t>(data[0]) + 1;
    size_t pos = 1;
    while (pos < size) {
        const size_t n = (size - pos < chunk) ? size - pos : chunk;
        parser.feedData(net::ByteArray(data + pos, data + pos + n), n);
        pos += n;
        net::NetPackageHeader header;
        unsigned char* payload = nullptr;
        size_t length = 0;
        bool error = false;
        while (parser.nextPackage(&header, &payload, &length, &error)) {
            if (header.length != length + net::NET_HEADER_SIZE) {
                __builtin_trap();
            }
            const unsigned char* out = nullptr;
            size_t outLength = 0;
            net::unpackPayload(header, payload, length, scratch, &out, &outLength);
        }
        if (error && !parser.isInitStatus()) {
            __builtin_trap();
        }
    }
    return 0;
}
