#include "kvi/api/tags/PortfolioTagManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/Singleton.h"
#include "utils/commonFunc.h"
#include "utils/qzLog.h"

namespace {

using qzservice::AccountListTag;
using qzservice::CAccountInfo;
using qzservice::CAccountInfoPtr;
using qzservice::CDealDetail;
using qzservice::CDealDetailPtr;
using qzservice::CInstrumentDetailPtr;
using qzservice::CPortfolioTagManager;
using qzservice::CPositionDetail;
using qzservice::CPositionDetailPtr;
using qzservice::HashListTag;
using qzservice::PortfolioTagPtr;
using qzservice::RegionTag;
using qzservice::StringListTag;
typedef std::vector<uint64_t> Ids;
typedef std::vector<std::string> Texts;
typedef std::vector<bson::BSONObj> Docs;

const uint64_t kTwo32 = 4294967296ULL;

CAccountInfoPtr account(const std::string& id, int brokerType, const std::string& sub = "") {
    CAccountInfoPtr a = boost::make_shared<CAccountInfo>();
    a->m_strAccountID = id;
    a->m_nBrokerType = brokerType;
    a->m_strSubAccount = sub;
    return a;
}

uint64_t keyOf(const CAccountInfoPtr& a) {
    return static_cast<uint64_t>(a->getHashKey(0, false));
}

// Records every announcement as the list of tag ids (-99 for a null entry).
struct ChangeLog {
    explicit ChangeLog(CPortfolioTagManager& m) {
        connection = m.m_sigTagsChanged.connect([this](const std::vector<PortfolioTagPtr>& tags) {
            std::vector<int> ids;
            for (const PortfolioTagPtr& t : tags) {
                ids.push_back(t ? t->getId() : -99);
            }
            calls.push_back(ids);
        });
    }
    ~ChangeLog() { connection.disconnect(); }
    boost::signals2::connection connection;
    std::vector<std::vector<int> > calls;
};

std::vector<int> tagIds(CPortfolioTagManager& m) {
    std::vector<PortfolioTagPtr> tags;
    std::string error;
    EXPECT_TRUE(m.getTags(tags, error));
    std::vector<int> ids;
    for (const PortfolioTagPtr& t : tags) {
        ids.push_back(t ? t->getId() : -99);
    }
    return ids;
}

class TagManager : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/tagmgr_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        std::ofstream props(s_dir + "/log.properties");
        props << "log4j.rootLogger=OFF\n"
              << "log4j.logger.QZStdFile=INFO, std\n"
              << "log4j.additivity.QZStdFile=false\n"
              << "log4j.appender.std=org.apache.log4j.FileAppender\n"
              << "log4j.appender.std.File=" << s_dir << "/std.log\n"
              << "log4j.appender.std.Encoding=UTF-8\n"
              << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
        props.close();
        utils::logCenter()->init(s_dir + "/log.properties", false);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

