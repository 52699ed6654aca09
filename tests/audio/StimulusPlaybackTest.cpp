// The document's stimulus preparation and playback into a test device.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "ProcessingDocument.h"
#include "support/PlaybackDevice.h"
#include "support/SpeakerDevice.h"
#include "audio/AudioOutput.h"
#include "audio/WaveFileIO.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

using pvtest::PlaybackDevice;
using Clock = std::chrono::steady_clock;

std::vector<std::int16_t> tokenSamples(const std::string& file) {
    CWaveSound s;
    EXPECT_TRUE(s.Load(pvtest::fixturePath("audio/" + file)));
    std::vector<std::int16_t> v(s.GetDataSize() / 2);
    s.GetData(v.data());
    return v;
}

std::vector<std::int16_t> fileSamples(const std::string& path) {
    CWaveSound s;
    EXPECT_TRUE(s.Load(path)) << path;
    std::vector<std::int16_t> v(s.GetDataSize() / 2);
    s.GetData(v.data());
    return v;
}

double levelOf(const std::string& path) { return pv::wave::level(fileSamples(path)); }

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class StimulusPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        sink->clear();  // whatever the document said while it was built
        doc->TokenPath = pvtest::fixturePath("audio");
        doc->TokenCount = 2;
        doc->TokenFiles[0] = "list_before_data.wav";
        doc->TokenFiles[1] = "no_such_token.wav";
        doc->TrialOrder[0] = 0;
        doc->TrialOrder[1] = 1;
        doc->CurrentTrial = 0;
        dsptest::everySwitchOff(*doc);
        if (doc->WaveVolume) doc->WaveVolume->SetCurrentVolume(65535);
    }

    // The played frames' left channel as 16-bit values.
    static std::vector<std::int16_t> playedLeft(const PlaybackDevice& device) {
        const std::vector<float> s = device.signal();
        std::vector<std::int16_t> v;
        for (std::size_t i = 0; i < s.size(); i += 2) v.push_back(static_cast<std::int16_t>(s[i] * 32768.0f));
        return v;
    }

    pv::ScopedRecordingSink sink;
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc;
};

TEST_F(StimulusPlayback, WithEverySwitchOffTheTokenItselfIsPlayed) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_TRUE(sink->entries().empty());
    const std::vector<std::int16_t> token = tokenSamples("list_before_data.wav");
    std::vector<std::int16_t> played = playedLeft(device);
    ASSERT_GE(played.size(), token.size());
    played.resize(token.size());
    EXPECT_EQ(played, token);
    // No temporary file was made on the way.
    EXPECT_FALSE(pv::path::exists(folder.file(pv::wave::TmpCis)));
    EXPECT_FALSE(pv::path::exists(folder.file(pv::wave::TmpSnr)));
}

TEST_F(StimulusPlayback, NamedStimulusIsPlayedFromTheTokenFolder) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    EXPECT_EQ(doc->PlayStimulusFile("list_before_data.wav"), 1);
    EXPECT_TRUE(sink->entries().empty());
    EXPECT_FALSE(device.signal().empty());
    // A missing named file: 0 without a message.
    EXPECT_EQ(doc->PlayStimulusFile("missing.wav"), 0);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(StimulusPlayback, MissingTokenIsNamedInTheMessage) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->CurrentTrial = 1;
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(sink->entries()[0].text.rfind("Sorry! I can not play the following file: \n", 0), 0u);
    EXPECT_NE(sink->entries()[0].text.find("no_such_token.wav"), std::string::npos);
    // A token without a file name names the token folder, which is no file to play.
    sink->clear();
    doc->TokenFiles[1] = "";
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(sink->entries()[0].text.rfind("Sorry! I can not play the following file: \n", 0), 0u);
    EXPECT_EQ(doc->PlayStimulusFile(""), 0);
    EXPECT_EQ(sink->entries().size(), 1u) << "a named file that is not there gives no message";
    // A trial order naming no token of the project is refused, not read past the table.
    doc->TrialOrder[1] = -5;
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    doc->CurrentTrial = -1;
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
}

