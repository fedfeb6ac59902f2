#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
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

// A Windows program started and not yet waited for (tests that drive its windows meanwhile).
class RunningProcess {
public:
    RunningProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args,
                   const ProcessOptions& options = {});
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    unsigned long id() const { return id_; }
    // True when the process has ended within the time.
    bool waitForExit(std::chrono::milliseconds timeout);
    // Waits for the end (up to the options' time-out, then kills it) and gives the outcome.
    ProcessResult finish();
    // Ends the process at once when it still runs, and gives the outcome.
    ProcessResult kill();

private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned long id_ = 0;
};

// Quotes one argument the way the C runtime splits command lines.
std::wstring quoteArgument(const std::wstring& arg);

// build/atualizador.exe
std::filesystem::path productExe();

}  // namespace atualizador::testing
