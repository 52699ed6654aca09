// The project section of a configuration file: its keys, the checks of the
// required ones, and the list sections it names, read into a staging record.
#include <cstddef>

#include "document/ConfigurationReader.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

namespace pv::config {

namespace {

// "YES" / "NO" switches: 1, 0, or nothing for any other value.
std::optional<int> yesNo(const std::string& value) {
    // Case and surrounding blanks do not matter. Callers store nothing for an empty result, so a
    // misspelt value has the same effect as a missing key.
    const std::string v = toUpperAscii(trim(value));
    if (v == "YES") return 1;
    if (v == "NO") return 0;
    return std::nullopt;
}

// A picture name of the project: kept when absolute, else in the program folder.
std::string programFile(const std::string& name) {
    return path::isAbsolute(name) ? name : path::join(path::programFolder(), name);
}

// Splits "a.bmp b.bmp [rest]" (already lower-cased) into the first and the
// second picture name, the second defaulting to the first. `rest` gets the
// text after the second name (empty when there is none).
bool splitPicturePair(const std::string& value, std::string& first, std::string& second, std::string* rest,
                      bool* hasSecond) {
    // Cuts at the extension and not at blanks, so names may contain blanks: "my face.bmp other.bmp
    // yes" gives "my face.bmp", "other.bmp" and "yes". The search is for lower case only, which is
    // why the value must come in lower-cased. Without any ".bmp" the outputs are left untouched.
    const std::size_t a = value.find(".bmp");
    if (a == std::string::npos) return false;
    first = trim(value.substr(0, a + 4));
    const std::string after = value.substr(a + 4);
    const std::size_t b = after.find(".bmp");
    // Text after a single picture is dropped: "a.bmp yes" gives a.bmp twice and an empty rest.
    if (b == std::string::npos) {
        second = first;
        if (rest) rest->clear();
        if (hasSecond) *hasSecond = false;
    } else {
        second = trim(after.substr(0, b + 4));
        if (rest) *rest = trim(after.substr(b + 4));
        if (hasSecond) *hasSecond = true;
    }
    return true;
}

// Up to three whole numbers separated by blanks or tabs; how many were read.
int scanNumbers(const std::string& text, int* out, int max) {
    // Stops at the first thing that is not a number and reports what came before: "1 2 x" gives 2,
    // and "12abc 3" gives 1, since the scan halts at the "a". A sign without digits also ends it.
    // `max` keeps the writes within `out`.
    int n = 0;
    std::size_t i = 0;
    while (n < max) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t j = i;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        const std::size_t digits = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j == digits) break;
        out[n++] = toInt(text.substr(i, j - i));
        i = j;
    }
    return n;
}

}  // namespace

bool loadLines(const std::string& resolvedPath, std::vector<std::string>& lines, FileRefusal* why) {
    LineReader reader;
    const bool opened = reader.open(resolvedPath, LineLength, MaxConfigurationBytes);
    // Set before the check, so the caller learns the reason when opening fails. In that case
    // `lines` keeps its old content.
    if (why) *why = reader.refusal();
    if (!opened) return false;
    lines.clear();
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return true;
}

