#pragma once
// Work of the program's own that the window's thread waits for, pumping the
// events meanwhile: an exchange with the central server, work on this
// computer's results database off the window's thread, a page handed over to
// the print service, the end of a run writing its files. The wait lives as
// long as one of these objects does on the window's thread (they nest).
//
// The keys and clicks made meanwhile stay in the window system's queue, but
// not everything comes that way: a screen reader presses a menu item or a
// button by its accessibility action, which calls the command at once, and a
// button's own timer may end a click begun just before. So while a wait is
// under way every command of the command tables is refused (CommandTable),
// and the main window shows its commands disabled; a close of the main
// window asked for meanwhile is kept and carried out once the wait is over
// (CloseAfterWait).
#include <functional>

namespace pv {

class WorkWait {
public:
    WorkWait();
    ~WorkWait();
    WorkWait(const WorkWait&) = delete;
    WorkWait& operator=(const WorkWait&) = delete;

    // A wait is under way on the calling thread.
    static bool active();
    // How long the outermost wait under way has lasted, in milliseconds (0: none).
    static long long ageMs();
    // Called on the calling thread when its outermost wait begins; one for
    // the program (the main window's), null: none.
    static void setOnBegin(std::function<void()> onBegin);
};

}  // namespace pv
