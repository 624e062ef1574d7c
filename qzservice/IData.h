// The record base. Every record of the data model derives from IData and is described
// by a static StructDes; all generic behaviour (copy, equality, key comparison and the
// three BSON encodings) walks that descriptor, so a record class itself holds only its
// members, their defaults and its key text.
#pragma once

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/unordered_map.hpp>

#include "qzservice/DataDesc.h"
#include "utils/bson.h"

namespace qzservice {

class IData;
typedef boost::shared_ptr<IData> IDataPtr;

// Separator of the parts of a key text, and hashed between the parts of a hash key.
extern const std::string KEY_SPLITTER;

// Sets or clears bit (bit mod 32) of word bit / 32; a word past the end is not touched.
void setVecBit(std::vector<int>& mask, size_t bit, bool value);

class IData {
  public:
    IData();
    // Copies the extension text only; a lock is never copied.
    IData(const IData& other);
    virtual ~IData();
    IData& operator=(const IData&) = delete;

    virtual const StructDes* getStructDes() const = 0;
    virtual IDataPtr copy() const = 0;
    // The key text: the key fields joined by KEY_SPLITTER; nothing for a type without key.
    virtual void toStream(bson::StringBuilder& sb) const;
    // Log text (name:value, pairs); nothing unless a type has one.
    virtual void toLogStream(bson::StringBuilder& sb) const;
    virtual bson::BSONObj toBsonWithBson() const;
    virtual long long getHashKey(long long start, bool force) const;
    virtual int getOffset(int fieldId) const;
    virtual bool isEqual(const IData* other) const;

    void constructor(int typeId);
    void destruct(int typeId);

    FieldDes* getFieldDes(int fieldId) const;
    const std::map<int, FieldDes*>& getFieldDes() const;
    int getBaseId() const;

    // Copies `other` (a record of the same type) field by field under this record's lock.
    void assign(const IData* other);
    int compareKey(const IData& other) const;
    int compareField(const IData& other, const FieldDes* fd, int unsetFirst, double epsilon) const;
    std::string getStringByFieldDes(const FieldDes* fd) const;
    static boost::unordered_map<std::string, int> getCounter();

    std::string getKey() const;
    bson::BSONObj toBson() const;

    // Encoding 1: "_typeId", fields by member name, "999999".
    void appendElements(bson::BSONObjBuilder& b) const;
    void appendElementsWithNoTypeId(bson::BSONObjBuilder& b) const;
    // Encoding 2: "_t", fields by section index, defaults left out, "999999".
    void appendElements_v2(bson::BSONObjBuilder& b) const;
    void appendElementsWithNoTypeId_v2(bson::BSONObjBuilder& b) const;
    // Encoding 3: "_tID", compact numbers; with `full` clear and a base of the same
    // type, a difference against the base with the reset mask "_m".
    void appendElements_v3(bson::BSONObjBuilder& b, bool full, const IData* base) const;
    void appendElementsWithNoTypeId_v3(bson::BSONObjBuilder& b, bool full, const IData* base) const;

    // Reads a document in whichever encoding its first element names.
    void bsonValueFromObj(const bson::BSONObj& doc, bool full = true, const IData* base = nullptr);
    void bsonValueFromObj_v1(bson::BSONObjIterator& it);
    void bsonValueFromObj_v2(bson::BSONObjIterator& it);
    void bsonValueFromObj_v3(bson::BSONObjIterator& it, std::vector<int> mask, bool full,
                             const IData* base);

    const std::string& getExtText() const { return extText; }
    void setExtText(const std::string& text) { extText = text; }

    boost::recursive_mutex& mutex() const { return recordMutex; }

    // Holds a record and its lock for the lifetime of the Lock.
    class Lock {
      public:
        explicit Lock(const IDataPtr& record);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        IDataPtr m_record;
    };

    static bool s_bJsonEqualAppend;

  protected:
    std::string extText;
    mutable long long cachedHash;

  private:
    void writeFieldsV1(bson::BSONObjBuilder& b) const;
    void writeFieldsV2(bson::BSONObjBuilder& b) const;
    void writeFieldsV3(bson::BSONObjBuilder& b, bool full, const IData* base) const;

    mutable boost::recursive_mutex recordMutex;
};

}  // namespace qzservice

// The members every record class declares: its descriptor, its copy, and assignment
// through the descriptor. The lock also covers clearing the cached hash, so two threads
// assigning to one record never write the hash at the same time.
#define QZ_DECLARE_RECORD(Class)                                       \
  public:                                                              \
    static qzservice::StructDes s_desc;                                \
    Class(const Class&) = default;                                     \
    Class& operator=(const Class& other) {                             \
        boost::lock_guard<boost::recursive_mutex> assignLock(mutex()); \
        if (this != &other) {                                          \
            assign(&other);                                            \
        }                                                              \
        cachedHash = 0;                                                \
        return *this;                                                  \
    }                                                                  \
    const qzservice::StructDes* getStructDes() const override {        \
        return &s_desc;                                                \
    }                                                                  \
    qzservice::IDataPtr copy() const override {                        \
        boost::lock_guard<boost::recursive_mutex> copyLock(mutex());   \
        return boost::make_shared<Class>(*this);                       \
    }

namespace qzservice {

// Byte offset of a member from the start of its record, taken from a live object (the
// prototype), so no offsetof on a non-standard-layout class is needed.
template <class R, class M>
int fieldOffset(const R* record, M R::*member) {
    return static_cast<int>(reinterpret_cast<const char*>(&(record->*member)) -
                            reinterpret_cast<const char*>(record));
}

}  // namespace qzservice
