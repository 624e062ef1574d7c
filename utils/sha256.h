// SHA-256 (FIPS 180-4) with a streaming interface: start, update any number of times, finish.
#pragma once

#include <cstdint>

struct sha256_context {
    uint32_t total[2];  // bytes hashed so far, low word first
    uint32_t state[8];
    unsigned char buffer[64];  // an incomplete block
};

void sha256_start(sha256_context* ctx);
void sha256_update(sha256_context* ctx, const unsigned char* data, uint64_t length);
void sha256_finish(sha256_context* ctx, unsigned char digest[32]);
// The current state words, big-endian, without padding; after sha256_finish the digest.
void sha256_get(sha256_context* ctx, unsigned char digest[32]);
// Start, update and finish in one call.
void sha256_checksum(unsigned char digest[32], const unsigned char* data, uint64_t length);
// The compression function over one 64-byte block.
void sha256_process(sha256_context* ctx, unsigned char* block);
