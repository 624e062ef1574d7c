// Run-time description of record types: one StructDes per type, one FieldDes per
// member. Generated registration code fills them once at start-up; afterwards they
// are read without locks by every generic record operation.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qzservice {

// A trader type (securities, futures, ...); records also hold it as an enumeration member.
typedef int EKvTraderType;

class IData;
class IFieldParse;

enum EKV_DATA_TYPE {
    EKV_BOOL = 1,
    EKV_INT = 2,
    EKV_LONGLONG = 3,
    EKV_DOUBLE = 4,
    EKV_STRING = 5,
    EKV_ENUM = 6,
    EKV_OBJECT = 7,
    EKV_VEC_INT = 9,
    EKV_VEC_LONGLONG = 10,
    EKV_VEC_DOUBLE = 11,
    EKV_VEC_STRING = 12,
    EKV_VEC_OBJECT = 14,
    EKV_BYTE = 16,
};

struct CharPtrLess {
    bool operator()(const char* a, const char* b) const {
        if (a == b) {
            return false;
        }
        if (!a) {
            return true;
        }
        if (!b) {
            return false;
        }
        return std::strcmp(a, b) < 0;
    }
};

typedef std::map<int, std::vector<std::vector<int> > > FieldFuncMap;

class FieldDes {
  public:
    static const unsigned KEY_MASK = 0x2000;
    static const unsigned FORCE_PACK_MASK = 0x4000;

    FieldDes();
    FieldDes(int fieldId, EKV_DATA_TYPE type, int nameCount, const char** names,
             signed char attrByte, int attrInt, int nestedTypeId, unsigned visibleMask,
             const char* typeName, unsigned property, const FieldFuncMap* funcMap,
             const char* memberName, IFieldParse* parser, int offset, signed char precision);
    // Descriptors live for the whole process; the function table is the only thing owned.
    ~FieldDes();
    FieldDes(const FieldDes&) = delete;
    FieldDes& operator=(const FieldDes&) = delete;

    void init(int nameCount, const char** names, const std::string& traderTypes);
    bool getProperty(int bit) const;
    bool findFunc(int key, FieldFuncMap::const_iterator& out) const;
    bool isKey() const { return (property & KEY_MASK) != 0; }
    bool isForcePack() const { return (property & FORCE_PACK_MASK) != 0; }
    // Scale of the compact double form: 100 .. 1000000 for precision 1 .. 5, else 1.
    int scale() const;

    static bool classCompare(const FieldDes* a, const FieldDes* b) {
        return a->fieldId < b->fieldId;
    }
    struct ClassLess {
        bool operator()(const FieldDes* a, const FieldDes* b) const { return classCompare(a, b); }
    };

    int fieldId;
    EKV_DATA_TYPE dataType;
    std::vector<const char*> chsNames;
    signed char attrByte;
    int attrInt;
    int nestedTypeId;
    unsigned visibleMask;
    const char* memberName;
    const char* typeName;
    IFieldParse* parser;
    int offset;
    signed char precision;
    unsigned property;
    FieldFuncMap* funcMap;
};

class StructDes {
  public:
    StructDes(int typeId, int baseId, const std::string& name, const IData* prototype);
    ~StructDes();
    StructDes(const StructDes&) = delete;
    StructDes& operator=(const StructDes&) = delete;

    void insertField(FieldDes* fd);
    void insertField(int fieldId, EKV_DATA_TYPE type, int nameCount, const char** names,
                     signed char attrByte, int attrInt, int nestedTypeId, unsigned visibleMask,
                     const char* typeName, unsigned property, const FieldFuncMap* funcMap,
                     const char* memberName, IFieldParse* parser, int offset,
                     signed char precision);
    void insertFields(const std::vector<FieldDes*>& list);

    // Section index of field position i: own fields from 0, then inherited fields from 0 again.
    int sectionIndex(size_t i) const {
        return i < static_cast<size_t>(ownCount) ? static_cast<int>(i)
                                                 : static_cast<int>(i) - ownCount;
    }

    int typeId;
    int baseId;
    std::string name;
    std::map<int, FieldDes*> fieldsById;
    std::map<const char*, int, CharPtrLess> idsByName;
    std::vector<FieldDes*> fields;
    int ownCount;
    int baseCount;
    const IData* prototype;
    unsigned options;
};

}  // namespace qzservice
