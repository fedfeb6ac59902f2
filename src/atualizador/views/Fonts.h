#pragma once

#include <windows.h>

#include <string>

#include "atualizador/views/GdiHandles.h"

namespace atualizador::views {

namespace Fonts {
// A font of the face at the em size (logical pixels) and weight, scaled. A face that is not
// installed falls back, at the same size and weight, to "Segoe UI", then to the system's
// message font face.
ScopedFont make(const std::wstring& face, double emSize, int weight, double scale);
// The theme's default font ("defaultFont.family", "defaultFont.size").
ScopedFont themeDefault(double scale);
bool isInstalled(const std::wstring& face);
std::wstring resolveFace(const std::wstring& face);
}  // namespace Fonts

// The size of a text drawn in a font, in device pixels (single line: height is the font's line).
SIZE textExtent(HDC dc, HFONT font, const std::wstring& text);
// The height of a text wrapped to a width ("\n" breaks lines).
int wrappedTextHeight(HDC dc, HFONT font, const std::wstring& text, int width);

}  // namespace atualizador::views
