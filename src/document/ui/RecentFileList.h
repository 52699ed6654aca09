#pragma once
// The File menu's list of recently used status files: at most four, the most
// recent first, kept in the user profile under "Recent File List" as
// "File1".."File4". Paths are file-system bytes.
#include <string>
#include <vector>

class RecentFileList {
public:
    static constexpr int MaxFiles = 4;
    static constexpr const char* Section = "Recent File List";

    // Reads the list from the user profile (empty entries are skipped).
    void load();
    // Writes the list to the user profile and saves it; unused keys are removed.
    bool save() const;

    // Puts the file first; an entry for the same file moves up, and the
    // oldest falls off when there are more than four.
    void add(const std::string& path);
    void remove(const std::string& path);

    const std::vector<std::string>& files() const { return files_; }
    bool empty() const { return files_.empty(); }
    int size() const { return static_cast<int>(files_.size()); }
    // The file at `index` (0 the most recent); empty when out of range.
    std::string at(int index) const;

private:
    std::vector<std::string> files_;
};
