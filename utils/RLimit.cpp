#include "utils/RLimit.h"

#include <sys/resource.h>

namespace utils {

bool setMaxOpenFile(int limit) {
    if (limit < 0) {
        return false;
    }
    struct rlimit old;
    if (getrlimit(RLIMIT_NOFILE, &old) != 0) {
        return false;
    }
    const rlim_t wanted = static_cast<rlim_t>(limit);
    // A lowered hard limit cannot be raised again by an unprivileged process, and it
    // binds every child the host starts: keep it, or raise it, never lower it.
    struct rlimit next = old;
    next.rlim_cur = wanted;
    if (old.rlim_max != RLIM_INFINITY && wanted > old.rlim_max) {
        next.rlim_max = wanted;
    }
    if (setrlimit(RLIMIT_NOFILE, &next) == 0) {
        return true;
    }
    if (next.rlim_max != old.rlim_max) {
        // Not allowed to raise the hard limit: take as much as it allows.
        struct rlimit capped = old;
        capped.rlim_cur = old.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &capped) == 0) {
            return false;
        }
    }
    setrlimit(RLIMIT_NOFILE, &old);
    return false;
}

}  // namespace utils
