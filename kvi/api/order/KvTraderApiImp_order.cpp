// Order entry: the flow-control window in front of every order, the ordinary order and its
// blocking twin, and the answers of createCommand, which tell the host once per order and
// then release the order pushes that arrived before the answer.
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "kvi/api/order/FlowControl.h"
#include "kvi/structs/TranslatorUtil.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int ERROR_FROZEN_CHECK_FAILED = 100017;
constexpr int FROZEN_CHECK_IGNORE_FAILURE = 2;
constexpr int ORDER_STATUS_LAST_OPEN = 3;

}  // namespace

const char* const KvTraderApiImplement::FLOW_CONTROL_REFUSAL = "下单频率过高超过流速限制";
const char* const KvTraderApiImplement::NO_ORDER_ID_TEXT =
    "createCommand answer without an order id";

struct KvTraderApiImplement::FlowWindows {
    FlowControl orders;
    FlowControl strategies;
};

// ------------------------------------------------------------------ flow control

bool KvTraderApiImplement::checkFlowControl(bool strategy) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    if (!m_pFlowWindows) {
        m_pFlowWindows = boost::make_shared<FlowWindows>();
    }
    // The moment is taken under the lock: entries then stay in time order however many
    // threads enter at once.
    FlowControl& window = strategy ? m_pFlowWindows->strategies : m_pFlowWindows->orders;
    return window.admit(m_nFlowWindowMicroSec, static_cast<long long>(m_nMaxOrderNum));
}

void KvTraderApiImplement::setFlowControlClock(const boost::function<long long()>& clock) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    if (!m_pFlowWindows) {
        m_pFlowWindows = boost::make_shared<FlowWindows>();
    }
    FlowControl::MicrosClock c;
    if (clock) {
        c = [clock]() { return clock(); };
    }
    m_pFlowWindows->orders.setClock(c);
    m_pFlowWindows->strategies.setClock(c);
}

int KvTraderApiImplement::getOrderImmediateReq() {
    std::lock_guard<std::recursive_mutex> lock(m_orderImmediateReqMutex);
    return ++m_nOrderImmediateReq;
}

// ------------------------------------------------------------------ CSV text

std::string KvTraderApiImplement::ordinaryOrderCsvText(const COrdinaryOrder& order) {
    std::ostringstream out;
    // The host may fill an array to its last byte without a terminator.
    out << "  order(ordinaryOrder)  account: " << fieldText(order.m_strAccountID) << ",  "
        << "market: " << fieldText(order.m_strMarket) << ",  "
        << "instrument: " << fieldText(order.m_strInstrument) << ",  "
        << "volume:" << order.m_nVolume << ",  "
        << "price:" << order.m_dPrice << ",  "
        << "operationType:" << static_cast<int>(order.m_eOperationType) << ",  "
        << "priceType:" << order.m_ePriceType << ",  "
        << "portfolioID:" << order.m_nPortfolioID << "\n";
    return out.str();
}

// ------------------------------------------------------------------ ordinary orders

namespace {

void logOrdinaryOrder(const COrdinaryOrder& o) {
    if (!utils::logCenter()->logEnabled() ||
        !utils::isLogLevelEnabled(g_QZStdLogger, utils::toLog4cxxLevel(utils::LL_INFO))) {
        return;
    }
    char line[2048];
    std::snprintf(
        line, sizeof line,
        "[COrdinaryOrder] orderInfo, account: %s, market: %s, instrument: %s, secondnstrument: "
        "%s, amount: %d, priceType: %d, operationType: %d, tCondition: %d, vCondition: %d, "
        "combId: %s, remark: %s, nPortfolioID: %d, m_strSecuAccount: %s, TriggerType: %d, "
        "TriggerPrice: %4f, HedgeFlag: %d, Price: %4f, m_dOccurBalance: %4f, m_eFirstSideFlag: "
        "%d, m_eSecondSideFlag: %d, m_dSuperPriceRate: %4f, m_nLimitedPriceType: %d, "
        "m_eCmdDateLimit: %d ",
        fieldText(o.m_strAccountID).c_str(), fieldText(o.m_strMarket).c_str(),
        fieldText(o.m_strInstrument).c_str(), fieldText(o.m_strSecondInstrument).c_str(),
        o.m_nVolume, o.m_ePriceType, static_cast<int>(o.m_eOperationType), o.m_eTimeCondition,
        o.m_eVolumeCondition, fieldText(o.m_strCombID).c_str(), fieldText(o.m_strCmdRemark).c_str(),
        o.m_nPortfolioID, fieldText(o.m_strSecuAccount).c_str(), o.m_eTriggerType,
        o.m_dTriggerPrice, static_cast<int>(o.m_eHedgeFlag), o.m_dPrice, o.m_dOccurBalance,
        o.m_eFirstSideFlag, o.m_eSecondSideFlag, o.m_dSuperPriceRate, o.m_nLimitedPriceType,
        o.m_eCmdDateLimit);
    QZ_LOG_INFO("{0}", line);
}

}  // namespace

