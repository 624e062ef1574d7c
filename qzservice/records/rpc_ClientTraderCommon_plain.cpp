#include "qzservice/records/rpc_ClientTraderCommon_plain.h"

#include "utils/Codec.h"

namespace qzservice {

namespace {

using utils::codec_detail::arrayPositions;

// Keys may name nested fields with dots; an absent key gives an end-of-object
// element.
bson::BSONElement field(const bson::BSONObj& obj, const char* key) {
    return obj.getFieldDotted(key);
}

void readInt(const bson::BSONObj& obj, const char* key, int& out) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        out = utils::codec_detail::toInt(e);
    }
}

void readDouble(const bson::BSONObj& obj, const char* key, double& out) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        out = utils::codec_detail::toDouble(e);
    }
}

void readBool(const bson::BSONObj& obj, const char* key, bool& out) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        out = utils::codec_detail::toBool(e);
    }
}

void readText(const bson::BSONObj& obj, const char* key, std::string& out) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        utils::codec_detail::readText(e, out);
    }
}

// Lists of data-model records, of ints, texts and doubles: the value codecs
// (resize to the array, each later record read against the one before it).
template <class T>
void readList(const bson::BSONObj& obj, const char* key, T& out) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        utils::Codec<T>::instance().bsonValue(e, out, true, nullptr);
    }
}

template <class T>
void writeList(bson::BSONObjBuilder& b, const char* key, const T& v) {
    utils::Codec<T>::instance().appendToBuilder(b, key, v);
}

template <class R>
void readRecord(const bson::BSONObj& obj, const char* key, R& rec) {
    bson::BSONElement e = field(obj, key);
    if (!e.eoo()) {
        utils::Codec<R>::instance().bsonValue(e, rec, true, nullptr);
    }
}

template <class R>
void writeRecord(bson::BSONObjBuilder& b, const char* key, const R& rec) {
    utils::Codec<R>::instance().appendToBuilder(b, key, rec);
}

// A list of plain records: one embedded document per element.
template <class P>
void writePlainList(bson::BSONObjBuilder& b, const char* key, const std::vector<P>& v) {
    bson::BSONArrayBuilder a(b.subarrayStart(key));
    for (const P& item : v) {
        bson::BSONObjBuilder sub(a.subobjStart());
        item.appendElements(sub);
        sub.done();
    }
    a.done();
}

template <class P>
void readPlainList(const bson::BSONObj& obj, const char* key, std::vector<P>& out) {
    std::vector<bson::BSONElement> elems;
    if (!arrayPositions(field(obj, key), elems)) {
        return;
    }
    out.resize(elems.size());
    for (size_t i = 0; i < elems.size(); ++i) {
        if (elems[i].type() == bson::Object) {
            out[i].bsonValueFromObj(elems[i].embeddedObject());
        }
    }
}

// A map as one array alternating key and value, in ascending key order.
void writeMap(bson::BSONObjBuilder& b, const char* key, const std::map<std::string, int>& m) {
    bson::BSONArrayBuilder a(b.subarrayStart(key));
    for (const auto& kv : m) {
        a.append(kv.first);
        a.append(kv.second);
    }
    a.done();
}

template <class P>
void writeMap(bson::BSONObjBuilder& b, const char* key, const std::map<std::string, P>& m) {
    bson::BSONArrayBuilder a(b.subarrayStart(key));
    for (const auto& kv : m) {
        a.append(kv.first);
        bson::BSONObjBuilder sub(a.subobjStart());
        kv.second.appendElements(sub);
        sub.done();
    }
    a.done();
}

// Pairs whose key the map holds already are dropped; the map is not emptied
// first. A trailing key without value is passed over.
void readValue(const bson::BSONElement& e, int& out) {
    out = utils::codec_detail::toInt(e);
}

template <class P>
void readValue(const bson::BSONElement& e, P& out) {
    if (e.type() == bson::Object) {
        out.bsonValueFromObj(e.embeddedObject());
    }
}

template <class V>
void readMap(const bson::BSONObj& obj, const char* key, std::map<std::string, V>& out) {
    std::vector<bson::BSONElement> elems;
    if (!arrayPositions(field(obj, key), elems)) {
        return;
    }
    for (size_t i = 0; i + 1 < elems.size(); i += 2) {
        std::string k;
        if (!elems[i].eoo()) {
            utils::codec_detail::readText(elems[i], k);
        }
        if (out.count(k) != 0) {
            continue;
        }
        V value{};
        if (!elems[i + 1].eoo()) {
            readValue(elems[i + 1], value);
        }
        out.emplace(k, value);
    }
}

}  // namespace

