#pragma once
// The "Training Protocol" page: edits a working copy of a CPageTrain,
// written back by commit() after the sheet's OK.
#include "frame/PageTrain.h"
#include "frame/ui/OptionPage.h"

class CTrainPage : public COptionPage {
    Q_OBJECT
public:
    explicit CTrainPage(CPageTrain& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageTrain& values() const { return work_; }

    // "Repeat Confused Pair Sounds" sets the four feedback switches to its state.
    void OnRepeatConfusedPair();
    // The fixed preview talker is chosen only with "Fixed Talker".
    void OnPreviewTalkerMode();

private:
    CPageTrain& target_;
    CPageTrain work_;
};
