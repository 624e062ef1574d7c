#include "utils/Config.h"

#include <cstdio>

#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "utils/convFunc.h"
#include "utils/strings.h"

namespace utils {

namespace {

std::string trimmed(const std::string& text) {
    return boost::algorithm::trim_copy(text);
}

// Splits at every character of `separators`. With `mergeRuns` a run of separators ends
// one piece only; otherwise each separator ends a piece (empty pieces between).
std::vector<std::string> splitAny(const std::string& text, const std::string& separators,
                                  bool mergeRuns) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t pos = text.find_first_of(separators, from);
        if (pos == std::string::npos) {
            out.push_back(text.substr(from));
            return out;
        }
        out.push_back(text.substr(from, pos - from));
        from = pos + 1;
        if (mergeRuns) {
            size_t next = text.find_first_not_of(separators, from);
            from = next == std::string::npos ? text.size() : next;
        }
    }
}

bool readIntText(const std::string& text, int& value) {
    try {
        value = boost::lexical_cast<int>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

const Configuration::Properties& emptyProperties() {
    static const Configuration::Properties empty;
    return empty;
}

}  // namespace

Configuration::Configuration(std::string path, bool caseInsensitive)
    : m_strFilePath(trimQuotation(path)),
      m_bCaseInsensitive(caseInsensitive),
      m_bUtf8ToGbk(false) {}

Configuration::~Configuration() {}

std::string Configuration::name(const std::string& text) const {
    return m_bCaseInsensitive ? toLower(text) : text;
}

bool Configuration::load(std::string path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!path.empty()) {
        m_strFilePath = trimQuotation(path);
    }
    std::string text;
    // Read to the end rather than trusting a seek: a directory or a special file then
    // reads as empty instead of as an absurd length.
    if (FILE* file = std::fopen(m_strFilePath.c_str(), "rb")) {
        char buf[16384];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof(buf), file)) > 0) {
            text.append(buf, n);
        }
        std::fclose(file);
    }
    if (m_bUtf8ToGbk) {
        if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
            static_cast<unsigned char>(text[1]) == 0xBB &&
            static_cast<unsigned char>(text[2]) == 0xBF) {
            text.erase(0, 3);
        }
        safeUtf82Gbk(text);
    }
    return parse(text);
}

bool Configuration::parse(std::string text) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_mapSections.clear();
    std::string section;
    for (const std::string& line : splitAny(text, "\r\n", false)) {
        std::string piece = trimmed(line);
        size_t hash = piece.find('#');
        if (hash != std::string::npos) {
            piece = trimmed(piece.substr(0, hash));
        }
        if (piece.size() < 2) {
            continue;
        }
        if (piece.front() == '[' && piece.back() == ']') {
            section = name(trimmed(piece.substr(1, piece.size() - 2)));
            m_mapSections[section] = Properties();
            continue;
        }
        size_t eq = piece.find('=');
        if (eq == std::string::npos || eq == 0) {
            continue;
        }
        std::string key = name(trimmed(piece.substr(0, eq)));
        m_mapSections[section][key] = trimmed(piece.substr(eq + 1));
    }
    return true;
}

std::string Configuration::read(std::string section, std::string key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    section = trimmed(name(section));
    key = trimmed(name(key));
    auto s = m_mapSections.find(section);
    if (s == m_mapSections.end()) {
        return std::string();
    }
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

int Configuration::readInt(std::string section, std::string key, int def) {
    int value = 0;
    return readIntText(read(section, key), value) ? value : def;
}

double Configuration::readDouble(const std::string& section, std::string key, double def) {
    try {
        return boost::lexical_cast<double>(read(section, key));
    } catch (const boost::bad_lexical_cast&) {
        return def;
    }
}

std::vector<std::string> Configuration::readVector(const std::string& section, std::string key,
                                                   std::string separators) {
    std::vector<std::string> out;
    const std::string value = read(section, key);
    if (value.empty()) {
        return out;
    }
    out = splitAny(value, separators, true);
    for (std::string& item : out) {
        boost::algorithm::trim(item);
    }
    if (!out.empty() && out.back().empty()) {
        out.pop_back();
    }
    return out;
}

void Configuration::readMap(std::map<int, int>& out, const std::string& section,
                            const std::string& key, const std::string& itemSeparators,
                            const std::string& pairSeparators) {
    for (const std::string& item : readVector(section, key, itemSeparators)) {
        std::vector<std::string> parts = splitAny(item, pairSeparators, false);
        if (parts.size() < 2) {
            continue;
        }
        int first = 0, second = 0;
        if (readIntText(trimmed(parts[0]), first) && readIntText(trimmed(parts[1]), second)) {
            out[first] = second;
        }
    }
}

void Configuration::write(std::string section, std::string key, std::string value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_mapSections[trimmed(name(section))][trimmed(name(key))] = trimmed(value);
}

void Configuration::write(std::string section, std::string key, int value) {
    write(section, key, (boost::format("%1%") % value).str());
}

void Configuration::write(std::string section, std::string key, double value) {
    write(section, key, (boost::format("%1%") % value).str());
}

void Configuration::write(std::string& section, std::string key, std::vector<std::string>& values,
                          std::string separator) {
    std::string text;
    for (const std::string& v : values) {
        text += v;
        text += separator;
    }
    write(section, key, text);
}

std::vector<std::string> Configuration::getSections() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::string> out;
    out.reserve(m_mapSections.size());
    for (const auto& s : m_mapSections) {
        out.push_back(s.first);
    }
    return out;
}

std::vector<std::string> Configuration::getProperties(const std::string& section) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::string> out;
    auto s = m_mapSections.find(name(section));
    if (s != m_mapSections.end()) {
        for (const auto& kv : s->second) {
            out.push_back(kv.first);
        }
    }
    return out;
}

const Configuration::Properties& Configuration::getPropertiesMapRef(
    const std::string& section) const {
    auto s = m_mapSections.find(name(section));
    return s == m_mapSections.end() ? emptyProperties() : s->second;
}

std::string Configuration::dump() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string out;
    for (const auto& s : m_mapSections) {
        out += "[";
        out += s.first;
        out += "]\n";
        for (const auto& kv : s.second) {
            out += kv.first;
            out += "=";
            out += kv.second;
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

bool Configuration::save(std::string text) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    FILE* file = std::fopen(m_strFilePath.c_str(), "wb");
    if (!file) {
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        size_t n = std::fwrite(text.data() + done, 1, text.size() - done, file);
        if (n == 0) {
            std::fclose(file);
            return false;
        }
        done += n;
    }
    // Buffered bytes that fail to reach the file are a failed save too.
    return std::fclose(file) == 0;
}

bool Configuration::save() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return save(dump());
}

}  // namespace utils
