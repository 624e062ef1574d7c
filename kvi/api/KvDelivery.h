// Delivery of answers to the host: the reply handlers run on the RPC client's dispatch threads
// and never call the host there. Each one copies its answer into a task (a function object that
// owns copies of every value) and posts it to a strand of the API object; when the task runs, a
// delivery wrapper turns the copies into the callback's parameters and calls the plain operation
// and then, where there is one, its twin (the account key inserted as third parameter for the
// WithAccKey twins, the remark for onCancelWithRemark, the market after the request id for the
// WithMkt twins). The plain operation never receives the twin's extra value.
//
// Value conventions of every wrapper: texts arrive as std::string and are passed as const char*
// into the task's copy; an optional record becomes the address of the contained record or a null
// pointer; a list is passed as the address of the task's own copy (not const: the host may read
// and even change it, which affects nothing else); tag ids are passed by value.
//
// The wrappers do not test the callback pointer: postDeliveryTask does, before a task is made.
// Tasks run on the callback strand, except those of onRtnOrderWrapper and onRtnOrderStatWrapper,
// which belong on the pushdata strand so they keep their order with the order pushes.
//
// Internal to the library; nothing here is part of the public header.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/optional.hpp>

#include "kvi/KvTraderApi.h"

// ---------------------------------------------------------------------------------------------
// Tables of the regular wrappers, one X-macro per shape. KvDelivery.cpp expands them into the
// definitions and into the list that deliveryWrappers() returns.

// onReq<Name>Wrapper: (account id, request id, account key, optional record, last, error) ->
// onReq<Name> then onReq<Name>WithAccKey; onBatchReq<Name>Wrapper: (account id, request id,
// account key, list, last, error) -> onBatchReq<Name> then onBatchReq<Name>WithAccKey.
#define KV_DELIVERY_ACCOUNT_PAIRS(X)                            \
    X(AccountDetail, CAccountDetail)                            \
    X(CreditAccountDetail, CCreditAccountDetail)                \
    X(OrderDetail, COrderDetail)                                \
    X(DealDetail, CDealDetail)                                  \
    X(PositionDetail, CPositionDetail)                          \
    X(PositionStatics, CPositionStatics)                        \
    X(Stkcompacts, CStkCompacts)                                \
    X(CoveredStockPosition, CCoveredStockPosition)              \
    X(CInstrumentDetail, CInstrumentDetail)                     \
    X(StkOptCombPositionDetail, CStockOptionCombPositionDetail) \
    X(ReferenceRate, CReferenceRate)                            \
    X(CreditDetail, CCreditDetail)                              \
    X(SubscribeInfo, CSubscribeInfo)                            \
    X(StkUnCloseCompact, CStkUnClosedCompacts)                  \
    X(StkClosedCompact, CStkClosedCompacts)                     \
    X(DeliveryDetail, CDeliveryDetail)                          \
    X(CreditSloCode, CCreditSloCode)                            \
    X(CreditSubjects, CCreditSubjects)                          \
    X(CreditAssure, CCreditAssure)                              \
    X(TransferBank, CQueryBankInfo)                             \
    X(TransferSerial, CTransferSerial)                          \
    X(CanCancelOrderDetail, COrderDetail)                       \
    X(ComFund, CStockComFund)                                   \
    X(ComPosition, CStockComPosition)                           \
    X(HistoryOrderDetail, COrderDetail)                         \
    X(HistoryDealDetail, CDealDetail)                           \
    X(HistoryPositionStatics, CPositionStatics)

// <Op>Wrapper: (account id, request id, account key, optional record, last, error) -> <Op>, whose
// only form carries the account key.
#define KV_DELIVERY_KEYED_RECORD(X)                  \
    X(onReqFtAccMarginRateDetail, CMarginRateDetail) \
    X(onReqStrategyInfo, CStrategyInfo)              \
    X(onReqSecuAccount, CSecuAccount)

