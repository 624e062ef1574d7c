#include "kvi/api/session/MacAddress.h"

#include "libs/vendor/include/HsFutuSystemInfo.h"
#include "libs/vendor/include/LinuxDataCollect.h"
#include "utils/SysInfo.h"
#include "utils/stream.h"
#include "utils/strings.h"
#include "utils/sysutils.h"

namespace kvi {

const char* const ORDER_LOCAL_INFO_SPLITTER = "|";

std::string g_CTPSysinfo;
std::string g_HSsysinfo;

std::string getLocalMac(const std::string&, const std::string&, bool) {
    static const std::string mac = utils::filterInvalidString(utils::getLocalMac());
    return mac;
}

std::string genLocalInfo(const std::string& localIp, const std::string& macAddr) {
    const std::string splitter = ORDER_LOCAL_INFO_SPLITTER;
    const char keyword = splitter.empty() ? '|' : splitter[0];
    const std::string fields[] = {
        localIp,
        macAddr,
        utils::getGuid(),
        utils::convKeyword(utils::getCpuIdEx(), keyword),
        utils::convKeyword(utils::getBiosId(false), keyword),
        utils::convKeyword(utils::getDiskName(), keyword),
        utils::getCpuId(true),
        utils::getUserName(),
        utils::getDiskInfo(),
    };
    std::string text;
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i) {
        if (i != 0) {
            text += splitter;
        }
        text += fields[i];
    }
    return text;
}

void collectHostInfo() {
    char buffer[1024] = {0};
    int length = 0;
    CTP_GetSystemInfo(buffer, length);
    if (length > 0 && length <= static_cast<int>(sizeof(buffer))) {
        utils::encodeBase64(reinterpret_cast<const unsigned char*>(buffer), length, g_CTPSysinfo);
    }
    char second[512] = {0};
    int secondLength = 0;
    length = 0;
    hundsun_getsysteminfo(buffer, &length, second, &secondLength);
    if (length > 0 && length <= static_cast<int>(sizeof(buffer))) {
        utils::encodeBase64(reinterpret_cast<const unsigned char*>(buffer), length, g_HSsysinfo);
    }
}

}  // namespace kvi
