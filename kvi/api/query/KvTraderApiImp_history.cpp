// History queries over a date range: the orders, deals and position statistics of one account
// as the server keeps them by date, and its account details. The asynchronous forms ask in
// pages of 10000 records, collect every page and deliver once; the blocking forms either wait
// on a promise that the same answer handler fulfils, or use the client's blocking call.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_4;

const char* const ACCOUNT_NOT_FOUND_TEXT = "未找到账号 ";
const char* const SYNC_ACCOUNT_NOT_FOUND_TEXT = "queryData accountDetail failure,未找到账号 ";
const char* const DATE_MISSING_TEXT = "起始日期为空";
const char* const DATES_MISSING_TEXT = "起始日期/结束日期为空";
const char* const DATES_MISSING_OR_DIFFERENT_TEXT = "起始日期为空或不等";

// A null text is shown as an empty one in log lines.
const char* shown(const char* value) {
    return value != nullptr ? value : "";
}

bool present(const char* date) {
    return date != nullptr && date[0] != '\0';
}

// Copies `value` into a fixed text of `capacity` bytes, cut and always NUL-ended.
void copyText(char* out, std::size_t capacity, const std::string& value) {
    if (capacity == 0) {
        return;
    }
    const std::size_t n = std::min(value.size(), capacity - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

template <class Promise, class Value>
void fulfil(const Promise& promise, Value&& value) {
    try {
        promise->set_value(std::forward<Value>(value));
    } catch (const std::exception&) {
        // Fulfilled already: the first outcome stands.
    }
}

// What differs between the order and the deal family.
struct OrderFamily {
    typedef COrderDetail Struct;
    typedef KvTraderApiImplement::HistoryOrderPromisePtr PromisePtr;
    static constexpr int TYPE = qzservice::kTypeIdOf<qzservice::COrderDetail>;
    static constexpr const char* REQUEST = "reqHistoryOrderDetail";
    static constexpr const char* HANDLER = "onReqHistoryOrderDetail";
    static char* date(Struct& s) { return s.m_strInsertDate; }
    static constexpr auto single = &onReqHistoryOrderDetailWrapper;
    static constexpr auto batch = &onBatchReqHistoryOrderDetailWrapper;
};

struct DealFamily {
    typedef CDealDetail Struct;
    typedef KvTraderApiImplement::HistoryDealPromisePtr PromisePtr;
    static constexpr int TYPE = qzservice::kTypeIdOf<qzservice::CDealDetail>;
    static constexpr const char* REQUEST = "reqHistoryDealDetail";
    static constexpr const char* HANDLER = "onReqHistoryDealDetail";
    static char* date(Struct& s) { return s.m_strTradeDate; }
    static constexpr auto single = &onReqHistoryDealDetailWrapper;
    static constexpr auto batch = &onBatchReqHistoryDealDetailWrapper;
};

KvTraderApiImplement::ItsmQueryReqPtr makeHistoryRequest(const qzservice::CAccountInfoPtr& account,
                                                         int type, const char* startDate,
                                                         const char* endDate, int count) {
    auto request = boost::make_shared<qzservice::CItsmQueryDataReq>();
    request->account = account;
    request->metaType = type;
    request->m_startDate = shown(startDate);
    request->m_endDate = shown(endDate);
    request->m_startLimit = 0;
    request->m_nCount = count;
    return request;
}

}  // namespace

// ------------------------------------------------------------------ shared steps

void KvTraderApiImplement::fillHistoryRemark(char* remark, std::size_t capacity,
                                             const char* recordDate, int orderID,
                                             const std::string& tradeDay) {
    if (tradeDay != recordDate) {
        return;
    }
    if (remark[0] != '\0' && std::strcmp(remark, "-") != 0) {
        return;
    }
    const std::string local = getRemark(orderID);
    if (!local.empty()) {
        copyText(remark, capacity, local);
    }
}

void KvTraderApiImplement::fillHistorySecuAccount(int brokerType, char* secuAccount,
                                                  std::size_t capacity, const char* accountKey,
                                                  const char* exchangeID) {
    if (brokerType != 2) {
        return;
    }
    long long number = 0;
    try {
        number = std::stoll(secuAccount);
    } catch (const std::exception&) {
        number = 0;
    }
    copyText(secuAccount, capacity, getSecuAccount(accountKey, number));
    if (secuAccount[0] == '\0') {
        copyText(secuAccount, capacity, getSecuAccount(accountKey, std::string(exchangeID)));
    }
}

// ------------------------------------------------------------------ orders and deals

namespace {

// The request of both families; `Family` names the family.
template <class Family, class Handler>
void requestHistory(KvTraderApiImplement& api, const char* accountID, const char* startDate,
                    const char* endDate, int nRequestId, const char* accountKey,
                    const Handler& handler) {
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string accountID_ = shown(accountID);
    const std::string hostKey = shown(accountKey);
    std::string key = hostKey;
    auto collected = boost::make_shared<std::vector<qzservice::IDataPtr>>();
    const qzservice::CAccountInfoPtr account = api.lookupQueryAccount(accountID_, key);
    KvError failure(0, std::string());
    if (!account) {
        failure = KvError(200004, ACCOUNT_NOT_FOUND_TEXT);
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s 未找到账号 ",
                 Family::REQUEST, accountID_.c_str(), hostKey.c_str(), shown(startDate),
                 shown(endDate));
    } else {
        KvTraderApiImplement::adoptQueryLocale();
        if (!api.checkQueryLogin(key, failure)) {
            qzStdLog(utils::LL_INFO,
                     "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s "
                     "errorMsg: %s",
                     Family::REQUEST, accountID_.c_str(), hostKey.c_str(), shown(startDate),
                     shown(endDate), failure.errorMsg());
        } else if (!present(startDate) || !present(endDate)) {
            failure = KvError(200006, DATE_MISSING_TEXT);
            qzStdLog(
                utils::LL_INFO,
                "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s 起始日期为空",
                Family::REQUEST, accountID_.c_str(), hostKey.c_str(), shown(startDate),
                shown(endDate));
        }
    }
    const accountArguments arguments(nRequestId, accountID_, key);
    if (!failure.isSuccess()) {
        api.postToDispatch(boost::bind(
            handler, &api, arguments, KvTraderApiImplement::ItsmQueryReqPtr(), collected,
            KvTraderApiImplement::makeQzErrorMsg(failure.errorID(), failure.errorMsg()),
            std::vector<qzservice::IDataPtr>(), bson::BSONObj(), typename Family::PromisePtr()));
        return;
    }
    auto request = makeHistoryRequest(account, Family::TYPE, startDate, endDate,
                                      KvTraderApiImplement::HISTORY_PAGE_SIZE);
    collected->reserve(50000);
    const r_int64 seq =
        api.queryDataServer_async(request,
                                  boost::bind(handler, &api, arguments, request, collected, _1, _2,
                                              _4, typename Family::PromisePtr()),
                                  2, 0);
    qzStdLog(utils::LL_INFO,
             "[REQ] seq: %lld reqid: %d %s. accountID: %s, actKey: %s, startDate: %s, endDate: %s",
             seq, nRequestId, Family::REQUEST, accountID_.c_str(), hostKey.c_str(),
             shown(startDate), shown(endDate));
}

// The answer handler of both families.
template <class Family, class Handler>
void answerHistory(KvTraderApiImplement& api, const Handler& handler,
                   const accountArguments& arguments,
                   const KvTraderApiImplement::ItsmQueryReqPtr& request,
                   const KvTraderApiImplement::CollectedRecordsPtr& collected,
                   const utils::QZError& error, const std::vector<qzservice::IDataPtr>& page,
                   const bson::BSONObj& errorDocument, const typename Family::PromisePtr& promise) {
    typedef typename Family::Struct Struct;
    KvTraderApiCallback* callback = api.m_pCallback.load();
    // A waiting blocking caller is answered whether or not a callback object is set.
    if (callback == nullptr && !promise) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError result(0, std::string());
    bool failed = false;
    if (errorDocument.objsize() > 5) {
        KvTraderApiImplement::parseErrorBson(errorDocument, result);
        failed = true;
    } else if (!error.isSuccess()) {
        result = KvTraderApiImplement::makeKvErrorMsg(error.errorID(), error.errorMsg());
        failed = true;
    }
    // One answer without records: the failure, or the end of an empty answer.
    const auto answerWithoutRecords = [&]() {
        if (promise) {
            fulfil(promise, std::make_pair(result, std::vector<Struct>()));
        } else if (api.m_bBatchCallback) {
            api.postToCallbackStrand(makeTask(Family::batch, callback, arguments.strAccountID,
                                              arguments.nRequestId, arguments.strAccountKey,
                                              std::vector<Struct>(), true, result));
        } else {
            api.postToCallbackStrand(makeTask(Family::single, callback, arguments.strAccountID,
                                              arguments.nRequestId, arguments.strAccountKey,
                                              boost::optional<Struct>(), true, result));
        }
    };
    if (!failed) {
        collected->insert(collected->end(), page.begin(), page.end());
        if (request &&
            page.size() == static_cast<std::size_t>(KvTraderApiImplement::HISTORY_PAGE_SIZE)) {
            request->m_startLimit += KvTraderApiImplement::HISTORY_PAGE_SIZE;
            api.queryDataServer_async(
                request,
                boost::bind(handler, &api, arguments, request, collected, _1, _2, _4, promise), 2,
                0);
            return;
        }
        const std::size_t n = collected->size();
        if (n == 0) {
            answerWithoutRecords();
            return;
        }
        const std::string tradeDay = api.tradeDay();
        const bool gather = promise || api.m_bBatchCallback;
        std::vector<Struct> structs;
        if (gather) {
            structs.reserve(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            Struct s;
            if ((*collected)[i]) {
                to_kvi_struct((*collected)[i], s);
            }
            api.fillHistoryRemark(s.m_strRemark, sizeof(s.m_strRemark), Family::date(s),
                                  s.m_nCommandID, tradeDay);
            api.fillHistorySecuAccount(s.m_nBrokerType, s.m_strSecuAccount,
                                       sizeof(s.m_strSecuAccount), s.m_strAccountKey,
                                       s.m_strExchangeID);
            if (gather) {
                structs.push_back(s);
            } else {
                api.postToCallbackStrand(makeTask(Family::single, callback, arguments.strAccountID,
                                                  arguments.nRequestId, arguments.strAccountKey,
                                                  boost::optional<Struct>(s), i + 1 == n, result));
            }
        }
        if (promise) {
            fulfil(promise, std::make_pair(result, std::move(structs)));
            return;
        }
        if (api.m_bBatchCallback) {
            api.postToCallbackStrand(makeTask(Family::batch, callback, arguments.strAccountID,
                                              arguments.nRequestId, arguments.strAccountKey,
                                              std::move(structs), true, result));
        }
        qzStdLog(utils::LL_INFO, "[RSP] reqid: %d %s. accountID: %s, actKey: %s, size: %d",
                 arguments.nRequestId, Family::HANDLER, arguments.strAccountID.c_str(),
                 arguments.strAccountKey.c_str(), static_cast<int>(n));
        return;
    }
    qzStdLog(utils::LL_INFO, "[RSP] reqid: %d %s. accountID: %s, actKey: %s,  error:%d,%s",
             arguments.nRequestId, Family::HANDLER, arguments.strAccountID.c_str(),
             arguments.strAccountKey.c_str(), result.errorID(), result.errorMsg());
    answerWithoutRecords();
}

// The reply handler of a blocking request of both families. It counts the pages that came,
// so that the caller's wait can start again with each one as the engine's time-out does, and
// once the caller stopped waiting it drops what still comes and asks for no further page.
template <class Family>
struct BlockingPages {
    typedef void result_type;
    struct Progress {
        std::atomic<unsigned> pages{0};
        std::atomic<bool> abandoned{false};
    };
    boost::shared_ptr<Progress> progress = boost::make_shared<Progress>();

    void operator()(KvTraderApiImplement* api, const accountArguments& arguments,
                    const KvTraderApiImplement::ItsmQueryReqPtr& request,
                    const KvTraderApiImplement::CollectedRecordsPtr& collected,
                    const utils::QZError& error, const std::vector<qzservice::IDataPtr>& page,
                    const bson::BSONObj& errorDocument,
                    const typename Family::PromisePtr& promise) const {
        if (progress->abandoned.load()) {
            return;
        }
        ++progress->pages;
        answerHistory<Family>(*api, *this, arguments, request, collected, error, page,
                              errorDocument, promise);
    }
};

// The blocking form of both families. `ownKey`: the account's own key replaces the host's.
template <class Family>
std::vector<typename Family::Struct> requestHistorySync(
    KvTraderApiImplement& api, const char* accountID, const char* startDate, const char* endDate,
    KvError& error, const char* accountKey, bool ownKey, const char* dateText, const char* syncName,
    const char* rspFormat) {
    typedef typename Family::Struct Struct;
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = KvError(-1, "callback is null");
        return std::vector<Struct>();
    }
    const std::string accountID_ = shown(accountID);
    const std::string hostKey = shown(accountKey);
    std::string key = hostKey;
    const qzservice::CAccountInfoPtr account = api.lookupQueryAccount(accountID_, key);
    if (!account) {
        error = KvError(-1, SYNC_ACCOUNT_NOT_FOUND_TEXT);
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s 未找到账号 ",
                 syncName, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
        return std::vector<Struct>();
    }
    KvTraderApiImplement::adoptQueryLocale();
    if (ownKey) {
        key = KvTraderApiImplement::accountKeyOf(*account);
    }
    KvError failure(0, std::string());
    if (!api.checkQueryLogin(key, failure)) {
        error = failure;
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s errorMsg: %s",
                 syncName, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate),
                 failure.errorMsg());
        return std::vector<Struct>();
    }
    if (!present(startDate) || !present(endDate)) {
        error = KvError(200006, dateText);
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s %s", syncName,
                 accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate), dateText);
        return std::vector<Struct>();
    }
    auto request = makeHistoryRequest(account, Family::TYPE, startDate, endDate,
                                      KvTraderApiImplement::HISTORY_PAGE_SIZE);
    auto collected = boost::make_shared<std::vector<qzservice::IDataPtr>>();
    collected->reserve(50000);
    auto promise = boost::make_shared<typename Family::PromisePtr::element_type>();
    auto future = promise->get_future();
    const accountArguments arguments(KvTraderApiImplement::HISTORY_SYNC_REQUEST_ID, accountID_,
                                     key);
    const BlockingPages<Family> handler;
    api.queryDataServer_async(
        request, boost::bind(handler, &api, arguments, request, collected, _1, _2, _4, promise), 2,
        0);
    qzStdLog(utils::LL_INFO, "[REQ] %s. accountID: %s, actKey: %s, startDate: %s, endDate: %s",
             syncName, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
    // Each page is a request of its own, answered by the engine within the time-out: the
    // bound starts again whenever a page came meanwhile.
    const int limit = api.blockingWaitSeconds();
    unsigned seen = 0;
    while (future.wait_for(boost::chrono::seconds(limit)) != boost::future_status::ready) {
        const unsigned pages = handler.progress->pages.load();
        if (pages == seen) {
            handler.progress->abandoned = true;
            error = KvError(200003, "超时");
            qzStdLog(utils::LL_INFO, "[RSP] %s. accountID: %s, actKey: %s, err: %d|%s", syncName,
                     accountID_.c_str(), hostKey.c_str(), error.errorID(), error.errorMsg());
            return std::vector<Struct>();
        }
        seen = pages;
    }
    std::pair<KvError, std::vector<Struct>> outcome = future.get();
    error = outcome.first;
    qzStdLog(utils::LL_INFO, rspFormat, accountID_.c_str(), hostKey.c_str(),
             static_cast<int>(outcome.second.size()));
    return std::move(outcome.second);
}

}  // namespace

