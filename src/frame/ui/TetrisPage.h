#pragma once
// The "WORD Training" page: edits a working copy of a CPageTetris, written
// back by commit() after the sheet's OK. The three phoneme-position buttons
// choose their selection mode from a drop-down menu.
#include "frame/PageTetris.h"
#include "frame/ui/OptionPage.h"

class CSkinButton;

class CTetrisPage : public COptionPage {
    Q_OBJECT
public:
    explicit CTetrisPage(CPageTetris& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageTetris& values() const { return work_; }

    CSkinButton* positionButton(int k) const { return positions_[k]; }

    void OnAdaptiveTraining();
    void OnCurrentLevel();
    void OnSimilarPhoneme();
    void OnLevelMode();
    // Mode `mode` chosen from the menu of position button `k`.
    void OnPositionMode(int k, int mode);

private:
    void readLists();
    void showLists();
    void takeLevelRow();
    void setCaptions();
    void applyPositionRule();
    void enableSimilarity();

    CPageTetris& target_;
    CPageTetris work_;
    CSkinButton* positions_[3] = {};
};
