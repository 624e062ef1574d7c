// Blocking account-data queries: the host's thread waits for the answer (never longer
// than the request time-out) and gets the records back by value, a failure in its error
// value. Nothing here waits on a strand of the library, so a host may call them from its
// callbacks.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvCodes.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

// Texts of one blocking operation's log lines.
struct SyncTexts {
    const char* request;
    const char* success;  // (key, type id, size); null for the single-struct operations
    const char* failure;
    const char* notFound;
    const char* checkFailed;
    const char* notFoundText;
};

// Steps shared by the six operations on the blocking client call: callback test, account
// lookup, login check, request; true with `records` filled on success, false with `error`
// filled otherwise. `error` starts as success so that no earlier failure of the caller's
// value is reported again.
bool blockingQuery(KvTraderApiImplement& api, const char* accountID, const char* accountKey,
                   int typeId, bool needCallback, bool checkResolvedKey, const SyncTexts& t,
                   KvError& error, std::string& resolvedKey, qzservice::CAccountInfoPtr& account,
                   std::vector<qzservice::IDataPtr>& records) {
    error = KvError(0, "");
    if (needCallback && api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = KvError(-1, "callback is null");
        return false;
    }
    const std::string id = accountID != nullptr ? accountID : "";
    const std::string callerKey = accountKey != nullptr ? accountKey : "";
    resolvedKey = callerKey;
    account = api.lookupQueryAccount(id, resolvedKey);
    if (!account) {
        error = KvError(-1, t.notFoundText);
        utils::qzStdLog(utils::LL_INFO, t.notFound, id.c_str(), callerKey.c_str(), typeId);
        return false;
    }
    KvTraderApiImplement::adoptQueryLocale();
    KvError check(0, "");
    if (!api.checkQueryLogin(checkResolvedKey ? resolvedKey : account->getKey(), check)) {
        utils::qzStdLog(utils::LL_INFO, t.checkFailed, id.c_str(), callerKey.c_str(), typeId,
                        check.errorMsg());
        error = check;
        return false;
    }
    auto request = boost::make_shared<qzservice::CQueryDataReq>();
    request->account = account;
    request->metaType = typeId;
    utils::qzStdLog(utils::LL_INFO, t.request, id.c_str(), callerKey.c_str(), typeId);
    utils::QZError replyError;
    bson::BSONObj errorDocument;
    api.queryData(request, replyError, records, &errorDocument, 0);
    if (errorDocument.objsize() > 5) {
        KvTraderApiImplement::parseErrorBson(errorDocument, error);
    } else if (replyError.errorID() != 0) {
        error = KvTraderApiImplement::makeKvErrorMsg(replyError.errorID(), replyError.errorMsg());
    } else {
        return true;
    }
    records.clear();
    utils::qzStdLog(utils::LL_INFO, t.failure, callerKey.c_str(), typeId, error.errorID(),
                    error.errorMsg());
    return false;
}

template <class T, class Complete>
std::vector<T> blockingList(KvTraderApiImplement& api, const char* accountID,
                            const char* accountKey, int typeId, bool needCallback,
                            bool checkResolvedKey, const SyncTexts& t, KvError& error,
                            Complete complete) {
    std::string key;
    qzservice::CAccountInfoPtr account;
    std::vector<qzservice::IDataPtr> records;
    if (!blockingQuery(api, accountID, accountKey, typeId, needCallback, checkResolvedKey, t, error,
                       key, account, records)) {
        return std::vector<T>();
    }
    std::vector<T> out;
    out.reserve(records.size());
    for (const auto& record : records) {
        T item;
        to_kvi_struct(record, item);
        complete(item);
        out.push_back(item);
    }
    utils::qzStdLog(utils::LL_INFO, t.success, accountKey != nullptr ? accountKey : "", typeId,
                    static_cast<int>(out.size()));
    return out;
}

struct NoCompletion {
    template <class T>
    void operator()(T&) const {}
};

