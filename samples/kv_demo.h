// The sample host's whole sequence, kept apart from main() so that a test can run it
// in-process against a simulated server: create the API object, print every callback as it
// arrives, connect, log in, ask a few questions, wait for pushes and shut down cleanly.
// It uses only the public header, as any host would.
#pragma once

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kvi/KvTraderApi.h"

namespace kvdemo {

// Exit codes of the demo.
enum DemoResult {
    DEMO_OK = 0,
    DEMO_BAD_CONFIG = 1,
    DEMO_NO_CONNECTION = 2,
    DEMO_LOGIN_REFUSED = 3,
};

struct DemoOptions {
    std::string address;    // host:port of the trading server
    std::string configDir;  // directory holding "traderApi.ini"
    std::string user = "demo";
    std::string password = "demo";
    std::string accountId;  // empty: the first account the server lists, if any
    int pushWaitMs = 1000;  // how long to listen for pushes after the questions
    // Called once with the new API object before anything else (tests adjust it here).
    std::function<void(kvi::KvTraderApi*)> onCreated;
};

inline std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return s.substr(b, e - b);
}

inline std::string lowered(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The server address of an INI text: the first entry of "address" in the section
// "client_trade" (names in any case; "#" starts a comment; entries split at ";" or ",").
// Empty when there is none.
inline std::string addressFromIni(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        line = trimmed(line);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            inSection = close != std::string::npos &&
                        lowered(trimmed(line.substr(1, close - 1))) == "client_trade";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos ||
            lowered(trimmed(line.substr(0, eq))) != "address") {
            continue;
        }
        const std::string value = trimmed(line.substr(eq + 1));
        return trimmed(value.substr(0, value.find_first_of(";,")));
    }
    return std::string();
}

