#pragma once

#include <filesystem>
#include <string>

namespace atualizador::views {

// Starting the ERP after a successful update.
namespace ErpStart {
// The program as a process of its own: the full path is the application name and the one,
// quoted, item of its command line, so nothing in it is split or interpreted and no command
// interpreter runs; no arguments, no inherited handles, detached from the updater (not waited
// for, no shared console), the given working directory. Fails with IOException.
void startDetached(const std::filesystem::path& program, const std::filesystem::path& workingDirectory);
// The shell's "open" action on the file (an executable runs). Fails with IOException.
void openWithShell(const std::filesystem::path& file, const std::filesystem::path& workingDirectory);
// The command line that startDetached passes: the path in double quotes.
std::wstring commandLineFor(const std::filesystem::path& program);
}  // namespace ErpStart

}  // namespace atualizador::views
