// The base table of the library's error codes and their messages (UTF-8).
#pragma once

#include <map>
#include <string>

namespace utils {

std::map<unsigned int, std::string> genBaseErrorMap();

}  // namespace utils
