#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

#include "atualizador/util/Instant.h"

namespace atualizador::util {

// An RFC 1123 date-time read leniently and without regard to case: an optional English day name
// with ", ", the day of the month in one or two digits, the English month in three letters, a
// four-digit year, HH:mm with optional :ss, then "GMT" or an offset +HHMM of at most 18 hours.
//   "Wed, 01 May 2024 10:00:00 GMT", "1 may 2024 07:00 -0300"
// A day name must match the date.
//
// parseRfc1123 fails with std::invalid_argument, with a message such as
// "Text 'x' could not be parsed at index 0"; readRfc1123 answers nothing instead.
Instant parseRfc1123(std::string_view text);
std::optional<Instant> readRfc1123(std::string_view text) noexcept;

}  // namespace atualizador::util
