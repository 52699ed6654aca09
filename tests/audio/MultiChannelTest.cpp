// The multi-channel output engine played into a multi-channel file device,
// every channel read back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "audio/ASIOControl.h"
#include "audio/MultiChannelOutput.h"
#include "audio/WaveFileIO.h"
#include "platform/EventPump.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"
#include "support/SpeakerDevice.h"
#include "support/TestFolder.h"
#include "DspTestUtil.h"

namespace {

std::vector<std::int16_t> tone(std::size_t n, double hz, double amplitude, double fs = 44100.0) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / fs)));
    return s;
}

// The 20 ms raised-cosine onset and offset of every loudspeaker token,
// applied to `y` at rate `fs`.
void ramp(std::vector<double>& y, double fs) {
    const std::size_t w = static_cast<std::size_t>(fs * 0.02);
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (i < w) y[i] *= (1.0 - std::cos(M_PI * static_cast<double>(i) / static_cast<double>(w))) / 2.0;
        if (i + w >= y.size()) {
            const std::size_t m = i + w - y.size();
            y[i] *= (1.0 - std::cos(M_PI * static_cast<double>(w - 1 - m) / static_cast<double>(w))) / 2.0;
        }
    }
}

// What the engine must send for a token: the reference gain to 55 dB (plus
// target minus recorded), the table gain, 20 ms raised-cosine ramps.
std::vector<double> expectedOutput(const std::vector<std::int16_t>& x, double target, double recorded, double gain,
                                   double fs) {
    double energy = 0.0;
    for (std::int16_t v : x) energy += static_cast<double>(v) * v;
    const double level = 10.0 * std::log10(energy / static_cast<double>(x.size()));
    const double g = std::pow(10.0, ((target - recorded + 55.0) - level) / 20.0);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = g * x[i] * gain / 32767.0;
    ramp(y, fs);
    return y;
}

// Three tones under a slow swell, all well below the Nyquist frequency of
// the slowest rate (4 kHz at 8000 Hz); at rates above 60 kHz also a 30 kHz
// tone, which a resampler to 44100 Hz must take away, not fold into the band.
std::vector<std::int16_t> speechLike(std::size_t n, double fs) {
    const double ultrasound = fs > 60000.0 ? 2000.0 : 0.0;
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / fs;
        const double am = 0.6 + 0.4 * std::sin(2.0 * M_PI * 3.0 * t);
        s[i] = static_cast<std::int16_t>(std::lround(am * (4000.0 * std::sin(2.0 * M_PI * 310.0 * t) +
                                                           3000.0 * std::sin(2.0 * M_PI * 1270.0 * t) +
                                                           2000.0 * std::sin(2.0 * M_PI * 3150.0 * t)) +
                                                     ultrasound * std::sin(2.0 * M_PI * 30000.0 * t)));
    }
    return s;
}

// Each token taken from its rate to `to` Hz by scipy's polyphase resampler
// (the independent reference), in one run of python3; empty when python3 or
// scipy is missing.
std::vector<std::vector<double>> exactlyResampled(const std::vector<std::vector<std::int16_t>>& tokens,
                                                  const std::vector<int>& rates, int to,
                                                  const pvtest::TestFolder& folder) {
    QStringList args{"-c",
                     "import sys, math, numpy\n"
                     "from scipy.signal import resample_poly\n"
                     "t = int(sys.argv[1])\n"
                     "for a, b, f in zip(sys.argv[2::3], sys.argv[3::3], sys.argv[4::3]):\n"
                     "    f = int(f)\n"
                     "    g = math.gcd(f, t)\n"
                     "    x = numpy.fromfile(a, dtype='<i2').astype(numpy.float64)\n"
                     "    resample_poly(x, t // g, f // g).astype('<f8').tofile(b)\n",
                     QString::number(to)};
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::string in = folder.file("reference_in" + std::to_string(k) + ".i16");
        std::string raw(tokens[k].size() * 2, '\0');
        std::memcpy(raw.data(), tokens[k].data(), raw.size());
        dsptest::writeBytes(in, raw);
        args << QString::fromStdString(in) << QString::fromStdString(folder.file("reference_out" + std::to_string(k) + ".f64"))
             << QString::number(rates[k]);
    }
    QProcess p;
    p.start(dsptest::referencePython(), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    std::vector<std::vector<double>> out;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::string bytes = dsptest::readAll(folder.file("reference_out" + std::to_string(k) + ".f64"));
        std::vector<double> y(bytes.size() / sizeof(double));
        std::memcpy(y.data(), bytes.data(), y.size() * sizeof(double));
        out.push_back(std::move(y));
    }
    return out;
}