  protected:
    void SetUp() override { m_logStart = logText().size(); }
    // The lines written since the test began.
    std::string newLog() const { return logText().substr(m_logStart); }
    static std::string logText() {
        std::ifstream in(s_dir + "/std.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string s_dir;
    size_t m_logStart = 0;
};
std::string TagManager::s_dir;

// ---------------------------------------------------------------- loading

TEST_F(TagManager, InitWithNoDocumentsLeavesNoTags) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    EXPECT_TRUE(m.init(Docs{}));
    EXPECT_TRUE(tagIds(m).empty());
    PortfolioTagPtr tag;
    std::string error;
    EXPECT_FALSE(m.getTag(uint64_t(1), tag, error));  // the item index is emptied too
    EXPECT_EQ(newLog(), "INFO|[tagmgr] set tags [0]\n");
}

TEST_F(TagManager, InitSkipsUnknownKindsAndAnnouncesNothing) {
    CPortfolioTagManager m;
    ChangeLog changes(m);
    Docs docs = {
        bson::fromjson("{type: 3, id: 10001, name: '所属地域', items: [NumberLong(42953967927297), "
                       "'境内资产', NumberLong(42953967927298), '境外资产'], china: "
                       "NumberLong(42953967927297), abroad: NumberLong(42953967927298)}"),
        bson::fromjson(
            "{type: 0, id: 1, name: '策略', items: [NumberLong(4294967297), '宏观策略'], "
            "item_2_accounts: [NumberLong(4294967297), [NumberLong(77)]]}"),
        bson::fromjson("{type: 9, id: 5, name: 'unknown'}"),
        bson::fromjson("{type: 1, id: 10000, name: '资产类别', items: [NumberLong(42949672960001), "
                       "'股票类']}"),
        bson::fromjson("{type: 2, id: 10002, name: '所属国家', items: [NumberLong(42958262894593), "
                       "'中国']}"),
    };
    EXPECT_TRUE(m.init(docs));
    EXPECT_EQ(tagIds(m), (std::vector<int>{1, 10000, 10001, 10002}));
    EXPECT_TRUE(changes.calls.empty());
    std::string name, error;
    ASSERT_TRUE(m.getItemName(42953967927298ULL, name, error));
    EXPECT_EQ(name, "境外资产");
    Ids keys;
    ASSERT_TRUE(m.getItemList(uint64_t(4294967297ULL), keys, error));
    EXPECT_EQ(keys, Ids{77});
    EXPECT_EQ(newLog(),
              "INFO|[tagmgr] set tags [5]\n"
              "INFO|[tagmgr] [tag|10001]     ---> [name|所属地域] items [2]\n"
              "INFO|[tagmgr] [tag|1]     ---> [name|策略] items [1]\n"
              "INFO|[tagmgr] [tag|10000]     ---> [name|资产类别] items [1]\n"
              "INFO|[tagmgr] [tag|10002]     ---> [name|所属国家] items [1]\n");
}

TEST_F(TagManager, InitFromAMapTakesKeyOrder) {
    CPortfolioTagManager m;
    std::map<int, bson::BSONObj> docs = {
        {2, bson::fromjson("{type: 0, id: 4, name: 'later', items: [NumberLong(17179869185), "
                           "'b']}")},
        {1, bson::fromjson("{type: 0, id: 4, name: 'earlier', items: [NumberLong(17179869186), "
                           "'a']}")},
    };
    EXPECT_TRUE(m.init(docs));
    PortfolioTagPtr tag;
    std::string error;
    ASSERT_TRUE(m.getTag(4, tag, error));
    EXPECT_EQ(tag->getName(), "later");
    // The earlier tag's item still points to tag id 4, now the later tag.
    PortfolioTagPtr byItem;
    ASSERT_TRUE(m.getTag(uint64_t(17179869186ULL), byItem, error));
    EXPECT_EQ(byItem, tag);
    std::string name = "unchanged";
    EXPECT_FALSE(m.getItemName(17179869186ULL, name, error));
    EXPECT_EQ(name, "unchanged");
}

TEST_F(TagManager, DocumentsWithoutTypeOrId) {
    CPortfolioTagManager m;
    EXPECT_TRUE(
        m.init(Docs{bson::fromjson("{id: 3, name: 'no type'}"),
                    bson::fromjson("{type: 1, name: 'no id', items: [NumberLong(-4294967295), "
                                   "'x']}")}));
    EXPECT_EQ(tagIds(m), (std::vector<int>{-1, 3}));
    PortfolioTagPtr tag;
    std::string error;
    ASSERT_TRUE(m.getTag(3, tag, error));
    EXPECT_EQ(tag->getTypeCode(), 0);
    EXPECT_NE(boost::dynamic_pointer_cast<AccountListTag>(tag), nullptr);
    ASSERT_TRUE(m.getTag(-1, tag, error));
    EXPECT_NE(boost::dynamic_pointer_cast<HashListTag>(tag), nullptr);
    EXPECT_FALSE(tag->contain(uint64_t(0xFFFFFFFF00000001ULL)));
}

TEST_F(TagManager, SetTagsFromObjectsAnnouncesTheGivenList) {
    CPortfolioTagManager m;
    ChangeLog changes(m);
    PortfolioTagPtr a = CPortfolioTagManager::createTag(0, 8, "a");
    PortfolioTagPtr b = CPortfolioTagManager::createTag(2, 8, "b");
    uint64_t id = 0;
    a->addItem("one", id);
    std::string error;
    EXPECT_TRUE(m.setTags(std::vector<PortfolioTagPtr>{a, nullptr, b}, error, true));
    EXPECT_EQ(tagIds(m), std::vector<int>{8});
    PortfolioTagPtr tag;
    ASSERT_TRUE(m.getTag(8, tag, error));
    EXPECT_EQ(tag, b);
    EXPECT_EQ(changes.calls, (std::vector<std::vector<int> >{{8, -99, 8}}));
    EXPECT_TRUE(m.setTags(Docs{bson::fromjson("{type: 9}"), bson::fromjson("{type: 2, id: 6}")},
                          error, true));
    EXPECT_EQ(changes.calls.back(), std::vector<int>{6});
    EXPECT_TRUE(error.empty());
}

// ---------------------------------------------------------------- one tag

TEST_F(TagManager, SetTagReplacesAndReindexes) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    ChangeLog changes(m);
    std::string error;
    // Tag 1 of the defaults held items 4294967297..303; the new one holds two items.
    PortfolioTagPtr fresh = CPortfolioTagManager::createTag(0, 1, "新策略");
    uint64_t id = 0;
    fresh->addItem("甲", id);
    fresh->addItem("乙", id);
    CAccountInfoPtr a = account("A", 2);
    ASSERT_TRUE(fresh->updateItem(uint64_t(4294967297ULL), std::vector<CAccountInfoPtr>{a}, error));
    m_logStart = logText().size();
    ASSERT_TRUE(m.setTag(1, fresh, error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(changes.calls, (std::vector<std::vector<int> >{{1}}));
    std::string name;
    ASSERT_TRUE(m.getItemName(4294967298ULL, name, error));
    EXPECT_EQ(name, "乙");
    EXPECT_FALSE(m.getItemName(4294967303ULL, name, error));
    EXPECT_EQ(error, "标签项[4294967303]不存在");
    EXPECT_EQ(newLog(),
              "INFO|[tagmgr] [tag|1] update tag [name|新策略] items [2]\n"
              "INFO|[tagmgr] [tag|1]       ---> [4294967297 -> 甲]\n"
              "INFO|[tagmgr] [tag|1]                 ---> [" +
                  std::to_string(keyOf(a)) +
                  "]\n"
                  "INFO|[tagmgr] [tag|1]       ---> [4294967298 -> 乙]\n");
}

TEST_F(TagManager, SetTagStoresUnderTheGivenId) {
    CPortfolioTagManager m;
    std::string error;
    ASSERT_TRUE(m.setTag(7,
                         bson::fromjson("{type: 2, id: 3, name: 's', items: "
                                        "[NumberLong(12884901889), 'x']}"),
                         error));
    EXPECT_EQ(tagIds(m), std::vector<int>{3});  // the tag keeps the id it read
    PortfolioTagPtr tag;
    ASSERT_TRUE(m.getTag(7, tag, error));
    EXPECT_EQ(tag->getId(), 3);
    EXPECT_FALSE(m.getTag(3, tag, error));
    ASSERT_TRUE(m.getTag(uint64_t(12884901889ULL), tag, error));
    // Text-list tags list no 64-bit members: no member lines.
    EXPECT_EQ(newLog(),
              "INFO|[tagmgr] [tag|7] update tag [name|s] items [1]\n"
              "INFO|[tagmgr] [tag|7]       ---> [12884901889 -> x]\n");
}

TEST_F(TagManager, SetTagRefusesWhatDoesNotMakeATag) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    ChangeLog changes(m);
    std::string error = "unchanged";
    EXPECT_FALSE(m.setTag(7, PortfolioTagPtr(), error));
    EXPECT_EQ(error, "unchanged");
    EXPECT_FALSE(m.setTag(0, bson::fromjson("{type: 9, id: 0}"), error));
    EXPECT_EQ(error, "标签[0]解析失败");
    alignas(8) static const char bytes[] = {0x15, 0,   0,   0,          0x02, 'n', 'a',
                                            'm',  'e', 0,   (char)0xE8, 0x03, 0,   0,
                                            'a',  'b', 'c', 'd',        0,    0,   0};
    error.clear();
    EXPECT_FALSE(m.setTag(1, bson::BSONObj(bytes), error));
    EXPECT_EQ(error, "标签[1]解析失败");
    EXPECT_EQ(CPortfolioTagManager::createTag(bson::BSONObj(bytes)), nullptr);
    EXPECT_TRUE(changes.calls.empty());
    PortfolioTagPtr tag;
    ASSERT_TRUE(m.getTag(0, tag, error));
    EXPECT_EQ(tag->getName(), "产品类型");
    ASSERT_TRUE(m.getTag(1, tag, error));
    EXPECT_EQ(tag->getName(), "策略");
    EXPECT_EQ(tagIds(m), (std::vector<int>{0, 1, 2, 10000, 10001, 10002}));
    // A malformed document among good ones is skipped.
    EXPECT_TRUE(m.init(Docs{bson::BSONObj(bytes), bson::fromjson("{type: 0, id: 4}")}));
    EXPECT_EQ(tagIds(m), std::vector<int>{4});
}

TEST_F(TagManager, CreateTag) {
    CPortfolioTagManager m;
    ChangeLog changes(m);
    PortfolioTagPtr tag;
    std::string error;
    ASSERT_TRUE(m.createTag(1, 5, "x", tag, error));
    EXPECT_NE(boost::dynamic_pointer_cast<HashListTag>(tag), nullptr);
    PortfolioTagPtr again = tag;
    EXPECT_FALSE(m.createTag(1, 5, "x", again, error));
    EXPECT_EQ(error, "标签[5]已存在");
    EXPECT_EQ(again, tag);
    EXPECT_FALSE(m.createTag(7, 6, "y", again, error));
    EXPECT_EQ(error, "不支持的标签类型[7]");
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(changes.calls, (std::vector<std::vector<int> >{{5}}));

    // A region tag's own items are not indexed until the tag is stored again.
    PortfolioTagPtr region;
    ASSERT_TRUE(m.createTag(3, 10001, "所属地域", region, error));
    EXPECT_FALSE(m.getTag(uint64_t(42953967927297ULL), tag, error));
    EXPECT_EQ(error, "标签项[42953967927297]不存在");
    ASSERT_TRUE(m.setTag(10001, region, error));
    ASSERT_TRUE(m.getTag(uint64_t(42953967927297ULL), tag, error));
    EXPECT_EQ(tag, region);
}

TEST_F(TagManager, FactoryKinds) {
    struct Row {
        int type;
        bool made;
    } rows[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, false}};
    for (const Row& r : rows) {
        PortfolioTagPtr tag = CPortfolioTagManager::createTag(r.type, 12, "n");
        EXPECT_EQ(tag != nullptr, r.made) << r.type;
        if (tag) {
            EXPECT_EQ(tag->getTypeCode(), r.type);
            EXPECT_EQ(tag->getId(), 12);
            EXPECT_EQ(tag->getName(), "n");
        }
    }
    EXPECT_NE(
        boost::dynamic_pointer_cast<AccountListTag>(CPortfolioTagManager::createTag(0, 1, "")),
        nullptr);
    EXPECT_NE(boost::dynamic_pointer_cast<StringListTag>(CPortfolioTagManager::createTag(2, 1, "")),
              nullptr);
    PortfolioTagPtr region = CPortfolioTagManager::createTag(3, 1, "");
    EXPECT_EQ(region->getItems().size(), 2u);
    PortfolioTagPtr fromDoc = CPortfolioTagManager::createTag(
        bson::fromjson("{type: 2, id: 9, name: 'd', items: [NumberLong(38654705665), 'x']}"));
    ASSERT_NE(fromDoc, nullptr);
    EXPECT_EQ(fromDoc->getId(), 9);
    EXPECT_EQ(fromDoc->getName(), "d");
    EXPECT_EQ(CPortfolioTagManager::createTag(bson::fromjson("{type: 4, id: 9}")), nullptr);
}

