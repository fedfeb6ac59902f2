#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace atualizador::util {

// A whole text as a base-10 signed 64-bit integer with an optional sign, nothing else around it;
// nothing when the value does not fit.
std::optional<std::int64_t> parseDecimalInt64(std::string_view text) noexcept;

}  // namespace atualizador::util
