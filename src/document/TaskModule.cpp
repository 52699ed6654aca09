/*
 * Turns the text of a task module file into a header and a table of task groups. The two parts are
 * read by separate passes over the same bytes: readTaskModuleHeader feeds lines to
 * TaskModuleHeaderReader until the groups begin, and readTaskModuleGroups skips everything before
 * the first group title. Keys apply to the group and task started last, so the order of lines in
 * the file carries meaning. The group pass returns an empty string on success or the text of a
 * refusal, and changes the caller's groups and count only on success.
 */
#include "document/TaskModule.h"

#include <algorithm>

#include "platform/CNumbers.h"
#include "platform/TextLines.h"

namespace pv {

namespace {

struct Lines {
    std::vector<std::string> lines;
    int longLine = 0;            // 1-based number of the first line over the limit, 0 when none
    bool binary = false;         // the file holds a NUL byte
};

// Hands each line of the bytes, a trailing "\r" dropped, to `take` until it
// returns false.
template <class Take>
void eachLine(const std::string& bytes, Take take) {
    // A closing line end adds no empty line: "a\r\nb\n" gives "a" and "b". Empty input never calls
    // `take`.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!take(std::move(line))) return;
        start = end + 1;
    }
}

// Lines of the file with tabs as blanks and a trailing "\r" dropped.
Lines splitLines(const std::string& bytes) {
    Lines out;
    eachLine(bytes, [&out](std::string line) {
        if (line.find('\0') != std::string::npos) out.binary = true;
        // The count of lines stored so far plus one is the number of the current line. Only the
        // first long line is kept, for the message.
        if (line.size() > MaxModuleLineLength && out.longLine == 0) out.longLine = static_cast<int>(out.lines.size()) + 1;
        std::replace(line.begin(), line.end(), '\t', ' ');
        out.lines.push_back(std::move(line));
        return true;
    });
    return out;
}

// The line with every occurrence of the key's text removed (not trimmed).
bool keyValueRaw(const std::string& line, const std::string& key, std::string& value) {
    // Blanks are kept because the value may be a caption: "TASK_LISTS= Vowels" gives " Vowels".
    // Text in front of the key is kept as well.
    if (line.find(key) == std::string::npos) return false;
    value.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = line.find(key, pos);
        if (hit == std::string::npos) break;
        value.append(line, pos, hit - pos);
        pos = hit + key.size();
    }
    value.append(line, pos, std::string::npos);
    return true;
}

// Integers separated by blanks, into the fields in turn; fields past the
// end of the value keep what they hold.
void readIntegers(const std::string& value, std::initializer_list<int*> fields) {
    // "3 4" read into rows and columns gives 3 and 4; a lone "3" leaves the columns at their
    // default. Only blanks separate, which suffices because splitLines has already replaced the
    // tabs. Surplus numbers are ignored.
    auto it = fields.begin();
    std::size_t pos = 0;
    while (it != fields.end()) {
        pos = value.find_first_not_of(' ', pos);
        if (pos == std::string::npos) break;
        const std::size_t end = std::min(value.find(' ', pos), value.size());
        **it = toInt(value.substr(pos, end - pos));
        ++it;
        pos = end;
    }
}

// Turns the two typed characters backslash and n into a real line break. The search goes on behind
// the inserted break.
std::string lineBreaks(std::string s) {
    for (std::size_t p = s.find("\\n"); p != std::string::npos; p = s.find("\\n", p + 1)) s.replace(p, 2, "\n");
    return s;
}

std::string refused(const std::string& why) { return "Sorry! " + why + " The task module is not loaded."; }

}  // namespace

std::string moduleAbsoluteName(const std::string& name, const std::string& programFolder) {
    // A colon marks a name that already carries a drive; other names are placed under the program
    // folder.
    if (name.find(':') != std::string::npos) return name;
    return programFolder + "\\" + name;
}

void modulePicturePair(const std::string& value, bool semicolonAllowed, const std::string& programFolder,
                       std::string& first, std::string& second) {
    // With a semicolon, the parts on either side are the two names, whatever their endings.
    // Without one, the first name ends after the first ".bmp", so "my a.bmp b.bmp" gives "my
    // a.bmp" and "b.bmp". The search is case-sensitive, which is why callers pass the value in
    // lower case.
    const std::size_t semi = semicolonAllowed ? value.find(';') : std::string::npos;
    if (semi != std::string::npos) {
        first = moduleAbsoluteName(trim(value.substr(0, semi)), programFolder);
        second = moduleAbsoluteName(trim(value.substr(semi + 1)), programFolder);
        return;
    }
    const std::size_t bmp = value.find(".bmp");
    if (bmp == std::string::npos) {
        first.clear();
        second.clear();
        return;
    }
    first = moduleAbsoluteName(trim(value.substr(0, bmp + 4)), programFolder);
    const std::string rest = trim(value.substr(bmp + 4));
    second = rest.find(".bmp") != std::string::npos ? moduleAbsoluteName(rest, programFolder) : std::string();
}

