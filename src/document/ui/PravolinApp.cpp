#include "document/ui/PravolinApp.h"

#include <QAbstractEventDispatcher>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "document/PravolinDoc.h"
#include "document/ui/AboutDlg.h"
#include "frame/ui/MainFrame.h"
#include "results/ServerOpening.h"
#include "run/EndOfRun.h"
#include "run/ui/PravolinView.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {

std::string fsBytes(const QString& s)
{
    return pv::path::toStored(s);
}

QString fsText(const std::string& s)
{
    return pv::path::shown(s);
}

std::vector<std::string> argumentBytes(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& a : arguments) bytes.push_back(fsBytes(a));
    return bytes;
}

}  // namespace

CPravolinApp::Options CPravolinApp::parseArguments(const std::vector<std::string>& arguments)
{
    Options o;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--quit-after-start")
            o.quitAfterStart = true;
        else if (!a.empty() && a[0] != '-' && o.statusFile.empty())
            o.statusFile = a;
    }
    return o;
}

CPravolinApp::Options CPravolinApp::parseArguments(const QStringList& arguments)
{
    return parseArguments(argumentBytes(arguments));
}

QString CPravolinApp::mainWindowTitle()
{
    return QString("%1 - %2 - %3").arg(ProductName, MakerName, VersionText);
}

int CPravolinApp::endOfProgram(int status)
{
    if (CServerOpening::Alive() == 0)
        return status;
    // What the program has to keep is written and closed by now; the files
    // of the process close with it. No exit handler, static destructor or
    // library clean-up runs while the opening's thread still uses libpq's
    // and OpenSSL's state.
    std::fflush(nullptr);
    std::_Exit(status);
}

CPravolinApp::CPravolinApp() = default;

CPravolinApp::~CPravolinApp()
{
    // The frame and its views refer to the document: they go first.
    frame_.reset();
    doc_.reset();
}

bool CPravolinApp::InitInstance(const QStringList& arguments)
{
    return start(argumentBytes(arguments));
}

bool CPravolinApp::InitInstance(int argc, const char* const* argv)
{
    return start(std::vector<std::string>(argv, argv + std::max(argc, 0)));
}

bool CPravolinApp::start(const std::vector<std::string>& arguments)
{
    const Options options = parseArguments(arguments);

    // The program folder is the folder the program was started in, by the
    // bytes of its name: Qt's text of it would lose those that are not
    // UTF-8 (a folder unpacked from a Windows archive).
    pv::path::setProgramFolder(pv::path::currentFolder());

    recent_.load();

    doc_ = std::make_unique<CPravolinDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->setCloseGuard([this] { return SaveModified(); });
    registerCommands();
    frame_->setRecentFiles(recent_.files());
    frame_->updateCommandStates();

    // A status file named on the command line is opened once the document
    // exists and before the window is shown. When it cannot be read the
    // document has said why and keeps its defaults.
    if (!options.statusFile.empty())
        openStatusFile(pv::path::absolute(options.statusFile, pv::path::programFolder()));

    frame_->setWindowTitle(mainWindowTitle());
    // Without a window manager (a bare X server, a kiosk session) maximising
    // does nothing, so the window is first given the whole screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();
    frame_->layoutPanes();

    if (options.quitAfterStart) closeWhenReady();
    return true;
}

void CPravolinApp::closeWhenReady()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        QTimer::singleShot(0, frame_.get(), [this] { frame_->close(); });
        return;
    }
    auto ready = std::make_shared<QMetaObject::Connection>();
    *ready = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, frame_.get(), [this, ready] {
        const QWindow* window = frame_->windowHandle();
        if (!window || !window->isExposed()) return;
        disconnect(*ready);
        QTimer::singleShot(0, frame_.get(), [this] { frame_->close(); });
    });
}

void CPravolinApp::registerCommands()
{
    pv::CommandTable& t = frame_->commands();
    t.add(pvcmd::FilePrintSetup, [this] { OnFilePrintSetup(); });
    t.add(pvcmd::AppExit, [this] { frame_->close(); });
    t.add(pvcmd::AppAbout, [this] { OnAppAbout(); });
    t.addRange(
        pvcmd::FileMruFirst, pvcmd::FileMruLast, [this](int id) { OnOpenRecentFile(id - pvcmd::FileMruFirst); },
        // A status file is not loaded under a running test.
        [this](int id, pv::CommandState& s) {
            s.enabled = id - pvcmd::FileMruFirst < recent_.size() && !doc_->Running;
        });
    // Status files are not loaded or saved while a run is going.
    auto idle = [this](pv::CommandState& s) { s.enabled = !doc_->Running; };
    t.add(pvcmd::FileOpen, [this] { OnFileOpen(); }, idle);
    t.add(pvcmd::FileSave, [this] { OnFileSave(); }, idle);
    t.add(pvcmd::FileSaveAs, [this] { OnFileSaveAs(); }, idle);
}

void CPravolinApp::OnAppAbout()
{
    CAboutDlg dlg(frame_.get());
    dlg.exec();
}

