#include "kvi/KvError.h"

namespace kvi {

KvError::KvError() : m_nErrorID(0) {}

KvError::KvError(int id) : m_nErrorID(id) {}

KvError::KvError(int id, const std::string& msg) : m_nErrorID(id), m_strErrorMsg(msg) {}

void KvError::setErrorId(int id) {
    m_nErrorID = id;
}

void KvError::setErrorMsg(const std::string& msg) {
    m_strErrorMsg = msg;
}

int KvError::errorID() const {
    return m_nErrorID;
}

const char* KvError::errorMsg() const {
    return m_strErrorMsg.c_str();
}

bool KvError::isSuccess() const {
    return m_nErrorID == 0;
}

bool KvError::operator!() const {
    return m_nErrorID == 0;
}

bool KvError::__bool__() const {
    return m_nErrorID != 0;
}

}  // namespace kvi
