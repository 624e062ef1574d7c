// Delivery wrappers: which host operations each one calls, in which order, with which values.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>

#include "kvi/api/KvDelivery.h"
#include "utils/qzLog.h"

using namespace kvi;

namespace {

// One argument as the recorder writes it: texts quoted ('' for an empty text, null for a null
// pointer), records as rec/null, lists as list(size), errors as err(id,text).
struct Shown {
    std::string text;
    const void* pointer = nullptr;
};

Shown show(const char* text) {
    return Shown{text ? "'" + std::string(text) + "'" : "null"};
}
Shown show(int value) {
    return Shown{std::to_string(value)};
}
Shown show(bool value) {
    return Shown{value ? "true" : "false"};
}
Shown show(EBrokerLoginStatus value) {
    return Shown{std::to_string(static_cast<int>(value))};
}
Shown show(const KvError& error) {
    return Shown{"err(" + std::to_string(error.errorID()) + "," + error.errorMsg() + ")"};
}
Shown show(const CPriceData& price) {
    return Shown{"price", &price};
}
template <class T>
Shown show(const T* record) {
    return Shown{record ? "rec" : "null", record};
}
template <class T>
Shown show(std::vector<T>* records) {
    return Shown{records ? "list(" + std::to_string(records->size()) + ")" : "null", records};
}
Shown show(const std::vector<long long>& tags) {
    std::string text = "tags(";
    for (size_t i = 0; i < tags.size(); ++i) {
        text += (i ? "," : "") + std::to_string(tags[i]);
    }
    return Shown{text + ")"};
}

// Overrides every operation of the callback interface (numbered as declared, the destructor
// being 1) and writes each call as "<number> <name>(<arguments>)".
class Recorder : public KvTraderApiCallback {
  public:
    std::vector<std::string> calls;
    std::vector<int> numbers;
    // The pointer arguments of each call, in order.
    std::vector<std::vector<const void*>> pointers;

    void clear() {
        calls.clear();
        numbers.clear();
        pointers.clear();
    }

