#include "sim/SimServer.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>

#include "libs/base/src/net/NetConnection.h"
#include "libs/base/src/net/RPCServer.h"
#include "qzservice/RecordModules.h"
#include "qzservice/RecordTypeIds.h"
#include "qzservice/TypeManager.h"
#include "qzservice/rpc_ClientTraderCommon.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "utils/commonFunc.h"
#include "utils/sha1.h"

namespace sim {

namespace {

const char* const kHost = "127.0.0.1";
const char* const kTradeMethod = "future_trade";
const char* const kProxyMethod = "proxy";

// Order-command statuses.
const int kCmdRunning = 2;
const int kCmdCancelling = 3;
const int kCmdFinished = 4;
const int kCmdCancelled = 5;

// Exchange order statuses (characters of the exchange's status code).
const int kEntrustReported = '2';
const int kEntrustPartCancelled = '5';
const int kEntrustCancelled = '6';
const int kEntrustPartTraded = '7';
const int kEntrustTraded = '8';
const int kEntrustRejected = '9';

const int kDirectionBuy = '0';
const int kDirectionSell = '1';

struct Push {
    std::string method;
    bson::BSONObj params;
};

// What one request makes the server send: the answer (or none) and the pushes
// that follow it, in order.
struct Action {
    bool answer = true;
    int status = 0;
    std::vector<Push> before;          // pushes sent ahead of the answer
    std::vector<bson::BSONObj> parts;  // one frame each
    std::vector<Push> pushes;
};

bson::BSONObj okError() {
    return BSON("ErrorID" << 0 << "ErrorMsg"
                          << "");
}

bson::BSONObj errorPair(int id, const std::string& message) {
    return BSON("ErrorID" << id << "ErrorMsg" << message);
}

// {"error": {"ErrorID", "ErrorMsg"}} as a normal answer.
Action serviceError(int id, const std::string& message) {
    Action a;
    a.parts.push_back(BSON("error" << errorPair(id, message)));
    return a;
}

void appendRecord(bson::BSONObjBuilder& b, const char* name, const qzservice::IData& record) {
    bson::BSONObjBuilder sub(b.subobjStart(name));
    record.appendElements(sub);
    sub.done();
}

template <class P>
void appendRecords(bson::BSONObjBuilder& b, const char* name, const std::vector<P>& records) {
    bson::BSONArrayBuilder list(b.subarrayStart(name));
    for (const P& record : records) {
        bson::BSONObjBuilder item(list.subobjStart());
        record->appendElements(item);
        item.done();
    }
    list.done();
}

std::string today(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

int platformOf(const std::string& market) {
    if (market == "SH" || market == "SZ" || market == "BJ") {
        return 10001;
    }
    return 20001;
}

bool isBuy(int operation) {
    static const int kBuys[] = {0, 12, 13, 16, 18, 20, 22, 32, 35, 42, 44, 46, 48, 57, 59};
    return std::find(std::begin(kBuys), std::end(kBuys), operation) != std::end(kBuys);
}

std::string sha1Hex(const std::string& text) {
    unsigned char digest[20];
    sha1_checksum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[41];
    hexlify(hex, digest, 20);
    return std::string(hex, 40);
}

// The embedded document of an object or array element; empty otherwise.
bson::BSONObj subDocument(const bson::BSONObj& doc, const char* name) {
    const bson::BSONElement e = doc.getField(name);
    if (e.type() == bson::Object || e.type() == bson::Array) {
        return e.embeddedObject();
    }
    return bson::BSONObj();
}

int intField(const bson::BSONObj& doc, const char* name, int fallback) {
    const bson::BSONElement e = doc.getField(name);
    return e.isNumber() ? e.numberInt() : fallback;
}

std::string textField(const bson::BSONObj& doc, const char* name) {
    const bson::BSONElement e = doc.getField(name);
    return e.type() == bson::String ? e.String() : std::string();
}

bool looksLikeRecord(const bson::BSONObj& doc) {
    const char* first = doc.firstElementFieldName();
    return std::string(first) == "_t" || std::string(first) == "_typeId" ||
           std::string(first) == "_tID";
}

}  // namespace

void registerRecords() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < qzservice::kRecordModuleCount; ++i) {
            qzservice::kRecordModules[i].regist();
        }
    });
}

struct SimServer::Impl {
    struct ConnState {
        int requests = 0;
        bool loggedIn = false;
        std::set<std::string> quotes;  // "SH.600000"
        // Login-status pushes of account logins kept for the answer of loginStatusBefore.
        std::vector<Push> heldStatus;
    };
    struct Funds {
        double cash = 0.0;
        double commission = 0.0;
    };
    struct Holding {
        long long volume = 0;
        double cost = 0.0;  // average price
    };