void KvTraderApiImplement::order(const COrdinaryOrder* order, int nRequestId,
                                 const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (order == nullptr) {
        // Nothing to place; the host still hears of its call once.
        postOrderAnswer(nRequestId, -1, std::string(), makeKvErrorMsg(200006, "order is null"),
                        false);
        return;
    }
    logOrdinaryOrder(*order);
    const std::string remark = fieldText(order->m_strCmdRemark);
    if (useFlowControl() && !checkFlowControl(false)) {
        QZ_LOG_INFO("createCommand ordinaryOrder error. errorMsg: {0}", FLOW_CONTROL_REFUSAL);
        postOrderAnswer(nRequestId, -1, remark,
                        makeKvErrorMsg(PENDING_ERROR_ID, FLOW_CONTROL_REFUSAL), false);
        return;
    }
    qzservice::COrderCommandPtr command = boost::make_shared<qzservice::COrderCommand>();
    const utils::QZError result =
        orderInfo2COrderCommand(*order, command, text(accountKey).c_str(), false);
    if (result.errorID() == 0 && command) {
        boost::shared_ptr<std::atomic<bool>> alive;
        {
            std::lock_guard<std::mutex> lock(m_lifeMutex);
            alive = m_pAlive;
        }
        const int operationType = static_cast<int>(order->m_eOperationType);
        const qzservice::COrderCommandPtr sent = command;
        const r_int64 seq = createCommand_async(
            command, false,
            [this, alive, nRequestId, remark, sent, operationType](
                const utils::QZError& answer, int orderId, bson::BSONObj error) {
                if (alive && alive->load()) {
                    onCreateCommand(nRequestId, remark, answer, orderId, error, sent,
                                    operationType);
                }
            },
            2, 0);
        QZ_LOG_INFO("[REQ] seq: {0} [COrdinaryOrder] nRequestId: {1}, remark: {2}", seq, nRequestId,
                    remark);
    } else {
        const KvError error = makeKvErrorMsg(result.errorID(), result.errorMsg());
        QZ_LOG_INFO("createCommand ordinaryOrder error. errorMsg: {0}", error.errorMsg());
        postOrderAnswer(nRequestId, -1, remark, error, false);
    }
    const std::string line = ordinaryOrderCsvText(*order);
    postTo(m_pCallbackStrand, [line]() { CsvOrderLog::instance().write(line); });
}

int KvTraderApiImplement::orderSync(const COrdinaryOrder* order, KvError& error,
                                    const char* accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = makeKvErrorMsg(-1, "callback is null");
        return -1;
    }
    if (order == nullptr) {
        error = makeKvErrorMsg(200006, "order is null");
        return -1;
    }
    logOrdinaryOrder(*order);
    if (useFlowControl() && !checkFlowControl(false)) {
        error = makeKvErrorMsg(PENDING_ERROR_ID, FLOW_CONTROL_REFUSAL);
        QZ_LOG_INFO("orderSync ordinaryOrder error. errorMsg: {0}", FLOW_CONTROL_REFUSAL);
        return -1;
    }
    qzservice::COrderCommandPtr command = boost::make_shared<qzservice::COrderCommand>();
    const utils::QZError result =
        orderInfo2COrderCommand(*order, command, text(accountKey).c_str(), false);
    if (result.errorID() != 0 || !command) {
        error = makeKvErrorMsg(result.errorID(), result.errorMsg());
        QZ_LOG_INFO("createCommand ordinaryOrder error. errorMsg: {0}", error.errorMsg());
        return -1;
    }
    utils::QZError answer;
    int orderId = NO_ORDER_ID;
    bson::BSONObj document;
    createCommand(command, false, answer, orderId, &document, 0);
    if (document.objsize() > 5) {
        KvError failure;
        parseErrorBson(document, failure);
        error = failure;
        return -1;
    }
    if (answer.errorID() != 0) {
        error = makeKvErrorMsg(answer.errorID(), answer.errorMsg());
        return -1;
    }
    if (orderId == NO_ORDER_ID) {
        // Not reported as placed without its id; its pushes still reach the host.
        error = makeKvErrorMsg(NO_ORDER_ID_ERROR, NO_ORDER_ID_TEXT);
        if (!m_bFilterCommand) {
            adoptUnansweredCommand(command);
        }
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        recordCreatedOrder(orderId, 0, fieldText(order->m_strCmdRemark),
                           fieldText(order->m_strCmdRemark1), command, false);
        // Its pushes are not held for ever: the order counts as answered like an
        // asynchronous one, and a push that came first goes out now.
        if (!m_bFilterCommand) {
            releaseEarlyOrderPush(orderId);
        }
        error = KvError(0, std::string());
        QZ_LOG_INFO("[RSP]  orderSync.COrdinaryOrder actKey: {0}, m_nOrderID: {1}",
                    text(accountKey), orderId);
    }
    return orderId;
}

