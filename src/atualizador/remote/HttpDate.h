#pragma once

#include <optional>
#include <string_view>

#include "atualizador/util/Instant.h"

namespace atualizador::remote {

// An HTTP date as RFC 9110 has recipients read it: the IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT",
// the obsolete RFC 850 form "Sunday, 06-Nov-94 08:49:37 GMT" and asctime's
// "Sun Nov  6 08:49:37 1994". Names with their exact letter case; the day name is not checked
// against the date. Nothing when the text is none of these.
std::optional<util::Instant> parseHttpDate(std::string_view text);

}  // namespace atualizador::remote