// ---------------------------------------------------------------- 26.107
// family

void StockCommissionInfo::appendElements(bson::BSONObjBuilder& b) const {
    writeRecord(b, "stock", stock);
    b.append("m_commissionRate", m_commissionRate);
    b.append("m_minCommision", m_minCommision);
    b.append("m_dTransFee", m_dTransFee);
    b.append("m_dMinTransFee", m_dMinTransFee);
    b.append("m_dBidStampTax", m_dBidStampTax);
    b.append("m_dAskStampTax", m_dAskStampTax);
    b.append("m_dMultiplier", m_dMultiplier);
}

void StockCommissionInfo::bsonValueFromObj(bson::BSONObj obj) {
    readRecord(obj, "stock", stock);
    if (field(obj, "m_commisionRate").eoo()) {
        readDouble(obj, "m_commissionRate", m_commissionRate);
    } else {
        readDouble(obj, "m_commisionRate", m_commissionRate);
    }
    readDouble(obj, "m_minCommision", m_minCommision);
    readDouble(obj, "m_dTransFee", m_dTransFee);
    readDouble(obj, "m_dMinTransFee", m_dMinTransFee);
    readDouble(obj, "m_dBidStampTax", m_dBidStampTax);
    readDouble(obj, "m_dAskStampTax", m_dAskStampTax);
    readInt(obj, "m_dMultiplier", m_dMultiplier);
}

void AccountCommissionInfo::appendElements(bson::BSONObjBuilder& b) const {
    bson::BSONObjBuilder sub(b.subobjStart("m_account"));
    if (m_account) {
        m_account->appendElements(sub);
    }
    sub.done();
    writeMap(b, "m_commissions", m_commissions);
}

void AccountCommissionInfo::bsonValueFromObj(bson::BSONObj obj) {
    bson::BSONElement e = field(obj, "m_account");
    if (e.type() == bson::Object) {
        CAccountInfoPtr account(new CAccountInfo());
        account->bsonValueFromObj(e.embeddedObject(), true, nullptr);
        m_account = account;
    }
    readMap(obj, "m_commissions", m_commissions);
}

void CFtConfigAccountGroup::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_strName", m_strName);
    writeList(b, "m_accounts", m_accounts);
    writeMap(b, "m_weights", m_weights);
    b.appendBool("m_bPassRc", m_bPassRc);
}

void CFtConfigAccountGroup::bsonValueFromObj(bson::BSONObj obj) {
    readText(obj, "m_strName", m_strName);
    readList(obj, "m_accounts", m_accounts);
    readMap(obj, "m_weights", m_weights);
    readBool(obj, "m_bPassRc", m_bPassRc);
}

void UpdateTradeConfigReq::appendElements(bson::BSONObjBuilder& b) const {
    writeList(b, "accounts", accounts);
    writeList(b, "accountConfigs", accountConfigs);
    writePlainList(b, "groups", groups);
    writeList(b, "brokers", brokers);
    bson::BSONArrayBuilder a(b.subarrayStart("commissionInfos"));
    for (const AccountCommissionInfoPtr& info : commissionInfos) {
        bson::BSONObjBuilder sub(a.subobjStart());
        if (info) {
            info->appendElements(sub);
        }
        sub.done();
    }
    a.done();
}

void UpdateTradeConfigReq::bsonValueFromObj(bson::BSONObj obj) {
    readList(obj, "accounts", accounts);
    readList(obj, "accountConfigs", accountConfigs);
    readPlainList(obj, "groups", groups);
    readList(obj, "brokers", brokers);
    std::vector<bson::BSONElement> elems;
    if (arrayPositions(field(obj, "commissionInfos"), elems)) {
        commissionInfos.resize(elems.size());
        for (size_t i = 0; i < elems.size(); ++i) {
            if (elems[i].type() == bson::Object) {
                AccountCommissionInfoPtr info(new AccountCommissionInfo());
                info->bsonValueFromObj(elems[i].embeddedObject());
                commissionInfos[i] = info;
            }
        }
    }
}

