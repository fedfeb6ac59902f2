#pragma once

#include <windows.h>

#include <vector>

namespace atualizador::views {

// What the system's task-modal message box (MB_TASKMODAL) does, for a dialog of ours: while the
// dialog is open, every top-level window of the calling thread takes no input, also when the
// dialog has no owner. A click on a disabled window does not activate it, so it cannot come in
// front of the dialog that way.
class TaskModal {
public:
    // Disables the thread's visible top-level windows that are enabled now.
    TaskModal();
    ~TaskModal();
    TaskModal(const TaskModal&) = delete;
    TaskModal& operator=(const TaskModal&) = delete;

    // Enables them again. Called before the dialog goes away, so that Windows passes the
    // activation back to them instead of to another program's window.
    void end();

    // True when `window` is a top-level window of this thread that takes no input now. The taskbar
    // and Alt+Tab activate such a window all the same (an unowned dialog is not its popup), so the
    // dialog takes the activation back.
    static bool isHeldBack(HWND window);

private:
    std::vector<HWND> disabled_;
};

}  // namespace atualizador::views
