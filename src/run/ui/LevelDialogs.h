#pragma once
// The small modal dialogs of the training levels: the welcome to the next
// level, the thanks for a kept level, the level adjustment down, and the
// choice between the saved and a new training state when a task is opened.
// The caller builds one, sets its members and runs exec(); the members are
// shown in their controls when the dialog is shown.
#include <QDialog>
#include <QImage>

#include "run/EndOfRun.h"

class QLabel;
class CSkinButton;
class QPushButton;

// "Welcome to the Next Level": shown after the level went up.
class CWelcomeLevelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWelcomeLevelDlg(QWidget* parent = nullptr);
    int CurrentLevel = 0;  // counted from 1
    int TotalLevels = 0;

    static const char* const Title;
    static const char* const Congratulations;
    QLabel* currentLevelField() const { return current_; }
    QLabel* totalLevelsField() const { return total_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* current_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// "Thanks!": shown when the level is kept.
class CThanksDlg : public QDialog {
    Q_OBJECT
public:
    explicit CThanksDlg(QWidget* parent = nullptr);
    int CurrentLevel = 0;      // counted from 1
    double ScoreNeeded = 0.0;  // percent
    double YourScore = 0.0;    // percent

    static const char* const Title;
    QLabel* currentLevelField() const { return current_; }
    QLabel* scoreNeededField() const { return needed_; }
    QLabel* yourScoreField() const { return score_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* current_ = nullptr;
    QLabel* needed_ = nullptr;
    QLabel* score_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// "Level Adjustment.": shown before the level goes down.
class CLevelAdjustmentDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLevelAdjustmentDlg(QWidget* parent = nullptr);
    int CurrentLevel = 0;  // counted from 1

    static const char* const Title;
    static const char* const TooDifficult;
    QLabel* currentLevelField() const { return current_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* current_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// "Continue Previous Training or Start New Training Sessions": exec() gives
// Accepted for "Previous Training" and NewTrainingResult for "New Training";
// Escape and the window's close button reject it (Rejected): no choice.
class CContinueTrainingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CContinueTrainingDlg(QWidget* parent = nullptr);
    static constexpr int NewTrainingResult = 2;
    // The choice that a result of exec() stands for.
    static pv::TrainingChoice choiceOf(int result);

    static const char* const Title;
    static const char* const PreviousText;
    static const char* const NewText;
    CSkinButton* previousButton() const { return previous_; }
    CSkinButton* newButton() const { return new_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSkinButton* previous_ = nullptr;
    CSkinButton* new_ = nullptr;
    QImage background_;
};

// The text a dialog shows for a percentage: the shortest exact form ("64",
// "63.9", "66.6666666666667").
QString levelScoreText(double percent);

// The level dialogs as modal windows over `parent`.
class QtLevelDialogs : public pv::LevelDialogs {
public:
    explicit QtLevelDialogs(QWidget* parent) : parent_(parent) {}
    void WelcomeLevel(int currentLevel, int totalLevels) override;
    void Thanks(int currentLevel, double scoreNeeded, double yourScore) override;
    void LevelAdjustment(int currentLevel) override;
    pv::TrainingChoice ContinueTraining() override;

private:
    QWidget* parent_;
};
