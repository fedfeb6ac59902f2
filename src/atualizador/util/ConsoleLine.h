#pragma once

#include <cstdio>
#include <string_view>

namespace atualizador::util {

// Writes `line` and the platform's line end to standard output or standard error (`stream` is
// stdout or stderr) with one system call on the standard handle, after whatever the C stream
// still holds. Line ends are those of a text-mode C stream: every '\n' of the line, and the one added
// after it, is CR LF on Windows. Lines written at the same time from several threads never
// interleave. Nothing is written, and nothing fails, when the stream has no handle (a GUI program
// started without one) or the write fails: these lines are diagnostics only.
void writeConsoleLine(std::FILE* stream, std::string_view line) noexcept;

}  // namespace atualizador::util
