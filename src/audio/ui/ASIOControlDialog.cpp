/*
 * Runs the ASIO settings panel on top of a CASIOControl. A table pairs control ids with members of
 * that object, and the same rows serve to show values, read them back and restore them on Cancel.
 * Typed values stay in the controls until takeFields accepts them all, while the enable box, the
 * device switch, the speaker presets and a chosen list file act on the control object at once.
 * Test signals run without blocking the dialog: a timer polls for their end and, during a sweep,
 * starts the next channel.
 */
#include "audio/ui/ASIOControlDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "audio/ui/CalibrationTableDialog.h"
#include "document/DocLimits.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/Text1252.h"

namespace {
const char* const WaveFilter = "ASIO Noise File (*.wav);;All Files (*.*)";

// A button that shows only what it does, known to a screen reader by what it does it to.
QPushButton* named(QPushButton* b, const char* name) {
    b->setAccessibleName(name);
    return b;
}
}

// Each row of table_ holds a control id and a pointer to a CASIOControl member, then optionally
// whether it is a check box, whether a range applies, and the low and high limits. A new setting
// needs a row here and a control with the same id in buildLayout; the loops over table_ then
// handle it without further code.
CASIOControlDialog::CASIOControlDialog(CASIOControl& asio, QWidget* parent)
    : QDialog(parent), asio_(asio), fields_(this) {
    setWindowTitle("ASIO Control Panel");
    using A = CASIOControl;
    // The stored settings keep to what the status file takes back (or to
    // the panel's own narrower ranges); the test signal's are not stored.
    table_ = {
        {1235, &A::AsioEnabled, true},
        {1242, &A::ToneFrequency},
        {1243, &A::ToneDuration},
        {1245, &A::TestChannel},
        {1259, &A::LoopTone, true},
        {1258, &A::UseCalibrationFile, true},
        {1257, &A::CalibrationFile},
        {1244, &A::RecordedLevel, false, true, -pv::MaxDecibels, pv::MaxDecibels},
        {1272, &A::TargetLevel, false, true, -pv::MaxDecibels, pv::MaxDecibels},
        {1273, &A::OutputAtTarget, true},
        {1260, &A::RovingAmplitude, false, true, 0, 100},
        {1248, &A::ShowSpeakers, true},
        {1249, &A::SpeakerCenterX, false, true, 0, 100},
        {1250, &A::SpeakerCenterY, false, true, 0, 100},
        {1251, &A::SpeakerRadiusX, false, true, 0, 100},
        {1252, &A::SpeakerRadiusY, false, true, 0, 100},
        {1253, &A::SpeakerStartAngle, false, true, 0, 360},
        {1254, &A::SpeakerCount, false, true, 1, pv::MaxOutputChannels},
        {1255, &A::SpeakerSeparation, false, true, 0, 360},
        {1203, &A::SpeakerNoise, true},
        {1263, &A::SpeakerNoiseFile},
        {1288, &A::SpeakerSnr, false, true, -pv::MaxDecibels, pv::MaxDecibels},
        {1289, &A::NoiseRoving, false, true, -pv::MaxDecibels, pv::MaxDecibels},
        {1292, &A::NoiseOffset, false, true, -pv::MaxWindowMs, pv::MaxWindowMs},
        {1293, &A::RandomNoiseSpeakers, true},
        {1294, &A::RandomNoiseCount, false, true, 1, A::NoiseSpeakerCount},
        {1204, &A::CustomSound, true},
        {1265, &A::CustomSoundFile},
        {1205, &A::RandomLists, true},
        {1268, &A::ListFile},
        {1206, &A::QuietSpeechChannel, true},
    };
    // What Cancel puts back.
    for (const Field& f : table_) saved_.push_back(get(f));
    // The noise speaker flags form an array outside table_, so they need their own copy.
    savedSpeakers_ = asio_.NoiseSpeakers;
    savedEnabled_ = asio_.AsioEnabled;
    // The controls must exist before showFields and showDevice can fill them. The enable box is
    // already connected by then, but setting it to the current AsioEnabled makes onEnableAsio
    // return at once.
    buildLayout();
    showFields();
    showDevice();
    setPlaying(false);
    // Created idle. Besides polling, its running state is what signalActive reports, so it must
    // run only while a test signal is under way.
    signalTimer_ = new QTimer(this);
    signalTimer_->setInterval(5);
    connect(signalTimer_, &QTimer::timeout, this, &CASIOControlDialog::watchSignal);
}

