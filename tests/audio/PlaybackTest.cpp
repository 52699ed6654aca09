// Our wave output into a test device, mostly a card that plays in real time:
// what reaches the device, sample for sample, and the wave-output gain on
// each channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PlaybackDevice.h"
#include "support/ReferenceResampler.h"
#include "audio/AudioOutput.h"
#include "audio/OutputVolume.h"
#include "audio/WaveSound.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

using pvtest::PlaybackDevice;

std::string audio(const std::string& name) { return pvtest::fixturePath("audio/" + name); }

// The 16-bit samples of a mono or stereo fixture.
std::vector<std::int16_t> samplesOf(const CWaveSound& s) {
    std::vector<std::int16_t> v(s.GetDataSize() / 2);
    s.GetData(v.data());
    return v;
}

// Plays the file to its end.
std::vector<float> playToDevice(const std::string& file, PlaybackDevice& device) {
    CWaveSound s;
    EXPECT_TRUE(s.Load(file));
    EXPECT_TRUE(s.Play(false, false));
    s.Free();
    return device.signal();
}

float expected(double x, int volume) { return static_cast<float>(x * (static_cast<double>(volume) / 65535.0)); }

TEST(PlaybackOutput, MonoTokenArrivesSampleForSampleOnBothChannels) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{22050});  // the token's own rate
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);  // full volume on both channels
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("list_before_data.wav")));
    const std::vector<std::int16_t> in = samplesOf(s);
    const std::vector<float> out = playToDevice(audio("list_before_data.wav"), device);
    ASSERT_TRUE(sink->entries().empty()) << sink->texts().front();
    ASSERT_GE(out.size(), 2 * in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[2 * i], in[i] / 32768.0f) << "left frame " << i;
        ASSERT_EQ(out[2 * i + 1], in[i] / 32768.0f) << "right frame " << i;
    }
}

// The device receives the sound itself first, not a buffer of silence ahead
// of it: the first sample is heard as soon as the device starts.
TEST(PlaybackOutput, TheSoundsFirstSampleIsTheFirstTheDeviceGets) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{44100});
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);
    const std::vector<float> sound(2205, 0.25f);  // 50 ms
    auto& out = pv::audio::AudioOutput::instance();
    const std::uint64_t id = out.play(sound, 1, 44100, false);
    ASSERT_NE(id, 0u);
    while (out.isPlaying(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Finished);
    const std::vector<float> received = device.samples();
    ASSERT_GE(received.size(), 2 * sound.size());
    EXPECT_EQ(received[0], 0.25f);
    EXPECT_EQ(received[1], 0.25f);
    for (std::size_t i = 0; i < 2 * sound.size(); ++i) ASSERT_EQ(received[i], 0.25f) << i;
    EXPECT_TRUE(sink->entries().empty());
}

// A device that takes no float gets 16-bit samples of the same sound.
TEST(PlaybackOutput, ADeviceWithoutFloatGetsSixteenBitSamples) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Kind::Integer16);
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);
    std::vector<float> sound(441, 0.25f);
    sound[1] = -1.0f;
    sound[2] = 1.0f;  // full scale is limited to the largest sample
    auto& out = pv::audio::AudioOutput::instance();
    const std::uint64_t id = out.play(sound, 1, 44100, false);
    ASSERT_NE(id, 0u);
    while (out.isPlaying(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Finished);
    const std::string bytes = device.bytes();
    ASSERT_GE(bytes.size(), 4 * sound.size());
    std::vector<std::int16_t> received(bytes.size() / 2);
    std::memcpy(received.data(), bytes.data(), 2 * received.size());
    const std::int16_t expectedFrames[][2] = {{8192, 8192}, {-32768, -32768}, {32767, 32767}, {8192, 8192}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(received[2 * f], expectedFrames[f][0]) << f;
        EXPECT_EQ(received[2 * f + 1], expectedFrames[f][1]) << f;
    }
    EXPECT_TRUE(sink->entries().empty());
}