    explicit Impl(const SimData& d) : data(d), behaviour(d.behaviour), work(io.get_executor()) {
        registerRecords();
        if (data.tradeDay.empty()) {
            data.tradeDay = today("%Y%m%d");
        }
        nextOrderId = data.firstOrderId;
        for (const SimAccount& a : data.accounts) {
            auto info = boost::make_shared<qzservice::CAccountInfo>();
            info->m_nBrokerType = a.brokerType;
            info->m_nPlatformID = a.platformId;
            info->m_strBrokerID = a.brokerId;
            info->m_strBrokerName = a.brokerName;
            info->m_nAccountType = a.accountType;
            info->m_strAccountID = a.accountId;
            info->m_strAccountName = a.accountName;
            info->m_strSubAccount = a.subAccount;
            info->m_strSHAccount = a.shAccount;
            info->m_strSZAccount = a.szAccount;
            accounts[a.accountId] = info;
            funds[a.accountId].cash = a.balance;
        }
        for (const SimPosition& p : data.positions) {
            Holding& h = holdings[holdingKey(p.accountId, p.market, p.code)];
            h.volume += p.volume;
            h.cost = p.price;
        }
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([this] { io.run(); });
        }
    }

    // Delayed answers still waiting are dropped; the handlers still queued
    // (cancelled waits, closes) run before the service goes, so that no server or
    // connection dies inside the service's own teardown.
    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& weak : timers) {
                if (auto timer = weak.lock()) {
                    timer->cancel();
                }
            }
            timers.clear();
        }
        work.reset();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!io.stopped() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        io.stop();
        for (std::thread& t : threads) {
            t.join();
        }
    }

    static std::string holdingKey(const std::string& account, const std::string& market,
                                  const std::string& code) {
        return account + "|" + market + "|" + code;
    }

    const SimInstrument* instrument(const std::string& market, const std::string& code) const {
        for (const SimInstrument& s : data.instruments) {
            if (s.market == market && s.code == code) {
                return &s;
            }
        }
        return nullptr;
    }

    SimInstrument* instrument(const std::string& market, const std::string& code) {
        for (SimInstrument& s : data.instruments) {
            if (s.market == market && s.code == code) {
                return &s;
            }
        }
        return nullptr;
    }

    // The account of a received record, by its key fields.
    qzservice::CAccountInfoPtr findAccount(const qzservice::CAccountInfoPtr& wanted) const {
        if (!wanted) {
            return qzservice::CAccountInfoPtr();
        }
        const std::string key = wanted->getKey();
        for (const auto& entry : accounts) {
            if (entry.second->getKey() == key) {
                return entry.second;
            }
        }
        return qzservice::CAccountInfoPtr();
    }

    // ---- records -------------------------------------------------------

    boost::shared_ptr<qzservice::CPriceData> priceRecord(const SimInstrument& s) const {
        auto p = boost::make_shared<qzservice::CPriceData>();
        const double pre = s.preClose > 0 ? s.preClose : s.lastPrice;
        p->m_nPlatformId = platformOf(s.market);
        p->m_strTradingDay = data.tradeDay;
        p->m_strExchangeID = s.market;
        p->m_strInstrumentID = s.code;
        p->m_strInstrumentName = s.name;
        p->m_strExchangeInstID = s.code;
        p->m_dLastPrice = s.lastPrice;
        p->m_dPreClosePrice = pre;
        p->m_dOpenPrice = pre;
        p->m_dHighestPrice = std::max(pre, s.lastPrice);
        p->m_dLowestPrice = std::min(pre, s.lastPrice);
        p->m_dUpperLimitPrice = s.upperLimit > 0 ? s.upperLimit : std::round(pre * 110) / 100;
        p->m_dLowerLimitPrice = s.lowerLimit > 0 ? s.lowerLimit : std::round(pre * 90) / 100;
        p->m_dUpDown = s.lastPrice - pre;
        p->m_dUpDownRate = pre > 0 ? (s.lastPrice - pre) / pre : 0.0;
        p->m_nVolume = 0;
        p->m_dTurnover = 0.0;
        p->m_dBidPrice1 = s.lastPrice;
        p->m_nBidVolume1 = 100;
        p->m_dAskPrice1 = s.lastPrice;
        p->m_nAskVolume1 = 100;
        p->m_strUpdateTime = today("%H:%M:%S");
        p->m_nUpdateMillisec = 0;
        return p;
    }

    double stockValue(const std::string& accountId) const {
        double value = 0.0;
        for (const auto& entry : holdings) {
            const std::string prefix = accountId + "|";
            if (entry.first.compare(0, prefix.size(), prefix) != 0 || entry.second.volume == 0) {
                continue;
            }
            const std::string rest = entry.first.substr(prefix.size());
            const size_t bar = rest.find('|');
            const SimInstrument* s = instrument(rest.substr(0, bar), rest.substr(bar + 1));
            value += entry.second.volume * (s ? s->lastPrice : entry.second.cost);
        }
        return value;
    }

    boost::shared_ptr<qzservice::CAccountDetail> accountDetail(const std::string& accountId) const {
        auto d = boost::make_shared<qzservice::CAccountDetail>();
        const auto info = accounts.find(accountId);
        if (info != accounts.end()) {
            d->m_accountInfo = info->second;
        }
        const auto f = funds.find(accountId);
        const double cash = f == funds.end() ? 0.0 : f->second.cash;
        const double value = stockValue(accountId);
        d->m_dAvailable = cash;
        d->m_dStockValue = value;
        d->m_dInstrumentValue = value;
        d->m_dBalance = cash + value;
        d->m_dAssetBalance = cash + value;
        d->m_dPreBalance = cash + value;
        d->m_dFrozenCash = 0.0;
        d->m_dFrozenMargin = 0.0;
        d->m_dFrozenCommission = 0.0;
        d->m_dCommission = f == funds.end() ? 0.0 : f->second.commission;
        d->m_dPositionProfit = 0.0;
        d->m_dCloseProfit = 0.0;
        d->m_dCurrMargin = 0.0;
        d->m_strTradingDate = data.tradeDay;
        return d;
    }

    boost::shared_ptr<qzservice::CKvOrderTag> tagOf(const SimOrder& o) const {
        auto tag = boost::make_shared<qzservice::CKvOrderTag>();
        tag->m_nCommandID = o.id;
        tag->m_strRemark = o.remark;
        tag->m_strUser = data.userName;
        tag->m_strDate = data.tradeDay;
        return tag;
    }

    boost::shared_ptr<qzservice::COrderDetail> orderDetail(const SimOrder& o,
                                                           const std::string& error) const {
        auto d = boost::make_shared<qzservice::COrderDetail>();
        d->m_accountInfo = accounts.at(o.accountId);
        d->m_strExchangeID = o.market;
        d->m_strInstrumentID = o.code;
        const SimInstrument* s = instrument(o.market, o.code);
        d->m_strInstrumentName = s ? s->name : std::string();
        d->m_strOrderSysID = o.orderSysId;
        d->m_strOrderRef = std::to_string(o.id);
        d->m_nDirection = o.buy ? kDirectionBuy : kDirectionSell;
        d->m_nOrderPriceType = '2';
        d->m_dLimitPrice = o.price;
        d->m_nVolumeTotalOriginal = static_cast<int>(o.volume);
        d->m_nOrderStatus = o.entrustStatus;
        d->m_nVolumeTraded = static_cast<int>(o.traded);
        d->m_nVolumeTotal = static_cast<int>(o.volume - o.traded);
        d->m_dTradedPrice = o.traded > 0 ? o.price : 0.0;
        d->m_dTradeAmount = o.price * o.traded;
        d->m_strInsertDate = data.tradeDay;
        d->m_strInsertTime = today("%H:%M:%S");
        d->m_kvTag = tagOf(o);
        if (!error.empty()) {
            d->m_nErrorID = behaviour.rejectErrorId;
            d->m_strErrorMsg = error;
        } else {
            d->m_nErrorID = 0;
        }
        return d;
    }

    boost::shared_ptr<qzservice::CDealDetail> dealDetail(const SimOrder& o, long long volume) {
        auto d = boost::make_shared<qzservice::CDealDetail>();
        d->m_accountInfo = accounts.at(o.accountId);
        d->m_strExchangeID = o.market;
        d->m_strInstrumentID = o.code;
        const SimInstrument* s = instrument(o.market, o.code);
        d->m_strInstrumentName = s ? s->name : std::string();
        d->m_strTradeID = "T" + std::to_string(++nextTradeId);
        d->m_strOrderRef = std::to_string(o.id);
        d->m_strOrderSysID = o.orderSysId;
        d->m_nDirection = o.buy ? kDirectionBuy : kDirectionSell;
        d->m_dPrice = o.price;
        d->m_nVolume = static_cast<int>(volume);
        d->m_dTradeAmount = o.price * volume;
        d->m_strTradeDate = data.tradeDay;
        d->m_strTradeTime = today("%H:%M:%S");
        d->m_nOrderPriceType = '2';
        d->m_kvTag = tagOf(o);
        deals.push_back(d);
        return d;
    }

    boost::shared_ptr<qzservice::CPositionDetail> positionDetail(const std::string& key,
                                                                 const Holding& h) const {
        const size_t a = key.find('|');
        const size_t b = key.find('|', a + 1);
        const std::string accountId = key.substr(0, a);
        const std::string market = key.substr(a + 1, b - a - 1);
        const std::string code = key.substr(b + 1);
        auto p = boost::make_shared<qzservice::CPositionDetail>();
        p->m_accountInfo = accounts.at(accountId);
        p->m_strExchangeID = market;
        p->m_strInstrumentID = code;
        const SimInstrument* s = instrument(market, code);
        p->m_strInstrumentName = s ? s->name : std::string();
        p->m_nDirection = kDirectionBuy;
        p->m_nVolume = h.volume;
        p->m_nCanUseVolume = h.volume;
        p->m_dOpenPrice = h.cost;
        p->m_dOpenCost = h.cost * h.volume;
        p->m_dLastPrice = s ? s->lastPrice : h.cost;
        p->m_dMarketValue = h.volume * (s ? s->lastPrice : h.cost);
        p->m_strTradingDay = data.tradeDay;
        return p;
    }

    boost::shared_ptr<qzservice::CPositionStatics> positionStatics(const std::string& key,
                                                                   const Holding& h) const {
        const auto detail = positionDetail(key, h);
        auto p = boost::make_shared<qzservice::CPositionStatics>();
        p->m_accountInfo = detail->m_accountInfo;
        p->m_strExchangeID = detail->m_strExchangeID;
        p->m_strInstrumentID = detail->m_strInstrumentID;
        p->m_strInstrumentName = detail->m_strInstrumentName;
        p->m_nDirection = kDirectionBuy;
        p->m_nPosition = h.volume;
        p->m_nCanUseVolume = h.volume;
        p->m_nCanCloseVol = h.volume;
        p->m_dOpenCost = h.cost * h.volume;
        p->m_dPositionCost = h.cost * h.volume;
        p->m_dAvgPrice = h.cost;
        p->m_dOpenPrice = h.cost;
        p->m_dLastPrice = detail->m_dLastPrice;
        p->m_dInstrumentValue = detail->m_dMarketValue;
        p->m_dFloatProfit = detail->m_dMarketValue - h.cost * h.volume;
        p->m_dPositionProfit = p->m_dFloatProfit;
        return p;
    }

    // The order command as pushed: the one received, with id and status.
    qzservice::COrderCommandPtr commandRecord(int id) const {
        const auto it = commands.find(id);
        if (it == commands.end()) {
            return qzservice::COrderCommandPtr();
        }
        auto copy = boost::static_pointer_cast<qzservice::COrderCommand>(it->second->copy());
        const auto o = orders.find(id);
        if (o != orders.end()) {
            copy->m_eStatus = o->second.commandStatus;
        }
        return copy;
    }

    static Push dataPush(const qzservice::CAccountInfoPtr& account,
                         const qzservice::IData& record) {
        bson::BSONObjBuilder b;
        appendRecord(b, "accountInfo", *account);
        appendRecord(b, "resp", record);
        b.append("error", okError());
        return Push{"pushData", b.obj()};
    }

    // The command with the order's current status, which may run ahead of the
    // book while one request's pushes are being built.
    Push commandPush(const SimOrder& o) const {
        auto cmd = boost::static_pointer_cast<qzservice::COrderCommand>(commands.at(o.id)->copy());
        cmd->m_eStatus = o.commandStatus;
        return dataPush(accounts.at(o.accountId), *cmd);
    }

    // ---- operations ----------------------------------------------------

    Action login(const bson::BSONObj& envelope, ConnState& conn) {
        const bson::BSONObj param = subDocument(envelope, "param");
        const std::string user = textField(param, "user");
        const std::string pass = textField(param, "pass");
        bson::BSONObjBuilder b;
        b.append("currenttime", static_cast<int>(std::time(nullptr)));
        int result = behaviour.loginResult;
        std::string reason = behaviour.loginReason;
        if (result == 0 && user != data.userName) {
            result = 9;
            reason = "用户不存在";
        } else if (result == 0 && !data.password.empty() && pass != sha1Hex(data.password)) {
            result = 8;
            reason = "密码输入错误";
        }
        b.append("result", result);
        if (result != 0) {
            if (!reason.empty()) {
                b.append("reason", reason);
            }
        } else {
            conn.loggedIn = true;
            b.append("sessionTag", data.sessionTag);
            b.append("module_auth", data.moduleAuth);
        }
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action marketAndTradeDay() const {
        bson::BSONObjBuilder b;
        bson::BSONArrayBuilder markets(b.subarrayStart("markets"));
        for (const std::string& m : data.markets) {
            markets.append(m);
        }
        markets.done();
        bson::BSONArrayBuilder days(b.subarrayStart("tradeDays"));
        for (size_t i = 0; i < data.markets.size(); ++i) {
            days.append(data.tradeDay);
        }
        days.done();
        b.append("error", okError());
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action serverConfig() const {
        Action a;
        a.parts.push_back(BSON("maxNum" << data.maxNum << "stockDurationMilliSec"
                                        << data.stockDurationMilliSec << "error" << okError()));
        return a;
    }

    Action queryCommands(const bson::BSONObj& param) const {
        const int start = std::max(0, intField(param, "nStartId", 0));
        const int limit = std::max(0, intField(param, "nLimit", 10000));
        std::vector<qzservice::COrderCommandPtr> page;
        int index = 0;
        for (const auto& entry : commands) {
            if (index >= start && static_cast<int>(page.size()) < limit) {
                page.push_back(commandRecord(entry.first));
            }
            ++index;
        }
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecords(b, "cmds", page);
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action userInfo() const {
        auto resp = boost::make_shared<qzservice::CGetUserInfoResp>();
        auto user = boost::make_shared<qzservice::CUserInfo>();
        user->m_nId = 1;
        user->m_strUserName = data.userName;
        user->m_bActive = true;
        user->m_eKvUserType = data.userType;
        resp->m_userInfo = user;
        for (const auto& entry : accounts) {
            resp->m_accounts.push_back(entry.second);
        }
        for (const SimProduct& sp : data.products) {
            auto product = boost::make_shared<qzservice::CProduct>();
            product->m_nId = sp.id;
            product->m_strName = sp.name;
            for (const SimWorkFlow& sw : sp.workFlows) {
                auto flow = boost::make_shared<qzservice::CProductWorkFlow>();
                flow->m_nId = sw.id;
                flow->m_nProductId = sp.id;
                flow->m_nParentFlowId = sw.parentFlowId;
                flow->m_eWorkFlowType = sw.type;
                flow->m_bIsNonstandard = sw.nonstandard;
                for (const std::string& id : sw.accounts) {
                    flow->m_accounts.push_back(accounts.at(id));
                    product->m_accounts.push_back(accounts.at(id));
                }
                auto node = boost::make_shared<qzservice::CProductWorkFlowNode>();
                node->m_nId = sw.id * 10 + 1;
                node->m_users = sw.users;
                flow->m_nodes.push_back(node);
                product->m_workFlows.push_back(flow);
            }
            resp->m_products.push_back(product);
        }
        resp->m_serverTime = static_cast<int>(std::time(nullptr));
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecord(b, "response", *resp);
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action accountLogin(const qzservice::IDataPtr& record) const {
        auto wanted = boost::dynamic_pointer_cast<qzservice::CAccountInfo>(record);
        const qzservice::CAccountInfoPtr account = findAccount(wanted);
        if (!account) {
            return serviceError(200004, "未找到账号");
        }
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecord(b, "response", *account);
        Action a;
        a.parts.push_back(b.obj());
        bson::BSONObjBuilder p;
        appendRecord(p, "accountInfo", *account);
        p.append("status", 0);
        p.append("errorMsg", "");
        a.pushes.push_back(Push{"pushLoginStatus", p.obj()});
        return a;
    }

    Action portfolios(const bson::BSONObj& param) const {
        const int id = intField(param, "nId", INT_MAX);
        std::vector<boost::shared_ptr<qzservice::CPortfolioInfo>> infos;
        std::vector<boost::shared_ptr<qzservice::CPortfolioStat>> stats;
        for (const SimProduct& p : data.products) {
            if (p.id != id) {
                continue;
            }
            for (const SimPortfolio& sp : p.portfolios) {
                auto info = boost::make_shared<qzservice::CPortfolioInfo>();
                info->m_nId = sp.id;
                info->m_strName = sp.name;
                info->m_nProductId = p.id;
                infos.push_back(info);
                auto stat = boost::make_shared<qzservice::CPortfolioStat>();
                stat->m_nId = sp.id;
                stats.push_back(stat);
            }
        }
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecords(b, "infos", infos);
        appendRecords(b, "stats", stats);
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    void fill(SimOrder& o, long long volume, Action& a) {
        o.traded += volume;
        const double amount = o.price * volume;
        Holding& h = holdings[holdingKey(o.accountId, o.market, o.code)];
        Funds& f = funds[o.accountId];
        if (o.buy) {
            const double total = h.cost * h.volume + amount;
            h.volume += volume;
            h.cost = h.volume > 0 ? total / h.volume : 0.0;
            f.cash -= amount;
        } else {
            h.volume -= volume;
            f.cash += amount;
        }
        o.entrustStatus = o.traded == o.volume ? kEntrustTraded : kEntrustPartTraded;
        const qzservice::CAccountInfoPtr account = accounts.at(o.accountId);
        a.pushes.push_back(dataPush(account, *orderDetail(o, std::string())));
        a.pushes.push_back(dataPush(account, *dealDetail(o, volume)));
        a.pushes.push_back(dataPush(account, *accountDetail(o.accountId)));
    }

    Action createCommand(const qzservice::IDataPtr& record) {
        auto cmd = boost::dynamic_pointer_cast<qzservice::COrderCommand>(record);
        if (!cmd) {
            return serviceError(200006, "您输入的参数有误");
        }
        if (cmd->m_stockParams.empty()) {
            return serviceError(200006, "指令没有下单参数");
        }
        const qzservice::CCodeOrderParam& param = cmd->m_stockParams.front();
        const qzservice::CAccountInfoPtr account = findAccount(param.m_account);
        if (!account) {
            return serviceError(200004, "未找到账号");
        }
        const SimInstrument* s = instrument(param.m_stock.m_strMarket, param.m_stock.m_strCode);
        if (!s) {
            return serviceError(
                200006, "未找到合约 " + param.m_stock.m_strMarket + "." + param.m_stock.m_strCode);
        }
        if (param.m_nNum <= 0 || param.m_nNum == LLONG_MAX) {
            return serviceError(200006, "委托数量有误");
        }
        SimOrder o;
        o.id = nextOrderId++;
        o.accountId = account->m_strAccountID;
        o.market = s->market;
        o.code = s->code;
        o.buy = isBuy(param.m_eOperationType);
        o.price =
            param.m_dFixPrice > 0 && param.m_dFixPrice < DBL_MAX ? param.m_dFixPrice : s->lastPrice;
        o.volume = param.m_nNum;
        o.commandStatus = kCmdRunning;
        o.entrustStatus = kEntrustReported;
        o.orderSysId = std::to_string(100000 + o.id);
        o.remark = !cmd->m_strCmdLog.empty() ? cmd->m_strCmdLog : cmd->m_strRemark;
        auto stored = boost::static_pointer_cast<qzservice::COrderCommand>(cmd->copy());
        stored->m_nID = o.id;
        stored->m_strTradingDay = data.tradeDay;
        stored->m_strSessionTag = data.sessionTag;
        commands[o.id] = stored;

        Action a;
        if (behaviour.answerWithoutOrderId) {
            a.parts.push_back(BSON("error" << okError()));
        } else {
            a.parts.push_back(BSON("error" << okError() << "id" << o.id));
        }
        a.pushes.push_back(commandPush(o));
        a.pushes.push_back(dataPush(account, *orderDetail(o, std::string())));

        FillRule rule = s->hasFill ? s->fill : behaviour.fill;
        std::string refusal = behaviour.rejectMessage;
        const Holding& held = holdings[holdingKey(o.accountId, o.market, o.code)];
        if (o.buy && o.price * o.volume > funds[o.accountId].cash) {
            rule = FillRule::Reject;
            refusal = "可用资金不足";
        } else if (!o.buy && o.volume > held.volume) {
            rule = FillRule::Reject;
            refusal = "可用持仓不足";
        }
        switch (rule) {
            case FillRule::Instant:
                fill(o, o.volume, a);
                o.commandStatus = kCmdFinished;
                a.pushes.push_back(commandPush(o));
                break;
            case FillRule::Partial: {
                long long part = static_cast<long long>(o.volume * behaviour.partialRatio);
                part = std::max(1LL, std::min(part, o.volume - 1));
                if (o.volume == 1) {
                    break;  // nothing to split: stays working
                }
                fill(o, part, a);
                break;
            }
            case FillRule::Reject:
                o.entrustStatus = kEntrustRejected;
                a.pushes.push_back(dataPush(account, *orderDetail(o, refusal)));
                o.commandStatus = kCmdFinished;
                commands[o.id]->m_strMsg = refusal;
                a.pushes.push_back(commandPush(o));
                break;
            case FillRule::None:
                break;
        }
        orders[o.id] = o;
        return a;
    }

    Action cancelOrder(int id, bool withResp, const qzservice::IDataPtr& record) {
        const auto it = orders.find(id);
        if (it == orders.end()) {
            return serviceError(300000, "指令不存在");
        }
        SimOrder& o = it->second;
        if (o.commandStatus > kCmdCancelling) {
            return serviceError(300000, "指令已结束，不能撤销");
        }
        Action a;
        bson::BSONObjBuilder b;
        b.append("error", okError());
        if (withResp && record) {
            appendRecord(b, "resp", *record);
        }
        a.parts.push_back(b.obj());
        o.commandStatus = kCmdCancelling;
        a.pushes.push_back(commandPush(o));
        o.entrustStatus = o.traded > 0 ? kEntrustPartCancelled : kEntrustCancelled;
        a.pushes.push_back(dataPush(accounts.at(o.accountId), *orderDetail(o, std::string())));
        o.commandStatus = kCmdCancelled;
        a.pushes.push_back(commandPush(o));
        return a;
    }

    Action updateCommandStatus(const bson::BSONObj& param) {
        const int status = intField(param, "status", INT_MAX);
        if (status != kCmdCancelled) {
            return serviceError(300000, "不支持的指令状态 " + std::to_string(status));
        }
        return cancelOrder(intField(param, "id", INT_MAX), false, qzservice::IDataPtr());
    }

    Action cancel(const qzservice::IDataPtr& record) {
        auto info = boost::dynamic_pointer_cast<qzservice::COrderInfo>(record);
        if (!info) {
            return serviceError(200006, "您输入的参数有误");
        }
        int id = info->m_kvTag ? info->m_kvTag->m_nCommandID : INT_MAX;
        if (orders.count(id) == 0) {
            // Without a tag: by the exchange order id (futures ids come padded
            // with blanks in front) within the account.
            const qzservice::CAccountInfoPtr account = findAccount(info->m_accountInfo);
            std::string sysId = info->m_tag ? info->m_tag->orderSysId : std::string();
            sysId.erase(0, sysId.find_first_not_of(' ') == std::string::npos
                               ? sysId.size()
                               : sysId.find_first_not_of(' '));
            for (const auto& entry : orders) {
                const SimOrder& o = entry.second;
                if (account && !sysId.empty() && o.accountId == account->m_strAccountID &&
                    o.orderSysId == sysId) {
                    id = o.id;
                }
            }
        }
        return cancelOrder(id, true, record);
    }

    // The records of one generic query, in book order.
    std::vector<qzservice::IDataPtr> queryRecords(const qzservice::IDataPtr& record, bool& known) {
        std::vector<qzservice::IDataPtr> out;
        auto req = boost::dynamic_pointer_cast<qzservice::CQueryDataReq>(record);
        known = req != nullptr;
        if (!req) {
            return out;
        }
        std::string only;
        if (req->account) {
            const qzservice::CAccountInfoPtr account = findAccount(req->account);
            if (!account) {
                known = false;
                return out;
            }
            only = account->m_strAccountID;
        }
        const auto wanted = [&](const std::string& accountId) {
            return only.empty() || only == accountId;
        };
        switch (req->metaType) {
            case qzservice::kTypeIdOf<qzservice::CAccountDetail>:
                for (const auto& entry : accounts) {
                    if (wanted(entry.first)) {
                        out.push_back(accountDetail(entry.first));
                    }
                }
                break;
            case qzservice::kTypeIdOf<qzservice::COrderDetail>:
                for (const auto& entry : orders) {
                    if (wanted(entry.second.accountId)) {
                        out.push_back(orderDetail(entry.second, std::string()));
                    }
                }
                break;
            case qzservice::kTypeIdOf<qzservice::CDealDetail>:
                for (const auto& d : deals) {
                    if (wanted(d->m_accountInfo->m_strAccountID)) {
                        out.push_back(d);
                    }
                }
                break;
            case qzservice::kTypeIdOf<qzservice::CPositionDetail>:
                for (const auto& entry : holdings) {
                    const std::string accountId = entry.first.substr(0, entry.first.find('|'));
                    if (entry.second.volume > 0 && wanted(accountId)) {
                        out.push_back(positionDetail(entry.first, entry.second));
                    }
                }
                break;
            case qzservice::kTypeIdOf<qzservice::CPositionStatics>:
                for (const auto& entry : holdings) {
                    const std::string accountId = entry.first.substr(0, entry.first.find('|'));
                    if (entry.second.volume > 0 && wanted(accountId)) {
                        out.push_back(positionStatics(entry.first, entry.second));
                    }
                }
                break;
            case qzservice::kTypeIdOf<qzservice::CSecuAccount>:
                for (const auto& entry : accounts) {
                    if (!wanted(entry.first)) {
                        continue;
                    }
                    const std::pair<const char*, std::string> holders[] = {
                        {"SH", entry.second->m_strSHAccount}, {"SZ", entry.second->m_strSZAccount}};
                    for (const auto& h : holders) {
                        if (h.second.empty()) {
                            continue;
                        }
                        auto secu = boost::make_shared<qzservice::CSecuAccount>();
                        secu->m_market = h.first;
                        secu->m_secuAccount = h.second;
                        secu->m_fundAccount = entry.first;
                        secu->m_mainFlag = '1';
                        secu->m_accountInfo = entry.second;
                        out.push_back(secu);
                    }
                }
                break;
            default:
                break;
        }
        return out;
    }

    Action queryData(const qzservice::IDataPtr& record) {
        bool known = false;
        const std::vector<qzservice::IDataPtr> records = queryRecords(record, known);
        if (!known) {
            return serviceError(200004, "未找到账号");
        }
        Action a;
        const size_t page = static_cast<size_t>(behaviour.pageSize);
        if (records.size() <= page) {
            bson::BSONObjBuilder b;
            b.append("error", okError());
            appendRecords(b, "resp", records);
            a.parts.push_back(b.obj());
            return a;
        }
        for (size_t start = 0; start < records.size(); start += page) {
            const size_t end = std::min(records.size(), start + page);
            std::vector<qzservice::IDataPtr> slice(records.begin() + start, records.begin() + end);
            bson::BSONObjBuilder b;
            b.append("error", okError());
            appendRecords(b, "resp", slice);
            b.append("last", end == records.size());
            a.parts.push_back(b.obj());
        }
        return a;
    }

    Action queryDataWithPos(const qzservice::IDataPtr& record, const bson::BSONObj& param) {
        bool known = false;
        const std::vector<qzservice::IDataPtr> records = queryRecords(record, known);
        if (!known) {
            return serviceError(200004, "未找到账号");
        }
        const size_t start = std::min(
            records.size(), static_cast<size_t>(std::max(0, intField(param, "reqPos", 0))));
        const size_t end = std::min(records.size(), start + behaviour.pageSize);
        std::vector<qzservice::IDataPtr> slice(records.begin() + start, records.begin() + end);
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecords(b, "resp", slice);
        b.append("isLast", end == records.size());
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action queryPrice(const qzservice::IDataPtr& record) const {
        auto req = boost::dynamic_pointer_cast<qzservice::QueryPriceReq>(record);
        if (!req) {
            return serviceError(200006, "您输入的参数有误");
        }
        const SimInstrument* s = instrument(req->exchangeId, req->instrumentId);
        if (!s) {
            return serviceError(300000, "未找到行情 " + req->exchangeId + "." + req->instrumentId);
        }
        bson::BSONObjBuilder b;
        b.append("error", okError());
        appendRecord(b, "resp", *priceRecord(*s));
        Action a;
        a.parts.push_back(b.obj());
        return a;
    }

    Action subscribe(const bson::BSONObj& param, ConnState& conn, bool on) const {
        const std::string market = textField(param, "market");
        const std::string code = textField(param, "code");
        const SimInstrument* s = instrument(market, code);
        if (!s) {
            return serviceError(300000, "未找到行情 " + market + "." + code);
        }
        const std::string key = market + "." + code;
        Action a;
        a.parts.push_back(BSON("error" << okError() << "subResults" << key));
        if (on) {
            conn.quotes.insert(key);
            bson::BSONObjBuilder p;
            appendRecord(p, "data", *priceRecord(*s));
            a.pushes.push_back(Push{"pushPriceData", p.obj()});
        } else {
            conn.quotes.erase(key);
        }
        return a;
    }

    // ---- dispatch --------------------------------------------------------

    // Decodes every record parameter; false when one does not decode.
    static bool decodeRecords(const bson::BSONObj& param, SimRequest& request) {
        bson::BSONObjIterator it(param);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            if (e.type() != bson::Object) {
                continue;
            }
            const bson::BSONObj doc = e.embeddedObject();
            if (doc.isEmpty() || !looksLikeRecord(doc)) {
                continue;
            }
            qzservice::IDataPtr record;
            try {
                record = qzservice::TypeManager::instance()->parse(doc.getOwned());
            } catch (...) {
                record.reset();
            }
            if (!record) {
                return false;
            }
            request.records[e.fieldName()] = record;
        }
        const auto cmd = request.records.find("cmd");
        const auto req = request.records.find("req");
        request.record = cmd != request.records.end()   ? cmd->second
                         : req != request.records.end() ? req->second
                                                        : qzservice::IDataPtr();
        return true;
    }

    Action trade(const std::string& op, const SimRequest& request, ConnState& conn) {
        const bson::BSONObj& param = request.param;
        if (op == "getMarketAndTradeDay")
            return marketAndTradeDay();
        if (op == "queryServerConfig")
            return serverConfig();
        if (op == "queryCommands")
            return queryCommands(param);
        if (op == "getUserInfo")
            return userInfo();
        if (op == "login")
            return accountLogin(request.record);
        if (op == "queryProductPortfolios")
            return portfolios(param);
        if (op == "createCommand")
            return createCommand(request.record);
        if (op == "updateCommandStatus")
            return updateCommandStatus(param);
        if (op == "cancel")
            return cancel(request.record);
        if (op == "queryData")
            return queryData(request.record);
        if (op == "queryDataWithPos")
            return queryDataWithPos(request.record, param);
        if (op == "queryPrice")
            return queryPrice(request.record);
        if (op == "subscribQuote")
            return subscribe(param, conn, true);
        if (op == "unSubscribQuote")
            return subscribe(param, conn, false);
        Action a;
        a.status = 1;
        a.parts.push_back(errorPair(200005, "未找到处理函数"));
        return a;
    }

    void send(const boost::shared_ptr<net::RPCServer>& srv, const Action& a, long long requestId,
              const ConnectionPtr& connection) {
        if (!srv || !connection) {
            return;
        }
        for (const Push& p : a.before) {
            srv->sendNotification(p.params, p.method, connection);
        }
        if (a.answer) {
            for (const bson::BSONObj& part : a.parts) {
                srv->sendData(part, requestId, connection, a.status);
            }
        }
        for (const Push& p : a.pushes) {
            srv->sendNotification(p.params, p.method, connection);
        }
    }

    bson::BSONObj handle(bool proxy, const bson::BSONObj& envelope, long long requestId,
                         const ConnectionPtr& connection) {
        const std::string op =
            proxy ? "proxy." + textField(envelope, "function") : textField(envelope, "function");
        SimRequest request;
        request.operation = op;
        request.envelope = envelope.getOwned();
        request.param = subDocument(request.envelope, "param");
        const bool decoded = decodeRecords(request.param, request);
        Action action;
        SimHandler handler;
        int delay = 0;
        bool drop = false;
        boost::shared_ptr<net::RPCServer> srv;
        {
            std::lock_guard<std::mutex> lock(mutex);
            srv = server;
            ++counts[op];
            ++total;
            ConnState& conn = connState(connection);
            ++conn.requests;
            drop = (!behaviour.dropOnOperation.empty() && behaviour.dropOnOperation == op) ||
                   (behaviour.dropAfterRequests > 0 && conn.requests > behaviour.dropAfterRequests);
            if (drop) {
                last[op] = request;
            }
        }
        if (drop) {
            if (connection) {
                connection->close();
            }
            return bson::BSONObj();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ConnState& conn = connState(connection);
            if (!decoded) {
                ++owner->m_decodeFailures;
            }
            last[op] = request;
            const auto scripted = behaviour.errors.find(op);
            if (!decoded) {
                action = serviceError(300000, "字段解析错误");
            } else if (scripted != behaviour.errors.end()) {
                if (scripted->second.asStatus) {
                    action.status = 1;
                    action.parts.push_back(
                        errorPair(scripted->second.id, scripted->second.message));
                } else {
                    action = serviceError(scripted->second.id, scripted->second.message);
                }
            } else if (handlers.count(op) != 0) {
                handler = handlers[op];
            } else if (proxy) {
                if (op == "proxy.login") {
                    action = login(request.envelope, conn);
                } else {
                    action.status = 1;
                    action.parts.push_back(errorPair(200005, "未找到处理函数"));
                }
            } else {
                action = trade(op, request, conn);
            }
            const auto d = behaviour.delays.find(op);
            delay = d == behaviour.delays.end() ? 0 : d->second;
            if (!behaviour.loginStatusBefore.empty()) {
                if (op == "login") {
                    // The account's status goes out later, just ahead of another answer.
                    auto& pushes = action.pushes;
                    for (auto it = pushes.begin(); it != pushes.end();) {
                        if (it->method == "pushLoginStatus") {
                            conn.heldStatus.push_back(*it);
                            it = pushes.erase(it);
                        } else {
                            ++it;
                        }
                    }
                } else if (op == behaviour.loginStatusBefore) {
                    action.before.insert(action.before.end(), conn.heldStatus.begin(),
                                         conn.heldStatus.end());
                    conn.heldStatus.clear();
                }
            }
        }
        if (handler) {
            action = runHandler(handler, request);
        }
        if (delay <= 0) {
            send(srv, action, requestId, connection);
            return bson::BSONObj();
        }
        auto timer =
            std::make_shared<boost::asio::steady_timer>(io, std::chrono::milliseconds(delay));
        {
            std::lock_guard<std::mutex> lock(mutex);
            timers.erase(std::remove_if(timers.begin(), timers.end(),
                                        [](const std::weak_ptr<boost::asio::steady_timer>& t) {
                                            return t.expired();
                                        }),
                         timers.end());
            timers.push_back(timer);
        }
        timer->async_wait([this, timer, srv, action, requestId,
                           connection](const boost::system::error_code& error) {
            if (!error) {
                send(srv, action, requestId, connection);
            }
        });
        return bson::BSONObj();
    }

    static Action runHandler(const SimHandler& handler, const SimRequest& request) {
        Action a;
        try {
            SimReply reply = handler(request);
            a.answer = reply.answer;
            a.status = reply.status;
            a.parts = std::move(reply.parts);
            for (SimPush& p : reply.pushes) {
                a.pushes.push_back(Push{std::move(p.method), std::move(p.params)});
            }
        } catch (const std::exception& e) {
            a = serviceError(300000, e.what());
        }
        return a;
    }

    ConnState& connState(const ConnectionPtr& connection) {
        for (auto it = conns.begin(); it != conns.end();) {
            if (it->first != connection && (!it->first || !it->first->isConnected())) {
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
        return conns[connection];
    }

    SimServer* owner = nullptr;
    SimData data;
    SimBehaviour behaviour;
    boost::asio::io_service io;
    boost::asio::executor_work_guard<boost::asio::io_service::executor_type> work;
    std::vector<std::thread> threads;

    mutable std::mutex mutex;
    boost::shared_ptr<net::RPCServer> server;
    std::map<std::string, qzservice::CAccountInfoPtr> accounts;
    std::map<std::string, Funds> funds;
    std::map<std::string, Holding> holdings;
    std::map<int, SimOrder> orders;
    std::map<int, qzservice::COrderCommandPtr> commands;
    std::vector<boost::shared_ptr<qzservice::CDealDetail>> deals;
    int nextOrderId = 1;
    int nextTradeId = 0;
    std::map<std::string, int> counts;
    int total = 0;
    std::map<std::string, SimRequest> last;
    std::map<std::string, SimHandler> handlers;
    std::map<ConnectionPtr, ConnState> conns;
    std::vector<std::weak_ptr<boost::asio::steady_timer>> timers;
};

SimServer::SimServer(const SimData& data) : m_impl(new Impl(data)) {
    m_impl->owner = this;
    installExtraOperations(*this);
}

void SimServer::setHandler(const std::string& operation, SimHandler handler) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (handler) {
        m_impl->handlers[operation] = std::move(handler);
    } else {
        m_impl->handlers.erase(operation);
    }
}

SimServer::~SimServer() {
    stop();
    m_impl.reset();
}

unsigned short SimServer::start(unsigned short port) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->server) {
        return m_port.load();
    }
    if (port != 0) {
        m_port.store(port);
    }
    Impl* impl = m_impl.get();
    net::RPCServer::FuncTableByName table;
    table[kTradeMethod] = [impl](const bson::BSONObj& params, long long requestId,
                                 const ConnectionPtr& connection) {
        return impl->handle(false, params, requestId, connection);
    };
    table[kProxyMethod] = [impl](const bson::BSONObj& params, long long requestId,
                                 const ConnectionPtr& connection) {
        return impl->handle(true, params, requestId, connection);
    };
    auto server = boost::make_shared<net::RPCServer>(m_impl->io, kHost, m_port.load(), table);
    server->config.timeoutSecond = 0;
    try {
        server->start(false);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot listen on ") + kHost + ":" +
                                 std::to_string(m_port.load()) + ": " + e.what());
    } catch (const char* text) {
        throw std::runtime_error(std::string("cannot listen on ") + kHost + ":" +
                                 std::to_string(m_port.load()) + ": " + text);
    }
    m_port.store(server->getPort());
    m_impl->server = server;
    return m_port.load();
}

void SimServer::stop() {
    boost::shared_ptr<net::RPCServer> server;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        server.swap(m_impl->server);
        m_impl->conns.clear();
    }
    if (server) {
        server->stop();
    }
}

unsigned short SimServer::restart() {
    stop();
    return start(m_port.load());
}

bool SimServer::running() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->server != nullptr;
}

