/*
 * Builds the vocoder design window and moves settings between its controls and a working
 * CSpeechProcessor. showFields() writes work_ into the controls, and takeFields() reads them back
 * after checking each number against the range tables. One set of controls serves both ears, so a
 * change of ear first takes and stores the values shown, then loads the other ear and shows it.
 * The Browse buttons and OK also go through takeFields(), and a refused number stops them. The
 * target changes only at the end of accept(), once the settings have passed their own check.
 */
#include "audio/ui/SpeechProcessorDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

#include "document/DocLimits.h"
#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {

// The number fields and what OK takes in them: the ranges the status file
// takes back, so that every value OK'd here loads again.
struct IntField {
    // Control number of the edit, and also the key under which takeFields() keeps the parsed
    // value.
    int id;
    // nullopt leaves that side unlimited, as for 1262 and 1263, where any text that parses as an
    // int is taken.
    std::optional<int> low;
    std::optional<int> high;
};
// takeFields() checks the fields in table order, so with several bad entries the first one listed
// here gets the message and the focus. All of these come before the real-number fields.
constexpr IntField kIntFields[] = {
    {1029, 1, CSpeechProcessor::MaxBands},        {1028, 0, pv::MaxSlope}, {1027, 0, pv::MaxSlope},
    {1036, 0, pv::MaxSlope},                      {1261, pv::MinElevation, pv::MaxElevation},
    {1262, std::nullopt, std::nullopt},           {1263, std::nullopt, std::nullopt},
};
// Unlike IntField, both limits are required here.
struct RealField {
    int id;
    double low;
    double high;
};
// A field assigned from doubles[...] in takeFields() needs its row here; the row is what gets it
// parsed.
constexpr RealField kRealFields[] = {
    {1020, -pv::MaxFrequencyHz, pv::MaxFrequencyHz}, {1021, -pv::MaxFrequencyHz, pv::MaxFrequencyHz},
    {1025, -pv::MaxFrequencyHz, pv::MaxFrequencyHz}, {1030, -pv::MaxFrequencyHz, pv::MaxFrequencyHz},
    {1031, -pv::MaxFrequencyHz, pv::MaxFrequencyHz}, {1068, -pv::MaxF0Hz, pv::MaxF0Hz},
    {1035, -pv::MaxFrequencyHz, pv::MaxFrequencyHz}, {1040, -pv::MaxFrequencyHz, pv::MaxFrequencyHz},
    {1041, 0.0, pv::MaxSlope},                       {1042, 0.0, pv::MaxSmearingMm},
    {1233, -pv::MaxDecibels, pv::MaxDecibels},       {1234, -pv::MaxDecibels, pv::MaxDecibels},
    {1264, -pv::MaxFrequencyHz, pv::MaxFrequencyHz},
};

// The two overloads let showFields() treat all number fields alike: the type of the setting
// selects decimal or integer text.
QString numberText(double v) { return QString::fromStdString(pv::shortestDecimal(v)); }
QString numberText(int v) { return QString::number(v); }

