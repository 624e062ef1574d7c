// Plain records of the client-trader service: trade-configuration updates,
// notifications, options and calculation results. They live outside the type
// registry: each writes its members under fixed keys into a document the caller
// opened (no type element, no extension text) and reads them back key by key; a
// missing key leaves its member as it was.
#pragma once

#include <cfloat>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

// rpc_Structs.h names qzservice::EKvTraderType, which TypeManager.h declares.
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_RiskControlBase.h"
#include "qzservice/rpc_RiskControlCommon.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bson.h"

namespace qzservice {

// Commission and taxes of one instrument.
class StockCommissionInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    // The rate is read under "m_commisionRate", the spelling older peers write,
    // and under "m_commissionRate", the spelling written here, when the former is
    // absent.
    void bsonValueFromObj(bson::BSONObj obj);

    CStockInfo stock;
    double m_commissionRate = 0.005;
    double m_minCommision = 0;
    double m_dTransFee = 0;
    double m_dMinTransFee = 0;
    double m_dBidStampTax = 0;
    double m_dAskStampTax = 0;
    int m_dMultiplier = 100;
};

// The commission settings of one account ("updateCommission" request).
class AccountCommissionInfo {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    CAccountInfoPtr m_account;
    std::map<std::string, StockCommissionInfo> m_commissions;
};
typedef boost::shared_ptr<AccountCommissionInfo> AccountCommissionInfoPtr;

// A named group of accounts with weights.
class CFtConfigAccountGroup {
  public:
    CFtConfigAccountGroup() = default;
    CFtConfigAccountGroup(const CFtConfigAccountGroup& other) = default;
    CFtConfigAccountGroup& operator=(const CFtConfigAccountGroup& other) = default;
    ~CFtConfigAccountGroup() = default;

    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string m_strName;
    std::vector<CAccountInfo> m_accounts;
    std::map<std::string, int> m_weights;
    bool m_bPassRc = true;
};

// The "updateTradeConfig" request.
class UpdateTradeConfigReq {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::vector<CAccountInfo> accounts;
    std::vector<CFtConfigAccount> accountConfigs;
    std::vector<CFtConfigAccountGroup> groups;
    std::vector<CBrokerInfo> brokers;
    std::vector<AccountCommissionInfoPtr> commissionInfos;
};

class CSysCategoryGroup {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nID = INT_MAX;
    std::vector<int> m_categoryList;
    std::vector<CStockInfo> m_stockList;
};

class CSysCategoryLogicGroup {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nID = INT_MAX;
    std::string m_strLogicExpression;
};

class CUserStockPool {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nID = INT_MAX;
    std::string m_strName;
    std::vector<std::string> m_stocks;
};

class CFtInstrumentStopLoss {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int m_nFakePlaceHolder = INT_MAX;
};

// Stop-loss settings of a futures account.
class CFtAccountStopLoss {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    bool m_bAccordToProcess = false;
    bool m_bEnableMinCapital = false;
    double m_dMinCapital = DBL_MAX;
    double m_dMinCapitalHintRate = DBL_MAX;
    std::map<std::string, CFtInstrumentStopLoss> m_instrumentStopLossMap;
};

class CFtMarginRateLimit {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    double m_dBalanceThreshold = DBL_MAX;
    int m_eMarginDenominator = 0;
    double m_dMarginRate = DBL_MAX;
};

class NotifyMsg {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int msgLevel = INT_MAX;
    int msgTime = INT_MAX;
    std::string projectName;
    std::string msgContent;
};

class CMsgOption {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    bool isProportion = false;
    bool isMultipled = false;
    bool isPolling = false;
    bool isPositiveTrend = false;
    bool netValueDisplay = false;
    std::string typeName;
    int nProductId = INT_MAX;
    int nAssetsRcId = INT_MAX;
    bool isSingle = false;
    std::string key;
};

class CStopLossMsgOption {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int stopLossType = INT_MAX;
    bool isExecuting = false;
    bool isPolling = false;
    bool autoExe = false;
};

class CGetLimitRateRet {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    bool m_success = false;
    CValueRange m_limitRange;
    int m_index = INT_MAX;
};

class CGetWeightedSumRet {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::vector<std::string> m_nameDeprecated;
    std::vector<double> m_valueDeprecated;
    std::vector<double> m_thisValueDeprecated;
    std::vector<CStockInfo> m_infoDeprecated;
    int m_type = INT_MAX;
    std::vector<CRCSingleResult> m_vResult;
};

class CDealWeightedSumRet {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    bool m_res = true;
    std::string m_msg;
    double m_limitRate = 0.0;
    int m_direction = 0;
    int m_range = 0;
    bool m_validRate = true;
    int m_eBreak = 0;
};

class CExternalProduct {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    int id = INT_MAX;
    int platform_id = INT_MAX;
    std::string m_strName;
    std::string m_strAddress;
    std::string m_strUserName;
    std::string m_strPasswd;
};

class CInstrumentExpire {
  public:
    void appendElements(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj obj);

    std::string market;
    std::string instrument;
    int remainDate = INT_MAX;
    std::string expireDate;
};

}  // namespace qzservice