// Copies the member into the part of Value that matches its type; the other parts carry no meaning
// for this field. In asio_.**m the inner star dereferences the result of get_if and .* then
// applies the member pointer.
CASIOControlDialog::Value CASIOControlDialog::get(const Field& f) const {
    Value v;
    if (auto m = std::get_if<int CASIOControl::*>(&f.member))
        v.i = asio_.**m;
    else if (auto d = std::get_if<double CASIOControl::*>(&f.member))
        v.d = asio_.**d;
    else
        v.s = asio_.*std::get<std::string CASIOControl::*>(f.member);
    return v;
}

// The reverse of get. The value must come from the same row, since the row's member type alone
// decides which part of it is used, and no range is checked here.
void CASIOControlDialog::set(const Field& f, const Value& v) {
    if (auto m = std::get_if<int CASIOControl::*>(&f.member))
        asio_.**m = v.i;
    else if (auto d = std::get_if<double CASIOControl::*>(&f.member))
        asio_.**d = v.d;
    else
        asio_.*std::get<std::string CASIOControl::*>(f.member) = v.s;
}

void CASIOControlDialog::buildLayout() {
    auto* root = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    root->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // Controls are created through fields_ under their numeric id, which is how the rest of the
    // class finds them again. The layouts only decide where they appear.
    const auto row = [this](QFormLayout* form, const char* label, int id, bool readOnly = false) {
        form->addRow(QString::fromLatin1(label), fields_.addEdit(id, readOnly));
    };

    // The device.
    left->addWidget(fields_.addCheck(1235, "Enable ASIO-based Sound Playing (e.g. MOTU)"));
    auto* device = new QFormLayout;
    // These six are read-only and have no row in table_. showDevice fills them, and takeFields
    // never reads them.
    row(device, "Number of ASIO Device", 1236, true);
    row(device, "Device Name (Default)", 1237, true);
    row(device, "Host API", 1238, true);
    row(device, "Maximal Output Channels", 1239, true);
    row(device, "PortAudio Version", 1240, true);
    row(device, "PortAudio Version Text", 1241, true);
    left->addLayout(device);
    left->addWidget(fields_.addButton(1266, "Device Swicth"));

    // The test signal and the calibration.
    auto* calibration = new QGroupBox("Calibration Parameters", this);
    auto* cal = new QFormLayout(calibration);
    row(cal, "Frequency (Hz)", 1242);
    row(cal, "Duration (ms)", 1243);
    row(cal, "Output Channel", 1245);
    cal->addRow(fields_.addCheck(1259, "Enable Loop"));
    cal->addRow(fields_.addCheck(1258, "Using The Following File As Calibration"));
    auto* calFile = new QHBoxLayout;
    calFile->addWidget(fields_.addEdit(1257));
    calFile->addWidget(named(fields_.addButton(1261, "&Browse"), "Browse for the Calibration File"));
    cal->addRow("Calibration File", calFile);
    auto* play = new QHBoxLayout;
    play->addWidget(fields_.addButton(1246, "&Play"));
    play->addWidget(fields_.addButton(1247, "&Stop"));
    play->addWidget(fields_.addButton(1262, "S&weep"));
    cal->addRow(play);
    cal->addRow(fields_.addButton(1256, "Load and Save the Calibration Table Here"));
    left->addWidget(calibration);

    auto* levels = new QGroupBox("Recorded Calibration Level", this);
    auto* lv = new QFormLayout(levels);
    row(lv, "Recorded Calibration Level", 1244);
    auto* note = new QLabel(
        "Calibrated Level. This number should be same as that shown in ZEPHO and will only be used as reference "
        "(reminder). It is recommended to calibrate the system to 65 dB SPL. Then set targeted level to desired "
        "presentation level as needed.",
        levels);
    note->setWordWrap(true);
    lv->addRow(note);
    left->addWidget(levels);
    auto* target = new QGroupBox("Target Presentation Level (dB SPL)", this);
    auto* tg = new QFormLayout(target);
    row(tg, "Target Presentation Level (dB SPL)", 1272);
    tg->addRow(fields_.addCheck(1273, "Enable HERE to Output as Targeted Level. "));
    auto* warn = new QLabel("Note: DO NOT enable during Calibration. Only Use as Verification Tool After Calibration. ",
                            target);
    warn->setWordWrap(true);
    tg->addRow(warn);
    row(tg, "Roving Amplitude", 1260);
    left->addWidget(target);

    // The speaker ring.
    auto* ring = new QFormLayout;
    ring->addRow(fields_.addCheck(1248, "Display All the Speakers According to the Following Configurations"));
    row(ring, "Center Points (X %)", 1249);
    row(ring, "Center Points (Y %)", 1250);
    row(ring, "Radius (% of X)", 1251);
    row(ring, "Radius (% of Y)", 1252);
    row(ring, "Starting Angle", 1253);
    row(ring, "Number of Speakers", 1254);
    row(ring, "Degree of Separation", 1255);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(fields_.addButton(1274, "Back Speakers"));
    presetRow->addWidget(fields_.addButton(1275, "Front Speakers"));
    ring->addRow(presetRow);
    right->addLayout(ring);

    // Loudspeaker noise.
    auto* noise = new QGroupBox("Sound Localiztion in Noise", this);
    auto* nz = new QFormLayout(noise);
    nz->addRow(fields_.addCheck(1203, "Enable Noise In Multple Speakers"));
    auto* noiseFile = new QHBoxLayout;
    noiseFile->addWidget(fields_.addEdit(1263));
    noiseFile->addWidget(named(fields_.addButton(1264, "&Browse"), "Browse for the Noise File"));
    nz->addRow("Noise File", noiseFile);
    row(nz, "SNR (dB)", 1288);
    row(nz, "Roving (dB)", 1289);
    row(nz, "Offset (ms)", 1292);
    // One box per noise speaker, six to a row: speaker index 7 lands in row 1, column 1, both
    // counted from 0.
    auto* speakers = new QGridLayout;
    for (int k = 0; k < CASIOControl::NoiseSpeakerCount; ++k)
        speakers->addWidget(fields_.addCheck(noiseSpeakerId(k), QString()), k / 6, k % 6);
    nz->addRow(speakers);
    auto* allNone = new QHBoxLayout;
    allNone->addWidget(fields_.addButton(1290, "All"));
    allNone->addWidget(fields_.addButton(1291, "None"));
    nz->addRow(allNone);
    nz->addRow(fields_.addCheck(1293, "Enable Random Noise"));
    row(nz, "Noise #", 1294);
    right->addWidget(noise);

    // Custom sounds and lists.
    auto* custom = new QGroupBox("Custom Test Sound Setup", this);
    auto* cs = new QFormLayout(custom);
    cs->addRow(fields_.addCheck(1204, "Enable Custom Test  Sounds for Localization Instead of Predefined Sound Files"));
    auto* soundFile = new QHBoxLayout;
    soundFile->addWidget(fields_.addEdit(1265));
    soundFile->addWidget(named(fields_.addButton(1267, "&Browse"), "Browse for the Sound File"));
    cs->addRow("Sound File", soundFile);
    cs->addRow(fields_.addCheck(1205, "Enable Random Speech and Noise List Selection "));
    auto* listFile = new QHBoxLayout;
    listFile->addWidget(fields_.addEdit(1268));
    listFile->addWidget(named(fields_.addButton(1269, "&Browse"), "Browse for the Speech and Noise List"));
    cs->addRow("Speech and Noise List", listFile);
    cs->addRow(fields_.addCheck(1206, "No Noise Presented in the Speech Channel"));
    right->addWidget(custom);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CASIOControlDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CASIOControlDialog::reject);

    // toggled also fires when code changes the box, unlike clicked, so onEnableAsio has to
    // recognise a change that is none.
    connect(fields_.check(1235), &QCheckBox::toggled, this, &CASIOControlDialog::onEnableAsio);
    connect(fields_.button(1246), &QPushButton::clicked, this, &CASIOControlDialog::onAsioPlay);
    connect(fields_.button(1247), &QPushButton::clicked, this, &CASIOControlDialog::onAsioStop);
    connect(fields_.button(1262), &QPushButton::clicked, this, &CASIOControlDialog::onSweep);
    connect(fields_.button(1266), &QPushButton::clicked, this, &CASIOControlDialog::onDeviceSwitch);
    connect(fields_.button(1256), &QPushButton::clicked, this, &CASIOControlDialog::onCalibrationTable);
    // The four browse buttons share one handler. The id is captured by value because the loop
    // variable is gone by the time of a click.
    for (int b : {1261, 1264, 1267, 1269})
        connect(fields_.button(b), &QPushButton::clicked, this, [this, b] { onBrowse(b); });
    connect(fields_.button(1274), &QPushButton::clicked, this, [this] { presets(false); });
    connect(fields_.button(1275), &QPushButton::clicked, this, [this] { presets(true); });
    // All and None change only the boxes. NoiseSpeakers follows when takeFields next succeeds.
    connect(fields_.button(1290), &QPushButton::clicked, this, [this] {
        for (int k = 0; k < CASIOControl::NoiseSpeakerCount; ++k) fields_.setChecked(noiseSpeakerId(k), true);
    });
    connect(fields_.button(1291), &QPushButton::clicked, this, [this] {
        for (int k = 0; k < CASIOControl::NoiseSpeakerCount; ++k) fields_.setChecked(noiseSpeakerId(k), false);
    });
}

