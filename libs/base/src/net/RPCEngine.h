// The RPC engine: the process-wide owner of every thread of the library and of the I/O
// services they run (network threads, process threads, dispatch threads, the named
// thread pools of section "threadPools" and the report timer). It hands out I/O
// services and strands to the rest of the library.
//
// One engine per process, reached through utils::CSingletonT<net::RPCEngine>::instance();
// building it starts no thread, `init` (once per process) starts them.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/io_service_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "libs/base/src/net/PerformWatch.h"
#include "libs/base/src/net/RPCConfig.h"
#include "libs/base/src/net/TrafficWatch.h"
#include "utils/Config.h"
#include "utils/Singleton.h"
#include "utils/ThreadPool.h"

namespace net {

class RPCServer;
class RPCClient;
class CLogCenterClient;
class CKvLogCenterClient;

class RPCEngine : public utils::CSingletonT<RPCEngine>,
                  public boost::enable_shared_from_this<RPCEngine> {
  public:
    typedef boost::asio::io_service::strand Strand;
    typedef boost::shared_ptr<boost::asio::io_service> IoServicePtr;
    typedef boost::shared_ptr<boost::asio::io_service::work> WorkPtr;

    RPCEngine();
    // Stops the engine's I/O services and waits for its threads (except the calling one
    // when that is an engine thread), so an engine released at the end is torn down safely.
    virtual ~RPCEngine();
    RPCEngine(const RPCEngine&) = delete;
    RPCEngine& operator=(const RPCEngine&) = delete;

    // The engine settings of the configuration. A null configuration gives the defaults.
    static RPCConfig parse(boost::shared_ptr<utils::Configuration> configuration);

    // Start-up, once per process: settings, logging, compression switches, threads,
    // open-file limit and report timer. Later calls (and a null configuration) return at once.
    void init(boost::shared_ptr<utils::Configuration> configuration);

    // The named pool (any case), made and started on first use; empty when section
    // "threadPools" does not name it.
    boost::shared_ptr<utils::ThreadPool> getThreadPool(const std::string& name);
    // The pool's I/O service; throws the C string "not found" for an unconfigured pool.
    boost::asio::io_service& getIO(const std::string& name);
    // A new strand on the pool's I/O service; empty for an unconfigured pool.
    boost::shared_ptr<Strand> getStrand(const std::string& name);
    // A new strand on the dispatch I/O service.
    boost::shared_ptr<Strand> getDispatchStrand();

    // The next network (process) I/O service in turn. With no such thread configured the
    // dispatch I/O service is handed out instead, so the work still runs somewhere.
    boost::asio::io_service& getNextNetService();
    boost::asio::io_service& getNextProcessService();

    // Waits for every engine thread; returns once `destroy` has let them end.
    void join();
    // Cancels the report timer, interrupts the threads and stops every engine I/O service.
    void destroy();

    // The report timer's completion: re-arms for the report period unless cancelled.
    void testWrite2Logcenter(const boost::system::error_code& ec);
    // The report period: `reportSeconds`, or 20 when that is 0 or negative.
    int reportPeriodSeconds() const;

    // True once this engine has run its start-up.
    bool isInited() const { return m_bInited.load(std::memory_order_acquire); }

    boost::asio::io_service dispatchService;

  private:
    WorkPtr m_dispatchWork;

  public:
    boost::thread_group threadGroup;
    RPCConfig config;
    boost::shared_ptr<utils::Configuration> configuration;

  private:
    std::recursive_mutex m_serverMutex;

  public:
    std::set<boost::shared_ptr<RPCServer>> rpcServers;
    boost::shared_ptr<CTrafficWatch> trafficWatch;

  private:
    boost::shared_mutex m_poolMutex;
    std::map<std::string, boost::shared_ptr<utils::ThreadPool>> m_pools;

  public:
    boost::shared_ptr<CKvLogCenterClient> kvLogCenterClient;
    boost::shared_ptr<CLogCenterClient> logCenterClient;
    std::string serverName;
    std::map<std::string, std::list<boost::shared_ptr<RPCClient>>> topologyClients;
    boost::shared_ptr<boost::asio::deadline_timer> reportTimer;

  private:
    std::mutex m_topologyMutex;

  public:
    boost::shared_ptr<CPerformWatch> performWatch;

    // Guards the two rotation indexes.
    std::mutex indexMutex;
    std::vector<IoServicePtr> netServices;
    std::vector<WorkPtr> netWorks;
    unsigned int netIndex = 0;
    std::vector<IoServicePtr> processServices;
    std::vector<WorkPtr> processWorks;
    unsigned int processIndex = 0;

  private:
    void startThreads(int count, const char* name, std::vector<IoServicePtr>* services,
                      std::vector<WorkPtr>* works);
    void armReportTimer();
    boost::asio::io_service& nextService(std::vector<IoServicePtr>& services, unsigned int& index);

    std::atomic<bool> m_bInited{false};
};

}  // namespace net
