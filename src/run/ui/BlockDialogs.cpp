/*
 * Holds two dialogs: one edits the settings of the block procedure, the other makes the listener
 * rest during a run. The settings dialog works on a reference to the caller's object, fills its
 * fields from it when built and writes back only when OK finds every number valid. The break
 * dialog expects its seconds and trial counts to be set before it is shown; showing it starts a
 * countdown, and a one-second timer drives that to the point where the continue button opens.
 */
#include "run/ui/BlockDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/LogFont.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"

namespace {

constexpr const char* kContinue = "Press me to continue if ready.";

// A whole number in the field, as the dialog's data exchange reads it.
bool readInt(const QLineEdit* edit, int& value) {
    // Empty text, "12.5" or a number too large for an int fails, and then `value` keeps what it
    // had. Blanks around the number are ignored.
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

}  // namespace

// ---- Testing Block ------------------------------------------------------------

const char* const CTestingBlockDialog::Title = "Testing Block";

CTestingBlockDialog::CTestingBlockDialog(CTestingBlockDlg& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(Title);
    list_ = new QComboBox(this);
    list_->setObjectName("category");
    enable_ = new QCheckBox("Enable Block-Based Testing and Training Procedure", this);
    perBlock_ = new QLineEdit(this);
    perRest_ = new QLineEdit(this);
    seconds_ = new QLineEdit(this);
    list_->setAccessibleName("Select Category for Block-based Procedure");
    perBlock_->setAccessibleName("Number of Tokens Per Block");
    perRest_->setAccessibleName("Number of Tokens Each Rest");
    seconds_->setAccessibleName("Required Time Break (seconds)");
    ok_ = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok_->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Select Category for Block-based Procedure", this), 0, 0);
    grid->addWidget(list_, 0, 1);
    grid->addWidget(enable_, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Number of Tokens Per Block ", this), 2, 0);
    grid->addWidget(perBlock_, 2, 1);
    grid->addWidget(new QLabel("Note: 0 mean the selection of tokens is totally random", this), 3, 0, 1, 2);
    grid->addWidget(new QLabel("Number of Tokens Each Rest", this), 4, 0);
    grid->addWidget(perRest_, 4, 1);
    grid->addWidget(new QLabel("Required Time Break (seconds)", this), 5, 0);
    grid->addWidget(seconds_, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &CTestingBlockDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CTestingBlockDialog::reject);
    // Qt emits this signal for a choice by the user, not for setCurrentIndex, so the constructor
    // sets category_ itself below.
    connect(list_, &QComboBox::activated, this, &CTestingBlockDialog::OnCategoryCloseUp);

    // The offered rows, the chosen one kept when it is among them.
    const int count = std::clamp(settings_.BlockCategoryCount, 0, static_cast<int>(settings_.BlockCategoryNames.size()));
    for (int i = 0; i < count; ++i) list_->addItem(pv::fromLatin(settings_.BlockCategoryNames[static_cast<std::size_t>(i)]));
    // A stored row outside the list falls back to the first: with 5 rows, row 7 or -1 becomes 0.
    // An empty list keeps category_ at 0 while the box shows no selection.
    category_ = settings_.BlockCategory < 0 || settings_.BlockCategory >= count ? 0 : settings_.BlockCategory;
    list_->setCurrentIndex(count > 0 ? category_ : -1);
    enable_->setChecked(settings_.BlockProcedureOn != 0);
    perBlock_->setText(QString::number(settings_.TokensPerBlock));
    perRest_->setText(QString::number(settings_.TokensPerRest));
    seconds_->setText(QString::number(settings_.BreakSeconds));
}

// The index is -1 when nothing is selected; category_ must stay a usable row number, so that
// becomes 0.
void CTestingBlockDialog::OnCategoryCloseUp() { category_ = std::max(0, list_->currentIndex()); }

void CTestingBlockDialog::accept() {
    // All three numbers are read into locals first. Any failure returns with the dialog open and
    // the settings untouched, so they are never half changed.
    int perBlock = 0, perRest = 0, seconds = 0;
    // Both of these fields take any whole number. A rest count of zero or less simply gives no
    // breaks, since the run tests for a value above zero.
    if (!readInt(perBlock_, perBlock) || !readInt(perRest_, perRest)) {
        pv::messageBox("Please enter an integer.");
        return;
    }
    if (!readInt(seconds_, seconds) || seconds < 0 || seconds > 600) {
        pv::messageBox("Please enter an integer between 0 and 600.");
        seconds_->setFocus();
        return;
    }
    // From here on nothing can fail. The row and its name are stored together so that they
    // describe the same category.
    settings_.BlockCategory = category_;
    settings_.BlockCategoryName = pv::toLatin(list_->currentText());
    settings_.BlockProcedureOn = enable_->isChecked() ? 1 : 0;
    settings_.TokensPerBlock = perBlock;
    settings_.TokensPerRest = perRest;
    settings_.BreakSeconds = seconds;
    QDialog::accept();
}

// ---- the break ------------------------------------------------------------------

CBlockBreakDlg::CBlockBreakDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint) {
    // The window flags in the constructor replace the usual title bar, so the dialog draws its own
    // heading: two buttons stacked without a gap, 85 + 177 = 262 pixels, the full height.
    setObjectName("BlockBreak");
    setFixedSize(326, 262);
    title_ = new CSkinButton(QString(), this);
    title_->setObjectName("breakTitle");
    title_->setGeometry(0, 0, 326, 85);
    continue_ = new CSkinButton(QString(), this);
    continue_->setObjectName("breakContinue");
    continue_->setGeometry(0, 85, 326, 177);
    title_->setFont(pv::FontMap::toQFont(pv::makeFont("Georgia", -32, 700)));
    connect(continue_, &QAbstractButton::clicked, this, &QDialog::accept);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CBlockBreakDlg::OnTimer);
}

void CBlockBreakDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The upper button serves only as a heading and is disabled so that it cannot be pressed.
    title_->setEnabled(false);
    continue_->setFont(pv::FontMap::toQFont(pv::makeFont("Arial", -96, 700)));
    // The continue button doubles as the countdown display and stays disabled while seconds
    // remain. Without any seconds to wait, no timer starts and the listener may go on at once.
    if (SecondsLeft > 0) {
        title_->setText("Required Break Time");
        continue_->setText(QString::number(SecondsLeft));
        continue_->setEnabled(false);
        timer_.start();
    } else {
        offerToContinue();
    }
}

// The common end of both paths, reached directly from showEvent or when the countdown runs out.
// The heading changes from the break notice to the progress of the run.
void CBlockBreakDlg::offerToContinue() {
    title_->setText(pv::fromLatin(pv::format("%d out of %d", TrialsDone, TrialsTotal)));
    continue_->setText(kContinue);
    continue_->setEnabled(true);
}

void CBlockBreakDlg::OnTimer() {
    // Starting from 3, the display shows 3, 2 and 1 for a second each; the third tick brings 0 and
    // opens the button.
    SecondsLeft -= 1;
    if (SecondsLeft > 0) {
        continue_->setText(QString::number(SecondsLeft));
        continue_->setEnabled(false);
        return;
    }
    // The large font suits a few digits; the sentence that replaces them needs the smaller one.
    continue_->setFont(pv::FontMap::toQFont(pv::makeFont("Georgia", -32, 700)));
    offerToContinue();
    // Without this stop the timer would go on counting below zero and set the same texts again
    // every second.
    timer_.stop();
}