// Normalised correlation of `played` from frame `start` with `reference`.
double correlation(const std::vector<float>& played, std::size_t start, const std::vector<double>& reference) {
    double pr = 0.0, pp = 0.0, rr = 0.0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
        const double p = start + k < played.size() ? played[start + k] : 0.0;
        pr += p * reference[k];
        pp += p * p;
        rr += reference[k] * reference[k];
    }
    return pp > 0.0 && rr > 0.0 ? pr / std::sqrt(pp * rr) : 0.0;
}

using Kind = pvtest::SpeakerDevice::Kind;
// The card as a many-channel interface is opened, and behind ALSA's plug.
const Kind CardKinds[] = {Kind::Card, Kind::BehindPlug};

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Card: return "the card itself";
    case Kind::BehindPlug: return "the card behind plug";
    case Kind::Untold: return "a PCM of any width";
    }
    return "";
}

struct Engine {
    pvtest::TestFolder folder;
    std::unique_ptr<pvtest::SpeakerDevice> device;
    pv::ScopedRecordingSink messages;
    std::unique_ptr<CASIOControl> asio = std::make_unique<CASIOControl>();

    // `table` may change the calibration table before the engine starts.
    explicit Engine(Kind kind = Kind::Card, int width = pvtest::SpeakerDevice::Channels,
                    const std::function<void(CASIOCalibrationTable&)>& table = {})
        : device(std::make_unique<pvtest::SpeakerDevice>(kind, width)) {
        asio->BaseFolder = folder.path();
        asio->CalibrationTable.SetDefaults();
        if (table) table(asio->CalibrationTable);
        asio->TargetLevel = 65.0;
        asio->RecordedLevel = 65.0;
        asio->NoiseOffset = 500.0;
        asio->AsioEnabled = 1;
        asio->StartPortAudio();
    }
    std::string token(const std::string& name, const std::vector<std::int16_t>& s, std::uint32_t fs = 44100) {
        return folder.write(name, dsptest::waveBytes(s, fs));
    }
    // Closes the stream so the device file is complete.
    void finish() { asio.reset(); }
};

}  // namespace

// Behind plug, too, the stream is as wide as the card and the panel shows
// the card's channel count.
TEST(MultiChannelEngine, StartsOnTheDeviceKeptByNameAndKeepsItsStreamOpen) {
    for (Kind kind : CardKinds) {
        SCOPED_TRACE(kindName(kind));
        Engine e(kind);
        ASSERT_EQ(e.asio->LibraryReady, 1) << (e.messages->texts().empty() ? "" : e.messages->texts()[0]);
        EXPECT_EQ(e.asio->ChosenDeviceName(), pvtest::SpeakerDevice::Name);
        EXPECT_EQ(e.asio->DeviceName,
                  std::string(pvtest::SpeakerDevice::Name) + ": " + std::to_string(e.asio->CurrentDevice));
        EXPECT_FALSE(e.asio->VersionText.empty());
        EXPECT_EQ(e.asio->MaxOutputChannels, e.device->channels());
        EXPECT_TRUE(e.asio->Output().isOpen());
        EXPECT_EQ(e.asio->Output().streamChannels(), e.device->channels());
        // Disabling closes the stream; enabling opens it again.
        e.asio->AsioEnabled = 0;
        e.asio->EnableChanged();
        EXPECT_FALSE(e.asio->Output().isOpen());
        e.asio->AsioEnabled = 1;
        e.asio->EnableChanged();
        EXPECT_TRUE(e.asio->Output().isOpen());
        EXPECT_TRUE(e.messages->entries().empty());
    }
}

