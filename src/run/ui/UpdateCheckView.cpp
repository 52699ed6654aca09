// The main view's part of the update check: the notifier and the
// once-a-second look at the worker's result.
#include <QTimer>

#include "frame/UpdateCheck.h"
#include "frame/ui/TaskbarNotifier.h"
#include "platform/CNumbers.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"

namespace {
// Starts a worker that looks for a newer version and polls it from a timer on the view's own
// thread, so the notifier is only touched there. The notifier is prepared first, then the
// checker's state, the timer and last the worker.
constexpr int NotifierSkinId = 498;
}

void CPravolinView::StartUpdateCheck(const std::string& address)
{
    if (updateCheck_) return;  // once per view
    // Reports each stage by name, just before it begins, to a hook if one is set.
    auto step = [this](const char* name) {
        if (InitialUpdateHook) InitialUpdateHook(name);
    };
    step("notifier");
    if (!notifier_) {
        notifier_ = new CTaskbarNotifier(this);
        // The skin's pure green stays see-through.
        notifier_->SetSkin(pv::bitmapResource(NotifierSkinId).image(), QColor(0, 255, 0));
        // Arial at 12 points: plain for the text, bold and underlined when highlighted.
        QFont normal(pv::FontMap::family("Arial"));
        normal.setPointSize(12);
        QFont highlighted = normal;
        highlighted.setBold(true);
        highlighted.setUnderline(true);
        notifier_->SetTextFont(normal, highlighted);
        notifier_->SetTextColor(Qt::black, QColor(255, 0, 0));
        const QImage& skin = notifier_->skin();
        // Keeps the text 30 pixels from the skin's sides and 20 from top and bottom, so the skin
        // must be set first.
        notifier_->SetTextRect(QRect(QPoint(30, 20), QPoint(skin.width() - 30, skin.height() - 20)));
    }
    step("update-state");
    updateCheck_ = std::make_unique<pv::UpdateChecker>();
    updateCheck_->Reset();
    step("timer-66");
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(1000);
    connect(updateTimer_, &QTimer::timeout, this, &CPravolinView::OnUpdateCheckTimer);
    updateTimer_->start();
    step("update-thread");
    updateCheck_->Start(address);
}

bool CPravolinView::UpdateCheckTimerActive() const { return updateTimer_ && updateTimer_->isActive(); }

void CPravolinView::OnUpdateCheckTimer()
{
    // Until the worker is done each tick ends here; the state is read only afterwards.
    if (!updateCheck_ || !updateCheck_->Done()) return;
    // One finished check is enough, whatever its result. A failed check or an up-to-date version
    // ends without a notice.
    updateTimer_->stop();
    const pv::UpdateCheckState& s = updateCheck_->State();
    if (s.UpdateCheckOk && s.NewerVersionAvailable && notifier_)
        notifier_->Show(QString::fromStdString(pv::format("New Version\n %s \nis available!", s.LatestVersionText.c_str())),
                        500, 3000, 200);
}
