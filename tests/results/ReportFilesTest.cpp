// The result report and response list of a hand-filled run, compared with
// fixture texts written from the report layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ReportFiles.h"
#include "support/TestFolder.h"

namespace {

// Writes the report and response list of runs whose every field is filled in by hand, then
// compares the files with fixture texts or looks for single passages. The fixture's SetUp builds a
// finished consonant run; the word-training test replaces it with a fresh document of its own. The
// filled fields must agree with each other, since the trials, matrices, counts and scores are
// entered separately. A fixed time and the UTC zone keep the dates in the files the same on every
// machine. Files are appended to, so tests that compare whole files start from an empty result
// folder.
constexpr std::time_t FixedTime = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC

// Binary mode keeps carriage returns, which some tests check for. A file that cannot be opened
// reads as an empty text.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The fixture texts are compared with plain line feeds, so every carriage return is taken out of
// the written file first.
std::string withoutCr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

class ReportFiles : public ::testing::Test {
protected:
    // The zone is set before anything is written, and tzset makes the C library take it up;
    // without it the fixed time would print as local time. The sink is cleared last, so that
    // messages from building the document do not count in a test.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        doc = std::make_unique<CPravolinDoc>();
        pv::path::ensureFolder(folder.file("result"));
        fillConsonantRun(*doc);
        sink->clear();
    }

