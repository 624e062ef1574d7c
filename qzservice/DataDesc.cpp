#include "qzservice/DataDesc.h"

#include <cstdlib>
#include <mutex>

namespace qzservice {

FieldDes::FieldDes()
    : fieldId(0),
      dataType(EKV_BOOL),
      attrByte(2),
      attrInt(0),
      nestedTypeId(-1),
      visibleMask(3),
      memberName(nullptr),
      typeName(nullptr),
      parser(nullptr),
      offset(0),
      precision(0),
      property(0),
      funcMap(nullptr) {}

FieldDes::FieldDes(int fieldId_, EKV_DATA_TYPE type, int nameCount, const char** names,
                   signed char attrByte_, int attrInt_, int nestedTypeId_, unsigned visibleMask_,
                   const char* typeName_, unsigned property_, const FieldFuncMap* funcMap_,
                   const char* memberName_, IFieldParse* parser_, int offset_,
                   signed char precision_)
    : fieldId(fieldId_),
      dataType(type),
      attrByte(attrByte_),
      attrInt(attrInt_),
      nestedTypeId(nestedTypeId_),
      visibleMask(visibleMask_),
      memberName(memberName_),
      typeName(typeName_),
      parser(parser_),
      offset(offset_),
      precision(precision_),
      property(property_),
      funcMap(funcMap_ ? new FieldFuncMap(*funcMap_) : nullptr) {
    for (int i = 0; names && i < nameCount; ++i) {
        chsNames.push_back(names[i]);
    }
}

FieldDes::~FieldDes() {
    delete funcMap;
}

void FieldDes::init(int nameCount, const char** names, const std::string& traderTypes) {
    for (int i = 0; names && i < nameCount; ++i) {
        chsNames.push_back(names[i]);
    }
    visibleMask = 0;
    size_t start = 0;
    while (true) {
        size_t comma = traderTypes.find(',', start);
        std::string piece = traderTypes.substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        long idx = std::strtol(piece.c_str(), nullptr, 10);
        // Unsigned arithmetic keeps the modulo defined for negative indexes too.
        visibleMask |= 1u << ((static_cast<unsigned long>(idx) + 1u) % 32u);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
}

bool FieldDes::getProperty(int bit) const {
    unsigned b = static_cast<unsigned>(bit) % 64u;
    if (b >= 32) {
        return false;
    }
    return (property >> b) & 1u;
}

bool FieldDes::findFunc(int key, FieldFuncMap::const_iterator& out) const {
    if (!funcMap) {
        return false;
    }
    out = funcMap->find(key);
    return out != funcMap->end();
}

int FieldDes::scale() const {
    switch (precision) {
        case 1:
            return 100;
        case 2:
            return 1000;
        case 3:
            return 10000;
        case 4:
            return 100000;
        case 5:
            return 1000000;
        default:
            return 1;
    }
}

StructDes::StructDes(int typeId_, int baseId_, const std::string& name_, const IData* prototype_)
    : typeId(typeId_),
      baseId(baseId_),
      name(name_),
      ownCount(0),
      baseCount(0),
      prototype(prototype_),
      options(0) {}

StructDes::~StructDes() {
    // The descriptors and the prototype are shared by the whole process; only the
    // containers belong to this object.
    std::vector<FieldDes*>().swap(fields);
    fieldsById.clear();
    idsByName.clear();
}

void StructDes::insertField(FieldDes* fd) {
    if (!fd) {
        return;
    }
    fieldsById.insert(std::make_pair(fd->fieldId, fd));
    long long d = static_cast<long long>(fd->fieldId) - static_cast<long long>(typeId) * 100;
    if (d >= -99 && d <= 99) {
        ++ownCount;
    } else {
        ++baseCount;
    }
    if (fd->memberName) {
        idsByName.insert(std::make_pair(fd->memberName, fd->fieldId));
    }
    fields.push_back(fd);
}

void StructDes::insertField(int fieldId, EKV_DATA_TYPE type, int nameCount, const char** names,
                            signed char attrByte, int attrInt, int nestedTypeId,
                            unsigned visibleMask, const char* typeName, unsigned property,
                            const FieldFuncMap* funcMap, const char* memberName,
                            IFieldParse* parser, int offset, signed char precision) {
    FieldDes* fd =
        new FieldDes(fieldId, type, nameCount, names, attrByte, attrInt, nestedTypeId, visibleMask,
                     typeName, property, funcMap, memberName, parser, offset, precision);
    {
        // Descriptors live until the process ends; this list keeps them reachable after
        // the type descriptors release their own containers.
        static std::mutex keepMutex;
        static std::vector<FieldDes*>* kept = new std::vector<FieldDes*>();
        std::lock_guard<std::mutex> lock(keepMutex);
        kept->push_back(fd);
    }
    insertField(fd);
}

void StructDes::insertFields(const std::vector<FieldDes*>& list) {
    for (FieldDes* fd : list) {
        insertField(fd);
    }
}

}  // namespace qzservice
