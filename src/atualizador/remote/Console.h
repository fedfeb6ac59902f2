#pragma once

#include <string_view>

namespace atualizador::remote {

// One diagnostic line on standard output or standard error, written with one system call (lines
// of parallel downloads never interleave); see util::writeConsoleLine.
void printOut(std::string_view line);
void printErr(std::string_view line);

}  // namespace atualizador::remote
