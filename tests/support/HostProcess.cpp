#include "support/HostProcess.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

#include "atualizador/util/Paths.h"
#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/WinHandles.h"

namespace fs = std::filesystem;

namespace atualizador::testing {

namespace {

// Wine's kernel32 maps between its drive letters and the Linux file system; these exports exist
// only there.
using UnixNameOf = char*(CDECL*)(const wchar_t*);
using DosNameOf = wchar_t*(CDECL*)(const char*);

template <typename F>
F wineExport(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring dosPath(const std::string& linuxPath) {
    auto dosNameOf = wineExport<DosNameOf>("wine_get_dos_file_name");
    if (!dosNameOf) return util::widen(linuxPath);
    wchar_t* name = dosNameOf(linuxPath.c_str());
    if (!name) throw std::runtime_error("no Windows name for " + linuxPath);
    std::wstring out(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

std::string hostPath(const fs::path& path) {
    auto unixNameOf = wineExport<UnixNameOf>("wine_get_unix_file_name");
    if (!unixNameOf) return util::pathText(path);
    char* name = unixNameOf(fs::absolute(path).c_str());
    if (!name) throw std::runtime_error("no Linux name for " + util::pathText(path));
    std::string out(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
}

void startHostPython(const std::string& script, const std::vector<std::string>& args) {
    std::wstring commandLine = quoted(dosPath(ATUALIZADOR_PYTHON)) + L" " +
                               quoted(util::widen(ATUALIZADOR_SOURCE_DIR "/tests/support/" + script));
    for (const std::string& arg : args) commandLine += L" " + quoted(util::widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        throw std::runtime_error("cannot start " + script + ": " + util::win32ErrorText(::GetLastError()));
    }
    util::ScopedHandle processHandle(process.hProcess);
    util::ScopedHandle threadHandle(process.hThread);
}

bool waitForFile(const fs::path& file, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::error_code ec;
        if (fs::exists(file, ec)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace atualizador::testing
