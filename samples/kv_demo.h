// The sample host's whole sequence, kept apart from main() so that a test can run it
// in-process against a simulated server: create the API object, print every callback as it
// arrives, connect, log in, ask about the account, place an order that fills, place a second
// one that stays working and cancel it, then shut down cleanly.
// It uses only the public header, as any host would.
#pragma once

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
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
    DEMO_ORDER_REFUSED = 4,  // an order or a cancel was refused, or its answer never came
};

// One stock order of the demo: a buy at a fixed price.
struct DemoOrder {
    std::string market;
    std::string code;
    double price = 0.0;
    int volume = 0;
    std::string remark;
};

struct DemoOptions {
    std::string address;    // host:port of the trading server
    std::string configDir;  // directory holding "traderApi.ini"
    std::string user = "demo";
    std::string password = "demo";
    std::string accountId = "880001";  // the account ordered on (the simulator's)
    // The order that fills, and the one that stays working until the demo cancels it
    // (the simulator's sample data leaves SH 601398 unfilled).
    DemoOrder filled{"SH", "600000", 10.0, 100, "kv_demo fill"};
    DemoOrder working{"SH", "601398", 5.0, 100, "kv_demo cancel"};
    int waitMs = 5000;  // longest wait for each answer or push the sequence needs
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

// Exchange order statuses and order-command statuses the demo waits for.
const int ORDER_STATUS_REJECTED = '9';
const int COMMAND_STATUS_RUNNING = 2;
const int COMMAND_STATUS_FINISHED = 4;
const int COMMAND_STATUS_CANCELLED = 5;

// Prints each callback it receives as one line and keeps what the demo's sequence waits
// for; callbacks arrive on library threads.
class PrintingCallback : public kvi::KvTraderApiCallback {
  public:
    // What the pushes said of one order command so far.
    struct CommandState {
        int status = -1;         // last order-command status, -1: none yet
        std::string message;     // its message
        int orderStatus = -1;    // last exchange order status, -1: none yet
        std::string orderError;  // the error of a rejected order
        int deals = 0;           // deal pushes
        bool refused = false;    // an order or cancel error push came
        std::string refusal;     // its text
    };
    struct Answer {
        int orderId = -1;
        kvi::KvError error;
    };

    explicit PrintingCallback(std::ostream& out) : m_out(out) {}

    void print(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_printMutex);
        m_out << line << std::endl;
    }
    int count() const { return m_count.load(); }

