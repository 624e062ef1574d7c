// The trading API as a host program sees it: the API object (kvi::KvTraderApi), the callback
// interface through which the host hears every answer, push and timer tick
// (kvi::KvTraderApiCallback), and the two C entry points. Only the standard library and the
// other public headers are needed to compile against it.
//
// The order of the virtual operations in both classes is part of the binary interface: a host
// built against one release must find every operation in the same slot of the next one.
// New operations are added at the end; slots that fall out of use stay, as reserved
// operations.
#pragma once

#include <cstdint>
#include <vector>

#include "kvi/KvEnums.h"
#include "kvi/KvError.h"
#include "kvi/KvStructs.h"

namespace kvi {

// Login status of an account as the server pushes it (0 logged in, 6 market closed, -1 to 9);
// carried as its 32-bit code.
enum EBrokerLoginStatus : int32_t;

// Every operation has an empty body: a host overrides what it needs. The library stores the
// object as a plain pointer and never creates, copies or deletes one; it must outlive the
// API object's destroy().
//
// Arguments are valid only during the call; a host that keeps data copies it. Texts are UTF-8
// and never null (an empty text is ""), except the account key of
// onReqCInstrumentDetailWithAccKey for the answers of reqPriceDataByMarket, which is null.
// A record pointer is null when the answer carries none; a list pointer is never null. The
// request id is the one the host passed to the request. isLast marks the final call of one
// answer. The error comes last: errorID() 0 is success.
//
// Answers and local errors arrive on the API object's callback strand, so they never overlap
// one another. Elsewhere: pushes, onRtnOrder of the order replay and onRtnOrderStat (push
// strands), the timer ticks (the timer strand), onReqPortfolioStat (the thread of its answer)
// and the record callbacks of reqOrderDetail_sync, reqDealDetail_sync, reqPositionDetail_sync
// and reqPositionStatics_sync (the host's own thread). These may run at the same time as
// answers: a host that shares state between them protects it itself.
class KvTraderApiCallback {
  public:
    virtual ~KvTraderApiCallback() {}

    // Connection and login.
    virtual void onConnected(bool /*connected*/, const char* /*errorMsg*/) {}
    virtual void onUserLogin(const char* /*userName*/, const char* /*password*/, int /*nRequestId*/,
                             const KvError& /*error*/) {}
    // Reserved: never called; keeps the later operations in their places.
    virtual void onReserved1() {}

