// Pushes of the trading server: the slots connected to the trader client's signals, which
// only hand the push to a push strand, and the workers that turn it into the host's
// onRtn... calls there (login states, the market and trade day, account funds, order
// commands with their per-order bookkeeping and cancel tracking, task failures, order
// details and deals with their shareholder accounts and order statistics).
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvRawData.h"
#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "kvi/api/order/OrderStatistics.h"
#include "kvi/structs/ParamFunctions.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_Structs.h"
#include "utils/Codec.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int TYPE_ORDER_COMMAND = qzservice::kTypeIdOf<qzservice::COrderCommand>;
constexpr int TYPE_TASK_DETAIL = qzservice::kTypeIdOf<qzservice::CTaskDetail>;
constexpr int TYPE_ORDER_DETAIL = qzservice::kTypeIdOf<qzservice::COrderDetail>;
constexpr int TYPE_ACCOUNT_DETAIL = qzservice::kTypeIdOf<qzservice::CAccountDetail>;
constexpr int TYPE_DEAL_DETAIL = qzservice::kTypeIdOf<qzservice::CDealDetail>;
constexpr int TYPE_ORDER_ERROR = qzservice::kTypeIdOf<qzservice::COrderError>;
constexpr int TYPE_CANCEL_ERROR = qzservice::kTypeIdOf<qzservice::CCancelError>;
constexpr int TYPE_EXCHANGE_STATUS = qzservice::kTypeIdOf<qzservice::CExchangeStatus>;
constexpr int TYPE_NET_VALUE = qzservice::kTypeIdOf<qzservice::CProductNetValue>;
constexpr int TYPE_CREDIT_DETAIL = qzservice::kTypeIdOf<qzservice::CCreditDetail>;
constexpr int BROKER_FUTURES = 1;
constexpr int BROKER_STOCK = 2;
constexpr int BROKER_CREDIT = 3;
constexpr int BROKER_FUTURES_OPTION = 5;
// Task states: above CANCELLED a task has failed; ABNORMAL ends its command as well.
constexpr int TASK_STATUS_CANCELLED = 8;
constexpr int TASK_STATUS_ABNORMAL = 10;

