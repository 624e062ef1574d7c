#include "kvi/api/KvDelivery.h"

#include "utils/qzLog.h"

namespace kvi {

namespace {

template <class T>
const T* recordPointer(const boost::optional<T>& record) {
    return record ? &*record : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regular shapes.

#define KV_DELIVERY_DEFINE_ACCOUNT_PAIR(Name, T)                                                   \
    void onReq##Name##Wrapper(KvTraderApiCallback* callback, const std::string& accountId,         \
                              int requestId, const std::string& accountKey,                        \
                              const boost::optional<T>& record, bool last, const KvError& error) { \
        const T* pRecord = recordPointer(record);                                                  \
        callback->onReq##Name(accountId.c_str(), requestId, pRecord, last, error);                 \
        callback->onReq##Name##WithAccKey(accountId.c_str(), requestId, accountKey.c_str(),        \
                                          pRecord, last, error);                                   \
    }                                                                                              \
    void onBatchReq##Name##Wrapper(KvTraderApiCallback* callback, const std::string& accountId,    \
                                   int requestId, const std::string& accountKey,                   \
                                   std::vector<T>& records, bool last, const KvError& error) {     \
        callback->onBatchReq##Name(accountId.c_str(), requestId, &records, last, error);           \
        callback->onBatchReq##Name##WithAccKey(accountId.c_str(), requestId, accountKey.c_str(),   \
                                               &records, last, error);                             \
    }
KV_DELIVERY_ACCOUNT_PAIRS(KV_DELIVERY_DEFINE_ACCOUNT_PAIR)
#undef KV_DELIVERY_DEFINE_ACCOUNT_PAIR

#define KV_DELIVERY_DEFINE_KEYED_RECORD(Op, T)                                                   \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, const boost::optional<T>& record, bool last, \
                     const KvError& error) {                                                     \
        callback->Op(accountId.c_str(), requestId, accountKey.c_str(), recordPointer(record),    \
                     last, error);                                                               \
    }
KV_DELIVERY_KEYED_RECORD(KV_DELIVERY_DEFINE_KEYED_RECORD)
#undef KV_DELIVERY_DEFINE_KEYED_RECORD

#define KV_DELIVERY_DEFINE_KEYED_LIST(Op, T)                                                     \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, std::vector<T>& records, bool last,          \
                     const KvError& error) {                                                     \
        callback->Op(accountId.c_str(), requestId, accountKey.c_str(), &records, last, error);   \
    }
KV_DELIVERY_KEYED_LIST(KV_DELIVERY_DEFINE_KEYED_LIST)
#undef KV_DELIVERY_DEFINE_KEYED_LIST

#define KV_DELIVERY_DEFINE_KEYED_LIST_NOLAST(Op, T)                                              \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& accountId, int requestId, \
                     const std::string& accountKey, std::vector<T>& records,                     \
                     const KvError& error) {                                                     \
        callback->Op(accountId.c_str(), requestId, accountKey.c_str(), &records, error);         \
    }
KV_DELIVERY_KEYED_LIST_NOLAST(KV_DELIVERY_DEFINE_KEYED_LIST_NOLAST)
#undef KV_DELIVERY_DEFINE_KEYED_LIST_NOLAST

#define KV_DELIVERY_DEFINE_REQ_RECORD_LAST(Op, T)                                         \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId,                        \
                     const boost::optional<T>& record, bool last, const KvError& error) { \
        callback->Op(requestId, recordPointer(record), last, error);                      \
    }
KV_DELIVERY_REQ_RECORD_LAST(KV_DELIVERY_DEFINE_REQ_RECORD_LAST)
#undef KV_DELIVERY_DEFINE_REQ_RECORD_LAST

#define KV_DELIVERY_DEFINE_REQ_LIST_LAST(Op, T)                                             \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, std::vector<T>& records, \
                     bool last, const KvError& error) {                                     \
        callback->Op(requestId, &records, last, error);                                     \
    }
KV_DELIVERY_REQ_LIST_LAST(KV_DELIVERY_DEFINE_REQ_LIST_LAST)
#undef KV_DELIVERY_DEFINE_REQ_LIST_LAST

#define KV_DELIVERY_DEFINE_REQ_RECORD(Op, T)                                   \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId,             \
                     const boost::optional<T>& record, const KvError& error) { \
        callback->Op(requestId, recordPointer(record), error);                 \
    }
