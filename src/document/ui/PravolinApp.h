#pragma once
// The application: start-up (document, main frame and views, a status file
// named on the command line, the maximised window with its title), the File
// menu's status-file commands with the recent-file list, print set-up and the
// about box.
#include <QObject>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "document/ui/RecentFileList.h"

class CPravolinDoc;
class CMainFrame;

class CPravolinApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ProductName = "Pravolin";
    static constexpr const char* MakerName = "Corvenal Technology";
    static constexpr const char* VersionText = "Version 5.05.03";
    static constexpr const char* StatusFilter = "PV Stauts Files (*.PVS)";
    static constexpr const char* StatusExtension = ".PVS";

    struct Options {
        std::string statusFile;         // a status file named on the command line
        bool quitAfterStart = false;    // --quit-after-start: close the window once it is up and idle
    };
    // Reads the command line (the first entry is the program). The
    // arguments are the bytes the system gave: a status file's name is kept
    // as it is, whether or not it is UTF-8 (a name from a Windows archive).
    static Options parseArguments(const std::vector<std::string>& arguments);
    static Options parseArguments(const QStringList& arguments);
    static QString mainWindowTitle();
    // The end of the program, once the application object is gone (every
    // window closed, everything saved): the exit status for main() to
    // return. While an opening of the central server is still at work on its
    // thread (libpq's part, which cannot be stopped: the key derivation of a
    // log-in over TLS may take an hour) the process ends here instead, its
    // output flushed, without the exit's teardown of the libraries that
    // thread is still using.
    static int endOfProgram(int status);

    CPravolinApp();
    ~CPravolinApp() override;

    // Start-up with the command line as main() received it; false ends the
    // program. The program folder is the current folder, also taken as the
    // system gives it.
    bool InitInstance(int argc, const char* const* argv);
    // The same with arguments given as text (their UTF-8 bytes).
    bool InitInstance(const QStringList& arguments);
    // Shows the about box modally.
    void OnAppAbout();

    CPravolinDoc* document() const { return doc_.get(); }
    CMainFrame* frame() const { return frame_.get(); }
    RecentFileList& recentFiles() { return recent_; }
    const std::string& statusPath() const { return statusPath_; }

    // Loads a status file into the document; on success it becomes the
    // current status file and heads the recent-file list.
    bool openStatusFile(const std::string& path);
    // The same from the File menu or the recent-file list: with a task open
    // a file of another project is refused, and changed settings are offered
    // for the task's default status file first (Cancel keeps them).
    bool openStatusFileAsked(const std::string& path);
    // Saves the document's status to a file, likewise. With a task open, a
    // file of another project than the task's is not overwritten, nor are
    // settings of another project saved: refused with a message.
    bool saveStatusFile(const std::string& path);
    // The file Save writes: the own status file of the task opened last,
    // unless a file was opened or saved from the File menu since; else the
    // file opened or saved last.
    std::string currentStatusFile() const;

    // File menu commands.
    void OnFileOpen();
    // True when the status was saved.
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFilePrintSetup();
    void OnOpenRecentFile(int index);
    // The program is about to end: the document's close prompt, with the
    // framework's own "Save changes" question behind it. False keeps it open.
    bool SaveModified();

private:
    // Start-up with the command line's bytes (the first entry is the program).
    bool start(const std::vector<std::string>& arguments);
    void registerCommands();
    // Closes the window once it is shown on the screen and the event loop
    // has nothing left to do.
    void closeWhenReady();
    void rememberFile(const std::string& path);

    std::unique_ptr<CPravolinDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    RecentFileList recent_;
    std::string statusPath_;
};
