// Security-type predicates: fixed type ids asked of the classifier, and the few
// tests on codes and names that need no configuration.
#include <cstdint>
#include <cstring>

#include "utils/Singleton.h"
#include "utils/StockType.h"
#include "utils/StockTypeCenter.h"

namespace {

const std::string kSH("SH");
const std::string kSZ("SZ");
const std::string kBJ("BJ");
const std::string kHK("HK");
const std::string kNEEQ("NEEQ");

inline const qzservice::StockTypeCenter* center() {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance();
}

inline bool typed(int typeId, const std::string& market, const std::string& code) {
    return center()->isTypedStock(typeId, market, code);
}

inline bool optionTyped(int typeId, const char* optionMarket, const std::string& code) {
    return center()->isTypedOptionStock(typeId, optionMarket, code);
}

inline bool beginsWith(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

inline bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Fields of a classification word.
inline unsigned mainClass(unsigned long long word) {
    return static_cast<unsigned>((word >> 52) & 0x3F);
}
inline unsigned thirdClass(unsigned long long word) {
    return static_cast<unsigned>((word >> 36) & 0xFF);
}
// The subclass from the high half of the word (bits 44 to 51 are its bits 12 to 19).
inline unsigned subClassOfHigh(int high) {
    return (static_cast<uint32_t>(high) >> 12) & 0xFF;
}

}  // namespace

bool isShanghaiStockA(const std::string& code) {
    return typed(101, kSH, code);
}

bool isShanghaiStockA(const std::string& market, const std::string& code) {
    return typed(101, market, code);
}

bool isShanghaiStockB(const std::string& code) {
    return typed(102, kSH, code);
}

bool isShanghaiStockB(const std::string& market, const std::string& code) {
    return typed(102, market, code);
}

bool isShanghaiFund(const std::string& code) {
    return typed(103, kSH, code);
}

bool isShanghaiFund(const std::string& market, const std::string& code) {
    return typed(103, market, code);
}

bool isShanghaiIndex(const std::string& code) {
    return typed(104, kSH, code);
}

bool isShanghaiIndex(const std::string& market, const std::string& code) {
    return typed(104, market, code);
}

bool isShanghaiETF(const std::string& code) {
    return typed(105, kSH, code);
}

bool isShanghaiETF(const std::string& market, const std::string& code) {
    return typed(105, market, code);
}

bool isShanghaiWarrant(const std::string& code) {
    return typed(106, kSH, code);
}

bool isShanghaiWarrant(const std::string& market, const std::string& code) {
    return typed(106, market, code);
}

bool isShanghaiSubscribe(const std::string& code) {
    return typed(107, kSH, code);
}

bool isShanghaiSubscribe(const std::string& market, const std::string& code) {
    return typed(100025, market, code);
}

bool isShanghaiExchangeableLoan(const std::string& code) {
    return typed(108, kSH, code);
}

bool isShanghaiExchangeableLoan(const std::string& market, const std::string& code) {
    return typed(108, market, code);
}

bool isShanghaiExchangeableLoanPledge(const std::string& code) {
    return typed(109, kSH, code);
}

bool isShanghaiExchangeableLoanPledge(const std::string& market, const std::string& code) {
    return typed(109, market, code);
}

bool isShanghaiExchangeableLoanSwap(const std::string& code) {
    return typed(110, kSH, code);
}

bool isShanghaiExchangeableLoanSwap(const std::string& market, const std::string& code) {
    return typed(110, market, code);
}

bool isShanghaiPrivatelyLoanTransfer(const std::string& code) {
    return typed(111, kSH, code);
}

bool isShanghaiPrivatelyLoanTransfer(const std::string& market, const std::string& code) {
    return typed(111, market, code);
}

bool isShanghaiShorttermCorporateLoanTransfer(const std::string& code) {
    return typed(112, kSH, code);
}

bool isShanghaiShorttermCorporateLoanTransfer(const std::string& market, const std::string& code) {
    return typed(112, market, code);
}

bool isShanghaiABS(const std::string& market, const std::string& code) {
    return typed(113, market, code);
}

bool isShanghaiCorporateLoanPledge(const std::string& code) {
    return typed(114, kSH, code);
}

bool isShanghaiCorporateLoanPledge(const std::string& market, const std::string& code) {
    return typed(114, market, code);
}

bool isShanghaiCorporateBond(const std::string& code) {
    return typed(115, kSH, code);
}

bool isShanghaiCorporateBond(const std::string& market, const std::string& code) {
    return typed(115, market, code);
}

bool isShanghaiPublicPreferredShares(const std::string& market, const std::string& code) {
    return typed(116, market, code);
}

bool isShanghaiNonPublicPreferredSharesTransfer(const std::string& market,
                                                const std::string& code) {
    return typed(117, market, code);
}

bool isShanghaiPublicPreferredSharesSubscribe(const std::string& market, const std::string& code) {
    return typed(118, market, code);
}

bool isShanghaiPublicPreferredSharesPlacements(const std::string& market, const std::string& code) {
    return typed(119, market, code);
}

bool isShanghaiPublicPreferredSharesSubscribePrice(const std::string& market,
                                                   const std::string& code) {
    return typed(120, market, code);
}

bool isShanghaiPublicPreferredSharesSubscribeDistribution(const std::string& market,
                                                          const std::string& code) {
    return typed(121, market, code);
}

bool isShanghaiGovernmentLoanRepurchaseTrusteeShip(const std::string& code) {
    return typed(122, kSH, code);
}

bool isShanghaiGovernmentLoanRepurchaseTrusteeShip(const std::string& market,
                                                   const std::string& code) {
    return typed(122, market, code);
}

bool isShanghaiGovernmentLoanRepurchaseEnterprise(const std::string& code) {
    return typed(123, kSH, code);
}

bool isShanghaiGovernmentLoanRepurchaseEnterprise(const std::string& market,
                                                  const std::string& code) {
    return typed(123, market, code);
}

bool isLoanRepurchaseBuyout(const std::string& market, const std::string& code) {
    return typed(124, market, code);
}

bool isShanghaiGovernmentLoanRepurchaseBuyout(const std::string& code) {
    return typed(124, kSH, code);
}

bool isShanghaiGovernmentLoanRepurchaseBuyout(const std::string& market, const std::string& code) {
    return typed(124, market, code);
}

bool isShanghaiGovernmentLoanRepurchaseImpawn(const std::string& code) {
    return typed(125, kSH, code);
}

bool isShanghaiGovernmentLoanRepurchaseImpawn(const std::string& market, const std::string& code) {
    return typed(125, market, code);
}

bool isShanghaiGovernmentLoanRepurchase(const std::string& code) {
    return typed(126, kSH, code);
}

bool isShanghaiGovernmentLoanInterestBearing(const std::string& code) {
    return typed(127, kSH, code);
}

bool isShanghaiGovernmentLoanInterestBearing(const std::string& market, const std::string& code) {
    return typed(127, market, code);
}

bool isShanghaiFinancialBonds(const std::string& code) {
    return typed(128, kSH, code);
}

bool isShanghaiGovernmentLoanDiscount(const std::string& code) {
    return typed(129, kSH, code);
}

bool isShanghaiGovernmentLoanDiscount(const std::string& market, const std::string& code) {
    return typed(129, market, code);
}

bool isShanghaiCentralGovernmentLoan(const std::string& code) {
    return typed(130, kSH, code);
}

bool isShanghaiCentralGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(130, market, code);
}

bool isShanghaiSeperationBond(const std::string& code) {
    return typed(131, kSH, code);
}

bool isShanghaiSeperationBond(const std::string& market, const std::string& code) {
    return typed(149, market, code);
}

bool isShanghaiAssetSecuritization(const std::string& code) {
    return typed(132, kSH, code);
}

bool isShanghaiAssetSecuritization(const std::string& market, const std::string& code) {
    return typed(132, market, code);
}

bool isShanghaiCreditAssetSupported(const std::string& code) {
    return typed(133, kSH, code);
}

bool isShanghaiEnterpriseBond(const std::string& code) {
    return typed(134, kSH, code);
}

bool isShanghaiEnterpriseBond(const std::string& market, const std::string& code) {
    return typed(134, market, code);
}

bool isShanghaiConvertibleBond(const std::string& code) {
    return typed(135, kSH, code);
}

bool isShanghaiConvertibleBond(const std::string& market, const std::string& code) {
    return typed(135, market, code);
}

bool isShanghaiLocalGovernmentLoan(const std::string& code) {
    return typed(136, kSH, code);
}

bool isShanghaiLocalGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(136, market, code);
}

bool isShanghaiGovernmentLoan(const std::string& code) {
    return typed(137, kSH, code);
}

bool isShanghaiGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(137, market, code);
}

bool isShanghaiConvertiblePrivateBond(const std::string& code) {
    return typed(138, kSH, code);
}

bool isShanghaiConvertiblePrivateBond(const std::string& market, const std::string& code) {
    return typed(138, market, code);
}

bool isShanghaiStandardBond(const std::string& code) {
    return typed(139, kSH, code);
}

bool isShanghaiStandardBond(const std::string& market, const std::string& code) {
    return typed(139, market, code);
}

bool isShanghaiClosedEndedFunds(const std::string& code) {
    return typed(140, kSH, code);
}

bool isShanghaiClosedEndedFunds(const std::string& market, const std::string& code) {
    return typed(140, market, code);
}

bool isShanghaiPolicyJRZ(const std::string& code) {
    return typed(141, kSH, code);
}

bool isShanghaiPledge(const std::string& market, const std::string& code) {
    return typed(142, market, code);
}

bool isShanghaiOldGovernmentLoan(const std::string& code) {
    return typed(143, kSH, code);
}

bool isShanghaiGovernmentLoanDiscountRepurchase(const std::string& code) {
    return typed(144, kSH, code);
}

