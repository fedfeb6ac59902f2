#pragma once

#include <windows.h>

#include <string>

namespace atualizador::views {

// Modal dialogs of our own, in the theme, with texts in pt-BR whatever the display language of
// Windows (the system's message box would label its buttons in that language). Long texts wrap;
// "\n" breaks lines. The GUI thread keeps serving posted work while a dialog is open.
namespace Dialogs {
enum class Icon { Information, Warning, Error, Question };

inline constexpr const char* kDefaultMessageTitle = "Mensagem";

// Both are modal for the whole thread, with or without an owner, as a task-modal message box is:
// the thread's other windows take no input until the dialog is closed.

// "Sim" answers true; "Não", Escape and the dialog's own close button answer false. Centred
// over the owner (on the screen when there is none).
bool confirm(HWND owner, const std::string& message, const std::string& title, Icon icon);
// One button, "OK"; returns when the dialog is closed in any way.
void message(HWND owner, const std::string& message, const std::string& title = kDefaultMessageTitle,
             Icon icon = Icon::Information);
}  // namespace Dialogs

}  // namespace atualizador::views
