/*
 * The beginning of a wait starts a watch for blocked closes and a 20 ms timer. A close is then
 * kept either by keep() or in that watch, and the timer carries it out once nothing stands in its
 * way. The object must be made on the thread whose waits it follows, since WorkWait keeps its
 * state per thread.
 */
#include "platform/ui/CloseAfterWait.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <private/qguiapplication_p.h>

#include "platform/WorkWait.h"
#include "platform/ui/BlockedCloseWatch.h"

namespace pv {

namespace {
// How often the end of a wait is looked for.
constexpr int LookMs = 20;
// The program's one.
QPointer<CloseAfterWait> current;
}  // namespace

CloseAfterWait::CloseAfterWait(QWidget& window) : QObject(&window), window_(window) {
    timer_.setInterval(LookMs);
    connect(&timer_, &QTimer::timeout, this, &CloseAfterWait::look);
    WorkWait::setOnBegin([self = QPointer<CloseAfterWait>(this)] {
        if (self) self->begin();
    });
    current = this;
}

CloseAfterWait::~CloseAfterWait() {
    // A later object may have taken over the callback, which must then stay.
    if (current == this) {
        WorkWait::setOnBegin(nullptr);
        current = nullptr;
    }
}

bool CloseAfterWait::looksAfter(const QWidget* window) { return window && current && &current->window_ == window; }

void CloseAfterWait::begin() {
    // A watch still there from an earlier wait goes on, with the closes it has noted.
    if (!watch_) watch_ = std::make_unique<BlockedCloseWatch>();
    timer_.start();
}

bool CloseAfterWait::keep() {
    if (!WorkWait::active()) return false;
    kept_ = true;
    begin();
    return true;
}

bool CloseAfterWait::kept() const {
    return kept_ || (watch_ && window_.windowHandle() && watch_->asked(window_.windowHandle()));
}

void CloseAfterWait::look() {
    if (WorkWait::active()) return;
    const QWindow* window = window_.windowHandle();
    // A message that the work shows at its end, say: its answer comes first.
    if (window && QGuiApplicationPrivate::instance() &&
        QGuiApplicationPrivate::instance()->isWindowBlocked(const_cast<QWindow*>(window)))
        return;
    // Asked before the reset, which clears what it reads; the reset comes before close(), whose
    // closeEvent may call keep() again.
    const bool close = kept();
    timer_.stop();
    watch_.reset();
    kept_ = false;
    if (close && window_.isVisible()) window_.close();
}

}  // namespace pv
