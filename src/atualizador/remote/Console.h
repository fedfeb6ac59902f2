#pragma once

#include <string_view>

namespace atualizador::remote {

// One diagnostic line on standard output or standard error, written with one call (lines of
// parallel downloads never interleave) and flushed at once.
void printOut(std::string_view line);
void printErr(std::string_view line);

}  // namespace atualizador::remote