// Stands in chooser_ until setFileChooser() replaces it. It accepts one existing file and returns
// an empty string on Cancel, which the Browse handlers take as "change nothing".
QString defaultChooser(QWidget* parent, const CSpeechProcessorDialog::FileRequest& r) {
    QFileDialog dialog(parent, r.title, QString(), r.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(r.defaultSuffix);
    dialog.selectFile(r.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

}  // namespace

CSpeechProcessorDialog::CSpeechProcessorDialog(CSpeechProcessor& processor, QWidget* parent)
    : QDialog(parent), target_(processor), work_(processor), fields_(this), chooser_(defaultChooser) {
    setWindowTitle("Speech Processor Design (Vocoder)");
    buildLayout();

    // ok_ and cancel_ are created in buildLayout(), so the icons can only be set after it.
    ok_->SetIconsById(157, 158);
    cancel_->SetIconsById(155, 156);
    ok_->update();
    cancel_->update();

    // The ear radios only mean something with two implants; then the
    // current ear's own settings are shown.
    const bool bilateral = work_.Bilateral == 1;
    // The ear radios are disabled rather than hidden, so showFields() and takeFields() can still
    // use them with a single implant.
    radio(1231)->setEnabled(bilateral);
    radio(1232)->setEnabled(bilateral);
    if (bilateral) {
        // Loading must come before showFields(), which displays whatever work_ holds. Any
        // CurrentEar other than 0 counts as the right ear here.
        if (work_.CurrentEar == 0)
            work_.LoadLeftEarSettings();
        else
            work_.LoadRightEarSettings();
    }
    showFields();
    enableAnalysisColumn();
    enableCarrierColumn();
}

CSpeechProcessorDialog::~CSpeechProcessorDialog() = default;

// The edit is created through fields_ so that intValue() and doubleValue() can find it by number.
// It is also entered in controls_, where edit() and the enabling code look it up.
QLineEdit* CSpeechProcessorDialog::addEdit(int id) {
    QLineEdit* e = fields_.addEdit(id);
    controls_[id] = e;
    return e;
}

// Radios are registered in controls_ only, so they must be reached through radio(), not through
// fields_.
QRadioButton* CSpeechProcessorDialog::addRadio(int id, const char* text) {
    auto* r = new QRadioButton(QString::fromLatin1(text), this);
    r->setObjectName(QString("id%1").arg(id));
    controls_[id] = r;
    return r;
}

// Made here and not by FieldForm::addCheck(), so fields_ does not know this box either; check()
// finds it in controls_.
QCheckBox* CSpeechProcessorDialog::addCheck(int id, const char* text) {
    auto* c = new QCheckBox(QString::fromLatin1(text), this);
    c->setObjectName(QString("id%1").arg(id));
    controls_[id] = c;
    return c;
}

// The three lookups cast without a check, so the number must belong to a control of that kind. A
// number that was never added makes at() throw std::out_of_range.
QLineEdit* CSpeechProcessorDialog::edit(int id) const { return static_cast<QLineEdit*>(controls_.at(id)); }
QRadioButton* CSpeechProcessorDialog::radio(int id) const { return static_cast<QRadioButton*>(controls_.at(id)); }
QCheckBox* CSpeechProcessorDialog::check(int id) const { return static_cast<QCheckBox*>(controls_.at(id)); }

void CSpeechProcessorDialog::buildLayout() {
    auto* root = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    // A group box of radios, exclusive through its own button group.
    const auto radioGroup = [this](const char* title, std::initializer_list<std::pair<int, const char*>> items,
                                   QVBoxLayout* into) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* lay = new QVBoxLayout(box);
        // Each box has its own group, so choosing a processor does not uncheck a filter type. The
        // box owns the group and deletes it.
        auto* group = new QButtonGroup(box);
        for (const auto& [id, text] : items) {
            QRadioButton* r = addRadio(id, text);
            // The group id is the control number here, not the stored value. Stored values come
            // from the position in the id lists passed to setRadioGroup() and radioGroupValue().
            group->addButton(r, id);
            lay->addWidget(r);
        }
        into->addWidget(box);
        return lay;
    };
    // A group box of labelled edits.
    // A "Browse" button beside a group's file name edit (row 2).
    const auto addBrowse = [this](QGridLayout* g, int id, void (CSpeechProcessorDialog::*slot)()) {
        auto* browse = new QPushButton("Browse", this);
        browse->setObjectName(QString("id%1").arg(id));
        controls_[id] = browse;
        // Rows count from 0, so the button stands beside the third edit of the group: 1023 in step
        // 3 and 1033 in step 6. Adding an edit above the file name would separate the two.
        g->addWidget(browse, 2, 2);
        connect(browse, &QPushButton::clicked, this, slot);
    };
    const auto editGroup = [this](const char* title, std::initializer_list<std::pair<int, const char*>> items,
                                  QVBoxLayout* into) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [id, text] : items) {
            grid->addWidget(new QLabel(QString::fromLatin1(text), box), row, 0);
            // addEdit() registers the control as a side effect, so an edit listed in a group can
            // be used by number without further setup.
            grid->addWidget(addEdit(id), row, 1);
            ++row;
        }
        into->addWidget(box);
        return grid;
    };

    // Left column: the processor and the analysis side.
    radioGroup("Processor",
               {{1227, "Vocoder Processing"},
                {1228, "Filtering and smearing "},
                {1235, "Hybrid Speech Processor"},
                {1236, "Filtering then Vocoding"}},
               left);
    left->addWidget(addCheck(1070, "Speech Processor Options"));
    left->addWidget(addCheck(1265, "DO NOT adjust level after filtering"));
    editGroup("Step1: Number of Channels", {{1029, "Number of Channels"}}, left);
    radioGroup("Step2: Analysis Filter Type or Vocoder",
               {{1018, "Greenwood Function Allocation"},
                {1019, "Custom Corner Freq. From File"},
                {1034, "Custom Vocoder Parameter From File"}},
               left);
    {
        QGridLayout* g = editGroup("Step3: Analysis Filter Parameters",
                                   {{1020, "Lowest Frequency (Hz)"},
                                    {1021, "Highest Frequency (Hz)"},
                                    {1023, "Filename for Filters"},
                                    {1028, "Filter Slope (dB/octave)"}},
                                   left);
        addBrowse(g, 1022, &CSpeechProcessorDialog::onBrowseAnalysis);
    }
    editGroup("Step4: Envelope Detector",
              {{1025, "Cutoff Frequency"}, {1027, "Filter Slope (dB/octave)"}}, left);

    // Middle column: the carrier side and the extra filtering.
    radioGroup("Step5: Carrier Filter Type",
               {{1024, "Greenwood Function Allocation"}, {1026, "Custom Corner Freq From File"}}, middle);
    {
        QGridLayout* g = editGroup("Step6: Carrier Filter Parameters",
                                   {{1030, "Lowest Frequency (Hz)"},
                                    {1031, "Highest Frequency (Hz)"},
                                    {1033, "Filename for Filters"},
                                    {1036, "Filter Slope (dB/octave)"}},
                                   middle);
        addBrowse(g, 1032, &CSpeechProcessorDialog::onBrowseCarrier);
    }
    radioGroup("Step7: Carrier Type",
               {{1037, "Bandpass Filtered Noise As Carrier"},
                {1038, "Single SineWav  As Carrier"},
                {1039, "Narrow-Band Noise As Carrier"}},
               middle);
    middle->addWidget(addCheck(1066, "Comodulation for Sinewave Vocoder"));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("The Specified F0 Value ", this));
        QLineEdit* f0 = addEdit(1068);
        // The caption is a separate label not tied to the edit, so the edit gets its own name for
        // assistive tools.
        f0->setAccessibleName("The Specified F0 Value");
        row->addWidget(f0);
        row->addWidget(new QLabel("Hz", this));
        middle->addLayout(row);
    }
    middle->addWidget(addCheck(1069, "Enable Spliting Mode"));
    editGroup("Step X: Filtering (0,0=no processing)",
              {{1035, "Lowest Frequency (Hz)"}, {1040, "Highest Frequency (Hz)"}, {1041, "Filter Slope (dB/octave)"}},
              middle);
    editGroup("Step Y: Filtering Smearing Parameters", {{1042, "Spectral Smearing (mm)"}}, middle);

    // Right column: implants, gains and the binaural settings.
    radioGroup("Number of Implants", {{1229, "Single Implant/HA"}, {1230, "Bilateral or EAS"}}, right);
    radioGroup("Which Implant", {{1231, "Left Implant/HA"}, {1232, "Right Implant/HA"}}, right);
    editGroup("Gain Control", {{1233, "Left Gain"}, {1234, "Right Gain"}}, right);
    right->addWidget(addCheck(1260, "Enable Binaural Hearing"));
    editGroup("Binaural Setting",
              {{1261, "Elevation"}, {1262, "Speech"}, {1263, "Noise"}, {1264, "Roving (dB)\nSplit Freq (Hz)"}}, right);
    right->addStretch(1);
    root->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new CSkinButton("OK", this);
    ok_->setObjectName("id1");
    ok_->setDefault(true);
    cancel_ = new CSkinButton("Cancel", this);
    cancel_->setObjectName("id2");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    root->addLayout(buttons);
    // Leads to the overridden accept(), which can refuse and leave the window open.
    connect(ok_, &QPushButton::clicked, this, &CSpeechProcessorDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CSpeechProcessorDialog::reject);

    // Handlers of the radios that do more than check themselves.
    connect(radio(1018), &QRadioButton::clicked, this, [this] { onAnalysisAllocation(0); });
    // The handlers hang on clicked, which setChecked() does not emit. showFields() can therefore
    // set the radios without starting them.
    connect(radio(1019), &QRadioButton::clicked, this, [this] { onAnalysisAllocation(1); });
    connect(radio(1034), &QRadioButton::clicked, this, [this] { onAnalysisAllocation(2); });
    connect(radio(1024), &QRadioButton::clicked, this, [this] { onCarrierAllocation(0); });
    connect(radio(1026), &QRadioButton::clicked, this, [this] { onCarrierAllocation(1); });
    connect(radio(1229), &QRadioButton::clicked, this, &CSpeechProcessorDialog::onSingle);
    connect(radio(1230), &QRadioButton::clicked, this, &CSpeechProcessorDialog::onBilateral);
    // The numbers passed are the CurrentEar values, in the same order as the ids {1231, 1232}: 0
    // for left, 1 for right.
    connect(radio(1231), &QRadioButton::clicked, this, [this] { onEar(0); });
    connect(radio(1232), &QRadioButton::clicked, this, [this] { onEar(1); });
}

