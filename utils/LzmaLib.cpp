#include "utils/LzmaLib.h"

#include <cstdlib>

#include <LzmaDec.h>
#include <LzmaEnc.h>

namespace utils {

namespace {

void* lzmaAlloc(void* /*self*/, size_t size) {
    return size == 0 ? nullptr : std::malloc(size);
}

void lzmaFree(void* /*self*/, void* address) {
    std::free(address);
}

ISzAlloc g_lzmaAlloc = {lzmaAlloc, lzmaFree};

CLzmaEncProps makeProps(int level, unsigned dictSize, int lc, int lp, int pb, int fb,
                        int numThreads) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    props.dictSize = dictSize;
    props.lc = lc;
    props.lp = lp;
    props.pb = pb;
    props.fb = fb;
    props.numThreads = numThreads;
    return props;
}

}  // namespace

int LzmaCompress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                 std::size_t srcLen, unsigned char* outProps, std::size_t* outPropsSize, int level,
                 unsigned dictSize, int lc, int lp, int pb, int fb, int numThreads) {
    const CLzmaEncProps props = makeProps(level, dictSize, lc, lp, pb, fb, numThreads);
    SizeT outLen = *destLen;
    SizeT propsLen = *outPropsSize;
    const SRes res = LzmaEncode(dest, &outLen, src, srcLen, &props, outProps, &propsLen, 0, nullptr,
                                &g_lzmaAlloc, &g_lzmaAlloc);
    *destLen = outLen;
    *outPropsSize = propsLen;
    return res;
}

LzmaEncoder::LzmaEncoder() : m_handle(LzmaEnc_Create(&g_lzmaAlloc)) {}

LzmaEncoder::~LzmaEncoder() {
    if (m_handle != nullptr) {
        LzmaEnc_Destroy(m_handle, &g_lzmaAlloc, &g_lzmaAlloc);
    }
}

// The steps of the SDK's LzmaEncode without its create and destroy: every
// encoding re-initialises the coder state and clears the hash, so the tables
// left by an earlier call change nothing in the output.
int LzmaEncoder::compress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                          std::size_t srcLen, unsigned char* outProps, std::size_t* outPropsSize,
                          int level, unsigned dictSize, int lc, int lp, int pb, int fb,
                          int numThreads) {
    if (m_handle == nullptr) {
        return LZMA_RES_ERROR_MEM;
    }
    const CLzmaEncProps props = makeProps(level, dictSize, lc, lp, pb, fb, numThreads);
    SRes res = LzmaEnc_SetProps(m_handle, &props);
    SizeT propsLen = *outPropsSize;
    if (res == SZ_OK) {
        res = LzmaEnc_WriteProperties(m_handle, outProps, &propsLen);
    }
    SizeT outLen = *destLen;
    if (res == SZ_OK) {
        res = LzmaEnc_MemEncode(m_handle, dest, &outLen, src, srcLen, 0, nullptr, &g_lzmaAlloc,
                                &g_lzmaAlloc);
    } else {
        outLen = 0;
    }
    *destLen = outLen;
    *outPropsSize = propsLen;
    return res;
}

int LzmaUncompress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                   std::size_t* srcLen, const unsigned char* props, std::size_t propsSize) {
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    SizeT outLen = *destLen;
    SizeT inLen = *srcLen;
    const SRes res = LzmaDecode(dest, &outLen, src, &inLen, props, static_cast<unsigned>(propsSize),
                                LZMA_FINISH_ANY, &status, &g_lzmaAlloc);
    *destLen = outLen;
    *srcLen = inLen;
    return res;
}

}  // namespace utils
