#include "utils/SysInfo.h"

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>

#include <gtest/gtest.h>

namespace {

using utils::InterfaceTable;
using utils::sysinfo_detail::InterfaceRecord;
namespace detail = utils::sysinfo_detail;

InterfaceRecord record(const std::string& name, int flags, const std::string& ip,
                       std::vector<unsigned char> mac) {
    InterfaceRecord rec;
    rec.name = name;
    rec.hasFlags = true;
    rec.flags = flags;
    rec.hasAddress = !ip.empty();
    rec.ip = ip;
    rec.hasHardware = mac.size() == 6;
    if (rec.hasHardware) {
        memcpy(rec.mac, mac.data(), 6);
    }
    return rec;
}

const int kUp = IFF_UP | IFF_RUNNING;
const int kLoop = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;

InterfaceRecord lo() {
    return record("lo", kLoop, "127.0.0.1", {0, 0, 0, 0, 0, 0});
}
InterfaceRecord eth0() {
    return record("eth0", kUp, "192.168.1.5", {0x02, 0xfc, 0x00, 0xab, 0xcd, 0x01});
}
InterfaceRecord docker0() {
    return record("docker0", kUp, "172.17.0.1", {0x02, 0x42, 0xac, 0x11, 0x00, 0x01});
}

bool dottedIPv4(const std::string& text) {
    struct in_addr addr;
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

bool dashMac(const std::string& text) {
    if (text.size() != 17) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2 ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

TEST(SysInfoFormat, MacColonTextIsUpperCase) {
    const unsigned char mac[6] = {0x02, 0xfc, 0x00, 0xab, 0xcd, 0x0f};
    EXPECT_EQ("02:FC:00:AB:CD:0F", detail::macColonText(mac));
}

TEST(SysInfoScan, TableSkipsLoopbackAndKeysByName) {
    const std::vector<InterfaceRecord> records = {lo(), eth0(), docker0()};
    InterfaceTable table;
    std::string ip, mac;
    EXPECT_EQ(0, detail::scanTable(records, ip, mac, table));
    ASSERT_EQ(2u, table.size());
    EXPECT_EQ(std::make_pair(std::string("192.168.1.5"), std::string("02:FC:00:AB:CD:01")),
              table["eth0"]);
    EXPECT_EQ(std::make_pair(std::string("172.17.0.1"), std::string("02:42:AC:11:00:01")),
              table["docker0"]);
    // Visited from the last record to the first: the texts hold the lowest visited one.
    EXPECT_EQ("192.168.1.5", ip);
    EXPECT_EQ("02:FC:00:AB:CD:01", mac);
}

TEST(SysInfoScan, TableEntryHoldsOnlyWhatThatInterfaceAnswered) {
    InterfaceRecord noHw = record("tun0", kUp, "10.8.0.2", {});
    const std::vector<InterfaceRecord> records = {eth0(), noHw};
    InterfaceTable table;
    std::string ip, mac;
    detail::scanTable(records, ip, mac, table);
    EXPECT_EQ(std::make_pair(std::string("10.8.0.2"), std::string()), table["tun0"]);
}

TEST(SysInfoScan, FirstScanStopsAtEth0) {
    std::string ip, mac;
    detail::scanFirst({lo(), eth0(), docker0()}, ip, mac);
    EXPECT_EQ("192.168.1.5", ip);
    EXPECT_EQ("02:FC:00:AB:CD:01", mac);

    // eth0 listed last is visited first and ends the scan.
    ip.clear();
    mac.clear();
    detail::scanFirst({lo(), docker0(), eth0()}, ip, mac);
    EXPECT_EQ("192.168.1.5", ip);

    // Without eth0 the lowest visited record wins.
    ip.clear();
    mac.clear();
    InterfaceRecord eth1 = record("eth1", kUp, "10.1.1.1", {1, 2, 3, 4, 5, 6});
    detail::scanFirst({lo(), docker0(), eth1}, ip, mac);
    EXPECT_EQ("172.17.0.1", ip);
    EXPECT_EQ("02:42:AC:11:00:01", mac);
}

TEST(SysInfoScan, SingleInterfaceIsSeenEvenWhenListedFirst) {
    std::string ip, mac;
    detail::scanFirst({eth0(), lo()}, ip, mac);
    EXPECT_EQ("192.168.1.5", ip);
}

TEST(SysInfoScan, OnlyLoopbackLeavesOutTextsUnchanged) {
    std::string ip = "keep-ip", mac = "keep-mac";
    EXPECT_EQ(0, detail::scanFirst({lo()}, ip, mac));
    EXPECT_EQ("keep-ip", ip);
    EXPECT_EQ("keep-mac", mac);
    InterfaceTable table;
    detail::scanTable({lo()}, ip, mac, table);
    EXPECT_TRUE(table.empty());
}

TEST(SysInfoScan, CountsPromiscuousInterfaces) {
    InterfaceRecord promisc = record("eth1", kUp | 0x100, "10.1.1.1", {1, 2, 3, 4, 5, 6});
    std::string ip, mac;
    EXPECT_EQ(1, detail::scanFirst({lo(), docker0(), promisc}, ip, mac));
    InterfaceTable table;
    EXPECT_EQ(1, detail::scanTable({lo(), docker0(), promisc}, ip, mac, table));
}

TEST(SysInfoScan, RecordWithUnreadableFlagsIsVisited) {
    InterfaceRecord rec = eth0();
    rec.hasFlags = false;
    std::string ip, mac;
    detail::scanFirst({rec}, ip, mac);
    EXPECT_EQ("192.168.1.5", ip);
}

TEST(SysInfoScan, IpListHoldsEveryRecordLastFirst) {
    const std::vector<std::string> expected = {"172.17.0.1", "192.168.1.5", "127.0.0.1"};
    EXPECT_EQ(expected, detail::ipList({lo(), eth0(), docker0()}));
}

TEST(SysInfoTable, IpFromTable) {
    InterfaceTable table;
    std::string ip, mac;
    detail::scanTable({lo(), eth0(), docker0()}, ip, mac, table);

    struct Case {
        std::string key;
        std::string expected;
    };
    const Case cases[] = {
        {"", "172.17.0.1"},  // first in name order
        {"eth0", "192.168.1.5"},
        {"no-such-if", "172.17.0.1"},
        {"allNetworkCard", "172.17.0.1 192.168.1.5 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, detail::ipFromTable(c.key, table)) << c.key;
    }
}

TEST(SysInfoTable, AccurateIpSkipsLoopbackAndTenZeroZeroOne) {
    InterfaceTable table = {{"a", {"127.0.0.1", ""}}, {"b", {"10.0.0.1", ""}}, {"c", {"", ""}}};
    std::string out = "unchanged";
    utils::getAccurateIp("", table, out);
    EXPECT_EQ("unchanged", out);
    EXPECT_EQ("", detail::ipFromTable("", table));

    // A named entry answers even with an empty address.
    utils::getAccurateIp("c", table, out);
    EXPECT_EQ("", out);
    utils::getAccurateIp("a", table, out);
    EXPECT_EQ("127.0.0.1", out);

    table["d"] = {"10.0.0.2", ""};
    utils::getAccurateIp("zzz", table, out);
    EXPECT_EQ("10.0.0.2", out);
}

TEST(SysInfoTable, AccurateMacSkipsAllZero) {
    InterfaceTable table = {{"a", {"", "00:00:00:00:00:00"}}, {"b", {"", ""}}};
    std::string out = "unchanged";
    utils::getAccurateMac("x", table, out);
    EXPECT_EQ("unchanged", out);
    EXPECT_EQ("", detail::macFromTable("x", table));
    utils::getAccurateMac("a", table, out);
    EXPECT_EQ("00:00:00:00:00:00", out);
    table["c"] = {"", "02:42:AC:11:00:01"};
    EXPECT_EQ("02-42-AC-11-00-01", detail::macFromTable("x", table));
}

TEST(SysInfoTable, FormatAddresses) {
    InterfaceTable table = {{"eth0", {"192.168.1.5", "02:FC:00:AB:CD:01"}},
                            {"eth0:1", {"192.168.1.6", "02:FC:00:AB:CD:01"}},
                            {"tun0", {"", ""}}};
    std::string ips = "x ";
    utils::getFormatIpAddress(table, ips);
    EXPECT_EQ("x 192.168.1.5 192.168.1.6 ", ips);
    std::string macs;
    utils::getFormatMacAddress(table, macs);
    EXPECT_EQ("eth0 02:FC:00:AB:CD:01; eth0:1 02:FC:00:AB:CD:01; ", macs);
    // Every colon becomes a dash, the alias name's too.
    EXPECT_EQ("eth0 02-FC-00-AB-CD-01; eth0-1 02-FC-00-AB-CD-01; ",
              detail::macFromTable("allNetworkCard", table));
}

TEST(SysInfoMacByIp, StatusAndBufferRules) {
    const std::vector<InterfaceRecord> records = {lo(), eth0(), docker0()};
    struct Case {
        const char* ip;
        int length;
        int status;
        int lengthAfter;
        std::string copied;
    };
    const Case cases[] = {
        {"192.168.1.5", 17, 0, 17, "02:FC:00:AB:CD:01"},
        {"192.168.1.5", 64, 0, 17, "02:FC:00:AB:CD:01"},
        {"172.17.0.1", 17, 0, 17, "02:42:AC:11:00:01"},
        {"192.168.1.5", 16, 2, 16, ""},
        {"192.168.1.5", 0, 2, 0, ""},
        {"127.0.0.1", 64, 1, 64, ""},  // loopback is not visited
        {"203.0.113.9", 64, 1, 64, ""},
        {"", 64, 1, 64, ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        memset(buf, '#', sizeof(buf));
        int length = c.length;
        EXPECT_EQ(c.status, detail::macByIp(records, buf, &length, c.ip)) << c.ip;
        EXPECT_EQ(c.lengthAfter, length) << c.ip;
        EXPECT_EQ(c.copied, std::string(buf, c.copied.size())) << c.ip;
        // No terminating zero is written, and nothing past the text.
        EXPECT_EQ('#', buf[c.copied.size()]) << c.ip;
    }
    int length = 17;
    char buf[17];
    EXPECT_EQ(1, detail::macByIp(records, nullptr, &length, "192.168.1.5"));
    EXPECT_EQ(1, detail::macByIp(records, buf, nullptr, "192.168.1.5"));
    EXPECT_EQ(1, detail::macByIp(records, buf, &length, nullptr));
    EXPECT_EQ(1, utils::getMacByIP(buf, &length, nullptr));
}

TEST(SysInfoMacByIp, MissingHardwareAddressGivesEmptyText) {
    InterfaceRecord rec = record("tun0", kUp, "10.8.0.2", {});
    char buf[8];
    int length = 8;
    EXPECT_EQ(0, detail::macByIp({rec}, buf, &length, "10.8.0.2"));
    EXPECT_EQ(0, length);
}

TEST(SysInfoIPv6, FilterRules) {
    const std::vector<std::string> input = {"fe80::1%eth0",   "::1",     "2001:db8::1", "::1",
                                            "fc00::5",        "ff02::1", "FE80::2",     "FF05::2",
                                            "::ffff:1.2.3.4", "fd00::2", "FC00::9",     "ff0e::1"};
    const std::vector<std::string> unfiltered = {
        "fe80::1%eth0", "2001:db8::1",    "::1",     "fc00::5", "ff02::1", "FE80::2",
        "FF05::2",      "::ffff:1.2.3.4", "fd00::2", "FC00::9", "ff0e::1"};
    EXPECT_EQ(unfiltered, detail::filterIPv6(input, false));
    const std::vector<std::string> filtered = {"2001:db8::1", "fd00::2"};
    EXPECT_EQ(filtered, detail::filterIPv6(input, true));
    EXPECT_TRUE(detail::filterIPv6({}, true).empty());
}

// The host's own interfaces: only what holds on any machine is checked.
TEST(SysInfoHost, LocalIpToolIsStableAndConsistentWithTheTable) {
    const std::string ip = utils::getLocalIpTool("");
    EXPECT_TRUE(dottedIPv4(ip)) << ip;
    EXPECT_EQ(ip, utils::getLocalIpTool(""));

    std::vector<InterfaceRecord> records;
    InterfaceTable table;
    if (detail::readInterfaces(records)) {
        std::string a, b;
        detail::scanTable(records, a, b, table);
    }
    const std::string fromTable = detail::ipFromTable("", table);
    EXPECT_EQ(fromTable.empty() ? std::string("127.0.0.1") : fromTable, ip);

    const std::string all = utils::getLocalIpTool("allNetworkCard");
    if (all != "127.0.0.1") {
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(' ', all.back());
        size_t start = 0;
        while (start < all.size()) {
            size_t blank = all.find(' ', start);
            ASSERT_NE(std::string::npos, blank);
            EXPECT_TRUE(dottedIPv4(all.substr(start, blank - start))) << all;
            start = blank + 1;
        }
    }
}

TEST(SysInfoHost, MacTextsHaveTheirFormsOrDefaults) {
    const std::string mac = utils::getLocalMacTool("");
    EXPECT_TRUE(dashMac(mac)) << mac;
    EXPECT_EQ(mac, utils::getLocalMacTool(""));
    EXPECT_EQ(mac, utils::getLocalMacTool("no-such-interface"));

    const std::string local = utils::getLocalMac();
    EXPECT_TRUE(local == "010203040506" || local.size() == 17) << local;
    EXPECT_EQ(local, utils::getMac());

    const std::string plain = utils::get_local_mac();
    EXPECT_TRUE(plain.empty() || plain.size() == 12) << plain;
    EXPECT_EQ(std::string::npos, plain.find_first_not_of("0123456789abcdef"));
}

TEST(SysInfoHost, AddressListsHoldDottedTexts) {
    const std::string ip = utils::getLocalIP();
    EXPECT_TRUE(ip.empty() || dottedIPv4(ip)) << ip;
    for (const std::string& text : utils::get_local_ip_list()) {
        EXPECT_TRUE(dottedIPv4(text)) << text;
    }
    for (const std::string& text : utils::getLocalIPList()) {
        EXPECT_TRUE(dottedIPv4(text)) << text;
        EXPECT_NE("127.0.0.1", text);
    }
    for (const std::string& text : utils::getLocalIPv6List(true)) {
        EXPECT_NE(0u, text.compare(0, 4, "fe80")) << text;
        EXPECT_NE(0u, text.compare(0, 2, "::")) << text;
    }
    char buf[64];
    int length = sizeof(buf);
    EXPECT_EQ(1, utils::getMacByIP(buf, &length, "203.0.113.250"));
}

TEST(SysInfoHost, FixedResults) {
    EXPECT_EQ("", utils::getLocalAdaptersNameByIp("127.0.0.1"));
    EXPECT_EQ(0, utils::getAdapterState(0));
    EXPECT_EQ("", utils::getAllMacAddr("a", "b"));
}

TEST(SysInfoHost, ConcurrentCallsAgree) {
    std::vector<std::thread> threads;
    std::vector<std::string> seen(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&seen, i] {
            seen[i] = utils::getLocalIpTool("concurrent") + "|" +
                      utils::getLocalMacTool("concurrent") + "|" + utils::getLocalMac();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(1u, std::set<std::string>(seen.begin(), seen.end()).size());
}

}  // namespace
