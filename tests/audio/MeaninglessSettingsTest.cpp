// Settings that would make a stimulus meaningless are refused with a message
// naming the setting where they are read, and a processed stimulus that
// still comes out silent is not presented.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "DspTestUtil.h"
#include "ProcessingDocument.h"
#include "audio/PageNoise.h"
#include "audio/SpeechProcessor.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

// One row of the table below: a single change to the default settings, the rate to check them
// against, and the text the answer must contain.
struct Meaningless {
    const char* name;
    std::function<void(CSpeechProcessor&)> change;
    double sampleRate;  // 0: the settings alone
    const char* named;  // empty: nothing to say
};

class SettingsProblem : public ::testing::TestWithParam<Meaningless> {};

// Starting from defaults that pass, the row's change is the sole difference, so a problem reported
// can come from nothing else. ProcessorType is set before the change because a row may replace it,
// as the vocoder row does with 0.
TEST_P(SettingsProblem, NamesTheSetting)
{
    CSpeechProcessor sp;
    sp.SetDefaults();
    sp.ProcessorType = 3;  // every stage in use
    GetParam().change(sp);
    const std::string problem = sp.SettingsProblem(GetParam().sampleRate);
    // An empty expectation demands an empty answer, while other rows look for a substring, so a
    // row may give the full sentence or just the step's name.
    if (*GetParam().named == '\0')
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(GetParam().named), std::string::npos) << problem;
}

// Several refusals are paired with a row where the same value is harmless because its stage is
// unused or the number means something else. Limits are exclusive: an envelope cutoff of 11025 Hz
// is refused at 22050 Hz, whose half is exactly 11025, and accepted at 44100 Hz, whose half is
// 22050. Equal band edges, 7000 and 7000, are refused too. A prefilter upper edge of 0 is not
// compared with the lower edge: 8000 and 0 give the half-rate message, not the order one.
const Meaningless meaninglessCases[] = {
    {"defaults", [](CSpeechProcessor&) {}, 16000, ""},
    {"analysis_low_0", [](CSpeechProcessor& s) { s.AnalysisLowHz = 0; }, 0,
     "The Lowest Frequency of Step3: Analysis Filter Parameters (0 Hz) must be above 0 Hz."},
    {"analysis_low_negative", [](CSpeechProcessor& s) { s.AnalysisLowHz = -20; }, 0, "Step3"},
    {"analysis_low_0_from_a_corner_file", [](CSpeechProcessor& s) { s.AnalysisLowHz = 0, s.AnalysisAllocation = 1; },
     0, ""},
    {"analysis_edges_equal", [](CSpeechProcessor& s) { s.AnalysisLowHz = 7000; }, 0,
     "The Lowest Frequency of Step3: Analysis Filter Parameters (7000 Hz) must be below its Highest Frequency "
     "(7000 Hz)."},
    {"analysis_high_nan", [](CSpeechProcessor& s) { s.AnalysisHighHz = NAN; }, 0, "Step3"},
    {"carrier_low_0", [](CSpeechProcessor& s) { s.CarrierLowHz = 0; }, 0, "Step6: Carrier Filter Parameters"},
    {"carrier_reversed", [](CSpeechProcessor& s) { s.CarrierHighHz = 100; }, 0, "Step6"},
    {"prefilter_reversed", [](CSpeechProcessor& s) { s.PreFilterLowHz = 900; }, 0,
     "Lowest Frequency (Hz) of Step X: Filtering (900 Hz) must be below its Highest Frequency (600 Hz)."},
    {"prefilter_unused_by_the_vocoder", [](CSpeechProcessor& s) { s.PreFilterLowHz = 900, s.ProcessorType = 0; },
     16000, ""},
    {"prefilter_low_above_nyquist", [](CSpeechProcessor& s) { s.PreFilterLowHz = 8000, s.PreFilterHighHz = 0; },
     16000, "Step X: Filtering (8000 Hz) must be below half the sample rate of the sound (8000 Hz)."},
    {"envelope_0", [](CSpeechProcessor& s) { s.EnvelopeCutoffHz = 0; }, 0, "Cutoff Frequency of Step4"},
    {"envelope_0_without_a_filter", [](CSpeechProcessor& s) { s.EnvelopeCutoffHz = 0, s.EnvelopeSlope = 5; }, 0, ""},
    {"envelope_at_nyquist", [](CSpeechProcessor& s) { s.EnvelopeCutoffHz = 11025; }, 22050,
     "The Cutoff Frequency of Step4: Envelope Detector (11025 Hz) must be below half the sample rate"},
    {"envelope_fits_44k", [](CSpeechProcessor& s) { s.EnvelopeCutoffHz = 11025; }, 44100, ""},
    {"roving_negative", [](CSpeechProcessor& s) { s.RovingOrSplit = -6; }, 0, "Roving (dB)"},
    {"split_frequency_is_no_roving", [](CSpeechProcessor& s) { s.RovingOrSplit = -6, s.SplittingMode = 1; }, 0, ""},
};

