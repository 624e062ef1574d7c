#include "utils/sha1.h"

#include <cstring>

#include "utils/BlockHash.h"

namespace {

using utils::block_hash::loadBe32;
using utils::block_hash::storeBe32;

inline uint32_t rol(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void compress(uint32_t state[5], const unsigned char* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = loadBe32(block + 4 * i);
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void sha1_start(sha1_context* ctx) {
    ctx->total[0] = 0;
    ctx->total[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xEFCDAB89;
    ctx->state[2] = 0x98BADCFE;
    ctx->state[3] = 0x10325476;
    ctx->state[4] = 0xC3D2E1F0;
}

void sha1_process(sha1_context* ctx, unsigned char* block) {
    compress(ctx->state, block);
}

void sha1_update(sha1_context* ctx, const unsigned char* data, uint64_t length) {
    utils::block_hash::update(ctx, data, length, compress);
}

void sha1_get(sha1_context* ctx, unsigned char digest[20]) {
    for (int i = 0; i < 5; ++i) {
        storeBe32(ctx->state[i], digest + 4 * i);
    }
}

void sha1_finish(sha1_context* ctx, unsigned char digest[20]) {
    utils::block_hash::pad(ctx, compress);
    sha1_get(ctx, digest);
}

void sha1_checksum(unsigned char digest[20], const unsigned char* data, uint64_t length) {
    sha1_context ctx;
    sha1_start(&ctx);
    sha1_update(&ctx, data, length);
    sha1_finish(&ctx, digest);
}
