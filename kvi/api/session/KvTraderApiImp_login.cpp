// The login: the envelope sent to the method "proxy", the four login operations and the
// handler of the login reply with its result mapping and the automatic re-login.
#include <algorithm>
#include <ctime>
#include <iostream>
#include <set>
#include <vector>

#include <boost/make_shared.hpp>

#include "kvi/api/APIParamBuilder.h"
#include "kvi/api/KvCodes.h"
#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/session/DiskId.h"
#include "kvi/api/session/MacAddress.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "qzservice/rpc_QZServiceCommonConst.h"
#include "utils/SysInfo.h"
#include "utils/commonFunc.h"
#include "utils/convFunc.h"
#include "utils/qzLog.h"
#include "utils/sha1.h"
#include "utils/sysutils.h"

namespace kvi {

const char* const KvTraderApiImplement::DEFAULT_CLIENT_APP_ID = "ef_nia_3.5";
const char* const KvTraderApiImplement::DEFAULT_CLIENT_AUTH_CODE = "a1d5b08e3c6f2947";

namespace {

const char* const kLoginVersion = "1.0.1.000";
const char* const kNoAccount = "未找到账号 ";
const char* const kNotConnected = "未建立连接";
const char* const kUnknownError = "未知错误";
const char* const kNoApiRight =
    "当前用户不存在或者没有开通程序化接口权限，请联系管理员检查用户或者在管理端--用户管理--"
    "开通程序化接口权限";

// Keys of the host's machine-information pieces, in the order the host joins them.
const char* const kMachineInfoKeys[] = {"localip",  "mac",      "diskid",  "guid",
                                        "hostName", "diskInfo", "cpuidex", "biosId"};

bool readInt(const bson::BSONElement& e, int& out) {
    switch (e.type()) {
        case mongo::NumberInt:
            out = e.numberInt();
            return true;
        case mongo::NumberLong: {
            const long long v = e.numberLong();
            if (v < INT32_MIN || v > INT32_MAX) {
                return false;
            }
            out = static_cast<int>(v);
            return true;
        }
        case mongo::NumberDouble: {
            const double d = e.numberDouble();
            if (!(d > -2147483649.0 && d < 2147483648.0)) {
                return false;
            }
            out = static_cast<int>(d);
            return true;
        }
        default:
            return false;
    }
}

std::vector<std::string> splitKeepEmpty(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool isTransportFailure(int id) {
    return id == kErrNotConnected || id == kErrTimeout;
}

}  // namespace

std::string KvTraderApiImplement::getPassword(const std::string& text) {
    unsigned char digest[20];
    sha1_checksum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[41];
    hexlify(hex, digest, 20);
    return std::string(hex, 40);
}

bson::BSONObj KvTraderApiImplement::genUserLoginBsonPackage(const std::string& user,
                                                            const std::string& password,
                                                            const std::string& machineInfo,
                                                            const std::string& appId,
                                                            const std::string& authCode) {
    const bool hostPair = m_bRelay && !appId.empty() && !authCode.empty();
    const std::string clientAppId = hostPair ? appId : clientAppIdSetting();
    const std::string clientAuthCode = hostPair ? authCode : clientAuthCodeSetting();
    const std::string pass = getPassword(password);

    bson::BSONObjBuilder b(2048);
    b.append("function", "login");
    b.append("client_id", static_cast<int>(API_CLIENT_ID));
    b.append("process_id", static_cast<int>(utils::getPid()));
    b.append("user", user);
    b.append("version", kLoginVersion);
    b.append("mac", m_strMacAddr);
    {
        bson::BSONObjBuilder p(b.subobjStart("param"));
        p.append("user", user);
        p.append("pass", pass);
        p.append("cmd", 0);
        p.append("client_id", static_cast<int>(API_CLIENT_ID));
        p.append("mac", m_strMacAddr);
        p.append("cpuid", utils::getCpuId(true));
        p.append("diskid", kvi::getDiskId());
        p.append("guid", utils::getGuid());
        p.append("cpuidex", utils::getCpuIdEx());
        p.append("biosId", utils::getBiosId(false));
        p.append("diskname", utils::getDiskName());
        p.append("hostName", utils::getUserName());
        p.append("diskInfo", utils::getDiskInfo());
        p.append("localip", utils::getLocalIpTool(""));
        p.append("sysinfo_ctp", g_CTPSysinfo);
        p.append("sysinfo_hs", g_HSsysinfo);
        p.append("clientappid", clientAppId);
        p.append("clientauthcode", clientAuthCode);
        p.done();
    }
    {
        bson::BSONObjBuilder p(b.subobjStart("param1"));
        p.append("user", user);
        p.append("pass", pass);
        p.append("cmd", 0);
        p.append("client_id", static_cast<int>(API_CLIENT_ID));
        const std::vector<std::string> pieces = splitKeepEmpty(machineInfo, '|');
        const size_t keys = sizeof(kMachineInfoKeys) / sizeof(kMachineInfoKeys[0]);
        for (size_t i = 0; i < pieces.size() && i < keys; ++i) {
            p.append(kMachineInfoKeys[i], pieces[i]);
        }
        p.append("sysinfo_ctp", g_CTPSysinfo);
        p.append("sysinfo_hs", g_HSsysinfo);
        p.append("clientappid", clientAppId);
        p.append("clientauthcode", clientAuthCode);
        p.done();
    }
    return b.obj();
}

bson::BSONObj KvTraderApiImplement::redactLoginEnvelope(const bson::BSONObj& envelope) {
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(envelope); it.more();) {
        const bson::BSONElement e = it.next();
        const std::string name = e.fieldName();
        if ((name == "param" || name == "param1") && e.type() == mongo::Object) {
            bson::BSONObjBuilder sub(b.subobjStart(name));
            for (bson::BSONObjIterator inner(e.embeddedObject()); inner.more();) {
                const bson::BSONElement f = inner.next();
                const std::string key = f.fieldName();
                if (key != "pass" && key != "clientauthcode") {
                    sub.append(f);
                }
            }
            sub.done();
        } else if (name != "pass" && name != "clientauthcode") {
            b.append(e);
        }
    }
    return b.obj();
}

KvError KvTraderApiImplement::mapLoginResult(const bson::BSONObj& result) {
    int code = 0;
    if (!readInt(result.getField("result"), code)) {
        // An answer that does not say how the login went is no acceptance.
        return KvError(300001, kUnknownError);
    }
    const bson::BSONElement reasonElement = result.getField("reason");
    const bool hasReason = !reasonElement.eoo();
    const std::string reason = reasonElement.type() == mongo::String ? reasonElement.String() : "";
    auto pair = [&](const char* text) {
        return hasReason ? KvError(code, text) : KvError(300001, kUnknownError);
    };
    switch (code) {
        case 0:
            return KvError(0, "");
        case 1:
            QZ_LOG_INFO("error: {0}", result.toString());
            return hasReason ? KvError(1, reason) : KvError(300001, "");
        case 3:
            return pair("用户未激活");
        case 4:
            return pair("用户已到期");
        case 8:
            return pair("密码输入错误");
        case 9:
            return pair("用户不存在");
        case 10:
            return KvError(10, "ILLEGAL mac addr");
        case 12:
            return pair("查询数据库失败");
        case 16:
            return KvError(16, "ILLEAG ip addr");
        case 200006:
            return pair("您输入的参数有误");
        default:
            return hasReason ? KvError(300000, reason) : KvError(300001, kUnknownError);
    }
}

void KvTraderApiImplement::adjustLoginError(KvError& error) {
    if (error.errorID() == kErrLoginNotAllowed) {
        error.setErrorMsg(kNoApiRight);
    }
    const std::string text = error.errorMsg();
    const size_t comma = text.find(", ");
    if (text.find("用户名或密码错误") != std::string::npos && comma != std::string::npos) {
        error.setErrorMsg("密码错误" + text.substr(comma));
    }
}

void KvTraderApiImplement::initMarketAndTradeDay() {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    getMarketAndTradeDay_async(
        [this, alive](const std::vector<std::string>& markets,
                      const std::vector<std::string>& tradeDays, bson::BSONObj error) {
            if (alive && alive->load()) {
                onGetMarketAndTradeDay(markets, tradeDays, error);
            }
        },
        0, 0);
}

void KvTraderApiImplement::onGetMarketAndTradeDay(const std::vector<std::string>& markets,
                                                  const std::vector<std::string>& tradeDays,
                                                  bson::BSONObj error) {
    std::lock_guard<std::recursive_mutex> orders(m_orderMapsMutex);
    if (!error.isEmpty() || markets.size() != tradeDays.size()) {
        QZ_LOG_ERROR("getMarketAndTradeDay, error.");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    for (const std::string& day : tradeDays) {
        if (day > m_strTradeDay) {
            m_strTradeDay = day;
        }
    }
    QZ_LOG_INFO("onGetMarketAndTradeDay, tradeDay: {0}", m_strTradeDay);
}

r_int64 KvTraderApiImplement::queryServerConfig() {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    const r_int64 id = queryServerConfig_async(
        [this, alive](int maxNum, int duration, bson::BSONObj error) {
            if (alive && alive->load()) {
                onQueryServerConfig(maxNum, duration, error);
            }
        },
        2, 0);
    QZ_LOG_INFO("[REQ] seq: {0} queryServerConfig", id);
    return id;
}

void KvTraderApiImplement::onQueryServerConfig(int maxNum, int stockDurationMilliSec,
                                               bson::BSONObj error) {
    if (!error.isEmpty()) {
        KvError e;
        parseErrorBson(error, e);
        std::cout << "errorMsg" << e.errorMsg() << std::endl;
        QZ_LOG_INFO("onQueryServerConfig errmsg: {0}", e.errorMsg());
        return;
    }
    QZ_LOG_INFO("onQueryServerConfig maxNum: {0}, stockDurationMilliSec: {1}", maxNum,
                stockDurationMilliSec);
    std::lock_guard<std::recursive_mutex> lock(m_orderMapsMutex);
    if (stockDurationMilliSec > 0) {
        m_bUseFlowControl = true;
    }
    m_nMaxOrderNum = maxNum;
    // The server gives the window in milliseconds, like the configuration file; held in
    // microseconds like the configured one (unscaled, the window would be a thousandth
    // of what the server asks for).
    m_nFlowWindowMicroSec = static_cast<long long>(stockDurationMilliSec) * 1000;
}

void KvTraderApiImplement::setLoginSyncStatus(bool status) {
    {
        boost::unique_lock<boost::shared_mutex> lock(m_loginSyncMutex);
        m_bLoginSyncStatus = status;
    }
    if (!status) {
        std::lock_guard<std::mutex> lock(m_loginStatusMutex);
        m_mapAccountLoginStatus.clear();
    }
}

bool KvTraderApiImplement::getLoginSyncStatus() {
    boost::shared_lock<boost::shared_mutex> lock(m_loginSyncMutex);
    return m_bLoginSyncStatus;
}

void KvTraderApiImplement::answerLogin(const UserLoginArguments& arguments, const KvError& error) {
    if (!m_pCallbackStrand || !m_bInited.load()) {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onUserLogin(arguments.strUserName.c_str(), arguments.strPassword.c_str(),
                                  arguments.nRequestId, error);
        }
        return;
    }
    postTo(m_pCallbackStrand, [this, arguments, error]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onUserLogin(arguments.strUserName.c_str(), arguments.strPassword.c_str(),
                                  arguments.nRequestId, error);
        }
    });
}

