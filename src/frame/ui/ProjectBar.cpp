/*
 * Shows a project list, a progress bar and a text label in one row, and reports the user's choice
 * of project through a signal. Maximum and position are kept here as well as in the Qt bar,
 * because the bar's own range can differ from the one asked for. Set the range before the
 * position, since positions are clamped to it.
 */
#include "frame/ui/ProjectBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "platform/Text1252.h"

CProjectBar::CProjectBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("ProjectBar");

    selector_ = new QComboBox(this);
    selector_->setObjectName("ProjectSelector");
    selector_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    selector_->setMinimumContentsLength(24);
    selector_->setToolTip("Project");
    selector_->setAccessibleName("Project");

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setTextVisible(false);
    progress_->setMinimumWidth(200);
    setProgressRange(0);

    text_ = new QLabel(this);
    text_->setObjectName("RunText");
    text_->setMinimumWidth(120);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(selector_);
    layout->addWidget(progress_, 1);
    layout->addWidget(text_, 1);

    // Only a choice of the user counts, not the filling of the list.
    connect(selector_, &QComboBox::activated, this, &CProjectBar::projectChosen);
}

void CProjectBar::setProjects(const std::vector<std::string>& names, int chosen)
{
    // The selector is also reachable through projectSelector(), so listeners connected there are
    // kept quiet during the refill too.
    const QSignalBlocker quiet(selector_);
    selector_->clear();
    for (const std::string& name : names)
        selector_->addItem(pv::fromLatin(name));
    selector_->setCurrentIndex(chosen >= 0 && chosen < selector_->count() ? chosen : -1);
}

std::vector<std::string> CProjectBar::projects() const
{
    std::vector<std::string> names;
    for (int i = 0; i < selector_->count(); ++i)
        names.push_back(pv::toLatin(selector_->itemText(i)));
    return names;
}

void CProjectBar::setProgressRange(int maximum)
{
    maximum_ = std::max(0, maximum);
    // A smaller range pulls the position along: 8 of 10 becomes 5 when the maximum drops to 5.
    position_ = std::clamp(position_, 0, maximum_);
    // A Qt bar with an empty range shows a busy animation; an empty range
    // here means an empty bar.
    progress_->setRange(0, std::max(1, maximum_));
    // Qt resets the bar when its value falls outside a new range, so the value is set again
    // afterwards.
    progress_->setValue(position_);
}

void CProjectBar::setProgressPos(int position)
{
    // With a maximum of 0 this gives 0 whatever is passed.
    position_ = std::clamp(position, 0, maximum_);
    progress_->setValue(position_);
}
