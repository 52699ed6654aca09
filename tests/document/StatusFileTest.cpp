// The status file: its byte layout, what a load changes, and what a broken
// file leaves alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that can not be opened gives an empty result and no error, so a caller that compares
// against a fixture must first check that it is not empty.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes as a little-endian number, from the highest byte down: 07 00 00 00 gives 7. The
// shifting is done unsigned so that the top bit causes no overflow, and at() throws when the
// position runs past the end.
std::int32_t intAt(const Bytes& b, std::size_t pos) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b.at(pos + k);
    return static_cast<std::int32_t>(v);
}

// The master volume depends on the machine's mixer; the fixtures take it as 0.
void forgetMachineMixer(CPravolinDoc& doc) {
    // Without this a byte comparison against a fixture would fail on a machine whose volume is not
    // 0. It has to be called before the record is written.
    doc.PageVolume.MasterLeftVolume = doc.PageVolume.MasterRightVolume = 0;
}

// Bytes of the record's blocks 28 to 36 for a document whose per-ear and
// loudspeaker file names are empty: 8 + 28 + 28 + 2 x 74 + 24 + 179 + 36 + 64 + 32.
constexpr std::size_t OptionalBlocksSize = 547;
// Items 1 to 9 when every string and path among them is empty.
constexpr std::size_t ChoiceOfferedOffset = 166;
// 166 + 40 x 4 = 326: the forty stored choice flags of four bytes each end where the category
// selection begins.
constexpr std::size_t ItemTenOffset = 326;

// Values unlike a fresh document's in every block after item 27, so that a
// load which touches them shows.
void markOptionalBlocks(CPravolinDoc& doc) {
    doc.TestingBlockDlg.BlockProcedureOn = 1;
    doc.TestingBlockDlg.TokensPerBlock = 5;
    doc.SpeechProcessor.Bilateral = 1;
    doc.SpeechProcessor.LeftGainDb = -3.5;
    for (EarSettings& e : doc.SpeechProcessor.Ears) {
        e.ChannelCount = 12;
        // A file without these blocks does not leave the pre-filter and smearing values of the
        // ears alone but sets them, so 1 to 4 here must differ from the 100, 600, 240 and 0
        // expected then.
        e.PreFilterLowHz = 1.0;
        e.PreFilterHighHz = 2.0;
        e.PreFilterSlope = 3.0;
        e.SmearingMm = 4.0;
    }
    doc.SpeechProcessor.BinauralEnabled = 1;
    doc.SpeechProcessor.Elevation = 30;
    doc.ASIOControl.SpeakerCount = 7;
    doc.ASIOControl.TargetLevel = 70.0;
    doc.StereoProcessing.StereoEnabled = 1;
    doc.StereoProcessing.LeftEarRight = 25.0;
    doc.SpeechProcessor.PreFilterLowHz = 11.0;
    doc.SpeechProcessor.SmearingMm = 0.5;
}

// Keeps the refresh requests in order, so the last one can be compared. The struct of the same
// name in DocumentCommandsTest.cpp does not clash with it, as both are in unnamed namespaces.
struct RecordingHost : DocViewHost {
    std::vector<std::array<int, 3>> refreshes;
    void RefreshPane(int outer, int row, int repaint) override { refreshes.push_back({outer, row, repaint}); }
};

}  // namespace

// A change to a default value, to the width of a field or to the order of the record breaks this
// comparison, and with a changed layout files stored earlier would no longer be read correctly.
TEST(StatusFileLayout, FreshDocumentWritesTheRecordByteForByte) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    forgetMachineMixer(doc);
    const Bytes expected = readBytes(pvtest::fixturePath("document/fresh.pvs"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(doc.StatusFileBytes(), expected);
}

TEST(StatusFileLayout, KeepsOnlyTheFirstFortyChoiceFlags) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    writer.ChoiceOffered.fill(7);
    // Marks the first number after the flags. If a forty-first flag were written, 7 would stand in
    // its place.
    writer.SelectSoundsDlg.CategorySelected[0][0] = 9;
    const Bytes bytes = writer.StatusFileBytes();
    EXPECT_EQ(intAt(bytes, ChoiceOfferedOffset), 7);
    // The last flag stored: 166 + 39 x 4 = 322, four bytes before the next item.
    EXPECT_EQ(intAt(bytes, ChoiceOfferedOffset + 39 * 4), 7);
    EXPECT_EQ(intAt(bytes, ItemTenOffset), 9);  // choice 40 is not there

    CPravolinDoc reader;
    // A value of its own, so that flags 40 and up, which the file does not hold, can be seen to
    // keep what the reader had.
    reader.ChoiceOffered.fill(3);
    ASSERT_TRUE(reader.LoadStatusBytes(bytes, "choices.pvs"));
    for (int c = 0; c < pv::MaxChoices; ++c)
        EXPECT_EQ(reader.ChoiceOffered[c], c < 40 ? 7 : 3) << "choice " << c;
}

