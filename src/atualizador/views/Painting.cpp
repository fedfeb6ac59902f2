#include "atualizador/views/Painting.h"

#include <objidl.h>

#include <algorithm>
// Microsoft's GDI+ headers use min and max unqualified; NOMINMAX hides the macros.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <mutex>

#include "atualizador/views/GdiHandles.h"

namespace atualizador::views::Painting {

namespace {

void ensureGdiPlus() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Never shut down: the process ends by ExitProcess.
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

Gdiplus::Color toGdiplus(Color c) { return Gdiplus::Color(c.a, c.r, c.g, c.b); }

void roundRectPath(Gdiplus::GraphicsPath& path, Gdiplus::RectF r, double arc) {
    float d = static_cast<float>(std::min<double>({arc, r.Width, r.Height}));
    if (d <= 0.5f) {
        path.AddRectangle(r);
        return;
    }
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

}  // namespace

void fillRect(HDC dc, const RECT& rect, Color color) {
    ScopedBrush brush(::CreateSolidBrush(rgb(color)));
    ::FillRect(dc, &rect, brush.get());
}

void fillRoundRect(HDC dc, const RECT& rect, double arc, Color color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    ensureGdiPlus();
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::GraphicsPath path;
    roundRectPath(path, Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                       static_cast<float>(rect.right - rect.left),
                                       static_cast<float>(rect.bottom - rect.top)),
                  arc);
    Gdiplus::SolidBrush brush(toGdiplus(color));
    g.FillPath(&brush, &path);
}

void strokeRoundRect(HDC dc, const RECT& rect, double arc, Color color, double width) {
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0) return;
    ensureGdiPlus();
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    float w = static_cast<float>(width);
    Gdiplus::GraphicsPath path;
    // The stroke lies inside the rectangle.
    roundRectPath(path, Gdiplus::RectF(rect.left + w / 2, rect.top + w / 2, rect.right - rect.left - w,
                                       rect.bottom - rect.top - w),
                  std::max(0.0, arc - width));
    Gdiplus::Pen pen(toGdiplus(color), w);
    g.DrawPath(&pen, &path);
}

void parentBackground(HWND child, HDC dc) {
    HWND parent = ::GetParent(child);
    if (!parent) return;
    POINT origin{0, 0};
    ::MapWindowPoints(child, parent, &origin, 1);
    POINT previous;
    ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

}  // namespace atualizador::views::Painting
