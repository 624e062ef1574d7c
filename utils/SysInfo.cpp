#include "utils/SysInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "utils/sysutils.h"

namespace utils {

namespace {

const char* const kAllNetworkCard = "allNetworkCard";
const int kPromiscFlag = 0x100;
const int kMaxInterfaces = 16;

// Closes a descriptor on every path out of a scope.
class FdGuard {
  public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;

  private:
    int m_fd;
};

bool isLoopback(const sysinfo_detail::InterfaceRecord& rec) {
    return rec.hasFlags && (rec.flags & IFF_LOOPBACK) != 0;
}

void notePromisc(const sysinfo_detail::InterfaceRecord& rec, int& count) {
    if (rec.hasFlags && (rec.flags & kPromiscFlag) != 0) {
        std::cout << "the interface is PROMISC" << std::endl;
        ++count;
    }
}

std::string ipText(const sysinfo_detail::InterfaceRecord& rec) {
    return rec.hasAddress ? rec.ip : std::string();
}

std::string macText(const sysinfo_detail::InterfaceRecord& rec) {
    return rec.hasHardware ? sysinfo_detail::macColonText(rec.mac) : std::string();
}

void replaceAll(std::string& text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

}  // namespace

namespace sysinfo_detail {

bool readInterfaces(std::vector<InterfaceRecord>& records) {
    records.clear();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    FdGuard guard(fd);
    struct ifreq reqs[kMaxInterfaces];
    memset(reqs, 0, sizeof(reqs));
    struct ifconf ifc;
    memset(&ifc, 0, sizeof(ifc));
    ifc.ifc_len = sizeof(reqs);
    ifc.ifc_req = reqs;
    if (::ioctl(fd, SIOCGIFCONF, &ifc) != 0) {
        return false;
    }
    int count = ifc.ifc_len / static_cast<int>(sizeof(struct ifreq));
    if (count > kMaxInterfaces) {
        count = kMaxInterfaces;
    }
    for (int i = 0; i < count; ++i) {
        InterfaceRecord rec;
        rec.name.assign(reqs[i].ifr_name, strnlen(reqs[i].ifr_name, IFNAMSIZ));

        struct ifreq req;
        memset(&req, 0, sizeof(req));
        memcpy(req.ifr_name, reqs[i].ifr_name, IFNAMSIZ);
        if (::ioctl(fd, SIOCGIFFLAGS, &req) == 0) {
            rec.hasFlags = true;
            rec.flags = static_cast<unsigned short>(req.ifr_flags);
        }

        memset(&req, 0, sizeof(req));
        memcpy(req.ifr_name, reqs[i].ifr_name, IFNAMSIZ);
        if (::ioctl(fd, SIOCGIFADDR, &req) == 0) {
            struct sockaddr_in sin;
            memcpy(&sin, &req.ifr_addr, sizeof(sin));
            char text[INET_ADDRSTRLEN] = {0};
            if (::inet_ntop(AF_INET, &sin.sin_addr, text, sizeof(text))) {
                rec.hasAddress = true;
                rec.ip = text;
            }
        }

        memset(&req, 0, sizeof(req));
        memcpy(req.ifr_name, reqs[i].ifr_name, IFNAMSIZ);
        if (::ioctl(fd, SIOCGIFHWADDR, &req) == 0) {
            rec.hasHardware = true;
            memcpy(rec.mac, req.ifr_hwaddr.sa_data, 6);
        }
        records.push_back(rec);
    }
    return true;
}

std::string macColonText(const unsigned char* mac) {
    char buf[49] = {0};
    snprintf(buf, sizeof(buf), "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
             mac[4], mac[5]);
    return buf;
}

// Records are visited from the last to the first; the loopback interface is
// recognised by its flag wherever the kernel lists it.
int scanFirst(const std::vector<InterfaceRecord>& records, std::string& ip, std::string& mac) {
    int promisc = 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (isLoopback(*it)) {
            continue;
        }
        notePromisc(*it, promisc);
        if (it->hasAddress) {
            ip = it->ip;
        }
        if (it->hasHardware) {
            mac = macColonText(it->mac);
        }
        if (!ip.empty() && !mac.empty() && it->name == "eth0") {
            break;
        }
    }
    return promisc;
}

int scanTable(const std::vector<InterfaceRecord>& records, std::string& ip, std::string& mac,
              InterfaceTable& table) {
    int promisc = 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (isLoopback(*it)) {
            continue;
        }
        notePromisc(*it, promisc);
        if (it->hasAddress) {
            ip = it->ip;
        }
        if (it->hasHardware) {
            mac = macColonText(it->mac);
        }
        table[it->name] = std::make_pair(ipText(*it), macText(*it));
    }
    return promisc;
}

std::vector<std::string> ipList(const std::vector<InterfaceRecord>& records) {
    std::vector<std::string> list;
    int promisc = 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        notePromisc(*it, promisc);
        if (it->hasAddress) {
            list.push_back(it->ip);
        }
    }
    return list;
}

