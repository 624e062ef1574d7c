// The standard parameter builder: the request document {"func": method,
// "params": {...}}, "func" first, with "params" carried under the BSON array
// type byte (4) although its body holds named fields; peers read it as an
// embedded document. done() places the document at byte 12 of the frame
// buffer.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "libs/base/src/net/NetPackageAlloc.h"
#include "libs/base/src/net/RPCParamBuilder.h"
#include "utils/bson.h"

namespace net {

class RPCCommonParamBuilder : public IRPCParamBuilder {
  public:
    RPCCommonParamBuilder();
    RPCCommonParamBuilder(const RPCCommonParamBuilder&) = delete;
    RPCCommonParamBuilder& operator=(const RPCCommonParamBuilder&) = delete;
    ~RPCCommonParamBuilder() override;

    void init(const char* method) override;
    bson::BSONObjBuilder* getParamBuilder() override;
    void done() override;
    NetPackageAlloc* getAlloc() override { return &alloc; }
    // An owned copy: it stays valid after the buffer has been framed.
    bson::BSONObj getObj() override { return obj; }

  protected:
    std::vector<uint8_t> buffer;
    NetPackageAlloc alloc;
    bson::BSONObjBuilder builder;
    boost::shared_ptr<bson::BSONObjBuilder> paramBuilder;
    bson::BSONObj obj;
};

}  // namespace net
