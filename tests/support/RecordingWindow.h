#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "atualizador/core/StageProgress.h"
#include "atualizador/core/UpdateService.h"

namespace atualizador::testing {

// A stand-in window for the engine's tests: the bar, the time label and the status line, with
// every label text kept. A change posted through poster() runs at once, in posting order; one
// posted through queuingPoster() waits in `posted` until drain() (or the test) runs it.
class RecordingWindow : public core::ProgressBarView, public core::LabelView, public core::UpdateService::Notifier {
public:
    void setIndeterminate(bool on) override { indeterminate = on; }
    void setValue(int percent) override { value = percent; }
    void setStringPainted(bool on) override { stringPainted = on; }
    void setText(const std::string& text) override { labelTexts.push_back(text); }
    void message(const std::string& text) override {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }

    core::PostToGui poster() {
        return [this](std::function<void()> change) {
            std::lock_guard lock(mutex);
            change();
        };
    }
    core::PostToGui queuingPoster() {
        return [this](std::function<void()> change) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(change));
        };
    }
    void drain() {
        std::vector<std::function<void()>> changes;
        {
            std::lock_guard lock(mutex);
            changes.swap(posted);
        }
        for (auto& change : changes) change();
    }
    // The label's text now: the last one set.
    std::string text() const { return labelTexts.empty() ? std::string() : labelTexts.back(); }

    std::mutex mutex;
    bool indeterminate = false;
    int value = -1;
    bool stringPainted = false;
    std::vector<std::string> labelTexts;
    std::vector<std::string> messages;
    std::vector<std::function<void()>> posted;
};

}  // namespace atualizador::testing
