#pragma once

#include <string>
#include <string_view>

namespace atualizador::util {

// Case of the ASCII letters only, whatever the locale: protocol names (HTTP header names,
// character set names, English month names) compare this way. Other bytes stay as they are, so
// UTF-8 text passes through unchanged.
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace atualizador::util
