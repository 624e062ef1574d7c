// Host and process identification: short printable texts that describe the
// machine and the running process (sent to the server as terminal
// information at login, and used as the thread prefix of log lines).
//
// Costly identifiers are computed once per process and kept; every later
// call returns a copy. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Text filters: a byte is printable when it lies in 32..126.
bool isInvalidString(const std::string& text);
std::string filterInvalidString(const std::string& text);
// Cuts a zero-terminated text in place at its first CR or LF.
void filter_enter(char* text);

// Process and paths.
int getPid();
std::string getThreadName();  // pthread_self() as "%#lx"
std::string getAppName();
std::string getAppFullPath();
std::string getAppDir();
std::string getAppDataDir();

// CPU identity. getCpuId(regs, leaf) stores EAX, EBX, ECX, EDX into regs[0..3].
void getCpuId(uint32_t* regs, uint32_t leaf);
std::string getCpuVendor();
std::string getCpuBrand();
std::string getCpuSerialNumber(bool full);
std::string getCpuId(bool full);
std::string getCpuIdEx();

// Disk identity.
std::string getDiskInfo();
std::string getSimpleHardDiskNum();
std::string getSimpleDiskId();
std::string getDiskName();
std::string getDiskId();
std::string getDiskVolumeSerialNumber();
std::string getDiskSerialNumber();
bool getFreeDiskSpace(double& freeSpace);
int getSysDisk();

// Other identifiers.
std::string getGuid();
std::string getUserName();
std::string getBiosId(bool flag);
std::string getOsManufacturer();
std::string getSystemVersion();
std::string getLocalIp();

// Process control: not available on this platform, every call is a no-op.
int startProcess(const std::string& program, const std::string& args);
int startProcess(const std::string& program, const std::vector<std::string>& args);
int startProcessWithOutQuotation(const std::string& program, const std::string& args);
void killProcesses(const std::string& name);
void killProcessesFull(const std::string& name);
bool isProcessAlive(unsigned int pid, const std::string& name);
bool isProcessAlive(const std::string& name);
bool isProcessAliveFull(const std::string& name, std::string& out);
int execmd(char* cmd, char* result);

}  // namespace utils