// Overwrites the controls with the stored values, so anything typed but not yet taken would be
// lost. The member's type picks the way of display, and for an int the row's check flag decides
// between a box and a number.
void CASIOControlDialog::showFields() {
    for (const Field& f : table_) {
        if (auto m = std::get_if<int CASIOControl::*>(&f.member)) {
            if (f.check)
                fields_.setChecked(f.id, asio_.**m != 0);
            else
                fields_.setNumber(f.id, asio_.**m);
        } else if (auto d = std::get_if<double CASIOControl::*>(&f.member)) {
            fields_.setNumber(f.id, asio_.**d);
        } else {
            fields_.setText(f.id, pv::path::shown(asio_.*std::get<std::string CASIOControl::*>(f.member)));
        }
    }
    for (int k = 0; k < CASIOControl::NoiseSpeakerCount; ++k)
        fields_.setChecked(noiseSpeakerId(k), asio_.NoiseSpeakers[static_cast<std::size_t>(k)] != 0);
}

// Needed again after each call that may change the device, because the controls hold copies of
// what the control object reported.
void CASIOControlDialog::showDevice() {
    fields_.setNumber(1236, asio_.DeviceCount);
    fields_.setText(1237, QString::fromStdString(asio_.DeviceName));
    fields_.setText(1238, QString::fromStdString(asio_.HostApiName));
    fields_.setNumber(1239, asio_.MaxOutputChannels);
    fields_.setText(1240, QString::fromStdString(asio_.VersionNumber));
    fields_.setText(1241, QString::fromStdString(asio_.VersionText));
}