void KvTraderApiImplement::reqHistoryOrderDetail(const char* accountID, const char* startDate,
                                                 const char* endDate, int nRequestId,
                                                 const char* accountKey) {
    requestHistory<OrderFamily>(*this, accountID, startDate, endDate, nRequestId, accountKey,
                                &KvTraderApiImplement::onReqHistoryOrderDetail);
}

void KvTraderApiImplement::reqHistoryDealDetail(const char* accountID, const char* startDate,
                                                const char* endDate, int nRequestId,
                                                const char* accountKey) {
    requestHistory<DealFamily>(*this, accountID, startDate, endDate, nRequestId, accountKey,
                               &KvTraderApiImplement::onReqHistoryDealDetail);
}

void KvTraderApiImplement::onReqHistoryOrderDetail(const accountArguments& arguments,
                                                   const ItsmQueryReqPtr& request,
                                                   const CollectedRecordsPtr& collected,
                                                   const utils::QZError& error,
                                                   const std::vector<qzservice::IDataPtr>& page,
                                                   bson::BSONObj errorDocument,
                                                   const HistoryOrderPromisePtr& promise) {
    answerHistory<OrderFamily>(*this, &KvTraderApiImplement::onReqHistoryOrderDetail, arguments,
                               request, collected, error, page, errorDocument, promise);
}

