// Our processing against the independent numpy/scipy reference on
// synthetic signals. Tolerances are relative RMS errors of the processed
// signal (before its 16-bit conversion): the two sides use different filter
// structures (fourth-order sections here, second-order sections in scipy),
// so agreement is to rounding for low orders and looser for 40th-order
// designs whose sections are numerically sensitive.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "DspTestUtil.h"
#include "audio/PageNoise.h"
#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "support/TestFolder.h"

namespace {

// The table rows fill this by position, so a new member belongs at the end and needs a default.
// Rows that stop at the tolerance keep a high of 0, level adjustment on, splitting off and no F0
// of their own.
struct VocoderCase {
    const char* name;
    int processorType;
    int carrierType;
    int slope;  // analysis and carrier slope
    int channels;
    double fs;
    int comodulation;
    double smearingMm;
    double preLow, preHigh, preSlope;
    double tolerance;
    // Highest analysis and carrier frequency (0: kept below Nyquist).
    double high = 0;
    int noLevelAdjust = 0;
    int splitting = 0;
    // Optional because zero and negative values are cases in themselves: an empty one leaves the
    // F0 that SetDefaults gave, while 0.0 overwrites it.
    std::optional<double> f0 = std::nullopt;
};

// The settings only: the reference computes its own band tables from them.
QJsonObject settingsOf(const CSpeechProcessor& p, double fs, std::uint32_t seed)
{
    QJsonObject s;
    // "op" picks the computation the reference runs; the tests below use the same exchange for
    // edges, custom tables, noise, split halves, normalisation and levels.
    s["op"] = "vocode";
    s["fs"] = fs;
    // QJsonValue has no unsigned constructor, so a bare uint32 would be an ambiguous conversion. A
    // double holds every 32-bit value exactly.
    s["seed"] = static_cast<double>(seed);
    s["ProcessorType"] = p.ProcessorType;
    s["CarrierType"] = p.CarrierType;
    s["ChannelCount"] = p.ChannelCount;
    s["AnalysisLowHz"] = p.AnalysisLowHz;
    s["AnalysisHighHz"] = p.AnalysisHighHz;
    s["CarrierLowHz"] = p.CarrierLowHz;
    s["CarrierHighHz"] = p.CarrierHighHz;
    s["AnalysisSlope"] = p.AnalysisSlope;
    s["CarrierSlope"] = p.CarrierSlope;
    s["EnvelopeSlope"] = p.EnvelopeSlope;
    s["EnvelopeCutoffHz"] = p.EnvelopeCutoffHz;
    s["Comodulation"] = p.Comodulation;
    s["SplittingMode"] = p.SplittingMode;
    s["F0Hz"] = p.F0Hz;
    s["NoLevelAdjust"] = p.NoLevelAdjust;
    s["SmearingMm"] = p.SmearingMm;
    s["PreFilterLowHz"] = p.PreFilterLowHz;
    s["PreFilterHighHz"] = p.PreFilterHighHz;
    s["PreFilterSlope"] = p.PreFilterSlope;
    return s;
}

class VocoderReference : public ::testing::TestWithParam<VocoderCase> {};

// Vocodes 0.4 s of test signal here and in the reference from the same settings and seed, then
// compares the two sample sequences. A new setting that changes the processing must also go into
// settingsOf, or the reference works without it.
TEST_P(VocoderReference, MatchesScipyReference)
{
    const VocoderCase& c = GetParam();
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    // Defaults come first and the case then overwrites its own settings. What a case does not
    // name, such as the envelope filter and the lower band limits, stays at the default and
    // reaches the reference through settingsOf.
    p.SetDefaults();
    p.ProcessorType = c.processorType;
    p.CarrierType = c.carrierType;
    p.AnalysisSlope = p.CarrierSlope = c.slope;
    p.ChannelCount = c.channels;
    p.Comodulation = c.comodulation;
    p.SmearingMm = c.smearingMm;
    p.PreFilterLowHz = c.preLow;
    p.PreFilterHighHz = c.preHigh;
    p.PreFilterSlope = c.preSlope;
    // Unless the case is about Nyquist, the top band stays below it.
    p.AnalysisHighHz = p.CarrierHighHz = c.high > 0 ? c.high : std::min(7000.0, c.fs * 0.45);
    p.NoLevelAdjust = c.noLevelAdjust;
    p.SplittingMode = c.splitting;
    if (c.f0)
        p.F0Hz = *c.f0;
    // The edges are derived from the settings above, so this has to follow them. The lowest rate
    // in the table gives a top of min(7000, 16000 * 0.45 = 7200) = 7000 Hz; the 0.45 limit would
    // take over only below about 15.6 kHz.
    ASSERT_TRUE(p.ComputeBandEdges());
    const std::uint32_t seed = 12345;
    // Noise carriers can be compared sample by sample only if both sides draw the same numbers in
    // the same order, so the seed is shared. The processor is handed a pointer, so the generator
    // has to outlive the VocodeSamples call.
    pv::Random15 rng(seed);
    p.SetRandom(&rng);
    const auto input = dsptest::testSignal(static_cast<std::size_t>(c.fs * 0.4), c.fs);
    std::vector<double> ours;
    bool silent = true;
    ASSERT_TRUE(p.VocodeSamples(input, c.fs, ours, &silent));
    EXPECT_FALSE(silent);
    std::vector<double> ref;
    std::string error;
    ASSERT_TRUE(dsptest::runReference(settingsOf(p, c.fs, seed), input, folder.path(), ref, &error)) << error;
    const double e = dsptest::relativeError(ours, ref);
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", e);
    // The measured error goes into the test report even when the case passes, so a slow loss of
    // accuracy shows before it reaches the tolerance.
    RecordProperty("relative_error", text);
    // A NaN error fails here too, since no comparison with NaN holds.
    EXPECT_LT(e, c.tolerance) << c.name;
}

// processor, carrier, slope, channels, rate, comodulation, smearing, pre-filter low/high/slope, tolerance
const VocoderCase vocoderCases[] = {
    {"sine_default_44k", 0, 1, 24, 8, 44100, 0, 0, 100, 600, 240, 1e-9},
    {"sine_1ch_16k", 0, 1, 24, 1, 16000, 0, 0, 100, 600, 240, 1e-9},
    {"sine_22ch_22k", 0, 1, 24, 22, 22050, 0, 0, 100, 600, 240, 1e-8},
    {"sine_6dB_16k", 0, 1, 6, 8, 16000, 0, 0, 100, 600, 240, 1e-9},
    {"sine_30dB_22k", 0, 1, 30, 8, 22050, 0, 0, 100, 600, 240, 1e-9},
    {"sine_240dB_44k", 0, 1, 240, 8, 44100, 0, 0, 100, 600, 240, 1e-7},
    {"sine_240dB_22ch_22k", 0, 1, 240, 22, 22050, 0, 0, 100, 600, 240, 1e-7},
    {"threetone_8ch_16k", 0, 1, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-9},
    {"bandnoise_8ch_16k", 0, 0, 24, 8, 16000, 0, 0, 100, 600, 240, 1e-8},
    {"bandnoise_30dB_22ch_44k", 0, 0, 30, 22, 44100, 0, 0, 100, 600, 240, 1e-7},
    {"narrownoise_8ch_22k", 0, 2, 24, 8, 22050, 0, 0, 100, 600, 240, 1e-8},
    {"narrownoise_comod_8ch_16k", 0, 2, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-8},
    {"filtering_prefilter_16k", 1, 1, 24, 8, 16000, 0, 0, 100, 600, 30, 1e-9},
    {"filtering_240dB_44k", 1, 1, 24, 8, 44100, 0, 0, 300, 3000, 240, 1e-7},
    {"filtering_default_prefilter_16k", 1, 1, 24, 8, 16000, 0, 0, 100, 600, 240, 1e-7},
    {"filtering_smear_16k", 1, 1, 24, 8, 16000, 0, 1.0, 0, 0, 240, 1e-9},
    {"filtering_smear_lowpass_22k", 1, 1, 24, 8, 22050, 0, 0.5, 0, 2000, 24, 1e-9},
    {"filtering_highpass_only_16k", 1, 1, 24, 8, 16000, 0, 0, 1000, 0, 30, 1e-8},
    {"hybrid_8ch_16k", 2, 1, 24, 8, 16000, 0, 0, 100, 600, 24, 1e-9},
    {"filter_then_vocode_44k", 3, 1, 24, 8, 44100, 0, 0, 100, 4000, 24, 1e-8},
    {"filter_then_vocode_noprefilter_16k", 3, 0, 24, 8, 16000, 0, 0, 0, 0, 240, 1e-8},
    // Upper edges at or above Nyquist are clamped to it; lower edges within
    // fs * 0.0005 of it (or beyond) skip the channel. A band-pass edge at
    // Nyquist itself is a limit case of the design (scipy takes it a hair
    // below), so these agree to a few parts in 10^7.
    {"nyquist_clamp_bandnoise_16k", 0, 0, 24, 8, 16000, 0, 0, 100, 600, 240, 1e-6, 9000},
    {"nyquist_clamp_sine_22k", 0, 1, 24, 8, 22050, 0, 0, 100, 600, 240, 1e-7, 12000},
    {"channel_skip_bandnoise_16k", 0, 0, 24, 8, 16000, 0, 0, 100, 600, 240, 1e-6, 20000},
    {"channel_skip_narrownoise_16k", 0, 2, 24, 8, 16000, 0, 0, 100, 600, 240, 1e-7, 20000},
    // The guard orders of comodulated narrow-band noise by the sign of F0.
    {"narrownoise_comod_f0_positive_16k", 0, 2, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-8, 0, 0, 0, 120.0},
    {"narrownoise_comod_f0_zero_16k", 0, 2, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-8, 0, 0, 0, 0.0},
    {"narrownoise_comod_f0_negative_16k", 0, 2, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-8, 0, 0, 0, -60.0},
    // Filtering alone keeps the filtered level when asked not to adjust it.
    {"filtering_no_level_adjust_16k", 1, 1, 24, 8, 16000, 0, 0, 300, 3000, 24, 1e-9, 0, 1},
    {"filtering_smear_no_level_adjust_16k", 1, 1, 24, 8, 16000, 0, 1.0, 0, 0, 240, 1e-9, 0, 1},
    // Splitting mode turns comodulation off for the carriers.
    {"splitting_sine_comod_16k", 0, 1, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-9, 0, 0, 1},
    {"splitting_narrownoise_comod_16k", 0, 2, 24, 8, 16000, 1, 0, 100, 600, 240, 1e-8, 0, 0, 1, 120.0},
};

// The case name becomes the end of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VocoderReference, ::testing::ValuesIn(vocoderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the band table alone, without any filtering, so a mismatch here points to the edges and
// not to the signal path.
TEST(ReferenceCompare, GreenwoodEdgesAgree)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p;
    p.SetDefaults();
    for (int n : {1, 8, 22}) {
        p.ChannelCount = n;
        ASSERT_TRUE(p.ComputeBandEdges());
        // The limits are written out and not read from p, so this also requires SetDefaults to
        // give 200 to 7000 Hz. Changing those defaults means changing these two numbers.
        QJsonObject s{{"op", "edges"}, {"low", 200.0}, {"high", 7000.0}, {"n", n}};
        std::vector<double> ref;
        std::string error;
        ASSERT_TRUE(dsptest::runReference(s, {}, folder.path(), ref, &error)) << error;
        // The reply is one flat list, all lower edges and then all upper ones: for n = 8, items 0
        // to 7 are lower and 8 to 15 upper. The loop below indexes by that layout, so a wrong size
        // has to end the test here.
        ASSERT_EQ(ref.size(), static_cast<std::size_t>(2 * n));
        for (int i = 0; i < n; ++i) {
            // The tolerance scales with the edge: 1e-9 of it is 2e-7 Hz at 200 Hz and 7e-6 Hz at
            // 7000 Hz.
            EXPECT_NEAR(p.AnalysisLowerEdges[i], ref[i], 1e-9 * ref[i]);
            EXPECT_NEAR(p.AnalysisUpperEdges[i], ref[n + i], 1e-9 * ref[n + i]);
        }
    }
}

