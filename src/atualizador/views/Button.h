#pragma once

#include <windows.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// The theme's push button: rounded corners, inner margins and a focus ring, all in logical
// pixels; the colours are opaque, painted over the base background.
struct ButtonLook {
    Color background;
    Color pressed;
    Color foreground;
    Color border;
    Color focus;
    int arc = 0;
    Insets margin;
    int focusWidth = 0;
    int minimumWidth = 0;

    static ButtonLook fromTheme();
};

// The size of a button with this text in this font (device pixels).
SIZE buttonSize(HDC dc, HFONT font, const wchar_t* text, const ButtonLook& look, double scale);
// Paints an owner-drawn button (WM_DRAWITEM of a BS_OWNERDRAW button).
void drawButton(const DRAWITEMSTRUCT& item, const ButtonLook& look, double scale);

}  // namespace atualizador::views
