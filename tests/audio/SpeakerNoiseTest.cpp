// Speech in noise from several loudspeakers: the list reader, the shuffles,
// and both playbacks read back channel by channel from a multi-channel
// file device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/ASIOControl.h"
#include "audio/WaveFileIO.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "platform/RegularFile.h"
#include "support/SpeakerDevice.h"
#include "support/TestFolder.h"
#include "DspTestUtil.h"

namespace {

// The phase starts at zero, so the first sample of a tone is 0. The default rate is the one the
// loudspeaker tests play at; amplitudes have to stay within 32767 to fit the sample type.
std::vector<std::int16_t> tone(std::size_t n, double hz, double amplitude, double fs = 44100.0) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / fs)));
    return s;
}

std::vector<std::int16_t> whiteNoise(std::size_t n, std::uint32_t seed) {
    pv::Random15 r(seed);
    std::vector<std::int16_t> s(n);
    // The draws run from 0 to 32767, so this gives values from -8192 to 8191, centred close to
    // zero and well clear of clipping.
    for (auto& v : s) v = static_cast<std::int16_t>((r.next() - 16384) / 2);
    return s;
}

// Level in dB re one 16-bit step of a float column (device values x 32767).
double levelDb(const std::vector<float>& v, std::size_t from, std::size_t to) {
    // The range must not be empty, and a silent one gives minus infinity. A steady tone of
    // amplitude 6000 reads 10 * log10(6000 * 6000 / 2), about 72.6 dB.
    double e = 0.0;
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(v[i]) * v[i] * 32767.0 * 32767.0;
    return 10.0 * std::log10(e / static_cast<double>(to - from));
}

// Zero crossings per second of a column between two frames.
double crossingRate(const std::vector<float>& v, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((v[i - 1] < 0) != (v[i] < 0)) ++n;
    // The final halving turns the count into a frequency, because a tone changes sign twice in
    // each cycle: 140 changes in 0.1 s give 700. Exact zeros count as positive.
    return n * 44100.0 / static_cast<double>(to - from) / 2.0;
}

// Answers the index of the last non-zero sample, and 0 for a silent column as well. Counting i
// down to 1 and reading i - 1 keeps the unsigned index from wrapping.
std::size_t lastSounding(const std::vector<float>& v) {
    for (std::size_t i = v.size(); i > 0; --i)
        if (v[i - 1] != 0.0f) return i - 1;
    return 0;
}

// The set-up shared by the playback tests: a folder for wave files, a recording loudspeaker
// device, a message recorder and a started engine. The order of the members matters: the device is
// built before the engine that plays into it and is destroyed after it.
struct Ring {
    pvtest::TestFolder folder;
    std::unique_ptr<pvtest::SpeakerDevice> device = std::make_unique<pvtest::SpeakerDevice>();
    pv::ScopedRecordingSink messages;
    std::unique_ptr<CASIOControl> asio = std::make_unique<CASIOControl>();
    Ring() {
        asio->BaseFolder = folder.path();
        asio->CalibrationTable.SetDefaults();
        // The 55 dB speech level that the tests expect goes with these two levels and the default
        // calibration table; changing any of them moves those numbers.
        asio->TargetLevel = 65.0;
        asio->RecordedLevel = 65.0;
        asio->AsioEnabled = 1;
        // No noise loudspeaker is checked at the start, so each test checks exactly the ones it
        // needs.
        asio->NoiseSpeakers.fill(0);
        asio->StartPortAudio();
    }
    // Writes the samples as a wave file in the test folder and returns its path, ready to be given
    // to the engine.
    std::string wave(const std::string& name, const std::vector<std::int16_t>& s, std::uint32_t fs = 44100) {
        return folder.write(name, dsptest::waveBytes(s, fs));
    }
    // Destroying the engine ends its playback before the test reads what the device recorded.
    // Afterwards asio is null, so all calls and settings have to come before this.
    void finish() { asio.reset(); }
};

}  // namespace

// ---- the list file ----------------------------------------------------------

