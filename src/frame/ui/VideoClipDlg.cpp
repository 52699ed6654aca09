#include "frame/ui/VideoClipDlg.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "run/ui/PravolinView.h"

namespace {

bool settled(const QMediaPlayer& p) {
    const QMediaPlayer::MediaStatus s = p.mediaStatus();
    return p.error() != QMediaPlayer::NoError || s == QMediaPlayer::InvalidMedia ||
           s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::EndOfMedia;
}

// The clip file a player reads, closed with the player.
class ClipFile : public QObject {
public:
    ClipFile(pv::path::OpenedFile opened, QObject* player) : QObject(player), file(std::move(opened)) {
        setObjectName(Name);
    }
    static constexpr const char* Name = "ClipFile";
    pv::path::OpenedFile file;
};

QObject* clipFileOf(QMediaPlayer* player) {
    return player->findChild<QObject*>(ClipFile::Name, Qt::FindDirectChildrenOnly);
}

}  // namespace

CVideoClipDlg::CVideoClipDlg(CPravolinView* owner)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint), OwnerView(owner) {
    setObjectName("VideoClipDlg");
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CVideoClipDlg::~CVideoClipDlg() {
    if (player_) player_->stop();
}


bool CVideoClipDlg::CreateModeless() {
    if (created_) return true;
    video_ = new QVideoWidget(this);
    video_->setObjectName("ClipVideo");
    video_->hide();
    created_ = true;
    return true;
}

void CVideoClipDlg::buildGraph() {
    ReleaseGraph();
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(player_);
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) OnGraphNotify();
    });
}

CVideoClipDlg::Opening CVideoClipDlg::openClip(QMediaPlayer* player, const std::string& path) {
    // The clip is opened here by its path's bytes; the player reads that
    // opened file, which stays open as long as the player lives.
    pv::path::OpenedFile file = pv::path::OpenedFile::forReading(pv::path::resolve(path));
    if (!file.isOpen()) {
        std::string text = MsgCannotPlay;
        text.replace(text.find("%s"), 2, path);
        pv::messageBox(text + "\nThe file does not exist.");
        return Opening::Failed;
    }
    // The file of the clip before is closed only once the player has left it,
    // so its name never stands for another file while the player may use it.
    QObject* before = clipFileOf(player);
    auto* clip = new ClipFile(std::move(file), player);
    player->setSource(clip->file.qtUrl());
    delete before;
    // The window's own player is released when the listener closes the
    // window meanwhile (Escape, the window's close): the wait then ends and
    // the player is not touched again.
    const bool own = player == player_;
    QPointer<QMediaPlayer> p = player;
    auto released = [this, own, &p] { return !p || (own && player_ != p); };
    const bool done = pv::waitUntil([&p, &released] { return released() || settled(*p); }, nullptr, OpenTimeoutMs);
    if (released()) return Opening::Closed;
    if (done && p->error() == QMediaPlayer::NoError && p->mediaStatus() != QMediaPlayer::InvalidMedia)
        return Opening::Opened;
    std::string reason = done ? p->errorString().toStdString() : std::string("The clip did not open in time.");
    if (reason.empty()) reason = "The clip's format is not supported.";
    p->setSource(QUrl());
    delete clipFileOf(p);
    std::string text = MsgCannotPlay;
    text.replace(text.find("%s"), 2, path);
    pv::messageBox(text + "\n" + reason);
    return Opening::Failed;
}

int CVideoClipDlg::GetVideoSize(const std::string& path, int& width, int& height) {
    QMediaPlayer probe;
    QVideoSink sink;
    probe.setVideoSink(&sink);
    if (openClip(&probe, path) != Opening::Opened) return -1;
    if (!probe.hasVideo()) return 0;
    QSize size = probe.metaData().value(QMediaMetaData::Resolution).toSize();
    if (!size.isValid() || size.isEmpty()) {
        // The size of the first frame, the clip played without sound.
        QSize frameSize;
        connect(&sink, &QVideoSink::videoFrameChanged, &probe,
                [&frameSize](const QVideoFrame& f) { if (f.isValid()) frameSize = f.size(); });
        probe.play();
        pv::waitUntil([&frameSize, &probe] {
            return frameSize.isValid() || probe.mediaStatus() == QMediaPlayer::EndOfMedia ||
                   probe.error() != QMediaPlayer::NoError;
        }, nullptr, OpenTimeoutMs);
        probe.stop();
        size = frameSize;
    }
    if (!size.isValid() || size.isEmpty()) return 0;
    width = size.width();
    height = size.height();
    return 1;
}

