// Operations of the API object whose services are not part of this version. Each one
// answers exactly once: through its own callback (the plain form, then its account-key
// twin) on the callback strand with the error "not available in this version: <name>",
// or, for a blocking form, in its error value at once. Each is replaced by its real
// implementation as the service arrives.
#include "kvi/api/KvTraderApiImp.h"

namespace kvi {

std::vector<CAccountDetail> KvTraderApiImplement::reqAccountDetailSyncWithProductId(
    KvError& error, int /*nProductID*/) {
    error = pendingError("reqAccountDetailSyncWithProductId");
    return std::vector<CAccountDetail>();
}

void KvTraderApiImplement::reqOrderDetail_sync(const char* accountID, int nRequestId,
                                               const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqOrderDetail_sync", [accountID_, accountKey_, nRequestId](
                                           KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqOrderDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqOrderDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                             nullptr, true, error);
    });
}

void KvTraderApiImplement::reqOrderDetail(const char* accountID, int nRequestId, int /*nOrderID*/,
                                          const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqOrderDetail", [accountID_, accountKey_, nRequestId](
                                      KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqOrderDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqOrderDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                             nullptr, true, error);
    });
}

std::vector<COrderDetail> KvTraderApiImplement::reqOrderDetailSyncByOrderID(
    const char* /*accountID*/, KvError& error, int /*nOrderID*/, const char* /*accountKey*/) {
    error = pendingError("reqOrderDetailSyncByOrderID");
    return std::vector<COrderDetail>();
}

std::vector<CDealDetail> KvTraderApiImplement::reqDealDetailSyncWithProductId(KvError& error,
                                                                              int /*nProductID*/) {
    error = pendingError("reqDealDetailSyncWithProductId");
    return std::vector<CDealDetail>();
}

std::vector<CDealStatics> KvTraderApiImplement::reqDealStaticsSync(const char* /*accountID*/,
                                                                   KvError& error,
                                                                   const char* /*accountKey*/) {
    error = pendingError("reqDealStaticsSync");
    return std::vector<CDealStatics>();
}

std::vector<CDealStatics> KvTraderApiImplement::reqDealStaticsSyncWithProductId(
    KvError& error, int /*nProductID*/) {
    error = pendingError("reqDealStaticsSyncWithProductId");
    return std::vector<CDealStatics>();
}

std::vector<CDealDetail> KvTraderApiImplement::reqDealDetailSyncByOrderID(
    const char* /*accountID*/, KvError& error, int /*nOrderID*/, const char* /*accountKey*/) {
    error = pendingError("reqDealDetailSyncByOrderID");
    return std::vector<CDealDetail>();
}

void KvTraderApiImplement::reqDealDetail_sync(const char* accountID, int nRequestId,
                                              const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqDealDetail_sync", [accountID_, accountKey_, nRequestId](
                                          KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqDealDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqDealDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                            nullptr, true, error);
    });
}

void KvTraderApiImplement::reqDealDetail(const char* accountID, int nRequestId, int /*nOrderID*/,
                                         const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqDealDetail", [accountID_, accountKey_, nRequestId](
                                     KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqDealDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqDealDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                            nullptr, true, error);
    });
}

void KvTraderApiImplement::reqPositionDetail_sync(const char* accountID, int nRequestId,
                                                  const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqPositionDetail_sync", [accountID_, accountKey_, nRequestId](
                                              KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqPositionDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqPositionDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                                nullptr, true, error);
    });
}

void KvTraderApiImplement::reqPositionStatics_sync(const char* accountID, int nRequestId,
                                                   const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "reqPositionStatics_sync",
        [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqPositionStatics(accountID_.c_str(), nRequestId, nullptr, true, error);
            callback->onReqPositionStaticsWithAccKey(accountID_.c_str(), nRequestId,
                                                     accountKey_.c_str(), nullptr, true, error);
        });
}

std::vector<CPositionStatics> KvTraderApiImplement::reqPositionStaticsSyncWithProductId(
    KvError& error, int /*nProductID*/) {
    error = pendingError("reqPositionStaticsSyncWithProductId");
    return std::vector<CPositionStatics>();
}

void KvTraderApiImplement::unSubscribeMetes(const std::vector<int>* /*metes*/, int nRequestId) {
    postPending("unSubscribeMetes",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onUnSubscribeMetes(nRequestId, error);
                });
}

void KvTraderApiImplement::reqWPReferenceRate(const char* accountID, int nRequestId,
                                              const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqWPReferenceRate", [accountID_, accountKey_, nRequestId](
                                          KvTraderApiCallback* callback, const KvError& error) {
        std::vector<CWPReferenceRate> empty0;
        callback->onReqWPReferenceRate(accountID_.c_str(), nRequestId, accountKey_.c_str(), &empty0,
                                       error);
    });
}

