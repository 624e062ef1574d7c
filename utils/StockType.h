// Market codes and security types.
//
// Markets travel through the library as short texts ("SH", "SHFE", "WP"), compared
// exactly (bytes and case). The predicates below classify a market by exchange and
// class; most come in three forms with one name:
//   - the text form takes the market text;
//   - the hash form takes `utils::hash` of the text (CRC-64 of its bytes);
//   - the enumeration form takes a `MarketEnum` value.
// The enumeration forms know only the values of the short codes: `isShanghaiFuture`
// of the value of "SHFE" (27) is false although `isShanghaiFuture("SHFE")` is true.
//
// The market predicates keep no state and take no lock; any thread may call them.
#pragma once

#include <cstdint>
#include <list>
#include <string>

// Market numbers. -1 is what a lookup of an unknown text gives. Values without a
// text (7, 17, 32, 41, 75) are still tested by the enumeration forms.
enum MarketEnum : int32_t {
    MARKET_UNKNOWN = -1,
    MARKET_SH = 0,
    MARKET_SZ = 1,
    MARKET_IF = 2,
    MARKET_SF = 3,
    MARKET_DF = 4,
    MARKET_ZF = 5,
    MARKET_GF = 6,
    MARKET_ENERGY_FUTURE = 7,
    MARKET_SHO = 8,
    MARKET_HGT = 9,
    MARKET_NEEQ = 10,
    MARKET_SHGE = 11,
    MARKET_SGT = 12,
    MARKET_IFO = 13,
    MARKET_SFO = 14,
    MARKET_DFO = 15,
    MARKET_ZFO = 16,
    MARKET_RESERVED_17 = 17,
    MARKET_GFO = 18,
    MARKET_SOTC = 19,
    MARKET_HK = 20,
    MARKET_FU = 22,
    MARKET_OF = 23,
    MARKET_XX = 24,
    MARKET_YHJ = 25,
    MARKET_CFFEX = 26,
    MARKET_SHFE = 27,
    MARKET_DCE = 28,
    MARKET_CZCE = 29,
    MARKET_INE = 30,
    MARKET_GFEX = 31,
    MARKET_RESERVED_32 = 32,
    MARKET_WP = 33,
    MARKET_HKIF = 34,
    MARKET_LME = 35,
    MARKET_NYMEX = 36,
    MARKET_CBOT = 37,
    MARKET_NYBOT = 38,
    MARKET_TOCOM = 39,
    MARKET_MYX = 40,
    MARKET_RESERVED_41 = 41,
    MARKET_IPE = 42,
    MARKET_SGX = 43,
    MARKET_COMEX = 44,
    MARKET_YSWP = 45,
    MARKET_CME = 46,
    MARKET_ASX = 47,
    MARKET_DGCX = 48,
    MARKET_EUREX = 49,
    MARKET_EURONEXT = 50,
    MARKET_HKFE = 51,
    MARKET_HKMEX = 52,
    MARKET_KCBT = 53,
    MARKET_KRX = 54,
    MARKET_LIFFE = 55,
    MARKET_LIFFE_US = 56,
    MARKET_MDEX = 57,
    MARKET_MGEX = 58,
    MARKET_MX = 59,
    MARKET_NYBOT_OS = 60,
    MARKET_OSE = 61,
    MARKET_OSE_OS = 62,
    MARKET_SGX_A = 63,
    MARKET_SGX_B = 64,
    MARKET_TSE = 65,
    MARKET_WCE = 66,
    MARKET_GLOBEX = 67,
    MARKET_NYSE = 68,
    MARKET_NASDAQ = 69,
    MARKET_BANK = 70,
    MARKET_SZO = 71,
    MARKET_SHFI = 72,
    MARKET_BJ = 74,
    MARKET_BJ2 = 75,
    MARKET_BAN = 84,
    MARKET_HUOBI = 85,
    MARKET_OKX = 86,
};

// ---- market predicates ----

bool isShanghaiMarket(const std::string& market);
bool isShanghaiMarket(const unsigned long long& marketHash);
bool isShanghaiMarket(MarketEnum market);

bool isShenzhenMarket(const std::string& market);
bool isShenzhenMarket(const unsigned long long& marketHash);
bool isShenzhenMarket(MarketEnum market);

bool isBJMarket(const std::string& market);
bool isBJMarket(const unsigned long long& marketHash);
bool isBJMarket(MarketEnum market);

// "SH", "SZ", "BJ", "SSE", "SZSE".
bool isStockMarket(const std::string& market);
bool isStockMarket(const unsigned long long& marketHash);
bool isStockMarket(MarketEnum market);

bool isZhongjinFuture(const std::string& market);
bool isZhongjinFuture(const unsigned long long& marketHash);
bool isZhongjinFuture(MarketEnum market);

bool isShanghaiFuture(const std::string& market);
bool isShanghaiFuture(const unsigned long long& marketHash);
bool isShanghaiFuture(MarketEnum market);

bool isDalianFuture(const std::string& market);
bool isDalianFuture(const unsigned long long& marketHash);
bool isDalianFuture(MarketEnum market);

bool isZhengzhouFuture(const std::string& market);
bool isZhengzhouFuture(const unsigned long long& marketHash);
bool isZhengzhouFuture(MarketEnum market);

bool isGuangzhouFuture(const std::string& market);
bool isGuangzhouFuture(const unsigned long long& marketHash);
bool isGuangzhouFuture(MarketEnum market);

bool isIntlEnergyFuture(const std::string& market);
bool isIntlEnergyFuture(const unsigned long long& marketHash);
bool isIntlEnergyFuture(MarketEnum market);

bool isYuanYouFuture(const std::string& market);
bool isYuanYouFuture(const unsigned long long& marketHash);
bool isYuanYouFuture(MarketEnum market);

// Dalian, Zhengzhou, Shanghai or Guangzhou futures.
bool isCommodityFuture(const std::string& market);
bool isCommodityFuture(const unsigned long long& marketHash);
bool isCommodityFuture(MarketEnum market);

// Commodity, Zhongjin or energy futures.
bool isFutureMarket(const std::string& market);
bool isFutureMarket(const unsigned long long& marketHash);
bool isFutureMarket(MarketEnum market);

// The text and hash forms answer as `isFutureMarket`; the enumeration form is true
// for every value. Callers rely on both as they are.
bool isFutureOptionMarket(const std::string& market);
bool isFutureOptionMarket(const unsigned long long& marketHash);
bool isFutureOptionMarket(MarketEnum market);

bool isStockOptionMarket(const std::string& market);
bool isStockOptionMarket(const unsigned long long& marketHash);
bool isStockOptionMarket(MarketEnum market);

