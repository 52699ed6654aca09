// The progress page's data, from the user's progress of the current task.
#include <QDate>
#include <QLocale>

#include <cmath>

#include "document/PravolinDoc.h"
#include "run/ui/PravolinView.h"

namespace {

// A stored date (days since 30 December 1899) in the user's own short form.
std::string localDate(const ResultDate& date)
{
    // Day 0 and before are no run's date.
    if (!date.valid || !std::isfinite(date.days) || date.days < 1.0 || date.days > 3.0e6) return std::string();
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(date.days)));
    return QLocale::system().toString(day, QLocale::ShortFormat).toStdString();
}

}  // namespace

pv::ProgressPrintInput CPravolinView::ProgressPrintData() const
{
    const CPravolinDoc& d = document();
    pv::ProgressPrintInput in;
    in.HasSummary = d.ProgressCount > 0;
    in.FirstTestDate = localDate(d.FirstTestDate);
    in.LastTestDate = localDate(d.LastTestDate);
    in.FirstTestScore = d.FirstTestScore;
    in.LastTestScore = d.LastTestScore;
    const int n = std::clamp(d.ProgressCount, 0, static_cast<int>(d.ProgressScores.size()));
    in.ProgressScores.assign(d.ProgressScores.begin(), d.ProgressScores.begin() + n);
    return in;
}