void KvTraderApiImplement::directOrder(const COrdinaryOrder* /*order*/, int nRequestId,
                                       const char* /*accountKey*/) {
    postPending("directOrder", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onDirectOrder(nRequestId, "", "", error);
    });
}

void KvTraderApiImplement::order(const CGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

int KvTraderApiImplement::orderSync(const CAlgGroupOrder* /*order*/, KvError& error,
                                    const char* /*accountKey*/) {
    error = pendingError("orderSync");
    return -1;
}

void KvTraderApiImplement::order(const CAlgGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

int KvTraderApiImplement::orderSync(const CExternAlgGroupOrder* /*order*/, KvError& error,
                                    const char* /*accountKey*/) {
    error = pendingError("orderSync");
    return -1;
}

void KvTraderApiImplement::order(const CExternAlgGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

int KvTraderApiImplement::orderSync(const CAlgorithmOrder* /*order*/, KvError& error,
                                    const char* /*accountKey*/) {
    error = pendingError("orderSync");
    return -1;
}

void KvTraderApiImplement::order(const CAlgorithmOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::order(const CRandomOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

int KvTraderApiImplement::orderSync(const CIntelligentAlgorithmOrder* /*order*/, KvError& error,
                                    const char* /*accountKey*/) {
    error = pendingError("orderSync");
    return -1;
}

void KvTraderApiImplement::order(const CIntelligentAlgorithmOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

int KvTraderApiImplement::orderSync(const CExternAlgorithmOrder* /*order*/, KvError& error,
                                    const char* /*accountKey*/) {
    error = pendingError("orderSync");
    return -1;
}

void KvTraderApiImplement::order(const CExternAlgorithmOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::order(const CPeltranAlgorithmOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::order(const CPeltranAlgoGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::order(const CBrovikAlgorithmOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::order(const COrdinaryGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("order", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onOrder(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::checkStrategy(const COrdinaryOrder* /*order*/, int nRequestId,
                                         const char* /*accountKey*/) {
    postPending("checkStrategy", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onCheckStrategy(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::checkStrategy(const COrdinaryGroupOrder* /*order*/, int nRequestId,
                                         const char* /*accountKey*/) {
    postPending("checkStrategy", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onCheckStrategy(nRequestId, -1, "", error);
    });
}

void KvTraderApiImplement::strategyOrder(const COrdinaryOrder* /*order*/, int nRequestId,
                                         const char* /*accountKey*/) {
    postPending("strategyOrder", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onStrategyOrder(nRequestId, -1, "", "", error);
    });
}

void KvTraderApiImplement::check(const COrdinaryOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("check", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onCheck(nRequestId, nullptr, error);
    });
}

CCheckData KvTraderApiImplement::checkSync(const COrdinaryOrder* /*order*/, KvError& error,
                                           const char* /*accountKey*/) {
    error = pendingError("checkSync");
    return CCheckData();
}

void KvTraderApiImplement::check(const COrdinaryGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("check", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onCheck(nRequestId, nullptr, error);
    });
}

CCheckData KvTraderApiImplement::checkSync(const COrdinaryGroupOrder* /*order*/, KvError& error,
                                           const char* /*accountKey*/) {
    error = pendingError("checkSync");
    return CCheckData();
}

void KvTraderApiImplement::check(const CGroupOrder* /*order*/, int nRequestId,
                                 const char* /*accountKey*/) {
    postPending("check", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onCheck(nRequestId, nullptr, error);
    });
}

CCheckData KvTraderApiImplement::checkSync(const CGroupOrder* /*order*/, KvError& error,
                                           const char* /*accountKey*/) {
    error = pendingError("checkSync");
    return CCheckData();
}

void KvTraderApiImplement::operateTask(const CTaskOpRecord* /*pTaskOp*/, const char* accountID,
                                       int nRequestId, const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("operateTask", [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback,
                                                                     const KvError& error) {
        callback->onOperateTask(accountID_.c_str(), nRequestId, accountKey_.c_str(), error);
    });
}

void KvTraderApiImplement::modifyAlgoCommands(const CIntelligentAlgorithmOrder* /*order*/,
                                              int nOrderID, int nRequestId,
                                              const char* /*accountKey*/) {
    postPending("modifyAlgoCommands",
                [nOrderID, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onModifyAlgoCommands(nRequestId, nOrderID, "", error);
                });
}

void KvTraderApiImplement::modifyAlgoCommands(const CAlgorithmOrder* /*order*/, int nOrderID,
                                              int nRequestId, const char* /*accountKey*/) {
    postPending("modifyAlgoCommands",
                [nOrderID, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onModifyAlgoCommands(nRequestId, nOrderID, "", error);
                });
}

void KvTraderApiImplement::reqStkUnCloseCompacts(const char* accountID, int nRequestId,
                                                 const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqStkUnCloseCompacts", [accountID_, accountKey_, nRequestId](
                                             KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqStkUnCloseCompact(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqStkUnCloseCompactWithAccKey(accountID_.c_str(), nRequestId,
                                                   accountKey_.c_str(), nullptr, true, error);
    });
}

void KvTraderApiImplement::refreshStkUnCloseCompacts(const char* accountID, int nRequestId,
                                                     const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "refreshStkUnCloseCompacts",
        [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqStkUnCloseCompact(accountID_.c_str(), nRequestId, nullptr, true, error);
            callback->onReqStkUnCloseCompactWithAccKey(accountID_.c_str(), nRequestId,
                                                       accountKey_.c_str(), nullptr, true, error);
        });
}

std::vector<CStkUnClosedCompacts> KvTraderApiImplement::reqStkUnCloseCompactsSync(
    const char* /*accountID*/, KvError& error, const char* /*accountKey*/) {
    error = pendingError("reqStkUnCloseCompactsSync");
    return std::vector<CStkUnClosedCompacts>();
}

void KvTraderApiImplement::refreshStkClosedCompacts(const char* accountID, int nRequestId,
                                                    const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "refreshStkClosedCompacts",
        [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqStkClosedCompact(accountID_.c_str(), nRequestId, nullptr, true, error);
            callback->onReqStkClosedCompactWithAccKey(accountID_.c_str(), nRequestId,
                                                      accountKey_.c_str(), nullptr, true, error);
        });
}

void KvTraderApiImplement::reqStkClosedCompacts(const char* accountID, int nRequestId,
                                                const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqStkClosedCompacts", [accountID_, accountKey_, nRequestId](
                                            KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqStkClosedCompact(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqStkClosedCompactWithAccKey(accountID_.c_str(), nRequestId,
                                                  accountKey_.c_str(), nullptr, true, error);
    });
}

std::vector<CStkClosedCompacts> KvTraderApiImplement::reqStkClosedCompactsSync(
    const char* /*accountID*/, KvError& error, const char* /*accountKey*/) {
    error = pendingError("reqStkClosedCompactsSync");
    return std::vector<CStkClosedCompacts>();
}

void KvTraderApiImplement::reqOrderDetailNew(const char* accountID, int nRequestId,
                                             const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqOrderDetailNew", [accountID_, accountKey_, nRequestId](
                                         KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqOrderDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqOrderDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                             nullptr, true, error);
    });
}

void KvTraderApiImplement::reqDealDetailNew(const char* accountID, int nRequestId,
                                            const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqDealDetailNew", [accountID_, accountKey_, nRequestId](
                                        KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqDealDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqDealDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                            nullptr, true, error);
    });
}

std::vector<CAccountKey> KvTraderApiImplement::reqAccountKeysSync(KvError& error) {
    error = pendingError("reqAccountKeysSync");
    return std::vector<CAccountKey>();
}

void KvTraderApiImplement::reqAccountKeys(int nRequestId) {
    postPending("reqAccountKeys",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqAccountKey(nRequestId, nullptr, true, error);
                });
}

