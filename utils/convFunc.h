// GBK <-> UTF-8 conversion through iconv, the '\uXXXX' escape form of GBK texts,
// a UTF-8 validity scan and the splitting of a column-oriented JSON text into rows.
//
// The in-place conversions return 0 on success (or when there is nothing to do) and -1
// on failure, and leave the text unchanged when they fail. The functions without
// "Origin" do nothing while the governing switch of StringConvertControl is set; the
// "Origin" twins always convert.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "utils/bson.h"
#include "utils/strings.h"

namespace utils {

// GBK to UTF-8 (switch: GbkToUTF8).
int safeGbk2Utf8(std::string& text);
int safeGbk2Utf8Origin(std::string& text);

// UTF-8 to GBK (switch: UTF8ToGbk).
int safeUtf82Gbk(std::string& text);
int safeUtf82GbkOrigin(std::string& text);

// '\uXXXX' escapes (UCS-2, high byte first) to GBK; other bytes are copied. An escape
// without four hexadecimal digits after it is copied as it stands (switch: UTF8ToGbk).
int safeUFormatToString(std::string& text);
int safeUFormatToStringOrigin(std::string& text);

// GBK double-byte characters to '\uXXXX' (lower-case digits); bytes below 0x80 are
// copied, and so is a last lead byte without a partner (switch: UTF8ToGbk).
int safeGbkToUFormat(std::string& text);
int safeGbkToUFormatOrigin(std::string& text);

// UTF-8 to GBK piece by piece between double quotation marks, so that the JSON
// structure survives bad bytes: bytes that do not convert are dropped one at a time and
// the rest of the piece is still converted. Returns 0 when every byte converted, 1 when
// some were dropped (the text is then converted but lossy), -1 when no converter could
// be opened (text unchanged) (switch: UTF8ToGbk).
int safeUtf82GbkByPiece(std::string& text);
int safeUtf82GbkByPieceOrigin(std::string& text);

// Converts `text` from encoding `from` to `to` and appends the result to `out` (0). On
// failure appends `text` unconverted and returns -1. "UCS-2" means high byte first.
int safeFormatConvert(std::stringstream& out, const std::string& text, const char* from,
                      const char* to);

// True when the text is not valid UTF-8 by a simple scan (four-byte sequences count as
// not UTF-8; a sequence cut off by the end of the text does not).
bool isGBKCode(const std::string& text);

// {"a": [1, 2], "b": ["x", "y"]} with keys a, b gives {"a":1,"b":"x"} and {"a":2,"b":"y"}.
// The first key's array gives the number of rows. A text that is not such an object (no
// keys, not JSON, a key missing, not an array or shorter than the first) gives no rows.
std::vector<std::string> splitJson(const std::string& text, const std::vector<std::string>& keys);
// The rows of splitJson as documents; throws what bson::fromjson throws.
std::vector<bson::BSONObj> splitJsonAndConv2Bson(const std::string& text,
                                                 const std::vector<std::string>& keys);

}  // namespace utils