namespace {

// Checks the radio of `value` among `ids` (value 0 is the first); none when
// the value names none of them.
void setRadioGroup(const std::function<QRadioButton*(int)>& radio, std::initializer_list<int> ids, int value) {
    int index = 0;
    // Only the group of the first id is switched, so the list must not be empty and its radios
    // must share one group.
    QButtonGroup* group = radio(*ids.begin())->group();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the radios are set. Without this, a value that names no radio would leave the old
    // choice standing.
    if (group) group->setExclusive(false);
    // With ids {1024, 1026} and value 1, index 0 unchecks 1024 and index 1 checks 1026. A value of
    // -1 or 2 unchecks both.
    for (int id : ids) radio(id)->setChecked(index++ == value);
    if (group) group->setExclusive(true);
}

// The inverse of setRadioGroup(): returns the position of the checked radio, or -1 when none is
// checked. With 1235 checked in {1227, 1228, 1235, 1236} the result is 2.
int radioGroupValue(const std::function<QRadioButton*(int)>& radio, std::initializer_list<int> ids) {
    int index = 0;
    for (int id : ids) {
        if (radio(id)->isChecked()) return index;
        ++index;
    }
    return -1;
}

}  // namespace

// Overwrites every edit, check box and radio group from work_, so text not yet taken is lost.
// onEar() therefore calls takeFields() first. Enabling is separate and left to the two column
// methods.
void CSpeechProcessorDialog::showFields() {
    const auto r = [this](int id) { return radio(id); };
    const CSpeechProcessor& w = work_;
    // The id order defines the stored number and must match the list in takeFields(); 1235 stands
    // before 1236 as value 2.
    setRadioGroup(r, {1227, 1228, 1235, 1236}, w.ProcessorType);
    check(1070)->setChecked(w.ProcessingEnabled != 0);
    check(1265)->setChecked(w.NoLevelAdjust != 0);
    edit(1029)->setText(numberText(w.ChannelCount));
    setRadioGroup(r, {1018, 1019, 1034}, w.AnalysisAllocation);
    edit(1020)->setText(numberText(w.AnalysisLowHz));
    edit(1021)->setText(numberText(w.AnalysisHighHz));
    // File names are shown through shown() and come back through toStored(), so the text in the
    // edit need not equal the stored string.
    edit(1023)->setText(pv::path::shown(w.AnalysisFilterFile));
    edit(1028)->setText(numberText(w.AnalysisSlope));
    edit(1025)->setText(numberText(w.EnvelopeCutoffHz));
    edit(1027)->setText(numberText(w.EnvelopeSlope));
    setRadioGroup(r, {1024, 1026}, w.CarrierAllocation);
    edit(1030)->setText(numberText(w.CarrierLowHz));
    edit(1031)->setText(numberText(w.CarrierHighHz));
    edit(1033)->setText(pv::path::shown(w.CarrierFilterFile));
    edit(1036)->setText(numberText(w.CarrierSlope));
    setRadioGroup(r, {1037, 1038, 1039}, w.CarrierType);
    check(1066)->setChecked(w.Comodulation != 0);
    edit(1068)->setText(numberText(w.F0Hz));
    check(1069)->setChecked(w.SplittingMode != 0);
    edit(1035)->setText(numberText(w.PreFilterLowHz));
    edit(1040)->setText(numberText(w.PreFilterHighHz));
    edit(1041)->setText(numberText(w.PreFilterSlope));
    edit(1042)->setText(numberText(w.SmearingMm));
    setRadioGroup(r, {1229, 1230}, w.Bilateral);
    setRadioGroup(r, {1231, 1232}, w.CurrentEar);
    edit(1233)->setText(numberText(w.LeftGainDb));
    edit(1234)->setText(numberText(w.RightGainDb));
    check(1260)->setChecked(w.BinauralEnabled != 0);
    edit(1261)->setText(numberText(w.Elevation));
    edit(1262)->setText(numberText(w.SpeechAzimuth));
    edit(1263)->setText(numberText(w.NoiseAzimuth));
    edit(1264)->setText(numberText(w.RovingOrSplit));
}