// <Op>Wrapper: (account id, request id, account key, list, last, error) -> <Op>, key included.
#define KV_DELIVERY_KEYED_LIST(X)                         \
    X(onReqFuturePositionStatics, CFuturePositionStatics) \
    X(onReqInitialPositionStatics, CPositionStatics)      \
    X(onBatchReqStrategyInfo, CStrategyInfo)              \
    X(onBatchReqSecuAccount, CSecuAccount)

// <Op>Wrapper: (account id, request id, account key, list, error) -> <Op>, key included.
#define KV_DELIVERY_KEYED_LIST_NOLAST(X)                \
    X(onReqWPReferenceRate, CWPReferenceRate)           \
    X(onReqEnquirySubscribeInfo, CEnquirySubscribeInfo) \
    X(onReqFundFlow, CFundFlow)

// <Op>Wrapper: (request id, optional record, last, error) -> <Op>.
#define KV_DELIVERY_REQ_RECORD_LAST(X) \
    X(onReqProductData, CProductData)  \
    X(onReqCommandsInfo, COrderInfo)

// <Op>Wrapper: (request id, list, last, error) -> <Op>.
#define KV_DELIVERY_REQ_LIST_LAST(X)           \
    X(onBatchReqProductData, CProductData)     \
    X(onBatchReqAccountKey, CAccountKey)       \
    X(onReqCommandsInfoWithAccKey, COrderInfo) \
    X(onBatchReqCommandsInfo, COrderInfo)

// <Op>Wrapper: (request id, optional record, error) -> <Op>.
#define KV_DELIVERY_REQ_RECORD(X) \
    X(onReqPriceData, CPriceData) \
    X(onReqSingleInstrumentInfo, CInstrumentInfo)

// <Op>Wrapper: (request id, record always present, error) -> <Op> with the record's address.
#define KV_DELIVERY_REQ_FIXED_RECORD(X) \
    X(onCheck, CCheckData)              \
    X(onSubscribQuote, CSubscribData)   \
    X(onUnSubscribQuote, CSubscribData)

// <Op>Wrapper: (request id, text, error) -> <Op>.
#define KV_DELIVERY_REQ_TEXT(X) \
    X(onCancelStrategy)         \
    X(onPause)                  \
    X(onResume)                 \
    X(onReqSvrFsmpslpHqIssue)   \
    X(onReqFsmpslpHqCancel)     \
    X(onReqSvrFsmpslpHqComfirm)

// <Op>Wrapper: (int, int, text, error) -> <Op>, values in order.
#define KV_DELIVERY_TWO_INTS_TEXT(X) \
    X(onOrder)                       \
    X(onCheckStrategy)               \
    X(onModifyAlgoCommands)          \
    X(onCreatePortfolio)             \
    X(onUpdateCommandCondition)

// onReq<Name>Wrapper: (int, request id, optional record, last, error) -> onReq<Name>;
// onBatchReq<Name>Wrapper: (int, request id, list, last, error) -> onBatchReq<Name>.
#define KV_DELIVERY_PORTFOLIO_PAIRS(X)   \
    X(ProductPortfolio, CPortfolioInfo)  \
    X(PortfolioOrder, COrderDetail)      \
    X(PortfolioMultiOrder, COrderDetail) \
    X(PortfolioDeal, CDealDetail)        \
    X(PortfolioMultiDeal, CDealDetail)   \
    X(PortfolioPosition, CPositionStatics)

// <Op>Wrapper: (text, request id, text, error) -> <Op>.
#define KV_DELIVERY_TEXT_REQ_TEXT(X) \
    X(onOperateTask)                 \
    X(onReqAppointOrder)             \
    X(onReqAppointCancel)            \
    X(onReqNegotiateOrder)           \
    X(onReqExtFsmpslpApply)          \
    X(onReqExtFsmpslphqIssue)        \
    X(onReqExtFsmpslpCancel)

// <Op>Wrapper: (text, request id, list, error) -> <Op>.
#define KV_DELIVERY_TEXT_REQ_LIST(X)                          \
    X(onReqSvrFsmpslpHq, CSvrFsmpslpHqQryResp)                \
    X(onReqNegotiateQuoterDetail, CNegotiateQuoterDetailResp) \
    X(onReqCashcompact, CCashcompact)                         \
    X(onReqReturnApply, CReturnApplyResp)                     \
    X(onReqStockSource, CStockSource)                         \
    X(onReqExtFsmpslpOpphqRate, CExtFsmpslpOpphqRateResp)

