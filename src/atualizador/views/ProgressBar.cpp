#include "atualizador/views/ProgressBar.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "atualizador/views/BufferedPaint.h"
#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Painting.h"

namespace atualizador::views {

namespace {
constexpr UINT_PTR kSubclassId = 1;
constexpr UINT_PTR kAnimationTimer = 0x5A01;
// 25 frames a second: smooth enough for a bar 16 pixels high; a frame costs a few milliseconds
// under Wine, where every repaint goes through the server.
constexpr UINT kFrameMs = 40;
}  // namespace

ProgressLook ProgressLook::fromTheme(HFONT font) {
    ProgressLook look;
    const Color surface = Theme::background();
    look.track = Theme::color("ProgressBar.background").over(surface);
    look.fill = Theme::color("ProgressBar.foreground").over(surface);
    look.textOnTrack = Theme::color("ProgressBar.selectionBackground").over(look.track);
    look.textOnFill = Theme::color("ProgressBar.selectionForeground").over(look.fill);
    look.arc = Theme::integer("ProgressBar.arc");
    look.cycleMs = std::max(1, Theme::integer("ProgressBar.cycleTime"));
    look.font = font;
    return look;
}

void ProgressBar::create(HWND parent, const ProgressLook& look) {
    look_ = look;
    indeterminate_ = false;
    stringPainted_ = false;
    value_ = 0;
    hwnd_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(hwnd_, PBM_SETPOS, 0, 0);
    ::SetWindowSubclass(hwnd_, proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void ProgressBar::setLook(const ProgressLook& look) {
    look_ = look;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void ProgressBar::setIndeterminate(bool on) {
    if (on == indeterminate_) return;
    indeterminate_ = on;
    LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    ::SetWindowLongPtrW(hwnd_, GWL_STYLE, on ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE)));
    if (on) {
        ::SetTimer(hwnd_, kAnimationTimer, kFrameMs, nullptr);
    } else {
        ::KillTimer(hwnd_, kAnimationTimer);
        // A position given while the bar was a marquee may not have been kept.
        ::SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(value_), 0);
    }
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void ProgressBar::setValue(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == value_) return;
    value_ = percent;
    ::SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(value_), 0);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void ProgressBar::setStringPainted(bool on) {
    if (on == stringPainted_) return;
    stringPainted_ = on;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void ProgressBar::marqueeSegment(int width, int cycleMs, long long timeMs, int& left, int& segment) {
    segment = std::max(1, width / 4);
    int travel = std::max(0, width - segment);
    long long cycle = std::max(1, cycleMs);
    long long t = ((timeMs % cycle) + cycle) % cycle;
    // A triangle wave: 0 -> travel in the first half of the cycle, back in the second.
    long long half = cycle / 2 > 0 ? cycle / 2 : 1;
    long long along = t < half ? t : cycle - t;
    left = static_cast<int>(travel * along / half);
}

void ProgressBar::paint(HDC dc) const {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    Painting::parentBackground(hwnd_, dc);
    Painting::fillRoundRect(dc, client, look_.arc, look_.track);
    const int width = client.right;

    if (indeterminate()) {
        int left = 0, segment = 0;
        marqueeSegment(width, look_.cycleMs, static_cast<long long>(::GetTickCount64()), left, segment);
        RECT part{left, 0, left + segment, client.bottom};
        Painting::fillRoundRect(dc, part, look_.arc, look_.fill);
        return;
    }

    int low = static_cast<int>(::SendMessageW(hwnd_, PBM_GETRANGE, TRUE, 0));
    int high = static_cast<int>(::SendMessageW(hwnd_, PBM_GETRANGE, FALSE, 0));
    int pos = static_cast<int>(::SendMessageW(hwnd_, PBM_GETPOS, 0, 0));
    int span = std::max(1, high - low);
    int filled = static_cast<int>(static_cast<long long>(width) * std::clamp(pos - low, 0, span) / span);
    if (filled > 0) {
        RECT part{0, 0, filled, client.bottom};
        Painting::fillRoundRect(dc, part, look_.arc, look_.fill);
    }
    if (!stringPainted_) return;

    int percent = static_cast<int>((static_cast<long long>(std::clamp(pos - low, 0, span)) * 100) / span);
    std::wstring text = std::to_wstring(percent) + L"%";
    SelectObjectScope font(dc, look_.font ? static_cast<HGDIOBJ>(look_.font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    // The part of the text over the filled part in one colour, the rest in the other.
    for (int side = 0; side < 2; ++side) {
        int saved = ::SaveDC(dc);
        if (side == 0) {
            ::IntersectClipRect(dc, 0, 0, filled, client.bottom);
        } else {
            ::IntersectClipRect(dc, filled, 0, width, client.bottom);
        }
        ::SetTextColor(dc, Painting::rgb(side == 0 ? look_.textOnFill : look_.textOnTrack));
        RECT box = client;
        ::DrawTextW(dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        ::RestoreDC(dc, saved);
    }
}

LRESULT CALLBACK ProgressBar::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ProgressBar*>(data);
    switch (message) {
    case WM_NCHITTEST:
        // Presses on the bar move the window like presses anywhere else in it.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        BufferedPaint paint(hwnd);
        self->paint(paint.dc());
        return 0;
    }
    case WM_PRINTCLIENT:
        self->paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kAnimationTimer) {
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::KillTimer(hwnd, kAnimationTimer);
        ::RemoveWindowSubclass(hwnd, proc, kSubclassId);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace atualizador::views
