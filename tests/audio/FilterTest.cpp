// Butterworth designs, the recursive sections and the FFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "audio/Butterworth.h"
#include "audio/Fft.h"
#include "audio/SpeechProcessor.h"

namespace {

using namespace pv::dsp;

// Checks the filter designs by their frequency response, the filter runner by its output samples,
// and the FFT against a directly summed transform. gainDb() and orders() look at a designed
// cascade without running any signal through it, so a design error shows up apart from an error in
// runSection() or runCascade(). The FFT tests cover the index helpers, the refused lengths, a
// forward and inverse round trip, and the windows.
double gainDb(const FilterCascade& c, double f, double fs)
{
    // The response is taken on the unit circle, where one sample of delay is a rotation by -2 * pi
    // * f / fs.
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f / fs);  // z^-1
    std::complex<double> h = 1.0;
    for (const auto& s : c) {
        std::complex<double> num = 0, den = 0, zk = 1.0;
        for (int k = 0; k <= s.order; ++k) {
            num += s.b[k] * zk;
            den += s.a[k] * zk;
            zk *= z1;
        }
        // Sections run in series, so their responses multiply; an empty cascade gives 1, which is
        // 0 dB.
        h *= num / den;
    }
    return 20 * std::log10(std::abs(h));
}

std::vector<int> orders(const FilterCascade& c)
{
    std::vector<int> o;
    for (const auto& s : c)
        o.push_back(s.order);
    return o;
}

TEST(Filter, SlopesBecomeSectionLayouts)
{
    EXPECT_EQ(orders(butterworthLowPass(1000, orderFromSlope(6), 16000)), (std::vector<int>{1}));
    EXPECT_EQ(orders(butterworthLowPass(1000, orderFromSlope(30), 16000)), (std::vector<int>{1, 2, 2}));
    // Each second-order low-pass section becomes a fourth-order one in a band-pass, so order 4
    // gives two sections; an odd order adds one section of order 2.
    EXPECT_EQ(orders(butterworthBandPass(500, 1000, orderFromSlope(24), 16000)), (std::vector<int>{4, 4}));
    EXPECT_EQ(orders(butterworthBandPass(500, 1000, 5, 16000)), (std::vector<int>{2, 4, 4}));
    EXPECT_EQ(butterworthBandPass(500, 1000, orderFromSlope(240), 16000).size(), 20u);
    EXPECT_TRUE(butterworthHighPass(1000, 0, 16000).empty());
    // Slopes are divided by 6 dB per octave and cut towards zero: 29.9 / 6 = 4.98 gives 4, and -7
    // / 6 = -1.17 gives -1, not -2.
    EXPECT_EQ(orderFromSlope(29.9), 4);
    EXPECT_EQ(orderFromSlope(-7.0), -1);
}

TEST(Filter, FourthOrderBandPassIsThreeDecibelsDownAtItsEdges)
{
    const double fs = 44100;
    const auto c = butterworthBandPass(1000, 2000, 4, fs);
    // Half power is 10 * log10(0.5) = -3.0103 dB.
    EXPECT_NEAR(gainDb(c, 1000, fs), -3.0103, 1e-3);
    EXPECT_NEAR(gainDb(c, 2000, fs), -3.0103, 1e-3);
    // 0 dB at the warped geometric centre.
    const double kc = std::sqrt(std::tan(M_PI * 1000 / fs) * std::tan(M_PI * 2000 / fs));
    // The tangent undoes the frequency warping of the bilinear transform, so the peak lies near
    // 1415 Hz, slightly above the plain geometric mean of 1414 Hz.
    EXPECT_NEAR(gainDb(c, std::atan(kc) * fs / M_PI, fs), 0.0, 1e-9);
    EXPECT_LT(gainDb(c, 250, fs), -45);
}

struct EdgeCase {
    int kind;  // 0 low, 1 high
    int order;
    double fc, fs;
};

class FilterEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FilterEdge, IsThreeDecibelsDownAtTheCutoff)
{
    const auto& e = GetParam();
    const auto c = e.kind == 0 ? butterworthLowPass(e.fc, e.order, e.fs) : butterworthHighPass(e.fc, e.order, e.fs);
    EXPECT_NEAR(gainDb(c, e.fc, e.fs), -3.0103, 1e-3);
    // The passband is probed 1 Hz from its far end: just above zero for a low-pass, just below
    // half the sampling rate for a high-pass.
    EXPECT_NEAR(gainDb(c, e.kind == 0 ? 1.0 : e.fs / 2 - 1.0, e.fs), 0.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Designs, FilterEdge,
                         ::testing::Values(EdgeCase{0, 1, 800, 16000}, EdgeCase{0, 5, 160, 22050},
                                           EdgeCase{1, 4, 3000, 44100}, EdgeCase{1, 40, 2000, 16000},
                                           EdgeCase{0, 40, 5000, 44100}));

TEST(Filter, SectionRunsDirectFormOneFromRest)
{
    // y[n] = x[n] + 0.5 y[n-1] on an impulse: 1, 0.5, 0.25, ...
    FilterSection s;
    s.order = 1;
    s.b[0] = 1;
    s.b[1] = 0;
    s.a[0] = 1;
    // Feedback terms are subtracted, so -0.5 here adds half of the previous output.
    s.a[1] = -0.5;
    std::vector<double> x{1, 0, 0, 0};
    runSection(x.data(), x.size(), s);
    EXPECT_EQ(x, (std::vector<double>{1, 0.5, 0.25, 0.125}));
}

TEST(Filter, CascadeEqualsSectionsOneAfterAnother)
{
    const auto c = butterworthBandPass(300, 900, 7, 16000);
    std::vector<double> a(3000), b;
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = std::sin(i * 0.37) * 1000 + (i % 17);
    b = a;
    // Both runs filter in place with the same arithmetic in the same order, which is why exact
    // equality can be asked.
    runCascade(a.data(), a.size(), c);
    for (const auto& s : c)
        runSection(b.data(), b.size(), s);
    EXPECT_EQ(a, b);
}

TEST(Fft, PowerOfTwoRulesAndBitReversal)
{
    EXPECT_EQ(CFFT::BitsNeeded(512), 9);
    EXPECT_EQ(CFFT::ReverseBits(1, 9), 256);
    // A length of 1 does not count as a power of two here, so the smallest valid length is 2.
    EXPECT_EQ(CFFT::BitsNeeded(1), -1);
    EXPECT_FALSE(CFFT::IsPowerOfTwo(1));
    EXPECT_TRUE(CFFT::IsPowerOfTwo(2));
    CFFT fft;
    // Four bits: 0011 reversed is 1100, which is 12.
    EXPECT_EQ(fft.ReversedIndex(3, 4), 12);
    EXPECT_EQ(fft.ReversedIndex(1, 20), 1 << 19);
    double in[4] = {1, 2, 3, 4}, re[4] = {7, 7, 7, 7}, im[4] = {7, 7, 7, 7};
    for (int n : {0, 1, 3}) {
        EXPECT_FALSE(fft.Transform(n, false, in, nullptr, re, im));
        // A refused length must not write to the output; the 7 put there beforehand has to
        // survive.
        EXPECT_EQ(re[0], 7);
    }
}

TEST(Fft, ForwardMatchesTheDftAndInverseRestores)
{
    CFFT fft;
    const int n = 512;
    std::vector<double> x(n), re(n), im(n), br(n), bi(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(i * 0.1) * 100 + (i % 5) - 2;
    ASSERT_TRUE(fft.Transform(n, false, x.data(), nullptr, re.data(), im.data()));
    // Bins 200 and 511 show that the result is right beyond the first few bins and in the mirrored
    // upper half too.
    for (int k : {0, 1, 7, 200, 511}) {
        std::complex<double> s = 0;
        for (int i = 0; i < n; ++i)
            s += x[i] * std::polar(1.0, -2 * M_PI * k * i / n);
        EXPECT_NEAR(re[k], s.real(), 1e-8);
        EXPECT_NEAR(im[k], s.imag(), 1e-8);
    }
    // The forward transform is unscaled, so the inverse must divide by n to give back the input.
    ASSERT_TRUE(fft.Transform(n, true, re.data(), im.data(), br.data(), bi.data()));
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(br[i], x[i], 1e-9);
        EXPECT_NEAR(bi[i], 0.0, 1e-9);
    }
}

TEST(Fft, Windows)
{
    std::vector<double> v(8, 1.0);
    CFFT::ApplyWindow(1, 8, v.data());
    // The triangle peaks at index n / 2 = 4 and does not return to zero at the last sample, unlike
    // the window below, whose peak at index 2 of 5 is the exact middle.
    EXPECT_EQ(v, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25}));
    std::vector<double> h(5, 1.0);
    CFFT::ApplyWindow(3, 5, h.data());
    EXPECT_NEAR(h[0], 0, 1e-15);
    EXPECT_NEAR(h[2], 1, 1e-15);
    std::vector<double> m(5, 1.0);
    CFFT::ApplyWindow(2, 5, m.data());
    EXPECT_NEAR(m[0], 0.08, 1e-15);
    std::vector<double> u(3, 2.0);
    CFFT::ApplyWindow(9, 3, u.data());
    // An unknown window number leaves the samples unchanged.
    EXPECT_EQ(u, (std::vector<double>{2, 2, 2}));
}

}  // namespace
