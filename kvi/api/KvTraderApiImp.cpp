#include "kvi/api/KvTraderApiImp.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_types.hpp>

#include "kvi/api/APIParamBuilder.h"
#include "kvi/api/order/CsvOrderLog.h"
#include "kvi/api/session/MacAddress.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCCommon.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCEngine.h"
#include "qzservice/RecordModules.h"
#include "qzservice/rpc_QZServiceCommonConst.h"
#include "utils/Config.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace kvi {

boost::shared_mutex g_globalMutex;
bool g_bGlobalInited = false;
bool g_bGlobalDestroyed = false;
bool g_bMultiInstanceMode = false;
bool g_bEngineStopped = false;
const char* const g_version = "1.1.0";

namespace {

net::RPCEngine* engine() {
    return utils::CSingletonT<net::RPCEngine>::instance();
}

// Interface kinds left out when the MAC address is chosen.
const char* const kExcludedInterfaceKinds = "CPA,PCI 6,PCI 71,PCI,USB,ROOT,BTH";

// The longest destroy() waits for one strand to run what was posted before it.
constexpr auto kDrainLimit = std::chrono::seconds(5);

// Marks the engine stopped for the process; true for the caller that is to stop it. Caller
// holds g_globalMutex exclusively, and stops the engine after releasing it: the engine's
// shutdown waits for its threads, and a handler running on one of them may be waiting for
// that mutex.
bool claimEngineStop() {
    if (g_bEngineStopped) {
        return false;
    }
    g_bEngineStopped = true;
    return true;
}

bool readNumber(const bson::BSONElement& e, int& out) {
    switch (e.type()) {
        case mongo::NumberDouble:
        case mongo::NumberInt:
        case mongo::NumberLong: {
            const double d = e.numberDouble();
            // A value outside the int range cannot be an error id: keep it from wrapping
            // into a different, valid-looking one.
            if (e.type() == mongo::NumberDouble && !(d > -2147483649.0 && d < 2147483648.0)) {
                return false;
            }
            if (e.type() == mongo::NumberLong) {
                const long long l = e.numberLong();
                if (l < INT32_MIN || l > INT32_MAX) {
                    return false;
                }
                out = static_cast<int>(l);
                return true;
            }
            out = e.type() == mongo::NumberInt ? e.numberInt() : static_cast<int>(d);
            return true;
        }
        default:
            return false;
    }
}

// Step 1 of the error mapping on one document.
void readErrorFields(const bson::BSONObj& doc, int& id, std::string& msg) {
    id = 0;
    msg.clear();
    readNumber(doc.getFieldDotted("ErrorID"), id);
    safeParseBsonStdString(msg, doc, "ErrorMsg");
}

}  // namespace

bool safeParseBsonStdString(std::string& out, const bson::BSONObj& doc, const char* name) {
    if (name == nullptr || doc.isEmpty()) {
        return false;
    }
    const bson::BSONElement e = doc.getField(name);
    if (e.type() != mongo::String) {
        return false;
    }
    out = e.String();
    return true;
}

// ------------------------------------------------------------------ statics

KvTraderApi* KvTraderApi::createKvTraderApi(const char* address) {
    return new KvTraderApiImplement(address);
}

void KvTraderApi::joinAll() {
    {
        boost::unique_lock<boost::shared_mutex> lock(g_globalMutex);
        g_bMultiInstanceMode = true;
    }
    engine()->join();
}

void KvTraderApi::destroyAll() {
    bool stop = false;
    {
        boost::unique_lock<boost::shared_mutex> lock(g_globalMutex);
        if (!g_bMultiInstanceMode || g_bGlobalDestroyed) {
            return;
        }
        g_bGlobalDestroyed = true;
        stop = claimEngineStop();
    }
    if (stop) {
        engine()->destroy();
    }
    CsvOrderLog::instance().close();
}

// ------------------------------------------------------------------ object

KvTraderApiImplement::KvTraderApiImplement(const char* address)
    : m_strAddress(address != nullptr ? address : "") {}

