#pragma once

namespace atualizador::views {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The updater window's form: where each component goes, in screen pixels, for a UI scale and
// the measured sizes of the texts. Kept free of Win32 so that the arithmetic can be checked.
//
// The status area follows grouped-layout rules. This toolkit's standard gaps, in logical
// pixels: the container gap (between a component and the edge of its container) is 6, the
// related gap (between two related components) is 6.
namespace FormLayout {
inline constexpr int kContainerGap = 6;
inline constexpr int kRelatedGap = 6;
inline constexpr int kHeaderHeight = 120;
inline constexpr int kStatusBorder = 12;
inline constexpr int kPercentWidth = 105;
inline constexpr int kPercentHeight = 16;
inline constexpr int kBarWidth = 146;
inline constexpr int kBarHeight = 16;
inline constexpr int kTimeLineWidth = 546;
inline constexpr Size kMinimumWindow{555, 250};

// Preferred sizes of the texts in their fonts (screen pixels).
struct Metrics {
    double scale = 1.0;
    int titleHeight = 0;  // "Executando atualizações"
    Size message;         // the first status message
    int timeHeight = 0;   // "Tempo de duração das tarefas"
};

struct Layout {
    Size content;
    // In the content area: the header (jPanel2) over the status area (jPanel1).
    Rect header, status;
    // In the header: jLabel6, jLabel2, jLabel8, jLabel5.
    Rect icon, warning, title, background;
    // In the status area: jlProgressoMensagem, jlProgressoPorcentagem, jpbProgress,
    // jlProgressoMensagem1.
    Rect message, percent, bar, time;
};

Size preferredContent(const Metrics& m);
// The window's size: the content's preferred size plus the frame, never below the minimum.
Size packedWindow(Size preferredContent, Size frame, double scale);
// The components placed in a content area of the given size (at least the preferred size).
Layout layout(const Metrics& m, Size content);

// Dragging: the window's new top-left corner for a drag event at `event` (relative to the
// window) when the press was at `press` (relative to the window as well).
Point dragTarget(Point window, Point event, Point press);
}  // namespace FormLayout

}  // namespace atualizador::views
