#include "utils/stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <sys/mman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "utils/LzmaLib.h"

namespace utils {

bool ICompress::m_bCompressResue = false;

namespace {

// Older zlib headers announce this version; zlib checks only its first
// character and the stream size, so the streams work with any 1.x library.
constexpr const char* kZlibVersionText = "1.2.3";
constexpr unsigned long kZlibPieceMax = UINT_MAX;
constexpr std::size_t kLzmaHeaderSize = LZMA_PROPS_BYTES + 8;
constexpr int kLzmaLevel = 4;
constexpr unsigned kLzmaDictSize = 1u << 22;
constexpr int kLzmaLc = 3;
constexpr int kLzmaLp = 0;
constexpr int kLzmaPb = 2;
constexpr int kLzmaFb = 32;
constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = 22;
constexpr std::size_t kSizeFieldBytes = 8;
constexpr int kZstdDefaultLevel = 3;

using Bytes = std::vector<unsigned char>;

// Allocation failures (a caller asking for gigabytes, or a declared size the
// machine cannot hold) become a false result rather than an exception.
template <class F>
bool guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return false;
    }
}

std::size_t frontRoom(int offset) {
    return offset < 0 ? 0 : static_cast<std::size_t>(offset);
}

// Replaces out with len bytes at in; in may point into out.
void assignBytes(Bytes& out, const unsigned char* in, std::size_t len) {
    Bytes copy(in, in + len);
    out.swap(copy);
}

// Sizes out to front + len and puts the bytes after the front, which keeps
// its old content; in may point into out.
void placeAfterFront(Bytes& out, std::size_t front, const unsigned char* in, std::size_t len) {
    Bytes copy(in, in + len);
    out.resize(front + len);
    if (len != 0) {
        std::memcpy(out.data() + front, copy.data(), len);
    }
}

// A caller may hand in bytes that live in the output vector it also passes;
// the output is resized before the input is read, so such input is copied
// first.
class StableInput {
  public:
    StableInput(const unsigned char* in, std::size_t len, const Bytes& out) : m_data(in) {
        const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
        const auto end = begin + out.capacity();
        const auto at = reinterpret_cast<std::uintptr_t>(in);
        if (in != nullptr && len != 0 && at >= begin && at < end) {
            m_copy.assign(in, in + len);
            m_data = m_copy.data();
        }
    }
    const unsigned char* data() const { return m_data; }

  private:
    const unsigned char* m_data;
    Bytes m_copy;
};

// Outputs up to this size are decoded into ordinary heap memory and copied
// once; larger ones go through a mapped room that gives its pages back as they
// are copied out.
constexpr std::size_t kHeapRoomMax = std::size_t(1) << 20;
constexpr std::size_t kMoveChunk = std::size_t(1) << 20;

// Uninitialised room for a decoder: pages are only committed as far as the
// decoder really writes, so a declared (or the ceiling's) size costs address
// space, not memory. A large room is an anonymous mapping of its own.
class DecodeRoom {
  public:
    explicit DecodeRoom(std::size_t size) {
        if (size <= kHeapRoomMax) {
            m_data = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
            return;
        }
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at != MAP_FAILED) {
            m_data = static_cast<unsigned char*>(at);
            m_mapped = size;
        }
    }
    ~DecodeRoom() {
        if (m_mapped != 0) {
            munmap(m_data, m_mapped);
        } else {
            std::free(m_data);
        }
    }
    DecodeRoom(const DecodeRoom&) = delete;
    DecodeRoom& operator=(const DecodeRoom&) = delete;
    unsigned char* data() const { return m_data; }
    bool ok() const { return m_data != nullptr; }

    // Appends the first count bytes to out. A mapped room drops each piece
    // once it is copied, so room and output together never hold much more
    // than count bytes: the decoded bytes exist once, plus one piece.
    void moveTo(Bytes& out, std::size_t count) {
        out.reserve(out.size() + count);
        for (std::size_t at = 0; at < count; at += kMoveChunk) {
            const std::size_t n = std::min(kMoveChunk, count - at);
            out.insert(out.end(), m_data + at, m_data + at + n);
            if (m_mapped != 0 && n == kMoveChunk) {
                madvise(m_data + at, n, MADV_DONTNEED);
            }
        }
    }

  private:
    unsigned char* m_data = nullptr;
    std::size_t m_mapped = 0;
};

// Replaces out with the first count bytes of the room.
void takeBytes(Bytes& out, DecodeRoom& room, std::size_t count) {
    Bytes plain;
    room.moveTo(plain, count);
    out.swap(plain);
}