TEST(PlaybackOutput, WaveVolumeScalesEachChannelExactly) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{22050});
    CWaveOutputVolume volume;
    volume.SetChannelVolumes(32768, 16384);  // -6.02 dB left, -12.04 dB right
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("stereo16.wav")));
    const std::vector<std::int16_t> in = samplesOf(s);  // interleaved
    const std::vector<float> out = playToDevice(audio("stereo16.wav"), device);
    ASSERT_GE(out.size(), in.size());
    for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
        ASSERT_EQ(out[i], expected(in[i] / 32768.0, 32768)) << "left frame " << i / 2;
        ASSERT_EQ(out[i + 1], expected(in[i + 1] / 32768.0, 16384)) << "right frame " << i / 2;
    }
    // The left gain is the 6.02 dB step of the scale.
    EXPECT_NEAR(20 * std::log10(pv::audio::AudioOutput::gainOf(32768)), -6.02, 0.005);
    volume.SetCurrentVolume(65535);
}

TEST(PlaybackOutput, EightBitTokenIsPlayedCentredOnZero) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{22050});
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("eight_bit.wav")));
    std::vector<std::uint8_t> in(s.GetDataSize());
    s.GetData(in.data());
    const std::vector<float> out = playToDevice(audio("eight_bit.wav"), device);
    ASSERT_GE(out.size(), 2 * in.size());
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[2 * i], (in[i] - 128) / 128.0f) << i;
}

// A 32-bit float wave file holding `values` (mono, 22050 Hz).
std::string floatWave(const pvtest::TestFolder& folder, const std::vector<float>& values) {
    std::string b;
    const auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    const auto size = static_cast<std::uint32_t>(values.size() * 4);
    b += "RIFF";
    u32(36 + size);
    b += "WAVEfmt ";
    u32(16);
    u16(3);
    u16(1);
    u32(22050);
    u32(22050 * 4);
    u16(4);
    u16(32);
    b += "data";
    u32(size);
    for (float v : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    return folder.write("float.wav", b);
}

TEST(PlaybackOutput, FloatSamplesNeverGoBeyondFullScale) {
    pv::ScopedRecordingSink sink;
    pvtest::TestFolder folder;
    PlaybackDevice device(PlaybackDevice::Card{22050});
    CWaveOutputVolume volume;
    volume.SetChannelVolumes(65535, 32768);
    const std::vector<float> in = {0.25f, 3.0f, -7.5f, std::nanf(""), -1.0f, 1.0f, -0.5f};
    const std::vector<float> clipped = {0.25f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, -0.5f};
    const std::vector<float> out = playToDevice(floatWave(folder, in), device);
    ASSERT_TRUE(sink->entries().empty()) << sink->texts().front();
    ASSERT_GE(out.size(), 2 * in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[2 * i], expected(clipped[i], 65535)) << "left frame " << i;
        EXPECT_EQ(out[2 * i + 1], expected(clipped[i], 32768)) << "right frame " << i;
    }
    volume.SetCurrentVolume(65535);
}

TEST(PlaybackOutput, MissingDeviceIsReportedOnceAndNothingBreaks) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Kind::Missing);
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("list_before_data.wav")));
    EXPECT_FALSE(s.Play(true, false));
    EXPECT_FALSE(s.Play(false, false));
    EXPECT_FALSE(s.Play(true, true));
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains(pv::audio::AudioOutput::NoDeviceMessage));
    EXPECT_FALSE(pv::audio::AudioOutput::instance().deviceOpened());
    EXPECT_TRUE(s.Free());
}