// <Op>Wrapper: (request id, list, error) -> <Op>.
#define KV_DELIVERY_REQ_LIST(X)                                \
    X(onReqSvrFsmpslqLendacct, CSvrFsmpslqLendacct)            \
    X(onReqSvrFsmpslpRefbreport, CSvrFsmpslpRefbreportQryResp) \
    X(onReqAgentSvrFsmpslpHq, CtAgentSvrFsmpslpHqQryResp)      \
    X(onReqEtfDetails, CETFPCFDetail)                          \
    X(onReqETFComponentStockInfo, CETFComponentStockInfo)      \
    X(onReqUserConfig, CUserConfig)                            \
    X(onReqTagInfo, CTagInfo)

// <Op>Wrapper: (tag ids, request id, list, error) -> <Op>, the tag ids passed by value.
#define KV_DELIVERY_TAG_LIST(X)                   \
    X(onReqTagProfitStatics, CPortfolioTagProfit) \
    X(onReqTagPositionStatics, CPositionStatics)  \
    X(onReqTagPositionDetail, CPositionDetail)

namespace kvi {

// ---------------------------------------------------------------------------------------------
// Declarations of the 143 wrappers.

#define KV_DELIVERY_DECLARE_ACCOUNT_PAIR(Name, T)                                                 \
    void onReq##Name##Wrapper(KvTraderApiCallback* callback, const std::string& accountId,        \
                              int requestId, const std::string& accountKey,                       \
                              const boost::optional<T>& record, bool last, const KvError& error); \
    void onBatchReq##Name##Wrapper(KvTraderApiCallback* callback, const std::string& accountId,   \
                                   int requestId, const std::string& accountKey,                  \
                                   std::vector<T>& records, bool last, const KvError& error);
KV_DELIVERY_ACCOUNT_PAIRS(KV_DELIVERY_DECLARE_ACCOUNT_PAIR)
#undef KV_DELIVERY_DECLARE_ACCOUNT_PAIR

#define KV_DELIVERY_DECLARE_KEYED_RECORD(Op, T)                                                  \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, const boost::optional<T>& record, bool last, \
                     const KvError& error);
KV_DELIVERY_KEYED_RECORD(KV_DELIVERY_DECLARE_KEYED_RECORD)
#undef KV_DELIVERY_DECLARE_KEYED_RECORD

#define KV_DELIVERY_DECLARE_KEYED_LIST(Op, T)                                                    \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, std::vector<T>& records, bool last,          \
                     const KvError& error);
KV_DELIVERY_KEYED_LIST(KV_DELIVERY_DECLARE_KEYED_LIST)
#undef KV_DELIVERY_DECLARE_KEYED_LIST

#define KV_DELIVERY_DECLARE_KEYED_LIST_NOLAST(Op, T)                                             \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, std::vector<T>& records,                     \
                     const KvError& error);
KV_DELIVERY_KEYED_LIST_NOLAST(KV_DELIVERY_DECLARE_KEYED_LIST_NOLAST)
#undef KV_DELIVERY_DECLARE_KEYED_LIST_NOLAST

#define KV_DELIVERY_DECLARE_REQ_RECORD_LAST(Op, T)                 \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, \
                     const boost::optional<T>& record, bool last, const KvError& error);
KV_DELIVERY_REQ_RECORD_LAST(KV_DELIVERY_DECLARE_REQ_RECORD_LAST)
#undef KV_DELIVERY_DECLARE_REQ_RECORD_LAST

#define KV_DELIVERY_DECLARE_REQ_LIST_LAST(Op, T)                                            \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, std::vector<T>& records, \
                     bool last, const KvError& error);
KV_DELIVERY_REQ_LIST_LAST(KV_DELIVERY_DECLARE_REQ_LIST_LAST)
#undef KV_DELIVERY_DECLARE_REQ_LIST_LAST

