// The login chain after an accepted login: the existing order commands in pages (replayed
// to the host as onRtnOrder), the user information with the account and work-flow tables
// and the account logins, then the portfolios of every product. Each step starts the next
// from its reply handler on the dispatch strand; the host hears onUserLogin (or the
// blocking login returns) once, at the end.
#include <boost/make_shared.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvRawData.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

void KvTraderApiImplement::endLoginChain(const UserLoginArguments& arguments, const KvError& error,
                                         const KvErrorPromisePtr& promise) {
    if (promise) {
        try {
            promise->set_value(error);
        } catch (...) {
            // fulfilled already by a shutdown
        }
    } else if (m_pCallback.load() != nullptr) {
        answerLogin(arguments, error);
    } else {
        QZ_LOG_FATAL("callback is null");
    }
    QZ_LOG_INFO("onUserLogin userName: {0}, [{1}|{2}]", arguments.strUserName, error.errorID(),
                error.errorMsg());
}

bool KvTraderApiImplement::replayCommand(const boost::shared_ptr<qzservice::COrderCommand>& command,
                                         bool toHost) {
    const int id = command->m_nID;
    tryCallOnRawBsonData(command, m_pPushDataStrand, m_pCallback.load());
    m_mapOrderStatus[id] = std::make_pair(command->m_eStatus, command->m_eTradeType);
    m_mapOrderCommand[id] = command;
    statOnReplayedCommand(command);
    if (command->m_eStatus <= 3) {
        COrderInfo info;
        to_kvi_struct(*command, info);
        if (toHost) {
            if (m_pCallback.load() == nullptr) {
                QZ_LOG_FATAL("callback is null");
                return false;
            }
            postTo(m_pPushDataStrand, [this, info]() {
                KvTraderApiCallback* callback = m_pCallback.load();
                if (callback != nullptr) {
                    callback->onRtnOrder(&info);
                }
            });
        }
        m_mapLiveOrderIds[id] = 1;
    }
    if (!command->m_stockParams.empty() && command->m_stockParams[0].m_account) {
        m_mapOrderAccountId[id] = command->m_stockParams[0].m_account->m_strAccountID;
    }
    m_mapCmdLog[id] = command->m_strCmdLog;
    std::string log1;
    safeParseBsonStdString(log1, command->m_OtherParam, "m_strCmdLog1");
    m_mapCmdLog1[id] = log1;
    return true;
}

void KvTraderApiImplement::onQueryCommands(const UserLoginArguments& arguments, int startId,
                                           const std::vector<qzservice::IDataPtr>& commands,
                                           bson::BSONObj error, const KvErrorPromisePtr& promise) {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        if (!error.isEmpty()) {
            QZ_LOG_ERROR("[KvTraderApiImp::onQueryCommands] Network errror: {0}", error.toString());
            // The host must not take a login whose existing orders could not be read for
            // a complete one: the chain ends with the page's failure.
            KvError failure;
            parseErrorBson(error, failure);
            endLoginChain(arguments, failure, promise);
            return;
        }
        for (const qzservice::IDataPtr& record : commands) {
            auto command = boost::dynamic_pointer_cast<qzservice::COrderCommand>(record);
            if (!command) {
                continue;
            }
            if (!replayCommand(command, !promise)) {
                return;  // no callback to tell: the chain ends here
            }
        }
        if (static_cast<int>(commands.size()) == COMMAND_PAGE_SIZE) {
            const int next = startId + COMMAND_PAGE_SIZE;
            queryCommands_async(
                next, COMMAND_PAGE_SIZE,
                [this, alive, arguments, next, promise](
                    const std::vector<qzservice::IDataPtr>& page, bson::BSONObj err) {
                    if (alive && alive->load()) {
                        onQueryCommands(arguments, next, page, err, promise);
                    }
                },
                0, 0);
            return;
        }
        QZ_LOG_INFO("[onQueryCommands] size: {0}", startId + static_cast<int>(commands.size()));
    }
    getUserInfo_async(
        [this, alive, arguments, promise](const utils::QZError& result,
                                          const qzservice::IDataPtr& response, bson::BSONObj err) {
            if (alive && alive->load()) {
                onReqUserInfo(arguments, result, response, err, promise);
            }
        },
        0, 0);
}

