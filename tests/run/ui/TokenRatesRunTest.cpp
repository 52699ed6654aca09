// A whole run of tokens recorded at every sample rate found in real corpora,
// on a card that plays in real time at 44100 or 48000 Hz: each trial's token
// is heard whole, at its own pace, with the waveform of the token converted
// exactly to the card's rate, and the answer after each is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RunTestSupport.h"
#include "support/ReferenceResampler.h"

namespace {

using pvtest::RunFixture;

const int TokenRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};

// 0.25 s of two tones with soft edges at `rate`, well below its Nyquist limit.
std::vector<std::int16_t> twoTones(int rate) {
    const std::size_t n = static_cast<std::size_t>(rate) / 4;
    std::vector<std::int16_t> v(n);
    const double edge = 0.01 * rate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade = std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(n - 1 - i) / edge});
        const double x = fade * (0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1700 * t));
        v[i] = static_cast<std::int16_t>(std::lround(x * 32767.0));
    }
    return v;
}

class TokenRatesRun : public ::testing::TestWithParam<int> {};

TEST_P(TokenRatesRun, EveryTokenIsHeardWholeAndEveryAnswerTaken) {
    const int cardRate = GetParam();
    RunFixture f("run/rates.PV", 9);
    pvtest::PlaybackDevice card(pvtest::PlaybackDevice::Card{cardRate});
    ASSERT_EQ(f.doc->ProjectLoaded, 1);
    constexpr int kTokens = static_cast<int>(std::size(TokenRates));
    for (int t = 0; t < kTokens; ++t)
        pvtest::writeMonoWave(f.folder.file("tokens/t" + std::to_string(t) + ".wav"), twoTones(TokenRates[t]),
                              TokenRates[t]);
    f.doc->PageShow.PresentationCount = 1;
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    ASSERT_EQ(f.doc->Running, 1);
    ASSERT_EQ(f.doc->TrialCount, kTokens);
    std::vector<std::string> heard;
    for (int p = 0; p < kTokens; ++p) {
        heard.push_back(f.folder.file("tokens/t" + std::to_string(f.tokenAt(p)) + ".wav"));
        EXPECT_EQ(f.doc->CurrentTrial, p);
        f.click(f.answerOf(p));
        EXPECT_EQ(f.doc->Responses[p], f.answerOf(p)) << "the answer to the token at " << TokenRates[f.tokenAt(p)]
                                                      << " Hz";
    }
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->CurrentTrial, kTokens);
    EXPECT_DOUBLE_EQ(f.doc->RunScore, 100.0);
    for (const std::string& t : f.sink->texts()) ADD_FAILURE() << t;

    const pvtest::Heard h = pvtest::heardInOrder(card.samples(), cardRate, heard);
    ASSERT_TRUE(h.error.empty()) << h.error;
    ASSERT_EQ(h.correlations.size(), heard.size());
    const double period = cardRate / 100.0;
    EXPECT_NEAR(static_cast<double>(h.receivedFrames), static_cast<double>(h.expectedFrames), kTokens * period);
    for (int p = 0; p < kTokens; ++p)
        EXPECT_GE(h.correlations[static_cast<std::size_t>(p)], 0.999)
            << "trial " << p << ": the token at " << TokenRates[f.tokenAt(p)] << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Cards, TokenRatesRun, ::testing::Values(44100, 48000),
                         [](const ::testing::TestParamInfo<int>& i) { return "Card" + std::to_string(i.param); });

}  // namespace