bool isShanghaiStockOption(const std::string& market);
bool isShanghaiStockOption(const unsigned long long& marketHash);
bool isShanghaiStockOption(MarketEnum market);

bool isShenzhenStockOption(const std::string& market);
bool isShenzhenStockOption(const unsigned long long& marketHash);
bool isShenzhenStockOption(MarketEnum market);

bool isNew3BoardMarket(const std::string& market);
bool isNew3BoardMarket(const unsigned long long& marketHash);
bool isNew3BoardMarket(MarketEnum market);

bool isHGTMarket(const std::string& market);
bool isHGTMarket(const unsigned long long& marketHash);
bool isHGTMarket(MarketEnum market);

bool isSGTMarket(const std::string& market);
bool isSGTMarket(const unsigned long long& marketHash);
bool isSGTMarket(MarketEnum market);

bool isGoldMarket(const std::string& market);
bool isGoldMarket(const unsigned long long& marketHash);
bool isGoldMarket(MarketEnum market);

bool isDigicoinMarket(const std::string& market);
bool isDigicoinMarket(const unsigned long long& marketHash);
bool isDigicoinMarket(MarketEnum market);

bool isOpenFund(const std::string& market);
bool isOpenFund(const unsigned long long& marketHash);

// "BANK", "YHJ", "CFETS".
bool isBankMarket(const std::string& market);
bool isBankMarket(const unsigned long long& marketHash);

bool isOtcMarket(const std::string& market);
bool isOtcMarket(const unsigned long long& marketHash);

bool isSEHKMarket(const std::string& market);
bool isSEHKMarket(const unsigned long long& marketHash);

bool isShFiMarket(const std::string& market);
bool isShFiMarket(const unsigned long long& marketHash);

bool isSotcMarket(const std::string& market);
bool isSotcMarket(const unsigned long long& marketHash);

bool isHKMarket(const std::string& market);
bool isHKMarket(const unsigned long long& marketHash);

bool isForeignFuture(const std::string& market);
bool isForeignFuture(const unsigned long long& marketHash);

bool isIBStockMarket(const std::string& market);
bool isIBFutureMarket(const std::string& market);

// These three look the text up in the market table of `qzservice::StockTypeCenter`.
// Overseas markets of the table (values 33 to 66) other than "SGX" and "CME".
bool isForeignMarket(const std::string& market);
// "WP", "SGX", "GLOBEX", "NYSE", "NASDAQ".
bool isForeignIBMarket(const std::string& market);
// Whether the text is in the overseas futures set (built-in names plus the
// "abroadMarkets" of the security-type configuration).
bool isAbroadFutureMarket(const std::string& market);

// The Chinese display name of a market text; empty for texts without one.
std::string getMarketName(const std::string& market);

// ---- security-type predicates ----
//
// Most predicates ask `qzservice::StockTypeCenter::isTypedStock` with a fixed type id:
// the one-argument form with the code and the market of the id's block ("SH" for the
// Shanghai ids 101 to 369, "SZ" for the Shenzhen ids 10001 to 10085, "BJ" for the
// Beijing ids), the two-argument form with the caller's market and code. All of them
// answer false until a security-type configuration has been loaded.

bool isShanghaiStockA(const std::string& code);
bool isShanghaiStockA(const std::string& market, const std::string& code);
bool isShanghaiStockB(const std::string& code);
bool isShanghaiStockB(const std::string& market, const std::string& code);
bool isShanghaiFund(const std::string& code);
bool isShanghaiFund(const std::string& market, const std::string& code);
bool isShanghaiIndex(const std::string& code);
bool isShanghaiIndex(const std::string& market, const std::string& code);
bool isShanghaiETF(const std::string& code);
bool isShanghaiETF(const std::string& market, const std::string& code);
bool isShanghaiWarrant(const std::string& code);
bool isShanghaiWarrant(const std::string& market, const std::string& code);
bool isShanghaiSubscribe(const std::string& code);
bool isShanghaiSubscribe(const std::string& market, const std::string& code);
bool isShanghaiExchangeableLoan(const std::string& code);
bool isShanghaiExchangeableLoan(const std::string& market, const std::string& code);
bool isShanghaiExchangeableLoanPledge(const std::string& code);
bool isShanghaiExchangeableLoanPledge(const std::string& market, const std::string& code);
bool isShanghaiExchangeableLoanSwap(const std::string& code);
bool isShanghaiExchangeableLoanSwap(const std::string& market, const std::string& code);
bool isShanghaiPrivatelyLoanTransfer(const std::string& code);
bool isShanghaiPrivatelyLoanTransfer(const std::string& market, const std::string& code);
bool isShanghaiShorttermCorporateLoanTransfer(const std::string& code);
bool isShanghaiShorttermCorporateLoanTransfer(const std::string& market, const std::string& code);
bool isShanghaiABS(const std::string& market, const std::string& code);
bool isShanghaiCorporateLoanPledge(const std::string& code);
bool isShanghaiCorporateLoanPledge(const std::string& market, const std::string& code);
bool isShanghaiCorporateBond(const std::string& code);
bool isShanghaiCorporateBond(const std::string& market, const std::string& code);
bool isShanghaiPublicPreferredShares(const std::string& market, const std::string& code);
bool isShanghaiNonPublicPreferredSharesTransfer(const std::string& market, const std::string& code);
bool isShanghaiPublicPreferredSharesSubscribe(const std::string& market, const std::string& code);
bool isShanghaiPublicPreferredSharesPlacements(const std::string& market, const std::string& code);
bool isShanghaiPublicPreferredSharesSubscribePrice(const std::string& market,
                                                   const std::string& code);