// Copies `text` into a fixed field, cut to its capacity minus one and NUL-terminated.
template <size_t N>
void copyField(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A remark the record left empty (or "-") is taken from the command's own remark.
template <size_t N>
void fillRemark(char (&field)[N], const std::string& remark) {
    if ((field[0] == '\0' || std::strcmp(field, "-") == 0) && !remark.empty()) {
        copyField(field, remark);
    }
}

// The shareholder account of a stock account's order or deal: the converter leaves the
// number of the securities account there; the account recorded for that number under the
// detail's account key replaces it, failing that the only one recorded for its exchange.
template <class Detail>
void fillStockHolder(KvTraderApiImplement& api, Detail& detail) {
    if (detail.m_nBrokerType != BROKER_STOCK) {
        return;
    }
    const std::string accountKey(detail.m_strAccountKey,
                                 strnlen(detail.m_strAccountKey, sizeof(detail.m_strAccountKey)));
    const std::string number(detail.m_strStockHolder,
                             strnlen(detail.m_strStockHolder, sizeof(detail.m_strStockHolder)));
    long long key = 0;
    if (!number.empty()) {
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(number.c_str(), &end, 10);
        if (errno == 0 && end != nullptr && *end == '\0') {
            key = parsed;
        }
    }
    copyField(detail.m_strStockHolder, api.getSecuAccount(accountKey, key));
    if (detail.m_strStockHolder[0] == '\0') {
        const std::string exchange(detail.m_strExchangeID,
                                   strnlen(detail.m_strExchangeID, sizeof(detail.m_strExchangeID)));
        copyField(detail.m_strStockHolder, api.getSecuAccount(accountKey, exchange));
    }
}

// The type a record is dispatched as: its parent's when it has one.
int dispatchTypeId(const qzservice::IData& record) {
    const qzservice::StructDes* des = record.getStructDes();
    if (des == nullptr) {
        return -1;
    }
    return des->baseId != -1 ? des->baseId : des->typeId;
}

// The DEBUG line of an account-funds push: every figure with three decimals, the
// figures that may be unset as 0.
void logAccountDetail(const CAccountDetail& d) {
    struct Figure {
        const char* name;
        double value;
        bool unsetAsZero;
    };
    const Figure before[] = {
        {"m_dFrozenMargin", d.m_dFrozenMargin, false},
        {"m_dFrozenCash", d.m_dFrozenCash, false},
        {"m_dFrozenCommission", d.m_dFrozenCommission, false},
        {"m_dRisk", d.m_dRisk, true},
        {"m_dNav", d.m_dNav, false},
        {"m_dPreBalance", d.m_dPreBalance, false},
        {"m_dBalance", d.m_dBalance, false},
        {"m_dAvailable", d.m_dAvailable, false},
        {"m_dCommission", d.m_dCommission, false},
        {"m_dPositionProfit", d.m_dPositionProfit, false},
        {"m_dCloseProfit", d.m_dCloseProfit, false},
        {"m_dCashIn", d.m_dCashIn, false},
        {"m_dCurrMargin", d.m_dCurrMargin, false},
        {"m_dInstrumentValue", d.m_dInstrumentValue, false},
        {"m_dDeposit", d.m_dDeposit, false},
        {"m_dWithdraw", d.m_dWithdraw, false},
        {"m_dCredit", d.m_dCredit, false},
        {"m_dMortgage", d.m_dMortgage, false},
        {"m_dStockValue", d.m_dStockValue, false},
        {"m_dLoanValue", d.m_dLoanValue, false},
        {"m_dFundValue", d.m_dFundValue, false},
        {"m_dRepurchaseValue", d.m_dRepurchaseValue, false},
        {"m_dLongValue", d.m_dLongValue, false},
        {"m_dShortValue", d.m_dShortValue, false},
        {"m_dNetValue", d.m_dNetValue, false},
        {"m_dAssureAsset", d.m_dAssureAsset, false},
        {"m_dTotalDebit", d.m_dTotalDebit, false},
        {"m_dPremiumNetExpense", d.m_dPremiumNetExpense, false},
        {"m_dEnableMargin", d.m_dEnableMargin, true},
        {"m_dFetchBalance", d.m_dFetchBalance, false},
        {"m_dAvailableSH", d.m_dAvailableSH, false},
        {"m_dAvailableSZ", d.m_dAvailableSZ, false},
        {"m_dUsedMargin", d.m_dUsedMargin, true},
        {"m_dRoyalty", d.m_dRoyalty, false},
        {"m_dDaysProfit", d.m_dDaysProfit, false},
    };
    const Figure after[] = {
        {"m_dAssetBalance", d.m_dAssetBalance, true},
        {"m_dRiskDegree", d.m_dRiskDegree, true},
        {"m_dInitCloseMoney", d.m_dInitCloseMoney, true},
    };
    std::string line = "onRtnAccountDetail, m_strAccountKey: ";
    line += d.m_strAccountKey;
    line += ", actType: " + std::to_string(d.m_nBrokerType) + ", trdDate: ";
    line += d.m_strTradingDate;
    char buffer[400];
    auto append = [&line, &buffer](const Figure& f) {
        const double value = f.unsetAsZero && f.value == DBL_MAX ? 0.0 : f.value;
        std::snprintf(buffer, sizeof(buffer), ", %s: %.3f", f.name, value);
        line += buffer;
    };
    for (const Figure& f : before) {
        append(f);
    }
    line += ", m_nProductId: " + std::to_string(d.m_nProductId);
    for (const Figure& f : after) {
        append(f);
    }
    QZ_LOG_DEBUG("{0}", line);
}

}  // namespace

// ------------------------------------------------------------------ slots

void KvTraderApiImplement::connectPushSlots() {
    // Destroy cuts and forgets the connections, so a later start-up connects again.
    if (!m_listConnections.empty()) {
        return;
    }
    m_listConnections.push_back(m_sigPushLoginStatus.connect(
        [this](const qzservice::CAccountInfoPtr& account, int status, std::string message) {
            onPushLoginStatus(account, status, message);
        }));
    m_listConnections.push_back(m_sigPushData.connect(
        [this](const qzservice::CAccountInfoPtr& account, const qzservice::IDataPtr& record,
               const utils::QZError& error) { onPushData(account, record, error); }));
    m_listConnections.push_back(
        m_sigPushDatas.connect([this](const qzservice::CAccountInfoPtr& account,
                                      const std::vector<qzservice::IDataPtr>& records) {
            onPushDatas(account, records);
        }));
    m_listConnections.push_back(
        m_sigPushMarketAndTradeDay.connect([this](std::string market, std::string tradeDay) {
            onPushMarketAndTradeDay(market, tradeDay);
        }));
    m_listConnections.push_back(m_sigPushPriceData.connect(
        [this](const qzservice::CPriceDataPtr& record) { onPushPrcieData(record); }));
    m_listConnections.push_back(
        m_sigPushPriceDatas.connect([this](const std::vector<qzservice::CPriceDataPtr>& records) {
            onPushPrcieDatas(records);
        }));
    m_listConnections.push_back(m_sigPushTaskErrorInfo.connect(
        [this](int commandID, std::string accountID, int errorID, std::string message) {
            onPushTaskErrorInfo(commandID, accountID, errorID, message);
        }));
    if (m_bPushRCMsg) {
        m_listConnections.push_back(
            m_sigPushRCMsg.connect([this](const qzservice::CAccountInfoPtr& account,
                                          std::string message) { onPushRCMsg(account, message); }));
    }
}