// The result tells eachLine whether to go on, not whether the line was understood; false is
// returned at the group title alone.
bool TaskModuleHeaderReader::line(std::string raw) {
    if (raw.find("[TASK_PREDEFINED]") != std::string::npos) return false;  // the groups begin
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    TaskModuleHeader& h = header_;
    // A repeated title reopens the header and restarts the count, while values read before stay
    // until a new line replaces them.
    if (raw.find("[TASK_MODULE]") != std::string::npos) {
        h.countedLines = 0;
        inHeader_ = true;
        return true;
    }
    if (!inHeader_) return true;
    // The values are cut from this upper-case copy, so title and layout are stored in capitals.
    const std::string line = toUpperAscii(raw);
    if (line.find("[TASK_PREDEFINED]") != std::string::npos) {
        inHeader_ = false;
        return true;
    }
    std::string v;
    if (matchKey(line, "MODULE_CODE=", &v)) {
        h.code = toInt(v);
        ++h.countedLines;
    }
    if (matchKey(line, "MODULE_TITLE=", &v)) {
        h.title = v;
        ++h.countedLines;
    }
    if (matchKey(line, "MODULE_LAYOUT=", &v)) {
        h.layout = v;
        ++h.countedLines;
    }
    if (matchKey(line, "MODULE_SYMBOL=", &v)) modulePicturePair(toLowerAscii(v), false, programFolder_, h.symbol, h.picture2);
    // Code, title and layout count, repeated keys included; the symbol does not. A symbol line is
    // therefore taken only if it comes before the third counted line has closed the header.
    if (h.countedLines >= 3) inHeader_ = false;
    return true;
}

TaskModuleHeader readTaskModuleHeader(const std::string& bytes, const std::string& programFolder) {
    TaskModuleHeaderReader reader(programFolder);
    eachLine(bytes, [&reader](std::string line) { return reader.line(std::move(line)); });
    return reader.header();
}

