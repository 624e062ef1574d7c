// System information that a host registers with the trading server (terminal data it
// collected itself), sent as one record; the answer only reaches the log.
//
// The application id and authentication code sent when the host passes none are settings
// of "traderApi.ini", section [app]:
//   clientAppId    = ef_nia_3.5          (default)
//   clientAuthCode = a1d5b08e3c6f2947    (default)
// A missing or empty key takes the default. The authentication code never reaches a log.
#include <string>

#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "libs/base/src/net/RPCEngine.h"
#include "qzservice/rpc_FtCommon.h"
#include "utils/Config.h"
#include "utils/Singleton.h"
#include "utils/qzLog.h"
#include "utils/stream.h"

namespace kvi {

const char* const KvTraderApiImplement::SYSINFO_SECTION = "app";
const char* const KvTraderApiImplement::SYSINFO_APP_ID_KEY = "clientAppId";
const char* const KvTraderApiImplement::SYSINFO_AUTH_CODE_KEY = "clientAuthCode";

namespace {

std::string settingOr(utils::Configuration& configuration, const char* section, const char* key,
                      const char* fallback) {
    const std::string value = configuration.read(section, key);
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

void KvTraderApiImplement::readSysInfoSettings(utils::Configuration& configuration) {
    const std::string appId =
        settingOr(configuration, SYSINFO_SECTION, SYSINFO_APP_ID_KEY, DEFAULT_CLIENT_APP_ID);
    const std::string authCode =
        settingOr(configuration, SYSINFO_SECTION, SYSINFO_AUTH_CODE_KEY, DEFAULT_CLIENT_AUTH_CODE);
    std::lock_guard<std::mutex> lock(m_sysInfoMutex);
    m_strSysInfoAppId = appId;
    m_strSysInfoAuthCode = authCode;
    m_bSysInfoSettingsRead = true;
}

namespace {

// The settings of the process's configuration, for an object whose own start-up did not
// hand its settings over.
boost::shared_ptr<utils::Configuration> processConfiguration() {
    return utils::CSingletonT<net::RPCEngine>::instance()->configuration;
}

}  // namespace

std::string KvTraderApiImplement::clientAppIdSetting() {
    {
        std::lock_guard<std::mutex> lock(m_sysInfoMutex);
        if (m_bSysInfoSettingsRead) {
            return m_strSysInfoAppId;
        }
    }
    boost::shared_ptr<utils::Configuration> configuration = processConfiguration();
    if (!configuration) {
        return DEFAULT_CLIENT_APP_ID;
    }
    readSysInfoSettings(*configuration);
    std::lock_guard<std::mutex> lock(m_sysInfoMutex);
    return m_strSysInfoAppId;
}

std::string KvTraderApiImplement::clientAuthCodeSetting() {
    {
        std::lock_guard<std::mutex> lock(m_sysInfoMutex);
        if (m_bSysInfoSettingsRead) {
            return m_strSysInfoAuthCode;
        }
    }
    boost::shared_ptr<utils::Configuration> configuration = processConfiguration();
    if (!configuration) {
        return DEFAULT_CLIENT_AUTH_CODE;
    }
    readSysInfoSettings(*configuration);
    std::lock_guard<std::mutex> lock(m_sysInfoMutex);
    return m_strSysInfoAuthCode;
}

void KvTraderApiImplement::registerUserSystemInfo(const char* key, const char* publicAddr,
                                                  int sysInfoLength, const char* sysInfo,
                                                  int nRequestId, const char* /*reserved*/,
                                                  const char* appId, const char* authCode) {
    auto record = boost::make_shared<qzservice::CRegulateSystemInfo>();
    // A null id or code means "the library's own"; an empty text is sent as it is.
    record->m_strClientAppID = appId != nullptr ? std::string(appId) : clientAppIdSetting();
    record->m_strAuthCode = authCode != nullptr ? std::string(authCode) : clientAuthCodeSetting();
    // Terminal data that is not there (null, or a length below 1) is sent as an empty text
    // rather than read from nowhere.
    const unsigned long length =
        sysInfo != nullptr && sysInfoLength > 0 ? static_cast<unsigned long>(sysInfoLength) : 0;
    utils::encodeBase64(reinterpret_cast<const unsigned char*>(sysInfo), length,
                        record->m_strCTPSystemInfo);
    record->m_strPublicAddr = text(publicAddr);

    const std::string keyText = text(key);
    boost::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        alive = m_pAlive;
    }
    const r_int64 seq = sendRegulateSystemInfo_async(
        record,
        [this, alive, keyText, nRequestId](bool ok, bson::BSONObj reply) {
            if (alive && alive->load()) {
                onRegisterUserSystemInfo(ok, reply, keyText, nRequestId);
            }
        },
        2, 0);
    QZ_LOG_INFO("[REQ] seq: {0}, registerUserSystemInfo: {1}, {2}, {3}, {4}, {5}", seq, keyText,
                nRequestId, record->m_strPublicAddr, sysInfoLength, record->m_strCTPSystemInfo);
}

void KvTraderApiImplement::onRegisterUserSystemInfo(const bool& ok, bson::BSONObj /*reply*/,
                                                    const std::string& key, int nRequestId) {
    QZ_LOG_INFO("onRegisterUserSystemInfo: {0},  {1}, {2}", key, nRequestId, ok);
}

}  // namespace kvi
