#pragma once
// The waits of a dialog for the central server that the user may give up.
// While run() waits, the dialog's Cancel button (a click), Escape and the
// dialog's own close each give the wait up at once, and so does a close of
// the window behind the dialog (the main window), whose close is then the
// caller's to take once the dialog has gone (closeBehind()). Every exchange
// with the server that the work waits for is given up alike, however many
// follow one another: the first one waiting when the user asks, and every
// later one at once. The rest of the user's input is dropped meanwhile; the
// windows paint and their timers fire.
#include <functional>

class QDialog;
class QEvent;
class QObject;
class QPushButton;

class CCancellableWait {
public:
    CCancellableWait(QDialog& dialog, QPushButton& cancel);
    CCancellableWait(const CCancellableWait&) = delete;
    CCancellableWait& operator=(const CCancellableWait&) = delete;

    // Runs `work` with the wait cursor: false when the user gave the wait
    // up (whether or not `work` still got its answers), true otherwise.
    bool run(const std::function<void()>& work);
    bool waiting() const { return waiting_; }
    // The dialog's Cancel during a wait (its reject()): the wait ends at its next step.
    void cancel() { cancelAsked_ = true; }
    // A close of the window behind the dialog was asked for during a wait.
    bool closeBehind() const { return closeBehind_; }

private:
    bool served(QObject* receiver, QEvent* event) const;

    QDialog& dialog_;
    QPushButton& cancel_;
    bool waiting_ = false;
    bool cancelAsked_ = false;
    bool closeBehind_ = false;
};
