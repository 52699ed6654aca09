#pragma once
// The close requests of windows that a modal window blocks. Qt drops them
// (a blocked window takes no close request), so the main window's close
// asked for while the log-in window waits for the server would be lost:
// while a watch lives, each one is noted, and the code that waits asks for
// it. Watches nest, and may end in any order; each notes what came while it
// lived.
class QWindow;

namespace pv {

class BlockedCloseWatch {
public:
    BlockedCloseWatch();
    ~BlockedCloseWatch();
    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    // A close of `window` was asked for while the watch lived (and the
    // window was blocked then).
    bool asked(const QWindow* window) const;

private:
    class Handler;
    Handler* handler_;
};

}  // namespace pv
