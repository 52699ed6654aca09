// Reading projects of a configuration file into the document: every key and
// list section, the project list, and broken files that must be refused with
// their message while the loaded project stays whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"
#include "support/TestFolder.h"

namespace {

// Expected values below are indexed with int loop counters; the cast keeps the sign conversion
// explicit in this one place.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// GoogleTest builds a new fixture object for each test, so the document, the folder and the
// recorded messages start fresh per test. Inside one test they are shared by successive reads,
// which the tests use to see what a second read clears or keeps.
class ConfigRead : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    // Collects the messages that would otherwise be shown to the user. They accumulate across
    // reads, so a loop that compares them per case has to call sink->clear() first.
    pv::ScopedRecordingSink sink;

    // Reads the project list of `file` and then the named project.
    bool load(const std::string& file, const std::string& project) {
        // ReadConfiguration() takes no arguments: the file and the chosen project travel through
        // this dialog object, so both must be set before the call.
        CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
        dlg.ConfigFile = file;
        // A false result can thus come from the project list as well as from the project itself;
        // in the first case ReadConfiguration() is not reached.
        if (!dlg.ReadProjectList()) return false;
        const std::vector<std::string> names = dlg.ProjectNameList();
        // The dialog stores an index into the list, not a name. If no name matches, ChosenProject
        // keeps its earlier value and that project is read instead, so callers must pass a name
        // the file lists.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == project) dlg.ChosenProject = static_cast<int>(i);
        return doc->ReadConfiguration();
    }
    bool loadFull(const std::string& project) { return load(pvtest::fixturePath("config/full.PV"), project); }

    // Names a project directly, without reading the file's project list.
    bool readProject(const std::string& file, const std::string& project) {
        // Fakes a list with a single entry. This lets a test use a file that has no
        // [PROJECT_LISTS] section, or one whose list is damaged, and still reach the checks of the
        // project section.
        CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
        dlg.ConfigFile = file;
        dlg.ProjectCount = 1;
        dlg.ProjectNames[0] = project;
        dlg.ChosenProject = 0;
        return doc->ReadConfiguration();
    }
};

// A project of two choices and tokens; `keys` and `sections` are added.
std::string smallProject(const std::string& keys, const std::string& sections) {
    // `keys` lands inside the [P] section, before [L], and `sections` goes after the token list.
    // Each part that is not empty must end in a newline, or the next title would be glued to its
    // last line. The two answers, 0 and 1, fit the two choices.
    return "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=P\n[P]\nCHOICE_NUMBER=2\nTOKEN_NUMBER=2\n"
           "TOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=tokens\nPROJECT_TITLE=Small\n" +
           keys + "[L]\nyes\nno\n[T]\na.wav 0\nb.wav 1\n" + sections;
}

