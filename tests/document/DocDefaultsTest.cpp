// A fresh document: the start values the rest of the program relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

// Each test sets up a temporary program folder and then constructs a CPravolinDoc, whose
// constructor takes its start values and reads its machine settings there. The folder has to be
// declared first: the document takes its ProgramFolder from it, and as locals are destroyed in
// reverse order, the folder outlives the document. Most tests compare public fields with literal
// values, so a changed default must be changed here too. The later ones also cover what
// construction does on disk, the server mode it reads, and the calls passed to a view host.
TEST(FreshDocument, HoldsTheProjectAndRunStartValues) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    EXPECT_EQ(doc.ChoiceCount, 12);
    EXPECT_EQ(doc.TokenCount, 0);
    EXPECT_EQ(doc.TrialCount, 0);
    EXPECT_EQ(doc.BlockSize, 8);
    EXPECT_EQ(doc.BlockCount, 1);
    EXPECT_EQ(doc.CurrentBlock, 0);
    EXPECT_EQ(doc.DisplayMode, 0);
    EXPECT_EQ(doc.PageTetris.LevelIndex, 1);
    // LevelIndex is a position in LevelChoiceCounts, not a number of choices: start index 1 stands
    // for 4 choices.
    EXPECT_EQ(pv::LevelChoiceCounts[doc.PageTetris.LevelIndex], 4);
    EXPECT_EQ(doc.TestCode, 900001);
    EXPECT_EQ(doc.TestName, "VOWEL");
    EXPECT_EQ(doc.CurrentSessionName, "none");
    EXPECT_EQ(doc.SerializeEnabled, 1);
    EXPECT_EQ(doc.MainRowPercent, 80);
    EXPECT_EQ(doc.ProgramFolder, folder.path());
    EXPECT_FALSE(doc.IsModified());
    // The tables have their full capacity from construction, so TrialOrder holds MaxTokens entries
    // while TrialCount is still 0. The counts, not size(), tell how much is in use.
    EXPECT_EQ(doc.TrialOrder.size(), static_cast<std::size_t>(pv::MaxTokens));
    EXPECT_EQ(doc.TaskGroups.size(), static_cast<std::size_t>(pv::MaxTaskGroups));
    // Index 49 shows that the defaults reach far into the tables and not just their first entries.
    EXPECT_EQ(doc.TaskGroups[49].GroupTitle, "Speech Training");
    EXPECT_EQ(doc.TaskGroups[0].TaskLevelHigh[49], 100);
}

TEST(FreshDocument, PresentsOnceWithThreeRepeatsShuffledOnAThreeByFourGrid) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    EXPECT_EQ(doc.PageShow.PresentationCount, 1);
    EXPECT_EQ(doc.PageShow.MaxRepeats, 3);
    EXPECT_EQ(doc.PageShow.SetRepeats, 1);
    EXPECT_EQ(doc.PageShow.RandomOrder, 1);
    // 3 rows of 4 give 12 buttons, one for each of the 12 choices a fresh document starts with.
    EXPECT_EQ(doc.PageLayout.Rows, 3);
    EXPECT_EQ(doc.PageLayout.Columns, 4);
    for (int m : {doc.PageLayout.LeftMargin, doc.PageLayout.RightMargin, doc.PageLayout.TopMargin,
                  doc.PageLayout.BottomMargin})
        EXPECT_EQ(m, 60);
}

TEST(FreshDocument, HasEveryOptionalProcessingSwitchedOff) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    EXPECT_EQ(doc.TextToSpeech.TtsEnabled, 0);
    EXPECT_EQ(doc.PageNoise.NoiseEnabled, 0);
    EXPECT_EQ(doc.PageVolume.VaryLevel, 0);
    EXPECT_EQ(doc.StereoProcessing.StereoEnabled, 0);
    EXPECT_EQ(doc.TestingBlockDlg.BlockProcedureOn, 0);
    EXPECT_EQ(doc.ASIOControl.AsioEnabled, 0);
    EXPECT_EQ(doc.ASIOControl.LibraryReady, 0);
    EXPECT_EQ(doc.SpeechProcessor.ProcessingEnabled, 0);
    EXPECT_EQ(doc.SpeechProcessor.BinauralEnabled, 0);
}

