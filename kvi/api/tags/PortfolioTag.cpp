#include "kvi/api/tags/PortfolioTag.h"

#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/Codec.h"
#include "utils/commonFunc.h"
#include "utils/strings.h"

namespace qzservice {

namespace {

typedef std::lock_guard<std::recursive_mutex> Lock;
typedef std::map<uint64_t, std::set<uint64_t> > KeySets;

const char* const kChinaItemName = "境内资产";
const char* const kAbroadItemName = "境外资产";

// A double as a 64-bit number, truncated toward zero; values no 64-bit number holds
// (and NaN) read as 0 instead of being undefined.
long long truncateDouble(double d, bool& ok) {
    ok = false;
    if (!(d == d)) {
        return 0;
    }
    double t = std::trunc(d);
    if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) {
        ok = true;
        return static_cast<long long>(t);
    }
    return 0;
}

// "type" and "id": int32 as it stands, int64 by its low 32 bits, a double truncated.
int readInt32(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberInt:
            return e._numberInt();
        case bson::NumberLong:
            return static_cast<int>(static_cast<uint32_t>(e._numberLong()));
        case bson::NumberDouble: {
            bool ok;
            long long v = truncateDouble(e._numberDouble(), ok);
            return static_cast<int>(static_cast<uint32_t>(v));
        }
        default:
            return 0;
    }
}

// Item ids and member keys: int32 widened with its sign, int64 with its bits as they
// are, a double converted; any other type reads as 0.
uint64_t readKey(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberInt:
            return static_cast<uint64_t>(static_cast<long long>(e._numberInt()));
        case bson::NumberLong:
            return static_cast<uint64_t>(e._numberLong());
        case bson::NumberDouble: {
            double d = std::trunc(e._numberDouble());
            if (d >= 9223372036854775808.0 && d < 18446744073709551616.0) {
                return static_cast<uint64_t>(d);
            }
            bool ok;
            return static_cast<uint64_t>(truncateDouble(d, ok));
        }
        default:
            return 0;
    }
}

// Pairs (item id, inner array of keys) of the flattened map form.
void readKeySetPairs(const bson::BSONElement& e,
                     std::vector<std::pair<uint64_t, std::set<uint64_t> > >& out) {
    std::vector<bson::BSONElement> elems;
    if (!utils::codec_detail::arrayPositions(e, elems)) {
        return;
    }
    for (size_t i = 0; i + 1 < elems.size(); i += 2) {
        std::set<uint64_t> keys;
        std::vector<bson::BSONElement> inner;
        if (utils::codec_detail::arrayPositions(elems[i + 1], inner)) {
            for (const bson::BSONElement& k : inner) {
                if (!k.eoo()) {
                    keys.insert(readKey(k));
                }
            }
        }
        out.emplace_back(readKey(elems[i]), std::move(keys));
    }
}

// Pairs (item id, inner array of texts); an inner element that is not a string reads as
// the empty text, as the record codec reads a set of texts.
void readTextSetPairs(const bson::BSONElement& e,
                      std::vector<std::pair<uint64_t, std::set<std::string> > >& out) {
    std::vector<bson::BSONElement> elems;
    if (!utils::codec_detail::arrayPositions(e, elems)) {
        return;
    }
    for (size_t i = 0; i + 1 < elems.size(); i += 2) {
        std::set<std::string> texts;
        std::vector<bson::BSONElement> inner;
        if (utils::codec_detail::arrayPositions(elems[i + 1], inner)) {
            for (const bson::BSONElement& t : inner) {
                texts.insert(t.str());
            }
        }
        out.emplace_back(readKey(elems[i]), std::move(texts));
    }
}

void appendKeySets(bson::BSONObjBuilder& b, const char* name, const KeySets& sets) {
    bson::BSONArrayBuilder a(b.subarrayStart(name));
    for (const auto& kv : sets) {
        a.append(static_cast<long long>(kv.first));
        bson::BSONArrayBuilder inner(a.subarrayStart());
        for (uint64_t k : kv.second) {
            inner.append(static_cast<long long>(k));
        }
        inner.done();
    }
    a.done();
}

