// A trading host in miniature: it sees only the public headers and links only the
// shared library. Exits non-zero on the first check that fails.
#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kvi/KvStructs.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "host check failed: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    kvi::KvError none;
    check(none.errorID() == 0 && std::strcmp(none.errorMsg(), "") == 0,
          "default error is empty success");
    check(none.isSuccess() && !none && !none.__bool__(), "default error senses");
    kvi::KvError failed(-1, "init failed");
    check(!failed.isSuccess() && failed.__bool__(), "error -1 senses");
    kvi::KvError copy = failed;
    copy.setErrorMsg("changed");
    check(std::strcmp(failed.errorMsg(), "init failed") == 0, "copy does not share the message");

    kvi::CAccountDetail account;
    check(account.m_strAccountID[0] == '\0', "account id empty");
    check(account.m_dBalance == DBL_MAX && account.m_dPreBalance == 0.0, "account doubles");
    check(account.m_nAvailableMarkets == -1 && account.m_nProductId == 0, "account ints");

    kvi::COrderDetail order;
    check(order.m_nOrderStatus == 255 && order.m_eEntrustType == 48 && order.m_nCommandID == -1,
          "order defaults");
    check(order.m_nVolumeTraded == INT_MAX, "order volume default");

    kvi::CSubscribData sub;
    check(std::strcmp(sub.m_strExchangeID, "SH") == 0 && sub.m_eOfferStatus == '0',
          "subscription defaults");

    kvi::CInstrumentDetail instrument;
    check(instrument.UpStopPrice == 2147483647.0 && instrument.SettlementPrice == 2147483647.0,
          "instrument stop price defaults");

    kvi::CPositionDetail position;
    check(position.m_bIsToday && position.m_tagItems.empty(), "position defaults");
    std::vector<kvi::CPositionDetail> positions(3, position);
    positions[1].m_tagItems.push_back(7);
    check(positions[0].m_tagItems.empty() && positions[1].m_tagItems.size() == 1,
          "positions copy by value");

    // Layout is part of the interface.
    check(sizeof(kvi::CExchangeStatus) == 264, "exchange status size");
    check(offsetof(kvi::CExchangeStatus, m_nInstrumentStatus) == 256,
          "exchange status member offset");
    check(sizeof(kvi::CTaskOpRecord) == 520, "task operation size");

    kvi::CTaskOpRecord op;
    check(op.m_eOperator == 6 && op.m_nOpId == 0, "task operation defaults");

    if (failures == 0) {
        std::printf("host: all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
