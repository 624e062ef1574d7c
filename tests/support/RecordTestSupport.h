#pragma once
// What the record tests share: the start-up registration of every module, the texts
// and encodings of a record, a record made and filled in one expression, the
// descriptor of one field, an account key record, and the table check of key texts
// and hash keys.
//
//   const testsupport::KeyCase cases[] = {
//       {"bond info", testsupport::make<CBondInfo>(), "____", 0x603BC5C8BCC30464ULL},
//   };
//   testsupport::expectKeys(cases);   // start value 7

#include <cstddef>
#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "qzservice/DataDesc.h"
#include "qzservice/IData.h"
#include "qzservice/rpc_CoreStructs.h"
#include "utils/bson.h"

namespace testsupport {

// Runs every generated module registration function, placed or not.
void registerAllRecordModules();

// The record's key text (toStream) and log text (toLogStream).
std::string keyOf(const qzservice::IData& r);
std::string logOf(const qzservice::IData& r);

// The record in encodings 1, 2 and 3 (stand-alone).
bson::BSONObj v1(const qzservice::IDataPtr& r);
bson::BSONObj v2(const qzservice::IDataPtr& r);
bson::BSONObj v3(const qzservice::IDataPtr& r);

// CRC-64 of the text from the start value, as the hash keys compute it.
long long crcOf(long long start, const std::string& text);
// The document's bytes as upper-case hexadecimal without spaces.
std::string hexOf(const bson::BSONObj& o);
// The registered label of an enumeration value for a trader type.
std::string label(const char* name, int value, int traderType = 0);

// The descriptor of a field of a registered type; null when either is unknown.
const qzservice::FieldDes* field(int typeId, int fieldId);

// An account key record; its key text is
// "<brokerType>____<platform>____<broker>____<accountType>____<account>____<sub>".
qzservice::CAccountInfoPtr accountKey(int brokerType, int platform, const char* broker,
                                      int accountType, const char* account,
                                      const char* subAccount = "");

// A new record of class R, filled by `set` when given.
template <class R>
qzservice::IDataPtr make(std::function<void(R&)> set = nullptr) {
    boost::shared_ptr<R> r = boost::make_shared<R>();
    if (set) {
        set(*r);
    }
    return r;
}

// One row of a key table: the record, its key text and its hash key from the start value.
struct KeyCase {
    const char* what;
    qzservice::IDataPtr rec;
    const char* key;
    unsigned long long hash;
};

// Checks every row: the key text (toStream and getKey) and the hash key from `start`,
// computed afresh and with the cache forced.
void expectKeys(const KeyCase* cases, size_t count, long long start = 7);
template <size_t N>
void expectKeys(const KeyCase (&cases)[N], long long start = 7) {
    expectKeys(cases, N, start);
}

}  // namespace testsupport
