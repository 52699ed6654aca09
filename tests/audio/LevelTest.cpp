// Level measure, normalisation, roving, splitting and the 16-bit conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DspTestUtil.h"
#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

// Checks the sample conversion and the level operations of CSpeechProcessor on small wave files
// with known content. Each test writes its input into a TestFolder, lets the processor read and
// write files there by bare name, and measures the resulting samples independently. Silence runs
// through several tests, because it has no finite level in decibels and must still give a defined
// result.
TEST(Level, LimitedConversion)
{
    using pv::wave::toPcmLimited;
    // The limited form is symmetric, so -32768 becomes -32767, while the truncated form below
    // keeps it. Both cut fractions towards zero, and NaN becomes 0 in the limited form.
    EXPECT_EQ(toPcmLimited(-32768.0), -32767);
    EXPECT_EQ(toPcmLimited(40000.0), 32767);
    EXPECT_EQ(toPcmLimited(-1.9), -1);
    EXPECT_EQ(toPcmLimited(1.9), 1);
    EXPECT_EQ(toPcmLimited(NAN), 0);
    EXPECT_EQ(pv::wave::toPcmTruncated(-32768.0), -32768);
    EXPECT_EQ(pv::wave::toPcmTruncated(1e9), 32767);
}

TEST(Level, MeasureRmsModesAndWindows)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    folder.write("silence.wav", dsptest::waveBytes(std::vector<std::int16_t>(1600, 0), 16000));
    // Silence reads as 0 dB in all modes instead of minus infinity.
    EXPECT_EQ(p.MeasureRms("silence.wav", 10, 0), 0.0);
    EXPECT_EQ(p.MeasureRms("silence.wav", 10, 1), 0.0);
    EXPECT_EQ(p.MeasureRms("silence.wav", 10, 2), 0.0);
    EXPECT_EQ(p.MeasureRms("silence.wav", 10, 3), 0.0);
    // First 10 ms at 1000, the next 10 ms at 100, 5 samples left over at 30000.
    std::vector<std::int16_t> s(160, 1000);
    s.insert(s.end(), 160, 100);
    s.insert(s.end(), 5, 30000);
    folder.write("steps.wav", dsptest::waveBytes(s, 16000));
    // At 16000 Hz a 10 ms window is 160 samples, giving windows of 60 dB and 40 dB. Mode 0 takes
    // the loudest, mode 1 the quietest and mode 2 the mean of the decibel values, 50. The five
    // left-over samples are ignored, or the maximum would be far above 60.
    EXPECT_NEAR(p.MeasureRms("steps.wav", 10, 0), 60.0, 1e-9);
    EXPECT_NEAR(p.MeasureRms("steps.wav", 10, 1), 40.0, 1e-9);
    EXPECT_NEAR(p.MeasureRms("steps.wav", 10, 2), 50.0, 1e-9);
    // Here the five loud samples do count and lift the level to about 71.6 dB.
    const double whole = 10 * std::log10((160.0 * 1e6 + 160.0 * 1e4 + 5.0 * 9e8) / 325.0);
    EXPECT_NEAR(p.MeasureRms("steps.wav", 10, 7), whole, 1e-9);
    EXPECT_NEAR(p.MeasureRms("steps.wav", 0, 0), whole, 1e-9);     // whole file as one window
    EXPECT_NEAR(p.MeasureRms("steps.wav", 5000, 0), whole, 1e-9);  // longer than the file
    pv::ScopedRecordingSink sink;
    folder.write("stereo.wav", dsptest::waveBytes(s, 16000, 2));
    EXPECT_EQ(p.MeasureRms("stereo.wav", 10, 0), 0.0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"The Sound Format is Not Supported in the Present Version"});
    EXPECT_EQ(p.MeasureRms("missing.wav", 10, 0), 0.0);
    // A missing file also gives 0 but adds no message, so the count stays at the one from the
    // stereo file.
    EXPECT_EQ(sink->entries().size(), 1u);
}

TEST(Level, NormalizeReachesTheTargetAndKeepsSilenceSilent)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    const auto in = dsptest::testSignal(8000, 16000);
    folder.write("in.wav", dsptest::waveBytes(in, 16000));
    ASSERT_TRUE(p.NormalizeLevel("in.wav", "out.wav", 60.0));
    const auto out = dsptest::samplesOf(dsptest::readAll(folder.file("out.wav")));
    ASSERT_EQ(out.size(), in.size());
    // 60 dB corresponds to an RMS of 1000; the tolerance leaves room for rounding to whole
    // samples.
    EXPECT_NEAR(pv::wave::level(out), 60.0, 0.05);
    folder.write("zero.wav", dsptest::waveBytes(std::vector<std::int16_t>(100, 0), 16000));
    ASSERT_TRUE(p.NormalizeLevel("zero.wav", "z.wav", 60.0));
    // Silence cannot be scaled to a target, so the call succeeds, writes zeros and sets this flag.
    EXPECT_TRUE(p.LastOutputSilent);
    for (auto v : dsptest::samplesOf(dsptest::readAll(folder.file("z.wav"))))
        ASSERT_EQ(v, 0);
}

