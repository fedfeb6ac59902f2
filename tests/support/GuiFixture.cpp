#include "support/GuiFixture.h"

#include <windows.h>

#include <map>

#include "atualizador/util/Text.h"
#include "support/WindowDriver.h"

namespace atualizador::testing {

DialogWatchdog::DialogWatchdog(std::chrono::milliseconds patience)
    : thread_([this, patience] {
          std::map<HWND, std::chrono::steady_clock::time_point> seen;
          while (!stop_) {
              auto now = std::chrono::steady_clock::now();
              struct Found {
                  std::vector<HWND> dialogs;
              } found;
              ::EnumWindows(
                  [](HWND window, LPARAM data) -> BOOL {
                      DWORD process = 0;
                      ::GetWindowThreadProcessId(window, &process);
                      if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
                          WindowDriver::className(window) == L"#32770") {
                          reinterpret_cast<Found*>(data)->dialogs.push_back(window);
                      }
                      return TRUE;
                  },
                  reinterpret_cast<LPARAM>(&found));
              std::map<HWND, std::chrono::steady_clock::time_point> still;
              for (HWND dialog : found.dialogs) {
                  auto since = seen.count(dialog) ? seen[dialog] : now;
                  if (now - since > patience) {
                      {
                          std::lock_guard lock(mutex_);
                          closed_.push_back(util::narrow(WindowDriver::text(dialog)));
                      }
                      ::PostMessageW(dialog, WM_CLOSE, 0, 0);
                      since = now;
                  }
                  still[dialog] = since;
              }
              seen = std::move(still);
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
      }) {}

DialogWatchdog::~DialogWatchdog() {
    stop_ = true;
    thread_.join();
}

std::vector<std::string> DialogWatchdog::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace atualizador::testing
