#include "kvi/api/KvRawData.h"

#include <exception>

#include "qzservice/DataDesc.h"
#include "utils/bson.h"
#include "utils/qzLog.h"

namespace kvi {

OnRawBsonDataFunc g_funcOnRawJsonData = nullptr;

OnRawBsonDataFunc currentRawBsonDataFunc() {
    // The host may write the variable through its address; reading it atomically keeps the
    // library's own view of it whole.
    return __atomic_load_n(&g_funcOnRawJsonData, __ATOMIC_ACQUIRE);
}

void callOnRawBsonData(const qzservice::IDataPtr& record, KvTraderApiCallback* callback) {
    if (!record) {
        return;
    }
    try {
        bson::BSONObjBuilder builder(8192);
        record->appendElements(builder);
        bson::BSONObj document = builder.obj();

        // Read the hook only now: one changed between posting and running is the one called.
        OnRawBsonDataFunc hook = currentRawBsonDataFunc();
        if (hook == nullptr) {
            return;
        }
        const qzservice::StructDes* des = record->getStructDes();
        if (des == nullptr) {
            return;
        }
        hook(des->typeId, document.objdata(), callback);
    } catch (const std::exception& e) {
        // The hook runs on the library's strands: nothing may escape from here.
        QZ_LOG_ERROR("callOnRawBsonData failed: {0}", e.what());
    } catch (...) {
        QZ_LOG_ERROR("callOnRawBsonData failed");
    }
}

void tryCallOnRawBsonData(const qzservice::IDataPtr& record, const StrandPtr& strand,
                          KvTraderApiCallback* callback) {
    if (!record || currentRawBsonDataFunc() == nullptr) {
        return;
    }
    if (strand) {
        qzservice::IDataPtr shared = record;
        strand->post([shared, callback]() { callOnRawBsonData(shared, callback); });
    } else {
        callOnRawBsonData(record, callback);
    }
}

}  // namespace kvi

extern "C" kvi::OnRawBsonDataFunc* registerOnRawBsonDataFunc(kvi::OnRawBsonDataFunc hook) {
    __atomic_store_n(&kvi::g_funcOnRawJsonData, hook, __ATOMIC_RELEASE);
    return &kvi::g_funcOnRawJsonData;
}
