// The frame's own commands: the Module menu, full-screen mode, the HTML pane
// and its web pages and the help map.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/PravolinDoc.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "run/ui/PravolinView.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "support/DesktopLauncher.h"
#include "support/TestFolder.h"

namespace {

std::string moduleText(const std::string& title, int groups, int tasks) {
    std::string s = "[TASK_MODULE]\nMODULE_CODE=5\nMODULE_TITLE=" + title + "\nMODULE_LAYOUT=" + title + ".tbm\n";
    for (int g = 0; g < groups; ++g) {
        s += pv::format("[TASK_PREDEFINED]\nTASK_TITLE=Group %d\n", g + 1);
        for (int t = 0; t < tasks; ++t) s += pv::format("TASK_LISTS=Task %d\n", t + 1);
    }
    return s;
}

// Records what would have gone to the desktop's browser.
struct Opened {
    std::vector<QUrl> urls;
    Opened() {
        CShowHtmlView::setExternalOpener([this](const QUrl& u) {
            urls.push_back(u);
            return true;
        });
    }
    ~Opened() { CShowHtmlView::setExternalOpener(nullptr); }
};

class FrameCommands : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    Opened opened;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CMainFrame> frame;

    void start() {
        doc = std::make_unique<CPravolinDoc>();
        frame = std::make_unique<CMainFrame>(*doc);
        frame->resize(1000, 800);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        (void)QTest::qWaitForWindowExposed(frame.get());
        frame->layoutPanes();
    }
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    double mainShare() {
        const QList<int> s = frame->InnerSplitter()->sizes();
        return double(s[0]) / double(s[0] + s[1]);
    }
};

}  // namespace

TEST_F(FrameCommands, TheModuleMenuListsTheModulesAndChoosesOne) {
    folder.write("a_consonants.pvi", moduleText("Consonants", 2, 3));
    folder.write("b_vowels.pvi", moduleText("Vowels", 50, 50));
    folder.write("c_broken.pvi", moduleText("Broken", 1, 51));
    start();
    const auto& items = frame->moduleActions();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->text(), "CONSONANTS");
    EXPECT_EQ(items[1]->text(), "VOWELS");
    EXPECT_EQ(items[2]->text(), "BROKEN");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    // The Module menu is the fourth menu of the bar.
    EXPECT_EQ(frame->menuBar()->actions().at(3)->menu(), frame->moduleMenu());

    items[1]->trigger();
    EXPECT_EQ(doc->SelectedModule, 1);
    EXPECT_EQ(doc->TaskGroupCount, 50);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());

    // A refused module: its message, and the check and the table stay.
    items[2]->trigger();
    EXPECT_TRUE(sink->contains("\"c_broken.pvi\" has more than 50 tasks"));
    EXPECT_EQ(doc->SelectedModule, 1);
    EXPECT_EQ(doc->TaskGroupCount, 50);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());

    // Open Current Module hands the module file to the desktop.
    frame->commands().dispatch(pvcmd::OpenModuleInNotepad);
    ASSERT_FALSE(opened.urls.empty());
    EXPECT_EQ(opened.urls.back().toLocalFile().toStdString(), folder.file("b_vowels.pvi"));
}

TEST_F(FrameCommands, FullScreenByCommandAndByEscape) {
    start();
    QWidget* bars[] = {frame->statusBar(), frame->ToolBar(), frame->ReBar()};
    // Esc outside full-screen mode does nothing.
    QTest::keyClick(frame.get(), Qt::Key_Escape);
    EXPECT_FALSE(frame->FullScreen());

    frame->commands().dispatch(pvcmd::ToggleFullScreen);
    EXPECT_TRUE(frame->FullScreen());
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(frame->menuBar()->isHidden());
    for (QWidget* b : bars) EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(frame->commands().state(pvcmd::ToggleFullScreen).checked);

    QTest::keyClick(frame->view(), Qt::Key_Escape);
    EXPECT_FALSE(frame->FullScreen());
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_FALSE(frame->menuBar()->isHidden());
    for (QWidget* b : bars) EXPECT_FALSE(b->isHidden());

    // F11 works while the menu bar is hidden, both ways.
    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_TRUE(frame->FullScreen());
    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_FALSE(frame->FullScreen());

    // A bar hidden from the Control menu comes back in full-screen mode.
    frame->commands().dispatch(pvcmd::ViewStatusBar);
    EXPECT_TRUE(frame->statusBar()->isHidden());
    frame->commands().dispatch(pvcmd::ToggleFullScreen);
    EXPECT_FALSE(frame->statusBar()->isHidden());
    EXPECT_TRUE(frame->ToolBar()->isHidden());
    EXPECT_TRUE(frame->ReBar()->isHidden());
    frame->OnEscape();
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(frame->ToolBar()->isHidden());
}