    // A run of four trials over three choices, the second not offered.
    static void fillConsonantRun(CPravolinDoc& d) {
        // Server mode puts the account in front of the session name, which gives ACC7_MORNING.PVR
        // as the session's file.
        d.ServerMode = 1;
        d.CurrentSessionName = "morning";
        d.CurrentAccountId = "acc7";
        d.SubjectConfigDlg.SubjectLastName = "Smith";
        d.SubjectConfigDlg.SubjectFirstName = "Anna";
        d.SubjectConfigDlg.ConfigFile = "vowels.pv";
        d.SubjectConfigDlg.ProjectCount = 2;
        d.SubjectConfigDlg.ProjectNames[0] = "Vowels";
        d.SubjectConfigDlg.ProjectNames[1] = "Consonants A";
        d.SubjectConfigDlg.ChosenProject = 1;
        d.TaskGroupCount = 1;
        d.CurrentTaskGroup = 0;
        d.CurrentTask = 1;  // opened from the task list
        d.TaskGroups[0].TaskCaptions[1] = "Task two";
        d.StartTimeText = "10:00:00";
        d.EndTimeText = "10:05:30";
        d.TestNotesDlg.TestIdCode = 17;
        d.TestNotesDlg.TestNotes = "quiet room";
        d.TestNotesDlg.Taken = 1;

        d.ChoiceCount = 3;
        d.ChoiceLabels[0] = "ba";
        d.ChoiceLabels[1] = "da";
        // This label holds a line break, which the report has to fit into its line layout.
        d.ChoiceLabels[2] = "G\nA";
        // All choices are cleared first, then the first and third offered, leaving a gap in the
        // middle rather than at the end.
        d.ChoiceOffered = {};
        d.ChoiceOffered[0] = 1;
        d.ChoiceOffered[2] = 1;
        d.TokenCount = 3;
        for (int t = 0; t < 3; ++t) d.TokenAnswer[t] = t;
        // Each row belongs to a token and each column to a choice: token 2 answered with choice 2
        // reads "gat", token 0 answered with choice 2 reads "gad". The flat array leaves
        // MaxTokenTexts places for each token, so token 1 starts at that index and not at 3.
        const char* labels[3][3] = {{"bad", "dad", "gad"}, {"bid", "did", "gid"}, {"bat", "dat", "gat"}};
        for (int t = 0; t < 3; ++t)
            for (int k = 0; k < 3; ++k) d.TokenLabels[static_cast<std::size_t>(t * pv::MaxTokenTexts + k)] = labels[t][k];

        d.TrialCount = 4;
        d.CurrentTrial = 4;
        // The first two trials are right and the last two wrong, giving 2 of 4 or the 50.0 set
        // below. The stopped-run test relies on this order: its first two trials are both right.
        const int order[] = {0, 2, 0, 2}, responses[] = {0, 2, 2, 0};
        for (int i = 0; i < 4; ++i) {
            d.TrialOrder[i] = order[i];
            d.Responses[i] = responses[i];
            // Rows are the correct choice and columns the response, so the cells 0-0, 2-2, 0-2 and
            // 2-0 each get one.
            d.ConfusionMatrix[d.TokenAnswer[order[i]]][responses[i]] += 1;
        }
        d.RunScore = 50.0;

        d.FeatureOn = 1;
        d.FeatureCount = 2;
        d.FeatureNames[0] = "Voicing";
        d.FeatureValueCount[0] = 2;
        d.FeatureValueNames[0][0] = "voiced";
        d.FeatureValueNames[0][1] = "voiceless";
        // A feature gives each choice a code: the first two choices share code 0 here and the
        // third has 1.
        d.FeatureCodes[0][0] = 0;
        d.FeatureCodes[0][1] = 0;
        d.FeatureCodes[0][2] = 1;
        d.FeatureNames[1] = "Place";
        d.FeatureValueCount[1] = 3;
        d.FeatureValueNames[1][0] = "front";
        d.FeatureValueNames[1][1] = "mid";
        d.FeatureValueNames[1][2] = "back";
        for (int c = 0; c < 3; ++c) d.FeatureCodes[1][c] = c;
        // Answer and response are both turned into their feature codes before counting. The third
        // trial, choice 0 answered with 2, adds to cell 0-1 of the first feature and cell 0-2 of
        // the second.
        for (int i = 0; i < 4; ++i)
            for (int f = 0; f < 2; ++f)
                d.FeatureMatrices[f][d.FeatureCodes[f][d.TokenAnswer[order[i]]]][d.FeatureCodes[f][responses[i]]] += 1;
        // These percentages are entered by hand rather than worked out from the matrices above;
        // changing the trials does not change them.
        d.FeatureInfoPercent[0] = 0.0;
        d.FeatureCorrectPercent[0] = 50.0;
        d.FeatureInfoPercent[1] = 5.5;
        d.FeatureCorrectPercent[1] = 50.0;

        d.CategoryOn = 1;
        d.CategoryCount = 1;
        d.CategoryNames[0] = "Talker";
        d.CategoryValueCount[0] = 3;
        d.CategoryValueNames[0][0] = "M1";
        d.CategoryValueNames[0][1] = "F1";
        d.CategoryValueNames[0][2] = "Child";
        d.TokenCategory[0][0] = 0;
        d.TokenCategory[0][1] = 1;
        d.TokenCategory[0][2] = 2;
        // Tokens 0 and 2 were each played twice and answered right once. The middle value keeps
        // zero trials, the case where a percentage has nothing to divide by.
        d.CategoryTrialCounts[0] = {};
        d.CategoryCorrectCounts[0] = {};
        d.CategoryTrialCounts[0][0] = 2;
        d.CategoryCorrectCounts[0][0] = 1;
        d.CategoryTrialCounts[0][2] = 2;
        d.CategoryCorrectCounts[0][2] = 1;
        d.StoryListsOn = 1;

        d.PageNoise.NoiseEnabled = 1;
        d.PageNoise.NoiseSnrDb = 7.0;
        d.PageNoise.NoiseMarginMs = 500.0;
        d.PageNoise.NoiseType = 2;
        d.PageNoise.NoiseFile = "babble.wav";

        CSpeechProcessor& sp = d.SpeechProcessor;
        sp.ProcessingEnabled = 1;
        sp.CustomLoaded = 0;
        sp.ChannelCount = 2;
        sp.AnalysisSlope = 24;
        sp.CarrierSlope = 48;
        sp.EnvelopeCutoffHz = 160.0;
        sp.EnvelopeSlope = 12;
        sp.CarrierType = 1;
        sp.Comodulation = 1;
        sp.F0Hz = 100.0;
        // Analysis and carrier edges differ in every place, so a swapped column would show in the
        // report.
        sp.AnalysisLowerEdges[0] = 200;
        sp.AnalysisLowerEdges[1] = 1000;
        sp.AnalysisUpperEdges[0] = 1000;
        sp.AnalysisUpperEdges[1] = 5000;
        sp.CarrierLowerEdges[0] = 250;
        sp.CarrierLowerEdges[1] = 1250;
        sp.CarrierUpperEdges[0] = 1250;
        sp.CarrierUpperEdges[1] = 6000;

        d.StereoProcessing.StereoEnabled = 1;
        // The four shares are all different, and 62.5 shows how a fraction is printed.
        d.StereoProcessing.LeftEarLeft = 100;
        d.StereoProcessing.LeftEarRight = 0;
        d.StereoProcessing.RightEarLeft = 50;
        d.StereoProcessing.RightEarRight = 62.5;
        d.WordTraining = 0;
        d.PageTrain.RepeatUntilCorrect = 0;
    }

    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    // Held by pointer so that a test can replace the whole document. As the last member it is
    // destroyed first, while the folder and the sink still exist.
    std::unique_ptr<CPravolinDoc> doc;
};

