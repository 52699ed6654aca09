// A run through the multi-channel output with loudspeaker noise whose offset
// no sound can hold: every trial says why it was not played, and the run
// goes on to its end.
#include <gtest/gtest.h>

#include <string>

#include "RunTestSupport.h"
#include "audio/ASIOControl.h"
#include "platform/IniStore.h"

namespace {

using pvtest::RunFixture;

TEST(LoudspeakerRun, AnOffsetNoSoundCanHoldIsSaidAtEveryTrialAndTheRunGoesOn) {
    RunFixture f;
    ASSERT_EQ(f.doc->ProjectLoaded, 1);
    pv::machineStore().setString("ASIO", "Device", "");  // the default output device
    CASIOControl& asio = f.doc->ASIOControl;
    asio.AsioEnabled = 1;
    asio.StartPortAudio();
    ASSERT_EQ(asio.LibraryReady, 1) << (f.sink->texts().empty() ? "" : f.sink->texts()[0]);
    asio.CalibrationTable.SetDefaults();
    asio.SpeakerNoise = 1;
    asio.NoiseOffset = 1e9;
    asio.NoiseSpeakers.fill(0);
    asio.NoiseSpeakers[0] = 1;
    f.sink->clear();

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    ASSERT_EQ(f.doc->Running, 1);
    const int trials = f.doc->TrialCount;
    ASSERT_GT(trials, 1);
    for (int p = 0; p < trials; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(f.doc->CurrentTrial, p);
        // Both presentations of the trial were refused, each with the reason.
        ASSERT_EQ(f.sink->texts().size(), 2u * static_cast<std::size_t>(p + 1));
        EXPECT_NE(f.sink->texts().back().find("1e+09 ms is beyond"), std::string::npos) << f.sink->texts().back();
        f.click(f.answerOf(p));
    }
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->RunsFinished, 1);
}

}  // namespace