// The row's name becomes part of the test's name, so it must be unique and use letters, digits and
// underscores alone, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsProblem, ::testing::ValuesIn(meaninglessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Band edges are not computed from meaningless settings: the message names
// the setting and the tables keep their values.
TEST(MeaninglessSettings, BandEdgesRefuseThemWithTheSettingsName)
{
    pv::ScopedRecordingSink sink;
    CSpeechProcessor sp;
    sp.SetDefaults();
    // A good run first fills the tables, so the value kept in first is a computed edge and the
    // later comparison can show that the refused run left it in place.
    ASSERT_TRUE(sp.ComputeBandEdges());
    const double first = sp.AnalysisLowerEdges[0];
    sp.AnalysisLowHz = 0;
    EXPECT_FALSE(sp.ComputeBandEdges());
    EXPECT_EQ(sp.AnalysisLowerEdges[0], first);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->entries()[0].text.find("Step3"), std::string::npos);
}

// A custom file is accepted or refused as a whole: a good row ahead of a bad one does not leave
// CustomLoaded at 1.
TEST(MeaninglessSettings, CustomRowsOutOfOrderAreRefusedNamingFileAndLine)
{
    pvtest::TestFolder folder;
    struct Row {
        const char* row;
        bool accepted;
    };
    // The first row is the control. The others differ from it in one respect: first pair reversed,
    // first value 0, sixth and seventh values reversed, sixth value negative, fourth value 0.
    for (const Row& r : {Row{"200 600 24 160 24 250 650 24 1", true}, Row{"600 200 24 160 24 250 650 24 1", false},
                         Row{"0 600 24 160 24 250 650 24 1", false}, Row{"200 600 24 160 24 650 250 24 1", false},
                         Row{"200 600 24 160 24 -5 650 24 1", false}, Row{"200 600 24 0 24 250 650 24 1", false}}) {
        const std::string file = folder.write("custom.vpd", std::string("2\n200 600 24 160 24 250 650 24 0\n") + r.row);
        pv::ScopedRecordingSink sink;
        CSpeechProcessor sp;
        sp.SetDefaults();
        sp.AnalysisAllocation = 2;
        sp.AnalysisFilterFile = file;
        EXPECT_EQ(sp.ComputeBandEdges(), r.accepted) << r.row;
        EXPECT_EQ(sp.CustomLoaded, r.accepted ? 1 : 0) << r.row;
        if (!r.accepted) {
            // Comparing the whole list also proves that a single message was given.
            EXPECT_EQ(sink->texts(), std::vector<std::string>{"The custom vocoder parameters in line 3 of the file " +
                                                              file + " are out of order."});
        }
    }
}

