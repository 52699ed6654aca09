/*
 * Builds an options page from tables that tie control numbers to members of CPageShow, so the same
 * rows create the controls, fill them and read them back. Values travel from the controls into a
 * local copy, from there into work_ once every number has been accepted, and into target_ only at
 * commit. takeValues therefore has to succeed before commit, or the edits are not carried over.
 */
#include "frame/ui/ShowPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One number field: control number, label and the member it edits. A new row in a table is enough,
// since the constructor and takeValues both loop over the tables.
struct IntField {
    int id;
    const char* label;
    int CPageShow::*field;
};

constexpr IntField kCounts[] = {
    {1041, "Test Signal", &CPageShow::PresentationCount},
    {1050, "Stimulus Set Repeats", &CPageShow::SetRepeats},
    {1049, "Maximum Signal Repeats", &CPageShow::MaxRepeats},
};
constexpr IntField kDelays[] = {
    {1036, "BEFORE Test Signal", &CPageShow::PreTestDelay},
    {1047, "BETWEEN Repeats", &CPageShow::RepeatGap},
    {1042, "BEFORE Warning Signal", &CPageShow::PreWarningDelay},
    {1043, "Between Audio Feedback", &CPageShow::FeedbackGap},
    {1040, "AFTER Audio Feedback", &CPageShow::PostFeedbackDelay},
};
// The flags are int members as well; the rows appear on the page in table order.
struct CheckField {
    int id;
    const char* text;
    int CPageShow::*field;
};
constexpr CheckField kChecks[] = {
    {1093, "Adaptive Subset Protocol", &CPageShow::AdaptiveSubset},
    {1095, "Present Stimuli Randomly", &CPageShow::RandomOrder},
    {1097, "Automatic Subject", &CPageShow::AutomaticSubject},
    {1098, "Printing Results Automatically", &CPageShow::AutoPrint},
    {1156, "&Audio Sounds Only", &CPageShow::AudioOnly},
};

}  // namespace

CShowPage::CShowPage(CPageShow& settings, QWidget* parent)
    : COptionPage("Speech Stimuli", parent), target_(settings), work_(settings) {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* counts = new QGroupBox("Number of Presentations", this);
    auto* countForm = new QFormLayout(counts);
    for (const IntField& f : kCounts) addEdit(countForm, f.id, f.label);
    left->addWidget(counts);
    auto* delays = new QGroupBox("Delays (ms)", this);
    auto* delayForm = new QFormLayout(delays);
    for (const IntField& f : kDelays) addEdit(delayForm, f.id, f.label);
    left->addWidget(delays);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    for (const CheckField& c : kChecks) addCheck(right, c.id, c.text);
    auto* video = new QFormLayout;
    // The stored VideoSize is used directly as the list index, so the order of the items is part
    // of the setting: 2 is "Normal Size (100%)". The play rate below works the same way.
    addCombo(video, 1154, "Video Size",
             {"Half Size (50%)", "Three Quarter Size (75%)", "Normal Size (100%)", "Double Size (200%)",
              "Window Size"});
    addCombo(video, 1155, "Play Rate for Video",
             {"Normal Play Rate", "Half Play Rate (Slow)", "Double Play Rate (Fast)"});
    right->addLayout(video);
    right->addStretch();
    layout->addLayout(right);

    // The setters name a control by its number, so they run after the calls that create the
    // controls.
    for (const IntField& f : kCounts) setInt(f.id, work_.*f.field);
    for (const IntField& f : kDelays) setInt(f.id, work_.*f.field);
    for (const CheckField& c : kChecks) setChecked(c.id, work_.*c.field);
    setIndex(1154, work_.VideoSize);
    setIndex(1155, work_.VideoRate);
}

bool CShowPage::takeValues() {
    // Filled in place of work_, so a rejected number halfway through leaves the earlier values
    // whole.
    CPageShow w = work_;
    for (const IntField& f : kCounts) {
        // Only the test signal count has its own limits, 1 to 10; the other numbers use the
        // default range of intValue.
        const auto v = f.id == 1041 ? intValue(f.id, 1, 10) : intValue(f.id);
        if (!v) return false;
        w.*f.field = *v;
    }
    for (const IntField& f : kDelays) {
        const auto v = intValue(f.id);
        if (!v) return false;
        w.*f.field = *v;
    }
    for (const CheckField& c : kChecks) w.*c.field = checked(c.id);
    w.VideoSize = index(1154, w.VideoSize);
    w.VideoRate = index(1155, w.VideoRate);
    work_ = w;
    return true;
}
