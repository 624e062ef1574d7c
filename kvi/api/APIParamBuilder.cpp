#include "kvi/api/APIParamBuilder.h"

#include <cstring>

#include "qzservice/rpc_QZServiceCommonConst.h"
#include "utils/sysutils.h"

namespace kvi {

APIParamBuilder::APIParamBuilder(const std::string& user) : m_strUser(user) {}

APIParamBuilder::~APIParamBuilder() {
    // Both nested builders write into the outer one's buffer: close inner first.
    paramBuilder.reset();
    m_pEnvelopeBuilder.reset();
}

void APIParamBuilder::init(const char* operationName) {
    if (m_pEnvelopeBuilder) {
        return;  // a second init would write a second envelope into the same document
    }
    builder.append("func", qzservice::QZSERVICE_CMD_FUTURE_TRADE);
    m_pEnvelopeBuilder.reset(new bson::BSONObjBuilder(builder.subobjStart("params")));
    m_pEnvelopeBuilder->append("function", operationName != nullptr ? operationName : "");
    m_pEnvelopeBuilder->append("client_id", static_cast<int>(API_CLIENT_ID));
    m_pEnvelopeBuilder->append("process_id", static_cast<int>(utils::getPid()));
    m_pEnvelopeBuilder->append("user", m_strUser);
}

bson::BSONObjBuilder* APIParamBuilder::getParamBuilder() {
    if (!m_pEnvelopeBuilder) {
        // Without an envelope there is nowhere to put "param"; an empty operation name
        // keeps the document well formed instead of writing outside any object.
        init("");
    }
    if (!paramBuilder) {
        paramBuilder.reset(new bson::BSONObjBuilder(m_pEnvelopeBuilder->subobjStart("param")));
    }
    return paramBuilder.get();
}

void APIParamBuilder::done() {
    if (!m_pEnvelopeBuilder) {
        init("");
    }
    if (paramBuilder) {
        paramBuilder->doneFast();
    }
    m_pEnvelopeBuilder->doneFast();
    const bson::BSONObj request = builder.done();
    const size_t size = static_cast<size_t>(request.objsize());
    void* at = alloc.Malloc(size);
    std::memcpy(at, request.objdata(), size);
    obj = request.getOwned();
}

}  // namespace kvi
