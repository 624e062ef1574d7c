// SHA-1 (FIPS 180-4) with a streaming interface: start, update any number of times, finish.
#pragma once

#include <cstdint>

struct sha1_context {
    uint32_t total[2];  // bytes hashed so far, low word first
    uint32_t state[5];
    unsigned char buffer[64];  // an incomplete block
};

void sha1_start(sha1_context* ctx);
void sha1_update(sha1_context* ctx, const unsigned char* data, uint64_t length);
void sha1_finish(sha1_context* ctx, unsigned char digest[20]);
// The current state words, big-endian, without padding; after sha1_finish the digest.
void sha1_get(sha1_context* ctx, unsigned char digest[20]);
// Start, update and finish in one call.
void sha1_checksum(unsigned char digest[20], const unsigned char* data, uint64_t length);
// The compression function over one 64-byte block.
void sha1_process(sha1_context* ctx, unsigned char* block);