std::string SimServer::address() const {
    return std::string(kHost) + ":" + std::to_string(m_port.load());
}

void SimServer::setFillRule(FillRule rule) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.fill = rule;
}

void SimServer::setDelay(const std::string& operation, int milliseconds) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (milliseconds <= 0) {
        m_impl->behaviour.delays.erase(operation);
    } else {
        m_impl->behaviour.delays[operation] = milliseconds;
    }
}

void SimServer::setError(const std::string& operation, int errorId, const std::string& message,
                         bool asStatus) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.errors[operation] = SimError{errorId, message, asStatus};
}

void SimServer::clearError(const std::string& operation) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.errors.erase(operation);
}

void SimServer::setDropAfterRequests(int requests) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.dropAfterRequests = std::max(0, requests);
}

void SimServer::setDropOnOperation(const std::string& operation) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.dropOnOperation = operation;
}

void SimServer::setLoginStatusBefore(const std::string& operation) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.loginStatusBefore = operation;
}

void SimServer::setAnswerWithoutOrderId(bool on) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.answerWithoutOrderId = on;
}

void SimServer::setLoginResult(int result, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.loginResult = result;
    m_impl->behaviour.loginReason = reason;
}

void SimServer::setPageSize(int records) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->behaviour.pageSize = std::max(1, records);
}

