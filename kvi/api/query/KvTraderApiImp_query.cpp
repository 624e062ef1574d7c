// Asynchronous account-data queries: the generic query of one record type of one account,
// the order and deal detail queries, and the dispatch of their answers to the host's
// callbacks (per record with the last flag, or one batch per answer).
#include <cfloat>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvCodes.h"
#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_CreditStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#include "utils/convFunc.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int BROKER_FUTURES = 1;
constexpr int BROKER_CREDIT = 3;

template <class T>
using RecordWrapper = void (*)(KvTraderApiCallback*, const std::string&, int, const std::string&,
                               const boost::optional<T>&, bool, const KvError&);
template <class T>
using ListWrapper = void (*)(KvTraderApiCallback*, const std::string&, int, const std::string&,
                             std::vector<T>&, bool, const KvError&);

// One answer on its way to the host.
struct Answer {
    KvTraderApiImplement* api;
    KvTraderApiCallback* callback;
    std::string accountID;
    int requestId;
    std::string accountKey;
    KvError error;
    bool batch;

    template <class T>
    void one(RecordWrapper<T> wrapper, const boost::optional<T>& record, bool last) const {
        api->postToCallbackStrand(
            makeTask(wrapper, callback, accountID, requestId, accountKey, record, last, error));
    }
    template <class T>
    void list(ListWrapper<T> wrapper, const std::vector<T>& records, bool last) const {
        api->postToCallbackStrand(
            makeTask(wrapper, callback, accountID, requestId, accountKey, records, last, error));
    }
};

struct NoCompletion {
    template <class T>
    void operator()(T&, const qzservice::IDataPtr&) const {}
};

struct ConvertDefault {
    template <class T>
    void operator()(const qzservice::IDataPtr& record, T& out) const {
        to_kvi_struct(record, out);
    }
};

// Per record with the last flag on the last, or one batch; an empty answer is one call.
template <class T, class Convert = ConvertDefault, class Complete = NoCompletion>
void deliverStandard(const Answer& a, const std::vector<qzservice::IDataPtr>& records,
                     RecordWrapper<T> one, ListWrapper<T> batch, Convert convert = Convert(),
                     Complete complete = Complete()) {
    if (records.empty()) {
        if (a.batch) {
            a.list(batch, std::vector<T>(), true);
        } else {
            a.one(one, boost::optional<T>(), true);
        }
        return;
    }
    std::vector<T> all;
    if (a.batch) {
        all.reserve(records.size());
    }
    for (size_t i = 0; i < records.size(); ++i) {
        T item;
        convert(records[i], item);
        complete(item, records[i]);
        if (a.batch) {
            all.push_back(item);
        } else {
            a.one(one, boost::optional<T>(item), i + 1 == records.size());
        }
    }
    if (a.batch) {
        a.list(batch, all, true);
    }
}

// One list callback whatever the batch setting says.
template <class T, class Complete = NoCompletion>
void deliverList(const Answer& a, const std::vector<qzservice::IDataPtr>& records,
                 ListWrapper<T> wrapper, Complete complete = Complete()) {
    std::vector<T> all;
    all.reserve(records.size());
    for (const auto& record : records) {
        T item;
        to_kvi_struct(record, item);
        complete(item, record);
        all.push_back(item);
    }
    a.list(wrapper, all, true);
}

// The answer's account texts in place of what the records carry.
template <class T>
struct AccountTexts {
    const Answer* a;
    void operator()(T& item, const qzservice::IDataPtr&) const {
        KvTraderApiImplement::copyQueryText(item.m_strAccountID, a->accountID);
        KvTraderApiImplement::copyQueryText(item.m_strAccountKey, a->accountKey);
    }
};

struct ReferenceRateAccount {
    const Answer* a;
    void operator()(CReferenceRate& item, const qzservice::IDataPtr&) const {
        KvTraderApiImplement::copyQueryText(item.m_strAccountID, a->accountID);
    }
};