KV_DELIVERY_REQ_RECORD(KV_DELIVERY_DEFINE_REQ_RECORD)
#undef KV_DELIVERY_DEFINE_REQ_RECORD

#define KV_DELIVERY_DEFINE_REQ_FIXED_RECORD(Op, T)                                  \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, const T& record, \
                     const KvError& error) {                                        \
        callback->Op(requestId, &record, error);                                    \
    }
KV_DELIVERY_REQ_FIXED_RECORD(KV_DELIVERY_DEFINE_REQ_FIXED_RECORD)
#undef KV_DELIVERY_DEFINE_REQ_FIXED_RECORD

#define KV_DELIVERY_DEFINE_REQ_TEXT(Op)                                                     \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, const std::string& text, \
                     const KvError& error) {                                                \
        callback->Op(requestId, text.c_str(), error);                                       \
    }
KV_DELIVERY_REQ_TEXT(KV_DELIVERY_DEFINE_REQ_TEXT)
#undef KV_DELIVERY_DEFINE_REQ_TEXT

#define KV_DELIVERY_DEFINE_TWO_INTS_TEXT(Op)                               \
    void Op##Wrapper(KvTraderApiCallback* callback, int first, int second, \
                     const std::string& text, const KvError& error) {      \
        callback->Op(first, second, text.c_str(), error);                  \
    }
KV_DELIVERY_TWO_INTS_TEXT(KV_DELIVERY_DEFINE_TWO_INTS_TEXT)
#undef KV_DELIVERY_DEFINE_TWO_INTS_TEXT

#define KV_DELIVERY_DEFINE_PORTFOLIO_PAIR(Name, T)                                                 \
    void onReq##Name##Wrapper(KvTraderApiCallback* callback, int id, int requestId,                \
                              const boost::optional<T>& record, bool last, const KvError& error) { \
        callback->onReq##Name(id, requestId, recordPointer(record), last, error);                  \
    }                                                                                              \
    void onBatchReq##Name##Wrapper(KvTraderApiCallback* callback, int id, int requestId,           \
                                   std::vector<T>& records, bool last, const KvError& error) {     \
        callback->onBatchReq##Name(id, requestId, &records, last, error);                          \
    }
KV_DELIVERY_PORTFOLIO_PAIRS(KV_DELIVERY_DEFINE_PORTFOLIO_PAIR)
#undef KV_DELIVERY_DEFINE_PORTFOLIO_PAIR

#define KV_DELIVERY_DEFINE_TEXT_REQ_TEXT(Op)                                                 \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& first, int requestId, \
                     const std::string& second, const KvError& error) {                      \
        callback->Op(first.c_str(), requestId, second.c_str(), error);                       \
    }
KV_DELIVERY_TEXT_REQ_TEXT(KV_DELIVERY_DEFINE_TEXT_REQ_TEXT)
#undef KV_DELIVERY_DEFINE_TEXT_REQ_TEXT

#define KV_DELIVERY_DEFINE_TEXT_REQ_LIST(Op, T)                                             \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::string& text, int requestId, \
                     std::vector<T>& records, const KvError& error) {                       \
        callback->Op(text.c_str(), requestId, &records, error);                             \
    }
KV_DELIVERY_TEXT_REQ_LIST(KV_DELIVERY_DEFINE_TEXT_REQ_LIST)
#undef KV_DELIVERY_DEFINE_TEXT_REQ_LIST

#define KV_DELIVERY_DEFINE_REQ_LIST(Op, T)                                                  \
    void Op##Wrapper(KvTraderApiCallback* callback, int requestId, std::vector<T>& records, \
                     const KvError& error) {                                                \
        callback->Op(requestId, &records, error);                                           \
    }
KV_DELIVERY_REQ_LIST(KV_DELIVERY_DEFINE_REQ_LIST)
#undef KV_DELIVERY_DEFINE_REQ_LIST

// The host receives its own copy of the tag ids, so a change it makes stays with it.
#define KV_DELIVERY_DEFINE_TAG_LIST(Op, T)                                                \
    void Op##Wrapper(KvTraderApiCallback* callback, const std::vector<long long>& tagIds, \
                     int requestId, std::vector<T>& records, const KvError& error) {      \
        callback->Op(std::vector<long long>(tagIds), requestId, &records, error);         \
    }