bool isShanghaiGovernmentLoanDiscountRepurchase(const std::string& market,
                                                const std::string& code) {
    return typed(144, market, code);
}

bool isShanghaiCorporateBondRepurchase(const std::string& code) {
    return typed(145, kSH, code);
}

bool isShanghaiCorporateBondRepurchase(const std::string& market, const std::string& code) {
    return typed(145, market, code);
}

bool isShanghaiGovernmentLoanDistributeSale(const std::string& code) {
    return typed(146, kSH, code);
}

bool isShanghaiGovernmentLoanDistributeSale(const std::string& market, const std::string& code) {
    return typed(146, market, code);
}

bool isShanghaiLocalGovernmentLoanRepurchase(const std::string& code) {
    return typed(147, kSH, code);
}

bool isShanghaiLocalGovernmentLoanRepurchase(const std::string& market, const std::string& code) {
    return typed(147, market, code);
}

bool isShanghaiLocalGovernmentLoanDistributeSale(const std::string& code) {
    return typed(148, kSH, code);
}

bool isShanghaiLocalGovernmentLoanDistributeSale(const std::string& market,
                                                 const std::string& code) {
    return typed(148, market, code);
}

bool isShanghaiSeperationBondRepurchase(const std::string& code) {
    return typed(149, kSH, code);
}

bool isShanghaiSeperationBondRepurchase(const std::string& market, const std::string& code) {
    return typed(149, market, code);
}

bool isShanghaiBondOfferRepurchase(const std::string& code) {
    return typed(150, kSH, code);
}

bool isShanghaiBondOfferRepurchase(const std::string& market, const std::string& code) {
    return typed(150, market, code);
}

bool isShanghaiQuotationRepurchase(const std::string& market, const std::string& code) {
    return typed(150, market, code);
}

bool isShanghaiMSPrivatePlacementBond(const std::string& code) {
    return typed(151, kSH, code);
}

bool isShanghaiMSPrivatePlacementBond(const std::string& market, const std::string& code) {
    return typed(151, market, code);
}

bool isShanghaiCrossBorderETF(const std::string& code) {
    return typed(152, kSH, code);
}

bool isShanghaiCrossBorderETF(const std::string& market, const std::string& code) {
    return typed(152, market, code);
}

bool isShanghaiCrossBorderLOF(const std::string& market, const std::string& code) {
    return typed(153, market, code);
}

bool isShanghaiInnovationClosedEndedFunds(const std::string& code) {
    return typed(154, kSH, code);
}

bool isShanghaiInnovationClosedEndedFunds(const std::string& market, const std::string& code) {
    return typed(154, market, code);
}

bool isFixedIncomeETF(const std::string& market, const std::string& code) {
    return typed(155, market, code);
}

bool isShanghaiFixedIncomeETF(const std::string& code) {
    return typed(155, kSH, code);
}

bool isRealTimeMonetaryFund(const std::string& market, const std::string& code) {
    return typed(157, market, code);
}

bool isShanghaiStockIPO(const std::string& code) {
    return typed(159, kSH, code);
}

bool isShanghaiStockIPO(const std::string& market, const std::string& code) {
    return typed(159, market, code);
}

bool isShanghaiLoanIPO(const std::string& market, const std::string& code) {
    return typed(160, market, code);
}

bool isShanghaiFundIPO(const std::string& market, const std::string& code) {
    return typed(161, market, code);
}

bool isShanghaiNewSharesDistribution(const std::string& code) {
    return typed(162, kSH, code);
}

bool isShanghaiNewSharesDistribution(const std::string& market, const std::string& code) {
    return typed(162, market, code);
}

bool isShanghaiPlacingFirstDistribution(const std::string& code) {
    return typed(163, kSH, code);
}

bool isShanghaiPlacingFirstDistribution(const std::string& market, const std::string& code) {
    return typed(163, market, code);
}

bool isShanghaiConvertibleBondDistribution(const std::string& code) {
    return typed(164, kSH, code);
}

bool isShanghaiConvertibleBondDistribution(const std::string& market, const std::string& code) {
    return typed(164, market, code);
}

bool isShanghaiSubscriptionPrice(const std::string& code) {
    return typed(165, kSH, code);
}

bool isShanghaiSubscriptionPrice(const std::string& market, const std::string& code) {
    return typed(165, market, code);
}

bool isShanghaiBondsFunds(const std::string& code) {
    return typed(166, kSH, code);
}

bool isShanghaiBondsFunds(const std::string& market, const std::string& code) {
    return typed(166, market, code);
}

bool isShanghaiSharesAllotmen(const std::string& code) {
    return typed(167, kSH, code);
}

bool isShanghaiSharesAllotmen(const std::string& market, const std::string& code) {
    return typed(167, market, code);
}

bool isShanghaiSharesConvertibleBond(const std::string& code) {
    return typed(168, kSH, code);
}

bool isShanghaiSharesConvertibleBond(const std::string& market, const std::string& code) {
    return typed(168, market, code);
}

bool isShanghaiLOF(const std::string& code) {
    return typed(169, kSH, code);
}

bool isShanghaiLOF(const std::string& market, const std::string& code) {
    return typed(169, market, code);
}

bool isShanghaiGradedFund(const std::string& code) {
    return typed(170, kSH, code);
}

bool isShanghaiGradedFund(const std::string& market, const std::string& code) {
    return typed(170, market, code);
}

bool isShanghaiShxged(const std::string& code) {
    return typed(171, kSH, code);
}

bool isShanghaiSEO(const std::string& code) {
    return typed(172, kSH, code);
}

bool isShanghaiSEO(const std::string& market, const std::string& code) {
    return typed(172, market, code);
}

bool isShanghaiPRCrossBorderETF(const std::string& code) {
    return typed(173, kSH, code);
}

bool isShanghaiLoanETF(const std::string& code) {
    return typed(174, kSH, code);
}

bool isShanghaiLoanETF(const std::string& market, const std::string& code) {
    return typed(174, market, code);
}

bool isShanghaiEnterpriseBondTransfer(const std::string& code) {
    return typed(175, kSH, code);
}

bool isShanghaiEnterpriseBondTransfer(const std::string& market, const std::string& code) {
    return typed(175, market, code);
}

bool isShanghaiGradedSubFund(std::string code) {
    return typed(185, kSH, code);
}

bool isShanghaiGradedSubFund(const std::string& market, const std::string& code) {
    return typed(185, market, code);
}

bool isShanghaiAssetsSupportedSecurities(const std::string& code) {
    return typed(186, kSH, code);
}

bool isShanghaiLoanCbbScbIPO(const std::string& code) {
    return typed(187, kSH, code);
}

bool isShanghaiLoanCbbScbIPO(const std::string& market, const std::string& code) {
    return typed(187, market, code);
}

bool isShanghaiExchangeablBond(const std::string& code) {
    return typed(188, kSH, code);
}

bool isShanghaiEnterproseSupportBond(const std::string& market, const std::string& code) {
    return typed(191, market, code);
}

bool isShanghaiInnovate(const std::string& code) {
    return typed(192, kSH, code);
}

bool isShanghaiInnovate(const std::string& market, const std::string& code) {
    return typed(192, market, code);
}

bool isShanghaiInnovateDistribution(const std::string& code) {
    return typed(193, kSH, code);
}

bool isShanghaiInnovateDistribution(const std::string& market, const std::string& code) {
    return typed(193, market, code);
}

bool isShanghaiInnovateSubscribe(const std::string& code) {
    return typed(194, kSH, code);
}

bool isShanghaiInnovateSubscribe(const std::string& market, const std::string& code) {
    return typed(194, market, code);
}

bool isShanghaiInnovateAllotmen(const std::string& code) {
    return typed(195, kSH, code);
}

bool isShanghaiInnovateAllotmen(const std::string& market, const std::string& code) {
    return typed(195, market, code);
}

bool isShanghaiCDR(const std::string& code) {
    return typed(196, kSH, code);
}

bool isShanghaiCDR(const std::string& market, const std::string& code) {
    return typed(196, market, code);
}

bool isShanghaiCDRDistribution(const std::string& code) {
    return typed(197, kSH, code);
}

bool isShanghaiCDRDistribution(const std::string& market, const std::string& code) {
    return typed(197, market, code);
}

bool isShanghaiCDRSubscribe(const std::string& code) {
    return typed(198, kSH, code);
}

bool isShanghaiCDRSubscribe(const std::string& market, const std::string& code) {
    return typed(198, market, code);
}

bool isShanghaiCDRAllotmen(const std::string& code) {
    return typed(199, kSH, code);
}

bool isShanghaiCDRAllotmen(const std::string& market, const std::string& code) {
    return typed(199, market, code);
}

bool isShanghaiLoanCrETF(const std::string& code) {
    return typed(200, kSH, code);
}

bool isShanghaiLoanCrETF(const std::string& market, const std::string& code) {
    return typed(200, market, code);
}

bool isQuotationRepurchaseDay1(std::string market, std::string code) {
    return typed(201, market, code);
}

bool isQuotationRepurchaseDay7(std::string market, std::string code) {
    return typed(202, market, code);
}

bool isQuotationRepurchaseDay14(std::string market, std::string code) {
    return typed(203, market, code);
}

bool isQuotationRepurchaseDay28(std::string market, std::string code) {
    return typed(204, market, code);
}

bool isQuotationRepurchaseDay42(std::string market, std::string code) {
    return typed(205, market, code);
}

bool isQuotationRepurchaseDay63(std::string market, std::string code) {
    return typed(206, market, code);
}

bool isQuotationRepurchaseDay91(std::string market, std::string code) {
    return typed(207, market, code);
}

bool isQuotationRepurchaseDay119(std::string market, std::string code) {
    return typed(208, market, code);
}

