// Our own implementation of the second vendor's terminal-information interface: the
// machine's identity as "machine|sysname release|nodename"; no supplementary data.
#include "libs/vendor/include/HsFutuSystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>

int hundsun_getsysteminfo(char* info, int* infoLength, char* extra, int* extraLength) {
    if (infoLength != nullptr) {
        *infoLength = 0;
    }
    if (extraLength != nullptr) {
        *extraLength = 0;
    }
    if (extra != nullptr) {
        extra[0] = '\0';
    }
    if (info == nullptr || infoLength == nullptr) {
        return -1;
    }
    struct utsname name;
    if (uname(&name) != 0) {
        return -1;
    }
    const int written = std::snprintf(info, 512, "%s|%s %s|%s", name.machine, name.sysname,
                                      name.release, name.nodename);
    *infoLength = written < 0 ? 0 : (written < 512 ? written : 511);
    return 0;
}