// ------------------------------------------------------------------ createCommand answers

void KvTraderApiImplement::recordCreatedOrder(
    int orderId, int nRequestId, const std::string& remark, const std::string& remark1,
    const boost::shared_ptr<qzservice::COrderCommand>& command, bool withRequestId) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    m_mapCmdLog[orderId] = remark;
    m_mapCmdLog1[orderId] = remark1;
    if (withRequestId) {
        m_mapOrderReqId[orderId] = nRequestId;
    }
    if (command) {
        m_mapOrderStatus[orderId] = std::make_pair(command->m_eStatus, command->m_eTradeType);
        m_mapOrderCommand[orderId] = command;
    }
}

void KvTraderApiImplement::releaseEarlyOrderPush(int orderId) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    m_mapLiveOrderIds[orderId] = 1;
    auto held = m_mapEarlyOrderPush.find(orderId);
    if (held == m_mapEarlyOrderPush.end()) {
        return;
    }
    const double start = utils::clockMSec();
    const COrderInfo info = held->second;
    m_mapEarlyOrderPush.erase(held);
    if (!admitOrderPush(orderId, info, nullptr)) {
        return;
    }
    // Posted while the lock is held: a later push of the order that finds it answered is
    // posted after this one, on the same strand.
    postTo(m_pPushDataStrand, [this, info]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onRtnOrder(&info);
        }
    });
    QZ_LOG_DEBUG(
        "onRtnOrder c, accountID: {0}, orderID: {1}, status: {2}, remark: {3}, usedTime(ms): {4}",
        info.m_strAccountID, info.m_nID, info.m_eStatus, info.m_strCmdLog,
        utils::clockMSec() - start);
}

bool KvTraderApiImplement::admitOrderPush(int id, const COrderInfo& info,
                                          const qzservice::COrderCommand* pushed) {
    auto live = m_mapLiveOrderIds.find(id);
    if (live == m_mapLiveOrderIds.end() && pushed != nullptr) {
        for (auto it = m_listUnansweredCommands.begin(); it != m_listUnansweredCommands.end();
             ++it) {
            if (*it && sameCommand(*pushed, **it)) {
                m_listUnansweredCommands.erase(it);
                live = m_mapLiveOrderIds.emplace(id, 1).first;
                break;
            }
        }
    }
    if (live == m_mapLiveOrderIds.end()) {
        m_mapEarlyOrderPush[id] = info;
        return false;
    }
    if (info.m_eStatus > ORDER_STATUS_LAST_OPEN) {
        m_mapLiveOrderIds.erase(live);
    }
    return true;
}

bool KvTraderApiImplement::sameCommand(const qzservice::COrderCommand& pushed,
                                       const qzservice::COrderCommand& sent) {
    if (pushed.m_strSessionTag != sent.m_strSessionTag || pushed.m_strCmdLog != sent.m_strCmdLog ||
        pushed.m_nValidTimeStart != sent.m_nValidTimeStart ||
        pushed.m_stockParams.size() != sent.m_stockParams.size()) {
        return false;
    }
    for (size_t i = 0; i < sent.m_stockParams.size(); ++i) {
        const qzservice::CCodeOrderParam& a = pushed.m_stockParams[i];
        const qzservice::CCodeOrderParam& b = sent.m_stockParams[i];
        const std::string accountA = a.m_account ? a.m_account->m_strAccountID : std::string();
        const std::string accountB = b.m_account ? b.m_account->m_strAccountID : std::string();
        if (accountA != accountB || a.m_stock.m_strMarket != b.m_stock.m_strMarket ||
            a.m_stock.m_strCode != b.m_stock.m_strCode || a.m_nNum != b.m_nNum) {
            return false;
        }
    }
    return true;
}