KvTraderApiImplement::~KvTraderApiImplement() {
    m_pCallback.store(nullptr);
    // Handlers in flight hold this object as a plain pointer: cut them off and let the
    // strands run what they already hold before the members go. The engine is left alone.
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    if (alive) {
        alive->store(false);
    }
    for (auto& c : m_listConnections) {
        c.disconnect();
    }
    m_listConnections.clear();
    if (m_pTimerCollection) {
        m_pTimerCollection->cancelAll();
    }
    // After destroy() the connection is closed already: closing it again would only post
    // more work for the client's threads.
    if (m_client && m_bInited.load()) {
        closeConnection();
        drain(m_pDispatchStrand);
    }
    drain(m_pCallbackStrand);
    drain(m_pPushDataStrand);
    drain(m_pPushQuoteDataStrand);
    if (m_pTimerCollection) {
        drain(m_pTimerCollection->getStrand());
    }
}

void KvTraderApiImplement::setCallback(KvTraderApiCallback* callback) {
    m_pCallback.store(callback);
}

const char* KvTraderApiImplement::getUserName() {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    return m_userNamesHandedOut.insert(m_strUserName).first->c_str();
}

std::string KvTraderApiImplement::currentUserName() const {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    return m_strUserName;
}

const char* KvTraderApiImplement::getVersion() {
    return g_version;
}

void KvTraderApiImplement::enableOrderStat(bool enable) {
    // Statistics cannot be switched off again once on: their maps are built from the
    // pushes seen since, and a gap would make them wrong.
    if (enable) {
        m_bOrderStat.store(true);
    } else {
        QZ_LOG_WARN("enableOrderStat(false) ignored: order statistics stay as they are");
    }
}

void KvTraderApiImplement::setCmdFrzCheckOption(int option) {
    m_nCmdFrzCheckOption = option;
}

void KvTraderApiImplement::userLogout(const char*, const char*, int) {}

void KvTraderApiImplement::reqTagDealDetail(std::vector<long long>, int, int) {}

std::vector<CDealDetail> KvTraderApiImplement::reqTagDealDetailSync(std::vector<long long>,
                                                                    KvError&, int) {
    return std::vector<CDealDetail>();
}

// ------------------------------------------------------------------ start-up

void KvTraderApiImplement::register_all() {
    if (m_bRegistered) {
        return;
    }
    m_bRegistered = true;
    // The generated table lists the modules in start-up order; each does nothing on a
    // second call.
    for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
        qzservice::kRecordModules[i].regist();
    }
}

void KvTraderApiImplement::readSettings(utils::Configuration& c) {
    readSysInfoSettings(c);
    m_settings.reconnectSecond = c.readInt("app", "reconnectSecond", 3);
    m_settings.isUseSSL = c.readInt("app", "isUseSSL", 0) != 0;
    m_settings.timeoutSecond = c.readInt("app", "timeoutSecond", 20);
    m_settings.keepAliveCheckSecond = c.readInt("app", "keepAliveCheckSecond", 3);
    m_settings.requestTimeoutSecond = c.readInt("app", "requestTimeoutSecond", 600);
    m_settings.netPackageDir = c.read("app", "netPackageDir");
    m_bFilterCommand = c.readInt("app", "isFilterCommand", 0) != 0;
    m_bRelay = c.readInt("app", "isRelay", 0) != 0;
    m_bPushCusData = c.readInt("app", "isPushCusData", 0) != 0;
    m_bReturnAccountKey = c.readInt("app", "isReturnAcccountKey", 0) != 0;
    m_bRoute = c.readInt("app", "isRoute", 0) != 0;
    m_bBatchCallback = c.readInt("app", "isBatchCallback", 0) != 0;
    m_bPushRCMsg = c.readInt("app", "isPushRCMsg", 0) != 0;
    m_bUseFlowControl = c.readInt("flowControl", "useFlowControl", 0) != 0;
    m_nMaxOrderNum = c.readInt("flowControl", "maxOrderNum", 100000);
    m_nFlowWindowMicroSec =
        static_cast<long long>(c.readInt("flowControl", "stockDurationMilliSec", 30000)) * 1000;
    m_bCalcUpDownRateBySettlePrice = c.readInt("app", "calcUpDownRateBySettlePrice", 0) != 0;
}

