#include "utils/sysutils.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool printable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

bool upperHex(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool decimal(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "{XXXXXXXX-XXXX-4XXX-[89AB]XXX-XXXXXXXXXXXX}"
bool guidForm(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    const std::string body = text.substr(1, 36);
    const size_t dashes[] = {8, 13, 18, 23};
    size_t start = 0;
    for (size_t d : dashes) {
        if (body[d] != '-' || !upperHex(body.substr(start, d - start))) {
            return false;
        }
        start = d + 1;
    }
    return upperHex(body.substr(start)) && body[14] == '4' &&
           std::string("89AB").find(body[19]) != std::string::npos;
}

bool dottedIPv4(const std::string& text) {
    struct in_addr addr;
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// Runs `fn` in a child process and returns what it wrote to the pipe.
template <class Fn>
std::string inChild(Fn fn) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::string();
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text = fn();
        ssize_t written = write(fds[1], text.data(), text.size());
        (void)written;
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// The children must compute their GUID themselves rather than inherit one
// this process already holds, so every call here goes through guid().
std::atomic<bool> g_guidTaken{false};

std::string guid() {
    g_guidTaken = true;
    return utils::getGuid();
}

TEST(SysUtilsGuid, OnePerProcessInBracedUpperCaseForm) {
    if (!g_guidTaken) {
        const std::string first = inChild([] { return utils::getGuid(); });
        const std::string second = inChild([] { return utils::getGuid(); });
        EXPECT_TRUE(guidForm(first)) << first;
        EXPECT_TRUE(guidForm(second)) << second;
        EXPECT_NE(first, second);
    }

    const std::string mine = guid();
    EXPECT_EQ(38u, mine.size());
    EXPECT_TRUE(guidForm(mine)) << mine;
    EXPECT_EQ(mine, guid());
}

TEST(SysUtilsFilters, FilterInvalidString) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\tb\xC3\xA9"
         "c",
         "abc"},
        {"", ""},
        {"plain text ~", "plain text ~"},
        {std::string("a\0b", 3), "ab"},
        {"\x7f\x80\xff\x1f", ""},
        {" ~", " ~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, utils::filterInvalidString(c.in)) << c.in;
    }
}

TEST(SysUtilsFilters, IsInvalidString) {
    struct Case {
        std::string in;
        bool invalid;
    };
    const Case cases[] = {
        {"", false},
        {"letters and blanks ~~", false},
        {" ", false},
        {"~", false},
        {"a\x7f", true},
        {"\x80", true},
        {"abc\xff", true},
        {"tab\there", true},
        {std::string("\0", 1), true},
        {"\x1f", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.invalid, utils::isInvalidString(c.in)) << c.in;
    }
}

TEST(SysUtilsFilters, FilterEnter) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"name\r\n", "name"}, {"\nabc", ""}, {"abc", "abc"},
        {"a\rb\nc", "a"},     {"", ""},      {"two\n\nlines", "two"},
    };
    for (const Case& c : cases) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%s", c.in);
        utils::filter_enter(buf);
        EXPECT_STREQ(c.out, buf);
    }
    utils::filter_enter(nullptr);
}

TEST(SysUtilsProcess, PidIsTheProcessId) {
    EXPECT_EQ(static_cast<int>(getpid()), utils::getPid());
    EXPECT_EQ(utils::getPid(), utils::getPid());
}

TEST(SysUtilsProcess, ThreadNameIsTheHandleInHex) {
    char expected[64];
    snprintf(expected, sizeof(expected), "%#lx", static_cast<unsigned long>(pthread_self()));
    EXPECT_EQ(expected, utils::getThreadName());
    EXPECT_EQ(0u, utils::getThreadName().find("0x"));

    std::string other;
    std::thread t([&other] { other = utils::getThreadName(); });
    t.join();
    EXPECT_EQ(0u, other.find("0x"));
    EXPECT_NE(utils::getThreadName(), other);
}

TEST(SysUtilsProcess, AppPathIsWorkingDirectoryAndCommandName) {
    char cwd[PATH_MAX] = {0};
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    std::string comm;
    std::ifstream in("/proc/self/comm");
    std::getline(in, comm);

    const std::string full = utils::getAppFullPath();
    EXPECT_EQ(std::string(cwd) + "/" + comm, full);
    EXPECT_EQ(full, utils::getAppFullPath());
    EXPECT_EQ(std::string(cwd), utils::getAppDir());

    std::string parent(cwd);
    parent = parent.substr(0, parent.rfind('/'));
    EXPECT_EQ(parent, utils::getAppDataDir());
    EXPECT_EQ("", utils::getAppName());
}

TEST(SysUtilsCpu, RegistersAndVendor) {
    uint32_t regs[4] = {1, 2, 3, 4};
    utils::getCpuId(regs, 0);
    char vendor[13] = {0};
    memcpy(vendor, &regs[1], 4);
    memcpy(vendor + 4, &regs[3], 4);
    memcpy(vendor + 8, &regs[2], 4);
    EXPECT_EQ(std::string(vendor), utils::getCpuVendor());
    EXPECT_LE(utils::getCpuVendor().size(), 12u);
    utils::getCpuId(nullptr, 0);
}