void CSysCategoryGroup::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_nID", m_nID);
    writeList(b, "m_categoryList", m_categoryList);
    writeList(b, "m_stockList", m_stockList);
}

void CSysCategoryGroup::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "m_nID", m_nID);
    readList(obj, "m_categoryList", m_categoryList);
    readList(obj, "m_stockList", m_stockList);
}

void CSysCategoryLogicGroup::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_nID", m_nID);
    b.append("m_strLogicExpression", m_strLogicExpression);
}

void CSysCategoryLogicGroup::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "m_nID", m_nID);
    readText(obj, "m_strLogicExpression", m_strLogicExpression);
}

void CUserStockPool::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_nID", m_nID);
    b.append("m_strName", m_strName);
    writeList(b, "m_stocks", m_stocks);
}

void CUserStockPool::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "m_nID", m_nID);
    readText(obj, "m_strName", m_strName);
    readList(obj, "m_stocks", m_stocks);
}

void CFtInstrumentStopLoss::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_nFakePlaceHolder", m_nFakePlaceHolder);
}

void CFtInstrumentStopLoss::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "m_nFakePlaceHolder", m_nFakePlaceHolder);
}

void CFtAccountStopLoss::appendElements(bson::BSONObjBuilder& b) const {
    b.appendBool("m_bAccordToProcess", m_bAccordToProcess);
    b.appendBool("m_bEnableMinCapital", m_bEnableMinCapital);
    b.append("m_dMinCapital", m_dMinCapital);
    b.append("m_dMinCapitalHintRate", m_dMinCapitalHintRate);
    writeMap(b, "m_instrumentStopLossMap", m_instrumentStopLossMap);
}

void CFtAccountStopLoss::bsonValueFromObj(bson::BSONObj obj) {
    readBool(obj, "m_bAccordToProcess", m_bAccordToProcess);
    readBool(obj, "m_bEnableMinCapital", m_bEnableMinCapital);
    readDouble(obj, "m_dMinCapital", m_dMinCapital);
    readDouble(obj, "m_dMinCapitalHintRate", m_dMinCapitalHintRate);
    readMap(obj, "m_instrumentStopLossMap", m_instrumentStopLossMap);
}

void CFtMarginRateLimit::appendElements(bson::BSONObjBuilder& b) const {
    b.append("m_dBalanceThreshold", m_dBalanceThreshold);
    b.append("m_eMarginDenominator", m_eMarginDenominator);
    b.append("m_dMarginRate", m_dMarginRate);
}

void CFtMarginRateLimit::bsonValueFromObj(bson::BSONObj obj) {
    readDouble(obj, "m_dBalanceThreshold", m_dBalanceThreshold);
    readInt(obj, "m_eMarginDenominator", m_eMarginDenominator);
    readDouble(obj, "m_dMarginRate", m_dMarginRate);
}

// ---------------------------------------------------------------- 26.108
// family

void NotifyMsg::appendElements(bson::BSONObjBuilder& b) const {
    b.append("msgLevel", msgLevel);
    b.append("msgTime", msgTime);
    b.append("projectName", projectName);
    b.append("msgContent", msgContent);
}

void NotifyMsg::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "msgLevel", msgLevel);
    readInt(obj, "msgTime", msgTime);
    readText(obj, "projectName", projectName);
    readText(obj, "msgContent", msgContent);
}

void CMsgOption::appendElements(bson::BSONObjBuilder& b) const {
    b.appendBool("isProportion", isProportion);
    b.appendBool("isMultipled", isMultipled);
    b.appendBool("isPolling", isPolling);
    b.appendBool("isPositiveTrend", isPositiveTrend);
    b.appendBool("netValueDisplay", netValueDisplay);
    b.append("typeName", typeName);
    b.append("nProductId", nProductId);
    b.append("nAssetsRcId", nAssetsRcId);
    b.appendBool("isSingle", isSingle);
    b.append("key", key);
}

void CMsgOption::bsonValueFromObj(bson::BSONObj obj) {
    readBool(obj, "isProportion", isProportion);
    readBool(obj, "isMultipled", isMultipled);
    readBool(obj, "isPolling", isPolling);
    readBool(obj, "isPositiveTrend", isPositiveTrend);
    readBool(obj, "netValueDisplay", netValueDisplay);
    readText(obj, "typeName", typeName);
    readInt(obj, "nProductId", nProductId);
    readInt(obj, "nAssetsRcId", nAssetsRcId);
    readBool(obj, "isSingle", isSingle);
    readText(obj, "key", key);
}