// An adaptive word-training run with a custom vocoder table and repeats
// until the correct choice.
void fillWordTrainingRun(CPravolinDoc& d) {
    // Expects a new document: fields not named here, such as the account and the current task,
    // keep their initial values.
    d.ServerMode = 0;
    d.CurrentSessionName = "s1";
    d.SubjectConfigDlg.ConfigFile = "w.pv";
    d.SubjectConfigDlg.ProjectCount = 1;
    d.SubjectConfigDlg.ProjectNames[0] = "Words";
    d.SubjectConfigDlg.ChosenProject = 0;
    d.TaskGroupCount = 1;
    d.CurrentTaskGroup = 0;
    d.TaskGroups[0].TaskCaptions[0] = "Words";
    d.StartTimeText = "09:00:00";
    d.EndTimeText = "09:01:00";
    d.TestNotesDlg.TestIdCode = 0;
    d.TestNotesDlg.TestNotes = "";

    d.ChoiceCount = 2;
    d.ChoiceLabels[0] = "bad";
    d.ChoiceLabels[1] = "shad";
    d.TokenCount = 2;
    d.TokenAnswer[0] = 0;
    d.TokenAnswer[1] = 1;
    d.CategoryOn = 1;
    d.CategoryCount = 2;
    d.CategoryNames[0] = "Vowel";
    d.CategoryValueCount[0] = 1;
    d.CategoryValueNames[0][0] = "a";
    d.CategoryNames[1] = "Onset";
    d.CategoryValueCount[1] = 2;
    d.CategoryValueNames[1][0] = "b";
    d.CategoryValueNames[1][1] = "sh";
    // The first index is the category and the second the token: both words share the one vowel,
    // while their onsets differ.
    d.TokenCategory[0][0] = 0;
    d.TokenCategory[0][1] = 0;
    d.TokenCategory[1][0] = 0;
    d.TokenCategory[1][1] = 1;
    d.FeatureOn = 1;  // not shown in word training
    d.FeatureCount = 1;
    d.FeatureNames[0] = "Hidden";

    d.TrialCount = 3;
    d.CurrentTrial = 3;
    // The first word is answered wrongly and the other two rightly, hence the score of 200 / 3.
    // Counted by onset, this puts 1 in cell 0-1 and 2 in cell 1-1.
    const int order[] = {0, 1, 1}, responses[] = {1, 1, 1}, repeats[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        d.TrialOrder[i] = order[i];
        d.Responses[i] = responses[i];
        // Repeats are counted apart from the reaction time (in ms).
        d.WrongAttempts[i] = repeats[i];
        // The times come out as 900, 1000 and 1100 ms, different in each trial so that a mixed-up
        // row would show.
        d.ReactionTimes[i] = 900 + 100 * i;
        // Word training counts the onset values of the correct and the chosen word.
        d.ConfusionMatrix[d.TokenCategory[1][order[i]]][d.TokenCategory[1][responses[i]]] += 1;
    }
    d.RunScore = 200.0 / 3.0;
    d.PageTrain.RepeatUntilCorrect = 1;

    d.WordTraining = 1;
    d.PageTetris.AdaptiveTraining = 1;
    d.PageTetris.LevelIndex = 3;
    d.PageTetris.LevelMode = 2;
    d.PageTetris.SimilarPhoneme = 1;
    d.PageTetris.PositionModes = {0, 1, 2};
    d.PageTetris.TrackedPhoneme = 1;
    d.CurrentLevelRow = 2;

    d.PageNoise.NoiseEnabled = 0;
    d.StereoProcessing.StereoEnabled = 0;
    CSpeechProcessor& sp = d.SpeechProcessor;
    sp.ProcessingEnabled = 1;
    sp.CustomLoaded = 1;
    sp.AnalysisAllocation = 2;
    sp.CustomChannelCount = 2;
    // Each row here is a channel, but CustomColumns takes the column first, so the loop swaps the
    // indices: 4000, in the second row and second column, goes to CustomColumns[1][1].
    const double rows[2][8] = {{100, 500, 24, 160, 12, 150, 550, 48}, {500, 4000, 24, 300, 24, 550, 4400, 48}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c) sp.CustomColumns[c][r] = rows[r][c];
    // The two channels get different carrier kinds, so both show up in the table.
    sp.CustomCarrierKind[0] = 1;
    sp.CustomCarrierKind[1] = 0;
}