void KvTraderApiImplement::adoptUnansweredCommand(const qzservice::COrderCommandPtr& sent) {
    if (!sent) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    for (const auto& held : m_mapEarlyOrderPush) {
        const auto pushed = m_mapOrderCommand.find(held.first);
        if (pushed != m_mapOrderCommand.end() && pushed->second &&
            sameCommand(*pushed->second, *sent)) {
            releaseEarlyOrderPush(held.first);
            return;
        }
    }
    m_listUnansweredCommands.push_back(sent);
    if (m_listUnansweredCommands.size() > kMaxUnansweredCommands) {
        m_listUnansweredCommands.pop_front();
    }
}

void KvTraderApiImplement::postOrderAnswer(int nRequestId, int orderId, const std::string& remark,
                                           const KvError& error, bool release,
                                           const qzservice::COrderCommandPtr& unanswered) {
    const bool filter = m_bFilterCommand;
    if (!m_pCallbackStrand || !m_bInited.load()) {
        // Before init there is no strand to answer on: answer on the caller's thread.
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onOrder(nRequestId, orderId, remark.c_str(), error);
        }
        if (unanswered && !filter) {
            adoptUnansweredCommand(unanswered);
        }
        return;
    }
    // The held push of the order is released only once the host has heard onOrder, so
    // that onRtnOrder of a new order never comes first, even across the two strands.
    postTo(m_pCallbackStrand,
           [this, nRequestId, orderId, remark, error, release, filter, unanswered]() {
               KvTraderApiCallback* callback = m_pCallback.load();
               if (callback != nullptr) {
                   callback->onOrder(nRequestId, orderId, remark.c_str(), error);
               } else {
                   QZ_LOG_FATAL("callback is null");
               }
               if (release && !filter) {
                   releaseEarlyOrderPush(orderId);
               }
               if (unanswered && !filter) {
                   adoptUnansweredCommand(unanswered);
               }
           });
}

void KvTraderApiImplement::answerCreateCommand(
    int nRequestId, const std::string& remark, const utils::QZError& result, int orderId,
    bson::BSONObj error, const boost::shared_ptr<qzservice::COrderCommand>& command,
    int operationType, bool ordinary) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const auto logFailure = [&](const KvError& failure) {
        QZ_LOG_INFO("[onOrder] cmdid:{0}, reqid:{1}, remark: {2}, errorid:{3}, errorMsg:{4}",
                    orderId, nRequestId, remark, failure.errorID(), failure.errorMsg());
    };
    const auto fail = [&](const KvError& failure) {
        if (ordinary) {
            logFailure(failure);
            postOrderAnswer(nRequestId, orderId, remark, failure, false);
        } else {
            postOrderAnswer(nRequestId, orderId, remark, failure, false);
            QZ_LOG_INFO(
                "[onCreateCommand] createCommand false. nRequestID: {0}, orderID: {1}, remak:{2}",
                nRequestId, orderId, remark);
        }
    };
    if (error.objsize() > 5) {
        KvError failure;
        parseErrorBson(error, failure);
        fail(failure);
        return;
    }
    if (ordinary) {
        QZ_LOG_INFO(
            "[KvTraderApiImplement::onCreateCommand] nRequestID:{0}, orderID: {1}, remark: {2}",
            nRequestId, orderId, remark);
    }
    const bool success =
        result.errorID() == 0 || (result.errorID() == ERROR_FROZEN_CHECK_FAILED && command &&
                                  command->m_eFrozenCheckOption == FROZEN_CHECK_IGNORE_FAILURE);
    if (!success) {
        fail(makeKvErrorMsg(result.errorID(), result.errorMsg()));
        return;
    }
    if (orderId == NO_ORDER_ID) {
        // The host must not take it for placed under a made-up id; but the server has made
        // the order, so its pushes (with the real id and the host's remark) still reach
        // the host once onOrder has told it of the missing id.
        const KvError failure = makeKvErrorMsg(NO_ORDER_ID_ERROR, NO_ORDER_ID_TEXT);
        if (ordinary) {
            logFailure(failure);
        }
        postOrderAnswer(nRequestId, orderId, remark, failure, false, command);
        return;
    }
    if (ordinary && operationType == OPERATION_DIRECT_REPAY) {
        repayAfterCreateCommand(nRequestId, remark, command);
        fail(makeKvErrorMsg(result.errorID(), result.errorMsg()));
        return;
    }
    QZ_LOG_INFO(
        "[onCreateCommand] createCommand Success. nRequestID: {0}, orderID: {1}, remark: {2}",
        nRequestId, orderId, remark);
    std::string remark1;
    if (command) {
        safeParseBsonStdString(remark1, command->m_OtherParam, "m_strCmdLog1");
    }
    recordCreatedOrder(orderId, nRequestId, remark, remark1, command, true);
    postOrderAnswer(nRequestId, orderId, remark, KvError(0, std::string()), true);
}