bool KvTraderApiImplement::doInit(const char* configPathText, std::string& error) {
    if (m_bInited.exchange(true)) {
        error = "KvTraderApi is already initialized.";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        m_pAlive = boost::make_shared<std::atomic<bool>>(true);
    }
    const std::string configPath = text(configPathText);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path iniPath = fs::path(configPath) / "traderApi.ini";
    const bool exists = fs::is_regular_file(iniPath, ec);
    if (!exists) {
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            error = "cannot read " + iniPath.string() + ": " + ec.message();
            QZ_LOG_ERROR("KvTraderApiImplement::init fail: {0}", error);
            return false;
        }
        std::error_code ignored;
        std::string absolute = configPath.empty()
                                   ? fs::current_path(ignored).string()
                                   : fs::absolute(fs::path(configPath), ignored).string();
        if (absolute.empty()) {
            absolute = configPath;
        }
        QZ_LOG_INFO("KvTraderApiImplement::init fail, wrong configPath: {0}", absolute);
        // A library must not end its host: the start-up fails and the host decides.
        std::cerr << "\nNo traderApi.ini under \"" << absolute << "\".\n"
                  << "Please check the parameter of init() or initSync()." << std::endl;
        error = "No traderApi.ini under \"" + absolute +
                "\". Please check the parameter of init() or initSync().";
        return false;
    }

    auto configuration = boost::make_shared<utils::Configuration>(iniPath.string(), true);
    configuration->load();

    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("Callback is null.");
        error = "Callback is null.";
        return false;
    }

    {
        boost::unique_lock<boost::shared_mutex> lock(g_globalMutex);
        if (g_bEngineStopped) {
            error =
                "KvTraderApi: the engine of this process was stopped by destroy(); "
                "call joinAll() before the first destroy() to run several objects";
            QZ_LOG_ERROR("KvTraderApiImplement::init fail: {0}", error);
            return false;
        }
        if (!g_bGlobalInited) {
            g_bGlobalInited = true;
            engine()->init(configuration);
            register_all();
            collectHostInfo();
        }
    }

    // Every answer and push is posted to these strands: without one the object cannot
    // work, so the start-up fails here rather than at the first answer.
    m_pCallbackStrand = engine()->getStrand("callback");
    m_pPushDataStrand = engine()->getStrand("pushdata");
    m_pPushQuoteDataStrand = engine()->getStrand("pushquotedata");
    const struct {
        const StrandPtr& strand;
        const char* log;
        const char* pool;
    } strands[] = {
        {m_pCallbackStrand, "[KvTraderApiImplement::init] Failed to create callback strand.",
         "callback"},
        {m_pPushDataStrand, "[KvTraderApiImplement::init] Failed to create pushdata strand.",
         "pushdata"},
        {m_pPushQuoteDataStrand,
         "[KvTraderApiImplement::init] Failed to create pushquotedata strand.", "pushquotedata"},
    };
    for (const auto& s : strands) {
        if (!s.strand) {
            QZ_LOG_ERROR("{0}", s.log);
            error = std::string("thread pool \"") + s.pool +
                    "\" is not configured in section [threadPools] of traderApi.ini";
            return false;
        }
    }
    StrandPtr timerStrand = engine()->getStrand("callback");
    if (!timerStrand) {
        error =
            "thread pool \"callback\" is not configured in section [threadPools] of "
            "traderApi.ini";
        return false;
    }
    m_pTimerCollection = boost::make_shared<NamedTimerCollection>(timerStrand);

    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        m_strTradeDay = utils::getFormatedCurrentDate();
    }

    std::string host;
    unsigned short port = 0;
    utils::getIpPort(m_strAddress, host, port);

    QZ_LOG_INFO("KvTraderApiImplement::init, address: {0}.", m_strAddress);
    QZ_LOG_INFO("Compile: {0} {1}", __DATE__, __TIME__);

    m_strMacAddr = getLocalMac(kExcludedInterfaceKinds, host, false);
    QZ_LOG_INFO("m_strMacAddr: {0},  client: {1}", m_strMacAddr, static_cast<const void*>(this));

    boost::asio::io_service* io = nullptr;
    try {
        io = &engine()->getIO("KvTraderApi");
    } catch (...) {
        error =
            "thread pool \"KvTraderApi\" is not configured in section [threadPools] of "
            "traderApi.ini";
        QZ_LOG_ERROR("KvTraderApiImplement::init fail: {0}", error);
        return false;
    }
    m_client = boost::make_shared<net::RPCClient>(*io, host, port);

    m_pDispatchStrand = m_client->getStrand();
    if (!m_pDispatchStrand) {
        QZ_LOG_ERROR("[KvTraderApiImplement::init] Failed to create dispatch strand.");
        error = "the RPC client has no dispatch strand";
        m_client.reset();
        return false;
    }

    readSettings(*configuration);
    net::RPCClientConfig clientConfig;
    clientConfig.reconnectSecond = m_settings.reconnectSecond;
    clientConfig.isUseSSL = m_settings.isUseSSL;
    if (clientConfig.isUseSSL) {
        clientConfig.sslCaPath = (fs::path(configPath) / "server.crt").string();
    }
    clientConfig.timeoutSecond = m_settings.timeoutSecond;
    clientConfig.keepAliveCheckSecond = m_settings.keepAliveCheckSecond;
    clientConfig.requestTimeoutSecond = m_settings.requestTimeoutSecond;
    clientConfig.packageDir = m_settings.netPackageDir;
    clientConfig.address = host + ":" + std::to_string(port);
    m_client->setConfig(clientConfig);
    // Only [app] governs this connection; say what it is, since the engine's client
    // sections carry TLS and proxy keys that do not apply here.
    QZ_LOG_INFO(
        "KvTraderApiImplement::init, connection to {0}: {1}, no proxy ([app] of "
        "traderApi.ini)",
        clientConfig.address,
        clientConfig.isUseSSL ? "TLS, server checked against " + clientConfig.sslCaPath
                              : std::string("plain TCP, no TLS"));

    // The host hears pushes from here on; destroy cuts these connections again.
    connectPushSlots();

    if (!CsvOrderLog::instance().isOpen() && !CsvOrderLog::instance().openIfClosed(configPath)) {
        QZ_LOG_ERROR("KvTraderApiImplement::init: the CSV order log could not be opened");
    }

    initPortfolioTagManager();
    rpc_ClientTrader_client::init();
    return true;
}

