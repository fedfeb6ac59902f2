// A stand-in for the ERP's executable: records how it was started in "<its own path>.ran"
// (UTF-8: working directory, command line, arguments) and ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "atualizador/util/Text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using atualizador::util::narrow;
    wchar_t self[MAX_PATH * 4];
    ::GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    wchar_t cwd[MAX_PATH * 4];
    ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(cwd)), cwd);

    std::string record = "cwd=" + narrow(cwd) + "\n" + "cmdline=" + narrow(::GetCommandLineW()) + "\n" +
                         "argc=" + std::to_string(__argc) + "\n";
    for (int i = 1; i < __argc; ++i) record += "arg=" + narrow(__wargv[i]) + "\n";

    std::wstring target = std::wstring(self) + L".ran";
    // Written to a temporary name first: a reader never sees half a record.
    std::wstring partial = target + L".part";
    FILE* out = _wfopen(partial.c_str(), L"wb");
    if (!out) return 2;
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    ::MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
