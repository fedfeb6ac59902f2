#include "support/WindowDriver.h"

#include <thread>

namespace atualizador::testing {

namespace WindowDriver {

std::wstring text(HWND window) {
    wchar_t buffer[4096];
    DWORD_PTR length = 0;
    // WM_GETTEXT answers for windows of other processes too (GetWindowText would not).
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                               SMTO_ABORTIFHUNG, 5000, &length)) {
        return L"";
    }
    return std::wstring(buffer, length);
}

std::wstring className(HWND window) {
    wchar_t buffer[256];
    int n = ::GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::vector<HWND> windowsTitled(const std::wstring& title, DWORD processId) {
    struct Search {
        const std::wstring* title;
        DWORD processId;
        std::vector<HWND> found;
    } search{&title, processId, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!::IsWindowVisible(window)) return TRUE;
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (s->processId && owner != s->processId) return TRUE;
            if (text(window) == *s->title) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND findWindow(const std::wstring& title, std::chrono::milliseconds timeout, DWORD processId) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        auto found = windowsTitled(title, processId);
        if (!found.empty()) return found.front();
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

std::vector<std::wstring> childTexts(HWND window) {
    std::vector<std::wstring> texts;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

HWND childWithText(HWND window, const std::wstring& wanted, const wchar_t* wantedClass) {
    struct Search {
        const std::wstring* text;
        const wchar_t* className;
        HWND found = nullptr;
    } search{&wanted, wantedClass};
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (s->className && _wcsicmp(className(child).c_str(), s->className) != 0) return TRUE;
            if (text(child) != *s->text) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool clickButton(HWND dialog, const std::wstring& buttonText) {
    HWND button = childWithText(dialog, buttonText, L"Button");
    if (!button) return false;
    // Posted: the click's own handling may end the process that owns the dialog.
    ::PostMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void requestClose(HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }

bool waitGone(HWND window, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::IsWindow(window) && ::IsWindowVisible(window)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

namespace {
void sendButton(POINT screen, DWORD flags) {
    ::SetCursorPos(screen.x, screen.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}
}  // namespace

void pressAt(POINT screen) { sendButton(screen, MOUSEEVENTF_LEFTDOWN); }
void releaseAt(POINT screen) { sendButton(screen, MOUSEEVENTF_LEFTUP); }

void key(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(input));
}

bool isAbove(HWND upper, HWND lower) {
    // GW_HWNDPREV walks towards the top of the z-order.
    for (HWND w = ::GetWindow(lower, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
        if (w == upper) return true;
    }
    return false;
}

}  // namespace WindowDriver

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

}  // namespace atualizador::testing
