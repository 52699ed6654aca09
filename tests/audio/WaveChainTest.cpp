// Every processing operation reads its files through the checked chunk walk
// and writes a fresh canonical header: tokens with extra chunks before their
// data, odd-sized chunks, an 18-byte format chunk or a data chunk cut short
// give the same output as the plain token of the same samples.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "DspTestUtil.h"
#include "ProcessingDocument.h"
#include "audio/PageNoise.h"
#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

std::string u32le(std::uint32_t v)
{
    std::string s(4, '\0');
    pv::wave::putU32(reinterpret_cast<std::uint8_t*>(s.data()), v);
    return s;
}

std::string chunk(const char* id, const std::string& body, std::int64_t declared = -1)
{
    std::string c = std::string(id, 4) + u32le(declared < 0 ? static_cast<std::uint32_t>(body.size())
                                                            : static_cast<std::uint32_t>(declared));
    c += body;
    if (body.size() % 2)
        c.push_back('\0');
    return c;
}

std::string fmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits = 16, bool extra = false)
{
    std::string b(extra ? 18 : 16, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(b.data());
    pv::wave::putU16(p, 1);
    pv::wave::putU16(p + 2, channels);
    pv::wave::putU32(p + 4, rate);
    pv::wave::putU32(p + 8, rate * channels * bits / 8);
    pv::wave::putU16(p + 12, static_cast<std::uint16_t>(channels * bits / 8));
    pv::wave::putU16(p + 14, bits);
    return b;
}

std::string pcmBytes(const std::vector<std::int16_t>& s)
{
    std::string b(2 * s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        pv::wave::putU16(reinterpret_cast<std::uint8_t*>(b.data()) + 2 * i, static_cast<std::uint16_t>(s[i]));
    return b;
}

std::string riff(const std::string& chunks, std::int64_t declared = -1)
{
    const std::string body = "WAVE" + chunks;
    return "RIFF" + u32le(declared < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(declared)) +
           body;
}

// The same samples in files laid out in different ways.
struct Layout {
    const char* name;
    std::function<std::string(const std::vector<std::int16_t>&, std::uint32_t)> make;
};

const Layout layouts[] = {
    {"list_before_data",
     [](const auto& s, std::uint32_t fs) {
         return riff(chunk("fmt ", fmtBody(1, fs)) + chunk("LIST", std::string("INFOISFT\5\0\0\0test\0", 17)) +
                     chunk("data", pcmBytes(s)));
     }},
    {"fact_and_odd_bext",
     [](const auto& s, std::uint32_t fs) {
         return riff(chunk("fmt ", fmtBody(1, fs)) + chunk("fact", u32le(static_cast<std::uint32_t>(s.size()))) +
                     chunk("bext", "abcde") + chunk("data", pcmBytes(s)));
     }},
    {"data_before_a_trailing_chunk",
     [](const auto& s, std::uint32_t fs) {
         return riff(chunk("fmt ", fmtBody(1, fs)) + chunk("data", pcmBytes(s)) + chunk("LIST", "INFOxyz"));
     }},
    {"eighteen_byte_format",
     [](const auto& s, std::uint32_t fs) {
         return riff(chunk("fmt ", fmtBody(1, fs, 16, true)) + chunk("data", pcmBytes(s)));
     }},
    {"data_chunk_cut_short",
     [](const auto& s, std::uint32_t fs) {
         // The header claims 4 GB of data; the file ends after the samples
         // and half of one more.
         return riff(chunk("fmt ", fmtBody(1, fs)) + "data" + u32le(0xFFFFFFFFu) + pcmBytes(s) + "\x7f",
                     0xFFFFFFFFll);
     }},
};

// A written output file: its header must be the canonical one for its own
// samples and format.
void expectCanonical(const std::string& bytes, std::uint16_t channels, std::uint32_t fs, const std::string& what)
{
    ASSERT_GE(bytes.size(), 44u) << what;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(std::memcmp(p, "RIFF", 4), 0) << what;
    EXPECT_EQ(pv::wave::getU32(p + 4), bytes.size() - 8) << what;
    EXPECT_EQ(std::memcmp(p + 8, "WAVEfmt ", 8), 0) << what;
    EXPECT_EQ(pv::wave::getU32(p + 16), 16u) << what;
    EXPECT_EQ(pv::wave::getU16(p + 20), 1u) << what;
    EXPECT_EQ(pv::wave::getU16(p + 22), channels) << what;
    EXPECT_EQ(pv::wave::getU32(p + 24), fs) << what;
    EXPECT_EQ(pv::wave::getU32(p + 28), fs * 2u * channels) << what;
    EXPECT_EQ(pv::wave::getU16(p + 32), 2u * channels) << what;
    EXPECT_EQ(pv::wave::getU16(p + 34), 16u) << what;
    EXPECT_EQ(std::memcmp(p + 36, "data", 4), 0) << what;
    EXPECT_EQ(pv::wave::getU32(p + 40), bytes.size() - 44) << what;
}

// One operation from an input token to an output file, with fixed random draws.
struct Operation {
    const char* name;
    std::uint16_t channels;
    std::function<bool(const std::string& in, const std::string& out)> run;
};

class WaveChain : public ::testing::Test {
protected:
    static constexpr std::uint32_t fs = 16000;
    pvtest::TestFolder folder;
    std::vector<std::int16_t> speech = dsptest::testSignal(4001, fs);
    CSpeechProcessor sp;
    CPageNoise noise;
    pv::Random15 rng{1};

    void SetUp() override
    {
        sp.SetDefaults();
        sp.ChannelCount = 4;
        sp.CarrierType = 0;
        sp.RovingOrSplit = 6;
        sp.F0Hz = 50;
        ASSERT_TRUE(sp.ComputeBandEdges());
        sp.SetRandom(&rng);
        noise.NoiseMarginMs = 100;
        folder.write("hrtf/elev0/L0e000a.wav", dsptest::waveBytes({0, 8192, 4096, -2000}, fs));
    }

    std::vector<Operation> operations()
    {
        return {
            {"Vocode", 1, [this](auto& i, auto& o) { return sp.Vocode(i, o) == 1; }},
            {"AddNoise", 1, [this](auto& i, auto& o) { return noise.AddNoise(i, o, rng) == 1; }},
            {"ApplyRoving", 1, [this](auto& i, auto& o) { return sp.ApplyRoving(i, o); }},
            {"SplitBands", 1, [this](auto& i, auto& o) { return sp.SplitBands(i, o, 0, 1000); }},
            {"NormalizeLevel", 1, [this](auto& i, auto& o) { return sp.NormalizeLevel(i, o, 60); }},
            {"ApplyHrtf", 1, [this](auto& i, auto& o) { return sp.ApplyHrtf(folder.path() + "/hrtf", i, o, 0); }},
            {"MergeToStereo", 2, [this](auto& i, auto& o) { return sp.MergeToStereo(i, i, o, 2, 0, -6); }},
            {"MakeCalibrationStereo", 2, [this](auto& i, auto& o) { return sp.MakeCalibrationStereo(i, o, 3); }},
        };
    }
};

TEST_F(WaveChain, EveryOperationReadsTheSamplesWhateverTheLayoutAndWritesACanonicalHeader)
{
    folder.write("plain.wav", dsptest::waveBytes(speech, fs));
    for (const Operation& op : operations()) {
        rng = pv::Random15(1);
        ASSERT_TRUE(op.run("plain.wav", "expected.wav")) << op.name;
        const std::string expected = folder.read("expected.wav");
        expectCanonical(expected, op.channels, fs, op.name);
        for (const Layout& layout : layouts) {
            const std::string what = std::string(op.name) + " of " + layout.name;
            folder.write("token.wav", layout.make(speech, fs));
            pv::ScopedRecordingSink sink;
            rng = pv::Random15(1);
            ASSERT_TRUE(op.run("token.wav", "out.wav")) << what;
            EXPECT_TRUE(sink->entries().empty()) << what;
            const std::string out = folder.read("out.wav");
            expectCanonical(out, op.channels, fs, what);
            EXPECT_TRUE(out == expected) << what << ": the output differs from that of the plain token";
            CWaveSound sound;
            ASSERT_TRUE(sound.Load(folder.file("out.wav")));
            EXPECT_TRUE(sound.IsPlayable()) << what;
        }
    }
}

TEST_F(WaveChain, StereoWeightsReadAStereoTokenWithExtraChunks)
{
    std::vector<std::int16_t> st;
    for (int i = 0; i < 300; ++i) {
        st.push_back(static_cast<std::int16_t>(i * 100 - 15000));
        st.push_back(static_cast<std::int16_t>(-i * 37));
    }
    folder.write("s.wav", riff(chunk("fmt ", fmtBody(2, fs)) + chunk("LIST", "INFOodd") + chunk("data", pcmBytes(st))));
    ASSERT_TRUE(sp.ApplyStereoWeights("s.wav", "o.wav", 100, 0, 0, 100));
    const std::string out = folder.read("o.wav");
    expectCanonical(out, 2, fs, "stereo weights");
    EXPECT_EQ(dsptest::samplesOf(out), st);
}

// Sizes in a header are never trusted for an allocation: a file that claims
// 4 GB of data gives the samples it holds.
TEST_F(WaveChain, ClaimedSizesBeyondTheFileAllocateNothing)
{
    const std::string huge = riff(chunk("fmt ", fmtBody(1, fs)) + "data" + u32le(0xFFFFFFFFu) + pcmBytes(speech),
                                  0xFFFFFFFFll);
    folder.write("l.wav", huge);
    folder.write("r.wav", huge);
    pv::ScopedRecordingSink sink;
    ASSERT_TRUE(sp.MergeToStereo("l.wav", "r.wav", "s.wav", 2, 0, 0));
    EXPECT_TRUE(sink->entries().empty());
    const std::string out = folder.read("s.wav");
    expectCanonical(out, 2, fs, "merge");
    EXPECT_EQ(out.size(), 44 + 4 * speech.size());
    // An 18-byte format chunk whose RIFF size claims 4 GB is read the same way.
    const std::string wide =
        riff(chunk("fmt ", fmtBody(1, fs, 16, true)) + chunk("data", pcmBytes(speech)), 0xFFFFFFFFll);
    folder.write("l.wav", wide);
    folder.write("r.wav", wide);
    ASSERT_TRUE(sp.MergeToStereo("l.wav", "r.wav", "s.wav", 2, 0, 0));
    EXPECT_EQ(folder.read("s.wav"), out);
}

// Files the processing cannot take are refused with the program's message,
// and nothing is written: another sample size, a sample rate no sound card
// plays (from 1000 to 768000 Hz), a file that is no wave at all.
TEST_F(WaveChain, UnusableFilesAreRefusedByEveryOperation)
{
    const std::string format = "The Sound Format is Not Supported in the Present Version";
    struct Bad {
        const char* name;
        std::string bytes;
    };
    const std::vector<std::int16_t> s(2000, 1000);
    const Bad bad[] = {
        {"one_hertz", riff(chunk("fmt ", fmtBody(1, 1)) + chunk("data", pcmBytes(s)))},
        {"rate_999", riff(chunk("fmt ", fmtBody(1, 999)) + chunk("data", pcmBytes(s)))},
        {"rate_768001", riff(chunk("fmt ", fmtBody(1, 768001)) + chunk("data", pcmBytes(s)))},
        {"rate_4294967295", riff(chunk("fmt ", fmtBody(1, 0xFFFFFFFFu)) + chunk("data", pcmBytes(s)))},
        {"eight_bit", riff(chunk("fmt ", fmtBody(1, fs, 8)) + chunk("data", std::string(2000, '\x80')))},
        {"not_riff", "This is not a wave file at all.\n"},
        {"no_data", riff(chunk("fmt ", fmtBody(1, fs)))},
        {"fuzz_wave_1", dsptest::readAll(pvtest::fixturePath("invalid/wave/short_format.wav"))},
    };
    for (const Bad& b : bad) {
        folder.write("bad.wav", b.bytes);
        for (const Operation& op : operations()) {
            if (std::string(op.name) == "MakeCalibrationStereo")
                continue;  // its own message, below
            const std::string what = std::string(op.name) + " of " + b.name;
            std::remove(folder.file("out.wav").c_str());
            pv::ScopedRecordingSink sink;
            EXPECT_FALSE(op.run("bad.wav", "out.wav")) << what;
            if (std::string(op.name) == "NormalizeLevel" || std::string(op.name) == "ApplyHrtf") {
                // These report only a format they cannot take; a file with no
                // wave in it fails quietly, as a missing one does.
                EXPECT_LE(sink->entries().size(), 1u) << what;
            } else {
                EXPECT_EQ(sink->texts(), std::vector<std::string>{format}) << what;
            }
            EXPECT_FALSE(pv::path::exists(folder.file("out.wav"))) << what;
        }
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(sp.MakeCalibrationStereo("bad.wav", "out.wav", 0)) << b.name;
        EXPECT_EQ(sink->texts(), std::vector<std::string>{" Sound File Format is not Supported."}) << b.name;
    }
}

// The whole chain of a presentation with tokens that carry extra chunks,
// odd-sized ones or a data chunk cut short: noise, then the vocoder, one ear
// and both ears, and the binaural rendering with roving.
class WaveChainPresentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = dsptest::processingDocument(folder, "token.wav");
        ASSERT_EQ(doc->SpeechProcessor.BandEdgesValid, 1);
        doc->PageNoise.NoiseEnabled = 1;
        doc->PageNoise.NoiseType = 0;
        doc->PageNoise.NoiseMarginMs = 100;
        sink->clear();
    }

    // Each layout of the same 500 samples at 22050 Hz in turn as the token.
    template <class F>
    void forEachLayout(F check)
    {
        const std::vector<std::int16_t> tone = dsptest::testSignal(tokenFrames, 22050);
        for (const Layout& layout : layouts) {
            folder.write("tokens/token.wav", layout.make(tone, 22050));
            SCOPED_TRACE(layout.name);
            check();
        }
    }

    // The file that was played must be a canonical wave of the token's
    // length (plus the noise margin) at the token's rate.
    void expectPlayable(const char* name, std::uint16_t channels, std::size_t frames)
    {
        const std::string bytes = folder.read(name);
        expectCanonical(bytes, channels, 22050, name);
        EXPECT_EQ(bytes.size(), 44 + 2u * channels * frames) << name;
        CWaveSound sound;
        ASSERT_TRUE(sound.Load(folder.file(name)));
        EXPECT_TRUE(sound.IsPlayable()) << name;
    }

    pv::ScopedRecordingSink sink;
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc;
    // 500 samples at 22050 Hz, and 100 ms of noise around them.
    static constexpr std::size_t tokenFrames = 500, noisyFrames = 500 + 2205;
};

