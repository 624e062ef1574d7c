#include "qzservice/records/rpc_QZServiceCommon_plain.h"

#include "utils/Codec.h"

namespace qzservice {

void CClientInfo::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append("m_nClientID", m_nClientID);
    builder.append("m_strUserName", m_strUserName);
}

void CClientInfo::bsonValueFromObj(bson::BSONObj obj) {
    bson::BSONElement id = obj.getField("m_nClientID");
    if (!id.eoo()) {
        m_nClientID = utils::codec_detail::toInt(id);
    }
    bson::BSONElement name = obj.getField("m_strUserName");
    if (name.type() == bson::String) {
        m_strUserName.assign(name.valuestr(), name.valuestrsize() - 1);
    }
}

}  // namespace qzservice
