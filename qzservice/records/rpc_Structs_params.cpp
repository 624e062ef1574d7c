// Key operations of the allocated position statistic. It is filed exactly where the
// plain position statistic with the same base members is filed: its own members are
// allocation and corporate-action bookkeeping, never identity, so key text, hash key
// and log text all come from the base record.
#include "qzservice/rpc_Structs.h"

namespace qzservice {

std::string CPFPositionStatics::genKey() {
    return std::string();
}

long long CPFPositionStatics::genHashKey(long long start) {
    return start;
}

void CPFPositionStatics::toStream(bson::StringBuilder& sb) const {
    CPositionStatics::toStream(sb);
}

long long CPFPositionStatics::getHashKey(long long start, bool) const {
    return CPositionStatics::getHashKey(start, false);
}

}  // namespace qzservice