std::string readTaskModuleGroups(const std::string& bytes, const std::string& fileName,
                                 const std::string& programFolder, std::vector<CTaskGroup>& groups,
                                 int& groupCount) {
    const std::string named = "\"" + fileName + "\"";
    // Tested before splitting, so an oversized file is never copied line by line.
    if (bytes.size() > MaxModuleFileBytes) return refused("The task module " + named + " is too large to be a task module.");
    const Lines file = splitLines(bytes);
    if (file.binary) return refused("The task module " + named + " is not a text file.");
    if (file.longLine)
        return refused(format("Line %d of the task module ", file.longLine) + named +
                       format(" is longer than %d characters.", static_cast<int>(MaxModuleLineLength)));

    // Allocated at full size and never resized, which keeps `g` valid. On success the caller
    // receives all MaxTaskGroups entries, and groupCount tells how many are in use.
    std::vector<CTaskGroup> read(MaxTaskGroups);
    int count = 0;
    CTaskGroup* g = nullptr;
    for (std::size_t n = 0; n < file.lines.size(); ++n) {
        const std::string& line = file.lines[n];
        const int lineNo = static_cast<int>(n) + 1;
        if (line.find("[TASK_PREDEFINED]") != std::string::npos) {
            if (count == MaxTaskGroups) break;  // the table is full: the rest of the file is not read
            g = &read[static_cast<std::size_t>(count++)];
            *g = CTaskGroup();
        }
        if (g == nullptr) continue;  // before the first group
        std::string v;
        if (matchKey(line, "TASK_TITLE=", &v)) g->GroupTitle = v;
        if (matchKey(line, "GROUP_HELP=", &v)) g->GroupHelpPage = moduleAbsoluteName(v, programFolder);
        if (matchKey(line, "GROUP_SOUND=", &v)) g->GroupSound = moduleAbsoluteName(v, programFolder);
        if (matchKey(line, "TASK_LAYOUT=", &v)) g->GroupLayoutFile = v;
        if (matchKey(line, "TASK_SYMBOL=", &v))
            modulePicturePair(toLowerAscii(v), true, programFolder, g->GroupPicture, g->GroupPicture2);
        if (matchKey(line, "ROW_COLUMN=", &v)) {
            readIntegers(v, {&g->GroupRows, &g->GroupColumns});
            // Checked at once, while the line number is known for the message. Zero is allowed.
            if (g->GroupRows < 0 || g->GroupRows > MaxTasksPerGroup || g->GroupColumns < 0 ||
                g->GroupColumns > MaxTasksPerGroup)
                return refused(format("Task group %d of the task module ", count) + named +
                               format(" asks for %d rows and %d columns (line %d); at most %d of each are possible.",
                                      g->GroupRows, g->GroupColumns, lineNo, MaxTasksPerGroup));
        }
        if (matchKey(line, "LAYOUT_MARGIN=", &v))
            readIntegers(v, {&g->GroupLeftMargin, &g->GroupTopMargin, &g->GroupRightMargin, &g->GroupBottomMargin,
                             &g->GroupXSeparation, &g->GroupYSeparation});
        std::string raw;
        if (keyValueRaw(line, "TASK_LISTS=", raw)) {
            // Has to precede the increment below; otherwise the next write would land behind the
            // end of the task arrays.
            if (g->TaskCount == MaxTasksPerGroup)
                return refused(format("Task group %d of the task module ", count) + named +
                               format(" has more than %d tasks (line %d starts task %d).", MaxTasksPerGroup, lineNo,
                                      MaxTasksPerGroup + 1));
            const auto k = static_cast<std::size_t>(g->TaskCount++);
            g->TaskCaptions[k] = lineBreaks(raw);
            g->TaskHelp[k].clear();
            g->TaskStatusFiles[k].clear();
            g->TaskPictures[k].clear();
            g->TaskPictures2[k].clear();
            g->TaskTestNames[k].clear();
            g->TaskCommentFiles[k].clear();
            g->TaskSounds[k].clear();
            g->TaskBackupNames[k].clear();
            g->TaskTestCodes[k] = 0;
            g->TaskMargins[k] = {0, 0, 0, 0};
            g->TaskLevelLow[k] = 0;
            g->TaskLevelHigh[k] = 100;
        }
        if (g->TaskCount == 0) {
            // Task keys before the group's first task have no task to go to.
            if (matchKey(line, "EVALUATION_CODE=", &v)) g->EvaluationCode = toInt(v);
            continue;
        }
        // The task started last. The TASK_LISTS line itself also comes through here, with the new
        // task already current.
        const auto k = static_cast<std::size_t>(g->TaskCount - 1);
        if (matchKey(line, "TASK_HELP=", &v)) g->TaskHelp[k] = trim(lineBreaks(v));
        if (matchKey(line, "TASK_SOUND=", &v)) g->TaskSounds[k] = v;
        if (matchKey(line, "TASK_STATUS=", &v)) g->TaskStatusFiles[k] = v;
        if (matchKey(line, "TASK_IMAGES=", &v))
            modulePicturePair(toLowerAscii(v), true, programFolder, g->TaskPictures[k], g->TaskPictures2[k]);
        if (matchKey(line, "TEST_CODE=", &v)) {
            // "12 Vowel test" gives code 12 and the name "Vowel test". A value without a blank
            // changes neither.
            const std::size_t blank = v.find(' ');
            if (blank != std::string::npos) {
                g->TaskTestCodes[k] = toInt(v.substr(0, blank));
                g->TaskTestNames[k] = trim(v.substr(blank + 1));
            }
        }
        if (matchKey(line, "TEST_COMMENT=", &v)) g->TaskCommentFiles[k] = v;
        if (matchKey(line, "BACKUP_STATUS=", &v)) g->TaskBackupNames[k] = toUpperAscii(v);
        if (matchKey(line, "TASK_MARGIN=", &v)) {
            auto& m = g->TaskMargins[k];
            readIntegers(v, {&m[0], &m[1], &m[2], &m[3]});
        }
        // The lower level comes first; "30" alone gives 30 to 100.
        if (matchKey(line, "TASK_DIFFICULTY=", &v)) readIntegers(v, {&g->TaskLevelLow[k], &g->TaskLevelHigh[k]});
        if (matchKey(line, "EVALUATION_CODE=", &v)) g->EvaluationCode = toInt(v);
    }
    // Reached only when no line was refused, so the caller never sees a half-read table.
    groups = std::move(read);
    groupCount = count;
    return std::string();
}

}  // namespace pv
