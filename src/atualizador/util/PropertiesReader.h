#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace atualizador::util::properties {

// Keys and values of a properties text: 16-bit code units, the range that "\uXXXX" can express.
using PropertyMap = std::map<std::u16string, std::u16string>;

struct ReadResult {
    // Every entry read; a later entry with the same key replaced the earlier one.
    PropertyMap entries;
    // Why the reading stopped early (a "\u" without four hexadecimal digits); the entries of the
    // lines before it are kept.
    std::optional<std::string> formatError;
};

// Reads the standard properties-file syntax. Every byte is one character U+0000..U+00FF
// (ISO-8859-1); characters above U+00FF occur only as escapes. Plain C++ without the platform,
// so that it also builds for the fuzzer.
ReadResult read(std::string_view bytes);

// The bytes of a properties text whose reading failed partway, cut after the last line end, so that
// a line cut short is not read as an entry.
std::string_view completeLines(std::string_view bytes);

}  // namespace atualizador::util::properties