TEST_F(ConfigRead, ProjectWithEverySectionFillsTheDocument) {
    ASSERT_TRUE(loadFull("Vowels"));
    // The streamed front() is evaluated only when the expectation fails, and then the list has at
    // least one message, so it is not called on an empty vector.
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
    CPravolinDoc& d = *doc;
    const std::string pf = pv::path::programFolder();

    EXPECT_EQ(d.ProjectLoaded, 1);
    EXPECT_EQ(d.ChoiceCount, 4);
    EXPECT_EQ(d.TokenCount, 6);
    EXPECT_EQ(d.TokenPath, "tokens/vowels");
    EXPECT_EQ(d.ProjectTitle, "Vowel Test");
    EXPECT_EQ(d.TestCode, 4711);
    EXPECT_EQ(d.TestName, "Vowel Identification");
    EXPECT_EQ(d.TestCodeOn, 1);
    EXPECT_EQ(d.MatrixCodeOn, 1);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro arguments.
    EXPECT_EQ(d.MatrixCode, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(d.ImagePath, pf + "/pictures/");
    EXPECT_EQ(d.ButtonLoadOn, 1);
    EXPECT_EQ(d.ButtonPictureHot, pf + "/hot.bmp");
    EXPECT_EQ(d.ButtonPictureNormal, pf + "/normal.bmp");
    EXPECT_EQ(d.ButtonStretch, 1);
    EXPECT_EQ(d.FeedbackBitmapRight, pf + "/right.bmp");
    EXPECT_EQ(d.FeedbackBitmapWrong, pf + "/right.bmp");
    EXPECT_EQ(d.ThreeIntervalText, "Odd\nOne");
    EXPECT_EQ(d.Psychophysics, 1);
    EXPECT_EQ(d.FullScreenRequested, 1);
    EXPECT_EQ(d.FusionTest, 1);
    EXPECT_EQ(d.SpeakerLocation, 2);
    EXPECT_EQ(d.MsiTest, 0);
    EXPECT_EQ(d.WordTraining, 0);
    EXPECT_EQ(d.PreviewRunning, 0);

    // Pages set by keys.
    EXPECT_EQ(d.PageShow.SetRepeats, 2);
    EXPECT_EQ(d.PageShow.AutomaticSubject, 0);
    EXPECT_EQ(d.PageShow.RandomOrder, 1);
    EXPECT_EQ(d.PageLayout.ShortcutsOn, 1);
    EXPECT_EQ(d.PageLayout.ShortcutMap, "ASDF");
    EXPECT_EQ(d.PageTrain.ShowMessageWindow, 1);
    EXPECT_EQ(d.PageTrain.ShowRightWrong, 1);
    EXPECT_EQ(d.PageTrain.ShowCorrectAnswer, 1);
    EXPECT_EQ(d.PageTrain.ShowPercentCorrect, 1);
    EXPECT_EQ(d.SpeechProcessor.ProcessingEnabled, 1);
    EXPECT_EQ(d.PageNoise.NoiseEnabled, 0);
    EXPECT_EQ(d.PageTetris.AdaptiveTraining, 0);
    // Button layout: the x separation is the gap between rows.
    EXPECT_EQ(d.PageLayout.Rows, 2);
    EXPECT_EQ(d.PageLayout.Columns, 2);
    EXPECT_EQ(d.PageLayout.RowGap, 5);
    EXPECT_EQ(d.PageLayout.ColumnGap, 7);
    EXPECT_EQ(d.PageLayout.LeftMargin, 11);
    EXPECT_EQ(d.PageLayout.TopMargin, 12);
    EXPECT_EQ(d.PageLayout.RightMargin, 13);
    EXPECT_EQ(d.PageLayout.BottomMargin, 14);

    // Choice labels and pictures.
    EXPECT_EQ(d.ChoiceLabels[0], "had");
    EXPECT_EQ(d.ChoicePictures[0], "had.bmp");
    EXPECT_EQ(d.ChoiceSecondPictures[0], "had2.bmp");
    EXPECT_EQ(d.ChoiceHasPicture[0], 1);
    EXPECT_EQ(d.ChoicePictures[1], "HEED.BMP");
    EXPECT_EQ(d.ChoiceSecondPictures[1], "HEED.BMP");
    EXPECT_EQ(d.ChoiceHasPicture[1], 0);  // capitals are not a ".bmp" name
    EXPECT_EQ(d.ChoiceLabels[2], "who d");
    EXPECT_EQ(d.ChoicePictures[2], "");
    EXPECT_EQ(d.ChoiceLabels[3], "hud\nshort");

    // Categories.
    EXPECT_EQ(d.CategoryOn, 1);
    EXPECT_EQ(d.CategoryCount, 2);
    EXPECT_EQ(d.CategorySection, "VOWEL_CATEGORY");
    EXPECT_EQ(d.CategoryNames[0], "Talker");
    EXPECT_EQ(d.CategoryNames[1], "Rate");
    EXPECT_EQ(d.CategoryValueCount[1], 3);
    EXPECT_EQ(d.CategoryValueNames[1][2], "fast");
    EXPECT_EQ(d.CategoryValuePictures[0][1], "f.bmp");
    EXPECT_EQ(d.CategoryBitmapOn, 1);

    // Tokens: file, answer, cue, then one value per category row.
    EXPECT_EQ(d.TokenFiles[0], "m_had.wav");
    // The last "hud" token read from the "f" files; index 3 also has the talker value 1 in the
    // table below, so file name and category row can be checked against each other.
    EXPECT_EQ(d.TokenFiles[3], "f_hud.wav");
    // Expected columns of the six token lines, one array per field. Token 3, for example, has
    // answer 3, cue 0, talker 1 and rate 1. A cue of -1, as in token 2, is stored as it stands.
    const int answers[6] = {0, 1, 2, 3, 2, 3};
    const int cues[6] = {0, 1, -1, 0, 1, 1};
    const int talker[6] = {0, 0, 1, 1, 0, 0};
    const int rate[6] = {1, 0, 2, 1, 2, 2};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(d.TokenAnswer[at(t)], answers[t]) << t;
        EXPECT_EQ(d.TokenCue[at(t)], cues[t]) << t;
        // TokenCategory is indexed by category row first and token second, the reverse of the
        // order in which a token line gives them.
        EXPECT_EQ(d.TokenCategory[0][at(t)], talker[t]) << t;
        EXPECT_EQ(d.TokenCategory[1][at(t)], rate[t]) << t;
    }

    // Features.
    EXPECT_EQ(d.FeatureOn, 1);
    EXPECT_EQ(d.FeatureCount, 2);
    EXPECT_EQ(d.FeatureNames[1], "Length");
    EXPECT_EQ(d.FeatureValueNames[0][1], "high");
    // The initializer names four codes and the language fills the other 96 with 0, so this
    // comparison also proves that nothing was written past the four choices.
    EXPECT_EQ(d.FeatureCodes[0], (std::array<int, 100>{0, 1, 1, 0}));
    EXPECT_EQ(d.FeatureCodes[1][1], 1);

    // Subsets: one count per "[" and the members of each group.
    EXPECT_EQ(d.SubsetListsOn, 1);
    // Choice 0 has three groups, and its group 1 holds the choices 1 and 2. The indexes of
    // SubsetMembers are therefore choice, group, position in the group.
    EXPECT_EQ(d.SubsetCount[0], 3);
    EXPECT_EQ(d.SubsetSize[0][1], 2);
    EXPECT_EQ(d.SubsetMembers[0][1][0], 1);
    EXPECT_EQ(d.SubsetMembers[0][1][1], 2);
    EXPECT_EQ(d.SubsetCount[1], 2);
    EXPECT_EQ(d.SubsetSize[1][1], 3);
    EXPECT_EQ(d.SubsetMembers[1][1][2], 3);

    // Cue stimuli, button positions, ratings.
    EXPECT_EQ(d.StoryListsOn, 1);
    EXPECT_EQ(d.StoryTokenCount, 3);  // the blank line before the next title is a line too
    // Two forms of path are expected: one under the program folder, and one beginning with "/"
    // that has no folder put in front.
    EXPECT_EQ(d.StoryTokens[0], pf + "/story1.wav");
    EXPECT_EQ(d.StoryTokens[1], "/cues/story2.wav");
    EXPECT_EQ(d.StoryTokens[2], "");
    EXPECT_EQ(d.UsePercentRects, 1);
    EXPECT_EQ(d.ButtonPercentRects[3], (std::array<int, 4>{50, 50, 100, 100}));
    EXPECT_EQ(d.RatingListOn, 1);
    EXPECT_DOUBLE_EQ(d.RatingValues[1], 2.5);
    EXPECT_DOUBLE_EQ(d.RatingValues[3], 4.75);

    // Select Sounds starts with everything selected; the sequence is built.
    EXPECT_EQ(d.SelectSoundsDlg.SelectChoiceCount, 4);
    EXPECT_EQ(d.SelectSoundsDlg.SelectChoiceNames[2], "who d");
    // Index 3 is the last of the four choices and index 4 the first one past them, so the pair
    // checks both sides of the boundary.
    EXPECT_EQ(d.ChoiceOffered[3], 1);
    EXPECT_EQ(d.ChoiceOffered[4], 0);
    EXPECT_EQ(d.SelectSoundsDlg.SelectCategoryCount, 2);
    EXPECT_EQ(d.SelectSoundsDlg.SelectValueNames[0][1], "female");
    EXPECT_EQ(d.SelectSoundsDlg.CategorySelected[1][2], 1);
    EXPECT_EQ(d.TrialCount, 12);  // 6 tokens, 2 repeats
}

