// The failure dialog of the real program (build/atualizador.exe against the sample update server)
// as the user meets it: clicks on the updater window while the dialog is open.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/Process.h"
#include "support/ProgramRun.h"
#include "support/SampleInstallation.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador::testing;

// A point of the window's client area that the dialog does not cover.
std::optional<POINT> uncoveredSpot(HWND window, HWND dialog) {
    RECT client{}, covered{};
    ::GetClientRect(window, &client);
    ::GetWindowRect(dialog, &covered);
    const int inset = 10;
    for (POINT p : {POINT{inset, client.bottom - inset}, POINT{client.right - inset, client.bottom - inset},
                    POINT{inset, inset}, POINT{client.right - inset, inset}}) {
        ::ClientToScreen(window, &p);
        if (!::PtInRect(&covered, p)) return p;
    }
    return std::nullopt;
}

bool contains(const std::string& console, const std::string& text) { return console.find(text) != std::string::npos; }

TEST(FailureDialogTest, KeepsTheWindowFromInputAndFromTheFrontUntilAcknowledged) {
    SampleInstallation install;
    // The run fails at its first request.
    install.server().control(
        {{"rules", {{{"path", "/api/v1/ftp/folder"}, {"responses", {{{"status", 500}}}}, {"repeat", true}}}}});
    RunningProcess program(productExe(), install.arguments(false), install.options());
    HWND window = WindowDriver::findWindow(kWindowTitle, 30s, program.id());
    ASSERT_NE(window, nullptr);
    HWND dialog = WindowDriver::findWindow(L"Mensagem", 60s, program.id());
    ASSERT_NE(dialog, nullptr);
    HWND ok = WindowDriver::childWithText(dialog, L"OK", L"Button");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(window));
    EXPECT_TRUE(WindowDriver::isAbove(dialog, window));

    // A click on the window where the dialog leaves it visible, then the space bar held down. The
    // key goes to the window that has the focus: the dialog's button, which shows pushed, unless the
    // click has activated the updater window.
    std::optional<POINT> spot = uncoveredSpot(window, dialog);
    ASSERT_TRUE(spot) << "the dialog covers the whole window";
    WindowDriver::pressAt(*spot);
    WindowDriver::releaseAt(*spot);
    WindowDriver::key(VK_SPACE, true);
    bool windowActivated = false;
    bool pushed = pumpUntil(
        [&] {
            windowActivated = ::GetForegroundWindow() == window;
            return windowActivated || (::SendMessageW(ok, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        },
        60s);
    EXPECT_TRUE(pushed);
    EXPECT_FALSE(windowActivated);
    EXPECT_FALSE(::IsWindowEnabled(window));
    EXPECT_TRUE(WindowDriver::isAbove(dialog, window));
    EXPECT_TRUE(::IsWindowVisible(window));  // behind the dialog, not hidden
    EXPECT_FALSE(program.waitForExit(0ms));

    // Releasing the key acknowledges the dialog; the program ends then.
    WindowDriver::key(VK_SPACE, false);
    if (windowActivated) WindowDriver::clickButton(dialog, L"OK");  // the key went to the window
    ProcessResult r = program.finish();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(contains(r.out, "Problemas com o atualizador")) << r.out;
    EXPECT_TRUE(contains(r.out, "Encerrando aplicação.")) << r.out;
}

}  // namespace
