// Product data: one record per product of the user, its name and code, its latest net values
// and the funds of its accounts summed by account kind. The net values come from the net-value
// cache, refreshed from the server first; the funds from one account-detail query per account.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

const int ACCOUNT_DETAIL_TYPE = qzservice::kTypeIdOf<qzservice::CAccountDetail>;

void copyText(char* out, std::size_t capacity, const std::string& value) {
    const std::size_t n = std::min(value.size(), capacity - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

}  // namespace

// ------------------------------------------------------------------ net values

void KvTraderApiImplement::reqProductNetValue() {
    std::vector<int> ids;
    std::string day;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        ids.assign(m_setProductIds.begin(), m_setProductIds.end());
        day = m_strTradeDay;
    }
    queryProductTypeNetValues_async(
        ids, -1, day, day,
        boost::bind(&KvTraderApiImplement::onQueryProductTypeNetValues, this, _1, _2, _3), 0, 0);
}

void KvTraderApiImplement::onQueryProductTypeNetValues(
    const utils::QZError& error,
    const std::map<int, std::vector<boost::shared_ptr<qzservice::CProductNetValue>>>& values,
    bson::BSONObj errorDocument) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    m_mapProductNetValue.clear();
    if (!error.isSuccess() || errorDocument.objsize() > 5 || values.empty()) {
        return;
    }
    for (const auto& type : values) {
        for (const auto& record : type.second) {
            if (record) {
                m_mapProductNetValue.emplace(record->m_nProductId, record);  // the first stays
            }
        }
    }
}

double KvTraderApiImplement::getTotalNetValue(int nProductID) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapProductNetValue.find(nProductID);
    return it != m_mapProductNetValue.end() && it->second ? it->second->m_dTotalNetValue : 0.0;
}

// ------------------------------------------------------------------ the product record

CProductData KvTraderApiImplement::buildProductData(
    int productID, const std::vector<boost::shared_ptr<qzservice::CAccountDetail>>& details,
    bool blocking) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    CProductData data;
    data.m_nProductId = productID;
    auto product = m_mapProduct.find(productID);
    if (product != m_mapProduct.end() && product->second) {
        copyText(data.m_strProductName, sizeof(data.m_strProductName), product->second->m_strName);
        copyText(data.m_strProductCode, sizeof(data.m_strProductCode), product->second->m_strCode);
        copyText(data.m_strCreateDate, sizeof(data.m_strCreateDate),
                 product->second->m_strCreateDate);
    } else {
        QZ_LOG_ERROR("[RESP] onReqProductDatas product id NULL");
    }
    auto value = m_mapProductNetValue.find(productID);
    if (value != m_mapProductNetValue.end() && value->second) {
        const qzservice::CProductNetValue& v = *value->second;
        data.m_dTotalNetValue = v.m_dTotalNetValue;
        data.m_dShare = v.m_dShare;
        data.m_dTotalIncome = v.m_dTotalIncome;
        data.m_dAccumulateIncome = v.m_dAccumulateIncome;
        data.m_dCloseTotalIncome = v.m_dCloseTotalIncome;
        data.m_dPrevTotalNetValue = v.m_dPrevTotalNetValue;
        data.m_dPrevNetValue = v.m_dPrevNetValue;
        data.m_dAccumulateNetAssetValue = v.m_dAccumulateNetAssetValue;
        data.m_dAccumulateNetValue = v.m_dAccumulateNetValue;
    }
    for (const auto& detail : details) {
        if (!detail || !detail->m_accountInfo) {
            continue;
        }
        switch (detail->m_accountInfo->m_nBrokerType) {
            case 1:
                data.m_dBalance += detail->m_dBalance;
                data.m_dPreBalance += detail->m_dPreBalance;
                data.m_dAvailable += detail->m_dAvailable;
                data.m_dCurrMargin += detail->m_dCurrMargin;
                data.m_dFtBalance += detail->m_dBalance;
                break;
            case 2:
            case 3:
                data.m_dBalance += detail->m_dAvailable;
                data.m_dPreBalance += detail->m_dAvailable;
                data.m_dStockValue += detail->m_dStockValue;
                data.m_dLoanValue += detail->m_dLoanValue;
                data.m_dFundValue += detail->m_dFundValue;
                data.m_dRepurchaseValue += detail->m_dRepurchaseValue;
                data.m_dTotalDebit += detail->m_dTotalDebit;
                break;
            case 7:
            case 11:
                data.m_dInstrumentValueRMB += detail->m_dInstrumentValueRMB;
                break;
            default:
                break;
        }
    }
    qzStdLog(utils::LL_INFO,
             blocking ? "[reqProductDataSync]  Qelvar产品ID: %d, 产品名称: %s, 产品代码: %s, "
                        "产品净资产: %4f, 当前资金余额: %4f, 期初资金余额: %4f, "
                        "期货帐号的可用资金之和: %4f, 期货账号占用保证金: %4f, "
                        "期货动态权益之和: %4f, 股票总市值: %4f, 债券总市值: %4f, "
                        "基金总市值: %4f, 回购总市值: %4f"
                      : "onReqProductDatas. Qelvar产品ID: %d, 产品名称: %s, 产品代码: %s, "
                        "产品净资产: %4f, 当前资金余额: %4f, 期初资金余额: %4f, "
                        "期货帐号的可用资金之和: %4f, 期货账号占用保证金: %4f, "
                        "期货动态权益之和: %4f, 股票总市值: %4f, 债券总市值: %4f, "
                        "基金总市值: %4f, 回购总市值: %4f",
             data.m_nProductId, data.m_strProductName, data.m_strProductCode, data.m_dTotalNetValue,
             data.m_dBalance, data.m_dPreBalance, data.m_dAvailable, data.m_dCurrMargin,
             data.m_dFtBalance, data.m_dStockValue, data.m_dLoanValue, data.m_dFundValue,
             data.m_dRepurchaseValue);
    return data;
}

