// Ordinary orders: the checks that refuse a malformed or unauthorised request, and the
// translation of a kvi::COrdinaryOrder into the order command the trader service runs.
// Also the steps every translated command shares (account resolution, completion) and
// the small writers of named command parameters.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <mutex>
#include <sstream>

#include <boost/make_shared.hpp>

#include "kvi/api/KvTraderApiImp.h"
#include "kvi/api/order/CommandParams.h"
#include "kvi/api/session/MacAddress.h"
#include "kvi/structs/TranslatorUtil.h"
#include "qzservice/rpc_CoreStructs.h"
#include "qzservice/rpc_Portfolio.h"
#include "qzservice/rpc_Structs.h"
#include "utils/Codec.h"
#include "utils/StockType.h"
#include "utils/SysInfo.h"
#include "utils/TimeTool.h"
#include "utils/bsonFunc.h"
#include "utils/commonFunc.h"
#include "utils/qzLog.h"

namespace kvi {

namespace {

constexpr int kValidationError = 200006;
constexpr int kAccountError = 200004;
constexpr int kPortfolioError = 300000;
const char* const kAccountErrorText = "未找到账号或者工作流为空";

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

utils::QZError refuse(const char* text) {
    return KvTraderApiImplement::makeQzErrorMsg(kValidationError, text);
}

// An amount cut to a whole number. This order kind passes the checks unexamined, so
// the amount may be anything: a value outside the 64-bit range saturates (converting
// it would be undefined) and a value that is not a number gives 0.
long long truncateAmount(double amount) {
    if (std::isnan(amount)) {
        return 0;
    }
    if (amount >= 9223372036854775807.0) {
        return LLONG_MAX;
    }
    if (amount <= -9223372036854775808.0) {
        return LLONG_MIN;
    }
    return static_cast<long long>(amount);
}

bool isUnsetOrZeroPrice(double price) {
    return std::fabs(price) < 0.00001 || price == DBL_MAX;
}

// The portfolio of `portfolios` that an ordinary order names, or -1 with `error` set.
int choosePortfolio(const std::vector<qzservice::CPortfolioInfoPtr>& portfolios, int portfolioId,
                    const std::string& strategy, const std::string& name, utils::QZError& error) {
    auto qualifies = [](const qzservice::CPortfolioInfoPtr& p) {
        return p && !p->m_bClosed && p->m_nStatus == 1;
    };
    if (portfolioId > 0) {
        for (const auto& p : portfolios) {
            if (qualifies(p) && p->m_nId == portfolioId) {
                return p->m_nId;
            }
        }
        error = KvTraderApiImplement::makeQzErrorMsg(kPortfolioError, "投资组合ID错误");
        return -1;
    }
    if (!strategy.empty() || !name.empty()) {
        const bool byStrategy = !strategy.empty();
        for (const auto& p : portfolios) {
            if (qualifies(p) &&
                (byStrategy ? p->m_strStrategy == strategy : p->m_strName == name)) {
                if (p->m_nId >= 1) {
                    return p->m_nId;
                }
                break;
            }
        }
        error = KvTraderApiImplement::makeQzErrorMsg(
            kPortfolioError, byStrategy ? "投资组合策略名称错误" : "投资组合名称错误");
        return -1;
    }
    return -1;
}

}  // namespace

// ------------------------------------------------------------------ named parameters

template <class T>
bool fillBsonParam(bson::BSONObj& document, const char* name, const T& value) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    try {
        bson::BSONObjBuilder builder(512);
        bson::BSONObjIterator it(document);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            if (std::strcmp(e.fieldName(), name) != 0) {
                builder.append(e);
            }
        }
        if constexpr (std::is_same<T, std::string>::value) {
            builder.append(name, value);
        } else {
            builder.append(name, static_cast<int>(value));
        }
        document = builder.obj();
        return true;
    } catch (const std::exception&) {
        QZ_LOG_DEBUG("fillOtherParam type {0} failure.", name);
        return false;
    }
}

template bool fillBsonParam<qzservice::EOrderPriceFlag>(bson::BSONObj&, const char*,
                                                        const qzservice::EOrderPriceFlag&);