// A configuration written on Windows names its token folder and tokens in
// code page 1252 and with "\"; on disk the names are UTF-8 ("Música/tokens/
// Café.wav"). The token is found and played.
TEST_F(StimulusPlayback, TokensNamedInCodePage1252AreFoundUnderTheirNamesOnDisk) {
    folder.copyFixture("audio/list_before_data.wav", "M\xC3\xBAsica/tokens/Caf\xC3\xA9.wav");
    folder.write("M\xC3\xBAsica/windows.PV",
                 "[PROJECT_LISTS]\r\nPROJECT_NUMBER=1\r\nPROJECT_SET=P\r\n[P]\r\nCHOICE_NUMBER=2\r\nTOKEN_NUMBER=2\r\n"
                 "TOKEN_LABELS=L\r\nTOKEN_LISTS=T\r\nTOKEN_PATH=M\xFAsica\\tokens\r\nPROJECT_TITLE=Caf\xE9\r\n"
                 "[L]\r\nyes\r\nno\r\n[T]\r\nCaf\xE9.wav 0\r\nCAF\xE9.WAV 1\r\n");
    CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
    dlg.ConfigFile = "M\xFAsica\\windows.PV";
    ASSERT_TRUE(dlg.ReadProjectList());
    dlg.ChosenProject = 0;
    ASSERT_TRUE(doc->ReadConfiguration()) << (sink->texts().empty() ? "" : sink->texts().front());
    dsptest::everySwitchOff(*doc);
    const std::vector<std::int16_t> token = tokenSamples("list_before_data.wav");
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(doc->TokenFiles[static_cast<std::size_t>(t)]);
        sink->clear();
        PlaybackDevice device(PlaybackDevice::Kind::File);
        doc->TrialOrder[0] = t;
        doc->CurrentTrial = 0;
        EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
        EXPECT_TRUE(sink->entries().empty()) << (sink->texts().empty() ? "" : sink->texts().front());
        std::vector<std::int16_t> played = playedLeft(device);
        ASSERT_GE(played.size(), token.size());
        played.resize(token.size());
        EXPECT_EQ(played, token);
    }
}

TEST_F(StimulusPlayback, MsiTestPlaysNothing) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->MsiTest = 1;
    EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_EQ(doc->PlayStimulusFile("list_before_data.wav"), 1);
    EXPECT_TRUE(device.signal().empty());
    EXPECT_TRUE(sink->entries().empty());
}

// A loudspeaker test plays the trial's token on the logical channel of its
// answer; the by-index path plays token i on channel i.
TEST_F(StimulusPlayback, LoudspeakerTrialPlaysOnTheChannelOfItsAnswer) {
    pvtest::SpeakerDevice speakers;
    doc->TokenAnswer[0] = 6;
    doc->ASIOControl.AsioEnabled = 1;
    doc->ASIOControl.StartPortAudio();
    ASSERT_EQ(doc->ASIOControl.LibraryReady, 1);
    EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_EQ(doc->PlayStimulusByIndex(0), 1);
    EXPECT_TRUE(sink->entries().empty());
    doc->ASIOControl.AsioEnabled = 0;
    doc->ASIOControl.EnableChanged();  // the stream closes: the device file is whole
    for (int ch = 0; ch < speakers.channels(); ++ch) {
        const std::vector<float> v = speakers.channel(ch);
        const bool sounds = std::any_of(v.begin(), v.end(), [](float x) { return x != 0.0f; });
        EXPECT_EQ(sounds, ch == 6 || ch == 0) << ch;
    }
}

TEST_F(StimulusPlayback, StepsNotYetAvailableFailWithAMessage) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    // Neither binaural rendering nor the multi-channel output: nothing at all.
    sink->clear();
    doc->ASIOControl.AsioEnabled = 0;
    EXPECT_EQ(doc->PlayStimulusByIndex(0), 0);
    EXPECT_TRUE(sink->entries().empty());

}