// Replaces the members of item `id` by `values`, keeping the reverse sets in step.
template <class V, class KeyOf>
void rebind(std::map<uint64_t, std::set<V> >& itemValues, KeySets& valueItems, uint64_t id,
            const std::vector<V>& values, KeyOf keyOf) {
    std::set<V>& current = itemValues[id];
    for (const V& v : current) {
        auto it = valueItems.find(keyOf(v));
        if (it != valueItems.end()) {
            it->second.erase(id);
        }
    }
    current.clear();
    for (const V& v : values) {
        current.insert(v);
        valueItems[keyOf(v)].insert(id);
    }
}

template <class V, class KeyOf>
void rebuildReverse(const std::map<uint64_t, std::set<V> >& itemValues, KeySets& valueItems,
                    KeyOf keyOf) {
    valueItems.clear();
    for (const auto& kv : itemValues) {
        for (const V& v : kv.second) {
            valueItems[keyOf(v)].insert(kv.first);
        }
    }
}

// The smallest item of a non-empty reverse set.
bool firstItem(const KeySets& valueItems, uint64_t key, uint64_t& id) {
    auto it = valueItems.find(key);
    if (it == valueItems.end() || it->second.empty()) {
        return false;
    }
    id = *it->second.begin();
    return true;
}

bool allItems(const KeySets& valueItems, uint64_t key, std::vector<uint64_t>& ids) {
    auto it = valueItems.find(key);
    if (it == valueItems.end() || it->second.empty()) {
        return false;
    }
    ids.insert(ids.end(), it->second.begin(), it->second.end());
    return true;
}

uint64_t identity(uint64_t v) {
    return v;
}

uint64_t textKey(const std::string& text) {
    return utils::hash(text);
}

uint64_t accountKey(const CAccountInfo& account) {
    return static_cast<uint64_t>(account.getHashKey(0, false));
}

uint64_t instrumentKey(const std::string& exchangeId, const std::string& instrumentId) {
    return utils::hash(utils::kvStockKey(exchangeId, instrumentId));
}

bool isDomesticExchange(const std::string& exchangeId) {
    static const std::set<uint64_t> domestic = [] {
        std::set<uint64_t> s;
        for (const char* e : {"SH", "SZ", "BJ", "NEEQ", "SHO", "SZO", "SHGE", "CFFEX", "SHFE",
                              "DCE", "CZCE", "GFEX", "INE", "HGT", "SGT"}) {
            s.insert(utils::hash(e));
        }
        return s;
    }();
    return domestic.count(utils::hash(exchangeId)) != 0;
}

}  // namespace

// ---------------------------------------------------------------- PortfolioTag

PortfolioTag::PortfolioTag() = default;

PortfolioTag::PortfolioTag(int type, int id, const std::string& name)
    : m_nType(type), m_nId(id), m_strName(name) {}

PortfolioTag::~PortfolioTag() = default;

uint64_t PortfolioTag::makeItemId(int tagId, uint32_t number) {
    return static_cast<uint64_t>(static_cast<long long>(tagId)) * (uint64_t(1) << 32) + number;
}

int PortfolioTag::getTagID(const bson::BSONObj& doc) {
    try {
        if (!doc.valid()) {
            return -1;
        }
        bson::BSONElement e = doc.getField("id");
        return e.eoo() ? -1 : readInt32(e);
    } catch (const std::exception&) {
        return -1;
    }
}

int PortfolioTag::getType(const bson::BSONObj& doc) {
    try {
        if (!doc.valid()) {
            return 0;
        }
        bson::BSONElement e = doc.getField("type");
        return e.eoo() ? 0 : readInt32(e);
    } catch (const std::exception&) {
        return 0;
    }
}

bool PortfolioTag::readHead(const bson::BSONObj& doc, DocumentHead& head) {
    // Documents from the server have been checked by the transport; a document made
    // elsewhere is checked here, so that reading never runs past its bytes.
    if (!doc.valid()) {
        return false;
    }
    bson::BSONElement type = doc.getField("type");
    if (!type.eoo()) {
        head.hasType = true;
        head.type = readInt32(type);
    }
    bson::BSONElement id = doc.getField("id");
    if (!id.eoo()) {
        head.hasId = true;
        head.id = readInt32(id);
    }
    bson::BSONElement name = doc.getField("name");
    if (name.type() == bson::String) {
        head.hasName = true;
        head.name = name.str();
    }
    std::vector<bson::BSONElement> elems;
    if (utils::codec_detail::arrayPositions(doc.getField("items"), elems)) {
        head.hasItems = true;
        for (size_t i = 0; i + 1 < elems.size(); i += 2) {
            head.items.emplace_back(readKey(elems[i]), elems[i + 1].str());
        }
    }
    return true;
}