// ---------------------------------------------------------------- defaults and items

TEST_F(TagManager, DefaultTags) {
    CPortfolioTagManager m;
    ChangeLog changes(m);
    m.initDefaultTags();
    EXPECT_TRUE(changes.calls.empty());
    EXPECT_EQ(tagIds(m), (std::vector<int>{0, 1, 2, 10000, 10001, 10002}));
    struct Row {
        uint64_t item;
        int tag;
        const char* name;
    } rows[] = {
        {1, 0, "积极型"},
        {2, 0, "均衡型"},
        {3, 0, "实控C组"},
        {4, 0, "其他"},
        {4294967297ULL, 1, "宏观策略"},
        {4294967298ULL, 1, "增强人民币"},
        {4294967299ULL, 1, "均衡人民币"},
        {4294967300ULL, 1, "全球动量"},
        {4294967301ULL, 1, "德国动量"},
        {4294967302ULL, 1, "美国动量"},
        {4294967303ULL, 1, "成长增强"},
        {42949672960001ULL, 10000, "股票类"},
        {42949672960002ULL, 10000, "债权类"},
        {42949672960003ULL, 10000, "商品类"},
        {42949672960004ULL, 10000, "其他类"},
        {42958262894593ULL, 10002, "中国"},
        {42953967927297ULL, 10001, "境内资产"},
        {42953967927298ULL, 10001, "境外资产"},
    };
    for (const Row& r : rows) {
        std::string name, error;
        PortfolioTagPtr tag;
        ASSERT_TRUE(m.getTag(r.item, tag, error)) << r.item;
        EXPECT_EQ(tag->getId(), r.tag) << r.item;
        ASSERT_TRUE(m.getItemName(r.item, name, error)) << r.item;
        EXPECT_EQ(name, r.name);
        Ids keys;
        EXPECT_EQ(m.getItemList(r.item, keys, error), r.tag <= 10000) << r.item;
        EXPECT_TRUE(keys.empty());
    }
    struct Named {
        int tag;
        int type;
        const char* name;
        size_t items;
    } named[] = {{0, 0, "产品类型", 4},     {1, 0, "策略", 7},         {2, 0, "投资经理", 0},
                 {10000, 1, "资产类别", 4}, {10001, 3, "所属地域", 2}, {10002, 2, "所属国家", 1}};
    for (const Named& n : named) {
        PortfolioTagPtr tag;
        std::string error;
        ASSERT_TRUE(m.getTag(n.tag, tag, error));
        EXPECT_EQ(tag->getTypeCode(), n.type);
        EXPECT_EQ(tag->getName(), n.name);
        EXPECT_EQ(tag->getItems().size(), n.items);
    }
}

