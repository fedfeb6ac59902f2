// Drives the updater's windows from outside, through Win32 messages, for scripts:
//   window_driver wait TITLE [TIMEOUT_MS]      waits until a window with this title is shown
//   window_driver texts TITLE                  prints the texts of its child controls, one a line
//   window_driver progress TITLE               prints "<position> <marquee 0|1>" of its bar
//   window_driver close TITLE                  asks it to close (as its close button does)
//   window_driver click TITLE BUTTON           clicks the button of a dialog
// Exit status 0 on success, 1 when the window (or the button) is not there.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "atualizador/util/Text.h"
#include "support/WindowDriver.h"

namespace {

using namespace atualizador::testing;
using atualizador::util::narrow;

void print(const std::wstring& line) {
    std::string text = narrow(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (__argc < 3) {
        std::fputs("usage: window_driver wait|texts|progress|close|click TITLE [ARG]\n", stderr);
        return 2;
    }
    std::wstring command = __wargv[1], title = __wargv[2];
    std::chrono::milliseconds timeout(command == L"wait" && __argc > 3 ? _wtoi(__wargv[3]) : 10000);
    HWND window = WindowDriver::findWindow(title, timeout);
    if (!window) {
        std::fprintf(stderr, "window_driver: no window \"%s\"\n", narrow(title).c_str());
        return 1;
    }
    if (command == L"wait") return 0;
    if (command == L"texts") {
        for (const auto& text : WindowDriver::childTexts(window)) print(text);
        return 0;
    }
    if (command == L"progress") {
        struct Found {
            HWND bar = nullptr;
        } found;
        ::EnumChildWindows(
            window,
            [](HWND child, LPARAM data) -> BOOL {
                if (WindowDriver::className(child) != L"msctls_progress32") return TRUE;
                reinterpret_cast<Found*>(data)->bar = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        HWND bar = found.bar;
        if (!bar) return 1;
        LRESULT pos = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
        bool marquee = (::GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0;
        print(std::to_wstring(pos) + L" " + (marquee ? L"1" : L"0"));
        return 0;
    }
    if (command == L"close") {
        WindowDriver::requestClose(window);
        return 0;
    }
    if (command == L"click" && __argc > 3) return WindowDriver::clickButton(window, __wargv[3]) ? 0 : 1;
    std::fputs("window_driver: unknown command\n", stderr);
    return 2;
}
