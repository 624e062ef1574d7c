// The library's error value: a 32-bit code (0 is success) and a message text, and
// the process-wide table of the fixed messages of the library's own codes. On the
// wire an error is the document {"ErrorID": int32, "ErrorMsg": string}.
#pragma once

#include <map>
#include <string>

#include "utils/Singleton.h"
#include "utils/bson.h"

namespace utils {

// The code of an error that is known only by its text.
constexpr int QZ_ERROR_TEXT_ONLY = 300000;

// One table per process, from `CSingletonT<QZErrorManager>::instance()`. Every table
// starts out holding the base entries of `genBaseErrorMap`.
class QZErrorManager {
  public:
    QZErrorManager();

    // The message of exactly that code; empty when the code has no entry.
    std::string getError(unsigned int code) const;
    // Merges every pair; a code already present gets the new text. Takes no lock:
    // only for start-up, before other threads read the table.
    void addErrors(const std::map<unsigned int, std::string>& errors);

  private:
    std::map<unsigned int, std::string> m_errors;
};

class QZError {
  public:
    QZError() = default;
    QZError(int id, const std::string& msg) : m_nErrorId(id), m_strErrorMsg(msg) {}
    // The message comes from the process-wide table (empty for a code without entry).
    explicit QZError(int id);

    void setErrorId(int id) { m_nErrorId = id; }
    void setErrorMsg(const std::string& msg) { m_strErrorMsg = msg; }
    int errorID() const { return m_nErrorId; }
    bool isSuccess() const { return m_nErrorId == 0; }
    std::string errorMsg() const { return m_strErrorMsg; }

    // The stored message is written as it is; the table is not consulted.
    bson::BSONObj toBson() const;

    static bson::BSONObj makeErrorBson(int code, const std::string& msg);
    // An error known only by its text: code 300000.
    static bson::BSONObj makeErrorBson(const std::string& msg);
    // The table's message for the code, empty when it has none.
    static bson::BSONObj makeErrorBson(int code);
    // Reads an error document. The empty document is success; one without "ErrorID"
    // becomes 300000 with the document's text form as message. With "ErrorID"
    // present, an "ErrorMsg" that is missing or not a string throws the BSON
    // library's type-check exception (code 13111).
    static QZError parse(bson::BSONObj doc);

  private:
    int m_nErrorId = 0;
    std::string m_strErrorMsg;
};

// Inserts the pair, or replaces the value of an existing key.
template <class K, class V>
void replace(std::map<K, V>& map, const K& key, const V& value) {
    auto it = map.find(key);
    if (it == map.end()) {
        map.emplace(key, value);
    } else {
        it->second = value;
    }
}

}  // namespace utils
