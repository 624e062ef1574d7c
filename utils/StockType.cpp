#include "utils/StockType.h"

#include "utils/Singleton.h"
#include "utils/StockTypeCenter.h"
#include "utils/commonFunc.h"

namespace {

// utils::hash of each market text that a hash form accepts.
constexpr unsigned long long kHashBJ = 0x78a408bfbb9ea360ULL;        // "BJ"
constexpr unsigned long long kHashDF = 0x5a2a2b828bff9d51ULL;        // "DF"
constexpr unsigned long long kHashGF = 0xeb49add647ae6f81ULL;        // "GF"
constexpr unsigned long long kHashHK = 0xd8de0778cbf7b144ULL;        // "HK"
constexpr unsigned long long kHashIF = 0x40ffe18a782aafaeULL;        // "IF"
constexpr unsigned long long kHashOF = 0x0961cb70b81ed965ULL;        // "OF"
constexpr unsigned long long kHashSF = 0x7554759b9f80ca50ULL;        // "SF"
constexpr unsigned long long kHashSH = 0xebf49dcc0fbe9058ULL;        // "SH"
constexpr unsigned long long kHashSZ = 0x634c8367e76bed2bULL;        // "SZ"
constexpr unsigned long long kHashWP = 0x4cc0bd1090cc5adeULL;        // "WP"
constexpr unsigned long long kHashZF = 0x1e958cc0138da3ddULL;        // "ZF"
constexpr unsigned long long kHashBAN = 0x378252da0d185f9dULL;       // "BAN"
constexpr unsigned long long kHashDCE = 0x45979ccd9e11a288ULL;       // "DCE"
constexpr unsigned long long kHashHGT = 0xeeec74c9701d75a6ULL;       // "HGT"
constexpr unsigned long long kHashINE = 0x76ef53488adbc26dULL;       // "INE"
constexpr unsigned long long kHashOKX = 0x8c0dd380dacf5d26ULL;       // "OKX"
constexpr unsigned long long kHashOTC = 0x181369e881f4b6bcULL;       // "OTC"
constexpr unsigned long long kHashSGE = 0x4e74a108c8e80fd4ULL;       // "SGE"
constexpr unsigned long long kHashSGT = 0x49a42efb7063e92cULL;       // "SGT"
constexpr unsigned long long kHashSHO = 0x32b37f8d8caefc15ULL;       // "SHO"
constexpr unsigned long long kHashSSE = 0xd069794510c6aa05ULL;       // "SSE"
constexpr unsigned long long kHashSZO = 0xe5308d3a94b42f0fULL;       // "SZO"
constexpr unsigned long long kHashYHJ = 0x3b3314c0192a1c15ULL;       // "YHJ"
constexpr unsigned long long kHashBANK = 0x0261301e7cbc3779ULL;      // "BANK"
constexpr unsigned long long kHashCZCE = 0xadbd20109350a002ULL;      // "CZCE"
constexpr unsigned long long kHashGFEX = 0xd051c0bf41e1c363ULL;      // "GFEX"
constexpr unsigned long long kHashNEEQ = 0x70403bd89e7b585cULL;      // "NEEQ"
constexpr unsigned long long kHashSEHK = 0xd53ace24bbf44da2ULL;      // "SEHK"
constexpr unsigned long long kHashSHFE = 0xc9816fa2f351859fULL;      // "SHFE"
constexpr unsigned long long kHashSHFI = 0xa29166650304cd65ULL;      // "SHFI"
constexpr unsigned long long kHashSHGE = 0x4068f05f80ec5af6ULL;      // "SHGE"
constexpr unsigned long long kHashSOTC = 0xb147628dc98e7f14ULL;      // "SOTC"
constexpr unsigned long long kHashSZSE = 0xfd3259ff6f1b66f2ULL;      // "SZSE"
constexpr unsigned long long kHashCFETS = 0xc0e69357c870c8aeULL;     // "CFETS"
constexpr unsigned long long kHashCFFEX = 0xb5294f712e265633ULL;     // "CFFEX"
constexpr unsigned long long kHashHuobi = 0x9b2db6effa8838b0ULL;     // "Huobi"
constexpr unsigned long long kHashSSEHKEX = 0xd5863e5d2ab12eadULL;   // "SSEHKEX"
constexpr unsigned long long kHashSZSEHKEX = 0xe69449be086a440aULL;  // "SZSEHKEX"

const qzservice::StockTypeCenter* center() {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance();
}

}  // namespace

bool isShanghaiMarket(const std::string& market) {
    return market == "SH";
}

bool isShanghaiMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSH;
}

bool isShanghaiMarket(MarketEnum market) {
    return market == MARKET_SH;
}

bool isShenzhenMarket(const std::string& market) {
    return market == "SZ";
}

bool isShenzhenMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSZ;
}

