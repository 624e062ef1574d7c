#include "utils/StockTypeCenter.h"

#include <chrono>
#include <thread>

#include "utils/Singleton.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace qzservice {

namespace {

struct MarketRow {
    const char* text;
    int value;
    const char* name;  // display name; "" where the market has none
};

// Every market text, its number and its display name.
const MarketRow kMarketRows[] = {
    {"SH", 0, "上证所"},
    {"SZ", 1, "深交所"},
    {"IF", 2, "中金所"},
    {"SF", 3, "上期所"},
    {"DF", 4, "大商所"},
    {"ZF", 5, "郑商所"},
    {"GF", 6, "广期所"},
    {"SHO", 8, "上证股票期权"},
    {"HGT", 9, "沪港通"},
    {"NEEQ", 10, "全国股转"},
    {"SHGE", 11, "上海黄金交易所"},
    {"SGT", 12, "深港通"},
    {"IFO", 13, "中金所"},
    {"SFO", 14, "上期所"},
    {"DFO", 15, "大商所"},
    {"ZFO", 16, "郑商所"},
    {"GFO", 18, "广期所"},
    {"SOTC", 19, "场外市场"},
    {"HK", 20, "港交所"},
    {"FU", 22, ""},
    {"OF", 23, ""},
    {"XX", 24, ""},
    {"YHJ", 25, ""},
    {"CFFEX", 26, "中金所"},
    {"SHFE", 27, "上期所"},
    {"DCE", 28, "大商所"},
    {"CZCE", 29, "郑商所"},
    {"INE", 30, "能源中心"},
    {"GFEX", 31, "广期所"},
    {"WP", 33, ""},
    {"HKIF", 34, "香港交易所"},
    {"LME", 35, "伦敦金属交易所"},
    {"NYMEX", 36, "纽约商业交易所"},
    {"CBOT", 37, "芝加哥期货交易所"},
    {"NYBOT", 38, "纽约期货交易所"},
    {"TOCOM", 39, "东京工业品交易所"},
    {"MYX", 40, "马来西亚交易所"},
    {"IPE", 42, "伦敦国际石油交易所"},
    {"SGX", 43, "新加坡交易所"},
    {"COMEX", 44, ""},
    {"YSWP", 45, ""},
    {"CME", 46, ""},
    {"ASX", 47, "澳大利亚交易所"},
    {"DGCX", 48, "迪拜黄金与商品交易所"},
    {"EUREX", 49, "欧洲期权与期货交易所"},
    {"EURONEXT", 50, "EURONEXT"},
    {"HKFE", 51, "HKFE"},
    {"HKMEX", 52, "HKMEX"},
    {"KCBT", 53, "KCBT"},
    {"KRX", 54, "KRX"},
    {"LIFFE", 55, "伦敦金融期货交易所"},
    {"LIFFE-US", 56, "伦敦金融期货交易所"},
    {"MDEX", 57, "MDEX"},
    {"MGEX", 58, "明尼阿波利斯谷交易所"},
    {"MX", 59, "蒙特利尔交易所"},
    {"NYBOT-OS", 60, "纽约期货交易所"},
    {"OSE", 61, "大阪证券交易所"},
    {"OSE-OS", 62, "大阪证券交易所"},
    {"SGX-A", 63, "新加坡交易所"},
    {"SGX-B", 64, "新加坡交易所"},
    {"TSE", 65, "东京证券交易所"},
    {"WCE", 66, "加拿大期货交易所"},
    {"GLOBEX", 67, "芝加哥期货交易所"},
    {"NYSE", 68, "纽交所"},
    {"NASDAQ", 69, "纳斯达克"},
    {"BANK", 70, "银行间市场"},
    {"SZO", 71, "深圳股票期权"},
    {"SHFI", 72, ""},
    {"BJ", 74, "北交所"},
    {"BAN", 84, ""},
    {"Huobi", 85, ""},
    {"OKX", 86, ""},
};

// The overseas futures markets known without configuration.
const char* const kAbroadFutureMarkets[] = {
    "OSE",  "LPPM", "CBF", "LBMA",  "NYB", "EUREX", "COMEX", "CME",  "ICE",
    "CBOT", "SGX",  "LME", "NYMEX", "MX",  "LIFFE", "ASX",   "HKFE",
};

constexpr int kMaxNamedMarket = 74;

// An extra type may use other extra types; this bounds how deep one question goes.
constexpr int kMaxExtraDepth = 256;

bool matchBasePattern(const std::string& pattern, const std::string& code) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '.' && pattern[i] != code[i]) {
            return false;
        }
    }
    return true;
}

