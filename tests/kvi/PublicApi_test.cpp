// The public interface is a binary contract with host programs: every virtual operation of
// the API class and of the callback interface must sit in its fixed slot with its fixed
// parameter types. The tables below list the operations in the published order, numbered
// from the destructor (1); each row names the exact signature, so a changed parameter fails
// to compile and a moved operation fails its slot check.
#include "kvi/KvTraderApi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace kvi;

namespace {

using Cb = KvTraderApiCallback;
using Api = KvTraderApi;

#if defined(__x86_64__) || defined(__i386__)
#define KV_SLOTS_READABLE 1
#else
#define KV_SLOTS_READABLE 0
#endif

// The vtable index of a virtual member function, read from its member pointer (Itanium C++
// ABI as used on x86: the pointer word holds 1 + the byte offset into the vtable). The
// destructor takes two entries (complete and deleting), so the operation numbered n from the
// destructor sits at index n. -1 for a non-virtual member.
template <class C, class F>
std::ptrdiff_t slotOf(F C::*pmf) {
    struct Rep {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof(pmf) == sizeof(rep), "member pointer layout");
    std::memcpy(&rep, &pmf, sizeof rep);
    if ((rep.ptr & 1u) == 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void*));
}

struct Row {
    int number;
    const char* name;
    std::ptrdiff_t slot;
};

