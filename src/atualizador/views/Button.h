#pragma once

#include <windows.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// The theme's push button: rounded corners (arc 12), inner margins 6, 12, 6, 12 and a focus
// ring 1 pixel wide, all in logical pixels.
struct ButtonLook {
    Color background{50, 56, 68};
    Color pressed{68, 76, 92};
    Color foreground{226, 227, 228};
    Color border{74, 81, 96};
    Color focus{0x60, 0xa5, 0xfa};
    int arc = 12;
    Insets margin{6, 12, 6, 12};
    int focusWidth = 1;
    int minimumWidth = 72;

    static ButtonLook fromTheme();
};

// The size of a button with this text in this font (device pixels).
SIZE buttonSize(HDC dc, HFONT font, const wchar_t* text, const ButtonLook& look, double scale);
// Paints an owner-drawn button (WM_DRAWITEM of a BS_OWNERDRAW button).
void drawButton(const DRAWITEMSTRUCT& item, const ButtonLook& look, double scale);

}  // namespace atualizador::views