template <class Position>
struct SecuCompletion {
    KvTraderApiImplement* api;
    void operator()(Position& position) const { api->completeSecuAccount(position); }
};

void logSyncAccountDetail(const CAccountDetail& d) {
    utils::qzStdLog(
        utils::LL_INFO,
        "[RSP] [reqAccountDetailSync] m_strAccountKey: %s, actType: %d, trdDate: %s, "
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
        d.m_strAccountKey, d.m_nBrokerType, d.m_strTradingDate, d.m_dFrozenMargin, d.m_dFrozenCash,
        d.m_dFrozenCommission, KvTraderApiImplement::zeroIfUnset(d.m_dRisk), d.m_dNav,
        d.m_dPreBalance, d.m_dBalance, d.m_dAvailable, d.m_dCommission, d.m_dPositionProfit,
        d.m_dCloseProfit, d.m_dCashIn, d.m_dCurrMargin, d.m_dInstrumentValue, d.m_dDeposit,
        d.m_dWithdraw, d.m_dCredit, d.m_dMortgage, d.m_dStockValue, d.m_dLoanValue, d.m_dFundValue,
        d.m_dRepurchaseValue, d.m_dLongValue, d.m_dShortValue, d.m_dNetValue, d.m_dAssureAsset,
        d.m_dTotalDebit, d.m_dPremiumNetExpense,
        KvTraderApiImplement::zeroIfUnset(d.m_dEnableMargin), d.m_dFetchBalance, d.m_dAvailableSH,
        d.m_dAvailableSZ, KvTraderApiImplement::zeroIfUnset(d.m_dUsedMargin), d.m_dRoyalty,
        d.m_dDaysProfit, d.m_nProductId, KvTraderApiImplement::zeroIfUnset(d.m_dAssetBalance),
        KvTraderApiImplement::zeroIfUnset(d.m_dRiskDegree),
        KvTraderApiImplement::zeroIfUnset(d.m_dInitCloseMoney));
}

const SyncTexts ACCOUNT_DETAIL_TEXTS = {
    "[REQ] queryData accountDetail accountID: %s, actKey: %s, typeId: %d",
    nullptr,
    "[RSP] queryData accountDetail. actKey: %s, typeId: %d, err: %d|%s",
    "queryData accountDetail failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "queryData accountDetail failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "queryData accountDetail failure, 未找到账号 "};
const SyncTexts POSITION_DETAIL_TEXTS = {
    "[REQ] reqPositionDetailSync accountID: %s, actKey: %s, typeId: %d",
    "[RSP] reqPositionDetailSync. actKey: %s, typeId: %d, size: %d",
    "[RSP] reqPositionDetailSync. actKey: %s, typeId: %d, err: %d|%s",
    "reqPositionDetailSync failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "reqPositionDetailSync failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "reqPositionDetailSync failure,未找到账号 "};
const SyncTexts POSITION_STATICS_TEXTS = {
    "[REQ] reqPositionStaticsSync accountID: %s, actKey: %s, typeId: %d",
    "[RSP] reqPositionStaticsSync. actKey: %s, typeId: %d, size: %d",
    "[RSP] reqPositionStaticsSync. actKey: %s, typeId: %d, err: %d|%s",
    "reqPositionStaticsSync failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "reqPositionStaticsSync failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "reqPositionStaticsSync failure,未找到账号 "};
const SyncTexts INITIAL_STATICS_TEXTS = {
    "[REQ] queryData Initial posStatics accountID: %s, actKey: %s, typeId: %d",
    "[RSP] queryData Initial posStatics. actKey: %s, typeId: %d, size: %d",
    "[RSP] queryData Initial posStatics. actKey: %s, typeId: %d, err: %d|%s",
    "queryData Initial posStatics failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "queryData Initial posStatics failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "queryData accountDetail failure,未找到账号 "};
