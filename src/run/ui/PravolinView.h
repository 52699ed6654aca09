#pragma once
// The main view: the upper right pane of the frame. It shows the document's
// response screen; the response panel and the run engine add their parts in
// the blocks below.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <array>
#include <string>
#include <vector>

#include "frame/ui/ShadedButton.h"
#include "frame/ui/SkinButton.h"
#include "frame/ui/VideoClipDlg.h"
#include "document/PravolinDoc.h"
#include "platform/CommandTable.h"
#include "platform/EventPump.h"
#include "platform/LogFont.h"
#include "run/ButtonLayout.h"
#include "run/MainScreenLayout.h"
#include "run/TaskScreenLayout.h"
#include "results/PrintLayout.h"
#include "results/ui/PrintRenderer.h"


class QTimer;
class QAction;
class QMenu;
class QPainter;
class CTaskbarNotifier;
class QPagedPaintDevice;
namespace pv { class ProgramPreviewDialog; }
class QPageLayout;
namespace pv { struct PrintOutcome; }
namespace pv { class UpdateChecker; }
class QWheelEvent;
namespace pv { class LevelDialogs; enum class TrainingChoice; }  // end of run: run/EndOfRun.h

class CPravolinView : public QWidget {
    Q_OBJECT
public:
    explicit CPravolinView(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CPravolinView() override;

    CPravolinDoc& document() { return doc_; }
    const CPravolinDoc& document() const { return doc_; }

    // --- start-up ---
    // Once, when the frame around the view is complete, in this order: the
    // screen measurements, the task-list settings ("Task_Setting.Dat"), the
    // current module's task-bar settings (else the user's stored ones), the
    // current module with the task bar fitted to its pictures, the Module
    // menu, then the notifier and the update check (UpdateCheckView.cpp).
    void OnInitialUpdate();
    bool InitialUpdateDone() const { return initialUpdateDone_; }
    // Called with the name of each start-up step as it begins (tests).
    std::function<void(const char* step)> InitialUpdateHook;

    // --- response panel ---
    // The response buttons (command 8800 + i), the cue button (10101), their
    // layout and pictures, and the feedback pictures drawn over the view.
    // Buttons are children of the view and are deleted later, never while a
    // handler below on the stack may still use them.
    static constexpr int CueButtonId = 10101;
    static constexpr int ResponseButtonBaseId = 8800;

    // Lays out again for the current size (margins follow the size when relative).
    void OnSize();
    void RebuildResponseButtons();
    void LayoutResponseButtons();
    void BuildResponsePanel();
    void BuildPageChoices();
    void SortChoicesAlphabetically();
    void RefreshButtonCaptions(int enable);
    void ShowResponseButtons();
    // Hides every button and deletes it later.
    void DestroyResponseButtons();
    int PlaceOnSpeakerCircle(int i);
    int FitButtonToPicture(int i);
    bool CenterButtonOnPicture(int i);
    bool PackButtonsOnPictures(int left, int top, int right, int bottom);
    // The same for the n + 1 buttons of the three-interval layout.
    bool PackIntervalButtonsOnPictures(int left, int top, int right, int bottom);
    int FitButtonToOwnPicture(int i);
    void ShowFusionStage(int stage);
    static int PictureTypeOf(const std::string& path);
    QImage LoadBitmapFile(const std::string& path) const;
    QImage LoadScaledBitmap(const std::string& path, int width, int height, int mode) const;
    QImage LoadErodedScaledBitmap(const std::string& path, int width, int height, int mode) const;
    QImage LoadOverlaidBitmap(const std::string& basePath, const std::string& overlayPath, int width, int height,
                              int mode) const;
    void FitButtonLabelFont();
    std::string FormatIntervalCaption(int k) const;
    void DrawFeedbackBitmap(int id);
    void FlashMarkOnButton(int left, int top, int right, int bottom);
    // Shows bitmap `id` over the rectangle while the current stimulus (or
    // the stimulus of `token`) plays.
    void MarkWhilePlaying(int id, int left, int top, int right, int bottom, int token = -1);
    void ClearFeedbackPictures();
    // The font the buttons use: the fitted label font while one is in use,
    // else the configured one. Fitting never changes the configured font.
    pv::LogFont ButtonLabelLogFont() const;
    void ResetFittedFonts();
    // The other fitters (ResponsePanelFonts.cpp). Each measures from the
    // configured font and keeps its result in a fitted copy below; the
    // document's fonts, which the status file saves, are never changed.
    void FitIntervalLabelFont();
    void FitCategoryFont();
    void FitFeedbackTitleFonts(const std::string& correctText, const std::string& wrongText);
    // The fonts to draw with: the fitted copy while one is in use (the title
    // fonts only while the fonts are adjusted to the buttons), else the
    // configured font.
    pv::LogFont CategoryLogFont() const;
    pv::LogFont CorrectTitleLogFont() const;
    pv::LogFont WrongTitleLogFont() const;

    // Response commands arrive here (a click, a key, the video player).
    virtual void OnCommand(int id);
    int LastCommand = 0;

    CSkinButton* ResponseButton(int i) const;
    CSkinButton* CueButton() const { return cueButton_.data(); }

    std::array<pv::LayoutRect, 100> ButtonRects{};
    pv::LayoutRect CueRect;
    pv::LayoutRect ResponseArea;
    std::vector<pv::LayoutRect> BackgroundRegion;  // client area less the buttons
    // Panel state kept here until the document holds it.
    std::array<int, 100> ChoiceToken{};
    int AnyChoicePicture = 0;
    std::array<QImage, 100> ButtonHotBitmaps;
    std::array<QImage, 100> ButtonNormalBitmaps;
    std::array<QImage, 100> ChoicePictureHandles;
    pv::LogFont FittedLabelFont;
    bool HasFittedLabelFont = false;
    pv::LogFont FittedIntervalFont;  // the label font fitted to the three interval captions
    bool HasFittedIntervalFont = false;
    // The view's font of the category captions, and its fitted copy.
    pv::LogFont CategoryFont = pv::makeFont("Times New Roman", -28, 700);
    pv::LogFont FittedCategoryFont;
    bool HasFittedCategoryFont = false;
    pv::LogFont FittedCorrectTitleFont;
    pv::LogFont FittedWrongTitleFont;
    bool HasFittedTitleFonts = false;
    // The rectangles of the feedback buttons 8888 ("Correct Answer") and
    // 8889 ("Your Choice"), laid out by CreateFeedbackButtons.
    pv::LayoutRect CorrectAnswerRect;
    pv::LayoutRect YourChoiceRect;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyButtonLook(CSkinButton* b, bool hoverCursor, bool styleAndColours, bool flat);
    CSkinButton* makeResponseButton(int i, const std::string& caption, bool enabled);
    pv::LayoutSettings layoutSettings() const;
    pv::LayoutRect clientLayoutRect() const;
    std::string currentTokenText(int k) const;
    int currentToken() const;
    void rebuildBackgroundRegion(const std::vector<int>& counted);
    bool buttonPictureSize(int& bw, int& bh) const;
    bool packOnPictures(int left, int top, int right, int bottom, int n);
    std::array<QPointer<CSkinButton>, 100> responseButtons_;
    QPointer<CSkinButton> cueButton_;
    QPointer<QWidget> feedbackOverlay_;

public:
    // --- end response panel ---

    // --- run ---
    // Starting, pausing, resuming and stopping a run, presenting its trials,
    // taking and scoring the answers. Every wait pumps events and then asks
    // whether the same run is still alive (Life: a run counter, so a wait of
    // a stopped or paused run never continues in a later one).
    static constexpr int BeginTestId = 32771;
    static constexpr int StopTestId = 32772;
    static constexpr int PauseTestId = 32773;
    static constexpr int ConfusionMatrixId = 32775;
    static constexpr int RepeatSoundId = 32797;    // "&Repeat Last Sound"
    static constexpr int PreviewTokensId = 32817;  // "Pre&view Speech Tokens"
    static constexpr int IntervalButtonId = 8802;  // third button of the three-interval layout
    // Message-window pictures.
    static constexpr int ListenPictureId = 137;
    static constexpr int ReadyPictureId = 138;
    static constexpr int ChoosePictureId = 139;
    static constexpr int WrongPictureId = 140;
    static constexpr int RightPictureId = 141;

    // Command handlers and the frame's entries to them.
    void OnBeginTest();
    void OnPauseTest();
    void OnStopTest();
    void OnConfusionMatrix();
    void ShowCueRunResults();
    void BeginTest() { OnBeginTest(); }
    void PauseTest() { OnPauseTest(); }
    void StopTest() { OnStopTest(); }
    void ShowConfusionMatrix() { OnConfusionMatrix(); }
    // The end of a run is under way (from its Stop until its files are
    // written, its level set and the next project read): Begin Test, Log In,
    // Log Out and task changes wait for it.
    bool EndingRun() const { return endingRun_; }
    // Binds Select Block, Repeat Last Sound and the task-list commands. The
    // toolbar's commands (Begin, Stop, Pause, Confusion Matrix, Preview,
    // Print Results) are bound by the frame, which calls the public
    // operations with the rules below.
    void RegisterRunCommands(pv::CommandTable& table);
    pv::CommandState BeginTestState() const;
    pv::CommandState StopTestState() const;
    pv::CommandState PauseTestState();
    pv::CommandState ConfusionMatrixState() const;
    pv::CommandState RepeatSoundState() const;
    pv::CommandState PreviewTokensState() const;

    // Hearing sounds again (ReplayAndPreview.cpp). Repeat Last Sound replays
    // the trial's token up to MaxRepeats times; ReplayChoice plays one
    // choice's sound in practice (1 also when the choice is not offered, 0
    // when refused); the preview plays every token of the sequence in order.
    void OnRepeatSound();
    int ReplayCurrentToken();
    int ReplayChoice(int i);
    void OnPreviewTokens();
    // The paged layout (PagedLayout.cpp): every command of a paged run
    // comes here (always 1); a response button plays its page's token, the
    // page buttons 11900 and 11901 turn the pages.
    static constexpr int PreviousPageId = 11900;
    static constexpr int NextPageId = 11901;
    int OnPreviewModeCommand(int id, int control);
    int PlayPageToken(int i, int position);
    void ShowPage();
    void CreatePageButtons();
    // The category captions beside the rows of a paged training by category.
    void DrawCategoryCaptions(QPainter& p);
    CSkinButton* PreviousPageButton() const { return previousPageButton_.data(); }
    CSkinButton* NextPageButton() const { return nextPageButton_.data(); }
    // Where the last painting put each caption's text, and its cell.
    std::vector<pv::LayoutRect> CategoryCaptionRects;
    std::vector<pv::LayoutRect> CategoryCaptionCells;
    // Select Block (Ctrl+F9): the Testing Block dialog with the category
    // rows of the Select Sounds settings.
    static constexpr int SelectBlockId = 32915;
    void OnSelectBlock();
    // The rest between blocks while it is open (nullptr otherwise).
    QDialog* BlockBreak() const { return breakDialog_.data(); }
    void PreviewTokens() { OnPreviewTokens(); }

    // Dispatches the events waiting now; never waits.
    void PumpMessages();
    // The run's part of OnCommand: the dispatch of response, task and page
    // ids, the fusion test's two-part answers and the answer path.
    void RunCommand(int id);

    // The trial at CurrentTrial: 1 when presented, 0 when the run was
    // stopped or paused during it.
    int PresentTrial();
    int PresentOddOneOut();
    void BuildIntervalPanel();
    int PlayAlternatives();
    // The answer to the last trial ends the run.
    void EndOfRun();
    // The framed strip near the bottom of the view: question, score, time.
    void DrawRunStatus();
    std::array<std::string, 3> RunStatusTexts;
    // The trial position the strip counts: the trial presented last, so the
    // strip goes on naming the question being answered through its feedback
    // until the next one is presented.
    int StripQuestion = 0;

    // The feedback replay (FeedbackReplay.cpp). The two feedback buttons
    // 8888 ("Correct Answer") and 8889 ("Your Choice") are made for a run
    // and hidden outside the replay. The answer at trial `position`
    // (CurrentTrial has already moved on) was `response`, its correct
    // choice `correctChoice`: 1 when the replay is done, 0 when the run was
    // stopped or paused during it.
    static constexpr int CorrectAnswerButtonId = 8888;
    static constexpr int YourChoiceButtonId = 8889;
    void CreateFeedbackButtons();
    void ShowConfusedPairButtons(int correctChoice, int response);
    int ReplayConfusedPair(int position, int correctChoice, int response);
    int ReplayOddOneOut(int position, int response);
    CSkinButton* FeedbackButton(int id) const;
    // The choices of the current trial (ChoiceSetView.cpp): the
    // word-training set or the psychophysics pair, and the subset offered in
    // an adaptive-subset test.
    void BuildChoiceSet();
    void BuildPsychophysicsChoiceSet();
    // The two tokens of a test's three intervals: the trial's and one of
    // the other choice.
    void BuildIntervalChoiceSet();
    void PickFoils();
    // The first token of the trial order that is the same word as `t` said
    // by the talker the presentation wants (-1 when none).
    int FindTalkerForPreview(int t) const;
    int FindTalkerForPresentation(int t) const;
    int FindSameTalker(int t, int w) const;
    static int IsMediaClip(const std::string& path);

    // --- media clips ---
    // Clips play in the view's clip window (a CVideoClipDlg, made when
    // first needed); the trials of a run are offered to the external video
    // player first, whose answers timer 999 collects (run/ui/MediaClips.cpp).
    // Offers the current trial to the external player: 1 when the player
    // took it (or the run ended while waiting), 0 when the trial is no
    // existing media clip or the player cannot be started.
    int SendTrialToVideoPlayer();
    // Takes a whole answer of the player as a click; 1 when one was taken.
    int ReadVideoPlayerAnswer();
    // Plays a trial, cue or replay clip in the clip window and waits for
    // its end; 0 only when the window cannot be made.
    int PlayMediaClip(const std::string& path);
    // The same for a task page: centred, and hidden afterwards.
    int PlayTaskClip(const std::string& path);
    // The listener closed the clip window.
    void OnClipDialogClosed();
    // Ctrl+T: plays the test clip in the clip window.
    void OnClipTest();
    CVideoClipDlg* ClipDialog() const { return clipDlg_.data(); }
    // Makes the clip window when it has none; false after the message.
    bool EnsureClipDialog();
    // (0, 0, screen width, screen height), measured at start-up: where clips
    // are placed.
    pv::LayoutRect ScreenRect;
    // The clip Ctrl+T plays (an installation setting; the demo clip).
    std::string TestClipPath;
    // The timer that collects the external player's answers (timer 999).
    QTimer* VideoPlayerTimer() const { return videoPlayerTimer_; }
    void StartVideoPlayerTimer();
    void StopVideoPlayerTimer();
    // Deletes the three exchange files of the external player.
    void DeleteVideoPlayerFiles();

private:
    QPointer<CVideoClipDlg> clipWindowFor(const std::string& path, int& result);
    QPointer<CVideoClipDlg> clipDlg_;
    QTimer* videoPlayerTimer_ = nullptr;
    std::string previousAnswer_;   // the answer file as the last tick read it
    bool videoPlayerFailed_ = false;  // the player could not be started in this run
    bool readingAnswer_ = false;
    bool endingRun_ = false;  // the run's end is under way: its Stop is the plain one

public:
    // --- end media clips ---

    int InputLocked = 0;  // a trial is being presented or an answer processed
    int MatchedToken = -1;  // the fixed talker's token the trial was played with (-1 none)
    int PreviewFlag = 0;  // a preview of the tokens is running
    pv::RunLife Life;
    // Monotonic milliseconds (pv::monotonicMs) of the run's start and end.
    std::int64_t RunStartMs = 0;
    std::int64_t RunStartCopyMs = 0;
    std::int64_t RunEndMs = 0;
    // The frame's status-bar panes 0..3, the dialog bar's progress bar and
    // project selector and its text 1199, as the run last set them.
    std::array<std::string, 4> StatusPanes;
    int ProgressMaximum = 0;
    int ProgressPosition = 0;
    bool ProjectSelectorEnabled = true;
    std::string DialogBarText;
    int LastMessagePicture = 0;  // the message-window picture drawn last (0 none)
    // Called with the name of each wait of a run just before it begins
    // ("cue", "pre-delay", "repeat-gap", "feedback", "start"); tests use it
    // to act inside a particular wait.
    std::function<void(const char* wait)> WaitHook;

signals:
    void statusPaneChanged(int pane, const QString& text);
    void runBarChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setStatusPane(int pane, const std::string& text);
    void setProgress(int maximum, int position);
    bool runAlive(pv::RunLife::Token token) const;
    bool waitRun(int ms, pv::RunLife::Token token, const char* name);
    void roveLevel();
    void setAllResponseButtonsEnabled(bool enabled);
    void setButtonDown(int i, bool down);
    void refreshTokenCaptions();
    void loadChoicePictures();
    // Plays token t from its file, or speaks its first text where the
    // tokens are spoken.
    int playTokenSound(int t);
    // The fixed talker's token that stands in for trial token t (-1: t itself).
    int presentationToken(int t) const;
    // Plays trial token t at `pos` when it is a media clip (true); else
    // counts the presentation, finds the fixed talker's token and gives false.
    bool playIfMediaClip(int pos, int t);
    // The current trial's sound, or the fixed talker's token standing in for it.
    int playTrialSound();
    // A media-clip token's full path.
    std::string tokenMediaPath(const std::string& file) const;
    // The accumulated confusions the foils may be chosen by (word training).
    void loadConfusionsForFoils();
    // A test's response buttons for a run: made when there are none, else
    // laid out again, with the token texts on them where the list gives them.
    void layoutTestButtons();
    // The token whose sound choice i plays (its talker's where one is wanted).
    int choiceSoundToken(int i) const;
    void answerPath(int id);
    void finishAnswer(pv::RunLife::Token token, int response, const CPravolinDoc::AnswerOutcome& outcome);
    // Collapses the panes for a run; the main view's former share of the
    // right column in percent (-1 without splitters).
    int collapsePanes();
    bool repeatAllowed() const;
    void restorePanes();
    int mappedButtonCount() const;
    bool answerKeysLive() const;
    // The choice a number-pad key 1..9 plays in practice, or -1.
    int keypadChoice(const QKeyEvent* event) const;
    bool threeIntervalLayout() const;
    QTimer* runTimer_ = nullptr;
    QPointer<CSkinButton>& feedbackSlot(int id);
    CSkinButton* makeFeedbackButton(int id, const pv::LayoutRect& rect);
    void setFeedbackColours(CSkinButton* b);
    std::uint32_t feedbackMask() const;
    void showSpeakerCaption();
    void hideFeedbackButtons();
    void playCorrectOfPair(int u);
    void playResponseOfPair(int u, int e, int r);
    QPointer<QDialog> breakDialog_;  // the rest between blocks while it is open
    void endBreak();
    std::string pageCategoryName() const;
    void showPagePanes();
    void updatePageButtons();
    void hidePageButtons();
    QPointer<CShadedButton> previousPageButton_;
    QPointer<CShadedButton> nextPageButton_;
    QPointer<CSkinButton> correctAnswerButton_;
    QPointer<CSkinButton> yourChoiceButton_;

public:
    // --- end run ---

    // --- end of run ---
    // EndOfRun (above) runs the sequence of run/EndOfRun.h with the view as
    // its host (run/ui/EndOfRunView.cpp).
    // Stores the finished run in the results database; reports failures itself.
    void SaveRunToDatabase();
    // Automatic printing of the test results page: handed to the printer
    // that is the default now; when it cannot be printed (no printer, a print
    // service that does not answer, a printer that refuses it) it is written
    // as a PDF file in the "result" folder and the message says why.
    void PrintResultsAutomatically();
    // The same for the page of `report` (the toolbar's Print Results). The
    // automatic page holds the user's input while it is handed over; with
    // `manual` a modal window says so meanwhile, and its Cancel gives up.
    void PrintOnDefaultPrinter(pv::PrintReport report, bool manual = false);
    // The comment page for the score, in the HTML pane.
    void ShowScoreComment(double score);
    // The task-list screen of task group `group` (command 9901 + group).
    void OpenTaskGroup(int group);
    // The level dialogs of the end of a run; nullptr shows the modal windows.
    pv::LevelDialogs* LevelDialogsOverride = nullptr;
    // Stands in for the modal test notes dialog when set (tests); returns
    // false for Cancel.
    std::function<bool(CTestNotesDlg& notes)> TestNotesOverride;
    // Called at each named point of the end of a run (run/EndOfRun.h).
    std::function<void(const char* point)> EndOfRunHook;
    // --- end end of run ---

    // --- printing ---
    // One page: the header and footer pictures, then the report of the
    // display mode (PrintPages.cpp). `painter` draws in device pixels from
    // the top-left corner of the printable area of `dpiX` x `dpiY`.
    void PrintPageFrame(QPainter& painter, const QRect& printRect, int dpiX, int dpiY);
    std::vector<pv::PrintItem> PrintTestResults(const pv::PrintMeasure& m);
    std::vector<pv::PrintItem> PrintProgressReport(const pv::PrintMeasure& m);
    // The user's progress data as the progress page prints it.
    pv::ProgressPrintInput ProgressPrintData() const;
    // Draws the whole page on `page` (a started painter): the report of the
    // display mode, or `report` when given. Returns the texts drawn.
    std::vector<pv::DrawnText> PrintPage(QPainter& painter, QPagedPaintDevice& page);
    std::vector<pv::DrawnText> PrintPage(QPainter& painter, QPagedPaintDevice& page, pv::PrintReport report);
    // The page as a whole PDF document (empty when it could not be made), on
    // the program's page layout or on `layout`.
    std::string PrintPageAsPdf(pv::PrintReport report);
    std::string PrintPageAsPdf(pv::PrintReport report, const QPageLayout& layout);
    // Print (Ctrl+P): the print dialog picks the printer and its options, and
    // the page is handed over as the automatic page is. Print Preview. Both
    // first ask the print service, bounded, whether it answers, and offer the
    // page as a PDF file when it does not.
    void OnPrint();
    void OnPrintPreview();
    // Print Setup: the printer Print's dialog picks first.
    void OnPrintSetup();
    // Follows a page handed to the print service (results/PrintJobWatcher.h);
    // a page the printer then fails is said and written to `path`.
    void WatchPrintJob(const pv::PrintOutcome& sent, const std::string& pdf, const std::string& path,
                       const std::string& what);
    // Says, on the window's thread and between runs, which followed pages failed.
    void OnPrintJobTimer();
    // Says each followed page whose failure has come in (or that is not
    // known to be printed), and writes it as its PDF file: the timer's work.
    void TellFailedPrintJobs();
    // Whether pages handed over are still followed.
    bool FollowsPrintJobs();
    // The program's end (after the close prompt, over which the timer says
    // nothing): waits a moment (PrintJobWatcher::ExitWait) for the pages
    // still followed, then says and writes each page not known to be
    // printed, those still open with how far the print service got.
    void EndPrintJobs();
    // Prints the page into a PDF file; false after a message when it cannot be written.
    bool PrintToPdf(const std::string& path);
    void RegisterPrintCommands(pv::CommandTable& table);
    static constexpr int PrintId = 57607, PrintDirectId = 57608, PrintPreviewId = 57609;
    // Stands in for the modal preview window in tests: gets the dialog before it is shown.
    std::function<void(pv::ProgramPreviewDialog&)> PrintPreviewOverride;
    // The place of each frame picture and the texts of the page printed last.
    std::vector<QRect> LastPrintedPictures;
    std::vector<pv::DrawnText> LastPrintedTexts;

    // --- update check ---
    // Starts the check of the newest version (once) and the once-a-second look
    // at its result (UpdateCheckView.cpp). An empty address checks nothing.
    void StartUpdateCheck(const std::string& address);
    // One look: once the check is done the timer stops, and a newer version
    // is announced by the notifier.
    void OnUpdateCheckTimer();
    static constexpr int UpdateCheckTimerId = 66;
    CTaskbarNotifier* Notifier() const { return notifier_; }
    pv::UpdateChecker* UpdateCheck() const { return updateCheck_.get(); }
    bool UpdateCheckTimerActive() const;

private:
    CTaskbarNotifier* notifier_ = nullptr;
    std::unique_ptr<pv::UpdateChecker> updateCheck_;
    QTimer* updateTimer_ = nullptr;
    QTimer* printJobTimer_ = nullptr;

public:
    // --- end update check ---

    // --- result screens ---
    // The painters of the result screens (display modes 1, 5 and 3); each
    // paints the whole client area and records the size of its drawing.
    void DrawTestResults(QPainter& dc);
    void DrawTrialListResults(QPainter& dc);
    void DrawProjectInfo(QPainter& dc);
    // Display modes 10, 2 and 9: the accumulated matrix, the scores over the
    // trials of the run and the stored runs' scores over time.
    void DrawAccumulatedMatrix(QPainter& dc);
    void DrawScoresOverTrials(QPainter& dc);
    void DrawScoresOverTime(QPainter& dc);
    // Performance over Trials (F5), Accumulated Confusion Matrix (Ctrl+F4)
    // and Accumulated Performance over Time (Ctrl+F5), with their rules.
    static constexpr int PerformanceOverTrialsId = 32776;
    static constexpr int AccumulatedMatrixId = 32873;
    static constexpr int PerformanceOverTimeId = 32902;
    void RegisterResultScreenCommands(pv::CommandTable& table);
    void OnPerformanceOverTrials();
    void OnAccumulatedMatrix();
    void OnPerformanceOverTime();
    // Paints the result screen of the display mode; false when the mode has
    // none here (the response screen is painted instead).
    bool PaintResultScreen(QPainter& dc);
    // Arrow keys, Page Up/Down and Home scroll a result screen; true when
    // the key was one of them and a result screen is shown.
    bool ScrollResultScreen(int key);
    int ContentWidth = 0;   // size of the current result screen's drawing
    int ContentHeight = 0;

protected:
    void wheelEvent(QWheelEvent* event) override;

public:
    // --- end result screens ---

    // --- view commands ---
    // Information for Project (F3), Save Experimental Results As and
    // Refresh the Screen (Ctrl+F), with their rules (ViewCommands.cpp).
    static constexpr int ProjectInformationId = 32803;
    static constexpr int SaveResultsAsId = 32785;
    static constexpr int RefreshScreenId = 32900;
    void RegisterViewCommands(pv::CommandTable& table);
    void OnProjectInformation();
    // A save dialog; the current run's report is appended to the chosen file.
    void OnSaveResultsAs();
    // Lays everything on the screen out again for the present size.
    void OnRefreshScreen();
    // The toolbar's Print Results: the page printed without the print dialog,
    // on the default printer of the moment, as the automatic page is.
    void PrintResults();
    // The response buttons exist from the first run of the program on: a
    // run makes their windows and Stop Test takes them down again, but the
    // button set stays for the next run.
    bool ResponseButtonsExist() const;
    bool ResponseButtonsMade = false;
    // --- end view commands ---

    // --- task-list screen ---
    static constexpr int TaskListDisplayMode = 123;
    static constexpr int TaskButtonBaseId = 9800;   // task k: 9800 + k
    static constexpr int TaskListRegularId = 9900;  // 9901 + g: the list of group g
    // Lays the task buttons of the current group out for the view's size.
    void LayoutTaskScreen();
    // 9900 leaves the task-list screen, 9901 + g shows group g's tasks.
    void OnTaskListCommand(int id);
    // Task k of the current group: its status file, help page or clip and
    // saved training state.
    void OpenTask(int k);
    // After a log-in: the listener's saved training state of the task that
    // is open, or that a loaded status file named, offered as opening the
    // task offers it: wherever a run's level step would be kept.
    void OnListenerLoggedIn();
    // After the status file `loaded` (resolved) was loaded from the File
    // menu, with a listener logged in: the same offer, unless that file is
    // the listener's saved state itself.
    void OnStatusFileLoaded(const std::string& loaded);
    // The Task Lists and Status context menus at a screen point; neither
    // opens during a run. OnContextMenu is the keyboard's menu key.
    void ShowTaskListMenu(QPoint global);
    void ShowStatusMenu(QPoint global);
    void OnContextMenu(QPoint global);
    CSkinButton* TaskButton(int i) const;
    std::string TaskScreenTitle() const;
    pv::TaskScreenGeometry TaskGeometry;
    std::array<int, pv::MaxTasksPerGroup> TaskHasPicture{};
    // The fonts of the task buttons (3), the title (1) and the captions (2)
    // fitted to their space; each fitter measures with the configured font
    // and keeps its result here, so the settings keep the user's fonts.
    void FitTaskFont();
    void FitTaskTitleFont();
    void FitTaskCaptionFont();
    // The boxes of the title and caption texts inside their bands.
    void LayoutTaskCaptions();
    // TaskScreenFont1, 2 or 3 as drawn: the fitted copy while there is one.
    pv::LogFont TaskScreenLogFont(int k) const;
    std::array<pv::LogFont, 3> FittedTaskFonts{};
    std::array<bool, 3> HasFittedTaskFont{};
    // The part of the client area the task screen's background fills when
    // the task buttons are not transparent.
    std::vector<pv::LayoutRect> TaskBackgroundRegion;
    // Stand-ins for the modal windows (tests): the continue-training
    // question (true for "Previous Training") and a context menu's choice.
    std::function<bool()> ContinueTrainingHook;
    std::function<QAction*(QMenu&, QPoint)> MenuRunner;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const CTaskGroup* currentGroup() const;
    void ShowTaskButtons(bool shown);
    void paintTaskScreen(QPainter& p);
    pv::TrainingChoice ContinueTrainingChooser();
    // The saved training state of the open task and the listener signed in,
    // when there is one: "Previous Training" loads it over the settings in
    // force (their changes asked about first, for the default status file
    // of task `previousTask` of group `previousGroup`). True when loaded.
    // Cancel to that question, or the offer's window closed without an
    // answer, leaves the offer undecided for the state.
    bool OfferSavedTraining(int previousGroup, int previousTask);
    // Before a run: a state whose offer was left undecided, and which the
    // run's level step would write, is offered again. False when it is
    // still undecided: the run does not begin.
    bool DecideUndecidedTraining();
    // The offer for the task the settings in force belong to (the one open,
    // or named by its status file, or none), with its test code after
    // "Previous Training".
    void OfferListenersOwnState();
    int PreviousTestLevel();
    std::array<QPointer<CSkinButton>, pv::MaxTasksPerGroup> taskButtons_;
    // The state file (resolved) whose offer was left undecided, or empty.
    std::string undecidedTraining_;

public:
    // --- end task-list screen ---

    // --- main screen ---
    // The view's backdrop whenever no result screen is up (MainScreen.cpp):
    // the background picture or the level picture of adaptive training, the
    // logo while no run is in progress, and during a paged run its title
    // band, category captions and page buttons. With DisplayMode 123 it
    // paints the task-list screen instead.
    void PaintMainScreen(QPainter& p);
    // What the painter does for the present settings and run state.
    pv::MainScreenPlan PlanMainScreen() const;
    // The base level picture with the level's number drawn on it.
    QImage MakeLevelBitmap(int level) const;
    // The picture a plan's bitmap names (a made level picture when it asks for one).
    QImage PlannedBitmap(const pv::LevelPicture& picture) const;
    // Fits MainTitleFont to the paged layout's title in the band.
    void FitPreviewTitleFont(int left, int top, int right, int bottom);
    std::string PreviewTitleText() const;
    pv::LogFont MainSmallFont = pv::makeFont("Georgia", -16, 700);
    pv::LogFont MainTitleFont = pv::makeFont("Georgia", -32, 700);
    // Where the last paint put the paged layout's title band.
    pv::LayoutRect PreviewTitleBand;

private:
    void paintBackgroundPicture(QPainter& p, const QImage& img, pv::BackgroundDraw draw,
                                const std::vector<pv::LayoutRect>* region);
    void drawLogo(QPainter& p);
    void paintPagedTitle(QPainter& p);

public:
    // --- end main screen ---

private:
    CPravolinDoc& doc_;
    bool initialUpdateDone_ = false;
};
