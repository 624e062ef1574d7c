// Quote subscription: the host asks the server to start or stop the price pushes of single
// instruments. A registry of codes keeps a code from being subscribed twice and from being
// unsubscribed before the server confirmed its subscription. Local refusals travel the road of
// a server answer: posted to the dispatch strand, through the answer handler, then to the host.
#include <mutex>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/thread/lock_types.hpp>

#include "kvi/api/KvDelivery.h"
#include "kvi/api/KvTraderApiImp.h"
#include "kvi/structs/TranslatorUtil.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

// The host's texts may fill their arrays without a NUL: every read of them is bounded.
std::string exchangeOf(const CSubscribData& data) {
    return fieldText(data.m_strExchangeID);
}

std::string instrumentOf(const CSubscribData& data) {
    return fieldText(data.m_strInstrumentID);
}

std::string codeKey(const CSubscribData& data) {
    return exchangeOf(data) + instrumentOf(data);
}

const char* const NULL_ARGUMENT_TEXT = "您输入的参数有误";

}  // namespace

const char* const KvTraderApiImplement::SUBSCRIBE_REFUSED_TEXT =
    "forbid reSub, Please wait for the subscrib result or  unsubscrib";
const char* const KvTraderApiImplement::UNSUBSCRIBE_REFUSED_TEXT =
    "code not subed, can not unsubscrib";

// ------------------------------------------------------------------ strands

void KvTraderApiImplement::postToDispatch(const boost::function<void()>& task) {
    if (!m_pDispatchStrand || !m_bInited.load()) {
        task();
        return;
    }
    postTo(m_pDispatchStrand, task);
}

// ------------------------------------------------------------------ registry

bool KvTraderApiImplement::getSubScribCode(const std::string& code) {
    boost::shared_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
    return m_mapSubScribCode.count(code) != 0;
}

bool KvTraderApiImplement::getSubScribCodeStatus(const std::string& code) {
    boost::shared_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
    auto it = m_mapSubScribCode.find(code);
    return it != m_mapSubScribCode.end() && it->second;
}

void KvTraderApiImplement::setSubScribCode(const std::string& code, bool confirmed) {
    boost::unique_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
    m_mapSubScribCode[code] = confirmed;
}

void KvTraderApiImplement::removeSubScribCode(const std::string& code) {
    boost::unique_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
    m_mapSubScribCode.erase(code);
}

void KvTraderApiImplement::clearSubScribCode() {
    boost::unique_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
    m_mapSubScribCode.clear();
}

// ------------------------------------------------------------------ requests

// Each element of a request tests and marks its code under one hold of the registry's lock, so
// two host threads asking for the same code at once cannot both send.

void KvTraderApiImplement::subscribeOne(int nRequestId, const CSubscribData& data) {
    const std::string code = codeKey(data);
    bool refuse = false;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
        if (m_mapSubScribCode.count(code) != 0) {
            refuse = true;
        } else {
            m_mapSubScribCode[code] = false;
        }
    }
    if (refuse) {
        postToDispatch(boost::bind(&KvTraderApiImplement::onSubscribQuote, this, nRequestId, data,
                                   utils::QZError(0, std::string()),
                                   std::string(SUBSCRIBE_REFUSED_TEXT), bson::BSONObj()));
        return;
    }
    subscribQuote_async(
        data.m_nPlatformID, exchangeOf(data), instrumentOf(data), data.m_eOfferStatus,
        boost::bind(&KvTraderApiImplement::onSubscribQuote, this, nRequestId, data,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
}

void KvTraderApiImplement::unSubscribeOne(int nRequestId, const CSubscribData& data) {
    const std::string code = codeKey(data);
    bool send = false;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_subScribCodeMutex);
        auto it = m_mapSubScribCode.find(code);
        if (it != m_mapSubScribCode.end() && it->second) {
            it->second = false;
            send = true;
        }
    }
    if (!send) {
        postToDispatch(boost::bind(&KvTraderApiImplement::onUnSubscribQuote, this, nRequestId, data,
                                   utils::QZError(0, std::string()),
                                   std::string(UNSUBSCRIBE_REFUSED_TEXT), bson::BSONObj()));
        return;
    }
    unSubscribQuote_async(
        data.m_nPlatformID, exchangeOf(data), instrumentOf(data), data.m_eOfferStatus,
        boost::bind(&KvTraderApiImplement::onUnSubscribQuote, this, nRequestId, data,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
}

namespace {

// The single-code forms: a missing code is answered to the host as a failure.
void singleQuoteRequest(KvTraderApiImplement& api, const CSubscribData* pSubscribData,
                        int nRequestId, bool subscribe) {
    if (api.m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (pSubscribData == nullptr) {
        const KvError error(200006, NULL_ARGUMENT_TEXT);
        api.postToCallbackStrand([&api, nRequestId, error, subscribe]() {
            KvTraderApiCallback* cb = api.m_pCallback.load();
            if (cb == nullptr) {
                return;
            }
            if (subscribe) {
                onSubscribQuoteWrapper(cb, nRequestId, CSubscribData(), error);
            } else {
                onUnSubscribQuoteWrapper(cb, nRequestId, CSubscribData(), error);
            }
        });
        return;
    }
    const CSubscribData data = *pSubscribData;
    qzStdLog(utils::LL_INFO, "[REQ] [%s] nRequestId: %d reqData. exchangeId: %s, instrumentId: %s",
             subscribe ? "subscribQuote" : "unSubscribQuote", nRequestId, exchangeOf(data).c_str(),
             instrumentOf(data).c_str());
    if (subscribe) {
        api.subscribeOne(nRequestId, data);
    } else {
        api.unSubscribeOne(nRequestId, data);
    }
}

}  // namespace

void KvTraderApiImplement::subscribQuote(const CSubscribData* pSubscribData, int nRequestId) {
    singleQuoteRequest(*this, pSubscribData, nRequestId, true);
}

void KvTraderApiImplement::batchSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                                              int nRequestId) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (pSubscribDatas == nullptr) {
        return;
    }
    for (const CSubscribData& data : *pSubscribDatas) {
        qzStdLog(
            utils::LL_INFO,
            "[REQ] [batchSubscribQuote] nRequestId: %d reqData. exchangeId: %s, instrumentId: %s",
            nRequestId, exchangeOf(data).c_str(), instrumentOf(data).c_str());
        subscribeOne(nRequestId, data);
    }
}

