#pragma once

#include <string>
#include <string_view>

namespace atualizador::remote {

// An HTML form value of a URL query: the UTF-8 bytes with A-Z, a-z, 0-9, ".", "-", "*" and "_"
// unchanged, the space as "+", every other byte as "%XX" in upper-case hex ("/" is "%2F").
std::string formEncode(std::string_view utf8);

}  // namespace atualizador::remote