template bool fillBsonParam<std::string>(bson::BSONObj&, const char*, const std::string&);

template <class T>
bool KvTraderApiImplement::appendBsonParam(bson::BSONObj& document, const std::string& name,
                                           const T& value) {
    try {
        bson::BSONObjBuilder builder(512);
        bson::BSONObjIterator it(document);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            if (name != e.fieldName()) {
                builder.append(e);
            }
        }
        builder.append(name, value);
        document = builder.obj();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template bool KvTraderApiImplement::appendBsonParam<std::string>(bson::BSONObj&, const std::string&,
                                                                 const std::string&);

bool KvTraderApiImplement::appendBsonStringParam(bson::BSONObj& document, const std::string& name,
                                                 const std::string& value) {
    if (name.empty()) {
        return false;
    }
    return appendBsonParam(document, name, value);
}

void KvTraderApiImplement::getOtherParam(qzservice::COrderCommandPtr& command) {
    if (!command) {
        return;
    }
    try {
        auto param = boost::make_shared<qzservice::CCommandOtherParam>();
        param->m_nOrderStrategyType = 6;
        bson::BSONObjBuilder inner;
        param->appendElements(inner);
        bson::BSONObjBuilder outer;
        outer.append("otherParam", inner.obj());
        command->m_OtherParam = outer.obj();
    } catch (const std::exception&) {
        // the command keeps what it had
    }
}

std::string KvTraderApiImplement::getLogString(qzservice::COrderCommandPtr command) {
    std::ostringstream os;
    os << "[ ";
    if (command) {
        const qzservice::COrderCommand& c = *command;
        os << "m_nID=" << c.m_nID << ", "
           << "m_nProductID=" << c.m_nProductID << ", "
           << "m_nWorkFlowID=" << c.m_nWorkFlowID << ", "
           << "m_eTradeType=" << c.m_eTradeType << ", "
           << "m_eKvHedgeType=" << c.m_eKvHedgeType << ", "
           << "m_nValidTimeStart=" << c.m_nValidTimeStart << ", "
           << "m_nValidTimeEnd=" << c.m_nValidTimeEnd << ", "
           << "m_startTime=" << c.m_startTime << ", "
           << "m_endTime=" << c.m_endTime << ", "
           << "m_eStatus=" << c.m_eStatus << ", "
           << "m_dDeltNum=" << c.m_dDeltNum << ", "
           << "m_dDeltAmount=" << c.m_dDeltAmount << ", "
           << "m_eStopLossType=" << c.m_eStopLossType << ", "
           << "m_canceler=" << c.m_canceler << ", "
           << "m_strTradingDay=" << c.m_strTradingDay << ", ";
        os << "m_vUsers=";
        for (const std::string& user : c.m_vUsers) {
            os << user << "|";
        }
        os << ", ";
        os << "m_hedgeParam=" << c.m_hedgeParam.toString() << ", ";
        os << "m_stockParams=";
        if (c.m_stockParams.size() > 10) {
            os << "(larger than 10 ...), ";
        } else {
            for (const qzservice::CCodeOrderParam& p : c.m_stockParams) {
                os << "(account=" << (p.m_account ? p.m_account->getKey() : std::string())
                   << "|stock=" << p.m_stock.m_strMarket << p.m_stock.m_strCode
                   << "|op=" << p.m_eOperationType << "|num=" << p.m_nNum
                   << "|ordertype=" << p.m_eOrderType << "|pricetype=" << p.m_ePriceType
                   << "|price=" << p.m_dFixPrice << "|triggertype=" << p.m_eTriggerType
                   << "|triggerprice=" << p.m_dTriggerPrice << "|hedgeflag=" << p.m_nHedgeFlag
                   << "|deltnum=" << p.m_nDealNum << ")|";
            }
            os << ", ";
        }
    }
    os << "]";
    return os.str();
}

// ------------------------------------------------------------------ shared steps

utils::QZError KvTraderApiImplement::resolveOrderAccount(const char* accountKey,
                                                         const char* accountID, OrderAccount& out) {
    std::string key = text(accountKey);
    const std::string id = text(accountID);
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        // One key variable for both lookups: when the work flow is not under the
        // given key, the last key whose account ID matches replaces it, and the
        // account is looked up under that key as well.
        auto lookup = [&](auto& map) {
            typename std::remove_reference<decltype(map)>::type::mapped_type found;
            auto it = map.find(key);
            if (it != map.end()) {
                return it->second;
            }
            for (const auto& alias : m_mapAccountAlias) {
                if (alias.second == id) {
                    key = alias.first;
                    auto hit = map.find(key);
                    found = hit != map.end() ? hit->second : decltype(found)();
                }
            }
            return found;
        };
        out.workFlow = lookup(m_mapWorkFlow);
        out.account = lookup(m_mapAccountInfo);
    }
    out.accountKey = key;
    if (!out.workFlow || !out.account || out.workFlow->m_nodes.empty() ||
        !out.workFlow->m_nodes.front() || out.workFlow->m_nodes.front()->m_users.empty()) {
        return makeQzErrorMsg(kAccountError, kAccountErrorText);
    }
    return utils::QZError();
}

