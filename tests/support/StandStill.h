#pragma once
// The longest time between two ticks of a window timer while it lives: the
// longest time the window stood still.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace pvtest {

struct StandStill {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticks;
    StandStill() {
        clock.start();
        ticks.setInterval(20);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticks.start();
    }
};

}  // namespace pvtest
