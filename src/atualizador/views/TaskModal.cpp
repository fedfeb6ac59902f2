#include "atualizador/views/TaskModal.h"

namespace atualizador::views {

TaskModal::TaskModal() {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
            if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
                ::EnableWindow(window, FALSE);
                reinterpret_cast<TaskModal*>(self)->disabled_.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

TaskModal::~TaskModal() { end(); }

void TaskModal::end() {
    for (HWND window : disabled_) {
        if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    }
    disabled_.clear();
}

bool TaskModal::isHeldBack(HWND window) {
    return window && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() &&
           ::GetAncestor(window, GA_ROOT) == window && !::IsWindowEnabled(window);
}

}  // namespace atualizador::views