TEST(SpeechNoiseList, ReadsBothSectionsInEitherOrderWithPathsBesideTheProgramFolder) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink messages;
    CASIOControl asio;
    asio.BaseFolder = folder.path();
    // The text mixes what a reader has to cope with: noise before speech, CRLF and plain line
    // ends, blanks and tabs around names, an absolute path, and a speech heading with no count
    // line after it, followed by a proper one.
    std::string text = "[NOISE_LIST]\r\n\tLIST_NUMBER= 2 \r\nn1.wav\r\n/abs/n2.wav\r\n";
    text += "[SPEECH_LIST]\nnot a count line\n[SPEECH_LIST]\nLIST_NUMBER=150\n";
    for (int i = 0; i < 150; ++i) text += "  s" + std::to_string(i) + ".wav\t\n";
    asio.ListFile = folder.write("list.txt", text);
    EXPECT_TRUE(asio.LoadSpeechNoiseList());
    EXPECT_TRUE(messages->entries().empty());
    // The list announces 150 names but holds at most 100, so s0 to s99 are kept and the rest are
    // left out without a message.
    EXPECT_EQ(asio.SpeechCount, 100);
    EXPECT_EQ(asio.SpeechFiles[0], folder.path() + "/s0.wav");
    EXPECT_EQ(asio.SpeechFiles[99], folder.path() + "/s99.wav");
    EXPECT_EQ(asio.NoiseCount, 2);
    EXPECT_EQ(asio.NoiseFiles[0], folder.path() + "/n1.wav");
    EXPECT_EQ(asio.NoiseFiles[1], "/abs/n2.wav");
}

TEST(SpeechNoiseList, BrokenListsSayWhyAndKeepWhatWasRead) {
    struct Case {
        std::string text;
        std::string message;
        int speech;
        int noise;
    };
    // Each row gives the text, the one message expected and how many names of each kind are kept.
    // A list that ends early still keeps the names before the end, and the last row shows that a
    // final line without a line feed counts too.
    const Case cases[] = {
        {"", "No Speech List File!", 0, 0},
        {"[SPEECH_LIST]\nLIST_NUMBER=0\n", "The number of speech list is ZERO.", 0, 0},
        {"[SPEECH_LIST]\nLIST_NUMBER=3\na.wav\nb.wav\n", "no enough number of speech list when reaching the end of file.",
         2, 0},
        {"[SPEECH_LIST]\nLIST_NUMBER=1\na.wav\n[NOISE_LIST]\nLIST_NUMBER=-2\n", "The number of noise list is ZERO.", 1, 0},
        {"[SPEECH_LIST]\nLIST_NUMBER=1\na.wav\n[NOISE_LIST]\nLIST_NUMBER=2\nn.wav",
         "no enough number of noise list when reaching the end of file.", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        pvtest::TestFolder folder;
        pv::ScopedRecordingSink messages;
        CASIOControl asio;
        asio.BaseFolder = folder.path();
        // An empty text stands for no list chosen at all, so the file name is left empty and no
        // file is written.
        asio.ListFile = c.text.empty() ? std::string() : folder.write("list.txt", c.text);
        EXPECT_FALSE(asio.LoadSpeechNoiseList());
        EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(asio.SpeechCount, c.speech);
        EXPECT_EQ(asio.NoiseCount, c.noise);
    }
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink messages;
    CASIOControl asio;
    asio.ListFile = folder.file("missing.txt");
    EXPECT_FALSE(asio.LoadSpeechNoiseList());
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Cannot open the file in the ASIOControl function."});

    // A list far longer than any list (line feeds without end) is not read.
    messages->clear();
    asio.ListFile = folder.write("feeds.txt", "[SPEECH_LIST]\nLIST_NUMBER=1\na.wav\n" +
                                                  std::string(static_cast<std::size_t>(pv::MaxParameterBytes), '\n'));
    EXPECT_FALSE(asio.LoadSpeechNoiseList());
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("feeds.txt is larger than 1024 KB and is not read."), std::string::npos)
        << messages->texts()[0];
    // The file begins with a valid section naming a.wav, yet no entry is kept: a file over the
    // size limit is refused as a whole.
    EXPECT_EQ(asio.SpeechCount, 0);
}

