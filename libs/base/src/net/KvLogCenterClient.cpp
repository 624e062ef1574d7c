#include "libs/base/src/net/KvLogCenterClient.h"

#include <utility>

namespace net {

CKvLogCenterClient::CKvLogCenterClient(boost::shared_ptr<RPCClient> client)
    : m_client(std::move(client)) {}

CKvLogCenterClient::~CKvLogCenterClient() = default;

void CKvLogCenterClient::start() {}

void CKvLogCenterClient::writeLog(const std::string&, long long, const std::string&,
                                  bson::BSONObj) {}

void CKvLogCenterClient::writeRespLog(const std::string&, long long, const std::string&, int,
                                      bson::BSONObj) {}

}  // namespace net