void writeLe64(unsigned char* at, unsigned long long value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

unsigned long long readLe64(const unsigned char* at) {
    unsigned long long value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

uInt nextPiece(unsigned long& left) {
    const unsigned long piece = std::min(left, kZlibPieceMax);
    left -= piece;
    return static_cast<uInt>(piece);
}

enum class Inflated { End, Truncated, TooBig, Error, Full };

// Runs inflate until the stream ends, the room is full (Full), the input runs
// out (Truncated) or the data is bad. leftIn is the input not yet handed to
// zlib.
Inflated inflateRun(z_stream* stream, unsigned long& leftIn) {
    for (;;) {
        if (stream->avail_in == 0 && leftIn != 0) {
            stream->avail_in = nextPiece(leftIn);
        }
        const int rc = inflate(stream, Z_NO_FLUSH);
        if (rc == Z_OK) {
            continue;
        }
        if (rc == Z_STREAM_END) {
            return Inflated::End;
        }
        if (rc != Z_BUF_ERROR) {
            return Inflated::Error;
        }
        return stream->avail_out == 0 ? Inflated::Full : Inflated::Truncated;
    }
}

// Inflates one zlib stream and appends what it produced (stream->total_out
// bytes) to plain, never more than MAX_DECOMPRESSED_SIZE. A first room of 10 x
// the input (at most 1 MiB) on the heap serves most frames; a stream that
// outgrows it goes on in a room reserved for the ceiling whose pages are
// committed only as they are written and dropped as they are copied out, so a
// high-ratio stream needs about its output size once, not twice. TooBig
// leaves plain alone.
Inflated inflateInto(z_stream* stream, const unsigned char* in, std::size_t len, Bytes& plain) {
    const std::size_t first =
        len >= kHeapRoomMax / 10 ? kHeapRoomMax : std::max<std::size_t>(10 * len, 64);
    DecodeRoom small(first);
    if (!small.ok()) {
        return Inflated::Error;
    }
    stream->next_in = const_cast<Bytef*>(in);
    stream->avail_in = 0;
    stream->next_out = small.data();
    stream->avail_out = static_cast<uInt>(first);
    unsigned long leftIn = len;
    Inflated result = inflateRun(stream, leftIn);
    if (result != Inflated::Full) {
        small.moveTo(plain, stream->total_out);
        return result;
    }
    DecodeRoom large(MAX_DECOMPRESSED_SIZE);
    if (!large.ok()) {
        return Inflated::Error;
    }
    std::memcpy(large.data(), small.data(), first);
    stream->next_out = large.data() + first;
    stream->avail_out = static_cast<uInt>(MAX_DECOMPRESSED_SIZE - first);
    result = inflateRun(stream, leftIn);
    if (result == Inflated::Full) {
        return Inflated::TooBig;
    }
    large.moveTo(plain, stream->total_out);
    return result;
}

// zlib's one-call inflation: the plain bytes go into out after front.
bool inflateOneCall(const unsigned char* in, std::size_t len, Bytes& out, std::size_t front) {
    if (len == 0) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    Bytes plain(front);
    const Inflated result = inflateInto(&stream, in, len, plain);
    inflateEnd(&stream);
    if (result != Inflated::End) {
        return false;
    }
    out.swap(plain);
    return true;
}

// Idle library contexts of one kind, shared by all threads: a call takes one
// (making it on first need) and gives it back when done. Making a context maps
// and clears the library's large work tables, which costs far more than
// compressing a short frame, so each is made once per caller running at the
// same time rather than once per call; the memory held is that of the most
// calls ever run at once, not of every thread that ever compressed. The
// libraries re-initialise a context for each input, so the output is the
// one-call function's byte for byte.
template <class T>
class ContextPool {
  public:
    class Lease {
      public:
        explicit Lease(ContextPool& pool) : m_pool(pool), m_item(pool.take()) {}
        ~Lease() { m_pool.give(std::move(m_item)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        T* get() const { return m_item.get(); }

      private:
        ContextPool& m_pool;
        std::unique_ptr<T> m_item;
    };

    // Never destroyed: compression may still run in threads that outlive
    // static destruction.
    static ContextPool& instance() {
        static ContextPool* pool = new ContextPool();
        return *pool;
    }

  private:
    std::unique_ptr<T> take() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<T> item = std::move(m_idle.back());
                m_idle.pop_back();
                return item;
            }
        }
        return std::unique_ptr<T>(new (std::nothrow) T());
    }
    void give(std::unique_ptr<T> item) {
        if (!item) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_idle.push_back(std::move(item));
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<T>> m_idle;
};

// A zstd compression context at any level.
class ZstdEncoder {
  public:
    ZstdEncoder() : m_ctx(ZSTD_createCCtx()) {}
    ~ZstdEncoder() { ZSTD_freeCCtx(m_ctx); }
    ZstdEncoder(const ZstdEncoder&) = delete;
    ZstdEncoder& operator=(const ZstdEncoder&) = delete;
    // The frame ZSTD_compress makes at this level; a zstd error code on failure.
    std::size_t compress(unsigned char* out, std::size_t room, const unsigned char* in,
                         std::size_t len, int level) {
        if (m_ctx == nullptr) {
            return ZSTD_compress(out, room, in, len, level);
        }
        return ZSTD_compressCCtx(m_ctx, out, room, in, len, level);
    }

  private:
    ZSTD_CCtx* m_ctx;
};

// Deflates at zlib's default level through a pooled stream; the same bytes as
// compress2 at that level.
bool deflatePooled(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                   unsigned long inLen) {
    ContextPool<CompressZlib>::Lease lease(ContextPool<CompressZlib>::instance());
    if (lease.get() != nullptr && lease.get()->compress(out, outLen, in, inLen)) {
        return true;
    }
    if (lease.get() != nullptr && lease.get()->ready()) {
        return false;
    }
    // No stream could be made: the one-call function tries with its own.
    uLongf size = outLen;
    if (compress2(out, &size, in, inLen, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    outLen = size;
    return true;
}

std::size_t zstdPooled(unsigned char* out, std::size_t room, const unsigned char* in,
                       std::size_t len, int level) {
    ContextPool<ZstdEncoder>::Lease lease(ContextPool<ZstdEncoder>::instance());
    if (lease.get() == nullptr) {
        return ZSTD_compress(out, room, in, len, level);
    }
    return lease.get()->compress(out, room, in, len, level);
}

// Writes the 13-byte LZMA header and the stream at out[front]; room for the
// stream is twice the input.
bool lzmaEncodeAt(const unsigned char* in, std::size_t len, Bytes& out, std::size_t front) {
    const std::size_t room = 2 * len;
    out.resize(front + kLzmaHeaderSize + room);
    std::size_t produced = room;
    unsigned char props[LZMA_PROPS_BYTES];
    std::size_t propsSize = sizeof(props);
    unsigned char* stream = out.data() + front + kLzmaHeaderSize;
    int rc;
    ContextPool<LzmaEncoder>::Lease lease(ContextPool<LzmaEncoder>::instance());
    if (lease.get() != nullptr) {
        rc = lease.get()->compress(stream, &produced, in, len, props, &propsSize, kLzmaLevel,
                                   kLzmaDictSize, kLzmaLc, kLzmaLp, kLzmaPb, kLzmaFb, 1);
    } else {
        rc = LzmaCompress(stream, &produced, in, len, props, &propsSize, kLzmaLevel, kLzmaDictSize,
                          kLzmaLc, kLzmaLp, kLzmaPb, kLzmaFb, 1);
    }
    if (rc != LZMA_RES_OK || propsSize != LZMA_PROPS_BYTES) {
        return false;
    }
    std::memcpy(out.data() + front, props, LZMA_PROPS_BYTES);
    writeLe64(out.data() + front + LZMA_PROPS_BYTES, len);
    out.resize(front + kLzmaHeaderSize + produced);
    return true;
}

enum class Decoded { Ok, Refused, Failed };

// Decodes one LZMA frame (header and stream). Refused: too short or a
// declared size above the ceiling; Failed: the stream does not decode.
Decoded lzmaDecode(const unsigned char* in, std::size_t len, Bytes& out) {
    if (len <= kLzmaHeaderSize) {
        return Decoded::Refused;
    }
    const unsigned long long declared = readLe64(in + LZMA_PROPS_BYTES);
    if (declared > MAX_DECOMPRESSED_SIZE) {
        return Decoded::Refused;
    }
    DecodeRoom room(static_cast<std::size_t>(declared));
    if (!room.ok()) {
        return Decoded::Failed;
    }
    std::size_t produced = static_cast<std::size_t>(declared);
    std::size_t consumed = len - kLzmaHeaderSize;
    const int rc = LzmaUncompress(room.data(), &produced, in + kLzmaHeaderSize, &consumed, in,
                                  LZMA_PROPS_BYTES);
    if (rc != LZMA_RES_OK) {
        return Decoded::Failed;
    }
    takeBytes(out, room, produced);
    return Decoded::Ok;
}

// Writes the 8-byte plain length and the Brotli stream at out[front]; the
// whole output gets five times the input.
bool brotliEncodeAt(const unsigned char* in, std::size_t len, Bytes& out, std::size_t front) {
    const std::size_t total = 5 * len;
    if (total <= front + kSizeFieldBytes) {
        return false;
    }
    out.resize(total);
    std::size_t produced = total - front - kSizeFieldBytes;
    if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindowBits, BROTLI_MODE_GENERIC, len, in,
                               &produced, out.data() + front + kSizeFieldBytes)) {
        return false;
    }
    writeLe64(out.data() + front, len);
    out.resize(front + kSizeFieldBytes + produced);
    return true;
}

// Decodes the 8-byte plain length and the Brotli stream; the stream must
// produce exactly the declared length.
bool brotliDecode(const unsigned char* in, std::size_t len, Bytes& out) {
    if (len <= kSizeFieldBytes) {
        return false;
    }
    const unsigned long long declared = readLe64(in);
    if (declared > MAX_DECOMPRESSED_SIZE) {
        return false;
    }
    DecodeRoom room(static_cast<std::size_t>(declared));
    if (!room.ok()) {
        return false;
    }
    std::size_t produced = static_cast<std::size_t>(declared);
    if (BrotliDecoderDecompress(len - kSizeFieldBytes, in + kSizeFieldBytes, &produced,
                                room.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
        produced != declared) {
        return false;
    }
    takeBytes(out, room, produced);
    return true;
}

// One zstd frame at in; sets error on failure. Refused: no usable content
// size; Failed: the frame does not decode.
Decoded zstdDecode(const unsigned char* in, std::size_t len, Bytes& out, std::string& error) {
    const unsigned long long size = ZSTD_getFrameContentSize(in, len);
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) {
        error = getZstdError(static_cast<unsigned long>(size));
        return Decoded::Refused;
    }
    if (size > MAX_DECOMPRESSED_SIZE) {
        error = "ZSTD_CONTENTSIZE is too big";
        return Decoded::Refused;
    }
    DecodeRoom room(static_cast<std::size_t>(size));
    if (!room.ok()) {
        error = getZstdError(static_cast<unsigned long>(-ZSTD_error_memory_allocation));
        return Decoded::Failed;
    }
    const std::size_t rc = ZSTD_decompress(room.data(), static_cast<std::size_t>(size), in, len);
    if (ZSTD_isError(rc)) {
        error = getZstdError(rc);
        return Decoded::Failed;
    }
    takeBytes(out, room, rc);
    return Decoded::Ok;
}

bool zlibPrefixedDecompress(const unsigned char* in, std::size_t len, Bytes& out) {
    if (len == 0) {
        return false;
    }
    const std::size_t prefix = static_cast<std::size_t>(zipLen);
    if (len < prefix || std::memcmp(in, zipString, prefix) != 0) {
        assignBytes(out, in, len);
        return true;
    }
    Bytes plain;
    if (!inflateOneCall(in + prefix, len - prefix, plain, 0)) {
        assignBytes(out, in + prefix, len - prefix);
        return false;
    }
    out.swap(plain);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reusable compressors and decompressors

CompressZlib::CompressZlib() {
    auto* stream = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (stream == nullptr) {
        return;
    }
    if (deflateInit_(stream, Z_DEFAULT_COMPRESSION, kZlibVersionText,
                     static_cast<int>(sizeof(z_stream))) != Z_OK) {
        std::free(stream);
        return;
    }
    m_stream = stream;
}

CompressZlib::~CompressZlib() {
    if (m_stream != nullptr) {
        deflateEnd(static_cast<z_stream*>(m_stream));
        std::free(m_stream);
    }
}

bool CompressZlib::compress(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                            unsigned long inLen) {
    auto* stream = static_cast<z_stream*>(m_stream);
    if (stream == nullptr || deflateReset(stream) != Z_OK) {
        return false;
    }
    stream->next_in = const_cast<Bytef*>(in);
    stream->avail_in = 0;
    stream->next_out = out;
    stream->avail_out = 0;
    unsigned long leftIn = inLen;
    unsigned long leftOut = outLen;
    int rc;
    do {
        if (stream->avail_out == 0) {
            stream->avail_out = nextPiece(leftOut);
        }
        if (stream->avail_in == 0) {
            stream->avail_in = nextPiece(leftIn);
        }
        rc = deflate(stream, leftIn != 0 ? Z_NO_FLUSH : Z_FINISH);
    } while (rc == Z_OK);
    if (rc != Z_STREAM_END) {
        return false;
    }
    outLen = stream->total_out;
    return true;
}

CompressZstd::CompressZstd() : m_ctx(ZSTD_createCCtx()) {}

CompressZstd::~CompressZstd() {
    ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(m_ctx));
}

bool CompressZstd::compress(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                            unsigned long inLen) {
    auto* ctx = static_cast<ZSTD_CCtx*>(m_ctx);
    if (ctx == nullptr || ZSTD_isError(ZSTD_CCtx_reset(ctx, ZSTD_reset_session_and_parameters))) {
        return false;
    }
    const std::size_t rc = ZSTD_compressCCtx(ctx, out, outLen, in, inLen, kZstdDefaultLevel);
    if (ZSTD_isError(rc)) {
        return false;
    }
    outLen = rc;
    return true;
}

DecompressZlib::DecompressZlib() {
    auto* stream = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (stream == nullptr) {
        return;
    }
    if (inflateInit_(stream, kZlibVersionText, static_cast<int>(sizeof(z_stream))) != Z_OK) {
        std::free(stream);
        return;
    }
    m_stream = stream;
}

DecompressZlib::~DecompressZlib() {
    if (m_stream != nullptr) {
        inflateEnd(static_cast<z_stream*>(m_stream));
        std::free(m_stream);
    }
}

bool DecompressZlib::decompress(const unsigned char* in, unsigned long len, Bytes& out) {
    return guarded([&] {
        auto* stream = static_cast<z_stream*>(m_stream);
        if (stream == nullptr || in == nullptr || len == 0 || inflateReset(stream) != Z_OK) {
            return false;
        }
        Bytes plain;
        const Inflated result = inflateInto(stream, in, len, plain);
        if (result == Inflated::TooBig) {
            out.clear();
            return false;
        }
        out.swap(plain);
        return result == Inflated::End;
    });
}

DecompressZstd::DecompressZstd() : m_ctx(ZSTD_createDCtx()) {}

DecompressZstd::~DecompressZstd() {
    ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(m_ctx));
}

bool DecompressZstd::decompress(const unsigned char* in, unsigned long len, Bytes& out) {
    return guarded([&] {
        auto* ctx = static_cast<ZSTD_DCtx*>(m_ctx);
        if (ctx == nullptr || in == nullptr || len == 0 ||
            ZSTD_isError(ZSTD_DCtx_reset(ctx, ZSTD_reset_session_and_parameters))) {
            return false;
        }
        const unsigned long long size = ZSTD_getFrameContentSize(in, len);
        if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR ||
            size > MAX_DECOMPRESSED_SIZE) {
            return false;
        }
        DecodeRoom room(static_cast<std::size_t>(size));
        if (!room.ok()) {
            return false;
        }
        const std::size_t rc =
            ZSTD_decompressDCtx(ctx, room.data(), static_cast<std::size_t>(size), in, len);
        if (ZSTD_isError(rc)) {
            return false;
        }
        takeBytes(out, room, rc);
        return true;
    });
}