void KvTraderApiImplement::reqOrderDetailBySysID(const char* accountID, int nRequestId,
                                                 const char* orderSysID, const char* exchangeID,
                                                 const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    const std::string orderSysID_ = text(orderSysID);
    const std::string exchangeID_ = text(exchangeID);
    postPending("reqOrderDetailBySysID", [accountID_, accountKey_, orderSysID_, exchangeID_,
                                          nRequestId](KvTraderApiCallback* callback,
                                                      const KvError& error) {
        callback->onReqOrderDetailBySysID(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                          orderSysID_.c_str(), exchangeID_.c_str(), nullptr, error);
    });
}

COrderDetail KvTraderApiImplement::reqOrderDetailBySysIDSync(const char* /*accountID*/,
                                                             KvError& error,
                                                             const char* /*orderSysID*/,
                                                             const char* /*exchangeID*/,
                                                             const char* /*accountKey*/) {
    error = pendingError("reqOrderDetailBySysIDSync");
    return COrderDetail();
}

void KvTraderApiImplement::reqDealDetailBySysID(const char* accountID, int nRequestId,
                                                const char* orderSysID, const char* exchangeID,
                                                const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string orderSysID_ = text(orderSysID);
    const std::string exchangeID_ = text(exchangeID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "reqDealDetailBySysID", [accountID_, orderSysID_, exchangeID_, accountKey_, nRequestId](
                                    KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqDealDetailBySysID(accountID_.c_str(), nRequestId, orderSysID_.c_str(),
                                             exchangeID_.c_str(), nullptr, true, error);
            callback->onReqDealDetailBySysIDWithAccKey(accountID_.c_str(), nRequestId,
                                                       accountKey_.c_str(), orderSysID_.c_str(),
                                                       exchangeID_.c_str(), nullptr, true, error);
        });
}