void KvTraderApiImplement::applyOrderLocale() {
    // Built once: the environment's locale does not change under a running process.
    // Setting the global locale only when it differs keeps the process-wide setting
    // the same after every order without rewriting it under other threads each time.
    static const std::unique_ptr<std::locale> wanted = []() -> std::unique_ptr<std::locale> {
        try {
            return std::unique_ptr<std::locale>(
                new std::locale(std::locale::classic(), std::locale(""), std::locale::ctype));
        } catch (const std::exception& e) {
            QZ_LOG_WARN("the environment's locale cannot be used: {0}", e.what());
            return nullptr;
        }
    }();
    // Orders (on host threads) and login-status and risk-control pushes (on the pushdata
    // strand) all come here: one at a time, so that no thread reads the global locale's
    // name while another replaces that locale.
    static std::mutex switching;
    if (wanted) {
        std::lock_guard<std::mutex> lock(switching);
        if (std::locale() != *wanted) {
            std::locale::global(*wanted);
        }
    }
}

void KvTraderApiImplement::completeOrderCommand(qzservice::COrderCommand& command,
                                                const qzservice::CCodeOrderParam& param,
                                                const OrderAccount& target,
                                                const CommandCompletion& completion) {
    std::string userName;
    std::string sessionTag;
    std::string tradingDay;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
        userName = m_strUserName;
        sessionTag = m_strSessionTag;
        tradingDay = m_strTradeDay;
    }
    command.m_eTradeType =
        getCommandTradeTypeByBrokerType(qzservice::EKVBrokerType(target.account->m_nBrokerType));
    command.m_eKvHedgeType = 0;
    command.m_nProductID = target.workFlow->m_nProductId;
    command.m_nWorkFlowID = target.workFlow->m_nId;
    command.m_nValidTimeStart = static_cast<int>(std::time(nullptr));
    command.m_nValidTimeEnd = command.m_nValidTimeStart + 25200;
    command.m_eStatus = -1;
    command.m_dDeltNum = 0;
    command.m_dDeltAmount = 0;
    command.m_vUsers.push_back(userName);
    command.m_strCommandUser = userName;
    command.m_eStopLossType = 0;
    command.m_stockParams.push_back(param);
    command.m_eBtnBarType = command.m_eTradeType == 2 ? 1 : 0;
    applyOrderLocale();
    command.m_weights[target.account->getKey()] = 1.0;
    command.m_bServerRun = true;
    command.m_strMsg = std::to_string(completion.orderType);
    command.m_strSessionTag = sessionTag;
    command.m_strTradingDay = tradingDay;
    command.m_strCmdLog = completion.remark;
    command.m_strCommandLocalInfo = genLocalInfo(utils::getLocalIpTool(""), m_strMacAddr);
    command.m_eFrozenCheckOption = m_nCmdFrzCheckOption == 1 ? 1 : 2;
    command.m_nExternalId = getProductExternalId(command.m_nProductID);
    command.m_eCascadeType = command.m_nExternalId != 0 ? 2 : 0;
    if (m_bRoute) {
        auto route = boost::make_shared<qzservice::COrderRouteInfo>();
        qzservice::CRouteUnitData unit;
        unit.m_unitType = 32768;
        unit.m_dTimetag = utils::getTime();
        route->m_routeUnits.push_back(unit);
        command.m_pRouteInfo = route;
    }
    command.m_eCmdDateLimit = completion.cmdDateLimit;
    command.m_eLimitedPriceType = completion.limitedPriceType;
    if (!completion.remark1.empty()) {
        fillBsonParam(command.m_OtherParam, "m_strCmdLog1", completion.remark1);
    }
}