int macByIp(const std::vector<InterfaceRecord>& records, char* buffer, int* length,
            const char* ip) {
    if (!buffer || !length || !ip) {
        return 1;
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (isLoopback(*it)) {
            continue;
        }
        if (!it->hasAddress || it->ip != ip) {
            continue;
        }
        const std::string text = macText(*it);
        if (*length < static_cast<int>(text.size())) {
            return 2;
        }
        memcpy(buffer, text.data(), text.size());
        *length = static_cast<int>(text.size());
        return 0;
    }
    return 1;
}

std::string ipFromTable(const std::string& key, const InterfaceTable& table) {
    std::string result;
    if (key == kAllNetworkCard) {
        getFormatIpAddress(table, result);
    } else {
        getAccurateIp(key, table, result);
    }
    return result;
}

std::string macFromTable(const std::string& key, const InterfaceTable& table) {
    std::string result;
    if (key == kAllNetworkCard) {
        getFormatMacAddress(table, result);
    } else {
        getAccurateMac(key, table, result);
    }
    replaceAll(result, ':', '-');
    return result;
}

std::vector<std::string> filterIPv6(std::vector<std::string> list, bool filter) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == "::1") {
            list.erase(it);
            break;
        }
    }
    if (filter) {
        static const char* const kPrefixes[] = {"::", "ff0", "fe80", "fc00", "FF", "FE80", "FC00"};
        std::vector<std::string> kept;
        for (const std::string& text : list) {
            bool drop = false;
            for (const char* prefix : kPrefixes) {
                if (startsWith(text, prefix)) {
                    drop = true;
                    break;
                }
            }
            if (!drop) {
                kept.push_back(text);
            }
        }
        list.swap(kept);
    }
    return list;
}

}  // namespace sysinfo_detail

int get_local_ip_mac(std::string& ip, std::string& mac) {
    std::vector<sysinfo_detail::InterfaceRecord> records;
    if (!sysinfo_detail::readInterfaces(records)) {
        return 0;
    }
    return sysinfo_detail::scanFirst(records, ip, mac);
}

int get_local_ip_mac(std::string& ip, std::string& mac, InterfaceTable& table) {
    std::vector<sysinfo_detail::InterfaceRecord> records;
    if (!sysinfo_detail::readInterfaces(records)) {
        return 0;
    }
    return sysinfo_detail::scanTable(records, ip, mac, table);
}

std::string getLocalIP() {
    std::string ip, mac;
    get_local_ip_mac(ip, mac);
    return ip;
}

std::string getLocalMac() {
    static const std::string mac = [] {
        std::string ip, text;
        get_local_ip_mac(ip, text);
        text = filterInvalidString(text);
        return text.empty() ? std::string("010203040506") : text;
    }();
    return mac;
}

std::string getMac() {
    return getLocalMac();
}

void getAccurateIp(const std::string& key, const InterfaceTable& table, std::string& out) {
    auto found = table.find(key);
    if (found != table.end()) {
        out = found->second.first;
        return;
    }
    for (const auto& entry : table) {
        const std::string& ip = entry.second.first;
        if (!ip.empty() && ip != "127.0.0.1" && ip != "10.0.0.1") {
            out = ip;
            return;
        }
    }
}

void getAccurateMac(const std::string& key, const InterfaceTable& table, std::string& out) {
    auto found = table.find(key);
    if (found != table.end()) {
        out = found->second.second;
        return;
    }
    for (const auto& entry : table) {
        const std::string& mac = entry.second.second;
        if (!mac.empty() && mac != "00:00:00:00:00:00") {
            out = mac;
            return;
        }
    }
}

void getFormatIpAddress(const InterfaceTable& table, std::string& out) {
    for (const auto& entry : table) {
        if (!entry.second.first.empty()) {
            out += entry.second.first;
            out += " ";
        }
    }
}

void getFormatMacAddress(const InterfaceTable& table, std::string& out) {
    for (const auto& entry : table) {
        if (!entry.second.second.empty()) {
            out += entry.first;
            out += " ";
            out += entry.second.second;
            out += "; ";
        }
    }
}

std::string getLocalIpTool(const std::string& key) {
    static std::recursive_mutex s_mutexIp;
    static std::recursive_mutex s_mutexLocalIps;
    static std::map<std::string, std::string> localIps;
    static InterfaceTable localMacIps;
    static bool bRequired = false;

    {
        std::lock_guard<std::recursive_mutex> lock(s_mutexIp);
        auto found = localIps.find(key);
        if (found != localIps.end() && !found->second.empty()) {
            return found->second;
        }
    }
    std::string result;
    {
        std::lock_guard<std::recursive_mutex> lock(s_mutexLocalIps);
        if (!bRequired) {
            std::string ip, mac;
            get_local_ip_mac(ip, mac, localMacIps);
            bRequired = true;
        }
        result = sysinfo_detail::ipFromTable(key, localMacIps);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(s_mutexIp);
        result = filterInvalidString(result);
        localIps.insert(std::make_pair(key, result));
    }
    return result.empty() ? std::string("127.0.0.1") : result;
}

