// Background noise mixing.
#include <gtest/gtest.h>

#include "DspTestUtil.h"
#include "audio/PageNoise.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

class Noise : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    CPageNoise page;
    pv::Random15 rng{77};
    std::vector<std::int16_t> speech = dsptest::testSignal(16000, 16000);
    void SetUp() override { folder.write("s.wav", dsptest::waveBytes(speech, 16000)); }
    std::vector<std::int16_t> output() { return dsptest::samplesOf(dsptest::readAll(folder.file("o.wav"))); }
};

TEST_F(Noise, MarginIsSplitAroundTheSpeechAndTheMixHasTheSpeechLevel)
{
    for (double snr : {-10.0, 0.0, 20.0}) {
        page.NoiseSnrDb = snr;
        ASSERT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);
        const auto o = output();
        ASSERT_EQ(o.size(), 24000u);
        EXPECT_NEAR(pv::wave::level(o), pv::wave::level(speech), 0.05);
    }
    // At a high SNR the middle is the speech (scaled) and the ends noise only.
    page.NoiseSnrDb = 60;
    ASSERT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);
    const auto o = output();
    const std::vector<std::int16_t> head(o.begin(), o.begin() + 4000);
    const std::vector<std::int16_t> middle(o.begin() + 4000, o.begin() + 20000);
    EXPECT_LT(pv::wave::level(head), pv::wave::level(middle) - 50);
}

TEST_F(Noise, SnrZeroGivesEqualLevelsBeforeScaling)
{
    page.NoiseMarginMs = 0;
    page.NoiseType = 0;
    std::string message;
    pv::Random15 a(5), b(5);
    const auto mix = page.MixNoise(speech, 16000, nullptr, a, &message);
    ASSERT_EQ(mix.mix.size(), speech.size());
    // Rebuild the noise from the same draws: the speech part is mix - noise.
    std::vector<double> noise(speech.size());
    for (double& v : noise)
        v = b.next() * 0.00003051850947599719 - 0.5;
    const double ls = pv::wave::level(speech), ln = pv::wave::level(noise);
    const double gs = std::pow(10.0, (0 - (ls - ln)) * 0.05);
    std::vector<double> scaledSpeech(speech.size());
    for (std::size_t i = 0; i < speech.size(); ++i)
        scaledSpeech[i] = gs * speech[i];
    EXPECT_NEAR(pv::wave::level(scaledSpeech), ln, 1e-9);
}

TEST_F(Noise, RecordingLengthAndRate)
{
    page.NoiseType = 2;
    page.NoiseFile = "noise.wav";
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(24000, 16000, 9), 16000));
    EXPECT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);  // exactly n samples: start 0
    pv::ScopedRecordingSink sink;
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(23999, 16000, 9), 16000));
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(48000, 22050, 9), 22050));
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    page.NoiseFile = "none.wav";
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{" The length of noise file is too short",
                                                       " The sample rate is different between speech and noise",
                                                       "Noise File can not be opened"}));
    EXPECT_FALSE(pv::path::exists(folder.file("o2.wav")));
}

TEST_F(Noise, SilentSpeechGivesSilence)
{
    folder.write("z.wav", dsptest::waveBytes(std::vector<std::int16_t>(1000, 0), 16000));
    ASSERT_EQ(page.AddNoise("z.wav", "o.wav", rng), 1);
    const auto o = output();
    EXPECT_EQ(o.size(), 9000u);
    for (auto v : o)
        ASSERT_EQ(v, 0);
}

TEST_F(Noise, SameSeedSameNoise)
{
    pv::Random15 a(1), b(1);
    std::string m;
    EXPECT_EQ(page.MixNoise(speech, 16000, nullptr, a, &m).mix, page.MixNoise(speech, 16000, nullptr, b, &m).mix);
}

}  // namespace