KV_DELIVERY_TAG_LIST(KV_DELIVERY_DEFINE_TAG_LIST)
#undef KV_DELIVERY_DEFINE_TAG_LIST

// ---------------------------------------------------------------------------------------------
// Irregular ones.

void onReqExchangeStatusWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                int requestId, const std::string& accountKey,
                                std::vector<CExchangeStatus>& records, bool /*last*/,
                                const KvError& error) {
    callback->onReqExchangeStatus(accountId.c_str(), requestId, accountKey.c_str(), &records,
                                  error);
}

void onReqFtAccCommissionRateDetailWrapper(KvTraderApiCallback* callback,
                                           const std::string& accountId, int requestId,
                                           const std::string& accountKey,
                                           const boost::optional<CCommissionRateDetail>& record,
                                           const KvError& error) {
    callback->onReqFtAccCommissionRateDetail(accountId.c_str(), requestId, accountKey.c_str(),
                                             recordPointer(record), error);
}

void onReqBankAmountWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                            int requestId, const std::string& accountKey,
                            const boost::optional<CQueryBankAmount>& record, const KvError& error) {
    const CQueryBankAmount* pRecord = recordPointer(record);
    callback->onReqBankAmount(accountId.c_str(), requestId, pRecord, error);
    callback->onReqBankAmountWithAccKey(accountId.c_str(), requestId, accountKey.c_str(), pRecord,
                                        error);
}

void onReqOpVolumeWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                          int requestId, const std::string& accountKey, const std::string& code,
                          int volume, bool last, const KvError& error) {
    callback->onReqOpVolume(accountId.c_str(), requestId, code.c_str(), volume, last, error);
    callback->onReqOpVolumeWithAccKey(accountId.c_str(), requestId, accountKey.c_str(),
                                      code.c_str(), volume, last, error);
}

void onReqCanOrderVolumeWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                int requestId, const std::string& accountKey,
                                const std::string& market, const std::string& code, int volume,
                                const KvError& error) {
    callback->onReqCanOrderVolume(accountId.c_str(), requestId, accountKey.c_str(), market.c_str(),
                                  code.c_str(), volume, error);
}

void onReqOrderDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                    int requestId, const std::string& accountKey,
                                    const std::string& orderSysId, const std::string& exchangeId,
                                    const boost::optional<COrderDetail>& record,
                                    const KvError& error) {
    callback->onReqOrderDetailBySysID(accountId.c_str(), requestId, accountKey.c_str(),
                                      orderSysId.c_str(), exchangeId.c_str(), recordPointer(record),
                                      error);
}

void onReqDealDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                   int requestId, const std::string& accountKey,
                                   const std::string& orderSysId, const std::string& exchangeId,
                                   const boost::optional<CDealDetail>& record, bool last,
                                   const KvError& error) {
    const CDealDetail* pRecord = recordPointer(record);
    callback->onReqDealDetailBySysID(accountId.c_str(), requestId, orderSysId.c_str(),
                                     exchangeId.c_str(), pRecord, last, error);
    callback->onReqDealDetailBySysIDWithAccKey(accountId.c_str(), requestId, accountKey.c_str(),
                                               orderSysId.c_str(), exchangeId.c_str(), pRecord,
                                               last, error);
}

void onBatchReqDealDetailBySysIDWrapper(KvTraderApiCallback* callback, const std::string& accountId,
                                        int requestId, const std::string& accountKey,
                                        const std::string& orderSysId,
                                        const std::string& exchangeId,
                                        std::vector<CDealDetail>& records, bool last,
                                        const KvError& error) {
    callback->onBatchReqDealDetailBySysID(accountId.c_str(), requestId, orderSysId.c_str(),
                                          exchangeId.c_str(), &records, last, error);
    callback->onBatchReqDealDetailBySysIDWithAccKey(accountId.c_str(), requestId,
                                                    accountKey.c_str(), orderSysId.c_str(),
                                                    exchangeId.c_str(), &records, last, error);
}

void onReqCInstrumentDetailWrapper(KvTraderApiCallback* callback, int requestId,
                                   const boost::optional<CInstrumentDetail>& record, bool last,
                                   const KvError& error) {
    const CInstrumentDetail* pRecord = recordPointer(record);
    callback->onReqCInstrumentDetail("", requestId, pRecord, last, error);
    callback->onReqCInstrumentDetailWithAccKey("", requestId, nullptr, pRecord, last, error);
}