TEST(MultiChannelEngine, KeptDeviceThatIsGoneIsNamedAndNothingStarts) {
    pvtest::TestFolder folder;
    pvtest::SpeakerDevice device;
    pv::machineStore().setString("ASIO", "Device", "no such device");
    pv::ScopedRecordingSink messages;
    CASIOControl asio;
    asio.StartPortAudio();
    EXPECT_EQ(asio.LibraryReady, 0);
    ASSERT_EQ(messages->entries().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("\"no such device\""), std::string::npos);
    EXPECT_EQ(asio.onPlaySound("x.wav", 0), 0);
    EXPECT_EQ(messages->entries().size(), 1u);  // not ready: silent
}

// A token on logical channel k leaves on the table's device channel with
// the table's gain, as 32-bit floats, and nothing else sounds; behind plug
// too (a stream wider than the card would pass through 16-bit integers).
TEST(MultiChannelEngine, LogicalChannelComesOutOnTheTablesDeviceChannelWithItsGain) {
    struct Case {
        int logical;
        int deviceChannel;
        double gain;
        double target;
    };
    const Case cases[] = {{0, 5, 0.5, 65.0}, {7, 0, 1.0, 70.0}, {12, 3, 1.0, 62.0}, {23, 23, 2.0, 60.0}};
    for (Kind kind : CardKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(kindName(kind));
            SCOPED_TRACE(c.logical);
            Engine e(kind);
            ASSERT_EQ(e.asio->LibraryReady, 1);
            e.asio->CalibrationTable.Channel[static_cast<std::size_t>(c.logical)] = c.deviceChannel;
            e.asio->CalibrationTable.Gain[static_cast<std::size_t>(c.logical)] = c.gain;
            e.asio->TargetLevel = c.target;
            const std::vector<std::int16_t> x = tone(4410, 1000.0, 6000.0);
            EXPECT_EQ(e.asio->onPlaySound(e.token("t.wav", x), c.logical), 1);
            EXPECT_TRUE(e.messages->entries().empty());
            e.finish();
            const std::vector<double> want = expectedOutput(x, c.target, 65.0, c.gain, 44100.0);
            // The first value of a token is 0 (the ramp), so the device's first
            // sounding frame is the token's second.
            const std::size_t first = e.device->firstSoundingFrame();
            ASSERT_GT(first, 0u);
            const std::vector<float> all = e.device->frames();
            const std::size_t n = static_cast<std::size_t>(e.device->channels());
            ASSERT_GE(all.size() / n, first - 1 + x.size());
            for (int ch = 0; ch < e.device->channels(); ++ch) {
                for (std::size_t i = 0; i < all.size() / n; ++i) {
                    const float v = all[i * n + static_cast<std::size_t>(ch)];
                    if (ch == c.deviceChannel && i + 1 >= first && i + 1 - first < x.size()) {
                        ASSERT_NEAR(v, want[i + 1 - first], 1e-6) << "frame " << i;
                    } else {
                        ASSERT_EQ(v, 0.0f) << "channel " << ch << " frame " << i;
                    }
                }
            }
        }
    }
}

TEST(MultiChannelEngine, ChannelOutsideTheTableOrTheDeviceIsRefusedAndNothingPlays) {
    struct Case {
        int logical;
        int deviceChannel;  // for logical channel 3 in the table
        int device;
        const char* message;
    };
    const Case cases[] = {
        {24, 3, 0, "Error: Speech Channel is Over the Available Channel.\n"},
        {-1, 3, 0, "Error: Speech Channel is Over the Available Channel.\n"},
        {3, 24, 0, "Error: Speech Channel is Over the Available Channel.\n"},  // the card has 0..23
        {3, 27, 0, "Error: Speech Channel is Over the Available Channel.\n"},  // plug would drop it
        {3, 3, -1, "Error: No default output device.\n"},
    };
    for (Kind kind : CardKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(kindName(kind));
            SCOPED_TRACE(c.logical);
            Engine e(kind);
            ASSERT_EQ(e.asio->LibraryReady, 1);
            e.asio->CalibrationTable.Channel[3] = c.deviceChannel;
            e.asio->CalibrationTable.Device[3] = c.device;
            EXPECT_EQ(e.asio->onPlaySound(e.token("t.wav", tone(2205, 500.0, 5000.0)), c.logical), 0);
            EXPECT_EQ(e.messages->texts(), std::vector<std::string>{c.message});
            e.finish();
            EXPECT_EQ(e.device->firstSoundingFrame(), e.device->frames().size() / static_cast<std::size_t>(e.device->channels()));
        }
    }
}

