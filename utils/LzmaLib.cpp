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

}  // namespace

int LzmaCompress(unsigned char* dest, std::size_t* destLen, const unsigned char* src,
                 std::size_t srcLen, unsigned char* outProps, std::size_t* outPropsSize, int level,
                 unsigned dictSize, int lc, int lp, int pb, int fb, int numThreads) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    props.dictSize = dictSize;
    props.lc = lc;
    props.lp = lp;
    props.pb = pb;
    props.fb = fb;
    props.numThreads = numThreads;
    SizeT outLen = *destLen;
    SizeT propsLen = *outPropsSize;
    const SRes res = LzmaEncode(dest, &outLen, src, srcLen, &props, outProps, &propsLen, 0, nullptr,
                                &g_lzmaAlloc, &g_lzmaAlloc);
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