// ------------------------------------------------------------------ asynchronous form

void KvTraderApiImplement::reqProductData(int nRequestId) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    reqProductNetValue();
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    std::vector<std::pair<std::string, qzservice::CAccountInfoPtr>> queries;
    std::set<int> failedProducts;
    int failures = 0;
    for (const auto& entry : m_mapAccountInfo) {
        KvError check(0, std::string());
        auto product = m_mapAccountProductId.find(entry.first);
        if (product != m_mapAccountProductId.end()) {
            ++m_productIDandRequestId2Expected[std::make_pair(product->second, nRequestId)];
        }
        if (checkQueryLogin(entry.first, check)) {
            queries.emplace_back(entry.first, entry.second);
            if (product != m_mapAccountProductId.end()) {
                m_requestId2ProductIDs[nRequestId].insert(product->second);
            } else {
                ++m_requestId2LooseAccounts[nRequestId];
            }
            continue;
        }
        ++failures;
        if (product != m_mapAccountProductId.end()) {
            m_productIDandRequestId2AccountKey[std::make_pair(product->second, nRequestId)]
                .push_back(entry.first);
            failedProducts.insert(product->second);
            qzStdLog(utils::LL_INFO,
                     "[REQ] seq: %d reqProductData. accountKey: %s, login failed,total login "
                     "failed: %d",
                     nRequestId, entry.first.c_str(), failures);
        }
    }
    if (queries.empty()) {
        for (int productID : failedProducts) {
            m_productIDandRequestId2AccountKey.erase(std::make_pair(productID, nRequestId));
            m_productIDandRequestId2Expected.erase(std::make_pair(productID, nRequestId));
        }
        postToCallbackStrand(makeTask(&onReqProductDataWrapper, callback, nRequestId,
                                      boost::optional<CProductData>(), true,
                                      KvError(-1, "用户所有账号登录异常")));
        return;
    }
    for (int productID : failedProducts) {
        const auto pair = std::make_pair(productID, nRequestId);
        if (m_productIDandRequestId2AccountKey[pair].size() !=
            m_productIDandRequestId2Expected[pair]) {
            continue;
        }
        // No account of this product can answer: the product is answered now and forgotten.
        m_productIDandRequestId2AccountKey.erase(pair);
        m_productIDandRequestId2Expected.erase(pair);
        postToCallbackStrand(makeTask(
            &onReqProductDataWrapper, callback, nRequestId, boost::optional<CProductData>(), false,
            KvError(-2, "产品所有账号登录异常,产品ID: " + std::to_string(productID))));
        QZ_LOG_ERROR("reqProductData 产品所有账号登录异常,产品ID:{0}", productID);
    }
    for (const auto& query : queries) {
        auto request = boost::make_shared<qzservice::CQueryDataReq>();
        request->metaType = ACCOUNT_DETAIL_TYPE;
        request->account = query.second;
        const std::string accountID = query.second ? query.second->m_strAccountID : std::string();
        const r_int64 seq =
            queryData_async(request,
                            boost::bind(&KvTraderApiImplement::onReqProductDatas, this, accountID,
                                        query.first, nRequestId, ACCOUNT_DETAIL_TYPE, _1, _2, _3),
                            2, 0);
        qzStdLog(utils::LL_INFO,
                 "[REQ] seq: %lld reqProductData. accountID: %s,accountKey: %s, typeId: %d", seq,
                 accountID.c_str(), query.first.c_str(), ACCOUNT_DETAIL_TYPE);
    }
}

