// One-call LZMA compression and decompression over the LZMA SDK's encoder and
// decoder, with the calling conventions of the SDK's LzmaLib. The 5 property
// bytes are handed out separately; the caller frames them with the data.
#pragma once

#include <cstddef>

namespace utils {

// Size of the encoded LZMA properties: the lc/lp/pb byte and the dictionary
// size as a 32-bit little-endian number.
constexpr std::size_t LZMA_PROPS_BYTES = 5;

// Result codes, the SDK's SZ_* values.
constexpr int LZMA_RES_OK = 0;
constexpr int LZMA_RES_ERROR_DATA = 1;
constexpr int LZMA_RES_ERROR_MEM = 2;
constexpr int LZMA_RES_ERROR_UNSUPPORTED = 4;
constexpr int LZMA_RES_ERROR_PARAM = 5;
constexpr int LZMA_RES_ERROR_INPUT_EOF = 6;
constexpr int LZMA_RES_ERROR_OUTPUT_EOF = 7;

// Compresses src into dest (room *destLen) without an end marker; on return
// *destLen holds the bytes written and outProps the encoded properties
// (*outPropsSize must be at least LZMA_PROPS_BYTES on entry). Returns
// LZMA_RES_OK, or LZMA_RES_ERROR_OUTPUT_EOF when the room is too small.
int LzmaCompress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                 std::size_t srcLen, unsigned char* outProps, std::size_t* outPropsSize, int level,
                 unsigned dictSize, int lc, int lp, int pb, int fb, int numThreads);

// An LZMA encoder kept between calls: its match-finder tables (about 25 MB of
// address space for the 4 MiB dictionary) are allocated once instead of on
// every call. The output is byte for byte LzmaCompress's with the same
// settings. One caller at a time.
class LzmaEncoder {
  public:
    LzmaEncoder();
    ~LzmaEncoder();
    LzmaEncoder(const LzmaEncoder&) = delete;
    LzmaEncoder& operator=(const LzmaEncoder&) = delete;

    // As LzmaCompress; LZMA_RES_ERROR_MEM when the encoder could not be made.
    int compress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                 std::size_t srcLen, unsigned char* outProps, std::size_t* outPropsSize, int level,
                 unsigned dictSize, int lc, int lp, int pb, int fb, int numThreads);

  private:
    void* m_handle;
};

// Decodes at most *destLen bytes from src (reading at most *srcLen bytes);
// on return *destLen holds the bytes produced and *srcLen the bytes consumed.
// Returns LZMA_RES_OK when the room was filled or the stream ended with its
// marker; LZMA_RES_ERROR_INPUT_EOF when the input ran out first.
int LzmaUncompress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                   std::size_t* srcLen, const unsigned char* props, std::size_t propsSize);

}  // namespace utils
