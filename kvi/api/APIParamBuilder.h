// The request builder of the API object: wraps the parameters of every trader-service
// operation into the envelope the trading server expects.
//
//   {"func": "future_trade",
//    "params": {"function": <operation>, "client_id": 6, "process_id": <pid>,
//               "user": <user name, empty before login>,
//               "param": {...the operation's parameters...}}}
//
// The server routes every trading operation through the one method "future_trade" and
// reads the operation's name inside. "param" is written only when the operation asks for
// its parameter builder.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "libs/base/src/net/RPCCommonParamBuilder.h"
#include "utils/bson.h"

namespace kvi {

// The client kind the server knows this library by.
constexpr int API_CLIENT_ID = 6;

class APIParamBuilder : public net::RPCCommonParamBuilder {
  public:
    explicit APIParamBuilder(const std::string& user);
    ~APIParamBuilder() override;

    // Writes "func" and opens "params" with "function", "client_id", "process_id" and
    // "user". Call once, first.
    void init(const char* operationName) override;
    // The builder of "param", opened on the first call; must follow init().
    bson::BSONObjBuilder* getParamBuilder() override;
    // Closes "param" (when opened), "params" and the document; getObj() then returns it.
    void done() override;

    const std::string& user() const { return m_strUser; }

  private:
    std::string m_strUser;
    boost::shared_ptr<bson::BSONObjBuilder> m_pEnvelopeBuilder;
};

}  // namespace kvi
