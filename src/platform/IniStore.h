#pragma once
// An INI store in place of the registry. Sections and keys are compared
// regardless of ASCII case, like registry keys; values are 8-bit text.
//
// machineStore(): machine-wide values, in "Pravolin.ini" in the program folder.
// userStore(): the user profile, in $XDG_CONFIG_HOME (or ~/.config)
//              "/Corvenal Technology/Pravolin.ini". PV_CONFIG_HOME overrides
//              the folder (tests).
//
// The file is the clinic's as much as the program's: a save reads it afresh
// and writes into it only the keys set or removed since the last save, line
// by line, so every other line stays as it is in the file at that moment
// (added, changed or removed by hand while the program ran). Afterwards the
// store holds what the file now says. A save holds the file's lock
// (platform/FileLock.h) from its read to its rename, so two programs saving
// into one file keep each other's keys. The file is written where its links
// lead (platform/ReplaceFile.h). A UTF-8 byte-order mark at its start is no
// text, and stays.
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
    // Reads the file afresh and writes the keys set or removed since the
    // last save into it, through a temporary file and a rename; the store
    // then holds the file as written. False (and the changes kept for the
    // next save) when the file cannot be read or written, or another
    // program's save holds it for longer than LockWaitMs.
    bool save();
    // Why the last save failed, to be told after a colon: "<path> cannot be
    // written", or that another program's save held it; empty after a save
    // that worked.
    const std::string& saveProblem() const { return saveProblem_; }
    static constexpr int LockWaitMs = 3000;
    // Reads the file afresh, the changes not saved yet kept over it; false
    // (and the store as it was) when the file exists and cannot be read.
    bool refresh();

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
    // A key set (a value) or removed (none) since the last save.
    struct Change {
        std::string section;
        std::string key;
        std::optional<std::string> value;
    };
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;
    // The store in memory alone, no change noted for the file.
    void put(const std::string& section, const std::string& key, const std::string& value);
    void erase(const std::string& section, const std::string& key);
    void note(const std::string& section, const std::string& key, std::optional<std::string> value);
    void parse(const std::string& text);
    // The file's bytes now: empty when it does not exist; false when it
    // cannot be read.
    bool readNow(std::string& text) const;

    std::string path_;
    std::vector<Section> sections_;
    std::vector<Change> changes_;
    std::string saveProblem_;
};

IniStore& machineStore();
IniStore& userStore();
// Drops the cached stores so they are read again from their paths (tests,
// or after the program folder changed).
void resetStores();

}  // namespace pv