// The split frequency and its F0 guard must leave a band below half the
// token's sample rate.
TEST(MeaninglessSettings, SplitOutsideTheTokensBandIsRefused)
{
    pvtest::TestFolder folder;
    // At 16000 Hz the token's band ends at 8000 Hz, the limit the split values below are placed
    // around.
    folder.write("in.wav", dsptest::waveBytes(dsptest::testSignal(4000, 16000), 16000));
    CSpeechProcessor sp;
    sp.F0Hz = 50;
    struct Split {
        double hz;
        int part;
        bool ok;
    };
    // Part 0 may reach the limit itself, so 8000 passes and 8100 does not, and it needs a split
    // above 0. Part 1 accepts 0 but is refused at 7990: that leaves 10 Hz below 8000, less than
    // the F0Hz of 50 set above.
    for (const Split c : {Split{1000, 0, true}, Split{1000, 1, true}, Split{8000, 0, true}, Split{8100, 0, false}, Split{7990, 1, false},
                          Split{30, 0, true}, Split{0, 1, true}, Split{0, 0, false}, Split{-100, 0, false}}) {
        pv::ScopedRecordingSink sink;
        EXPECT_EQ(sp.SplitBands("in.wav", "half.wav", c.part, c.hz), c.ok) << c.hz << " " << c.part;
        // A refusal gives exactly one message and a success gives none, so a split that fails
        // silently or complains twice is caught as well.
        EXPECT_EQ(sink->entries().size(), c.ok ? 0u : 1u) << c.hz << " " << c.part;
        if (!c.ok) {
            EXPECT_NE(sink->entries()[0].text.find("Split Freq (Hz)"), std::string::npos);
        }
    }
}

TEST(MeaninglessSettings, NoiseMarginBeyondAMinuteIsRefused)
{
    pvtest::TestFolder folder;
    folder.write("s.wav", dsptest::waveBytes(dsptest::testSignal(1600, 16000), 16000));
    CPageNoise page;
    pv::Random15 rng(3);
    // 60000.5 lies just past the 60000 ms limit. NAN is false in every ordered comparison, so a
    // plain test for "greater than the limit" would let it through.
    for (double margin : {1e7, 1e300, double(INFINITY), double(NAN), 60000.5}) {
        page.NoiseMarginMs = margin;
        pv::ScopedRecordingSink sink;
        EXPECT_EQ(page.AddNoise("s.wav", "o.wav", rng), 0) << margin;
        ASSERT_EQ(sink->entries().size(), 1u) << margin;
        EXPECT_EQ(sink->entries()[0].text.rfind("The Onset/Offset of Noise Before and After Signal (", 0), 0u);
        // The refusal must leave no output file. This can be checked in the loop because the
        // accepted calls, which do write o.wav, come afterwards.
        EXPECT_FALSE(pv::path::exists(folder.file("o.wav")));
    }
    page.NoiseMarginMs = 60000;
    EXPECT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);
    // The margin is the total added, not the amount per side: 60000 ms at 16 samples per ms is
    // 960000 samples on top of the token's 1600.
    EXPECT_EQ(dsptest::samplesOf(dsptest::readAll(folder.file("o.wav"))).size(), 1600u + 960000u);
    page.NoiseMarginMs = -500;  // a negative margin adds nothing
    EXPECT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);
    EXPECT_EQ(dsptest::samplesOf(dsptest::readAll(folder.file("o.wav"))).size(), 1600u);
}

// The split frequency of splitting mode never roves the binaural source.
TEST(MeaninglessSettings, ASplitFrequencyIsNoRovingRange)
{
    pvtest::TestFolder folder;
    const auto in = dsptest::testSignal(4000, 16000);
    const std::string bytes = dsptest::waveBytes(in, 16000);
    folder.write("in.wav", bytes);
    CSpeechProcessor sp;
    // RovingOrSplit is one number with two meanings, chosen by SplittingMode: at 1 it is a
    // frequency and the roving range reads 0, at 0 it is a range in dB and the split frequency
    // reads 0.
    sp.SplittingMode = 1;
    sp.RovingOrSplit = 1000;
    EXPECT_EQ(sp.SplitFrequencyHz(), 1000);
    EXPECT_EQ(sp.RovingRangeDb(), 0);
    pv::Random15 r(3);
    sp.SetRandom(&r);
    ASSERT_TRUE(sp.ApplyRoving("in.wav", "r.wav"));
    // With a range of 0 the output must equal the input byte for byte; 1000 taken as dB would
    // change the samples.
    EXPECT_EQ(dsptest::readAll(folder.file("r.wav")), bytes);
    sp.SplittingMode = 0;
    EXPECT_EQ(sp.SplitFrequencyHz(), 0);
    EXPECT_EQ(sp.RovingRangeDb(), 1000);
}

