#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace atualizador::testing {

struct ProcessResult {
    unsigned long exitCode = 0;
    bool timedOut = false;
    std::string out;  // standard output
    std::string err;  // standard error
};

struct ProcessOptions {
    std::filesystem::path workingDirectory;           // empty: the test's own
    std::map<std::wstring, std::wstring> environment; // added to (or replacing in) the test's own
    std::vector<std::wstring> removeEnvironment;      // names taken out
    std::chrono::milliseconds timeout{60000};         // then the process is killed
};

// Runs a Windows program to its end, capturing both output streams.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args,
                         const ProcessOptions& options = {});

// Quotes one argument the way the C runtime splits command lines.
std::wstring quoteArgument(const std::wstring& arg);

// build/atualizador.exe
std::filesystem::path productExe();

}  // namespace atualizador::testing
