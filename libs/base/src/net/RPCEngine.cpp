#include "libs/base/src/net/RPCEngine.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "libs/base/src/net/KvLogCenterClient.h"
#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/RPCClient.h"
#include "libs/base/src/net/RPCConnection.h"
#include "libs/base/src/net/RPCServer.h"
#include "utils/QZError.h"
#include "utils/RLimit.h"
#include "utils/Threading.h"
#include "utils/qzLog.h"
#include "utils/stream.h"
#include "utils/strings.h"

namespace net {

namespace {

const char* const APP = "app";

// Start-up runs once per process, whichever engine object is asked.
std::atomic<bool> g_engineInitStarted{false};

// A whole decimal number with an optional sign and nothing else.
bool readDecimal(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

RPCEngine::RPCEngine()
    : dispatchService(),
      m_dispatchWork(boost::make_shared<boost::asio::io_service::work>(dispatchService)),
      trafficWatch(boost::make_shared<CTrafficWatch>(dispatchService, log4cxx::LoggerPtr(), 0)),
      performWatch(boost::make_shared<CPerformWatch>(dispatchService, log4cxx::LoggerPtr(), 60)) {}

RPCEngine::~RPCEngine() {
    destroy();
    if (!threadGroup.is_this_thread_in()) {
        threadGroup.join_all();
    }
}

RPCConfig RPCEngine::parse(boost::shared_ptr<utils::Configuration> configuration) {
    if (!configuration) {
        return RPCConfig();
    }
    return parseRPCConfig(*configuration, hardwareThreads());
}

void RPCEngine::init(boost::shared_ptr<utils::Configuration> conf) {
    if (!conf || g_engineInitStarted.exchange(true)) {
        return;
    }
    configuration = conf;
    config = parse(conf);

    utils::CLogCenter* logCenter = utils::logCenter();
    if (!config.logPath.empty()) {
        logCenter->init(config.logPath, config.logWatch);
    }
    log4cxx::LoggerPtr stdLogger = log4cxx::Logger::getLogger("QZStdFile");
    g_QZStdLogger = stdLogger ? stdLogger : log4cxx::Logger::getRootLogger();
    trafficWatch->setLogger(g_QZStdLogger);
    if (config.isReqStatis) {
        const double ratio = conf->readDouble(APP, "extremumRatioForAVG", 0.0);
        trafficWatch->setReqStatisConfig(config.reportSeconds, config.isReqStatis, ratio);
        trafficWatch->setWatchService(conf->readVector(APP, "watchedRequest", ","));
    }
    if (conf->readInt(APP, "appendDate", 0) != 0) {
        logCenter->appendDate();
    }
    for (const std::string& item : conf->readVector(APP, "debugId", ",")) {
        int id = 0;
        // An item that is not a number enables nothing.
        if (readDecimal(item, id)) {
            logCenter->setFileDbgID(id);
        }
    }

    startThreads(config.netThreadNum, "netThread", &netServices, &netWorks);
    startThreads(config.netProcessThreadNum, "netProcessThread", &processServices, &processWorks);
    startThreads(config.dispatcherThreadNum, "dispatchThread", nullptr, nullptr);

    if (!config.servers.empty()) {
        utils::setMaxOpenFile(65535);
    }
    const int asyncLog = conf->readInt(APP, "async_log", 0);
    QZ_LOG_INFO("async_log {0}", asyncLog > 0 ? "true" : "false");
    QZ_LOG_INFO("compress reuse {0}", config.isCompressReuse ? "true" : "false");
    utils::ICompress::m_bCompressResue = config.isCompressReuse;
    logCenter->setAsyncLog(asyncLog > 0);
    logCenter->start();

    if (config.isReportLogCenter) {
        // createClient logs when no client section matches; the engine then runs without.
        if (boost::shared_ptr<RPCClient> client = createClient("kvlogcenter")) {
            auto logClient = boost::make_shared<CLogCenterClient>(client);
            boost::atomic_store(&logCenterClient, logClient);
            logClient->start();
        }
    }

    if (config.isTopology || config.isReqStatis) {
        armReportTimer();
    }
    m_bInited.store(true, std::memory_order_release);
}

void RPCEngine::init(std::string path) {
    auto conf = boost::make_shared<utils::Configuration>(path, true);
    conf->load();
    configuration = conf;
    init(conf);
}

void RPCEngine::startThreads(int count, const char* name, std::vector<IoServicePtr>* services,
                             std::vector<WorkPtr>* works) {
    for (int i = 0; i < count; ++i) {
        boost::asio::io_service* service = &dispatchService;
        if (services) {
            IoServicePtr own = boost::make_shared<boost::asio::io_service>();
            works->push_back(boost::make_shared<boost::asio::io_service::work>(*own));
            services->push_back(own);
            service = own.get();
        }
        boost::thread* thread = threadGroup.create_thread([service] { service->run(); });
        const std::string threadName = fmt::format("{0}{1}", name, i);
        utils::setThreadName(thread->get_id(), threadName.c_str());
    }
}

int RPCEngine::reportPeriodSeconds() const {
    // A period of 0 or less would make the timer fire without pause.
    return config.reportSeconds > 0 ? config.reportSeconds : DEFAULT_REPORT_SECONDS;
}

void RPCEngine::armReportTimer() {
    if (!reportTimer) {
        reportTimer = boost::make_shared<boost::asio::deadline_timer>(dispatchService);
    }
    boost::system::error_code ignored;
    reportTimer->expires_from_now(boost::posix_time::seconds(reportPeriodSeconds()), ignored);
    reportTimer->async_wait(
        [this](const boost::system::error_code& ec) { testWrite2Logcenter(ec); });
}

void RPCEngine::testWrite2Logcenter(const boost::system::error_code& ec) {
    if (ec) {
        return;
    }
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (client && client->isConnected() && !config.appName.empty()) {
        if (config.isTopology) {
            writeTopo2Logcenter();
        }
        if (config.isReqStatis) {
            writeReqStatis2Logcenter();
        }
    }
    armReportTimer();
}

boost::shared_ptr<utils::ThreadPool> RPCEngine::getThreadPool(const std::string& name) {
    const std::string key = utils::toLower(name);
    {
        boost::shared_lock<boost::shared_mutex> lock(m_poolMutex);
        auto it = m_pools.find(key);
        if (it != m_pools.end()) {
            return it->second;
        }
    }
    boost::unique_lock<boost::shared_mutex> lock(m_poolMutex);
    auto it = m_pools.find(key);
    if (it != m_pools.end()) {
        return it->second;
    }
    auto configured = config.threadPools.find(key);
    if (configured == config.threadPools.end()) {
        return boost::shared_ptr<utils::ThreadPool>();
    }
    auto pool = boost::make_shared<utils::ThreadPool>(configured->second);
    pool->setPoolName(key);
    m_pools[key] = pool;
    pool->init();
    return pool;
}

boost::asio::io_service& RPCEngine::getIO(const std::string& name) {
    boost::shared_ptr<utils::ThreadPool> pool = getThreadPool(name);
    if (!pool) {
        throw "not found";
    }
    return pool->m_ioService;
}

boost::shared_ptr<RPCEngine::Strand> RPCEngine::getStrand(const std::string& name) {
    try {
        return boost::make_shared<Strand>(getIO(name));
    } catch (...) {
        return boost::shared_ptr<Strand>();
    }
}

boost::shared_ptr<RPCEngine::Strand> RPCEngine::getDispatchStrand() {
    return boost::make_shared<Strand>(dispatchService);
}

boost::asio::io_service& RPCEngine::nextService(std::vector<IoServicePtr>& services,
                                                unsigned int& index) {
    std::lock_guard<std::mutex> lock(indexMutex);
    if (services.empty()) {
        return dispatchService;
    }
    if (index >= services.size()) {
        index = 0;
    }
    boost::asio::io_service& service = *services[index];
    ++index;
    if (index >= services.size()) {
        index = 0;
    }
    return service;
}

boost::asio::io_service& RPCEngine::getNextNetService() {
    return nextService(netServices, netIndex);
}

boost::asio::io_service& RPCEngine::getNextProcessService() {
    return nextService(processServices, processIndex);
}

void RPCEngine::join() {
    threadGroup.join_all();
}

void RPCEngine::destroy() {
    if (reportTimer) {
        boost::system::error_code ignored;
        reportTimer->cancel(ignored);
    }
    threadGroup.interrupt_all();
    dispatchService.stop();
    for (const IoServicePtr& service : netServices) {
        service->stop();
    }
    for (const IoServicePtr& service : processServices) {
        service->stop();
    }
    // The named pools run the API objects' connections and callbacks: they stop with the
    // engine, and every thread is waited for, so that nothing of the engine still runs
    // (and logs) once this returns, while the process tears down its static objects.
    std::vector<boost::shared_ptr<utils::ThreadPool>> pools;
    {
        boost::shared_lock<boost::shared_mutex> lock(m_poolMutex);
        for (const auto& entry : m_pools) {
            pools.push_back(entry.second);
        }
    }
    for (const auto& pool : pools) {
        pool->m_ioService.stop();
    }
    // A thread of the engine that stops it cannot wait for itself; the others are joined.
    for (const auto& pool : pools) {
        pool->stop();
    }
    if (!threadGroup.is_this_thread_in()) {
        threadGroup.join_all();
    }
}

// ------------------------------------------------------------------ endpoints

boost::shared_ptr<RPCClient> RPCEngine::createClient(std::string name) {
    return createClient(name, name);
}

boost::shared_ptr<RPCClient> RPCEngine::createClient(std::string name, std::string topoName) {
    boost::shared_ptr<RPCClient> client;
    if (name.find(':') != std::string::npos) {
        RPCClientConfig record;
        record.address = name;
        record.reconnectSecond = 1;
        client = createClientByConfig(name, record);
    } else {
        for (const auto& entry : config.clients) {
            std::string error;
            if (matchTagTemplate(entry.second.tagTemplate, name, &error)) {
                client = createClientByConfig(name, entry.second);
                break;
            }
            if (!error.empty()) {
                // One faulty section must not keep the later ones from matching.
                QZ_LOG_WARN("[net] tagTemplate of {0} is no regular expression: {1}", entry.first,
                            error);
            }
        }
    }
    if (!client) {
        QZ_LOG_ERROR("[net] create client {0} error", name);
        return client;
    }
    registTopologyClient(topoName, client);
    return client;
}

boost::shared_ptr<RPCClient> RPCEngine::createClientByConfig(std::string name,
                                                             const RPCClientConfig& record) {
    if (netServices.empty()) {
        QZ_LOG_ERROR("[net] no network thread for client {0}", name);
        return boost::shared_ptr<RPCClient>();
    }
    std::string host;
    unsigned short port = 0;
    utils::getIpPort(record.address, host, port);
    boost::asio::io_service& service = getNextNetService();
    auto client = boost::make_shared<RPCClient>(service, host, port);
    client->setConfig(record);
    client->serviceName = name;
    return client;
}

boost::shared_ptr<RPCServer> RPCEngine::createRPCServer(std::string name) {
    RPCServerConfig record;
    {
        std::lock_guard<std::recursive_mutex> lock(m_serverMutex);
        serverName = name;
        record = utils::getMapValueRef(config.servers, name);
    }
    std::string host;
    unsigned short configuredPort = 0;
    utils::getIpPort(record.address, host, configuredPort);

    boost::asio::io_service* service = nullptr;
    if (boost::shared_ptr<utils::ThreadPool> pool = getThreadPool(record.tag)) {
        service = &pool->m_ioService;
    } else if (!netServices.empty()) {
        service = &getNextNetService();
    } else {
        QZ_LOG_ERROR("[net] no network thread for server {0}", name);
        return boost::shared_ptr<RPCServer>();
    }

    // Port 0 asks the system for a port: bind now, so the port advertised is the real one.
    const bool bindNow = record.isAutoBind || configuredPort == 0;
    unsigned short port = configuredPort;
    boost::shared_ptr<RPCServer> server;
    try {
        server = boost::make_shared<RPCServer>(*service, host, port, bindNow,
                                               RPCServer::FuncTableByName());
    } catch (const std::exception& e) {
        QZ_LOG_ERROR("[net] create server {0} on {1} error: {2}", name, record.address, e.what());
        return boost::shared_ptr<RPCServer>();
    } catch (const char* e) {
        QZ_LOG_ERROR("[net] create server {0} on {1} error: {2}", name, record.address, e);
        return boost::shared_ptr<RPCServer>();
    }
    if (port != configuredPort) {
        record.address = host + ":" + std::to_string(port);
        std::lock_guard<std::recursive_mutex> lock(m_serverMutex);
        // Only a configured record learns the new port; the shared default stays as it is.
        auto it = config.servers.find(name);
        if (it != config.servers.end()) {
            it->second.address = record.address;
        }
    }

    registerServer_async(name, record.address, SuccessHandler());

    server->config = record;
    server->serviceName = name;
    server->engine = this;
    {
        std::lock_guard<std::recursive_mutex> lock(m_serverMutex);
        rpcServers.insert(server);
    }

    if (record.isRequestReportLogService) {
        if (boost::shared_ptr<RPCClient> client = createClient("kvlogcenterservice")) {
            auto kvClient = boost::make_shared<CKvLogCenterClient>(client);
            boost::atomic_store(&kvLogCenterClient, kvClient);
            kvClient->start();
        }
    }
    return server;
}

std::string RPCEngine::getListenAddress() {
    const boost::shared_ptr<utils::Configuration> conf = configuration;
    if (!conf) {
        return std::string();
    }
    const std::string host = conf->read(APP, "hostip");
    std::string address = conf->read("server", "address");
    if (address.empty()) {
        for (const std::string& section : conf->getSections()) {
            if (section.find("server") != std::string::npos) {
                address = conf->read(section, "address");
                break;
            }
        }
    }
    const size_t colon = address.find(':');
    return colon == std::string::npos ? host : host + address.substr(colon);
}

void RPCEngine::registTopologyClient(std::string name, const boost::shared_ptr<RPCClient>& client) {
    std::lock_guard<std::mutex> lock(m_topologyMutex);
    if (!config.isTopology || !client) {
        return;
    }
    topologyClients[name].push_back(client);
}

void RPCEngine::registTopologyAgentClient(const boost::shared_ptr<RPCClient>& client) {
    if (config.appName.empty()) {
        return;
    }
    registTopologyClient(agentTopologyName(config.appName), client);
}

// ------------------------------------------------------------------ name service

void RPCEngine::requestServer_async(std::string tag, const AddressHandler& handler) {
    if (hasClient()) {
        rpc_NameService_client::requestServer_async(tag, handler);
        return;
    }
    QZ_LOG_ERROR("[net] no name service to ask for the address of {0}", tag);
    if (!handler) {
        return;
    }
    const bson::BSONObj error = utils::QZError::makeErrorBson(200000);
    dispatchService.post([handler, error] {
        try {
            handler(std::string(), error);
        } catch (...) {
        }
    });
}

// ------------------------------------------------------------------ reporting

void RPCEngine::report() {
    QZ_LOG_INFO("");
    QZ_LOG_INFO("************************************");
    QZ_LOG_INFO("********** {0} started **********", config.appName);
    QZ_LOG_INFO("************************************");
    QZ_LOG_INFO("");
}

namespace {

// The log service's text of a level: its number in decimal.
std::string levelText(utils::ELogLevel level) {
    return std::to_string(static_cast<int>(level));
}

}  // namespace

void RPCEngine::writeLog(const char* typeID, utils::ELogLevel level, const char* format, ...) {
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (!client || !client->isConnected() || !format) {
        return;
    }
    char buffer[4096] = {0};
    va_list args;
    va_start(args, format);
    // A longer text keeps its first 4095 bytes rather than being lost.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';
    client->writeLog(typeID ? typeID : "", levelText(level), config.appName, buffer);
}

void RPCEngine::writeLogFormat(const char* typeID, utils::ELogLevel level,
                               const boost::format& message) {
    writeLogFormat(typeID, level, config.appName.c_str(), message);
}

void RPCEngine::writeLogFormat(const char* typeID, utils::ELogLevel level, const char* serviceTag,
                               const boost::format& message) {
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (!client || !client->isConnected()) {
        return;
    }
    std::string text;
    try {
        text = message.str();
    } catch (const std::exception& e) {
        // A format missing arguments is the caller's fault; the record is dropped.
        QZ_LOG_WARN("[net] log record of type {0} not formatted: {1}", typeID ? typeID : "",
                    e.what());
        return;
    }
    client->writeLog(typeID ? typeID : "", levelText(level), serviceTag ? serviceTag : "", text);
}

void RPCEngine::writeRCViolationMsg(const char* typeID, utils::ELogLevel level,
                                    const boost::shared_ptr<CRCViolationInfo>& info) {
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (!client || !client->isConnected()) {
        return;
    }
    client->writeRCViolationLog(typeID ? typeID : "", levelText(level), config.appName, info);
}

void RPCEngine::writeTopo2Logcenter() {
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (!client) {
        return;
    }
    const int now = static_cast<int>(std::time(nullptr));
    std::vector<boost::shared_ptr<CTopoInfo>> infos;
    {
        std::lock_guard<std::mutex> lock(m_topologyMutex);
        for (const auto& entry : topologyClients) {
            auto info = boost::make_shared<CTopoInfo>();
            info->m_strServer = entry.first;
            info->m_strclient = config.appName;
            info->m_dDelay = 0;
            info->m_nTime = now;
            int connected = 0;
            for (const boost::shared_ptr<RPCClient>& rpcClient : entry.second) {
                if (!rpcClient) {
                    continue;
                }
                info->m_strServerAddr = rpcClient->remoteAddress();
                boost::shared_ptr<NetConnection> connection = rpcClient->getConnection();
                if (connection && connection->isConnected()) {
                    info->m_dDelay += connection->getDelay();
                    ++connected;
                }
            }
            if (connected > 0) {
                info->m_dDelay /= connected;
            } else {
                info->m_strStatus = "断开";
            }
            infos.push_back(info);
        }
    }
    for (const auto& info : infos) {
        client->writeTopoInfo_async(info,
                                    boost::bind(&RPCEngine::onWriteTopo, this,
                                                boost::placeholders::_1, boost::placeholders::_2),
                                    0);
    }
}

void RPCEngine::writeReqStatis2Logcenter() {
    const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient);
    if (!client) {
        return;
    }
    const std::vector<boost::shared_ptr<CReqStatis>> reports = trafficWatch->genReports();
    client->writeReqStatis_async(config.appName, reports,
                                 boost::bind(&RPCEngine::onWriteReqStatis, this,
                                             boost::placeholders::_1, boost::placeholders::_2),
                                 0);
}

void RPCEngine::onWriteTopo(bool success, bson::BSONObj error) {
    if (!success || !isEmptyDocument(error)) {
        QZ_LOG_WARN("[net] write topo info error {0}", error.toString());
    }
}

void RPCEngine::onWriteReqStatis(bool success, bson::BSONObj error) {
    if (!success || !isEmptyDocument(error)) {
        QZ_LOG_WARN("[net] write req statis error {0}", error.toString());
    }
}

void RPCEngine::writeLogToKvLogCenter(const std::string& name, const bson::BSONObj& body,
                                      long long seq,
                                      const boost::shared_ptr<NetConnection>& connection) {
    const boost::shared_ptr<CKvLogCenterClient> client = boost::atomic_load(&kvLogCenterClient);
    if (!client || !connection) {
        return;
    }
    const std::string peer = connection->peerIp() + ":" + std::to_string(connection->peerPort());
    client->writeLog(name, seq, peer, body);
}

void RPCEngine::sendRespToKvLogCenterService(const std::string& name, long long seq,
                                             const std::string& host, unsigned int port,
                                             unsigned long long size, const bson::BSONObj& body) {
    const boost::shared_ptr<CKvLogCenterClient> client = boost::atomic_load(&kvLogCenterClient);
    if (!client) {
        return;
    }
    // A size beyond the int range is reported as the largest int, never as a negative one.
    const int narrowed =
        size > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    client->writeRespLog(name, seq, host + ":" + std::to_string(port), narrowed, body);
}

void RPCEngine::getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& out, const int& maximum) {
    if (const boost::shared_ptr<CLogCenterClient> client = boost::atomic_load(&logCenterClient)) {
        client->getLogInfos(out, maximum);
    }
}

}  // namespace net
