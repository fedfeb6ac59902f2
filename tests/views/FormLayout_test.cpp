#include "atualizador/views/FormLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace atualizador::views;
using namespace atualizador::views::FormLayout;

Metrics metricsAt(double scale, int messageWidth, int lineHeight, int titleHeight) {
    Metrics m;
    m.scale = scale;
    m.titleHeight = titleHeight;
    m.message = {messageWidth, lineHeight};
    m.timeHeight = lineHeight;
    return m;
}

TEST(FormLayoutTest, HeaderLabelsAtTheirAbsolutePositions) {
    struct Case {
        double scale;
        Rect icon, warning, title, background;
    } cases[] = {
        {1.0, {20, 20, 90, 80}, {120, 50, 440, 40}, {120, 20, 230, 25}, {0, 0, 530, 130}},
        {2.0, {40, 40, 180, 160}, {240, 100, 880, 80}, {240, 40, 460, 25}, {0, 0, 1060, 260}},
        {1.25, {25, 25, 113, 100}, {150, 63, 550, 50}, {150, 25, 288, 25}, {0, 0, 663, 163}},
    };
    for (const Case& c : cases) {
        Metrics m = metricsAt(c.scale, 280, 16, 25);
        Layout l = layout(m, preferredContent(m));
        EXPECT_EQ(l.icon, c.icon) << c.scale;
        EXPECT_EQ(l.warning, c.warning) << c.scale;
        EXPECT_EQ(l.title, c.title) << c.scale;  // its own preferred height
        EXPECT_EQ(l.background, c.background) << c.scale;
        EXPECT_EQ(l.header.height, static_cast<int>(120 * c.scale + 0.5)) << c.scale;
    }
}

TEST(FormLayoutTest, StatusRowsFollowTheGroupedLayout) {
    // Container gap 6 and related gap 6 inside the 12-pixel border.
    Metrics m = metricsAt(1.0, 280, 16, 25);
    Size content = preferredContent(m);
    // 12 + 6 + max(546, 146, 280 + 6 + 105) + 12
    EXPECT_EQ(content.width, 576);
    // 120 + (12 + 6 + 16 + 4 + 16 + 6 + 16 + 7 + 12)
    EXPECT_EQ(content.height, 120 + 95);

    Layout l = layout(m, content);
    EXPECT_EQ(l.status, (Rect{0, 120, 576, 95}));
    EXPECT_EQ(l.message, (Rect{18, 18, 546 - 6 - 105, 16}));
    EXPECT_EQ(l.percent, (Rect{18 + 435 + 6, 18, 105, 16}));
    EXPECT_EQ(l.bar, (Rect{18, 38, 546, 16}));
    EXPECT_EQ(l.time, (Rect{18, 60, 546, 16}));
    // Every row ends at the inner edge of the right-hand border.
    EXPECT_EQ(l.percent.x + l.percent.width, 576 - 12);
    EXPECT_EQ(l.bar.x + l.bar.width, 576 - 12);
    // The gap of 7 then the border close the area.
    EXPECT_EQ(l.time.y + l.time.height + 7 + 12, l.status.height);
}

TEST(FormLayoutTest, LongFirstMessageWidensTheStatusArea) {
    Metrics m = metricsAt(1.0, 500, 16, 25);
    EXPECT_EQ(preferredContent(m).width, 12 + 6 + 500 + 6 + 105 + 12);
    Layout l = layout(m, preferredContent(m));
    EXPECT_EQ(l.message.width, 500);
    EXPECT_EQ(l.bar.width, 500 + 6 + 105);
}

TEST(FormLayoutTest, ExtraSpaceGoesToTheGrowingRowsAndStaysEmptyBelow) {
    Metrics m = metricsAt(1.0, 280, 16, 25);
    Layout preferred = layout(m, preferredContent(m));
    Layout bigger = layout(m, {700, 300});
    EXPECT_EQ(bigger.message.width - preferred.message.width, 700 - 576);
    EXPECT_EQ(bigger.bar.width - preferred.bar.width, 700 - 576);
    EXPECT_EQ(bigger.time.width, bigger.bar.width);
    EXPECT_EQ(bigger.percent.width, 105);
    // The components keep their places at the top of the status area.
    EXPECT_EQ(bigger.message.y, preferred.message.y);
    EXPECT_EQ(bigger.time.y, preferred.time.y);
    EXPECT_EQ(bigger.status.height, 300 - 120);
}

TEST(FormLayoutTest, PackedWindowNeverBelowTheMinimum) {
    struct Case {
        Size content, frame;
        double scale;
        Size window;
    } cases[] = {
        {{576, 215}, {16, 39}, 1.0, {592, 254}},    // the content asks for more
        {{300, 150}, {16, 39}, 1.0, {555, 250}},    // the minimum wins on both axes
        {{576, 180}, {16, 39}, 1.0, {592, 250}},    // on one axis
        {{300, 150}, {20, 60}, 2.0, {1110, 500}},   // the minimum is in logical pixels
    };
    for (const Case& c : cases) EXPECT_EQ(packedWindow(c.content, c.frame, c.scale), c.window);
}

TEST(FormLayoutTest, DragKeepsTheGrabbedSpotUnderThePointer) {
    // Pressed at (10, 5) in a window at (100, 200), dragged until the pointer is at (30, 25)
    // relative to the window.
    EXPECT_EQ(dragTarget({100, 200}, {30, 25}, {10, 5}), (Point{120, 220}));
    EXPECT_EQ(dragTarget({120, 220}, {10, 5}, {10, 5}), (Point{120, 220}));
    EXPECT_EQ(dragTarget({0, 0}, {-50, 3}, {10, 5}), (Point{-60, -2}));
}

}  // namespace
