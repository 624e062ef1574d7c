#include "utils/Threading.h"

namespace utils {

void setThreadName(boost::thread::id /*id*/, const char* /*name*/) {}

}  // namespace utils
