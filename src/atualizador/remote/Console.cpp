#include "atualizador/remote/Console.h"

#include <cstdio>

#include "atualizador/util/ConsoleLine.h"

namespace atualizador::remote {

void printOut(std::string_view line) { util::writeConsoleLine(stdout, line); }
void printErr(std::string_view line) { util::writeConsoleLine(stderr, line); }

}  // namespace atualizador::remote
