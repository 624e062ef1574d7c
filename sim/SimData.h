// What the simulated trading server knows before its first request: the user,
// the trading accounts, products with their work flows and portfolios, the
// instruments it quotes and fills, opening positions, and how it behaves
// (fill rule, slow answers, error answers, dropped connections). Read from a
// JSON data file (format in sim/README.md) or built in code by tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sim {

// What happens to an accepted order.
enum class FillRule {
    Instant,  // filled at once, in full
    Partial,  // part filled, the rest stays working until cancelled
    Reject,   // accepted, then refused by the exchange
    None      // stays working until cancelled
};

// "instant", "partial", "reject", "none"; false for any other text.
bool parseFillRule(const std::string& text, FillRule& out);
const char* fillRuleName(FillRule rule);

struct SimAccount {
    int brokerType = 2;  // 1 futures, 2 stock, 3 credit ...
    int platformId = 0;
    std::string brokerId;
    std::string brokerName;
    int accountType = 0;
    std::string accountId;
    std::string accountName;
    std::string subAccount;
    std::string shAccount;
    std::string szAccount;
    double balance = 1000000.0;
};

struct SimWorkFlow {
    int id = 0;
    std::vector<std::string> accounts;  // account ids
    std::vector<std::string> users;     // users of the first node
    int parentFlowId = -1;
    int type = 0;
    bool nonstandard = false;
};

struct SimPortfolio {
    int id = 0;
    std::string name;
};

struct SimProduct {
    int id = 0;
    std::string name;
    std::vector<SimWorkFlow> workFlows;
    std::vector<SimPortfolio> portfolios;
};

struct SimInstrument {
    std::string market;
    std::string code;
    std::string name;
    double lastPrice = 10.0;
    double preClose = 0.0;    // 0: the last price
    double upperLimit = 0.0;  // 0: preClose + 10 %
    double lowerLimit = 0.0;  // 0: preClose - 10 %
    bool hasFill = false;     // `fill` overrides the server's rule for this instrument
    FillRule fill = FillRule::Instant;
};

struct SimPosition {
    std::string accountId;
    std::string market;
    std::string code;
    long long volume = 0;
    double price = 0.0;
};

struct SimError {
    int id = 300000;
    std::string message;
    // true: {"status": 1, "params": {"ErrorID", "ErrorMsg"}} (a failed request);
    // false: a normal answer whose "error" holds the pair (a refused service).
    bool asStatus = false;
};

struct SimBehaviour {
    FillRule fill = FillRule::Instant;
    double partialRatio = 0.5;  // share filled by the partial rule (at least one unit)
    std::string rejectMessage = "资金不足";
    int rejectErrorId = 1;
    std::map<std::string, int> delays;       // operation -> milliseconds before the answer
    std::map<std::string, SimError> errors;  // operation -> error answer
    int dropAfterRequests = 0;               // > 0: a connection is closed instead of
                                             // answering its request N + 1
    std::string dropOnOperation;             // this operation closes the connection
    int loginResult = 0;                     // "result" of the login reply
    std::string loginReason;                 // "reason" when not empty
    int pageSize = 100;                      // records per streamed part
    // Not empty: the login-status push of an account login is sent just ahead of the
    // next answer of this operation on the connection, not after the login's own answer.
    std::string loginStatusBefore;
    bool answerWithoutOrderId = false;  // createCommand answers success without "id"
};

struct SimData {
    std::string userName = "demo";
    std::string password;  // empty: any password is accepted
    int userType = 200;
    // The "module_auth" text of the login reply.
    std::string moduleAuth;
    std::string tradeDay;  // empty: today, yyyymmdd
    std::vector<std::string> markets;
    int maxNum = 0;
    int stockDurationMilliSec = 0;
    std::string sessionTag = "sim";
    int firstOrderId = 1001;
    std::vector<SimAccount> accounts;
    std::vector<SimProduct> products;
    std::vector<SimInstrument> instruments;
    std::vector<SimPosition> positions;
    SimBehaviour behaviour;
};

// The rights text for stock and futures trading.
std::string defaultModuleAuth();

// One stock account "880001" (broker type 2) in product 1, user "demo",
// instruments SH 600000 and SZ 000001, and the instant fill rule.
SimData defaultSimData();

// Parses a data file's text. On failure returns false and a message naming the
// place ("accounts[1].accountId: expected a string"); `out` is then unchanged.
bool parseSimData(const std::string& json, SimData& out, std::string& error);
// Reads and parses a file; an unreadable file is an error like a bad one.
bool loadSimData(const std::string& path, SimData& out, std::string& error);

}  // namespace sim
