#include "libs/base/src/net/RPCConfig.h"

#include <boost/regex.hpp>
#include <boost/thread/thread.hpp>

#include "utils/strings.h"

namespace net {

namespace {

const char* const APP = "app";
const char* const THREAD_POOLS = "threadPools";

int threadCount(int value, int hardware) {
    return value == HARDWARE_THREAD_COUNT_KEY ? hardware : value;
}

bool isOne(utils::Configuration& c, const std::string& section, const char* key, int def) {
    return c.readInt(section, key, def) == 1;
}

bool isNonZero(utils::Configuration& c, const std::string& section, const char* key, int def) {
    return c.readInt(section, key, def) != 0;
}

// True when `name` starts with `prefix` (a name equal to the prefix included).
bool startsWith(const std::string& name, const char* prefix) {
    return name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

RPCServerConfig readServer(utils::Configuration& c, const std::string& section) {
    RPCServerConfig r;
    r.tag = c.read(section, "tag");
    r.address = c.read(section, "address");
    r.isGetdAddressFromNameServer = isOne(c, section, "isGetdAddressFromNameServer", 0);
    r.timeoutSecond = c.readInt(section, "timeoutSecond", r.timeoutSecond);
    r.maxConnectionNum = c.readInt(section, "maxConnectionNum", r.maxConnectionNum);
    r.isAutoBind = isOne(c, section, "isAutoBind", 0);
    r.isUseSSL = isOne(c, section, "isUseSSL", 0);
    r.crtPath = c.read(section, "crtPath");
    r.serverKeyPath = c.read(section, "serverKeyPath");
    r.tempDhPath = c.read(section, "tempDhPath");
    r.sslPassword = c.read(section, "sslPassword");
    r.packageDir = c.read(section, "packageDir");
    // The last three are the application's, read once for every server.
    r.isDegradeBsonV3 = isNonZero(c, APP, "isDegradeBsonV3 ", 1);
    r.isRequestReportLogService = isNonZero(c, APP, "isRequestReportLogService", 0);
    r.maxSingleSize = c.readInt(APP, "maxSingleSize", 10000);
    return r;
}

RPCClientConfig readClient(utils::Configuration& c, const std::string& section) {
    RPCClientConfig r;
    r.tagTemplate = c.read(section, "tagTemplate");
    r.address = c.read(section, "address");
    r.isGetdAddressFromNameServer = isOne(c, section, "isGetdAddressFromNameServer", 0);
    r.isUsedAloneIO = isOne(c, section, "isUsedAloneIO", 0);
    r.timeoutSecond = c.readInt(section, "timeoutSecond", r.timeoutSecond);
    r.keepAliveCheckSecond = c.readInt(section, "keepAliveCheckSecond", r.keepAliveCheckSecond);
    r.reconnectSecond = c.readInt(section, "reconnectSecond", r.reconnectSecond);
    r.requestTimeoutSecond = c.readInt(section, "requestTimeoutSecond", r.requestTimeoutSecond);
    r.isUseSSL = isOne(c, section, "isUseSSL", 0);
    r.sslCaPath = c.read(section, "sslCaPath");
    r.sslVerifyHost = c.readInt(section, "sslVerifyHost", r.sslVerifyHost);
    r.proxy.proxyType = c.readInt(section, "proxyType", r.proxy.proxyType);
    r.proxy.proxyIp = c.read(section, "proxyIp");
    // Read as an int; a value outside the port range gives no port rather than a wrapped one.
    const int proxyPort = c.readInt(section, "proxyPort", 0);
    r.proxy.proxyPort =
        (proxyPort > 0 && proxyPort <= 65535) ? static_cast<unsigned short>(proxyPort) : 0;
    r.proxy.proxyNeedCheck = isOne(c, section, "proxyNeedCheck", 0);
    r.proxy.proxyUserName = c.read(section, "proxyUserName");
    r.proxy.proxyPassword = c.read(section, "proxyPassword");
    r.packageDir = c.read(section, "packageDir");
    r.isDegradeBsonV3 = isNonZero(c, APP, "isDegradeBsonV3 ", 1);
    return r;
}

}  // namespace

int hardwareThreads() {
    const unsigned int n = boost::thread::hardware_concurrency();
    // A platform that cannot tell reports 0; one thread keeps every "1024" setting usable.
    return n == 0 ? 1 : static_cast<int>(n);
}

RPCConfig parseRPCConfig(utils::Configuration& c, int hardware) {
    if (hardware <= 0) {
        hardware = 1;
    }
    RPCConfig r;
    r.appName = c.read(APP, "appName");
    r.netThreadNum = threadCount(c.readInt(APP, "netThreadNum", 1), hardware);
    r.dispatcherThreadNum = threadCount(c.readInt(APP, "dispatcherThreadNum", 1), hardware);
    r.netProcessThreadNum = threadCount(c.readInt(APP, "netProcessThreadNum", 8), hardware);
    r.logPath = c.read(APP, "logPath");
    r.logWatch = isNonZero(c, APP, "logWatch", 1);
    r.reportSeconds = c.readInt(APP, "reportSeconds", DEFAULT_REPORT_SECONDS);
    r.serverDeployType = c.readInt(APP, "serverDeployType", 0);
    r.isUseZookeeper = isOne(c, APP, "isUseZookeeper", 0);
    r.zkRunningDir = c.read(APP, "zkRunningDir");
    r.hostip = c.read(APP, "hostip");
    r.zkserver = c.read(APP, "zkserver");
    r.debugmodel = isOne(c, APP, "debugmodel ", 0);
    r.argvParm = c.read(APP, "argvParm");
    const std::string version = c.read(APP, "clientLatestVersion");
    if (!version.empty()) {
        r.clientLatestVersion = version;
    }
    r.isReportLogCenter = isOne(c, APP, "isReportLogCenter", 0);
    r.isTopology = isOne(c, APP, "isTopology", 0);
    r.isReqStatis = isOne(c, APP, "isReqStatis", 0);
    r.isCompressReuse = isOne(c, APP, "isCompressReuse", 0);
    r.isDecompressReuse = isOne(c, APP, "isDecompressReuse", 0);
    r.isDisConnectWhenDeCompressError = isOne(c, APP, "isDisConnectWhenDeCompressError", 0);
    if (r.isTopology || r.isReqStatis) {
        r.isReportLogCenter = true;
    }

    for (const std::string& section : c.getSections()) {
        if (section.empty()) {
            continue;
        }
        if (section[0] == 's' && startsWith(section, "server")) {
            RPCServerConfig server = readServer(c, section);
            r.servers[server.tag] = server;
        } else if (section[0] == 'c' && startsWith(section, "client")) {
            r.clients[section] = readClient(c, section);
        }
    }

    for (const std::string& key : c.getProperties(THREAD_POOLS)) {
        const int count = c.readInt(THREAD_POOLS, key, 0);
        r.threadPools[utils::toLower(key)] = threadCount(count, hardware);
    }
    return r;
}

bool matchTagTemplate(const std::string& pattern, const std::string& name, std::string* error) {
    try {
        const boost::regex re(pattern, boost::regex::perl);
        return boost::regex_match(name, re);
    } catch (const std::exception& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
}

std::string agentTopologyName(const std::string& appName) {
    const size_t skip = 9;
    return "kvagent_" + (appName.size() > skip ? appName.substr(skip) : std::string());
}

}  // namespace net