void logAccountDetail(const CAccountDetail& d, const std::string& accountKey) {
    utils::qzStdLog(
        utils::LL_INFO,
        "onReqAccountDetail, accountID: %s, accountKey: %s, actType: %d, trdDate: %s, "
        "m_dFrozenMargin: %.3f, m_dFrozenCash: %.3f, m_dFrozenCommission: %.3f, m_dRisk: %.3f, "
        "m_dNav: %.3f, m_dPreBalance: %.3f, m_dBalance: %.3f, m_dAvailable: %.3f, "
        "m_dCommission: %.3f, m_dPositionProfit: %.3f, m_dCloseProfit: %.3f, m_dCashIn: %.3f, "
        "m_dCurrMargin: %.3f, m_dInstrumentValue: %.3f, m_dDeposit: %.3f, m_dWithdraw: %.3f, "
        "m_dCredit: %.3f, m_dMortgage: %.3f, m_dStockValue: %.3f, m_dLoanValue: %.3f, "
        "m_dFundValue: %.3f, m_dRepurchaseValue: %.3f, m_dLongValue: %.3f, m_dShortValue: %.3f, "
        "m_dNetValue: %.3f, m_dAssureAsset: %.3f, m_dTotalDebit: %.3f, m_dPremiumNetExpense: "
        "%.3f, m_dEnableMargin: %.3f, m_dFetchBalance: %.3f, m_dAvailableSH: %.3f, "
        "m_dAvailableSZ: %.3f, m_dUsedMargin: %.3f, m_dRoyalty: %.3f, m_dDaysProfit: %.3f, "
        "m_nProductId: %d, m_dAssetBalance: %.3f, m_dRiskDegree: %.3f, m_dInitCloseMoney: %.3f",
        d.m_strAccountID, accountKey.c_str(), d.m_nBrokerType, d.m_strTradingDate,
        d.m_dFrozenMargin, d.m_dFrozenCash, d.m_dFrozenCommission,
        KvTraderApiImplement::zeroIfUnset(d.m_dRisk), d.m_dNav, d.m_dPreBalance, d.m_dBalance,
        d.m_dAvailable, d.m_dCommission, d.m_dPositionProfit, d.m_dCloseProfit, d.m_dCashIn,
        d.m_dCurrMargin, d.m_dInstrumentValue, d.m_dDeposit, d.m_dWithdraw, d.m_dCredit,
        d.m_dMortgage, d.m_dStockValue, d.m_dLoanValue, d.m_dFundValue, d.m_dRepurchaseValue,
        d.m_dLongValue, d.m_dShortValue, d.m_dNetValue, d.m_dAssureAsset, d.m_dTotalDebit,
        d.m_dPremiumNetExpense, KvTraderApiImplement::zeroIfUnset(d.m_dEnableMargin),
        d.m_dFetchBalance, d.m_dAvailableSH, d.m_dAvailableSZ,
        KvTraderApiImplement::zeroIfUnset(d.m_dUsedMargin), d.m_dRoyalty, d.m_dDaysProfit,
        d.m_nProductId, KvTraderApiImplement::zeroIfUnset(d.m_dAssetBalance),
        KvTraderApiImplement::zeroIfUnset(d.m_dRiskDegree),
        KvTraderApiImplement::zeroIfUnset(d.m_dInitCloseMoney));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared by the query files

// Character classification follows the environment (texts of the server are in its
// encoding), everything else stays classic.
void KvTraderApiImplement::adoptQueryLocale() {
    // The same locale as for orders and pushes, switched in the one place that serialises
    // every switch of the library (and makes none when it is in place already).
    applyOrderLocale();
}

double KvTraderApiImplement::zeroIfUnset(double value) {
    return value == DBL_MAX ? 0.0 : value;
}

// ---------------------------------------------------------------------------------------
// Request side

qzservice::CAccountInfoPtr KvTraderApiImplement::lookupQueryAccount(const std::string& accountID,
                                                                    std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapAccountInfo.find(key);
    if (it != m_mapAccountInfo.end()) {
        return it->second;
    }
    qzservice::CAccountInfoPtr found;
    for (const auto& alias : m_mapAccountAlias) {
        if (alias.second == accountID) {
            key = alias.first;
            auto hit = m_mapAccountInfo.find(key);
            found = hit != m_mapAccountInfo.end() ? hit->second : qzservice::CAccountInfoPtr();
        }
    }
    return found;
}

bool KvTraderApiImplement::checkQueryLogin(const std::string& accountKey, KvError& error) {
    if (getLoginSyncStatus()) {
        return true;
    }
    std::lock_guard<std::mutex> lock(m_loginStatusMutex);
    auto it = m_mapAccountLoginStatus.find(accountKey);
    if (it == m_mapAccountLoginStatus.end()) {
        error = KvError(300000, "查询账号未登录");
        return false;
    }
    if (it->second != 0 && it->second != 6) {
        error = KvError(300000, "查询账号未登录成功并且不处于休市状态");
        return false;
    }
    return true;
}

void KvTraderApiImplement::postToDispatchStrand(const boost::function<void()>& task) {
    if (m_pDispatchStrand) {
        postTo(m_pDispatchStrand, task);
    } else {
        // Not initialised: no strand to keep the order of; the answer has nowhere to go
        // but it is still handled once.
        task();
    }
}

void KvTraderApiImplement::reqData(const char* accountID, int nRequestId, int typeId,
                                   const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string id = text(accountID);
    const std::string callerKey = text(accountKey);
    std::string key = callerKey;
    qzservice::CAccountInfoPtr account = lookupQueryAccount(id, key);
    if (!account) {
        const utils::QZError failure = makeQzErrorMsg(200004, "未找到账号 ");
        utils::qzStdLog(utils::LL_INFO,
                        "reqData failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
                        id.c_str(), callerKey.c_str(), typeId);
        postToDispatchStrand(boost::bind(&KvTraderApiImplement::onReqDatas, this, id, nRequestId,
                                         typeId, callerKey, failure,
                                         std::vector<qzservice::IDataPtr>(), bson::BSONObj()));
        return;
    }
    KvTraderApiImplement::adoptQueryLocale();
    KvError check(0, "");
    if (!checkQueryLogin(account->getKey(), check)) {
        const utils::QZError failure = makeQzErrorMsg(300000, check.errorMsg());
        utils::qzStdLog(utils::LL_INFO,
                        "reqData failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
                        id.c_str(), callerKey.c_str(), typeId, check.errorMsg());
        postToDispatchStrand(boost::bind(&KvTraderApiImplement::onReqDatas, this, id, nRequestId,
                                         typeId, callerKey, failure,
                                         std::vector<qzservice::IDataPtr>(), bson::BSONObj()));
        return;
    }
    auto request = boost::make_shared<qzservice::CQueryDataReq>();
    request->account = account;
    request->metaType = typeId;
    const r_int64 seq = queryData_async(
        request,
        boost::bind(&KvTraderApiImplement::onReqDatas, this, id, nRequestId, typeId, key,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
    utils::qzStdLog(utils::LL_INFO,
                    "[REQ] seq: %lld reqData. accountID: %s, actKey: %s, typeId: %d",
                    static_cast<long long>(seq), id.c_str(), callerKey.c_str(), typeId);
}

void KvTraderApiImplement::reqAccountDetail(const char* accountID, int nRequestId,
                                            const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CAccountDetail>, accountKey);
}
void KvTraderApiImplement::reqStkcompacts(const char* accountID, int nRequestId,
                                          const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CStkCompacts>, accountKey);
}
void KvTraderApiImplement::reqStksubjects(const char* accountID, int nRequestId,
                                          const char* accountKey) {
    reqData(accountID, nRequestId, 13901, accountKey);
}
void KvTraderApiImplement::reqPositionDetail(const char* accountID, int nRequestId,
                                             const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CPositionDetail>, accountKey);
}
void KvTraderApiImplement::reqPositionStatics(const char* accountID, int nRequestId,
                                              const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CPositionStatics>, accountKey);
}
void KvTraderApiImplement::reqFuturePositionStatics(const char* accountID, int nRequestId,
                                                    const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CFuturePositionStatics>,
            accountKey);
}
void KvTraderApiImplement::reqCoveredStockPosition(const char* accountID, int nRequestId,
                                                   const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CLockPosition>, accountKey);
}
void KvTraderApiImplement::reqStkOptCombPositionDetail(const char* accountID, int nRequestId,
                                                       const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CStkOptCombPositionDetail>,
            accountKey);
}
void KvTraderApiImplement::reqInstrumentDetail(const char* accountID, int nRequestId,
                                               const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CInstrumentDetail>, accountKey);
}
void KvTraderApiImplement::reqGGTReferenceRate(const char* accountID, int nRequestId,
                                               const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CExchangeRateInfo>, accountKey);
}
void KvTraderApiImplement::reqCreditDetail(const char* accountID, int nRequestId,
                                           const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CCreditDetail>, accountKey);
}
void KvTraderApiImplement::reqSubscribeInfo(const char* accountID, int nRequestId,
                                            const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::StockQuerySubscribInfoResp>,
            accountKey);
}
void KvTraderApiImplement::reqEnquirySubscribeInfo(const char* accountID, int nRequestId,
                                                   const char* accountKey) {
    reqData(accountID, nRequestId,
            qzservice::kTypeIdOf<qzservice::New3BoardQueryEnquirySubscribInfoResp>, accountKey);
}
void KvTraderApiImplement::reqCreditSloCode(const char* accountID, int nRequestId,
                                            const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CCreditSloCode>, accountKey);
}
void KvTraderApiImplement::reqCreditSubjects(const char* accountID, int nRequestId,
                                             const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CCreditSubjects>, accountKey);
}
void KvTraderApiImplement::reqCreditAssure(const char* accountID, int nRequestId,
                                           const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CCreditAssure>, accountKey);
}
void KvTraderApiImplement::reqTransferBank(const char* accountID, int nRequestId,
                                           const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CBankData>, accountKey);
}
void KvTraderApiImplement::reqComFund(const char* accountID, int nRequestId,
                                      const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::StockQueryComFundResp>,
            accountKey);
}
void KvTraderApiImplement::reqComPosition(const char* accountID, int nRequestId,
                                          const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::StockQueryComPositionResp>,
            accountKey);
}
void KvTraderApiImplement::reqSecuAccount(const char* accountID, int nRequestId,
                                          const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CSecuAccount>, accountKey);
}
void KvTraderApiImplement::reqInitialPositionStatics(const char* accountID, int nRequestId,
                                                     const char* accountKey) {
    reqData(accountID, nRequestId, kInitialPositionStaticsQuery, accountKey);
}
void KvTraderApiImplement::reqExchangeStatus(const char* accountID, int nRequestId,
                                             const char* accountKey) {
    reqData(accountID, nRequestId, qzservice::kTypeIdOf<qzservice::CExchangeStatus>, accountKey);
}

