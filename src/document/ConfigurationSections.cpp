// The list sections a project names: choice labels, categories, token list,
// button layout, features, subsets, training levels, cue stimuli, button
// positions and ratings. Each fills the staging project; every count and
// index read here is checked against the table it fills.
#include <algorithm>
#include <cstddef>

#include "document/ConfigurationReader.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

namespace pv::config {

namespace {

using Lines = std::vector<std::string>;

std::size_t idx(int i) { return static_cast<std::size_t>(i); }

std::string trimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return s.substr(i);
}

// Takes the text up to the next blank into `item` and leaves the text after
// it in `rest`; false (and the whole text as the item) when there is no blank.
bool nextItem(std::string& rest, std::string& item) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) {
        item = rest;
        rest.clear();
        return false;
    }
    item = rest.substr(0, blank);
    rest = rest.substr(blank + 1);
    return true;
}

// A data line ready for splitting: tabs to blanks, surrounding blanks removed.
std::string dataLine(const std::string& line) { return trim(tabsToBlanks(line)); }

// Walks the lines of a keyed block (categories, features): each key is taken
// from the current line when that line holds it, and the line then moves on.
// The block ends at a line holding "[" or at the end of the file.
class KeyedBlock {
public:
    KeyedBlock(const Lines& lines, int first) : lines_(lines), pos_(first) {}
    bool ended() {
        // Blank lines between the keys carry nothing and are passed over.
        while (pos_ < static_cast<int>(lines_.size()) && trim(lines_[idx(pos_)]).empty()) ++pos_;
        return pos_ >= static_cast<int>(lines_.size()) || lines_[idx(pos_)].find('[') != std::string::npos;
    }
    bool take(const char* key, std::string& value) {
        if (ended()) return false;
        if (!matchKey(trim(tabsToBlanks(lines_[idx(pos_)])), key, &value)) return false;
        ++pos_;
        return true;
    }

private:
    const Lines& lines_;
    int pos_;
};

// The display texts of a token: split at semicolons, at most `limit` times;
// whatever remains becomes the next text.
void readDisplayTexts(std::string rest, int limit, ProjectData& p, int token) {
    const std::size_t base = idx(token) * MaxTokenTexts;
    int k = 0;
    while (k < limit) {
        const std::size_t semi = rest.find(';');
        if (semi == std::string::npos) break;
        p.TokenLabels[base + idx(k)] = rest.substr(0, semi);
        rest = rest.substr(semi + 1);
        ++k;
    }
    if (k < MaxTokenTexts) p.TokenLabels[base + idx(k)] = rest;
}

// A token line with nothing after the file name would leave the token
// without its answer or category values: the list is refused.
void fileNameOnly(int token, const std::string& line) {
    messageBox(format("The line of token %d in the token list holds only a file name:\n%s\nPlease check your "
                      "configutation file.",
                      token + 1, line.c_str()));
}