#define KV_DELIVERY_DECLARE_REQ_RECORD(Op, T)                      \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, \
                     const boost::optional<T>& record, const KvError& error);
KV_DELIVERY_REQ_RECORD(KV_DELIVERY_DECLARE_REQ_RECORD)
#undef KV_DELIVERY_DECLARE_REQ_RECORD

#define KV_DELIVERY_DECLARE_REQ_FIXED_RECORD(Op, T)                                 \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, const T& record, \
                     const KvError& error);
KV_DELIVERY_REQ_FIXED_RECORD(KV_DELIVERY_DECLARE_REQ_FIXED_RECORD)
#undef KV_DELIVERY_DECLARE_REQ_FIXED_RECORD

#define KV_DELIVERY_DECLARE_REQ_TEXT(Op)                                                    \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, const std::string& text, \
                     const KvError& error);
KV_DELIVERY_REQ_TEXT(KV_DELIVERY_DECLARE_REQ_TEXT)
#undef KV_DELIVERY_DECLARE_REQ_TEXT

#define KV_DELIVERY_DECLARE_TWO_INTS_TEXT(Op)                              \
    void Op##Wrapper(KvTraderApiCallback* callback, int first, int second, \
                     const std::string& text, const KvError& error);
KV_DELIVERY_TWO_INTS_TEXT(KV_DELIVERY_DECLARE_TWO_INTS_TEXT)
#undef KV_DELIVERY_DECLARE_TWO_INTS_TEXT

#define KV_DELIVERY_DECLARE_PORTFOLIO_PAIR(Name, T)                                               \
    void onReq##Name##Wrapper(KvTraderApiCallback* callback, int id, int requestId,               \
                              const boost::optional<T>& record, bool last, const KvError& error); \
    void onBatchReq##Name##Wrapper(KvTraderApiCallback* callback, int id, int requestId,          \
                                   std::vector<T>& records, bool last, const KvError& error);
KV_DELIVERY_PORTFOLIO_PAIRS(KV_DELIVERY_DECLARE_PORTFOLIO_PAIR)
#undef KV_DELIVERY_DECLARE_PORTFOLIO_PAIR

#define KV_DELIVERY_DECLARE_TEXT_REQ_TEXT(Op)                                                \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& first, int requestId, \
                     const std::string& second, const KvError& error);
KV_DELIVERY_TEXT_REQ_TEXT(KV_DELIVERY_DECLARE_TEXT_REQ_TEXT)
#undef KV_DELIVERY_DECLARE_TEXT_REQ_TEXT

#define KV_DELIVERY_DECLARE_TEXT_REQ_LIST(Op, T)                                            \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& text, int requestId, \
                     std::vector<T>& records, const KvError& error);
KV_DELIVERY_TEXT_REQ_LIST(KV_DELIVERY_DECLARE_TEXT_REQ_LIST)
#undef KV_DELIVERY_DECLARE_TEXT_REQ_LIST

#define KV_DELIVERY_DECLARE_REQ_LIST(Op, T)                                                 \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, std::vector<T>& records, \
                     const KvError& error);
KV_DELIVERY_REQ_LIST(KV_DELIVERY_DECLARE_REQ_LIST)
#undef KV_DELIVERY_DECLARE_REQ_LIST

#define KV_DELIVERY_DECLARE_TAG_LIST(Op, T)                                               \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::vector<long long>& tagIds, \
                     int requestId, std::vector<T>& records, const KvError& error);
KV_DELIVERY_TAG_LIST(KV_DELIVERY_DECLARE_TAG_LIST)
#undef KV_DELIVERY_DECLARE_TAG_LIST

// The irregular ones.

// onReqExchangeStatus has no last flag: the task carries one, the wrapper drops it.
void onReqExchangeStatusWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                int requestId, const std::string& accountKey,
                                std::vector<CExchangeStatus>& records, bool last,
                                const KvError& error);
// A single operation that carries the account key.
void onReqFtAccCommissionRateDetailWrapper(KvTraderApiCallback* callback,
                                           const std::string& accountId, int requestId,
                                           const std::string& accountKey,
                                           const boost::optional<CCommissionRateDetail>& record,
                                           const KvError& error);
void onReqBankAmountWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                            int requestId, const std::string& accountKey,
                            const boost::optional<CQueryBankAmount>& record, const KvError& error);
void onReqOpVolumeWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                          int requestId, const std::string& accountKey, const std::string& code,
                          int volume, bool last, const KvError& error);
void onReqCanOrderVolumeWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                int requestId, const std::string& accountKey,
                                const std::string& market, const std::string& code, int volume,
                                const KvError& error);
void onReqOrderDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                    int requestId, const std::string& accountKey,
                                    const std::string& orderSysId, const std::string& exchangeId,
                                    const boost::optional<COrderDetail>& record,
                                    const KvError& error);
void onReqDealDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                   int requestId, const std::string& accountKey,
                                   const std::string& orderSysId, const std::string& exchangeId,
                                   const boost::optional<CDealDetail>& record, bool last,
                                   const KvError& error);
void onBatchReqDealDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                        int requestId, const std::string& accountKey,
                                        const std::string& orderSysId,
                                        const std::string& exchangeId,
                                        std::vector<CDealDetail>& records, bool last,
                                        const KvError& error);
// onReqCInstrumentDetailWrapper has two forms; makeTask needs a cast to one of these types to
// pick one. The form with an account is the regular pair wrapper above.
typedef void (*InstrumentDetailWithAccountWrapper)(KvTraderApiCallback*, const std::string&, int,
                                                   const std::string&,
                                                   const boost::optional<CInstrumentDetail>&, bool,
                                                   const KvError&);
// The instrument details that answer a price query by market: no account, so the account id is
// "" for both calls and the twin's account key is a null pointer.
typedef void (*InstrumentDetailByMarketWrapper)(KvTraderApiCallback*, int,
                                                const boost::optional<CInstrumentDetail>&, bool,
                                                const KvError&);
void onReqCInstrumentDetailWrapper(KvTraderApiCallback* callback, int requestId,
                                   const boost::optional<CInstrumentDetail>& record, bool last,
                                   const KvError& error);
void onReqInstrumentInfoByMarketWrapper(KvTraderApiCallback* callback, int requestId,
                                        const std::string& market,
                                        const boost::optional<CInstrumentInfo>& record, bool last,
                                        const KvError& error);
void onBatchReqInstrumentInfoByMarketWrapper(KvTraderApiCallback* callback, int requestId,
                                             const std::string& market,
                                             std::vector<CInstrumentInfo>& records, bool last,
                                             const KvError& error);
void onReqAccountKeyWrapper(KvTraderApiCallback* callback, int requestId, const CAccountKey& record,
                            bool last, const KvError& error);
void onUnSubscribeMetesWrapper(KvTraderApiCallback* callback, int requestId, const KvError& error);
// onCancel without the remark, then onCancelWithRemark.
void onCancelWrapper(KvTraderApiCallback* callback, int requestId, const std::string& remark,
                     const KvError& error);
void onStrategyOrderWrapper(KvTraderApiCallback* callback, int requestId, int orderId,
                            const std::string& orderSysId, const std::string& remark,
                            const KvError& error);
void onDirectOrderWrapper(KvTraderApiCallback* callback, int requestId,
                          const std::string& orderSysId, const std::string& remark,
                          const KvError& error);
void onReqProductIdsWrapper(KvTraderApiCallback* callback, int requestId, int productId,
                            const std::string& text, bool last);
void onReqTradeDayWrapper(KvTraderApiCallback* callback, const std::string& tradeDay, int requestId,
                          const KvError& error);
void onConnectedWrapper(KvTraderApiCallback* callback, bool connected,
                        const std::string& errorText);
// The task carries the three values of the login arguments it answers.
void onUserLoginWrapper(KvTraderApiCallback* callback, const std::string& userName,
                        const std::string& password, int requestId, const KvError& error);
void onRtnOrderWrapper(KvTraderApiCallback* callback, const COrderInfo& order);
void onRtnOrderStatWrapper(KvTraderApiCallback* callback, const COrderStat& stat);

