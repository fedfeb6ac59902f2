#pragma once

namespace atualizador::util {

// The simple one-to-one Unicode case mapping of one UTF-16 code unit, by Windows' own
// locale-independent tables. A unit without a mapping (a surrogate, for one) maps to itself.
char16_t upperUnit(char16_t c);
char16_t lowerUnit(char16_t c);

}  // namespace atualizador::util