TEST_F(ReportFiles, WordTrainingRunMatchesItsLayout) {
    // The consonant run from SetUp would leave its features, noise and stereo settings behind, so
    // this run starts in a new document.
    doc = std::make_unique<CPravolinDoc>();
    fillWordTrainingRun(*doc);
    ASSERT_TRUE(doc->WriteResultReport("W.PVR", FixedTime));
    ASSERT_TRUE(doc->AppendResponseList("OVELK_ALL.PVR", FixedTime));
    EXPECT_EQ(withoutCr(readFile(folder.file("result/W.PVR"))),
              readFile(pvtest::fixturePath("results/report_wordtraining.txt")));
    EXPECT_EQ(withoutCr(readFile(folder.file("result/OVELK_ALL.PVR"))),
              readFile(pvtest::fixturePath("results/responses_wordtraining.txt")));
}

// The run is finished, CurrentTrial being equal to TrialCount, which the response list needs in
// order to be written.
TEST_F(ReportFiles, ReportAndResponseListMatchTheirLayout) {
    ASSERT_TRUE(doc->WriteResultReport("S.PVR", FixedTime));
    ASSERT_TRUE(doc->AppendResponseList("OVELK_ALL.PVR", FixedTime));
    const std::string report = readFile(folder.file("result/S.PVR"));
    EXPECT_EQ(withoutCr(report), readFile(pvtest::fixturePath("results/report_consonants.txt")));
    EXPECT_EQ(withoutCr(readFile(folder.file("result/OVELK_ALL.PVR"))),
              readFile(pvtest::fixturePath("results/responses_consonants.txt")));
    // Every line ends with carriage return and line feed.
    EXPECT_EQ(pv::toCrLf(withoutCr(report)), report);
    EXPECT_TRUE(sink->entries().empty());
}

// The second report must follow the first without changing a byte of it. A match of rfind at
// position 0 means "starts with", so the new part has to open with its own line of 78 dashes;
// 75.00 shows that it takes the score as it is now.
TEST_F(ReportFiles, SecondRunAppendsAWholeReportAndKeepsTheFirst) {
    ASSERT_TRUE(doc->WriteResultReport("S.PVR", FixedTime));
    const std::string first = readFile(folder.file("result/S.PVR"));
    doc->RunScore = 75.0;
    ASSERT_TRUE(doc->WriteResultReport("S.PVR", FixedTime));
    const std::string both = readFile(folder.file("result/S.PVR"));
    ASSERT_EQ(both.substr(0, first.size()), first);
    const std::string second = both.substr(first.size());
    EXPECT_EQ(second.rfind(std::string(78, '-') + "\r\n", 0), 0u);
    EXPECT_NE(second.find("Percent Correct:      75.00\r\n"), std::string::npos);
}

TEST_F(ReportFiles, StoppedRunReportsAnsweredTrialsAndWritesNoResponseList) {
    // CurrentTrial counts the answered trials, so the run stops after the second of four.
    doc->CurrentTrial = 2;
    ASSERT_TRUE(doc->WriteResultReport("S.PVR", FixedTime));
    const std::string report = withoutCr(readFile(folder.file("result/S.PVR")));
    EXPECT_NE(report.find("Number of Trials:     2 out of 4 finished.\n"), std::string::npos);
    // The sequence covers only the answered trials.
    EXPECT_NE(report.find("[TEST_SEQUENCE]\nbad ==>> bad\ngat ==>> gat\n"), std::string::npos);
    // The third trial, token 0 answered with choice 2, would give this line. ">>>>" marks a wrong
    // answer and "==>>" a right one.
    EXPECT_EQ(report.find("bad >>>> gad"), std::string::npos);
    // An unfinished run is refused before the file is opened, so not even an empty list is left
    // behind.
    EXPECT_FALSE(doc->AppendResponseList("OVELK_ALL.PVR", FixedTime));
    EXPECT_FALSE(pv::path::exists(folder.file("result/OVELK_ALL.PVR")));
}

// Both modes name the listener in the report and in the response list: in
// local-PC mode listeners who give the same session name share its file.
TEST_F(ReportFiles, BothModesNameTheListener) {
    struct Case {
        int mode;
        const char* file;
    } cases[] = {{0, "MORNING.PVR"}, {1, "ACC7_MORNING.PVR"}};
    // The file name is made in capitals and carries the account only in server mode. Each mode
    // writes to files of its own, since a shared one would still hold the text of the mode before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        doc->ServerMode = c.mode;
        EXPECT_EQ(doc->SessionResultFileName(), c.file);
        const std::string report = "R" + std::to_string(c.mode) + ".PVR", list = "L" + std::to_string(c.mode) + ".PVR";
        ASSERT_TRUE(doc->WriteResultReport(report, FixedTime));
        ASSERT_TRUE(doc->AppendResponseList(list, FixedTime));
        EXPECT_NE(readFile(folder.file("result/" + report))
                      .find("[SUBJECT_INFORMATION]\r\nLast and First Name:  Smith, Anna\r\nCurrent Session Name: morning\r\n"),
                  std::string::npos);
        EXPECT_NE(readFile(folder.file("result/" + list)).find("\r\nAccount: Smith, Anna\r\nSession: morning\r\n"),
                  std::string::npos);
    }
}

