// Writes the seed corpus of every fuzz target: inputs that are valid all the way
// down (frames with each compression code and CRC mode, several frames in one
// input, RPC replies and pushes, records in each encoding, compressed streams
// for each decoder), so that the fuzzers start past the header checks.
//
// Usage: make_seeds <output directory>; one sub-directory per target is made
// and filled (existing seed files of the same name are overwritten).
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/base/src/net/NetPackage.h"
#include "tests/qzservice/TestRecords.h"
#include "utils/bson.h"
#include "utils/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string g_root;
int g_written = 0;

bool makeDir(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

void put(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = g_root + "/" + target;
    if (!makeDir(dir)) {
        std::fprintf(stderr, "make_seeds: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        std::exit(1);
    }
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    ++g_written;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes bytesOf(const bson::BSONObj& document) {
    const char* data = document.objdata();
    return Bytes(data, data + document.objsize());
}

// Text that compresses well but not to nothing.
Bytes sampleText(std::size_t size) {
    const std::string words = "order 600000 SH buy 100 @ 10.25; deal confirmed; ";
    Bytes out;
    out.reserve(size);
    for (std::size_t i = 0; out.size() < size; ++i) {
        out.push_back(static_cast<unsigned char>(words[i % words.size()] + (i / 997) % 3));
    }
    return out;
}

// One frame as a sender makes it: header, payload compressed by `code`,
// trailer when `crc`.
Bytes frame(const Bytes& payload, unsigned short type, unsigned long long id, unsigned char code,
            bool crc) {
    Bytes bytes(net::NET_HEADER_SIZE);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    net::finishPackage(bytes, type, id, code, crc);
    return bytes;
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// ---- frame parser: first byte is the chunk size - 1 ----

void parserSeeds() {
    const Bytes document = bytesOf(BSON("status" << 0 << "params" << BSON("sum" << 3)));
    const Bytes text = sampleText(600);
    for (unsigned char code = 0; code <= 7; ++code) {
        for (bool crc : {false, true}) {
            const std::string suffix = "_c" + std::to_string(code) + (crc ? "_crc" : "");
            for (unsigned char chunk : {0xFF, 0x06}) {
                Bytes input{chunk};
                append(input, frame(document, net::PACKAGE_RPC, 7, code, crc));
                put("netpackage_parser_fuzz", "rpc" + suffix + "_k" + std::to_string(chunk), input);
            }
            Bytes raw{0x3F};
            append(raw, frame(text, net::PACKAGE_RAW, 9, code, crc));
            put("netpackage_parser_fuzz", "raw" + suffix, raw);
        }
    }
    // Several frames back to back, split at odd places.
    Bytes several{0x0A};
    append(several, frame(Bytes(), net::PACKAGE_PING, 1, 0, false));
    append(several, frame(document, net::PACKAGE_RPC, 2, 1, true));
    append(several, frame(text, net::PACKAGE_RAW, 3, 5, false));
    append(several, frame(document, net::PACKAGE_PUSH, 4, 3, true));
    append(several, frame(Bytes(), net::PACKAGE_PONG, 5, 0, true));
    put("netpackage_parser_fuzz", "several", several);
}

// ---- RPC receive path: first byte sets the chunk size; requests 1-3 wait ----

Bytes reply(long long id, const bson::BSONObj& document, unsigned char code, bool crc) {
    return frame(bytesOf(document), net::PACKAGE_RPC, static_cast<unsigned long long>(id), code,
                 crc);
}

void rpcSeeds() {
    const bson::BSONObj ok = BSON("status" << 0 << "params"
                                           << BSON("sum" << 3 << "s"
                                                         << "text"));
    const bson::BSONObj failed = BSON("status" << 1 << "params"
                                               << BSON("ErrorID" << 200001 << "ErrorMsg"
                                                                 << "refused"));
    const bson::BSONObj more = BSON("status" << 0 << "params" << BSON("n" << 1) << "marker" << 0);
    const bson::BSONObj last = BSON("status" << 0 << "params" << BSON("n" << 2) << "marker" << 1);
    const bson::BSONObj part = BSON("status" << 0 << "params" << BSON("n" << 1 << "last" << false));
    const bson::BSONObj push = BSON("method"
                                    << "onOrder"
                                    << "params" << BSON("id" << 5 << "price" << 10.5));
    const bson::BSONObj request = BSON("func"
                                       << "echo"
                                       << "params" << BSON("x" << 1));
    const bson::BSONObj numbered = BSON("ifunc" << 12 << "params" << BSON("x" << 1));
    for (unsigned char code = 0; code <= 7; ++code) {
        for (bool crc : {false, true}) {
            const std::string suffix = "_c" + std::to_string(code) + (crc ? "_crc" : "");
            Bytes input{0xFF};
            append(input, reply(1, ok, code, crc));
            append(input, reply(2, more, code, crc));
            append(input, reply(2, last, code, crc));
            append(input, reply(3, failed, code, crc));
            put("rpc_reply_fuzz", "replies" + suffix, input);
        }
    }
    Bytes mixed{0x02};
    append(mixed, frame(bytesOf(push), net::PACKAGE_PUSH, 0, 0, false));
    append(mixed, reply(2, part, 1, true));
    append(mixed, frame(bytesOf(request), net::PACKAGE_RPC, 40, 0, false));
    append(mixed, frame(bytesOf(numbered), net::PACKAGE_RPC, 41, 5, true));
    append(mixed, frame(Bytes(), net::PACKAGE_PING, 42, 0, false));
    append(mixed, frame(sampleText(64), net::PACKAGE_RAW, 43, 0, false));
    append(mixed, frame(bytesOf(BSON("a" << 1)), 77, 44, 0, false));
    append(mixed, reply(1, ok, 0, false));
    put("rpc_reply_fuzz", "mixed", mixed);
}

// ---- records in each encoding ----

boost::shared_ptr<testrec::CTestRecord> sampleRecord() {
    auto r = boost::make_shared<testrec::CTestRecord>();
    r->m_bFlag = true;
    r->m_nCount = -12;
    r->m_llVolume = 4294967296LL;
    r->m_dPrice = 12.345;
    r->m_strName = "600000";
    r->m_eSide = testrec::SIDE_SELL;
    auto inner = boost::make_shared<testrec::CTestInner>();
    inner->m_nA = 1;
    inner->m_strB = "p";
    r->m_pInner = inner;
    r->m_inner.m_nA = 4;
    r->m_inner.m_strB = "e";
    r->m_vInts = {1, -2, 3};
    r->m_vStrs = {"a", "", "c"};
    r->m_vRecs = {inner, qzservice::IDataPtr(), boost::make_shared<testrec::CTestDerived>()};
    r->m_mIntStr = {{3, "three"}, {-1, "minus"}};
    r->m_mStrRec = {{"x", inner}};
    r->m_pair = {7, "a"};
    r->m_obj = BSON("k" << 1);
    auto error = boost::make_shared<utils::QZError>();
    error->setErrorId(5);
    error->setErrorMsg("bad");
    r->m_vErrors = {error};
    r->m_vLongs = {5, 4294967296LL};
    r->m_vDoubles = {0.125};
    r->m_vInner = {r->m_inner};
    r->m_mLongVec = {{2147483648LL, {1}}, {-5, {}}};
    return r;
}

void recordSeeds() {
    testrec::registerTestRecords();
    const auto full = sampleRecord();
    const testrec::CTestRecord empty;
    testrec::CTestDerived derived;
    derived.m_nExtra = 3;
    derived.m_nA = 4;
    auto changed = sampleRecord();
    changed->m_nCount = INT_MAX;
    changed->m_dPrice = 99.5;
    const std::vector<std::pair<std::string, const qzservice::IData*>> records = {
        {"full", full.get()}, {"empty", &empty}, {"derived", &derived}, {"changed", changed.get()}};
    for (const auto& entry : records) {
        const qzservice::IData& r = *entry.second;
        put("typemanager_parse_fuzz", entry.first + "_bson", bytesOf(r.toBson()));
        bson::BSONObjBuilder v1;
        r.appendElements(v1);
        put("typemanager_parse_fuzz", entry.first + "_v1", bytesOf(v1.obj()));
        bson::BSONObjBuilder v2;
        r.appendElements_v2(v2);
        put("typemanager_parse_fuzz", entry.first + "_v2", bytesOf(v2.obj()));
        bson::BSONObjBuilder v3;
        r.appendElements_v3(v3, true, nullptr);
        put("typemanager_parse_fuzz", entry.first + "_v3", bytesOf(v3.obj()));
    }
    // Encoding 3 as a delta against the base record the fuzz target parses with.
    bson::BSONObjBuilder delta;
    changed->appendElements_v3(delta, false, &empty);
    put("typemanager_parse_fuzz", "changed_v3_delta", bytesOf(delta.obj()));
}

// ---- decoders: first byte is decoder (low 5 bits) and offset (high 3 bits) ----

void decompressSeeds() {
    const Bytes text = sampleText(2000);
    Bytes packed;
    // Offsets by their index in the target's table {-1, 0, 1, 2, 5, 12, 13, 64}.
    const unsigned char offsetZero = 1 << 5;
    auto seed = [&](const std::string& name, unsigned char selector, const Bytes& body) {
        Bytes input{selector};
        append(input, body);
        put("decompress_fuzz", name, input);
    };
    Bytes in = text;
    if (utils::zlibCompress(in, packed)) {
        seed("zlib", 0 | offsetZero, packed);
        seed("zlib_ptr", 1 | offsetZero, packed);
        seed("zlib_inflater", 3 | offsetZero, packed);
    }
    packed.clear();
    if (utils::LzmaComp(in, packed)) {
        seed("lzma", 4 | offsetZero, packed);
        seed("lzma_ptr", 5 | offsetZero, packed);
    }
    packed.clear();
    if (utils::zstdComp(in, packed)) {
        seed("zstd", 6 | offsetZero, packed);
        seed("zstd_ptr", 7 | offsetZero, packed);
        seed("zstd_stream", 8 | offsetZero, packed);
    }
    packed.clear();
    if (utils::BrotliComp(in, packed)) {
        seed("brotli", 9 | offsetZero, packed);
        seed("brotli_ptr", 10 | offsetZero, packed);
    }
    seed("base64", 11, bytesOf("b3JkZXIgNjAwMDAwIFNIIGJ1eQ=="));
    seed("crc", 12, Bytes(text.begin(), text.begin() + 100));
    seed("roundtrip_zlib2", 13 | (2 << 5), Bytes(text.begin(), text.begin() + 300));
    seed("roundtrip_zlib1", 14 | (4 << 5), Bytes(text.begin(), text.begin() + 300));
    seed("roundtrip_copy", 15, Bytes(text.begin(), text.begin() + 300));
    seed("roundtrip_zstd", 16 | (3 << 5), Bytes(text.begin(), text.begin() + 300));
    // The dispatcher, every code, offset 0.
    for (int code = 0; code <= 9; ++code) {
        Bytes copy = text;
        Bytes out;
        if (utils::compressData(copy.data(), copy.size(), out, 0, code)) {
            seed("dispatch_" + std::to_string(code),
                 static_cast<unsigned char>((17 + code) | offsetZero), out);
        }
    }
}

// ---- security-type expressions and configurations ----

void stockTypeSeeds() {
    const char* expressions[] = {"x", "x&y", "x|y&z", "!x", "!(x|y)&z", "(x&(y|!z))|!(x&y)"};
    int n = 0;
    for (const char* e : expressions) {
        Bytes input{0x00};
        append(input, bytesOf(e));
        put("stocktype_expr_fuzz", "expr_" + std::to_string(n++), input);
    }
    const std::string config =
        "[baseTypes]\n"
        "x=1..,SH,1\n"
        "y=.1.,SH,2\n"
        "z=60....,SH,3\n"
        "w=00....,SZ,4\n"
        "[extraTypes]\n"
        "e=x&!y,50\n"
        "f=(z|w)&!x,51\n";
    Bytes input{0x01};
    append(input, bytesOf(config));
    put("stocktype_expr_fuzz", "config", input);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    if (!makeDir(g_root)) {
        std::fprintf(stderr, "make_seeds: cannot make %s: %s\n", g_root.c_str(),
                     std::strerror(errno));
        return 1;
    }
    parserSeeds();
    rpcSeeds();
    recordSeeds();
    decompressSeeds();
    stockTypeSeeds();
    std::printf("%d seed files in %s\n", g_written, g_root.c_str());
    return 0;
}