bool checkTokenValues(const ProjectData& p, int token, bool checkAnswer, bool checkCategories) {
    if (checkAnswer) {
        const int answer = p.TokenAnswer[idx(token)];
        if (answer < 0 || answer >= p.ChoiceCount) {
            messageBox(format("The token %d of the token list has the answer %d;\nthe choices are numbered "
                              "from 0 to %d.\nPlease check your configutation file.",
                              token + 1, answer, p.ChoiceCount - 1));
            return false;
        }
    }
    if (checkCategories) {
        for (int c = 0; c < p.CategoryCount && c < MaxCategoryRows; ++c) {
            const int value = p.TokenCategory[idx(c)][idx(token)];
            if (value < 0 || value >= MaxCategoryValues) {
                messageBox(format("The token %d of the token list has the value %d in category row %d;\nthe "
                                  "values are numbered from 0 to %d.\nPlease check your configutation file.",
                                  token + 1, value, c + 1, MaxCategoryValues - 1));
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// ---- Helpers ----

int findTitle(const Lines& lines, const std::string& name, int from) {
    if (name.empty()) return -1;
    const std::string title = "[" + name + "]";
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[idx(i)].find(title) != std::string::npos) return i;
    return -1;
}

std::string tabsToBlanks(std::string s) {
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

std::vector<std::string> splitItems(const std::string& s) {
    std::vector<std::string> items;
    if (s.empty()) return items;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = s.find(' ', start);
        if (blank == std::string::npos) {
            items.push_back(s.substr(start));
            return items;
        }
        items.push_back(s.substr(start, blank - start));
        start = blank + 1;
    }
}

std::string expandLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

int countOccurrences(const std::string& line, const std::string& key) {
    if (key.empty()) return 0;
    int n = 0;
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + key.size())) ++n;
    return n;
}

// ---- Choice labels ----

bool readChoiceLabels(const Lines& lines, const std::string& section, ProjectData& p) {
    const int title = findTitle(lines, section);
    if (title < 0) {
        messageBox("The parameter setting is not right\n No enough labels");
        return false;
    }
    for (int i = 0; i < p.ChoiceCount; ++i) {
        const int at = title + 1 + i;
        if (at >= static_cast<int>(lines.size())) {
            messageBox("no enough number of choice when reaching the end of file.");
            return false;
        }
        const std::string line = tabsToBlanks(trim(lines[idx(at)]));
        std::string caption;
        std::string first, second;
        if (line.find('$') != std::string::npos) {
            caption = line;
            caption.erase(std::remove(caption.begin(), caption.end(), '$'), caption.end());
        } else if (line.find(' ') == std::string::npos) {
            caption = line;
        } else {
            const std::size_t blank = line.find(' ');
            caption = line.substr(0, blank);
            const std::string rest = trim(line.substr(blank + 1));
            const std::size_t b2 = rest.find(' ');
            if (b2 == std::string::npos) {
                first = second = rest;
            } else {
                first = rest.substr(0, b2);
                second = trim(rest.substr(b2 + 1));
            }
        }
        p.ChoiceLabels[idx(i)] = expandLineBreaks(caption);
        p.ChoicePictures[idx(i)] = first;
        p.ChoiceSecondPictures[idx(i)] = second;
        p.ChoiceHasPicture[idx(i)] =
            (first.find(".bmp") != std::string::npos && second.find(".bmp") != std::string::npos) ? 1 : 0;
    }
    return true;
}

// ---- Categories ----

void readCategories(const Lines& lines, ProjectData& p) {
    const int title = findTitle(lines, p.CategorySection);
    std::string v;
    const int first = title + 1;
    if (title < 0 || first >= static_cast<int>(lines.size()) ||
        !matchKey(trim(lines[idx(first)]), "NUMBER_CATEGORY=", &v)) {
        p.CategoryOn = 0;
        return;
    }
    const int count = toInt(v);
    if (count < 1 || count > MaxCategoryRows) {
        p.CategoryOn = 0;
        return;
    }
    p.CategoryCount = count;

    const char* wrong = "There is something wrong with Sub-Category Setting\n";
    KeyedBlock block(lines, first + 1);
    int k = 0;
    for (; k < count && !block.ended(); ++k) {
        bool any = false;
        if (block.take("CATEGORY_NAME=", v)) {
            p.CategoryNames[idx(k)] = v;
            any = true;
        }
        if (block.take("CATEGORY_NUMBER=", v)) {
            p.CategoryValueCount[idx(k)] = toInt(v);
            any = true;
        }
        const int n = p.CategoryValueCount[idx(k)];
        if (n < 0 || n > MaxCategoryValues) {
            messageBox(wrong);
            p.CategoryOn = 0;
            return;
        }
        // Names and pictures are checked against the table and the given count.
        for (int which = 0; which < 2; ++which) {
            if (!block.take(which == 0 ? "CATEGORY_LIST=" : "CATEGORY_BITMAP=", v)) continue;
            any = true;
            const std::vector<std::string> items = splitItems(v);
            if (items.size() > static_cast<std::size_t>(MaxCategoryValues)) {
                messageBox("The Number of Lists per Category is Over Limit");
                p.CategoryOn = 0;
                return;
            }
            if (static_cast<int>(items.size()) != n) {
                messageBox(wrong);
                p.CategoryOn = 0;
                return;
            }
            auto& row = which == 0 ? p.CategoryValueNames[idx(k)] : p.CategoryValuePictures[idx(k)];
            for (std::size_t i = 0; i < items.size(); ++i) row[i] = items[i];
            if (which == 1) p.CategoryBitmapOn = 1;
        }
        // A line that is none of the keys ends the rows read.
        if (!any) break;
    }
    // Fewer rows than announced would leave rows without names or values.
    if (k < count) {
        messageBox(wrong);
        p.CategoryOn = 0;
    }
}

// ---- Token list ----

bool readTokenList(const Lines& lines, const std::string& section, ProjectData& p) {
    const int title = findTitle(lines, section);
    if (title < 0) {
        messageBox("The parameter setting is not right\n No enough lists");
        return false;
    }
    const int textLimit = std::min(p.ChoiceCount + (p.StoryListsOn ? 1 : 0), MaxTokenTexts - 1);
    for (int j = 0; j < p.TokenCount; ++j) {
        const int at = title + 1 + j;
        if (at >= static_cast<int>(lines.size())) {
            messageBox("The parameter setting is not right\n End of file");
            return false;
        }
        const std::string line = tabsToBlanks(trimLeft(lines[idx(at)]));
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            fileNameOnly(j, line);
            return false;
        }
        p.TokenFiles[idx(j)] = trim(line.substr(0, blank));
        std::string rest = trim(line.substr(blank + 1));
        std::string item;

        if (p.CategoryOn) {
            bool more = nextItem(rest, item);
            p.TokenAnswer[idx(j)] = toInt(item);
            if (p.StoryListsOn && more) {
                more = nextItem(rest, item);
                p.TokenCue[idx(j)] = toInt(item);
            }
            for (int c = 0; c < p.CategoryCount && more; ++c) {
                if (c == p.CategoryCount - 1 && !p.TokenTextsInList) {
                    p.TokenCategory[idx(c)][idx(j)] = toInt(rest);
                    rest.clear();
                    more = false;
                } else {
                    more = nextItem(rest, item);
                    p.TokenCategory[idx(c)][idx(j)] = toInt(item);
                }
            }
            if (p.TokenTextsInList && more) readDisplayTexts(rest, textLimit, p, j);
        } else if (p.TokenTextsInList) {
            bool more = nextItem(rest, item);
            p.TokenAnswer[idx(j)] = toInt(item);
            if (p.StoryListsOn && more) {
                more = nextItem(rest, item);
                p.TokenCue[idx(j)] = toInt(item);
            }
            if (more) readDisplayTexts(rest, textLimit, p, j);
        } else {
            p.TokenAnswer[idx(j)] = toInt(rest);
        }
        if (!checkTokenValues(p, j, true, p.CategoryOn != 0)) return false;
    }
    return true;
}

