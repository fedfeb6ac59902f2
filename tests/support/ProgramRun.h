#pragma once

#include <string>
#include <vector>

#include "support/Process.h"

namespace atualizador::testing {

// The updater window's title: the program's name and the version of its built-in record.
inline const std::wstring kWindowTitle = L"Zelmari - Atualizador 3.1";

// Runs the program to its end, answering the message dialogs that it shows on the way
// ("Mensagem", "Erro ao reiniciar") and keeping their texts, so that an unexpected failure ends
// the test instead of holding it.
ProcessResult runAnswering(RunningProcess& program, std::vector<std::string>& dialogs);

}  // namespace atualizador::testing
