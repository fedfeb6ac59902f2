#pragma once

#include <windows.h>

namespace atualizador::views {

// Asks Windows for the dark title bar where the system offers it (Windows 10 1809 and later);
// elsewhere, and under Wine, nothing changes.
void applyDarkTitleBar(HWND window);

}  // namespace atualizador::views