bool KvTraderApiImplement::init(const char* configPath) {
    std::string error;
    if (!doInit(configPath, error)) {
        return false;
    }
    boost::shared_ptr<std::atomic<bool>> alive = m_pAlive;
    auto fulfilled = boost::make_shared<std::atomic<bool>>(true);
    m_client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(),
                            [this, alive, fulfilled](const bson::BSONObj& result,
                                                     const bson::BSONObj& err, const bool&) {
                                if (alive->load()) {
                                    onConnected(result, err, KvErrorPromisePtr(), fulfilled);
                                }
                            });
    return true;
}

KvError KvTraderApiImplement::initSync(const char* configPath) {
    std::string error;
    if (!doInit(configPath, error)) {
        return KvError(-1, error);
    }
    boost::shared_ptr<std::atomic<bool>> alive = m_pAlive;
    auto promise = boost::make_shared<boost::promise<KvError>>();
    auto fulfilled = boost::make_shared<std::atomic<bool>>(false);
    boost::unique_future<KvError> future = promise->get_future();
    m_client->emitSubscribe(
        net::CONNECT_FUNC, bson::BSONObj(),
        [this, alive, promise, fulfilled](const bson::BSONObj& result, const bson::BSONObj& err,
                                          const bool&) {
            if (alive->load()) {
                onConnected(result, err, promise, fulfilled);
            }
        });
    // Every attempt ends within the connection time-out; the bound only keeps a host from
    // hanging on an outcome that can no longer come.
    const int seconds =
        std::max(m_settings.timeoutSecond, 0) + std::max(m_settings.requestTimeoutSecond, 0) + 5;
    if (future.wait_for(boost::chrono::seconds(seconds)) != boost::future_status::ready) {
        if (!fulfilled->exchange(true)) {
            return KvError(-1, "connection to " + m_strAddress + " not made within " +
                                   std::to_string(seconds) + " seconds");
        }
    }
    return future.get();
}