int CVideoClipDlg::PlayClip(const std::string& path) {
    CreateModeless();
    ClipIdle = 0;
    PlayCount = 0;
    buildGraph();
    const Opening opened = openClip(player_, path);
    if (opened == Opening::Closed) return 0;  // the window was closed meanwhile: the clip is over
    if (opened == Opening::Failed) {
        ReleaseGraph();
        ClipIdle = 1;
        GraphState = 0;
        NoVideo = 1;
        return -1;
    }
    NoVideo = player_->hasVideo() ? 0 : 1;
    if (NoVideo) {
        video_->hide();
        video_->setGeometry(0, 0, 0, 0);
    } else {
        fitVideo();
        video_->show();
    }
    SetRate(RateMode == 1 ? 0.5 : RateMode == 2 ? 2.0 : 1.0);
    player_->play();
    GraphState = 2;
    return 1;
}

int CVideoClipDlg::SetRate(double rate) {
    if (!player_ || player_->source().isEmpty()) return 0;
    player_->setPlaybackRate(rate);
    PlayRate = rate;
    return 1;
}

void CVideoClipDlg::OnGraphNotify() {
    if (!player_ || ClipIdle || handlingEnd_) return;
    handlingEnd_ = true;
    PlayCount += 1;
    emit playEnded(PlayCount);
    if (PlayCount >= RepeatCount) {
        StopClip();
        CloseClip();
        ClipIdle = 1;
        PlayCount = 0;
    } else {
        // From the start once more, at the same rate.
        player_->setPosition(0);
        player_->play();
        GraphState = 2;
    }
    handlingEnd_ = false;
}

void CVideoClipDlg::StopClip() {
    if (!player_ || (GraphState != 1 && GraphState != 2)) return;
    player_->stop();
    GraphState = 0;
    player_->setPosition(0);
    player_->pause();
}

void CVideoClipDlg::CloseClip() {
    if (player_) player_->stop();
    GraphState = 0;
    NoVideo = 1;
    ReleaseGraph();
    GraphState = 3;
    update();
}

void CVideoClipDlg::ReleaseGraph() {
    if (video_) video_->hide();
    if (!player_) return;
    player_->disconnect(this);
    player_->stop();
    player_->setVideoOutput(nullptr);
    // Deleted later: the player may be reporting the end of the clip from
    // below on the stack, or be waited for there while it opens.
    player_->deleteLater();
    player_ = nullptr;
    audio_ = nullptr;
}

void CVideoClipDlg::StopIfPlaying() {
    if (ClipIdle) return;
    StopClip();
    CloseClip();
    ClipIdle = 1;
    PlayCount = 0;
}

void CVideoClipDlg::OnCancel() {
    if (OwnerView) {
        StopClip();
        CloseClip();
        ClipIdle = 1;
        PlayCount = 0;
        QPointer<CPravolinView> view = OwnerView;
        QMetaObject::invokeMethod(
            OwnerView, [view] { if (view) view->OnClipDialogClosed(); }, Qt::QueuedConnection);
    }
}

void CVideoClipDlg::reject() {
    OnCancel();
    QDialog::reject();
}

void CVideoClipDlg::closeEvent(QCloseEvent* event) {
    // The window's close is the dialog's Cancel.
    event->ignore();
    reject();
}

void CVideoClipDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitVideo();
}

void CVideoClipDlg::fitVideo() {
    if (video_ && !NoVideo) video_->setGeometry(rect());
}
