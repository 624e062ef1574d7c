// Price queries: the snapshot of one instrument (asynchronous and blocking) and the
// instruments of a whole market with their price fields. Not bound to an account.
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/StockType.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

std::string unsupportedMarket(const std::string& exchangeId) {
    return "请求市场 [" + exchangeId + "] 不支持";
}

void logPrice(const char* prefix, const std::string& exchangeId, const std::string& instrumentId,
              const CPriceData& p) {
    const std::string format =
        std::string(prefix) +
        "m_dLastPrice: %4f, m_dUpDownRate:%4f, m_dAveragePrice: %4f, m_nVolume: %d, m_dTurnover: "
        "%4f, m_dPreClosePrice: %4f, m_dOpenPrice: %4f, m_dHighestPrice: %4f, m_dLowestPrice: "
        "%4f, m_dClosePrice: %4f, m_dUpperLimitPrice: %4f, m_dLowerLimitPrice: %4f, "
        "m_dBidPrice1: %4f, m_nBidVolume1: %d, m_dAskPrice1: %4f, m_nAskVolume1: %d, "
        "m_dBidPrice2: %4f, m_nBidVolume2: %d, m_dAskPrice2: %4f, m_nAskVolume2: %d, "
        "m_dBidPrice3: %4f, m_nBidVolume3: %d, m_dAskPrice3: %4f, m_nAskVolume3: %d, "
        "m_dBidPrice4: %4f, m_nBidVolume4: %d, m_dAskPrice4: %4f, m_nAskVolume4: %d, "
        "m_dBidPrice5: %4f, m_nBidVolume5: %d, m_dAskPrice5: %4f, m_nAskVolume5: %d , "
        "m_nStockStatus: %d ";
    utils::qzStdLog(
        utils::LL_INFO, format.c_str(), exchangeId.c_str(), instrumentId.c_str(), p.m_dLastPrice,
        p.m_dUpDownRate, p.m_dAveragePrice, static_cast<int>(p.m_nVolume), p.m_dTurnover,
        p.m_dPreClosePrice, p.m_dOpenPrice, p.m_dHighestPrice, p.m_dLowestPrice, p.m_dClosePrice,
        p.m_dUpperLimitPrice, p.m_dLowerLimitPrice, p.m_dBidPrice1,
        static_cast<int>(p.m_nBidVolume1), p.m_dAskPrice1, static_cast<int>(p.m_nAskVolume1),
        p.m_dBidPrice2, static_cast<int>(p.m_nBidVolume2), p.m_dAskPrice2,
        static_cast<int>(p.m_nAskVolume2), p.m_dBidPrice3, static_cast<int>(p.m_nBidVolume3),
        p.m_dAskPrice3, static_cast<int>(p.m_nAskVolume3), p.m_dBidPrice4,
        static_cast<int>(p.m_nBidVolume4), p.m_dAskPrice4, static_cast<int>(p.m_nAskVolume4),
        p.m_dBidPrice5, static_cast<int>(p.m_nBidVolume5), p.m_dAskPrice5,
        static_cast<int>(p.m_nAskVolume5), static_cast<int>(p.m_nStockStatus));
}

// The request record of a price query; platform id 0 when the market is not served.
boost::shared_ptr<qzservice::QueryPriceReq> priceRequest(int platformId,
                                                         const std::string& exchangeId,
                                                         const std::string& instrumentId) {
    auto request = boost::make_shared<qzservice::QueryPriceReq>();
    request->account = boost::make_shared<qzservice::CAccountInfo>();
    // Foreign futures go out without a platform.
    request->platformId = isForeignFuture(exchangeId) ? 0 : platformId;
    request->exchangeId = exchangeId;
    request->instrumentId = instrumentId;
    return request;
}

}  // namespace

int KvTraderApiImplement::getPlatFormId(const char* exchangeId, const char* /*instrumentId*/) {
    const std::string market = text(exchangeId);
    if (isStockMarket(market)) {
        return 10001;
    }
    if (isStockOptionMarket(market)) {
        return 60001;
    }
    if (isFutureMarket(market)) {
        return 20001;
    }
    if (isHGTMarket(market)) {
        return 50001;
    }
    if (isSGTMarket(market)) {
        return 110001;
    }
    if (isForeignFuture(market)) {
        return 41001;
    }
    if (isNew3BoardMarket(market)) {
        return 100001;
    }
    return 0;
}

