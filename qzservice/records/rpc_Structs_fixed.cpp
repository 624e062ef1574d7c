// Key operations of the fixed family that the schema cannot state: the deal statistics of
// a security fold every number of their key with its sign, unsigned enumerations included.
#include <string>

#include "qzservice/gen/RecordSupport.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"

namespace qzservice {

// The deal-statistics queries group deal records by this hash from seed 0. The hedge flag
// and the broker type hash as their signed decimal text, so a stray -1 groups as "-1" and
// not as 4294967295; for every registered value the two forms agree.
std::string CStockDealStatics::genKey(const std::string& exchangeId,
                                      const std::string& instrumentId, int direction,
                                      int offsetFlag, int hedgeFlag, int brokerType,
                                      int productId) {
    bson::StringBuilder sb;
    rec::kText(sb, exchangeId);
    rec::kSep(sb);
    rec::kText(sb, instrumentId);
    rec::kSep(sb);
    rec::kInt(sb, direction);
    rec::kSep(sb);
    rec::kInt(sb, offsetFlag);
    rec::kSep(sb);
    rec::kInt(sb, hedgeFlag);
    rec::kSep(sb);
    rec::kInt(sb, brokerType);
    rec::kSep(sb);
    rec::kInt(sb, productId);
    return sb.str();
}

long long CStockDealStatics::genHashKey(const std::string& exchangeId,
                                        const std::string& instrumentId, int direction,
                                        int offsetFlag, int hedgeFlag, int brokerType,
                                        int productId, long long start) {
    long long h = rec::hText(start, exchangeId);
    h = rec::hText(rec::hSep(h), instrumentId);
    h = rec::hInt(rec::hSep(h), direction);
    h = rec::hInt(rec::hSep(h), offsetFlag);
    h = rec::hInt(rec::hSep(h), hedgeFlag);
    h = rec::hInt(rec::hSep(h), brokerType);
    return rec::hInt(rec::hSep(h), productId);
}

void CStockDealStatics::toStream(bson::StringBuilder& sb) const {
    sb << genKey(m_strExchangeID, m_strInstrumentID, m_nDirection, m_nOffsetFlag, m_nHedgeFlag,
                 m_nBrokerType, m_nProductID);
}

long long CStockDealStatics::getHashKey(long long start, bool) const {
    return genHashKey(m_strExchangeID, m_strInstrumentID, m_nDirection, m_nOffsetFlag, m_nHedgeFlag,
                      m_nBrokerType, m_nProductID, start);
}

}  // namespace qzservice
