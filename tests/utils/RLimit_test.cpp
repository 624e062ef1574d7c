#include "utils/RLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

rlimit current() {
    rlimit r{};
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &r), 0);
    return r;
}

// Puts the limits back as they were before the test (possible: the hard limit is never
// lowered by the code under test, and a raised one may always be lowered).
class RLimitTest : public ::testing::Test {
  protected:
    void SetUp() override { m_saved = current(); }
    void TearDown() override { EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &m_saved), 0); }
    rlimit m_saved{};
};

TEST_F(RLimitTest, SetsSoftLimitKeepsHardLimit) {
    const rlim_t hard = m_saved.rlim_max;
    const int wanted = hard != RLIM_INFINITY && hard < 200 ? static_cast<int>(hard) : 200;
    EXPECT_TRUE(utils::setMaxOpenFile(wanted));
    rlimit now = current();
    EXPECT_EQ(now.rlim_cur, static_cast<rlim_t>(wanted));
    EXPECT_EQ(now.rlim_max, hard);
}

TEST_F(RLimitTest, EngineRequestNeverLowersHardLimit) {
    const rlim_t hard = m_saved.rlim_max;
    const bool ok = utils::setMaxOpenFile(65535);
    rlimit now = current();
    EXPECT_GE(now.rlim_max, hard);
    if (hard == RLIM_INFINITY || hard >= 65535) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(now.rlim_cur, 65535u);
        EXPECT_EQ(now.rlim_max, hard);
    } else if (ok) {  // privileged: the hard limit was raised to the request
        EXPECT_EQ(now.rlim_cur, 65535u);
        EXPECT_EQ(now.rlim_max, 65535u);
    } else {  // soft limit taken as far as the hard limit allows
        EXPECT_EQ(now.rlim_cur, hard);
        EXPECT_EQ(now.rlim_max, hard);
    }
}

TEST_F(RLimitTest, AboveHardLimit) {
    const rlim_t hard = m_saved.rlim_max;
    if (hard == RLIM_INFINITY || hard > 1000000000) {
        GTEST_SKIP() << "hard limit too high to exceed";
    }
    const int wanted = static_cast<int>(hard) + 1000;
    const bool ok = utils::setMaxOpenFile(wanted);
    rlimit now = current();
    if (ok) {
        EXPECT_EQ(now.rlim_cur, static_cast<rlim_t>(wanted));
        EXPECT_EQ(now.rlim_max, static_cast<rlim_t>(wanted));
    } else {
        EXPECT_EQ(now.rlim_cur, hard);
        EXPECT_EQ(now.rlim_max, hard);
    }
}

// An unprivileged process may not raise its hard limit: the request above it fails and
// the soft limit ends at the hard limit, which stays. Run in a child that gives up root.
TEST_F(RLimitTest, UnprivilegedAboveHardLimit) {
    const rlim_t hard = m_saved.rlim_max;
    if (hard == RLIM_INFINITY || hard > 1000000000) {
        GTEST_SKIP() << "hard limit too high to exceed";
    }
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) {
                std::_Exit(3);
            }
            const bool ok = utils::setMaxOpenFile(static_cast<int>(hard) + 1000);
            rlimit now{};
            getrlimit(RLIMIT_NOFILE, &now);
            std::_Exit(!ok && now.rlim_cur == hard && now.rlim_max == hard ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RLimitTest, NegativeLimitChangesNothing) {
    EXPECT_FALSE(utils::setMaxOpenFile(-1));
    rlimit now = current();
    EXPECT_EQ(now.rlim_cur, m_saved.rlim_cur);
    EXPECT_EQ(now.rlim_max, m_saved.rlim_max);
}

}  // namespace