// clang-format off
#define KV_CALLBACK_OPERATIONS(X) \
    X(2, onConnected, (bool, const char*)) \
    X(3, onUserLogin, (const char*, const char*, int, const KvError&)) \
    X(4, onReserved1, ()) \
    X(5, onOrder, (int, int, const char*, const KvError&)) \
    X(6, onDirectOrder, (int, const char*, const char*, const KvError&)) \
    X(7, onCancel, (int, const KvError&)) \
    X(8, onCancelWithRemark, (int, const char*, const KvError&)) \
    X(9, onCancelOrder, (int, const KvError&)) \
    X(10, onCheckStrategy, (int, int, const char*, const KvError&)) \
    X(11, onStrategyOrder, (int, int, const char*, const char*, const KvError&)) \
    X(12, onCancelStrategy, (int, const char*, const KvError&)) \
    X(13, onCancelStrategyOrder, (int, const KvError&)) \
    X(14, onCheck, (int, const CCheckData*, const KvError&)) \
    X(15, onReqAccountDetail, (const char*, int, const CAccountDetail*, bool, const KvError&)) \
    X(16, onBatchReqAccountDetail, (const char*, int, std::vector<CAccountDetail>*, bool, const KvError&)) \
    X(17, onReqAccountDetailWithAccKey, (const char*, int, const char*, const CAccountDetail*, bool, const KvError&)) \
    X(18, onBatchReqAccountDetailWithAccKey, (const char*, int, const char*, std::vector<CAccountDetail>*, bool, const KvError&)) \
    X(19, onReqCreditAccountDetail, (const char*, int, const CCreditAccountDetail*, bool, const KvError&)) \
    X(20, onBatchReqCreditAccountDetail, (const char*, int, std::vector<CCreditAccountDetail>*, bool, const KvError&)) \
    X(21, onReqCreditAccountDetailWithAccKey, (const char*, int, const char*, const CCreditAccountDetail*, bool, const KvError&)) \
    X(22, onBatchReqCreditAccountDetailWithAccKey, (const char*, int, const char*, std::vector<CCreditAccountDetail>*, bool, const KvError&)) \
    X(23, onReqOrderDetail, (const char*, int, const COrderDetail*, bool, const KvError&)) \
    X(24, onBatchReqOrderDetail, (const char*, int, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(25, onReqOrderDetailWithAccKey, (const char*, int, const char*, const COrderDetail*, bool, const KvError&)) \
    X(26, onBatchReqOrderDetailWithAccKey, (const char*, int, const char*, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(27, onReqDealDetail, (const char*, int, const CDealDetail*, bool, const KvError&)) \
    X(28, onBatchReqDealDetail, (const char*, int, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(29, onReqDealDetailWithAccKey, (const char*, int, const char*, const CDealDetail*, bool, const KvError&)) \
    X(30, onBatchReqDealDetailWithAccKey, (const char*, int, const char*, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(31, onReqPositionDetail, (const char*, int, const CPositionDetail*, bool, const KvError&)) \
    X(32, onBatchReqPositionDetail, (const char*, int, std::vector<CPositionDetail>*, bool, const KvError&)) \
    X(33, onReqPositionDetailWithAccKey, (const char*, int, const char*, const CPositionDetail*, bool, const KvError&)) \
    X(34, onBatchReqPositionDetailWithAccKey, (const char*, int, const char*, std::vector<CPositionDetail>*, bool, const KvError&)) \
    X(35, onReqPositionStatics, (const char*, int, const CPositionStatics*, bool, const KvError&)) \
    X(36, onBatchReqPositionStatics, (const char*, int, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(37, onReqPositionStaticsWithAccKey, (const char*, int, const char*, const CPositionStatics*, bool, const KvError&)) \
    X(38, onBatchReqPositionStaticsWithAccKey, (const char*, int, const char*, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(39, onReqFuturePositionStatics, (const char*, int, const char*, std::vector<CFuturePositionStatics>*, bool, const KvError&)) \
    X(40, onReqInitialPositionStatics, (const char*, int, const char*, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(41, onReqStkcompacts, (const char*, int, const CStkCompacts*, bool, const KvError&)) \
    X(42, onBatchReqStkcompacts, (const char*, int, std::vector<CStkCompacts>*, bool, const KvError&)) \
    X(43, onReqStkcompactsWithAccKey, (const char*, int, const char*, const CStkCompacts*, bool, const KvError&)) \
    X(44, onBatchReqStkcompactsWithAccKey, (const char*, int, const char*, std::vector<CStkCompacts>*, bool, const KvError&)) \
    X(45, onReqCoveredStockPosition, (const char*, int, const CCoveredStockPosition*, bool, const KvError&)) \
    X(46, onBatchReqCoveredStockPosition, (const char*, int, std::vector<CCoveredStockPosition>*, bool, const KvError&)) \
    X(47, onReqCoveredStockPositionWithAccKey, (const char*, int, const char*, const CCoveredStockPosition*, bool, const KvError&)) \
    X(48, onBatchReqCoveredStockPositionWithAccKey, (const char*, int, const char*, std::vector<CCoveredStockPosition>*, bool, const KvError&)) \
    X(49, onReqProductData, (int, const CProductData*, bool, const KvError&)) \
    X(50, onBatchReqProductData, (int, std::vector<CProductData>*, bool, const KvError&)) \
    X(51, onReqCInstrumentDetail, (const char*, int, const CInstrumentDetail*, bool, const KvError&)) \
    X(52, onBatchReqCInstrumentDetail, (const char*, int, std::vector<CInstrumentDetail>*, bool, const KvError&)) \
    X(53, onReqCInstrumentDetailWithAccKey, (const char*, int, const char*, const CInstrumentDetail*, bool, const KvError&)) \
    X(54, onBatchReqCInstrumentDetailWithAccKey, (const char*, int, const char*, std::vector<CInstrumentDetail>*, bool, const KvError&)) \
    X(55, onReqPriceData, (int, const CPriceData*, const KvError&)) \
    X(56, onReqStkOptCombPositionDetail, (const char*, int, const CStockOptionCombPositionDetail*, bool, const KvError&)) \
    X(57, onBatchReqStkOptCombPositionDetail, (const char*, int, std::vector<CStockOptionCombPositionDetail>*, bool, const KvError&)) \
    X(58, onReqStkOptCombPositionDetailWithAccKey, (const char*, int, const char*, const CStockOptionCombPositionDetail*, bool, const KvError&)) \
    X(59, onBatchReqStkOptCombPositionDetailWithAccKey, (const char*, int, const char*, std::vector<CStockOptionCombPositionDetail>*, bool, const KvError&)) \
    X(60, onSubscribQuote, (int, const CSubscribData*, const KvError&)) \
    X(61, onUnSubscribQuote, (int, const CSubscribData*, const KvError&)) \
    X(62, onUnSubscribeMetes, (int, const KvError&)) \
    X(63, onReqReferenceRate, (const char*, int, const CReferenceRate*, bool, const KvError&)) \
    X(64, onBatchReqReferenceRate, (const char*, int, std::vector<CReferenceRate>*, bool, const KvError&)) \
    X(65, onReqReferenceRateWithAccKey, (const char*, int, const char*, const CReferenceRate*, bool, const KvError&)) \
    X(66, onBatchReqReferenceRateWithAccKey, (const char*, int, const char*, std::vector<CReferenceRate>*, bool, const KvError&)) \
    X(67, onReqWPReferenceRate, (const char*, int, const char*, std::vector<CWPReferenceRate>*, const KvError&)) \
    X(68, onReqCreditDetail, (const char*, int, const CCreditDetail*, bool, const KvError&)) \
    X(69, onBatchReqCreditDetail, (const char*, int, std::vector<CCreditDetail>*, bool, const KvError&)) \
    X(70, onReqCreditDetailWithAccKey, (const char*, int, const char*, const CCreditDetail*, bool, const KvError&)) \
    X(71, onBatchReqCreditDetailWithAccKey, (const char*, int, const char*, std::vector<CCreditDetail>*, bool, const KvError&)) \
    X(72, onRtnLoginStatus, (const char*, EBrokerLoginStatus, int, const char*)) \
    X(73, onRtnLoginStatusWithActKey, (const char*, EBrokerLoginStatus, int, const char*, const char*)) \
    X(74, onRtnLoginStatusCustom, (const char*, EBrokerLoginStatus, int, const char*, const char*, const char*)) \
    X(75, onRtnOrder, (const COrderInfo*)) \
    X(76, onRtnOrderStat, (const COrderStat*)) \
    X(77, onRtnOrderDetail, (const COrderDetail*)) \
    X(78, onRtnDealDetail, (const CDealDetail*)) \
    X(79, onRtnOrderError, (const COrderError*)) \
    X(80, onRtnCancelError, (const CCancelError*)) \
    X(81, onRtnAccountDetail, (const char*, const CAccountDetail*)) \
    X(82, onReserved2, ()) \
    X(83, onRtnNetValue, (const CNetValue*)) \
    X(84, onRtnPriceData, (const CPriceData&)) \
    X(85, onCustomTimer, ()) \
    X(86, onNamedTimer, (const char*)) \
    X(87, onOperateTask, (const char*, int, const char*, const KvError&)) \
    X(88, onModifyAlgoCommands, (int, int, const char*, const KvError&)) \
    X(89, onReqSubscribeInfo, (const char*, int, const CSubscribeInfo*, bool, const KvError&)) \
    X(90, onReqEnquirySubscribeInfo, (const char*, int, const char*, std::vector<CEnquirySubscribeInfo>*, const KvError&)) \
    X(91, onBatchReqSubscribeInfo, (const char*, int, std::vector<CSubscribeInfo>*, bool, const KvError&)) \
    X(92, onReqSubscribeInfoWithAccKey, (const char*, int, const char*, const CSubscribeInfo*, bool, const KvError&)) \
    X(93, onBatchReqSubscribeInfoWithAccKey, (const char*, int, const char*, std::vector<CSubscribeInfo>*, bool, const KvError&)) \
    X(94, onReqStkUnCloseCompact, (const char*, int, const CStkUnClosedCompacts*, bool, const KvError&)) \
    X(95, onBatchReqStkUnCloseCompact, (const char*, int, std::vector<CStkUnClosedCompacts>*, bool, const KvError&)) \
    X(96, onReqStkUnCloseCompactWithAccKey, (const char*, int, const char*, const CStkUnClosedCompacts*, bool, const KvError&)) \
    X(97, onBatchReqStkUnCloseCompactWithAccKey, (const char*, int, const char*, std::vector<CStkUnClosedCompacts>*, bool, const KvError&)) \
    X(98, onReqStkClosedCompact, (const char*, int, const CStkClosedCompacts*, bool, const KvError&)) \
    X(99, onBatchReqStkClosedCompact, (const char*, int, std::vector<CStkClosedCompacts>*, bool, const KvError&)) \
    X(100, onReqStkClosedCompactWithAccKey, (const char*, int, const char*, const CStkClosedCompacts*, bool, const KvError&)) \
    X(101, onBatchReqStkClosedCompactWithAccKey, (const char*, int, const char*, std::vector<CStkClosedCompacts>*, bool, const KvError&)) \
    X(102, onReqAccountKey, (int, const CAccountKey*, bool, const KvError&)) \
    X(103, onBatchReqAccountKey, (int, std::vector<CAccountKey>*, bool, const KvError&)) \
    X(104, onReqOrderDetailBySysID, (const char*, int, const char*, const char*, const char*, const COrderDetail*, const KvError&)) \
    X(105, onReqDealDetailBySysID, (const char*, int, const char*, const char*, const CDealDetail*, bool, const KvError&)) \
    X(106, onBatchReqDealDetailBySysID, (const char*, int, const char*, const char*, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(107, onReqDealDetailBySysIDWithAccKey, (const char*, int, const char*, const char*, const char*, const CDealDetail*, bool, const KvError&)) \
    X(108, onBatchReqDealDetailBySysIDWithAccKey, (const char*, int, const char*, const char*, const char*, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(109, onReqDeliveryDetail, (const char*, int, const CDeliveryDetail*, bool, const KvError&)) \
    X(110, onBatchReqDeliveryDetail, (const char*, int, std::vector<CDeliveryDetail>*, bool, const KvError&)) \
    X(111, onReqDeliveryDetailWithAccKey, (const char*, int, const char*, const CDeliveryDetail*, bool, const KvError&)) \
    X(112, onBatchReqDeliveryDetailWithAccKey, (const char*, int, const char*, std::vector<CDeliveryDetail>*, bool, const KvError&)) \
    X(113, onReqSingleInstrumentInfo, (int, const CInstrumentInfo*, const KvError&)) \
    X(114, onRtnExchangeStatus, (const CExchangeStatus*)) \
    X(115, onRtnCreditDetail, (const CCreditDetail*)) \
    X(116, onReqOpVolume, (const char*, int, const char*, int, bool, const KvError&)) \
    X(117, onReqOpVolumeWithAccKey, (const char*, int, const char*, const char*, int, bool, const KvError&)) \
    X(118, onReqCanOrderVolume, (const char*, int, const char*, const char*, const char*, int, const KvError&)) \
    X(119, onReqCreditSloCode, (const char*, int, const CCreditSloCode*, bool, const KvError&)) \
    X(120, onBatchReqCreditSloCode, (const char*, int, std::vector<CCreditSloCode>*, bool, const KvError&)) \
    X(121, onReqCreditSloCodeWithAccKey, (const char*, int, const char*, const CCreditSloCode*, bool, const KvError&)) \
    X(122, onBatchReqCreditSloCodeWithAccKey, (const char*, int, const char*, std::vector<CCreditSloCode>*, bool, const KvError&)) \
    X(123, onReqCreditSubjects, (const char*, int, const CCreditSubjects*, bool, const KvError&)) \
    X(124, onBatchReqCreditSubjects, (const char*, int, std::vector<CCreditSubjects>*, bool, const KvError&)) \
    X(125, onReqCreditSubjectsWithAccKey, (const char*, int, const char*, const CCreditSubjects*, bool, const KvError&)) \
    X(126, onBatchReqCreditSubjectsWithAccKey, (const char*, int, const char*, std::vector<CCreditSubjects>*, bool, const KvError&)) \
    X(127, onReqCreditAssure, (const char*, int, const CCreditAssure*, bool, const KvError&)) \
    X(128, onBatchReqCreditAssure, (const char*, int, std::vector<CCreditAssure>*, bool, const KvError&)) \
    X(129, onReqCreditAssureWithAccKey, (const char*, int, const char*, const CCreditAssure*, bool, const KvError&)) \
    X(130, onBatchReqCreditAssureWithAccKey, (const char*, int, const char*, std::vector<CCreditAssure>*, bool, const KvError&)) \
    X(131, onReqTransferBank, (const char*, int, const CQueryBankInfo*, bool, const KvError&)) \
    X(132, onBatchReqTransferBank, (const char*, int, std::vector<CQueryBankInfo>*, bool, const KvError&)) \
    X(133, onReqTransferBankWithAccKey, (const char*, int, const char*, const CQueryBankInfo*, bool, const KvError&)) \
    X(134, onBatchReqTransferBankWithAccKey, (const char*, int, const char*, std::vector<CQueryBankInfo>*, bool, const KvError&)) \
    X(135, onReqTransferSerial, (const char*, int, const CTransferSerial*, bool, const KvError&)) \
    X(136, onBatchReqTransferSerial, (const char*, int, std::vector<CTransferSerial>*, bool, const KvError&)) \
    X(137, onReqTransferSerialWithAccKey, (const char*, int, const char*, const CTransferSerial*, bool, const KvError&)) \
    X(138, onBatchReqTransferSerialWithAccKey, (const char*, int, const char*, std::vector<CTransferSerial>*, bool, const KvError&)) \
    X(139, onReqBankAmount, (const char*, int, const CQueryBankAmount*, const KvError&)) \
    X(140, onReqBankAmountWithAccKey, (const char*, int, const char*, const CQueryBankAmount*, const KvError&)) \
    X(141, onTransfer, (int, const KvError&)) \
    X(142, onReqInstrumentInfoByMarket, (int, const CInstrumentInfo*, bool, const KvError&)) \
    X(143, onBatchReqInstrumentInfoByMarket, (int, std::vector<CInstrumentInfo>*, bool, const KvError&)) \
    X(144, onReqInstrumentInfoByMarketWithMkt, (int, const char*, const CInstrumentInfo*, bool, const KvError&)) \
    X(145, onBatchReqInstrumentInfoByMarketWithMkt, (int, const char*, std::vector<CInstrumentInfo>*, bool, const KvError&)) \
    X(146, onReqCanCancelOrderDetail, (const char*, int, const COrderDetail*, bool, const KvError&)) \
    X(147, onBatchReqCanCancelOrderDetail, (const char*, int, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(148, onReqCanCancelOrderDetailWithAccKey, (const char*, int, const char*, const COrderDetail*, bool, const KvError&)) \
    X(149, onBatchReqCanCancelOrderDetailWithAccKey, (const char*, int, const char*, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(150, onReqCommandsInfo, (int, const COrderInfo*, bool, const KvError&)) \
    X(151, onReqCommandsInfoWithAccKey, (int, std::vector<COrderInfo>*, bool, const KvError&)) \
    X(152, onBatchReqCommandsInfo, (int, std::vector<COrderInfo>*, bool, const KvError&)) \
    X(153, onFundTransfer, (int, const KvError&)) \
    X(154, onSecuTransfer, (int, const KvError&)) \
    X(155, onReqComFund, (const char*, int, const CStockComFund*, bool, const KvError&)) \
    X(156, onBatchReqComFund, (const char*, int, std::vector<CStockComFund>*, bool, const KvError&)) \
    X(157, onReqComFundWithAccKey, (const char*, int, const char*, const CStockComFund*, bool, const KvError&)) \
    X(158, onBatchReqComFundWithAccKey, (const char*, int, const char*, std::vector<CStockComFund>*, bool, const KvError&)) \
    X(159, onReqComPosition, (const char*, int, const CStockComPosition*, bool, const KvError&)) \
    X(160, onBatchReqComPosition, (const char*, int, std::vector<CStockComPosition>*, bool, const KvError&)) \
    X(161, onReqComPositionWithAccKey, (const char*, int, const char*, const CStockComPosition*, bool, const KvError&)) \
    X(162, onBatchReqComPositionWithAccKey, (const char*, int, const char*, std::vector<CStockComPosition>*, bool, const KvError&)) \
    X(163, onRtnAlgoError, (int, const char*, const KvError&)) \
    X(164, onRtnRCMsg, (const char*, const char*, const char*)) \
    X(165, onReqTradeDay, (const char*, int, const KvError&)) \
    X(166, onReqHistoryOrderDetail, (const char*, int, const COrderDetail*, bool, const KvError&)) \
    X(167, onBatchReqHistoryOrderDetail, (const char*, int, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(168, onReqHistoryOrderDetailWithAccKey, (const char*, int, const char*, const COrderDetail*, bool, const KvError&)) \
    X(169, onBatchReqHistoryOrderDetailWithAccKey, (const char*, int, const char*, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(170, onReqHistoryDealDetail, (const char*, int, const CDealDetail*, bool, const KvError&)) \
    X(171, onBatchReqHistoryDealDetail, (const char*, int, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(172, onReqHistoryDealDetailWithAccKey, (const char*, int, const char*, const CDealDetail*, bool, const KvError&)) \
    X(173, onBatchReqHistoryDealDetailWithAccKey, (const char*, int, const char*, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(174, onReqHistoryPositionStatics, (const char*, int, const CPositionStatics*, bool, const KvError&)) \
    X(175, onBatchReqHistoryPositionStatics, (const char*, int, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(176, onReqHistoryPositionStaticsWithAccKey, (const char*, int, const char*, const CPositionStatics*, bool, const KvError&)) \
    X(177, onBatchReqHistoryPositionStaticsWithAccKey, (const char*, int, const char*, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(178, onReqFtAccCommissionRateDetail, (const char*, int, const char*, const CCommissionRateDetail*, const KvError&)) \
    X(179, onReqFtAccMarginRateDetail, (const char*, int, const char*, const CMarginRateDetail*, bool, const KvError&)) \
    X(180, onReqProductIds, (int, int, const char*, bool)) \
    X(181, onCreatePortfolio, (int, int, const char*, const KvError&)) \
    X(182, onReqProductPortfolio, (int, int, const CPortfolioInfo*, bool, const KvError&)) \
    X(183, onBatchReqProductPortfolio, (int, int, std::vector<CPortfolioInfo>*, bool, const KvError&)) \
    X(184, onReqPortfolioOrder, (int, int, const COrderDetail*, bool, const KvError&)) \
    X(185, onBatchReqPortfolioOrder, (int, int, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(186, onReqPortfolioMultiOrder, (int, int, const COrderDetail*, bool, const KvError&)) \
    X(187, onBatchReqPortfolioMultiOrder, (int, int, std::vector<COrderDetail>*, bool, const KvError&)) \
    X(188, onReqPortfolioDeal, (int, int, const CDealDetail*, bool, const KvError&)) \
    X(189, onBatchReqPortfolioDeal, (int, int, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(190, onReqPortfolioMultiDeal, (int, int, const CDealDetail*, bool, const KvError&)) \
    X(191, onBatchReqPortfolioMultiDeal, (int, int, std::vector<CDealDetail>*, bool, const KvError&)) \
    X(192, onReqPortfolioPosition, (int, int, const CPositionStatics*, bool, const KvError&)) \
    X(193, onBatchReqPortfolioPosition, (int, int, std::vector<CPositionStatics>*, bool, const KvError&)) \
    X(194, onReqStrategyInfo, (const char*, int, const char*, const CStrategyInfo*, bool, const KvError&)) \
    X(195, onBatchReqStrategyInfo, (const char*, int, const char*, std::vector<CStrategyInfo>*, bool, const KvError&)) \
    X(196, onReqSecuAccount, (const char*, int, const char*, const CSecuAccount*, bool, const KvError&)) \
    X(197, onBatchReqSecuAccount, (const char*, int, const char*, std::vector<CSecuAccount>*, bool, const KvError&)) \
    X(198, onReqAccountStatus, (int, const char*, bool)) \
    X(199, onPause, (int, const char*, const KvError&)) \
    X(200, onResume, (int, const char*, const KvError&)) \
    X(201, onReqPortfolioStat, (int, int, const CPortfolioStat*, bool, const KvError&)) \
    X(202, onReqExchangeStatus, (const char*, int, const char*, std::vector<CExchangeStatus>*, const KvError&)) \
    X(203, onReqSvrFsmpslqLendacct, (int, std::vector<CSvrFsmpslqLendacct>*, const KvError&)) \
    X(204, onReqSvrFsmpslpRefbreport, (int, std::vector<CSvrFsmpslpRefbreportQryResp>*, const KvError&)) \
    X(205, onReqAgentSvrFsmpslpHq, (int, std::vector<CtAgentSvrFsmpslpHqQryResp>*, const KvError&)) \
    X(206, onReqSvrFsmpslpHq, (const char*, int, std::vector<CSvrFsmpslpHqQryResp>*, const KvError&)) \
    X(207, onReqSvrFsmpslpHqIssue, (int, const char*, const KvError&)) \
    X(208, onReqFsmpslpHqCancel, (int, const char*, const KvError&)) \
    X(209, onReqSvrFsmpslpHqComfirm, (int, const char*, const KvError&)) \
    X(210, onReqAppointOrder, (const char*, int, const char*, const KvError&)) \
    X(211, onReqAppointCancel, (const char*, int, const char*, const KvError&)) \
    X(212, onReqNegotiateOrder, (const char*, int, const char*, const KvError&)) \
    X(213, onReqNegotiateQuoterDetail, (const char*, int, std::vector<CNegotiateQuoterDetailResp>*, const KvError&)) \
    X(214, onReqCashcompact, (const char*, int, std::vector<CCashcompact>*, const KvError&)) \
    X(215, onReqReturnApply, (const char*, int, std::vector<CReturnApplyResp>*, const KvError&)) \
    X(216, onReqStockSource, (const char*, int, std::vector<CStockSource>*, const KvError&)) \
    X(217, onReqExtFsmpslpApply, (const char*, int, const char*, const KvError&)) \
    X(218, onReqExtFsmpslpOpphqRate, (const char*, int, std::vector<CExtFsmpslpOpphqRateResp>*, const KvError&)) \
    X(219, onReqExtFsmpslphqIssue, (const char*, int, const char*, const KvError&)) \
    X(220, onReqExtFsmpslpCancel, (const char*, int, const char*, const KvError&)) \
    X(221, onReqEtfDetails, (int, std::vector<CETFPCFDetail>*, const KvError&)) \
    X(222, onReqETFComponentStockInfo, (int, std::vector<CETFComponentStockInfo>*, const KvError&)) \
    X(223, onReqUserConfig, (int, std::vector<CUserConfig>*, const KvError&)) \
    X(224, onReqFundFlow, (const char*, int, const char*, std::vector<CFundFlow>*, const KvError&)) \
    X(225, onRtnMarketAndTradeDay, (const char*, const char*)) \
    X(226, onUpdateCommandCondition, (int, int, const char*, const KvError&)) \
    X(227, onReqTagInfo, (int, std::vector<CTagInfo>*, const KvError&)) \
    X(228, onReqTagProfitStatics, (std::vector<long long>, int, std::vector<CPortfolioTagProfit>*, const KvError&)) \
    X(229, onReqTagPositionStatics, (std::vector<long long>, int, std::vector<CPositionStatics>*, const KvError&)) \
    X(230, onReqTagPositionDetail, (std::vector<long long>, int, std::vector<CPositionDetail>*, const KvError&)) \

#define KV_API_OPERATIONS(X) \
    X(2, void, setCallback, (KvTraderApiCallback*)) \
    X(3, bool, init, (const char*)) \
    X(4, KvError, initSync, (const char*)) \
    X(5, void, join, ()) \
    X(6, void, join_async, ()) \
    X(7, void, joinAll_async, ()) \
    X(8, void, destroy, ()) \
    X(9, const char*, getUserName, ()) \
    X(10, const char*, getVersion, ()) \
    X(11, KvError, getKey, (const char*, CAccountKey*, int)) \
    X(12, int, reqProductIdByAccountKey, (const char*)) \
    X(13, void, enableOrderStat, (bool)) \
    X(14, void, enableCmdCancelOrder, ()) \
    X(15, KvError, userLoginSync, (const char*, const char*, const char*, const char*, const char*)) \
    X(16, void, userLogin, (const char*, const char*, int, const char*, const char*, const char*)) \
    X(17, void, userLogout, (const char*, const char*, int)) \
    X(18, CAccountDetail, reqAccountDetailSync, (const char*, KvError&, const char*)) \
    X(19, void, reqAccountDetail, (const char*, int, const char*)) \
    X(20, std::vector<CAccountDetail>, reqAccountDetailSyncWithProductId, (KvError&, int)) \
    X(21, void, reqOrderDetail, (const char*, int, const char*)) \
    X(22, void, reqOrderDetail_sync, (const char*, int, const char*)) \
    X(23, std::vector<COrderDetail>, reqOrderDetailSync, (const char*, KvError&, const char*)) \
    X(24, void, reqOrderDetail, (const char*, int, int, const char*)) \
    X(25, std::vector<COrderDetail>, reqOrderDetailSyncByOrderID, (const char*, KvError&, int, const char*)) \
    X(26, std::vector<CDealDetail>, reqDealDetailSync, (const char*, KvError&, const char*)) \
    X(27, std::vector<CDealDetail>, reqDealDetailSyncWithProductId, (KvError&, int)) \
    X(28, std::vector<CDealStatics>, reqDealStaticsSync, (const char*, KvError&, const char*)) \
    X(29, std::vector<CDealStatics>, reqDealStaticsSyncWithProductId, (KvError&, int)) \
    X(30, std::vector<CDealDetail>, reqDealDetailSyncByOrderID, (const char*, KvError&, int, const char*)) \
    X(31, void, reqDealDetail, (const char*, int, const char*)) \
    X(32, void, reqDealDetail_sync, (const char*, int, const char*)) \
    X(33, void, reqDealDetail, (const char*, int, int, const char*)) \
    X(34, void, reqPositionDetail, (const char*, int, const char*)) \
    X(35, std::vector<CPositionDetail>, reqPositionDetailSync, (const char*, KvError&, const char*)) \
    X(36, void, reqPositionDetail_sync, (const char*, int, const char*)) \
    X(37, void, reqPositionStatics, (const char*, int, const char*)) \
    X(38, std::vector<CPositionStatics>, reqPositionStaticsSync, (const char*, KvError&, const char*)) \
    X(39, void, reqFuturePositionStatics, (const char*, int, const char*)) \
    X(40, std::vector<CFuturePositionStatics>, reqFuturePositionStaticsSync, (const char*, KvError&, const char*)) \
    X(41, void, reqPositionStatics_sync, (const char*, int, const char*)) \
    X(42, void, reqInitialPositionStatics, (const char*, int, const char*)) \
    X(43, std::vector<CPositionStatics>, reqInitialPositionStaticsSync, (const char*, KvError&, const char*)) \
    X(44, std::vector<CPositionStatics>, reqPositionStaticsSyncWithProductId, (KvError&, int)) \
    X(45, void, reqStkcompacts, (const char*, int, const char*)) \
    X(46, void, reqCoveredStockPosition, (const char*, int, const char*)) \
    X(47, void, reqStkOptCombPositionDetail, (const char*, int, const char*)) \
    X(48, void, reqPriceData, (const char*, const char*, int)) \
    X(49, CPriceData, reqPriceDataSync, (const char*, const char*, KvError&)) \
    X(50, void, reqPriceDataByMarket, (const char*, int, int)) \
    X(51, void, reqInstrumentDetail, (const char*, int, const char*)) \
    X(52, void, subscribQuote, (const CSubscribData*, int)) \
    X(53, void, batchSubscribQuote, (const std::vector<CSubscribData>*, int)) \
    X(54, void, unSubscribQuote, (const CSubscribData*, int)) \
    X(55, void, batchUnSubscribQuote, (const std::vector<CSubscribData>*, int)) \
    X(56, void, unSubscribeMetes, (const std::vector<int>*, int)) \
    X(57, void, reqGGTReferenceRate, (const char*, int, const char*)) \
    X(58, void, reqWPReferenceRate, (const char*, int, const char*)) \
    X(59, void, reqCreditDetail, (const char*, int, const char*)) \
    X(60, CCreditDetail, reqCreditDetailSync, (const char*, KvError&, const char*)) \
    X(61, int, orderSync, (const COrdinaryOrder*, KvError&, const char*)) \
    X(62, void, order, (const COrdinaryOrder*, int, const char*)) \
    X(63, void, directOrder, (const COrdinaryOrder*, int, const char*)) \
    X(64, void, order, (const CGroupOrder*, int, const char*)) \
    X(65, int, orderSync, (const CAlgGroupOrder*, KvError&, const char*)) \
    X(66, void, order, (const CAlgGroupOrder*, int, const char*)) \
    X(67, int, orderSync, (const CExternAlgGroupOrder*, KvError&, const char*)) \
    X(68, void, order, (const CExternAlgGroupOrder*, int, const char*)) \
    X(69, int, orderSync, (const CAlgorithmOrder*, KvError&, const char*)) \
    X(70, void, order, (const CAlgorithmOrder*, int, const char*)) \
    X(71, void, order, (const CRandomOrder*, int, const char*)) \
    X(72, int, orderSync, (const CIntelligentAlgorithmOrder*, KvError&, const char*)) \
    X(73, void, order, (const CIntelligentAlgorithmOrder*, int, const char*)) \
    X(74, int, orderSync, (const CExternAlgorithmOrder*, KvError&, const char*)) \
    X(75, void, order, (const CExternAlgorithmOrder*, int, const char*)) \
    X(76, void, order, (const CPeltranAlgorithmOrder*, int, const char*)) \
    X(77, void, order, (const CPeltranAlgoGroupOrder*, int, const char*)) \
    X(78, void, order, (const CBrovikAlgorithmOrder*, int, const char*)) \
    X(79, void, order, (const COrdinaryGroupOrder*, int, const char*)) \
    X(80, void, cancelSync, (int, KvError&, const char*)) \
    X(81, void, cancel, (int, int)) \
    X(82, void, cancelOrderSync, (const char*, const char*, const char*, const char*, KvError&, const char*)) \
    X(83, void, cancelOrder, (const char*, const char*, const char*, const char*, int, const char*)) \
    X(84, void, checkStrategy, (const COrdinaryOrder*, int, const char*)) \
    X(85, void, checkStrategy, (const COrdinaryGroupOrder*, int, const char*)) \
    X(86, void, strategyOrder, (const COrdinaryOrder*, int, const char*)) \
    X(87, void, cancelStrategy, (int, int)) \
    X(88, void, cancelStrategyOrder, (const char*, const char*, const char*, const char*, int, const char*)) \
    X(89, void, check, (const COrdinaryOrder*, int, const char*)) \
    X(90, CCheckData, checkSync, (const COrdinaryOrder*, KvError&, const char*)) \
    X(91, void, check, (const COrdinaryGroupOrder*, int, const char*)) \
    X(92, CCheckData, checkSync, (const COrdinaryGroupOrder*, KvError&, const char*)) \
    X(93, void, check, (const CGroupOrder*, int, const char*)) \
    X(94, CCheckData, checkSync, (const CGroupOrder*, KvError&, const char*)) \
    X(95, void, reqProductData, (int)) \
    X(96, std::vector<CProductData>, reqProductDataSync, (KvError&)) \
    X(97, void, registerUserSystemInfo, (const char*, const char*, int, const char*, int, const char*, const char*, const char*)) \
    X(98, void, startTimer, (int)) \
    X(99, void, stopTimer, ()) \
    X(100, void, startNamedTimer, (const char*, int, int, bool)) \
    X(101, void, stopNamedTimer, (const char*)) \
    X(102, void, setCmdFrzCheckOption, (int)) \
    X(103, void, operateTask, (const CTaskOpRecord*, const char*, int, const char*)) \
    X(104, void, modifyAlgoCommands, (const CIntelligentAlgorithmOrder*, int, int, const char*)) \
    X(105, void, modifyAlgoCommands, (const CAlgorithmOrder*, int, int, const char*)) \
    X(106, void, reqSubscribeInfo, (const char*, int, const char*)) \
    X(107, void, reqEnquirySubscribeInfo, (const char*, int, const char*)) \
    X(108, void, reqStkUnCloseCompacts, (const char*, int, const char*)) \
    X(109, void, refreshStkUnCloseCompacts, (const char*, int, const char*)) \
    X(110, std::vector<CStkUnClosedCompacts>, reqStkUnCloseCompactsSync, (const char*, KvError&, const char*)) \
    X(111, void, refreshStkClosedCompacts, (const char*, int, const char*)) \
    X(112, void, reqStkClosedCompacts, (const char*, int, const char*)) \
    X(113, std::vector<CStkClosedCompacts>, reqStkClosedCompactsSync, (const char*, KvError&, const char*)) \
    X(114, void, reqOrderDetailNew, (const char*, int, const char*)) \
    X(115, void, reqDealDetailNew, (const char*, int, const char*)) \
    X(116, std::vector<CAccountKey>, reqAccountKeysSync, (KvError&)) \
    X(117, void, reqAccountKeys, (int)) \
    X(118, void, reqOrderDetailBySysID, (const char*, int, const char*, const char*, const char*)) \
    X(119, COrderDetail, reqOrderDetailBySysIDSync, (const char*, KvError&, const char*, const char*, const char*)) \
    X(120, void, reqDealDetailBySysID, (const char*, int, const char*, const char*, const char*)) \
    X(121, void, reqDeliveryDetail, (const char*, const char*, const char*, int, const char*)) \
    X(122, std::vector<CDeliveryDetail>, reqDeliveryDetailSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(123, void, reqSingleInstrumentInfo, (const char*, const char*, int)) \
    X(124, void, reqOpVolume, (const COpVolumeReq*, int, const char*)) \
    X(125, void, reqCanOrderVolume, (const COpVolumeReq*, int, const char*)) \
    X(126, int, reqCanOrderVolumeSync, (const COpVolumeReq*, KvError&, const char*)) \
    X(127, void, reqCreditSloCode, (const char*, int, const char*)) \
    X(128, void, reqCreditSubjects, (const char*, int, const char*)) \
    X(129, void, reqCreditAssure, (const char*, int, const char*)) \
    X(130, void, reqTransferBank, (const char*, int, const char*)) \
    X(131, void, reqTransferSerial, (const char*, const char*, const char*, int, const char*)) \
    X(132, void, reqBankAmount, (const CQueryBankInfo*, int, const char*)) \
    X(133, void, transfer, (const CTransferReq*, int, const char*)) \
    X(134, void, reqInstrumentInfoByMarket, (const char*, int, int)) \
    X(135, std::vector<CInstrumentInfo>, reqInstrumentInfoByMarketSync, (const char*, KvError&, int)) \
    X(136, void, reqCanCancelOrderDetail, (const char*, int, const char*)) \
    X(137, void, reqCommandsInfo, (int)) \
    X(138, std::vector<COrderInfo>, reqCommandsInfoSync, (KvError&)) \
    X(139, void, reqCommandsInfoWithAccKey, (int, const char*)) \
    X(140, std::vector<COrderInfo>, reqCommandsInfoWithAccKeySync, (KvError&, const char*)) \
    X(141, void, fundTransfer, (const CSecuFundTransferReq*, int, const char*)) \
    X(142, void, secuTransfer, (const CSecuFundTransferReq*, int, const char*)) \
    X(143, void, reqComFund, (const char*, int, const char*)) \
    X(144, void, reqComPosition, (const char*, int, const char*)) \
    X(145, void, reqTradeDay, (int)) \
    X(146, void, reqHistoryOrderDetail, (const char*, const char*, const char*, int, const char*)) \
    X(147, std::vector<COrderDetail>, reqHistoryOrderDetailSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(148, void, reqHistoryDealDetail, (const char*, const char*, const char*, int, const char*)) \
    X(149, std::vector<CDealDetail>, reqHistoryDealDetailSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(150, std::vector<CDealDetail>, reqHistoryDealDetailSyncWithProductId, (const char*, const char*, KvError&, int)) \
    X(151, std::vector<CDealStatics>, reqHistoryDealStaticsSyncWithProductId, (const char*, const char*, KvError&, int)) \
    X(152, std::vector<CPositionStatics>, reqHistoryPositionStaticsSyncWithProductId, (const char*, const char*, KvError&, int)) \
    X(153, void, reqHistoryPositionStatics, (const char*, const char*, const char*, int, const char*)) \
    X(154, std::vector<CPositionStatics>, reqHistoryPositionStaticsSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(155, std::vector<CAccountDetail>, reqHistoryAccountDetailSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(156, void, reqFtAccCommissionRateDetail, (const char*, const char*, const char*, int, const char*)) \
    X(157, void, reqFtAccMarginRateDetail, (const char*, const char*, const char*, int, const char*)) \
    X(158, void, reqProductIds, (int)) \
    X(159, void, createPortfolio, (const CNewPortfolioReq*, int)) \
    X(160, void, reqProductPortfolio, (int, int)) \
    X(161, void, reqPortfolioOrder, (int, int, int)) \
    X(162, void, reqPortfolioMultiOrder, (int, int, int, int)) \
    X(163, void, reqPortfolioDeal, (int, int, int)) \
    X(164, void, reqPortfolioMultiDeal, (int, int, int, int)) \
    X(165, void, reqPortfolioPosition, (int, int, int)) \
    X(166, void, reqStrategyInfo, (const char*, int, const char*)) \
    X(167, void, reqSecuAccount, (const char*, int, const char*)) \
    X(168, void, reqAccountStatus, (int, const char*)) \
    X(169, int, reqAccountStatusSync, (const char*)) \
    X(170, void, pause, (int, int)) \
    X(171, void, pauseSync, (int, KvError&)) \
    X(172, void, resume, (int, int)) \
    X(173, void, resumeSync, (int, KvError&)) \
    X(174, void, reqPortfolioStats, (std::vector<int>&, int, int)) \
    X(175, void, reqExchangeStatus, (const char*, int, const char*)) \
    X(176, std::vector<CExchangeStatus>, reqExchangeStatusSync, (const char*, KvError&, const char*)) \
    X(177, const char*, reqEnumItemName, (const char*, int)) \
    X(178, void, reqSvrFsmpslqLendacct, (const char*, int)) \
    X(179, void, reqSvrFsmpslpRefbreport, (const CSvrFsmpslpRefbreportQryReq*, int)) \
    X(180, void, reqAgentSvrFsmpslpHq, (const CtAgentSvrFsmpslpHqQryReq*, int)) \
    X(181, void, reqSvrFsmpslpHq, (const CSvrFsmpslpHqQryReq*, int)) \
    X(182, void, reqSvrFsmpslpHqIssue, (const CSvrFsmpslpHqIssue*, int)) \
    X(183, void, reqFsmpslpHqCancel, (const char*, const char*, int)) \
    X(184, void, reqSvrFsmpslpHqComfirm, (const CSvrFsmpslpHqComfirm*, int)) \
    X(185, void, reqAppointOrder, (const CAppointOrder*, int)) \
    X(186, void, reqAppointCancel, (const CAppointCancel*, int)) \
    X(187, void, reqNegotiateOrder, (const CNegotiateOrder*, int)) \
    X(188, void, reqNegotiateQuoterDetail, (const CNegotiateQuoterDetailReq*, int)) \
    X(189, void, reqCashcompact, (const char*, int, int)) \
    X(190, void, reqReturnApply, (const CReturnApply*, int)) \
    X(191, void, reqStockSource, (const char*, int)) \
    X(192, void, reqExtFsmpslpApply, (const CExtFsmpslpApply*, int)) \
    X(193, void, reqExtFsmpslpOpphqRate, (const CExtFsmpslpOpphqRateReq*, int)) \
    X(194, void, reqExtFsmpslphqIssue, (const CExtFsmpslphqIssue*, int)) \
    X(195, void, reqExtFsmpslpCancel, (const char*, const char*, int)) \
    X(196, void, reqEtfDetails, (int)) \
    X(197, std::vector<CETFPCFDetail>, reqEtfDetailsSync, (KvError&)) \
    X(198, void, reqETFComponentStockInfo, (const char*, const char*, int)) \
    X(199, std::vector<CETFComponentStockInfo>, reqETFComponentStockInfoSync, (const char*, const char*, KvError&)) \
    X(200, void, reqUserConfig, (int, const char*, const char*, const char*, int)) \
    X(201, std::vector<CUserConfig>, reqUserConfigSync, (int, const char*, const char*, const char*, KvError&)) \
    X(202, void, reqFundFlow, (const char*, const char*, const char*, int, const char*)) \
    X(203, std::vector<CFundFlow>, reqFundFlowSync, (const char*, const char*, const char*, KvError&, const char*)) \
    X(204, void, updateCommandConditionSync, (int, const char*, const char*, KvError&)) \
    X(205, void, updateCommandCondition, (int, const char*, const char*, int)) \
    X(206, void, reqTagInfo, (int)) \
    X(207, std::vector<CTagInfo>, reqTagInfoSync, (KvError&)) \
    X(208, void, reqTagProfitStatics, (std::vector<long long>, int, int, int, int)) \
    X(209, std::vector<CPortfolioTagProfit>, reqTagProfitStaticsSync, (std::vector<long long>, KvError&, int, int, int)) \
    X(210, void, reqTagPositionStatics, (std::vector<long long>, int, int)) \
    X(211, std::vector<CPositionStatics>, reqTagPositionStaticsSync, (std::vector<long long>, KvError&, int)) \
    X(212, void, reqTagPositionDetail, (std::vector<long long>, int, int)) \
    X(213, std::vector<CPositionDetail>, reqTagPositionDetailSync, (std::vector<long long>, KvError&, int)) \
    X(214, void, reqTagDealDetail, (std::vector<long long>, int, int)) \
    X(215, std::vector<CDealDetail>, reqTagDealDetailSync, (std::vector<long long>, KvError&, int))

// clang-format on

#define KV_CALLBACK_ROW(n, name, params) \
    Row{n, #name, slotOf(static_cast<void(Cb::*) params>(&Cb::name))},
#define KV_API_ROW(n, result, name, params) \
    Row{n, #name, slotOf(static_cast<result(Api::*) params>(&Api::name))},

std::vector<Row> callbackRows() {
    return {KV_CALLBACK_OPERATIONS(KV_CALLBACK_ROW)};
}
std::vector<Row> apiRows() {
    return {KV_API_OPERATIONS(KV_API_ROW)};
}

template <class T>
std::decay_t<T> sampleArg() {
    return std::decay_t<T>{};
}
template <>
const char* sampleArg<const char*>() {
    return "";
}

template <class... A>
void callWithSamples(Cb& cb, void (Cb::*op)(A...)) {
    (cb.*op)(sampleArg<A>()...);
}

// A host that overrides nothing.
class QuietHost : public KvTraderApiCallback {};

// A host that overrides one answer of a pair.
class PlainOnlyHost : public KvTraderApiCallback {
  public:
    void onReqAccountDetail(const char* accountID, int nRequestId, const CAccountDetail* pRecord,
                            bool isLast, const KvError& error) override {
        ++calls;
        lastRequestId = nRequestId;
        sawNull = pRecord == nullptr;
        lastFlag = isLast;
        lastError = error.errorID();
        account = accountID;
    }
    int calls = 0;
    int lastRequestId = 0;
    bool sawNull = false;
    bool lastFlag = false;
    int lastError = 0;
    std::string account;
};

// A host-side implementation of the API class that leaves enableOrderStat alone.
class NullApi : public KvTraderApi {
  public:
    explicit NullApi(bool* destroyed) : m_destroyed(destroyed) {}
    ~NullApi() override { *m_destroyed = true; }

    void setCallback(KvTraderApiCallback* /*callback*/) override {}
    bool init(const char* /*configPath*/) override { return {}; }
    KvError initSync(const char* /*configPath*/) override { return {}; }
    void join() override {}
    void join_async() override {}
    void joinAll_async() override {}
    void destroy() override {}
    const char* getUserName() override { return ""; }
    const char* getVersion() override { return ""; }
    KvError getKey(const char* /*accountID*/, CAccountKey* /*keys*/, int /*capacity*/) override {
        return {};
    }
    int reqProductIdByAccountKey(const char* /*accountKey*/) override { return {}; }
    void enableCmdCancelOrder() override {}
    KvError userLoginSync(const char* /*userName*/, const char* /*password*/,
                          const char* /*machineInfo*/, const char* /*appId*/,
                          const char* /*authCode*/) override {
        return {};
    }
    void userLogin(const char* /*userName*/, const char* /*password*/, int /*nRequestId*/,
                   const char* /*machineInfo*/, const char* /*appId*/,
                   const char* /*authCode*/) override {}
    void userLogout(const char* /*userName*/, const char* /*password*/,
                    int /*nRequestId*/) override {}
    CAccountDetail reqAccountDetailSync(const char* /*accountID*/, KvError& /*error*/,
                                        const char* /*accountKey*/) override {
        return {};
    }
    void reqAccountDetail(const char* /*accountID*/, int /*nRequestId*/,
                          const char* /*accountKey*/) override {}
    std::vector<CAccountDetail> reqAccountDetailSyncWithProductId(KvError& /*error*/,
                                                                  int /*nProductID*/) override {
        return {};
    }
    void reqOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                        const char* /*accountKey*/) override {}
    void reqOrderDetail_sync(const char* /*accountID*/, int /*nRequestId*/,
                             const char* /*accountKey*/) override {}
    std::vector<COrderDetail> reqOrderDetailSync(const char* /*accountID*/, KvError& /*error*/,
                                                 const char* /*accountKey*/) override {
        return {};
    }
    void reqOrderDetail(const char* /*accountID*/, int /*nRequestId*/, int /*nOrderID*/,
                        const char* /*accountKey*/) override {}
    std::vector<COrderDetail> reqOrderDetailSyncByOrderID(const char* /*accountID*/,
                                                          KvError& /*error*/, int /*nOrderID*/,
                                                          const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CDealDetail> reqDealDetailSync(const char* /*accountID*/, KvError& /*error*/,
                                               const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CDealDetail> reqDealDetailSyncWithProductId(KvError& /*error*/,
                                                            int /*nProductID*/) override {
        return {};
    }
    std::vector<CDealStatics> reqDealStaticsSync(const char* /*accountID*/, KvError& /*error*/,
                                                 const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CDealStatics> reqDealStaticsSyncWithProductId(KvError& /*error*/,
                                                              int /*nProductID*/) override {
        return {};
    }
    std::vector<CDealDetail> reqDealDetailSyncByOrderID(const char* /*accountID*/,
                                                        KvError& /*error*/, int /*nOrderID*/,
                                                        const char* /*accountKey*/) override {
        return {};
    }
    void reqDealDetail(const char* /*accountID*/, int /*nRequestId*/,
                       const char* /*accountKey*/) override {}
    void reqDealDetail_sync(const char* /*accountID*/, int /*nRequestId*/,
                            const char* /*accountKey*/) override {}
    void reqDealDetail(const char* /*accountID*/, int /*nRequestId*/, int /*nOrderID*/,
                       const char* /*accountKey*/) override {}
    void reqPositionDetail(const char* /*accountID*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    std::vector<CPositionDetail> reqPositionDetailSync(const char* /*accountID*/,
                                                       KvError& /*error*/,
                                                       const char* /*accountKey*/) override {
        return {};
    }
    void reqPositionDetail_sync(const char* /*accountID*/, int /*nRequestId*/,
                                const char* /*accountKey*/) override {}
    void reqPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                            const char* /*accountKey*/) override {}
    std::vector<CPositionStatics> reqPositionStaticsSync(const char* /*accountID*/,
                                                         KvError& /*error*/,
                                                         const char* /*accountKey*/) override {
        return {};
    }
    void reqFuturePositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                  const char* /*accountKey*/) override {}
    std::vector<CFuturePositionStatics> reqFuturePositionStaticsSync(
        const char* /*accountID*/, KvError& /*error*/, const char* /*accountKey*/) override {
        return {};
    }
    void reqPositionStatics_sync(const char* /*accountID*/, int /*nRequestId*/,
                                 const char* /*accountKey*/) override {}
    void reqInitialPositionStatics(const char* /*accountID*/, int /*nRequestId*/,
                                   const char* /*accountKey*/) override {}
    std::vector<CPositionStatics> reqInitialPositionStaticsSync(
        const char* /*accountID*/, KvError& /*error*/, const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CPositionStatics> reqPositionStaticsSyncWithProductId(KvError& /*error*/,
                                                                      int /*nProductID*/) override {
        return {};
    }
    void reqStkcompacts(const char* /*accountID*/, int /*nRequestId*/,
                        const char* /*accountKey*/) override {}
    void reqCoveredStockPosition(const char* /*accountID*/, int /*nRequestId*/,
                                 const char* /*accountKey*/) override {}
    void reqStkOptCombPositionDetail(const char* /*accountID*/, int /*nRequestId*/,
                                     const char* /*accountKey*/) override {}
    void reqPriceData(const char* /*exchangeID*/, const char* /*instrumentID*/,
                      int /*nRequestId*/) override {}
    CPriceData reqPriceDataSync(const char* /*exchangeID*/, const char* /*instrumentID*/,
                                KvError& /*error*/) override {
        return {};
    }
    void reqPriceDataByMarket(const char* /*market*/, int /*nRequestId*/,
                              int /*tradable*/) override {}
    void reqInstrumentDetail(const char* /*accountID*/, int /*nRequestId*/,
                             const char* /*accountKey*/) override {}
    void subscribQuote(const CSubscribData* /*pSubscribData*/, int /*nRequestId*/) override {}
    void batchSubscribQuote(const std::vector<CSubscribData>* /*pSubscribDatas*/,
                            int /*nRequestId*/) override {}
    void unSubscribQuote(const CSubscribData* /*pSubscribData*/, int /*nRequestId*/) override {}
    void batchUnSubscribQuote(const std::vector<CSubscribData>* /*pSubscribDatas*/,
                              int /*nRequestId*/) override {}
    void unSubscribeMetes(const std::vector<int>* /*metes*/, int /*nRequestId*/) override {}
    void reqGGTReferenceRate(const char* /*accountID*/, int /*nRequestId*/,
                             const char* /*accountKey*/) override {}
    void reqWPReferenceRate(const char* /*accountID*/, int /*nRequestId*/,
                            const char* /*accountKey*/) override {}
    void reqCreditDetail(const char* /*accountID*/, int /*nRequestId*/,
                         const char* /*accountKey*/) override {}
    CCreditDetail reqCreditDetailSync(const char* /*accountID*/, KvError& /*error*/,
                                      const char* /*accountKey*/) override {
        return {};
    }
    int orderSync(const COrdinaryOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const COrdinaryOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void directOrder(const COrdinaryOrder* /*order*/, int /*nRequestId*/,
                     const char* /*accountKey*/) override {}
    void order(const CGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    int orderSync(const CAlgGroupOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const CAlgGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    int orderSync(const CExternAlgGroupOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const CExternAlgGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    int orderSync(const CAlgorithmOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const CAlgorithmOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void order(const CRandomOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    int orderSync(const CIntelligentAlgorithmOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const CIntelligentAlgorithmOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    int orderSync(const CExternAlgorithmOrder* /*order*/, KvError& /*error*/,
                  const char* /*accountKey*/) override {
        return {};
    }
    void order(const CExternAlgorithmOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void order(const CPeltranAlgorithmOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void order(const CPeltranAlgoGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void order(const CBrovikAlgorithmOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void order(const COrdinaryGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    void cancelSync(int /*nOrderID*/, KvError& /*error*/, const char* /*accountKey*/) override {}
    void cancel(int /*nOrderID*/, int /*nRequestId*/) override {}
    void cancelOrderSync(const char* /*accountID*/, const char* /*orderSysID*/,
                         const char* /*exchangeID*/, const char* /*instrumentID*/,
                         KvError& /*error*/, const char* /*accountKey*/) override {}
    void cancelOrder(const char* /*accountID*/, const char* /*orderSysID*/,
                     const char* /*exchangeID*/, const char* /*instrumentID*/, int /*nRequestId*/,
                     const char* /*accountKey*/) override {}
    void checkStrategy(const COrdinaryOrder* /*order*/, int /*nRequestId*/,
                       const char* /*accountKey*/) override {}
    void checkStrategy(const COrdinaryGroupOrder* /*order*/, int /*nRequestId*/,
                       const char* /*accountKey*/) override {}
    void strategyOrder(const COrdinaryOrder* /*order*/, int /*nRequestId*/,
                       const char* /*accountKey*/) override {}
    void cancelStrategy(int /*nOrderID*/, int /*nRequestId*/) override {}
    void cancelStrategyOrder(const char* /*accountID*/, const char* /*orderSysID*/,
                             const char* /*exchangeID*/, const char* /*instrumentID*/,
                             int /*nRequestId*/, const char* /*accountKey*/) override {}
    void check(const COrdinaryOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    CCheckData checkSync(const COrdinaryOrder* /*order*/, KvError& /*error*/,
                         const char* /*accountKey*/) override {
        return {};
    }
    void check(const COrdinaryGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    CCheckData checkSync(const COrdinaryGroupOrder* /*order*/, KvError& /*error*/,
                         const char* /*accountKey*/) override {
        return {};
    }
    void check(const CGroupOrder* /*order*/, int /*nRequestId*/,
               const char* /*accountKey*/) override {}
    CCheckData checkSync(const CGroupOrder* /*order*/, KvError& /*error*/,
                         const char* /*accountKey*/) override {
        return {};
    }
    void reqProductData(int /*nRequestId*/) override {}
    std::vector<CProductData> reqProductDataSync(KvError& /*error*/) override { return {}; }
    void registerUserSystemInfo(const char* /*key*/, const char* /*publicAddr*/,
                                int /*sysInfoLength*/, const char* /*sysInfo*/, int /*nRequestId*/,
                                const char* /*accountKey*/, const char* /*appId*/,
                                const char* /*authCode*/) override {}
    void startTimer(int /*millisec*/) override {}
    void stopTimer() override {}
    void startNamedTimer(const char* /*name*/, int /*millisec*/, int /*startTime*/,
                         bool /*nextDay*/) override {}
    void stopNamedTimer(const char* /*name*/) override {}
    void setCmdFrzCheckOption(int /*option*/) override {}
    void operateTask(const CTaskOpRecord* /*pTaskOp*/, const char* /*accountID*/,
                     int /*nRequestId*/, const char* /*accountKey*/) override {}
    void modifyAlgoCommands(const CIntelligentAlgorithmOrder* /*order*/, int /*nOrderID*/,
                            int /*nRequestId*/, const char* /*accountKey*/) override {}
    void modifyAlgoCommands(const CAlgorithmOrder* /*order*/, int /*nOrderID*/, int /*nRequestId*/,
                            const char* /*accountKey*/) override {}
    void reqSubscribeInfo(const char* /*accountID*/, int /*nRequestId*/,
                          const char* /*accountKey*/) override {}
    void reqEnquirySubscribeInfo(const char* /*accountID*/, int /*nRequestId*/,
                                 const char* /*accountKey*/) override {}
    void reqStkUnCloseCompacts(const char* /*accountID*/, int /*nRequestId*/,
                               const char* /*accountKey*/) override {}
    void refreshStkUnCloseCompacts(const char* /*accountID*/, int /*nRequestId*/,
                                   const char* /*accountKey*/) override {}
    std::vector<CStkUnClosedCompacts> reqStkUnCloseCompactsSync(
        const char* /*accountID*/, KvError& /*error*/, const char* /*accountKey*/) override {
        return {};
    }
    void refreshStkClosedCompacts(const char* /*accountID*/, int /*nRequestId*/,
                                  const char* /*accountKey*/) override {}
    void reqStkClosedCompacts(const char* /*accountID*/, int /*nRequestId*/,
                              const char* /*accountKey*/) override {}
    std::vector<CStkClosedCompacts> reqStkClosedCompactsSync(const char* /*accountID*/,
                                                             KvError& /*error*/,
                                                             const char* /*accountKey*/) override {
        return {};
    }
    void reqOrderDetailNew(const char* /*accountID*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    void reqDealDetailNew(const char* /*accountID*/, int /*nRequestId*/,
                          const char* /*accountKey*/) override {}
    std::vector<CAccountKey> reqAccountKeysSync(KvError& /*error*/) override { return {}; }
    void reqAccountKeys(int /*nRequestId*/) override {}
    void reqOrderDetailBySysID(const char* /*accountID*/, int /*nRequestId*/,
                               const char* /*orderSysID*/, const char* /*exchangeID*/,
                               const char* /*accountKey*/) override {}
    COrderDetail reqOrderDetailBySysIDSync(const char* /*accountID*/, KvError& /*error*/,
                                           const char* /*orderSysID*/, const char* /*exchangeID*/,
                                           const char* /*accountKey*/) override {
        return {};
    }
    void reqDealDetailBySysID(const char* /*accountID*/, int /*nRequestId*/,
                              const char* /*orderSysID*/, const char* /*exchangeID*/,
                              const char* /*accountKey*/) override {}
    void reqDeliveryDetail(const char* /*accountID*/, const char* /*startDate*/,
                           const char* /*endDate*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    std::vector<CDeliveryDetail> reqDeliveryDetailSync(const char* /*accountID*/,
                                                       const char* /*startDate*/,
                                                       const char* /*endDate*/, KvError& /*error*/,
                                                       const char* /*accountKey*/) override {
        return {};
    }
    void reqSingleInstrumentInfo(const char* /*exchangeID*/, const char* /*instrumentID*/,
                                 int /*nRequestId*/) override {}
    void reqOpVolume(const COpVolumeReq* /*pReq*/, int /*nRequestId*/,
                     const char* /*accountKey*/) override {}
    void reqCanOrderVolume(const COpVolumeReq* /*pReq*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    int reqCanOrderVolumeSync(const COpVolumeReq* /*pReq*/, KvError& /*error*/,
                              const char* /*accountKey*/) override {
        return {};
    }
    void reqCreditSloCode(const char* /*accountID*/, int /*nRequestId*/,
                          const char* /*accountKey*/) override {}
    void reqCreditSubjects(const char* /*accountID*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    void reqCreditAssure(const char* /*accountID*/, int /*nRequestId*/,
                         const char* /*accountKey*/) override {}
    void reqTransferBank(const char* /*accountID*/, int /*nRequestId*/,
                         const char* /*accountKey*/) override {}
    void reqTransferSerial(const char* /*accountID*/, const char* /*startDate*/,
                           const char* /*endDate*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    void reqBankAmount(const CQueryBankInfo* /*pReq*/, int /*nRequestId*/,
                       const char* /*accountKey*/) override {}
    void transfer(const CTransferReq* /*pReq*/, int /*nRequestId*/,
                  const char* /*accountKey*/) override {}
    void reqInstrumentInfoByMarket(const char* /*market*/, int /*nRequestId*/,
                                   int /*tradable*/) override {}
    std::vector<CInstrumentInfo> reqInstrumentInfoByMarketSync(const char* /*market*/,
                                                               KvError& /*error*/,
                                                               int /*tradable*/) override {
        return {};
    }
    void reqCanCancelOrderDetail(const char* /*accountID*/, int /*nRequestId*/,
                                 const char* /*accountKey*/) override {}
    void reqCommandsInfo(int /*nRequestId*/) override {}
    std::vector<COrderInfo> reqCommandsInfoSync(KvError& /*error*/) override { return {}; }
    void reqCommandsInfoWithAccKey(int /*nRequestId*/, const char* /*accountKey*/) override {}
    std::vector<COrderInfo> reqCommandsInfoWithAccKeySync(KvError& /*error*/,
                                                          const char* /*accountKey*/) override {
        return {};
    }
    void fundTransfer(const CSecuFundTransferReq* /*pReq*/, int /*nRequestId*/,
                      const char* /*accountKey*/) override {}
    void secuTransfer(const CSecuFundTransferReq* /*pReq*/, int /*nRequestId*/,
                      const char* /*accountKey*/) override {}
    void reqComFund(const char* /*accountID*/, int /*nRequestId*/,
                    const char* /*accountKey*/) override {}
    void reqComPosition(const char* /*accountID*/, int /*nRequestId*/,
                        const char* /*accountKey*/) override {}
    void reqTradeDay(int /*nRequestId*/) override {}
    void reqHistoryOrderDetail(const char* /*accountID*/, const char* /*startDate*/,
                               const char* /*endDate*/, int /*nRequestId*/,
                               const char* /*accountKey*/) override {}
    std::vector<COrderDetail> reqHistoryOrderDetailSync(const char* /*accountID*/,
                                                        const char* /*startDate*/,
                                                        const char* /*endDate*/, KvError& /*error*/,
                                                        const char* /*accountKey*/) override {
        return {};
    }
    void reqHistoryDealDetail(const char* /*accountID*/, const char* /*startDate*/,
                              const char* /*endDate*/, int /*nRequestId*/,
                              const char* /*accountKey*/) override {}
    std::vector<CDealDetail> reqHistoryDealDetailSync(const char* /*accountID*/,
                                                      const char* /*startDate*/,
                                                      const char* /*endDate*/, KvError& /*error*/,
                                                      const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CDealDetail> reqHistoryDealDetailSyncWithProductId(const char* /*startDate*/,
                                                                   const char* /*endDate*/,
                                                                   KvError& /*error*/,
                                                                   int /*nProductID*/) override {
        return {};
    }
    std::vector<CDealStatics> reqHistoryDealStaticsSyncWithProductId(const char* /*startDate*/,
                                                                     const char* /*endDate*/,
                                                                     KvError& /*error*/,
                                                                     int /*nProductID*/) override {
        return {};
    }
    std::vector<CPositionStatics> reqHistoryPositionStaticsSyncWithProductId(
        const char* /*startDate*/, const char* /*endDate*/, KvError& /*error*/,
        int /*nProductID*/) override {
        return {};
    }
    void reqHistoryPositionStatics(const char* /*accountID*/, const char* /*startDate*/,
                                   const char* /*endDate*/, int /*nRequestId*/,
                                   const char* /*accountKey*/) override {}
    std::vector<CPositionStatics> reqHistoryPositionStaticsSync(
        const char* /*accountID*/, const char* /*startDate*/, const char* /*endDate*/,
        KvError& /*error*/, const char* /*accountKey*/) override {
        return {};
    }
    std::vector<CAccountDetail> reqHistoryAccountDetailSync(const char* /*accountID*/,
                                                            const char* /*startDate*/,
                                                            const char* /*endDate*/,
                                                            KvError& /*error*/,
                                                            const char* /*accountKey*/) override {
        return {};
    }
    void reqFtAccCommissionRateDetail(const char* /*accountID*/, const char* /*market*/,
                                      const char* /*code*/, int /*nRequestId*/,
                                      const char* /*accountKey*/) override {}
    void reqFtAccMarginRateDetail(const char* /*accountID*/, const char* /*market*/,
                                  const char* /*code*/, int /*nRequestId*/,
                                  const char* /*accountKey*/) override {}
    void reqProductIds(int /*nRequestId*/) override {}
    void createPortfolio(const CNewPortfolioReq* /*pReq*/, int /*nRequestId*/) override {}
    void reqProductPortfolio(int /*nProductID*/, int /*nRequestId*/) override {}
    void reqPortfolioOrder(int /*nPortfolioID*/, int /*nTradeDate*/, int /*nRequestId*/) override {}
    void reqPortfolioMultiOrder(int /*nPortfolioID*/, int /*nStartDate*/, int /*nEndDate*/,
                                int /*nRequestId*/) override {}
    void reqPortfolioDeal(int /*nPortfolioID*/, int /*nTradeDate*/, int /*nRequestId*/) override {}
    void reqPortfolioMultiDeal(int /*nPortfolioID*/, int /*nStartDate*/, int /*nEndDate*/,
                               int /*nRequestId*/) override {}
    void reqPortfolioPosition(int /*nPortfolioID*/, int /*nTradeDate*/,
                              int /*nRequestId*/) override {}
    void reqStrategyInfo(const char* /*accountID*/, int /*nRequestId*/,
                         const char* /*accountKey*/) override {}
    void reqSecuAccount(const char* /*accountID*/, int /*nRequestId*/,
                        const char* /*accountKey*/) override {}
    void reqAccountStatus(int /*nRequestId*/, const char* /*accountKey*/) override {}
    int reqAccountStatusSync(const char* /*accountKey*/) override { return {}; }
    void pause(int /*nOrderID*/, int /*nRequestId*/) override {}
    void pauseSync(int /*nOrderID*/, KvError& /*error*/) override {}
    void resume(int /*nOrderID*/, int /*nRequestId*/) override {}
    void resumeSync(int /*nOrderID*/, KvError& /*error*/) override {}
    void reqPortfolioStats(std::vector<int>& /*portfolioIds*/, int /*nTradeDate*/,
                           int /*nRequestId*/) override {}
    void reqExchangeStatus(const char* /*accountID*/, int /*nRequestId*/,
                           const char* /*accountKey*/) override {}
    std::vector<CExchangeStatus> reqExchangeStatusSync(const char* /*accountID*/,
                                                       KvError& /*error*/,
                                                       const char* /*accountKey*/) override {
        return {};
    }
    const char* reqEnumItemName(const char* /*enumName*/, int /*value*/) override { return ""; }
    void reqSvrFsmpslqLendacct(const char* /*accountID*/, int /*nRequestId*/) override {}
    void reqSvrFsmpslpRefbreport(const CSvrFsmpslpRefbreportQryReq* /*pReq*/,
                                 int /*nRequestId*/) override {}
    void reqAgentSvrFsmpslpHq(const CtAgentSvrFsmpslpHqQryReq* /*pReq*/,
                              int /*nRequestId*/) override {}
    void reqSvrFsmpslpHq(const CSvrFsmpslpHqQryReq* /*pReq*/, int /*nRequestId*/) override {}
    void reqSvrFsmpslpHqIssue(const CSvrFsmpslpHqIssue* /*pReq*/, int /*nRequestId*/) override {}
    void reqFsmpslpHqCancel(const char* /*accountID*/, const char* /*serialNo*/,
                            int /*nRequestId*/) override {}
    void reqSvrFsmpslpHqComfirm(const CSvrFsmpslpHqComfirm* /*pReq*/, int /*nRequestId*/) override {
    }
    void reqAppointOrder(const CAppointOrder* /*pReq*/, int /*nRequestId*/) override {}
    void reqAppointCancel(const CAppointCancel* /*pReq*/, int /*nRequestId*/) override {}
    void reqNegotiateOrder(const CNegotiateOrder* /*pReq*/, int /*nRequestId*/) override {}
    void reqNegotiateQuoterDetail(const CNegotiateQuoterDetailReq* /*pReq*/,
                                  int /*nRequestId*/) override {}
    void reqCashcompact(const char* /*accountID*/, int /*operationType*/,
                        int /*nRequestId*/) override {}
    void reqReturnApply(const CReturnApply* /*pReq*/, int /*nRequestId*/) override {}
    void reqStockSource(const char* /*accountID*/, int /*nRequestId*/) override {}
    void reqExtFsmpslpApply(const CExtFsmpslpApply* /*pReq*/, int /*nRequestId*/) override {}
    void reqExtFsmpslpOpphqRate(const CExtFsmpslpOpphqRateReq* /*pReq*/,
                                int /*nRequestId*/) override {}
    void reqExtFsmpslphqIssue(const CExtFsmpslphqIssue* /*pReq*/, int /*nRequestId*/) override {}
    void reqExtFsmpslpCancel(const char* /*accountID*/, const char* /*serialNo*/,
                             int /*nRequestId*/) override {}
    void reqEtfDetails(int /*nRequestId*/) override {}
    std::vector<CETFPCFDetail> reqEtfDetailsSync(KvError& /*error*/) override { return {}; }
    void reqETFComponentStockInfo(const char* /*market*/, const char* /*code*/,
                                  int /*nRequestId*/) override {}
    std::vector<CETFComponentStockInfo> reqETFComponentStockInfoSync(const char* /*market*/,
                                                                     const char* /*code*/,
                                                                     KvError& /*error*/) override {
        return {};
    }
    void reqUserConfig(int /*metaId*/, const char* /*startDate*/, const char* /*endDate*/,
                       const char* /*tag*/, int /*nRequestId*/) override {}
    std::vector<CUserConfig> reqUserConfigSync(int /*metaId*/, const char* /*startDate*/,
                                               const char* /*endDate*/, const char* /*tag*/,
                                               KvError& /*error*/) override {
        return {};
    }
    void reqFundFlow(const char* /*accountID*/, const char* /*startDate*/, const char* /*endDate*/,
                     int /*nRequestId*/, const char* /*accountKey*/) override {}
    std::vector<CFundFlow> reqFundFlowSync(const char* /*accountID*/, const char* /*startDate*/,
                                           const char* /*endDate*/, KvError& /*error*/,
                                           const char* /*accountKey*/) override {
        return {};
    }
    void updateCommandConditionSync(int /*nOrderID*/, const char* /*otherParam*/,
                                    const char* /*strKey*/, KvError& /*error*/) override {}
    void updateCommandCondition(int /*nOrderID*/, const char* /*otherParam*/,
                                const char* /*strKey*/, int /*nRequestId*/) override {}
    void reqTagInfo(int /*nRequestId*/) override {}
    std::vector<CTagInfo> reqTagInfoSync(KvError& /*error*/) override { return {}; }
    void reqTagProfitStatics(std::vector<long long> /*items*/, int /*nRequestId*/, int /*nJoin*/,
                             int /*nFrom*/, int /*nTo*/) override {}
    std::vector<CPortfolioTagProfit> reqTagProfitStaticsSync(std::vector<long long> /*items*/,
                                                             KvError& /*error*/, int /*nJoin*/,
                                                             int /*nFrom*/, int /*nTo*/) override {
        return {};
    }
    void reqTagPositionStatics(std::vector<long long> /*items*/, int /*nRequestId*/,
                               int /*nFlag*/) override {}
    std::vector<CPositionStatics> reqTagPositionStaticsSync(std::vector<long long> /*items*/,
                                                            KvError& /*error*/,
                                                            int /*nFlag*/) override {
        return {};
    }
    void reqTagPositionDetail(std::vector<long long> /*items*/, int /*nRequestId*/,
                              int /*nFlag*/) override {}
    std::vector<CPositionDetail> reqTagPositionDetailSync(std::vector<long long> /*items*/,
                                                          KvError& /*error*/,
                                                          int /*nFlag*/) override {
        return {};
    }
    void reqTagDealDetail(std::vector<long long> /*items*/, int /*nRequestId*/,
                          int /*nFlag*/) override {}
    std::vector<CDealDetail> reqTagDealDetailSync(std::vector<long long> /*items*/,
                                                  KvError& /*error*/, int /*nFlag*/) override {
        return {};
    }

  private:
    bool* m_destroyed;
};

TEST(CallbackInterface, EveryOperationSitsInItsSlot) {
    if (!KV_SLOTS_READABLE) {
        GTEST_SKIP() << "vtable layout not readable on this target";
    }
    const std::vector<Row> rows = callbackRows();
    ASSERT_EQ(rows.size(), 229u);
    int expected = 2;
    for (const Row& row : rows) {
        EXPECT_EQ(row.number, expected) << "table out of order at " << row.name;
        EXPECT_EQ(row.slot, row.number) << row.name;
        ++expected;
    }
}

TEST(CallbackInterface, NothingFollowsTheLastOperation) {
    if (!KV_SLOTS_READABLE) {
        GTEST_SKIP() << "vtable layout not readable on this target";
    }
    struct Extended : KvTraderApiCallback {
        virtual void extra() {}
    };
    EXPECT_EQ(slotOf(&Extended::extra), 231);
    EXPECT_EQ(slotOf(&Cb::onReqTagPositionDetail), 230);
}

TEST(CallbackInterface, HostThatOverridesNothingReceivesEveryCallQuietly) {
    static_assert(!std::is_abstract<QuietHost>::value, "every operation has a body");
    static_assert(std::has_virtual_destructor<Cb>::value, "hosts delete through the base");
    EXPECT_EQ(sizeof(Cb), sizeof(void*)) << "the interface holds no data";
    std::unique_ptr<Cb> host(new QuietHost);
    int calls = 0;
#define KV_CALL_DEFAULT(n, name, params)                                \
    callWithSamples(*host, static_cast<void(Cb::*) params>(&Cb::name)); \
    ++calls;
    KV_CALLBACK_OPERATIONS(KV_CALL_DEFAULT)
#undef KV_CALL_DEFAULT
    EXPECT_EQ(calls, 229);
}

TEST(CallbackInterface, PlainOperationAndTwinAreSeparateOperations) {
    PlainOnlyHost host;
    Cb& cb = host;
    const KvError failed(200000, "未建立连接");
    cb.onReqAccountDetail("8001", 17, nullptr, true, failed);
    cb.onReqAccountDetailWithAccKey("8001", 17, "2____0____9999____0____8001____", nullptr, true,
                                    failed);
    cb.onBatchReqAccountDetail("8001", 17, nullptr, true, failed);
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(host.lastRequestId, 17);
    EXPECT_TRUE(host.sawNull);
    EXPECT_TRUE(host.lastFlag);
    EXPECT_EQ(host.lastError, 200000);
    EXPECT_EQ(host.account, "8001");
}

TEST(CallbackInterface, ParameterKindsOfSpecialAnswers) {
    // A price push comes by reference, every other record by pointer.
    static_assert(
        std::is_same<decltype(&Cb::onRtnPriceData), void (Cb::*)(const CPriceData&)>::value,
        "price push by reference");
    // The commands answer named WithAccKey carries no account key.
    static_assert(
        std::is_same<decltype(&Cb::onReqCommandsInfoWithAccKey),
                     void (Cb::*)(int, std::vector<COrderInfo>*, bool, const KvError&)>::value,
        "commands list answer");
    // Tag answers get their own copy of the tag ids.
    static_assert(std::is_same<decltype(&Cb::onReqTagPositionDetail),
                               void (Cb::*)(std::vector<long long>, int,
                                            std::vector<CPositionDetail>*, const KvError&)>::value,
                  "tag ids by value");
    static_assert(std::is_same<std::underlying_type<EBrokerLoginStatus>::type, int32_t>::value,
                  "login status is a 32-bit code");
    SUCCEED();
}

TEST(PublicApi, EveryOperationSitsInItsSlot) {
    if (!KV_SLOTS_READABLE) {
        GTEST_SKIP() << "vtable layout not readable on this target";
    }
    const std::vector<Row> rows = apiRows();
    ASSERT_EQ(rows.size(), 214u);
    int expected = 2;
    for (const Row& row : rows) {
        EXPECT_EQ(row.number, expected) << "table out of order at " << row.name;
        EXPECT_EQ(row.slot, row.number) << row.name;
        ++expected;
    }
}

TEST(PublicApi, NothingFollowsTheLastOperation) {
    if (!KV_SLOTS_READABLE) {
        GTEST_SKIP() << "vtable layout not readable on this target";
    }
    struct Extended : NullApi {
        using NullApi::NullApi;
        virtual void extra() {}
    };
    EXPECT_EQ(slotOf(&Extended::extra), 216);
}

TEST(PublicApi, AbstractWithoutData) {
    static_assert(std::is_abstract<Api>::value, "only the library implements it");
    static_assert(std::has_virtual_destructor<Api>::value, "the host deletes through the base");
    static_assert(!std::is_abstract<NullApi>::value, "enableOrderStat needs no override");
    EXPECT_EQ(sizeof(Api), sizeof(void*)) << "the class holds no data";
}

TEST(PublicApi, EnableOrderStatHasAnEmptyBodyAndDeleteReachesTheHostClass) {
    bool destroyed = false;
    {
        std::unique_ptr<Api> api(new NullApi(&destroyed));
        api->enableOrderStat(true);
        api->enableOrderStat(false);
        api->enableCmdCancelOrder();
    }
    EXPECT_TRUE(destroyed);
}

TEST(PublicApi, StaticsAndEntryPoints) {
    static_assert(std::is_same<decltype(&Api::createKvTraderApi), Api* (*)(const char*)>::value,
                  "factory");
    static_assert(std::is_same<decltype(&Api::joinAll), void (*)()>::value, "joinAll");
    static_assert(std::is_same<decltype(&Api::destroyAll), void (*)()>::value, "destroyAll");
    static_assert(std::is_same<OnRawBsonDataFunc, void (*)(int, const char*, Cb*)>::value, "hook");
    static_assert(std::is_same<decltype(&registerOnRawBsonDataFunc),
                               OnRawBsonDataFunc* (*)(OnRawBsonDataFunc)>::value,
                  "hook registration");
    static_assert(std::is_same<decltype(&createRawCommand),
                               int (*)(Api*, const char*, const char*, int)>::value,
                  "raw command");
    SUCCEED();
}

}  // namespace
