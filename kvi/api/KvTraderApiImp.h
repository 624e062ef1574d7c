// The one implementation of the trading API (kvi::KvTraderApi): an API object per server
// address. It owns the RPC client (through its second base, the trader-service client),
// the strands on which the host hears answers and pushes, the named timers, and the
// account state the login builds.
//
// Life of an object: createKvTraderApi -> setCallback -> init / initSync (configuration
// from "traderApi.ini") -> login and requests -> destroy -> delete. After destroy returns
// no callback of this object runs any more and none will be started, so the host may
// delete its callback object. An object may be initialised again after destroy as long
// as the process's engine still runs (multi-instance mode, see joinAll).
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/io_service_strand.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/future.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "kvi/KvError.h"
#include "kvi/KvTraderApi.h"
#include "kvi/api/order/OrderStatistics.h"
#include "kvi/api/session/NamedTimerCollection.h"
#include "kvi/client/rpc_KvTraderApi.h"
#include "libs/base/src/net/RPCParamBuilder.h"
#include "utils/QZError.h"
#include "utils/bson.h"

namespace utils {
class Configuration;
}

namespace kvi {

using net::r_int64;
using net::r_uint8;

// Process-wide state shared by every API object.
// Guards the flags below; taken exclusively for the one-time engine start-up, by
// joinAll and destroyAll; never held while a host callback runs.
extern boost::shared_mutex g_globalMutex;
extern bool g_bGlobalInited;       // engine, record registry and host information set up
extern bool g_bGlobalDestroyed;    // destroyAll has run
extern bool g_bMultiInstanceMode;  // set by joinAll / joinAll_async, never cleared
extern bool g_bEngineStopped;      // the engine was torn down; it cannot start again
extern const char* const g_version;

// The error answered by every operation this version does not offer yet.
constexpr int PENDING_ERROR_ID = 300000;

// Context of one login, carried through the login chain.
struct UserLoginArguments {
    UserLoginArguments(int requestId, const std::string& user, const std::string& pass)
        : nRequestId(requestId), strUserName(user), strPassword(pass) {}
    int nRequestId;
    std::string strUserName;
    std::string strPassword;
};

// Context that the history, period and delivery queries bind into their answer handlers.
struct accountArguments {
    accountArguments(int requestId, const std::string& accountId, const std::string& accountKey)
        : nRequestId(requestId), strAccountID(accountId), strAccountKey(accountKey) {}
    int nRequestId;
    std::string strAccountID;
    std::string strAccountKey;
};

// True with `out` set when `doc` has a top-level string field `name`; otherwise false and
// `out` untouched. Dotted names are not followed.
bool safeParseBsonStdString(std::string& out, const bson::BSONObj& doc, const char* name);

class KvTraderApiImplement : public KvTraderApi, public qzservice::rpc_ClientTrader_client {
  public:
    typedef boost::asio::io_service::strand Strand;
    typedef boost::shared_ptr<Strand> StrandPtr;
    typedef net::CallbackFunc CallbackFunc;
    typedef boost::shared_ptr<boost::promise<KvError>> KvErrorPromisePtr;

    explicit KvTraderApiImplement(const char* address);
    // Clears the callback pointer. Call destroy() first: the destructor does it when the
    // host did not, so that no handler can reach a released object.
    ~KvTraderApiImplement() override;

    // ------------------------------------------------------------ set-up and shutdown
    void setCallback(KvTraderApiCallback* callback) override;
    bool init(const char* configPath) override;
    KvError initSync(const char* configPath) override;
    void join() override;
    void join_async() override;
    void joinAll_async() override;
    void destroy() override;
    const char* getUserName() override;
    // A copy taken under the lock: the login may rewrite the name on another thread.
    std::string currentUserName() const;
    const char* getVersion() override;
    void enableOrderStat(bool enable) override;
    void setCmdFrzCheckOption(int option) override;
    void userLogout(const char* userName, const char* password, int nRequestId) override;
    void reqTagDealDetail(std::vector<long long> items, int nRequestId, int nFlag) override;
    std::vector<CDealDetail> reqTagDealDetailSync(std::vector<long long> items, KvError& error,
                                                  int nFlag) override;

    // ------------------------------------------------------------ account keys
    // Every account key of an account id, at most `capacity` of them, in key order.
    KvError getKey(const char* accountID, CAccountKey* keys, int capacity) override;
    // The product of the account's work flow (exact key), 0 when unknown.
    int reqProductIdByAccountKey(const char* accountKey) override;

    // ------------------------------------------------------------ login
    // The answer is onUserLogin on the callback strand (on the calling thread before init).
    void userLogin(const char* userName, const char* password, int nRequestId,
                   const char* machineInfo, const char* appId, const char* authCode) override;
    // Returns when the login has ended; bounded by the request time-out.
    KvError userLoginSync(const char* userName, const char* password, const char* machineInfo,
                          const char* appId, const char* authCode) override;