TEST_F(TagManager, DefaultsKeepOtherTags) {
    CPortfolioTagManager m;
    std::string error;
    PortfolioTagPtr other;
    ASSERT_TRUE(m.createTag(2, 50, "mine", other, error));
    PortfolioTagPtr replaced;
    ASSERT_TRUE(m.createTag(2, 1, "old", replaced, error));
    m.initDefaultTags();
    EXPECT_EQ(tagIds(m), (std::vector<int>{0, 1, 2, 50, 10000, 10001, 10002}));
    PortfolioTagPtr tag;
    ASSERT_TRUE(m.getTag(1, tag, error));
    EXPECT_EQ(tag->getName(), "策略");
}

TEST_F(TagManager, AddItemIsAnnouncedButNotIndexed) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    ChangeLog changes(m);
    uint64_t id = 0;
    std::string error;
    ASSERT_TRUE(m.addItem(1, "新项", id, error));
    EXPECT_EQ(id, 4294967304ULL);
    EXPECT_EQ(changes.calls, (std::vector<std::vector<int> >{{1}}));
    std::string name;
    EXPECT_FALSE(m.getItemName(id, name, error));
    EXPECT_EQ(error, "标签项[4294967304]不存在");
    EXPECT_FALSE(m.addItem(3, "x", id, error));
    EXPECT_EQ(error, "标签[3]不存在");
    EXPECT_EQ(id, 4294967304ULL);
    EXPECT_EQ(changes.calls.size(), 1u);
}

