// Background noise mixing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DspTestUtil.h"
#include "audio/PageNoise.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

// Checks how CPageNoise adds background noise to speech, through wave files with AddNoise and
// directly in memory with MixNoise. The file route starts from s.wav, which SetUp writes from the
// speech samples, and output() reads back o.wav, so it only makes sense after a successful
// AddNoise. GoogleTest builds a new fixture for each test, so page settings and random draws don't
// carry over.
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
        // 16000 speech samples plus 8000 of margin, 4000 on each side.
        ASSERT_EQ(o.size(), 24000u);
        EXPECT_NEAR(pv::wave::level(o), pv::wave::level(speech), 0.05);
    }
    // At a high SNR the middle is the speech (scaled) and the ends noise only.
    page.NoiseSnrDb = 60;
    ASSERT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);
    const auto o = output();
    const std::vector<std::int16_t> head(o.begin(), o.begin() + 4000);
    const std::vector<std::int16_t> middle(o.begin() + 4000, o.begin() + 20000);
    // The noise lies about 60 dB below the speech, so a 50 dB gap leaves room for rounding to 16
    // bits.
    EXPECT_LT(pv::wave::level(head), pv::wave::level(middle) - 50);
}

// The SNR measured in the mix itself: the mix is fitted as a * noise + b *
// speech (the noise rebuilt from the same draws, the speech at its place in
// the middle), and the two parts' levels must differ by the SNR asked for.
TEST_F(Noise, TheMixHoldsSpeechAndNoiseAtTheAskedRatio)
{
    page.NoiseType = 0;
    page.NoiseMarginMs = 100;
    for (double snr : {-10.0, 0.0, 15.0}) {
        page.NoiseSnrDb = snr;
        std::string message;
        // Equal seeds let b replay the draws that MixNoise takes from a, which works only while it
        // takes one draw per output sample, in order.
        pv::Random15 a(5), b(5);
        const auto mix = page.MixNoise(speech, 16000, nullptr, a, &message).mix;
        // The margin is the total for both sides: 100 ms at 16000 Hz is 1600 samples, 800 of them
        // before the speech.
        const std::size_t n = speech.size() + 1600, d = 800;
        ASSERT_EQ(mix.size(), n);
        std::vector<double> noise(n), placed(n, 0.0);
        for (double& v : noise)
            v = b.next() * 0.00003051850947599719 - 0.5;
        for (std::size_t i = 0; i < speech.size(); ++i)
            placed[d + i] = speech[i];
        // Least squares for mix = a * noise + b * placed.
        double nn = 0, ss = 0, ns = 0, nm = 0, sm = 0;
        for (std::size_t i = 0; i < n; ++i) {
            nn += noise[i] * noise[i];
            ss += placed[i] * placed[i];
            ns += noise[i] * placed[i];
            nm += noise[i] * mix[i];
            sm += placed[i] * mix[i];
        }
        // Solves the two normal equations by Cramer's rule; det is nonzero because noise and
        // placed speech are not multiples of each other.
        const double det = nn * ss - ns * ns;
        const double ga = (nm * ss - sm * ns) / det, gb = (sm * nn - nm * ns) / det;
        double residual = 0;
        for (std::size_t i = 0; i < n; ++i)
            residual = std::max(residual, std::fabs(mix[i] - ga * noise[i] - gb * placed[i]));
        // A bound this tight also shows that the mix is not rounded, as rounding to integers could
        // leave errors up to 0.5.
        EXPECT_LT(residual, 1e-6) << "the mix is noise plus speech and nothing else";
        // The speech is measured over its own 16000 samples without the margins, the noise over
        // all 17600.
        std::vector<double> speechPart(speech.size()), noisePart(n);
        for (std::size_t i = 0; i < speech.size(); ++i)
            speechPart[i] = gb * speech[i];
        for (std::size_t i = 0; i < n; ++i)
            noisePart[i] = ga * noise[i];
        EXPECT_NEAR(pv::wave::level(speechPart) - pv::wave::level(noisePart), snr, 1e-6) << snr;
        EXPECT_NEAR(pv::wave::level(mix), pv::wave::level(speech), 1e-9) << snr;
    }
}

TEST_F(Noise, RecordingLengthAndRate)
{
    page.NoiseType = 2;
    page.NoiseFile = "noise.wav";
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(24000, 16000, 9), 16000));
    EXPECT_EQ(page.AddNoise("s.wav", "o.wav", rng), 1);  // exactly n samples: start 0
    pv::ScopedRecordingSink sink;
    // One sample short of the 24000 that speech and margin need.
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(23999, 16000, 9), 16000));
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    // Long enough at 48000 samples, so only the rate can be refused.
    folder.write("noise.wav", dsptest::waveBytes(dsptest::testSignal(48000, 22050, 9), 22050));
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    page.NoiseFile = "none.wav";
    EXPECT_EQ(page.AddNoise("s.wav", "o2.wav", rng), 0);
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{" The length of noise file is too short",
                                                       " The sample rate is different between speech and noise",
                                                       "Noise File can not be opened"}));
    // The refused calls use a name of their own because o.wav already exists from the successful
    // one.
    EXPECT_FALSE(pv::path::exists(folder.file("o2.wav")));
}

TEST_F(Noise, SilentSpeechGivesSilence)
{
    folder.write("z.wav", dsptest::waveBytes(std::vector<std::int16_t>(1000, 0), 16000));
    ASSERT_EQ(page.AddNoise("z.wav", "o.wav", rng), 1);
    const auto o = output();
    // 1000 samples plus the 8000 of margin; matching the level of silent speech leaves no noise in
    // the margins either.
    EXPECT_EQ(o.size(), 9000u);
    for (auto v : o)
        ASSERT_EQ(v, 0);
}

TEST_F(Noise, SameSeedSameNoise)
{
    // Two generators, since a call advances the one it is given and a shared one would yield
    // different noise the second time.
    pv::Random15 a(1), b(1);
    std::string m;
    EXPECT_EQ(page.MixNoise(speech, 16000, nullptr, a, &m).mix, page.MixNoise(speech, 16000, nullptr, b, &m).mix);
}

}  // namespace
