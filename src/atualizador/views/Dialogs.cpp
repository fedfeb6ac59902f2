#include "atualizador/views/Dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "atualizador/util/Text.h"
#include "atualizador/views/Button.h"
#include "atualizador/views/DarkTitleBar.h"
#include "atualizador/views/DialogLayout.h"
#include "atualizador/views/Fonts.h"
#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Painting.h"
#include "atualizador/views/Scale.h"
#include "atualizador/views/TaskModal.h"
#include "atualizador/views/Theme.h"

namespace atualizador::views::Dialogs {

namespace {

constexpr int kMessageId = 1000;
constexpr int kIconId = 1001;
constexpr UINT kTakeActivationBack = WM_APP + 1;

struct ButtonSpec {
    int id;
    const wchar_t* text;
};

struct DialogState {
    std::wstring message;
    std::wstring title;
    Icon icon;
    std::vector<ButtonSpec> buttons;
    int defaultId;
    int cancelId;
    HWND owner;

    double scale = 1.0;
    Color background;
    Color foreground;
    ButtonLook buttonLook;
    ScopedFont font;
    ScopedBrush brush;
    ScopedIcon iconHandle;
    TaskModal* modal = nullptr;
    std::vector<std::wstring> lines;
    int lineHeight = 0;
};

const wchar_t* systemIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return IDI_INFORMATION;
    case Icon::Warning: return IDI_WARNING;
    case Icon::Error: return IDI_ERROR;
    case Icon::Question: return IDI_QUESTION;
    }
    return IDI_INFORMATION;
}

// The system's icon at the size asked for: scaled down from its large image where comctl32 6
// offers that (not every import library names the function), else the nearest size.
HICON loadSystemIcon(DialogState& s, int size) {
    using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    if (HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll")) {
        auto load = reinterpret_cast<LoadIconWithScaleDownFn>(
            reinterpret_cast<void*>(::GetProcAddress(comctl, "LoadIconWithScaleDown")));
        HICON icon = nullptr;
        if (load && SUCCEEDED(load(nullptr, systemIcon(s.icon), size, size, &icon))) {
            s.iconHandle.reset(icon);
            return icon;
        }
    }
    // Shared: the system owns it.
    return static_cast<HICON>(::LoadImageW(nullptr, systemIcon(s.icon), IMAGE_ICON, size, size, LR_SHARED));
}

// One line of the message, measured and drawn alike.
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT | DT_TOP;

int lineWidth(HDC dc, std::wstring_view line) {
    if (line.empty()) return 0;
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, line.data(), static_cast<int>(line.size()), &r, kLineFormat | DT_CALCRECT);
    return r.right - r.left;
}

RECT workAreaFor(HWND owner, POINT fallback) {
    HMONITOR monitor = owner ? ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                             : ::MonitorFromPoint(fallback, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof(info)};
    ::GetMonitorInfoW(monitor, &info);
    return info.rcWork;
}

void layout(HWND dialog, DialogState& s) {
    const double k = s.scale;
    RECT frame{0, 0, 0, 0};
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, ::GetDpiForWindow(dialog));
    const int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
    POINT cursor{0, 0};
    RECT work = workAreaFor(s.owner, cursor);

    HDC dc = ::GetDC(dialog);
    DialogLayout::Metrics m;
    m.scale = k;
    m.iconSize = Scale::px(Theme::integer("OptionPane.iconSize"), k);
    m.lineHeight = textExtent(dc, s.font.get(), L"").cy;
    m.maxClientWidth = (work.right - work.left) - frameW;
    for (const auto& b : s.buttons) {
        SIZE size = buttonSize(dc, s.font.get(), b.text, s.buttonLook, k);
        m.buttons.push_back({size.cx, size.cy});
    }
    DialogLayout::Layout l;
    {
        SelectObjectScope select(dc, s.font.get());
        l = DialogLayout::layout(s.message, [dc](std::wstring_view line) { return lineWidth(dc, line); }, m);
    }
    ::ReleaseDC(dialog, dc);
    s.lines = l.lines;
    s.lineHeight = m.lineHeight;

    auto place = [dialog](int id, const Rect& r) {
        ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER);
    };
    place(kIconId, l.icon);
    place(kMessageId, l.text);
    for (size_t i = 0; i < s.buttons.size(); ++i) place(s.buttons[i].id, l.buttons[i]);

    int w = l.client.width + frameW, h = l.client.height + frameH;
    RECT over = work;
    if (s.owner) ::GetWindowRect(s.owner, &over);
    int left = over.left + ((over.right - over.left) - w) / 2;
    int top = over.top + ((over.bottom - over.top) - h) / 2;
    left = std::clamp<int>(left, work.left, std::max<int>(work.left, work.right - w));
    top = std::clamp<int>(top, work.top, std::max<int>(work.top, work.bottom - h));
    ::SetWindowPos(dialog, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The message's lines as the layout made them, one under the other; the control's own text is
// the whole message (what screen readers and automation tools read).
void drawMessage(const DRAWITEMSTRUCT& item, const DialogState& s) {
    HDC dc = item.hDC;
    Painting::fillRect(dc, item.rcItem, s.background);
    SelectObjectScope select(dc, s.font.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Painting::rgb(s.foreground));
    RECT line = item.rcItem;
    for (const auto& text : s.lines) {
        line.bottom = line.top + s.lineHeight;
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, kLineFormat);
        line.top = line.bottom;
    }
}

