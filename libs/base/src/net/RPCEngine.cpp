#include "libs/base/src/net/RPCEngine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fmt/format.h>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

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

    if (config.isTopology || config.isReqStatis) {
        armReportTimer();
    }
    m_bInited.store(true, std::memory_order_release);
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
}

}  // namespace net