// ---------------------------------------------------------------- binding

TEST_F(TagManager, BindByTagAndByItem) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    ChangeLog changes(m);
    std::string error;
    CAccountInfoPtr a = account("A", 2), b = account("B", 1);
    struct Row {
        const char* what;
        bool ok;
        const char* error;
    };
    auto check = [&](const Row& r, bool got) {
        EXPECT_EQ(got, r.ok) << r.what;
        EXPECT_EQ(error, r.error) << r.what;
        error.clear();
    };
    check({"accounts by tag", true, ""},
          m.bind(0, uint64_t(2), std::vector<CAccountInfoPtr>{b, a}, error));
    check({"keys by item", true, ""}, m.bind(uint64_t(42949672960001ULL), Ids{9, 3}, error));
    check({"texts by item", true, ""}, m.bind(uint64_t(42958262894593ULL), Texts{"SH"}, error));
    check({"unknown tag", false, "标签[3]不存在"}, m.bind(3, uint64_t(1), Ids{1}, error));
    check({"unknown item", false, "标签项[5]不存在"},
          m.bind(uint64_t(5), std::vector<CAccountInfoPtr>{a}, error));
    check({"item absent from the tag", false, "标签项[0-9]不存在"},
          m.bind(0, uint64_t(9), std::vector<CAccountInfoPtr>{a}, error));
    check({"wrong member sort", false, ""}, m.bind(uint64_t(1), Texts{"x"}, error));
    check({"region binds nothing", false, ""},
          m.bind(10001, uint64_t(42953967927297ULL), Ids{1}, error));
    EXPECT_EQ(changes.calls, (std::vector<std::vector<int> >{{0}, {10000}, {10002}}));

    Ids keys;
    ASSERT_TRUE(m.getItemList(uint64_t(2), keys, error));
    Ids expected{keyOf(a), keyOf(b)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    keys = {1};
    ASSERT_TRUE(m.getItemList(uint64_t(42949672960001ULL), keys, error));
    EXPECT_EQ(keys, (Ids{1, 3, 9}));
    Texts texts;
    ASSERT_TRUE(m.getItemList(uint64_t(42958262894593ULL), texts, error));
    EXPECT_EQ(texts, Texts{"SH"});
    EXPECT_FALSE(m.getItemList(uint64_t(77), texts, error));
    EXPECT_EQ(error, "标签项[77]不存在");
}

