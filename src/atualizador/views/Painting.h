#pragma once

#include <windows.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// Painting shared by the window's and the dialogs' controls. Shapes are drawn anti-aliased
// (GDI+); texts with GDI (ClearType).
namespace Painting {
inline COLORREF rgb(Color c) { return RGB(c.r, c.g, c.b); }
void fillRect(HDC dc, const RECT& rect, Color color);
// A rectangle with rounded corners; arc is the corner's diameter (clamped to the shorter side,
// so a large arc gives semicircular ends).
void fillRoundRect(HDC dc, const RECT& rect, double arc, Color color);
void strokeRoundRect(HDC dc, const RECT& rect, double arc, Color color, double width);
// Paints what lies under a child window (its parent's background) into the child's DC: the
// parent answers WM_PRINTCLIENT in its own coordinates.
void parentBackground(HWND child, HDC dc);
}  // namespace Painting

}  // namespace atualizador::views