TEST(StatusFileRoundTrip, LoadingAndSavingAgainGivesTheSameBytes) {
    pvtest::TestFolder folder;
    CPravolinDoc a;
    a.SubjectConfigDlg.SubjectComments = "left ear only";
    a.SubjectConfigDlg.ChosenProject = 4;
    // Lies inside the program folder, unlike the noise file further down with its drive letter, so
    // both kinds of path go through the round trip.
    a.PageButton.ScreenImagePath = folder.file("pictures/wall.bmp");
    a.PageShow.PreTestDelay = 750;
    // 249 is the last of 250 values, and the next line likewise uses the last cell of its table.
    a.PageTrain.PreviewTalker = 249;
    a.SelectSoundsDlg.CategorySelected[9][249] = 1;
    a.PageFont.InfoFont = pv::makeFont("Georgia", 20, 400);
    a.PageFont.MaskColor = 0x123456;
    a.PageVolume.MaxRovingDb = 4.25;
    a.PageLayout.ShortcutMap = "QWERTY";
    a.PageCalibration.OutputVoltage = 1.5;
    a.PageTetris.ScoreToNextLevel = 72.5;
    a.PageNoise.NoiseFile = "C:\\noise\\babble.wav";
    a.SpeechProcessor.ChannelCount = 22;
    a.TextToSpeech.SpeechText = std::string(300, 'x');  // the long string form
    markOptionalBlocks(a);
    a.ASIOControl.ListFile = folder.file("lists/speech.txt");
    ASSERT_TRUE(a.SaveStatusFile(folder.file("first.pvs")));

    CPravolinDoc b;
    RecordingHost host;
    // Attached before the load, because the refresh is asked for during it.
    b.SetViewHost(&host);
    pv::ScopedRecordingSink sink;  // the missing configuration file may be reported
    ASSERT_TRUE(b.LoadStatusFile(folder.file("first.pvs")));
    ASSERT_TRUE(b.SaveStatusFile(folder.file("second.pvs")));
    // A field skipped by the load would leave the default of b in the second file, so equal bytes
    // also cover the fields that have no check of their own below.
    EXPECT_EQ(readBytes(folder.file("second.pvs")), readBytes(folder.file("first.pvs")));

    EXPECT_EQ(b.SubjectConfigDlg.SubjectComments, "left ear only");
    EXPECT_EQ(b.PageShow.PreTestDelay, 750);
    // Only the font was set on the first document, not its label, so the text is made from the
    // font during the load: 20 x 72 / 96 = 15 points.
    EXPECT_EQ(b.PageFont.FontLabels[1], "15 pt. Georgia");
    EXPECT_EQ(b.PageFont.FontLabels[0], "36 pt. Arial");
    EXPECT_EQ(b.PageNoise.NoiseFile, "C:\\noise\\babble.wav");
    EXPECT_EQ(b.TextToSpeech.SpeechText, std::string(300, 'x'));
    EXPECT_EQ(b.StereoProcessing.LeftEarRight, 25.0);
    EXPECT_EQ(b.SpeechProcessor.Ears[1].PreFilterSlope, 3.0);
    // Loading replaces many settings but does not count as an edit, and the save that followed
    // leaves the flag clear too.
    EXPECT_FALSE(b.IsModified());
    ASSERT_FALSE(host.refreshes.empty());
    EXPECT_EQ(host.refreshes.back(), (std::array<int, 3>{1, 0, 1}));
    // The host is destroyed before b, which would otherwise keep a pointer to it.
    b.SetViewHost(nullptr);
}

TEST(StatusFileRoundTrip, PathsInsideTheProgramFolderMoveWithIt) {
    Bytes bytes;
    {
        // The block ends the first folder's life before the second is made, so only the bytes are
        // carried over.
        pvtest::TestFolder first;
        CPravolinDoc doc;
        doc.PageCalibration.CalibrationWaveFile = first.file("cal/tone.wav");
        bytes = doc.StatusFileBytes();
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("cal/tone.wav"), std::string::npos);
        // The stored path is relative: the writer's folder is not in the bytes, and the load puts
        // the reader's own program folder in front.
        EXPECT_EQ(text.find(first.path()), std::string::npos);
    }
    pvtest::TestFolder second;
    CPravolinDoc doc;
    ASSERT_TRUE(doc.LoadStatusBytes(bytes, "moved.pvs"));
    EXPECT_EQ(doc.PageCalibration.CalibrationWaveFile, second.file("cal/tone.wav"));
}

TEST(StatusFileLoad, SessionOfTheWriterIsNotTakenOver) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    // A login belongs to the running program: loading a file written during session 55 must not
    // log the reader in.
    writer.LoggedIn = 1;
    writer.CurrentSessionId = 55;
    CPravolinDoc reader;
    ASSERT_TRUE(reader.LoadStatusBytes(writer.StatusFileBytes(), "session.pvs"));
    EXPECT_EQ(reader.LoggedIn, 0);
    EXPECT_EQ(reader.CurrentSessionId, 0);
}

TEST(StatusFileLoad, RelocatesTheConfigurationOnlyWhenAsked) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc writer;
    writer.SubjectConfigDlg.ConfigFile = "C:\\Pravolin\\TESTS\\vowel.pv";
    const Bytes bytes = writer.StatusFileBytes();

    CPravolinDoc plain;
    ASSERT_TRUE(plain.LoadStatusBytes(bytes, "plain.pvs"));
    EXPECT_EQ(plain.SubjectConfigDlg.ConfigFile, "C:\\Pravolin\\TESTS\\vowel.pv");

    CPravolinDoc task;
    // Asks for the next load only: the folders of the stored path are dropped, vowel.pv is placed
    // in the program folder, and the flag goes back to 0. The stored path uses backslashes, so
    // these have to count as separators whatever the platform.
    task.RelocateConfigOnLoad = 1;
    ASSERT_TRUE(task.LoadStatusBytes(bytes, "task.pvs"));
    EXPECT_EQ(task.SubjectConfigDlg.ConfigFile, folder.file("vowel.pv"));
    EXPECT_EQ(task.RelocateConfigOnLoad, 0);
}