void KvTraderApiImplement::onPushLoginStatus(const qzservice::CAccountInfoPtr& account, int status,
                                             std::string message) {
    if (!m_pPushDataStrand) {
        QZ_LOG_ERROR("onPushLoginStatus: no pushdata strand, push dropped");
        return;
    }
    if (!account) {
        return;
    }
    // Recorded here, on the strand that runs the login chain too: an account whose status
    // came before the chain's last answer is queryable when the host hears the login
    // succeed. Only the host's notification waits for the pushdata strand.
    if (!recordLoginStatus(account->getKey(), status)) {
        return;  // unchanged: the host has been told already
    }
    postTo(m_pPushDataStrand,
           [this, account, status, message]() { doOnPushLoginStatus(account, status, message); });
}

bool KvTraderApiImplement::recordLoginStatus(const std::string& accountKey, int status) {
    std::lock_guard<std::mutex> lock(m_loginStatusMutex);
    auto it = m_mapAccountLoginStatus.find(accountKey);
    if (it == m_mapAccountLoginStatus.end()) {
        m_mapAccountLoginStatus.emplace(accountKey, status);
        return true;
    }
    if (it->second == status) {
        return false;
    }
    it->second = status;
    return true;
}

void KvTraderApiImplement::onPushData(const qzservice::CAccountInfoPtr& account,
                                      const qzservice::IDataPtr& record,
                                      const utils::QZError& error) {
    if (!m_pPushDataStrand) {
        QZ_LOG_ERROR("onPushData: no pushdata strand, push dropped");
        return;
    }
    postTo(m_pPushDataStrand,
           [this, account, record, error]() { doOnPushData(account, record, error); });
}

void KvTraderApiImplement::onPushDatas(const qzservice::CAccountInfoPtr& account,
                                       const std::vector<qzservice::IDataPtr>& records) {
    if (!m_pPushDataStrand) {
        QZ_LOG_ERROR("onPushDatas: no pushdata strand, push dropped");
        return;
    }
    postTo(m_pPushDataStrand, [this, account, records]() { doOnPushDatas(account, records); });
}

void KvTraderApiImplement::onPushMarketAndTradeDay(std::string market, std::string tradeDay) {
    if (!m_pPushQuoteDataStrand) {
        QZ_LOG_ERROR("onPushMarketAndTradeDay: no pushquotedata strand, push dropped");
        return;
    }
    postTo(m_pPushQuoteDataStrand,
           [this, market, tradeDay]() { doOnPushMarketAndTradeDay(market, tradeDay); });
}

void KvTraderApiImplement::onPushPrcieData(const qzservice::IDataPtr& record) {
    if (!m_pPushQuoteDataStrand) {
        QZ_LOG_ERROR("onPushPrcieData: no pushquotedata strand, push dropped");
        return;
    }
    postTo(m_pPushQuoteDataStrand, [this, record]() { doOnPushPrcieData(record); });
}

void KvTraderApiImplement::onPushPrcieDatas(const std::vector<qzservice::CPriceDataPtr>& records) {
    if (!m_pPushQuoteDataStrand) {
        QZ_LOG_ERROR("onPushPrcieDatas: no pushquotedata strand, push dropped");
        return;
    }
    postTo(m_pPushQuoteDataStrand, [this, records]() { doOnPushPrcieDatas(records); });
}

void KvTraderApiImplement::onPushTaskErrorInfo(int commandID, std::string accountID, int errorID,
                                               std::string message) {
    if (!m_pPushDataStrand) {
        QZ_LOG_ERROR("onPushTaskErrorInfo: no pushdata strand, push dropped");
        return;
    }
    postTo(m_pPushDataStrand, [this, commandID, accountID, errorID, message]() {
        doOnPushTaskErrorInfo(commandID, accountID, errorID, message);
    });
}

void KvTraderApiImplement::onPushRCMsg(const qzservice::CAccountInfoPtr& account,
                                       std::string message) {
    if (!m_pPushDataStrand) {
        QZ_LOG_ERROR("onPushRCMsg: no pushdata strand, push dropped");
        return;
    }
    postTo(m_pPushDataStrand, [this, account, message]() { doOnPushRCMsg(account, message); });
}

