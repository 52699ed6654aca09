/*
 * Edits and measures the settings of a calibration sound and plays it for the tester. Edits pass
 * through two stages: takeValues() checks the fields and moves them into work_, and commit()
 * copies work_ to target_. Measuring runs on a temporary copy and writes its results to the fields
 * alone, so they reach work_ through takeValues(). Playback uses the file named in the field at
 * that moment, either waiting for its end or looping through looped_, and onStop() ends both
 * kinds.
 */
#include "audio/ui/CalibrationPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "audio/AudioOutput.h"
#include "audio/WaveSound.h"
#include "document/DocLimits.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/Path.h"

namespace {
// Pads to at least four characters and rounds to one decimal: 94.26 becomes "94.3", and 5 becomes
// " 5.0" with a leading space.
QString oneDecimal(double v) { return QString::fromStdString(pv::format("%4.1f", v)); }
// An empty name counts as no file whatever it resolves to, and a folder is not accepted as a wave.
bool fileExists(const std::string& p) {
    const std::string r = pv::path::resolve(p);
    return !p.empty() && pv::path::exists(r) && !pv::path::isDirectory(r);
}
}  // namespace

CalibrationPage::CalibrationPage(CPageCalibration& settings, QWidget* parent)
    : COptionPage("Sound Calibration", parent), target_(settings), work_(settings), fields_(this),
      looped_(std::make_unique<CWaveSound>()) {
    auto* root = new QVBoxLayout(this);
    auto* file = new QHBoxLayout;
    file->addWidget(fields_.addEdit(1013));
    fields_.edit(1013)->setAccessibleName("Filename for Calibration");
    file->addWidget(fields_.addButton(3, "&Browse"));
    auto* form = new QFormLayout;
    form->addRow("Filename for Calibration", file);
    form->addRow("Output Voltage", fields_.addEdit(1133));
    form->addRow("Window Length", fields_.addEdit(1132));
    form->addRow("Average RMS Power", fields_.addEdit(1130));
    form->addRow("Maximum RMS Power", fields_.addEdit(1128));
    form->addRow("Minimum RMS Power", fields_.addEdit(1129));
    form->addRow("Total RMS Power", fields_.addEdit(1131));
    form->addRow("Sound Level", fields_.addEdit(1134));
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fields_.addButton(1010, "Play Sound &Once"));
    buttons->addWidget(fields_.addButton(1011, "Play Sound &Continually"));
    buttons->addWidget(fields_.addButton(5, "&Stop Playing"));
    buttons->addWidget(fields_.addButton(1138, "Re-Calculate RMS"));
    root->addLayout(buttons);
    root->addStretch(1);
    connect(fields_.button(3), &QPushButton::clicked, this, &CalibrationPage::onBrowse);
    connect(fields_.button(1138), &QPushButton::clicked, this, &CalibrationPage::onRecalculate);
    connect(fields_.button(1010), &QPushButton::clicked, this, &CalibrationPage::onPlayOnce);
    connect(fields_.button(1011), &QPushButton::clicked, this, &CalibrationPage::onPlayLoop);
    connect(fields_.button(5), &QPushButton::clicked, this, &CalibrationPage::onStop);
    // Comes last because load() writes to the fields and buttons created above.
    load();
}

CalibrationPage::~CalibrationPage() = default;

void CalibrationPage::load() {
    // A reference to work_, not a copy. The measurement below does not change work_, so
    // c.SoundLevelDbSpl is still the stored level when it is shown again with one decimal.
    const CPageCalibration& c = work_;
    fields_.setText(1013, pv::path::shown(c.CalibrationWaveFile));
    fields_.setNumber(1133, c.OutputVoltage);
    fields_.setNumber(1132, c.WindowMs);
    fields_.setNumber(1130, c.AverageRmsDb);
    fields_.setNumber(1128, c.MaximumRmsDb);
    fields_.setNumber(1129, c.MinimumRmsDb);
    fields_.setNumber(1131, c.TotalRmsDb);
    fields_.setNumber(1134, c.SoundLevelDbSpl);
    enableButtons(c.CalibrationValid != 0);
    if (fileExists(c.CalibrationWaveFile)) {
        // The levels are shown (and taken on OK) with one decimal; the sound
        // level keeps the value it had.
        measure();
        fields_.setText(1134, oneDecimal(c.SoundLevelDbSpl));
        work_.CalibrationValid = 1;
        enableButtons(true);
    }
}

