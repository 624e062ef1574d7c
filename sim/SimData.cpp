#include "sim/SimData.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace sim {

namespace {

// A JSON value with the path that leads to it, for error messages.
class Node {
  public:
    Node(const rapidjson::Value& value, std::string path)
        : m_value(value), m_path(std::move(path)) {}

    const rapidjson::Value& value() const { return m_value; }
    const std::string& path() const { return m_path; }

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error((m_path.empty() ? std::string("data") : m_path) + ": " + what);
    }

    void expectObject() const {
        if (!m_value.IsObject()) {
            fail("expected an object");
        }
    }

    bool has(const char* key) const { return m_value.IsObject() && m_value.HasMember(key); }

    Node child(const char* key) const {
        return Node(m_value[key], m_path.empty() ? key : m_path + "." + key);
    }

    Node item(rapidjson::SizeType i) const {
        return Node(m_value[i], m_path + "[" + std::to_string(i) + "]");
    }

    std::string str() const {
        if (!m_value.IsString()) {
            fail("expected a string");
        }
        return std::string(m_value.GetString(), m_value.GetStringLength());
    }

    int integer() const {
        if (!m_value.IsInt()) {
            fail("expected a 32-bit integer");
        }
        return m_value.GetInt();
    }

    long long int64() const {
        if (!m_value.IsInt64()) {
            fail("expected an integer");
        }
        return m_value.GetInt64();
    }

    double number() const {
        if (!m_value.IsNumber()) {
            fail("expected a number");
        }
        return m_value.GetDouble();
    }

    bool boolean() const {
        if (!m_value.IsBool()) {
            fail("expected true or false");
        }
        return m_value.GetBool();
    }

    rapidjson::SizeType arraySize() const {
        if (!m_value.IsArray()) {
            fail("expected an array");
        }
        return m_value.Size();
    }

    std::vector<std::string> strings() const {
        std::vector<std::string> out;
        for (rapidjson::SizeType i = 0; i < arraySize(); ++i) {
            out.push_back(item(i).str());
        }
        return out;
    }

    // Optional members.
    void get(const char* key, std::string& out) const {
        if (has(key))
            out = child(key).str();
    }
    void get(const char* key, int& out) const {
        if (has(key))
            out = child(key).integer();
    }
    void get(const char* key, long long& out) const {
        if (has(key))
            out = child(key).int64();
    }
    void get(const char* key, double& out) const {
        if (has(key))
            out = child(key).number();
    }
    void get(const char* key, bool& out) const {
        if (has(key))
            out = child(key).boolean();
    }
    void get(const char* key, std::vector<std::string>& out) const {
        if (has(key))
            out = child(key).strings();
    }

    std::string required(const char* key) const {
        if (!has(key)) {
            fail(std::string("missing \"") + key + "\"");
        }
        return child(key).str();
    }

  private:
    const rapidjson::Value& m_value;
    std::string m_path;
};

FillRule readFill(const Node& node) {
    FillRule rule;
    if (!parseFillRule(node.str(), rule)) {
        node.fail("expected \"instant\", \"partial\", \"reject\" or \"none\"");
    }
    return rule;
}

SimAccount readAccount(const Node& n) {
    n.expectObject();
    SimAccount a;
    a.accountId = n.required("accountId");
    n.get("brokerType", a.brokerType);
    n.get("platformId", a.platformId);
    n.get("brokerId", a.brokerId);
    n.get("brokerName", a.brokerName);
    n.get("accountType", a.accountType);
    n.get("accountName", a.accountName);
    n.get("subAccount", a.subAccount);
    n.get("shAccount", a.shAccount);
    n.get("szAccount", a.szAccount);
    n.get("balance", a.balance);
    return a;
}

SimProduct readProduct(const Node& n) {
    n.expectObject();
    SimProduct p;
    if (!n.has("id")) {
        n.fail("missing \"id\"");
    }
    n.get("id", p.id);
    n.get("name", p.name);
    if (n.has("workFlows")) {
        const Node flows = n.child("workFlows");
        for (rapidjson::SizeType i = 0; i < flows.arraySize(); ++i) {
            const Node f = flows.item(i);
            f.expectObject();
            SimWorkFlow w;
            if (!f.has("id")) {
                f.fail("missing \"id\"");
            }
            f.get("id", w.id);
            f.get("accounts", w.accounts);
            f.get("users", w.users);
            f.get("parentFlowId", w.parentFlowId);
            f.get("type", w.type);
            f.get("nonstandard", w.nonstandard);
            p.workFlows.push_back(w);
        }
    }
    if (n.has("portfolios")) {
        const Node list = n.child("portfolios");
        for (rapidjson::SizeType i = 0; i < list.arraySize(); ++i) {
            const Node f = list.item(i);
            f.expectObject();
            SimPortfolio portfolio;
            if (!f.has("id")) {
                f.fail("missing \"id\"");
            }
            f.get("id", portfolio.id);
            f.get("name", portfolio.name);
            p.portfolios.push_back(portfolio);
        }
    }
    return p;
}

