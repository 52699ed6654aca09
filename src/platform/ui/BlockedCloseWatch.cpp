#include "platform/ui/BlockedCloseWatch.h"

#include <QPointer>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <vector>

namespace pv {

// What one watch has noted.
class BlockedCloseWatch::Handler {
public:
    std::vector<QPointer<QWindow>> asked;
};

namespace {

// Sees every event of the window system as Qt handles it, before Qt drops a
// blocked window's close, notes each such close in every watch that lives,
// and hands each event on to the handler it replaced (or to Qt's own
// handling). Qt takes one handler only, so there is one for the program,
// installed at the first watch and kept.
class CloseNoter : public QWindowSystemEventHandler {
public:
    CloseNoter() : outer_(QWindowSystemInterfacePrivate::eventHandler) {
        if (outer_) QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(outer_);
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }
    CloseNoter(const CloseNoter&) = delete;
    CloseNoter& operator=(const CloseNoter&) = delete;

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Close && !watches.empty()) {
            QWindow* window = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window.data();
            if (window && QGuiApplicationPrivate::instance() &&
                QGuiApplicationPrivate::instance()->isWindowBlocked(window))
                for (std::vector<QPointer<QWindow>>* asked : watches) asked->emplace_back(window);
        }
        return outer_ ? outer_->sendEvent(event) : QWindowSystemEventHandler::sendEvent(event);
    }

    // What each watch that lives has noted.
    std::vector<std::vector<QPointer<QWindow>>*> watches;

private:
    QWindowSystemEventHandler* outer_;
};

CloseNoter& noter() {
    // Never deleted: Qt keeps a pointer to it for as long as the program runs.
    static CloseNoter* n = new CloseNoter;
    return *n;
}

}  // namespace

BlockedCloseWatch::BlockedCloseWatch() : handler_(new Handler) { noter().watches.push_back(&handler_->asked); }

BlockedCloseWatch::~BlockedCloseWatch() {
    std::vector<std::vector<QPointer<QWindow>>*>& watches = noter().watches;
    watches.erase(std::remove(watches.begin(), watches.end(), &handler_->asked), watches.end());
    delete handler_;
}

bool BlockedCloseWatch::asked(const QWindow* window) const {
    if (!window) return false;
    for (const QPointer<QWindow>& w : handler_->asked)
        if (w == window) return true;
    return false;
}

}  // namespace pv