void KvTraderApiImplement::onReqProductDatas(std::string accountID, std::string accountKey,
                                             int nRequestId, int typeId,
                                             const utils::QZError& error,
                                             const std::vector<qzservice::IDataPtr>& records,
                                             bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    KvError result(0, std::string());
    auto product = m_mapAccountProductId.find(accountKey);
    const bool hasProduct = product != m_mapAccountProductId.end();
    const std::pair<int, int> pair =
        hasProduct ? std::make_pair(product->second, nRequestId) : std::make_pair(0, 0);
    bool failed = false;
    if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, result);
        failed = true;
    } else if (!error.isSuccess()) {
        result = makeKvErrorMsg(error.errorID(), error.errorMsg());
        failed = true;
    }
    if (failed) {
        if (hasProduct) {
            m_productIDandRequestId2AccountKey[pair].push_back(accountKey);
        }
        QZ_LOG_ERROR("[RESP] onReqProductDatas 账号{0}查询资金异常,错误信息:{1}", accountKey,
                     result.errorMsg());
    } else {
        if (hasProduct) {
            auto& collected = m_productID2AccountDetails[pair];
            for (const auto& record : records) {
                auto detail = boost::dynamic_pointer_cast<qzservice::CAccountDetail>(record);
                if (detail) {
                    collected.push_back(detail);
                }
            }
            ++m_productIDandRequestId2Answered[pair];
        }
        QZ_LOG_INFO("[RESP] [onReqProductDatas] accountKey {0} nRequestId:{1} response.size {2}",
                    accountKey, nRequestId, records.size());
    }
    auto expectedIt = m_productIDandRequestId2Expected.find(pair);
    const std::size_t all =
        hasProduct && expectedIt != m_productIDandRequestId2Expected.end() ? expectedIt->second : 0;
    auto failedIt = m_productIDandRequestId2AccountKey.find(pair);
    const std::size_t failedCount =
        failedIt != m_productIDandRequestId2AccountKey.end() ? failedIt->second.size() : 0;
    auto answeredIt = m_productIDandRequestId2Answered.find(pair);
    // Accounts are counted, not records: an account whose answer holds no account detail, or
    // several, still completes its share of the product.
    const std::size_t answered =
        answeredIt != m_productIDandRequestId2Answered.end() ? answeredIt->second : 0;
    if (answered + failedCount != all) {
        return;
    }
    std::vector<boost::shared_ptr<qzservice::CAccountDetail>> details;
    auto detailsIt = m_productID2AccountDetails.find(pair);
    if (detailsIt != m_productID2AccountDetails.end()) {
        details.swap(detailsIt->second);
        m_productID2AccountDetails.erase(detailsIt);
    }
    if (failedIt != m_productIDandRequestId2AccountKey.end()) {
        m_productIDandRequestId2AccountKey.erase(failedIt);
    }
    if (answeredIt != m_productIDandRequestId2Answered.end()) {
        m_productIDandRequestId2Answered.erase(answeredIt);
    }
    if (expectedIt != m_productIDandRequestId2Expected.end()) {
        m_productIDandRequestId2Expected.erase(expectedIt);
    }
    if (hasProduct) {
        auto request = m_requestId2ProductIDs.find(nRequestId);
        if (request != m_requestId2ProductIDs.end()) {
            request->second.erase(pair.first);
            if (request->second.empty()) {
                m_requestId2ProductIDs.erase(request);
            }
        }
    } else {
        auto loose = m_requestId2LooseAccounts.find(nRequestId);
        if (loose != m_requestId2LooseAccounts.end() && --loose->second <= 0) {
            m_requestId2LooseAccounts.erase(loose);
        }
    }
    // Exactly one answer of a request is its last: an account without product answering
    // after the last product does not make a second one.
    const bool last = m_requestId2ProductIDs.count(nRequestId) == 0 &&
                      m_requestId2LooseAccounts.count(nRequestId) == 0;
    // Without a callback object the answer has nobody to go to; the bookkeeping above is
    // cleaned all the same, or the request's entries would stay for good.
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (failedCount == all) {
        QZ_LOG_ERROR(
            "[RESP] onReqProductDatas 产品所有账号登录异常,产品ID: {0}, allAccountCnt: "
            "{1},loginFailedAccountCnt {2}, m_productID2AccountKey {3}, "
            "m_productID2AccountDetails {4} ,m_productIDandRequestId2AccountKey {5}",
            pair.first, all, failedCount, m_mapProductAccountKeys.size(),
            m_productID2AccountDetails.size(), m_productIDandRequestId2AccountKey.size());
        if (m_bBatchCallback) {
            postToCallbackStrand(makeTask(&onBatchReqProductDataWrapper, callback, nRequestId,
                                          std::vector<CProductData>(), last, result));
        } else {
            postToCallbackStrand(makeTask(&onReqProductDataWrapper, callback, nRequestId,
                                          boost::optional<CProductData>(), last, result));
        }
        return;
    }
    const CProductData data = buildProductData(pair.first, details, false);
    if (m_bBatchCallback) {
        postToCallbackStrand(makeTask(&onBatchReqProductDataWrapper, callback, nRequestId,
                                      std::vector<CProductData>(1, data), last, result));
    } else {
        postToCallbackStrand(makeTask(&onReqProductDataWrapper, callback, nRequestId,
                                      boost::optional<CProductData>(data), last, result));
    }
    (void)typeId;
}