void KvTraderApiImplement::onReqHistoryDealDetail(const accountArguments& arguments,
                                                  const ItsmQueryReqPtr& request,
                                                  const CollectedRecordsPtr& collected,
                                                  const utils::QZError& error,
                                                  const std::vector<qzservice::IDataPtr>& page,
                                                  bson::BSONObj errorDocument,
                                                  const HistoryDealPromisePtr& promise) {
    answerHistory<DealFamily>(*this, &KvTraderApiImplement::onReqHistoryDealDetail, arguments,
                              request, collected, error, page, errorDocument, promise);
}

std::vector<COrderDetail> KvTraderApiImplement::reqHistoryOrderDetailSync(const char* accountID,
                                                                          const char* startDate,
                                                                          const char* endDate,
                                                                          KvError& error,
                                                                          const char* accountKey) {
    return requestHistorySync<OrderFamily>(
        *this, accountID, startDate, endDate, error, accountKey, true, DATE_MISSING_TEXT,
        "reqHistoryOrderDetailSync",
        "[RSP] reqHistoryOrderDetailSync. accountID: %s, actKey: %s,  records: %d");
}

std::vector<CDealDetail> KvTraderApiImplement::reqHistoryDealDetailSync(const char* accountID,
                                                                        const char* startDate,
                                                                        const char* endDate,
                                                                        KvError& error,
                                                                        const char* accountKey) {
    return requestHistorySync<DealFamily>(
        *this, accountID, startDate, endDate, error, accountKey, false, DATES_MISSING_TEXT,
        "reqHistoryDealDetailSync",
        "[RSP] reqHistoryDealDetailSync. accountID: %s, actKey: %s, records: %d");
}

