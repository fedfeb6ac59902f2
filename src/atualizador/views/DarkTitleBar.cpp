#include "atualizador/views/DarkTitleBar.h"

#include <dwmapi.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

void applyDarkTitleBar(HWND window) {
    if (Theme::text("TitlePane.useDarkMode") != "true") return;
    // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 20H1 on and was 19 before; older
    // headers do not name it.
    constexpr DWORD kDarkMode = 20, kDarkModeBefore20H1 = 19;
    BOOL on = TRUE;
    if (FAILED(::DwmSetWindowAttribute(window, kDarkMode, &on, sizeof(on)))) {
        ::DwmSetWindowAttribute(window, kDarkModeBefore20H1, &on, sizeof(on));
    }
}

}  // namespace atualizador::views