TEST_F(FrameCommands, TheHtmlPaneShowsLocalPagesAndHandsWebAddressesOn) {
    folder.write("help/group.htm", "<html><body><p>Group page</p></body></html>");
    folder.write("help/other.htm", "<html><body><p>Other page</p></body></html>");
    start();
    CShowHtmlView* pane = frame->htmlView();
    // The start page is our own usage page.
    EXPECT_EQ(pane->CurrentAddress(), doc->WebPages.Usage);
    EXPECT_TRUE(pane->toPlainText().contains("Welcome to Pravolin"));

    // The protocol: two requests before the pane is laid out show the second.
    doc->HtmlPage = folder.path() + "\\HELP\\group.htm";
    doc->HtmlNavigatePending = 1;
    doc->HtmlPage = folder.path() + "\\help\\other.htm";
    doc->RefreshPane(1, 1, 1);
    EXPECT_EQ(doc->HtmlNavigatePending, 0);
    EXPECT_TRUE(pane->toPlainText().contains("Other page"));
    // Without a request a layout changes nothing.
    doc->HtmlPage = folder.path() + "\\help\\group.htm";
    doc->RefreshPane(1, 1, 1);
    EXPECT_TRUE(pane->toPlainText().contains("Other page"));
    EXPECT_TRUE(opened.urls.empty());

    // A web page command: the address goes to the browser, the pane says so
    // and gets the right column but the main view's minimum, also after a
    // resize.
    doc->DisplayMode = 123;
    frame->commands().dispatch(pvcmd::CheckForUpdate);
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0].toString().toStdString(), doc->WebPages.Update);
    EXPECT_TRUE(pane->toPlainText().contains("opens in your web browser"));
    EXPECT_EQ(doc->CurrentPage, doc->WebPages.Update);
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(doc->MainRowPercent, 2);
    EXPECT_EQ(frame->InnerSplitter()->sizes()[0], CMainFrame::MainViewMinimumHeight);
    frame->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame->InnerSplitter()->sizes()[0], CMainFrame::MainViewMinimumHeight);

    // The local pages of the Help menu stay in the pane.
    frame->commands().dispatch(pvcmd::HowToModifyTest);
    EXPECT_TRUE(pane->toPlainText().contains("How to modify a test"));
    frame->commands().dispatch(pvcmd::HowToUse);
    EXPECT_TRUE(pane->toPlainText().contains("How to use Pravolin"));
    EXPECT_EQ(opened.urls.size(), 1u);
    // A page that is not there says so.
    pane->Navigate(folder.path() + "/help/none.htm");
    EXPECT_TRUE(pane->toPlainText().contains("This page is not there"));
}