// Works in three stages: collect the keys of the section, check the counts and required keys, then
// read the list sections the keys named. The stages cannot be swapped, because the lists depend on
// counts, flags and section names that may stand anywhere in the project section. A false result
// can leave `read` half filled, so the caller must discard it, as ReadConfiguration() does.
bool readProject(const std::vector<std::string>& lines, const std::string& projectName,
                 ConfigurationRead& read) {
    ProjectData& p = read.project;
    DocumentSettings& d = read.doc;
    PageSettings& pg = read.pages;
    SectionNames& sec = read.sections;

    // The project's section.
    const std::string name = trim(projectName);
    int start = -1;
    // An empty name is left as not found; otherwise the search would be for "[]".
    if (!name.empty()) {
        const std::string title = "[" + name + "]";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The first line that contains the bracketed name wins, whatever else is on that line.
            // The brackets keep the project "Test" from matching "[Test 2]".
            if (trim(lines[i]).find(title) != std::string::npos) {
                start = static_cast<int>(i);
                break;
            }
        }
    }
    if (start < 0) {
        messageBox("I can not find the title of the current project ");
        return false;
    }

    // The project's keys: every line up to the next section title.
    int requiredFound = 0;
    for (std::size_t i = static_cast<std::size_t>(start) + 1; i < lines.size(); ++i) {
        const std::string line = trim(lines[i]);
        // A '[' at any place in the line ends the section, even inside a value, so no project key
        // may have one in its value.
        if (line.find('[') != std::string::npos) break;
        std::string v;
        // Adds up occurrences over the six required keys. If each is given once and TOKEN_PATH= a
        // second time, the sum is 7 and the check after the loop refuses the project.
        for (const char* key :
             {"CHOICE_NUMBER=", "TOKEN_NUMBER=", "TOKEN_LABELS=", "TOKEN_LISTS=", "TOKEN_PATH=", "PROJECT_TITLE="})
            requiredFound += countOccurrences(line, key);

        // The tests are independent and not an else chain, and they run for every line, so when an
        // optional key is repeated the later line replaces the earlier value.
        if (matchKey(line, "CHOICE_NUMBER=", &v)) p.ChoiceCount = toInt(v);
        if (matchKey(line, "TOKEN_NUMBER=", &v)) p.TokenCount = toInt(v);
        if (matchKey(line, "TOKEN_LABELS=", &v)) {
            v = trim(v);
            // NONE means there is no label section: the flag set here makes the call of
            // readChoiceLabels() below be skipped. Unlike the YES and NO switches, the word counts
            // only in capitals.
            if (v == "NONE")
                p.TokenTextsInList = 1;
            else
                sec.Labels = v;
        }
        if (matchKey(line, "TOKEN_LISTS=", &v)) sec.Tokens = v;
        if (matchKey(line, "TOKEN_PATH=", &v)) d.TokenPath = v;
        if (matchKey(line, "PROJECT_TITLE=", &v)) d.ProjectTitle = v;
        if (matchKey(line, "TOKEN_DISPLAY=", &v)) sec.Display = trim(v);
        if (matchKey(line, "TOKEN_FEATURE=", &v)) {
            p.FeatureSection = trim(v);
            p.FeatureOn = 1;
        }
        if (matchKey(line, "TOKEN_REPEATS=", &v)) {
            const int repeats = toInt(trim(v));
            // Zero, negative numbers and the like are raised to 1, so a set is presented at least
            // once.
            pg.SetRepeats = repeats < 1 ? 1 : repeats;
        }
        if (matchKey(line, "TOKEN_CATEGORY=", &v)) {
            p.CategorySection = toUpperAscii(trim(v));
            p.CategoryOn = 1;
        }
        if (matchKey(line, "TOKEN_MAPPING=", &v)) {
            v = toUpperAscii(trim(v));
            // Character i is the key of choice i. The length is compared with the
            // choice count read so far: a mapping given before CHOICE_NUMBER= is
            // measured against the count of the project read before. The keyboard
            // handler only uses as many characters as there are buttons.
            if (static_cast<long long>(v.size()) == p.ChoiceCount) {
                // A mapping of another length is passed over without a message. With a count of 4,
                // "asdf" is stored as ASDF, while "asd" leaves both the map and the switch as they
                // were.
                pg.ShortcutMap = v;
                pg.ShortcutsOn = 1;
            }
        }
        if (matchKey(line, "TEST_TRAINING=", &v)) {
            if (auto on = yesNo(v)) pg.TrainingFeedback = *on;
        }
        if (matchKey(line, "TEST_VOCODER=", &v)) {
            if (auto on = yesNo(v)) pg.ProcessingEnabled = *on;
        }
        if (matchKey(line, "TEST_NOISE=", &v)) {
            if (auto on = yesNo(v)) pg.NoiseEnabled = *on;
        }
        if (matchKey(line, "TEST_PREVIEW=", &v)) {
            // One key sets three things, with the order opposite to the other two: YES gives
            // preview 1, automatic subject 1 and random order 0; NO gives 0, 0 and 1. Any other
            // value leaves the preview state that the caller put in.
            if (auto on = yesNo(v)) {
                p.PreviewRunning = *on;
                pg.AutomaticSubject = *on;
                pg.RandomOrder = *on ? 0 : 1;
            }
        }
        if (matchKey(line, "SUBSET_LISTS=", &v)) {
            sec.Subsets = toUpperAscii(trim(v));
            p.SubsetListsOn = 1;
        }
        if (matchKey(line, "TEST_CODE=", &v)) {
            v = trim(v);
            const std::size_t blank = v.find(' ');
            // Needs both a code and a name, parted by the first blank: "12 Vowel test" gives code
            // 12 and name "Vowel test". A code alone is ignored and does not switch TestCodeOn on.
            if (blank != std::string::npos) {
                d.TestCode = toInt(v.substr(0, blank));
                d.TestName = trim(v.substr(blank + 1));
                p.TestCodeOn = 1;
            }
        }
        if (matchKey(line, "WORD_TRAINING=ENABLED")) p.WordTraining = 1;
        if (matchKey(line, "LEVEL_CONTROL=", &v)) {
            sec.Levels = trim(v);
            p.LevelControlOn = 1;
        }
        if (matchKey(line, "IMAGE_PATH=", &v)) {
            v = trim(v);
            // The closing slash lets a file name be appended directly. The path is complete before
            // any list section is read, so IMAGE_PATH= may come after TOKEN_LISTS=.
            d.ImagePath = (path::isAbsolute(v) ? v : path::join(path::programFolder(), v)) + "/";
        }
        if (matchKey(line, "MATRIX_CODE=", &v)) {
            int codes[3] = {0, 0, 0};
            // All three numbers are required: "2 3" switches the matrix code off, even if an
            // earlier line had switched it on. Anything after the third number is ignored.
            if (scanNumbers(trim(v), codes, 3) == 3) {
                p.MatrixCode = {codes[0], codes[1], codes[2]};
                p.MatrixCodeOn = 1;
            } else {
                p.MatrixCodeOn = 0;
            }
        }
        if (matchKey(line, "BUTTON_LOAD=", &v)) {
            std::string first, second, rest;
            bool hasSecond = false;
            if (splitPicturePair(toLowerAscii(trim(v)), first, second, &rest, &hasSecond)) {
                p.ButtonPictureHot = programFile(first);
                p.ButtonPictureNormal = programFile(second);
                p.ButtonLoadOn = 1;
                // Stretching needs two pictures followed by YES: "up.bmp down.bmp yes" makes
                // up.bmp the hot picture, down.bmp the normal one and sets ButtonStretch. The
                // comparison ignores case because the whole value was lower-cased before the
                // split.
                if (hasSecond && equalsNoCase(rest, "YES")) p.ButtonStretch = 1;
            }
        }
        if (matchKey(line, "TEST_FEEDBACK=", &v)) {
            std::string first, second;
            // The first picture stands for a right answer, the second for a wrong one; a single
            // name serves both. A value without a picture leaves both names as they were.
            if (splitPicturePair(toLowerAscii(trim(v)), first, second, nullptr, nullptr)) {
                p.FeedbackBitmapRight = programFile(first);
                p.FeedbackBitmapWrong = programFile(second);
            }
        }
        if (matchKey(line, "PSYCHOPHYSICS=YES")) p.Psychophysics = 1;
        // Replaces the text "Is Different" that ReadConfiguration() puts in beforehand; without
        // this key that text stays.
        if (matchKey(line, "TEST_3AFC=", &v)) p.ThreeIntervalText = expandLineBreaks(trim(v));
        if (matchKey(line, "PREVIEW_MODE=YES")) p.PreviewMode = 1;
        if (matchKey(line, "PREVIEW_METHOD=CATEGORY")) p.PreviewByCategory = 1;
        if (matchKey(line, "STORY_LISTS=", &v)) {
            sec.Stories = trim(v);
            p.StoryListsOn = 1;
        }
        if (matchKey(line, "TOKEN_POSITION=", &v)) {
            sec.Positions = toUpperAscii(trim(v));
            p.UsePercentRects = 1;
        }
        if (matchKey(line, "SPECIAL_TEST=MSI")) p.MsiTest = 1;
        if (matchKey(line, "SPECIAL_TEST=LOCALIZATION")) p.LocalizationTest = 1;
        if (matchKey(line, "SPEAKER_LOCATION=FRONT")) p.SpeakerLocation = 1;
        if (matchKey(line, "SPEAKER_LOCATION=LEFTRIGHT")) p.SpeakerLocation = 2;
        if (matchKey(line, "SPECIAL_TEST=FUSION")) p.FusionTest = 1;
        if (matchKey(line, "RATING_LIST=", &v)) {
            sec.Ratings = v;
            p.RatingListOn = 1;
        }
        if (matchKey(line, "FULL_SCREEN=YES")) p.FullScreenRequested = 1;
    }

    // Both counts are checked once all keys are in and before any list is read, because they bound
    // later loops over fixed-size tables, such as the one over TokenCue below. A count of 0 is
    // refused as well as one above the limit.
    if (p.TokenCount < 1 || p.TokenCount > MaxTokens) {
        messageBox(format("The specified token number is %d\nThe maximimal trial number is %d\nPlease check "
                          "your configutation file.",
                          p.TokenCount, MaxTokens));
        return false;
    }
    if (p.ChoiceCount < 1 || p.ChoiceCount > MaxChoices) {
        messageBox(format("The specified choice number is %d\nThe maximimal choice number is %d\nPlease "
                          "check your configutation file.",
                          p.ChoiceCount, MaxChoices));
        return false;
    }
    // The counts start with the values of the previous project, so a missing CHOICE_NUMBER= or
    // TOKEN_NUMBER= could pass the range checks above on an old number.
    if (requiredFound != 6) {
        messageBox("The number of parameters is not equal to 6!");
        return false;
    }
    // The list sections, in this order.
    if (!p.TokenTextsInList && !readChoiceLabels(lines, sec.Labels, p)) return false;
    // Of the list readers, only those for labels, tokens and ratings can stop the project here;
    // the others are called without looking at a result.
    if (p.CategoryOn) readCategories(lines, p);
    if (p.WordTraining) {
        // This variant also needs the image folder, which is why it takes d.ImagePath from the key
        // stage.
        if (!readWordTrainingTokenList(lines, sec.Tokens, d.ImagePath, p)) return false;
    } else {
        if (!readTokenList(lines, sec.Tokens, p)) return false;
    }
    // Called whether or not TOKEN_DISPLAY= was given, and so is readFeatures() for TOKEN_FEATURE=;
    // the optional lists after them run only when their flag is set.
    readButtonLayout(lines, sec.Display, p.ChoiceCount, pg);
    readFeatures(lines, p);
    if (p.SubsetListsOn) readSubsetLists(lines, sec.Subsets, p);
    if (p.LevelControlOn) readTrainingLevels(lines, sec.Levels, p);
    if (p.StoryListsOn) readCueStimuli(lines, sec.Stories, p);
    if (p.UsePercentRects) readButtonPositions(lines, sec.Positions, p);
    if (p.RatingListOn && !readRatings(lines, sec.Ratings, p)) return false;

    // A token's cue names one of the cue stimuli (or -1: none).
    if (p.StoryListsOn) {
        // Runs after the token list and the cue stimuli are read. The upper limit is the capacity
        // MaxStoryTokens, not the number of stimuli the file defines. The message counts tokens
        // from 1, hence j + 1, but cues from 0.
        for (int j = 0; j < p.TokenCount; ++j) {
            const int cue = p.TokenCue[static_cast<std::size_t>(j)];
            if (cue < -1 || cue >= MaxStoryTokens) {
                messageBox(format("The token %d of the token list names the cue stimulus %d;\nthe cue "
                                  "stimuli are numbered from 0 to %d.\nPlease check your configutation file.",
                                  j + 1, cue, MaxStoryTokens - 1));
                return false;
            }
        }
    }

    // Adaptive training needs word training and level control together. When one is missing,
    // applyConfiguration() sets AdaptiveTraining to 0; when both are there, the page keeps its
    // present setting, as nothing here switches it on.
    if (!(p.WordTraining && p.LevelControlOn)) pg.AdaptiveTrainingOff = true;
    return true;
}

}  // namespace pv::config