SimBehaviour SimServer::behaviour() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->behaviour;
}

int SimServer::requestCount(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->counts.find(operation);
    return it == m_impl->counts.end() ? 0 : it->second;
}

int SimServer::totalRequests() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->total;
}

bool SimServer::lastRequest(const std::string& operation, SimRequest& out) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->last.find(operation);
    if (it == m_impl->last.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool SimServer::waitForRequests(const std::string& operation, int count,
                                std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (requestCount(operation) < count) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int SimServer::connectionCount() {
    boost::shared_ptr<net::RPCServer> server;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        server = m_impl->server;
    }
    return server ? static_cast<int>(server->getAllConnections().size()) : 0;
}

bool SimServer::waitForConnections(int count, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (connectionCount() != count) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<SimOrder> SimServer::orders() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<SimOrder> out;
    for (const auto& entry : m_impl->orders) {
        out.push_back(entry.second);
    }
    return out;
}

bool SimServer::order(int id, SimOrder& out) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->orders.find(id);
    if (it == m_impl->orders.end()) {
        return false;
    }
    out = it->second;
    return true;
}

long long SimServer::positionVolume(const std::string& accountId, const std::string& market,
                                    const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->holdings.find(Impl::holdingKey(accountId, market, code));
    return it == m_impl->holdings.end() ? 0 : it->second.volume;
}

