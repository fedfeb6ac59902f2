#include "atualizador/util/UnitCase.h"

#include <windows.h>

#include <array>
#include <vector>

namespace atualizador::util {

namespace {

using Table = std::array<char16_t, 0x10000>;

// The invariant locale with linguistic casing gives the simple one-to-one Unicode mappings (ς and
// σ to Σ, ı and ſ to I and S, the Kelvin sign to k), with no Turkish dotted I; without
// LCMAP_LINGUISTIC_CASING Windows applies its narrower file-system table, which leaves those alone.
// Surrogates are left out of the buffer: a high and a low surrogate side by side would be read as one
// supplementary character and mapped as such.
Table makeTable(DWORD flags) {
    Table table;
    for (unsigned c = 0; c < table.size(); ++c) table[c] = static_cast<char16_t>(c);
    auto mapRange = [&](unsigned first, unsigned last) {
        int n = static_cast<int>(last - first + 1);
        std::vector<wchar_t> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) in[static_cast<size_t>(i)] = static_cast<wchar_t>(first + static_cast<unsigned>(i));
        if (::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, in.data(), n, out.data(), n, nullptr, nullptr, 0) != n) return;
        for (int i = 0; i < n; ++i) table[first + static_cast<unsigned>(i)] = static_cast<char16_t>(out[static_cast<size_t>(i)]);
    };
    mapRange(0x0000, 0xD7FF);
    mapRange(0xE000, 0xFFFF);
    return table;
}

const Table& upperTable() {
    static const Table table = makeTable(LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING);
    return table;
}

const Table& lowerTable() {
    static const Table table = makeTable(LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING);
    return table;
}

}  // namespace

char16_t upperUnit(char16_t c) { return upperTable()[c]; }
char16_t lowerUnit(char16_t c) { return lowerTable()[c]; }

}  // namespace atualizador::util
