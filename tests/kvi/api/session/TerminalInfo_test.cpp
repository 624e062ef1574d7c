#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvi/api/session/DiskId.h"
#include "kvi/api/session/MacAddress.h"
#include "utils/stream.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/kvi-terminal-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string write(const std::string& name, const std::string& content) const {
        const std::string file = path + "/" + name;
        std::ofstream(file) << content;
        return file;
    }
};

TEST(TerminalInfo, RootDiskFromTheMountTable) {
    TempDir dir;
    struct Case {
        const char* table;
        bool found;
        const char* name;
    } cases[] = {
        {"/dev/sda1 / ext4 rw,relatime 0 0\n", true, "/dev/sda"},
        {"/dev/nvme0n1p2 / ext4 rw 0 0\n", true, "/dev/nvme0n1p"},
        {"/dev/sda2 /boot ext4 rw 0 0\n/dev/sdb3 / xfs rw 0 0\n", true, "/dev/sdb"},
        {"   /dev/vda1   / ext4 rw 0 0\n", true, "/dev/vda"},
        {"proc /proc proc rw 0 0\n/dev/sda2 /boot ext4 rw 0 0\n", false, ""},
        {"overlay / overlay rw 0 0\n", true, "overlay"},
        {"/dev/sda1 /\n", false, ""},  // the mount point must be followed by a blank
        {"", false, ""},
    };
    for (const Case& c : cases) {
        std::string name = "unchanged";
        EXPECT_EQ(kvi::get_disk_name_from(dir.write("mtab", c.table), name), c.found) << c.table;
        EXPECT_EQ(name, c.found ? c.name : "unchanged") << c.table;
    }
    std::string name;
    EXPECT_FALSE(kvi::get_disk_name_from(dir.path + "/missing", name));
}

TEST(TerminalInfo, SerialFromCommandOutput) {
    struct Case {
        const char* output;
        const char* key;
        const char* serial;
    } cases[] = {
        {" Model=WDC WD10, FwRev=01.01A01, SerialNo= ABC 12 \n", "SerialNo=", "ABC 12"},
        {" Model=X, SerialNo=WD-123, Config={ HardSect }\n", "SerialNo=", "WD-123"},
        {"       serial: S3Z1NB0K\n", "serial:", "S3Z1NB0K"},
        {"       serial: \n       serial: SECOND\n", "serial:", "SECOND"},  // empty value skipped
        {"nothing here\n", "serial:", ""},
        {"", "SerialNo=", ""},
    };
    for (const Case& c : cases) {
        std::string serial = "old";
        kvi::get_serial_from_text(c.output, c.key, serial);
        EXPECT_EQ(serial, c.serial) << c.output;
    }
    TempDir dir;
    std::string serial = "old";
    kvi::get_serial(dir.write("lshw.txt", "  serial: XYZ\n").c_str(), "serial:", serial);
    EXPECT_EQ(serial, "XYZ");
    kvi::get_serial((dir.path + "/missing").c_str(), "serial:", serial);
    EXPECT_EQ(serial, "");
}

TEST(TerminalInfo, TrimSerial) {
    const char bytes[20] = {' ', ' ', 'W', 'D', ' ', '1', ' ', '\0', ' ', '\0'};
    std::string serial = "old";
    kvi::trim_serial(bytes, sizeof(bytes), serial);
    EXPECT_EQ(serial, "WD 1");
    const char blank[4] = {' ', '\0', ' ', '\0'};
    kvi::trim_serial(blank, sizeof(blank), serial);
    EXPECT_EQ(serial, "WD 1");  // nothing remains: unchanged
}

TEST(TerminalInfo, FileSystemUuidFromBlkid) {
    const std::string output =
        "/dev/loop0: TYPE=\"squashfs\"\n"
        "/dev/vda1: UUID=\"6e1c8d8a-8bc3-4e51\" BLOCK_SIZE=\"4096\" TYPE=\"ext4\"\n"
        "/dev/vda2: UUID=\"0b2f-swap\" TYPE=\"swap\"\n";
    EXPECT_EQ(kvi::first_filesystem_uuid(output), "6e1c8d8a-8bc3-4e51");
    EXPECT_EQ(kvi::first_filesystem_uuid("/dev/loop0: TYPE=\"squashfs\"\n"), "");
    EXPECT_EQ(kvi::first_filesystem_uuid(""), "");
}

TEST(TerminalInfo, OnlyPlainDeviceNamesReachACommand) {
    struct Case {
        const char* device;
        bool safe;
    } cases[] = {
        {"/dev/sda", true},
        {"/dev/nvme0n1p", true},
        {"/dev/mapper/vg-root", true},
        {"/dev/sda;rm -rf /", false},
        {"/dev/sda $(id)", false},
        {"sda", false},
        {"/dev/", false},
        {"/dev/../etc/passwd", false},
        {"/dev/a`b`", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvi::is_safe_device_name(c.device), c.safe) << c.device;
    }
    std::string serial = "old";
    EXPECT_FALSE(kvi::get_disk_serial_by_way_3("/dev/sda;touch /tmp/kvi-pwned", serial));
    EXPECT_EQ(serial, "");
}

TEST(TerminalInfo, DiskIdIsKeptForTheProcess) {
    const std::string first = kvi::getDiskId();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(kvi::getDiskId(), first);
}

TEST(TerminalInfo, LocalMacAndOrderLocalInfo) {
    const std::string mac = kvi::getLocalMac();
    EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}|010203040506")))
        << mac;
    EXPECT_EQ(kvi::getLocalMac("x", "host", true), mac);

    const std::string info = kvi::genLocalInfo("10.0.0.1", "AA:BB:CC:DD:EE:FF");
    ASSERT_EQ(info.rfind("10.0.0.1|AA:BB:CC:DD:EE:FF|", 0), 0u) << info;
    size_t fields = 1;
    for (char c : info) {
        fields += c == '|';
    }
    EXPECT_GE(fields, 9u) << info;
}

TEST(TerminalInfo, VendorBlobsAreBase64WithoutPadding) {
    kvi::collectHostInfo();
    for (const std::string* blob : {&kvi::g_CTPSysinfo, &kvi::g_HSsysinfo}) {
        ASSERT_FALSE(blob->empty());
        EXPECT_EQ(blob->find('='), std::string::npos) << *blob;
        std::string copy = *blob;
        std::vector<unsigned char> bytes;
        utils::decodeBase64(copy, bytes);
        EXPECT_FALSE(bytes.empty());
    }
    std::string copy = kvi::g_CTPSysinfo;
    std::vector<unsigned char> bytes;
    utils::decodeBase64(copy, bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).compare(0, 6, "Linux;"), 0);
}

}  // namespace
