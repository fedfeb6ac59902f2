#include "atualizador/views/FormLayout.h"

#include <algorithm>

#include "atualizador/views/Scale.h"

namespace atualizador::views::FormLayout {

namespace {
using Scale::px;

struct Vertical {
    int rowTop, rowHeight, barTop, timeTop, height;
};

// The status area's vertical axis: container gap; the message row (baseline group of the
// message and the 16-pixel empty label); a fixed gap of 4; the bar; a related gap; the time
// line; a fixed gap of 7; all inside the 12-pixel border.
Vertical vertical(const Metrics& m) {
    const double k = m.scale;
    Vertical v{};
    v.rowTop = px(kStatusBorder, k) + px(kContainerGap, k);
    v.rowHeight = std::max(m.message.height, px(kPercentHeight, k));
    v.barTop = v.rowTop + v.rowHeight + px(4, k);
    v.timeTop = v.barTop + px(kBarHeight, k) + px(kRelatedGap, k);
    v.height = v.timeTop + m.timeHeight + px(7, k) + px(kStatusBorder, k);
    return v;
}

int preferredStatusWidth(const Metrics& m) {
    const double k = m.scale;
    int widest = std::max({px(kTimeLineWidth, k), px(kBarWidth, k),
                           m.message.width + px(kRelatedGap, k) + px(kPercentWidth, k)});
    return 2 * px(kStatusBorder, k) + px(kContainerGap, k) + widest;
}
}  // namespace

Size preferredContent(const Metrics& m) {
    // Border layout: the header's preferred height over the status area; the wider of the two.
    int width = std::max(px(145, m.scale), preferredStatusWidth(m));
    return {width, px(kHeaderHeight, m.scale) + vertical(m).height};
}

Size packedWindow(Size content, Size frame, double scale) {
    return {std::max(content.width + frame.width, px(kMinimumWindow.width, scale)),
            std::max(content.height + frame.height, px(kMinimumWindow.height, scale))};
}

Layout layout(const Metrics& m, Size content) {
    const double k = m.scale;
    Layout out;
    out.content = content;
    const int headerHeight = px(kHeaderHeight, k);
    out.header = {0, 0, content.width, headerHeight};
    out.status = {0, headerHeight, content.width, std::max(0, content.height - headerHeight)};

    out.icon = {px(20, k), px(20, k), px(90, k), px(80, k)};
    out.warning = {px(120, k), px(50, k), px(440, k), px(40, k)};
    out.title = {px(120, k), px(20, k), px(230, k), m.titleHeight};
    out.background = {0, 0, px(530, k), px(130, k)};

    // Horizontal axis: container gap, then one parallel group reaching the inner edge of the
    // right-hand border; the time line and the bar span it, the message takes what the related
    // gap and the 105-pixel empty label leave.
    const int left = px(kStatusBorder, k) + px(kContainerGap, k);
    const int groupWidth = std::max(0, out.status.width - px(kStatusBorder, k) - left);
    const int percentWidth = px(kPercentWidth, k);
    const int messageWidth = std::max(0, groupWidth - px(kRelatedGap, k) - percentWidth);

    const Vertical v = vertical(m);
    // In the baseline row the message sits at the row's top; the empty label, which has no
    // baseline, is centred on the row.
    out.message = {left, v.rowTop, messageWidth, m.message.height};
    const int percentHeight = px(kPercentHeight, k);
    out.percent = {left + messageWidth + px(kRelatedGap, k), v.rowTop + (v.rowHeight - percentHeight) / 2,
                   percentWidth, percentHeight};
    out.bar = {left, v.barTop, groupWidth, px(kBarHeight, k)};
    out.time = {left, v.timeTop, groupWidth, m.timeHeight};
    return out;
}

Point dragTarget(Point window, Point event, Point press) {
    return {window.x + event.x - press.x, window.y + event.y - press.y};
}

}  // namespace atualizador::views::FormLayout