// ------------------------------------------------------------------ position statistics

void KvTraderApiImplement::reqHistoryPositionStatics(const char* accountID, const char* startDate,
                                                     const char* endDate, int nRequestId,
                                                     const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string accountID_ = shown(accountID);
    const std::string hostKey = shown(accountKey);
    std::string key = hostKey;
    auto collected = boost::make_shared<std::vector<qzservice::IDataPtr>>();
    const qzservice::CAccountInfoPtr account = lookupQueryAccount(accountID_, key);
    KvError failure(0, std::string());
    if (!account) {
        failure = KvError(200004, ACCOUNT_NOT_FOUND_TEXT);
        qzStdLog(utils::LL_INFO,
                 "reqHistoryPositionStatics failure. accountID: %s, actKey: %s, startDate: %s, "
                 "endDate: %s 未找到账号 ",
                 accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
    } else {
        KvTraderApiImplement::adoptQueryLocale();
        if (!checkQueryLogin(accountKeyOf(*account), failure)) {
            qzStdLog(utils::LL_INFO,
                     "reqHistoryPositionStatics failure. accountID: %s, actKey: %s, startDate: "
                     "%s, endDate: %s errorMsg: %s",
                     accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate),
                     failure.errorMsg());
        } else {
            if (hostKey.empty()) {
                key = accountKeyOf(*account);
            }
            if (!present(startDate) || !present(endDate) || std::strcmp(startDate, endDate) != 0) {
                failure = KvError(200006, DATES_MISSING_OR_DIFFERENT_TEXT);
                qzStdLog(utils::LL_INFO,
                         "reqHistoryPositionStatics failure. accountID: %s, actKey: %s, "
                         "startDate: %s, endDate: %s 起始日期为空",
                         accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
            }
        }
    }
    if (!failure.isSuccess()) {
        postToDispatch(boost::bind(&KvTraderApiImplement::onReqHistoryPositionStatics, this,
                                   accountID_, key, nRequestId, ItsmQueryReqPtr(), collected,
                                   makeQzErrorMsg(failure.errorID(), failure.errorMsg()),
                                   std::vector<qzservice::IDataPtr>(), bson::BSONObj()));
        return;
    }
    auto request = makeHistoryRequest(account, qzservice::kTypeIdOf<qzservice::CPositionStatics>,
                                      startDate, endDate, HISTORY_PAGE_SIZE);
    collected->reserve(50000);
    const r_int64 seq = queryDataServer_async(
        request,
        boost::bind(&KvTraderApiImplement::onReqHistoryPositionStatics, this, accountID_, key,
                    nRequestId, request, collected, _1, _2, _4),
        2, 0);
    qzStdLog(utils::LL_INFO,
             "[REQ] seq: %lld reqid: %d reqHistoryPositionStatics. accountID: %s, actKey: %s, "
             "startDate: %s, endDate: %s",
             seq, nRequestId, accountID_.c_str(), hostKey.c_str(), shown(startDate),
             shown(endDate));
}

void KvTraderApiImplement::onReqHistoryPositionStatics(
    std::string accountID, std::string accountKey, int nRequestId, const ItsmQueryReqPtr& request,
    const CollectedRecordsPtr& collected, const utils::QZError& error,
    const std::vector<qzservice::IDataPtr>& page, bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError result(0, std::string());
    bool failed = false;
    if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, result);
        failed = true;
    } else if (!error.isSuccess()) {
        result = makeKvErrorMsg(error.errorID(), error.errorMsg());
        failed = true;
    }
    // One answer without records: the failure, or the end of an empty answer.
    const auto answerWithoutRecords = [&]() {
        if (m_bBatchCallback) {
            postToCallbackStrand(makeTask(&onBatchReqHistoryPositionStaticsWrapper, callback,
                                          accountID, nRequestId, accountKey,
                                          std::vector<CPositionStatics>(), true, result));
        } else {
            postToCallbackStrand(makeTask(&onReqHistoryPositionStaticsWrapper, callback, accountID,
                                          nRequestId, accountKey,
                                          boost::optional<CPositionStatics>(), true, result));
        }
    };
    if (failed) {
        qzStdLog(utils::LL_INFO,
                 "[RSP] reqid: %d onReqHistoryPositionStatics. accountID: %s, actKey: %s,  "
                 "error:%d,%s",
                 nRequestId, accountID.c_str(), accountKey.c_str(), result.errorID(),
                 result.errorMsg());
        answerWithoutRecords();
        return;
    }
    collected->insert(collected->end(), page.begin(), page.end());
    if (request && page.size() == static_cast<std::size_t>(HISTORY_PAGE_SIZE)) {
        request->m_startLimit += HISTORY_PAGE_SIZE;
        queryDataServer_async(
            request,
            boost::bind(&KvTraderApiImplement::onReqHistoryPositionStatics, this, accountID,
                        accountKey, nRequestId, request, collected, _1, _2, _4),
            2, 0);
        return;
    }
    const std::size_t n = collected->size();
    if (n == 0) {
        answerWithoutRecords();
        return;
    }
    std::vector<CPositionStatics> structs;
    for (std::size_t i = 0; i < n; ++i) {
        CPositionStatics s;
        if ((*collected)[i]) {
            to_kvi_struct((*collected)[i], s);
        }
        fillHistorySecuAccount(s.m_nBrokerType, s.m_strSecuAccount, sizeof(s.m_strSecuAccount),
                               s.m_strAccountKey, s.m_strExchangeID);
        if (m_bBatchCallback) {
            structs.push_back(s);
        } else {
            postToCallbackStrand(
                makeTask(&onReqHistoryPositionStaticsWrapper, callback, accountID, nRequestId,
                         accountKey, boost::optional<CPositionStatics>(s), i + 1 == n, result));
        }
    }
    if (m_bBatchCallback) {
        postToCallbackStrand(makeTask(&onBatchReqHistoryPositionStaticsWrapper, callback, accountID,
                                      nRequestId, accountKey, std::move(structs), true, result));
    }
    qzStdLog(utils::LL_INFO,
             "[RSP] reqid: %d onReqHistoryPositionStatics. accountID: %s, actKey: %s, size: %d",
             nRequestId, accountID.c_str(), accountKey.c_str(), static_cast<int>(n));
}

