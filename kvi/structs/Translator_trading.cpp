// Hand-written parts of the converters of the account, order, deal, market, instrument
// and position structs: what the tables cannot say.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "kvi/structs/TranslatorUtil.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/StockType.h"
#include "utils/bsonFunc.h"

namespace kvi {

namespace {

const char* loginStatusText(int status) {
    switch (status) {
        case 0:
            return "登录成功";
        case 1:
            return "连接中";
        case 2:
            return "登录中";
        case 3:
            return "登录失败";
        case 4:
            return "初始化中";
        case 5:
            return "数据刷新校正中";
        case 6:
            return "休市中";
        case 7:
            return "穿透副链接断开";
        case 8:
            return "系统停用";
        case 9:
            return "用户停用";
        default:
            return "账号未登录";
    }
}

// A vendor value read as a decimal number; text that is not one gives 0.0.
double vendorDouble(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || std::isnan(v)) {
        return 0.0;
    }
    return v;
}

// A vendor value read as a base-10 integer; text that is not one gives 0, values beyond
// the int range saturate.
int32_t vendorInt(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin) {
        return 0;
    }
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

void fillOrderAccount(const qzservice::CAccountInfo& account, kvi::COrderInfo& out) {
    detail::copyAccountId(out.m_strAccountID, sizeof(out.m_strAccountID), account);
    detail::copyText(out.m_strAccountKey, sizeof(out.m_strAccountKey), account.getKey());
    out.m_nAccountType = detail::toInt32(account.m_nAccountType);
    out.m_nBrokerType = detail::toInt32(account.m_nBrokerType);
}

void fillOrderAccounts(const qzservice::COrderCommand& rec, bool group, kvi::COrderInfo& out) {
    const auto& params = rec.m_stockParams;
    if (params.empty()) {
        return;
    }
    if (group) {
        if (!params.front().m_account) {
            return;
        }
        fillOrderAccount(*params.front().m_account, out);
        for (const auto& p : params) {
            out.m_dDealAmount += p.m_dDealAmount;
        }
        return;
    }
    if (params.size() == 1) {
        if (params.front().m_account) {
            fillOrderAccount(*params.front().m_account, out);
            out.m_dDealAmount = params.front().m_dDealAmount;
        }
        return;
    }
    std::string ids;
    std::string keys;
    for (const auto& p : params) {
        if (p.m_account) {
            ids += detail::accountIdOf(*p.m_account);
            ids += ',';
            keys += p.m_account->getKey();
            keys += ',';
        }
        out.m_dDealAmount += p.m_dDealAmount;
    }
    if (!ids.empty()) {
        ids.pop_back();
    }
    if (!keys.empty()) {
        keys.pop_back();
    }
    detail::copyText(out.m_strAccountID, sizeof(out.m_strAccountID), ids);
    detail::copyText(out.m_strAccountKey, sizeof(out.m_strAccountKey), keys);
    // A first parameter without account leaves the account and broker types as they were.
    if (params.front().m_account) {
        out.m_nAccountType = detail::toInt32(params.front().m_account->m_nAccountType);
        out.m_nBrokerType = detail::toInt32(params.front().m_account->m_nBrokerType);
    }
}

void fillVendorParams(const std::string& text, kvi::COrderInfo& out) {
    std::map<std::string, std::string> values;
    get3rdPartyTradeParamValues(text, values);
    auto it = values.find("m_strOrderType");
    if (it != values.end()) {
        detail::copyText(out.m_strOrderType, sizeof(out.m_strOrderType), it->second);
    }
    if ((it = values.find("m_strMarket")) != values.end()) {
        detail::copyText(out.m_strMarket, sizeof(out.m_strMarket), it->second);
    }
    if ((it = values.find("m_strInstrument")) != values.end()) {
        detail::copyText(out.m_strInstrument, sizeof(out.m_strInstrument), it->second);
    }
    if ((it = values.find("m_dPrice")) != values.end()) {
        out.m_dPrice = vendorDouble(it->second);
    }
    if ((it = values.find("m_dMaxPartRate")) != values.end()) {
        out.m_dMaxPartRate = vendorDouble(it->second);
    }
    if ((it = values.find("m_dMinAmountPerOrder")) != values.end()) {
        out.m_dMinAmountPerOrder = vendorDouble(it->second);
    }
    if ((it = values.find("m_nVolume")) != values.end()) {
        out.m_nVolume = vendorInt(it->second);
    }
    if ((it = values.find("m_nValidTimeStart")) != values.end()) {
        out.m_nValidTimeStart = vendorInt(it->second);
    }
    if ((it = values.find("m_nValidTimeEnd")) != values.end()) {
        out.m_nValidTimeEnd = vendorInt(it->second);
    }
    if ((it = values.find("m_eOperationType")) != values.end()) {
        out.m_eOperationType = vendorInt(it->second);
    }
    if ((it = values.find("m_nStopTradeForOwnHiLow")) != values.end()) {
        out.m_nStopTradeForOwnHiLow = vendorInt(it->second);
    }
}

}  // namespace