TEST(StatusFileLoad, FileEndingAfterTheSpeechSettingsKeepsTheLaterBlocks) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    Bytes bytes = writer.StatusFileBytes();
    // Guards the subtraction below: sizes are unsigned, and a shorter record would wrap round to a
    // huge length.
    ASSERT_GT(bytes.size(), OptionalBlocksSize);
    // The cut falls on a block boundary. A file that ends here is complete in an older form and
    // loads, while one that ends inside an item is refused, as the next test shows.
    bytes.resize(bytes.size() - OptionalBlocksSize);

    CPravolinDoc doc;
    markOptionalBlocks(doc);
    doc.TextToSpeech.SpeechText = "to be replaced";
    ASSERT_TRUE(doc.LoadStatusBytes(bytes, "old.pvs"));
    EXPECT_EQ(doc.TextToSpeech.SpeechText, writer.TextToSpeech.SpeechText);  // item 27 was read
    EXPECT_EQ(doc.TestingBlockDlg.BlockProcedureOn, 1);
    EXPECT_EQ(doc.TestingBlockDlg.TokensPerBlock, 5);
    EXPECT_EQ(doc.SpeechProcessor.Bilateral, 1);
    EXPECT_EQ(doc.SpeechProcessor.LeftGainDb, -3.5);
    EXPECT_EQ(doc.SpeechProcessor.BinauralEnabled, 1);
    EXPECT_EQ(doc.SpeechProcessor.Elevation, 30);
    EXPECT_EQ(doc.ASIOControl.SpeakerCount, 7);
    EXPECT_EQ(doc.ASIOControl.TargetLevel, 70.0);
    EXPECT_EQ(doc.StereoProcessing.StereoEnabled, 1);
    EXPECT_EQ(doc.StereoProcessing.LeftEarRight, 25.0);
    // Each ear keeps its channel count but gets fixed pre-filter values, 100, 600 and 240, and no
    // smearing. The processor's own pre-filter and smearing, checked after the loop, keep 11 and
    // 0.5.
    for (const EarSettings& e : doc.SpeechProcessor.Ears) {
        EXPECT_EQ(e.ChannelCount, 12);
        EXPECT_EQ(e.PreFilterLowHz, 100.0);
        EXPECT_EQ(e.PreFilterHighHz, 600.0);
        EXPECT_EQ(e.PreFilterSlope, 240.0);
        EXPECT_EQ(e.SmearingMm, 0.0);
    }
    EXPECT_EQ(doc.SpeechProcessor.PreFilterLowHz, 11.0);
    EXPECT_EQ(doc.SpeechProcessor.SmearingMm, 0.5);
}

TEST(StatusFileLoad, FileCutInsideTheCategorySelectionChangesNothing) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    writer.PageShow.PreTestDelay = 1;  // would show if item 6 were applied
    writer.ChoiceOffered.fill(1);
    Bytes bytes = writer.StatusFileBytes();
    // The selection takes 10 x 250 x 4 = 10000 bytes, so the cut falls halfway through it, after
    // the items before it have been read in full.
    bytes.resize(ItemTenOffset + 5000);

    CPravolinDoc doc;
    markOptionalBlocks(doc);
    // The whole record is kept for comparison, so a setting applied before the file turned out to
    // be too short would show wherever it lies.
    const Bytes before = doc.StatusFileBytes();
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(doc.LoadStatusBytes(bytes, "cut.pvs"));
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains("cut.pvs"));
    EXPECT_TRUE(sink->contains("Nothing was loaded"));
    EXPECT_EQ(doc.StatusFileBytes(), before);
    EXPECT_EQ(doc.PageShow.PreTestDelay, 1500);
}

TEST(StatusFileLoad, EveryBrokenFileIsRefusedWithAMessageAndChangesNothing) {
    pvtest::TestFolder folder;
    // The cases are the files of this folder: adding one there tests it without a change here.
    const fs::path dir = pvtest::fixturePath("invalid/status");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        const std::string name = entry.path().filename().string();
        CPravolinDoc doc;
        markOptionalBlocks(doc);
        doc.SubjectConfigDlg.SubjectComments = "unchanged";
        const Bytes before = doc.StatusFileBytes();
        // A new sink for each file, so that the count of one message is not added up over the
        // loop.
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(doc.LoadStatusFile(entry.path().string())) << name;
        ASSERT_EQ(sink->entries().size(), 1u) << name;
        EXPECT_TRUE(sink->contains("Nothing was loaded")) << name;
        EXPECT_EQ(doc.StatusFileBytes(), before) << name;
    }
    // Without a lower bound an empty folder would pass, as the loop would have checked nothing.
    EXPECT_GE(files, 5);
}

TEST(StatusFileLoad, MissingFileIsReported) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(doc.LoadStatusFile(folder.file("nowhere.pvs")));
    EXPECT_TRUE(sink->contains("can not be opened"));
}

TEST(StatusFileSave, UnwritablePlaceIsReportedAndLeavesNoFile) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    doc.SetModifiedFlag();
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(doc.SaveStatusFile(folder.file("no/such/folder/x.pvs")));
    EXPECT_TRUE(sink->contains("can not be written"));
    EXPECT_FALSE(fs::exists(folder.file("no/such/folder/x.pvs")));
    // A failed save must leave the flag set, or closing would drop the changes without asking; the
    // save that succeeds below clears it.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.SaveStatusFile(folder.file("x.pvs")));
    EXPECT_FALSE(doc.IsModified());
}