// ---------------------------------------------------------------------------------------
// Reply dispatch

namespace {

bool isErrorDocument(const bson::BSONObj& doc) {
    return doc.objsize() > 5;
}

// The error delivery of a type: one call without records, flagged last; false for a type
// that has none.
bool deliverError(const Answer& a, int typeId) {
    switch (typeId) {
        case qzservice::kTypeIdOf<qzservice::COrderDetail>:
            a.one<COrderDetail>(&onReqOrderDetailWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CAccountDetail>:
            a.one<CAccountDetail>(&onReqAccountDetailWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CDealDetail>:
            a.one<CDealDetail>(&onReqDealDetailWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CPositionDetail>:
            a.one<CPositionDetail>(&onReqPositionDetailWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CPositionStatics>:
            a.one<CPositionStatics>(&onReqPositionStaticsWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CInstrumentDetail>:
            a.one<CInstrumentDetail>(
                static_cast<InstrumentDetailWithAccountWrapper>(&onReqCInstrumentDetailWrapper),
                boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CExchangeStatus>:
            a.list<CExchangeStatus>(&onReqExchangeStatusWrapper, {}, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CBankData>:
            a.one<CQueryBankInfo>(&onReqTransferBankWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CLockPosition>:
            a.one<CCoveredStockPosition>(&onReqCoveredStockPositionWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CExchangeRateInfo>:
            a.one<CReferenceRate>(&onReqReferenceRateWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CSecuAccount>:
            a.one<CSecuAccount>(&onReqSecuAccountWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CStkOptCombPositionDetail>:
            a.one<CStockOptionCombPositionDetail>(&onReqStkOptCombPositionDetailWrapper,
                                                  boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CFuturePositionStatics>:
            a.list<CFuturePositionStatics>(&onReqFuturePositionStaticsWrapper, {}, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CStkCompacts>:
            a.one<CStkCompacts>(&onReqStkcompactsWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CCreditAssure>:
            a.one<CCreditAssure>(&onReqCreditAssureWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CCreditSubjects>:
            a.one<CCreditSubjects>(&onReqCreditSubjectsWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CCreditSloCode>:
            a.one<CCreditSloCode>(&onReqCreditSloCodeWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::StockQuerySubscribInfoResp>:
            a.one<CSubscribeInfo>(&onReqSubscribeInfoWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::CCreditDetail>:
            a.one<CCreditDetail>(&onReqCreditDetailWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::StockQueryComFundResp>:
            a.one<CStockComFund>(&onReqComFundWrapper, boost::none, true);
            return true;
        case qzservice::kTypeIdOf<qzservice::StockQueryComPositionResp>:
            a.one<CStockComPosition>(&onReqComPositionWrapper, boost::none, true);
            return true;
        case kInitialPositionStaticsQuery:
            a.list<CPositionStatics>(&onReqInitialPositionStaticsWrapper, {}, true);
            return true;
        default:
            return false;  // 13901, 16841 and unknown types: nobody to tell
    }
}

template <class Detail>
struct DetailCompletion {
    KvTraderApiImplement* api;
    void operator()(Detail& detail, const qzservice::IDataPtr&) const {
        api->completeDetail(detail);
    }
};

template <class Position>
struct SecuCompletion {
    KvTraderApiImplement* api;
    void operator()(Position& position, const qzservice::IDataPtr&) const {
        api->completeSecuAccount(position);
    }
};

struct CreditDetailLog {
    const Answer* a;
    void operator()(const CCreditDetail& c, const qzservice::IDataPtr&) const {
        QZ_LOG_INFO(
            "[RSP] onReqCreditDetail. actKey: {0}, m_dPerAssurescaleValue: {1}, m_dBalance: {2}, "
            "m_dTotalDebt: {3}, m_dMarketValue: {4}, m_dEnableBailBalance: {5}, m_dAvailable: "
            "{6}, m_dFinDebt: {7}, m_dSloDebt: {8}, m_dFinEnableQuota: {9}, m_dSloEnableQuota: "
            "{10}, m_dSurplusSloSellBalance: {11}, m_dMaxQuota: {12}",
            a->accountKey, c.m_dPerAssurescaleValue, c.m_dBalance, c.m_dTotalDebt, c.m_dMarketValue,
            c.m_dEnableBailBalance, c.m_dAvailable, c.m_dFinDebt, c.m_dSloDebt, c.m_dFinEnableQuota,
            c.m_dSloEnableQuota, c.m_dSurplusSloSellBalance, c.m_dMaxQuota);
    }
};

struct ConvertReferenceRate {
    void operator()(const qzservice::IDataPtr& record, CReferenceRate& out) const {
        auto rate = boost::dynamic_pointer_cast<qzservice::CExchangeRateInfo>(record);
        if (!rate) {
            return;
        }
        // The market code comes from the name as received; the host gets the name in GBK.
        CReferenceRate asReceived;
        to_kvi_struct(*rate, asReceived);
        qzservice::CExchangeRateInfo copy(*rate);
        utils::safeUtf82Gbk(copy.m_strExchangeName);
        to_kvi_struct(copy, out);
        std::memcpy(out.m_strMarket, asReceived.m_strMarket, sizeof(out.m_strMarket));
    }
};

struct ConvertComFund {
    void operator()(const qzservice::IDataPtr& record, CStockComFund& out) const {
        auto fund = boost::dynamic_pointer_cast<qzservice::StockQueryComFundResp>(record);
        if (fund) {
            out.m_dEnableBalance = fund->enableBalance;
        }
    }
};

// Account funds, bound to the account the answer is for; credit accounts also hear the
// credit form of each record.
void deliverAccountFunds(KvTraderApiImplement& api, const Answer& a,
                         const std::vector<qzservice::IDataPtr>& records) {
    qzservice::CAccountInfoPtr account;
    int productId = 0;
    bool hasProduct = false;
    if (!records.empty()) {
        std::lock_guard<std::recursive_mutex> lock(api.m_accountMapMutex);
        auto it = api.m_mapAccountInfo.find(a.accountKey);
        if (it != api.m_mapAccountInfo.end()) {
            account = it->second;
        }
        auto product = api.m_mapAccountProductId.find(a.accountKey);
        if (product != api.m_mapAccountProductId.end()) {
            productId = product->second;
            hasProduct = true;
        }
    }
    if (records.empty() || !account) {
        deliverStandard<CAccountDetail>(a, {}, &onReqAccountDetailWrapper,
                                        &onBatchReqAccountDetailWrapper);
        return;
    }
    const bool credit = account->m_nBrokerType == BROKER_CREDIT;
    std::vector<CAccountDetail> funds;
    std::vector<CCreditAccountDetail> credits;
    for (size_t i = 0; i < records.size(); ++i) {
        const bool last = i + 1 == records.size();
        CAccountDetail detail;
        to_kvi_struct(records[i], detail);
        auto futures = boost::dynamic_pointer_cast<qzservice::CFtAccountDetail>(records[i]);
        if (account->m_nBrokerType == BROKER_FUTURES && futures) {
            detail.m_dFetchBalance = futures->m_dWithdrawQuota;
        }
        if (hasProduct) {
            detail.m_nProductId = productId;
        }
        if (detail.m_strTradingDate[0] == '\0' && futures) {
            KvTraderApiImplement::copyQueryText(detail.m_strTradingDate, futures->m_strTradingDay);
        }
        logAccountDetail(detail, a.accountKey);
        if (a.batch) {
            funds.push_back(detail);
        } else {
            a.one(&onReqAccountDetailWrapper, boost::optional<CAccountDetail>(detail), last);
        }
        if (credit) {
            CCreditAccountDetail creditDetail;
            to_kvi_struct(records[i], creditDetail);
            if (a.batch) {
                credits.push_back(creditDetail);
            } else {
                a.one(&onReqCreditAccountDetailWrapper,
                      boost::optional<CCreditAccountDetail>(creditDetail), last);
            }
        }
    }
    if (a.batch) {
        a.list(&onBatchReqAccountDetailWrapper, funds, true);
        if (credit) {
            a.list(&onBatchReqCreditAccountDetailWrapper, credits, true);
        }
    }
}

// Bank lists: every entry of every list record. The last entry delivered carries the last
// flag, also when later records hold no entries; none at all is the empty answer.
void deliverBanks(const Answer& a, const std::vector<qzservice::IDataPtr>& records) {
    std::vector<std::vector<CQueryBankInfo>> lists;
    for (const auto& record : records) {
        auto banks = boost::dynamic_pointer_cast<qzservice::QueryTransferBanksResp>(record);
        if (!banks) {
            continue;
        }
        std::vector<CQueryBankInfo> list;
        for (const auto& entry : banks->value) {
            CQueryBankInfo info;
            to_kvi_struct(entry, info);
            KvTraderApiImplement::copyQueryText(info.m_strAccountID, a.accountID);
            KvTraderApiImplement::copyQueryText(info.m_strAccountKey, a.accountKey);
            list.push_back(info);
        }
        lists.push_back(std::move(list));
    }
    if (a.batch) {
        if (lists.empty()) {
            a.list(&onBatchReqTransferBankWrapper, std::vector<CQueryBankInfo>(), true);
        }
        for (const auto& list : lists) {
            a.list(&onBatchReqTransferBankWrapper, list, true);
        }
        return;
    }
    size_t total = 0;
    for (const auto& list : lists) {
        total += list.size();
    }
    if (total == 0) {
        a.one(&onReqTransferBankWrapper, boost::optional<CQueryBankInfo>(), true);
        return;
    }
    size_t delivered = 0;
    for (const auto& list : lists) {
        for (const auto& info : list) {
            ++delivered;
            a.one(&onReqTransferBankWrapper, boost::optional<CQueryBankInfo>(info),
                  delivered == total);
        }
    }
}

}  // namespace

void KvTraderApiImplement::onReqDatas(const std::string& accountID, int nRequestId, int typeId,
                                      const std::string& accountKey, const utils::QZError& rpcError,
                                      const std::vector<qzservice::IDataPtr>& records,
                                      bson::BSONObj errorDoc) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    Answer a{this, callback, accountID, nRequestId, accountKey, KvError(0, ""), m_bBatchCallback};
    bool failed = false;
    if (isErrorDocument(errorDoc)) {
        parseErrorBson(errorDoc, a.error);
        failed = true;
    } else if (rpcError.errorID() != 0) {
        a.error = makeKvErrorMsg(rpcError.errorID(), rpcError.errorMsg());
        failed = true;
    }
    if (failed) {
        utils::qzStdLog(
            utils::LL_INFO, "[RSP] reqid: %d onReqDatas. actKey: %s, typeId: %d, err: %d|%s",
            nRequestId, accountKey.c_str(), typeId, a.error.errorID(), a.error.errorMsg());
        if (typeId != qzservice::kTypeIdOf<qzservice::New3BoardQueryEnquirySubscribInfoResp>) {
            deliverError(a, typeId);
        }
        return;
    }
    switch (typeId) {
        case qzservice::kTypeIdOf<qzservice::COrderDetail>:
            deliverStandard<COrderDetail>(a, records, &onReqOrderDetailWrapper,
                                          &onBatchReqOrderDetailWrapper, ConvertDefault(),
                                          DetailCompletion<COrderDetail>{this});
            break;
        case qzservice::kTypeIdOf<qzservice::CAccountDetail>:
            deliverAccountFunds(*this, a, records);
            break;
        case qzservice::kTypeIdOf<qzservice::CDealDetail>:
            deliverStandard<CDealDetail>(a, records, &onReqDealDetailWrapper,
                                         &onBatchReqDealDetailWrapper, ConvertDefault(),
                                         DetailCompletion<CDealDetail>{this});
            break;
        case qzservice::kTypeIdOf<qzservice::CPositionDetail>:
            deliverStandard<CPositionDetail>(a, records, &onReqPositionDetailWrapper,
                                             &onBatchReqPositionDetailWrapper, ConvertDefault(),
                                             SecuCompletion<CPositionDetail>{this});
            break;
        case qzservice::kTypeIdOf<qzservice::CPositionStatics>:
            deliverStandard<CPositionStatics>(a, records, &onReqPositionStaticsWrapper,
                                              &onBatchReqPositionStaticsWrapper, ConvertDefault(),
                                              SecuCompletion<CPositionStatics>{this});
            break;
        case qzservice::kTypeIdOf<qzservice::CInstrumentDetail>:
            deliverStandard<CInstrumentDetail>(
                a, records,
                static_cast<InstrumentDetailWithAccountWrapper>(&onReqCInstrumentDetailWrapper),
                &onBatchReqCInstrumentDetailWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CExchangeStatus>:
            deliverList<CExchangeStatus>(a, records, &onReqExchangeStatusWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CBankData>:
            deliverBanks(a, records);
            break;
        case qzservice::kTypeIdOf<qzservice::CLockPosition>:
            deliverStandard<CCoveredStockPosition>(a, records, &onReqCoveredStockPositionWrapper,
                                                   &onBatchReqCoveredStockPositionWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CExchangeRateInfo>:
            deliverStandard<CReferenceRate>(a, records, &onReqReferenceRateWrapper,
                                            &onBatchReqReferenceRateWrapper, ConvertReferenceRate(),
                                            ReferenceRateAccount{&a});
            break;
        case qzservice::kTypeIdOf<qzservice::CSecuAccount>:
            deliverStandard<CSecuAccount>(a, records, &onReqSecuAccountWrapper,
                                          &onBatchReqSecuAccountWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CStkOptCombPositionDetail>:
            deliverStandard<CStockOptionCombPositionDetail>(
                a, records, &onReqStkOptCombPositionDetailWrapper,
                &onBatchReqStkOptCombPositionDetailWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CFuturePositionStatics>:
            deliverList<CFuturePositionStatics>(a, records, &onReqFuturePositionStaticsWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CStkCompacts>:
            deliverStandard<CStkCompacts>(a, records, &onReqStkcompactsWrapper,
                                          &onBatchReqStkcompactsWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CCreditAssure>:
            deliverStandard<CCreditAssure>(a, records, &onReqCreditAssureWrapper,
                                           &onBatchReqCreditAssureWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CCreditSubjects>:
            deliverStandard<CCreditSubjects>(a, records, &onReqCreditSubjectsWrapper,
                                             &onBatchReqCreditSubjectsWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::CCreditSloCode>:
            deliverStandard<CCreditSloCode>(a, records, &onReqCreditSloCodeWrapper,
                                            &onBatchReqCreditSloCodeWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::StockQuerySubscribInfoResp>:
            deliverStandard<CSubscribeInfo>(a, records, &onReqSubscribeInfoWrapper,
                                            &onBatchReqSubscribeInfoWrapper);
            break;
        case qzservice::kTypeIdOf<qzservice::New3BoardQueryEnquirySubscribInfoResp>: {
            std::vector<CEnquirySubscribeInfo> all;
            for (const auto& record : records) {
                CEnquirySubscribeInfo item;
                to_kvi_struct(record, item);
                all.push_back(item);
            }
            postToCallbackStrand(makeTask(&onReqEnquirySubscribeInfoWrapper, callback, accountID,
                                          nRequestId, accountKey, all, a.error));
            break;
        }
        case qzservice::kTypeIdOf<qzservice::CCreditDetail>:
            deliverStandard<CCreditDetail>(a, records, &onReqCreditDetailWrapper,
                                           &onBatchReqCreditDetailWrapper, ConvertDefault(),
                                           CreditDetailLog{&a});
            break;
        case qzservice::kTypeIdOf<qzservice::StockQueryComFundResp>:
            deliverStandard<CStockComFund>(a, records, &onReqComFundWrapper,
                                           &onBatchReqComFundWrapper, ConvertComFund(),
                                           AccountTexts<CStockComFund>{&a});
            break;
        case qzservice::kTypeIdOf<qzservice::StockQueryComPositionResp>:
            deliverStandard<CStockComPosition>(a, records, &onReqComPositionWrapper,
                                               &onBatchReqComPositionWrapper, ConvertDefault(),
                                               AccountTexts<CStockComPosition>{&a});
            break;
        case kInitialPositionStaticsQuery:
            deliverList<CPositionStatics>(a, records, &onReqInitialPositionStaticsWrapper,
                                          SecuCompletion<CPositionStatics>{this});
            break;
        default:
            break;  // 13901 and types without a callback
    }
    utils::qzStdLog(utils::LL_INFO, "[RSP] reqid: %d onReqDatas. actKey: %s, typeId: %d, size: %d",
                    nRequestId, accountKey.c_str(), typeId, static_cast<int>(records.size()));
}

// ---------------------------------------------------------------------------------------
// Order and deal details

namespace {

struct DetailNames {
    const char* op;
    const char* handler;
};

template <class Detail>
void detailAnswer(KvTraderApiImplement& api, const DetailNames& names, const std::string& accountID,
                  int nRequestId, const std::string& accountKey, const utils::QZError& rpcError,
                  const std::vector<qzservice::IDataPtr>& records,
                  const bson::BSONObj& errorDocument,
                  const KvTraderApiImplement::KvErrorPromisePtr& errorPromise,
                  const boost::shared_ptr<boost::promise<std::vector<Detail>>>& detailsPromise,
                  RecordWrapper<Detail> one, ListWrapper<Detail> batch) {
    const bool promised = errorPromise && detailsPromise;
    KvTraderApiCallback* callback = api.m_pCallback.load();
    // A blocking caller is woken whatever became of the callback object meanwhile.
    if (callback == nullptr && !promised) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError error(0, "");
    bool failed = false;
    if (errorDocument.objsize() > 5) {
        KvTraderApiImplement::parseErrorBson(errorDocument, error);
        failed = true;
    } else if (rpcError.errorID() != 0) {
        error = KvTraderApiImplement::makeKvErrorMsg(rpcError.errorID(), rpcError.errorMsg());
        failed = true;
    }
    if (failed) {
        if (promised) {
            errorPromise->set_value(error);
            detailsPromise->set_value(std::vector<Detail>());
            return;
        }
        utils::qzStdLog(utils::LL_INFO, "[RSP] reqid: %d %s. actKey: %s, err: %d|%s", nRequestId,
                        names.handler, accountKey.c_str(), error.errorID(), error.errorMsg());
        Answer a{&api, callback, accountID, nRequestId, accountKey, error, false};
        a.one(one, boost::optional<Detail>(), true);
        return;
    }
    std::vector<Detail> details;
    details.reserve(records.size());
    for (const auto& record : records) {
        Detail detail;
        to_kvi_struct(record, detail);
        api.completeDetail(detail);
        details.push_back(detail);
    }
    if (promised) {
        errorPromise->set_value(error);
        detailsPromise->set_value(std::move(details));
        return;
    }
    Answer a{&api, callback, accountID, nRequestId, accountKey, error, api.m_bBatchCallback};
    if (details.empty()) {
        if (a.batch) {
            a.list(batch, details, true);
        } else {
            a.one(one, boost::optional<Detail>(), true);
        }
        return;
    }
    if (a.batch) {
        a.list(batch, details, true);
    } else {
        for (size_t i = 0; i < details.size(); ++i) {
            a.one(one, boost::optional<Detail>(details[i]), i + 1 == details.size());
        }
    }
    utils::qzStdLog(utils::LL_INFO, "[RSP] reqid: %d %s. actKey: %s, records: %d", nRequestId,
                    names.handler, accountKey.c_str(), static_cast<int>(details.size()));
}

}  // namespace

void KvTraderApiImplement::onReqOrderDetail(const std::string& accountID, int nRequestId,
                                            const std::string& accountKey,
                                            const utils::QZError& rpcError,
                                            const std::vector<qzservice::IDataPtr>& records,
                                            bson::BSONObj errorDocument,
                                            const KvErrorPromisePtr& errorPromise,
                                            const OrderDetailsPromisePtr& detailsPromise) {
    detailAnswer<COrderDetail>(*this, DetailNames{"reqOrderDetail", "onReqOrderDetail"}, accountID,
                               nRequestId, accountKey, rpcError, records, errorDocument,
                               errorPromise, detailsPromise, &onReqOrderDetailWrapper,
                               &onBatchReqOrderDetailWrapper);
}

void KvTraderApiImplement::onReqDealDetail(const std::string& accountID, int nRequestId,
                                           const std::string& accountKey,
                                           const utils::QZError& rpcError,
                                           const std::vector<qzservice::IDataPtr>& records,
                                           bson::BSONObj errorDocument,
                                           const KvErrorPromisePtr& errorPromise,
                                           const DealDetailsPromisePtr& detailsPromise) {
    detailAnswer<CDealDetail>(*this, DetailNames{"reqDealDetail", "onReqDealDetail"}, accountID,
                              nRequestId, accountKey, rpcError, records, errorDocument,
                              errorPromise, detailsPromise, &onReqDealDetailWrapper,
                              &onBatchReqDealDetailWrapper);
}

namespace {

// The request side both detail queries share; `bindHandler` makes the reply handler from
// the texts, the request id and the key.
template <class Handler>
void sendDetailQuery(KvTraderApiImplement& api, const char* op, int typeId, const char* accountID,
                     int nRequestId, const char* accountKey, Handler bindHandler) {
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string id = accountID != nullptr ? accountID : "";
    const std::string callerKey = accountKey != nullptr ? accountKey : "";
    std::string key = callerKey;
    qzservice::CAccountInfoPtr account = api.lookupQueryAccount(id, key);
    if (!account) {
        utils::qzStdLog(utils::LL_INFO, "%s failure. accountID: %s, actKey: %s, 未找到账号 ", op,
                        id.c_str(), callerKey.c_str());
        const utils::QZError failure = KvTraderApiImplement::makeQzErrorMsg(200004, "未找到账号 ");
        api.postToDispatchStrand(
            [bindHandler, id, callerKey, failure]() { bindHandler(id, callerKey, failure); });
        return;
    }
    KvTraderApiImplement::adoptQueryLocale();
    KvError check(0, "");
    if (!api.checkQueryLogin(account->getKey(), check)) {
        utils::qzStdLog(utils::LL_INFO, "%s failure. accountID: %s, actKey: %s, errorMsg: %s", op,
                        id.c_str(), callerKey.c_str(), check.errorMsg());
        const utils::QZError failure =
            KvTraderApiImplement::makeQzErrorMsg(300000, check.errorMsg());
        api.postToDispatchStrand(
            [bindHandler, id, callerKey, failure]() { bindHandler(id, callerKey, failure); });
        return;
    }
    auto request = boost::make_shared<qzservice::CQueryDataReq>();
    request->account = account;
    request->metaType = typeId;
    const r_int64 seq = api.queryData_async(
        request,
        [bindHandler, id, key](const utils::QZError& error,
                               const std::vector<qzservice::IDataPtr>& records,
                               bson::BSONObj errorDocument) {
            bindHandler.reply(id, key, error, records, errorDocument);
        },
        2, 0);
    utils::qzStdLog(utils::LL_INFO, "[REQ] seq: %lld %s. accountID: %s, actKey: %s",
                    static_cast<long long>(seq), op, id.c_str(), callerKey.c_str());
}

struct OrderDetailHandler {
    KvTraderApiImplement* api;
    int requestId;
    void operator()(const std::string& id, const std::string& key,
                    const utils::QZError& failure) const {
        api->onReqOrderDetail(id, requestId, key, failure, {}, bson::BSONObj(), nullptr, nullptr);
    }
    void reply(const std::string& id, const std::string& key, const utils::QZError& error,
               const std::vector<qzservice::IDataPtr>& records,
               const bson::BSONObj& errorDocument) const {
        api->onReqOrderDetail(id, requestId, key, error, records, errorDocument, nullptr, nullptr);
    }
};

struct DealDetailHandler {
    KvTraderApiImplement* api;
    int requestId;
    void operator()(const std::string& id, const std::string& key,
                    const utils::QZError& failure) const {
        api->onReqDealDetail(id, requestId, key, failure, {}, bson::BSONObj(), nullptr, nullptr);
    }
    void reply(const std::string& id, const std::string& key, const utils::QZError& error,
               const std::vector<qzservice::IDataPtr>& records,
               const bson::BSONObj& errorDocument) const {
        api->onReqDealDetail(id, requestId, key, error, records, errorDocument, nullptr, nullptr);
    }
};

}  // namespace

void KvTraderApiImplement::reqOrderDetail(const char* accountID, int nRequestId,
                                          const char* accountKey) {
    sendDetailQuery(*this, "reqOrderDetail", qzservice::kTypeIdOf<qzservice::COrderDetail>,
                    accountID, nRequestId, accountKey, OrderDetailHandler{this, nRequestId});
}

void KvTraderApiImplement::reqDealDetail(const char* accountID, int nRequestId,
                                         const char* accountKey) {
    sendDetailQuery(*this, "reqDealDetail", qzservice::kTypeIdOf<qzservice::CDealDetail>, accountID,
                    nRequestId, accountKey, DealDetailHandler{this, nRequestId});
}

}  // namespace kvi
