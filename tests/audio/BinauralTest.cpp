// Head-related rendering and the stereo file operations.
#include <gtest/gtest.h>

#include "DspTestUtil.h"
#include "audio/SpeechProcessor.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

// Checks how a direction and an ear become the name of a response file, how ApplyHrtf filters a
// sound with that response, and how the stereo functions combine, weight and lay out channels.
// Most tests write small wave files into a test folder, call the processor with their names and
// compare the samples or messages that come back. Inputs that do not fit, such as another sampling
// rate, length or number of channels, must be refused. The last two tests use the program's own
// response set instead of made-up files.
struct HrtfName {
    int elevation, azimuth, ear;
    const char* file;
};

class BinauralName : public ::testing::TestWithParam<HrtfName> {};

TEST_P(BinauralName, PicksTheNearestMeasuredResponse)
{
    CSpeechProcessor p;
    p.Elevation = GetParam().elevation;
    p.SpeechAzimuth = GetParam().azimuth;
    EXPECT_EQ(p.HrtfFileName("/h", GetParam().ear), GetParam().file);
}

// At elevation 0 the azimuths lie 5 degrees apart: 92 goes to 90 and 93 to 95. Elevation 47 gives
// 40, not 50, while -45 and 95 end at the limits -40 and 90. Other elevations have their own
// azimuth steps, so 30 becomes 32 at -40, and at 90 an azimuth of 200 becomes 000.
INSTANTIATE_TEST_SUITE_P(Table, BinauralName,
                         ::testing::Values(HrtfName{0, 92, 0, "/h/elev0/L0e090a.wav"},
                                           HrtfName{0, 93, 1, "/h/elev0/R0e095a.wav"},
                                           HrtfName{47, 0, 0, "/h/elev40/L40e000a.wav"},
                                           HrtfName{-45, 30, 1, "/h/elev-40/R-40e032a.wav"},
                                           HrtfName{-30, 354, 1, "/h/elev-30/R-30e354a.wav"},
                                           HrtfName{95, 200, 0, "/h/elev90/L90e000a.wav"},
                                           HrtfName{0, 359, 0, "/h/elev0/L0e000a.wav"},  // 360 wraps to 0
                                           // Negative azimuths count back from 360 and round to the nearest.
                                           HrtfName{-30, -90, 0, "/h/elev-30/L-30e270a.wav"},
                                           HrtfName{0, -92, 1, "/h/elev0/R0e270a.wav"},
                                           HrtfName{0, -1, 0, "/h/elev0/L0e000a.wav"},
                                           HrtfName{0, -3, 0, "/h/elev0/L0e355a.wav"},
                                           HrtfName{50, -720, 0, "/h/elev50/L50e000a.wav"}));

class Binaural : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    // Writes the one response that is picked for the left ear with the direction left at its
    // default. The right ear's file is not written.
    void writeResponse(int rate, const std::vector<std::int16_t>& h)
    {
        folder.write("hrtf/elev0/L0e000a.wav", dsptest::waveBytes(h, rate));
    }
};

TEST_F(Binaural, ConvolvesWithTheScaledResponse)
{
    // A response of a single 8192.5/2 tap delayed by 2 halves the input.
    std::vector<std::int16_t> h{0, 0, 4096};
    writeResponse(16000, h);
    const auto in = dsptest::testSignal(1000, 16000);
    folder.write("in.wav", dsptest::waveBytes(in, 16000));
    ASSERT_TRUE(p.ApplyHrtf(folder.path() + "/hrtf", "in.wav", "out.wav", 0));
    const auto out = dsptest::samplesOf(dsptest::readAll(folder.file("out.wav")));
    // Convolution lengthens the sound by the response's length less one: 1000 samples and 3 taps
    // give 1002.
    ASSERT_EQ(out.size(), in.size() + 2);
    EXPECT_EQ(out[0], 0);
    // The factor 4096 / 8192.5 is slightly below one half and the product is cut off, not rounded:
    // a sample of 1000 becomes 499. The two taps of delay shift the result to i + 2.
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i + 2], static_cast<std::int16_t>(in[i] * (4096 / 8192.5)));
}

