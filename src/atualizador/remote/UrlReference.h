#pragma once

#include <string>

namespace atualizador::remote {

// The URL that `reference` (a Location header's value) names when read against the absolute URL
// `base`, by RFC 3986 section 5: a reference with a scheme stands for itself; "//host/p", "/p",
// "p", "../p", "?q" and the empty reference take what they lack from the base. Dot segments are
// removed and a fragment is dropped (it is never sent). Nothing is checked here: HttpUrl::parse
// judges the result.
std::string resolveUrlReference(const std::string& base, const std::string& reference);

}  // namespace atualizador::remote
