#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace atualizador::views {

// The flat dark look: theme sheets of "key = value" lines built into the program under `tema`
// (the base sheet, then the dark sheet on top). The window's painting reads its colours, arcs
// and margins from here.
namespace Theme {
// Adds the sheets of the resource folder `tema` to the sources applied when a theme is installed.
void registerSheets();
// Installs the dark theme: its defaults, then the registered sheets. Failures are reported on
// standard error and leave the built-in defaults in place.
void install();
std::optional<std::string> value(const std::string& key);

// "key = value" lines; '#' and '!' start comments.
std::map<std::string, std::string> parseSheet(const std::string& text);
}  // namespace Theme

}  // namespace atualizador::views
