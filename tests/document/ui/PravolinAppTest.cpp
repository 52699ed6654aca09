// Start-up of the application and its File and Help menus, driven through
// the real main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "document/ui/AboutDlg.h"
#include "document/ui/CreditsStatic.h"
#include "document/ui/PravolinApp.h"
#include "document/ui/RecentFileList.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder, which serves as the program folder, and a sink that records
// messages instead of showing them. An application made in a test body is destroyed before these
// members, so folder and sink are still there while it closes down.
class AppTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;

    // Texts of the File menu's items, separators as "-".
    static std::vector<QString> menuTexts(QMenu* menu)
    {
        // Hidden actions are skipped, so the lists compared are what a user would see in the menu,
        // in order.
        std::vector<QString> texts;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                texts.push_back(a->isSeparator() ? QString("-") : a->text());
        return texts;
    }

    // A status file of a document whose block size is `tokensPerBlock`.
    std::string writeStatusFile(const std::string& name, int tokensPerBlock)
    {
        // The document lives only for this call, yet it may leave messages in the sink; tests that
        // count messages clear it afterwards. EXPECT is used since ASSERT needs a function
        // returning void.
        CPravolinDoc doc;
        doc.TestingBlockDlg.TokensPerBlock = tokensPerBlock;
        const std::string path = folder.file(name);
        EXPECT_TRUE(doc.SaveStatusFile(path));
        return path;
    }
};