struct FakeAdaptor : qzservice::IPortfolioTagManagerAdaptor {
    bool getInstruments(const std::vector<uint64_t>& keys,
                        std::vector<CInstrumentDetailPtr>& instruments, std::string&) override {
        instrumentKeys = keys;
        instruments.resize(keys.size());
        return true;
    }
    bool getAccounts(const std::vector<uint64_t>& keys, std::vector<CAccountInfoPtr>& accounts,
                     std::string& error) override {
        accountKeys = keys;
        for (uint64_t k : keys) {
            accounts.push_back(account(std::to_string(k), 2));
        }
        error = "adaptor";
        return answer;
    }
    std::vector<uint64_t> instrumentKeys, accountKeys;
    bool answer = false;
};

TEST_F(TagManager, RecordListsGoThroughTheAdaptor) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    std::string error = "unchanged";
    EXPECT_FALSE(m.bind(uint64_t(1), Ids{30, 10, 20}, error));  // accounts are not bound by key
    EXPECT_EQ(error, "unchanged");
    std::vector<CAccountInfoPtr> accounts;
    std::vector<CInstrumentDetailPtr> instruments;
    EXPECT_FALSE(m.getItemList(uint64_t(1), accounts, error));
    EXPECT_EQ(error, "unchanged");
    ASSERT_TRUE(m.bind(uint64_t(42949672960002ULL), Ids{30, 10, 20}, error));
    FakeAdaptor adaptor;
    m.setAdaptor(&adaptor);
    ASSERT_TRUE(m.getItemList(uint64_t(42949672960002ULL), instruments, error));
    EXPECT_EQ(adaptor.instrumentKeys, (Ids{10, 20, 30}));
    EXPECT_EQ(instruments.size(), 3u);
    EXPECT_FALSE(m.getItemList(uint64_t(1), accounts, error));  // the adaptor's answer
    EXPECT_EQ(error, "adaptor");
    adaptor.answer = true;
    EXPECT_TRUE(m.getItemList(uint64_t(1), accounts, error));
    // A text-list item has no 64-bit members: the tag's false stands.
    error = "unchanged";
    EXPECT_FALSE(m.getItemList(uint64_t(42958262894593ULL), accounts, error));
    EXPECT_EQ(error, "unchanged");
    EXPECT_FALSE(m.getItemList(uint64_t(99), instruments, error));
    EXPECT_EQ(error, "标签项[99]不存在");
    m.setAdaptor(nullptr);
    error = "unchanged";
    EXPECT_FALSE(m.getItemList(uint64_t(42949672960002ULL), instruments, error));
    EXPECT_EQ(error, "unchanged");
}

