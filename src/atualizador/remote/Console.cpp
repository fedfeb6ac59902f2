#include "atualizador/remote/Console.h"

#include <cstdio>
#include <string>

namespace atualizador::remote {

namespace {
void print(std::FILE* stream, std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
}  // namespace

void printOut(std::string_view line) { print(stdout, line); }
void printErr(std::string_view line) { print(stderr, line); }

}  // namespace atualizador::remote