// ------------------------------------------------------------------ portfolios, products

bool KvTraderApiImplement::getProductPortfolios(
    int productId, std::vector<qzservice::CPortfolioInfoPtr>& portfolios) {
    std::lock_guard<std::recursive_mutex> lock(m_portfolioMutex);
    auto ids = m_mapProductPortfolioIds.find(productId);
    if (ids == m_mapProductPortfolioIds.end()) {
        QZ_LOG_ERROR("get product portfolios {0} failed, no data", productId);
        return false;
    }
    portfolios.reserve(portfolios.size() + ids->second.size());
    for (int id : ids->second) {
        auto it = m_mapPortfolio.find(id);
        if (it != m_mapPortfolio.end()) {
            portfolios.push_back(it->second);
        }
    }
    return true;
}

int KvTraderApiImplement::getProductExternalId(int productId) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMapMutex);
    auto it = m_mapProduct.find(productId);
    if (it == m_mapProduct.end() || !it->second) {
        return 0;
    }
    return it->second->m_nExternalId;
}

utils::QZError KvTraderApiImplement::fillExtraParam(bson::BSONObj& extraData,
                                                    qzservice::EKvExtraOrderParamType type,
                                                    const qzservice::IDataPtr& record) {
    utils::QZError result;
    const std::string key = utils::formatIntNumber(static_cast<int>(type), 0,
                                                   utils::CFlags<utils::EFormatNumberFlag>());
    if (key.empty()) {
        result = makeQzErrorMsg(kValidationError, "普通单下单失败，组合策略参数填充失败");
    }
    try {
        bson::BSONObjBuilder builder;
        bson::BSONObjIterator it(extraData);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            if (key != e.fieldName()) {
                builder.append(e);
            }
        }
        utils::Codec<qzservice::IDataPtr>::instance().appendToBuilder(builder, key.c_str(), record);
        extraData = builder.obj();
    } catch (const std::exception&) {
        QZ_LOG_DEBUG("fillExtraParam type {0} failure", static_cast<int>(type));
    }
    return result;
}

// ------------------------------------------------------------------ validation

