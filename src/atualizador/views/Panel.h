#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "atualizador/views/Theme.h"

namespace atualizador::views {

// How a panel paints: its own background colour, or none (it shows what lies under it), then
// whatever its owner paints beneath the panel's children.
struct PanelLook {
    std::optional<Color> background;
    std::function<void(HWND panel, HDC dc)> underlay;
};

// A child window that groups other children. It takes no mouse input of its own: presses fall
// through to the window under it, and so to the top-level window. The look must outlive it.
HWND createPanel(HWND parent, const PanelLook* look);

}  // namespace atualizador::views
