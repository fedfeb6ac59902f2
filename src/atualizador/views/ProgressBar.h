#pragma once

#include <windows.h>

#include "atualizador/core/StageProgress.h"
#include "atualizador/views/Theme.h"

namespace atualizador::views {

// The theme's look of the bar: the track, the filled part in the accent colour, semicircular
// ends (the arc is clamped to the height) and the indeterminate animation's cycle.
struct ProgressLook {
    Color track;
    Color fill;
    Color textOnTrack;
    Color textOnFill;
    double arc = 0;
    int cycleMs = 0;
    HFONT font = nullptr;

    static ProgressLook fromTheme(HFONT font);
};

// The window's progress bar: a real progress control (msctls_progress32), painted by us. It
// answers PBM_GETPOS and PBM_GETRANGE (0..100) and carries PBS_MARQUEE while indeterminate, so
// screen readers and automation tools read it. Every call must come from the GUI thread.
class ProgressBar : public core::ProgressBarView {
public:
    ProgressBar() = default;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void create(HWND parent, const ProgressLook& look);
    HWND hwnd() const { return hwnd_; }
    void setLook(const ProgressLook& look);

    void setIndeterminate(bool on) override;
    void setValue(int percent) override;
    void setStringPainted(bool on) override;

    bool indeterminate() const { return indeterminate_; }
    bool stringPainted() const { return stringPainted_; }

    // Where the moving part of the indeterminate bar lies at a time into the cycle, as the
    // left edge and width in pixels of a bar `width` wide: back and forth once per cycle.
    static void marqueeSegment(int width, int cycleMs, long long timeMs, int& left, int& segment);

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void paint(HDC dc) const;

    HWND hwnd_ = nullptr;
    ProgressLook look_;
    // Kept here as well: a change posted per downloaded chunk mostly repeats the state, and under
    // Wine every question to the control and every repaint costs a round trip to the server.
    bool indeterminate_ = false;
    bool stringPainted_ = false;
    int value_ = 0;
};

}  // namespace atualizador::views