// On a PCM that takes any channel count no card tells how many loudspeakers
// there are: the stream is as wide as the calibration table routes (its
// highest device channel on a device, + 1), and each token still comes out
// on its own channel only.
TEST(MultiChannelEngine, WhereNoCardTellsItsChannelsTheStreamIsAsWideAsTheTableRoutes) {
    constexpr int Width = 14;
    Engine e(Kind::Untold, Width, [](CASIOCalibrationTable& t) {
        for (std::size_t c = 0; c < t.Channel.size(); ++c) t.Channel[c] = static_cast<int>(c % 12);
        t.Channel[5] = Width - 1;
        t.Channel[23] = 30;  // a record on no device routes nothing
        t.Device[23] = -1;
    });
    ASSERT_EQ(e.asio->LibraryReady, 1) << (e.messages->texts().empty() ? "" : e.messages->texts()[0]);
    EXPECT_EQ(e.asio->Output().streamChannels(), Width);
    const std::vector<std::int16_t> x = tone(2205, 700.0, 6000.0);
    const std::vector<double> want = expectedOutput(x, 65.0, 65.0, 1.0, 44100.0);
    const int logical[] = {5, 14, 0};
    const std::size_t routed[] = {Width - 1, 2, 0};
    for (int c : logical) EXPECT_EQ(e.asio->onPlaySound(e.token("t.wav", x), c), 1);
    for (const std::string& m : e.messages->texts()) ADD_FAILURE() << m;
    // A tenth of a second of silence carries the last token out of the
    // device's pipe before the stream closes.
    pv::waitPumping(100, [] { return true; });
    e.finish();
    const std::vector<float> all = e.device->frames();
    const std::size_t n = Width;
    const std::size_t frames = all.size() / n;
    std::size_t next = 0;
    for (std::size_t k = 0; k < std::size(logical); ++k) {
        SCOPED_TRACE(logical[k]);
        const std::size_t ch = routed[k];
        std::size_t first = next;
        while (first < frames && all[first * n + ch] == 0.0f) ++first;
        ASSERT_GT(first, 0u);
        ASSERT_LE(first - 1 + x.size(), frames);
        for (std::size_t i = 1; i < x.size(); ++i) ASSERT_NEAR(all[(first - 1 + i) * n + ch], want[i], 1e-6) << i;
        for (std::size_t f = next; f < first - 1 + x.size(); ++f) {
            for (std::size_t other = 0; other < n; ++other) {
                if (other == ch) continue;
                ASSERT_EQ(all[f * n + other], 0.0f) << "channel " << other << " frame " << f;
            }
        }
        next = first - 1 + x.size();
    }
    for (std::size_t v = next * n; v < all.size(); ++v) ASSERT_EQ(all[v], 0.0f) << "after the tokens, value " << v;
}

TEST(MultiChannelEngine, LevelBeyondFullScaleIsRefused) {
    Engine e;
    e.asio->TargetLevel = 150.0;
    EXPECT_EQ(e.asio->onPlaySound(e.token("t.wav", tone(2205, 500.0, 5000.0)), 0), 0);
    ASSERT_EQ(e.messages->entries().size(), 1u);
    EXPECT_NE(e.messages->texts()[0].find("above its full scale"), std::string::npos);
    e.finish();
    EXPECT_EQ(e.device->firstSoundingFrame(), e.device->frames().size() / static_cast<std::size_t>(e.device->channels()));
}

TEST(MultiChannelEngine, SlowTokenIsResampledKeepingItsLevel) {
    Engine e;
    const std::vector<std::int16_t> slow = tone(2205, 440.0, 8000.0, 22050.0);
    const std::string path = e.token("slow.wav", slow, 22050);
    EXPECT_TRUE(CASIOControl::NeedsResampling(path));
    const std::string out = e.folder.file("up.wav");
    ASSERT_TRUE(CASIOControl::ResampleTo44100(path, out));
    pv::wave::CheckedFile up;
    ASSERT_EQ(pv::wave::readChecked(out, up), pv::wave::CheckedResult::Ok);
    EXPECT_EQ(up.format.sampleRate, 44100u);
    EXPECT_EQ(up.samples.size(), 4410u);
    EXPECT_NEAR(pv::wave::level(up.samples), pv::wave::level(slow), 0.05);
    EXPECT_FALSE(CASIOControl::NeedsResampling(e.token("fast.wav", tone(4800, 440.0, 8000.0, 48000.0), 48000)));
}