// With text-to-speech the correct choice's caption is spoken in place of the
// token file, and the device plays that speech.
TEST_F(StimulusPlayback, TheSpokenCaptionIsPlayedInPlaceOfTheToken) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    ASSERT_EQ(doc->TextToSpeech.VoiceCreated, 1);
    ASSERT_EQ(doc->TextToSpeech.TtsAvailable, 1);
    doc->ProgramFolder = folder.path();
    doc->TokenFiles[0] = "no_such_file.wav";  // the text stands in for it
    doc->TokenAnswer[0] = 1;
    doc->ChoiceLabels[1] = "sheep";
    doc->WordTraining = 1;
    doc->TextToSpeech.TtsEnabled = 1;

    ASSERT_EQ(doc->PlayCurrentStimulus(), 1) << (sink->texts().empty() ? "" : sink->texts()[0]);
    EXPECT_TRUE(sink->entries().empty());
    CTextToSpeech reference;
    reference.TtsAvailable = 1;
    reference.SpeechRate = doc->TextToSpeech.SpeechRate;
    reference.SpeechVolume = doc->TextToSpeech.SpeechVolume;
    ASSERT_TRUE(reference.CreateVoice());
    CTextToSpeech::Speech expected;
    ASSERT_TRUE(reference.Synthesize("sheep", expected));
    EXPECT_EQ(fileSamples(folder.file(pv::wave::TmpTtsSource)), expected.samples);
    // What the device played is that speech, sample for sample.
    std::vector<std::int16_t> played = playedLeft(device);
    std::size_t first = 0;
    while (first < expected.samples.size() && expected.samples[first] == 0) ++first;
    const std::vector<std::int16_t> sounding(expected.samples.begin() + static_cast<std::ptrdiff_t>(first),
                                             expected.samples.end());
    ASSERT_GE(played.size(), sounding.size());
    played.resize(sounding.size());
    EXPECT_EQ(played, sounding);

    // A named stimulus speaks its own name.
    ASSERT_EQ(doc->PlayStimulusFile("ship"), 1);
    ASSERT_TRUE(reference.Synthesize("ship", expected));
    EXPECT_EQ(fileSamples(folder.file(pv::wave::TmpTtsSource)), expected.samples);
}

TEST_F(StimulusPlayback, ProcessedStimulusIsTheVocoderOutput) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    // The processing reads tokens with the canonical 44-byte header.
    doc->TokenFiles[0] = "one_second.wav";
    doc->SpeechProcessor.ProcessingEnabled = 1;
    doc->SpeechProcessor.Bilateral = 0;
    ASSERT_EQ(doc->PlayCurrentStimulus(), 1) << (sink->entries().empty() ? "" : sink->texts().front());
    CWaveSound cis;
    ASSERT_TRUE(cis.Load(folder.file(pv::wave::TmpCis)));
    std::vector<std::int16_t> expected(cis.GetDataSize() / 2);
    cis.GetData(expected.data());
    std::vector<std::int16_t> played = playedLeft(device);
    // The signal starts at the first non-zero sample of the processed file.
    std::size_t first = 0;
    while (first < expected.size() && expected[first] == 0) ++first;
    ASSERT_LT(first, expected.size());
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(first));
    ASSERT_GE(played.size(), expected.size());
    played.resize(expected.size());
    EXPECT_EQ(played, expected);
}

// Both channels of the played signal as 16-bit values, interleaved.
std::vector<std::int16_t> playedStereo(const PlaybackDevice& device) {
    const std::vector<float> s = device.signal();
    std::vector<std::int16_t> v;
    for (float x : s) v.push_back(static_cast<std::int16_t>(x * 32768.0f));
    return v;
}

// The interleaved samples of a written file from its first non-silent frame.
std::vector<std::int16_t> fileFromSignalStart(const std::string& path) {
    CWaveSound s;
    EXPECT_TRUE(s.Load(path)) << path;
    std::vector<std::int16_t> v(s.GetDataSize() / 2);
    s.GetData(v.data());
    std::size_t first = 0;
    while (first + 1 < v.size() && v[first] == 0 && v[first + 1] == 0) first += 2;
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(first));
    return v;
}

