// The account, work-flow and rights tables of the API object: filled from the server's
// user information and the login reply, read by the request operations and by the host's
// key lookups. All of them are guarded by m_accountMapMutex, since the login fills them on
// the dispatch strand while host threads read them.
#include <algorithm>

#include <boost/make_shared.hpp>

#include "kvi/Translator.h"
#include "kvi/api/KvCodes.h"
#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/RPCClient.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Structs.h"
#include "utils/convFunc.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

// The trading kinds whose rights the login reply carries, in the order they are read.
const char* const kTradeTypeRights[] = {
    "mdl_tradetype_future",         "mdl_tradetype_stock",   "mdl_tradetype_credit",
    "mdl_tradetype_option",         "mdl_tradetype_compose", "mdl_tradetype_etf",
    "mdl_tradetype_futures_option", "mdl_tradetype_ggt",     "mdl_tradetype_sgt"};
const char* const kStockOptionShenzhenRight = "mdl_auth_stock_option_shenzhen";

// Query users and risk controllers see every account of an admitting flow.
constexpr int USER_TYPE_QUERY = 300;
constexpr int USER_TYPE_RISK = 500;
// Stock accounts, whose securities accounts the login asks for.
constexpr int BROKER_TYPE_STOCK = 2;

// The "{...}" block that follows `quotedName` in `text`, trimmed; false when the name is
// absent or no "{" ... "}" pair follows it in that order.
bool findBlock(const std::string& text, const std::string& quotedName, std::string& block) {
    const size_t at = text.find(quotedName);
    if (at == std::string::npos) {
        return false;
    }
    const size_t open = text.find('{', at);
    const size_t close = text.find('}', at);
    if (open == std::string::npos || close == std::string::npos || close < open) {
        // A text that the server cut or garbled grants nothing rather than failing here.
        block.clear();
        return true;
    }
    block = KvTraderApiImplement::trimString(text.substr(open, close - open + 1));
    return true;
}

}  // namespace

std::string KvTraderApiImplement::accountKeyOf(const qzservice::CAccountInfo& a) {
    return qzservice::CAccountInfo::genKey(a.m_nBrokerType, a.m_nPlatformID, a.m_strBrokerID,
                                           a.m_nAccountType, a.m_strAccountID, a.m_strSubAccount);
}

std::string KvTraderApiImplement::trimString(std::string text) {
    while (true) {
        size_t at = text.find('"');
        if (at == std::string::npos) {
            at = text.find(' ');
        }
        if (at == std::string::npos) {
            return text;
        }
        text.erase(at, 1);
    }
}

void KvTraderApiImplement::setModuleDetailAuthLinux(const std::string& text,
                                                    const std::string& name) {
    const size_t at = text.find(name);
    const size_t valueAt = at + name.size() + 1;
    const bool granted = at != std::string::npos && valueAt < text.size() && text[valueAt] == '1';
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    m_mapModuleAuth.emplace(name, granted);
}