bool KvTraderApiImplement::sendLogin(bool reLogin, const UserLoginArguments& arguments,
                                     const std::string& machineInfo, const std::string& appId,
                                     const std::string& authCode, const KvErrorPromisePtr& promise,
                                     KvError& error) {
    const std::string user = currentUserName();
    if (!m_client) {
        error = makeKvErrorMsg(200004, kNoAccount);
        QZ_LOG_INFO("login fail. userName: {0}, {1}", user, kNoAccount);
        return false;
    }
    if (!m_client->isConnected()) {
        error = makeKvErrorMsg(200000, kNotConnected);
        QZ_LOG_INFO("login fail. userName: {0}, 未建立连接, 请检查网络", user);
        return false;
    }
    const bson::BSONObj envelope =
        genUserLoginBsonPackage(user, arguments.strPassword, machineInfo, appId, authCode);
    QZ_LOG_INFO("{0}userLogin userName: {1}, {2}", reLogin ? "re" : "", arguments.strUserName,
                redactLoginEnvelope(envelope).toString());
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    // The reply may come in parts ("last" false until the final one): the login is decided
    // once, on the whole answer, so that the host's outcome and the state the chain builds
    // cannot disagree. Parts arrive on the dispatch strand, one after the other.
    auto collected = boost::make_shared<LoginReplyParts>();
    m_client->emitRequest(
        qzservice::QZSERVICE_CMD_PROXY_MANAGER, envelope,
        [this, alive, arguments, promise, appId, authCode, collected](
            const bson::BSONObj& result, const bson::BSONObj& err, const bool&) {
            if (collected->decided) {
                return;  // one login, one outcome: nothing after the decision counts
            }
            if (!alive || !alive->load()) {
                collected->decided = true;
                if (promise) {
                    // The waiting host thread must not hang on an object being destroyed.
                    try {
                        promise->set_value(KvError(200000, kNotConnected));
                    } catch (...) {
                    }
                }
                return;
            }
            if (err.isEmpty() && isPartWithMore(result)) {
                collected->parts.push_back(result.getOwned());
                return;
            }
            collected->decided = true;
            if (!err.isEmpty() || collected->parts.empty()) {
                onUserlogin(arguments, result, err, promise, appId, authCode);
                return;
            }
            collected->parts.push_back(result.getOwned());
            onUserlogin(arguments, mergeReplyParts(collected->parts), err, promise, appId,
                        authCode);
        },
        2, 0);
    return true;
}