void PortfolioTag::applyHead(const DocumentHead& head) {
    if (head.hasType) {
        m_nType.store(head.type, std::memory_order_relaxed);
    }
    if (head.hasId) {
        m_nId.store(head.id, std::memory_order_relaxed);
    }
    if (head.hasName) {
        m_strName = head.name;
    }
    for (const auto& item : head.items) {
        // An id already held keeps its name.
        m_items.emplace(item.first, item.second);
    }
    m_itemIndex.clear();
    for (const auto& item : m_items) {
        m_itemIndex[utils::hash(item.second)] = item.first;
    }
}

void PortfolioTag::appendHead(bson::BSONObjBuilder& b) const {
    b.append("type", getTypeCode());
    b.append("id", getId());
    b.append("name", m_strName);
    bson::BSONArrayBuilder a(b.subarrayStart("items"));
    for (const auto& item : m_items) {
        a.append(static_cast<long long>(item.first));
        a.append(item.second);
    }
    a.done();
}

void PortfolioTag::writeMissingItem(uint64_t id, std::string& error) const {
    error = fmt::format("标签项[{0}-{1}]不存在", getId(), static_cast<uint32_t>(id));
}

uint64_t PortfolioTag::findItemByName(const std::string& name) const {
    Lock lock(m_mutex);
    auto it = m_itemIndex.find(utils::hash(name));
    return it == m_itemIndex.end() ? 0 : it->second;
}

bson::BSONObj PortfolioTag::toBson() const {
    return bson::BSONObj();
}

bool PortfolioTag::fromBson(const bson::BSONObj&) {
    return false;
}

void PortfolioTag::update(const std::string& name) {
    Lock lock(m_mutex);
    m_strName = name;
}

std::string PortfolioTag::getName() const {
    Lock lock(m_mutex);
    return m_strName;
}

PortfolioTag::ItemMap PortfolioTag::getItems() const {
    Lock lock(m_mutex);
    return m_items;
}

bool PortfolioTag::getItemId(const std::string& name, uint64_t& id) const {
    Lock lock(m_mutex);
    auto it = m_itemIndex.find(utils::hash(name));
    if (it == m_itemIndex.end()) {
        return false;
    }
    id = it->second;
    return true;
}

bool PortfolioTag::getItemName(uint64_t id, std::string& name) const {
    Lock lock(m_mutex);
    auto it = m_items.find(id);
    if (it == m_items.end()) {
        return false;
    }
    name = it->second;
    return true;
}

bool PortfolioTag::addItem(const std::string& name, uint64_t& id) {
    Lock lock(m_mutex);
    // Items read from a document may leave gaps in the numbering, so the count plus one
    // can name an item that exists; the next free number is taken then, so that no item
    // is overwritten.
    uint64_t number = m_items.size() + 1;
    uint64_t candidate = makeItemId(getId(), static_cast<uint32_t>(number));
    while (m_items.count(candidate) != 0 && number < 0xFFFFFFFFull) {
        ++number;
        candidate = makeItemId(getId(), static_cast<uint32_t>(number));
    }
    id = candidate;
    m_items[id] = name;
    m_itemIndex[utils::hash(name)] = id;
    return true;
}

bool PortfolioTag::updateItem(uint64_t id, const std::string& name) {
    Lock lock(m_mutex);
    auto it = m_items.find(id);
    if (it == m_items.end()) {
        return false;
    }
    m_itemIndex.erase(utils::hash(it->second));
    it->second = name;
    m_itemIndex[utils::hash(name)] = id;
    return true;
}

bool PortfolioTag::updateItem(uint64_t, const std::vector<CAccountInfoPtr>&, std::string&) {
    return false;
}
bool PortfolioTag::updateItem(const std::string&, const std::vector<CAccountInfoPtr>&,
                              std::string&) {
    return false;
}
bool PortfolioTag::updateItem(uint64_t, const std::vector<uint64_t>&, std::string&) {
    return false;
}
bool PortfolioTag::updateItem(const std::string&, const std::vector<uint64_t>&, std::string&) {
    return false;
}
bool PortfolioTag::updateItem(uint64_t, const std::vector<std::string>&, std::string&) {
    return false;
}
bool PortfolioTag::updateItem(const std::string&, const std::vector<std::string>&, std::string&) {
    return false;
}
bool PortfolioTag::getItemList(uint64_t, std::vector<uint64_t>&, std::string&) {
    return false;
}
bool PortfolioTag::getItemList(uint64_t, std::vector<std::string>&, std::string&) {
    return false;
}