    // Answers to commands.
    virtual void onOrder(int /*nRequestId*/, int /*nOrderID*/, const char* /*remark*/,
                         const KvError& /*error*/) {}
    virtual void onDirectOrder(int /*nRequestId*/, const char* /*orderSysID*/,
                               const char* /*remark*/, const KvError& /*error*/) {}
    virtual void onCancel(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onCancelWithRemark(int /*nRequestId*/, const char* /*remark*/,
                                    const KvError& /*error*/) {}
    virtual void onCancelOrder(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onCheckStrategy(int /*nRequestId*/, int /*nOrderID*/, const char* /*remark*/,
                                 const KvError& /*error*/) {}
    virtual void onStrategyOrder(int /*nRequestId*/, int /*nOrderID*/, const char* /*orderSysID*/,
                                 const char* /*remark*/, const KvError& /*error*/) {}
    virtual void onCancelStrategy(int /*nRequestId*/, const char* /*remark*/,
                                  const KvError& /*error*/) {}
    virtual void onCancelStrategyOrder(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onCheck(int /*nRequestId*/, const CCheckData* /*pCheckData*/,
                         const KvError& /*error*/) {}

    // Query answers. Single-record forms are called once per record, the last flagged; with no
    // record (or on an error) once with a null record and isLast true. Batch forms (onBatchReq...)
    // get the whole list in one call. Each WithAccKey twin is called right after its plain form.
    virtual void onReqAccountDetail(const char* /*accountID*/, int /*nRequestId*/,
                                    const CAccountDetail* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}
    virtual void onBatchReqAccountDetail(const char* /*accountID*/, int /*nRequestId*/,
                                         std::vector<CAccountDetail>* /*pRecords*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqAccountDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                              const char* /*accountKey*/,
                                              const CAccountDetail* /*pRecord*/, bool /*isLast*/,
                                              const KvError& /*error*/) {}
    virtual void onBatchReqAccountDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                   const char* /*accountKey*/,
                                                   std::vector<CAccountDetail>* /*pRecords*/,
                                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCreditAccountDetail(const char* /*accountID*/, int /*nRequestId*/,
                                          const CCreditAccountDetail* /*pRecord*/, bool /*isLast*/,
                                          const KvError& /*error*/) {}
    virtual void onBatchReqCreditAccountDetail(const char* /*accountID*/, int /*nRequestId*/,
                                               std::vector<CCreditAccountDetail>* /*pRecords*/,
                                               bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCreditAccountDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                    const char* /*accountKey*/,
                                                    const CCreditAccountDetail* /*pRecord*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqCreditAccountDetailWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<CCreditAccountDetail>* /*pRecords*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onReqOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                  const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                  const KvError& /*error*/) {}
    virtual void onBatchReqOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                       std::vector<COrderDetail>* /*pRecords*/, bool /*isLast*/,
                                       const KvError& /*error*/) {}
    virtual void onReqOrderDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                            const char* /*accountKey*/,
                                            const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                            const KvError& /*error*/) {}
    virtual void onBatchReqOrderDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                 const char* /*accountKey*/,
                                                 std::vector<COrderDetail>* /*pRecords*/,
                                                 bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqDealDetail(const char* /*accountID*/, int /*nRequestId*/,
                                 const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                 const KvError& /*error*/) {}
    virtual void onBatchReqDealDetail(const char* /*accountID*/, int /*nRequestId*/,
                                      std::vector<CDealDetail>* /*pRecords*/, bool /*isLast*/,
                                      const KvError& /*error*/) {}
    virtual void onReqDealDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                           const char* /*accountKey*/,
                                           const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                           const KvError& /*error*/) {}
    virtual void onBatchReqDealDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                const char* /*accountKey*/,
                                                std::vector<CDealDetail>* /*pRecords*/,
                                                bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPositionDetail(const char* /*accountID*/, int /*nRequestId*/,
                                     const CPositionDetail* /*pRecord*/, bool /*isLast*/,
                                     const KvError& /*error*/) {}
    virtual void onBatchReqPositionDetail(const char* /*accountID*/, int /*nRequestId*/,
                                          std::vector<CPositionDetail>* /*pRecords*/,
                                          bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPositionDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                               const char* /*accountKey*/,
                                               const CPositionDetail* /*pRecord*/, bool /*isLast*/,
                                               const KvError& /*error*/) {}
    virtual void onBatchReqPositionDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                    const char* /*accountKey*/,
                                                    std::vector<CPositionDetail>* /*pRecords*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                      const CPositionStatics* /*pRecord*/, bool /*isLast*/,
                                      const KvError& /*error*/) {}
    virtual void onBatchReqPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                           std::vector<CPositionStatics>* /*pRecords*/,
                                           bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPositionStaticsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                const char* /*accountKey*/,
                                                const CPositionStatics* /*pRecord*/,
                                                bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqPositionStaticsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                     const char* /*accountKey*/,
                                                     std::vector<CPositionStatics>* /*pRecords*/,
                                                     bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqFuturePositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                            const char* /*accountKey*/,
                                            std::vector<CFuturePositionStatics>* /*pRecords*/,
                                            bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqInitialPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*accountKey*/,
                                             std::vector<CPositionStatics>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqStkcompacts(const char* /*accountID*/, int /*nRequestId*/,
                                  const CStkCompacts* /*pRecord*/, bool /*isLast*/,
                                  const KvError& /*error*/) {}
    virtual void onBatchReqStkcompacts(const char* /*accountID*/, int /*nRequestId*/,
                                       std::vector<CStkCompacts>* /*pRecords*/, bool /*isLast*/,
                                       const KvError& /*error*/) {}
    virtual void onReqStkcompactsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                            const char* /*accountKey*/,
                                            const CStkCompacts* /*pRecord*/, bool /*isLast*/,
                                            const KvError& /*error*/) {}
    virtual void onBatchReqStkcompactsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                 const char* /*accountKey*/,
                                                 std::vector<CStkCompacts>* /*pRecords*/,
                                                 bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCoveredStockPosition(const char* /*accountID*/, int /*nRequestId*/,
                                           const CCoveredStockPosition* /*pRecord*/,
                                           bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqCoveredStockPosition(const char* /*accountID*/, int /*nRequestId*/,
                                                std::vector<CCoveredStockPosition>* /*pRecords*/,
                                                bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCoveredStockPositionWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                     const char* /*accountKey*/,
                                                     const CCoveredStockPosition* /*pRecord*/,
                                                     bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqCoveredStockPositionWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<CCoveredStockPosition>* /*pRecords*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onReqProductData(int /*nRequestId*/, const CProductData* /*pRecord*/,
                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqProductData(int /*nRequestId*/, std::vector<CProductData>* /*pRecords*/,
                                       bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCInstrumentDetail(const char* /*accountID*/, int /*nRequestId*/,
                                        const CInstrumentDetail* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqCInstrumentDetail(const char* /*accountID*/, int /*nRequestId*/,
                                             std::vector<CInstrumentDetail>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCInstrumentDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  const CInstrumentDetail* /*pRecord*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqCInstrumentDetailWithAccKey(const char* /*accountID*/,
                                                       int /*nRequestId*/,
                                                       const char* /*accountKey*/,
                                                       std::vector<CInstrumentDetail>* /*pRecords*/,
                                                       bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPriceData(int /*nRequestId*/, const CPriceData* /*pRecord*/,
                                const KvError& /*error*/) {}
    virtual void onReqStkOptCombPositionDetail(const char* /*accountID*/, int /*nRequestId*/,
                                               const CStockOptionCombPositionDetail* /*pRecord*/,
                                               bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqStkOptCombPositionDetail(
        const char* /*accountID*/, int /*nRequestId*/,
        std::vector<CStockOptionCombPositionDetail>* /*pRecords*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onReqStkOptCombPositionDetailWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        const CStockOptionCombPositionDetail* /*pRecord*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onBatchReqStkOptCombPositionDetailWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<CStockOptionCombPositionDetail>* /*pRecords*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onSubscribQuote(int /*nRequestId*/, const CSubscribData* /*pSubscription*/,
                                 const KvError& /*error*/) {}
    virtual void onUnSubscribQuote(int /*nRequestId*/, const CSubscribData* /*pSubscription*/,
                                   const KvError& /*error*/) {}
    virtual void onUnSubscribeMetes(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onReqReferenceRate(const char* /*accountID*/, int /*nRequestId*/,
                                    const CReferenceRate* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}
    virtual void onBatchReqReferenceRate(const char* /*accountID*/, int /*nRequestId*/,
                                         std::vector<CReferenceRate>* /*pRecords*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqReferenceRateWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                              const char* /*accountKey*/,
                                              const CReferenceRate* /*pRecord*/, bool /*isLast*/,
                                              const KvError& /*error*/) {}
    virtual void onBatchReqReferenceRateWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                   const char* /*accountKey*/,
                                                   std::vector<CReferenceRate>* /*pRecords*/,
                                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqWPReferenceRate(const char* /*accountID*/, int /*nRequestId*/,
                                      const char* /*accountKey*/,
                                      std::vector<CWPReferenceRate>* /*pRecords*/,
                                      const KvError& /*error*/) {}
    virtual void onReqCreditDetail(const char* /*accountID*/, int /*nRequestId*/,
                                   const CCreditDetail* /*pRecord*/, bool /*isLast*/,
                                   const KvError& /*error*/) {}
    virtual void onBatchReqCreditDetail(const char* /*accountID*/, int /*nRequestId*/,
                                        std::vector<CCreditDetail>* /*pRecords*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onReqCreditDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*accountKey*/,
                                             const CCreditDetail* /*pRecord*/, bool /*isLast*/,
                                             const KvError& /*error*/) {}
    virtual void onBatchReqCreditDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  std::vector<CCreditDetail>* /*pRecords*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}

    // Pushes.
    virtual void onRtnLoginStatus(const char* /*accountID*/, EBrokerLoginStatus /*status*/,
                                  int /*brokerType*/, const char* /*errorMsg*/) {}
    virtual void onRtnLoginStatusWithActKey(const char* /*accountID*/,
                                            EBrokerLoginStatus /*status*/, int /*brokerType*/,
                                            const char* /*accountKey*/, const char* /*errorMsg*/) {}
    virtual void onRtnLoginStatusCustom(const char* /*accountID*/, EBrokerLoginStatus /*status*/,
                                        int /*brokerType*/, const char* /*accountKey*/,
                                        const char* /*userName*/, const char* /*errorMsg*/) {}
    virtual void onRtnOrder(const COrderInfo* /*pOrderCommand*/) {}
    virtual void onRtnOrderStat(const COrderStat* /*pOrderStat*/) {}
    virtual void onRtnOrderDetail(const COrderDetail* /*pOrder*/) {}
    virtual void onRtnDealDetail(const CDealDetail* /*pDeal*/) {}
    virtual void onRtnOrderError(const COrderError* /*pOrderError*/) {}
    virtual void onRtnCancelError(const CCancelError* /*pCancelError*/) {}
    virtual void onRtnAccountDetail(const char* /*accountID*/, const CAccountDetail* /*pAccount*/) {
    }
    // Reserved: never called; keeps the later operations in their places.
    virtual void onReserved2() {}
    virtual void onRtnNetValue(const CNetValue* /*pNetValue*/) {}
    virtual void onRtnPriceData(const CPriceData& /*priceData*/) {}

    // Timers.
    virtual void onCustomTimer() {}
    virtual void onNamedTimer(const char* /*timerName*/) {}

    // Task operations, algorithm command changes and further query answers.
    virtual void onOperateTask(const char* /*accountID*/, int /*nRequestId*/,
                               const char* /*accountKey*/, const KvError& /*error*/) {}
    virtual void onModifyAlgoCommands(int /*nRequestId*/, int /*nOrderID*/, const char* /*remark*/,
                                      const KvError& /*error*/) {}
    virtual void onReqSubscribeInfo(const char* /*accountID*/, int /*nRequestId*/,
                                    const CSubscribeInfo* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}
    virtual void onReqEnquirySubscribeInfo(const char* /*accountID*/, int /*nRequestId*/,
                                           const char* /*accountKey*/,
                                           std::vector<CEnquirySubscribeInfo>* /*pRecords*/,
                                           const KvError& /*error*/) {}
    virtual void onBatchReqSubscribeInfo(const char* /*accountID*/, int /*nRequestId*/,
                                         std::vector<CSubscribeInfo>* /*pRecords*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqSubscribeInfoWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                              const char* /*accountKey*/,
                                              const CSubscribeInfo* /*pRecord*/, bool /*isLast*/,
                                              const KvError& /*error*/) {}
    virtual void onBatchReqSubscribeInfoWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                   const char* /*accountKey*/,
                                                   std::vector<CSubscribeInfo>* /*pRecords*/,
                                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqStkUnCloseCompact(const char* /*accountID*/, int /*nRequestId*/,
                                        const CStkUnClosedCompacts* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqStkUnCloseCompact(const char* /*accountID*/, int /*nRequestId*/,
                                             std::vector<CStkUnClosedCompacts>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqStkUnCloseCompactWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  const CStkUnClosedCompacts* /*pRecord*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqStkUnCloseCompactWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<CStkUnClosedCompacts>* /*pRecords*/, bool /*isLast*/,
        const KvError& /*error*/) {}
    virtual void onReqStkClosedCompact(const char* /*accountID*/, int /*nRequestId*/,
                                       const CStkClosedCompacts* /*pRecord*/, bool /*isLast*/,
                                       const KvError& /*error*/) {}
    virtual void onBatchReqStkClosedCompact(const char* /*accountID*/, int /*nRequestId*/,
                                            std::vector<CStkClosedCompacts>* /*pRecords*/,
                                            bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqStkClosedCompactWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                 const char* /*accountKey*/,
                                                 const CStkClosedCompacts* /*pRecord*/,
                                                 bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqStkClosedCompactWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                      const char* /*accountKey*/,
                                                      std::vector<CStkClosedCompacts>* /*pRecords*/,
                                                      bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqAccountKey(int /*nRequestId*/, const CAccountKey* /*pRecord*/,
                                 bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqAccountKey(int /*nRequestId*/, std::vector<CAccountKey>* /*pRecords*/,
                                      bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqOrderDetailBySysID(const char* /*accountID*/, int /*nRequestId*/,
                                         const char* /*accountKey*/, const char* /*orderSysID*/,
                                         const char* /*exchangeID*/,
                                         const COrderDetail* /*pRecord*/,
                                         const KvError& /*error*/) {}
    virtual void onReqDealDetailBySysID(const char* /*accountID*/, int /*nRequestId*/,
                                        const char* /*orderSysID*/, const char* /*exchangeID*/,
                                        const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqDealDetailBySysID(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*orderSysID*/, const char* /*exchangeID*/,
                                             std::vector<CDealDetail>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqDealDetailBySysIDWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  const char* /*orderSysID*/,
                                                  const char* /*exchangeID*/,
                                                  const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                                  const KvError& /*error*/) {}
    virtual void onBatchReqDealDetailBySysIDWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        const char* /*orderSysID*/, const char* /*exchangeID*/,
        std::vector<CDealDetail>* /*pRecords*/, bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqDeliveryDetail(const char* /*accountID*/, int /*nRequestId*/,
                                     const CDeliveryDetail* /*pRecord*/, bool /*isLast*/,
                                     const KvError& /*error*/) {}
    virtual void onBatchReqDeliveryDetail(const char* /*accountID*/, int /*nRequestId*/,
                                          std::vector<CDeliveryDetail>* /*pRecords*/,
                                          bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqDeliveryDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                               const char* /*accountKey*/,
                                               const CDeliveryDetail* /*pRecord*/, bool /*isLast*/,
                                               const KvError& /*error*/) {}
    virtual void onBatchReqDeliveryDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                    const char* /*accountKey*/,
                                                    std::vector<CDeliveryDetail>* /*pRecords*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqSingleInstrumentInfo(int /*nRequestId*/, const CInstrumentInfo* /*pRecord*/,
                                           const KvError& /*error*/) {}
    virtual void onRtnExchangeStatus(const CExchangeStatus* /*pExchangeStatus*/) {}
    virtual void onRtnCreditDetail(const CCreditDetail* /*pCreditDetail*/) {}
    virtual void onReqOpVolume(const char* /*accountID*/, int /*nRequestId*/, const char* /*code*/,
                               int /*volume*/, bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqOpVolumeWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                         const char* /*accountKey*/, const char* /*code*/,
                                         int /*volume*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqCanOrderVolume(const char* /*accountID*/, int /*nRequestId*/,
                                     const char* /*accountKey*/, const char* /*market*/,
                                     const char* /*code*/, int /*volume*/,
                                     const KvError& /*error*/) {}
    virtual void onReqCreditSloCode(const char* /*accountID*/, int /*nRequestId*/,
                                    const CCreditSloCode* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}
    virtual void onBatchReqCreditSloCode(const char* /*accountID*/, int /*nRequestId*/,
                                         std::vector<CCreditSloCode>* /*pRecords*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqCreditSloCodeWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                              const char* /*accountKey*/,
                                              const CCreditSloCode* /*pRecord*/, bool /*isLast*/,
                                              const KvError& /*error*/) {}
    virtual void onBatchReqCreditSloCodeWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                   const char* /*accountKey*/,
                                                   std::vector<CCreditSloCode>* /*pRecords*/,
                                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCreditSubjects(const char* /*accountID*/, int /*nRequestId*/,
                                     const CCreditSubjects* /*pRecord*/, bool /*isLast*/,
                                     const KvError& /*error*/) {}
    virtual void onBatchReqCreditSubjects(const char* /*accountID*/, int /*nRequestId*/,
                                          std::vector<CCreditSubjects>* /*pRecords*/,
                                          bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCreditSubjectsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                               const char* /*accountKey*/,
                                               const CCreditSubjects* /*pRecord*/, bool /*isLast*/,
                                               const KvError& /*error*/) {}
    virtual void onBatchReqCreditSubjectsWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                    const char* /*accountKey*/,
                                                    std::vector<CCreditSubjects>* /*pRecords*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCreditAssure(const char* /*accountID*/, int /*nRequestId*/,
                                   const CCreditAssure* /*pRecord*/, bool /*isLast*/,
                                   const KvError& /*error*/) {}
    virtual void onBatchReqCreditAssure(const char* /*accountID*/, int /*nRequestId*/,
                                        std::vector<CCreditAssure>* /*pRecords*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onReqCreditAssureWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*accountKey*/,
                                             const CCreditAssure* /*pRecord*/, bool /*isLast*/,
                                             const KvError& /*error*/) {}
    virtual void onBatchReqCreditAssureWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  std::vector<CCreditAssure>* /*pRecords*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqTransferBank(const char* /*accountID*/, int /*nRequestId*/,
                                   const CQueryBankInfo* /*pRecord*/, bool /*isLast*/,
                                   const KvError& /*error*/) {}
    virtual void onBatchReqTransferBank(const char* /*accountID*/, int /*nRequestId*/,
                                        std::vector<CQueryBankInfo>* /*pRecords*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onReqTransferBankWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*accountKey*/,
                                             const CQueryBankInfo* /*pRecord*/, bool /*isLast*/,
                                             const KvError& /*error*/) {}
    virtual void onBatchReqTransferBankWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  std::vector<CQueryBankInfo>* /*pRecords*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqTransferSerial(const char* /*accountID*/, int /*nRequestId*/,
                                     const CTransferSerial* /*pRecord*/, bool /*isLast*/,
                                     const KvError& /*error*/) {}
    virtual void onBatchReqTransferSerial(const char* /*accountID*/, int /*nRequestId*/,
                                          std::vector<CTransferSerial>* /*pRecords*/,
                                          bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqTransferSerialWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                               const char* /*accountKey*/,
                                               const CTransferSerial* /*pRecord*/, bool /*isLast*/,
                                               const KvError& /*error*/) {}
    virtual void onBatchReqTransferSerialWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                    const char* /*accountKey*/,
                                                    std::vector<CTransferSerial>* /*pRecords*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqBankAmount(const char* /*accountID*/, int /*nRequestId*/,
                                 const CQueryBankAmount* /*pRecord*/, const KvError& /*error*/) {}
    virtual void onReqBankAmountWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                           const char* /*accountKey*/,
                                           const CQueryBankAmount* /*pRecord*/,
                                           const KvError& /*error*/) {}
    virtual void onTransfer(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onReqInstrumentInfoByMarket(int /*nRequestId*/, const CInstrumentInfo* /*pRecord*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqInstrumentInfoByMarket(int /*nRequestId*/,
                                                  std::vector<CInstrumentInfo>* /*pRecords*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqInstrumentInfoByMarketWithMkt(int /*nRequestId*/, const char* /*market*/,
                                                    const CInstrumentInfo* /*pRecord*/,
                                                    bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqInstrumentInfoByMarketWithMkt(int /*nRequestId*/, const char* /*market*/,
                                                         std::vector<CInstrumentInfo>* /*pRecords*/,
                                                         bool /*isLast*/,
                                                         const KvError& /*error*/) {}
    virtual void onReqCanCancelOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                           const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                           const KvError& /*error*/) {}
    virtual void onBatchReqCanCancelOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                                std::vector<COrderDetail>* /*pRecords*/,
                                                bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCanCancelOrderDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                     const char* /*accountKey*/,
                                                     const COrderDetail* /*pRecord*/,
                                                     bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqCanCancelOrderDetailWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<COrderDetail>* /*pRecords*/, bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCommandsInfo(int /*nRequestId*/, const COrderInfo* /*pRecord*/,
                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqCommandsInfoWithAccKey(int /*nRequestId*/,
                                             std::vector<COrderInfo>* /*pRecords*/, bool /*isLast*/,
                                             const KvError& /*error*/) {}
    virtual void onBatchReqCommandsInfo(int /*nRequestId*/, std::vector<COrderInfo>* /*pRecords*/,
                                        bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onFundTransfer(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onSecuTransfer(int /*nRequestId*/, const KvError& /*error*/) {}
    virtual void onReqComFund(const char* /*accountID*/, int /*nRequestId*/,
                              const CStockComFund* /*pRecord*/, bool /*isLast*/,
                              const KvError& /*error*/) {}
    virtual void onBatchReqComFund(const char* /*accountID*/, int /*nRequestId*/,
                                   std::vector<CStockComFund>* /*pRecords*/, bool /*isLast*/,
                                   const KvError& /*error*/) {}
    virtual void onReqComFundWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                        const char* /*accountKey*/,
                                        const CStockComFund* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqComFundWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                             const char* /*accountKey*/,
                                             std::vector<CStockComFund>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqComPosition(const char* /*accountID*/, int /*nRequestId*/,
                                  const CStockComPosition* /*pRecord*/, bool /*isLast*/,
                                  const KvError& /*error*/) {}
    virtual void onBatchReqComPosition(const char* /*accountID*/, int /*nRequestId*/,
                                       std::vector<CStockComPosition>* /*pRecords*/,
                                       bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqComPositionWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                            const char* /*accountKey*/,
                                            const CStockComPosition* /*pRecord*/, bool /*isLast*/,
                                            const KvError& /*error*/) {}
    virtual void onBatchReqComPositionWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                 const char* /*accountKey*/,
                                                 std::vector<CStockComPosition>* /*pRecords*/,
                                                 bool /*isLast*/, const KvError& /*error*/) {}

    // Task-error and risk-control pushes, trade day.
    virtual void onRtnAlgoError(int /*nOrderID*/, const char* /*remark*/,
                                const KvError& /*error*/) {}
    virtual void onRtnRCMsg(const char* /*accountID*/, const char* /*accountKey*/,
                            const char* /*message*/) {}
    virtual void onReqTradeDay(const char* /*tradeDay*/, int /*nRequestId*/,
                               const KvError& /*error*/) {}

    // History queries.
    virtual void onReqHistoryOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                         const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onBatchReqHistoryOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                              std::vector<COrderDetail>* /*pRecords*/,
                                              bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqHistoryOrderDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                   const char* /*accountKey*/,
                                                   const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                                   const KvError& /*error*/) {}
    virtual void onBatchReqHistoryOrderDetailWithAccKey(const char* /*accountID*/,
                                                        int /*nRequestId*/,
                                                        const char* /*accountKey*/,
                                                        std::vector<COrderDetail>* /*pRecords*/,
                                                        bool /*isLast*/, const KvError& /*error*/) {
    }
    virtual void onReqHistoryDealDetail(const char* /*accountID*/, int /*nRequestId*/,
                                        const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqHistoryDealDetail(const char* /*accountID*/, int /*nRequestId*/,
                                             std::vector<CDealDetail>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqHistoryDealDetailWithAccKey(const char* /*accountID*/, int /*nRequestId*/,
                                                  const char* /*accountKey*/,
                                                  const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                                  const KvError& /*error*/) {}
    virtual void onBatchReqHistoryDealDetailWithAccKey(const char* /*accountID*/,
                                                       int /*nRequestId*/,
                                                       const char* /*accountKey*/,
                                                       std::vector<CDealDetail>* /*pRecords*/,
                                                       bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqHistoryPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                             const CPositionStatics* /*pRecord*/, bool /*isLast*/,
                                             const KvError& /*error*/) {}
    virtual void onBatchReqHistoryPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                                  std::vector<CPositionStatics>* /*pRecords*/,
                                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqHistoryPositionStaticsWithAccKey(const char* /*accountID*/,
                                                       int /*nRequestId*/,
                                                       const char* /*accountKey*/,
                                                       const CPositionStatics* /*pRecord*/,
                                                       bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqHistoryPositionStaticsWithAccKey(
        const char* /*accountID*/, int /*nRequestId*/, const char* /*accountKey*/,
        std::vector<CPositionStatics>* /*pRecords*/, bool /*isLast*/, const KvError& /*error*/) {}

    // Futures rates.
    virtual void onReqFtAccCommissionRateDetail(const char* /*accountID*/, int /*nRequestId*/,
                                                const char* /*accountKey*/,
                                                const CCommissionRateDetail* /*pRecord*/,
                                                const KvError& /*error*/) {}
    virtual void onReqFtAccMarginRateDetail(const char* /*accountID*/, int /*nRequestId*/,
                                            const char* /*accountKey*/,
                                            const CMarginRateDetail* /*pRecord*/, bool /*isLast*/,
                                            const KvError& /*error*/) {}

    // Products and portfolios.
    virtual void onReqProductIds(int /*nRequestId*/, int /*nProductID*/, const char* /*accountKey*/,
                                 bool /*isLast*/) {}
    virtual void onCreatePortfolio(int /*nRequestId*/, int /*nPortfolioID*/, const char* /*remark*/,
                                   const KvError& /*error*/) {}
    virtual void onReqProductPortfolio(int /*nProductID*/, int /*nRequestId*/,
                                       const CPortfolioInfo* /*pRecord*/, bool /*isLast*/,
                                       const KvError& /*error*/) {}
    virtual void onBatchReqProductPortfolio(int /*nProductID*/, int /*nRequestId*/,
                                            std::vector<CPortfolioInfo>* /*pRecords*/,
                                            bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPortfolioOrder(int /*nPortfolioID*/, int /*nRequestId*/,
                                     const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                     const KvError& /*error*/) {}
    virtual void onBatchReqPortfolioOrder(int /*nPortfolioID*/, int /*nRequestId*/,
                                          std::vector<COrderDetail>* /*pRecords*/, bool /*isLast*/,
                                          const KvError& /*error*/) {}
    virtual void onReqPortfolioMultiOrder(int /*nPortfolioID*/, int /*nRequestId*/,
                                          const COrderDetail* /*pRecord*/, bool /*isLast*/,
                                          const KvError& /*error*/) {}
    virtual void onBatchReqPortfolioMultiOrder(int /*nPortfolioID*/, int /*nRequestId*/,
                                               std::vector<COrderDetail>* /*pRecords*/,
                                               bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPortfolioDeal(int /*nPortfolioID*/, int /*nRequestId*/,
                                    const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}
    virtual void onBatchReqPortfolioDeal(int /*nPortfolioID*/, int /*nRequestId*/,
                                         std::vector<CDealDetail>* /*pRecords*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onReqPortfolioMultiDeal(int /*nPortfolioID*/, int /*nRequestId*/,
                                         const CDealDetail* /*pRecord*/, bool /*isLast*/,
                                         const KvError& /*error*/) {}
    virtual void onBatchReqPortfolioMultiDeal(int /*nPortfolioID*/, int /*nRequestId*/,
                                              std::vector<CDealDetail>* /*pRecords*/,
                                              bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onReqPortfolioPosition(int /*nPortfolioID*/, int /*nRequestId*/,
                                        const CPositionStatics* /*pRecord*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onBatchReqPortfolioPosition(int /*nPortfolioID*/, int /*nRequestId*/,
                                             std::vector<CPositionStatics>* /*pRecords*/,
                                             bool /*isLast*/, const KvError& /*error*/) {}

    // Strategies, securities accounts, account status, pause and resume, portfolio statistics.
    virtual void onReqStrategyInfo(const char* /*accountID*/, int /*nRequestId*/,
                                   const char* /*accountKey*/, const CStrategyInfo* /*pRecord*/,
                                   bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqStrategyInfo(const char* /*accountID*/, int /*nRequestId*/,
                                        const char* /*accountKey*/,
                                        std::vector<CStrategyInfo>* /*pRecords*/, bool /*isLast*/,
                                        const KvError& /*error*/) {}
    virtual void onReqSecuAccount(const char* /*accountID*/, int /*nRequestId*/,
                                  const char* /*accountKey*/, const CSecuAccount* /*pRecord*/,
                                  bool /*isLast*/, const KvError& /*error*/) {}
    virtual void onBatchReqSecuAccount(const char* /*accountID*/, int /*nRequestId*/,
                                       const char* /*accountKey*/,
                                       std::vector<CSecuAccount>* /*pRecords*/, bool /*isLast*/,
                                       const KvError& /*error*/) {}
    virtual void onReqAccountStatus(int /*nRequestId*/, const char* /*accountKey*/,
                                    bool /*usable*/) {}
    virtual void onPause(int /*nRequestId*/, const char* /*remark*/, const KvError& /*error*/) {}
    virtual void onResume(int /*nRequestId*/, const char* /*remark*/, const KvError& /*error*/) {}
    virtual void onReqPortfolioStat(int /*nRequestId*/, int /*nPortfolioID*/,
                                    const CPortfolioStat* /*pRecord*/, bool /*isLast*/,
                                    const KvError& /*error*/) {}

    // Exchange status, securities lending, ETF, user configuration and fund flow.
    virtual void onReqExchangeStatus(const char* /*accountID*/, int /*nRequestId*/,
                                     const char* /*accountKey*/,
                                     std::vector<CExchangeStatus>* /*pRecords*/,
                                     const KvError& /*error*/) {}
    virtual void onReqSvrFsmpslqLendacct(int /*nRequestId*/,
                                         std::vector<CSvrFsmpslqLendacct>* /*pRecords*/,
                                         const KvError& /*error*/) {}
    virtual void onReqSvrFsmpslpRefbreport(int /*nRequestId*/,
                                           std::vector<CSvrFsmpslpRefbreportQryResp>* /*pRecords*/,
                                           const KvError& /*error*/) {}
    virtual void onReqAgentSvrFsmpslpHq(int /*nRequestId*/,
                                        std::vector<CtAgentSvrFsmpslpHqQryResp>* /*pRecords*/,
                                        const KvError& /*error*/) {}
    virtual void onReqSvrFsmpslpHq(const char* /*accountID*/, int /*nRequestId*/,
                                   std::vector<CSvrFsmpslpHqQryResp>* /*pRecords*/,
                                   const KvError& /*error*/) {}
    virtual void onReqSvrFsmpslpHqIssue(int /*nRequestId*/, const char* /*result*/,
                                        const KvError& /*error*/) {}
    virtual void onReqFsmpslpHqCancel(int /*nRequestId*/, const char* /*result*/,
                                      const KvError& /*error*/) {}
    virtual void onReqSvrFsmpslpHqComfirm(int /*nRequestId*/, const char* /*result*/,
                                          const KvError& /*error*/) {}
    virtual void onReqAppointOrder(const char* /*accountID*/, int /*nRequestId*/,
                                   const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqAppointCancel(const char* /*accountID*/, int /*nRequestId*/,
                                    const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqNegotiateOrder(const char* /*accountID*/, int /*nRequestId*/,
                                     const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqNegotiateQuoterDetail(const char* /*accountID*/, int /*nRequestId*/,
                                            std::vector<CNegotiateQuoterDetailResp>* /*pRecords*/,
                                            const KvError& /*error*/) {}
    virtual void onReqCashcompact(const char* /*accountID*/, int /*nRequestId*/,
                                  std::vector<CCashcompact>* /*pRecords*/,
                                  const KvError& /*error*/) {}
    virtual void onReqReturnApply(const char* /*accountID*/, int /*nRequestId*/,
                                  std::vector<CReturnApplyResp>* /*pRecords*/,
                                  const KvError& /*error*/) {}
    virtual void onReqStockSource(const char* /*accountID*/, int /*nRequestId*/,
                                  std::vector<CStockSource>* /*pRecords*/,
                                  const KvError& /*error*/) {}
    virtual void onReqExtFsmpslpApply(const char* /*accountID*/, int /*nRequestId*/,
                                      const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqExtFsmpslpOpphqRate(const char* /*accountID*/, int /*nRequestId*/,
                                          std::vector<CExtFsmpslpOpphqRateResp>* /*pRecords*/,
                                          const KvError& /*error*/) {}
    virtual void onReqExtFsmpslphqIssue(const char* /*accountID*/, int /*nRequestId*/,
                                        const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqExtFsmpslpCancel(const char* /*accountID*/, int /*nRequestId*/,
                                       const char* /*result*/, const KvError& /*error*/) {}
    virtual void onReqEtfDetails(int /*nRequestId*/, std::vector<CETFPCFDetail>* /*pRecords*/,
                                 const KvError& /*error*/) {}
    virtual void onReqETFComponentStockInfo(int /*nRequestId*/,
                                            std::vector<CETFComponentStockInfo>* /*pRecords*/,
                                            const KvError& /*error*/) {}
    virtual void onReqUserConfig(int /*nRequestId*/, std::vector<CUserConfig>* /*pRecords*/,
                                 const KvError& /*error*/) {}
    virtual void onReqFundFlow(const char* /*accountID*/, int /*nRequestId*/,
                               const char* /*accountKey*/, std::vector<CFundFlow>* /*pRecords*/,
                               const KvError& /*error*/) {}

    // Market and trade-day push; command conditions; portfolio tags.
    virtual void onRtnMarketAndTradeDay(const char* /*market*/, const char* /*tradeDay*/) {}
    virtual void onUpdateCommandCondition(int /*nOrderID*/, int /*nRequestId*/,
                                          const char* /*strKey*/, const KvError& /*error*/) {}
    virtual void onReqTagInfo(int /*nRequestId*/, std::vector<CTagInfo>* /*pRecords*/,
                              const KvError& /*error*/) {}
    virtual void onReqTagProfitStatics(std::vector<long long> /*items*/, int /*nRequestId*/,
                                       std::vector<CPortfolioTagProfit>* /*pRecords*/,
                                       const KvError& /*error*/) {}
    virtual void onReqTagPositionStatics(std::vector<long long> /*items*/, int /*nRequestId*/,
                                         std::vector<CPositionStatics>* /*pRecords*/,
                                         const KvError& /*error*/) {}
    virtual void onReqTagPositionDetail(std::vector<long long> /*items*/, int /*nRequestId*/,
                                        std::vector<CPositionDetail>* /*pRecords*/,
                                        const KvError& /*error*/) {}
};

// The API object. Create one per server address with createKvTraderApi, hand it a callback
// object, init() it from the directory that holds "traderApi.ini", log in, and at the end call
// destroy() before deleting it through this class. In most requests a first const char* names
// the account (its account id), the int nRequestId is echoed unchanged in the answer, and a last
// const char* is the account key. Blocking forms (names ending in Sync) write the outcome into
// the KvError& and return the answer; the others answer through the callback.
class KvTraderApi {
  public:
    // A new API object on the heap for the server at address (not null); the caller owns it.
    static KvTraderApi* createKvTraderApi(const char* address);
    // Switches the process into multi-instance mode for good and waits until the engine stops.
    static void joinAll();
    // In multi-instance mode, the process-wide shutdown (once); otherwise nothing.
    static void destroyAll();

    virtual ~KvTraderApi() {}

    // Set-up and shutdown.
    virtual void setCallback(KvTraderApiCallback* callback) = 0;
    virtual bool init(const char* configPath) = 0;
    virtual KvError initSync(const char* configPath) = 0;
    virtual void join() = 0;
    virtual void join_async() = 0;
    virtual void joinAll_async() = 0;
    virtual void destroy() = 0;
    virtual const char* getUserName() = 0;
    virtual const char* getVersion() = 0;

    // Account keys and switches.
    virtual KvError getKey(const char* accountID, CAccountKey* keys, int capacity) = 0;
    virtual int reqProductIdByAccountKey(const char* accountKey) = 0;
    virtual void enableOrderStat(bool /*enable*/) {}
    virtual void enableCmdCancelOrder() = 0;

    // Login.
    virtual KvError userLoginSync(const char* userName, const char* password,
                                  const char* machineInfo, const char* appId,
                                  const char* authCode) = 0;
    virtual void userLogin(const char* userName, const char* password, int nRequestId,
                           const char* machineInfo, const char* appId, const char* authCode) = 0;
    // Does nothing: no request, no callback.
    virtual void userLogout(const char* userName, const char* password, int nRequestId) = 0;

    // Account data queries.
    virtual CAccountDetail reqAccountDetailSync(const char* accountID, KvError& error,
                                                const char* accountKey) = 0;
    virtual void reqAccountDetail(const char* accountID, int nRequestId,
                                  const char* accountKey) = 0;
    virtual std::vector<CAccountDetail> reqAccountDetailSyncWithProductId(KvError& error,
                                                                          int nProductID) = 0;
    virtual void reqOrderDetail(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqOrderDetail_sync(const char* accountID, int nRequestId,
                                     const char* accountKey) = 0;
    virtual std::vector<COrderDetail> reqOrderDetailSync(const char* accountID, KvError& error,
                                                         const char* accountKey) = 0;
    virtual void reqOrderDetail(const char* accountID, int nRequestId, int nOrderID,
                                const char* accountKey) = 0;
    virtual std::vector<COrderDetail> reqOrderDetailSyncByOrderID(const char* accountID,
                                                                  KvError& error, int nOrderID,
                                                                  const char* accountKey) = 0;
    virtual std::vector<CDealDetail> reqDealDetailSync(const char* accountID, KvError& error,
                                                       const char* accountKey) = 0;
    virtual std::vector<CDealDetail> reqDealDetailSyncWithProductId(KvError& error,
                                                                    int nProductID) = 0;
    virtual std::vector<CDealStatics> reqDealStaticsSync(const char* accountID, KvError& error,
                                                         const char* accountKey) = 0;
    virtual std::vector<CDealStatics> reqDealStaticsSyncWithProductId(KvError& error,
                                                                      int nProductID) = 0;
    virtual std::vector<CDealDetail> reqDealDetailSyncByOrderID(const char* accountID,
                                                                KvError& error, int nOrderID,
                                                                const char* accountKey) = 0;
    virtual void reqDealDetail(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqDealDetail_sync(const char* accountID, int nRequestId,
                                    const char* accountKey) = 0;
    virtual void reqDealDetail(const char* accountID, int nRequestId, int nOrderID,
                               const char* accountKey) = 0;
    virtual void reqPositionDetail(const char* accountID, int nRequestId,
                                   const char* accountKey) = 0;
    virtual std::vector<CPositionDetail> reqPositionDetailSync(const char* accountID,
                                                               KvError& error,
                                                               const char* accountKey) = 0;
    virtual void reqPositionDetail_sync(const char* accountID, int nRequestId,
                                        const char* accountKey) = 0;
    virtual void reqPositionStatics(const char* accountID, int nRequestId,
                                    const char* accountKey) = 0;
    virtual std::vector<CPositionStatics> reqPositionStaticsSync(const char* accountID,
                                                                 KvError& error,
                                                                 const char* accountKey) = 0;
    virtual void reqFuturePositionStatics(const char* accountID, int nRequestId,
                                          const char* accountKey) = 0;
    virtual std::vector<CFuturePositionStatics> reqFuturePositionStaticsSync(
        const char* accountID, KvError& error, const char* accountKey) = 0;
    virtual void reqPositionStatics_sync(const char* accountID, int nRequestId,
                                         const char* accountKey) = 0;
    virtual void reqInitialPositionStatics(const char* accountID, int nRequestId,
                                           const char* accountKey) = 0;
    virtual std::vector<CPositionStatics> reqInitialPositionStaticsSync(const char* accountID,
                                                                        KvError& error,
                                                                        const char* accountKey) = 0;
    virtual std::vector<CPositionStatics> reqPositionStaticsSyncWithProductId(KvError& error,
                                                                              int nProductID) = 0;
    virtual void reqStkcompacts(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqCoveredStockPosition(const char* accountID, int nRequestId,
                                         const char* accountKey) = 0;
    virtual void reqStkOptCombPositionDetail(const char* accountID, int nRequestId,
                                             const char* accountKey) = 0;

    // Market data and subscriptions.
    virtual void reqPriceData(const char* exchangeID, const char* instrumentID, int nRequestId) = 0;
    virtual CPriceData reqPriceDataSync(const char* exchangeID, const char* instrumentID,
                                        KvError& error) = 0;
    virtual void reqPriceDataByMarket(const char* market, int nRequestId, int tradable) = 0;
    virtual void reqInstrumentDetail(const char* accountID, int nRequestId,
                                     const char* accountKey) = 0;
    virtual void subscribQuote(const CSubscribData* pSubscribData, int nRequestId) = 0;
    virtual void batchSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                                    int nRequestId) = 0;
    virtual void unSubscribQuote(const CSubscribData* pSubscribData, int nRequestId) = 0;
    virtual void batchUnSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                                      int nRequestId) = 0;
    virtual void unSubscribeMetes(const std::vector<int>* metes, int nRequestId) = 0;

    // Reference rates and credit.
    virtual void reqGGTReferenceRate(const char* accountID, int nRequestId,
                                     const char* accountKey) = 0;
    virtual void reqWPReferenceRate(const char* accountID, int nRequestId,
                                    const char* accountKey) = 0;
    virtual void reqCreditDetail(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual CCreditDetail reqCreditDetailSync(const char* accountID, KvError& error,
                                              const char* accountKey) = 0;

    // Orders, cancels, strategies and checks.
    virtual int orderSync(const COrdinaryOrder* order, KvError& error, const char* accountKey) = 0;
    virtual void order(const COrdinaryOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual void directOrder(const COrdinaryOrder* order, int nRequestId,
                             const char* accountKey) = 0;
    virtual void order(const CGroupOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual int orderSync(const CAlgGroupOrder* order, KvError& error, const char* accountKey) = 0;
    virtual void order(const CAlgGroupOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual int orderSync(const CExternAlgGroupOrder* order, KvError& error,
                          const char* accountKey) = 0;
    virtual void order(const CExternAlgGroupOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual int orderSync(const CAlgorithmOrder* order, KvError& error, const char* accountKey) = 0;
    virtual void order(const CAlgorithmOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual void order(const CRandomOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual int orderSync(const CIntelligentAlgorithmOrder* order, KvError& error,
                          const char* accountKey) = 0;
    virtual void order(const CIntelligentAlgorithmOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual int orderSync(const CExternAlgorithmOrder* order, KvError& error,
                          const char* accountKey) = 0;
    virtual void order(const CExternAlgorithmOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual void order(const CPeltranAlgorithmOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual void order(const CPeltranAlgoGroupOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual void order(const CBrovikAlgorithmOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual void order(const COrdinaryGroupOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual void cancelSync(int nOrderID, KvError& error, const char* accountKey) = 0;
    virtual void cancel(int nOrderID, int nRequestId) = 0;
    virtual void cancelOrderSync(const char* accountID, const char* orderSysID,
                                 const char* exchangeID, const char* instrumentID, KvError& error,
                                 const char* accountKey) = 0;
    virtual void cancelOrder(const char* accountID, const char* orderSysID, const char* exchangeID,
                             const char* instrumentID, int nRequestId, const char* accountKey) = 0;
    virtual void checkStrategy(const COrdinaryOrder* order, int nRequestId,
                               const char* accountKey) = 0;
    virtual void checkStrategy(const COrdinaryGroupOrder* order, int nRequestId,
                               const char* accountKey) = 0;
    virtual void strategyOrder(const COrdinaryOrder* order, int nRequestId,
                               const char* accountKey) = 0;
    virtual void cancelStrategy(int nOrderID, int nRequestId) = 0;
    virtual void cancelStrategyOrder(const char* accountID, const char* orderSysID,
                                     const char* exchangeID, const char* instrumentID,
                                     int nRequestId, const char* accountKey) = 0;
    virtual void check(const COrdinaryOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual CCheckData checkSync(const COrdinaryOrder* order, KvError& error,
                                 const char* accountKey) = 0;
    virtual void check(const COrdinaryGroupOrder* order, int nRequestId,
                       const char* accountKey) = 0;
    virtual CCheckData checkSync(const COrdinaryGroupOrder* order, KvError& error,
                                 const char* accountKey) = 0;
    virtual void check(const CGroupOrder* order, int nRequestId, const char* accountKey) = 0;
    virtual CCheckData checkSync(const CGroupOrder* order, KvError& error,
                                 const char* accountKey) = 0;

    // Products, terminal information, timers and command control.
    virtual void reqProductData(int nRequestId) = 0;
    virtual std::vector<CProductData> reqProductDataSync(KvError& error) = 0;
    // The sixth argument is not used.
    virtual void registerUserSystemInfo(const char* key, const char* publicAddr, int sysInfoLength,
                                        const char* sysInfo, int nRequestId, const char* reserved,
                                        const char* appId, const char* authCode) = 0;
    virtual void startTimer(int millisec) = 0;
    virtual void stopTimer() = 0;
    virtual void startNamedTimer(const char* name, int millisec, int startTime, bool nextDay) = 0;
    virtual void stopNamedTimer(const char* name) = 0;
    virtual void setCmdFrzCheckOption(int option) = 0;
    virtual void operateTask(const CTaskOpRecord* pTaskOp, const char* accountID, int nRequestId,
                             const char* accountKey) = 0;
    virtual void modifyAlgoCommands(const CIntelligentAlgorithmOrder* order, int nOrderID,
                                    int nRequestId, const char* accountKey) = 0;
    virtual void modifyAlgoCommands(const CAlgorithmOrder* order, int nOrderID, int nRequestId,
                                    const char* accountKey) = 0;

    // Subscriptions, compacts, orders and deals by system id, delivery.
    virtual void reqSubscribeInfo(const char* accountID, int nRequestId,
                                  const char* accountKey) = 0;
    virtual void reqEnquirySubscribeInfo(const char* accountID, int nRequestId,
                                         const char* accountKey) = 0;
    virtual void reqStkUnCloseCompacts(const char* accountID, int nRequestId,
                                       const char* accountKey) = 0;
    virtual void refreshStkUnCloseCompacts(const char* accountID, int nRequestId,
                                           const char* accountKey) = 0;
    virtual std::vector<CStkUnClosedCompacts> reqStkUnCloseCompactsSync(const char* accountID,
                                                                        KvError& error,
                                                                        const char* accountKey) = 0;
    virtual void refreshStkClosedCompacts(const char* accountID, int nRequestId,
                                          const char* accountKey) = 0;
    virtual void reqStkClosedCompacts(const char* accountID, int nRequestId,
                                      const char* accountKey) = 0;
    virtual std::vector<CStkClosedCompacts> reqStkClosedCompactsSync(const char* accountID,
                                                                     KvError& error,
                                                                     const char* accountKey) = 0;
    virtual void reqOrderDetailNew(const char* accountID, int nRequestId,
                                   const char* accountKey) = 0;
    virtual void reqDealDetailNew(const char* accountID, int nRequestId,
                                  const char* accountKey) = 0;
    virtual std::vector<CAccountKey> reqAccountKeysSync(KvError& error) = 0;
    virtual void reqAccountKeys(int nRequestId) = 0;
    virtual void reqOrderDetailBySysID(const char* accountID, int nRequestId,
                                       const char* orderSysID, const char* exchangeID,
                                       const char* accountKey) = 0;
    virtual COrderDetail reqOrderDetailBySysIDSync(const char* accountID, KvError& error,
                                                   const char* orderSysID, const char* exchangeID,
                                                   const char* accountKey) = 0;
    virtual void reqDealDetailBySysID(const char* accountID, int nRequestId, const char* orderSysID,
                                      const char* exchangeID, const char* accountKey) = 0;
    virtual void reqDeliveryDetail(const char* accountID, const char* startDate,
                                   const char* endDate, int nRequestId, const char* accountKey) = 0;
    virtual std::vector<CDeliveryDetail> reqDeliveryDetailSync(const char* accountID,
                                                               const char* startDate,
                                                               const char* endDate, KvError& error,
                                                               const char* accountKey) = 0;

    // Instruments, orderable volumes, credit and transfers.
    virtual void reqSingleInstrumentInfo(const char* exchangeID, const char* instrumentID,
                                         int nRequestId) = 0;
    virtual void reqOpVolume(const COpVolumeReq* pReq, int nRequestId, const char* accountKey) = 0;
    virtual void reqCanOrderVolume(const COpVolumeReq* pReq, int nRequestId,
                                   const char* accountKey) = 0;
    virtual int reqCanOrderVolumeSync(const COpVolumeReq* pReq, KvError& error,
                                      const char* accountKey) = 0;
    virtual void reqCreditSloCode(const char* accountID, int nRequestId,
                                  const char* accountKey) = 0;
    virtual void reqCreditSubjects(const char* accountID, int nRequestId,
                                   const char* accountKey) = 0;
    virtual void reqCreditAssure(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqTransferBank(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqTransferSerial(const char* accountID, const char* startDate,
                                   const char* endDate, int nRequestId, const char* accountKey) = 0;
    virtual void reqBankAmount(const CQueryBankInfo* pReq, int nRequestId,
                               const char* accountKey) = 0;
    virtual void transfer(const CTransferReq* pReq, int nRequestId, const char* accountKey) = 0;
    virtual void reqInstrumentInfoByMarket(const char* market, int nRequestId, int tradable) = 0;
    virtual std::vector<CInstrumentInfo> reqInstrumentInfoByMarketSync(const char* market,
                                                                       KvError& error,
                                                                       int tradable) = 0;

    // Commands, transfers, combined accounts and the trade day.
    virtual void reqCanCancelOrderDetail(const char* accountID, int nRequestId,
                                         const char* accountKey) = 0;
    virtual void reqCommandsInfo(int nRequestId) = 0;
    virtual std::vector<COrderInfo> reqCommandsInfoSync(KvError& error) = 0;
    virtual void reqCommandsInfoWithAccKey(int nRequestId, const char* accountKey) = 0;
    virtual std::vector<COrderInfo> reqCommandsInfoWithAccKeySync(KvError& error,
                                                                  const char* accountKey) = 0;
    virtual void fundTransfer(const CSecuFundTransferReq* pReq, int nRequestId,
                              const char* accountKey) = 0;
    virtual void secuTransfer(const CSecuFundTransferReq* pReq, int nRequestId,
                              const char* accountKey) = 0;
    virtual void reqComFund(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqComPosition(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqTradeDay(int nRequestId) = 0;

    // History queries and futures rates.
    virtual void reqHistoryOrderDetail(const char* accountID, const char* startDate,
                                       const char* endDate, int nRequestId,
                                       const char* accountKey) = 0;
    virtual std::vector<COrderDetail> reqHistoryOrderDetailSync(const char* accountID,
                                                                const char* startDate,
                                                                const char* endDate, KvError& error,
                                                                const char* accountKey) = 0;
    virtual void reqHistoryDealDetail(const char* accountID, const char* startDate,
                                      const char* endDate, int nRequestId,
                                      const char* accountKey) = 0;
    virtual std::vector<CDealDetail> reqHistoryDealDetailSync(const char* accountID,
                                                              const char* startDate,
                                                              const char* endDate, KvError& error,
                                                              const char* accountKey) = 0;
    virtual std::vector<CDealDetail> reqHistoryDealDetailSyncWithProductId(const char* startDate,
                                                                           const char* endDate,
                                                                           KvError& error,
                                                                           int nProductID) = 0;
    virtual std::vector<CDealStatics> reqHistoryDealStaticsSyncWithProductId(const char* startDate,
                                                                             const char* endDate,
                                                                             KvError& error,
                                                                             int nProductID) = 0;
    virtual std::vector<CPositionStatics> reqHistoryPositionStaticsSyncWithProductId(
        const char* startDate, const char* endDate, KvError& error, int nProductID) = 0;
    virtual void reqHistoryPositionStatics(const char* accountID, const char* startDate,
                                           const char* endDate, int nRequestId,
                                           const char* accountKey) = 0;
    virtual std::vector<CPositionStatics> reqHistoryPositionStaticsSync(const char* accountID,
                                                                        const char* startDate,
                                                                        const char* endDate,
                                                                        KvError& error,
                                                                        const char* accountKey) = 0;
    virtual std::vector<CAccountDetail> reqHistoryAccountDetailSync(const char* accountID,
                                                                    const char* startDate,
                                                                    const char* endDate,
                                                                    KvError& error,
                                                                    const char* accountKey) = 0;
    virtual void reqFtAccCommissionRateDetail(const char* accountID, const char* market,
                                              const char* code, int nRequestId,
                                              const char* accountKey) = 0;
    virtual void reqFtAccMarginRateDetail(const char* accountID, const char* market,
                                          const char* code, int nRequestId,
                                          const char* accountKey) = 0;

    // Products and portfolios.
    virtual void reqProductIds(int nRequestId) = 0;
    virtual void createPortfolio(const CNewPortfolioReq* pReq, int nRequestId) = 0;
    virtual void reqProductPortfolio(int nProductID, int nRequestId) = 0;
    virtual void reqPortfolioOrder(int nPortfolioID, int nTradeDate, int nRequestId) = 0;
    virtual void reqPortfolioMultiOrder(int nPortfolioID, int nStartDate, int nEndDate,
                                        int nRequestId) = 0;
    virtual void reqPortfolioDeal(int nPortfolioID, int nTradeDate, int nRequestId) = 0;
    virtual void reqPortfolioMultiDeal(int nPortfolioID, int nStartDate, int nEndDate,
                                       int nRequestId) = 0;
    virtual void reqPortfolioPosition(int nPortfolioID, int nTradeDate, int nRequestId) = 0;

    // Strategies, securities accounts, account status, pause and resume.
    virtual void reqStrategyInfo(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqSecuAccount(const char* accountID, int nRequestId, const char* accountKey) = 0;
    virtual void reqAccountStatus(int nRequestId, const char* accountKey) = 0;
    virtual int reqAccountStatusSync(const char* accountKey) = 0;
    virtual void pause(int nOrderID, int nRequestId) = 0;
    virtual void pauseSync(int nOrderID, KvError& error) = 0;
    virtual void resume(int nOrderID, int nRequestId) = 0;
    virtual void resumeSync(int nOrderID, KvError& error) = 0;

    // Portfolio statistics, exchange status and enumeration labels.
    virtual void reqPortfolioStats(std::vector<int>& portfolioIds, int nTradeDate,
                                   int nRequestId) = 0;
    virtual void reqExchangeStatus(const char* accountID, int nRequestId,
                                   const char* accountKey) = 0;
    virtual std::vector<CExchangeStatus> reqExchangeStatusSync(const char* accountID,
                                                               KvError& error,
                                                               const char* accountKey) = 0;
    virtual const char* reqEnumItemName(const char* enumName, int value) = 0;

    // Securities lending.
    virtual void reqSvrFsmpslqLendacct(const char* lenderCode, int nRequestId) = 0;
    virtual void reqSvrFsmpslpRefbreport(const CSvrFsmpslpRefbreportQryReq* pReq,
                                         int nRequestId) = 0;
    virtual void reqAgentSvrFsmpslpHq(const CtAgentSvrFsmpslpHqQryReq* pReq, int nRequestId) = 0;
    virtual void reqSvrFsmpslpHq(const CSvrFsmpslpHqQryReq* pReq, int nRequestId) = 0;
    virtual void reqSvrFsmpslpHqIssue(const CSvrFsmpslpHqIssue* pReq, int nRequestId) = 0;
    virtual void reqFsmpslpHqCancel(const char* accountID, const char* quoteNo, int nRequestId) = 0;
    virtual void reqSvrFsmpslpHqComfirm(const CSvrFsmpslpHqComfirm* pReq, int nRequestId) = 0;
    virtual void reqAppointOrder(const CAppointOrder* pReq, int nRequestId) = 0;
    virtual void reqAppointCancel(const CAppointCancel* pReq, int nRequestId) = 0;
    virtual void reqNegotiateOrder(const CNegotiateOrder* pReq, int nRequestId) = 0;
    virtual void reqNegotiateQuoterDetail(const CNegotiateQuoterDetailReq* pReq,
                                          int nRequestId) = 0;
    virtual void reqCashcompact(const char* accountID, int operationType, int nRequestId) = 0;
    virtual void reqReturnApply(const CReturnApply* pReq, int nRequestId) = 0;
    virtual void reqStockSource(const char* accountID, int nRequestId) = 0;
    virtual void reqExtFsmpslpApply(const CExtFsmpslpApply* pReq, int nRequestId) = 0;
    virtual void reqExtFsmpslpOpphqRate(const CExtFsmpslpOpphqRateReq* pReq, int nRequestId) = 0;
    virtual void reqExtFsmpslphqIssue(const CExtFsmpslphqIssue* pReq, int nRequestId) = 0;
    virtual void reqExtFsmpslpCancel(const char* accountID, const char* quoteNo,
                                     int nRequestId) = 0;

    // ETF, user configuration, fund flow and command conditions.
    virtual void reqEtfDetails(int nRequestId) = 0;
    virtual std::vector<CETFPCFDetail> reqEtfDetailsSync(KvError& error) = 0;
    virtual void reqETFComponentStockInfo(const char* market, const char* code, int nRequestId) = 0;
    virtual std::vector<CETFComponentStockInfo> reqETFComponentStockInfoSync(const char* market,
                                                                             const char* code,
                                                                             KvError& error) = 0;
    virtual void reqUserConfig(int metaId, const char* startDate, const char* endDate,
                               const char* tag, int nRequestId) = 0;
    virtual std::vector<CUserConfig> reqUserConfigSync(int metaId, const char* startDate,
                                                       const char* endDate, const char* tag,
                                                       KvError& error) = 0;
    virtual void reqFundFlow(const char* accountID, const char* startDate, const char* endDate,
                             int nRequestId, const char* accountKey) = 0;
    virtual std::vector<CFundFlow> reqFundFlowSync(const char* accountID, const char* startDate,
                                                   const char* endDate, KvError& error,
                                                   const char* accountKey) = 0;
    virtual void updateCommandConditionSync(int nOrderID, const char* otherParam,
                                            const char* strKey, KvError& error) = 0;
    virtual void updateCommandCondition(int nOrderID, const char* otherParam, const char* strKey,
                                        int nRequestId) = 0;

    // Portfolio tags.
    virtual void reqTagInfo(int nRequestId) = 0;
    virtual std::vector<CTagInfo> reqTagInfoSync(KvError& error) = 0;
    virtual void reqTagProfitStatics(std::vector<long long> items, int nRequestId, int nJoin,
                                     int nFrom, int nTo) = 0;
    virtual std::vector<CPortfolioTagProfit> reqTagProfitStaticsSync(std::vector<long long> items,
                                                                     KvError& error, int nJoin,
                                                                     int nFrom, int nTo) = 0;
    virtual void reqTagPositionStatics(std::vector<long long> items, int nRequestId, int nFlag) = 0;
    virtual std::vector<CPositionStatics> reqTagPositionStaticsSync(std::vector<long long> items,
                                                                    KvError& error, int nFlag) = 0;
    virtual void reqTagPositionDetail(std::vector<long long> items, int nRequestId, int nFlag) = 0;
    virtual std::vector<CPositionDetail> reqTagPositionDetailSync(std::vector<long long> items,
                                                                  KvError& error, int nFlag) = 0;
    // Does nothing: no request, no callback.
    virtual void reqTagDealDetail(std::vector<long long> items, int nRequestId, int nFlag) = 0;
    // Always an empty list; the error is left as it was.
    virtual std::vector<CDealDetail> reqTagDealDetailSync(std::vector<long long> items,
                                                          KvError& error, int nFlag) = 0;
};

// The hook of registerOnRawBsonDataFunc: the type id of an order command that reaches the host,
// the command as one BSON document in the record encoding keyed by "_typeId", and the callback
// object of the API object that received it.
typedef void (*OnRawBsonDataFunc)(int typeId, const char* bsonData, KvTraderApiCallback* callback);

}  // namespace kvi

extern "C" {

// Installs the process-wide hook (null switches it off) and returns the address of the stored
// hook, the same on every call, through which the host may read or change it later. Register
// before starting any API object: the hook is read without a lock.
kvi::OnRawBsonDataFunc* registerOnRawBsonDataFunc(kvi::OnRawBsonDataFunc hook);

// Places an order command given as one BSON document on the API object api. Returns 0 when api
// is null or not an object of this library, otherwise 1; failures are reported through
// onOrder(requestId, -1, remark, error).
int createRawCommand(kvi::KvTraderApi* api, const char* bsonData, const char* remark,
                     int requestId);
}
