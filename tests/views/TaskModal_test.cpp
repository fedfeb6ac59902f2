// The dialogs keep every other window of the GUI thread from input while they are open, with or
// without an owner; real windows and dialogs on the test's thread, driven from a second thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

#include "atualizador/views/Dialogs.h"
#include "atualizador/views/GuiThread.h"
#include "support/GuiFixture.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador::views;
using atualizador::testing::pumpUntil;
namespace WindowDriver = atualizador::testing::WindowDriver;

std::atomic<int> activations{0};

LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++activations;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A plain top-level window of the test's thread, shown.
class TopWindow {
public:
    TopWindow(const wchar_t* title, int x) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = countingProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TaskModalTestWindow";
        ::RegisterClassW(&wc);
        hwnd = ::CreateWindowExW(0, wc.lpszClassName, title, WS_POPUP | WS_VISIBLE, x, 100, 300, 200, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    }
    ~TopWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};

bool enabled(HWND window) { return ::IsWindowEnabled(window) != FALSE; }

class TaskModalTest : public atualizador::testing::GuiFixture {};

TEST_F(TaskModalTest, EveryDialogDisablesTheThreadsWindowsUntilItCloses) {
    TopWindow window(L"Janela", 100);
    TopWindow other(L"Outra", 500);
    TopWindow alreadyDisabled(L"Desabilitada", 300);
    ::EnableWindow(alreadyDisabled.hwnd, FALSE);
    struct Case {
        const wchar_t* title;
        bool owned;
        std::function<void(HWND owner)> show;
    } cases[] = {
        {L"Mensagem", false, [](HWND) { Dialogs::message(nullptr, "Problemas com o atualizador, contate o suporte!\nx"); }},
        {L"Erro ao reiniciar", true,
         [](HWND owner) { Dialogs::message(owner, "Erro ao iniciar o sistema:\nx", "Erro ao reiniciar", Dialogs::Icon::Error); }},
        {L"Fechar atualizador", true,
         [](HWND owner) {
             Dialogs::confirm(owner, "Deseja realmente fechar o atualizador?", "Fechar atualizador",
                              Dialogs::Icon::Warning);
         }},
    };
    for (const Case& c : cases) {
        struct Seen {
            bool found = false, windowEnabled = true, otherEnabled = true, dialogEnabled = false;
            HWND owner = nullptr;
        } seen;
        std::thread driver([&] {
            HWND dialog = WindowDriver::findWindow(c.title, 10s, ::GetCurrentProcessId());
            if (!dialog) return;
            seen = {true, enabled(window.hwnd), enabled(other.hwnd), enabled(dialog), ::GetWindow(dialog, GW_OWNER)};
            ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        c.show(window.hwnd);
        driver.join();
        ASSERT_TRUE(seen.found) << c.title;
        EXPECT_FALSE(seen.windowEnabled) << c.title;
        EXPECT_FALSE(seen.otherEnabled) << c.title;
        EXPECT_TRUE(seen.dialogEnabled) << c.title;
        EXPECT_EQ(seen.owner, c.owned ? window.hwnd : nullptr) << c.title;
        EXPECT_TRUE(enabled(window.hwnd)) << c.title;
        EXPECT_TRUE(enabled(other.hwnd)) << c.title;
        EXPECT_FALSE(enabled(alreadyDisabled.hwnd)) << c.title;  // not ours to enable
    }
}

TEST_F(TaskModalTest, AFailureDialogOverTheConfirmationHoldsTheConfirmationToo) {
    TopWindow window(L"Janela", 100);
    struct Seen {
        bool confirmationHeld = false, windowHeldDuringFailure = false, confirmationFreedAfter = false,
             windowHeldAfter = false;
    } seen;
    std::thread driver([&] {
        HWND confirmation = WindowDriver::findWindow(L"Fechar atualizador", 10s, ::GetCurrentProcessId());
        if (!confirmation) return;
        // The run ends while the confirmation is open: its failure dialog comes over it.
        GuiThread::post([] { Dialogs::message(nullptr, "Problemas com o atualizador, contate o suporte!\nx"); });
        HWND failure = WindowDriver::findWindow(L"Mensagem", 10s, ::GetCurrentProcessId());
        if (!failure) return;
        seen.confirmationHeld = !enabled(confirmation);
        seen.windowHeldDuringFailure = !enabled(window.hwnd);
        WindowDriver::clickButton(failure, L"OK");
        seen.confirmationFreedAfter = pumpUntil([&] { return enabled(confirmation); }, 10s);
        seen.windowHeldAfter = !enabled(window.hwnd);
        WindowDriver::clickButton(confirmation, L"N\u00e3o");
    });
    bool yes = Dialogs::confirm(window.hwnd, "Deseja realmente fechar o atualizador?", "Fechar atualizador",
                                Dialogs::Icon::Warning);
    driver.join();
    EXPECT_FALSE(yes);
    EXPECT_TRUE(seen.confirmationHeld);
    EXPECT_TRUE(seen.windowHeldDuringFailure);
    EXPECT_TRUE(seen.confirmationFreedAfter);
    EXPECT_TRUE(seen.windowHeldAfter);
    EXPECT_TRUE(enabled(window.hwnd));
}

TEST_F(TaskModalTest, ActivatingAHeldWindowGivesTheActivationBackToTheDialog) {
    TopWindow window(L"Janela", 100);
    bool windowActivated = false, dialogBack = false;
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(L"Mensagem", 10s, ::GetCurrentProcessId());
        if (!dialog) return;
        // As the taskbar or Alt+Tab do: disabled windows are activated all the same.
        activations = 0;
        ::SetForegroundWindow(window.hwnd);
        windowActivated = pumpUntil([] { return activations > 0; }, 10s);
        dialogBack = pumpUntil(
            [&] { return ::GetForegroundWindow() == dialog && WindowDriver::isAbove(dialog, window.hwnd); }, 10s);
        WindowDriver::clickButton(dialog, L"OK");
    });
    Dialogs::message(nullptr, "Problemas com o atualizador, contate o suporte!\nx");
    driver.join();
    EXPECT_TRUE(windowActivated);
    EXPECT_TRUE(dialogBack);
}

}  // namespace
