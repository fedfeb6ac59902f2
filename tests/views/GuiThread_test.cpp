#include "atualizador/views/GuiThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "atualizador/views/Dialogs.h"
#include "support/GuiFixture.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using atualizador::testing::pumpUntil;
namespace GuiThread = atualizador::views::GuiThread;
namespace WindowDriver = atualizador::testing::WindowDriver;

class GuiThreadTest : public ::testing::Test {
protected:
    void SetUp() override { GuiThread::attach(); }
    void TearDown() override {
        for (const auto& title : watchdog.closed()) ADD_FAILURE() << "dialog left open: " << title;
    }
    atualizador::testing::DialogWatchdog watchdog;
};

TEST_F(GuiThreadTest, ManyPostsFromSeveralThreadsRunInOrderOnTheGuiThread) {
    // Far more than the 10,000 messages a Windows message queue takes.
    constexpr int kThreads = 4, kPerThread = 20000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offThread{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                GuiThread::post([&, t, i] {
                    if (!GuiThread::isCurrent()) ++offThread;
                    seen[t].push_back(i);
                    ++ran;
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    ASSERT_TRUE(pumpUntil([&] { return ran == kThreads * kPerThread; }, 60s)) << ran;
    EXPECT_EQ(offThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(GuiThreadTest, PostsRunWhileAModalDialogIsOpen) {
    std::atomic<int> ranDuringDialog{0};
    std::atomic<bool> dialogOpen{false};
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Aguarde", 10s, ::GetCurrentProcessId());
        if (!dialog) return;
        dialogOpen = true;
        for (int i = 0; i < 100; ++i) {
            GuiThread::post([&] {
                if (dialogOpen) ++ranDuringDialog;
            });
        }
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (ranDuringDialog < 100 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        dialogOpen = false;
        WindowDriver::clickButton(dialog, L"OK");
    });
    atualizador::views::Dialogs::message(nullptr, "Trabalho postado roda com o diálogo aberto.", "Aguarde");
    driver.join();
    EXPECT_EQ(ranDuringDialog, 100);
}

TEST_F(GuiThreadTest, AModalDialogOpenedByPostedWorkServesTheRestOfTheQueue) {
    std::vector<int> order;
    std::atomic<bool> secondRan{false};
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Dentro", 10s, ::GetCurrentProcessId());
        // The work queued after the dialog's own runs before the dialog is closed.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!secondRan && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        if (dialog) WindowDriver::clickButton(dialog, L"OK");
    });
    GuiThread::post([&] {
        order.push_back(1);
        atualizador::views::Dialogs::message(nullptr, "x", "Dentro");
        order.push_back(3);
    });
    GuiThread::post([&] {
        order.push_back(2);
        secondRan = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }, 15s));
    driver.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(GuiThreadTest, AFloodOfPostsDoesNotStarveTimers) {
    // Posted messages outrank WM_TIMER: a queue that never empties must still let timers run, and
    // the queue must still be served.
    std::atomic<bool> stop{false};
    std::atomic<long> posted{0}, served{0};
    std::thread flood([&] {
        // Always a few thousand changes waiting, never an unbounded backlog.
        while (!stop) {
            if (posted - served > 5000) {
                std::this_thread::yield();
                continue;
            }
            ++posted;
            GuiThread::post([&] {
                ++served;
                // A little work per change, as a label update costs.
                auto until = std::chrono::steady_clock::now() + 20us;
                while (std::chrono::steady_clock::now() < until) {
                }
            });
        }
    });
    // Ticks of a 50 ms timer that arrive while changes wait: a starved timer gives none at all.
    int ticksDuringFlood = 0;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, nullptr);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((ticksDuringFlood < 10 || served < 10000) && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.wParam == timer && posted - served > 0 && ticksDuringFlood < 10) {
                ++ticksDuringFlood;  // ten are enough; the flood may still be short of its 10000 changes
            }
            ::DispatchMessageW(&msg);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    ::KillTimer(nullptr, timer);
    stop = true;
    flood.join();
    // The rest of the flood, before the next test.
    EXPECT_TRUE(pumpUntil([&] { return served == posted; }, 30s));
    EXPECT_EQ(ticksDuringFlood, 10);
    EXPECT_GE(served, 10000);
}

}  // namespace
