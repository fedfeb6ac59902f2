#include "atualizador/views/Panel.h"

#include "atualizador/views/BufferedPaint.h"
#include "atualizador/views/Painting.h"

namespace atualizador::views {

namespace {

constexpr wchar_t kClassName[] = L"AtualizadorPanel";

void paintPanel(HWND panel, HDC dc) {
    auto* look = reinterpret_cast<const PanelLook*>(::GetWindowLongPtrW(panel, GWLP_USERDATA));
    RECT client;
    ::GetClientRect(panel, &client);
    if (look && look->background) {
        Painting::fillRect(dc, client, *look->background);
    } else {
        Painting::parentBackground(panel, dc);
    }
    if (look && look->underlay) look->underlay(panel, dc);
}

LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        BufferedPaint paint(hwnd);
        paintPanel(hwnd, paint.dc());
        return 0;
    }
    case WM_PRINTCLIENT:
        paintPanel(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = panelProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);
    registered = true;
}

}  // namespace

HWND createPanel(HWND parent, const PanelLook* look) {
    registerClass();
    return ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0,
                             0, parent, nullptr, ::GetModuleHandleW(nullptr), const_cast<PanelLook*>(look));
}

}  // namespace atualizador::views
