#pragma once

#include <optional>
#include <string>

namespace atualizador::util {

// A resource built into the program (RCDATA, by its name in atualizador.rc); absent when the
// program carries no resource of that name.
std::optional<std::string> loadResource(const wchar_t* name);

}  // namespace atualizador::util
