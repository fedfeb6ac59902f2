#include "atualizador/views/GuiThread.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "atualizador/util/ThreadName.h"

namespace atualizador::views::GuiThread {

namespace {

constexpr UINT kWakeMessage = WM_APP + 1;

struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool wakePending = false;
    HWND window = nullptr;
    std::atomic<DWORD> threadId{0};
};

State& state() {
    static State instance;
    return instance;
}

// Call with the lock held.
void wakeLocked(State& s) {
    if (s.wakePending || !s.window || s.queue.empty()) return;
    if (::PostMessageW(s.window, kWakeMessage, 0, 0)) s.wakePending = true;
}

LRESULT CALLBACK wakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWakeMessage) {
        {
            std::lock_guard lock(state().mutex);
            state().wakePending = false;
        }
        drain();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void createWindow(State& s) {
    if (s.window) return;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = wakeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"AtualizadorGuiThread";
    ::RegisterClassExW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
    std::lock_guard lock(s.mutex);
    s.window = window;
    s.threadId = ::GetCurrentThreadId();
    wakeLocked(s);
}

}  // namespace

void post(std::function<void()> work) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(work));
    wakeLocked(s);
}

void drain() {
    State& s = state();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(s.mutex);
            if (s.queue.empty()) return;
            work = std::move(s.queue.front());
            s.queue.pop_front();
            // Should this work open a modal dialog, its loop serves the rest of the queue.
            wakeLocked(s);
        }
        work();
    }
}

int run() {
    State& s = state();
    util::setCurrentThreadName("gui");
    createWindow(s);
    drain();
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void quit(int code) {
    if (isCurrent()) {
        ::PostQuitMessage(code);
    } else {
        post([code] { ::PostQuitMessage(code); });
    }
}

bool isCurrent() { return state().threadId.load() == ::GetCurrentThreadId(); }

}  // namespace atualizador::views::GuiThread
