#include "kvi/api/tags/PortfolioTagManager.h"

#include <exception>
#include <mutex>

#include <fmt/format.h>
#include <boost/make_shared.hpp>

#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace qzservice {

namespace {

typedef boost::shared_lock<boost::shared_mutex> ReadLock;
typedef std::unique_lock<boost::shared_mutex> WriteLock;

struct DefaultTag {
    int type;
    int id;
    const char* name;
    std::vector<const char*> items;
};

// The region tag makes its two items itself.
const std::vector<DefaultTag>& defaultTags() {
    static const std::vector<DefaultTag> tags = {
        {0, 0, "产品类型", {"积极型", "均衡型", "实控C组", "其他"}},
        {0,
         1,
         "策略",
         {"宏观策略", "增强人民币", "均衡人民币", "全球动量", "德国动量", "美国动量", "成长增强"}},
        {0, 2, "投资经理", {}},
        {1, 10000, "资产类别", {"股票类", "债权类", "商品类", "其他类"}},
        {2, 10002, "所属国家", {"中国"}},
        {3, 10001, "所属地域", {}},
    };
    return tags;
}

// "[<sub-account or account id>-<broker type>]", "[?-0]" without an account.
std::string accountText(const CAccountInfoPtr& account) {
    if (!account) {
        return "[?-0]";
    }
    const std::string& id =
        account->m_strSubAccount.empty() ? account->m_strAccountID : account->m_strSubAccount;
    return fmt::format("[{0}-{1}]", id, account->m_nBrokerType);
}

void logContained(int tagId, uint64_t itemId, const CDealDetail& deal) {
    QZ_LOG_INFO("[tagmgr] [tag|{0}] [item|{1}] contain deal {2} [{3}-{4}] [{5}-{6}]", tagId, itemId,
                accountText(deal.m_accountInfo), deal.m_strExchangeID, deal.m_strInstrumentID,
                deal.m_strTradeDate, deal.m_strTradeID);
}

void logContained(int tagId, uint64_t itemId, const CPositionDetail& position) {
    QZ_LOG_INFO("[tagmgr] [tag|{0}] [item|{1}] contain detail {2} [{3}-{4}] [{5}-{6}]", tagId,
                itemId, accountText(position.m_accountInfo), position.m_strExchangeID,
                position.m_strInstrumentID, position.m_strOpenDate, position.m_strTradeID);
}

}  // namespace

CPortfolioTagManager::CPortfolioTagManager() = default;

CPortfolioTagManager::~CPortfolioTagManager() = default;

// ---------------------------------------------------------------- helpers

void CPortfolioTagManager::emitChanged(const std::vector<PortfolioTagPtr>& tags) {
    // A listener's failure is its own; it must not undo a change already made.
    try {
        m_sigTagsChanged(tags);
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[tagmgr] a listener of tag changes failed: {0}", e.what());
    } catch (...) {
        QZ_LOG_ERROR("[tagmgr] a listener of tag changes failed");
    }
}

PortfolioTagPtr CPortfolioTagManager::findTag(int tagId) {
    ReadLock lock(m_mutex);
    auto it = m_tags.find(tagId);
    return it == m_tags.end() ? PortfolioTagPtr() : it->second;
}

PortfolioTagPtr CPortfolioTagManager::findTagOfItem(uint64_t itemId) {
    ReadLock lock(m_mutex);
    auto item = m_itemTags.find(itemId);
    if (item == m_itemTags.end()) {
        return PortfolioTagPtr();
    }
    auto it = m_tags.find(item->second);
    return it == m_tags.end() ? PortfolioTagPtr() : it->second;
}

void CPortfolioTagManager::storeLocked(const PortfolioTagPtr& tag) {
    int id = tag->getId();
    QZ_LOG_INFO("[tagmgr] [tag|{0}]     ---> {1}", id, tag->toString());
    m_tags[id] = tag;
    for (const auto& item : tag->getItems()) {
        m_itemTags[item.first] = id;
    }
}

// ---------------------------------------------------------------- loading

bool CPortfolioTagManager::init(const std::vector<bson::BSONObj>& docs) {
    std::string error;
    return setTags(docs, error, false);
}

