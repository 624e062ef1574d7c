// Fuzzes the security-type expression evaluator and configuration loader.
//
// First byte even: the rest is an extra-type expression over the base types x, y
// and z. It is converted, loaded and evaluated for all eight combinations, and the
// answers are checked against a small recursive-descent reference evaluator.
// First byte odd: the rest is a whole configuration text; loading it may refuse it
// with StockTypeConfigError, and every type it defines is then asked about.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utils/StockTypeCenter.h"

namespace {

using qzservice::StockTypeCenter;
using qzservice::StockTypeConfigError;

const char* const kBase =
    "[baseTypes]\n"
    "x=1..,SH,1\n"
    "y=.1.,SH,2\n"
    "z=..1,SH,3\n";

// Reference grammar: expr := unary (('&' | '|') unary)*, left to right;
// unary := '!' unary | '(' expr ')' | name; a name is a run of other characters.
class Reference {
  public:
    Reference(const std::string& text, bool x, bool y, bool z)
        : m_text(text), m_x(x), m_y(y), m_z(z) {}

    // False when the text is not a well-formed expression over x, y and z.
    bool evaluate(bool& value) {
        if (!expr(value, 0)) {
            return false;
        }
        return m_pos == m_text.size();
    }

  private:
    static bool isSpecial(char c) {
        return c == '!' || c == '&' || c == '|' || c == '(' || c == ')';
    }

    bool expr(bool& value, int depth) {
        if (!unary(value, depth)) {
            return false;
        }
        while (m_pos < m_text.size() && (m_text[m_pos] == '&' || m_text[m_pos] == '|')) {
            const char op = m_text[m_pos++];
            bool right = false;
            if (!unary(right, depth)) {
                return false;
            }
            value = op == '&' ? (value && right) : (value || right);
        }
        return true;
    }

    bool unary(bool& value, int depth) {
        if (depth > 4000 || m_pos >= m_text.size()) {
            return false;
        }
        const char c = m_text[m_pos];
        if (c == '!') {
            ++m_pos;
            if (!unary(value, depth + 1)) {
                return false;
            }
            value = !value;
            return true;
        }
        if (c == '(') {
            ++m_pos;
            if (!expr(value, depth + 1) || m_pos >= m_text.size() || m_text[m_pos] != ')') {
                return false;
            }
            ++m_pos;
            return true;
        }
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !isSpecial(m_text[m_pos])) {
            ++m_pos;
        }
        const std::string name = m_text.substr(start, m_pos - start);
        if (name == "x" || name == "X") {
            value = m_x;
        } else if (name == "y" || name == "Y") {
            value = m_y;
        } else if (name == "z" || name == "Z") {
            value = m_z;
        } else {
            return false;
        }
        return true;
    }

    const std::string& m_text;
    size_t m_pos = 0;
    bool m_x, m_y, m_z;
};

// What the configuration reader trims from the front of a value.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

void fuzzExpression(const std::string& expression) {
    // Line breaks, '#', ',' and '=' belong to the configuration text, not the expression.
    for (char c : expression) {
        if (c == '\n' || c == '\r' || c == '#' || c == ',' || c == '=' || c == '\0') {
            return;
        }
    }
    StockTypeCenter center;
    center.setFatalPause(0);
    center.init(kBase);

    bool converted = true;
    try {
        center.changeMidToPostfix(expression);
    } catch (const StockTypeConfigError&) {
        converted = false;
    }
    try {
        center.init("[extraTypes]\ne=" + expression + ",50\n");
    } catch (const StockTypeConfigError&) {
        converted = false;
    }
    // The reader trims the value as a whole: blanks before the expression go, those
    // between it and ",50" stay.
    std::string trimmed = expression;
    size_t lead = 0;
    while (lead < trimmed.size() && isBlank(trimmed[lead])) {
        ++lead;
    }
    trimmed = trimmed.substr(lead);
    const bool loaded = center.extraTypes().count(50) != 0;
    for (int bits = 0; bits < 8; ++bits) {
        const bool x = bits & 1, y = bits & 2, z = bits & 4;
        std::string code;
        code += x ? '1' : '0';
        code += y ? '1' : '0';
        code += z ? '1' : '0';
        const bool answer = center.isTypedStock(50, "SH", code);
        bool expected = false;
        Reference reference(trimmed, x, y, z);
        const bool wellFormed = reference.evaluate(expected);
        if (wellFormed && (!converted || !loaded || answer != expected)) {
            abort();
        }
        if (!wellFormed && answer) {
            abort();
        }
    }
}

void fuzzConfiguration(const std::string& text) {
    StockTypeCenter center;
    center.setFatalPause(0);
    try {
        center.init(text);
    } catch (const StockTypeConfigError&) {
    }
    const std::string codes[] = {"", "M", "600000", text.substr(0, 12), "1", "abc?^"};
    const std::string markets[] = {"SH", "SZ", "DFO"};
    int asked = 0;
    for (const auto& type : center.baseTypes()) {
        for (const std::string& code : codes) {
            center.isTypedStock(type.first, type.second.market, code);
        }
        if (++asked > 64) {
            break;
        }
    }
    for (const auto& type : center.extraTypes()) {
        for (const std::string& market : markets) {
            for (const std::string& code : codes) {
                center.isTypedStock(type.first, market, code);
            }
        }
        if (++asked > 128) {
            break;
        }
    }
    for (const auto& type : center.optionTypes()) {
        for (const std::string& code : codes) {
            center.isTypedOptionStock(type.first, type.second.market, code);
        }
        if (++asked > 192) {
            break;
        }
    }
    std::string copy;
    center.getOriginalStr(copy);
    if (copy != text) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        fuzzConfiguration(rest);
    } else {
        fuzzExpression(rest);
    }
    return 0;
}