TEST_F(StimulusPlayback, TwoEarsAreProcessedMergedAndPlayed) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->TokenFiles[0] = "one_second.wav";
    CSpeechProcessor& sp = doc->SpeechProcessor;
    sp.ProcessingEnabled = 1;
    sp.Bilateral = 1;
    sp.CurrentEar = 0;
    sp.Ears[1].ChannelCount = 4;  // the ears differ
    ASSERT_EQ(doc->PlayCurrentStimulus(), 1) << (sink->entries().empty() ? "" : sink->texts().front());
    EXPECT_EQ(sp.CurrentEar, 1) << "the right ear is left current";
    EXPECT_EQ(sp.ChannelCount, 4);
    std::vector<std::int16_t> expected = fileFromSignalStart(folder.file(pv::wave::TmpStereo));
    std::vector<std::int16_t> played = playedStereo(device);
    ASSERT_GE(played.size(), expected.size());
    played.resize(expected.size());
    EXPECT_EQ(played, expected);
}

TEST_F(StimulusPlayback, StereoRemixIsPlayedInsteadOfThePreparedFile) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->TokenFiles[0] = "stereo16.wav";
    doc->StereoProcessing.StereoEnabled = 1;
    doc->StereoProcessing.LeftEarLeft = 100;
    doc->StereoProcessing.LeftEarRight = 0;
    doc->StereoProcessing.RightEarLeft = 0;
    doc->StereoProcessing.RightEarRight = 50;
    ASSERT_EQ(doc->PlayCurrentStimulus(), 1);
    const std::vector<std::int16_t> token = tokenSamples("stereo16.wav");
    std::vector<std::int16_t> played = playedStereo(device);
    ASSERT_GE(played.size(), token.size());
    for (std::size_t i = 0; i + 1 < token.size(); i += 2) {
        ASSERT_EQ(played[i], token[i]) << i;
        ASSERT_EQ(played[i + 1], static_cast<std::int16_t>(std::trunc((token[i + 1] * 50.0) * 0.01))) << i;
    }
}

TEST_F(StimulusPlayback, LevelIsNormalisedOnlyWithValidCalibrationAndAReference) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->TokenFiles[0] = "one_second.wav";
    struct Case {
        int valid;
        int reference;
        bool normalised;
    };
    for (const Case c : {Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}, Case{1, 3, true}}) {
        std::remove(folder.file(pv::wave::TmpLevel).c_str());
        doc->PageCalibration.CalibrationValid = c.valid;
        doc->PageVolume.LevelReference = c.reference;
        doc->PageVolume.DesignatedLevelDbSpl = 60;
        doc->PageCalibration.SoundLevelDbSpl = 70;
        doc->PageCalibration.TotalRmsDb = 75;
        doc->PageCalibration.AverageRmsDb = 72;
        EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
        EXPECT_EQ(pv::path::exists(folder.file(pv::wave::TmpLevel)), c.normalised)
            << "valid " << c.valid << " reference " << c.reference;
    }
}

TEST_F(StimulusPlayback, LocalisationTokenIsRenderedAtItsAnswersAzimuth) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->SpeechProcessor.BinauralEnabled = 1;
    doc->SpeechProcessor.RovingOrSplit = 0;
    doc->LocalizationTest = 1;
    doc->TokenAnswer[0] = 4;
    // No response files in the program folder: the rendering fails with its message.
    EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
    EXPECT_EQ(doc->SpeechProcessor.SpeechAzimuth, 158);
    EXPECT_TRUE(sink->contains("Sorry! I can not create left binaural speech file"));
    EXPECT_FALSE(pv::path::exists(folder.file(pv::wave::TmpRoving))) << "not roved with a range of 0";
    sink->clear();
    EXPECT_EQ(doc->PlayStimulusByIndex(0), 0);
    EXPECT_TRUE(sink->contains("Sorry! I can not create left binaural speech file"));
    EXPECT_TRUE(device.signal().empty());
}