void onReqInstrumentInfoByMarketWrapper(KvTraderApiCallback* callback, int requestId,
                                        const std::string& market,
                                        const boost::optional<CInstrumentInfo>& record, bool last,
                                        const KvError& error) {
    const CInstrumentInfo* pRecord = recordPointer(record);
    callback->onReqInstrumentInfoByMarket(requestId, pRecord, last, error);
    callback->onReqInstrumentInfoByMarketWithMkt(requestId, market.c_str(), pRecord, last, error);
}

void onBatchReqInstrumentInfoByMarketWrapper(KvTraderApiCallback* callback, int requestId,
                                             const std::string& market,
                                             std::vector<CInstrumentInfo>& records, bool last,
                                             const KvError& error) {
    callback->onBatchReqInstrumentInfoByMarket(requestId, &records, last, error);
    callback->onBatchReqInstrumentInfoByMarketWithMkt(requestId, market.c_str(), &records, last,
                                                      error);
}

void onReqAccountKeyWrapper(KvTraderApiCallback* callback, int requestId, const CAccountKey& record,
                            bool last, const KvError& error) {
    callback->onReqAccountKey(requestId, &record, last, error);
}

void onUnSubscribeMetesWrapper(KvTraderApiCallback* callback, int requestId, const KvError& error) {
    callback->onUnSubscribeMetes(requestId, error);
}

void onCancelWrapper(KvTraderApiCallback* callback, int requestId, const std::string& remark,
                     const KvError& error) {
    callback->onCancel(requestId, error);
    callback->onCancelWithRemark(requestId, remark.c_str(), error);
}

void onStrategyOrderWrapper(KvTraderApiCallback* callback, int requestId, int orderId,
                            const std::string& orderSysId, const std::string& remark,
                            const KvError& error) {
    callback->onStrategyOrder(requestId, orderId, orderSysId.c_str(), remark.c_str(), error);
}

void onDirectOrderWrapper(KvTraderApiCallback* callback, int requestId,
                          const std::string& orderSysId, const std::string& remark,
                          const KvError& error) {
    callback->onDirectOrder(requestId, orderSysId.c_str(), remark.c_str(), error);
}

void onReqProductIdsWrapper(KvTraderApiCallback* callback, int requestId, int productId,
                            const std::string& text, bool last) {
    callback->onReqProductIds(requestId, productId, text.c_str(), last);
}

void onReqTradeDayWrapper(KvTraderApiCallback* callback, const std::string& tradeDay, int requestId,
                          const KvError& error) {
    callback->onReqTradeDay(tradeDay.c_str(), requestId, error);
}

void onConnectedWrapper(KvTraderApiCallback* callback, bool connected,
                        const std::string& errorText) {
    callback->onConnected(connected, errorText.c_str());
}

void onUserLoginWrapper(KvTraderApiCallback* callback, const std::string& userName,
                        const std::string& password, int requestId, const KvError& error) {
    callback->onUserLogin(userName.c_str(), password.c_str(), requestId, error);
}

void onRtnOrderWrapper(KvTraderApiCallback* callback, const COrderInfo& order) {
    callback->onRtnOrder(&order);
}

void onRtnOrderStatWrapper(KvTraderApiCallback* callback, const COrderStat& stat) {
    callback->onRtnOrderStat(&stat);
}

// ---------------------------------------------------------------------------------------------

namespace detail {

bool canDeliver(bool hasStrand, const KvTraderApiCallback* callback, const char* wrapperName) {
    if (!callback) {
        QZ_LOG_FATAL("callback is null");
        return false;
    }
    if (!hasStrand) {
        QZ_LOG_ERROR("no strand to deliver {0} on, the answer is dropped",
                     wrapperName ? wrapperName : "");
        return false;
    }
    return true;
}

}  // namespace detail

namespace {

template <class... P>
void probeWrapper(void (*wrapper)(KvTraderApiCallback*, P...), KvTraderApiCallback* callback) {
    DeliveryTask<P...> task(wrapper, callback);
    task();
}

// The signature of the form with an account of the pair wrappers, which names the overload when
// one exists.
template <class T>
using AccountRecordWrapper = void (*)(KvTraderApiCallback*, const std::string&, int,
                                      const std::string&, const boost::optional<T>&, bool,
                                      const KvError&);

}  // namespace