utils::QZError KvTraderApiImplement::checkCOrderInfo(qzservice::EKVBrokerType brokerType,
                                                     const COrdinaryOrder& order) {
    const EOperationType op = order.m_eOperationType;
    switch (static_cast<int>(op)) {
        case 23:
        case 25:
        case 30:
        case 31:
        case 38:
        case 39:
        case 40:
        case 41:
        case 55:
        case 56:
        case 1012:
        case 1024:
        case 1089:
        case 1090:
        case 1091:
            return utils::QZError();
        default:
            break;
    }
    const std::string market = upperAscii(fieldText(order.m_strMarket));
    if (!isAvailableMarket(market) || order.m_strInstrument[0] == '\0') {
        return refuse("普通单下单失败，市场为非法值或者合约代码值为空");
    }
    if (order.m_nVolume < 1 || order.m_nVolume == 2147483647) {
        return refuse("普通单下单失败，委托数量不符合交易单位");
    }
    if (order.m_ePriceType == 11 && isUnsetOrZeroPrice(order.m_dPrice)) {
        return refuse("普通单下单失败，报单价格类型为指令价时，m_dPrice不可为0或者无效值");
    }
    if (order.m_ePriceType == -1 || op == -1) {
        return refuse("普通单下单失败，报单价格类型或报单委托类型无效");
    }
    const int broker = static_cast<int>(brokerType);
    if (isFutureMarket(market)) {
        if (broker != 1 && broker != 5 && broker != 8) {
            return refuse("普通单下单失败，市场和资金账号类型不一致");
        }
        if (!isFutureOpType(op) && !isFutureOptionOpType(op)) {
            return refuse("普通单下单失败，市场和报单委托类型不一致");
        }
        if (broker == 1 && !hasAuth4OperationType("mdl_tradetype_future")) {
            return refuse("普通单下单失败，期货：该用户无期货业务授权");
        }
        if (broker == 5 && !hasAuth4OperationType("mdl_tradetype_futures_option")) {
            return refuse("普通单下单失败，期货期权：该用户无期货期权业务授权");
        }
        return utils::QZError();
    }
    if (isStockOptionMarket(market)) {
        if (broker != 6 && broker != 8) {
            return refuse("普通单下单失败，股票期权：市场和资金账号类型不一致");
        }
        if (!isStockOptionOpType(op)) {
            return refuse("普通单下单失败，股票期权：市场和报单委托类型不一致");
        }
        if (!hasAuth4OperationType("mdl_tradetype_option") ||
            (isShenzhenStockOption(market) &&
             !hasAuth4OperationType("mdl_auth_stock_option_shenzhen"))) {
            return refuse("普通单下单失败，股票期权：该用户无股票期权业务授权");
        }
        return utils::QZError();
    }
    if (isStockMarket(market)) {
        switch (broker) {
            case 2:
                if ((isStockOpType(op) && !hasAuth4OperationType("mdl_tradetype_stock")) ||
                    (!isStockOpType(op) && isETFOpType(op) &&
                     !hasAuth4OperationType("mdl_tradetype_etf"))) {
                    return refuse(
                        "普通单下单失败，股票或etf：该用户无股票或etf业务授权或者市场、资金账号类型"
                        "与报单委托类型不一致");
                }
                return utils::QZError();
            case 3:
                if (isCreditOpType(op) && !isSpecialCreditOpType(op) &&
                    !hasAuth4OperationType("mdl_tradetype_credit")) {
                    return refuse(
                        "普通单下单失败，信用：该用户无股票业务授权或者市场、资金账号类型与报单委托"
                        "类型不一致");
                }
                return utils::QZError();
            case 6:
                if (op != 40 && op != 41) {
                    return refuse("普通单下单失败，股票期权：市场和报单委托类型不一致");
                }
                return utils::QZError();
            case 8:
            case 10:
                return utils::QZError();
            default:
                return refuse("普通单下单失败，市场、资金账号类型与报单委托类型不一致");
        }
    }
    if (isHGTMarket(market)) {
        if (!hasAuth4OperationType("mdl_tradetype_ggt")) {
            return refuse("普通单下单失败，沪港通：该用户无沪港通业务授权");
        }
        if (!isGGTOpType(op)) {
            return refuse("普通单下单失败，沪港通：市场、资金账号类型与报单委托类型不一致");
        }
        return utils::QZError();
    }
    if (isSGTMarket(market)) {
        if (!hasAuth4OperationType("mdl_tradetype_sgt")) {
            return refuse("普通单下单失败，沪港通：该用户无深港通业务授权");
        }
        if (!isGGTOpType(op)) {
            return refuse("普通单下单失败，沪港通：市场、资金账号类型与报单委托类型不一致");
        }
        return utils::QZError();
    }
    return utils::QZError();
}

// ------------------------------------------------------------------ translation