void KvTraderApiImplement::onReqUserInfo(const UserLoginArguments& arguments,
                                         const utils::QZError& result,
                                         const qzservice::IDataPtr& response, bson::BSONObj error,
                                         const KvErrorPromisePtr& promise) {
    KvError failure(0, "");
    auto info = boost::dynamic_pointer_cast<qzservice::CGetUserInfoResp>(response);
    if (!error.isEmpty()) {
        QZ_LOG_INFO("getuserinfo error {0}", error.toString());
        parseErrorBson(error, failure);
    } else if (!result.isSuccess()) {
        failure = makeKvErrorMsg(result.errorID(), result.errorMsg());
    } else if (!info) {
        // An answer without the user information cannot complete a login.
        failure = makeKvErrorMsg(300000, "getUserInfo: no user information in the answer");
    }
    if (failure.errorID() != 0) {
        QZ_LOG_INFO("onReqUserInfo error: userName: {0}, [{1}|{2}]", arguments.strUserName,
                    failure.errorID(), failure.errorMsg());
        endLoginChain(arguments, failure, promise);
        return;
    }
    genAccountID2AccountInfo(info);
    genAccountID2WorkFlow(info);
    statAfterUserInfo();
    std::list<int> products;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        for (const auto& entry : m_mapProductAccountKeys) {
            products.push_back(entry.first);
        }
    }
    if (products.empty()) {
        onReqProductPortfolios(arguments, products, utils::QZError(),
                               std::vector<boost::shared_ptr<qzservice::CPortfolioInfo>>(),
                               std::vector<boost::shared_ptr<qzservice::CPortfolioStat>>(),
                               bson::BSONObj(), promise);
        return;
    }
    requestPortfolios(arguments, products, promise);
}

void KvTraderApiImplement::requestPortfolios(const UserLoginArguments& arguments,
                                             std::list<int> remaining,
                                             const KvErrorPromisePtr& promise) {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    const int productId = remaining.front();
    remaining.pop_front();
    queryProductPortfolios_async(
        productId,
        [this, alive, arguments, remaining, promise](
            const utils::QZError& result,
            const std::vector<boost::shared_ptr<qzservice::CPortfolioInfo>>& portfolios,
            const std::vector<boost::shared_ptr<qzservice::CPortfolioStat>>& stats,
            bson::BSONObj err) {
            if (alive && alive->load()) {
                std::list<int> rest = remaining;
                onReqProductPortfolios(arguments, rest, result, portfolios, stats, err, promise);
            }
        },
        0, 0);
}

void KvTraderApiImplement::onReqProductPortfolios(
    const UserLoginArguments& arguments, std::list<int>& remainingProductIds,
    const utils::QZError& result,
    const std::vector<boost::shared_ptr<qzservice::CPortfolioInfo>>& portfolios,
    const std::vector<boost::shared_ptr<qzservice::CPortfolioStat>>& /*stats*/, bson::BSONObj error,
    const KvErrorPromisePtr& promise) {
    if (!error.isEmpty()) {
        QZ_LOG_INFO("get portfolios error {0}", error.toString());
        KvError failure;
        parseErrorBson(error, failure);
        endLoginChain(arguments, failure, promise);
        return;
    }
    if (result.isSuccess()) {
        std::lock_guard<std::recursive_mutex> lock(m_portfolioMutex);
        for (const auto& portfolio : portfolios) {
            if (!portfolio) {
                continue;
            }
            m_mapPortfolio[portfolio->m_nId] = portfolio;
            m_mapProductPortfolioIds[portfolio->m_nProductId].insert(portfolio->m_nId);
        }
    }
    if (!remainingProductIds.empty()) {
        requestPortfolios(arguments, remainingProductIds, promise);
        return;
    }
    size_t stored = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_portfolioMutex);
        stored = m_mapPortfolio.size();
    }
    QZ_LOG_INFO("set portfolios [{0}]", stored);
    endLoginChain(arguments, KvError(0, ""), promise);
}

}  // namespace kvi
