// Numbers the library compares that are neither record type ids (those are
// `qzservice::<Record>::kTypeId`) nor values of the public enumerations: the error ids
// answers carry and the internal query kinds. Internal: hosts do not include it.
#pragma once

namespace kvi {

// Error ids, as the host sees them in KvError and the server sends them.
constexpr int kErrAccountLoginRefused = 6;  // an account login the server will not retry
constexpr int kErrNotConnected = 200000;
constexpr int kErrTimeout = 200003;
constexpr int kErrAccountNotFound = 200004;
constexpr int kErrLoginNotAllowed = 300005;  // the user lacks the programmatic-API right

// The query kind that asks for the initial position statistics: no record has it as
// its type id; the answer holds CPositionStatics records.
constexpr int kInitialPositionStaticsQuery = 999999;

}  // namespace kvi
