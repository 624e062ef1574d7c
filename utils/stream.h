// Byte-level functions: compression front-ends over zlib, zstd, LZMA and
// Brotli, reusable compressors, the code dispatchers, cursor
// encoders, Base64 and the 32-bit frame checksum.
//
// Every function reports success as a bool and throws nothing of its own. A
// compressor that fails leaves the plain input in the output, so the caller
// can always send the result (marked as not compressed). A decompressor never
// produces more than MAX_DECOMPRESSED_SIZE bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Marks a zlib stream in the prefixed form.
inline constexpr char zipString[] = "ZiPeDiT";
inline constexpr long long zipLen = 7;

// Ceiling for declared sizes, compression bounds and inflated output (512 MiB).
inline constexpr unsigned long MAX_DECOMPRESSED_SIZE = 536870912UL;

class ICompress {
  public:
    ICompress() = default;
    ICompress(const ICompress&) = delete;
    ICompress& operator=(const ICompress&) = delete;
    virtual ~ICompress() = default;

    bool compress(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                  unsigned long inLen) {
        return false;
    }

    // Set once at engine start-up from "isCompressReuse". The front-ends
    // always compress through reused library contexts (a shared pool of
    // idle ones, one per call running at the same time): a new context per
    // call costs hundreds of times the compression of a short frame, and the
    // output is the same either way. What the switch still changes is the
    // level of zstdComp2, which is then always 3, as the reusable compressor
    // always did.
    static bool m_bCompressResue;
};

class CompressZlib : public ICompress {
  public:
    CompressZlib();
    ~CompressZlib() override;

    // Compresses into out (room outLen) at zlib's default level; outLen gets
    // the produced size. False without a stream, on an error or for too
    // little room.
    virtual bool compress(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                          unsigned long inLen);
    // False when zlib could not make the stream.
    bool ready() const { return m_stream != nullptr; }

  private:
    void* m_stream = nullptr;
};

class CompressZstd : public ICompress {
  public:
    CompressZstd();
    ~CompressZstd() override;

    // One zstd frame at level 3 with its content size.
    virtual bool compress(unsigned char* out, unsigned long& outLen, const unsigned char* in,
                          unsigned long inLen);

  private:
    void* m_ctx = nullptr;
};

class IDecompress {
  public:
    IDecompress() = default;
    IDecompress(const IDecompress&) = delete;
    IDecompress& operator=(const IDecompress&) = delete;
    virtual ~IDecompress() = default;

    virtual bool decompress(const unsigned char* in, unsigned long len,
                            std::vector<unsigned char>& out) {
        return false;
    }
};

// Reusable inflater of bare zlib streams; one thread at a time.
class DecompressZlib : public IDecompress {
  public:
    DecompressZlib();
    ~DecompressZlib() override;

    bool decompress(const unsigned char* in, unsigned long len,
                    std::vector<unsigned char>& out) override;

  private:
    void* m_stream = nullptr;
};

// Reusable decoder of one zstd frame that records its content size; one
// thread at a time.
class DecompressZstd : public IDecompress {
  public:
    DecompressZstd();
    ~DecompressZstd() override;

    bool decompress(const unsigned char* in, unsigned long len,
                    std::vector<unsigned char>& out) override;

  private:
    void* m_ctx = nullptr;
};

// zlib. The vector forms and a negative offset use the "ZiPeDiT" prefix.
bool zlibCompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool zlibDecompress(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool zlibCompress(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                  int offset);
bool zlibDecompress(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                    int offset);
bool zlibCompress2(std::vector<unsigned char>& out, const std::vector<unsigned char>& in,
                   int offset);
bool zlibDecompress2(std::vector<unsigned char>& out, const std::vector<unsigned char>& in,
                     int offset);
bool zlibDecompress2(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                     int offset);

// LZMA: 5 property bytes, the plain length as 8 little-endian bytes, the stream.
bool LzmaComp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool LzmaComp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset);
bool LzmaDecomp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool LzmaDecomp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset);

// zstd: one frame that records its content size.
bool zstdComp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out, int level);
bool zstdComp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool zstdComp2(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset,
               int level);
bool zstdComp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset);
bool zstdDecomp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out,
                std::string& error);
bool zstdDecomp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                std::string& error, int offset);
// "<code>-<zstd's name of the error>".
std::string getZstdError(unsigned long code);
int zstdOptimalCompressionLevel(unsigned long size);

// Brotli: the plain length as 8 little-endian bytes, then the stream.
bool BrotliComp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool BrotliComp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset);
bool BrotliDecomp(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
bool BrotliDecomp(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                  int offset);

// Codes 3 and 6 LZMA, 4 and 5 Brotli, 9 plain copy, any other prefixed or
// offset zlib.
bool compressData(unsigned char* in, unsigned long len, std::vector<unsigned char>& out, int offset,
                  int code);
bool decompressData(unsigned char* in, unsigned long len, std::vector<unsigned char>& out,
                    int offset, int code);

// Cursor encoders: each reads or writes at *cursor and advances it; the caller
// guarantees the room. swap reverses the machine's byte order.
void encodeBool(char** cursor, bool value);
void decodeBool(char** cursor, bool& value);
void encodeShort(char** cursor, const short& value, bool swap);
void decodeShort(char** cursor, short& value, bool swap);
void encodeInt(char** cursor, const int& value, bool swap);
void decodeInt(char** cursor, int& value, bool swap);
void encodeUint(char** cursor, const unsigned int& value, bool swap);
void decodeUint(char** cursor, unsigned int& value, bool swap);
void encodeFloat(char** cursor, const float& value);
void decodeFloat(char** cursor, float& value);
void encodeDouble(char** cursor, const double& value);
void decodeDouble(char** cursor, double& value);
void encodeString(char** cursor, const std::string& value, bool swap);
void decodeString(char** cursor, std::string& value, bool swap);

// Base64 with the standard alphabet and no "=" padding.
void encodeBase64(const unsigned char* data, unsigned long len, std::string& out);
// Accepts the standard alphabet with or without "=" padding; leaves out
// unchanged when the text is not Base64.
void decodeBase64(std::string& in, std::vector<unsigned char>& out);

// Reflected CRC-32 table (polynomial 0xEDB88320).
extern const std::uint32_t crcTable[256];
// CRC-32 with the register starting at 0, inverted at the end; 0xFFFFFFFF for
// a length below 1.
std::uint32_t generateCRC(const unsigned char* data, int len);

}  // namespace utils