// ------------------------------------------------------------------ blocking, one request

namespace {

// Steps shared by the blocking single-account forms: false with `error` set on a local failure.
bool prepareBlocking(KvTraderApiImplement& api, const char* name, const char* accountID,
                     const char* startDate, const char* endDate, const char* accountKey,
                     bool sameDay, KvError& error, qzservice::CAccountInfoPtr& account,
                     std::string& key) {
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = KvError(-1, "callback is null");
        return false;
    }
    const std::string accountID_ = shown(accountID);
    const std::string hostKey = shown(accountKey);
    key = hostKey;
    account = api.lookupQueryAccount(accountID_, key);
    if (!account) {
        error = KvError(-1, SYNC_ACCOUNT_NOT_FOUND_TEXT);
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s 未找到账号 ",
                 name, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
        return false;
    }
    KvTraderApiImplement::adoptQueryLocale();
    KvError failure(0, std::string());
    if (!api.checkQueryLogin(KvTraderApiImplement::accountKeyOf(*account), failure)) {
        error = failure;
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s errorMsg: %s",
                 name, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate),
                 failure.errorMsg());
        return false;
    }
    if (hostKey.empty()) {
        key = KvTraderApiImplement::accountKeyOf(*account);
    }
    if (!present(startDate) || !present(endDate) ||
        (sameDay && std::strcmp(startDate, endDate) != 0)) {
        error = KvError(200006, DATE_MISSING_TEXT);
        qzStdLog(utils::LL_INFO,
                 "%s failure. accountID: %s, actKey: %s, startDate: %s, endDate: %s 起始日期为空",
                 name, accountID_.c_str(), hostKey.c_str(), shown(startDate), shown(endDate));
        return false;
    }
    return true;
}