// ---------------------------------------------------------------- reading

TEST_F(TagManager, DocumentsOfTags) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    std::string error;
    Docs docs = {bson::fromjson("{first: 1}")};
    ASSERT_TRUE(m.getTags(docs, error));
    ASSERT_EQ(docs.size(), 7u);
    EXPECT_EQ(docs[0].getIntField("first"), 1);
    EXPECT_EQ(docs[1].getIntField("id"), 0);
    EXPECT_EQ(docs[6].getIntField("id"), 10002);
    bson::BSONObj doc;
    ASSERT_TRUE(m.getTag(10002, doc, error));
    EXPECT_EQ(doc.getStringField("name"), std::string("所属国家"));
    EXPECT_FALSE(m.getTag(10003, doc, error));
    EXPECT_EQ(error, "标签[10003]不存在");
    PortfolioTagPtr tag;
    error.clear();
    EXPECT_FALSE(m.getTag(10003, tag, error));
    EXPECT_EQ(error, "标签[10003]不存在");
    // A manager reads back what it wrote.
    CPortfolioTagManager copy;
    docs.erase(docs.begin());
    ASSERT_TRUE(copy.init(docs));
    Docs again;
    ASSERT_TRUE(copy.getTags(again, error));
    ASSERT_EQ(again.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        EXPECT_TRUE(again[i].binaryEqual(docs[i])) << i;
    }
}

TEST_F(TagManager, FilterChangesNothing) {
    CPortfolioTagManager m;
    std::vector<long long> signedIds = {3, 1};
    Ids ids = {3, 1};
    EXPECT_FALSE(m.filter(signedIds));
    EXPECT_FALSE(m.filter(ids));
    EXPECT_EQ(signedIds, (std::vector<long long>{3, 1}));
    EXPECT_EQ(ids, (Ids{3, 1}));
}

// ---------------------------------------------------------------- membership

