#include "kvi/api/tags/PortfolioTag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/commonFunc.h"

namespace {

using qzservice::AccountListTag;
using qzservice::CAccountInfo;
using qzservice::CAccountInfoPtr;
using qzservice::CDealDetail;
using qzservice::CDealDetailPtr;
using qzservice::CPositionDetail;
using qzservice::CPositionDetailPtr;
using qzservice::HashListTag;
using qzservice::PortfolioTag;
using qzservice::RegionTag;
using qzservice::StringListTag;
typedef std::vector<uint64_t> Ids;
typedef std::vector<std::string> Texts;

// A typed one-line form of a document: i int32, L int64, d double, "..." string,
// [...] array, {...} document.
std::string render(const bson::BSONObj& obj, bool isArray = false) {
    std::string out = isArray ? "[" : "{";
    bool first = true;
    for (bson::BSONObjIterator it(obj); it.more();) {
        bson::BSONElement e = it.next();
        if (!first) {
            out += ",";
        }
        first = false;
        if (!isArray) {
            out += std::string(e.fieldName()) + ":";
        }
        switch (e.type()) {
            case bson::NumberInt:
                out += "i" + std::to_string(e._numberInt());
                break;
            case bson::NumberLong:
                out += "L" + std::to_string(e._numberLong());
                break;
            case bson::NumberDouble:
                out += "d" + std::to_string(e._numberDouble());
                break;
            case bson::String:
                out += "\"" + e.str() + "\"";
                break;
            case bson::Array:
                out += render(e.embeddedObject(), true);
                break;
            case bson::Object:
                out += render(e.embeddedObject(), false);
                break;
            default:
                out += "?";
        }
    }
    return out + (isArray ? "]" : "}");
}

std::string hex(const bson::BSONObj& obj) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(obj.objdata());
    for (int i = 0; i < obj.objsize(); ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

CAccountInfoPtr account(const std::string& id, int brokerType = 2) {
    CAccountInfoPtr a = boost::make_shared<CAccountInfo>();
    a->m_strAccountID = id;
    a->m_nBrokerType = brokerType;
    return a;
}

uint64_t keyOf(const CAccountInfoPtr& a) {
    return static_cast<uint64_t>(a->getHashKey(0, false));
}

CDealDetailPtr deal(const CAccountInfoPtr& a, const std::string& exchange,
                    const std::string& instrument) {
    CDealDetailPtr d = boost::make_shared<CDealDetail>();
    d->m_accountInfo = a;
    d->m_strExchangeID = exchange;
    d->m_strInstrumentID = instrument;
    return d;
}

CPositionDetailPtr position(const CAccountInfoPtr& a, const std::string& exchange,
                            const std::string& instrument) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = a;
    p->m_strExchangeID = exchange;
    p->m_strInstrumentID = instrument;
    return p;
}

const uint64_t kTwo32 = 4294967296ULL;

// ---------------------------------------------------------------- item ids

TEST(PortfolioTagItems, NumberedFromOneInOrderOfAdding) {
    struct Row {
        int tagId;
        int items;  // items added before
        uint64_t expected;
    } rows[] = {
        {1, 0, 4294967297ULL},
        {1, 1, 4294967298ULL},
        {10002, 0, 42958262894593ULL},
        {10001, 1, 42953967927298ULL},
        {0, 3, 4ULL},
        {-1, 0, 0xFFFFFFFF00000001ULL},
        {2147483647, 0, 0x7FFFFFFF00000001ULL},
    };
    for (const Row& r : rows) {
        AccountListTag tag(0, r.tagId, "t");
        uint64_t id = 0;
        for (int i = 0; i < r.items; ++i) {
            tag.addItem("x" + std::to_string(i), id);
        }
        EXPECT_TRUE(tag.addItem("new", id));
        EXPECT_EQ(id, r.expected) << r.tagId << "/" << r.items;
    }
}

TEST(PortfolioTagItems, LookupsByNameAndId) {
    AccountListTag tag(0, 1, "策略");
    uint64_t first = 0, second = 0, third = 0, id = 0;
    tag.addItem("宏观策略", first);
    tag.addItem("其他", second);
    tag.addItem("其他", third);
    EXPECT_EQ(first, 4294967297ULL);
    EXPECT_EQ(third, 4294967299ULL);
    ASSERT_TRUE(tag.getItemId("其他", id));
    EXPECT_EQ(id, third);  // the later of two equal names
    std::string name = "unchanged";
    EXPECT_TRUE(tag.getItemName(second, name));
    EXPECT_EQ(name, "其他");
    id = 77;
    name = "unchanged";
    EXPECT_FALSE(tag.getItemId("none", id));
    EXPECT_FALSE(tag.getItemName(4294967300ULL, name));
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(tag.getItems().size(), 3u);
}

TEST(PortfolioTagItems, RenameMovesTheNameIndex) {
    StringListTag tag(2, 3, "n");
    uint64_t a = 0, b = 0, id = 0;
    tag.addItem("甲", a);
    tag.addItem("乙", b);
    EXPECT_TRUE(tag.updateItem(a, std::string("丙")));
    EXPECT_FALSE(tag.getItemId("甲", id));
    ASSERT_TRUE(tag.getItemId("丙", id));
    EXPECT_EQ(id, a);
    std::string name;
    ASSERT_TRUE(tag.getItemName(a, name));
    EXPECT_EQ(name, "丙");
    EXPECT_FALSE(tag.updateItem(3 * kTwo32 + 9, std::string("x")));
    tag.update("新名");
    EXPECT_EQ(tag.getName(), "新名");
    EXPECT_EQ(tag.toString(), "[name|新名] items [2]");
}

TEST(PortfolioTagItems, NumberAfterGapsNeverOverwritesAnItem) {
    // Items 1 and 3 from a document: the count plus one (3) is taken, so 4 follows.
    AccountListTag gap;
    ASSERT_TRUE(gap.fromBson(bson::fromjson(
        "{type: 0, id: 5, items: [NumberLong(21474836481), 'a', NumberLong(21474836483), 'c']}")));
    uint64_t id = 0;
    ASSERT_TRUE(gap.addItem("d", id));
    EXPECT_EQ(id, 5 * kTwo32 + 4);
    std::string name;
    ASSERT_TRUE(gap.getItemName(5 * kTwo32 + 3, name));
    EXPECT_EQ(name, "c");
    // Items 1 and 5: the count plus one is free and is used.
    AccountListTag free;
    ASSERT_TRUE(free.fromBson(bson::fromjson(
        "{type: 0, id: 5, items: [NumberLong(21474836481), 'a', NumberLong(21474836485), 'e']}")));
    ASSERT_TRUE(free.addItem("c", id));
    EXPECT_EQ(id, 5 * kTwo32 + 3);
}

TEST(PortfolioTagItems, ContainIdTestsOnlyTheHighHalf) {
    AccountListTag two(0, 2, "t");
    EXPECT_TRUE(two.contain(uint64_t(2 * kTwo32 + 9)));  // no such item, still this tag's
    EXPECT_TRUE(two.contain(uint64_t(2 * kTwo32)));
    EXPECT_FALSE(two.contain(uint64_t(3 * kTwo32 + 1)));
    EXPECT_FALSE(two.contain(uint64_t(9)));
    AccountListTag negative(0, -1, "t");
    EXPECT_FALSE(negative.contain(uint64_t(0xFFFFFFFF00000001ULL)));
    EXPECT_FALSE(negative.contain(uint64_t(0xFFFFFFFFFFFFFFFFULL)));
}

// ---------------------------------------------------------------- documents

TEST(PortfolioTagDocument, StringListGoldenBytes) {
    StringListTag tag(2, 10002, "所属国家");
    uint64_t id = 0;
    tag.addItem("中国", id);
    EXPECT_EQ(hex(tag.toBson()),
              "67000000107479706500020000001069640012270000026e616d65000d000000"
              "e68980e5b19ee59bbde5aeb600046974656d73001e0000001230000100000012"
              "27000002310007000000e4b8ade59bbd0000046974656d5f325f76616c756573"
              "00050000000000");
}

TEST(PortfolioTagDocument, FourKindsWriteTheirElements) {
    CAccountInfoPtr a = account("A");
    AccountListTag accounts(0, 1, "策略");
    uint64_t id = 0;
    accounts.addItem("宏观策略", id);
    accounts.addItem("空", id);
    std::string error;
    ASSERT_TRUE(
        accounts.updateItem(uint64_t(4294967297ULL), std::vector<CAccountInfoPtr>{a}, error));
    EXPECT_EQ(render(accounts.toBson()),
              "{type:i0,id:i1,name:\"策略\",items:[L4294967297,\"宏观策略\",L4294967298,\"空\"],"
              "item_2_accounts:[L4294967297,[L" +
                  std::to_string(static_cast<long long>(keyOf(a))) + "]]}");

    HashListTag hashes(1, 10000, "资产类别");
    hashes.addItem("股票类", id);
    ASSERT_TRUE(hashes.updateItem(id, Ids{0x8000000000000000ULL, 7, 5, 7}, error));
    EXPECT_EQ(render(hashes.toBson()),
              "{type:i1,id:i10000,name:\"资产类别\",items:[L42949672960001,\"股票类\"],"
              "item_2_values:[L42949672960001,[L5,L7,L-9223372036854775808]]}");

    StringListTag texts(2, 10002, "所属国家");
    texts.addItem("中国", id);
    ASSERT_TRUE(texts.updateItem(id, Texts{"中国", "cn", "CN"}, error));
    EXPECT_EQ(render(texts.toBson()),
              "{type:i2,id:i10002,name:\"所属国家\",items:[L42958262894593,\"中国\"],"
              "item_2_values:[L42958262894593,[\"CN\",\"cn\",\"中国\"]]}");

    RegionTag region(3, 10001, "所属地域");
    EXPECT_EQ(render(region.toBson()),
              "{type:i3,id:i10001,name:\"所属地域\",items:[L42953967927297,\"境内资产\","
              "L42953967927298,\"境外资产\"],china:L42953967927297,abroad:L42953967927298}");
}

TEST(PortfolioTagDocument, EmptyTagsWriteEmptyArrays) {
    EXPECT_EQ(render(AccountListTag(0, 4, "").toBson()),
              "{type:i0,id:i4,name:\"\",items:[],item_2_accounts:[]}");
    EXPECT_EQ(render(HashListTag(1, 4, "h").toBson()),
              "{type:i1,id:i4,name:\"h\",items:[],item_2_values:[]}");
    EXPECT_EQ(render(RegionTag().toBson()),
              "{type:i0,id:i0,name:\"\",items:[],china:L0,abroad:L0}");
    EXPECT_EQ(render(PortfolioTag(0, 1, "base").toBson()), "{}");
}

TEST(PortfolioTagDocument, ItemWithoutMembersIsListedOnceAsked) {
    HashListTag tag(1, 6, "h");
    uint64_t id = 0;
    tag.addItem("a", id);
    Ids keys{99};
    std::string error = "unchanged";
    EXPECT_TRUE(tag.getItemList(id, keys, error));
    EXPECT_EQ(keys, Ids{99});  // appended to, nothing to append
    EXPECT_EQ(error, "unchanged");
    EXPECT_EQ(render(tag.toBson()),
              "{type:i1,id:i6,name:\"h\",items:[L25769803777,\"a\"],"
              "item_2_values:[L25769803777,[]]}");
}

// Golden documents as the server sends them read back to the same document.
TEST(PortfolioTagDocument, ReadAndWriteBack) {
    struct Row {
        const char* what;
        qzservice::PortfolioTagPtr tag;
        const char* in;
        const char* out;
    } rows[] = {
        {"account list", boost::make_shared<AccountListTag>(),
         "{type: 0, id: 1, name: '策略', items: [NumberLong(4294967297), '宏观策略', "
         "NumberLong(4294967298), '增强人民币'], item_2_accounts: [NumberLong(4294967298), "
         "[NumberLong(-5), NumberLong(12)], NumberLong(4294967297), []]}",
         "{type:i0,id:i1,name:\"策略\",items:[L4294967297,\"宏观策略\",L4294967298,"
         "\"增强人民币\"],item_2_accounts:[L4294967297,[],L4294967298,[L12,L-5]]}"},
        {"hash list", boost::make_shared<HashListTag>(),
         "{type: 1, id: 10000, name: '资产类别', items: [NumberLong(42949672960001), '股票类'], "
         "item_2_values: [NumberLong(42949672960001), [NumberLong(3), NumberLong(2)]]}",
         "{type:i1,id:i10000,name:\"资产类别\",items:[L42949672960001,\"股票类\"],"
         "item_2_values:[L42949672960001,[L2,L3]]}"},
        {"string list", boost::make_shared<StringListTag>(),
         "{type: 2, id: 10002, name: '所属国家', items: [NumberLong(42958262894593), '中国'], "
         "item_2_values: [NumberLong(42958262894593), ['中国', 'CN']]}",
         "{type:i2,id:i10002,name:\"所属国家\",items:[L42958262894593,\"中国\"],"
         "item_2_values:[L42958262894593,[\"CN\",\"中国\"]]}"},
        {"region", boost::make_shared<RegionTag>(),
         "{type: 3, id: 10001, name: '所属地域', items: [NumberLong(42953967927297), '境内资产', "
         "NumberLong(42953967927298), '境外资产'], china: NumberLong(42953967927297), "
         "abroad: NumberLong(42953967927298)}",
         "{type:i3,id:i10001,name:\"所属地域\",items:[L42953967927297,\"境内资产\","
         "L42953967927298,\"境外资产\"],china:L42953967927297,abroad:L42953967927298}"},
    };
    for (Row& r : rows) {
        ASSERT_TRUE(r.tag->fromBson(bson::fromjson(r.in))) << r.what;
        EXPECT_EQ(render(r.tag->toBson()), r.out) << r.what;
    }
}

TEST(PortfolioTagDocument, HeadFieldsReadLeniently) {
    struct Row {
        const char* doc;
        int type;
        int id;
        const char* name;
    } rows[] = {
        {"{type: 'x'}", 0, 44, "old"},
        {"{id: 7.9}", 1, 7, "old"},
        {"{id: -7.9}", 1, -7, "old"},
        {"{id: NumberLong(4294967301)}", 1, 5, "old"},  // low 32 bits
        {"{id: NumberLong(-1)}", 1, -1, "old"},
        {"{id: true}", 1, 0, "old"},
        {"{id: 1e30}", 1, 0, "old"},
        {"{name: 5}", 1, 44, "old"},
        {"{name: '新'}", 1, 44, "新"},
        {"{type: 2.5, id: 9, name: ''}", 2, 9, ""},
        {"{}", 1, 44, "old"},
    };
    for (const Row& r : rows) {
        HashListTag tag(1, 44, "old");
        ASSERT_TRUE(tag.fromBson(bson::fromjson(r.doc))) << r.doc;
        EXPECT_EQ(tag.getTypeCode(), r.type) << r.doc;
        EXPECT_EQ(tag.getId(), r.id) << r.doc;
        EXPECT_EQ(tag.getName(), r.name) << r.doc;
    }
}

TEST(PortfolioTagDocument, StaticReadersOfIdAndType) {
    struct Row {
        const char* doc;
        int id;
        int type;
    } rows[] = {
        {"{}", -1, 0},
        {"{id: 3, type: 2}", 3, 2},
        {"{id: NumberLong(8589934595), type: NumberLong(4294967297)}", 3, 1},
        {"{id: 7.9, type: 3.99}", 7, 3},
        {"{id: 'x', type: 'y'}", 0, 0},
        {"{id: null}", 0, 0},
    };
    for (const Row& r : rows) {
        bson::BSONObj doc = bson::fromjson(r.doc);
        EXPECT_EQ(PortfolioTag::getTagID(doc), r.id) << r.doc;
        EXPECT_EQ(PortfolioTag::getType(doc), r.type) << r.doc;
    }
}

TEST(PortfolioTagDocument, ItemPairsReadLeniently) {
    AccountListTag tag(0, 1, "t");
    ASSERT_TRUE(tag.fromBson(bson::fromjson(
        "{items: [NumberLong(4294967297), 'a', NumberLong(4294967297), 'dup', -1, 'minus', 2.0, "
        "'two', 'str', 'zero', 3, 4, NumberLong(9)]}")));
    PortfolioTag::ItemMap expected = {
        {0, "zero"}, {2, "two"}, {3, ""}, {4294967297ULL, "a"}, {0xFFFFFFFFFFFFFFFFULL, "minus"}};
    EXPECT_EQ(tag.getItems(), expected);
    uint64_t id = 0;
    ASSERT_TRUE(tag.getItemId("minus", id));
    EXPECT_EQ(id, 0xFFFFFFFFFFFFFFFFULL);
    // "items" that is not an array leaves the items as they are.
    ASSERT_TRUE(tag.fromBson(bson::fromjson("{items: 'none'}")));
    EXPECT_EQ(tag.getItems(), expected);
}

TEST(PortfolioTagDocument, ReadingMerges) {
    StringListTag tag(2, 8, "n");
    uint64_t id = 0;
    tag.addItem("甲", id);
    std::string error;
    ASSERT_TRUE(tag.updateItem(id, Texts{"SH"}, error));
    // The held item keeps its name and members; the new pair is added.
    ASSERT_TRUE(tag.fromBson(bson::fromjson(
        "{items: [NumberLong(34359738369), 'other', NumberLong(34359738370), '乙'], "
        "item_2_values: [NumberLong(34359738369), ['SZ'], NumberLong(34359738370), ['HK', 7]]}")));
    EXPECT_EQ(render(tag.toBson()),
              "{type:i2,id:i8,name:\"n\",items:[L34359738369,\"甲\",L34359738370,\"乙\"],"
              "item_2_values:[L34359738369,[\"SH\"],L34359738370,[\"\",\"HK\"]]}");
    uint64_t found = 0;
    EXPECT_TRUE(tag.contain(std::string("HK"), found));
    EXPECT_EQ(found, 34359738370ULL);
    EXPECT_TRUE(tag.contain(std::string("SH"), found));
    EXPECT_EQ(found, 34359738369ULL);
    EXPECT_FALSE(tag.contain(std::string("SZ"), found));
}

TEST(PortfolioTagDocument, RegionKeepsItsItemNamesAndTakesTheIds) {
    RegionTag tag(3, 10001, "所属地域");
    ASSERT_TRUE(tag.fromBson(bson::fromjson(
        "{items: [NumberLong(42953967927297), 'x', NumberLong(42953967927298), 'y'], "
        "china: NumberLong(42953967927298), abroad: 5}")));
    std::string name;
    ASSERT_TRUE(tag.getItemName(42953967927297ULL, name));
    EXPECT_EQ(name, "境内资产");
    ASSERT_TRUE(tag.getItemName(42953967927298ULL, name));
    EXPECT_EQ(name, "境外资产");
    EXPECT_EQ(tag.getChinaItemId(), 42953967927298ULL);
    EXPECT_EQ(tag.getAbroadItemId(), 5u);
    ASSERT_TRUE(tag.fromBson(bson::fromjson("{name: 'r'}")));  // absent ids kept
    EXPECT_EQ(tag.getChinaItemId(), 42953967927298ULL);
    EXPECT_EQ(tag.getAbroadItemId(), 5u);
}

TEST(PortfolioTagDocument, MalformedBytesAreRefusedAndChangeNothing) {
    // A well-sized document whose string claims 1000 bytes.
    alignas(8) static const char bytes[] = {0x15, 0,   0,   0,  // total size 21
                                            0x02, 'n', 'a', 'm', 'e', 0, (char)0xE8,
                                            0x03, 0,   0,  // "name": string of 1000
                                            'a',  'b', 'c', 'd', 0,   0, 0};
    bson::BSONObj bad(bytes);
    std::vector<qzservice::PortfolioTagPtr> tags = {
        boost::make_shared<AccountListTag>(0, 1, "a"), boost::make_shared<HashListTag>(1, 2, "h"),
        boost::make_shared<StringListTag>(2, 3, "s"), boost::make_shared<RegionTag>(3, 4, "r")};
    for (const auto& tag : tags) {
        uint64_t id = 0;
        tag->addItem("item", id);
        std::string before = render(tag->toBson());
        EXPECT_FALSE(tag->fromBson(bad)) << before;
        EXPECT_EQ(render(tag->toBson()), before);
    }
    EXPECT_EQ(PortfolioTag::getTagID(bad), -1);
    EXPECT_EQ(PortfolioTag::getType(bad), 0);
    EXPECT_FALSE(PortfolioTag(0, 1, "base").fromBson(bson::fromjson("{type: 0}")));
}

// ---------------------------------------------------------------- binding

TEST(PortfolioTagBinding, RebindingReplacesMembers) {
    CAccountInfoPtr a = account("A"), b = account("B");
    AccountListTag tag(0, 1, "t");
    uint64_t item1 = 0, id = 0;
    tag.addItem("one", item1);
    std::string error;
    ASSERT_TRUE(tag.updateItem(item1, std::vector<CAccountInfoPtr>{a, b, nullptr, a}, error));
    ASSERT_TRUE(tag.updateItem(std::string("one"), std::vector<CAccountInfoPtr>{b}, error));
    EXPECT_FALSE(tag.contain(a, id));
    ASSERT_TRUE(tag.contain(b, id));
    EXPECT_EQ(id, item1);
    Ids keys;
    ASSERT_TRUE(tag.getItemList(item1, keys, error));
    EXPECT_EQ(keys, Ids{keyOf(b)});
    ASSERT_TRUE(tag.updateItem(item1, std::vector<CAccountInfoPtr>{}, error));
    EXPECT_FALSE(tag.contain(b, id));
    keys.clear();
    ASSERT_TRUE(tag.getItemList(item1, keys, error));
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(error.empty());
}

TEST(PortfolioTagBinding, OneMemberInSeveralItems) {
    HashListTag tag(1, 1, "t");
    uint64_t id = 0;
    for (const char* name : {"one", "two", "three"}) {
        tag.addItem(name, id);
    }
    std::string error;
    uint64_t first = 0;
    const uint64_t key = utils::hash("SH600000");
    ASSERT_TRUE(tag.updateItem(uint64_t(kTwo32 + 3), Ids{key}, error));
    ASSERT_TRUE(tag.updateItem(uint64_t(kTwo32 + 1), Ids{key}, error));
    ASSERT_TRUE(tag.contain(std::string("SH"), std::string("600000"), first));
    EXPECT_EQ(first, kTwo32 + 1);
    Ids list{5};
    ASSERT_TRUE(tag.contain(std::string("SH"), std::string("600000"), list));
    EXPECT_EQ(list, (Ids{5, kTwo32 + 1, kTwo32 + 3}));
}

TEST(PortfolioTagBinding, MissingItemsWriteTheirError) {
    struct Row {
        const char* what;
        qzservice::PortfolioTagPtr tag;
    } rows[] = {
        {"account", boost::make_shared<AccountListTag>(0, 7, "t")},
        {"hash", boost::make_shared<HashListTag>(1, 7, "t")},
        {"string", boost::make_shared<StringListTag>(2, 7, "t")},
    };
    const uint64_t absent = 7 * kTwo32 + 5;
    for (Row& r : rows) {
        std::string byId, byName, listed;
        bool bound = r.tag->updateItem(absent, std::vector<CAccountInfoPtr>{}, byId) ||
                     r.tag->updateItem(absent, Ids{}, byId) ||
                     r.tag->updateItem(absent, Texts{}, byId);
        EXPECT_FALSE(bound) << r.what;
        EXPECT_EQ(byId, "标签项[7-5]不存在") << r.what;
        bound = r.tag->updateItem(std::string("无"), std::vector<CAccountInfoPtr>{}, byName) ||
                r.tag->updateItem(std::string("无"), Ids{}, byName) ||
                r.tag->updateItem(std::string("无"), Texts{}, byName);
        EXPECT_FALSE(bound) << r.what;
        EXPECT_EQ(byName, "标签项[7-0]不存在") << r.what;
        Ids keys;
        Texts texts;
        EXPECT_FALSE(r.tag->getItemList(absent, keys, listed) ||
                     r.tag->getItemList(absent, texts, listed));
        EXPECT_EQ(listed, "标签项[7-5]不存在") << r.what;
    }
}

TEST(PortfolioTagBinding, KindsRefuseOtherMemberSortsSilently) {
    AccountListTag accounts(0, 1, "a");
    HashListTag hashes(1, 1, "h");
    StringListTag texts(2, 1, "s");
    RegionTag region(3, 1, "r");
    uint64_t id = 0;
    accounts.addItem("i", id);
    hashes.addItem("i", id);
    texts.addItem("i", id);
    std::string error = "unchanged";
    Texts textList;
    Ids keyList;
    EXPECT_FALSE(accounts.updateItem(id, Ids{1}, error));
    EXPECT_FALSE(accounts.updateItem(id, Texts{"x"}, error));
    EXPECT_FALSE(accounts.getItemList(id, textList, error));
    EXPECT_FALSE(hashes.updateItem(id, std::vector<CAccountInfoPtr>{account("A")}, error));
    EXPECT_FALSE(hashes.getItemList(id, textList, error));
    EXPECT_FALSE(texts.updateItem(id, Ids{1}, error));
    EXPECT_FALSE(texts.getItemList(id, keyList, error));
    EXPECT_FALSE(region.updateItem(id, Ids{1}, error));
    EXPECT_FALSE(region.getItemList(id, keyList, error));
    EXPECT_EQ(error, "unchanged");
}

// ---------------------------------------------------------------- membership

TEST(PortfolioTagMembership, RecordsFallUnderTheirItems) {
    CAccountInfoPtr a = account("A"), b = account("B", 1), c = account("C");
    AccountListTag accounts(0, 0, "accounts");
    HashListTag hashes(1, 10000, "instruments");
    StringListTag texts(2, 10002, "exchanges");
    uint64_t id = 0;
    for (int i = 0; i < 3; ++i) {
        accounts.addItem("i" + std::to_string(i), id);
        hashes.addItem("i" + std::to_string(i), id);
        texts.addItem("i" + std::to_string(i), id);
    }
    std::string error;
    ASSERT_TRUE(accounts.updateItem(uint64_t(1), std::vector<CAccountInfoPtr>{a}, error));
    ASSERT_TRUE(accounts.updateItem(uint64_t(3), std::vector<CAccountInfoPtr>{a, b}, error));
    // Stock markets key on market + code, futures markets on the code alone.
    ASSERT_TRUE(hashes.updateItem(uint64_t(42949672960002ULL),
                                  Ids{utils::hash("SH600000"), utils::hash("rb2501")}, error));
    ASSERT_TRUE(texts.updateItem(uint64_t(42958262894593ULL), Texts{"SZ", "HK"}, error));
    ASSERT_TRUE(texts.updateItem(uint64_t(42958262894595ULL), Texts{"HK"}, error));

    struct Row {
        const char* what;
        CAccountInfoPtr account;
        const char* exchange;
        const char* instrument;
        Ids accountItems, hashItems, textItems;
    } rows[] = {
        {"A SH stock", a, "SH", "600000", {1, 3}, {42949672960002ULL}, {}},
        {"B SHFE future", b, "SHFE", "rb2501", {3}, {42949672960002ULL}, {}},
        {"C SZ", c, "SZ", "000001", {}, {}, {42958262894593ULL}},
        {"A HK", a, "HK", "00700", {1, 3}, {}, {42958262894593ULL, 42958262894595ULL}},
        {"C SZ same code", c, "SZ", "600000", {}, {}, {42958262894593ULL}},
        {"no account", nullptr, "HK", "600000", {}, {}, {}},
    };
    for (const Row& r : rows) {
        CDealDetailPtr d = deal(r.account, r.exchange, r.instrument);
        CPositionDetailPtr p = position(r.account, r.exchange, r.instrument);
        const qzservice::PortfolioTag* tags[] = {&accounts, &hashes, &texts};
        const Ids* expected[] = {&r.accountItems, &r.hashItems, &r.textItems};
        for (int k = 0; k < 3; ++k) {
            Ids fromDeal, fromPosition;
            EXPECT_EQ(tags[k]->contain(d, fromDeal), !expected[k]->empty()) << r.what << k;
            EXPECT_EQ(tags[k]->contain(p, fromPosition), !expected[k]->empty()) << r.what << k;
            EXPECT_EQ(fromDeal, *expected[k]) << r.what << k;
            EXPECT_EQ(fromPosition, *expected[k]) << r.what << k;
            uint64_t single = 123;
            EXPECT_EQ(tags[k]->contain(d, single), !expected[k]->empty()) << r.what << k;
            EXPECT_EQ(single, expected[k]->empty() ? 123 : expected[k]->front()) << r.what << k;
            single = 123;
            EXPECT_EQ(tags[k]->contain(p, single), !expected[k]->empty()) << r.what << k;
            EXPECT_EQ(single, expected[k]->empty() ? 123 : expected[k]->front()) << r.what << k;
        }
    }
    Ids none;
    uint64_t single = 0;
    EXPECT_FALSE(accounts.contain(CDealDetailPtr(), none));
    EXPECT_FALSE(hashes.contain(CPositionDetailPtr(), single));
    EXPECT_FALSE(texts.contain(CDealDetailPtr(), single));
    EXPECT_TRUE(none.empty());
}

TEST(PortfolioTagMembership, RegionByExchange) {
    RegionTag tag(3, 10001, "所属地域");
    const uint64_t china = 42953967927297ULL, abroad = 42953967927298ULL;
    struct Row {
        const char* exchange;
        uint64_t item;
    } rows[] = {
        {"SH", china},     {"SZ", china},   {"BJ", china},    {"NEEQ", china},  {"SHO", china},
        {"SZO", china},    {"SHGE", china}, {"CFFEX", china}, {"SHFE", china},  {"DCE", china},
        {"CZCE", china},   {"GFEX", china}, {"INE", china},   {"HGT", china},   {"SGT", china},
        {"HK", abroad},    {"", abroad},    {"sh", abroad},   {"NYSE", abroad}, {"SH ", abroad},
        {"COMEX", abroad},
    };
    for (const Row& r : rows) {
        uint64_t id = 0;
        EXPECT_TRUE(tag.contain(deal(account("A"), r.exchange, "x"), id)) << r.exchange;
        EXPECT_EQ(id, r.item) << r.exchange;
        id = 0;
        EXPECT_TRUE(tag.contain(position(nullptr, r.exchange, "x"), id)) << r.exchange;
        EXPECT_EQ(id, r.item) << r.exchange;
    }
    Ids list;
    EXPECT_FALSE(tag.contain(deal(account("A"), "SH", "x"), list));
    EXPECT_FALSE(tag.contain(position(account("A"), "HK", "x"), list));
    EXPECT_TRUE(list.empty());
    uint64_t id = 9;
    EXPECT_FALSE(tag.contain(CDealDetailPtr(), id));
    EXPECT_EQ(id, 9u);
}

TEST(PortfolioTagMembership, ToStringCountsItems) {
    AccountListTag tag(0, 1, "策略");
    uint64_t id = 0;
    for (int i = 0; i < 7; ++i) {
        tag.addItem(std::to_string(i), id);
    }
    EXPECT_EQ(tag.toString(), "[name|策略] items [7]");
    EXPECT_EQ(RegionTag(3, 5, "").toString(), "[name|] items [2]");
}

}  // namespace
