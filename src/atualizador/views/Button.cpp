#include "atualizador/views/Button.h"

#include <algorithm>
#include <string>

#include "atualizador/views/Fonts.h"
#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/Painting.h"
#include "atualizador/views/Scale.h"

namespace atualizador::views {

ButtonLook ButtonLook::fromTheme() {
    ButtonLook look;
    const Color surface = Theme::background();
    look.background = Theme::color("Button.background").over(surface);
    look.pressed = Theme::color("Button.pressedBackground").over(surface);
    look.foreground = Theme::color("Button.foreground").over(look.background);
    look.border = Theme::color("Button.borderColor").over(surface);
    look.focus = Theme::color("Button.focusedBorderColor").over(surface);
    look.arc = Theme::integer("Button.arc");
    look.margin = Theme::insets("Button.margin");
    look.focusWidth = Theme::integer("Component.focusWidth");
    look.minimumWidth = Theme::integer("Button.minimumWidth");
    return look;
}

SIZE buttonSize(HDC dc, HFONT font, const wchar_t* text, const ButtonLook& look, double scale) {
    SIZE t = textExtent(dc, font, text);
    // The focus ring lies outside the margins, as the border does.
    int ring = Scale::px(look.focusWidth + 1, scale);
    int width = t.cx + Scale::px(look.margin.left + look.margin.right, scale) + 2 * ring;
    int height = t.cy + Scale::px(look.margin.top + look.margin.bottom, scale) + 2 * ring;
    return {std::max(width, Scale::px(look.minimumWidth, scale)), height};
}

void drawButton(const DRAWITEMSTRUCT& item, const ButtonLook& look, double scale) {
    RECT r = item.rcItem;
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = item.hDC;
    ScopedMemoryDc dc(::CreateCompatibleDC(screen));
    ScopedBitmap bitmap(::CreateCompatibleBitmap(screen, std::max(1, w), std::max(1, h)));
    SelectObjectScope selectBitmap(dc.get(), bitmap.get());
    RECT box{0, 0, w, h};
    Painting::parentBackground(item.hwndItem, dc.get());

    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const double arc = look.arc * scale;
    const int ringWidth = std::max(1, Scale::px(look.focusWidth, scale));
    const int inset = ringWidth + Scale::px(1, scale);
    // The ring's corners are concentric with the face's.
    if (focused) Painting::fillRoundRing(dc.get(), box, arc + 2 * inset, ringWidth, look.focus);
    RECT face = box;
    ::InflateRect(&face, -inset, -inset);
    Painting::fillRoundRect(dc.get(), face, arc, look.border);
    RECT inner = face;
    ::InflateRect(&inner, -1, -1);
    Painting::fillRoundRect(dc.get(), inner, std::max(0.0, arc - 2), pressed ? look.pressed : look.background);

    int length = ::GetWindowTextLengthW(item.hwndItem);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(item.hwndItem, text.data(), length + 1)));
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    SelectObjectScope selectFont(dc.get(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc.get(), TRANSPARENT);
    ::SetTextColor(dc.get(), Painting::rgb(look.foreground));
    ::DrawTextW(dc.get(), text.c_str(), -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);

    ::BitBlt(screen, r.left, r.top, w, h, dc.get(), 0, 0, SRCCOPY);
}

}  // namespace atualizador::views