TEST_F(ConfigRead, WordTrainingProjectReadsItsTokenFormAndLevels) {
    ASSERT_TRUE(loadFull("Words"));
    EXPECT_TRUE(sink->texts().empty());
    CPravolinDoc& d = *doc;
    EXPECT_EQ(d.WordTraining, 1);
    EXPECT_EQ(d.TokenTextsInList, 1);
    EXPECT_EQ(d.CategoryCount, 4);
    EXPECT_EQ(d.CategoryRowsOverThree, 1);
    EXPECT_EQ(d.ImagePath, "/pics/");
    EXPECT_EQ(d.TokenFiles[3], "pad.wav");
    EXPECT_EQ(d.TokenCategory[0][1], 1);
    EXPECT_EQ(d.TokenCategory[2][3], 1);
    // TokenLabels is one flat array with ten slots per token: text k of token t is at t * 10 + k.
    // In this project slot 0 holds the word and slot 1 its picture.
    EXPECT_EQ(d.TokenLabels[0 * 10 + 0], "bat");
    // The picture is expected with the image path in front. A token without a picture keeps an
    // empty slot, as token 1 shows, and does not get the bare folder.
    EXPECT_EQ(d.TokenLabels[0 * 10 + 1], "/pics/bat.bmp");
    EXPECT_EQ(d.TokenLabels[1 * 10 + 0], "pit");
    EXPECT_EQ(d.TokenLabels[1 * 10 + 1], "");
    EXPECT_EQ(d.TokenLabels[2 * 10 + 0], "");
    // The table ends at the row with five numbers; the longest row has eight.
    EXPECT_EQ(d.LevelControlOn, 1);
    EXPECT_EQ(d.LevelTableRows, 2);
    EXPECT_EQ(d.LevelTable[1][6], 60);
    EXPECT_EQ(d.LevelTable[1][7], 5);
    EXPECT_EQ(d.LevelTableHasScore, 1);
    EXPECT_EQ(d.LevelTableHasEighth, 1);
    // Preview keys, and no choice list in Select Sounds.
    EXPECT_EQ(d.PreviewRunning, 1);
    EXPECT_EQ(d.PreviewMode, 1);
    EXPECT_EQ(d.PreviewByCategory, 1);
    EXPECT_EQ(d.PageShow.AutomaticSubject, 1);
    EXPECT_EQ(d.PageShow.RandomOrder, 0);
    EXPECT_EQ(d.MsiTest, 1);
    EXPECT_EQ(d.SpeakerLocation, 1);
    EXPECT_EQ(d.SelectSoundsDlg.SelectChoiceCount, 0);
    // No display section: a near-square grid for 6 choices.
    EXPECT_EQ(d.PageLayout.Rows, 2);
    EXPECT_EQ(d.PageLayout.Columns, 3);
    EXPECT_EQ(d.PageLayout.LeftMargin, 60);
    EXPECT_EQ(d.PageLayout.RowGap, 0);
    EXPECT_EQ(d.TrialCount, 4);
    // RandomOrder is 0 here, so the four trials must run in the order of the token list.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.TrialOrder[at(i)], i);
}

TEST_F(ConfigRead, DisplayTextsStopAfterTheChoiceCountAndKeepTheRest) {
    ASSERT_TRUE(loadFull("Texts"));
    CPravolinDoc& d = *doc;
    EXPECT_EQ(d.TokenTextsInList, 1);
    EXPECT_EQ(d.TokenAnswer[0], 2);
    const char* texts[] = {"a", "b", "c", "d", "e;f"};
    // Four texts are cut off at ";" and the fifth takes the whole rest, so its own ";" survives.
    // Slot 5 must stay empty, and the next token starts at slot 10 however many texts this one
    // used.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(d.TokenLabels[at(k)], texts[k]) << k;
    EXPECT_EQ(d.TokenLabels[5], "");
    EXPECT_EQ(d.TokenLabels[10], "one");
    EXPECT_EQ(d.TokenLabels[11], "two");
}

TEST_F(ConfigRead, LaterProjectInheritsNoFlagsOrRows) {
    // Vowels is the project that sets nearly all of the flags checked below; reading Plain into
    // the same document then shows which of them are reset.
    ASSERT_TRUE(loadFull("Vowels"));
    ASSERT_TRUE(loadFull("Plain"));
    CPravolinDoc& d = *doc;
    EXPECT_EQ(d.ChoiceCount, 3);
    EXPECT_EQ(d.TokenCount, 3);
    EXPECT_EQ(d.ProjectTitle, "Plain Test");
    // The values are copied into a list of int, so a failure reports `flag` without saying which
    // member it was; look the members up one by one when this breaks.
    for (int flag : {d.CategoryOn, d.FeatureOn, d.StoryListsOn, d.StoryTokenCount, d.RatingListOn,
                     d.SubsetListsOn, d.UsePercentRects, d.TestCodeOn, d.MatrixCodeOn, d.ButtonLoadOn,
                     d.ButtonStretch, d.Psychophysics, d.FusionTest, d.SpeakerLocation, d.FullScreenRequested,
                     d.CategoryBitmapOn, d.TokenTextsInList, d.PageLayout.ShortcutsOn})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(d.CategoryCount, 0);
    // Defaults for a project without a test code of its own. Vowels left 4711 and "Vowel
    // Identification" here, so they must be written back and not just skipped.
    EXPECT_EQ(d.TestCode, 99);
    EXPECT_EQ(d.TestName, "Undefined! Tasks");
    EXPECT_EQ(d.ImagePath, "");
    EXPECT_EQ(d.ThreeIntervalText, "Is Different");
    EXPECT_EQ(d.PageShow.SetRepeats, 1);
    EXPECT_EQ(d.ButtonPictureHot, "");
    EXPECT_EQ(d.FeedbackBitmapRight, "");
    // Rows past the new project's counts are empty again.
    EXPECT_EQ(d.TokenFiles[3], "");
    EXPECT_EQ(d.TokenFiles[5], "");
    // From here on the checked cells are mostly ones that Vowels filled: this one held 1, the cue
    // of token 1 held 1, SubsetCount[0] held 3 and the rating 2.5. A zero therefore proves
    // clearing, which a cell that was empty before could not.
    EXPECT_EQ(d.TokenCategory[1][0], 0);
    EXPECT_EQ(d.TokenCue[1], 0);
    EXPECT_EQ(d.ChoiceLabels[3], "");
    EXPECT_EQ(d.ChoicePictures[0], "");
    EXPECT_EQ(d.ChoiceHasPicture[0], 0);
    EXPECT_EQ(d.CategoryNames[0], "");
    EXPECT_EQ(d.FeatureCodes[0][1], 0);
    EXPECT_EQ(d.SubsetCount[0], 0);
    EXPECT_EQ(d.ButtonPercentRects[3][2], 0);
    EXPECT_DOUBLE_EQ(d.RatingValues[1], 0.0);
    EXPECT_EQ(d.StoryTokens[0], "");
    EXPECT_EQ(d.SelectSoundsDlg.SelectCategoryCount, 0);
    EXPECT_EQ(d.SelectSoundsDlg.SelectChoiceNames[3], "");
    // Three tokens with one repeat; the 12 trials of the project before must not remain.
    EXPECT_EQ(d.TrialCount, 3);
}

