// The engine's settings: one record for the engine, one per server endpoint and one
// per client endpoint, all filled from the INI file ("traderApi.ini") by
// `parseRPCConfig` (which `RPCEngine::parse` calls).
//
// Sections the engine reads: "app", "threadPools", every section whose name begins
// with "server" and every one whose name begins with "client". The configuration
// object lower-cases section names and keys, so keys may be written in any case.
#pragma once

#include <map>
#include <string>

#include "libs/base/src/net/ProxyHelper.h"
#include "utils/Config.h"

namespace net {

// One listening endpoint, filed in `RPCConfig::servers` under its `tag`.
struct RPCServerConfig {
    std::string tag;
    std::string address;
    bool isGetdAddressFromNameServer = false;
    int timeoutSecond = 600;
    int maxConnectionNum = 2147483647;
    bool isAutoBind = false;
    bool isUseSSL = false;
    std::string crtPath;
    std::string serverKeyPath;
    std::string tempDhPath;
    std::string sslPassword;
    std::string packageDir;
    bool isDegradeBsonV3 = false;
    bool isRequestReportLogService = false;
    int maxSingleSize = 20000;
};

// One client endpoint, filed in `RPCConfig::clients` under its section name.
struct RPCClientConfig {
    std::string tagTemplate;
    std::string address;
    bool isGetdAddressFromNameServer = false;
    bool isUsedAloneIO = false;
    int timeoutSecond = 600;
    int keepAliveCheckSecond = 5;
    // 0 or less: no automatic new attempt after a failure.
    int reconnectSecond = -1;
    int requestTimeoutSecond = 600;
    bool isUseSSL = false;
    std::string sslCaPath;
    // Checks the server's certificate against the host name or address the client dials;
    // 0 turns the check off for servers whose certificates do not name that address.
    int sslVerifyHost = 1;
    // Keys "proxyType", "proxyIp", "proxyPort", "proxyNeedCheck", "proxyUserName",
    // "proxyPassword" of the client's section; handed to the endpoint as they are.
    ProxyInfo proxy;
    std::string packageDir;
    // Always set by the parser; given a value here so that a record never holds garbage.
    bool isDegradeBsonV3 = true;
};

struct RPCConfig {
    int netThreadNum = 1;
    int dispatcherThreadNum = 1;
    int netProcessThreadNum = 8;
    std::string appName;
    std::string logPath;
    bool logWatch = true;
    int reportSeconds = 60;
    std::string clientLatestVersion = "0.0.0.0000";
    bool isReportLogCenter = false;
    std::map<std::string, RPCServerConfig> servers;
    std::map<std::string, RPCClientConfig> clients;
    // Keyed by the lower-case pool name.
    std::map<std::string, int> threadPools;
    bool isUseZookeeper = false;
    std::string hostip;
    std::string zkRunningDir;
    std::string zkserver;
    bool debugmodel = false;
    int serverDeployType = 0;
    bool isTopology = false;
    bool isReqStatis = false;
    std::string argvParm;
    bool isCompressReuse = false;
    bool isDecompressReuse = false;
    bool isDisConnectWhenDeCompressError = false;
};

// The thread count that stands for "one per hardware thread".
constexpr int HARDWARE_THREAD_COUNT_KEY = 1024;
// The report period used when the configured one is 0 or negative.
constexpr int DEFAULT_REPORT_SECONDS = 20;

// The hardware thread count of this machine; 1 when the platform cannot tell.
int hardwareThreads();

// Builds a fresh record from the configuration. `hardware` is the figure that replaces
// every thread or pool count of exactly 1024 (a count of 0 is taken as 1).
RPCConfig parseRPCConfig(utils::Configuration& configuration, int hardware);

// Whether `pattern` (Perl syntax) matches the whole of `name`. A pattern that is not
// a valid regular expression matches nothing and `error` (when given) receives the
// regular-expression library's message.
bool matchTagTemplate(const std::string& pattern, const std::string& name,
                      std::string* error = nullptr);

// The topology name of an agent client: "kvagent_" followed by `appName` from its
// tenth character on; an application name of nine characters or fewer gives "kvagent_".
std::string agentTopologyName(const std::string& appName);

}  // namespace net

namespace utils {

// The record filed under `key`, or one shared default record (made on first need, kept for
// the life of the process, never inserted into the map) when there is none. Read only.
template <typename K, typename V>
const V& getMapValueRef(const std::map<K, V>& values, const K& key) {
    auto it = values.find(key);
    if (it != values.end()) {
        return it->second;
    }
    static const V none{};
    return none;
}

}  // namespace utils