TEST_F(Binaural, ResponseAtAnotherRateIsRefused)
{
    // The response is at 44100 Hz and the input at 22050 Hz. The message must name both rates, and
    // no output file may be left behind.
    writeResponse(44100, {100, 200, 100});
    folder.write("in.wav", dsptest::waveBytes(dsptest::testSignal(2205, 22050), 22050));
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(p.ApplyHrtf(folder.path() + "/hrtf", "in.wav", "out.wav", 0));
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->entries()[0].text.find("44100 Hz"), std::string::npos);
    EXPECT_NE(sink->entries()[0].text.find("22050 Hz"), std::string::npos);
    EXPECT_FALSE(pv::path::exists(folder.file("out.wav")));
}

TEST_F(Binaural, MissingResponseFailsQuietlyAndStereoResponseIsRefused)
{
    folder.write("in.wav", dsptest::waveBytes(dsptest::testSignal(100, 16000), 16000));
    pv::ScopedRecordingSink sink;
    // Ear 1 asks for the right response, which the folder does not have. This fails without a
    // message, unlike the stereo response below.
    EXPECT_FALSE(p.ApplyHrtf(folder.path() + "/hrtf", "in.wav", "out.wav", 1));
    EXPECT_TRUE(sink->entries().empty());
    // The same name as the left response, but now with two channels.
    folder.write("hrtf/elev0/L0e000a.wav", dsptest::waveBytes({1, 2, 3, 4}, 16000, 2));
    EXPECT_FALSE(p.ApplyHrtf(folder.path() + "/hrtf", "in.wav", "out.wav", 0));
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"The Sound Format is Not Supported in the Present Version"});
}

TEST_F(Binaural, MergeInterleavesAndChecksSizes)
{
    folder.write("l.wav", dsptest::waveBytes(std::vector<std::int16_t>(1000, 100), 16000));
    // One sample shorter than the left file, which is enough for the merge to be refused.
    folder.write("r.wav", dsptest::waveBytes(std::vector<std::int16_t>(999, 200), 16000));
    {
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(p.MergeToStereo("l.wav", "r.wav", "s.wav", 2, 0, 0));
        EXPECT_EQ(sink->texts(), std::vector<std::string>{" The file size is different. "});
    }
    folder.write("r.wav", dsptest::waveBytes(std::vector<std::int16_t>(1000, 200), 16000));
    // Gains are in dB, one for each side: 0 leaves the left at 100, and -6.0206 takes the right to
    // just under half.
    ASSERT_TRUE(p.MergeToStereo("l.wav", "r.wav", "s.wav", 2, 0, -6.0206));
    const std::string s = dsptest::readAll(folder.file("s.wav"));
    // In the wave header the channel count is at byte 22 and the size of the data at byte 40: 2 *
    // 1000 samples of 2 bytes make 4000.
    EXPECT_EQ(pv::wave::getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 22), 2);
    EXPECT_EQ(pv::wave::getU32(reinterpret_cast<const std::uint8_t*>(s.data()) + 40), 4000u);
    const auto x = dsptest::samplesOf(s);
    ASSERT_EQ(x.size(), 2000u);
    EXPECT_EQ(x[0], 100);
    EXPECT_EQ(x[1], 99);  // 200 * 0.49999 truncated
    // With 1 in place of 2 the left channel is silent and only the right one keeps its sound.
    ASSERT_TRUE(p.MergeToStereo("l.wav", "r.wav", "s.wav", 1, 0, 0));
    const auto y = dsptest::samplesOf(dsptest::readAll(folder.file("s.wav")));
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 200);
}