// A user's own sound settings: a HOME whose ~/.asoundrc makes a file the
// default device, as a clinic's headset would be. No test sound reaches it,
// neither with a device of the test's own nor without one.
class UsersOwnDefaultDevice : public ::testing::Test {
protected:
    void SetUp() override {
        keep("HOME", home_);
        keep("XDG_CONFIG_HOME", xdgConfig_);
        headset_ = folder_.file("headset.raw");
        folder_.write("home/.asoundrc", "pcm.!default { type file slave.pcm \"null\" file \"" + headset_ +
                                            "\" format \"raw\" }\n");
        setenv("HOME", folder_.file("home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        pv::audio::AudioOutput::instance().restart();
    }
    void TearDown() override {
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", xdgConfig_);
        pv::audio::AudioOutput::instance().restart();
    }
    bool headsetGotSomething() const { return !pvtest::readFile(headset_).empty(); }

    pvtest::TestFolder folder_;
    std::string headset_;

private:
    static void keep(const char* name, std::optional<std::string>& value) {
        if (const char* v = std::getenv(name)) value = v;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> home_, xdgConfig_;
};

TEST_F(UsersOwnDefaultDevice, GetsNothingOfATestsSound) {
    pv::ScopedRecordingSink sink;
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);
    const std::vector<float> sound(2205, 0.25f);  // 50 ms
    auto& out = pv::audio::AudioOutput::instance();
    {
        PlaybackDevice device(PlaybackDevice::Card{44100});
        const std::uint64_t id = out.play(sound, 1, 44100, false);
        ASSERT_NE(id, 0u);
        while (out.isPlaying(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Finished);
        const std::vector<float> received = device.samples();
        ASSERT_GE(received.size(), 2 * sound.size()) << "the test's own card gets the sound";
        EXPECT_EQ(received[0], 0.25f);
        EXPECT_FALSE(headsetGotSomething());
    }
    // Without a device of the test's own the default is one that does not exist.
    const std::uint64_t id = out.play(sound, 1, 44100, false);
    while (id != 0 && out.isPlaying(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(headsetGotSomething());
    EXPECT_TRUE(sink->contains(pv::audio::AudioOutput::NoDeviceMessage));
}

TEST(PlaybackOutput, LoopedSoundPlaysUntilStopped) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{44100});
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("list_before_data.wav")));  // 500 frames, about 23 ms
    ASSERT_TRUE(s.Play(false, true)) << "looped plays asynchronously whatever the first argument says";
    const std::uint64_t id = s.playId();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(pv::audio::AudioOutput::instance().isPlaying(id));
    CWaveSound::Stop();
    EXPECT_FALSE(pv::audio::AudioOutput::instance().isPlaying(id));
}

// On a card that plays in real time, at 44100 or 48000 Hz: sounds at any
// rate, played one after the other, each come out whole, at their own pace,
// with the waveform of the sound converted exactly to the card's rate.
struct CardCase {
    int cardRate;
    int soundRate;
    int channels = 1;  // a stereo sound has another tone on its right channel
};

class PlaybackOnARealTimeCard : public ::testing::TestWithParam<CardCase> {};

// 0.25 s of two tones with soft edges, well below any rate's Nyquist limit
// (interleaved; a second channel has tones of its own).
std::vector<float> twoTones(int rate, int channels = 1) {
    const std::size_t n = static_cast<std::size_t>(rate) / 4;
    std::vector<float> v;
    const double edge = 0.01 * rate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade = std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(n - 1 - i) / edge});
        v.push_back(static_cast<float>(fade * (0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1700 * t))));
        if (channels == 2)
            v.push_back(static_cast<float>(fade * (0.3 * std::sin(2 * M_PI * 660 * t) - 0.2 * std::sin(2 * M_PI * 2500 * t))));
    }
    return v;
}

// One channel of interleaved frames.
std::vector<float> channelOf(const std::vector<float>& v, int channels, int c) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(c); i < v.size(); i += static_cast<std::size_t>(channels)) out.push_back(v[i]);
    return out;
}