SimInstrument readInstrument(const Node& n) {
    n.expectObject();
    SimInstrument s;
    s.market = n.required("market");
    s.code = n.required("code");
    n.get("name", s.name);
    n.get("lastPrice", s.lastPrice);
    n.get("preClose", s.preClose);
    n.get("upperLimit", s.upperLimit);
    n.get("lowerLimit", s.lowerLimit);
    if (n.has("fill")) {
        s.hasFill = true;
        s.fill = readFill(n.child("fill"));
    }
    if (s.lastPrice <= 0) {
        n.child("lastPrice").fail("must be positive");
    }
    return s;
}

SimPosition readPosition(const Node& n) {
    n.expectObject();
    SimPosition p;
    p.accountId = n.required("accountId");
    p.market = n.required("market");
    p.code = n.required("code");
    n.get("volume", p.volume);
    n.get("price", p.price);
    if (p.volume < 0) {
        n.child("volume").fail("must not be negative");
    }
    return p;
}

SimError readError(const Node& n) {
    n.expectObject();
    SimError e;
    n.get("ErrorID", e.id);
    n.get("ErrorMsg", e.message);
    n.get("asStatus", e.asStatus);
    return e;
}

void readBehaviour(const Node& n, SimBehaviour& b) {
    n.expectObject();
    if (n.has("fill")) {
        b.fill = readFill(n.child("fill"));
    }
    n.get("partialRatio", b.partialRatio);
    if (b.partialRatio <= 0 || b.partialRatio >= 1) {
        n.fail("partialRatio must lie between 0 and 1");
    }
    n.get("rejectMessage", b.rejectMessage);
    n.get("rejectErrorId", b.rejectErrorId);
    if (n.has("delays")) {
        const Node d = n.child("delays");
        d.expectObject();
        for (auto it = d.value().MemberBegin(); it != d.value().MemberEnd(); ++it) {
            const std::string op = it->name.GetString();
            const int ms = d.child(op.c_str()).integer();
            if (ms < 0) {
                d.child(op.c_str()).fail("must not be negative");
            }
            b.delays[op] = ms;
        }
    }
    if (n.has("errors")) {
        const Node d = n.child("errors");
        d.expectObject();
        for (auto it = d.value().MemberBegin(); it != d.value().MemberEnd(); ++it) {
            const std::string op = it->name.GetString();
            b.errors[op] = readError(d.child(op.c_str()));
        }
    }
    n.get("dropAfterRequests", b.dropAfterRequests);
    n.get("dropOnOperation", b.dropOnOperation);
    n.get("loginResult", b.loginResult);
    n.get("loginReason", b.loginReason);
    n.get("pageSize", b.pageSize);
    if (b.pageSize < 1) {
        n.child("pageSize").fail("must be at least 1");
    }
}

// "moduleAuth" as an object of trading-kind rights: the login reply's text,
// with the rights in file order.
std::string moduleAuthText(const Node& n) {
    if (n.value().IsString()) {
        return n.str();
    }
    n.expectObject();
    std::string text = "{\"mdl_tradetype\":{";
    std::string extra;
    bool first = true;
    for (auto it = n.value().MemberBegin(); it != n.value().MemberEnd(); ++it) {
        const std::string name = it->name.GetString();
        const int value = n.child(name.c_str()).integer();
        const std::string entry = "\"" + name + "\":" + std::to_string(value);
        if (name.compare(0, 9, "mdl_auth_") == 0) {
            extra += (extra.empty() ? "" : ",") + entry;
            continue;
        }
        text += (first ? "" : ",") + entry;
        first = false;
    }
    text += "}";
    if (!extra.empty()) {
        text += ",\"mdl_auth\":{" + extra + "}";
    }
    return text + "}";
}

void checkReferences(const SimData& d) {
    std::map<std::string, int> ids;
    for (const SimAccount& a : d.accounts) {
        if (a.accountId.empty()) {
            throw std::runtime_error("accounts: an account id is empty");
        }
        if (++ids[a.accountId] > 1) {
            throw std::runtime_error("accounts: account id \"" + a.accountId +
                                     "\" is listed twice");
        }
    }
    for (const SimProduct& p : d.products) {
        for (const SimWorkFlow& w : p.workFlows) {
            for (const std::string& id : w.accounts) {
                if (ids.count(id) == 0) {
                    throw std::runtime_error("products: work flow " + std::to_string(w.id) +
                                             " names unknown account \"" + id + "\"");
                }
            }
        }
    }
    for (const SimPosition& p : d.positions) {
        if (ids.count(p.accountId) == 0) {
            throw std::runtime_error("positions: unknown account \"" + p.accountId + "\"");
        }
    }
}

}  // namespace