void KvTraderApiImplement::onConnected(bson::BSONObj result, bson::BSONObj error,
                                       const KvErrorPromisePtr& promise,
                                       const boost::shared_ptr<std::atomic<bool>>& fulfilled) {
    (void)result;
    const bool failed = error.objsize() > 5;
    std::string message;
    if (failed) {
        // The server forgets a lost connection's subscriptions: a host that subscribes
        // again after the reconnection must not be told they are still in place.
        clearSubScribCode();
        QZ_LOG_INFO("connect false. errorMsg: {0}", error.toString());
        if (!safeParseBsonStdString(message, error, "error") || message.empty()) {
            message = error.toString();
        }
    } else {
        QZ_LOG_INFO("connect success");
    }
    // A promise is fulfilled by the first outcome only; later ones (reconnections) reach
    // the host through onConnected like those of init().
    if (promise && !fulfilled->exchange(true)) {
        promise->set_value(failed ? KvError(-1, message) : KvError(0, ""));
        return;
    }
    if (m_pCallback.load() == nullptr) {
        QZ_LOG_FATAL("callback is null");
        return;
    }
    postTo(m_pCallbackStrand, [this, failed, message]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            callback->onConnected(!failed, message.c_str());
        }
    });
}

// ------------------------------------------------------------------ joins and shutdown

void KvTraderApiImplement::join() {
    QZ_LOG_INFO("KvTraderApiImplement::join");
    engine()->join();
}

// The host's thread must not meet an exception from a void call it cannot check (a missing
// "kvjoin" pool is a settings fault): the fault is logged at ERROR and nothing is started.
void KvTraderApiImplement::join_async() {
    try {
        engine()->getIO("kvjoin").post([] { engine()->join(); });
    } catch (...) {
        QZ_LOG_ERROR("join_async: thread pool \"kvjoin\" is not configured in traderApi.ini");
    }
}

void KvTraderApiImplement::joinAll_async() {
    try {
        engine()->getIO("kvjoin").post([] { KvTraderApi::joinAll(); });
    } catch (...) {
        QZ_LOG_ERROR("joinAll_async: thread pool \"kvjoin\" is not configured in traderApi.ini");
    }
}

void KvTraderApiImplement::drain(const StrandPtr& strand) {
    if (!strand || strand->running_in_this_thread()) {
        return;  // destroy() called from a task of this strand: it cannot wait for itself
    }
    {
        // A stopped engine runs no task any more: nothing to wait for.
        boost::shared_lock<boost::shared_mutex> lock(g_globalMutex);
        if (g_bEngineStopped) {
            return;
        }
    }
    auto done = boost::make_shared<boost::promise<void>>();
    boost::unique_future<void> future = done->get_future();
    strand->post([done] { done->set_value(); });
    future.wait_for(boost::chrono::seconds(
        std::chrono::duration_cast<std::chrono::seconds>(kDrainLimit).count()));
}

bool KvTraderApiImplement::engineStopped() {
    boost::shared_lock<boost::shared_mutex> lock(g_globalMutex);
    return g_bEngineStopped;
}