// ---------------------------------------------------------------------------
// zlib

bool zlibCompress(const Bytes& in, Bytes& out) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        const std::size_t prefix = static_cast<std::size_t>(zipLen);
        Bytes packed(prefix + 2 * in.size() + 16);
        unsigned long produced = packed.size() - prefix;
        if (!deflatePooled(packed.data() + prefix, produced, in.data(), in.size())) {
            assignBytes(out, in.data(), in.size());
            return false;
        }
        std::memcpy(packed.data(), zipString, prefix);
        packed.resize(prefix + produced);
        out.swap(packed);
        return true;
    });
}

bool zlibDecompress(const Bytes& in, Bytes& out) {
    return guarded([&] { return zlibPrefixedDecompress(in.data(), in.size(), out); });
}

bool zlibCompress(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        if (len == 0 || in == nullptr) {
            return false;
        }
        const bool prefixed = offset < 0;
        const std::size_t front = prefixed ? static_cast<std::size_t>(zipLen) : frontRoom(offset);
        const StableInput input(in, len, out);
        const unsigned long room = 2 * len + 16;
        out.resize(front + room);
        unsigned long produced = room;
        if (!deflatePooled(out.data() + front, produced, input.data(), len)) {
            if (prefixed) {
                assignBytes(out, input.data(), len);
            } else {
                placeAfterFront(out, front, input.data(), len);
            }
            return false;
        }
        out.resize(front + produced);
        if (prefixed) {
            std::memcpy(out.data(), zipString, front);
        }
        return true;
    });
}