// Works in two passes. All rows are first read into a local list, and only when every number was
// accepted are they written, so one bad entry leaves the control object wholly unchanged. Callers
// must give up what they were doing on false.
bool CASIOControlDialog::takeFields() {
    std::vector<Value> read;
    for (const Field& f : table_) {
        Value v;
        if (std::holds_alternative<int CASIOControl::*>(f.member)) {
            if (f.check) {
                v.i = fields_.checked(f.id) ? 1 : 0;
            } else {
                // The limits are stored once for both number types, hence the casts for an int
                // member. Rows without a range use the overload that takes no limits.
                const auto n = f.ranged ? fields_.intValue(f.id, static_cast<int>(f.low), static_cast<int>(f.high))
                                        : fields_.intValue(f.id);
                if (!n) return false;
                v.i = *n;
            }
        } else if (std::holds_alternative<double CASIOControl::*>(f.member)) {
            const auto n = f.ranged ? fields_.doubleValue(f.id, f.low, f.high) : fields_.doubleValue(f.id);
            if (!n) return false;
            v.d = *n;
        } else {
            v.s = pv::path::toStored(fields_.text(f.id), asio_.*std::get<std::string CASIOControl::*>(f.member));
        }
        // Exactly one value is added per row, which keeps read[i] in step with table_[i] for the
        // write below.
        read.push_back(std::move(v));
    }
    for (std::size_t i = 0; i < table_.size(); ++i) set(table_[i], read[i]);
    // Check boxes cannot hold an invalid entry, so they are read straight into the flags once the
    // numbers have passed.
    for (int k = 0; k < CASIOControl::NoiseSpeakerCount; ++k)
        asio_.NoiseSpeakers[static_cast<std::size_t>(k)] = fields_.checked(noiseSpeakerId(k)) ? 1 : 0;
    return true;
}