TEST_F(WaveChainPresentation, NoiseThenOneEar)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    forEachLayout([&] {
        ASSERT_EQ(doc->PlayCurrentStimulus(), 1);
        EXPECT_TRUE(sink->entries().empty()) << sink->texts()[0];
        expectPlayable(pv::wave::TmpSnr, 1, noisyFrames);
        expectPlayable(pv::wave::TmpCis, 1, noisyFrames);
    });
}

TEST_F(WaveChainPresentation, BothEarsWithAndWithoutSplitting)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    doc->SpeechProcessor.Bilateral = 1;
    doc->PageNoise.NoiseEnabled = 0;
    forEachLayout([&] {
        for (int splitting : {0, 1}) {
            doc->SpeechProcessor.SplittingMode = splitting;
            doc->SpeechProcessor.RovingOrSplit = 1000;
            ASSERT_EQ(doc->PlayCurrentStimulus(), 1) << splitting;
            EXPECT_TRUE(sink->entries().empty()) << sink->texts()[0];
            expectPlayable(pv::wave::TmpLeft, 1, tokenFrames);
            expectPlayable(pv::wave::TmpRight, 1, tokenFrames);
            expectPlayable(pv::wave::TmpStereo, 2, tokenFrames);
            if (splitting) {
                expectPlayable(pv::wave::TmpLow, 1, tokenFrames);
                expectPlayable(pv::wave::TmpHigh, 1, tokenFrames);
            }
        }
    });
}