bool zlibDecompress(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    if (offset >= 0) {
        return zlibDecompress2(in, len, out, offset);
    }
    return guarded([&] { return zlibPrefixedDecompress(in, len, out); });
}

bool zlibCompress2(Bytes& out, const Bytes& in, int offset) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        const std::size_t front = frontRoom(offset);
        const StableInput input(in.data(), in.size(), out);
        const std::size_t len = in.size();
        const std::size_t room = len + 16;
        out.resize(front + room);
        unsigned long produced = room;
        if (!deflatePooled(out.data() + front, produced, input.data(), len)) {
            placeAfterFront(out, front, input.data(), len);
            return false;
        }
        out.resize(front + produced);
        return true;
    });
}

bool zlibDecompress2(Bytes& out, const Bytes& in, int offset) {
    return zlibDecompress2(const_cast<unsigned char*>(in.data()), in.size(), out, offset);
}

bool zlibDecompress2(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        const std::size_t front = frontRoom(offset);
        if (len == 0 || in == nullptr || len <= front) {
            return false;
        }
        Bytes plain;
        if (!inflateOneCall(in + front, len - front, plain, front)) {
            assignBytes(out, in, len);
            return false;
        }
        if (front != 0) {
            std::memcpy(plain.data(), in, front);
        }
        out.swap(plain);
        return true;
    });
}

