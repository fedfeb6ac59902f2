#pragma once

#include <windows.h>

#include "atualizador/util/Handle.h"

namespace atualizador::views {

template <typename T>
struct GdiObjectTraits {
    static T invalid() noexcept { return nullptr; }
    static void close(T h) noexcept { ::DeleteObject(h); }
};
struct IconTraits {
    static HICON invalid() noexcept { return nullptr; }
    static void close(HICON h) noexcept { ::DestroyIcon(h); }
};
struct MemoryDcTraits {
    static HDC invalid() noexcept { return nullptr; }
    static void close(HDC h) noexcept { ::DeleteDC(h); }
};

using ScopedBitmap = util::ScopedGeneric<HBITMAP, GdiObjectTraits<HBITMAP>>;
using ScopedFont = util::ScopedGeneric<HFONT, GdiObjectTraits<HFONT>>;
using ScopedBrush = util::ScopedGeneric<HBRUSH, GdiObjectTraits<HBRUSH>>;
using ScopedRegion = util::ScopedGeneric<HRGN, GdiObjectTraits<HRGN>>;
using ScopedIcon = util::ScopedGeneric<HICON, IconTraits>;
using ScopedMemoryDc = util::ScopedGeneric<HDC, MemoryDcTraits>;

// Selects an object into a DC for the scope's life.
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~SelectObjectScope() { ::SelectObject(dc_, previous_); }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// An off-screen copy of a window's client area: paint into dc(), then it is copied on the
// screen at the end of the scope (no flicker when texts change once per downloaded chunk).
class BufferedPaint {
public:
    explicit BufferedPaint(HWND window);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    HDC dc() const { return memory_.get(); }
    const RECT& rect() const { return client_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC screen_;
    RECT client_{};
    ScopedMemoryDc memory_;
    ScopedBitmap bitmap_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace atualizador::views