// Runs a vocoder whose channels come from a file instead of the computed edges, with slopes and
// ranges that differ from channel to channel.
TEST(ReferenceCompare, CustomVocoderAgrees)
{
    pvtest::TestFolder folder;
    // The channel count comes first, then nine numbers per channel. The three rows differ in their
    // slopes and use both 1 and 0 as the last number, so a mix-up of rows or carrier kinds would
    // change the output.
    const std::string file = folder.write("custom.vpd",
                                          "3\n"
                                          "200 600 24 160 24 250 650 24 1\n"
                                          "600 1800 30 100 12 650 1700 24 0\n"
                                          "1800 5000 6 200 24 1800 4800 18 1\n");
    CSpeechProcessor p;
    p.SetDefaults();
    p.AnalysisAllocation = 2;
    p.ProcessingEnabled = 1;
    p.AnalysisFilterFile = file;
    ASSERT_TRUE(p.ComputeBandEdges());
    pv::Random15 rng(99);
    p.SetRandom(&rng);
    const double fs = 16000;
    const auto input = dsptest::testSignal(6400, fs);
    std::vector<double> ours;
    ASSERT_TRUE(p.VocodeSamples(input, fs, ours));
    QJsonArray rows;
    // The rows are taken from what p holds after reading the file, not from the text above. This
    // test therefore compares the processing; a misread number would reach both sides alike.
    for (int r = 0; r < p.CustomChannelCount; ++r) {
        QJsonArray row;
        for (int c = 0; c < 8; ++c)
            row.append(p.CustomColumns[c][r]);
        row.append(p.CustomCarrierKind[r]);
        rows.append(row);
    }
    // The seed must equal the one given to rng above, or the noise carriers of the two sides
    // differ.
    QJsonObject s{{"op", "custom"}, {"fs", fs}, {"seed", 99}, {"rows", rows}};
    std::vector<double> ref;
    std::string error;
    ASSERT_TRUE(dsptest::runReference(s, input, folder.path(), ref, &error)) << error;
    EXPECT_LT(dsptest::relativeError(ours, ref), 1e-8);
}