TEST(StatusFileSave, NothingIsReadOrWrittenWhileSerializingIsOff) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    writer.PageShow.PreTestDelay = 10;
    ASSERT_TRUE(writer.SaveStatusFile(folder.file("on.pvs")));

    CPravolinDoc doc;
    // The flag stops both directions: the save returns false without creating a file, and the load
    // returns false with the fresh document's 1500 still in place instead of the stored 10.
    doc.SerializeEnabled = 0;
    EXPECT_FALSE(doc.SaveStatusFile(folder.file("off.pvs")));
    EXPECT_FALSE(fs::exists(folder.file("off.pvs")));
    EXPECT_FALSE(doc.LoadStatusFile(folder.file("on.pvs")));
    EXPECT_EQ(doc.PageShow.PreTestDelay, 1500);
}

// Every field of the record holds a value unlike its neighbours' in this
// fixture, so a field read in another's place is caught here.
TEST(StatusFileLayout, EveryFieldIsReadFromItsOwnPlace) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;  // the configuration named in the file does not exist
    CPravolinDoc doc;
    ASSERT_TRUE(doc.LoadStatusFile(pvtest::fixturePath("document/distinct.pvs")));
    // File names inside the program folder are stored without it and come back with this folder in
    // front.
    const std::string at = folder.path() + "/";
    const CSpeechProcessor& sp = doc.SpeechProcessor;

    EXPECT_EQ(sp.AnalysisFilterFile, at + "an.fil");
    EXPECT_EQ(sp.CarrierFilterFile, at + "ca.fil");
    const CSubjectConfigDlg& subject = doc.SubjectConfigDlg;
    EXPECT_EQ(subject.SubjectComments, "comment");
    // Stays as stored, because RelocateConfigOnLoad was not set for this load.
    EXPECT_EQ(subject.ConfigFile, "C:\\cfg\\test.pv");
    EXPECT_EQ(subject.AuthorizationCode, "code");
    EXPECT_EQ(subject.ChosenProject, 7);
    EXPECT_EQ(subject.RunAllProjects, 8);

    const CPageButton& b = doc.PageButton;
    // Fields are compared in groups, so that two swapped ones show up together in a single
    // failure.
    EXPECT_EQ((std::array<int, 7>{b.ButtonStyle, b.ShowButtonBitmaps, b.BitmapLabelMode, b.ScreenBackground,
                                  b.ScreenBackgroundIndex, b.ScreenImageMode, b.TransparentButtons}),
              (std::array<int, 7>{41, 42, 43, 44, 15, 46, 47}));
    EXPECT_EQ(b.ScreenImagePath, at + "wall.bmp");

    const CPageShow& s = doc.PageShow;
    EXPECT_EQ((std::array<int, 15>{s.PreTestDelay, s.PresentationCount, s.PostFeedbackDelay, s.PreWarningDelay,
                                   s.RepeatGap, s.FeedbackGap, s.MaxRepeats, s.SetRepeats, s.AdaptiveSubset,
                                   s.RandomOrder, s.AutomaticSubject, s.AutoPrint, s.VideoSize, s.VideoRate,
                                   s.AudioOnly}),
              (std::array<int, 15>{601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615}));
    const CPageTrain& t = doc.PageTrain;
    EXPECT_EQ((std::array<int, 15>{t.ForcedChoice, t.ShowMessageWindow, t.ShowRightWrong, t.ShowCorrectAnswer,
                                   t.ShowPercentCorrect, t.HoverPractice, t.RepeatConfusedPair, t.PlaysAfterCorrect,
                                   t.PlaysAfterWrong, t.PlaysDuringPreview, t.FoilsFromConfusions,
                                   t.PreviewTokenSource, t.RepeatUntilCorrect, t.PreviewTalkerMode,
                                   t.PreviewTalker}),
              (std::array<int, 15>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}));

    const CSelectSoundsDlg& sel = doc.SelectSoundsDlg;
    EXPECT_EQ(sel.AdjustButtonsToSubset, 81);
    EXPECT_EQ(doc.ChoiceOffered[0], 900);
    // The flags checked fit 900 plus the index, so a shift by even one place is visible.
    EXPECT_EQ(doc.ChoiceOffered[39], 939);
    EXPECT_EQ(sel.CategorySelected[0][0], 10000);
    EXPECT_EQ(sel.CategorySelected[1][0], 10250);
    // The cells checked fit 10000 + row x 250 + column: row 1 starts at 10250, and the last cell
    // is 10000 + 9 x 250 + 249 = 12499. Swapped indexes or a row of another length would miss
    // these numbers.
    EXPECT_EQ(sel.CategorySelected[9][249], 12499);

    const CPageFont& f = doc.PageFont;
    EXPECT_EQ(f.FontLabels, (std::array<std::string, 4>{"36 pt. Arial", "15 pt. Georgia", "72 pt. Comic Sans MS",
                                                        "22 pt. Verdana"}));
    EXPECT_EQ(f.InfoFont.weight, 400);
    EXPECT_EQ(f.InfoFont.pitchAndFamily, 0x30);
    EXPECT_EQ((std::array<int, 8>{f.MaskColor, f.PushedBackColor, f.PushedTextColor, f.ButtonBackColor,
                                  f.ButtonTextColor, f.ButtonTexture, f.PushedTexture, f.AdjustFontToButtons}),
              (std::array<int, 8>{1201, 1202, 1203, 1204, 1205, 11, 12, 1303}));

    const CPageVolume& v = doc.PageVolume;
    EXPECT_EQ((std::array<int, 6>{v.MasterLeftVolume, v.MasterRightVolume, v.WaveLeftVolume, v.WaveRightVolume,
                                  v.VaryLevel, v.LevelReference}),
              (std::array<int, 6>{1401, 1402, 1403, 1404, 1501, 1504}));
    EXPECT_EQ(v.MaxRovingDb, 15.5);
    EXPECT_EQ(v.DesignatedLevelDbSpl, 15.25);

    const CPageLayout& l = doc.PageLayout;
    EXPECT_EQ((std::array<int, 9>{l.Rows, l.Columns, l.RowGap, l.ColumnGap, l.LeftMargin, l.RightMargin,
                                  l.TopMargin, l.BottomMargin, l.ShortcutsOn}),
              (std::array<int, 9>{1601, 1602, 1603, 1604, 1605, 1606, 1607, 1608, 1701}));
    EXPECT_EQ(l.ShortcutMap, "MAP");
    EXPECT_EQ((std::array<int, 9>{l.PreviewShortcuts, l.AbxProtocol, l.RelativeLayout, l.RowGapPercent,
                                  l.ColumnGapPercent, l.LeftMarginPercent, l.RightMarginPercent,
                                  l.TopMarginPercent, l.BottomMarginPercent}),
              (std::array<int, 9>{2301, 2302, 2303, 2304, 2305, 2306, 2307, 2308, 2309}));

    const CPageCalibration& c = doc.PageCalibration;
    EXPECT_EQ(c.CalibrationWaveFile, at + "cal.wav");
    // The fractions are sums of powers of two, such as 19.0625 = 19 + 1/16, so they are exact in
    // binary and can be compared without a tolerance.
    EXPECT_EQ((std::array<double, 7>{c.MaximumRmsDb, c.MinimumRmsDb, c.AverageRmsDb, c.TotalRmsDb,
                                     c.OutputVoltage, c.SoundLevelDbSpl, c.WindowMs}),
              (std::array<double, 7>{19.5, 19.25, 19.125, 19.0625, 19.75, 19.875, 19.375}));

    const CPageTetris& w = doc.PageTetris;
    EXPECT_EQ((std::array<int, 7>{w.LevelIndex, w.LevelMode, w.AdaptiveTraining, w.CurrentLevel, w.SimilarPhoneme,
                                  w.TrialsPerSession, w.TrackedPhoneme}),
              (std::array<int, 7>{5, 2002, 2003, 55, 3, 2007, 2}));
    EXPECT_EQ(w.ScoreToNextLevel, 20.5);
    EXPECT_EQ(w.PositionModes, (std::array<int, 3>{0, 1, 2}));
    // The document's own level row, 22, is stored apart from the page's CurrentLevel, 55. Loading
    // keeps both as they are; with adaptive training on, FinishOptions takes the page's value over
    // into the document.
    EXPECT_EQ(doc.CurrentLevelRow, 22);

    const CPageNoise& n = doc.PageNoise;
    EXPECT_EQ((std::array<int, 3>{n.NoiseEnabled, n.NoiseLevelMode, n.NoiseType}),
              (std::array<int, 3>{2501, 2504, 2505}));
    EXPECT_EQ(n.NoiseMarginMs, 25.5);
    EXPECT_EQ(n.NoiseSnrDb, 25.25);
    EXPECT_EQ(n.NoiseFile, at + "noise25.wav");

    EXPECT_EQ((std::array<double, 7>{sp.AnalysisHighHz, sp.AnalysisLowHz, sp.EnvelopeCutoffHz, sp.CarrierHighHz,
                                     sp.CarrierLowHz, sp.F0Hz, sp.RightGainDb}),
              (std::array<double, 7>{26.5, 26.25, 26.125, 26.75, 26.0625, 26.375, 30.25}));
    EXPECT_EQ((std::array<int, 12>{sp.AnalysisSlope, sp.AnalysisAllocation, sp.EnvelopeSlope, sp.ChannelCount,
                                   sp.CarrierSlope, sp.CarrierAllocation, sp.Comodulation, sp.CarrierType,
                                   sp.SplittingMode, sp.ProcessingEnabled, sp.Bilateral, sp.ProcessorType}),
              (std::array<int, 12>{603, 2604, 606, 200, 610, 2611, 2614, 2613, 2616, 0, 3001, 3003}));
    // Survives only because ProcessingEnabled is 0 in this file: with processing on, the load
    // would recompute the band edges and set 1 here.
    EXPECT_EQ(sp.BandEdgesValid, 2612);
    EXPECT_EQ(sp.CurrentEar, 3002);
    EXPECT_EQ(sp.LeftGainDb, 30.5);

    const CTextToSpeech& tts = doc.TextToSpeech;
    EXPECT_EQ((std::array<int, 5>{tts.SpeechVolume, tts.SpeechRate, tts.TtsEnabled, tts.TtsSpare, tts.VoiceIndex}),
              (std::array<int, 5>{2701, 2702, 2703, 2704, 2705}));
    EXPECT_EQ(tts.SpeechText, "tts");
    EXPECT_EQ(doc.TestingBlockDlg.BlockProcedureOn, 2801);
    EXPECT_EQ(doc.TestingBlockDlg.TokensPerBlock, 2802);

    // Both ears follow one pattern with e as the offset: the left ear has base 3120, so allocation
    // 3121, slope 324 and 101 channels; the right ear has base 3140, so 3141, 344 and 102.
    for (int e = 1; e <= 2; ++e) {
        const EarSettings& ear = sp.Ears[e - 1];
        const int base = 3100 + e * 20;
        const int slopes = 300 + e * 20;
        const std::string tag = e == 1 ? "L" : "R";
        EXPECT_EQ(ear.AnalysisFilterFile, "a" + tag);
        EXPECT_EQ(ear.CarrierFilterFile, "c" + tag);
        EXPECT_EQ((std::array<int, 8>{ear.AnalysisAllocation, ear.AnalysisSlope, ear.CarrierAllocation,
                                      ear.CarrierType, ear.CarrierSlope, ear.ChannelCount, ear.EnvelopeSlope,
                                      ear.ProcessorType}),
                  (std::array<int, 8>{base + 1, slopes + 4, base + 6, base + 9, slopes + 10, 100 + e, slopes + 13,
                                      base + 14}));
        EXPECT_EQ((std::array<double, 5>{ear.AnalysisHighHz, ear.AnalysisLowHz, ear.CarrierHighHz,
                                         ear.CarrierLowHz, ear.EnvelopeCutoffHz}),
                  (std::array<double, 5>{31.5 + e, 31.25 + e, 31.125 + e, 31.0625 + e, 31.375 + e}));
        EXPECT_EQ((std::array<double, 4>{ear.PreFilterLowHz, ear.PreFilterHighHz, ear.PreFilterSlope,
                                         ear.SmearingMm}),
                  (std::array<double, 4>{34.5 + e, 34.25 + e, 34.125 + e, 34.0625 + e}));
    }
    EXPECT_EQ((std::array<int, 4>{sp.BinauralEnabled, sp.Elevation, sp.SpeechAzimuth, sp.NoiseAzimuth}),
              (std::array<int, 4>{3201, 32, 3203, 3204}));
    EXPECT_EQ(sp.RovingOrSplit, 32.5);

    const CASIOControl& o = doc.ASIOControl;
    EXPECT_EQ((std::array<double, 13>{o.TargetLevel, o.RecordedLevel, o.SpeakerCenterX, o.SpeakerCenterY,
                                      o.SpeakerRadiusX, o.SpeakerRadiusY, o.SpeakerStartAngle,
                                      o.SpeakerSeparation, o.RovingAmplitude, o.SpeakerSnr, o.NoiseRoving,
                                      o.NoiseOffset, 0.0}),
              (std::array<double, 13>{33.5, 33.25, 33.125, 33.0625, 33.375, 33.75, 33.875, 33.9375, 33.03125,
                                      33.015625, 33.0078125, 33.5625, 0.0}));
    EXPECT_EQ((std::array<int, 8>{o.ShowSpeakers, o.SpeakerCount, o.SpeakerNoise, o.CustomSound, o.RandomLists,
                                  o.QuietSpeechChannel, o.RandomNoiseSpeakers, o.RandomNoiseCount}),
              (std::array<int, 8>{3303, 20, 3324, 3327, 3331, 3332, 3334, 9}));
    // Twelve speakers run from 3312 to 3323, so the two ends check both the length and the
    // position of the list.
    EXPECT_EQ(o.NoiseSpeakers[0], 3312);
    EXPECT_EQ(o.NoiseSpeakers[11], 3323);
    EXPECT_EQ(o.SpeakerNoiseFile, at + "spk.wav");
    EXPECT_EQ(o.CustomSoundFile, at + "custom.wav");
    EXPECT_EQ(o.ListFile, at + "list.txt");

    const CStereoProcessing& st = doc.StereoProcessing;
    EXPECT_EQ(st.StereoEnabled, 3401);
    // The four names differ only in their order of ear and side, so a swapped pair would go
    // unnoticed without a weight of its own for each.
    EXPECT_EQ((std::array<double, 4>{st.RightEarLeft, st.LeftEarLeft, st.RightEarRight, st.LeftEarRight}),
              (std::array<double, 4>{34.5, 34.25, 34.125, 34.0625}));
    // The same field names as in the ears, but these belong to the processor itself and hold
    // values from 37 up, where the ears hold 35 and 36 with fractions.
    EXPECT_EQ((std::array<double, 4>{sp.PreFilterLowHz, sp.PreFilterHighHz, sp.PreFilterSlope, sp.SmearingMm}),
              (std::array<double, 4>{37.5, 37.25, 37.125, 37.0625}));

    // The record is written back exactly as it was read.
    const Bytes again = doc.StatusFileBytes();
    const Bytes original = readBytes(pvtest::fixturePath("document/distinct.pvs"));
    // Checked first, so that the loop below can not read past the end of the original.
    ASSERT_EQ(again.size(), original.size());
    // Stops at the first byte that differs and gives its offset, which leads to the field; a field
    // of the wrong width would shift all that follows.
    for (std::size_t k = 0; k < again.size(); ++k) ASSERT_EQ(again[k], original[k]) << "byte " << k;
}

