#include "atualizador/views/Label.h"

#include <commctrl.h>

#include <string>

#include "atualizador/views/BufferedPaint.h"
#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Images.h"
#include "atualizador/views/Painting.h"

namespace atualizador::views {

namespace {

constexpr UINT_PTR kSubclassId = 1;

std::wstring windowText(HWND hwnd) {
    int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

void paintLabel(HWND hwnd, HDC dc, const LabelLook& look) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    Painting::parentBackground(hwnd, dc);

    if (look.image) {
        BITMAP bm{};
        ::GetObjectW(look.image, sizeof(bm), &bm);
        int x = 0, y = 0;
        if (look.imagePlace == LabelLook::ImagePlace::Centre) {
            x = (client.right - bm.bmWidth) / 2;
            y = (client.bottom - bm.bmHeight) / 2;
        }
        drawBitmap(dc, look.image, x, y);
    }

    std::wstring text = windowText(hwnd);
    if (text.empty()) return;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    SelectObjectScope select(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Painting::rgb(look.foreground));
    UINT align = look.align == LabelLook::Align::Trailing ? DT_RIGHT : DT_LEFT;
    if (look.wrap) {
        RECT measure{0, 0, client.right, 0};
        ::DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | align);
        RECT box = client;
        box.top = (client.bottom - (measure.bottom - measure.top)) / 2;
        box.bottom = box.top + (measure.bottom - measure.top);
        ::DrawTextW(dc, text.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX | align);
    } else {
        ::DrawTextW(dc, text.c_str(), -1, &client, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    }
}

LRESULT CALLBACK labelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    const auto& look = *reinterpret_cast<const LabelLook*>(data);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        BufferedPaint paint(hwnd);
        paintLabel(hwnd, paint.dc(), look);
        return 0;
    }
    case WM_PRINTCLIENT:
        paintLabel(hwnd, reinterpret_cast<HDC>(wParam), look);
        return 0;
    case WM_SETTEXT: {
        // The window's own text store; the STATIC procedure would also paint at once, its way.
        LRESULT result = ::DefWindowProcW(hwnd, message, wParam, lParam);
        ::InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, labelProc, kSubclassId);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

HWND createLabel(HWND parent, const LabelLook* look, const wchar_t* text) {
    // SS_OWNERDRAW: whatever the STATIC procedure still paints by itself goes to the parent as
    // WM_DRAWITEM, which nobody answers, instead of over our painting.
    HWND label = ::CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_OWNERDRAW, 0, 0,
                                   0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (label) ::SetWindowSubclass(label, labelProc, kSubclassId, reinterpret_cast<DWORD_PTR>(look));
    return label;
}

}  // namespace atualizador::views