// ---------------------------------------------------------------------------
// LZMA

bool LzmaComp(const Bytes& in, Bytes& out) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        Bytes packed;
        if (!lzmaEncodeAt(in.data(), in.size(), packed, 0)) {
            assignBytes(out, in.data(), in.size());
            return false;
        }
        out.swap(packed);
        return true;
    });
}

bool LzmaComp(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        if (len == 0 || in == nullptr) {
            return false;
        }
        const std::size_t front = frontRoom(offset);
        const StableInput input(in, len, out);
        if (!lzmaEncodeAt(input.data(), len, out, front)) {
            placeAfterFront(out, front, input.data(), len);
            return false;
        }
        return true;
    });
}

bool LzmaDecomp(const Bytes& in, Bytes& out) {
    return guarded([&] {
        switch (lzmaDecode(in.data(), in.size(), out)) {
            case Decoded::Ok:
                return true;
            case Decoded::Refused:
                return false;
            case Decoded::Failed:
                break;
        }
        assignBytes(out, in.data(), in.size());
        return false;
    });
}

bool LzmaDecomp(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        const std::size_t front = frontRoom(offset);
        if (in == nullptr || len <= front) {
            return false;
        }
        switch (lzmaDecode(in + front, len - front, out)) {
            case Decoded::Ok:
                return true;
            case Decoded::Refused:
                return false;
            case Decoded::Failed:
                break;
        }
        assignBytes(out, in + front, len - front);
        return false;
    });
}

// ---------------------------------------------------------------------------
// zstd

std::string getZstdError(unsigned long code) {
    return std::to_string(code) + "-" + ZSTD_getErrorName(code);
}

int zstdOptimalCompressionLevel(unsigned long size) {
    return size <= 10240 ? 3 : 1;
}

bool zstdComp(const Bytes& in, Bytes& out, int level) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        const std::size_t bound = ZSTD_compressBound(in.size());
        if (ZSTD_isError(bound) || bound > MAX_DECOMPRESSED_SIZE) {
            return false;
        }
        Bytes packed(bound);
        const std::size_t rc = zstdPooled(packed.data(), bound, in.data(), in.size(), level);
        if (ZSTD_isError(rc)) {
            assignBytes(out, in.data(), in.size());
            return false;
        }
        packed.resize(rc);
        out.swap(packed);
        return true;
    });
}

bool zstdComp(const Bytes& in, Bytes& out) {
    return zstdComp(in, out, kZstdDefaultLevel);
}

bool zstdComp2(unsigned char* in, unsigned long len, Bytes& out, int offset, int level) {
    return guarded([&] {
        if (len == 0 || in == nullptr) {
            return false;
        }
        const std::size_t front = frontRoom(offset);
        const std::size_t bound = ZSTD_compressBound(len);
        if (ZSTD_isError(bound) || bound > MAX_DECOMPRESSED_SIZE ||
            bound + front > MAX_DECOMPRESSED_SIZE) {
            return false;
        }
        const StableInput input(in, len, out);
        out.resize(front + bound);
        // The switch keeps its old meaning for the level: with it set, every
        // frame is made at level 3 whatever the caller asks.
        const int used = ICompress::m_bCompressResue ? kZstdDefaultLevel : level;
        const std::size_t produced = zstdPooled(out.data() + front, bound, input.data(), len, used);
        const bool ok = !ZSTD_isError(produced);
        if (!ok) {
            Bytes plain(front + len, 0);
            std::memcpy(plain.data() + front, input.data(), len);
            out.swap(plain);
            return false;
        }
        out.resize(front + produced);
        return true;
    });
}

bool zstdComp(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return zstdComp2(in, len, out, offset, kZstdDefaultLevel);
}