TEST_F(WaveChainPresentation, BinauralWithRoving)
{
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    folder.write("hrtf/elev0/L0e100a.wav", dsptest::waveBytes({0, 8192, 4096, -2000}, 22050));
    folder.write("hrtf/elev0/R0e100a.wav", dsptest::waveBytes({8192, 0, 0, 0}, 22050));
    doc->SpeechProcessor.BinauralEnabled = 1;
    doc->LocalizationTest = 1;
    doc->SpeechProcessor.Elevation = 0;
    doc->SpeechProcessor.RovingOrSplit = 6;
    doc->PageNoise.NoiseEnabled = 0;
    forEachLayout([&] {
        std::remove(folder.file(pv::wave::TmpRoving).c_str());
        ASSERT_EQ(doc->PlayCurrentStimulus(), 1);
        EXPECT_TRUE(sink->entries().empty()) << sink->texts()[0];
        expectPlayable(pv::wave::TmpRoving, 1, tokenFrames);
        expectPlayable(pv::wave::TmpLeftSpeech, 1, tokenFrames + 3);
        expectPlayable(pv::wave::TmpStereo, 2, tokenFrames + 3);
    });
    // In splitting mode the same field is a split frequency: nothing roves.
    std::remove(folder.file(pv::wave::TmpRoving).c_str());
    doc->SpeechProcessor.SplittingMode = 1;
    doc->SpeechProcessor.RovingOrSplit = 1000;
    ASSERT_EQ(doc->PlayCurrentStimulus(), 1);
    EXPECT_FALSE(pv::path::exists(folder.file(pv::wave::TmpRoving)));
}

}  // namespace