// ---------------------------------------------------------------------------------------------
// Tasks.

namespace detail {
// How a task takes a value: as it is, except that a text kept as std::string may come as a
// const char*, and a null one is kept as "" (the host never receives a null text).
template <class Kept>
struct Keep {
    template <class A>
    static A&& from(A&& value) {
        return std::forward<A>(value);
    }
};
template <>
struct Keep<std::string> {
    static std::string from(const char* text) { return text ? std::string(text) : std::string(); }
    static std::string from(const std::string& text) { return text; }
    static std::string from(std::string&& text) { return std::move(text); }
};
}  // namespace detail

// A bound call of one wrapper that owns a copy of every value it passes: texts as std::string,
// an optional record as boost::optional<T>, lists as vectors, the error as a KvError. The
// callback pointer is the one read when the task was made.
template <class... P>
class DeliveryTask {
  public:
    typedef void (*Wrapper)(KvTraderApiCallback*, P...);

    // Every value default-constructed: empty texts, 0, false, no record, empty lists, no error.
    DeliveryTask(Wrapper wrapper, KvTraderApiCallback* callback)
        : m_wrapper(wrapper), m_callback(callback), m_values() {}

    template <class... A,
              class = std::enable_if_t<sizeof...(A) == sizeof...(P) && (sizeof...(A) > 0)>>
    DeliveryTask(Wrapper wrapper, KvTraderApiCallback* callback, A&&... values)
        : m_wrapper(wrapper),
          m_callback(callback),
          m_values(detail::Keep<std::decay_t<P>>::from(std::forward<A>(values))...) {}

    void operator()() {
        std::apply([this](auto&... values) { m_wrapper(m_callback, values...); }, m_values);
    }

  private:
    Wrapper m_wrapper;
    KvTraderApiCallback* m_callback;
    std::tuple<std::decay_t<P>...> m_values;
};

// Makes the task of `wrapper`: the values in the wrapper's order, each converted to the type
// the task keeps (a const char* becomes a std::string copy, a record or boost::none an optional,
// and so on). Pass lists with std::move to hand them over without a copy.
template <class... P, class... A>
DeliveryTask<P...> makeTask(void (*wrapper)(KvTraderApiCallback*, P...),
                            KvTraderApiCallback* callback, A&&... values) {
    static_assert(sizeof...(P) == sizeof...(A), "a task carries exactly the wrapper's values");
    return DeliveryTask<P...>(wrapper, callback, std::forward<A>(values)...);
}

// An optional copy of the record at `record`, empty for a null pointer.
template <class T>
boost::optional<T> optionalRecord(const T* record) {
    return record ? boost::optional<T>(*record) : boost::optional<T>();
}

namespace detail {
// False, with the log line, when there is no callback object ("callback is null", FATAL) or no
// strand to deliver on (the answer is dropped, ERROR).
bool canDeliver(bool hasStrand, const KvTraderApiCallback* callback, const char* wrapperName);
}  // namespace detail

// Makes the task of `wrapper` and posts it to `strand` (a pointer or smart pointer to a strand;
// may be null). Returns false, and makes no task, when there is no callback object or no strand:
// an answer that cannot be delivered is dropped with a log line, never a crash.
template <class StrandPtr, class... P, class... A>
bool postDeliveryTask(const StrandPtr& strand, const char* wrapperName,
                      void (*wrapper)(KvTraderApiCallback*, P...), KvTraderApiCallback* callback,
                      A&&... values) {
    if (!detail::canDeliver(static_cast<bool>(strand), callback, wrapperName)) {
        return false;
    }
    boost::asio::post(*strand, makeTask(wrapper, callback, std::forward<A>(values)...));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Every wrapper once (the overloaded instrument-detail wrapper twice), by name, with a probe that
// runs it once with default values against a callback object: lets a check walk all of them.
struct DeliveryWrapperEntry {
    const char* name;
    void (*probe)(KvTraderApiCallback* callback);
};
const std::vector<DeliveryWrapperEntry>& deliveryWrappers();

}  // namespace kvi
