// Local network addresses: the host's IPv4, IPv6 and MAC addresses as texts.
//
// The login takes its local address from getLocalIpTool("") and its MAC from
// getLocalMac(). The interface tables behind getLocalIpTool and
// getLocalMacTool are read once per process and never refreshed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace utils {

// Interface name -> (IPv4 text, MAC text "AA:BB:CC:DD:EE:FF"), in name order.
typedef std::map<std::string, std::pair<std::string, std::string>> InterfaceTable;

int get_local_ip_mac(std::string& ip, std::string& mac);
int get_local_ip_mac(std::string& ip, std::string& mac, InterfaceTable& table);
std::string getLocalIP();
std::string getLocalMac();
std::string getMac();

void getAccurateIp(const std::string& key, const InterfaceTable& table, std::string& out);
void getAccurateMac(const std::string& key, const InterfaceTable& table, std::string& out);
void getFormatIpAddress(const InterfaceTable& table, std::string& out);
void getFormatMacAddress(const InterfaceTable& table, std::string& out);

// The key "allNetworkCard" asks for every interface at once.
std::string getLocalIpTool(const std::string& key);
std::string getLocalMacTool(const std::string& key);

std::vector<std::string> get_local_ip_list();
std::vector<std::string> getLocalIPList();
std::vector<std::string> getLocalIPv6List(bool filter);

// 0 found (buffer holds the colon-form MAC, *length its byte count, no
// terminating zero), 1 not found or system failure, 2 buffer too short.
int getMacByIP(char* buffer, int* length, const char* ip);

std::string get_local_mac();
std::string get_local_ip();
std::string getLocalAdaptersNameByIp(const std::string& ip);
int getAdapterState(int adapter);
std::string getAllMacAddr(const std::string& a, const std::string& b);

namespace sysinfo_detail {

// One interface as the socket requests report it. The scans below work on a
// list of these, so their rules do not depend on the host they run on.
struct InterfaceRecord {
    std::string name;
    bool hasFlags = false;
    int flags = 0;
    bool hasAddress = false;
    std::string ip;
    bool hasHardware = false;
    unsigned char mac[6] = {0, 0, 0, 0, 0, 0};
};

// Reads the kernel's interface list; false when the socket or list fails.
bool readInterfaces(std::vector<InterfaceRecord>& records);

std::string macColonText(const unsigned char* mac);

int scanFirst(const std::vector<InterfaceRecord>& records, std::string& ip, std::string& mac);
int scanTable(const std::vector<InterfaceRecord>& records, std::string& ip, std::string& mac,
              InterfaceTable& table);
std::vector<std::string> ipList(const std::vector<InterfaceRecord>& records);
int macByIp(const std::vector<InterfaceRecord>& records, char* buffer, int* length, const char* ip);

// The texts getLocalIpTool/getLocalMacTool compute from a table, before
// defaults.
std::string ipFromTable(const std::string& key, const InterfaceTable& table);
std::string macFromTable(const std::string& key, const InterfaceTable& table);

std::vector<std::string> filterIPv6(std::vector<std::string> list, bool filter);

}  // namespace sysinfo_detail

}  // namespace utils
