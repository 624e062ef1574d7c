// Portfolio tags: a tag classifies the trading records of the user's accounts into
// numbered items. Each item gathers members of one sort (accounts, instrument keys or
// texts); for a deal or a position a tag tells under which of its items the record falls.
//
// Item ids are 64-bit: the tag id (widened with its sign) in the high half, the item's
// number within the tag in the low half. Tags travel to and from the trading server as
// BSON documents ("type", "id", "name", "items" and the kind's own elements).
//
// Every tag guards its state with its own recursive lock, so a tag may be shared between
// threads. A tag never calls into the tag manager, so the manager's lock is always taken
// before a tag's. Nothing throws: operations answer false, and the binding and listing
// operations write their error text into the text argument.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qzservice/records_fwd.h"
#include "utils/bson.h"

namespace qzservice {

class PortfolioTag;
typedef boost::shared_ptr<PortfolioTag> PortfolioTagPtr;

// Kind codes carried in "type".
enum EPortfolioTagKind : int {
    PORTFOLIO_TAG_ACCOUNT_LIST = 0,
    PORTFOLIO_TAG_HASH_LIST = 1,
    PORTFOLIO_TAG_STRING_LIST = 2,
    PORTFOLIO_TAG_REGION = 3,
};

class PortfolioTag {
  public:
    typedef std::map<uint64_t, std::string> ItemMap;

    PortfolioTag();
    PortfolioTag(int type, int id, const std::string& name);
    virtual ~PortfolioTag();

    PortfolioTag(const PortfolioTag&) = delete;
    PortfolioTag& operator=(const PortfolioTag&) = delete;

    // The tag document. The base writes an empty document and reads nothing.
    virtual bson::BSONObj toBson() const;
    // Merges a tag document into the tag (nothing is emptied first). A document that is
    // not well-formed BSON answers false and leaves the tag as it was.
    virtual bool fromBson(const bson::BSONObj& doc);

    virtual void update(const std::string& name);
    virtual std::string getName() const;
    virtual ItemMap getItems() const;
    virtual bool getItemId(const std::string& name, uint64_t& id) const;
    virtual bool getItemName(uint64_t id, std::string& name) const;
    // Adds an item numbered after the items already held; always true.
    virtual bool addItem(const std::string& name, uint64_t& id);
    // Renames an item; false for an unknown id.
    virtual bool updateItem(uint64_t id, const std::string& name);

    // Binding members to an item replaces the item's members. Only the kind that holds
    // that sort of member binds it; the others answer false and write nothing.
    virtual bool updateItem(uint64_t id, const std::vector<CAccountInfoPtr>& accounts,
                            std::string& error);
    virtual bool updateItem(const std::string& name, const std::vector<CAccountInfoPtr>& accounts,
                            std::string& error);
    virtual bool updateItem(uint64_t id, const std::vector<uint64_t>& keys, std::string& error);
    virtual bool updateItem(const std::string& name, const std::vector<uint64_t>& keys,
                            std::string& error);
    virtual bool updateItem(uint64_t id, const std::vector<std::string>& texts, std::string& error);
    virtual bool updateItem(const std::string& name, const std::vector<std::string>& texts,
                            std::string& error);

    // Appends an item's members in ascending order (the list is not emptied first).
    // An existing item without members is given an empty member set, which its document
    // then lists.
    virtual bool getItemList(uint64_t id, std::vector<uint64_t>& keys, std::string& error);
    virtual bool getItemList(uint64_t id, std::vector<std::string>& texts, std::string& error);

    // Whether an item id carries this tag's id in its high half (the item need not exist).
    virtual bool contain(uint64_t id) const;
    // The smallest item under which a record falls.
    virtual bool contain(const CDealDetailPtr& deal, uint64_t& id) const;
    virtual bool contain(const CPositionDetailPtr& position, uint64_t& id) const;
    // Every item under which a record falls, appended in ascending order.
    virtual bool contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const;
    virtual bool contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const;

    // "[name|<name>] items [<count>]"
    virtual std::string toString() const;

    int getTypeCode() const { return m_nType.load(std::memory_order_relaxed); }
    int getId() const { return m_nId.load(std::memory_order_relaxed); }

    // "id" and "type" of a tag document: int32 as it stands, int64 by its low 32 bits,
    // a double truncated toward zero, any other type 0. A missing "id" gives -1, a
    // missing "type" 0.
    static int getTagID(const bson::BSONObj& doc);
    static int getType(const bson::BSONObj& doc);

    // The id of item `number` of tag `tagId`.
    static uint64_t makeItemId(int tagId, uint32_t number);

  protected:
    // What a document says of the base fields, read before the tag's lock is taken.
    struct DocumentHead {
        bool hasType = false;
        bool hasId = false;
        bool hasName = false;
        int type = 0;
        int id = 0;
        std::string name;
        bool hasItems = false;
        std::vector<std::pair<uint64_t, std::string> > items;
    };
    // False when the document is not well-formed BSON.
    static bool readHead(const bson::BSONObj& doc, DocumentHead& head);
    // Under the lock: merges the head into the fields and rebuilds the name index.
    void applyHead(const DocumentHead& head);
    // Under the lock: the base elements of the document.
    void appendHead(bson::BSONObjBuilder& builder) const;
    // Under the lock.
    bool hasItem(uint64_t id) const { return m_items.count(id) != 0; }
    // "标签项[<tag id>-<item number>]不存在"
    void writeMissingItem(uint64_t id, std::string& error) const;
    // The id stored under the name, 0 when none; takes the lock.
    uint64_t findItemByName(const std::string& name) const;