// Works in two passes: parse everything into maps, then assign to work_. A refusal in the first
// pass leaves work_ exactly as it was, which onEar() relies on when it restores the old ear.
bool CSpeechProcessorDialog::takeFields() {
    // Every value is parsed and checked before any field changes.
    std::map<int, int> ints;
    for (const IntField& f : kIntFields) {
        // intValue() shows the message and moves the focus itself, so callers just stop on false.
        const std::optional<int> v = fields_.intValue(f.id, f.low, f.high);
        if (!v) return false;
        ints[f.id] = *v;
    }
    std::map<int, double> doubles;
    for (const RealField& f : kRealFields) {
        const std::optional<double> v = fields_.doubleValue(f.id, f.low, f.high);
        if (!v) return false;
        doubles[f.id] = *v;
    }

    const auto r = [this](int id) { return radio(id); };
    CSpeechProcessor& w = work_;
    w.ProcessorType = radioGroupValue(r, {1227, 1228, 1235, 1236});
    w.ProcessingEnabled = check(1070)->isChecked() ? 1 : 0;
    w.NoLevelAdjust = check(1265)->isChecked() ? 1 : 0;
    // operator[] yields 0 for a missing key without any error, so each number read from the maps
    // below must have its row in kIntFields or kRealFields.
    w.ChannelCount = ints[1029];
    w.AnalysisAllocation = radioGroupValue(r, {1018, 1019, 1034});
    w.AnalysisLowHz = doubles[1020];
    w.AnalysisHighHz = doubles[1021];
    w.AnalysisFilterFile = pv::path::toStored(edit(1023)->text(), w.AnalysisFilterFile);
    w.AnalysisSlope = ints[1028];
    w.EnvelopeCutoffHz = doubles[1025];
    w.EnvelopeSlope = ints[1027];
    w.CarrierAllocation = radioGroupValue(r, {1024, 1026});
    w.CarrierLowHz = doubles[1030];
    w.CarrierHighHz = doubles[1031];
    w.CarrierFilterFile = pv::path::toStored(edit(1033)->text(), w.CarrierFilterFile);
    w.CarrierSlope = ints[1036];
    w.CarrierType = radioGroupValue(r, {1037, 1038, 1039});
    w.Comodulation = check(1066)->isChecked() ? 1 : 0;
    w.F0Hz = doubles[1068];
    w.SplittingMode = check(1069)->isChecked() ? 1 : 0;
    w.PreFilterLowHz = doubles[1035];
    w.PreFilterHighHz = doubles[1040];
    w.PreFilterSlope = doubles[1041];
    w.SmearingMm = doubles[1042];
    w.Bilateral = radioGroupValue(r, {1229, 1230});
    // Takes the ear from the radios, which after a click already name the new one. onEar() has to
    // undo this before it stores the values.
    w.CurrentEar = radioGroupValue(r, {1231, 1232});
    w.LeftGainDb = doubles[1233];
    w.RightGainDb = doubles[1234];
    w.BinauralEnabled = check(1260)->isChecked() ? 1 : 0;
    w.Elevation = ints[1261];
    w.SpeechAzimuth = ints[1262];
    w.NoiseAzimuth = ints[1263];
    w.RovingOrSplit = doubles[1264];
    return true;
}

