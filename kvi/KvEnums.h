// Public enumerations of the trading API. The codes are those of the trading service,
// carried unchanged as 32-bit integers inside the public structs; the service defines
// them, so the public side names no enumerators: a host writes the code it means, for
// example kvi::EOperationType(18) for a stock buy or kvi::EHedgeFlagType('1') for
// speculation.
#pragma once

#include <cstdint>

namespace kvi {

// Operation of an order, an orderable-volume question or a vendor parameter (0 to 17
// futures, 18 stock buy, 19 stock sell, 20 to 56 credit, fund, option and lock
// operations, 1004 and up special operations; -1 means not set).
enum EOperationType : int32_t {};

// Futures hedge flag: '1' speculation, '2' arbitrage, '3' hedging.
enum EHedgeFlagType : int32_t {};

// Offset flag: '0' buy or open, '1' sell or close, 'B' pledge out, 'C' rights issue,
// 'D' exercise, 'E' lock, 'F' unlock, 'Q' pledge in.
enum EOffsetFlagType : int32_t {};

// Buy or sell of an entrust: '0' buy, '1' sell.
enum EEntrustBS : int32_t {};

// Status of an order at the counter; '5', '6', '8' and '9' are final.
enum EEntrustStatus : int32_t {};

// Validity type of an overseas futures order.
enum EAbroadDurationType : int32_t {};

// Operation on a running task: 5 pause, 6 resume, and the other task-flow codes.
enum ETaskFlowOperation : int32_t {};

}  // namespace kvi
