#pragma once
// Terminal identity sent to the trading server with the login and every order command.

#include <string>

namespace kvi {

// The local MAC address, six upper-case hexadecimal pairs joined by colons, taken once
// per process and kept (printable ASCII only). The arguments are not consulted.
std::string getLocalMac(const std::string& excludedKinds = std::string(),
                        const std::string& serverHost = std::string(), bool flag = false);

// Separator of the fields of an order command's local information.
extern const char* const ORDER_LOCAL_INFO_SPLITTER;

// The local information an order command carries: local IP, MAC, a new GUID, the
// extended CPU identity, BIOS identifier and disk name (each with the separator's first
// character replaced by its hexadecimal code), then CPU identifier, user name and disk
// information as they are, joined by the separator.
std::string genLocalInfo(const std::string& localIp, const std::string& macAddr);

// Terminal-information blobs of the two vendor libraries, Base64 without padding;
// filled once per process by collectHostInfo(), empty until then.
extern std::string g_CTPSysinfo;
extern std::string g_HSsysinfo;
void collectHostInfo();

}  // namespace kvi
