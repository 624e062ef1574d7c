#include "utils/StockTypeCache.h"

#include <typeinfo>

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "utils/Singleton.h"
#include "utils/StockType.h"
#include "utils/StockTypeCenter.h"
#include "utils/TimeTool.h"
#include "utils/qzLog.h"

namespace qzservice {

StockTypeCache::StockTypeCache(const std::string& market, const std::string& code)
    : m_market(market), m_code(code) {}

StockTypeCache::StockTypeCache(const std::string& market, const std::string& code,
                               const Answers* answers)
    : m_market(market), m_code(code), m_answers(answers) {}

bool StockTypeCache::isTypedStock(int typeId) const {
    if (m_answers) {
        auto it = m_answers->find(typeId);
        return it != m_answers->end() && it->second;
    }
    return utils::CSingletonT<StockTypeCenter>::instance()->isTypedStock(typeId, m_market, m_code);
}

StockTypeCacheCenter::StockTypeCacheCenter() : m_table(16) {
    m_table.max_load_factor(1.0f);
}

StockTypeCacheCenter::~StockTypeCacheCenter() {
    // The worker writes into this object; it must be done before the table goes.
    if (m_worker && m_worker->joinable()) {
        m_worker->join();
    }
}

std::string StockTypeCacheCenter::makeKey(const std::string& market, const std::string& code) {
    std::string key = std::to_string(market.size());
    key.reserve(key.size() + 1 + market.size() + code.size());
    key.push_back(':');
    key += market;
    key += code;
    return key;
}

void StockTypeCacheCenter::init(const std::vector<StockInfo>& list) {
    if (m_started.exchange(true)) {
        QZ_LOG_WARN("[{0}] [{1}::init] Cache already built or being built; call ignored.",
                    static_cast<const void*>(this), typeid(*this).name());
        return;
    }
    try {
        m_worker = boost::make_shared<boost::thread>([this, copy = list]() { do_init(copy); });
    } catch (...) {
        m_started.store(false);
        throw;
    }
}

void StockTypeCacheCenter::do_init(const std::vector<StockInfo>& list) {
    const double start = utils::clockMSec();
    QZ_LOG_DEBUG("[{0}] [{1}::do_init] Start init.", static_cast<const void*>(this),
                 typeid(*this).name());
    const StockTypeCenter* center = utils::CSingletonT<StockTypeCenter>::instance();
    for (const StockInfo& info : list) {
        const std::string& market = info.m_market;
        const std::string& code = info.m_code;
        StockTypeCache::Answers& answers = m_table[makeKey(market, code)];
        answers[100005] = ::isIndex(market, code);
        answers[100001] = ::isStockA(market, code);
        answers[100002] = ::isStockB(market, code);
        answers[100003] = ::isStock(market, code);
        answers[100012] = ::isStockEx(market, code);
        answers[100004] = ::isFund(market, code);
        answers[100013] = ::isETF(market, code);
        answers[100014] = ::isClosedEndedFunds(market, code);
        answers[100015] = ::isWarrant(market, code);
        answers[100016] = ::isLoan(market, code, 0);
        answers[100020] = center->isTypedStock(100020, market, code);
        answers[100018] = ::isStandardBond(market, code);
        answers[100019] = ::isPolicyJRZ(market, code);
        answers[124] = ::isLoanRepurchaseBuyout(market, code);
        answers[100021] = ::isLoanRepurchaseImpawn(market, code);
        answers[100036] = ::isGradedFund(market, code);
        answers[100037] = ::isLOF(market, code);
        answers[101] = ::isShanghaiStockA(market, code);
        answers[102] = ::isShanghaiStockB(market, code);
        answers[104] = ::isShanghaiIndex(market, code);
        answers[103] = ::isShanghaiFund(market, code);
        answers[105] = ::isShanghaiETF(market, code);
        answers[106] = ::isShanghaiWarrant(market, code);
        answers[100025] = ::isShanghaiSubscribe(market, code);
        answers[122] = ::isShanghaiGovernmentLoanRepurchaseTrusteeShip(market, code);
        answers[123] = ::isShanghaiGovernmentLoanRepurchaseEnterprise(market, code);
        answers[124] = ::isShanghaiGovernmentLoanRepurchaseBuyout(market, code);
        answers[125] = ::isShanghaiGovernmentLoanRepurchaseImpawn(market, code);
        answers[126] = ::isShanghaiMarket(market) && ::isShanghaiGovernmentLoanRepurchase(code);
        answers[132] = ::isShanghaiAssetSecuritization(market, code);
        answers[134] = ::isShanghaiEnterpriseBond(market, code);
        answers[127] = ::isShanghaiGovernmentLoanInterestBearing(market, code);
        answers[129] = ::isShanghaiGovernmentLoanDiscount(market, code);
        answers[130] = ::isShanghaiCentralGovernmentLoan(market, code);
        answers[151] = ::isShanghaiMSPrivatePlacementBond(market, code);
        answers[115] = ::isShanghaiCorporateBond(market, code);
        answers[135] = ::isShanghaiConvertibleBond(market, code);
        answers[172] = ::isShanghaiSEO(market, code);
        answers[136] = ::isShanghaiLocalGovernmentLoan(market, code);
        answers[137] = ::isShanghaiGovernmentLoan(market, code);
        answers[149] = ::isShanghaiSeperationBond(market, code);
        answers[100039] = ::isShanghaiLoan(market, code);
        answers[139] = ::isShanghaiStandardBond(market, code);
        answers[140] = ::isShanghaiClosedEndedFunds(market, code);
        answers[142] = ::isShanghaiPledge(market, code);
        answers[144] = ::isShanghaiGovernmentLoanDiscountRepurchase(market, code);
        answers[145] = ::isShanghaiCorporateBondRepurchase(market, code);
        answers[146] = ::isShanghaiGovernmentLoanDistributeSale(market, code);
        answers[147] = ::isShanghaiLocalGovernmentLoanRepurchase(market, code);
        answers[148] = ::isShanghaiLocalGovernmentLoanDistributeSale(market, code);
        answers[149] = ::isShanghaiSeperationBondRepurchase(market, code);
        answers[150] = ::isShanghaiBondOfferRepurchase(market, code);
        answers[170] = ::isShanghaiGradedFund(market, code);
        answers[185] = ::isShanghaiGradedSubFund(market, code);
        answers[154] = ::isShanghaiInnovationClosedEndedFunds(market, code);
        answers[152] = ::isShanghaiCrossBorderETF(market, code);
        answers[153] = ::isShanghaiCrossBorderLOF(market, code);
        answers[100031] = ::isShanghaiDistribution(market, code);
        answers[165] = ::isShanghaiSubscriptionPrice(market, code);
        answers[166] = ::isShanghaiBondsFunds(market, code);
        answers[167] = ::isShanghaiSharesAllotmen(market, code);
        answers[168] = ::isShanghaiSharesConvertibleBond(market, code);
        answers[162] = ::isShanghaiNewSharesDistribution(market, code);
        answers[163] = ::isShanghaiPlacingFirstDistribution(market, code);
        answers[164] = ::isShanghaiConvertibleBondDistribution(market, code);
        answers[186] = ::isShanghaiAssetsSupportedSecurities(market, code);
        answers[10004] = ::isShenzhenMainBoard(market, code);
        answers[10005] = ::isShenzhenSmeBoard(market, code);
        answers[10006] = ::isShenzhenGemBoard(market, code);
        answers[10001] = ::isShenzhenStockA(market, code);
        answers[10002] = ::isShenzhenStockB(market, code);
        answers[10007] = ::isShenzhenIndex(market, code);
        answers[10003] = ::isShenzhenFund(market, code);
        answers[10008] = ::isShenzhenETF(market, code);
        answers[10009] = ::isShenzhenWarrant(market, code);
        answers[10006] = ::isShenzhenStartup(market, code);
        answers[100017] = ::isShenzhenMarket(market) && ::isShenzhenGovernmentLoanRepurchase(code);
        answers[10011] = ::isShenzhenGovernmentLoanInterestBearing(market, code);
        answers[10012] = ::isShenzhenGovernmentLoanDiscount(market, code);
        answers[100009] = ::isShenzhenCentralGovernmentLoan(market, code);
        answers[10013] = ::isShenzhenCorporateBond(market, code);
        answers[10019] = ::isShenzhenConvertibleBond(market, code);
        answers[10039] = ::isShenzhenSEO(market, code);
        answers[10016] = ::isShenzhenMSPrivatePlacementBond(market, code);
        answers[10014] = ::isShenzhenEnterpriseBond(market, code);
        answers[10017] = ::isShenzhenSpecialFundsManagerPlan(market, code);
        answers[10015] = ::isShenzhenSeperationBond(market, code);
        answers[10012] = ::isShenzhenDiscountGovernmentLoan(market, code);
        answers[10011] = ::isShenzhenInterestGovernmentLoan(market, code);
        answers[10018] = ::isShenzhenLocalGovernmentLoan(market, code);
        answers[100010] = ::isShenzhenGovernmentLoan(market, code);
        answers[100011] = ::isShenzhenLoan(market, code);
        answers[10020] = ::isShenzhenStandardBond(market, code);
        answers[10019] = ::isShenzhenConvertibleCorporateBond(market, code);
        answers[10032] = ::isShenzhenZBConvertibleCorporateBond(market, code);
        answers[10033] = ::isShenzhenCYBConvertibleCorporateBond(market, code);
        answers[10034] = ::isShenzhenZXBConvertibleCorporateBond(market, code);
        answers[10021] = ::isShenzhenClosedEndedFunds(market, code);
        answers[10031] = ::isShenzhenInnovationClosedEndedFunds(market, code);
        answers[10022] = ::isShenzhenLOF(market, code);
        answers[10023] = ::isShenzhenGradedFunds(market, code);
        answers[10024] = ::isShenzhenSmeConvertiblePrivateBond(market, code);
        answers[10025] = ::isShenzhenSecuCompanySubordinatedBond(market, code);
        answers[10026] = ::isShenzhenSmePrivateBond(market, code);
        answers[10027] = ::isShenzhenAssetsSupportedSecurities(market, code);
        answers[10028] = ::isShenzhenGradedSubFund(market, code);
        answers[10029] = ::isShenzhenCrossBorderETF(market, code, 0, 0);
        answers[10030] = ::isShenzhenCrossBorderLOF(market, code);
        answers[10050] = ::isShenzhenPublicCompanyBond(market, code);
        answers[100022] = ::isGoldETF(market, code);
        answers[155] = ::isShanghaiMarket(market) && ::isShanghaiFixedIncomeETF(code);
        answers[155] = ::isFixedIncomeETF(market, code);
        answers[157] = ::isRealTimeMonetaryFund(market, code);
        answers[158] = ::isTransactionMonetaryFund(market, code);
        answers[100024] = ::isMonetaryFund(market, code);
        answers[159] = ::isShanghaiStockIPO(market, code);
        answers[160] = ::isShanghaiLoanIPO(market, code);
        answers[161] = ::isShanghaiFundIPO(market, code);
        answers[100025] = ::isShanghaiIPO(market, code);
        answers[100026] = ::isCrossBorderETF(market, code);
        answers[100027] = ::isCrossBorderLOF(market, code);
        answers[10040] = ::isShenzhenSharesAllotmen(market, code);
        answers[174] = ::isShanghaiLoanETF(market, code);
        answers[10041] = ::isShenzhenLoanETF(market, code);
        answers[100038] = ::isLoanETF(market, code);
        answers[100028] = ::isTranableStock(market, code);
        answers[100035] = ::isSecuritiesFix(market, code);
        answers[100030] = ::isIntraDay(market, code, 0, 0);
    }
    m_ready.store(true, std::memory_order_release);
    QZ_LOG_DEBUG("[{0}] [{1}::do_init] End init. Using {2}ms", static_cast<const void*>(this),
                 typeid(*this).name(), utils::clockMSec() - start);
}

StockTypeCache StockTypeCacheCenter::getTypeStockCache(const std::string& market,
                                                       const std::string& code) const {
    if (!isReady()) {
        return StockTypeCache(market, code);
    }
    // After readiness only lookups touch the table: no entry is made for strangers.
    static const StockTypeCache::Answers kNoAnswers;
    auto it = m_table.find(makeKey(market, code));
    return StockTypeCache(market, code, it == m_table.end() ? &kNoAnswers : &it->second);
}

long long StockTypeCacheCenter::memoryUsage() const {
    long long perInstrument = 40;
    if (!m_table.empty()) {
        const StockTypeCache::Answers& first = m_table.begin()->second;
        perInstrument += 16LL * static_cast<long long>(first.bucket_count()) +
                         24LL * static_cast<long long>(first.size());
    }
    return static_cast<long long>(m_table.size()) * perInstrument +
           16LL * static_cast<long long>(m_table.bucket_count());
}

}  // namespace qzservice