bool zstdDecomp(const Bytes& in, Bytes& out, std::string& error) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        switch (zstdDecode(in.data(), in.size(), out, error)) {
            case Decoded::Ok:
                return true;
            case Decoded::Refused:
                return false;
            case Decoded::Failed:
                break;
        }
        assignBytes(out, in.data(), in.size());
        return false;
    });
}

bool zstdDecomp(unsigned char* in, unsigned long len, Bytes& out, std::string& error, int offset) {
    return guarded([&] {
        if (len == 0 || in == nullptr) {
            return false;
        }
        const std::size_t front = frontRoom(offset);
        if (front > len) {
            error = getZstdError(static_cast<unsigned long>(-ZSTD_error_srcSize_wrong));
            return false;
        }
        switch (zstdDecode(in + front, len - front, out, error)) {
            case Decoded::Ok:
                return true;
            case Decoded::Refused:
                return false;
            case Decoded::Failed:
                break;
        }
        assignBytes(out, in + front, len - front);
        return false;
    });
}

// ---------------------------------------------------------------------------
// Brotli

bool BrotliComp(const Bytes& in, Bytes& out) {
    return guarded([&] {
        if (in.empty()) {
            return false;
        }
        Bytes packed;
        if (!brotliEncodeAt(in.data(), in.size(), packed, 0)) {
            assignBytes(out, in.data(), in.size());
            return false;
        }
        out.swap(packed);
        return true;
    });
}

bool BrotliComp(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        if (len == 0 || in == nullptr) {
            return false;
        }
        const StableInput input(in, len, out);
        if (!brotliEncodeAt(input.data(), len, out, frontRoom(offset))) {
            assignBytes(out, input.data(), len);
            return false;
        }
        return true;
    });
}

bool BrotliDecomp(const Bytes& in, Bytes& out) {
    return guarded([&] {
        if (!brotliDecode(in.data(), in.size(), out)) {
            assignBytes(out, in.data(), in.size());
            return false;
        }
        return true;
    });
}

bool BrotliDecomp(unsigned char* in, unsigned long len, Bytes& out, int offset) {
    return guarded([&] {
        if (in == nullptr) {
            return false;
        }
        const std::size_t front = frontRoom(offset);
        if (len <= front || !brotliDecode(in + front, len - front, out)) {
            assignBytes(out, in, len);
            return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Dispatchers

bool compressData(unsigned char* in, unsigned long len, Bytes& out, int offset, int code) {
    switch (code) {
        case 3:
        case 6:
            return LzmaComp(in, len, out, offset);
        case 4:
        case 5:
            return BrotliComp(in, len, out, offset);
        case 9:
            return guarded([&] {
                assignBytes(out, in, in == nullptr ? 0 : len);
                return true;
            });
        default:
            return zlibCompress(in, len, out, offset);
    }
}

bool decompressData(unsigned char* in, unsigned long len, Bytes& out, int offset, int code) {
    switch (code) {
        case 3:
        case 6:
            return LzmaDecomp(in, len, out, offset);
        case 4:
        case 5:
            return BrotliDecomp(in, len, out, offset);
        case 9:
            return guarded([&] {
                assignBytes(out, in, in == nullptr ? 0 : len);
                return true;
            });
        default:
            return zlibDecompress(in, len, out, offset);
    }
}

// ---------------------------------------------------------------------------
// Cursor encoders

namespace {

template <class T>
void putBytes(char** cursor, const T& value, bool swap) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (swap) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    std::memcpy(*cursor, bytes, sizeof(T));
    *cursor += sizeof(T);
}

template <class T>
void getBytes(char** cursor, T& value, bool swap) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, *cursor, sizeof(T));
    if (swap) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    std::memcpy(&value, bytes, sizeof(T));
    *cursor += sizeof(T);
}

}  // namespace

void encodeBool(char** cursor, bool value) {
    **cursor = value ? '1' : '0';
    ++*cursor;
}

void decodeBool(char** cursor, bool& value) {
    value = **cursor == '1';
    ++*cursor;
}

void encodeShort(char** cursor, const short& value, bool swap) {
    putBytes(cursor, value, swap);
}

void decodeShort(char** cursor, short& value, bool swap) {
    getBytes(cursor, value, swap);
}

void encodeInt(char** cursor, const int& value, bool swap) {
    putBytes(cursor, value, swap);
}

void decodeInt(char** cursor, int& value, bool swap) {
    getBytes(cursor, value, swap);
}

void encodeUint(char** cursor, const unsigned int& value, bool swap) {
    putBytes(cursor, value, swap);
}

void decodeUint(char** cursor, unsigned int& value, bool swap) {
    getBytes(cursor, value, swap);
}

void encodeFloat(char** cursor, const float& value) {
    putBytes(cursor, value, false);
}

void decodeFloat(char** cursor, float& value) {
    getBytes(cursor, value, false);
}

void encodeDouble(char** cursor, const double& value) {
    putBytes(cursor, value, false);
}

void decodeDouble(char** cursor, double& value) {
    getBytes(cursor, value, false);
}

void encodeString(char** cursor, const std::string& value, bool swap) {
    const auto length = static_cast<std::uint32_t>(value.size());
    putBytes(cursor, length, swap);
    if (length != 0) {
        std::memcpy(*cursor, value.data(), length);
    }
    *cursor += length;
}

void decodeString(char** cursor, std::string& value, bool swap) {
    std::uint32_t length = 0;
    getBytes(cursor, length, swap);
    value.assign(*cursor, length);
    *cursor += length;
}

// ---------------------------------------------------------------------------
// Base64

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

void encodeBase64(const unsigned char* data, unsigned long len, std::string& out) {
    std::string text;
    if (data == nullptr) {
        len = 0;
    }
    text.reserve((len + 2) / 3 * 4);
    unsigned long i = 0;
    for (; i + 3 <= len; i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text += kBase64Alphabet[(v >> 18) & 0x3F];
        text += kBase64Alphabet[(v >> 12) & 0x3F];
        text += kBase64Alphabet[(v >> 6) & 0x3F];
        text += kBase64Alphabet[v & 0x3F];
    }
    const unsigned long rest = len - i;
    if (rest == 1) {
        const unsigned v = data[i] << 16;
        text += kBase64Alphabet[(v >> 18) & 0x3F];
        text += kBase64Alphabet[(v >> 12) & 0x3F];
    } else if (rest == 2) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        text += kBase64Alphabet[(v >> 18) & 0x3F];
        text += kBase64Alphabet[(v >> 12) & 0x3F];
        text += kBase64Alphabet[(v >> 6) & 0x3F];
    }
    out.swap(text);
}