namespace {

// All the titles of a section, in order.
std::vector<int> allTitles(const Lines& lines, const std::string& section) {
    std::vector<int> titles;
    for (int title = findTitle(lines, section); title >= 0; title = findTitle(lines, section, title + 1))
        titles.push_back(title);
    return titles;
}

// One line of the word-training token list, read apart from its place in
// the list: whether it holds the file name and every category number, and
// whether those numbers are in range.
struct WordTrainingLine {
    enum Kind { FileNameOnly, Incomplete, OutOfRange, Whole } kind = Whole;
    std::string file;        // the first item (or the whole line of FileNameOnly)
    std::vector<int> values; // one per category row, the last one repeated when short
    std::string rest;        // lower-cased text after the numbers
};

WordTrainingLine readWordTrainingLine(const std::string& raw, int rows) {
    WordTrainingLine line;
    std::string rest = tabsToBlanks(trimLeft(raw));
    std::string item;
    if (!nextItem(rest, item)) {
        line.kind = WordTrainingLine::FileNameOnly;
        line.file = rest.empty() ? item : rest;
        return line;
    }
    line.file = trim(item);
    bool complete = true;
    int last = 0;
    line.values.resize(idx(rows));
    for (int c = 0; c < rows; ++c) {
        if (complete && !rest.empty()) {
            nextItem(rest, item);
            last = toInt(item);
        } else {
            complete = false;
        }
        line.values[idx(c)] = last;
    }
    if (!complete) {
        line.kind = WordTrainingLine::Incomplete;
        return line;
    }
    for (int v : line.values)
        if (v < 0 || v >= MaxCategoryValues) line.kind = WordTrainingLine::OutOfRange;
    line.rest = toLowerAscii(rest);
    return line;
}

// Stores a line as entry j of the token tables.
void storeWordTrainingLine(const WordTrainingLine& line, int j, const std::string& imagePath, ProjectData& p) {
    p.TokenFiles[idx(j)] = line.file;
    for (std::size_t c = 0; c < line.values.size(); ++c) p.TokenCategory[c][idx(j)] = line.values[c];
    if (line.kind == WordTrainingLine::Incomplete) return;
    p.TokenTextsInList = 1;
    const std::size_t base = idx(j) * MaxTokenTexts;
    const std::string& rest = line.rest;
    const std::size_t blank = rest.find(' ');
    if (rest.find(".bmp") != std::string::npos && blank != std::string::npos) {
        p.TokenLabels[base] = rest.substr(0, blank);
        p.TokenLabels[base + 1] = imagePath + rest.substr(blank + 1);
    } else {
        p.TokenLabels[base] = rest;
        p.TokenLabels[base + 1].clear();
    }
}

}  // namespace