// Enables the frequency edits for allocation 0, and the file name with its Browse button for
// allocation 1. It reads work_, not the radios, so work_ must be up to date.
void CSpeechProcessorDialog::enableAnalysisColumn() {
    // Allocation 2 leaves the controls as they are.
    if (work_.AnalysisAllocation != 0 && work_.AnalysisAllocation != 1) return;
    const bool greenwood = work_.AnalysisAllocation == 0;
    edit(1020)->setEnabled(greenwood);
    edit(1021)->setEnabled(greenwood);
    edit(1023)->setEnabled(!greenwood);
    // The Browse button has no typed lookup of its own, so it is reached through the map directly.
    controls_[1022]->setEnabled(!greenwood);
}

void CSpeechProcessorDialog::enableCarrierColumn() {
    // Any other value, such as the -1 of a group with nothing checked, leaves the controls in
    // their present state.
    if (work_.CarrierAllocation != 0 && work_.CarrierAllocation != 1) return;
    const bool greenwood = work_.CarrierAllocation == 0;
    edit(1030)->setEnabled(greenwood);
    edit(1031)->setEnabled(greenwood);
    edit(1033)->setEnabled(!greenwood);
    controls_[1032]->setEnabled(!greenwood);
}

// Sets the controls itself instead of calling enableAnalysisColumn(), which returns early for
// allocation 2. A click on 1034 thus disables the frequencies and enables the file name, just as
// allocation 1 does.
void CSpeechProcessorDialog::onAnalysisAllocation(int allocation) {
    work_.AnalysisAllocation = allocation;
    const bool greenwood = allocation == 0;
    edit(1020)->setEnabled(greenwood);
    edit(1021)->setEnabled(greenwood);
    edit(1023)->setEnabled(!greenwood);
    controls_[1022]->setEnabled(!greenwood);
}

