#include "atualizador/views/ErpStart.h"

#include <windows.h>
#include <shellapi.h>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/WinHandles.h"

namespace atualizador::views::ErpStart {

std::wstring commandLineFor(const std::filesystem::path& program) {
    // A Windows path cannot hold '"', so quoting it whole is enough.
    return L"\"" + program.wstring() + L"\"";
}

void startDetached(const std::filesystem::path& program, const std::filesystem::path& workingDirectory) {
    std::wstring commandLine = commandLineFor(program);
    std::wstring directory = workingDirectory.wstring();
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION info{};
    const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT;
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          directory.c_str(), &startup, &info)) {
        DWORD error = ::GetLastError();
        throw exceptions::IOException("Não foi possível executar \"" + util::pathText(program) + "\" (na pasta \"" +
                                      util::pathText(workingDirectory) + "\"): " +
                                      util::win32ErrorText(error, util::pathText(program)));
    }
    // Not waited for: the handles are let go at once and the ERP outlives the updater.
    util::ScopedHandle process(info.hProcess), thread(info.hThread);
}

void openWithShell(const std::filesystem::path& file, const std::filesystem::path& workingDirectory) {
    std::wstring path = file.wstring();
    std::wstring directory = workingDirectory.wstring();
    SHELLEXECUTEINFOW execute{sizeof(execute)};
    // No error boxes of the shell's own: the caller reports the failure.
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = path.c_str();
    execute.lpDirectory = directory.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&execute)) {
        DWORD error = ::GetLastError();
        throw exceptions::IOException("Falha ao abrir \"" + util::pathText(file) +
                                      "\": " + util::win32ErrorText(error, util::pathText(file)));
    }
}

}  // namespace atualizador::views::ErpStart
