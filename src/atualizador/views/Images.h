#pragma once

#include <windows.h>

#include <memory>
#include <span>

#include "atualizador/views/GdiHandles.h"

namespace atualizador::views {

// A PNG image built into the program, decoded by the Windows Imaging Component. Bitmaps at any
// size are made from the decoded pixels (premultiplied alpha, for GdiAlphaBlend).
class Image {
public:
    // Fails with IOException when the resource is missing or not a readable PNG.
    static Image fromResource(const wchar_t* name);

    int width() const;
    int height() const;
    // A 32-bit top-down DIB of the image scaled to width x height (high-quality filter).
    ScopedBitmap bitmap(int width, int height) const;
    // An icon of size x size (window and task bar icons).
    ScopedIcon icon(int size) const;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    ~Image();

private:
    struct Impl;
    explicit Image(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Of an image drawn at several pixel sizes, the one to scale for `wanted` pixels: the nearest,
// the larger of two equally near (scaled down, drawn edges stay crisp; scaled up, they blur).
int nearestDrawnSize(std::span<const int> sizes, int wanted);

// Draws a premultiplied 32-bit bitmap at (x, y), clipped to the DC's clip region.
void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

}  // namespace atualizador::views