std::string getLocalMacTool(const std::string& key) {
    static std::recursive_mutex s_mutexMac;
    static std::map<std::string, std::string> s_mapLocalMac;
    static std::map<std::string, std::string> localMacs;
    static InterfaceTable localMacIps;
    static bool bRequired = false;

    std::lock_guard<std::recursive_mutex> lock(s_mutexMac);
    auto final = s_mapLocalMac.find(key);
    if (final != s_mapLocalMac.end()) {
        return final->second;
    }
    auto before = localMacs.find(key);
    if (before != localMacs.end() && !before->second.empty()) {
        return before->second;
    }
    if (!bRequired) {
        std::string ip, mac;
        get_local_ip_mac(ip, mac, localMacIps);
        bRequired = true;
    }
    const std::string result = sysinfo_detail::macFromTable(key, localMacIps);
    localMacs.insert(std::make_pair(key, result));
    std::string& text = s_mapLocalMac[key];
    text = result.empty() ? std::string("00-00-00-00-00-00") : result;
    return text;
}

std::vector<std::string> get_local_ip_list() {
    std::vector<sysinfo_detail::InterfaceRecord> records;
    if (!sysinfo_detail::readInterfaces(records)) {
        return std::vector<std::string>();
    }
    return sysinfo_detail::ipList(records);
}

std::vector<std::string> getLocalIPList() {
    std::vector<std::string> all = get_local_ip_list();
    std::vector<std::string> list;
    for (const std::string& ip : all) {
        if (ip != "127.0.0.1") {
            list.push_back(ip);
        }
    }
    return list;
}

std::vector<std::string> getLocalIPv6List(bool filter) {
    std::vector<std::string> list;
    struct ifaddrs* addrs = nullptr;
    if (::getifaddrs(&addrs) != 0) {
        return list;
    }
    for (struct ifaddrs* ifa = addrs; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET6) {
            continue;
        }
        char host[1025] = {0};
        if (::getnameinfo(ifa->ifa_addr, sizeof(struct sockaddr_in6), host, sizeof(host), nullptr,
                          0, NI_NUMERICHOST) != 0) {
            break;
        }
        list.push_back(host);
    }
    ::freeifaddrs(addrs);
    return sysinfo_detail::filterIPv6(std::move(list), filter);
}

int getMacByIP(char* buffer, int* length, const char* ip) {
    std::vector<sysinfo_detail::InterfaceRecord> records;
    if (!sysinfo_detail::readInterfaces(records)) {
        return 1;
    }
    return sysinfo_detail::macByIp(records, buffer, length, ip);
}

std::string get_local_mac() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::cerr << "can not create socket!\n";
        return std::string();
    }
    FdGuard guard(fd);
    struct ifreq req;
    memset(&req, 0, sizeof(req));
    strncpy(req.ifr_name, "eth0", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFHWADDR, &req) != 0) {
        std::cerr << "ioctl error!\n";
        return std::string();
    }
    const unsigned char* mac = reinterpret_cast<const unsigned char*>(req.ifr_hwaddr.sa_data);
    char buf[16] = {0};
    snprintf(buf, sizeof(buf), "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
             mac[5]);
    return buf;
}

std::string get_local_ip() {
    char name[128] = {0};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    struct hostent entry;
    struct hostent* result = nullptr;
    int err = 0;
    std::vector<char> work(2048);
    for (;;) {
        int rc = ::gethostbyname_r(name, &entry, work.data(), work.size(), &result, &err);
        if (rc == ERANGE && work.size() < (1u << 20)) {
            work.resize(work.size() * 2);
            continue;
        }
        break;
    }
    if (!result || result->h_addrtype != AF_INET || !result->h_addr_list ||
        !result->h_addr_list[0]) {
        return std::string();
    }
    const char* last = nullptr;
    for (char** p = result->h_addr_list; *p; ++p) {
        last = *p;
    }
    char text[INET_ADDRSTRLEN] = {0};
    if (!::inet_ntop(AF_INET, last, text, sizeof(text))) {
        return std::string();
    }
    return text;
}

std::string getLocalAdaptersNameByIp(const std::string&) {
    return std::string();
}
int getAdapterState(int) {
    return 0;
}
std::string getAllMacAddr(const std::string&, const std::string&) {
    return std::string();
}

}  // namespace utils
