/*
 * Builds the calibration window and plays a wave through a stereo file made to suit the chosen
 * listening condition. The controls start from settings_, and take() copies them back before each
 * playback and on OK. Both play handlers go through makeStereo(), then lock the controls with
 * setPlaying(true), and onStop() brings the controls back. A single play waits inside its handler
 * while events are still pumped, whereas a loop returns at once and runs until it is stopped or
 * the window closes.
 */
#include "audio/ui/BinauralCalibrationDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "audio/AudioOutput.h"
#include "audio/BinauralCalibration.h"
#include "audio/WaveSound.h"
#include "platform/EventPump.h"
#include "platform/Path.h"

CBinauralCalibrationDialog::CBinauralCalibrationDialog(CBinauralCalibration& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), fields_(this), sound_(std::make_unique<CWaveSound>()) {
    setWindowTitle("Binaural Calibration");
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* lay = new QVBoxLayout(box);
    conditions_ = new QButtonGroup(this);
    const std::pair<int, const char*> radios[4] = {{1302, "Left only"},
                                                   {1084, "Right only"},
                                                   {1085, "Left and Right Simltaneousy"},
                                                   {1086, "Left and Right Seqentially "}};
    // The loop index, not the control number, is the button's id in the group, and it is the value
    // kept in ListeningCondition. Control 1085, for example, is button 2, so choosing it stores 2.
    // Reordering the array would change the meaning of stored settings.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(radios[i].second, box);
        r->setObjectName(QString("id%1").arg(radios[i].first));
        conditions_->addButton(r, i);
        lay->addWidget(r);
    }
    root->addWidget(box);
    auto* fileBox = new QGroupBox("Calibration File", this);
    auto* fileLay = new QHBoxLayout(fileBox);
    fileLay->addWidget(fields_.addEdit(1303));
    fileLay->addWidget(fields_.addButton(1298, "Browse"));
    root->addWidget(fileBox);
    auto* play = new QHBoxLayout;
    play->addWidget(fields_.addButton(1299, "Play Once"));
    play->addWidget(fields_.addButton(1300, "Play Continually"));
    play->addWidget(fields_.addButton(1301, "STOP!!!"));
    root->addLayout(play);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("id2");
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBinauralCalibrationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBinauralCalibrationDialog::reject);
    connect(fields_.button(1298), &QPushButton::clicked, this, &CBinauralCalibrationDialog::onBrowse);
    connect(fields_.button(1299), &QPushButton::clicked, this, &CBinauralCalibrationDialog::onPlayOnce);
    connect(fields_.button(1300), &QPushButton::clicked, this, &CBinauralCalibrationDialog::onPlayLoop);
    connect(fields_.button(1301), &QPushButton::clicked, this, &CBinauralCalibrationDialog::onStop);

    // QButtonGroup::button() gives null for an id it does not hold, so a stored condition outside
    // 0..3 leaves every radio button unchecked.
    if (QAbstractButton* b = conditions_->button(settings_.ListeningCondition)) b->setChecked(true);
    fields_.setText(1303, pv::path::shown(settings_.CalibrationWave));
    // Needs the OK/Cancel box and the buttons built above. enablePlay() has to follow, because
    // setPlaying(false) turns both play buttons on whether or not there is a wave.
    setPlaying(false);
    enablePlay();
}

CBinauralCalibrationDialog::~CBinauralCalibrationDialog() = default;

void CBinauralCalibrationDialog::take(CBinauralCalibration& into) const {
    // checkedId() is -1 when no radio button is checked, and then the condition already in the
    // target is kept.
    into.ListeningCondition = conditions_->checkedId() >= 0 ? conditions_->checkedId() : into.ListeningCondition;
    into.CalibrationWave = pv::path::toStored(fields_.text(1303), into.CalibrationWave);
}

void CBinauralCalibrationDialog::enablePlay() {
    // The fields are tried on a copy, so finding out whether the wave is there leaves settings_
    // unchanged.
    CBinauralCalibration probe = settings_;
    take(probe);
    const bool there = probe.HasWave();
    fields_.button(1299)->setEnabled(there);
    fields_.button(1300)->setEnabled(there);
}

// STOP is the opposite of the other controls: it is enabled during playback, while Browse, both
// play buttons, OK and Cancel are disabled.
void CBinauralCalibrationDialog::setPlaying(bool playing) {
    fields_.button(1301)->setEnabled(playing);
    for (int id : {1300, 1298, 1299}) fields_.button(id)->setEnabled(!playing);
    for (QAbstractButton* b : findChildren<QDialogButtonBox*>().front()->buttons()) b->setEnabled(!playing);
}

void CBinauralCalibrationDialog::onBrowse() {
    const QString path = chooser_(this, {"Choosing Speech Wave File", "*.wav", "Wave File (*.wav);;All Files (*.*)",
                                         pv::path::shown(settings_.BaseFolder), false});
    if (path.isEmpty()) return;
    fields_.setText(1303, path);
    settings_.CalibrationWave = pv::path::toStored(path);
    fields_.button(1299)->setEnabled(true);
    fields_.button(1300)->setEnabled(true);
    fields_.button(1299)->setFocus();
}

// The controls go into settings_ first, since the stereo file is made from that object. False
// means there is nothing loaded to play, and the play handlers then return before they lock any
// control.
bool CBinauralCalibrationDialog::makeStereo() {
    take(settings_);
    if (!settings_.HasWave() || !settings_.MakeStereoFile()) return false;
    return sound_->Load(settings_.StereoFile());
}

void CBinauralCalibrationDialog::onPlayOnce() {
    if (!makeStereo()) return;
    setPlaying(true);
    if (sound_->Play(true, false)) {
        const std::uint64_t id = sound_->playId();
        // Events run during the wait, so the window may be destroyed before the sound ends. The
        // guarded pointer ends the wait in that case, and the return below keeps onStop() from
        // touching a destroyed object.
        QPointer<CBinauralCalibrationDialog> self(this);
        pv::waitUntil([id] { return !pv::audio::AudioOutput::instance().isPlaying(id); },
                      [self] { return !self.isNull(); });
        if (self.isNull()) return;
    }
    onStop();
}

void CBinauralCalibrationDialog::onPlayLoop() {
    if (!makeStereo()) return;
    setPlaying(true);
    // On success the handler returns with the controls still locked for playback. A failed start
    // must call onStop(), or they would stay locked with no sound.
    if (!sound_->Play(true, true)) onStop();
}

void CBinauralCalibrationDialog::onStop() {
    CWaveSound::Stop();
    setPlaying(false);
    enablePlay();
}

void CBinauralCalibrationDialog::accept() {
    take(settings_);
    QDialog::accept();
    CWaveSound::Stop();
}

void CBinauralCalibrationDialog::reject() {
    // Escape and the title bar's close button also arrive here, even while Cancel is disabled, so
    // a running loop is ended here too.
    QDialog::reject();
    CWaveSound::Stop();
}