TEST(StatusFileLoad, GivesTheWaveOutputItsStoredVolumes) {
    pvtest::TestFolder folder;
    CPravolinDoc writer;
    writer.PageVolume.WaveLeftVolume = 1000;
    writer.PageVolume.WaveRightVolume = 2000;
    CPravolinDoc doc;
    ASSERT_TRUE(doc.WaveVolume && doc.WaveVolume->IsAvailable());
    // Full volume, the highest 16-bit value, stands here before the load, so the 1000 and 2000
    // below can only have come from the file.
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(0), 65535);
    ASSERT_TRUE(doc.LoadStatusBytes(writer.StatusFileBytes(), "levels.pvs"));
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(0), 1000);
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(1), 2000);
}

namespace {
// Records what the project selector is given. chosen starts at -1, which is also the value for no
// choice, so a test that expects -1 must check names as well to know that the call came.
struct SelectorHost : DocViewHost {
    std::vector<std::string> names;
    int chosen = -1;
    void RefreshPane(int, int, int) override {}
    void ShowProjectSelector(const std::vector<std::string>& n, int c) override {
        names = n;
        chosen = c;
    }
};
}  // namespace

// The configuration is read right after the chosen project, so the stored
// selection of choices, which follows, is what the project ends up with.
TEST(StatusFileLoad, ReadsTheChosenProjectBeforeItsStoredSelection) {
    pvtest::TestFolder folder;
    // Only Second has a section of its own, so the title and the two choices below can be read
    // only if index 1, counted from 0, picks that project.
    folder.write("small.PV",
                 "[PROJECT_LISTS]\nPROJECT_NUMBER=2\nPROJECT_SET=First\nPROJECT_SET=Second\n\n"
                 "[Second]\nCHOICE_NUMBER=2\nTOKEN_NUMBER=2\nTOKEN_LABELS=LABELS\nTOKEN_LISTS=TOKENS\n"
                 "TOKEN_PATH=tokens\nPROJECT_TITLE=Two Syllables\n\n"
                 "[LABELS]\nba\nda\n\n[TOKENS]\nba.wav 0\nda.wav 1\n");
    CPravolinDoc writer;
    writer.SubjectConfigDlg.ConfigFile = folder.file("small.PV");
    writer.SubjectConfigDlg.ChosenProject = 1;
    writer.ChoiceOffered.fill(1);
    writer.ChoiceOffered[0] = 0;

    CPravolinDoc doc;
    SelectorHost host;
    doc.SetViewHost(&host);
    pv::ScopedRecordingSink sink;
    ASSERT_TRUE(doc.LoadStatusBytes(writer.StatusFileBytes(), "project.pvs"));
    // Detached before the checks, since the host goes out of scope before the document does.
    doc.SetViewHost(nullptr);
    EXPECT_TRUE(sink->entries().empty()) << (sink->entries().empty() ? "" : sink->entries()[0].text);
    EXPECT_EQ(doc.ProjectTitle, "Two Syllables");
    EXPECT_EQ(doc.ChoiceCount, 2);
    EXPECT_EQ(host.names, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(host.chosen, 1);
    EXPECT_EQ(doc.ChoiceOffered[0], 0);
    EXPECT_EQ(doc.ChoiceOffered[1], 1);
}

TEST(StatusFileLoad, RecomputesTheBandEdgesWhenProcessingIsOn) {
    pvtest::TestFolder folder;
    for (int processing : {0, 1}) {
        CPravolinDoc writer;
        writer.SpeechProcessor.ProcessingEnabled = processing;
        writer.SpeechProcessor.BandEdgesValid = 0;
        CPravolinDoc doc;
        // No band edge can be negative, so a -1 that stays shows that no edges were computed.
        doc.SpeechProcessor.AnalysisLowerEdges[0] = -1.0;
        ASSERT_TRUE(doc.LoadStatusBytes(writer.StatusFileBytes(), "bands.pvs"));
        // With processing on, the load computes the edges and marks them valid although the file
        // says 0; with processing off, the mark and the edges stay as they were.
        EXPECT_EQ(doc.SpeechProcessor.BandEdgesValid, processing) << "processing " << processing;
        if (processing)
            EXPECT_NEAR(doc.SpeechProcessor.AnalysisLowerEdges[0], 200.0, 1e-6);
        else
            EXPECT_EQ(doc.SpeechProcessor.AnalysisLowerEdges[0], -1.0);
    }
}

// Every number of the file is checked before anything is applied: a value no
// setting can hold (not finite, a slope or margin that would size filters or
// buffers beyond reason) refuses the whole file with a message naming it.
TEST(StatusFileLoad, NumbersOutsideTheirRangeRefuseTheWholeFile) {
    pvtest::TestFolder folder;
    const double inf = std::numeric_limits<double>::infinity();
    // Not a number has a case besides infinity because each ordered comparison with it is false: a
    // check that only asks whether a value lies below or above its limits would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // setting holds the wording expected in the message, not the name of a field.
    struct Case {
        const char* setting;
        std::function<void(CPravolinDoc&)> set;
    };
    // The cases cover both ends of ranges and different holders of the same kind of number: the
    // processor, one ear or the other. 1e300 is finite and still refused, so a check for finite
    // values alone is not enough.
    const Case cases[] = {
        {"signal-to-noise ratio", [&](CPravolinDoc& d) { d.PageNoise.NoiseSnrDb = inf; }},
        {"signal-to-noise ratio", [&](CPravolinDoc& d) { d.PageNoise.NoiseSnrDb = nan; }},
        {"noise margin", [](CPravolinDoc& d) { d.PageNoise.NoiseMarginMs = 1e7; }},
        {"analysis filter slope", [](CPravolinDoc& d) { d.SpeechProcessor.AnalysisSlope = 2147483647; }},
        {"envelope filter slope", [](CPravolinDoc& d) { d.SpeechProcessor.Ears[1].EnvelopeSlope = -6; }},
        {"fundamental frequency", [](CPravolinDoc& d) { d.SpeechProcessor.F0Hz = 1e300; }},
        {"left gain", [&](CPravolinDoc& d) { d.SpeechProcessor.LeftGainDb = -inf; }},
        {"elevation", [](CPravolinDoc& d) { d.SpeechProcessor.Elevation = 91; }},
        {"pre-filter slope", [](CPravolinDoc& d) { d.SpeechProcessor.Ears[0].PreFilterSlope = 1e4; }},
        {"stereo weight", [&](CPravolinDoc& d) { d.StereoProcessing.RightEarRight = nan; }},
        {"level window length", [](CPravolinDoc& d) { d.PageCalibration.WindowMs = -1; }},
    };
    for (const Case& c : cases) {
        CPravolinDoc writer;
        writer.PageShow.PreTestDelay = 1;  // would show if anything were applied
        // Writing does not check ranges, so the bad number gets into the bytes and it is the load
        // that has to refuse it.
        c.set(writer);
        CPravolinDoc doc;
        markOptionalBlocks(doc);
        const Bytes before = doc.StatusFileBytes();
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(doc.LoadStatusBytes(writer.StatusFileBytes(), "range.pvs")) << c.setting;
        ASSERT_EQ(sink->entries().size(), 1u) << c.setting;
        EXPECT_TRUE(sink->contains("out of range")) << sink->texts()[0];
        EXPECT_TRUE(sink->contains(c.setting)) << sink->texts()[0];
        EXPECT_EQ(doc.StatusFileBytes(), before) << c.setting;
    }
}

// A chosen-project index that names none of the 100 projects leaves the
// project unchosen and loads the rest of the file, which saves as it was.
TEST(StatusFileLoad, ChosenProjectOutsideTheListLeavesTheProjectUnchosen) {
    pvtest::TestFolder folder;
    folder.write("small.PV",
                 "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=Only\n\n"
                 "[Only]\nCHOICE_NUMBER=2\nTOKEN_NUMBER=2\nTOKEN_LABELS=LABELS\nTOKEN_LISTS=TOKENS\n"
                 "TOKEN_PATH=tokens\nPROJECT_TITLE=Two Syllables\n\n"
                 "[LABELS]\nba\nda\n\n[TOKENS]\nba.wav 0\nda.wav 1\n");
    // One below the first index, one just past the last, which is 99, and one far beyond.
    for (int index : {-1, 100, 5000}) {
        CPravolinDoc writer;
        writer.SubjectConfigDlg.ConfigFile = folder.file("small.PV");
        writer.SubjectConfigDlg.ChosenProject = index;
        writer.PageShow.PreTestDelay = 321;
        const Bytes bytes = writer.StatusFileBytes();

        CPravolinDoc doc;
        // The document first loads the project, so that ProjectLoaded falling from 1 to 0 shows
        // that the status file made it let go.
        doc.SubjectConfigDlg.ConfigFile = folder.file("small.PV");
        ASSERT_TRUE(doc.SubjectConfigDlg.ReadProjectList());
        ASSERT_TRUE(doc.ReadConfiguration());
        ASSERT_EQ(doc.ProjectLoaded, 1);
        // Attached after the first read, so the names it records can only come from the load that
        // follows.
        SelectorHost host;
        doc.SetViewHost(&host);
        pv::ScopedRecordingSink sink;
        EXPECT_TRUE(doc.LoadStatusBytes(bytes, "unchosen.pvs")) << index;
        doc.SetViewHost(nullptr);
        EXPECT_TRUE(sink->entries().empty()) << index;
        EXPECT_EQ(doc.PageShow.PreTestDelay, 321) << index;
        EXPECT_EQ(doc.ProjectLoaded, 0) << index;
        EXPECT_EQ(host.names, std::vector<std::string>{"Only"}) << index;
        EXPECT_EQ(host.chosen, -1) << index;
        EXPECT_EQ(doc.SubjectConfigDlg.ChosenProjectName(), "") << index;
        // The index is kept as stored: saving again gives back even 5000.
        EXPECT_EQ(doc.StatusFileBytes(), bytes) << index;
    }
}

// A status file whose configuration is refused is said once: the refusal,
// nothing about the empty trial sequence that follows from it.
TEST(StatusFileLoad, ARefusedConfigurationIsSaidOnceAndTrue) {
    pvtest::TestFolder folder;
    folder.write("empty.PV", "");
    // The device is an endless stream, so reading it up to its end would not finish; it has to be
    // refused before that.
    struct Case {
        const char* what;
        std::string configuration;
    } cases[] = {
        {"a device", "/dev/urandom"},
        {"no file", folder.file("missing.PV")},
        {"a file with no project", folder.file("empty.PV")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPravolinDoc writer;
        writer.SubjectConfigDlg.ConfigFile = c.configuration;
        CPravolinDoc doc;
        pv::ScopedRecordingSink sink;
        doc.LoadStatusBytes(writer.StatusFileBytes(), "project.pvs");
        // At most one message: a trial sequence built over zero tokens would be refused too, with
        // a text of its own about the range, and that second message must not follow the first.
        EXPECT_LE(sink->entries().size(), 1u) << ::testing::PrintToString(sink->texts());
        EXPECT_FALSE(sink->contains("out of predefined range")) << ::testing::PrintToString(sink->texts());
        EXPECT_EQ(doc.TrialCount, 0);
    }
}