TEST(Level, RovingZeroLeavesSamplesAndRangeAttenuates)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    const auto in = dsptest::testSignal(4000, 16000);
    const std::string bytes = dsptest::waveBytes(in, 16000);
    folder.write("in.wav", bytes);
    p.RovingOrSplit = 0;
    ASSERT_TRUE(p.ApplyRoving("in.wav", "r.wav"));
    EXPECT_EQ(dsptest::readAll(folder.file("r.wav")), bytes);
    p.RovingOrSplit = 6;
    pv::Random15 r(3);
    p.SetRandom(&r);
    // A second generator with the same seed predicts the draw that ApplyRoving will use.
    pv::Random15 copy(3);
    const int draw = copy.next();
    ASSERT_TRUE(p.ApplyRoving("in.wav", "r.wav"));
    const auto out = dsptest::samplesOf(dsptest::readAll(folder.file("r.wav")));
    // The level only goes down: a draw of 0 gives -6 dB and one of 32767 gives 0 dB.
    const double expected = (draw / 32767.0 - 1.0) * 6.0;
    EXPECT_NEAR(pv::wave::level(out) - pv::wave::level(in), expected, 0.01);
}

// Amplitude of a tone of `hz` in x (a least-squares fit of one sine and
// cosine pair).
double toneAmplitude(const std::vector<std::int16_t>& x, double hz, double fs)
{
    double c = 0, s = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        c += x[i] * std::cos(2 * M_PI * hz * i / fs);
        s += x[i] * std::sin(2 * M_PI * hz * i / fs);
    }
    // A sine of amplitude A sums to about A * N / 2, so 2 / N restores A. Combining both sums
    // makes the result independent of phase, which the filters shift.
    return 2 * std::hypot(c, s) / static_cast<double>(x.size());
}

// The test signal holds tones at 310, 1270 and 3150 Hz. Split at 1000 Hz
// with a guard of 100 Hz: the low half keeps 310 Hz and loses the others,
// the high half the reverse; each half is restored to the input's level.
TEST(Level, SplitHalvesKeepTheirSideOfTheSpectrumAtTheInputLevel)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    p.F0Hz = 100;
    const auto in = dsptest::testSignal(16000, 16000);
    folder.write("in.wav", dsptest::waveBytes(in, 16000));
    struct Half {
        int part, comodulation;
        bool low;
    };
    // Comodulation swaps the halves: part 0 is the low one without it and the high one with it.
    for (const Half h : {Half{0, 0, true}, Half{1, 0, false}, Half{1, 1, true}, Half{0, 1, false}}) {
        p.Comodulation = h.comodulation;
        ASSERT_TRUE(p.SplitBands("in.wav", "half.wav", h.part, 1000));
        auto out = dsptest::samplesOf(dsptest::readAll(folder.file("half.wav")));
        ASSERT_EQ(out.size(), in.size());
        EXPECT_NEAR(pv::wave::level(out), pv::wave::level(in), 0.05);
        // Past the filters' onset, the kept tones stand 50 dB above the lost ones.
        out.erase(out.begin(), out.begin() + 2000);
        const double a310 = toneAmplitude(out, 310, 16000), a1270 = toneAmplitude(out, 1270, 16000),
                     a3150 = toneAmplitude(out, 3150, 16000);
        // The weakest kept tone is compared with the strongest lost one, so a single leaking tone
        // fails the check. A factor of 300 is 49.5 dB.
        const double kept = h.low ? a310 : std::min(a1270, a3150);
        const double lost = h.low ? std::max(a1270, a3150) : a310;
        EXPECT_GT(kept, 300 * lost) << "part " << h.part << ", comodulation " << h.comodulation;
    }
    folder.write("zero.wav", dsptest::waveBytes(std::vector<std::int16_t>(1000, 0), 16000));
    ASSERT_TRUE(p.SplitBands("zero.wav", "half.wav", 0, 1000));
    EXPECT_TRUE(p.LastOutputSilent);
}

}  // namespace