TEST_F(ReportFiles, EndOfRunWritesSessionBackupAndCumulativeFiles) {
    pv::path::ensureFolder(folder.file("gone"));
    // Moving the folder away makes it missing when the run ends; the writer has to create it again
    // for the reads below to find anything.
    std::rename(folder.file("result").c_str(), folder.file("gone/result").c_str());  // folder removed meanwhile
    doc->WriteRunResultFiles();
    EXPECT_TRUE(sink->entries().empty());
    // No time is passed to WriteRunResultFiles, so the report carries the current one and cannot
    // be compared with a fixture. The test checks its opening and that the backup has the same
    // text.
    const std::string session = withoutCr(readFile(folder.file("result/ACC7_MORNING.PVR")));
    EXPECT_EQ(session.rfind(std::string(78, '-') + "\n[SUBJECT_INFORMATION]\n", 0), 0u);
    EXPECT_EQ(withoutCr(readFile(folder.file("result/OVELK_BACKUP.PVR"))), session);
    EXPECT_EQ(readFile(folder.file("result/OVELK_ALL.PVR")).rfind("\r\n\r\n----------------\r\n", 0), 0u);
}

TEST_F(ReportFiles, AbsoluteNameFromTheSaveDialogIsUsedAsItIs) {
    // The target folder is made first and lies outside the result folder; the content must still
    // be the usual report.
    pv::path::ensureFolder(folder.file("elsewhere"));
    ASSERT_TRUE(doc->WriteResultReport(folder.file("elsewhere/chosen.txt"), FixedTime));
    EXPECT_EQ(withoutCr(readFile(folder.file("elsewhere/chosen.txt"))),
              readFile(pvtest::fixturePath("results/report_consonants.txt")));
}

TEST_F(ReportFiles, EmptyNameAndUnwritableFileAreToldToTheUser) {
    EXPECT_FALSE(doc->WriteResultReport("", FixedTime));
    ASSERT_EQ(sink->entries().size(), 1u);
    // The message starts with the name as given, which is empty here, so the text begins with a
    // space.
    EXPECT_EQ(sink->entries()[0].text, " is an invalid filename!!\nPlease double check it!");
    sink->clear();
    // A folder stands where the file should be.
    pv::path::ensureFolder(folder.file("result/BUSY.PVR"));
    EXPECT_FALSE(doc->WriteResultReport("BUSY.PVR", FixedTime));
    EXPECT_FALSE(doc->AppendResponseList("BUSY.PVR", FixedTime));
    // The report and the response list each tell of their own failure, giving two messages.
    ASSERT_EQ(sink->entries().size(), 2u);
    EXPECT_TRUE(sink->contains("could not be written"));
    EXPECT_TRUE(sink->contains("BUSY.PVR"));
}

TEST_F(ReportFiles, SessionNamesCannotLeaveTheResultFolder) {
    // Dots, both slashes, colons and control characters each become one underscore and letters
    // become capitals. "../../etc/passwd" therefore starts with six underscores, two for each pair
    // of dots and one for each slash. In mode 1 two names of ".." give five, the middle one
    // joining account and session.
    struct Case {
        int mode;
        const char* account;
        const char* session;
        const char* expected;
    } cases[] = {
        {0, "", "../../etc/passwd", "______ETC_PASSWD.PVR"},
        {1, "a/b", "s\\t", "A_B_S_T.PVR"},
        {0, "", "x\ny\x01:z", "X_Y__Z.PVR"},
        {1, "..", "..", "_____.PVR"},
    };
    for (const Case& c : cases) {
        doc->ServerMode = c.mode;
        doc->CurrentAccountId = c.account;
        doc->CurrentSessionName = c.session;
        const std::string name = doc->SessionResultFileName();
        EXPECT_EQ(name, c.expected) << c.session;
        // Besides the name, the folder of the finished path is checked: it must be the result
        // folder itself, not one above or below it.
        EXPECT_EQ(pv::path::folderOf(pv::resultFilePath(name)), pv::path::join(pv::path::programFolder(), "result"));
    }
    // A relative name given directly is one file of the result folder as well.
    EXPECT_EQ(pv::resultFilePath("../x.PVR"), pv::path::join(pv::path::programFolder(), "result/___x.PVR"));
}

}  // namespace
