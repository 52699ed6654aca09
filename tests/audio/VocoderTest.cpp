// The vocoder's file operation, its switches and its edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "DspTestUtil.h"
#include "audio/SpeechProcessor.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

// Drives the speech processor with synthetic signals and checks its output for level, silence,
// repeatability and exact equality between settings. A test starts from defaults with computed
// band edges, then changes the few fields it is about. Vocode works from file to file,
// VocodeSamples from samples to doubles, and SmearSpectrum from the processor's PcmSamples to its
// WorkSamples. Band edges are state that must be valid before vocoding, so a test that alters what
// they depend on computes them again or fills them in by hand.
CSpeechProcessor ready()
{
    CSpeechProcessor p;
    p.SetDefaults();
    p.ComputeBandEdges();
    return p;
}

bool allFinite(const std::vector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

TEST(Vocoder, SilentTokenGivesSilenceAndSaysSo)
{
    // While this folder exists, the bare names given to Vocode resolve inside it, which is why
    // folder.file finds the output.
    pvtest::TestFolder folder;
    for (int type : {0, 1, 2, 3}) {
        for (int carrier : {0, 1, 2}) {
            // A new processor for each pair of settings keeps LastOutputSilent from carrying over
            // from the round before.
            CSpeechProcessor p = ready();
            p.ProcessorType = type;
            p.CarrierType = carrier;
            folder.write("silence.wav", dsptest::waveBytes(std::vector<std::int16_t>(8000, 0), 16000));
            ASSERT_EQ(p.Vocode("silence.wav", "out.wav"), 1);
            EXPECT_TRUE(p.LastOutputSilent);
            const auto out = dsptest::samplesOf(dsptest::readAll(folder.file("out.wav")));
            ASSERT_EQ(out.size(), 8000u);
            for (auto v : out)
                ASSERT_EQ(v, 0);
        }
    }
}

TEST(Vocoder, WritesTheInputHeaderAndRestoresTheInputLevel)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = ready();
    const auto in = dsptest::testSignal(16000, 16000);
    const std::string bytes = dsptest::waveBytes(in, 16000);
    folder.write("in.wav", bytes);
    ASSERT_EQ(p.Vocode("in.wav", "out.wav"), 1);
    EXPECT_FALSE(p.LastOutputSilent);
    const std::string out = dsptest::readAll(folder.file("out.wav"));
    ASSERT_EQ(out.size(), bytes.size());
    EXPECT_EQ(out.substr(0, 44), bytes.substr(0, 44));
    // The output went through 16-bit samples, so the tolerance is wider than the 1e-9 used where
    // doubles are compared directly.
    EXPECT_NEAR(pv::wave::level(dsptest::samplesOf(out)), pv::wave::level(in), 0.01);
}

TEST(Vocoder, ResultDoesNotDependOnThreadCount)
{
    const auto in = dsptest::testSignal(22050, 22050);
    for (int carrier : {0, 1, 2}) {
        std::vector<double> a, b;
        CSpeechProcessor p = ready();
        p.ChannelCount = 22;
        // The edges from ready() belong to the default channel count and must follow the change to
        // 22.
        p.ComputeBandEdges();
        p.CarrierType = carrier;
        // Two generators with the same seed give both runs the same noise, leaving the thread
        // count as the only difference.
        pv::Random15 r1(5), r2(5);
        p.SetThreadCount(1);
        p.SetRandom(&r1);
        ASSERT_TRUE(p.VocodeSamples(in, 22050, a));
        p.SetThreadCount(7);
        p.SetRandom(&r2);
        ASSERT_TRUE(p.VocodeSamples(in, 22050, b));
        // Equality is exact on purpose: floating-point sums depend on their order, so adding
        // channels in whatever order threads finish could change the last bits.
        EXPECT_EQ(a, b) << "carrier " << carrier;
        EXPECT_TRUE(allFinite(a));
    }
}

