// Hand-written parts of the securities-lending converters.
#include "kvi/Translator.h"
#include "kvi/structs/ParamFunctions.h"
#include "kvi/structs/TranslatorUtil.h"

#include "qzservice/rpc_StockCommon.h"

namespace kvi {

namespace {

template <class Record>
void exchangeTypeOf(const Record& rec, char* dst, std::size_t cap) {
    detail::copyText(dst, cap, getExchangeType(rec.exchangeType));
}

}  // namespace

void fill_CSvrFsmpslqLendacct(const qzservice::SmtSvrFsmpslqLendacctQryResp& rec,
                              kvi::CSvrFsmpslqLendacct& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
}

void fill_CSvrFsmpslpRefbreportQryResp(const qzservice::SmtSvrFsmpslpRefbreportQryResp& rec,
                                       kvi::CSvrFsmpslpRefbreportQryResp& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
}

void fill_CSvrFsmpslpHqQryResp(const qzservice::SmtSvrFsmpslpHqQryResp& rec,
                               kvi::CSvrFsmpslpHqQryResp& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
    out.m_dFyrRefborrRate = detail::parseRateText(rec.fyrRefborrRate);
    out.m_dFyrFineRate = detail::parseRateText(rec.fyrFineRate);
    out.m_dFyrRefpreeneRate = detail::parseRateText(rec.fyrRefpreeneRate);
}

void fill_CtAgentSvrFsmpslpHqQryResp(const qzservice::SmtAgentSvrFsmpslpHqQryResp& rec,
                                     kvi::CtAgentSvrFsmpslpHqQryResp& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
}

void fill_CNegotiateQuoterDetailResp(const qzservice::SmtQueryQuoterResp& rec,
                                     kvi::CNegotiateQuoterDetailResp& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
}

void fill_CCashcompact(const qzservice::SmtQueryCashcompactResp& rec, kvi::CCashcompact& out) {
    exchangeTypeOf(rec, out.m_strExchangeType, sizeof(out.m_strExchangeType));
}

}  // namespace kvi
