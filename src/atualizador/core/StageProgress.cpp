#include "atualizador/core/StageProgress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace atualizador::core {

StageProgress::StageProgress(ProgressBarView& bar, LabelView& etaLabel, PostToGui post, WallClock clock)
    : bar_(bar), etaLabel_(etaLabel), post_(std::move(post)), clock_(std::move(clock)) {}

void StageProgress::begin(std::int64_t total, const std::string& stageText) {
    start_.store(clock_().time_since_epoch().count());
    totalUnits_.store(total >= 1 ? total : 0);
    done_.store(0);
    bool known = total >= 1;
    post_([this, known, stageText] {
        bar_.setValue(0);
        bar_.setIndeterminate(!known);
        bar_.setStringPainted(known);
        etaLabel_.setText(stageText);
    });
}

void StageProgress::add(std::int64_t n, const std::optional<std::string>& message) {
    if (n >= 1) done_.fetch_add(n);
    update(message);
}

void StageProgress::setAbsolute(std::int64_t value, const std::string& message) {
    done_.store(value >= 1 ? value : 0);
    update(message);
}

void StageProgress::finish(const std::string& message) {
    std::int64_t total = totalUnits_.load();
    if (total >= 1) done_.store(total);
    update(message);
}

std::string StageProgress::suffixFor(std::int64_t eta) {
    return fmt::format(" \u2022 ~{:02}:{:02} restantes", eta / 60, eta % 60);
}

void StageProgress::update(const std::optional<std::string>& message) {
    const std::int64_t d = done_.load();
    const std::int64_t t = totalUnits_.load();

    std::int64_t p = 0;
    if (t >= 1) p = static_cast<std::int64_t>(std::floor(static_cast<double>(d) * 100.0 / static_cast<double>(t) + 0.5));
    p = std::clamp<std::int64_t>(p, 0, 100);

    const std::int64_t start = start_.load();
    std::string suffix;
    if (start != kNoStart && d >= 1 && t >= 1) {
        auto startTime = std::chrono::system_clock::time_point(std::chrono::system_clock::duration(start));
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - startTime).count();
        std::int64_t remaining = totalUnits_.load() - d;
        if (remaining < 1) remaining = 0;
        double rate = static_cast<double>(d) / std::max(1.0, static_cast<double>(elapsed) / 1000.0);
        rate = std::max(0.0001, rate);
        double eta = std::ceil(static_cast<double>(remaining) / rate);
        // Beyond the 64-bit range the estimate saturates (a cast would be undefined).
        std::int64_t etaSeconds = eta >= 9.2233720368547758e18 ? std::numeric_limits<std::int64_t>::max()
                                                               : static_cast<std::int64_t>(eta);
        suffix = suffixFor(etaSeconds);
    }
    std::string text = message.value_or("") + suffix;
    int percent = static_cast<int>(p);
    post_([this, percent, text] {
        // The total is read when the change runs, not when it was computed.
        bool known = totalUnits_.load() >= 1;
        bar_.setIndeterminate(!known);
        bar_.setValue(percent);
        bar_.setStringPainted(known);
        etaLabel_.setText(text);
    });
}

}  // namespace atualizador::core