void KvTraderApiImplement::reqDeliveryDetail(const char* accountID, const char* /*startDate*/,
                                             const char* /*endDate*/, int nRequestId,
                                             const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqDeliveryDetail", [accountID_, accountKey_, nRequestId](
                                         KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqDeliveryDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqDeliveryDetailWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                                nullptr, true, error);
    });
}

std::vector<CDeliveryDetail> KvTraderApiImplement::reqDeliveryDetailSync(
    const char* /*accountID*/, const char* /*startDate*/, const char* /*endDate*/, KvError& error,
    const char* /*accountKey*/) {
    error = pendingError("reqDeliveryDetailSync");
    return std::vector<CDeliveryDetail>();
}

void KvTraderApiImplement::reqSingleInstrumentInfo(const char* /*exchangeID*/,
                                                   const char* /*instrumentID*/, int nRequestId) {
    postPending("reqSingleInstrumentInfo",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqSingleInstrumentInfo(nRequestId, nullptr, error);
                });
}

void KvTraderApiImplement::reqOpVolume(const COpVolumeReq* /*pReq*/, int nRequestId,
                                       const char* accountKey) {
    const std::string accountKey_ = text(accountKey);
    postPending("reqOpVolume", [accountKey_, nRequestId](KvTraderApiCallback* callback,
                                                         const KvError& error) {
        callback->onReqOpVolume("", nRequestId, "", 0, true, error);
        callback->onReqOpVolumeWithAccKey("", nRequestId, accountKey_.c_str(), "", 0, true, error);
    });
}

void KvTraderApiImplement::reqCanOrderVolume(const COpVolumeReq* /*pReq*/, int nRequestId,
                                             const char* accountKey) {
    const std::string accountKey_ = text(accountKey);
    postPending("reqCanOrderVolume", [accountKey_, nRequestId](KvTraderApiCallback* callback,
                                                               const KvError& error) {
        callback->onReqCanOrderVolume("", nRequestId, accountKey_.c_str(), "", "", 0, error);
    });
}

int KvTraderApiImplement::reqCanOrderVolumeSync(const COpVolumeReq* /*pReq*/, KvError& error,
                                                const char* /*accountKey*/) {
    error = pendingError("reqCanOrderVolumeSync");
    return -1;
}

void KvTraderApiImplement::reqTransferSerial(const char* accountID, const char* /*startDate*/,
                                             const char* /*endDate*/, int nRequestId,
                                             const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqTransferSerial", [accountID_, accountKey_, nRequestId](
                                         KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqTransferSerial(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqTransferSerialWithAccKey(accountID_.c_str(), nRequestId, accountKey_.c_str(),
                                                nullptr, true, error);
    });
}

void KvTraderApiImplement::reqBankAmount(const CQueryBankInfo* /*pReq*/, int nRequestId,
                                         const char* accountKey) {
    const std::string accountKey_ = text(accountKey);
    postPending("reqBankAmount", [accountKey_, nRequestId](KvTraderApiCallback* callback,
                                                           const KvError& error) {
        callback->onReqBankAmount("", nRequestId, nullptr, error);
        callback->onReqBankAmountWithAccKey("", nRequestId, accountKey_.c_str(), nullptr, error);
    });
}

void KvTraderApiImplement::transfer(const CTransferReq* /*pReq*/, int nRequestId,
                                    const char* /*accountKey*/) {
    postPending("transfer", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onTransfer(nRequestId, error);
    });
}

void KvTraderApiImplement::reqInstrumentInfoByMarket(const char* /*market*/, int nRequestId,
                                                     int /*tradable*/) {
    postPending("reqInstrumentInfoByMarket",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqInstrumentInfoByMarket(nRequestId, nullptr, true, error);
                });
}

std::vector<CInstrumentInfo> KvTraderApiImplement::reqInstrumentInfoByMarketSync(
    const char* /*market*/, KvError& error, int /*tradable*/) {
    error = pendingError("reqInstrumentInfoByMarketSync");
    return std::vector<CInstrumentInfo>();
}

void KvTraderApiImplement::reqCanCancelOrderDetail(const char* accountID, int nRequestId,
                                                   const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqCanCancelOrderDetail", [accountID_, accountKey_, nRequestId](
                                               KvTraderApiCallback* callback,
                                               const KvError& error) {
        callback->onReqCanCancelOrderDetail(accountID_.c_str(), nRequestId, nullptr, true, error);
        callback->onReqCanCancelOrderDetailWithAccKey(accountID_.c_str(), nRequestId,
                                                      accountKey_.c_str(), nullptr, true, error);
    });
}