void fillAccountDetailHand(const qzservice::CAccountDetail& rec, kvi::CAccountDetail& out) {
    if (rec.m_accountInfo) {
        detail::copyText(out.m_strStatus, sizeof(out.m_strStatus),
                         loginStatusText(rec.m_accountInfo->m_iStatus));
    }
    const int32_t markets = detail::toInt32(rec.m_dExerciseLockMargin);
    if (markets == 1 || markets == 3) {
        out.m_nAvailableMarkets = markets;
        out.m_dAvailableSH = rec.m_dFundBalance;
    }
    if (markets == 2 || markets == 3) {
        out.m_nAvailableMarkets = markets;
        out.m_dAvailableSZ = rec.m_dInterestRate;
    }
}

void to_kvi_struct(const qzservice::CAccountInfoPtr& rec, kvi::CAccountKey& out,
                   const std::string& accountKey) {
    if (!rec) {
        return;
    }
    out.m_nPlatformID = rec->m_nPlatformID;
    out.m_nBrokerType = rec->m_nBrokerType;
    out.m_nAccountType = rec->m_nAccountType;
    detail::copyAccountId(out.m_strAccountID, sizeof(out.m_strAccountID), *rec);
    detail::copyText(out.m_strSubAccount, sizeof(out.m_strSubAccount), rec->m_strSubAccount);
    detail::copyText(out.m_strAccountKey, sizeof(out.m_strAccountKey), accountKey);
    detail::copyText(out.m_strAccountName, sizeof(out.m_strAccountName), rec->m_strAccountName);
    detail::copyText(out.m_strBrokerName, sizeof(out.m_strBrokerName), rec->m_strBrokerName);
}

void fillOrderInfoHand(const qzservice::COrderCommand& rec, kvi::COrderInfo& out) {
    // The trader type that group orders create.
    const bool group = rec.m_eTradeType == 4;
    const auto& params = rec.m_stockParams;
    fillOrderAccounts(rec, group, out);
    if (!group && std::fabs(out.m_dDeltNum) > 1e-5) {
        out.m_dTradedPrice = out.m_dDealAmount / out.m_dDeltNum;
    }
    if (rec.m_eTradePlatform == 11 || rec.m_eTradePlatform == 15) {
        fillVendorParams(rec.m_3rdPartyTradeParam, out);
    } else if (!group && rec.m_eTradePlatform == 0 && !params.empty()) {
        const auto& first = params.front();
        detail::copyText(out.m_strInstrument, sizeof(out.m_strInstrument), first.m_stock.m_strCode);
        detail::copyText(out.m_strMarket, sizeof(out.m_strMarket), first.m_stock.m_strMarket);
        out.m_dPrice = first.m_dFixPrice;
        out.m_eOperationType = detail::toInt32(first.m_eOperationType);
        if (params.size() == 1) {
            out.m_nVolume = detail::toInt32(first.m_nNum);
        } else {
            // Summed in unsigned arithmetic: a sum beyond the int range wraps instead of
            // overflowing.
            uint32_t volume = static_cast<uint32_t>(out.m_nVolume);
            for (const auto& p : params) {
                volume += static_cast<uint32_t>(detail::toInt32(p.m_nNum));
            }
            out.m_nVolume = static_cast<int32_t>(volume);
        }
    }
    if (out.m_strAccountKey[0] == '\0' && !rec.m_weights.empty()) {
        detail::copyText(out.m_strAccountKey, sizeof(out.m_strAccountKey),
                         rec.m_weights.begin()->first);
    }
    try {
        detail::copyText(out.m_strOtherParam, sizeof(out.m_strOtherParam),
                         utils::bsonToJsonString(rec.m_OtherParam, 0, 0));
    } catch (...) {
        // A document that cannot be written as JSON leaves the member as it was.
    }
}

void fillOrderDetailHand(const qzservice::COrderDetail& rec, kvi::COrderDetail& out) {
    if (!rec.m_kvTag) {
        out.m_nCommandID = INT_MAX;
    }
}