bool CPortfolioTagManager::init(const std::map<int, bson::BSONObj>& docs) {
    std::vector<bson::BSONObj> list;
    list.reserve(docs.size());
    for (const auto& kv : docs) {
        list.push_back(kv.second);
    }
    return init(list);
}

bool CPortfolioTagManager::setTags(const std::vector<PortfolioTagPtr>& tags, std::string&,
                                   bool notify) {
    QZ_LOG_INFO("[tagmgr] set tags [{0}]", tags.size());
    {
        WriteLock lock(m_mutex);
        m_tags.clear();
        m_itemTags.clear();
        for (const PortfolioTagPtr& tag : tags) {
            if (tag) {
                storeLocked(tag);
            }
        }
    }
    if (notify) {
        emitChanged(tags);
    }
    return true;
}

bool CPortfolioTagManager::setTags(const std::vector<bson::BSONObj>& docs, std::string&,
                                   bool notify) {
    QZ_LOG_INFO("[tagmgr] set tags [{0}]", docs.size());
    std::vector<PortfolioTagPtr> made;
    {
        WriteLock lock(m_mutex);
        m_tags.clear();
        m_itemTags.clear();
        for (const bson::BSONObj& doc : docs) {
            PortfolioTagPtr tag =
                createTag(PortfolioTag::getType(doc), PortfolioTag::getTagID(doc), "");
            if (tag && tag->fromBson(doc)) {
                storeLocked(tag);
                made.push_back(tag);
            }
        }
    }
    if (notify) {
        emitChanged(made);
    }
    return true;
}

bool CPortfolioTagManager::setTag(int id, const PortfolioTagPtr& tag, std::string& error) {
    if (!tag) {
        return false;
    }
    return setTagChecked(id, tag, error);
}

bool CPortfolioTagManager::setTag(int id, const bson::BSONObj& doc, std::string& error) {
    PortfolioTagPtr tag = createTag(PortfolioTag::getType(doc), id, "");
    if (!tag || !tag->fromBson(doc)) {
        error = fmt::format("标签[{0}]解析失败", id);
        return false;
    }
    return setTagChecked(id, tag, error);
}

bool CPortfolioTagManager::setTagChecked(int id, const PortfolioTagPtr& tag, std::string& error) {
    QZ_LOG_INFO("[tagmgr] [tag|{0}] update tag {1}", id, tag->toString());
    {
        WriteLock lock(m_mutex);
        auto old = m_tags.find(id);
        if (old != m_tags.end()) {
            if (old->second) {
                for (const auto& item : old->second->getItems()) {
                    m_itemTags.erase(item.first);
                }
            }
            old->second = tag;
        } else {
            m_tags.emplace(id, tag);
        }
        for (const auto& item : tag->getItems()) {
            QZ_LOG_INFO("[tagmgr] [tag|{0}]       ---> [{1} -> {2}]", id, item.first, item.second);
            std::vector<uint64_t> members;
            if (tag->getItemList(item.first, members, error)) {
                for (uint64_t member : members) {
                    QZ_LOG_INFO("[tagmgr] [tag|{0}]                 ---> [{1}]", id, member);
                }
            }
            m_itemTags[item.first] = id;
        }
    }
    emitChanged({tag});
    return true;
}

void CPortfolioTagManager::initDefaultTags() {
    for (const DefaultTag& row : defaultTags()) {
        PortfolioTagPtr tag = createTag(row.type, row.id, row.name);
        if (!tag) {
            continue;
        }
        std::vector<uint64_t> itemIds;
        if (row.type == PORTFOLIO_TAG_REGION) {
            for (const auto& item : tag->getItems()) {
                itemIds.push_back(item.first);
            }
        }
        for (const char* name : row.items) {
            uint64_t itemId = 0;
            tag->addItem(name, itemId);
            itemIds.push_back(itemId);
        }
        WriteLock lock(m_mutex);
        m_tags[row.id] = tag;
        for (uint64_t itemId : itemIds) {
            m_itemTags[itemId] = row.id;
        }
    }
}

// ---------------------------------------------------------------- creating

