#include "utils/QZErrorDefines.h"

#include "utils/QZError.h"

namespace utils {

std::map<unsigned int, std::string> genBaseErrorMap() {
    std::map<unsigned int, std::string> errors;
    replace(errors, 0u, std::string("成功"));
    replace(errors, 200000u, std::string("未建立连接"));
    replace(errors, 200001u, std::string("未登录"));
    replace(errors, 200002u, std::string("初始化未完成"));
    replace(errors, 200003u, std::string("超时"));
    replace(errors, 200004u, std::string("未找到账号"));
    replace(errors, 200005u, std::string("未找到处理函数"));
    replace(errors, 200006u, std::string("无效的请求参数"));
    return errors;
}

}  // namespace utils
