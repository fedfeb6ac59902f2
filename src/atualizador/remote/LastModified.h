#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "atualizador/util/Instant.h"

namespace atualizador::remote {

// A modification time given as text, in the first of these forms that reads the whole text
// (trimmed of U+0000..U+0020 at both ends):
//   1. epoch milliseconds, 1 or more: "1580000000000"
//   2. an ISO-8601 instant: "2024-05-01T10:00:00Z", "2024-05-01t10:00:00.5+02:00"
//   3. an ISO-8601 date-time with offset, seconds optional: "2024-05-01T07:00-03:00"
//   4. RFC 1123: "Wed, 01 May 2024 10:00:00 GMT", "1 May 2024 10:00 +0000" (a day name must match
//      the date; the zone is "GMT" or numeric)
//   5. "yyyy-MM-dd'T'HH:mm:ssXXX": "2024-05-01T07:00:00-03:00"
// Nothing when no form reads it. Never throws.
std::optional<util::Instant> parseLastModifiedString(std::optional<std::string_view> text) noexcept;

// A response's modification time: the first of "Last-Modified", "X-Last-Modified" and "Date" that
// parseLastModifiedString reads, else "X-Last-Modified-Epoch" as epoch milliseconds of 1 or more.
// `header` answers a header's first value (names without regard to case). Never throws.
using HeaderLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<util::Instant> readLastModified(const HeaderLookup& header) noexcept;

}  // namespace atualizador::remote
