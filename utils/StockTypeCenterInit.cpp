// Loading the security-type configuration text into the classifier's tables.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "utils/Config.h"
#include "utils/StockTypeCenter.h"
#include "utils/qzLog.h"
#include "utils/strings.h"

namespace qzservice {

namespace {

// Every "," splits, so empty parts count: "a,,b" has three parts.
std::vector<std::string> splitAll(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A type id is a decimal int as written: optional sign, digits, nothing around them.
int toTypeId(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size()) {
        throw StockTypeConfigError("type id is not a decimal integer: \"" + text + "\"");
    }
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') {
            throw StockTypeConfigError("type id is not a decimal integer: \"" + text + "\"");
        }
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        throw StockTypeConfigError("type id out of range: \"" + text + "\"");
    }
    return static_cast<int>(value);
}

}  // namespace

std::string StockTypeCenter::init(const std::string& text) {
    QZ_LOG_INFO("[StockTypeCenter] start init");
    std::string result;
    if (text.empty()) {
        QZ_LOG_WARN("init warning, config is empty");
        result = "证券分类配置为空";
    }
    {
        boost::unique_lock<boost::shared_mutex> lock(m_mutex);
        m_originalStr = text;
    }
    boost::shared_ptr<utils::Configuration> configuration =
        boost::make_shared<utils::Configuration>(std::string(), true);
    configuration->parse(text);
    initBaseExpression(configuration);
    initExtraExpression(configuration);
    initOptionExpression(configuration);
    initAbroadMarkets(configuration);
    return result;
}

void StockTypeCenter::loadPatternSection(
    const boost::shared_ptr<utils::Configuration>& configuration, const char* section,
    const char* errorFormat, bool upperPatterns, std::unordered_map<int, TypePatterns>& table) {
    for (const std::string& key : configuration->getProperties(section)) {
        const std::string value = configuration->read(section, key);
        std::vector<std::string> parts = splitAll(value, ',');
        if (parts.size() < 3) {
            QZ_LOG_FATAL(errorFormat, value);
            pause();
            throw StockTypeConfigError("fatal error");
        }
        const int typeId = toTypeId(parts.back());
        TypePatterns type;
        type.market = utils::toUpper(parts[parts.size() - 2]);
        std::string patterns = upperPatterns ? utils::toUpper(parts.front()) : parts.front();
        for (char& c : patterns) {
            if (c == '*') {
                c = '.';
            }
        }
        type.patterns = splitAll(patterns, '|');
        table.emplace(typeId, std::move(type));
        m_typeNames.emplace(utils::toUpper(key), typeId);
    }
}

void StockTypeCenter::initBaseExpression(
    const boost::shared_ptr<utils::Configuration>& configuration) {
    if (!configuration) {
        return;
    }
    loadPatternSection(configuration, "baseTypes", "initBaseExpression format error line is : {0}",
                       true, m_baseTypes);
}

void StockTypeCenter::initOptionExpression(
    const boost::shared_ptr<utils::Configuration>& configuration) {
    if (!configuration) {
        return;
    }
    loadPatternSection(configuration, "optionTypes",
                       "initOptionExpression format error line is : {0}", false, m_optionTypes);
}

void StockTypeCenter::makeSequence(std::vector<std::string>& keys,
                                   const boost::shared_ptr<utils::Configuration>& configuration) {
    keys.clear();
    if (!configuration) {
        return;
    }
    // One key per id: a later key with the same id takes its place.
    std::map<int, std::string> byId;
    for (const std::string& key : configuration->getProperties("extraTypes")) {
        const std::string value = configuration->read("extraTypes", key);
        std::vector<std::string> parts = splitAll(value, ',');
        if (parts.size() != 2) {
            QZ_LOG_FATAL("initBaseExpression format error line is : {0}", value);
            pause();
            throw StockTypeConfigError("fatal error");
        }
        byId[toTypeId(parts[1])] = key;
    }
    for (auto& entry : byId) {
        keys.push_back(entry.second);
    }
}

void StockTypeCenter::initExtraExpression(
    const boost::shared_ptr<utils::Configuration>& configuration) {
    if (!configuration) {
        return;
    }
    std::vector<std::string> keys;
    makeSequence(keys, configuration);
    // An expression may use extra types of any key: each pass loads those whose
    // operands are all known, until a pass loads nothing.
    while (!keys.empty()) {
        const size_t before = keys.size();
        for (auto it = keys.begin(); it != keys.end();) {
            const std::string value = configuration->read("extraTypes", *it);
            std::vector<std::string> parts = splitAll(value, ',');
            if (parts.size() != 2) {
                QZ_LOG_FATAL("initBaseExpression format error line is : {0}", value);
                pause();
                throw StockTypeConfigError("fatal error");
            }
            const int typeId = toTypeId(parts[1]);
            std::vector<int> sequence = changeMidToPostfix(parts[0]);
            if (sequence.empty()) {
                ++it;
                continue;
            }
            m_extraTypes.emplace(typeId, std::move(sequence));
            m_typeNames.emplace(utils::toUpper(*it), typeId);
            it = keys.erase(it);
        }
        if (keys.size() == before) {
            QZ_LOG_FATAL("initBaseExpression cannot load type size is : {0}", keys.size());
            break;
        }
    }
}

void StockTypeCenter::initAbroadMarkets(
    const boost::shared_ptr<utils::Configuration>& configuration) {
    if (!configuration) {
        return;
    }
    for (const std::string& key : configuration->getProperties("abroadMarkets")) {
        const std::string value = configuration->read("abroadMarkets", key);
        QZ_LOG_INFO("StockTypeCenter AbroadMarkets is : {0}", value);
        for (const std::string& part : splitAll(value, ',')) {
            // An empty piece ("A,,B" or a trailing ",") names no market.
            if (!part.empty()) {
                m_abroadFutureMarkets.insert(utils::toUpper(part));
            }
        }
    }
}

}  // namespace qzservice