// One blocking request of up to 50000 records; false with `error` set when it failed.
bool queryBlocking(KvTraderApiImplement& api, const KvTraderApiImplement::ItsmQueryReqPtr& request,
                   std::vector<qzservice::IDataPtr>& records, KvError& error) {
    utils::QZError answer;
    int count = 0;
    bson::BSONObj errorDocument;
    api.queryDataServer(request, answer, records, count, &errorDocument, 0);
    if (errorDocument.objsize() > 5) {
        KvTraderApiImplement::parseErrorBson(errorDocument, error);
        return false;
    }
    if (!answer.isSuccess()) {
        error = KvTraderApiImplement::makeKvErrorMsg(answer.errorID(), answer.errorMsg());
        return false;
    }
    return true;
}

// The blocking forms answering every record of one type; `complete` finishes each converted
// record.
template <class T, class Complete>
std::vector<T> historySync(KvTraderApiImplement& api, const char* name, int typeId, bool sameDay,
                           const char* accountID, const char* startDate, const char* endDate,
                           KvError& error, const char* accountKey, Complete complete) {
    // A reused error value must not report an earlier failure after a success.
    error = KvError(0, std::string());
    std::vector<T> result;
    qzservice::CAccountInfoPtr account;
    std::string key;
    if (!prepareBlocking(api, name, accountID, startDate, endDate, accountKey, sameDay, error,
                         account, key)) {
        return result;
    }
    auto request = makeHistoryRequest(account, typeId, startDate, endDate,
                                      KvTraderApiImplement::HISTORY_SYNC_COUNT);
    std::vector<qzservice::IDataPtr> records;
    const bool ok = queryBlocking(api, request, records, error);
    qzStdLog(utils::LL_INFO, "[REQ] %s. accountID: %s, actKey: %s, startDate: %s, endDate: %s",
             name, shown(accountID), shown(accountKey), shown(startDate), shown(endDate));
    if (!ok) {
        qzStdLog(utils::LL_INFO, "[RSP] %s. accountID: %s, actKey: %s,  error:%d,%s", name,
                 shown(accountID), shown(accountKey), error.errorID(), error.errorMsg());
        return result;
    }
    for (const auto& record : records) {
        T s;
        if (record) {
            to_kvi_struct(record, s);
        }
        complete(s);
        result.push_back(s);
    }
    if (!result.empty()) {
        qzStdLog(utils::LL_INFO, "[RSP] %s accountID: %s, actKey: %s, size: %d", name,
                 shown(accountID), shown(accountKey), static_cast<int>(result.size()));
    }
    return result;
}

}  // namespace