const SyncTexts FUTURE_STATICS_TEXTS = {
    "[REQ] queryData futurePosStatics accountID: %s, actKey: %s, typeId: %d",
    "[RSP] queryData futurePosStatics. actKey: %s, typeId: %d, size: %d",
    "[RSP] queryData futurePosStatics. actKey: %s, typeId: %d, err: %d|%s",
    "queryData futurePosStatics failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "queryData futurePosStatics failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "queryData accountDetail failure,未找到账号 "};
const SyncTexts CREDIT_DETAIL_TEXTS = {
    "[REQ] reqCreditDetailSync accountID: %s, actKey: %s, typeId: %d",
    nullptr,
    "[RSP] reqCreditDetailSync. actKey: %s, typeId: %d, err: %d|%s",
    "reqCreditDetailSync failure. accountID: %s, actKey: %s, typeId: %d, 未找到账号 ",
    "reqCreditDetailSync failure. accountID: %s, actKey: %s, typeId: %d, errorMsg: %s",
    "reqCreditDetailSync failure, 未找到账号 "};

}  // namespace

int KvTraderApiImplement::blockingWaitSeconds() const {
    const int timeout = m_settings.requestTimeoutSecond;
    return timeout > 0 ? timeout + 5 : 605;
}

CAccountDetail KvTraderApiImplement::reqAccountDetailSync(const char* accountID, KvError& error,
                                                          const char* accountKey) {
    std::string key;
    qzservice::CAccountInfoPtr account;
    std::vector<qzservice::IDataPtr> records;
    if (!blockingQuery(*this, accountID, accountKey,
                       qzservice::kTypeIdOf<qzservice::CAccountDetail>, true, false,
                       ACCOUNT_DETAIL_TEXTS, error, key, account, records)) {
        return CAccountDetail();
    }
    const std::string callerKey = text(accountKey);
    CAccountDetail detail;
    if (records.empty()) {
        utils::qzStdLog(utils::LL_INFO, "[RSP] queryData accountDetail. actKey: %s, size: %d",
                        callerKey.c_str(), 0);
        return detail;
    }
    const qzservice::IDataPtr& record = records.front();
    to_kvi_struct(record, detail);
    auto futures = boost::dynamic_pointer_cast<qzservice::CFtAccountDetail>(record);
    if (account->m_nBrokerType == 1 && futures) {
        detail.m_dFetchBalance = futures->m_dWithdrawQuota;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        auto product = m_mapAccountProductId.find(callerKey);
        if (product != m_mapAccountProductId.end()) {
            detail.m_nProductId = product->second;
        }
        auto named = m_mapProduct.find(detail.m_nProductId);
        if (named != m_mapProduct.end() && named->second) {
            KvTraderApiImplement::copyQueryText(detail.m_strProductName, named->second->m_strName);
        }
    }
    if (detail.m_strTradingDate[0] == '\0' && futures) {
        KvTraderApiImplement::copyQueryText(detail.m_strTradingDate, futures->m_strTradingDay);
    }
    logSyncAccountDetail(detail);
    return detail;
}

std::vector<CPositionDetail> KvTraderApiImplement::reqPositionDetailSync(const char* accountID,
                                                                         KvError& error,
                                                                         const char* accountKey) {
    return blockingList<CPositionDetail>(
        *this, accountID, accountKey, qzservice::kTypeIdOf<qzservice::CPositionDetail>, true, false,
        POSITION_DETAIL_TEXTS, error, SecuCompletion<CPositionDetail>{this});
}

std::vector<CPositionStatics> KvTraderApiImplement::reqPositionStaticsSync(const char* accountID,
                                                                           KvError& error,
                                                                           const char* accountKey) {
    return blockingList<CPositionStatics>(
        *this, accountID, accountKey, qzservice::kTypeIdOf<qzservice::CPositionStatics>, true,
        false, POSITION_STATICS_TEXTS, error, SecuCompletion<CPositionStatics>{this});
}