bool isQuotationRepurchaseDay154(std::string market, std::string code) {
    return typed(209, market, code);
}

bool isQuotationRepurchaseDay182(std::string market, std::string code) {
    return typed(210, market, code);
}

bool isQuotationRepurchaseDay273(std::string market, std::string code) {
    return typed(211, market, code);
}

bool isShanghaiPublicLoanPledge(const std::string& code) {
    return typed(212, kSH, code);
}

bool isShanghaiPublicLoanPledge(const std::string& market, const std::string& code) {
    return typed(212, market, code);
}

bool isSHconvertableBondStock(const std::string& market, const std::string& code) {
    return typed(213, market, code);
}

bool isShanghaiConvertibleBondStock(const std::string& code) {
    return typed(213, kSH, code);
}

bool isShanghaiConvertibleBondStock(const std::string& market, const std::string& code) {
    return typed(213, market, code);
}

bool isShanghaiBondResale(const std::string& code) {
    return typed(214, kSH, code);
}

bool isShanghaiBondResale(const std::string& market, const std::string& code) {
    return typed(214, market, code);
}

bool isShanghaiBondProtocolRepurchase(const std::string& code) {
    return typed(215, kSH, code);
}

bool isShanghaiBondProtocolRepurchase(const std::string& market, const std::string& code) {
    return typed(215, market, code);
}

bool isShanghaiBondTripartiteRepurchase(const std::string& code) {
    return typed(216, kSH, code);
}

bool isShanghaiBondTripartiteRepurchase(const std::string& market, const std::string& code) {
    return typed(216, market, code);
}

bool isShanghaiGovernmentLoanFutures(const std::string& code) {
    return typed(217, kSH, code);
}

bool isShanghaiGovernmentLoanFutures(const std::string& market, const std::string& code) {
    return typed(217, market, code);
}

bool isShanghaiOpenGFLOF(const std::string& code) {
    return typed(218, kSH, code);
}

bool isShanghaiOpenGFLOF(const std::string& market, const std::string& code) {
    return typed(218, market, code);
}

bool isShanghaiOpenEndFundSubscription(const std::string& code) {
    return typed(219, kSH, code);
}

bool isShanghaiOpenEndFundSubscription(const std::string& market, const std::string& code) {
    return typed(219, market, code);
}

bool isShanghaiOpenEndFundCrossMarket(const std::string& code) {
    return typed(220, kSH, code);
}

bool isShanghaiOpenEndFundCrossMarket(const std::string& market, const std::string& code) {
    return typed(220, market, code);
}

bool isShanghaiOpenEndFundDividend(const std::string& code) {
    return typed(221, kSH, code);
}

bool isShanghaiOpenEndFundDividend(const std::string& market, const std::string& code) {
    return typed(221, market, code);
}

bool isShanghaiOpenEndFundConversion(const std::string& code) {
    return typed(222, kSH, code);
}

bool isShanghaiOpenEndFundConversion(const std::string& market, const std::string& code) {
    return typed(222, market, code);
}

bool isShanghaiFundRaising(const std::string& code) {
    return typed(223, kSH, code);
}

bool isShanghaiFundRaising(const std::string& market, const std::string& code) {
    return typed(223, market, code);
}

bool isShanghaiTenderOffer(const std::string& code) {
    return typed(224, kSH, code);
}

bool isShanghaiTenderOffer(const std::string& market, const std::string& code) {
    return typed(224, market, code);
}

bool isShanghaiOnlineVoting(const std::string& code) {
    return typed(225, kSH, code);
}

bool isShanghaiOnlineVoting(const std::string& market, const std::string& code) {
    return typed(225, market, code);
}

bool isShanghaiOnlineVotingB(const std::string& code) {
    return typed(226, kSH, code);
}

bool isShanghaiOnlineVotingB(const std::string& market, const std::string& code) {
    return typed(226, market, code);
}

bool isShanghaiFundSubscription(const std::string& code) {
    return typed(227, kSH, code);
}

bool isShanghaiFundSubscription(const std::string& market, const std::string& code) {
    return typed(227, market, code);
}

bool isShanghaiFundSubscriptionDistribution(const std::string& code) {
    return typed(228, kSH, code);
}

bool isShanghaiFundSubscriptionDistribution(const std::string& market, const std::string& code) {
    return typed(228, market, code);
}

bool isShanghaiInterestRateGovernmentLoan(const std::string& code) {
    return typed(229, kSH, code);
}

bool isShanghaiInterestRateGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(229, market, code);
}

bool isShanghaiPriceGovernmentLoan(const std::string& code) {
    return typed(230, kSH, code);
}

bool isShanghaiPriceGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(230, market, code);
}

bool isShanghaiPublicLoanDistributeSale(const std::string& code) {
    return typed(231, kSH, code);
}

bool isShanghaiPublicLoanDistributeSale(const std::string& market, const std::string& code) {
    return typed(231, market, code);
}

bool isShanghaiLoanIssuanceDistributeSale(const std::string& code) {
    return typed(232, kSH, code);
}

bool isShanghaiLoanIssuanceDistributeSale(const std::string& market, const std::string& code) {
    return typed(232, market, code);
}

bool isShanghaiExchangeablBondDistribution(const std::string& code) {
    return typed(233, kSH, code);
}

bool isShanghaiExchangeablBondDistribution(const std::string& market, const std::string& code) {
    return typed(233, market, code);
}

bool isShanghaiDesignatedTransaction(const std::string& code) {
    return typed(234, kSH, code);
}

bool isShanghaiDesignatedTransaction(const std::string& market, const std::string& code) {
    return typed(234, market, code);
}

bool isShanghaiNonPublicConvertibleBondStock(const std::string& code) {
    return typed(235, kSH, code);
}

bool isShanghaiNonPublicConvertibleBondStock(const std::string& market, const std::string& code) {
    return typed(235, market, code);
}

bool isShanghaiOnlineVotingPasswordServiceB(const std::string& code) {
    return typed(236, kSH, code);
}

bool isShanghaiOnlineVotingPasswordServiceB(const std::string& market, const std::string& code) {
    return typed(236, market, code);
}

bool isShanghaiGovernmentLoanPledge(const std::string& code) {
    return typed(237, kSH, code);
}

bool isShanghaiGovernmentLoanPledge(const std::string& market, const std::string& code) {
    return typed(237, market, code);
}

bool isShanghaiCouponGovernmentLoanPledge(const std::string& code) {
    return typed(238, kSH, code);
}

bool isShanghaiCouponGovernmentLoanPledge(const std::string& market, const std::string& code) {
    return typed(238, market, code);
}

bool isSHconvertableBondResale(const std::string& market, const std::string& code) {
    return typed(239, market, code);
}

bool isShanghaiConvertibaleBondResale(const std::string& code) {
    return typed(239, kSH, code);
}

bool isShanghaiConvertibaleBondResale(const std::string& market, const std::string& code) {
    return typed(239, market, code);
}

bool isShanghaiEnterpriseLoanPledge(const std::string& code) {
    return typed(240, kSH, code);
}

bool isShanghaiEnterpriseLoanPledge(const std::string& market, const std::string& code) {
    return typed(240, market, code);
}

bool isShanghaiLowCorporateBond(const std::string& code) {
    return typed(241, kSH, code);
}

bool isShanghaiLowCorporateBond(const std::string& market, const std::string& code) {
    return typed(241, market, code);
}

bool isShanghaiAssetBackedSecurities(const std::string& code) {
    return typed(242, kSH, code);
}

bool isShanghaiAssetBackedSecurities(const std::string& market, const std::string& code) {
    return typed(242, market, code);
}

bool isShanghaiTransactionETF(const std::string& code) {
    return typed(243, kSH, code);
}

bool isShanghaiTransactionETF(const std::string& market, const std::string& code) {
    return typed(243, market, code);
}

bool isShanghaiCrETF(const std::string& code) {
    return typed(244, kSH, code);
}

bool isShanghaiCrETF(const std::string& market, const std::string& code) {
    return typed(244, market, code);
}

bool isShanghaiFundETF(const std::string& code) {
    return typed(245, kSH, code);
}

bool isShanghaiFundETF(const std::string& market, const std::string& code) {
    return typed(245, market, code);
}

bool isShanghaiSubscriptionETF(const std::string& code) {
    return typed(246, kSH, code);
}

bool isShanghaiSubscriptionETF(const std::string& market, const std::string& code) {
    return typed(246, market, code);
}