// Accepts the modal dialog that the next exec() shows, and hands it to
// `inspect` first. Posted, so the test never blocks on the dialog.
template <class Inspect>
void acceptNextModal(Inspect inspect)
{
    // The timer polls because the dialog does not exist yet when this is called. Its ticks are
    // delivered by the event loop that the dialog's exec() runs, so it has to be started before
    // the command that opens the dialog.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // `inspect` is copied into the connection, but locals it captured by reference must live until
    // the dialog has closed.
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            inspect(dlg);
            // Queued, so the dialog is accepted from its own event loop after this handler has
            // returned, not in the middle of it.
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            timer->stop();
            // The timer is still emitting timeout here and owns the connection that holds this
            // lambda, so it is deleted later from the event loop and not on the spot.
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace

TEST_F(AppTest, StartUpBuildsTheDocumentFrameAndPanesAndShowsTheWindowMaximised) {
    CPravolinApp app;
    // The first argument is the program's name, as in argv; a status file would follow it.
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    // Every command has one handler, registered once.
    EXPECT_EQ(app.frame()->commands().replacedIds(), std::vector<int>{});

    // The document made its folders in the program folder.
    EXPECT_TRUE(fs::is_directory(folder.file("result")));
    EXPECT_TRUE(fs::is_directory(folder.file("users")));

    CMainFrame* frame = app.frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    const QString title = frame->windowTitle();
    EXPECT_TRUE(title.contains("Pravolin")) << title.toStdString();
    EXPECT_TRUE(title.contains("Corvenal Technology")) << title.toStdString();
    EXPECT_TRUE(title.contains("Version 5.05.03")) << title.toStdString();

    // Task bar on the left; main view above the HTML pane on the right.
    ASSERT_TRUE(frame->SplittersReady());
    // The splitters are nested: the outer one holds the task bar and the inner splitter, the inner
    // one holds the two views. The index of each widget is its place on the screen.
    CLockSplitterWnd* outer = frame->OuterSplitter();
    CLockSplitterWnd* inner = frame->InnerSplitter();
    ASSERT_EQ(outer->count(), 2);
    EXPECT_EQ(outer->widget(0), frame->taskBar());
    EXPECT_EQ(outer->widget(1), inner);
    ASSERT_EQ(inner->count(), 2);
    EXPECT_EQ(inner->widget(0), frame->view());
    EXPECT_EQ(inner->widget(1), frame->htmlView());
    // Addresses are compared: the main view must work on the application's own document, not on an
    // equal copy.
    EXPECT_EQ(&frame->view()->document(), app.document());
}

// The start-up reads the selected module twice (the document, then the main
// view): a module that is refused is said once.
TEST_F(AppTest, ARefusedModuleIsSaidOnceAtStartUp) {
    // The length 47 is given because the text holds a zero byte, where a plain C string would end:
    // 14 + 18 characters for the two section lines and 15 for the last one. Changing the text
    // means counting again.
    folder.write("bad.pvi", std::string("[TASK_MODULE]\n[TASK_PREDEFINED]\nTASK_LISTS=a\0b\n", 47));
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    QApplication::processEvents();
    int said = 0;
    // The comparison yields a bool, which adds 1 for each message that names the module.
    for (const std::string& t : sink->texts()) said += t.find("\"bad.pvi\"") != std::string::npos;
    EXPECT_EQ(said, 1);
    // With no group loaded one button remains; a module with one group gives two, as the test of
    // the Windows-named folder shows.
    EXPECT_EQ(app.frame()->taskBar()->ButtonCount(), 1);
}

// A module is a few kilobytes: one over the limit of the program's lists is
// not read at all, and the start-up says so once.
TEST_F(AppTest, AModuleOverTheListLimitIsRefusedOnceAtStartUp) {
    const std::string header = "[TASK_MODULE]\nMODULE_CODE=4\nMODULE_TITLE=Big\nMODULE_LAYOUT=big.tbm\n"
                               "[TASK_PREDEFINED]\nTASK_LISTS=a\n";
    // The header alone is a valid module, and the newlines add only empty lines. They fill the
    // whole limit by themselves, so the file exceeds it by the length of the header and only its
    // size can be the reason for the refusal.
    folder.write("big.pvi", header + std::string(static_cast<std::size_t>(pv::MaxParameterBytes), '\n'));
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    QApplication::processEvents();
    int said = 0;
    for (const std::string& t : sink->texts())
        said += t.find("big.pvi is larger than 1024 KB and is not read.") != std::string::npos;
    EXPECT_EQ(said, 1);
    // Listing the modules and loading the selected one both want this file, yet the sink holds a
    // single message in all.
    EXPECT_EQ(sink->texts().size(), 1u);
    EXPECT_EQ(app.document()->TaskGroupCount, 0);
    // The file does say MODULE_TITLE=Big; the fallback title shows that not even the header is
    // taken from a file over the limit.
    EXPECT_EQ(app.document()->ModuleTitles[0], "unknown projects");
}

TEST_F(AppTest, FileAndHelpMenusCarryTheProgramsTexts) {
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    CMainFrame* frame = app.frame();
    // The comparison is exact, so a new, renamed or moved item, or a changed & mnemonic, has to be
    // entered here too. No file has been opened yet, which is why the placeholder "Recent File"
    // stands where the numbered entries would be.
    const std::vector<QString> expected = {"Log &In and/or Select Session", "Log &Out (Central Server Version)", "-",
                                           "&Load Configuration", "-", "Load Status File (.PVS)", "Save Status File",
                                           "Save Status File As...", "Save Experimental &Results As...", "-",
                                           "Recent File", "-", "&Print...", "Print Pre&view",
                                           "Print Set&up...", "-",
                                           "E&xit"};
    EXPECT_EQ(menuTexts(frame->fileMenu()), expected);
    EXPECT_EQ(frame->action(pvcmd::FileOpen)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(menuTexts(frame->helpMenu()),
              (std::vector<QString>{"&Help Topics", "-", "&How to Use", "How to Modify the &Test", "Check Additional &Module",
                                    "Check for &Update", "Report a &Problem", "-", "&About..."}));
    // The empty recent-file entry cannot be chosen.
    for (QAction* a : frame->fileMenu()->actions()) {
        if (a->text() == "Recent File") {
            EXPECT_FALSE(a->isEnabled());
        }
    }
}

TEST_F(AppTest, HelpAboutShowsVersionDateAndEdition) {
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));

    // The dialog can only be examined while it is open, so the callback stores what it sees in
    // these locals and the checks follow once it has closed.
    QStringList labels;
    bool rolling = false;
    bool sawAbout = false;
    acceptNextModal([&](QDialog* dlg) {
        auto* about = qobject_cast<CAboutDlg*>(dlg);
        sawAbout = about != nullptr;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            labels << l->text();
        // If another dialog came up, `about` is null and the && keeps it from being used; sawAbout
        // then reports the failure.
        rolling = about && about->credits()->isRolling();
    });
    // trigger() returns only after the dialog has closed, so acceptNextModal has to be set up
    // first, and the captured references stay valid.
    app.frame()->action(pvcmd::AppAbout)->trigger();

    EXPECT_TRUE(sawAbout);
    EXPECT_TRUE(labels.contains("5.05.03")) << labels.join("|").toStdString();
    EXPECT_TRUE(labels.contains("December 5, 2014"));
    EXPECT_TRUE(labels.contains("PC/Internet Dual Edition"));
    EXPECT_TRUE(rolling);
}

TEST_F(AppTest, StatusFileNamedOnTheCommandLineIsLoadedBeforeTheWindowShows) {
    const std::string path = writeStatusFile("start.PVS", 7);
    sink->clear();

    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", QString::fromStdString(path)}));
    EXPECT_EQ(app.document()->TestingBlockDlg.TokensPerBlock, 7);
    EXPECT_EQ(app.statusPath(), path);
    // A file named on the command line enters the recent list just like one opened from the menu.
    ASSERT_EQ(app.recentFiles().size(), 1);
    EXPECT_EQ(app.recentFiles().at(0), path);
}