// Every line holding the title starts a run of TokenCount lines, so a title
// repeated inside a run reads those lines again. Each line is read once and
// the runs are checked against the lines' kinds; only the last run's values
// stay, so only it is stored. The messages and the result are those of
// reading every run line by line.
bool readWordTrainingTokenList(const Lines& lines, const std::string& section, const std::string& imagePath,
                               ProjectData& p) {
    const std::vector<int> titles = allTitles(lines, section);
    if (titles.empty()) {
        messageBox("The parameter setting is not right\n No enough lists");
        return false;
    }
    const int rows = std::min(p.CategoryCount, MaxCategoryRows);
    const int count = static_cast<int>(lines.size());
    const int first = titles.front() + 1;
    std::vector<WordTrainingLine> read(idx(std::max(count - first, 0)));
    for (int at = first; at < count; ++at) read[idx(at - first)] = readWordTrainingLine(lines[idx(at)], rows);
    // The next line at or after each line that fails the list, or is incomplete.
    std::vector<int> nextFailing(read.size() + 1, count), nextIncomplete(read.size() + 1, count);
    for (int at = count - 1; at >= first; --at) {
        const std::size_t i = idx(at - first);
        const WordTrainingLine::Kind kind = read[i].kind;
        const bool failing = kind == WordTrainingLine::FileNameOnly || kind == WordTrainingLine::OutOfRange;
        nextFailing[i] = failing ? at : nextFailing[i + 1];
        nextIncomplete[i] = kind == WordTrainingLine::Incomplete ? at : nextIncomplete[i + 1];
    }
    bool bad = false;
    for (int title : titles) {
        const int from = title + 1;
        const long long last = static_cast<long long>(title) + p.TokenCount;  // the run's last line
        const std::size_t i = idx(from - first);
        const int failing = i < read.size() ? nextFailing[i] : count;
        if (p.TokenCount > 0 && failing < count && failing <= last) {
            const int j = failing - from;
            const WordTrainingLine& line = read[idx(failing - first)];
            if (line.kind == WordTrainingLine::FileNameOnly) {
                fileNameOnly(j, line.file);
            } else {
                storeWordTrainingLine(line, j, imagePath, p);
                checkTokenValues(p, j, false, true);
            }
            return false;
        }
        if (p.TokenCount > 0 && last >= count) {
            messageBox("The parameter setting is not right\n End of file when reading the Token File");
            return false;
        }
        const int incomplete = i < read.size() ? nextIncomplete[i] : count;
        if (p.TokenCount > 0 && incomplete <= last) bad = true;
    }
    if (bad) {
        messageBox("The parameter setting is not right\n No enough lists");
        return false;
    }
    const int from = titles.back() + 1;
    for (int j = 0; j < p.TokenCount; ++j) storeWordTrainingLine(read[idx(from + j - first)], j, imagePath, p);
    p.CategoryRowsOverThree = p.CategoryCount >= 4 ? 1 : 0;
    return true;
}

// ---- Button layout ----