void KvTraderApiImplement::unSubscribQuote(const CSubscribData* pSubscribData, int nRequestId) {
    singleQuoteRequest(*this, pSubscribData, nRequestId, false);
}

void KvTraderApiImplement::batchUnSubscribQuote(const std::vector<CSubscribData>* pSubscribDatas,
                                                int nRequestId) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (pSubscribDatas == nullptr) {
        return;
    }
    for (const CSubscribData& data : *pSubscribDatas) {
        qzStdLog(utils::LL_INFO,
                 "[REQ] [batchUnSubscribQuote] nRequestId: %d exchangeId: %s, instrumentId: %s",
                 nRequestId, exchangeOf(data).c_str(), instrumentOf(data).c_str());
        unSubscribeOne(nRequestId, data);
    }
}

// ------------------------------------------------------------------ answers

void KvTraderApiImplement::onSubscribQuote(int nRequestId, CSubscribData data,
                                           const utils::QZError& error, std::string subResults,
                                           bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError result(0, std::string());
    const std::string code = codeKey(data);
    if (subResults == SUBSCRIBE_REFUSED_TEXT) {
        result = KvError(-1, subResults);
        qzStdLog(utils::LL_INFO, "[onSubscribQuote] errmsg: %s", subResults.c_str());
    } else if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, result);
        removeSubScribCode(code);
        qzStdLog(utils::LL_INFO, "[onSubscribQuote] errno: %d, errmsg: %s", result.errorID(),
                 result.errorMsg());
        QZ_LOG_INFO("[onSubscribQuote] errmsg: {0}", subResults);
    } else if (!error.isSuccess()) {
        result = makeKvErrorMsg(error.errorID(), error.errorMsg());
        removeSubScribCode(code);
    } else {
        setSubScribCode(code, true);
        qzStdLog(utils::LL_INFO, "[onSubscribQuote] success: %s", instrumentOf(data).c_str());
    }
    postToCallbackStrand(makeTask(&onSubscribQuoteWrapper, callback, nRequestId, data, result));
}

void KvTraderApiImplement::onUnSubscribQuote(int nRequestId, CSubscribData data,
                                             const utils::QZError& error, std::string subResults,
                                             bson::BSONObj errorDocument) {
    KvTraderApiCallback* callback = m_pCallback.load();
    if (callback == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError result(0, std::string());
    const std::string code = codeKey(data);
    if (subResults == UNSUBSCRIBE_REFUSED_TEXT) {
        result = KvError(-1, subResults);
    } else if (errorDocument.objsize() > 5) {
        parseErrorBson(errorDocument, result);
        setSubScribCode(code, true);
    } else if (!error.isSuccess()) {
        result = makeKvErrorMsg(error.errorID(), error.errorMsg());
        setSubScribCode(code, true);
    } else {
        removeSubScribCode(code);
        qzStdLog(utils::LL_INFO, "[onUnSubscribQuote] success: %s", instrumentOf(data).c_str());
    }
    postToCallbackStrand(makeTask(&onUnSubscribQuoteWrapper, callback, nRequestId, data, result));
}

}  // namespace kvi
