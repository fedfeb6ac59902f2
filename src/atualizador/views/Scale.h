#pragma once

#include <windows.h>

namespace atualizador::views {

// Logical pixels to screen pixels. The "ui.scale" setting, when set to a usable text, scales
// every logical pixel and font size; otherwise the monitor's DPI does (the program is per-monitor
// DPI aware, and the window lays itself out again when it moves to a monitor of another DPI).
namespace Scale {
double forDpi(unsigned dpi);
double forWindow(HWND window);
// The DPI of the monitor under a point (a window not yet shown takes the one it will open on).
unsigned dpiAt(POINT screenPoint);
inline int px(double logical, double scale) { return static_cast<int>(logical * scale + (logical >= 0 ? 0.5 : -0.5)); }
}  // namespace Scale

}  // namespace atualizador::views
