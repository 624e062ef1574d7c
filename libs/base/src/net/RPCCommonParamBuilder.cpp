#include "libs/base/src/net/RPCCommonParamBuilder.h"

#include <cstring>

namespace net {

RPCCommonParamBuilder::RPCCommonParamBuilder() : alloc(buffer), builder(512) {
    alloc.Malloc(0);  // the 12 header bytes stay reserved in front of the document
}

RPCCommonParamBuilder::~RPCCommonParamBuilder() {
    // The parameter body lives inside the request's buffer: close it first.
    paramBuilder.reset();
}

void RPCCommonParamBuilder::init(const char* method) {
    builder.append("func", method != nullptr ? method : "");
}

bson::BSONObjBuilder* RPCCommonParamBuilder::getParamBuilder() {
    if (!paramBuilder) {
        paramBuilder.reset(new bson::BSONObjBuilder(builder.subarrayStart("params")));
    }
    return paramBuilder.get();
}

void RPCCommonParamBuilder::done() {
    if (paramBuilder) {
        paramBuilder->doneFast();
    }
    const bson::BSONObj request = builder.done();
    const size_t size = static_cast<size_t>(request.objsize());
    void* at = alloc.Malloc(size);
    std::memcpy(at, request.objdata(), size);
    obj = request.getOwned();
}

}  // namespace net