std::vector<CPositionStatics> KvTraderApiImplement::reqInitialPositionStaticsSync(
    const char* accountID, KvError& error, const char* accountKey) {
    return blockingList<CPositionStatics>(
        *this, accountID, accountKey, kInitialPositionStaticsQuery, false, true,
        INITIAL_STATICS_TEXTS, error, SecuCompletion<CPositionStatics>{this});
}

std::vector<CFuturePositionStatics> KvTraderApiImplement::reqFuturePositionStaticsSync(
    const char* accountID, KvError& error, const char* accountKey) {
    return blockingList<CFuturePositionStatics>(
        *this, accountID, accountKey, qzservice::kTypeIdOf<qzservice::CFuturePositionStatics>, true,
        false, FUTURE_STATICS_TEXTS, error, NoCompletion());
}

CCreditDetail KvTraderApiImplement::reqCreditDetailSync(const char* accountID, KvError& error,
                                                        const char* accountKey) {
    std::string key;
    qzservice::CAccountInfoPtr account;
    std::vector<qzservice::IDataPtr> records;
    if (!blockingQuery(*this, accountID, accountKey, qzservice::kTypeIdOf<qzservice::CCreditDetail>,
                       true, false, CREDIT_DETAIL_TEXTS, error, key, account, records)) {
        return CCreditDetail();
    }
    CCreditDetail c;
    if (!records.empty()) {
        to_kvi_struct(records.front(), c);
    }
    QZ_LOG_INFO(
        "[RSP] reqCreditDetailSync. actKey: {0}, m_dPerAssurescaleValue: {1}, m_dBalance: {2}, "
        "m_dTotalDebt: {3}, m_dMarketValue: {4}, m_dEnableBailBalance: {5}, m_dAvailable: {6}, "
        "m_dFinDebt: {7}, m_dSloDebt: {8}, m_dFinEnableQuota: {9}, m_dSloEnableQuota: {10}, "
        "m_dSurplusSloSellBalance: {11}, m_dMaxQuota: {12}",
        text(accountKey), c.m_dPerAssurescaleValue, c.m_dBalance, c.m_dTotalDebt, c.m_dMarketValue,
        c.m_dEnableBailBalance, c.m_dAvailable, c.m_dFinDebt, c.m_dSloDebt, c.m_dFinEnableQuota,
        c.m_dSloEnableQuota, c.m_dSurplusSloSellBalance, c.m_dMaxQuota);
    return c;
}

// ---------------------------------------------------------------------------------------
// Order and deal details wait on the promises their reply handler fulfils.

