#include "support/Process.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

#include "atualizador/util/SystemMessage.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/WinHandles.h"

namespace atualizador::testing {

using util::ScopedHandle;

std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
        if (i == arg.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += arg[i];
    }
    return out + L"\"";
}

std::filesystem::path productExe() {
    return std::filesystem::path(util::widen(ATUALIZADOR_BINARY_DIR)) / L"atualizador.exe";
}

namespace {

std::wstring environmentBlock(const ProcessOptions& options) {
    std::map<std::wstring, std::wstring, decltype([](const std::wstring& a, const std::wstring& b) {
                 return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
             })> vars;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring entry(p);
        size_t eq = entry.find(L'=', 1);
        if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    ::FreeEnvironmentStringsW(block);
    for (const auto& name : options.removeEnvironment) vars.erase(name);
    for (const auto& [name, value] : options.environment) vars[name] = value;
    std::wstring out;
    for (const auto& [name, value] : vars) out += name + L"=" + value + L'\0';
    return out + L'\0';
}

void readAll(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

struct RunningProcess::State {
    ScopedHandle process, thread, outRead, errRead;
    std::chrono::milliseconds timeout{60000};
    ProcessResult result;
    std::thread outReader, errReader;
    bool finished = false;
};

RunningProcess::RunningProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args,
                               const ProcessOptions& options)
    : state_(std::make_unique<State>()) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0) || !::CreatePipe(&errRead, &errWrite, &inherit, 0))
        throw std::runtime_error("CreatePipe");
    state_->outRead.reset(outRead);
    state_->errRead.reset(errRead);
    ScopedHandle outW(outWrite), errW(errWrite);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = quoteArgument(program.wstring());
    for (const auto& arg : args) commandLine += L" " + quoteArgument(arg);
    std::wstring env = environmentBlock(options);

    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    std::wstring cwd = options.workingDirectory.wstring();
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                          env.data(), cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
        throw std::runtime_error("CreateProcess failed: " + util::win32ErrorText(::GetLastError()));
    }
    state_->process.reset(pi.hProcess);
    state_->thread.reset(pi.hThread);
    id_ = pi.dwProcessId;
    state_->timeout = options.timeout;
    State* s = state_.get();
    state_->outReader = std::thread([s] { readAll(s->outRead.get(), s->result.out); });
    state_->errReader = std::thread([s] { readAll(s->errRead.get(), s->result.err); });
}

RunningProcess::~RunningProcess() {
    if (!state_->finished) {
        ::TerminateProcess(state_->process.get(), 999);
        finish();
    }
}

bool RunningProcess::waitForExit(std::chrono::milliseconds timeout) {
    return ::WaitForSingleObject(state_->process.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

ProcessResult RunningProcess::finish() {
    if (!state_->finished) {
        state_->finished = true;
        if (!waitForExit(state_->timeout)) {
            state_->result.timedOut = true;
            ::TerminateProcess(state_->process.get(), 999);
            ::WaitForSingleObject(state_->process.get(), 5000);
        }
        ::GetExitCodeProcess(state_->process.get(), &state_->result.exitCode);
        state_->outReader.join();
        state_->errReader.join();
    }
    return state_->result;
}

ProcessResult RunningProcess::kill() {
    if (!state_->finished) ::TerminateProcess(state_->process.get(), 999);
    return finish();
}

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args,
                         const ProcessOptions& options) {
    return RunningProcess(program, args, options).finish();
}

}  // namespace atualizador::testing
