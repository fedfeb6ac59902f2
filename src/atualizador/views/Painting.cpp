#include "atualizador/views/Painting.h"

#include <objidl.h>

#include <algorithm>
// Microsoft's GDI+ headers use min and max unqualified; NOMINMAX hides the macros.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cmath>
#include <cstdint>
#include <mutex>

#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Images.h"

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

// The signed distance from a point to a rectangle with rounded corners (negative inside).
double roundRectDistance(double x, double y, double left, double top, double right, double bottom, double radius) {
    const double halfW = (right - left) / 2, halfH = (bottom - top) / 2;
    const double r = std::min({radius, halfW, halfH});
    const double qx = std::abs(x - (left + halfW)) - (halfW - r);
    const double qy = std::abs(y - (top + halfH)) - (halfH - r);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// The share of a pixel that a shape covers, from the distance of the pixel's centre to its edge.
double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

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

void fillRoundRing(HDC dc, const RECT& rect, double arc, double width, Color color) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || width <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(info.bmiHeader), w, -h, 1, 32, BI_RGB};  // top-down
    void* bits = nullptr;
    ScopedBitmap ring(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!ring) return;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    const double radius = arc / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double outer = coverage(roundRectDistance(px, py, 0, 0, w, h, radius));
            double inner = coverage(
                roundRectDistance(px, py, width, width, w - width, h - width, std::max(0.0, radius - width)));
            double alpha = std::max(0.0, outer - inner) * color.a / 255.0;
            auto channel = [alpha](std::uint8_t c) { return static_cast<std::uint32_t>(c * alpha + 0.5); };
            pixels[static_cast<size_t>(y) * w + x] = channel(255) << 24 | channel(color.r) << 16 |
                                                     channel(color.g) << 8 | channel(color.b);
        }
    }
    ::GdiFlush();
    drawBitmap(dc, ring.get(), rect.left, rect.top);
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
