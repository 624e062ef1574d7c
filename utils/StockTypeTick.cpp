// Price ticks, index codes and the markets a bare code belongs to.
#include <map>

#include "utils/Singleton.h"
#include "utils/StockType.h"
#include "utils/StockTypeCache.h"
#include "utils/StockTypeCenter.h"

namespace {

MarketEnum marketOf(const std::string& market) {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance()->getMarketEnumFromString(
        market);
}

// Compares the first two bytes; a shorter code begins with none of the texts.
bool beginsWith2(const std::string& code, const char* prefix) {
    return code.size() >= 2 && code[0] == prefix[0] && code[1] == prefix[1];
}

}  // namespace

double getPricePrecision(const std::string& market, const std::string& code) {
    const MarketEnum value = marketOf(market);
    const qzservice::StockTypeCache cache =
        utils::CSingletonT<qzservice::StockTypeCacheCenter>::instance()->getTypeStockCache(market,
                                                                                           code);
    switch (value) {
        case MARKET_SH:
            if (cache.isStockB() || cache.isETF() || cache.isFund() ||
                cache.isShanghaiConvertibleBond()) {
                return 0.001;
            }
            return cache.isGovernmentLoanRepurchase() ? 0.005 : 0.01;
        case MARKET_SZ:
            if (cache.isFund() || cache.isLoan() || cache.isGovernmentLoanRepurchase() ||
                cache.isMonetaryFund() || cache.isGoldETF()) {
                return 0.001;
            }
            return 0.01;
        case MARKET_IF:
        case MARKET_CFFEX:
            return beginsWith2(code, "TF") ? 0.002 : 0.2;
        case MARKET_SF:
        case MARKET_SHFE:
            if (beginsWith2(code, "au")) {
                return 0.05;
            }
            if (beginsWith2(code, "ru") || beginsWith2(code, "al") || beginsWith2(code, "pb") ||
                beginsWith2(code, "zn")) {
                return 5;
            }
            return beginsWith2(code, "cu") ? 10 : 1;
        case MARKET_DF:
        case MARKET_ZF:
        case MARKET_GFO:
        case MARKET_DCE:
        case MARKET_CZCE:
            return 1;
        case MARKET_GF:
        case MARKET_GFEX:
            if (beginsWith2(code, "ci")) {
                return 0.05;
            }
            return beginsWith2(code, "si") ? 5 : 1;
        case MARKET_SHO:
            return 0.0001;
        case MARKET_YSWP:
            return 2.5;
        case MARKET_SZO:
            return (code.size() >= 2 && (code[1] == '0' || code[1] == '1')) ? 0.0001 : 0.001;
        case MARKET_SHFI:
            return 0.001;
        default:
            return 0.01;
    }
}

double getPricePrecisionByRealMarket(const std::string& market, const std::string& code) {
    switch (marketOf(market)) {
        case MARKET_CFFEX:
            return getPricePrecision(isIfOption(code) ? "IFO" : "IF", code);
        case MARKET_SHFE:
            return getPricePrecision(isSFFtOption(code) ? "SFO" : "SF", code);
        case MARKET_DCE:
            return getPricePrecision(isDFFtOPtion(code) ? "DFO" : "DF", code);
        case MARKET_CZCE:
            return getPricePrecision(isZFFtOption(code) ? "ZFO" : "ZF", code);
        case MARKET_INE:
            // Energy futures take the financial-futures ticks.
            return getPricePrecision(isIntlOption(code) ? "IFO" : "IF", code);
        case MARKET_GFEX:
            return getPricePrecision(isGFFtOption(code) ? "GFO" : "GF", code);
        default:
            return getPricePrecision(market, code);
    }
}

std::string getMarketIndexCode(const std::string& market) {
    static const std::map<std::string, std::string> kIndexCodes = {{"SH", "000001"},
                                                                   {"SZ", "399001"}};
    auto it = kIndexCodes.find(market);
    return it == kIndexCodes.end() ? std::string() : it->second;
}

std::string getMarketByStockCode(const std::string& code) {
    if (isShanghaiStockA(code) || isShanghaiStockB(code)) {
        return "SH";
    }
    if (isShenzhenStockA(code) || isShenzhenStockB(code)) {
        return "SZ";
    }
    if (isBeiJingStock(code)) {
        return "BJ";
    }
    if (isShanghaiStockIPO(code) || isShanghaiFund(code) || isShanghaiETF(code) ||
        isShanghaiWarrant(code) || isShanghaiLoan(code) ||
        isShanghaiGovernmentLoanRepurchase(code)) {
        return "SH";
    }
    if (isShenzhenFund(code) || isShenzhenETF(code) || isShenzhenWarrant(code) ||
        isShenzhenStartup(code) || isShenzhenLoan(code) ||
        isShenzhenGovernmentLoanRepurchase(code)) {
        return "SZ";
    }
    return std::string();
}

std::list<std::string> getMultiMarketByStockCode(const std::string& code) {
    std::list<std::string> markets;
    if (isShanghaiStockA(code) || isShanghaiStockB(code) || isShanghaiFund(code) ||
        isShanghaiETF(code) || isShanghaiWarrant(code) || isShanghaiLoan(code) ||
        isShanghaiGovernmentLoanRepurchase(code)) {
        markets.push_back("SH");
    }
    if (isShenzhenStockA(code) || isShenzhenStockB(code) || isShenzhenFund(code) ||
        isShenzhenETF(code) || isShenzhenWarrant(code) || isShenzhenStartup(code) ||
        isShenzhenLoan(code) || isShenzhenGovernmentLoanRepurchase(code)) {
        markets.push_back("SZ");
    }
    if (isBeiJingStock(code)) {
        markets.push_back("BJ");
    }
    if (markets.empty()) {
        markets.push_back("SH");
        markets.push_back("SZ");
    }
    return markets;
}

int convertZhangToNum(int count, const std::string& code) {
    return isShanghaiGovernmentLoanRepurchase(code) ? count * 10 : count;
}

int convertNumToZhang(int count, const std::string& code) {
    return isShanghaiGovernmentLoanRepurchase(code) ? count / 10 : count;
}