// ------------------------------------------------------------------ workers

namespace {

void deliverPrice(KvTraderApiCallback* callback, const CPriceData& price) {
    utils::qzStdLog(utils::LL_DEBUG,
                    "[onPushPriceData] market: %s, code: %s, m_strUpdateTime: %s, "
                    "m_nUpdateMillisec:%d",
                    price.m_strExchangeID, price.m_strInstrumentID, price.m_strUpdateTime,
                    price.m_nUpdateMillisec);
    callback->onRtnPriceData(price);
}

}  // namespace

void KvTraderApiImplement::doOnPushPrcieData(const qzservice::IDataPtr& record) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    auto typed = boost::dynamic_pointer_cast<qzservice::CPriceData>(record);
    if (!typed) {
        return;
    }
    CPriceData price;
    to_kvi_struct(*typed, price, m_bCalcUpDownRateBySettlePrice);
    deliverPrice(callback, price);
}

void KvTraderApiImplement::doOnPushPrcieDatas(
    const std::vector<qzservice::CPriceDataPtr>& records) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    for (const auto& record : records) {
        CPriceData price;
        to_kvi_struct(qzservice::IDataPtr(record), price, m_bCalcUpDownRateBySettlePrice);
        deliverPrice(callback, price);
    }
}

void KvTraderApiImplement::doOnPushTaskErrorInfo(int commandID, std::string accountID, int errorID,
                                                 std::string message) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string remark = getRemark(commandID);
    const KvError error(errorID, message);
    if (accountID.empty()) {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        auto it = m_mapOrderAccountId.find(commandID);
        if (it != m_mapOrderAccountId.end()) {
            accountID = it->second;
        }
    }
    utils::qzStdLog(utils::LL_INFO,
                    "onRtnAlgoErrorInfo, accountID: %s, cmdId: %d, errorId: %d, strMsg: %s, "
                    "remark: %s",
                    accountID.c_str(), commandID, errorID, message.c_str(), remark.c_str());
    callback->onRtnAlgoError(commandID, remark.c_str(), error);
}

void KvTraderApiImplement::doOnPushRCMsg(const qzservice::CAccountInfoPtr& account,
                                         std::string message) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (!account) {
        return;
    }
    const std::string accountID = getAccountID(account);
    // The login-status and risk-control texts carry Chinese in the environment's encoding:
    // the process's locale classifies characters as the environment does (switched only
    // when it differs, in the one place that switches it).
    applyOrderLocale();
    const std::string accountKey = account->getKey();
    utils::qzStdLog(utils::LL_INFO, "onRtnRCMsg, accountID: %s, accountKey: %s, strMsg: %s",
                    accountID.c_str(), accountKey.c_str(), message.c_str());
    callback->onRtnRCMsg(accountID.c_str(), accountKey.c_str(), message.c_str());
}

void KvTraderApiImplement::doOnPushLoginStatus(const qzservice::CAccountInfoPtr& account,
                                               int status, std::string message) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (!account) {
        return;
    }
    const std::string accountID = getAccountID(account);
    // The login-status and risk-control texts carry Chinese in the environment's encoding:
    // the process's locale classifies characters as the environment does (switched only
    // when it differs, in the one place that switches it).
    applyOrderLocale();
    const std::string accountKey = account->getKey();
    QZ_LOG_INFO("onRtnLoginStatus, accountID: {0}, accountKey: {1}, status: {2}, errorMsg: {3}",
                accountID, accountKey, status, message);
    const EBrokerLoginStatus loginStatus = static_cast<EBrokerLoginStatus>(status);
    const int brokerType = account->m_nBrokerType;
    callback->onRtnLoginStatus(accountID.c_str(), loginStatus, brokerType, message.c_str());
    callback->onRtnLoginStatusWithActKey(accountID.c_str(), loginStatus, brokerType,
                                         accountKey.c_str(), message.c_str());
    if (m_bPushCusData) {
        const std::string userName = currentUserName();
        callback->onRtnLoginStatusCustom(accountID.c_str(), loginStatus, brokerType,
                                         accountKey.c_str(), userName.c_str(), message.c_str());
    }
}

void KvTraderApiImplement::doOnPushMarketAndTradeDay(std::string market, std::string tradeDay) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    callback->onRtnMarketAndTradeDay(market.c_str(), tradeDay.c_str());
    bool raised = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        if (m_strTradeDay < tradeDay) {
            m_strTradeDay = tradeDay;
            raised = true;
        }
    }
    if (raised) {
        utils::qzStdLog(utils::LL_INFO, "[traderDay] tradeDay: %s ", tradeDay.c_str());
    }
}

