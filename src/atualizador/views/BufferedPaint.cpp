#include "atualizador/views/BufferedPaint.h"

#include <algorithm>

namespace atualizador::views {

BufferedPaint::BufferedPaint(HWND window) : window_(window), screen_(::BeginPaint(window, &paint_)) {
    ::GetClientRect(window, &client_);
    memory_.reset(::CreateCompatibleDC(screen_));
    bitmap_.reset(::CreateCompatibleBitmap(screen_, std::max<LONG>(1, client_.right), std::max<LONG>(1, client_.bottom)));
    previous_ = ::SelectObject(memory_.get(), bitmap_.get());
}

BufferedPaint::~BufferedPaint() {
    ::BitBlt(screen_, 0, 0, client_.right, client_.bottom, memory_.get(), 0, 0, SRCCOPY);
    ::SelectObject(memory_.get(), previous_);
    ::EndPaint(window_, &paint_);
}

}  // namespace atualizador::views