void KvTraderApiImplement::reqCommandsInfo(int nRequestId) {
    postPending("reqCommandsInfo",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<COrderInfo> empty0;
                    callback->onReqCommandsInfo(nRequestId, nullptr, true, error);
                    callback->onReqCommandsInfoWithAccKey(nRequestId, &empty0, true, error);
                });
}

std::vector<COrderInfo> KvTraderApiImplement::reqCommandsInfoSync(KvError& error) {
    error = pendingError("reqCommandsInfoSync");
    return std::vector<COrderInfo>();
}

void KvTraderApiImplement::reqCommandsInfoWithAccKey(int nRequestId, const char* /*accountKey*/) {
    postPending("reqCommandsInfoWithAccKey",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<COrderInfo> empty0;
                    callback->onReqCommandsInfoWithAccKey(nRequestId, &empty0, true, error);
                });
}

std::vector<COrderInfo> KvTraderApiImplement::reqCommandsInfoWithAccKeySync(
    KvError& error, const char* /*accountKey*/) {
    error = pendingError("reqCommandsInfoWithAccKeySync");
    return std::vector<COrderInfo>();
}

void KvTraderApiImplement::fundTransfer(const CSecuFundTransferReq* /*pReq*/, int nRequestId,
                                        const char* /*accountKey*/) {
    postPending("fundTransfer", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onFundTransfer(nRequestId, error);
    });
}

void KvTraderApiImplement::secuTransfer(const CSecuFundTransferReq* /*pReq*/, int nRequestId,
                                        const char* /*accountKey*/) {
    postPending("secuTransfer", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onSecuTransfer(nRequestId, error);
    });
}

void KvTraderApiImplement::reqTradeDay(int nRequestId) {
    postPending("reqTradeDay", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqTradeDay("", nRequestId, error);
    });
}

std::vector<CDealDetail> KvTraderApiImplement::reqHistoryDealDetailSyncWithProductId(
    const char* /*startDate*/, const char* /*endDate*/, KvError& error, int /*nProductID*/) {
    error = pendingError("reqHistoryDealDetailSyncWithProductId");
    return std::vector<CDealDetail>();
}

std::vector<CDealStatics> KvTraderApiImplement::reqHistoryDealStaticsSyncWithProductId(
    const char* /*startDate*/, const char* /*endDate*/, KvError& error, int /*nProductID*/) {
    error = pendingError("reqHistoryDealStaticsSyncWithProductId");
    return std::vector<CDealStatics>();
}

void KvTraderApiImplement::reqFtAccCommissionRateDetail(const char* accountID,
                                                        const char* /*market*/,
                                                        const char* /*code*/, int nRequestId,
                                                        const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "reqFtAccCommissionRateDetail",
        [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqFtAccCommissionRateDetail(accountID_.c_str(), nRequestId,
                                                     accountKey_.c_str(), nullptr, error);
        });
}

void KvTraderApiImplement::reqFtAccMarginRateDetail(const char* accountID, const char* /*market*/,
                                                    const char* /*code*/, int nRequestId,
                                                    const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending(
        "reqFtAccMarginRateDetail",
        [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
            callback->onReqFtAccMarginRateDetail(accountID_.c_str(), nRequestId,
                                                 accountKey_.c_str(), nullptr, true, error);
        });
}

void KvTraderApiImplement::reqProductIds(int nRequestId) {
    postPending("reqProductIds", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqProductIds(nRequestId, 0, "", true);
    });
}

void KvTraderApiImplement::createPortfolio(const CNewPortfolioReq* /*pReq*/, int nRequestId) {
    postPending("createPortfolio",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onCreatePortfolio(nRequestId, -1, "", error);
                });
}

void KvTraderApiImplement::reqProductPortfolio(int nProductID, int nRequestId) {
    postPending("reqProductPortfolio",
                [nProductID, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqProductPortfolio(nProductID, nRequestId, nullptr, true, error);
                });
}

void KvTraderApiImplement::reqPortfolioOrder(int nPortfolioID, int /*nTradeDate*/, int nRequestId) {
    postPending("reqPortfolioOrder",
                [nPortfolioID, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqPortfolioOrder(nPortfolioID, nRequestId, nullptr, true, error);
                });
}

void KvTraderApiImplement::reqPortfolioMultiOrder(int nPortfolioID, int /*nStartDate*/,
                                                  int /*nEndDate*/, int nRequestId) {
    postPending("reqPortfolioMultiOrder", [nPortfolioID, nRequestId](KvTraderApiCallback* callback,
                                                                     const KvError& error) {
        callback->onReqPortfolioMultiOrder(nPortfolioID, nRequestId, nullptr, true, error);
    });
}