    // clang-format off
    void onConnected(bool a0, const char* a1) override { add(2, "onConnected", {show(a0), show(a1)}); }
    void onUserLogin(const char* a0, const char* a1, int a2, const KvError& a3) override { add(3, "onUserLogin", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReserved1() override { add(4, "onReserved1", {}); }
    void onOrder(int a0, int a1, const char* a2, const KvError& a3) override { add(5, "onOrder", {show(a0), show(a1), show(a2), show(a3)}); }
    void onDirectOrder(int a0, const char* a1, const char* a2, const KvError& a3) override { add(6, "onDirectOrder", {show(a0), show(a1), show(a2), show(a3)}); }
    void onCancel(int a0, const KvError& a1) override { add(7, "onCancel", {show(a0), show(a1)}); }
    void onCancelWithRemark(int a0, const char* a1, const KvError& a2) override { add(8, "onCancelWithRemark", {show(a0), show(a1), show(a2)}); }
    void onCancelOrder(int a0, const KvError& a1) override { add(9, "onCancelOrder", {show(a0), show(a1)}); }
    void onCheckStrategy(int a0, int a1, const char* a2, const KvError& a3) override { add(10, "onCheckStrategy", {show(a0), show(a1), show(a2), show(a3)}); }
    void onStrategyOrder(int a0, int a1, const char* a2, const char* a3, const KvError& a4) override { add(11, "onStrategyOrder", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onCancelStrategy(int a0, const char* a1, const KvError& a2) override { add(12, "onCancelStrategy", {show(a0), show(a1), show(a2)}); }
    void onCancelStrategyOrder(int a0, const KvError& a1) override { add(13, "onCancelStrategyOrder", {show(a0), show(a1)}); }
    void onCheck(int a0, const CCheckData* a1, const KvError& a2) override { add(14, "onCheck", {show(a0), show(a1), show(a2)}); }
    void onReqAccountDetail(const char* a0, int a1, const CAccountDetail* a2, bool a3, const KvError& a4) override { add(15, "onReqAccountDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqAccountDetail(const char* a0, int a1, std::vector<CAccountDetail>* a2, bool a3, const KvError& a4) override { add(16, "onBatchReqAccountDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqAccountDetailWithAccKey(const char* a0, int a1, const char* a2, const CAccountDetail* a3, bool a4, const KvError& a5) override { add(17, "onReqAccountDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqAccountDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CAccountDetail>* a3, bool a4, const KvError& a5) override { add(18, "onBatchReqAccountDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqCreditAccountDetail(const char* a0, int a1, const CCreditAccountDetail* a2, bool a3, const KvError& a4) override { add(19, "onReqCreditAccountDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCreditAccountDetail(const char* a0, int a1, std::vector<CCreditAccountDetail>* a2, bool a3, const KvError& a4) override { add(20, "onBatchReqCreditAccountDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditAccountDetailWithAccKey(const char* a0, int a1, const char* a2, const CCreditAccountDetail* a3, bool a4, const KvError& a5) override { add(21, "onReqCreditAccountDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCreditAccountDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCreditAccountDetail>* a3, bool a4, const KvError& a5) override { add(22, "onBatchReqCreditAccountDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqOrderDetail(const char* a0, int a1, const COrderDetail* a2, bool a3, const KvError& a4) override { add(23, "onReqOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqOrderDetail(const char* a0, int a1, std::vector<COrderDetail>* a2, bool a3, const KvError& a4) override { add(24, "onBatchReqOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqOrderDetailWithAccKey(const char* a0, int a1, const char* a2, const COrderDetail* a3, bool a4, const KvError& a5) override { add(25, "onReqOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqOrderDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<COrderDetail>* a3, bool a4, const KvError& a5) override { add(26, "onBatchReqOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqDealDetail(const char* a0, int a1, const CDealDetail* a2, bool a3, const KvError& a4) override { add(27, "onReqDealDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqDealDetail(const char* a0, int a1, std::vector<CDealDetail>* a2, bool a3, const KvError& a4) override { add(28, "onBatchReqDealDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqDealDetailWithAccKey(const char* a0, int a1, const char* a2, const CDealDetail* a3, bool a4, const KvError& a5) override { add(29, "onReqDealDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqDealDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CDealDetail>* a3, bool a4, const KvError& a5) override { add(30, "onBatchReqDealDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqPositionDetail(const char* a0, int a1, const CPositionDetail* a2, bool a3, const KvError& a4) override { add(31, "onReqPositionDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPositionDetail(const char* a0, int a1, std::vector<CPositionDetail>* a2, bool a3, const KvError& a4) override { add(32, "onBatchReqPositionDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPositionDetailWithAccKey(const char* a0, int a1, const char* a2, const CPositionDetail* a3, bool a4, const KvError& a5) override { add(33, "onReqPositionDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqPositionDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CPositionDetail>* a3, bool a4, const KvError& a5) override { add(34, "onBatchReqPositionDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqPositionStatics(const char* a0, int a1, const CPositionStatics* a2, bool a3, const KvError& a4) override { add(35, "onReqPositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPositionStatics(const char* a0, int a1, std::vector<CPositionStatics>* a2, bool a3, const KvError& a4) override { add(36, "onBatchReqPositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPositionStaticsWithAccKey(const char* a0, int a1, const char* a2, const CPositionStatics* a3, bool a4, const KvError& a5) override { add(37, "onReqPositionStaticsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqPositionStaticsWithAccKey(const char* a0, int a1, const char* a2, std::vector<CPositionStatics>* a3, bool a4, const KvError& a5) override { add(38, "onBatchReqPositionStaticsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqFuturePositionStatics(const char* a0, int a1, const char* a2, std::vector<CFuturePositionStatics>* a3, bool a4, const KvError& a5) override { add(39, "onReqFuturePositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqInitialPositionStatics(const char* a0, int a1, const char* a2, std::vector<CPositionStatics>* a3, bool a4, const KvError& a5) override { add(40, "onReqInitialPositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqStkcompacts(const char* a0, int a1, const CStkCompacts* a2, bool a3, const KvError& a4) override { add(41, "onReqStkcompacts", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqStkcompacts(const char* a0, int a1, std::vector<CStkCompacts>* a2, bool a3, const KvError& a4) override { add(42, "onBatchReqStkcompacts", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqStkcompactsWithAccKey(const char* a0, int a1, const char* a2, const CStkCompacts* a3, bool a4, const KvError& a5) override { add(43, "onReqStkcompactsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqStkcompactsWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStkCompacts>* a3, bool a4, const KvError& a5) override { add(44, "onBatchReqStkcompactsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqCoveredStockPosition(const char* a0, int a1, const CCoveredStockPosition* a2, bool a3, const KvError& a4) override { add(45, "onReqCoveredStockPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCoveredStockPosition(const char* a0, int a1, std::vector<CCoveredStockPosition>* a2, bool a3, const KvError& a4) override { add(46, "onBatchReqCoveredStockPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCoveredStockPositionWithAccKey(const char* a0, int a1, const char* a2, const CCoveredStockPosition* a3, bool a4, const KvError& a5) override { add(47, "onReqCoveredStockPositionWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCoveredStockPositionWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCoveredStockPosition>* a3, bool a4, const KvError& a5) override { add(48, "onBatchReqCoveredStockPositionWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqProductData(int a0, const CProductData* a1, bool a2, const KvError& a3) override { add(49, "onReqProductData", {show(a0), show(a1), show(a2), show(a3)}); }
    void onBatchReqProductData(int a0, std::vector<CProductData>* a1, bool a2, const KvError& a3) override { add(50, "onBatchReqProductData", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqCInstrumentDetail(const char* a0, int a1, const CInstrumentDetail* a2, bool a3, const KvError& a4) override { add(51, "onReqCInstrumentDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCInstrumentDetail(const char* a0, int a1, std::vector<CInstrumentDetail>* a2, bool a3, const KvError& a4) override { add(52, "onBatchReqCInstrumentDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCInstrumentDetailWithAccKey(const char* a0, int a1, const char* a2, const CInstrumentDetail* a3, bool a4, const KvError& a5) override { add(53, "onReqCInstrumentDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCInstrumentDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CInstrumentDetail>* a3, bool a4, const KvError& a5) override { add(54, "onBatchReqCInstrumentDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqPriceData(int a0, const CPriceData* a1, const KvError& a2) override { add(55, "onReqPriceData", {show(a0), show(a1), show(a2)}); }
    void onReqStkOptCombPositionDetail(const char* a0, int a1, const CStockOptionCombPositionDetail* a2, bool a3, const KvError& a4) override { add(56, "onReqStkOptCombPositionDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqStkOptCombPositionDetail(const char* a0, int a1, std::vector<CStockOptionCombPositionDetail>* a2, bool a3, const KvError& a4) override { add(57, "onBatchReqStkOptCombPositionDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqStkOptCombPositionDetailWithAccKey(const char* a0, int a1, const char* a2, const CStockOptionCombPositionDetail* a3, bool a4, const KvError& a5) override { add(58, "onReqStkOptCombPositionDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqStkOptCombPositionDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStockOptionCombPositionDetail>* a3, bool a4, const KvError& a5) override { add(59, "onBatchReqStkOptCombPositionDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onSubscribQuote(int a0, const CSubscribData* a1, const KvError& a2) override { add(60, "onSubscribQuote", {show(a0), show(a1), show(a2)}); }
    void onUnSubscribQuote(int a0, const CSubscribData* a1, const KvError& a2) override { add(61, "onUnSubscribQuote", {show(a0), show(a1), show(a2)}); }
    void onUnSubscribeMetes(int a0, const KvError& a1) override { add(62, "onUnSubscribeMetes", {show(a0), show(a1)}); }
    void onReqReferenceRate(const char* a0, int a1, const CReferenceRate* a2, bool a3, const KvError& a4) override { add(63, "onReqReferenceRate", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqReferenceRate(const char* a0, int a1, std::vector<CReferenceRate>* a2, bool a3, const KvError& a4) override { add(64, "onBatchReqReferenceRate", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqReferenceRateWithAccKey(const char* a0, int a1, const char* a2, const CReferenceRate* a3, bool a4, const KvError& a5) override { add(65, "onReqReferenceRateWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqReferenceRateWithAccKey(const char* a0, int a1, const char* a2, std::vector<CReferenceRate>* a3, bool a4, const KvError& a5) override { add(66, "onBatchReqReferenceRateWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqWPReferenceRate(const char* a0, int a1, const char* a2, std::vector<CWPReferenceRate>* a3, const KvError& a4) override { add(67, "onReqWPReferenceRate", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditDetail(const char* a0, int a1, const CCreditDetail* a2, bool a3, const KvError& a4) override { add(68, "onReqCreditDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCreditDetail(const char* a0, int a1, std::vector<CCreditDetail>* a2, bool a3, const KvError& a4) override { add(69, "onBatchReqCreditDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditDetailWithAccKey(const char* a0, int a1, const char* a2, const CCreditDetail* a3, bool a4, const KvError& a5) override { add(70, "onReqCreditDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCreditDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCreditDetail>* a3, bool a4, const KvError& a5) override { add(71, "onBatchReqCreditDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onRtnLoginStatus(const char* a0, EBrokerLoginStatus a1, int a2, const char* a3) override { add(72, "onRtnLoginStatus", {show(a0), show(a1), show(a2), show(a3)}); }
    void onRtnLoginStatusWithActKey(const char* a0, EBrokerLoginStatus a1, int a2, const char* a3, const char* a4) override { add(73, "onRtnLoginStatusWithActKey", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onRtnLoginStatusCustom(const char* a0, EBrokerLoginStatus a1, int a2, const char* a3, const char* a4, const char* a5) override { add(74, "onRtnLoginStatusCustom", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onRtnOrder(const COrderInfo* a0) override { add(75, "onRtnOrder", {show(a0)}); }
    void onRtnOrderStat(const COrderStat* a0) override { add(76, "onRtnOrderStat", {show(a0)}); }
    void onRtnOrderDetail(const COrderDetail* a0) override { add(77, "onRtnOrderDetail", {show(a0)}); }
    void onRtnDealDetail(const CDealDetail* a0) override { add(78, "onRtnDealDetail", {show(a0)}); }
    void onRtnOrderError(const COrderError* a0) override { add(79, "onRtnOrderError", {show(a0)}); }
    void onRtnCancelError(const CCancelError* a0) override { add(80, "onRtnCancelError", {show(a0)}); }
    void onRtnAccountDetail(const char* a0, const CAccountDetail* a1) override { add(81, "onRtnAccountDetail", {show(a0), show(a1)}); }
    void onReserved2() override { add(82, "onReserved2", {}); }
    void onRtnNetValue(const CNetValue* a0) override { add(83, "onRtnNetValue", {show(a0)}); }
    void onRtnPriceData(const CPriceData& a0) override { add(84, "onRtnPriceData", {show(a0)}); }
    void onCustomTimer() override { add(85, "onCustomTimer", {}); }
    void onNamedTimer(const char* a0) override { add(86, "onNamedTimer", {show(a0)}); }
    void onOperateTask(const char* a0, int a1, const char* a2, const KvError& a3) override { add(87, "onOperateTask", {show(a0), show(a1), show(a2), show(a3)}); }
    void onModifyAlgoCommands(int a0, int a1, const char* a2, const KvError& a3) override { add(88, "onModifyAlgoCommands", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqSubscribeInfo(const char* a0, int a1, const CSubscribeInfo* a2, bool a3, const KvError& a4) override { add(89, "onReqSubscribeInfo", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqEnquirySubscribeInfo(const char* a0, int a1, const char* a2, std::vector<CEnquirySubscribeInfo>* a3, const KvError& a4) override { add(90, "onReqEnquirySubscribeInfo", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqSubscribeInfo(const char* a0, int a1, std::vector<CSubscribeInfo>* a2, bool a3, const KvError& a4) override { add(91, "onBatchReqSubscribeInfo", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqSubscribeInfoWithAccKey(const char* a0, int a1, const char* a2, const CSubscribeInfo* a3, bool a4, const KvError& a5) override { add(92, "onReqSubscribeInfoWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqSubscribeInfoWithAccKey(const char* a0, int a1, const char* a2, std::vector<CSubscribeInfo>* a3, bool a4, const KvError& a5) override { add(93, "onBatchReqSubscribeInfoWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqStkUnCloseCompact(const char* a0, int a1, const CStkUnClosedCompacts* a2, bool a3, const KvError& a4) override { add(94, "onReqStkUnCloseCompact", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqStkUnCloseCompact(const char* a0, int a1, std::vector<CStkUnClosedCompacts>* a2, bool a3, const KvError& a4) override { add(95, "onBatchReqStkUnCloseCompact", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqStkUnCloseCompactWithAccKey(const char* a0, int a1, const char* a2, const CStkUnClosedCompacts* a3, bool a4, const KvError& a5) override { add(96, "onReqStkUnCloseCompactWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqStkUnCloseCompactWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStkUnClosedCompacts>* a3, bool a4, const KvError& a5) override { add(97, "onBatchReqStkUnCloseCompactWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqStkClosedCompact(const char* a0, int a1, const CStkClosedCompacts* a2, bool a3, const KvError& a4) override { add(98, "onReqStkClosedCompact", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqStkClosedCompact(const char* a0, int a1, std::vector<CStkClosedCompacts>* a2, bool a3, const KvError& a4) override { add(99, "onBatchReqStkClosedCompact", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqStkClosedCompactWithAccKey(const char* a0, int a1, const char* a2, const CStkClosedCompacts* a3, bool a4, const KvError& a5) override { add(100, "onReqStkClosedCompactWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqStkClosedCompactWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStkClosedCompacts>* a3, bool a4, const KvError& a5) override { add(101, "onBatchReqStkClosedCompactWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqAccountKey(int a0, const CAccountKey* a1, bool a2, const KvError& a3) override { add(102, "onReqAccountKey", {show(a0), show(a1), show(a2), show(a3)}); }
    void onBatchReqAccountKey(int a0, std::vector<CAccountKey>* a1, bool a2, const KvError& a3) override { add(103, "onBatchReqAccountKey", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqOrderDetailBySysID(const char* a0, int a1, const char* a2, const char* a3, const char* a4, const COrderDetail* a5, const KvError& a6) override { add(104, "onReqOrderDetailBySysID", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6)}); }
    void onReqDealDetailBySysID(const char* a0, int a1, const char* a2, const char* a3, const CDealDetail* a4, bool a5, const KvError& a6) override { add(105, "onReqDealDetailBySysID", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6)}); }
    void onBatchReqDealDetailBySysID(const char* a0, int a1, const char* a2, const char* a3, std::vector<CDealDetail>* a4, bool a5, const KvError& a6) override { add(106, "onBatchReqDealDetailBySysID", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6)}); }
    void onReqDealDetailBySysIDWithAccKey(const char* a0, int a1, const char* a2, const char* a3, const char* a4, const CDealDetail* a5, bool a6, const KvError& a7) override { add(107, "onReqDealDetailBySysIDWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6), show(a7)}); }
    void onBatchReqDealDetailBySysIDWithAccKey(const char* a0, int a1, const char* a2, const char* a3, const char* a4, std::vector<CDealDetail>* a5, bool a6, const KvError& a7) override { add(108, "onBatchReqDealDetailBySysIDWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6), show(a7)}); }
    void onReqDeliveryDetail(const char* a0, int a1, const CDeliveryDetail* a2, bool a3, const KvError& a4) override { add(109, "onReqDeliveryDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqDeliveryDetail(const char* a0, int a1, std::vector<CDeliveryDetail>* a2, bool a3, const KvError& a4) override { add(110, "onBatchReqDeliveryDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqDeliveryDetailWithAccKey(const char* a0, int a1, const char* a2, const CDeliveryDetail* a3, bool a4, const KvError& a5) override { add(111, "onReqDeliveryDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqDeliveryDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CDeliveryDetail>* a3, bool a4, const KvError& a5) override { add(112, "onBatchReqDeliveryDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqSingleInstrumentInfo(int a0, const CInstrumentInfo* a1, const KvError& a2) override { add(113, "onReqSingleInstrumentInfo", {show(a0), show(a1), show(a2)}); }
    void onRtnExchangeStatus(const CExchangeStatus* a0) override { add(114, "onRtnExchangeStatus", {show(a0)}); }
    void onRtnCreditDetail(const CCreditDetail* a0) override { add(115, "onRtnCreditDetail", {show(a0)}); }
    void onReqOpVolume(const char* a0, int a1, const char* a2, int a3, bool a4, const KvError& a5) override { add(116, "onReqOpVolume", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqOpVolumeWithAccKey(const char* a0, int a1, const char* a2, const char* a3, int a4, bool a5, const KvError& a6) override { add(117, "onReqOpVolumeWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6)}); }
    void onReqCanOrderVolume(const char* a0, int a1, const char* a2, const char* a3, const char* a4, int a5, const KvError& a6) override { add(118, "onReqCanOrderVolume", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5), show(a6)}); }
    void onReqCreditSloCode(const char* a0, int a1, const CCreditSloCode* a2, bool a3, const KvError& a4) override { add(119, "onReqCreditSloCode", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCreditSloCode(const char* a0, int a1, std::vector<CCreditSloCode>* a2, bool a3, const KvError& a4) override { add(120, "onBatchReqCreditSloCode", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditSloCodeWithAccKey(const char* a0, int a1, const char* a2, const CCreditSloCode* a3, bool a4, const KvError& a5) override { add(121, "onReqCreditSloCodeWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCreditSloCodeWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCreditSloCode>* a3, bool a4, const KvError& a5) override { add(122, "onBatchReqCreditSloCodeWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqCreditSubjects(const char* a0, int a1, const CCreditSubjects* a2, bool a3, const KvError& a4) override { add(123, "onReqCreditSubjects", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCreditSubjects(const char* a0, int a1, std::vector<CCreditSubjects>* a2, bool a3, const KvError& a4) override { add(124, "onBatchReqCreditSubjects", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditSubjectsWithAccKey(const char* a0, int a1, const char* a2, const CCreditSubjects* a3, bool a4, const KvError& a5) override { add(125, "onReqCreditSubjectsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCreditSubjectsWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCreditSubjects>* a3, bool a4, const KvError& a5) override { add(126, "onBatchReqCreditSubjectsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqCreditAssure(const char* a0, int a1, const CCreditAssure* a2, bool a3, const KvError& a4) override { add(127, "onReqCreditAssure", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCreditAssure(const char* a0, int a1, std::vector<CCreditAssure>* a2, bool a3, const KvError& a4) override { add(128, "onBatchReqCreditAssure", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCreditAssureWithAccKey(const char* a0, int a1, const char* a2, const CCreditAssure* a3, bool a4, const KvError& a5) override { add(129, "onReqCreditAssureWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCreditAssureWithAccKey(const char* a0, int a1, const char* a2, std::vector<CCreditAssure>* a3, bool a4, const KvError& a5) override { add(130, "onBatchReqCreditAssureWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqTransferBank(const char* a0, int a1, const CQueryBankInfo* a2, bool a3, const KvError& a4) override { add(131, "onReqTransferBank", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqTransferBank(const char* a0, int a1, std::vector<CQueryBankInfo>* a2, bool a3, const KvError& a4) override { add(132, "onBatchReqTransferBank", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqTransferBankWithAccKey(const char* a0, int a1, const char* a2, const CQueryBankInfo* a3, bool a4, const KvError& a5) override { add(133, "onReqTransferBankWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqTransferBankWithAccKey(const char* a0, int a1, const char* a2, std::vector<CQueryBankInfo>* a3, bool a4, const KvError& a5) override { add(134, "onBatchReqTransferBankWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqTransferSerial(const char* a0, int a1, const CTransferSerial* a2, bool a3, const KvError& a4) override { add(135, "onReqTransferSerial", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqTransferSerial(const char* a0, int a1, std::vector<CTransferSerial>* a2, bool a3, const KvError& a4) override { add(136, "onBatchReqTransferSerial", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqTransferSerialWithAccKey(const char* a0, int a1, const char* a2, const CTransferSerial* a3, bool a4, const KvError& a5) override { add(137, "onReqTransferSerialWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqTransferSerialWithAccKey(const char* a0, int a1, const char* a2, std::vector<CTransferSerial>* a3, bool a4, const KvError& a5) override { add(138, "onBatchReqTransferSerialWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqBankAmount(const char* a0, int a1, const CQueryBankAmount* a2, const KvError& a3) override { add(139, "onReqBankAmount", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqBankAmountWithAccKey(const char* a0, int a1, const char* a2, const CQueryBankAmount* a3, const KvError& a4) override { add(140, "onReqBankAmountWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onTransfer(int a0, const KvError& a1) override { add(141, "onTransfer", {show(a0), show(a1)}); }
    void onReqInstrumentInfoByMarket(int a0, const CInstrumentInfo* a1, bool a2, const KvError& a3) override { add(142, "onReqInstrumentInfoByMarket", {show(a0), show(a1), show(a2), show(a3)}); }
    void onBatchReqInstrumentInfoByMarket(int a0, std::vector<CInstrumentInfo>* a1, bool a2, const KvError& a3) override { add(143, "onBatchReqInstrumentInfoByMarket", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqInstrumentInfoByMarketWithMkt(int a0, const char* a1, const CInstrumentInfo* a2, bool a3, const KvError& a4) override { add(144, "onReqInstrumentInfoByMarketWithMkt", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqInstrumentInfoByMarketWithMkt(int a0, const char* a1, std::vector<CInstrumentInfo>* a2, bool a3, const KvError& a4) override { add(145, "onBatchReqInstrumentInfoByMarketWithMkt", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCanCancelOrderDetail(const char* a0, int a1, const COrderDetail* a2, bool a3, const KvError& a4) override { add(146, "onReqCanCancelOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqCanCancelOrderDetail(const char* a0, int a1, std::vector<COrderDetail>* a2, bool a3, const KvError& a4) override { add(147, "onBatchReqCanCancelOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqCanCancelOrderDetailWithAccKey(const char* a0, int a1, const char* a2, const COrderDetail* a3, bool a4, const KvError& a5) override { add(148, "onReqCanCancelOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqCanCancelOrderDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<COrderDetail>* a3, bool a4, const KvError& a5) override { add(149, "onBatchReqCanCancelOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqCommandsInfo(int a0, const COrderInfo* a1, bool a2, const KvError& a3) override { add(150, "onReqCommandsInfo", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqCommandsInfoWithAccKey(int a0, std::vector<COrderInfo>* a1, bool a2, const KvError& a3) override { add(151, "onReqCommandsInfoWithAccKey", {show(a0), show(a1), show(a2), show(a3)}); }
    void onBatchReqCommandsInfo(int a0, std::vector<COrderInfo>* a1, bool a2, const KvError& a3) override { add(152, "onBatchReqCommandsInfo", {show(a0), show(a1), show(a2), show(a3)}); }
    void onFundTransfer(int a0, const KvError& a1) override { add(153, "onFundTransfer", {show(a0), show(a1)}); }
    void onSecuTransfer(int a0, const KvError& a1) override { add(154, "onSecuTransfer", {show(a0), show(a1)}); }
    void onReqComFund(const char* a0, int a1, const CStockComFund* a2, bool a3, const KvError& a4) override { add(155, "onReqComFund", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqComFund(const char* a0, int a1, std::vector<CStockComFund>* a2, bool a3, const KvError& a4) override { add(156, "onBatchReqComFund", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqComFundWithAccKey(const char* a0, int a1, const char* a2, const CStockComFund* a3, bool a4, const KvError& a5) override { add(157, "onReqComFundWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqComFundWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStockComFund>* a3, bool a4, const KvError& a5) override { add(158, "onBatchReqComFundWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqComPosition(const char* a0, int a1, const CStockComPosition* a2, bool a3, const KvError& a4) override { add(159, "onReqComPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqComPosition(const char* a0, int a1, std::vector<CStockComPosition>* a2, bool a3, const KvError& a4) override { add(160, "onBatchReqComPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqComPositionWithAccKey(const char* a0, int a1, const char* a2, const CStockComPosition* a3, bool a4, const KvError& a5) override { add(161, "onReqComPositionWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqComPositionWithAccKey(const char* a0, int a1, const char* a2, std::vector<CStockComPosition>* a3, bool a4, const KvError& a5) override { add(162, "onBatchReqComPositionWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onRtnAlgoError(int a0, const char* a1, const KvError& a2) override { add(163, "onRtnAlgoError", {show(a0), show(a1), show(a2)}); }
    void onRtnRCMsg(const char* a0, const char* a1, const char* a2) override { add(164, "onRtnRCMsg", {show(a0), show(a1), show(a2)}); }
    void onReqTradeDay(const char* a0, int a1, const KvError& a2) override { add(165, "onReqTradeDay", {show(a0), show(a1), show(a2)}); }
    void onReqHistoryOrderDetail(const char* a0, int a1, const COrderDetail* a2, bool a3, const KvError& a4) override { add(166, "onReqHistoryOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqHistoryOrderDetail(const char* a0, int a1, std::vector<COrderDetail>* a2, bool a3, const KvError& a4) override { add(167, "onBatchReqHistoryOrderDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqHistoryOrderDetailWithAccKey(const char* a0, int a1, const char* a2, const COrderDetail* a3, bool a4, const KvError& a5) override { add(168, "onReqHistoryOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqHistoryOrderDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<COrderDetail>* a3, bool a4, const KvError& a5) override { add(169, "onBatchReqHistoryOrderDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqHistoryDealDetail(const char* a0, int a1, const CDealDetail* a2, bool a3, const KvError& a4) override { add(170, "onReqHistoryDealDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqHistoryDealDetail(const char* a0, int a1, std::vector<CDealDetail>* a2, bool a3, const KvError& a4) override { add(171, "onBatchReqHistoryDealDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqHistoryDealDetailWithAccKey(const char* a0, int a1, const char* a2, const CDealDetail* a3, bool a4, const KvError& a5) override { add(172, "onReqHistoryDealDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqHistoryDealDetailWithAccKey(const char* a0, int a1, const char* a2, std::vector<CDealDetail>* a3, bool a4, const KvError& a5) override { add(173, "onBatchReqHistoryDealDetailWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqHistoryPositionStatics(const char* a0, int a1, const CPositionStatics* a2, bool a3, const KvError& a4) override { add(174, "onReqHistoryPositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqHistoryPositionStatics(const char* a0, int a1, std::vector<CPositionStatics>* a2, bool a3, const KvError& a4) override { add(175, "onBatchReqHistoryPositionStatics", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqHistoryPositionStaticsWithAccKey(const char* a0, int a1, const char* a2, const CPositionStatics* a3, bool a4, const KvError& a5) override { add(176, "onReqHistoryPositionStaticsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqHistoryPositionStaticsWithAccKey(const char* a0, int a1, const char* a2, std::vector<CPositionStatics>* a3, bool a4, const KvError& a5) override { add(177, "onBatchReqHistoryPositionStaticsWithAccKey", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqFtAccCommissionRateDetail(const char* a0, int a1, const char* a2, const CCommissionRateDetail* a3, const KvError& a4) override { add(178, "onReqFtAccCommissionRateDetail", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqFtAccMarginRateDetail(const char* a0, int a1, const char* a2, const CMarginRateDetail* a3, bool a4, const KvError& a5) override { add(179, "onReqFtAccMarginRateDetail", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqProductIds(int a0, int a1, const char* a2, bool a3) override { add(180, "onReqProductIds", {show(a0), show(a1), show(a2), show(a3)}); }
    void onCreatePortfolio(int a0, int a1, const char* a2, const KvError& a3) override { add(181, "onCreatePortfolio", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqProductPortfolio(int a0, int a1, const CPortfolioInfo* a2, bool a3, const KvError& a4) override { add(182, "onReqProductPortfolio", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqProductPortfolio(int a0, int a1, std::vector<CPortfolioInfo>* a2, bool a3, const KvError& a4) override { add(183, "onBatchReqProductPortfolio", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPortfolioOrder(int a0, int a1, const COrderDetail* a2, bool a3, const KvError& a4) override { add(184, "onReqPortfolioOrder", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPortfolioOrder(int a0, int a1, std::vector<COrderDetail>* a2, bool a3, const KvError& a4) override { add(185, "onBatchReqPortfolioOrder", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPortfolioMultiOrder(int a0, int a1, const COrderDetail* a2, bool a3, const KvError& a4) override { add(186, "onReqPortfolioMultiOrder", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPortfolioMultiOrder(int a0, int a1, std::vector<COrderDetail>* a2, bool a3, const KvError& a4) override { add(187, "onBatchReqPortfolioMultiOrder", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPortfolioDeal(int a0, int a1, const CDealDetail* a2, bool a3, const KvError& a4) override { add(188, "onReqPortfolioDeal", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPortfolioDeal(int a0, int a1, std::vector<CDealDetail>* a2, bool a3, const KvError& a4) override { add(189, "onBatchReqPortfolioDeal", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPortfolioMultiDeal(int a0, int a1, const CDealDetail* a2, bool a3, const KvError& a4) override { add(190, "onReqPortfolioMultiDeal", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPortfolioMultiDeal(int a0, int a1, std::vector<CDealDetail>* a2, bool a3, const KvError& a4) override { add(191, "onBatchReqPortfolioMultiDeal", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqPortfolioPosition(int a0, int a1, const CPositionStatics* a2, bool a3, const KvError& a4) override { add(192, "onReqPortfolioPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onBatchReqPortfolioPosition(int a0, int a1, std::vector<CPositionStatics>* a2, bool a3, const KvError& a4) override { add(193, "onBatchReqPortfolioPosition", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqStrategyInfo(const char* a0, int a1, const char* a2, const CStrategyInfo* a3, bool a4, const KvError& a5) override { add(194, "onReqStrategyInfo", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqStrategyInfo(const char* a0, int a1, const char* a2, std::vector<CStrategyInfo>* a3, bool a4, const KvError& a5) override { add(195, "onBatchReqStrategyInfo", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqSecuAccount(const char* a0, int a1, const char* a2, const CSecuAccount* a3, bool a4, const KvError& a5) override { add(196, "onReqSecuAccount", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onBatchReqSecuAccount(const char* a0, int a1, const char* a2, std::vector<CSecuAccount>* a3, bool a4, const KvError& a5) override { add(197, "onBatchReqSecuAccount", {show(a0), show(a1), show(a2), show(a3), show(a4), show(a5)}); }
    void onReqAccountStatus(int a0, const char* a1, bool a2) override { add(198, "onReqAccountStatus", {show(a0), show(a1), show(a2)}); }
    void onPause(int a0, const char* a1, const KvError& a2) override { add(199, "onPause", {show(a0), show(a1), show(a2)}); }
    void onResume(int a0, const char* a1, const KvError& a2) override { add(200, "onResume", {show(a0), show(a1), show(a2)}); }
    void onReqPortfolioStat(int a0, int a1, const CPortfolioStat* a2, bool a3, const KvError& a4) override { add(201, "onReqPortfolioStat", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqExchangeStatus(const char* a0, int a1, const char* a2, std::vector<CExchangeStatus>* a3, const KvError& a4) override { add(202, "onReqExchangeStatus", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onReqSvrFsmpslqLendacct(int a0, std::vector<CSvrFsmpslqLendacct>* a1, const KvError& a2) override { add(203, "onReqSvrFsmpslqLendacct", {show(a0), show(a1), show(a2)}); }
    void onReqSvrFsmpslpRefbreport(int a0, std::vector<CSvrFsmpslpRefbreportQryResp>* a1, const KvError& a2) override { add(204, "onReqSvrFsmpslpRefbreport", {show(a0), show(a1), show(a2)}); }
    void onReqAgentSvrFsmpslpHq(int a0, std::vector<CtAgentSvrFsmpslpHqQryResp>* a1, const KvError& a2) override { add(205, "onReqAgentSvrFsmpslpHq", {show(a0), show(a1), show(a2)}); }
    void onReqSvrFsmpslpHq(const char* a0, int a1, std::vector<CSvrFsmpslpHqQryResp>* a2, const KvError& a3) override { add(206, "onReqSvrFsmpslpHq", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqSvrFsmpslpHqIssue(int a0, const char* a1, const KvError& a2) override { add(207, "onReqSvrFsmpslpHqIssue", {show(a0), show(a1), show(a2)}); }
    void onReqFsmpslpHqCancel(int a0, const char* a1, const KvError& a2) override { add(208, "onReqFsmpslpHqCancel", {show(a0), show(a1), show(a2)}); }
    void onReqSvrFsmpslpHqComfirm(int a0, const char* a1, const KvError& a2) override { add(209, "onReqSvrFsmpslpHqComfirm", {show(a0), show(a1), show(a2)}); }
    void onReqAppointOrder(const char* a0, int a1, const char* a2, const KvError& a3) override { add(210, "onReqAppointOrder", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqAppointCancel(const char* a0, int a1, const char* a2, const KvError& a3) override { add(211, "onReqAppointCancel", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqNegotiateOrder(const char* a0, int a1, const char* a2, const KvError& a3) override { add(212, "onReqNegotiateOrder", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqNegotiateQuoterDetail(const char* a0, int a1, std::vector<CNegotiateQuoterDetailResp>* a2, const KvError& a3) override { add(213, "onReqNegotiateQuoterDetail", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqCashcompact(const char* a0, int a1, std::vector<CCashcompact>* a2, const KvError& a3) override { add(214, "onReqCashcompact", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqReturnApply(const char* a0, int a1, std::vector<CReturnApplyResp>* a2, const KvError& a3) override { add(215, "onReqReturnApply", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqStockSource(const char* a0, int a1, std::vector<CStockSource>* a2, const KvError& a3) override { add(216, "onReqStockSource", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqExtFsmpslpApply(const char* a0, int a1, const char* a2, const KvError& a3) override { add(217, "onReqExtFsmpslpApply", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqExtFsmpslpOpphqRate(const char* a0, int a1, std::vector<CExtFsmpslpOpphqRateResp>* a2, const KvError& a3) override { add(218, "onReqExtFsmpslpOpphqRate", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqExtFsmpslphqIssue(const char* a0, int a1, const char* a2, const KvError& a3) override { add(219, "onReqExtFsmpslphqIssue", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqExtFsmpslpCancel(const char* a0, int a1, const char* a2, const KvError& a3) override { add(220, "onReqExtFsmpslpCancel", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqEtfDetails(int a0, std::vector<CETFPCFDetail>* a1, const KvError& a2) override { add(221, "onReqEtfDetails", {show(a0), show(a1), show(a2)}); }
    void onReqETFComponentStockInfo(int a0, std::vector<CETFComponentStockInfo>* a1, const KvError& a2) override { add(222, "onReqETFComponentStockInfo", {show(a0), show(a1), show(a2)}); }
    void onReqUserConfig(int a0, std::vector<CUserConfig>* a1, const KvError& a2) override { add(223, "onReqUserConfig", {show(a0), show(a1), show(a2)}); }
    void onReqFundFlow(const char* a0, int a1, const char* a2, std::vector<CFundFlow>* a3, const KvError& a4) override { add(224, "onReqFundFlow", {show(a0), show(a1), show(a2), show(a3), show(a4)}); }
    void onRtnMarketAndTradeDay(const char* a0, const char* a1) override { add(225, "onRtnMarketAndTradeDay", {show(a0), show(a1)}); }
    void onUpdateCommandCondition(int a0, int a1, const char* a2, const KvError& a3) override { add(226, "onUpdateCommandCondition", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqTagInfo(int a0, std::vector<CTagInfo>* a1, const KvError& a2) override { add(227, "onReqTagInfo", {show(a0), show(a1), show(a2)}); }
    void onReqTagProfitStatics(std::vector<long long> a0, int a1, std::vector<CPortfolioTagProfit>* a2, const KvError& a3) override { add(228, "onReqTagProfitStatics", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqTagPositionStatics(std::vector<long long> a0, int a1, std::vector<CPositionStatics>* a2, const KvError& a3) override { add(229, "onReqTagPositionStatics", {show(a0), show(a1), show(a2), show(a3)}); }
    void onReqTagPositionDetail(std::vector<long long> a0, int a1, std::vector<CPositionDetail>* a2, const KvError& a3) override { add(230, "onReqTagPositionDetail", {show(a0), show(a1), show(a2), show(a3)}); }
    // clang-format on

  protected:
    void add(int number, const char* name, std::vector<Shown> args) {
        std::string line = std::to_string(number) + " " + name + "(";
        std::vector<const void*> ptrs;
        for (size_t i = 0; i < args.size(); ++i) {
            line += (i ? "," : "") + args[i].text;
            if (args[i].pointer) {
                ptrs.push_back(args[i].pointer);
            }
        }
        calls.push_back(line + ")");
        numbers.push_back(number);
        pointers.push_back(ptrs);
    }
};

// Every wrapper with the numbers of the operations it calls, in call order, as the table of
// wrappers gives them.
struct Expected {
    const char* name;
    std::vector<int> numbers;
};

const std::vector<Expected> kWrapperTable = {
    // (account id, request id, account key, optional record, last, error): plain, then twin
    {"onReqAccountDetailWrapper", {15, 17}},
    {"onReqCreditAccountDetailWrapper", {19, 21}},
    {"onReqOrderDetailWrapper", {23, 25}},
    {"onReqDealDetailWrapper", {27, 29}},
    {"onReqPositionDetailWrapper", {31, 33}},
    {"onReqPositionStaticsWrapper", {35, 37}},
    {"onReqStkcompactsWrapper", {41, 43}},
    {"onReqCoveredStockPositionWrapper", {45, 47}},
    {"onReqCInstrumentDetailWrapper", {51, 53}},
    {"onReqStkOptCombPositionDetailWrapper", {56, 58}},
    {"onReqReferenceRateWrapper", {63, 65}},
    {"onReqCreditDetailWrapper", {68, 70}},
    {"onReqSubscribeInfoWrapper", {89, 92}},
    {"onReqStkUnCloseCompactWrapper", {94, 96}},
    {"onReqStkClosedCompactWrapper", {98, 100}},
    {"onReqDeliveryDetailWrapper", {109, 111}},
    {"onReqCreditSloCodeWrapper", {119, 121}},
    {"onReqCreditSubjectsWrapper", {123, 125}},
    {"onReqCreditAssureWrapper", {127, 129}},
    {"onReqTransferBankWrapper", {131, 133}},
    {"onReqTransferSerialWrapper", {135, 137}},
    {"onReqCanCancelOrderDetailWrapper", {146, 148}},
    {"onReqComFundWrapper", {155, 157}},
    {"onReqComPositionWrapper", {159, 161}},
    {"onReqHistoryOrderDetailWrapper", {166, 168}},
    {"onReqHistoryDealDetailWrapper", {170, 172}},
    {"onReqHistoryPositionStaticsWrapper", {174, 176}},
    // (account id, request id, account key, list, last, error): batch, then twin
    {"onBatchReqAccountDetailWrapper", {16, 18}},
    {"onBatchReqCreditAccountDetailWrapper", {20, 22}},
    {"onBatchReqOrderDetailWrapper", {24, 26}},
    {"onBatchReqDealDetailWrapper", {28, 30}},
    {"onBatchReqPositionDetailWrapper", {32, 34}},
    {"onBatchReqPositionStaticsWrapper", {36, 38}},
    {"onBatchReqStkcompactsWrapper", {42, 44}},
    {"onBatchReqCoveredStockPositionWrapper", {46, 48}},
    {"onBatchReqCInstrumentDetailWrapper", {52, 54}},
    {"onBatchReqStkOptCombPositionDetailWrapper", {57, 59}},
    {"onBatchReqReferenceRateWrapper", {64, 66}},
    {"onBatchReqCreditDetailWrapper", {69, 71}},
    {"onBatchReqSubscribeInfoWrapper", {91, 93}},
    {"onBatchReqStkUnCloseCompactWrapper", {95, 97}},
    {"onBatchReqStkClosedCompactWrapper", {99, 101}},
    {"onBatchReqDeliveryDetailWrapper", {110, 112}},
    {"onBatchReqCreditSloCodeWrapper", {120, 122}},
    {"onBatchReqCreditSubjectsWrapper", {124, 126}},
    {"onBatchReqCreditAssureWrapper", {128, 130}},
    {"onBatchReqTransferBankWrapper", {132, 134}},
    {"onBatchReqTransferSerialWrapper", {136, 138}},
    {"onBatchReqCanCancelOrderDetailWrapper", {147, 149}},
    {"onBatchReqComFundWrapper", {156, 158}},
    {"onBatchReqComPositionWrapper", {160, 162}},
    {"onBatchReqHistoryOrderDetailWrapper", {167, 169}},
    {"onBatchReqHistoryDealDetailWrapper", {171, 173}},
    {"onBatchReqHistoryPositionStaticsWrapper", {175, 177}},
    // one operation with the account key
    {"onReqFtAccMarginRateDetailWrapper", {179}},
    {"onReqStrategyInfoWrapper", {194}},
    {"onReqSecuAccountWrapper", {196}},
    {"onReqFuturePositionStaticsWrapper", {39}},
    {"onReqInitialPositionStaticsWrapper", {40}},
    {"onBatchReqStrategyInfoWrapper", {195}},
    {"onBatchReqSecuAccountWrapper", {197}},
    {"onReqExchangeStatusWrapper", {202}},
    {"onReqWPReferenceRateWrapper", {67}},
    {"onReqEnquirySubscribeInfoWrapper", {90}},
    {"onReqFundFlowWrapper", {224}},
    {"onReqFtAccCommissionRateDetailWrapper", {178}},
    {"onReqBankAmountWrapper", {139, 140}},
    {"onReqOpVolumeWrapper", {116, 117}},
    {"onReqCanOrderVolumeWrapper", {118}},
    {"onReqOrderDetailBySysIDWrapper", {104}},
    {"onReqDealDetailBySysIDWrapper", {105, 107}},
    {"onBatchReqDealDetailBySysIDWrapper", {106, 108}},
    // the instrument details of a price query by market (no account)
    {"onReqCInstrumentDetailWrapper", {51, 53}},
    {"onReqInstrumentInfoByMarketWrapper", {142, 144}},
    {"onBatchReqInstrumentInfoByMarketWrapper", {143, 145}},
    {"onReqProductDataWrapper", {49}},
    {"onReqCommandsInfoWrapper", {150}},
    {"onBatchReqProductDataWrapper", {50}},
    {"onBatchReqAccountKeyWrapper", {103}},
    {"onReqCommandsInfoWithAccKeyWrapper", {151}},
    {"onBatchReqCommandsInfoWrapper", {152}},
    {"onReqPriceDataWrapper", {55}},
    {"onReqSingleInstrumentInfoWrapper", {113}},
    {"onReqAccountKeyWrapper", {102}},
    {"onCheckWrapper", {14}},
    {"onSubscribQuoteWrapper", {60}},
    {"onUnSubscribQuoteWrapper", {61}},
    {"onUnSubscribeMetesWrapper", {62}},
    {"onCancelWrapper", {7, 8}},
    {"onCancelStrategyWrapper", {12}},
    {"onPauseWrapper", {199}},
    {"onResumeWrapper", {200}},
    {"onOrderWrapper", {5}},
    {"onCheckStrategyWrapper", {10}},
    {"onModifyAlgoCommandsWrapper", {88}},
    {"onCreatePortfolioWrapper", {181}},
    {"onUpdateCommandConditionWrapper", {226}},
    {"onStrategyOrderWrapper", {11}},
    {"onDirectOrderWrapper", {6}},
    {"onReqProductIdsWrapper", {180}},
    {"onReqProductPortfolioWrapper", {182}},
    {"onReqPortfolioOrderWrapper", {184}},
    {"onReqPortfolioMultiOrderWrapper", {186}},
    {"onReqPortfolioDealWrapper", {188}},
    {"onReqPortfolioMultiDealWrapper", {190}},
    {"onReqPortfolioPositionWrapper", {192}},
    {"onBatchReqProductPortfolioWrapper", {183}},
    {"onBatchReqPortfolioOrderWrapper", {185}},
    {"onBatchReqPortfolioMultiOrderWrapper", {187}},
    {"onBatchReqPortfolioDealWrapper", {189}},
    {"onBatchReqPortfolioMultiDealWrapper", {191}},
    {"onBatchReqPortfolioPositionWrapper", {193}},
    {"onOperateTaskWrapper", {87}},
    {"onReqAppointOrderWrapper", {210}},
    {"onReqAppointCancelWrapper", {211}},
    {"onReqNegotiateOrderWrapper", {212}},
    {"onReqExtFsmpslpApplyWrapper", {217}},
    {"onReqExtFsmpslphqIssueWrapper", {219}},
    {"onReqExtFsmpslpCancelWrapper", {220}},
    {"onReqSvrFsmpslpHqIssueWrapper", {207}},
    {"onReqFsmpslpHqCancelWrapper", {208}},
    {"onReqSvrFsmpslpHqComfirmWrapper", {209}},
    {"onReqSvrFsmpslpHqWrapper", {206}},
    {"onReqNegotiateQuoterDetailWrapper", {213}},
    {"onReqCashcompactWrapper", {214}},
    {"onReqReturnApplyWrapper", {215}},
    {"onReqStockSourceWrapper", {216}},
    {"onReqExtFsmpslpOpphqRateWrapper", {218}},
    {"onReqSvrFsmpslqLendacctWrapper", {203}},
    {"onReqSvrFsmpslpRefbreportWrapper", {204}},
    {"onReqAgentSvrFsmpslpHqWrapper", {205}},
    {"onReqEtfDetailsWrapper", {221}},
    {"onReqETFComponentStockInfoWrapper", {222}},
    {"onReqUserConfigWrapper", {223}},
    {"onReqTagInfoWrapper", {227}},
    {"onReqTagProfitStaticsWrapper", {228}},
    {"onReqTagPositionStaticsWrapper", {229}},
    {"onReqTagPositionDetailWrapper", {230}},
    {"onReqTradeDayWrapper", {165}},
    {"onConnectedWrapper", {2}},
    {"onUserLoginWrapper", {3}},
    {"onRtnOrderWrapper", {75}},
    {"onRtnOrderStatWrapper", {76}},
};

typedef std::multimap<std::string, std::vector<int>> NameNumbers;

// The entries of `from` that `other` lacks (a name with other numbers counts as lacking).
std::vector<std::string> missing(const NameNumbers& from, NameNumbers other) {
    std::vector<std::string> lacking;
    for (const auto& entry : from) {
        auto range = other.equal_range(entry.first);
        auto found = std::find_if(range.first, range.second,
                                  [&](const auto& candidate) { return candidate == entry; });
        if (found == range.second) {
            std::string text = entry.first;
            for (int number : entry.second) {
                text += " " + std::to_string(number);
            }
            lacking.push_back(text);
        } else {
            other.erase(found);
        }
    }
    return lacking;
}

TEST(DeliveryTable, EveryWrapperCallsTheOperationsOfTheTable) {
    ASSERT_EQ(kWrapperTable.size(), 143u);
    NameNumbers expected;
    for (const Expected& row : kWrapperTable) {
        expected.emplace(row.name, row.numbers);
    }
    NameNumbers actual;
    for (const DeliveryWrapperEntry& entry : deliveryWrappers()) {
        ASSERT_NE(entry.probe, nullptr) << entry.name;
        Recorder recorder;
        entry.probe(&recorder);
        actual.emplace(entry.name, recorder.numbers);
    }
    EXPECT_EQ(actual.size(), 143u);
    EXPECT_EQ(missing(expected, actual), std::vector<std::string>()) << "expected, not found";
    EXPECT_EQ(missing(actual, expected), std::vector<std::string>()) << "found, not expected";
}

TEST(DeliveryTable, NoWrapperCallsAReservedOperation) {
    const std::vector<int> reserved = {4, 9, 13, 82, 141, 153, 154};
    for (const DeliveryWrapperEntry& entry : deliveryWrappers()) {
        Recorder recorder;
        entry.probe(&recorder);
        for (int number : recorder.numbers) {
            EXPECT_EQ(std::count(reserved.begin(), reserved.end(), number), 0) << entry.name;
        }
    }
}

// Runs `task` once against `recorder` (which the task was made with) and returns its calls.
template <class Task>
std::vector<std::string> run(Recorder& recorder, Task& task) {
    recorder.clear();
    task();
    return recorder.calls;
}

typedef std::vector<std::string> Lines;

TEST(DeliveryShapes, OneRecordGoesToThePlainOperationThenToItsTwinWithTheKey) {
    Recorder r;
    CAccountDetail detail;
    std::strcpy(detail.m_strStatus, "marker");
    auto task = makeTask(&onReqAccountDetailWrapper, &r, "A1", 7, "K1", detail, true, KvError());
    std::strcpy(detail.m_strStatus, "changed");
    EXPECT_EQ(run(r, task),
              (Lines{"15 onReqAccountDetail('A1',7,rec,true,err(0,))",
                     "17 onReqAccountDetailWithAccKey('A1',7,'K1',rec,true,err(0,))"}));
    // Both calls see the task's own copy of the record.
    ASSERT_EQ(r.pointers.size(), 2u);
    EXPECT_EQ(r.pointers[0][0], r.pointers[1][0]);
    EXPECT_NE(r.pointers[0][0], static_cast<const void*>(&detail));
    EXPECT_STREQ(static_cast<const CAccountDetail*>(r.pointers[0][0])->m_strStatus, "marker");
}

TEST(DeliveryShapes, AnswerWithoutRecordGivesNullToBothCallsAndTheError) {
    Recorder r;
    auto task = makeTask(&onReqPositionStaticsWrapper, &r, "A1", 8, "K1", boost::none, true,
                         KvError(200003, "timeout"));
    EXPECT_EQ(
        run(r, task),
        (Lines{"35 onReqPositionStatics('A1',8,null,true,err(200003,timeout))",
               "37 onReqPositionStaticsWithAccKey('A1',8,'K1',null,true,err(200003,timeout))"}));
}

TEST(DeliveryShapes, BatchGoesToThePlainOperationThenToItsTwinWithTheSameList) {
    Recorder r;
    std::vector<CDealDetail> deals(2);
    auto task = makeTask(&onBatchReqDealDetailWrapper, &r, "A1", 3, "K1", std::move(deals), false,
                         KvError());
    EXPECT_EQ(run(r, task),
              (Lines{"28 onBatchReqDealDetail('A1',3,list(2),false,err(0,))",
                     "30 onBatchReqDealDetailWithAccKey('A1',3,'K1',list(2),false,err(0,))"}));
    EXPECT_EQ(r.pointers[0][0], r.pointers[1][0]);

    auto empty = makeTask(&onBatchReqHistoryOrderDetailWrapper, &r, "A1", 4, "K1",
                          std::vector<COrderDetail>(), true, KvError(5, "x"));
    EXPECT_EQ(
        run(r, empty),
        (Lines{"167 onBatchReqHistoryOrderDetail('A1',4,list(0),true,err(5,x))",
               "169 onBatchReqHistoryOrderDetailWithAccKey('A1',4,'K1',list(0),true,err(5,x))"}));
}

TEST(DeliveryShapes, OperationsThatCarryTheKeyThemselvesAreCalledOnce) {
    Recorder r;
    auto record =
        makeTask(&onReqStrategyInfoWrapper, &r, "A", 1, "K", boost::none, true, KvError());
    EXPECT_EQ(run(r, record), (Lines{"194 onReqStrategyInfo('A',1,'K',null,true,err(0,))"}));
    auto list = makeTask(&onReqFuturePositionStaticsWrapper, &r, "A", 2, "K",
                         std::vector<CFuturePositionStatics>(1), true, KvError());
    EXPECT_EQ(run(r, list),
              (Lines{"39 onReqFuturePositionStatics('A',2,'K',list(1),true,err(0,))"}));
    auto noLast =
        makeTask(&onReqFundFlowWrapper, &r, "A", 4, "K", std::vector<CFundFlow>(), KvError(5, "x"));
    EXPECT_EQ(run(r, noLast), (Lines{"224 onReqFundFlow('A',4,'K',list(0),err(5,x))"}));
    auto commission = makeTask(&onReqFtAccCommissionRateDetailWrapper, &r, "A", 5, "K",
                               CCommissionRateDetail(), KvError());
    EXPECT_EQ(run(r, commission),
              (Lines{"178 onReqFtAccCommissionRateDetail('A',5,'K',rec,err(0,))"}));
}

TEST(DeliveryShapes, ExchangeStatusDropsTheLastFlag) {
    Recorder r;
    auto task = makeTask(&onReqExchangeStatusWrapper, &r, "A", 3, "K",
                         std::vector<CExchangeStatus>(2), false, KvError());
    EXPECT_EQ(run(r, task), (Lines{"202 onReqExchangeStatus('A',3,'K',list(2),err(0,))"}));
}

TEST(DeliveryShapes, TwinsWhosePlainFormHasNoKey) {
    Recorder r;
    auto bank = makeTask(&onReqBankAmountWrapper, &r, "A", 6, "K", boost::none, KvError(1, "bad"));
    EXPECT_EQ(run(r, bank), (Lines{"139 onReqBankAmount('A',6,null,err(1,bad))",
                                   "140 onReqBankAmountWithAccKey('A',6,'K',null,err(1,bad))"}));
    auto volume = makeTask(&onReqOpVolumeWrapper, &r, "A", 7, "K", "600000", 300, true, KvError());
    EXPECT_EQ(run(r, volume),
              (Lines{"116 onReqOpVolume('A',7,'600000',300,true,err(0,))",
                     "117 onReqOpVolumeWithAccKey('A',7,'K','600000',300,true,err(0,))"}));
    auto deal = makeTask(&onReqDealDetailBySysIDWrapper, &r, "A", 10, "K", "S1", "SZ",
                         CDealDetail(), true, KvError());
    EXPECT_EQ(
        run(r, deal),
        (Lines{"105 onReqDealDetailBySysID('A',10,'S1','SZ',rec,true,err(0,))",
               "107 onReqDealDetailBySysIDWithAccKey('A',10,'K','S1','SZ',rec,true,err(0,))"}));
    auto deals = makeTask(&onBatchReqDealDetailBySysIDWrapper, &r, "A", 11, "K", "S1", "SZ",
                          std::vector<CDealDetail>(), true, KvError());
    EXPECT_EQ(
        run(r, deals),
        (Lines{
            "106 onBatchReqDealDetailBySysID('A',11,'S1','SZ',list(0),true,err(0,))",
            "108 "
            "onBatchReqDealDetailBySysIDWithAccKey('A',11,'K','S1','SZ',list(0),true,err(0,))"}));
}

TEST(DeliveryShapes, SingleOperationsWithAllValuesInOrder) {
    Recorder r;
    auto canOrder =
        makeTask(&onReqCanOrderVolumeWrapper, &r, "A", 8, "K", "SH", "600000", 100, KvError());
    EXPECT_EQ(run(r, canOrder),
              (Lines{"118 onReqCanOrderVolume('A',8,'K','SH','600000',100,err(0,))"}));
    auto bySysId = makeTask(&onReqOrderDetailBySysIDWrapper, &r, "A", 9, "K", "S1", "SZ",
                            boost::none, KvError());
    EXPECT_EQ(run(r, bySysId),
              (Lines{"104 onReqOrderDetailBySysID('A',9,'K','S1','SZ',null,err(0,))"}));
}

TEST(DeliveryShapes, InstrumentDetailsOfAPriceQueryByMarketHaveNoAccount) {
    Recorder r;
    auto task =
        makeTask(static_cast<InstrumentDetailByMarketWrapper>(&onReqCInstrumentDetailWrapper), &r,
                 12, CInstrumentDetail(), false, KvError());
    EXPECT_EQ(run(r, task),
              (Lines{"51 onReqCInstrumentDetail('',12,rec,false,err(0,))",
                     "53 onReqCInstrumentDetailWithAccKey('',12,null,rec,false,err(0,))"}));
}

TEST(DeliveryShapes, InstrumentDetailsWithAnAccountAreARegularPair) {
    Recorder r;
    auto task =
        makeTask(static_cast<InstrumentDetailWithAccountWrapper>(&onReqCInstrumentDetailWrapper),
                 &r, "A", 12, "K", boost::none, true, KvError());
    EXPECT_EQ(run(r, task),
              (Lines{"51 onReqCInstrumentDetail('A',12,null,true,err(0,))",
                     "53 onReqCInstrumentDetailWithAccKey('A',12,'K',null,true,err(0,))"}));
}

TEST(DeliveryShapes, InstrumentsByMarketGiveTheMarketToTheTwinAfterTheRequestId) {
    Recorder r;
    auto one = makeTask(&onReqInstrumentInfoByMarketWrapper, &r, 13, "SH", CInstrumentInfo(), true,
                        KvError());
    EXPECT_EQ(run(r, one),
              (Lines{"142 onReqInstrumentInfoByMarket(13,rec,true,err(0,))",
                     "144 onReqInstrumentInfoByMarketWithMkt(13,'SH',rec,true,err(0,))"}));
    auto batch = makeTask(&onBatchReqInstrumentInfoByMarketWrapper, &r, 14, "SZ",
                          std::vector<CInstrumentInfo>(3), true, KvError());
    EXPECT_EQ(run(r, batch),
              (Lines{"143 onBatchReqInstrumentInfoByMarket(14,list(3),true,err(0,))",
                     "145 onBatchReqInstrumentInfoByMarketWithMkt(14,'SZ',list(3),true,err(0,))"}));
}

TEST(DeliveryShapes, RequestIdShapes) {
    Recorder r;
    auto commands = makeTask(&onReqCommandsInfoWrapper, &r, 15, boost::none, true, KvError());
    EXPECT_EQ(run(r, commands), (Lines{"150 onReqCommandsInfo(15,null,true,err(0,))"}));
    // Despite its name this one carries no account key.
    auto commandList = makeTask(&onReqCommandsInfoWithAccKeyWrapper, &r, 16,
                                std::vector<COrderInfo>(1), true, KvError());
    EXPECT_EQ(run(r, commandList),
              (Lines{"151 onReqCommandsInfoWithAccKey(16,list(1),true,err(0,))"}));
    auto price = makeTask(&onReqPriceDataWrapper, &r, 17, CPriceData(), KvError());
    EXPECT_EQ(run(r, price), (Lines{"55 onReqPriceData(17,rec,err(0,))"}));
    auto key = makeTask(&onReqAccountKeyWrapper, &r, 18, CAccountKey(), false, KvError());
    EXPECT_EQ(run(r, key), (Lines{"102 onReqAccountKey(18,rec,false,err(0,))"}));
    auto check = makeTask(&onCheckWrapper, &r, 19, CCheckData(), KvError());
    EXPECT_EQ(run(r, check), (Lines{"14 onCheck(19,rec,err(0,))"}));
    auto metes = makeTask(&onUnSubscribeMetesWrapper, &r, 20, KvError());
    EXPECT_EQ(run(r, metes), (Lines{"62 onUnSubscribeMetes(20,err(0,))"}));
    auto pause = makeTask(&onPauseWrapper, &r, 22, "r", KvError());
    EXPECT_EQ(run(r, pause), (Lines{"199 onPause(22,'r',err(0,))"}));
    auto issue = makeTask(&onReqSvrFsmpslpHqIssueWrapper, &r, 31, "res", KvError());
    EXPECT_EQ(run(r, issue), (Lines{"207 onReqSvrFsmpslpHqIssue(31,'res',err(0,))"}));
    auto tags = makeTask(&onReqTagInfoWrapper, &r, 33, std::vector<CTagInfo>(1), KvError());
    EXPECT_EQ(run(r, tags), (Lines{"227 onReqTagInfo(33,list(1),err(0,))"}));
}

TEST(DeliveryShapes, CancelGoesToOnCancelThenToOnCancelWithRemark) {
    Recorder r;
    auto task = makeTask(&onCancelWrapper, &r, 21, "my remark", KvError(7, "no"));
    EXPECT_EQ(run(r, task), (Lines{"7 onCancel(21,err(7,no))",
                                   "8 onCancelWithRemark(21,'my remark',err(7,no))"}));
}

TEST(DeliveryShapes, CommandAnswers) {
    Recorder r;
    auto order = makeTask(&onOrderWrapper, &r, 23, -1, "rm", KvError(200006, "bad"));
    EXPECT_EQ(run(r, order), (Lines{"5 onOrder(23,-1,'rm',err(200006,bad))"}));
    auto condition = makeTask(&onUpdateCommandConditionWrapper, &r, 77, 24, "key", KvError());
    EXPECT_EQ(run(r, condition), (Lines{"226 onUpdateCommandCondition(77,24,'key',err(0,))"}));
    auto strategy = makeTask(&onStrategyOrderWrapper, &r, 25, 88, "SYS", "rm", KvError());
    EXPECT_EQ(run(r, strategy), (Lines{"11 onStrategyOrder(25,88,'SYS','rm',err(0,))"}));
    auto direct = makeTask(&onDirectOrderWrapper, &r, 26, "", "rm", KvError(1, "x"));
    EXPECT_EQ(run(r, direct), (Lines{"6 onDirectOrder(26,'','rm',err(1,x))"}));
    auto productIds = makeTask(&onReqProductIdsWrapper, &r, 27, -1, "", true);
    EXPECT_EQ(run(r, productIds), (Lines{"180 onReqProductIds(27,-1,'',true)"}));
}

TEST(DeliveryShapes, PortfolioAnswersHaveTheIdFirst) {
    Recorder r;
    auto one = makeTask(&onReqPortfolioOrderWrapper, &r, 5, 28, boost::none, true, KvError());
    EXPECT_EQ(run(r, one), (Lines{"184 onReqPortfolioOrder(5,28,null,true,err(0,))"}));
    auto batch = makeTask(&onBatchReqPortfolioPositionWrapper, &r, -1, 29,
                          std::vector<CPositionStatics>(), true, KvError(3, "x"));
    EXPECT_EQ(run(r, batch),
              (Lines{"193 onBatchReqPortfolioPosition(-1,29,list(0),true,err(3,x))"}));
}

TEST(DeliveryShapes, LendingAnswersWithATextFirst) {
    Recorder r;
    auto text = makeTask(&onReqAppointOrderWrapper, &r, "A", 30, "result", KvError());
    EXPECT_EQ(run(r, text), (Lines{"210 onReqAppointOrder('A',30,'result',err(0,))"}));
    auto list =
        makeTask(&onReqCashcompactWrapper, &r, "A", 32, std::vector<CCashcompact>(2), KvError());
    EXPECT_EQ(run(r, list), (Lines{"214 onReqCashcompact('A',32,list(2),err(0,))"}));
}

// Clears the tag ids it is given: the next call still receives them all.
class TagClearer : public Recorder {
  public:
    void onReqTagPositionStatics(std::vector<long long> tags, int requestId,
                                 std::vector<CPositionStatics>* records,
                                 const KvError& error) override {
        add(229, "onReqTagPositionStatics",
            {show(tags), show(requestId), show(records), show(error)});
        tags.clear();
    }
};

TEST(DeliveryShapes, TagAnswersReceiveTheirOwnCopyOfTheTagIds) {
    Recorder r;
    auto profit = makeTask(&onReqTagProfitStaticsWrapper, &r, std::vector<long long>{11, 12}, 34,
                           std::vector<CPortfolioTagProfit>(), KvError());
    EXPECT_EQ(run(r, profit), (Lines{"228 onReqTagProfitStatics(tags(11,12),34,list(0),err(0,))"}));

    TagClearer clearer;
    auto positions =
        makeTask(&onReqTagPositionStaticsWrapper, &clearer, std::vector<long long>{1, 2}, 35,
                 std::vector<CPositionStatics>(1), KvError());
    positions();
    positions();
    EXPECT_EQ(clearer.calls, (Lines{"229 onReqTagPositionStatics(tags(1,2),35,list(1),err(0,))",
                                    "229 onReqTagPositionStatics(tags(1,2),35,list(1),err(0,))"}));
}

TEST(DeliveryShapes, ConnectionLoginTradeDayAndOrderPushes) {
    Recorder r;
    auto day = makeTask(&onReqTradeDayWrapper, &r, "20261217", 35, KvError());
    EXPECT_EQ(run(r, day), (Lines{"165 onReqTradeDay('20261217',35,err(0,))"}));
    auto connected = makeTask(&onConnectedWrapper, &r, false, "refused");
    EXPECT_EQ(run(r, connected), (Lines{"2 onConnected(false,'refused')"}));
    auto login = makeTask(&onUserLoginWrapper, &r, "user1", "pw", 36, KvError());
    EXPECT_EQ(run(r, login), (Lines{"3 onUserLogin('user1','pw',36,err(0,))"}));
    COrderInfo order;
    order.m_nID = 4711;
    auto rtnOrder = makeTask(&onRtnOrderWrapper, &r, order);
    EXPECT_EQ(run(r, rtnOrder), (Lines{"75 onRtnOrder(rec)"}));
    EXPECT_EQ(static_cast<const COrderInfo*>(r.pointers[0][0])->m_nID, 4711);
    COrderStat stat;
    stat.m_nOrderID = 99;
    auto rtnStat = makeTask(&onRtnOrderStatWrapper, &r, stat);
    EXPECT_EQ(run(r, rtnStat), (Lines{"76 onRtnOrderStat(rec)"}));
    EXPECT_EQ(static_cast<const COrderStat*>(r.pointers[0][0])->m_nOrderID, 99);
}

TEST(DeliveryTask, KeepsItsOwnCopiesOfTheTexts) {
    Recorder r;
    char account[16] = "ACC1";
    std::string remark = "remark1";
    auto task = makeTask(&onReqAppointCancelWrapper, &r, account, 40, remark.c_str(), KvError());
    std::strcpy(account, "XXXX");
    remark.assign(100, 'y');  // frees the old buffer
    EXPECT_EQ(run(r, task), (Lines{"211 onReqAppointCancel('ACC1',40,'remark1',err(0,))"}));
}

TEST(DeliveryTask, ANullTextIsKeptAsAnEmptyText) {
    Recorder r;
    const char* none = nullptr;
    auto task = makeTask(&onCancelWrapper, &r, 41, none, KvError());
    EXPECT_EQ(run(r, task),
              (Lines{"7 onCancel(41,err(0,))", "8 onCancelWithRemark(41,'',err(0,))"}));
}

TEST(DeliveryTask, OptionalRecordFromAPointer) {
    EXPECT_FALSE(optionalRecord(static_cast<const CDealDetail*>(nullptr)));
    CDealDetail deal;
    std::strcpy(deal.m_strExchangeID, "SH");
    boost::optional<CDealDetail> copy = optionalRecord(&deal);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->m_strExchangeID, "SH");
}

// A host that overrides only one form of a pair hears each answer once; both forms, twice.
class PlainOnly : public KvTraderApiCallback {
  public:
    int count = 0;
    void onReqAccountDetail(const char*, int, const CAccountDetail*, bool,
                            const KvError&) override {
        ++count;
    }
};
class TwinOnly : public KvTraderApiCallback {
  public:
    int count = 0;
    void onReqAccountDetailWithAccKey(const char*, int, const char*, const CAccountDetail*, bool,
                                      const KvError&) override {
        ++count;
    }
};

TEST(DeliveryTask, AHostThatOverridesOneFormOfAPairHearsTheAnswerOnce) {
    PlainOnly plain;
    makeTask(&onReqAccountDetailWrapper, &plain, "A", 1, "K", boost::none, true, KvError())();
    EXPECT_EQ(plain.count, 1);
    TwinOnly twin;
    makeTask(&onReqAccountDetailWrapper, &twin, "A", 1, "K", boost::none, true, KvError())();
    EXPECT_EQ(twin.count, 1);
    Recorder both;
    makeTask(&onReqAccountDetailWrapper, &both, "A", 1, "K", boost::none, true, KvError())();
    EXPECT_EQ(both.numbers, (std::vector<int>{15, 17}));
}

typedef boost::asio::io_service::strand Strand;

TEST(DeliveryPost, TasksRunOnTheStrandInTheOrderTheyWerePosted) {
    boost::asio::io_service io;
    auto strand = std::make_shared<Strand>(io);
    Recorder r;
    EXPECT_TRUE(
        postDeliveryTask(strand, "onRtnOrderWrapper", &onRtnOrderWrapper, &r, COrderInfo()));
    EXPECT_TRUE(
        postDeliveryTask(strand, "onCancelWrapper", &onCancelWrapper, &r, 3, "rm", KvError()));
    Strand* raw = strand.get();
    EXPECT_TRUE(postDeliveryTask(raw, "onConnectedWrapper", &onConnectedWrapper, &r, true, ""));
    EXPECT_TRUE(r.calls.empty());  // nothing runs before the strand does
    io.run();
    EXPECT_EQ(r.calls, (Lines{"75 onRtnOrder(rec)", "7 onCancel(3,err(0,))",
                              "8 onCancelWithRemark(3,'rm',err(0,))", "2 onConnected(true,'')"}));
}

class DeliveryLog : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/delivery_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        std::ofstream props(s_dir + "/log.properties");
        props << "log4j.rootLogger=OFF\n"
              << "log4j.logger.QZStdFile=INFO, std\n"
              << "log4j.additivity.QZStdFile=false\n"
              << "log4j.appender.std=org.apache.log4j.FileAppender\n"
              << "log4j.appender.std.File=" << s_dir << "/std.log\n"
              << "log4j.appender.std.layout=org.apache.log4j.PatternLayout\n"
              << "log4j.appender.std.layout.ConversionPattern=%p|%m%n\n";
        props.close();
        utils::logCenter()->init(s_dir + "/log.properties", false);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

  protected:
    static std::string logText() {
        std::ifstream in(s_dir + "/std.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string s_dir;
};
std::string DeliveryLog::s_dir;

TEST_F(DeliveryLog, NoCallbackOrNoStrandMakesNoTask) {
    boost::asio::io_service io;
    auto strand = std::make_shared<Strand>(io);
    EXPECT_FALSE(
        postDeliveryTask(strand, "onConnectedWrapper", &onConnectedWrapper, nullptr, true, ""));
    Recorder r;
    std::shared_ptr<Strand> none;
    EXPECT_FALSE(postDeliveryTask(none, "onConnectedWrapper", &onConnectedWrapper, &r, true, ""));
    EXPECT_EQ(io.run(), 0u);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(logText(),
              "FATAL|callback is null\n"
              "ERROR|no strand to deliver onConnectedWrapper on, the answer is dropped\n");
}

}  // namespace
