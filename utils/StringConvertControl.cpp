#include "utils/StringConvertControl.h"

namespace utils {

void StringConvertControl::init() {
    setUTF8ToGbk(false);
    setGbkToUTF8(false);
}

}  // namespace utils