void initDialog(HWND dialog, DialogState& s) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    ::SetWindowTextW(dialog, s.title.c_str());
    applyDarkTitleBar(dialog);

    s.scale = Scale::forWindow(s.owner ? s.owner : dialog);
    s.background = Theme::background();
    s.foreground = Theme::color("Label.foreground").over(s.background);
    s.buttonLook = ButtonLook::fromTheme();
    s.font = Fonts::themeDefault(s.scale);
    s.brush.reset(::CreateSolidBrush(Painting::rgb(s.background)));

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    HWND icon = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZECONTROL, 0, 0, 0, 0,
                                  dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), instance, nullptr);
    int iconSize = Scale::px(Theme::integer("OptionPane.iconSize"), s.scale);
    ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(loadSystemIcon(s, iconSize)), 0);
    HWND text = ::CreateWindowExW(0, L"STATIC", s.message.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0,
                                  dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageId)), instance, nullptr);
    ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.get()), FALSE);
    for (const auto& b : s.buttons) {
        HWND button = ::CreateWindowExW(0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0,
                                        0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), instance,
                                        nullptr);
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.get()), FALSE);
    }
    layout(dialog, s);
    ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(s.defaultId), 0);
    ::SetFocus(::GetDlgItem(dialog, s.defaultId));
}

void end(HWND dialog, DialogState& s, INT_PTR result) {
    if (s.modal) s.modal->end();
    ::EndDialog(dialog, result);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog, *reinterpret_cast<DialogState*>(lParam));
        return FALSE;  // the focus is set
    case WM_CTLCOLORDLG:
        return s ? reinterpret_cast<INT_PTR>(s->brush.get()) : FALSE;
    case WM_CTLCOLORSTATIC:
        if (!s) return FALSE;
        ::SetTextColor(reinterpret_cast<HDC>(wParam), Painting::rgb(s->foreground));
        ::SetBkColor(reinterpret_cast<HDC>(wParam), Painting::rgb(s->background));
        return reinterpret_cast<INT_PTR>(s->brush.get());
    case WM_CTLCOLORBTN:
        return s ? reinterpret_cast<INT_PTR>(s->brush.get()) : FALSE;
    case WM_PRINTCLIENT:
        if (s) {
            RECT client;
            ::GetClientRect(dialog, &client);
            Painting::fillRect(reinterpret_cast<HDC>(wParam), client, s->background);
        }
        return TRUE;
    case WM_DRAWITEM:
        if (s) {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID == kMessageId) {
                drawMessage(item, *s);
            } else {
                drawButton(item, s->buttonLook, s->scale);
            }
        }
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (!s) return FALSE;
        if (id == IDCANCEL) {
            end(dialog, *s, s->cancelId);
            return TRUE;
        }
        for (const auto& b : s->buttons) {
            if (b.id == id) {
                end(dialog, *s, id);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_CLOSE:
        if (s) end(dialog, *s, s->cancelId);
        return TRUE;
    case WM_ACTIVATE:
        // Posted: activation is not to be changed while it is being handed over.
        if (LOWORD(wParam) == WA_INACTIVE && TaskModal::isHeldBack(reinterpret_cast<HWND>(lParam))) {
            ::PostMessageW(dialog, kTakeActivationBack, 0, 0);
        }
        return FALSE;
    case kTakeActivationBack:
        ::SetForegroundWindow(dialog);
        return TRUE;
    case WM_DPICHANGED:
        if (s) {
            s->scale = Scale::forDpi(HIWORD(wParam));
            s->font = Fonts::themeDefault(s->scale);
            for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(s->font.get()), FALSE);
            }
            layout(dialog, *s);
            ::InvalidateRect(dialog, nullptr, TRUE);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// An empty dialog template: the controls are made and placed in WM_INITDIALOG, in pixels.
std::vector<WORD> emptyTemplate() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->cdit = 0;
    t->cx = 200;
    t->cy = 80;
    // Then three empty WORD arrays: no menu, the standard dialog class, an empty title.
    return words;
}

INT_PTR run(DialogState& state) {
    TaskModal modal;
    state.modal = &modal;
    std::vector<WORD> dialogTemplate = emptyTemplate();
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                     reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), state.owner,
                                     dialogProc, reinterpret_cast<LPARAM>(&state));
}

}  // namespace

bool confirm(HWND owner, const std::string& message, const std::string& title, Icon icon) {
    DialogState state{util::widen(message), util::widen(title), icon, {{IDYES, L"Sim"}, {IDNO, L"N\u00e3o"}},
                      IDYES, IDNO, owner};
    return run(state) == IDYES;
}

void message(HWND owner, const std::string& message, const std::string& title, Icon icon) {
    DialogState state{util::widen(message), util::widen(title), icon, {{IDOK, L"OK"}}, IDOK, IDOK, owner};
    run(state);
}

}  // namespace atualizador::views::Dialogs
