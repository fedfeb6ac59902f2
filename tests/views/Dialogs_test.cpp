#include "atualizador/views/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "atualizador/views/GuiThread.h"
#include "atualizador/views/Theme.h"
#include "support/WindowDriver.h"

namespace {

using namespace std::chrono_literals;
using namespace atualizador::views;
namespace WindowDriver = atualizador::testing::WindowDriver;

struct Seen {
    bool found = false;
    std::wstring className;
    std::vector<std::wstring> texts;
    RECT messageBox{};
    RECT iconBox{};
    RECT dialogBox{};
};

// Runs the dialog on this thread while another thread finds it by title, records what it shows
// and acts on it.
template <typename Show>
Seen whileShown(const std::wstring& title, Show show, std::function<void(HWND)> act) {
    Seen seen;
    std::thread driver([&] {
        HWND dialog = WindowDriver::findWindow(title, 10s, ::GetCurrentProcessId());
        if (!dialog) return;
        seen.found = true;
        seen.className = WindowDriver::className(dialog);
        seen.texts = WindowDriver::childTexts(dialog);
        if (HWND message = ::GetDlgItem(dialog, 1000)) ::GetWindowRect(message, &seen.messageBox);
        if (HWND icon = ::GetDlgItem(dialog, 1001)) ::GetWindowRect(icon, &seen.iconBox);
        ::GetWindowRect(dialog, &seen.dialogBox);
        act(dialog);
    });
    show();
    driver.join();
    return seen;
}

bool has(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GuiThread::attach();
        Theme::registerSheets();
        Theme::install();
    }
};

TEST_F(DialogsTest, ConfirmationAnswersByItsButtonsInPortuguese) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        bool answer;
    } cases[] = {
        {"Sim", [](HWND d) { WindowDriver::clickButton(d, L"Sim"); }, true},
        {"Não", [](HWND d) { WindowDriver::clickButton(d, L"N\u00e3o"); }, false},
        {"close button", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
        {"Escape",
         [](HWND d) {
             HWND focus = ::GetDlgItem(d, IDYES);
             ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
             ::PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0);
         },
         false},
    };
    for (const Case& c : cases) {
        bool answer = !c.answer;
        Seen seen = whileShown(
            L"Fechar atualizador",
            [&] {
                answer = Dialogs::confirm(nullptr, "Deseja realmente fechar o atualizador?", "Fechar atualizador",
                                          Dialogs::Icon::Warning);
            },
            c.act);
        ASSERT_TRUE(seen.found) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(seen.className, L"#32770");
        EXPECT_TRUE(has(seen.texts, L"Deseja realmente fechar o atualizador?")) << c.name;
        EXPECT_TRUE(has(seen.texts, L"Sim"));
        EXPECT_TRUE(has(seen.texts, L"N\u00e3o"));
    }
}

TEST_F(DialogsTest, MessageDialogHasTheDefaultTitleAndOneButton) {
    bool returned = false;
    Seen seen = whileShown(
        L"Mensagem",
        [&] {
            Dialogs::message(nullptr, "Problemas com o atualizador, contate o suporte!\nx");
            returned = true;
        },
        [](HWND d) { WindowDriver::clickButton(d, L"OK"); });
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(has(seen.texts, L"Problemas com o atualizador, contate o suporte!\nx"));
    EXPECT_TRUE(has(seen.texts, L"OK"));
    EXPECT_FALSE(has(seen.texts, L"Sim"));
}

TEST_F(DialogsTest, LongTextsWrapAndLineBreaksBreak) {
    std::string longLine;
    for (int i = 0; i < 40; ++i) longLine += "palavra" + std::to_string(i) + " ";
    Seen oneLine = whileShown(
        L"Curto", [] { Dialogs::message(nullptr, "Uma linha.", "Curto"); },
        [](HWND d) { WindowDriver::clickButton(d, L"OK"); });
    Seen wrapped = whileShown(
        L"Longo", [&] { Dialogs::message(nullptr, longLine + "\nfim", "Longo"); },
        [](HWND d) { WindowDriver::clickButton(d, L"OK"); });
    int lineHeight = oneLine.messageBox.bottom - oneLine.messageBox.top;
    ASSERT_GT(lineHeight, 0);
    // The dialog grows with its text up to the screen's width, and wraps there: 40 words take
    // more than one line of the screen, and "fim" one of its own.
    MONITORINFO monitor{sizeof(monitor)};
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_GT(wrapped.messageBox.right - wrapped.messageBox.left, 420);
    EXPECT_GE(wrapped.dialogBox.left, monitor.rcWork.left);
    EXPECT_LE(wrapped.dialogBox.right, monitor.rcWork.right);
    EXPECT_GE(wrapped.messageBox.bottom - wrapped.messageBox.top, 3 * lineHeight);
    // The icon at the top, beside the first line.
    int iconMiddle = (wrapped.iconBox.top + wrapped.iconBox.bottom) / 2;
    EXPECT_NEAR(iconMiddle, wrapped.messageBox.top + lineHeight / 2, 1);
    EXPECT_EQ(wrapped.iconBox.top, oneLine.iconBox.top - oneLine.dialogBox.top + wrapped.dialogBox.top);
}

}  // namespace