const std::vector<DeliveryWrapperEntry>& deliveryWrappers() {
    static const std::vector<DeliveryWrapperEntry> list = [] {
        std::vector<DeliveryWrapperEntry> all;
#define KV_DELIVERY_ENTRY_AS(WrapperName, Signature)                                          \
    all.push_back(DeliveryWrapperEntry{#WrapperName, [](KvTraderApiCallback* callback) {      \
                                           probeWrapper(static_cast<Signature>(&WrapperName), \
                                                        callback);                            \
                                       }});
#define KV_DELIVERY_ENTRY(WrapperName)                                                   \
    all.push_back(DeliveryWrapperEntry{#WrapperName, [](KvTraderApiCallback* callback) { \
                                           probeWrapper(&WrapperName, callback);         \
                                       }});
#define KV_DELIVERY_ENTRY_ACCOUNT_PAIR(Name, T)                         \
    KV_DELIVERY_ENTRY_AS(onReq##Name##Wrapper, AccountRecordWrapper<T>) \
    KV_DELIVERY_ENTRY(onBatchReq##Name##Wrapper)
#define KV_DELIVERY_ENTRY_PAIR(Name, ...) \
    KV_DELIVERY_ENTRY(onReq##Name##Wrapper) KV_DELIVERY_ENTRY(onBatchReq##Name##Wrapper)
#define KV_DELIVERY_ENTRY_OP(Op, ...) KV_DELIVERY_ENTRY(Op##Wrapper)

        KV_DELIVERY_ACCOUNT_PAIRS(KV_DELIVERY_ENTRY_ACCOUNT_PAIR)
        KV_DELIVERY_KEYED_RECORD(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_KEYED_LIST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_KEYED_LIST_NOLAST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_RECORD_LAST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_LIST_LAST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_RECORD(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_FIXED_RECORD(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_TEXT(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_TWO_INTS_TEXT(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_PORTFOLIO_PAIRS(KV_DELIVERY_ENTRY_PAIR)
        KV_DELIVERY_TEXT_REQ_TEXT(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_TEXT_REQ_LIST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_REQ_LIST(KV_DELIVERY_ENTRY_OP)
        KV_DELIVERY_TAG_LIST(KV_DELIVERY_ENTRY_OP)

        KV_DELIVERY_ENTRY(onReqExchangeStatusWrapper)
        KV_DELIVERY_ENTRY(onReqFtAccCommissionRateDetailWrapper)
        KV_DELIVERY_ENTRY(onReqBankAmountWrapper)
        KV_DELIVERY_ENTRY(onReqOpVolumeWrapper)
        KV_DELIVERY_ENTRY(onReqCanOrderVolumeWrapper)
        KV_DELIVERY_ENTRY(onReqOrderDetailBySysIDWrapper)
        KV_DELIVERY_ENTRY(onReqDealDetailBySysIDWrapper)
        KV_DELIVERY_ENTRY(onBatchReqDealDetailBySysIDWrapper)
        KV_DELIVERY_ENTRY_AS(onReqCInstrumentDetailWrapper, InstrumentDetailByMarketWrapper)
        KV_DELIVERY_ENTRY(onReqInstrumentInfoByMarketWrapper)
        KV_DELIVERY_ENTRY(onBatchReqInstrumentInfoByMarketWrapper)
        KV_DELIVERY_ENTRY(onReqAccountKeyWrapper)
        KV_DELIVERY_ENTRY(onUnSubscribeMetesWrapper)
        KV_DELIVERY_ENTRY(onCancelWrapper)
        KV_DELIVERY_ENTRY(onStrategyOrderWrapper)
        KV_DELIVERY_ENTRY(onDirectOrderWrapper)
        KV_DELIVERY_ENTRY(onReqProductIdsWrapper)
        KV_DELIVERY_ENTRY(onReqTradeDayWrapper)
        KV_DELIVERY_ENTRY(onConnectedWrapper)
        KV_DELIVERY_ENTRY(onUserLoginWrapper)
        KV_DELIVERY_ENTRY(onRtnOrderWrapper)
        KV_DELIVERY_ENTRY(onRtnOrderStatWrapper)

#undef KV_DELIVERY_ENTRY_OP
#undef KV_DELIVERY_ENTRY_PAIR
#undef KV_DELIVERY_ENTRY_ACCOUNT_PAIR
#undef KV_DELIVERY_ENTRY
#undef KV_DELIVERY_ENTRY_AS
        return all;
    }();
    return list;
}

}  // namespace kvi