// What a failed read must leave alone.
struct Snapshot {
    // A sample across the pages and tables, not the whole document. A member that is not copied
    // here can change in a failed read without the comparison noticing.
    int choiceCount, tokenCount, trialCount, setRepeats, shortcutsOn, rows, categoryOn, featureOn, testCode;
    std::string title, tokenPath, thirdToken, firstLabel, map;
    // Copies by value, so the snapshot stays as it was while later reads work on the same
    // document.
    explicit Snapshot(const CPravolinDoc& d)
        : choiceCount(d.ChoiceCount), tokenCount(d.TokenCount), trialCount(d.TrialCount),
          setRepeats(d.PageShow.SetRepeats), shortcutsOn(d.PageLayout.ShortcutsOn), rows(d.PageLayout.Rows),
          categoryOn(d.CategoryOn), featureOn(d.FeatureOn), testCode(d.TestCode), title(d.ProjectTitle),
          tokenPath(d.TokenPath), thirdToken(d.TokenFiles[2]), firstLabel(d.ChoiceLabels[0]),
          map(d.PageLayout.ShortcutMap) {}
    // The defaulted operator compares all members. A new member takes part as soon as it is
    // declared, but it must also be set in the constructor, since an uninitialized int would make
    // the result meaningless.
    bool operator==(const Snapshot&) const = default;
};

struct BrokenCase {
    const char* file;
    const char* project;
    // The full text, compared letter for letter: unusual spellings, line breaks and leading or
    // trailing blanks belong to it. Tokens and category rows are counted from 1 in these messages,
    // while answers and category values are counted from 0.
    const char* message;
};

TEST_F(ConfigRead, BrokenFilesAreRefusedWithTheirMessageAndChangeNothing) {
    // The cases sit on both sides of the limits: 10001 and 0 tokens are refused, and so are 101
    // choices. With two choices the answers are 0 and 1, so an answer of 2 in the second token
    // line is refused.
    const BrokenCase cases[] = {
        {"missing.PV", "P", "Can not open the file"},
        {"no_project_section.PV", "Ghost", "I can not find the title of the current project "},
        {"too_many_tokens.PV", "P",
         "The specified token number is 10001\nThe maximimal trial number is 10000\nPlease check your "
         "configutation file."},
        {"no_tokens.PV", "P",
         "The specified token number is 0\nThe maximimal trial number is 10000\nPlease check your "
         "configutation file."},
        {"too_many_choices.PV", "P",
         "The specified choice number is 101\nThe maximimal choice number is 100\nPlease check your "
         "configutation file."},
        {"token_number_twice.PV", "P", "The number of parameters is not equal to 6!"},
        {"required_key_missing.PV", "P", "The number of parameters is not equal to 6!"},
        {"labels_missing.PV", "P", "The parameter setting is not right\n No enough labels"},
        {"labels_short.PV", "P", "no enough number of choice when reaching the end of file."},
        {"token_list_missing.PV", "P", "The parameter setting is not right\n No enough lists"},
        {"token_list_short.PV", "P", "The parameter setting is not right\n End of file"},
        {"token_without_answer.PV", "P",
         "The line of token 2 in the token list holds only a file name:\nb.wav\nPlease check your "
         "configutation file."},
        {"answer_out_of_range.PV", "P",
         "The token 2 of the token list has the answer 2;\nthe choices are numbered from 0 to 1.\nPlease "
         "check your configutation file."},
        {"category_value_out_of_range.PV", "P",
         "The token 2 of the token list has the value 250 in category row 1;\nthe values are numbered from 0 "
         "to 249.\nPlease check your configutation file."},
        {"ratings_short.PV", "P", "no enough number of rating value when reaching the end of file."},
        {"word_list_short.PV", "P",
         "The parameter setting is not right\n End of file when reading the Token File"},
        {"word_list_few_numbers.PV", "P", "The parameter setting is not right\n No enough lists"},
    };
    // A complete project must be in place first; on an empty document a failed read that wiped
    // everything would look the same as one that changed nothing.
    ASSERT_TRUE(loadFull("Vowels"));
    // Taken once, before the loop, so damage done by one case also shows in those after it.
    const Snapshot before(*doc);
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.file);
        sink->clear();
        EXPECT_FALSE(readProject(pvtest::fixturePath(std::string("invalid/config/") + c.file), c.project));
        // The count is asserted before texts()[0] is read. It also requires a single message: a
        // read that reported the fault and then went on to a second one would fail here.
        ASSERT_EQ(sink->texts().size(), 1u);
        EXPECT_EQ(sink->texts()[0], c.message);
        EXPECT_TRUE(Snapshot(*doc) == before);
        // No run starts on the old tables under the newly chosen project.
        EXPECT_EQ(doc->ProjectLoaded, 0);
    }
}