// A program folder unpacked from a Windows archive keeps its name in code
// page 1252 bytes, and a status file named on its command line may too: the
// program works in that very folder (its settings, its module, the status
// file, its results) and makes no look-alike folder beside it.
TEST_F(AppTest, AProgramFolderAndAStatusFileNamedInWindowsBytesAreUsedAsTheyAre) {
    // The literal is split because a hex escape takes every hex digit that follows: in "\xfcfung"
    // the f would become part of the escape. "St\xe4rke" needs no split, as r is not a hex digit.
    const std::string programFolder = folder.file("Pr\xfc" "fung");
    const std::string statusName = "St\xe4rke.PVS";
    fs::create_directories(programFolder);
    folder.write("Pr\xfc" "fung/Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=0\n");
    folder.write("Pr\xfc" "fung/clinic.pvi",
                 "[TASK_MODULE]\nMODULE_CODE=7\nMODULE_TITLE=Clinic\nMODULE_LAYOUT=clinic.tbm\n"
                 "[TASK_PREDEFINED]\nTASK_TITLE=Vowels\nTASK_LISTS=Vowels in quiet\n");
    writeStatusFile("Pr\xfc" "fung/" + statusName, 7);
    sink->clear();

    // The folder has to be current before the stores are reset and the application starts, since
    // the settings, the module and the relative status file name are all expected to be found in
    // it.
    fs::current_path(programFolder);
    pv::resetStores();
    // Raw argv is used on purpose of the bytes: a lone 0xE4 is not valid UTF-8, so
    // QString::fromStdString would turn it into the replacement character and the name would no
    // longer match the file.
    const char* argv[] = {"pravolin", statusName.c_str()};
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance(2, argv));
    QApplication::processEvents();
    // Any message at all fails the test, and its text goes into the report.
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;

    CPravolinDoc& d = *app.document();
    EXPECT_EQ(pv::path::programFolder(), programFolder);
    EXPECT_EQ(d.ProgramFolder, programFolder);
    EXPECT_EQ(d.ServerMode, 0);  // the folder's own settings were read
    EXPECT_EQ(d.TestingBlockDlg.TokensPerBlock, 7);
    // The bare name from the command line has become a full path in the program folder, its bytes
    // unchanged.
    EXPECT_EQ(app.statusPath(), programFolder + "/" + statusName);
    ASSERT_EQ(d.ModuleCount, 1);
    EXPECT_EQ(d.ModuleTitles[0], "CLINIC");
    EXPECT_EQ(d.TaskGroupCount, 1);
    EXPECT_EQ(app.frame()->taskBar()->ButtonCount(), 2);
    EXPECT_TRUE(fs::is_directory(programFolder + "/result"));
    EXPECT_TRUE(fs::is_directory(programFolder + "/users"));
    // The results go to the folder's database.
    EXPECT_TRUE(d.ResultsDatabase.StoreTaskDefinition(5, 0, "Vowels", ""));
    EXPECT_TRUE(fs::exists(programFolder + "/velk.mdb"));
    // Nothing was made under a name with the replacement character.
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path()))
        EXPECT_EQ(e.path().filename().string().find("\xef\xbf\xbd"), std::string::npos) << e.path();
    // Steps out of the subfolder again, so that the process does not stand in it when the fixture
    // is torn down.
    fs::current_path(folder.path());
}

TEST_F(AppTest, BrokenStatusFileOnTheCommandLineIsReportedAndTheProgramStartsWithDefaults) {
    const std::string path = folder.copyFixture("invalid/status/cut_in_font.pvs", "cut.PVS");
    // The default is read from a fresh document instead of being written here as a number, so the
    // test still holds if the default changes. The sink is cleared after this, because that
    // document could leave messages too.
    const int defaultBlock = CPravolinDoc().TestingBlockDlg.TokensPerBlock;
    sink->clear();

    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", QString::fromStdString(path)}));
    EXPECT_FALSE(sink->entries().empty());  // the document said why
    EXPECT_EQ(app.document()->TestingBlockDlg.TokensPerBlock, defaultBlock);
    EXPECT_TRUE(app.frame()->isVisible());
    // A file that failed to load neither enters the recent list nor becomes the current status
    // file, so a later save cannot take its path as the current one.
    EXPECT_TRUE(app.recentFiles().empty());
    EXPECT_TRUE(app.statusPath().empty());
}