int KvTraderApiImplement::reLoginWaitSeconds() const {
    // The client connects again after reconnectSecond; a connection attempt ends within
    // timeoutSecond. Beyond that the second attempt is made anyway and reports what it finds.
    const int wait =
        std::max(m_settings.reconnectSecond, 0) + std::max(m_settings.timeoutSecond, 0);
    return std::min(std::max(wait, 1), 60);
}

void KvTraderApiImplement::reLoginWhenConnected(const UserLoginArguments& arguments,
                                                const std::string& appId,
                                                const std::string& authCode, int secondsLeft) {
    if (secondsLeft <= 0 || (m_client && m_client->isConnected()) || !m_pCallbackStrand) {
        QZ_LOG_INFO("reUserLogin userName: {0}", arguments.strUserName);
        reUserLogin(arguments.strUserName.c_str(), arguments.strPassword.c_str(),
                    arguments.nRequestId, "", appId.c_str(), authCode.c_str());
        return;
    }
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    // The connection that failed the first attempt is being made again: the second attempt
    // waits for it (a second a time) instead of failing at once on "not connected".
    async_wait_seconds(m_pCallbackStrand, 1,
                       [this, alive, arguments, appId, authCode,
                        secondsLeft](const boost::system::error_code& ec) {
                           if (!ec && alive && alive->load()) {
                               reLoginWhenConnected(arguments, appId, authCode, secondsLeft - 1);
                           }
                       });
}