void KvTraderApiImplement::setModuleDetailAuth(const bson::BSONObj& document,
                                               const std::string& name) {
    const bson::BSONElement e = document.getField(name);
    if (e.eoo()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    m_mapModuleAuth.emplace(name, e.isNumber() && e.numberLong() != 0);
}

void KvTraderApiImplement::setModuleAuth4User(const bson::BSONObj& loginReply, int& /*code*/) {
    std::string text;
    const bson::BSONElement e = loginReply.getFieldDotted("module_auth");
    if (e.type() == mongo::String) {
        text = e.String();
    }
    std::string block;
    if (!findBlock(text, "\"mdl_tradetype\"", block)) {
        return;
    }
    for (const char* name : kTradeTypeRights) {
        setModuleDetailAuthLinux(block, name);
    }
    std::string authBlock;
    if (findBlock(text, "\"mdl_auth\"", authBlock)) {
        setModuleDetailAuthLinux(authBlock, kStockOptionShenzhenRight);
    }
}

bool KvTraderApiImplement::hasAuth4OperationType(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapModuleAuth.find(name);
    return it != m_mapModuleAuth.end() && it->second;
}

void KvTraderApiImplement::genAccountID2AccountInfo(
    const qzservice::CGetUserInfoRespPtr& response) {
    if (!response) {
        return;
    }
    for (const qzservice::CAccountInfoPtr& account : response->m_accounts) {
        if (!account) {
            continue;  // a hole in the server's list names no account
        }
        const std::string key = accountKeyOf(*account);
        accountLogin(account, key);
        if (account->m_nBrokerType == BROKER_TYPE_STOCK) {
            // Orders and details of stock accounts name the securities account per market.
            reqSecuAccount(account, key);
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
            m_mapAccountInfo.emplace(key, account);
        }
        QZ_LOG_INFO("[initAccountInfo] accountID: {0} accountKey {1}, client: {2}",
                    account->m_strAccountID, key, static_cast<const void*>(this));
    }
}

void KvTraderApiImplement::genAccountID2WorkFlow(const qzservice::CGetUserInfoRespPtr& response) {
    if (!response) {
        return;
    }
    const int userType = response->m_userInfo ? response->m_userInfo->m_eKvUserType : -1;
    const bool seesAll = userType == USER_TYPE_QUERY || userType == USER_TYPE_RISK;
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    for (const qzservice::CProductPtr& product : response->m_products) {
        if (!product) {
            continue;
        }
        m_mapProduct[product->m_nId] = product;
        m_setProductIds.insert(product->m_nId);
        for (const qzservice::CProductWorkFlowPtr& flow : product->m_workFlows) {
            if (!flow || flow->m_nParentFlowId != -1 || flow->m_eWorkFlowType != 0 ||
                flow->m_bIsNonstandard) {
                continue;
            }
            for (const qzservice::CAccountInfoPtr& account : flow->m_accounts) {
                if (!account) {
                    continue;
                }
                for (const qzservice::CProductWorkFlowNodePtr& node : flow->m_nodes) {
                    if (!node) {
                        continue;
                    }
                    std::string alias;
                    bool admits = false;
                    if (seesAll) {
                        admits = true;
                        alias = account->m_strAccountID;
                    } else {
                        for (const std::string& user : node->m_users) {
                            if (user == m_strUserName) {
                                admits = true;
                                break;
                            }
                        }
                        alias = !account->m_strSubAccount.empty() ? account->m_strSubAccount
                                                                  : account->m_strAccountID;
                    }
                    if (!admits) {
                        continue;
                    }
                    const std::string key = accountKeyOf(*account);
                    m_mapWorkFlow.emplace(key, flow);
                    m_mapAccountAlias.emplace(key, alias);
                    m_mapAccountProductId.emplace(key, product->m_nId);
                    // Once per key: a second login (or a second node admitting the user)
                    // listed the account again, and product-wide queries then counted it
                    // twice and never completed.
                    std::vector<std::string>& productKeys = m_mapProductAccountKeys[product->m_nId];
                    if (std::find(productKeys.begin(), productKeys.end(), key) ==
                        productKeys.end()) {
                        productKeys.push_back(key);
                    }
                    QZ_LOG_INFO("[initWorkFlow] productID: {0} workFlowID: {1} accountKey {2}",
                                product->m_nId, flow->m_nId, key);
                }
            }
        }
    }
}

r_int64 KvTraderApiImplement::accountLogin(const qzservice::CAccountInfoPtr& account,
                                           const std::string& accountKey) {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    return login_async(
        account,
        [this, alive, account, accountKey](const utils::QZError& result,
                                           const qzservice::IDataPtr& record, bson::BSONObj err) {
            if (alive && alive->load()) {
                onAccountLogin(result, record, err, account, accountKey);
            }
        },
        2, 0);
}

void KvTraderApiImplement::onAccountLogin(const utils::QZError& result,
                                          const qzservice::IDataPtr& /*record*/,
                                          bson::BSONObj errorDoc,
                                          const qzservice::CAccountInfoPtr& account,
                                          const std::string& accountKey) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    KvError error;
    if (errorDoc.isEmpty()) {
        if (result.isSuccess() || result.errorID() == kErrAccountLoginRefused ||
            result.errorID() == kErrAccountNotFound) {
            return;
        }
        error = makeKvErrorMsg(result.errorID(), result.errorMsg());
    } else {
        parseErrorBson(errorDoc, error);
    }
    bool destroyed = false;
    {
        boost::shared_lock<boost::shared_mutex> lock(g_globalMutex);
        destroyed = g_bGlobalDestroyed;
    }
    if (m_client && !destroyed && m_bInited.load() && m_client->isConnected() &&
        m_pCallbackStrand) {
        boost::shared_ptr<std::atomic<bool>> alive;
        {
            std::lock_guard<std::mutex> lock(m_lifeMutex);
            alive = m_pAlive;
        }
        async_wait_seconds(m_pCallbackStrand, 3,
                           [this, alive, account, accountKey](const boost::system::error_code& ec) {
                               if (!ec && alive && alive->load()) {
                                   accountLogin(account, accountKey);
                               }
                           });
    }
    std::string text = error.errorMsg();
    utils::safeUtf82Gbk(text);
    QZ_LOG_INFO("[onAccountLogin] relogin accountID: {0} accountKey {1}, errID: {2}, errMsg: {3}",
                account ? account->m_strAccountID : std::string(), accountKey, error.errorID(),
                text);
}

