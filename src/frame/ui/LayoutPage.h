#pragma once
// The "Layouts and Shortcuts" page: edits a working copy of a CPageLayout,
// written back by commit() after the sheet's OK.
#include "frame/PageLayout.h"
#include "frame/ui/OptionPage.h"

class CLayoutPage : public COptionPage {
    Q_OBJECT
public:
    explicit CLayoutPage(CPageLayout& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageLayout& values() const { return work_; }

private:
    CPageLayout& target_;
    CPageLayout work_;
};
