#pragma once

#include <windows.h>

#include "atualizador/views/GdiHandles.h"

namespace atualizador::views {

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
