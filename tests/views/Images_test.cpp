#include "atualizador/views/Images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/views/GuiThread.h"

namespace {

using namespace atualizador::views;

struct Pixel {
    std::uint8_t b, g, r, a;  // premultiplied BGRA, as the bitmaps hold them
};

std::vector<Pixel> pixelsOf(HBITMAP bitmap, int& width, int& height) {
    DIBSECTION dib{};
    ::GetObjectW(bitmap, sizeof(dib), &dib);
    width = dib.dsBm.bmWidth;
    height = dib.dsBm.bmHeight;
    auto* bits = static_cast<const Pixel*>(dib.dsBm.bmBits);
    return std::vector<Pixel>(bits, bits + static_cast<size_t>(width) * height);
}

TEST(ImagesTest, TheUpdateIconDecodesWithItsAlpha) {
    Image icon = Image::fromResource(L"IMAGE_UPDATE_ICON");
    EXPECT_EQ(icon.width(), 90);
    EXPECT_EQ(icon.height(), 90);
    int w = 0, h = 0;
    ScopedBitmap bitmap = icon.bitmap(90, 90);
    auto px = pixelsOf(bitmap.get(), w, h);
    ASSERT_EQ(px.size(), 90u * 90u);
    // Drawn within x 2..87 and y 7..82 on a transparent ground, in blues.
    int minX = 90, maxX = -1, minY = 90, maxY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel& p = px[static_cast<size_t>(y) * w + x];
            if (p.a == 0) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (p.a == 255) {
                EXPECT_GT(p.b, p.r) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 87);
    EXPECT_EQ(minY, 7);
    EXPECT_EQ(maxY, 82);
    EXPECT_EQ(px[0].a, 0);
    // Scaled for the UI scale, and as the window's icon.
    ScopedBitmap twice = icon.bitmap(180, 180);
    pixelsOf(twice.get(), w, h);
    EXPECT_EQ(w, 180);
    EXPECT_TRUE(icon.icon(32));
}

TEST(ImagesTest, TheUpdateIconIsDrawnAntiAliasedForEachScale) {
    struct Drawn {
        const wchar_t* resource;
        int size;
    } drawings[] = {{L"IMAGE_UPDATE_ICON", 90}, {L"IMAGE_UPDATE_ICON_135", 135}, {L"IMAGE_UPDATE_ICON_180", 180}};
    for (const Drawn& d : drawings) {
        Image image = Image::fromResource(d.resource);
        ASSERT_EQ(image.width(), d.size);
        ASSERT_EQ(image.height(), d.size);
        int w = 0, h = 0;
        ScopedBitmap bitmap = image.bitmap(d.size, d.size);
        auto px = pixelsOf(bitmap.get(), w, h);
        // Smooth edges: a rim of partly covered pixels all along the outline (about 4.8 per pixel
        // of the image's side; an image of hard edges has next to none).
        int partial = 0, minX = w, maxX = -1, minY = h, maxY = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t a = px[static_cast<size_t>(y) * w + x].a;
                if (a == 0) continue;
                if (a < 255) ++partial;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
        EXPECT_GE(partial, 3 * d.size) << d.size;
        // The same drawing: within x 2..87 and y 7..82 of 90, scaled.
        double k = d.size / 90.0;
        EXPECT_NEAR(minX, 2 * k, 1) << d.size;
        EXPECT_NEAR(maxX + 1, 88 * k, 1) << d.size;
        EXPECT_NEAR(minY, 7 * k, 1) << d.size;
        EXPECT_NEAR(maxY + 1, 83 * k, 1) << d.size;
    }

    // The window takes the drawing nearest to the size on the screen, the larger on a tie.
    const int sizes[] = {90, 135, 180};
    struct Case {
        int wanted, drawn;
    } cases[] = {{90, 90}, {99, 90}, {113, 135}, {135, 135}, {158, 180}, {180, 180}, {270, 180}, {45, 90}};
    for (const Case& c : cases) EXPECT_EQ(nearestDrawnSize(sizes, c.wanted), c.drawn) << c.wanted;
    const int apart[] = {90, 180};
    EXPECT_EQ(nearestDrawnSize(apart, 135), 180);
}

TEST(ImagesTest, TheHeaderBackgroundIsOpaqueWithAGlowAtTheTop) {
    Image background = Image::fromResource(L"IMAGE_HEADER_BACKGROUND");
    EXPECT_EQ(background.width(), 305);
    EXPECT_EQ(background.height(), 415);
    int w = 0, h = 0;
    ScopedBitmap bitmap = background.bitmap(305, 415);
    auto px = pixelsOf(bitmap.get(), w, h);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
    for (const Pixel& p : px) ASSERT_EQ(p.a, 255);
    Pixel top = at(152, 0), corner = at(0, 0), low = at(152, 300);
    EXPECT_NEAR(top.r, 36, 2);
    EXPECT_NEAR(top.g, 49, 2);
    EXPECT_NEAR(top.b, 65, 2);
    EXPECT_EQ(low.r, 34);
    EXPECT_EQ(low.g, 38);
    EXPECT_EQ(low.b, 47);
    EXPECT_LT(corner.b, top.b);
}

TEST(ImagesTest, AMissingImageIsAnIoFailure) {
    EXPECT_THROW(Image::fromResource(L"IMAGE_NAO_EXISTE"), atualizador::exceptions::IOException);
}

}  // namespace
