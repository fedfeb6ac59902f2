#include "atualizador/views/Scale.h"

#include <shellscalingapi.h>

#include "atualizador/views/ScaleSetting.h"

namespace atualizador::views::Scale {

double forDpi(unsigned dpi) {
    if (auto setting = ScaleSetting::get()) {
        if (auto factor = ScaleSetting::parseFactor(*setting)) return *factor;
    }
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

double forWindow(HWND window) { return forDpi(::GetDpiForWindow(window)); }

unsigned dpiAt(POINT screenPoint) {
    HMONITOR monitor = ::MonitorFromPoint(screenPoint, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 96, dpiY = 96;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) return ::GetDpiForSystem();
    return dpiX;
}

}  // namespace atualizador::views::Scale
