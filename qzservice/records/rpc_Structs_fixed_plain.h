// Plain records of the core module: the client's global configuration and version
// information, files carried in documents, historical statistics of a security, position
// and open-price adjustments, parent position figures and inter-bank settings.
//
// They live outside the type registry: no base, no type id, no virtual operation. Each
// writes every member, in declaration order, under the member's own name into a document
// the caller opened (no type element, no extension text), and reads them back key by key
// with the lenient rules of the value codecs: a missing key leaves its member as it was,
// a key of another type gives the type's fallback (see each reader), and keys that name no
// member are ignored.
#pragma once

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "utils/bson.h"

namespace qzservice {

// The trading client's global configuration. The feedback contact and the mail account
// through which feedback is sent are deployment settings: they start empty and are filled
// from the deployment's configuration (the sender's password is never compiled in).
class CGlobalInfo {
  public:
    CGlobalInfo() = default;

    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strSeviceAddress;
    std::string m_strIndexServiceAddress;
    std::string m_strModelServiceAddress;
    std::string m_strBrokerServiceAddress;
    std::string m_strDaemonAddress;
    std::string m_strQuoterAddress;
    std::string m_strLog4cxxCfgFile;
    std::string m_strDaemonConfigAddr;
    std::string m_strUpdateUrl;
    std::string m_strPortalUrl;
    bool m_bOrderRelyOnExchange = true;
    int m_nTradeThreadMaxParam = 200;
    int m_nCompressType = 0;
    double m_dMinExportInterval = 3.0;
    int m_nQueryHistoryDays = 7;
    int m_nCalcCmdInterval = 500;
    bool m_bRevertCloseDirection = true;
    bool m_bUseStockLongShortInFutures = false;
    // A time of day as HHMMSS.
    std::string m_strRestartTime = "085000";
    std::string m_strFeedBackManager;
    std::string m_strFeedBackPhone;
    std::string m_strFeedBackCall;
    std::string m_strFeedBackMail;
    std::string m_strFeedBackQQ;
    std::string m_strFeedBackSenderAccount;
    std::string m_strFeedBackSenderPass;
    std::string m_strFeedBackSenderUserName;
    std::string m_strFeedBackMailServer;
    std::string m_strProxyAddress;
    // Not the same member as m_strPortalUrl: both travel, under their own keys.
    std::string m_strProtalUrl;
    bool m_bUseSqlite = false;
    bool m_bRunTaskByCpp = true;
    bool m_bServiceOnlineVisible = false;
    std::string m_strServiceOnlineUrl;
    std::string m_strIncQueryBlacklist;
    bool m_bAsynInitAccount = true;
    int m_nGlobalMessageNum = 1;
    int m_nOrderServiceSleepTime = 500;
    bool m_bRestartEnable = true;
    int m_nQueryRepurchaseDays = 365;
    std::string m_strGetMacAddrPriority;
    bool m_bUseCustomizedPanel = false;
    bool m_bOrderServiceLog = false;
    bool m_bCommandLog = false;
    bool m_bBackUpOrderFile = false;
    bool m_bUseSPGetCTPSysInfo = true;
    bool m_bUseSPGetFemasSysInfo = true;
    bool m_bUseSPGetFeicSysInfo = true;
    int m_nPersistMode = 1;
    int m_nDealAvgPricePrecision = -1;
    bool m_bSynchronizeServerTimeOnce = false;
    bool m_bSuperPriceAllowMinus = false;
    int m_nStyleLoginDialog = 0;
    std::string m_strGmSeviceAddress;
    std::string m_strGmProxyAddress;
    std::string m_strPublicMessageName;
    std::string m_strPublicMessageText;
    bool m_bPublicMessageType = false;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// Version and installation information of the client.
class CVersionInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strExeNameMain;
    std::string m_strExeName;
    std::string m_strProductName;
    std::string m_strBrowserExe;
    std::string m_strBrowserName;
    std::string m_strRegion;
    std::string m_strInstallerFile;
    std::string m_strAddress;
    std::string m_strBrokerName;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// A file carried in a document.
class CFileInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    // `m_bindata` takes an owned copy of an embedded document or of an array (then a
    // document whose keys are the array's indexes); other types leave it as it was.
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_filename;
    std::string m_md5;
    bson::BSONObj m_bindata;
    std::string m_content;
    int m_compress = 0;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// One interval of a security's intraday volume profile.
class CHistVolData {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_startTime = INT_MAX;
    int m_endTime = INT_MAX;
    int m_volume = 0;
    double m_volumePercent = 0;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};
typedef boost::shared_ptr<CHistVolData> CHistVolDataPtr;

// Historical statistics of one security.
class CHistStockData {
  public:
    // `m_volData` goes out as an array of documents, a null entry as an empty document.
    void appendElements(bson::BSONObjBuilder& builder) const;
    // An array resizes `m_volData` to its length; each document element becomes a new
    // record in its slot, an element of another type leaves its slot as it was (empty when
    // new). A `m_volData` that is not an array leaves the list as it was.
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_code;
    std::string m_enableFlag;
    std::string m_exchange;
    double m_avgSpread = 0;
    int m_avgBidSize = 0;
    int m_avgAskSize = 0;
    int m_avgTradeSize = 0;
    double m_avgVolatility = 0;
    double m_ADV = 0;
    double m_depthSizeRatio = 0;
    std::vector<CHistVolDataPtr> m_volData;
    double m_avgVolatility2 = 0;
    std::string m_others;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// One position adjustment.
class PositionAdjustItem {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strExchangeID;
    std::string m_strInstrumentID;
    int m_nDirection = INT_MAX;
    int m_nHedgeFlag = INT_MAX;
    bool m_bIsToday = false;
    int m_nVolume = INT_MAX;
    int m_nSideFlag = INT_MAX;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// One open-price adjustment.
class COpenPriceAdjustItem {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strExchangeID;
    std::string m_strInstrumentID;
    int m_nDirection = INT_MAX;
    int m_nHedgeFlag = INT_MAX;
    bool m_bIsToday = false;
    double m_dOpenPrice = DBL_MAX;
    double m_dCost = DBL_MAX;
    int m_nVolume = INT_MAX;
    int m_nSideFlag = INT_MAX;
    // The securities account number.
    long long m_nSecuAccount = 0;
    double m_dOpenCost = 0;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// Position figures of one instrument.
class ParentStatics {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strExchangeID;
    std::string m_strInstrumentID;
    int m_nDirection = INT_MAX;
    int m_nHedgeFlag = INT_MAX;
    long long m_nTodayPosition = 0;
    long long m_nHistoryPosition = 0;
    int m_nSideFlag = INT_MAX;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

class CFakeProductAssets {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nPlaceHolder = INT_MAX;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// Inter-bank bond settings.
class CInterBankBondInfoConfig {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_volume_per_page = INT_MAX;
    std::string m_volume_pages;
    int m_volume_send_once = INT_MAX;
    std::string m_exchange_market;
    std::string m_interest_payment_type;
    std::string m_interest_payment_type_id;
    std::string m_interest_rate_type;
    std::string m_interest_rate_type_id;
    std::string m_income_rate_type;
    std::string m_investor_rights_type;
    std::string m_bond_grade_type;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

// Inter-bank counterparty settings.
class CInterBankCounterpartyConfig {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_rating_level;
    std::string m_counter_classfication;
    std::string m_business_type;
    std::string m_counter_type;
    std::string m_header_bank;

  private:
    template <class Self, class Visit>
    static void members(Self& self, Visit&& visit);
};

}  // namespace qzservice
