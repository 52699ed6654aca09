// A word-training run whose tokens are spoken by the synthetic voice, with the
// vocoder on, driven through the view by a scripted listener: every
// presentation the sound device receives must be, sample for sample, the
// trial's word spoken into a wave file and vocoded like a token file, in
// trial order, and the listener's answers are scored against those words.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "audio/WaveFileIO.h"
#include "run/EndOfRunSupport.h"

namespace {

// The words of tests/data/run/words.PV, by token.
constexpr const char* kWords[] = {"bat", "bit", "but", "dat", "dit", "bak", "pik", "bat", "dut", "pak"};
constexpr int Presentations = 2;
constexpr int Trials = 6;

std::vector<std::int16_t> samplesOf(const std::string& path) {
    pv::wave::CheckedFile c;
    EXPECT_EQ(pv::wave::readChecked(path, c), pv::wave::CheckedResult::Ok) << path;
    return c.samples;
}

struct Carrier {
    const char* name;
    int type;  // 0 band noise: each presentation draws its own noise; 1 spread sines: no draws
};
void PrintTo(const Carrier& c, std::ostream* os) { *os << c.name; }

struct SpokenWordRun : pvtest::RunFixture {
    pvtest::RecordingLevelDialogs dialogs;
    explicit SpokenWordRun(int carrierType) : RunFixture("run/words.PV", 10) {
        doc->PageTetris.AdaptiveTraining = 1;
        doc->PageTetris.TrialsPerSession = Trials;
        doc->PageShow.PresentationCount = Presentations;
        view().LevelDialogsOverride = &dialogs;
        doc->TextToSpeech.TtsEnabled = 1;
        CSpeechProcessor& sp = doc->SpeechProcessor;
        sp.ProcessingEnabled = 1;
        sp.Bilateral = 0;
        sp.CarrierType = carrierType;
        sp.AnalysisHighHz = sp.CarrierHighHz = 5000;  // below the voice's Nyquist frequency
        sp.StoreCurrentEar();
        sp.BandEdgesValid = sp.ComputeBandEdges() ? 1 : 0;
    }
};

class SpokenWords : public ::testing::TestWithParam<Carrier> {};

TEST_P(SpokenWords, EveryTrialSoundsItsWordSpokenAndVocoded) {
    SpokenWordRun r(GetParam().type);
    CPravolinDoc& d = *r.doc;
    ASSERT_EQ(d.ProjectLoaded, 1);
    ASSERT_EQ(d.WordTraining, 1);
    ASSERT_EQ(d.TextToSpeech.TtsAvailable, 1) << "espeak-ng and its voice data must be installed";
    ASSERT_EQ(d.SpeechProcessor.BandEdgesValid, 1);
    // The processing as set before the run: the run must not change it.
    const CSpeechProcessor processor = d.SpeechProcessor;

    // The generator as each presentation starts to prepare its sound.
    std::vector<std::uint32_t> states;
    r.view().WaitHook = [&states](const char* wait) {
        if (std::string(wait) == "playback") states.push_back(pv::programRandom().state());
    };
    r.view().BeginTest();
    ASSERT_EQ(d.Running, 1);
    std::vector<int> tokens, answers;
    int fixedTalker = 0;  // trials played with the fixed talker's token
    for (int p = 0; p < Trials; ++p) {
        ASSERT_EQ(d.Running, 1) << "trial " << p;
        ASSERT_EQ(d.CurrentTrial, p);
        ASSERT_EQ(r.device.sounds().size(), static_cast<std::size_t>(Presentations * (p + 1))) << "trial " << p;
        tokens.push_back(r.tokenAt(p));
        if (r.view().MatchedToken >= 0) ++fixedTalker;
        // The listener hears the word and takes the button that says it,
        // but for the second and the fifth trial, where it takes the other.
        const std::string word = kWords[r.tokenAt(p)];
        int said = -1;
        for (int i = 0; i < d.ChoiceCount; ++i)
            if (r.view().ResponseButton(i)->text().toStdString() == word) said = i;
        ASSERT_GE(said, 0) << "no button says " << word;
        const int answer = p == 1 || p == 4 ? 1 - said : said;
        answers.push_back(answer);
        r.click(answer);
    }
    EXPECT_EQ(d.Running, 0);
    // Both ways to a spoken word were taken: the fixed talker's token speaks
    // its own text, any other trial the caption of its correct choice.
    EXPECT_GT(fixedTalker, 0);
    EXPECT_LT(fixedTalker, Trials);
    EXPECT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();

    // What the device received: each presentation of each trial, in order.
    const std::vector<std::vector<float>> sounds = r.device.sounds();
    ASSERT_EQ(sounds.size(), static_cast<std::size_t>(Presentations * Trials));
    ASSERT_EQ(states.size(), sounds.size());
    CTextToSpeech voice;
    voice.TtsAvailable = 1;
    voice.SpeechRate = d.TextToSpeech.SpeechRate;
    voice.SpeechVolume = d.TextToSpeech.SpeechVolume;
    voice.VoiceIndex = d.TextToSpeech.VoiceIndex;
    ASSERT_TRUE(voice.CreateVoice());
    const std::string spokenPath = r.folder.file("expected_spoken.wav");
    const std::string vocodedPath = r.folder.file("expected_vocoded.wav");
    std::vector<std::vector<float>> heard;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const int t = tokens[k / Presentations];
        SCOPED_TRACE("trial " + std::to_string(k / Presentations) + " (" + kWords[t] + "), presentation " +
                     std::to_string(k % Presentations));
        ASSERT_TRUE(voice.SpeakToWaveFile(kWords[t], spokenPath));
        CSpeechProcessor sp = processor;
        pv::Random15 random(states[k]);
        sp.SetRandom(&random);
        ASSERT_EQ(sp.Vocode(spokenPath, vocodedPath), 1);
        const std::vector<float> expected = pvtest::asPlayed(samplesOf(vocodedPath));
        ASSERT_GT(expected.size(), 22050u / 10 * 2) << "a word of speech";
        const pvtest::LinedUp played = pvtest::lineUp(sounds[k], expected);
        ASSERT_TRUE(played.fits) << "captured " << sounds[k].size() << " values, expected " << expected.size();
        EXPECT_TRUE(played.silentAfter) << "more sound after the word";
        EXPECT_EQ(played.part, expected);
        heard.push_back(played.part);
    }
    // Without noise carriers the sound is the word's alone: every
    // presentation of a word sounds the same, and different words differ
    // (the text spoken is the trial's own, kept apart from every other).
    if (GetParam().type == 1) {
        for (std::size_t a = 0; a < heard.size(); ++a)
            for (std::size_t b = a + 1; b < heard.size(); ++b) {
                const bool sameWord =
                    std::string(kWords[tokens[a / Presentations]]) == kWords[tokens[b / Presentations]];
                EXPECT_EQ(heard[a] == heard[b], sameWord) << "presentations " << a << " and " << b;
            }
    }

    // The answers were scored against the words heard.
    for (int p = 0; p < Trials; ++p) EXPECT_EQ(d.Responses[static_cast<std::size_t>(p)], answers[static_cast<std::size_t>(p)]) << p;
    EXPECT_EQ(d.CorrectCount, Trials - 2);
    EXPECT_NEAR(d.RunScore, 100.0 * (Trials - 2) / Trials, 1e-9);
    EXPECT_EQ(d.RunsFinished, 1);
}

INSTANTIATE_TEST_SUITE_P(Carriers, SpokenWords,
                         ::testing::Values(Carrier{"NoiseBands", 0}, Carrier{"SpreadSines", 1}),
                         [](const ::testing::TestParamInfo<Carrier>& i) { return std::string(i.param.name); });

}  // namespace
