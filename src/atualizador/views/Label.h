#pragma once

#include <windows.h>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// How a label paints. Labels paint no background of their own: what lies under them shows.
struct LabelLook {
    enum class Align { Leading, Trailing };
    enum class ImagePlace { Centre, TopLeft };
    Color foreground{255, 255, 255};
    Align align = Align::Leading;
    // Word-wrapped inside the label's box, the block centred vertically; otherwise one line
    // centred vertically and cut at the right edge with an ellipsis.
    bool wrap = false;
    HBITMAP image = nullptr;  // premultiplied 32-bit, owned by the caller
    ImagePlace imagePlace = ImagePlace::Centre;
};

// A STATIC control painted by us. Its text is the control's own (WM_SETTEXT, WM_GETTEXT), so
// screen readers and automation tools read it; its font is the one set with WM_SETFONT. The
// look must outlive the control.
HWND createLabel(HWND parent, const LabelLook* look, const wchar_t* text);

}  // namespace atualizador::views