void fillDealDetailHand(const qzservice::CDealDetail& rec, kvi::CDealDetail& out) {
    if (!rec.m_kvTag) {
        out.m_nCommandID = INT_MAX;
    }
}

void fillOrderErrorHand(const qzservice::COrderError& rec, kvi::COrderError& out) {
    detail::copyText(out.m_strErrorMsg, sizeof(out.m_strErrorMsg),
                     detail::withoutBraces(rec.ErrorMsg));
    if (!rec.m_kvTag) {
        out.m_nCommandID = INT_MAX;
        out.m_nRequestId = INT_MAX;
    }
}

void fillCancelErrorHand(const qzservice::CCancelError& rec, kvi::CCancelError& out) {
    if (!rec.m_kvTag) {
        out.m_nCommandID = INT_MAX;
        out.m_nRequestId = INT_MAX;
    }
}

void to_kvi_struct(const qzservice::CPriceData& rec, kvi::CPriceData& out, bool bySettlement) {
    fill_kvi_struct(rec, out);
    if (isFutureMarket(rec.m_strExchangeID) || isFutureOptionMarket(rec.m_strExchangeID)) {
        const double reference = bySettlement ? out.m_dPreSettlementPrice : out.m_dPreClosePrice;
        out.m_dUpDown = out.m_dLastPrice - reference;
        // The rate divides by the previous close also when the change is measured
        // against the previous settlement price.
        out.m_dUpDownRate =
            std::fabs(out.m_dPreClosePrice) < 1e-6 ? 0.0 : out.m_dUpDown / out.m_dPreClosePrice;
    }
}

void to_kvi_struct(const qzservice::IDataPtr& rec, kvi::CPriceData& out, bool bySettlement) {
    if (const auto* p = dynamic_cast<const qzservice::CPriceData*>(rec.get())) {
        to_kvi_struct(*p, out, bySettlement);
    }
}

void fillInstrumentInfoHand(const qzservice::CInstrumentDetail& rec, kvi::CInstrumentInfo& out) {
    const std::string exchange(out.ExchangeID);
    if (isFutureMarket(exchange)) {
        out.ProductClass = rec.ProductClass == 1                              ? 1
                           : (rec.ProductClass == 2 || rec.ProductClass == 6) ? 2
                                                                              : 0;
        if (rec.GgUnderlyCode == 0 || rec.GgUnderlyCode == 1) {
            out.SubClass = rec.GgUnderlyCode;
        }
        if (rec.FutureExtra) {
            out.m_nContractTradeQuota = rec.FutureExtra->m_nContractTradeQuota;
            out.m_nContractOpenInterestQuota = rec.FutureExtra->m_nContractOpenInterestQuota;
        }
    } else if (isStockOptionMarket(exchange)) {
        out.SubClass = rec.ProductClass;
    } else {
        out.ProductClass = 0;
    }
    const unsigned long long code =
        (static_cast<unsigned long long>(static_cast<uint32_t>(rec.OptLotSize)) << 32) |
        static_cast<uint32_t>(rec.PositionMainContract);
    out.StockType = getStockType(code, exchange);
    out.InstLifePhase = (rec.InstLifePhase >= 0 && rec.InstLifePhase <= 3) ? rec.InstLifePhase : 0;
}

void fillReferenceRateHand(const qzservice::CExchangeRateInfo& rec, kvi::CReferenceRate& out) {
    const char* market = "INVALUED";
    if (rec.m_strExchangeName == "沪港通") {
        market = "HGT";
    } else if (rec.m_strExchangeName == "深港通") {
        market = "SGT";
    }
    detail::copyText(out.m_strMarket, sizeof(out.m_strMarket), market);
    out.m_eMoneyType = rec.moneyType == "HKD" ? '2' : '0';
}

void fillPositionDetailHand(const qzservice::CPositionDetail& rec, kvi::CPositionDetail& out) {
    if (!rec.m_kvTag) {
        out.m_nCommandID = INT_MAX;
    }
}

void fillPositionStaticsHand(const qzservice::CPositionStatics& rec, kvi::CPositionStatics& out) {
    // Stock, credit, the two Hong Kong connects and the national share transfer system
    // report no opening price of their own.
    switch (out.m_nBrokerType) {
        case 2:
        case 3:
        case 7:
        case 10:
        case 11:
            out.m_dOpenPrice = 1.0;
            break;
        default:
            out.m_dOpenPrice = rec.m_dOpenPrice;
            break;
    }
    if (rec.m_eSideFlag > 999) {
        out.m_eSideFlagEx = rec.m_eSideFlag;
    }
}

}  // namespace kvi
