#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace atualizador::testing {

// Drives windows the way UI-automation tools do: by title, by their child controls' texts and
// by window messages. Works across threads and across processes.
namespace WindowDriver {
using namespace std::chrono_literals;

// A visible top-level window with this exact title, of the process when given (0: any).
HWND findWindow(const std::wstring& title, std::chrono::milliseconds timeout = 10s, DWORD processId = 0);
// Every top-level window with this title now.
std::vector<HWND> windowsTitled(const std::wstring& title, DWORD processId = 0);
std::wstring text(HWND window);
std::wstring className(HWND window);
// The texts of the window's descendants, in z-order.
std::vector<std::wstring> childTexts(HWND window);
HWND childWithText(HWND window, const std::wstring& text, const wchar_t* className = nullptr);
// Clicks the dialog's button with this text (BM_CLICK); false when there is no such button.
bool clickButton(HWND dialog, const std::wstring& buttonText);
// Asks the window to close (WM_CLOSE, as the title bar's close button does).
void requestClose(HWND window);
bool waitGone(HWND window, std::chrono::milliseconds timeout = 10s);

// Input as the user gives it (SendInput): the pointer moved to a point of the screen and the left
// button pressed or released there. The system routes it to whatever window is under the pointer.
void pressAt(POINT screen);
void releaseAt(POINT screen);
// A key pressed (down) or released, for the window that has the keyboard focus.
void key(WORD virtualKey, bool down);
// True when `upper` lies above `lower` in the z-order of the top-level windows.
bool isAbove(HWND upper, HWND lower);
}  // namespace WindowDriver

// Serves the calling thread's messages until the condition holds or the time is up.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace atualizador::testing