// One engine, its stream open throughout, plays a token at every rate of
// real corpora (and one above every card's) on a channel of its own, on a
// card that takes 44100 Hz only and plays in real time. Each comes out on
// its channel, as long as the token, with the waveform an exact resampler
// makes of it.
TEST(MultiChannelEngine, TokenAtEveryRateComesOutWholeOnItsChannelAsAnExactResamplerMakesIt) {
    struct Case {
        int rate;
        int logical;
        int deviceChannel;
    };
    const Case cases[] = {{8000, 0, 3},   {11025, 1, 22}, {16000, 2, 0}, {22050, 3, 9}, {24000, 4, 17},
                          {32000, 5, 5},  {44100, 6, 12}, {48000, 7, 23}, {96000, 8, 1}};
    Engine e;
    ASSERT_EQ(e.asio->LibraryReady, 1);
    std::vector<std::vector<std::int16_t>> tokens;
    std::vector<int> rates;
    for (const Case& c : cases) {
        rates.push_back(c.rate);
        SCOPED_TRACE(c.rate);
        e.asio->CalibrationTable.Channel[static_cast<std::size_t>(c.logical)] = c.deviceChannel;
        tokens.push_back(speechLike(static_cast<std::size_t>(c.rate / 5), c.rate));  // 200 ms
        const std::string path = e.token("t" + std::to_string(c.rate) + ".wav", tokens.back(),
                                         static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(e.asio->onPlaySound(path, c.logical), 1);
        EXPECT_TRUE(e.asio->Output().isOpen());
        EXPECT_EQ(e.asio->Output().streamRate(), pvtest::SpeakerDevice::Rate);
    }
    for (const std::string& m : e.messages->texts()) ADD_FAILURE() << m;
    e.finish();
    const std::vector<float> all = e.device->frames();
    const std::size_t width = static_cast<std::size_t>(e.device->channels());
    const std::size_t frames = all.size() / width;
    std::vector<bool> used(width, false);
    const std::vector<std::vector<double>> exact =
        exactlyResampled(tokens, rates, pvtest::SpeakerDevice::Rate, e.folder);
    ASSERT_EQ(exact.size(), tokens.size()) << "python3 with numpy and scipy is needed";
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.rate);
        used[static_cast<std::size_t>(c.deviceChannel)] = true;
        std::vector<double> want = exact[k];
        ramp(want, pvtest::SpeakerDevice::Rate);
        std::vector<float> played(frames);
        for (std::size_t f = 0; f < frames; ++f) played[f] = all[f * width + static_cast<std::size_t>(c.deviceChannel)];
        std::size_t first = 0, last = 0;
        bool any = false;
        for (std::size_t f = 0; f < frames; ++f) {
            if (played[f] == 0.0f) continue;
            if (!any) first = f;
            any = true;
            last = f;
        }
        ASSERT_TRUE(any);
        // The ramps make a token's first and last values 0.
        const std::size_t length = last - first + 2;
        EXPECT_LE(std::max(length, want.size()) - std::min(length, want.size()),
                  static_cast<std::size_t>(pv::audio::MultiChannelOutput::FramesPerBuffer))
            << length << " frames played, " << want.size() << " wanted";
        double best = -1.0;
        for (std::size_t start = first >= 4 ? first - 4 : 0; start <= first + 2; ++start)
            best = std::max(best, correlation(played, start, want));
        EXPECT_GE(best, 0.999);
        std::printf("%d Hz: correlation %.6f, %zu frames played, %zu wanted\n", c.rate, best, length, want.size());
    }
    for (std::size_t ch = 0; ch < width; ++ch) {
        if (used[ch]) continue;
        for (std::size_t f = 0; f < frames; ++f) ASSERT_EQ(all[f * width + ch], 0.0f) << "channel " << ch;
    }
}

