#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "atualizador/views/FormLayout.h"

namespace atualizador::views {

// Where the parts of a message dialog go, in screen pixels: the icon at the top left, the
// message's lines beside it, the buttons in a row flush right under both. Kept free of Win32 so
// that the arithmetic can be checked; the text's width comes from a measure of the dialog's font.
namespace DialogLayout {
// Logical pixels.
inline constexpr int kPadding = 16;        // around the icon and the text
inline constexpr int kIconGap = 12;        // between the icon and the text
inline constexpr int kButtonsGap = 18;     // above the buttons
inline constexpr int kButtonGap = 8;       // between two buttons
inline constexpr int kBottomPadding = 12;  // under the buttons

// The width of one line of text, drawn on one line (screen pixels).
using Measure = std::function<int(std::wstring_view line)>;

// The lines of a text within a width. "\n" ends a line; an empty line between two stays, a
// closing "\n" adds none (the failure dialog's text ends in one). A line breaks at blanks (spaces
// and tabs), which the break drops; a word wider than the whole width breaks between two
// characters, as late as it fits, never inside a surrogate pair, with at least one character on
// each line. Blanks at the start of a line of the text stay (indentation).
std::vector<std::wstring> wrap(std::wstring_view text, int width, const Measure& measure);

struct Metrics {
    double scale = 1.0;
    int lineHeight = 0;
    int iconSize = 0;
    std::vector<Size> buttons;
    // The widest client area that keeps the dialog on the screen.
    int maxClientWidth = 0;
};

struct Layout {
    std::vector<std::wstring> lines;
    Rect icon;
    Rect text;  // the lines one under the other, lineHeight apart
    std::vector<Rect> buttons;
    Size client;
};

// The dialog grows to fit its text, up to maxClientWidth; longer lines wrap there. The first
// line and the icon share their vertical centre, so the icon stays at the top beside it however
// many lines follow.
Layout layout(std::wstring_view message, const Measure& measure, const Metrics& m);
}  // namespace DialogLayout

}  // namespace atualizador::views
