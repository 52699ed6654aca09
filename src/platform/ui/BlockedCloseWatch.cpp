#include "platform/ui/BlockedCloseWatch.h"

#include <QPointer>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <vector>

namespace pv {

// Sees every event of the window system as Qt handles it, before Qt drops a
// blocked window's close, and hands each on to the handler it replaced (or
// to Qt's own handling).
class BlockedCloseWatch::Handler : public QWindowSystemEventHandler {
public:
    Handler() : outer_(QWindowSystemInterfacePrivate::eventHandler) {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }
    ~Handler() override {
        QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
        if (outer_) QWindowSystemInterfacePrivate::installWindowSystemEventHandler(outer_);
    }
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            QWindow* window = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window.data();
            if (window && QGuiApplicationPrivate::instance() &&
                QGuiApplicationPrivate::instance()->isWindowBlocked(window))
                asked_.emplace_back(window);
        }
        return outer_ ? outer_->sendEvent(event) : QWindowSystemEventHandler::sendEvent(event);
    }

    std::vector<QPointer<QWindow>> asked_;

private:
    QWindowSystemEventHandler* outer_;
};

BlockedCloseWatch::BlockedCloseWatch() : handler_(new Handler) {}

BlockedCloseWatch::~BlockedCloseWatch() { delete handler_; }

bool BlockedCloseWatch::asked(const QWindow* window) const {
    if (!window) return false;
    for (const QPointer<QWindow>& w : handler_->asked_)
        if (w == window) return true;
    return false;
}

}  // namespace pv