void readButtonLayout(const Lines& lines, const std::string& section, int choiceCount, PageSettings& pg) {
    const int title = findTitle(lines, section);
    if (title < 0) {
        int rows = 1;
        while ((rows + 1) * (rows + 1) <= choiceCount) ++rows;
        pg.RowGap = 0;
        pg.ColumnGap = 0;
        pg.Rows = rows;
        pg.Columns = (choiceCount + rows - 1) / rows;
        pg.LeftMargin = pg.TopMargin = pg.RightMargin = pg.BottomMargin = 60;
        return;
    }
    std::string v;
    for (int i = title + 1; i < static_cast<int>(lines.size()); ++i) {
        const std::string line = trim(lines[idx(i)]);
        if (line.find('[') != std::string::npos) break;
        if (matchKey(line, "NUMBER_ROW=", &v)) pg.Rows = toInt(v);
        if (matchKey(line, "NUMBER_COLUMN=", &v)) pg.Columns = toInt(v);
        // The x separation is the gap between rows, the y separation the gap between columns.
        if (matchKey(line, "SPACE_XSEP=", &v)) pg.RowGap = toInt(v);
        if (matchKey(line, "SPACE_YSEP=", &v)) pg.ColumnGap = toInt(v);
        if (matchKey(line, "SPACE_LEFT=", &v)) pg.LeftMargin = toInt(v);
        if (matchKey(line, "SPACE_TOP=", &v)) pg.TopMargin = toInt(v);
        if (matchKey(line, "SPACE_RIGHT=", &v)) pg.RightMargin = toInt(v);
        if (matchKey(line, "SPACE_BOTTOM=", &v)) pg.BottomMargin = toInt(v);
    }
}

// ---- Features ----

void readFeatures(const Lines& lines, ProjectData& p) {
    const bool given = p.FeatureOn != 0 && !p.FeatureSection.empty();
    p.FeatureOn = 0;
    if (!given) return;
    const int title = findTitle(lines, p.FeatureSection);
    std::string v;
    const int first = title + 1;
    if (title < 0 || first >= static_cast<int>(lines.size()) ||
        !matchKey(trim(lines[idx(first)]), "NUMBER_FEATURE=", &v))
        return;
    const int count = toInt(v);
    if (count < 1 || count > MaxFeatures) return;
    p.FeatureCount = count;

    const bool counted = p.WordTraining == 0;  // word training does not count the lists
    KeyedBlock block(lines, first + 1);
    int k = 0;
    for (; k < count && !block.ended(); ++k) {
        bool any = false;
        if (block.take("CATEGORY_NAME=", v)) {
            p.FeatureNames[idx(k)] = v;
            any = true;
        }
        if (block.take("CATEGORY_NUMBER=", v)) {
            p.FeatureValueCount[idx(k)] = toInt(v);
            any = true;
        }
        const int n = p.FeatureValueCount[idx(k)];
        if (n < 0 || n > ProjectData::MaxFeatureValues) return;
        if (block.take("CATEGORY_LIST=", v)) {
            any = true;
            const std::vector<std::string> items = splitItems(v);
            if (counted && (items.size() > static_cast<std::size_t>(ProjectData::MaxFeatureValues) ||
                            static_cast<int>(items.size()) != n))
                return;
            for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(ProjectData::MaxFeatureValues);
                 ++i)
                p.FeatureValueNames[idx(k)][i] = items[i];
        }
        if (block.take("CATEGORY_CODE=", v)) {
            any = true;
            const std::vector<std::string> items = splitItems(v);
            if (counted && (items.size() > static_cast<std::size_t>(ProjectData::MaxFeatureValues) ||
                            static_cast<int>(items.size()) != p.ChoiceCount))
                return;
            for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(ProjectData::MaxFeatureValues);
                 ++i) {
                // A code is a class of the feature analysis' 100 x 100 matrices.
                const int code = toInt(items[i]);
                if (code < 0 || code >= ProjectData::MaxFeatureValues) return;
                // A code outside the feature's classes would count answers
                // in no class: the analysis is switched off and said so.
                if (counted && code >= n) {
                    messageBox(format("The feature \"%s\" has %d classes (codes 0 to %d), but choice %d has "
                                      "the code %d.\nThe feature analysis is switched off for this project.",
                                      p.FeatureNames[idx(k)].c_str(), n, n - 1, static_cast<int>(i) + 1, code));
                    return;
                }
                p.FeatureCodes[idx(k)][i] = code;
            }
        }
        // A line that is none of the keys ends the features read.
        if (!any) break;
    }
    // Fewer features than announced would analyse empty rows.
    if (k < count) {
        messageBox(format("The feature list \"%s\" announces %d features but gives %d.\nThe feature analysis is "
                          "switched off for this project.",
                          p.FeatureSection.c_str(), count, k));
        return;
    }
    p.FeatureOn = 1;
}

// ---- Subset lists ----