    std::atomic<int> m_nType{0};
    std::atomic<int> m_nId{0};
    mutable std::recursive_mutex m_mutex;
    std::string m_strName;
    ItemMap m_items;
    std::map<uint64_t, uint64_t> m_itemIndex;
};

// Items of accounts, keyed by the account record's hash key.
class AccountListTag : public PortfolioTag {
  public:
    AccountListTag();
    AccountListTag(int type, int id, const std::string& name);

    using PortfolioTag::contain;
    using PortfolioTag::getItemList;
    using PortfolioTag::updateItem;

    bson::BSONObj toBson() const override;
    bool fromBson(const bson::BSONObj& doc) override;
    bool updateItem(uint64_t id, const std::vector<CAccountInfoPtr>& accounts,
                    std::string& error) override;
    bool updateItem(const std::string& name, const std::vector<CAccountInfoPtr>& accounts,
                    std::string& error) override;
    bool getItemList(uint64_t id, std::vector<uint64_t>& keys, std::string& error) override;
    bool contain(const CDealDetailPtr& deal, uint64_t& id) const override;
    bool contain(const CPositionDetailPtr& position, uint64_t& id) const override;
    bool contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const override;
    bool contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const override;

    bool contain(const CAccountInfoPtr& account, uint64_t& id) const;
    bool contain(const CAccountInfoPtr& account, std::vector<uint64_t>& ids) const;

  private:
    std::map<uint64_t, std::set<uint64_t> > m_itemAccounts;
    std::map<uint64_t, std::set<uint64_t> > m_accountItems;
};

// Items of instruments, keyed by the CRC-64 of the instrument's stock key.
class HashListTag : public PortfolioTag {
  public:
    HashListTag();
    HashListTag(int type, int id, const std::string& name);

    using PortfolioTag::contain;
    using PortfolioTag::getItemList;
    using PortfolioTag::updateItem;

    bson::BSONObj toBson() const override;
    bool fromBson(const bson::BSONObj& doc) override;
    bool updateItem(uint64_t id, const std::vector<uint64_t>& keys, std::string& error) override;
    bool updateItem(const std::string& name, const std::vector<uint64_t>& keys,
                    std::string& error) override;
    bool getItemList(uint64_t id, std::vector<uint64_t>& keys, std::string& error) override;
    bool contain(const CDealDetailPtr& deal, uint64_t& id) const override;
    bool contain(const CPositionDetailPtr& position, uint64_t& id) const override;
    bool contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const override;
    bool contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const override;

    bool contain(const std::string& exchangeId, const std::string& instrumentId,
                 uint64_t& id) const;
    bool contain(const std::string& exchangeId, const std::string& instrumentId,
                 std::vector<uint64_t>& ids) const;

  private:
    std::map<uint64_t, std::set<uint64_t> > m_itemValues;
    std::map<uint64_t, std::set<uint64_t> > m_valueItems;
};

// Items of texts (exchange ids when records are asked about), keyed by their CRC-64.
class StringListTag : public PortfolioTag {
  public:
    StringListTag();
    StringListTag(int type, int id, const std::string& name);

    using PortfolioTag::contain;
    using PortfolioTag::getItemList;
    using PortfolioTag::updateItem;

    bson::BSONObj toBson() const override;
    bool fromBson(const bson::BSONObj& doc) override;
    bool updateItem(uint64_t id, const std::vector<std::string>& texts,
                    std::string& error) override;
    bool updateItem(const std::string& name, const std::vector<std::string>& texts,
                    std::string& error) override;
    bool getItemList(uint64_t id, std::vector<std::string>& texts, std::string& error) override;
    bool contain(const CDealDetailPtr& deal, uint64_t& id) const override;
    bool contain(const CPositionDetailPtr& position, uint64_t& id) const override;
    bool contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const override;
    bool contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const override;

    bool contain(const std::string& text, uint64_t& id) const;
    bool contain(const std::string& text, std::vector<uint64_t>& ids) const;

  private:
    std::map<uint64_t, std::set<std::string> > m_itemValues;
    std::map<uint64_t, std::set<uint64_t> > m_valueItems;
};

// Two fixed items, domestic ("境内资产") and overseas ("境外资产"), decided by the
// record's exchange id. Every record falls under exactly one of them.
class RegionTag : public PortfolioTag {
  public:
    RegionTag();
    // Adds the two items at once.
    RegionTag(int type, int id, const std::string& name);

    using PortfolioTag::contain;

    bson::BSONObj toBson() const override;
    bool fromBson(const bson::BSONObj& doc) override;
    bool contain(const CDealDetailPtr& deal, uint64_t& id) const override;
    bool contain(const CPositionDetailPtr& position, uint64_t& id) const override;

    // Adds the domestic and then the overseas item and keeps their ids.
    void init();
    bool contain(const std::string& exchangeId, uint64_t& id) const;

    uint64_t getChinaItemId() const { return m_nChinaItemId.load(std::memory_order_relaxed); }
    uint64_t getAbroadItemId() const { return m_nAbroadItemId.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint64_t> m_nChinaItemId{0};
    std::atomic<uint64_t> m_nAbroadItemId{0};
};

}  // namespace qzservice
