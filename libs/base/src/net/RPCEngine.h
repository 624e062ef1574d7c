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
#include <boost/format.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "libs/base/src/net/LogCenterClient.h"
#include "libs/base/src/net/PerformWatch.h"
#include "libs/base/src/net/RPCConfig.h"
#include "libs/base/src/net/TrafficWatch.h"
#include "libs/base/src/net/rpc_Name.h"
#include "utils/Config.h"
#include "utils/Singleton.h"
#include "utils/ThreadPool.h"
#include "utils/qzLog.h"

namespace net {

class RPCServer;
class RPCClient;
class CKvLogCenterClient;
class NetConnection;

// The engine is also the process's name-service client (see rpc_Name.h).
class RPCEngine : public utils::CSingletonT<RPCEngine>,
                  public rpc_NameService_client,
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
    // Loads the INI file at `path` (case-insensitive names; quotation marks around the path
    // removed; a missing file gives an empty configuration), stores it as the engine's
    // configuration (also when the engine runs already) and calls init with it.
    void init(std::string path);

    // ------------------------------------------------------------ endpoints
    // createClient(name, name).
    boost::shared_ptr<RPCClient> createClient(std::string name);
    // A name with a colon is an address: a client over a default record with that address
    // and reconnectSecond 1. Any other name is matched as a whole against the tagTemplate
    // of each client section, in section-name order; the first match gives the client.
    // The client is filed for topology reports under `topoName`, and is not started.
    // Empty (and an ERROR line "[net] create client {0} error") when nothing matches or
    // no network thread runs.
    boost::shared_ptr<RPCClient> createClient(std::string name, std::string topoName);
    // A client on the next network I/O service over `config`, asking the name service for
    // `name` when the record says so. Empty when no network thread runs.
    boost::shared_ptr<RPCClient> createClientByConfig(std::string name,
                                                      const RPCClientConfig& config);
    // The server of the record filed under `name` (or of the default record), on the pool
    // named by the record's tag or else on the next network I/O service; registered with
    // the name service under the address it really listens on, not started. Empty when
    // no I/O service runs or the port cannot be bound.
    boost::shared_ptr<RPCServer> createRPCServer(std::string name);
    // The host ("hostip" of "app") and the ":port" of the first server section's address.
    std::string getListenAddress();
    // Files a client for topology reports (only while isTopology is on).
    void registTopologyClient(std::string name, const boost::shared_ptr<RPCClient>& client);
    // Files a client under "kvagent_" and appName from its tenth character on.
    void registTopologyAgentClient(const boost::shared_ptr<RPCClient>& client);

    // ------------------------------------------------------------ name service
    // Without a name-service client no address ever comes: the handler is then given, on
    // the dispatch service, an empty address and the error 200000, so a client that asks
    // fails its connection attempt (and retries when it reconnects by itself) instead of
    // waiting for ever. With a client, the request goes to the name service.
    void requestServer_async(std::string tag, const AddressHandler& handler) override;
    // The RPC client that talks to the name service (none by default).
    void setNameServiceClient(const boost::shared_ptr<RPCClient>& client) { setClient(client); }

    // ------------------------------------------------------------ reporting
    // Logs the start banner with appName.
    void report();
    // One log record to the log service (type id, the level as decimal text, appName as
    // service tag, the text); nothing when the log service is absent or not connected.
    // Texts longer than 4095 bytes are cut to their first 4095 bytes.
    void writeLog(const char* typeID, utils::ELogLevel level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void writeLogFormat(const char* typeID, utils::ELogLevel level, const boost::format& message);
    void writeLogFormat(const char* typeID, utils::ELogLevel level, const char* serviceTag,
                        const boost::format& message);
    void writeRCViolationMsg(const char* typeID, utils::ELogLevel level,
                             const boost::shared_ptr<CRCViolationInfo>& info);
    // One topology record per topology name, then the request statistics; both need the
    // log service client.
    void writeTopo2Logcenter();
    void writeReqStatis2Logcenter();
    void onWriteTopo(bool success, bson::BSONObj error);
    void onWriteReqStatis(bool success, bson::BSONObj error);
    // Request and response logs to the second log service, when there is one.
    void writeLogToKvLogCenter(const std::string& name, const bson::BSONObj& body, long long seq,
                               const boost::shared_ptr<NetConnection>& connection);
    void sendRespToKvLogCenterService(const std::string& name, long long seq,
                                      const std::string& host, unsigned int port,
                                      unsigned long long size, const bson::BSONObj& body);
    // Moves at most `maximum` buffered log records of the log service client into `out`.
    void getLogInfos(std::vector<boost::shared_ptr<CLogInfo>>& out, const int& maximum);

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
    // Cancels the report timer, interrupts the threads, stops every engine I/O service and
    // named pool and waits for their threads (all but the calling one, when that is one
    // of them): once it returns no engine thread runs any more.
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
