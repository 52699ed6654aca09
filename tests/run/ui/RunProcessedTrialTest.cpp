// A trial with the speech processor or the background noise switched on, in
// the running program: what reaches a sound card that plays in real time (at
// the tokens' rate) must be, sample for sample, what the processing chain
// makes of the trial's token (the noise mix of the token file, then the
// vocoder on that, each written as 16 bits, then played at the wave-output
// gain), and never the plain token.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "audio/WaveFileIO.h"

namespace {

constexpr int Rate = 44100;
constexpr std::size_t TokenFrames = 4410;  // 0.1 s

// Token t: an amplitude-modulated harmonic complex on its own fundamental,
// so that every vocoder band has something to carry and the tokens differ.
std::vector<std::int16_t> richToken(int t) {
    std::vector<std::int16_t> s(TokenFrames);
    const double f0 = 140.0 + 45.0 * t;
    const double pi = 3.14159265358979323846;
    for (std::size_t k = 0; k < TokenFrames; ++k) {
        const double time = static_cast<double>(k) / Rate;
        double v = 0;
        for (int h = 1; h <= 12; ++h) v += std::sin(2 * pi * f0 * h * time + 0.3 * h) / h;
        const double am = 0.6 + 0.4 * std::sin(2 * pi * 7.0 * time);
        s[k] = static_cast<std::int16_t>(std::lround(2600.0 * am * v));
    }
    return s;
}

using pvtest::asPlayed;
using pvtest::LinedUp;
using pvtest::lineUp;

struct ProcessedCase {
    const char* name;
    bool processing;
    int carrierType;  // 1 spread sines, 0 band noise
    bool noise;
};
void PrintTo(const ProcessedCase& c, std::ostream* os) { *os << c.name; }

// What the processing chain of `doc` makes of `token`, drawing from `random`.
std::vector<std::int16_t> processed(const CPravolinDoc& doc, const ProcessedCase& c,
                                    const std::vector<std::int16_t>& token, pv::Random15& random) {
    std::vector<std::int16_t> pcm = token;
    if (c.noise) {
        std::string message;
        const CPageNoise::MixResult mix = doc.PageNoise.MixNoise(pcm, Rate, nullptr, random, &message);
        EXPECT_TRUE(message.empty()) << message;
        pcm.assign(mix.mix.size(), 0);
        for (std::size_t k = 0; k < pcm.size(); ++k) pcm[k] = pv::wave::toPcmLimited(mix.mix[k]);
    }
    if (c.processing) {
        CSpeechProcessor sp = doc.SpeechProcessor;
        sp.SetRandom(&random);
        std::vector<double> out;
        EXPECT_TRUE(sp.VocodeSamples(pcm, Rate, out));
        pcm.assign(out.size(), 0);
        for (std::size_t k = 0; k < pcm.size(); ++k) pcm[k] = pv::wave::toPcmLimited(out[k]);
    }
    return pcm;
}

class RunProcessedTrial : public ::testing::TestWithParam<ProcessedCase> {};

TEST_P(RunProcessedTrial, TheDevicePlaysTheProcessedToken) {
    const ProcessedCase& c = GetParam();
    pvtest::RunFixture f;
    f.useRealTimeCard();
    CPravolinDoc& d = *f.doc;
    std::vector<std::vector<std::int16_t>> tokens;
    for (int t = 0; t < 5; ++t) {
        tokens.push_back(richToken(t));
        pvtest::writeMonoWave(f.folder.file("tokens/t" + std::to_string(t) + ".wav"), tokens.back(), Rate);
    }
    CSpeechProcessor& sp = d.SpeechProcessor;
    sp.ProcessingEnabled = c.processing ? 1 : 0;
    sp.Bilateral = 0;
    sp.CarrierType = c.carrierType;
    sp.StoreCurrentEar();
    sp.BandEdgesValid = sp.ComputeBandEdges() ? 1 : 0;
    ASSERT_EQ(sp.BandEdgesValid, 1);
    ASSERT_EQ(sp.ChannelCount, 8);
    d.PageNoise.NoiseEnabled = c.noise ? 1 : 0;
    d.PageNoise.NoiseType = 1;
    d.PageNoise.NoiseSnrDb = 6.0;
    d.PageNoise.NoiseMarginMs = 100.0;

    // The trial order shuffle draws first, so the processor's draws start
    // from the generator as it stands when the first sound is prepared; the
    // noise mix reseeds it from the clock (in seconds), so its seed is one of
    // the seconds the presentations took.
    std::vector<std::uint32_t> statesAtPlayback;
    const std::time_t before = std::time(nullptr);
    f.view().WaitHook = [&statesAtPlayback](const char* wait) {
        if (std::string(wait) == "playback") statesAtPlayback.push_back(pv::programRandom().state());
    };
    pv::pvSrand(2468);
    f.view().BeginTest();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(d.Running, 1);
    EXPECT_TRUE(f.sink->texts().empty()) << f.sink->texts().front();
    ASSERT_EQ(statesAtPlayback.size(), 2u);

    const std::vector<std::int16_t>& token = tokens[static_cast<std::size_t>(f.tokenAt(0))];
    // The card heard the trial's two presentations one after the other, each
    // as long as the token and the noise around it.
    const std::size_t margin = static_cast<std::size_t>(std::trunc(Rate * 0.1));
    const std::size_t values = 2 * (TokenFrames + (c.noise ? margin : 0));
    const std::vector<float> heard = f.card->samples();
    ASSERT_EQ(heard.size(), 2 * values) << "the trial's two presentations, whole";
    const std::vector<std::vector<float>> sounds = {
        std::vector<float>(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(values)),
        std::vector<float>(heard.begin() + static_cast<std::ptrdiff_t>(values), heard.end())};

    std::vector<std::vector<float>> expected(2);
    if (c.noise) {
        // Each presentation mixes anew from the clock's seed.
        for (std::size_t i = 0; i < 2; ++i) {
            for (std::time_t s = before; s <= after && expected[i].empty(); ++s) {
                pv::Random15 random(static_cast<std::uint32_t>(s));
                std::vector<float> candidate = asPlayed(processed(d, c, token, random));
                if (lineUp(sounds[i], candidate).part == candidate) expected[i] = std::move(candidate);
            }
            if (expected[i].empty()) {
                pv::Random15 random(static_cast<std::uint32_t>(before));
                expected[i] = asPlayed(processed(d, c, token, random));
            }
        }
    } else {
        // One generator through both presentations: nothing else draws
        // between them.
        pv::Random15 random(statesAtPlayback[0]);
        expected[0] = asPlayed(processed(d, c, token, random));
        expected[1] = asPlayed(processed(d, c, token, random));
        EXPECT_EQ(random.state(), pv::programRandom().state());
    }

    const std::vector<float> plain = asPlayed(token);
    std::vector<float> firstPlayed;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("presentation " + std::to_string(i));
        const LinedUp played = lineUp(sounds[i], expected[i]);
        ASSERT_TRUE(played.fits) << "captured " << sounds[i].size() << " values, expected " << expected[i].size();
        EXPECT_TRUE(played.silentAfter) << "more sound after the processed token";
        EXPECT_EQ(played.part, expected[i]);
        // Not the plain token, whatever else it is.
        EXPECT_NE(lineUp(sounds[i], plain).part, plain);
        if (i == 0) firstPlayed = played.part;
    }
    if (c.noise) {
        // The noise lies around the token: the margin is added to its length,
        // and the mix keeps the token's level.
        EXPECT_EQ(expected[0].size(), 2 * (TokenFrames + margin));
        if (!c.processing) {
            std::vector<double> left;
            for (std::size_t k = 0; k < firstPlayed.size(); k += 2) left.push_back(firstPlayed[k] * 32768.0);
            EXPECT_NEAR(pv::wave::level(left), pv::wave::level(token), 0.1);
            // The half margin before the token is noise alone; where the token
            // lies, it sounds over the noise by the set distance (6 dB).
            const std::vector<double> lead(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(margin / 2));
            const std::vector<double> speechPart(left.begin() + static_cast<std::ptrdiff_t>(margin / 2),
                                                 left.begin() + static_cast<std::ptrdiff_t>(margin / 2 + TokenFrames));
            EXPECT_TRUE(std::isfinite(pv::wave::level(lead)));
            EXPECT_GT(pv::wave::level(speechPart) - pv::wave::level(lead), 5.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProcessedTrial,
                         ::testing::Values(ProcessedCase{"SineVocoder", true, 1, false},
                                           ProcessedCase{"NoiseVocoder", true, 0, false},
                                           ProcessedCase{"BackgroundNoise", false, 1, true},
                                           ProcessedCase{"NoiseThenVocoder", true, 0, true}),
                         [](const ::testing::TestParamInfo<ProcessedCase>& i) { return std::string(i.param.name); });

}  // namespace