namespace {

template <class Detail, class Bind>
std::vector<Detail> promisedDetails(KvTraderApiImplement& api, const char* op, int typeId,
                                    const char* accountID, KvError& error, const char* accountKey,
                                    Bind bindHandler) {
    error = KvError(0, "");
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = KvError(-1, "callback is null");
        return std::vector<Detail>();
    }
    const std::string id = accountID != nullptr ? accountID : "";
    const std::string callerKey = accountKey != nullptr ? accountKey : "";
    std::string key = callerKey;
    qzservice::CAccountInfoPtr account = api.lookupQueryAccount(id, key);
    if (!account) {
        error = KvTraderApiImplement::makeKvErrorMsg(200004, "未找到账号 ");
        utils::qzStdLog(utils::LL_INFO, "%s failure. accountID: %s, actKey: %s, 未找到账号 ", op,
                        id.c_str(), callerKey.c_str());
        return std::vector<Detail>();
    }
    KvTraderApiImplement::adoptQueryLocale();
    if (!api.checkQueryLogin(account->getKey(), error)) {
        utils::qzStdLog(utils::LL_INFO, "%s failure. accountID: %s, actKey: %s, errorMsg: %s", op,
                        id.c_str(), callerKey.c_str(), error.errorMsg());
        return std::vector<Detail>();
    }
    auto request = boost::make_shared<qzservice::CQueryDataReq>();
    request->account = account;
    request->metaType = typeId;
    auto errorPromise = boost::make_shared<boost::promise<KvError>>();
    auto detailsPromise = boost::make_shared<boost::promise<std::vector<Detail>>>();
    boost::unique_future<KvError> errorFuture = errorPromise->get_future();
    boost::unique_future<std::vector<Detail>> detailsFuture = detailsPromise->get_future();
    const r_int64 seq = api.queryData_async(
        request,
        [bindHandler, id, key, errorPromise, detailsPromise](
            const utils::QZError& replyError, const std::vector<qzservice::IDataPtr>& records,
            bson::BSONObj errorDocument) {
            bindHandler(id, key, replyError, records, errorDocument, errorPromise, detailsPromise);
        },
        2, 0);
    utils::qzStdLog(utils::LL_INFO, "[REQ] seq: %lld %s. accountID: %s, actKey: %s",
                    static_cast<long long>(seq), op, id.c_str(), callerKey.c_str());
    const int limit = api.blockingWaitSeconds();
    if (errorFuture.wait_for(boost::chrono::seconds(limit)) != boost::future_status::ready) {
        error = KvError(200003, "超时");
        utils::qzStdLog(utils::LL_INFO, "[RSP] seq: %lld %s. actKey: %s, err: %d|%s",
                        static_cast<long long>(seq), op, callerKey.c_str(), error.errorID(),
                        error.errorMsg());
        return std::vector<Detail>();
    }
    error = errorFuture.get();
    std::vector<Detail> details = detailsFuture.get();
    if (error.isSuccess()) {
        utils::qzStdLog(utils::LL_INFO, "[RSP] seq: %lld %s. actKey: %s, records: %d",
                        static_cast<long long>(seq), op, callerKey.c_str(),
                        static_cast<int>(details.size()));
    } else {
        utils::qzStdLog(utils::LL_INFO, "[RSP] seq: %lld %s. actKey: %s, err: %d|%s",
                        static_cast<long long>(seq), op, callerKey.c_str(), error.errorID(),
                        error.errorMsg());
        details.clear();
    }
    return details;
}

}  // namespace

std::vector<COrderDetail> KvTraderApiImplement::reqOrderDetailSync(const char* accountID,
                                                                   KvError& error,
                                                                   const char* accountKey) {
    return promisedDetails<COrderDetail>(
        *this, "reqOrderDetailSync", qzservice::kTypeIdOf<qzservice::COrderDetail>, accountID,
        error, accountKey,
        [this](const std::string& id, const std::string& key, const utils::QZError& replyError,
               const std::vector<qzservice::IDataPtr>& records, bson::BSONObj errorDocument,
               const KvErrorPromisePtr& errorPromise,
               const OrderDetailsPromisePtr& detailsPromise) {
            onReqOrderDetail(id, SYNC_QUERY_REQUEST_ID, key, replyError, records, errorDocument,
                             errorPromise, detailsPromise);
        });
}

std::vector<CDealDetail> KvTraderApiImplement::reqDealDetailSync(const char* accountID,
                                                                 KvError& error,
                                                                 const char* accountKey) {
    return promisedDetails<CDealDetail>(
        *this, "reqDealDetailSync", qzservice::kTypeIdOf<qzservice::CDealDetail>, accountID, error,
        accountKey,
        [this](const std::string& id, const std::string& key, const utils::QZError& replyError,
               const std::vector<qzservice::IDataPtr>& records, bson::BSONObj errorDocument,
               const KvErrorPromisePtr& errorPromise, const DealDetailsPromisePtr& detailsPromise) {
            onReqDealDetail(id, SYNC_QUERY_REQUEST_ID, key, replyError, records, errorDocument,
                            errorPromise, detailsPromise);
        });
}

}  // namespace kvi
