#include "utils/convFunc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <iconv.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "utils/StringConvertControl.h"
#include "utils/bsonFunc.h"

namespace utils {

namespace {

const char* const kGbk = "GBK";
const char* const kUtf8 = "UTF-8";
// iconv's plain "UCS-2" follows the host's byte order; the escape form is high byte first.
const char* const kUcs2 = "UCS-2BE";

const char* iconvName(const char* name) {
    return (name && std::strcmp(name, "UCS-2") == 0) ? kUcs2 : name;
}

// One iconv conversion, closed when it goes out of scope.
class Converter {
  public:
    Converter(const char* from, const char* to)
        : m_cd(from && to ? iconv_open(iconvName(to), iconvName(from)) : kInvalid) {}
    ~Converter() {
        if (ok()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != kInvalid; }

    // Converts `length` bytes into `out`; the output grows as needed. Without `skipped`,
    // any invalid or incomplete sequence fails the whole call; with it, each byte that
    // does not convert is dropped and counted.
    bool convert(const char* in, size_t length, std::string& out, size_t* skipped = nullptr) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string buffer(length * 2 + 8, '\0');
        size_t used = 0;
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = length;
        while (inLeft > 0) {
            char* outPtr = &buffer[used];
            size_t outLeft = buffer.size() - used;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int err = errno;
            used = buffer.size() - outLeft;
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            if (err == E2BIG) {
                buffer.resize(buffer.size() * 2);
                continue;
            }
            if (!skipped || inLeft == 0) {
                return false;
            }
            ++inPtr;
            --inLeft;
            ++*skipped;
        }
        buffer.resize(used);
        out = std::move(buffer);
        return true;
    }

