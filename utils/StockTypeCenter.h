// The market code table and the security-type classifier.
//
// One `qzservice::StockTypeCenter` exists per process, reached through
// `utils::CSingletonT<qzservice::StockTypeCenter>::instance()`. Its constructor fills
// the market table and the built-in overseas futures names, so both are complete
// before the object is published and are read without a lock.
//
// The security types come from configuration text given to `init` (INI text with
// the sections "baseTypes", "extraTypes", "optionTypes" and "abroadMarkets"). Until
// `init` runs every type test answers false. The type tables are read without a
// lock: `init` must finish before any thread runs a type test, and must not run
// while tests or `isAbroadFutureMarket` run on other threads.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "utils/StockType.h"

namespace utils {
class Configuration;
}

namespace qzservice {

// Raised out of `StockTypeCenter::init` when the configuration cannot be loaded: a
// line with the wrong number of parts ("fatal error"), a type id that is not a
// decimal integer, or an expression with an unclosed "(".
class StockTypeConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class StockTypeCenter {
  public:
    // Postfix tokens of an extra type's expression; every other value is a type id.
    static constexpr int kOpAnd = -10;
    static constexpr int kOpOr = -11;
    static constexpr int kOpNot = -12;

    // A market text (upper case) and its code patterns, in configuration order.
    struct TypePatterns {
        std::string market;
        std::vector<std::string> patterns;
    };

    StockTypeCenter();
    ~StockTypeCenter();
    StockTypeCenter(const StockTypeCenter&) = delete;
    StockTypeCenter& operator=(const StockTypeCenter&) = delete;

    // ---- market table ----

    void initMarketEnum();
    void initAbroadFutureMarket();
    // Exact comparison; MARKET_UNKNOWN (-1) for a text the table lacks.
    MarketEnum getMarketEnumFromString(const std::string& market) const;
    bool isAbroadFutureMarket(const std::string& market) const;

    // ---- security types ----

    // Loads the four sections; adds to what an earlier call loaded (earlier
    // definitions win). Returns "证券分类配置为空" for an empty text, else "".
    // Throws StockTypeConfigError when a line cannot be loaded; what was loaded
    // before it stays.
    std::string init(const std::string& text);

    // Whether the instrument is of the base or extra type `typeId`.
    bool isTypedStock(int typeId, const std::string& market, const std::string& code) const;
    bool isTypedStockInside(int typeId, const std::string& market, const std::string& code) const;
    // Evaluates an extra type; false when `typeId` has none.
    bool isExtraTypedStock(int typeId, const std::string& market, const std::string& code) const;
    bool isTypedOptionStock(int typeId, const std::string& market, const std::string& code) const;

    // Postfix form of an extra type's expression over the known type names. Empty
    // when an operand name is unknown (yet) or the expression is malformed (an
    // operator without its operands, a ")" without "(", two operands in a row).
    // Throws StockTypeConfigError for an unclosed "(".
    std::vector<int> changeMidToPostfix(const std::string& expression) const;

    static bool isOperator(char c);
    static int getOpPriority(char c);

    void makeSequence(std::vector<std::string>& keys,
                      const boost::shared_ptr<utils::Configuration>& configuration);
    void initBaseExpression(const boost::shared_ptr<utils::Configuration>& configuration);
    void initExtraExpression(const boost::shared_ptr<utils::Configuration>& configuration);
    void initOptionExpression(const boost::shared_ptr<utils::Configuration>& configuration);
    void initAbroadMarkets(const boost::shared_ptr<utils::Configuration>& configuration);

    // The text given to the last `init`.
    void getOriginalStr(std::string& out) const;

    // How long a fatal configuration error waits before it is raised, so that the
    // log line gets out first (0.5 s by default).
    void setFatalPause(double seconds) { m_fatalPauseSeconds = seconds; }

    // Read-only views for diagnostics and tests.
    const std::unordered_map<int, TypePatterns>& baseTypes() const { return m_baseTypes; }
    const std::unordered_map<int, std::vector<int>>& extraTypes() const { return m_extraTypes; }
    const std::unordered_map<int, TypePatterns>& optionTypes() const { return m_optionTypes; }
    const std::map<std::string, int>& typeNames() const { return m_typeNames; }

  private:
    struct EvalContext;

    bool typedStock(int typeId, const std::string& market, const std::string& code,
                    EvalContext& context) const;
    bool extraTypedStock(int typeId, const std::string& market, const std::string& code,
                         EvalContext& context) const;
    void loadPatternSection(const boost::shared_ptr<utils::Configuration>& configuration,
                            const char* section, const char* errorFormat, bool upperPatterns,
                            std::unordered_map<int, TypePatterns>& table);
    // Waits m_fatalPauseSeconds.
    void pause() const;

    mutable boost::shared_mutex m_mutex;  // guards m_originalStr only
    std::string m_originalStr;
    std::unordered_map<int, TypePatterns> m_baseTypes;
    std::unordered_map<int, std::vector<int>> m_extraTypes;
    std::unordered_map<int, TypePatterns> m_optionTypes;
    std::map<std::string, int> m_typeNames;
    std::unordered_map<std::string, MarketEnum> m_marketEnums;
    std::unordered_set<std::string> m_abroadFutureMarkets;
    double m_fatalPauseSeconds = 0.5;
};

}  // namespace qzservice