    // Waits at most `ms` until `ready` holds for the state; true when it does.
    bool waitUntil(int ms, const std::function<bool()>& ready) {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }
    // Under waitUntil's predicate (the state lock is held there) or after it returned.
    bool answered(int requestId) const { return m_answers.count(requestId) != 0; }
    Answer answer(int requestId) const {
        auto it = m_answers.find(requestId);
        return it != m_answers.end() ? it->second : Answer();
    }
    CommandState command(int id) const {
        auto it = m_commands.find(id);
        return it != m_commands.end() ? it->second : CommandState();
    }
    int accountPushes() const { return m_accountPushes; }
    std::mutex& stateMutex() { return m_stateMutex; }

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
    void onOrder(int nRequestId, int nOrderID, const char* remark, const kvi::KvError& e) override {
        note("onOrder request " + std::to_string(nRequestId) + " order " +
             std::to_string(nOrderID) + " remark " + str(remark) + ": " + describe(e));
        update([&] {
            Answer& a = m_answers[nRequestId];
            a.orderId = nOrderID;
            a.error = e;
        });
    }
    void onCancel(int nRequestId, const kvi::KvError& e) override {
        note("onCancel request " + std::to_string(nRequestId) + ": " + describe(e));
        update([&] { m_answers[nRequestId].error = e; });
    }
    void onCancelWithRemark(int nRequestId, const char* remark, const kvi::KvError& e) override {
        note("onCancelWithRemark request " + std::to_string(nRequestId) + " remark " + str(remark) +
             ": " + describe(e));
    }
    void onRtnOrder(const kvi::COrderInfo* p) override {
        if (p == nullptr) {
            note("onRtnOrder (none)");
            return;
        }
        note("onRtnOrder command " + std::to_string(p->m_nID) + " account " + p->m_strAccountID +
             " status " + std::to_string(p->m_eStatus) + " " + p->m_strMarket + "." +
             p->m_strInstrument + " volume " + std::to_string(p->m_nVolume) + " " + p->m_strMsg);
        update([&] {
            CommandState& c = m_commands[p->m_nID];
            c.status = p->m_eStatus;
            c.message = p->m_strMsg;
        });
    }
    void onRtnOrderDetail(const kvi::COrderDetail* p) override {
        if (p == nullptr) {
            note("onRtnOrderDetail (none)");
            return;
        }
        note("onRtnOrderDetail command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + " " + p->m_strInstrumentID + " order " + p->m_strOrderSysID +
             " status " + statusText(p->m_nOrderStatus) + " traded " +
             std::to_string(p->m_nVolumeTraded) + "/" + std::to_string(p->m_nVolumeTotalOriginal) +
             (p->m_strErrorMsg[0] != '\0' ? " " + std::string(p->m_strErrorMsg) : std::string()));
        update([&] {
            CommandState& c = m_commands[p->m_nCommandID];
            c.orderStatus = p->m_nOrderStatus;
            if (p->m_nOrderStatus == ORDER_STATUS_REJECTED) {
                c.orderError = p->m_strErrorMsg;
            }
        });
    }
    void onRtnDealDetail(const kvi::CDealDetail* p) override {
        if (p == nullptr) {
            note("onRtnDealDetail (none)");
            return;
        }
        note("onRtnDealDetail command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + " " + p->m_strInstrumentID + " " + std::to_string(p->m_nVolume) +
             " at " + number(p->m_dPrice));
        update([&] { ++m_commands[p->m_nCommandID].deals; });
    }
    void onRtnOrderError(const kvi::COrderError* p) override {
        if (p == nullptr) {
            note("onRtnOrderError (none)");
            return;
        }
        note("onRtnOrderError command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + ": " + std::to_string(p->m_nErrorID) + " " + p->m_strErrorMsg);
        refuse(p->m_nCommandID, p->m_nErrorID, p->m_strErrorMsg);
    }
    void onRtnCancelError(const kvi::CCancelError* p) override {
        if (p == nullptr) {
            note("onRtnCancelError (none)");
            return;
        }
        note("onRtnCancelError command " + std::to_string(p->m_nCommandID) + " account " +
             p->m_strAccountID + ": " + std::to_string(p->m_nErrorID) + " " + p->m_strErrorMsg);
        refuse(p->m_nCommandID, p->m_nErrorID, p->m_strErrorMsg);
    }
    void onRtnAccountDetail(const char* accountID, const kvi::CAccountDetail* p) override {
        note("onRtnAccountDetail " + str(accountID) +
             (p == nullptr
                  ? std::string(" (none)")
                  : " balance " + number(p->m_dBalance) + " available " + number(p->m_dAvailable)));
        update([&] { ++m_accountPushes; });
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
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", d);
        return text;
    }
    // Exchange order statuses are characters ('2' reported, '8' filled ...).
    static std::string statusText(int status) {
        if (status > ' ' && status < 127) {
            return std::string(1, static_cast<char>(status));
        }
        return std::to_string(status);
    }
    void note(const std::string& line) {
        print(line);
        ++m_count;
    }
    template <typename F>
    void update(F change) {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            change();
        }
        m_changed.notify_all();
    }
    void refuse(int commandId, int errorId, const char* message) {
        update([&] {
            CommandState& c = m_commands[commandId];
            c.refused = true;
            c.refusal = std::to_string(errorId) + " " + str(message);
        });
    }

    std::ostream& m_out;
    std::mutex m_printMutex;
    std::atomic<int> m_count{0};
    std::mutex m_stateMutex;
    std::condition_variable m_changed;
    std::map<int, Answer> m_answers;         // by request id: onOrder / onCancel
    std::map<int, CommandState> m_commands;  // by order-command id
    int m_accountPushes = 0;
};

inline kvi::COrdinaryOrder stockBuy(const std::string& account, const DemoOrder& o) {
    kvi::COrdinaryOrder order;
    std::snprintf(order.m_strAccountID, sizeof order.m_strAccountID, "%s", account.c_str());
    std::snprintf(order.m_strMarket, sizeof order.m_strMarket, "%s", o.market.c_str());
    std::snprintf(order.m_strInstrument, sizeof order.m_strInstrument, "%s", o.code.c_str());
    std::snprintf(order.m_strCmdRemark, sizeof order.m_strCmdRemark, "%s", o.remark.c_str());
    order.m_nVolume = o.volume;
    order.m_dPrice = o.price;
    order.m_ePriceType = 11;                                        // fixed price
    order.m_eOperationType = static_cast<kvi::EOperationType>(18);  // stock buy
    return order;
}

