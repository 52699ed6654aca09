// The volume controllers: the wave-output gain and the master mixer element.
#include <gtest/gtest.h>

#include "support/PlaybackDevice.h"
#include "audio/AudioOutput.h"
#include "audio/OutputVolume.h"

namespace {

struct Notice {
    int volume = -1;
    int user = -1;
    int count = 0;
};
Notice notice;
void remember(int volume, int user) {
    notice.volume = volume;
    notice.user = user;
    ++notice.count;
}

TEST(OutputVolumeWave, RangeChecksOfTheSetters) {
    CWaveOutputVolume v;
    v.SetCurrentVolume(65535);
    ASSERT_TRUE(v.IsAvailable());
    EXPECT_EQ(v.GetMinimalVolume(), 0);
    EXPECT_EQ(v.GetMaximalVolume(), 65535);
    EXPECT_EQ(v.GetCurrentVolume(), 65535);

    v.SetCurrentVolume(40000);
    EXPECT_EQ(v.GetChannelVolume(0), 40000);
    EXPECT_EQ(v.GetChannelVolume(1), 40000);
    // Out of range (a negative value is a huge unsigned one): nothing changes.
    for (int bad : {65536, -1, 100000}) {
        v.SetCurrentVolume(bad);
        EXPECT_EQ(v.GetCurrentVolume(), 40000) << bad;
        v.SetChannelVolumes(1000, bad);
        EXPECT_EQ(v.GetChannelVolume(0), 40000) << bad;
        EXPECT_EQ(v.GetChannelVolume(1), 40000) << bad;
    }
    // Only the second value is tested; the first is kept on the scale.
    v.SetChannelVolumes(70000, 20000);
    EXPECT_EQ(v.GetChannelVolume(0), 65535);
    EXPECT_EQ(v.GetChannelVolume(1), 20000);
    v.SetChannelVolumes(-5, 20000);
    EXPECT_EQ(v.GetChannelVolume(0), 0);
    // Channel indices past the line's channels.
    EXPECT_EQ(v.GetChannelVolume(2), -1);
    EXPECT_EQ(v.GetChannelVolume(-1), -1);
    v.SetCurrentVolume(65535);
}

TEST(OutputVolumeWave, VolumesBecomeTheOutputGainAndAreReported) {
    CWaveOutputVolume v;
    notice = Notice{};
    v.RegisterNotification(remember, 7);
    v.SetChannelVolumes(32768, 16384);
    auto& out = pv::audio::AudioOutput::instance();
    EXPECT_EQ(out.channelVolume(0), 32768);
    EXPECT_EQ(out.channelVolume(1), 16384);
    EXPECT_DOUBLE_EQ(v.channelGain(0), 32768.0 / 65535.0);
    EXPECT_EQ(notice.volume, 32768);
    EXPECT_EQ(notice.user, 7);
    // Disable mutes the output and keeps the volumes; Enable brings them back.
    // Muting is not a volume change: the callback hears nothing of it.
    const int heard = notice.count;
    v.Disable();
    EXPECT_EQ(out.channelVolume(0), 0);
    EXPECT_EQ(v.GetChannelVolume(0), 32768);
    v.Enable();
    EXPECT_EQ(out.channelVolume(1), 16384);
    EXPECT_EQ(notice.count, heard);
    v.RegisterNotification(nullptr, 0);
    v.SetCurrentVolume(65535);
}

TEST(OutputVolumeWave, AnotherControllerLeavesThePresentationLevelAlone) {
    CWaveOutputVolume calibrated;
    calibrated.SetChannelVolumes(30000, 20000);
    {
        // A second controller reads the volumes in force and changes nothing
        // that plays: the sound is not suddenly at full volume.
        CWaveOutputVolume other;
        EXPECT_EQ(other.GetChannelVolume(0), 30000);
        EXPECT_EQ(other.GetChannelVolume(1), 20000);
    }
    auto& out = pv::audio::AudioOutput::instance();
    EXPECT_EQ(out.channelVolume(0), 30000);
    EXPECT_EQ(out.channelVolume(1), 20000);
    calibrated.SetCurrentVolume(65535);
}

TEST(OutputVolumeMaster, WithoutAMixerEverythingIsANoOp) {
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::Missing);  // no card at all
    CMasterOutputVolume v("hw:97");
    EXPECT_FALSE(v.IsAvailable());
    EXPECT_EQ(v.GetVolumeStep(), -1);
    EXPECT_EQ(v.GetMinimalVolume(), -1);
    EXPECT_EQ(v.GetMaximalVolume(), -1);
    EXPECT_EQ(v.GetChannelVolume(0), -1);
    EXPECT_EQ(v.GetCurrentVolume(), -1);
    v.SetCurrentVolume(100);
    v.SetChannelVolumes(100, 100);
    v.Enable();
    v.Disable();
    notice = Notice{};
    v.RegisterNotification(remember, 1);
    v.pollEvents();
    EXPECT_EQ(notice.count, 0);
    EXPECT_EQ(v.GetCurrentVolume(), -1);
}

}  // namespace