// Option patterns: "." matches one character, "?" the rest of the code, and "?^X"
// looks for the next X in the code (or, at the end of the pattern, asks that the
// rest of the code holds no X).
bool matchOptionPattern(const std::string& pattern, const std::string& code) {
    size_t i = 0;
    size_t j = 0;
    while (j < code.size() && i < pattern.size()) {
        const char p = pattern[i];
        if (p == '.') {
            ++i;
            ++j;
        } else if (p == '?') {
            if (i + 1 >= pattern.size() || pattern[i + 1] != '^') {
                return true;
            }
            // A "?^" at the very end looks for a character that no code holds.
            const bool hasTarget = i + 2 < pattern.size();
            const size_t found = hasTarget ? code.find(pattern[i + 2], j) : std::string::npos;
            i += 3;
            const bool patternEnded = i >= pattern.size();
            if (found == std::string::npos) {
                return patternEnded;
            }
            if (patternEnded) {
                return false;
            }
            j = found;
            if (code[j] != pattern[i]) {
                return false;
            }
            ++i;
            ++j;
        } else {
            if (code[j] != p) {
                return false;
            }
            ++i;
            ++j;
        }
    }
    return false;
}

}  // namespace

// The answers for extra types already worked out during one question, so that an
// expression used many times is evaluated once and a loop between types ends.
struct StockTypeCenter::EvalContext {
    enum State : char { kRunning, kFalse, kTrue };
    std::vector<std::pair<int, State>> done;
    int depth = 0;

    State* find(int typeId) {
        for (auto& entry : done) {
            if (entry.first == typeId) {
                return &entry.second;
            }
        }
        return nullptr;
    }
};

StockTypeCenter::StockTypeCenter() {
    initMarketEnum();
    initAbroadFutureMarket();
}

StockTypeCenter::~StockTypeCenter() = default;

void StockTypeCenter::initMarketEnum() {
    m_marketEnums.clear();
    for (const MarketRow& row : kMarketRows) {
        m_marketEnums[row.text] = static_cast<MarketEnum>(row.value);
    }
}

void StockTypeCenter::initAbroadFutureMarket() {
    for (const char* name : kAbroadFutureMarkets) {
        m_abroadFutureMarkets.insert(name);
    }
}

MarketEnum StockTypeCenter::getMarketEnumFromString(const std::string& market) const {
    auto it = m_marketEnums.find(market);
    return it == m_marketEnums.end() ? MARKET_UNKNOWN : it->second;
}

bool StockTypeCenter::isAbroadFutureMarket(const std::string& market) const {
    return m_abroadFutureMarkets.count(market) != 0;
}

bool StockTypeCenter::isTypedStock(int typeId, const std::string& market,
                                   const std::string& code) const {
    EvalContext context;
    return typedStock(typeId, market, code, context);
}

bool StockTypeCenter::isTypedStockInside(int typeId, const std::string& market,
                                         const std::string& code) const {
    return isTypedStock(typeId, market, code);
}

bool StockTypeCenter::isExtraTypedStock(int typeId, const std::string& market,
                                        const std::string& code) const {
    EvalContext context;
    return extraTypedStock(typeId, market, code, context);
}

bool StockTypeCenter::typedStock(int typeId, const std::string& market, const std::string& code,
                                 EvalContext& context) const {
    auto it = m_baseTypes.find(typeId);
    if (it == m_baseTypes.end()) {
        return extraTypedStock(typeId, market, code, context);
    }
    const TypePatterns& type = it->second;
    if (market != type.market) {
        return false;
    }
    // Patterns of another length than the code's cannot match; later ones still may.
    for (const std::string& pattern : type.patterns) {
        if (pattern.size() == code.size() && matchBasePattern(pattern, code)) {
            return true;
        }
    }
    return false;
}

bool StockTypeCenter::extraTypedStock(int typeId, const std::string& market,
                                      const std::string& code, EvalContext& context) const {
    auto it = m_extraTypes.find(typeId);
    if (it == m_extraTypes.end()) {
        return false;
    }
    if (EvalContext::State* state = context.find(typeId)) {
        // kRunning: the type uses itself through other types; it cannot hold.
        return *state == EvalContext::kTrue;
    }
    if (context.depth >= kMaxExtraDepth) {
        return false;
    }
    context.done.emplace_back(typeId, EvalContext::kRunning);
    const size_t slot = context.done.size() - 1;
    ++context.depth;

    // The sequence is postfix: a plain stack machine gives the value of the whole
    // expression whatever mix of operators it holds.
    std::vector<char> stack;
    bool wellFormed = true;
    for (int token : it->second) {
        if (token == kOpNot) {
            if (stack.empty()) {
                wellFormed = false;
                break;
            }
            stack.back() = !stack.back();
        } else if (token == kOpAnd || token == kOpOr) {
            if (stack.size() < 2) {
                wellFormed = false;
                break;
            }
            const char right = stack.back();
            stack.pop_back();
            stack.back() = token == kOpAnd ? (stack.back() && right) : (stack.back() || right);
        } else {
            stack.push_back(typedStock(token, market, code, context));
        }
    }
    const bool answer = wellFormed && stack.size() == 1 && stack.back();

    --context.depth;
    context.done[slot].second = answer ? EvalContext::kTrue : EvalContext::kFalse;
    return answer;
}

