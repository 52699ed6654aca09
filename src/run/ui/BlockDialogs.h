#pragma once
// The windows of the block procedure: "Testing Block" (the settings held by
// CTestingBlockDlg: which category row groups the trials, the block size,
// the answers between two rests and the length of a rest), and the break
// between blocks, which counts the required rest down and then offers to
// continue.
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "run/TestingBlockDlg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class CSkinButton;

// Copies the settings in when it is built and writes them back on OK only;
// a break length outside 0..600 is refused and the dialog stays open.
class CTestingBlockDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTestingBlockDialog(CTestingBlockDlg& settings, QWidget* parent = nullptr);

    static const char* const Title;
    QComboBox* categoryList() const { return list_; }
    QCheckBox* enableCheck() const { return enable_; }
    QLineEdit* tokensPerBlockEdit() const { return perBlock_; }
    QLineEdit* tokensPerRestEdit() const { return perRest_; }
    QLineEdit* breakSecondsEdit() const { return seconds_; }
    QPushButton* okButton() const { return ok_; }

public slots:
    void accept() override;
    // The list closed up: its selection is the chosen row.
    void OnCategoryCloseUp();

private:
    CTestingBlockDlg& settings_;
    int category_ = 0;
    QComboBox* list_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QLineEdit* perBlock_ = nullptr;
    QLineEdit* perRest_ = nullptr;
    QLineEdit* seconds_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The rest between blocks, without a caption. With SecondsLeft above 0 the
// continue button counts down once a second and is enabled at 0.
class CBlockBreakDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBlockBreakDlg(QWidget* parent = nullptr);

    int SecondsLeft = 0;
    int TrialsDone = 0;
    int TrialsTotal = 0;

    CSkinButton* titleButton() const { return title_; }
    CSkinButton* continueButton() const { return continue_; }
    bool countingDown() const { return timer_.isActive(); }
    // One tick of the one-second timer.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void offerToContinue();
    CSkinButton* title_ = nullptr;
    CSkinButton* continue_ = nullptr;
    QTimer timer_;
};