TEST(Vocoder, NoiseCarriersDifferFromCallToCallSinesDoNot)
{
    const auto in = dsptest::testSignal(8000, 16000);
    CSpeechProcessor p = ready();
    pv::Random15 r(1);
    // The generator is not reseeded between calls, so the second noise run gets later draws, while
    // the sine runs must not be affected by it.
    p.SetRandom(&r);
    std::vector<double> a, b;
    p.CarrierType = 0;
    p.VocodeSamples(in, 16000, a);
    p.VocodeSamples(in, 16000, b);
    EXPECT_NE(a, b);
    p.CarrierType = 1;
    p.VocodeSamples(in, 16000, a);
    p.VocodeSamples(in, 16000, b);
    EXPECT_EQ(a, b);
}

TEST(Vocoder, NothingHappensWithoutValidBandEdges)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = ready();
    p.BandEdgesValid = 0;
    pv::ScopedRecordingSink sink;
    // The input is missing as well, yet no message may appear: the edges have to be checked before
    // the file is opened.
    EXPECT_EQ(p.Vocode("missing.wav", "out.wav"), 0);
    EXPECT_TRUE(sink->entries().empty());
    EXPECT_FALSE(pv::path::exists(folder.file("out.wav")));
}

TEST(Vocoder, MissingInputAndUnwritableOutput)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = ready();
    {
        pv::ScopedRecordingSink sink;
        EXPECT_EQ(p.Vocode("missing.wav", "out.wav"), 0);
        EXPECT_EQ(sink->texts(), std::vector<std::string>{" I can not open the following file: missing.wav"});
    }
    folder.write("in.wav", dsptest::waveBytes(dsptest::testSignal(4000, 16000), 16000));
    pv::ScopedRecordingSink sink;
    EXPECT_EQ(p.Vocode("in.wav", "no/such/folder/out.wav"), 0);
    EXPECT_TRUE(sink->entries().empty());
}

TEST(Vocoder, ChannelAtNyquistContributesNothing)
{
    const auto in = dsptest::testSignal(8000, 16000);
    CSpeechProcessor p = ready();
    p.ChannelCount = 2;
    p.AnalysisLowerEdges[0] = p.CarrierLowerEdges[0] = 500;
    p.AnalysisUpperEdges[0] = p.CarrierUpperEdges[0] = 1000;
    std::vector<double> one, two;
    p.ChannelCount = 1;
    p.VocodeSamples(in, 16000, one);
    // Second channel's lower edge within fs*0.0005 (8 Hz) of Nyquist.
    p.ChannelCount = 2;
    // At 16000 Hz Nyquist is 8000, so this edge lies 5 Hz below it, inside the 8 Hz limit.
    p.AnalysisLowerEdges[1] = 7995;
    p.AnalysisUpperEdges[1] = 9000;
    p.CarrierLowerEdges[1] = 1000;
    p.CarrierUpperEdges[1] = 2000;
    p.CarrierSlope = 240;  // sine spread: the skipped channel's carrier still exists
    p.VocodeSamples(in, 16000, two);
    EXPECT_TRUE(allFinite(two));
    p.ChannelCount = 1;
    // The one-channel reference is taken with the same 240 slope as the two-channel run, or the
    // change of spread alone could separate them.
    p.VocodeSamples(in, 16000, one);
    // With channel 1 skipped only channel 0 drives carriers; 240 dB/oct
    // spread keeps its leak onto carrier 1 tiny, so the two are alike.
    EXPECT_LT(dsptest::relativeError(two, one), 0.05);
}

TEST(Vocoder, FilteringKeepsItsLevelOnlyWithNoLevelAdjust)
{
    const auto in = dsptest::testSignal(16000, 16000);
    CSpeechProcessor p = ready();
    p.ProcessorType = 1;
    std::vector<double> out;
    p.VocodeSamples(in, 16000, out);
    EXPECT_NEAR(pv::wave::level(out), pv::wave::level(in), 1e-9);
    // Until this is set, restoring the input level hides what the filter removed; afterwards the
    // loss must lie between 2 and 4 dB.
    p.NoLevelAdjust = 1;
    p.VocodeSamples(in, 16000, out);
    // 100..600 Hz keeps the 310 Hz tone only: about 2.6 dB below the input level.
    EXPECT_LT(pv::wave::level(out), pv::wave::level(in) - 2);
    EXPECT_GT(pv::wave::level(out), pv::wave::level(in) - 4);
}