bool StockTypeCenter::isTypedOptionStock(int typeId, const std::string& market,
                                         const std::string& code) const {
    auto it = m_optionTypes.find(typeId);
    if (it == m_optionTypes.end() || market != it->second.market) {
        return false;
    }
    for (const std::string& pattern : it->second.patterns) {
        if (matchOptionPattern(pattern, code)) {
            return true;
        }
    }
    return false;
}

bool StockTypeCenter::isOperator(char c) {
    return c == '!' || c == '&' || c == '|';
}

int StockTypeCenter::getOpPriority(char c) {
    switch (c) {
        case '!':
            return 2;
        case '&':
        case '|':
            return 1;
        case '(':
        case ')':
            return 0;
        default:
            return -1;
    }
}

std::vector<int> StockTypeCenter::changeMidToPostfix(const std::string& expression) const {
    std::vector<int> out;
    std::vector<char> operators;  // an empty stack is the bottom mark
    std::string name;
    bool expectOperand = true;

    auto refuse = [&expression](const char* why) {
        QZ_LOG_ERROR("initExtraExpression error, changeMidToPostfix {0} in : {1}", why, expression);
        return std::vector<int>();
    };
    auto emitOperator = [&out](char op) {
        out.push_back(op == '!' ? kOpNot : (op == '|' ? kOpOr : kOpAnd));
    };
    // 0: emitted; 1: unknown name; 2: malformed.
    auto closeName = [&]() -> int {
        if (!expectOperand) {
            return 2;
        }
        auto it = m_typeNames.find(utils::toUpper(name));
        if (it == m_typeNames.end()) {
            return 1;
        }
        if (it->second == kOpAnd || it->second == kOpOr || it->second == kOpNot) {
            return 2;
        }
        out.push_back(it->second);
        name.clear();
        expectOperand = false;
        return 0;
    };

    for (char c : expression) {
        if (getOpPriority(c) < 0) {
            name.push_back(c);
            continue;
        }
        if (!name.empty()) {
            const int closed = closeName();
            if (closed == 1) {
                QZ_LOG_DEBUG(
                    "initExtraExpression error, changeMidToPostfix find unknown type is : {0}  "
                    "line is {1}",
                    name, expression);
                return {};
            }
            if (closed == 2) {
                return refuse("operand out of place");
            }
        }
        if (c == '(') {
            if (!expectOperand) {
                return refuse("\"(\" after an operand");
            }
            operators.push_back(c);
        } else if (c == ')') {
            if (expectOperand) {
                return refuse("\")\" without an operand before it");
            }
            while (!operators.empty() && operators.back() != '(') {
                emitOperator(operators.back());
                operators.pop_back();
            }
            if (operators.empty()) {
                return refuse("\")\" without \"(\"");
            }
            operators.pop_back();
        } else if (c == '!') {
            // Prefix and right-associative: "!!X" is X.
            if (!expectOperand) {
                return refuse("\"!\" after an operand");
            }
            operators.push_back(c);
        } else {
            if (expectOperand) {
                return refuse("operator without a left operand");
            }
            while (!operators.empty() && getOpPriority(operators.back()) >= getOpPriority(c)) {
                emitOperator(operators.back());
                operators.pop_back();
            }
            operators.push_back(c);
            expectOperand = true;
        }
    }
    if (!name.empty()) {
        const int closed = closeName();
        if (closed == 1) {
            QZ_LOG_FATAL(
                "initExtraExpression error, changeMidToPostfix find unknown type is : {0}  line "
                "is {1}",
                name, expression);
            pause();
            return {};
        }
        if (closed == 2) {
            return refuse("operand out of place");
        }
    }
    for (char op : operators) {
        if (op == '(') {
            throw StockTypeConfigError("unclosed \"(\" in expression: " + expression);
        }
    }
    if (expectOperand) {
        return refuse("missing operand");
    }
    while (!operators.empty()) {
        emitOperator(operators.back());
        operators.pop_back();
    }
    return out;
}

void StockTypeCenter::getOriginalStr(std::string& out) const {
    boost::shared_lock<boost::shared_mutex> lock(m_mutex);
    out = m_originalStr;
}

void StockTypeCenter::pause() const {
    if (m_fatalPauseSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(m_fatalPauseSeconds));
    }
}

}  // namespace qzservice

namespace {

const qzservice::StockTypeCenter* stockTypeCenter() {
    return utils::CSingletonT<qzservice::StockTypeCenter>::instance();
}

}  // namespace

bool isAbroadFutureMarket(const std::string& market) {
    return stockTypeCenter()->isAbroadFutureMarket(market);
}

std::string getMarketName(const std::string& market) {
    const int value = stockTypeCenter()->getMarketEnumFromString(market);
    if (value < 0 || value > qzservice::kMaxNamedMarket) {
        return std::string();
    }
    for (const auto& row : qzservice::kMarketRows) {
        if (row.value == value) {
            return row.name;
        }
    }
    return std::string();
}