void CPravolinApp::rememberFile(const std::string& path)
{
    statusPath_ = path;
    // The file opened or saved last is the one Save writes, also when a
    // task's own status file was loaded before.
    doc_->OpenedTaskStatusFile.clear();
    recent_.add(path);
    recent_.save();
    frame_->setRecentFiles(recent_.files());
}

bool CPravolinApp::openStatusFile(const std::string& path)
{
    const std::string resolved = pv::path::resolve(path);
    // The files of the program folder's "status" folder are the program's
    // own (listeners' saved states, the close prompt's default files): they
    // name the configuration of the folder they were written in, which may
    // have been moved or copied since. They take this folder's, as a saved
    // state does when it is offered.
    if (pv::inStatusFolder(resolved)) doc_->RelocateConfigOnLoad = 1;
    if (!doc_->LoadStatusFile(resolved))
        return false;
    // The task the file is of: the task whose own file it is, or the task
    // of a listener's saved state, whose level steps then go on in it.
    doc_->NameTaskOfStatusFile(resolved);
    pv::nameTaskOfListenerState(*doc_, resolved);
    rememberFile(resolved);
    // The listener logged in keeps their progress in the task the file names.
    if (frame_->view()) frame_->view()->OnStatusFileLoaded(resolved);
    return true;
}

bool CPravolinApp::openStatusFileAsked(const std::string& path)
{
    const std::string resolved = pv::path::resolve(path);
    // With a task open, a file of another project would run under the
    // task's name: it is refused before anything is asked or changed.
    if (const std::string refusal = doc_->TaskProjectRefusal(resolved, false); !refusal.empty()) {
        pv::messageBox(refusal, pv::MbOk | pv::MbIconWarning);
        return false;
    }
    const std::string prompt = pv::format(CPravolinDoc::FileReplacesChangesPrompt, pv::path::fileName(path).c_str());
    if (!doc_->SaveModifiedBeforeReplace(prompt))
        return false;
    return openStatusFile(resolved);
}

bool CPravolinApp::saveStatusFile(const std::string& path)
{
    if (const std::string refusal = doc_->TaskProjectRefusal(path, true); !refusal.empty()) {
        pv::messageBox(refusal, pv::MbOk | pv::MbIconWarning);
        return false;
    }
    // The settings of a task, never a listener's level; but the logged-in
    // listener's own saved state of the task (loaded by its file, say) is
    // written whole, with the level the listener reached, so that a save
    // never takes the listener back.
    const bool listenersState =
        doc_->LoggedIn == 1 && pv::path::resolve(path) == pv::path::resolve(pv::taskStatusFilePath(*doc_));
    if (!(listenersState ? doc_->SaveStatusFile(path) : doc_->SaveTaskSettingsFile(path)))
        return false;
    rememberFile(path);
    return true;
}

std::string CPravolinApp::currentStatusFile() const
{
    return doc_->OpenedTaskStatusFile.empty() ? statusPath_ : doc_->OpenedTaskStatusFile;
}

void CPravolinApp::OnFileOpen()
{
    const QString start = statusPath_.empty() ? fsText(pv::path::programFolder())
                                              : fsText(pv::path::folderOf(statusPath_));
    const QString name = QFileDialog::getOpenFileName(frame_.get(), "Load Status File", start, StatusFilter);
    if (!name.isEmpty())
        openStatusFileAsked(fsBytes(name));
}

bool CPravolinApp::OnFileSave()
{
    const std::string file = currentStatusFile();
    if (file.empty())
        return OnFileSaveAs();
    return saveStatusFile(file);
}

bool CPravolinApp::SaveModified()
{
    return doc_->SaveModified([this] {
        const std::string file = currentStatusFile();
        const std::string title = file.empty() ? std::string("Untitled") : pv::path::fileName(file);
        const int answer = pv::messageBox("Save changes to " + title + "?", pv::MbYesNoCancel | pv::MbIconWarning);
        if (answer == pv::IdCancel) return false;
        if (answer == pv::IdNo) return true;
        return OnFileSave();
    });
}

bool CPravolinApp::OnFileSaveAs()
{
    // The file Save would write is proposed: with a task open, its own.
    const std::string file = currentStatusFile();
    const QString start = file.empty() ? fsText(pv::path::programFolder()) : fsText(file);
    QString name = QFileDialog::getSaveFileName(frame_.get(), "Save Status File As", start, StatusFilter);
    if (name.isEmpty())
        return false;
    std::string path = fsBytes(name);
    if (pv::path::extension(path).size() <= 1)
        path += StatusExtension;
    return saveStatusFile(path);
}

void CPravolinApp::OnFilePrintSetup()
{
    // The program's own print dialog: Qt's asks the print service on this thread.
    if (frame_->view()) frame_->view()->OnPrintSetup();
}

void CPravolinApp::OnOpenRecentFile(int index)
{
    const std::string path = recent_.at(index);
    if (path.empty())
        return;
    if (!pv::path::exists(pv::path::resolve(path))) {
        pv::messageBox("The status file \"" + path + "\" no longer exists; it is removed from the recent-file list.",
                       pv::MbIconWarning);
        recent_.remove(path);
        recent_.save();
        frame_->setRecentFiles(recent_.files());
        return;
    }
    openStatusFileAsked(path);
}