void KvTraderApiImplement::closeConnection() {
    // Every pending step of a connection (read, write, timer, close) holds it: once the
    // client has let go of it, its end is the end of all network work of this object.
    std::vector<boost::weak_ptr<net::NetConnection>> watched;
    if (boost::shared_ptr<net::RPCConnection> current = m_client->getConnection()) {
        watched.push_back(current);
    }
    for (const auto& connection : m_client->getAllConnections()) {
        watched.push_back(connection);
    }
    rpc_ClientTrader_client::destroy();
    if (engineStopped()) {
        return;  // no thread left to run those steps: nothing to wait for
    }
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    for (const auto& connection : watched) {
        while (!connection.expired() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!connection.expired()) {
            QZ_LOG_WARN("KvTraderApiImplement::destroy: the connection to {0} did not end in time",
                        m_strAddress);
            return;
        }
    }
    // The client's own closing work (posted by its stop) holds it too: once this object's
    // reference is the only one left, none of that work is pending any more.
    while (m_client.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void KvTraderApiImplement::destroy() {
    if (m_dDestroyGraceSeconds > 0) {
        utils::sleep(m_dDestroyGraceSeconds);
    }
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        if (m_pAlive) {
            m_pAlive->store(false);
        }
    }
    for (auto& c : m_listConnections) {
        c.disconnect();
    }
    m_listConnections.clear();
    if (m_pTimerCollection) {
        m_pTimerCollection->cancelAll();
    }
    m_bInited.store(false);
    m_bRegistered = false;
    if (m_client) {
        closeConnection();
    }
    // What the strands already hold has been cut off by the flag above; waiting for them
    // here makes sure no callback of this object is still running when destroy returns
    // (the dispatch strand last of all received what the closing connection answered).
    drain(m_pDispatchStrand);
    drain(m_pCallbackStrand);
    drain(m_pPushDataStrand);
    drain(m_pPushQuoteDataStrand);
    if (m_pTimerCollection) {
        drain(m_pTimerCollection->getStrand());
    }
    QZ_LOG_INFO("KvTraderApiImplement::destroy, address: {0}.", m_strAddress);

    bool stop = false;
    bool single = false;
    {
        boost::unique_lock<boost::shared_mutex> lock(g_globalMutex);
        single = !g_bMultiInstanceMode;
        stop = single && g_bGlobalInited && claimEngineStop();
    }
    if (stop) {
        engine()->destroy();
    }
    if (single) {
        CsvOrderLog::instance().close();
    }
}

// ------------------------------------------------------------------ posting

void KvTraderApiImplement::postTo(const StrandPtr& strand, const boost::function<void()>& task) {
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    if (!strand || !alive || !alive->load()) {
        return;
    }
    strand->post([alive, task] {
        if (alive->load()) {
            task();
        }
    });
}

void KvTraderApiImplement::postToCallbackStrand(const boost::function<void()>& task) {
    // Never started: the refusal is answered on the caller's thread. Once started the strand
    // stays, so after destroy an answer still in flight meets the alive flag and is dropped
    // instead of reaching a host that may be gone.
    if (!m_pCallbackStrand) {
        task();
        return;
    }
    postTo(m_pCallbackStrand, task);
}

KvError KvTraderApiImplement::pendingError(const char* operation) {
    return KvError(PENDING_ERROR_ID, std::string("not available in this version: ") + operation);
}

void KvTraderApiImplement::logPending(const char* operation) {
    QZ_LOG_ERROR("{0}: not available in this version", operation);
}

void KvTraderApiImplement::postPending(
    const char* operation,
    const boost::function<void(KvTraderApiCallback*, const KvError&)>& call) {
    const KvError error = pendingError(operation);
    if (!m_pCallbackStrand || !m_bInited.load()) {
        // Before init there is no strand to answer on: answer on the caller's thread.
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            call(callback, error);
        }
        return;
    }
    postTo(m_pCallbackStrand, [this, call, error]() {
        KvTraderApiCallback* callback = m_pCallback.load();
        if (callback != nullptr) {
            call(callback, error);
        }
    });
}

// ------------------------------------------------------------------ envelope

net::RPCParamBuilderPtr KvTraderApiImplement::createParamBuilder() {
    const std::string user = currentUserName();
    return boost::make_shared<APIParamBuilder>(user);
}

