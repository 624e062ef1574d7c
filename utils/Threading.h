// Thread names.
#pragma once

#include <boost/thread/thread.hpp>

namespace utils {

// Gives a thread a name for debuggers; it has no effect on this platform.
void setThreadName(boost::thread::id id, const char* name);

}  // namespace utils