PortfolioTagPtr CPortfolioTagManager::createTag(int type, int id, const std::string& name) {
    switch (type) {
        case PORTFOLIO_TAG_ACCOUNT_LIST:
            return boost::make_shared<AccountListTag>(type, id, name);
        case PORTFOLIO_TAG_HASH_LIST:
            return boost::make_shared<HashListTag>(type, id, name);
        case PORTFOLIO_TAG_STRING_LIST:
            return boost::make_shared<StringListTag>(type, id, name);
        case PORTFOLIO_TAG_REGION:
            return boost::make_shared<RegionTag>(type, id, name);
        default:
            return PortfolioTagPtr();
    }
}

PortfolioTagPtr CPortfolioTagManager::createTag(const bson::BSONObj& doc) {
    PortfolioTagPtr tag = createTag(PortfolioTag::getType(doc), PortfolioTag::getTagID(doc), "");
    if (!tag || !tag->fromBson(doc)) {
        return PortfolioTagPtr();
    }
    return tag;
}

bool CPortfolioTagManager::createTag(int type, int id, const std::string& name,
                                     PortfolioTagPtr& tag, std::string& error) {
    {
        WriteLock lock(m_mutex);
        if (m_tags.count(id) != 0) {
            error = fmt::format("标签[{0}]已存在", id);
            return false;
        }
        tag = createTag(type, id, name);
        if (!tag) {
            error = fmt::format("不支持的标签类型[{0}]", type);
            return false;
        }
        m_tags[id] = tag;
    }
    emitChanged({tag});
    return true;
}

bool CPortfolioTagManager::addItem(int tagId, const std::string& name, uint64_t& itemId,
                                   std::string& error) {
    PortfolioTagPtr tag = findTag(tagId);
    if (!tag) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    if (!tag->addItem(name, itemId)) {
        return false;
    }
    emitChanged({tag});
    return true;
}

// ---------------------------------------------------------------- binding

template <class List>
bool CPortfolioTagManager::bindTag(const PortfolioTagPtr& tag, uint64_t itemId, const List& list,
                                   std::string& error) {
    if (!tag->updateItem(itemId, list, error)) {
        return false;
    }
    emitChanged({tag});
    return true;
}

bool CPortfolioTagManager::bind(int tagId, uint64_t itemId,
                                const std::vector<CAccountInfoPtr>& accounts, std::string& error) {
    PortfolioTagPtr tag = findTag(tagId);
    if (!tag) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    return bindTag(tag, itemId, accounts, error);
}

bool CPortfolioTagManager::bind(int tagId, uint64_t itemId, const std::vector<uint64_t>& keys,
                                std::string& error) {
    PortfolioTagPtr tag = findTag(tagId);
    if (!tag) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    return bindTag(tag, itemId, keys, error);
}

bool CPortfolioTagManager::bind(int tagId, uint64_t itemId, const std::vector<std::string>& texts,
                                std::string& error) {
    PortfolioTagPtr tag = findTag(tagId);
    if (!tag) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    return bindTag(tag, itemId, texts, error);
}

bool CPortfolioTagManager::bind(uint64_t itemId, const std::vector<CAccountInfoPtr>& accounts,
                                std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return bindTag(tag, itemId, accounts, error);
}

bool CPortfolioTagManager::bind(uint64_t itemId, const std::vector<uint64_t>& keys,
                                std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return bindTag(tag, itemId, keys, error);
}

bool CPortfolioTagManager::bind(uint64_t itemId, const std::vector<std::string>& texts,
                                std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return bindTag(tag, itemId, texts, error);
}

// ---------------------------------------------------------------- reading

bool CPortfolioTagManager::getTags(std::vector<PortfolioTagPtr>& tags, std::string&) {
    ReadLock lock(m_mutex);
    tags.clear();
    tags.reserve(m_tags.size());
    for (const auto& kv : m_tags) {
        tags.push_back(kv.second);
    }
    return true;
}

bool CPortfolioTagManager::getTags(std::vector<bson::BSONObj>& docs, std::string&) {
    std::vector<PortfolioTagPtr> tags;
    {
        ReadLock lock(m_mutex);
        tags.reserve(m_tags.size());
        for (const auto& kv : m_tags) {
            tags.push_back(kv.second);
        }
    }
    docs.reserve(docs.size() + tags.size());
    for (const PortfolioTagPtr& tag : tags) {
        if (tag) {
            docs.push_back(tag->toBson());
        }
    }
    return true;
}