std::vector<CPositionStatics> KvTraderApiImplement::reqHistoryPositionStaticsSync(
    const char* accountID, const char* startDate, const char* endDate, KvError& error,
    const char* accountKey) {
    return historySync<CPositionStatics>(
        *this, "reqHistoryPositionStaticsSync", qzservice::kTypeIdOf<qzservice::CPositionStatics>,
        true, accountID, startDate, endDate, error, accountKey, [this](CPositionStatics& s) {
            fillHistorySecuAccount(s.m_nBrokerType, s.m_strSecuAccount, sizeof(s.m_strSecuAccount),
                                   s.m_strAccountKey, s.m_strExchangeID);
        });
}

std::vector<CAccountDetail> KvTraderApiImplement::reqHistoryAccountDetailSync(
    const char* accountID, const char* startDate, const char* endDate, KvError& error,
    const char* accountKey) {
    return historySync<CAccountDetail>(
        *this, "reqHistoryAccountDetailSync", qzservice::kTypeIdOf<qzservice::CAccountDetail>,
        false, accountID, startDate, endDate, error, accountKey, [](CAccountDetail&) {});
}

std::vector<CPositionStatics> KvTraderApiImplement::reqHistoryPositionStaticsSyncWithProductId(
    const char* startDate, const char* endDate, KvError& error, int nProductID) {
    error = KvError(0, std::string());
    std::vector<CPositionStatics> result;
    if (!present(startDate) || !present(endDate) || std::strcmp(startDate, endDate) != 0) {
        error = KvError(200006, "开始日期或者结束日期为空, 或者开始日期结束日期不相等");
        qzStdLog(utils::LL_INFO,
                 "reqHistoryPositionStaticsSyncWithProductId failure. productId: %d, startDate: "
                 "%s, endDate: %s 开始日期或者结束日期为空, 或者开始日期结束日期不相等",
                 nProductID, shown(startDate), shown(endDate));
        return result;
    }
    std::vector<std::string> keys;
    bool known = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        auto it = m_mapProductAccountKeys.find(nProductID);
        if (it != m_mapProductAccountKeys.end()) {
            known = true;
            keys = it->second;
        }
    }
    if (!known) {
        error =
            KvError(-1, "reqHistoryPositionStaticsSyncWithProductId failure, 未找到产品所属账号");
        qzStdLog(utils::LL_INFO,
                 "reqHistoryPositionStaticsSyncWithProductId failure. productId: %d, "
                 "未找到产品所属账号",
                 nProductID);
        return result;
    }
    for (const std::string& productKey : keys) {
        std::string accountID;
        {
            std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
            auto it = m_mapAccountAlias.find(productKey);
            if (it != m_mapAccountAlias.end()) {
                accountID = it->second;
            }
        }
        std::string key = productKey;
        const qzservice::CAccountInfoPtr account = lookupQueryAccount(accountID, key);
        if (!account) {
            qzStdLog(utils::LL_INFO,
                     "reqHistoryPositionStaticsSyncWithProductId failure. accountID: %s, "
                     "actKey: %s, productId: %d, 未找到账号 ",
                     accountID.c_str(), productKey.c_str(), nProductID);
            error = KvError(
                -1, "reqHistoryPositionStaticsSyncWithProductId failure, 未找到账号: " + accountID);
            continue;
        }
        KvTraderApiImplement::adoptQueryLocale();
        // Each account is checked afresh: one account that is logged out does not keep the
        // others of the product from being queried.
        KvError failure(0, std::string());
        if (!checkQueryLogin(productKey, failure)) {
            qzStdLog(utils::LL_INFO,
                     "reqHistoryPositionStaticsSyncWithProductId failure. accountID: %s, "
                     "actKey: %s, productId: %d, errorMsg: %s",
                     accountID.c_str(), productKey.c_str(), nProductID, failure.errorMsg());
            error = failure;
            continue;
        }
        auto request =
            makeHistoryRequest(account, qzservice::kTypeIdOf<qzservice::CPositionStatics>,
                               startDate, endDate, HISTORY_SYNC_COUNT);
        std::vector<qzservice::IDataPtr> records;
        KvError answer(0, std::string());
        const bool ok = queryBlocking(*this, request, records, answer);
        qzStdLog(utils::LL_INFO,
                 "[REQ] reqHistoryPositionStaticsSyncWithProductId. accountID: %s, actKey: %s, "
                 "startDate: %s, endDate: %s, productId: %d",
                 accountID.c_str(), productKey.c_str(), startDate, endDate, nProductID);
        if (!ok) {
            error = answer;
            qzStdLog(utils::LL_INFO,
                     "[RSP] reqHistoryPositionStaticsSyncWithProductId. failure actKey: %s, "
                     "productId: %d, err: %d|%s",
                     productKey.c_str(), nProductID, error.errorID(), error.errorMsg());
            continue;
        }
        for (const auto& record : records) {
            CPositionStatics s;
            if (record) {
                to_kvi_struct(record, s);
            }
            fillHistorySecuAccount(s.m_nBrokerType, s.m_strSecuAccount, sizeof(s.m_strSecuAccount),
                                   s.m_strAccountKey, s.m_strExchangeID);
            result.push_back(s);
        }
        qzStdLog(utils::LL_INFO,
                 "[RSP] reqHistoryPositionStaticsSyncWithProductId accountID: %s, actKey: %s, "
                 "size: %d, productId: %d",
                 accountID.c_str(), productKey.c_str(), static_cast<int>(records.size()),
                 nProductID);
    }
    return result;
}

}  // namespace kvi