void KvTraderApiImplement::reqPortfolioDeal(int nPortfolioID, int /*nTradeDate*/, int nRequestId) {
    postPending("reqPortfolioDeal",
                [nPortfolioID, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqPortfolioDeal(nPortfolioID, nRequestId, nullptr, true, error);
                });
}

void KvTraderApiImplement::reqPortfolioMultiDeal(int nPortfolioID, int /*nStartDate*/,
                                                 int /*nEndDate*/, int nRequestId) {
    postPending("reqPortfolioMultiDeal", [nPortfolioID, nRequestId](KvTraderApiCallback* callback,
                                                                    const KvError& error) {
        callback->onReqPortfolioMultiDeal(nPortfolioID, nRequestId, nullptr, true, error);
    });
}

void KvTraderApiImplement::reqPortfolioPosition(int nPortfolioID, int /*nTradeDate*/,
                                                int nRequestId) {
    postPending("reqPortfolioPosition", [nPortfolioID, nRequestId](KvTraderApiCallback* callback,
                                                                   const KvError& error) {
        callback->onReqPortfolioPosition(nPortfolioID, nRequestId, nullptr, true, error);
    });
}

void KvTraderApiImplement::reqStrategyInfo(const char* accountID, int nRequestId,
                                           const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqStrategyInfo", [accountID_, accountKey_, nRequestId](
                                       KvTraderApiCallback* callback, const KvError& error) {
        callback->onReqStrategyInfo(accountID_.c_str(), nRequestId, accountKey_.c_str(), nullptr,
                                    true, error);
    });
}

void KvTraderApiImplement::reqAccountStatus(int nRequestId, const char* accountKey) {
    const std::string accountKey_ = text(accountKey);
    postPending("reqAccountStatus",
                [accountKey_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqAccountStatus(nRequestId, accountKey_.c_str(), true);
                });
}

int KvTraderApiImplement::reqAccountStatusSync(const char* /*accountKey*/) {
    logPending("reqAccountStatusSync");
    return -1;
}

void KvTraderApiImplement::pause(int /*nOrderID*/, int nRequestId) {
    postPending("pause", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onPause(nRequestId, "", error);
    });
}

void KvTraderApiImplement::pauseSync(int /*nOrderID*/, KvError& error) {
    error = pendingError("pauseSync");
}

void KvTraderApiImplement::resume(int /*nOrderID*/, int nRequestId) {
    postPending("resume", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        callback->onResume(nRequestId, "", error);
    });
}

void KvTraderApiImplement::resumeSync(int /*nOrderID*/, KvError& error) {
    error = pendingError("resumeSync");
}

void KvTraderApiImplement::reqPortfolioStats(std::vector<int>& /*portfolioIds*/, int /*nTradeDate*/,
                                             int nRequestId) {
    postPending("reqPortfolioStats",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqPortfolioStat(nRequestId, -1, nullptr, true, error);
                });
}

std::vector<CExchangeStatus> KvTraderApiImplement::reqExchangeStatusSync(
    const char* /*accountID*/, KvError& error, const char* /*accountKey*/) {
    error = pendingError("reqExchangeStatusSync");
    return std::vector<CExchangeStatus>();
}

const char* KvTraderApiImplement::reqEnumItemName(const char* /*enumName*/, int /*value*/) {
    logPending("reqEnumItemName");
    return "";
}