TEST_F(FrameCommands, HelpRequestsOpenOurPageOfTheirContext) {
    start();
    struct Case {
        unsigned data, command;
        const char* page;
    };
    const Case cases[] = {
        {57601, pvhelp::Context, "context_2.htm"}, {130, pvhelp::Context, "context_18.htm"},
        {307, pvhelp::Context, "context_20.htm"},  {0x10000 | 382, pvhelp::Context, "context_17.htm"},
        {9999, pvhelp::Context, "index.htm"},      {130, pvhelp::Finder, "index.htm"},
        {130, 5, "index.htm"},
    };
    for (const Case& c : cases) {
        const std::string page = frame->WinHelp(c.data, c.command);
        EXPECT_EQ(std::filesystem::path(page).filename().string(), c.page) << c.data;
        EXPECT_EQ(frame->htmlView()->CurrentAddress(), page) << c.data;
    }
    EXPECT_TRUE(opened.urls.empty());  // our own pages need no program of the desktop
    // Every help id of the map has its page.
    for (unsigned id : {57600u, 57601u, 57603u, 57635u, 57634u, 57637u, 57607u, 57664u, 57609u, 149u, 208u, 171u,
                        174u, 172u, 175u, 178u, 207u, 176u, 177u, 304u, 132u, 100u, 313u, 382u, 130u, 150u, 307u,
                        425u, 145u, 169u, 134u, 306u, 146u, 165u, 167u, 309u}) {
        const int context = pvhelp::contextOf(id);
        ASSERT_GT(context, 0) << id;
        EXPECT_TRUE(std::filesystem::exists(pvhelp::pageOf(context))) << id;
    }
    // F1 in the main window: the contents.
    frame->htmlView()->Navigate(doc->WebPages.Usage);
    QTest::keyClick(frame.get(), Qt::Key_F1);
    EXPECT_EQ(std::filesystem::path(frame->htmlView()->CurrentAddress()).filename(), "index.htm");
    EXPECT_TRUE(frame->htmlView()->toPlainText().contains("Pravolin Help"));
}

// Without a program of the desktop that takes files and addresses (no
// xdg-open, or one that the offscreen display cannot use): Help Topics and
// F1 show our contents in our own pane; the module file and the web pages
// say what could not be opened and why.
TEST_F(FrameCommands, WithoutALauncherHelpStaysInThePaneAndTheOthersSayWhatWasNotOpened) {
    folder.write("a_consonants.pvi", moduleText("Consonants", 2, 3));
    start();
    CShowHtmlView::setExternalOpener(nullptr);  // the desktop's own
    CShowHtmlView* pane = frame->htmlView();
    struct Case {
        bool installed;
        std::string why;
    };
    const Case cases[] = {
        {false, "the desktop's launcher xdg-open is not installed (Debian package xdg-utils)"},
        {true, "the desktop's launcher refused it"},
    };
    for (const Case& c : cases) {
        pvtest::LauncherOnPath launcher(folder.path(), c.installed);
        sink->clear();
        pane->Navigate(doc->WebPages.Usage);
        frame->action(pvcmd::HelpFinder)->trigger();
        EXPECT_EQ(pane->CurrentAddress(), pvhelp::pageOf(0)) << c.installed;
        EXPECT_TRUE(pane->toPlainText().contains("Pravolin Help")) << c.installed;
        EXPECT_GT(frame->InnerSplitter()->sizes()[1], frame->InnerSplitter()->sizes()[0]);  // room to read
        pane->Navigate(doc->WebPages.Usage);
        QTest::keyClick(frame.get(), Qt::Key_F1);
        EXPECT_TRUE(pane->toPlainText().contains("Pravolin Help")) << c.installed;
        EXPECT_TRUE(sink->entries().empty()) << c.installed;

        frame->action(pvcmd::OpenModuleInNotepad)->trigger();
        ASSERT_EQ(sink->entries().size(), 1u) << c.installed;
        EXPECT_EQ(sink->entries()[0].text, "The module file could not be opened in a text editor: " + c.why + ".\n\n" +
                                               folder.file("a_consonants.pvi"));

        frame->action(pvcmd::CheckForUpdate)->trigger();
        const QString note = pane->toPlainText();
        EXPECT_TRUE(note.contains("The page could not be handed to a web browser")) << c.installed;
        EXPECT_TRUE(note.contains(QString::fromStdString(doc->WebPages.Update))) << c.installed;
        EXPECT_TRUE(note.contains(QString::fromStdString(c.why))) << c.installed;
        EXPECT_EQ(sink->entries().size(), 1u);
    }
}

