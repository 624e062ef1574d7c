#include "kvi/KvError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct SenseCase {
    int id;
    const char* msg;
    bool success;  // isSuccess() and operator!()
    bool truth;    // __bool__()
};

class KvErrorSenses : public ::testing::TestWithParam<SenseCase> {};

TEST_P(KvErrorSenses, OnlyTheIdDecides) {
    const SenseCase& c = GetParam();
    const kvi::KvError e(c.id, c.msg);
    EXPECT_EQ(e.errorID(), c.id);
    EXPECT_STREQ(e.errorMsg(), c.msg);
    EXPECT_EQ(e.isSuccess(), c.success);
    EXPECT_EQ(!e, c.success);
    EXPECT_EQ(e.__bool__(), c.truth);
    EXPECT_NE(e.__bool__(), e.isSuccess());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KvErrorSenses,
    ::testing::Values(SenseCase{0, "", true, false}, SenseCase{0, "已完成", true, false},
                      SenseCase{-1, "init failed", false, true}, SenseCase{-1, "", false, true},
                      SenseCase{200000, "未建立连接", false, true},
                      SenseCase{200003, "", false, true}, SenseCase{2147483647, "x", false, true},
                      SenseCase{-2147483647 - 1, "", false, true}));

TEST(KvError, DefaultIsSuccessWithEmptyMessage) {
    const kvi::KvError e;
    EXPECT_EQ(e.errorID(), 0);
    ASSERT_NE(e.errorMsg(), nullptr);
    EXPECT_STREQ(e.errorMsg(), "");
    EXPECT_TRUE(e.isSuccess());
    EXPECT_TRUE(!e);
    EXPECT_FALSE(e.__bool__());
}

TEST(KvError, IdOnlyConstructorHasEmptyMessage) {
    const kvi::KvError e(-1);
    EXPECT_EQ(e.errorID(), -1);
    ASSERT_NE(e.errorMsg(), nullptr);
    EXPECT_STREQ(e.errorMsg(), "");
    EXPECT_FALSE(e.isSuccess());
    EXPECT_FALSE(!e);
    EXPECT_TRUE(e.__bool__());
}

TEST(KvError, SettersReplaceOneFieldEach) {
    kvi::KvError e(5, "five");
    e.setErrorId(0);
    EXPECT_TRUE(e.isSuccess());
    EXPECT_STREQ(e.errorMsg(), "five");
    e.setErrorMsg("");
    EXPECT_STREQ(e.errorMsg(), "");
    e.setErrorId(300000);
    EXPECT_TRUE(e.__bool__());
    EXPECT_STREQ(e.errorMsg(), "");
}

TEST(KvError, CopiesDoNotShareTheMessage) {
    const kvi::KvError original(7, "original");
    kvi::KvError copy = original;
    copy.setErrorMsg("changed");
    copy.setErrorId(8);
    EXPECT_STREQ(original.errorMsg(), "original");
    EXPECT_EQ(original.errorID(), 7);
    kvi::KvError assigned;
    assigned = original;
    EXPECT_EQ(assigned.errorID(), 7);
    EXPECT_STREQ(assigned.errorMsg(), "original");
    assigned.setErrorMsg("again");
    EXPECT_STREQ(original.errorMsg(), "original");
}

TEST(KvError, MessageKeepsBytesUpToItsLength) {
    const std::string withNul("ab\0cd", 5);
    const kvi::KvError e(1, withNul);
    // The C string view ends at the first NUL; the bytes are kept as given.
    EXPECT_EQ(std::strlen(e.errorMsg()), 2u);
    EXPECT_EQ(std::memcmp(e.errorMsg(), "ab\0cd", 6), 0);
}

}  // namespace