TEST(Vocoder, FilterThenVocodeWithoutFilteringVocodesTheInput)
{
    const auto in = dsptest::testSignal(8000, 16000);
    CSpeechProcessor p = ready();
    std::vector<double> plain, type3;
    p.VocodeSamples(in, 16000, plain);
    p.ProcessorType = 3;
    // Both limits at 0 turn the filter stage off, so type 3 is left with the vocoder alone. The
    // exact comparison also needs a carrier without noise, since noise would differ between the
    // two calls.
    p.PreFilterLowHz = p.PreFilterHighHz = 0;
    p.VocodeSamples(in, 16000, type3);
    EXPECT_EQ(plain, type3);
}

TEST(Vocoder, CustomTableIsUsedOnlyWhenLoadedChosenAndEnabled)
{
    pvtest::TestFolder folder;
    const auto in = dsptest::testSignal(8000, 16000);
    CSpeechProcessor p = ready();
    std::vector<double> greenwood, custom;
    p.VocodeSamples(in, 16000, greenwood);
    p.AnalysisAllocation = 2;
    p.AnalysisFilterFile = folder.write("c.vpd", "1\n300 3000 24 160 24 300 3000 24 1\n");
    // This call loads the table, but the next run must still match the Greenwood result exactly,
    // so loading it may not disturb those edges.
    ASSERT_TRUE(p.ComputeBandEdges());
    p.VocodeSamples(in, 16000, custom);
    EXPECT_EQ(custom, greenwood);  // processing not enabled
    // No new ComputeBandEdges follows, so the flag has to take effect when the samples are
    // vocoded.
    p.ProcessingEnabled = 1;
    p.VocodeSamples(in, 16000, custom);
    EXPECT_NE(custom, greenwood);
    EXPECT_NEAR(pv::wave::level(custom), pv::wave::level(in), 1e-9);
}

TEST(Smear, ShortSignalIsSilentAndTinyWidthIsTheWindowedOverlapAdd)
{
    CSpeechProcessor p = ready();
    p.SmearingMm = 0.001;
    // One sample short of the 512-sample window, so no frame fits and the output stays zero.
    p.PcmSamples = dsptest::testSignal(511, 16000);
    p.SmearSpectrum(511, 16000);
    for (double v : p.WorkSamples)
        ASSERT_EQ(v, 0.0);
    const std::size_t n = 4096;
    p.PcmSamples = dsptest::testSignal(n, 16000);
    p.SmearSpectrum(static_cast<int>(n), 16000);
    // Hann windows at hop 256 sum to about 1 in the interior.
    for (std::size_t i = 600; i < n - 600; i += 37) {
        double w = 0;
        // Only frames that fit whole are counted: 4096 / 256 is 16, so f runs from 0 to 14 and the
        // last frame covers 3584 to 4095.
        for (std::size_t f = 0; f + 1 < n / 256; ++f)
            if (i >= 256 * f && i < 256 * f + 512)
                w += 0.5 - 0.5 * std::cos(2 * M_PI * (i - 256 * f) / 511.0);
        // At i = 600 frames 1 and 2 overlap, at offsets 344 and 88, with weights of about 0.73 and
        // 0.27. The divisor 511 keeps the sum slightly off 1, so w is computed; assuming 1 would
        // break the 1e-6 tolerance.
        EXPECT_NEAR(p.WorkSamples[i], p.PcmSamples[i] * w, 1e-6);
    }
    // With an all-zero spectrum a ratio of magnitudes would be 0 / 0, so this run looks for NaN at
    // a real smearing width.
    p.PcmSamples.assign(n, 0);
    p.SmearingMm = 2;
    p.SmearSpectrum(static_cast<int>(n), 16000);
    EXPECT_TRUE(allFinite(p.WorkSamples));
}

}  // namespace
