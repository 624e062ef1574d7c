// The process-wide type registry: type id -> descriptor and factory, enumeration
// labels per trader type, and the creation of a record from a document whose type
// the caller cannot name in advance.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "qzservice/DataDesc.h"
#include "qzservice/IData.h"
#include "utils/bson.h"

namespace qzservice {

typedef IDataPtr (*FCreateInstance)();

template <class T>
IDataPtr fCreateInstance() {
    return boost::make_shared<T>();
}

class TypeManager {
  public:
    static TypeManager* instance();
    ~TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // Throws the std::string "type duplicate" when the id is already registered.
    void registerType(const StructDes* desc, FCreateInstance creator);
    void registerEnum(const char* enumName, int value, const char* labels);
    void registerEnum(const std::string& enumName, const std::string& value,
                      const std::string& labels);
    std::string getEnumItemName(const std::string& enumName, int value, EKvTraderType traderType);
    void setEnumItemName(const std::string& enumName, int value, EKvTraderType traderType,
                         const std::string& text);

    IDataPtr create(const int& typeId);
    // The record a document holds, in whichever encoding its type element names; null
    // when the document names no registered type.
    IDataPtr parse(const bson::BSONObj& doc, bool full = true, const IData* base = nullptr);
    const StructDes* getStructDes(int typeId) const;

    bool getFieldVisibleByType(const FieldDes* fd, EKvTraderType traderType) const;
    std::string getFieldChsNameByType(const FieldDes* fd, EKvTraderType traderType);
    std::set<FieldDes*, FieldDes::ClassLess> getAllFields(const std::vector<int>& typeIds,
                                                          EKvTraderType traderType) const;
    void getFieldIDsImpl(std::set<FieldDes*, FieldDes::ClassLess>& out, int typeId,
                         EKvTraderType traderType) const;
    IDataPtr getLastIData(IDataPtr root, const std::vector<int>& path);

    static int tradeTypeToIdx(EKvTraderType traderType);
    template <class L>
    static int tradeTypeToIdx(const std::vector<L>& labels, EKvTraderType traderType) {
        if (labels.empty()) {
            return -1;
        }
        int idx = tradeTypeToIdx(traderType);
        int last = static_cast<int>(labels.size()) - 1;
        return idx < last ? idx : last;
    }

  private:
    TypeManager();

    std::map<int, FCreateInstance> creators;
    std::map<int, const StructDes*> structDescs;
    boost::recursive_mutex enumMutex;
    boost::recursive_mutex typeMutex;
    std::map<const char*, std::map<int, std::vector<std::string> >, CharPtrLess> enumNames;
    // Names registered through the std::string form, kept alive for the map's keys.
    std::set<std::string> ownedEnumNames;
};

// Made at load time so that the registry exists before any module registers.
extern TypeManager* s_temp;

}  // namespace qzservice