// A status file whose configuration file is gone says which file it names,
// once, whether it is named on the command line or opened from the File menu;
// the rest of the file still loads.
TEST_F(AppTest, AStatusFileWhoseConfigurationIsMissingSaysSoOnce) {
    // This file is never created. Saving a status file that names it still succeeds; only loading
    // it later brings the message.
    const std::string config = folder.file("tests/vowels_gone.pv");
    std::string path;
    {
        CPravolinDoc doc;
        doc.SubjectConfigDlg.ConfigFile = config;
        doc.TestingBlockDlg.TokensPerBlock = 6;
        path = folder.file("lost_config.PVS");
        ASSERT_TRUE(doc.SaveStatusFile(path));
    }
    // Two checks: the exact message appears once, and nothing else was said. `how` tells in a
    // failure which of the two ways of opening was at work.
    auto saidOnce = [&](const char* how) {
        int said = 0;
        for (const std::string& t : sink->texts()) said += t == "Can not open the file " + config;
        EXPECT_EQ(said, 1) << how;
        EXPECT_EQ(sink->texts().size(), 1u) << how;
    };
    sink->clear();
    {
        // The inner block ends the first application before the second one starts, and clearing
        // the sink between them keeps their messages apart.
        CPravolinApp app;
        ASSERT_TRUE(app.InitInstance({"pravolin", QString::fromStdString(path)}));
        QApplication::processEvents();
        saidOnce("command line");
        EXPECT_EQ(app.document()->TestingBlockDlg.TokensPerBlock, 6);
        EXPECT_EQ(app.document()->ProjectLoaded, 0);
    }
    sink->clear();
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    // A start without a file says nothing, so the message counted below can come only from the
    // File menu.
    EXPECT_TRUE(sink->entries().empty());
    bool chosen = false;
    // Set up before the trigger, which does not return until the file dialog has closed; the
    // accept is queued for the same reason as in acceptNextModal.
    pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
        chosen = true;
        dlg.selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
    });
    app.frame()->action(pvcmd::FileOpen)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(chosen);
    saidOnce("File menu");
    EXPECT_EQ(app.document()->TestingBlockDlg.TokensPerBlock, 6);
    // The missing configuration does not make the load fail: the status file still becomes the
    // current one.
    EXPECT_EQ(app.statusPath(), path);
}

TEST_F(AppTest, RecentFilesKeepFourNewestFirstAndSurviveARestart) {
    std::vector<std::string> files;
    // The block sizes 3 to 7 tell the files apart, so a loaded document shows which one it came
    // from.
    for (int i = 0; i < 5; ++i)
        files.push_back(writeStatusFile("s" + std::to_string(i) + ".PVS", 3 + i));
    {
        CPravolinApp app;
        ASSERT_TRUE(app.InitInstance({"pravolin"}));
        for (const std::string& f : files)
            ASSERT_TRUE(app.openStatusFile(f));
        // Opening one again moves it to the top instead of adding it twice.
        ASSERT_TRUE(app.openStatusFile(files[2]));
        // After five openings the list is s4, s3, s2, s1, as s0 fell off the end. Opening s2 again
        // moves it to the front: s2, s4, s3, s1.
        const std::vector<std::string> expected = {files[2], files[4], files[3], files[1]};
        EXPECT_EQ(app.recentFiles().files(), expected);

        // The File menu shows them numbered, most recent first.
        std::vector<QString> shown;
        for (QAction* a : app.frame()->fileMenu()->actions()) {
            // An action that carries no id gives 0 from toInt() and falls outside the range, so
            // separators and other items are passed over.
            const int id = a->data().toInt();
            if (id >= pvcmd::FileMruFirst && id <= pvcmd::FileMruLast)
                shown.push_back(a->text());
        }
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[0], "&1 " + QString::fromStdString(files[2]));
        EXPECT_EQ(shown[3], "&4 " + QString::fromStdString(files[1]));
    }
    // The list lives in the user profile under the classic keys.
    pv::resetStores();
    EXPECT_EQ(pv::userStore().getString("Recent File List", "File1"), files[2]);
    EXPECT_EQ(pv::userStore().getString("Recent File List", "File4"), files[1]);
    CPravolinApp again;
    ASSERT_TRUE(again.InitInstance({"pravolin"}));
    EXPECT_EQ(again.recentFiles().size(), 4);
    EXPECT_EQ(again.recentFiles().at(0), files[2]);

    // Choosing the second entry opens that file and moves it up.
    ASSERT_TRUE(again.frame()->commands().dispatch(pvcmd::FileMruFirst + 1));
    // The second entry is files[4], saved with 3 + 4 = 7 tokens per block.
    EXPECT_EQ(again.document()->TestingBlockDlg.TokensPerBlock, 7);
    EXPECT_EQ(again.recentFiles().at(0), files[4]);
}

