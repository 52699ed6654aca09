/*
 * Builds the modal windows shown around a change of training level and wraps each in one blocking
 * call. QtLevelDialogs creates a dialog on the stack, sets its public values and runs it. The
 * three level messages copy those values into their labels when they are shown, so the values must
 * be set before exec. The question whether to continue an earlier training takes no values; its
 * result code is turned into a pv::TrainingChoice.
 */
#include "run/ui/LevelDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/Text1252.h"
#include "platform/ui/Picture.h"

namespace {

const char* const kRestText = "Take a rest if you feel tired or bored.\nOtherwise, press F2 to continue your adventure.";

QLabel* text(const char* t, QWidget* parent) { return new QLabel(pv::fromLatin(t), parent); }

// A framed label for one value. The object name lets it be found among the dialog's children, and
// the minimum width keeps the frame visible while the text is empty or short.
QLabel* field(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(60);
    return l;
}

// As the default button it also answers the Enter key. The dialog is its parent and deletes it.
QPushButton* makeOkButton(QDialog* dialog) {
    auto* ok = new QPushButton("OK", dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}

// Equal stretches on both sides keep the widget in the middle at any dialog width. The row has no
// parent yet; the caller's addLayout takes ownership.
QHBoxLayout* centred(QWidget* w) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

QString levelScoreText(double percent) { return QString::fromStdString(pv::format("%.15g", percent)); }

// ---- welcome to the next level ------------------------------------------------

const char* const CWelcomeLevelDlg::Title = "Welcome to the Next Level";
const char* const CWelcomeLevelDlg::Congratulations =
    "Congratulations!\n\nYou have successfully advanced to the Next Level:";

CWelcomeLevelDlg::CWelcomeLevelDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(pv::fromLatin(Title));
    setModal(true);
    current_ = field("currentLevel", this);
    total_ = field("totalLevels", this);
    ok_ = makeOkButton(this);
    auto* values = new QGridLayout;
    values->addWidget(text("Current Level:", this), 0, 0);
    values->addWidget(current_, 0, 1);
    values->addWidget(text("Total Levels: ", this), 1, 0);
    values->addWidget(total_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text(Congratulations, this));
    layout->addLayout(values);
    layout->addWidget(text(kRestText, this));
    layout->addLayout(centred(ok_));
}

// The values are set after construction, so the labels are filled here and not in the constructor.
// A value changed while the dialog is open does not appear until it is shown again.
void CWelcomeLevelDlg::showEvent(QShowEvent* event) {
    current_->setText(QString::number(CurrentLevel));
    total_->setText(QString::number(TotalLevels));
    QDialog::showEvent(event);
}

// ---- thanks: the level is kept ------------------------------------------------------

const char* const CThanksDlg::Title = "Thanks!";

CThanksDlg::CThanksDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(pv::fromLatin(Title));
    setModal(true);
    current_ = field("currentLevel", this);
    needed_ = field("scoreNeeded", this);
    score_ = field("yourScore", this);
    ok_ = makeOkButton(this);
    auto* values = new QGridLayout;
    values->addWidget(text("Current Level = ", this), 0, 0);
    values->addWidget(current_, 0, 1);
    values->addWidget(text("Score Needed (%) = ", this), 1, 0);
    values->addWidget(needed_, 1, 1);
    values->addWidget(text("Your Score (%) = ", this), 2, 0);
    values->addWidget(score_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text("Thank you very much for your hardworking.", this));
    layout->addLayout(values);
    layout->addWidget(text(kRestText, this));
    layout->addLayout(centred(ok_));
}

// Both percentages go through levelScoreText, so the needed and the reached score are written in
// the same form and can be compared by eye.
void CThanksDlg::showEvent(QShowEvent* event) {
    current_->setText(QString::number(CurrentLevel));
    needed_->setText(levelScoreText(ScoreNeeded));
    score_->setText(levelScoreText(YourScore));
    QDialog::showEvent(event);
}

// ---- level adjustment: the level goes down --------------------------------------------

const char* const CLevelAdjustmentDlg::Title = "Level Adjustment.";
const char* const CLevelAdjustmentDlg::TooDifficult =
    "The current Level seems to be too difficult!\nPlease try the previous level again.\nThank you very much for "
    "your hard working!";

CLevelAdjustmentDlg::CLevelAdjustmentDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(pv::fromLatin(Title));
    setModal(true);
    current_ = field("currentLevel", this);
    ok_ = makeOkButton(this);
    auto* level = new QHBoxLayout;
    level->addWidget(text("Current Level #", this));
    level->addWidget(current_);
    level->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(level);
    layout->addWidget(text(TooDifficult, this));
    layout->addWidget(text(kRestText, this));
    layout->addLayout(centred(ok_));
}

