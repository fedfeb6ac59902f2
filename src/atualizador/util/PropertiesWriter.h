#pragma once

#include <string>
#include <string_view>

namespace atualizador::util::properties {

// The upper-case hexadecimal digit of 0..15.
char toHex(int value);

// Appends text in the escaped form that the properties grammar reads back to the same text. The
// output is ASCII only: every character outside U+0020..U+007E becomes an escape. A blank is
// escaped everywhere in a key, and in a value only at its start.
void writeEscaped(std::string& writer, std::u16string_view text, bool isKey);

// Appends one entry line: the escaped key, "=", the escaped value and the line end.
void writeEntry(std::string& writer, std::u16string_view key, std::u16string_view value,
                std::string_view lineEnd = "\n");

}  // namespace atualizador::util::properties