TEST_F(AppTest, MissingRecentFileIsReportedAndDropped) {
    const std::string kept = writeStatusFile("kept.PVS", 4);
    const std::string gone = writeStatusFile("gone.PVS", 6);
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    ASSERT_TRUE(app.openStatusFile(kept));
    ASSERT_TRUE(app.openStatusFile(gone));
    // Removed only after it was opened, so the list still holds its name when the entry is chosen.
    fs::remove(gone);
    sink->clear();

    const int before = app.document()->TestingBlockDlg.TokensPerBlock;
    app.frame()->commands().dispatch(pvcmd::FileMruFirst);  // "gone", the newest
    EXPECT_TRUE(sink->contains("gone.PVS"));
    EXPECT_EQ(app.recentFiles().files(), std::vector<std::string>{kept});
    // The document keeps the value it had before the entry was chosen; a failed opening does not
    // reset it.
    EXPECT_EQ(app.document()->TestingBlockDlg.TokensPerBlock, before);
    // The menu no longer offers a second entry.
    EXPECT_FALSE(app.frame()->commands().state(pvcmd::FileMruFirst + 1).enabled);
}

TEST_F(AppTest, SaveStatusFileWritesTheCurrentFileAndHeadsTheList) {
    const std::string path = writeStatusFile("current.PVS", 5);
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", QString::fromStdString(path)}));
    // Differs from the 5 in the file, so the value read back below can only come from this save.
    app.document()->TestingBlockDlg.TokensPerBlock = 9;
    ASSERT_TRUE(app.frame()->commands().dispatch(pvcmd::FileSave));

    // A separate document reads the file, so the check sees what is on the disk and not what the
    // application holds in memory.
    CPravolinDoc reread;
    ASSERT_TRUE(reread.LoadStatusFile(path));
    EXPECT_EQ(reread.TestingBlockDlg.TokensPerBlock, 9);
    EXPECT_EQ(app.recentFiles().at(0), path);
}

TEST_F(AppTest, StatusFileCommandsAreDisabledDuringARun) {
    const std::string recent = writeStatusFile("recent.PVS", 4);
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    // Without an entry in the list FileMruFirst would be disabled anyway, and the check during the
    // run would prove nothing.
    ASSERT_TRUE(app.openStatusFile(recent));
    pv::CommandTable& t = app.frame()->commands();
    app.document()->Running = 1;
    for (int id : {pvcmd::FileOpen, pvcmd::FileSave, pvcmd::FileSaveAs, pvcmd::FileMruFirst})
        EXPECT_FALSE(t.state(id).enabled) << id;
    // About stays available, so it is not the whole command table that a run switches off.
    EXPECT_TRUE(t.state(pvcmd::AppAbout).enabled);
    app.document()->Running = 0;
    // The state follows Running at once, with no event processed in between; these checks also
    // show that the run alone had disabled the commands.
    for (int id : {pvcmd::FileOpen, pvcmd::FileSave, pvcmd::FileSaveAs, pvcmd::FileMruFirst})
        EXPECT_TRUE(t.state(id).enabled) << id;
}

TEST_F(AppTest, ExitClosesTheMainWindow) {
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    ASSERT_TRUE(app.frame()->isVisible());
    app.frame()->action(pvcmd::AppExit)->trigger();
    EXPECT_FALSE(app.frame()->isVisible());
}

TEST(AppArguments, OptionsAndTheStatusFileAreToldApart) {
    struct Case {
        QStringList args;
        std::string statusFile;
        bool quit;
    };
    // The first argument that is not an option becomes the status file and later ones are ignored:
    // "dir/b.PVS" wins over "c.PVS". The program's own name is never taken for it.
    const Case cases[] = {
        {{"pravolin"}, "", false},
        {{"pravolin", "a.PVS"}, "a.PVS", false},
        {{"pravolin", "--quit-after-start"}, "", true},
        {{"pravolin", "--quit-after-start", "dir/b.PVS", "c.PVS"}, "dir/b.PVS", true},
    };
    for (const Case& c : cases) {
        // parseArguments is static, so these cases need no application object or window.
        const CPravolinApp::Options o = CPravolinApp::parseArguments(c.args);
        EXPECT_EQ(o.statusFile, c.statusFile) << c.args.join(" ").toStdString();
        EXPECT_EQ(o.quitAfterStart, c.quit) << c.args.join(" ").toStdString();
    }
}
