#include "atualizador/util/ThreadName.h"

#include <windows.h>

#include "atualizador/util/Text.h"

namespace atualizador::util {

namespace {
thread_local std::string threadName;
}

void setCurrentThreadName(const std::string& name) {
    threadName = name;
    // Debuggers show it too. SetThreadDescription exists from Windows 10 1607 on, and not every
    // SDK declares it, so it is looked up; its absence is harmless.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription) setDescription(::GetCurrentThread(), widen(name).c_str());
}

const std::string& currentThreadName() {
    if (threadName.empty()) threadName = "thread-" + std::to_string(::GetCurrentThreadId());
    return threadName;
}

}  // namespace atualizador::util