// A word-training list title repeated inside a run starts another run over
// the lines that follow it: the last run's entries stay, and a fault in an
// earlier run is reported with its place in that run.
TEST_F(ConfigRead, WordTrainingTitleRepeatedInsideARunReadsTheListAgain) {
    // TOKEN_LABELS=NONE goes with the texts at the end of each word line. A run is two tokens long
    // because TOKEN_NUMBER is 2, and a line needs three category values before its text.
    const std::string head =
        "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=P\n[P]\nCHOICE_NUMBER=4\nTOKEN_NUMBER=2\n"
        "TOKEN_LABELS=NONE\nTOKEN_LISTS=T\nTOKEN_PATH=tokens\nPROJECT_TITLE=Words\nWORD_TRAINING=ENABLED\n";
    struct Case {
        const char* list;
        const char* message;  // nullptr: read
    };
    // In the first case run one takes "bat.wav" and then the line "[T] 1 2 3 title" as its second
    // token, with "[T]" as the file name. That same line is a title, so run two reads "pit.wav"
    // and "pad.wav" over those entries. In the second case the value 300 on the title line is
    // reported as token 2, row 2 of run one, although run two is correct. In the fourth, run two
    // finds one line and then the end of the file.
    const Case cases[] = {
        {"[T]\nbat.wav 0 0 0 bat\n[T] 1 2 3 title\npit.wav 1 1 1 pit\npad.wav 2 2 2 pad\n", nullptr},
        {"[T]\nbat.wav 0 0 0 bat\n[T] 1 300 3 title\npit.wav 1 1 1 pit\npad.wav 2 2 2 pad\n",
         "The token 2 of the token list has the value 300 in category row 2;\nthe values are numbered from 0 to "
         "249.\nPlease check your configutation file."},
        {"[T]\nbat.wav 0 0\n[T] 1 2 3 title\npit.wav 1 1 1 pit\npad.wav 2 2 2 pad\n",
         "The parameter setting is not right\n No enough lists"},
        {"[T]\nbat.wav 0 0 0 bat\n[T] 1 2 3 title\npit.wav 1 1 1 pit\n",
         "The parameter setting is not right\n End of file when reading the Token File"},
        {"[T]\nbat.wav 0 0 0 bat\n[T]\npit.wav 1 1 1 pit\npad.wav 2 2 2 pad\n",
         "The line of token 2 in the token list holds only a file name:\n[T]\nPlease check your configutation "
         "file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        sink->clear();
        const std::string file = folder.write("words.PV", head + c.list);
        const bool read = readProject(file, "P");
        // A null message marks the case that must be read; the others must return false and leave
        // exactly the given message.
        if (!c.message) {
            ASSERT_TRUE(read);
            EXPECT_TRUE(sink->texts().empty());
            EXPECT_EQ(doc->TokenFiles[0], "pit.wav");
            EXPECT_EQ(doc->TokenFiles[1], "pad.wav");
            // The third number of "pad.wav 2 2 2 pad", so the category values come from the last
            // run too, not just the file names.
            EXPECT_EQ(doc->TokenCategory[2][1], 2);
            EXPECT_EQ(doc->TokenLabels[0], "pit");
            EXPECT_EQ(doc->TokenLabels[10], "pad");
        } else {
            EXPECT_FALSE(read);
            // Comparing the whole vector also catches a second message, for example one from each
            // run.
            EXPECT_EQ(sink->texts(), std::vector<std::string>{c.message});
        }
    }
}

TEST_F(ConfigRead, EmptyPathOrUnknownProjectIndexIsRefused) {
    ASSERT_TRUE(loadFull("Plain"));
    // The helpers would set the path and the index again, so from here the dialog is changed
    // directly and ReadConfiguration() is called on its own.
    doc->SubjectConfigDlg.ConfigFile.clear();
    EXPECT_FALSE(doc->ReadConfiguration());
    doc->SubjectConfigDlg.ConfigFile = pvtest::fixturePath("config/full.PV");
    // The list just read has four names, so this index lies far beyond them and must be refused
    // without a project title being looked up in the file.
    doc->SubjectConfigDlg.ChosenProject = 250;  // from a damaged status file
    EXPECT_FALSE(doc->ReadConfiguration());
    // The sink is not cleared in this test, so the two messages appear in the order of the calls,
    // and the good read of Plain must have added none.
    EXPECT_EQ(sink->texts(),
              (std::vector<std::string>{"Invalid File Name", "I can not find the title of the current project "}));
    EXPECT_EQ(doc->ProjectTitle, "Plain Test");
}

TEST_F(ConfigRead, ProjectListIsReadOrRefusedWithItsMessage) {
    CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
    dlg.ConfigFile = pvtest::fixturePath("config/full.PV");
    ASSERT_TRUE(dlg.ReadProjectList());
    // Names come back in the order of the file, which matters because ChosenProject is an index
    // into this list.
    EXPECT_EQ(dlg.ProjectNameList(), (std::vector<std::string>{"Vowels", "Words", "Plain", "Texts"}));

    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"project_count_mismatch.PV", "The specified project number is: 3\nThe identified project number: 2"},
        {"no_project_list.PV",
         " I can not find the project lists in the configuration file\n Please check the format of "
         "configuration file "},
        {"project_number_too_big.PV", "End of the File During the loading of specified projects!"},
        {"project_list_short.PV", "End of the File During the loading of specified projects!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sink->clear();
        dlg.ConfigFile = pvtest::fixturePath(std::string("invalid/config/") + c.file);
        EXPECT_FALSE(dlg.ReadProjectList());
        EXPECT_EQ(sink->texts(), std::vector<std::string>{c.message});
        // The good list was read before the loop, and each refused file must leave its count and
        // names untouched; otherwise the index kept in ChosenProject would point into a half-read
        // list.
        EXPECT_EQ(dlg.ProjectCount, 4);  // the list read before stays
        EXPECT_EQ(dlg.ProjectNames[1], "Words");
    }
    // A file that cannot be opened fails without a message.
    sink->clear();
    // The file is not created, so opening it fails. ReadProjectList() stays silent here, while
    // ReadConfiguration() reports "Can not open the file" for a file it can't open.
    dlg.ConfigFile = folder.file("none.PV");
    EXPECT_FALSE(dlg.ReadProjectList());
    EXPECT_TRUE(sink->texts().empty());
}

TEST_F(ConfigRead, KeysMatchInsideLongerTextAndKeepTheirRules) {
    const std::string file = folder.write(
        "keys.PV", "[P]\nCHOICE_NUMBER=2\nTOKEN_NUMBER=2\nTOKEN_LABELS=L\nTOKEN_LISTS=T\nxyTOKEN_PATH=/t\n"
                   "PROJECT_TITLE=K\nTEST_CODE=77\nBUTTON_LOAD=One.bmp YES\nTOKEN_MAPPING=ab\n"
                   "[L]\nyes\nno\n[T]\na.wav 0\nb.wav 1\n");
    ASSERT_TRUE(readProject(file, "P"));
    // The key is found in the middle of "xyTOKEN_PATH=/t" and cut out, and what stands before it
    // joins what stands after it.
    EXPECT_EQ(doc->TokenPath, "xy/t");
    // The key TEST_CODE=77 alone does not take effect: code, name and flag are all expected to
    // hold their defaults.
    EXPECT_EQ(doc->TestCode, 99);
    EXPECT_EQ(doc->TestName, "Undefined! Tasks");
    EXPECT_EQ(doc->TestCodeOn, 0);
    // The picture name is turned to lower case and put under the program folder. With a single
    // name given, the normal picture is the same as the hot one.
    EXPECT_EQ(doc->ButtonPictureHot, pv::path::programFolder() + "/one.bmp");
    EXPECT_EQ(doc->ButtonPictureNormal, doc->ButtonPictureHot);
    // Stretching stays off although the line ends in YES.
    EXPECT_EQ(doc->ButtonStretch, 0);
    // The mapping is stored in capitals, and it is accepted because its two letters match the two
    // choices.
    EXPECT_EQ(doc->PageLayout.ShortcutMap, "AB");
    EXPECT_EQ(doc->PageLayout.ShortcutsOn, 1);
}

