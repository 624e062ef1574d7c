#include "libs/base/src/net/RPCParamBuilder.h"

#include "libs/base/src/net/RPCCommonParamBuilder.h"

namespace net {

boost::shared_ptr<IRPCParamBuilder> IRPCParamBuilder::createCommonBuilder() {
    return boost::shared_ptr<IRPCParamBuilder>(new RPCCommonParamBuilder());
}

}  // namespace net