bool isShanghaiSubscriptionRepaymentETF(const std::string& code) {
    return typed(247, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETF(const std::string& market, const std::string& code) {
    return typed(247, market, code);
}

bool isShanghaiNonFundETF(const std::string& code) {
    return typed(248, kSH, code);
}

bool isShanghaiNonFundETF(const std::string& market, const std::string& code) {
    return typed(248, market, code);
}

bool isShanghaiTransactionETFCrossMarket(const std::string& code) {
    return typed(249, kSH, code);
}

bool isShanghaiTransactionETFCrossMarket(const std::string& market, const std::string& code) {
    return typed(249, market, code);
}

bool isShanghaiCrETFCrossMarket(const std::string& code) {
    return typed(250, kSH, code);
}

bool isShanghaiCrETFCrossMarket(const std::string& market, const std::string& code) {
    return typed(250, market, code);
}

bool isShanghaiCrossCityETF(const std::string& code) {
    return typed(250, kSH, code);
}

bool isShanghaiFundETFCrossMarket(const std::string& code) {
    return typed(251, kSH, code);
}

bool isShanghaiFundETFCrossMarket(const std::string& market, const std::string& code) {
    return typed(251, market, code);
}

bool isShanghaiSubscriptionETFCrossMarket(const std::string& code) {
    return typed(252, kSH, code);
}

bool isShanghaiSubscriptionETFCrossMarket(const std::string& market, const std::string& code) {
    return typed(252, market, code);
}

bool isShanghaiSubscriptionRepaymentETFCrossMarket(const std::string& code) {
    return typed(253, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETFCrossMarket(const std::string& market,
                                                   const std::string& code) {
    return typed(253, market, code);
}

bool isShanghaiNonFundETFCrossMarket(const std::string& code) {
    return typed(254, kSH, code);
}

bool isShanghaiNonFundETFCrossMarket(const std::string& market, const std::string& code) {
    return typed(254, market, code);
}

bool isShanghaiFundETFCrossBorder(const std::string& code) {
    return typed(255, kSH, code);
}

bool isShanghaiFundETFCrossBorder(const std::string& market, const std::string& code) {
    return typed(255, market, code);
}

bool isShanghaiSubscriptionETFCrossBorder(const std::string& code) {
    return typed(256, kSH, code);
}

bool isShanghaiSubscriptionETFCrossBorder(const std::string& market, const std::string& code) {
    return typed(256, market, code);
}

bool isShanghaiSubscriptionRepaymentETFCrossBorder(const std::string& code) {
    return typed(257, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETFCrossBorder(const std::string& market,
                                                   const std::string& code) {
    return typed(257, market, code);
}

bool isShanghaiNonFundETFCrossBorder(const std::string& code) {
    return typed(258, kSH, code);
}

bool isShanghaiNonFundETFCrossBorder(const std::string& market, const std::string& code) {
    return typed(258, market, code);
}

bool isShanghaiTransactionETFLoan(const std::string& code) {
    return typed(259, kSH, code);
}

bool isShanghaiTransactionETFLoan(const std::string& market, const std::string& code) {
    return typed(259, market, code);
}

bool isShanghaiSubscriptionETFLoan(const std::string& code) {
    return typed(260, kSH, code);
}

bool isShanghaiSubscriptionETFLoan(const std::string& market, const std::string& code) {
    return typed(260, market, code);
}

bool isShanghaiSubscriptionRepaymentETFLoan(const std::string& code) {
    return typed(261, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETFLoan(const std::string& market, const std::string& code) {
    return typed(261, market, code);
}

bool isShanghaiNonFundETFLoan(const std::string& code) {
    return typed(262, kSH, code);
}

bool isShanghaiNonFundETFLoan(const std::string& market, const std::string& code) {
    return typed(262, market, code);
}

bool isShanghaiTransactionETFCrLoan(const std::string& code) {
    return typed(263, kSH, code);
}

bool isShanghaiTransactionETFCrLoan(const std::string& market, const std::string& code) {
    return typed(263, market, code);
}

bool isShanghaiFundETFCrLoan(const std::string& code) {
    return typed(264, kSH, code);
}

bool isShanghaiFundETFCrLoan(const std::string& market, const std::string& code) {
    return typed(264, market, code);
}

bool isShanghaiSubscriptionETFCrLoan(const std::string& code) {
    return typed(265, kSH, code);
}

bool isShanghaiSubscriptionETFCrLoan(const std::string& market, const std::string& code) {
    return typed(265, market, code);
}

bool isShanghaiSubscriptionRepaymentETFCrLoan(const std::string& code) {
    return typed(266, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETFCrLoan(const std::string& market, const std::string& code) {
    return typed(266, market, code);
}

bool isShanghaiNonFundETFCrLoan(const std::string& code) {
    return typed(267, kSH, code);
}

bool isShanghaiNonFundETFCrLoan(const std::string& market, const std::string& code) {
    return typed(267, market, code);
}

bool isShanghaiTransactionETFMonetaryFund(const std::string& code) {
    return typed(268, kSH, code);
}

bool isShanghaiTransactionETFMonetaryFund(const std::string& market, const std::string& code) {
    return typed(268, market, code);
}

bool isShanghaiSubscriptionETFMonetaryFund(const std::string& code) {
    return typed(269, kSH, code);
}

bool isShanghaiSubscriptionETFMonetaryFund(const std::string& market, const std::string& code) {
    return typed(269, market, code);
}

bool isShanghaiSubscriptionRepaymentETFMonetaryFund(const std::string& code) {
    return typed(270, kSH, code);
}

bool isShanghaiSubscriptionRepaymentETFMonetaryFund(const std::string& market,
                                                    const std::string& code) {
    return typed(270, market, code);
}

bool isShanghaiNonFundETFMonetaryFund(const std::string& code) {
    return typed(271, kSH, code);
}

bool isShanghaiNonFundETFMonetaryFund(const std::string& market, const std::string& code) {
    return typed(271, market, code);
}

bool isShanghaiSubscriptionETFGold(const std::string& code) {
    return typed(272, kSH, code);
}

bool isShanghaiSubscriptionETFGold(const std::string& market, const std::string& code) {
    return typed(272, market, code);
}

bool isShanghaiSubscriptionFundETFGold(const std::string& code) {
    return typed(273, kSH, code);
}

bool isShanghaiSubscriptionFundETFGold(const std::string& market, const std::string& code) {
    return typed(273, market, code);
}

bool isShanghaiCrFundETFGold(const std::string& code) {
    return typed(274, kSH, code);
}

bool isShanghaiCrFundETFGold(const std::string& market, const std::string& code) {
    return typed(274, market, code);
}

bool isShanghaiMonetaryFundSubscription(const std::string& code) {
    return typed(275, kSH, code);
}

bool isShanghaiMonetaryFundSubscription(const std::string& market, const std::string& code) {
    return typed(275, market, code);
}

bool isShanghaiWarrantCreationCancel(const std::string& code) {
    return typed(276, kSH, code);
}

bool isShanghaiWarrantCreationCancel(const std::string& market, const std::string& code) {
    return typed(276, market, code);
}

bool isShanghaiTechBoard(const std::string& code) {
    return typed(277, kSH, code);
}

bool isShanghaiTechBoard(const std::string& market, const std::string& code) {
    return typed(277, market, code);
}

bool isShanghaiSubscriptionTechBoard(const std::string& code) {
    return typed(278, kSH, code);
}

bool isShanghaiSubscriptionTechBoard(const std::string& market, const std::string& code) {
    return typed(278, market, code);
}

bool isSHPledgeRepurchaseDay1(const std::string& market, const std::string& code) {
    return typed(279, market, code);
}

bool isSHPledgeRepurchaseDay7(const std::string& market, const std::string& code) {
    return typed(280, market, code);
}

bool isSHPledgeRepurchaseDay14(const std::string& market, const std::string& code) {
    return typed(281, market, code);
}

bool isSHPledgeRepurchaseDay21(const std::string& market, const std::string& code) {
    return typed(282, market, code);
}

bool isSHPledgeRepurchaseDay30(const std::string& market, const std::string& code) {
    return typed(283, market, code);
}

bool isSHPledgeRepurchaseDay90(const std::string& market, const std::string& code) {
    return typed(284, market, code);
}

bool isSHPledgeRepurchaseDay180(const std::string& market, const std::string& code) {
    return typed(285, market, code);
}

bool isSHPledgeRepurchaseDay270(const std::string& market, const std::string& code) {
    return typed(286, market, code);
}

bool isSHPledgeRepurchaseDay365(const std::string& market, const std::string& code) {
    return typed(287, market, code);
}

bool isShanghaiTechBoardCDR(const std::string& code) {
    return typed(288, kSH, code);
}

bool isShanghaiTechBoardCDR(const std::string& market, const std::string& code) {
    return typed(288, market, code);
}

bool isShanghaiTechBoardCDRDistribution(const std::string& code) {
    return typed(289, kSH, code);
}

bool isShanghaiTechBoardCDRDistribution(const std::string& market, const std::string& code) {
    return typed(289, market, code);
}

bool isShanghaiTechBoardCDRSubscribe(const std::string& code) {
    return typed(290, kSH, code);
}

bool isShanghaiTechBoardCDRSubscribe(const std::string& market, const std::string& code) {
    return typed(290, market, code);
}

bool isShanghaiTechBoardCDRAllotmen(const std::string& code) {
    return typed(291, kSH, code);
}

bool isShanghaiTechBoardCDRAllotmen(const std::string& market, const std::string& code) {
    return typed(291, market, code);
}

bool isQuotationRepurchaseDay21(std::string market, std::string code) {
    return typed(292, market, code);
}

bool isQuotationRepurchaseDay35(std::string market, std::string code) {
    return typed(293, market, code);
}

bool isQuotationRepurchaseDay210(std::string market, std::string code) {
    return typed(294, market, code);
}

bool isQuotationRepurchaseDay245(std::string market, std::string code) {
    return typed(295, market, code);
}

bool isQuotationRepurchaseDay301(std::string market, std::string code) {
    return typed(296, market, code);
}

bool isQuotationRepurchaseDay357(std::string market, std::string code) {
    return typed(297, market, code);
}

bool isShanghaiNonPublicCorporateLoan(const std::string& code) {
    return typed(298, kSH, code);
}

bool isShanghaiNonPublicCorporateLoan(const std::string& market, const std::string& code) {
    return typed(298, market, code);
}

bool isShanghaiEnterproseSupportBondInAuction(const std::string& market, const std::string& code) {
    return typed(299, market, code);
}

bool isTransactionMonetaryFundRedemption(const std::string& market, const std::string& code) {
    return typed(301, market, code);
}

bool isShanghaiPublicInfrastructureFund(const std::string& code) {
    return typed(302, kSH, code);
}

bool isShanghaiPublicInfrastructureFund(const std::string& market, const std::string& code) {
    return typed(302, market, code);
}

bool isShanghaiDirectionalConvertibleBond(const std::string& code) {
    return typed(303, kSH, code);
}

bool isShanghaiDirectionalConvertibleBond(const std::string& market, const std::string& code) {
    return typed(303, market, code);
}

bool isShanghaiPublicTradeLoan(const std::string& market, const std::string& code) {
    return typed(352, market, code);
}

bool isShanghaiTechETF(const std::string& code) {
    return typed(353, kSH, code);
}

bool isShanghaiTechETF(const std::string& market, const std::string& code) {
    return typed(353, market, code);
}

bool isShanghaiNonPublicConvertibleCorporateLoan(const std::string& code) {
    return typed(354, kSH, code);
}

bool isShanghaiNonPublicConvertibleCorporateLoan(const std::string& market,
                                                 const std::string& code) {
    return typed(354, market, code);
}

bool isShanghaiTechBoardConvertibleBond(const std::string& market, const std::string& code) {
    return typed(355, market, code);
}

bool isShanghaiTechCoverBond(const std::string& code) {
    return typed(356, kSH, code);
}

bool isShanghaiConvertiblePrivateBondSwap(const std::string& code) {
    return typed(360, kSH, code);
}

bool isShanghaiConvertiblePrivateBondSwap(const std::string& market, const std::string& code) {
    return typed(360, market, code);
}

bool isShanghaiGovernmentBankFinanceLoanDistributeSale(const std::string& code) {
    return typed(361, kSH, code);
}

bool isShanghaiGovernmentBankFinanceLoanDistributeSale(const std::string& market,
                                                       const std::string& code) {
    return typed(361, market, code);
}

bool isShanghaiLocalGovernmentLoanOnlineDistributeSale(const std::string& code) {
    return typed(362, kSH, code);
}

bool isShanghaiLocalGovernmentLoanOnlineDistributeSale(const std::string& market,
                                                       const std::string& code) {
    return typed(362, market, code);
}

bool isShanghaiPlacing(const std::string& code) {
    return typed(363, kSH, code);
}

bool isShanghaiPlacing(const std::string& market, const std::string& code) {
    return typed(363, market, code);
}

bool isShanghaiTechETFETFCode(const std::string& code) {
    return typed(364, kSH, code);
}

bool isShanghaiTechETFETFCode(const std::string& market, const std::string& code) {
    return typed(364, market, code);
}

bool isShanghaiGovernmentAllow(const std::string& code) {
    return typed(369, kSH, code);
}

bool isShanghaiGovernmentAllow(const std::string& market, const std::string& code) {
    return typed(369, market, code);
}

bool isShenzhenStockA(const std::string& code) {
    return typed(10001, kSZ, code);
}

bool isShenzhenStockA(const std::string& market, const std::string& code) {
    return typed(10001, market, code);
}

bool isShenzhenStockB(const std::string& code) {
    return typed(10002, kSZ, code);
}

bool isShenzhenStockB(const std::string& market, const std::string& code) {
    return typed(10002, market, code);
}

bool isShenzhenFund(const std::string& code) {
    return typed(10003, kSZ, code);
}

bool isShenzhenFund(const std::string& market, const std::string& code) {
    return typed(10003, market, code);
}

bool isShenzhenMainBoard(const std::string& code) {
    return typed(10004, kSZ, code);
}

bool isShenzhenMainBoard(const std::string& market, const std::string& code) {
    return typed(10004, market, code);
}

bool isShenzhenSmeBoard(const std::string& code) {
    return typed(10005, kSZ, code);
}

bool isShenzhenSmeBoard(const std::string& market, const std::string& code) {
    return typed(10005, market, code);
}

bool isShenzhenGemBoard(const std::string& code) {
    return typed(10006, kSZ, code);
}

bool isShenzhenGemBoard(const std::string& market, const std::string& code) {
    return typed(10006, market, code);
}

bool isShenzhenStartup(const std::string& code) {
    return typed(10006, kSZ, code);
}

bool isShenzhenIndex(const std::string& code) {
    return typed(10007, kSZ, code);
}

bool isShenzhenIndex(const std::string& market, const std::string& code) {
    return typed(10007, market, code);
}

bool isShenzhenETF(const std::string& code) {
    return typed(10008, kSZ, code);
}

bool isShenzhenETF(const std::string& market, const std::string& code) {
    return typed(10008, market, code);
}

bool isShenzhenWarrant(const std::string& code) {
    return typed(10009, kSZ, code);
}

bool isShenzhenWarrant(const std::string& market, const std::string& code) {
    return typed(10009, market, code);
}

bool isShenzhenGovernmentLoanInterestBearing(const std::string& code) {
    return typed(10011, kSZ, code);
}

bool isShenzhenGovernmentLoanInterestBearing(const std::string& market, const std::string& code) {
    return typed(10011, market, code);
}

bool isShenzhenInterestGovernmentLoan(const std::string& code) {
    return typed(10011, kSZ, code);
}

bool isShenzhenInterestGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(10011, market, code);
}

bool isShenzhenDiscountGovernmentLoan(const std::string& code) {
    return typed(10012, kSZ, code);
}

bool isShenzhenDiscountGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(10012, market, code);
}

bool isShenzhenGovernmentLoanDiscount(const std::string& code) {
    return typed(10012, kSZ, code);
}

bool isShenzhenGovernmentLoanDiscount(const std::string& market, const std::string& code) {
    return typed(10012, market, code);
}

bool isShenzhenCorporateBond(const std::string& code) {
    return typed(10013, kSZ, code);
}

bool isShenzhenCorporateBond(const std::string& market, const std::string& code) {
    return typed(10013, market, code);
}

bool isShenzhenEnterpriseBond(const std::string& code) {
    return typed(10014, kSZ, code);
}

bool isShenzhenEnterpriseBond(const std::string& market, const std::string& code) {
    return typed(10014, market, code);
}

bool isShenzhenSeperationBond(const std::string& code) {
    return typed(10015, kSZ, code);
}

bool isShenzhenSeperationBond(const std::string& market, const std::string& code) {
    return typed(10015, market, code);
}

bool isShenzhenMSPrivatePlacementBond(const std::string& code) {
    return typed(10016, kSZ, code);
}

bool isShenzhenMSPrivatePlacementBond(const std::string& market, const std::string& code) {
    return typed(10016, market, code);
}

bool isShenzhenSpecialFundsManagerPlan(const std::string& code) {
    return typed(10017, kSZ, code);
}

bool isShenzhenSpecialFundsManagerPlan(const std::string& market, const std::string& code) {
    return typed(10017, market, code);
}

bool isShenzhenLocalGovernmentLoan(const std::string& code) {
    return typed(10018, kSZ, code);
}

bool isShenzhenLocalGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(10018, market, code);
}

bool isShenzhenConvertibleBond(const std::string& code) {
    return typed(10019, kSZ, code);
}

bool isShenzhenConvertibleBond(const std::string& market, const std::string& code) {
    return typed(10019, market, code);
}

bool isShenzhenConvertibleCorporateBond(const std::string& code) {
    return typed(10019, kSZ, code);
}

bool isShenzhenConvertibleCorporateBond(const std::string& market, const std::string& code) {
    return typed(10019, market, code);
}

bool isShenzhenStandardBond(const std::string& code) {
    return typed(10020, kSZ, code);
}

bool isShenzhenStandardBond(const std::string& market, const std::string& code) {
    return typed(10020, market, code);
}

bool isShenzhenClosedEndedFunds(const std::string& code) {
    return typed(10021, kSZ, code);
}

bool isShenzhenClosedEndedFunds(const std::string& market, const std::string& code) {
    return typed(10021, market, code);
}

bool isShenzhenLOF(const std::string& code) {
    return typed(10022, kSZ, code);
}

bool isShenzhenLOF(const std::string& market, const std::string& code) {
    return typed(10022, market, code);
}

bool isShenzhenGradedFunds(const std::string& code) {
    return typed(10023, kSZ, code);
}

bool isShenzhenGradedFunds(const std::string& market, const std::string& code) {
    return typed(10023, market, code);
}

bool isShenzhenSmeConvertiblePrivateBond(const std::string& code) {
    return typed(10024, kSZ, code);
}

bool isShenzhenSmeConvertiblePrivateBond(const std::string& market, const std::string& code) {
    return typed(10024, market, code);
}

bool isShenzhenSecuCompanySubordinatedBond(const std::string& code) {
    return typed(10025, kSZ, code);
}

bool isShenzhenSecuCompanySubordinatedBond(const std::string& market, const std::string& code) {
    return typed(10025, market, code);
}

bool isShenzhenSmePrivateBond(const std::string& code) {
    return typed(10026, kSZ, code);
}

bool isShenzhenSmePrivateBond(const std::string& market, const std::string& code) {
    return typed(10026, market, code);
}

bool isShenzhenAssetsSupportedSecurities(const std::string& code) {
    return typed(10027, kSZ, code);
}

bool isShenzhenAssetsSupportedSecurities(const std::string& market, const std::string& code) {
    return typed(10027, market, code);
}

bool isShenzhenGradedSubFund(const std::string& code) {
    return typed(10028, kSZ, code);
}

bool isShenzhenGradedSubFund(const std::string& market, const std::string& code) {
    return typed(10028, market, code);
}

bool isShenzhenCrossBorderLOF(const std::string& code) {
    return typed(10030, kSZ, code);
}

bool isShenzhenCrossBorderLOF(const std::string& market, const std::string& code) {
    return typed(10030, market, code);
}

bool isShenzhenInnovationClosedEndedFunds(const std::string& code) {
    return typed(10031, kSZ, code);
}

bool isShenzhenInnovationClosedEndedFunds(const std::string& market, const std::string& code) {
    return typed(10031, market, code);
}

bool isShenzhenZBConvertibleCorporateBond(const std::string& code) {
    return typed(10032, kSZ, code);
}

bool isShenzhenZBConvertibleCorporateBond(const std::string& market, const std::string& code) {
    return typed(10032, market, code);
}

bool isShenzhenCYBConvertibleCorporateBond(const std::string& code) {
    return typed(10033, kSZ, code);
}

bool isShenzhenCYBConvertibleCorporateBond(const std::string& market, const std::string& code) {
    return typed(10033, market, code);
}

bool isShenzhenZXBConvertibleCorporateBond(const std::string& code) {
    return typed(10034, kSZ, code);
}

bool isShenzhenZXBConvertibleCorporateBond(const std::string& market, const std::string& code) {
    return typed(10034, market, code);
}

bool isTransactionAndRedemptionMonetaryFund(const std::string& market, const std::string& code) {
    return typed(10037, market, code);
}

bool isShenzhenSzxged(const std::string& code) {
    return typed(10038, kSZ, code);
}

bool isShenzhenSEO(const std::string& code) {
    return typed(10039, kSZ, code);
}

bool isShenzhenSEO(const std::string& market, const std::string& code) {
    return typed(10039, market, code);
}

bool isShenzhenSharesAllotmen(const std::string& code) {
    return typed(10040, kSZ, code);
}

bool isShenzhenSharesAllotmen(const std::string& market, const std::string& code) {
    return typed(10040, market, code);
}

bool isShenzhenLoanETF(const std::string& code) {
    return typed(10041, kSZ, code);
}

bool isShenzhenLoanETF(const std::string& market, const std::string& code) {
    return typed(10041, market, code);
}

bool isShenzhenPublicCompanyBond(const std::string& code) {
    return typed(10050, kSZ, code);
}

bool isShenzhenPublicCompanyBond(const std::string& market, const std::string& code) {
    return typed(10050, market, code);
}

bool isShenzhenPolicyJRZ(const std::string& code) {
    return typed(10051, kSZ, code);
}

bool isShenzhenGovernmentAllow(const std::string& market, const std::string& code) {
    return typed(10052, market, code);
}

bool isShenzhenInnovateEntrepreneurshipKzz(const std::string& market, const std::string& code) {
    return typed(10053, market, code);
}

bool isShenzhenLoanCbbScbIPO(const std::string& market, const std::string& code) {
    return typed(10054, market, code);
}

bool isShenzhenEnterproseSupportBond(const std::string& market, const std::string& code) {
    return typed(10055, market, code);
}

bool isSZPledgeRepurchaseDay1(const std::string& market, const std::string& code) {
    return typed(10057, market, code);
}

bool isSZPledgeRepurchaseDay7(const std::string& market, const std::string& code) {
    return typed(10058, market, code);
}

bool isSZPledgeRepurchaseDay14(const std::string& market, const std::string& code) {
    return typed(10059, market, code);
}

bool isSZPledgeRepurchaseDay21(const std::string& market, const std::string& code) {
    return typed(10060, market, code);
}

bool isSZPledgeRepurchaseDay30(const std::string& market, const std::string& code) {
    return typed(10061, market, code);
}

bool isSZPledgeRepurchaseDay90(const std::string& market, const std::string& code) {
    return typed(10062, market, code);
}

bool isSZPledgeRepurchaseDay180(const std::string& market, const std::string& code) {
    return typed(10063, market, code);
}

bool isSZPledgeRepurchaseDay270(const std::string& market, const std::string& code) {
    return typed(10064, market, code);
}

bool isSZPledgeRepurchaseDay365(const std::string& market, const std::string& code) {
    return typed(10065, market, code);
}

bool isShenZhenNonPublicPreferredSharesTransfer(const std::string& market,
                                                const std::string& code) {
    return typed(10066, market, code);
}

bool isShenzhenOldSharesPreferredConvertibleBond(const std::string& code) {
    return typed(10072, kSZ, code);
}

bool isShenzhenOldSharesPreferredConvertibleBond(const std::string& market,
                                                 const std::string& code) {
    return typed(10072, market, code);
}

bool isShenzhenGEMBoardDR(const std::string& code) {
    return typed(10073, kSZ, code);
}

bool isShenzhenMainSmeBoardDR(const std::string& code) {
    return typed(10074, kSZ, code);
}

bool isShenzhenSharesConvertibleBond(const std::string& code) {
    return typed(10075, kSZ, code);
}

bool isShenzhenSharesConvertibleBond(const std::string& market, const std::string& code) {
    return typed(10075, market, code);
}

bool isShenzhenPublicInfrastructureFund(const std::string& code) {
    return typed(10076, kSZ, code);
}

bool isShenzhenPublicInfrastructureFund(const std::string& market, const std::string& code) {
    return typed(10076, market, code);
}

bool isShenzhenDirectionalConvertibleBond(const std::string& code) {
    return typed(10077, kSZ, code);
}

bool isShenzhenDirectionalConvertibleBond(const std::string& market, const std::string& code) {
    return typed(10077, market, code);
}

bool isShenzhenExchangeableLoan(const std::string& market, const std::string& code) {
    return typed(10078, market, code);
}

bool isShenZhenCrossCityETF(const std::string& code) {
    return typed(10079, kSZ, code);
}

bool isShenZhenCrossCityETF(const std::string& market, const std::string& code) {
    return typed(10079, market, code);
}

bool isShenZhenCrLoanETF(const std::string& market, const std::string& code) {
    return typed(10084, market, code);
}

bool isShenZhenCommodityETF(const std::string& market, const std::string& code) {
    return typed(10085, market, code);
}

bool isBeiJingStock(const std::string& code) {
    return typed(20002, kBJ, code);
}

bool isBeiJingStock(const std::string& market, const std::string& code) {
    return typed(20002, market, code);
}

bool isBeiJingStockIPO(const std::string& code) {
    return typed(20003, kBJ, code);
}

bool isBeiJingStockIPO(const std::string& market, const std::string& code) {
    return typed(20003, market, code);
}

bool isStockA(const std::string& market, const std::string& code) {
    return typed(100001, market, code);
}

bool isStockB(const std::string& market, const std::string& code) {
    return typed(100002, market, code);
}

bool isStock(const std::string& market, const std::string& code) {
    return typed(100003, market, code);
}

bool isFund(const std::string& market, const std::string& code) {
    return typed(100004, market, code);
}

bool isIndex(const std::string& market, const std::string& code) {
    return typed(100005, market, code);
}

bool isShenzhenCentralGovernmentLoan(const std::string& code) {
    return typed(100009, kSZ, code);
}

bool isShenzhenCentralGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(100009, market, code);
}

bool isShenzhenGovernmentLoan(const std::string& code) {
    return typed(100010, kSZ, code);
}

bool isShenzhenGovernmentLoan(const std::string& market, const std::string& code) {
    return typed(100010, market, code);
}

bool isShenzhenLoan(const std::string& code) {
    return typed(100011, kSZ, code);
}

bool isShenzhenLoan(const std::string& market, const std::string& code) {
    return typed(100011, market, code);
}

bool isStockEx(const std::string& market, const std::string& code) {
    return typed(100012, market, code);
}

bool isETF(const std::string& market, const std::string& code) {
    return typed(100013, market, code);
}

bool isClosedEndedFunds(const std::string& market, const std::string& code) {
    return typed(100014, market, code);
}

bool isWarrant(const std::string& market, const std::string& code) {
    return typed(100015, market, code);
}

bool isShenzhenGovernmentLoanRepurchase(const std::string& code) {
    return typed(100017, kSZ, code);
}

bool isStandardBond(const std::string& market, const std::string& code) {
    return typed(100018, market, code);
}

bool isPolicyJRZ(const std::string& market, const std::string& code) {
    return typed(100019, market, code);
}

bool isLoanRepurchaseImpawn(const std::string& market, const std::string& code) {
    return typed(100021, market, code);
}

bool isGoldETF(const std::string& market, const std::string& code) {
    return typed(100022, market, code);
}

bool isMonetaryFund(const std::string& market, const std::string& code) {
    return typed(100024, market, code);
}

bool isShanghaiIPO(const std::string& market, const std::string& code) {
    return typed(100025, market, code);
}

bool isCrossBorderETF(const std::string& market, const std::string& code) {
    return typed(100026, market, code);
}

bool isCrossBorderLOF(const std::string& market, const std::string& code) {
    return typed(100027, market, code);
}

bool isShanghaiDistribution(const std::string& code) {
    return typed(100031, kSH, code);
}

bool isShanghaiDistribution(const std::string& market, const std::string& code) {
    return typed(100031, market, code);
}

bool isAlltomen(const std::string& market, const std::string& code) {
    return typed(100033, market, code);
}

bool isGradedFund(const std::string& market, const std::string& code) {
    return typed(100036, market, code);
}

bool isLOF(const std::string& market, const std::string& code) {
    return typed(100037, market, code);
}

bool isLoanETF(const std::string& market, const std::string& code) {
    return typed(100038, market, code);
}

bool isShanghaiLoan(const std::string& code) {
    return typed(100039, kSH, code);
}

bool isShanghaiLoan(const std::string& market, const std::string& code) {
    return typed(100039, market, code);
}

bool isRepurchaseDay1(const std::string& market, const std::string& code) {
    return typed(100040, market, code);
}

bool isRepurchaseDay2(const std::string& market, const std::string& code) {
    return typed(100041, market, code);
}

bool isRepurchaseDay3(const std::string& market, const std::string& code) {
    return typed(100042, market, code);
}

bool isRepurchaseDay4(const std::string& market, const std::string& code) {
    return typed(100043, market, code);
}

bool isRepurchaseDay7(const std::string& market, const std::string& code) {
    return typed(100044, market, code);
}

bool isRepurchaseDay14(const std::string& market, const std::string& code) {
    return typed(100045, market, code);
}

bool isRepurchaseDay28(const std::string& market, const std::string& code) {
    return typed(100046, market, code);
}

bool isRepurchaseDay28Upper(const std::string& market, const std::string& code) {
    return typed(100047, market, code);
}

bool isRateBond(const std::string& market, const std::string& code) {
    return typed(100080, market, code);
}

bool isBlockTradingStock(const std::string& market, const std::string& code) {
    return typed(100102, market, code);
}

bool isPublicInfrastructureFund(const std::string& market, const std::string& code) {
    return typed(100103, market, code);
}

bool isDirectionalConvertibleBond(const std::string& market, const std::string& code) {
    return typed(100104, market, code);
}

bool isAllowPledgeBond(const std::string& market, const std::string& code) {
    return typed(100105, market, code);
}

bool isShanghaiCorporateLoan(const std::string& market, const std::string& code) {
    return typed(100106, market, code);
}

bool isShenzhenCorporateLoan(const std::string& market, const std::string& code) {
    return typed(100107, market, code);
}

bool isBeiJingLoan(const std::string& code) {
    return typed(100111, kBJ, code);
}

bool isBeiJingLoan(const std::string& market, const std::string& code) {
    return typed(100111, market, code);
}

bool isBearerLoanETF(const std::string& market, const std::string& code) {
    return typed(100112, market, code);
}

bool isBondDistribution(const std::string& market, const std::string& code) {
    return typed(100200, market, code);
}

// ---- two ids ----

bool isGovernmentLoanRepurchase(const std::string& market, const std::string& code) {
    return typed(126, market, code) || typed(100017, market, code);
}

bool isTransactionMonetaryFund(const std::string& market, const std::string& code) {
    return typed(158, market, code) || typed(10037, market, code);
}

bool isTranableStock(const std::string& market, const std::string& code) {
    if (typed(300, market, code)) {
        return false;
    }
    return typed(100028, market, code);
}

// ---- classification word ----

bool isLoan(const std::string& market, const std::string& code, unsigned long long word) {
    if (word == 0) {
        return typed(100016, market, code);
    }
    const unsigned third = thirdClass(word);
    return mainClass(word) == 4 || third == 2 || third == 3 || third == 4;
}

bool isFiccBondStock(const std::string& market, const std::string& code, unsigned long long word) {
    return mainClass(word) == 9 || typed(100090, market, code);
}

bool isShenzhenCrossBorderETF(const std::string& code, int high, int low) {
    return isShenzhenCrossBorderETF(kSZ, code, high, low);
}

bool isShenzhenCrossBorderETF(const std::string& market, const std::string& code, int high,
                              int low) {
    if (high != 0 || low != 0) {
        return subClassOfHigh(high) == 16;
    }
    return typed(10029, market, code);
}

bool isShenZhenCrossMarketETF(const std::string& code, int high, int low) {
    return isShenZhenCrossMarketETF(kSZ, code, high, low);
}

bool isShenZhenCrossMarketETF(const std::string& market, const std::string& code, int high,
                              int low) {
    if (high != 0 || low != 0) {
        return subClassOfHigh(high) == 15;
    }
    return typed(10079, market, code);
}

bool isIntraDay(const std::string& market, const std::string& code, int high, int low) {
    bool answer;
    if (high != 0 || low != 0) {
        answer = (static_cast<uint32_t>(low) & 0x100u) != 0;
    } else {
        answer = typed(100030, market, code);
    }
    return answer || isSGTMarket(market) || isHGTMarket(market);
}

bool isSTLoan(const std::string& market, const std::string& code, unsigned long long word) {
    return contains(code, "ST") && isLoan(market, code, word);
}

bool isDebentureBond(const std::string& market, const std::string& code, unsigned long long word) {
    return isLoan(market, code, word) && !isRateBond(market, code);
}

bool isValidStockCode(const std::string& market, const std::string& code, unsigned long long word) {
    return isIndex(market, code) || isStock(market, code) || isETF(market, code) ||
           isWarrant(market, code) || isFund(market, code) || isLoan(market, code, word);
}

bool isFiccAgreeRepurchaseStock(const std::string& market, const std::string& code,
                                unsigned long long word) {
    return isShanghaiAssetsSupportedSecurities(market, code) ||
           isShenzhenAssetsSupportedSecurities(market, code) ||
           isPublicInfrastructureFund(market, code) || isLoan(market, code, word);
}

// ---- market-guarded forms ----

bool isShanghaiAssetsSupportedSecurities(const std::string& market, const std::string& code) {
    return isShanghaiMarket(market) && isShanghaiAssetsSupportedSecurities(code);
}

bool isShanghaiSecuCompanySubordinatedBond(const std::string&) {
    return false;
}
bool isShanghaiSecuCompanySubordinatedBond(const std::string& market, const std::string& code) {
    return isShanghaiMarket(market) && isShanghaiSecuCompanySubordinatedBond(code);
}

bool isShanghaiConvertibleCorporateBond(const std::string&) {
    return false;
}
bool isShanghaiConvertibleCorporateBond(const std::string& market, const std::string& code) {
    return isShanghaiMarket(market) && isShanghaiConvertibleCorporateBond(code);
}

bool isShenzhenGovernmentLoanDiscountRepurchase(const std::string&) {
    return false;
}
bool isShenzhenGovernmentLoanDiscountRepurchase(const std::string& market,
                                                const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenGovernmentLoanDiscountRepurchase(code);
}

bool isShenzhenCorporateBondRepurchase(const std::string&) {
    return false;
}
bool isShenzhenCorporateBondRepurchase(const std::string& market, const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenCorporateBondRepurchase(code);
}

bool isShenzhenGovernmentLoanDistributeSale(const std::string&) {
    return false;
}
bool isShenzhenGovernmentLoanDistributeSale(const std::string& market, const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenGovernmentLoanDistributeSale(code);
}

bool isShenzhenLocalGovernmentLoanRepurchase(const std::string&) {
    return false;
}
bool isShenzhenLocalGovernmentLoanRepurchase(const std::string& market, const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenLocalGovernmentLoanRepurchase(code);
}

bool isShenzhenLocalGovernmentLoanDistributeSale(const std::string&) {
    return false;
}
bool isShenzhenLocalGovernmentLoanDistributeSale(const std::string& market,
                                                 const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenLocalGovernmentLoanDistributeSale(code);
}

bool isShenzhenSeperationBondRepurchase(const std::string&) {
    return false;
}
bool isShenzhenSeperationBondRepurchase(const std::string& market, const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenSeperationBondRepurchase(code);
}

bool isShenzhenBondOfferRepurchase(const std::string&) {
    return false;
}
bool isShenzhenBondOfferRepurchase(const std::string& market, const std::string& code) {
    return isShenzhenMarket(market) && isShenzhenBondOfferRepurchase(code);
}

bool isShanghaiCrossBorderLOF(const std::string&) {
    return false;
}

bool isShenzhenQuotationRepurchase(const std::string&, const std::string&) {
    return false;
}

// ---- forms that ignore their market ----

bool isShenzhenStartup(const std::string&, const std::string& code) {
    return typed(10006, kSZ, code);
}

bool isNew3boardDelisted(const std::string&, const std::string& code) {
    return typed(20000, kNEEQ, code);
}

// ---- futures options ----

bool isSFFtOption(const std::string& code) {
    return optionTyped(100050, "SFO", code);
}
bool isZFFtOption(const std::string& code) {
    return optionTyped(100051, "ZFO", code);
}
bool isDFFtOPtion(const std::string& code) {
    return optionTyped(100052, "DFO", code);
}
bool isIfOption(const std::string& code) {
    return optionTyped(100053, "IFO", code);
}
bool isIntlOption(const std::string& code) {
    return optionTyped(100058, "INE", code);
}
bool isGFFtOption(const std::string& code) {
    return optionTyped(100060, "GFO", code);
}

// ---- composites ----

bool isFutureOptionInstrument(const std::string& code) {
    return isZFFtOption(code) || isDFFtOPtion(code) || isSFFtOption(code) || isIfOption(code) ||
           isIntlOption(code) || isGFFtOption(code);
}

bool isShanghaiMainBoard(const std::string& market, const std::string& code) {
    return isShanghaiStockA(market, code) && !isShanghaiTechBoard(market, code);
}

bool isSecuritiesFix(const std::string& market, const std::string& code) {
    return isStockMarket(market) && typed(100035, market, code);
}

bool isSecuritiesRights(const std::string& market, const std::string& code) {
    return (isStockMarket(market) && !isSecuritiesFix(market, code) &&
            !isShanghaiPledge(market, code)) ||
           isSGTMarket(market) || isHGTMarket(market);
}

bool isSGTHStock(const std::string& market, const std::string& code) {
    return isHKMarket(market) && typed(200001, kHK, code);
}

bool isHedgeFuture(const std::string& market, const std::string& code) {
    return isHedgeSP(market, code) || isHedgeSPC(market, code) || isHedgeSPD(market, code) ||
           isHedgeIPS(market, code);
}

bool isSHPledgeRepurchase(const std::string& market, const std::string& code) {
    return isSHPledgeRepurchaseDay1(market, code) || isSHPledgeRepurchaseDay7(market, code) ||
           isSHPledgeRepurchaseDay14(market, code) || isSHPledgeRepurchaseDay21(market, code) ||
           isSHPledgeRepurchaseDay30(market, code) || isSHPledgeRepurchaseDay90(market, code) ||
           isSHPledgeRepurchaseDay180(market, code) || isSHPledgeRepurchaseDay270(market, code) ||
           isSHPledgeRepurchaseDay365(market, code);
}

bool isSZPledgeRepurchase(const std::string& market, const std::string& code) {
    return isSZPledgeRepurchaseDay1(market, code) || isSZPledgeRepurchaseDay7(market, code) ||
           isSZPledgeRepurchaseDay14(market, code) || isSZPledgeRepurchaseDay21(market, code) ||
           isSZPledgeRepurchaseDay30(market, code) || isSZPledgeRepurchaseDay90(market, code) ||
           isSZPledgeRepurchaseDay180(market, code) || isSZPledgeRepurchaseDay270(market, code) ||
           isSZPledgeRepurchaseDay365(market, code);
}

bool isSharesConvertible(const std::string& market, const std::string& code) {
    return isShanghaiSharesConvertibleBond(market, code) ||
           isShenzhenSharesConvertibleBond(market, code);
}

bool isAllotMentOfShares(const std::string& market, const std::string& code) {
    return isShenzhenSharesAllotmen(market, code) || isShanghaiSharesAllotmen(market, code) ||
           isShanghaiSharesConvertibleBond(market, code) ||
           isShenzhenSharesConvertibleBond(market, code);
}

bool isRealFund(const std::string& market, const std::string& code) {
    return isFund(market, code) || isETF(market, code) || isLOF(market, code) ||
           isMonetaryFund(market, code) || isGradedFund(market, code) ||
           isPublicInfrastructureFund(market, code);
}

bool isRightTypeCode(const std::string& market, const std::string& code) {
    if (isHGTMarket(market) || isSGTMarket(market) || isStockA(market, code) ||
        isShanghaiConvertibleBond(market, code) || isShenzhenConvertibleBond(market, code)) {
        return true;
    }
    if (isMonetaryFund(market, code)) {
        return false;
    }
    return isFund(market, code) || isETF(market, code);
}

bool isReitsSubscribe(const std::string& market, const std::string& code) {
    if (isShanghaiMarket(market)) {
        return isShanghaiPublicInfrastructureFund(code);
    }
    if (isShenzhenMarket(market)) {
        return isShenzhenPublicInfrastructureFund(code);
    }
    return false;
}

bool isLOFSubscribe(const std::string& market, const std::string& code) {
    if (isShanghaiMarket(market)) {
        return isShanghaiLOF(code) || isShanghaiOpenGFLOF(code);
    }
    if (isShenzhenMarket(market)) {
        return isShenzhenLOF(code);
    }
    return false;
}

bool isSubscribe(const std::string& market, const std::string& code) {
    return isReitsSubscribe(market, code) || isLOFSubscribe(market, code);
}

bool isSHFixedIncomneOfCashTransaction(const std::string& market, const std::string& code) {
    if (market != kSH) {
        return false;
    }
    return isShanghaiOldGovernmentLoan(code) || isShanghaiCentralGovernmentLoan(code) ||
           isShanghaiGovernmentLoanInterestBearing(code) || isShanghaiConvertibleBond(code) ||
           isShanghaiEnterpriseBond(code) || isShanghaiCorporateBondRepurchase(code) ||
           isShanghaiMSPrivatePlacementBond(code) || isShanghaiSeperationBond(market, code) ||
           isShanghaiCreditAssetSupported(code) || isShanghaiGovernmentLoan(code) ||
           isShanghaiEnterproseSupportBond(market, code) || isShanghaiExchangeableLoan(code) ||
           isShanghaiShorttermCorporateLoanTransfer(code) ||
           isShanghaiPrivatelyLoanTransfer(code) || isShanghaiConvertiblePrivateBond(code) ||
           isShanghaiNonPublicConvertibleBondStock(code) ||
           isShanghaiBondTripartiteRepurchase(code);
}

bool isShanghaiETFCashCode(const std::string& market, const std::string& code) {
    return isShanghaiETF(market, code) && code.size() >= 6 && code[5] == '2';
}

bool isShanghaiETFPRCode(const std::string& market, const std::string& code) {
    return isShanghaiETF(market, code) && code.size() >= 6 && code[5] == '1';
}

bool isSHETFPurchaseOrRedemptionCode(const std::string& market, const std::string& code) {
    return isShanghaiETFPRCode(market, code);
}

bool isShanghaiETFStockCode(const std::string& market, const std::string& code) {
    return isShanghaiETF(market, code) && !isShanghaiETFCashCode(market, code) &&
           !isShanghaiETFPRCode(market, code);
}

bool isShenzhenETFCashCode(const std::string& code) {
    return code == "159900";
}

bool isShenzhenETFCashCode(const std::string&, const std::string& code) {
    return isShenzhenETFCashCode(code);
}

bool isShenzhenETFStockCode(const std::string& market, const std::string& code) {
    return isShenzhenETF(market, code) && !isShenzhenETFCashCode(market, code);
}

bool isETFCashCode(const std::string& market, const std::string& code) {
    return isShanghaiETFCashCode(market, code) || isShenzhenETFCashCode(market, code);
}

bool isETFStockCode(const std::string& market, const std::string& code) {
    return isShanghaiETFStockCode(market, code) || isShenzhenETFStockCode(market, code);
}

// ---- fixed codes and prefixes ----

bool isRepurchaseDay91(const std::string& market, const std::string& code) {
    return (market == "SH" && code == "204091") || (market == "SZ" && code == "131805");
}

bool isRepurchaseDay182(const std::string& market, const std::string& code) {
    return (market == "SH" && code == "204182") || (market == "SZ" && code == "131806");
}

bool isHedgeSP(const std::string& market, const std::string& code) {
    return market == "DCE" && beginsWith(code, "SP ") && contains(code, "&");
}

bool isHedgeSPC(const std::string& market, const std::string& code) {
    return market == "DCE" && beginsWith(code, "SPC") && contains(code, "&");
}

bool isHedgeSPD(const std::string& market, const std::string& code) {
    return market == "CZCE" && beginsWith(code, "SPD") && contains(code, "&");
}

bool isHedgeIPS(const std::string& market, const std::string& code) {
    return market == "CZCE" && beginsWith(code, "IPS") && contains(code, "&");
}

bool isGoldActuals(const std::string& market, const std::string& code) {
    return isGoldMarket(market) && !contains(code, "(T+");
}

bool isGoldDelays(const std::string& market, const std::string& code) {
    return isGoldMarket(market) && contains(code, "(T+");
}

bool isContinueEx(const std::string& code) {
    const size_t n = code.size();
    return n >= 3 && isDigit(code[n - 1]) && !isDigit(code[n - 3]);
}

bool isBankStock(const std::string& market, const std::string&) {
    return isBankMarket(market);
}

bool isBankBondStock(const std::string& market, const std::string& code) {
    return isBankMarket(market) && code.size() >= 3 && isDigit(code[0]);
}

bool isBankRepurchaseStock(const std::string& market, const std::string& code) {
    return isBankMarket(market) && code.size() >= 3 &&
           (code[0] == 'R' || ((code[0] == 'D' || code[0] == 'O') && code[1] == 'R'));
}

bool isBankLoanOrBorrowStock(const std::string& market, const std::string& code) {
    return isBankMarket(market) && code.size() >= 3 && beginsWith(code, "IB");
}

bool isBankBondLendingStock(const std::string& market, const std::string& code) {
    return isBankMarket(market) && code.size() >= 2 && code[0] == 'L';
}

bool isIncomeCertificate(const std::string&, const std::string& code) {
    return beginsWith(code, "YH");
}

bool isCollectionPlan(const std::string&, const std::string& code) {
    return code == "AA0007" || code == "AA0006" || code == "AA0111" || code == "AA0112";
}

bool isPrivateProduct(const std::string&, const std::string& code) {
    static const char* const kCodes[] = {"AA0038", "AA0039", "AA0040", "AA0042",
                                         "AA0043", "AA0044", "GS0701", "GS0901"};
    for (const char* c : kCodes) {
        if (code == c) {
            return true;
        }
    }
    return beginsWith(code, "GS06") || beginsWith(code, "SX06");
}

bool isBanking(const std::string&, const std::string& code) {
    if (code == "SH0136" || code == "HS5D02" || code == "HS6D37") {
        return true;
    }
    static const char* const kPrefixes[] = {"GD", "GF", "NO", "SD", "SZ", "SA"};
    for (const char* p : kPrefixes) {
        if (beginsWith(code, p)) {
            return true;
        }
    }
    return false;
}

// ---- short names ----

bool isNameSTStock(const std::string& name) {
    return beginsWith(name, "ST");
}

bool isName7STStock(const std::string& name) {
    return beginsWith(name, "*ST");
}

bool isNameSSTStock(const std::string& name) {
    return beginsWith(name, "SST");
}

bool isNameS7STStock(const std::string& name) {
    return beginsWith(name, "S*ST");
}

bool isNameSStock(const std::string& name) {
    if (!beginsWith(name, "S")) {
        return false;
    }
    if (name.size() == 1) {
        return true;
    }
    return name[1] != 'S' && name[1] != 'T' && name[1] != '*';
}

bool isName7Stock(const std::string& name) {
    return beginsWith(name, "*") && !beginsWith(name, "*ST");
}

bool isNewStock(const std::string& name) {
    return beginsWith(name, "N");
}

bool isSTStock(const std::string& name) {
    return contains(name, "ST");
}

bool isSOrSTStock(const std::string& name) {
    return contains(name, "ST") || beginsWith(name, "S");
}

bool isCallStockOption(const std::string& name) {
    return contains(name, "购") || contains(name, "C");
}

bool isPutStockOption(std::string name) {
    return contains(name, "沽") || contains(name, "P");
}

bool isAdjustStockOption(const std::string& name) {
    return contains(name, "A");
}

bool isStockOption(std::string name, std::string code) {
    return (isPutStockOption(name) || isCallStockOption(name)) && code.size() > 7;
}

// ---- small integers ----

bool isInnovate(int value) {
    return value == 1;
}

bool isBasics(int value) {
    return value == 2;
}

bool isSelection(int value) {
    return value == 3;
}

bool isSuetransaction(int value) {
    return value == 1;
}