TEST_F(ConfigRead, MappingIsMeasuredAgainstTheChoiceCountReadSoFar) {
    // The project read before had 12 choices; this one has 2.
    struct Case {
        const char* name;
        const char* before;  // keys before CHOICE_NUMBER=
        const char* after;   // keys after it
        // Expected state after the read. A mapping of another length switches the shortcuts off
        // but leaves the old map text alone, hence "keep" beside 0.
        int shortcutsOn;
        const char* map;
    } cases[] = {
        {"before the count, as long as the previous count", "TOKEN_MAPPING=abcdefghijkl\n", "", 1, "ABCDEFGHIJKL"},
        {"before the count, as long as the new count", "TOKEN_MAPPING=ab\n", "", 0, "keep"},
        {"after the count, as long as it", "", "TOKEN_MAPPING=ab\n", 1, "AB"},
        {"after the count, longer", "", "TOKEN_MAPPING=abc\n", 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, because the read before left the count at 2. While a key before
        // CHOICE_NUMBER= is handled, the count is still 12: twelve letters are accepted there and
        // two are refused. After CHOICE_NUMBER=2 it is the other way round, so two letters pass
        // and three do not.
        doc->ChoiceCount = 12;
        // Both members start from values the read has to change or keep on purpose: a switch that
        // is on and a map text that no case contains.
        doc->PageLayout.ShortcutsOn = 1;
        doc->PageLayout.ShortcutMap = "keep";
        const std::string file = folder.write(
            "map.PV", std::string("[P]\n") + c.before +
                          "CHOICE_NUMBER=2\nTOKEN_NUMBER=2\nTOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=t\n"
                          "PROJECT_TITLE=M\n" +
                          c.after + "[L]\nyes\nno\n[T]\na.wav 0\nb.wav 1\n");
        ASSERT_TRUE(readProject(file, "P"));
        EXPECT_EQ(doc->ChoiceCount, 2);
        EXPECT_EQ(doc->PageLayout.ShortcutsOn, c.shortcutsOn);
        EXPECT_EQ(doc->PageLayout.ShortcutMap, c.map);
    }
}

TEST_F(ConfigRead, LabelLinesGiveCaptionAndPictures) {
    struct Case {
        // Blanks and tabs both separate the parts, a run of them counts as one separator, and
        // those at either end are dropped.
        const char* line;
        // A "$" is removed and turns the whole line into the caption, so "x.bmp" in that case is
        // text and not a picture. The backslash and "n" in the file become a real line break.
        const char* caption;
        const char* first;
        const char* second;
        // Set only when both names end in lower-case ".bmp": "HEED.BMP" gives 0, and so does
        // "p.bmp" together with "q.gif". The names are stored either way.
        int hasPicture;
    } cases[] = {
        {"had had.bmp", "had", "had.bmp", "had.bmp", 1},  // one name serves both pictures
        {"heed HEED.BMP", "heed", "HEED.BMP", "HEED.BMP", 0},
        {"who  d$ x.bmp", "who  d x.bmp", "", "", 0},  // "$": the whole line, blanks kept
        {"\tx\ty.bmp\tz.bmp  ", "x", "y.bmp", "z.bmp", 1},
        {"c  p.bmp   q.bmp", "c", "p.bmp", "q.bmp", 1},
        {"two\\nlines p.bmp q.gif", "two\nlines", "p.bmp", "q.gif", 0},
        {"single", "single", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string file =
            folder.write("lab.PV", std::string("[P]\nCHOICE_NUMBER=1\nTOKEN_NUMBER=1\nTOKEN_LABELS=L\nTOKEN_LISTS=T\n"
                                               "TOKEN_PATH=t\nPROJECT_TITLE=L\n[L]\n") +
                                       c.line + "\n[T]\na.wav 0\n");
        ASSERT_TRUE(readProject(file, "P"));
        EXPECT_EQ(doc->ChoiceLabels[0], c.caption);
        EXPECT_EQ(doc->ChoicePictures[0], c.first);
        EXPECT_EQ(doc->ChoiceSecondPictures[0], c.second);
        EXPECT_EQ(doc->ChoiceHasPicture[0], c.hasPicture);
    }
}

TEST_F(ConfigRead, TokenLinesAreSplitByTheProjectsSwitches) {
    // Three choices; categories give two rows.
    const std::string categories =
        "[C]\nNUMBER_CATEGORY=2\nCATEGORY_NAME=A\nCATEGORY_NUMBER=4\nCATEGORY_LIST=a b c d\n"
        "CATEGORY_NAME=B\nCATEGORY_NUMBER=4\nCATEGORY_LIST=a b c d\n";
    struct Case {
        const char* name;
        std::string keys, line;
        // The cue stands between the answer and the category values: "a.wav 2 -1 1 2" gives answer
        // 2, cue -1 and rows 1 and 2. Without a cue or category section the field is expected to
        // be 0.
        int answer, cue, row0, row1;
        // Three choices mean three cuts, so "x;y;z;w;v" leaves "w;v" in slot 3. With a cue section
        // there is one cut more, and "rest" lands in slot 4.
        std::vector<std::string> texts;  // texts 0..4 of the token
    } cases[] = {
        {"plain: the whole rest is the answer", "", "  a.wav\t2 junk", 2, 0, 0, 0, {"", "", "", "", ""}},
        {"categories: the last row takes the whole rest", "TOKEN_CATEGORY=C\n", "a.wav 1 0 3 junk", 1, 0, 0, 3,
         {"", "", "", "", ""}},
        {"categories and texts: one item per row, then the texts", "TOKEN_CATEGORY=C\nTOKEN_LABELS=NONE\n",
         "a.wav 1 2 3 x;y;z;w;v", 1, 0, 2, 3, {"x", "y", "z", "w;v", ""}},
        {"categories and cue", "TOKEN_CATEGORY=C\nSTORY_LISTS=S\n", "a.wav 2 -1 1 2", 2, -1, 1, 2,
         {"", "", "", "", ""}},
        {"texts and cue: one text more for the cue button", "TOKEN_LABELS=NONE\nSTORY_LISTS=S\n",
         "a.wav 1 0 t0;t1;t2;cue;rest", 1, 0, 0, 0, {"t0", "t1", "t2", "cue", "rest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TOKEN_LABELS=NONE in the keys replaces the label section.
        const bool none = c.keys.find("TOKEN_LABELS=NONE") != std::string::npos;
        // The sections [C], [S] and [L] are written for all cases; they come into play when a key
        // names them, so the same file body serves each combination.
        const std::string file = folder.write(
            "tok.PV", "[P]\nCHOICE_NUMBER=3\nTOKEN_NUMBER=1\n" + std::string(none ? "" : "TOKEN_LABELS=L\n") +
                          "TOKEN_LISTS=T\nTOKEN_PATH=t\nPROJECT_TITLE=T\n" + c.keys + "[L]\na\nb\nc\n[T]\n" + c.line +
                          "\n" + categories + "[S]\ncue.wav\n");
        // The message may be missing when the read fails, so it is looked up only if there is one.
        ASSERT_TRUE(readProject(file, "P")) << (sink->texts().empty() ? "" : sink->texts().front());
        EXPECT_EQ(doc->TokenFiles[0], "a.wav");
        EXPECT_EQ(doc->TokenAnswer[0], c.answer);
        EXPECT_EQ(doc->TokenCue[0], c.cue);
        EXPECT_EQ(doc->TokenCategory[0][0], c.row0);
        EXPECT_EQ(doc->TokenCategory[1][0], c.row1);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(doc->TokenLabels[at(k)], c.texts[at(k)]) << k;
    }
}

TEST_F(ConfigRead, DefaultLayoutIsANearSquareGrid) {
    struct Case {
        // The expected pairs fit a simple rule: the columns are the square root of the choice
        // count rounded up, and the rows are as many as the choices then need. For 10 choices that
        // gives 4 columns and 3 rows, with two places left empty.
        int choices, rows, columns;
    } cases[] = {{12, 3, 4}, {10, 3, 4}, {1, 1, 1}, {2, 1, 2}, {5, 2, 3}, {100, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        std::string labels, tokens;
        // One label line per choice is needed, because a label list shorter than CHOICE_NUMBER
        // makes the whole read fail.
        for (int i = 0; i < c.choices; ++i) labels += "c" + std::to_string(i) + "\n";
        const std::string file = folder.write(
            "grid.PV", "[P]\nCHOICE_NUMBER=" + std::to_string(c.choices) +
                           "\nTOKEN_NUMBER=1\nTOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=t\nPROJECT_TITLE=G\n[L]\n" +
                           labels + "[T]\na.wav 0\n");
        ASSERT_TRUE(readProject(file, "P"));
        EXPECT_EQ(doc->PageLayout.Rows, c.rows);
        EXPECT_EQ(doc->PageLayout.Columns, c.columns);
    }
}

TEST_F(ConfigRead, OptionalSectionsThatFailSwitchOnlyThemselvesOff) {
    std::string names;
    // One name more than the limit of 250, while CATEGORY_NUMBER in that case stays at 250, so it
    // is the length of the list that is refused.
    for (int i = 0; i < 251; ++i) names += i ? " v" : "v";  // short enough for one line
    struct Case {
        const char* name;
        // An empty message means the section is dropped silently. The numbers in the texts differ
        // in their base: the feature message calls the second choice "choice 2", while the subset
        // message calls it "choice 1".
        std::string keys, sections, message;
        // A pointer to the document's on/off member for the section, so one loop can check a
        // different flag in each case.
        int CPravolinDoc::*flag;
    } cases[] = {
        {"category names over the limit", "TOKEN_CATEGORY=C\n",
         "[C]\nNUMBER_CATEGORY=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=250\nCATEGORY_LIST=" + names + "\n",
         "The Number of Lists per Category is Over Limit", &CPravolinDoc::CategoryOn},
        {"category value count over the table", "TOKEN_CATEGORY=C\n",
         "[C]\nNUMBER_CATEGORY=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=251\n",
         "There is something wrong with Sub-Category Setting\n", &CPravolinDoc::CategoryOn},
        {"category list count differs", "TOKEN_CATEGORY=C\n",
         "[C]\nNUMBER_CATEGORY=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=3\nCATEGORY_LIST=x y\n",
         "There is something wrong with Sub-Category Setting\n", &CPravolinDoc::CategoryOn},
        {"category count out of range", "TOKEN_CATEGORY=C\n", "[C]\nNUMBER_CATEGORY=11\n", "",
         &CPravolinDoc::CategoryOn},
        {"category rows fewer than announced", "TOKEN_CATEGORY=C\n",
         "[C]\nNUMBER_CATEGORY=2\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\n",
         "There is something wrong with Sub-Category Setting\n", &CPravolinDoc::CategoryOn},
        {"category rows end at a line of no key", "TOKEN_CATEGORY=C\n",
         "[C]\nNUMBER_CATEGORY=2\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\nnote\n"
         "CATEGORY_NAME=B\nCATEGORY_NUMBER=1\nCATEGORY_LIST=z\n",
         "There is something wrong with Sub-Category Setting\n", &CPravolinDoc::CategoryOn},
        {"features fewer than announced", "TOKEN_FEATURE=F\n",
         "[F]\nNUMBER_FEATURE=3\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\nCATEGORY_CODE=0 1\n"
         "[Next]\nCATEGORY_NAME=B\n",
         "The feature list \"F\" announces 3 features but gives 1.\nThe feature analysis is switched off for "
         "this project.",
         &CPravolinDoc::FeatureOn},
        {"feature code out of the matrices", "TOKEN_FEATURE=F\n",
         "[F]\nNUMBER_FEATURE=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\nCATEGORY_CODE=0 100\n", "",
         &CPravolinDoc::FeatureOn},
        {"feature code not a class of its feature", "TOKEN_FEATURE=F\n",
         "[F]\nNUMBER_FEATURE=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\nCATEGORY_CODE=0 2\n",
         "The feature \"A\" has 2 classes (codes 0 to 1), but choice 2 has the code 2.\nThe feature analysis is "
         "switched off for this project.",
         &CPravolinDoc::FeatureOn},
        {"feature codes not one per choice", "TOKEN_FEATURE=F\n",
         "[F]\nNUMBER_FEATURE=1\nCATEGORY_NAME=A\nCATEGORY_NUMBER=2\nCATEGORY_LIST=x y\nCATEGORY_CODE=0 1 1\n", "",
         &CPravolinDoc::FeatureOn},
        {"subset member not a choice", "SUBSET_LISTS=S\n", "[S]\n[0] [1]\n[1] [5]\n",
         "The subset list of choice 1 holds the choice 5;\nthe choices are numbered from 0 to 1.\nThe subset "
         "lists are not used.",
         &CPravolinDoc::SubsetListsOn},
        {"subset list ends early", "SUBSET_LISTS=S\n", "[S]\n[0] [1]\n", "", &CPravolinDoc::SubsetListsOn},
        {"positions end early", "TOKEN_POSITION=POS\n", "[POS]\n0 0 50 50\n",
         "Sorry! No Enough Button Position Parameters when Reaching the End of File.",
         &CPravolinDoc::UsePercentRects},
        {"position with three numbers", "TOKEN_POSITION=POS\n", "[POS]\n0 0 50\n0 0 50 50\n",
         "Sorry! Position Parameters Are Not Correctly Specified.", &CPravolinDoc::UsePercentRects},
        {"cue section missing", "STORY_LISTS=NOPE\n", "", "", &CPravolinDoc::StoryListsOn},
        {"level choice index out of range", "LEVEL_CONTROL=LV\n", "[LV]\n7 0 0 2 2 2\n",
         "The training level 1 gives the number of choices 7;\nit must be from 0 to 6.\nThe training levels are "
         "not used.",
         &CPravolinDoc::LevelControlOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        // These sections are optional: the read as a whole must succeed even though the section
        // named by the key is refused.
        ASSERT_TRUE(readProject(folder.write("opt.PV", smallProject(c.keys, c.sections)), "P"));
        // Member access binds tighter than ".*", so this first takes c.flag and then applies it to
        // the document.
        EXPECT_EQ((*doc).*c.flag, 0);
        if (c.message.empty())
            EXPECT_TRUE(sink->texts().empty());
        else
            EXPECT_EQ(sink->texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc->ProjectTitle, "Small");
        EXPECT_EQ(doc->ProjectLoaded, 1);
    }
}

// Repeated titles: a later level table replaces an earlier one, unless an
// earlier one stops the levels; later position rows override the rows they
// reach, and each title that stops early says so.
TEST_F(ConfigRead, RepeatedLevelAndPositionTitlesReadEveryTable) {
    // The title line "[LV] 3 ..." is itself a row of the table above it.
    struct Levels {
        // In the second case the title line "[LV] 3 0 1 2 2 2" ends up in the first table as a
        // row, then starts a new table whose first row is the 4. In the third, the 9 stops the
        // levels and the later correct table is not used. In the fourth, the second table writes
        // its 4 and -1 over rows 0 and 1 before it fails, but the row count stays 3 from the first
        // table.
        const char* tables;
        int on, rows, cell, choices;  // LevelTable[cell][0] == choices
        const char* message;
    } levels[] = {
        {"[LV]\n1 0 1 2 2 2\n1 0 1 2 2 2\n[LV]\n2 0 1 2 2 2 50\n", 1, 1, 0, 2, nullptr},
        {"[LV]\n1 0 1 2 2 2\n1 0 1 2 2 2\n[LV] 3 0 1 2 2 2\n4 0 1 2 2 2\n", 1, 1, 0, 4, nullptr},
        {"[LV]\n9 0 1 2 2 2\n[LV]\n2 0 1 2 2 2\n", 0, 1, 0, 9,
         "The training level 1 gives the number of choices 9;\nit must be from 0 to 6.\nThe training levels are not used."},
        {"[LV]\n1 0 1 2 2 2\n1 0 1 2 2 2\n1 0 1 2 2 2\n[LV]\n4 0 1 2 2 2\n-1 0 1 2 2 2\n", 0, 3, 1, -1,
         "The training level 2 gives the number of choices -1;\nit must be from 0 to 6.\nThe training levels are not used."},
    };
    for (const Levels& c : levels) {
        SCOPED_TRACE(c.tables);
        sink->clear();
        ASSERT_TRUE(readProject(folder.write("lv.PV", smallProject("LEVEL_CONTROL=LV\n", c.tables)), "P"));
        EXPECT_EQ(doc->LevelControlOn, c.on);
        EXPECT_EQ(doc->LevelTableRows, c.rows);
        // `cell` is the row to look at, and column 0 holds the number of choices of that level.
        EXPECT_EQ(doc->LevelTable[c.cell][0], c.choices);
        // Both branches build a vector so that the conditional has one type; the empty one stands
        // for no message.
        EXPECT_EQ(sink->texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }

    // Two choices need two rows per title. The first title fills both; the second overwrites row 0
    // with 1 1 2 2 and stops at "short", so row 1 keeps 50 0 100 50. The early stop switches the
    // positions off although the first table was complete.
    const std::string positions = "[BP]\n0 0 50 50\n50 0 100 50\n[BP]\n1 1 2 2\nshort\n";
    ASSERT_TRUE(readProject(folder.write("bp.PV", smallProject("TOKEN_POSITION=BP\n", positions)), "P"));
    EXPECT_EQ(doc->UsePercentRects, 0);
    EXPECT_EQ(doc->ButtonPercentRects[0], (std::array<int, 4>{1, 1, 2, 2}));
    EXPECT_EQ(doc->ButtonPercentRects[1], (std::array<int, 4>{50, 0, 100, 50}));
}

TEST_F(ConfigRead, LevelTableFlagsFollowTheLongestRow) {
    struct Case {
        const char* rows;
        // Six numbers give neither flag and seven give the score. In the third case the first row
        // has six and the second nine, and the longer row decides for the table.
        int count, score, eighth;
    } cases[] = {
        {"1 0 1 2 2 2\n", 1, 0, 0},
        {"1 0 1 2 2 2 50\n", 1, 1, 0},
        {"1 0 1 2 2 2\n1 0 1 2 2 2 50 1 9\n", 2, 1, 1},
        {"1 0 1 2 2 2 50 1 9 4 8 8\n", 1, 0, 0},  // numbers after the tenth are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::string file =
            folder.write("lv.PV", smallProject("LEVEL_CONTROL=LV\n", std::string("[LV]\n") + c.rows));
        ASSERT_TRUE(readProject(file, "P"));
        EXPECT_EQ(doc->LevelTableRows, c.count);
        EXPECT_EQ(doc->LevelTableHasScore, c.score);
        EXPECT_EQ(doc->LevelTableHasEighth, c.eighth);
    }
}

}  // namespace

namespace {

TEST_F(ConfigRead, EveryTruncationOfTheFileIsReadOrRefusedWithAMessage) {
    std::vector<std::string> lines;
    {
        // The reader lives in its own block, so it is gone before the loop starts reading other
        // files.
        pv::LineReader reader(pvtest::fixturePath("config/full.PV"));
        std::string line;
        while (reader.readLine(line)) lines.push_back(line);
    }
    // Guards against an empty pass: if the fixture could not be read, the loop below would run on
    // next to nothing and still succeed.
    ASSERT_GT(lines.size(), 100u);
    // The bound is inclusive, so the cuts go from an empty file to the complete one.
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
        std::string text;
        for (std::size_t i = 0; i < cut; ++i) text += lines[i] + "\n";
        const std::string file = folder.write("cut.PV", text);
        // The names are given directly, since a cut inside the project list would otherwise stop
        // the read before it reached the project sections.
        for (const char* project : {"Vowels", "Words", "Plain", "Texts"}) {
            SCOPED_TRACE(std::to_string(cut) + " lines, " + project);
            sink->clear();
            const bool ok = readProject(file, project);
            // The same document goes through all reads, so a failure often follows a success; the
            // flag must follow the latest result and not stay at 1.
            EXPECT_EQ(doc->ProjectLoaded, ok ? 1 : 0);
            if (!ok) {
                EXPECT_FALSE(sink->texts().empty());
            }
            // Checked after refused reads as well: whatever the cut, the number of trials must
            // stay within the token limit, because it says how much of the trial order is in use.
            EXPECT_GE(doc->TrialCount, 0);
            EXPECT_LE(doc->TrialCount, pv::MaxTokens);
        }
    }
}

}  // namespace
