/*
 * Keeps the page's controls and a working copy of the settings in step. Most handlers follow the
 * same path: readLists pulls the check box and lists into the copy, the rules between the fields
 * are applied there, and showLists puts the result back. With adaptive training on, the chosen
 * level's row overrides difficulty, number of choices, similarity and the three position modes.
 * The two number fields stay in their edits until takeValues checks them, and the caller's
 * settings change only in commit.
 */
#include "frame/ui/TetrisPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "document/DocLimits.h"
#include "document/SystemColors.h"
#include "frame/ui/SkinButton.h"
#include "platform/Text1252.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }
constexpr int kPositionIds[3] = {1085, 1086, 1087};

}  // namespace

CTetrisPage::CTetrisPage(CPageTetris& settings, QWidget* parent)
    : COptionPage("WORD Training", parent), target_(settings), work_(settings) {
    auto* layout = new QVBoxLayout(this);
    addCheck(layout, 1139, "Enable Progressive Adapative Training Procedure");
    auto* form = new QFormLayout;
    addCombo(form, 1136, "Level of Difficulty",
             {"Easy (All Phonemes are Different)", "Medium (One Phoneme is Same)", "Hard (One Phoneme is Different)",
              "Random (All Criterions)"});
    addCombo(form, 1163, "The Number of Choices",
             {"2 (TWO) Different Words", "4 (FOUR) Different Words", "6 (SIX) Different Words",
              "9 (NINE) Different Words", "12 Different Words", "16 Different Words", "20 Different Words"});
    addCombo(form, 1153, "Level Similarity or Difference");
    addCombo(form, 1154, "Matrix Tracking for Following Phoneme");
    addEdit(form, 1146, "Trial Number in Each Session");
    addEdit(form, 1142, "Scores to the  Next Level");
    addCombo(form, 1159, "Current Training Levels");
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        positions_[k] = new CSkinButton(this);
        positions_[k]->setObjectName(QString("id%1").arg(kPositionIds[k]));
        positions_[k]->setMinimumHeight(40);
        buttons->addWidget(positions_[k]);
    }
    layout->addLayout(buttons);
    layout->addStretch();

    // OnInitDialog.
    setInt(1146, work_.TrialsPerSession);
    setDouble(1142, work_.ScoreToNextLevel);
    // The list shows levels from 1 while CurrentLevel counts from 0: a count of 5 gives "1" to
    // "5", and index 2 is level "3". A negative count gives an empty list.
    const int levels = std::clamp(work_.LevelCount, 0, CPageTetris::MaxLevels);
    std::vector<std::string> levelItems;
    for (int i = 1; i <= levels; ++i) levelItems.push_back(std::to_string(i));
    fillCombo(1159, levelItems);
    fillCombo(1153, {work_.PositionNames[0], work_.PositionNames[1], work_.PositionNames[2], "Either Phoneme"});
    fillCombo(1154, {work_.PositionNames[0], work_.PositionNames[1], work_.PositionNames[2]});
    // The row is taken before showLists, so the page opens with the level's values. The position
    // modes keep their stored values here; OnCurrentLevel is what replaces them from the row.
    if (work_.AdaptiveTraining) takeLevelRow();
    if (!work_.LevelsAvailable) work_.AdaptiveTraining = 0;
    check(1139)->setEnabled(work_.LevelsAvailable != 0);
    edit(1142)->setEnabled(false);
    combo(1159)->setEnabled(work_.AdaptiveTraining != 0);
    showLists();
    enableSimilarity();

    // Adds 30 (0x1E) to each of the three colour bytes for a lighter shade. This holds while no
    // byte exceeds 225, as a larger one would carry into its neighbour.
    const std::uint32_t hover = static_cast<std::uint32_t>(pv::ButtonFaceColor) + 0x1E1E1Eu;
    const char* modeItems[3] = {"&Across Category", "&Within Category", "&Random Selection"};
    for (int k = 0; k < 3; ++k) {
        CSkinButton* b = positions_[k];
        b->setEnabled(work_.PositionButtonsOn != 0);
        b->SetColor(0, hover);
        auto* menu = new QMenu(b);
        for (int m = 0; m < 3; ++m) {
            QAction* a = menu->addAction(modeItems[m]);
            a->setData(32876 + m);
            // Button and mode are captured by value, because the loop variables are gone when the
            // menu is used.
            connect(a, &QAction::triggered, this, [this, k, m] { OnPositionMode(k, m); });
        }
        b->SetMenu(menu);
        b->SetFlat(false);
    }
    // The names must be set before setCaptions, which builds the button texts from them.
    work_.SelectionModeNames = {"Across Category", "Within Category", "Random Selection"};
    setCaptions();
    // The rule sets the enabled state of all three buttons, so it runs only when they are switched
    // on as a group; otherwise it would enable buttons disabled above.
    if (work_.PositionButtonsOn) applyPositionRule();

    // Connected last, so that filling the controls above does not run the handlers on a half-built
    // page.
    connect(check(1139), &QCheckBox::toggled, this, &CTetrisPage::OnAdaptiveTraining);
    connect(combo(1159), &QComboBox::activated, this, &CTetrisPage::OnCurrentLevel);
    connect(combo(1153), &QComboBox::activated, this, &CTetrisPage::OnSimilarPhoneme);
    connect(combo(1136), &QComboBox::activated, this, &CTetrisPage::OnLevelMode);
}

// The stored value goes along as the fallback for a list without a selection, such as the level
// list when there are no levels.
void CTetrisPage::readLists() {
    work_.AdaptiveTraining = checked(1139);
    work_.LevelMode = index(1136, work_.LevelMode);
    work_.LevelIndex = index(1163, work_.LevelIndex);
    work_.SimilarPhoneme = index(1153, work_.SimilarPhoneme);
    work_.TrackedPhoneme = index(1154, work_.TrackedPhoneme);
    work_.CurrentLevel = index(1159, work_.CurrentLevel);
}