TEST(SpeechNoiseList, ShufflesFollowTheProgramGenerator) {
    CASIOControl asio;
    asio.SpeechCount = 10;
    asio.NoiseCount = 7;
    // The engine draws from the program-wide generator. A local Random15 with the same seed gives
    // the same numbers, which lets the test work out the expected orders itself.
    pv::pvSrand(99);
    asio.ShuffleSpeechOrder();
    asio.ShuffleNoiseOrder();
    pv::Random15 r(99);
    // The generator is captured by reference, so the second call goes on where the first stopped:
    // ten draws for the speech, then seven for the noise, in the order the engine was asked to
    // shuffle.
    auto expect = [&r](int n) {
        std::vector<int> o(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) o[static_cast<std::size_t>(i)] = i;
        // A draw is scaled to an index from 0 to n - 1: for n = 10 the largest draw gives 32767 *
        // 10 / 32768 = 9. Position j runs upwards over all n places, and both the direction and
        // the single draw per place are part of what is checked.
        for (int j = 0; j < n; ++j) std::swap(o[static_cast<std::size_t>(r.next() * n / 32768)], o[static_cast<std::size_t>(j)]);
        return o;
    };
    const std::vector<int> speech = expect(10), noise = expect(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(asio.SpeechOrder[static_cast<std::size_t>(i)], speech[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(asio.NoiseOrder[static_cast<std::size_t>(i)], noise[static_cast<std::size_t>(i)]);
}

// ---- one noise file on the checked loudspeakers ------------------------------

TEST(SpeakerNoise, SpeechOnOneLoudspeakerAndNoiseOnOthersAtTheSetLevels) {
    Ring r;
    ASSERT_EQ(r.asio->LibraryReady, 1);
    r.asio->SpeakerNoise = 1;
    r.asio->SpeakerSnr = 10.0;
    r.asio->NoiseOffset = 100.0;
    r.asio->NoiseSpeakers[3] = r.asio->NoiseSpeakers[8] = 1;
    r.asio->SpeakerNoiseFile = r.wave("noise.wav", whiteNoise(44100, 5));
    const std::vector<std::int16_t> x = tone(8820, 1000.0, 6000.0);
    EXPECT_EQ(r.asio->onPlaySound(r.wave("t.wav", x), 1), 1);
    EXPECT_TRUE(r.messages->entries().empty()) << r.messages->texts()[0];
    r.finish();
    // The 100 ms offset is 4410 frames at 44.1 kHz. Noise runs that long before and after the 8820
    // speech frames, which makes 17640 frames in all.
    const std::size_t pad = 4410;
    const std::size_t frames = x.size() + 2 * pad;
    const std::vector<float> speech = r.device->channelFromSignal(1, frames);
    const std::vector<float> n3 = r.device->channelFromSignal(3, frames);
    const std::vector<float> n8 = r.device->channelFromSignal(8, frames);
    ASSERT_EQ(n3.size(), frames);
    // The speech level is the reference (55 dB), the noise 10 dB below, each
    // measured over its whole ramped block.
    const std::size_t first = r.device->firstSoundingFrame();
    const std::vector<float> all1 = r.device->channel(1);
    // The noise ramp starts from zero, so its block begins one frame before the first sounding
    // one, and the speech starts one offset after that. The 882 frames left out at each end below
    // are 20 ms.
    const std::size_t speechStart = first + pad - 1;
    // (the speech gain is set before its ramps: measured between them)
    EXPECT_NEAR(levelDb(all1, speechStart + 882, speechStart + x.size() - 882), 55.0, 0.01);
    const std::vector<float> all3 = r.device->channel(3), all8 = r.device->channel(8);
    // 45 dB is the 55 dB of the speech less the SNR of 10 dB. It applies to each loudspeaker by
    // itself, not to their sum.
    EXPECT_NEAR(levelDb(all3, first - 1, first - 1 + frames), 45.0, 0.01);
    EXPECT_NEAR(levelDb(all8, first - 1, first - 1 + frames), 45.0, 0.01);
    // Speech waits out the offset; the loudspeakers play different segments.
    for (std::size_t i = 0; i < pad - 1; ++i) ASSERT_EQ(speech[i], 0.0f);
    int same = 0;
    // Two different stretches of noise agree in a sample only by chance or near zero in the ramps,
    // so a few matches among 17640 frames are allowed. The same segment on both loudspeakers would
    // match in every frame.
    for (std::size_t i = 0; i < frames; ++i) same += n3[i] == n8[i];
    EXPECT_LT(same, 100);
    for (int ch : {0, 2, 4, 5, 6, 7, 9, 10, 11, 12, 20})
        for (float v : r.device->channel(ch)) ASSERT_EQ(v, 0.0f) << ch;
}

// The token needs 4410 frames and each 500 ms offset 22050, together 48510, while the noise file
// has only 44100.
TEST(SpeakerNoise, NoiseFileShorterThanTokenAndOffsetsIsRefused) {
    Ring r;
    r.asio->SpeakerNoise = 1;
    r.asio->NoiseOffset = 500.0;
    r.asio->NoiseSpeakers[0] = 1;
    r.asio->SpeakerNoiseFile = r.wave("noise.wav", whiteNoise(44100, 5));
    EXPECT_EQ(r.asio->onPlaySound(r.wave("t.wav", tone(4410, 1000.0, 6000.0)), 1), 0);
    EXPECT_EQ(r.messages->texts(), std::vector<std::string>{" The length of noise file is too short"});
}

// A noise file at another rate than the card's is heard at its own pace:
// its tone keeps its pitch on the noise loudspeaker.
TEST(SpeakerNoise, NoiseFileAtAnotherRateKeepsItsPitch) {
    // Played without conversion, the 700 Hz tone would be heard at 1400 Hz from the 22050 Hz file
    // and at about 643 Hz from the 48000 Hz one; both lie far outside the tolerance.
    for (std::uint32_t fs : {22050u, 48000u}) {
        SCOPED_TRACE(fs);
        Ring r;
        r.asio->SpeakerNoise = 1;
        r.asio->NoiseOffset = 0.0;
        r.asio->NoiseSpeakers[6] = 1;
        // Half the rate in samples is half a second at either rate, well over the 0.1 s token, so
        // the noise does not run out.
        r.asio->SpeakerNoiseFile = r.wave("noise.wav", tone(fs / 2, 700.0, 5000.0, fs), fs);
        const std::vector<std::int16_t> x = tone(4410, 2000.0, 3000.0);
        EXPECT_EQ(r.asio->onPlaySound(r.wave("t.wav", x), 1), 1);
        for (const std::string& m : r.messages->texts()) ADD_FAILURE() << m;
        r.finish();
        const std::size_t first = r.device->firstSoundingFrame();
        // Only 2610 frames are counted, so a single sign change more or less moves the result by
        // about 8.4 Hz. That is why the tolerance is 10.
        EXPECT_NEAR(crossingRate(r.device->channel(6), first + 900, first + x.size() - 900), 700.0, 10.0);
    }
}

// No setting sizes a sound beyond what it needs: an offset beyond the minute
// either way that it can be is refused with a message before anything is
// laid out (an offset of 1e9 ms asked for days of frames, and ended the
// program); within it, the noise file bounds the offsets.
TEST(SpeakerNoise, OffsetsBeyondWhatTheSoundCanHoldAreSaidAndNothingPlays) {
    struct Case {
        double offset;
        bool noise;  // noise loudspeakers checked
        bool list;   // the speech-and-noise list playback
        const char* message;
    };
    const std::string beyond = "beyond the 60000 ms either way";
    // Covers both signs, NaN, the first whole step past the limit, and an offset that matters even
    // with no noise loudspeaker checked. 59000 ms is within the limit, but two such offsets need
    // over 118 s from a noise file of 1 s.
    const Case cases[] = {
        {1e9, true, false, "1e+09 ms is beyond"},
        {1e9, false, false, "1e+09 ms is beyond"},
        {-1e9, true, false, "-1e+09 ms is beyond"},
        {std::nan(""), true, false, "nan ms is beyond"},
        {60001.0, true, false, "60001 ms is beyond"},
        {59000.0, true, false, " The length of noise file is too short"},
        {1e9, true, true, "1e+09 ms is beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.list ? " list" : ""));
        Ring r;
        ASSERT_EQ(r.asio->LibraryReady, 1);
        r.asio->SpeakerNoise = 1;
        r.asio->NoiseOffset = c.offset;
        r.asio->NoiseSpeakers[2] = c.noise ? 1 : 0;
        r.asio->SpeakerNoiseFile = r.wave("noise.wav", whiteNoise(44100, 5));
        const std::string token = r.wave("t.wav", tone(4410, 1000.0, 6000.0));
        int played;
        // List playback takes its speech and maskers from the lists, so both are filled here.
        // Otherwise the missing list would be refused and the offset would not be what is tested.
        if (c.list) {
            r.asio->SpeechFiles[0] = token;
            r.asio->SpeechCount = 1;
            r.asio->NoiseFiles[0] = r.wave("m.wav", tone(4410, 500.0, 500.0));
            r.asio->NoiseCount = 1;
            played = r.asio->PlayListTokenInNoise(1, 0);
        } else {
            played = r.asio->onPlaySound(token, 1);
        }
        EXPECT_EQ(played, 0);
        ASSERT_EQ(r.messages->texts().size(), 1u);
        EXPECT_NE(r.messages->texts()[0].find(c.message), std::string::npos) << r.messages->texts()[0];
        r.finish();
        // When nothing sounded, the first sounding frame equals the number of recorded frames. The
        // samples are interleaved, hence the division by the channel count.
        EXPECT_EQ(r.device->firstSoundingFrame(), r.device->frames().size() / static_cast<std::size_t>(r.device->channels()));
    }
}

// ---- list tokens and maskers ---------------------------------------------------

// Three maskers told apart by their frequency; the seeded generator decides
// which loudspeaker plays which; the listener's loudspeaker also plays one
// unless the speech channel is to stay quiet.
TEST(ListSpeechInNoise, MaskerOrderIsTheSeededShuffleAndTheListenersChannelMixesSpeechAndNoise) {
    for (int quiet : {0, 1}) {
        SCOPED_TRACE(quiet);
        Ring r;
        const std::size_t n = 8820;
        // The speech tone lies above all three masker tones, so counting zero crossings tells
        // which sound a loudspeaker plays.
        r.asio->SpeechFiles[0] = r.wave("s.wav", tone(n, 2000.0, 3000.0));
        r.asio->SpeechCount = 1;
        r.asio->SpeechOrder[0] = 0;
        const double hz[3] = {300.0, 600.0, 1200.0};
        for (int i = 0; i < 3; ++i)
            r.asio->NoiseFiles[static_cast<std::size_t>(i)] = r.wave("m" + std::to_string(i) + ".wav", tone(n, hz[i], 5000.0));
        r.asio->NoiseCount = 3;
        r.asio->NoiseSpeakers[0] = r.asio->NoiseSpeakers[2] = r.asio->NoiseSpeakers[5] = 1;
        r.asio->QuietSpeechChannel = quiet;
        r.asio->SpeakerSnr = 0.0;
        // Seeded just before playing, since files and settings are then ready and the first draws
        // belong to the masker shuffle that is repeated below.
        pv::pvSrand(4242);
        // The listener is at loudspeaker 2, which is also a checked noise loudspeaker. Trial 7 is
        // beyond the single speech entry and still has to play it.
        EXPECT_EQ(r.asio->PlayListTokenInNoise(2, 7), 1);
        EXPECT_TRUE(r.messages->entries().empty());
        r.finish();
        // The same draws: the noise shuffle first.
        pv::Random15 g(4242);
        int order[3] = {0, 1, 2};
        // The k-th checked loudspeaker plays masker order[k], so the shuffle is repeated with the
        // engine's draws to find the tone to expect at 0, 2 and 5.
        for (int j = 0; j < 3; ++j) std::swap(order[g.next() * 3 / 32768], order[j]);
        const std::size_t first = r.device->firstSoundingFrame() - 1;
        const int speakers[3] = {0, 2, 5};
        for (int k = 0; k < 3; ++k) {
            // The listener's loudspeaker carries a mixture or the speech alone, so it is checked
            // separately below.
            if (speakers[k] == 2) continue;
            const std::vector<float> col = r.device->channel(speakers[k]);
            EXPECT_NEAR(crossingRate(col, first + 1000, first + n - 1000), hz[order[k]], 15.0) << speakers[k];
        }
        const std::vector<float> listener = r.device->channel(2);
        if (quiet) {
            EXPECT_NEAR(crossingRate(listener, first + 1000, first + n - 1000), 2000.0, 15.0);
            EXPECT_NEAR(levelDb(listener, first + 882, first + n - 882), 55.0, 0.01);
        } else {
            // Speech and masker at 0 dB SNR add up to 3 dB more (different
            // frequencies); the masker's level is set over its ramps, so
            // between them it is a little louder.
            const double both = levelDb(listener, first + 882, first + n - 882);
            // Two unrelated tones of 55 dB each add up to 55 + 10 * log10(2) = 58.01 dB. The room
            // above that is for the masker, which is louder between its ramps.
            EXPECT_GT(both, 57.95);
            EXPECT_LT(both, 58.8);
        }
    }
}

TEST(ListSpeechInNoise, MaskerOutsideOnePercentIsStretchedToTheTokensExactLength) {
    struct Case {
        double longer;  // masker length over the token's
        bool stretched;
    };
    // The factor 1.005 gives 22160 samples, half a percent over the token's 22050, so the masker
    // is used as it is. 1.05 and 0.9 fall outside one percent on either side and are stretched.
    for (const Case c : {Case{1.005, false}, Case{1.05, true}, Case{0.9, true}}) {
        SCOPED_TRACE(c.longer);
        Ring r;
        const std::size_t n = 22050;
        r.asio->SpeechFiles[0] = r.wave("s.wav", tone(n, 2000.0, 3000.0));
        r.asio->SpeechCount = 1;
        const std::size_t m = static_cast<std::size_t>(std::lround(static_cast<double>(n) * c.longer));
        const std::vector<std::int16_t> masker = tone(m, 500.0, 5000.0);
        r.asio->NoiseFiles[0] = r.wave("m.wav", masker);
        r.asio->NoiseCount = 1;
        // The masker is on loudspeaker 4 and the speech on 0, so the masker's column can be
        // examined by itself.
        r.asio->NoiseSpeakers[4] = 1;
        EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 0), 1);
        // The stretched sound is written to this file, so its presence shows which way was taken.
        // Each case has a new folder, which keeps a file from an earlier case out of the answer.
        EXPECT_EQ(pv::path::exists(r.folder.file("_TLX_Stretched_Sounds.wav")), c.stretched);
        r.finish();
        const std::size_t first = r.device->firstSoundingFrame() - 1;
        const std::vector<float> col = r.device->channel(4);
        // Exactly the token's frames, nothing after.
        EXPECT_LT(lastSounding(col), first + n);
        EXPECT_GT(lastSounding(col), first + n - 100);  // the stretch is not sample-exact
        // The pitch is kept whether stretched or not.
        EXPECT_NEAR(crossingRate(col, first + 1000, first + n - 3000), 500.0, 10.0);
        if (!c.stretched) {
            // Used as it is: the first n samples of the masker, scaled.
            const double scale = col[first + 1000] / masker[1000];
            // These frames lie past the first 882, the ramp, so a single scale factor fits them
            // all. Matching the masker index for index also shows that it starts with its own
            // first sample.
            for (std::size_t i = 900; i < 1100; ++i) ASSERT_NEAR(col[first + i], masker[i] * scale, 1e-5);
        }
    }
}

// Counts beyond the lists' hundred entries (set on the engine, not read from
// a list) take the trial and the maskers within the entries there are.
TEST(ListSpeechInNoise, CountsBeyondTheListsStayWithinThem) {
    Ring r;
    // Every entry gets a file, so whichever one an index within the lists picks can be played, and
    // a failure points to an index outside them.
    for (std::size_t i = 0; i < static_cast<std::size_t>(pv::MaxSpeechListEntries); ++i) {
        r.asio->SpeechFiles[i] = r.wave("s" + std::to_string(i) + ".wav", tone(2205, 2000.0, 3000.0));
        r.asio->SpeechOrder[i] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(pv::MaxNoiseListEntries); ++i)
        r.asio->NoiseFiles[i] = r.wave("m" + std::to_string(i) + ".wav", tone(2205, 500.0, 500.0));
    r.asio->SpeechCount = 100000;
    r.asio->NoiseCount = 100000;
    r.asio->NoiseSpeakers[3] = 1;
    // Trial 50123 is below the count of 100000 but far past the hundred entries, so the count
    // alone would not keep it within the list.
    EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 50123), 1);
    for (const std::string& m : r.messages->texts()) ADD_FAILURE() << m;
}

