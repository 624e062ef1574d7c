// Plain records of the risk-control rule module: their BSON documents byte for byte, and
// what reading does with missing keys and elements of another type.
#include <gtest/gtest.h>

#include <string>

#include "qzservice/records/rpc_RiskControlCommon_plain.h"

namespace {

using namespace qzservice;

std::string bytesOf(const bson::BSONObj& o) {
    return std::string(o.objdata(), static_cast<size_t>(o.objsize()));
}

bson::BSONObj docOf(const std::string& bytes) {
    return bson::BSONObj(bytes.data()).getOwned();
}

TEST(RiskControlCommonPlain, BasicRateDocuments) {
    struct Case {
        const char* warn;
        const char* stop;
        const char* key;
        const char* desc;
        std::string bytes;
    };
    const Case cases[] = {
        {"", "", "", "",
         std::string(
             "\x3c\x00\x00\x00\x02\x77\x61\x72\x6e\x5f\x76\x61\x6c\x75\x65\x00\x01\x00\x00\x00\x00"
             "\x02\x73\x74\x6f\x70\x5f\x76\x61\x6c\x75\x65\x00\x01\x00\x00\x00\x00\x02\x6b\x65\x79"
             "\x00"
             "\x01\x00\x00\x00\x00\x02\x64\x65\x73\x63\x00\x01\x00\x00\x00\x00\x00",
             60)},
        {"0.8", "0.9", "k", "说明",
         std::string(
             "\x49\x00\x00\x00\x02\x77\x61\x72\x6e\x5f\x76\x61\x6c\x75\x65\x00\x04\x00\x00\x00\x30"
             "\x2e\x38\x00\x02\x73\x74\x6f\x70\x5f\x76\x61\x6c\x75\x65\x00\x04\x00\x00\x00\x30\x2e"
             "\x39"
             "\x00\x02\x6b\x65\x79\x00\x02\x00\x00\x00\x6b\x00\x02\x64\x65\x73\x63\x00\x07\x00\x00"
             "\x00"
             "\xe8\xaf\xb4\xe6\x98\x8e\x00\x00",
             73)},
    };
    for (const Case& c : cases) {
        CStkBasicRate r;
        r.warn_value = c.warn;
        r.stop_value = c.stop;
        r.key = c.key;
        r.desc = c.desc;
        bson::BSONObjBuilder b;
        r.appendElements(b);
        EXPECT_EQ(c.bytes, bytesOf(b.obj())) << c.warn;

        CStkBasicRate back;
        back.warn_value = "old";
        back.bsonValueFromObj(docOf(c.bytes));
        EXPECT_EQ(c.warn, back.warn_value);
        EXPECT_EQ(c.stop, back.stop_value);
        EXPECT_EQ(c.key, back.key);
        EXPECT_EQ(c.desc, back.desc);
    }
}

TEST(RiskControlCommonPlain, BasicRateKeepsMembersOnMissingOrOtherTypes) {
    CStkBasicRate r;
    r.warn_value = "w";
    r.stop_value = "s";
    r.key = "k";
    r.desc = "d";
    r.bsonValueFromObj(bson::BSONObj());
    EXPECT_EQ("w", r.warn_value);
    EXPECT_EQ("d", r.desc);

    bson::BSONObjBuilder b;
    b.append("warn_value", "W");
    b.append("stop_value", "S");
    b.append("key", 5);
    b.append("desc", "D");
    r.bsonValueFromObj(b.obj());
    EXPECT_EQ("W", r.warn_value);
    EXPECT_EQ("S", r.stop_value);
    EXPECT_EQ("k", r.key);
    EXPECT_EQ("D", r.desc);
}

TEST(RiskControlCommonPlain, ReverseBucketDocument) {
    CGlobalReverseBucketRC r;
    EXPECT_TRUE(r.m_bReverseEnabled);
    EXPECT_TRUE(r.m_bBucketEnabled);
    EXPECT_FALSE(r.m_bIgnoreCanceldOrder);
    r.m_reverseGroups["g1"] = {"a", "b"};
    r.m_bBucketEnabled = false;
    r.m_reverseExemptCategorys["x"] = {1, 2};
    r.m_bReverseCheckWarning = true;
    r.m_bucketExemptCategorys2 = {3};
    r.m_bucketExemptCode2 = {"c"};
    const std::string golden(
        "\x7f\x01\x00\x00\x08\x6d\x5f\x62\x52\x65\x76\x65\x72\x73\x65\x45\x6e\x61\x62\x6c\x65\x64"
        "\x00\x01"
        "\x04\x6d\x5f\x72\x65\x76\x65\x72\x73\x65\x47\x72\x6f\x75\x70\x73\x00\x29\x00\x00\x00\x02"
        "\x30\x00"
        "\x03\x00\x00\x00\x67\x31\x00\x04\x31\x00\x17\x00\x00\x00\x02\x30\x00\x02\x00\x00\x00\x61"
        "\x00\x02"
        "\x31\x00\x02\x00\x00\x00\x62\x00\x00\x00\x08\x6d\x5f\x62\x42\x75\x63\x6b\x65\x74\x45\x6e"
        "\x61\x62"
        "\x6c\x65\x64\x00\x00\x04\x6d\x5f\x62\x75\x63\x6b\x65\x74\x47\x72\x6f\x75\x70\x73\x00\x05"
        "\x00\x00"
        "\x00\x00\x08\x6d\x5f\x62\x49\x67\x6e\x6f\x72\x65\x43\x61\x6e\x63\x65\x6c\x64\x4f\x72\x64"
        "\x65\x72"
        "\x00\x00\x04\x6d\x5f\x72\x65\x76\x65\x72\x73\x65\x45\x78\x65\x6d\x70\x74\x43\x61\x74\x65"
        "\x67\x6f"
        "\x72\x79\x73\x00\x24\x00\x00\x00\x02\x30\x00\x02\x00\x00\x00\x78\x00\x04\x31\x00\x13\x00"
        "\x00\x00"
        "\x10\x30\x00\x01\x00\x00\x00\x10\x31\x00\x02\x00\x00\x00\x00\x00\x04\x6d\x5f\x62\x75\x63"
        "\x6b\x65"
        "\x74\x45\x78\x65\x6d\x70\x74\x43\x61\x74\x65\x67\x6f\x72\x79\x73\x00\x05\x00\x00\x00\x00"
        "\x08\x6d"
        "\x5f\x72\x65\x76\x65\x72\x73\x65\x43\x68\x65\x63\x6b\x50\x72\x6f\x64\x75\x63\x74\x00\x00"
        "\x08\x6d"
        "\x5f\x62\x52\x65\x76\x65\x72\x73\x65\x43\x68\x65\x63\x6b\x57\x61\x72\x6e\x69\x6e\x67\x00"
        "\x01\x08"
        "\x6d\x5f\x62\x52\x65\x76\x65\x72\x73\x65\x52\x43\x41\x70\x70\x72\x6f\x76\x65\x00\x00\x04"
        "\x6d\x5f"
        "\x62\x75\x63\x6b\x65\x74\x45\x78\x65\x6d\x70\x74\x43\x61\x74\x65\x67\x6f\x72\x79\x73\x32"
        "\x00\x0c"
        "\x00\x00\x00\x10\x30\x00\x03\x00\x00\x00\x00\x04\x6d\x5f\x62\x75\x63\x6b\x65\x74\x45\x78"
        "\x65\x6d"
        "\x70\x74\x43\x6f\x64\x65\x32\x00\x0e\x00\x00\x00\x02\x30\x00\x02\x00\x00\x00\x63\x00\x00"
        "\x00",
        383);
    bson::BSONObjBuilder b;
    r.appendElements(b);
    EXPECT_EQ(golden, bytesOf(b.obj()));

    CGlobalReverseBucketRC back;
    back.bsonValueFromObj(docOf(golden));
    EXPECT_TRUE(back.m_bReverseEnabled);
    EXPECT_FALSE(back.m_bBucketEnabled);
    EXPECT_EQ(r.m_reverseGroups, back.m_reverseGroups);
    EXPECT_TRUE(back.m_bucketGroups.empty());
    EXPECT_EQ(r.m_reverseExemptCategorys, back.m_reverseExemptCategorys);
    EXPECT_TRUE(back.m_bReverseCheckWarning);
    EXPECT_EQ(r.m_bucketExemptCategorys2, back.m_bucketExemptCategorys2);
    EXPECT_EQ(r.m_bucketExemptCode2, back.m_bucketExemptCode2);
}

TEST(RiskControlCommonPlain, ReverseBucketSwitchesReadOnlyBooleans) {
    CGlobalReverseBucketRC r;
    bson::BSONObjBuilder b;
    b.append("m_bReverseEnabled", 1);
    b.appendBool("m_bIgnoreCanceldOrder", true);
    r.bsonValueFromObj(b.obj());
    EXPECT_FALSE(r.m_bReverseEnabled);  // an int32 1 is no boolean
    EXPECT_TRUE(r.m_bBucketEnabled);    // missing: unchanged
    EXPECT_TRUE(r.m_bIgnoreCanceldOrder);
}

}  // namespace
