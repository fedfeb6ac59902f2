#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>

namespace atualizador::core {

// The window's progress bar as the progress model drives it (range 0..100).
class ProgressBarView {
public:
    virtual ~ProgressBarView() = default;
    virtual void setIndeterminate(bool on) = 0;
    virtual void setValue(int percent) = 0;
    virtual void setStringPainted(bool on) = 0;
};

// The window's time label.
class LabelView {
public:
    virtual ~LabelView() = default;
    virtual void setText(const std::string& text) = 0;
};

// Runs a change on the GUI thread, after every change posted before it.
using PostToGui = std::function<void(std::function<void()>)>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Progress of the running stage in units the stage chooses (bytes or files): turns done/total
// into a percentage and a remaining-time estimate, and posts them to the bar and the label.
class StageProgress {
public:
    StageProgress(ProgressBarView& bar, LabelView& etaLabel, PostToGui post,
                  WallClock clock = std::chrono::system_clock::now);

    void begin(std::int64_t totalUnits, const std::string& stageText);
    void add(std::int64_t n, const std::optional<std::string>& message);
    void setAbsolute(std::int64_t value, const std::string& message);
    void finish(const std::string& message);

    std::int64_t done() const { return done_.load(); }
    std::int64_t totalUnits() const { return totalUnits_.load(); }

    // The remaining-time suffix " • ~MM:SS restantes" for eta seconds.
    static std::string suffixFor(std::int64_t etaSeconds);

private:
    void update(const std::optional<std::string>& message);

    ProgressBarView& bar_;
    LabelView& etaLabel_;
    PostToGui post_;
    WallClock clock_;
    // The stage's start in clock ticks; kNoStart until the first begin.
    static constexpr std::int64_t kNoStart = INT64_MIN;
    std::atomic<std::int64_t> start_{kNoStart};
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> totalUnits_{0};
};

}  // namespace atualizador::core
