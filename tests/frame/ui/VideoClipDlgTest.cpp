// The clip window: natural video sizes, repeats at a chosen rate, sound-only
// clips, undecodable clips, and the listener closing the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMediaPlayer>
#include <QTest>
#include <QVideoWidget>
#include <memory>
#include <vector>

#include "document/PravolinDoc.h"
#include "frame/ui/VideoClipDlg.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

// Any clip put in place of this one must keep the figures the tests below count on: 160 by 120
// pixels and a length of more than 800 ms.
const std::string VideoClip = std::string(PV_DEMO_DIR) + "/clips/test_clip.avi";
const std::string SoundClip = std::string(PV_DEMO_DIR) + "/clips/tone.mp3";
constexpr int SafetyMs = 30000;  // only against a hang; the clips last a second

class VideoClip_ : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use dlg without a null
    // check. The resize to 320 by 240 is the area the video widget is later expected to fill.
    void SetUp() override {
        dlg = std::make_unique<CVideoClipDlg>(nullptr);
        ASSERT_TRUE(dlg->CreateModeless());
        dlg->resize(320, 240);
        dlg->show();
        QApplication::processEvents();
    }
    // Destroys the window while the playback device, sink and folder still exist, since the
    // fixture's members go only after TearDown.
    void TearDown() override { dlg.reset(); }
    // Waits on ClipIdle rather than on a playEnded signal, because that signal comes once per
    // repeat while ClipIdle turns 1 only after the last one.
    bool waitIdle() { return pv::waitUntil([this] { return dlg->ClipIdle == 1; }, nullptr, SafetyMs); }

    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device{pvtest::PlaybackDevice::Kind::File};
    std::unique_ptr<CVideoClipDlg> dlg;
};

TEST_F(VideoClip_, NaturalSizeOfVideoAndNoneForSound) {
    int w = 0, h = 0;
    EXPECT_EQ(dlg->GetVideoSize(VideoClip, w, h), 1);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    // No real size is negative, so a w still at -5 proves that a result of 0 leaves it unwritten,
    // rather than holding the 160 of the call before.
    w = h = -5;
    EXPECT_EQ(dlg->GetVideoSize(SoundClip, w, h), 0);
    EXPECT_EQ(w, -5);
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().front();
}

