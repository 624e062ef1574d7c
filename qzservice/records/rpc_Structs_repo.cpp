// Key operations of the repo family that the schema cannot state: a repurchase contract
// whose direction hashes with its sign, and two derived records that take their base's
// hash key although their own static key functions differ.
#include <string>

#include "qzservice/gen/RecordSupport.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"

namespace qzservice {

// The direction folds with its sign even though no negative direction is registered, so a
// contract decoded with a stray negative direction keeps the hash the counter computes.
std::string CRepurchaseAgreementContractInfo::genKey(const CAccountInfoPtr& account,
                                                     const std::string& exchange,
                                                     const std::string& pledgeExchange,
                                                     int direction, const std::string& orderSysId,
                                                     int originalDate) {
    bson::StringBuilder sb;
    rec::kRecord(sb, account.get());
    rec::kSep(sb);
    rec::kText(sb, exchange);
    rec::kSep(sb);
    rec::kText(sb, pledgeExchange);
    rec::kSep(sb);
    rec::kInt(sb, direction);
    rec::kSep(sb);
    rec::kText(sb, orderSysId);
    rec::kSep(sb);
    rec::kInt(sb, originalDate);
    return sb.str();
}

long long CRepurchaseAgreementContractInfo::genHashKey(const CAccountInfoPtr& account,
                                                       const std::string& exchange,
                                                       const std::string& pledgeExchange,
                                                       int direction, const std::string& orderSysId,
                                                       int originalDate, long long start) {
    long long h = rec::hRecord(start, account.get());
    h = rec::hText(rec::hSep(h), exchange);
    h = rec::hText(rec::hSep(h), pledgeExchange);
    h = rec::hInt(rec::hSep(h), direction);
    h = rec::hText(rec::hSep(h), orderSysId);
    return rec::hInt(rec::hSep(h), originalDate);
}

void CRepurchaseAgreementContractInfo::toStream(bson::StringBuilder& sb) const {
    sb << genKey(m_accountInfo, m_strExchangeID, m_strPledgeExchangeID, m_eBackDirection,
                 m_strOrderSysID, m_nOriginalDate);
}

long long CRepurchaseAgreementContractInfo::getHashKey(long long start, bool) const {
    return genHashKey(m_accountInfo, m_strExchangeID, m_strPledgeExchangeID, m_eBackDirection,
                      m_strOrderSysID, m_nOriginalDate, start);
}

// An OTC wealth product is found by its instrument's key; its own static key functions
// have no key member to work on.
std::string CSOTCInstrumentDetail::genKey() {
    return std::string();
}

long long CSOTCInstrumentDetail::genHashKey(long long start) {
    return start;
}

void CSOTCInstrumentDetail::toStream(bson::StringBuilder& sb) const {
    CInstrumentDetail::toStream(sb);
}

long long CSOTCInstrumentDetail::getHashKey(long long start, bool) const {
    return CInstrumentDetail::getHashKey(start, false);
}

// The product's statistics of a position hash like the position statistics they extend,
// so both land in the same slot; the key text also carries the product's own key text,
// written right after the position's with no separator.
std::string CPositionProductStatics::genKey(const std::string& key) {
    return key;
}

long long CPositionProductStatics::genHashKey(const std::string& key, long long start) {
    return rec::hText(start, key);
}

void CPositionProductStatics::toStream(bson::StringBuilder& sb) const {
    CPositionStatics::toStream(sb);
    rec::kText(sb, m_strKey);
}

long long CPositionProductStatics::getHashKey(long long start, bool) const {
    return CPositionStatics::getHashKey(start, false);
}

}  // namespace qzservice