void decodeBase64(std::string& in, std::vector<unsigned char>& out) {
    std::size_t len = in.size();
    std::size_t padding = 0;
    while (len > 0 && padding < 2 && in[len - 1] == '=') {
        --len;
        ++padding;
    }
    if (len % 4 == 1 || (padding != 0 && (len + padding) % 4 != 0)) {
        return;
    }
    Bytes bytes;
    bytes.reserve(len / 4 * 3 + 2);
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const int v = base64Value(static_cast<unsigned char>(in[i]));
        if (v < 0) {
            return;
        }
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    out.swap(bytes);
}

// ---------------------------------------------------------------------------
// CRC-32

const std::uint32_t crcTable[256] = {
    0x00000000, 0x77073096, 0xEE0E612C, 0x990951BA, 0x076DC419, 0x706AF48F, 0xE963A535, 0x9E6495A3,
    0x0EDB8832, 0x79DCB8A4, 0xE0D5E91E, 0x97D2D988, 0x09B64C2B, 0x7EB17CBD, 0xE7B82D07, 0x90BF1D91,
    0x1DB71064, 0x6AB020F2, 0xF3B97148, 0x84BE41DE, 0x1ADAD47D, 0x6DDDE4EB, 0xF4D4B551, 0x83D385C7,
    0x136C9856, 0x646BA8C0, 0xFD62F97A, 0x8A65C9EC, 0x14015C4F, 0x63066CD9, 0xFA0F3D63, 0x8D080DF5,
    0x3B6E20C8, 0x4C69105E, 0xD56041E4, 0xA2677172, 0x3C03E4D1, 0x4B04D447, 0xD20D85FD, 0xA50AB56B,
    0x35B5A8FA, 0x42B2986C, 0xDBBBC9D6, 0xACBCF940, 0x32D86CE3, 0x45DF5C75, 0xDCD60DCF, 0xABD13D59,
    0x26D930AC, 0x51DE003A, 0xC8D75180, 0xBFD06116, 0x21B4F4B5, 0x56B3C423, 0xCFBA9599, 0xB8BDA50F,
    0x2802B89E, 0x5F058808, 0xC60CD9B2, 0xB10BE924, 0x2F6F7C87, 0x58684C11, 0xC1611DAB, 0xB6662D3D,
    0x76DC4190, 0x01DB7106, 0x98D220BC, 0xEFD5102A, 0x71B18589, 0x06B6B51F, 0x9FBFE4A5, 0xE8B8D433,
    0x7807C9A2, 0x0F00F934, 0x9609A88E, 0xE10E9818, 0x7F6A0DBB, 0x086D3D2D, 0x91646C97, 0xE6635C01,
    0x6B6B51F4, 0x1C6C6162, 0x856530D8, 0xF262004E, 0x6C0695ED, 0x1B01A57B, 0x8208F4C1, 0xF50FC457,
    0x65B0D9C6, 0x12B7E950, 0x8BBEB8EA, 0xFCB9887C, 0x62DD1DDF, 0x15DA2D49, 0x8CD37CF3, 0xFBD44C65,
    0x4DB26158, 0x3AB551CE, 0xA3BC0074, 0xD4BB30E2, 0x4ADFA541, 0x3DD895D7, 0xA4D1C46D, 0xD3D6F4FB,
    0x4369E96A, 0x346ED9FC, 0xAD678846, 0xDA60B8D0, 0x44042D73, 0x33031DE5, 0xAA0A4C5F, 0xDD0D7CC9,
    0x5005713C, 0x270241AA, 0xBE0B1010, 0xC90C2086, 0x5768B525, 0x206F85B3, 0xB966D409, 0xCE61E49F,
    0x5EDEF90E, 0x29D9C998, 0xB0D09822, 0xC7D7A8B4, 0x59B33D17, 0x2EB40D81, 0xB7BD5C3B, 0xC0BA6CAD,
    0xEDB88320, 0x9ABFB3B6, 0x03B6E20C, 0x74B1D29A, 0xEAD54739, 0x9DD277AF, 0x04DB2615, 0x73DC1683,
    0xE3630B12, 0x94643B84, 0x0D6D6A3E, 0x7A6A5AA8, 0xE40ECF0B, 0x9309FF9D, 0x0A00AE27, 0x7D079EB1,
    0xF00F9344, 0x8708A3D2, 0x1E01F268, 0x6906C2FE, 0xF762575D, 0x806567CB, 0x196C3671, 0x6E6B06E7,
    0xFED41B76, 0x89D32BE0, 0x10DA7A5A, 0x67DD4ACC, 0xF9B9DF6F, 0x8EBEEFF9, 0x17B7BE43, 0x60B08ED5,
    0xD6D6A3E8, 0xA1D1937E, 0x38D8C2C4, 0x4FDFF252, 0xD1BB67F1, 0xA6BC5767, 0x3FB506DD, 0x48B2364B,
    0xD80D2BDA, 0xAF0A1B4C, 0x36034AF6, 0x41047A60, 0xDF60EFC3, 0xA867DF55, 0x316E8EEF, 0x4669BE79,
    0xCB61B38C, 0xBC66831A, 0x256FD2A0, 0x5268E236, 0xCC0C7795, 0xBB0B4703, 0x220216B9, 0x5505262F,
    0xC5BA3BBE, 0xB2BD0B28, 0x2BB45A92, 0x5CB36A04, 0xC2D7FFA7, 0xB5D0CF31, 0x2CD99E8B, 0x5BDEAE1D,
    0x9B64C2B0, 0xEC63F226, 0x756AA39C, 0x026D930A, 0x9C0906A9, 0xEB0E363F, 0x72076785, 0x05005713,
    0x95BF4A82, 0xE2B87A14, 0x7BB12BAE, 0x0CB61B38, 0x92D28E9B, 0xE5D5BE0D, 0x7CDCEFB7, 0x0BDBDF21,
    0x86D3D2D4, 0xF1D4E242, 0x68DDB3F8, 0x1FDA836E, 0x81BE16CD, 0xF6B9265B, 0x6FB077E1, 0x18B74777,
    0x88085AE6, 0xFF0F6A70, 0x66063BCA, 0x11010B5C, 0x8F659EFF, 0xF862AE69, 0x616BFFD3, 0x166CCF45,
    0xA00AE278, 0xD70DD2EE, 0x4E048354, 0x3903B3C2, 0xA7672661, 0xD06016F7, 0x4969474D, 0x3E6E77DB,
    0xAED16A4A, 0xD9D65ADC, 0x40DF0B66, 0x37D83BF0, 0xA9BCAE53, 0xDEBB9EC5, 0x47B2CF7F, 0x30B5FFE9,
    0xBDBDF21C, 0xCABAC28A, 0x53B39330, 0x24B4A3A6, 0xBAD03605, 0xCDD70693, 0x54DE5729, 0x23D967BF,
    0xB3667A2E, 0xC4614AB8, 0x5D681B02, 0x2A6F2B94, 0xB40BBE37, 0xC30C8EA1, 0x5A05DF1B, 0x2D02EF8D,
};