bool KvTraderApiImplement::isPartWithMore(const bson::BSONObj& reply) {
    const bson::BSONElement last = reply.getField("last");
    return !last.eoo() && !(last.type() == mongo::Bool && last.boolean());
}

bson::BSONObj KvTraderApiImplement::mergeReplyParts(const std::vector<bson::BSONObj>& parts) {
    // A field given again by a later part replaces the earlier value; "last" only marks
    // the stream.
    std::set<std::string> seen{"last"};
    std::vector<bson::BSONElement> fields;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        for (bson::BSONObjIterator it(*part); it.more();) {
            const bson::BSONElement e = it.next();
            if (seen.insert(e.fieldName()).second) {
                fields.push_back(e);
            }
        }
    }
    bson::BSONObjBuilder b;
    for (auto e = fields.rbegin(); e != fields.rend(); ++e) {
        b.append(*e);
    }
    return b.obj();
}

void KvTraderApiImplement::doUserLogin(bool reLogin, const char* userName, const char* password,
                                       int nRequestId, const char* machineInfo, const char* appId,
                                       const char* authCode) {
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    setLoginSyncStatus(false);
    if (!reLogin) {
        m_bCanReLogin = true;
    }
    std::string name = text(userName);
    if (!reLogin) {
        utils::safeGbk2Utf8(name);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        m_strUserName = name;
    }
    const UserLoginArguments arguments(nRequestId, text(userName), text(password));
    KvError error;
    if (!sendLogin(reLogin, arguments, text(machineInfo), text(appId), text(authCode),
                   KvErrorPromisePtr(), error)) {
        answerLogin(arguments, error);
    }
}

KvError KvTraderApiImplement::doUserLoginSync(bool reLogin, const char* userName,
                                              const char* password, const char* machineInfo,
                                              const char* appId, const char* authCode) {
    setLoginSyncStatus(false);
    if (!reLogin) {
        m_bCanReLogin = true;
    }
    std::string name = text(userName);
    utils::safeGbk2Utf8(name);
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        m_strUserName = name;
    }
    const UserLoginArguments arguments(SYNC_LOGIN_REQUEST_ID, text(userName), text(password));
    auto promise = boost::make_shared<boost::promise<KvError>>();
    boost::unique_future<KvError> future = promise->get_future();
    KvError error;
    if (!sendLogin(reLogin, arguments, text(machineInfo), text(appId), text(authCode), promise,
                   error)) {
        return error;
    }
    // Every step ends with its answer or the request time-out; the margin covers a reply
    // that is lost together with its time-out (a destroyed connection).
    const int seconds = std::max(m_settings.requestTimeoutSecond, 0) + 5;
    if (future.wait_for(boost::chrono::seconds(seconds)) != boost::future_status::ready) {
        return KvError(200003, "超时");
    }
    return future.get();
}

