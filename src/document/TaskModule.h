#pragma once
// Reading task module files (".pvi"): the header that names a module and its
// task-bar settings file, and the task groups with their tasks. Pure
// functions of the file's bytes, so that every rule can be tested and fuzzed
// without a document.
#include <string>
#include <vector>

#include "document/TaskGroup.h"
#include "platform/RegularFile.h"

namespace pv {

// The largest module file that is read: the limit of the program's other
// lists (a module of 50 groups of 50 tasks is a few hundred kilobytes).
inline constexpr std::size_t MaxModuleFileBytes = MaxParameterBytes;
// The longest line of a module file.
inline constexpr std::size_t MaxModuleLineLength = 1023;

struct TaskModuleHeader {
    int code = 0;
    std::string title;     // upper case
    std::string layout;    // the task-bar module status file, upper case
    std::string symbol;    // first MODULE_SYMBOL= picture (absolute)
    std::string picture2;  // second MODULE_SYMBOL= picture (absolute)
    int countedLines = 0;  // MODULE_CODE=, MODULE_TITLE=, MODULE_LAYOUT= lines of the last header
};

// Reads the header of a module file line by line, up to the first group:
// nothing after it belongs to the header, so the lines after it need not
// even be read.
class TaskModuleHeaderReader {
public:
    explicit TaskModuleHeaderReader(const std::string& programFolder) : programFolder_(programFolder) {}
    // The next line of the file; false once the first group starts.
    bool line(std::string raw);
    const TaskModuleHeader& header() const { return header_; }

private:
    std::string programFolder_;
    TaskModuleHeader header_;
    bool inHeader_ = false;
};

// The header of a module file; `programFolder` makes picture names absolute.
TaskModuleHeader readTaskModuleHeader(const std::string& bytes, const std::string& programFolder);

// The groups of a module file. On success `groups` holds MaxTaskGroups
// records of which the first `groupCount` are the module's (none when the
// file starts no group; a group may have no task yet; groups past the
// table's MaxTaskGroups are not read), and the result is empty. A file that
// is no module text (too large, a NUL byte, an overlong line) or asks for
// more than a group holds is refused: the result is the message telling why
// (it names `fileName`), and `groups` and `groupCount` are unchanged.
std::string readTaskModuleGroups(const std::string& bytes, const std::string& fileName,
                                 const std::string& programFolder, std::vector<CTaskGroup>& groups,
                                 int& groupCount);

// A picture name as module files store it: a name without ":" joined to the
// program folder with a backslash, any other unchanged.
std::string moduleAbsoluteName(const std::string& name, const std::string& programFolder);

// A picture pair value (already lower-cased): TASK_SYMBOL= and TASK_IMAGES=
// accept "first;second"; otherwise the names are found by their ".bmp".
void modulePicturePair(const std::string& value, bool semicolonAllowed, const std::string& programFolder,
                       std::string& first, std::string& second);

}  // namespace pv
