#include "atualizador/views/GuiThread.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>

#include "atualizador/util/Log.h"
#include "atualizador/util/ThreadName.h"

namespace atualizador::views::GuiThread {

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kResumeTimer = 1;

// Posted messages outrank WM_PAINT and WM_TIMER: a queue that never empties would starve both.
// So one turn serves the queue for at most this long, and then hands over to a timer (served in
// due order with the other timers, after pending paints) instead of posting again.
constexpr auto kTurnBudget = std::chrono::milliseconds(25);
// After a turn the queue rests this long: changes posted meanwhile wait for the timer instead of
// each waking the thread. A download posts one change per 64 KiB chunk; under Wine every wake-up
// is a round trip through the server, and waking per change slowed a loopback download to a
// quarter of its speed.
constexpr UINT kResumeDelayMs = USER_TIMER_MINIMUM;

struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool wakeQueued = false;  // a wake message is in the window's message queue
    bool resting = false;     // the resume timer is armed: it serves what arrives meanwhile
    HWND window = nullptr;
    std::atomic<DWORD> threadId{0};
};

State& state() {
    static State instance;
    return instance;
}

util::Logger& log() {
    static util::Logger& logger = util::Logger::get("atualizador.views.GuiThread");
    return logger;
}

// Call with the lock held.
void wakeLocked(State& s) {
    if (s.wakeQueued || s.resting || !s.window || s.queue.empty()) return;
    if (::PostMessageW(s.window, kWakeMessage, 0, 0)) s.wakeQueued = true;
}

// Call with the lock held.
void restLocked(State& s) {
    if (!s.resting && ::SetTimer(s.window, kResumeTimer, kResumeDelayMs, nullptr)) s.resting = true;
}

void runOne(std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // An exception must not cross the window procedure back into the system's code.
        log().error(std::current_exception(), "Falha em tarefa da interface");
    }
}

// One turn: the queue in order until it is empty or the turn's time is up; then the queue rests
// until the resume timer.
void serve(bool bounded) {
    State& s = state();
    const auto deadline = Clock::now() + kTurnBudget;
    for (bool served = false;; served = true) {
        std::function<void()> work;
        {
            std::lock_guard lock(s.mutex);
            if (s.queue.empty()) {
                if (bounded && served) restLocked(s);
                return;
            }
            if (bounded && Clock::now() >= deadline) {
                restLocked(s);
                if (s.resting) return;
            }
            work = std::move(s.queue.front());
            s.queue.pop_front();
            // Should this work open a modal loop, that loop serves the rest through this wake.
            wakeLocked(s);
        }
        runOne(work);
    }
}

LRESULT CALLBACK wakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    if (message == kWakeMessage) {
        {
            std::lock_guard lock(s.mutex);
            s.wakeQueued = false;
            if (s.resting) return 0;
        }
        serve(true);
        return 0;
    }
    if (message == WM_TIMER && wParam == kResumeTimer) {
        ::KillTimer(hwnd, kResumeTimer);
        {
            std::lock_guard lock(s.mutex);
            s.resting = false;
            // Nothing arrived: the next change wakes the thread at once.
            if (s.queue.empty()) return 0;
        }
        serve(true);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void attach() {
    State& s = state();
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

void post(std::function<void()> work) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(work));
    wakeLocked(s);
}

void drain() { serve(false); }

int run() {
    util::setCurrentThreadName("gui");
    attach();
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