void CStopLossMsgOption::appendElements(bson::BSONObjBuilder& b) const {
    b.append("stopLossType", stopLossType);
    b.appendBool("isExecuting", isExecuting);
    b.appendBool("isPolling", isPolling);
    b.appendBool("autoExe", autoExe);
}

void CStopLossMsgOption::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "stopLossType", stopLossType);
    readBool(obj, "isExecuting", isExecuting);
    readBool(obj, "isPolling", isPolling);
    readBool(obj, "autoExe", autoExe);
}

void CGetLimitRateRet::appendElements(bson::BSONObjBuilder& b) const {
    b.appendBool("m_success", m_success);
    writeRecord(b, "m_limitRange", m_limitRange);
    b.append("m_index", m_index);
}

void CGetLimitRateRet::bsonValueFromObj(bson::BSONObj obj) {
    readBool(obj, "m_success", m_success);
    readRecord(obj, "m_limitRange", m_limitRange);
    readInt(obj, "m_index", m_index);
}

void CGetWeightedSumRet::appendElements(bson::BSONObjBuilder& b) const {
    writeList(b, "m_nameDeprecated", m_nameDeprecated);
    writeList(b, "m_valueDeprecated", m_valueDeprecated);
    writeList(b, "m_thisValueDeprecated", m_thisValueDeprecated);
    writeList(b, "m_infoDeprecated", m_infoDeprecated);
    b.append("m_type", m_type);
    writeList(b, "m_vResult", m_vResult);
}

void CGetWeightedSumRet::bsonValueFromObj(bson::BSONObj obj) {
    readList(obj, "m_nameDeprecated", m_nameDeprecated);
    readList(obj, "m_valueDeprecated", m_valueDeprecated);
    readList(obj, "m_thisValueDeprecated", m_thisValueDeprecated);
    readList(obj, "m_infoDeprecated", m_infoDeprecated);
    readInt(obj, "m_type", m_type);
    readList(obj, "m_vResult", m_vResult);
}

void CDealWeightedSumRet::appendElements(bson::BSONObjBuilder& b) const {
    b.appendBool("m_res", m_res);
    b.append("m_msg", m_msg);
    b.append("m_limitRate", m_limitRate);
    b.append("m_direction", m_direction);
    b.append("m_range", m_range);
    b.appendBool("m_validRate", m_validRate);
    b.append("m_eBreak", m_eBreak);
}

void CDealWeightedSumRet::bsonValueFromObj(bson::BSONObj obj) {
    readBool(obj, "m_res", m_res);
    readText(obj, "m_msg", m_msg);
    readDouble(obj, "m_limitRate", m_limitRate);
    readInt(obj, "m_direction", m_direction);
    readInt(obj, "m_range", m_range);
    readBool(obj, "m_validRate", m_validRate);
    readInt(obj, "m_eBreak", m_eBreak);
}

void CExternalProduct::appendElements(bson::BSONObjBuilder& b) const {
    b.append("id", id);
    b.append("platform_id", platform_id);
    b.append("m_strName", m_strName);
    b.append("m_strAddress", m_strAddress);
    b.append("m_strUserName", m_strUserName);
    b.append("m_strPasswd", m_strPasswd);
}

void CExternalProduct::bsonValueFromObj(bson::BSONObj obj) {
    readInt(obj, "id", id);
    readInt(obj, "platform_id", platform_id);
    readText(obj, "m_strName", m_strName);
    readText(obj, "m_strAddress", m_strAddress);
    readText(obj, "m_strUserName", m_strUserName);
    readText(obj, "m_strPasswd", m_strPasswd);
}

void CInstrumentExpire::appendElements(bson::BSONObjBuilder& b) const {
    b.append("market", market);
    b.append("instrument", instrument);
    b.append("remainDate", remainDate);
    b.append("expireDate", expireDate);
}

void CInstrumentExpire::bsonValueFromObj(bson::BSONObj obj) {
    readText(obj, "market", market);
    readText(obj, "instrument", instrument);
    readInt(obj, "remainDate", remainDate);
    readText(obj, "expireDate", expireDate);
}

}  // namespace qzservice