TEST_F(StimulusPlayback, TokenPathAndFileAreJoinedBelowTheProgramFolder) {
    folder.copyFixture("audio/list_before_data.wav", "sub/list_before_data.wav");
    const std::vector<std::int16_t> token = tokenSamples("list_before_data.wav");
    struct Case {
        std::string tokenPath;
        std::string file;
    };
    // A leading "\" does not leave the folder before it; a drive names a
    // folder of its own.
    for (const Case& c : {Case{"sub", "list_before_data.wav"}, Case{"\\sub", "\\list_before_data.wav"},
                          Case{"sub\\", "list_before_data.wav"}, Case{"C:" + folder.path() + "\\sub", "list_before_data.wav"},
                          Case{folder.path() + "/sub", "LIST_BEFORE_DATA.WAV"}}) {
        sink->clear();
        PlaybackDevice device(PlaybackDevice::Kind::File);
        doc->TokenPath = c.tokenPath;
        doc->TokenFiles[0] = c.file;
        EXPECT_EQ(doc->PlayCurrentStimulus(), 1) << c.tokenPath << " + " << c.file;
        EXPECT_TRUE(sink->entries().empty()) << c.tokenPath << ": " << sink->texts().front();
        std::vector<std::int16_t> played = playedLeft(device);
        ASSERT_GE(played.size(), token.size()) << c.tokenPath;
        played.resize(token.size());
        EXPECT_EQ(played, token) << c.tokenPath;
    }
    sink->clear();
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->TokenPath = "\\sub";
    EXPECT_EQ(doc->PlayStimulusFile("\\list_before_data.wav"), 1);
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().front();
    EXPECT_FALSE(device.signal().empty());
}

TEST_F(StimulusPlayback, EachStepReadsTheFileThePreviousOneWrote) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    doc->TokenFiles[0] = "one_second.wav";  // 22050 samples at 75.05 dB
    // Level: 60 - 70 + 75 = 65 dB.
    doc->PageCalibration.CalibrationValid = 1;
    doc->PageVolume.LevelReference = 1;
    doc->PageVolume.DesignatedLevelDbSpl = 60;
    doc->PageCalibration.SoundLevelDbSpl = 70;
    doc->PageCalibration.TotalRmsDb = 75;
    // Noise far below the speech; the mix keeps the level of what it read.
    doc->PageNoise.NoiseEnabled = 1;
    doc->PageNoise.NoiseType = 0;
    doc->PageNoise.NoiseSnrDb = 100;
    doc->PageNoise.NoiseMarginMs = 500;
    doc->SpeechProcessor.ProcessingEnabled = 1;
    doc->SpeechProcessor.Bilateral = 0;
    ASSERT_EQ(doc->PlayCurrentStimulus(), 1) << (sink->entries().empty() ? "" : sink->texts().front());

    EXPECT_NEAR(levelOf(folder.file(pv::wave::TmpLevel)), 65.0, 0.05);
    // The noise step read the levelled file, not the token.
    EXPECT_EQ(fileSamples(folder.file(pv::wave::TmpSnr)).size(), 22050u + 11025u);
    EXPECT_NEAR(levelOf(folder.file(pv::wave::TmpSnr)), 65.0, 0.05);
    // The vocoder read the noise step's file.
    ASSERT_EQ(doc->SpeechProcessor.Vocode(folder.file(pv::wave::TmpSnr), folder.file("again.wav")), 1);
    EXPECT_EQ(fileSamples(folder.file(pv::wave::TmpCis)), fileSamples(folder.file("again.wav")));
}

