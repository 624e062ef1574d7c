// What generated record code calls: the descriptor rows it registers from, and the
// key-text and hash-key pieces that its genKey/genHashKey chain together. Kept out of
// line so that each generated record costs a table and a few short calls.
#pragma once

#include <cstddef>
#include <string>

#include "qzservice/DataDesc.h"
#include "qzservice/IData.h"
#include "qzservice/TypeManager.h"
#include "utils/bson.h"

namespace qzservice {

class IFieldParse;

namespace rec {

// One field of a record, as StructDes::insertField takes it. `names` holds `nameCount`
// texts one after the other, each ended by its NUL; `funcMap` is null or a list of
// "key:[a,b][c];key:" entries (see parseFuncMap).
struct FieldRow {
    int id;
    EKV_DATA_TYPE kind;
    signed char attrByte;
    signed char precision;
    int attrInt;
    int nested;
    unsigned mask;
    unsigned props;
    const char* type;
    const char* member;
    const char* funcMap;
    const char* names;
    int nameCount;
    IFieldParse* (*parser)();
    int offset;
};

// Gives `desc` its prototype, inserts the rows in order, then the base type's fields
// (when `base` is not null), and registers the type with its factory.
void registerRecord(StructDes& desc, const IData* prototype, const FieldRow* rows, size_t count,
                    const StructDes* base, FCreateInstance create);

// "7:[50410];6:;12:" -> {7: [[50410]], 6: [], 12: []}. Malformed pieces are skipped.
FieldFuncMap parseFuncMap(const char* text);

// One registration of a module function: a record (typeId set, enumName null) or an
// enumeration (typeId 0).
struct ModuleStep {
    void (*regist)();
    int typeId;
    const char* enumName;
};
// Runs a module's registrations in order. When one throws, logs the module and the step
// that failed, sets `state` to -1 (a later call of the module function returns -1 and
// does not retry) and rethrows. Returns 0.
int runModule(const char* module, const ModuleStep* steps, size_t count, int& state);

struct EnumRow {
    int value;
    const char* label;
};
// Registers the values in order under `name`, which must stay valid for the process.
void registerEnumRows(const char* name, const EnumRow* rows, size_t count);

// Key text pieces.
void kInt(bson::StringBuilder& sb, long long v);
void kDouble(bson::StringBuilder& sb, double v);
void kText(bson::StringBuilder& sb, const std::string& v);
void kSep(bson::StringBuilder& sb);
// A nested record's own key text; nothing when it is absent.
void kRecord(bson::StringBuilder& sb, const IData* r);

// Hash key pieces: crc64 continued from `h`.
long long hInt(long long h, long long v);
// Enumerations without negative values hash as unsigned 32-bit numbers.
long long hUInt(long long h, unsigned v);
// A double enters truncated toward zero; outside the 64-bit range (or NaN) it enters as
// the most negative 64-bit number.
long long hDouble(long long h, double v);
long long hText(long long h, const std::string& v);
long long hSep(long long h);
// A nested record continues the chain with its own hash key; an absent one leaves it.
long long hRecord(long long h, const IData* r);

// Log text pieces: "name:value,".
void logInt(bson::StringBuilder& sb, const char* name, long long v);
void logDouble(bson::StringBuilder& sb, const char* name, double v);
void logText(bson::StringBuilder& sb, const char* name, const std::string& v);

}  // namespace rec
}  // namespace qzservice