void readSubsetLists(const Lines& lines, const std::string& section, ProjectData& p) {
    const int title = findTitle(lines, section);
    if (title < 0) {
        p.SubsetListsOn = 0;
        return;
    }
    for (int i = 0; i < p.ChoiceCount; ++i) {
        const int at = title + 1 + i;
        if (at >= static_cast<int>(lines.size())) {
            p.SubsetListsOn = 0;
            return;
        }
        const std::string line = tabsToBlanks(lines[idx(at)]);
        int groups = 0;
        std::size_t open = line.find('[');
        while (open != std::string::npos) {
            const std::size_t close = line.find(']', open + 1);
            const std::size_t next = line.find('[', open + 1);
            const std::size_t end = std::min(close, next);
            const std::string body =
                line.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
            if (groups < ProjectData::MaxSubsets) {
                int members = 0;
                for (const std::string& item : splitItems(trim(body))) {
                    if (item.empty()) continue;
                    if (members >= ProjectData::MaxSubsetMembers) break;
                    const int member = toInt(item);
                    if (member < 0 || member >= p.ChoiceCount) {
                        messageBox(format("The subset list of choice %d holds the choice %d;\nthe choices are "
                                          "numbered from 0 to %d.\nThe subset lists are not used.",
                                          i, member, p.ChoiceCount - 1));
                        p.SubsetListsOn = 0;
                        return;
                    }
                    p.SubsetMembers[idx(i)][idx(groups)][idx(members)] = member;
                    ++members;
                }
                p.SubsetSize[idx(i)][idx(groups)] = members;
            }
            ++groups;
            open = next;
        }
        p.SubsetCount[idx(i)] = std::min(groups, ProjectData::MaxSubsets);
    }
}

// ---- Training levels ----

namespace {

// One training-level table under the title; false after the message when a
// row gives an unknown number of choices (the levels are then not used).
bool readLevelTable(const Lines& lines, int title, ProjectData& p) {
    // A later table replaces an earlier one.
    p.LevelTable = {};
    int rows = 0;
    int longest = 0;
    for (int r = 0; r < ProjectData::MaxLevelRows; ++r) {
        const int at = title + 1 + r;
        if (at >= static_cast<int>(lines.size())) break;
        const std::vector<std::string> items = splitItems(dataLine(lines[idx(at)]));
        if (items.size() < 6) break;
        const int n = std::min(static_cast<int>(items.size()), ProjectData::MaxLevelColumns);
        for (int c = 0; c < n; ++c) p.LevelTable[idx(r)][idx(c)] = toInt(items[idx(c)]);
        // Number 0 chooses the number of choices of the level.
        const int choices = p.LevelTable[idx(r)][0];
        if (choices < 0 || choices >= static_cast<int>(std::size(LevelChoiceCounts))) {
            messageBox(format("The training level %d gives the number of choices %d;\nit must be from 0 "
                              "to %d.\nThe training levels are not used.",
                              r + 1, choices, static_cast<int>(std::size(LevelChoiceCounts)) - 1));
            p.LevelControlOn = 0;
            return false;
        }
        longest = std::max(longest, n);
        ++rows;
    }
    p.LevelTableRows = rows;
    p.LevelTableHasScore = (longest >= 7 && longest <= 9) ? 1 : 0;
    p.LevelTableHasEighth = (longest == 8 || longest == 9) ? 1 : 0;
    return true;
}

}  // namespace

// Every repetition of the title holds a table that replaces the one before,
// so only the last table stays, unless a table before it stops the levels.
// Each line is judged once, so that repeated titles cost no more than their
// lines; the tables that decide the result are then read as they stand.
void readTrainingLevels(const Lines& lines, const std::string& section, ProjectData& p) {
    const std::vector<int> titles = allTitles(lines, section);
    if (titles.empty()) {
        p.LevelControlOn = 0;
        return;
    }
    const int count = static_cast<int>(lines.size());
    const int first = titles.front() + 1;
    // From each line on: the next line that ends a table, and the next row
    // with an unknown number of choices.
    std::vector<int> nextEnd(idx(std::max(count - first, 0)) + 1, count), nextBad(nextEnd.size(), count);
    for (int at = count - 1; at >= first; --at) {
        const std::size_t i = idx(at - first);
        const std::vector<std::string> items = splitItems(dataLine(lines[idx(at)]));
        const bool row = items.size() >= 6;
        const int choices = row ? toInt(items[0]) : 0;
        const bool bad = row && (choices < 0 || choices >= static_cast<int>(std::size(LevelChoiceCounts)));
        nextEnd[i] = row ? nextEnd[i + 1] : at;
        nextBad[i] = bad ? at : nextBad[i + 1];
    }
    for (std::size_t k = 0; k < titles.size(); ++k) {
        const int from = titles[k] + 1;
        const std::size_t i = idx(from - first);
        const int end = std::min({nextEnd[i], from + ProjectData::MaxLevelRows, count});
        if (nextBad[i] < end) {
            // The table before sets the rows; this one stops the levels.
            if (k > 0) readLevelTable(lines, titles[k - 1], p);
            readLevelTable(lines, titles[k], p);
            return;
        }
    }
    readLevelTable(lines, titles.back(), p);
}