void KvTraderApiImplement::repayAfterCreateCommand(
    int nRequestId, const std::string& remark,
    const boost::shared_ptr<qzservice::COrderCommand>& command) {
    if (!command) {
        return;
    }
    auto tag = boost::make_shared<qzservice::CKvOrderTag>();
    tag->m_strUser = currentUserName();
    tag->m_eKvHedgeType = 0;
    tag->m_eTraderType = 8;
    tag->m_eOrderType =
        command->m_stockParams.empty() ? 0 : command->m_stockParams.front().m_eOrderType;
    tag->m_strDate = tradeDay();
    tag->m_strInterfaceId = command->m_strInterfaceId;
    tag->m_nGroupID = INT_MAX;
    tag->m_nFundProductID = command->m_nProductID;
    tag->m_nCommandID = command->m_nID;
    tag->m_strSessionTag = command->m_strSessionTag;
    tag->m_nRequestId = nRequestId;
    const int commandId = command->m_nID;
    for (const qzservice::CCodeOrderParam& param : command->m_stockParams) {
        // One record per request: a request in flight keeps the record it was given.
        auto request = boost::make_shared<qzservice::COrderInfo>();
        request->m_accountInfo = param.m_account;
        request->m_tag = boost::make_shared<qzservice::COrderTag>();
        request->m_kvTag = tag;
        request->m_eOperationType = OPERATION_DIRECT_REPAY;
        request->m_nDirection = '1';
        request->m_nOffsetFlag = '1';
        request->m_nHedgeFlag = '1';
        request->m_dCancelInterval = param.m_dWithdrawOrderInterval;
        request->m_dOrderTime = utils::floattime();
        request->m_eEntrustType = param.m_eEntrustType;
        request->m_ePayType = param.m_ePayType;
        request->m_dOccurBalance = param.m_dOccurBalance;
        rpc_ClientTrader_client::order_async(
            request,
            [nRequestId, remark, commandId](const utils::QZError& result,
                                            const qzservice::IDataPtr&, bson::BSONObj error) {
                // No host callback belongs to these requests; a failure is at least logged.
                if (error.objsize() > 5 || result.errorID() != 0) {
                    QZ_LOG_ERROR(
                        "direct repayment of command {0} failed. nRequestID: {1}, remark: {2}, "
                        "errorid: {3}, errorMsg: {4}, document: {5}",
                        commandId, nRequestId, remark, result.errorID(), result.errorMsg(),
                        error.toString());
                }
            },
            2, 0);
    }
}

void KvTraderApiImplement::onCreateCommand(
    int nRequestId, const std::string& remark, const utils::QZError& result, int orderId,
    bson::BSONObj error, const boost::shared_ptr<qzservice::COrderCommand>& command,
    int operationType) {
    answerCreateCommand(nRequestId, remark, result, orderId, error, command, operationType, true);
}

void KvTraderApiImplement::onCreateCommand(
    int nRequestId, const std::string& remark, const utils::QZError& result, int orderId,
    bson::BSONObj error, const boost::shared_ptr<qzservice::COrderCommand>& command) {
    answerCreateCommand(nRequestId, remark, result, orderId, error, command, -1, false);
}

void KvTraderApiImplement::onCreateCommands(
    int nRequestId, const std::string& remark, const std::vector<utils::QZError>& results,
    const std::vector<int>& orderIds, bson::BSONObj error,
    const std::vector<boost::shared_ptr<qzservice::COrderCommand>>& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i]) {
            continue;
        }
        const utils::QZError result = i < results.size() ? results[i] : utils::QZError();
        // A command the answer gave no id for is not taken for order 0.
        const int orderId = i < orderIds.size() ? orderIds[i] : NO_ORDER_ID;
        onCreateCommand(nRequestId, remark, result, orderId, error.copy(), commands[i]);
    }
}

}  // namespace kvi
