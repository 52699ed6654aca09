// The frame's media commands: the text-to-speech window from the Advanced
// menu (and after a status file that names another voice), and Ctrl+T,
// which plays the test clip in the view's clip window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "audio/ui/TextToSpeechDialog.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/VideoClipDlg.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

class MediaCommands : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device{pvtest::PlaybackDevice::Kind::File};
    CPravolinDoc doc;
    CMainFrame frame{doc};

    void SetUp() override {
        frame.resize(1000, 800);
        frame.show();
        QApplication::processEvents();
        sink->clear();
    }
};

TEST_F(MediaCommands, TheAdvancedMenuOpensTheTextToSpeechWindow) {
    QAction* item = frame.action(pvcmd::TextToSpeechModule);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Text-to-Speech Module...");
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "&Advanced");
    frame.updateCommandStates();
    EXPECT_TRUE(item->isEnabled());

    int shown = 0;
    frame.TextToSpeechDialogOverride = [&shown](CTextToSpeechDialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.windowTitle(), "Text-to-Speech Module");
        return true;
    };
    doc.SetModifiedFlag(false);
    item->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(doc.IsModified());

    // Without a voice, or during a run, the entry is disabled.
    doc.TextToSpeech.TtsAvailable = 0;
    frame.updateCommandStates();
    EXPECT_FALSE(item->isEnabled());
    doc.TextToSpeech.TtsAvailable = 1;
    doc.Running = 1;
    frame.updateCommandStates();
    EXPECT_FALSE(item->isEnabled());
    doc.Running = 0;
}

TEST_F(MediaCommands, CtrlTPlaysTheTestClipInTheClipWindow) {
    frame.view()->TestClipPath = std::string(PV_DEMO_DIR) + "/clips/test_clip.avi";
    QTest::keyClick(&frame, Qt::Key_T, Qt::ControlModifier);
    CVideoClipDlg* dlg = frame.view()->ClipDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().front();
    // Played to its end and hidden again, at the size of its video.
    EXPECT_EQ(dlg->ClipIdle, 1);
    EXPECT_EQ(dlg->GraphState, 3);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->size(), QSize(160 + 10, 120 + 31));
    EXPECT_EQ(dlg->pos(), QPoint(200, 200));
}

}  // namespace
