// Media clips in the view's clip window, and the trials handed to the
// external video player through its exchange files, whose answers timer 999
// turns into clicks.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "frame/ui/VideoClipDlg.h"
#include "platform/Archive.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "run/VideoPlayerFiles.h"
#include "run/ui/PravolinView.h"

namespace {

namespace vp = pv::videoplayer;

constexpr const char* MsgNoClipWindow = "Sorry. I can not generate the flying dialog";
constexpr const char* MsgNoClip = "Sorry! I can not find the specified file: ";
constexpr const char* MsgNoVideoFile = "Sorry! The following video file is not available: \n";
constexpr const char* MsgPlayerNotStarted =
    "The external video player \"quelvo\" can not be started: the clips of this run are shown here.";
// Bounds what one timer tick reads; bytes of the answer file beyond this are not looked at.
constexpr std::size_t MaxAnswerBytes = 64 * 1024;

// A file's bytes (at most `limit`); false when it cannot be opened.
bool readBytes(const std::string& path, std::string& out, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The buffer is made as long as the limit and then cut to what was read: a 12-byte file gives
    // a string of 12. Reaching the end early is no failure, and an empty file gives true with an
    // empty string.
    out.assign(limit, '\0');
    in.read(out.data(), static_cast<std::streamsize>(limit));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

}  // namespace

// The window is made once, as a child of the view, and used again for later clips.
// CreateModeless() is asked on each call, so a failure is reported each time.
bool CPravolinView::EnsureClipDialog() {
    if (!clipDlg_) clipDlg_ = new CVideoClipDlg(this);
    if (clipDlg_->CreateModeless()) return true;
    pv::messageBox(MsgNoClipWindow);
    return false;
}

// The window is hidden, not deleted, so the next clip finds it again. The focus goes back to the
// view.
void CPravolinView::OnClipDialogClosed() {
    if (clipDlg_) clipDlg_->hide();
    setFocus();
}

// The clip window made ready for the clip at `path`: the plays and the rate
// of the settings. Null when there is nothing to play (`result` then says
// what the caller returns).
QPointer<CVideoClipDlg> CPravolinView::clipWindowFor(const std::string& path, int& result) {
    // `result` is 0 only while there is no clip window. It turns 1 before the messages are pumped,
    // so a window that vanishes or a missing file still makes the callers return 1.
    result = 0;
    if (!EnsureClipDialog()) return nullptr;
    result = 1;
    // Pumping messages can run code that destroys the window. The QPointer then turns null, which
    // is why it is tested again after such calls.
    QPointer<CVideoClipDlg> dlg = clipDlg_;
    PumpMessages();
    if (!dlg) return nullptr;
    if (!pv::path::exists(pv::path::resolve(path))) {
        pv::messageBox(MsgNoClip + path);
        return nullptr;
    }
    dlg->RepeatCount = document().PageShow.PresentationCount;
    dlg->RateMode = document().PageShow.VideoRate;
    return dlg;
}

// Returns 0 only when no clip window could be made. A missing file or an unreadable size gives 1.
// The window stays open after the clip, unlike in PlayTaskClip.
int CPravolinView::PlayMediaClip(const std::string& path) {
    CPravolinDoc& d = document();
    int result = 0;
    QPointer<CVideoClipDlg> dlg = clipWindowFor(path, result);
    if (!dlg) return result;

    // The window is sized only in a run. One that the user has maximized is left alone, except on
    // the first trial.
    if (d.Running == 1 && (!dlg->isMaximized() || d.CurrentTrial == 0)) {
        int w = 0, h = 0;
        const int sized = dlg->GetVideoSize(path, w, h);
        if (sized < 0 || !dlg) return 1;  // said why; the run goes on
        if (sized == 1) {
            const QRect outer = dlg->frameGeometry();
            // The sizes below are outer sizes, so the measured frame is added here and taken off
            // again for resize(), which sets the inner size.
            const int fw = outer.width() - dlg->width(), fh = outer.height() - dlg->height();
            const pv::LayoutRect& r = ScreenRect;
            QSize size;
            // For a 640 by 480 clip and a frame of 8 by 28, case 0 gives an outer size of 328 by
            // 268, which leaves 320 by 240 for the picture. Case 4 ignores the clip's size and
            // takes the whole of ScreenRect.
            switch (d.PageShow.VideoSize) {
            case 0: size = QSize(fw + w / 2, fh + h / 2); break;
            case 1: size = QSize(fw + 3 * w / 4, fh + 3 * h / 4); break;
            case 3: size = QSize(fw + 2 * w, fh + 2 * h); break;
            case 4: size = QSize(r.right - r.left, r.bottom - r.top); break;
            default: size = QSize(fw + w, fh + h); break;
            }
            if (size != outer.size()) {
                // The top left corner is kept through a change of size, except for the full-screen
                // size, which has to start at the origin.
                const QPoint topLeft = d.PageShow.VideoSize == 4 ? QPoint(0, 0) : outer.topLeft();
                dlg->resize(size.width() - fw, size.height() - fh);
                dlg->move(topLeft);
                dlg->update();
            }
            // Only the first trial centres the window, so later trials keep the place it was moved
            // to. On a screen 1920 wide, an outer width of 648 gives x = 636.
            if (d.CurrentTrial == 0)
                dlg->move(((r.right - r.left) - size.width()) / 2, ((r.bottom - r.top) - size.height()) / 2);
            // Lets the new size and place take effect before the clip starts.
            PumpMessages();
            if (!dlg) return 1;
        }
    }
    if (!d.PageShow.AudioOnly) dlg->show();
    // In a run the listener's clicks and keys are dropped until the clip is
    // over, as they are while a sound plays; Stop and Pause act at once.
    if (dlg->PlayClip(path) > 0)
        pv::waitUntil([dlg] { return !dlg || dlg->ClipIdle == 1; }, nullptr, -1, 2,
                      d.Running ? pv::Input::StopOnly : pv::Input::Served);
    setFocus();
    return 1;
}

// Differs from PlayMediaClip in three ways: the window is sized and placed for each clip, the wait
// does not restrict input, and a shown window is hidden again at the end.
int CPravolinView::PlayTaskClip(const std::string& path) {
    CPravolinDoc& d = document();
    int result = 0;
    QPointer<CVideoClipDlg> dlg = clipWindowFor(path, result);
    if (!dlg) return result;
    int w = 0, h = 0;
    const int sized = dlg->GetVideoSize(path, w, h);
    if (sized < 0 || !dlg) return 1;
    if (sized == 1) {
        const pv::LayoutRect& r = ScreenRect;
        const int rw = r.right - r.left, rh = r.bottom - r.top;
        QSize size;
        // A fixed 8 by 28 stands in for the frame here: a 640 by 480 clip gets 648 by 508 by
        // default and 328 by 268 in case 0.
        switch (d.PageShow.VideoSize) {
        case 0: size = QSize(w / 2 + 8, h / 2 + 28); break;
        case 1: size = QSize(3 * w / 4 + 8, 3 * h / 4 + 28); break;
        case 3: size = QSize(2 * w + 8, 2 * h + 28); break;
        case 4: size = QSize(rw, rh); break;
        default: size = QSize(w + 8, h + 28); break;
        }
        const QRect outer = dlg->frameGeometry();
        const int fw = outer.width() - dlg->width(), fh = outer.height() - dlg->height();
        // The real frame is taken off the outer size; the lower bound of 1 keeps the result
        // positive if the frame is larger.
        dlg->resize(std::max(1, size.width() - fw), std::max(1, size.height() - fh));
        if (d.PageShow.VideoSize == 4)
            dlg->move(0, 0);
        else
            dlg->move((rw - size.width()) / 2, (rh - size.height()) / 2);
        dlg->update();
    }
    if (!d.PageShow.AudioOnly) dlg->show();
    // The wait ends when the clip is idle or the window is gone. The lambda holds its own
    // QPointer, so it can tell.
    if (dlg->PlayClip(path) > 0) pv::waitUntil([dlg] { return !dlg || dlg->ClipIdle == 1; }, nullptr);
    if (dlg && !d.PageShow.AudioOnly) dlg->hide();
    setFocus();
    return 1;
}

void CPravolinView::OnClipTest() {
    // The test uses the same clip window as the run, so it does nothing while one is in progress.
    if (document().Running) return;
    if (!EnsureClipDialog()) return;
    QPointer<CVideoClipDlg> dlg = clipDlg_;
    const std::string clip = pv::path::join(document().ProgramFolder, TestClipPath);
    int w = 0, h = 0;
    // If the size cannot be read, the window keeps its present size and place, and playing is
    // still tried.
    if (dlg->GetVideoSize(clip, w, h) == 1 && dlg) {
        dlg->move(200, 200);
        dlg->resize(w + 10, h + 31);
        PumpMessages();
    }
    if (!dlg) return;
    dlg->show();
    if (dlg->PlayClip(clip) > 0) {
        pv::waitUntil([dlg] { return !dlg || dlg->ClipIdle == 1; }, nullptr);
        if (dlg) dlg->hide();
    }
    setFocus();
}

// ---- the external video player ----------------------------------------------

int CPravolinView::SendTrialToVideoPlayer() {
    CPravolinDoc& d = document();
    const int pos = d.CurrentTrial;
    if (pos < 0 || pos >= d.TrialCount || pos >= pv::MaxTokens) return 0;
    const int t = d.TrialOrder[static_cast<std::size_t>(pos)];
    if (t < 0 || t >= pv::MaxTokens) return 0;
    const std::string stored = tokenMediaPath(d.TokenFiles[static_cast<std::size_t>(t)]);
    if (!IsMediaClip(stored)) return 0;
    const std::string clip = pv::path::resolve(stored);
    if (!pv::path::exists(clip)) {
        pv::messageBox(MsgNoVideoFile + stored);
        return 0;
    }
    // After one failed start no other is tried while this flag is set, so the message does not
    // come back with each trial.
    if (videoPlayerFailed_) return 0;

    // The running file counts as the sign that the player is up; starting a second one is avoided
    // this way.
    if (!pv::path::exists(vp::exchangeFile(d.ProgramFolder, vp::RunningFile))) {
        // The player is a program found on the search path, started without
        // arguments; never through a shell.
        if (!QProcess::startDetached(QString::fromLatin1(vp::ProgramName), QStringList())) {
            videoPlayerFailed_ = true;
            pv::messageBox(MsgPlayerNotStarted);
            return 0;
        }
    }
    const std::string indicator = vp::exchangeFile(d.ProgramFolder, vp::IndicatorFile);
    // An indicator left from the trial before would end the wait below at once, so it has to go
    // before the new trial is written.
    std::remove(indicator.c_str());

    vp::Trial trial;
    trial.clipPath = clip;
    trial.audioOnly = d.PageShow.AudioOnly != 0;
    trial.firstTrial = pos == 0;
    trial.previewMode = PreviewFlag != 0;
    // Positions count from 0 and trial numbers from 1: position 0 is sent as trial 1 with
    // firstTrial set.
    trial.trialNumber = pos + 1;
    trial.trialCount = d.TrialCount;
    trial.rows = d.PageLayout.Rows;
    trial.columns = d.PageLayout.Columns;
    // The clamp keeps the copied range inside ChoiceLabels.
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    trial.choiceLabels.assign(d.ChoiceLabels.begin(), d.ChoiceLabels.begin() + n);
    const std::string text = vp::trialFileText(trial);
    // Written whole under a temporary name and renamed, so the player never
    // reads half a trial.
    pv::ArchiveWriter w;
    w.writeBytes(text.data(), text.size());
    w.saveToFile(vp::exchangeFile(d.ProgramFolder, vp::TrialFile));

    // Taken before the wait, so that stopping the run meanwhile is noticed and ends the wait even
    // if no indicator appears.
    const pv::RunLife::Token token = Life.current();
    setCursor(Qt::BusyCursor);
    if (WaitHook) WaitHook("video-player");
    pv::waitUntil([&indicator] { return pv::path::exists(indicator); }, [this, token] { return runAlive(token); });
    unsetCursor();
    // ReadVideoPlayerAnswer takes nothing while the input is locked, so the lock must be lifted
    // for the answer to get through.
    InputLocked = 0;
    d.VideoPlayerActive = 1;
    return 1;
}

// Called on each timer tick. It returns 1 once an answer in range has been taken from the file,
// even if the click is then withheld, and 0 otherwise.
int CPravolinView::ReadVideoPlayerAnswer() {
    CPravolinDoc& d = document();
    // An answer that arrives while a trial is being handed over or an
    // answer is processed waits for the next tick instead of being lost.
    if (readingAnswer_ || InputLocked) return 0;
    const std::string path = vp::answerFile(d.ProgramFolder);
    std::string bytes;
    if (!readBytes(path, bytes, MaxAnswerBytes)) {
        previousAnswer_.clear();
        return 0;
    }
    // The bytes of the last tick go in beside the new ones. An answer that is not yet whole stays
    // on disk and is read again at the next tick.
    const vp::Answer a = vp::parseAnswer(bytes, previousAnswer_);
    if (!a.whole) {
        previousAnswer_ = bytes;  // taken when it is whole
        return 0;
    }
    previousAnswer_.clear();
    // Removed before it is acted on, so the next tick cannot turn the same answer into a second
    // click. A value out of range is used up as well.
    std::remove(path.c_str());
    if (a.value < 0 || a.value >= std::min(d.ChoiceCount, pv::MaxChoices)) return 0;
    // waitPumping lets timer ticks through; this flag keeps them from starting on another answer
    // while the button is held down.
    readingAnswer_ = true;
    const pv::RunLife::Token token = Life.current();
    setButtonDown(a.value, true);
    pv::waitPumping(200, nullptr);
    setButtonDown(a.value, false);
    readingAnswer_ = false;
    // The run may have ended or a new one begun during the 200 ms, and then the answer is dropped.
    // Otherwise it goes through OnCommand with the response button's id.
    if (Life.current() == token && d.ChoiceOffered[static_cast<std::size_t>(a.value)])
        OnCommand(ResponseButtonBaseId + a.value);
    return 1;
}

void CPravolinView::StartVideoPlayerTimer() {
    // The timer is made and connected once. Connecting on each start would read the answer several
    // times per tick.
    if (!videoPlayerTimer_) {
        videoPlayerTimer_ = new QTimer(this);
        videoPlayerTimer_->setInterval(200);
        connect(videoPlayerTimer_, &QTimer::timeout, this, [this] { ReadVideoPlayerAnswer(); });
    }
    // Half an answer from an earlier run must not be compared with the first one of this run.
    previousAnswer_.clear();
    videoPlayerTimer_->start();
}

void CPravolinView::StopVideoPlayerTimer() {
    if (videoPlayerTimer_) videoPlayerTimer_->stop();
    previousAnswer_.clear();
}

// Files that do not exist are passed over, since the result of remove() is not used. With the
// running file gone, the next SendTrialToVideoPlayer starts the player again. The answer file is
// removed by ReadVideoPlayerAnswer instead.
void CPravolinView::DeleteVideoPlayerFiles() {
    const std::string& folder = document().ProgramFolder;
    for (const char* name : {vp::TrialFile, vp::IndicatorFile, vp::RunningFile}) {
        const std::string p = vp::exchangeFile(folder, name);
        std::remove(p.c_str());
    }
}