// ---- Cue stimuli ----

void readCueStimuli(const Lines& lines, const std::string& section, ProjectData& p) {
    const int title = findTitle(lines, section);
    p.StoryTokenCount = 0;
    if (title < 0) {
        p.StoryListsOn = 0;
        return;
    }
    for (int i = title + 1; i < static_cast<int>(lines.size()) && p.StoryTokenCount < MaxStoryTokens; ++i) {
        if (lines[idx(i)].find('[') != std::string::npos) break;
        const std::string name = trim(lines[idx(i)]);
        p.StoryTokens[idx(p.StoryTokenCount++)] =
            (name.empty() || path::isAbsolute(name)) ? name : path::join(path::programFolder(), name);
    }
}

// ---- Button positions ----

// Every repetition of the title is read; a later one overrides the rows it
// reaches. Each line is judged once: for each title the place where its rows
// stop gives its message, and each rectangle is taken from the last title
// that reached it.
void readButtonPositions(const Lines& lines, const std::string& section, ProjectData& p) {
    const std::vector<int> titles = allTitles(lines, section);
    if (titles.empty()) {
        p.UsePercentRects = 0;
        return;
    }
    const int count = static_cast<int>(lines.size());
    const int first = titles.front() + 1;
    std::vector<int> nextShort(idx(std::max(count - first, 0)) + 1, count);
    for (int at = count - 1; at >= first; --at) {
        const std::size_t i = idx(at - first);
        nextShort[i] = splitItems(dataLine(lines[idx(at)])).size() < 4 ? at : nextShort[i + 1];
    }
    const int choices = std::max(p.ChoiceCount, 0);
    std::vector<int> reached(titles.size(), 0);  // rows each title set
    for (std::size_t k = 0; k < titles.size(); ++k) {
        const int from = titles[k] + 1;
        const int shortLine = nextShort[idx(from - first)];
        const long long last = static_cast<long long>(from) + choices;  // one past the title's rows
        if (shortLine < count && shortLine < last) {
            messageBox("Sorry! Position Parameters Are Not Correctly Specified.");
            p.UsePercentRects = 0;
            reached[k] = shortLine - from;
        } else if (last > count) {
            messageBox("Sorry! No Enough Button Position Parameters when Reaching the End of File.");
            p.UsePercentRects = 0;
            reached[k] = count - from;
        } else {
            reached[k] = choices;
        }
    }
    int done = 0;
    for (std::size_t k = titles.size(); k-- > 0;) {
        for (int i = done; i < reached[k]; ++i) {
            const std::vector<std::string> items = splitItems(dataLine(lines[idx(titles[k] + 1 + i)]));
            for (int c = 0; c < 4; ++c) p.ButtonPercentRects[idx(i)][idx(c)] = toInt(items[idx(c)]);
        }
        done = std::max(done, reached[k]);
    }
}

// ---- Ratings ----

bool readRatings(const Lines& lines, const std::string& section, ProjectData& p) {
    const int title = findTitle(lines, section);
    for (int i = 0; i < p.ChoiceCount; ++i) {
        const int at = title + 1 + i;
        if (title < 0 || at >= static_cast<int>(lines.size())) {
            messageBox("no enough number of rating value when reaching the end of file.");
            p.RatingListOn = 0;
            return false;
        }
        p.RatingValues[idx(i)] = toDouble(trim(lines[idx(at)]));
    }
    return true;
}

}  // namespace pv::config