double SimServer::available(const std::string& accountId) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->funds.find(accountId);
    return it == m_impl->funds.end() ? 0.0 : it->second.cash;
}

bson::BSONObj SimServer::accountRecord(const std::string& accountId) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->accounts.find(accountId);
    if (it == m_impl->accounts.end()) {
        return bson::BSONObj();
    }
    bson::BSONObjBuilder b;
    it->second->appendElements(b);
    return b.obj();
}

void SimServer::addHistoricalCommands(int count) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->accounts.empty()) {
        return;
    }
    const qzservice::CAccountInfoPtr account = m_impl->accounts.begin()->second;
    for (int i = 0; i < count; ++i) {
        SimOrder o;
        o.id = m_impl->nextOrderId++;
        o.accountId = account->m_strAccountID;
        o.commandStatus = kCmdFinished;
        o.entrustStatus = kEntrustTraded;
        auto cmd = boost::make_shared<qzservice::COrderCommand>();
        cmd->m_nID = o.id;
        cmd->m_eStatus = kCmdFinished;
        cmd->m_strTradingDay = m_impl->data.tradeDay;
        m_impl->commands[o.id] = cmd;
        m_impl->orders[o.id] = o;
    }
}

int SimServer::push(const std::string& method, const bson::BSONObj& params) {
    boost::shared_ptr<net::RPCServer> server;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        server = m_impl->server;
    }
    if (!server) {
        return 0;
    }
    int reached = 0;
    for (const ConnectionPtr& c : server->getAllConnections()) {
        reached += server->sendNotification(params, method, c) ? 1 : 0;
    }
    return reached;
}