// Keeps Play and Stop opposite to each other. The Sweep button is not handled here; onSweep
// disables it and finishSignal enables it again.
void CASIOControlDialog::setPlaying(bool playing) {
    fields_.button(1246)->setEnabled(!playing);
    fields_.button(1247)->setEnabled(playing);
}

void CASIOControlDialog::onEnableAsio() {
    const int on = fields_.checked(1235) ? 1 : 0;
    // Without this test, filling the box from code would run EnableChanged although nothing had
    // changed.
    if (on == asio_.AsioEnabled) return;
    // Set before EnableChanged, so that call finds the new state. The change does not wait for OK.
    asio_.AsioEnabled = on;
    asio_.EnableChanged();
    showDevice();
}

void CASIOControlDialog::onDeviceSwitch() {
    asio_.SwitchDevice();
    showDevice();
}

// True from a successful start until watchSignal or finishSignal stops the timer. Play and Sweep
// test it to avoid starting a second signal over a running one.
bool CASIOControlDialog::signalActive() const { return signalTimer_->isActive(); }

// Takes over the whole panel, not just the tone settings, so an unacceptable number in any field
// prevents playing. Cancel can still put the table's values back.
void CASIOControlDialog::onAsioPlay() {
    if (signalActive() || !takeFields()) return;
    sweeping_ = false;
    startSignal();
}

void CASIOControlDialog::onSweep() {
    if (signalActive() || !takeFields()) return;
    sweeping_ = true;
    // The last channel is fixed when the sweep begins, as the smaller of the channels available
    // and the program's own limit.
    sweepLast_ = std::min(asio_.AvailableChannels(), pv::MaxOutputChannels);
    fields_.button(1262)->setEnabled(false);
    // Must follow takeFields, which has just stored the channel typed in the field. The sweep
    // starts at 1 whatever was entered.
    asio_.TestChannel = 1;
    startSignal();
}

// Starts one signal on the current TestChannel, for a single tone as well as for each step of a
// sweep.
void CASIOControlDialog::startSignal() {
    fields_.setNumber(1245, asio_.TestChannel);
    setPlaying(true);
    // A failed start also ends a sweep, because finishSignal clears sweeping_ and brings the
    // buttons back.
    if (!asio_.StartTestSignal()) {
        finishSignal();
        return;
    }
    // Shown a second time in case StartTestSignal has changed the channel.
    fields_.setNumber(1245, asio_.TestChannel);
    signalTimer_->start();
}

// Called on each timer tick and directly by onAsioStop. While the signal still runs it does
// nothing, so an extra call is harmless.
void CASIOControlDialog::watchSignal() {
    if (asio_.TestSignalRunning()) return;
    // Stopped before the signal is wound up; startSignal starts it again if another channel
    // follows.
    signalTimer_->stop();
    asio_.EndTestSignal();
    // A sweep goes on only if no stop was requested, the library is still ready and channels
    // remain. With sweepLast_ at 4, the end of channel 3 starts channel 4, and the end of channel
    // 4 falls through to finishSignal.
    if (sweeping_ && !asio_.StopRequested && asio_.LibraryReady && asio_.TestChannel < sweepLast_) {
        ++asio_.TestChannel;
        startSignal();
        return;
    }
    finishSignal();
}

// The common end for a finished tone, a finished sweep and a failed start. accept and reject call
// it even when nothing is playing, which works because stopping an idle timer has no effect.
void CASIOControlDialog::finishSignal() {
    signalTimer_->stop();
    sweeping_ = false;
    fields_.button(1262)->setEnabled(true);
    fields_.setNumber(1245, asio_.TestChannel);
    setPlaying(false);
}