void CSpeechProcessorDialog::onCarrierAllocation(int allocation) {
    // Must be set before the call below, which decides from work_.
    work_.CarrierAllocation = allocation;
    enableCarrierColumn();
}

// CurrentEar and the checked ear radio stay as they are, so a later return to bilateral finds the
// same ear selected.
void CSpeechProcessorDialog::onSingle() {
    work_.Bilateral = 0;
    radio(1231)->setEnabled(false);
    radio(1232)->setEnabled(false);
}

void CSpeechProcessorDialog::onBilateral() {
    work_.Bilateral = 1;
    radio(1231)->setEnabled(true);
    radio(1232)->setEnabled(true);
    // When CurrentEar is already 0 or 1, onEar() returns at once and the fields keep their
    // contents. Only another value gets past that test, and it is treated as a change to ear 1.
    onEar(work_.CurrentEar == 0 ? 0 : 1);
}

void CSpeechProcessorDialog::onEar(int ear) {
    // A click on the radio already checked still emits clicked; returning here keeps the entries
    // from being stored and reloaded.
    if (work_.CurrentEar == ear) return;
    // Saved before takeFields(), which overwrites CurrentEar. Going from left to right, leaving is
    // 0 while takeFields() sets CurrentEar to 1.
    const int leaving = work_.CurrentEar;
    if (!takeFields()) {
        // Keep the ear whose values could not be taken.
        setRadioGroup([this](int id) { return radio(id); }, {1231, 1232}, leaving);
        return;
    }
    // The radio already names the new ear; the values shown belong to the
    // ear being left.
    work_.CurrentEar = leaving;
    // Must run before the load below, which replaces the values in work_ with those of the other
    // ear.
    work_.StoreCurrentEar();
    if (ear == 0)
        work_.LoadLeftEarSettings();
    else
        work_.LoadRightEarSettings();
    // The loaded ear may use other allocations, so the enabled state of both columns is refreshed
    // along with the texts.
    showFields();
    enableAnalysisColumn();
    enableCarrierColumn();
}