int SimServer::pushLoginStatus(const std::string& accountId, int status,
                               const std::string& message) {
    bson::BSONObjBuilder b;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        const auto it = m_impl->accounts.find(accountId);
        if (it == m_impl->accounts.end()) {
            return 0;
        }
        appendRecord(b, "accountInfo", *it->second);
    }
    b.append("status", status);
    b.append("errorMsg", message);
    return push("pushLoginStatus", b.obj());
}

int SimServer::pushPrice(const std::string& market, const std::string& code, double lastPrice) {
    bson::BSONObj params;
    boost::shared_ptr<net::RPCServer> server;
    std::vector<ConnectionPtr> targets;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        SimInstrument* s = m_impl->instrument(market, code);
        if (!s) {
            return 0;
        }
        s->lastPrice = lastPrice;
        bson::BSONObjBuilder b;
        appendRecord(b, "data", *m_impl->priceRecord(*s));
        params = b.obj();
        server = m_impl->server;
        for (const auto& entry : m_impl->conns) {
            if (entry.second.quotes.count(market + "." + code) != 0) {
                targets.push_back(entry.first);
            }
        }
    }
    int reached = 0;
    for (const ConnectionPtr& c : targets) {
        reached += server && server->sendNotification(params, "pushPriceData", c) ? 1 : 0;
    }
    return reached;
}

int SimServer::pushMessage(const std::string& message) {
    return push("pushMsg", BSON("msg" << message));
}

}  // namespace sim