// ------------------------------------------------------------------ blocking form

std::vector<CProductData> KvTraderApiImplement::reqProductDataSync(KvError& error) {
    // A reused error value must not report an earlier failure after a success.
    error = KvError(0, std::string());
    std::vector<CProductData> result;
    reqProductNetValue();
    std::vector<std::pair<std::string, qzservice::CAccountInfoPtr>> queries;
    std::map<int, std::vector<std::string>> failed;
    std::map<std::string, int> productOf;
    std::map<int, std::size_t> accountsOf;
    {
        // The lists are made under the account-map mutex; the queries run without it, so
        // answers and pushes are not held up while this thread waits.
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        int failures = 0;
        for (const auto& entry : m_mapAccountInfo) {
            auto product = m_mapAccountProductId.find(entry.first);
            if (product != m_mapAccountProductId.end()) {
                productOf[entry.first] = product->second;
            }
            KvError check(0, std::string());
            if (checkQueryLogin(entry.first, check)) {
                queries.emplace_back(entry.first, entry.second);
                continue;
            }
            ++failures;
            if (product != m_mapAccountProductId.end()) {
                failed[product->second].push_back(entry.first);
            }
            qzStdLog(utils::LL_INFO,
                     "[REQ] reqProductDataSync. accountKey: %s, login failed,total login failed: "
                     "%d",
                     entry.first.c_str(), failures);
        }
        for (const auto& entry : m_mapProductAccountKeys) {
            accountsOf[entry.first] = entry.second.size();
        }
    }
    if (queries.empty()) {
        error = KvError(-1, "用户所有产品对应账号登录异常");
        return result;
    }
    std::string text;
    std::map<int, std::vector<boost::shared_ptr<qzservice::CAccountDetail>>> collected;
    for (const auto& query : queries) {
        qzStdLog(utils::LL_INFO, "[REQ] reqProductDataSync  actKey: %s", query.first.c_str());
        auto request = boost::make_shared<qzservice::CQueryDataReq>();
        request->metaType = ACCOUNT_DETAIL_TYPE;
        request->account = query.second;
        utils::QZError answer;
        std::vector<qzservice::IDataPtr> records;
        bson::BSONObj errorDocument;
        queryData(request, answer, records, &errorDocument, 0);
        auto product = productOf.find(query.first);
        const int productID = product != productOf.end() ? product->second : 0;
        if (errorDocument.objsize() > 5 || !answer.isSuccess()) {
            KvError failure(0, std::string());
            if (errorDocument.objsize() > 5) {
                parseErrorBson(errorDocument, failure);
            } else {
                failure = makeKvErrorMsg(answer.errorID(), answer.errorMsg());
            }
            failed[productID].push_back(query.first);
            text += failure.errorMsg();
            text += ";";
            error = KvError(-2, text);
            continue;
        }
        auto& details = collected[productID];
        for (const auto& record : records) {
            auto detail = boost::dynamic_pointer_cast<qzservice::CAccountDetail>(record);
            if (detail) {
                details.push_back(detail);
            }
        }
    }
    for (const auto& entry : failed) {
        auto all = accountsOf.find(entry.first);
        if (all == accountsOf.end()) {
            continue;
        }
        if (entry.second.size() == all->second) {
            text += "产品所有账号登录异常,产品ID: " + std::to_string(entry.first) + ";";
            error = KvError(-3, text);
            QZ_LOG_ERROR("[REQ] reqProductDataSync 产品所有账号登录异常,产品ID:{0}", entry.first);
        } else {
            for (const std::string& key : entry.second) {
                text += "产品ID: " + std::to_string(entry.first) + "账号: " + key + "登录异常;";
                QZ_LOG_ERROR("[REQ] reqProductDataSync 产品ID:{0}, 账号: {1} 登录异常", entry.first,
                             key);
            }
            error = KvError(-4, text);
        }
    }
    for (const auto& entry : collected) {
        if (!entry.second.empty()) {
            result.push_back(buildProductData(entry.first, entry.second, true));
        }
    }
    return result;
}

}  // namespace kvi