// All or nothing: values gather in a copy, and work_ is replaced after the last number has passed.
// If the third field is refused, the two read before it are dropped with the copy. Starting from
// work_ also keeps members that have no field here, such as CalibrationValid.
bool CalibrationPage::takeValues() {
    CPageCalibration c = work_;
    c.CalibrationWaveFile = fieldPath();
    // Within what the status file takes back.
    struct Number {
        int id;
        double CPageCalibration::*field;
        double low, high;
    };
    // Each row ties a control number to the member it fills and its limits. The window length is
    // the one value whose lower limit is zero; the others have limits symmetric about zero. A new
    // numeric field needs a row here as well as a line in load().
    const Number numbers[] = {
        {1133, &CPageCalibration::OutputVoltage, -pv::MaxPlainValue, pv::MaxPlainValue},
        {1132, &CPageCalibration::WindowMs, 0.0, pv::MaxWindowMs},
        {1130, &CPageCalibration::AverageRmsDb, -pv::MaxDecibels, pv::MaxDecibels},
        {1128, &CPageCalibration::MaximumRmsDb, -pv::MaxDecibels, pv::MaxDecibels},
        {1129, &CPageCalibration::MinimumRmsDb, -pv::MaxDecibels, pv::MaxDecibels},
        {1131, &CPageCalibration::TotalRmsDb, -pv::MaxDecibels, pv::MaxDecibels},
        {1134, &CPageCalibration::SoundLevelDbSpl, -pv::MaxDecibels, pv::MaxDecibels}};
    for (const Number& n : numbers) {
        const std::optional<double> v = fields_.doubleValue(n.id, n.low, n.high);
        // doubleValue() has already shown the message and selected the field, so no further report
        // is needed.
        if (!v) return false;
        c.*n.field = *v;
    }
    work_ = c;
    return true;
}

std::string CalibrationPage::fieldPath() const {
    return pv::path::toStored(fields_.text(1013), work_.CalibrationWaveFile);
}

void CalibrationPage::measure() {
    // Uses the file and window length now in the fields, which may differ from work_ because they
    // have not been taken yet. The limits on the window length are applied later, in takeValues().
    CPageCalibration probe = work_;
    probe.CalibrationWaveFile = fieldPath();
    probe.WindowMs = pv::toDouble(fields_.text(1132).toStdString());
    probe.MeasureFile();
    fields_.setText(1128, oneDecimal(probe.MaximumRmsDb));
    fields_.setText(1129, oneDecimal(probe.MinimumRmsDb));
    fields_.setText(1130, oneDecimal(probe.AverageRmsDb));
    fields_.setText(1131, oneDecimal(probe.TotalRmsDb));
}

void CalibrationPage::enableButtons(bool valid) {
    for (int id : {5, 1011, 1010, 1138}) fields_.button(id)->setEnabled(valid);
}

void CalibrationPage::onBrowse() {
    const QString path = chooser_(this, {"Choosing Speech Wave File", "*.wav",
                                         "Wave File (*.wav);;All Files (*.*)", QString(), false});
    if (path.isEmpty()) return;
    // The path must be in the field before measure(), which reads the file name from there.
    fields_.setText(1013, path);
    measure();
    work_.CalibrationValid = 1;
    // A newly chosen file starts with its total RMS as the sound level. The text is copied as
    // shown, so "-20.3" in field 1131 gives "-20.3" in 1134. load() differs here: it keeps the
    // stored level.
    fields_.setText(1134, fields_.text(1131));
    enableButtons(true);
}

void CalibrationPage::onRecalculate() {
    measure();
    // Replaces a sound level typed by hand with the new total RMS, as after Browse.
    fields_.setText(1134, fields_.text(1131));
}

// Browse is locked during playback so that the file stays the same, but Re-Calculate RMS (1138) is
// left as it is.
void CalibrationPage::setPlaying(bool playing) {
    fields_.button(5)->setEnabled(playing);
    for (int id : {1011, 3, 1010}) fields_.button(id)->setEnabled(!playing);
}

void CalibrationPage::onPlayOnce() {
    const std::string file = fieldPath();
    if (!fileExists(file)) return;
    setPlaying(true);
    // A local sound is enough because this handler does not return until playback has ended or the
    // page is gone.
    CWaveSound sound;
    if (sound.Load(file) && sound.Play(true, false)) {
        const std::uint64_t id = sound.playId();
        // The page can be destroyed while events are pumped. The guard stops the wait, and the
        // early return avoids using members of a destroyed page. If loading or starting fails,
        // control drops straight to onStop(), which unlocks the buttons.
        QPointer<CalibrationPage> self(this);
        pv::waitUntil([id] { return !pv::audio::AudioOutput::instance().isPlaying(id); },
                      [self] { return !self.isNull(); });
        if (self.isNull()) return;
    }
    onStop();
}

void CalibrationPage::onPlayLoop() {
    const std::string file = fieldPath();
    if (!fileExists(file)) return;
    setPlaying(true);
    // The loop outlives this call, so its sound is a member, and loopedSoundId() can report its id
    // afterwards. A failed load or start restores the buttons at once.
    if (!looped_->Load(file) || !looped_->Play(true, true)) onStop();
}

std::uint64_t CalibrationPage::loopedSoundId() const { return looped_->playId(); }

void CalibrationPage::onStop() {
    // Stop() is called on the class, not on one sound, so the same handler serves the local sound
    // of a single play and looped_.
    CWaveSound::Stop();
    fields_.button(5)->setEnabled(false);
    for (int id : {1011, 3, 1010}) fields_.button(id)->setEnabled(true);
}

void CalibrationPage::hideEvent(QHideEvent* event) {
    // A looped sound goes on while another page of the sheet is shown (the
    // tester may set the presentation levels meanwhile); it ends with the
    // window the page is on.
    if (!window()->isVisible()) onStop();
    COptionPage::hideEvent(event);
}
