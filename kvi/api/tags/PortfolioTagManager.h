// The process-wide keeper of portfolio tags. It loads the tags from the documents the
// trading server sends with the tag information, creates and changes tags and items,
// binds members to items, and answers which tag and item an item id belongs to, which
// members an item holds and under which items of all tags a deal or a position falls.
// Every change is announced through `m_sigTagsChanged`.
//
// One manager exists per process: the API's start-up installs it as the instance of
// `utils::CManualSingletonT<qzservice::CPortfolioTagManager>`, and it lives until the
// process ends.
//
// Locks: `m_mutex` (reader-writer) guards the tag maps; it is always taken before a tag's
// own lock, and the change signal is emitted after it is released, on the thread that
// made the change. Nothing throws: operations answer false and write an error text.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/unordered_map.hpp>

#include "kvi/api/tags/PortfolioTag.h"
#include "qzservice/records_fwd.h"
#include "utils/bson.h"

namespace qzservice {

// Turns the 64-bit keys that tags hold into records; implemented by whoever owns the
// account and instrument records. The library installs none.
class IPortfolioTagManagerAdaptor {
  public:
    virtual ~IPortfolioTagManagerAdaptor() = default;
    virtual bool getInstruments(const std::vector<uint64_t>& keys,
                                std::vector<CInstrumentDetailPtr>& instruments,
                                std::string& error) = 0;
    virtual bool getAccounts(const std::vector<uint64_t>& keys,
                             std::vector<CAccountInfoPtr>& accounts, std::string& error) = 0;
};

class CPortfolioTagManager {
  public:
    typedef boost::signals2::signal<void(const std::vector<PortfolioTagPtr>&)> TagsChangedSignal;

    CPortfolioTagManager();
    ~CPortfolioTagManager();

    CPortfolioTagManager(const CPortfolioTagManager&) = delete;
    CPortfolioTagManager& operator=(const CPortfolioTagManager&) = delete;

    // ---- loading and replacing tags
    // Replaces all tags by those the documents make, without announcing them; always true.
    bool init(const std::vector<bson::BSONObj>& docs);
    // The documents in ascending key order.
    bool init(const std::map<int, bson::BSONObj>& docs);
    // Replace all tags; always true. Documents that make no tag are skipped.
    bool setTags(const std::vector<PortfolioTagPtr>& tags, std::string& error, bool notify);
    bool setTags(const std::vector<bson::BSONObj>& docs, std::string& error, bool notify);
    // Stores one tag under `id` (whatever id the tag holds), replacing the tag held there.
    bool setTag(int id, const PortfolioTagPtr& tag, std::string& error);
    bool setTag(int id, const bson::BSONObj& doc, std::string& error);
    // Installs the six default tags (the library itself never asks for them).
    void initDefaultTags();

    // ---- creating tags and items
    // Kind 0 account list, 1 hash list, 2 string list, 3 region; any other gives null.
    static PortfolioTagPtr createTag(int type, int id, const std::string& name);
    // Null when the kind is unknown or the document does not read.
    static PortfolioTagPtr createTag(const bson::BSONObj& doc);
    bool createTag(int type, int id, const std::string& name, PortfolioTagPtr& tag,
                   std::string& error);
    bool addItem(int tagId, const std::string& name, uint64_t& itemId, std::string& error);

    // Replace the members of an item.
    bool bind(int tagId, uint64_t itemId, const std::vector<CAccountInfoPtr>& accounts,
              std::string& error);
    bool bind(int tagId, uint64_t itemId, const std::vector<uint64_t>& keys, std::string& error);
    bool bind(int tagId, uint64_t itemId, const std::vector<std::string>& texts,
              std::string& error);
    bool bind(uint64_t itemId, const std::vector<CAccountInfoPtr>& accounts, std::string& error);
    bool bind(uint64_t itemId, const std::vector<uint64_t>& keys, std::string& error);
    bool bind(uint64_t itemId, const std::vector<std::string>& texts, std::string& error);

    // ---- reading
    // All tags in ascending tag id order (replacing the list's content); always true.
    bool getTags(std::vector<PortfolioTagPtr>& tags, std::string& error);
    // Appends the document of every tag in ascending tag id order; always true.
    bool getTags(std::vector<bson::BSONObj>& docs, std::string& error);
    bool getTag(int tagId, PortfolioTagPtr& tag, std::string& error);
    bool getTag(int tagId, bson::BSONObj& doc, std::string& error);
    bool getTag(uint64_t itemId, PortfolioTagPtr& tag, std::string& error);
    bool getItemName(uint64_t itemId, std::string& name, std::string& error);
    bool getItemList(uint64_t itemId, std::vector<uint64_t>& keys, std::string& error);
    bool getItemList(uint64_t itemId, std::vector<std::string>& texts, std::string& error);
    // Through the adaptor; false without one.
    bool getItemList(uint64_t itemId, std::vector<CAccountInfoPtr>& accounts, std::string& error);
    bool getItemList(uint64_t itemId, std::vector<CInstrumentDetailPtr>& instruments,
                     std::string& error);

    // The items of all tags under which a record falls, appended; true when the list is
    // not empty afterwards.
    bool contain(const CDealDetailPtr& deal, std::vector<uint64_t>& itemIds);
    bool contain(const CPositionDetailPtr& position, std::vector<uint64_t>& itemIds);

    // Not owned; null allowed. Set once, before the manager is used.
    void setAdaptor(IPortfolioTagManagerAdaptor* adaptor);

    // No filtering is defined: both answer false and leave the list as it was.
    bool filter(std::vector<long long>& ids);
    bool filter(std::vector<uint64_t>& ids);

    TagsChangedSignal m_sigTagsChanged;

  private:
    void emitChanged(const std::vector<PortfolioTagPtr>& tags);
    // Under a shared lock: the tag of a stored tag id / of an indexed item id.
    PortfolioTagPtr findTag(int tagId);
    PortfolioTagPtr findTagOfItem(uint64_t itemId);
    // Exclusive lock held: stores a tag under its own id and indexes its items.
    void storeLocked(const PortfolioTagPtr& tag);
    bool setTagChecked(int id, const PortfolioTagPtr& tag, std::string& error);
    template <class List>
    bool bindTag(const PortfolioTagPtr& tag, uint64_t itemId, const List& list, std::string& error);

    boost::shared_mutex m_mutex;
    std::atomic<IPortfolioTagManagerAdaptor*> m_pAdaptor{nullptr};
    std::map<int, PortfolioTagPtr> m_tags;
    boost::unordered_map<uint64_t, int> m_itemTags;
};

}  // namespace qzservice
