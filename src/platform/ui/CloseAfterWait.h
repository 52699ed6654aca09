#pragma once
// A close of a window asked for while work of the program's own is waited for
// (WorkWait) is kept and carried out once the wait is over. Meanwhile the
// close reaches nobody: the window system's queue holds it for the wait's
// length, and a message that the work shows at its end blocks the window, so
// Qt drops it when it comes. So from the wait's beginning on every close of
// the window is noted, also one that Qt drops, and the window is closed (its
// closeEvent asked again, with whatever prompt that makes) at the first
// moment that no wait is under way and no modal window blocks it.
#include <QObject>
#include <QTimer>
#include <memory>

class QWidget;

namespace pv {

class BlockedCloseWatch;

class CloseAfterWait : public QObject {
public:
    // Looks after the closes of `window` (a top-level widget) for its
    // lifetime; one for the program.
    explicit CloseAfterWait(QWidget& window);
    ~CloseAfterWait() override;
    CloseAfterWait(const CloseAfterWait&) = delete;
    CloseAfterWait& operator=(const CloseAfterWait&) = delete;

    // For the window's closeEvent: true when a wait is under way, and the
    // close is kept for its end (the caller ignores the event).
    bool keep();
    // A close is kept for the end of a wait.
    bool kept() const;
    // Whether the closes of `window` are looked after so.
    static bool looksAfter(const QWidget* window);

private:
    void begin();
    void look();

    QWidget& window_;
    std::unique_ptr<BlockedCloseWatch> watch_;  // from a wait's beginning to the moment looked for
    QTimer timer_;
    bool kept_ = false;
};

}  // namespace pv
