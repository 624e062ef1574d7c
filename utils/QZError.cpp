#include "utils/QZError.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "utils/QZErrorDefines.h"

namespace utils {

// The base entries are put in here rather than by a static initialiser: the
// singleton's lock is itself a static whose construction order against ours is
// not fixed, and the table must never be seen without them.
QZErrorManager::QZErrorManager() : m_errors(genBaseErrorMap()) {}

std::string QZErrorManager::getError(unsigned int code) const {
    auto it = m_errors.find(code);
    return it == m_errors.end() ? std::string() : it->second;
}

void QZErrorManager::addErrors(const std::map<unsigned int, std::string>& errors) {
    for (const auto& entry : errors) {
        replace(m_errors, entry.first, entry.second);
    }
}

QZError::QZError(int id)
    : m_nErrorId(id),
      m_strErrorMsg(CSingletonT<QZErrorManager>::instance()->getError(static_cast<unsigned>(id))) {}

bson::BSONObj QZError::toBson() const {
    return makeErrorBson(m_nErrorId, m_strErrorMsg);
}

bson::BSONObj QZError::makeErrorBson(int code, const std::string& msg) {
    bson::BSONObjBuilder b;
    b.append("ErrorID", code);
    b.append("ErrorMsg", msg);
    return b.obj();
}

bson::BSONObj QZError::makeErrorBson(const std::string& msg) {
    return makeErrorBson(QZ_ERROR_TEXT_ONLY, msg);
}

bson::BSONObj QZError::makeErrorBson(int code) {
    return makeErrorBson(
        code, CSingletonT<QZErrorManager>::instance()->getError(static_cast<unsigned>(code)));
}

namespace {

// An int32 as it is, an int64 cut to its low 32 bits, a double truncated toward zero
// (held to the int range, NaN an error code rather than success), anything else 0.
int errorIdOf(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::BSONType::NumberInt:
            return e._numberInt();
        case bson::BSONType::NumberLong:
            return static_cast<int>(static_cast<uint32_t>(e._numberLong()));
        case bson::BSONType::NumberDouble: {
            const double d = e._numberDouble();
            if (std::isnan(d) || d <= static_cast<double>(INT_MIN)) {
                return INT_MIN;
            }
            if (d >= static_cast<double>(INT_MAX)) {
                return INT_MAX;
            }
            return static_cast<int>(d);
        }
        default:
            return 0;
    }
}

}  // namespace

QZError QZError::parse(bson::BSONObj doc) {
    if (doc.objsize() <= 5) {
        return QZError();
    }
    bson::BSONElement id = doc.getFieldDotted("ErrorID");
    if (id.eoo()) {
        return QZError(QZ_ERROR_TEXT_ONLY, doc.toString(false, false));
    }
    return QZError(errorIdOf(id), doc["ErrorMsg"].String());
}

}  // namespace utils