bool isShenzhenMarket(MarketEnum market) {
    return market == MARKET_SZ;
}

bool isBJMarket(const std::string& market) {
    return market == "BJ";
}

bool isBJMarket(const unsigned long long& marketHash) {
    return marketHash == kHashBJ;
}

bool isBJMarket(MarketEnum market) {
    return market == MARKET_BJ || market == MARKET_BJ2;
}

bool isStockMarket(const std::string& market) {
    return isStockMarket(utils::hash(market));
}

bool isStockMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSH || marketHash == kHashSZ || marketHash == kHashBJ ||
           marketHash == kHashSSE || marketHash == kHashSZSE;
}

bool isStockMarket(MarketEnum market) {
    // Only the listed values: an unknown market (-1) is no stock market.
    return market == MARKET_SH || market == MARKET_SZ || isBJMarket(market);
}

bool isZhongjinFuture(const std::string& market) {
    return market == "IF" || market == "CFFEX";
}

bool isZhongjinFuture(const unsigned long long& marketHash) {
    return marketHash == kHashIF || marketHash == kHashCFFEX;
}

bool isZhongjinFuture(MarketEnum market) {
    return market == MARKET_IF;
}

bool isShanghaiFuture(const std::string& market) {
    return market == "SF" || market == "SHFE";
}

bool isShanghaiFuture(const unsigned long long& marketHash) {
    return marketHash == kHashSF || marketHash == kHashSHFE;
}

bool isShanghaiFuture(MarketEnum market) {
    return market == MARKET_SF;
}

bool isDalianFuture(const std::string& market) {
    return market == "DF" || market == "DCE";
}

bool isDalianFuture(const unsigned long long& marketHash) {
    return marketHash == kHashDF || marketHash == kHashDCE;
}

bool isDalianFuture(MarketEnum market) {
    return market == MARKET_DF;
}

bool isZhengzhouFuture(const std::string& market) {
    return market == "ZF" || market == "CZCE";
}

bool isZhengzhouFuture(const unsigned long long& marketHash) {
    return marketHash == kHashZF || marketHash == kHashCZCE;
}

bool isZhengzhouFuture(MarketEnum market) {
    return market == MARKET_ZF;
}

bool isGuangzhouFuture(const std::string& market) {
    return market == "GF" || market == "GFEX";
}

bool isGuangzhouFuture(const unsigned long long& marketHash) {
    return marketHash == kHashGF || marketHash == kHashGFEX;
}

bool isGuangzhouFuture(MarketEnum market) {
    return market == MARKET_GF;
}

bool isIntlEnergyFuture(const std::string& market) {
    return market == "INE";
}

bool isIntlEnergyFuture(const unsigned long long& marketHash) {
    return marketHash == kHashINE;
}

bool isIntlEnergyFuture(MarketEnum market) {
    return market == MARKET_ENERGY_FUTURE;
}

bool isYuanYouFuture(const std::string& market) {
    return market == "INE";
}

bool isYuanYouFuture(const unsigned long long& marketHash) {
    return marketHash == kHashINE;
}

bool isYuanYouFuture(MarketEnum market) {
    return market == MARKET_ENERGY_FUTURE;
}

bool isStockOptionMarket(const std::string& market) {
    return market == "SHO" || market == "SZO";
}

bool isStockOptionMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSHO || marketHash == kHashSZO;
}

bool isStockOptionMarket(MarketEnum market) {
    return market == MARKET_SHO || market == MARKET_SZO;
}

bool isShanghaiStockOption(const std::string& market) {
    return market == "SHO";
}

bool isShanghaiStockOption(const unsigned long long& marketHash) {
    return marketHash == kHashSHO;
}

bool isShanghaiStockOption(MarketEnum market) {
    return market == MARKET_SHO;
}

bool isShenzhenStockOption(const std::string& market) {
    return market == "SZO";
}

bool isShenzhenStockOption(const unsigned long long& marketHash) {
    return marketHash == kHashSZO;
}

bool isShenzhenStockOption(MarketEnum market) {
    return market == MARKET_SZO;
}

bool isNew3BoardMarket(const std::string& market) {
    return market == "NEEQ";
}

bool isNew3BoardMarket(const unsigned long long& marketHash) {
    return marketHash == kHashNEEQ;
}

bool isNew3BoardMarket(MarketEnum market) {
    return market == MARKET_NEEQ;
}

bool isHGTMarket(const std::string& market) {
    return market == "HGT" || market == "SSEHKEX";
}

bool isHGTMarket(const unsigned long long& marketHash) {
    return marketHash == kHashHGT || marketHash == kHashSSEHKEX;
}

bool isHGTMarket(MarketEnum market) {
    return market == MARKET_HGT;
}

bool isSGTMarket(const std::string& market) {
    return market == "SGT" || market == "SZSEHKEX";
}

bool isSGTMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSGT || marketHash == kHashSZSEHKEX;
}