bool CPortfolioTagManager::getTag(int tagId, PortfolioTagPtr& tag, std::string& error) {
    ReadLock lock(m_mutex);
    auto it = m_tags.find(tagId);
    if (it == m_tags.end()) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    tag = it->second;
    return true;
}

bool CPortfolioTagManager::getTag(int tagId, bson::BSONObj& doc, std::string& error) {
    ReadLock lock(m_mutex);
    auto it = m_tags.find(tagId);
    if (it == m_tags.end() || !it->second) {
        error = fmt::format("标签[{0}]不存在", tagId);
        return false;
    }
    doc = it->second->toBson();
    return true;
}

bool CPortfolioTagManager::getTag(uint64_t itemId, PortfolioTagPtr& tag, std::string& error) {
    ReadLock lock(m_mutex);
    auto item = m_itemTags.find(itemId);
    auto it = item == m_itemTags.end() ? m_tags.end() : m_tags.find(item->second);
    if (it == m_tags.end()) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    tag = it->second;
    return true;
}

bool CPortfolioTagManager::getItemName(uint64_t itemId, std::string& name, std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return tag->getItemName(itemId, name);
}

bool CPortfolioTagManager::getItemList(uint64_t itemId, std::vector<uint64_t>& keys,
                                       std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return tag->getItemList(itemId, keys, error);
}

bool CPortfolioTagManager::getItemList(uint64_t itemId, std::vector<std::string>& texts,
                                       std::string& error) {
    PortfolioTagPtr tag = findTagOfItem(itemId);
    if (!tag) {
        error = fmt::format("标签项[{0}]不存在", itemId);
        return false;
    }
    return tag->getItemList(itemId, texts, error);
}

bool CPortfolioTagManager::getItemList(uint64_t itemId, std::vector<CAccountInfoPtr>& accounts,
                                       std::string& error) {
    std::vector<uint64_t> keys;
    if (!getItemList(itemId, keys, error)) {
        return false;
    }
    IPortfolioTagManagerAdaptor* adaptor = m_pAdaptor.load(std::memory_order_acquire);
    return adaptor != nullptr && adaptor->getAccounts(keys, accounts, error);
}

bool CPortfolioTagManager::getItemList(uint64_t itemId,
                                       std::vector<CInstrumentDetailPtr>& instruments,
                                       std::string& error) {
    std::vector<uint64_t> keys;
    if (!getItemList(itemId, keys, error)) {
        return false;
    }
    IPortfolioTagManagerAdaptor* adaptor = m_pAdaptor.load(std::memory_order_acquire);
    return adaptor != nullptr && adaptor->getInstruments(keys, instruments, error);
}

bool CPortfolioTagManager::contain(const CDealDetailPtr& deal, std::vector<uint64_t>& itemIds) {
    ReadLock lock(m_mutex);
    itemIds.reserve(itemIds.size() + m_tags.size());
    for (const auto& kv : m_tags) {
        std::vector<uint64_t> found;
        if (kv.second && kv.second->contain(deal, found)) {
            for (uint64_t itemId : found) {
                logContained(kv.first, itemId, *deal);
                itemIds.push_back(itemId);
            }
        }
    }
    return !itemIds.empty();
}

bool CPortfolioTagManager::contain(const CPositionDetailPtr& position,
                                   std::vector<uint64_t>& itemIds) {
    ReadLock lock(m_mutex);
    itemIds.reserve(itemIds.size() + m_tags.size());
    for (const auto& kv : m_tags) {
        std::vector<uint64_t> found;
        if (kv.second && kv.second->contain(position, found)) {
            for (uint64_t itemId : found) {
                logContained(kv.first, itemId, *position);
                itemIds.push_back(itemId);
            }
        }
    }
    return !itemIds.empty();
}

void CPortfolioTagManager::setAdaptor(IPortfolioTagManagerAdaptor* adaptor) {
    m_pAdaptor.store(adaptor, std::memory_order_release);
}

bool CPortfolioTagManager::filter(std::vector<long long>&) {
    return false;
}

bool CPortfolioTagManager::filter(std::vector<uint64_t>&) {
    return false;
}

}  // namespace qzservice