// Through the presentation: meaningless settings and silent results end the
// trial with their message, and nothing is heard.
class MeaninglessPresentation : public ::testing::Test {
protected:
    // The token is written before the document that refers to it is built. The sink is cleared
    // last, so the message counts in the tests start from zero.
    void SetUp() override
    {
        folder.write("tokens/t.wav", dsptest::waveBytes(dsptest::testSignal(3200, 16000), 16000));
        doc = dsptest::processingDocument(folder, "t.wav");
        ASSERT_EQ(doc->SpeechProcessor.BandEdgesValid, 1);
        sink->clear();
    }
    // Members are destroyed in reverse order, so the document goes first, while its folder and the
    // message sink still exist.
    pv::ScopedRecordingSink sink;
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc;
};

TEST_F(MeaninglessPresentation, ACutOffAboveTheTokensNyquistFrequencyIsNamed)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    // 8000 Hz is exactly half the token's 16000 Hz rate, and the limit itself is already refused.
    doc->SpeechProcessor.EnvelopeCutoffHz = 8000;
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    ASSERT_EQ(sink->entries().size(), 2u) << "the settings are named once, not once per fall-back name";
    EXPECT_NE(sink->entries()[0].text.find("Step4: Envelope Detector (8000 Hz)"), std::string::npos);
    EXPECT_EQ(sink->entries()[1].text.rfind(" Can not generate processed speech for the following File: \n", 0), 0u);
    // The second way of playing a file must refuse the same settings; the device is checked after
    // both calls.
    EXPECT_EQ(doc->PlayStimulusFile("t.wav"), 0);
    EXPECT_TRUE(device.signal().empty());
}

TEST_F(MeaninglessPresentation, AnUnreadableTokenIsNamedOnce)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    // The name is replaced after the document was set up, so the failure appears when the stimulus
    // is played. Two messages are expected: the file that can not be opened, then one more.
    doc->TokenFiles[0] = "missing.wav";
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    ASSERT_EQ(sink->entries().size(), 2u) << sink->texts()[0];
    EXPECT_EQ(sink->entries()[0].text.rfind(" I can not open the following file: ", 0), 0u);
}

TEST_F(MeaninglessPresentation, ASilentProcessedSoundIsNotPresented)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    CSpeechProcessor& sp = doc->SpeechProcessor;
    // Every band above the token's Nyquist frequency: each channel is skipped.
    sp.AnalysisLowHz = sp.CarrierLowHz = 8500;
    sp.AnalysisHighHz = sp.CarrierHighHz = 9000;
    // The two-ear pass of the loop below uses the settings in Ears, so both ears get the new
    // bands; the copy has to follow the changes above.
    sp.Ears[0] = sp.Ears[1] = sp.WorkingSettings();
    // This succeeds because 8500 is below 9000 and no sample rate is involved here. The settings
    // therefore pass as meaningful, and the silence shows up only in the processed sound.
    ASSERT_TRUE(sp.ComputeBandEdges());
    for (int bilateral : {0, 1}) {
        sp.Bilateral = bilateral;
        sink->clear();
        EXPECT_EQ(doc->PlayCurrentStimulus(), 0) << bilateral;
        ASSERT_EQ(sink->entries().size(), 1u) << bilateral;
        EXPECT_EQ(sink->entries()[0].text.rfind("Sorry! The processing settings leave nothing of the following file", 0),
                  0u);
    }
    sp.Bilateral = 0;
    EXPECT_EQ(doc->PlayStimulusFile("t.wav"), 0);
    EXPECT_TRUE(device.signal().empty());
}