bool PortfolioTag::contain(uint64_t id) const {
    return (id >> 32) == static_cast<uint64_t>(static_cast<long long>(getId()));
}

bool PortfolioTag::contain(const CDealDetailPtr&, uint64_t&) const {
    return false;
}
bool PortfolioTag::contain(const CPositionDetailPtr&, uint64_t&) const {
    return false;
}
bool PortfolioTag::contain(const CDealDetailPtr&, std::vector<uint64_t>&) const {
    return false;
}
bool PortfolioTag::contain(const CPositionDetailPtr&, std::vector<uint64_t>&) const {
    return false;
}

std::string PortfolioTag::toString() const {
    Lock lock(m_mutex);
    return fmt::format("[name|{0}] items [{1}]", m_strName, m_items.size());
}

// ---------------------------------------------------------------- AccountListTag

AccountListTag::AccountListTag() = default;

AccountListTag::AccountListTag(int type, int id, const std::string& name)
    : PortfolioTag(type, id, name) {}

bson::BSONObj AccountListTag::toBson() const {
    Lock lock(m_mutex);
    bson::BSONObjBuilder b;
    appendHead(b);
    appendKeySets(b, "item_2_accounts", m_itemAccounts);
    return b.obj();
}

bool AccountListTag::fromBson(const bson::BSONObj& doc) {
    DocumentHead head;
    std::vector<std::pair<uint64_t, std::set<uint64_t> > > pairs;
    try {
        if (!readHead(doc, head)) {
            return false;
        }
        readKeySetPairs(doc.getField("item_2_accounts"), pairs);
    } catch (const std::exception&) {
        return false;
    }
    Lock lock(m_mutex);
    applyHead(head);
    for (auto& p : pairs) {
        m_itemAccounts.emplace(p.first, std::move(p.second));
    }
    rebuildReverse(m_itemAccounts, m_accountItems, identity);
    return true;
}

bool AccountListTag::updateItem(uint64_t id, const std::vector<CAccountInfoPtr>& accounts,
                                std::string& error) {
    std::vector<uint64_t> keys;
    keys.reserve(accounts.size());
    for (const CAccountInfoPtr& account : accounts) {
        if (account) {
            keys.push_back(accountKey(*account));
        }
    }
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    rebind(m_itemAccounts, m_accountItems, id, keys, identity);
    return true;
}

bool AccountListTag::updateItem(const std::string& name,
                                const std::vector<CAccountInfoPtr>& accounts, std::string& error) {
    uint64_t id = findItemByName(name);
    if (id == 0) {
        writeMissingItem(0, error);
        return false;
    }
    return updateItem(id, accounts, error);
}

bool AccountListTag::getItemList(uint64_t id, std::vector<uint64_t>& keys, std::string& error) {
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    const std::set<uint64_t>& members = m_itemAccounts[id];
    keys.insert(keys.end(), members.begin(), members.end());
    return true;
}

bool AccountListTag::contain(const CAccountInfoPtr& account, uint64_t& id) const {
    if (!account) {
        return false;
    }
    uint64_t key = accountKey(*account);
    Lock lock(m_mutex);
    return firstItem(m_accountItems, key, id);
}

bool AccountListTag::contain(const CAccountInfoPtr& account, std::vector<uint64_t>& ids) const {
    if (!account) {
        return false;
    }
    uint64_t key = accountKey(*account);
    Lock lock(m_mutex);
    return allItems(m_accountItems, key, ids);
}

bool AccountListTag::contain(const CDealDetailPtr& deal, uint64_t& id) const {
    return deal && contain(deal->m_accountInfo, id);
}
bool AccountListTag::contain(const CPositionDetailPtr& position, uint64_t& id) const {
    return position && contain(position->m_accountInfo, id);
}
bool AccountListTag::contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const {
    return deal && contain(deal->m_accountInfo, ids);
}
bool AccountListTag::contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const {
    return position && contain(position->m_accountInfo, ids);
}

// ---------------------------------------------------------------- HashListTag

HashListTag::HashListTag() = default;

