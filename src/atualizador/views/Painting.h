#pragma once

#include <windows.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// Painting shared by the window's and the dialogs' controls. Shapes are drawn anti-aliased
// (GDI+, the ring by pixel coverage); texts with GDI (ClearType).
namespace Painting {
inline COLORREF rgb(Color c) { return RGB(c.r, c.g, c.b); }
void fillRect(HDC dc, const RECT& rect, Color color);
// A rectangle with rounded corners; arc is the corner's diameter (clamped to the shorter side,
// so a large arc gives semicircular ends).
void fillRoundRect(HDC dc, const RECT& rect, double arc, Color color);
// A ring of the width inside the rectangle: its outer edge on the rectangle with rounded
// corners of the arc, its inner edge concentric (arc minus twice the width). Anti-aliased from
// each pixel's distance to the two edges, with plain GDI. Under Wine 8, GDI+ loses the right and
// bottom sides of a 1-pixel pen along a rectangle's inner edge, fills without anti-aliasing, and
// a 1-pixel ring filled as a path comes out with gaps along its arcs.
void fillRoundRing(HDC dc, const RECT& rect, double arc, double width, Color color);
// Paints what lies under a child window (its parent's background) into the child's DC: the
// parent answers WM_PRINTCLIENT in its own coordinates.
void parentBackground(HWND child, HDC dc);
}  // namespace Painting

}  // namespace atualizador::views