struct NoiseCase {
    const char* name;
    int type;
    double fs, marginMs, snr;
};

class NoiseReference : public ::testing::TestWithParam<NoiseCase> {};

// Mixes the same speech with noise on both sides and compares the mix before any conversion to 16
// bits. The random parts agree because both sides start from seed 4242.
TEST_P(NoiseReference, MixMatchesReference)
{
    const NoiseCase& c = GetParam();
    pvtest::TestFolder folder;
    CPageNoise page;
    page.NoiseType = c.type;
    page.NoiseMarginMs = c.marginMs;
    page.NoiseSnrDb = c.snr;
    // The speech and the recording use different last arguments, so the recording is not just a
    // longer copy of the speech. With a 500 ms margin on either side the speech spans 0.3 + 1.0 =
    // 1.3 s, which the 1.5 s recording covers.
    const auto speech = dsptest::testSignal(static_cast<std::size_t>(c.fs * 0.3), c.fs, 3);
    std::vector<std::int16_t> recording = dsptest::testSignal(static_cast<std::size_t>(c.fs * 1.5), c.fs, 11);
    pv::Random15 rng(4242);
    std::string message;
    const auto mix = page.MixNoise(speech, c.fs, &recording, rng, &message);
    ASSERT_TRUE(message.empty()) << message;
    QJsonObject s{{"op", "noise"},         {"fs", c.fs},          {"seed", 4242},
                  {"NoiseType", c.type},   {"NoiseMarginMs", c.marginMs}, {"NoiseSnrDb", c.snr}};
    // MixNoise gets the recording for every type, but the reference is sent one only for type 2,
    // the type that plays it.
    if (c.type == 2) {
        const std::string rec = folder.path() + "/recording.i16";
        std::string raw;
        // Each sample is written low byte first by hand, so the file is the same whatever the
        // machine's byte order. For example -2, which is 0xFFFE, becomes FE and then FF.
        for (std::int16_t v : recording) {
            raw.push_back(static_cast<char>(v & 0xFF));
            raw.push_back(static_cast<char>((v >> 8) & 0xFF));
        }
        dsptest::writeBytes(rec, raw);
        s["recording"] = QString::fromStdString(rec);
    }
    std::vector<double> ref;
    std::string error;
    ASSERT_TRUE(dsptest::runReference(s, speech, folder.path(), ref, &error)) << error;
    EXPECT_LT(dsptest::relativeError(mix.mix, ref), 1e-9);
}

