#pragma once

#include <string>

namespace atualizador::remote {

// The text of a WinHTTP (or Win32) error code, with the code: "Tempo limite esgotado (12002)".
std::string winHttpErrorText(unsigned long code);

}  // namespace atualizador::remote