// The panel's calibration file at another rate plays through the same open
// stream at its own pitch.
TEST(MultiChannelEngine, CalibrationFileAtAnotherRateKeepsTheStreamAndItsPitch) {
    for (std::uint32_t fs : {22050u, 48000u}) {
        SCOPED_TRACE(fs);
        Engine e;
        ASSERT_EQ(e.asio->LibraryReady, 1);
        e.asio->UseCalibrationFile = 1;
        e.asio->CalibrationFile = e.token("cal.wav", tone(fs / 5, 500.0, 6000.0, fs), fs);
        e.asio->ToneDuration = 200;
        e.asio->TestChannel = 8;
        EXPECT_EQ(e.asio->PlayTestSignal(), 1);
        EXPECT_EQ(e.asio->Output().streamRate(), pvtest::SpeakerDevice::Rate);
        for (const std::string& m : e.messages->texts()) ADD_FAILURE() << m;
        e.finish();
        const std::vector<float> ch = e.device->channel(7);
        const std::size_t first = e.device->firstSoundingFrame();
        int crossings = 0;
        for (std::size_t i = first + 1; i < first + 8000 && i < ch.size(); ++i) crossings += (ch[i - 1] < 0) != (ch[i] < 0);
        EXPECT_NEAR(crossings * 44100.0 / 7999.0 / 2.0, 500.0, 10.0);
    }
}

TEST(MultiChannelEngine, TokenShorterThanTheRampsStartsAndEndsAtZero) {
    Engine e;
    const std::vector<std::int16_t> x(300, 4000);  // under 20 ms
    EXPECT_EQ(e.asio->onPlaySound(e.token("short.wav", x), 2), 1);
    e.finish();
    const std::vector<double> want = expectedOutput(x, 65.0, 65.0, 1.0, 44100.0);
    EXPECT_EQ(want.front(), 0.0);
    EXPECT_NEAR(want.back(), 0.0, 1e-12);
    const std::vector<float> got = e.device->channelFromSignal(2, x.size() - 1);
    ASSERT_EQ(got.size(), x.size() - 1);
    for (std::size_t i = 0; i + 1 < x.size(); ++i) ASSERT_NEAR(got[i], want[i + 1], 1e-6);
}

TEST(MultiChannelEngine, RovingDrawsOneFactorWithinTheRange) {
    Engine e;
    e.asio->RovingAmplitude = 6.0;
    const std::vector<std::int16_t> x = tone(4410, 1000.0, 6000.0);
    pv::pvSrand(1234);
    pv::Random15 replay(1234);
    const double factor = std::pow(10.0, (replay.next() / 16384.0 - 1.0) * 6.0 / 20.0);
    EXPECT_EQ(e.asio->onPlaySound(e.token("t.wav", x), 1), 1);
    e.finish();
    const std::vector<double> want = expectedOutput(x, 65.0, 65.0, factor, 44100.0);
    const std::vector<float> got = e.device->channelFromSignal(1, x.size() - 1);
    ASSERT_EQ(got.size(), x.size() - 1);
    for (std::size_t i = 0; i + 1 < x.size(); ++i) ASSERT_NEAR(got[i], want[i + 1], 1e-6);
}

// Stop (the run engine's abort flag) ends the sound at the next wait step:
// what follows on the device is silence, and the call says it did not play.
TEST(MultiChannelEngine, StopDuringPlaybackEndsItAtOnce) {
    Engine e;
    int abort = 0;
    e.asio->AbortFlag = &abort;
    const std::vector<std::int16_t> x = tone(6 * 44100, 300.0, 6000.0);  // long beside a late timer
    const std::string path = e.token("long.wav", x);
    QTimer::singleShot(300, [&abort] { abort = 1; });
    EXPECT_EQ(e.asio->onPlaySound(path, 4), 0);
    e.finish();
    const std::vector<float> ch = e.device->channel(4);
    const std::size_t first = e.device->firstSoundingFrame();
    std::size_t last = first;
    for (std::size_t i = first; i < ch.size(); ++i)
        if (ch[i] != 0.0f) last = i;
    const std::size_t played = last + 1 - first;
    EXPECT_GT(played, 0u);
    EXPECT_LT(played, x.size() / 2);  // cut well before its end
}