bool KvTraderApiImplement::getKey(const char* accountID, int brokerType, CAccountKey* out) {
    const std::string id = text(accountID);
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    for (const auto& entry : m_mapAccountInfo) {
        if (entry.second && entry.second->m_strAccountID == id &&
            entry.second->m_nBrokerType == brokerType) {
            if (out != nullptr) {
                to_kvi_struct(entry.second, *out, entry.first);
            }
            return true;
        }
    }
    return false;
}

KvError KvTraderApiImplement::getKey(const char* accountID, CAccountKey* keys, int capacity) {
    if (capacity <= 0) {
        return makeKvErrorMsg(300001, "下标为非法值");
    }
    const std::string id = text(accountID);
    int written = 0;
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    for (const auto& entry : m_mapAccountInfo) {
        if (written >= capacity || keys == nullptr) {
            break;
        }
        if (entry.second && entry.second->m_strAccountID == id) {
            to_kvi_struct(entry.second, keys[written], entry.first);
            ++written;
        }
    }
    if (written == 0) {
        return makeKvErrorMsg(200004, "未找到账号 ");
    }
    return KvError(0, "");
}

int KvTraderApiImplement::reqProductIdByAccountKey(const char* accountKey) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapWorkFlow.find(text(accountKey));
    if (it == m_mapWorkFlow.end() || !it->second) {
        return 0;
    }
    return it->second->m_nProductId;
}

int KvTraderApiImplement::getReqId(int orderId) {
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    auto it = m_mapOrderReqId.find(orderId);
    return it == m_mapOrderReqId.end() ? 0 : it->second;
}

qzservice::CAccountInfoPtr KvTraderApiImplement::findAccount(const std::string& keyOrAlias) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapAccountInfo.find(keyOrAlias);
    if (it != m_mapAccountInfo.end()) {
        return it->second;
    }
    std::string key;
    for (const auto& alias : m_mapAccountAlias) {
        if (alias.second == keyOrAlias) {
            key = alias.first;  // the last match in key order decides
        }
    }
    it = key.empty() ? m_mapAccountInfo.end() : m_mapAccountInfo.find(key);
    return it != m_mapAccountInfo.end() ? it->second : qzservice::CAccountInfoPtr();
}

qzservice::CProductWorkFlowPtr KvTraderApiImplement::findWorkFlow(const std::string& keyOrAlias) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapWorkFlow.find(keyOrAlias);
    if (it != m_mapWorkFlow.end()) {
        return it->second;
    }
    std::string key;
    for (const auto& alias : m_mapAccountAlias) {
        if (alias.second == keyOrAlias) {
            key = alias.first;
        }
    }
    it = key.empty() ? m_mapWorkFlow.end() : m_mapWorkFlow.find(key);
    return it != m_mapWorkFlow.end() ? it->second : qzservice::CProductWorkFlowPtr();
}

}  // namespace kvi
