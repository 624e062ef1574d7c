// Securities (shareholder) accounts of stock accounts and the completion of order and deal
// details before they reach the host: remarks from the order's command, securities
// accounts from the numbers the server sends in their place.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/rpc_Structs.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int TYPE_SECU_ACCOUNT = qzservice::kTypeIdOf<qzservice::CSecuAccount>;
constexpr int BROKER_STOCK = 2;

// Copies `text` into a fixed field, cut to its capacity minus one and NUL-terminated.
template <size_t N>
void copyInto(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A remark left empty, or exactly "-", takes the remark recorded for the order.
template <size_t N>
void completeRemark(char (&field)[N], const std::string& recorded) {
    if ((field[0] == '\0' || std::strcmp(field, "-") == 0) && !recorded.empty()) {
        copyInto(field, recorded);
    }
}

// The leading decimal digits of a fixed field as a 64-bit number (none: 0); never reads
// past the field even when it is not NUL-terminated.
template <size_t N>
long long leadingNumber(const char (&field)[N]) {
    size_t i = 0;
    bool negative = false;
    while (i < N && (field[i] == ' ' || field[i] == '\t')) {
        ++i;
    }
    if (i < N && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    unsigned long long value = 0;
    for (; i < N && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10u + static_cast<unsigned>(field[i] - '0');
    }
    return negative ? static_cast<long long>(0ull - value) : static_cast<long long>(value);
}

}  // namespace

void KvTraderApiImplement::reqSecuAccount(const qzservice::CAccountInfoPtr& account,
                                          const std::string& accountKey) {
    auto request = boost::make_shared<qzservice::CQueryDataReq>();
    request->account = account;
    request->metaType = TYPE_SECU_ACCOUNT;
    queryData_async(
        request,
        boost::bind(&KvTraderApiImplement::onReqSecuAccount, this, accountKey,
                    boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3),
        2, 0);
}

void KvTraderApiImplement::onReqSecuAccount(const std::string& accountKey,
                                            const utils::QZError& error,
                                            const std::vector<qzservice::IDataPtr>& records,
                                            bson::BSONObj errorDocument) {
    if (errorDocument.objsize() > 5 || !error.isSuccess()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutexData);
    auto& byMarket = m_mapSecuAccountByMarket[accountKey];
    for (const auto& record : records) {
        auto secu = boost::dynamic_pointer_cast<qzservice::CSecuAccount>(record);
        if (!secu) {
            continue;
        }
        // A later login of the same account answers the same accounts again; listing them
        // twice would make the market's only account look ambiguous.
        auto& listed = byMarket[secu->m_market];
        if (std::find(listed.begin(), listed.end(), secu->m_secuAccount) == listed.end()) {
            listed.push_back(secu->m_secuAccount);
        }
        const long long key =
            qzservice::CSecuAccount::genHashKey(secu->m_market, secu->m_secuAccount, 0);
        m_mapSecuAccountByKey[accountKey].emplace(key, secu->m_secuAccount);
        QZ_LOG_DEBUG("initSecuAccount accountKey: {0}, secuAccount: {1}", accountKey,
                     secu->m_secuAccount);
    }
}

std::string KvTraderApiImplement::getSecuAccount(const std::string& accountKey, long long key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutexData);
    auto account = m_mapSecuAccountByKey.find(accountKey);
    if (account == m_mapSecuAccountByKey.end()) {
        return std::string();
    }
    auto found = account->second.find(key);
    return found != account->second.end() ? found->second : std::string();
}

std::string KvTraderApiImplement::getSecuAccount(const std::string& accountKey,
                                                 const std::string& market) {
    std::lock_guard<std::recursive_mutex> lock(m_mutexData);
    auto account = m_mapSecuAccountByMarket.find(accountKey);
    if (account == m_mapSecuAccountByMarket.end()) {
        return std::string();
    }
    auto found = account->second.find(market);
    if (found == account->second.end() || found->second.size() != 1) {
        return std::string();
    }
    return found->second.front();
}

namespace {

// The securities account of a stock-account detail: the number the converter wrote is the
// 64-bit key of the recorded account; failing that, the market's only account.
template <class Detail>
void completeSecu(KvTraderApiImplement& api, Detail& detail) {
    if (detail.m_nBrokerType != BROKER_STOCK) {
        return;
    }
    const std::string accountKey(detail.m_strAccountKey,
                                 strnlen(detail.m_strAccountKey, sizeof(detail.m_strAccountKey)));
    copyInto(detail.m_strSecuAccount,
             api.getSecuAccount(accountKey, leadingNumber(detail.m_strSecuAccount)));
    if (detail.m_strSecuAccount[0] == '\0') {
        const std::string market(detail.m_strExchangeID,
                                 strnlen(detail.m_strExchangeID, sizeof(detail.m_strExchangeID)));
        copyInto(detail.m_strSecuAccount, api.getSecuAccount(accountKey, market));
    }
}

}  // namespace

void KvTraderApiImplement::completeDetail(COrderDetail& detail) {
    completeRemark(detail.m_strRemark, getRemark(detail.m_nCommandID));
    completeRemark(detail.m_strCmdLog1, getRemark1(detail.m_nCommandID));
    completeSecu(*this, detail);
}

void KvTraderApiImplement::completeDetail(CDealDetail& detail) {
    completeRemark(detail.m_strRemark, getRemark(detail.m_nCommandID));
    completeRemark(detail.m_strCmdLog1, getRemark1(detail.m_nCommandID));
    completeSecu(*this, detail);
}

void KvTraderApiImplement::completeSecuAccount(CPositionDetail& detail) {
    completeSecu(*this, detail);
}

void KvTraderApiImplement::completeSecuAccount(CPositionStatics& detail) {
    completeSecu(*this, detail);
}

}  // namespace kvi
