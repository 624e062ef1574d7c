// The plain records that trader-service operations carry: written apart from the
// generated units, so that those need not parse the plain records' headers.
#include "kvi/client/rpc_ClientTraderCore.h"
#include "qzservice/records/rpc_ClientTraderCommon_plain.h"

namespace qzservice {
namespace client_detail {

void putPlain(bson::BSONObjBuilder& b, const char* key, const UpdateTradeConfigReq& rec) {
    bson::BSONObjBuilder sub(b.subobjStart(key));
    rec.appendElements(sub);
    sub.done();
}

void putPlain(bson::BSONObjBuilder& b, const char* key,
              const boost::shared_ptr<AccountCommissionInfo>& rec) {
    bson::BSONObjBuilder sub(b.subobjStart(key));
    if (rec) {
        rec->appendElements(sub);
    }
    sub.done();
}

}  // namespace client_detail
}  // namespace qzservice