void KvTraderApiImplement::reqPriceData(const char* exchangeID, const char* instrumentID,
                                        int nRequestId) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const std::string exchangeId = text(exchangeID);
    const std::string instrumentId = text(instrumentID);
    const int platformId = getPlatFormId(exchangeID, instrumentID);
    if (platformId == 0) {
        const utils::QZError failure = makeQzErrorMsg(200006, unsupportedMarket(exchangeId));
        postToDispatchStrand(boost::bind(&KvTraderApiImplement::onReqPriceData, this, nRequestId,
                                         failure, qzservice::IDataPtr(), bson::BSONObj()));
        utils::qzStdLog(utils::LL_WARN, "reqData. exchangeId: %s, instrumentId: %s error : %s",
                        exchangeId.c_str(), instrumentId.c_str(), failure.errorMsg().c_str());
        return;
    }
    const r_int64 seq = queryPrice_async(
        priceRequest(platformId, exchangeId, instrumentId),
        boost::bind(&KvTraderApiImplement::onReqPriceData, this, nRequestId,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
    utils::qzStdLog(utils::LL_INFO, "[REQ] seq: %lld reqData. exchangeId: %s, instrumentId: %s",
                    static_cast<long long>(seq), exchangeId.c_str(), instrumentId.c_str());
}

void KvTraderApiImplement::onReqPriceData(int nRequestId, const utils::QZError& error,
                                          const qzservice::IDataPtr& data,
                                          bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError answer(0, "");
    boost::optional<CPriceData> price;
    if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, answer);
    } else if (error.errorID() != 0) {
        answer = makeKvErrorMsg(error.errorID(), error.errorMsg());
    } else {
        CPriceData converted;
        to_kvi_struct(data, converted, m_bCalcUpDownRateBySettlePrice);
        logPrice("[RSP] onReqPriceData. exchangeId: %s, instrumentId: %s, ",
                 converted.m_strExchangeID, converted.m_strInstrumentID, converted);
        price = converted;
    }
    postToCallbackStrand(makeTask(&onReqPriceDataWrapper, callback, nRequestId, price, answer));
}

CPriceData KvTraderApiImplement::reqPriceDataSync(const char* exchangeID, const char* instrumentID,
                                                  KvError& error) {
    // A failure of an earlier call in the caller's value is not reported again.
    error = KvError(0, "");
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        error = KvError(-1, "callback is null");
        return CPriceData();
    }
    const std::string exchangeId = text(exchangeID);
    const std::string instrumentId = text(instrumentID);
    const int platformId = getPlatFormId(exchangeID, instrumentID);
    if (platformId == 0) {
        error = makeKvErrorMsg(200006, unsupportedMarket(exchangeId));
        utils::qzStdLog(utils::LL_WARN, "reqData. exchangeId: %s, instrumentId: %s error : %s",
                        exchangeId.c_str(), instrumentId.c_str(), error.errorMsg());
        return CPriceData();
    }
    utils::qzStdLog(utils::LL_INFO, "[REQ] reqPriceDataSync. exchangeId: %s, instrumentId: %s",
                    exchangeId.c_str(), instrumentId.c_str());
    utils::QZError serviceError;
    qzservice::IDataPtr record;
    bson::BSONObj errorDocument;
    queryPrice(priceRequest(platformId, exchangeId, instrumentId), serviceError, record,
               &errorDocument, 0);
    if (errorDocument.objsize() > 5 || serviceError.errorID() != 0) {
        if (errorDocument.objsize() > 5) {
            parseErrorBson(errorDocument, error);
        } else {
            error = makeKvErrorMsg(serviceError.errorID(), serviceError.errorMsg());
        }
        utils::qzStdLog(utils::LL_INFO, "[RSP] reqPriceDataSync. err: %d|%s", error.errorID(),
                        error.errorMsg());
        return CPriceData();
    }
    CPriceData price;
    to_kvi_struct(record, price, m_bCalcUpDownRateBySettlePrice);
    logPrice("[RSP] reqPriceDataSync. exchangeId: %s, instrumentId: %s, ", exchangeId, instrumentId,
             price);
    return price;
}

void KvTraderApiImplement::reqPriceDataByMarket(const char* market, int nRequestId, int tradable) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    queryDataByMarket_async(
        text(market), tradable,
        boost::bind(&KvTraderApiImplement::onReqPriceDataByMarket, this, nRequestId,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
}

void KvTraderApiImplement::onReqPriceDataByMarket(int nRequestId, const utils::QZError& error,
                                                  const std::vector<qzservice::IDataPtr>& records,
                                                  bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    const InstrumentDetailByMarketWrapper wrapper = &onReqCInstrumentDetailWrapper;
    KvError answer(0, "");
    if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, answer);
    } else if (error.errorID() != 0) {
        answer = makeKvErrorMsg(error.errorID(), error.errorMsg());
    }
    if (!answer.isSuccess() || records.empty()) {
        postToCallbackStrand(makeTask(wrapper, callback, nRequestId,
                                      boost::optional<CInstrumentDetail>(), true, answer));
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        CInstrumentDetail detail;
        to_kvi_struct(records[i], detail);
        postToCallbackStrand(makeTask(wrapper, callback, nRequestId,
                                      boost::optional<CInstrumentDetail>(detail),
                                      i + 1 == records.size(), answer));
    }
}

}  // namespace kvi