TEST(FreshDocument, DescribesItsFontsInPoints) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    EXPECT_EQ(doc.PageFont.FontLabels[0], "36 pt. Arial");
    // This start label is not worked out from the font: it reads 14 until RebuildFontLabels
    // derives 20 * 3/4 = 15 from the 20 units.
    EXPECT_EQ(doc.PageFont.FontLabels[1], "14 pt. Times New Roman");
    EXPECT_EQ(doc.PageFont.FontLabels[2], "72 pt. Comic Sans MS");
    EXPECT_EQ(doc.PageFont.FontLabels[3], "72 pt. Comic Sans MS");
    // Rebuilt from the fonts, as a status-file load does, the 20-unit font is 15 points.
    doc.PageFont.RebuildFontLabels();
    EXPECT_EQ(doc.PageFont.FontLabels[0], "36 pt. Arial");
    EXPECT_EQ(doc.PageFont.FontLabels[1], "15 pt. Times New Roman");
    EXPECT_EQ(doc.TaskLayoutDlg.TaskScreenFontLabel, "27 pt. Comic Sans MS");
    // The task-bar font keeps its stored face, while its label names another.
    EXPECT_EQ(doc.TaskGroupLayoutDlg.TaskBarFont.faceName, "Arials");
    EXPECT_EQ(doc.TaskGroupLayoutDlg.TaskBarFontLabel, "12 pt. Comic Sans MS");
}

TEST(FreshDocument, OutputChannelsMapOneToOneAtUnityGain) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    const CASIOCalibrationTable& table = doc.ASIOControl.CalibrationTable;
    for (int c = 0; c < pv::MaxOutputChannels; ++c) {
        EXPECT_EQ(table.Gain[c], 1.0);
        EXPECT_EQ(table.Device[c], 0);
        // Each output channel maps to the channel of its own number, all on device 0.
        EXPECT_EQ(table.Channel[c], c);
    }
}

TEST(FreshDocument, MakesTheResultAndUsersFoldersAndKeepsExistingOnes) {
    {
        pvtest::TestFolder folder;
        // Without this check, a folder that was already there would pass as one made by the
        // constructor.
        ASSERT_FALSE(fs::exists(folder.file("result")));
        CPravolinDoc doc;
        EXPECT_TRUE(fs::is_directory(folder.file("result")));
        EXPECT_TRUE(fs::is_directory(folder.file("users")));
    }
    {
        pvtest::TestFolder folder;
        // Both files are written before the document exists, so its constructor meets folders in
        // use; comparing the contents shows that it neither empties nor replaces them.
        folder.write("result/OVELK_ALL.PVR", "kept");
        folder.write("users/LOCAL_Monday.dat", "kept too");
        CPravolinDoc doc;
        EXPECT_EQ(folder.read("result/OVELK_ALL.PVR"), "kept");
        EXPECT_EQ(folder.read("users/LOCAL_Monday.dat"), "kept too");
    }
}

TEST(FreshDocument, TakesTheServerModeFromTheMachineSettings) {
    struct Case {
        std::optional<std::string> stored;
        int mode;
    };
    // With no stored value the mode is 1, the same as a stored "1"; only "0" among these cases
    // gives mode 0.
    const Case cases[] = {{std::nullopt, 1}, {"0", 0}, {"1", 1}};
    for (const Case& c : cases) {
        // A new folder for each case keeps one case's stored setting from reaching the next.
        pvtest::TestFolder folder;
        if (c.stored) {
            pv::IniStore store(folder.file("Pravolin.ini"));
            store.setString("Software\\Corvenal Technology\\OVELK", "Server", *c.stored);
            ASSERT_TRUE(store.save());
            // The order matters: the value is saved to disk, the stores are reset, and only then
            // does the document read its mode.
            pv::resetStores();
        }
        CPravolinDoc doc;
        EXPECT_EQ(doc.ServerMode, c.mode) << (c.stored ? *c.stored : "no value");
    }
}

namespace {
// Keeps the arguments of each call in order, so a test can check both how many refreshes arrived
// and what they carried.
struct RecordingHost : DocViewHost {
    std::vector<std::array<int, 3>> calls;
    void RefreshPane(int outer, int row, int repaint) override { calls.push_back({outer, row, repaint}); }
};
}  // namespace

TEST(FreshDocument, RefreshesPanesOnlyThroughAnInstalledHost) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    doc.RefreshPane(1, 0, 1);  // no host: nothing to do, nothing breaks
    RecordingHost host;
    doc.SetViewHost(&host);
    doc.RefreshPane(0, 0, 1);
    doc.RefreshPane(1, 1, 0);
    // Detaching stops further calls to the host, which is declared after the document and so is
    // destroyed before it.
    doc.SetViewHost(nullptr);
    doc.RefreshPane(1, 0, 0);
    // Of the four refreshes only the middle two fall while the host is installed. The assertion
    // ends the test on any other count, before the indexing below could run past the end.
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(host.calls[1], (std::array<int, 3>{1, 1, 0}));
}