bool parseFillRule(const std::string& text, FillRule& out) {
    static const std::pair<const char*, FillRule> kRules[] = {{"instant", FillRule::Instant},
                                                              {"partial", FillRule::Partial},
                                                              {"reject", FillRule::Reject},
                                                              {"none", FillRule::None}};
    for (const auto& r : kRules) {
        if (text == r.first) {
            out = r.second;
            return true;
        }
    }
    return false;
}

const char* fillRuleName(FillRule rule) {
    switch (rule) {
        case FillRule::Instant:
            return "instant";
        case FillRule::Partial:
            return "partial";
        case FillRule::Reject:
            return "reject";
        case FillRule::None:
            return "none";
    }
    return "instant";
}

std::string defaultModuleAuth() {
    return "{\"mdl_tradetype\":{\"mdl_tradetype_future\":1,\"mdl_tradetype_stock\":1},"
           "\"mdl_auth\":{\"mdl_auth_stock_option_shenzhen\":0}}";
}

SimData defaultSimData() {
    SimData d;
    d.moduleAuth = defaultModuleAuth();
    d.markets = {"SH", "SZ"};
    SimAccount a;
    a.brokerType = 2;
    a.brokerId = "sim";
    a.brokerName = "模拟券商";
    a.accountId = "880001";
    a.accountName = "模拟账号";
    a.shAccount = "A000000001";
    a.szAccount = "0000000001";
    d.accounts.push_back(a);
    SimProduct p;
    p.id = 1;
    p.name = "模拟产品";
    SimWorkFlow w;
    w.id = 11;
    w.accounts = {"880001"};
    w.users = {"demo"};
    p.workFlows.push_back(w);
    p.portfolios.push_back(SimPortfolio{101, "默认组合"});
    d.products.push_back(p);
    SimInstrument s;
    s.market = "SH";
    s.code = "600000";
    s.name = "浦发银行";
    s.lastPrice = 10.0;
    d.instruments.push_back(s);
    s.market = "SZ";
    s.code = "000001";
    s.name = "平安银行";
    s.lastPrice = 12.5;
    d.instruments.push_back(s);
    return d;
}

bool parseSimData(const std::string& json, SimData& out, std::string& error) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        error = "data: JSON error at offset " + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    try {
        const Node root(doc, "");
        root.expectObject();
        SimData d;
        d.moduleAuth = defaultModuleAuth();
        if (root.has("user")) {
            const Node u = root.child("user");
            u.expectObject();
            u.get("name", d.userName);
            u.get("password", d.password);
            u.get("type", d.userType);
            if (u.has("moduleAuth")) {
                d.moduleAuth = moduleAuthText(u.child("moduleAuth"));
            }
        }
        root.get("tradeDay", d.tradeDay);
        root.get("markets", d.markets);
        root.get("sessionTag", d.sessionTag);
        root.get("firstOrderId", d.firstOrderId);
        if (root.has("serverConfig")) {
            const Node c = root.child("serverConfig");
            c.expectObject();
            c.get("maxNum", d.maxNum);
            c.get("stockDurationMilliSec", d.stockDurationMilliSec);
        }
        if (root.has("accounts")) {
            const Node list = root.child("accounts");
            for (rapidjson::SizeType i = 0; i < list.arraySize(); ++i) {
                d.accounts.push_back(readAccount(list.item(i)));
            }
        }
        if (root.has("products")) {
            const Node list = root.child("products");
            for (rapidjson::SizeType i = 0; i < list.arraySize(); ++i) {
                d.products.push_back(readProduct(list.item(i)));
            }
        }
        if (root.has("instruments")) {
            const Node list = root.child("instruments");
            for (rapidjson::SizeType i = 0; i < list.arraySize(); ++i) {
                d.instruments.push_back(readInstrument(list.item(i)));
            }
        }
        if (root.has("positions")) {
            const Node list = root.child("positions");
            for (rapidjson::SizeType i = 0; i < list.arraySize(); ++i) {
                d.positions.push_back(readPosition(list.item(i)));
            }
        }
        if (root.has("behaviour")) {
            readBehaviour(root.child("behaviour"), d.behaviour);
        }
        if (d.markets.empty()) {
            for (const SimInstrument& s : d.instruments) {
                bool seen = false;
                for (const std::string& m : d.markets) {
                    seen = seen || m == s.market;
                }
                if (!seen) {
                    d.markets.push_back(s.market);
                }
            }
        }
        checkReferences(d);
        out = d;
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool loadSimData(const std::string& path, SimData& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseSimData(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace sim