void KvTraderApiImplement::doOnPushDatas(const qzservice::CAccountInfoPtr& account,
                                         const std::vector<qzservice::IDataPtr>& records) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (!account || records.empty()) {
        return;
    }
    const utils::QZError success;
    for (const auto& record : records) {
        if (record) {
            doOnPushData(account, record, success);
        }
    }
}

void KvTraderApiImplement::doOnPushData(const qzservice::CAccountInfoPtr& account,
                                        const qzservice::IDataPtr& record,
                                        const utils::QZError& error) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (!account || !record || error.errorID() != 0) {
        QZ_LOG_INFO("onPushData invalid data");
        return;
    }
    // Order and cancel errors carry the remark and the host's request id of their order.
    const auto completeFailure = [this](auto& failure) {
        fillRemark(failure.m_strRemark, getRemark(failure.m_nCommandID));
        const int requestID = getReqId(failure.m_nCommandID);
        if (requestID != 0) {
            failure.m_nRequestId = requestID;
        }
    };
    switch (dispatchTypeId(*record)) {
        case TYPE_ORDER_COMMAND: {
            auto command = boost::dynamic_pointer_cast<qzservice::COrderCommand>(record);
            if (!command) {
                return;
            }
            tryCallOnRawBsonData(record, StrandPtr(), callback);
            const int orderID = command->m_nID;
            std::string remark;
            std::string remark1;
            {
                std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
                m_mapOrderStatus[orderID] =
                    std::make_pair(command->m_eStatus, command->m_eTradeType);
                m_mapOrderCommand[orderID] = command;
                if (!command->m_stockParams.empty() && command->m_stockParams.front().m_account) {
                    m_mapOrderAccountId[orderID] =
                        command->m_stockParams.front().m_account->m_strAccountID;
                }
                m_mapCmdLog[orderID] = command->m_strCmdLog;
                safeParseBsonStdString(remark1, command->m_OtherParam, "m_strCmdLog1");
                m_mapCmdLog1[orderID] = remark1;
                remark = m_mapCmdLog[orderID];
            }
            COrderInfo info;
            to_kvi_struct(*command, info);
            fillRemark(info.m_strCmdLog, remark);
            fillRemark(info.m_strCmdLog1, remark1);
            // A cancelled single-instrument command is shown as cancelling while the
            // counter's order may still trade (taken after the order tables are released).
            m_cancelTracking.trackPushed(info, command->m_cancelApprover,
                                         static_cast<int>(command->m_stockParams.size()));

            if (m_bFilterCommand) {
                QZ_LOG_INFO("onRtnOrder, accountID: {0}, orderID: {1}, status: {2}, remark: {3}",
                            info.m_strAccountID, info.m_nID, info.m_eStatus, info.m_strCmdLog);
                const double start = utils::clockMSec();
                callback->onRtnOrder(&info);
                QZ_LOG_DEBUG(
                    "onRtnOrder P0, accountID: {0}, orderID: {1}, status: {2}, remark: {3}, "
                    "usedTime(ms): {4}",
                    info.m_strAccountID, info.m_nID, info.m_eStatus, info.m_strCmdLog,
                    utils::clockMSec() - start);
                return;
            }
            // Decided under the lock, delivered after it: a host that calls back into the
            // object from onRtnOrder must not find the order tables held by this strand.
            // The pushdata strand alone keeps the pushes of one order in their order.
            {
                std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
                if (!admitOrderPush(orderID, info, command.get())) {
                    return;
                }
            }
            const double start = utils::clockMSec();
            callback->onRtnOrder(&info);
            QZ_LOG_DEBUG(
                "onRtnOrder P1, accountID: {0}, orderID: {1}, status: {2}, remark: {3}, "
                "usedTime(ms): {4}",
                info.m_strAccountID, info.m_nID, info.m_eStatus, info.m_strCmdLog,
                utils::clockMSec() - start);
            return;
        }
        case TYPE_ACCOUNT_DETAIL: {
            auto funds = boost::dynamic_pointer_cast<qzservice::CAccountDetail>(record);
            if (!funds) {
                return;
            }
            const std::string accountID = getAccountID(funds->m_accountInfo);
            CAccountDetail detail;
            to_kvi_struct(*funds, detail);
            if (account->m_nBrokerType == BROKER_FUTURES) {
                auto futures = boost::dynamic_pointer_cast<qzservice::CFtAccountDetail>(record);
                if (futures) {
                    detail.m_dFetchBalance = futures->m_dWithdrawQuota;
                }
            }
            if (funds->m_accountInfo) {
                const std::string key = funds->m_accountInfo->getKey();
                std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
                auto it = m_mapAccountProductId.find(key);
                if (it != m_mapAccountProductId.end()) {
                    detail.m_nProductId = it->second;
                }
            }
            if (detail.m_strTradingDate[0] == '\0') {
                std::string tradingDay;
                safeParseBsonStdString(tradingDay, funds->toBson(), "m_strTradingDay");
                copyField(detail.m_strTradingDate, tradingDay);
            }
            logAccountDetail(detail);
            callback->onRtnAccountDetail(accountID.c_str(), &detail);
            if (funds->m_accountInfo && funds->m_accountInfo->m_nBrokerType == BROKER_CREDIT) {
                auto creditRecord = boost::make_shared<qzservice::CCreditDetail>();
                creditDetailTranslate(creditRecord, funds);
                CCreditDetail credit;
                to_kvi_struct(*creditRecord, credit);
                if (creditRecord->m_accountInfo &&
                    creditRecord->m_accountInfo->m_nBrokerType == BROKER_CREDIT) {
                    callback->onRtnCreditDetail(&credit);
                    QZ_LOG_DEBUG(
                        "[RSP] onRtnCreditDetail. accountID{0}, m_dPerAssurescaleValue: {1}, "
                        "m_dBalance: {2}, m_dTotalDebt: {3}, m_dMarketValue: {4}, "
                        "m_dEnableBailBalance: {5}, m_dAvailable: {6}, m_dFinDebt: {7}, "
                        "m_dSloDebt: {8}, m_dFinEnableQuota: {9}, m_dSloEnableQuota: {10}, "
                        "m_dSurplusSloSellBalance: {11}, m_dMaxQuota: {12}",
                        getAccountID(creditRecord->m_accountInfo), credit.m_dPerAssurescaleValue,
                        credit.m_dBalance, credit.m_dTotalDebt, credit.m_dMarketValue,
                        credit.m_dEnableBailBalance, credit.m_dAvailable, credit.m_dFinDebt,
                        credit.m_dSloDebt, credit.m_dFinEnableQuota, credit.m_dSloEnableQuota,
                        credit.m_dSurplusSloSellBalance, credit.m_dMaxQuota);
                }
            }
            return;
        }
        case TYPE_ORDER_DETAIL: {
            auto typed = boost::dynamic_pointer_cast<qzservice::COrderDetail>(record);
            if (!typed) {
                return;
            }
            if (typed->m_kvTag) {
                boost::unique_lock<boost::shared_mutex> lock(m_sysIDOrderTagMutex);
                m_mapSysIDOrderTag[typed->m_strOrderSysID] = typed->m_kvTag;
            }
            COrderDetail detail;
            to_kvi_struct(record, detail);
            fillRemark(detail.m_strRemark, getRemark(detail.m_nCommandID));
            fillRemark(detail.m_strCmdLog1, getRemark1(detail.m_nCommandID));
            fillStockHolder(*this, detail);
            if ((detail.m_nBrokerType == BROKER_FUTURES ||
                 detail.m_nBrokerType == BROKER_FUTURES_OPTION) &&
                !typed->m_strOrderSysID.empty()) {
                const std::string accountKey(
                    detail.m_strAccountKey,
                    strnlen(detail.m_strAccountKey, sizeof(detail.m_strAccountKey)));
                completeDirectOrder(callback, accountKey, typed->m_strOrderRef,
                                    typed->m_strOrderSysID);
            }
            const std::string line = CsvOrderLog::orderDetailLine(detail);
            postTo(m_pCallbackStrand, [line]() { CsvOrderLog::instance().write(line); });
            const double start = utils::clockMSec();
            callback->onRtnOrderDetail(&detail);
            QZ_LOG_INFO(
                "onRtnOrderDetail, accountID: {0}, actType: {1}, volumeTraded: {2}, instrumentID: "
                "{3}, orderSysID: {4}, orderID: {5}, orderStatus: {6}， remark: {7}, "
                "usedTime(ms): {8}",
                detail.m_strAccountID, detail.m_nBrokerType, detail.m_nVolumeTraded,
                detail.m_strInstrumentID, detail.m_strOrderSysID, detail.m_nCommandID,
                detail.m_nOrderStatus, detail.m_strRemark, utils::clockMSec() - start);
            return;
        }
        case TYPE_DEAL_DETAIL: {
            if (!boost::dynamic_pointer_cast<qzservice::CDealDetail>(record)) {
                return;
            }
            CDealDetail deal;
            to_kvi_struct(record, deal);
            fillRemark(deal.m_strRemark, getRemark(deal.m_nCommandID));
            fillRemark(deal.m_strCmdLog1, getRemark1(deal.m_nCommandID));
            fillStockHolder(*this, deal);
            const std::string line = CsvOrderLog::dealLine(deal);
            postTo(m_pCallbackStrand, [line]() { CsvOrderLog::instance().write(line); });
            QZ_LOG_INFO(
                "onRtnDealDetail, accountID: {0}, actType: {1}, exchangeID: {2}, productID: {3}, "
                "instrumentID: {4}, tradeID: {5}, orderSysID: {6}, avgPrice: {7}, volume: {8}, "
                "tradeDate: {9}, tradeTime: {10}, comssion: {11}, amount: {12}, orderID: {13}, "
                "direction: {14}, offsetFlag: {15}, hedgeFlag: {16}, orderPriceType: {17}, "
                "entrustType: {18}, coveredFlag: {19}, onRtnDealDetail, remark: {20}, "
                "instrumentName: {21}, accountKey: {22}, strategyID: {23}, secuAccount: {24}, "
                "productId: {25}, productName: {26}, combID: {27}, occupiedMargin: {28}",
                deal.m_strAccountID, deal.m_nBrokerType, deal.m_strExchangeID, deal.m_strProductID,
                deal.m_strInstrumentID, deal.m_strTradeID, deal.m_strOrderSysID, deal.m_dPrice,
                deal.m_nVolume, deal.m_strTradeDate, deal.m_strTradeTime, deal.m_dComssion,
                deal.m_dTradeAmount, deal.m_nCommandID, deal.m_nDirection, deal.m_nOffsetFlag,
                deal.m_nHedgeFlag, deal.m_nOrderPriceType, deal.m_eEntrustType, deal.m_eCoveredFlag,
                deal.m_strRemark, deal.m_strInstrumentName, deal.m_strAccountKey,
                deal.m_strSecuAccount, deal.m_strStockHolder, deal.m_nFundProductID,
                deal.m_strFundProductName, deal.m_strCompactNo, deal.m_dOccupedMargin);
            const double start = utils::clockMSec();
            callback->onRtnDealDetail(&deal);
            QZ_LOG_INFO(
                "onRtnDealDetail, accountID: {0}, actType: {1}, volume: {2}, instrumentID: {3}, "
                "orderSysID: {4}, traderID: {5}, orderID: {6}， remark: {7}, , "
                "usedTime(ms): {8}",
                deal.m_strAccountID, deal.m_nBrokerType, deal.m_nVolume, deal.m_strInstrumentID,
                deal.m_strOrderSysID, deal.m_strTradeID, deal.m_nCommandID, deal.m_strRemark,
                utils::clockMSec() - start);
            if (m_bOrderStat.load()) {
                handleOrderStat(&deal, OrderStatistics::kPushedDeal);
            }
            return;
        }
        case TYPE_TASK_DETAIL: {
            auto task = boost::dynamic_pointer_cast<qzservice::CTaskDetail>(record);
            if (!task || !task->m_kvTag) {
                return;
            }
            const int status = static_cast<int>(task->m_eStatus);
            if (status <= TASK_STATUS_CANCELLED) {
                return;
            }
            COrderError failure;
            const int orderID = task->m_kvTag->m_nCommandID;
            failure.m_nCommandID = orderID;
            {
                std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
                std::string accountID;
                if (!task->m_orders.empty() && task->m_orders.front() &&
                    task->m_orders.front()->m_accountInfo) {
                    accountID = task->m_orders.front()->m_accountInfo->m_strAccountID;
                } else {
                    auto it = m_mapOrderAccountId.find(orderID);
                    if (it != m_mapOrderAccountId.end()) {
                        accountID = it->second;
                    }
                }
                copyField(failure.m_strAccountID, accountID);
                fillRemark(failure.m_strRemark, getRemark(orderID));
            }
            const int requestID = getReqId(orderID);
            if (requestID != 0) {
                failure.m_nRequestId = requestID;
            }
            failure.m_nErrorID = status;
            copyField(failure.m_strErrorMsg, task->m_strMsg);
            // Failures the user caused (or a task stopped on purpose) are not errors to report.
            if (task->m_strMsg.find("用户") == std::string::npos &&
                task->m_strMsg.find("终止任务") == std::string::npos) {
                QZ_LOG_INFO(
                    "KV_CTaskDetail failure, accountID: {0}, orderID: {1}, remark: {2}, "
                    "errorMsg: {3}",
                    failure.m_strAccountID, orderID, failure.m_strRemark, failure.m_strErrorMsg);
                callback->onRtnOrderError(&failure);
            }
            if (status == TASK_STATUS_ABNORMAL) {
                QZ_LOG_INFO(
                    "KV_CTaskDetail 异常终止, accountID: {0}, orderID: {1}, remark: {2}, "
                    "errorMsg: {3}",
                    failure.m_strAccountID, orderID, failure.m_strRemark, failure.m_strErrorMsg);
                cancel(orderID, -1);
            }
            return;
        }
        case TYPE_ORDER_ERROR: {
            auto typed = boost::dynamic_pointer_cast<qzservice::COrderError>(record);
            if (!typed) {
                return;
            }
            COrderError failure;
            to_kvi_struct(*typed, failure);
            completeFailure(failure);
            QZ_LOG_INFO("onRtnOrderError, accountID: {0}, orderID: {1}, remark: {2}, errorMsg: {3}",
                        failure.m_strAccountID, failure.m_nCommandID, failure.m_strRemark,
                        failure.m_strErrorMsg);
            callback->onRtnOrderError(&failure);
            return;
        }
        case TYPE_CANCEL_ERROR: {
            auto typed = boost::dynamic_pointer_cast<qzservice::CCancelError>(record);
            if (!typed) {
                return;
            }
            CCancelError failure;
            to_kvi_struct(*typed, failure);
            completeFailure(failure);
            utils::qzStdLog(utils::LL_INFO,
                            "onRtnCancelError, accountID: %s, orderID: %d, requestID: %d, "
                            "remark: %s, errorID: %d, errorMsg: %s",
                            failure.m_strAccountID, failure.m_nCommandID, failure.m_nRequestId,
                            failure.m_strRemark, failure.m_nErrorID, failure.m_strErrorMsg);
            callback->onRtnCancelError(&failure);
            return;
        }
        case TYPE_EXCHANGE_STATUS: {
            auto typed = boost::dynamic_pointer_cast<qzservice::CExchangeStatus>(record);
            if (!typed) {
                return;
            }
            CExchangeStatus status;
            to_kvi_struct(*typed, status);
            utils::qzStdLog(utils::LL_INFO, "onRtnExchangeStatus, mkt: %s, code: %s, status: %d",
                            status.m_strExchangeId, status.m_strInstrumentId,
                            status.m_nInstrumentStatus);
            callback->onRtnExchangeStatus(&status);
            return;
        }
        case TYPE_NET_VALUE: {
            auto typed = boost::dynamic_pointer_cast<qzservice::CProductNetValue>(record);
            if (!typed) {
                return;
            }
            CNetValue value;
            to_kvi_struct(*typed, value);
            callback->onRtnNetValue(&value);
            return;
        }
        case TYPE_CREDIT_DETAIL: {
            if (!boost::dynamic_pointer_cast<qzservice::CCreditDetail>(record)) {
                return;
            }
            CCreditDetail credit;
            to_kvi_struct(record, credit);
            QZ_LOG_INFO(
                "[PUSH] onRtnCreditDetail. accountID: {0}, m_dPerAssurescaleValue: {1}, "
                "m_dBalance: {2}, m_dTotalDebt: {3}, m_dMarketValue: {4}, m_dEnableBailBalance: "
                "{5}, m_dAvailable: {6}, m_dFinDebt: {7}, m_dSloDebt: {8}, m_dFinEnableQuota: {9}, "
                "m_dSloEnableQuota: {10}, m_dSurplusSloSellBalance: {11}, m_dMaxQuota: {12}",
                credit.m_strAccountID, credit.m_dPerAssurescaleValue, credit.m_dBalance,
                credit.m_dTotalDebt, credit.m_dMarketValue, credit.m_dEnableBailBalance,
                credit.m_dAvailable, credit.m_dFinDebt, credit.m_dSloDebt, credit.m_dFinEnableQuota,
                credit.m_dSloEnableQuota, credit.m_dSurplusSloSellBalance, credit.m_dMaxQuota);
            callback->onRtnCreditDetail(&credit);
            return;
        }
        default:
            return;
    }
}

void KvTraderApiImplement::onPushDeliveryStatus(const qzservice::CAccountInfoPtr& account,
                                                bool /*status*/, std::string /*message*/) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    // Delivery states have no host operation: the push is taken and ends here.
    (void)account;
}

std::string KvTraderApiImplement::getRemark(int orderID) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    auto it = m_mapCmdLog.find(orderID);
    return it != m_mapCmdLog.end() ? it->second : std::string();
}

std::string KvTraderApiImplement::getRemark1(int orderID) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    auto it = m_mapCmdLog1.find(orderID);
    return it != m_mapCmdLog1.end() ? it->second : std::string();
}

}  // namespace kvi