    // ------------------------------------------------------------ the host's operations
    // Defined by service in KvTraderApiImp_<service>.cpp. Those not built yet live in
    // KvTraderApiImp_pending.cpp: each answers once, through its callback on the callback
    // strand, with the error PENDING_ERROR_ID "not available in this version: <operation>";
    // blocking forms fill their error the same way and return at once.
    void enableCmdCancelOrder() override;
    CAccountDetail reqAccountDetailSync(const char* accountID, KvError& error,
                                        const char* accountKey) override;
    void reqAccountDetail(const char* accountID, int nRequestId, const char* accountKey) override;
    std::vector<CAccountDetail> reqAccountDetailSyncWithProductId(KvError& error,
                                                                  int nProductID) override;
    void reqOrderDetail(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqOrderDetail_sync(const char* accountID, int nRequestId,
                             const char* accountKey) override;
    std::vector<COrderDetail> reqOrderDetailSync(const char* accountID, KvError& error,
                                                 const char* accountKey) override;
    void reqOrderDetail(const char* accountID, int nRequestId, int nOrderID,
                        const char* accountKey) override;
    std::vector<COrderDetail> reqOrderDetailSyncByOrderID(const char* accountID, KvError& error,
                                                          int nOrderID,
                                                          const char* accountKey) override;
    std::vector<CDealDetail> reqDealDetailSync(const char* accountID, KvError& error,
                                               const char* accountKey) override;
    std::vector<CDealDetail> reqDealDetailSyncWithProductId(KvError& error,
                                                            int nProductID) override;
    std::vector<CDealStatics> reqDealStaticsSync(const char* accountID, KvError& error,
                                                 const char* accountKey) override;
    std::vector<CDealStatics> reqDealStaticsSyncWithProductId(KvError& error,
                                                              int nProductID) override;
    std::vector<CDealDetail> reqDealDetailSyncByOrderID(const char* accountID, KvError& error,
                                                        int nOrderID,
                                                        const char* accountKey) override;
    void reqDealDetail(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqDealDetail_sync(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqDealDetail(const char* accountID, int nRequestId, int nOrderID,
                       const char* accountKey) override;
    void reqPositionDetail(const char* accountID, int nRequestId, const char* accountKey) override;
    std::vector<CPositionDetail> reqPositionDetailSync(const char* accountID, KvError& error,
                                                       const char* accountKey) override;
    void reqPositionDetail_sync(const char* accountID, int nRequestId,
                                const char* accountKey) override;
    void reqPositionStatics(const char* accountID, int nRequestId, const char* accountKey) override;
    std::vector<CPositionStatics> reqPositionStaticsSync(const char* accountID, KvError& error,
                                                         const char* accountKey) override;
    void reqFuturePositionStatics(const char* accountID, int nRequestId,
                                  const char* accountKey) override;
    std::vector<CFuturePositionStatics> reqFuturePositionStaticsSync(
        const char* accountID, KvError& error, const char* accountKey) override;
    void reqPositionStatics_sync(const char* accountID, int nRequestId,
                                 const char* accountKey) override;
    void reqInitialPositionStatics(const char* accountID, int nRequestId,
                                   const char* accountKey) override;
    std::vector<CPositionStatics> reqInitialPositionStaticsSync(const char* accountID,
                                                                KvError& error,
                                                                const char* accountKey) override;
    std::vector<CPositionStatics> reqPositionStaticsSyncWithProductId(KvError& error,
                                                                      int nProductID) override;
    void reqStkcompacts(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqCoveredStockPosition(const char* accountID, int nRequestId,
                                 const char* accountKey) override;
    void reqStkOptCombPositionDetail(const char* accountID, int nRequestId,
                                     const char* accountKey) override;
    void reqPriceData(const char* exchangeID, const char* instrumentID, int nRequestId) override;
    CPriceData reqPriceDataSync(const char* exchangeID, const char* instrumentID,
                                KvError& error) override;
    void reqPriceDataByMarket(const char* market, int nRequestId, int tradable) override;
    void reqInstrumentDetail(const char* accountID, int nRequestId,
                             const char* accountKey) override;
    void subscribQuote(const CSubscribData* pSubscribData, int nRequestId) override;
    void batchSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                            int nRequestId) override;
    void unSubscribQuote(const CSubscribData* pSubscribData, int nRequestId) override;
    void batchUnSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                              int nRequestId) override;
    void unSubscribeMetes(const std::vector<int>* metes, int nRequestId) override;
    void reqGGTReferenceRate(const char* accountID, int nRequestId,
                             const char* accountKey) override;
    void reqWPReferenceRate(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqCreditDetail(const char* accountID, int nRequestId, const char* accountKey) override;
    CCreditDetail reqCreditDetailSync(const char* accountID, KvError& error,
                                      const char* accountKey) override;
    int orderSync(const COrdinaryOrder* order, KvError& error, const char* accountKey) override;
    void order(const COrdinaryOrder* order, int nRequestId, const char* accountKey) override;
    void directOrder(const COrdinaryOrder* order, int nRequestId, const char* accountKey) override;
    void order(const CGroupOrder* order, int nRequestId, const char* accountKey) override;
    int orderSync(const CAlgGroupOrder* order, KvError& error, const char* accountKey) override;
    void order(const CAlgGroupOrder* order, int nRequestId, const char* accountKey) override;
    int orderSync(const CExternAlgGroupOrder* order, KvError& error,
                  const char* accountKey) override;
    void order(const CExternAlgGroupOrder* order, int nRequestId, const char* accountKey) override;
    int orderSync(const CAlgorithmOrder* order, KvError& error, const char* accountKey) override;
    void order(const CAlgorithmOrder* order, int nRequestId, const char* accountKey) override;
    void order(const CRandomOrder* order, int nRequestId, const char* accountKey) override;
    int orderSync(const CIntelligentAlgorithmOrder* order, KvError& error,
                  const char* accountKey) override;
    void order(const CIntelligentAlgorithmOrder* order, int nRequestId,
               const char* accountKey) override;
    int orderSync(const CExternAlgorithmOrder* order, KvError& error,
                  const char* accountKey) override;
    void order(const CExternAlgorithmOrder* order, int nRequestId, const char* accountKey) override;
    void order(const CPeltranAlgorithmOrder* order, int nRequestId,
               const char* accountKey) override;
    void order(const CPeltranAlgoGroupOrder* order, int nRequestId,
               const char* accountKey) override;
    void order(const CBrovikAlgorithmOrder* order, int nRequestId, const char* accountKey) override;
    void order(const COrdinaryGroupOrder* order, int nRequestId, const char* accountKey) override;
    void cancelSync(int nOrderID, KvError& error, const char* accountKey) override;
    void cancel(int nOrderID, int nRequestId) override;
    void cancelOrderSync(const char* accountID, const char* orderSysID, const char* exchangeID,
                         const char* instrumentID, KvError& error, const char* accountKey) override;
    void cancelOrder(const char* accountID, const char* orderSysID, const char* exchangeID,
                     const char* instrumentID, int nRequestId, const char* accountKey) override;
    void checkStrategy(const COrdinaryOrder* order, int nRequestId,
                       const char* accountKey) override;
    void checkStrategy(const COrdinaryGroupOrder* order, int nRequestId,
                       const char* accountKey) override;
    void strategyOrder(const COrdinaryOrder* order, int nRequestId,
                       const char* accountKey) override;
    void cancelStrategy(int nOrderID, int nRequestId) override;
    void cancelStrategyOrder(const char* accountID, const char* orderSysID, const char* exchangeID,
                             const char* instrumentID, int nRequestId,
                             const char* accountKey) override;
    void check(const COrdinaryOrder* order, int nRequestId, const char* accountKey) override;
    CCheckData checkSync(const COrdinaryOrder* order, KvError& error,
                         const char* accountKey) override;
    void check(const COrdinaryGroupOrder* order, int nRequestId, const char* accountKey) override;
    CCheckData checkSync(const COrdinaryGroupOrder* order, KvError& error,
                         const char* accountKey) override;
    void check(const CGroupOrder* order, int nRequestId, const char* accountKey) override;
    CCheckData checkSync(const CGroupOrder* order, KvError& error, const char* accountKey) override;
    void reqProductData(int nRequestId) override;
    std::vector<CProductData> reqProductDataSync(KvError& error) override;
    void registerUserSystemInfo(const char* key, const char* publicAddr, int sysInfoLength,
                                const char* sysInfo, int nRequestId, const char* reserved,
                                const char* appId, const char* authCode) override;
    void startTimer(int millisec) override;
    void stopTimer() override;
    void startNamedTimer(const char* name, int millisec, int startTime, bool nextDay) override;
    void stopNamedTimer(const char* name) override;
    void operateTask(const CTaskOpRecord* pTaskOp, const char* accountID, int nRequestId,
                     const char* accountKey) override;
    void modifyAlgoCommands(const CIntelligentAlgorithmOrder* order, int nOrderID, int nRequestId,
                            const char* accountKey) override;
    void modifyAlgoCommands(const CAlgorithmOrder* order, int nOrderID, int nRequestId,
                            const char* accountKey) override;
    void reqSubscribeInfo(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqEnquirySubscribeInfo(const char* accountID, int nRequestId,
                                 const char* accountKey) override;
    void reqStkUnCloseCompacts(const char* accountID, int nRequestId,
                               const char* accountKey) override;
    void refreshStkUnCloseCompacts(const char* accountID, int nRequestId,
                                   const char* accountKey) override;
    std::vector<CStkUnClosedCompacts> reqStkUnCloseCompactsSync(const char* accountID,
                                                                KvError& error,
                                                                const char* accountKey) override;
    void refreshStkClosedCompacts(const char* accountID, int nRequestId,
                                  const char* accountKey) override;
    void reqStkClosedCompacts(const char* accountID, int nRequestId,
                              const char* accountKey) override;
    std::vector<CStkClosedCompacts> reqStkClosedCompactsSync(const char* accountID, KvError& error,
                                                             const char* accountKey) override;
    void reqOrderDetailNew(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqDealDetailNew(const char* accountID, int nRequestId, const char* accountKey) override;
    std::vector<CAccountKey> reqAccountKeysSync(KvError& error) override;
    void reqAccountKeys(int nRequestId) override;
    void reqOrderDetailBySysID(const char* accountID, int nRequestId, const char* orderSysID,
                               const char* exchangeID, const char* accountKey) override;
    COrderDetail reqOrderDetailBySysIDSync(const char* accountID, KvError& error,
                                           const char* orderSysID, const char* exchangeID,
                                           const char* accountKey) override;
    void reqDealDetailBySysID(const char* accountID, int nRequestId, const char* orderSysID,
                              const char* exchangeID, const char* accountKey) override;
    void reqDeliveryDetail(const char* accountID, const char* startDate, const char* endDate,
                           int nRequestId, const char* accountKey) override;
    std::vector<CDeliveryDetail> reqDeliveryDetailSync(const char* accountID, const char* startDate,
                                                       const char* endDate, KvError& error,
                                                       const char* accountKey) override;
    void reqSingleInstrumentInfo(const char* exchangeID, const char* instrumentID,
                                 int nRequestId) override;
    void reqOpVolume(const COpVolumeReq* pReq, int nRequestId, const char* accountKey) override;
    void reqCanOrderVolume(const COpVolumeReq* pReq, int nRequestId,
                           const char* accountKey) override;
    int reqCanOrderVolumeSync(const COpVolumeReq* pReq, KvError& error,
                              const char* accountKey) override;
    void reqCreditSloCode(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqCreditSubjects(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqCreditAssure(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqTransferBank(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqTransferSerial(const char* accountID, const char* startDate, const char* endDate,
                           int nRequestId, const char* accountKey) override;
    void reqBankAmount(const CQueryBankInfo* pReq, int nRequestId, const char* accountKey) override;
    void transfer(const CTransferReq* pReq, int nRequestId, const char* accountKey) override;
    void reqInstrumentInfoByMarket(const char* market, int nRequestId, int tradable) override;
    std::vector<CInstrumentInfo> reqInstrumentInfoByMarketSync(const char* market, KvError& error,
                                                               int tradable) override;
    void reqCanCancelOrderDetail(const char* accountID, int nRequestId,
                                 const char* accountKey) override;
    void reqCommandsInfo(int nRequestId) override;
    std::vector<COrderInfo> reqCommandsInfoSync(KvError& error) override;
    void reqCommandsInfoWithAccKey(int nRequestId, const char* accountKey) override;
    std::vector<COrderInfo> reqCommandsInfoWithAccKeySync(KvError& error,
                                                          const char* accountKey) override;
    void fundTransfer(const CSecuFundTransferReq* pReq, int nRequestId,
                      const char* accountKey) override;
    void secuTransfer(const CSecuFundTransferReq* pReq, int nRequestId,
                      const char* accountKey) override;
    void reqComFund(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqComPosition(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqTradeDay(int nRequestId) override;
    void reqHistoryOrderDetail(const char* accountID, const char* startDate, const char* endDate,
                               int nRequestId, const char* accountKey) override;
    std::vector<COrderDetail> reqHistoryOrderDetailSync(const char* accountID,
                                                        const char* startDate, const char* endDate,
                                                        KvError& error,
                                                        const char* accountKey) override;
    void reqHistoryDealDetail(const char* accountID, const char* startDate, const char* endDate,
                              int nRequestId, const char* accountKey) override;
    std::vector<CDealDetail> reqHistoryDealDetailSync(const char* accountID, const char* startDate,
                                                      const char* endDate, KvError& error,
                                                      const char* accountKey) override;
    std::vector<CDealDetail> reqHistoryDealDetailSyncWithProductId(const char* startDate,
                                                                   const char* endDate,
                                                                   KvError& error,
                                                                   int nProductID) override;
    std::vector<CDealStatics> reqHistoryDealStaticsSyncWithProductId(const char* startDate,
                                                                     const char* endDate,
                                                                     KvError& error,
                                                                     int nProductID) override;
    std::vector<CPositionStatics> reqHistoryPositionStaticsSyncWithProductId(
        const char* startDate, const char* endDate, KvError& error, int nProductID) override;
    void reqHistoryPositionStatics(const char* accountID, const char* startDate,
                                   const char* endDate, int nRequestId,
                                   const char* accountKey) override;
    std::vector<CPositionStatics> reqHistoryPositionStaticsSync(const char* accountID,
                                                                const char* startDate,
                                                                const char* endDate, KvError& error,
                                                                const char* accountKey) override;
    std::vector<CAccountDetail> reqHistoryAccountDetailSync(const char* accountID,
                                                            const char* startDate,
                                                            const char* endDate, KvError& error,
                                                            const char* accountKey) override;
    void reqFtAccCommissionRateDetail(const char* accountID, const char* market, const char* code,
                                      int nRequestId, const char* accountKey) override;
    void reqFtAccMarginRateDetail(const char* accountID, const char* market, const char* code,
                                  int nRequestId, const char* accountKey) override;
    void reqProductIds(int nRequestId) override;
    void createPortfolio(const CNewPortfolioReq* pReq, int nRequestId) override;
    void reqProductPortfolio(int nProductID, int nRequestId) override;
    void reqPortfolioOrder(int nPortfolioID, int nTradeDate, int nRequestId) override;
    void reqPortfolioMultiOrder(int nPortfolioID, int nStartDate, int nEndDate,
                                int nRequestId) override;
    void reqPortfolioDeal(int nPortfolioID, int nTradeDate, int nRequestId) override;
    void reqPortfolioMultiDeal(int nPortfolioID, int nStartDate, int nEndDate,
                               int nRequestId) override;
    void reqPortfolioPosition(int nPortfolioID, int nTradeDate, int nRequestId) override;
    void reqStrategyInfo(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqSecuAccount(const char* accountID, int nRequestId, const char* accountKey) override;
    void reqAccountStatus(int nRequestId, const char* accountKey) override;
    int reqAccountStatusSync(const char* accountKey) override;
    void pause(int nOrderID, int nRequestId) override;
    void pauseSync(int nOrderID, KvError& error) override;
    void resume(int nOrderID, int nRequestId) override;
    void resumeSync(int nOrderID, KvError& error) override;
    void reqPortfolioStats(std::vector<int>& portfolioIds, int nTradeDate, int nRequestId) override;
    void reqExchangeStatus(const char* accountID, int nRequestId, const char* accountKey) override;
    std::vector<CExchangeStatus> reqExchangeStatusSync(const char* accountID, KvError& error,
                                                       const char* accountKey) override;
    const char* reqEnumItemName(const char* enumName, int value) override;
    void reqSvrFsmpslqLendacct(const char* lenderCode, int nRequestId) override;
    void reqSvrFsmpslpRefbreport(const CSvrFsmpslpRefbreportQryReq* pReq, int nRequestId) override;
    void reqAgentSvrFsmpslpHq(const CtAgentSvrFsmpslpHqQryReq* pReq, int nRequestId) override;
    void reqSvrFsmpslpHq(const CSvrFsmpslpHqQryReq* pReq, int nRequestId) override;
    void reqSvrFsmpslpHqIssue(const CSvrFsmpslpHqIssue* pReq, int nRequestId) override;
    void reqFsmpslpHqCancel(const char* accountID, const char* quoteNo, int nRequestId) override;
    void reqSvrFsmpslpHqComfirm(const CSvrFsmpslpHqComfirm* pReq, int nRequestId) override;
    void reqAppointOrder(const CAppointOrder* pReq, int nRequestId) override;
    void reqAppointCancel(const CAppointCancel* pReq, int nRequestId) override;
    void reqNegotiateOrder(const CNegotiateOrder* pReq, int nRequestId) override;
    void reqNegotiateQuoterDetail(const CNegotiateQuoterDetailReq* pReq, int nRequestId) override;
    void reqCashcompact(const char* accountID, int operationType, int nRequestId) override;
    void reqReturnApply(const CReturnApply* pReq, int nRequestId) override;
    void reqStockSource(const char* accountID, int nRequestId) override;
    void reqExtFsmpslpApply(const CExtFsmpslpApply* pReq, int nRequestId) override;
    void reqExtFsmpslpOpphqRate(const CExtFsmpslpOpphqRateReq* pReq, int nRequestId) override;
    void reqExtFsmpslphqIssue(const CExtFsmpslphqIssue* pReq, int nRequestId) override;
    void reqExtFsmpslpCancel(const char* accountID, const char* quoteNo, int nRequestId) override;
    void reqEtfDetails(int nRequestId) override;
    std::vector<CETFPCFDetail> reqEtfDetailsSync(KvError& error) override;
    void reqETFComponentStockInfo(const char* market, const char* code, int nRequestId) override;
    std::vector<CETFComponentStockInfo> reqETFComponentStockInfoSync(const char* market,
                                                                     const char* code,
                                                                     KvError& error) override;
    void reqUserConfig(int metaId, const char* startDate, const char* endDate, const char* tag,
                       int nRequestId) override;
    std::vector<CUserConfig> reqUserConfigSync(int metaId, const char* startDate,
                                               const char* endDate, const char* tag,
                                               KvError& error) override;
    void reqFundFlow(const char* accountID, const char* startDate, const char* endDate,
                     int nRequestId, const char* accountKey) override;
    std::vector<CFundFlow> reqFundFlowSync(const char* accountID, const char* startDate,
                                           const char* endDate, KvError& error,
                                           const char* accountKey) override;
    void updateCommandConditionSync(int nOrderID, const char* otherParam, const char* strKey,
                                    KvError& error) override;
    void updateCommandCondition(int nOrderID, const char* otherParam, const char* strKey,
                                int nRequestId) override;
    void reqTagInfo(int nRequestId) override;
    std::vector<CTagInfo> reqTagInfoSync(KvError& error) override;
    void reqTagProfitStatics(std::vector<long long> items, int nRequestId, int nJoin, int nFrom,
                             int nTo) override;
    std::vector<CPortfolioTagProfit> reqTagProfitStaticsSync(std::vector<long long> items,
                                                             KvError& error, int nJoin, int nFrom,
                                                             int nTo) override;
    void reqTagPositionStatics(std::vector<long long> items, int nRequestId, int nFlag) override;
    std::vector<CPositionStatics> reqTagPositionStaticsSync(std::vector<long long> items,
                                                            KvError& error, int nFlag) override;
    void reqTagPositionDetail(std::vector<long long> items, int nRequestId, int nFlag) override;
    std::vector<CPositionDetail> reqTagPositionDetailSync(std::vector<long long> items,
                                                          KvError& error, int nFlag) override;

    // ------------------------------------------------------------ login internals
    // The login without the GBK conversion of the user name and without arming the
    // automatic re-login.
    virtual void reUserLogin(const char* userName, const char* password, int nRequestId,
                             const char* machineInfo, const char* appId, const char* authCode);
    virtual KvError reUserLoginSync(const char* userName, const char* password,
                                    const char* machineInfo, const char* appId,
                                    const char* authCode);
    // The login envelope sent to the method "proxy".
    bson::BSONObj genUserLoginBsonPackage(const std::string& user, const std::string& password,
                                          const std::string& machineInfo, const std::string& appId,
                                          const std::string& authCode);
    // SHA-1 of the text's bytes as 40 lower-case hexadecimal digits.
    static std::string getPassword(const std::string& text);
    // The envelope as it may be logged: no password digest, no authentication code.
    static bson::BSONObj redactLoginEnvelope(const bson::BSONObj& envelope);
    // The error of a login reply's result document (id 0: accepted).
    static KvError mapLoginResult(const bson::BSONObj& result);
    // Final touches of a login error's text.
    static void adjustLoginError(KvError& error);
    // The parts of one login reply collected so far, and whether the login was decided.
    struct LoginReplyParts {
        std::vector<bson::BSONObj> parts;
        bool decided = false;
    };
    // True for a part of a streamed reply that has more to follow ("last" present and not
    // true); the fields of all parts, a later value replacing an earlier one.
    static bool isPartWithMore(const bson::BSONObj& reply);
    static bson::BSONObj mergeReplyParts(const std::vector<bson::BSONObj>& parts);
    // The automatic second login after a transport failure: sent once the connection is
    // back, or after `secondsLeft` seconds whatever the connection does.
    void reLoginWhenConnected(const UserLoginArguments& arguments, const std::string& appId,
                              const std::string& authCode, int secondsLeft);
    int reLoginWaitSeconds() const;
    void onUserlogin(const UserLoginArguments& arguments, bson::BSONObj result, bson::BSONObj error,
                     const KvErrorPromisePtr& promise, const std::string& appId,
                     const std::string& authCode);
    // ------------------------------------------------------------ account state
    static std::string accountKeyOf(const qzservice::CAccountInfo& account);
    // Fills the account table from the user information and logs each account in.
    void genAccountID2AccountInfo(const qzservice::CGetUserInfoRespPtr& response);
    // Fills the product, work-flow, alias, product-id and key-list tables.
    void genAccountID2WorkFlow(const qzservice::CGetUserInfoRespPtr& response);
    r_int64 accountLogin(const qzservice::CAccountInfoPtr& account, const std::string& accountKey);
    void onAccountLogin(const utils::QZError& result, const qzservice::IDataPtr& record,
                        bson::BSONObj error, const qzservice::CAccountInfoPtr& account,
                        const std::string& accountKey);
    // Module rights from the login reply's "module_auth" text.
    void setModuleAuth4User(const bson::BSONObj& loginReply, int& code);
    void setModuleDetailAuthLinux(const std::string& text, const std::string& name);
    void setModuleDetailAuth(const bson::BSONObj& document, const std::string& name);
    // The stored right; false for a right never recorded.
    bool hasAuth4OperationType(const std::string& name);
    static std::string trimString(std::string text);
    bool getKey(const char* accountID, int brokerType, CAccountKey* out);
    int getReqId(int orderId);
    // The account record of a key, or of the account id / sub-account aliasing one; null
    // when neither is known.
    qzservice::CAccountInfoPtr findAccount(const std::string& keyOrAlias);
    qzservice::CProductWorkFlowPtr findWorkFlow(const std::string& keyOrAlias);

    // ------------------------------------------------------------ login chain
    void onQueryCommands(const UserLoginArguments& arguments, int startId,
                         const std::vector<qzservice::IDataPtr>& commands, bson::BSONObj error,
                         const KvErrorPromisePtr& promise);
    void onReqUserInfo(const UserLoginArguments& arguments, const utils::QZError& result,
                       const qzservice::IDataPtr& response, bson::BSONObj error,
                       const KvErrorPromisePtr& promise);
    void onReqProductPortfolios(
        const UserLoginArguments& arguments, std::list<int>& remainingProductIds,
        const utils::QZError& result,
        const std::vector<boost::shared_ptr<qzservice::CPortfolioInfo>>& portfolios,
        const std::vector<boost::shared_ptr<qzservice::CPortfolioStat>>& stats, bson::BSONObj error,
        const KvErrorPromisePtr& promise);
    // Commands per page of the order-command replay.
    static constexpr int COMMAND_PAGE_SIZE = 10000;

    // Beside the login chain: the markets' trading days and the server's flow control.
    void initMarketAndTradeDay();
    void onGetMarketAndTradeDay(const std::vector<std::string>& markets,
                                const std::vector<std::string>& tradeDays, bson::BSONObj error);
    using qzservice::rpc_ClientTrader_client::queryServerConfig;
    r_int64 queryServerConfig();
    void onQueryServerConfig(int maxNum, int stockDurationMilliSec, bson::BSONObj error);
    void setLoginSyncStatus(bool status);
    bool getLoginSyncStatus();

    // The pair sent when the host gives none (or relay is off).
    static const char* const DEFAULT_CLIENT_APP_ID;
    static const char* const DEFAULT_CLIENT_AUTH_CODE;
    // Request id of the blocking login forms.
    static constexpr int SYNC_LOGIN_REQUEST_ID = -900000000;

    // ------------------------------------------------------------ request envelope
    // The document form of the envelope, for the four transport operations below.
    bson::BSONObj genParam(const std::string& operationName, const bson::BSONObj& param);
    // Operations of the trader-service client keep using its own transport; these send a
    // document built by genParam. They need the RPC client that init makes.
    using qzservice::rpc_ClientTrader_client::_emitRequest;
    using qzservice::rpc_ClientTrader_client::_emitSubscribe;
    using qzservice::rpc_ClientTrader_client::_request;
    using qzservice::rpc_ClientTrader_client::_subscribe;
    virtual bson::BSONObj _request(std::string operationName, bson::BSONObj param,
                                   r_uint8 compress);
    virtual r_int64 _emitRequest(std::string operationName, bson::BSONObj param,
                                 const CallbackFunc& handler, r_uint8 compress);
    virtual bson::BSONObj _subscribe(std::string operationName, bson::BSONObj param,
                                     const CallbackFunc& handler, r_int64& requestId);
    virtual r_int64 _emitSubscribe(std::string operationName, bson::BSONObj param,
                                   const CallbackFunc& handler);
    net::RPCParamBuilderPtr createParamBuilder() override;

    // ------------------------------------------------------------ error mapping
    // Fills `error` from a server answer: "ErrorID"/"ErrorMsg" at the top, else inside an
    // embedded "error", else a non-empty "error" text (300000), else 300000 with the
    // answer's JSON text. Never reports a bare answer as success.
    static void parseErrorBson(const bson::BSONObj& reply, KvError& error);
    static KvError makeKvErrorMsg(int id, const std::string& msg);
    static utils::QZError makeQzErrorMsg(int id, const std::string& msg);
    // A core error value as the API's error value.
    static KvError toKvError(const utils::QZError& error);

    // ------------------------------------------------------------ start-up internals
    bool doInit(const char* configPath, std::string& error);
    void register_all();
    // Handler of the connection outcome; `promise` (may be null) is fulfilled once.
    void onConnected(bson::BSONObj result, bson::BSONObj error, const KvErrorPromisePtr& promise,
                     const boost::shared_ptr<std::atomic<bool>>& fulfilled);

    // Seconds destroy() gives answers in flight before it cuts the connection (5 by
    // default); a host that does not wait for them may shorten it.
    void setDestroyGraceSeconds(double seconds) { m_dDestroyGraceSeconds = seconds; }

    // Settings read by init (visible for the host's diagnostics and for tests).
    struct Settings {
        int reconnectSecond = 3;
        bool isUseSSL = false;
        int timeoutSecond = 20;
        int keepAliveCheckSecond = 3;
        int requestTimeoutSecond = 600;
        std::string netPackageDir;
    };
    const Settings& settings() const { return m_settings; }
    // Seconds a blocking caller waits for an answer: the engine answers every request by the
    // request time-out, so the margin only ends a wait whose answer can no longer come (its
    // reply handler dropped by destroy()).
    int blockingWaitSeconds() const;
    bool isInited() const { return m_bInited.load(); }
    long long flowWindowMicroSec() {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        return m_nFlowWindowMicroSec;
    }
    int maxOrderNum() {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        return m_nMaxOrderNum;
    }
    bool useFlowControl() {
        std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
        return m_bUseFlowControl;
    }
    bool orderStatEnabled() const { return m_bOrderStat.load(); }
    std::string tradeDay() const {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        return m_strTradeDay;
    }
    const std::string& macAddress() const { return m_strMacAddr; }
    StrandPtr callbackStrand() const { return m_pCallbackStrand; }
    // Reads the object's own settings from a loaded configuration.
    void readSettings(utils::Configuration& configuration);

    // Answers a not-yet-available operation through `call` on the callback strand (on the
    // calling thread before init), once, unless the object is being destroyed.
    void postPending(const char* operation,
                     const boost::function<void(KvTraderApiCallback*, const KvError&)>& call);
    static KvError pendingError(const char* operation);
    static void logPending(const char* operation);

    // ------------------------------------------------------------ pushes
    // Connects the push slots to the trader client's signals unless they are connected;
    // the connections are kept in m_listConnections and cut by destroy.
    void connectPushSlots();
    // Slots: run on the client's dispatch strand and post to a push strand (the login
    // status is recorded by its slot before that).
    void onPushLoginStatus(const qzservice::CAccountInfoPtr& account, int status,
                           std::string message);
    void onPushData(const qzservice::CAccountInfoPtr& account, const qzservice::IDataPtr& record,
                    const utils::QZError& error);
    void onPushDatas(const qzservice::CAccountInfoPtr& account,
                     const std::vector<qzservice::IDataPtr>& records);
    void onPushMarketAndTradeDay(std::string market, std::string tradeDay);
    void onPushPrcieData(const qzservice::IDataPtr& record);
    void onPushPrcieDatas(const std::vector<qzservice::CPriceDataPtr>& records);
    void onPushTaskErrorInfo(int commandID, std::string accountID, int errorID,
                             std::string message);
    void onPushRCMsg(const qzservice::CAccountInfoPtr& account, std::string message);
    // The account's login status as pushed, recorded by its slot: false when it is the one
    // recorded already.
    bool recordLoginStatus(const std::string& accountKey, int status);
    // Workers: run on the strand their slot posted to and call the host there.
    void doOnPushLoginStatus(const qzservice::CAccountInfoPtr& account, int status,
                             std::string message);
    void doOnPushData(const qzservice::CAccountInfoPtr& account, const qzservice::IDataPtr& record,
                      const utils::QZError& error);
    void doOnPushDatas(const qzservice::CAccountInfoPtr& account,
                       const std::vector<qzservice::IDataPtr>& records);
    void doOnPushMarketAndTradeDay(std::string market, std::string tradeDay);
    void doOnPushPrcieData(const qzservice::IDataPtr& record);
    void doOnPushPrcieDatas(const std::vector<qzservice::CPriceDataPtr>& records);
    void doOnPushTaskErrorInfo(int commandID, std::string accountID, int errorID,
                               std::string message);
    void doOnPushRCMsg(const qzservice::CAccountInfoPtr& account, std::string message);
    // Remarks of an order as its command carried them; empty for an unknown id.
    std::string getRemark(int orderID);
    std::string getRemark1(int orderID);

    // ============ Regions below are filled by the order, query and timer services. Each
    // keeps its own declarations and members between its markers.
    // ------------------------------------------------------------ order translation
    // Operation types and their one-character codes. Pure lookups: no state, any thread,
    // a fixed answer for every input (codes outside a table take its "otherwise" value).
    static int getOffsetFlagByOperation(EOperationType op);
    static bool isBuy(EOperationType op);
    static bool isSell(EOperationType op);
    static int getDirectionByOperation(EOperationType op);
    static int getOrderType(EOperationType op);
    static std::string getStkOptEntrustBS(EEntrustBS bs);
    static std::string getOpenFlag(EOffsetFlagType flag);
    static int getAlgoOpenFlag(EOperationType op);
    static std::string getCoveredFlag(EOperationType op);
    static std::string getEntrustTypeByOperationType(EOperationType op);
    static std::string getEntrustBS(EOffsetFlagType flag);
    static std::string getEntrustTypeByOperation(EOperationType op);
    static std::string getCashgroupByOperation(EOperationType op);
    static std::string getFixMarginTradeType(EOperationType op);
    static qzservice::EEntrustTypes getCreditOperationType(qzservice::EOperationType op);
    static qzservice::EEntrustTypes getStkOptOperationType(qzservice::EOperationType op);
    static bool isFutureOpType(EOperationType op);
    static bool isCreditOpType(EOperationType op);
    static bool isStockOpType(EOperationType op);
    static bool isSpecialCreditOpType(EOperationType op);
    static bool isStockOptionOpType(EOperationType op);
    static bool isETFOpType(EOperationType op);
    static bool isFutureOptionOpType(EOperationType op);
    static bool isGGTOpType(EOperationType op);
    static bool isSellPriceFor2345(qzservice::EPriceType priceType);
    static bool isBuyPriceFor2345(qzservice::EPriceType priceType);
    static bool isAvailableEHedgeFlag(EHedgeFlagType flag);
    static bool isStkComplete(EEntrustStatus status);
    // The instrument code without its digits (a futures contract's product letters).
    static std::string getInstrumentTypeByInstrumentId(const std::string& instrument);
    // `market` upper-cased by the caller.
    static bool isAvailableMarket(const std::string& market);
    // The command's trade type (a qzservice::EKvTraderType bit) of an account type.
    static int getCommandTradeTypeByBrokerType(qzservice::EKVBrokerType brokerType);
    static int getTraderType(int value);
    static int getDurationType(EAbroadDurationType duration);
    // "yyyymmdd-HH:MM:SS" of `seconds` in UTC.
    static std::string getDateBySecondsSubEightH(int seconds);

    // Ordinary orders: the first failing rule as 200006 with its text, else success.
    utils::QZError checkCOrderInfo(qzservice::EKVBrokerType brokerType,
                                   const COrdinaryOrder& order);
    // Resolves the account (200004 when unknown), validates, and fills `command` (a new,
    // default-constructed command). On failure the command may be partly filled and must
    // not be sent. `bStrategy` is set only by the strategy check.
    utils::QZError orderInfo2COrderCommand(const COrdinaryOrder& order,
                                           qzservice::COrderCommandPtr& command,
                                           const char* accountKey, bool bStrategy);
    // Writes `record` under the decimal text of `type` into `extraData`, replacing an
    // element of that name.
    utils::QZError fillExtraParam(bson::BSONObj& extraData, qzservice::EKvExtraOrderParamType type,
                                  const qzservice::IDataPtr& record);
    // The portfolios of a product in id order; false when the product has no portfolio list.
    bool getProductPortfolios(int productId, std::vector<qzservice::CPortfolioInfoPtr>& portfolios);
    // The product's external id, 0 (local) for an unknown product.
    int getProductExternalId(int productId);

    // The account and work flow an order goes to: the exact key first, else the last
    // key (ascending) of the account-ID map whose account ID is `accountID`.
    struct OrderAccount {
        std::string accountKey;  // the key the lookup ended on
        qzservice::CAccountInfoPtr account;
        qzservice::CProductWorkFlowPtr workFlow;
    };
    // 200004 "未找到账号或者工作流为空" when the account or work flow is missing or the work
    // flow has no first node with users.
    utils::QZError resolveOrderAccount(const char* accountKey, const char* accountID,
                                       OrderAccount& out);
    // What the command completion takes from the request besides the account.
    struct CommandCompletion {
        int orderType = 1;  // written as the command's message text
        std::string remark;
        std::string remark1;
        int cmdDateLimit = 0;
        int limitedPriceType = 0;
    };
    // Fills the fields every translated command carries besides its code parameters and
    // appends `param`. `command->m_OtherParam` may hold the request's own parameters
    // already; the second remark is added to them.
    void completeOrderCommand(qzservice::COrderCommand& command,
                              const qzservice::CCodeOrderParam& param, const OrderAccount& target,
                              const CommandCompletion& completion);
    // Sets the process locale to classic with the environment's character classes.
    static void applyOrderLocale();

    // Command parameter documents: replace one named element (it ends up last).
    template <class T>
    bool appendBsonParam(bson::BSONObj& document, const std::string& name, const T& value);
    bool appendBsonStringParam(bson::BSONObj& document, const std::string& name,
                               const std::string& value);
    // Replaces the command's other parameters by the default {"otherParam": {...}}.
    void getOtherParam(qzservice::COrderCommandPtr& command);
    // One-line diagnostic text of a command; "[ ]" for a null one.
    std::string getLogString(qzservice::COrderCommandPtr command);
    // ------------------------------------------------------------ end of order translation
    // ------------------------------------------------------------ order entry and cancels
    // The text of a refusal by the flow control (error PENDING_ERROR_ID).
    static const char* const FLOW_CONTROL_REFUSAL;
    // Request id of the cancel-tracking order-detail queries: never answered to the host.
    static constexpr int CANCEL_TRACKING_REQUEST_ID = -988888888;
    // The order id of an answer that carried none.
    static constexpr int NO_ORDER_ID = 2147483647;
    // The error of a success answer that named no order (the order cannot be followed).
    static constexpr int NO_ORDER_ID_ERROR = 300000;
    static const char* const NO_ORDER_ID_TEXT;

    // Sliding-window admission of one order (false: refuse it); `strategy` selects the
    // strategy checks' own queue. Takes m_orderMapsMutex.
    bool checkFlowControl(bool strategy);
    // 1, 2, 3 ... per object, from any thread.
    int getOrderImmediateReq();
    // Test hook: the clock of both flow-control queues (microseconds, never going back).
    void setFlowControlClock(const boost::function<long long()>& clock);

    // Answers of createCommand: one onOrder each, then the release of the order's held
    // push. The form with the operation type serves the ordinary order.
    void onCreateCommand(int nRequestId, const std::string& remark, const utils::QZError& result,
                         int orderId, bson::BSONObj error,
                         const boost::shared_ptr<qzservice::COrderCommand>& command,
                         int operationType);
    void onCreateCommand(int nRequestId, const std::string& remark, const utils::QZError& result,
                         int orderId, bson::BSONObj error,
                         const boost::shared_ptr<qzservice::COrderCommand>& command);
    void onCreateCommands(int nRequestId, const std::string& remark,
                          const std::vector<utils::QZError>& results,
                          const std::vector<int>& orderIds, bson::BSONObj error,
                          const std::vector<boost::shared_ptr<qzservice::COrderCommand>>& commands);
    // The operation type of a direct repayment of a credit account: its created command is
    // followed by one repayment request per code.
    static constexpr int OPERATION_DIRECT_REPAY = 25;
    void answerCreateCommand(int nRequestId, const std::string& remark,
                             const utils::QZError& result, int orderId, bson::BSONObj error,
                             const boost::shared_ptr<qzservice::COrderCommand>& command,
                             int operationType, bool ordinary);
    void repayAfterCreateCommand(int nRequestId, const std::string& remark,
                                 const boost::shared_ptr<qzservice::COrderCommand>& command);
    // onOrder on the callback strand; with `release`, then the order's held push.
    // With `unanswered` (a command made but answered without its id), the host's onOrder is
    // followed by adoptUnansweredCommand.
    void postOrderAnswer(
        int nRequestId, int orderId, const std::string& remark, const KvError& error, bool release,
        const qzservice::COrderCommandPtr& unanswered = qzservice::COrderCommandPtr());
    // The one decision about a pushed order command (m_orderMapsMutex held): true when it
    // goes to the host now; false when it is held (the latest per id) until the answer of
    // its command arrives. An order this object created but whose answer named no id is
    // recognised by its command and delivered like an answered one.
    bool admitOrderPush(int orderId, const COrderInfo& info,
                        const qzservice::COrderCommand* pushed);
    // A command the server made but whose answer gave no id: its pushes reach the host. A
    // push held already goes out now; later ones are recognised by admitOrderPush.
    void adoptUnansweredCommand(const qzservice::COrderCommandPtr& sent);
    // Whether a pushed command is the one this object sent (the fields the server keeps).
    static bool sameCommand(const qzservice::COrderCommand& pushed,
                            const qzservice::COrderCommand& sent);
    // Records what later operations read about a created order (remarks, request id,
    // status pair, command) under m_orderMapsMutex.
    void recordCreatedOrder(int orderId, int nRequestId, const std::string& remark,
                            const std::string& remark1,
                            const boost::shared_ptr<qzservice::COrderCommand>& command,
                            bool withRequestId);
    // Marks the order as answered and hands its held push (if any) to the pushdata strand,
    // under m_orderMapsMutex so that no push of the order is held after this.
    void releaseEarlyOrderPush(int orderId);

    // Cancels: lookups and answer handlers (dispatch strand; the host hears them on the
    // callback strand).
    utils::QZError checkCCancelInfo(int orderID, int& traderType);
    void onCancel(int nRequestId, const std::string& remark, const utils::QZError& result,
                  bson::BSONObj error);
    void onCancelStrategy(int nRequestId, const std::string& remark, const utils::QZError& result,
                          bson::BSONObj error);
    void onCancelOrder(const utils::QZError& result, const qzservice::IDataPtr& response,
                       bson::BSONObj error, int nRequestId);
    void onCancelStrategyOrder(const utils::QZError& result, const qzservice::IDataPtr& response,
                               bson::BSONObj error, int nRequestId);
    // Steps shared by the ordinary and strategy forms of the two kinds of cancel.
    typedef void (*CommandCancelWrapper)(KvTraderApiCallback*, int, const std::string&,
                                         const KvError&);
    boost::shared_ptr<std::atomic<bool>> cancelAliveFlag();
    void sendCommandCancel(int nOrderID, int nRequestId, bool strategy);
    void answerCommandCancel(const char* handler, CommandCancelWrapper wrapper, int nRequestId,
                             const std::string& remark, const utils::QZError& result,
                             bson::BSONObj error);
    void sendOrderCancel(const char* accountID, const char* orderSysID, const char* exchangeID,
                         const char* instrumentID, int nRequestId, const char* accountKey,
                         bool strategy);
    void answerOrderCancel(const utils::QZError& result, bson::BSONObj error, int nRequestId,
                           bool strategy);
    // onCancelOrder or onCancelStrategyOrder on the callback strand.
    void postOrderCancelAnswer(int nRequestId, const KvError& answer, bool strategy);
    // The request record of an order cancel; null when no account is found.
    boost::shared_ptr<qzservice::COrderInfo> makeCancelOrderRecord(const char* accountID,
                                                                   const char* orderSysID,
                                                                   const char* exchangeID,
                                                                   const char* instrumentID,
                                                                   const char* accountKey,
                                                                   bool withOrderTag);
    // The order system id as an account's exchange link expects it: futures counters of
    // platforms 20001 and 21001 want it right-aligned in 12 characters.
    static std::string padOrderSysId(const std::string& orderSysID, int platformId,
                                     int brokerType);
    // The CSV order-log text of an ordinary order (line break included).
    static std::string ordinaryOrderCsvText(const COrdinaryOrder& order);

    // The two send-time queues, made on first use; guarded by m_orderMapsMutex.
    struct FlowWindows;
    boost::shared_ptr<FlowWindows> m_pFlowWindows;
    std::recursive_mutex m_orderImmediateReqMutex;
    int m_nOrderImmediateReq = 0;
    // ------------------------------------------------------------ end of order entry and cancels
    // ------------------------------------------------------------ account queries
    // Securities (shareholder) accounts of stock accounts, asked for once per login of
    // each broker-type-2 account; the answer never reaches the host.
    void reqSecuAccount(const qzservice::CAccountInfoPtr& account, const std::string& accountKey);
    void onReqSecuAccount(const std::string& accountKey, const utils::QZError& error,
                          const std::vector<qzservice::IDataPtr>& records,
                          bson::BSONObj errorDocument);
    // The securities account recorded under an account key and its 64-bit key, else "".
    std::string getSecuAccount(const std::string& accountKey, long long key);
    // The securities account of an account key on a market when exactly one is recorded.
    std::string getSecuAccount(const std::string& accountKey, const std::string& market);
    // Completion of a converted detail: remarks from the order's command, and for stock
    // accounts the securities account from the recorded ones.
    void completeDetail(COrderDetail& detail);
    void completeDetail(CDealDetail& detail);
    void completeSecuAccount(CPositionDetail& detail);
    void completeSecuAccount(CPositionStatics& detail);
    // Guards the two securities-account maps (recursive: callers may hold it already).
    std::recursive_mutex m_mutexData;
    std::map<std::string, std::map<long long, std::string>> m_mapSecuAccountByKey;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> m_mapSecuAccountByMarket;

    // Generic account-data query: every record of one type of one account.
    void reqData(const char* accountID, int nRequestId, int typeId, const char* accountKey);
    virtual void reqStksubjects(const char* accountID, int nRequestId, const char* accountKey);
    void onReqDatas(const std::string& accountID, int nRequestId, int typeId,
                    const std::string& accountKey, const utils::QZError& rpcError,
                    const std::vector<qzservice::IDataPtr>& records, bson::BSONObj errorDoc);
    // Order and deal details: callbacks, or, with both promises set, the promises alone.
    typedef boost::shared_ptr<boost::promise<std::vector<COrderDetail>>> OrderDetailsPromisePtr;
    typedef boost::shared_ptr<boost::promise<std::vector<CDealDetail>>> DealDetailsPromisePtr;
    void onReqOrderDetail(const std::string& accountID, int nRequestId,
                          const std::string& accountKey, const utils::QZError& rpcError,
                          const std::vector<qzservice::IDataPtr>& records,
                          bson::BSONObj errorDocument, const KvErrorPromisePtr& errorPromise,
                          const OrderDetailsPromisePtr& detailsPromise);
    void onReqDealDetail(const std::string& accountID, int nRequestId,
                         const std::string& accountKey, const utils::QZError& rpcError,
                         const std::vector<qzservice::IDataPtr>& records,
                         bson::BSONObj errorDocument, const KvErrorPromisePtr& errorPromise,
                         const DealDetailsPromisePtr& detailsPromise);
    // The account a query names: by key, else by the account id an account key maps to (the
    // last in key order); `key` becomes the key found. Null when none.
    qzservice::CAccountInfoPtr lookupQueryAccount(const std::string& accountID, std::string& key);
    // The login state a query needs (logged in, or market closed); false with `error` set.
    bool checkQueryLogin(const std::string& accountKey, KvError& error);
    // Host callbacks of answers go to the callback strand through here; before the first init
    // there is no strand, and the refusal is answered at once on the caller's thread.
    void postToCallbackStrand(const boost::function<void()>& task);
    void postToDispatchStrand(const boost::function<void()>& task);
    // Price queries.
    int getPlatFormId(const char* exchangeId, const char* instrumentId);
    void onReqPriceData(int nRequestId, const utils::QZError& error,
                        const qzservice::IDataPtr& data, bson::BSONObj errorDocument);
    void onReqPriceDataByMarket(int nRequestId, const utils::QZError& error,
                                const std::vector<qzservice::IDataPtr>& records,
                                bson::BSONObj errorDocument);
    // Character classification from the environment for server texts; the rest classic.
    static void adoptQueryLocale();
    // 0 for a figure the server left unset (DBL_MAX).
    static double zeroIfUnset(double value);
    // Copies `text` into a fixed field, cut and always NUL-ended.
    template <size_t N>
    static void copyQueryText(char (&field)[N], const std::string& text) {
        const size_t n = text.copy(field, N - 1);
        field[n] = '\0';
    }
    // Request id of the blocking detail queries (never reaches the host's callbacks).
    static constexpr int SYNC_QUERY_REQUEST_ID = -900000000;
    // ------------------------------------------------------------ end of account queries
    // ------------------------------------------------------------ quotes, products, history
    // Registry of subscribed quote codes (exchange id + instrument id): absent = not
    // subscribed, false = a request is outstanding, true = confirmed by the server.
    bool getSubScribCode(const std::string& code);
    bool getSubScribCodeStatus(const std::string& code);
    void setSubScribCode(const std::string& code, bool confirmed);
    void removeSubScribCode(const std::string& code);
    // Forgets every code; the connection handler calls it when a connection fails or is lost.
    void clearSubScribCode();
    void onSubscribQuote(int nRequestId, CSubscribData data, const utils::QZError& error,
                         std::string subResults, bson::BSONObj errorDocument);
    void onUnSubscribQuote(int nRequestId, CSubscribData data, const utils::QZError& error,
                           std::string subResults, bson::BSONObj errorDocument);
    // One element of a (batch) request: reserve the code and send, or answer the refusal.
    void subscribeOne(int nRequestId, const CSubscribData& data);
    void unSubscribeOne(int nRequestId, const CSubscribData& data);
    static const char* const SUBSCRIBE_REFUSED_TEXT;
    static const char* const UNSUBSCRIBE_REFUSED_TEXT;
    // Runs `task` on the dispatch strand (an answer handler's road), or at once before init.
    void postToDispatch(const boost::function<void()>& task);

    // History queries over a date range (orders, deals, position statistics, funds).
    typedef boost::shared_ptr<qzservice::CItsmQueryDataReq> ItsmQueryReqPtr;
    typedef boost::shared_ptr<std::vector<qzservice::IDataPtr>> CollectedRecordsPtr;
    typedef boost::shared_ptr<boost::promise<std::pair<KvError, std::vector<COrderDetail>>>>
        HistoryOrderPromisePtr;
    typedef boost::shared_ptr<boost::promise<std::pair<KvError, std::vector<CDealDetail>>>>
        HistoryDealPromisePtr;
    static constexpr int HISTORY_PAGE_SIZE = 10000;
    static constexpr int HISTORY_SYNC_COUNT = 50000;
    static constexpr int HISTORY_SYNC_REQUEST_ID = -900000000;
    void onReqHistoryOrderDetail(const accountArguments& arguments, const ItsmQueryReqPtr& request,
                                 const CollectedRecordsPtr& collected, const utils::QZError& error,
                                 const std::vector<qzservice::IDataPtr>& page,
                                 bson::BSONObj errorDocument,
                                 const HistoryOrderPromisePtr& promise);
    void onReqHistoryDealDetail(const accountArguments& arguments, const ItsmQueryReqPtr& request,
                                const CollectedRecordsPtr& collected, const utils::QZError& error,
                                const std::vector<qzservice::IDataPtr>& page,
                                bson::BSONObj errorDocument, const HistoryDealPromisePtr& promise);
    void onReqHistoryPositionStatics(std::string accountID, std::string accountKey, int nRequestId,
                                     const ItsmQueryReqPtr& request,
                                     const CollectedRecordsPtr& collected,
                                     const utils::QZError& error,
                                     const std::vector<qzservice::IDataPtr>& page,
                                     bson::BSONObj errorDocument);
    // Account lookup and login check: lookupQueryAccount and checkQueryLogin (account
    // queries).
    // Remark of a record of the current trade day whose remark is "" or "-".
    void fillHistoryRemark(char* remark, std::size_t capacity, const char* recordDate,
                           int orderID, const std::string& tradeDay);
    // Securities account of a stock-account record (broker type 2).
    void fillHistorySecuAccount(int brokerType, char* secuAccount, std::size_t capacity,
                                const char* accountKey, const char* exchangeID);

    // Product data: funds of each product's accounts summed, with its latest net values.
    void reqProductNetValue();
    void onQueryProductTypeNetValues(
        const utils::QZError& error,
        const std::map<int, std::vector<boost::shared_ptr<qzservice::CProductNetValue>>>& values,
        bson::BSONObj errorDocument);
    double getTotalNetValue(int nProductID);
    void onReqProductDatas(std::string accountID, std::string accountKey, int nRequestId,
                           int typeId, const utils::QZError& error,
                           const std::vector<qzservice::IDataPtr>& records,
                           bson::BSONObj errorDocument);
    // The product record from the collected account details (account-map mutex held).
    CProductData buildProductData(
        int productID, const std::vector<boost::shared_ptr<qzservice::CAccountDetail>>& details,
        bool blocking);

    boost::shared_mutex m_subScribCodeMutex;
    std::map<std::string, bool> m_mapSubScribCode;
    // Under m_accountMapMutex.
    std::map<int, boost::shared_ptr<qzservice::CProductNetValue>> m_mapProductNetValue;
    std::map<int, std::set<int>> m_requestId2ProductIDs;
    std::map<std::pair<int, int>, std::vector<boost::shared_ptr<qzservice::CAccountDetail>>>
        m_productID2AccountDetails;
    std::map<std::pair<int, int>, std::vector<std::string>> m_productIDandRequestId2AccountKey;
    // Accounts that answered, per (product, request): an answer without exactly one
    // account-detail record still counts once, so a product is always answered.
    std::map<std::pair<int, int>, int> m_productIDandRequestId2Answered;
    // Accounts asked (or found logged out) per (product, request), fixed when the request is
    // made: a login running meanwhile may change the product's account list, and counting
    // against that list left the product waiting for an account that was never asked.
    std::map<std::pair<int, int>, std::size_t> m_productIDandRequestId2Expected;
    // Accounts without product still to answer, per request: the request's last answer is
    // the one after which neither products nor such accounts are outstanding.
    std::map<int, int> m_requestId2LooseAccounts;
    // ------------------------------------------------------------ end of quotes, products, history
    // ------------------------------------------------------------ timers, statistics, tags
    // Named and custom timers: ticks run on the timer strand and call the host there.
    static const char* const CUSTOM_TIMER_NAME;        // "kvi_api_custom_timer"
    static const char* const CANCEL_ORDER_TIMER_NAME;  // "kvi_api_cancel_order"
    bool onCustomTimer(const std::string& name, const boost::system::error_code& error);
    bool onNamedTimer(const std::string& name, const boost::system::error_code& error);
    // A timer handler that does nothing once destroy has begun.
    NamedTimerHandler guardTimerHandler(
        bool (KvTraderApiImplement::*tick)(const std::string&, const boost::system::error_code&));

    // System information registered by the host; the application id and authentication
    // code it sends when the host gives none are settings of "traderApi.ini".
    static const char* const SYSINFO_SECTION;        // "app"
    static const char* const SYSINFO_APP_ID_KEY;     // "clientAppId"
    static const char* const SYSINFO_AUTH_CODE_KEY;  // "clientAuthCode"
    void readSysInfoSettings(utils::Configuration& configuration);
    std::string clientAppIdSetting();
    std::string clientAuthCodeSetting();
    void onRegisterUserSystemInfo(const bool& ok, bson::BSONObj reply, const std::string& key,
                                  int nRequestId);

    // Order statistics and cancel tracking.
    // (CANCEL_TRACKING_REQUEST_ID marks the tracking queries.)
    static constexpr int STAT_RELOAD_REQUEST_ID = -987654321;
    void handleOrderStat(CDealDetail* deal, int mode);
    void handleCancelOrder(COrderDetail* detail);
    // A tracking answer without any order detail: the cancel is confirmed.
    void confirmCancelWithoutDetail(int orderID);
    // The login replay of one command: keeps running commands for the statistics reload
    // and tracks cancelled ones (called with the order tables locked).
    void statOnReplayedCommand(const boost::shared_ptr<qzservice::COrderCommand>& command);
    // After the login's user information: the statistics reload and the cancel timer.
    void statAfterUserInfo();
    void reqRunningOrderDealDetail();
    void reqCancelOrderDetail();
    // Asks for the records of `typeId` of each order's command; the answers go to
    // onStatDatasByCmdId under `requestId` and never reach the host.
    void queryByCommandId(const std::vector<COrderInfo>& orders, int typeId, int requestId);
    bool onCancelOrderTimer(const std::string& name, const boost::system::error_code& error);
    // Answers of the two internal per-order queries (never delivered to the host as answers).
    void onStatDatasByCmdId(int nRequestId, int typeId, int nOrderID, const utils::QZError& error,
                            const std::vector<qzservice::IDataPtr>& records,
                            bson::BSONObj errorDocument);
    // Runs `task` on the pushdata strand: at once when already there, queued otherwise.
    void dispatchToPushData(const boost::function<void()>& task);
    void onPushDeliveryStatus(const qzservice::CAccountInfoPtr& account, bool status,
                              std::string message);

    OrderStatistics m_orderStatistics{
        [this](const COrderStat& stat) { reportOrderStat(stat); }};
    CancelTracking m_cancelTracking{
        [this](const COrderInfo& order) { reportCancelTracking(order); },
        [this](const std::string& accountID, int brokerType) {
            return isAccountKnown(accountID, brokerType);
        }};
    void reportOrderStat(const COrderStat& stat);
    void reportCancelTracking(const COrderInfo& order);
    bool isAccountKnown(const std::string& accountID, int brokerType);
    std::mutex m_sysInfoMutex;
    bool m_bSysInfoSettingsRead = false;
    std::string m_strSysInfoAppId;
    std::string m_strSysInfoAuthCode;

    // Direct orders of futures and futures-option accounts: the counter's entrust number
    // comes only with the later order-detail push, matched by account key and order
    // reference; the entry waits here until then (no time-out).
    struct ftOrderData {
        int m_nRequestId = 0;
        std::string m_strRemark;
        std::string m_strOrderRef;
    };
    // Records a pending direct order; an entry already held under that reference stays as it
    // is. Returns whether the entry was added.
    bool addDirectOrder(const std::string& accountKey, const std::string& orderRef, int nRequestId,
                        const std::string& remark);
    // The pushed order of a futures account carries its exchange order id: answers the pending
    // direct order of that reference (on the callback strand) and forgets it. Returns whether
    // one was pending.
    bool completeDirectOrder(KvTraderApiCallback* callback, const std::string& accountKey,
                             const std::string& orderRef, const std::string& orderSysID);
    std::recursive_mutex m_directOrderMutex;
    std::map<std::string, std::map<std::string, ftOrderData>> m_mapDirectOrders;
    // tags
    // Makes the process-wide portfolio-tag manager unless one is installed already; the
    // first one installed stays for the life of the process.
    static void initPortfolioTagManager();
    // ------------------------------------------------------------ end of timers, statistics, tags

  protected:
    static std::string text(const char* value) { return value != nullptr ? value : ""; }
    // Runs `task` on `strand` while this object lives (not after destroy began).
    void postTo(const StrandPtr& strand, const boost::function<void()>& task);
    // Waits (bounded) until every task posted to `strand` before this call has run.
    static void drain(const StrandPtr& strand);
    // Destroys the RPC client's connection and waits (bounded) until its last pending
    // network step has run, so that no thread works for this object afterwards.
    void closeConnection();
    static bool engineStopped();

  public:
    // ------------------------------------------------------------ members
    std::string m_strAddress;
    std::atomic<KvTraderApiCallback*> m_pCallback{nullptr};
    std::atomic<bool> m_bInited{false};
    bool m_bRegistered = false;
    std::string m_strUserName;
    // Every name getUserName() has handed out, kept for the object's life: the host reads
    // the returned text after the lock is gone, while a login may set another name.
    std::set<std::string> m_userNamesHandedOut;
    std::string m_strSessionTag;
    std::string m_strTradeDay;
    std::string m_strMacAddr;
    StrandPtr m_pDispatchStrand;
    StrandPtr m_pCallbackStrand;
    StrandPtr m_pPushDataStrand;
    StrandPtr m_pPushQuoteDataStrand;
    boost::shared_ptr<NamedTimerCollection> m_pTimerCollection;
    std::list<boost::signals2::connection> m_listConnections;
    bool m_bFilterCommand = false;
    bool m_bRelay = false;
    int m_nCmdFrzCheckOption = 2;
    bool m_bPushCusData = false;
    bool m_bReturnAccountKey = false;
    bool m_bRoute = false;
    bool m_bBatchCallback = false;
    bool m_bPushRCMsg = false;
    // Armed by a login on the host's thread, consumed by the reply on the dispatch strand.
    std::atomic<bool> m_bCanReLogin{true};
    bool m_bUseFlowControl = false;
    int m_nMaxOrderNum = 100000;
    // Microseconds; 64 bits, so that any window in milliseconds a file or the server gives
    // is held without overflow.
    long long m_nFlowWindowMicroSec = 30000000;
    bool m_bCalcUpDownRateBySettlePrice = false;
    // Local clock minus the server's, in seconds, from the last login reply.
    int m_nDiffTime = 0;
    std::atomic<bool> m_bOrderStat{false};

    // Account, work-flow and rights state built by the login.
    std::map<std::string, qzservice::CAccountInfoPtr> m_mapAccountInfo;
    std::map<std::string, qzservice::CProductWorkFlowPtr> m_mapWorkFlow;
    std::map<std::string, std::string> m_mapAccountAlias;
    std::map<std::string, int> m_mapAccountProductId;
    std::map<int, std::vector<std::string>> m_mapProductAccountKeys;
    std::set<int> m_setProductIds;
    std::map<int, qzservice::CProductPtr> m_mapProduct;
    std::map<std::string, bool> m_mapModuleAuth;
    std::map<int, qzservice::CPortfolioInfoPtr> m_mapPortfolio;
    std::map<int, std::set<int>> m_mapProductPortfolioIds;
    bool m_bLoginSyncStatus = false;
    std::map<std::string, int> m_mapAccountLoginStatus;
    std::map<int, int> m_mapOrderReqId;
    // Order commands by command id, as the login replay and the order answers know them.
    std::map<int, boost::shared_ptr<qzservice::COrderCommand>> m_mapOrderCommand;
    std::map<int, std::pair<int, int>> m_mapOrderStatus;  // (status, trader type)
    std::map<int, int> m_mapLiveOrderIds;
    std::map<int, std::string> m_mapOrderAccountId;
    std::map<int, std::string> m_mapCmdLog;
    std::map<int, std::string> m_mapCmdLog1;
    // Latest order-command push of an id that is not live yet (held until its answer).
    std::map<int, COrderInfo> m_mapEarlyOrderPush;
    // Commands made through this object whose answer gave no id, not yet seen pushed
    // (oldest first, at most kMaxUnansweredCommands).
    std::list<qzservice::COrderCommandPtr> m_listUnansweredCommands;
    static constexpr size_t kMaxUnansweredCommands = 1000;
    // Order tag of each pushed order by its exchange order id.
    boost::shared_mutex m_sysIDOrderTagMutex;
    std::map<std::string, qzservice::CKvOrderTagPtr> m_mapSysIDOrderTag;

    std::recursive_mutex m_portfolioMutex;
    boost::shared_mutex m_loginSyncMutex;
    std::mutex m_loginStatusMutex;
    std::recursive_mutex m_orderMapsMutex;
    // Guards m_strUserName, m_strSessionTag and m_strTradeDay against readers on other
    // threads (the request builder runs on any thread).
    mutable std::recursive_mutex m_accountMapMutex;

  private:
    void doUserLogin(bool reLogin, const char* userName, const char* password, int nRequestId,
                     const char* machineInfo, const char* appId, const char* authCode);
    KvError doUserLoginSync(bool reLogin, const char* userName, const char* password,
                            const char* machineInfo, const char* appId, const char* authCode);
    // Sends the envelope; false with `error` set when it cannot go out.
    bool sendLogin(bool reLogin, const UserLoginArguments& arguments,
                   const std::string& machineInfo, const std::string& appId,
                   const std::string& authCode, const KvErrorPromisePtr& promise, KvError& error);
    // onUserLogin to the host: on the callback strand, or on this thread before init.
    void answerLogin(const UserLoginArguments& arguments, const KvError& error);
    // The one end of a login chain: the promise, or onUserLogin.
    void endLoginChain(const UserLoginArguments& arguments, const KvError& error,
                       const KvErrorPromisePtr& promise);
    // Replays one existing order command (order maps locked by the caller); false when
    // the chain must end silently (no callback to replay to).
    bool replayCommand(const boost::shared_ptr<qzservice::COrderCommand>& command, bool toHost);
    void requestPortfolios(const UserLoginArguments& arguments, std::list<int> remaining,
                           const KvErrorPromisePtr& promise);

    Settings m_settings;
    double m_dDestroyGraceSeconds = 5.0;
    // Shared with every task this object posts: false once destroy has begun.
    boost::shared_ptr<std::atomic<bool>> m_pAlive;
    std::mutex m_lifeMutex;
};

}  // namespace kvi
