#pragma once
// Input sent the way the window system sends it: into Qt's queue of the
// window system's events, which the next turn of an event loop that takes
// input empties, Qt's blocking of the windows behind a modal one applied
// then. QTest's functions on widgets hand the event straight to the widget,
// past that queue and past the blocking.
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace pvtest {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The window of the top-level widget that holds `w` (a menu's popup is a
// top-level of its own).
inline QWindow* windowOf(QWidget* w) { return w->window()->windowHandle(); }

inline void queueMouse(QWidget* w, QPoint at, QEvent::Type type, Qt::MouseButtons buttons,
                       Qt::MouseButton button = Qt::NoButton) {
    QWidget* top = w->window();
    const QPoint local = w->mapTo(top, at);
    QWindowSystemInterface::handleMouseEvent<Queued>(windowOf(w), QPointF(local), QPointF(w->mapToGlobal(at)),
                                                     buttons, button, type);
}

// A press and a release of the left button at `at` (the middle when unset).
inline void queueClick(QWidget* w, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = w->rect().center();
    queueMouse(w, at, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    queueMouse(w, at, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
}

inline void queueMove(QWidget* w, QPoint at) { queueMouse(w, at, QEvent::MouseMove, Qt::NoButton); }

// A key pressed and let go, for the window that has the focus (or `window`).
inline void queueKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {},
                     QWindow* window = nullptr) {
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, mods, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, mods, text);
}

// A request to close the window of `w`, as the window manager sends one
// (the close button of its title bar).
inline void queueClose(QWidget* w) { QWindowSystemInterface::handleCloseEvent<Queued>(windowOf(w)); }

// Typed text of plain letters.
inline void queueText(const QString& text, QWindow* window = nullptr) {
    for (QChar c : text) queueKey(Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, QString(c), window);
}

}  // namespace pvtest