  private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
    iconv_t m_cd;
};

StringConvertControl* control() {
    return StringConvertControl::instance();
}

int convertWhole(std::string& text, const char* from, const char* to) {
    if (text.empty()) {
        return 0;
    }
    Converter converter(from, to);
    if (!converter.ok()) {
        return -1;
    }
    std::string out;
    if (!converter.convert(text.data(), text.size(), out)) {
        return -1;
    }
    text = std::move(out);
    return 0;
}

int byPiece(std::string& text) {
    if (text.empty()) {
        return 0;
    }
    Converter converter(kUtf8, kGbk);
    if (!converter.ok()) {
        return -1;
    }
    std::string result;
    result.reserve(text.size());
    size_t skipped = 0;
    size_t from = 0;
    while (true) {
        const size_t quote = text.find('"', from);
        const size_t end = quote == std::string::npos ? text.size() : quote;
        std::string piece;
        converter.convert(text.data() + from, end - from, piece, &skipped);
        result += piece;
        if (quote == std::string::npos) {
            break;
        }
        result.push_back('"');
        from = quote + 1;
    }
    text = std::move(result);
    return skipped == 0 ? 0 : 1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int uFormatToString(std::string& text) {
    std::stringstream out;
    size_t from = 0;
    for (size_t pos = text.find("\\u"); pos != std::string::npos; pos = text.find("\\u", from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(pos - from));
        int digits[4] = {-1, -1, -1, -1};
        bool valid = pos + 6 <= text.size();
        for (int i = 0; valid && i < 4; ++i) {
            digits[i] = hexValue(text[pos + 2 + i]);
            valid = digits[i] >= 0;
        }
        if (!valid) {
            // Not an escape after all: keep the two bytes and look further on.
            out.write(text.data() + pos, 2);
            from = pos + 2;
            continue;
        }
        const char code[2] = {static_cast<char>(digits[0] * 16 + digits[1]),
                              static_cast<char>(digits[2] * 16 + digits[3])};
        safeFormatConvert(out, std::string(code, 2), kUcs2, kGbk);
        from = pos + 6;
    }
    if (from == 0) {
        return 0;
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
    text = out.str();
    return 0;
}

int gbkToUFormat(std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        std::stringstream converted;
        std::string code;
        if (safeFormatConvert(converted, text.substr(i, 2), kGbk, kUcs2) == 0 &&
            converted.str().size() == 2) {
            code = converted.str();
        } else {
            code = text.substr(i, 2);
        }
        char buf[8];
        std::snprintf(buf, sizeof(buf), "\\u%02x%02x", static_cast<unsigned char>(code[0]),
                      static_cast<unsigned char>(code[1]));
        out += buf;
        ++i;
    }
    text = std::move(out);
    return 0;
}

}  // namespace

int safeGbk2Utf8(std::string& text) {
    if (control()->getGbkToUTF8()) {
        return 0;
    }
    return safeGbk2Utf8Origin(text);
}

int safeGbk2Utf8Origin(std::string& text) {
    return convertWhole(text, kGbk, kUtf8);
}

int safeUtf82Gbk(std::string& text) {
    if (control()->getUTF8ToGbk()) {
        return 0;
    }
    return safeUtf82GbkOrigin(text);
}

int safeUtf82GbkOrigin(std::string& text) {
    return convertWhole(text, kUtf8, kGbk);
}

int safeUFormatToString(std::string& text) {
    if (control()->getUTF8ToGbk()) {
        return 0;
    }
    return uFormatToString(text);
}

int safeUFormatToStringOrigin(std::string& text) {
    return uFormatToString(text);
}

int safeGbkToUFormat(std::string& text) {
    if (control()->getUTF8ToGbk()) {
        return 0;
    }
    return gbkToUFormat(text);
}

int safeGbkToUFormatOrigin(std::string& text) {
    return gbkToUFormat(text);
}

int safeUtf82GbkByPiece(std::string& text) {
    if (control()->getUTF8ToGbk()) {
        return 0;
    }
    return byPiece(text);
}

int safeUtf82GbkByPieceOrigin(std::string& text) {
    return byPiece(text);
}

int safeFormatConvert(std::stringstream& out, const std::string& text, const char* from,
                      const char* to) {
    if (text.empty()) {
        return 0;
    }
    Converter converter(from, to);
    std::string converted;
    if (converter.ok() && converter.convert(text.data(), text.size(), converted)) {
        out << converted;
        return 0;
    }
    out << text;
    return -1;
}

std::string gbk2utf8(const std::string& text) {
    std::string out(text);
    if (convertWhole(out, kGbk, kUtf8) != 0) {
        return text;
    }
    return out;
}

bool isGBKCode(const std::string& text) {
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t follow = 0;
        if (c < 0xC0 || c >= 0xF0) {
            return true;
        }
        follow = c < 0xE0 ? 1 : 2;
        if (i + follow >= size) {
            return false;
        }
        for (size_t k = 1; k <= follow; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF) {
                return true;
            }
        }
        i += follow + 1;
    }
    return false;
}

std::vector<std::string> splitJson(const std::string& text, const std::vector<std::string>& keys) {
    std::vector<std::string> rows;
    if (keys.empty()) {
        return rows;
    }
    const std::string clean = getValidDataString(text);
    rapidjson::Document doc;
    doc.Parse(clean.data(), clean.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        return rows;
    }
    std::vector<rapidjson::Value*> columns;
    for (const std::string& key : keys) {
        const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
        auto it = doc.FindMember(name);
        if (it == doc.MemberEnd() || !it->value.IsArray()) {
            return rows;
        }
        columns.push_back(&it->value);
    }
    const rapidjson::SizeType count = columns.front()->Size();
    for (const rapidjson::Value* column : columns) {
        if (column->Size() < count) {
            return rows;
        }
    }
    auto& allocator = doc.GetAllocator();
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        rapidjson::Value row(rapidjson::kObjectType);
        for (size_t k = 0; k < keys.size(); ++k) {
            rapidjson::Value name(keys[k].data(), static_cast<rapidjson::SizeType>(keys[k].size()),
                                  allocator);
            row.AddMember(name, (*columns[k])[i], allocator);
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        row.Accept(writer);
        rows.emplace_back(buffer.GetString(), buffer.GetSize());
    }
    return rows;
}

std::vector<bson::BSONObj> splitJsonAndConv2Bson(const std::string& text,
                                                 const std::vector<std::string>& keys) {
    std::vector<bson::BSONObj> docs;
    for (const std::string& row : splitJson(text, keys)) {
        docs.push_back(bson::fromjson(row));
    }
    return docs;
}

}  // namespace utils