HashListTag::HashListTag(int type, int id, const std::string& name)
    : PortfolioTag(type, id, name) {}

bson::BSONObj HashListTag::toBson() const {
    Lock lock(m_mutex);
    bson::BSONObjBuilder b;
    appendHead(b);
    appendKeySets(b, "item_2_values", m_itemValues);
    return b.obj();
}

bool HashListTag::fromBson(const bson::BSONObj& doc) {
    DocumentHead head;
    std::vector<std::pair<uint64_t, std::set<uint64_t> > > pairs;
    try {
        if (!readHead(doc, head)) {
            return false;
        }
        readKeySetPairs(doc.getField("item_2_values"), pairs);
    } catch (const std::exception&) {
        return false;
    }
    Lock lock(m_mutex);
    applyHead(head);
    for (auto& p : pairs) {
        m_itemValues.emplace(p.first, std::move(p.second));
    }
    rebuildReverse(m_itemValues, m_valueItems, identity);
    return true;
}

bool HashListTag::updateItem(uint64_t id, const std::vector<uint64_t>& keys, std::string& error) {
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    rebind(m_itemValues, m_valueItems, id, keys, identity);
    return true;
}

bool HashListTag::updateItem(const std::string& name, const std::vector<uint64_t>& keys,
                             std::string& error) {
    uint64_t id = findItemByName(name);
    if (id == 0) {
        writeMissingItem(0, error);
        return false;
    }
    return updateItem(id, keys, error);
}

bool HashListTag::getItemList(uint64_t id, std::vector<uint64_t>& keys, std::string& error) {
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    const std::set<uint64_t>& members = m_itemValues[id];
    keys.insert(keys.end(), members.begin(), members.end());
    return true;
}

bool HashListTag::contain(const std::string& exchangeId, const std::string& instrumentId,
                          uint64_t& id) const {
    uint64_t key = instrumentKey(exchangeId, instrumentId);
    Lock lock(m_mutex);
    return firstItem(m_valueItems, key, id);
}

bool HashListTag::contain(const std::string& exchangeId, const std::string& instrumentId,
                          std::vector<uint64_t>& ids) const {
    uint64_t key = instrumentKey(exchangeId, instrumentId);
    Lock lock(m_mutex);
    return allItems(m_valueItems, key, ids);
}

bool HashListTag::contain(const CDealDetailPtr& deal, uint64_t& id) const {
    return deal && deal->m_accountInfo &&
           contain(deal->m_strExchangeID, deal->m_strInstrumentID, id);
}
bool HashListTag::contain(const CPositionDetailPtr& position, uint64_t& id) const {
    return position && position->m_accountInfo &&
           contain(position->m_strExchangeID, position->m_strInstrumentID, id);
}
bool HashListTag::contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const {
    return deal && deal->m_accountInfo &&
           contain(deal->m_strExchangeID, deal->m_strInstrumentID, ids);
}
bool HashListTag::contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const {
    return position && position->m_accountInfo &&
           contain(position->m_strExchangeID, position->m_strInstrumentID, ids);
}

// ---------------------------------------------------------------- StringListTag

StringListTag::StringListTag() = default;

StringListTag::StringListTag(int type, int id, const std::string& name)
    : PortfolioTag(type, id, name) {}

bson::BSONObj StringListTag::toBson() const {
    Lock lock(m_mutex);
    bson::BSONObjBuilder b;
    appendHead(b);
    bson::BSONArrayBuilder a(b.subarrayStart("item_2_values"));
    for (const auto& kv : m_itemValues) {
        a.append(static_cast<long long>(kv.first));
        bson::BSONArrayBuilder inner(a.subarrayStart());
        for (const std::string& text : kv.second) {
            inner.append(text);
        }
        inner.done();
    }
    a.done();
    return b.obj();
}

bool StringListTag::fromBson(const bson::BSONObj& doc) {
    DocumentHead head;
    std::vector<std::pair<uint64_t, std::set<std::string> > > pairs;
    try {
        if (!readHead(doc, head)) {
            return false;
        }
        readTextSetPairs(doc.getField("item_2_values"), pairs);
    } catch (const std::exception&) {
        return false;
    }
    Lock lock(m_mutex);
    applyHead(head);
    for (auto& p : pairs) {
        m_itemValues.emplace(p.first, std::move(p.second));
    }
    rebuildReverse(m_itemValues, m_valueItems, textKey);
    return true;
}

