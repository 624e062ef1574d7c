// Our own implementation of the first vendor's terminal-information interface: the
// operating system's identity as "sysname;nodename;release;machine".
#include "libs/vendor/include/LinuxDataCollect.h"

#include <sys/utsname.h>

#include <cstdio>

int CTP_GetSystemInfo(char* buffer, int& length) {
    length = 0;
    if (buffer == nullptr) {
        return -1;
    }
    struct utsname name;
    if (uname(&name) != 0) {
        return -1;
    }
    // Well inside the 1024 bytes every caller provides.
    const int written = std::snprintf(buffer, 512, "%s;%s;%s;%s", name.sysname, name.nodename,
                                      name.release, name.machine);
    length = written < 0 ? 0 : (written < 512 ? written : 511);
    return 0;
}
