#include "atualizador/views/Button.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "atualizador/views/GdiHandles.h"
#include "atualizador/views/GuiThread.h"

namespace {

using namespace atualizador::views;

struct Pixel {
    std::uint8_t b, g, r, a;
};

// A button painted by drawButton into a bitmap of its own size, as WM_DRAWITEM paints it.
class PaintedButton {
public:
    PaintedButton(int width, int height, bool focused, double scale = 1.0) : width_(width), height_(height) {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                                    nullptr);
        button_ = ::CreateWindowExW(0, L"BUTTON", L"Sim", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, width, height,
                                    parent_, nullptr, nullptr, nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        pixels_ = static_cast<const Pixel*>(bits);
        ScopedMemoryDc dc(::CreateCompatibleDC(nullptr));
        SelectObjectScope select(dc.get(), bitmap_.get());
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = focused ? ODS_FOCUS : 0;
        item.hwndItem = button_;
        item.hDC = dc.get();
        item.rcItem = {0, 0, width, height};
        look_ = ButtonLook::fromTheme();
        drawButton(item, look_, scale);
        ::GdiFlush();
    }
    ~PaintedButton() { ::DestroyWindow(parent_); }

    Pixel at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Within a few levels of the focus colour in every channel.
    bool isRing(int x, int y) const {
        Pixel p = at(x, y);
        const Color& f = look_.focus;
        return std::abs(p.r - f.r) <= 8 && std::abs(p.g - f.g) <= 8 && std::abs(p.b - f.b) <= 8;
    }
    // Some of the focus colour in it: blue well above red (the face and its border hold little).
    bool isTinted(int x, int y) const { return at(x, y).b - at(x, y).r > 60; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    HWND parent_ = nullptr, button_ = nullptr;
    ScopedBitmap bitmap_;
    const Pixel* pixels_ = nullptr;
    ButtonLook look_;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        GuiThread::attach();
        Theme::registerSheets();
        Theme::install();
    }
};

TEST_F(ButtonTest, TheFocusRingIsOnePixelOnAllFourSidesAndFollowsTheArc) {
    for (double scale : {1.0, 1.5, 2.0}) {
        const int w = static_cast<int>(90 * scale), h = static_cast<int>(34 * scale);
        PaintedButton focused(w, h, true, scale), plain(w, h, false, scale);
        struct Side {
            const char* name;
            int x, y, dx, dy;  // the outermost pixel at the side's middle, and the way inwards
        } sides[] = {{"top", w / 2, 0, 0, 1},
                     {"bottom", w / 2, h - 1, 0, -1},
                     {"left", 0, h / 2, 1, 0},
                     {"right", w - 1, h / 2, -1, 0}};
        const int ring = static_cast<int>(scale + 0.5);  // the focus width in screen pixels
        for (const Side& s : sides) {
            for (int i = 0; i < ring; ++i) {
                EXPECT_TRUE(focused.isRing(s.x + i * s.dx, s.y + i * s.dy)) << s.name << " " << scale;
            }
            EXPECT_FALSE(focused.isTinted(s.x + ring * s.dx, s.y + ring * s.dy)) << s.name << " " << scale;
            EXPECT_FALSE(plain.isTinted(s.x, s.y)) << s.name << " " << scale;
        }
        // The corners are round: the box's corner pixel stays clear, and the ring passes along
        // the diagonal before the face's border begins.
        for (auto [cx, cy, dx, dy] : {std::array{0, 0, 1, 1}, std::array{w - 1, 0, -1, 1},
                                      std::array{0, h - 1, 1, -1}, std::array{w - 1, h - 1, -1, -1}}) {
            EXPECT_FALSE(focused.isTinted(cx, cy)) << cx << "," << cy << " " << scale;
            bool crossed = false;
            for (int i = 1; i < 6 * scale && !crossed; ++i) crossed = focused.isTinted(cx + i * dx, cy + i * dy);
            EXPECT_TRUE(crossed) << cx << "," << cy << " " << scale;
        }
    }
}

}  // namespace