void CSpeechProcessorDialog::onBrowseAnalysis() {
    // A number that is refused stops the handler before the file window opens.
    if (!takeFields()) return;
    const QString path = chooser_(this, FileRequest{"Opening Carrier File", "*.fil;*.vpd",
                                                    "Filter or Vocoder Files (*.fil *.vpd);;MRV files (*.fil);;"
                                                    "Vocoder Parameter Data (*.vpd);;All Files (*)",
                                                    "FIL"});
    if (path.isEmpty()) return;
    // Both the setting and the edit are updated, because the next takeFields() reads the name from
    // the edit again.
    work_.AnalysisFilterFile = pv::path::toStored(path);
    edit(1023)->setText(path);
    if (work_.AnalysisAllocation == 2) work_.LoadCustomParameters();
}

void CSpeechProcessorDialog::onBrowseCarrier() {
    if (!takeFields()) return;
    const QString path = chooser_(this, FileRequest{"Opening Carrier File", "*.fil",
                                                    "MRV files (*.fil);;Text Files (*.txt);;Configure Files (*.con);;"
                                                    "Data Files (*.txt *.con);;All Files (*)",
                                                    "FIL"});
    // Cancel keeps the old file name, but the other entries have already been taken into work_
    // above.
    if (path.isEmpty()) return;
    work_.CarrierFilterFile = pv::path::toStored(path);
    edit(1033)->setText(path);
}

// Takes the fields, stores the shown ear, checks the settings and only then writes to the target.
// Each early return leaves the window open and the target untouched.
void CSpeechProcessorDialog::accept() {
    if (!takeFields()) return;
    // Stores the values just taken under the ear shown, as onEar() does on a change, so the copy
    // made below includes them.
    work_.StoreCurrentEar();
    // Settings that would give no meaningful sound keep the dialog open.
    if (const std::string problem = work_.ProcessingSettingsProblem(); !problem.empty()) {
        pv::messageBox(problem, pv::MbOk | pv::MbIconWarning);
        return;
    }
    target_ = work_;
    QDialog::accept();
}