namespace {

// The register (no inversions) carried over len bytes by the byte table.
std::uint32_t crcBytes(std::uint32_t r, const unsigned char* data, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) {
        r = (r >> 8) ^ crcTable[(r ^ data[i]) & 0xFF];
    }
    return r;
}

#if defined(__x86_64__)
// Folding with carry-less multiplication (Intel's "Fast CRC Computation for
// Generic Polynomials Using PCLMULQDQ"), with the constants of the reflected
// polynomial 0xEDB88320: four 128-bit lanes folded 64 bytes at a time, then
// into one lane, then a Barrett reduction to 32 bits. It needs no tables, so
// a frame's checksum costs the same whether or not the caches are warm, which
// between socket reads and writes they are not. len: 64 or more, a multiple of
// 16; the register comes in and goes out without inversions.
__attribute__((target("pclmul,sse4.1"))) inline __m128i crcFold(__m128i x, __m128i k,
                                                                __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t crcClmul(std::uint32_t r,
                                                                const unsigned char* p,
                                                                std::size_t len) {
    const __m128i k1k2 = _mm_set_epi64x(0x00000001c6e41596LL, 0x0000000154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00000000ccaa009eLL, 0x00000001751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0000000163cd6124LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i poly = _mm_set_epi64x(0x00000001f7011641LL, 0x00000001db710641LL);
    const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(r)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    len -= 64;
    while (len >= 64) {
        x1 = crcFold(x1, k1k2, load(p));
        x2 = crcFold(x2, k1k2, load(p + 16));
        x3 = crcFold(x3, k1k2, load(p + 32));
        x4 = crcFold(x4, k1k2, load(p + 48));
        p += 64;
        len -= 64;
    }
    x1 = crcFold(x1, k3k4, x2);
    x1 = crcFold(x1, k3k4, x3);
    x1 = crcFold(x1, k3k4, x4);
    while (len >= 16) {
        x1 = crcFold(x1, k3k4, load(p));
        p += 16;
        len -= 16;
    }
    // 128 bits to 64, then to 32 with 32 zero bits appended, then Barrett.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool haveClmul() {
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}
#endif

}  // namespace

std::uint32_t generateCRC(const unsigned char* data, int len) {
    if (len < 1 || data == nullptr) {
        return 0xFFFFFFFFu;
    }
    std::size_t left = static_cast<std::size_t>(len);
#if defined(__x86_64__)
    if (left >= 64 && haveClmul()) {
        const std::size_t bulk = left & ~std::size_t(15);
        const std::uint32_t r = crcClmul(0, data, bulk);
        return ~crcBytes(r, data + bulk, left - bulk);
    }
#endif
    if (left < 64) {
        return ~crcBytes(0, data, left);
    }
    // zlib inverts the register on entry and on exit; starting from all ones
    // gives the register at 0 that this checksum starts from.
    return static_cast<std::uint32_t>(crc32_z(0xFFFFFFFFul, data, static_cast<z_size_t>(left)));
}

}  // namespace utils