bool isSGTMarket(MarketEnum market) {
    return market == MARKET_SGT;
}

bool isGoldMarket(const std::string& market) {
    return market == "SHGE" || market == "SGE";
}

bool isGoldMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSHGE || marketHash == kHashSGE;
}

bool isGoldMarket(MarketEnum market) {
    return market == MARKET_SHGE;
}

bool isDigicoinMarket(const std::string& market) {
    return market == "BAN" || market == "Huobi" || market == "OKX";
}

bool isDigicoinMarket(const unsigned long long& marketHash) {
    return marketHash == kHashBAN || marketHash == kHashHuobi || marketHash == kHashOKX;
}

bool isDigicoinMarket(MarketEnum market) {
    return market >= MARKET_BAN && market <= MARKET_OKX;
}

bool isOpenFund(const std::string& market) {
    return market == "OF";
}

bool isOpenFund(const unsigned long long& marketHash) {
    return marketHash == kHashOF;
}

bool isBankMarket(const std::string& market) {
    return isBankMarket(utils::hash(market));
}

bool isBankMarket(const unsigned long long& marketHash) {
    return marketHash == kHashBANK || marketHash == kHashYHJ || marketHash == kHashCFETS;
}

bool isOtcMarket(const std::string& market) {
    return market == "OTC";
}

bool isOtcMarket(const unsigned long long& marketHash) {
    return marketHash == kHashOTC;
}

bool isSEHKMarket(const std::string& market) {
    return market == "SEHK";
}

bool isSEHKMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSEHK;
}

bool isShFiMarket(const std::string& market) {
    return market == "SHFI";
}

bool isShFiMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSHFI;
}

bool isSotcMarket(const std::string& market) {
    return market == "SOTC";
}

bool isSotcMarket(const unsigned long long& marketHash) {
    return marketHash == kHashSOTC;
}

bool isHKMarket(const std::string& market) {
    return market == "HK";
}

bool isHKMarket(const unsigned long long& marketHash) {
    return marketHash == kHashHK;
}

bool isForeignFuture(const std::string& market) {
    return market == "WP";
}

bool isForeignFuture(const unsigned long long& marketHash) {
    return marketHash == kHashWP;
}

bool isCommodityFuture(const std::string& market) {
    return isCommodityFuture(utils::hash(market));
}
bool isCommodityFuture(const unsigned long long& marketHash) {
    return isDalianFuture(marketHash) || isZhengzhouFuture(marketHash) ||
           isShanghaiFuture(marketHash) || isGuangzhouFuture(marketHash);
}
bool isCommodityFuture(MarketEnum market) {
    return market >= MARKET_SF && market <= MARKET_GF;
}

bool isFutureMarket(const std::string& market) {
    return isFutureMarket(utils::hash(market));
}
bool isFutureMarket(const unsigned long long& marketHash) {
    return isCommodityFuture(marketHash) || isZhongjinFuture(marketHash) ||
           isIntlEnergyFuture(marketHash);
}
bool isFutureMarket(MarketEnum market) {
    return isCommodityFuture(market) || market == MARKET_IF || market == MARKET_ENERGY_FUTURE;
}

bool isFutureOptionMarket(const std::string& market) {
    return isFutureMarket(market);
}
bool isFutureOptionMarket(const unsigned long long& marketHash) {
    return isFutureMarket(marketHash);
}
bool isFutureOptionMarket(MarketEnum) {
    return true;
}

bool isIBStockMarket(const std::string& market) {
    return market == "NASDAQ" || market == "NYSE";
}

bool isIBFutureMarket(const std::string& market) {
    return market == "SGX" || market == "GLOBEX";
}

bool isForeignMarket(const std::string& market) {
    // Values 33 to 66 as bits 0 to 33; "SGX" (43) and "CME" (46) are left out.
    // Unknown texts (-1) wrap to a large offset and fall outside.
    const uint32_t offset = static_cast<uint32_t>(center()->getMarketEnumFromString(market)) - 33u;
    if (offset > 33u) {
        return false;
    }
    const uint64_t bits = ((uint64_t(1) << 34) - 1) & ~(uint64_t(1) << 10) & ~(uint64_t(1) << 13);
    return (bits >> offset) & 1u;
}

bool isForeignIBMarket(const std::string& market) {
    // "WP" (33), "SGX" (43), "GLOBEX" (67), "NYSE" (68), "NASDAQ" (69).
    const uint32_t offset = static_cast<uint32_t>(center()->getMarketEnumFromString(market)) - 33u;
    if (offset > 36u) {
        return false;
    }
    const uint64_t bits = (uint64_t(1) << 0) | (uint64_t(1) << 10) | (uint64_t(1) << 34) |
                          (uint64_t(1) << 35) | (uint64_t(1) << 36);
    return (bits >> offset) & 1u;
}
