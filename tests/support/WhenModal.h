#pragma once
// Hands the next modal dialog of type T to `act`, polled every 5 ms on a
// timer of its own, so a test never blocks on the dialog and a dialog opened
// from inside `act` can be answered by another whenModal.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace pvtest {

template <class T>
void whenModal(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*dlg);
    });
    timer->start();
}

}  // namespace pvtest