void KvTraderApiImplement::userLogin(const char* userName, const char* password, int nRequestId,
                                     const char* machineInfo, const char* appId,
                                     const char* authCode) {
    doUserLogin(false, userName, password, nRequestId, machineInfo, appId, authCode);
}

void KvTraderApiImplement::reUserLogin(const char* userName, const char* password, int nRequestId,
                                       const char* machineInfo, const char* appId,
                                       const char* authCode) {
    doUserLogin(true, userName, password, nRequestId, machineInfo, appId, authCode);
}

KvError KvTraderApiImplement::userLoginSync(const char* userName, const char* password,
                                            const char* machineInfo, const char* appId,
                                            const char* authCode) {
    const KvError result = doUserLoginSync(false, userName, password, machineInfo, appId, authCode);
    if (result.errorID() == kErrLoginNotAllowed && m_bCanReLogin.exchange(false)) {
        std::string gbkName = text(userName);
        utils::safeUtf82Gbk(gbkName);
        QZ_LOG_INFO("reUserLoginSync userName: {0}", gbkName);
        return reUserLoginSync(gbkName.c_str(), password, machineInfo, appId, authCode);
    }
    return result;
}

KvError KvTraderApiImplement::reUserLoginSync(const char* userName, const char* password,
                                              const char* machineInfo, const char* appId,
                                              const char* authCode) {
    return doUserLoginSync(true, userName, password, machineInfo, appId, authCode);
}

void KvTraderApiImplement::onUserlogin(const UserLoginArguments& arguments, bson::BSONObj result,
                                       bson::BSONObj errorDoc, const KvErrorPromisePtr& promise,
                                       const std::string& appId, const std::string& authCode) {
    KvError error(0, "");
    if (!errorDoc.isEmpty()) {
        parseErrorBson(errorDoc, error);
    } else {
        int serverTime = 0;
        if (readInt(result.getField("currenttime"), serverTime)) {
            m_nDiffTime = static_cast<int>(std::time(nullptr)) - serverTime;
            QZ_LOG_INFO("m_nDiffTime: {0}", m_nDiffTime);
        }
        error = mapLoginResult(result);
    }
    adjustLoginError(error);

    if (error.errorID() == 0) {
        int code = 0;
        setModuleAuth4User(result, code);
        std::string sessionTag;
        safeParseBsonStdString(sessionTag, result, "sessionTag");
        {
            std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
            m_strSessionTag = sessionTag;
        }
        initMarketAndTradeDay();
        if (!useFlowControl()) {
            queryServerConfig();
        }
        boost::shared_ptr<std::atomic<bool>> alive;
        {
            std::lock_guard<std::mutex> lock(m_lifeMutex);
            alive = m_pAlive;
        }
        const r_int64 id = queryCommands_async(
            0, COMMAND_PAGE_SIZE,
            [this, alive, arguments, promise](const std::vector<qzservice::IDataPtr>& commands,
                                              bson::BSONObj err) {
                if (alive && alive->load()) {
                    onQueryCommands(arguments, 0, commands, err, promise);
                }
            },
            0, 0);
        QZ_LOG_INFO("[REQ] seq: {0} queryCommands", id);
        return;  // the chain answers the host at its end
    }

    if (promise) {
        try {
            promise->set_value(error);
        } catch (...) {
            // already fulfilled by a shutdown
        }
        return;
    }
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    if (error.errorID() != 0 && m_bCanReLogin) {
        // The second attempt differs from the first only in the user name's encoding, or
        // repeats one that the server never answered (no connection, time-out, connection
        // lost on the way). Anything else would send the same credentials twice, doubling
        // failed attempts toward a lock-out.
        const std::string unconverted = arguments.strUserName;
        std::string converted = unconverted;
        utils::safeGbk2Utf8(converted);
        const bool transport = isTransportFailure(error.errorID()) ||
                               (!errorDoc.isEmpty() && net::isNetError(errorDoc));
        if ((converted != unconverted || transport) && m_bCanReLogin.exchange(false)) {
            if (transport) {
                reLoginWhenConnected(arguments, appId, authCode, reLoginWaitSeconds());
            } else {
                QZ_LOG_INFO("reUserLogin userName: {0}", arguments.strUserName);
                reUserLogin(arguments.strUserName.c_str(), arguments.strPassword.c_str(),
                            arguments.nRequestId, "", appId.c_str(), authCode.c_str());
            }
            return;
        }
    }
    answerLogin(arguments, error);
    QZ_LOG_INFO("onUserlogin, errorID: {0} errorMsg: {1}", error.errorID(), error.errorMsg());
}

}  // namespace kvi