// The lists are silenced while they are set, so that these changes are not taken for the user's
// choices. The check box is not, but after readLists it already has this state and does not toggle
// again.
void CTetrisPage::showLists() {
    for (int id : {1136, 1163, 1153, 1154, 1159}) combo(id)->blockSignals(true);
    setChecked(1139, work_.AdaptiveTraining);
    setIndex(1136, work_.LevelMode);
    setIndex(1163, work_.LevelIndex);
    setIndex(1153, work_.SimilarPhoneme);
    setIndex(1154, work_.TrackedPhoneme);
    setIndex(1159, work_.CurrentLevel);
    for (int id : {1136, 1163, 1153, 1154, 1159}) combo(id)->blockSignals(false);
}

// The first three columns of a level row are list indexes, clamped to their lists. A row starting
// 1, 2, 0 means four words, "Hard" and the first phoneme position.
void CTetrisPage::takeLevelRow() {
    const int row = std::clamp(work_.CurrentLevel, 0, CPageTetris::MaxLevels - 1);
    const auto& r = work_.LevelRows[at(row)];
    work_.LevelIndex = std::clamp(r[0], 0, static_cast<int>(std::size(pv::LevelChoiceCounts)) - 1);
    work_.LevelMode = std::clamp(r[1], 0, 3);
    work_.SimilarPhoneme = std::clamp(r[2], 0, 3);
}

void CTetrisPage::setCaptions() {
    for (int k = 0; k < 3; ++k) {
        const int mode = std::clamp(work_.PositionModes[at(k)], 0, 2);
        positions_[k]->setText(
            pv::fromLatin(work_.PositionCaptions[at(k)] + " - " + work_.SelectionModeNames[at(mode)]));
    }
}

// Difficulty 2 leaves on only the button of the chosen phoneme, and difficulty 1 turns only that
// one off. With phoneme 1 chosen, "Hard" leaves button 1 and "Medium" leaves buttons 0 and 2.
// "Either Phoneme" is 3 and matches no button, so "Hard" turns all off and "Medium" leaves all on.
void CTetrisPage::applyPositionRule() {
    for (int k = 0; k < 3; ++k) {
        bool on = true;
        if (work_.LevelMode == 2 && work_.SimilarPhoneme != k) on = false;
        if (work_.LevelMode == 1 && work_.SimilarPhoneme == k) on = false;
        positions_[k]->setEnabled(on);
    }
}

// Only "Medium" and "Hard" single out one phoneme; the other two difficulties have no use for the
// choice.
void CTetrisPage::enableSimilarity() { combo(1153)->setEnabled(work_.LevelMode == 1 || work_.LevelMode == 2); }

void CTetrisPage::OnAdaptiveTraining() {
    readLists();
    combo(1159)->setEnabled(work_.AdaptiveTraining != 0);
    // The score can be edited only while training adapts and the settings do not fix it.
    edit(1142)->setEnabled(work_.AdaptiveTraining != 0 && work_.LevelScoreFixed == 0);
    OnCurrentLevel();
}

void CTetrisPage::OnCurrentLevel() {
    readLists();
    if (work_.AdaptiveTraining) {
        takeLevelRow();
        const auto& r = work_.LevelRows[at(std::clamp(work_.CurrentLevel, 0, CPageTetris::MaxLevels - 1))];
        // Columns 3 to 5 hold the selection mode of each position button.
        work_.PositionModes = {std::clamp(r[3], 0, 2), std::clamp(r[4], 0, 2), std::clamp(r[5], 0, 2)};
        setCaptions();
        enableSimilarity();
        if (work_.PositionButtonsOn) applyPositionRule();
    }
    showLists();
}

// Keeps the tracked phoneme one that varies. In "Hard" it follows the differing phoneme. In
// "Medium" it moves on when it equals the phoneme that stays the same: 2 becomes (2 + 1) % 3 = 0.
// "Either Phoneme" leaves it alone, as the tracking list has no such entry.
void CTetrisPage::OnSimilarPhoneme() {
    readLists();
    if (work_.PositionButtonsOn) applyPositionRule();
    if (work_.LevelMode == 2 && work_.SimilarPhoneme < 3) {
        work_.TrackedPhoneme = work_.SimilarPhoneme;
    } else if (work_.LevelMode == 1 && work_.SimilarPhoneme < 3 && work_.SimilarPhoneme == work_.TrackedPhoneme) {
        work_.TrackedPhoneme = (work_.SimilarPhoneme + 1) % 3;
    }
    showLists();
}

// No showLists is needed here, since the copy holds just what the controls show.
void CTetrisPage::OnLevelMode() {
    readLists();
    enableSimilarity();
    if (work_.PositionButtonsOn) applyPositionRule();
}

void CTetrisPage::OnPositionMode(int k, int mode) {
    if (k < 0 || k > 2 || mode < 0 || mode > 2) return;
    work_.PositionModes[at(k)] = mode;
    setCaptions();
}

// Both numbers are checked before the copy changes, so a refused one leaves it as it was. The
// score is read even while its field is disabled.
bool CTetrisPage::takeValues() {
    const auto trials = intValue(1146);
    if (!trials) return false;
    // The status file takes the score back only inside this range.
    const auto score = doubleValue(1142, -pv::MaxPlainValue, pv::MaxPlainValue);
    if (!score) return false;
    readLists();
    work_.TrialsPerSession = *trials;
    work_.ScoreToNextLevel = *score;
    return true;
}
