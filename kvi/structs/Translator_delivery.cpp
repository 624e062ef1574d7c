// Hand-written parts of the delivery, fund-flow and subscription converters.
#include "kvi/Translator.h"
#include "kvi/structs/TranslatorUtil.h"

#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_HGTCommon.h"
#include "qzservice/rpc_ItsmStructs.h"
#include "qzservice/rpc_SgtCommon.h"
#include "qzservice/rpc_StockCommon.h"
#include "qzservice/rpc_StockOptionCommon.h"

namespace kvi {

namespace {

// Currency of a fund flow; the texts are compared exactly (case and blanks count).
template <class Text>
int32_t fundFlowCurrency(const Text& text) {
    static const char* const hkd[] = {"HKD", "港币", "50", "2"};
    static const char* const usd[] = {"USD", "DOLLAR", "美元", "49", "1"};
    for (const char* t : hkd) {
        if (text == t) {
            return '2';
        }
    }
    for (const char* t : usd) {
        if (text == t) {
            return '1';
        }
    }
    return '0';
}

template <class Record, class Struct>
bool convertAs(const qzservice::IDataPtr& rec, Struct& out) {
    const Record* typed = dynamic_cast<const Record*>(rec.get());
    if (typed == nullptr) {
        return false;
    }
    to_kvi_struct(*typed, out);
    return true;
}

}  // namespace

void fill_CFundFlow(const qzservice::StockQueryFundFlowResp& rec, kvi::CFundFlow& out) {
    out.m_eMoneyType = fundFlowCurrency(rec.moneyType);
}

void fill_CFundFlow(const qzservice::HGTQueryFundFlowResp& rec, kvi::CFundFlow& out) {
    out.m_eMoneyType = fundFlowCurrency(rec.moneyType);
}

void fill_CFundFlow(const qzservice::SgtQueryFundFlowResp& rec, kvi::CFundFlow& out) {
    out.m_eMoneyType = fundFlowCurrency(rec.moneyType);
}

void fill_CFundFlow(const qzservice::StockOptionQueryFundFlowResp& rec, kvi::CFundFlow& out) {
    out.m_eMoneyType = fundFlowCurrency(rec.moneyType);
}

void fill_CEnquirySubscribeInfo(const qzservice::New3BoardQueryEnquirySubscribInfoResp& rec,
                                kvi::CEnquirySubscribeInfo& out) {
    // An empty return type reads as '2', not as the constructor's '1'.
    out.m_eReturnType = rec.returnType.empty()
                            ? '2'
                            : static_cast<int32_t>(static_cast<signed char>(rec.returnType[0]));
}

void to_kvi_struct(const qzservice::IDataPtr& rec, kvi::CDeliveryDetail& out, int structId) {
    if (!rec) {
        return;
    }
    switch (structId) {
        case qzservice::kTypeIdOf<qzservice::StockOptionQueryDeliveryResp>:
            convertAs<qzservice::StockOptionQueryDeliveryResp>(rec, out);
            break;
        case qzservice::kTypeIdOf<qzservice::HGTQueryDeliveryResp>:
            convertAs<qzservice::HGTQueryDeliveryResp>(rec, out);
            break;
        case qzservice::kTypeIdOf<qzservice::CItsmSettlementInfo>:
            convertAs<qzservice::CItsmSettlementInfo>(rec, out);
            break;
        case qzservice::kTypeIdOf<qzservice::StockQueryDeliveryResp>:
            convertAs<qzservice::StockQueryDeliveryResp>(rec, out);
            break;
        case qzservice::kTypeIdOf<qzservice::SgtQueryDeliveryResp>:
            convertAs<qzservice::SgtQueryDeliveryResp>(rec, out);
            break;
        default:
            break;
    }
}

}  // namespace kvi
