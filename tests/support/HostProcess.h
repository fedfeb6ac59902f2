#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace atualizador::testing {

// Linux programs started from a test under Wine. Wine runs them only from the real ELF file (no
// symbolic link, no wrapper script), does not capture their standard streams and reports no exit
// code for them, so they answer through files (see waitForFile).

// Starts the build's Python (ATUALIZADOR_PYTHON) with a script of tests/support and its arguments
// (Linux paths where the script expects paths: see hostPath).
void startHostPython(const std::string& script, const std::vector<std::string>& args);

// The Linux path of a Windows path under Wine (the path unchanged on Windows itself).
std::string hostPath(const std::filesystem::path& path);

// Waits until the file exists; false after the time-out.
bool waitForFile(const std::filesystem::path& file, std::chrono::milliseconds timeout);

}  // namespace atualizador::testing