// Fills the address and the configuration directory from the path of "traderApi.ini".
// False with the reason in `error` when the file cannot be used.
inline bool optionsFromIniPath(const std::string& iniPath, DemoOptions& options,
                               std::string& error) {
    const size_t slash = iniPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? iniPath : iniPath.substr(slash + 1);
    if (name != "traderApi.ini") {
        error = "the settings file must be named traderApi.ini: " + iniPath;
        return false;
    }
    std::ifstream file(iniPath, std::ios::binary);
    if (!file) {
        error = "cannot read " + iniPath;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    options.address = addressFromIni(text.str());
    if (options.address.empty()) {
        error = "no server address (key \"address\" of section [client_trade]) in " + iniPath;
        return false;
    }
    options.configDir = slash == std::string::npos ? std::string(".")
                        : slash == 0               ? std::string("/")
                                                   : iniPath.substr(0, slash);
    return true;
}

inline std::string describe(const kvi::KvError& e) {
    return std::to_string(e.errorID()) + " " + e.errorMsg();
}

// Prints each callback it receives as one line; callbacks arrive on library threads.
class PrintingCallback : public kvi::KvTraderApiCallback {
  public:
    explicit PrintingCallback(std::ostream& out) : m_out(out) {}

    void print(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_out << line << std::endl;
    }
    int count() const { return m_count.load(); }

    void onConnected(bool connected, const char* errorMsg) override {
        note("onConnected " + std::string(connected ? "true" : "false") + " " + str(errorMsg));
    }
    void onUserLogin(const char* userName, const char* /*password*/, int nRequestId,
                     const kvi::KvError& e) override {
        // The password is never printed.
        note("onUserLogin " + str(userName) + " request " + std::to_string(nRequestId) + ": " +
             describe(e));
    }
    void onRtnLoginStatus(const char* accountID, kvi::EBrokerLoginStatus status, int brokerType,
                          const char* errorMsg) override {
        note("onRtnLoginStatus account " + str(accountID) + " status " +
             std::to_string(static_cast<int>(status)) + " broker type " +
             std::to_string(brokerType) + " " + str(errorMsg));
    }
    void onRtnMarketAndTradeDay(const char* market, const char* tradeDay) override {
        note("onRtnMarketAndTradeDay " + str(market) + " " + str(tradeDay));
    }
    void onRtnOrder(const kvi::COrderInfo* p) override {
        if (p == nullptr) {
            note("onRtnOrder (none)");
            return;
        }
        note("onRtnOrder command " + std::to_string(p->m_nID) + " account " + p->m_strAccountID +
             " status " + std::to_string(p->m_eStatus) + " " + p->m_strMarket + "." +
             p->m_strInstrument + " volume " + std::to_string(p->m_nVolume) + " " + p->m_strMsg);
    }
    void onRtnOrderDetail(const kvi::COrderDetail* p) override {
        if (p == nullptr) {
            note("onRtnOrderDetail (none)");
            return;
        }
        note("onRtnOrderDetail command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + " " + p->m_strInstrumentID + " order " + p->m_strOrderSysID +
             " traded " + std::to_string(p->m_nVolumeTraded) + "/" +
             std::to_string(p->m_nVolumeTotalOriginal));
    }
    void onRtnDealDetail(const kvi::CDealDetail* p) override {
        if (p == nullptr) {
            note("onRtnDealDetail (none)");
            return;
        }
        note("onRtnDealDetail command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + " " + p->m_strInstrumentID + " " + std::to_string(p->m_nVolume) +
             " at " + number(p->m_dPrice));
    }
    void onRtnAccountDetail(const char* accountID, const kvi::CAccountDetail* p) override {
        note("onRtnAccountDetail " + str(accountID) +
             (p == nullptr
                  ? std::string(" (none)")
                  : " balance " + number(p->m_dBalance) + " available " + number(p->m_dAvailable)));
    }
    void onReqAccountDetail(const char* accountID, int nRequestId, const kvi::CAccountDetail* p,
                            bool isLast, const kvi::KvError& e) override {
        note("onReqAccountDetail " + str(accountID) + " request " + std::to_string(nRequestId) +
             (p == nullptr
                  ? std::string(" (no record)")
                  : " balance " + number(p->m_dBalance) + " available " + number(p->m_dAvailable)) +
             (isLast ? " last: " : ": ") + describe(e));
    }
    void onReqAccountKey(int nRequestId, const kvi::CAccountKey* p, bool isLast,
                         const kvi::KvError& e) override {
        note("onReqAccountKey request " + std::to_string(nRequestId) + " " +
             (p == nullptr ? std::string("(no record)") : std::string(p->m_strAccountID)) +
             (isLast ? " last: " : ": ") + describe(e));
    }

  private:
    static std::string str(const char* text) { return text != nullptr ? text : ""; }
    static std::string number(double d) {
        std::ostringstream s;
        s << d;
        return s.str();
    }
    void note(const std::string& line) {
        print(line);
        ++m_count;
    }

    std::ostream& m_out;
    std::mutex m_mutex;
    std::atomic<int> m_count{0};
};

// The demo's sequence. Progress and callbacks go to `out`, failures to `err` (one line
// naming what went wrong). The API object is always shut down before this returns.
inline int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    PrintingCallback callback(out);
    struct Destroyer {
        void operator()(kvi::KvTraderApi* api) const {
            api->destroy();
            delete api;
        }
    };
    std::unique_ptr<kvi::KvTraderApi, Destroyer> api(
        kvi::KvTraderApi::createKvTraderApi(options.address.c_str()));
    if (options.onCreated) {
        options.onCreated(api.get());
    }
    api->setCallback(&callback);
    callback.print("library version " + std::string(api->getVersion()) + ", server " +
                   options.address);

    const kvi::KvError connected = api->initSync(options.configDir.c_str());
    if (connected.errorID() != 0) {
        err << "kv_demo: no connection to " << options.address << ": " << describe(connected)
            << std::endl;
        return DEMO_NO_CONNECTION;
    }
    callback.print("connected");

    const kvi::KvError login =
        api->userLoginSync(options.user.c_str(), options.password.c_str(), "", "", "");
    if (login.errorID() != 0) {
        err << "kv_demo: login of " << options.user << " refused: " << describe(login) << std::endl;
        return DEMO_LOGIN_REFUSED;
    }
    callback.print("logged in as " + std::string(api->getUserName()));

    // What this version answers: an operation it does not offer yet says so in its error.
    kvi::KvError error;
    const std::vector<kvi::CAccountKey> keys = api->reqAccountKeysSync(error);
    callback.print("reqAccountKeysSync: " + std::to_string(keys.size()) +
                   " keys: " + describe(error));
    std::string account = options.accountId;
    if (account.empty() && !keys.empty()) {
        account = keys.front().m_strAccountID;
    }
    if (account.empty()) {
        callback.print("no account to ask about (give one as the second argument)");
    } else {
        kvi::KvError detailError;
        const kvi::CAccountDetail detail =
            api->reqAccountDetailSync(account.c_str(), detailError, "");
        callback.print("reqAccountDetailSync " + account + ": " +
                       (detailError.errorID() == 0
                            ? "available " + std::to_string(detail.m_dAvailable) + " "
                            : std::string()) +
                       describe(detailError));
        api->reqAccountDetail(account.c_str(), 1, "");
    }

    // Pushes (login statuses, orders, account details) arrive meanwhile and are printed.
    std::this_thread::sleep_for(std::chrono::milliseconds(options.pushWaitMs));
    api.reset();
    callback.print("done: " + std::to_string(callback.count()) + " callbacks");
    return DEMO_OK;
}

}  // namespace kvdemo
