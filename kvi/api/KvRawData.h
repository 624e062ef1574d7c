#pragma once
// The process-wide raw-data hook: while a host has registered one, every order command that
// reaches the host is also handed over as it came from the server, one BSON document in the
// record encoding keyed by "_typeId", together with the callback object of the API object
// that received it.

#include "kvi/KvTraderApi.h"
#include "kvi/api/session/NamedTimerCollection.h"
#include "qzservice/IData.h"

namespace kvi {

// The registered hook; null means none. The host may read or change it through the address
// that registerOnRawBsonDataFunc returns.
extern OnRawBsonDataFunc g_funcOnRawJsonData;

// The hook as it stands now (an atomic read of g_funcOnRawJsonData).
OnRawBsonDataFunc currentRawBsonDataFunc();

// Hands `record` to the hook: at once when `strand` is empty, otherwise through a task posted
// to `strand` that holds a second reference to the same record. Does nothing, and builds no
// document, when the record is null or no hook is registered.
void tryCallOnRawBsonData(const qzservice::IDataPtr& record, const StrandPtr& strand,
                          KvTraderApiCallback* callback);

// Writes the document and calls the hook registered at the moment of the call, with the
// record's own type id (a record of a derived type passes its own id, not its parent's).
// The document's bytes are valid only while the hook runs.
void callOnRawBsonData(const qzservice::IDataPtr& record, KvTraderApiCallback* callback);

}  // namespace kvi