TEST(SysUtilsCpu, SerialNumberFromLeavesOneAndThree) {
    uint32_t regs[4];
    utils::getCpuId(regs, 1);
    const uint32_t a = regs[0];
    utils::getCpuId(regs, 3);
    char expected[100];
    snprintf(expected, sizeof(expected), "%u%u%u%u%u%u%u%u%u", a, a >> 1, a >> 3, regs[2],
             regs[2] >> 1, regs[2] >> 3, regs[3], regs[3] >> 1, regs[3] >> 3);

    const std::string full = utils::getCpuSerialNumber(true);
    EXPECT_EQ(expected, full);
    EXPECT_GE(full.size(), 9u);  // nine numbers of at least one digit each
    EXPECT_TRUE(decimal(full)) << full;
    EXPECT_EQ(full.substr(full.size() - 8), utils::getCpuSerialNumber(false));
    EXPECT_EQ(full, utils::getCpuId(true));
    EXPECT_EQ(utils::getCpuSerialNumber(false), utils::getCpuId(false));
}

TEST(SysUtilsCpu, ExtendedIdJoinsVendorBrandAndSerial) {
    const std::string brand = utils::getCpuBrand();
    EXPECT_LE(brand.size(), 48u);
    EXPECT_EQ(brand, utils::getCpuBrand());
    const std::string expected = utils::filterInvalidString(utils::getCpuVendor() + "__" + brand +
                                                            "__" + utils::getCpuSerialNumber(true));
    EXPECT_EQ(expected, utils::getCpuIdEx());
    EXPECT_EQ(expected, utils::getCpuIdEx());
    EXPECT_TRUE(printable(utils::getCpuIdEx()));
}

TEST(SysUtilsDisk, DiskInfoIsTypeAndSizeOfRoot) {
    const std::string info = utils::getDiskInfo();
    EXPECT_EQ(info, utils::getDiskInfo());
    struct statfs st;
    if (statfs("/", &st) != 0) {
        EXPECT_EQ("", info);
        return;
    }
    char type[16];
    snprintf(type, sizeof(type), "%X", static_cast<unsigned>(st.f_type));
    const std::string prefix = "/." + std::string(type) + ".";
    ASSERT_EQ(prefix, info.substr(0, prefix.size())) << info;
    const std::string size = info.substr(prefix.size());
    EXPECT_TRUE(decimal(size) || (size.size() > 1 && size[0] == '-' && decimal(size.substr(1))))
        << info;
}

TEST(SysUtilsDisk, DiskIdFallsBackToNA) {
    const std::string serial = utils::filterInvalidString(utils::getSimpleHardDiskNum());
    const std::string id = utils::getSimpleDiskId();
    EXPECT_EQ(serial.empty() ? std::string("NA") : serial, id);
    EXPECT_EQ(id, utils::getSimpleDiskId());
    EXPECT_TRUE(printable(id));
}

TEST(SysUtilsIdentity, UserNameIsPrintableAndFromPasswordDatabase) {
    const std::string name = utils::getUserName();
    EXPECT_TRUE(printable(name));
    EXPECT_EQ(name, utils::getUserName());
    struct passwd* pw = getpwuid(getuid());
    EXPECT_EQ(pw ? utils::filterInvalidString(pw->pw_name) : std::string(), name);
}

TEST(SysUtilsIdentity, LocalIpIsNonLoopbackIPv4OrMarker) {
    const std::string ip = utils::getLocalIp();
    EXPECT_EQ(ip, utils::getLocalIp());
    if (ip.empty() || ip == "getifaddrs Error" || ip == "getnameinfo Failed") {
        return;
    }
    EXPECT_TRUE(dottedIPv4(ip)) << ip;
    EXPECT_EQ(std::string::npos, ip.find("127.0.0"));
}

TEST(SysUtilsStubs, FixedResultsOnThisPlatform) {
    EXPECT_EQ("", utils::getDiskName());
    EXPECT_EQ("", utils::getDiskId());
    EXPECT_EQ("", utils::getDiskVolumeSerialNumber());
    EXPECT_EQ("", utils::getDiskSerialNumber());
    EXPECT_EQ("", utils::getBiosId(true));
    EXPECT_EQ("", utils::getBiosId(false));
    EXPECT_EQ("", utils::getOsManufacturer());
    EXPECT_EQ("", utils::getSystemVersion());
    EXPECT_EQ(32, utils::getSysDisk());

    double space = 12.5;
    EXPECT_FALSE(utils::getFreeDiskSpace(space));
    EXPECT_EQ(12.5, space);

    EXPECT_EQ(-1, utils::startProcess("/bin/true", ""));
    EXPECT_EQ(-1, utils::startProcess("/bin/true", std::vector<std::string>{"a"}));
    EXPECT_EQ(-1, utils::startProcessWithOutQuotation("/bin/true", ""));
    utils::killProcesses("no-such-process");
    utils::killProcessesFull("no-such-process");
    EXPECT_FALSE(utils::isProcessAlive(static_cast<unsigned>(getpid()), "x"));
    EXPECT_FALSE(utils::isProcessAlive("x"));
    std::string out = "untouched";
    EXPECT_FALSE(utils::isProcessAliveFull("x", out));
    EXPECT_EQ("untouched", out);

    char cmd[] = "touch /tmp/should-not-exist";
    char result[16] = "untouched";
    EXPECT_EQ(1, utils::execmd(cmd, result));
    EXPECT_STREQ("untouched", result);
}

TEST(SysUtilsConcurrency, ConcurrentCallsAgree) {
    std::vector<std::thread> threads;
    std::vector<std::string> seen(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&seen, i] {
            seen[i] = utils::getCpuIdEx() + "|" + utils::getAppDataDir() + "|" +
                      utils::getSimpleDiskId() + "|" + utils::getUserName() + "|" +
                      utils::getDiskInfo() + "|" + utils::getLocalIp() + "|" + guid();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(1u, std::set<std::string>(seen.begin(), seen.end()).size());
}

}  // namespace
