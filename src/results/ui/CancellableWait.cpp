/*
 * Runs work under a CServerLink::UserStop whose two callbacks tell whether the user has given up
 * and which input still gets through. Each run clears cancelAsked_, but closeBehind_ stays set
 * once a close was seen, so every later run on the same object returns false.
 */
#include "results/ui/CancellableWait.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include "platform/ui/BlockedCloseWatch.h"
#include "results/ServerLink.h"

CCancellableWait::CCancellableWait(QDialog& dialog, QPushButton& cancel) : dialog_(dialog), cancel_(cancel) {}

bool CCancellableWait::run(const std::function<void()>& work) {
    waiting_ = true;
    cancelAsked_ = false;
    dialog_.setCursor(Qt::WaitCursor);
    {
        const QWidget* parent = dialog_.parentWidget();
        // Null without a parent, or while its window has no native handle; then only cancelAsked_
        // can newly end the wait.
        const QWindow* behind = parent ? parent->window()->windowHandle() : nullptr;
        pv::BlockedCloseWatch closes;
        // Declared after closes, so it is destroyed first: its callback refers to closes.
        const CServerLink::UserStop stop(
            [this, behind, &closes] {
                if (behind && closes.asked(behind)) closeBehind_ = true;
                return cancelAsked_ || closeBehind_;
            },
            [this](QObject* receiver, QEvent* event) { return served(receiver, event); });
        work();
        // Asked for after the last look of the wait (a cancel request's moment, say).
        if (behind && closes.asked(behind)) closeBehind_ = true;
    }
    dialog_.unsetCursor();
    waiting_ = false;
    return !cancelAsked_ && !closeBehind_;
}

// What a wait delivers: a click of Cancel, and Escape in the dialog.
bool CCancellableWait::served(QObject* receiver, QEvent* event) const {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return receiver == &cancel_;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The isWidgetType() test must come before the cast. Escape with a modifier, or in another
        // window, is refused.
        return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && receiver->isWidgetType() &&
               static_cast<QWidget*>(receiver)->window() == &dialog_;
    }
    default:
        return false;
    }
}
