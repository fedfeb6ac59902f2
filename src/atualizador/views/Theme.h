#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace atualizador::views {

// An sRGB colour with its opacity (255: opaque).
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
    // This colour painted over an opaque background.
    Color over(const Color& background) const;
};

struct Insets {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Insets&) const = default;
};

// The flat dark look: theme sheets of "key = value" lines built into the program under `tema`
// (the base sheet, then the dark sheet on top). The window's painting reads its colours, arcs,
// margins and sizes from here and writes none of them itself; a key that no sheet holds gives
// the caller's fallback (black, 0, no margins, an empty text unless the caller names another).
namespace Theme {
// Adds the sheets of the resource folder `tema` to the sources applied when a theme is installed.
void registerSheets();
// Installs the dark theme: its defaults, then the registered sheets. Failures are reported on
// standard error and leave the built-in defaults in place.
void install();
// The value of a key, references ("$other.key") followed.
std::optional<std::string> value(const std::string& key);

Color color(const std::string& key, Color fallback = {});
int integer(const std::string& key, int fallback = 0);
Insets insets(const std::string& key, Insets fallback = {});
std::string text(const std::string& key, const std::string& fallback = {});
// The base background ("Panel.background"): the window's, the dialogs', and the surface that the
// theme's translucent colours are painted over.
Color background();

// "key = value" lines; '#' and '!' start comments.
std::map<std::string, std::string> parseSheet(const std::string& text);
// "#rrggbb", "#rrggbbaa" or "r, g, b".
std::optional<Color> parseColor(const std::string& text);
// "top, left, bottom, right".
std::optional<Insets> parseInsets(const std::string& text);
}  // namespace Theme

}  // namespace atualizador::views
