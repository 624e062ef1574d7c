// Hand-written parts of the credit, bank and transfer converters.
#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "kvi/structs/TranslatorUtil.h"

#include "qzservice/rpc_StockCommon.h"

namespace kvi {

namespace {

// The first byte of a currency text, as a signed character widened to 32 bits; an
// empty text leaves the member as it is.
template <class Text>
void moneyTypeFromText(const Text& text, int32_t& member) {
    if (!text.empty()) {
        member = static_cast<int32_t>(static_cast<signed char>(text[0]));
    }
}

}  // namespace

void fill_CQueryBankInfo(const qzservice::StockQueryTransferBanksResp& rec,
                         kvi::CQueryBankInfo& out) {
    moneyTypeFromText(rec.moneyType, out.m_eMoneyType);
}

void fill_CQueryBankAmount(const qzservice::StockQueryBankAmountResp& rec,
                           kvi::CQueryBankAmount& out) {
    moneyTypeFromText(rec.moneyType, out.m_eMoneyType);
}

void fill_CStockComPosition(const qzservice::StockQueryComPositionResp& rec,
                            kvi::CStockComPosition& out) {
    detail::copyText(out.m_strExchangeType, sizeof(out.m_strExchangeType),
                     getExchangeType(rec.exchangeType));
}

}  // namespace kvi
