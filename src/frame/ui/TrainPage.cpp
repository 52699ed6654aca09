/*
 * Builds, fills and reads back the page from two tables that tie a control's id and label to a
 * member of the settings. The constructor loads a working copy into the controls, two handlers
 * keep dependent controls in line, and takeValues gathers everything into that copy. The caller's
 * settings stay unchanged until commit.
 */
#include "frame/ui/TrainPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pointer to member lets one loop load or store a whole group, so a new check box needs only a
// new row in the table.
struct CheckField {
    int id;
    const char* text;
    int CPageTrain::*field;
};
constexpr CheckField kChecks[] = {
    {1092, "Repeat Confused Pair Sounds", &CPageTrain::RepeatConfusedPair},
    {1128, "Repeat Sounds until Correct Choice", &CPageTrain::RepeatUntilCorrect},
    {1086, "Alternatives by Confusion Matrix", &CPageTrain::FoilsFromConfusions},
    {1127, "Enable 3 Alternative-Forced-Choice", &CPageTrain::ForcedChoice},
    {1088, "&Show the Right/Wrong Answer", &CPageTrain::ShowRightWrong},
    {1089, "&Show the Correct Answer", &CPageTrain::ShowCorrectAnswer},
    {1090, "&Show the Percent Correct", &CPageTrain::ShowPercentCorrect},
    {1091, "&Play Sound on Mouse Moving", &CPageTrain::HoverPractice},
    {1087, "Display The Message Window", &CPageTrain::ShowMessageWindow},
};
struct IntField {
    int id;
    const char* label;
    int CPageTrain::*field;
};
constexpr IntField kCounts[] = {
    {1045, "After Wrong Choice", &CPageTrain::PlaysAfterWrong},
    {1046, "After Correct Choice", &CPageTrain::PlaysAfterCorrect},
    {1125, "During Preview", &CPageTrain::PlaysDuringPreview},
};
// These ids must also appear in kChecks, which creates the boxes that OnRepeatConfusedPair sets.
constexpr int kFeedbackChecks[] = {1087, 1088, 1089, 1090};

}  // namespace

CTrainPage::CTrainPage(CPageTrain& settings, QWidget* parent)
    : COptionPage("Training Protocol", parent), target_(settings), work_(settings) {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    for (const CheckField& c : kChecks) addCheck(left, c.id, c.text);
    left->addStretch();
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* times = new QGroupBox("Presentation Times", this);
    auto* timesForm = new QFormLayout(times);
    for (const IntField& f : kCounts) addEdit(timesForm, f.id, f.label);
    right->addWidget(times);
    auto* preview = new QFormLayout;
    addCombo(preview, 1161, "Talker Selection for Preview Protocol",
             {"Fixed Talker (different from TEST)", "Same as TEST Talker ", "Random Talker for Each Token"});
    addCombo(preview, 1162, "Fixed Preview Talker");
    addCombo(preview, 1120, "Speech Tokens for Preview", {"Tokens from One Talker", "Tokens from All Talkers"});
    right->addLayout(preview);
    right->addStretch();
    layout->addLayout(right);

    for (const CheckField& c : kChecks) setChecked(c.id, work_.*c.field);
    for (const IntField& f : kCounts) setInt(f.id, work_.*f.field);
    setIndex(1161, work_.PreviewTalkerMode);
    setIndex(1120, work_.PreviewTokenSource);
    // OnInitDialog: the enabled controls, and the talker list.
    combo(1161)->setEnabled(work_.TalkerListOn != 0);
    check(1086)->setEnabled(work_.FoilsFromConfusionsOn != 0);
    // The count is limited to the names there are, which keeps the iterator range below inside the
    // container; a negative count gives an empty list.
    const int talkers = std::clamp(work_.TalkerCount, 0, static_cast<int>(work_.TalkerNames.size()));
    fillCombo(1162, std::vector<std::string>(work_.TalkerNames.begin(), work_.TalkerNames.begin() + talkers));
    setIndex(1162, work_.PreviewTalker);
    // Called by hand because the signal is connected only below, and the talker list needs its
    // enabled state from the start.
    OnPreviewTalkerMode();

    // Connected after loading: otherwise a stored "Repeat Confused Pair Sounds" would switch on
    // all four feedback boxes and hide their own stored values.
    connect(check(1092), &QCheckBox::toggled, this, &CTrainPage::OnRepeatConfusedPair);
    connect(combo(1161), &QComboBox::currentIndexChanged, this, &CTrainPage::OnPreviewTalkerMode);
}

// Works both ways: clearing the box clears the four switches too. They can still be changed one by
// one afterwards.
void CTrainPage::OnRepeatConfusedPair() {
    const int on = checked(1092);
    for (int id : kFeedbackChecks) setChecked(id, on);
}

void CTrainPage::OnPreviewTalkerMode() {
    // Index 0 is "Fixed Talker"; the list also stays off when the settings switch talker lists
    // off.
    combo(1162)->setEnabled(work_.TalkerListOn != 0 && combo(1161)->currentIndex() == 0);
}

bool CTrainPage::takeValues() {
    // Values are gathered in a local copy, so a count that is refused halfway leaves work_ as it
    // was.
    CPageTrain w = work_;
    for (const IntField& f : kCounts) {
        const auto v = intValue(f.id);
        if (!v) return false;
        w.*f.field = *v;
    }
    for (const CheckField& c : kChecks) w.*c.field = checked(c.id);
    w.PreviewTalkerMode = index(1161, w.PreviewTalkerMode);
    // An empty talker list keeps the stored talker.
    w.PreviewTalker = index(1162, w.PreviewTalker);
    w.PreviewTokenSource = index(1120, w.PreviewTokenSource);
    work_ = w;
    return true;
}
