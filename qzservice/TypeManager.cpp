#include "qzservice/TypeManager.h"

#include <cstring>

#include "utils/Codec.h"

namespace qzservice {

TypeManager* s_temp = TypeManager::instance();

namespace {

typedef boost::lock_guard<boost::recursive_mutex> Guard;

std::vector<std::string> splitLabels(const char* labels) {
    std::vector<std::string> out;
    const char* start = labels ? labels : "";
    while (true) {
        const char* comma = std::strchr(start, ',');
        if (!comma) {
            out.push_back(start);
            break;
        }
        out.push_back(std::string(start, comma));
        start = comma + 1;
    }
    return out;
}

}  // namespace

TypeManager* TypeManager::instance() {
    static TypeManager manager;
    return &manager;
}

TypeManager::TypeManager() {}

TypeManager::~TypeManager() {
    creators.clear();
    structDescs.clear();
    enumNames.clear();
}

void TypeManager::registerType(const StructDes* desc, FCreateInstance creator) {
    Guard lock(typeMutex);
    if (creators.count(desc->typeId)) {
        throw std::string("type duplicate");
    }
    creators[desc->typeId] = creator;
    structDescs[desc->typeId] = desc;
}

void TypeManager::registerEnum(const char* enumName, int value, const char* labels) {
    std::vector<std::string> pieces = splitLabels(labels);
    Guard lock(enumMutex);
    enumNames[enumName][value].swap(pieces);
}

void TypeManager::registerEnum(const std::string& enumName, const std::string& value,
                               const std::string& labels) {
    Guard lock(enumMutex);
    // The map keys by pointer; a copy kept here outlives the caller's buffer.
    const char* key = ownedEnumNames.insert(enumName).first->c_str();
    registerEnum(key, std::atoi(value.c_str()), labels.c_str());
}

std::string TypeManager::getEnumItemName(const std::string& enumName, int value,
                                         EKvTraderType traderType) {
    Guard lock(enumMutex);
    auto e = enumNames.find(enumName.c_str());
    if (e == enumNames.end()) {
        return std::string();
    }
    auto item = e->second.find(value);
    if (item == e->second.end()) {
        return std::string();
    }
    int idx = tradeTypeToIdx(item->second, traderType);
    return idx < 0 ? std::string() : item->second[static_cast<size_t>(idx)];
}

void TypeManager::setEnumItemName(const std::string& enumName, int value, EKvTraderType traderType,
                                  const std::string& text) {
    Guard lock(enumMutex);
    auto e = enumNames.find(enumName.c_str());
    if (e == enumNames.end()) {
        return;
    }
    auto item = e->second.find(value);
    if (item == e->second.end()) {
        return;
    }
    int idx = tradeTypeToIdx(item->second, traderType);
    if (idx >= 0) {
        item->second[static_cast<size_t>(idx)] = text;
    }
}

IDataPtr TypeManager::create(const int& typeId) {
    auto found = creators.find(typeId);
    if (found == creators.end()) {
        return IDataPtr();
    }
    return found->second();
}

const StructDes* TypeManager::getStructDes(int typeId) const {
    auto found = structDescs.find(typeId);
    return found == structDescs.end() ? nullptr : found->second;
}

IDataPtr TypeManager::parse(const bson::BSONObj& doc, bool full, const IData* base) {
    bson::BSONObjIterator it(doc);
    bool isFirst = true;
    while (it.more()) {
        bson::BSONElement e = it.next();
        const char* name = e.fieldName();
        int encoding = 0;
        if (std::strcmp(name, "_t") == 0) {
            encoding = 2;
        } else if (std::strcmp(name, "_tID") == 0) {
            encoding = 3;
        } else if (std::strcmp(name, "_typeId") == 0) {
            encoding = 1;
        }
        if (encoding == 0) {
            isFirst = false;
            continue;
        }
        int typeId = utils::codec_detail::toInt(e);
        if (typeId < 0) {
            return IDataPtr();
        }
        IDataPtr rec = create(typeId);
        if (!rec) {
            return IDataPtr();
        }
        // The reader starts after the type element only when that element came first.
        bson::BSONObjIterator from(doc);
        if (isFirst) {
            from.next();
        }
        if (encoding == 1) {
            rec->bsonValueFromObj_v1(from);
        } else if (encoding == 2) {
            rec->bsonValueFromObj_v2(from);
        } else {
            std::vector<int> mask;
            bson::BSONElement m = doc.getField("_m");
            if (!m.eoo()) {
                utils::Codec<std::vector<int> >::instance().bsonValue(m, mask, true, nullptr);
            }
            rec->bsonValueFromObj_v3(from, mask, full, base);
        }
        return rec;
    }
    return IDataPtr();
}

int TypeManager::tradeTypeToIdx(EKvTraderType t) {
    switch (t) {
        case 2:
            return 1;
        case 4:
        case 0x10000:
            return 2;
        case 8:
            return 3;
        case 32:
            return 4;
        case 128:
            return 5;
        case 256:
            return 6;
        case 512:
            return 7;
        case 16:
            return 8;
        case 2048:
            return 9;
        case 64:
            return 10;
        case 0x8000:
            return 11;
        case 0x4000:
            return 12;
        case 1024:
            return 13;
        case 0x2000:
            return 14;
        case 0xC5DFF:
            return 15;
        case 0x20000:
            return 16;
        case 1048576:
            return 17;
        case 8388608:
            return 18;
        case 16777216:
            return 19;
        case 1073741824:
            return 20;
        case 0x80000:
            return 21;
        case 0x40000:
            return 22;
        default:
            return 0;
    }
}

bool TypeManager::getFieldVisibleByType(const FieldDes* fd, EKvTraderType traderType) const {
    if (!fd) {
        return false;
    }
    unsigned bit = static_cast<unsigned>(tradeTypeToIdx(traderType) + 1);
    return bit < 32 && ((fd->visibleMask >> bit) & 1u);
}

std::string TypeManager::getFieldChsNameByType(const FieldDes* fd, EKvTraderType traderType) {
    if (!fd) {
        return std::string();
    }
    int idx = tradeTypeToIdx(fd->chsNames, traderType);
    if (idx < 0 || !fd->chsNames[static_cast<size_t>(idx)]) {
        return std::string();
    }
    return fd->chsNames[static_cast<size_t>(idx)];
}

std::set<FieldDes*, FieldDes::ClassLess> TypeManager::getAllFields(const std::vector<int>& typeIds,
                                                                   EKvTraderType traderType) const {
    std::set<FieldDes*, FieldDes::ClassLess> out;
    for (int id : typeIds) {
        getFieldIDsImpl(out, id, traderType);
    }
    return out;
}

void TypeManager::getFieldIDsImpl(std::set<FieldDes*, FieldDes::ClassLess>& out, int typeId,
                                  EKvTraderType traderType) const {
    const StructDes* sd = getStructDes(typeId);
    if (!sd) {
        return;
    }
    for (const auto& kv : sd->fieldsById) {
        FieldDes* fd = kv.second;
        if (!getFieldVisibleByType(fd, traderType)) {
            continue;
        }
        if (fd->dataType == EKV_OBJECT) {
            // A nested type naming itself would never end; the registrations have no cycle.
            if (fd->nestedTypeId >= 0 && fd->nestedTypeId != typeId) {
                getFieldIDsImpl(out, fd->nestedTypeId, traderType);
            }
        } else {
            out.insert(fd);
        }
    }
}

IDataPtr TypeManager::getLastIData(IDataPtr root, const std::vector<int>& path) {
    IDataPtr cur = root;
    for (int fieldId : path) {
        if (!cur) {
            break;
        }
        FieldDes* fd = cur->getFieldDes(fieldId);
        if (!fd || fd->fieldId != fieldId || fd->dataType != EKV_OBJECT || fd->nestedTypeId < 0 ||
            fd->offset <= 0) {
            break;
        }
        IDataPtr next;
        {
            IData::Lock lock(cur);
            next = *reinterpret_cast<const IDataPtr*>(reinterpret_cast<const char*>(cur.get()) +
                                                      fd->offset);
        }
        if (!next) {
            break;
        }
        cur = next;
    }
    return cur;
}

}  // namespace qzservice