const NoiseCase noiseCases[] = {
    {"white_16k", 0, 16000, 500, 0},
    {"speechshaped_22k", 1, 22050, 250, 5},
    {"recording_44k", 2, 44100, 500, -3},
    {"speechshaped_nomargin_16k", 1, 16000, 0, 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoiseReference, ::testing::ValuesIn(noiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file operations against the reference: the split halves, the
// normalisation and the windowed level measure. Our side is the written
// 16-bit file; the reference's values get the same limited conversion, so
// they may differ by one step where rounding falls on the other side.
int maxStepDifference(const std::vector<std::int16_t>& ours, const std::vector<double>& ref)
{
    // A length mismatch answers 1048576, more than two 16-bit values can differ by (65535), so
    // every caller's limit of one step fails.
    if (ours.size() != ref.size())
        return 1 << 20;
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - pv::wave::toPcmLimited(ref[i])));
    return worst;
}

struct SplitCase {
    const char* name;
    int part, comodulation;
    double split, f0, fs;
};

class SplitReference : public ::testing::TestWithParam<SplitCase> {};

// Writes the signal as a wave file, lets SplitBands produce one half and compares that file with
// the reference's samples.
TEST_P(SplitReference, HalvesMatchTheReference)
{
    const SplitCase& c = GetParam();
    pvtest::TestFolder folder;
    const auto input = dsptest::testSignal(static_cast<std::size_t>(c.fs * 0.3), c.fs);
    folder.write("in.wav", dsptest::waveBytes(input, static_cast<std::uint32_t>(c.fs)));
    CSpeechProcessor p;
    // SetDefaults is not called here: these two settings, the part and the split frequency are all
    // the reference is told, so the result may depend on nothing else in p.
    p.Comodulation = c.comodulation;
    p.F0Hz = c.f0;
    ASSERT_TRUE(p.SplitBands("in.wav", "half.wav", c.part, c.split));
    const auto ours = dsptest::samplesOf(dsptest::readAll(folder.file("half.wav")));
    QJsonObject s{{"op", "split"},       {"fs", c.fs},    {"part", c.part},
                  {"Comodulation", c.comodulation}, {"F0Hz", c.f0}, {"split", c.split}};
    std::vector<double> ref;
    std::string error;
    ASSERT_TRUE(dsptest::runReference(s, input, folder.path(), ref, &error)) << error;
    EXPECT_LE(maxStepDifference(ours, ref), 1);
}

// Columns are part, comodulation, split frequency, F0 and rate. The guard rows put F0 (600) above
// the split (400), and the last row sets F0 to 0.
const SplitCase splitCases[] = {
    {"low_16k", 0, 0, 1000, 100, 16000},
    {"high_16k", 1, 0, 1000, 100, 16000},
    {"comodulation_swaps_the_parts_22k", 0, 1, 1500, 50, 22050},
    {"comodulation_low_22k", 1, 1, 1500, 50, 22050},
    {"guard_above_the_split_low_16k", 0, 0, 400, 600, 16000},
    {"guard_above_the_split_high_16k", 1, 0, 400, 600, 16000},
    {"no_guard_44k", 1, 0, 2500, 0, 44100},
};

INSTANTIATE_TEST_SUITE_P(Cases, SplitReference, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Normalises one file to several target levels and compares each result within one 16-bit step.
TEST(ReferenceCompare, NormalisationMatchesTheReference)
{
    pvtest::TestFolder folder;
    const auto input = dsptest::testSignal(8000, 16000);
    folder.write("in.wav", dsptest::waveBytes(input, 16000));
    CSpeechProcessor p;
    for (double target : {40.0, 65.5, 80.0, 95.0}) {
        ASSERT_TRUE(p.NormalizeLevel("in.wav", "out.wav", target));
        // Every pass writes the same out.wav, so the result is read before the next target
        // replaces it.
        const auto ours = dsptest::samplesOf(dsptest::readAll(folder.file("out.wav")));
        std::vector<double> ref;
        std::string error;
        ASSERT_TRUE(dsptest::runReference(QJsonObject{{"op", "normalize"}, {"fs", 16000}, {"target", target}}, input,
                                          folder.path(), ref, &error))
            << error;
        EXPECT_LE(maxStepDifference(ours, ref), 1) << target;  // 95 dB clips on both sides alike
    }
}

TEST(ReferenceCompare, WindowedLevelsMatchTheReference)
{
    pvtest::TestFolder folder;
    // Loud, soft and silent stretches, and a tail shorter than a window.
    auto input = dsptest::testSignal(4000, 16000);
    // 1600 zeros are 100 ms at 16 kHz, long enough to hold whole silent windows of both 10 ms and
    // 25 ms.
    input.insert(input.end(), 1600, 0);
    // The odd count makes 4000 + 1600 + 2411 = 8011 samples, which leaves 11 over after whole
    // windows of 160 samples (10 ms) as well as of 400 (25 ms).
    const auto soft = dsptest::testSignal(2411, 16000, 3);
    for (std::int16_t v : soft)
        input.push_back(static_cast<std::int16_t>(v / 40));
    folder.write("in.wav", dsptest::waveBytes(input, 16000));
    CSpeechProcessor p;
    // Besides the two ordinary windows, 0 is the limit case of no length, and 5000 ms (80000
    // samples) is longer than the whole signal. Each is tried in all four modes.
    for (double windowMs : {0.0, 10.0, 25.0, 5000.0}) {
        for (int mode : {0, 1, 2, 3}) {
            std::vector<double> ref;
            std::string error;
            ASSERT_TRUE(dsptest::runReference(
                QJsonObject{{"op", "rms"}, {"fs", 16000}, {"WindowMs", windowMs}, {"Mode", mode}}, input,
                folder.path(), ref, &error))
                << error;
            ASSERT_EQ(ref.size(), 1u);
            // An absolute tolerance, unlike the relative errors above, because a single level is
            // compared here.
            EXPECT_NEAR(p.MeasureRms("in.wav", windowMs, mode), ref[0], 1e-9) << windowMs << " ms, mode " << mode;
        }
    }
}

}  // namespace
