#pragma once
// An INI store in place of the registry. Sections and keys are compared
// regardless of ASCII case, like registry keys; values are 8-bit text.
//
// machineStore(): machine-wide values, in "Pravolin.ini" in the program folder.
// userStore(): the user profile, in $XDG_CONFIG_HOME (or ~/.config)
//              "/Corvenal Technology/Pravolin.ini". PV_CONFIG_HOME overrides
//              the folder (tests).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class IniStore {
public:
    IniStore() = default;
    explicit IniStore(std::string resolvedPath);

    const std::string& path() const { return path_; }
    // Reads the file; a missing file is an empty store (true). False only when
    // the file exists and cannot be read.
    bool load();
    // Writes through a temporary file and a rename.
    bool save() const;

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& fallback = std::string()) const;
    int getInt(const std::string& section, const std::string& key, int fallback = 0) const;
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, int value);
    // Binary values (the registry's REG_BINARY) kept as hexadecimal text.
    std::optional<std::vector<unsigned char>> getBinary(const std::string& section,
                                                        const std::string& key) const;
    void setBinary(const std::string& section, const std::string& key,
                   const std::vector<unsigned char>& data);
    void remove(const std::string& section, const std::string& key);
    std::vector<std::string> keys(const std::string& section) const;

private:
    struct Entry {
        std::string key;  // as first written
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;

    std::string path_;
    std::vector<Section> sections_;
};

IniStore& machineStore();
IniStore& userStore();
// Drops the cached stores so they are read again from their paths (tests,
// or after the program folder changed).
void resetStores();

}  // namespace pv
