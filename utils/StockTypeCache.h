// The security-type cache: the classifier's answers for a known list of
// instruments, computed once on a worker thread and then read from memory.
//
// `StockTypeCacheCenter::init` starts the worker; once it has filled the table it
// sets the ready flag, and from then on views made by `getTypeStockCache` answer
// from the table (false for instruments or types it lacks). Views made before that
// answer through `qzservice::StockTypeCenter`. After readiness the table is only
// read, by any number of threads, without a lock.
#pragma once

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace boost {
class thread;
}

namespace qzservice {

class StockTypeCache {
  public:
    using Answers = std::unordered_map<int, bool>;

    StockTypeCache(const std::string& market, const std::string& code);
    // A view on a table entry; `answers` stays owned by the centre.
    StockTypeCache(const std::string& market, const std::string& code, const Answers* answers);

    bool isTypedStock(int typeId) const;
    bool isCached() const { return m_answers != nullptr; }
    const std::string& market() const { return m_market; }
    const std::string& code() const { return m_code; }

    bool isIndex() const { return isTypedStock(100005); }
    bool isStockA() const { return isTypedStock(100001); }
    bool isStockB() const { return isTypedStock(100002); }
    bool isStock() const { return isTypedStock(100003); }
    bool isStockEx() const { return isTypedStock(100012); }
    bool isFund() const { return isTypedStock(100004); }
    bool isETF() const { return isTypedStock(100013); }
    bool isClosedEndedFunds() const { return isTypedStock(100014); }
    bool isWarrant() const { return isTypedStock(100015); }
    bool isLoan() const { return isTypedStock(100016); }
    bool isGovernmentLoanRepurchase() const { return isTypedStock(100020); }
    bool isStandardBond() const { return isTypedStock(100018); }
    bool isPolicyJRZ() const { return isTypedStock(100019); }
    bool isLoanRepurchaseBuyout() const { return isTypedStock(124); }
    bool isLoanRepurchaseImpawn() const { return isTypedStock(100021); }
    bool isGradedFund() const { return isTypedStock(100036); }
    bool isLOF() const { return isTypedStock(100037); }
    bool isShanghaiStockA() const { return isTypedStock(101); }
    bool isShanghaiStockB() const { return isTypedStock(102); }
    bool isShanghaiIndex() const { return isTypedStock(104); }
    bool isShanghaiFund() const { return isTypedStock(103); }
    bool isShanghaiETF() const { return isTypedStock(105); }
    bool isShanghaiWarrant() const { return isTypedStock(106); }
    bool isShanghaiSubscribe() const { return isTypedStock(100025); }
    bool isShanghaiGovernmentLoanRepurchaseTrusteeShip() const { return isTypedStock(122); }
    bool isShanghaiGovernmentLoanRepurchaseEnterprise() const { return isTypedStock(123); }
    bool isShanghaiGovernmentLoanRepurchaseBuyout() const { return isTypedStock(124); }
    bool isShanghaiGovernmentLoanRepurchaseImpawn() const { return isTypedStock(125); }
    bool isShanghaiGovernmentLoanRepurchase() const { return isTypedStock(126); }
    bool isShanghaiAssetSecuritization() const { return isTypedStock(132); }
    bool isShanghaiEnterpriseBond() const { return isTypedStock(134); }
    bool isShanghaiGovernmentLoanInterestBearing() const { return isTypedStock(127); }
    bool isShanghaiGovernmentLoanDiscount() const { return isTypedStock(129); }
    bool isShanghaiCentralGovernmentLoan() const { return isTypedStock(130); }
    bool isShanghaiMSPrivatePlacementBond() const { return isTypedStock(151); }
    bool isShanghaiCorporateBond() const { return isTypedStock(115); }
    bool isShanghaiConvertibleBond() const { return isTypedStock(135); }
    bool isShanghaiSEO() const { return isTypedStock(172); }
    bool isShanghaiLocalGovernmentLoan() const { return isTypedStock(136); }
    bool isShanghaiGovernmentLoan() const { return isTypedStock(137); }
    bool isShanghaiSeperationBond() const { return isTypedStock(149); }
    bool isShanghaiLoan() const { return isTypedStock(100039); }
    bool isShanghaiStandardBond() const { return isTypedStock(139); }
    bool isShanghaiClosedEndedFunds() const { return isTypedStock(140); }
    bool isShanghaiPledge() const { return isTypedStock(142); }
    bool isShanghaiGovernmentLoanDiscountRepurchase() const { return isTypedStock(144); }
    bool isShanghaiCorporateBondRepurchase() const { return isTypedStock(145); }
    bool isShanghaiGovernmentLoanDistributeSale() const { return isTypedStock(146); }
    bool isShanghaiLocalGovernmentLoanRepurchase() const { return isTypedStock(147); }
    bool isShanghaiLocalGovernmentLoanDistributeSale() const { return isTypedStock(148); }
    bool isShanghaiSeperationBondRepurchase() const { return isTypedStock(149); }
    bool isShanghaiBondOfferRepurchase() const { return isTypedStock(150); }
    bool isShanghaiGradedFund() const { return isTypedStock(170); }
    bool isShanghaiGradedSubFund() const { return isTypedStock(185); }
    bool isShanghaiInnovationClosedEndedFunds() const { return isTypedStock(154); }
    bool isShanghaiCrossBorderETF() const { return isTypedStock(152); }
    bool isShanghaiCrossBorderLOF() const { return isTypedStock(153); }
    bool isShanghaiDistribution() const { return isTypedStock(100031); }
    bool isShanghaiSubscriptionPrice() const { return isTypedStock(165); }
    bool isShanghaiBondsFunds() const { return isTypedStock(166); }
    bool isShanghaiSharesAllotmen() const { return isTypedStock(167); }
    bool isShanghaiSharesConvertibleBond() const { return isTypedStock(168); }
    bool isShanghaiNewSharesDistribution() const { return isTypedStock(162); }
    bool isShanghaiPlacingFirstDistribution() const { return isTypedStock(163); }
    bool isShanghaiConvertibleBondDistribution() const { return isTypedStock(164); }
    bool isShanghaiAssetsSupportedSecurities() const { return isTypedStock(186); }
    bool isShenzhenMainBoard() const { return isTypedStock(10004); }
    bool isShenzhenSmeBoard() const { return isTypedStock(10005); }
    bool isShenzhenGemBoard() const { return isTypedStock(10006); }
    bool isShenzhenStockA() const { return isTypedStock(10001); }
    bool isShenzhenStockB() const { return isTypedStock(10002); }
    bool isShenzhenIndex() const { return isTypedStock(10007); }
    bool isShenzhenFund() const { return isTypedStock(10003); }
    bool isShenzhenETF() const { return isTypedStock(10008); }
    bool isShenzhenWarrant() const { return isTypedStock(10009); }
    bool isShenzhenStartup() const { return isTypedStock(10006); }
    bool isShenzhenGovernmentLoanRepurchase() const { return isTypedStock(100017); }
    bool isShenzhenGovernmentLoanInterestBearing() const { return isTypedStock(10011); }
    bool isShenzhenGovernmentLoanDiscount() const { return isTypedStock(10012); }
    bool isShenzhenCentralGovernmentLoan() const { return isTypedStock(100009); }
    bool isShenzhenCorporateBond() const { return isTypedStock(10013); }
    bool isShenzhenConvertibleBond() const { return isTypedStock(10019); }
    bool isShenzhenSEO() const { return isTypedStock(10039); }
    bool isShenzhenMSPrivatePlacementBond() const { return isTypedStock(10016); }
    bool isShenzhenEnterpriseBond() const { return isTypedStock(10014); }
    bool isShenzhenSpecialFundsManagerPlan() const { return isTypedStock(10017); }
    bool isShenzhenSeperationBond() const { return isTypedStock(10015); }
    bool isShenzhenDiscountGovernmentLoan() const { return isTypedStock(10012); }
    bool isShenzhenInterestGovernmentLoan() const { return isTypedStock(10011); }
    bool isShenzhenLocalGovernmentLoan() const { return isTypedStock(10018); }
    bool isShenzhenGovernmentLoan() const { return isTypedStock(100010); }
    bool isShenzhenLoan() const { return isTypedStock(100011); }
    bool isShenzhenStandardBond() const { return isTypedStock(10020); }
    bool isShenzhenConvertibleCorporateBond() const { return isTypedStock(10019); }
    bool isShenzhenZBConvertibleCorporateBond() const { return isTypedStock(10032); }
    bool isShenzhenCYBConvertibleCorporateBond() const { return isTypedStock(10033); }
    bool isShenzhenZXBConvertibleCorporateBond() const { return isTypedStock(10034); }
    bool isShenzhenClosedEndedFunds() const { return isTypedStock(10021); }
    bool isShenzhenInnovationClosedEndedFunds() const { return isTypedStock(10031); }
    bool isShenzhenLOF() const { return isTypedStock(10022); }
    bool isShenzhenGradedFunds() const { return isTypedStock(10023); }
    bool isShenzhenSmeConvertiblePrivateBond() const { return isTypedStock(10024); }
    bool isShenzhenSecuCompanySubordinatedBond() const { return isTypedStock(10025); }
    bool isShenzhenSmePrivateBond() const { return isTypedStock(10026); }
    bool isShenzhenAssetsSupportedSecurities() const { return isTypedStock(10027); }
    bool isShenzhenGradedSubFund() const { return isTypedStock(10028); }
    bool isShenzhenCrossBorderETF() const { return isTypedStock(10029); }
    bool isShenzhenCrossBorderLOF() const { return isTypedStock(10030); }
    bool isShenzhenPublicCompanyBond() const { return isTypedStock(10050); }
    bool isGoldETF() const { return isTypedStock(100022); }
    bool isShanghaiFixedIncomeETF() const { return isTypedStock(155); }
    bool isFixedIncomeETF() const { return isTypedStock(155); }
    bool isRealTimeMonetaryFund() const { return isTypedStock(157); }
    bool isTransactionMonetaryFund() const { return isTypedStock(158); }
    bool isMonetaryFund() const { return isTypedStock(100024); }
    bool isShanghaiStockIPO() const { return isTypedStock(159); }
    bool isShanghaiLoanIPO() const { return isTypedStock(160); }
    bool isShanghaiFundIPO() const { return isTypedStock(161); }
    bool isShanghaiIPO() const { return isTypedStock(100025); }
    bool isCrossBorderETF() const { return isTypedStock(100026); }
    bool isCrossBorderLOF() const { return isTypedStock(100027); }
    bool isShenzhenSharesAllotmen() const { return isTypedStock(10040); }
    bool isShanghaiLoanETF() const { return isTypedStock(174); }
    bool isShenzhenLoanETF() const { return isTypedStock(10041); }
    bool isLoanETF() const { return isTypedStock(100038); }
    bool isTranableStock() const { return isTypedStock(100028); }
    bool isSecuritiesFix() const { return isTypedStock(100035); }
    bool isIntraDay() const { return isTypedStock(100030); }