// Shows CurrentLevel exactly as the caller set it; no level is lowered here.
void CLevelAdjustmentDlg::showEvent(QShowEvent* event) {
    current_->setText(QString::number(CurrentLevel));
    QDialog::showEvent(event);
}

// ---- continue the previous training or start a new one ------------------------------------

const char* const CContinueTrainingDlg::Title = "Continue Previous Training or Start New Training Sessions";
const char* const CContinueTrainingDlg::PreviousText =
    "Press <Previous Training> \nif you want to continue your previous training sessions\n which is automatically "
    "saved by the program, \ne.g. your own setting and training levels.";
const char* const CContinueTrainingDlg::NewText =
    "Press <New Training>\nif you want to start a totally new training session \nwhich is determined by the "
    "predefined status setting.";

// Offers two ways out besides closing the window: "Previous Training" accepts the dialog, "New
// Training" ends it with a result code of its own. The first is the default button, so Enter
// continues the earlier training.
CContinueTrainingDlg::CContinueTrainingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(pv::fromLatin(Title));
    setModal(true);
    // Loaded once and kept for repainting. If the image is null, paintEvent leaves the normal
    // dialog background.
    background_ = pv::bitmapResource(440).image();

    // Texts are drawn over the dialog's pattern.
    auto* previousText = text(PreviousText, this);
    auto* newText = text(NewText, this);
    // Keeps the labels from filling their own rectangles, which would cover the pattern painted by
    // the dialog.
    previousText->setAttribute(Qt::WA_TranslucentBackground);
    newText->setAttribute(Qt::WA_TranslucentBackground);

    previous_ = new CSkinButton("&Previous Training", this);
    previous_->setObjectName("previousTraining");
    new_ = new CSkinButton("&New Training", this);
    new_->setObjectName("newTraining");
    // Red caption, blue while hovered (Windows colour values 0x00BBGGRR).
    previous_->SetColor(CSkinButton::NormalText, 0x0000FF, false);
    previous_->SetColor(CSkinButton::HotText, 0xFF0000, false);
    previous_->SetTooltipText("Press me to Continue the Training");
    new_->SetTooltipText("Press me to Start NEW Training Session!");
    previous_->setDefault(true);
    connect(previous_, &QPushButton::clicked, this, &QDialog::accept);
    // Needs a lambda because done takes the result code, which the clicked signal does not supply.
    connect(new_, &QPushButton::clicked, this, [this] { done(NewTrainingResult); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(previousText, 0, 0);
    grid->addWidget(newText, 0, 1);
    grid->addWidget(previous_, 1, 0, Qt::AlignHCenter);
    grid->addWidget(new_, 1, 1, Qt::AlignHCenter);
}

// Closing the window or pressing Escape rejects the dialog and so ends as Undecided, as does any
// unknown code. NewTrainingResult must differ from QDialog's Accepted and Rejected for the three
// outcomes to stay apart.
pv::TrainingChoice CContinueTrainingDlg::choiceOf(int result) {
    if (result == QDialog::Accepted) return pv::TrainingChoice::Previous;
    if (result == NewTrainingResult) return pv::TrainingChoice::New;
    return pv::TrainingChoice::Undecided;
}

void CContinueTrainingDlg::paintEvent(QPaintEvent* event) {
    if (!background_.isNull()) {
        QPainter p(this);
        // An image brush repeats itself, so a small bitmap covers a dialog of any size. The
        // painter goes out of scope before the base class handles the event, and the child widgets
        // are painted afterwards, on top.
        p.fillRect(rect(), QBrush(background_));
    }
    QDialog::paintEvent(event);
}

// ---- the dialogs as modal windows ----------------------------------------------------

void QtLevelDialogs::WelcomeLevel(int currentLevel, int totalLevels) {
    // The dialog lives only for this call. OK and closing the window count the same here, as the
    // result of exec is not used.
    CWelcomeLevelDlg dlg(parent_);
    dlg.CurrentLevel = currentLevel;
    dlg.TotalLevels = totalLevels;
    dlg.exec();
}

void QtLevelDialogs::Thanks(int currentLevel, double scoreNeeded, double yourScore) {
    CThanksDlg dlg(parent_);
    dlg.CurrentLevel = currentLevel;
    dlg.ScoreNeeded = scoreNeeded;
    dlg.YourScore = yourScore;
    dlg.exec();
}

void QtLevelDialogs::LevelAdjustment(int currentLevel) {
    CLevelAdjustmentDlg dlg(parent_);
    dlg.CurrentLevel = currentLevel;
    dlg.exec();
}

pv::TrainingChoice QtLevelDialogs::ContinueTraining() {
    // Blocks until the user has decided; the result code is read by choiceOf, so callers never see
    // Qt's own codes.
    CContinueTrainingDlg dlg(parent_);
    return CContinueTrainingDlg::choiceOf(dlg.exec());
}
