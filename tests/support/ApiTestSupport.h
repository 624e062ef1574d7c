// An API object against an in-process simulated trading server, for the tests
// that drive the library through its public operations.
//
//   struct Host : kvi::KvTraderApiCallback { ... };   // must outlive the session
//   Host host;
//   testsupport::ApiSession session(&host);
//   ASSERT_TRUE(session.start()) << session.why();     // server, object, initSync
//   ASSERT_EQ(session.login().errorID(), 0);           // userLoginSync("demo", "demo")
//   session.api().order(...);
//   session.server().lastRequest("createCommand", request);
//
// Every session has a fresh temporary root holding "config/traderApi.ini" (the
// CSV order log is written beside "config", inside the root); the destructor
// destroys the API object, stops the server, closes the CSV log and removes the
// root. Objects run in multi-instance mode so that destroy leaves the engine up
// for the next test of the process.
#pragma once

#include <memory>
#include <string>

#include "kvi/api/KvTraderApiImp.h"
#include "sim/SimServer.h"

namespace testsupport {

// The request time-out of defaultApiSettings(), in seconds, and its line: generous, so
// that only a request left unanswered reaches it, however loaded the machine. A test that
// needs a request to time out sets a short one once logged in (setRequestTimeout).
constexpr int kRequestTimeoutSecond = 30;
constexpr const char* kRequestTimeoutLine = "requestTimeoutSecond = 30";

// The settings most API tests need: one thread per pool, no keep-alive, generous time-outs.
std::string defaultApiSettings();

// From now on the requests of `api` time out after `seconds`; those already sent keep
// theirs. The blocking forms' own bound stays what the settings file gave.
void setRequestTimeout(kvi::KvTraderApiImplement& api, int seconds);

// A later event than anything the server sent before it: a blocking round trip, then the
// object's strands in the order a push crosses them (dispatch, push data, callback). What
// the server sent before has then reached the host (or been dropped); false when the
// round trip fails.
bool settled(kvi::KvTraderApiImplement& api);

// A fresh directory under $KV_TEST_TMP (or /tmp) named "<prefix>_XXXXXX"; empty on
// failure.
std::string makeTempDir(const std::string& prefix);

class ApiSession {
  public:
    explicit ApiSession(kvi::KvTraderApiCallback* host,
                        const sim::SimData& data = sim::defaultSimData(),
                        const std::string& settings = defaultApiSettings());
    ~ApiSession();
    ApiSession(const ApiSession&) = delete;
    ApiSession& operator=(const ApiSession&) = delete;

    // Starts the server, creates the object, sets the host, runs initSync and waits
    // until the server sees the connection; false with why() on failure.
    bool start();
    // userLoginSync through the whole login chain.
    kvi::KvError login(const char* user = "demo", const char* password = "demo");
    // Destroys the API object now (the destructor does it otherwise).
    void destroy();

    sim::SimServer& server() { return *m_server; }
    kvi::KvTraderApiImplement& api() { return *m_api; }
    kvi::KvTraderApiImplement* apiPtr() { return m_api.get(); }
    const std::string& root() const { return m_root; }
    const std::string& configDir() const { return m_config; }
    const std::string& why() const { return m_why; }

  private:
    kvi::KvTraderApiCallback* m_host;
    std::string m_settings;
    std::string m_root;
    std::string m_config;
    std::string m_why;
    std::unique_ptr<sim::SimServer> m_server;
    std::unique_ptr<kvi::KvTraderApiImplement> m_api;
};

}  // namespace testsupport