void CASIOControlDialog::onAsioStop() {
    asio_.StopPlayback();
    // Handles the end at once instead of waiting for the next tick. If the signal still reports
    // running, the timer stays active and finishes the work later; until then signalActive blocks
    // a new start even though Play is enabled again.
    if (signalActive()) watchSignal();
    setPlaying(false);
}

void CASIOControlDialog::onCalibrationTable() {
    CCalibrationTableDialog dialog(asio_.CalibrationTable, this);
    // Passes on this dialog's own file chooser, so both dialogs ask for files in the same way.
    dialog.setFileChooser(chooser_);
    // When runTableDialog is set, it receives the prepared dialog in place of the modal exec,
    // which lets a caller drive it without a user.
    if (runTableDialog)
        runTableDialog(dialog);
    else
        dialog.exec();
}

void CASIOControlDialog::onBrowse(int button) {
    struct Target {
        int button;
        int field;
        const char* title;
        const char* initial;
        const char* filter;
    };
    // Each row links a browse button to the edit field it fills and to the texts of its file
    // dialog. A new browse button needs a row here and its id in the connecting loop of
    // buildLayout.
    static const Target targets[] = {
        {1261, 1257, "Load ASIO Calibration File", "*.wav", "ASIO Calibration File (*.wav);;All Files (*.*)"},
        {1264, 1263, "Load ASIO Noise File", "*.wav", WaveFilter},
        {1267, 1265, "Load ASIO Noise File", "*.wav", WaveFilter},
        {1269, 1268, "Load ASIO Speech Noise List Text File", "*.TXT",
         "ASIO Speech Noise List TEXT File (*.txt);;All Files (*.*)"},
    };
    for (const Target& t : targets) {
        if (t.button != button) continue;
        const QString path = chooser_(this, {t.title, t.initial, t.filter, pv::path::shown(pv::path::currentFolder()), false});
        // An empty path means nothing was chosen, so the field keeps its text.
        if (path.isEmpty()) return;
        fields_.setText(t.field, path);
        // The other three paths wait in their fields for takeFields. The list is loaded right
        // away, and since LoadSpeechNoiseList takes no argument, ListFile has to be set first.
        if (t.field == 1268) {
            asio_.ListFile = pv::path::toStored(path);
            asio_.LoadSpeechNoiseList();
        }
        return;
    }
}

void CASIOControlDialog::presets(bool front) {
    if (front)
        asio_.SetFrontSpeakers();
    else
        asio_.SetBackSpeakers();
    // The preset has changed the control object only. Without this refresh the next takeFields
    // would write the old numbers from the fields over it. Just the ring's fields are shown again,
    // so unsaved typing elsewhere survives.
    fields_.setNumber(1254, asio_.SpeakerCount);
    fields_.setNumber(1249, asio_.SpeakerCenterX);
    fields_.setNumber(1250, asio_.SpeakerCenterY);
    fields_.setNumber(1251, asio_.SpeakerRadiusX);
    fields_.setNumber(1252, asio_.SpeakerRadiusY);
    fields_.setNumber(1253, asio_.SpeakerStartAngle);
    fields_.setNumber(1255, asio_.SpeakerSeparation);
}

// Playback ends before the fields are checked, so a rejected number leaves the dialog open with
// the signal already stopped.
void CASIOControlDialog::accept() {
    asio_.StopPlayback();
    finishSignal();
    if (!takeFields()) return;
    QDialog::accept();
}

// Also reached through Escape, which QDialog routes to reject. The signal ends first, so no timer
// tick can start another sweep channel while values are being put back.
void CASIOControlDialog::reject() {
    asio_.StopPlayback();
    finishSignal();
    // saved_ was filled in table order by the constructor, so the same index names the same field.
    // This also undoes values that Play or Sweep had already taken over.
    for (std::size_t i = 0; i < table_.size(); ++i) set(table_[i], saved_[i]);
    asio_.NoiseSpeakers = savedSpeakers_;
    if (asio_.AsioEnabled != savedEnabled_) {
        asio_.AsioEnabled = savedEnabled_;
        asio_.EnableChanged();
    }
    QDialog::reject();
}
