#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "atualizador/views/GuiThread.h"
#include "atualizador/views/ProcessExit.h"
#include "atualizador/views/Theme.h"

namespace atualizador::testing {

// Closes dialogs of this process that nobody answers, so that a failing test ends instead of
// waiting on a modal dialog forever; the titles of the dialogs it closed are kept.
class DialogWatchdog {
public:
    explicit DialogWatchdog(std::chrono::milliseconds patience = std::chrono::seconds(20));
    ~DialogWatchdog();
    std::vector<std::string> closed() const;

private:
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> closed_;
    std::thread thread_;
};

// Tests of the window on the test's own thread as the GUI thread, with the dark theme, and the
// end of the process replaced by a record of the exit codes.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        views::GuiThread::attach();
        views::Theme::registerSheets();
        views::Theme::install();
        views::ProcessExit::setHandlerForTesting([this](int code) {
            exitCodes.push_back(code);
            exitCount.fetch_add(1, std::memory_order_release);
        });
    }
    void TearDown() override {
        views::ProcessExit::setHandlerForTesting(nullptr);
        views::GuiThread::drain();
        for (const auto& title : watchdog.closed()) ADD_FAILURE() << "dialog left open: " << title;
    }
    // Safe from a driver thread; exitCodes itself is for the GUI thread, or after the driver joined.
    bool exited() const { return exitCount.load(std::memory_order_acquire) > 0; }
    void clearExits() {
        exitCodes.clear();
        exitCount = 0;
    }

    std::vector<int> exitCodes;
    std::atomic<int> exitCount{0};
    DialogWatchdog watchdog;
};

}  // namespace atualizador::testing