  private:
    std::string m_market;
    std::string m_code;
    const Answers* m_answers = nullptr;
};

class StockTypeCacheCenter {
  public:
    struct StockInfo {
        StockInfo(const std::string& market, const std::string& code, const std::string& extra)
            : m_market(market), m_code(code), m_extra(extra) {}
        std::string m_market;
        std::string m_code;
        std::string m_extra;  // carried along, not read
    };

    StockTypeCacheCenter();
    // Waits for a worker that is still running.
    ~StockTypeCacheCenter();
    StockTypeCacheCenter(const StockTypeCacheCenter&) = delete;
    StockTypeCacheCenter& operator=(const StockTypeCacheCenter&) = delete;

    // Starts the worker on a copy of the list and returns at once. The table is built
    // once: a later call is refused (logged) and changes nothing, since readers use
    // the table without a lock. Throws boost::thread_resource_error when no thread
    // can be started.
    void init(const std::vector<StockInfo>& list);
    // Builds the table on the calling thread, then sets the ready flag.
    void do_init(const std::vector<StockInfo>& list);

    bool isReady() const { return m_ready.load(std::memory_order_acquire); }
    StockTypeCache getTypeStockCache(const std::string& market, const std::string& code) const;
    // An estimate of the table's size in bytes. Reads the table without a lock, so call
    // it before init() or once isReady(), never while the worker is still building.
    long long memoryUsage() const;

    // The table key of an instrument. The market's length goes first, so that no
    // two (market, code) pairs share a key ("SH"+"600000" and "SH6"+"00000" differ).
    static std::string makeKey(const std::string& market, const std::string& code);

  private:
    std::atomic<bool> m_ready{false};
    boost::shared_ptr<boost::thread> m_worker;
    std::unordered_map<std::string, StockTypeCache::Answers> m_table;
    std::atomic<bool> m_started{false};
};

}  // namespace qzservice
