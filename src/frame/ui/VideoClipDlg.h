#pragma once
// The clip window: plays a media file (a video or sound clip standing for a
// token, a cue or a task page) in its own borderless window, a set number of
// times in a row at a chosen rate, through Qt Multimedia. The main view owns
// one, sizes and shows it and starts each clip; when the listener closes the
// window the view is told (CPravolinView::OnClipDialogClosed).
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <string>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class CPravolinView;

class CVideoClipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVideoClipDlg(CPravolinView* owner);
    ~CVideoClipDlg() override;

    CPravolinView* OwnerView = nullptr;
    int RepeatCount = 1;  // plays of a clip in a row
    int NoVideo = 0;      // the clip has no usable video
    int GraphState = 0;   // 0 stopped, 1 paused, 2 running, 3 closed
    double PlayRate = 1.0;
    int RateMode = 0;  // 0 normal, 1 half, 2 double rate; any other value normal
    int PlayCount = 0;  // plays completed of the current clip
    int ClipIdle = 1;   // no clip is playing

    // Makes the window (once); true when it exists.
    bool CreateModeless();
    bool created() const { return created_; }
    // The clip's natural video size: 1 with the size, 0 when the clip has no
    // video, negative after a message when it cannot be opened or decoded.
    int GetVideoSize(const std::string& path, int& width, int& height);
    // Opens the clip and starts it; 1 when it runs, negative after a message
    // when it cannot be opened or decoded (ClipIdle is 1 again then), 0 when
    // the listener closed the window while it opened (the clip is over).
    int PlayClip(const std::string& path);
    // When a clip plays: stop, close, idle.
    void StopIfPlaying();
    // Gives the rate to the player; 0 when there is no clip.
    int SetRate(double rate);
    // Stops a running or paused clip and shows its first frame.
    void StopClip();
    // Stops and releases the clip; the window's area is blank.
    void CloseClip();

    // The player of the clip being played (tests read its state and
    // position); null while no clip is open.
    QMediaPlayer* player() const { return player_; }
    QVideoWidget* videoWidget() const { return video_; }
    // How long a clip may take to open before it counts as undecodable (ms).
    static constexpr int OpenTimeoutMs = 10000;
    // The message for a clip that cannot be opened or decoded ("%s": the
    // path, then the player's reason on a line of its own).
    static constexpr const char* MsgCannotPlay = "The following media clip can not be played: %s";

signals:
    // Emitted each time a play of the clip has ended.
    void playEnded(int playCount);

protected:
    void reject() override;  // Esc and the window's close: OnCancel
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();
    void OnGraphNotify();
    void ReleaseGraph();
    // A new player for the next clip.
    void buildGraph();
    // Opens the clip in the player and waits until it is loaded. Failed after
    // the message when it cannot be; Closed, without a message, when the
    // window was closed meanwhile and its player released.
    enum class Opening { Opened, Failed, Closed };
    Opening openClip(QMediaPlayer* player, const std::string& path);
    void fitVideo();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoWidget* video_ = nullptr;
    bool created_ = false;
    bool handlingEnd_ = false;
};
