#pragma once
// Reading of one project of a configuration file into a staging record.
//
// The reader never touches the document: it fills a ConfigurationRead that
// the document takes as a whole when the read succeeded, so a broken file
// leaves the loaded project as it was and a later project never inherits
// flags or table rows of an earlier one.
#include <optional>
#include <string>
#include <vector>

#include "document/ProjectData.h"
#include "platform/RegularFile.h"

namespace pv::config {

// Lines of a configuration file are read up to this many characters.
inline constexpr std::size_t LineLength = 1023;

// The document's own fields that a project sets.
struct DocumentSettings {
    std::string TokenPath;
    std::string ProjectTitle;
    std::string ImagePath;  // with a trailing "/" when given
    int TestCode = 99;
    std::string TestName = "Undefined! Tasks";
};

// Settings of the option pages and the speech processor that a project's
// keys set. Values left empty keep what the page holds.
struct PageSettings {
    // Speech-stimuli page.
    int SetRepeats = 1;  // every project starts from one repeat
    std::optional<int> AutomaticSubject;
    std::optional<int> RandomOrder;
    // Training page: the four feedback switches of TEST_TRAINING=.
    std::optional<int> TrainingFeedback;
    // Speech processor and background noise.
    std::optional<int> ProcessingEnabled;
    std::optional<int> NoiseEnabled;
    // Layouts page. The shortcut mapping is off unless the project gives one.
    int ShortcutsOn = 0;
    std::optional<std::string> ShortcutMap;
    std::optional<int> Rows, Columns, RowGap, ColumnGap;
    std::optional<int> LeftMargin, TopMargin, RightMargin, BottomMargin;
    // Word-training page: progressive training only with word training and levels.
    bool AdaptiveTrainingOff = false;
};

// Names of the further sections a project gives by its keys.
struct SectionNames {
    std::string Labels;     // TOKEN_LABELS=
    std::string Tokens;     // TOKEN_LISTS=
    std::string Display;    // TOKEN_DISPLAY=
    std::string Subsets;    // SUBSET_LISTS=
    std::string Levels;     // LEVEL_CONTROL=
    std::string Stories;    // STORY_LISTS=
    std::string Positions;  // TOKEN_POSITION=
    std::string Ratings;    // RATING_LIST=
};

struct ConfigurationRead {
    ProjectData project;
    SectionNames sections;
    DocumentSettings doc;
    PageSettings pages;
};

// The lines of a configuration file (cut at LineLength, "\r" dropped); false
// when it cannot be opened or is not a regular file of at most
// MaxConfigurationBytes (`why` tells which).
bool loadLines(const std::string& resolvedPath, std::vector<std::string>& lines,
               FileRefusal* why = nullptr);

// Reads the section of `projectName` and every section it names. `read`
// holds the start values (a fresh project with the previous choice and token
// counts). Every failure is shown with its message; the result is false and
// `read` must then be dropped.
bool readProject(const std::vector<std::string>& lines, const std::string& projectName,
                 ConfigurationRead& read);

// ---- List sections, in the order the project reads them ----
// Each returns false only when the whole configuration fails.
bool readChoiceLabels(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
void readCategories(const std::vector<std::string>& lines, ProjectData& p);
bool readTokenList(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
bool readWordTrainingTokenList(const std::vector<std::string>& lines, const std::string& section,
                               const std::string& imagePath, ProjectData& p);
void readButtonLayout(const std::vector<std::string>& lines, const std::string& section, int choiceCount,
                      PageSettings& pages);
void readFeatures(const std::vector<std::string>& lines, ProjectData& p);
void readSubsetLists(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
void readTrainingLevels(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
void readCueStimuli(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
void readButtonPositions(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);
bool readRatings(const std::vector<std::string>& lines, const std::string& section, ProjectData& p);

// ---- Helpers shared by the readers ----
// Index of the first line at or after `from` holding "[" + name + "]", or -1.
int findTitle(const std::vector<std::string>& lines, const std::string& name, int from = 0);
// Every tab turned into a blank.
std::string tabsToBlanks(std::string s);
// Items separated by single blanks (a run of blanks gives empty items); an
// empty text has no items.
std::vector<std::string> splitItems(const std::string& s);
// The two characters "\n" turned into a line break.
std::string expandLineBreaks(const std::string& s);
// Times `key` occurs in `line`.
int countOccurrences(const std::string& line, const std::string& key);

}  // namespace pv::config
