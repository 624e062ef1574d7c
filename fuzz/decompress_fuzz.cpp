// Feeds arbitrary bytes to every decoder of utils/stream.h. The first byte
// picks the decoder (low 5 bits) and the offset (high 3 bits: -1, 0, 1, 2,
// 5, 12, 13, 64); the rest is the input. Decoders must return a value and
// never read past the input or allocate without bound; a zlib or zstd round
// trip must give the input back (the LZMA and Brotli encoders are too slow
// per call for fuzzing and are covered by the tests).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "utils/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A decoder must leave out bounded by the ceiling.
void checkOut(const Bytes& out) {
    check(out.size() <= utils::MAX_DECOMPRESSED_SIZE + 64);
}

// zlib (codes 1, 2) or plain copy (9) through the dispatchers.
void roundTrip(Bytes& in, int code, int offset) {
    if (in.empty() || in.size() > 4096) {
        return;
    }
    Bytes packed;
    const bool compressed = utils::compressData(in.data(), in.size(), packed, offset, code);
    if (!compressed) {
        return;
    }
    Bytes plain;
    check(utils::decompressData(packed.data(), packed.size(), plain, offset, code));
    const std::size_t front =
        (offset > 0 && code != 3 && code != 4 && code != 5 && code != 6 && code != 9)
            ? static_cast<std::size_t>(offset)
            : 0;
    check(plain.size() == front + in.size());
    check(Bytes(plain.begin() + static_cast<std::ptrdiff_t>(front), plain.end()) == in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const int kOffsets[8] = {-1, 0, 1, 2, 5, 12, 13, 64};
    const int which = data[0] & 0x1F;
    const int offset = kOffsets[data[0] >> 5];
    // A private copy, so a read past the input hits the sanitizer's red zone.
    Bytes in(data + 1, data + size);
    unsigned char* p = in.empty() ? nullptr : in.data();
    Bytes out = {0xAB};
    std::string error;

    switch (which) {
        case 0:
            utils::zlibDecompress(in, out);
            break;
        case 1:
            utils::zlibDecompress(p, in.size(), out, offset);
            break;
        case 2:
            utils::zlibDecompress2(out, in, offset);
            break;
        case 3: {
            utils::DecompressZlib inflater;
            inflater.decompress(p, in.size(), out);
            break;
        }
        case 4:
            utils::LzmaDecomp(in, out);
            break;
        case 5:
            utils::LzmaDecomp(p, in.size(), out, offset);
            break;
        case 6:
            utils::zstdDecomp(in, out, error);
            break;
        case 7:
            utils::zstdDecomp(p, in.size(), out, error, offset);
            break;
        case 8: {
            utils::DecompressZstd decoder;
            decoder.decompress(p, in.size(), out);
            break;
        }
        case 9:
            utils::BrotliDecomp(in, out);
            break;
        case 10:
            utils::BrotliDecomp(p, in.size(), out, offset);
            break;
        case 11: {
            std::string text(in.begin(), in.end());
            utils::decodeBase64(text, out);
            std::string back;
            utils::encodeBase64(out.data(), out.size(), back);
            break;
        }
        case 12:
            utils::generateCRC(p, static_cast<int>(in.size()));
            break;
        case 13:
            roundTrip(in, 2, offset);
            break;
        case 14:
            utils::ICompress::m_bCompressResue = true;
            roundTrip(in, 1, offset);
            utils::ICompress::m_bCompressResue = false;
            break;
        case 15:
            roundTrip(in, 9, offset);
            break;
        case 16: {
            Bytes packed;
            if (!in.empty() && utils::zstdComp(p, in.size(), packed, offset > 0 ? offset : 0)) {
                Bytes plain;
                check(utils::zstdDecomp(packed.data(), packed.size(), plain, error,
                                        offset > 0 ? offset : 0));
                check(plain == in);
            }
            break;
        }
        default:
            // Every code of the dispatcher, including the ones that fall back to zlib.
            utils::decompressData(p, in.size(), out, offset, which - 17);
            break;
    }
    checkOut(out);
    return 0;
}
