#include "support/ProgramRun.h"

#include <windows.h>

#include <chrono>

#include "atualizador/util/Text.h"
#include "support/WindowDriver.h"

namespace atualizador::testing {

ProcessResult runAnswering(RunningProcess& program, std::vector<std::string>& dialogs) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!program.waitForExit(100ms) && std::chrono::steady_clock::now() < deadline) {
        for (const wchar_t* title : {L"Mensagem", L"Erro ao reiniciar"}) {
            for (HWND dialog : WindowDriver::windowsTitled(title, program.id())) {
                dialogs.push_back(util::narrow(WindowDriver::text(::GetDlgItem(dialog, 1000))));
                WindowDriver::clickButton(dialog, L"OK");
            }
        }
    }
    return program.finish();
}

}  // namespace atualizador::testing
