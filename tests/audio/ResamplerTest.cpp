// The resampler of our wave output: its length and alignment, sounds fed in
// pieces, and the frames passed unchanged at equal rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/Resampler.h"

namespace {

using pv::audio::Resampler;

// `frames` interleaved frames of a tone per channel at `rate`.
std::vector<float> tones(std::size_t frames, int channels, int rate) {
    std::vector<float> v;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(static_cast<float>(0.4 * std::sin(2 * M_PI * (300.0 + 200.0 * c) * static_cast<double>(i) / rate)));
    return v;
}

TEST(Resampler, AtEqualRatesTheFramesPassUnchanged) {
    const std::vector<float> in = tones(1000, 2, 44100);
    EXPECT_EQ(Resampler::convert(in, 2, 44100, 44100), in);
    Resampler r(2, 44100, 44100);
    ASSERT_TRUE(r.ok());
    std::vector<float> out;
    r.process(in.data(), 600, out);
    r.process(in.data() + 1200, 400, out);
    r.finish(out);
    EXPECT_EQ(out, in);
}

struct RatePair {
    int in, out, channels;
};
class ResamplerRates : public ::testing::TestWithParam<RatePair> {};

// As many frames as the rates say, the tone at its own pitch in time with
// the input, and the same frames whether fed whole or in pieces.
TEST_P(ResamplerRates, LengthAlignmentAndPieces) {
    const RatePair p = GetParam();
    const std::size_t frames = static_cast<std::size_t>(p.in) / 5;  // 0.2 s
    const std::vector<float> in = tones(frames, p.channels, p.in);
    const std::vector<float> whole = Resampler::convert(in, p.channels, p.in, p.out);
    const auto ch = static_cast<std::size_t>(p.channels);
    const double expectedFrames = static_cast<double>(frames) * p.out / p.in;
    EXPECT_NEAR(static_cast<double>(whole.size() / ch), expectedFrames, 1.0);
    // Away from the edges, every channel's tone lies where the input's was.
    double worst = 0;
    for (std::size_t i = whole.size() / ch / 4; i < 3 * whole.size() / ch / 4; ++i)
        for (std::size_t c = 0; c < ch; ++c) {
            const double ideal = 0.4 * std::sin(2 * M_PI * (300.0 + 200.0 * static_cast<double>(c)) *
                                                static_cast<double>(i) / p.out);
            worst = std::max(worst, std::fabs(whole[i * ch + c] - ideal));
        }
    EXPECT_LT(worst, 1e-3);

    Resampler r(p.channels, p.in, p.out);
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<float> pieces;
    for (std::size_t at = 0; at < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - at, 37 + at % 500);
        r.process(in.data() + at * ch, n, pieces);
        at += n;
    }
    r.finish(pieces);
    ASSERT_EQ(pieces.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(pieces[i], whole[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RatePair{22050, 44100, 1}, RatePair{8000, 48000, 1},
                                           RatePair{96000, 44100, 2}, RatePair{44100, 48000, 2},
                                           RatePair{11025, 44100, 1}));

TEST(Resampler, BadArgumentsAreRefused) {
    EXPECT_FALSE(Resampler(0, 22050, 44100).ok());
    EXPECT_FALSE(Resampler(1, 0, 44100).ok());
    EXPECT_FALSE(Resampler(1, 22050, -1).ok());
    EXPECT_TRUE(Resampler::convert({0.1f, 0.2f}, 1, 0, 44100).empty());
}

}  // namespace
