#include "qzservice/records/rpc_Structs_fixed_plain.h"

#include "utils/Codec.h"

namespace qzservice {

namespace {

// Each class lists its members once, in document order; the writer and the reader walk
// that list, so the two can never disagree on keys, types or order.
struct Writer {
    bson::BSONObjBuilder& b;

    template <class T>
    void operator()(const char* key, const T& value) const {
        utils::appendToBuilder(b, key, value);
    }

    void operator()(const char* key, const std::vector<CHistVolDataPtr>& list) const {
        bson::BSONArrayBuilder a(b.subarrayStart(key));
        for (const CHistVolDataPtr& item : list) {
            bson::BSONObjBuilder sub(a.subobjStart());
            if (item) {
                item->appendElements(sub);
            }
            sub.done();
        }
        a.done();
    }
};

struct Reader {
    const bson::BSONObj& obj;

    template <class T>
    void operator()(const char* key, T& value) const {
        utils::safeParseBson(obj, key, value);
    }

    void operator()(const char* key, std::vector<CHistVolDataPtr>& list) const {
        std::vector<bson::BSONElement> elems;
        if (!utils::codec_detail::arrayPositions(obj.getField(key), elems)) {
            return;
        }
        list.resize(elems.size());
        for (size_t i = 0; i < elems.size(); ++i) {
            if (elems[i].type() == bson::Object) {
                CHistVolDataPtr item(new CHistVolData());
                list[i] = item;
                item->bsonValueFromObj(elems[i].embeddedObject());
            }
        }
    }
};

}  // namespace

#define QZ_PLAIN_RECORD_IO(Class)                                     \
    void Class::appendElements(bson::BSONObjBuilder& builder) const { \
        members(*this, Writer{builder});                              \
    }                                                                 \
    void Class::bsonValueFromObj(bson::BSONObj obj) {                 \
        members(*this, Reader{obj});                                  \
    }

template <class Self, class Visit>
void CGlobalInfo::members(Self& s, Visit&& v) {
    v("m_strSeviceAddress", s.m_strSeviceAddress);
    v("m_strIndexServiceAddress", s.m_strIndexServiceAddress);
    v("m_strModelServiceAddress", s.m_strModelServiceAddress);
    v("m_strBrokerServiceAddress", s.m_strBrokerServiceAddress);
    v("m_strDaemonAddress", s.m_strDaemonAddress);
    v("m_strQuoterAddress", s.m_strQuoterAddress);
    v("m_strLog4cxxCfgFile", s.m_strLog4cxxCfgFile);
    v("m_strDaemonConfigAddr", s.m_strDaemonConfigAddr);
    v("m_strUpdateUrl", s.m_strUpdateUrl);
    v("m_strPortalUrl", s.m_strPortalUrl);
    v("m_bOrderRelyOnExchange", s.m_bOrderRelyOnExchange);
    v("m_nTradeThreadMaxParam", s.m_nTradeThreadMaxParam);
    v("m_nCompressType", s.m_nCompressType);
    v("m_dMinExportInterval", s.m_dMinExportInterval);
    v("m_nQueryHistoryDays", s.m_nQueryHistoryDays);
    v("m_nCalcCmdInterval", s.m_nCalcCmdInterval);
    v("m_bRevertCloseDirection", s.m_bRevertCloseDirection);
    v("m_bUseStockLongShortInFutures", s.m_bUseStockLongShortInFutures);
    v("m_strRestartTime", s.m_strRestartTime);
    v("m_strFeedBackManager", s.m_strFeedBackManager);
    v("m_strFeedBackPhone", s.m_strFeedBackPhone);
    v("m_strFeedBackCall", s.m_strFeedBackCall);
    v("m_strFeedBackMail", s.m_strFeedBackMail);
    v("m_strFeedBackQQ", s.m_strFeedBackQQ);
    v("m_strFeedBackSenderAccount", s.m_strFeedBackSenderAccount);
    v("m_strFeedBackSenderPass", s.m_strFeedBackSenderPass);
    v("m_strFeedBackSenderUserName", s.m_strFeedBackSenderUserName);
    v("m_strFeedBackMailServer", s.m_strFeedBackMailServer);
    v("m_strProxyAddress", s.m_strProxyAddress);
    v("m_strProtalUrl", s.m_strProtalUrl);
    v("m_bUseSqlite", s.m_bUseSqlite);
    v("m_bRunTaskByCpp", s.m_bRunTaskByCpp);
    v("m_bServiceOnlineVisible", s.m_bServiceOnlineVisible);
    v("m_strServiceOnlineUrl", s.m_strServiceOnlineUrl);
    v("m_strIncQueryBlacklist", s.m_strIncQueryBlacklist);
    v("m_bAsynInitAccount", s.m_bAsynInitAccount);
    v("m_nGlobalMessageNum", s.m_nGlobalMessageNum);
    v("m_nOrderServiceSleepTime", s.m_nOrderServiceSleepTime);
    v("m_bRestartEnable", s.m_bRestartEnable);
    v("m_nQueryRepurchaseDays", s.m_nQueryRepurchaseDays);
    v("m_strGetMacAddrPriority", s.m_strGetMacAddrPriority);
    v("m_bUseCustomizedPanel", s.m_bUseCustomizedPanel);
    v("m_bOrderServiceLog", s.m_bOrderServiceLog);
    v("m_bCommandLog", s.m_bCommandLog);
    v("m_bBackUpOrderFile", s.m_bBackUpOrderFile);
    v("m_bUseSPGetCTPSysInfo", s.m_bUseSPGetCTPSysInfo);
    v("m_bUseSPGetFemasSysInfo", s.m_bUseSPGetFemasSysInfo);
    v("m_bUseSPGetFeicSysInfo", s.m_bUseSPGetFeicSysInfo);
    v("m_nPersistMode", s.m_nPersistMode);
    v("m_nDealAvgPricePrecision", s.m_nDealAvgPricePrecision);
    v("m_bSynchronizeServerTimeOnce", s.m_bSynchronizeServerTimeOnce);
    v("m_bSuperPriceAllowMinus", s.m_bSuperPriceAllowMinus);
    v("m_nStyleLoginDialog", s.m_nStyleLoginDialog);
    v("m_strGmSeviceAddress", s.m_strGmSeviceAddress);
    v("m_strGmProxyAddress", s.m_strGmProxyAddress);
    v("m_strPublicMessageName", s.m_strPublicMessageName);
    v("m_strPublicMessageText", s.m_strPublicMessageText);
    v("m_bPublicMessageType", s.m_bPublicMessageType);
}
QZ_PLAIN_RECORD_IO(CGlobalInfo)

template <class Self, class Visit>
void CVersionInfo::members(Self& s, Visit&& v) {
    v("m_strExeNameMain", s.m_strExeNameMain);
    v("m_strExeName", s.m_strExeName);
    v("m_strProductName", s.m_strProductName);
    v("m_strBrowserExe", s.m_strBrowserExe);
    v("m_strBrowserName", s.m_strBrowserName);
    v("m_strRegion", s.m_strRegion);
    v("m_strInstallerFile", s.m_strInstallerFile);
    v("m_strAddress", s.m_strAddress);
    v("m_strBrokerName", s.m_strBrokerName);
}
QZ_PLAIN_RECORD_IO(CVersionInfo)

template <class Self, class Visit>
void CFileInfo::members(Self& s, Visit&& v) {
    v("m_filename", s.m_filename);
    v("m_md5", s.m_md5);
    v("m_bindata", s.m_bindata);
    v("m_content", s.m_content);
    v("m_compress", s.m_compress);
}
QZ_PLAIN_RECORD_IO(CFileInfo)

template <class Self, class Visit>
void CHistVolData::members(Self& s, Visit&& v) {
    v("m_startTime", s.m_startTime);
    v("m_endTime", s.m_endTime);
    v("m_volume", s.m_volume);
    v("m_volumePercent", s.m_volumePercent);
}
QZ_PLAIN_RECORD_IO(CHistVolData)

template <class Self, class Visit>
void CHistStockData::members(Self& s, Visit&& v) {
    v("m_code", s.m_code);
    v("m_enableFlag", s.m_enableFlag);
    v("m_exchange", s.m_exchange);
    v("m_avgSpread", s.m_avgSpread);
    v("m_avgBidSize", s.m_avgBidSize);
    v("m_avgAskSize", s.m_avgAskSize);
    v("m_avgTradeSize", s.m_avgTradeSize);
    v("m_avgVolatility", s.m_avgVolatility);
    v("m_ADV", s.m_ADV);
    v("m_depthSizeRatio", s.m_depthSizeRatio);
    v("m_volData", s.m_volData);
    v("m_avgVolatility2", s.m_avgVolatility2);
    v("m_others", s.m_others);
}
QZ_PLAIN_RECORD_IO(CHistStockData)

template <class Self, class Visit>
void PositionAdjustItem::members(Self& s, Visit&& v) {
    v("m_strExchangeID", s.m_strExchangeID);
    v("m_strInstrumentID", s.m_strInstrumentID);
    v("m_nDirection", s.m_nDirection);
    v("m_nHedgeFlag", s.m_nHedgeFlag);
    v("m_bIsToday", s.m_bIsToday);
    v("m_nVolume", s.m_nVolume);
    v("m_nSideFlag", s.m_nSideFlag);
}
QZ_PLAIN_RECORD_IO(PositionAdjustItem)

template <class Self, class Visit>
void COpenPriceAdjustItem::members(Self& s, Visit&& v) {
    v("m_strExchangeID", s.m_strExchangeID);
    v("m_strInstrumentID", s.m_strInstrumentID);
    v("m_nDirection", s.m_nDirection);
    v("m_nHedgeFlag", s.m_nHedgeFlag);
    v("m_bIsToday", s.m_bIsToday);
    v("m_dOpenPrice", s.m_dOpenPrice);
    v("m_dCost", s.m_dCost);
    v("m_nVolume", s.m_nVolume);
    v("m_nSideFlag", s.m_nSideFlag);
    v("m_nSecuAccount", s.m_nSecuAccount);
    v("m_dOpenCost", s.m_dOpenCost);
}
QZ_PLAIN_RECORD_IO(COpenPriceAdjustItem)

template <class Self, class Visit>
void ParentStatics::members(Self& s, Visit&& v) {
    v("m_strExchangeID", s.m_strExchangeID);
    v("m_strInstrumentID", s.m_strInstrumentID);
    v("m_nDirection", s.m_nDirection);
    v("m_nHedgeFlag", s.m_nHedgeFlag);
    v("m_nTodayPosition", s.m_nTodayPosition);
    v("m_nHistoryPosition", s.m_nHistoryPosition);
    v("m_nSideFlag", s.m_nSideFlag);
}
QZ_PLAIN_RECORD_IO(ParentStatics)

template <class Self, class Visit>
void CFakeProductAssets::members(Self& s, Visit&& v) {
    v("m_nPlaceHolder", s.m_nPlaceHolder);
}
QZ_PLAIN_RECORD_IO(CFakeProductAssets)

template <class Self, class Visit>
void CInterBankBondInfoConfig::members(Self& s, Visit&& v) {
    v("m_volume_per_page", s.m_volume_per_page);
    v("m_volume_pages", s.m_volume_pages);
    v("m_volume_send_once", s.m_volume_send_once);
    v("m_exchange_market", s.m_exchange_market);
    v("m_interest_payment_type", s.m_interest_payment_type);
    v("m_interest_payment_type_id", s.m_interest_payment_type_id);
    v("m_interest_rate_type", s.m_interest_rate_type);
    v("m_interest_rate_type_id", s.m_interest_rate_type_id);
    v("m_income_rate_type", s.m_income_rate_type);
    v("m_investor_rights_type", s.m_investor_rights_type);
    v("m_bond_grade_type", s.m_bond_grade_type);
}
QZ_PLAIN_RECORD_IO(CInterBankBondInfoConfig)

template <class Self, class Visit>
void CInterBankCounterpartyConfig::members(Self& s, Visit&& v) {
    v("m_rating_level", s.m_rating_level);
    v("m_counter_classfication", s.m_counter_classfication);
    v("m_business_type", s.m_business_type);
    v("m_counter_type", s.m_counter_type);
    v("m_header_bank", s.m_header_bank);
}
QZ_PLAIN_RECORD_IO(CInterBankCounterpartyConfig)

#undef QZ_PLAIN_RECORD_IO

}  // namespace qzservice