bool StringListTag::updateItem(uint64_t id, const std::vector<std::string>& texts,
                               std::string& error) {
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    rebind(m_itemValues, m_valueItems, id, texts, textKey);
    return true;
}

bool StringListTag::updateItem(const std::string& name, const std::vector<std::string>& texts,
                               std::string& error) {
    uint64_t id = findItemByName(name);
    if (id == 0) {
        writeMissingItem(0, error);
        return false;
    }
    return updateItem(id, texts, error);
}

bool StringListTag::getItemList(uint64_t id, std::vector<std::string>& texts, std::string& error) {
    Lock lock(m_mutex);
    if (!hasItem(id)) {
        writeMissingItem(id, error);
        return false;
    }
    const std::set<std::string>& members = m_itemValues[id];
    texts.insert(texts.end(), members.begin(), members.end());
    return true;
}

bool StringListTag::contain(const std::string& text, uint64_t& id) const {
    uint64_t key = textKey(text);
    Lock lock(m_mutex);
    return firstItem(m_valueItems, key, id);
}

bool StringListTag::contain(const std::string& text, std::vector<uint64_t>& ids) const {
    uint64_t key = textKey(text);
    Lock lock(m_mutex);
    return allItems(m_valueItems, key, ids);
}

bool StringListTag::contain(const CDealDetailPtr& deal, uint64_t& id) const {
    return deal && deal->m_accountInfo && contain(deal->m_strExchangeID, id);
}
bool StringListTag::contain(const CPositionDetailPtr& position, uint64_t& id) const {
    return position && position->m_accountInfo && contain(position->m_strExchangeID, id);
}
bool StringListTag::contain(const CDealDetailPtr& deal, std::vector<uint64_t>& ids) const {
    return deal && deal->m_accountInfo && contain(deal->m_strExchangeID, ids);
}
bool StringListTag::contain(const CPositionDetailPtr& position, std::vector<uint64_t>& ids) const {
    return position && position->m_accountInfo && contain(position->m_strExchangeID, ids);
}

// ---------------------------------------------------------------- RegionTag

RegionTag::RegionTag() = default;

RegionTag::RegionTag(int type, int id, const std::string& name) : PortfolioTag(type, id, name) {
    init();
}

void RegionTag::init() {
    uint64_t china = 0;
    uint64_t abroad = 0;
    addItem(kChinaItemName, china);
    addItem(kAbroadItemName, abroad);
    m_nChinaItemId.store(china, std::memory_order_relaxed);
    m_nAbroadItemId.store(abroad, std::memory_order_relaxed);
}

bson::BSONObj RegionTag::toBson() const {
    Lock lock(m_mutex);
    bson::BSONObjBuilder b;
    appendHead(b);
    b.append("china", static_cast<long long>(getChinaItemId()));
    b.append("abroad", static_cast<long long>(getAbroadItemId()));
    return b.obj();
}

bool RegionTag::fromBson(const bson::BSONObj& doc) {
    DocumentHead head;
    bool hasChina = false;
    bool hasAbroad = false;
    uint64_t china = 0;
    uint64_t abroad = 0;
    try {
        if (!readHead(doc, head)) {
            return false;
        }
        bson::BSONElement c = doc.getField("china");
        if (!c.eoo()) {
            hasChina = true;
            china = readKey(c);
        }
        bson::BSONElement a = doc.getField("abroad");
        if (!a.eoo()) {
            hasAbroad = true;
            abroad = readKey(a);
        }
    } catch (const std::exception&) {
        return false;
    }
    Lock lock(m_mutex);
    applyHead(head);
    if (hasChina) {
        m_nChinaItemId.store(china, std::memory_order_relaxed);
    }
    if (hasAbroad) {
        m_nAbroadItemId.store(abroad, std::memory_order_relaxed);
    }
    return true;
}

bool RegionTag::contain(const std::string& exchangeId, uint64_t& id) const {
    id = isDomesticExchange(exchangeId) ? getChinaItemId() : getAbroadItemId();
    return true;
}

bool RegionTag::contain(const CDealDetailPtr& deal, uint64_t& id) const {
    return deal && contain(deal->m_strExchangeID, id);
}

bool RegionTag::contain(const CPositionDetailPtr& position, uint64_t& id) const {
    return position && contain(position->m_strExchangeID, id);
}

}  // namespace qzservice
