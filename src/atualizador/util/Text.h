#pragma once

#include <string>
#include <string_view>

namespace atualizador::util {

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// Removes U+0000..U+0020 at both ends.
std::string trim(std::string_view text);
std::wstring trim(std::wstring_view text);

// Empty, or only white space (TAB, LF, VT, FF, CR, U+001C..U+001F, space, and the Unicode space,
// line and paragraph separators except the no-break spaces U+00A0, U+2007 and U+202F).
bool isBlank(std::wstring_view text);
bool isBlank(std::string_view utf8);
bool isWhitespace(char32_t c);

// Case mapping under the pt-BR locale (Windows' own linguistic casing).
std::wstring toLowerPtBr(std::wstring_view text);
std::wstring toUpperPtBr(std::wstring_view text);
std::string toLowerPtBr(std::string_view utf8);
std::string toUpperPtBr(std::string_view utf8);

}  // namespace atualizador::util