void KvTraderApiImplement::reqSvrFsmpslqLendacct(const char* /*lenderCode*/, int nRequestId) {
    postPending("reqSvrFsmpslqLendacct",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CSvrFsmpslqLendacct> empty0;
                    callback->onReqSvrFsmpslqLendacct(nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqSvrFsmpslpRefbreport(const CSvrFsmpslpRefbreportQryReq* /*pReq*/,
                                                   int nRequestId) {
    postPending("reqSvrFsmpslpRefbreport",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CSvrFsmpslpRefbreportQryResp> empty0;
                    callback->onReqSvrFsmpslpRefbreport(nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqAgentSvrFsmpslpHq(const CtAgentSvrFsmpslpHqQryReq* /*pReq*/,
                                                int nRequestId) {
    postPending("reqAgentSvrFsmpslpHq",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CtAgentSvrFsmpslpHqQryResp> empty0;
                    callback->onReqAgentSvrFsmpslpHq(nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqSvrFsmpslpHq(const CSvrFsmpslpHqQryReq* /*pReq*/, int nRequestId) {
    postPending("reqSvrFsmpslpHq",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CSvrFsmpslpHqQryResp> empty0;
                    callback->onReqSvrFsmpslpHq("", nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqSvrFsmpslpHqIssue(const CSvrFsmpslpHqIssue* /*pReq*/,
                                                int nRequestId) {
    postPending("reqSvrFsmpslpHqIssue",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqSvrFsmpslpHqIssue(nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqFsmpslpHqCancel(const char* /*accountID*/, const char* /*quoteNo*/,
                                              int nRequestId) {
    postPending("reqFsmpslpHqCancel",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqFsmpslpHqCancel(nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqSvrFsmpslpHqComfirm(const CSvrFsmpslpHqComfirm* /*pReq*/,
                                                  int nRequestId) {
    postPending("reqSvrFsmpslpHqComfirm",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqSvrFsmpslpHqComfirm(nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqAppointOrder(const CAppointOrder* /*pReq*/, int nRequestId) {
    postPending("reqAppointOrder",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqAppointOrder("", nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqAppointCancel(const CAppointCancel* /*pReq*/, int nRequestId) {
    postPending("reqAppointCancel",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqAppointCancel("", nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqNegotiateOrder(const CNegotiateOrder* /*pReq*/, int nRequestId) {
    postPending("reqNegotiateOrder",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqNegotiateOrder("", nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqNegotiateQuoterDetail(const CNegotiateQuoterDetailReq* /*pReq*/,
                                                    int nRequestId) {
    postPending("reqNegotiateQuoterDetail",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CNegotiateQuoterDetailResp> empty0;
                    callback->onReqNegotiateQuoterDetail("", nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqCashcompact(const char* accountID, int /*operationType*/,
                                          int nRequestId) {
    const std::string accountID_ = text(accountID);
    postPending("reqCashcompact",
                [accountID_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CCashcompact> empty0;
                    callback->onReqCashcompact(accountID_.c_str(), nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqReturnApply(const CReturnApply* /*pReq*/, int nRequestId) {
    postPending("reqReturnApply",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CReturnApplyResp> empty0;
                    callback->onReqReturnApply("", nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqStockSource(const char* accountID, int nRequestId) {
    const std::string accountID_ = text(accountID);
    postPending("reqStockSource",
                [accountID_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CStockSource> empty0;
                    callback->onReqStockSource(accountID_.c_str(), nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqExtFsmpslpApply(const CExtFsmpslpApply* /*pReq*/, int nRequestId) {
    postPending("reqExtFsmpslpApply",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqExtFsmpslpApply("", nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqExtFsmpslpOpphqRate(const CExtFsmpslpOpphqRateReq* /*pReq*/,
                                                  int nRequestId) {
    postPending("reqExtFsmpslpOpphqRate",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CExtFsmpslpOpphqRateResp> empty0;
                    callback->onReqExtFsmpslpOpphqRate("", nRequestId, &empty0, error);
                });
}

void KvTraderApiImplement::reqExtFsmpslphqIssue(const CExtFsmpslphqIssue* /*pReq*/,
                                                int nRequestId) {
    postPending("reqExtFsmpslphqIssue",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqExtFsmpslphqIssue("", nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqExtFsmpslpCancel(const char* accountID, const char* /*quoteNo*/,
                                               int nRequestId) {
    const std::string accountID_ = text(accountID);
    postPending("reqExtFsmpslpCancel",
                [accountID_, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    callback->onReqExtFsmpslpCancel(accountID_.c_str(), nRequestId, "", error);
                });
}

void KvTraderApiImplement::reqEtfDetails(int nRequestId) {
    postPending("reqEtfDetails", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        std::vector<CETFPCFDetail> empty0;
        callback->onReqEtfDetails(nRequestId, &empty0, error);
    });
}

std::vector<CETFPCFDetail> KvTraderApiImplement::reqEtfDetailsSync(KvError& error) {
    error = pendingError("reqEtfDetailsSync");
    return std::vector<CETFPCFDetail>();
}

void KvTraderApiImplement::reqETFComponentStockInfo(const char* /*market*/, const char* /*code*/,
                                                    int nRequestId) {
    postPending("reqETFComponentStockInfo",
                [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CETFComponentStockInfo> empty0;
                    callback->onReqETFComponentStockInfo(nRequestId, &empty0, error);
                });
}

std::vector<CETFComponentStockInfo> KvTraderApiImplement::reqETFComponentStockInfoSync(
    const char* /*market*/, const char* /*code*/, KvError& error) {
    error = pendingError("reqETFComponentStockInfoSync");
    return std::vector<CETFComponentStockInfo>();
}

void KvTraderApiImplement::reqUserConfig(int /*metaId*/, const char* /*startDate*/,
                                         const char* /*endDate*/, const char* /*tag*/,
                                         int nRequestId) {
    postPending("reqUserConfig", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        std::vector<CUserConfig> empty0;
        callback->onReqUserConfig(nRequestId, &empty0, error);
    });
}

std::vector<CUserConfig> KvTraderApiImplement::reqUserConfigSync(int /*metaId*/,
                                                                 const char* /*startDate*/,
                                                                 const char* /*endDate*/,
                                                                 const char* /*tag*/,
                                                                 KvError& error) {
    error = pendingError("reqUserConfigSync");
    return std::vector<CUserConfig>();
}

void KvTraderApiImplement::reqFundFlow(const char* accountID, const char* /*startDate*/,
                                       const char* /*endDate*/, int nRequestId,
                                       const char* accountKey) {
    const std::string accountID_ = text(accountID);
    const std::string accountKey_ = text(accountKey);
    postPending("reqFundFlow", [accountID_, accountKey_, nRequestId](KvTraderApiCallback* callback,
                                                                     const KvError& error) {
        std::vector<CFundFlow> empty0;
        callback->onReqFundFlow(accountID_.c_str(), nRequestId, accountKey_.c_str(), &empty0,
                                error);
    });
}

std::vector<CFundFlow> KvTraderApiImplement::reqFundFlowSync(const char* /*accountID*/,
                                                             const char* /*startDate*/,
                                                             const char* /*endDate*/,
                                                             KvError& error,
                                                             const char* /*accountKey*/) {
    error = pendingError("reqFundFlowSync");
    return std::vector<CFundFlow>();
}

void KvTraderApiImplement::updateCommandConditionSync(int /*nOrderID*/, const char* /*otherParam*/,
                                                      const char* /*strKey*/, KvError& error) {
    error = pendingError("updateCommandConditionSync");
}

void KvTraderApiImplement::updateCommandCondition(int nOrderID, const char* /*otherParam*/,
                                                  const char* strKey, int nRequestId) {
    const std::string strKey_ = text(strKey);
    postPending("updateCommandCondition", [strKey_, nOrderID, nRequestId](
                                              KvTraderApiCallback* callback, const KvError& error) {
        callback->onUpdateCommandCondition(nOrderID, nRequestId, strKey_.c_str(), error);
    });
}

void KvTraderApiImplement::reqTagInfo(int nRequestId) {
    postPending("reqTagInfo", [nRequestId](KvTraderApiCallback* callback, const KvError& error) {
        std::vector<CTagInfo> empty0;
        callback->onReqTagInfo(nRequestId, &empty0, error);
    });
}

std::vector<CTagInfo> KvTraderApiImplement::reqTagInfoSync(KvError& error) {
    error = pendingError("reqTagInfoSync");
    return std::vector<CTagInfo>();
}

void KvTraderApiImplement::reqTagProfitStatics(std::vector<long long> items, int nRequestId,
                                               int /*nJoin*/, int /*nFrom*/, int /*nTo*/) {
    postPending("reqTagProfitStatics",
                [items, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CPortfolioTagProfit> empty0;
                    callback->onReqTagProfitStatics(items, nRequestId, &empty0, error);
                });
}

std::vector<CPortfolioTagProfit> KvTraderApiImplement::reqTagProfitStaticsSync(
    std::vector<long long> /*items*/, KvError& error, int /*nJoin*/, int /*nFrom*/, int /*nTo*/) {
    error = pendingError("reqTagProfitStaticsSync");
    return std::vector<CPortfolioTagProfit>();
}

void KvTraderApiImplement::reqTagPositionStatics(std::vector<long long> items, int nRequestId,
                                                 int /*nFlag*/) {
    postPending("reqTagPositionStatics",
                [items, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CPositionStatics> empty0;
                    callback->onReqTagPositionStatics(items, nRequestId, &empty0, error);
                });
}

std::vector<CPositionStatics> KvTraderApiImplement::reqTagPositionStaticsSync(
    std::vector<long long> /*items*/, KvError& error, int /*nFlag*/) {
    error = pendingError("reqTagPositionStaticsSync");
    return std::vector<CPositionStatics>();
}

void KvTraderApiImplement::reqTagPositionDetail(std::vector<long long> items, int nRequestId,
                                                int /*nFlag*/) {
    postPending("reqTagPositionDetail",
                [items, nRequestId](KvTraderApiCallback* callback, const KvError& error) {
                    std::vector<CPositionDetail> empty0;
                    callback->onReqTagPositionDetail(items, nRequestId, &empty0, error);
                });
}

std::vector<CPositionDetail> KvTraderApiImplement::reqTagPositionDetailSync(
    std::vector<long long> /*items*/, KvError& error, int /*nFlag*/) {
    error = pendingError("reqTagPositionDetailSync");
    return std::vector<CPositionDetail>();
}

}  // namespace kvi