utils::QZError KvTraderApiImplement::orderInfo2COrderCommand(const COrdinaryOrder& order,
                                                             qzservice::COrderCommandPtr& command,
                                                             const char* accountKey,
                                                             bool bStrategy) {
    if (!command) {
        command = boost::make_shared<qzservice::COrderCommand>();
    }
    OrderAccount target;
    utils::QZError result =
        resolveOrderAccount(accountKey, fieldText(order.m_strAccountID).c_str(), target);
    if (!result.isSuccess()) {
        return result;
    }
    const int broker = target.account->m_nBrokerType;
    result = checkCOrderInfo(qzservice::EKVBrokerType(broker), order);
    if (!result.isSuccess()) {
        return result;
    }

    // The host's further parameters are read first: a text that is not JSON refuses the
    // order before anything is built.
    bson::BSONObj otherParam;
    const std::string otherParamText = fieldText(order.m_strOtherParam);
    if (!otherParamText.empty()) {
        try {
            otherParam = utils::utf8StringToBson(otherParamText);
        } catch (const std::exception&) {
            return refuse("普通单下单失败，m_strOtherParam不是有效的JSON文本");
        }
    }

    const EOperationType op = order.m_eOperationType;
    const bool combination = op == 1089 || op == 1090 || op == 1091;
    const std::string market = upperAscii(fieldText(order.m_strMarket));
    const std::string instrument = fieldText(order.m_strInstrument);
    const std::string secondInstrument = fieldText(order.m_strSecondInstrument);
    const std::string userName = currentUserName();

    qzservice::CCodeOrderParam param;
    param.m_stock.m_strCode = combination ? instrument + "/" + secondInstrument : instrument;
    param.m_stock.m_strMarket = market;
    param.m_stock.m_strProduct = getInstrumentTypeByInstrumentId(instrument);
    param.m_account = target.account;
    param.m_nHedgeFlag = isFutureMarket(market) && isAvailableEHedgeFlag(order.m_eHedgeFlag)
                             ? static_cast<int>(order.m_eHedgeFlag)
                             : '1';
    param.m_eOperationType = op;
    param.m_eOrderType = bStrategy ? 100 : 0;
    param.m_ePriceType = order.m_ePriceType;
    param.m_dFixPrice = order.m_dPrice;
    param.m_nNum = order.m_nVolume;
    param.m_dTimeTotal = order.m_dSuperPriceValue;
    param.m_strSource = userName;

    auto superPrice = boost::make_shared<qzservice::CSupperPriceSetting>();
    superPrice->m_eSuperPriceType = std::fabs(order.m_dSuperPriceRate) > 0.00001 ? 0 : 1;
    superPrice->m_dSuperPriceRate = order.m_dSuperPriceRate;
    superPrice->m_dSuperPriceValue = order.m_dSuperPriceValue;
    param.m_superPriceSetting = superPrice;

    param.m_nValidTimeStart = static_cast<int>(std::time(nullptr));
    param.m_nValidTimeEnd = param.m_nValidTimeStart + (broker == 14 || broker == 15 ? 86400 : 1800);

    if (broker == 3) {
        param.m_eEntrustType = getCreditOperationType(qzservice::EOperationType(op));
    } else if (broker == 6 && combination) {
        param.m_eEntrustType = getStkOptOperationType(qzservice::EOperationType(op));
    }
    if (op == 25) {
        param.m_ePayType = '0';
        param.m_dOccurBalance = order.m_dOccurBalance;
        param.m_nNum = truncateAmount(order.m_dOccurBalance);
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_portfolioMutex);
        const std::string strategy = fieldText(order.m_strStrategyName);
        const std::string name = fieldText(order.m_strPortfolioName);
        if (order.m_nPortfolioID > 0 || !strategy.empty() || !name.empty()) {
            std::vector<qzservice::CPortfolioInfoPtr> portfolios;
            getProductPortfolios(target.workFlow->m_nProductId, portfolios);
            utils::QZError portfolioError;
            const int id =
                choosePortfolio(portfolios, order.m_nPortfolioID, strategy, name, portfolioError);
            if (!portfolioError.isSuccess()) {
                return portfolioError;
            }
            param.m_nPortfolioID = id;
        }
    }

    param.m_iTimeCondition = order.m_eTimeCondition;
    param.m_iVolumeCondition = order.m_eVolumeCondition;
    param.m_eTriggerType = order.m_eTriggerType;
    param.m_dTriggerPrice = order.m_dTriggerPrice;

    applyOrderLocale();

    auto sideName = [](int side) -> std::string {
        return side == '0' ? "购" : side == '1' ? "沽" : "";
    };
    if (op == 1089) {
        auto exercise = boost::make_shared<qzservice::COptionCombExerciseParam>();
        exercise->m_strExchangeID = market;
        exercise->m_strFirstCode = instrument;
        exercise->m_strSecondCode = secondInstrument;
        exercise->m_dFirstPrice = order.m_dPrice;
        exercise->m_dSecondPrice = order.m_dSecondPrice;
        exercise->m_strFirstCodeName = sideName(order.m_eFirstSideFlag);
        exercise->m_strSecondCodeName = sideName(order.m_eSecondSideFlag);
        param.m_eExtraParamType |= 32;
        result = fillExtraParam(param.m_extraData, qzservice::EKvExtraOrderParamType(32), exercise);
    } else if (op == 1090 || op == 1091) {
        auto strategy = boost::make_shared<qzservice::COptionCombStrategyParam>();
        strategy->m_strExchangeID = market;
        strategy->m_strFirstCode = instrument;
        strategy->m_eFirstSideFlag = order.m_eFirstSideFlag;
        strategy->m_nFirstOrderNum = order.m_nVolume;
        strategy->m_strSecondCode = secondInstrument;
        strategy->m_eSecondSideFlag = order.m_eSecondSideFlag;
        strategy->m_nSecondOrderNum = order.m_nVolume;
        param.m_eExtraParamType |= 64;
        result = fillExtraParam(param.m_extraData, qzservice::EKvExtraOrderParamType(64), strategy);
        if (op == 1091) {
            param.m_strCompactId = fieldText(order.m_strCombID);
        }
    } else if (op == 14 || op == 15) {
        param.m_eOperationType = op == 14 ? 11 : 13;
        param.m_eExtraParamType |= 8192;
    } else if (op == 16 || op == 17) {
        param.m_eOperationType = op == 16 ? 11 : 13;
        param.m_eExtraParamType |= 4096;
    }

    if (broker == 16) {
        appendBsonStringParam(param.m_extraData, "fk_2030",
                              std::to_string(getDurationType(order.m_eAbroadDurationType)));
    } else if (broker == 8) {
        const std::string swap = fieldText(order.m_strSwapStrategyID);
        param.m_nSecuAccount = std::strtoll(swap.c_str(), nullptr, 10);
    } else if (broker == 2) {
        const std::string secuAccount = fieldText(order.m_strSecuAccount);
        if (!secuAccount.empty()) {
            const long long key = qzservice::CSecuAccount::genHashKey(market, secuAccount, 0);
            if (!getSecuAccount(target.account->getKey(), key).empty()) {
                param.m_nSecuAccount = key;
                param.m_strTargetStockAccount = secuAccount;
            }
        }
    }
    if (order.m_nForbidAdjustOrderNum == 1) {
        appendBsonStringParam(param.m_extraData, "forbidAdjustOrderNum", "1");
    }
    if (order.m_eLimitOrderPriceType == 1 || order.m_eLimitOrderPriceType == 2) {
        QZ_LOG_INFO("[COrdinaryOrder] m_eLimitOrderPriceType: {0}", order.m_eLimitOrderPriceType);
        fillBsonParam(param.m_extraData, "price_flag",
                      qzservice::EOrderPriceFlag(order.m_eLimitOrderPriceType));
    }
    if (!result.isSuccess()) {
        return result;
    }

    CommandCompletion completion;
    completion.orderType = 0;
    completion.remark = fieldText(order.m_strCmdRemark);
    completion.remark1 = fieldText(order.m_strCmdRemark1);
    completion.cmdDateLimit = order.m_eCmdDateLimit;
    completion.limitedPriceType = order.m_nLimitedPriceType;
    if (!otherParamText.empty()) {
        QZ_LOG_INFO("[COrdinaryOrder] otherParam: {0}", utils::bsonToString(otherParam));
    }
    qzservice::COrderCommand& c = *command;
    c.m_OtherParam = otherParam;
    completeOrderCommand(c, param, target, completion);
    if (isETFOpType(op)) {
        c.m_eTradeType = 4096;
        c.m_eKvHedgeType = 1;
        c.m_eBtnBarType = 0;
    }
    c.m_startTime = c.m_nValidTimeStart;
    c.m_endTime = order.m_nCmdEndTimeFlag == 0 ? 0 : 2147483647;
    if (param.m_nPortfolioID > 0) {
        c.m_nPortfolioId = param.m_nPortfolioID;
    }
    if (bStrategy) {
        c.m_eLimitedPriceType |= 65536;
    }
    return utils::QZError();
}

}  // namespace kvi