// When the split is refused for a two-ear stimulus, the trial must end instead of playing the
// unsplit token.
TEST_F(MeaninglessPresentation, TwoEarsInSplittingModeNeverFallBackToTheWholeSpectrum)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    CSpeechProcessor& sp = doc->SpeechProcessor;
    sp.Bilateral = 1;
    sp.SplittingMode = 1;
    sp.RovingOrSplit = 9000;  // above the token's 8000 Hz
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    ASSERT_EQ(sink->entries().size(), 2u);
    EXPECT_NE(sink->entries()[0].text.find("Split Freq (Hz)"), std::string::npos);
    // The text is compared letter for letter, so the spelling here has to match the program's
    // message.
    EXPECT_EQ(sink->entries()[1].text, "Sorry! I can not create simualtion file");
    EXPECT_FALSE(pv::path::exists(folder.file("_TEMP_OUTPUT_FILE_LEFT.wav")));
}

// A status file whose processing settings give no meaningful sound is
// refused as a whole, naming the setting, and the document stays as it was.
TEST_F(MeaninglessPresentation, StatusLoadRefusesTheFileNamingTheSetting)
{
    CSpeechProcessor& sp = doc->SpeechProcessor;
    struct Bad {
        const char* named;
        std::function<void(CSpeechProcessor&)> change;
    };
    // With Bilateral set, the message starts with the ear: Ears[0] is the left and Ears[1] the
    // right. The last case lowers the upper carrier edge to 10 Hz, yet the message names the
    // Lowest Frequency, since that is the setting required to lie below the other.
    const Bad bad[] = {
        {"Lowest Frequency of Step3", [](CSpeechProcessor& s) { s.AnalysisLowHz = 0; }},
        {"Right Implant/HA: The Cutoff Frequency of Step4",
         [](CSpeechProcessor& s) { s.Bilateral = 1, s.Ears[1].EnvelopeCutoffHz = -1; }},
        {"Left Implant/HA: The Lowest Frequency of Step6",
         [](CSpeechProcessor& s) { s.Bilateral = 1, s.Ears[0].CarrierHighHz = 10; }},
    };
    // The bytes of a status file serve as a snapshot of the document, so one comparison covers
    // everything that is saved.
    const std::vector<std::uint8_t> before = doc->StatusFileBytes();
    for (const Bad& b : bad) {
        CSpeechProcessor saved = sp;
        // sp refers to the document's own settings, so the bad value is really in the document
        // while it is saved. Saving does not refuse it; loading does.
        b.change(sp);
        ASSERT_TRUE(doc->SaveStatusFile(folder.file("bad.PVS")));
        sp = saved;
        // This confirms that the restore worked. Without it, the comparison after the refused load
        // could not tell a changed document from one that was never put back.
        ASSERT_EQ(doc->StatusFileBytes(), before);
        sink->clear();
        EXPECT_FALSE(doc->LoadStatusFile(folder.file("bad.PVS"))) << b.named;
        ASSERT_EQ(sink->entries().size(), 1u) << b.named;
        EXPECT_EQ(sink->entries()[0].text.rfind("Sorry! The status file ", 0), 0u);
        EXPECT_NE(sink->entries()[0].text.find(b.named), std::string::npos) << sink->entries()[0].text;
        EXPECT_NE(sink->entries()[0].text.find("Nothing was loaded."), std::string::npos);
        EXPECT_EQ(doc->StatusFileBytes(), before) << b.named;
    }
    // With processing off the same settings are kept as they are.
    sp.AnalysisLowHz = 0;
    // The 0 Hz edge refused in the first case above now loads without complaint and comes back as
    // 0, neither refused nor replaced by a default.
    sp.ProcessingEnabled = 0;
    ASSERT_TRUE(doc->SaveStatusFile(folder.file("off.PVS")));
    sink->clear();
    EXPECT_TRUE(doc->LoadStatusFile(folder.file("off.PVS")));
    EXPECT_EQ(sp.AnalysisLowHz, 0);
}

}  // namespace