bson::BSONObj KvTraderApiImplement::genParam(const std::string& operationName,
                                             const bson::BSONObj& param) {
    const std::string user = currentUserName();
    bson::BSONObjBuilder b(512);
    b.append("function", operationName);
    b.append("param", param);
    b.append("user", user);
    b.append("client_id", static_cast<int>(API_CLIENT_ID));
    b.append("mac", m_strMacAddr);
    return b.obj();
}

bson::BSONObj KvTraderApiImplement::_request(std::string operationName, bson::BSONObj param,
                                             r_uint8 compress) {
    if (!m_client) {
        throw utils::QZError::makeErrorBson(200000);
    }
    return m_client->request(qzservice::QZSERVICE_CMD_FUTURE_TRADE, genParam(operationName, param),
                             compress, 0);
}

r_int64 KvTraderApiImplement::_emitRequest(std::string operationName, bson::BSONObj param,
                                           const CallbackFunc& handler, r_uint8 compress) {
    if (!m_client) {
        return -1;
    }
    return m_client->emitRequest(qzservice::QZSERVICE_CMD_FUTURE_TRADE,
                                 genParam(operationName, param), handler, compress, 0);
}

bson::BSONObj KvTraderApiImplement::_subscribe(std::string operationName, bson::BSONObj param,
                                               const CallbackFunc& handler, r_int64& requestId) {
    if (!m_client) {
        throw utils::QZError::makeErrorBson(200000);
    }
    long long id = 0;
    bson::BSONObj answer = m_client->subscribe(qzservice::QZSERVICE_CMD_FUTURE_TRADE,
                                               genParam(operationName, param), handler, id);
    requestId = id;
    return answer;
}

r_int64 KvTraderApiImplement::_emitSubscribe(std::string operationName, bson::BSONObj param,
                                             const CallbackFunc& handler) {
    if (!m_client) {
        return -1;
    }
    return m_client->emitSubscribe(qzservice::QZSERVICE_CMD_FUTURE_TRADE,
                                   genParam(operationName, param), handler);
}

// ------------------------------------------------------------------ error mapping

void KvTraderApiImplement::parseErrorBson(const bson::BSONObj& reply, KvError& error) {
    int id = 0;
    std::string msg;
    readErrorFields(reply, id, msg);
    if (id != 0 || !msg.empty()) {
        error = KvError(id, msg);
        return;
    }
    const bson::BSONElement e = reply.getField("error");
    if (e.type() == mongo::Object || e.type() == mongo::Array) {
        readErrorFields(e.embeddedObject(), id, msg);
        if (id != 0 || !msg.empty()) {
            error = KvError(id, msg);
            return;
        }
    }
    if (e.type() == mongo::String && !e.String().empty()) {
        error = KvError(300000, e.String());
        return;
    }
    error = KvError(300000, reply.jsonString());
}

KvError KvTraderApiImplement::makeKvErrorMsg(int id, const std::string& msg) {
    return KvError(id, msg);
}

utils::QZError KvTraderApiImplement::makeQzErrorMsg(int id, const std::string& msg) {
    return utils::QZError(id, msg);
}

KvError KvTraderApiImplement::toKvError(const utils::QZError& error) {
    return KvError(error.errorID(), error.errorMsg());
}

}  // namespace kvi

extern "C" int createRawCommand(kvi::KvTraderApi* api, const char* bsonData, const char* remark,
                                int requestId) {
    (void)bsonData;
    kvi::KvTraderApiImplement* impl = dynamic_cast<kvi::KvTraderApiImplement*>(api);
    if (impl == nullptr) {
        return 0;
    }
    const std::string remarkText = remark != nullptr ? remark : "";
    impl->postPending(
        "createRawCommand",
        [requestId, remarkText](kvi::KvTraderApiCallback* callback, const kvi::KvError& error) {
            callback->onOrder(requestId, -1, remarkText.c_str(), error);
        });
    return 1;
}
