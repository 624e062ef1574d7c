// How a generated service client builds the parameters of one call:
// init(method), append parameters to getParamBuilder(), done(), then the
// transport sends the frame buffer of getAlloc().
#pragma once

#include <boost/shared_ptr.hpp>

#include "utils/bson.h"

namespace net {

class NetPackageAlloc;

class IRPCParamBuilder {
  public:
    virtual ~IRPCParamBuilder() = default;
    virtual void init(const char* method) = 0;
    virtual bson::BSONObjBuilder* getParamBuilder() = 0;
    virtual void done() = 0;
    virtual NetPackageAlloc* getAlloc() = 0;
    virtual bson::BSONObj getObj() = 0;

    // A new RPCCommonParamBuilder.
    static boost::shared_ptr<IRPCParamBuilder> createCommonBuilder();
};

}  // namespace net
