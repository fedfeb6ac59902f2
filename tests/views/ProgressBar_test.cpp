#include "atualizador/views/ProgressBar.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include "atualizador/views/GuiThread.h"

namespace {

using atualizador::views::ProgressBar;

TEST(ProgressBarTest, TheControlAnswersWhatItShows) {
    atualizador::views::GuiThread::attach();
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr, nullptr, nullptr);
    ProgressBar bar;
    bar.create(parent, {});
    HWND hwnd = bar.hwnd();
    EXPECT_EQ(::SendMessageW(hwnd, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::SendMessageW(hwnd, PBM_GETRANGE, FALSE, 0), 100);

    bar.setValue(150);
    EXPECT_EQ(::SendMessageW(hwnd, PBM_GETPOS, 0, 0), 100);
    bar.setIndeterminate(true);
    EXPECT_TRUE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & PBS_MARQUEE);
    bar.setValue(40);  // while a marquee, then shown when the bar is determinate again
    bar.setIndeterminate(false);
    EXPECT_FALSE(::GetWindowLongPtrW(hwnd, GWL_STYLE) & PBS_MARQUEE);
    EXPECT_EQ(::SendMessageW(hwnd, PBM_GETPOS, 0, 0), 40);
    bar.setValue(-3);
    EXPECT_EQ(::SendMessageW(hwnd, PBM_GETPOS, 0, 0), 0);
    ::DestroyWindow(parent);
}

TEST(ProgressBarTest, TheMarqueeGoesBackAndForthOncePerCycle) {
    struct Case {
        long long timeMs;
        int left;
    } cases[] = {{0, 0}, {500, 150}, {1000, 300}, {1500, 150}, {2000, 0}, {2500, 150}, {-500, 150}};
    for (const Case& c : cases) {
        int left = -1, segment = 0;
        ProgressBar::marqueeSegment(400, 2000, c.timeMs, left, segment);
        EXPECT_EQ(segment, 100);
        EXPECT_EQ(left, c.left) << c.timeMs;
    }
}

}  // namespace
