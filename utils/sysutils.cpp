#include "utils/sysutils.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/hdreg.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <boost/filesystem/path.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>

#include "utils/commonFunc.h"

namespace utils {

namespace {

// A text that is recomputed until it comes out non-empty, then kept.
template <class Compute>
std::string keepOnceNonEmpty(std::mutex& mutex, std::string& stored, Compute compute) {
    std::lock_guard<std::mutex> lock(mutex);
    if (stored.empty()) {
        stored = compute();
    }
    return stored;
}

// The working directory of the process, whatever its length.
std::string readCwdLink(int pid) {
    char link[64];
    snprintf(link, sizeof(link), "/proc/%d/cwd", pid);
    std::vector<char> buf(512);
    while (buf.size() <= (1u << 20)) {
        ssize_t n = ::readlink(link, buf.data(), buf.size());
        if (n < 0) {
            return std::string();
        }
        if (static_cast<size_t>(n) < buf.size()) {
            return std::string(buf.data(), static_cast<size_t>(n));
        }
        buf.resize(buf.size() * 2);
    }
    return std::string();
}

// The process's command name (what `ps -o comm` prints), read from /proc
// rather than through a shell.
std::string readCommandName(int pid) {
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/comm", pid);
    FILE* f = fopen(path, "re");
    if (!f) {
        return std::string();
    }
    char buf[256] = {0};
    if (!fgets(buf, sizeof(buf), f)) {
        buf[0] = '\0';
    }
    fclose(f);
    filter_enter(buf);
    return buf;
}

std::string cpuSerialText() {
    uint32_t regs[4];
    getCpuId(regs, 1);
    const uint32_t a = regs[0];
    getCpuId(regs, 3);
    const uint32_t c = regs[2];
    const uint32_t d = regs[3];
    char buf[100] = {0};
    snprintf(buf, sizeof(buf), "%u%u%u%u%u%u%u%u%u", a, a >> 1, a >> 3, c, c >> 1, c >> 3, d,
             d >> 1, d >> 3);
    return filterInvalidString(buf);
}

std::string diskInfoText() {
    struct statfs st;
    if (::statfs("/", &st) != 0) {
        return std::string();
    }
    const uint64_t bytes = static_cast<uint64_t>(st.f_bsize) * static_cast<uint64_t>(st.f_blocks);
    const int32_t gib = static_cast<int32_t>(static_cast<uint32_t>(bytes >> 30));
    const uint32_t type = static_cast<uint32_t>(st.f_type);
    char buf[32] = {0};
    snprintf(buf, sizeof(buf), "/.%X.%d", type, gib);
    return filterInvalidString(buf);
}

// The device of the root file system from /etc/mtab, or empty. Only block
// devices under /dev/ are considered: the table may name pseudo devices
// ("overlay", "rootfs") that must not be opened relative to the working
// directory.
std::string rootDevice() {
    std::ifstream mtab("/etc/mtab");
    if (!mtab) {
        return std::string();
    }
    std::string line;
    while (std::getline(mtab, line)) {
        if (line.size() > 255) {
            line.resize(255);
        }
        const char* blanks = " \t\r\n";
        size_t b0 = line.find_first_not_of(blanks);
        if (b0 == std::string::npos) {
            continue;
        }
        size_t e0 = line.find_first_of(blanks, b0);
        if (e0 == std::string::npos) {
            continue;
        }
        size_t b1 = line.find_first_not_of(blanks, e0);
        if (b1 == std::string::npos) {
            continue;
        }
        size_t e1 = line.find_first_of(blanks, b1);
        std::string mountPoint =
            line.substr(b1, e1 == std::string::npos ? std::string::npos : e1 - b1);
        if (mountPoint != "/") {
            continue;
        }
        return line.substr(b0, e0 - b0);
    }
    return std::string();
}

std::string localIpText() {
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return "getifaddrs Error";
    }
    std::string stored;
    for (struct ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char host[1025] = {0};
        if (::getnameinfo(ifa->ifa_addr, sizeof(struct sockaddr_in), host, sizeof(host), nullptr, 0,
                          NI_NUMERICHOST) != 0) {
            stored = "getnameinfo Failed";
            continue;
        }
        if (strstr(host, "127.0.0") == nullptr) {
            stored = host;
        }
    }
    ::freeifaddrs(list);
    return stored;
}

std::string guidText() {
    boost::uuids::random_generator generator;
    const boost::uuids::uuid id = generator();
    const uint8_t* b = id.data;
    char buf[64] = {0};
    snprintf(buf, sizeof(buf),
             "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
             b[15]);
    return filterInvalidString(buf);
}

std::string userNameText() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 1024);
    struct passwd pwd;
    struct passwd* found = nullptr;
    for (;;) {
        int rc = ::getpwuid_r(::getuid(), &pwd, buf.data(), buf.size(), &found);
        if (rc == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        break;
    }
    if (!found || !found->pw_name) {
        return std::string();
    }
    return filterInvalidString(found->pw_name);
}

}  // namespace

bool isInvalidString(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 32 || c > 126) {
            return true;
        }
    }
    return false;
}

std::string filterInvalidString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 32 && c <= 126) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

void filter_enter(char* text) {
    if (!text) {
        return;
    }
    for (char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            *p = '\0';
            return;
        }
    }
}