TEST_F(VideoClip_, PlayedTwiceAtDoubleRateEndsTwiceAtItsEnd) {
    // RepeatCount is the total number of plays, not the extra ones: 2 gives two playEnded signals.
    dlg->RepeatCount = 2;
    dlg->RateMode = 2;
    std::vector<qint64> endPositions;
    std::vector<qint64> durations;
    // Position and duration are read inside the signal because player() is null once the window is
    // idle.
    QObject::connect(dlg.get(), &CVideoClipDlg::playEnded, [&](int) {
        endPositions.push_back(dlg->player()->position());
        durations.push_back(dlg->player()->duration());
    });
    ASSERT_EQ(dlg->PlayClip(VideoClip), 1) << (sink->texts().empty() ? "" : sink->texts().front());
    qint64 lowestAfterFirstEnd = -1;
    QObject::connect(dlg->player(), &QMediaPlayer::positionChanged, [&](qint64 p) {
        // Takes the minimum only between the first and the second end; -1 means no position seen
        // yet. Positions 900, then the first end, then 0 and 40 leave 0.
        if (endPositions.size() == 1 && (lowestAfterFirstEnd < 0 || p < lowestAfterFirstEnd)) lowestAfterFirstEnd = p;
    });
    EXPECT_EQ(dlg->ClipIdle, 0);
    EXPECT_EQ(dlg->GraphState, 2);
    EXPECT_EQ(dlg->NoVideo, 0);
    EXPECT_DOUBLE_EQ(dlg->PlayRate, 2.0);
    EXPECT_DOUBLE_EQ(dlg->player()->playbackRate(), 2.0);
    EXPECT_TRUE(dlg->videoWidget()->isVisible());
    EXPECT_EQ(dlg->videoWidget()->geometry(), dlg->rect());
    ASSERT_TRUE(waitIdle());
    // Two plays, each to the clip's end, the second from its start again.
    ASSERT_EQ(endPositions.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Without this floor a duration of 0 would pass the next check, as 0 >= -100. With 1000
        // ms, an end reported from 900 on is accepted.
        EXPECT_GT(durations[i], 800);
        EXPECT_GE(endPositions[i], durations[i] - 100) << i;
    }
    // Rules out the starting -1, which would otherwise pass as less than 300 when no position was
    // reported after the first end.
    EXPECT_GE(lowestAfterFirstEnd, 0);
    EXPECT_LT(lowestAfterFirstEnd, 300) << "rewound for the second play";
    // Idle and closed afterwards; the view was not told.
    EXPECT_EQ(dlg->PlayCount, 0);
    EXPECT_EQ(dlg->GraphState, 3);
    EXPECT_EQ(dlg->player(), nullptr);
    EXPECT_FALSE(dlg->videoWidget()->isVisible());
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(VideoClip_, RateModes) {
    struct Case { int mode; double rate; };
    // Mode 5 stands for a value outside 0 to 2 and must fall back to normal speed. All cases share
    // one window, so each must be stopped before the next.
    for (const Case c : {Case{0, 1.0}, Case{1, 0.5}, Case{2, 2.0}, Case{5, 1.0}}) {
        dlg->RateMode = c.mode;
        ASSERT_EQ(dlg->PlayClip(VideoClip), 1);
        EXPECT_DOUBLE_EQ(dlg->PlayRate, c.rate) << c.mode;
        dlg->StopIfPlaying();
        EXPECT_EQ(dlg->ClipIdle, 1);
        EXPECT_EQ(dlg->GraphState, 3);
    }
    // Nothing happens to an idle window.
    dlg->StopIfPlaying();
    EXPECT_EQ(dlg->ClipIdle, 1);
}

TEST_F(VideoClip_, SoundOnlyClipPlaysWithoutVideo) {
    dlg->RepeatCount = 2;
    int ends = 0;
    QObject::connect(dlg.get(), &CVideoClipDlg::playEnded, [&](int) { ++ends; });
    ASSERT_EQ(dlg->PlayClip(SoundClip), 1);
    EXPECT_EQ(dlg->NoVideo, 1);
    EXPECT_FALSE(dlg->videoWidget()->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(ends, 2);
}

TEST_F(VideoClip_, AnUndecodableClipGivesTheMessage) {
    // The length 16 is needed because the header holds zero bytes: read as a plain C string it
    // would end after 5 characters.
    const std::string bad = folder.write("broken.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(3000, 'x'));
    const std::string missing = folder.file("missing.mpg");
    for (const std::string& clip : {bad, missing}) {
        // Drops the message of the round before, so that the count of 1 below belongs to this clip
        // alone.
        sink->clear();
        EXPECT_LT(dlg->PlayClip(clip), 0);
        EXPECT_EQ(dlg->ClipIdle, 1);
        ASSERT_EQ(sink->texts().size(), 1u);
        // rfind with position 0 matches only at the start, so whatever follows the line break is
        // left open.
        EXPECT_EQ(sink->texts()[0].rfind("The following media clip can not be played: " + clip + "\n", 0), 0u)
            << sink->texts()[0];
        int w = 0, h = 0;
        // The sign tells the cases apart: 1 for video, 0 for sound only, negative for a clip that
        // can't be opened.
        EXPECT_LT(dlg->GetVideoSize(clip, w, h), 0);
    }
    // A good clip plays afterwards.
    sink->clear();
    EXPECT_EQ(dlg->PlayClip(VideoClip), 1);
    dlg->StopIfPlaying();
}

TEST(VideoClipWithView, EscapeStopsTheClipAndTheViewHidesTheWindow) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device{pvtest::PlaybackDevice::Kind::File};
    CPravolinDoc doc;
    CPravolinView view(doc);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(view.EnsureClipDialog());
    CVideoClipDlg* dlg = view.ClipDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->OwnerView, &view);
    // With three plays asked for, Escape has to cancel the remaining repeats too, not just the
    // current play.
    dlg->RepeatCount = 3;
    dlg->show();
    ASSERT_EQ(dlg->PlayClip(VideoClip), 1);
    QApplication::processEvents();
    QTest::keyClick(dlg, Qt::Key_Escape);
    // The clip is already idle when keyClick returns, before any further events are processed;
    // only the hiding waits for the event loop.
    EXPECT_EQ(dlg->ClipIdle, 1);
    EXPECT_EQ(dlg->PlayCount, 0);
    EXPECT_EQ(dlg->GraphState, 3);
    // The view hears of it through its queue and hides the window.
    QApplication::processEvents();
    EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