TEST(ListSpeechInNoise, RandomNoiseLoudspeakersComeOneFromEachSector) {
    // The twelve loudspeakers are divided into sectors of 3, 1 and 4 for these counts. Twelve
    // maskers are enough for the largest.
    for (int count : {4, 12, 3}) {
        SCOPED_TRACE(count);
        Ring r;
        r.asio->SpeechFiles[0] = r.wave("s.wav", tone(4410, 2000.0, 3000.0));
        r.asio->SpeechCount = 1;
        for (int i = 0; i < 12; ++i)
            r.asio->NoiseFiles[static_cast<std::size_t>(i)] = r.wave("m" + std::to_string(i) + ".wav", tone(4410, 500.0, 500.0));
        r.asio->NoiseCount = 12;
        r.asio->RandomNoiseSpeakers = 1;
        r.asio->RandomNoiseCount = count;
        // All are checked beforehand, so the expected single one per sector can only come from the
        // engine replacing the choice while it plays.
        r.asio->NoiseSpeakers.fill(1);
        EXPECT_EQ(r.asio->PlayListTokenInNoise(20, 0), 1);
        const int size = 12 / count;
        for (int b = 0; b < count; ++b) {
            int on = 0;
            // The engine leaves its random choice in NoiseSpeakers, which is why the sectors can
            // be counted after the call.
            for (int k = b * size; k < (b + 1) * size; ++k) on += r.asio->NoiseSpeakers[static_cast<std::size_t>(k)];
            EXPECT_EQ(on, 1) << "sector " << b;
        }
    }
}