int getPid() {
    static const int pid = static_cast<int>(::getpid());
    return pid;
}

std::string getThreadName() {
    char buf[34] = {0};
    snprintf(buf, sizeof(buf), "%#lx", static_cast<unsigned long>(::pthread_self()));
    return buf;
}

std::string getAppName() {
    return std::string();
}

std::string getAppFullPath() {
    static std::mutex mutex;
    static std::string stored;
    return keepOnceNonEmpty(mutex, stored, [] {
        const int pid = getPid();
        return readCwdLink(pid) + "/" + readCommandName(pid);
    });
}

std::string getAppDir() {
    return getDir(getAppFullPath());
}

std::string getAppDataDir() {
    static std::mutex mutex;
    static std::string stored;
    return keepOnceNonEmpty(
        mutex, stored, [] { return boost::filesystem::path(getAppDir()).parent_path().string(); });
}

void getCpuId(uint32_t* regs, uint32_t leaf) {
    if (!regs) {
        return;
    }
#if defined(__i386__) || defined(__x86_64__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid(leaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
#else
    (void)leaf;
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#endif
}

std::string getCpuVendor() {
    static const std::string vendor = [] {
        uint32_t regs[4];
        getCpuId(regs, 0);
        char buf[13] = {0};
        memcpy(buf, &regs[1], 4);
        memcpy(buf + 4, &regs[3], 4);
        memcpy(buf + 8, &regs[2], 4);
        return std::string(buf);
    }();
    return vendor;
}

std::string getCpuBrand() {
    static const std::string brand = [] {
        uint32_t regs[4];
        // A processor without the brand leaves would answer them with the
        // data of its highest leaf.
        getCpuId(regs, 0x80000000u);
        if (regs[0] < 0x80000004u) {
            return std::string();
        }
        char buf[49] = {0};
        for (uint32_t i = 0; i < 3; ++i) {
            getCpuId(regs, 0x80000002u + i);
            memcpy(buf + 16 * i, regs, 16);
        }
        return std::string(buf);
    }();
    return brand;
}

std::string getCpuSerialNumber(bool full) {
    static const std::string serial = cpuSerialText();
    if (!full && serial.size() > 8) {
        return serial.substr(serial.size() - 8);
    }
    return serial;
}

std::string getCpuId(bool full) {
    return getCpuSerialNumber(full);
}

std::string getCpuIdEx() {
    static std::mutex mutex;
    static std::string stored;
    static bool computed = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (computed) {
        return stored;
    }
    const std::string vendor = getCpuVendor();
    const std::string brand = getCpuBrand();
    const std::string serial = getCpuSerialNumber(true);
    if (vendor.empty() && brand.empty() && serial.empty()) {
        return std::string();
    }
    stored = filterInvalidString(vendor + "__" + brand + "__" + serial);
    computed = true;
    return stored;
}

std::string getDiskInfo() {
    static const std::string info = diskInfoText();
    return info;
}

std::string getSimpleHardDiskNum() {
    std::string device = rootDevice();
    if (device.compare(0, 5, "/dev/") != 0) {
        return std::string();
    }
    while (!device.empty() && device.back() >= '0' && device.back() <= '9') {
        device.pop_back();
    }
    struct stat st;
    if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        return std::string();
    }
    int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    unsigned char identity[512] = {0};
    int rc = ::ioctl(fd, HDIO_GET_IDENTITY, identity);
    ::close(fd);
    if (rc != 0) {
        return std::string();
    }
    const char* serial = reinterpret_cast<const char*>(identity + 20);
    return std::string(serial, strnlen(serial, sizeof(identity) - 20));
}

std::string getSimpleDiskId() {
    static const std::string id = [] {
        std::string text = filterInvalidString(getSimpleHardDiskNum());
        if (text.empty()) {
            text = getDiskVolumeSerialNumber();
        }
        if (text.empty()) {
            text = "NA";
        }
        return text;
    }();
    return id;
}

std::string getDiskName() {
    return std::string();
}
std::string getDiskId() {
    return std::string();
}
std::string getDiskVolumeSerialNumber() {
    return std::string();
}
std::string getDiskSerialNumber() {
    return std::string();
}
bool getFreeDiskSpace(double&) {
    return false;
}
int getSysDisk() {
    return 32;
}

std::string getGuid() {
    static const std::string guid = guidText();
    return guid;
}

std::string getUserName() {
    static const std::string name = userNameText();
    return name;
}

std::string getBiosId(bool) {
    return std::string();
}
std::string getOsManufacturer() {
    return std::string();
}
std::string getSystemVersion() {
    return std::string();
}

std::string getLocalIp() {
    static const std::string ip = localIpText();
    return ip;
}

int startProcess(const std::string&, const std::string&) {
    return -1;
}
int startProcess(const std::string&, const std::vector<std::string>&) {
    return -1;
}
int startProcessWithOutQuotation(const std::string&, const std::string&) {
    return -1;
}
void killProcesses(const std::string&) {}
void killProcessesFull(const std::string&) {}
bool isProcessAlive(unsigned int, const std::string&) {
    return false;
}
bool isProcessAlive(const std::string&) {
    return false;
}
bool isProcessAliveFull(const std::string&, std::string&) {
    return false;
}
int execmd(char*, char*) {
    return 1;
}

}  // namespace utils