TEST_F(TagManager, MembershipOverAllTags) {
    CPortfolioTagManager m;
    m.initDefaultTags();
    std::string error;
    CAccountInfoPtr a = account("8800001", 2, "sub1"), b = account("8800002", 1);
    ASSERT_TRUE(m.bind(uint64_t(2), std::vector<CAccountInfoPtr>{a}, error));
    ASSERT_TRUE(m.bind(uint64_t(4294967299ULL), std::vector<CAccountInfoPtr>{a, b}, error));
    ASSERT_TRUE(m.bind(uint64_t(42949672960003ULL), Ids{utils::hash("rb2501")}, error));
    ASSERT_TRUE(m.bind(uint64_t(42958262894593ULL), Texts{"SHFE"}, error));

    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = a;
    p->m_strExchangeID = "SH";
    p->m_strInstrumentID = "600000";
    p->m_strOpenDate = "20261217";
    p->m_strTradeID = "T1";
    m_logStart = logText().size();
    Ids items;
    ASSERT_TRUE(m.contain(p, items));
    EXPECT_EQ(items, (Ids{2, 4294967299ULL}));  // region items never listed
    EXPECT_EQ(newLog(),
              "INFO|[tagmgr] [tag|0] [item|2] contain detail [sub1-2] [SH-600000] [20261217-T1]\n"
              "INFO|[tagmgr] [tag|1] [item|4294967299] contain detail [sub1-2] [SH-600000] "
              "[20261217-T1]\n");

    CDealDetailPtr d = boost::make_shared<CDealDetail>();
    d->m_accountInfo = b;
    d->m_strExchangeID = "SHFE";
    d->m_strInstrumentID = "rb2501";
    d->m_strTradeDate = "20261216";
    d->m_strTradeID = "D9";
    m_logStart = logText().size();
    items = {77};
    ASSERT_TRUE(m.contain(d, items));
    EXPECT_EQ(items, (Ids{77, 4294967299ULL, 42949672960003ULL, 42958262894593ULL}));
    EXPECT_EQ(newLog(),
              "INFO|[tagmgr] [tag|1] [item|4294967299] contain deal [8800002-1] [SHFE-rb2501] "
              "[20261216-D9]\n"
              "INFO|[tagmgr] [tag|10000] [item|42949672960003] contain deal [8800002-1] "
              "[SHFE-rb2501] [20261216-D9]\n"
              "INFO|[tagmgr] [tag|10002] [item|42958262894593] contain deal [8800002-1] "
              "[SHFE-rb2501] [20261216-D9]\n");

    // A record under no item: false on an empty list, true on a list that held ids.
    CDealDetailPtr other = boost::make_shared<CDealDetail>();
    other->m_accountInfo = account("9", 2);
    other->m_strExchangeID = "HK";
    items.clear();
    EXPECT_FALSE(m.contain(other, items));
    items = {5};
    EXPECT_TRUE(m.contain(other, items));
    EXPECT_EQ(items, Ids{5});
    items.clear();
    EXPECT_FALSE(m.contain(CDealDetailPtr(), items));
    EXPECT_FALSE(m.contain(CPositionDetailPtr(), items));
}

// ---------------------------------------------------------------- threads

// Readers ask while a writer replaces, stores and binds; every answer is one of the
// states the writer makes and nothing is torn (run under ThreadSanitizer for races).
TEST_F(TagManager, ReadersWhileTheManagerChanges) {
    utils::logCenter()->enableLog(false);
    CPortfolioTagManager m;
    m.initDefaultTags();
    Docs docs;
    std::string error;
    ASSERT_TRUE(m.getTags(docs, error));
    CAccountInfoPtr a = account("A", 2);
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = a;
    p->m_strExchangeID = "SH";
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                std::string err, name;
                PortfolioTagPtr tag;
                if (m.getTag(uint64_t(4294967297ULL), tag, err) && tag->getId() != 1) {
                    ++bad;
                }
                if (m.getItemName(4294967297ULL, name, err) && name != "宏观策略") {
                    ++bad;
                }
                Ids items;
                m.contain(p, items);
                if (!items.empty() && items != Ids{1}) {
                    ++bad;
                }
                Docs out;
                m.getTags(out, err);
                if (out.size() > 6) {
                    ++bad;
                }
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        std::string err;
        m.init(docs);
        m.bind(0, uint64_t(1), std::vector<CAccountInfoPtr>{a}, err);
        PortfolioTagPtr tag;
        m.getTag(1, tag, err);
        m.setTag(1, tag, err);
        m.bind(uint64_t(1), std::vector<CAccountInfoPtr>{}, err);
    }
    stop = true;
    for (std::thread& t : readers) {
        t.join();
    }
    utils::logCenter()->enableLog(true);
    EXPECT_EQ(bad.load(), 0);
}

// ---------------------------------------------------------------- process-wide instance

TEST_F(TagManager, StartUpInstallsOneManager) {
    typedef utils::CManualSingletonT<CPortfolioTagManager> Instance;
    EXPECT_EQ(Instance::instance(), nullptr);
    kvi::KvTraderApiImplement::initPortfolioTagManager();
    CPortfolioTagManager* first = Instance::instance();
    ASSERT_NE(first, nullptr);
    std::vector<std::thread> starters;
    for (int i = 0; i < 3; ++i) {
        starters.emplace_back([] { kvi::KvTraderApiImplement::initPortfolioTagManager(); });
    }
    for (std::thread& t : starters) {
        t.join();
    }
    EXPECT_EQ(Instance::instance(), first);
    EXPECT_TRUE(tagIds(*first).empty());  // made empty: no default tags
}

}  // namespace