// One engine goes through several refusals in turn, and the messages are cleared between them so
// that each check sees only its own. The play in the middle shows that a refusal does not block
// the next trial.
TEST(ListSpeechInNoise, RatesAndMissingListsAreRefused) {
    Ring r;
    EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 0), 0);
    EXPECT_EQ(r.messages->texts(), std::vector<std::string>{"There is NO Speech List loaded. "});
    r.messages->clear();
    r.asio->SpeechFiles[0] = r.wave("s48.wav", std::vector<std::int16_t>(4800, 100), 48000);
    r.asio->SpeechCount = 1;
    EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 0), 0);
    EXPECT_EQ(r.messages->texts(), std::vector<std::string>{"Pleas use 44100 as the sample rate!"});
    // A slow token is resampled first, then plays.
    r.messages->clear();
    // Rates are not treated alike: 48000 Hz was refused above, while this 22050 Hz token of 0.1 s
    // is converted and plays without a message.
    r.asio->SpeechFiles[0] = r.wave("s22.wav", tone(2205, 300.0, 3000.0), 22050);
    EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 0), 1);
    EXPECT_TRUE(r.messages->entries().empty());
    // More noise loudspeakers than maskers.
    r.asio->NoiseSpeakers[0] = r.asio->NoiseSpeakers[1] = 1;
    r.asio->NoiseFiles[0] = r.wave("m.wav", tone(4410, 500.0, 500.0));
    r.asio->NoiseCount = 1;
    // Two loudspeakers are checked but one masker is loaded; the trial is refused and the masker
    // is not played on both.
    EXPECT_EQ(r.asio->PlayListTokenInNoise(0, 0), 0);
    ASSERT_EQ(r.messages->entries().size(), 1u);
    EXPECT_NE(r.messages->texts()[0].find("needs a masker of its own"), std::string::npos);
}