TEST_F(Binaural, StereoWeightsNeedStereoAndIdentityReproduces)
{
    const std::string mono = dsptest::waveBytes(std::vector<std::int16_t>(10, 5), 16000);
    folder.write("m.wav", mono);
    {
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(p.ApplyStereoWeights("m.wav", "o.wav", 100, 0, 0, 100));
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Note that Stereo File is Required for This Function!"});
    }
    // One channel rises and the other falls, so the two differ and an exchange cannot go
    // unnoticed.
    std::vector<std::int16_t> st;
    for (int i = 0; i < 50; ++i) {
        st.push_back(static_cast<std::int16_t>(i * 300 - 7000));
        st.push_back(static_cast<std::int16_t>(-i * 111));
    }
    const std::string stereo = dsptest::waveBytes(st, 16000, 2);
    folder.write("s.wav", stereo);
    ASSERT_TRUE(p.ApplyStereoWeights("s.wav", "o.wav", 100, 0, 0, 100));
    // Weights of 100 percent for each side's own channel must give back the whole file byte for
    // byte, header included.
    EXPECT_EQ(dsptest::readAll(folder.file("o.wav")), stereo);
    // Only the crossed weights are set, which exchanges left and right within each frame.
    ASSERT_TRUE(p.ApplyStereoWeights("s.wav", "o.wav", 0, 100, 100, 0));
    const auto sw = dsptest::samplesOf(dsptest::readAll(folder.file("o.wav")));
    EXPECT_EQ(sw[2], st[3]);
    EXPECT_EQ(sw[3], st[2]);
}

TEST_F(Binaural, CalibrationStereoConditions)
{
    const std::vector<std::int16_t> x{1, 2, 3};
    folder.write("c.wav", dsptest::waveBytes(x, 16000));
    // Interleaved left and right samples for the four conditions: left only, right only, both, and
    // the left alone followed by the right alone, which doubles the length.
    const std::vector<std::vector<std::int16_t>> expected{
        {1, 0, 2, 0, 3, 0}, {0, 1, 0, 2, 0, 3}, {1, 1, 2, 2, 3, 3}, {1, 0, 2, 0, 3, 0, 0, 1, 0, 2, 0, 3}};
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(p.MakeCalibrationStereo("c.wav", "o.wav", c));
        EXPECT_EQ(dsptest::samplesOf(dsptest::readAll(folder.file("o.wav"))), expected[c]) << c;
    }
    folder.write("s.wav", dsptest::waveBytes(x, 16000, 2));
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(p.MakeCalibrationStereo("s.wav", "o.wav", 0));
    EXPECT_EQ(sink->texts(), std::vector<std::string>{" Please use MONO signal for this calibration."});
}

}  // namespace

namespace {

TEST(BinauralSet, OwnResponseSetHoldsEveryFileTheRendererCanName)
{
    const std::string folder = std::string(PV_RESOURCE_DIR) + "/hrtf";
    CSpeechProcessor p;
    int checked = 0;
    // Goes through the 14 elevations from -40 to 90 and every whole degree of azimuth for both
    // ears. A file missing from the set would otherwise show only when someone chose that
    // direction.
    for (int e = -40; e <= 90; e += 10) {
        p.Elevation = e;
        for (int az = 0; az < 360; ++az) {
            p.SpeechAzimuth = az;
            for (int ear : {0, 1}) {
                ASSERT_TRUE(pv::path::exists(p.HrtfFileName(folder, ear))) << p.HrtfFileName(folder, ear);
                ++checked;
            }
        }
    }
    // Proves that the loops really covered all 10080 combinations.
    EXPECT_EQ(checked, 14 * 360 * 2);
}

TEST(BinauralSet, SourceOnTheRightIsLouderInTheRightEar)
{
    pvtest::TestFolder folder;
    // A quarter of a second at 44100 Hz. The rate has to be that of the response set, as ApplyHrtf
    // refuses a different one.
    folder.write("in.wav", dsptest::waveBytes(dsptest::testSignal(44100 / 4, 44100), 44100));
    CSpeechProcessor p;
    // Positive azimuths lie on the right, so 90 is straight to that side.
    p.SpeechAzimuth = 90;
    const std::string set = std::string(PV_RESOURCE_DIR) + "/hrtf";
    ASSERT_TRUE(p.ApplyHrtf(set, "in.wav", "l.wav", 0));
    ASSERT_TRUE(p.ApplyHrtf(set, "in.wav", "r.wav", 1));
    const double l = pv::wave::level(dsptest::samplesOf(dsptest::readAll(folder.file("l.wav"))));
    const double r = pv::wave::level(dsptest::samplesOf(dsptest::readAll(folder.file("r.wav"))));
    // A margin of 3 is asked for, so that a chance difference between the two ears does not pass.
    EXPECT_GT(r, l + 3);
}

}  // namespace