TEST_P(PlaybackOnARealTimeCard, EverySoundInARowComesOutWholeAndAtItsOwnPace) {
    const CardCase c = GetParam();
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{c.cardRate});
    CWaveOutputVolume volume;
    volume.SetCurrentVolume(65535);
    const std::vector<float> sound = twoTones(c.soundRate, c.channels);
    std::vector<float> converted;
    std::string error;
    ASSERT_TRUE(pvtest::referenceResample(sound, c.channels, c.soundRate, c.cardRate, converted, error)) << error;
    // What each of the card's channels should hear.
    const std::vector<float> expectedOf[2] = {channelOf(converted, c.channels, 0),
                                              channelOf(converted, c.channels, c.channels - 1)};
    const std::vector<float>& expected = expectedOf[0];
    auto& out = pv::audio::AudioOutput::instance();
    constexpr int kSounds = 3;
    for (int k = 0; k < kSounds; ++k) {
        const auto started = std::chrono::steady_clock::now();
        const std::uint64_t id = out.play(sound, c.channels, c.soundRate, false);
        ASSERT_NE(id, 0u);
        const auto deadline = started + std::chrono::seconds(30);  // only against a hang
        while (out.isPlaying(id) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(out.state(id), pv::audio::AudioOutput::State::Finished) << "sound " << k << " did not play out";
        // Not over before the card's clock has played its last frame.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250)) << "sound " << k;
    }
    EXPECT_EQ(out.deviceRate(), c.cardRate);
    EXPECT_TRUE(sink->entries().empty());
    const std::vector<float> received = device.samples();
    const std::size_t period = static_cast<std::size_t>(c.cardRate) / 100;
    const std::size_t frames = received.size() / 2;
    EXPECT_LE(frames, kSounds * (expected.size() + period));
    EXPECT_GE(frames + kSounds * period, kSounds * expected.size());
    for (int k = 0; k < kSounds; ++k) {
        for (int channel = 0; channel < 2; ++channel) {
            const pvtest::Match m =
                pvtest::bestMatch(received, 2, channel, expectedOf[channel], k * expected.size(), period);
            EXPECT_GE(m.correlation, 0.999) << "sound " << k << " channel " << channel << " at frame " << m.frame;
        }
    }
    if (c.soundRate == c.cardRate) {
        // At the card's own rate the sound arrives sample for sample.
        ASSERT_EQ(received.size(), kSounds * 2 * sound.size() / static_cast<std::size_t>(c.channels));
        const std::vector<float> left = channelOf(sound, c.channels, 0);
        for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(received[2 * i], left[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaybackOnARealTimeCard,
                         ::testing::Values(CardCase{44100, 8000}, CardCase{44100, 11025}, CardCase{44100, 16000},
                                           CardCase{44100, 22050}, CardCase{44100, 44100}, CardCase{44100, 48000},
                                           CardCase{44100, 96000}, CardCase{48000, 8000}, CardCase{48000, 22050},
                                           CardCase{48000, 24000}, CardCase{48000, 44100}, CardCase{48000, 48000},
                                           CardCase{44100, 22050, 2}, CardCase{48000, 44100, 2}),
                         [](const ::testing::TestParamInfo<CardCase>& i) {
                             return "Card" + std::to_string(i.param.cardRate) + "Sound" +
                                    std::to_string(i.param.soundRate) + (i.param.channels == 2 ? "Stereo" : "");
                         });

// A stop ends a sound at once, also while the device plays out its buffer.
TEST(PlaybackOutput, AStopEndsTheSoundAtOnceOnARealTimeCard) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{48000});
    auto& out = pv::audio::AudioOutput::instance();
    const std::vector<float> sound(22050 * 8, 0.25f);  // 8 s
    const std::uint64_t id = out.play(sound, 1, 22050, false);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(out.isPlaying(id));
    const auto before = std::chrono::steady_clock::now();
    out.stop(id);
    // Far below the rest of the sound, whatever the machine's load.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
    EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Ended);
    EXPECT_LT(device.samples().size(), sound.size());
}

}  // namespace

namespace {

// A card that fails while the sound plays ends it, and the output says so.
TEST(PlaybackOutput, ACardThatFailsEndsTheSoundWithAMessage) {
    pv::ScopedRecordingSink sink;
    PlaybackDevice device(PlaybackDevice::Card{44100, true});
    auto& out = pv::audio::AudioOutput::instance();
    const std::uint64_t id = out.play(std::vector<float>(22050, 0.25f), 1, 22050, false);
    ASSERT_NE(id, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // only against a hang
    while (out.isPlaying(id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Ended);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains(pv::audio::AudioOutput::DeviceFailedMessage));
    // Said once, however often the state is asked for.
    EXPECT_EQ(out.state(id), pv::audio::AudioOutput::State::Ended);
    EXPECT_EQ(sink->entries().size(), 1u);
}

}  // namespace