// Places `o` with request id `requestId` and waits for its onOrder; the order-command id,
// or -1 with the reason in `why`.
inline int placeOrder(kvi::KvTraderApi& api, PrintingCallback& callback, const std::string& account,
                      const DemoOrder& o, int requestId, int waitMs, std::string& why) {
    const kvi::COrdinaryOrder order = stockBuy(account, o);
    api.order(&order, requestId, "");
    if (!callback.waitUntil(waitMs, [&] { return callback.answered(requestId); })) {
        why = "no answer within " + std::to_string(waitMs) + " ms";
        return -1;
    }
    std::lock_guard<std::mutex> lock(callback.stateMutex());
    const PrintingCallback::Answer a = callback.answer(requestId);
    if (a.error.errorID() != 0 || a.orderId < 0) {
        why = describe(a.error);
        return -1;
    }
    return a.orderId;
}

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
    const std::string& account = options.accountId;
    kvi::KvError detailError;
    const kvi::CAccountDetail detail = api->reqAccountDetailSync(account.c_str(), detailError, "");
    callback.print("reqAccountDetailSync " + account + ": " +
                   (detailError.errorID() == 0
                        ? "available " + std::to_string(detail.m_dAvailable) + " "
                        : std::string()) +
                   describe(detailError));

    const int wait = options.waitMs;
    auto refused = [&](const std::string& what, const std::string& why) {
        err << "kv_demo: " << what << " refused: " << why << std::endl;
        return DEMO_ORDER_REFUSED;
    };

    // The order that fills: its command, order, deal and account pushes. A partly filled
    // order never finishes, so a deal with its account push ends the wait too.
    std::string why;
    const DemoOrder& first = options.filled;
    const std::string firstName =
        "order of " + std::to_string(first.volume) + " " + first.market + "." + first.code;
    // Account pushes counted from the order on: the fill's may come before onOrder.
    const int pushesBefore = [&] {
        std::lock_guard<std::mutex> lock(callback.stateMutex());
        return callback.accountPushes();
    }();
    const int firstId = placeOrder(*api, callback, account, first, 1, wait, why);
    if (firstId < 0) {
        return refused(firstName, why);
    }
    bool settled = callback.waitUntil(wait, [&] {
        const PrintingCallback::CommandState c = callback.command(firstId);
        return c.refused || c.orderStatus == ORDER_STATUS_REJECTED ||
               c.status == COMMAND_STATUS_FINISHED || c.status == COMMAND_STATUS_CANCELLED ||
               (c.deals > 0 && callback.accountPushes() > pushesBefore);
    });
    {
        std::unique_lock<std::mutex> lock(callback.stateMutex());
        const PrintingCallback::CommandState c = callback.command(firstId);
        lock.unlock();
        if (!settled) {
            return refused(firstName + " (command " + std::to_string(firstId) + ")",
                           "no fill within " + std::to_string(wait) + " ms");
        }
        if (c.refused || c.orderStatus == ORDER_STATUS_REJECTED || c.deals == 0) {
            const std::string reason = c.refused               ? c.refusal
                                       : !c.orderError.empty() ? c.orderError
                                       : !c.message.empty()    ? c.message
                                                               : "not filled";
            return refused(firstName + " (command " + std::to_string(firstId) + ")", reason);
        }
    }
    // The funds after the fill, when the finishing push came before the account push.
    callback.waitUntil(wait, [&] { return callback.accountPushes() > pushesBefore; });

    // The order that stays working, then its cancel.
    const DemoOrder& second = options.working;
    const std::string secondName =
        "order of " + std::to_string(second.volume) + " " + second.market + "." + second.code;
    const int secondId = placeOrder(*api, callback, account, second, 2, wait, why);
    if (secondId < 0) {
        return refused(secondName, why);
    }
    const std::string secondCommand = secondName + " (command " + std::to_string(secondId) + ")";
    settled = callback.waitUntil(wait, [&] {
        const PrintingCallback::CommandState c = callback.command(secondId);
        return c.refused || c.orderStatus >= 0 || c.status > COMMAND_STATUS_RUNNING;
    });
    {
        std::unique_lock<std::mutex> lock(callback.stateMutex());
        const PrintingCallback::CommandState c = callback.command(secondId);
        lock.unlock();
        if (!settled) {
            return refused(secondCommand, "no order push within " + std::to_string(wait) + " ms");
        }
        if (c.refused || c.orderStatus == ORDER_STATUS_REJECTED) {
            return refused(secondCommand, c.refused ? c.refusal : c.orderError);
        }
    }

    const int cancelRequest = 3;
    api->cancel(secondId, cancelRequest);
    const std::string cancelName = "cancel of command " + std::to_string(secondId);
    if (!callback.waitUntil(wait, [&] { return callback.answered(cancelRequest); })) {
        return refused(cancelName, "no answer within " + std::to_string(wait) + " ms");
    }
    {
        std::unique_lock<std::mutex> lock(callback.stateMutex());
        const kvi::KvError cancelError = callback.answer(cancelRequest).error;
        lock.unlock();
        if (cancelError.errorID() != 0) {
            return refused(cancelName, describe(cancelError));
        }
    }
    settled = callback.waitUntil(wait, [&] {
        const PrintingCallback::CommandState c = callback.command(secondId);
        return c.refused || c.status == COMMAND_STATUS_CANCELLED ||
               c.status == COMMAND_STATUS_FINISHED;
    });
    {
        std::unique_lock<std::mutex> lock(callback.stateMutex());
        const PrintingCallback::CommandState c = callback.command(secondId);
        lock.unlock();
        if (!settled) {
            return refused(cancelName, "not cancelled within " + std::to_string(wait) + " ms");
        }
        if (c.refused || c.status != COMMAND_STATUS_CANCELLED) {
            return refused(cancelName, c.refused            ? c.refusal
                                       : !c.message.empty() ? c.message
                                                            : "the command finished first");
        }
    }

    api.reset();
    callback.print("done: " + std::to_string(callback.count()) + " callbacks");
    return DEMO_OK;
}

}  // namespace kvdemo
