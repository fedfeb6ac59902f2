#include "atualizador/util/ThreadName.h"

#include <windows.h>

#include "atualizador/util/Text.h"

namespace atualizador::util {

namespace {
// Owned by the thread and never freed: thread_local objects with destructors corrupt the heap at
// thread exit with mingw-w64's emulated TLS. The few names a run makes are kept for its life.
thread_local const std::string* threadName = nullptr;
}

void setCurrentThreadName(const std::string& name) {
    delete threadName;
    threadName = new std::string(name);
    // Debuggers show it too. SetThreadDescription exists from Windows 10 1607 on, and not every
    // SDK declares it, so it is looked up; its absence is harmless.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription) setDescription(::GetCurrentThread(), widen(name).c_str());
}

const std::string& currentThreadName() {
    if (!threadName) threadName = new std::string("thread-" + std::to_string(::GetCurrentThreadId()));
    return *threadName;
}

}  // namespace atualizador::util