bool isShanghaiPublicPreferredSharesSubscribeDistribution(const std::string& market,
                                                          const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseTrusteeShip(const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseTrusteeShip(const std::string& market,
                                                   const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseEnterprise(const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseEnterprise(const std::string& market,
                                                  const std::string& code);
bool isLoanRepurchaseBuyout(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseBuyout(const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseBuyout(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseImpawn(const std::string& code);
bool isShanghaiGovernmentLoanRepurchaseImpawn(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanRepurchase(const std::string& code);
bool isShanghaiGovernmentLoanInterestBearing(const std::string& code);
bool isShanghaiGovernmentLoanInterestBearing(const std::string& market, const std::string& code);
bool isShanghaiFinancialBonds(const std::string& code);
bool isShanghaiGovernmentLoanDiscount(const std::string& code);
bool isShanghaiGovernmentLoanDiscount(const std::string& market, const std::string& code);
bool isShanghaiCentralGovernmentLoan(const std::string& code);
bool isShanghaiCentralGovernmentLoan(const std::string& market, const std::string& code);
bool isShanghaiSeperationBond(const std::string& code);
bool isShanghaiSeperationBond(const std::string& market, const std::string& code);
bool isShanghaiAssetSecuritization(const std::string& code);
bool isShanghaiAssetSecuritization(const std::string& market, const std::string& code);
bool isShanghaiCreditAssetSupported(const std::string& code);
bool isShanghaiEnterpriseBond(const std::string& code);
bool isShanghaiEnterpriseBond(const std::string& market, const std::string& code);
bool isShanghaiConvertibleBond(const std::string& code);
bool isShanghaiConvertibleBond(const std::string& market, const std::string& code);
bool isShanghaiLocalGovernmentLoan(const std::string& code);
bool isShanghaiLocalGovernmentLoan(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoan(const std::string& code);
bool isShanghaiGovernmentLoan(const std::string& market, const std::string& code);
bool isShanghaiConvertiblePrivateBond(const std::string& code);
bool isShanghaiConvertiblePrivateBond(const std::string& market, const std::string& code);
bool isShanghaiStandardBond(const std::string& code);
bool isShanghaiStandardBond(const std::string& market, const std::string& code);
bool isShanghaiClosedEndedFunds(const std::string& code);
bool isShanghaiClosedEndedFunds(const std::string& market, const std::string& code);
bool isShanghaiPolicyJRZ(const std::string& code);
bool isShanghaiPledge(const std::string& market, const std::string& code);
bool isShanghaiOldGovernmentLoan(const std::string& code);
bool isShanghaiGovernmentLoanDiscountRepurchase(const std::string& code);
bool isShanghaiGovernmentLoanDiscountRepurchase(const std::string& market, const std::string& code);
bool isShanghaiCorporateBondRepurchase(const std::string& code);
bool isShanghaiCorporateBondRepurchase(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanDistributeSale(const std::string& code);
bool isShanghaiGovernmentLoanDistributeSale(const std::string& market, const std::string& code);
bool isShanghaiLocalGovernmentLoanRepurchase(const std::string& code);
bool isShanghaiLocalGovernmentLoanRepurchase(const std::string& market, const std::string& code);
bool isShanghaiLocalGovernmentLoanDistributeSale(const std::string& code);
bool isShanghaiLocalGovernmentLoanDistributeSale(const std::string& market,
                                                 const std::string& code);
bool isShanghaiSeperationBondRepurchase(const std::string& code);
bool isShanghaiSeperationBondRepurchase(const std::string& market, const std::string& code);
bool isShanghaiBondOfferRepurchase(const std::string& code);
bool isShanghaiBondOfferRepurchase(const std::string& market, const std::string& code);
bool isShanghaiQuotationRepurchase(const std::string& market, const std::string& code);
bool isShanghaiMSPrivatePlacementBond(const std::string& code);
bool isShanghaiMSPrivatePlacementBond(const std::string& market, const std::string& code);
bool isShanghaiCrossBorderETF(const std::string& code);
bool isShanghaiCrossBorderETF(const std::string& market, const std::string& code);
bool isShanghaiCrossBorderLOF(const std::string& market, const std::string& code);
bool isShanghaiInnovationClosedEndedFunds(const std::string& code);
bool isShanghaiInnovationClosedEndedFunds(const std::string& market, const std::string& code);
bool isFixedIncomeETF(const std::string& market, const std::string& code);
bool isShanghaiFixedIncomeETF(const std::string& code);
bool isRealTimeMonetaryFund(const std::string& market, const std::string& code);
bool isShanghaiStockIPO(const std::string& code);
bool isShanghaiStockIPO(const std::string& market, const std::string& code);
bool isShanghaiLoanIPO(const std::string& market, const std::string& code);
bool isShanghaiFundIPO(const std::string& market, const std::string& code);
bool isShanghaiNewSharesDistribution(const std::string& code);
bool isShanghaiNewSharesDistribution(const std::string& market, const std::string& code);
bool isShanghaiPlacingFirstDistribution(const std::string& code);
bool isShanghaiPlacingFirstDistribution(const std::string& market, const std::string& code);
bool isShanghaiConvertibleBondDistribution(const std::string& code);
bool isShanghaiConvertibleBondDistribution(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionPrice(const std::string& code);
bool isShanghaiSubscriptionPrice(const std::string& market, const std::string& code);
bool isShanghaiBondsFunds(const std::string& code);
bool isShanghaiBondsFunds(const std::string& market, const std::string& code);
bool isShanghaiSharesAllotmen(const std::string& code);
bool isShanghaiSharesAllotmen(const std::string& market, const std::string& code);
bool isShanghaiSharesConvertibleBond(const std::string& code);
bool isShanghaiSharesConvertibleBond(const std::string& market, const std::string& code);
bool isShanghaiLOF(const std::string& code);
bool isShanghaiLOF(const std::string& market, const std::string& code);
bool isShanghaiGradedFund(const std::string& code);
bool isShanghaiGradedFund(const std::string& market, const std::string& code);
bool isShanghaiShxged(const std::string& code);
bool isShanghaiSEO(const std::string& code);
bool isShanghaiSEO(const std::string& market, const std::string& code);
bool isShanghaiPRCrossBorderETF(const std::string& code);
bool isShanghaiLoanETF(const std::string& code);
bool isShanghaiLoanETF(const std::string& market, const std::string& code);
bool isShanghaiEnterpriseBondTransfer(const std::string& code);
bool isShanghaiEnterpriseBondTransfer(const std::string& market, const std::string& code);
bool isShanghaiGradedSubFund(std::string code);
bool isShanghaiGradedSubFund(const std::string& market, const std::string& code);
bool isShanghaiAssetsSupportedSecurities(const std::string& code);
bool isShanghaiLoanCbbScbIPO(const std::string& code);
bool isShanghaiLoanCbbScbIPO(const std::string& market, const std::string& code);
bool isShanghaiExchangeablBond(const std::string& code);
bool isShanghaiEnterproseSupportBond(const std::string& market, const std::string& code);
bool isShanghaiInnovate(const std::string& code);
bool isShanghaiInnovate(const std::string& market, const std::string& code);
bool isShanghaiInnovateDistribution(const std::string& code);
bool isShanghaiInnovateDistribution(const std::string& market, const std::string& code);
bool isShanghaiInnovateSubscribe(const std::string& code);
bool isShanghaiInnovateSubscribe(const std::string& market, const std::string& code);
bool isShanghaiInnovateAllotmen(const std::string& code);
bool isShanghaiInnovateAllotmen(const std::string& market, const std::string& code);
bool isShanghaiCDR(const std::string& code);
bool isShanghaiCDR(const std::string& market, const std::string& code);
bool isShanghaiCDRDistribution(const std::string& code);
bool isShanghaiCDRDistribution(const std::string& market, const std::string& code);
bool isShanghaiCDRSubscribe(const std::string& code);
bool isShanghaiCDRSubscribe(const std::string& market, const std::string& code);
bool isShanghaiCDRAllotmen(const std::string& code);
bool isShanghaiCDRAllotmen(const std::string& market, const std::string& code);
bool isShanghaiLoanCrETF(const std::string& code);
bool isShanghaiLoanCrETF(const std::string& market, const std::string& code);
bool isQuotationRepurchaseDay1(std::string market, std::string code);
bool isQuotationRepurchaseDay7(std::string market, std::string code);
bool isQuotationRepurchaseDay14(std::string market, std::string code);
bool isQuotationRepurchaseDay28(std::string market, std::string code);
bool isQuotationRepurchaseDay42(std::string market, std::string code);
bool isQuotationRepurchaseDay63(std::string market, std::string code);
bool isQuotationRepurchaseDay91(std::string market, std::string code);
bool isQuotationRepurchaseDay119(std::string market, std::string code);
bool isQuotationRepurchaseDay154(std::string market, std::string code);
bool isQuotationRepurchaseDay182(std::string market, std::string code);
bool isQuotationRepurchaseDay273(std::string market, std::string code);
bool isShanghaiPublicLoanPledge(const std::string& code);
bool isShanghaiPublicLoanPledge(const std::string& market, const std::string& code);
bool isSHconvertableBondStock(const std::string& market, const std::string& code);
bool isShanghaiConvertibleBondStock(const std::string& code);
bool isShanghaiConvertibleBondStock(const std::string& market, const std::string& code);
bool isShanghaiBondResale(const std::string& code);
bool isShanghaiBondResale(const std::string& market, const std::string& code);
bool isShanghaiBondProtocolRepurchase(const std::string& code);
bool isShanghaiBondProtocolRepurchase(const std::string& market, const std::string& code);
bool isShanghaiBondTripartiteRepurchase(const std::string& code);
bool isShanghaiBondTripartiteRepurchase(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanFutures(const std::string& code);
bool isShanghaiGovernmentLoanFutures(const std::string& market, const std::string& code);
bool isShanghaiOpenGFLOF(const std::string& code);
bool isShanghaiOpenGFLOF(const std::string& market, const std::string& code);
bool isShanghaiOpenEndFundSubscription(const std::string& code);
bool isShanghaiOpenEndFundSubscription(const std::string& market, const std::string& code);
bool isShanghaiOpenEndFundCrossMarket(const std::string& code);
bool isShanghaiOpenEndFundCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiOpenEndFundDividend(const std::string& code);
bool isShanghaiOpenEndFundDividend(const std::string& market, const std::string& code);
bool isShanghaiOpenEndFundConversion(const std::string& code);
bool isShanghaiOpenEndFundConversion(const std::string& market, const std::string& code);
bool isShanghaiFundRaising(const std::string& code);
bool isShanghaiFundRaising(const std::string& market, const std::string& code);
bool isShanghaiTenderOffer(const std::string& code);
bool isShanghaiTenderOffer(const std::string& market, const std::string& code);
bool isShanghaiOnlineVoting(const std::string& code);
bool isShanghaiOnlineVoting(const std::string& market, const std::string& code);
bool isShanghaiOnlineVotingB(const std::string& code);
bool isShanghaiOnlineVotingB(const std::string& market, const std::string& code);
bool isShanghaiFundSubscription(const std::string& code);
bool isShanghaiFundSubscription(const std::string& market, const std::string& code);
bool isShanghaiFundSubscriptionDistribution(const std::string& code);
bool isShanghaiFundSubscriptionDistribution(const std::string& market, const std::string& code);
bool isShanghaiInterestRateGovernmentLoan(const std::string& code);
bool isShanghaiInterestRateGovernmentLoan(const std::string& market, const std::string& code);
bool isShanghaiPriceGovernmentLoan(const std::string& code);
bool isShanghaiPriceGovernmentLoan(const std::string& market, const std::string& code);
bool isShanghaiPublicLoanDistributeSale(const std::string& code);
bool isShanghaiPublicLoanDistributeSale(const std::string& market, const std::string& code);
bool isShanghaiLoanIssuanceDistributeSale(const std::string& code);
bool isShanghaiLoanIssuanceDistributeSale(const std::string& market, const std::string& code);
bool isShanghaiExchangeablBondDistribution(const std::string& code);
bool isShanghaiExchangeablBondDistribution(const std::string& market, const std::string& code);
bool isShanghaiDesignatedTransaction(const std::string& code);
bool isShanghaiDesignatedTransaction(const std::string& market, const std::string& code);
bool isShanghaiNonPublicConvertibleBondStock(const std::string& code);
bool isShanghaiNonPublicConvertibleBondStock(const std::string& market, const std::string& code);
bool isShanghaiOnlineVotingPasswordServiceB(const std::string& code);
bool isShanghaiOnlineVotingPasswordServiceB(const std::string& market, const std::string& code);
bool isShanghaiGovernmentLoanPledge(const std::string& code);
bool isShanghaiGovernmentLoanPledge(const std::string& market, const std::string& code);
bool isShanghaiCouponGovernmentLoanPledge(const std::string& code);
bool isShanghaiCouponGovernmentLoanPledge(const std::string& market, const std::string& code);
bool isSHconvertableBondResale(const std::string& market, const std::string& code);
bool isShanghaiConvertibaleBondResale(const std::string& code);
bool isShanghaiConvertibaleBondResale(const std::string& market, const std::string& code);
bool isShanghaiEnterpriseLoanPledge(const std::string& code);
bool isShanghaiEnterpriseLoanPledge(const std::string& market, const std::string& code);
bool isShanghaiLowCorporateBond(const std::string& code);
bool isShanghaiLowCorporateBond(const std::string& market, const std::string& code);
bool isShanghaiAssetBackedSecurities(const std::string& code);
bool isShanghaiAssetBackedSecurities(const std::string& market, const std::string& code);
bool isShanghaiTransactionETF(const std::string& code);
bool isShanghaiTransactionETF(const std::string& market, const std::string& code);
bool isShanghaiCrETF(const std::string& code);
bool isShanghaiCrETF(const std::string& market, const std::string& code);
bool isShanghaiFundETF(const std::string& code);
bool isShanghaiFundETF(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETF(const std::string& code);
bool isShanghaiSubscriptionETF(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETF(const std::string& code);
bool isShanghaiSubscriptionRepaymentETF(const std::string& market, const std::string& code);
bool isShanghaiNonFundETF(const std::string& code);
bool isShanghaiNonFundETF(const std::string& market, const std::string& code);
bool isShanghaiTransactionETFCrossMarket(const std::string& code);
bool isShanghaiTransactionETFCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiCrETFCrossMarket(const std::string& code);
bool isShanghaiCrETFCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiCrossCityETF(const std::string& code);
bool isShanghaiFundETFCrossMarket(const std::string& code);
bool isShanghaiFundETFCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFCrossMarket(const std::string& code);
bool isShanghaiSubscriptionETFCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrossMarket(const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrossMarket(const std::string& market,
                                                   const std::string& code);
bool isShanghaiNonFundETFCrossMarket(const std::string& code);
bool isShanghaiNonFundETFCrossMarket(const std::string& market, const std::string& code);
bool isShanghaiFundETFCrossBorder(const std::string& code);
bool isShanghaiFundETFCrossBorder(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFCrossBorder(const std::string& code);
bool isShanghaiSubscriptionETFCrossBorder(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrossBorder(const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrossBorder(const std::string& market,
                                                   const std::string& code);
bool isShanghaiNonFundETFCrossBorder(const std::string& code);
bool isShanghaiNonFundETFCrossBorder(const std::string& market, const std::string& code);
bool isShanghaiTransactionETFLoan(const std::string& code);
bool isShanghaiTransactionETFLoan(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFLoan(const std::string& code);
bool isShanghaiSubscriptionETFLoan(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETFLoan(const std::string& code);
bool isShanghaiSubscriptionRepaymentETFLoan(const std::string& market, const std::string& code);
bool isShanghaiNonFundETFLoan(const std::string& code);
bool isShanghaiNonFundETFLoan(const std::string& market, const std::string& code);
bool isShanghaiTransactionETFCrLoan(const std::string& code);
bool isShanghaiTransactionETFCrLoan(const std::string& market, const std::string& code);
bool isShanghaiFundETFCrLoan(const std::string& code);
bool isShanghaiFundETFCrLoan(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFCrLoan(const std::string& code);
bool isShanghaiSubscriptionETFCrLoan(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrLoan(const std::string& code);
bool isShanghaiSubscriptionRepaymentETFCrLoan(const std::string& market, const std::string& code);
bool isShanghaiNonFundETFCrLoan(const std::string& code);
bool isShanghaiNonFundETFCrLoan(const std::string& market, const std::string& code);
bool isShanghaiTransactionETFMonetaryFund(const std::string& code);
bool isShanghaiTransactionETFMonetaryFund(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFMonetaryFund(const std::string& code);
bool isShanghaiSubscriptionETFMonetaryFund(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionRepaymentETFMonetaryFund(const std::string& code);
bool isShanghaiSubscriptionRepaymentETFMonetaryFund(const std::string& market,
                                                    const std::string& code);
bool isShanghaiNonFundETFMonetaryFund(const std::string& code);
bool isShanghaiNonFundETFMonetaryFund(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionETFGold(const std::string& code);
bool isShanghaiSubscriptionETFGold(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionFundETFGold(const std::string& code);
bool isShanghaiSubscriptionFundETFGold(const std::string& market, const std::string& code);
bool isShanghaiCrFundETFGold(const std::string& code);
bool isShanghaiCrFundETFGold(const std::string& market, const std::string& code);
bool isShanghaiMonetaryFundSubscription(const std::string& code);
bool isShanghaiMonetaryFundSubscription(const std::string& market, const std::string& code);
bool isShanghaiWarrantCreationCancel(const std::string& code);
bool isShanghaiWarrantCreationCancel(const std::string& market, const std::string& code);
bool isShanghaiTechBoard(const std::string& code);
bool isShanghaiTechBoard(const std::string& market, const std::string& code);
bool isShanghaiSubscriptionTechBoard(const std::string& code);
bool isShanghaiSubscriptionTechBoard(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay1(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay7(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay14(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay21(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay30(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay90(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay180(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay270(const std::string& market, const std::string& code);
bool isSHPledgeRepurchaseDay365(const std::string& market, const std::string& code);
bool isShanghaiTechBoardCDR(const std::string& code);
bool isShanghaiTechBoardCDR(const std::string& market, const std::string& code);
bool isShanghaiTechBoardCDRDistribution(const std::string& code);
bool isShanghaiTechBoardCDRDistribution(const std::string& market, const std::string& code);
bool isShanghaiTechBoardCDRSubscribe(const std::string& code);
bool isShanghaiTechBoardCDRSubscribe(const std::string& market, const std::string& code);
bool isShanghaiTechBoardCDRAllotmen(const std::string& code);
bool isShanghaiTechBoardCDRAllotmen(const std::string& market, const std::string& code);
bool isQuotationRepurchaseDay21(std::string market, std::string code);
bool isQuotationRepurchaseDay35(std::string market, std::string code);
bool isQuotationRepurchaseDay210(std::string market, std::string code);
bool isQuotationRepurchaseDay245(std::string market, std::string code);
bool isQuotationRepurchaseDay301(std::string market, std::string code);
bool isQuotationRepurchaseDay357(std::string market, std::string code);
bool isShanghaiNonPublicCorporateLoan(const std::string& code);
bool isShanghaiNonPublicCorporateLoan(const std::string& market, const std::string& code);
bool isShanghaiEnterproseSupportBondInAuction(const std::string& market, const std::string& code);
bool isTransactionMonetaryFundRedemption(const std::string& market, const std::string& code);
bool isShanghaiPublicInfrastructureFund(const std::string& code);
bool isShanghaiPublicInfrastructureFund(const std::string& market, const std::string& code);
bool isShanghaiDirectionalConvertibleBond(const std::string& code);
bool isShanghaiDirectionalConvertibleBond(const std::string& market, const std::string& code);
bool isShanghaiPublicTradeLoan(const std::string& market, const std::string& code);
bool isShanghaiTechETF(const std::string& code);
bool isShanghaiTechETF(const std::string& market, const std::string& code);
bool isShanghaiNonPublicConvertibleCorporateLoan(const std::string& code);
bool isShanghaiNonPublicConvertibleCorporateLoan(const std::string& market,
                                                 const std::string& code);
bool isShanghaiTechBoardConvertibleBond(const std::string& market, const std::string& code);
bool isShanghaiTechCoverBond(const std::string& code);
bool isShanghaiConvertiblePrivateBondSwap(const std::string& code);
bool isShanghaiConvertiblePrivateBondSwap(const std::string& market, const std::string& code);
bool isShanghaiGovernmentBankFinanceLoanDistributeSale(const std::string& code);
bool isShanghaiGovernmentBankFinanceLoanDistributeSale(const std::string& market,
                                                       const std::string& code);
bool isShanghaiLocalGovernmentLoanOnlineDistributeSale(const std::string& code);
bool isShanghaiLocalGovernmentLoanOnlineDistributeSale(const std::string& market,
                                                       const std::string& code);
bool isShanghaiPlacing(const std::string& code);
bool isShanghaiPlacing(const std::string& market, const std::string& code);
bool isShanghaiTechETFETFCode(const std::string& code);
bool isShanghaiTechETFETFCode(const std::string& market, const std::string& code);
bool isShanghaiGovernmentAllow(const std::string& code);
bool isShanghaiGovernmentAllow(const std::string& market, const std::string& code);
bool isShenzhenStockA(const std::string& code);
bool isShenzhenStockA(const std::string& market, const std::string& code);
bool isShenzhenStockB(const std::string& code);
bool isShenzhenStockB(const std::string& market, const std::string& code);
bool isShenzhenFund(const std::string& code);
bool isShenzhenFund(const std::string& market, const std::string& code);
bool isShenzhenMainBoard(const std::string& code);
bool isShenzhenMainBoard(const std::string& market, const std::string& code);
bool isShenzhenSmeBoard(const std::string& code);
bool isShenzhenSmeBoard(const std::string& market, const std::string& code);
bool isShenzhenGemBoard(const std::string& code);
bool isShenzhenGemBoard(const std::string& market, const std::string& code);
bool isShenzhenStartup(const std::string& code);
bool isShenzhenIndex(const std::string& code);
bool isShenzhenIndex(const std::string& market, const std::string& code);
bool isShenzhenETF(const std::string& code);
bool isShenzhenETF(const std::string& market, const std::string& code);
bool isShenzhenWarrant(const std::string& code);
bool isShenzhenWarrant(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoanInterestBearing(const std::string& code);
bool isShenzhenGovernmentLoanInterestBearing(const std::string& market, const std::string& code);
bool isShenzhenInterestGovernmentLoan(const std::string& code);
bool isShenzhenInterestGovernmentLoan(const std::string& market, const std::string& code);
bool isShenzhenDiscountGovernmentLoan(const std::string& code);
bool isShenzhenDiscountGovernmentLoan(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoanDiscount(const std::string& code);
bool isShenzhenGovernmentLoanDiscount(const std::string& market, const std::string& code);
bool isShenzhenCorporateBond(const std::string& code);
bool isShenzhenCorporateBond(const std::string& market, const std::string& code);
bool isShenzhenEnterpriseBond(const std::string& code);
bool isShenzhenEnterpriseBond(const std::string& market, const std::string& code);
bool isShenzhenSeperationBond(const std::string& code);
bool isShenzhenSeperationBond(const std::string& market, const std::string& code);
bool isShenzhenMSPrivatePlacementBond(const std::string& code);
bool isShenzhenMSPrivatePlacementBond(const std::string& market, const std::string& code);
bool isShenzhenSpecialFundsManagerPlan(const std::string& code);
bool isShenzhenSpecialFundsManagerPlan(const std::string& market, const std::string& code);
bool isShenzhenLocalGovernmentLoan(const std::string& code);
bool isShenzhenLocalGovernmentLoan(const std::string& market, const std::string& code);
bool isShenzhenConvertibleBond(const std::string& code);
bool isShenzhenConvertibleBond(const std::string& market, const std::string& code);
bool isShenzhenConvertibleCorporateBond(const std::string& code);
bool isShenzhenConvertibleCorporateBond(const std::string& market, const std::string& code);
bool isShenzhenStandardBond(const std::string& code);
bool isShenzhenStandardBond(const std::string& market, const std::string& code);
bool isShenzhenClosedEndedFunds(const std::string& code);
bool isShenzhenClosedEndedFunds(const std::string& market, const std::string& code);
bool isShenzhenLOF(const std::string& code);
bool isShenzhenLOF(const std::string& market, const std::string& code);
bool isShenzhenGradedFunds(const std::string& code);
bool isShenzhenGradedFunds(const std::string& market, const std::string& code);
bool isShenzhenSmeConvertiblePrivateBond(const std::string& code);
bool isShenzhenSmeConvertiblePrivateBond(const std::string& market, const std::string& code);
bool isShenzhenSecuCompanySubordinatedBond(const std::string& code);
bool isShenzhenSecuCompanySubordinatedBond(const std::string& market, const std::string& code);
bool isShenzhenSmePrivateBond(const std::string& code);
bool isShenzhenSmePrivateBond(const std::string& market, const std::string& code);
bool isShenzhenAssetsSupportedSecurities(const std::string& code);
bool isShenzhenAssetsSupportedSecurities(const std::string& market, const std::string& code);
bool isShenzhenGradedSubFund(const std::string& code);
bool isShenzhenGradedSubFund(const std::string& market, const std::string& code);
bool isShenzhenCrossBorderLOF(const std::string& code);
bool isShenzhenCrossBorderLOF(const std::string& market, const std::string& code);
bool isShenzhenInnovationClosedEndedFunds(const std::string& code);
bool isShenzhenInnovationClosedEndedFunds(const std::string& market, const std::string& code);
bool isShenzhenZBConvertibleCorporateBond(const std::string& code);
bool isShenzhenZBConvertibleCorporateBond(const std::string& market, const std::string& code);
bool isShenzhenCYBConvertibleCorporateBond(const std::string& code);
bool isShenzhenCYBConvertibleCorporateBond(const std::string& market, const std::string& code);
bool isShenzhenZXBConvertibleCorporateBond(const std::string& code);
bool isShenzhenZXBConvertibleCorporateBond(const std::string& market, const std::string& code);
bool isTransactionAndRedemptionMonetaryFund(const std::string& market, const std::string& code);
bool isShenzhenSzxged(const std::string& code);
bool isShenzhenSEO(const std::string& code);
bool isShenzhenSEO(const std::string& market, const std::string& code);
bool isShenzhenSharesAllotmen(const std::string& code);
bool isShenzhenSharesAllotmen(const std::string& market, const std::string& code);
bool isShenzhenLoanETF(const std::string& code);
bool isShenzhenLoanETF(const std::string& market, const std::string& code);
bool isShenzhenPublicCompanyBond(const std::string& code);
bool isShenzhenPublicCompanyBond(const std::string& market, const std::string& code);
bool isShenzhenPolicyJRZ(const std::string& code);
bool isShenzhenGovernmentAllow(const std::string& market, const std::string& code);
bool isShenzhenInnovateEntrepreneurshipKzz(const std::string& market, const std::string& code);
bool isShenzhenLoanCbbScbIPO(const std::string& market, const std::string& code);
bool isShenzhenEnterproseSupportBond(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay1(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay7(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay14(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay21(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay30(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay90(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay180(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay270(const std::string& market, const std::string& code);
bool isSZPledgeRepurchaseDay365(const std::string& market, const std::string& code);
bool isShenZhenNonPublicPreferredSharesTransfer(const std::string& market, const std::string& code);
bool isShenzhenOldSharesPreferredConvertibleBond(const std::string& code);
bool isShenzhenOldSharesPreferredConvertibleBond(const std::string& market,
                                                 const std::string& code);
bool isShenzhenGEMBoardDR(const std::string& code);
bool isShenzhenMainSmeBoardDR(const std::string& code);
bool isShenzhenSharesConvertibleBond(const std::string& code);
bool isShenzhenSharesConvertibleBond(const std::string& market, const std::string& code);
bool isShenzhenPublicInfrastructureFund(const std::string& code);
bool isShenzhenPublicInfrastructureFund(const std::string& market, const std::string& code);
bool isShenzhenDirectionalConvertibleBond(const std::string& code);
bool isShenzhenDirectionalConvertibleBond(const std::string& market, const std::string& code);
bool isShenzhenExchangeableLoan(const std::string& market, const std::string& code);
bool isShenZhenCrossCityETF(const std::string& code);
bool isShenZhenCrossCityETF(const std::string& market, const std::string& code);
bool isShenZhenCrLoanETF(const std::string& market, const std::string& code);
bool isShenZhenCommodityETF(const std::string& market, const std::string& code);
bool isBeiJingStock(const std::string& code);
bool isBeiJingStock(const std::string& market, const std::string& code);
bool isBeiJingStockIPO(const std::string& code);
bool isBeiJingStockIPO(const std::string& market, const std::string& code);
bool isStockA(const std::string& market, const std::string& code);
bool isStockB(const std::string& market, const std::string& code);
bool isStock(const std::string& market, const std::string& code);
bool isFund(const std::string& market, const std::string& code);
bool isIndex(const std::string& market, const std::string& code);
bool isShenzhenCentralGovernmentLoan(const std::string& code);
bool isShenzhenCentralGovernmentLoan(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoan(const std::string& code);
bool isShenzhenGovernmentLoan(const std::string& market, const std::string& code);
bool isShenzhenLoan(const std::string& code);
bool isShenzhenLoan(const std::string& market, const std::string& code);
bool isStockEx(const std::string& market, const std::string& code);
bool isETF(const std::string& market, const std::string& code);
bool isClosedEndedFunds(const std::string& market, const std::string& code);
bool isWarrant(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoanRepurchase(const std::string& code);
bool isStandardBond(const std::string& market, const std::string& code);
bool isPolicyJRZ(const std::string& market, const std::string& code);
bool isLoanRepurchaseImpawn(const std::string& market, const std::string& code);
bool isGoldETF(const std::string& market, const std::string& code);
bool isMonetaryFund(const std::string& market, const std::string& code);
bool isShanghaiIPO(const std::string& market, const std::string& code);
bool isCrossBorderETF(const std::string& market, const std::string& code);
bool isCrossBorderLOF(const std::string& market, const std::string& code);
bool isShanghaiDistribution(const std::string& code);
bool isShanghaiDistribution(const std::string& market, const std::string& code);
bool isAlltomen(const std::string& market, const std::string& code);
bool isGradedFund(const std::string& market, const std::string& code);
bool isLOF(const std::string& market, const std::string& code);
bool isLoanETF(const std::string& market, const std::string& code);
bool isShanghaiLoan(const std::string& code);
bool isShanghaiLoan(const std::string& market, const std::string& code);
bool isRepurchaseDay1(const std::string& market, const std::string& code);
bool isRepurchaseDay2(const std::string& market, const std::string& code);
bool isRepurchaseDay3(const std::string& market, const std::string& code);
bool isRepurchaseDay4(const std::string& market, const std::string& code);
bool isRepurchaseDay7(const std::string& market, const std::string& code);
bool isRepurchaseDay14(const std::string& market, const std::string& code);
bool isRepurchaseDay28(const std::string& market, const std::string& code);
bool isRepurchaseDay28Upper(const std::string& market, const std::string& code);
bool isRateBond(const std::string& market, const std::string& code);
bool isBlockTradingStock(const std::string& market, const std::string& code);
bool isPublicInfrastructureFund(const std::string& market, const std::string& code);
bool isDirectionalConvertibleBond(const std::string& market, const std::string& code);
bool isAllowPledgeBond(const std::string& market, const std::string& code);
bool isShanghaiCorporateLoan(const std::string& market, const std::string& code);
bool isShenzhenCorporateLoan(const std::string& market, const std::string& code);
bool isBeiJingLoan(const std::string& code);
bool isBeiJingLoan(const std::string& market, const std::string& code);
bool isBearerLoanETF(const std::string& market, const std::string& code);
bool isBondDistribution(const std::string& market, const std::string& code);

// Two ids: 126 or 100017.
bool isGovernmentLoanRepurchase(const std::string& market, const std::string& code);
// Two ids: 158 or 10037.
bool isTransactionMonetaryFund(const std::string& market, const std::string& code);
// False for type 300, otherwise type 100028.
bool isTranableStock(const std::string& market, const std::string& code);

// Predicates that may read a classification word instead of the configuration. The
// word's fields: main class bits 52 to 57, subclass bits 44 to 51, third class field
// bits 36 to 43, intraday flag bit 8; 0 means "no word". The (high, low) forms take
// the word's two 32-bit halves.
bool isLoan(const std::string& market, const std::string& code, unsigned long long word);
bool isFiccBondStock(const std::string& market, const std::string& code, unsigned long long word);
bool isShenzhenCrossBorderETF(const std::string& code, int high, int low);
bool isShenzhenCrossBorderETF(const std::string& market, const std::string& code, int high,
                              int low);
bool isShenZhenCrossMarketETF(const std::string& code, int high, int low);
bool isShenZhenCrossMarketETF(const std::string& market, const std::string& code, int high,
                              int low);
bool isIntraDay(const std::string& market, const std::string& code, int high, int low);
bool isSTLoan(const std::string& market, const std::string& code, unsigned long long word);
bool isDebentureBond(const std::string& market, const std::string& code, unsigned long long word);
bool isValidStockCode(const std::string& market, const std::string& code, unsigned long long word);
bool isFiccAgreeRepurchaseStock(const std::string& market, const std::string& code,
                                unsigned long long word);

// Market-guarded forms: the market predicate and then the code-only form.
bool isShanghaiAssetsSupportedSecurities(const std::string& market, const std::string& code);
bool isShanghaiSecuCompanySubordinatedBond(const std::string& code);
bool isShanghaiSecuCompanySubordinatedBond(const std::string& market, const std::string& code);
bool isShanghaiConvertibleCorporateBond(const std::string& code);
bool isShanghaiConvertibleCorporateBond(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoanDiscountRepurchase(const std::string& code);
bool isShenzhenGovernmentLoanDiscountRepurchase(const std::string& market, const std::string& code);
bool isShenzhenCorporateBondRepurchase(const std::string& code);
bool isShenzhenCorporateBondRepurchase(const std::string& market, const std::string& code);
bool isShenzhenGovernmentLoanDistributeSale(const std::string& code);
bool isShenzhenGovernmentLoanDistributeSale(const std::string& market, const std::string& code);
bool isShenzhenLocalGovernmentLoanRepurchase(const std::string& code);
bool isShenzhenLocalGovernmentLoanRepurchase(const std::string& market, const std::string& code);
bool isShenzhenLocalGovernmentLoanDistributeSale(const std::string& code);
bool isShenzhenLocalGovernmentLoanDistributeSale(const std::string& market,
                                                 const std::string& code);
bool isShenzhenSeperationBondRepurchase(const std::string& code);
bool isShenzhenSeperationBondRepurchase(const std::string& market, const std::string& code);
bool isShenzhenBondOfferRepurchase(const std::string& code);
bool isShenzhenBondOfferRepurchase(const std::string& market, const std::string& code);
// Without a type of its own: always false.
bool isShanghaiCrossBorderLOF(const std::string& code);
bool isShenzhenQuotationRepurchase(const std::string& market, const std::string& code);

// Forms that ignore the market they are given.
bool isShenzhenStartup(const std::string& market, const std::string& code);    // asks "SZ"
bool isNew3boardDelisted(const std::string& market, const std::string& code);  // asks "NEEQ"

// Futures options (option types of the configuration).
bool isSFFtOption(const std::string& code);
bool isZFFtOption(const std::string& code);
bool isDFFtOPtion(const std::string& code);
bool isIfOption(const std::string& code);
bool isIntlOption(const std::string& code);
bool isGFFtOption(const std::string& code);

// Composite predicates.
bool isFutureOptionInstrument(const std::string& code);
bool isShanghaiMainBoard(const std::string& market, const std::string& code);
bool isSecuritiesFix(const std::string& market, const std::string& code);
bool isSecuritiesRights(const std::string& market, const std::string& code);
bool isSGTHStock(const std::string& market, const std::string& code);
bool isHedgeFuture(const std::string& market, const std::string& code);
bool isSHPledgeRepurchase(const std::string& market, const std::string& code);
bool isSZPledgeRepurchase(const std::string& market, const std::string& code);
bool isSharesConvertible(const std::string& market, const std::string& code);
bool isAllotMentOfShares(const std::string& market, const std::string& code);
bool isRealFund(const std::string& market, const std::string& code);
bool isRightTypeCode(const std::string& market, const std::string& code);
bool isReitsSubscribe(const std::string& market, const std::string& code);
bool isLOFSubscribe(const std::string& market, const std::string& code);
bool isSubscribe(const std::string& market, const std::string& code);
bool isSHFixedIncomneOfCashTransaction(const std::string& market, const std::string& code);
bool isShanghaiETFCashCode(const std::string& market, const std::string& code);
bool isShanghaiETFPRCode(const std::string& market, const std::string& code);
bool isSHETFPurchaseOrRedemptionCode(const std::string& market, const std::string& code);
bool isShanghaiETFStockCode(const std::string& market, const std::string& code);
// "159900"; the market is not read.
bool isShenzhenETFCashCode(const std::string& code);
bool isShenzhenETFCashCode(const std::string& market, const std::string& code);
bool isShenzhenETFStockCode(const std::string& market, const std::string& code);
bool isETFCashCode(const std::string& market, const std::string& code);
bool isETFStockCode(const std::string& market, const std::string& code);

// Fixed codes and code prefixes; the configuration is not asked.
bool isRepurchaseDay91(const std::string& market, const std::string& code);
bool isRepurchaseDay182(const std::string& market, const std::string& code);
bool isHedgeSP(const std::string& market, const std::string& code);
bool isHedgeSPC(const std::string& market, const std::string& code);
bool isHedgeSPD(const std::string& market, const std::string& code);
bool isHedgeIPS(const std::string& market, const std::string& code);
bool isGoldActuals(const std::string& market, const std::string& code);
bool isGoldDelays(const std::string& market, const std::string& code);
bool isContinueEx(const std::string& code);
bool isBankStock(const std::string& market, const std::string& code);
bool isBankBondStock(const std::string& market, const std::string& code);
bool isBankRepurchaseStock(const std::string& market, const std::string& code);
bool isBankLoanOrBorrowStock(const std::string& market, const std::string& code);
bool isBankBondLendingStock(const std::string& market, const std::string& code);
bool isIncomeCertificate(const std::string& market, const std::string& code);
bool isCollectionPlan(const std::string& market, const std::string& code);
bool isPrivateProduct(const std::string& market, const std::string& code);
bool isBanking(const std::string& market, const std::string& code);

// A security's short name.
bool isNameSTStock(const std::string& name);
bool isName7STStock(const std::string& name);
bool isNameSSTStock(const std::string& name);
bool isNameS7STStock(const std::string& name);
bool isNameSStock(const std::string& name);
bool isName7Stock(const std::string& name);
bool isNewStock(const std::string& name);
bool isSTStock(const std::string& name);
bool isSOrSTStock(const std::string& name);
bool isCallStockOption(const std::string& name);
bool isPutStockOption(std::string name);
bool isAdjustStockOption(const std::string& name);
bool isStockOption(std::string name, std::string code);

// Small integers.
bool isInnovate(int value);
bool isBasics(int value);
bool isSelection(int value);
bool isSuetransaction(int value);

// ---- price ticks and markets of codes ----

// The minimum price step of a security.
double getPricePrecision(const std::string& market, const std::string& code);
// The same for a market given as an exchange's own text ("SHFE", "CFFEX", ...).
double getPricePrecisionByRealMarket(const std::string& market, const std::string& code);
// "000001" for "SH", "399001" for "SZ", else "".
std::string getMarketIndexCode(const std::string& market);
// The market of a bare stock code; "" when none fits.
std::string getMarketByStockCode(const std::string& code);
// Every market that fits a code; "SH" and "SZ" when none does. Never empty.
std::list<std::string> getMultiMarketByStockCode(const std::string& code);
// Counts of Shanghai government-bond repurchase codes: times 10 / divided by 10.
int convertZhangToNum(int count, const std::string& code);
int convertNumToZhang(int count, const std::string& code);
