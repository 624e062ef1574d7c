// INI configuration: sections of key/value texts with typed reads and defaults.
//
// Text rules: lines end at CR or LF and are trimmed; everything from the first '#'
// on is a comment; lines shorter than two characters are skipped; "[name]" opens a
// section (a header seen again empties that section); other lines are "key = value",
// split at the first '=' (a line without one, or starting with it, is skipped); a
// later key replaces an earlier one. Keys before any header belong to the section
// with the empty name. With case-insensitive names, section and key names are
// lower-cased on parsing, writing and look-up; values keep their case.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace utils {

class Configuration {
  public:
    typedef std::map<std::string, std::string> Properties;

    // Surrounding double quotation marks of the path are removed. Nothing is read yet.
    Configuration(std::string path, bool caseInsensitive);
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Reads the file (a non-empty `path` replaces the stored one first) and parses it.
    // A file that cannot be read gives an empty content; the result is still true.
    bool load(std::string path = std::string());
    // Replaces the whole content with what the text holds. Always true.
    bool parse(std::string text);

    // Empty when the section or key is missing.
    std::string read(std::string section, std::string key);
    // Decimal int with an optional sign; anything else (or nothing) gives `def`.
    int readInt(std::string section, std::string key, int def);
    // A double (inf, infinity and nan included); anything else gives `def`.
    double readDouble(const std::string& section, std::string key, double def);
    // The value split at any character of `separators`; a run of separators counts as
    // one; items are trimmed and an empty last item is dropped. Empty for no value.
    std::vector<std::string> readVector(const std::string& section, std::string key,
                                        std::string separators);
    // Items of readVector(itemSeparators) split at the pair separators; items whose first
    // two parts are both ints map the first to the second. Other entries of `out` stay.
    void readMap(std::map<int, int>& out, const std::string& section, const std::string& key,
                 const std::string& itemSeparators, const std::string& pairSeparators);

    void write(std::string section, std::string key, std::string value);
    void write(std::string section, std::string key, int value);
    void write(std::string section, std::string key, double value);
    // Every element followed by the separator.
    void write(std::string& section, std::string key, std::vector<std::string>& values,
               std::string separator);

    std::vector<std::string> getSections();
    std::vector<std::string> getProperties(const std::string& section);
    // No lock: valid only while no other thread loads, parses or writes this object.
    const Properties& getPropertiesMapRef(const std::string& section) const;

    // The content as INI text, sections and keys in byte order.
    std::string dump();
    // Writes the text to the stored path; false when it cannot be written.
    bool save(std::string text);
    bool save();

    // When set, load() takes the file as UTF-8 (a byte-order mark dropped) and converts it
    // to GBK.
    void enableUtf8ToGbk(bool enable) { m_bUtf8ToGbk = enable; }

  private:
    std::string name(const std::string& text) const;

    std::string m_strFilePath;
    bool m_bCaseInsensitive;
    bool m_bUtf8ToGbk;
    std::map<std::string, Properties> m_mapSections;
    std::recursive_mutex m_mutex;
};

typedef boost::shared_ptr<Configuration> ConfigurationPtr;

}  // namespace utils
