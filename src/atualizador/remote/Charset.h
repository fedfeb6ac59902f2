#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace atualizador::remote {

// The charset parameter of a Content-Type value ("application/json; charset=ISO-8859-1"), unquoted.
std::optional<std::string> charsetParameter(std::string_view contentType);

// The bytes as UTF-8 text, read in the named character set: UTF-8, US-ASCII, ISO-8859-1..15,
// windows-1250..1258, KOI8-R, KOI8-U, IBM437, IBM850, IBM852 and IBM866 (names and the usual
// aliases without regard to case). UTF-8 when the name is absent or not one of these. Undecodable
// bytes become U+FFFD.
std::string decodeText(std::string_view bytes, const std::optional<std::string>& charset);

}  // namespace atualizador::remote
