#pragma once
// The "Speech Stimuli" page: edits a working copy of a CPageShow, written
// back by commit() after the sheet's OK.
#include "frame/PageShow.h"
#include "frame/ui/OptionPage.h"

class CShowPage : public COptionPage {
    Q_OBJECT
public:
    explicit CShowPage(CPageShow& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageShow& values() const { return work_; }

private:
    CPageShow& target_;
    CPageShow work_;
};
