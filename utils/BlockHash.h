// The framing that SHA-1 and SHA-256 share: 64-byte blocks, a byte count kept in
// two 32-bit words, and the closing padding with the message length in bits.
// Each digest supplies only its start state and its block function.
#pragma once

#include <cstdint>
#include <cstring>

namespace utils {
namespace block_hash {

inline uint32_t loadBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void storeBe32(uint32_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Feeds `length` bytes; `compress(state, block)` digests one whole block.
template <class Context, class Compress>
void update(Context* ctx, const unsigned char* data, uint64_t length, Compress compress) {
    if (length == 0) {
        return;
    }
    const uint32_t left = ctx->total[0] & 0x3F;
    const uint32_t low = static_cast<uint32_t>(length);
    ctx->total[0] += low;
    ctx->total[1] += static_cast<uint32_t>(length >> 32) + (ctx->total[0] < low ? 1 : 0);

    if (left != 0) {
        const uint32_t fill = 64 - left;
        if (length < fill) {
            std::memcpy(ctx->buffer + left, data, static_cast<size_t>(length));
            return;
        }
        std::memcpy(ctx->buffer + left, data, fill);
        compress(ctx->state, ctx->buffer);
        data += fill;
        length -= fill;
    }
    while (length >= 64) {
        compress(ctx->state, data);
        data += 64;
        length -= 64;
    }
    if (length > 0) {
        std::memcpy(ctx->buffer, data, static_cast<size_t>(length));
    }
}

// Appends the padding and the length in bits, leaving the digest in the state.
template <class Context, class Compress>
void pad(Context* ctx, Compress compress) {
    static const unsigned char padding[64] = {0x80};
    // The length in bits, taken before the padding adds to the count.
    unsigned char bits[8];
    storeBe32((ctx->total[1] << 3) | (ctx->total[0] >> 29), bits);
    storeBe32(ctx->total[0] << 3, bits + 4);

    const uint32_t used = ctx->total[0] & 0x3F;
    const uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    update(ctx, padding, padLength, compress);
    update(ctx, bits, 8, compress);
}

}  // namespace block_hash
}  // namespace utils