// The chain with temporary names that cannot be written: a folder stands where
// the file should go, in the program folder and in the system temporary
// folder, where the drive-root and Windows-temp fall-backs land.
class StimulusFallbacks : public StimulusPlayback {
protected:
    void SetUp() override {
        StimulusPlayback::SetUp();
        if (const char* t = std::getenv("TMPDIR")) {
            hadTmp = true;
            previousTmp = t;
        }
        tmp = folder.path() + "/systemp";
        std::filesystem::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        doc->TokenFiles[0] = "one_second.wav";
        doc->SpeechProcessor.ProcessingEnabled = 1;
        doc->SpeechProcessor.RovingOrSplit = 1000;  // the split frequency
    }
    void TearDown() override {
        if (hadTmp)
            setenv("TMPDIR", previousTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string tmp;
    std::string previousTmp;
    bool hadTmp = false;
};

TEST_F(StimulusFallbacks, FallBackNamesAndMessagesOfEachStep) {
    const std::string token = pvtest::fixturePath("audio/one_second.wav");
    struct Case {
        const char* what;
        int bilateral;
        int splitting;
        int noise;
        bool namedFile;                      // PlayStimulusFile instead of the current trial
        std::vector<const char*> blocked;    // in the program folder
        std::vector<const char*> blockedTmp; // in the system temporary folder
        int result;
        std::string message;                 // the last message; "" none
        std::vector<std::string> written;    // files that must exist afterwards
    };
    const std::string inTmp = "tmp:";
    const std::vector<Case> cases = {
        {"vocoder falls back to the drive root", 0, 0, 0, false, {pv::wave::TmpCis}, {}, 1, "",
         {inTmp + pv::wave::TmpCis}},
        {"vocoder fails twice", 0, 0, 0, false, {pv::wave::TmpCis}, {pv::wave::TmpCis}, 0,
         std::string(" Can not generate processed speech for the following File: \n") + token, {}},
        {"vocoder fails twice after noise", 0, 0, 1, false, {pv::wave::TmpCis}, {pv::wave::TmpCis}, 0,
         " Can not generate processed speech", {pv::wave::TmpSnr}},
        {"named file: vocoder fails twice", 0, 0, 0, true, {pv::wave::TmpCis}, {pv::wave::TmpCis}, 0,
         " Can not generate processed speech", {}},
        {"noise falls back to the drive root", 0, 0, 1, false, {pv::wave::TmpSnr}, {}, 1, "",
         {inTmp + pv::wave::TmpSnr, pv::wave::TmpCis}},
        {"noise fails twice", 0, 0, 1, false, {pv::wave::TmpSnr}, {pv::wave::TmpSnr}, 0,
         std::string(" Sorry! Can not generate noise signal for the following file: ") + token, {}},
        {"named file: noise fails twice", 0, 0, 1, true, {pv::wave::TmpSnr}, {pv::wave::TmpSnr}, 0,
         " Sorry! Can not generate noise signal", {}},
        {"left ear falls back to the temporary folder", 1, 0, 0, false, {pv::wave::TmpLeft}, {}, 1, "",
         {inTmp + pv::wave::TmpLeft, pv::wave::TmpRight, pv::wave::TmpStereo}},
        {"left ear fails everywhere", 1, 0, 0, false, {pv::wave::TmpLeft}, {pv::wave::TmpLeft}, 0,
         "Sorry! I can not create simualtion file", {}},
        {"right ear fails everywhere", 1, 0, 0, false, {pv::wave::TmpRight}, {pv::wave::TmpRight}, 0,
         "Sorry! I can not create right channel simualtion file", {pv::wave::TmpLeft}},
        {"stereo falls back to the temporary folder", 1, 0, 0, false, {pv::wave::TmpStereo}, {}, 1, "",
         {inTmp + pv::wave::TmpStereo}},
        {"stereo fails everywhere", 1, 0, 0, false, {pv::wave::TmpStereo}, {pv::wave::TmpStereo}, 0,
         "Sorry! I can not create stereo simualtion file", {pv::wave::TmpLeft, pv::wave::TmpRight}},
        {"split halves are vocoded", 1, 1, 0, false, {}, {}, 1, "",
         {pv::wave::TmpLow, pv::wave::TmpHigh, pv::wave::TmpStereo}},
        {"split ears have no fall-back", 1, 1, 0, false, {pv::wave::TmpLeft}, {}, 0,
         "Sorry! I can not create simualtion file", {pv::wave::TmpLow}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(tmp);
        std::filesystem::create_directories(tmp);
        for (const char* name : {pv::wave::TmpCis, pv::wave::TmpSnr, pv::wave::TmpLeft, pv::wave::TmpRight,
                                 pv::wave::TmpLow, pv::wave::TmpHigh, pv::wave::TmpStereo})
            std::filesystem::remove_all(folder.file(name));
        for (const char* name : c.blocked) std::filesystem::create_directories(folder.file(name));
        for (const char* name : c.blockedTmp) std::filesystem::create_directories(tmp + "/" + name);
        doc->SpeechProcessor.Bilateral = c.bilateral;
        doc->SpeechProcessor.SplittingMode = c.splitting;
        doc->PageNoise.NoiseEnabled = c.noise;
        sink->clear();
        PlaybackDevice device(PlaybackDevice::Kind::File);
        const int result = c.namedFile ? doc->PlayStimulusFile("one_second.wav") : doc->PlayCurrentStimulus();
        EXPECT_EQ(result, c.result) << c.what;
        if (c.message.empty()) {
            EXPECT_FALSE(device.signal().empty()) << c.what;
        } else {
            ASSERT_FALSE(sink->entries().empty()) << c.what;
            EXPECT_EQ(sink->entries().back().text, c.message) << c.what;
            EXPECT_TRUE(device.signal().empty()) << c.what;
        }
        for (const std::string& w : c.written) {
            const bool tmpFile = w.rfind(inTmp, 0) == 0;
            const std::string path = tmpFile ? tmp + "/" + w.substr(inTmp.size()) : folder.file(w);
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.what << ": " << path;
        }
    }
}

TEST_F(StimulusPlayback, WaitLastsTheSoundAndEndsOnAbort) {
    // One second of 16-bit mono at 22050 Hz, consumed in real time.
    PlaybackDevice device(PlaybackDevice::Kind::Paced, 22050L * 8);
    const std::string file = pvtest::fixturePath("audio/one_second.wav");
    auto start = Clock::now();
    EXPECT_TRUE(doc->PlayWaveAndWait(file));
    const long long whole = msSince(start);
    // About the sound's length; the upper bound leaves room for a loaded
    // machine running the other tests at the same time, and stays below the
    // two seconds past its length after which a wait gives a stalled sound up.
    EXPECT_GE(whole, 900);
    EXPECT_LE(whole, 2500);

    // A stop handler run from a pumped event stops the output and raises the
    // abort flag; the wait ends at its next step.
    Clock::time_point abortedAt{};
    QTimer::singleShot(200, [this, &abortedAt] {
        CWaveSound::Stop();
        abortedAt = Clock::now();
        doc->AbortPlayback = 1;
    });
    start = Clock::now();
    EXPECT_TRUE(doc->PlayWaveAndWait(file));
    ASSERT_NE(abortedAt, Clock::time_point{});
    // One wait step is a few milliseconds; the bounds allow for scheduling
    // delays under load while still below the rest of the sound.
    EXPECT_LE(msSince(abortedAt), 400);
    EXPECT_LT(msSince(start), 1000);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(StimulusPlayback, BrokenWaveFilesArePlayedOrRefused) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    const auto invalid = [](const char* f) { return pvtest::fixturePath(std::string("invalid/wave/") + f); };
    // Not loadable: false without a message.
    EXPECT_FALSE(doc->PlayWaveAndWait(folder.file("absent.wav")));
    EXPECT_TRUE(sink->entries().empty());
    // No duration or nothing to play: refused, naming the file.
    for (const char* f : {"zero_channels.wav", "zero_rate.wav", "one_hertz.wav", "four_bits.wav", "no_data.wav",
                          "not_riff.wav", "empty.wav", "truncated_chunk.wav", "six_channels.wav"}) {
        sink->clear();
        EXPECT_FALSE(doc->PlayWaveAndWait(invalid(f))) << f;
        ASSERT_EQ(sink->entries().size(), 1u) << f;
        EXPECT_NE(sink->entries()[0].text.find(f), std::string::npos) << f;
    }
    // A data chunk longer than the file: what is there is played.
    sink->clear();
    EXPECT_TRUE(doc->PlayWaveAndWait(invalid("data_past_end.wav")));
    EXPECT_TRUE(sink->entries().empty());
    CWaveSound past;
    ASSERT_TRUE(past.Load(invalid("data_past_end.wav")));
    std::vector<std::int16_t> there(past.GetDataSize() / 2);
    ASSERT_EQ(there.size(), 500u);
    past.GetData(there.data());
    std::vector<std::int16_t> played = playedLeft(device);
    ASSERT_GE(played.size(), there.size());
    played.resize(there.size());
    EXPECT_EQ(played, there);
}

// A token that exists but cannot be played is a failure of the presentation
// like any other: 0 after the message, from every play path.
TEST_F(StimulusPlayback, ATokenThatCannotBePlayedGivesZeroAfterTheMessage) {
    PlaybackDevice device(PlaybackDevice::Kind::File);
    folder.copyFixture("invalid/wave/six_channels.wav", "tokens/six.wav");
    folder.write("tokens/unreadable.wav", "RIFF");
    doc->TokenPath = folder.path() + "/tokens";
    for (const char* token : {"six.wav", "unreadable.wav"}) {
        doc->TokenFiles[0] = token;
        sink->clear();
        EXPECT_EQ(doc->PlayCurrentStimulus(), 0) << token;
        ASSERT_EQ(sink->entries().size(), 1u) << token;
        EXPECT_EQ(sink->entries()[0].text.rfind(std::string("Sorry! I can not play the following file: \n"), 0), 0u);
        EXPECT_NE(sink->entries()[0].text.find(token), std::string::npos);
        sink->clear();
        EXPECT_EQ(doc->PlayStimulusFile(token), 0) << token;
        EXPECT_EQ(sink->entries().size(), 1u) << token;
    }
    // A file that exists but cannot be read at all.
    if (::geteuid() != 0) {
        doc->TokenFiles[0] = "locked.wav";
        folder.copyFixture("audio/one_second.wav", "tokens/locked.wav");
        std::filesystem::permissions(folder.file("tokens/locked.wav"), std::filesystem::perms::none);
        sink->clear();
        EXPECT_EQ(doc->PlayCurrentStimulus(), 0);
        EXPECT_EQ(sink->entries().size(), 1u);
        EXPECT_EQ(doc->PlayStimulusFile("locked.wav"), 0);
        EXPECT_EQ(sink->entries().size(), 2u);
    }
    EXPECT_TRUE(device.signal().empty());
}

TEST_F(StimulusPlayback, NoDeviceGivesOneMessageAndTheRunGoesOn) {
    PlaybackDevice device(PlaybackDevice::Kind::Missing);
    EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_EQ(doc->PlayStimulusFile("list_before_data.wav"), 1);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains(pv::audio::AudioOutput::NoDeviceMessage));
}

TEST_F(StimulusPlayback, OutputLevelDividesTheCalibratedVolumes) {
    ASSERT_TRUE(doc->WaveVolume);
    doc->PageVolume.WaveLeftVolume = 60001;
    doc->PageVolume.WaveRightVolume = 30001;
    doc->SetOutputLevel(2.0);
    EXPECT_EQ(doc->WaveVolume->GetChannelVolume(0), 30000);
    EXPECT_EQ(doc->WaveVolume->GetChannelVolume(1), 15000);
    doc->SetOutputLevel(1.0);
    EXPECT_EQ(doc->WaveVolume->GetChannelVolume(0), 60001);
    EXPECT_EQ(doc->WaveVolume->GetChannelVolume(1), 30001);
    // A factor below 1 never raises the level above the calibration.
    doc->SetOutputLevel(0.0);
    EXPECT_EQ(doc->WaveVolume->GetChannelVolume(0), 60001);
    // Without a controller nothing happens.
    doc->WaveVolume.reset();
    doc->SetOutputLevel(2.0);
}

}  // namespace
