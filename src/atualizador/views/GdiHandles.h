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

}  // namespace atualizador::views
