// Hand-written parts of the portfolio, ETF, tag and configuration converters.
#include "kvi/Translator.h"
#include "kvi/structs/TranslatorUtil.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "utils/bsonFunc.h"

namespace kvi {

void fill_CPortfolioStat(const qzservice::CPortfolioStat& rec, kvi::CPortfolioStat& out) {
    // The order of the additions is part of the result (rounding).
    out.m_dTotalProfit =
        ((rec.m_dCloseProfit + rec.m_dPositionProfit) + rec.m_dRevenue) - rec.m_dExpenditure;
}

void fill_CUserConfig(const qzservice::CUserConfig& rec, kvi::CUserConfig& out) {
    // Strict JSON on one line; an over-long text is cut like any other text, even if
    // that leaves it without its closing braces.
    detail::copyText(out.m_strBsonContent, sizeof(out.m_strBsonContent),
                     utils::bsonToJsonString(rec.m_bsonContent, 0, 0));
}

// The entries of an ETF's component map may be empty; an empty entry leaves the struct
// at its defaults.
void to_kvi_struct(const qzservice::CETFComponentStockInfoPtr& rec,
                   kvi::CETFComponentStockInfo& out) {
    if (!rec) {
        return;
    }
    to_kvi_struct(*rec, out);
}

}  // namespace kvi
